/*
 * Advances an animation state machine by one step and works out how strongly the current and next
 * states play on each layer. Update moves the current state's time, takes up a requested state or
 * scans transition lists for one that fires, then advances the next state and blends the two, and
 * completes the hand-over once its progress reaches 1. EvaluateCurrent is the short path, which
 * binds and advances the current state without looking at transitions. What lasts between updates
 * lives in StateMachineMemory and StateMachineWorkspace, since an Evaluation object exists for a
 * single call. Triggers used by a fired transition are just flagged here, and
 * ResetConsumedTriggers clears their values in a separate call. A behaviour player that becomes
 * inactive stops the scan, and Update then returns early.
 */
#include "Modules/Animation/kinetra/StateMachineEvaluation.h"

#include <cmath>
#include <limits>

namespace kinetra
{
namespace StateMachineEvaluationDetail
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The entry found gives a parameter's type and its index into the value pool of that type, not the
// value itself. Null when the identifier is not in the list.
const ValueConstant* FindParameter(const ValueArrayConstant* parameters, uint32_t id)
{
    const int32_t index = FindValueIndex(parameters, id);
    return index < 0 ? nullptr : &parameters->m_ValueArray[index];
}

// The parameter's float value; false when the identifier is 0 (none) or not a float parameter.
bool ReadFloat(const ValueArrayConstant* parameters, const ValueArray* values, uint32_t id, float& value)
{
    if (id == 0 || values == nullptr)
        return false;
    const ValueConstant* parameter = FindParameter(parameters, id);
    if (parameter == nullptr || parameter->m_Type != static_cast<uint32_t>(ValueType::kFloat) ||
        parameter->m_Index >= values->m_FloatCount)
        return false;
    // Written on success alone, so callers load their default into value first and may ignore the
    // result, as EvaluateStateSpeed does with 1.0.
    value = values->m_FloatValues[parameter->m_Index];
    return true;
}

// Accepts bools and triggers alike, because both keep their values in the bool pool. On failure
// value stays as the caller set it.
bool ReadBool(const ValueArrayConstant* parameters, const ValueArray* values, uint32_t id, bool& value)
{
    if (id == 0 || values == nullptr)
        return false;
    const ValueConstant* parameter = FindParameter(parameters, id);
    if (parameter == nullptr || parameter->m_Index >= values->m_BoolCount ||
        (parameter->m_Type != static_cast<uint32_t>(ValueType::kBool) &&
         parameter->m_Type != static_cast<uint32_t>(ValueType::kTrigger)))
        return false;
    value = values->m_BoolValues[parameter->m_Index];
    return true;
}

bool IsKnownMode(uint32_t mode)
{
    // The mode comes from data as a plain integer, so a number outside the listed modes falls
    // through the switch and is reported as unknown.
    switch (static_cast<ConditionMode>(mode))
    {
    case ConditionMode::kIf:
    case ConditionMode::kIfNot:
    case ConditionMode::kGreater:
    case ConditionMode::kLess:
    case ConditionMode::kEquals:
    case ConditionMode::kNotEqual:
        return true;
    }
    return false;
}

// The normalized-time test of an exit time within one loop, counted from base.
bool CrossesWithinLoop(float exitTime, const TransitionWindow& window, float base, float& overshoot)
{
    // Shifting the window by the loop's start lets an exit time such as 0.9 match in any loop:
    // with base 2, a window from 2.7 to 3.1 becomes 0.7 to 1.1, which crosses 0.9 with an
    // overshoot of 0.2.
    const float before = window.before - base;
    const float now = window.now - base;
    // The window leaves out its start and includes its end, in either direction. Two windows that
    // follow each other therefore cannot both report an exit time that lies exactly on their
    // shared edge.
    const bool crosses = window.direction >= 0.0f ? (before < exitTime && exitTime <= now)
                                                  : (now <= exitTime && exitTime < before);
    // Overshoot stays untouched on a miss. When time runs backwards it is negative or zero.
    if (crosses)
        overshoot = now - exitTime;
    return crosses;
}

enum class Slot
{
    kCurrent,
    kNext,
};

// One update's view of the records it reads and writes.
class Evaluation
{
public:
    Evaluation(const StateMachineConstant& stateMachine, const StateMachineInput& input, StateMachineOutput& output,
               StateMachineMemory& memory, StateMachineWorkspace& workspace)
        : m_Machine(stateMachine), m_Input(input), m_Output(output), m_Memory(memory), m_Workspace(workspace)
    {
    }

    void Update();
    void EvaluateCurrent();

private:
    // Number of layers that have an auto weight. It is a separate count from
    // m_Workspace.m_SynchronizedLayerCount, which bounds the per-layer arrays of the workspace, so
    // loops that touch both must respect both.
    uint32_t LayerCount() const { return m_Memory.m_SynchronizedLayerAutoWeightCount; }
    float* AutoWeights() const { return m_Memory.m_SynchronizedLayerAutoWeightArray.Get(); }
    StateMachineMixer* Mixer(uint32_t k) const
    {
        return m_Output.m_StatePlayables != nullptr ? m_Output.m_StatePlayables[k] : nullptr;
    }
    // Null when the layer has no mixer, and the mixer's answer may be null too, so callers test
    // the result. The flag passed on is true for the current slot.
    StateBlendTreeInput* SlotInput(uint32_t k, Slot slot) const
    {
        StateMachineMixer* mixer = Mixer(k);
        return mixer != nullptr ? mixer->GetStateInput(slot == Slot::kCurrent) : nullptr;
    }
    // An index out of range gives null instead of a bad read, and callers treat that as having no
    // state.
    const StateConstant* State(uint32_t index) const
    {
        return index < m_Machine.m_StateConstantCount ? m_Machine.m_StateConstantArray[index].Get() : nullptr;
    }
    uint32_t SlotState(Slot slot) const
    {
        return slot == Slot::kCurrent ? m_Memory.m_CurrentState : m_Memory.m_NextState;
    }
    // Without weights from the caller, layer 0 alone decides how long a state lasts.
    float TimingWeight(uint32_t k) const
    {
        if (m_Input.m_LayerTimingWeights != nullptr)
            return m_Input.m_LayerTimingWeights[k];
        return k == 0 ? 1.0f : 0.0f;
    }
    const TransitionConstant* RunningTransition() const;

    // One entry for each slot. They live in the workspace and so outlast this object, which is
    // what makes them useful at the next update.
    KeptStateDuration& Kept(Slot slot) const { return m_Workspace.m_KeptDurations[slot == Slot::kCurrent ? 0 : 1]; }
    bool HoldsKeptDuration(const KeptStateDuration& kept, const StateConstant& state, Slot slot) const;
    void KeepDuration(const StateConstant& state, Slot slot, float raw);
    float EvaluateStateDuration(const StateConstant& state, Slot slot);
    float WorkOutStateDuration(const StateConstant& state, Slot slot);
    float EvaluateStateSpeed(const StateConstant& state, Slot slot);
    void AdvanceState(uint32_t stateIndex, Slot slot, int32_t& messages, bool requestPending);
    uint32_t CountWeightedInputs(uint32_t k, Slot slot) const;
    void BindStatePlayables(Slot slot);
    const KeptExitTimes& ExitTimesOf(const StateConstant& state);
    bool CrossesNoExitTime();
    bool Scan(bool wasInTransition, bool requested, float& overshoot);
    void Complete();

