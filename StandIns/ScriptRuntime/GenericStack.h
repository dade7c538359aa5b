/*
 * Keeps the items in the low slots of one array, bottom first, with the size marking both the
 * count and the next free slot. Push, Pop and Clear each raise a version number, which an
 * enumerator hands back at every step so that a change in between is noticed. The class definition
 * tells the collector where the array reference lies.
 */
#pragma once
// System.Collections.Generic.Stack<T>: last in, first out, in a growable array the collector traces.
// Pop and Peek of an empty stack raise InvalidOperationException; changing the stack while it is
// enumerated (top first) raises InvalidOperationException at the next step.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/CollectionEnumerator.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <cstdint>
#include <utility>

namespace System::Collections::Generic
{
template <class T> class Stack final : public Object, public IEnumerable<T>
{
public:
    using ScriptSelf = Stack;
    using ScriptBase = Object;
    using Element = ScriptRuntime::StorageOf<T>;
    static ScriptRuntime::Class* StaticClass()
    {
        // Built on the first call and kept for good, a null result included.
        static ScriptRuntime::Class* const s_Class = DefineClass();
        return s_Class;
    }

    int32_t get_Count() const { return m_Size; }
    void Push(const Element& item)
    {
        // A missing array counts as length 0, so the first push takes the growth path too.
        if (m_Size == (m_Array.IsNull() ? 0 : m_Array.Get()->Length()))
            ScriptRuntime::Detail::GrowArray(m_Array, m_Size, m_Size + 1, 4);
        m_Array.Get()->Data()[m_Size++] = item;
        ++m_Version;
    }
    Element Pop()
    {
        if (m_Size == 0)
            ScriptRuntime::ThrowInvalidOperation("Stack empty.");
        ++m_Version;
        // The lowered size is also the top item's index: with 3 items it becomes 2, and slot 2 is
        // taken.
        Element& slot = m_Array.Get()->Data()[--m_Size];
        Element item = std::move(slot);
        slot = Element(); // the stack no longer keeps it alive
        return item;
    }
    Element Peek() const
    {
        if (m_Size == 0)
            ScriptRuntime::ThrowInvalidOperation("Stack empty.");
        return m_Array.Get()->Data()[m_Size - 1];
    }
    bool Contains(const Element& item) const
    {
        for (int32_t i = 0; i < m_Size; ++i)
            if (ScriptRuntime::Detail::DefaultEquals(m_Array.Get()->Data()[i], item))
                return true;
        return false;
    }
    void Clear()
    {
        // Slots above the size were already reset by Pop. The array itself stays for later pushes.
        for (int32_t i = 0; i < m_Size; ++i)
            m_Array.Get()->Data()[i] = Element();
        m_Size = 0;
        ++m_Version;
    }

    ScriptRuntime::Ref<IEnumerator<T>> GetTypedEnumerator() override
    {
        return ScriptRuntime::New<CollectionEnumerator<Stack, T>>(this);
    }

    // For CollectionEnumerator: index counts from the top.
    int32_t EnumerationVersion() const { return m_Version; }
    bool AdvanceEnumeration(int32_t& index, int32_t version, Element& current) const
    {
        // Tested before the end check, so a change also raises when no items are left.
        if (version != m_Version)
            ScriptRuntime::Detail::ThrowCollectionModified();
        if (index >= m_Size)
        {
            current = Element();
            return false;
        }
        // With 3 items, index 0 reads slot 2 and becomes 1; index 3 ends the walk.
        current = m_Array.Get()->Data()[m_Size - 1 - index++];
        return true;
    }

private:
    static ScriptRuntime::Class* DefineClass()
    {
        using namespace ScriptRuntime::Detail;
        ScriptRuntime::Class* cls =
            CreateGenericClass("System.Collections.Generic", "Stack`1", {ScriptRuntime::ClassOf<T>()},
                               static_cast<int32_t>(sizeof(Stack)), &ConstructAt<Stack>);
        if (cls == nullptr)
            return nullptr;
        // Without this slot the array's count would look external, and cycles through the stack
        // would never be freed.
        AddSlot<ScriptRuntime::Ref<Array<T>>>(cls, "_array", MemberOffset(&Stack::m_Array));
        AddInterfaces<Stack, IEnumerable<T>, Collections::IEnumerable>(cls);
        return cls;
    }

    ScriptRuntime::Ref<Array<T>> m_Array; // traced
    int32_t m_Size = 0;
    int32_t m_Version = 0;
};
} // namespace System::Collections::Generic
