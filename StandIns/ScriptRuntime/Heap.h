#pragma once
// The managed heap: allocation of script objects, the per-thread deferred-release lists and safe
// points. Objects die only at safe points: when the last counted reference goes, the object moves
// to the releasing thread's deferred list, and the list is drained when that thread is outside all
// script calls (DrainDeferredReleases) or by the cycle collector. So a fresh object handed to the
// engine, a result of a call, or an object whose method is still running stays valid until then.
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace ScriptRuntime
{
class Class;

// Allocates and constructs an instance of a class without running its script constructor (the
// engine's object creation). For value classes this is a zeroed boxed value. Null for abstract
// classes, interfaces, strings and arrays, and when memory runs out. The new object is owned by the
// calling thread's deferred list until something counts it.
System::Object* AllocateObject(Class* cls);

// Hands one counted reference the caller owns to the calling thread's deferred list.
void DeferRelease(System::Object* object);
// Keeps an object the caller can see alive until the calling thread's next safe point.
inline System::Object* KeepUntilSafePoint(System::Object* object)
{
    if (object)
    {
        AddReference(object);
        DeferRelease(object);
    }
    return object;
}

// Destroys what the calling thread's deferred list holds the last reference of, when the thread is
// at a safe point (no script call or SafePointScope open on it). Returns the number destroyed.
size_t DrainDeferredReleases();
size_t GetDeferredReleaseCount(); // entries waiting on the calling thread
int32_t GetScriptCallDepth();     // script calls and scopes open on the calling thread

namespace Detail
{
// The calling thread's scope depth while its runtime state exists (null before it is made and once it
// is torn down), so that a scope opens and closes in line.
extern thread_local constinit int32_t* t_ScopeDepth;
// Makes the calling thread's state and answers its depth; null while the thread is torn down.
int32_t* CreateScopeDepth();
} // namespace Detail

// Marks a stretch of code during which nothing may be destroyed on this thread (every script call
// runs inside one). The outermost scope does not drain by itself: the engine drains at its own safe
// points (end of an invocation scope it owns, end of frame), after reading results.
class SafePointScope
{
public:
    SafePointScope()
    {
        int32_t* depth = Detail::t_ScopeDepth;
        if (depth == nullptr) [[unlikely]]
            depth = Detail::CreateScopeDepth();
        if (depth != nullptr)
            ++*depth;
    }
    ~SafePointScope()
    {
        if (int32_t* depth = Detail::t_ScopeDepth)
            --*depth;
    }
    SafePointScope(const SafePointScope&) = delete;
    SafePointScope& operator=(const SafePointScope&) = delete;
};

struct HeapStatistics
{
    int64_t liveBytes; // managed objects still allocated, headers included
    int64_t liveObjects;
    int64_t allocatedObjects; // objects allocated since start-up, freed or not: what code allocates
    int64_t trackedObjects; // objects the cycle collector scans
};
HeapStatistics GetHeapStatistics();

namespace Detail
{
// Memory for one object of totalSize bytes (header included): zeroed, 16-aligned, count 1, prefix set.
// Null when memory runs out.
void* AllocateObjectMemory(size_t totalSize);
// The same with the object's bytes left as the memory held them where the block is large (the prefix
// set all the same): for an array of plain values that its maker writes whole before anyone reads it.
void* AllocateUnzeroedObjectMemory(size_t totalSize);
void FreeObjectMemory(void* object);
// Called after the C++ object is constructed: sets the class, checks the layout, registers the object
// with the collector when its class has traced references.
void FinishConstruction(System::Object* object, Class* cls, void* memory);
// The same for an object whose traced references stay null for its whole life (a delegate without a
// target or an invocation list): no cycle runs through it, so it stays out of the collector's registry.
void FinishUntrackedConstruction(System::Object* object, Class* cls, void* memory);
void ExpectConstruction(void* memory);
[[noreturn]] void ThrowOutOfMemory();
[[noreturn]] void ThrowUnregisteredClass();

template <class T> System::Object* ConstructAt(void* memory)
{
    ExpectConstruction(memory);
    return static_cast<System::Object*>(new (memory) T());
}
} // namespace Detail

// Creates a T and runs its script constructor T::Ctor(args...). The returned reference owns the
// object. Script code creates objects only this way.
template <class T, class... Args> Ref<T> New(Args&&... args)
{
    static_assert(ManagedClass<T>, "New<T>: T must be a script class deriving from System::Object");
    static_assert(std::is_same_v<typename T::ScriptSelf, T>, "New<T>: T lacks SCRIPT_CLASS(T, Base)");
    Class* cls = ClassOf<T>();
    if (cls == nullptr)
        Detail::ThrowUnregisteredClass();
    void* memory = Detail::AllocateObjectMemory(sizeof(T) + 16);
    if (memory == nullptr)
        Detail::ThrowOutOfMemory();
    System::Object* object = Detail::ConstructAt<T>(memory);
    Detail::FinishConstruction(object, cls, memory);
    Ref<T> ref = Ref<T>::Adopt(object);
    ref.Get()->Ctor(std::forward<Args>(args)...);
    return ref;
}
} // namespace ScriptRuntime
