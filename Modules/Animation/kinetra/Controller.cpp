/*
 * Builds and frees the records an animated instance derives from a controller constant, and
 * prepares and checks the constant itself for storage. The create functions size their arrays from
 * the constant's counts, keep array slots parallel to its state machines and layers, and take all
 * storage from the caller's allocator. A snapshot of the persistent memory can be written back
 * into a live one, but only after a shape comparison has passed. On the storage side, null records
 * are filled in, the size is measured, and a constant that was read is checked for missing
 * records, bad indices and too small a size.
 */
#include "Modules/Animation/kinetra/Controller.h"

#include "Modules/Animation/kinetra/memory/RecordAllocation.h"

#include "Runtime/BaseClasses/Serialize/Blobification/BlobWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/LogSink/Format.h"

#include <cstring>
#include <new>

namespace kinetra
{
namespace ControllerDetail
{
// A null result means the slot is empty, which callers in this file test for before use. The index
// is not checked here, so it must be below m_StateMachineCount.
const StateMachineConstant* StateMachineAt(const ControllerConstant& constant, uint32_t index)
{
    return constant.m_StateMachineArray[index].Get();
}
} // namespace ControllerDetail

using namespace ControllerDetail;
using memory::NewRecord;
using memory::NewZeroedArray;

// Counts are copied into the memory so that it can later be compared and freed without the
// constant. Slot i of the state machine array belongs to state machine i of the constant and stays
// null where the constant has none. The offset pointers are set in place inside the new record and
// array, because an offset is relative to where the pointer itself lies.
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, RuntimeBaseAllocator& allocator)
{
    ControllerMemory* memory = NewRecord<ControllerMemory>(allocator);
    memory->m_StateMachineCount = constant.m_StateMachineCount;
    memory->m_LayerCount = constant.m_LayerCount;
    // Zeroed offsets are null pointers.
    memory->m_StateMachineMemory.Set(
        NewZeroedArray<OffsetPtr<StateMachineMemory>>(allocator, constant.m_StateMachineCount, 8));
    float* weights = NewZeroedArray<float>(allocator, constant.m_LayerCount, 4);
    // A missing layer still takes its slot, with weight 0, so weight indices keep matching layer
    // indices. Layers with default weights 1 and 0.5 around an empty slot give 1, 0, 0.5.
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        const LayerConstant* layer = constant.m_LayerArray[i].Get();
        weights[i] = layer != nullptr ? layer->m_DefaultWeight : 0.0f;
    }
    memory->m_LayerWeights.Set(weights);
    // The constant's value descriptions decide the shape and its default values the starting
    // contents. The defaults are copied only when both sides exist, as either may be absent.
    ValueArray* values = CreateValueArray(constant.m_Values.Get(), allocator);
    if (values != nullptr && !constant.m_DefaultValues.IsNull())
        ValueArrayCopy(*constant.m_DefaultValues, *values);
    memory->m_Values.Set(values);
    for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
    {
        const StateMachineConstant* stateMachine = StateMachineAt(constant, i);
        if (stateMachine != nullptr)
            memory->m_StateMachineMemory[i].Set(CreateStateMachineMemory(*stateMachine, allocator));
    }
    return memory;
}

