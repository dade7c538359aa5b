#include "Libraries/Plugins/NativePlugin/PluginFacade.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"

namespace OstrevanPlugins
{
namespace PluginFacadeCpp
{
void LogAgentMessage()
{
    QuarnEngine::Debug::Log(System::String::FromUtf8(LoggingPluginAgent::kMessage));
}

void AnswerNothing() {}
bool AnswerFalse()
{
    return false;
}
bool AnswerTrue()
{
    return true;
}
Ref<System::String> AnswerEmptyText()
{
    return System::String::FromUtf8("");
}
Ref<System::Object> AnswerNull()
{
    return nullptr;
}
} // namespace PluginFacadeCpp

using namespace PluginFacadeCpp;

void LoggingPluginAgent::Ctor()
{
    LogAgentMessage();
}

void LoggingPluginAgent::LogMessage()
{
    LogAgentMessage();
}

// Arguments are not looked at: the agent only logs and answers.
#define QUARN_PLUGIN_AGENT_LOGGED(n, answer, handing, parameters, arguments)                                           \
    QUARN_PLUGIN_AGENT_RESULT_##answer LoggingPluginAgent::Operation##n parameters                                     \
    {                                                                                                                  \
        LogAgentMessage();                                                                                             \
        return Answer##answer();                                                                                       \
    }
QUARN_PLUGIN_AGENT_OPERATIONS(QUARN_PLUGIN_AGENT_LOGGED)
#undef QUARN_PLUGIN_AGENT_LOGGED

void PluginFacade::Ctor()
{
    agent = ScriptRuntime::New<LoggingPluginAgent>();
}

Ref<PluginFacade> PluginFacade::get_Instance()
{
    if (!instance)
        instance = ScriptRuntime::New<PluginFacade>();
    return instance;
}

Ref<System::String> PluginFacade::get_PluginVersion()
{
    return System::String::FromUtf8(kPluginVersion);
}

Ref<System::String> PluginFacade::get_EngineVersion()
{
    return QuarnEngine::Application::get_quarnVersion();
}

#define QUARN_PLUGIN_FACADE_Forward(n, answer, parameters, arguments)                                                  \
    QUARN_PLUGIN_AGENT_RESULT_##answer PluginFacade::Operation##n parameters                                           \
    {                                                                                                                  \
        return agent->Operation##n arguments;                                                                          \
    }
#define QUARN_PLUGIN_FACADE_Filtered(n, answer, parameters, arguments)
#define QUARN_PLUGIN_FACADE_OPERATION(n, answer, handing, parameters, arguments)                                       \
    QUARN_PLUGIN_FACADE_##handing(n, answer, parameters, arguments)
QUARN_PLUGIN_AGENT_OPERATIONS(QUARN_PLUGIN_FACADE_OPERATION)
#undef QUARN_PLUGIN_FACADE_OPERATION
#undef QUARN_PLUGIN_FACADE_Filtered
#undef QUARN_PLUGIN_FACADE_Forward

void PluginFacade::Operation02(Ref<System::String> a)
{
    const std::u16string_view text = a->View();
    for (const char* accepted : kAcceptedTexts)
    {
        const Ref<System::String> acceptedText = System::String::FromUtf8(accepted);
        if (text == acceptedText->View())
        {
            agent->Operation02(acceptedText);
            return;
        }
    }
}

void PluginConfig::Ctor()
{
    LogAgentMessage();
}

Ref<PluginConfig> PluginConfig::get_Instance()
{
    if (!instance)
        instance = ScriptRuntime::New<PluginConfig>();
    return instance;
}

void PluginConfig::SetValue1(Ref<System::Object>)
{
    LogAgentMessage();
}

void PluginConfig::SetFlag(bool)
{
    LogAgentMessage();
}

void PluginConfig::SetValue2(Ref<System::Object>)
{
    LogAgentMessage();
}

void PluginConfig::SetValue3(Ref<System::Object>)
{
    LogAgentMessage();
}
} // namespace OstrevanPlugins
