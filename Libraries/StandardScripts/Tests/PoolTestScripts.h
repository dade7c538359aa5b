#pragma once
// Behaviours the pool, dispatch and extension tests put in scenes: receivers of methods called by name
// (private in a base, hidden in a derived class, static, overloaded, throwing) and a recorder of the
// engine's and the pools' messages. Each records "<object name> <what>" with LifeRecorder::Record.
#include "Libraries/StandardScripts/Tests/StandardScriptsTestScripts.h"
#include "Libraries/StandardScripts/Behaviours/RegisteredComponent.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace StandardScriptsTests
{
class PrivatePingBase : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PrivatePingBase, QuarnEngine::MonoBehaviour)

public:
    static void Announce();
    void Boom();
    void Twice(int32_t times);
    void Twice(float times);
    void Take(int32_t value);

protected:
    SCRIPT_HIDDEN void Note(const char* what);

private:
    void Ping();
};

class PlainPingDerived : public PrivatePingBase
{
    SCRIPT_CLASS(PlainPingDerived, PrivatePingBase)
};

class HidingPingDerived : public PrivatePingBase
{
    SCRIPT_CLASS(HidingPingDerived, PrivatePingBase)

public:
    void Ping();
};

// Records every engine and pool message it receives.
class PoolMessageRecorder : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PoolMessageRecorder, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    void Start();
    void OnDestroy();
    void OnPoolableObjectActivated();
    void OnPoolableObjectDeactivated();
    void OnPoolFirstUse();
    void OnPoolReawake();
    void OnPoolSpawned();
    void OnPoolRedestroy();
    void OnPoolDespawned();

private:
    SCRIPT_HIDDEN void Note(const char* what);
};
} // namespace StandardScriptsTests

namespace StandardScriptsTests
{
// Registered components two levels below the registry's root.
class RegisteredProbe : public Ostrevan::RegisteredComponent
{
    SCRIPT_CLASS(RegisteredProbe, Ostrevan::RegisteredComponent)
};

class RegisteredProbeChild final : public RegisteredProbe
{
    SCRIPT_CLASS(RegisteredProbeChild, RegisteredProbe)
};
} // namespace StandardScriptsTests
