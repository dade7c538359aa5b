// The path strip mesh: vertex, index and UV tables worked out by hand (a closed square, an open straight
// path with its caps, extensions, a negative uvScale, offsets, the upright band, a right-angled corner);
// properties of 200 random paths (quad count, width on straight stretches, u rising, tangents against a
// double-precision oracle); coincident points merged; UV triangles without area; when it rebuilds.
#include "Game/Decoration/PathStripMesh.h"
#include "Game/Events/GeometryEvents.h"
#include "Game/LevelData/PolylinePath.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/TerrainShape.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace GameTests
{
namespace PathStripMeshTests
{
using Brenvik::PathPoint;
using Brenvik::PathStripMesh;
using Brenvik::PolylinePath;
using Brenvik::StripOrientation;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using Points = std::vector<std::pair<float, float>>;

// Absolute tolerance for the hand tables; their values stay within a few units, where neighbouring
// floats lie less than 1e-6 apart.
constexpr float kTolerance = 1e-5f;
// Lives outside the fixture because the counting lambda captures nothing; SetUp zeroes it, so one
// test's rebuilds don't show up in the next.
int s_Rebuilt = 0;

// Makes a fresh list on each call, so no two SetPoints calls share one; the third constructor
// argument is 0 for every point.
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

// Copies the elements out, so a later Build can't change what a test already holds and gtest can
// compare whole vectors. The array must not be null.
template <class T> std::vector<T> Values(Ref<System::Array<T>> array)
{
    std::vector<T> out;
    for (int32_t i = 0; i < array->Length(); ++i)
        out.push_back((*array)[i]);
    return out;
}

// Holds the latest strip and its path. MakeStrip makes a new object each time and the mesh helpers
// follow only the newest, while s_Rebuilt counts the event for whichever strip raises it.
class PathStripMeshTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        s_Rebuilt = 0;
        // The delegate is kept in a member because TearDown has to remove the same one it added.
        m_Counter = System::Action<>::FromLambda([] { ++s_Rebuilt; });
        Brenvik::GeometryEvents::add_GeometryRebuilt(m_Counter);
        // The level state is in place before a test makes its strip; tests later change it through
        // m_States.
        m_States = MakeLevelState(0);
        RunFrames(3);
    }
    void TearDown() override
    {
        // Unsubscribed first, while the base fixture still stands, so the counter doesn't hear
        // anything raised during the rest of the teardown.
        Brenvik::GeometryEvents::remove_GeometryRebuilt(m_Counter);
        m_Strip = nullptr;
        m_Path = nullptr;
        m_States = nullptr;
        MenuSceneFixture::TearDown();
    }
    // An initialised strip over the points (its first build done), with the filter unless told otherwise.
    Ref<PathStripMesh> MakeStrip(const Points& points, bool closed, bool withFilter = true)
    {
        Ref<QuarnEngine::GameObject> go = Make("strip");
        // The object stays inactive until the path has its points, so the strip's first build
        // already sees them; activating it and running three frames then completes that build.
        go->SetActive(false);
        m_Path = go->AddComponent<PolylinePath>();
        if (withFilter)
            go->AddComponent<QuarnEngine::MeshFilter>();
        m_Strip = go->AddComponent<PathStripMesh>();
        m_Path->SetPoints(ListOf(points), closed);
        go->SetActive(true);
        RunFrames(3);
        return m_Strip;
    }
    // Fetched anew on each call because a rebuild can put another mesh in the filter. It needs a
    // strip with a filter: without one, meshFilter is null.
    Ref<QuarnEngine::Mesh> MeshOf() { return m_Strip->meshFilter->get_sharedMesh(); }
    // Vertices come in pairs, one pair per working point: point i has its left side at 2i and its
    // right side at 2i + 1.
    std::vector<Vector3> Vertices() { return Values(MeshOf()->get_vertices()); }
    std::vector<Vector2> Uv0() { return Values(MeshOf()->get_uv()); }
    std::vector<Vector2> Uv1() { return Values(MeshOf()->get_uv2()); }

    static void ExpectNear(const std::vector<Vector2>& got, const std::vector<Vector2>& want, const char* what)
    {
        // A failed ASSERT leaves only this helper, not the calling test; it keeps the loop below
        // from indexing past the shorter vector.
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_NEAR(got[i].x, want[i].x, kTolerance) << what << " " << i;
            EXPECT_NEAR(got[i].y, want[i].y, kTolerance) << what << " " << i;
        }
    }
    static void ExpectNear(const std::vector<Vector3>& got, const std::vector<Vector3>& want, const char* what)
    {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_NEAR(got[i].x, want[i].x, kTolerance) << what << " " << i;
            EXPECT_NEAR(got[i].y, want[i].y, kTolerance) << what << " " << i;
            EXPECT_NEAR(got[i].z, want[i].z, kTolerance) << what << " " << i;
        }
    }

    Ref<System::Action<>> m_Counter;
    Ref<Brenvik::StateBroadcaster> m_States;
    Ref<PolylinePath> m_Path;
    Ref<PathStripMesh> m_Strip;
};

