#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <algorithm>
#include <utility>

namespace AwakeFromLoadQueueCpp
{
constexpr int kBucketGameManager = 0;
constexpr int kBucketTransform = 2;
constexpr int kBucketTexture = 3;
constexpr int kBucketOther = 7;
constexpr int kBucketCollider = 13;
constexpr int kBucketComponent = 16;
constexpr int kBucketScript = 20;

struct AwakeOrder
{
    int8_t bucket = -1; // -1: the rules decide
    int32_t executionOrder = 0;
};

struct NamedBucket
{
    const char* className;
    int bucket;
};
// Classes that wake in a bucket of their own; a class this build does not have is left out.
const NamedBucket kNamedBuckets[] = {{"GameObject", 1}, {"Shader", 4},     {"Material", 5},
                                     {"Canvas", 8},     {"Rigidbody", 11}, {"Rigidbody2D", 11},
                                     {"ParticleSystem", 15}, {"Animator", 17}};

AwakeOrder s_Table[kMaxRuntimeTypeCount];
// Base classes of the rules, found by name when the table is set up (null when absent).
const TypeRecord* s_Collider = nullptr;
const TypeRecord* s_Collider2D = nullptr;
const TypeRecord* s_GameManager = nullptr;
const TypeRecord* s_Texture = nullptr;
const TypeRecord* s_ScriptBacked = nullptr;

bool Derives(const TypeRecord* type, const TypeRecord* base)
{
    return base != nullptr && type->IsDerivedFrom(base);
}

bool ByInstanceID(const AwakeFromLoadQueue::Item& a, const AwakeFromLoadQueue::Item& b)
{
    return a.instanceID < b.instanceID;
}

constexpr size_t kFirstBucketCapacity = 32;

constexpr int kRadixBits = 11;
constexpr size_t kRadixMinimumCount = 256;

// The ID with its sign bit flipped, so unsigned digits order negative IDs first.
uint32_t RadixDigit(const AwakeFromLoadQueue::Item& item, int shift)
{
    return ((static_cast<uint32_t>(item.instanceID) ^ 0x80000000u) >> shift) & ((1u << kRadixBits) - 1);
}

// Items in instance-ID order, stable. A load hands over its objects in the order they were produced,
// which objects of other files and references produced ahead of their turn take out of ID order; a
// comparison sort pays for that with n log n mispredicted branches, three counting passes over the
// ID's digits cost a fraction of that. Items already in order are left as they are.
void SortByInstanceID(dynamic_array<AwakeFromLoadQueue::Item>& items)
{
    using Item = AwakeFromLoadQueue::Item;
    if (std::is_sorted(items.begin(), items.end(), ByInstanceID))
        return;
    const size_t count = items.size();
    if (count < kRadixMinimumCount)
    {
        std::sort(items.begin(), items.end(), ByInstanceID);
        return;
    }
    dynamic_array<Item> scratch(kMemTempAlloc);
    scratch.resize_uninitialized(count);
    Item* from = items.data();
    Item* to = scratch.data();
    for (int shift = 0; shift < 32; shift += kRadixBits)
    {
        size_t offsets[size_t(1) << kRadixBits] = {};
        for (size_t i = 0; i < count; ++i)
            ++offsets[RadixDigit(from[i], shift)];
        if (offsets[RadixDigit(from[0], shift)] == count)
            continue; // every item has this digit: the pass would move nothing
        size_t next = 0;
        for (size_t& offset : offsets)
            next += std::exchange(offset, next);
        for (size_t i = 0; i < count; ++i)
            to[offsets[RadixDigit(from[i], shift)]++] = from[i];
        std::swap(from, to);
    }
    if (from != items.data())
        std::copy(from, from + count, items.data());
}

int32_t GetExecutionOrder(const AwakeFromLoadQueue::Item& item)
{
    const TypeRecord* type = item.type;
    return type != nullptr && type->typeIndex < kMaxRuntimeTypeCount ? s_Table[type->typeIndex].executionOrder : 0;
}
} // namespace AwakeFromLoadQueueCpp

