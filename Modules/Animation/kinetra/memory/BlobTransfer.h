#pragma once
// How a runtime constant's fields travel through every transfer backend: the blob writer and its
// size pass lay them out as in memory; the serialization backends store a blob array as a "vector",
// a fixed in-line array as a "staticvector", an offset pointer to one record as an "OffsetPtr" node
// with its "data", and four-lane vectors as compact "float3"/"float4" nodes. Readers take records
// and arrays from the allocator set on the transfer (SetBlobAllocator); stored counts are bounded by
// the bytes left, so damaged data never sizes an array beyond what the data could hold.
#include "Modules/Animation/kinetra/Float4.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/ByteCopy.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace kinetra
{
// The blob writer and its size pass lay fields out as in memory; everything else is a stored form.
template <class TransferFunction>
concept BlobLayoutTransfer = requires { TransferFunction::IsBlobSize(); };

template <class TransferFunction> RuntimeBaseAllocator* GetTransferAllocator(TransferFunction& transfer)
{
    return static_cast<RuntimeBaseAllocator*>(transfer.GetBlobAllocator());
}

namespace BlobTransferDetail
{
// The allocator a reader takes a block's arrays from; null (logged, naming the field) when the
// transfer carries none.
template <class TransferFunction> RuntimeBaseAllocator* ArrayAllocator(TransferFunction& transfer, const char* name)
{
    RuntimeBaseAllocator* allocator = GetTransferAllocator(transfer);
    QUARN_FAIL_RETURN_IF(allocator == nullptr, nullptr,
                         Format("Reading '%s': no allocator for the block's arrays", name).c_str());
    return allocator;
}

// A vector's elements as stored: a copy of the array (an absent field leaves it as it was).
template <class T> void CopyOut(const T* values, uint32_t count, dynamic_array<T>& out)
{
    out.resize_uninitialized(count);
    if (count != 0)
        memcpy(out.data(), values, sizeof(T) * count);
}

// Vector nodes carry the compact-value flag over their parent's; their children start from it.
template <class TransferFunction> void MarkCompact(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsGeneratingTypeTree())
        transfer.GetActiveNode().m_MetaFlag |= kMetaCompactValue;
}

struct Float3Ref
{
    float4& value;
    static const char* GetTypeString() { return "float3"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        MarkCompact(transfer);
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.z, "z");
    }
};

struct Float4Ref
{
    float4& value;
    static const char* GetTypeString() { return "float4"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        MarkCompact(transfer);
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.z, "z");
        transfer.Transfer(value.w, "w");
    }
};
} // namespace BlobTransferDetail

// A blob array of trivially copyable elements (each a scalar or a structure with a Transfer and a
// GetTypeString), allocated by readers at the element's alignment or the one given.
template <class TransferFunction, class T>
void TransferBlobArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name,
                       uint64_t alignment = alignof(T))
{
    if constexpr (BlobLayoutTransfer<TransferFunction>)
    {
        transfer.Transfer(count, "size");
        transfer.TransferBlobArray(data, count, name);
    }
    else
    {
        static_assert(std::is_trivially_copyable_v<T>, "blob array elements are plain data");
        dynamic_array<T> stored(kMemTempAlloc);
        BlobTransferDetail::CopyOut(data.Get(), count, stored);
        transfer.Transfer(stored, name);
        if constexpr (TransferFunction::IsReadingAny())
        {
            if (stored.size() == count && (count == 0 || memcmp(stored.data(), data.Get(), sizeof(T) * count) == 0))
                return;
            RuntimeBaseAllocator* allocator = BlobTransferDetail::ArrayAllocator(transfer, name);
            if (allocator == nullptr)
                return;
            T* values = nullptr;
            if (!stored.empty())
            {
                values = static_cast<T*>(allocator->Allocate(sizeof(T) * stored.size(), alignment));
                if (values == nullptr)
                    return; // the engine allocator has reported it; the array stays as it was
                CopyBytes(values, stored.data(), sizeof(T) * stored.size());
            }
            count = static_cast<uint32_t>(stored.size());
            data.Set(values);
        }
    }
}