TEST_F(PathStripMeshTest, ClosedSquareRepeatsTheFirstPointAndHasNoCapChannel)
{
    // Four corners plus the repeated first one make five working points, hence ten vertices and
    // four quads.
    MakeStrip({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    const std::vector<Vector3> vertices = Vertices();
    ASSERT_EQ(vertices.size(), 10u) << "five working points";
    // Quad i runs 2i, 2i + 2, 2i + 3, 2i + 1: left side forward, then back along the right. For i
    // = 1 that is 2, 4, 5, 3.
    EXPECT_EQ(Values(MeshOf()->GetIndices(0)),
              (std::vector<int32_t>{0, 2, 3, 1, 2, 4, 5, 3, 4, 6, 7, 5, 6, 8, 9, 7}));
    EXPECT_EQ(MeshOf()->GetTopology(0), QuarnEngine::MeshTopology::Quads);
    EXPECT_FALSE(MeshOf()->HasVertexAttribute(QuarnEngine::Rendering::VertexAttribute::TexCoord1));
    // u is the distance travelled and v is 1 on the left, 0 on the right. The closing pair needs u
    // 4 where the first has 0, which is why the two can't share vertices.
    ExpectNear(Uv0(), {{0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}, {3, 1}, {3, 0}, {4, 1}, {4, 0}}, "uv0");
    // At (1, 0) the band turns from +x to +y, so its left side points along (-1, 1) / sqrt(2).
    // Half the width, 0.25, laid along that diagonal gives about 0.177 in x and in y. The first
    // point takes its sides from the first segment alone, so it has no diagonal.
    const float c = 0.25f * std::sqrt(0.5f);
    ExpectNear({vertices[0], vertices[1], vertices[2], vertices[3]},
               {{0, 0.25f, 0}, {0, -0.25f, 0}, {1 - c, c, 0}, {1 + c, -c, 0}}, "the first point and a corner");
    EXPECT_EQ(MeshOf()->get_tangents()->Length(), 10);
    EXPECT_EQ(MeshOf()->get_normals()->Length(), 10);
}

// One row of the straight-path table. xs and distances run in parallel, one entry per working
// point, and must have the same length because the test indexes both with one counter.
struct StraightCase
{
    const char* name;
    Points points;
    float startExtension;
    float endExtension;
    float uvScale;
    std::vector<float> xs;        // the working points' x, in order
    std::vector<float> distances; // channel 0 u with uvScale 1
};

TEST_F(PathStripMeshTest, OpenStraightPathsWithCapsAndExtensionsMatchTheHandTables)
{
    // Each cap boundary lies 0.25 inside its end, so a path from 0 to 4 gets 0.25 and 3.75.
    // Extensions move the ends first and u starts at 0 from the moved end: with start -1 the band
    // begins at x 1, the point at 0.5 falls away, and x 3.75 has u 2.75. The distances are
    // compared as they stand, so the row with a negative scale lists zeros.
    const std::vector<StraightCase> cases = {
        {"plain", {{0, 0}, {4, 0}}, 0, 0, 1, {0, 0.25f, 3.75f, 4}, {0, 0.25f, 3.75f, 4}},
        {"start +1", {{0, 0}, {4, 0}}, 1, 0, 1, {-1, -0.75f, 3.75f, 4}, {0, 0.25f, 4.75f, 5}},
        {"start -1 drops the points before it", {{0, 0}, {0.5f, 0}, {2, 0}, {4, 0}}, -1, 0, 1,
         {1, 1.25f, 2, 3.75f, 4}, {0, 0.25f, 1, 2.75f, 3}},
        {"end +1 and -1", {{0, 0}, {4, 0}}, 0, 1, 1, {0, 0.25f, 4.75f, 5}, {0, 0.25f, 4.75f, 5}},
        {"end -1", {{0, 0}, {4, 0}}, 0, -1, 1, {0, 0.25f, 2.75f, 3}, {0, 0.25f, 2.75f, 3}},
        {"negative uvScale", {{0, 0}, {4, 0}}, 0, 0, -1, {0, 0.25f, 3.75f, 4}, {0, 0, 0, 0}},
    };
    for (const StraightCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new strip per case, so no setting carries over from the row before.
        MakeStrip(c.points, false);
        m_Strip->startExtension = c.startExtension;
        m_Strip->endExtension = c.endExtension;
        m_Strip->uvScale = c.uvScale;
        // The strip was first built with its default settings; this build applies the fields just
        // set.
        m_Strip->Build();
        std::vector<Vector3> want;
        std::vector<Vector2> wantUv0;
        for (size_t i = 0; i < c.xs.size(); ++i)
        {
            // The path runs along +x, so left is +y, and each side lies half the width of 0.5
            // away.
            want.push_back({c.xs[i], 0.25f, 0});
            want.push_back({c.xs[i], -0.25f, 0});
            wantUv0.push_back({c.distances[i], 1});
            wantUv0.push_back({c.distances[i], 0});
        }
        ExpectNear(Vertices(), want, "vertices");
        ExpectNear(Uv0(), wantUv0, "uv0");
        // Start cap 0 to 0.5, the two cap boundaries 0.5, end cap 0.5 to 1, turned by 90 degrees; the
        // middle samples the centre.
        std::vector<Vector2> wantUv1 = {{0, 0}, {1, 0}, {0, 0.5f}, {1, 0.5f}};
        // Walks the pairs between the two at the start and the two at the end. Four working points
        // give 8 vertices and no middle pair; five give 10, so i = 4 adds one.
        for (size_t i = 4; i + 4 < want.size(); i += 2)
            wantUv1.insert(wantUv1.end(), {{0.5f, 0.5f}, {0.5f, 0.5f}});
        wantUv1.insert(wantUv1.end(), {{0, 0.5f}, {1, 0.5f}, {0, 1}, {1, 1}});
        ExpectNear(Uv1(), wantUv1, "uv1");
        EXPECT_EQ(m_Strip->uvScale, std::max(0.0f, c.uvScale)) << "the build keeps the clamped scale";
    }
}

TEST_F(PathStripMeshTest, OffsetsUprightBandsAndCornersPlaceTheSidesAsTheTablesSay)
{
    struct Case
    {
        const char* name;
        StripOrientation orientation;
        float primary;
        float secondary;
        Vector3 left;
        Vector3 right;
    };
    // With primary 2 and secondary 1 the flat band's centre moves to y 2, z 1, so its sides lie at
    // y 2.25 and 1.75. The second row shows that the secondary offset counts only together with a
    // primary one.
    const std::vector<Case> cases = {
        {"flat, no offset", StripOrientation::Flat, 0, 0, {0, 0.25f, 0}, {0, -0.25f, 0}},
        {"secondary alone does nothing", StripOrientation::Flat, 0, 1, {0, 0.25f, 0}, {0, -0.25f, 0}},
        {"flat offsets: y primary, z secondary", StripOrientation::Flat, 2, 1, {0, 2.25f, 1}, {0, 1.75f, 1}},
        {"upright along +x stands in z", StripOrientation::Upright, 0, 0, {0, 0, 0.25f}, {0, 0, -0.25f}},
        {"upright offsets: z primary, y secondary", StripOrientation::Upright, 2, 1, {0, 1, 2.25f}, {0, 1, 1.75f}},
        {"another value behaves as flat", static_cast<StripOrientation>(5), 0, 0, {0, 0.25f, 0}, {0, -0.25f, 0}},
    };
    // One strip serves all the rows, since each row sets all three fields before it builds.
    MakeStrip({{0, 0}, {4, 0}}, false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Strip->orientation = c.orientation;
        m_Strip->primaryOffset = c.primary;
        m_Strip->secondaryOffset = c.secondary;
        m_Strip->Build();
        const std::vector<Vector3> vertices = Vertices();
        ExpectNear({vertices[0], vertices[1]}, {c.left, c.right}, "first pair");
    }

    // With both cap factors 0 no cap boundaries are added, so three points give six vertices and
    // the corner is the second pair, at 2 and 3. With caps it would be the third.
    MakeStrip({{0, 0}, {2, 0}, {2, 2}}, false);
    m_Strip->startCapFactor = 0;
    m_Strip->endCapFactor = 0;
    m_Strip->Build();
    EXPECT_FALSE(MeshOf()->HasVertexAttribute(QuarnEngine::Rendering::VertexAttribute::TexCoord1))
        << "no caps: no cap channel";
    const std::vector<Vector3> vertices = Vertices();
    ASSERT_EQ(vertices.size(), 6u);
    const float c = 0.25f * std::sqrt(0.5f);
    ExpectNear({vertices[2], vertices[3]}, {{2 - c, c, 0}, {2 + c, -c, 0}}, "the corner's sides on the bisector");
}

// The tangents of the mesh's arrays worked out in doubles.
std::vector<std::array<double, 4>> OracleTangents(const std::vector<int32_t>& triangles, const std::vector<Vector3>& p,
                                                  const std::vector<Vector2>& uv, const std::vector<Vector3>& normals)
{
    struct D3
    {
        double x = 0, y = 0, z = 0;
    };
    // Per-vertex sums of the directions in which u (s) and v (t) grow, gathered over every
    // triangle that uses the vertex.
    std::vector<D3> s(p.size()), t(p.size());
    for (size_t k = 0; k + 2 < triangles.size(); k += 3)
    {
        const size_t a = static_cast<size_t>(triangles[k]), b = static_cast<size_t>(triangles[k + 1]),
                     c = static_cast<size_t>(triangles[k + 2]);
        const double x1 = p[b].x - p[a].x, x2 = p[c].x - p[a].x, y1 = p[b].y - p[a].y, y2 = p[c].y - p[a].y;
        const double z1 = p[b].z - p[a].z, z2 = p[c].z - p[a].z;
        const double s1 = uv[b].x - uv[a].x, s2 = uv[c].x - uv[a].x, t1 = uv[b].y - uv[a].y, t2 = uv[c].y - uv[a].y;
        // The determinant is twice the signed area of the triangle in UV space. With every u
        // equal, s1 and s2 are 0 and so is it, and the triangle adds nothing instead of dividing
        // by 0.
        const double det = s1 * t2 - s2 * t1;
        if (det == 0)
            continue;
        const double r = 1 / det;
        // Solves the two edges for the position change per unit of u and of v. Edges (1, 0, 0)
        // with uv (1, 0) and (0, 1, 0) with uv (0, 1) give det 1, sd (1, 0, 0) and td (0, 1, 0).
        const D3 sd{(t2 * x1 - t1 * x2) * r, (t2 * y1 - t1 * y2) * r, (t2 * z1 - t1 * z2) * r};
        const D3 td{(s1 * x2 - s2 * x1) * r, (s1 * y2 - s2 * y1) * r, (s1 * z2 - s2 * z1) * r};
        for (size_t i : {a, b, c})
        {
            // The sums are not normalised per triangle, so a triangle with a longer position
            // change per unit of u weighs more.
            s[i] = {s[i].x + sd.x, s[i].y + sd.y, s[i].z + sd.z};
            t[i] = {t[i].x + td.x, t[i].y + td.y, t[i].z + td.z};
        }
    }
    std::vector<std::array<double, 4>> out;
    for (size_t i = 0; i < p.size(); ++i)
    {
        const D3 n{normals[i].x, normals[i].y, normals[i].z};
        const double dot = n.x * s[i].x + n.y * s[i].y + n.z * s[i].z;
        // Takes the part along the normal out of the summed u direction, then scales the rest to
        // length 1. Each vertex needs at least one triangle with UV area, or len is 0.
        D3 g{s[i].x - n.x * dot, s[i].y - n.y * dot, s[i].z - n.z * dot};
        const double len = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
        g = {g.x / len, g.y / len, g.z / len};
        const D3 c{n.y * g.z - n.z * g.y, n.z * g.x - n.x * g.z, n.x * g.y - n.y * g.x};
        // w tells whether v grows along the cross product of normal and tangent (1) or against it
        // (-1). With normal (0, 0, 1) and tangent (1, 0, 0) the cross product is (0, 1, 0), so v
        // growing towards +y gives 1. A zero sum counts as 1.
        const double w = c.x * t[i].x + c.y * t[i].y + c.z * t[i].z < 0 ? -1 : 1;
        out.push_back({g.x, g.y, g.z, w});
    }
    return out;
}

TEST_F(PathStripMeshTest, RandomPathsKeepTheBandsPropertiesAndTangentsMatchADoubleOracle)
{
    // The fixed seed repeats the same paths on every run with the same standard library, so the
    // run number in the trace is enough to find a failing path again.
    std::mt19937 random(142);
    // A two-point path can be as short as 0.3, less than two cap boundaries of 0.25 take together,
    // so the vertex count is only checked from below and against the indices.
    std::uniform_real_distribution<float> step(0.3f, 2.0f);
    // At most about 69 degrees per corner, so no segment doubles back on the one before it.
    std::uniform_real_distribution<float> turn(-1.2f, 1.2f);
    std::uniform_int_distribution<int> count(2, 9);
    MakeStrip({{0, 0}, {1, 0}}, false);
    for (int run = 0; run < 200; ++run)
    {
        SCOPED_TRACE(run);
        Points points = {{0, 0}};
        float heading = 0;
        const int n = count(random);
        for (int i = 1; i < n; ++i)
        {
            // Every other segment runs straight on, so the band has straight stretches to measure.
            heading += i % 2 == 0 ? 0.0f : turn(random);
            const float length = step(random);
            points.push_back({points.back().first + length * std::cos(heading),
                              points.back().second + length * std::sin(heading)});
        }
        m_Path->SetPoints(ListOf(points), false);
        // Built explicitly, so each run checks its own path whether or not SetPoints led to a
        // rebuild.
        m_Strip->Build();
        const std::vector<Vector3> v = Vertices();
        const std::vector<int32_t> indices = Values(MeshOf()->GetIndices(0));
        ASSERT_GE(v.size(), 4u);
        // For example, five working points have 10 vertices, and 10 / 2 - 1 = 4 quads take 16
        // indices.
        EXPECT_EQ(indices.size(), (v.size() / 2 - 1) * 4) << "one quad between each two working points";
        const std::vector<Vector2> uv = Uv0();
        for (size_t i = 2; i < uv.size(); i += 2)
            EXPECT_GE(uv[i].x, uv[i - 2].x) << "u rises along the band";
        // The first and last pairs are left out because each measurement needs a neighbour on both
        // sides.
        for (size_t i = 2; i + 2 < v.size(); i += 2)
        {
            // The middle of a pair is the working point itself, which gives back the centre line
            // without asking the path.
            const Vector3 before = (v[i - 2] + v[i - 1]) * 0.5f, at = (v[i] + v[i + 1]) * 0.5f,
                          after = (v[i + 2] + v[i + 3]) * 0.5f;
            const Vector3 a = (at - before).get_normalized(), b = (after - at).get_normalized();
            // The dot product passes only for bends under about 0.26 degrees, which leaves out the
            // corners.
            if (Vector3::Dot(a, b) > 0.99999f)
                EXPECT_NEAR(Vector3::Distance(v[i], v[i + 1]), 0.5f, 1e-4f) << "full width on a straight stretch";
        }
        const std::vector<QuarnEngine::Vector4> tangents = Values(MeshOf()->get_tangents());
        // The oracle gets the mesh's own positions, UVs and normals, so a difference can come only
        // from the tangent step. It needs triangles, whereas GetIndices returned quads.
        const auto oracle = OracleTangents(Values(MeshOf()->get_triangles()), v, uv, Values(MeshOf()->get_normals()));
        ASSERT_EQ(tangents.size(), oracle.size());
        for (size_t i = 0; i < oracle.size(); ++i)
        {
            EXPECT_NEAR(tangents[i].x, oracle[i][0], 1e-4);
            EXPECT_NEAR(tangents[i].y, oracle[i][1], 1e-4);
            EXPECT_NEAR(tangents[i].z, oracle[i][2], 1e-4);
            // Compared exactly, since w is only ever 1 or -1 here.
            EXPECT_EQ(tangents[i].w, static_cast<float>(oracle[i][3]));
        }
    }
}

TEST_F(PathStripMeshTest, CoincidentPointsMergeAndDegeneratePathsGiveAnEmptyMesh)
{
    MakeStrip({{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}}, false);
    std::vector<Vector3> vertices = Vertices();
    ASSERT_EQ(vertices.size(), 10u) << "0, 0.25, 1, 1.75, 2: the repeated points merged";
    for (const Vector3& p : vertices)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "no NaN from a zero-length segment";
    // The third pair belongs to the point at x 1, given twice. Its side still lies straight up at
    // 0.25, so the repeat didn't disturb the direction there.
    EXPECT_NEAR(vertices[4].x, 1.0f, kTolerance);
    EXPECT_NEAR(vertices[4].y, 0.25f, kTolerance);

    // None of these paths has two distinct points; closing the last one only repeats the same
    // place again. The strip still holds a mesh from the build before, so a count of 0 shows that
    // an empty path replaces or clears it, and index list 0 must exist even then.
    for (const auto& [points, closed] : std::vector<std::pair<Points, bool>>{
             {{{3, 3}, {3, 3}, {3, 3}}, false}, {{{1, 1}}, false}, {{}, false}, {{}, true}, {{{2, 2}, {2, 2}}, true}})
    {
        SCOPED_TRACE(points.size());
        m_Path->SetPoints(ListOf(points), closed);
        m_Strip->Build();
        EXPECT_EQ(MeshOf()->get_vertexCount(), 0);
        EXPECT_EQ(MeshOf()->GetIndices(0)->Length(), 0);
    }
}

TEST_F(PathStripMeshTest, UvTrianglesWithoutAreaAddNoTangentDirection)
{
    MakeStrip({{0, 0}, {1, 0}, {2, 1}}, false);
    // Scale 0 flattens u, and without cap boundaries only the three given points remain, hence six
    // tangents.
    m_Strip->uvScale = 0;
    m_Strip->startCapFactor = 0;
    m_Strip->endCapFactor = 0;
    m_Strip->Build();
    // Every u is 0, so every UV triangle is a line: 1 / 0 would have made the tangents NaN.
    const std::vector<QuarnEngine::Vector4> tangents = Values(MeshOf()->get_tangents());
    ASSERT_EQ(tangents.size(), 6u);
    for (const QuarnEngine::Vector4& t : tangents)
        EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z) && t.w == 1.0f);
}

