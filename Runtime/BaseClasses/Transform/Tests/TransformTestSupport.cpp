/*
 * Rebuilds from parent links and local values what the hierarchy record and the world getters
 * should hold, so tests have an independent answer to compare with. The record check flattens the
 * tree in pre-order, then walks the slot chain in step with that list and returns at the first
 * disagreement. The world values climb from a transform to its root, applying one level per step.
 * The fixture counts live hierarchies before a test and again after teardown, and empties the list
 * that the recording callback fills.
 */
#include "Runtime/BaseClasses/Transform/Tests/TransformTestSupport.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace TransformTestSupportCpp
{
// The tree in pre-order, with each transform's number of ancestors below `transform` (a stack of its
// own: the tests build trees deeper than calls could nest).
void PreOrder(Transform& transform, std::vector<Transform*>& out, std::vector<int32_t>& depths)
{
    std::vector<std::pair<Transform*, int32_t>> pending{{&transform, 0}};
    while (!pending.empty())
    {
        // Taken by value, since pushing the children below can reallocate the vector and move its
        // entries.
        const std::pair<Transform*, int32_t> next = pending.back();
        pending.pop_back();
        out.push_back(next.first);
        depths.push_back(next.second);
        // Pushes the last child first, so the first child is popped next and the order stays
        // depth-first. Testing i before the decrement ends the loop at zero without the unsigned
        // index wrapping into it.
        for (size_t i = next.first->GetChildrenCount(); i-- > 0;)
            pending.emplace_back(&next.first->GetChild(i), next.second + 1);
    }
}

// Each component flips when the scales of the other two axes have opposite signs. Scale (-1, 1, 1)
// keeps x and negates y and z; (-1, -1, 1) negates x and y; three negative signs change nothing,
// and neither does a zero scale.
Quaternionf MirrorBySigns(const Quaternionf& q, const Vector3f& s)
{
    Quaternionf r = q;
    if ((s.y * s.z) < 0.0f)
        r.x = -r.x;
    if ((s.x * s.z) < 0.0f)
        r.y = -r.y;
    if ((s.x * s.y) < 0.0f)
        r.z = -r.z;
    return r;
}
} // namespace TransformTestSupportCpp

// Also accepts a transform with a parent; then just its stretch of the chain is compared. The slot
// 0, end-of-chain and free-slot checks need a true root, because they cover the whole record.
std::string DescribeHierarchyFaults(Transform& root)
{
    std::vector<Transform*> order;
    std::vector<int32_t> depths;
    TransformTestSupportCpp::PreOrder(root, order, depths);
    const TransformAccess rootAccess = root.GetTransformAccessUnsynced();
    if (rootAccess.hierarchy == nullptr)
        return "root has no hierarchy";
    const TransformHierarchy& h = *rootAccess.hierarchy;
    if (root.GetParent() == nullptr && rootAccess.index != 0)
        return "a root is not in slot 0";
    int32_t slot = static_cast<int32_t>(rootAccess.index);
    // The link into the first entry is taken as found, so the walk can start in the middle of a
    // chain; from the second entry on, back links must name the slot just visited.
    int32_t previous = h.prevSlot[slot];
    for (size_t i = 0; i < order.size(); ++i)
    {
        Transform* t = order[i];
        const TransformAccess access = t->GetTransformAccessUnsynced();
        if (slot < 0)
            return "chain ends early at entry " + std::to_string(i);
        if (access.hierarchy != &h || static_cast<int32_t>(access.index) != slot)
            return "entry " + std::to_string(i) + " is not in chain order";
        if (h.slotTransform[slot] != t)
            return "slot " + std::to_string(slot) + " names another owner";
        if (h.prevSlot[slot] != previous)
            return "prevSlot of slot " + std::to_string(slot) + " is wrong";
        const int32_t expectedParent =
            t->GetParent() != nullptr ? static_cast<int32_t>(t->GetParent()->GetTransformAccessUnsynced().index) : -1;
        if (h.parentSlot[slot] != expectedParent)
            return "parentSlot of slot " + std::to_string(slot) + " is wrong";
        // With the chain in pre-order, right depths give every subtree its extent.
        if (h.depth[slot] != h.depth[rootAccess.index] + depths[i])
            return "depth of slot " + std::to_string(slot) + " is wrong";
        previous = slot;
        slot = h.nextSlot[slot];
    }
    if (root.GetParent() == nullptr && slot != -1)
        return "chain goes on after the tree";
    // The subtree ends where the depth falls back to that of its top or less. With the top at
    // depth 2, a following entry of depth 3 would count as a descendant that the tree does not
    // have.
    if (slot >= 0 && h.depth[slot] > h.depth[rootAccess.index])
        return "the entry after the subtree lies deeper than its top";
    if (root.GetParent() == nullptr)
    {
        // Every slot is either in use or on the free chain, exactly once.
        size_t freeCount = 0;
        int32_t freePrevious = -1;
        for (int32_t f = h.freeHead; f >= 0; f = h.nextSlot[f])
        {
            if (h.prevSlot[f] != freePrevious)
                return "free chain back link broken at slot " + std::to_string(f);
            freePrevious = f;
            // More steps than there are slots proves that one was visited twice; without this
            // limit a looped free chain would never end.
            if (++freeCount > h.slotCapacity)
                return "free chain loops";
        }
        if (h.usedSlots != order.size())
            return "usedSlots is " + std::to_string(h.usedSlots) + " for " + std::to_string(order.size()) + " in use";
        if (freeCount + order.size() != h.slotCapacity)
            return "slots lost: " + std::to_string(freeCount) + " free + " + std::to_string(order.size()) +
                   " in use != " + std::to_string(h.slotCapacity);
    }
    return "";
}