    const StateMachineConstant& m_Machine;
    const StateMachineInput& m_Input;
    StateMachineOutput& m_Output;
    StateMachineMemory& m_Memory;
    StateMachineWorkspace& m_Workspace;
    float m_Before = 0.0f; // the current state's time before this update
    // Set by Scan when the behaviour player has become inactive. It tells Update to stop, which a
    // plain false from Scan could not, as that also means that nothing fired.
    bool m_Aborted = false;
};

// Finds the transition from the index and source in memory. A negative source selects the
// any-state list, any other source the list of that state. A requested hand-over stores index -1,
// so the result is null even though a transition is in progress.
const TransitionConstant* Evaluation::RunningTransition() const
{
    const int32_t index = m_Memory.m_TransitionIndex;
    if (index < 0)
        return nullptr;
    if (m_Memory.m_TransitionSource < 0)
        return static_cast<uint32_t>(index) < m_Machine.m_AnyStateTransitionConstantCount
                   ? m_Machine.m_AnyStateTransitionConstantArray[index].Get()
                   : nullptr;
    const StateConstant* source = State(static_cast<uint32_t>(m_Memory.m_TransitionSource));
    if (source == nullptr || static_cast<uint32_t>(index) >= source->m_TransitionConstantCount)
        return nullptr;
    return source->m_TransitionConstantArray[index].Get();
}

bool Evaluation::HoldsKeptDuration(const KeptStateDuration& kept, const StateConstant& state, Slot slot) const
{
    // The state must be compared first: KeepDuration stores a state only together with a non-null
    // input, so the later calls on kept.input are reached with a valid pointer. The clip list is
    // compared by address and by revision, because the same list can change its content.
    return kept.state == &state && kept.clips == m_Input.m_ClipList &&
           (kept.clips == nullptr || kept.clips->m_Revision == kept.clipsRevision) &&
           kept.timingWeight == TimingWeight(0) && SlotInput(0, slot) == kept.input &&
           kept.input->GetInputsRevision() == kept.inputsRevision;
}

// Kept only for a state whose duration reads no parameter and whose one layer's slot input takes
// the tree's weights; the input's revision is noted once the advance has written its inputs.
void Evaluation::KeepDuration(const StateConstant& state, Slot slot, float raw)
{
    KeptStateDuration& kept = Kept(slot);
    // Cleared before the checks, so each early return below leaves an entry that matches no state.
    kept.state = nullptr;
    const uint32_t layers = state.m_BlendTreeConstantIndexCount < LayerCount() ? state.m_BlendTreeConstantIndexCount
                                                                                : LayerCount();
    if (layers != 1 || m_Workspace.m_SynchronizedLayerCount == 0 || state.m_MirrorParamID != 0 ||
        state.m_CycleOffsetParamID != 0)
        return;
    const BlendTreeConstant* tree = GetStateBlendTree(state, 0);
    // WorkOutStateDuration has just written this element for the same slot, so KeepDuration has to
    // run directly after it.
    StateBlendTreeInput* input = m_Workspace.m_SlotInputs[0];
    if (tree == nullptr || !IsSingleMotion(*tree) || input == nullptr)
        return;
    kept.state = &state;
    kept.input = input;
    kept.clips = m_Input.m_ClipList;
    kept.clipsRevision = kept.clips != nullptr ? kept.clips->m_Revision : 0;
    kept.timingWeight = TimingWeight(0);
    kept.raw = raw;
}

// A state that reads no parameter lasts as long as it did at the last advance while nothing it was
// worked out from changed: its slot input's weights are those the tree gave then.
float Evaluation::EvaluateStateDuration(const StateConstant& state, Slot slot)
{
    const KeptStateDuration& kept = Kept(slot);
    if (HoldsKeptDuration(kept, state, slot))
    {
        // AdvanceState reads the slot input from the workspace, and the other slot may have
        // overwritten it since. Skipping the full calculation must not skip this write.
        m_Workspace.m_SlotInputs[0] = kept.input;
        return kept.raw;
    }
    const float raw = WorkOutStateDuration(state, slot);
    KeepDuration(state, slot, raw);
    return raw;
}

// Adds up the blend tree durations of the state's layers by timing weight. On the way it fills
// m_SlotInputs and puts the tree's weights on the slot inputs, so it is called for these effects
// as well as for its result.
float Evaluation::WorkOutStateDuration(const StateConstant& state, Slot slot)
{
    const ValueArrayConstant* parameters = m_Workspace.m_Parameters;
    bool mirror = state.m_Mirror;
    ReadBool(parameters, m_Input.m_Values, state.m_MirrorParamID, mirror);
    float cycleOffset = state.m_CycleOffset;
    ReadFloat(parameters, m_Input.m_Values, state.m_CycleOffsetParamID, cycleOffset);
    // A parameter can hold any number, so the offset is held to 0 through 1: 1.3 becomes 1 and
    // -0.2 becomes 0.
    cycleOffset = cycleOffset < 0.0f ? 0.0f : cycleOffset > 1.0f ? 1.0f : cycleOffset;

    const BlendTreeClipLengths lengths =
        m_Input.m_ClipList != nullptr ? m_Input.m_ClipList->m_Lengths : BlendTreeClipLengths{};
    const uint32_t layers = state.m_BlendTreeConstantIndexCount < LayerCount() ? state.m_BlendTreeConstantIndexCount
                                                                                : LayerCount();
    float duration = 0.0f;
    for (uint32_t k = 0; k < layers && k < m_Workspace.m_SynchronizedLayerCount; ++k)
    {
        StateBlendTreeInput* slotInput = SlotInput(k, slot);
        m_Workspace.m_SlotInputs[k] = slotInput;
        const BlendTreeConstant* tree = GetStateBlendTree(state, k);
        if (tree == nullptr)
        {
            // A layer without a tree for this state adds nothing to the duration. Its leaf weights
            // are cleared so that those set earlier do not stay in force.
            if (slotInput != nullptr)
                slotInput->ClearLeafWeights();
            continue;
        }
        BlendTreeInput& treeInput = *m_Workspace.m_BlendTreeInputs[k];
        treeInput.m_Parameters = parameters;
        treeInput.m_Values = m_Input.m_Values;
        BlendTreeOutput& treeOutput = *m_Workspace.m_BlendTreeOutputs[k];
        BlendTreeWorkspace& treeWorkspace = *m_Workspace.m_BlendTreeWorkspaces[k];
        // The tree is evaluated with or without a slot input, because its blend duration is needed
        // below either way.
        if (slotInput != nullptr)
            slotInput->ApplyBlendTreeWeights(*tree, treeInput, treeOutput, treeWorkspace, lengths, mirror, cycleOffset);
        else
            EvaluateBlendTree(*tree, treeInput, treeOutput, treeWorkspace, lengths);
        float weight = 1.0f;
        // Each higher layer that has a tree takes its share away from the layers under it. With
        // durations 2 and 4 and timing weights 1 and 0.25, layer 0 gives 0.75 * 2 * 1 = 1.5 and
        // layer 1 gives 1 * 4 * 0.25 = 1, so the state lasts 2.5.
        for (uint32_t j = k + 1; j < layers; ++j)
            if (GetStateBlendTree(state, j) != nullptr)
                weight *= 1.0f - TimingWeight(j);
        duration += weight * treeOutput.m_BlendDuration * TimingWeight(k);
    }
    return duration;
}

// Yields two different speeds. Memory receives the bare parameter, or 1 without one, whose sign
// later gives the direction for exit times. The returned speed also includes the input's speed and
// the size of the state's own speed, whose sign is dropped.
float Evaluation::EvaluateStateSpeed(const StateConstant& state, Slot slot)
{
    float parameter = 1.0f;
    ReadFloat(m_Workspace.m_Parameters, m_Input.m_Values, state.m_SpeedParamID, parameter);
    (slot == Slot::kCurrent ? m_Memory.m_CurrentStateSpeed : m_Memory.m_NextStateSpeed) = parameter;
    return m_Input.m_Speed * parameter * std::fabs(state.m_Speed);
}

// Moves one slot's state by this step and hands the new time to its inputs on each layer. The
// duration has to be worked out first, because that also fills the slot inputs used further down.
// Times are normalized, so 1 is one full pass through the state.
void Evaluation::AdvanceState(uint32_t stateIndex, Slot slot, int32_t& messages, bool requestPending)
{
    const StateConstant* state = State(stateIndex);
    if (state == nullptr)
        return;
    float raw = EvaluateStateDuration(*state, slot);
    // A state with no length, such as one without motion, runs as if it lasted 1. This keeps the
    // divisions below finite and lets its time still move forward.
    if (raw == 0.0f)
        raw = 1.0f;
    // Kept because Update needs it after an interruption, when the frozen current slot takes its
    // length from the next state that was left.
    if (slot == Slot::kNext)
        m_Memory.m_NextStateRawDuration = raw;
    const float speed = EvaluateStateSpeed(*state, slot);
    // The duration is positive and the direction is carried by delta. With raw 2, speed 0.5 and a
    // time step of 0.1, the duration is 4 and delta is 0.025. At speed 0 the duration is infinite,
    // so seconds divided by it below become 0.
    const float duration = speed == 0.0f ? kInfinity : raw / std::fabs(speed);
    (slot == Slot::kCurrent ? m_Memory.m_CurrentStateDuration : m_Memory.m_NextStateDuration) = duration;
    const float delta = speed * m_Input.m_DeltaTime / raw;

    float& time = slot == Slot::kCurrent ? m_Memory.m_CurrentStateTime : m_Memory.m_NextStateTime;
    StateRequest* request = m_Input.m_StateRequest;
    float next = 0.0f;
    // A request with state 0 is how ScanTransitions passes on a transition's offset and overshoot.
    // The start is offset plus overshoot in loops: offset 0.25 and 0.1 seconds in a state lasting
    // 2 give 0.3.
    if (m_Memory.m_NextStateTimePending && request != nullptr && request->m_StateID == 0)
    {
        const float seconds = speed < 0.0f ? -request->m_Time : request->m_Time;
        next = request->m_NormalizedTime + seconds / duration;
        m_Memory.m_NextStateTimePending = false;
        // Cleared once used, so the same seconds are not added again by a later advance.
        request->m_Time = 0.0f;
        // time refers to the slot's time in memory. Setting it one delta back makes previous, read
        // below, lie exactly one step before next, although the state has only just started.
        time = next - delta;
    }
    else if (requestPending && request != nullptr)
    {
        // For a requested state, Update has already stored the normalized start time, so only the
        // request's extra seconds remain to be added.
        next = m_Memory.m_NextStateTime + request->m_Time / duration;
        request->m_Time = 0.0f;
        time = next - delta;
    }
    else
        next = time + delta;
    const float previous = time;

    const float speedValue = slot == Slot::kCurrent ? m_Memory.m_CurrentStateSpeed : m_Memory.m_NextStateSpeed;
    const uint32_t layers = state->m_BlendTreeConstantIndexCount < LayerCount() ? state->m_BlendTreeConstantIndexCount
                                                                                 : LayerCount();
    for (uint32_t k = 0; k < layers; ++k)
    {
        // Reset for each layer. If the state has a time parameter, its value replaces the advanced
        // time as the one handed on, while next and previous still describe the real step.
        float handed = next;
        const bool fromParameter =
            ReadFloat(m_Workspace.m_Parameters, m_Input.m_Values, state->m_TimeParamID, handed);
        bool weighted = false;
        // The workspace array covers only the synchronized layers it was filled for, so a layer
        // beyond that asks its mixer directly.
        StateBlendTreeInput* slotInput =
            k < m_Workspace.m_SynchronizedLayerCount ? m_Workspace.m_SlotInputs[k] : SlotInput(k, slot);
        if (slotInput != nullptr)
        {
            slotInput->SetStateTransition(&m_Memory);
            weighted = slotInput->UpdateBlendTreeTimes(duration, speedValue, fromParameter, handed, next, previous);
            // True when the state does not write default values and nothing on this layer has
            // weight, so the layer would otherwise have no pose to show. The pose input is
            // switched on for that case and off again for others.
            const bool gap = !state->m_WriteDefaultValues && !weighted;
            slotInput->SetPoseInputActive(gap);
            m_Output.m_PoseInputActive = gap;
        }
        // Decided at most once: after the first layer the flag is gone, and a message set before
        // the call, such as the enter message of a fired transition, is left alone.
        if ((messages & kMessagesUndecided) != 0)
            messages = m_Input.m_Advanced == 1 ? kMessagesEnter : kMessagesUpdate;
    }
    time = next;
    m_Output.m_IKOnFeet |= state->m_IKOnFeet;
    // Read last, after the calls that write to the input. Taken any earlier, this advance's own
    // writes could count as a change and throw the kept duration away at the next update.
    if (KeptStateDuration& kept = Kept(slot); kept.state == state)
        kept.inputsRevision = kept.input->GetInputsRevision();
}

uint32_t Evaluation::CountWeightedInputs(uint32_t k, Slot slot) const
{
    // After an interruption the current slot plays a captured pose instead of its leaves. Counting
    // it as one input keeps the layer's weight up and stops Update from binding the slot again.
    if (slot == Slot::kCurrent && m_Memory.m_Interrupted)
        return 1;
    const StateBlendTreeInput* slotInput = SlotInput(k, slot);
    return slotInput != nullptr ? slotInput->CountWeightedInputs() : 0;
}

void Evaluation::BindStatePlayables(Slot slot)
{
    const StateConstant* state = State(SlotState(slot));
    // Covers each layer, also when the state or its tree is missing. The slot then gets a null
    // tree, so it is not skipped and left bound to whatever was there before.
    for (uint32_t k = 0; k < LayerCount(); ++k)
        if (StateBlendTreeInput* slotInput = SlotInput(k, slot))
            slotInput->BindBlendTreeLeaves(state != nullptr ? GetStateBlendTree(*state, k) : nullptr, state,
                                           m_Input.m_ClipList);
}

// Which lists a scan reads: the any-state list, the current state's or the next state's.
enum class ScanList
{
    kAnyState,
    kCurrentState,
    kNextState,
};

// Reduces the any-state list and the state's own list to two ranges, so that most updates need not
// walk them. Exit times 0.25, 0.9 and 3 give a within-loop range of 0.25 to 0.9 and a beyond range
// of 3 to 3. The entry is keyed by the state's address and holds one state at a time.
const KeptExitTimes& Evaluation::ExitTimesOf(const StateConstant& state)
{
    KeptExitTimes& kept = m_Workspace.m_KeptExitTimes;
    if (kept.state == &state)
        return kept;
    kept = KeptExitTimes{};
    kept.state = &state;
    kept.onlyExitTimes = true;
    const auto take = [&kept](const OffsetPtr<TransitionConstant>* transitions, uint32_t count)
    {
        // Stops at the first transition that rules out the shortcut. The ranges are then
        // incomplete, so onlyExitTimes must be checked before they are read.
        for (uint32_t i = 0; i < count && kept.onlyExitTimes; ++i)
        {
            const TransitionConstant* transition = transitions[i].Get();
            if (transition == nullptr)
                continue;
            const float exitTime = transition->m_ExitTime;
            // A transition without an exit time may fire at any moment through its conditions. A
            // NaN would be dropped without notice by fmin and fmax, so it also sends the caller to
            // the full scan.
            if (!transition->m_HasExitTime || std::isnan(exitTime))
                kept.onlyExitTimes = false;
            else if (exitTime > 1.0f)
            {
                kept.beyondLow = kept.beyondLoop ? std::fmin(kept.beyondLow, exitTime) : exitTime;
                kept.beyondHigh = kept.beyondLoop ? std::fmax(kept.beyondHigh, exitTime) : exitTime;
                kept.beyondLoop = true;
            }
            else
            {
                kept.withinLow = kept.withinLoop ? std::fmin(kept.withinLow, exitTime) : exitTime;
                kept.withinHigh = kept.withinLoop ? std::fmax(kept.withinHigh, exitTime) : exitTime;
                kept.withinLoop = true;
            }
        }
    };
    take(m_Machine.m_AnyStateTransitionConstantArray.Get(), m_Machine.m_AnyStateTransitionConstantCount);
    take(state.m_TransitionConstantArray.Get(), state.m_TransitionConstantCount);
    return kept;
}

// Whether this update's window, outside a hand-over, crosses none of the exit times of the current
// state's scan, each tested as the transition's own test does (within a loop from the loop the
// window starts and ends in, beyond it from the state's times).
bool Evaluation::CrossesNoExitTime()
{
    // False is the cautious answer throughout this method: it costs a full scan, while a wrong
    // true would lose a transition.
    const StateConstant* state = State(m_Memory.m_CurrentState);
    if (state == nullptr)
        return false;
    const KeptExitTimes& kept = ExitTimesOf(*state);
    if (!kept.onlyExitTimes)
        return false;
    const float before = m_Before;
    const float now = m_Memory.m_CurrentStateTime;
    const bool forward = m_Memory.m_CurrentStateSpeed >= 0.0f;
    // Tests the whole range with the same open start and closed end as the transitions' own test.
    // A window from 0.5 to 0.6 lies inside a range of 0.25 to 0.9 and is reported as a possible
    // crossing even if no exit time lies there. The full scan then decides.
    const auto none = [forward](float from, float to, float low, float high)
    { return forward ? (to < low || from >= high) : (high < to || low >= from); };
    if (kept.beyondLoop && !none(before, now, kept.beyondLow, kept.beyondHigh))
        return false;
    if (!kept.withinLoop)
        return true;
    const float first = std::trunc(before);
    const float second = std::trunc(now);
    if (!none(before - first, now - first, kept.withinLow, kept.withinHigh))
        return false;
    // A window that passes a loop's end is tested again from the second loop, since an early exit
    // time is seen only from there.
    return second == first || none(before - second, now - second, kept.withinLow, kept.withinHigh);
}

// Chooses which transition lists may fire now, and in which order, then lets ScanTransitions
// search them. The any-state list comes first. With no transition running, the current state's
// list follows; otherwise the interruption source decides.
bool Evaluation::Scan(bool wasInTransition, bool requested, float& overshoot)
{
    const TransitionConstant* running = RunningTransition();
    const int32_t source = m_Memory.m_TransitionSource;
    const int32_t interruption = running != nullptr ? running->m_InterruptionSource : 0;
    int32_t passes = 2;
    // While a transition runs, source 1 adds the current state's list, 2 the next state's, 3
    // current then next, and 4 next then current. Any other value allows no interruption, not even
    // from the any-state list.
    if (running != nullptr)
        passes = interruption == 1 || interruption == 2 ? 2 : interruption == 3 || interruption == 4 ? 3 : 0;
    // Where the running transition came from: 0 for the any-state list, 1 for the current state, 2
    // for another state. The last arises when a transition of the next state interrupted an
    // earlier one, since the current state stays the same then.
    const int32_t kind = source < 0 ? 0 : static_cast<uint32_t>(source) == m_Memory.m_CurrentState ? 1 : 2;
    // The pass that reads the list the running transition belongs to. It stays -1 when none of the
    // passes does, and the ordering rule below is then not applied.
    int32_t ownPass = -1;
    if (kind == 0)
        ownPass = 0;
    else if ((interruption == 1 && kind == 1) || (interruption == 2 && kind == 2))
        ownPass = 1;
    else if (interruption == 3)
        ownPass = kind == 1 ? 1 : 2;
    else if (interruption == 4)
        ownPass = kind == 2 ? 1 : 2;

    // A hand-over that was requested is not interrupted by transitions. The flag in memory keeps
    // this true until Complete clears it.
    if (passes == 0 || requested || m_Memory.m_InForcedTransition)
        return false;
    // Outside a hand-over only exit times can make such a state's lists fire; a transition that does
    // not fire leaves nothing behind.
    if (running == nullptr && !wasInTransition && CrossesNoExitTime())
    {
        // The full scan notices an inactive player after its first list, so the shortcut has to
        // report it as well.
        if (IsEvaluationAborted(m_Input))
            m_Aborted = true;
        return false;
    }
    auto listOf = [&](int32_t pass) {
        if (pass == 0)
            return ScanList::kAnyState;
        if (running == nullptr)
            return ScanList::kCurrentState;
        const bool nextFirst = interruption == 2 || interruption == 4;
        return (pass == 1) == nextFirst ? ScanList::kNextState : ScanList::kCurrentState;
    };
    // With ordered interruption, a running transition gives way only to those that rank before it
    // in the scan order.
    const bool ordered = wasInTransition && running != nullptr && running->m_OrderedInterruption && ownPass != -1;
    bool fired = false;
    for (int32_t pass = 0; pass < passes && !fired && !m_Memory.m_InForcedTransition; ++pass)
    {
        const ScanList list = listOf(pass);
        const OffsetPtr<TransitionConstant>* transitions = m_Machine.m_AnyStateTransitionConstantArray.Get();
        uint32_t count = m_Machine.m_AnyStateTransitionConstantCount;
        TransitionWindow window;
        window.parameters = m_Workspace.m_Parameters;
        window.values = m_Input.m_Values;
        int32_t from = -1;
        if (list == ScanList::kNextState)
        {
            // The next state is advanced after the scan, so this is still the time that the last
            // advance left.
            window.now = m_Memory.m_NextStateTime;
            window.before = window.now - m_Input.m_DeltaTime * m_Input.m_Speed / m_Memory.m_NextStateDuration;
            window.direction = m_Memory.m_NextStateSpeed;
            from = static_cast<int32_t>(m_Memory.m_NextState);
        }
        else
        {
            window.now = m_Memory.m_CurrentStateTime;
            window.before = m_Before;
            window.direction = m_Memory.m_CurrentStateSpeed;
            if (list == ScanList::kCurrentState)
                from = static_cast<int32_t>(m_Memory.m_CurrentState);
        }
        // For the any-state list from stays -1 and the machine's own list remains selected. The
        // same number is stored as the transition's source, which is how RunningTransition finds
        // the right list later.
        if (from >= 0)
        {
            const StateConstant* state = State(static_cast<uint32_t>(from));
            transitions = state != nullptr ? state->m_TransitionConstantArray.Get() : nullptr;
            count = state != nullptr ? state->m_TransitionConstantCount : 0;
        }
        if (ordered)
        {
            if (pass > ownPass)
                count = 0;
            else if (pass == ownPass && kind != 2)
                count = count < static_cast<uint32_t>(m_Memory.m_TransitionIndex)
                            ? count
                            : static_cast<uint32_t>(m_Memory.m_TransitionIndex);
        }
        fired = ScanTransitions(m_Machine, transitions, count, window, from, m_Memory, m_Input, m_Output, m_Workspace,
                                overshoot);
        // Tested before fired is used, because resolving a destination sends messages that can
        // make the player inactive halfway through a transition's setup.
        if (IsEvaluationAborted(m_Input))
        {
            m_Aborted = true;
            return false;
        }
        m_Output.m_TransitionInterrupted = wasInTransition && fired;
    }
    return fired;
}
// Makes the next state the current one. The current values must be copied to the previous ones
// before they are overwritten.
void Evaluation::Complete()
{
    m_Output.m_TransitionCompleted = true;
    m_Memory.m_PreviousState = m_Memory.m_CurrentState;
    m_Memory.m_PreviousStateTime = m_Memory.m_CurrentStateTime;
    m_Memory.m_PreviousStateDuration = m_Memory.m_CurrentStateDuration;
    m_Memory.m_PreviousStateSpeed = m_Memory.m_CurrentStateSpeed;
    // Meant for the state being left, although m_CurrentState names the new one by the time the
    // caller reads this message.
    m_Output.m_CurrentStateMessages = kMessagesExit;
    m_Memory.m_InTransition = false;
    m_Memory.m_InForcedTransition = false;
    m_Memory.m_TransitionTime = 0.0f;
    m_Memory.m_TransitionIndex = -1;
    m_Memory.m_TransitionSource = -1;
    m_Memory.m_TransitionOffset = 0.0f;
    m_Memory.m_CurrentState = m_Memory.m_NextState;
    m_Memory.m_CurrentStateTime = m_Memory.m_NextStateTime;
    m_Memory.m_CurrentStateDuration = m_Memory.m_NextStateDuration;
    m_Memory.m_CurrentStateSpeed = m_Memory.m_NextStateSpeed;
    // The mixers still hold the two slots as they were during the hand-over. They are finished at
    // the start of the next update, after this update's weights have been used.
    m_Memory.m_ResetPlayables = true;
}

// The order of steps matters: finish the last hand-over, bind and advance the current state, take
// up a request, scan, then advance the next state and set the weights. The scan needs the current
// state's new time, and the next state's start depends on what the scan found.
void Evaluation::Update()
{
    m_Output.m_TransitionInterrupted = false;
    float* autoWeights = AutoWeights();
    if (m_Machine.m_StateConstantCount == 0)
    {
        // A machine without states contributes nothing, so its layers are silenced and the other
        // outputs, apart from the interruption flag, stay as they were.
        for (uint32_t k = 0; k < m_Machine.m_SynchronizedLayerCount && k < LayerCount(); ++k)
            autoWeights[k] = 0.0f;
        return;
    }
    m_Output.m_TransitionCompleted = false;
    m_Output.m_CurrentStateMessages = kMessagesUndecided;
    m_Output.m_NextStateMessages = kMessagesUndecided;
    m_Output.m_InterruptedStateMessages = kMessagesUndecided;
    m_Output.m_IKOnFeet = false;
    const float timeStep = m_Input.m_DeltaTime * m_Input.m_Speed;

    if (m_Memory.m_ResetPlayables)
    {
        for (uint32_t k = 0; k < LayerCount(); ++k)
            if (StateMachineMixer* mixer = Mixer(k))
                mixer->Finish();
        m_Memory.m_ResetPlayables = false;
        m_Memory.m_Interrupted = false;
    }
    // Neither half of this test lets an interrupted slot through: it counts as one weighted input,
    // and the second half excludes it by name. Binding it would replace the captured pose.
    if (CountWeightedInputs(0, Slot::kCurrent) == 0 || (m_Memory.m_RebindPlayables && !m_Memory.m_Interrupted))
        BindStatePlayables(Slot::kCurrent);
    for (uint32_t k = 0; k < LayerCount(); ++k)
        if (StateMachineMixer* mixer = Mixer(k))
        {
            // The weights that hold outside a hand-over. The blend at the end replaces them while
            // one runs, and the early returns below leave them in place.
            mixer->SetSlotWeight(true, 1.0f);
            mixer->SetSlotWeight(false, 0.0f);
        }

    // Must be read before the advance, which overwrites it. For a frozen state the time does not
    // move, so its window is empty and crosses no exit time.
    m_Before = m_Memory.m_CurrentStateTime;
    if (!m_Memory.m_Interrupted)
        AdvanceState(m_Memory.m_CurrentState, Slot::kCurrent, m_Output.m_CurrentStateMessages, false);
    else if (const StateConstant* current = State(m_Memory.m_CurrentState))
    {
        // Frozen: the pose captured at the interruption plays for as long as the left state lasted.
        const float speed = std::fabs(EvaluateStateSpeed(*current, Slot::kCurrent));
        // The duration is still needed, because a transition without a fixed length measures its
        // progress against it.
        m_Memory.m_CurrentStateDuration = speed == 0.0f ? kInfinity : m_Memory.m_NextStateRawDuration / speed;
        m_Output.m_CurrentStateMessages = kMessagesUpdate;
    }

    // Read before the request and the scan below, since both can set m_InTransition and an
    // interruption is told from a first start by the old value.
    const bool wasInTransition = m_Memory.m_InTransition;
    if (wasInTransition)
    {
        // Saved on each update of a hand-over, because the next state is overwritten as soon as
        // something interrupts it. Whether that happened is told by m_TransitionInterrupted.
        m_Memory.m_InterruptedState = m_Memory.m_NextState;
        m_Memory.m_InterruptedStateTime = m_Memory.m_NextStateTime;
        m_Memory.m_InterruptedStateDuration = m_Memory.m_NextStateDuration;
        m_Memory.m_InterruptedStateSpeed = m_Memory.m_NextStateSpeed;
    }
    for (uint32_t k = 0; k < LayerCount(); ++k)
        autoWeights[k] = CountWeightedInputs(k, Slot::kCurrent) > 0 ? 1.0f : 0.0f;

    bool requested = false;
    StateRequest* request = m_Input.m_StateRequest;
    if (m_Memory.m_NextStateTimePending && request != nullptr)
    {
        // If no state matches, the request stays pending in memory, and nothing of the hand-over
        // is set up.
        const int32_t target = FindStateIndex(m_Machine, static_cast<uint32_t>(request->m_StateID));
        if (target >= 0)
        {
            m_Memory.m_NextStateTimePending = false;
            m_Memory.m_InTransition = true;
            m_Memory.m_InForcedTransition = true;
            m_Memory.m_NextState = static_cast<uint32_t>(target);
            // A requested hand-over belongs to no list. RunningTransition therefore gives null,
            // and the fixed-duration flag has to come from memory.
            m_Memory.m_TransitionIndex = -1;
            m_Memory.m_TransitionSource = -1;
            m_Memory.m_TransitionDuration = request->m_TransitionDuration;
            m_Memory.m_TransitionOffset = request->m_NormalizedTime;
            m_Memory.m_TransitionStartTime = m_Memory.m_CurrentStateTime;
            m_Memory.m_TransitionTime = request->m_TransitionTime;
            m_Memory.m_FixedDuration = request->m_FixedDuration;
            m_Memory.m_NextStateTime = request->m_NormalizedTime;
            m_Output.m_TransitionInterrupted = wasInTransition;
            m_Output.m_NextStateMessages = kMessagesEnter;
            requested = true;
        }
    }
    // Without a behaviour player the current state has moved and a request has been recorded, but
    // transitions are neither scanned nor advanced.
    if (m_Input.m_BehaviourPlayer == nullptr)
        return;

    float overshoot = 0.0f;
    const bool fired = Scan(wasInTransition, requested, overshoot);
    if (m_Aborted)
        return;
    if (m_Output.m_TransitionInterrupted)
    {
        m_Output.m_InterruptedStateMessages = kMessagesExit;
        // The current slot is frozen at the first interruption. A further one during the same
        // blend finds it frozen already and just asks for a new capture.
        if (!m_Memory.m_Interrupted)
        {
            for (uint32_t k = 0; k < LayerCount(); ++k)
                if (StateMachineMixer* mixer = Mixer(k))
                    mixer->Interrupt(m_Output.m_IKOnFeet, CountWeightedInputs(k, Slot::kCurrent) == 0);
            m_Memory.m_Interrupted = true;
        }
        for (uint32_t k = 0; k < LayerCount(); ++k)
            if (StateMachineMixer* mixer = Mixer(k))
                mixer->RequestPoseCapture();
    }
    if (!m_Memory.m_InTransition)
        return;

    const bool started = fired || requested;
    if (started || m_Memory.m_RebindPlayables)
        BindStatePlayables(Slot::kNext);

    const TransitionConstant* running = RunningTransition();
    const bool fixed = m_Memory.m_FixedDuration || (running != nullptr && running->m_HasFixedDuration);
    const float currentDuration = m_Memory.m_CurrentStateDuration;
    // A fixed transition is measured in seconds, any other in loops of the current state. With a
    // current duration of 2, a transition duration of 0.25 and a step of 0.05, progress grows by
    // 0.2 when fixed and by 0.025 / 0.25 = 0.1 otherwise.
    const float divisor = fixed ? 1.0f : (currentDuration == 0.0f ? 1.0f : currentDuration);
    // In the update where a transition fires, just the part of the step past its exit time belongs
    // to the hand-over, and overshoot supplies that part.
    const float increment = fired ? 0.0f : timeStep / divisor;
    // Overshoot is counted in loops, so a fixed transition needs it in seconds: 0.1 of a state
    // lasting 2 is 0.2. An infinite duration is replaced by 1, because 0 times infinity would make
    // the progress NaN.
    const float scale = fixed ? (std::isinf(currentDuration) ? 1.0f : currentDuration) : 1.0f;
    // A hand-over without length is done at once. Adding 1 takes it to the end in this update and
    // avoids dividing by zero.
    if (m_Memory.m_TransitionDuration == 0.0f)
        m_Memory.m_TransitionTime += 1.0f;
    else
        m_Memory.m_TransitionTime += (increment + overshoot * scale) / m_Memory.m_TransitionDuration;

    // Runs after the scan so that the offset and overshoot of a transition fired in this update
    // are used. The last argument is true just for the first advance of a requested state.
    AdvanceState(m_Memory.m_NextState, Slot::kNext, m_Output.m_NextStateMessages,
                 started && m_Memory.m_InForcedTransition);

    const float progress = m_Memory.m_TransitionTime < 1.0f ? m_Memory.m_TransitionTime : 1.0f;
    for (uint32_t k = 0; k < LayerCount(); ++k)
    {
        StateMachineMixer* mixer = Mixer(k);
        // A slot interrupted with nothing to show still counts as one input, so the mixer is asked
        // as well before the current side is taken as present.
        const bool current = (mixer == nullptr || !mixer->IsInterruptedWithoutMotion()) &&
                             CountWeightedInputs(k, Slot::kCurrent) > 0;
        const bool next = CountWeightedInputs(k, Slot::kNext) > 0;
        float currentWeight = 1.0f - progress;
        float nextWeight = progress;
        // If one side is missing on a layer, the other plays at full slot weight and the layer
        // itself fades: at progress 0.3 it has 0.7 when the current state leaves and 0.3 when the
        // next one arrives. With both present, the slots blend and the layer keeps the weight of 1
        // set earlier.
        if (current && !next)
        {
            currentWeight = 1.0f;
            nextWeight = 0.0f;
            autoWeights[k] = 1.0f - progress;
        }
        else if (!current && next)
        {
            currentWeight = 0.0f;
            nextWeight = 1.0f;
            autoWeights[k] = progress;
        }
        else if (!current && !next)
            autoWeights[k] = 0.0f;
        if (mixer != nullptr)
        {
            mixer->SetSlotWeight(true, currentWeight);
            mixer->SetSlotWeight(false, nextWeight);
        }
    }
    // Comes last, since the blend above still reads both slots as current and next.
    if (m_Memory.m_TransitionTime >= 1.0f)
        Complete();
}

// Binds on each call and scans nothing. The messages are not reset here, so a decision is made
// only if the caller passes them in as undecided, and the foot IK flag is added to what the output
// already holds.
void Evaluation::EvaluateCurrent()
{
    if (m_Machine.m_StateConstantCount == 0)
        return;
    BindStatePlayables(Slot::kCurrent);
    AdvanceState(m_Memory.m_CurrentState, Slot::kCurrent, m_Output.m_CurrentStateMessages, false);
    float* autoWeights = AutoWeights();
    for (uint32_t k = 0; k < LayerCount(); ++k)
        autoWeights[k] = CountWeightedInputs(k, Slot::kCurrent) > 0 ? 1.0f : 0.0f;
}
} // namespace StateMachineEvaluationDetail

