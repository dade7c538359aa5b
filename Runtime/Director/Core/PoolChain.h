#pragma once
// The director's pools (handle nodes, connection blocks) link their free records through a member
// AtomicNode on a lock-free stack; these find the record of a link and free a chain taken off a stack.
// Threads: the caller's; a chain taken by PopAll belongs to it alone.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/ThreadPrimitives/AtomicNode.h"

#include <cstddef>
#include <cstdint>

template <class T, size_t LinkOffset> T* RecordOfPoolLink(AtomicNode* link)
{
    return reinterpret_cast<T*>(reinterpret_cast<char*>(link) - LinkOffset);
}

// Deletes every record of the chain (first, linked through next links) and says how many.
template <class T, size_t LinkOffset> uint32_t DeletePoolChain(AtomicNode* first)
{
    uint32_t count = 0;
    while (first != nullptr)
    {
        AtomicNode* next = first->Next();
        T* record = RecordOfPoolLink<T, LinkOffset>(first);
        QUARN_DELETE(record, kMemDirector);
        first = next;
        ++count;
    }
    return count;
}
