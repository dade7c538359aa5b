#pragma once
// The state-machine records a controller holds: the constant states and state machines the runtime
// reads, and per instance the memory that persists between updates (copied as a blob with the
// controller's memory, so its field order is fixed), the workspace with one set of blend-tree
// records per synchronized layer, and the output of one update. The evaluation that fills them is
// not here.
#include "Modules/Animation/kinetra/BlendTree.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/Serialize/Blobification/OffsetPtr.h"

#include <cstdint>

namespace kinetra
{
struct TransitionConstant;
struct SelectorStateConstant;

struct StateConstant
{
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    uint32_t m_BlendTreeConstantIndexCount = 0;
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray; // per synchronized layer, -1 for no motion
    uint32_t m_BlendTreeConstantCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_TagID = 0;
    uint32_t m_SpeedParamID = 0;
    uint32_t m_MirrorParamID = 0;
    uint32_t m_CycleOffsetParamID = 0;
    uint32_t m_TimeParamID = 0;
    float m_Speed = 1;
    float m_CycleOffset = 0;
    bool m_IKOnFeet = false;
    bool m_WriteDefaultValues = true;
    bool m_Loop = false;
    bool m_Mirror = false;
};

struct StateMachineConstant
{
    uint32_t m_StateConstantCount = 0;
    OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
    uint32_t m_AnyStateTransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    uint32_t m_SelectorStateConstantCount = 0;
    OffsetPtr<OffsetPtr<SelectorStateConstant>> m_SelectorStateConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_SynchronizedLayerCount = 1;
};

// Transition flag bits: a transition from a list started; it passed an entry or an exit selector.
inline constexpr uint32_t kTransitionFromList = 1;
inline constexpr uint32_t kTransitionThroughEntry = 2;
inline constexpr uint32_t kTransitionThroughExit = 4;

struct StateMachineMemory
{
    uint32_t m_SynchronizedLayerAutoWeightCount = 0;
    OffsetPtr<float> m_SynchronizedLayerAutoWeightArray;
    uint32_t m_CurrentState = 0;
    uint32_t m_NextState = 0;
    uint32_t m_PreviousState = 0;
    uint32_t m_InterruptedState = 0;
    int32_t m_TransitionIndex = -1;
    int32_t m_TransitionSource = -1; // -1: the any-state list
    uint32_t m_TransitionFlags = kTransitionFromList;
    float m_CurrentStateTime = 0;
    float m_NextStateTime = 0;
    float m_InterruptedStateTime = 0;
    float m_PreviousStateTime = 0;
    float m_CurrentStateDuration = 0;
    float m_NextStateDuration = 0;
    float m_NextStateRawDuration = 0;
    float m_PreviousStateDuration = 0;
    float m_InterruptedStateDuration = 0;
    float m_CurrentStateSpeed = 0;
    float m_NextStateSpeed = 0;
    float m_PreviousStateSpeed = 0;
    float m_InterruptedStateSpeed = 0;
    float m_TransitionStartTime = 0;
    float m_TransitionTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_Interrupted = false;
    bool m_InTransition = false;
    bool m_InForcedTransition = false;
    bool m_NextStateTimePending = false;
    bool m_FixedDuration = false;
    bool m_ResetPlayables = false;
    bool m_RebindPlayables = false;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_SynchronizedLayerAutoWeightCount, "m_SynchronizedLayerAutoWeightCount");
        transfer.TransferBlobArray(m_SynchronizedLayerAutoWeightArray, m_SynchronizedLayerAutoWeightCount,
                                   "m_SynchronizedLayerAutoWeightArray");
        transfer.Transfer(m_CurrentState, "m_CurrentState");
        transfer.Transfer(m_NextState, "m_NextState");
        transfer.Transfer(m_PreviousState, "m_PreviousState");
        transfer.Transfer(m_InterruptedState, "m_InterruptedState");
        transfer.Transfer(m_TransitionIndex, "m_TransitionIndex");
        transfer.Transfer(m_TransitionSource, "m_TransitionSource");
        transfer.Transfer(m_TransitionFlags, "m_TransitionFlags");
        transfer.Transfer(m_CurrentStateTime, "m_CurrentStateTime");
        transfer.Transfer(m_NextStateTime, "m_NextStateTime");
        transfer.Transfer(m_InterruptedStateTime, "m_InterruptedStateTime");
        transfer.Transfer(m_PreviousStateTime, "m_PreviousStateTime");
        transfer.Transfer(m_CurrentStateDuration, "m_CurrentStateDuration");
        transfer.Transfer(m_NextStateDuration, "m_NextStateDuration");
        transfer.Transfer(m_NextStateRawDuration, "m_NextStateRawDuration");
        transfer.Transfer(m_PreviousStateDuration, "m_PreviousStateDuration");
        transfer.Transfer(m_InterruptedStateDuration, "m_InterruptedStateDuration");
        transfer.Transfer(m_CurrentStateSpeed, "m_CurrentStateSpeed");
        transfer.Transfer(m_NextStateSpeed, "m_NextStateSpeed");
        transfer.Transfer(m_PreviousStateSpeed, "m_PreviousStateSpeed");
        transfer.Transfer(m_InterruptedStateSpeed, "m_InterruptedStateSpeed");
        transfer.Transfer(m_TransitionStartTime, "m_TransitionStartTime");
        transfer.Transfer(m_TransitionTime, "m_TransitionTime");
        transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(m_Interrupted, "m_Interrupted");
        transfer.Transfer(m_InTransition, "m_InTransition");
        transfer.Transfer(m_InForcedTransition, "m_InForcedTransition");
        transfer.Transfer(m_NextStateTimePending, "m_NextStateTimePending");
        transfer.Transfer(m_FixedDuration, "m_FixedDuration");
        transfer.Transfer(m_ResetPlayables, "m_ResetPlayables");
        transfer.Transfer(m_RebindPlayables, "m_RebindPlayables");
    }
};

