/*
 * Holds the elements in a circular array: m_Size of them, starting at m_Head and wrapping at the
 * end. Enqueue writes behind the newest and Dequeue takes from the head, so neither shifts the
 * others; only a full array is copied, by Grow. Enqueue, Dequeue and Clear also advance m_Version,
 * which an enumerator hands back at each step to detect changes.
 */
#pragma once
// System.Collections.Generic.Queue<T>: first in, first out, in a circular array the collector traces.
// Dequeue and Peek of an empty queue raise InvalidOperationException; changing the queue while it is
// enumerated (oldest first) raises InvalidOperationException at the next step.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/CollectionEnumerator.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <cstdint>
#include <utility>

namespace System::Collections::Generic
{
template <class T> class Queue final : public Object, public IEnumerable<T>
{
public:
    using ScriptSelf = Queue;
    using ScriptBase = Object;
    using Element = ScriptRuntime::StorageOf<T>;
    static ScriptRuntime::Class* StaticClass()
    {
        // Defined on first use, once for each T.
        static ScriptRuntime::Class* const s_Class = DefineClass();
        return s_Class;
    }

    int32_t get_Count() const { return m_Size; }
    void Enqueue(const Element& item)
    {
        // Growing comes first: it makes room, and it gives a new queue a capacity, without which
        // the remainder below would divide by zero.
        if (m_Size == Capacity())
            Grow();
        // With capacity 4, head 3 and size 2, the new item goes to (3 + 2) % 4 = 1.
        m_Array.Get()->Data()[(m_Head + m_Size) % Capacity()] = item;
        ++m_Size;
        ++m_Version;
    }
    Element Dequeue()
    {
        if (m_Size == 0)
            ScriptRuntime::ThrowInvalidOperation("Queue empty.");
        Element& slot = m_Array.Get()->Data()[m_Head];
        Element item = std::move(slot);
        slot = Element(); // the queue no longer keeps it alive
        m_Head = (m_Head + 1) % Capacity();
        --m_Size;
        ++m_Version;
        return item;
    }
    Element Peek() const
    {
        if (m_Size == 0)
            ScriptRuntime::ThrowInvalidOperation("Queue empty.");
        return m_Array.Get()->Data()[m_Head];
    }
    bool Contains(const Element& item) const
    {
        for (int32_t i = 0; i < m_Size; ++i)
            if (ScriptRuntime::Detail::DefaultEquals(At(i), item))
                return true;
        return false;
    }
    void Clear()
    {
        // The slots are emptied before m_Head is reset, because At counts from it. The array
        // itself is kept for reuse.
        for (int32_t i = 0; i < m_Size; ++i)
            At(i) = Element();
        m_Head = 0;
        m_Size = 0;
        ++m_Version;
    }

    ScriptRuntime::Ref<IEnumerator<T>> GetTypedEnumerator() override
    {
        return ScriptRuntime::New<CollectionEnumerator<Queue, T>>(this);
    }

    // For CollectionEnumerator: index counts from the oldest element.
    int32_t EnumerationVersion() const { return m_Version; }
    bool AdvanceEnumeration(int32_t& index, int32_t version, Element& current) const
    {
        // Checked before the end test, so a change made after the last element was read still
        // raises.
        if (version != m_Version)
            ScriptRuntime::Detail::ThrowCollectionModified();
        if (index >= m_Size)
        {
            current = Element();
            return false;
        }
        // index moves past the element just returned, so it is also the number of elements read so
        // far.
        current = At(index++);
        return true;
    }

private:
    int32_t Capacity() const { return m_Array.IsNull() ? 0 : m_Array.Get()->Length(); }
    // Needs an allocated array; callers pass an i below m_Size, which ensures that.
    Element& At(int32_t i) const { return m_Array.Get()->Data()[(m_Head + i) % Capacity()]; }
    void Grow()
    {
        // Capacities run 4, 8, 16 and so on.
        ScriptRuntime::Ref<Array<T>> grown = Array<T>::New(Capacity() == 0 ? 4 : Capacity() * 2);
        // Copies in queue order, which undoes the wrap: with capacity 4 and head 3, slots 3, 0, 1,
        // 2 move to 0, 1, 2, 3. At reads the old array and head, so both are replaced only
        // afterwards.
        for (int32_t i = 0; i < m_Size; ++i)
            grown.Get()->Data()[i] = std::move(At(i));
        m_Array = std::move(grown);
        m_Head = 0;
    }
    static ScriptRuntime::Class* DefineClass()
    {
        using namespace ScriptRuntime::Detail;
        ScriptRuntime::Class* cls =
            CreateGenericClass("System.Collections.Generic", "Queue`1", {ScriptRuntime::ClassOf<T>()},
                               static_cast<int32_t>(sizeof(Queue)), &ConstructAt<Queue>);
        if (cls == nullptr)
            return nullptr;
        // Tells the runtime where the array reference lies in the object.
        AddSlot<ScriptRuntime::Ref<Array<T>>>(cls, "_array", MemberOffset(&Queue::m_Array));
        AddInterfaces<Queue, IEnumerable<T>, Collections::IEnumerable>(cls);
        return cls;
    }

    // Null until the first Enqueue, which Capacity reports as 0.
    ScriptRuntime::Ref<Array<T>> m_Array; // traced
    int32_t m_Head = 0;
    int32_t m_Size = 0;
    int32_t m_Version = 0;
};
} // namespace System::Collections::Generic