TEST_F(PathStripMeshTest, RebuildsAtInitialisationOneFrameAfterActivationAndOnChangesOnlyWhenStopped)
{
    MakeStrip({{0, 0}, {4, 0}}, false);
    EXPECT_EQ(s_Rebuilt, 1) << "the initialisation builds once";
    ASSERT_TRUE(MeshOf());
    // Two ends and two cap boundaries, two vertices each.
    EXPECT_EQ(MeshOf()->get_vertexCount(), 8);

    // Keeping this reference holds the old mesh object, so the pointer comparisons below can't be
    // fooled by a new mesh at the same address.
    Ref<QuarnEngine::Mesh> first = MeshOf();
    // Starting the activation must not touch the mesh yet; the frame run below is what lets it
    // build.
    m_Strip->Run(Brenvik::SceneStartSequencer::kActivationMode, {});
    EXPECT_EQ(MeshOf().Get(), first.Get()) << "the activation waits a frame";
    RunFrame();
    EXPECT_EQ(s_Rebuilt, 2);
    EXPECT_NE(MeshOf().Get(), first.Get()) << "a new mesh after one frame";
    EXPECT_EQ(m_Strip->Status, Ostrevan::TaskBehaviour::kTaskCompleted);

    Ref<QuarnEngine::Mesh> second = MeshOf();
    m_States->state = Brenvik::LevelState::kBuilding;
    // The path takes the new points even though the mesh stays at 8 vertices.
    m_Path->SetPoints(ListOf({{0, 0}, {2, 0}, {4, 0}}), false);
    EXPECT_EQ(MeshOf().Get(), second.Get()) << "a change outside the stopped state leaves the mesh";
    EXPECT_EQ(s_Rebuilt, 2);
    m_States->state = Brenvik::LevelState::kStopped;
    // The points are set again because the earlier change was passed over; this one arrives in the
    // stopped state. The point at x 2 adds a pair, making 10 vertices.
    m_Path->SetPoints(ListOf({{0, 0}, {2, 0}, {4, 0}}), false);
    EXPECT_EQ(s_Rebuilt, 3);
    EXPECT_EQ(MeshOf()->get_vertexCount(), 10) << "the stopped state rebuilds from the new points";
}

