#pragma once
// The generic collection interfaces of the class library (IEnumerable<T>, IEnumerator<T>, ICollection<T>,
// IReadOnlyDictionary<K, V>, IEqualityComparer<T>, IEquatable<T>, IComparable<T>) and
// EqualityComparer<T>.Default. Each instance of an interface gets its class record on first use, as
// List<T> does. Elements travel as they are stored (StorageOf<T>: references as Ref<T>).
//
// C++ cannot give one class two GetEnumerator()s that differ in their result alone, so the typed one is
// GetTypedEnumerator() here (registered as "GetEnumerator") and IEnumerable<T> answers the untyped one
// with it; in the same way IEnumerator<T> answers the untyped GetCurrent() with a box of get_Current().
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/Enumerator.h"
#include "StandIns/ScriptRuntime/Field.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace ScriptRuntime::Detail
{
[[noreturn]] void ThrowCollectionModified();
// The class record of one instance of a generic interface; null while a type argument is unregistered.
Class* CreateGenericInterfaceClass(const char* nameSpace, const char* name, std::initializer_list<Class*> arguments,
                                   std::initializer_list<Class*> extends);
// The class record of one instance of a generic class of the core library.
Class* CreateGenericClass(const char* nameSpace, const char* name, std::initializer_list<Class*> arguments,
                          int32_t instanceSize, ObjectFactory factory);
// The class record of one instance of a generic value type of the core library.
Class* CreateGenericValueClass(const char* nameSpace, const char* name, std::initializer_list<Class*> arguments,
                               int32_t valueSize, ValueDestroyFn destroy);
// Declares a slot of a class made at run time: a field of the slot's type, traced when it holds
// references (offsets as ClassBuilder's: for value types as in a boxed copy).
void AddRuntimeField(Class* cls, const char* name, TypeResolver type, int32_t offset);
void AddTracedSlot(Class* cls, int32_t offset);
void AddEmbeddedSlot(Class* cls, int32_t offset, Class* (*valueClass)());
Type* ResolveClassType(Class* cls);

template <class M> Type* SlotType()
{
    Class* cls = ClassOf<M>();
    return cls != nullptr ? cls->GetType() : nullptr;
}
// A field of type M at offset: traced when M is a Ref, its references traced when M is a script struct.
template <class M> void AddSlot(Class* cls, const char* name, int32_t offset)
{
    AddRuntimeField(cls, name, &SlotType<M>, offset);
    if constexpr (IsRef<M>::value)
        AddTracedSlot(cls, offset);
    else if constexpr (ScriptStruct<M>)
        AddEmbeddedSlot(cls, offset, &ClassOf<M>);
}

template <class C, class I> void* CastTo(System::Object* object)
{
    return static_cast<I*>(static_cast<C*>(object));
}
// Lists interfaces C implements, each with its cast (the interfaces they extend too, when listed).
template <class C, class... I> void AddInterfaces(Class* cls)
{
    (cls->AddInterface(ClassOf<I>(), &CastTo<C, I>), ...);
}

// An element as System.Object: references as they are, values boxed.
template <class E> Ref<System::Object> BoxElement(const E& element)
{
    if constexpr (IsRef<E>::value)
        return Ref<System::Object>(element);
    else
        return Box(element);
}

// The default hash of a stored element: the object's GetHashCode, a script struct's own, the value of
// integers and enums, the bits of other plain values. Null references raise ArgumentNullException
// (callers that accept null check first).
[[noreturn]] void ThrowNullKey();
template <class E> int32_t DefaultHash(const E& element)
{
    if constexpr (IsRef<E>::value)
    {
        if (element.IsNull())
            ThrowNullKey();
        return element.GetObject()->GetHashCode();
    }
    else if constexpr (requires { element.GetHashCode(); })
        return element.GetHashCode();
    else if constexpr (std::is_integral_v<E> || std::is_enum_v<E>)
    {
        if constexpr (sizeof(E) <= 4)
            return static_cast<int32_t>(element);
        else
            return static_cast<int32_t>(static_cast<uint64_t>(element)) ^
                   static_cast<int32_t>(static_cast<uint64_t>(element) >> 32);
    }
    else
    {
        if constexpr (std::is_floating_point_v<E>)
            if (element == E(0))
                return 0; // 0 and -0 are equal, so they hash alike
        return HashBytes(&element, sizeof(E));
    }
}
// The default equality: a script struct's Equals, else what a list compares elements by (reference
// identity or Object.Equals, ==, the bytes).
template <class E> bool DefaultEquals(const E& a, const E& b)
{
    if constexpr (!IsRef<E>::value && requires { a.Equals(b); })
        return a.Equals(b);
    else
        return ElementsEqual(a, b);
}
} // namespace ScriptRuntime::Detail

namespace System
{
// Equality with another object of the same class. Script structs cannot carry a C++ interface (their
// bytes are their boxed data): an Equals(const T&) member of theirs serves EqualityComparer<T>.Default.
template <class T> class IEquatable
{
public:
    using ScriptSelf = IEquatable;
    static constexpr bool kScriptInterface = true;
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class =
            ScriptRuntime::Detail::CreateGenericInterfaceClass("System", "IEquatable`1", {ScriptRuntime::ClassOf<T>()}, {});
        return s_Class;
    }
    virtual ~IEquatable() = default;
    virtual bool Equals(const ScriptRuntime::Ref<T>& other) = 0;
};

