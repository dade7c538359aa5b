#include "Runtime/BaseClasses/ObjectRegistry.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectEventPool.h"
#include "Runtime/BaseClasses/ObjectRegistryAccess.h"
#include "Runtime/BaseClasses/PersistentObjectHooks.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <algorithm>
#include <atomic>

ObjectRegistryDetail::InstanceIDMap* ObjectRegistryDetail::g_InstanceIDMap = nullptr;
ObjectRegistryDetail::InstanceIDChunk** ObjectRegistryDetail::g_InstanceIDChunks = nullptr;
std::atomic<uint64_t> ObjectRegistryDetail::g_UnregisterCount{0};

namespace ObjectRegistryCpp
{
// The map holds the odd IDs alone, which nothing hands out: it starts (and shrinks back to) the
// table's own first size.
constexpr size_t kInitialIDMapBuckets = 64;
// The smallest a type's set shrinks to: the table's own first size, so a type whose objects come and
// go one at a time never reallocates.
constexpr size_t kTypeSetFloorBuckets = 64;
// Runtime IDs are negative and even; the first one handed out is kFirstRuntimeID.
constexpr int64_t kFirstInstanceIDCounter = ObjectRegistryDetail::kFirstRuntimeID + 2;

using ObjectRegistryDetail::InstanceIDChunk;
using ObjectRegistryDetail::InstanceIDPage;
constexpr uint32_t kPageMask = (1u << ObjectRegistryDetail::kIDPageBits) - 1;
constexpr uint32_t kChunkMask = (1u << ObjectRegistryDetail::kIDChunkBits) - 1;
constexpr int kChunkShift = ObjectRegistryDetail::kIDPageBits + ObjectRegistryDetail::kIDChunkBits;
constexpr size_t kIDChunkCount = size_t(1) << ObjectRegistryDetail::kIDTopBits;

struct RegistryTables
{
    explicit RegistryTables(MemLabelId label) : idMap(kInitialIDMapBuckets, label) {}
    ~RegistryTables()
    {
        for (InstanceIDChunk* chunk : idChunks)
        {
            if (chunk == nullptr)
                continue;
            for (InstanceIDPage* page : chunk->pages)
                QUARN_DELETE(page, kMemBaseObject);
            QUARN_DELETE(chunk, kMemBaseObject);
        }
    }
    RegistryTables(const RegistryTables&) = delete;
    RegistryTables& operator=(const RegistryTables&) = delete;

