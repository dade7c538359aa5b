#pragma once
// Behaviours the pool, dispatch and extension tests put in scenes: receivers of methods called by name
// (private in a base, hidden in a derived class, static, overloaded, throwing) and a recorder of the
// engine's and the pools' messages. Each records "<object name> <what>" with LifeRecorder::Record.
#include "Libraries/StandardScripts/Tests/StandardScriptsTestScripts.h"
#include "Libraries/StandardScripts/Behaviours/RegisteredComponent.h"
#include "ScriptAPI/Core/Attributes.h"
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
// When armed, gives its object a new child with a recorder on OnDestroy, or on Start (once each): a
// receiver that changes the hierarchy in the middle of a replayed message. Asked to, its Start turns its
// object's recorder off (once): a receiver that disables a later one before its turn.
class PoolChildAdder : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PoolChildAdder, QuarnEngine::MonoBehaviour)

public:
    void Start();
    void OnDestroy();
    bool m_Armed = false;
    bool m_ArmedForStart = false;
    bool m_DisablesRecorderOnStart = false;

private:
    SCRIPT_HIDDEN void AddLateChild();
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

// A registry rooted at its own class: the grandchild is two levels below that root.
class RootedProbe : public Ostrevan::RegisteredComponent
{
    SCRIPT_CLASS(RootedProbe, Ostrevan::RegisteredComponent)

public:
    ScriptRuntime::Ref<System::Type> GetRegistryRootType() override { return ScriptRuntime::TypeOf<RootedProbe>(); }
};

class RootedProbeChild : public RootedProbe
{
    SCRIPT_CLASS(RootedProbeChild, RootedProbe)
};

class RootedProbeGrandchild final : public RootedProbeChild
{
    SCRIPT_CLASS(RootedProbeGrandchild, RootedProbeChild)
};

// Requirements for the ordered removal: a chain and a cycle.
class RequiredPart final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RequiredPart, QuarnEngine::MonoBehaviour)
};

class SCRIPT_ATTR(RequireComponent(typeof(StandardScriptsTests::RequiredPart))) RequiringPart final
    : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RequiringPart, QuarnEngine::MonoBehaviour)
};

class CycleSecond;
class SCRIPT_ATTR(RequireComponent(typeof(StandardScriptsTests::CycleSecond))) CycleFirst final
    : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CycleFirst, QuarnEngine::MonoBehaviour)
};

class SCRIPT_ATTR(RequireComponent(typeof(StandardScriptsTests::CycleFirst))) CycleSecond final
    : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CycleSecond, QuarnEngine::MonoBehaviour)
};
// A coroutine started by its callback's method: records each step with the argument it was given.
class CallbackRoutineHost final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CallbackRoutineHost, QuarnEngine::MonoBehaviour)

public:
    ScriptRuntime::Ref<System::Collections::IEnumerator> Ticking(ScriptRuntime::Ref<System::Object> label);
    int32_t m_Ticks = 0;
};
} // namespace StandardScriptsTests
