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

// The hidden 16 bytes in front of every managed object. The counts own the object: while
// kObjectOwnerBiased is set every count is in ownerCount, which only the bias owner thread changes
// (plain loads and stores, no locked instructions); otherwise every count is in the shared refCount.
// registryIndex belongs to the cycle collector. Alignment of the object itself stays 16.
struct ObjectPrefix
{
    std::atomic<int32_t> refCount; // the shared count (atomic read-modify-write from any thread)
    std::atomic<uint32_t> flags;
    uint32_t registryIndex;          // slot in the collector's registry while kObjectTracked is set
    std::atomic<int32_t> ownerCount; // the bias owner's counts while kObjectOwnerBiased is set
};
static_assert(sizeof(ObjectPrefix) == 16, "the prefix keeps objects 16-byte aligned");

enum ObjectFlags : uint32_t
{
    kObjectTracked = 1u << 0,        // in the collector's registry (its class has traced references)
    kObjectHasWeakHandles = 1u << 1, // weak handles must be cleared before the object is freed
    kObjectReachable = 1u << 2,      // collector scratch
    kObjectDestroying = 1u << 3,     // destructor running or done; counts no longer matter
    kObjectOwnerBiased = 1u << 4,    // counted in ownerCount by the bias owner thread (see OwnerBias.h)
    kObjectUnbiasing = 1u << 5,      // the bias is being given up: counting waits until the counts moved
};
// Bits 24 to 31 of the flags hold the size class of the object's block (ObjectSlabHeap.h), set once
// at allocation.
constexpr uint32_t kObjectBlockClassShift = 24;
} // namespace ScriptRuntime

namespace System
{
class String;
class Type;

// Script classes derive from Object as their FIRST base (interfaces come after it), declare
// SCRIPT_CLASS(Name, Base) and are registered by their module. Objects exist only in the managed
// heap: create them with ScriptRuntime::New<T>() (script code) or ScriptRuntime::AllocateObject
// (engine), never with new or on the stack. Any thread (see AddReference for the counts).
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
    // System.Object.MemberwiseClone: a new instance of this object's class whose script fields (those
    // of every base class too) hold what this object's hold, references shared, not copied. Members a
    // class keeps outside its registered fields are as its C++ constructor leaves them. Strings and
    // arrays throw NotSupportedException (they have copies of their own).
    ScriptRuntime::Ref<Object> MemberwiseClone();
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

namespace Detail
{
// True on the one thread whose counts on the objects it made are plain stores (the main thread, when
// the platform offers the barrier that makes this safe; see OwnerBias.h).
extern thread_local constinit bool t_IsBiasOwner;
// Gives up an object's bias (any thread) or waits until another thread has given it up; afterwards
// every count is in refCount.
void Unbias(System::Object* object);
// The owner's plain count store raced with another thread giving up the bias: makes the count right.
void SettleOwnerCount(System::Object* object, int32_t delta);
// The owner read a count of 1 or less: its last count goes to its deferred list unchanged, unless the
// bias was given up meanwhile (then the count it read was the moved mark) and refCount decides.
void ReleaseOwnerLastReference(System::Object* object);
} // namespace Detail

// Counted references. AddReference may be called from any thread on an object the caller can
// already see; ReleaseReference never destroys: the last reference moves to the calling thread's
// deferred-release list and the object dies at that thread's next safe point.
inline void AddReference(System::Object* object)
{
    ObjectPrefix* prefix = PrefixOf(object);
    const uint32_t flags = prefix->flags.load(std::memory_order_acquire);
    if (flags & (kObjectOwnerBiased | kObjectUnbiasing))
    {
        if ((flags & kObjectOwnerBiased) && Detail::t_IsBiasOwner)
        {
            const int32_t count = prefix->ownerCount.load(std::memory_order_relaxed);
            prefix->ownerCount.store(count + 1, std::memory_order_release);
            if (prefix->flags.load(std::memory_order_acquire) & kObjectOwnerBiased) [[likely]]
                return;
            Detail::SettleOwnerCount(object, 1);
            return;
        }
        Detail::Unbias(object);
    }
    prefix->refCount.fetch_add(1, std::memory_order_relaxed);
}
void ReleaseLastReference(System::Object* object);
inline void ReleaseReference(System::Object* object)
{
    ObjectPrefix* prefix = PrefixOf(object);
    const uint32_t flags = prefix->flags.load(std::memory_order_acquire);
    if (flags & (kObjectOwnerBiased | kObjectUnbiasing))
    {
        if ((flags & kObjectOwnerBiased) && Detail::t_IsBiasOwner)
        {
            const int32_t count = prefix->ownerCount.load(std::memory_order_relaxed);
            if (count > 1) [[likely]]
            {
                prefix->ownerCount.store(count - 1, std::memory_order_release);
                if (prefix->flags.load(std::memory_order_acquire) & kObjectOwnerBiased) [[likely]]
                    return;
                Detail::SettleOwnerCount(object, -1);
                return;
            }
            Detail::ReleaseOwnerLastReference(object);
            return;
        }
        Detail::Unbias(object);
    }
    std::atomic<int32_t>& count = prefix->refCount;
    int32_t current = count.load(std::memory_order_relaxed);
    while (current > 1)
    {
        if (count.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            return;
    }
    ReleaseLastReference(object);
}
// Every count the object has, wherever it is kept (exact while no other thread changes it).
inline int32_t GetReferenceCount(const System::Object* object)
{
    const ObjectPrefix* prefix = PrefixOf(object);
    for (;;)
    {
        const uint32_t flags = prefix->flags.load(std::memory_order_acquire);
        if (flags & kObjectOwnerBiased)
        {
            const int32_t owner = prefix->ownerCount.load(std::memory_order_acquire);
            if (prefix->flags.load(std::memory_order_acquire) & kObjectOwnerBiased)
                return owner + prefix->refCount.load(std::memory_order_relaxed);
        }
        else if (!(flags & kObjectUnbiasing))
            return prefix->refCount.load(std::memory_order_acquire);
        // The bias is being given up: the owner's counts are on their way to refCount.
    }
}
} // namespace ScriptRuntime