    ObjectRegistryDetail::InstanceIDMap idMap; // the odd IDs
    InstanceIDChunk* idChunks[kIDChunkCount] = {};
    size_t pagedCount = 0; // objects in the paged table
    core::hash_set<Object*> typeSets[kMaxRuntimeTypeCount];  // one per runtime type index, kMemHashMap
};

// The innermost of the object locks (the order: ObjectRegistry.h): held around the tables and a
// script object's attachment alone.
Mutex s_RegistryMutex;
std::atomic<int64_t> s_InstanceIDCounter{kFirstInstanceIDCounter};
RegistryTables* s_Tables = nullptr;
TypeManager* s_TypeManager = nullptr;
int32_t s_DisallowedCallFlags = kDisallowNoCalls;
InitCleanupNode s_StaticInitNode;

// A table an eighth full gives its memory back, down to four times its entries (never below the
// floor). It grows once past two thirds full, so a count that swings around one size never rehashes
// at every step. Registry mutex held.
template <class Table> void ShrinkWhenSparse(Table& table, size_t floorBuckets)
{
    const size_t capacity = table.capacity();
    if (capacity > floorBuckets && table.size() * 8 < capacity)
        table.resize(std::max(floorBuckets, table.size() * 4));
}

// The paged table's slot of an index, its chunk and page made when missing. Registry mutex held.
Object*& PagedSlot(uint32_t index, InstanceIDPage*& page)
{
    InstanceIDChunk*& chunk = s_Tables->idChunks[index >> kChunkShift];
    if (chunk == nullptr)
        chunk = QUARN_NEW(InstanceIDChunk, kMemBaseObject);
    InstanceIDPage*& slot = chunk->pages[(index >> ObjectRegistryDetail::kIDPageBits) & kChunkMask];
    if (slot == nullptr)
    {
        slot = QUARN_NEW(InstanceIDPage, kMemBaseObject);
        ++chunk->pageCount;
    }
    page = slot;
    return slot->objects[index & kPageMask];
}

// Enters the object under its ID; false when another object holds the ID. Registry mutex held.
bool InsertEntry(int32_t instanceID, Object* object)
{
    uint32_t index;
    if (!ObjectRegistryDetail::PagedIDIndex(instanceID, index))
        return s_Tables->idMap.try_emplace(instanceID, object).second;
    InstanceIDPage* page = nullptr;
    Object*& slot = PagedSlot(index, page);
    if (slot != nullptr)
        return false;
    slot = object;
    ++page->liveCount;
    ++s_Tables->pagedCount;
    return true;
}

// Removes the ID's entry when it is this object's. Registry mutex held.
void EraseEntry(int32_t instanceID, const Object* object)
{
    uint32_t index;
    if (!ObjectRegistryDetail::PagedIDIndex(instanceID, index))
    {
        auto found = s_Tables->idMap.find(instanceID);
        if (found != s_Tables->idMap.end() && found->second == object)
            s_Tables->idMap.erase(found);
        ShrinkWhenSparse(s_Tables->idMap, kInitialIDMapBuckets);
        return;
    }
    InstanceIDChunk*& chunk = s_Tables->idChunks[index >> kChunkShift];
    if (chunk == nullptr)
        return;
    InstanceIDPage*& page = chunk->pages[(index >> ObjectRegistryDetail::kIDPageBits) & kChunkMask];
    if (page == nullptr || page->objects[index & kPageMask] != object)
        return;
    page->objects[index & kPageMask] = nullptr;
    --s_Tables->pagedCount;
    // A page whose objects are gone goes: runtime IDs are not handed out twice, and a file's objects
    // that come back under their IDs make it again.
    if (--page->liveCount == 0)
    {
        QUARN_DELETE(page, kMemBaseObject);
        page = nullptr;
        if (--chunk->pageCount == 0)
        {
            QUARN_DELETE(chunk, kMemBaseObject);
            chunk = nullptr;
        }
    }
}

// False when another object holds the ID: the refused object stays out of the tables.
bool InsertObject(Object* object)
{
    const int32_t instanceID = object->GetInstanceID();
    if (!InsertEntry(instanceID, object))
    {
        // Two live objects under one ID would make every PPtr to it ambiguous; the first one stays.
        char message[160];
        FormatToBuffer(message, sizeof(message),
                       "Object of class %s cannot be registered: instance ID %d is already in use.",
                       object->GetTypeRecord()->name, instanceID);
        ErrorStringObject(message, instanceID);
        return false;
    }
    const uint32_t typeIndex = object->GetRuntimeTypeIndex();
    if (typeIndex < kMaxRuntimeTypeCount)
        s_Tables->typeSets[typeIndex].insert(object);
    return true;
}

int32_t NextInstanceID()
{
    // Full barrier: concurrent registrations must get distinct IDs. The stored ID is the low 32 bits.
    return static_cast<int32_t>(s_InstanceIDCounter.fetch_sub(2, std::memory_order_seq_cst) - 2);
}

void StoreTypeIndex(Object* object)
{
    ObjectRegistryAccess::SetRuntimeTypeIndex(*object, object->GetTypeRecord()->typeIndex);
}

// The start of the block the create function allocated (Object is the primary base of every
// engine class, but a complete-object cast costs little and never frees a wrong address).
void* CompleteObjectAddress(Object* object)
{
    return dynamic_cast<void*>(object);
}

void DestructAndFree(Object* object)
{
    const MemLabelId label = object->GetMemoryLabel();
    void* block = CompleteObjectAddress(object);
    ObjectRegistryAccess::Destruct(object);
    FreeWithLabel(block, label);
}

void StaticInitialize(void*)
{
    s_TypeManager = QUARN_NEW(TypeManager, kMemBaseObject);
    s_Tables = QUARN_NEW_ARGS(RegistryTables, kMemBaseObject, kMemBaseObject);
    ObjectRegistryDetail::g_InstanceIDMap = &s_Tables->idMap;
    ObjectRegistryDetail::g_InstanceIDChunks = s_Tables->idChunks;

    TypeRegistration registration;
    registration.name = "Object";
    registration.moduleName = "Core";
    registration.classID = 0;
    registration.instanceSize = static_cast<int32_t>(sizeof(Object));
    registration.isAbstract = true;
    registration.target = &ObjectRegistryAccess::ObjectTypeRecord();
    s_TypeManager->RegisterNativeType(registration);
}

void StaticCleanup(void*)
{
    ObjectRegistryDetail::g_InstanceIDMap = nullptr;
    ObjectRegistryDetail::g_InstanceIDChunks = nullptr;
    QUARN_DELETE(s_Tables, kMemBaseObject);
    s_Tables = nullptr;
    QUARN_DELETE(s_TypeManager, kMemBaseObject);
    s_TypeManager = nullptr;
}
} // namespace ObjectRegistryCpp

