/*
 * Exercises transforms through their public calls and checks them against hand-worked numbers, the
 * naive recomputation and the hierarchy record check. Loading tests write a live transform to
 * bytes, patch links or floats at fixed offsets and read the result into new objects. Reading
 * takes broken links as they are; the repair comes with CheckConsistency or with waking, so the
 * order of those calls decides which link is cut. Event and log checks first drop what the set-up
 * produced, so that what remains belongs to the step under test.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Tests/TransformTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformSlotMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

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
    // The mirror cases turn on products of signs. With scale (-1, 1, 1), y * z is 1 and the x
    // component stays h; with (1, -1, 1) it is -1 and x becomes -h, a quarter turn the other way.
    const Case cases[] = {
        {"rotated and scaled father",
         {5, 0, 0},
         AxisAngle({0, 0, 1}, 90),
         {2, 2, 2},
         {1, 0, 0},
         {},
         {5, 2, 0},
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
        // Also runs the naive composition on the same values, which ties it to the hand-written
        // numbers that the other tests do not have.
        ExpectWorldAgrees(*child);
    }
}

TEST_F(TransformTest, DirectionsIgnoreOwnScaleButFollowFatherSignsWhenTransformed)
{
    Transform* father = MakeTransform("Father");
    Transform* child = MakeTransform("Child", father);
    father->SetLocalScale(Vector3f(-1, 1, 1));
    child->SetLocalScale(Vector3f(-3, 1, 1));
    // The father's -1 flips x once. If the child's own -3 counted as well, the result would point
    // along +x and be three units long.
    EXPECT_TRUE(CompareApproximately(child->TransformDirection(Vector3f(1, 0, 0)), Vector3f(-1, 0, 0), kTolerance));
    // A zero scale has no inverse; the flattened axis must come back as exactly 0 and not as
    // infinity or NaN.
    child->SetLocalScale(Vector3f(0, 1, 1));
    EXPECT_EQ(child->InverseTransformVector(Vector3f(1, 1, 1)).x, 0.0f);
}

TEST_F(TransformTest, SettersNormaliseRotationsAndStoreRootPositionsUnchanged)
{
    Transform* root = MakeTransform("Root");
    // An all-zero quaternion has no direction to normalise, so the setter falls back to the
    // identity. The next write, (0, 0, 0, 2), is divided by its length 2.
    root->SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(root->GetLocalRotation(), Quaternionf::Identity());
    root->SetLocalRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(root->GetLocalRotation(), Quaternionf::Identity());
    // A root has no levels to invert, so the world position becomes the local one without any
    // arithmetic.
    root->SetPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(1, 2, 3));
}

TEST_F(TransformTest, LocalAndWorldValuesAgreeWhenARandomSequenceOfChangesRuns)
{
    // The fixed seed makes a failure repeat with the same build. Another standard library or
    // compiler may draw other floats, because the distributions and the evaluation order of the
    // arguments are not fixed by the language.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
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
            // The four draws are rarely of unit length, so this also relies on the setter's
            // normalising.
            t->SetLocalRotation(Quaternionf(value(random), value(random), value(random), value(random)));
            break;
        case 2:
        {
            // About one draw in four mirrors x. The magnitudes stay between 0.5 and 2, so no level
            // is flattened and world writes can be inverted.
            const float sign = (random() % 4) == 0 ? -1.0f : 1.0f;
            t->SetLocalScale(Vector3f(sign * scale(random), scale(random), scale(random)));
            break;
        }
        case 3:
            t->SetPosition(Vector3f(value(random), value(random), value(random)));
            break;
        case 4:
            // The constant z of 1 keeps the axis from being zero, whatever x and y are; the angle
            // lies between -150 and 150 degrees.
            t->SetRotation(AxisAngle(Vector3f(value(random), value(random), 1.0f), value(random) * 50.0f));
            break;
        case 5:
        {
            // About one draw in five makes t a root. Otherwise the father is any of the 24,
            // including t itself or one of its descendants.
            Transform* father = (random() % 5) == 0 ? nullptr : transforms[random() % transforms.size()];
            const auto mode = (random() % 2) ? Transform::SetParentMode::LocalValuesStay
                                             : Transform::SetParentMode::WorldPositionStays;
            const Vector3f before = t->GetPosition();
            // Asked before the call, since a successful move changes the answer. IsChildOf has to
            // be true for the transform itself too, because father may be t and SetParent must
            // then refuse.
            const bool cyclic = father != nullptr && father->IsChildOf(*t);
            EXPECT_EQ(t->SetParent(father, mode), !cyclic);
            // With uniform positive father scales the world position survives exactly enough.
            if (!cyclic && mode == Transform::SetParentMode::WorldPositionStays && father != nullptr &&
                father->GetCombinedScaleClass() == 0)
            {
                EXPECT_TRUE(CompareApproximately(t->GetPosition(), before, 1e-2f));
            }
            break;
        }
        default:
            // Index 0 to 3 can exceed the number of siblings, so clamping is exercised along the
            // way.
            t->SetSiblingIndex(static_cast<int32_t>(random() % 4));
            break;
        }
        // Runs at steps 0, 25 and so on up to 575. Checking from the roots covers each transform
        // once and includes the slot accounting, which needs a root. ASSERT stops the run near the
        // step that broke the record.
        if (step % 25 == 0)
        {
            for (Transform* each : transforms)
            {
                if (each->GetParent() == nullptr)
                {
                    ASSERT_EQ(DescribeHierarchyFaults(*each), "") << "step " << step;
                }
            }
        }
    }
    for (Transform* each : transforms)
    {
        if (each->GetParent() == nullptr)
        {
            EXPECT_EQ(DescribeHierarchyFaults(*each), "");
        }
        // A tolerance for the normalisation: scale products reach about 2^depth.
        const Vector3f expected = NaiveWorldPosition(*each);
        // The allowed error grows with distance from the origin: 0.001 at the origin and 0.101 at
        // 100 units, because rounding scales with the values.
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
        // Keeping the world position (1, 2, 3) means storing local (2, 9, 3): subtracting the
        // father's (10, 0, 0) gives (-9, 2, 3), turned back by 90 degrees. Keeping the local
        // values instead moves the world position to (8, 1, 3).
        ASSERT_TRUE(moving->SetParent(father, mode));
        if (world)
            EXPECT_TRUE(CompareApproximately(moving->GetPosition(), Vector3f(1, 2, 3), kTolerance));
        else
            EXPECT_EQ(moving->GetLocalPosition(), Vector3f(1, 2, 3));
    }
}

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
    // TakeEvents empties the list as it returns it, so this drops the events of building the tree.
    TakeEvents();

    ASSERT_TRUE(moving->QueryTransform()->SetParent(newFather->QueryTransform()));
    // The whole moved subtree hears the "before" message, top down, while the old father still
    // applies; then it hears the "after" message. The two fathers follow, the one that lost the
    // child first.
    const std::vector<std::string> expected = {
        "OnBeforeTransformParentChanged:moving", "OnBeforeTransformParentChanged:below",
        "OnTransformParentChanged:moving",       "OnTransformParentChanged:below",
        "OnTransformChildrenChanged:old",        "OnTransformChildrenChanged:new"};
    EXPECT_EQ(TakeEvents(), expected);

    // Setting the present father again counts as success, so the call returns true although
    // nothing changes.
    ASSERT_TRUE(moving->QueryTransform()->SetParent(newFather->QueryTransform()));
    EXPECT_TRUE(TakeEvents().empty()) << "the same father again sends nothing";
}

TEST_F(TransformTest, ReparentingIsRefusedSilentlyWhenItWouldTieALoop)
{
    Transform* top = MakeTransform("Top");
    Transform* middle = MakeTransform("Middle", top);
    Transform* bottom = MakeTransform("Bottom", middle);
    // Covers the transform itself, its child and its grandchild as the new father. A refusal has
    // to leave the tree untouched, so the same three candidates can be tried in a row.
    for (Transform* father : {top, middle, bottom})
    {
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
        // Starts as true, so in the last case a recorder callback that never ran fails the test
        // instead of passing as a refusal.
        bool result = true;
        // The first letter of the case name picks the branch: 'm' destroys the moving object, 'f'
        // the new father, and anything else deactivates the old father. Renaming a case can
        // therefore change what it tests.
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
            // The attempt has to happen while Deactivate is still on the stack, because the
            // refusal depends on the old father being in the middle of it. The lambda captures
            // locals by reference, so it is cleared before they go out of scope.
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
        // A refused call must leave the old link in place, not just return false.
        EXPECT_EQ(moving->QueryTransform()->GetParent(), oldFather->QueryTransform());
        EXPECT_EQ(DescribeHierarchyFaults(*oldFather->QueryTransform()), "");
    }
}

TEST_F(TransformTest, SiblingIndexMovesTheSlotRangeAndClampsPastTheEnd)
{
    Transform* root = MakeTransform("Root");
    Transform* a = MakeTransform("A", root);
    Transform* b = MakeTransform("B", root);
    MakeTransform("BChild", b);
    Transform* c = MakeTransform("C", root);
    // B has a child, so two slots have to travel together. The order becomes B, A, C.
    b->SetSiblingIndex(0);
    EXPECT_EQ(b->GetSiblingIndex(), 0);
    EXPECT_EQ(DescribeHierarchyFaults(*root), "");
    // A negative index means the last place: from B, A, C the order becomes A, C, B, which puts A
    // at 0, C at 1 and B at 2.
    b->SetSiblingIndex(-1);
    EXPECT_EQ(b->GetSiblingIndex(), 2);
    EXPECT_EQ(a->GetSiblingIndex(), 0);
    EXPECT_EQ(c->GetSiblingIndex(), 1);
    EXPECT_EQ(DescribeHierarchyFaults(*root), "");
}

// --- scenes ---

TEST_F(TransformTest, ReplacedTransformKeepsFatherChildrenSlotAndRootPlace)
{
    GameObject* go = MakeGameObject("Replaced");
    Transform* old = go->QueryTransform();
    Transform* father = MakeTransform("Father");
    Transform* child = MakeTransform("Child");
    ASSERT_TRUE(old->SetParent(father));
    ASSERT_TRUE(child->SetParent(old));
    old->SetLocalPosition(Vector3f(3, 4, 5));
    // Kept from before the replacement. The new component must answer with the same hierarchy and
    // index, so that anything holding this access still reaches the right transform.
    const TransformAccess slot = old->GetTransformAccess();

    TransformHierarchyChangeDispatch& dispatch = *GetTransformHierarchyChangeDispatch();
    TransformHierarchySystemHandle replaced = dispatch.RegisterSystem(
        "test replaced", TransformHierarchyChangeKind::kHierarchyTransformReplaced, &RecordDispatchedTransforms);
    // Interest is set per slot, so the system has to be registered first, and the slot's owner can
    // change without losing it. The list is then cleared so that the later count of one belongs to
    // the replacement.
    dispatch.SetSystemInterested(*slot.hierarchy, slot.index, replaced, true);
    g_DispatchedTransforms.clear();

    // Adding a RectTransform takes the place of the existing Transform on the object, so `old`
    // must not be used after this call.
    RectTransform* rect = static_cast<RectTransform*>(AddComponentForTest(*go, RectTransform::GetTypeStatic()));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(go->GetComponentPtrAtIndex(0), rect);
    EXPECT_EQ(rect->GetParent(), father);
    EXPECT_EQ(child->GetParent(), rect);
    EXPECT_EQ(rect->GetTransformAccess(), slot);
    EXPECT_EQ(rect->GetLocalPosition(), Vector3f(3, 4, 5));
    // The anchored position shows the x and y of the local position (3, 4, 5) that was taken over.
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(3, 4));
    ASSERT_EQ(g_DispatchedTransforms.size(), 1u);
    EXPECT_EQ(g_DispatchedTransforms[0], slot);
    EXPECT_EQ(DescribeHierarchyFaults(*father), "");
    // The dispatch is shared and outlives this test, so the registration is taken back by hand.
    dispatch.UnregisterSystem(replaced);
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
    // The converting reader matches fields by this description, while the streamed reader takes
    // the bytes in order. Both must restore the same values from the same buffer.
    TypeTree tree;
    GenerateObjectTree(*source, tree);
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
    // The order is that of the stream, and the fixed offsets of the patching tests rest on it: 12
    // bytes of m_GameObject, then 16 of rotation, put the position at 28.
    const char* const names[] = {"m_GameObject", "m_LocalRotation", "m_LocalPosition",
                                 "m_LocalScale", "m_Children",      "m_Father"};
    TypeTreeIterator field = tree.Root().Children();
    for (const char* name : names)
    {
        ASSERT_FALSE(field.IsNull());
        EXPECT_STREQ(field.Name(), name);
        field = field.Next();
    }
    // An additional field at the end would shift nothing before it, so the names alone would not
    // reveal it; this check does.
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
    // Rotation w sits at 12 + 3 * 4 = 24, and position x follows the rotation at 12 + 16 = 28.
    // With x, y and z at zero, a w of 2 normalises to the identity.
    std::memcpy(bytes.data() + 24, &w, sizeof(float));
    std::memcpy(bytes.data() + 28, &notANumber, sizeof(float));
    Transform* loaded = Produce<Transform>();
    ReadObject(*loaded, bytes);
    loaded->CheckConsistency();
    EXPECT_EQ(loaded->GetLocalRotation(), Quaternionf::Identity());
    EXPECT_EQ(loaded->GetLocalPosition(), Vector3f(0, 0, 0));
    // The repair is silent: bad numbers are replaced without a log entry, unlike broken links.
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(TransformTest, CheckConsistencyGivesAUnitRotationWhenAStoredComponentIsHugeOrTiny)
{
    struct Case
    {
        Quaternionf stored;
        Quaternionf repaired;
    };
    // Two equal components of a unit quaternion are each sqrt(0.5), about 0.7071, however large
    // they were stored.
    const float half = std::sqrt(0.5f);
    // A plain float sum of squares fails at both ends: 3e38 squared is infinite and 3e-30 squared
    // rounds to 0. The rows at 3e-30 and 2e-5 lie on either side of the shortest length that still
    // counts as a direction.
    const Case cases[] = {
        {Quaternionf(0, 0, 0, 2.7e29f), Quaternionf(0, 0, 0, 1)}, // its square alone overflows
        {Quaternionf(3e38f, 0, 3e38f, 0), Quaternionf(half, 0, half, 0)},
        {Quaternionf(-FLT_MAX, 0, 0, 0), Quaternionf(-1, 0, 0, 0)},
        {Quaternionf(0, 3e-30f, 0, 0), Quaternionf::Identity()}, // too short to give a direction
        {Quaternionf(0, 0, 2e-5f, 0), Quaternionf(0, 0, 1, 0)},   // just long enough
        {Quaternionf(0, 0, 0, 2), Quaternionf(0, 0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored.x << " " << c.stored.y << " " << c.stored.z << " "
                                        << c.stored.w);
        Transform* source = Produce<Transform>();
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(*source, bytes);
        // After m_GameObject (12 bytes): rotation x, y, z, w.
        std::memcpy(bytes.data() + 12, &c.stored, sizeof(Quaternionf));
        Transform* loaded = Produce<Transform>();
        ReadObject(*loaded, bytes);
        // A second pass, as the next load would run it, keeps the repaired rotation.
        for (int pass = 0; pass < 2; ++pass)
        {
            loaded->CheckConsistency();
            const Quaternionf q = loaded->GetLocalRotation();
            // Compared by component and not with SameRotation, so the sign counts: a stored x of
            // -FLT_MAX has to become -1, although +1 would be the same rotation.
            EXPECT_NEAR(q.x, c.repaired.x, 1e-6f);
            EXPECT_NEAR(q.y, c.repaired.y, 1e-6f);
            EXPECT_NEAR(q.z, c.repaired.z, 1e-6f);
            EXPECT_NEAR(q.w, c.repaired.w, 1e-6f);
        }
        DestroySingleObject(loaded);
        DestroySingleObject(source);
    }
}

TEST_F(TransformTest, FindRelativePathWalksNamesFathersAndLaterSiblingsWhenLookedUp)
{
    Transform* root = MakeTransform("Root");
    Transform* first = MakeTransform("Arm", root);
    Transform* second = MakeTransform("Arm", root);
    Transform* hand = MakeTransform("Hand", second);
    // An empty path is the starting transform itself, and ".." above a root finds nothing.
    EXPECT_EQ(root->FindRelativeTransformWithPath("", false), root);
    EXPECT_EQ(root->FindRelativeTransformWithPath("..", false), nullptr);
    EXPECT_EQ(root->FindRelativeTransformWithPath("Arm/Hand", false), hand) << "tries the later Arm";
    EXPECT_EQ(hand->FindRelativeTransformWithPath("../..", false), root);
    // With two siblings of the same name, the earlier one wins when the path ends there; the later
    // one is reached just when the rest of the path fails below the first.
    EXPECT_EQ(root->FindRelativeTransformWithPath("Arm", false), first);
    EXPECT_EQ(root->FindDescendantByName("Hand"), hand);
    // A null base gives the path from the root with the root's own name in it. With a base given,
    // that base's name is left out.
    EXPECT_EQ(hand->CalculateTransformPath(nullptr), core::string("Root/Arm/Hand"));
    EXPECT_EQ(hand->CalculateTransformPath(root), core::string("Arm/Hand"));
    EXPECT_EQ(FindActiveTransformWithPath("/Root/Arm/Hand"), hand);
    // An active-only walk finds no inactive object at any depth; the other walk still does.
    hand->GetGameObject().SetActive(false);
    EXPECT_EQ(FindActiveTransformWithPath("/Root/Arm/Hand"), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath("Root/Arm/Hand"), nullptr);
    EXPECT_EQ(root->FindRelativeTransformWithPath("Arm/Hand", false), hand);
    hand->GetGameObject().SetActive(true);
    // Hand is switched on again here, but it lies below an inactive parent. The other Arm is
    // active and has no Hand, so trying it does not help either.
    second->GetGameObject().SetActive(false);
    EXPECT_EQ(FindActiveTransformWithPath("/Root/Arm/Hand"), nullptr) << "below an inactive Arm";
    EXPECT_EQ(FindActiveTransformWithPath("/Root/Arm"), first);
}

// --- destruction ---

TEST_F(TransformTest, DestroyingAMiddleTransformLeavesItsChildrenRootsOfTheirOwn)
{
    Transform* root = MakeTransform("Root");
    Transform* middle = MakeTransform("Middle", root);
    Transform* leaf = MakeTransform("Leaf", middle);
    MakeTransform("LeafChild", leaf);
    leaf->SetLocalPosition(Vector3f(1, 2, 3));
    // Destroys the Transform alone. The leaf becomes a root that keeps its local values, so its
    // world position may change, and LeafChild stays below it.
    DestroySingleObject(middle);
    EXPECT_EQ(root->GetChildrenCount(), 0u);
    EXPECT_EQ(leaf->GetParent(), nullptr);
    // A transform without a father has to be listed by its scene; otherwise the detached leaf
    // would be in neither a tree nor a scene.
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
    // Searched for and not compared as a full list, since destroying an object may send other
    // events too.
    EXPECT_NE(std::find(events.begin(), events.end(), "OnTransformChildrenChanged:father"), events.end());
    EXPECT_EQ(father->QueryTransform()->GetChildrenCount(), 0u);
    // For a root this check also counts used and free slots, so slots of the child or grandchild
    // that were not given back would show up here.
    EXPECT_EQ(DescribeHierarchyFaults(*father->QueryTransform()), "");
}

// --- scenes while loading ---

namespace TransformTestsLocal
{
using namespace StreamedTransform;
} // namespace TransformTestsLocal

TEST_F(TransformTest, CheckConsistencyCutsAFatherLoopAndTheTreeWakesUpWhenLoaded)
{
    using namespace TransformTestsLocal;
    Transform* father = MakeTransform("Father");
    MakeTransform("Child", father);
    ByteBuffer layout(kMemTempAlloc);
    WriteObject(*father, layout);
    // The fixed offsets hold for exactly one child: the father reference starts at 68 and is 12
    // bytes long. Another size means the layout changed and the patches would hit the wrong
    // fields.
    ASSERT_EQ(layout.size(), 80u);

    // Two loaded transforms that name each other as father and as only child.
    Transform* a = Produce<Transform>();
    Transform* b = Produce<Transform>();
    // Both objects exist before either is read, so each set of bytes can name the other's instance
    // id.
    for (const auto& [target, other] : {std::pair{a, b}, std::pair{b, a}})
    {
        ByteBuffer bytes(layout);
        PatchStreamedReference(bytes, kGameObjectOffset, 0);
        PatchStreamedReference(bytes, kChildOffset, other->GetInstanceID());
        PatchStreamedReference(bytes, kFatherOffset, other->GetInstanceID());
        ReadObject(*target, bytes);
    }
    // Reading takes over both links unchecked, so the loop really exists at this point.
    ASSERT_EQ(a->GetParent(), b);
    ASSERT_EQ(b->GetParent(), a);

    // The order decides the outcome: a is checked first and loses its father. By the time b is
    // checked, a is no longer its child, so b drops a from its list and keeps its own father.
    a->CheckConsistency();
    b->CheckConsistency();
    EXPECT_TRUE(m_Log.HasEntryContaining("CheckConsistency: Transform is its own ancestor; detached from its parent"));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), a);
    ASSERT_EQ(a->GetChildrenCount(), 1u);
    EXPECT_EQ(b->GetChildrenCount(), 0u);
    // Waking the root builds the record for the whole tree, b included, although b itself is not
    // woken here.
    a->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    EXPECT_EQ(DescribeHierarchyFaults(*a), "");
}

TEST_F(TransformTest, LoadedFatherLoopsAreCutOnceEvenWhenTheCheckWakesTheTransformsUp)
{
    using namespace TransformTestsLocal;
    struct Case
    {
        const char* name;
        // Per loaded transform, checked in this order: the index of its father and of its one child.
        std::vector<std::pair<int, int>> fatherAndChild;
        // The transform whose father link is cut.
        int cut;
    };
    // In the ring, 0 hangs below 1, 1 below 2 and 2 below 0. In the last case 0 is merely attached
    // to the loop of 1 and 2, so cutting its link would not open the loop; the cut belongs at 1,
    // the first checked transform that is its own ancestor.
    const Case cases[] = {
        {"two name each other", {{1, 1}, {0, 0}}, 0},
        {"three in a ring", {{1, 2}, {2, 0}, {0, 1}}, 0},
        {"the first checked hangs below a loop of two", {{1, -1}, {2, 2}, {1, 1}}, 1},
    };
    Transform* father = MakeTransform("Father");
    MakeTransform("Child", father);
    ByteBuffer layout(kMemTempAlloc);
    WriteObject(*father, layout);
    ASSERT_EQ(layout.size(), 80u);
    const char* const error = "CheckConsistency: Transform is its own ancestor; detached from its parent";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        // Each claims a game object that does not list it: the component check attaches it, which
        // wakes the transform and builds its tree before its own links are repaired.
        std::vector<Transform*> loaded;
        // A separate loop, because the bytes of an early transform name later ones by instance id.
        for (size_t i = 0; i < c.fatherAndChild.size(); ++i)
            loaded.push_back(Produce<Transform>());
        for (size_t i = 0; i < loaded.size(); ++i)
        {
            const auto [fatherIndex, childIndex] = c.fatherAndChild[i];
            ByteBuffer bytes(layout);
            PatchStreamedReference(bytes, kGameObjectOffset, MakeBareGameObject("Claimed")->GetInstanceID());
            // An index of -1 writes a null reference, so the child list still has one entry but it
            // points to nothing.
            PatchStreamedReference(bytes, kChildOffset, childIndex >= 0 ? loaded[childIndex]->GetInstanceID() : 0);
            PatchStreamedReference(bytes, kFatherOffset, loaded[fatherIndex]->GetInstanceID());
            ReadObject(*loaded[i], bytes);
        }
        for (Transform* transform : loaded)
            transform->CheckConsistency();
        for (Transform* transform : loaded)
            transform->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);

        // Counts matching messages instead of looking for one, since reporting the same loop again
        // from another of its members would also be wrong.
        int errors = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            errors += entry.message.find(error) != core::string::npos ? 1 : 0;
        EXPECT_EQ(errors, 1);
        for (size_t i = 0; i < loaded.size(); ++i)
        {
            Transform* expectedFather = static_cast<int>(i) == c.cut ? nullptr : loaded[c.fatherAndChild[i].first];
            EXPECT_EQ(loaded[i]->GetParent(), expectedFather) << "transform " << i;
            // After a single cut the loaded transforms form one tree, so each one's root is the
            // transform that lost its father.
            EXPECT_EQ(&loaded[i]->GetRoot(), loaded[c.cut]) << "transform " << i;
        }
        EXPECT_EQ(DescribeHierarchyFaults(*loaded[c.cut]), "");
        // Transform 0 of the last case is in nobody's child list when loaded. The full count shows
        // that it was added to its father's list and not lost.
        EXPECT_EQ(loaded[c.cut]->GetHierarchyTransformCount(), static_cast<int32_t>(loaded.size()));
    }
}

TEST_F(TransformTest, AFatherLoopThroughAnAwakeTransformOfAnEarlierLoadIsCutAtTheLoadedOne)
{
    using namespace TransformTestsLocal;
    Transform* father = MakeTransform("Father");
    MakeTransform("Child", father);
    ByteBuffer layout(kMemTempAlloc);
    WriteObject(*father, layout);
    Transform* earlier = MakeTransform("Earlier");
    Transform* loaded = Produce<Transform>();
    ByteBuffer bytes(layout);
    PatchStreamedReference(bytes, kGameObjectOffset, MakeBareGameObject("Claimed")->GetInstanceID());
    PatchStreamedReference(bytes, kChildOffset, earlier->GetInstanceID());
    PatchStreamedReference(bytes, kFatherOffset, earlier->GetInstanceID());
    ReadObject(*loaded, bytes);
    // The earlier object, awake with its own tree, read again with the new one as father (same file
    // and path ids); only the new one is checked.
    ByteBuffer again(layout);
    // Keeps the object's real owner, so that the second read changes just the links.
    PatchStreamedReference(again, kGameObjectOffset, earlier->GetGameObjectPtr()->GetInstanceID());
    PatchStreamedReference(again, kChildOffset, loaded->GetInstanceID());
    PatchStreamedReference(again, kFatherOffset, loaded->GetInstanceID());
    // Overwrites the links of a live transform, while the hierarchy it built on waking stays. Its
    // record and its father pointer now disagree until the new transform is repaired.
    ReadObject(*earlier, again);
    ASSERT_TRUE(earlier->HasHierarchy());

    loaded->CheckConsistency();
    loaded->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    EXPECT_TRUE(m_Log.HasEntryContaining("CheckConsistency: Transform is its own ancestor; detached from its parent"));
    // The cut falls on the transform that was checked. The earlier one keeps its new father and
    // has to move from its own tree into that one.
    EXPECT_EQ(loaded->GetParent(), nullptr);
    EXPECT_EQ(earlier->GetParent(), loaded);
    EXPECT_EQ(&earlier->GetRoot(), loaded);
    EXPECT_EQ(DescribeHierarchyFaults(*loaded), "");
    EXPECT_EQ(loaded->GetHierarchyTransformCount(), 2);
}

TEST_F(TransformTest, RebuildingATreeCutsAFatherLoopNoCheckRepaired)
{
    using namespace TransformTestsLocal;
    Transform* father = MakeTransform("Father");
    MakeTransform("Child", father);
    ByteBuffer layout(kMemTempAlloc);
    WriteObject(*father, layout);
    Transform* a = Produce<Transform>();
    Transform* b = Produce<Transform>();
    for (const auto& [target, other] : {std::pair{a, b}, std::pair{b, a}})
    {
        ByteBuffer bytes(layout);
        PatchStreamedReference(bytes, kGameObjectOffset, 0);
        PatchStreamedReference(bytes, kChildOffset, other->GetInstanceID());
        PatchStreamedReference(bytes, kFatherOffset, other->GetInstanceID());
        ReadObject(*target, bytes);
    }
    // Woken without a consistency check, as an object read on its own may be.
    b->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    // Matches without the "CheckConsistency" prefix, since here the rebuild finds the loop.
    EXPECT_TRUE(m_Log.HasEntryContaining("Transform is its own ancestor; detached from its parent"));
    // The woken transform is the one that loses its father. The other was never woken, yet it
    // belongs to the rebuilt tree, as the count of 2 shows.
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(a->GetParent(), b);
    EXPECT_EQ(DescribeHierarchyFaults(*b), "");
    EXPECT_EQ(b->GetHierarchyTransformCount(), 2);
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
    // Keeps the part in front of the child count: owner, rotation, position and scale, 12 + 16 +
    // 12 + 12 = 52 bytes. The rest is written by hand, because the number of children changes.
    bytes.assign(layout.begin(), layout.begin() + 52);
    const int32_t count = 3;
    // Count, three child references and the father make 52 + 4 + 36 + 12 = 104 bytes. The new
    // bytes are uninitialised, so each has to be written below.
    bytes.resize_uninitialized(52 + 4 + 3 * 12 + 12);
    std::memcpy(bytes.data() + 52, &count, sizeof(count));
    PatchStreamedReference(bytes, kGameObjectOffset, 0);
    PatchStreamedReference(bytes, 56, own->GetInstanceID());
    // The second child entry lies at 68, where the father is with one child. With three children
    // the father moves to 56 + 36 = 92, so kFatherOffset does not apply to this buffer.
    PatchStreamedReference(bytes, 68, own->GetInstanceID());
    PatchStreamedReference(bytes, 80, foreign->GetInstanceID());
    PatchStreamedReference(bytes, 92, 0);
    ReadObject(*loaded, bytes);
    ByteBuffer ownBytes(layout);
    PatchStreamedReference(ownBytes, kGameObjectOffset, 0);
    PatchStreamedReference(ownBytes, kFatherOffset, loaded->GetInstanceID());
    const int32_t none = 0;
    std::memcpy(ownBytes.data() + 52, &none, sizeof(none));
    // Removes the single child entry to match the count of 0, which moves the father reference
    // from 68 to 56. It was patched before this, while the fixed offset still held.
    ownBytes.erase(ownBytes.begin() + 56, ownBytes.begin() + 68);
    ReadObject(*own, ownBytes);
    ASSERT_EQ(loaded->GetChildrenCount(), 3u);
    ASSERT_EQ(own->GetParent(), loaded);

    loaded->CheckConsistency();
    // Of the three entries one survives: the repeated link and the child with another father are
    // dropped, each with its own message.
    ASSERT_EQ(loaded->GetChildrenCount(), 1u);
    EXPECT_EQ(&loaded->GetChild(0), own);
    EXPECT_TRUE(m_Log.HasEntryContaining("Transform child is linked multiple times to parent"));
    EXPECT_TRUE(m_Log.HasEntryContaining("CheckConsistency: Transform child has another parent"));
    EXPECT_EQ(foreign->GetParent()->GetChildIndex(*foreign), 0) << "the foreign child's own father keeps it";
    own->DetachForDestroy();
}

// --- rotations built from directions, and world scale ---

TEST_F(TransformTest, LookAtAndRotateAroundTurnTheForwardAxisAsAsked)
{
    Transform* t = MakeTransform("Looker");
    t->SetPosition(Vector3f(1, 1, 1));
    // The target is straight above, so the direction and the up vector are parallel and their
    // cross product gives no side axis. Forward must still end up at (0, 1, 0).
    t->LookAt(Vector3f(1, 5, 1), Vector3f(0, 1, 0));
    EXPECT_TRUE(CompareApproximately(t->TransformDirection(Vector3f(0, 0, 1)), Vector3f(0, 1, 0), kTolerance))
        << "straight above with up (0, 1, 0) turns forward upwards";
    const Quaternionf before = t->GetLocalRotation();
    t->LookAt(Vector3f(1, 1, 1), Vector3f(0, 1, 0));
    EXPECT_EQ(t->GetLocalRotation(), before) << "a target at its own position changes nothing";

    t->SetRotation(Quaternionf::Identity());
    // The angle is in radians, and the axis of length 2 is normalised. A quarter turn about y
    // takes forward from (0, 0, 1) to (1, 0, 0).
    EXPECT_TRUE(t->RotateAroundInternal(Vector3f(0, 2, 0), 3.14159265f / 2.0f));
    EXPECT_TRUE(CompareApproximately(t->TransformDirection(Vector3f(0, 0, 1)), Vector3f(1, 0, 0), kTolerance));
    EXPECT_FALSE(t->RotateAroundInternal(Vector3f(0, 0, 0), 1.0f)) << "a zero axis rotates by nothing";
}

TEST_F(TransformTest, WorldScaleAndPlacementSurviveAMoveUnderARotatedScaledFather)
{
    Transform* father = MakeTransform("Father");
    father->SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), 90));
    father->SetLocalScale(Vector3f(2, 1, 1));
    Transform* child = MakeTransform("Child", father);
    // Measured along its own (rotated) axes, the child carries the father's x stretch.
    EXPECT_TRUE(CompareApproximately(child->GetWorldScaleLossy(), Vector3f(2, 1, 1), kTolerance));

    Transform* moving = MakeTransform("Moving");
    moving->SetLocalScale(Vector3f(3, 3, 3));
    moving->SetLocalPosition(Vector3f(1, 2, 3));
    // The default mode keeps the world placement. To stay at world scale 3 the local scale becomes
    // (3, 1.5, 3), because the moving object's y axis lies along the father's doubled x.
    ASSERT_TRUE(moving->SetParent(father));
    EXPECT_TRUE(CompareApproximately(moving->GetWorldScaleLossy(), Vector3f(3, 3, 3), kTolerance));
    EXPECT_TRUE(CompareApproximately(moving->GetPosition(), Vector3f(1, 2, 3), kTolerance));
    const Matrix4x4f toWorld = moving->GetLocalToWorldMatrix();
    const Matrix4x4f toLocal = moving->GetWorldToLocalMatrix();
    const Vector3f point(0.5f, -2, 4);
    // Goes to world space and back with the matrices, and on the next line with the point
    // functions, so the inverse of each pair is checked without a known world value.
    EXPECT_TRUE(CompareApproximately(toLocal.MultiplyPoint3(toWorld.MultiplyPoint3(point)), point, 1e-3f));
    EXPECT_TRUE(CompareApproximately(moving->InverseTransformPoint(moving->TransformPoint(point)), point, 1e-3f));
}

// A root's world matrix is built without the general composition: the same bits as its local TRS
// matrix, with the bottom row exactly (0, 0, 0, 1) even where the scale's signs would leave -0 or NaN
// there; a child of an identity father has the same matrix.
TEST_F(TransformTest, ARootsWorldMatrixIsItsLocalMatrixWithAnExactBottomRow)
{
    // Covers no change, one mirrored axis, three mirrored axes, and flattened axes with zeros of
    // both signs.
    const Vector3f scales[] = {{1, 1, 1}, {2, -3, 0.5f}, {-1, -1, -1}, {0, 4, -0.0f}};
    for (const Vector3f& scale : scales)
    {
        SCOPED_TRACE(testing::Message() << scale.x << " " << scale.y << " " << scale.z);
        Transform* root = MakeTransform("Root");
        root->SetLocalPosition(Vector3f(1.5f, -2, 7));
        root->SetLocalRotation(AxisAngle(Vector3f(1, 2, 3), 37));
        root->SetLocalScale(scale);
        Matrix4x4f expected;
        expected.SetTRS(root->GetLocalPosition(), root->GetLocalRotation(), root->GetLocalScale());
        for (int c = 0; c < 3; ++c)
            expected.Get(3, c) = 0.0f;
        const Matrix4x4f world = root->GetLocalToWorldMatrix();
        EXPECT_EQ(std::memcmp(world.m_Data, expected.m_Data, sizeof(expected.m_Data)), 0);

        Transform* father = MakeTransform("Father");
        Transform* child = MakeTransform("Child", father);
        child->SetLocalPosition(root->GetLocalPosition());
        child->SetLocalRotation(root->GetLocalRotation());
        child->SetLocalScale(scale);
        const Matrix4x4f nested = child->GetLocalToWorldMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(nested.m_Data[i], world.m_Data[i]) << "element " << i;
    }
}

TEST_F(TransformTest, SlotConversionsInvertTheWorldRulesWhenGivenASlot)
{
    Transform* father = MakeTransform("Father");
    father->SetLocalPosition(Vector3f(2, 0, 0));
    father->SetLocalRotation(AxisAngle(Vector3f(1, 1, 0), 40));
    // One mirrored axis on the father and another on the child, so a conversion that mixes up
    // whose signs it applies gives a wrong result.
    father->SetLocalScale(Vector3f(1, -2, 1));
    Transform* child = MakeTransform("Child", father);
    child->SetLocalPosition(Vector3f(0, 1, 3));
    child->SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), 25));
    child->SetLocalScale(Vector3f(-1, 1, 1));
    const TransformAccess access = child->GetTransformAccess();
    const int32_t slot = static_cast<int32_t>(access.index);

    Vector3f position = child->GetPosition();
    Quaternionf rotation = child->GetRotation();
    const TransformAccess fatherAccess = father->GetTransformAccess();
    // Converts into the space of the given slot. With the father's slot that is the child's local
    // space, so the values first set on the child have to come back.
    WorldToLocalPositionAndRotation(fatherAccess, position, rotation);
    EXPECT_TRUE(CompareApproximately(position, Vector3f(0, 1, 3), kTolerance));
    EXPECT_TRUE(SameRotation(rotation, child->GetLocalRotation(), kTolerance));
    // With the child's own slot the same world rotation is undone completely and leaves the
    // identity.
    EXPECT_TRUE(
        SameRotation(InverseTransformRotation(access, child->GetRotation()), Quaternionf::Identity(), kTolerance));

    const Vector3f direction = child->TransformDirection(Vector3f(1, 0, 0));
    // TransformDirection leaves out the child's own scale, so the plain inverse returns (1, 0, 0).
    // Passing true also applies the child's x sign of -1, which gives (-1, 0, 0).
    const Vector3f back = InverseTransformDirection(*access.hierarchy, slot, direction, false);
    const Vector3f mirrored = InverseTransformDirection(*access.hierarchy, slot, direction, true);
    EXPECT_TRUE(CompareApproximately(back, Vector3f(1, 0, 0), kTolerance));
    EXPECT_TRUE(CompareApproximately(mirrored, Vector3f(-1, 0, 0), kTolerance)) << "its own x sign undone too";
    const Vector3f point(1, 2, 3);
    // The matrix also has to undo the father's y scale of -2, size and sign, which the direction
    // checks above do not cover.
    EXPECT_TRUE(CompareApproximately(
        ComputeWorldToLocalMatrix(*access.hierarchy, slot).MultiplyPoint3(child->TransformPoint(point)), point, 1e-3f));
}
