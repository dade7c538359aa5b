#pragma once
// The command lists of every script class met: one entry per class holding its lists for all
// transfer kinds, built together at the class's first transfer with any backend. Lookups take no lock
// and allocate nothing (a read-mostly concurrent map keyed by the class); insertions are serialized
// by one mutex, and a table replaced by growth is freed at the end of the following frame. Entries
// never change once published. Modules that run lists of their own kinds add them through a registry
// of list builders.
#include "Runtime/MonoSerialization/SerializationCommand.h"

namespace SerializationCache
{
constexpr int32_t kSlotCount = 10;

// The lists of one class (memory label "Mono"): the six built-in lists leave four slots for builders.
struct CacheEntry
{
    int32_t usedSlots = 0;
    CommandListKey keys[kSlotCount];
    SerializationCommandList lists[kSlotCount];

    // Builds every list of the class: (1,0), (3,0), (6,0), (7,1), (7,0), (5,0), then the builders'.
    static CacheEntry* Create(ScriptingClassPtr klass);
    static void Destroy(CacheEntry* entry);
    // The list of a key; null when the entry has none.
    const SerializationCommandList* FindCommands(CommandListKey key) const;
};

// Threads: GetOrCreateEntry and FindCommands from any thread attached to the script runtime; two
// threads may build the same class at once and both end with the one published entry. Clear only
// while no transfer of script objects runs. The builder registry changes on the main thread only.
//
// Null for a null class; otherwise never null.
CacheEntry* GetOrCreateEntry(ScriptingClassPtr klass);
// Frees every entry and empties the map.
void Clear();
size_t GetEntryCount();
size_t GetBucketCount();
// How many entries were built and then dropped because another thread published first (tests).
size_t GetLostRaceCount();

// A builder adds lists for its own kinds to a new entry (it calls BuildCommandsForKey).
using CommandListBuilder = void (*)(ScriptingClassPtr klass, CacheEntry& entry, bool* depthErrorReported);
// False (and nothing registered) when the entry's slots could not hold the builders' lists.
bool RegisterCommandListBuilder(CommandListBuilder builder, int32_t listCount);
void UnregisterCommandListBuilder(CommandListBuilder builder);
} // namespace SerializationCache

// Enters the cache into the init/clean-up registry (order -999: its table is created, and Clear joins
// the serialization-cache clearing callbacks). Called by RegisterDirectMemoryTransferStatics.
void RegisterSerializationCacheStatics();