// --- start-up ---

void RegisterObjectRegistryStaticInit()
{
    using namespace ObjectRegistryCpp;
    if (!InitCleanupRegistry::GetGlobal().Contains(s_StaticInitNode))
        InitCleanupRegistry::Add(s_StaticInitNode, &StaticInitialize, &StaticCleanup, 0, nullptr);
    RegisterObjectEventPool();
}

TypeManager& GetTypeManager()
{
    QUARN_ASSERT(ObjectRegistryCpp::s_TypeManager != nullptr && "the object registry's start-up step has not run");
    return *ObjectRegistryCpp::s_TypeManager;
}

TypeManager* GetTypeManagerPtr()
{
    return ObjectRegistryCpp::s_TypeManager;
}

// --- registration (Object's static members) ---

Object* Object::Produce(const TypeRecord* targetType, const TypeRecord* type, int32_t instanceID, MemLabelId label,
                        ObjectCreationMode mode)
{
    if (type == nullptr || type->createFunction == nullptr)
        return nullptr;
    Object* object = type->createFunction(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        ObjectRegistryCpp::StoreTypeIndex(object);
        bool registered = true;
        if (mode == ObjectCreationMode::DefaultNoLock)
            registered = RegisterInstanceIDNoLock(object);
        else if (mode == ObjectCreationMode::Default)
            registered = RegisterInstanceID(object);
        // FromNonMainThread: the persistent manager registers it when it integrates the object.
        if (!registered)
        {
            // Never answered: its ID names the other object. Nothing but this call knows it, and the
            // ID's file association is the other object's, so it goes without the persistence step.
            object->Reset();
            DestroyObjectLocked(object);
            return nullptr;
        }
    }
    else if (mode == ObjectCreationMode::DefaultNoLock)
        RegisterWithNewInstanceIDNoLock(object);
    else
        RegisterWithNewInstanceID(object);

    if (targetType == nullptr || object->IsDerivedFrom(targetType))
        return object;
    object->Reset();
    DestroySingleObject(object);
    return nullptr;
}

int32_t TakeNextRuntimeInstanceID()
{
    return ObjectRegistryCpp::NextInstanceID();
}

void Object::RegisterWithNewInstanceID(Object* object)
{
    Mutex::AutoLock lock(ObjectRegistryCpp::s_RegistryMutex);
    RegisterWithNewInstanceIDNoLock(object);
}

