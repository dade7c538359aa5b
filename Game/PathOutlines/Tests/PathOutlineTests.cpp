// Path outlines: the offset chain collider (a straight path whose last point follows the moved first
// one, a closed square, offset 0 and play outside the stopped state, one point, equal neighbours) and
// the rounded rectangle shape (52 points clockwise, a scaled parent, radius 0, the settings snapped for a
// circle, the constrained scale, negative scales, no path on the object).
#include "Game/LevelData/PolylinePath.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PathOutlines/PathOutlineCollider.h"
#include "Game/PathOutlines/RoundedRectPathShape.h"
#include "Game/PhysicsComponents/FarseerChainCollider.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace GameTests
{
namespace PathOutlineTests
{
using Brenvik::PathOutlineCollider;
using Brenvik::PathPoint;
using Brenvik::PolylinePath;
using Brenvik::RoundedRectPathShape;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using Points = std::vector<std::pair<float, float>>;

// Wide enough for expected values written with four decimals, such as 10.0498 for 10.04981.
constexpr float kTolerance = 1e-4f;

Ref<System::Collections::Generic::List<PathPoint>> ListOf(const Points& points)
{
    Ref<System::Collections::Generic::List<PathPoint>> list = ScriptRuntime::New<System::Collections::Generic::List<PathPoint>>();
    for (const auto& [x, y] : points)
    {
        PathPoint point;
        point.Ctor(x, y, 0.0f);
        list->Add(point);
    }
    return list;
}

void ExpectPoints(Ref<System::Collections::Generic::List<Vector2>> got, const Points& want, const char* what)
{
    // These asserts leave only this helper, not the calling test. A missing collider arrives here
    // as a null list.
    ASSERT_TRUE(got) << what;
    ASSERT_EQ(got->Count(), static_cast<int32_t>(want.size())) << what;
    for (int32_t i = 0; i < got->Count(); ++i)
    {
        EXPECT_NEAR((*got)[i].x, want[i].first, kTolerance) << what << " " << i;
        EXPECT_NEAR((*got)[i].y, want[i].second, kTolerance) << what << " " << i;
    }
}

class PathOutlineColliderTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_States = MakeLevelState(0);
        // Path changes reach the collider only in the stopped state, so the level is stopped
        // before any outline is made.
        m_States->Stop();
        RunFrames(2);
    }
    void TearDown() override
    {
        // The references are dropped before the base class takes the scene down.
        m_States = nullptr;
        m_Path = nullptr;
        m_Outline = nullptr;
        SimulationSceneFixture::TearDown();
    }
    void MakeOutline(float offset, bool closed)
    {
        Ref<QuarnEngine::GameObject> go = Make("bank");
        m_Path = go->AddComponent<PolylinePath>();
        m_Outline = go->AddComponent<PathOutlineCollider>();
        m_Outline->offset = offset;
        m_Outline->closed = closed;
        // The frames let the start-up routine run to its subscription, so that a later SetPoints
        // is noticed. The outline has no points yet, so the build in Start returns early and makes
        // no collider.
        RunFrames(3);
    }
    Ref<System::Collections::Generic::List<Vector2>> ColliderPoints()
    {
        // Reads the list the collider was handed, not the outline's working points; null until a
        // first rebuild with two or more points.
        return m_Outline->collider ? m_Outline->collider->_vertices : nullptr;
    }

    Ref<Brenvik::StateBroadcaster> m_States;
    Ref<PolylinePath> m_Path;
    Ref<PathOutlineCollider> m_Outline;

private:
    void RunFrames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
            RunFrame();
    }
};

TEST_F(PathOutlineColliderTest, StraightPathMovesItsLastPointFromTheMovedFirstOne)
{
    MakeOutline(1.0f, false);
    m_Path->SetPoints(ListOf({{0, 0}, {10, 0}}), false);
    // The first point moves by (0, 1). The last normal is then taken from (0, 1) to (10, 0), about
    // (0.0995, 0.9950); added to (0, 1) and normalised it is (0.0498, 0.9988), which shifts (10,
    // 0) to the expected point.
    ExpectPoints(ColliderPoints(), {{0, 1}, {10.0498f, 0.99876f}}, "changed in the stopped state");
    EXPECT_FALSE(m_Outline->collider->get_isLoop());
    EXPECT_TRUE(m_Outline->get_gameObject()->get_activeSelf()) << "active again after the rebuild";
}