// A fixed in-line array: always N entries in memory and on write; a reader takes at most N stored
// entries and leaves the ones past a shorter stored count as they were. Entries past the capacity
// are read and dropped, so the fields after the array still read from their own bytes. Returns the
// stored count a reader found (N when the field is absent, and for every other transfer).
template <class TransferFunction, class T, uint32_t N>
uint32_t TransferStaticVector(TransferFunction& transfer, T (&values)[N], const char* name, FieldMetaFlags flags = 0)
{
    if constexpr (BlobLayoutTransfer<TransferFunction>)
    {
        for (uint32_t i = 0; i < N; ++i)
            transfer.Transfer(values[i], "data");
        return N;
    }
    else
    {
        static_assert(std::is_trivially_copyable_v<T>, "fixed array entries are plain data");
        dynamic_array<T> stored(kMemTempAlloc);
        BlobTransferDetail::CopyOut(values, N, stored);
        transfer.TransferWithTypeString(stored, name, "staticvector", flags);
        if constexpr (TransferFunction::IsReadingAny())
        {
            const size_t taken = stored.size() < N ? stored.size() : N;
            if (taken != 0)
                memcpy(values, stored.data(), sizeof(T) * taken);
            return static_cast<uint32_t>(stored.size());
        }
        return N;
    }
}