// Works from the counts stored in the memory, so the constant need not be alive any more. What the
// record points to goes first and the record last, since every pointer and count used here is read
// out of it. The allocator must be the one the memory was created with.
void DestroyControllerMemory(ControllerMemory* memory, RuntimeBaseAllocator& allocator)
{
    if (memory == nullptr)
        return;
    for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
        DestroyStateMachineMemory(memory->m_StateMachineMemory[i].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    allocator.Deallocate(memory->m_LayerWeights.Get());
    allocator.Deallocate(memory->m_StateMachineMemory.Get());
    allocator.Deallocate(memory);
}

namespace ControllerDetail
{
// Compares the number of values of each type and not the values themselves, which is what an
// element by element copy between the two needs. Two absent arrays match; an absent one never
// matches a present one, even an empty one.
bool SameValueShape(const ValueArray* a, const ValueArray* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->m_PositionCount == b->m_PositionCount && a->m_QuaternionCount == b->m_QuaternionCount &&
           a->m_ScaleCount == b->m_ScaleCount && a->m_FloatCount == b->m_FloatCount &&
           a->m_IntCount == b->m_IntCount && a->m_BoolCount == b->m_BoolCount;
}

// True when every array in one memory has the same length as its counterpart in the other, and the
// same slots are null. RestoreControllerMemory relies on this to copy without allocating or
// checking again.
bool SameShape(const ControllerMemory& a, const ControllerMemory& b)
{
    // The state machine counts must be compared before the loop, which indexes both arrays by the
    // count of a.
    if (a.m_StateMachineCount != b.m_StateMachineCount || a.m_LayerCount != b.m_LayerCount ||
        !SameValueShape(a.m_Values.Get(), b.m_Values.Get()))
        return false;
    for (uint32_t i = 0; i < a.m_StateMachineCount; ++i)
    {
        const StateMachineMemory* x = a.m_StateMachineMemory[i].Get();
        const StateMachineMemory* y = b.m_StateMachineMemory[i].Get();
        // A state machine present on one side only is a different shape. After this test x and y
        // are both null or both set, so the next one needs to look at x alone.
        if ((x == nullptr) != (y == nullptr))
            return false;
        // This count is the length of the weight array that hangs off the record, the one part of
        // it that a copy of the record's bytes does not bring along.
        if (x != nullptr && x->m_SynchronizedLayerAutoWeightCount != y->m_SynchronizedLayerAutoWeightCount)
            return false;
    }
    return true;
}
} // namespace ControllerDetail

// All checking happens before the first write, which is what leaves the target untouched on
// failure. After that, each piece is copied over the target's existing storage, so pointers held
// to the live records stay valid.
bool RestoreControllerMemory(const ControllerMemory& recorded, ControllerMemory& target)
{
    if (!SameShape(recorded, target))
        return false;
    for (uint32_t i = 0; i < target.m_StateMachineCount; ++i)
    {
        // Only the live slot needs the null test: the shapes match, so the recorded slot is null
        // exactly when this one is.
        StateMachineMemory* live = target.m_StateMachineMemory[i].Get();
        if (live == nullptr)
            continue;
        // A byte copy of the record, then the live weight array set again: the copied offset is
        // relative to the recorded record.
        const StateMachineMemory& from = *recorded.m_StateMachineMemory[i];
        // Must be fetched before the byte copy, which overwrites the offset it is computed from.
        float* weights = live->m_SynchronizedLayerAutoWeightArray.Get();
        const float* fromWeights = from.m_SynchronizedLayerAutoWeightArray.Get();
        std::memcpy(static_cast<void*>(live), &from, sizeof(StateMachineMemory));
        live->m_SynchronizedLayerAutoWeightArray.Set(weights);
        // The count now comes from the recorded record, but it equals the live one because the
        // shapes were compared, so the loop stays within the live array.
        for (uint32_t k = 0; k < live->m_SynchronizedLayerAutoWeightCount; ++k)
            weights[k] = fromWeights[k];
    }
    for (uint32_t i = 0; i < target.m_LayerCount; ++i)
        target.m_LayerWeights.Get()[i] = recorded.m_LayerWeights.Get()[i];
    // Testing the target is enough, since matching shapes mean both value arrays exist or neither
    // does.
    if (target.m_Values.Get() != nullptr)
        ValueArrayCopy(*recorded.m_Values, *target.m_Values);
    target.m_Advanced = recorded.m_Advanced;
    return true;
}

// Makes the scratch records for one update. The workspace and output arrays run parallel to the
// constant's state machines, while the timing weights are a single buffer shared by all of them.
// Unlike the persistent memory, this record holds plain pointers, so its bytes cannot be copied to
// serve as a second workspace.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, RuntimeBaseAllocator& allocator)
{
    ControllerWorkspace* workspace = NewRecord<ControllerWorkspace>(allocator);
    const uint32_t count = constant.m_StateMachineCount;
    workspace->m_StateMachineCount = count;
    workspace->m_StateMachineWorkspace = NewZeroedArray<StateMachineWorkspace*>(allocator, count, 8);
    workspace->m_StateMachineOutput = NewZeroedArray<StateMachineOutput*>(allocator, count, 8);

    // The shared buffer must fit the most demanding state machine, so this takes the largest count
    // and not the sum: machines with 1, 3 and 2 synchronized layers give 3.
    uint32_t synchronizedLayers = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (const StateMachineConstant* stateMachine = StateMachineAt(constant, i))
            synchronizedLayers = stateMachine->m_SynchronizedLayerCount > synchronizedLayers
                                     ? stateMachine->m_SynchronizedLayerCount
                                     : synchronizedLayers;
    workspace->m_SynchronizedLayerTimingWeightCount = synchronizedLayers;
    workspace->m_SynchronizedLayerTimingWeights = NewZeroedArray<float>(allocator, synchronizedLayers, 4);

    for (uint32_t i = 0; i < count; ++i)
    {
        const StateMachineConstant* stateMachine = StateMachineAt(constant, i);
        // Both slots stay null for an empty state machine, thanks to the zeroed arrays, so code
        // that walks them has to expect null.
        if (stateMachine == nullptr)
            continue;
        workspace->m_StateMachineOutput[i] = CreateStateMachineOutput(allocator);
        workspace->m_StateMachineWorkspace[i] =
            CreateStateMachineWorkspace(*stateMachine, GetStateMachineLeafCapacity(*stateMachine), allocator);
    }

    // Counts the parameters that can need a reset flag. Parameters of types bool, float, trigger
    // and int give 2. Flags are therefore numbered among bools and triggers together, not by a
    // parameter's position in the full list.
    uint32_t flags = 0;
    if (const ValueArrayConstant* values = constant.m_Values.Get())
        for (uint32_t i = 0; i < values->m_Count; ++i)
        {
            const ValueType type = static_cast<ValueType>(values->m_ValueArray[i].m_Type);
            if (type == ValueType::kBool || type == ValueType::kTrigger)
                ++flags;
        }
    workspace->m_TriggerResetCount = flags;
    workspace->m_TriggerResetArray = NewZeroedArray<bool>(allocator, flags, 1);
    return workspace;
}

// The per state machine records are released while the two arrays that point to them still exist;
// the arrays and then the workspace follow.
void DestroyControllerWorkspace(ControllerWorkspace* workspace, RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        DestroyStateMachineOutput(workspace->m_StateMachineOutput[i], allocator);
        DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[i], allocator);
    }
    allocator.Deallocate(workspace->m_SynchronizedLayerTimingWeights);
    allocator.Deallocate(workspace->m_TriggerResetArray);
    allocator.Deallocate(workspace->m_StateMachineOutput);
    allocator.Deallocate(workspace->m_StateMachineWorkspace);
    allocator.Deallocate(workspace);
}