TEST_F(PathOutlineColliderTest, ClosedSquareMovesItsCornersAlongTheBisectors)
{
    MakeOutline(1.0f, true);
    m_Path->SetPoints(ListOf({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), true);
    // The share of a unit step along a diagonal. At (4, 0) the normals (0, 1) and (-1, 0) add up
    // to (-1, 1), normalised (-c, c). The first corner moves by the bottom edge's normal alone, to
    // (0, 1); it stays on the left edge's line, so the last corner's normal is still (1, 0).
    const float c = std::sqrt(0.5f);
    ExpectPoints(ColliderPoints(), {{0, 1}, {4 - c, c}, {4 - c, 4 - c}, {c, 4 - c}}, "square");
    EXPECT_TRUE(m_Outline->collider->get_isLoop());
}

TEST_F(PathOutlineColliderTest, OffsetZeroOrPlayOutsideTheStoppedStateHandsThePointsOverUnchanged)
{
    MakeOutline(0.0f, false);
    m_Path->SetPoints(ListOf({{0, 0}, {3, 1}, {5, 5}}), false);
    ExpectPoints(ColliderPoints(), {{0, 0}, {3, 1}, {5, 5}}, "offset 0");

    m_Outline->offset = 1.0f;
    // Leaves the stopped state, so the following change is dropped in OnPathChanged and the
    // collider keeps the three old points.
    m_States->EnterBuilding(true);
    m_Path->SetPoints(ListOf({{0, 0}, {10, 0}}), false);
    ExpectPoints(ColliderPoints(), {{0, 0}, {3, 1}, {5, 5}}, "a change outside the stopped state does not reach it");
    // A direct call skips the state check of OnPathChanged, but Rebuild checks the state itself
    // and leaves out the offset of 1.
    m_Outline->RebuildFromPath();
    ExpectPoints(ColliderPoints(), {{0, 0}, {10, 0}}, "a rebuild in play is not offset");
}

TEST_F(PathOutlineColliderTest, OnePointKeepsTheOldColliderAndEqualNeighboursMoveByTheOtherNormal)
{
    MakeOutline(1.0f, false);
    m_Path->SetPoints(ListOf({{0, 0}, {10, 0}}), false);
    // The working list does shrink to one point, but Rebuild returns before it touches the
    // collider.
    m_Path->SetPoints(ListOf({{7, 7}}), false);
    ExpectPoints(ColliderPoints(), {{0, 1}, {10.0498f, 0.99876f}}, "one point");

    // The segment between the equal points has a zero normal. Each of the two adds it to the (0,
    // 1) of its other side, so both land on (5, 1).
    m_Path->SetPoints(ListOf({{0, 0}, {5, 0}, {5, 0}, {10, 0}}), false);
    Ref<System::Collections::Generic::List<Vector2>> points = ColliderPoints();
    ASSERT_EQ(points->Count(), 4);
    // Only the doubled points are checked; the last one tilts as in the straight path.
    for (int32_t i : {1, 2})
    {
        EXPECT_NEAR((*points)[i].x, 5.0f, kTolerance) << i;
        EXPECT_NEAR((*points)[i].y, 1.0f, kTolerance) << i;
        EXPECT_FALSE(std::isnan((*points)[i].x));
    }
}

class RoundedRectPathShapeTest : public SimulationSceneFixture
{
public:
    void TearDown() override
    {
        m_Shape = nullptr;
        SimulationSceneFixture::TearDown();
    }
    // The radius is written straight to the field and ApplySettings is not called afterwards, so
    // values off the grid, such as 0 or 0.3, stay as given. Each call replaces m_Shape, whose
    // scale Xy uses.
    Ref<RoundedRectPathShape> MakeShape(Vector3 scale, float radius, bool circle = false)
    {
        Ref<QuarnEngine::GameObject> go = Make("shape");
        go->get_transform()->set_localScale(scale);
        go->AddComponent<PolylinePath>();
        m_Shape = go->AddComponent<RoundedRectPathShape>();
        m_Shape->cornerRadius = radius;
        m_Shape->isCircle = circle;
        return m_Shape;
    }
    // The outline's points times the shape's world scale: the outline the path shows in the world.
    std::vector<Vector2> Xy(Ref<System::Collections::Generic::List<PathPoint>> list)
    {
        const Vector3 lossy = m_Shape->get_transform()->get_lossyScale();
        std::vector<Vector2> out;
        for (int32_t i = 0; i < list->Count(); ++i)
            out.push_back(Vector2{(*list)[i].x * lossy.x, (*list)[i].y * lossy.y});
        return out;
    }

    Ref<RoundedRectPathShape> m_Shape;
};

TEST_F(RoundedRectPathShapeTest, OutlineRunsClockwiseFromTheBottomEdgesLeftEnd)
{
    const std::vector<Vector2> points = Xy(MakeShape(Vector3{4, 2, 1}, 0.5f)->get_Points());
    ASSERT_EQ(points.size(), 52u);
    EXPECT_NEAR(points[0].x, -1.5f, kTolerance);
    EXPECT_NEAR(points[0].y, -1.0f, kTolerance);
    // The last step of the bottom-left arc, 180 + 82.5 degrees; after the reversal it comes right
    // behind the starting point.
    const float angle = 262.5f * 3.14159265f / 180.0f;
    EXPECT_NEAR(points[1].x, -1.5f + 0.5f * std::cos(angle), kTolerance) << "the bottom-left arc at 262.5 degrees";
    EXPECT_NEAR(points[1].y, -0.5f + 0.5f * std::sin(angle), kTolerance);
    // The list ends at the right end of the bottom edge, so closing the path draws that edge.
    EXPECT_NEAR(points.back().x, 1.5f, kTolerance);
    EXPECT_NEAR(points.back().y, -1.0f, kTolerance);
    float area = 0.0f;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const Vector2 a = points[i], b = points[(i + 1) % points.size()];
        // Sums twice the signed area, with the modulo closing the ring; with y pointing up, a
        // clockwise ring gives a negative sum.
        area += a.x * b.y - b.x * a.y;
        // On the rounded rectangle: the distance to the inner 3 x 1 rectangle is the radius.
        const float dx = std::fmax(std::fabs(a.x) - 1.5f, 0.0f), dy = std::fmax(std::fabs(a.y) - 0.5f, 0.0f);
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 0.5f, kTolerance) << i;
    }
    EXPECT_LT(area, 0.0f) << "clockwise";
}

