#pragma once
// A controller's read-only constant, shared by every instance, and the three records each instance
// builds from it: the memory that persists between updates (offset pointers only, so a snapshot is
// one blob copy), the workspace of one update, and the pending state requests per layer.
#include "Modules/Animation/kinetra/StateMachine.h"
#include "Modules/Animation/kinetra/ValueArray.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Modules/Animation/kinetra/memory/BlobTransfer.h"
#include "Runtime/BaseClasses/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>

class TransferNameConversions;

namespace kinetra
{
// 96 bits over the elements of a human pose: bit n is bit n mod 32 of word n / 32; a set bit lets
// the element through.
struct HumanPoseMask
{
    uint32_t word0 = 0, word1 = 0, word2 = 0;

    static constexpr uint32_t kBitCount = 96;
    bool Get(uint32_t bit) const { return bit < kBitCount && ((Word(bit) >> (bit % 32)) & 1u) != 0; }
    void Set(uint32_t bit, bool value)
    {
        if (bit >= kBitCount)
            return;
        uint32_t& word = bit < 32 ? word0 : bit < 64 ? word1 : word2;
        word = value ? word | (1u << (bit % 32)) : word & ~(1u << (bit % 32));
    }

    static const char* GetTypeString() { return "HumanPoseMask"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(word0, "word0");
        transfer.Transfer(word1, "word1");
        transfer.Transfer(word2, "word2");
    }

private:
    uint32_t Word(uint32_t bit) const { return bit < 32 ? word0 : bit < 64 ? word1 : word2; }
};

// A transform of the animated hierarchy (by path hash below the root) and how much a layer drives it.
struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0;

    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PathHash, "m_PathHash");
        transfer.Transfer(m_Weight, "m_Weight");
    }
};

struct SkeletonMask
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;

    static const char* GetTypeString() { return "SkeletonMask"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_Count, m_Data, "m_Data");
    }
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
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;

    bool IsAdditive() const { return m_LayerBlendingMode == static_cast<int32_t>(LayerBlendingMode::kAdditive); }

    static const char* GetTypeString() { return "LayerConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
        transfer.Transfer(m_StateMachineSynchronizedLayerIndex, "m_StateMachineSynchronizedLayerIndex");
        transfer.Transfer(m_BodyMask, "m_BodyMask");
        TransferOffsetPtr(transfer, m_SkeletonMask, "m_SkeletonMask");
        transfer.Transfer(m_Binding, "m_Binding");
        transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
        transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
        transfer.Transfer(m_IKPass, "m_IKPass");
        transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
        if constexpr (!BlobLayoutTransfer<TransferFunction>)
            transfer.Align();
    }
};

struct ControllerConstant
{
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    static const char* GetTypeString() { return "ControllerConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, m_LayerCount, m_LayerArray, "m_LayerArray");
        TransferOffsetPtrArray(transfer, m_StateMachineCount, m_StateMachineArray, "m_StateMachineArray");
        TransferOffsetPtr(transfer, m_Values, "m_Values");
        TransferOffsetPtr(transfer, m_DefaultValues, "m_DefaultValues");
    }
};

// What a writer does before storing a constant: every null record it reaches (a layer's skeleton
// mask, a node's three data records, the values and their defaults, a null slot of a pointer
// array) gets a default one, so the stored form holds every record and the measured size is what a
// reader of it needs.
void AddDefaultControllerTargets(ControllerConstant& controller, RuntimeBaseAllocator& allocator);

// The layouts a blob of the constant holds.
static_assert(sizeof(ControllerConstant) == 48 && offsetof(ControllerConstant, m_Values) == 32);
static_assert(sizeof(LayerConstant) == 48 && offsetof(LayerConstant, m_SkeletonMask) == 24 &&
              offsetof(LayerConstant, m_IKPass) == 44);

// What a writer does before storing a constant and everything it reaches out in: what a controller
// stores as "m_ControllerSize", the room a reader of the constant reserves.
uint32_t MeasureControllerConstant(ControllerConstant& controller);

// What makes a read constant unusable, as a sentence ("layer 1 names state machine 4 of 2"), or empty
// when there is nothing: a missing layer or state machine, a layer naming a state machine past the
// array, a default state past its machine's states, a stored size smaller than the constant needs.
core::string FindControllerConstantFault(ControllerConstant& controller, uint32_t storedSize);

// How a controller asset holds its constant: "m_ControllerSize" then "m_Controller". A read
// constant and everything it reaches live in the field's allocator; a writer may aim m_Controller at
// a constant it owns elsewhere and set m_ControllerSize with MeasureControllerConstant.
struct ControllerConstantField
{
    ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    memory::ChainedAllocator m_Allocator{kMemAnimation};

    static const char* GetTypeString() { return "ControllerConstantField"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobField(transfer, m_Controller, m_ControllerSize, m_Allocator, "m_Controller", "m_ControllerSize");
    }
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
// Copies a recorded memory of the same controller into the live one, in place (its blocks stay where
// they are); false, and nothing changed, when their shapes differ. The skip flag stays the target's.
bool RestoreControllerMemory(const ControllerMemory& recorded, ControllerMemory& target);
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
