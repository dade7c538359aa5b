#pragma once
// Script classes the animator tests attach: a state behaviour and an event receiver, each appending
// "<name>:<event>" to one record the tests read. The module "AnimationTests.dll" is generated from this
// header (Tests/Generated/AnimationTestScripts.cpp).
#include "ScriptAPI/Animation/AnimationEvent.h"
#include "ScriptAPI/Animation/NotKeyableAttribute.h"
#include "ScriptAPI/Animation/SharedBetweenAnimatorsAttribute.h"
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AnimationTests
{
struct Record
{
    static inline std::vector<std::string> s_Events;
    // What MoveTaker's OnAnimatorMove runs (nothing when null).
    static inline void (*s_OnAnimatorMove)() = nullptr;
    // What EventReceiver's OnCue runs after recording, with the cue's text (nothing when null).
    static inline void (*s_OnCue)(const std::string& text) = nullptr;
};

// Records each state message with the state's tag test, its normalised time and the layer.
class StateProbe : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(StateProbe, QuarnEngine::StateMachineBehaviour)

public:
    ScriptRuntime::Ref<System::String> m_Label;

    void OnStateEnter(ScriptRuntime::Ref<QuarnEngine::Animator> animator, QuarnEngine::AnimatorStateInfo stateInfo,
                      int32_t layerIndex);
    void OnStateUpdate(ScriptRuntime::Ref<QuarnEngine::Animator> animator, QuarnEngine::AnimatorStateInfo stateInfo,
                       int32_t layerIndex);
    void OnStateExit(ScriptRuntime::Ref<QuarnEngine::Animator> animator, QuarnEngine::AnimatorStateInfo stateInfo,
                     int32_t layerIndex);
    // A component's own callbacks: a state behaviour must never hear them.
    void Awake();
    void Update();
};

// What each behaviour below does when it hears "OnStateEnter": records "<label>:<what>", then
// disables the animator (Disable) or throws (Throw).
enum class EnterAction : int32_t
{
    Record = 0,
    Disable = 1,
    Throw = 2,
};

// Takes the long form: records "<label>:Enter4 <layer> <whether the playable handle is set>" and
// counts its instances through its field (one object per animator unless shared).
class LongProbe : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(LongProbe, QuarnEngine::StateMachineBehaviour)

public:
    ScriptRuntime::Ref<System::String> m_Label;
    EnterAction m_Action = EnterAction::Record;
    int32_t m_Heard = 0;

    void OnStateEnter(ScriptRuntime::Ref<QuarnEngine::Animator> animator, QuarnEngine::AnimatorStateInfo stateInfo,
                      int32_t layerIndex, QuarnEngine::Animations::AnimatorControllerPlayable controller);
    void OnStateMachineEnter(ScriptRuntime::Ref<QuarnEngine::Animator> animator, int32_t stateMachinePathHash,
                             QuarnEngine::Animations::AnimatorControllerPlayable controller);
};

// One object serves every animator playing the controller.
class SCRIPT_ATTR(QuarnEngine::SharedBetweenAnimatorsAttribute) SharedProbe : public LongProbe
{
    SCRIPT_CLASS(SharedProbe, LongProbe)
};

// A state-machine message with a parameter list the cache refuses.
class WrongMachineProbe : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(WrongMachineProbe, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateMachineEnter(ScriptRuntime::Ref<QuarnEngine::Animator> animator, float weight);
};

// Carries the attribute without being a state-machine behaviour.
class SCRIPT_ATTR(QuarnEngine::SharedBetweenAnimatorsAttribute) SharedNotBehaviour : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(SharedNotBehaviour, QuarnEngine::ScriptableObject)
};

// Receives animation events by name.
class EventReceiver : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EventReceiver, QuarnEngine::MonoBehaviour)

public:
    void OnCue(ScriptRuntime::Ref<System::String> text);
};

// Takes the animator's root motion over: OnAnimatorMove records "move" and runs the test's hook.
class MoveTaker : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MoveTaker, QuarnEngine::MonoBehaviour)

public:
    void OnAnimatorMove();
};

enum class Gait : int32_t
{
    Walk = 0,
    Run = 1,
};

struct SCRIPT_ATTR(System::SerializableAttribute) Tuning
{
    SCRIPT_STRUCT(Tuning)
    int32_t m_Steps;
    float m_Gain;
};

// Script fields of every kind the animation binding resolves or refuses.
class AnimatedFields : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(AnimatedFields, QuarnEngine::MonoBehaviour)

public:
    float m_Speed = 0;
    int32_t m_Count = 0;
    bool m_Visible = false;
    Gait m_Gait = Gait::Walk;
    Tuning m_Tuning{};
    SCRIPT_ATTR(QuarnEngine::Animations::NotKeyableAttribute) float m_Locked = 0;
    SCRIPT_ATTR(QuarnEngine::Animations::NotKeyableAttribute) Tuning m_LockedTuning{};
    ScriptRuntime::Ref<QuarnEngine::Sprite> m_Icon;
    ScriptRuntime::Ref<EventReceiver> m_Receiver;
};

// Receives animation events with each parameter kind an event can serve, and with signatures it
// cannot; each records "<function>:<argument>".
class TypedReceiver : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(TypedReceiver, QuarnEngine::MonoBehaviour)

public:
    ScriptRuntime::Ref<System::String> m_Label;

    void OnPlain();
    void OnCount(int32_t count);
    void OnGait(Gait gait);
    void OnGain(float gain);
    void OnText(ScriptRuntime::Ref<System::String> text);
    void OnTarget(ScriptRuntime::Ref<QuarnEngine::Transform> target);
    void OnPair(int32_t count, float gain);
    // Records the script-side event's fields.
    void OnEvent(ScriptRuntime::Ref<QuarnEngine::AnimationEvent> event);
    ScriptRuntime::Ref<System::Collections::IEnumerator> OnRoutine();
};

// Registers the module's classes (generated). Main thread, once, after the engine's modules.
void RegisterAnimationTestScripts();
} // namespace AnimationTests

SCRIPT_ENUM(AnimationTests::Gait)
SCRIPT_ENUM(AnimationTests::EnterAction)
