/*
 * One linked chain runs from m_OldestFree through the nodes already passed to the sentinel at
 * m_Head, then through the queued nodes to m_Tail. Push links a node at the tail and Pop moves the
 * head one node on, which leaves the old sentinel behind for TakeNode to reuse.
 */
#include "Modules/QNET/QNETMessageQueue.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <new>

void* QNETMessageQueue::AllocateDefaultNode()
{
    return AllocateWithLabelAndOptions(sizeof(Node), alignof(Node), kMemNetwork, kAllocateMayFail, __FILE__, __LINE__);
}

void QNETMessageQueue::FreeDefaultNode(void* node)
{
    FreeWithLabel(node, kMemNetwork);
}

QNETMessageQueue::QNETMessageQueue() : QNETMessageQueue(&AllocateDefaultNode, &FreeDefaultNode)
{
}

QNETMessageQueue::QNETMessageQueue(AllocateNode allocate, FreeNode free) : m_Allocate(allocate), m_Free(free)
{
    // The sentinel is the one node that cannot be had later: without it the queue takes nothing.
    void* memory = m_Allocate();
    Node* sentinel = memory != nullptr ? new (memory) Node() : nullptr;
    m_NodeCount = sentinel != nullptr ? 1 : 0;
    m_Tail = sentinel;
    m_ConsumerSeen = sentinel;
    m_OldestFree = sentinel;
    m_Head.store(sentinel, std::memory_order_seq_cst);
}

QNETMessageQueue::~QNETMessageQueue()
{
    // Both threads must be done with the queue by now. Elements still queued are not freed, only
    // their nodes.
    Node* node = m_OldestFree;
    while (node != nullptr)
    {
        Node* next = node->next.load(std::memory_order_relaxed);
        node->~Node();
        m_Free(node);
        node = next;
    }
}

QNETMessageQueue::Node* QNETMessageQueue::TakeNode()
{
    // The consumer's head is read again only when the known free nodes are used up. After one push
    // and one pop the head has moved past the first sentinel, so the next push takes that sentinel
    // and the node count stays at 2.
    if (m_OldestFree == m_ConsumerSeen)
        m_ConsumerSeen = m_Head.load(std::memory_order_seq_cst);
    if (m_OldestFree != m_ConsumerSeen)
    {
        Node* node = m_OldestFree;
        m_OldestFree = node->next.load(std::memory_order_relaxed);
        return node;
    }
    void* memory = m_Allocate();
    if (memory == nullptr)
        return nullptr;
    ++m_NodeCount;
    return new (memory) Node();
}

bool QNETMessageQueue::Push(void* element)
{
    if (m_Tail == nullptr)
        return false;
    Node* node = TakeNode();
    if (node == nullptr)
        return false;
    // A recycled node still points at its old successor; the link must be cleared before the
    // consumer can reach the node.
    node->next.store(nullptr, std::memory_order_relaxed);
    node->element = element;
    // Counted before the link is visible, so an immediate Pop cannot bring the size below zero.
    m_Size.fetch_add(1, std::memory_order_seq_cst);
    // The release publishes the element to the consumer that reads the link.
    m_Tail->next.store(node, std::memory_order_seq_cst);
    m_Tail = node;
    return true;
}

void* QNETMessageQueue::Pop()
{
    Node* head = m_Head.load(std::memory_order_relaxed);
    if (head == nullptr)
        return nullptr;
    Node* next = head->next.load(std::memory_order_seq_cst);
    if (next == nullptr)
        return nullptr;
    // The element sits in the node after the sentinel; that node becomes the new sentinel and
    // stays in the chain until a later pop passes it.
    void* element = next->element;
    // From here the old head may be recycled by the producer.
    m_Head.store(next, std::memory_order_seq_cst);
    m_Size.fetch_sub(1, std::memory_order_seq_cst);
    return element;
}
