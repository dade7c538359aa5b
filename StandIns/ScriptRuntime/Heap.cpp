#include "StandIns/ScriptRuntime/Heap.h"

#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/ObjectSlabHeap.h"
#include "StandIns/ScriptRuntime/OwnerBias.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/ThreadState.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace System
{
struct ObjectAccess
{
    static void SetClass(Object* object, ScriptRuntime::Class* cls) { object->m_Class = cls; }
};
} // namespace System

namespace ScriptRuntime
{
namespace Detail
{
// A drain decides on its deferred counts this many at a time (a round): the frames of every thread are
// read once for the round's objects, and those that die leave the collector's registry together.
constexpr size_t kDrainRound = 64;
void DestroyMarkedObjects(System::Object* const* objects, const uint32_t* flags, size_t count);

// Blocks of objects a drain destroyed one at a time, freed together: a run of them in one bitmap word of
// another thread's slab costs one atomic OR rather than one a block.
class PendingFrees
{
public:
    void Add(FreedBlock block)
    {
        if (m_Count == kDrainRound)
            Flush();
        m_Blocks[m_Count++] = block;
    }
    void Flush();

private:
    FreedBlock m_Blocks[kDrainRound];
    size_t m_Count = 0;
};
void DestroyMarkedObject(System::Object* object, uint32_t flags);
// DestroyMarkedObject with the block joining frees, which the caller flushes, rather than freed at once.
void DestroyMarkedObject(System::Object* object, uint32_t flags, PendingFrees& frees);
} // namespace Detail

namespace HeapCpp
{
struct ThreadStateOwner
{
    ~ThreadStateOwner();
};

thread_local ThreadState* t_State = nullptr;

// Every live thread state, for the frame-target roots; the count lets a lone thread skip the lock.
std::mutex s_StatesMutex;
RuntimeVector<ThreadState*>* s_States = nullptr; // under s_StatesMutex
std::atomic<int32_t> s_StateCount{0};

// Adds an allocation (positive) or a release (negative) to the heap statistics: to the calling
// thread's share when it has a state, else straight to the runtime's totals.
void CountLive(ThreadState* state, int64_t bytes, int64_t objects)
{
    if (state == nullptr)
    {
        RuntimeState& runtime = GetRuntimeState();
        runtime.liveBytes.fetch_add(bytes, std::memory_order_relaxed);
        runtime.liveObjects.fetch_add(objects, std::memory_order_relaxed);
        if (objects > 0)
            runtime.allocatedObjects.fetch_add(objects, std::memory_order_relaxed);
        return;
    }
    state->liveBytes.store(state->liveBytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    state->liveObjects.store(state->liveObjects.load(std::memory_order_relaxed) + objects, std::memory_order_relaxed);
    if (objects > 0)
        state->allocatedObjects.store(state->allocatedObjects.load(std::memory_order_relaxed) + objects,
                                      std::memory_order_relaxed);
}

void AddState(ThreadState* state)
{
    std::lock_guard<std::mutex> lock(s_StatesMutex);
    if (s_States == nullptr)
    {
        void* memory = AllocateWithLabel(sizeof(RuntimeVector<ThreadState*>), kRuntimeLabel,
                                         alignof(RuntimeVector<ThreadState*>), __FILE__, __LINE__);
        s_States = new (memory) RuntimeVector<ThreadState*>();
    }
    s_States->push_back(state);
    s_StateCount.fetch_add(1, std::memory_order_relaxed);
}

void RemoveState(ThreadState* state)
{
    std::lock_guard<std::mutex> lock(s_StatesMutex);
    if (s_States == nullptr)
        return;
    auto it = std::find(s_States->begin(), s_States->end(), state);
    if (it != s_States->end())
    {
        RuntimeState& runtime = GetRuntimeState();
        runtime.liveBytes.fetch_add(state->liveBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
        runtime.liveObjects.fetch_add(state->liveObjects.load(std::memory_order_relaxed), std::memory_order_relaxed);
        runtime.allocatedObjects.fetch_add(state->allocatedObjects.load(std::memory_order_relaxed),
                                           std::memory_order_relaxed);
        s_States->erase(it);
        s_StateCount.fetch_sub(1, std::memory_order_relaxed);
    }
}
thread_local bool t_TornDown = false;
thread_local void* t_ExpectedConstruction = nullptr;
thread_local ThreadStateOwner t_Owner;

void RemoveThreadRecord(Thread* record)
{
    if (record == nullptr)
        return;
    RuntimeState& runtime = GetRuntimeState();
    std::lock_guard<std::mutex> lock(runtime.metadataMutex);
    auto it = std::find(runtime.threads.begin(), runtime.threads.end(), record);
    if (it != runtime.threads.end())
        runtime.threads.erase(it);
    FreeWithLabel(record, kRuntimeLabel);
}

// Whatever the state still defers dies now, whatever its depth says.
void TearDownState(bool ending)
{
    ThreadState* state = t_State;
    if (state == nullptr)
        return;
    state->depth = 0;
    DrainDeferredReleases();
    t_TornDown = ending;
    t_State = nullptr;
    t_CurrentThreadState = nullptr;
    Detail::t_ScopeDepth = nullptr;
    RemoveState(state);
    RemoveThreadRecord(state->record);
    ReleaseObjectSlabs(&state->blocks);
    state->~ThreadState();
    FreeWithLabel(state, kRuntimeLabel);
}

ThreadStateOwner::~ThreadStateOwner()
{
    TearDownState(true);
}

bool g_ReportedOverRelease = false;

// The bias owner's drain meeting an object biased to it whose one count is the deferred one: a single
// exchange of the flags, from biased to destroying, ends it without moving its counts to refCount
// first. A thread that meets the object afterwards finds it unbiased with refCount 0, which reads as
// dying (a weak handle gives null); a thread that began giving up the bias first makes the exchange
// fail, and the general path decides. False when the object was not destroyed here.
bool TryDestroyOwnLast(System::Object* object)
{
    if (!Detail::t_IsBiasOwner)
        return false;
    ObjectPrefix* prefix = PrefixOf(object);
    uint32_t flags = prefix->flags.load(std::memory_order_acquire);
    if ((flags & (kObjectOwnerBiased | kObjectUnbiasing)) != kObjectOwnerBiased ||
        prefix->ownerCount.load(std::memory_order_relaxed) != 1 || IsFrameTargetOnAnyThread(object))
        return false;
    if (!prefix->flags.compare_exchange_strong(flags, (flags & ~kObjectOwnerBiased) | kObjectDestroying,
                                               std::memory_order_acq_rel))
        return false;
    Detail::DestroyMarkedObject(object, flags);
    return true;
}

// Before the drain decides on a deferred count: a biased object the owner still counts elsewhere just
// loses that count (false: nothing more to do); any other object has all its counts in refCount on
// return (true), so the decision below is the same atomic one for every object.
bool SettleBiasForDrain(System::Object* object)
{
    ObjectPrefix* prefix = PrefixOf(object);
    const uint32_t flags = prefix->flags.load(std::memory_order_acquire);
    if (!(flags & (kObjectOwnerBiased | kObjectUnbiasing)))
        return true;
    if ((flags & kObjectOwnerBiased) && Detail::t_IsBiasOwner && prefix->ownerCount.load(std::memory_order_relaxed) > 1)
    {
        ReleaseReference(object);
        return false;
    }
    Detail::Unbias(object);
    return true;
}
} // namespace HeapCpp

void ReleaseThreadState(bool threadEnds)
{
    HeapCpp::TearDownState(threadEnds);
}

ThreadState* GetThreadState()
{
    using namespace HeapCpp;
    if (t_State != nullptr)
        return t_State;
    if (t_TornDown)
        return nullptr;
    (void)&t_Owner; // makes the owner's destructor run at thread end
    void* memory = AllocateWithLabel(sizeof(ThreadState), kRuntimeLabel, alignof(ThreadState), __FILE__, __LINE__);
    t_State = new (memory) ThreadState();
    t_CurrentThreadState = t_State;
    Detail::t_ScopeDepth = &t_State->depth;
    AddState(t_State);
    return t_State;
}

thread_local constinit ThreadState* t_CurrentThreadState = nullptr;
thread_local constinit int32_t* Detail::t_ScopeDepth = nullptr;

namespace HeapCpp
{
// Sets marks[i] when a method runs on objects[i] now, on any thread: one scan of every thread's frames
// under one lock. A draining thread runs no frame itself; with no other thread there is nothing to scan.
void MarkFrameTargets(const System::Object* const* objects, size_t count, bool* marks)
{
    ThreadState* own = t_State;
    if (count == 0 || s_StateCount.load(std::memory_order_relaxed) <= (own != nullptr ? 1 : 0))
        return;
    std::lock_guard<std::mutex> lock(s_StatesMutex);
    for (ThreadState* state : *s_States)
    {
        const int32_t depth =
            std::min(state->publishedDepth.load(std::memory_order_acquire), ThreadState::kMaxRecordedFrames);
        for (int32_t f = 0; f < depth; ++f)
            if (const System::Object* target = state->frameTargets[f].load(std::memory_order_relaxed))
                for (size_t i = 0; i < count; ++i)
                    marks[i] = marks[i] || objects[i] == target;
    }
}
} // namespace HeapCpp

bool IsFrameTargetOnAnyThread(const System::Object* object)
{
    bool mark = false;
    HeapCpp::MarkFrameTargets(&object, 1, &mark);
    return mark;
}

void ForEachFrameTarget(void (*fn)(System::Object* target, void* context), void* context)
{
    using namespace HeapCpp;
    std::lock_guard<std::mutex> lock(s_StatesMutex);
    if (s_States == nullptr)
        return;
    for (ThreadState* state : *s_States)
    {
        const int32_t depth =
            std::min(state->publishedDepth.load(std::memory_order_acquire), ThreadState::kMaxRecordedFrames);
        for (int32_t i = 0; i < depth; ++i)
            if (System::Object* target = state->frameTargets[i].load(std::memory_order_relaxed))
                fn(target, context);
    }
}

namespace Detail
{
void ExpectConstruction(void* memory)
{
    HeapCpp::t_ExpectedConstruction = memory;
}

bool ConsumeExpectedConstruction(void* object)
{
    bool expected = HeapCpp::t_ExpectedConstruction == object;
    HeapCpp::t_ExpectedConstruction = nullptr;
    return expected;
}

namespace HeapAllocation
{
void* AllocateObjectMemoryFilled(size_t totalSize, BlockFill fill)
{
    ThreadState* state = GetThreadState();
    uint32_t sizeClass = 0;
    void* memory = AllocateObjectBlock(state ? &state->blocks : nullptr, totalSize, &sizeClass, fill);
    if (memory == nullptr)
        return nullptr;
    // The counts' setting below reads and keeps the prefix's other fields as zero.
    if (fill != BlockFill::kZeroed)
        std::memset(memory, 0, sizeof(ObjectPrefix));
    InitializeObjectCounts(memory);
    // The object is still unshared: a plain store keeps its block's class beside the count flags.
    std::atomic<uint32_t>& flags = static_cast<ObjectPrefix*>(memory)->flags;
    flags.store(flags.load(std::memory_order_relaxed) | (sizeClass << kObjectBlockClassShift),
                std::memory_order_relaxed);
    HeapCpp::CountLive(state, static_cast<int64_t>(totalSize), 1);
    return static_cast<char*>(memory) + 16;
}
} // namespace HeapAllocation

void* AllocateObjectMemory(size_t totalSize)
{
    return HeapAllocation::AllocateObjectMemoryFilled(totalSize, BlockFill::kZeroed);
}

void* AllocateUnzeroedObjectMemory(size_t totalSize)
{
    return HeapAllocation::AllocateObjectMemoryFilled(totalSize, BlockFill::kUnzeroedWhenLarge);
}

namespace
{
FreedBlock BlockOf(void* object)
{
    return {static_cast<char*>(object) - 16,
            PrefixOf(static_cast<System::Object*>(object))->flags.load(std::memory_order_relaxed) >>
                kObjectBlockClassShift};
}
} // namespace

void FreeObjectMemory(void* object)
{
    const FreedBlock block = BlockOf(object);
    ThreadState* state = t_CurrentThreadState;
    FreeObjectBlock(state ? &state->blocks : nullptr, block.block, block.sizeClass);
}

bool IsTrackedClass(Class* cls)
{
    if (cls->IsArray())
    {
        Class* element = cls->GetElementClass();
        return !element->IsValueType() || element->HasTracedReferences();
    }
    return cls->HasTracedReferences();
}

void FinishUntrackedConstruction(System::Object* object, Class* cls, void* memory)
{
    if (static_cast<void*>(object) != memory)
        FatalErrorString("A script class does not have System::Object as its first base (the object header must "
                         "start the object)");
    System::ObjectAccess::SetClass(object, cls);
}

void FinishConstruction(System::Object* object, Class* cls, void* memory)
{
    FinishUntrackedConstruction(object, cls, memory);
    if (IsTrackedClass(cls))
        RegisterTracked(object);
}

size_t AllocationSizeOf(System::Object* object)
{
    Class* cls = object->GetClass();
    switch (cls->GetKind())
    {
    case ClassKind::String:
        return 16 + StringAllocationSize(static_cast<System::String*>(object)->GetLength());
    case ClassKind::Array:
    {
        ArrayObject* array = static_cast<ArrayObject*>(object);
        return 16 + 32 + static_cast<size_t>(array->GetLength()) * static_cast<size_t>(array->GetElementSize());
    }
    default:
        if (ObjectSizeFn size = cls->GetObjectSize())
            return size(object);
        return 16 + static_cast<size_t>(cls->GetInstanceSize());
    }
}

void PendingFrees::Flush()
{
    ThreadState* state = t_CurrentThreadState;
    FreeObjectBlocks(state ? &state->blocks : nullptr, m_Blocks, m_Count);
    m_Count = 0;
}

// The rest of DestroyObject once kObjectDestroying is set; flags are the ones seen before. free takes
// the object's memory once its destructor ran.
template <class Free> inline void DestroyMarkedObjectWith(System::Object* object, uint32_t flags, Free free)
{
    if (flags & kObjectHasWeakHandles)
        ClearWeakHandlesOf(object);
    if (flags & kObjectTracked)
        UnregisterTracked(object);
    size_t size = AllocationSizeOf(object);
    object->~Object();
    free(object);
    HeapCpp::CountLive(t_CurrentThreadState, -static_cast<int64_t>(size), -1);
}

void DestroyMarkedObject(System::Object* object, uint32_t flags)
{
    DestroyMarkedObjectWith(object, flags, [](System::Object* dead) { FreeObjectMemory(dead); });
}

void DestroyMarkedObject(System::Object* object, uint32_t flags, PendingFrees& frees)
{
    DestroyMarkedObjectWith(object, flags, [&frees](System::Object* dead) { frees.Add(BlockOf(dead)); });
}

void DestroyObject(System::Object* object)
{
    DestroyMarkedObject(object, PrefixOf(object)->flags.fetch_or(kObjectDestroying, std::memory_order_acq_rel));
}

// DestroyMarkedObject for objects dying together, in their order: every one's weak handles read null and
// it leaves the collector's registry (one lock a part) before the first destructor runs.
void DestroyMarkedObjects(System::Object* const* objects, const uint32_t* flags, size_t count)
{
    System::Object* tracked[kDrainRound];
    size_t trackedCount = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (flags[i] & kObjectHasWeakHandles)
            ClearWeakHandlesOf(objects[i]);
        if (flags[i] & kObjectTracked)
            tracked[trackedCount++] = objects[i];
    }
    UnregisterTracked(tracked, trackedCount);
    ThreadState* state = t_CurrentThreadState;
    FreedBlock blocks[kDrainRound];
    for (size_t i = 0; i < count; ++i)
    {
        System::Object* object = objects[i];
        size_t size = AllocationSizeOf(object);
        blocks[i] = BlockOf(object);
        object->~Object();
        HeapCpp::CountLive(state, -static_cast<int64_t>(size), -1);
    }
    FreeObjectBlocks(state ? &state->blocks : nullptr, blocks, count);
}

void ThrowOutOfMemory()
{
    Raise(GetOutOfMemoryException());
}

void ThrowUnregisteredClass()
{
    ThrowInvalidOperation("a script class was used before its module registered it");
}
} // namespace Detail

namespace HeapCpp
{
// Whether the calling thread must not count on the object before its bias is given up: the object is
// biased to another thread, or its bias is being given up now.
bool NeedsUnbias(System::Object* object)
{
    const uint32_t flags = PrefixOf(object)->flags.load(std::memory_order_acquire);
    return (flags & (kObjectOwnerBiased | kObjectUnbiasing)) &&
           !((flags & kObjectOwnerBiased) && Detail::t_IsBiasOwner);
}

// Moves one count the caller owns to the calling thread's deferred list.
void DeferCount(System::Object* object)
{
    if (GetReferenceCount(object) <= 0)
    {
        if (!g_ReportedOverRelease)
        {
            g_ReportedOverRelease = true;
            ErrorString("A script object was released more often than it was referenced (reported once)");
        }
        return;
    }
    ThreadState* state = GetThreadState();
    if (state == nullptr)
        return; // the thread is ending; the object stays allocated rather than dying mid-teardown
    state->deferred.push_back(object);
}
} // namespace HeapCpp

namespace Detail
{
namespace
{
constexpr size_t kSharedRefStripes = 64;
std::array<std::mutex, kSharedRefStripes> g_SharedRefLocks;

std::mutex& SharedRefLockOf(const void* location)
{
    // Neighbouring fields of one object fall on different stripes.
    const uintptr_t address = reinterpret_cast<uintptr_t>(location) >> 3;
    return g_SharedRefLocks[(address ^ (address >> 6)) % kSharedRefStripes];
}
} // namespace

void LockSharedRef(const void* location) noexcept
{
    SharedRefLockOf(location).lock();
}

void UnlockSharedRef(const void* location) noexcept
{
    SharedRefLockOf(location).unlock();
}

void ReleaseOwnerLastReference(System::Object* object)
{
    const uint32_t flags = PrefixOf(object)->flags.load(std::memory_order_acquire);
    if (flags & kObjectOwnerBiased)
    {
        HeapCpp::DeferCount(object); // stays in ownerCount; the drain unbiases the object first
        return;
    }
    if (flags & kObjectUnbiasing)
        Unbias(object); // waits until the counts are in refCount
    ReleaseReference(object);
}
} // namespace Detail

void ReleaseLastReference(System::Object* object)
{
    // The owner's last count stays in ownerCount (the drain unbiases the object). Another thread that
    // comes here while the bias is being given up releases again once the counts are in refCount, which
    // may hold more than this last count.
    if (HeapCpp::NeedsUnbias(object))
    {
        Detail::Unbias(object);
        ReleaseReference(object);
        return;
    }
    HeapCpp::DeferCount(object);
}

void DeferRelease(System::Object* object)
{
    if (HeapCpp::NeedsUnbias(object))
        Detail::Unbias(object);
    HeapCpp::DeferCount(object);
}

System::Object* AllocateObject(Class* cls)
{
    if (cls == nullptr)
        return nullptr;
    System::Object* object = nullptr;
    if (cls->IsValueType())
        object = BoxedValue::Create(cls);
    else if (ObjectFactory factory = cls->GetFactory())
    {
        void* memory = Detail::AllocateObjectMemory(static_cast<size_t>(cls->GetInstanceSize()) + 16);
        if (memory == nullptr)
            return nullptr;
        Detail::ExpectConstruction(memory);
        object = factory(memory);
        Detail::FinishConstruction(object, cls, memory);
    }
    if (object != nullptr)
        ReleaseLastReference(object); // the deferred list owns the first count
    return object;
}

namespace HeapCpp
{
// The destroying mark of an object whose last count the calling thread has just taken, and its flags
// before it. Only an object in the collector's registry or with weak handles has flags another thread
// may change now (the collector's marks, a handle's clearing): it takes an atomic OR. No other thread
// reaches any other object once its last count is gone, so a plain store marks it.
uint32_t MarkDestroying(ObjectPrefix* prefix)
{
    const uint32_t flags = prefix->flags.load(std::memory_order_relaxed);
    if ((flags & (kObjectTracked | kObjectHasWeakHandles)) != 0)
        return prefix->flags.fetch_or(kObjectDestroying, std::memory_order_acq_rel);
    prefix->flags.store(flags | kObjectDestroying, std::memory_order_relaxed);
    return flags;
}

// One deferred count's decision on its own: the object is kept (a method runs on it), destroyed (true),
// or loses the count; the block of a destroyed object that was not biased to this thread joins frees.
// In line: a thread alone runs it for every count of its drain.
[[gnu::always_inline]] inline bool DrainOne(System::Object* object, RuntimeVector<System::Object*>& kept,
                                            Detail::PendingFrees& frees)
{
    if (TryDestroyOwnLast(object))
        return true;
    if (!SettleBiasForDrain(object))
        return false;
    if (PrefixOf(object)->refCount.load(std::memory_order_acquire) == 1 && IsFrameTargetOnAnyThread(object))
    {
        kept.push_back(object);
        return false;
    }
    if (PrefixOf(object)->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    Detail::DestroyMarkedObject(object, MarkDestroying(PrefixOf(object)), frees);
    return true;
}

// What a round first found of an entry's count.
enum class DrainEntry : uint8_t
{
    kOwnLast, // biased to this thread, whose deferred count is its last
    kLast,    // all counts in refCount, the deferred one the last
    kShared,  // others held a count too
};

// Decides on up to kDrainRound deferred counts from the back of the list, as DrainOne would one at a
// time: the round's last counts are checked against every thread's frames in one scan, and what dies
// is destroyed together. An entry whose counts changed since the round read them goes to DrainOne.
size_t DrainRound(ThreadState* state, RuntimeVector<System::Object*>& kept)
{
    System::Object* objects[Detail::kDrainRound];
    DrainEntry entries[Detail::kDrainRound];
    size_t count = 0;
    while (count < Detail::kDrainRound && !state->deferred.empty())
    {
        System::Object* object = state->deferred.back();
        state->deferred.pop_back();
        ObjectPrefix* prefix = PrefixOf(object);
        const uint32_t flags = prefix->flags.load(std::memory_order_acquire);
        if (Detail::t_IsBiasOwner && (flags & (kObjectOwnerBiased | kObjectUnbiasing)) == kObjectOwnerBiased &&
            prefix->ownerCount.load(std::memory_order_relaxed) == 1)
            entries[count] = DrainEntry::kOwnLast;
        else if (!SettleBiasForDrain(object))
            continue;
        else
            entries[count] = prefix->refCount.load(std::memory_order_acquire) == 1 ? DrainEntry::kLast
                                                                                    : DrainEntry::kShared;
        objects[count++] = object;
    }
    bool targets[Detail::kDrainRound] = {};
    if (std::count(entries, entries + count, DrainEntry::kShared) != static_cast<std::ptrdiff_t>(count))
        MarkFrameTargets(objects, count, targets);
    System::Object* dying[Detail::kDrainRound];
    uint32_t dyingFlags[Detail::kDrainRound];
    size_t dyingCount = 0;
    size_t destroyed = 0;
    Detail::PendingFrees frees;
    for (size_t i = 0; i < count; ++i)
    {
        System::Object* object = objects[i];
        ObjectPrefix* prefix = PrefixOf(object);
        if (entries[i] == DrainEntry::kOwnLast && !targets[i])
        {
            // One exchange of the flags, from biased to destroying, ends it without moving its counts to
            // refCount first; a thread that began giving up the bias meanwhile makes it fail.
            uint32_t flags = prefix->flags.load(std::memory_order_acquire);
            if ((flags & (kObjectOwnerBiased | kObjectUnbiasing)) == kObjectOwnerBiased &&
                prefix->flags.compare_exchange_strong(flags, (flags & ~kObjectOwnerBiased) | kObjectDestroying,
                                                      std::memory_order_acq_rel))
            {
                dying[dyingCount] = object;
                dyingFlags[dyingCount++] = flags;
                continue;
            }
        }
        else if (entries[i] == DrainEntry::kLast)
        {
            if (targets[i])
                kept.push_back(object);
            else if (prefix->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            {
                dying[dyingCount] = object;
                dyingFlags[dyingCount++] = MarkDestroying(prefix);
            }
            continue;
        }
        else if (entries[i] == DrainEntry::kShared)
        {
            int32_t current = prefix->refCount.load(std::memory_order_relaxed);
            while (current > 1)
                if (prefix->refCount.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel,
                                                           std::memory_order_relaxed))
                    break;
            if (current > 1)
                continue;
        }
        destroyed += DrainOne(object, kept, frees) ? 1 : 0;
    }
    frees.Flush();
    Detail::DestroyMarkedObjects(dying, dyingFlags, dyingCount);
    return destroyed + dyingCount;
}
} // namespace HeapCpp

size_t DrainDeferredReleases()
{
    ThreadState* state = GetThreadState();
    if (state == nullptr || state->depth > 0 || state->draining)
        return 0;
    state->draining = true;
    size_t destroyed = 0;
    RuntimeVector<System::Object*> kept; // running a method on another thread: they wait for a later drain
    // Last in, first out: what an object's destruction releases is decided next, so a dying tree is taken
    // apart depth first, near the order it was made in, rather than a level at a time across it. Rounds
    // take a level of the tree at a time; they pay only where other threads' frames are to be scanned and
    // their slabs' blocks freed, so a thread alone decides one count at a time.
    while (!state->deferred.empty())
        if (HeapCpp::s_StateCount.load(std::memory_order_relaxed) > 1)
            destroyed += HeapCpp::DrainRound(state, kept);
        else
        {
            Detail::PendingFrees frees;
            while (!state->deferred.empty())
            {
                System::Object* object = state->deferred.back();
                state->deferred.pop_back();
                destroyed += HeapCpp::DrainOne(object, kept, frees) ? 1 : 0;
            }
            frees.Flush();
        }
    for (System::Object* object : kept)
        state->deferred.push_back(object);
    TrimObjectSlabs(&state->blocks);
    state->draining = false;
    return destroyed;
}

size_t GetDeferredReleaseCount()
{
    ThreadState* state = GetThreadState();
    return state ? state->deferred.size() : 0;
}

int32_t GetScriptCallDepth()
{
    ThreadState* state = GetThreadState();
    return state ? state->depth : 0;
}

int32_t* Detail::CreateScopeDepth()
{
    ThreadState* state = GetThreadState();
    return state ? &state->depth : nullptr;
}

HeapStatistics GetHeapStatistics()
{
    RuntimeState& runtime = GetRuntimeState();
    HeapStatistics stats;
    {
        std::lock_guard<std::mutex> lock(HeapCpp::s_StatesMutex); // an ending thread folds its share under it
        stats.liveBytes = runtime.liveBytes.load(std::memory_order_relaxed);
        stats.liveObjects = runtime.liveObjects.load(std::memory_order_relaxed);
        stats.allocatedObjects = runtime.allocatedObjects.load(std::memory_order_relaxed);
        if (HeapCpp::s_States != nullptr)
            for (ThreadState* state : *HeapCpp::s_States)
            {
                stats.liveBytes += state->liveBytes.load(std::memory_order_relaxed);
                stats.liveObjects += state->liveObjects.load(std::memory_order_relaxed);
                stats.allocatedObjects += state->allocatedObjects.load(std::memory_order_relaxed);
            }
    }
    stats.trackedObjects = 0;
    for (RegistryPart& part : runtime.registry)
    {
        std::lock_guard<std::mutex> lock(part.mutex);
        stats.trackedObjects += static_cast<int64_t>(part.objects.size() - part.holes);
    }
    return stats;
}
} // namespace ScriptRuntime
