// Transforms loaded from stored data whose links come from outside: a pool of transforms reads its
// values and its child and father references (any pool member, a game object, or null) through the
// streamed reader, runs the consistency repairs and wakes up; then re-parenting, sibling moves and
// value changes run on the result, and the pool is destroyed in an order the input picks. What it
// checks and the input's layout: at LLVMFuzzerTestOneInput.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace TransformLoadFuzz
{
constexpr uint32_t kMaxPool = 6;
constexpr uint32_t kMaxChildren = 4;
constexpr size_t kMaxOperations = 64;

void PutInt32(dynamic_array<uint8_t>& bytes, int32_t value)
{
    const size_t at = bytes.size();
    bytes.resize_uninitialized(at + 4);
    std::memcpy(bytes.data() + at, &value, 4);
}

void PutReference(dynamic_array<uint8_t>& bytes, int32_t instanceID)
{
    PutInt32(bytes, instanceID);
    PutInt32(bytes, 0);
    PutInt32(bytes, 0);
}

// The referenced instance ID for a reference byte: a pool member, the game object, or null.
int32_t Reference(uint8_t choice, const std::vector<Transform*>& pool, const GameObject& gameObject)
{
    const uint32_t pick = choice % (pool.size() + 2);
    if (pick < pool.size())
        return pool[pick]->GetInstanceID();
    return pick == pool.size() ? gameObject.GetInstanceID() : 0;
}

int32_t CountChain(const TransformHierarchy& hierarchy, int32_t slot, int32_t limit)
{
    int32_t count = 0;
    for (int32_t s = slot; s >= 0 && count <= limit; s = hierarchy.nextSlot[s])
        ++count;
    return count;
}

int32_t FatherCount(const Transform& t)
{
    int32_t count = 0;
    for (const Transform* father = t.GetParent(); father != nullptr; father = father->GetParent())
        ++count;
    return count;
}

// The tree below `t` occupies the chain in pre-order with matching owners, parents, depths and sizes.
void CheckTree(Transform& t, int32_t& slot, const TransformHierarchy& hierarchy)
{
    const TransformAccess access = t.GetTransformAccessUnsynced();
    FUZZ_CHECK(access.hierarchy == &hierarchy);
    FUZZ_CHECK(static_cast<int32_t>(access.index) == slot);
    FUZZ_CHECK(hierarchy.slotTransform[slot] == &t);
    const int32_t expectedParent =
        t.GetParent() != nullptr ? static_cast<int32_t>(t.GetParent()->GetTransformAccessUnsynced().index) : -1;
    FUZZ_CHECK(hierarchy.parentSlot[slot] == expectedParent);
    FUZZ_CHECK(hierarchy.depth[slot] == FatherCount(t));
    FUZZ_CHECK(CountSlotsInSubtree(hierarchy, slot) == t.CountTransformsInSubtree());
    slot = hierarchy.nextSlot[slot];
    for (size_t i = 0; i < t.GetChildrenCount(); ++i)
    {
        FUZZ_CHECK(t.GetChild(i).GetParent() == &t);
        CheckTree(t.GetChild(i), slot, hierarchy);
    }
}

void CheckPool(const std::vector<Transform*>& pool)
{
    for (Transform* t : pool)
    {
        FUZZ_CHECK(t->HasHierarchy());
        if (t->GetParent() != nullptr)
            continue;
        const TransformHierarchy& hierarchy = *t->GetTransformAccessUnsynced().hierarchy;
        FUZZ_CHECK(t->GetTransformAccessUnsynced().index == 0);
        int32_t slot = 0;
        CheckTree(*t, slot, hierarchy);
        FUZZ_CHECK(slot == -1);
        FUZZ_CHECK(CountChain(hierarchy, 0, static_cast<int32_t>(kMaxPool)) == t->CountTransformsInSubtree());
        // World values are computed without trouble whatever the floats were.
        (void)t->GetPosition();
        (void)t->GetLocalToWorldMatrix();
    }
}

void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
}
} // namespace TransformLoadFuzz

