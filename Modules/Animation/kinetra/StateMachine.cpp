/*
 * Sizes, builds and frees the per-instance records of a state machine, and rewrites old clip
 * identifiers in a state's blend trees. Sizing walks the states and asks GetStateBlendTree for the
 * tree on each synchronized layer, so a layer without motion adds nothing. The workspace builder
 * works out its node capacity itself but takes the leaf capacity from its caller, for which
 * GetStateMachineLeafCapacity gives the largest count in one state machine. Each record must be
 * destroyed with the allocator that built it.
 */
#include "Modules/Animation/kinetra/StateMachine.h"

#include "Modules/Animation/kinetra/memory/RecordAllocation.h"

#include <cstring>
#include <new>

namespace kinetra
{
namespace StateMachineDetail
{
// The largest node count of any tree a state names for the state machine's synchronized layers.
uint32_t NodeCapacity(const StateMachineConstant& stateMachine)
{
    // Stays 0 when no state has a tree, and the workspace's blend-tree records are then built for
    // 0 nodes.
    uint32_t capacity = 0;
    for (uint32_t s = 0; s < stateMachine.m_StateConstantCount; ++s)
    {
        const StateConstant* state = stateMachine.m_StateConstantArray[s].Get();
        if (state == nullptr)
            continue;
        for (uint32_t k = 0; k < stateMachine.m_SynchronizedLayerCount; ++k)
            if (const BlendTreeConstant* tree = GetStateBlendTree(*state, k))
                capacity = tree->m_NodeCount > capacity ? tree->m_NodeCount : capacity;
    }
    return capacity;
}
} // namespace StateMachineDetail

using namespace StateMachineDetail;
using memory::NewRecord;
using memory::NewZeroedArray;

// Goes through two tables: the layer picks an index and the index picks a tree, so layers can
// share one. With indices {1, -1} and two trees, layer 0 gives tree 1, layer 1 gives null for its
// -1, and layer 2 gives null as past the table.
const BlendTreeConstant* GetStateBlendTree(const StateConstant& state, uint32_t layer)
{
    if (layer >= state.m_BlendTreeConstantIndexCount)
        return nullptr;
    const int32_t index = state.m_BlendTreeConstantIndexArray[layer];
    // The sign test must come first: cast to unsigned, -1 becomes 4294967295.
    if (index < 0 || static_cast<uint32_t>(index) >= state.m_BlendTreeConstantCount)
        return nullptr;
    // The entry itself may be null, so callers test the result even for a valid index.
    return state.m_BlendTreeConstantArray[index].Get();
}

uint32_t GetStateMachineLeafCapacity(const StateMachineConstant& stateMachine)
{
    uint32_t capacity = 0;
    for (uint32_t s = 0; s < stateMachine.m_StateConstantCount; ++s)
    {
        const StateConstant* state = stateMachine.m_StateConstantArray[s].Get();
        if (state == nullptr)
            continue;
        for (uint32_t k = 0; k < stateMachine.m_SynchronizedLayerCount; ++k)
            if (const BlendTreeConstant* tree = GetStateBlendTree(*state, k))
            {
                const uint32_t leaves = GetBlendTreeLeafCount(*tree);
                // A maximum, not a sum: trees of 3, 5 and 2 leaves give 5.
                capacity = leaves > capacity ? leaves : capacity;
            }
    }
    return capacity;
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& stateMachine, RuntimeBaseAllocator& allocator)
{
    StateMachineMemory* memory = NewRecord<StateMachineMemory>(allocator);
    memory->m_SynchronizedLayerAutoWeightCount = stateMachine.m_SynchronizedLayerCount;
    memory->m_SynchronizedLayerAutoWeightArray.Set(
        NewZeroedArray<float>(allocator, stateMachine.m_SynchronizedLayerCount, 4));
    memory->m_CurrentState = stateMachine.m_DefaultState;
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, RuntimeBaseAllocator& allocator)
{
    if (memory == nullptr)
        return;
    // The array goes first because its pointer is read from the record.
    allocator.Deallocate(memory->m_SynchronizedLayerAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& stateMachine, uint32_t leafCapacity,
                                                   RuntimeBaseAllocator& allocator)
{
    StateMachineWorkspace* workspace = NewRecord<StateMachineWorkspace>(allocator);
    const uint32_t layers = stateMachine.m_SynchronizedLayerCount;
    // Sized for the largest tree of any state, so a layer's workspace need not be rebuilt when the
    // state changes.
    const uint32_t nodes = NodeCapacity(stateMachine);
    workspace->m_SynchronizedLayerCount = layers;
    workspace->m_LeafCapacity = leafCapacity;
    workspace->m_BlendTreeInputs = NewZeroedArray<BlendTreeInput*>(allocator, layers, 8);
    workspace->m_BlendTreeOutputs = NewZeroedArray<BlendTreeOutput*>(allocator, layers, 8);
    workspace->m_BlendTreeWorkspaces = NewZeroedArray<BlendTreeWorkspace*>(allocator, layers, 8);
    workspace->m_SlotInputs = NewZeroedArray<StateBlendTreeInput*>(allocator, layers, 8);
    // The slot inputs get no records here; their entries start null.
    for (uint32_t k = 0; k < layers; ++k)
    {
        workspace->m_BlendTreeInputs[k] = CreateBlendTreeInput(allocator);
        workspace->m_BlendTreeOutputs[k] = CreateBlendTreeOutput(leafCapacity, allocator);
        workspace->m_BlendTreeWorkspaces[k] = CreateBlendTreeWorkspace(nodes, allocator);
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    // Uses the count stored at creation, so the constant is not needed here; changing that count
    // in between would leak records or read past the arrays.
    for (uint32_t k = 0; k < workspace->m_SynchronizedLayerCount; ++k)
    {
        DestroyBlendTreeInput(workspace->m_BlendTreeInputs[k], allocator);
        DestroyBlendTreeOutput(workspace->m_BlendTreeOutputs[k], allocator);
        DestroyBlendTreeWorkspace(workspace->m_BlendTreeWorkspaces[k], allocator);
    }
    // Frees just the pointer storage: the slot inputs it names are not owned by the workspace, nor
    // are the parameters and trigger flags, which are left alone.
    allocator.Deallocate(workspace->m_SlotInputs);
    allocator.Deallocate(workspace->m_BlendTreeWorkspaces);
    allocator.Deallocate(workspace->m_BlendTreeOutputs);
    allocator.Deallocate(workspace->m_BlendTreeInputs);
    allocator.Deallocate(workspace);
}

StateMachineOutput* CreateStateMachineOutput(RuntimeBaseAllocator& allocator)
{
    return NewRecord<StateMachineOutput>(allocator);
}

void DestroyStateMachineOutput(StateMachineOutput* output, RuntimeBaseAllocator& allocator)
{
    if (output != nullptr)
        allocator.Deallocate(output);
}

void DestroyStateConstant(StateConstant* state, RuntimeBaseAllocator& allocator)
{
    if (state == nullptr)
        return;
    // Whoever owns the trees and transitions must keep other pointers to them, as these arrays are
    // gone afterwards.
    allocator.Deallocate(state->m_BlendTreeConstantArray.Get());
    allocator.Deallocate(state->m_BlendTreeConstantIndexArray.Get());
    allocator.Deallocate(state->m_TransitionConstantArray.Get());
    allocator.Deallocate(state);
}

void ConvertStateClipIDs(StateConstant& state, const LeafInfoConstant* leaves, uint32_t leafCount)
{
    if (leafCount == 0)
        return;
    for (uint32_t t = 0; t < state.m_BlendTreeConstantCount; ++t)
    {
        const BlendTreeConstant* tree = state.m_BlendTreeConstantArray[t].Get();
        if (tree == nullptr)
            continue;
        for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
        {
            BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
            if (node == nullptr)
                continue;
            // Matching uses this copy, not the field, so an index already written is never taken
            // for an identifier. With IDs {7, 9} at offset 0 and {9} at offset 2, clip 9 becomes
            // 1, then 2.
            const uint32_t clip = node->m_ClipID;
            for (uint32_t k = 0; k < leafCount; ++k)
            {
                for (uint32_t l = 0; l < leaves[k].m_IDCount; ++l)
                {
                    if (leaves[k].m_IDArray[l] == clip)
                        node->m_ClipID = leaves[k].m_IndexOffset + l;
                }
            }
        }
    }
}

void DestroyStateMachineConstant(StateMachineConstant* stateMachine, RuntimeBaseAllocator& allocator)
{
    if (stateMachine == nullptr)
        return;
    // The states need their own DestroyStateConstant calls before this, while the array still
    // leads to them.
    allocator.Deallocate(stateMachine->m_SelectorStateConstantArray.Get());
    allocator.Deallocate(stateMachine->m_AnyStateTransitionConstantArray.Get());
    allocator.Deallocate(stateMachine->m_StateConstantArray.Get());
    allocator.Deallocate(stateMachine);
}
} // namespace kinetra
