#pragma once
// Reference-counted base of objects with several owners: the memory label the object was
// allocated with and a 32-bit count that starts at 1. AddRef adds one (or a given count); Release
// subtracts one (or a given count) and the release that reaches 0 hands the object to its factory, which destroys it and
// frees it with the stored label. With kThreadSafe the count changes atomically, so references may be
// taken and dropped on several threads; the last release is fenced before the object is destroyed.
//
// T derives from SharedObject<T, ...> (usually through ThreadSharedObject) and has its own
// virtual table first when it is polymorphic, so the label and count follow the table pointer.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

// Destroys a shared object whose count dropped to 0 and frees it with its label.
template <class T> struct SharedObjectFactory
{
    static void Destroy(T* object, MemLabelId label)
    {
        object->~T(); // virtual when T's destructor is: the most derived object is destroyed
        FreeWithLabel(static_cast<void*>(object), label);
    }
};

template <class T, bool kThreadSafe, class Factory = SharedObjectFactory<T>> class SharedObject
{
public:
    explicit SharedObject(MemLabelId label) : m_MemLabel(label), m_RefCount(1) {}
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    void AddRef() const { AddRef(1); }
    // count references in one step (count > 0).
    void AddRef(int32_t count) const
    {
        if constexpr (kThreadSafe)
            m_RefCount.fetch_add(count, std::memory_order_relaxed);
        else
            m_RefCount += count;
    }

    // The object must not be touched after the release that destroys it.
    void Release() const { Release(1); }
    // count of the caller's references dropped in one step (0 < count <= the references it holds).
    void Release(int32_t count) const
    {
        if constexpr (kThreadSafe)
        {
            // Release for the owners that stay, acquire for the last one: every other owner's last writes
            // happen before the destructor runs. (An acquire in the decrement, not a fence after it:
            // ThreadSanitizer sees atomic operations but not fences.)
            if (m_RefCount.fetch_sub(count, std::memory_order_acq_rel) != count)
                return;
        }
        else if ((m_RefCount -= count) != 0)
            return;
        Destroy();
    }

    int32_t GetRefCount() const
    {
        if constexpr (kThreadSafe)
            return m_RefCount.load(std::memory_order_relaxed);
        else
            return m_RefCount;
    }
    MemLabelId GetMemLabel() const { return m_MemLabel; }

protected:
    ~SharedObject() = default; // destroyed only through Release

private:
    template <class U, class F> friend void AtomicAddRef(const SharedObject<U, true, F>* object);
    template <class U, class F> friend void AtomicRelease(const SharedObject<U, true, F>* object);

    void Destroy() const
    {
        T* self = static_cast<T*>(const_cast<SharedObject*>(this));
        Factory::Destroy(self, m_MemLabel);
    }

    MemLabelId m_MemLabel;
    mutable std::conditional_t<kThreadSafe, std::atomic<int32_t>, int32_t> m_RefCount;
};

// The thread-safe form, for objects shared between threads.
template <class T, class Factory = SharedObjectFactory<T>>
class ThreadSharedObject : public SharedObject<T, true, Factory>
{
public:
    explicit ThreadSharedObject(MemLabelId label) : SharedObject<T, true, Factory>(label) {}

protected:
    ~ThreadSharedObject() = default;
};

// Adds 1 to a thread-shared object's count with a full barrier (sequentially consistent), for
// counts whose changes must also order the caller's other memory operations. Null does nothing.
template <class T, class Factory> void AtomicAddRef(const SharedObject<T, true, Factory>* object)
{
    if (object != nullptr)
        object->m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

// Subtracts 1 with a full barrier; when the new count is below 1 the object destroys itself (its
// factory, with the stored label) on this thread. The object must not be touched afterwards. Null
// does nothing.
template <class T, class Factory> void AtomicRelease(const SharedObject<T, true, Factory>* object)
{
    if (object == nullptr)
        return;
    if (object->m_RefCount.fetch_sub(1, std::memory_order_seq_cst) - 1 < 1)
        object->Destroy();
}