// One set of blend-tree records per synchronized layer.
struct StateMachineWorkspace
{
    uint32_t m_SynchronizedLayerCount = 0;
    BlendTreeInput** m_BlendTreeInputs = nullptr;
    BlendTreeOutput** m_BlendTreeOutputs = nullptr;
    BlendTreeWorkspace** m_BlendTreeWorkspaces = nullptr;
};

struct StateMachineOutput
{
    int32_t m_CurrentStateMessages = 0;
    int32_t m_NextStateMessages = 0;
    int32_t m_InterruptedStateMessages = 0;
    void* m_StatePlayables = nullptr; // set by the controller playable
    bool m_IKOnFeet = false;
    bool m_PoseInputActive = false;
    bool m_TransitionInterrupted = false;
    bool m_TransitionCompleted = false;
};

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& stateMachine, RuntimeBaseAllocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, RuntimeBaseAllocator& allocator);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& stateMachine, uint32_t leafCapacity,
                                                   RuntimeBaseAllocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, RuntimeBaseAllocator& allocator);
StateMachineOutput* CreateStateMachineOutput(RuntimeBaseAllocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, RuntimeBaseAllocator& allocator);
// For records built in memory: frees the three arrays' storage (last first) and the record, not
// what the array elements point to.
void DestroyStateConstant(StateConstant* state, RuntimeBaseAllocator& allocator);
void DestroyStateMachineConstant(StateMachineConstant* stateMachine, RuntimeBaseAllocator& allocator);

// The state's blend tree on synchronized layer k, or null.
const BlendTreeConstant* GetStateBlendTree(const StateConstant& state, uint32_t layer);
// The largest leaf count of any state's motion on any of the state machine's synchronized layers.
uint32_t GetStateMachineLeafCapacity(const StateMachineConstant& stateMachine);
} // namespace kinetra
