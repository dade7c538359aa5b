// The code-built controller's graph turned into the controller constant a loaded controller holds:
// each layer plays a state machine of its own, a state with a clip plays it through a one-leaf blend
// tree, transitions blend for their duration in seconds, and the names, the clip list and the state
// behaviours are filled in as a read would fill them.
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Runtime/Mono/MonoBehaviour.h"

#include <algorithm>

namespace AnimatorControllerBuildDetail
{
using namespace kinetra;
using memory::NewRecord;
using memory::NewZeroedArray;

// Copies a temporary list of record pointers into an array held by the allocator, so the finished
// graph keeps nothing from the temporary list. Each element is set in its final place in that
// array. Callers store the element count themselves.
template <class T> OffsetPtr<T>* PointerArray(RuntimeBaseAllocator& allocator, const dynamic_array<T*>& targets)
{
    // An empty list gives null and allocates nothing; the callers then store a count of 0 beside a
    // null array.
    if (targets.empty())
        return nullptr;
    OffsetPtr<T>* array = NewZeroedArray<OffsetPtr<T>>(allocator, static_cast<uint32_t>(targets.size()), 8);
    for (size_t i = 0; i < targets.size(); ++i)
        array[i].Set(targets[i]);
    return array;
}

ValueType ValueTypeOf(AnimatorParameterType type)
{
    switch (type)
    {
    case AnimatorParameterType::Float: return ValueType::kFloat;
    case AnimatorParameterType::Int: return ValueType::kInt;
    case AnimatorParameterType::Bool: return ValueType::kBool;
    case AnimatorParameterType::Trigger: return ValueType::kTrigger;
    }
    // Reached only by a value outside the four enumerators, which is then treated as a float.
    return ValueType::kFloat;
}

// Writes two parallel things: a description of each parameter (hash, type, slot) and a value array
// holding the defaults. The slot links them, so both loops must walk the parameters in the same
// order.
void WriteParameters(const dynamic_array<AnimatorParameter>& parameters, ControllerConstant& controller,
                     RuntimeBaseAllocator& allocator)
{
    const uint32_t count = static_cast<uint32_t>(parameters.size());
    ValueArrayConstant* constant = NewRecord<ValueArrayConstant>(allocator);
    constant->m_Count = count;
    ValueConstant* entries = count != 0 ? NewZeroedArray<ValueConstant>(allocator, count, 4) : nullptr;
    uint32_t floats = 0, ints = 0, bools = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ValueType type = ValueTypeOf(parameters[i].type);
        entries[i].m_ID = static_cast<uint32_t>(parameters[i].nameHash);
        entries[i].m_Type = static_cast<uint32_t>(type);
        // Slots are counted per type, not per parameter, and bools and triggers share one counter
        // because both live in the bool array. For Float, Bool, Int, Trigger, Float the slots are
        // 0, 0, 0, 1, 1.
        entries[i].m_Index = type == ValueType::kFloat ? floats++ : type == ValueType::kInt ? ints++ : bools++;
    }
    constant->m_ValueArray.Set(entries);
    // The entries have to be complete by now, as the value array is created from this description.
    ValueArray* defaults = CreateValueArray(constant, allocator);
    // The null test skips the defaults when no value array was made; with no parameters the loop
    // does not run, so the null entries pointer is never read.
    for (uint32_t i = 0; i < count && defaults != nullptr; ++i)
    {
        const AnimatorParameter& parameter = parameters[i];
        const uint32_t slot = entries[i].m_Index;
        switch (parameter.type)
        {
        case AnimatorParameterType::Float: defaults->m_FloatValues[slot] = parameter.defaultFloat; break;
        case AnimatorParameterType::Int: defaults->m_IntValues[slot] = parameter.defaultInt; break;
        case AnimatorParameterType::Bool:
        // A trigger's default comes from defaultBool, like a bool's, and goes to the slot taken
        // from their shared counter.
        case AnimatorParameterType::Trigger: defaults->m_BoolValues[slot] = parameter.defaultBool; break;
        }
    }
    controller.m_Values.Set(constant);
    controller.m_DefaultValues.Set(defaults);
}