void Object::RegisterWithNewInstanceIDNoLock(Object* object)
{
    object->m_InstanceID = ObjectRegistryCpp::NextInstanceID();
    ObjectRegistryCpp::StoreTypeIndex(object);
    ObjectRegistryCpp::InsertObject(object);
}

bool Object::RegisterInstanceID(Object* object)
{
    Mutex::AutoLock lock(ObjectRegistryCpp::s_RegistryMutex);
    return RegisterInstanceIDNoLock(object);
}

bool Object::RegisterInstanceIDNoLock(Object* object)
{
    return ObjectRegistryCpp::InsertObject(object);
}

bool Object::SetTypeIndexAndRegisterNoLock(Object* object)
{
    ObjectRegistryCpp::StoreTypeIndex(object);
    return ObjectRegistryCpp::InsertObject(object);
}

// --- unregistration and destruction ---

void UnregisterObject(Object* object)
{
    using namespace ObjectRegistryCpp;
    ObjectRegistryDetail::g_UnregisterCount.fetch_add(1, std::memory_order_relaxed);
    // The callbacks run outside the registry mutex: they may destroy other objects, loaded assets
    // among them, or commit a batch, which take locks that come before the registry's.
    if (object->HasEventList())
    {
        object->InvokeEvent(ObjectEventKind::Destroy);
        ObjectRegistryAccess::ReleaseEventList(*object);
    }

    const int32_t instanceID = object->GetInstanceID();
    {
        Mutex::AutoLock lock(s_RegistryMutex);
        // Only this object's own entry: an object that never made it into the map (a loading
        // thread's, or one refused for a taken ID) must not take another object's entry with it.
        EraseEntry(instanceID, object);
        const uint32_t typeIndex = object->GetRuntimeTypeIndex();
        if (typeIndex < kMaxRuntimeTypeCount)
        {
            s_Tables->typeSets[typeIndex].erase(object);
            ShrinkWhenSparse(s_Tables->typeSets[typeIndex], kTypeSetFloorBuckets);
        }
    }

    object->PreDestroyCleanup();
    ObjectRegistryAccess::SetInstanceID(*object, 0);
    if (object->GetScriptHandle().HasTarget())
    {
        // Under the mutex, as a wrapper is attached (AttachScriptingWrapper) and read off the main
        // thread. Also once the scripting layer stopped: its handle then stays unreleased, but the
        // wrapper must never keep the address of the memory freed next.
        Mutex::AutoLock lock(s_RegistryMutex);
        object->SetCachedScriptingObject(nullptr);
    }
}

void DestroyObjectLocked(Object* object)
{
    if (object == nullptr)
        return;
    UnregisterObject(object);
    ObjectRegistryCpp::DestructAndFree(object);
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    const PersistentObjectHooks* hooks = GetPersistentObjectHooks();
    if (object->IsPersistent() && hooks != nullptr && hooks->makeObjectUnpersistent != nullptr)
        hooks->makeObjectUnpersistent(object->GetInstanceID(), 1);
    DestroyObjectLocked(object);
}

void DestroyObjectByInstanceID(int32_t instanceID, bool makeUnpersistent)
{
    const PersistentObjectHooks* hooks = GetPersistentObjectHooks();
    if (makeUnpersistent && hooks != nullptr && hooks->makeObjectUnpersistent != nullptr)
        hooks->makeObjectUnpersistent(instanceID, 0);
    Object* object = nullptr;
    {
        Mutex::AutoLock lock(ObjectRegistryCpp::s_RegistryMutex);
        object = FindLiveObject(instanceID);
    }
    DestroyObjectLocked(object);
}

void DeleteObjectMemory(Object* object)
{
    if (object == nullptr)
        return;
    ObjectRegistryCpp::DestructAndFree(object);
}

// --- look-up ---

