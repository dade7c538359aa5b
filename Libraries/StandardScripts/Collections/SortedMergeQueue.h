#pragma once
// A priority queue for many cheap insertions and removals between takes: Add appends to a pending list,
// Remove unlinks any queued item in constant time, and Pop first sorts the pending items and merges them
// into the ordered list with one forward scan, then takes the smallest. Items order through their own
// CompareTo (numbers by value). Equal items come out in merge order: one merged by an earlier Pop before
// one added later; equal items added between the same two Pops come out in no fixed order. Nodes are
// recycled through a pool, so a steady workload allocates nothing. A handle must not be used after its
// item was popped or removed. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace Ostrevan
{
// One queued item. Nodes are linked by their places in the queue's node table, so moving them between the
// lists counts no references; a node knows which list holds it (0 none: pooled, 1 sorted, 2 pending) so
// that it can unlink itself.
template <class T> class MergeQueueNode : public System::Object
{
    SCRIPT_CLASS(MergeQueueNode, System::Object)

public:
    T Item{};
    int32_t m_Index = -1;
    int32_t m_List = 0;
    int32_t m_Previous = -1;
    int32_t m_Next = -1;
};

template <class T> class SortedMergeQueue : public System::Object
{
    SCRIPT_CLASS(SortedMergeQueue, System::Object)

public:
    using Node = MergeQueueNode<T>;

    void Ctor()
    {
        Object::Ctor();
        m_Nodes = ScriptRuntime::New<System::Collections::Generic::List<Node>>(kPoolCapacity);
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
        }
        else
        {
            ScriptRuntime::Ref<Node> made = ScriptRuntime::New<Node>();
            index = m_Nodes->Count();
            made->m_Index = index;
            m_Nodes->Add(made);
        }
        Node* node = NodeAt(index);
        node->Item = std::move(item);
        node->m_List = kPending;
        node->m_Previous = m_PendingTail;
        node->m_Next = -1;
        if (m_PendingTail < 0)
            m_PendingHead = index;
        else
            NodeAt(m_PendingTail)->m_Next = index;
        m_PendingTail = index;
        return (*m_Nodes)[index];
    }

    // Unqueues the item. A null handle, or one whose item was popped or removed, raises
    // NullReferenceException and changes nothing.
    void Remove(ScriptRuntime::Ref<Node> node)
    {
        if (node.IsNull() || node->m_List == kNone)
            ScriptRuntime::ThrowNullReference("The queue entry was already taken out.");
        if (node->m_List == kSorted)
            Unlink(m_SortedHead, m_SortedTail, node.Get());
        else
            Unlink(m_PendingHead, m_PendingTail, node.Get());
        m_NodePool->Add(node->m_Index);
    }

    bool IsEmpty() const { return m_SortedHead < 0 && m_PendingHead < 0; }

    // Takes the smallest item out; an empty queue raises InvalidOperationException.
    T Pop()
    {
        Merge();
        if (m_SortedHead < 0)
            ScriptRuntime::ThrowInvalidOperation("The queue is empty.");
        Node* node = NodeAt(m_SortedHead);
        Unlink(m_SortedHead, m_SortedTail, node);
        T item = std::move(node->Item);
        node->Item = T{};
        m_NodePool->Add(node->m_Index);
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

    SCRIPT_HIDDEN Node* NodeAt(int32_t index) { return (*m_Nodes)[index].Get(); }

    SCRIPT_HIDDEN void Unlink(int32_t& head, int32_t& tail, Node* node)
    {
        if (node->m_Previous < 0)
            head = node->m_Next;
        else
            NodeAt(node->m_Previous)->m_Next = node->m_Next;
        if (node->m_Next < 0)
            tail = node->m_Previous;
        else
            NodeAt(node->m_Next)->m_Previous = node->m_Previous;
        node->m_Previous = -1;
        node->m_Next = -1;
        node->m_List = kNone;
    }

    // Sorts the pending nodes largest first (the one comparison of nodes: y's item against x's) and
    // inserts them into the sorted list from its far end with one scan position moving toward the front:
    // each goes after the first node not larger than it (so after equal items merged before), or to the
    // front when there is none.
    void Merge()
    {
        if (m_PendingHead < 0)
            return;
        for (int32_t index = m_PendingHead; index >= 0; index = NodeAt(index)->m_Next)
            m_MergeBuffer->Add(index);
        m_PendingHead = -1;
        m_PendingTail = -1;
        int32_t count = m_MergeBuffer->Count();
        int32_t* buffer = &(*m_MergeBuffer)[0];
        const ScriptRuntime::Ref<Node>* nodes = &(*m_Nodes)[0];
        std::sort(buffer, buffer + count, [nodes](int32_t x, int32_t y) {
            return CompareItems(nodes[y].Get()->Item, nodes[x].Get()->Item) < 0;
        });
        int32_t scan = m_SortedTail;
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t index = buffer[i];
            Node* node = nodes[index].Get();
            while (scan >= 0 && CompareItems(nodes[scan].Get()->Item, node->Item) > 0)
                scan = nodes[scan].Get()->m_Previous;
            node->m_List = kSorted;
            node->m_Previous = scan;
            int32_t next = scan < 0 ? m_SortedHead : nodes[scan].Get()->m_Next;
            node->m_Next = next;
            if (next < 0)
                m_SortedTail = index;
            else
                nodes[next].Get()->m_Previous = index;
            if (scan < 0)
                m_SortedHead = index;
            else
                nodes[scan].Get()->m_Next = index;
        }
        m_MergeBuffer->Clear();
    }

    // Every node made, by its index; the lists below hold indices into it.
    ScriptRuntime::Ref<System::Collections::Generic::List<Node>> m_Nodes;
    int32_t m_SortedHead = -1;
    int32_t m_SortedTail = -1;
    ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> m_NodePool;
    int32_t m_PendingHead = -1;
    int32_t m_PendingTail = -1;
    ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> m_MergeBuffer;
};
} // namespace Ostrevan

#include "Generated/ScriptRegistration/OstrevanStandardScripts.h"
