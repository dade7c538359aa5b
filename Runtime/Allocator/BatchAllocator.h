#pragma once
// Lays out several arrays in one block allocated at once: the caller declares each array (its
// element size, count and alignment, and where its pointer lives), then Commit allocates the block
// and stores every array's address into its pointer. An array's pointer may lie inside another
// array of the same batch (its parent), so trees of arrays cost one allocation.
//
// Not a BaseAllocator: a plain object on the caller's stack, one thread. The block belongs to the
// caller, who frees it with the label given to Commit.
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <cstdint>

class BatchAllocator
{
public:
    static constexpr int64_t kNoParent = -1;
    // What a refused declaration returns; as a parent index it is refused too, so the children of
    // a refused array are never stored through a wrong address.
    static constexpr int64_t kRefused = -2;
    static constexpr size_t kCacheLineSize = 64;

    BatchAllocator();
    ~BatchAllocator();
    BatchAllocator(const BatchAllocator&) = delete;
    BatchAllocator& operator=(const BatchAllocator&) = delete;

    // Declares an array; returns its entry index (to name it as a parent), or kRefused after
    // reporting a bad alignment (not a power of two), an unknown parent or an overflowing size. target: with no parent,
    // the address of the pointer variable to set; with a parent, the byte offset of the pointer
    // inside the parent's memory (parents are declared before their children). copySize: bytes
    // copied from the pointer's old value into the new array at Commit (0: none).
    int64_t Allocate(uintptr_t target, int64_t parentIndex, size_t elementSize, size_t count, size_t alignment,
                     size_t copySize = 0);

    // Typed form for a pointer variable outside the batch.
    template <class T> int64_t AllocateRoot(T*& pointer, size_t count, size_t alignment = alignof(T))
    {
        return Allocate(reinterpret_cast<uintptr_t>(&pointer), kNoParent, sizeof(T), count, alignment);
    }
    // Typed form for a pointer that lies offsetInParent bytes into the parent's memory.
    template <class T> int64_t AllocateChild(int64_t parentIndex, size_t offsetInParent, size_t count)
    {
        return Allocate(offsetInParent, parentIndex, sizeof(T), count, alignof(T));
    }

    // Pads the total to a multiple of 64 and aligns the block to at least 64, so the next array
    // (or whatever follows the block) starts on its own cache line.
    void AlignToCacheLine();

    // Allocates the block under the label and sets every declared pointer; returns the block (null
    // when nothing was declared).
    void* Commit(MemLabelId label);

    size_t GetTotalSize() const { return m_TotalSize; }
    size_t GetLargestAlignment() const { return m_LargestAlignment; }
    size_t GetEntryCount() const { return m_EntryCount; }

private:
    struct Entry
    {
        uintptr_t target;
        int64_t parentIndex;
        size_t offset;
        size_t copySize;
    };
    static constexpr size_t kInlineEntries = 16;

    void Grow();

    size_t m_TotalSize = 0;
    size_t m_EntryCount = 0;
    size_t m_LargestAlignment = 4;
    size_t m_Capacity = kInlineEntries;
    Entry* m_Entries;
    Entry m_InlineEntries[kInlineEntries];
};