using namespace StateMachineEvaluationDetail;

// A condition that cannot be evaluated does not hold: an unknown mode, a missing parameter or an
// index beyond its pool all give false.
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* parameters,
                       const ValueArray* values)
{
    if (!IsKnownMode(condition.m_ConditionMode) || values == nullptr)
        return false;
    const ValueConstant* parameter = FindParameter(parameters, condition.m_EventID);
    if (parameter == nullptr)
        return false;
    const ConditionMode mode = static_cast<ConditionMode>(condition.m_ConditionMode);
    const float threshold = condition.m_EventThreshold;
    const uint32_t index = parameter->m_Index;
    auto compare = [mode, threshold](float value, bool equality) {
        // Needed for the not-equal case, as comparing a number with NaN by != gives true and the
        // condition would hold for a meaningless threshold.
        if (std::isnan(value) || std::isnan(threshold))
            return false;
        switch (mode)
        {
        case ConditionMode::kGreater:
            return value > threshold;
        case ConditionMode::kLess:
            return value < threshold;
        // Equality is offered to integers alone. Floats pass false here, so an equals or not-equal
        // condition on a float parameter does not hold for any value.
        case ConditionMode::kEquals:
            return equality && value == threshold;
        case ConditionMode::kNotEqual:
            return equality && value != threshold;
        default:
            return false;
        }
    };
    switch (static_cast<ValueType>(parameter->m_Type))
    {
    case ValueType::kFloat:
        return index < values->m_FloatCount && compare(values->m_FloatValues[index], false);
    case ValueType::kInt:
        return index < values->m_IntCount && compare(static_cast<float>(values->m_IntValues[index]), true);
    case ValueType::kBool:
        if (index >= values->m_BoolCount)
            return false;
        // A bool answers just the two modes without a threshold, so a comparison such as greater
        // gives false.
        if (mode == ConditionMode::kIf)
            return values->m_BoolValues[index];
        return mode == ConditionMode::kIfNot && !values->m_BoolValues[index];
    case ValueType::kTrigger:
        // A trigger can be asked whether it is set, but not whether it is unset.
        return index < values->m_BoolCount && mode == ConditionMode::kIf && values->m_BoolValues[index];
    default:
        return false;
    }
}

