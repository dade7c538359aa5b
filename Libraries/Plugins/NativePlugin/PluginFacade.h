#pragma once
// The script side's requests to the native plug-in: PluginFacade hands each of its 44 operations
// (PluginAgentTable.h) unchanged to its agent, except Operation02, which passes on only its three
// accepted texts. With no native plug-in on this platform the agent is LoggingPluginAgent: one log line
// per call and a fixed answer. PluginConfig takes the plug-in's configuration the same way. Main thread;
// the instances are made on first use, unguarded.
#include "Libraries/Plugins/NativePlugin/PluginAgentTable.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

#define QUARN_PLUGIN_AGENT_SLOT(n, answer, handing, parameters, arguments)                                             \
    virtual QUARN_PLUGIN_AGENT_RESULT_##answer Operation##n parameters = 0;
#define QUARN_PLUGIN_AGENT_LOGGED(n, answer, handing, parameters, arguments)                                           \
    QUARN_PLUGIN_AGENT_RESULT_##answer Operation##n parameters override;
#define QUARN_PLUGIN_FACADE_OPERATION(n, answer, handing, parameters, arguments)                                       \
    QUARN_PLUGIN_AGENT_RESULT_##answer Operation##n parameters;

class PluginAgent
{
    SCRIPT_INTERFACE(PluginAgent)

public:
    QUARN_PLUGIN_AGENT_OPERATIONS(QUARN_PLUGIN_AGENT_SLOT)
};

class LoggingPluginAgent final : public System::Object, public PluginAgent
{
    SCRIPT_CLASS(LoggingPluginAgent, System::Object)

public:
    SCRIPT_HIDDEN static constexpr const char* kMessage = "Native plug-in: not available on this platform.";

    void Ctor();
    QUARN_PLUGIN_AGENT_OPERATIONS(QUARN_PLUGIN_AGENT_LOGGED)
    void LogMessage();
};

class PluginFacade final : public System::Object
{
    SCRIPT_CLASS(PluginFacade, System::Object)

public:
    SCRIPT_HIDDEN static constexpr const char* kPluginVersion = "1.4.0";
    SCRIPT_HIDDEN static constexpr const char* kAcceptedTexts[] = {"Standard", "Reduced", "Off"};

    void Ctor();
    static Ref<PluginFacade> get_Instance();
    static Ref<System::String> get_PluginVersion();
    // Application.quarnVersion.
    static Ref<System::String> get_EngineVersion();

    // Operation02 forwards the accepted text its argument equals (case-sensitively), else nothing; a
    // null text raises NullReferenceException first.
    QUARN_PLUGIN_AGENT_OPERATIONS(QUARN_PLUGIN_FACADE_OPERATION)

    Ref<PluginAgent> agent;

    // Tests: the next Instance makes a new facade.
    SCRIPT_HIDDEN static void ResetForTests() { instance = nullptr; }

private:
    static inline Ref<PluginFacade> instance;
};

class PluginConfig final : public System::Object
{
    SCRIPT_CLASS(PluginConfig, System::Object)

public:
    void Ctor();
    static Ref<PluginConfig> get_Instance();
    void SetValue1(Ref<System::Object> value);
    void SetFlag(bool value);
    void SetValue2(Ref<System::Object> value);
    void SetValue3(Ref<System::Object> value);

    // Tests: the next Instance makes a new configuration.
    SCRIPT_HIDDEN static void ResetForTests() { instance = nullptr; }

private:
    static inline Ref<PluginConfig> instance;
};

#undef QUARN_PLUGIN_AGENT_SLOT
#undef QUARN_PLUGIN_AGENT_LOGGED
#undef QUARN_PLUGIN_FACADE_OPERATION
} // namespace OstrevanPlugins
