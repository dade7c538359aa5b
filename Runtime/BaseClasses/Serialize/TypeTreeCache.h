#pragma once
// Every type tree generated from an engine class, kept once per process under a 64-bit key of what
// determines it (the instruction flags, the class and, for script-backed objects, the script class),
// so each tree is generated once until the cache is cleared. Beside it, the script-class hash cache
// keeps each script class's 64-bit hash under the complement of the class's identity. Keys combine
// with XXH64 over the values' machine bytes, each step seeded with the hash of the steps before (the
// keys never leave the process, so any good 64-bit hash serves). Lifecycle and threads: at the class.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"

#include <cstdint>

class Object;
class TypeTree;
struct TypeTreeData;

// Lifecycle: both caches are created by the start-up pass (RegisterSerializeStatics, order -999) and
// cleared whenever GlobalCallbacks::clearSerializationCaches fires; the shutdown pass clears and
// frees them. Threads: Find from any thread without a lock; Insert, AddScriptTypeTree and Clear under
// the cache's mutex. Clear releases trees that lock-free readers may still be copying: it must run
// only while no type-tree generation or layout comparison is in progress.
class TypeTreeCache
{
public:
    struct CachedTypeTreeData
    {
        int32_t missing = 1;        // 0 in stored entries, 1 in the "not found" answer
        uint32_t flags = 0;         // the instruction flags the tree was generated with
        TypeTreeData* data = nullptr; // shared data; a stored entry holds one reference on it
    };

    // The key of object's tree under flags. Script-backed objects add their script class's hash
    // (ComputeKey with the hash) once the script link provides it.
    static uint64_t ComputeKey(InstructionFlags flags, const Object& object);
    static uint64_t ComputeKey(InstructionFlags flags, int32_t classID, const uint64_t* scriptClassHash = nullptr);

    static CachedTypeTreeData Find(uint64_t key);
    // Stores {0, flags, data} unless the key is present; returns the stored entry. The caller added
    // the reference an entry holds, and releases it again when another entry was already stored.
    static CachedTypeTreeData Insert(uint64_t key, InstructionFlags flags, TypeTreeData* data);
    // The tree of a script class: false when present already (nothing changes). A tree holding its
    // own data is copied into new shared data.
    static bool AddScriptTypeTree(uint64_t scriptClassHash, InstructionFlags flags, const TypeTree& tree);
    // Releases every entry's tree, empties the cache, then empties the script-class hash cache.
    static void Clear();
    static uint32_t GetEntryCount();

    // The script-class hash cache; 0 when absent.
    static uint64_t FindScriptClassHash(uint64_t scriptClassIdentity);
    static void InsertScriptClassHash(uint64_t scriptClassIdentity, uint64_t hash);
};

// Enters the serialization layer's start-up and shutdown work into the init/clean-up registry: the
// two caches (order -999, their Clear registered on the global callback list), the field rename
// table, and the clean-up of the conversion registry. Called from RegisterRuntimeStatics.
void RegisterSerializeStatics();