TEST_F(PathStripMeshTest, ABuildWithoutItsPathKeepsTheMeshItCannotReplace)
{
    MakeStrip({{0, 0}, {4, 0}}, false);
    Ref<QuarnEngine::Mesh> drawn = MeshOf();
    m_Strip->path = nullptr;
    // Build has to look up the path before it gives up the old mesh; in the other order this throw
    // would leave the filter with nothing to draw.
    EXPECT_THROW(m_Strip->Build(), ScriptRuntime::ManagedException);
    ASSERT_TRUE(MeshOf()) << "the old mesh is destroyed only once the path was found";
    EXPECT_EQ(MeshOf().Get(), drawn.Get());
    // The count shows that the mesh was not emptied in place either.
    EXPECT_EQ(MeshOf()->get_vertexCount(), 8);
}

TEST_F(PathStripMeshTest, AnObjectWithoutAFilterBuildsNothingAndSaysNothing)
{
    // Neither the initialisation nor the explicit Build may raise the rebuild event. MeshOf can't
    // be used here, so the test looks at the filter reference itself.
    MakeStrip({{0, 0}, {4, 0}}, false, false);
    m_Strip->Build();
    EXPECT_EQ(s_Rebuilt, 0);
    EXPECT_FALSE(m_Strip->meshFilter);
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 0) << m_Log.GetConsoleText().c_str();
}

