#pragma once
// The director's pools (handle nodes, connection blocks) link their free records through a member
// AtomicNode on a lock-free stack; these find the record of a link and free a chain taken off a stack.
// Threads: the caller's; a chain taken by PopAll belongs to it alone.
#include "Runtime/Allocator/PagedBlocks.h"
#include "Runtime/ThreadPrimitives/AtomicNode.h"

#include <cstddef>
#include <cstdint>
#include <new>

template <class T, size_t LinkOffset> T* RecordOfPoolLink(AtomicNode* link)
{
    return reinterpret_cast<T*>(reinterpret_cast<char*>(link) - LinkOffset);
}

// A new pool record on the paged blocks, with extraBytes behind it for the record's own use: the
// records of graphs made one after another lie together on pages of records, away from the other
// blocks of the heap, whichever records a free list hands out again later. Null when the heap has no
// memory.
template <class T> T* NewPoolRecord(size_t extraBytes = 0)
{
    void* memory = PagedBlocks::Allocate(sizeof(T) + extraBytes, alignof(T), kMemDirector);
    return memory != nullptr ? new (memory) T() : nullptr;
}

// Deletes every record of the chain (first, linked through next links) and says how many.
template <class T, size_t LinkOffset> uint32_t DeletePoolChain(AtomicNode* first)
{
    uint32_t count = 0;
    while (first != nullptr)
    {
        AtomicNode* next = first->Next();
        T* record = RecordOfPoolLink<T, LinkOffset>(first);
        record->~T();
        PagedBlocks::Deallocate(record, kMemDirector);
        first = next;
        ++count;
    }
    return count;
}
