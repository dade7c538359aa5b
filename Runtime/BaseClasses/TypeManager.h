#pragma once
// The type registry: collects the classes' TypeRecords at start-up, numbers them so that "derives
// from" is one unsigned range test (a class's subtree occupies typeIndex .. typeIndex+typeSpan-1),
// and answers look-ups by class ID, by name and by runtime type index. It also runs the classes'
// initialise, post-initialise and clean-up callbacks in class-ID order. Threads: registration and
// InitializeTypes on the main thread during start-up, before other engine threads use the
// registry. Afterwards every look-up is lock-free and read-only, except the placeholder records,
// which are created under a readers-writer lock.
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/ThreadPrimitives/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>
#include <map>

// The table of numbered records, indexed by runtime type index.
struct RuntimeTypeTable
{
    uint32_t count = 0;
    const TypeRecord* types[kMaxRuntimeTypeCount] = {};
};

class TypeManager
{
public:
    explicit TypeManager(MemLabelId label = kMemBaseObject);
    ~TypeManager();  // frees the placeholder records; static records stay untouched
    TypeManager(const TypeManager&) = delete;
    TypeManager& operator=(const TypeManager&) = delete;

    // Copies the description into registration.target and files it under its class ID and name.
    // A class ID already taken is a fatal conflict (see TypeManager.cpp).
    void RegisterNativeType(const TypeRegistration& registration);
    // A pseudo-type: no base, no factory, module "undefined", size 0.
    void RegisterMessageParameterType(int32_t classID, TypeRecord* record, const char* name, const char* nameSpace);

    // Numbers every registered, non-stripped record and fills the runtime table and the attribute
    // sets. Once, after all registrations.
    void InitializeTypes();
    bool AreTypesInitialized() const { return m_TypesInitialized; }

    // Null when no class registered the ID.
    const TypeRecord* FindTypeByClassID(int32_t classID) const;
    // Never null: a record for a class ID this build has no class for (a data file names it).
    // The same record for every call with the same ID; it lives as long as the manager.
    const TypeRecord* GetOrCreatePlaceholderType(int32_t classID);
    // The case-insensitive form folds ASCII letters only.
    const TypeRecord* FindTypeByName(const char* name, bool caseInsensitive = false) const;
    // Appends `type` and every record in its index range, in index order (reserves typeSpan first).
    void FindAllDerivedTypes(const TypeRecord* type, dynamic_array<const TypeRecord*>& out, bool onlyConcrete) const;
    // The numbered record at typeIndex; null past the table.
    const TypeRecord* GetTypeByIndex(uint32_t typeIndex) const
    {
        return typeIndex < m_RuntimeTypes.count ? m_RuntimeTypes.types[typeIndex] : nullptr;
    }
    const RuntimeTypeTable& GetRuntimeTypes() const { return m_RuntimeTypes; }
    // Every record filed under a class ID, in no particular order (start-up tables walk it once).
    void GetRegisteredTypes(dynamic_array<const TypeRecord*>& out) const;

    // Ascending class-ID order, absent callbacks skipped.
    void CallInitializeCallbacks() const;
    void CallPostInitializeCallbacks() const;
    // Descending class-ID order.
    void CallCleanupCallbacks() const;

private:
    struct NameHash
    {
        uint32_t operator()(const char* name) const noexcept;  // 32-bit FNV-1a over the bytes
    };
    struct NameEqual
    {
        bool operator()(const char* a, const char* b) const noexcept { return std::strcmp(a, b) == 0; }
    };
    struct Callbacks
    {
        TypeCallback initialize = nullptr;
        TypeCallback postInitialize = nullptr;
        TypeCallback cleanup = nullptr;
    };

    MemLabelId m_Label;
    core::hash_map<int32_t, TypeRecord*> m_ClassIDToType;
    core::hash_map<const char*, TypeRecord*, NameHash, NameEqual> m_NameToType;
    std::map<int32_t, Callbacks> m_Callbacks;  // ordered: callbacks run by class ID
    core::hash_map<int32_t, TypeRecord*> m_Placeholders;  // guarded by m_PlaceholderLock
    ReadWriteLock m_PlaceholderLock;
    RuntimeTypeTable m_RuntimeTypes;
    bool m_TypesInitialized = false;
};

// One instance for the process, created by the object registry's start-up step; tests may build
// private ones.
//
// The process's type registry; exists between the object registry's start-up and clean-up steps.
TypeManager& GetTypeManager();
TypeManager* GetTypeManagerPtr();

// Registers one class with the process's registry (each class's registration function calls it).
void RegisterNativeType(const TypeRegistration& registration);