void SetupAwakeOrderTable()
{
    using namespace AwakeFromLoadQueueCpp;
    TypeManager& manager = GetTypeManager();
    for (AwakeOrder& order : s_Table)
        order = AwakeOrder{};
    for (const NamedBucket& named : kNamedBuckets)
    {
        const TypeRecord* type = manager.FindTypeByName(named.className);
        if (type != nullptr && type->typeIndex < kMaxRuntimeTypeCount)
            s_Table[type->typeIndex] = AwakeOrder{static_cast<int8_t>(named.bucket), 0};
    }
    s_Collider = manager.FindTypeByName("Collider");
    s_Collider2D = manager.FindTypeByName("Collider2D");
    s_GameManager = manager.FindTypeByName("GameManager");
    s_Texture = manager.FindTypeByName("Texture");
    s_ScriptBacked = manager.FindTypeByClassID(114);
}

int AwakeFromLoadQueue::GetBucket(const TypeRecord* type)
{
    using namespace AwakeFromLoadQueueCpp;
    if (type == nullptr)
        return kBucketOther;
    if (type->typeIndex < kMaxRuntimeTypeCount && s_Table[type->typeIndex].bucket >= 0)
        return s_Table[type->typeIndex].bucket;
    if (type == GameObject::GetTypeStatic())
        return 1; // also before the table is set up: game objects wake before their components
    if (type->IsDerivedFrom(Transform::GetTypeStatic()))
        return kBucketTransform;
    if (Derives(type, s_ScriptBacked))
        return kBucketScript;
    if (Derives(type, s_Collider2D) || Derives(type, s_Collider))
        return kBucketCollider;
    if (type->IsDerivedFrom(Component::GetTypeStatic()))
        return kBucketComponent;
    if (Derives(type, s_GameManager))
        return kBucketGameManager;
    if (Derives(type, s_Texture))
        return kBucketTexture;
    return kBucketOther;
}

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelId label)
{
    for (dynamic_array<Item>& bucket : m_Buckets)
        bucket.set_memory_label(label);
}

void AwakeFromLoadQueue::Reserve(size_t count)
{
    for (int i = 1; i < kAwakeBucketCount; ++i)
        m_Buckets[i].reserve(count);
}

void AwakeFromLoadQueue::Add(Object& object)
{
    m_AllRegistered = false;
    const TypeRecord* type = object.GetTypeRecord();
    if (type != m_LastType || type == nullptr)
    {
        m_LastType = type;
        m_LastBucket = GetBucket(type);
    }
    dynamic_array<Item>& bucket = m_Buckets[m_LastBucket];
    // A hierarchy's activation fills a bucket with dozens of items: one allocation, not a doubling from 1.
    if (bucket.capacity() == 0)
        bucket.reserve(AwakeFromLoadQueueCpp::kFirstBucketCapacity);
    bucket.push_back(Item{&object, object.GetInstanceID(), type});
}

void AwakeFromLoadQueue::AddRegistered(Object& object)
{
    if (!m_HasItems)
    {
        m_HasItems = true;
        m_UnregisterCountAtFirstAdd = GetUnregisterCount();
    }
    const bool allRegistered = m_AllRegistered;
    Add(object);
    m_AllRegistered = allRegistered;
}

size_t AwakeFromLoadQueue::GetCount() const
{
    size_t count = 0;
    for (const dynamic_array<Item>& bucket : m_Buckets)
        count += bucket.size();
    return count;
}

void AwakeFromLoadQueue::Clear()
{
    for (dynamic_array<Item>& bucket : m_Buckets)
        bucket.clear();
    m_HasItems = false;
    m_AllRegistered = true;
}

