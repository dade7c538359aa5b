#pragma once
// Script components the behaviour tests attach to generated scenes, written the way game code writes
// them. Every callback appends "<game object name>:<event>" (with the frame the fixture counts) to one
// record the tests read. The module "MonoTests.dll" is generated from this header
// (Tests/Generated/MonoTestScripts.cpp).
#include "ScriptAPI/Core/AsyncOperation.h"
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/BindingAttributes.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/PollingYieldInstruction.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/YieldInstruction.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>
#include <vector>

// A class in the engine's namespaces named like a native component: requiring it asks for that
// native component.
namespace QuarnEngine::Testing
{
class Transform final : public QuarnEngine::Component
{
    SCRIPT_CLASS(Transform, QuarnEngine::Component)
};
} // namespace QuarnEngine::Testing

namespace MonoTests
{
using ScriptRuntime::Ref;
using System::Collections::IEnumerator;

// The record every test script writes to.
struct Record
{
    static inline std::vector<std::string> s_Events;
    static inline int32_t s_Frame = 0;
    static void Add(const QuarnEngine::Object* self, const char* event);
};

// Logs every lifecycle callback.
class Probe : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Probe, QuarnEngine::MonoBehaviour)

public:
    int32_t m_StartCount = 0;
    int32_t m_UpdateCount = 0;

private:
    void Awake();
    void OnEnable();
    void Start();
    void Update();
    void LateUpdate();
    void FixedUpdate();
    void OnDisable();
    void OnDestroy();
};

// Two classes of one shape whose script assets carry different execution orders.
class EarlyProbe : public Probe
{
    SCRIPT_CLASS(EarlyProbe, Probe)
};
class LateProbe : public Probe
{
    SCRIPT_CLASS(LateProbe, Probe)
};

// Callbacks declared wrongly: each is reported when the class's table is built and never called.
class WrongSignatures : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(WrongSignatures, QuarnEngine::MonoBehaviour)

public:
    Ref<IEnumerator> Update();                  // a coroutine where none may be
    void OnEnable(int32_t value);               // a parameter where none may be
    void OnApplicationPause(bool a, bool b);    // a message with two parameters
    void OnApplicationFocus(int32_t& focus);    // a message parameter by reference
    void OnApplicationQuit(int32_t value);      // a message without parameter type given one
    void LateUpdate();                          // right: still called
};

// Throws from Update each frame; the frame goes on.
class Thrower : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Thrower, QuarnEngine::MonoBehaviour)

private:
    void Update();
};

// Throws from Awake: the behaviour is left disabled.
class AwakeThrower : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(AwakeThrower, QuarnEngine::MonoBehaviour)

private:
    void Awake();
    void OnEnable();
    void Update();
};

// Disables itself in Awake.
class AwakeDisabler : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(AwakeDisabler, QuarnEngine::MonoBehaviour)

private:
    void Awake();
    void OnEnable();
    void OnDisable();
};

// Destroys its game object in its own Update, then keeps using itself.
class SelfDestroyer : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SelfDestroyer, QuarnEngine::MonoBehaviour)

public:
    int32_t m_AfterDestroy = 0;

private:
    void Update();
    void OnDestroy();
};

// Destroys itself (the component, at once) in the message s_RemoveIn names: 0 Awake, 1 OnEnable.
class SelfRemover : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SelfRemover, QuarnEngine::MonoBehaviour)

public:
    static inline int32_t s_RemoveIn = 0;

private:
    void Awake();
    void OnEnable();
    void RemoveIf(int32_t message);
};

// Runs the test's action in its Update (from its second Update on, the walk calls it directly), after
// recording the call.
class Meddler : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Meddler, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static inline void (*s_Action)(Meddler& self) = nullptr;

private:
    void Update();
};

// Coroutines of every yield kind.
class Routines : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Routines, QuarnEngine::MonoBehaviour)

public:
    Ref<IEnumerator> YieldNull();
    Ref<IEnumerator> WaitSeconds(float seconds);
    Ref<IEnumerator> WaitFixed();
    Ref<IEnumerator> WaitEnd();
    Ref<IEnumerator> Outer();
    Ref<IEnumerator> Inner();
    Ref<IEnumerator> WaitAsync();
    Ref<IEnumerator> Forever();
    Ref<IEnumerator> Immediate(); // ends in its first step
    // Starts YieldNull from inside Update once (when asked).
    bool m_StartFromUpdate = false;
    Ref<QuarnEngine::AsyncOperation> m_Operation;