// The source state is not written into the record. It is expressed by where the caller puts the
// result: in that state's own list, or in the state machine's any-state list.
TransitionConstant* WriteTransition(const AnimatorTransition& source, RuntimeBaseAllocator& allocator)
{
    TransitionConstant* transition = NewRecord<TransitionConstant>(allocator);
    dynamic_array<ConditionConstant*> conditions(kMemTempAlloc);
    for (const AnimatorCondition& condition : source.conditions)
    {
        ConditionConstant* written = NewRecord<ConditionConstant>(allocator);
        written->m_ConditionMode = ConditionConstantMode(condition.mode);
        written->m_EventID = static_cast<uint32_t>(condition.parameterHash);
        written->m_EventThreshold = condition.threshold;
        conditions.push_back(written);
    }
    transition->m_ConditionConstantCount = static_cast<uint32_t>(conditions.size());
    transition->m_ConditionConstantArray.Set(PointerArray(allocator, conditions));
    // An index into the layer's states. It stays valid because WriteStateMachine writes the states
    // in that same order.
    transition->m_DestinationState = static_cast<uint32_t>(source.destination);
    transition->m_TransitionDuration = source.settings.duration;
    // The builder's duration is in seconds, not a fraction of the source state's length, so it is
    // marked as fixed.
    transition->m_HasFixedDuration = true;
    transition->m_ExitTime = source.settings.exitTime;
    transition->m_HasExitTime = source.settings.hasExitTime;
    transition->m_CanTransitionToSelf = false;
    return transition;
}

// The clips argument must be the list that later becomes m_AnimationClips, since the leaf written
// here stores a position in it.
StateConstant* WriteState(const AnimatorLayer& layer, int32_t index, const dynamic_array<PPtr<AnimationClip>>& clips,
                          RuntimeBaseAllocator& allocator)
{
    const AnimatorState& source = layer.states[static_cast<size_t>(index)];
    StateConstant* state = NewRecord<StateConstant>(allocator);
    state->m_NameID = static_cast<uint32_t>(source.nameHash);
    state->m_PathID = static_cast<uint32_t>(source.pathHash);
    state->m_FullPathID = static_cast<uint32_t>(source.pathHash);
    state->m_TagID = static_cast<uint32_t>(source.tagHash);
    state->m_Speed = source.speed;
    // 0 stands for no speed parameter.
    state->m_SpeedParamID = source.hasSpeedParameter ? static_cast<uint32_t>(source.speedParameterHash) : 0;
    state->m_Loop = source.IsLooping();
    state->m_IKOnFeet = false;
    // CompileBuiltGraph put each non-null clip in the list once, so states sharing a clip find the
    // same position. With states playing A, B, A the list is [A, B] and the leaves hold 0, 1, 0.
    const auto clip = std::find(clips.begin(), clips.end(), source.clip);
    const bool hasClip = source.clip.GetInstanceID() != 0 && clip != clips.end();
    state->m_BlendTreeConstantIndexCount = 1;
    state->m_BlendTreeConstantIndexArray.Set(NewZeroedArray<int32_t>(allocator, 1, 4));
    // An index into this state's own blend trees, not into the clip list: 0 is the single tree
    // made below, and -1 means the state plays nothing.
    state->m_BlendTreeConstantIndexArray.Get()[0] = hasClip ? 0 : -1;
    if (hasClip)
    {
        BlendTreeNodeConstant* leaf = NewRecord<BlendTreeNodeConstant>(allocator);
        leaf->m_ClipID = static_cast<uint32_t>(clip - clips.begin());
        leaf->m_Duration = 1.0f;
        BlendTreeConstant* tree = NewRecord<BlendTreeConstant>(allocator);
        tree->m_NodeCount = 1;
        tree->m_NodeArray.Set(PointerArray(allocator, dynamic_array<BlendTreeNodeConstant*>(1, leaf, kMemTempAlloc)));
        state->m_BlendTreeConstantCount = 1;
        state->m_BlendTreeConstantArray.Set(PointerArray(allocator, dynamic_array<BlendTreeConstant*>(1, tree, kMemTempAlloc)));
    }
    dynamic_array<TransitionConstant*> transitions(kMemTempAlloc);
    // Layer order is kept, as transitions are evaluated in that order. Any-state transitions have
    // source -1 and never match an index here; WriteStateMachine collects them. With sources 0,
    // -1, 0, state 0 gets the first and third, and the machine gets the second.
    for (const AnimatorTransition& transition : layer.transitions)
        if (transition.source == index)
            transitions.push_back(WriteTransition(transition, allocator));
    state->m_TransitionConstantCount = static_cast<uint32_t>(transitions.size());
    state->m_TransitionConstantArray.Set(PointerArray(allocator, transitions));
    return state;
}

