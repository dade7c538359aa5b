#pragma once
// Behaviours the standard script library's tests put in scenes made in code: a recorder of its own life
// whose initialisation routine a test chooses, a single-instance one, one that also records its enable and
// disable messages (and may enable another from its enable), one that subscribes to a test event in
// Awake, and a host of routines. The module
// "StandardScriptsTests.dll" is generated from this header (Tests/Generated/StandardScriptsTestScripts.cpp).
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Routines/AwaitableGroups.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <string>
#include <vector>

namespace StandardScriptsTests
{
using ScriptRuntime::Ref;

class LifeRecorder : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LifeRecorder, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnUninitialize() override;
    void OnRefresh() override;

    // Initialisation routines a recorder can run: Routine.Completed, one yielding null once, one raising
    // in its first step, one waiting on m_Gate.
    static constexpr int32_t kNothing = 0;
    static constexpr int32_t kOneFrame = 1;
    static constexpr int32_t kThrows = 2;
    static constexpr int32_t kGate = 3;

    SCRIPT_HIDDEN static void Record(const std::string& event);
    SCRIPT_HIDDEN static std::vector<std::string>& Events();
    int32_t m_Kind = 0;
    Ref<Ostrevan::Signal> m_Gate;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN std::string Name();
};

class SingleRecorder : public LifeRecorder
{
    SCRIPT_CLASS(SingleRecorder, LifeRecorder)

public:
    bool IsSingletonObject() override { return true; }
};

// A recorder that also records "<name> enable" and "<name> disable"; its enable first enables m_Enables
// when set.
class EnableRecorder : public LifeRecorder
{
    SCRIPT_CLASS(EnableRecorder, LifeRecorder)

public:
    void OnEnable();
    void OnDisable();

    Ref<Ostrevan::ExtendedBehaviour> m_Enables;
};

// A recorder that subscribes to Pinged in Awake and leaves it in OnDisable, recording "<name> pinged".
class AwakeSubscriber : public LifeRecorder
{
    SCRIPT_CLASS(AwakeSubscriber, LifeRecorder)

public:
    void Awake() override;
    void OnDisable();
    void OnPinged();

    static inline Ref<System::Action<>> Pinged;

private:
    Ref<System::Action<>> m_OnPinged;
};

// A plain behaviour that hosts routines a test starts.
class RoutineHost : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RoutineHost, QuarnEngine::MonoBehaviour)
};

// The module "StandardScriptsTests.dll", after the library; once.
void RegisterStandardScriptsTestScripts();
} // namespace StandardScriptsTests
