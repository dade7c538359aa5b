#pragma once
// The object registry: the instance-ID tables (instance ID -> live object), one object set per runtime type index, the
// recursive registry mutex, the runtime instance-ID counter and the global disallowed-call flags; plus destruction and
// look-up of objects. Registration itself is on Object (Object::Produce, Object::RegisterWithNewInstanceID...).
// Threads: the map and sets are written under the registry mutex (the NoLock forms expect the caller to hold it, or no
// other thread to use the registry). Main-thread readers look IDs up without the mutex; loading threads use
// InstanceIDToObjectThreadSafe / FindObjectOrObjectBeingLoaded.
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class Object;
struct TypeRecord;

// Enters the registry's start-up and clean-up step (order 0) into the init/clean-up registry. The
// start-up step creates the TypeManager, the ID tables and the type sets and registers Object; the
// clean-up step frees them. Call from the engine's module registration, before the start-up pass.
void RegisterObjectRegistryStaticInit();

// --- destruction (null objects are ignored; the caller holds none of the object locks) ---
// Persistent objects first lose their file association; then unregister, destruct, free under the
// label kept in the flag word.
void DestroySingleObject(Object* object);
// The same without the persistence step.
void DestroyObjectLocked(Object* object);
// Destroys the live object with this ID, if any; makeUnpersistent first forgets the ID's file association.
void DestroyObjectByInstanceID(int32_t instanceID, bool makeUnpersistent);
// Destructs and frees an object that was already unregistered (batch deletion off the main thread).
void DeleteObjectMemory(Object* object);
// Unregistration alone: destroy event, removal from the map and its set, PreDestroyCleanup,
// instance ID 0, script object detached. It takes the registry mutex around the tables itself; the
// callbacks run outside it.
void UnregisterObject(Object* object);

// --- look-up ---
namespace ObjectRegistryDetail
{
// The registry's instance-ID map, set and cleared by its start-up and clean-up steps (null outside
// them). The look-ups below read it in line: every persistent pointer resolves through them, and a
// call per look-up costs 5 to 10% of a look-up that misses the cache (fewer look-ups overlap).
using InstanceIDMap = core::hash_map<int32_t, Object*>;
extern InstanceIDMap* g_InstanceIDMap;
extern std::atomic<uint64_t> g_UnregisterCount;

// Even IDs index a table instead of the map: the runtime ones (negative, handed out downwards from
// kFirstRuntimeID) and the files' (positive, handed out upwards from 2 by the remapper, a scene's block
// of them following its path IDs). A look-up reads one dense entry (8 bytes an object, pages of the IDs
// in use) where the map reads a 16-byte bucket chosen by a hash, a quarter of the memory for the cache
// to hold. The index is the ID's bits shifted once, so each direction's IDs fill consecutive entries
// (the files' from index 1 up, the runtime ones from the top down). Three levels of 9, 10 and 12 bits
// cover every even ID; the two upper levels are small and stay cached, a page (and a chunk of pages)
// goes when its last object does. Odd IDs, which nothing hands out but a caller may name, stay in the map.
constexpr int32_t kFirstRuntimeID = -12;
constexpr int kIDPageBits = 12;
constexpr int kIDChunkBits = 10;
constexpr int kIDTopBits = 9;
static_assert(kIDPageBits + kIDChunkBits + kIDTopBits == 31, "every even ID has an index");
struct InstanceIDPage
{
    Object* objects[size_t(1) << kIDPageBits];
    uint32_t liveCount;
};
struct InstanceIDChunk
{
    InstanceIDPage* pages[size_t(1) << kIDChunkBits];
    uint32_t pageCount;
};
// 2^kIDTopBits entries, each a chunk or null; null outside the registry's start-up and clean-up.
extern InstanceIDChunk** g_InstanceIDChunks;

// Whether id has a place in the table (it is even); if so, index receives it.
inline bool PagedIDIndex(int32_t id, uint32_t& index)
{
    if ((id & 1) != 0)
        return false;
    index = static_cast<uint32_t>(id) >> 1;
    return true;
}

// The live object registered under id, or null.
inline Object* FindRegistered(int32_t id)
{
    uint32_t index;
    if (PagedIDIndex(id, index))
    {
        const InstanceIDChunk* chunk = g_InstanceIDChunks[index >> (kIDPageBits + kIDChunkBits)];
        if (chunk == nullptr)
            return nullptr;
        const InstanceIDPage* page = chunk->pages[(index >> kIDPageBits) & ((1u << kIDChunkBits) - 1)];
        return page != nullptr ? page->objects[index & ((1u << kIDPageBits) - 1)] : nullptr;
    }
    Object* const* found = g_InstanceIDMap->find_value(id);
    return found != nullptr ? *found : nullptr; // an entry always holds its (non-null) object
}
} // namespace ObjectRegistryDetail

