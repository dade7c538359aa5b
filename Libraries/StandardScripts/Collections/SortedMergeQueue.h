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
// One queued item; it knows which list holds it (0 none: pooled, 1 sorted, 2 pending) so that it can
// unlink itself.
template <class T> class MergeQueueNode : public System::Object
{
    SCRIPT_CLASS(MergeQueueNode, System::Object)

public:
    T Item{};
    int32_t m_List = 0;
    ScriptRuntime::Ref<MergeQueueNode<T>> m_Previous;
    ScriptRuntime::Ref<MergeQueueNode<T>> m_Next;
};

template <class T> class SortedMergeQueue : public System::Object
{
    SCRIPT_CLASS(SortedMergeQueue, System::Object)

public:
    using Node = MergeQueueNode<T>;

    void Ctor()
    {
        Object::Ctor();
        m_NodePool = ScriptRuntime::New<System::Collections::Generic::List<Node>>(kPoolCapacity);
        m_MergeBuffer = ScriptRuntime::New<System::Collections::Generic::List<Node>>();
    }

    // Queues the item; the node is the handle for Remove.
    ScriptRuntime::Ref<Node> Add(T item)
    {
        ScriptRuntime::Ref<Node> node;
        int32_t pooled = m_NodePool->Count();
        if (pooled > 0)
        {
            node = (*m_NodePool)[pooled - 1];
            m_NodePool->RemoveAt(pooled - 1);
        }
        else
            node = ScriptRuntime::New<Node>();
        node->Item = item;
        Append(m_PendingHead, m_PendingTail, node, kPending);
        return node;
    }

    // Unqueues the item. A null handle, or one whose item was popped or removed, raises
    // NullReferenceException and changes nothing.
    void Remove(ScriptRuntime::Ref<Node> node)
    {
        if (node.IsNull() || node->m_List == kNone)
            ScriptRuntime::ThrowNullReference("The queue entry was already taken out.");
        if (node->m_List == kSorted)
            Unlink(m_SortedHead, m_SortedTail, node);
        else
            Unlink(m_PendingHead, m_PendingTail, node);
        m_NodePool->Add(node);
    }

    bool IsEmpty() const { return m_SortedHead.IsNull() && m_PendingHead.IsNull(); }

    // Takes the smallest item out; an empty queue raises InvalidOperationException.
    T Pop()
    {
        Merge();
        if (m_SortedHead.IsNull())
            ScriptRuntime::ThrowInvalidOperation("The queue is empty.");
        ScriptRuntime::Ref<Node> node = m_SortedHead;
        Unlink(m_SortedHead, m_SortedTail, node);
        T item = std::move(node->Item);
        node->Item = T{};
        m_NodePool->Add(node);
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

    // The one comparison of nodes: larger items first.
    SCRIPT_HIDDEN static bool LargerFirst(const ScriptRuntime::Ref<Node>& x, const ScriptRuntime::Ref<Node>& y)
    {
        return CompareItems(y->Item, x->Item) < 0;
    }

    SCRIPT_HIDDEN static void Append(ScriptRuntime::Ref<Node>& head, ScriptRuntime::Ref<Node>& tail, const ScriptRuntime::Ref<Node>& node,
                       int32_t list)
    {
        node->m_List = list;
        node->m_Previous = tail;
        node->m_Next = ScriptRuntime::Ref<Node>();
        if (tail.IsNull())
            head = node;
        else
            tail->m_Next = node;
        tail = node;
    }

    SCRIPT_HIDDEN static void Unlink(ScriptRuntime::Ref<Node>& head, ScriptRuntime::Ref<Node>& tail, const ScriptRuntime::Ref<Node>& node)
    {
        if (node->m_Previous.IsNull())
            head = node->m_Next;
        else
            node->m_Previous->m_Next = node->m_Next;
        if (node->m_Next.IsNull())
            tail = node->m_Previous;
        else
            node->m_Next->m_Previous = node->m_Previous;
        node->m_Previous = ScriptRuntime::Ref<Node>();
        node->m_Next = ScriptRuntime::Ref<Node>();
        node->m_List = kNone;
    }

    // Sorts the pending nodes largest first and inserts them into the sorted list from its far end with one
    // scan position moving toward the front: each goes after the first node not larger than it (so after
    // equal items merged before), or to the front when there is none.
    void Merge()
    {
        if (m_PendingHead.IsNull())
            return;
        for (ScriptRuntime::Ref<Node> node = m_PendingHead; !node.IsNull();)
        {
            ScriptRuntime::Ref<Node> next = node->m_Next;
            node->m_Previous = ScriptRuntime::Ref<Node>();
            node->m_Next = ScriptRuntime::Ref<Node>();
            m_MergeBuffer->Add(node);
            node = next;
        }
        m_PendingHead = ScriptRuntime::Ref<Node>();
        m_PendingTail = ScriptRuntime::Ref<Node>();
        int32_t count = m_MergeBuffer->Count();
        ScriptRuntime::Ref<Node>* buffer = &(*m_MergeBuffer)[0];
        std::sort(buffer, buffer + count, &LargerFirst);
        Node* scan = m_SortedTail.Get();
        for (int32_t i = 0; i < count; ++i)
        {
            const ScriptRuntime::Ref<Node>& node = buffer[i];
            while (scan != nullptr && CompareItems(scan->Item, node->Item) > 0)
                scan = scan->m_Previous.Get();
            node->m_List = kSorted;
            if (scan == nullptr)
            {
                node->m_Next = m_SortedHead;
                if (m_SortedHead.IsNull())
                    m_SortedTail = node;
                else
                    m_SortedHead->m_Previous = node;
                m_SortedHead = node;
            }
            else
            {
                node->m_Previous = ScriptRuntime::Ref<Node>(scan);
                node->m_Next = scan->m_Next;
                if (scan->m_Next.IsNull())
                    m_SortedTail = node;
                else
                    scan->m_Next->m_Previous = node;
                scan->m_Next = node;
            }
        }
        m_MergeBuffer->Clear();
    }

    ScriptRuntime::Ref<Node> m_SortedHead;
    ScriptRuntime::Ref<Node> m_SortedTail;
    ScriptRuntime::Ref<System::Collections::Generic::List<Node>> m_NodePool;
    ScriptRuntime::Ref<Node> m_PendingHead;
    ScriptRuntime::Ref<Node> m_PendingTail;
    ScriptRuntime::Ref<System::Collections::Generic::List<Node>> m_MergeBuffer;
};
} // namespace Ostrevan

#include "Generated/ScriptRegistration/OstrevanStandardScripts.h"
