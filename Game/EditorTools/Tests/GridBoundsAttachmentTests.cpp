// Attaching an object to the side of the painted terrain: the whole grid or the least half size when
// nothing is painted, the merged bounds of two grids, -right as the side, the path stretched over the
// painted height in whole steps, and the remainder that follows the divisor's sign.
#include "Game/EditorTools/GridBoundsAttachment.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

namespace GameTests
{
using Brenvik::GridBoundsAttachment;
using QuarnEngine::Bounds;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// Checks where an object lands when it is attached to a side of the painted grid. Placed() runs
// the chain: AttachedBounds picks the bounds in cells, Side gives the direction, and PlacementFor
// turns both into a position. The expected values scale cells by 3 and add the origin, so cell
// (10, 2) lies at (-138 + 30, -78 + 6). SetUp supplies a new component and an unpainted view,
// which a test changes before it asks; the path helpers are static and need neither.
class GridBoundsAttachmentTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_Attachment = Make("attached")->AddComponent<GridBoundsAttachment>();
        // The view is centred on zero: 92 cells of 3 units span 276, so x runs from -138 to 138.
        m_View.gridSize = Vector2{92.0f, 52.0f};
        m_View.origin = Vector2{-138.0f, -78.0f};
    }
    static Bounds Cells(Vector3 min, Vector3 max)
    {
        Bounds bounds{};
        bounds.SetMinMax(min, max);
        return bounds;
    }
    Vector3 Placed()
    {
        return m_Attachment->PlacementFor(m_View, m_Attachment->AttachedBounds(m_View), m_Attachment->Side());
    }

    Ref<GridBoundsAttachment> m_Attachment;
    GridBoundsAttachment::GridView m_View;
};
} // namespace

TEST_F(GridBoundsAttachmentTest, NothingPaintedGivesTheWholeGridOrTheLeastHalfSizeAtTheOriginCell)
{
    // A direction of length 2 still ends at the edge, 138, not twice as far out.
    m_Attachment->direction = Vector2{2.0f, 0.0f};
    EXPECT_EQ(Placed(), (Vector3{138.0f, 0.0f, 0.0f})) << "the right side of the whole grid";
    m_Attachment->useMaxBoundsWhenEmpty = false;
    m_Attachment->minHalfExtent = Vector2{2.0f, 1.0f};
    m_Attachment->direction = Vector2{0.0f, 1.0f};
    m_Attachment->offset = Vector3{0.5f, 0.0f, 0.0f};
    EXPECT_EQ(Placed(), (Vector3{-137.5f, -75.0f, 0.0f})) << "one cell up from the origin";
}

TEST_F(GridBoundsAttachmentTest, TheSecondGridWidensTheBoundsOnlyWhenPainted)
{
    m_Attachment->includeSecondGrid = true;
    m_Attachment->direction = Vector2{-1.0f, 0.0f};
    m_View.primary = Cells(Vector3{10.0f, 0.0f, 0.0f}, Vector3{20.0f, 4.0f, 0.0f});
    m_View.hasSecondary = true;
    EXPECT_EQ(Placed(), (Vector3{-138.0f + 30.0f, -78.0f + 6.0f, 0.0f})) << "an empty second grid is passed over";
    // Merged, x runs from 4 to 20 and y from 0 to 8, so the left edge is 4 * 3 = 12 and the middle
    // height 4 * 3 = 12.
    m_View.secondary = Cells(Vector3{4.0f, 2.0f, 0.0f}, Vector3{6.0f, 8.0f, 0.0f});
    EXPECT_EQ(Placed(), (Vector3{-138.0f + 12.0f, -78.0f + 12.0f, 0.0f}));
}

TEST_F(GridBoundsAttachmentTest, TurnedHalfWayTheNegativeRightAttachesToTheRightSide)
{
    m_Attachment->useNegativeRight = true;
    m_Attachment->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(Vector3{0.0f, 0.0f, 180.0f}));
    const Vector2 side = m_Attachment->Side();
    EXPECT_NEAR(side.x, 1.0f, 1e-5f);
    EXPECT_NEAR(side.y, 0.0f, 1e-5f);
}

TEST_F(GridBoundsAttachmentTest, ThePathStretchesOverThePaintedHeightInWholeSteps)
{
    Ref<System::Collections::Generic::List<Vector2>> points = ScriptRuntime::New<System::Collections::Generic::List<Vector2>>();
    points->Add(Vector2{0.0f, 10.0f});
    points->Add(Vector2{0.0f, -10.0f});
    GridBoundsAttachment::FitPoints(points, 4.0f, 10.0f); // a painted height of 20 cells: reach 30
    // Both ends go down to a multiple of 4: 30 - 2 = 28 and -30 - 2 = -32, as the positive
    // remainder of -30 is 2.
    EXPECT_EQ((*points)[0].y, 28.0f);
    EXPECT_EQ((*points)[1].y, -32.0f);
    struct Case
    {
        float a, b, remainder;
    };
    // -7 - 4 * floor(-7 / 4) = -7 + 8 = 1, where fmod would give -3.
    for (const Case& c : {Case{7.0f, 4.0f, 3.0f}, Case{-7.0f, 4.0f, 1.0f}, Case{7.0f, -4.0f, -1.0f}, Case{8.0f, 4.0f, 0.0f}})
        EXPECT_EQ(GridBoundsAttachment::PositiveModulo(c.a, c.b), c.remainder) << c.a << " mod " << c.b;
}
} // namespace GameTests