// Ordering against another object of the same class: negative before, 0 alike, positive after.
template <class T> class IComparable
{
public:
    using ScriptSelf = IComparable;
    static constexpr bool kScriptInterface = true;
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class = ScriptRuntime::Detail::CreateGenericInterfaceClass(
            "System", "IComparable`1", {ScriptRuntime::ClassOf<T>()}, {});
        return s_Class;
    }
    virtual ~IComparable() = default;
    virtual int32_t CompareTo(const ScriptRuntime::Ref<T>& other) = 0;
};
} // namespace System

namespace System::Collections::Generic
{
template <class T> class IEnumerator : public Collections::IEnumerator, public IDisposable
{
public:
    using ScriptSelf = IEnumerator;
    using Element = ScriptRuntime::StorageOf<T>;
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class = ScriptRuntime::Detail::CreateGenericInterfaceClass(
            "System.Collections.Generic", "IEnumerator`1", {ScriptRuntime::ClassOf<T>()},
            {ScriptRuntime::ClassOf<Collections::IEnumerator>(), ScriptRuntime::ClassOf<IDisposable>()});
        return s_Class;
    }
    virtual Element get_Current() = 0;
    ScriptRuntime::Ref<Object> GetCurrent() override { return ScriptRuntime::Detail::BoxElement(get_Current()); }
    void Dispose() override {}
};

template <class T> class IEnumerable : public Collections::IEnumerable
{
public:
    using ScriptSelf = IEnumerable;
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class = ScriptRuntime::Detail::CreateGenericInterfaceClass(
            "System.Collections.Generic", "IEnumerable`1", {ScriptRuntime::ClassOf<T>()},
            {ScriptRuntime::ClassOf<Collections::IEnumerable>()});
        return s_Class;
    }
    SCRIPT_NAME("GetEnumerator") virtual ScriptRuntime::Ref<IEnumerator<T>> GetTypedEnumerator() = 0;
    ScriptRuntime::Ref<Collections::IEnumerator> GetEnumerator() override { return GetTypedEnumerator(); }
};

template <class T> class ICollection : public IEnumerable<T>
{
public:
    using ScriptSelf = ICollection;
    using Element = ScriptRuntime::StorageOf<T>;
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class = ScriptRuntime::Detail::CreateGenericInterfaceClass(
            "System.Collections.Generic", "ICollection`1", {ScriptRuntime::ClassOf<T>()},
            {ScriptRuntime::ClassOf<IEnumerable<T>>()});
        return s_Class;
    }
    virtual int32_t get_Count() = 0;
    virtual bool get_IsReadOnly() { return false; }
    // ICollection<T>.Add, apart from the Add of implementing classes that answer more (HashSet's bool).
    SCRIPT_NAME("Add") virtual void AddItem(const Element& item) = 0;
    virtual bool Contains(const Element& item) = 0;
    virtual bool Remove(const Element& item) = 0;
    virtual void Clear() = 0;
};

template <class T> class IEqualityComparer
{
public:
    using ScriptSelf = IEqualityComparer;
    using Element = ScriptRuntime::StorageOf<T>;
    static constexpr bool kScriptInterface = true;
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class = ScriptRuntime::Detail::CreateGenericInterfaceClass(
            "System.Collections.Generic", "IEqualityComparer`1", {ScriptRuntime::ClassOf<T>()}, {});
        return s_Class;
    }
    virtual ~IEqualityComparer() = default;
    virtual bool Equals(const Element& x, const Element& y) = 0;
    virtual int32_t GetHashCode(const Element& value) = 0;
};

// EqualityComparer<T>.Default: the element's own equality (Object.Equals and GetHashCode, a struct's
// Equals, the value of primitives). Script classes derive from it to compare otherwise.
template <class T> class EqualityComparer : public Object, public IEqualityComparer<T>
{
public:
    using ScriptSelf = EqualityComparer;
    using ScriptBase = Object;
    using Element = ScriptRuntime::StorageOf<T>;
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class = DefineClass();
        return s_Class;
    }
    // One shared instance per element type, kept for the process.
    static EqualityComparer* get_Default()
    {
        static EqualityComparer* const s_Default =
            static_cast<EqualityComparer*>(ScriptRuntime::New<EqualityComparer>().DetachObject());
        return s_Default;
    }

    using Object::Equals;
    using Object::GetHashCode;
    bool Equals(const Element& x, const Element& y) override
    {
        if constexpr (ScriptRuntime::IsRef<Element>::value)
            if (x.IsNull() || y.IsNull())
                return x.IsNull() && y.IsNull();
        return ScriptRuntime::Detail::DefaultEquals(x, y);
    }
    int32_t GetHashCode(const Element& value) override
    {
        if constexpr (ScriptRuntime::IsRef<Element>::value)
            if (value.IsNull())
                return 0;
        return ScriptRuntime::Detail::DefaultHash(value);
    }

private:
    static ScriptRuntime::Class* DefineClass()
    {
        ScriptRuntime::Class* cls = ScriptRuntime::Detail::CreateGenericClass(
            "System.Collections.Generic", "EqualityComparer`1", {ScriptRuntime::ClassOf<T>()},
            static_cast<int32_t>(sizeof(EqualityComparer)), &ScriptRuntime::Detail::ConstructAt<EqualityComparer>);
        if (cls != nullptr)
            ScriptRuntime::Detail::AddInterfaces<EqualityComparer, IEqualityComparer<T>>(cls);
        return cls;
    }
};

template <class K, class V> class IReadOnlyDictionary;
template <class K, class V> struct KeyValuePair;
} // namespace System::Collections::Generic