// An empty list holds, which gives selectors a way to have a default transition. A null entry
// makes the whole list fail.
bool AllConditionsHold(uint32_t count, const OffsetPtr<ConditionConstant>* conditions,
                       const ValueArrayConstant* parameters, const ValueArray* values)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const ConditionConstant* condition = conditions[i].Get();
        if (condition == nullptr || !EvaluateCondition(*condition, parameters, values))
            return false;
    }
    return true;
}

// With an exit time, the window must cross it and the conditions, if there are any, must hold as
// well. Without one, at least one condition is required, as an empty list would otherwise fire on
// each update.
TransitionResult EvaluateTransition(const TransitionConstant& transition, const TransitionWindow& window)
{
    TransitionResult result;
    const uint32_t conditions = transition.m_ConditionConstantCount;
    if (transition.m_HasExitTime)
    {
        const float exitTime = transition.m_ExitTime;
        bool reached = false;
        // Beyond 1 the exit time is compared with the state's total time, so while time runs
        // forward 2.5 is met once, in the third loop. Up to 1 it is met again in each loop.
        if (exitTime > 1.0f)
        {
            reached = window.direction >= 0.0f ? (window.before < exitTime && exitTime <= window.now)
                                               : (window.before > exitTime && exitTime >= window.now);
            result.overshoot = window.now - exitTime;
        }
        else
        {
            // A window across a loop's end is tried from both loops. From 0.95 to 1.05 with exit
            // time 0.02, base 0 misses, but base 1 turns the window into -0.05 to 0.05, which
            // crosses with an overshoot of 0.03.
            const float first = std::trunc(window.before);
            const float second = std::trunc(window.now);
            reached = CrossesWithinLoop(exitTime, window, first, result.overshoot) ||
                      (second != first && CrossesWithinLoop(exitTime, window, second, result.overshoot));
        }
        if (!reached)
            return TransitionResult{};
    }
    else if (conditions == 0)
        return TransitionResult{};
    result.fires = AllConditionsHold(conditions, transition.m_ConditionConstantArray.Get(), window.parameters,
                                     window.values);
    return result;
}

