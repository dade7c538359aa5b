#include "StandIns/ScriptRuntime/GarbageCollector.h"

#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Field.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"
#include "StandIns/ScriptRuntime/ThreadState.h"
#include "StandIns/ScriptRuntime/Type.h"

#include <atomic>
#include <bit>
#include <unordered_set>

namespace ScriptRuntime
{
namespace GarbageCollectorCpp
{
std::atomic<int64_t> g_Collections{0};
std::mutex g_CollectMutex; // one collection at a time

void Unmark(System::Object* object)
{
    PrefixOf(object)->flags.fetch_and(~kObjectReachable, std::memory_order_relaxed);
}
bool IsMarked(System::Object* object)
{
    return (PrefixOf(object)->flags.load(std::memory_order_relaxed) & kObjectReachable) != 0;
}
bool IsTracked(System::Object* object)
{
    return (PrefixOf(object)->flags.load(std::memory_order_relaxed) & kObjectTracked) != 0;
}
// Whether the object's last count is gone (every live object has one, if only a deferred list's): its
// destruction has begun or is about to on the thread whose drain took that count.
bool IsDying(System::Object* object)
{
    return (PrefixOf(object)->flags.load(std::memory_order_acquire) & kObjectDestroying) != 0 ||
           GetReferenceCount(object) <= 0;
}

// Drops a part's holes, keeping the order of the rest (the part's lock held).
void SqueezePart(RegistryPart& part)
{
    size_t kept = 0;
    for (System::Object* object : part.objects)
        if (object != nullptr)
        {
            PrefixOf(object)->registryIndex = static_cast<uint32_t>(kept);
            part.objects[kept++] = object;
        }
    part.objects.resize(kept);
    part.holes = 0;
}

// The calling thread's part of the registry, handed out in turn as threads first register.
uint32_t ThisThreadsPart()
{
    static std::atomic<uint32_t> s_NextPart{0};
    thread_local constinit int32_t t_Part = -1;
    if (t_Part < 0)
        t_Part = static_cast<int32_t>(s_NextPart.fetch_add(1, std::memory_order_relaxed) % kRegistryParts);
    return static_cast<uint32_t>(t_Part);
}

// Every part's lock, taken in the parts' order (registration and removal take one at a time).
class AllPartsLock
{
public:
    explicit AllPartsLock(RuntimeState& runtime) : m_Runtime(runtime)
    {
        for (RegistryPart& part : m_Runtime.registry)
            part.mutex.lock();
    }
    ~AllPartsLock()
    {
        for (uint32_t i = kRegistryParts; i > 0; --i)
            m_Runtime.registry[i - 1].mutex.unlock();
    }
    AllPartsLock(const AllPartsLock&) = delete;
    AllPartsLock& operator=(const AllPartsLock&) = delete;

private:
    RuntimeState& m_Runtime;
};

// Every part's slots end to end, holes kept, and where each part's begin (every part's lock held): the
// collector walks one list in the parts' order and registration order within each.
struct RegistryList
{
    RuntimeVector<System::Object*> objects;
    size_t first[kRegistryParts] = {};
    size_t holes = 0;
};
RegistryList ListRegistry(RuntimeState& runtime)
{
    RegistryList list;
    size_t size = 0;
    for (const RegistryPart& part : runtime.registry)
        size += part.objects.size();
    list.objects.reserve(size);
    for (uint32_t i = 0; i < kRegistryParts; ++i)
    {
        list.first[i] = list.objects.size();
        list.objects.insert(list.objects.end(), runtime.registry[i].objects.begin(), runtime.registry[i].objects.end());
        list.holes += runtime.registry[i].holes;
    }
    return list;
}

// The collector's scratch count of a tracked object: its counts not explained by traced slots. Kept
// beside the registry's list (indexed like it) so the object prefix needs no word for it.
struct ScratchCounts
{
    RuntimeVector<int32_t> counts;
    const RegistryList* list = nullptr;
};
uint32_t PartOf(System::Object* object)
{
    return (PrefixOf(object)->flags.load(std::memory_order_relaxed) & kObjectRegistryPartMask) >>
           kObjectRegistryPartShift;
}
int32_t& ScratchOf(ScratchCounts& counts, System::Object* object)
{
    return counts.counts[counts.list->first[PartOf(object)] + PrefixOf(object)->registryIndex];
}

// Every count of every tracked object, less the ones its tracked referrers' traced slots explain.
void CountUnexplainedReferences(const RegistryList& registry, ScratchCounts& counts)
{
    counts.list = &registry;
    counts.counts.assign(registry.objects.size(), 0);
    for (System::Object* object : registry.objects)
        if (object != nullptr)
            ScratchOf(counts, object) = GetReferenceCount(object);
    for (System::Object* object : registry.objects)
        if (object != nullptr)
            Detail::ForEachReferenceSlot(
                object,
                [](System::Object** slot, void* context)
                {
                    if (*slot != nullptr && IsTracked(*slot))
                        --ScratchOf(*static_cast<ScratchCounts*>(context), *slot);
                },
                &counts);
}

// Trial deletion over the registry (every part's lock held): returns the objects that only tracked
// objects reference, each with one extra count taken so none of them dies while the cycles are cut.
RuntimeVector<System::Object*> FindGarbage(const RegistryList& list)
{
    const RuntimeVector<System::Object*>& registry = list.objects;
    ScratchCounts counts;
    CountUnexplainedReferences(list, counts);
    // An object whose method runs is held by its frame, not by a count: it counts as held from outside.
    ForEachFrameTarget(
        [](System::Object* target, void* context)
        {
            if (IsTracked(target))
                ++ScratchOf(*static_cast<ScratchCounts*>(context), target);
        },
        &counts);

    // Counts not explained by traced slots are external references: those objects and everything
    // they reach through traced slots stay. So does an object without a count: a drain on another
    // thread took its last one and destroys it once it gets the registry back, and its finaliser may
    // still read what it reaches.
    RuntimeVector<System::Object*> work;
    for (System::Object* object : registry)
        if (object != nullptr && (ScratchOf(counts, object) > 0 || IsDying(object)))
        {
            PrefixOf(object)->flags.fetch_or(kObjectReachable, std::memory_order_relaxed);
            work.push_back(object);
        }
    while (!work.empty())
    {
        System::Object* object = work.back();
        work.pop_back();
        Detail::ForEachReferenceSlot(
            object,
            [](System::Object** slot, void* context)
            {
                System::Object* target = *slot;
                if (target != nullptr && IsTracked(target) && !IsMarked(target))
                {
                    PrefixOf(target)->flags.fetch_or(kObjectReachable, std::memory_order_relaxed);
                    static_cast<RuntimeVector<System::Object*>*>(context)->push_back(target);
                }
            },
            &work);
    }

    RuntimeVector<System::Object*> garbage;
    for (System::Object* object : registry)
    {
        if (object == nullptr)
            continue;
        if (IsMarked(object))
            Unmark(object);
        else
        {
            AddReference(object);
            garbage.push_back(object);
        }
    }
    return garbage;
}

struct LivenessStateData
{
    Class* filter;
    int32_t capacity;
    LivenessCallback callback;
    void* userData;
    RuntimeVector<System::Object*> batch;
    std::unordered_set<System::Object*, std::hash<System::Object*>, std::equal_to<System::Object*>,
                       LabelAllocator<System::Object*>>
        visited;
    RuntimeVector<System::Object*> work;
};

void Flush(LivenessStateData& state)
{
    if (!state.batch.empty() && state.callback != nullptr)
        state.callback(state.batch.data(), static_cast<int32_t>(state.batch.size()), state.userData);
    state.batch.clear();
}

void Visit(LivenessStateData& state, System::Object* root)
{
    if (root == nullptr || !state.visited.insert(root).second)
        return;
    state.work.push_back(root);
    while (!state.work.empty())
    {
        System::Object* object = state.work.back();
        state.work.pop_back();
        if (state.filter == nullptr || object->GetClass()->IsSubclassOf(state.filter, true))
        {
            state.batch.push_back(object);
            if (static_cast<int32_t>(state.batch.size()) >= state.capacity)
                Flush(state);
        }
        Detail::ForEachReferenceSlot(
            object,
            [](System::Object** slot, void* context)
            {
                LivenessStateData& data = *static_cast<LivenessStateData*>(context);
                if (*slot != nullptr && data.visited.insert(*slot).second)
                    data.work.push_back(*slot);
            },
            &state);
    }
}
} // namespace GarbageCollectorCpp

struct LivenessState : GarbageCollectorCpp::LivenessStateData
{
};

namespace Detail
{
void RegisterTracked(System::Object* object)
{
    const uint32_t partIndex = GarbageCollectorCpp::ThisThreadsPart();
    RegistryPart& part = GetRuntimeState().registry[partIndex];
    std::lock_guard<std::mutex> lock(part.mutex);
    if (part.holes > 1024 && part.holes * 2 > part.objects.size())
        GarbageCollectorCpp::SqueezePart(part);
    PrefixOf(object)->registryIndex = static_cast<uint32_t>(part.objects.size());
    part.objects.push_back(object);
    // A new object, seen by no other thread: a plain store sets the flag and the part (under the lock, so
    // a collection that finds the object in the part sees both).
    std::atomic<uint32_t>& flags = PrefixOf(object)->flags;
    flags.store(flags.load(std::memory_order_relaxed) | kObjectTracked | (partIndex << kObjectRegistryPartShift),
                std::memory_order_relaxed);
}

void UnregisterTracked(System::Object* object)
{
    UnregisterTracked(&object, 1);
}

void UnregisterTracked(System::Object* const* objects, size_t count)
{
    // The objects are being destroyed: their tracked flags no longer matter, only their places. Each
    // part's lock is taken once for all of its objects here.
    static_assert(kRegistryParts <= 32, "the parts to visit fit a word");
    RuntimeState& runtime = GetRuntimeState();
    uint32_t partsLeft = 0;
    for (size_t i = 0; i < count; ++i)
        partsLeft |= 1u << GarbageCollectorCpp::PartOf(objects[i]);
    while (partsLeft != 0)
    {
        const uint32_t partIndex = static_cast<uint32_t>(std::countr_zero(partsLeft));
        partsLeft &= partsLeft - 1;
        RegistryPart& part = runtime.registry[partIndex];
        std::lock_guard<std::mutex> lock(part.mutex);
        for (size_t i = 0; i < count; ++i)
            if (GarbageCollectorCpp::PartOf(objects[i]) == partIndex)
            {
                part.objects[PrefixOf(objects[i])->registryIndex] = nullptr;
                ++part.holes;
            }
    }
}

void ForEachReferenceSlot(System::Object* object, SlotVisitor visit, void* context)
{
    Class* cls = object->GetClass();
    char* base = reinterpret_cast<char*>(object);
    if (cls->IsArray())
    {
        ArrayObject* array = static_cast<ArrayObject*>(object);
        Class* element = cls->GetElementClass();
        int64_t length = array->GetLength();
        char* data = array->GetData();
        if (!element->IsValueType())
        {
            for (int64_t i = 0; i < length; ++i)
                visit(reinterpret_cast<System::Object**>(data) + i, context);
            return;
        }
        const RuntimeVector<uint32_t>& offsets = element->GetTracedOffsets();
        if (offsets.empty())
            return;
        size_t size = static_cast<size_t>(element->GetArrayElementSize());
        for (int64_t i = 0; i < length; ++i)
            for (uint32_t offset : offsets)
                visit(reinterpret_cast<System::Object**>(data + static_cast<size_t>(i) * size + offset - 16), context);
        return;
    }
    for (uint32_t offset : cls->GetTracedOffsets())
        visit(reinterpret_cast<System::Object**>(base + offset), context);
}
} // namespace Detail

CollectionResult CollectGarbage()
{
    DrainDeferredReleases();
    CollectionResult result{0, 0};
    RuntimeVector<System::Object*> garbage;
    {
        std::lock_guard<std::mutex> collecting(GarbageCollectorCpp::g_CollectMutex);
        RuntimeState& runtime = GetRuntimeState();
        {
            GarbageCollectorCpp::AllPartsLock lock(runtime);
            const GarbageCollectorCpp::RegistryList list = GarbageCollectorCpp::ListRegistry(runtime);
            result.scanned = static_cast<int32_t>(list.objects.size() - list.holes);
            garbage = GarbageCollectorCpp::FindGarbage(list);
        }
        // Weak handles read null before any finaliser runs; then the cycles are cut by clearing the
        // traced slots (their targets are held by the collector's extra count, or die at the next drain).
        for (System::Object* object : garbage)
            if (PrefixOf(object)->flags.load(std::memory_order_relaxed) & kObjectHasWeakHandles)
            {
                Detail::ClearWeakHandlesOf(object);
                PrefixOf(object)->flags.fetch_and(~kObjectHasWeakHandles, std::memory_order_relaxed);
            }
        for (System::Object* object : garbage)
            Detail::ForEachReferenceSlot(
                object,
                [](System::Object** slot, void*)
                {
                    System::Object* target = *slot;
                    *slot = nullptr;
                    if (target != nullptr)
                        ReleaseReference(target);
                },
                nullptr);
        for (System::Object* object : garbage)
        {
            // Only the collector's count is left unless a finaliser of another garbage object took one
            // meanwhile; such an object just loses the collector's count. All counts in refCount first.
            if (PrefixOf(object)->flags.load(std::memory_order_acquire) & (kObjectOwnerBiased | kObjectUnbiasing))
                Detail::Unbias(object);
            if (PrefixOf(object)->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            {
                Detail::DestroyObject(object);
                ++result.freed;
            }
        }
        GarbageCollectorCpp::g_Collections.fetch_add(1, std::memory_order_relaxed);
    }
    DrainDeferredReleases();
    return result;
}

int64_t GetCollectionCount()
{
    return GarbageCollectorCpp::g_Collections.load(std::memory_order_relaxed);
}

LivenessState* BeginLiveness(Class* filterClass, int32_t capacity, LivenessCallback callback, void* userData)
{
    void* memory = AllocateWithLabel(sizeof(LivenessState), kRuntimeLabel, alignof(LivenessState), __FILE__, __LINE__);
    LivenessState* state = new (memory) LivenessState();
    state->filter = filterClass;
    state->capacity = capacity > 0 ? capacity : 1;
    state->callback = callback;
    state->userData = userData;
    return state;
}

void LivenessFromRoot(System::Object* root, LivenessState* state)
{
    if (state != nullptr)
        GarbageCollectorCpp::Visit(*state, root);
}

void LivenessFromStatics(LivenessState* state)
{
    if (state == nullptr)
        return;
    for (int32_t i = 0; i < GetImageCount(); ++i)
    {
        Image* image = GetImage(i);
        for (int32_t c = 0; c < image->GetClassCount(); ++c)
            for (Field* field : image->GetClass(c)->GetFields())
            {
                if (!field->IsStatic() || field->GetStaticAddress() == nullptr || (field->GetFlags() & kFieldLiteral))
                    continue;
                Class* type = field->GetType() ? field->GetType()->GetClass() : nullptr;
                if (type != nullptr && !type->IsValueType())
                    GarbageCollectorCpp::Visit(*state, *static_cast<System::Object**>(field->GetStaticAddress()));
            }
    }
}

void LivenessFromExternallyHeld(LivenessState* state, OwnCountFunction ownCounts, void* userData)
{
    if (state == nullptr)
        return;
    RuntimeVector<System::Object*> roots;
    {
        std::lock_guard<std::mutex> collecting(GarbageCollectorCpp::g_CollectMutex);
        RuntimeState& runtime = GetRuntimeState();
        GarbageCollectorCpp::AllPartsLock lock(runtime);
        const GarbageCollectorCpp::RegistryList list = GarbageCollectorCpp::ListRegistry(runtime);
        GarbageCollectorCpp::ScratchCounts counts;
        GarbageCollectorCpp::CountUnexplainedReferences(list, counts);
        for (System::Object* object : list.objects)
        {
            if (object == nullptr)
                continue;
            const int32_t own = ownCounts != nullptr ? ownCounts(object, userData) : 0;
            if (GarbageCollectorCpp::ScratchOf(counts, object) - own > 0)
                roots.push_back(object);
        }
    }
    // Visited outside the registry lock: the walk only reads slots.
    for (System::Object* root : roots)
        GarbageCollectorCpp::Visit(*state, root);
}

void EndLiveness(LivenessState* state)
{
    if (state == nullptr)
        return;
    GarbageCollectorCpp::Flush(*state);
    state->~LivenessState();
    FreeWithLabel(state, kRuntimeLabel);
}
} // namespace ScriptRuntime