// Fixed arrays of four-lane vectors stored as "float3" entries.
struct StoredFloat3
{
    float x = 0, y = 0, z = 0;
    static StoredFloat3 From(const float4& value) { return {value.x, value.y, value.z}; }
    void To(float4& value) const { value = {x, y, z, value.w}; }
    static const char* GetTypeString() { return "float3"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        BlobTransferDetail::MarkCompact(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

struct StoredFloat4
{
    float x = 0, y = 0, z = 0, w = 0;
    static StoredFloat4 From(const float4& value) { return {value.x, value.y, value.z, value.w}; }
    void To(float4& value) const { value = {x, y, z, w}; }
    static const char* GetTypeString() { return "float4"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        BlobTransferDetail::MarkCompact(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

template <class TransferFunction, uint32_t N>
void TransferStaticVectorFloat3(TransferFunction& transfer, float4 (&values)[N], const char* name)
{
    if constexpr (BlobLayoutTransfer<TransferFunction>)
    {
        for (uint32_t i = 0; i < N; ++i)
            transfer.Transfer(values[i], "data");
    }
    else
    {
        dynamic_array<StoredFloat3> stored(kMemTempAlloc);
        stored.resize_uninitialized(N);
        for (uint32_t i = 0; i < N; ++i)
            stored[i] = {values[i].x, values[i].y, values[i].z};
        transfer.TransferWithTypeString(stored, name, "staticvector");
        if constexpr (TransferFunction::IsReadingAny())
        {
            for (uint32_t i = 0; i < N && i < stored.size(); ++i)
                values[i] = {stored[i].x, stored[i].y, stored[i].z, values[i].w};
        }
    }
}

// A four-lane vector of which three lanes are stored ("float3").
template <class TransferFunction> void TransferFloat3(TransferFunction& transfer, float4& value, const char* name)
{
    if constexpr (BlobLayoutTransfer<TransferFunction>)
        transfer.Transfer(value, name);
    else
    {
        BlobTransferDetail::Float3Ref field{value};
        transfer.Transfer(field, name);
    }
}

template <class TransferFunction> void TransferFloat4(TransferFunction& transfer, float4& value, const char* name)
{
    if constexpr (BlobLayoutTransfer<TransferFunction>)
        transfer.Transfer(value, name);
    else
    {
        BlobTransferDetail::Float4Ref field{value};
        transfer.Transfer(field, name);
    }
}

template <class TransferFunction> void xform::Transfer(TransferFunction& transfer)
{
    TransferFloat3(transfer, t, "t");
    TransferFloat4(transfer, q, "q");
    TransferFloat3(transfer, s, "s");
}

template <class TransferFunction> void TransferXform(TransferFunction& transfer, xform& value, const char* name)
{
    transfer.Transfer(value, name);
}

// n pointer slots at alignment, each aimed where prototype aims (null for none); null for n = 0 and
// when the allocator has no memory.
template <class T>
OffsetPtr<T>* ConstructOffsetPtrArray(RuntimeBaseAllocator& allocator, uint32_t count, const OffsetPtr<T>* prototype,
                                      uint64_t alignment)
{
    if (count == 0)
        return nullptr;
    OffsetPtr<T>* slots =
        static_cast<OffsetPtr<T>*>(allocator.Allocate(uint64_t(count) * sizeof(OffsetPtr<T>), alignment));
    if (slots == nullptr)
        return nullptr;
    T* target = prototype != nullptr ? prototype->Get() : nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        new (&slots[i]) OffsetPtr<T>;
        slots[i].Set(target);
    }
    return slots;
}

namespace BlobTransferDetail
{
// A default record from the transfer's allocator, for a reader that meets a null pointer.
template <class T, class TransferFunction> T* NewBlobRecord(TransferFunction& transfer)
{
    RuntimeBaseAllocator* allocator = GetTransferAllocator(transfer);
    void* memory = allocator != nullptr ? allocator->Allocate(sizeof(T), alignof(T) > 8 ? alignof(T) : 8) : nullptr;
    QUARN_FAIL_RETURN_IF(memory == nullptr, nullptr, "Reading a block record: no memory for it");
    return new (memory) T;
}

// An "OffsetPtr" node and its "data": the record aimed at. A reader without one reads into a new
// default record; a writer without one writes a default record and leaves the pointer null.
template <class T> struct OffsetPtrElement
{
    T* target = nullptr;

    static const char* GetTypeString() { return "OffsetPtr"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        T scratch{};
        T* record = target;
        if (record == nullptr)
        {
            if constexpr (TransferFunction::IsReadingAny())
            {
                record = target = NewBlobRecord<T>(transfer);
                if (record == nullptr)
                    return;
            }
            else
                record = &scratch;
        }
        transfer.Transfer(*record, "data");
    }
};

// One record of a blob array whose records hold pointers of their own, transferred through its
// address. A reader without one reads into a temporary record (its arrays already in the block),
// moved into the array once the count is known.
template <class T> struct RecordElement
{
    T* record = nullptr;
    bool temporary = false;

    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        T scratch{};
        T* target = record;
        if (target == nullptr)
        {
            if constexpr (TransferFunction::IsReadingAny())
            {
                void* memory = AllocateWithLabel(sizeof(T), kMemTempAlloc, alignof(T), __FILE__, __LINE__);
                if (memory == nullptr)
                    return;
                target = record = new (memory) T;
                temporary = true;
            }
            else
                target = &scratch;
        }
        target->Transfer(transfer);
    }
};

template <class T> void FreeTemporaryRecords(dynamic_array<RecordElement<T>>& elements)
{
    static_assert(std::is_trivially_destructible_v<T>, "block records are plain data");
    for (RecordElement<T>& element : elements)
    {
        if (element.temporary)
            FreeWithLabel(element.record, kMemTempAlloc);
        element.record = nullptr;
        element.temporary = false;
    }
}
} // namespace BlobTransferDetail

// An offset pointer to one record of type T (a structure with Transfer and GetTypeString). The stored
// form has no offset; a reader gives a null pointer a default record first, a writer writes a
// default record for it.
template <class TransferFunction, class T>
void TransferOffsetPtr(TransferFunction& transfer, OffsetPtr<T>& pointer, const char* name)
{
    if constexpr (BlobLayoutTransfer<TransferFunction>)
        transfer.Transfer(pointer, name);
    else
    {
        BlobTransferDetail::OffsetPtrElement<T> field{pointer.Get()};
        transfer.Transfer(field, name);
        if constexpr (TransferFunction::IsReadingAny())
            pointer.Set(field.target);
    }
}

// A blob array of offset pointers, each to a record of its own: stored as a "vector" of "OffsetPtr"
// nodes. A reader sizes the pointer array with ConstructOffsetPtrArray (alignment 8) and reads each
// record into the one already aimed at, or a new default one.
template <class TransferFunction, class T>
void TransferOffsetPtrArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<OffsetPtr<T>>& data,
                            const char* name)
{
    if constexpr (BlobLayoutTransfer<TransferFunction>)
    {
        transfer.Transfer(count, "size");
        transfer.TransferBlobArray(data, count, name);
    }
    else
    {
        using Element = BlobTransferDetail::OffsetPtrElement<T>;
        dynamic_array<Element> stored(kMemTempAlloc);
        stored.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            stored[i].target = data[i].Get();
        transfer.Transfer(stored, name);
        if constexpr (TransferFunction::IsReadingAny())
        {
            bool unchanged = stored.size() == count;
            for (uint32_t i = 0; unchanged && i < count; ++i)
                unchanged = stored[i].target == data[i].Get();
            if (unchanged)
                return;
            RuntimeBaseAllocator* allocator = BlobTransferDetail::ArrayAllocator(transfer, name);
            if (allocator == nullptr)
                return;
            const uint32_t storedCount = static_cast<uint32_t>(stored.size());
            OffsetPtr<T>* slots = ConstructOffsetPtrArray<T>(*allocator, storedCount, nullptr, 8);
            if (slots == nullptr && storedCount != 0)
                return; // the engine allocator has reported it; the array stays as it was
            for (uint32_t i = 0; i < storedCount; ++i)
                slots[i].Set(stored[i].target);
            count = storedCount;
            data.Set(slots);
        }
    }
}

namespace BlobTransferDetail
{
template <class TransferFunction, class T>
void MoveRecordsIntoNewArray(TransferFunction& transfer, dynamic_array<RecordElement<T>>& stored, uint32_t& count,
                             OffsetPtr<T>& data, const char* name)
{
    RuntimeBaseAllocator* allocator = BlobTransferDetail::ArrayAllocator(transfer, name);
    if (allocator == nullptr)
        return;
    const uint32_t storedCount = static_cast<uint32_t>(stored.size());
    T* records = nullptr;
    if (storedCount != 0)
    {
        records =
            static_cast<T*>(allocator->Allocate(uint64_t(storedCount) * sizeof(T), alignof(T) > 8 ? alignof(T) : 8));
        if (records == nullptr)
            return; // the engine allocator has reported it; the array stays as it was
        for (uint32_t i = 0; i < storedCount; ++i)
        {
            new (&records[i]) T;
            if (stored[i].record != nullptr)
                stored[i].record->MoveInto(records[i]);
        }
    }
    count = storedCount;
    data.Set(records);
}
} // namespace BlobTransferDetail

// A blob array of records that hold pointers of their own (T has Transfer, GetTypeString and
// MoveInto, which hands its arrays to another record). A reader builds a new array when the stored
// count differs from the one in memory; otherwise it reads into the records in place.
template <class TransferFunction, class T>
void TransferBlobRecordArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name)
{
    if constexpr (BlobLayoutTransfer<TransferFunction>)
    {
        transfer.Transfer(count, "size");
        transfer.TransferBlobArray(data, count, name);
    }
    else
    {
        using Element = BlobTransferDetail::RecordElement<T>;
        dynamic_array<Element> stored(kMemTempAlloc);
        stored.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            stored[i].record = &data[i];
        transfer.Transfer(stored, name);
        if constexpr (TransferFunction::IsReadingAny())
        {
            if (stored.size() != count)
                BlobTransferDetail::MoveRecordsIntoNewArray(transfer, stored, count, data, name);
            BlobTransferDetail::FreeTemporaryRecords(stored);
        }
    }
}

// A blob array whose elements are stored in another form: Stored has From(const T&) and To(T&), and
// a reader's new elements start from fill.
template <class Stored, class TransferFunction, class T>
void TransferBlobArrayAs(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name,
                         const T& fill, uint64_t alignment = alignof(T))
{
    if constexpr (BlobLayoutTransfer<TransferFunction>)
    {
        transfer.Transfer(count, "size");
        transfer.TransferBlobArray(data, count, name);
    }
    else
    {
        dynamic_array<Stored> stored(kMemTempAlloc);
        stored.resize_uninitialized(count);
        for (uint32_t i = 0; i < count; ++i)
            stored[i] = Stored::From(data[i]);
        transfer.Transfer(stored, name);
        if constexpr (TransferFunction::IsReadingAny())
        {
            T* values = data.Get();
            if (stored.size() != count)
            {
                RuntimeBaseAllocator* allocator = BlobTransferDetail::ArrayAllocator(transfer, name);
                if (allocator == nullptr)
                    return;
                values = nullptr;
                if (!stored.empty())
                {
                    values = static_cast<T*>(allocator->Allocate(sizeof(T) * stored.size(), alignment));
                    if (values == nullptr)
                        return;
                    for (size_t i = 0; i < stored.size(); ++i)
                        new (&values[i]) T(fill);
                }
                count = static_cast<uint32_t>(stored.size());
                data.Set(values);
            }
            for (uint32_t i = 0; i < count; ++i)
                stored[i].To(values[i]);
        }
    }
}

// The largest stored blob size that is reserved in one block before reading; a larger one (damaged
// data) is read block by block, so a bad size never asks the engine for gigabytes at once.
inline constexpr uint32_t kMaxReservedBlobSize = 64u << 20;

// A field that owns a blob: the size field first (sizeName, "unsigned int"), then the root record
// (name). A reader that finds no root reserves the stored size in allocator and places a default
// root there first; every record and array of the blob read then comes from allocator.
template <class TransferFunction, class T>
void TransferBlobField(TransferFunction& transfer, T*& root, uint32_t& size, memory::ChainedAllocator& allocator,
                       const char* name, const char* sizeName)
{
    transfer.Transfer(size, sizeName);
    T scratch;
    T* target = root;
    if (target == nullptr)
    {
        if constexpr (TransferFunction::IsReadingAny())
        {
            if (size <= kMaxReservedBlobSize)
                allocator.Reserve(size);
            void* memory = allocator.Allocate(sizeof(T), alignof(T) > 16 ? alignof(T) : 16);
            if (memory == nullptr)
                return;
            root = target = new (memory) T;
        }
        else
            target = &scratch; // a missing blob is written as a default one
    }
    void* previous = transfer.GetBlobAllocator();
    transfer.SetBlobAllocator(static_cast<RuntimeBaseAllocator*>(&allocator));
    transfer.Transfer(*target, name);
    transfer.SetBlobAllocator(previous);
}
} // namespace kinetra