StateMachineConstant* WriteStateMachine(const AnimatorLayer& layer, const dynamic_array<PPtr<AnimationClip>>& clips,
                                        RuntimeBaseAllocator& allocator)
{
    StateMachineConstant* machine = NewRecord<StateMachineConstant>(allocator);
    dynamic_array<StateConstant*> states(kMemTempAlloc);
    // Every state is written, even one without a clip or transitions, so that positions still
    // match the builder's indices used by destinations and by the default state.
    for (size_t s = 0; s < layer.states.size(); ++s)
        states.push_back(WriteState(layer, static_cast<int32_t>(s), clips, allocator));
    machine->m_StateConstantCount = static_cast<uint32_t>(states.size());
    machine->m_StateConstantArray.Set(PointerArray(allocator, states));
    dynamic_array<TransitionConstant*> anyState(kMemTempAlloc);
    for (const AnimatorTransition& transition : layer.transitions)
        if (transition.source == AnimatorController::kAnyState)
            anyState.push_back(WriteTransition(transition, allocator));
    machine->m_AnyStateTransitionConstantCount = static_cast<uint32_t>(anyState.size());
    machine->m_AnyStateTransitionConstantArray.Set(PointerArray(allocator, anyState));
    machine->m_DefaultState = static_cast<uint32_t>(layer.defaultState);
    // A machine serves exactly one layer, because CompileBuiltGraph writes one for each layer.
    machine->m_SynchronizedLayerCount = 1;
    return machine;
}
} // namespace AnimatorControllerBuildDetail

