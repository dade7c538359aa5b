#pragma once
// The root of every script class. Layout is fixed because engine code and the runtime read it by
// offset: [16-byte hidden prefix][vtable pointer][class record][fields from offset 16...].
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ScriptRuntime
{
class Class;
template <class T> class Ref;

// The hidden 16 bytes in front of every managed object. The count owns the object; the other words
// belong to the cycle collector. Alignment of the object itself stays 16.
struct ObjectPrefix
{
    std::atomic<int32_t> refCount;
    std::atomic<uint32_t> flags;
    uint32_t registryIndex; // slot in the collector's registry while kObjectTracked is set
    int32_t gcRefs;         // collector scratch: references not explained by traced fields
};
static_assert(sizeof(ObjectPrefix) == 16, "the prefix keeps objects 16-byte aligned");

enum ObjectFlags : uint32_t
{
    kObjectTracked = 1u << 0,        // in the collector's registry (its class has traced references)
    kObjectHasWeakHandles = 1u << 1, // weak handles must be cleared before the object is freed
    kObjectReachable = 1u << 2,      // collector scratch
    kObjectDestroying = 1u << 3,     // destructor running or done; counts no longer matter
};
} // namespace ScriptRuntime

namespace System
{
class String;
class Type;

// Script classes derive from Object as their FIRST base (interfaces come after it), declare
// SCRIPT_CLASS(Name, Base) and are registered by their module. Objects exist only in the managed
// heap: create them with ScriptRuntime::New<T>() (script code) or ScriptRuntime::AllocateObject
// (engine), never with new or on the stack. Any thread; counts are atomic.
class Object
{
public:
    virtual ~Object();

    // The class record. Set by the runtime at allocation; engine code reads it through the access layer.
    ScriptRuntime::Class* GetClass() const { return m_Class; }

    // System.Object's virtual members. Defaults: reference identity, the class's full name.
    virtual bool Equals(Object* other);
    virtual int32_t GetHashCode();
    virtual ScriptRuntime::Ref<String> ToString();
    ScriptRuntime::Ref<Type> GetType();

    // The script constructor. C++ constructors of script classes must do nothing observable: the
    // engine allocates objects without running the script constructor and runs it later (or never).
    // New<T>(args...) calls T::Ctor(args...); overrides chain to their base's Ctor explicitly.
    void Ctor() {}

    // Script objects live only in the managed heap.
    static void* operator new(size_t) = delete;
    static void* operator new[](size_t) = delete;
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void* object) noexcept; // reports misuse; the runtime frees objects

protected:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

private:
    friend struct ObjectAccess;
    ScriptRuntime::Class* m_Class;
};
} // namespace System

namespace ScriptRuntime
{
inline ObjectPrefix* PrefixOf(const System::Object* object)
{
    return reinterpret_cast<ObjectPrefix*>(reinterpret_cast<char*>(const_cast<System::Object*>(object)) - 16);
}

// Counted references. AddReference may be called from any thread on an object the caller can
// already see; ReleaseReference never destroys: the last reference moves to the calling thread's
// deferred-release list and the object dies at that thread's next safe point.
inline void AddReference(System::Object* object)
{
    PrefixOf(object)->refCount.fetch_add(1, std::memory_order_relaxed);
}
void ReleaseLastReference(System::Object* object);
inline void ReleaseReference(System::Object* object)
{
    std::atomic<int32_t>& count = PrefixOf(object)->refCount;
    int32_t current = count.load(std::memory_order_relaxed);
    while (current > 1)
    {
        if (count.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            return;
    }
    ReleaseLastReference(object);
}
inline int32_t GetReferenceCount(const System::Object* object)
{
    return PrefixOf(object)->refCount.load(std::memory_order_relaxed);
}
} // namespace ScriptRuntime
