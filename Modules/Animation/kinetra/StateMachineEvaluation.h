#pragma once
// One update of a controller layer's state machine: the current (and, in a transition, the next)
// state's time advances with its speed, the transition lists are scanned for one that fires (its
// conditions on the parameters and its exit time), running transitions progress, complete or are
// interrupted, triggers a taken transition tested are marked for reset, and the state playables get
// their blend trees, times and weights. The playables and the sender of behaviour messages are
// reached through the two interfaces below, so this core knows no playable. Allocation-free; one
// state machine of one controller instance is evaluated by one thread at a time.
#include "Modules/Animation/kinetra/BlendTree.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/Animation/kinetra/StateMachine.h"
#include "Modules/Animation/kinetra/ValueArray.h"

#include <cstdint>

class AnimationClip;

namespace kinetra
{
// Condition modes as the constant holds them; every other number never holds.
enum class ConditionMode : uint32_t
{
    kIf = 1,
    kIfNot = 2,
    kGreater = 3,
    kLess = 4,
    kEquals = 6,
    kNotEqual = 7,
};

// A transition's destination: a state index below this, a selector at this plus its index.
inline constexpr uint32_t kSelectorStateBase = 30000;
inline constexpr uint32_t kNoDestination = 0xFFFFFFFFu;

// The clips a controller instance plays, by the clip index its blend-tree leaves hold.
struct StateMachineClipList
{
    uint32_t m_Count = 0;
    AnimationClip* const* m_Clips = nullptr;
    BlendTreeClipLengths m_Lengths;
    uint32_t m_Revision = 0; // moves whenever the list is made again
    AnimationClip* ClipAt(int32_t index) const
    {
        return index >= 0 && static_cast<uint32_t>(index) < m_Count ? m_Clips[index] : nullptr;
    }
};

// The state playable of one slot (current or next) of one synchronized layer: a blend tree whose
// leaves are clip inputs.
class StateBlendTreeInput
{
public:
    virtual ~StateBlendTreeInput() = default;
    virtual void ClearLeafWeights() = 0;
    virtual void BindBlendTreeLeaves(const BlendTreeConstant* tree, const StateConstant* state,
                                     const StateMachineClipList* clips) = 0;
    // Whether any leaf input has a weight above 0.
    virtual bool UpdateBlendTreeTimes(float length, float speedMultiplier, bool timeFromParameter, float time,
                                      float stateNormalizedTime, float previousStateNormalizedTime) = 0;
    virtual void SetPoseInputActive(bool active) = 0;
    // Every input's weight from the tree's evaluation: each weighted leaf's, 0 for the others and the
    // pose input.
    virtual void ApplyBlendTreeWeights(const BlendTreeConstant& tree, const BlendTreeInput& parameters,
                                       BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                                       const BlendTreeClipLengths& clips, bool mirror, float cycleOffset) = 0;
    // Inputs whose weight is not 0.
    virtual uint32_t CountWeightedInputs() const = 0;
    virtual void SetStateTransition(const StateMachineMemory* memory) = 0;
    // Moves whenever an input's weight, the inputs or the leaves' binding change.
    virtual uint32_t GetInputsRevision() const = 0;
};

// The mixer of one synchronized layer: input 0 the current slot, input 1 the next.
class StateMachineMixer
{
public:
    virtual ~StateMachineMixer() = default;
    virtual StateBlendTreeInput* GetStateInput(bool current) = 0;
    virtual void SetSlotWeight(bool current, float weight) = 0;
    // The completed transition's next slot becomes the current one.
    virtual void Finish() = 0;
    // The current slot holds the pose captured from the values as they are.
    virtual void Interrupt(bool holdFootIK, bool withoutMotion) = 0;
    virtual bool IsInterruptedWithoutMotion() const = 0;
    virtual void RequestPoseCapture() = 0;
};

// Sends state-machine messages to a controller's behaviours (main thread only).
class StateMachineBehaviourPlayer
{
public:
    virtual ~StateMachineBehaviourPlayer() = default;
    // False once a behaviour disabled the animator or replaced its controller.
    virtual bool IsActive() const = 0;
    virtual bool HasBehaviours() const = 0;
    // The controller's evaluation runs on the main thread, where messages may be sent.
    virtual bool SendsOnMainThread() const = 0;
    virtual void SendStateMachineMessage(int32_t message, uint32_t fullPathID, int32_t layer) = 0;
};

struct StateMachineInput
{
    float m_DeltaTime = 0.0f;
    const StateMachineClipList* m_ClipList = nullptr;
    float m_Speed = 1.0f;
    const ValueArray* m_Values = nullptr;
    const float* m_LayerTimingWeights = nullptr; // null: 1 for every layer
    StateRequest* m_StateRequest = nullptr;
    int32_t m_Advanced = 0;
    StateMachineBehaviourPlayer* m_BehaviourPlayer = nullptr;
    int32_t m_LayerIndex = 0;
};

// The source state's normalized-time window of this update and the parameters a scan reads.
struct TransitionWindow
{
    float now = 0.0f;
    float before = 0.0f;
    float direction = 1.0f;
    const ValueArrayConstant* parameters = nullptr;
    const ValueArray* values = nullptr;
};

struct TransitionResult
{
    bool fires = false;
    float overshoot = 0.0f;
};

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* parameters,
                       const ValueArray* values);
bool AllConditionsHold(uint32_t count, const OffsetPtr<ConditionConstant>* conditions,
                       const ValueArrayConstant* parameters, const ValueArray* values);
TransitionResult EvaluateTransition(const TransitionConstant& transition, const TransitionWindow& window);
void ConsumeTriggers(uint32_t count, const OffsetPtr<ConditionConstant>* conditions, StateMachineWorkspace& workspace);
// The state a destination leads to through selectors; 0 when the chain reaches none.
uint32_t ResolveDestination(const StateMachineConstant& stateMachine, uint32_t destination,
                            const StateMachineInput& input, StateMachineMemory& memory,
                            StateMachineWorkspace& workspace);
// Starts the first transition of the list that fires; the overshoot of the fired one.
bool ScanTransitions(const StateMachineConstant& stateMachine, const OffsetPtr<TransitionConstant>* transitions,
                     uint32_t count, const TransitionWindow& window, int32_t source, StateMachineMemory& memory,
                     const StateMachineInput& input, StateMachineOutput& output, StateMachineWorkspace& workspace,
                     float& overshoot);

// After every state machine of a controller ran: the triggers they consumed become false and the
// flags (one per bool value) clear.
void ResetConsumedTriggers(bool* flags, uint32_t count, ValueArray& values);

int32_t FindStateIndex(const StateMachineConstant& stateMachine, uint32_t id);
bool IsEvaluationAborted(const StateMachineInput& input);

void EvaluateStateMachine(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace);
// Once, when the playables are built: binds and times the current state and sets the auto weights.
void EvaluateCurrentState(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace);
} // namespace kinetra
