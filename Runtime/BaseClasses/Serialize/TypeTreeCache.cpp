/*
 * Keeps generated type trees and script-class hashes in two process-wide tables, reached through
 * TypeTreeCache's static functions. A caller computes a key, looks it up with Find and, on a miss,
 * hands its tree to Insert together with one reference, which the table's release function later
 * gives back. RegisterSerializeStatics must run before the start-up pass, because that pass
 * creates the tables; the shutdown pass takes them down again.
 */
#include "Runtime/BaseClasses/Serialize/TypeTreeCache.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/BaseClasses/Serialize/GfxDoubleCache.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <xxhash.h>

namespace TypeTreeCacheLocal
{
constexpr int32_t kCacheOrder = -999;

// The type-tree keys are hashes already.
struct IdentityHash
{
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key); }
};
using TreeCache = GfxDoubleCache<uint64_t, TypeTreeCache::CachedTypeTreeData, IdentityHash>;
using ScriptHashCache = GfxDoubleCache<uint64_t, uint64_t, GfxGenericHash>;

// A stored entry holds one reference on its tree.
void ReleaseTree(const TypeTreeCache::CachedTypeTreeData& entry)
{
    if (entry.data != nullptr)
        entry.data->Release();
}

// Exist from static initialisation (no table until the start-up pass) to process exit; a process
// that never runs the shutdown pass has its trees released when the cache goes.
TreeCache s_Trees(kMemTypeTree, false, &ReleaseTree);
ScriptHashCache s_ScriptHashes(kMemTypeTree);
InitCleanupNode s_CacheNode;
InitCleanupNode s_ConversionsNode;

void ClearCallback()
{
    TypeTreeCache::Clear();
}

void InitializeCaches(void*)
{
    s_Trees.Init();
    s_ScriptHashes.Init();
    CallbackArray<>& callbacks = GetGlobalCallbacks().clearSerializationCaches;
    // The check keeps the callback listed once even when the start-up pass runs again without a
    // shutdown in between.
    if (!callbacks.IsRegistered(&ClearCallback))
        callbacks.Register(&ClearCallback);
}

void CleanupCaches(void*)
{
    // Unregistered first, so a clear request cannot reach tables that are being taken down; Clear
    // then empties both before their storage goes.
    GetGlobalCallbacks().clearSerializationCaches.Unregister(&ClearCallback);
    TypeTreeCache::Clear();
    s_Trees.Cleanup();
    s_ScriptHashes.Cleanup();
}

void CleanupConversions(void*)
{
    CleanupSafeBinaryReadConversions();
}
} // namespace TypeTreeCacheLocal

uint64_t TypeTreeCache::ComputeKey(InstructionFlags flags, int32_t classID, const uint64_t* scriptClassHash)
{
    // Each result seeds the next step, so for flags F and class 1 without a script the key is H(1,
    // H(F, 0)), and a script hash wraps one more step around that. Changing the order or the width
    // of the values changes the keys.
    uint64_t hash = XXH64(&flags, sizeof(flags), 0);
    hash = XXH64(&classID, sizeof(classID), hash);
    if (scriptClassHash != nullptr)
        hash = XXH64(scriptClassHash, sizeof(*scriptClassHash), hash);
    return hash;
}

uint64_t TypeTreeCache::ComputeKey(InstructionFlags flags, const Object& object)
{
    return ComputeKey(flags, object.GetClassID());
}

TypeTreeCache::CachedTypeTreeData TypeTreeCache::Find(uint64_t key)
{
    return TypeTreeCacheLocal::s_Trees.Find(key, CachedTypeTreeData());
}

TypeTreeCache::CachedTypeTreeData TypeTreeCache::Insert(uint64_t key, InstructionFlags flags, TypeTreeData* data)
{
    return TypeTreeCacheLocal::s_Trees.Insert(key, CachedTypeTreeData{0, flags, data});
}

bool TypeTreeCache::AddScriptTypeTree(uint64_t scriptClassHash, InstructionFlags flags, const TypeTree& tree)
{
    const uint64_t key = XXH64(&scriptClassHash, sizeof(scriptClassHash), XXH64(&flags, sizeof(flags), 0));
    // An early answer that avoids copying a tree that is already stored.
    if (Find(key).missing == 0)
        return false;
    TypeTreeData* data;
    if (tree.IsShared())
    {
        data = const_cast<TypeTreeData*>(&tree.GetData());
        // This reference is for the cache entry; the caller's tree keeps its own.
        data->Retain();
    }
    else
    {
        data = TypeTreeData::CreateShared(kMemTypeTree);
        data->CopyFrom(tree.GetData());
        data->m_GenerationFlags = tree.GetData().m_GenerationFlags;
    }
    const CachedTypeTreeData stored = Insert(key, flags, data);
    // Insert returns whichever entry the table holds, so a different pointer means this tree was
    // not stored and its reference has to be given back.
    if (stored.data != data)
    {
        // Another thread stored the class first.
        data->Release();
        return false;
    }
    return true;
}

void TypeTreeCache::Clear()
{
    TypeTreeCacheLocal::s_Trees.Clear();
    TypeTreeCacheLocal::s_ScriptHashes.Clear();
}

uint32_t TypeTreeCache::GetEntryCount()
{
    return static_cast<uint32_t>(TypeTreeCacheLocal::s_Trees.GetCount());
}

uint64_t TypeTreeCache::FindScriptClassHash(uint64_t scriptClassIdentity)
{
    // Lookup and insertion both complement the identity, so identity 0 is kept under
    // 0xFFFFFFFFFFFFFFFF. A stored hash of 0 reads the same as an absent one.
    return TypeTreeCacheLocal::s_ScriptHashes.Find(~scriptClassIdentity, 0);
}

void TypeTreeCache::InsertScriptClassHash(uint64_t scriptClassIdentity, uint64_t hash)
{
    TypeTreeCacheLocal::s_ScriptHashes.Insert(~scriptClassIdentity, hash);
}

void RegisterSerializeStatics()
{
    using namespace TypeTreeCacheLocal;
    InitCleanupRegistry::Add(s_CacheNode, &InitializeCaches, &CleanupCaches, kCacheOrder, nullptr);
    // No start-up work: the persistent manager fills the registry; the shutdown pass empties it.
    InitCleanupRegistry::Add(s_ConversionsNode, nullptr, &CleanupConversions, kCacheOrder, nullptr);
    RegisterTransferNameConversions();
}
