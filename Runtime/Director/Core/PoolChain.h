#pragma once
// The director's pools (handle nodes, connection blocks) link their free records through a member
// AtomicNode on a lock-free stack; these find the record of a link, free a chain taken off a stack and
// put a stack in address order.
// Threads: the caller's; a chain taken by PopAll belongs to it alone.
#include "Runtime/Allocator/PagedBlocks.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/ThreadPrimitives/AtomicNode.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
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

// Puts the stack's records back lowest address first. Handed out last in, first out, the records that
// many graphs gave back at once (a level's animators disabled) would go to the next graphs from all
// over those graphs' pages, one here, one there, and every walk of the new graphs would pay; taken
// in address order they lie together again. Records pushed meanwhile stay below the ordered ones.
inline void OrderPoolByAddress(AtomicStack& stack)
{
    dynamic_array<AtomicNode*> links(kMemTempAlloc);
    for (AtomicNode* link = stack.PopAll(); link != nullptr; link = link->Next())
        links.push_back(link);
    if (links.empty())
        return;
    std::sort(links.begin(), links.end(), std::less<AtomicNode*>());
    for (size_t i = 0; i + 1 < links.size(); ++i)
        links[i]->SetNext(links[i + 1]);
    links.back()->SetNext(nullptr);
    stack.PushAll(links.front(), links.back());
}