// How many objects were unregistered since start: when it has not moved across a call, every object
// that was live before the call still is (an object is unregistered before its memory is freed), so
// the caller can skip looking its objects up again. Any thread; exact for the calling thread's own
// unregistrations.
inline uint64_t GetUnregisterCount()
{
    return ObjectRegistryDetail::g_UnregisterCount.load(std::memory_order_relaxed);
}

// Null for IDs <= 0; otherwise the persistent manager's object, loaded from its file when needed.
Object* GetOrLoadObject(int32_t instanceID);
// The live object, never loading; no lock. Main thread.
inline Object* FindLiveObject(int32_t instanceID)
{
    return ObjectRegistryDetail::FindRegistered(instanceID);
}
// The rule every persistent pointer follows: 0 gives null; a live object of the ID map without
// locking; otherwise GetOrLoadObject. Main thread.
inline Object* InstanceIDToObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* found = ObjectRegistryDetail::FindRegistered(instanceID))
        return found;
    return GetOrLoadObject(instanceID);
}
Object* InstanceIDToObjectThreadSafe(int32_t instanceID, bool threaded);
Object* FindObjectOrObjectBeingLoaded(int32_t instanceID, bool threadSafe);
bool IsObjectAvailable(int32_t instanceID);
// Sets to 0 every ID of the array that belongs to a live object.
void ClearLoadedInstanceIDs(int32_t* instanceIDs, size_t count);
// Every registered object whose class is `type` or derives from it (no lock; main thread).
void FindObjectsOfType(const TypeRecord* type, dynamic_array<Object*>& out, bool sortByInstanceID = false);
void FindInstanceIDsOfType(const TypeRecord* type, dynamic_array<int32_t>& out, bool sortByInstanceID = false);
// Takes the next run-time instance ID (negative, even) without registering anything: identities
// that must never equal an object's, such as scene handles.
int32_t TakeNextRuntimeInstanceID();
// Number of live registered objects.
size_t GetLiveObjectCount();

// The recursive registry mutex. Lock order: the unused-asset collection's mutex (GetUnloadUnusedAssetsMutex),
// the persistent manager's stream and integration locks, then the registry mutex, innermost: a file load looks
// objects up under the persistent manager's locks, a batch commit unregisters under the collection's. So the
// registry mutex is held around its tables only (registrations, a clone set's production, unregistration,
// look-ups) and a script object's attachment, never while a destroy callback, a destructor or anything else that
// may destroy or load objects runs: a loading thread holding the persistent manager's locks would deadlock with it.
void LockObjectRegistry();
void UnlockObjectRegistry();

// --- disallowed-call flags ---
constexpr int32_t kDisallowNoCalls = 0;
// Set while the loading path runs AwakeFromLoad on a group of loaded objects.
constexpr int32_t kDisallowSendMessage = 4;
int32_t GetDisallowedCallFlags();
// Returns the previous flags; callers restore them afterwards.
int32_t SetDisallowedCallFlags(int32_t flags);
