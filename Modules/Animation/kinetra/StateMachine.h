#pragma once
// The state-machine records a controller holds: the constant states and state machines the runtime
// reads, and per instance the memory that persists between updates (copied as a blob with the
// controller's memory, so its field order is fixed), the workspace with one set of blend-tree
// records per synchronized layer, and the output of one update. The constants' transfer functions
// serve every backend (memory/BlobTransfer.h); StateMachineEvaluation.h holds the update that fills them.
#include "Modules/Animation/kinetra/BlendTree.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Modules/Animation/kinetra/memory/BlobTransfer.h"
#include "Runtime/BaseClasses/Serialize/Blobification/OffsetPtr.h"

#include <cstddef>
#include <cstdint>

namespace kinetra
{
class StateMachineMixer;
class StateBlendTreeInput;
struct StateMachineClipList;

// A test of one parameter (m_EventID, its name hash) against a threshold, or of the state's time.
struct ConditionConstant
{
    uint32_t m_ConditionMode = 1;
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0;
    float m_ExitTime = 0;

    static const char* GetTypeString() { return "ConditionConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ConditionMode, "m_ConditionMode");
        transfer.Transfer(m_EventID, "m_EventID");
        transfer.Transfer(m_EventThreshold, "m_EventThreshold");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
    }
};

struct TransitionConstant
{
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    float m_ExitTime = 0.9f;
    bool m_HasExitTime = false;
    bool m_HasFixedDuration = false;
    int32_t m_InterruptionSource = 0;
    bool m_OrderedInterruption = true;
    bool m_CanTransitionToSelf = false;

    static const char* GetTypeString() { return "TransitionConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, m_ConditionConstantCount, m_ConditionConstantArray,
                               "m_ConditionConstantArray");
        transfer.Transfer(m_DestinationState, "m_DestinationState");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_UserID, "m_UserID");
        transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
        transfer.Transfer(m_HasExitTime, "m_HasExitTime");
        transfer.Transfer(m_HasFixedDuration, "m_HasFixedDuration");
        if constexpr (!BlobLayoutTransfer<TransferFunction>)
            transfer.Align();
        transfer.Transfer(m_InterruptionSource, "m_InterruptionSource");
        transfer.Transfer(m_OrderedInterruption, "m_OrderedInterruption");
        transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
        if constexpr (!BlobLayoutTransfer<TransferFunction>)
            transfer.Align();
    }
};

// A transition out of an entry or exit selector: to a state, when its conditions hold.
struct SelectorTransitionConstant
{
    uint32_t m_Destination = 0;
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;

    static const char* GetTypeString() { return "SelectorTransitionConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Destination, "m_Destination");
        TransferOffsetPtrArray(transfer, m_ConditionConstantCount, m_ConditionConstantArray,
                               "m_ConditionConstantArray");
    }
};

struct SelectorStateConstant
{
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<SelectorTransitionConstant>> m_TransitionConstantArray;
    uint32_t m_FullPathID = 0;
    bool m_IsEntry = false;

    static const char* GetTypeString() { return "SelectorStateConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, m_TransitionConstantCount, m_TransitionConstantArray,
                               "m_TransitionConstantArray");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_IsEntry, "m_IsEntry");
        if constexpr (!BlobLayoutTransfer<TransferFunction>)
            transfer.Align();
    }
};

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
    bool m_IKOnFeet = true;
    bool m_WriteDefaultValues = true;
    bool m_Loop = false;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "StateConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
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

    static const char* GetTypeString() { return "StateMachineConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, m_StateConstantCount, m_StateConstantArray, "m_StateConstantArray");
        TransferOffsetPtrArray(transfer, m_AnyStateTransitionConstantCount, m_AnyStateTransitionConstantArray,
                               "m_AnyStateTransitionConstantArray");
        TransferOffsetPtrArray(transfer, m_SelectorStateConstantCount, m_SelectorStateConstantArray,
                               "m_SelectorStateConstantArray");
        transfer.Transfer(m_DefaultState, "m_DefaultState");
        transfer.Transfer(m_SynchronizedLayerCount, "m_SynchronizedLayerCount");
    }
};

// The layouts a blob of the constant holds (offsets where a count and its pointer meet).
static_assert(sizeof(ConditionConstant) == 16 && alignof(ConditionConstant) == 4);
static_assert(sizeof(TransitionConstant) == 56 && offsetof(TransitionConstant, m_DestinationState) == 16 &&
              offsetof(TransitionConstant, m_InterruptionSource) == 48);
static_assert(sizeof(SelectorTransitionConstant) == 16 &&
              offsetof(SelectorTransitionConstant, m_ConditionConstantCount) == 4 &&
              offsetof(SelectorTransitionConstant, m_ConditionConstantArray) == 8);
static_assert(sizeof(SelectorStateConstant) == 24 && offsetof(SelectorStateConstant, m_IsEntry) == 20);
static_assert(sizeof(StateConstant) == 96 && offsetof(StateConstant, m_NameID) == 48 &&
              offsetof(StateConstant, m_IKOnFeet) == 88);
static_assert(sizeof(StateMachineConstant) == 56 && offsetof(StateMachineConstant, m_DefaultState) == 48);

// The stored form's version of a state: 1 kept no cycle offset, 1 and 2 named their clips by the
// state's leaf table ("m_LeafInfoArray").
inline constexpr int32_t kStateConstantVersion = 3;

