#pragma once
// A priority queue for many cheap insertions and removals between takes: Add appends to a pending list,
// Remove unlinks any queued item in constant time, and Pop first sorts the pending items and merges them
// into the ordered list with one forward scan, then takes the smallest. Items order through their own
// CompareTo (numbers by value). Equal items come out in merge order: one merged by an earlier Pop before
// one added later; equal items added between the same two Pops come out in no fixed order. Nodes are
// recycled through a pool, so a steady workload allocates nothing. A handle must not be used after its
// item was popped or removed. Main thread.
#include "Libraries/StandardScripts/Collections/MergeQueueNode.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace Ostrevan
{
// Items and links live in tables indexed by node (item, previous, next, which list: 0 none (pooled),
// 1 sorted, 2 pending), so moving nodes between the lists counts no references and a pass over the queue
// reads compact memory.
template <class T> class SortedMergeQueue : public System::Object
{
    SCRIPT_CLASS(SortedMergeQueue, System::Object)

public:
    using Node = MergeQueueNode;

    void Ctor()
    {
        Object::Ctor();
        m_Nodes = ScriptRuntime::New<System::Collections::Generic::List<Node>>(kPoolCapacity);
        m_Items = ScriptRuntime::New<System::Collections::Generic::List<T>>(kPoolCapacity);
        m_Previous = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>(kPoolCapacity);
        m_Next = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>(kPoolCapacity);
        m_Lists = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>(kPoolCapacity);
        m_NodePool = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>(kPoolCapacity);
        m_MergeBuffer = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    }

    // Queues the item; the node is the handle for Remove.
    ScriptRuntime::Ref<Node> Add(T item)
    {
        int32_t index;
        int32_t pooled = m_NodePool->Count();
        if (pooled > 0)
        {
            index = (*m_NodePool)[pooled - 1];
            m_NodePool->RemoveAt(pooled - 1);
            (*m_Items)[index] = std::move(item);
        }
        else
        {
            ScriptRuntime::Ref<Node> made = ScriptRuntime::New<Node>();
            index = m_Nodes->Count();
            made->m_Index = index;
            m_Nodes->Add(made);
            m_Items->Add(std::move(item));
            m_Previous->Add(-1);
            m_Next->Add(-1);
            m_Lists->Add(kNone);
        }
        (*m_Lists)[index] = kPending;
        (*m_Previous)[index] = m_PendingTail;
        (*m_Next)[index] = -1;
        if (m_PendingTail < 0)
            m_PendingHead = index;
        else
            (*m_Next)[m_PendingTail] = index;
        m_PendingTail = index;
        return (*m_Nodes)[index];
    }

    // Unqueues the item. A null handle, or one whose item was popped or removed, raises
    // NullReferenceException and changes nothing.
    void Remove(ScriptRuntime::Ref<Node> node)
    {
        if (!IsQueued(node))
            ScriptRuntime::ThrowNullReference("The queue entry was already taken out.");
        int32_t index = node->m_Index;
        if ((*m_Lists)[index] == kSorted)
            Unlink(m_SortedHead, m_SortedTail, index);
        else
            Unlink(m_PendingHead, m_PendingTail, index);
        m_NodePool->Add(index);
    }

    // Whether the handle's item is still queued.
    bool IsQueued(ScriptRuntime::Ref<Node> node) { return !node.IsNull() && (*m_Lists)[node->m_Index] != kNone; }

    bool IsEmpty() const { return m_SortedHead < 0 && m_PendingHead < 0; }

    // Takes the smallest item out; an empty queue raises InvalidOperationException.
    T Pop()
    {
        Merge();
        if (m_SortedHead < 0)
            ScriptRuntime::ThrowInvalidOperation("The queue is empty.");
        int32_t index = m_SortedHead;
        Unlink(m_SortedHead, m_SortedTail, index);
        T item = std::move((*m_Items)[index]);
        (*m_Items)[index] = T{};
        m_NodePool->Add(index);
        if (IsEmpty())
            OrderPool();
        return item;
    }

    // The order of two items: negative when a comes first.
    SCRIPT_HIDDEN static int32_t CompareItems(const T& a, const T& b)
    {
        if constexpr (std::is_arithmetic_v<T>)
            return a < b ? -1 : (b < a ? 1 : 0);
        else
            return a.CompareTo(b);
    }

private:
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kSorted = 1;
    static constexpr int32_t kPending = 2;
    static constexpr int32_t kPoolCapacity = 512;

    SCRIPT_HIDDEN void Unlink(int32_t& head, int32_t& tail, int32_t index)
    {
        int32_t* previous = &(*m_Previous)[0];
        int32_t* next = &(*m_Next)[0];
        if (previous[index] < 0)
            head = next[index];
        else
            next[previous[index]] = next[index];
        if (next[index] < 0)
            tail = previous[index];
        else
            previous[next[index]] = previous[index];
        previous[index] = -1;
        next[index] = -1;
        (*m_Lists)[index] = kNone;
    }

    // With nothing queued every node is free: the next Adds take them in table order, which keeps the
    // following passes in compact memory whatever order the last one popped them in.
    void OrderPool()
    {
        int32_t count = m_NodePool->Count();
        for (int32_t i = 0; i < count; ++i)
            (*m_NodePool)[i] = count - 1 - i;
    }

    // Sorts the pending nodes largest first (the one comparison of nodes: y's item against x's) and
    // inserts them into the sorted list from its far end with one scan position moving toward the front:
    // each goes after the first node not larger than it (so after equal items merged before), or to the
    // front when there is none.
    void Merge()
    {
        if (m_PendingHead < 0)
            return;
        int32_t* previous = &(*m_Previous)[0];
        int32_t* next = &(*m_Next)[0];
        int32_t* lists = &(*m_Lists)[0];
        const auto* items = &(*m_Items)[0];
        for (int32_t index = m_PendingHead; index >= 0; index = next[index])
            m_MergeBuffer->Add(index);
        m_PendingHead = -1;
        m_PendingTail = -1;
        int32_t count = m_MergeBuffer->Count();
        int32_t* buffer = &(*m_MergeBuffer)[0];
        std::sort(buffer, buffer + count,
                  [items](int32_t x, int32_t y) { return CompareItems(items[y], items[x]) < 0; });
        int32_t scan = m_SortedTail;
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t index = buffer[i];
            while (scan >= 0 && CompareItems(items[scan], items[index]) > 0)
                scan = previous[scan];
            lists[index] = kSorted;
            int32_t after = scan < 0 ? m_SortedHead : next[scan];
            previous[index] = scan;
            next[index] = after;
            if (after < 0)
                m_SortedTail = index;
            else
                previous[after] = index;
            if (scan < 0)
                m_SortedHead = index;
            else
                next[scan] = index;
        }
        m_MergeBuffer->Clear();
    }

    // Every handle made, by its index; the tables below are indexed the same way.
    ScriptRuntime::Ref<System::Collections::Generic::List<Node>> m_Nodes;
    ScriptRuntime::Ref<System::Collections::Generic::List<T>> m_Items;
    ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> m_Previous;
    ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> m_Next;
    ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> m_Lists;
    int32_t m_SortedHead = -1;
    int32_t m_SortedTail = -1;
    ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> m_NodePool;
    int32_t m_PendingHead = -1;
    int32_t m_PendingTail = -1;
    ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> m_MergeBuffer;
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Collections/SortedMergeQueue.h"