// Replaces the whole stored form in one pass: old data out, distinct clips gathered, records
// written, then names, clip list, behaviours and clip set. Does nothing when the builder has
// changed nothing since the last run.
void AnimatorController::CompileBuiltGraph()
{
    using namespace AnimatorControllerBuildDetail;
    using namespace kinetra;
    if (!m_BuiltGraphChanged)
        return;
    // Cleared before anyone is notified, so a listener that calls back into this method returns at
    // once instead of compiling a second time.
    m_BuiltGraphChanged = false;
    // Listeners may hold pointers into the old graph, so they are told before ClearStored empties
    // it. On a first compile there is no old graph and nobody is told.
    if (m_Controller != nullptr)
        Notify(GetChangeCallbacks(), NotificationReason::kRuntimeDataCleared);
    ClearStored();
    dynamic_array<PPtr<AnimationClip>> clips(kMemAnimation);
    // Gathers distinct clips in the order first met, layer by layer; null references are left out.
    // The list must be complete before any state is written, because the leaves store positions in
    // it.
    for (const AnimatorLayer& layer : m_Layers)
        for (const AnimatorState& state : layer.states)
            if (state.clip.GetInstanceID() != 0 && std::find(clips.begin(), clips.end(), state.clip) == clips.end())
                clips.push_back(state.clip);
    RuntimeBaseAllocator& allocator = m_Allocator;
    ControllerConstant* controller = NewRecord<ControllerConstant>(allocator);
    WriteParameters(m_Parameters, *controller, allocator);
    dynamic_array<LayerConstant*> layers(kMemTempAlloc);
    dynamic_array<StateMachineConstant*> machines(kMemTempAlloc);
    for (size_t i = 0; i < m_Layers.size(); ++i)
    {
        LayerConstant* layer = NewRecord<LayerConstant>(allocator);
        // Layer i uses machine i, which holds because both lists grow by one in each turn of this
        // loop.
        layer->m_StateMachineIndex = static_cast<uint32_t>(i);
        layer->m_Binding = static_cast<uint32_t>(kinetra::SignedNameHash(m_Layers[i].name.c_str()));
        layer->m_BodyMask = HumanPoseMask{~0u, ~0u, ~0u};
        // The first layer starts at full weight and the others at 0, so three layers start at 1,
        // 0, 0.
        layer->m_DefaultWeight = i == 0 ? 1.0f : 0.0f;
        layers.push_back(layer);
        machines.push_back(WriteStateMachine(m_Layers[i], clips, allocator));
        // AddName keeps the first name given for a hash, so using one name for a layer, a state
        // and a parameter leaves a single entry.
        AddName(layer->m_Binding, m_Layers[i].name.c_str());
        for (const AnimatorState& state : m_Layers[i].states)
        {
            AddName(static_cast<uint32_t>(state.nameHash), state.name.c_str());
            if (!state.tag.empty())
                AddName(static_cast<uint32_t>(state.tagHash), state.tag.c_str());
        }
    }
    for (const AnimatorParameter& parameter : m_Parameters)
        AddName(static_cast<uint32_t>(parameter.nameHash), parameter.name.c_str());
    controller->m_LayerCount = static_cast<uint32_t>(layers.size());
    controller->m_LayerArray.Set(PointerArray(allocator, layers));
    controller->m_StateMachineCount = static_cast<uint32_t>(machines.size());
    controller->m_StateMachineArray.Set(PointerArray(allocator, machines));
    // Done before the constant is measured on the next line, so the size is taken from the
    // finished controller.
    AddDefaultControllerTargets(*controller, allocator);
    SetControllerConstant(controller, MeasureControllerConstant(*controller));
    // The same list, in the same order, that the leaves were numbered against; sorting or
    // filtering it here would make states play the wrong clips.
    m_AnimationClips = clips;

    // Behaviours keyed by (state, layer), in the order they were added.
    dynamic_array<PPtr<MonoBehaviour>> behaviours(kMemAnimation);
    StateMachineBehaviourVectorDescription description;
    for (size_t i = 0; i < m_Layers.size(); ++i)
        for (const AnimatorState& state : m_Layers[i].states)
        {
            // A state without behaviours gets no range at all, which is how FindRange comes to
            // return null for it.
            if (state.behaviours.empty())
                continue;
            // Keyed by the path hash, not the name hash, so a lookup has to pass the path hash
            // together with the layer index.
            const StateKey key{static_cast<uint32_t>(state.pathHash), static_cast<int32_t>(i)};
            // The range starts at the current end of the index list, so it must be built before
            // this state's indices are pushed. Two behaviours on one state and one on the next
            // give ranges (0, 2) and (2, 1) over indices 0, 1, 2.
            const StateRange range{static_cast<uint32_t>(description.m_StateMachineBehaviourIndices.size()),
                                   static_cast<uint32_t>(state.behaviours.size())};
            description.m_StateMachineBehaviourRanges.emplace_back(key, range);
            for (const PPtr<MonoBehaviour>& behaviour : state.behaviours)
            {
                description.m_StateMachineBehaviourIndices.push_back(static_cast<uint32_t>(behaviours.size()));
                behaviours.push_back(behaviour);
            }
        }
    SetBehaviours(behaviours, description);
    RegisterClipDependencies();
    // Built from the clip list set above, and placed in the same allocator as the graph.
    m_ClipSet = CreateAnimationSetBindings(m_AnimationClips, m_Allocator);
}