Vector3f NaiveWorldPosition(Transform& transform)
{
    Vector3f position = transform.GetLocalPosition();
    // Scale, then rotate, then translate at each level. Child (1, 0, 0) under a father at (5, 0,
    // 0), turned 90 degrees about z and scaled by 2, goes to (2, 0, 0), (0, 2, 0) and finally (5,
    // 2, 0).
    for (Transform* level = transform.GetParent(); level != nullptr; level = level->GetParent())
        position = level->GetLocalPosition() +
                   RotateVectorByQuaternion(level->GetLocalRotation(), Scale(level->GetLocalScale(), position));
    return position;
}

Quaternionf NaiveWorldRotation(Transform& transform)
{
    Quaternionf rotation = transform.GetLocalRotation();
    for (Transform* level = transform.GetParent(); level != nullptr; level = level->GetParent())
        rotation = level->GetLocalRotation() * TransformTestSupportCpp::MirrorBySigns(rotation, level->GetLocalScale());
    return rotation;
}

// For unit quaternions the dot product is the cosine of half the angle between them, so a
// tolerance of 1e-4 lets through about 1.6 degrees. A length other than 1 fails too: (0, 0, 0, 2)
// against itself gives 4.
bool SameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance)
{
    return std::fabs(std::fabs(Dot(a, b)) - 1.0f) <= tolerance;
}

Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    // Half the angle in radians, hence 360 and not 180: 90 degrees gives about 0.785, whose sine
    // and cosine are both 0.7071.
    const float half = degrees * 3.14159265f / 360.0f;
    const Vector3f a = Normalize(axis) * std::sin(half);
    return Quaternionf(a.x, a.y, a.z, std::cos(half));
}

void PatchStreamedReference(ByteBuffer& bytes, size_t offset, int32_t instanceID)
{
    const int64_t pathID = 0;
    std::memcpy(bytes.data() + offset, &instanceID, sizeof(instanceID));
    // The 8-byte path id follows the 4-byte instance id without padding, so it may be unaligned
    // and is copied bytewise. The caller must leave 12 bytes from offset inside the buffer.
    std::memcpy(bytes.data() + offset + 4, &pathID, sizeof(pathID));
}

std::vector<GameObject*> MakeDeepChain(size_t length)
{
    std::vector<GameObject*> links;
    links.reserve(length);
    // Refusals are counted and checked once after the loop, so a failure is one message and not
    // one per link.
    size_t refused = 0;
    for (size_t i = 0; i < length; ++i)
    {
        GameObject* link = Object::Produce<GameObject>();
        link->Reset();
        link->SetName(i == 0 ? "Top" : "Link");
        link->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
        AddComponent(*link, Transform::GetTypeStatic());
        if (i > 0)
        {
            Transform* transform = link->QueryTransform();
            transform->SetLocalPosition(Vector3f(1, 0, 0));
            if (!transform->SetParent(links.back()->QueryTransform(), Transform::SetParentMode::LocalValuesStay))
                ++refused;
            link->Activate();
        }
        links.push_back(link);
    }
    EXPECT_EQ(refused, 0u) << "links refused their parent";
    return links;
}

std::vector<TransformAccess> g_DispatchedTransforms;

void RecordDispatchedTransforms(const TransformAccess* transforms, size_t count)
{
    // Replaces the earlier entries, so a test sees one call's worth. The list is a global because
    // the callback gets no context pointer.
    g_DispatchedTransforms.assign(transforms, transforms + count);
}

void TransformTest::SetUp()
{
    ObjectModelTest::SetUp();
    // Counted before the scene and the test's objects exist; TearDown compares after both are
    // gone.
    m_HierarchiesBefore = GetLiveTransformHierarchyCount();
    m_Scene = GetSceneManager()->CreateEmptyScene();
    GetSceneManager()->SetActiveScene(m_Scene);
    g_DispatchedTransforms.clear();
}

void TransformTest::TearDown()
{
    ObjectModelTest::TearDown();
    GetSceneManager()->RemoveScene(m_Scene);
    EXPECT_EQ(GetLiveTransformHierarchyCount(), m_HierarchiesBefore) << "a hierarchy record leaked";
}

Transform* TransformTest::MakeTransform(const char* name, Transform* parent)
{
    Transform* transform = MakeGameObject(name)->QueryTransform();
    if (parent != nullptr)
    {
        // A refused parent records a failure but does not stop the test, which goes on with an
        // unparented transform.
        EXPECT_TRUE(transform->SetParent(parent, Transform::SetParentMode::LocalValuesStay));
    }
    return transform;
}

void TransformTest::ExpectWorldAgrees(Transform& transform)
{
    const Vector3f expected = NaiveWorldPosition(transform);
    EXPECT_TRUE(CompareApproximately(transform.GetPosition(), expected, kTolerance))
        << transform.GetName() << " position";
    EXPECT_TRUE(SameRotation(transform.GetRotation(), NaiveWorldRotation(transform), kTolerance))
        << transform.GetName() << " rotation";
}