private:
    void Update();
    void LateUpdate();
    void FixedUpdate();
};

// Receives messages by name.
class Receiver : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Receiver, QuarnEngine::MonoBehaviour)

public:
    void OnPing(int32_t value);
    void OnScale(float value);
    void OnWhole(int32_t value);
    void OnText(Ref<System::String> text);
    void OnTwo(int32_t a, int32_t b);
    void OnNothing();
    void OnApplicationPause(bool paused);
    void OnPreRender();
    void DestroyOnPing(int32_t value);
    Ref<IEnumerator> OnRoutine(int32_t value);
};

// Answers the transform's hierarchy messages, which the engine sends when a parent changes.
class HierarchyWatcher : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(HierarchyWatcher, QuarnEngine::MonoBehaviour)

private:
    void OnBeforeTransformParentChanged();
    void OnTransformParentChanged();
    void OnTransformChildrenChanged();
};

// A script object hosted without a game object: Awake, OnEnable, OnDisable and OnDestroy only.
class Settings : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(Settings, QuarnEngine::ScriptableObject)

private:
    void Awake();
    void OnEnable();
    void Update();
    void OnDisable();
    void OnDestroy();
};

// A script object class no host can instantiate.
class AbstractSettings : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(AbstractSettings, QuarnEngine::ScriptableObject)

public:
    virtual void Apply() = 0;
};

// Derives from neither MonoBehaviour nor ScriptableObject.
class PlainData : public System::Object
{
    SCRIPT_CLASS(PlainData, System::Object)

public:
    int32_t m_Value = 0;
};

// Answers the render, GUI and audio modules' callbacks.
class ModuleHooked : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ModuleHooked, QuarnEngine::MonoBehaviour)

private:
    void Start();
    void OnRenderObject();
    void OnGUI();
    void OnAudioFilterRead(Ref<System::Array<float>> data, int32_t channels);
};

// Component attributes. Needs a Probe and a Receiver: adding it adds them first.
class SCRIPT_ATTR(RequireComponent(typeof(Probe), typeof(Receiver))) NeedsProbe : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(NeedsProbe, QuarnEngine::MonoBehaviour)
};

// Two levels down, with two attributes of its own: its slots in order, then its base's.
class SCRIPT_ATTR(RequireComponent(typeof(Routines), typeof(Settings), typeof(Receiver)))
    SCRIPT_ATTR(RequireComponent(typeof(ModuleHooked))) NeedsMany : public NeedsProbe
{
    SCRIPT_CLASS(NeedsMany, NeedsProbe)
};

// Requires an engine class: the native component type of that name is admitted with it.
class SCRIPT_ATTR(RequireComponent(typeof(QuarnEngine::Testing::Transform))) NeedsEngineClass
    : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(NeedsEngineClass, QuarnEngine::MonoBehaviour)
};

// At most one per game object, counting derived classes.
class SCRIPT_ATTR(DisallowMultipleComponent) Single : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Single, QuarnEngine::MonoBehaviour)
};
class SCRIPT_ATTR(DisallowMultipleComponent) SingleChild : public Single
{
    SCRIPT_CLASS(SingleChild, Single)
};

// Updated by their default execution order, whatever order they were added in.
class SCRIPT_ATTR(DefaultExecutionOrder(-50)) OrderedFirst : public Probe
{
    SCRIPT_CLASS(OrderedFirst, Probe)
};
class SCRIPT_ATTR(DefaultExecutionOrder(50)) OrderedLast : public Probe
{
    SCRIPT_CLASS(OrderedLast, Probe)
};
class SCRIPT_ATTR(ExecuteInEditMode) SCRIPT_ATTR(ExecuteAlways) EditModeBoth : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EditModeBoth, QuarnEngine::MonoBehaviour)
};
class EditModeChild : public EditModeBoth
{
    SCRIPT_CLASS(EditModeChild, EditModeBoth)
};