// Zeroed requests have state ID 0, which stands for no request, so a new record asks nothing of
// any layer.
ControllerStateRequests* CreateControllerStateRequests(const ControllerConstant& constant,
                                                       RuntimeBaseAllocator& allocator)
{
    ControllerStateRequests* requests = NewRecord<ControllerStateRequests>(allocator);
    requests->m_LayerCount = constant.m_LayerCount;
    requests->m_Requests = NewZeroedArray<StateRequest>(allocator, constant.m_LayerCount, 4);
    return requests;
}

void DestroyControllerStateRequests(ControllerStateRequests* requests, RuntimeBaseAllocator& allocator)
{
    if (requests == nullptr)
        return;
    allocator.Deallocate(requests->m_Requests);
    allocator.Deallocate(requests);
}

// Follows slot 0 of each array only, so a constant with more layers, state machines, states or
// blend trees must not be passed here. Children are freed before their parents throughout, because
// each child is reached through a pointer stored in its parent.
void DestroyControllerConstant(ControllerConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    if (constant->m_StateMachineCount != 0)
    {
        StateMachineConstant* stateMachine = constant->m_StateMachineArray[0].Get();
        if (stateMachine != nullptr && stateMachine->m_StateConstantCount != 0)
        {
            // The blend tree has to be released before the state, whose array holds the pointer to
            // it.
            StateConstant* state = stateMachine->m_StateConstantArray[0].Get();
            if (state != nullptr && state->m_BlendTreeConstantCount != 0)
                DestroyBlendTreeConstant(state->m_BlendTreeConstantArray[0].Get(), allocator);
            DestroyStateConstant(state, allocator);
        }
        DestroyStateMachineConstant(stateMachine, allocator);
    }
    if (constant->m_LayerCount != 0)
        allocator.Deallocate(constant->m_LayerArray[0].Get());
    DestroyValueArray(constant->m_DefaultValues.Get(), allocator);
    DestroyValueArrayConstant(constant->m_Values.Get(), allocator);
    allocator.Deallocate(constant->m_LayerArray.Get());
    allocator.Deallocate(constant->m_StateMachineArray.Get());
    allocator.Deallocate(constant);
}