// Turns clip identifiers of the state's blend-tree leaves into clip indices through an old leaf
// table: every match applies in table order (the last one wins); a clip no entry names keeps its
// identifier.
void ConvertStateClipIDs(StateConstant& state, const LeafInfoConstant* leaves, uint32_t leafCount);

template <class TransferFunction> void StateConstant::Transfer(TransferFunction& transfer)
{
    if constexpr (!BlobLayoutTransfer<TransferFunction>)
        transfer.SetVersion(kStateConstantVersion);
    TransferOffsetPtrArray(transfer, m_TransitionConstantCount, m_TransitionConstantArray, "m_TransitionConstantArray");
    TransferBlobArray(transfer, m_BlendTreeConstantIndexCount, m_BlendTreeConstantIndexArray,
                      "m_BlendTreeConstantIndexArray");
    TransferOffsetPtrArray(transfer, m_BlendTreeConstantCount, m_BlendTreeConstantArray, "m_BlendTreeConstantArray");
    transfer.Transfer(m_NameID, "m_NameID");
    transfer.Transfer(m_PathID, "m_PathID");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_TagID, "m_TagID");
    transfer.Transfer(m_SpeedParamID, "m_SpeedParamID");
    transfer.Transfer(m_MirrorParamID, "m_MirrorParamID");
    transfer.Transfer(m_CycleOffsetParamID, "m_CycleOffsetParamID");
    transfer.Transfer(m_TimeParamID, "m_TimeParamID");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
    transfer.Transfer(m_WriteDefaultValues, "m_WriteDefaultValues");
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Transfer(m_Mirror, "m_Mirror");
    if constexpr (!BlobLayoutTransfer<TransferFunction>)
    {
        transfer.Align();
        if constexpr (TransferFunction::IsSafeReading())
        {
            if (transfer.IsVersionAtMost(1))
                m_CycleOffset = 0;
            if (transfer.IsVersionAtMost(2))
            {
                uint32_t leafCount = 0;
                OffsetPtr<LeafInfoConstant> leaves;
                TransferBlobRecordArray(transfer, leafCount, leaves, "m_LeafInfoArray");
                ConvertStateClipIDs(*this, leaves.Get(), leafCount);
            }
        }
    }
}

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

// One set of blend-tree records per synchronized layer, and what the controller sets before each
// evaluation: its parameter description and its trigger-reset flags (one per bool value).
// A state's raw duration as last worked out for one slot, for a state whose duration reads no
// parameter (one layer of one motion, no mirror or cycle offset parameter): it holds while the slot's
// input and that input's revision, the clip list and its revision and the layer's timing weight are
// those it was worked out with. No state: nothing kept.
struct KeptStateDuration
{
    const StateConstant* state = nullptr;
    StateBlendTreeInput* input = nullptr;
    const StateMachineClipList* clips = nullptr;
    uint32_t inputsRevision = 0;
    uint32_t clipsRevision = 0;
    float timingWeight = 0.0f;
    float raw = 0.0f;
};

// The exit times a state's scan outside a hand-over reads (the any-state list's and the state's own)
// when each of those transitions has one: none of them fires in an update whose window crosses none
// of those times, whatever the parameters. Kept as the lowest and highest within one loop (at most
// 1) and beyond it. No state: nothing kept.
struct KeptExitTimes
{
    const StateConstant* state = nullptr;
    bool onlyExitTimes = false;
    bool withinLoop = false;
    bool beyondLoop = false;
    float withinLow = 0.0f;
    float withinHigh = 0.0f;
    float beyondLow = 0.0f;
    float beyondHigh = 0.0f;
};

struct StateMachineWorkspace
{
    uint32_t m_SynchronizedLayerCount = 0;
    BlendTreeInput** m_BlendTreeInputs = nullptr;
    BlendTreeOutput** m_BlendTreeOutputs = nullptr;
    BlendTreeWorkspace** m_BlendTreeWorkspaces = nullptr;
    // A state's advance reads each layer's slot input twice (its duration, then its times): resolved
    // once per layer into here.
    StateBlendTreeInput** m_SlotInputs = nullptr;
    KeptStateDuration m_KeptDurations[2]; // the current slot's, the next slot's
    KeptExitTimes m_KeptExitTimes;
    const ValueArrayConstant* m_Parameters = nullptr;
    bool* m_TriggerResetArray = nullptr;
    uint32_t m_TriggerResetCount = 0;
    uint32_t m_LeafCapacity = 0;
};

// Behaviour message bits and the masks an update reports per state.
enum StateMachineMessageBits : int32_t
{
    kMessageStateEnter = 1,
    kMessageStateExit = 2,
    kMessageStateUpdate = 4,
    kMessageStateMove = 8,
    kMessageStateIK = 16,
    kMessageStateMachineEnter = 32,
    kMessageStateMachineExit = 64,
    kMessagesUndecided = 128,
};
inline constexpr int32_t kMessagesEnter = kMessageStateEnter | kMessageStateMove | kMessageStateIK;
inline constexpr int32_t kMessagesExit = kMessageStateExit | kMessageStateMove | kMessageStateIK;
inline constexpr int32_t kMessagesUpdate = kMessageStateUpdate | kMessageStateMove | kMessageStateIK;


struct StateMachineOutput
{
    int32_t m_CurrentStateMessages = kMessagesUndecided;
    int32_t m_NextStateMessages = kMessagesUndecided;
    int32_t m_InterruptedStateMessages = kMessagesUndecided;
    StateMachineMixer* const* m_StatePlayables = nullptr; // one per synchronized layer, set by the controller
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