void AwakeFromLoadQueue::RebuildTransformHierarchies()
{
    using namespace AwakeFromLoadQueueCpp;
    dynamic_array<Transform*> roots(kMemTempAlloc);
    for (const Item& item : m_Buckets[kBucketTransform])
    {
        Transform* transform = static_cast<Transform*>(item.object);
        if (!transform->HasHierarchy())
            roots.push_back(transform);
    }
    if (!roots.empty())
        Transform::RebuildTransformHierarchies(roots.data(), roots.size());
}

void AwakeFromLoadQueue::RegisterObjects()
{
    dynamic_array<Object*> refused(kMemTempAlloc);
    LockObjectRegistry();
    for (dynamic_array<Item>& bucket : m_Buckets)
    {
        size_t kept = 0;
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            const Item item = bucket[i];
            // An object already registered (a reload, or queued twice) keeps its one entry.
            if (FindLiveObject(item.instanceID) == item.object || Object::SetTypeIndexAndRegisterNoLock(item.object))
                bucket[kept++] = item;
            else
                refused.push_back(item.object);
        }
        bucket.resize_uninitialized(kept);
    }
    UnlockObjectRegistry();
    // Another object holds each refused one's ID (the registry named it): it leaves the queue unwoken,
    // destroyed outside the registry's lock, and the ID's file association stays with the holder.
    for (Object* object : refused)
        DestroyObjectLocked(object);
}

void AwakeFromLoadQueue::CheckConsistencyAll()
{
    for (dynamic_array<Item>& bucket : m_Buckets)
    {
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            const Item item = bucket[i];
            if (FindLiveObject(item.instanceID) == item.object)
                item.object->CheckConsistency();
        }
    }
}

void AwakeFromLoadQueue::AwakeBucket(int bucket, AwakeFromLoadMode mode)
{
    // Indices, not iterators: an AwakeFromLoad may queue nothing here, but it may destroy objects
    // queued after it, which the look-up then skips.
    dynamic_array<Item>& items = m_Buckets[bucket];
    if (mode == AwakeFromLoadMode::DidLoadFromDisk)
    {
        // Activity cached before the data was read is stale.
        for (const Item& item : items)
        {
            if (GameObject* gameObject = DynamicObjectCast<GameObject>(FindLiveObject(item.instanceID)))
                gameObject->ResetActiveCache();
        }
    }
    for (size_t i = 0; i < items.size(); ++i)
    {
        const Item item = items[i];
        // Only an unregistration since the objects were queued can have destroyed one.
        if (item.instanceID != 0 && !(m_AllRegistered && GetUnregisterCount() == m_UnregisterCountAtFirstAdd) &&
            FindLiveObject(item.instanceID) != item.object)
            continue;
        item.object->AwakeFromLoad(mode);
    }
}

void AwakeFromLoadQueue::AwakeFromLoadAll()
{
    using namespace AwakeFromLoadQueueCpp;
    for (int bucket = 0; bucket < kAwakeBucketCount; ++bucket)
    {
        dynamic_array<Item>& items = m_Buckets[bucket];
        SortByInstanceID(items);
        const int32_t previous = bucket == 1 ? SetDisallowedCallFlags(GetDisallowedCallFlags() | kDisallowSendMessage)
                                             : 0;
        AwakeBucket(bucket, AwakeFromLoadMode::DidLoadFromDisk);
        if (bucket == 1)
            SetDisallowedCallFlags(previous);
    }
}

void AwakeFromLoadQueue::AwakeFromLoadInScriptOrder(AwakeFromLoadMode mode)
{
    using namespace AwakeFromLoadQueueCpp;
    dynamic_array<Item>& scripts = m_Buckets[kBucketScript];
    std::stable_sort(scripts.begin(), scripts.end(), [](const Item& a, const Item& b) {
        const int32_t orderA = GetExecutionOrder(a);
        const int32_t orderB = GetExecutionOrder(b);
        return orderA != orderB ? orderA < orderB : a.instanceID > b.instanceID;
    });
    for (int bucket = 0; bucket < kAwakeBucketCount; ++bucket)
        AwakeBucket(bucket, mode);
}
