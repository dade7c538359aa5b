#pragma once
// The runtime's typed bag of animated values. A ValueArrayConstant lists what each slot means
// (identifier, type, index within the group of its type); a ValueArray holds the values in six
// groups, vector groups first and 16-aligned, in one block; a ValueArrayMask flags values and a
// ValueArrayWeight weighs them while inputs are summed. Every record is made and freed through the
// allocator its caller passes, and its pointers are offsets, so a record copies as one block.
// Nothing here locks: an array belongs to one evaluation at a time; constants are shared read-only.
#include "Modules/Animation/kinetra/Float4.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Modules/Animation/kinetra/memory/BlobTransfer.h"
#include "Runtime/BaseClasses/Serialize/Blobification/OffsetPtr.h"

#include <cstdint>
#include <new>

namespace kinetra
{
// The stored m_Type codes. Codes of no group (2, 5 and the unset 10) get no slot.
enum class ValueType : uint32_t
{
    kFloat = 1,
    kInt = 3,
    kBool = 4,
    kPosition = 6,
    kQuaternion = 7,
    kScale = 8,
    kTrigger = 9, // kept with the bools
    kUnset = 10,
};

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_Type = static_cast<uint32_t>(ValueType::kUnset);
    uint32_t m_Index = 0;

    static const char* GetTypeString() { return "ValueConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    static constexpr bool kMayHoldReferences = false;
    // The blob layout (count, pointer) or the stored form ("m_ValueArray", a vector).
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_Count, m_ValueArray, "m_ValueArray");
    }
};

struct ValueArray
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<float4> m_PositionValues; // x, y, z and a fourth lane
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float4> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float4> m_ScaleValues; // x, y, z and a fourth lane
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues; // bools and triggers

    static const char* GetTypeString() { return "ValueArray"; }
    static constexpr bool kMayHoldReferences = false;
    // Stored positions and scales keep three lanes; a reader's new vectors start at zero.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobArrayAs<StoredFloat3>(transfer, m_PositionCount, m_PositionValues, "m_PositionValues", float4{},
                                          16);
        TransferBlobArrayAs<StoredFloat4>(transfer, m_QuaternionCount, m_QuaternionValues, "m_QuaternionValues",
                                          float4{}, 16);
        TransferBlobArrayAs<StoredFloat3>(transfer, m_ScaleCount, m_ScaleValues, "m_ScaleValues", float4{}, 16);
        TransferBlobArray(transfer, m_FloatCount, m_FloatValues, "m_FloatValues", 4);
        TransferBlobArray(transfer, m_IntCount, m_IntValues, "m_IntValues", 4);
        TransferBlobArray(transfer, m_BoolCount, m_BoolValues, "m_BoolValues", 1);
        if constexpr (!BlobLayoutTransfer<TransferFunction>)
            transfer.Align();
    }
};

// One flag per value of the five blendable groups; all flags in one block, in this order.
struct ValueArrayMask
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<bool> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<bool> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<bool> m_ScaleValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<bool> m_FloatValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<bool> m_IntValues;
    // The groups lie one after another in one block, in this order (as CreateValueArrayMask lays them),
    // so a whole-mask operation is one loop over them. A mask laid out by hand leaves it false.
    bool m_OneBlock = false;
};

// One weight per value; ints come before floats here, while the block holds floats before ints.
struct ValueArrayWeight
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<float> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float> m_ScaleValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<float> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
};

// The values of one transform: its slots in the position, quaternion and scale groups, -1 for none.
struct ValueTransformIndices
{
    int32_t position = -1;
    int32_t rotation = -1;
    int32_t scale = -1;
};

ValueArrayConstant* CreateValueArrayConstant(uint32_t count, ValueType type, RuntimeBaseAllocator& allocator);
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& constant, uint32_t count,
                                           RuntimeBaseAllocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
// The first entry with this identifier, or -1.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

ValueArray* CreateValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
// Only the float group, zeroed.
ValueArray* CreateFloatValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
void DestroyValueArray(ValueArray* array, RuntimeBaseAllocator& allocator);

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, RuntimeBaseAllocator& allocator);
ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
void DestroyValueArrayWeight(ValueArrayWeight* weight, RuntimeBaseAllocator& allocator);
void ClearValueArrayWeight(ValueArrayWeight& weight);

// Mask operations over the five groups, counts taken from the destination.
void SetValueArrayMask(ValueArrayMask& mask, bool flag);
void CopyValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination);
void OrValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination);
void AndValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination);
void InvertValueArrayMask(ValueArrayMask& mask);
// The same for the float group alone.
void SetFloatValueArrayMask(ValueArrayMask& mask, bool flag);
void CopyFloatValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination);
void OrFloatValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination);

// Copies the common prefix of every group.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination);
// Flagged values of the five blendable groups; bools are not copied.
void ValueArrayMaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
void FloatValueArrayMaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
// Requested values left unwritten take the defaults (none are copied without defaults); the written
// mask then marks what was written or not requested.
void FillUnwrittenValues(const ValueArray* defaults, const ValueArrayMask& requested, ValueArray& values,
                         ValueArrayMask& written);

enum class ValueMapIndexedBy
{
    kDestination, // map[i] names the source entry for destination entry i
    kSource,      // map[i] names the destination entry for source entry i
};
// Copies mapped entries of equal type; -1 in the map and mismatched types are skipped.
void ValueArrayCopyByMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                         const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map,
                         ValueMapIndexedBy indexedBy = ValueMapIndexedBy::kDestination);

