#pragma once
// How a runtime constant's fields travel through every transfer backend: the blob writer and its
// size pass lay them out as in memory; the serialization backends store a blob array as a "vector",
// a fixed in-line array as a "staticvector", an offset pointer to one record as an "OffsetPtr" node
// with its "data", and four-lane vectors as compact "float3"/"float4" nodes. Readers take records
// and arrays from the allocator set on the transfer (SetBlobAllocator); stored counts are bounded by
// the bytes left, so damaged data never sizes an array beyond what the data could hold.
#include "Modules/Animation/kinetra/Float4.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Utilities/dynamic_array.h"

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
            RuntimeBaseAllocator* allocator = GetTransferAllocator(transfer);
            QUARN_FAIL_RETURN_VOID_IF(allocator == nullptr,
                                      Format("Reading '%s': no allocator for the block's arrays", name).c_str());
            T* values = nullptr;
            if (!stored.empty())
            {
                values = static_cast<T*>(allocator->Allocate(sizeof(T) * stored.size(), alignment));
                if (values == nullptr)
                    return; // the engine allocator has reported it; the array stays as it was
                memcpy(values, stored.data(), sizeof(T) * stored.size());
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
        struct Field
        {
            OffsetPtr<T>& pointer;
            static const char* GetTypeString() { return "OffsetPtr"; }
            void Transfer(TransferFunction& inner)
            {
                T* target = pointer.Get();
                T scratch{};
                if (target == nullptr)
                {
                    if constexpr (TransferFunction::IsReadingAny())
                    {
                        RuntimeBaseAllocator* allocator = GetTransferAllocator(inner);
                        void* memory = allocator != nullptr
                                           ? allocator->Allocate(sizeof(T), alignof(T) > 8 ? alignof(T) : 8)
                                           : nullptr;
                        QUARN_FAIL_RETURN_VOID_IF(memory == nullptr, "Reading a block record: no memory for it");
                        target = new (memory) T;
                        pointer.Set(target);
                    }
                    else
                        target = &scratch; // a null record is written as a default one
                }
                inner.Transfer(*target, "data");
            }
        };
        Field field{pointer};
        transfer.Transfer(field, name);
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
