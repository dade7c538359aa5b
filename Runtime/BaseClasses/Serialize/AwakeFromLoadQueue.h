#pragma once
// Objects read or activated together are registered and get their AwakeFromLoad in a fixed order
// by class: game managers, game objects, transforms, textures, shaders and materials, then the
// other classes and components by bucket, script-backed objects last. The queue sorts objects into
// 21 class buckets and runs them bucket by bucket. The persistent manager integrates every batch of
// loaded objects through it; game-object activation wakes its components through it.
// Threads: a queue belongs to one thread (the main thread when it awakes). The awake-order table is
// written at start-up, before loading threads exist, and only read afterwards.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Object;
struct TypeRecord;

constexpr int kAwakeBucketCount = 21;

// The awake-order table (class -> bucket, execution order) is filled at engine start-up by
// SetupAwakeOrderTable; classes it does not name take their bucket from their base classes.
//
// Start-up (engine without graphics): the classes with buckets of their own. Idempotent.
void SetupAwakeOrderTable();

class AwakeFromLoadQueue
{
public:
    explicit AwakeFromLoadQueue(MemLabelId label);
    AwakeFromLoadQueue(const AwakeFromLoadQueue&) = delete;
    AwakeFromLoadQueue& operator=(const AwakeFromLoadQueue&) = delete;

    // Room for count items in buckets 1 to 20.
    void Reserve(size_t count);
    void Add(Object& object);
    // The same for an object known to be in the object registry (an activation's components): while
    // only such objects are queued and nothing is unregistered, the wake-up skips the live-object
    // look-ups.
    void AddRegistered(Object& object);
    size_t GetCount() const;
    bool IsEmpty() const { return GetCount() == 0; }

    // Enters every queued object into the object registry, under the registry's lock. An object whose
    // ID another object holds is refused (an error names the ID): it leaves the queue and is destroyed.
    void RegisterObjects();
    // Repairs links that file data left inconsistent (a component its game object does not list,
    // entries of objects that failed to load), bucket by bucket, so game objects go before their
    // components. Registered objects only; call after RegisterObjects.
    void CheckConsistencyAll();
    // Buckets 0 to 20, each sorted by instance ID, AwakeFromLoad(DidLoadFromDisk); no messages may
    // be sent while the game objects (bucket 1) wake.
    void AwakeFromLoadAll();
    // Buckets 0 to 20 in order of addition (bucket 20 by execution order, then instance ID
    // descending), AwakeFromLoad(mode). Objects destroyed since they were queued are skipped.
    void AwakeFromLoadInScriptOrder(AwakeFromLoadMode mode);
    void Clear();
    // Builds the hierarchy record of every queued transform (bucket 2) that has none, in one
    // pass per tree.
    void RebuildTransformHierarchies();

    static int GetBucket(const TypeRecord* type);

    struct Item
    {
        Object* object;
        int32_t instanceID;
        const TypeRecord* type;
    };
    const dynamic_array<Item>& GetBucketItems(int bucket) const { return m_Buckets[bucket]; }

private:
    void AwakeBucket(int bucket, AwakeFromLoadMode mode);

    dynamic_array<Item> m_Buckets[kAwakeBucketCount];
    // The object registry's unregister count when the first item went in, and whether every item came
    // through AddRegistered: then, while the count has not moved, every queued object is still live.
    uint64_t m_UnregisterCountAtFirstAdd = 0;
    // The last type's bucket: a hierarchy's components repeat a few types.
    const TypeRecord* m_LastType = nullptr;
    int m_LastBucket = 0;
    bool m_HasItems = false;
    bool m_AllRegistered = true;
};
