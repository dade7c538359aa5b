// Rectangle transforms: the layout from anchors, pivot and size, the dimension messages (children
// before parents, none when nothing changed), the setters' tolerance, the fold of direct moves back
// into the anchored position, the removal message, the serialized form, and the replacement of a
// plain transform.
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tests/ObjectModelTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Tests/TransformTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace RectTransformTestsLocal
{
class RectTransformTest : public ObjectModelTest
{
protected:
    // An active game object whose transform is a rectangle transform, with a recorder labelled
    // `name` that logs the rectangle messages, under `parent` when given.
    RectTransform* MakeRect(const char* name, Transform* parent = nullptr)
    {
        GameObject* go = MakeBareGameObject(name);
        RectTransform* rect = static_cast<RectTransform*>(AddComponentForTest(*go, RectTransform::GetTypeStatic()));
        Add<RecorderComponent>(*go, name);
        if (parent != nullptr)
            rect->SetParent(parent, Transform::SetParentMode::LocalValuesStay);
        go->Activate();
        return rect;
    }
    // `count` children of the parent, each 10 high and placed 20 below the one before along y.
    std::vector<RectTransform*> MakeColumn(RectTransform* parent, int32_t count)
    {
        std::vector<RectTransform*> children;
        for (int32_t i = 0; i < count; ++i)
        {
            children.push_back(MakeRect("Child", parent));
            children.back()->SetLayoutAlongAxis(1, 20.0f * static_cast<float>(i), 10.0f, 1.0f);
        }
        return children;
    }
    // The rectangle messages logged since the last call, in order.
    std::vector<std::string> TakeRectMessages()
    {
        std::vector<std::string> messages;
        for (const std::string& event : TakeEvents())
        {
            if (event.rfind("OnRectTransform", 0) == 0)
                messages.push_back(event);
        }
        return messages;
    }
};

// One side of a placement comparison: a parent, its children and, when a case adds one, a grandchild.
struct Side
{
    RectTransform* parent;
    std::vector<RectTransform*> children;
    RectTransform* grandchild = nullptr;
};

void ExpectRect(const Rectf& actual, const Rectf& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}
} // namespace RectTransformTestsLocal

using RectTransformTestsLocal::RectTransformTest;
using RectTransformTestsLocal::Side;

TEST_F(RectTransformTest, LaysOutADefaultRectangleAroundItsPivotWithoutARectangleParent)
{
    RectTransform* rect = MakeRect("Lone");
    RectTransformTestsLocal::ExpectRect(rect->GetRect(), Rectf(-50.0f, -50.0f, 100.0f, 100.0f));
    EXPECT_EQ(rect->GetLocalPosition().x, 0.0f);
    EXPECT_EQ(rect->GetLocalPosition().y, 0.0f);
    EXPECT_FALSE(rect->IsRectDirty());
}