TEST_F(PathStripMeshTest, ATerrainShapesOutlineReachesTheStripThroughItsPath)
{
    MakeStrip({{0, 0}, {1, 0}}, false);
    Ref<Brenvik::TerrainShape> shape = m_Strip->get_gameObject()->AddComponent<Brenvik::TerrainShape>();
    // Only in the stopped state does a changed path rebuild the strip.
    m_States->state = Brenvik::LevelState::kStopped;
    Ref<System::Collections::Generic::List<Vector2>> polygon = ScriptRuntime::New<System::Collections::Generic::List<Vector2>>();
    for (Vector2 p : {Vector2{0, 0}, Vector2{2, 0}, Vector2{2, 2}, Vector2{0, 2}})
        polygon->Add(p);
    // Read just before SetPolygon, so earlier builds don't count and the outline must cause
    // exactly one.
    const int before = s_Rebuilt;
    shape->SetPolygon(polygon, true);
    EXPECT_TRUE(m_Path->closed);
    EXPECT_EQ(m_Path->get_Count(), 4);
    // Four sides of 2, the closing one included.
    EXPECT_NEAR(m_Path->length, 8.0f, kTolerance);
    EXPECT_EQ(s_Rebuilt, before + 1);
    EXPECT_EQ(MeshOf()->get_vertexCount(), 10) << "the band runs round the shape";
}
} // namespace PathStripMeshTests
} // namespace GameTests