// Flags the triggers a transition used but leaves their values set. Conditions tested later in the
// same evaluation, such as those of a selector, therefore still see them.
void ConsumeTriggers(uint32_t count, const OffsetPtr<ConditionConstant>* conditions, StateMachineWorkspace& workspace)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const ConditionConstant* condition = conditions[i].Get();
        if (condition == nullptr || condition->m_ConditionMode != static_cast<uint32_t>(ConditionMode::kIf))
            continue;
        const ValueConstant* parameter = FindParameter(workspace.m_Parameters, condition->m_EventID);
        if (parameter != nullptr && parameter->m_Type == static_cast<uint32_t>(ValueType::kTrigger) &&
            parameter->m_Index < workspace.m_TriggerResetCount && workspace.m_TriggerResetArray != nullptr)
            workspace.m_TriggerResetArray[parameter->m_Index] = true;
    }
}

// Follows a destination through selectors until it names a real state. State 0 is the answer to
// whatever cannot be resolved: no destination, an index out of range, a null selector or one where
// no transition holds.
uint32_t ResolveDestination(const StateMachineConstant& stateMachine, uint32_t destination,
                            const StateMachineInput& input, StateMachineMemory& memory,
                            StateMachineWorkspace& workspace)
{
    StateMachineBehaviourPlayer* player = input.m_BehaviourPlayer;
    // Selectors leading back to themselves end at state 0 once every selector has been passed.
    for (uint32_t step = 0; step <= stateMachine.m_SelectorStateConstantCount; ++step)
    {
        if (player != nullptr && !player->IsActive())
            return 0;
        if (destination == kNoDestination)
            return 0;
        if (destination < kSelectorStateBase)
            return destination < stateMachine.m_StateConstantCount ? destination : 0;
        // Numbers from kSelectorStateBase upwards name selectors, so taking the base away gives
        // the index in the selector list.
        const uint32_t index = destination - kSelectorStateBase;
        const SelectorStateConstant* selector = index < stateMachine.m_SelectorStateConstantCount
                                                    ? stateMachine.m_SelectorStateConstantArray[index].Get()
                                                    : nullptr;
        if (selector == nullptr)
            return 0;
        // Added to the flags rather than assigned, so the path through several selectors is
        // collected on top of what ScanTransitions set.
        memory.m_TransitionFlags |= selector->m_IsEntry ? kTransitionThroughEntry : kTransitionThroughExit;
        if (player != nullptr && player->HasBehaviours() && player->SendsOnMainThread())
        {
            player->SendStateMachineMessage(selector->m_IsEntry ? kMessageStateMachineEnter : kMessageStateMachineExit,
                                            selector->m_FullPathID, input.m_LayerIndex);
            // The message just sent can make the player inactive, so it is asked again before the
            // selector's conditions are read.
            if (!player->IsActive())
                return 0;
        }
        const SelectorTransitionConstant* taken = nullptr;
        // The first transition whose conditions hold wins, so the order of the list is its
        // priority.
        for (uint32_t t = 0; t < selector->m_TransitionConstantCount && taken == nullptr; ++t)
        {
            const SelectorTransitionConstant* transition = selector->m_TransitionConstantArray[t].Get();
            if (transition != nullptr &&
                AllConditionsHold(transition->m_ConditionConstantCount, transition->m_ConditionConstantArray.Get(),
                                  workspace.m_Parameters, input.m_Values))
                taken = transition;
        }
        if (taken == nullptr)
            return 0;
        ConsumeTriggers(taken->m_ConditionConstantCount, taken->m_ConditionConstantArray.Get(), workspace);
        destination = taken->m_Destination;
    }
    return 0;
}