TEST_F(RectTransformTest, LaysOutFromAnchorsPivotAndSizeWithinTheParentRectangle)
{
    struct Case
    {
        const char* name;
        Vector2f anchorMin, anchorMax, anchored, sizeDelta, pivot;
        Vector2f localXY;
        Rectf rect;
    };
    // The parent's rectangle is (-100, -50, 200, 100): size delta (200, 100), centred pivot.
    const Case cases[] = {
        {"stretched over the parent", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {-100, -50, 200, 100}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0, 0}, {-20, -10}, {0.5f, 0.5f}, {0, 0}, {-90, -45, 180, 90}},
        {"anchored to the lower-left corner", {0, 0}, {0, 0}, {10, 20}, {30, 40}, {0, 0}, {-90, -30}, {0, 0, 30, 40}},
        {"anchored to the upper-right corner", {1, 1}, {1, 1}, {-5, -5}, {30, 40}, {1, 1}, {95, 45}, {-30, -40, 30, 40}},
        {"horizontal band across the middle", {0, 0.5f}, {1, 0.5f}, {0, 3}, {0, 20}, {0.5f, 0}, {0, 3}, {-100, 0, 200, 20}},
        {"pivot outside the rectangle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}, {2, -1}, {0, 0}, {-20, 10, 10, 10}},
    };
    RectTransform* parent = MakeRect("Parent");
    parent->SetSizeDelta(Vector2f(200.0f, 100.0f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RectTransform* child = MakeRect("Child", parent);
        child->SetAnchorMin(c.anchorMin);
        child->SetAnchorMax(c.anchorMax);
        child->SetPivot(c.pivot);
        child->SetSizeDelta(c.sizeDelta);
        child->SetAnchoredPosition(c.anchored);
        RectTransformTestsLocal::ExpectRect(child->GetRect(), c.rect);
        EXPECT_FLOAT_EQ(child->GetLocalPosition().x, c.localXY.x);
        EXPECT_FLOAT_EQ(child->GetLocalPosition().y, c.localXY.y);
    }
}

TEST_F(RectTransformTest, ResizesChildrenAndTellsThemBeforeTheParentWhenTheParentGrows)
{
    RectTransform* parent = MakeRect("Parent");
    parent->SetSizeDelta(Vector2f(100.0f, 50.0f));
    RectTransform* child = MakeRect("Child", parent);
    child->SetAnchorMin(Vector2f(0.0f, 0.0f));
    child->SetAnchorMax(Vector2f(1.0f, 1.0f));
    child->SetSizeDelta(Vector2f(0.0f, 0.0f));
    child->GetRect();
    RectTransformTestsLocal::ExpectRect(child->GetRect(), Rectf(-50.0f, -25.0f, 100.0f, 50.0f));
    child->SetLocalPosition(Vector3f(child->GetLocalPosition().x, child->GetLocalPosition().y, 7.0f));
    TakeRectMessages();

    EXPECT_TRUE(parent->SetSizeDelta(Vector2f(200.0f, 50.0f)));
    EXPECT_EQ(TakeRectMessages(), (std::vector<std::string>{"OnRectTransformDimensionsChange:Child",
                                                            "OnRectTransformDimensionsChange:Parent"}));
    EXPECT_FLOAT_EQ(child->GetRect().width, 200.0f);
    EXPECT_EQ(child->GetLocalPosition().z, 7.0f) << "the layout keeps z";
}

// Parent -> (A -> A1, B), every child stretched to its parent: the messages go depth first, each child's
// subtree before the child, children in order, the parent last.
TEST_F(RectTransformTest, TellsEveryResizedRectangleChildrenFirstInChildOrderWhenTheParentGrows)
{
    RectTransform* parent = MakeRect("Parent");
    parent->SetSizeDelta(Vector2f(100.0f, 50.0f));
    RectTransform* a = MakeRect("A", parent);
    RectTransform* a1 = MakeRect("A1", a);
    RectTransform* b = MakeRect("B", parent);
    for (RectTransform* child : {a, a1, b})
    {
        child->SetAnchorMin(Vector2f(0.0f, 0.0f));
        child->SetAnchorMax(Vector2f(1.0f, 1.0f));
        child->SetSizeDelta(Vector2f(0.0f, 0.0f));
    }
    TakeRectMessages();

    EXPECT_TRUE(parent->SetSizeDelta(Vector2f(200.0f, 50.0f)));
    EXPECT_EQ(TakeRectMessages(),
              (std::vector<std::string>{"OnRectTransformDimensionsChange:A1", "OnRectTransformDimensionsChange:A",
                                        "OnRectTransformDimensionsChange:B", "OnRectTransformDimensionsChange:Parent"}));
    EXPECT_FLOAT_EQ(a1->GetRect().width, 200.0f);
}

TEST_F(RectTransformTest, ChangesNothingWhenAValueIsSetAgainWithinTenUlps)
{
    RectTransform* parent = MakeRect("Parent");
    RectTransform* child = MakeRect("Child", parent);
    child->SetAnchoredPosition(Vector2f(12.5f, -3.0f));
    TakeRectMessages();
    struct Case
    {
        Vector2f value;
        bool changes;
    };
    // One unit in the last place at 12.5 and at -3, and where the 11 units row leaves x.
    const float above = std::nextafter(12.5f, 20.0f) - 12.5f;
    const float below = -3.0f - std::nextafter(-3.0f, -20.0f);
    const float x11 = 12.5f + 11 * above;
    const Case cases[] = {
        {{12.5f, -3.0f}, false},
        {{std::nextafter(12.5f, 20.0f), -3.0f}, false},
        {{12.5f + 10 * (std::nextafter(12.5f, 20.0f) - 12.5f), -3.0f}, false}, // 10 units in the last place
        {{12.5f + 11 * (std::nextafter(12.5f, 20.0f) - 12.5f), -3.0f}, true},  // 11
        // Below zero (each from the value the rows before left): 10 away from zero, 10 towards it, 11 away,
        // then 11 back towards it.
        {{x11, -3.0f - 10 * below}, false},
        {{x11, -3.0f + 10 * below}, false},
        {{x11, -3.0f - 11 * below}, true},
        {{x11, -3.0f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value.x << ", " << c.value.y);
        const Vector2f before = child->GetAnchoredPosition();
        EXPECT_EQ(child->SetAnchoredPosition(c.value), c.changes);
        if (!c.changes)
        {
            EXPECT_EQ(child->GetAnchoredPosition(), before);
        }
        TakeRectMessages();
    }
    // Opposite signs are equal only when exactly equal.
    child->SetAnchoredPosition(Vector2f(0.0f, 0.0f));
    EXPECT_FALSE(child->SetAnchoredPosition(Vector2f(-0.0f, 0.0f)));
    EXPECT_TRUE(child->SetAnchoredPosition(Vector2f(-1e-45f, 0.0f)));
    EXPECT_TRUE(CompareApproximatelyUlps(1.0f, std::nextafter(1.0f, 2.0f)));
    EXPECT_FALSE(CompareApproximatelyUlps(1e-45f, -1e-45f));
}

TEST_F(RectTransformTest, SendsNoMessageAndVisitsNoChildWhenTheRectangleIsUnchanged)
{
    RectTransform* parent = MakeRect("Parent");
    RectTransform* child = MakeRect("Child", parent);
    child->SetAnchorMin(Vector2f(0.0f, 0.0f));
    child->SetAnchorMax(Vector2f(1.0f, 1.0f));
    child->SetSizeDelta(Vector2f(0.0f, 0.0f));
    TakeRectMessages();
    // Moving the parent's anchored position moves it but leaves every rectangle as it was.
    EXPECT_TRUE(parent->SetAnchoredPosition(Vector2f(40.0f, 0.0f)));
    EXPECT_TRUE(TakeRectMessages().empty());
    EXPECT_EQ(parent->GetLocalPosition().x, 40.0f);
    parent->UpdateRectRecursive(true);
    EXPECT_TRUE(TakeRectMessages().empty());
    // An override equal to the stored rectangle changes nothing either.
    const Rectf same = parent->GetRect();
    parent->UpdateRectRecursive(true, &same);
    EXPECT_TRUE(TakeRectMessages().empty());
    const Rectf wider(-60.0f, -50.0f, 120.0f, 100.0f);
    parent->UpdateRectRecursive(true, &wider);
    EXPECT_EQ(TakeRectMessages(), (std::vector<std::string>{"OnRectTransformDimensionsChange:Child",
                                                            "OnRectTransformDimensionsChange:Parent"}));
    RectTransformTestsLocal::ExpectRect(child->GetRect(), Rectf(-60.0f, -50.0f, 120.0f, 100.0f));
}

TEST_F(RectTransformTest, FoldsADirectMoveIntoTheAnchoredPositionOnlyWhenRead)
{
    RectTransform* parent = MakeRect("Parent");
    RectTransform* child = MakeRect("Child", parent);
    child->SetAnchorMin(Vector2f(0.0f, 0.0f));
    child->SetAnchorMax(Vector2f(0.0f, 0.0f)); // reference point at the parent's lower-left (-50, -50)
    child->SetLocalPosition(Vector3f(10.0f, 20.0f, 5.0f));
    EXPECT_EQ(child->GetAnchorMin(), Vector2f(0.0f, 0.0f)) << "a plain field read does not fold";
    EXPECT_EQ(child->GetAnchoredPosition(), Vector2f(60.0f, 70.0f));
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(10.0f, 20.0f, 5.0f)) << "the move itself stays";

    // Without a rectangle parent the anchored position is the local position.
    RectTransform* lone = MakeRect("Lone");
    lone->SetLocalPosition(Vector3f(10.0f, 20.0f, 5.0f));
    RectTransformTestsLocal::ExpectRect(lone->GetRect(), Rectf(-50.0f, -50.0f, 100.0f, 100.0f));
    EXPECT_EQ(lone->GetAnchoredPosition(), Vector2f(10.0f, 20.0f));
}

TEST_F(RectTransformTest, FoldsEveryPendingMoveInTheLateLayoutStep)
{
    RectTransform* parent = MakeRect("Parent");
    RectTransform* child = MakeRect("Child", parent);
    RectTransform* other = MakeRect("Other");
    parent->SetLocalPosition(Vector3f(5.0f, 6.0f, 0.0f));
    child->SetLocalPosition(Vector3f(-1.0f, 2.0f, 0.0f));
    other->SetLocalPosition(Vector3f(3.0f, 3.0f, 0.0f));
    RectTransform::UpdateAllPendingPositions();
    // Read through the fields the fold wrote (the getters would fold themselves).
    EXPECT_EQ(parent->GetAnchoredPosition(), Vector2f(5.0f, 6.0f));
    EXPECT_EQ(child->GetAnchoredPosition(), Vector2f(-1.0f, 2.0f));
    EXPECT_EQ(other->GetAnchoredPosition(), Vector2f(3.0f, 3.0f));
    // A child under a moved parent: its local position is relative to the parent, so it stays.
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(-1.0f, 2.0f, 0.0f));
}