Object* GetOrLoadObject(int32_t instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    const PersistentObjectHooks* hooks = GetPersistentObjectHooks();
    if (hooks != nullptr && hooks->getOrLoadObject != nullptr)
        return hooks->getOrLoadObject(instanceID);
    // No serialization layer: no object lives in a file, so only a live object can answer.
    return FindLiveObject(instanceID);
}

Object* InstanceIDToObjectThreadSafe(int32_t instanceID, bool threaded)
{
    if (!threaded)
        return InstanceIDToObject(instanceID);
    const PersistentObjectHooks* hooks = GetPersistentObjectHooks();
    if (hooks != nullptr && hooks->getOrLoadObjectThreadSafe != nullptr)
        return hooks->getOrLoadObjectThreadSafe(instanceID);
    if (instanceID == 0)
        return nullptr;
    Mutex::AutoLock lock(ObjectRegistryCpp::s_RegistryMutex);
    return FindLiveObject(instanceID);
}

Object* FindObjectOrObjectBeingLoaded(int32_t instanceID, bool threadSafe)
{
    if (!threadSafe)
        return InstanceIDToObject(instanceID);
    if (instanceID == 0)
        return nullptr;
    {
        Mutex::AutoLock lock(ObjectRegistryCpp::s_RegistryMutex);
        if (Object* object = FindLiveObject(instanceID))
            return object;
    }
    const PersistentObjectHooks* hooks = GetPersistentObjectHooks();
    if (hooks != nullptr && hooks->findObjectBeingLoaded != nullptr)
        return hooks->findObjectBeingLoaded(instanceID);
    return nullptr;
}

bool IsObjectAvailable(int32_t instanceID)
{
    if (instanceID == 0)
        return false;
    if (FindLiveObject(instanceID) != nullptr)
        return true;
    const PersistentObjectHooks* hooks = GetPersistentObjectHooks();
    return hooks != nullptr && hooks->isObjectAvailable != nullptr && hooks->isObjectAvailable(instanceID);
}

void ClearLoadedInstanceIDs(int32_t* instanceIDs, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (FindLiveObject(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
    }
}

void FindObjectsOfType(const TypeRecord* type, dynamic_array<Object*>& out, bool sortByInstanceID)
{
    if (type == nullptr)
        return;
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    GetTypeManager().FindAllDerivedTypes(type, types, false);
    for (const TypeRecord* record : types)
    {
        for (Object* object : ObjectRegistryCpp::s_Tables->typeSets[record->typeIndex])
            out.push_back(object);
    }
    if (sortByInstanceID)
    {
        std::sort(out.begin(), out.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    }
}

void FindInstanceIDsOfType(const TypeRecord* type, dynamic_array<int32_t>& out, bool sortByInstanceID)
{
    if (type == nullptr)
        return;
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    GetTypeManager().FindAllDerivedTypes(type, types, false);
    for (const TypeRecord* record : types)
    {
        for (Object* object : ObjectRegistryCpp::s_Tables->typeSets[record->typeIndex])
            out.push_back(object->GetInstanceID());
    }
    if (sortByInstanceID)
        std::sort(out.begin(), out.end());
}

size_t GetLiveObjectCount()
{
    const ObjectRegistryCpp::RegistryTables* tables = ObjectRegistryCpp::s_Tables;
    return tables != nullptr ? tables->idMap.size() + tables->pagedCount : 0;
}

void LockObjectRegistry()
{
    ObjectRegistryCpp::s_RegistryMutex.Lock();
}

void UnlockObjectRegistry()
{
    ObjectRegistryCpp::s_RegistryMutex.Unlock();
}

// --- disallowed-call flags ---

int32_t GetDisallowedCallFlags()
{
    return ObjectRegistryCpp::s_DisallowedCallFlags;
}

int32_t SetDisallowedCallFlags(int32_t flags)
{
    const int32_t previous = ObjectRegistryCpp::s_DisallowedCallFlags;
    ObjectRegistryCpp::s_DisallowedCallFlags = flags;
    return previous;
}
