#pragma once
// System.Collections.Generic.List<T>: items array at offset 16, count at 24 (the engine fills lists
// through these offsets). Elements of script types are stored as counted references.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Field.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace ScriptRuntime
{
namespace Detail
{
// The list class of an element class; its fields "_items" (the items array, 16), "_size" (24) and
// "_version" (28) are registered so that the engine finds them by name and offset.
Class* GetListClass(Class* elementClass, ObjectFactory factory, TypeResolver itemsType);
template <class T> Type* ListItemsType()
{
    Class* items = ClassOf<System::Array<T>>();
    return items != nullptr ? items->GetType() : nullptr;
}
[[noreturn]] void ThrowCollectionModified();

template <class E> bool ElementsEqual(const E& a, const E& b)
{
    if constexpr (IsRef<E>::value)
    {
        if (a.GetObject() == b.GetObject())
            return true;
        if (a.IsNull() || b.IsNull())
            return false;
        return a.GetObject()->Equals(b.GetObject());
    }
    else if constexpr (requires { a == b; })
        return a == b;
    else
        return std::memcmp(&a, &b, sizeof(E)) == 0;
}
} // namespace Detail
} // namespace ScriptRuntime

namespace System::Collections::Generic
{
template <class T> class List final : public Object
{
public:
    using ScriptSelf = List;
    using ScriptBase = Object;
    using Element = ScriptRuntime::StorageOf<T>;
    static ScriptRuntime::Class* StaticClass()
    {
        static_assert(!ScriptRuntime::IsRef<T>::value, "use List<Foo>, not List<Ref<Foo>>: references are implied");
        static ScriptRuntime::Class* const s_Class =
            ScriptRuntime::Detail::GetListClass(ScriptRuntime::ClassOf<T>(), &ScriptRuntime::Detail::ConstructAt<List>,
                                                &ScriptRuntime::Detail::ListItemsType<T>);
        return s_Class;
    }

    void Ctor() { Object::Ctor(); }
    void Ctor(int32_t capacity)
    {
        if (capacity < 0)
            ScriptRuntime::ThrowArgumentOutOfRange("capacity");
        if (capacity > 0)
            m_Items = Array<T>::New(capacity);
    }

    int32_t Count() const { return m_Count; }
    // Changes with every change of the elements (as enumerations see them): a copy kept of the list
    // is current while its version is.
    int32_t Version() const { return m_Version; }
    int32_t Capacity() const { return m_Items.IsNull() ? 0 : m_Items.Get()->Length(); }
    // Room for capacity elements without growing again (ArgumentOutOfRangeException below 0); the capacity.
    int32_t EnsureCapacity(int32_t capacity)
    {
        if (capacity < 0)
            ScriptRuntime::ThrowArgumentOutOfRange("capacity");
        if (capacity > Capacity())
            ScriptRuntime::Detail::GrowArray(m_Items, m_Count, capacity, 4);
        return Capacity();
    }
    // EnsureCapacity for a caller that fills the room it takes through AppendSlots: a grown array's
    // slots past the count start unzeroed (plain values past the count are never read, see Clear, and
    // ItemsArray's callers read only the first Count()), so a large fill is written once, not twice.
    int32_t EnsureCapacityUnzeroed(int32_t capacity)
    {
        static_assert(std::is_trivially_copyable_v<Element>, "slots of traced elements would hold garbage references");
        if (capacity < 0)
            ScriptRuntime::ThrowArgumentOutOfRange("capacity");
        if (capacity > Capacity())
            ScriptRuntime::Detail::GrowPlainArray(m_Items, m_Count, capacity, 4);
        return Capacity();
    }

    Element& operator[](int32_t index)
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_Count))
            ScriptRuntime::ThrowArgumentOutOfRange("index");
        return m_Items.Get()->Data()[index];
    }
    const Element& operator[](int32_t index) const { return const_cast<List*>(this)->operator[](index); }
    // Setting through the indexer counts as a change for enumerations in progress.
    void Set(int32_t index, const Element& value)
    {
        (*this)[index] = value;
        ++m_Version;
    }

    void Add(const Element& value)
    {
        if (m_Count == Capacity())
            Grow(m_Count + 1);
        m_Items.Get()->Data()[m_Count++] = value;
        ++m_Version;
    }
    // The count elements at items appended, with one growth and one change for enumerations (the
    // engine's bulk form of Add; items must not point into this list).
    void Append(const Element* items, int32_t count)
    {
        if (count <= 0)
            return;
        if (count > Capacity() - m_Count)
            Grow(m_Count + count);
        Element* data = m_Items.Get()->Data() + m_Count;
        for (int32_t i = 0; i < count; ++i)
            data[i] = items[i];
        m_Count += count;
        ++m_Version;
    }
    // Grows the list by count elements and answers the first of them for the caller to write, with
    // one growth and one change for enumerations; plain values only, unspecified until written.
    Element* AppendSlots(int32_t count)
    {
        static_assert(std::is_trivially_copyable_v<Element>, "slots of traced elements would hold garbage references");
        if (count <= 0)
            return nullptr;
        if (count > Capacity() - m_Count)
            Grow(m_Count + count);
        Element* data = m_Items.Get()->Data() + m_Count;
        m_Count += count;
        ++m_Version;
        return data;
    }
    // The array behind the list (null before the first element; longer than the list where capacity is
    // spare): its first Count() elements are the list's, for engine calls that take an array and a count.
    const ScriptRuntime::Ref<Array<T>>& ItemsArray() const { return m_Items; }
    // The list's elements into the start of array, as System.Collections.Generic.List.CopyTo does
    // (ArgumentNullException without an array, ArgumentException when it is shorter than the list).
    void CopyTo(const ScriptRuntime::Ref<Array<T>>& array) const
    {
        if (array.IsNull())
            ScriptRuntime::ThrowArgumentNull("array");
        if (array.Get()->Length() < m_Count)
            ScriptRuntime::ThrowArgument("Destination array was not long enough. Check the destination index, length, and the array's lower bounds.");
        if (m_Count == 0)
            return;
        const Element* from = m_Items.Get()->Data();
        Element* to = array.Get()->Data();
        for (int32_t i = 0; i < m_Count; ++i)
            to[i] = from[i];
    }
    void Insert(int32_t index, const Element& value)
    {
        if (static_cast<uint32_t>(index) > static_cast<uint32_t>(m_Count))
            ScriptRuntime::ThrowArgumentOutOfRange("index");
        if (m_Count == Capacity())
            Grow(m_Count + 1);
        Element* data = m_Items.Get()->Data();
        for (int32_t i = m_Count; i > index; --i)
            data[i] = std::move(data[i - 1]);
        data[index] = value;
        ++m_Count;
        ++m_Version;
    }
    int32_t IndexOf(const Element& value) const
    {
        for (int32_t i = 0; i < m_Count; ++i)
            if (ScriptRuntime::Detail::ElementsEqual(m_Items.Get()->Data()[i], value))
                return i;
        return -1;
    }
    bool Contains(const Element& value) const { return IndexOf(value) >= 0; }
    bool Remove(const Element& value) // the first equal element
    {
        int32_t index = IndexOf(value);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    void RemoveAt(int32_t index)
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_Count))
            ScriptRuntime::ThrowArgumentOutOfRange("index");
        Element* data = m_Items.Get()->Data();
        if constexpr (ScriptRuntime::IsRef<Element>::value)
        {
            // A reference is one pointer and moves as its bytes: the removed one gives up its count (which
            // never destroys at once), the rest slide down by one without touching theirs.
            static_assert(sizeof(Element) == sizeof(System::Object*));
            if (System::Object* removed = data[index].DetachObject())
                ScriptRuntime::ReleaseReference(removed);
            std::memmove(static_cast<void*>(data + index), static_cast<const void*>(data + index + 1),
                         static_cast<size_t>(m_Count - index - 1) * sizeof(Element));
            --m_Count;
            std::memset(static_cast<void*>(data + m_Count), 0, sizeof(Element));
        }
        else
        {
            for (int32_t i = index; i + 1 < m_Count; ++i)
                data[i] = std::move(data[i + 1]);
            data[--m_Count] = Element();
        }
        ++m_Version;
    }
    // The count elements from index on; the rest slide down in one move. A range outside the list raises
    // ArgumentOutOfRangeException (a negative index or count) or ArgumentException.
    void RemoveRange(int32_t index, int32_t count)
    {
        if (index < 0)
            ScriptRuntime::ThrowArgumentOutOfRange("index");
        if (count < 0)
            ScriptRuntime::ThrowArgumentOutOfRange("count");
        if (m_Count - index < count)
            ScriptRuntime::ThrowArgument("Offset and length were out of bounds for the array or count is greater than the number of elements from index to the end of the source collection.");
        if (count == 0)
            return;
        Element* data = m_Items.Get()->Data();
        for (int32_t i = index; i < index + count; ++i)
            data[i] = Element();
        if constexpr (ScriptRuntime::IsRef<Element>::value)
        {
            // The emptied slots hold no count, so the rest moves as its bytes, as in RemoveAt.
            std::memmove(static_cast<void*>(data + index), static_cast<const void*>(data + index + count),
                         static_cast<size_t>(m_Count - index - count) * sizeof(Element));
            std::memset(static_cast<void*>(data + m_Count - count), 0, static_cast<size_t>(count) * sizeof(Element));
        }
        else
        {
            for (int32_t i = index; i + count < m_Count; ++i)
                data[i] = std::move(data[i + count]);
            for (int32_t i = m_Count - count; i < m_Count; ++i)
                data[i] = Element();
        }
        m_Count -= count;
        ++m_Version;
    }
    // Only elements that hold references are reset, so that the list lets go of them; plain values past
    // the count are never read (the runtime's own List<T> clears them the same way).
    void Clear()
    {
        if constexpr (!std::is_trivially_copyable_v<Element>)
        {
            Element* data = m_Count > 0 ? m_Items.Get()->Data() : nullptr;
            for (int32_t i = 0; i < m_Count; ++i)
                data[i] = Element();
        }
        m_Count = 0;
        ++m_Version;
    }

    // Range-for over the list; changing the list during the loop raises InvalidOperationException,
    // as enumerating a list does in script code.
    class Iterator
    {
    public:
        Iterator(const List* list, int32_t index) : m_List(list), m_Index(index), m_Version(list->m_Version) {}
        const Element& operator*() const
        {
            if (m_Version != m_List->m_Version)
                ScriptRuntime::Detail::ThrowCollectionModified();
            return m_List->m_Items.Get()->Data()[m_Index];
        }
        Iterator& operator++()
        {
            if (m_Version != m_List->m_Version)
                ScriptRuntime::Detail::ThrowCollectionModified();
            ++m_Index;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_Index < m_List->m_Count && m_Index != other.m_Index; }

    private:
        const List* m_List;
        int32_t m_Index;
        int32_t m_Version;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, m_Count); }

    ScriptRuntime::Ref<Array<T>> ToArray() const
    {
        ScriptRuntime::Ref<Array<T>> copy = Array<T>::New(m_Count);
        for (int32_t i = 0; i < m_Count; ++i)
            copy.Get()->Data()[i] = m_Items.Get()->Data()[i];
        return copy;
    }

private:
    void Grow(int32_t needed) { ScriptRuntime::Detail::GrowArray(m_Items, m_Count, needed, 4); }

    ScriptRuntime::Ref<Array<T>> m_Items; // 16: traced
    int32_t m_Count = 0;                  // 24
    int32_t m_Version = 0;                // 28
};
} // namespace System::Collections::Generic