TEST_F(RectTransformTest, LaysOutChildrenWhoseParentChanged)
{
    RectTransform* parent = MakeRect("Parent");
    parent->SetSizeDelta(Vector2f(300.0f, 300.0f));
    RectTransform* child = MakeRect("Child");
    child->SetAnchorMin(Vector2f(0.0f, 0.0f));
    child->SetAnchorMax(Vector2f(1.0f, 1.0f));
    child->SetSizeDelta(Vector2f(0.0f, 0.0f));
    TakeRectMessages();
    child->SetParent(parent, Transform::SetParentMode::LocalValuesStay);
    EXPECT_EQ(TakeRectMessages(), (std::vector<std::string>{"OnRectTransformDimensionsChange:Child"}));
    EXPECT_FLOAT_EQ(child->GetRect().width, 300.0f);
    // A second pass finds nothing to change and says nothing.
    Transform* const changed[] = {child};
    RectTransform::OnParentChanged(changed, 1);
    EXPECT_TRUE(TakeRectMessages().empty());
}

// Keeping its local values, a corner-anchored child moves with the new parent's corner; its grandchild
// stretched over it follows.
TEST_F(RectTransformTest, PlacesAChildAtTheNewParentsCornerWhenItKeepsItsLocalValues)
{
    RectTransform* parent = MakeRect("Parent");
    parent->SetSizeDelta(Vector2f(200.0f, 100.0f));
    RectTransform* child = MakeRect("Child");
    child->SetAnchorMin(Vector2f(0.0f, 0.0f));
    child->SetAnchorMax(Vector2f(0.0f, 0.0f));
    child->SetAnchoredPosition(Vector2f(10.0f, 20.0f));
    RectTransform* grandchild = MakeRect("Grandchild", child);
    grandchild->SetAnchorMin(Vector2f(0.0f, 0.0f));
    grandchild->SetAnchorMax(Vector2f(1.0f, 1.0f));
    grandchild->SetSizeDelta(Vector2f(0.0f, 0.0f));
    child->SetParent(parent, Transform::SetParentMode::LocalValuesStay);
    EXPECT_FLOAT_EQ(child->GetLocalPosition().x, -90.0f);
    EXPECT_FLOAT_EQ(child->GetLocalPosition().y, -30.0f);
    EXPECT_EQ(child->GetAnchoredPosition(), Vector2f(10.0f, 20.0f));
    EXPECT_FLOAT_EQ(grandchild->GetRect().width, 100.0f);
}

// A direct move made before the re-parenting belongs to the old parent: it becomes the anchored
// position, which the new parent then lays out.
TEST_F(RectTransformTest, FoldsAnEarlierMoveUnderTheOldParentWhenItKeepsItsLocalValues)
{
    RectTransform* parent = MakeRect("Parent");
    parent->SetSizeDelta(Vector2f(200.0f, 100.0f));
    RectTransform* child = MakeRect("Child");
    child->SetAnchorMin(Vector2f(0.0f, 0.0f));
    child->SetAnchorMax(Vector2f(0.0f, 0.0f));
    child->SetLocalPosition(Vector3f(5.0f, 7.0f, 0.0f));
    child->SetParent(parent, Transform::SetParentMode::LocalValuesStay);
    EXPECT_EQ(child->GetAnchoredPosition(), Vector2f(5.0f, 7.0f));
    EXPECT_FLOAT_EQ(child->GetLocalPosition().x, -95.0f);
    EXPECT_FLOAT_EQ(child->GetLocalPosition().y, -43.0f);
}

TEST_F(RectTransformTest, TellsTheWholeHierarchyWhenTheComponentIsDestroyed)
{
    RectTransform* root = MakeRect("Root");
    RectTransform* a = MakeRect("A", root);
    MakeRect("A1", a);
    MakeRect("B", root);
    TakeRectMessages();
    root->Deactivate(DeactivateOperation::Normal);
    EXPECT_TRUE(TakeRectMessages().empty());
    root->Deactivate(DeactivateOperation::DestroyComponent);
    EXPECT_EQ(TakeRectMessages(),
              (std::vector<std::string>{"OnRectTransformRemoved:Root", "OnRectTransformRemoved:A",
                                        "OnRectTransformRemoved:A1", "OnRectTransformRemoved:B"}));
}

