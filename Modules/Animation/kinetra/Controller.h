#pragma once
// A controller's read-only constant, shared by every instance, and the three records each instance
// builds from it: the memory that persists between updates (offset pointers only, so a snapshot is
// one blob copy), the workspace of one update, and the pending state requests per layer.
#include "Modules/Animation/kinetra/StateMachine.h"
#include "Modules/Animation/kinetra/ValueArray.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/Serialize/Blobification/OffsetPtr.h"

#include <cstdint>

class TransferNameConversions;

namespace kinetra
{
struct HumanPoseMask
{
    uint32_t word0 = 0, word1 = 0, word2 = 0;
};

struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0;
};

struct SkeletonMask
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;
};

enum class LayerBlendingMode : int32_t
{
    kOverride = 0,
    kAdditive = 1,
};

struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;
    uint32_t m_StateMachineSynchronizedLayerIndex = 0; // 0: the state machine's own layer
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = static_cast<int32_t>(LayerBlendingMode::kOverride);
    float m_DefaultWeight = 0;
    bool m_IKPass = false;
    bool m_SyncedLayerAffectsTiming = false;

    bool IsAdditive() const { return m_LayerBlendingMode == static_cast<int32_t>(LayerBlendingMode::kAdditive); }
};

struct ControllerConstant
{
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    int32_t m_Advanced = 0; // set once an update with a non-zero time step ran
    bool m_SkipUpdate = false;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineCount, "m_StateMachineCount");
        transfer.TransferBlobArray(m_StateMachineMemory, m_StateMachineCount, "m_StateMachineMemory");
        transfer.Transfer(m_LayerCount, "m_LayerCount");
        transfer.TransferBlobArray(m_LayerWeights, m_LayerCount, "m_LayerWeights");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Advanced, "m_Advanced");
        transfer.Transfer(m_SkipUpdate, "m_SkipUpdate");
    }
};

struct ControllerWorkspace
{
    uint32_t m_StateMachineCount = 0;
    StateMachineWorkspace** m_StateMachineWorkspace = nullptr;
    StateMachineOutput** m_StateMachineOutput = nullptr;
    // One flag per bool or trigger parameter, null when there are none.
    bool* m_TriggerResetArray = nullptr;
    uint32_t m_TriggerResetCount = 0;
    // Per synchronized layer of the state machine being evaluated, its timing weight.
    float* m_SynchronizedLayerTimingWeights = nullptr;
    uint32_t m_SynchronizedLayerTimingWeightCount = 0;
};

struct StateRequest
{
    int32_t m_StateID = 0; // 0: no request
    float m_NormalizedTime = 0;
    float m_Time = 0; // seconds
    float m_TransitionDuration = 0;
    float m_TransitionTime = 0;
    bool m_FixedDuration = false;
};

struct ControllerStateRequests
{
    float m_Speed = 1;
    uint32_t m_LayerCount = 0;
    StateRequest* m_Requests = nullptr; // one per layer
};

ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, RuntimeBaseAllocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, RuntimeBaseAllocator& allocator);
ControllerStateRequests* CreateControllerStateRequests(const ControllerConstant& constant,
                                                       RuntimeBaseAllocator& allocator);
void DestroyControllerStateRequests(ControllerStateRequests* requests, RuntimeBaseAllocator& allocator);
// Frees a constant built at run time with one layer, one state machine, one state and one blend tree.
void DestroyControllerConstant(ControllerConstant* constant, RuntimeBaseAllocator& allocator);

// The field renames that let older controller data load.
void RegisterControllerNameConversions(TransferNameConversions& table);
} // namespace kinetra
