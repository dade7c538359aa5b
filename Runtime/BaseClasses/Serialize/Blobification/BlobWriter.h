#pragma once
// Builds one relocatable block from a tree of structures: each structure's transfer function walks
// its fields (Transfer for scalars, nested structures and single offset pointers,
// TransferBlobArray for pointed-to arrays); the writer lays the structures out one after another
// in a growing byte array and stores every reference as an offset pointer (OffsetPtr.h). With
// reduce-copy set, a pointee whose bytes equal data already in the block is dropped and the
// pointer aimed at the earlier copy.
//
// BuildBlob is the entry point. The writer lives on its caller's stack for one block; one thread.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Serialize/Blobification/BlobSize.h"
#include "Runtime/BaseClasses/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The platform a block is built for: the running one. 64-bit targets take 8-byte pointers.
constexpr int32_t kBlobRunningPlatform = -2;

// Where an offset pointer went, for folding its pointee afterwards. All kNullOffsetPointer for null.
struct OffsetPointerRecord
{
    uint64_t pointerAt;
    uint64_t target;
    uint64_t sizeBefore;
};
constexpr uint64_t kNullOffsetPointer = 0xFFFFF;

class BlobWriter
{
public:
    BlobWriter(dynamic_array<uint8_t>& blob, uint32_t flags, int32_t targetPlatform);

    static constexpr bool IsBlobSize() { return false; }

    void SetReduceCopy(bool reduceCopy) { m_ReduceCopy = reduceCopy; }
    bool GetReduceCopy() const { return m_ReduceCopy; }
    bool Uses64BitPointers() const { return m_Use64BitPointers; }
    size_t GetPointerSize() const { return m_Use64BitPointers ? 8 : 4; }
    uint32_t GetFlags() const { return m_Flags; }
    // Whether each offset pointer carries an extra 8-byte word: never in this build.
    static bool HasPointerDebugWord() { return false; }

    // Starts a section of size bytes at the end of the block, rounded up to alignment (a power of
    // two); the new bytes are zero. structure names what is placed there (not read).
    void PushSection(size_t size, const void* structure, size_t alignment);
    void PopSection();
    // Advances the write position of the top section to a multiple of alignment.
    void Align(size_t alignment);
    // Writes the offset pointer at the write position: to where the pointee's section will start
    // (the block's end rounded up to alignment), or 0 for null.
    void WriteOffsetPointer(bool nonNull, OffsetPointerRecord* record, size_t alignment);
    // With reduce-copy: when the bytes from the record's target to the end of the block equal a run
    // at an earlier multiple of alignment that lies wholly before the pointer's pointee, aims the
    // pointer there and drops the copy. A copy holding a pointer that leads outside it is kept: its
    // relative offsets would lead elsewhere from another place.
    void FoldDuplicate(const OffsetPointerRecord& record, size_t alignment);

    template <class T> void Transfer(T& value, const char* name);
    template <class T> void TransferBlobArray(OffsetPtr<T>& data, uint32_t count, const char* name);
    // The root structure: a section of its own at 16.
    template <class T> void TransferRoot(T& root);

private:
    struct Section
    {
        uint64_t start;
        uint64_t written;
    };
    template <class T> void TransferPointer(const T* pointee, uint32_t count);
    template <class T> static size_t SizeOf(T& value, bool debugWord, bool use64Bit);
    void WriteBytes(const void* data, size_t size);
    bool HasPointerLeaving(uint64_t begin, uint64_t end) const;

    uint32_t m_Flags;
    dynamic_array<uint8_t>& m_Blob;
    bool m_PushNext = true;
    bool m_ReduceCopy = false;
    bool m_Use64BitPointers;
    dynamic_array<Section> m_Sections;
    // Every non-null pointer written (position, target), for the fold's safety check.
    dynamic_array<OffsetPointerRecord> m_Pointers;
};

template <class T> size_t BlobWriter::SizeOf(T& value, bool debugWord, bool use64Bit)
{
    BlobSize size(debugWord, use64Bit);
    value.Transfer(size);
    size.Widen(alignof(T));
    return size.GetSize();
}

template <class T> void BlobWriter::Transfer(T& value, const char* name)
{
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
    {
        Align(sizeof(T));
        WriteBytes(&value, sizeof(T));
    }
    else if constexpr (IsOffsetPtr<T>::value)
        TransferPointer(value.Get(), 1);
    else
    {
        BlobSize size(HasPointerDebugWord(), m_Use64BitPointers);
        value.Transfer(size);
        size.Widen(alignof(T));
        Align(size.GetAlignment());
        const uint64_t begin = m_Sections.back().written;
        value.Transfer(*this);
        m_Sections.back().written = begin + size.GetSize(); // trailing padding, as the size pass counted
    }
}

template <class T> void BlobWriter::TransferBlobArray(OffsetPtr<T>& data, uint32_t count, const char* name)
{
    TransferPointer(count == 0 ? nullptr : data.Get(), count);
}

template <class T> void BlobWriter::TransferPointer(const T* pointee, uint32_t count)
{
    // Pointees start at 8, or at their own alignment where it is larger (four-lane vectors at 16).
    constexpr size_t pointeeAlignment = alignof(T) > 8 ? alignof(T) : 8;
    const size_t pointerSize = GetPointerSize() + (HasPointerDebugWord() ? 8 : 0);
    const bool ownSection = m_PushNext;
    if (ownSection)
        PushSection(pointerSize, pointee, 8);
    Align(8);
    OffsetPointerRecord record;
    WriteOffsetPointer(pointee != nullptr, &record, pointeeAlignment);
    if (pointee != nullptr)
    {
        const bool pointeeSection = m_PushNext;
        if (pointeeSection)
        {
            size_t elementSize;
            if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
                elementSize = sizeof(T);
            else if constexpr (IsOffsetPtr<T>::value)
                elementSize = pointerSize; // an array of pointers, each to a section of its own
            else
                elementSize = SizeOf(const_cast<T&>(*pointee), HasPointerDebugWord(), m_Use64BitPointers);
            PushSection(elementSize * count, pointee, pointeeAlignment);
        }
        Align(pointeeAlignment);
        for (uint32_t i = 0; i < count; ++i)
            Transfer(const_cast<T&>(pointee[i]), "data");
        if (pointeeSection)
            PopSection();
    }
    FoldDuplicate(record, pointeeAlignment);
    if (ownSection)
        PopSection();
}

template <class T> void BlobWriter::TransferRoot(T& root)
{
    if (m_PushNext)
    {
        PushSection(SizeOf(root, HasPointerDebugWord(), m_Use64BitPointers), &root, 16);
        Align(16);
        root.Transfer(*this);
        PopSection();
    }
    else
        root.Transfer(*this);
}

// The size of the block BuildBlob would build of root.
template <class T> size_t MeasureBlob(T& root)
{
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    BlobWriter writer(blob, 0, kBlobRunningPlatform);
    writer.TransferRoot(root);
    return blob.size();
}

// Builds the block of root under label: returns it (16-aligned, freed with label) and its size.
template <class T> void* BuildBlob(T& root, MemLabelId label, size_t& outSize)
{
    dynamic_array<uint8_t> blob(label);
    BlobWriter writer(blob, 0, kBlobRunningPlatform);
    writer.SetReduceCopy(false);
    writer.TransferRoot(root);
    outSize = blob.size();
    void* result = AllocateWithLabel(blob.size() == 0 ? 1 : blob.size(), label, 16, __FILE__, __LINE__);
    if (!blob.empty())
        memcpy(result, blob.data(), blob.size());
    return result;
}
