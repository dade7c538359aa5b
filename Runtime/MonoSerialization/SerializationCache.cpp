#include "Runtime/MonoSerialization/SerializationCache.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/MonoSerialization/SerializationCommandBuilder.h"
#include "Runtime/BaseClasses/Serialize/GfxDoubleCache.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <atomic>
#include <xxhash.h>

namespace SerializationCacheCpp
{
constexpr int32_t kCacheOrder = -999;
constexpr int32_t kBuiltinListCount = 6;

// The key is the complement of the class pointer; hashed with XXH64 over its 8 bytes.
struct CommandsHashMapHasher
{
    size_t operator()(uint64_t key) const { return static_cast<size_t>(XXH64(&key, sizeof(key), 0)); }
};

using EntryMap = GfxDoubleCache<uint64_t, SerializationCache::CacheEntry*, CommandsHashMapHasher>;

void DestroyEntry(SerializationCache::CacheEntry* const& entry)
{
    SerializationCache::CacheEntry::Destroy(entry);
}

// Exists from static initialisation (no table until the start-up pass) to process exit; a process
// that never runs the shutdown pass has its entries destroyed when the map goes.
EntryMap s_Entries(kMemSerializationCache, false, &DestroyEntry);
InitCleanupNode s_CacheNode;
std::atomic<size_t> s_LostRaces{0};

struct Builder
{
    SerializationCache::CommandListBuilder function;
    int32_t listCount;
};
// A fixed table rather than a heap array: it lives as long as the process, and leaves no block for
// the leak check at exit whatever order the statics are destroyed in. No more builders than slots
// can add a list.
Builder s_Builders[SerializationCache::kSlotCount]; // main thread writes, builds read
int32_t s_BuilderCount = 0;     // main thread

uint64_t KeyOf(ScriptingClassPtr klass)
{
    return ~static_cast<uint64_t>(reinterpret_cast<uintptr_t>(klass));
}

void ClearCallback()
{
    SerializationCache::Clear();
}

void InitializeCache(void*)
{
    s_Entries.Init();
    CallbackArray<>& callbacks = GetGlobalCallbacks().clearSerializationCaches;
    if (!callbacks.IsRegistered(&ClearCallback))
        callbacks.Register(&ClearCallback);
}

void CleanupCache(void*)
{
    GetGlobalCallbacks().clearSerializationCaches.Unregister(&ClearCallback);
    SerializationCache::Clear();
    s_Entries.Cleanup();
}
} // namespace SerializationCacheCpp

namespace SerializationCache
{
CacheEntry* CacheEntry::Create(ScriptingClassPtr klass)
{
    CacheEntry* entry = QUARN_NEW(CacheEntry, kMemMono);
    // One flag for all lists, so the depth-limit error of a class is logged once.
    bool depthErrorReported = false;
    const CommandListKey keys[] = {{kTransferKindStreamedBinaryRead, 0}, {kTransferKindStreamedBinaryWrite, 0},
                                   {kTransferKindGenerateTypeTree, 0},   {kTransferKindRemapPPtr, 1},
                                   {kTransferKindRemapPPtr, 0},          {kTransferKindSafeBinaryRead, 0}};
    for (CommandListKey key : keys)
        BuildCommandsForKey(key, klass, *entry, &depthErrorReported);
    for (int32_t i = 0; i < SerializationCacheCpp::s_BuilderCount; ++i)
        SerializationCacheCpp::s_Builders[i].function(klass, *entry, &depthErrorReported);
    return entry;
}

void CacheEntry::Destroy(CacheEntry* entry)
{
    QUARN_DELETE(entry, kMemMono);
}

const SerializationCommandList* CacheEntry::FindCommands(CommandListKey key) const
{
    for (int32_t i = 0; i < usedSlots; ++i)
    {
        if (keys[i] == key)
            return &lists[i];
    }
    return nullptr;
}

CacheEntry* GetOrCreateEntry(ScriptingClassPtr klass)
{
    using namespace SerializationCacheCpp;
    if (klass == nullptr)
        return nullptr;
    const uint64_t key = KeyOf(klass);
    if (CacheEntry* found = s_Entries.Find(key, nullptr))
        return found;
    // Built outside the lock: building walks the class through the runtime and may take long.
    CacheEntry* built = CacheEntry::Create(klass);
    CacheEntry* published = s_Entries.Insert(key, built);
    if (published != built)
    {
        CacheEntry::Destroy(built);
        s_LostRaces.fetch_add(1, std::memory_order_relaxed);
    }
    return published;
}

void Clear()
{
    SerializationCacheCpp::s_Entries.Clear();
}

size_t GetEntryCount()
{
    return SerializationCacheCpp::s_Entries.GetCount();
}

size_t GetBucketCount()
{
    return SerializationCacheCpp::s_Entries.GetBucketCount();
}

size_t GetLostRaceCount()
{
    return SerializationCacheCpp::s_LostRaces.load(std::memory_order_relaxed);
}

bool RegisterCommandListBuilder(CommandListBuilder builder, int32_t listCount)
{
    using namespace SerializationCacheCpp;
    int32_t used = kBuiltinListCount;
    for (int32_t i = 0; i < s_BuilderCount; ++i)
    {
        if (s_Builders[i].function == builder)
            return true;
        used += s_Builders[i].listCount;
    }
    if (builder == nullptr || listCount < 0 || used + listCount > kSlotCount || s_BuilderCount == kSlotCount)
        return false;
    s_Builders[s_BuilderCount++] = Builder{builder, listCount};
    return true;
}

void UnregisterCommandListBuilder(CommandListBuilder builder)
{
    using namespace SerializationCacheCpp;
    for (int32_t i = 0; i < s_BuilderCount; ++i)
    {
        if (s_Builders[i].function == builder)
        {
            // Later builders keep their order: their lists follow the ones before them.
            for (int32_t j = i + 1; j < s_BuilderCount; ++j)
                s_Builders[j - 1] = s_Builders[j];
            --s_BuilderCount;
            return;
        }
    }
}
} // namespace SerializationCache

void RegisterSerializationCacheStatics()
{
    using namespace SerializationCacheCpp;
    InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal();
    if (!registry.Contains(s_CacheNode))
        registry.AddNode(s_CacheNode, &InitializeCache, &CleanupCache, kCacheOrder, nullptr);
}