// Starts the first transition in the list that fires and writes the new hand-over to memory. On
// true, overshoot tells how far past the exit time the window ended, in loops. On false, the
// caller must check for an abort, as some memory may have been written by then.
bool ScanTransitions(const StateMachineConstant& stateMachine, const OffsetPtr<TransitionConstant>* transitions,
                     uint32_t count, const TransitionWindow& window, int32_t source, StateMachineMemory& memory,
                     const StateMachineInput& input, StateMachineOutput& output, StateMachineWorkspace& workspace,
                     float& overshoot)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant* transition = transitions[i].Get();
        if (transition == nullptr)
            continue;
        const TransitionResult result = EvaluateTransition(*transition, window);
        if (!result.fires)
            continue;
        // Tested before any trigger is consumed, so a transition that is passed over leaves its
        // triggers for the ones after it. During a hand-over the test does not apply.
        if (!transition->m_CanTransitionToSelf && !memory.m_InTransition &&
            transition->m_DestinationState == memory.m_CurrentState)
            continue;
        ConsumeTriggers(transition->m_ConditionConstantCount, transition->m_ConditionConstantArray.Get(), workspace);
        memory.m_InTransition = true;
        // Assigned, not added, to drop the flags of the previous transition before the selectors
        // add theirs.
        memory.m_TransitionFlags = kTransitionFromList;
        const uint32_t next = ResolveDestination(stateMachine, transition->m_DestinationState, input, memory, workspace);
        // When aborted, ResolveDestination returns 0 as a stand-by answer, not as a real target,
        // so it must not be stored as the next state.
        if (IsEvaluationAborted(input))
            return false;
        memory.m_NextState = next;
        memory.m_TransitionIndex = static_cast<int32_t>(i);
        memory.m_TransitionSource = source;
        memory.m_TransitionDuration = transition->m_TransitionDuration;
        memory.m_TransitionOffset = transition->m_TransitionOffset;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionStartTime = transition->m_HasExitTime ? transition->m_ExitTime : window.now;
        // Tells AdvanceState to start the next state from the request written below instead of
        // going on from its old time.
        memory.m_NextStateTimePending = true;
        memory.m_FixedDuration = transition->m_HasFixedDuration;
        if (StateRequest* request = input.m_StateRequest)
        {
            // State 0 marks the request as carrying a transition's start, which keeps it apart
            // from a state asked for by identifier.
            request->m_StateID = 0;
            request->m_NormalizedTime = transition->m_TransitionOffset;
            // Turns the overshoot from loops into seconds, since the next state may have another
            // length: 0.05 of a state lasting 2 is 0.1 seconds. An infinite duration gives 0 and
            // avoids a NaN.
            request->m_Time =
                std::isinf(memory.m_CurrentStateDuration) ? 0.0f : result.overshoot * memory.m_CurrentStateDuration;
        }
        output.m_NextStateMessages = kMessagesEnter;
        overshoot = result.overshoot;
        return true;
    }
    return false;
}

