#pragma once
// Intrusive circular doubly-linked lists. An owner embeds one ListNode per list it can join, so
// linking and unlinking never allocate and an element can leave its list in constant time without
// knowing which list that is. A list head is a bare ListElement that points to itself when empty.
// Not locked: each list is changed on one thread (the main thread for the engine's object lists).
#include <cstddef>

class ListElement
{
public:
    ListElement() = default;
    // Copying would leave two elements claiming one place in a list.
    ListElement(const ListElement&) = delete;
    ListElement& operator=(const ListElement&) = delete;
    // An element must leave its list before it dies; unlinking here keeps the list intact if not.
    ~ListElement() { RemoveFromList(); }

    // Both links are null while the element is in no list.
    bool IsInList() const { return m_Prev != nullptr; }
    ListElement* GetNext() const { return m_Next; }

    // Does nothing for an element that is in no list.
    void RemoveFromList()
    {
        if (m_Prev == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }

    // Links this element right after `where` (a head or an element in a list); the element must not
    // be in a list.
    void InsertAfter(ListElement& where)
    {
        m_Prev = &where;
        m_Next = where.m_Next;
        where.m_Next->m_Prev = this;
        where.m_Next = this;
    }
    void InsertBefore(ListElement& where) { InsertAfter(*where.m_Prev); }

    // --- heads ---
    // Makes this element an empty list head.
    void InitializeAsHead()
    {
        m_Prev = this;
        m_Next = this;
    }
    bool IsEmptyHead() const { return m_Next == this; }
    // Moves every element of the list headed by `from` to the end of the list headed by this head,
    // in order; `from` becomes empty.
    void SpliceAllFrom(ListElement& from)
    {
        if (from.m_Next == &from)
            return;
        ListElement* first = from.m_Next;
        ListElement* last = from.m_Prev;
        ListElement* tail = m_Prev;
        tail->m_Next = first;
        first->m_Prev = tail;
        last->m_Next = this;
        m_Prev = last;
        from.m_Next = &from;
        from.m_Prev = &from;
    }

private:
    ListElement* m_Prev = nullptr;
    ListElement* m_Next = nullptr;
};

// A list element that knows the object embedding it.
template <class T> class ListNode : public ListElement
{
public:
    explicit ListNode(T* owner = nullptr) : m_Data(owner) {}
    T* GetData() const { return m_Data; }
    void SetData(T* owner) { m_Data = owner; }

private:
    T* m_Data;
};

// A head with typed iteration. Iterating while the list changes is the caller's business (see the
// behaviour managers, which move each node out before calling its owner).
template <class T> class List
{
public:
    List() { m_Head.InitializeAsHead(); }
    // Leaves every element unlinked, so none keeps pointing into a dead head.
    ~List() { Clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool IsEmpty() const { return m_Head.IsEmptyHead(); }
    void PushFront(ListNode<T>& node)
    {
        node.RemoveFromList();
        node.InsertAfter(m_Head);
    }
    void PushBack(ListNode<T>& node)
    {
        node.RemoveFromList();
        node.InsertBefore(m_Head);
    }
    // Moves every element of `from` to the end of this list, in order.
    void SpliceAllFrom(List& from) { m_Head.SpliceAllFrom(from.m_Head); }
    ListNode<T>* Front() const { return IsEmpty() ? nullptr : static_cast<ListNode<T>*>(m_Head.GetNext()); }
    // The node after `node`, or null at the end.
    ListNode<T>* Next(const ListNode<T>& node) const
    {
        ListElement* next = node.GetNext();
        return next == &m_Head ? nullptr : static_cast<ListNode<T>*>(next);
    }
    size_t Count() const
    {
        size_t count = 0;
        for (const ListElement* e = m_Head.GetNext(); e != &m_Head; e = e->GetNext())
            ++count;
        return count;
    }
    void Clear()
    {
        while (!m_Head.IsEmptyHead())
            m_Head.GetNext()->RemoveFromList();
    }

private:
    ListElement m_Head;
};