namespace ControllerDetail
{
// The record pointer aims at, a new default one when it is null.
template <class T> T& Target(OffsetPtr<T>& pointer, RuntimeBaseAllocator& allocator)
{
    // The pointer is taken by reference and set where it lies, since its offset counts from its
    // own address. A record that already exists is returned unchanged, so running this again over
    // the same constant adds nothing.
    if (pointer.IsNull())
        pointer.Set(memory::NewRecord<T>(allocator));
    return *pointer;
}

void AddConditionTargets(uint32_t count, OffsetPtr<OffsetPtr<ConditionConstant>>& conditions,
                         RuntimeBaseAllocator& allocator)
{
    // Fills empty slots only. The slot array itself must already exist when the count is not zero.
    for (uint32_t i = 0; i < count; ++i)
        Target(conditions[i], allocator);
}

void AddTransitionTargets(uint32_t count, OffsetPtr<OffsetPtr<TransitionConstant>>& transitions,
                          RuntimeBaseAllocator& allocator)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // The transition has to exist before its condition count and array can be read, so the
        // slot is filled first.
        TransitionConstant& transition = Target(transitions[i], allocator);
        AddConditionTargets(transition.m_ConditionConstantCount, transition.m_ConditionConstantArray, allocator);
    }
}

// Goes from the state down through its transitions and blend trees to the tree nodes, making each
// level before reading the counts of the next.
void AddStateTargets(StateConstant& state, RuntimeBaseAllocator& allocator)
{
    AddTransitionTargets(state.m_TransitionConstantCount, state.m_TransitionConstantArray, allocator);
    for (uint32_t t = 0; t < state.m_BlendTreeConstantCount; ++t)
    {
        BlendTreeConstant& tree = Target(state.m_BlendTreeConstantArray[t], allocator);
        for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
        {
            BlendTreeNodeConstant& node = Target(tree.m_NodeArray[n], allocator);
            // All three data records are made for every node, with no test of which of them the
            // node uses, as the stored form holds all three.
            Target(node.m_Blend1dData, allocator);
            Target(node.m_Blend2dData, allocator);
            Target(node.m_BlendDirectData, allocator);
        }
    }
}
} // namespace ControllerDetail

void AddDefaultControllerTargets(ControllerConstant& controller, RuntimeBaseAllocator& allocator)
{
    using namespace ControllerDetail;
    // The inner call supplies the layer and the outer one its skeleton mask, so a layer that was
    // itself missing also ends up with a mask.
    for (uint32_t i = 0; i < controller.m_LayerCount; ++i)
        Target(Target(controller.m_LayerArray[i], allocator).m_SkeletonMask, allocator);
    for (uint32_t m = 0; m < controller.m_StateMachineCount; ++m)
    {
        StateMachineConstant& machine = Target(controller.m_StateMachineArray[m], allocator);
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
            AddStateTargets(Target(machine.m_StateConstantArray[s], allocator), allocator);
        // Transitions from any state belong to the machine and not to one of its states, so the
        // walk over the states does not reach them.
        AddTransitionTargets(machine.m_AnyStateTransitionConstantCount, machine.m_AnyStateTransitionConstantArray,
                             allocator);
        for (uint32_t s = 0; s < machine.m_SelectorStateConstantCount; ++s)
        {
            SelectorStateConstant& selector = Target(machine.m_SelectorStateConstantArray[s], allocator);
            for (uint32_t t = 0; t < selector.m_TransitionConstantCount; ++t)
            {
                // Selector transitions are a type of their own and cannot go through
                // AddTransitionTargets, but their conditions are the same records and share its
                // helper.
                SelectorTransitionConstant& transition = Target(selector.m_TransitionConstantArray[t], allocator);
                AddConditionTargets(transition.m_ConditionConstantCount, transition.m_ConditionConstantArray,
                                    allocator);
            }
        }
    }
    // Filled even for a controller without parameters, which then stores an empty description and
    // an empty set of defaults.
    Target(controller.m_Values, allocator);
    Target(controller.m_DefaultValues, allocator);
}