TEST_F(RectTransformTest, RestoresTheLayoutDefaultsWhenReset)
{
    RectTransform* rect = MakeRect("Rect");
    rect->SetAnchorMin(Vector2f(0.1f, 0.2f));
    rect->SetAnchorMax(Vector2f(0.9f, 0.8f));
    rect->SetPivot(Vector2f(0.0f, 1.0f));
    rect->SetSizeDelta(Vector2f(3.0f, 4.0f));
    rect->SetAnchoredPosition(Vector2f(5.0f, 6.0f));
    rect->Reset();
    EXPECT_EQ(rect->GetAnchorMin(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect->GetAnchorMax(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect->GetPivot(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(100.0f, 100.0f));
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(0.0f, 0.0f));
    EXPECT_TRUE(rect->IsRectDirty());
}

TEST_F(RectTransformTest, KeepsOnlyTheAnchoredPositionWhenItReplacesATransform)
{
    RectTransform* rect = Produce<RectTransform>();
    rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
    rect->SetSizeDelta(Vector2f(1.0f, 2.0f));
    rect->SetPivot(Vector2f(1.0f, 1.0f));
    rect->GetRect();
    // The replaced transform's local x and y become the anchored position, without any layout.
    rect->SetAnchoredPositionRaw(3.0f, 4.0f);
    EXPECT_EQ(rect->GetLocalPosition().x, 0.0f) << "the raw store moves nothing";
    rect->OnReplacedTransform();
    EXPECT_EQ(rect->GetAnchorMin(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect->GetAnchorMax(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect->GetPivot(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(100.0f, 100.0f));
    EXPECT_TRUE(rect->IsRectDirty());
    RectTransformTestsLocal::ExpectRect(rect->GetRect(), Rectf(-50.0f, -50.0f, 100.0f, 100.0f));
    EXPECT_EQ(rect->GetLocalPosition().x, 3.0f) << "the next layout places the pivot at the kept position";
    EXPECT_EQ(rect->GetLocalPosition().y, 4.0f);
}

TEST_F(RectTransformTest, RoundTripsItsLayoutAndMarksTheRectangleDirtyWhenRead)
{
    // Outside a game object, so the copies read no game-object link.
    RectTransform* rect = Produce<RectTransform>();
    rect->SetAnchorMin(Vector2f(0.1f, 0.2f));
    rect->SetAnchorMax(Vector2f(0.9f, 0.8f));
    rect->SetAnchoredPosition(Vector2f(5.0f, 6.0f));
    rect->SetSizeDelta(Vector2f(3.0f, 4.0f));
    rect->SetPivot(Vector2f(0.0f, 1.0f));
    ByteBuffer bytes(kMemTest);
    WriteObject(*rect, bytes);
    TypeTree tree;
    GenerateObjectTree(*rect, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "RectTransform");
    const char* const names[] = {"m_AnchorMin", "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta", "m_Pivot"};
    TypeTreeIterator field = root.Children();
    while (!field.IsNull() && std::string(field.Name()) != names[0])
        field = field.Next(); // the transform's own fields come first
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        ASSERT_FALSE(field.IsNull());
        EXPECT_STREQ(field.Name(), name);
        EXPECT_STREQ(field.Type(), "Vector2f");
        field = field.Next();
    }

    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "SafeBinaryRead" : "StreamedBinaryRead");
        RectTransform* copy = Produce<RectTransform>();
        copy->GetRect();
        EXPECT_FALSE(copy->IsRectDirty());
        safe ? SafeReadObject(*copy, tree, bytes) : ReadObject(*copy, bytes);
        EXPECT_TRUE(copy->IsRectDirty());
        EXPECT_EQ(copy->GetAnchorMin(), Vector2f(0.1f, 0.2f));
        EXPECT_EQ(copy->GetAnchorMax(), Vector2f(0.9f, 0.8f));
        EXPECT_EQ(copy->GetSizeDelta(), Vector2f(3.0f, 4.0f));
        EXPECT_EQ(copy->GetPivot(), Vector2f(0.0f, 1.0f));
        EXPECT_EQ(copy->GetAnchoredPosition(), Vector2f(5.0f, 6.0f));
    }
}

TEST_F(RectTransformTest, KeepsSizeAndWorldPositionWhenReparentedWithWorldPlacement)
{
    struct Case
    {
        const char* name;
        Vector3f targetPosition;
        Vector3f targetScale;
        Vector2f targetSize;
    };
    const Case cases[] = {
        {"moved parent", {100.0f, -40.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {300.0f, 80.0f}},
        {"scaled parent", {10.0f, 20.0f, 0.0f}, {2.0f, 0.5f, 1.0f}, {50.0f, 50.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RectTransform* source = MakeRect("Source");
        source->SetSizeDelta(Vector2f(200.0f, 100.0f));
        source->SetAnchoredPosition(Vector2f(-30.0f, 15.0f));
        RectTransform* target = MakeRect("Target");
        target->SetSizeDelta(c.targetSize);
        target->SetAnchoredPosition(Vector2f(c.targetPosition.x, c.targetPosition.y));
        target->SetLocalScale(c.targetScale);
        RectTransform* moved = MakeRect("Moved", source);
        moved->SetAnchorMin(Vector2f(0.0f, 0.0f));
        moved->SetAnchorMax(Vector2f(1.0f, 0.5f));
        moved->SetSizeDelta(Vector2f(-20.0f, 10.0f));
        moved->SetAnchoredPosition(Vector2f(7.0f, 3.0f));

        const RectTransform::WorldPlacement before = moved->CaptureWorldPlacement();
        // The re-parenting runs the world-placement hooks around the move.
        ASSERT_TRUE(moved->SetParent(target, Transform::SetParentMode::WorldPositionStays));
        const RectTransform::WorldPlacement after = moved->CaptureWorldPlacement();
        EXPECT_NEAR(after.size.x, before.size.x, 1e-4f);
        EXPECT_NEAR(after.size.y, before.size.y, 1e-4f);
        EXPECT_NEAR(after.worldPosition.x, before.worldPosition.x, 1e-3f);
        EXPECT_NEAR(after.worldPosition.y, before.worldPosition.y, 1e-3f);
    }
}

// Rectangles stretched to their parents a hundred thousand levels deep: resizing the top lays out every
// level (with a stack of its own) and tells the leaf before the top.
TEST_F(RectTransformTest, ResizingTheTopLaysOutTheLeafWhenAHundredThousandDeep)
{
    RectTransform* top = MakeRect("Top");
    top->SetSizeDelta(Vector2f(100.0f, 50.0f));
    RectTransform* last = top;
    for (size_t i = 1; i < kDeepChainLength; ++i)
    {
        const bool isLeaf = i + 1 == kDeepChainLength;
        GameObject* go = MakeBareGameObject(isLeaf ? "Leaf" : "Link");
        RectTransform* rect = static_cast<RectTransform*>(AddComponentForTest(*go, RectTransform::GetTypeStatic()));
        if (isLeaf)
            Add<RecorderComponent>(*go, "Leaf");
        ASSERT_TRUE(rect->SetParent(last, Transform::SetParentMode::LocalValuesStay));
        rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect->SetAnchorMax(Vector2f(1.0f, 1.0f));
        rect->SetSizeDelta(Vector2f(0.0f, 0.0f));
        go->Activate();
        last = rect;
    }
    EXPECT_FLOAT_EQ(last->GetRect().width, 100.0f);
    TakeRectMessages();

    EXPECT_TRUE(top->SetSizeDelta(Vector2f(200.0f, 50.0f)));
    EXPECT_EQ(TakeRectMessages(), (std::vector<std::string>{"OnRectTransformDimensionsChange:Leaf",
                                                            "OnRectTransformDimensionsChange:Top"}));
    EXPECT_FLOAT_EQ(last->GetRect().width, 200.0f);
    EXPECT_EQ(DestroyObjectHighLevel(&top->GetGameObject()), 1);
}

// The layout groups' one-call placement against the four separate sets it stands for, also when a
// dimension message moves the rectangle in between (the next set must fold that move first).
TEST_F(RectTransformTest, PlacesAlongAnAxisAsTheFourSeparateSetsWhenAMessageMovesItInBetween)
{
    struct Case
    {
        int32_t axis;
        float position;
        float size;
        float scaleFactor;
        bool moveOnMessage;
    };
    const Case cases[] = {{0, 12.0f, 30.0f, 1.0f, false}, {1, 7.0f, 25.0f, 2.0f, false},
                          {0, 12.0f, 30.0f, 1.0f, true}, {1, 7.0f, 25.0f, 0.5f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " move " << c.moveOnMessage);
        RectTransform* parent = MakeRect("Parent");
        RectTransform* separate = MakeRect("Separate", parent);
        RectTransform* together = MakeRect("Together", parent);
        separate->SetPivot(Vector2f(0.25f, 0.75f));
        together->SetPivot(Vector2f(0.25f, 0.75f));
        TakeRectMessages();
        int32_t moves = 0;
        RectTransform* moving = nullptr;
        g_OnRecorderMessage = [&](RecorderComponent& recorder, const char* message)
        {
            // One move a rectangle, on its first dimension message.
            if (!c.moveOnMessage || moving == nullptr || recorder.GetGameObjectPtr() != moving->GetGameObjectPtr() ||
                std::string(message) != "OnRectTransformDimensionsChange" || moves > 0)
                return;
            ++moves;
            const Vector3f local = moving->GetLocalPosition();
            moving->SetLocalPosition(Vector3f(local.x + 5.0f, local.y - 3.0f, local.z));
        };

        moving = separate;
        moves = 0;
        separate->SetAnchorMin(Vector2f(0.0f, 1.0f));
        separate->SetAnchorMax(Vector2f(0.0f, 1.0f));
        Vector2f sizeDelta = separate->GetSizeDelta();
        (c.axis == 0 ? sizeDelta.x : sizeDelta.y) = c.size;
        separate->SetSizeDelta(sizeDelta);
        const Vector2f pivot = separate->GetPivot();
        Vector2f anchored = separate->GetAnchoredPosition();
        if (c.axis == 0)
            anchored.x = c.position + c.size * pivot.x * c.scaleFactor;
        else
            anchored.y = -c.position - c.size * (1.0f - pivot.y) * c.scaleFactor;
        separate->SetAnchoredPosition(anchored);
        std::vector<std::string> separateMessages = TakeRectMessages();

        moving = together;
        moves = 0;
        together->SetLayoutAlongAxis(c.axis, c.position, c.size, c.scaleFactor);
        std::vector<std::string> togetherMessages = TakeRectMessages();
        g_OnRecorderMessage = nullptr;

        EXPECT_EQ(together->GetAnchorMin(), separate->GetAnchorMin());
        EXPECT_EQ(together->GetAnchorMax(), separate->GetAnchorMax());
        EXPECT_EQ(together->GetSizeDelta(), separate->GetSizeDelta());
        EXPECT_EQ(together->GetAnchoredPosition(), separate->GetAnchoredPosition());
        EXPECT_EQ(together->GetLocalPosition(), separate->GetLocalPosition());
        for (std::string& message : separateMessages)
            message.replace(message.find("Separate"), 8, "Rect");
        for (std::string& message : togetherMessages)
            message.replace(message.find("Together"), 8, "Rect");
        EXPECT_EQ(togetherMessages, separateMessages);
    }
}

// A layout group's run of placements against the calls one child at a time: the parent's and a
// child's direct moves made before it are folded as the separate calls fold them, and the run stops
// after the first placement that sent a message (the code that ran may have changed the rest). A run
// whose caller read the parent's rectangle first (which folds the moves below it) places the parent's
// children without folding again, and ends as the separate calls do.
TEST_F(RectTransformTest, PlacesARunAsTheSeparateCallsAndStopsAfterTheFirstMessage)
{
    struct Case
    {
        const char* name;
        bool moveParent;
        bool moveLastChild;
        float firstSize; // the children are 100 high: another size sends a message
        size_t placed;
        bool parentReadFirst = false;
        // How far the run moves every child down (moves made in place: anchors and size stand), and
        // whether the middle child has a rectangle child of its own.
        float shift = 0.0f;
        bool grandchild = false;
        float pivotY = 0.5f;
        // The children's anchors a few units in the last place off the corner the placement names, which
        // its stores leave as they are (within ten units), and which lay the rectangle out elsewhere.
        bool anchorsNearCorner = false;
        int32_t axis = 1;
    };
    const Case cases[] = {{"nothing moved", false, false, 100.0f, 3},
                          {"every child moved by the run", false, false, 100.0f, 3, false, 5.0f},
                          {"every child moved, one of them with a child", false, false, 100.0f, 3, false, 5.0f, true},
                          {"every child moved, the parent's rectangle read first", false, false, 100.0f, 3, true, 5.0f,
                           true},
                          {"every child moved, off-centre pivots", false, false, 100.0f, 3, false, 5.0f, false, 0.8f},
                          {"every child moved, anchors near the corner", false, false, 100.0f, 3, false, 5.0f, false,
                           0.8f, true},
                          {"every child moved, the last one moved directly", false, true, 100.0f, 3, false, 5.0f},
                          {"every child moved, the parent moved directly", true, false, 100.0f, 3, false, 5.0f},
                          {"every child moved after the first resized", false, false, 30.0f, 1, false, 5.0f},
                          {"the parent moved", true, false, 100.0f, 3},
                          {"the last child moved", false, true, 100.0f, 3},
                          {"the first child resized", false, false, 30.0f, 1},
                          {"everything at once", true, true, 30.0f, 1},
                          {"the last child moved, the parent's rectangle read first", false, true, 100.0f, 3, true},
                          {"everything at once, the parent's rectangle read first", true, true, 30.0f, 1, true},
                          {"every child moved along x, off-centre pivots", false, false, 100.0f, 3, false, 5.0f, true,
                           0.8f, false, 0},
                          {"every child moved along x after the first resized", false, false, 30.0f, 1, false, 5.0f,
                           false, 0.5f, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto makeSide = [&](const char* name)
        {
            Side side{MakeRect(name), {}};
            for (int32_t i = 0; i < 3; ++i)
            {
                side.children.push_back(MakeRect("Child", side.parent));
                side.children.back()->SetPivot(c.axis == 1 ? Vector2f(0.5f, c.pivotY) : Vector2f(c.pivotY, 0.5f));
                if (c.anchorsNearCorner)
                {
                    const Vector2f nearCorner(std::nextafter(0.0f, 1.0f), 1.0f - 8.0f * (1.0f - std::nextafter(1.0f, 0.0f)));
                    side.children.back()->SetAnchorMin(nearCorner);
                    side.children.back()->SetAnchorMax(nearCorner);
                }
                // Placed once already: placing it again where it is sends nothing.
                side.children.back()->SetLayoutAlongAxis(c.axis, 20.0f * static_cast<float>(i), 100.0f, 1.0f);
            }
            if (c.grandchild)
                side.grandchild = MakeRect("Grandchild", side.children[1]);
            // The moves wait for the next fold: the placement's.
            if (c.moveParent)
                side.parent->SetLocalPosition(Vector3f(4.0f, -6.0f, 0.0f));
            if (c.moveLastChild)
                side.children.back()->SetLocalPosition(Vector3f(-3.0f, 9.0f, 0.0f));
            return side;
        };
        Side separate = makeSide("Separate");
        Side together = makeSide("Together");
        if (c.parentReadFirst)
        {
            separate.parent->GetRect();
            together.parent->GetRect();
        }
        for (Side* side : {&separate, &together})
        {
            for (RectTransform* child : side->children)
                child->SetHasChanged(false);
            if (side->grandchild != nullptr)
                side->grandchild->SetHasChanged(false);
        }
        TakeRectMessages();
        const auto at = [&c](size_t i) { return 20.0f * static_cast<float>(i) + c.shift; };
        for (size_t i = 0; i < c.placed; ++i)
            separate.children[i]->SetLayoutAlongAxis(c.axis, at(i), i == 0 ? c.firstSize : 100.0f, 1.0f);
        const std::vector<std::string> separateMessages = TakeRectMessages();
        std::vector<RectTransform::AxisPlacement> run;
        for (size_t i = 0; i < together.children.size(); ++i)
            run.push_back({together.children[i], at(i), i == 0 ? c.firstSize : 100.0f, 1.0f});
        EXPECT_EQ(RectTransform::SetLayoutAlongAxis(c.axis, run.data(), run.size(),
                                                    c.parentReadFirst ? together.parent : nullptr),
                  c.placed);
        EXPECT_EQ(TakeRectMessages(), separateMessages);
        EXPECT_EQ(together.parent->GetAnchoredPosition(), separate.parent->GetAnchoredPosition());
        for (size_t i = 0; i < together.children.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(together.children[i]->GetAnchorMin(), separate.children[i]->GetAnchorMin());
            if (c.anchorsNearCorner)
                EXPECT_NE(together.children[i]->GetAnchorMin(), Vector2f(0.0f, 1.0f));
            EXPECT_EQ(together.children[i]->GetSizeDelta(), separate.children[i]->GetSizeDelta());
            EXPECT_EQ(together.children[i]->GetAnchoredPosition(), separate.children[i]->GetAnchoredPosition());
            EXPECT_EQ(together.children[i]->GetLocalPosition(), separate.children[i]->GetLocalPosition());
            EXPECT_EQ(together.children[i]->GetHasChanged(), separate.children[i]->GetHasChanged());
        }
        if (c.grandchild)
        {
            EXPECT_EQ(together.grandchild->GetHasChanged(), separate.grandchild->GetHasChanged());
            EXPECT_EQ(together.grandchild->GetPosition(), separate.grandchild->GetPosition());
        }
        EXPECT_EQ(DestroyObjectHighLevel(&separate.parent->GetGameObject()), 1);
        EXPECT_EQ(DestroyObjectHighLevel(&together.parent->GetGameObject()), 1);
    }
}

// Reading a rectangle folds every direct move of its subtree, at any depth, so that a run told the
// parent was read places its children without folding them: a moved child keeps its move on the axis
// not placed, and a moved grandchild keeps its move when the run resizes its parent.
TEST_F(RectTransformTest, ReadingTheRectangleFoldsEveryMoveOfItsSubtreeBeforeARunTrustsIt)
{
    struct Case
    {
        const char* name;
        bool moveChild;
        bool moveGrandchild;
        // The child taken out to a root of its own and back first: its subtree's slots, with the
        // laid-out positions beside them, were copied into another hierarchy and back.
        bool rehomed = false;
    };
    const Case cases[] = {{"nothing moved", false, false},
                          {"the child moved", true, false},
                          {"the grandchild moved", false, true},
                          {"both moved", true, true},
                          {"both moved after changing hierarchies", true, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RectTransform* parent = MakeRect("Parent");
        RectTransform* child = MakeRect("Child", parent);
        RectTransform* grandchild = MakeRect("Grandchild", child);
        // Anchored at its parent's top-left corner, which a resize of the child moves.
        grandchild->SetAnchorMin(Vector2f(0.0f, 1.0f));
        grandchild->SetAnchorMax(Vector2f(0.0f, 1.0f));
        child->SetLayoutAlongAxis(1, 0.0f, 100.0f, 1.0f);
        if (c.rehomed)
        {
            child->SetParent(nullptr, Transform::SetParentMode::LocalValuesStay);
            child->SetParent(parent, Transform::SetParentMode::LocalValuesStay);
            child->SetLayoutAlongAxis(1, 0.0f, 100.0f, 1.0f);
            parent->GetRect();
        }
        const Vector3f childAt = child->GetLocalPosition();
        const Vector3f grandchildAt = grandchild->GetLocalPosition();
        const Vector3f childMoved(childAt.x + 7.0f, childAt.y, childAt.z);
        const Vector3f grandchildMoved(grandchildAt.x - 3.0f, grandchildAt.y + 5.0f, grandchildAt.z);
        if (c.moveChild)
            child->SetLocalPosition(childMoved);
        if (c.moveGrandchild)
            grandchild->SetLocalPosition(grandchildMoved);
        parent->GetRect();
        // Along y only, and 40 high instead of 100: the child's rectangle changes, and its rectangle
        // children follow, the grandchild's reference corner 30 lower.
        const RectTransform::AxisPlacement run[] = {{child, 10.0f, 40.0f, 1.0f}};
        EXPECT_EQ(RectTransform::SetLayoutAlongAxis(1, run, 1, parent), 1u);
        EXPECT_FLOAT_EQ(child->GetLocalPosition().x, (c.moveChild ? childMoved : childAt).x);
        const Vector3f expected = c.moveGrandchild ? grandchildMoved : grandchildAt;
        EXPECT_FLOAT_EQ(grandchild->GetLocalPosition().x, expected.x);
        EXPECT_FLOAT_EQ(grandchild->GetLocalPosition().y, expected.y - 30.0f);
        EXPECT_EQ(DestroyObjectHighLevel(&parent->GetGameObject()), 1);
    }
}

// The read of a subtree for direct moves finds one wherever it sits among many children, side by side
// or past them, and below a child: the run told the parent was read then keeps the move on the axis
// it does not place.
TEST_F(RectTransformTest, ReadingTheRectangleFindsAMoveAmongManyChildren)
{
    constexpr int32_t kChildren = 11;
    struct Case
    {
        const char* name;
        int32_t moved;
        bool grandchildMoved = false;
    };
    const Case cases[] = {{"the first child", 0},       {"the third child", 2},  {"the sixth child", 5},
                          {"the seventh child", 6},     {"the tenth child", 9},  {"the last child", kChildren - 1},
                          {"a grandchild", 3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RectTransform* parent = MakeRect("Parent");
        std::vector<RectTransform*> children = MakeColumn(parent, kChildren);
        // Anchored at its parent's top-left corner, which the run's resize of the child moves.
        RectTransform* grandchild = MakeRect("Grandchild", children[3]);
        grandchild->SetAnchorMin(Vector2f(0.0f, 1.0f));
        grandchild->SetAnchorMax(Vector2f(0.0f, 1.0f));
        parent->GetRect();
        RectTransform* moved = c.grandchildMoved ? grandchild : children[c.moved];
        const Vector3f at = moved->GetLocalPosition();
        moved->SetLocalPosition(Vector3f(at.x + 7.0f, at.y, at.z));
        parent->GetRect();
        RectTransform* placed = children[c.grandchildMoved ? 3 : c.moved];
        // Along y only, and 40 high instead of 10: the placed child's rectangle changes, and its local
        // position and its rectangle children's are laid out again from their anchored positions.
        const RectTransform::AxisPlacement run[] = {{placed, 50.0f, 40.0f, 1.0f}};
        EXPECT_EQ(RectTransform::SetLayoutAlongAxis(1, run, 1, parent), 1u);
        EXPECT_FLOAT_EQ(moved->GetLocalPosition().x, at.x + 7.0f);
        EXPECT_EQ(DestroyObjectHighLevel(&parent->GetGameObject()), 1);
    }
}

// A subtree read without a pending move is not read again while nothing could have made one: a move by
// any writer outside the layout after that (through the setters, or the stored values copied into the
// slot) is found by the next read, and the run told the parent was read keeps it on the axis it does
// not place.
TEST_F(RectTransformTest, ReadingTheRectangleAgainFindsAMoveMadeAfterAReadFoundNone)
{
    constexpr int32_t kChildren = 6;
    constexpr float kShift = 7.0f;
    struct Case
    {
        const char* name;
        void (*move)(RectTransform& child, const Vector3f& to);
    };
    const Case cases[] = {
        {"the local position set", [](RectTransform& child, const Vector3f& to) { child.SetLocalPosition(to); }},
        {"the world position set", [](RectTransform& child, const Vector3f& to) { child.SetPosition(to); }},
        {"the world position set without queueing",
         [](RectTransform& child, const Vector3f& to) { child.SetPositionNoQueue(to); }},
        {"the world position and rotation set",
         [](RectTransform& child, const Vector3f& to) { child.SetPositionAndRotation(to, child.GetRotation()); }},
        {"the stored values copied into the slot",
         [](RectTransform& child, const Vector3f& to)
         {
             // The stored values taken at the moved position, the slot put back as laid out.
             const Vector3f at = child.GetLocalPosition();
             child.SetLocalPosition(to);
             child.CopySlotToSerialized();
             child.SetLocalPosition(at);
             static_cast<RectTransform*>(child.GetParent())->GetRect();
             child.CopySerializedToSlot();
         }},
        {"the slot written and marked as a leaf by its own systems (the animation's write-back)",
         [](RectTransform& child, const Vector3f& to)
         {
             const TransformAccess access = child.GetTransformAccess();
             TransformHierarchy& hierarchy = *access.hierarchy;
             hierarchy.localTRS[access.index].position = Vector4f(to.x, to.y, to.z, 0.0f);
             Transform::LeafSlotMarks marks(hierarchy, 0);
             marks.Mark(static_cast<int32_t>(access.index),
                        hierarchy.selfOnlyInterestMask | hierarchy.positionInterestMask);
             marks.Apply(hierarchy);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RectTransform* parent = MakeRect("Parent");
        std::vector<RectTransform*> children = MakeColumn(parent, kChildren);
        // Read twice without a move: the second answer is the kept one.
        parent->GetRect();
        parent->GetRect();
        RectTransform* moved = children[kChildren - 1];
        const Vector3f at = moved->GetLocalPosition();
        const float anchoredAt = moved->GetAnchoredPosition().x;
        c.move(*moved, Vector3f(at.x + kShift, at.y, at.z));
        ASSERT_FLOAT_EQ(moved->GetLocalPosition().x, at.x + kShift);
        parent->GetRect();
        const RectTransform::AxisPlacement run[] = {{moved, 100.0f, 40.0f, 1.0f}};
        EXPECT_EQ(RectTransform::SetLayoutAlongAxis(1, run, 1, parent), 1u);
        EXPECT_FLOAT_EQ(moved->GetLocalPosition().x, at.x + kShift);
        EXPECT_FLOAT_EQ(moved->GetAnchoredPosition().x, anchoredAt + kShift);
        EXPECT_EQ(DestroyObjectHighLevel(&parent->GetGameObject()), 1);
    }
}

// A run keeps what it found for each child it moved and moves it from that the next time: after any
// change between two runs (of a child's values, its slot, the children lists, the parent's rectangle,
// or a move made outside the layout), the run still places as the separate calls do, over three runs
// along each axis.
TEST_F(RectTransformTest, PlacesARunAsTheSeparateCallsAfterAChangeBetweenRuns)
{
    enum class Change
    {
        kNone,
        kPivot,
        kOtherAxisSize,
        kOtherAxisPosition,
        kAnchors,
        kMovedBySetter,
        kMovedInItsSlot,
        kReordered,
        kChildAdded,
        kChildRemoved,
        kGrandchildAdded,
        kRehomed,
        kParentResized,
        kDeactivatedAndBack,
        kPlacedLonger,
        kPlacedScaled,
    };
    struct Case
    {
        const char* name;
        Change change;
        int32_t axis = 1;
    };
    const Case cases[] = {{"nothing", Change::kNone},
                          {"nothing, along x", Change::kNone, 0},
                          {"a pivot", Change::kPivot},
                          {"a pivot, along x", Change::kPivot, 0},
                          {"the size on the other axis", Change::kOtherAxisSize},
                          {"the anchored position on the other axis", Change::kOtherAxisPosition},
                          {"the anchored position on the other axis, along x", Change::kOtherAxisPosition, 0},
                          {"the anchors", Change::kAnchors},
                          {"a move by the setter", Change::kMovedBySetter},
                          {"a move written into the slot", Change::kMovedInItsSlot},
                          {"a move written into the slot, along x", Change::kMovedInItsSlot, 0},
                          {"the children reordered", Change::kReordered},
                          {"a child added", Change::kChildAdded},
                          {"a child removed", Change::kChildRemoved},
                          {"a grandchild added", Change::kGrandchildAdded},
                          {"a child in another hierarchy and back", Change::kRehomed},
                          {"the parent resized", Change::kParentResized},
                          {"a child's object deactivated and activated again", Change::kDeactivatedAndBack},
                          {"a child placed longer", Change::kPlacedLonger},
                          {"a child placed longer, along x", Change::kPlacedLonger, 0},
                          {"a child placed with another scale factor", Change::kPlacedScaled}};
    constexpr size_t kChildren = 6;
    constexpr size_t kChanged = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t other = 1 - c.axis;
        auto makeSide = [&](const char* name)
        {
            Side side{MakeRect(name), {}};
            side.parent->SetSizeDelta(Vector2f(400.0f, 300.0f));
            for (size_t i = 0; i < kChildren; ++i)
            {
                side.children.push_back(MakeRect("Child", side.parent));
                Vector2f pivot(0.5f, 0.5f);
                (c.axis == 0 ? pivot.x : pivot.y) = 0.1f * static_cast<float>(i);
                side.children.back()->SetPivot(pivot);
            }
            return side;
        };
        // Each child 30 long with 2 between, shifted by `shift`: every run moves each child. After a
        // change of the placement itself, the changed child is placed 36 long or at twice its size.
        bool placedOtherwise = false;
        const auto placements = [&](const Side& side, float shift)
        {
            std::vector<RectTransform::AxisPlacement> run;
            for (size_t i = 0; i < side.children.size(); ++i)
                run.push_back({side.children[i], shift + 32.0f * static_cast<float>(i), 30.0f, 1.0f});
            if (placedOtherwise)
                (c.change == Change::kPlacedLonger ? run[kChanged].size : run[kChanged].scaleFactor) =
                    c.change == Change::kPlacedLonger ? 36.0f : 2.0f;
            return run;
        };
        const auto change = [&](Side& side)
        {
            RectTransform* changed = side.children[kChanged];
            Vector2f value;
            switch (c.change)
            {
            case Change::kNone:
                break;
            case Change::kPivot:
                changed->SetPivot(Vector2f(0.75f, 0.25f));
                break;
            case Change::kOtherAxisSize:
                value = changed->GetSizeDelta();
                (other == 0 ? value.x : value.y) += 12.0f;
                changed->SetSizeDelta(value);
                break;
            case Change::kOtherAxisPosition:
                value = changed->GetAnchoredPosition();
                (other == 0 ? value.x : value.y) -= 9.0f;
                changed->SetAnchoredPosition(value);
                break;
            case Change::kAnchors:
                changed->SetAnchorMin(Vector2f(0.0f, 0.5f));
                break;
            case Change::kMovedBySetter:
                changed->SetLocalPosition(changed->GetLocalPosition() + Vector3f(7.0f, -5.0f, 0.0f));
                break;
            case Change::kMovedInItsSlot:
            {
                // As a write-back writes: straight into the slot, marked as the setters mark.
                const TransformAccess access = changed->GetTransformAccess();
                access.hierarchy->localTRS[access.index].position.x += 7.0f;
                access.hierarchy->localTRS[access.index].position.y -= 5.0f;
                Transform::MarkSlotSubtree(access, ~uint64_t{0}, ~uint64_t{0});
                break;
            }
            case Change::kReordered:
                changed->SetSiblingIndex(0);
                side.children.erase(side.children.begin() + kChanged);
                side.children.insert(side.children.begin(), changed);
                break;
            case Change::kChildAdded:
                side.children.insert(side.children.begin() + kChanged, MakeRect("Added", side.parent));
                break;
            case Change::kChildRemoved:
                EXPECT_EQ(DestroyObjectHighLevel(&changed->GetGameObject()), 1);
                side.children.erase(side.children.begin() + kChanged);
                break;
            case Change::kGrandchildAdded:
                side.grandchild = MakeRect("Grandchild", changed);
                side.grandchild->SetHasChanged(false);
                break;
            case Change::kRehomed:
                changed->SetParent(nullptr, Transform::SetParentMode::LocalValuesStay);
                changed->SetParent(side.parent, Transform::SetParentMode::LocalValuesStay);
                changed->SetSiblingIndex(static_cast<int32_t>(kChanged));
                break;
            case Change::kParentResized:
                side.parent->SetSizeDelta(Vector2f(500.0f, 200.0f));
                break;
            case Change::kDeactivatedAndBack:
                changed->GetGameObject().Deactivate(DeactivateOperation::Normal);
                changed->GetGameObject().Activate();
                break;
            case Change::kPlacedLonger:
            case Change::kPlacedScaled:
                placedOtherwise = true;
                break;
            }
        };
        Side separate = makeSide("Separate");
        Side together = makeSide("Together");
        for (const float shift : {0.0f, 5.0f, -3.0f})
        {
            SCOPED_TRACE(shift);
            if (shift < 0.0f)
            {
                change(separate);
                change(together);
            }
            // The messages of the making and of the change, the same on both sides.
            TakeRectMessages();
            for (const RectTransform::AxisPlacement& placement : placements(separate, shift))
                placement.rect->SetLayoutAlongAxis(c.axis, placement.position, placement.size, placement.scaleFactor);
            const std::vector<std::string> separateMessages = TakeRectMessages();
            const std::vector<RectTransform::AxisPlacement> run = placements(together, shift);
            // A message (the first run resizes every child) ends a run: the rest is handed in again.
            for (size_t placed = 0; placed < run.size();)
                placed += RectTransform::SetLayoutAlongAxis(c.axis, run.data() + placed, run.size() - placed, nullptr);
            EXPECT_EQ(TakeRectMessages(), separateMessages);
            ASSERT_EQ(together.children.size(), separate.children.size());
            for (size_t i = 0; i < together.children.size(); ++i)
            {
                SCOPED_TRACE(i);
                RectTransform& made = *together.children[i];
                RectTransform& expected = *separate.children[i];
                EXPECT_EQ(made.GetAnchoredPosition(), expected.GetAnchoredPosition());
                EXPECT_EQ(made.GetLocalPosition(), expected.GetLocalPosition());
                EXPECT_EQ(made.GetSizeDelta(), expected.GetSizeDelta());
                EXPECT_EQ(made.GetAnchorMin(), expected.GetAnchorMin());
                EXPECT_EQ(made.GetPivot(), expected.GetPivot());
                const Rectf madeRect = made.GetRect();
                const Rectf expectedRect = expected.GetRect();
                EXPECT_TRUE(madeRect == expectedRect);
                EXPECT_EQ(made.GetHasChanged(), expected.GetHasChanged());
                made.SetHasChanged(false);
                expected.SetHasChanged(false);
            }
            // A child's move moves its own children: they are marked changed with it.
            if (together.grandchild != nullptr)
            {
                EXPECT_EQ(together.grandchild->GetHasChanged(), separate.grandchild->GetHasChanged());
                EXPECT_EQ(together.grandchild->GetPosition() - together.parent->GetPosition(),
                          separate.grandchild->GetPosition() - separate.parent->GetPosition());
            }
        }
        EXPECT_EQ(DestroyObjectHighLevel(&separate.parent->GetGameObject()), 1);
        EXPECT_EQ(DestroyObjectHighLevel(&together.parent->GetGameObject()), 1);
    }
}
