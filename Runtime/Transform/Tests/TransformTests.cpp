/*
 * Exercises transforms through their public calls and then checks two things: the returned values,
 * and the agreement between the father and child pointers and the shared hierarchy record. Tests
 * that need objects build small trees with MakeTransform inside the fixture's active scene; the
 * dispatch and scene manager limits are tested on local instances. World values are compared with
 * a slow recomputation through the fathers, so an error in the slot storage cannot hide itself.
 * Dispatch tests register a system, mark interest per slot, make one change and collect it; they
 * unregister at the end because the global dispatchers outlive a test.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/QuarnScene.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace TransformTestsLocal
{
constexpr float kTolerance = 1e-4f;

// Fixture that gives a test an active scene of its own, so new root transforms have a scene to be
// listed in. Setup needs the base first, because the scene manager is used right after it.
class TransformTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_Scene = GetSceneManager()->CreateEmptyScene();
        GetSceneManager()->SetActiveScene(m_Scene);
    }
    // The reverse order of SetUp: the base teardown runs while m_Scene still exists, and the scene
    // is removed only afterwards.
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        GetSceneManager()->RemoveScene(m_Scene);
    }
    // Attaches with LocalValuesStay, so building a tree never recomputes local values and a test
    // can rely on the ones it set. A refused attachment is recorded as a failure but does not stop
    // the test.
    Transform* MakeTransform(const char* name, Transform* parent = nullptr)
    {
        Transform* transform = MakeGameObject(name)->QueryTransform();
        if (parent != nullptr)
            EXPECT_TRUE(transform->SetParent(parent, Transform::SetParentMode::LocalValuesStay));
        return transform;
    }
    // Compares the values read through the hierarchy with ones composed level by level from the
    // local values. SameRotation is used instead of a component compare because q and -q describe
    // one rotation.
    void ExpectWorldAgrees(Transform& transform)
    {
        const Vector3f expected = NaiveWorldPosition(transform);
        EXPECT_TRUE(CompareApproximately(transform.GetPosition(), expected, kTolerance))
            << transform.GetName() << " position";
        EXPECT_TRUE(SameRotation(transform.GetRotation(), NaiveWorldRotation(transform), kTolerance))
            << transform.GetName() << " rotation";
    }

    QuarnScene* m_Scene = nullptr;
};

// Builds a unit quaternion from the half angle: 90 degrees about z gives half = 0.785 radians and
// the result (0, 0, 0.7071, 0.7071). The axis may have any length except zero, since it is
// normalised first.
Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    const Vector3f a = Normalize(axis) * std::sin(half);
    return Quaternionf(a.x, a.y, a.z, std::cos(half));
}

// What the last dispatch call delivered. The callback replaces the list instead of appending, so
// three entries after one change prove that a single call carried all three. Tests clear it just
// before the change they watch.
std::vector<TransformAccess> s_Dispatched;
void RecordDispatch(const TransformAccess* transforms, size_t count)
{
    s_Dispatched.assign(transforms, transforms + count);
}
} // namespace TransformTestsLocal

using TransformTestsLocal::AxisAngle;
using TransformTestsLocal::kTolerance;
using TransformTestsLocal::TransformTest;

// --- storage ---

TEST(TransformHierarchy, ScaleClassFollowsSignsAndToleranceWhenComputed)
{
    struct Case
    {
        Vector3f scale;
        uint8_t expected;
    };
    // The expected values show the rule: 0 for a scale of one within the tolerance (1.00005 still
    // counts), 1 for equal axes, 2 for unequal ones, and 4 more when an odd number of axes is
    // negative. Two negative axes amount to a rotation, so (-1, -1, 1) stays 2, while one or three
    // give 6.
    const Case cases[] = {{{1, 1, 1.00005f}, 0}, {{2, 2, 2}, 1}, {{1, 2, 1}, 2},
                          {{-1, -1, 1}, 2},      {{-1, 1, 1}, 6}, {{-1, -1, -1}, 6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale.x << "," << c.scale.y << "," << c.scale.z);
        EXPECT_EQ(ComputeScaleClass(c.scale), c.expected);
    }
}

// Taken alone, both scales are of class 6. Combined, the two mirrorings undo each other and only
// the non-uniform part is left, so mirroring has to be toggled from level to level rather than
// accumulated.
TEST_F(TransformTest, CombinedScaleClassCancelsMirroringWhenTwoLevelsMirror)
{
    Transform* father = MakeTransform("Father");
    Transform* child = MakeTransform("Child", father);
    father->SetLocalScale(Vector3f(-1, 1, 1));
    child->SetLocalScale(Vector3f(-1, -1, -1));
    EXPECT_EQ(child->GetCombinedScaleClass(), ScaleClass::kScaledNonUniformly);
}

TEST_F(TransformTest, HierarchyGrowsToTwiceTheNeedWhenASubtreeArrives)
{
    Transform* root = MakeTransform("Root");
    MakeTransform("A", root);
    Transform* b = MakeTransform("B", root);
    Transform* other = MakeTransform("Other");
    MakeTransform("OtherChild", other);
    // Rebuilding trims the record to the three transforms in use. Without it the capacity would
    // depend on how the tree happened to grow, and the numbers below could not be fixed.
    root->RebuildTransformHierarchy();
    ASSERT_EQ(root->GetTransformAccessUnsynced().hierarchy->slotCapacity, 3u);

    ASSERT_TRUE(other->SetParent(b, Transform::SetParentMode::LocalValuesStay));
    // Fetched only after the move, because growing may replace the record. Three slots are used
    // and two arrive, so five are needed and the capacity becomes 2 * 5 = 10.
    const TransformHierarchy& h = *root->GetTransformAccessUnsynced().hierarchy;
    EXPECT_EQ(h.slotCapacity, 10u);
    // Transforms already present keep their slots through the growth, and the arrivals take the
    // next free ones in depth-first order: Other gets 3 and its child 4.
    EXPECT_EQ(root->GetTransformAccessUnsynced().index, 0u);
    EXPECT_EQ(b->GetTransformAccessUnsynced().index, 2u);
    EXPECT_EQ(other->GetTransformAccessUnsynced().index, 3u);
    EXPECT_EQ(other->GetChild(0).GetTransformAccessUnsynced().index, 4u);
    EXPECT_EQ(DescribeHierarchyFaults(*root), "");
}

// Covers both ends of a split: the departing subtree gets a record of exactly its own size, and
// the slots it leaves are handed out again before any growth.
TEST_F(TransformTest, SubtreeMadeRootGetsExactCapacityAndItsSlotsAreReusedFirst)
{
    Transform* root = MakeTransform("Root");
    Transform* moving = MakeTransform("Moving", root);
    MakeTransform("MovingChild", moving);
    Transform* stay = MakeTransform("Stay", root);
    // The record, slot and capacity are noted before the split, since the moving transform's own
    // access refers to its new record afterwards.
    TransformHierarchy* rootHierarchy = root->GetTransformAccessUnsynced().hierarchy;
    const uint32_t movingSlot = moving->GetTransformAccessUnsynced().index;
    const uint32_t capacity = rootHierarchy->slotCapacity;

    ASSERT_TRUE(moving->SetParent(nullptr));
    EXPECT_EQ(moving->GetTransformAccessUnsynced().hierarchy->slotCapacity, 2u);
    EXPECT_EQ(moving->GetTransformAccessUnsynced().index, 0u);
    EXPECT_EQ(DescribeHierarchyFaults(*moving), "");
    EXPECT_EQ(DescribeHierarchyFaults(*root), "");

    // One slot is needed and two are free, so nothing grows. The arrival must get the slot of the
    // departed subtree's root, which means that slot stands first in the free chain.
    Transform* arriving = MakeTransform("Arriving");
    ASSERT_TRUE(arriving->SetParent(stay));
    EXPECT_EQ(root->GetTransformAccessUnsynced().hierarchy, rootHierarchy) << "no growth was needed";
    EXPECT_EQ(rootHierarchy->slotCapacity, capacity);
    EXPECT_EQ(arriving->GetTransformAccessUnsynced().index, movingSlot);
    EXPECT_EQ(DescribeHierarchyFaults(*root), "");
}

// A move inside one hierarchy only changes the links between slots. The slot indices and the
// record pointer must survive, or a TransformAccess held elsewhere would point at another
// transform.
TEST_F(TransformTest, MovingBetweenFathersOfOneHierarchyKeepsSlotsWithoutReallocating)
{
    Transform* root = MakeTransform("Root");
    Transform* left = MakeTransform("Left", root);
    Transform* right = MakeTransform("Right", root);
    Transform* moving = MakeTransform("Moving", left);
    Transform* below = MakeTransform("Below", moving);
    TransformHierarchy* h = root->GetTransformAccessUnsynced().hierarchy;
    const uint32_t slots[] = {moving->GetTransformAccessUnsynced().index, below->GetTransformAccessUnsynced().index};

    ASSERT_TRUE(moving->SetParent(right));
    EXPECT_EQ(root->GetTransformAccessUnsynced().hierarchy, h);
    EXPECT_EQ(moving->GetTransformAccessUnsynced().index, slots[0]);
    EXPECT_EQ(below->GetTransformAccessUnsynced().index, slots[1]);
    EXPECT_EQ(DescribeHierarchyFaults(*root), "");
}

// --- local and world values ---

TEST_F(TransformTest, WorldValuesComposeByTheLevelRulesWhenFathersRotateAndScale)
{
    struct Case
    {
        const char* name;
        Vector3f fatherPosition;
        Quaternionf fatherRotation;
        Vector3f fatherScale;
        Vector3f childPosition;
        Quaternionf childRotation;
        Vector3f worldPosition;
        Quaternionf worldRotation;
    };
    const float h = 0.7071068f;
    // In the first case the child's (1, 0, 0) is scaled to (2, 0, 0), turned by 90 degrees to (0,
    // 2, 0) and moved by the father's (5, 0, 0), giving (5, 2, 0). In the mirror cases a mirrored
    // axis keeps the rotation component along itself and negates the others, so an x rotation
    // survives an x mirror but reverses under a y mirror.
    const Case cases[] = {
        {"rotated and scaled father", {5, 0, 0}, AxisAngle({0, 0, 1}, 90), {2, 2, 2}, {1, 0, 0}, {}, {5, 2, 0},
         AxisAngle({0, 0, 1}, 90)},
        {"x mirror keeps an identity rotation", {}, {}, {-1, 1, 1}, {}, {}, {}, {}},
        {"x mirror keeps x of an x rotation", {}, {}, {-1, 1, 1}, {}, {h, 0, 0, h}, {}, {h, 0, 0, h}},
        {"y mirror negates x of an x rotation", {}, {}, {1, -1, 1}, {}, {h, 0, 0, h}, {}, {-h, 0, 0, h}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform* father = MakeTransform("Father");
        Transform* child = MakeTransform("Child", father);
        father->SetLocalPosition(c.fatherPosition);
        father->SetLocalRotation(c.fatherRotation);
        father->SetLocalScale(c.fatherScale);
        child->SetLocalPosition(c.childPosition);
        child->SetLocalRotation(c.childRotation);
        EXPECT_TRUE(CompareApproximately(child->GetPosition(), c.worldPosition, kTolerance));
        EXPECT_TRUE(SameRotation(child->GetRotation(), c.worldRotation, kTolerance));
        // The table gives fixed answers and this gives the independent recomputation, so a mistake
        // shared by the engine and the naive helper would still show against the table.
        ExpectWorldAgrees(*child);
    }
}

TEST_F(TransformTest, DirectionsIgnoreOwnScaleButFollowFatherSignsWhenTransformed)
{
    Transform* father = MakeTransform("Father");
    Transform* child = MakeTransform("Child", father);
    father->SetLocalScale(Vector3f(-1, 1, 1));
    child->SetLocalScale(Vector3f(-3, 1, 1));
    // The father's sign turns x into -1. The child's own -3 must neither stretch nor flip the
    // result: counting its sign would give +1, and counting its size would give a length of 3.
    EXPECT_TRUE(CompareApproximately(child->TransformDirection(Vector3f(1, 0, 0)), Vector3f(-1, 0, 0), kTolerance));
    // A zero scale has no inverse. The component along that axis must come out as exactly 0, not
    // as an infinity or NaN from the division.
    child->SetLocalScale(Vector3f(0, 1, 1));
    EXPECT_EQ(child->InverseTransformVector(Vector3f(1, 1, 1)).x, 0.0f);
}

TEST_F(TransformTest, SettersNormaliseRotationsAndStoreRootPositionsUnchanged)
{
    Transform* root = MakeTransform("Root");
    // A zero quaternion has no direction to normalise, so identity takes its place. The next
    // value, (0, 0, 0, 2), has one and is divided by its length to (0, 0, 0, 1).
    root->SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(root->GetLocalRotation(), Quaternionf::Identity());
    root->SetLocalRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(root->GetLocalRotation(), Quaternionf::Identity());
    // A root has no father transform to undo, so the position must be stored bit for bit; that is
    // why this compares exactly instead of within a tolerance.
    root->SetPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(1, 2, 3));
}

// Applies random setters, re-parentings and sibling moves to 24 transforms and checks that the
// hierarchy record and the pointers still agree. It reaches combinations the small tests don't,
// such as moving a subtree under mirrored and scaled fathers.
TEST_F(TransformTest, LocalAndWorldValuesAgreeWhenARandomSequenceOfChangesRuns)
{
    // A fixed seed makes a failing step come back at the same place on the next run.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    // Scales stay away from zero, so world values can be turned back into local ones; only the
    // sign in case 2 makes a transform mirror.
    std::uniform_real_distribution<float> scale(0.5f, 2.0f);
    std::vector<Transform*> transforms;
    for (int i = 0; i < 24; ++i)
        transforms.push_back(MakeTransform(("T" + std::to_string(i)).c_str()));
    for (int step = 0; step < 600; ++step)
    {
        Transform* t = transforms[random() % transforms.size()];
        switch (random() % 7)
        {
        case 0:
            t->SetLocalPosition(Vector3f(value(random), value(random), value(random)));
            break;
        case 1:
            // Four free values are not a unit quaternion, so this step also relies on the setter
            // to normalise.
            t->SetLocalRotation(Quaternionf(value(random), value(random), value(random), value(random)));
            break;
        case 2:
        {
            // About one scale in four mirrors the x axis, enough for nested mirrorings to meet.
            const float sign = (random() % 4) == 0 ? -1.0f : 1.0f;
            t->SetLocalScale(Vector3f(sign * scale(random), scale(random), scale(random)));
            break;
        }
        case 3:
            t->SetPosition(Vector3f(value(random), value(random), value(random)));
            break;
        case 4:
            // The fixed z of 1 keeps the axis from ever being the zero vector, which AxisAngle
            // could not normalise.
            t->SetRotation(AxisAngle(Vector3f(value(random), value(random), 1.0f), value(random) * 50.0f));
            break;
        case 5:
        {
            Transform* father = (random() % 5) == 0 ? nullptr : transforms[random() % transforms.size()];
            const auto mode = (random() % 2) ? Transform::SetParentMode::LocalValuesStay
                                             : Transform::SetParentMode::WorldPositionStays;
            // The position and the cycle test are taken before the move, because a successful
            // SetParent changes the answers of both. The position check further down runs only
            // under fathers of combined class 0; elsewhere scale and shear may keep the world
            // position from being restored this closely.
            const Vector3f before = t->GetPosition();
            // The new father may be drawn from below t or may be t itself. Both would close a
            // loop, so IsChildOf has to answer true for the transform itself as well, and
            // SetParent must refuse exactly these draws.
            const bool cyclic = father != nullptr && father->IsChildOf(*t);
            EXPECT_EQ(t->SetParent(father, mode), !cyclic);
            // With uniform positive father scales the world position survives exactly enough.
            if (!cyclic && mode == Transform::SetParentMode::WorldPositionStays && father != nullptr &&
                father->GetCombinedScaleClass() == 0)
                EXPECT_TRUE(CompareApproximately(t->GetPosition(), before, 1e-2f));
            break;
        }
        default:
            // The index runs from 0 to 3 whatever the number of siblings, so it is often past the
            // end and exercises the clamping too.
            t->SetSiblingIndex(static_cast<int32_t>(random() % 4));
            break;
        }
        // Checking each tree after every step would be slow, so it happens on every 25th step. The
        // assertion stops at the first broken tree and names the step, which narrows the cause to
        // the 25 steps before it.
        if (step % 25 == 0)
        {
            for (Transform* each : transforms)
            {
                // Only roots are passed on, since the check covers the whole tree below the
                // transform it is given.
                if (each->GetParent() == nullptr)
                    ASSERT_EQ(DescribeHierarchyFaults(*each), "") << "step " << step;
            }
        }
    }
    for (Transform* each : transforms)
    {
        if (each->GetParent() == nullptr)
            EXPECT_EQ(DescribeHierarchyFaults(*each), "");
        // A tolerance for the normalisation: scale products reach about 2^depth.
        const Vector3f expected = NaiveWorldPosition(*each);
        // The allowed error grows with the distance from the origin: 0.001 near it and about 0.1
        // at a distance of 100. A fixed limit would fail on large positions from rounding alone.
        EXPECT_TRUE(CompareApproximately(each->GetPosition(), expected, 1e-3f * (1.0f + Magnitude(expected))));
        EXPECT_TRUE(SameRotation(each->GetRotation(), NaiveWorldRotation(*each), 1e-3f));
    }
}

// --- re-parenting ---

TEST_F(TransformTest, ReparentingKeepsWorldOrLocalValuesAsTheModeSays)
{
    for (const auto mode : {Transform::SetParentMode::WorldPositionStays, Transform::SetParentMode::LocalValuesStay})
    {
        const bool world = mode == Transform::SetParentMode::WorldPositionStays;
        SCOPED_TRACE(world ? "world stays" : "local stays");
        Transform* father = MakeTransform("Father");
        father->SetLocalPosition(Vector3f(10, 0, 0));
        father->SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), 90));
        Transform* moving = MakeTransform("Moving");
        moving->SetLocalPosition(Vector3f(1, 2, 3));
        ASSERT_TRUE(moving->SetParent(father, mode));
        if (world)
            EXPECT_TRUE(CompareApproximately(moving->GetPosition(), Vector3f(1, 2, 3), kTolerance));
        else
            EXPECT_EQ(moving->GetLocalPosition(), Vector3f(1, 2, 3));
    }
}

// Pins the message order: the subtree hears of the change before and after it, each time from the
// moved transform downwards, and then the old father is told before the new one. Scripts can
// depend on this order.
TEST_F(TransformTest, ReparentingSendsItsMessagesInOrderWhenTheFatherChanges)
{
    GameObject* oldFather = MakeGameObject("Old");
    GameObject* newFather = MakeGameObject("New");
    GameObject* moving = MakeGameObject("Moving");
    GameObject* below = MakeGameObject("Below");
    Add<ScriptLikeComponent>(*oldFather, "old");
    Add<ScriptLikeComponent>(*newFather, "new");
    Add<ScriptLikeComponent>(*moving, "moving");
    Add<ScriptLikeComponent>(*below, "below");
    below->QueryTransform()->SetParent(moving->QueryTransform());
    moving->QueryTransform()->SetParent(oldFather->QueryTransform());
    // Drops the messages sent while the tree was built, so the list below holds those of one move
    // only.
    TakeEvents();

    ASSERT_TRUE(moving->QueryTransform()->SetParent(newFather->QueryTransform()));
    const std::vector<std::string> expected = {
        "OnBeforeTransformParentChanged:moving", "OnBeforeTransformParentChanged:below",
        "OnTransformParentChanged:moving",       "OnTransformParentChanged:below",
        "OnTransformChildrenChanged:old",        "OnTransformChildrenChanged:new"};
    EXPECT_EQ(TakeEvents(), expected);

    // Asking for the current father succeeds without doing anything: the call returns true, unlike
    // a refusal.
    ASSERT_TRUE(moving->QueryTransform()->SetParent(newFather->QueryTransform()));
    EXPECT_TRUE(TakeEvents().empty()) << "the same father again sends nothing";
}

// Tries the transform itself, its child and its grandchild as the new father. A refusal here is
// reported by the return value alone, while the refusals in the next test also log an error.
TEST_F(TransformTest, ReparentingIsRefusedSilentlyWhenItWouldTieALoop)
{
    Transform* top = MakeTransform("Top");
    Transform* middle = MakeTransform("Middle", top);
    Transform* bottom = MakeTransform("Bottom", middle);
    for (Transform* father : {top, middle, bottom})
    {
        // Cleared on every pass, so an entry can be blamed on the father tried in this pass.
        m_Log.Clear();
        EXPECT_FALSE(top->SetParent(father));
        EXPECT_TRUE(m_Log.GetEntries().empty());
        EXPECT_EQ(top->GetParent(), nullptr);
        EXPECT_EQ(DescribeHierarchyFaults(*top), "");
    }
}

TEST_F(TransformTest, ReparentingIsRefusedWithAnErrorWhileDestroyingOrActivating)
{
    struct Case
    {
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"moving destroyed", "Cannot set the parent of the GameObject 'Moving' while it is being destroyed."},
        {"father destroyed",
         "Cannot set the parent of the GameObject 'Moving' while its new parent 'New' is being destroyed"},
        {"old father activating", "Cannot set the parent of the GameObject 'Moving' while activating or deactivating "
                                  "the parent GameObject 'Old'."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        GameObject* oldFather = MakeGameObject("Old");
        GameObject* newFather = MakeGameObject("New");
        GameObject* moving = MakeGameObject("Moving");
        moving->QueryTransform()->SetParent(oldFather->QueryTransform());
        // Starts as true so that the third case fails if the deactivation callback never runs;
        // with false, a skipped call would look like a refusal.
        bool result = true;
        // The first letter of the case name picks the branch: m for moving, f for father, anything
        // else for the activation case. Renaming a case can therefore change what it tests.
        if (c.name[0] == 'm')
        {
            moving->WillDestroyGameObject();
            result = moving->QueryTransform()->SetParent(newFather->QueryTransform());
        }
        else if (c.name[0] == 'f')
        {
            newFather->WillDestroyGameObject();
            result = moving->QueryTransform()->SetParent(newFather->QueryTransform());
        }
        else
        {
            // From inside the old father's deactivation.
            RecorderComponent* recorder = Add<RecorderComponent>(*oldFather, "old");
            // The callback captures locals by reference and is stored in a global, so it must be
            // cleared before this block ends. The component is compared because the hook is shared
            // by all recorders.
            g_OnRecorderDeactivate = [&](RecorderComponent& r)
            {
                if (&r == recorder)
                    result = moving->QueryTransform()->SetParent(newFather->QueryTransform());
            };
            oldFather->Deactivate(DeactivateOperation::Normal);
            g_OnRecorderDeactivate = nullptr;
        }
        EXPECT_FALSE(result);
        EXPECT_TRUE(m_Log.HasEntryContaining(c.error));
        // A refusal must leave no half-finished move: the old father still holds the transform,
        // and the record still matches the tree.
        EXPECT_EQ(moving->QueryTransform()->GetParent(), oldFather->QueryTransform());
        EXPECT_EQ(DescribeHierarchyFaults(*oldFather->QueryTransform()), "");
    }
}

// B has a child, so its slots form a range of two that has to move as a unit. Index 0 turns A, B,
// C into B, A, C; index -1 means the last place and gives A, C, B.
TEST_F(TransformTest, SiblingIndexMovesTheSlotRangeAndClampsPastTheEnd)
{
    Transform* root = MakeTransform("Root");
    Transform* a = MakeTransform("A", root);
    Transform* b = MakeTransform("B", root);
    MakeTransform("BChild", b);
    Transform* c = MakeTransform("C", root);
    b->SetSiblingIndex(0);
    EXPECT_EQ(b->GetSiblingIndex(), 0);
    EXPECT_EQ(DescribeHierarchyFaults(*root), "");
    b->SetSiblingIndex(-1);
    EXPECT_EQ(b->GetSiblingIndex(), 2);
    EXPECT_EQ(a->GetSiblingIndex(), 0);
    EXPECT_EQ(c->GetSiblingIndex(), 1);
    EXPECT_EQ(DescribeHierarchyFaults(*root), "");
}

// --- scenes ---

TEST_F(TransformTest, SceneRootListsFollowReparentingWhenRootsChange)
{
    Transform* father = MakeTransform("Father");
    Transform* moving = MakeTransform("Moving");
    EXPECT_EQ(moving->GetListedScene(), m_Scene);
    EXPECT_EQ(m_Scene->GetRootCount(), 2u);

    ASSERT_TRUE(moving->SetParent(father));
    EXPECT_FALSE(moving->IsInSceneRootList());
    EXPECT_EQ(moving->GetScene(), m_Scene);
    EXPECT_EQ(m_Scene->GetRootCount(), 1u);

    QuarnScene* other = GetSceneManager()->CreateEmptyScene();
    // Only the father is moved, yet the child's scene and handle must change too, because the
    // scene belongs to the whole tree.
    SetGameObjectScene(*father->GetGameObjectPtr(), other, nullptr);
    EXPECT_EQ(moving->GetScene(), other);
    EXPECT_EQ(moving->GetGameObjectPtr()->GetSceneHandle(), other->GetHandle());
    ASSERT_TRUE(moving->SetParent(nullptr));
    EXPECT_EQ(moving->GetListedScene(), other) << "a new root joins the scene it was in";
    // Both have left: the father by the scene change, the other one as part of its tree.
    EXPECT_EQ(m_Scene->GetRootCount(), 0u);
    GetSceneManager()->RemoveScene(other);
    // The two queries differ on purpose: the listed scene is the real entry and becomes null,
    // while the handle asks for a usable scene.
    EXPECT_EQ(father->GetListedScene(), nullptr);
    EXPECT_EQ(father->GetGameObjectPtr()->GetSceneHandle(), m_Scene->GetHandle()) << "falls back to the active scene";
}

TEST_F(TransformTest, SceneChangeListenersRunWhenAGameObjectMovesScene)
{
    struct Seen
    {
        int calls = 0;
        QuarnScene* old = nullptr;
    } seen;
    // The lambda captures nothing; its results travel through the user pointer. The same function
    // and pointer pair is needed again to unregister.
    auto listener = [](GameObject&, QuarnScene* oldScene, void* user)
    {
        Seen* s = static_cast<Seen*>(user);
        ++s->calls;
        s->old = oldScene;
    };
    RuntimeSceneManager& manager = *GetSceneManager();
    ASSERT_TRUE(manager.RegisterGameObjectChangedScene(listener, &seen));
    GameObject* go = MakeGameObject("Traveller");
    QuarnScene* other = manager.CreateEmptyScene();
    // Creating the game object may already have called the listener, so the counts start again
    // here.
    seen = Seen();
    SetGameObjectScene(*go, other, nullptr);
    SetGameObjectScene(*go, other, nullptr);
    EXPECT_EQ(seen.calls, 1) << "moving into the scene it is in does nothing";
    EXPECT_EQ(seen.old, m_Scene);
    // The manager holds the address of the local variable seen, so the listener has to go before
    // this function returns.
    manager.UnregisterGameObjectChangedScene(listener, &seen);
    manager.RemoveScene(other);
}

TEST(RuntimeSceneManager, SceneHandlesAreNegativeEvenAndFoundAgainWhenCreated)
{
    // A manager of its own, so that no scene of another test can be active. That matters for the
    // last query of the active scene, which must return null.
    RuntimeSceneManager manager(kMemSceneManager);
    QuarnScene* scene = manager.CreateScene("Assets/Levels/Bridge.scene", 3);
    EXPECT_LT(scene->GetHandle(), 0);
    EXPECT_EQ(scene->GetHandle() % 2, 0);
    // The name is the file name without its folders and extension.
    EXPECT_STREQ(scene->GetName(), "Bridge");
    EXPECT_EQ(manager.GetSceneByHandle(scene->GetHandle()), scene);
    // Being created is not enough to become active. Pushing the scene as loading makes it the
    // answer of GetActiveScene without making it the active scene, so popping it leaves none.
    EXPECT_FALSE(manager.SetActiveScene(scene)) << "not loaded";
    manager.PushLoadingScene(*scene);
    EXPECT_EQ(manager.GetActiveScene(), scene) << "the scene being loaded stands in";
    manager.PopLoadingScene(*scene);
    EXPECT_EQ(manager.GetActiveScene(), nullptr);
    QuarnScene& keep = manager.GetDontDestroyOnLoadScene();
    EXPECT_EQ(manager.GetSceneByHandle(keep.GetHandle()), &keep);
}

// --- change dispatch ---

TEST_F(TransformTest, ChangeDispatchReportsExactlyTheChangedTransformsOfInterestedSystems)
{
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    TransformChangeSystemHandle positions = dispatch.RegisterSystem("test positions", TransformChangeKind::kPositionChanged);
    TransformChangeSystemHandle scales = dispatch.RegisterSystem("test scales", TransformChangeKind::kScaleChanged);
    Transform* father = MakeTransform("Father");
    Transform* child = MakeTransform("Child", father);
    Transform* bystander = MakeTransform("Bystander");
    for (Transform* t : {father, child, bystander})
    {
        const TransformAccess access = t->GetTransformAccess();
        dispatch.SetSystemInterested(*access.hierarchy, access.index, positions, true);
        // The child is left out of the scale system, which later shows that a change is dropped
        // when its slot has no interest, even though the kind matches.
        dispatch.SetSystemInterested(*access.hierarchy, access.index, scales, t != child);
    }
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    // Collects and throws away whatever creation and attachment recorded; otherwise the first
    // counts below would include it.
    dispatch.GetAndClearChangedTransforms(positions, changed);
    dispatch.GetAndClearChangedTransforms(scales, changed);

    father->SetLocalScale(Vector3f(2, 2, 2));
    // A scale change is kinds 2 and 7 on the father itself, kinds 0, 1 and 2 on its descendants.
    ASSERT_EQ(dispatch.GetAndClearChangedTransforms(positions, changed), 1u) << "only the child moved";
    EXPECT_EQ(changed[0], child->GetTransformAccess());
    EXPECT_EQ(dispatch.GetAndClearChangedTransforms(positions, changed), 0u) << "collected once";
    ASSERT_EQ(dispatch.GetAndClearChangedTransforms(scales, changed), 1u) << "the child does not follow scales";
    EXPECT_EQ(changed[0], father->GetTransformAccess());

    father->SetLocalPosition(father->GetLocalPosition());
    EXPECT_EQ(dispatch.GetAndClearChangedTransforms(positions, changed), 0u) << "an equal value is invisible";

    // Three changes for two systems: the child's move counts for positions, the bystander's scale
    // counts for scales, and the child's own scale is not recorded for the scale system.
    // Collecting scales must therefore leave the child's hierarchy on the pending list.
    child->SetLocalPosition(Vector3f(1, 0, 0));
    child->SetLocalScale(Vector3f(3, 3, 3));
    bystander->SetLocalScale(Vector3f(3, 3, 3));
    dispatch.GetAndClearChangedTransforms(scales, changed);
    EXPECT_EQ(child->GetTransformAccess().hierarchy->pendingListIndex >= 0, true)
        << "still listed while the position system has a change";
    EXPECT_EQ(dispatch.GetAndClearChangedTransforms(positions, changed), 1u);
    // With no system left that has a change in it, the hierarchy leaves the list; -1 means not
    // listed.
    EXPECT_EQ(child->GetTransformAccess().hierarchy->pendingListIndex, -1);
    dispatch.UnregisterSystem(positions);
    dispatch.UnregisterSystem(scales);
    // Unregistering takes the handle by reference and resets it, so a stale handle cannot be used
    // by mistake.
    EXPECT_EQ(positions, -1);
}

// The flag describes the world transform, so moving the father sets it on a child whose local
// values did not change. Reading the flag does not clear it; only SetHasChanged(false) does.
TEST_F(TransformTest, HasChangedStaysUntilClearedAndReturnsWhenTheFatherMoves)
{
    Transform* father = MakeTransform("Father");
    Transform* child = MakeTransform("Child", father);
    EXPECT_TRUE(child->GetHasChanged()) << "new transforms start changed";
    child->SetHasChanged(false);
    EXPECT_FALSE(child->GetHasChanged());
    father->SetLocalPosition(Vector3f(0, 5, 0));
    EXPECT_TRUE(child->GetHasChanged());
}

TEST(TransformChangeDispatch, RegistrationIsRefusedPastSixtyFourAndFreedIndicesAreReused)
{
    LogCapture log;
    TransformChangeDispatch dispatch(kMemDefault);
    // Handles are given out from 0 upwards, so the 64 systems get 0 to 63 and the next request
    // returns -1 and logs an error.
    for (int i = 0; i < TransformChangeDispatch::kMaxSystems; ++i)
        ASSERT_EQ(dispatch.RegisterSystem("system", TransformChangeKind::kPositionChanged), i);
    EXPECT_EQ(dispatch.RegisterSystem("one too many", TransformChangeKind::kPositionChanged), -1);
    EXPECT_TRUE(log.HasEntryContaining("Only up to 64 systems are supported in TransformChangeDispatch"));
    // A variable is needed because UnregisterSystem writes to the handle passed in. The index
    // itself becomes free, and the next registration takes it instead of failing on a full table.
    TransformChangeSystemHandle third = 3;
    dispatch.UnregisterSystem(third);
    EXPECT_STREQ(dispatch.GetSystemName(3), "(old system)");
    EXPECT_EQ(dispatch.RegisterSystem("again", TransformChangeKind::kRotationChanged), 3);
    EXPECT_STREQ(dispatch.GetSystemName(3), "again");
}

// The limit here is 31 systems, with handles 0 to 30. Null callbacks are enough, because nothing
// is dispatched in this test.
TEST(TransformHierarchyChangeDispatch, RegistrationIsRefusedPastThirtyOne)
{
    LogCapture log;
    TransformHierarchyChangeDispatch dispatch(kMemDefault);
    for (int i = 0; i < TransformHierarchyChangeDispatch::kMaxSystems; ++i)
        ASSERT_EQ(dispatch.RegisterSystem("system", TransformHierarchyChangeKind::kHierarchyParentChanged, nullptr), i);
    EXPECT_EQ(dispatch.RegisterSystem("late", 4, nullptr), -1);
    EXPECT_TRUE(log.HasEntryContaining("TransformHierarchyChangeDispatch only supports up to 31 systems"));
    TransformHierarchySystemHandle fifth = 5;
    dispatch.UnregisterSystem(fifth);
    EXPECT_EQ(dispatch.RegisterSystem("again", 4, nullptr), 5);
}

TEST_F(TransformTest, HierarchyDispatchCallsAParentSystemOnceWithItsFollowersInDepthFirstOrder)
{
    TransformHierarchyChangeDispatch& dispatch = *GetTransformHierarchyChangeDispatch();
    TransformHierarchySystemHandle parents = dispatch.RegisterSystem(
        "test parents", TransformHierarchyChangeKind::kHierarchyParentChanged, &TransformTestsLocal::RecordDispatch);
    TransformHierarchySystemHandle children = dispatch.RegisterSystem(
        "test children", 64, &TransformTestsLocal::RecordDispatch); // a kind nobody dispatches
    Transform* moving = MakeTransform("Moving");
    std::vector<Transform*> subtree = {moving};
    // Builds a binary tree in which node i hangs under node (i - 1) / 2: 1 and 2 under 0, 3 and 4
    // under 1, 7 and 8 under 3.
    for (int i = 1; i < 10; ++i)
        subtree.push_back(MakeTransform("Node", subtree[(i - 1) / 2]));
    std::vector<Transform*> followers;
    // Interest is set in the order 7, 2, 4, which differs from the expected 7, 4, 2. The result
    // can only be right if it follows the tree and not the order of registration.
    for (int i : {7, 2, 4})
    {
        const TransformAccess access = subtree[i]->GetTransformAccess();
        dispatch.SetSystemInterested(*access.hierarchy, access.index, parents, true);
        dispatch.SetSystemInterested(*access.hierarchy, access.index, children, true);
    }
    Transform* father = MakeTransform("Father");
    TransformTestsLocal::s_Dispatched.clear();
    ASSERT_TRUE(moving->SetParent(father));
    // The moved root has no interest itself, yet its followers are reported, because a new father
    // above it affects the whole subtree. Their accesses are read again after the move, since they
    // now refer to the father's hierarchy.
    ASSERT_EQ(TransformTestsLocal::s_Dispatched.size(), 3u);
    // Depth-first: node 2 is a child of node 0, nodes 7 and 4 lie below node 1, 7 under 3.
    const TransformAccess order[] = {subtree[7]->GetTransformAccess(), subtree[4]->GetTransformAccess(),
                                     subtree[2]->GetTransformAccess()};
    EXPECT_EQ(TransformTestsLocal::s_Dispatched[0], order[0]);
    EXPECT_EQ(TransformTestsLocal::s_Dispatched[1], order[1]);
    EXPECT_EQ(TransformTestsLocal::s_Dispatched[2], order[2]);
    dispatch.UnregisterSystem(parents);
    dispatch.UnregisterSystem(children);
}

// --- replacement, cloning and transfer ---

TEST_F(TransformTest, ReplacedTransformKeepsFatherChildrenSlotAndRootPlace)
{
    GameObject* go = MakeGameObject("Replaced");
    Transform* old = go->QueryTransform();
    Transform* father = MakeTransform("Father");
    Transform* child = MakeTransform("Child");
    ASSERT_TRUE(old->SetParent(father));
    ASSERT_TRUE(child->SetParent(old));
    old->SetLocalPosition(Vector3f(3, 4, 5));
    // Taken before the replacement and compared after it; the interest set on this slot must also
    // still count when the replacement is dispatched.
    const TransformAccess slot = old->GetTransformAccess();

    TransformHierarchyChangeDispatch& dispatch = *GetTransformHierarchyChangeDispatch();
    TransformHierarchySystemHandle replaced = dispatch.RegisterSystem(
        "test replaced", TransformHierarchyChangeKind::kHierarchyTransformReplaced, &TransformTestsLocal::RecordDispatch);
    dispatch.SetSystemInterested(*slot.hierarchy, slot.index, replaced, true);
    TransformTestsLocal::s_Dispatched.clear();

    // From here on old must not be used: the object has a new transform, and only rect stands for
    // it.
    RectTransform* rect = static_cast<RectTransform*>(AddComponentForTest(*go, RectTransform::GetTypeStatic()));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(go->GetComponentPtrAtIndex(0), rect);
    EXPECT_EQ(rect->GetParent(), father);
    EXPECT_EQ(child->GetParent(), rect);
    EXPECT_EQ(rect->GetTransformAccess(), slot);
    EXPECT_EQ(rect->GetLocalPosition(), Vector3f(3, 4, 5));
    // OnReplacedTransform copies x and y of the local (3, 4, 5); z stays only in the local
    // position.
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(3, 4));
    ASSERT_EQ(TransformTestsLocal::s_Dispatched.size(), 1u);
    EXPECT_EQ(TransformTestsLocal::s_Dispatched[0], slot);
    EXPECT_EQ(DescribeHierarchyFaults(*father), "");
    dispatch.UnregisterSystem(replaced);
}

// Walks through the cloning steps by hand: copy the slots, create an owner for each copied slot,
// then rebuild the father and child pointers from the slot map. The copy is checked as a complete
// tree of its own.
TEST_F(TransformTest, ClonedSubtreeIsRelinkedThroughTheSlotMapWhenCopiedFiltered)
{
    Transform* root = MakeTransform("Root");
    Transform* a = MakeTransform("A", root);
    MakeTransform("A1", a);
    MakeTransform("B", root);
    a->SetLocalPosition(Vector3f(7, 0, 0));
    const TransformHierarchy& source = *root->GetTransformAccess().hierarchy;
    std::vector<Transform*> sources;
    // Follows the depth-first chain until the -1 that ends it, which yields Root, A, A1, B. The
    // copied slots have the same order, so position i in this list is slot i of the copy.
    for (int32_t s = 0; s >= 0; s = source.nextSlot[s])
        sources.push_back(source.slotTransform[s]);

    TransformHierarchy* copy = CreateTransformHierarchy(static_cast<uint32_t>(sources.size()), kMemTransform);
    // Names the systems whose change and interest bits need special treatment when slots are
    // copied; the has-changed system is passed separately because a copy has to start as changed.
    TransformSlotCopyFilter filter{GetTypeFilteredChangeSystems(), Transform::GetHasChangedSystemMask(),
                                   GetTypeFilteredHierarchySystems()};
    CopySubtreeToNewHierarchy(source, 0, *copy, &filter);
    // Maps a source slot to its slot in the copy, with -1 for slots outside the subtree. It needs
    // the source's full capacity as its size, because source indices can lie beyond the number of
    // copied transforms.
    std::vector<int32_t> slotMap(source.slotCapacity, -1);
    std::vector<GameObject*> clones;
    for (size_t i = 0; i < sources.size(); ++i)
    {
        slotMap[sources[i]->GetTransformAccess().index] = static_cast<int32_t>(i);
        GameObject* clone = MakeBareGameObject("Clone");
        Transform* transform = Produce<Transform>();
        clone->AddComponentNoAwake(transform);
        // The owner of every copied slot has to be set before the links are rebuilt, since the
        // rebuild turns slot numbers into transform pointers.
        copy->slotTransform[i] = transform;
    }
    // The top of the copy has no father, wherever its source stood in the original tree.
    copy->parentSlot[0] = -1;
    Transform::RebuildClonedHierarchyLinks(*copy, sources.data(), slotMap.data(), 0);
    Transform& cloneRoot = *copy->slotTransform[0];
    EXPECT_EQ(DescribeHierarchyFaults(cloneRoot), "");
    ASSERT_EQ(cloneRoot.GetChildrenCount(), 2u);
    EXPECT_EQ(cloneRoot.GetChild(0).GetLocalPosition(), Vector3f(7, 0, 0));
    EXPECT_TRUE(cloneRoot.GetChild(0).GetHasChanged()) << "the copy starts changed";
    cloneRoot.PreDestroyCleanup();
}

TEST_F(TransformTest, TransformDataRoundTripsThroughBothReadersAndDescribesItsFields)
{
    Transform* father = MakeTransform("Father");
    Transform* source = MakeTransform("Source", father);
    source->SetLocalPosition(Vector3f(1, 2, 3));
    source->SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 30));
    source->SetLocalScale(Vector3f(2, 3, 4));
    ByteBuffer bytes;
    WriteObject(*source, bytes);
    TypeTree tree;
    GenerateObjectTree(*source, tree);
    // The same bytes go through both readers: the plain one relies on the exact layout, while the
    // converting one looks the fields up through the type tree. Both must give identical values.
    for (const bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "converting reader" : "streamed reader");
        Transform* copy = Produce<Transform>();
        safe ? SafeReadObject(*copy, tree, bytes) : ReadObject(*copy, bytes);
        EXPECT_EQ(copy->GetLocalPosition(), Vector3f(1, 2, 3));
        EXPECT_EQ(copy->GetLocalRotation(), source->GetLocalRotation());
        EXPECT_EQ(copy->GetLocalScale(), Vector3f(2, 3, 4));
        EXPECT_EQ(copy->GetParent(), father);
        // Its father does not list it (no consistency pass ran): it goes before the father does.
        DestroySingleObject(copy);
    }
    const char* const names[] = {"m_GameObject", "m_LocalRotation", "m_LocalPosition", "m_LocalScale",
                                 "m_Children",   "m_Father"};
    // The fields are compared in order and by name, and the iterator must be exhausted after the
    // sixth. An added, renamed or moved field changes the stored format and fails here.
    TypeTreeIterator field = tree.Root().Children();
    for (const char* name : names)
    {
        // Stops the test before the name of a field past the end is read.
        ASSERT_FALSE(field.IsNull());
        EXPECT_STREQ(field.Name(), name);
        field = field.Next();
    }
    EXPECT_TRUE(field.IsNull());
}

TEST_F(TransformTest, CheckConsistencyRepairsNonFiniteValuesAndUnnormalisedRotationsWhenLoaded)
{
    Transform* source = Produce<Transform>();
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*source, bytes);
    // After m_GameObject (12 bytes): rotation x, y, z, w, then position x, y, z.
    const float w = 2.0f;
    const float notANumber = std::nanf("");
    // The rotation starts at byte 12, so its w lies at 12 + 3 * 4 = 24 and the position's x at 28.
    // The rotation becomes (0, 0, 0, 2), which the repair normalises to identity; the NaN makes
    // the position fall back to zero.
    std::memcpy(bytes.data() + 24, &w, sizeof(float));
    std::memcpy(bytes.data() + 28, &notANumber, sizeof(float));
    Transform* loaded = Produce<Transform>();
    ReadObject(*loaded, bytes);
    loaded->CheckConsistency();
    EXPECT_EQ(loaded->GetLocalRotation(), Quaternionf::Identity());
    EXPECT_EQ(loaded->GetLocalPosition(), Vector3f(0, 0, 0));
    // These repairs are silent, unlike the repairs of broken links tested at the end.
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

// An empty path means the transform itself, and going above the root gives null. Siblings may
// share a name, so a lookup must go on to the next match when the rest of the path fails below the
// first.
TEST_F(TransformTest, FindRelativePathWalksNamesFathersAndLaterSiblingsWhenLookedUp)
{
    Transform* root = MakeTransform("Root");
    Transform* first = MakeTransform("Arm", root);
    Transform* second = MakeTransform("Arm", root);
    Transform* hand = MakeTransform("Hand", second);
    EXPECT_EQ(root->FindRelativeTransformWithPath("", false), root);
    EXPECT_EQ(root->FindRelativeTransformWithPath("..", false), nullptr);
    EXPECT_EQ(root->FindRelativeTransformWithPath("Arm/Hand", false), hand) << "tries the later Arm";
    EXPECT_EQ(hand->FindRelativeTransformWithPath("../..", false), root);
    // Without a further path part, the first sibling of that name wins.
    EXPECT_EQ(root->FindRelativeTransformWithPath("Arm", false), first);
    EXPECT_EQ(root->FindDescendantByName("Hand"), hand);
    // With null the path starts at the root's name; with an ancestor given, that ancestor's name
    // is left out, so the result can be passed back to its FindRelativeTransformWithPath.
    EXPECT_EQ(hand->CalculateTransformPath(nullptr), core::string("Root/Arm/Hand"));
    EXPECT_EQ(hand->CalculateTransformPath(root), core::string("Arm/Hand"));
    EXPECT_EQ(FindActiveTransformWithPath("/Root/Arm/Hand"), hand);
}

// --- destruction ---

TEST_F(TransformTest, DestroyingAMiddleTransformLeavesItsChildrenRootsOfTheirOwn)
{
    Transform* root = MakeTransform("Root");
    Transform* middle = MakeTransform("Middle", root);
    Transform* leaf = MakeTransform("Leaf", middle);
    MakeTransform("LeafChild", leaf);
    leaf->SetLocalPosition(Vector3f(1, 2, 3));
    // Only the one component is destroyed, not the tree below it. The leaf becomes a root with its
    // own child still attached, joins the scene's list and keeps its local values.
    DestroySingleObject(middle);
    EXPECT_EQ(root->GetChildrenCount(), 0u);
    EXPECT_EQ(leaf->GetParent(), nullptr);
    EXPECT_EQ(leaf->GetListedScene(), m_Scene);
    EXPECT_EQ(leaf->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(DescribeHierarchyFaults(*root), "");
    EXPECT_EQ(DescribeHierarchyFaults(*leaf), "");
}

TEST_F(TransformTest, DestroyedChildTreeFreesItsSlotsAndTellsTheFather)
{
    GameObject* father = MakeGameObject("Father");
    Add<ScriptLikeComponent>(*father, "father");
    GameObject* child = MakeGameObject("Child");
    MakeTransform("Grandchild", child->QueryTransform());
    ASSERT_TRUE(child->QueryTransform()->SetParent(father->QueryTransform()));
    TakeEvents();
    DestroyGameObjectForTest(child);
    const std::vector<std::string> events = TakeEvents();
    // Looks for the one message instead of comparing the whole list, because destroying a tree may
    // send others as well.
    EXPECT_NE(std::find(events.begin(), events.end(), "OnTransformChildrenChanged:father"), events.end());
    EXPECT_EQ(father->QueryTransform()->GetChildrenCount(), 0u);
    EXPECT_EQ(DescribeHierarchyFaults(*father->QueryTransform()), "");
}

// --- scenes while loading ---

TEST_F(TransformTest, WokenRootJoinsTheSceneBeingLoadedBeforeTheActiveOne)
{
    RuntimeSceneManager& manager = *GetSceneManager();
    QuarnScene* loading = manager.CreateScene("Levels/Loading.scene", 1);
    manager.PushLoadingScene(*loading);
    Transform* loaded = MakeTransform("Loaded");
    EXPECT_EQ(loaded->GetListedScene(), loading);
    manager.PopLoadingScene(*loading);
    Transform* later = MakeTransform("Later");
    EXPECT_EQ(later->GetListedScene(), m_Scene);
    manager.RemoveScene(loading);
}

// A damaged object with two transforms: the repair keeps the first one, but only the second stands
// in a scene's root list. The entry must pass to the kept transform, or the object would drop out
// of its scene.
TEST_F(TransformTest, MergedTransformHandsItsSceneToTheKeptOneWhenRepaired)
{
    GameObject* go = MakeBareGameObject("Merged");
    Transform* first = Produce<Transform>();
    Transform* second = Produce<Transform>();
    // Adding without waking allows the second transform, which then does not replace the first as
    // it does in the replacement test.
    go->AddComponentNoAwake(first);
    go->AddComponentNoAwake(second);
    QuarnScene::AddRootTransform(*m_Scene, *second);
    go->CheckConsistency();
    EXPECT_EQ(go->GetComponentPtrAtIndex(0), first);
    EXPECT_EQ(first->GetListedScene(), m_Scene);
    EXPECT_FALSE(second->IsInSceneRootList());
    EXPECT_EQ(go->GetSceneHandle(), m_Scene->GetHandle());
}

TEST_F(TransformTest, SceneHandleIsMinusOneWithoutAnySceneWhenAsked)
{
    GameObject* go = MakeBareGameObject("Nowhere");
    EXPECT_EQ(go->GetSceneHandle(), m_Scene->GetHandle()) << "the active scene stands in";
    GetSceneManager()->RemoveScene(m_Scene);
    // The scene no longer exists, so the fixture must not keep a pointer to it for TearDown.
    m_Scene = nullptr;
    EXPECT_EQ(go->GetSceneHandle(), -1);
}

// --- collection on job workers ---

namespace TransformTestsLocal
{
// Ties the worker threads to a scope, so they are also stopped when a failed assertion leaves the
// test early.
struct ScopedJobQueue
{
    explicit ScopedJobQueue(int workers) { CreateJobQueue("Job", "Worker", workers); }
    ~ScopedJobQueue() { DestroyJobQueue(); }
};

// A job still writing a hierarchy when the collection starts; the collection must wait for it.
struct SlowWriter
{
    // Written by a worker and read by the test thread, hence atomic. The store comes after the
    // sleep, so a collection that did not wait would almost surely still see false.
    std::atomic<bool> done{false};
    static void Job(void* userData)
    {
        Thread::Sleep(0.01);
        static_cast<SlowWriter*>(userData)->done.store(true);
    }
};
} // namespace TransformTestsLocal

TEST_F(TransformTest, CollectionOnWorkersReturnsEachChangeOnceAfterTheHierarchiesJobs)
{
    TransformTestsLocal::ScopedJobQueue queue(3);
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    TransformChangeSystemHandle positions = dispatch.RegisterSystem("test positions", TransformChangeKind::kPositionChanged);
    std::vector<Transform*> roots;
    std::vector<Transform*> all;
    // 40 trees of one root and three children make 160 transforms in 40 separate hierarchies,
    // enough to spread the collection over several workers.
    for (int tree = 0; tree < 40; ++tree)
    {
        Transform* root = MakeTransform("Root");
        roots.push_back(root);
        all.push_back(root);
        for (int child = 0; child < 3; ++child)
            all.push_back(MakeTransform("Child", root));
    }
    for (Transform* t : all)
    {
        const TransformAccess access = t->GetTransformAccess();
        dispatch.SetSystemInterested(*access.hierarchy, access.index, positions, true);
    }
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dispatch.GetAndClearChangedTransforms(positions, changed);

    for (Transform* root : roots)
        root->SetLocalPosition(Vector3f(1, 0, 0));
    TransformTestsLocal::SlowWriter writer;
    // The job is tied to the fence of one hierarchy and scheduled after the last setter, so it is
    // still outstanding when the collection starts. The unsynchronised access is used because only
    // the fence is needed here.
    ScheduleJob(roots[7]->GetTransformAccessUnsynced().hierarchy->jobFence, &TransformTestsLocal::SlowWriter::Job,
                &writer);

    // Moving a root also moves its three children, so all 160 transforms are due.
    ASSERT_EQ(dispatch.GetAndClearChangedTransforms(positions, changed), all.size());
    EXPECT_TRUE(writer.done.load()) << "the collection waited for the hierarchy's job";
    std::vector<TransformAccess> seen(changed.begin(), changed.end());
    // The count alone could hide one transform reported twice and another lost. Each is therefore
    // counted by itself, which also leaves the order among the workers open.
    for (Transform* t : all)
        EXPECT_EQ(std::count(seen.begin(), seen.end(), t->GetTransformAccess()), 1);
    EXPECT_EQ(dispatch.GetAndClearChangedTransforms(positions, changed), 0u);
    for (Transform* root : roots)
        EXPECT_EQ(root->GetTransformAccess().hierarchy->pendingListIndex, -1);
    dispatch.UnregisterSystem(positions);
}

// This kind travels upwards from the father that gained a child, while a father change travels
// down the moved subtree. C is left without interest to show that a gap does not end the walk: the
// order is D, B, A.
TEST_F(TransformTest, ChildrenChangedReachesTheFatherAndItsFollowingAncestorsNearestFirst)
{
    TransformHierarchyChangeDispatch& dispatch = *GetTransformHierarchyChangeDispatch();
    TransformHierarchySystemHandle children = dispatch.RegisterSystem(
        "test children", TransformHierarchyChangeKind::kHierarchyChildrenChanged, &TransformTestsLocal::RecordDispatch);
    Transform* a = MakeTransform("A");
    Transform* b = MakeTransform("B", a);
    Transform* c = MakeTransform("C", b);
    Transform* d = MakeTransform("D", c);
    for (Transform* t : {a, b, d})
    {
        const TransformAccess access = t->GetTransformAccess();
        dispatch.SetSystemInterested(*access.hierarchy, access.index, children, true);
    }
    TransformTestsLocal::s_Dispatched.clear();
    Transform* added = MakeTransform("Added");
    ASSERT_TRUE(added->SetParent(d));
    ASSERT_EQ(TransformTestsLocal::s_Dispatched.size(), 3u);
    EXPECT_EQ(TransformTestsLocal::s_Dispatched[0], d->GetTransformAccess());
    EXPECT_EQ(TransformTestsLocal::s_Dispatched[1], b->GetTransformAccess());
    EXPECT_EQ(TransformTestsLocal::s_Dispatched[2], a->GetTransformAccess());
    dispatch.UnregisterSystem(children);
}

namespace TransformTestsLocal
{
// Streamed layout of a transform with one child: m_GameObject (12 bytes), rotation, position and
// scale (40), the child count (4), the child (12), then m_Father (12).
constexpr size_t kGameObjectOffset = 0;
// 12 + 40 + 4 = 56 for the child's reference and 12 more for the father's. This holds only for
// exactly one child; with more children the father moves back by 12 bytes each.
constexpr size_t kChildOffset = 56;
constexpr size_t kFatherOffset = 68;

// Overwrites one stored reference: a 4-byte instance ID followed by an 8-byte path ID. An ID of 0
// leaves the reference empty. The bytes are copied because the path ID may lie at an unaligned
// offset, such as 60.
void PatchReference(ByteBuffer& bytes, size_t offset, int32_t instanceID)
{
    const int64_t pathID = 0;
    std::memcpy(bytes.data() + offset, &instanceID, sizeof(instanceID));
    std::memcpy(bytes.data() + offset + 4, &pathID, sizeof(pathID));
}
} // namespace TransformTestsLocal

TEST_F(TransformTest, CheckConsistencyCutsAFatherLoopAndTheTreeWakesUpWhenLoaded)
{
    using namespace TransformTestsLocal;
    Transform* father = MakeTransform("Father");
    MakeTransform("Child", father);
    ByteBuffer layout(kMemTempAlloc);
    WriteObject(*father, layout);
    // Guards the fixed offsets: if the streamed format changes, the test stops here instead of
    // patching the wrong bytes.
    ASSERT_EQ(layout.size(), 80u);

    // Two loaded transforms that name each other as father and as only child.
    Transform* a = Produce<Transform>();
    Transform* b = Produce<Transform>();
    for (const auto& [target, other] : {std::pair{a, b}, std::pair{b, a}})
    {
        // Every target starts from an unpatched copy, with the other transform as both child and
        // father. Loading accepts this loop, which is what the repair needs to find.
        ByteBuffer bytes(layout);
        PatchReference(bytes, kGameObjectOffset, 0);
        PatchReference(bytes, kChildOffset, other->GetInstanceID());
        PatchReference(bytes, kFatherOffset, other->GetInstanceID());
        ReadObject(*target, bytes);
    }
    ASSERT_EQ(a->GetParent(), b);
    ASSERT_EQ(b->GetParent(), a);

    // The order decides the outcome: the first one checked finds itself among its ancestors and
    // loses its father. It becomes the root and keeps b as its child, while b must no longer list
    // a.
    a->CheckConsistency();
    b->CheckConsistency();
    EXPECT_TRUE(m_Log.HasEntryContaining("CheckConsistency: Transform is its own ancestor; detached from its parent"));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), a);
    ASSERT_EQ(a->GetChildrenCount(), 1u);
    EXPECT_EQ(b->GetChildrenCount(), 0u);
    // Waking the remaining root has to build one valid record for both, which would not be
    // possible with the loop still in place.
    a->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    EXPECT_EQ(DescribeHierarchyFaults(*a), "");
}

TEST_F(TransformTest, CheckConsistencyDropsDuplicateAndForeignChildLinksWithOneErrorEach)
{
    using namespace TransformTestsLocal;
    Transform* father = MakeTransform("Father");
    MakeTransform("Child", father);
    ByteBuffer layout(kMemTempAlloc);
    WriteObject(*father, layout);

    // A loaded transform listing a child twice (as two entries) and a child that has another father.
    Transform* loaded = Produce<Transform>();
    Transform* own = Produce<Transform>();
    Transform* foreign = MakeTransform("Foreign", MakeTransform("Elsewhere"));
    ByteBuffer bytes(kMemTempAlloc);
    // Reuses the 52 bytes before the child count, that is the object reference, rotation, position
    // and scale, and writes the rest anew.
    bytes.assign(layout.begin(), layout.begin() + 52);
    const int32_t count = 3;
    // 52 bytes, the count, three children and the father make 104, with the children at 56, 68 and
    // 80 and the father at 92. The new bytes are uninitialised, so each of them has to be written
    // before reading.
    bytes.resize_uninitialized(52 + 4 + 3 * 12 + 12);
    std::memcpy(bytes.data() + 52, &count, sizeof(count));
    PatchReference(bytes, kGameObjectOffset, 0);
    PatchReference(bytes, 56, own->GetInstanceID());
    PatchReference(bytes, 68, own->GetInstanceID());
    PatchReference(bytes, 80, foreign->GetInstanceID());
    PatchReference(bytes, 92, 0);
    ReadObject(*loaded, bytes);
    ByteBuffer ownBytes(layout);
    PatchReference(ownBytes, kGameObjectOffset, 0);
    PatchReference(ownBytes, kFatherOffset, loaded->GetInstanceID());
    const int32_t none = 0;
    std::memcpy(ownBytes.data() + 52, &none, sizeof(none));
    // With a count of 0 the child's 12 bytes must go, which moves the father from 68 to 56. The
    // father was patched above at its old offset, so this removal has to come after that.
    ownBytes.erase(ownBytes.begin() + 56, ownBytes.begin() + 68);
    ReadObject(*own, ownBytes);
    ASSERT_EQ(loaded->GetChildrenCount(), 3u);
    ASSERT_EQ(own->GetParent(), loaded);

    loaded->CheckConsistency();
    // The two entries for own collapse into one and the foreign child is dropped, since its father
    // pointer names another transform. The father pointer decides who owns a child, not the list.
    ASSERT_EQ(loaded->GetChildrenCount(), 1u);
    EXPECT_EQ(&loaded->GetChild(0), own);
    EXPECT_TRUE(m_Log.HasEntryContaining("Transform child is linked multiple times to parent"));
    EXPECT_TRUE(m_Log.HasEntryContaining("CheckConsistency: Transform child has another parent"));
    EXPECT_EQ(foreign->GetParent()->GetChildIndex(*foreign), 0) << "the foreign child's own father keeps it";
    // Unlinks the pair, which was loaded but never woken, before the fixture's teardown.
    own->DetachForDestroy();
}