// Checks that nothing crashes, hangs or touches freed memory, and that after the repairs and after
// every change each tree's hierarchy record matches its links (chain, subtree sizes, owners,
// parents), and that destroying the pool leaves no object and no hierarchy record behind, and that
// every repaired rotation has unit length.
//
// Input: the pool size byte (1 to 6); per transform ten raw floats, a child count (0 to 4), the
// child references and the father reference (one byte each: pool index, the game object, or null);
// then operations, three bytes each, to the end; the last byte picks the destruction order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TransformLoadFuzz;
    StartOnce();
    const size_t hierarchiesBefore = GetLiveTransformHierarchyCount();
    const size_t objectsBefore = GetLiveObjectCount();
    FuzzInput input(data, size);
    const uint32_t poolSize = 1 + input.Below(kMaxPool);
    std::vector<Transform*> pool;
    for (uint32_t i = 0; i < poolSize; ++i)
        pool.push_back(Object::Produce<Transform>());
    GameObject* gameObject = Object::Produce<GameObject>();

    for (Transform* t : pool)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        PutReference(bytes, 0); // m_GameObject
        for (int f = 0; f < 10; ++f)
        {
            const float value = input.Float();
            const size_t at = bytes.size();
            bytes.resize_uninitialized(at + 4);
            std::memcpy(bytes.data() + at, &value, 4);
        }
        const uint32_t children = input.Below(kMaxChildren + 1);
        PutInt32(bytes, static_cast<int32_t>(children));
        for (uint32_t c = 0; c < children; ++c)
            PutReference(bytes, Reference(input.Byte(), pool, *gameObject));
        PutReference(bytes, Reference(input.Byte(), pool, *gameObject));
        StreamedBinaryRead read(0, t->GetMemoryLabel());
        MemoryCacheReader source(bytes);
        read.GetCachedReader().InitRead(source, 0, bytes.size());
        t->TransferRead(read);
        read.GetCachedReader().End();
    }
    for (Transform* t : pool)
    {
        t->CheckConsistency();
        // Whatever finite values were stored, the repaired rotation is a unit one.
        const Quaternionf rotation = t->GetLocalRotation();
        FUZZ_CHECK(std::fabs(Dot(rotation, rotation) - 1.0f) < 1e-3f);
    }
    for (Transform* t : pool)
        t->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    CheckPool(pool);

    for (size_t op = 0; op < kMaxOperations && input.GetRemaining() > 1; ++op)
    {
        const uint8_t kind = input.Byte();
        Transform* target = pool[input.Below(poolSize)];
        const uint8_t argument = input.Byte();
        switch (kind % 4)
        {
        case 0:
        {
            const uint32_t pick = argument % (poolSize + 1);
            Transform* father = pick < poolSize ? pool[pick] : nullptr;
            const bool refused = father != nullptr && father->IsChildOf(*target);
            const bool result = target->SetParent(father, (kind & 4) ? Transform::SetParentMode::LocalValuesStay
                                                                     : Transform::SetParentMode::WorldPositionStays);
            FUZZ_CHECK(result == !refused);
            FUZZ_CHECK(refused || target->GetParent() == father);
            break;
        }
        case 1:
            target->SetSiblingIndex(static_cast<int8_t>(argument));
            break;
        case 2:
            target->SetLocalPosition(Vector3f(static_cast<float>(argument), 1.0f, 2.0f));
            break;
        default:
            target->SetLocalScale(Vector3f((argument & 1) ? -1.0f : 2.0f, 1.0f, (argument & 2) ? 0.0f : 1.0f));
            break;
        }
        CheckPool(pool);
    }

    // Any destruction order leaves no dangling link (the sanitizers see to it).
    std::vector<int32_t> ids;
    for (Transform* t : pool)
        ids.push_back(t->GetInstanceID());
    const uint8_t order = input.Byte();
    for (uint32_t i = 0; i < poolSize; ++i)
    {
        const uint32_t index = (order & 1) ? poolSize - 1 - i : (i * (1 + (order >> 1))) % poolSize;
        DestroySingleObject(FindLiveObject(ids[index]));
    }
    for (int32_t id : ids)
        DestroySingleObject(FindLiveObject(id));
    DestroySingleObject(gameObject);
    FUZZ_CHECK(GetLiveObjectCount() == objectsBefore);
    FUZZ_CHECK(GetLiveTransformHierarchyCount() == hierarchiesBefore);
    return 0;
}
