#pragma once
// One-dimensional managed arrays. Every array object is a ScriptRuntime::ArrayObject: bounds pointer
// at 16 (null), length at 24, elements from 32. Reference elements are counted object pointers.
// Script code uses the typed view System::Array<T>: Ref<System::Array<int>>, Ref<System::Array<Foo>>.
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ScriptRuntime
{
class Class;
[[noreturn]] void ThrowIndexOutOfRange();

class ArrayObject final : public System::Object
{
    SCRIPT_CLASS(ArrayObject, System::Object)

public:
    ~ArrayObject() override; // releases reference elements, destroys value elements

    int64_t GetLength() const { return m_Length; }
    Class* GetElementClass() const;
    int32_t GetElementSize() const;
    char* GetData() { return reinterpret_cast<char*>(this) + 32; }
    const char* GetData() const { return reinterpret_cast<const char*>(this) + 32; }

    // A new zeroed array; the caller owns the returned count (null when memory runs out or the length
    // is negative).
    static ArrayObject* Create(Class* elementClass, int64_t length);
    // The same for an array of plain values (no references, traced or counted) whose maker writes every
    // element before the array reaches anyone else: a large one's elements hold whatever the memory held
    // (the header is set). Any other element class is zeroed as Create does.
    static ArrayObject* CreateUnzeroed(Class* elementClass, int64_t length);
    // Counted store into a reference slot (the slot's old object is released).
    void SetObject(int64_t index, System::Object* object);
    System::Object* GetObject(int64_t index) const
    {
        return reinterpret_cast<System::Object* const*>(GetData())[index];
    }
    // Shows scripts fewer elements of a value-type array than it holds. The caller knows the allocated
    // length, never exceeds it, and sets it back before the array can be freed (the heap's byte count
    // reads the length).
    void SetVisibleLength(int64_t length) { m_Length = static_cast<intptr_t>(length); }

private:
    enum class Fill : uint8_t
    {
        kZeroed,
        kUnzeroed,
    };
    static ArrayObject* CreateFilled(Class* elementClass, int64_t length, Fill fill);

    ArrayObject() = default;
    void* m_Bounds;
    intptr_t m_Length;
};

// For the engine: a new array owned by the calling thread's deferred list.
ArrayObject* NewArray(Class* elementClass, int64_t length);
} // namespace ScriptRuntime

namespace System
{
template <class T> class Array
{
public:
    static constexpr bool kScriptFacade = true;
    using Element = ScriptRuntime::StorageOf<T>;

    static ScriptRuntime::Ref<Array> New(int32_t length)
    {
        static_assert(!ScriptRuntime::IsRef<T>::value, "use Array<Foo>, not Array<Ref<Foo>>: references are implied");
        static_assert(
            ScriptRuntime::ManagedType<T> || std::is_trivially_copyable_v<T> || requires { T::kScriptValueType; },
            "array elements are script types, primitives or script structs");
        ScriptRuntime::ArrayObject* array = ScriptRuntime::ArrayObject::Create(ScriptRuntime::ClassOf<T>(), length);
        if (array == nullptr)
        {
            if (length < 0)
                ScriptRuntime::ThrowIndexOutOfRange();
            ScriptRuntime::Detail::ThrowOutOfMemory();
        }
        return ScriptRuntime::Ref<Array>::Adopt(array);
    }

    // Elements unspecified until written (see ArrayObject::CreateUnzeroed): for a maker that writes all of
    // them next, as a copy does.
    static ScriptRuntime::Ref<Array> NewUnzeroed(int32_t length)
    {
        static_assert(std::is_trivially_copyable_v<Element> && !ScriptRuntime::ManagedType<T>,
                      "only plain values may start unzeroed: a reference slot would hold garbage");
        ScriptRuntime::ArrayObject* array =
            ScriptRuntime::ArrayObject::CreateUnzeroed(ScriptRuntime::ClassOf<T>(), length);
        if (array == nullptr)
        {
            if (length < 0)
                ScriptRuntime::ThrowIndexOutOfRange();
            ScriptRuntime::Detail::ThrowOutOfMemory();
        }
        return ScriptRuntime::Ref<Array>::Adopt(array);
    }

    int32_t Length() const { return static_cast<int32_t>(Object()->GetLength()); }
    Element* Data() { return reinterpret_cast<Element*>(Object()->GetData()); }
    const Element* Data() const { return reinterpret_cast<const Element*>(Object()->GetData()); }
    Element& operator[](int32_t index)
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(Length()))
            ScriptRuntime::ThrowIndexOutOfRange();
        return Data()[index];
    }
    const Element& operator[](int32_t index) const { return const_cast<Array*>(this)->operator[](index); }
    Element* begin() { return Data(); }
    Element* end() { return Data() + Length(); }
    const Element* begin() const { return Data(); }
    const Element* end() const { return Data() + Length(); }

    ScriptRuntime::ArrayObject* Object() { return reinterpret_cast<ScriptRuntime::ArrayObject*>(this); }
    const ScriptRuntime::ArrayObject* Object() const
    {
        return reinterpret_cast<const ScriptRuntime::ArrayObject*>(this);
    }

    Array() = delete; // a view only: arrays come from New or from the engine
};
} // namespace System

namespace ScriptRuntime
{
template <class T> struct ClassTraits<System::Array<T>>
{
    static Class* Get();
};
Class* GetArrayClassOf(Class* elementClass);
template <class T> Class* ClassTraits<System::Array<T>>::Get()
{
    return GetArrayClassOf(ClassOf<T>());
}
} // namespace ScriptRuntime

namespace ScriptRuntime::Detail
{
// Moves the first `count` elements of items into a new array of at least `needed` slots: twice the old
// length, at least `minimum` (the growth of lists and stacks).
template <class T> void GrowArray(Ref<System::Array<T>>& items, int32_t count, int32_t needed, int32_t minimum)
{
    const int32_t length = items.IsNull() ? 0 : items.Get()->Length();
    int32_t capacity = length == 0 ? minimum : length * 2;
    if (capacity < needed)
        capacity = needed;
    Ref<System::Array<T>> grown = System::Array<T>::New(capacity);
    for (int32_t i = 0; i < count; ++i)
        grown.Get()->Data()[i] = static_cast<typename System::Array<T>::Element&&>(items.Get()->Data()[i]);
    items = static_cast<Ref<System::Array<T>>&&>(grown);
}

// GrowArray for plain values whose slots past count nobody reads until they are written: the new array
// starts unzeroed and takes the first count elements in one copy.
template <class T> void GrowPlainArray(Ref<System::Array<T>>& items, int32_t count, int32_t needed, int32_t minimum)
{
    const int32_t length = items.IsNull() ? 0 : items.Get()->Length();
    int32_t capacity = length == 0 ? minimum : length * 2;
    if (capacity < needed)
        capacity = needed;
    Ref<System::Array<T>> grown = System::Array<T>::NewUnzeroed(capacity);
    if (count > 0)
        std::memcpy(grown.Get()->Data(), items.Get()->Data(), sizeof(typename System::Array<T>::Element) * static_cast<size_t>(count));
    items = static_cast<Ref<System::Array<T>>&&>(grown);
}
} // namespace ScriptRuntime::Detail
