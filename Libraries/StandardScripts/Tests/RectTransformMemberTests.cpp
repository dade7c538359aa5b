// The rect transform's script members over its natives: corner offsets, corners, sizing along an axis
// against the parent, and the driven-properties hook.
#include "ScriptAPI/Core/RectTransform.h"
#include "Libraries/StandardScripts/Tests/PoolTestFixture.h"

namespace StandardScriptsTests
{
using QuarnEngine::RectTransform;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

// Rects are built on pooled-test objects and read back exactly: the sizes and halves used here are
// exact in a float, so EXPECT_EQ serves without a tolerance.
class RectTransformMemberTest : public PoolTestFixture
{
protected:
    Ref<RectTransform> MakeRect(const char* name, Ref<QuarnEngine::GameObject> parent = {})
    {
        Ref<QuarnEngine::GameObject> go = Make(name, parent);
        return go->AddComponent<RectTransform>();
    }
};

TEST_F(RectTransformMemberTest, MovesOneEdgeAndKeepsTheOtherWhenAnOffsetIsSet)
{
    // Canvas is a plain object without a rect transform, so the spread anchors span nothing and
    // the numbers below come from the offsets alone.
    Ref<RectTransform> rect = MakeRect("Panel", Make("Canvas"));
    rect->set_anchorMin(Vector2{0.0f, 0.0f});
    rect->set_anchorMax(Vector2{1.0f, 1.0f});
    rect->set_pivot(Vector2{0.5f, 0.5f});
    rect->set_anchoredPosition(Vector2{0.0f, 0.0f});
    rect->set_sizeDelta(Vector2{0.0f, 0.0f});
    // Moving the lower-left edge from 0 to 10 with the upper-right kept shrinks the size by 10.
    // The position moves by the part the pivot leaves over, 10 * (1 - 0.5) = 5, and the upper
    // offset stays 5 + (-10 * 0.5) = 0.
    rect->set_offsetMin(Vector2{10.0f, 10.0f});
    EXPECT_EQ(rect->get_sizeDelta().x, -10.0f);
    EXPECT_EQ(rect->get_anchoredPosition().y, 5.0f);
    EXPECT_EQ(rect->get_offsetMax().x, 0.0f);
}

TEST_F(RectTransformMemberTest, GivesTheCornersClockwiseWhenThePivotMoves)
{
    Ref<RectTransform> rect = MakeRect("Box");
    rect->set_anchorMin(Vector2{0.5f, 0.5f});
    rect->set_anchorMax(Vector2{0.5f, 0.5f});
    // Both anchors are one point, so the rect is exactly the size delta, 100 by 50, whatever the
    // parent.
    rect->set_sizeDelta(Vector2{100.0f, 50.0f});
    struct Case
    {
        Vector2 pivot;
        float x0, y0, x2, y2;
    };
    // A corner lies at minus pivot times size: pivot 0.5 gives -0.5 * 100 = -50 and -0.5 * 50 =
    // -25, with the opposite corner at 50 and 25. The centred pivot has to come last, because the
    // world corners below are read with it still set.
    for (const Case& c : {Case{{0.0f, 0.0f}, 0.0f, 0.0f, 100.0f, 50.0f}, Case{{0.5f, 0.5f}, -50.0f, -25.0f, 50.0f, 25.0f}})
    {
        SCOPED_TRACE(c.pivot.x);
        rect->set_pivot(c.pivot);
        Ref<System::Array<Vector3>> corners = System::Array<Vector3>::New(4);
        rect->GetLocalCorners(corners);
        // Corner 0 is lower left, 1 upper left, 2 upper right and 3 lower right, so 1 shares its y
        // with 2, and 3 with 0.
        EXPECT_EQ((*corners)[0].x, c.x0);
        EXPECT_EQ((*corners)[0].y, c.y0);
        EXPECT_EQ((*corners)[1].y, c.y2);
        EXPECT_EQ((*corners)[2].x, c.x2);
        EXPECT_EQ((*corners)[3].y, c.y0);
    }
    // The position is added to the local corners: 1 + -50 = -49 in x, and z is the position's own
    // 3.
    rect->get_transform()->set_position(Vector3{1.0f, 2.0f, 3.0f});
    Ref<System::Array<Vector3>> world = System::Array<Vector3>::New(4);
    rect->GetWorldCorners(world);
    EXPECT_EQ((*world)[0].x, -49.0f);
    EXPECT_EQ((*world)[0].z, 3.0f);
    // An array of three is refused with a log entry and left unwritten, so its first element still
    // reads zero instead of -49.
    Ref<System::Array<Vector3>> tooShort = System::Array<Vector3>::New(3);
    rect->GetWorldCorners(tooShort);
    EXPECT_EQ((*tooShort)[0].x, 0.0f);
    EXPECT_EQ(CountLogged("less than 4 elements"), 1);
}

TEST_F(RectTransformMemberTest, SizesAlongAnAxisAgainstTheParentWhenAnchorsSpread)
{
    Ref<RectTransform> parent = MakeRect("Parent");
    parent->set_sizeDelta(Vector2{300.0f, 100.0f});
    Ref<RectTransform> child = MakeRect("Child", parent->get_gameObject());
    child->set_anchorMin(Vector2{0.0f, 0.5f});
    child->set_anchorMax(Vector2{1.0f, 0.5f});
    // The anchors span (1 - 0) * 300 = 300 of the parent, so a width of 200 needs a size delta of
    // 200 - 300 = -100.
    child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 200.0f);
    EXPECT_EQ(child->get_sizeDelta().x, -100.0f);
    // A value that names no axis raises rather than being taken for one of the two.
    EXPECT_THROW(child->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(2), 1.0f),
                 ScriptRuntime::ManagedException);

    // A parent without a rect transform counts as a parent of size zero, not as an error.
    Ref<QuarnEngine::GameObject> plainParent = Make("PlainParent");
    Ref<RectTransform> orphan = MakeRect("Orphan", plainParent);
    EXPECT_EQ(orphan->GetParentSize().x, 0.0f);
    RectTransform::SendReapplyDrivenProperties(orphan); // no handlers: nothing
}
} // namespace StandardScriptsTests