TEST_F(RoundedRectPathShapeTest, ParentScaleIsDividedOutSoTheWorldOutlineKeepsItsSize)
{
    Ref<QuarnEngine::GameObject> parent = Make("parent");
    parent->get_transform()->set_localScale(Vector3{2, 2, 2});
    MakeShape(Vector3{4, 2, 1}, 0.5f);
    // With false the local scale stays 4 by 2, so the world scale becomes 8 by 4, the divisors
    // expected below.
    m_Shape->get_transform()->SetParent(parent->get_transform(), false);
    m_Shape->ApplyToShape();
    Ref<PolylinePath> path = m_Shape->path;
    ASSERT_TRUE(path);
    EXPECT_NEAR((*path->points)[0].x, -1.5f / 8.0f, kTolerance);
    EXPECT_NEAR((*path->points)[0].y, -1.0f / 4.0f, kTolerance);
    // GetPoint brings the parent's factor back in: -1.5 / 8 times 8 is -1.5 again.
    const Vector2 world = path->GetPoint(0);
    EXPECT_NEAR(world.x, -1.5f, kTolerance);
    EXPECT_NEAR(world.y, -1.0f, kTolerance);
    EXPECT_TRUE(path->closed);
}

TEST_F(RoundedRectPathShapeTest, RadiusZeroLeavesTheFourCorners)
{
    const std::vector<Vector2> points = Xy(MakeShape(Vector3{4, 2, 1}, 0.0f)->get_Points());
    // With radius 0 the 13 points of each corner (two edge ends and 11 of the arc) fall together,
    // so 52 become 4, still clockwise from the bottom left.
    const std::vector<std::pair<float, float>> want = {{-2, -1}, {-2, 1}, {2, 1}, {2, -1}};
    ASSERT_EQ(points.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_NEAR(points[i].x, want[i].first, kTolerance) << i;
        EXPECT_NEAR(points[i].y, want[i].second, kTolerance) << i;
    }
}