// Clears each flagged trigger and its flag together, so one use resets it once. The flags share
// the index of the bool pool, and triggers that no transition used stay set.
void ResetConsumedTriggers(bool* flags, uint32_t count, ValueArray& values)
{
    for (uint32_t i = 0; i < count && i < values.m_BoolCount; ++i)
        if (flags[i])
        {
            values.m_BoolValues[i] = false;
            flags[i] = false;
        }
}

// An identifier may be the full path, the path or the name of a state. The first state that
// matches any of them wins, and -1 means none does.
int32_t FindStateIndex(const StateMachineConstant& stateMachine, uint32_t id)
{
    for (uint32_t i = 0; i < stateMachine.m_StateConstantCount; ++i)
    {
        const StateConstant* state = stateMachine.m_StateConstantArray[i].Get();
        if (state != nullptr && (state->m_FullPathID == id || state->m_PathID == id || state->m_NameID == id))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Having no player does not count as aborted.
bool IsEvaluationAborted(const StateMachineInput& input)
{
    return input.m_BehaviourPlayer != nullptr && !input.m_BehaviourPlayer->IsActive();
}

void EvaluateStateMachine(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    // The temporary object starts with a fresh abort flag and window start, so nothing but memory
    // and workspace carries over from one update to the next.
    Evaluation(stateMachine, input, output, memory, workspace).Update();
}

void EvaluateCurrentState(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    Evaluation(stateMachine, input, output, memory, workspace).EvaluateCurrent();
}
} // namespace kinetra
