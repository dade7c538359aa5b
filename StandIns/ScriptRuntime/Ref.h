#pragma once
// Ref<T>: a counted reference to a managed object. Use it for every reference that script code
// keeps: fields of script objects (register them so the cycle collector can trace them), array and
// list slots, locals that must outlive a call. In memory it is exactly one object pointer (the
// object's start, also for interfaces), so engine code reads Ref fields and array slots as plain
// object pointers.
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace ScriptRuntime
{
[[noreturn]] void ThrowNullReference();
void* CastToInterface(System::Object* object, Class* interfaceClass);

namespace Detail
{
// A lock per shared Ref location (striped by address). Reading the pointer and counting it happen
// under it, and so does every interlocked store, so no thread counts an object that another thread
// swapped out, released and destroyed in between.
void LockSharedRef(const void* location) noexcept;
void UnlockSharedRef(const void* location) noexcept;
struct SharedRefGuard
{
    explicit SharedRefGuard(const void* location) noexcept : m_Location(location) { LockSharedRef(location); }
    ~SharedRefGuard() { UnlockSharedRef(m_Location); }
    SharedRefGuard(const SharedRefGuard&) = delete;
    SharedRefGuard& operator=(const SharedRefGuard&) = delete;
    const void* m_Location;
};
} // namespace Detail

// Start of the managed object behind a pointer of any managed kind.
template <class T> System::Object* ObjectOf(T* pointer)
{
    if (pointer == nullptr)
        return nullptr;
    if constexpr (ManagedClass<T>)
        return static_cast<System::Object*>(const_cast<std::remove_cv_t<T>*>(pointer));
    else if constexpr (ManagedFacade<T>)
        return reinterpret_cast<System::Object*>(const_cast<std::remove_cv_t<T>*>(pointer));
    else // an interface sub-object: the most-derived object starts with its System::Object base
        return static_cast<System::Object*>(dynamic_cast<void*>(const_cast<std::remove_cv_t<T>*>(pointer)));
}

// The T view of an object the caller knows to be a T.
template <class T> T* ViewAs(System::Object* object)
{
    if (object == nullptr)
        return nullptr;
    if constexpr (ManagedClass<T>)
        return static_cast<T*>(object);
    else if constexpr (ManagedFacade<T>)
        return reinterpret_cast<T*>(object);
    else
        return static_cast<T*>(CastToInterface(object, ClassOf<T>()));
}

template <class T> class Ref
{
public:
    using ElementType = T;

    Ref() noexcept : m_Object(nullptr) {}
    Ref(std::nullptr_t) noexcept : m_Object(nullptr) {}
    Ref(T* pointer) : m_Object(ObjectOf(pointer))
    {
        if (m_Object)
            AddReference(m_Object);
    }
    Ref(const Ref& other) noexcept : m_Object(other.m_Object)
    {
        if (m_Object)
            AddReference(m_Object);
    }
    Ref(Ref&& other) noexcept : m_Object(other.m_Object) { other.m_Object = nullptr; }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
    noexcept : m_Object(other.GetObject())
    {
        if (m_Object)
            AddReference(m_Object);
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(Ref<U>&& other)
    noexcept : m_Object(other.DetachObject()) {}
    // Every managed reference (arrays and interfaces too) converts to a System.Object reference.
    template <class U>
    requires(!std::is_convertible_v<U*, T*> && std::is_same_v<std::remove_cv_t<T>, System::Object>)
        Ref(const Ref<U>& other)
    noexcept : m_Object(other.GetObject())
    {
        if (m_Object)
            AddReference(m_Object);
    }
    ~Ref()
    {
        if (m_Object)
            ReleaseReference(m_Object);
    }

    Ref& operator=(const Ref& other) noexcept
    {
        Assign(other.m_Object);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other)
        {
            System::Object* old = m_Object;
            m_Object = other.m_Object;
            other.m_Object = nullptr;
            if (old)
                ReleaseReference(old);
        }
        return *this;
    }
    Ref& operator=(std::nullptr_t) noexcept
    {
        Assign(nullptr);
        return *this;
    }
    Ref& operator=(T* pointer)
    {
        Assign(ObjectOf(pointer));
        return *this;
    }

    // A reference that owns the count the caller hands over (no increment).
    static Ref Adopt(System::Object* object) noexcept
    {
        Ref ref;
        ref.m_Object = object;
        return ref;
    }
    static Ref FromObject(System::Object* object) noexcept // the caller knows the object is a T
    {
        Ref ref;
        ref.Assign(object);
        return ref;
    }

    T* Get() const { return ViewAs<T>(m_Object); }
    System::Object* GetObject() const noexcept { return m_Object; }
    System::Object* DetachObject() noexcept
    {
        System::Object* object = m_Object;
        m_Object = nullptr;
        return object;
    }

    // A member call through a null reference raises System.NullReferenceException.
    T* operator->() const
    {
        if (m_Object == nullptr)
            ThrowNullReference();
        return Get();
    }
    T& operator*() const { return *operator->(); }

    // Script null test: for classes with engine-null semantics (ScriptNullSemantics, the wrappers
    // of engine objects) a reference whose native object is gone tests false, as in script code.
    explicit operator bool() const { return !IsScriptNull(); }
    bool IsScriptNull() const
    {
        if (m_Object == nullptr)
            return true;
        if constexpr (requires { typename T::ScriptNullSemantics; })
            return Get()->IsNativeObjectGone();
        else
            return false;
    }
    // Plain reference test, never consults the engine.
    bool IsNull() const noexcept { return m_Object == nullptr; }

    void Reset() noexcept { Assign(nullptr); }

    // Interlocked access to a Ref shared between threads (a field that several threads update). Only
    // these two touch such a field while other threads may: a plain assignment there is a race.
    Ref LoadAtomic() const noexcept
    {
        System::Object* object;
        {
            Detail::SharedRefGuard guard(&m_Object);
            object = std::atomic_ref<System::Object*>(const_cast<System::Object*&>(m_Object))
                         .load(std::memory_order_acquire);
            if (object)
                AddReference(object);
        }
        return Adopt(object);
    }
    // Interlocked.CompareExchange: stores value when the reference still is comparand and returns
    // what it held before (compare to comparand to see whether the store happened). The stored
    // value gains a count; the replaced value's count passes to the result.
    Ref CompareExchange(const Ref& value, const Ref& comparand) noexcept
    {
        System::Object* desired = value.m_Object;
        if (desired)
            AddReference(desired);
        System::Object* expected = comparand.m_Object;
        bool stored;
        {
            Detail::SharedRefGuard guard(&m_Object);
            stored = std::atomic_ref<System::Object*>(m_Object).compare_exchange_strong(
                expected, desired, std::memory_order_acq_rel, std::memory_order_acquire);
            if (!stored && expected)
                AddReference(expected); // the result's count, taken while the field still holds its own
        }
        if (!stored && desired)
            ReleaseReference(desired);
        return Adopt(expected);
    }

    friend bool operator==(const Ref& ref, std::nullptr_t) { return ref.IsScriptNull(); }
    template <class U> friend bool operator==(const Ref& a, const Ref<U>& b) noexcept
    {
        return a.GetObject() == b.GetObject();
    }
    friend bool operator==(const Ref& a, const T* b) { return a.GetObject() == ObjectOf(b); }

private:
    void Assign(System::Object* object) noexcept
    {
        if (object)
            AddReference(object);
        System::Object* old = m_Object;
        m_Object = object;
        if (old)
            ReleaseReference(old);
    }

    System::Object* m_Object;
};

static_assert(sizeof(Ref<System::Object>) == sizeof(void*), "a Ref is exactly one object pointer in memory");

// Interlocked.CompareExchange(ref location, value, comparand) over a counted reference.
template <class T> Ref<T> CompareExchange(Ref<T>& location, const Ref<T>& value, const Ref<T>& comparand) noexcept
{
    return location.CompareExchange(value, comparand);
}

template <class T> struct IsRef : std::false_type
{
};
template <class T> struct IsRef<Ref<T>> : std::true_type
{
};

// A delegate's reference parameter (Action<Ref<Foo>>) has the class of what it refers to.
template <class T> struct ClassTraits<Ref<T>>
{
    static Class* Get() { return ClassOf<T>(); }
};

// How a T is stored in a managed slot (array element, list item, field): managed types by Ref,
// everything else by value.
template <class T> struct StorageOfTraits
{
    using Type = T;
};
template <ManagedType T> struct StorageOfTraits<T>
{
    using Type = Ref<T>;
};
template <class T> using StorageOf = typename StorageOfTraits<T>::Type;
} // namespace ScriptRuntime