// The result is narrowed to 32 bits to match the stored size field. Null records should be filled
// in beforehand by a writer, because adding them afterwards changes what the constant takes.
uint32_t MeasureControllerConstant(ControllerConstant& controller)
{
    return static_cast<uint32_t>(MeasureBlob(controller));
}

// Checks run from the outside in and stop at the first fault, so the sentence describes one
// problem even when there are several. Each pointer is tested for null before anything is read
// through it.
core::string FindControllerConstantFault(ControllerConstant& controller, uint32_t storedSize)
{
    for (uint32_t i = 0; i < controller.m_LayerCount; ++i)
    {
        const LayerConstant* layer = controller.m_LayerArray[i].Get();
        if (layer == nullptr)
            return Format("layer %u is missing", i);
        // Indices are unsigned, so one comparison covers the whole range: with 2 state machines, 0
        // and 1 pass and 2 is reported. In a controller without state machines every layer fails
        // here.
        if (layer->m_StateMachineIndex >= controller.m_StateMachineCount)
            return Format("layer %u names state machine %u of %u", i, layer->m_StateMachineIndex,
                          controller.m_StateMachineCount);
    }
    for (uint32_t m = 0; m < controller.m_StateMachineCount; ++m)
    {
        const StateMachineConstant* machine = controller.m_StateMachineArray[m].Get();
        if (machine == nullptr)
            return Format("state machine %u is missing", m);
        for (uint32_t s = 0; s < machine->m_StateConstantCount; ++s)
        {
            if (machine->m_StateConstantArray[s].IsNull())
                return Format("state %u of state machine %u is missing", s, m);
        }
        // A machine without states has no valid default, so its m_DefaultState is not looked at.
        // With 3 states, a default of 3 is already past the end.
        if (machine->m_StateConstantCount != 0 && machine->m_DefaultState >= machine->m_StateConstantCount)
            return Format("state machine %u starts in state %u of %u", m, machine->m_DefaultState,
                          machine->m_StateConstantCount);
        // Its records are sized by this count: more layers than the controller has cannot mean anything.
        if (machine->m_SynchronizedLayerCount > controller.m_LayerCount)
            return Format("state machine %u is synchronized over %u layers of %u", m,
                          machine->m_SynchronizedLayerCount, controller.m_LayerCount);
    }
    // Measured last, once the layers, state machines and states are known to be present. Only a
    // stored size that is too small counts as a fault: 900 stored for 800 needed passes, 700 does
    // not.
    const uint32_t needed = MeasureControllerConstant(controller);
    if (needed > storedSize)
        return Format("its size field says %u bytes, its constant takes %u", storedSize, needed);
    return core::string();
}

// Each entry gives a type, the field name found in older data and the name the type's Transfer
// uses now. Entries are per type, which is why m_MotionSetCount is listed for both StateConstant
// and StateMachineConstant. Renaming one of these fields in its Transfer means changing the last
// name here too, or older data no longer reaches the field.
void RegisterControllerNameConversions(TransferNameConversions& table)
{
    table.Add("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    table.Add("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    table.Add("LayerConstant", "m_StateMachineMotionSetIndex", "m_StateMachineSynchronizedLayerIndex");
    table.Add("StateConstant", "m_ID", "m_PathID");
    table.Add("StateConstant", "m_MotionSetCount", "m_SynchronizedLayerCount");
    table.Add("StateMachineConstant", "m_MotionSetCount", "m_SynchronizedLayerCount");
}
} // namespace kinetra