TEST_F(RoundedRectPathShapeTest, SettingsSnapTheRadiiAndSizeACircle)
{
    MakeShape(Vector3{-3, 2, 1}, 0.3f, true);
    m_Shape->maxRadius = 0.3f;
    // 0.3 snaps to 0.25, and the circle's sides become twice that. The old size of 3 by 2 plays no
    // part except for its signs.
    m_Shape->ApplySettings();
    EXPECT_FLOAT_EQ(m_Shape->maxRadius, 0.25f);
    EXPECT_FLOAT_EQ(m_Shape->cornerRadius, 0.25f);
    const Vector3 s = m_Shape->get_transform()->get_localScale();
    EXPECT_FLOAT_EQ(s.x, -0.5f) << "the sign is kept";
    EXPECT_FLOAT_EQ(s.y, 0.5f);
    EXPECT_FLOAT_EQ(s.z, 1.0f);

    // For a rectangle the radius of 1 passed here is replaced by the smaller of the maximum, 0.25,
    // and half of 0.4.
    MakeShape(Vector3{4, 0.4f, 1}, 1.0f);
    m_Shape->maxRadius = -1.0f;
    m_Shape->ApplySettings();
    EXPECT_FLOAT_EQ(m_Shape->maxRadius, 0.25f) << "a negative maximum reads as 0.25";
    EXPECT_FLOAT_EQ(m_Shape->cornerRadius, 0.2f) << "half the thinner side";
}

TEST_F(RoundedRectPathShapeTest, ConstrainScaleKeepsTheSmallestSideAndEqualCircleSides)
{
    struct Case
    {
        bool circle, xDrives;
        float maxRadius;
        Vector3 scale, want;
        float radius;
    };
    // In the first case y is raised to 0.5 and then set to 3 by the driving x, giving radius 1.5.
    // In the second the sides are free, so y stays 0.5 and limits the radius to 0.25. With -6 by 3
    // and a maximum of 2, half the shorter side wins: 1.5. A scale of 0 counts as positive and
    // becomes 0.5.
    const Case cases[] = {
        {true, true, 0.25f, {3, 0.2f, 1}, {3, 3, 1}, 1.5f},
        {false, true, 1.0f, {3, 0.2f, 1}, {3, 0.5f, 1}, 0.25f},
        {true, false, 0.25f, {-3, -0.2f, 1}, {-0.5f, -0.5f, 1}, 0.25f},
        {true, true, 0.25f, {-3, -0.2f, 1}, {-3, -3, 1}, 1.5f},
        {false, true, 2.0f, {-6, 3, 2}, {-6, 3, 2}, 1.5f},
        {false, true, 1.0f, {0, 0, 1}, {0.5f, 0.5f, 1}, 0.25f},
    };
    for (const Case& c : cases)
    {
        // A new shape for each case, because ConstrainScale overwrites the radii of the one it is
        // called on.
        MakeShape(Vector3{1, 1, 1}, 0.25f, c.circle);
        m_Shape->maxRadius = c.maxRadius;
        const Vector3 got = m_Shape->ConstrainScale(c.xDrives, c.scale);
        EXPECT_FLOAT_EQ(got.x, c.want.x) << c.scale.x << " " << c.scale.y;
        EXPECT_FLOAT_EQ(got.y, c.want.y) << c.scale.x << " " << c.scale.y;
        EXPECT_FLOAT_EQ(got.z, c.want.z);
        EXPECT_FLOAT_EQ(m_Shape->cornerRadius, c.radius) << c.scale.x << " " << c.scale.y;
    }
}

TEST_F(RoundedRectPathShapeTest, WithoutAPathTheOutlineIsRefusedWithOneError)
{
    Ref<QuarnEngine::GameObject> go = Make("no path");
    Ref<RoundedRectPathShape> shape = go->AddComponent<RoundedRectPathShape>();
    // The capture starts after the component was added, so the count covers the messages of
    // ApplyToShape alone.
    LogCapture log;
    shape->ApplyToShape();
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
    // Stops the test here when nothing was logged, since the next line reads the first entry.
    ASSERT_FALSE(log.GetEntries().empty());
    EXPECT_NE(std::string(log.GetEntries()[0].message.c_str()).find("no path"), std::string::npos);
    EXPECT_FALSE(shape->path);
}
} // namespace PathOutlineTests
} // namespace GameTests