// Adds input at weight into sum where inputMask is set; a value whose sumMask flag is clear starts
// from zero. Ints keep the heaviest input. Bools are not summed.
void ValueArrayAccumulate(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& sum,
                          ValueArrayMask& sumMask, ValueArrayWeight& weights, float weight);
void FloatValueArrayAccumulate(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& sum,
                               ValueArrayMask& sumMask, ValueArrayWeight& weights, float weight);
// Fills what a sum's weights leave below 1 from defaults (may be null) and normalises rotations.
void ValueArrayCompleteWithDefaults(const ValueArray* defaults, const ValueArrayMask& sumMask,
                                    const ValueArrayWeight& weights, ValueArray& sum);
void FloatValueArrayCompleteWithDefaults(const ValueArray* defaults, const ValueArrayMask& sumMask,
                                         const ValueArrayWeight& weights, ValueArray& sum);
// Lays layer over output (where outputMask is set) or else base, at weight, additive or override.
void ValueArrayLayerBlend(const ValueArray& base, const ValueArray& layer, const ValueArrayMask& layerMask,
                          bool additive, ValueArray& output, ValueArrayMask& outputMask, float weight);
void FloatValueArrayLayerBlend(const ValueArray& base, const ValueArray& layer, const ValueArrayMask& layerMask,
                               bool additive, ValueArray& output, ValueArrayMask& outputMask, float weight);
// values becomes its difference from reference where mask is set.
void ValueArraySubtractReference(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values);
void FloatValueArraySubtractReference(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values);
// output gains weight times the difference of values from reference where mask is set.
void ValueArrayAddWeightedDelta(const ValueArray& values, const ValueArray& reference, const ValueArrayMask& mask,
                                ValueArray& output, float weight);
void FloatValueArrayAddWeightedDelta(const ValueArray& values, const ValueArray& reference, const ValueArrayMask& mask,
                                     ValueArray& output, float weight);

// One transform's values by themselves; members of -1 are skipped.
void ValueArrayTransformCopy(const ValueTransformIndices& indices, const ValueArray& source, ValueArray& destination);
void ClearValueArrayTransformMask(const ValueTransformIndices& indices, ValueArrayMask& mask);
void SetValueArrayTransformMask(const ValueTransformIndices& indices, ValueArrayMask& mask, bool flag);
void CopyValueArrayTransformMask(const ValueTransformIndices& indices, const ValueArrayMask& source,
                                 ValueArrayMask& destination);
void ValueArrayTransformAccumulate(const ValueTransformIndices& indices, const ValueArray& input,
                                   const ValueArrayMask& inputMask, ValueArray& sum, ValueArrayMask& sumMask,
                                   ValueArrayWeight& weights, float weight);
void ValueArrayTransformCompleteWithDefaults(const ValueTransformIndices& indices, const ValueArray* defaults,
                                             const ValueArrayMask& sumMask, const ValueArrayWeight& weights,
                                             ValueArray& sum);
void ValueArrayTransformLayerBlend(const ValueTransformIndices& indices, const ValueArray& base,
                                   const ValueArray& layer, const ValueArrayMask& layerMask, bool additive,
                                   ValueArray& output, ValueArrayMask& outputMask, float weight);
void ValueArrayTransformAddWeightedDelta(const ValueTransformIndices& indices, const ValueArray& values,
                                         const ValueArray& reference, const ValueArrayMask& mask, ValueArray& output,
                                         float weight);
// position -= t; rotation = normalise(conjugate(q) * rotation); scale -= s.
void ValueArrayTransformSubtract(const ValueTransformIndices& indices, const xform& transform, ValueArray& values);

// The streamed stored form (StreamedBinaryWrite, StreamedBinaryRead): per group a 32-bit count and
// its elements (positions and scales as three floats, the fourth lane not stored; bools one byte),
// then padding to 4 bytes: the stored form of every backend, with allocator as the transfer's. A
// group whose stored count differs is read into a new array from allocator: an asset's chained
// allocator, which frees what was read all at once.
template <class TransferFunction>
void TransferValueArrayStreamed(ValueArray& array, TransferFunction& transfer, RuntimeBaseAllocator& allocator);
// The same for the pointer that holds the array: a null one first gets a header of six empty groups.
template <class TransferFunction>
void TransferValueArrayStreamed(OffsetPtr<ValueArray>& pointer, TransferFunction& transfer,
                                RuntimeBaseAllocator& allocator);

template <class TransferFunction>
void TransferValueArrayStreamed(ValueArray& array, TransferFunction& transfer, RuntimeBaseAllocator& allocator)
{
    static_assert(TransferFunction::IsReading() || TransferFunction::IsWriting(), "the streamed backends only");
    void* previous = transfer.GetBlobAllocator();
    transfer.SetBlobAllocator(&allocator);
    array.Transfer(transfer);
    transfer.SetBlobAllocator(previous);
}

template <class TransferFunction>
void TransferValueArrayStreamed(OffsetPtr<ValueArray>& pointer, TransferFunction& transfer,
                                RuntimeBaseAllocator& allocator)
{
    if (pointer.IsNull())
    {
        void* memory = allocator.Allocate(sizeof(ValueArray), 8);
        if (memory == nullptr)
            return; // the engine allocator has reported it
        pointer.Set(new (memory) ValueArray);
    }
    TransferValueArrayStreamed(*pointer, transfer, allocator);
}
} // namespace kinetra