// A method attribute put on a class: its usage keeps it from being found there.
class SCRIPT_ATTR(RuntimeInitializeOnLoadMethod) MisplacedMethodAttribute : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MisplacedMethodAttribute, QuarnEngine::MonoBehaviour)
};

// Logs through the script API from its first Update: a warning (from a helper method, so the trace
// has two script frames), a plain message, a formatted error with itself as context, then writes a
// console line.
class Chatter : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Chatter, QuarnEngine::MonoBehaviour)

private:
    void Update();
    void Warn();
    bool m_Done = false;
};

// Declared elsewhere before: carries its former location once.
class SCRIPT_ATTR(QuarnEngine::Scripting::APIUpdating::FormerLocation(false, "Old.Space", "Old.dll", "OldMoved")) Moved
    : public System::Object
{
    SCRIPT_CLASS(Moved, System::Object)
};

// A wait game code writes itself: goes on waiting until it has been asked m_Needed times.
class PollCounter final : public QuarnEngine::PollingYieldInstruction
{
    SCRIPT_CLASS(PollCounter, QuarnEngine::PollingYieldInstruction)

public:
    bool get_shouldWait() override { return ++m_Polls < m_Needed; }

    int32_t m_Polls = 0;
    int32_t m_Needed = 3;
};

// Coroutines that yield polled waits; each records "<name>:<step>" as it goes.
class PolledWaits : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PolledWaits, QuarnEngine::MonoBehaviour)

public:
    Ref<IEnumerator> WaitRealtime(float seconds);
    // Yields m_Wait twice in a row.
    Ref<IEnumerator> WaitRealtimeTwice();
    Ref<IEnumerator> WaitPolls();

    Ref<QuarnEngine::WaitForRealtimeSeconds> m_Wait;
    Ref<PollCounter> m_Counter;
};

// Destroys its target after the delay in its first Update, once the frame's fixed steps have run (a
// negative delay: never).
class DelayedDestroyer : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(DelayedDestroyer, QuarnEngine::MonoBehaviour)

public:
    Ref<QuarnEngine::Object> m_Target;
    float m_Delay = -1.0f;

private:
    void Update();
    bool m_Called = false;
};

// Replaced: its obsolete marker names the class that replaces it in another assembly.
class SCRIPT_ATTR(System::ObsoleteAttribute("Use Replacement (QuarnUpgradable) -> [New.dll] New.Space.Replacement", false))
    Replaced : public System::Object
{
    SCRIPT_CLASS(Replaced, System::Object)
};

// Members whose obsolete markers name their replacements, well and badly.
class UpgradeTargets : public System::Object
{
    SCRIPT_CLASS(UpgradeTargets, System::Object)

public:
    SCRIPT_ATTR(System::ObsoleteAttribute("(QuarnUpgradable) -> [New.dll]New.Space.Target", false)) static void Everything();
    SCRIPT_ATTR(System::ObsoleteAttribute("Use Target (QuarnUpgradable) ->  Other.Target ", true)) static void NoAssembly();
    SCRIPT_ATTR(System::ObsoleteAttribute("(QuarnUpgradable) -> Target", false)) static void ClassOnly();
    SCRIPT_ATTR(System::ObsoleteAttribute("(QuarnUpgradable) -> [New.dll] Target", false)) static void NoNamespace();
    SCRIPT_ATTR(System::ObsoleteAttribute("Use Target instead", false)) static void NoMarker();
    SCRIPT_ATTR(System::ObsoleteAttribute("(QuarnUpgradable) ->   ", false)) static void NoTarget();
    SCRIPT_ATTR(System::ObsoleteAttribute("(QuarnUpgradable) -> [New.dll New.Target", false)) static void Unclosed();
    SCRIPT_ATTR(System::ObsoleteAttribute("(QuarnUpgradable) -> New.Space.", false)) static void NoClass();
    SCRIPT_ATTR(System::ObsoleteAttribute("(QuarnUpgradable) -> A", false))
        SCRIPT_ATTR(System::ObsoleteAttribute("(QuarnUpgradable) -> B", false)) static void TwoMarkers();
    static void NotObsolete();
};

// Registers the module (after the core module).
void RegisterMonoTestScripts();
} // namespace MonoTests
