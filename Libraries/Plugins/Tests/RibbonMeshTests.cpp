// The ribbon mesh on objects built in a scene: the strip of a path and settings as vertices, texture
// coordinates and index counts (one segment, collinear points in every style, a fold back on itself),
// the setback and rounded corner points, near-duplicate removal, refused settings that leave an empty
// named mesh and the filter alone, and a build without a mesh filter.
#include "Libraries/Plugins/Geometry/RibbonMesh.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace PluginsTests
{
using OstrevanPlugins::RibbonCornerStyle;
using OstrevanPlugins::RibbonMesh;
using QuarnEngine::GameObject;
using QuarnEngine::Mesh;
using QuarnEngine::MeshFilter;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
constexpr float kClose = 1e-4f;

::testing::AssertionResult Near(Vector3 actual, Vector3 expected)
{
    // Each component is tested on its own with a strict less-than, so a NaN in the result counts
    // as a mismatch.
    if (std::fabs(actual.x - expected.x) < kClose && std::fabs(actual.y - expected.y) < kClose &&
        std::fabs(actual.z - expected.z) < kClose)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}
} // namespace

class RibbonMeshTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void TearDown() override
    {
        // Children before their parents.
        for (auto object = m_Objects.rbegin(); object != m_Objects.rend(); ++object)
            QuarnEngine::Object::DestroyImmediate(*object);
        m_Objects.clear();
        ScriptAPIFixture::TearDown();
    }
    // Makes an object whose ribbon holds just the given path; the list is cleared first, so that
    // points already in it cannot count. Nothing is built here: a test changes the settings it
    // needs and then calls BuildMesh.
    Ref<RibbonMesh> Ribbon(const std::vector<Vector3>& path, bool withFilter = true)
    {
        Ref<GameObject> owner = ScriptRuntime::New<GameObject>(System::String::FromUtf8("ribbon"));
        m_Objects.push_back(owner);
        if (withFilter)
            owner->AddComponent<MeshFilter>();
        Ref<RibbonMesh> ribbon = owner->AddComponent<RibbonMesh>();
        ribbon->points->Clear();
        for (const Vector3& p : path)
            ribbon->points->Add(p);
        return ribbon;
    }
    static std::vector<Vector3> Points(const Ref<System::Collections::Generic::List<Vector3>>& list)
    {
        std::vector<Vector3> out;
        for (int32_t i = 0; i < list->Count(); ++i)
            out.push_back((*list)[i]);
        return out;
    }

    std::vector<Ref<GameObject>> m_Objects;
};

TEST_F(RibbonMeshTest, OneSegmentIsOneQuadAcrossTheSideWithBackFaces)
{
    // The default width of 1 puts the edges at x = 0.5 and x = -0.5. One quad is two triangles
    // with no shared vertices, 6 in all, and the back faces add 6 more: 12.
    Ref<RibbonMesh> ribbon = Ribbon({{0, 0, 0}, {0, 0, 1}});
    ribbon->BuildMesh();
    Ref<Mesh> mesh = ribbon->mesh;
    Ref<System::Array<Vector3>> vertices = mesh->get_vertices();
    Ref<System::Array<Vector2>> uv = mesh->get_uv();
    ASSERT_EQ(vertices->Length(), 12);
    const std::vector<Vector3> expected = {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0.5f, 0, 1}, {0.5f, 0, 1}, {-0.5f, 0, 0}, {-0.5f, 0, 1},
                                           {-0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 1}, {-0.5f, 0, 0}, {0.5f, 0, 1}, {-0.5f, 0, 1}};
    // On the front u is 1 at the edge x = 0.5 and 0 at the other; on the back it is swapped, so
    // vertex 6 at x = -0.5 has u = 1. On both, v is the distance along the path.
    const std::vector<Vector2> expectedUv = {{1, 0}, {0, 0}, {1, 1}, {1, 1}, {0, 0}, {0, 1},
                                             {1, 0}, {0, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}};
    for (int32_t i = 0; i < 12; ++i)
    {
        EXPECT_TRUE(Near((*vertices)[i], expected[static_cast<size_t>(i)])) << "vertex " << i;
        EXPECT_FLOAT_EQ((*uv)[i].x, expectedUv[static_cast<size_t>(i)].x) << "uv " << i;
        EXPECT_FLOAT_EQ((*uv)[i].y, expectedUv[static_cast<size_t>(i)].y) << "uv " << i;
    }
    Ref<System::Array<int32_t>> indices = mesh->GetIndices(0);
    ASSERT_EQ(indices->Length(), 12);
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ((*indices)[i], i);
    // The back faces wind the other way, so their normals face the other side.
    Ref<System::Array<Vector3>> normals = mesh->get_normals();
    // Vertex 0 is in the front's first triangle, vertex 6 in the back's. The next check takes the
    // absolute value: it fixes the ribbon as flat, but not which face looks up.
    EXPECT_TRUE(Near((*normals)[0], -(*normals)[6]));
    EXPECT_NEAR(std::fabs((*normals)[0].y), 1.0f, kClose);
    EXPECT_EQ(mesh->get_name()->ToUtf8(), RibbonMesh::kMeshName);
    EXPECT_TRUE(ribbon->meshFilter->get_sharedMesh() == mesh);
}

struct StripCase
{
    const char* name;
    std::vector<Vector3> path;
    RibbonCornerStyle style;
    bool doubleSided;
    // A negative count leaves the exact number open: the case then checks a lower bound and whole
    // quads, and lastV is not read.
    int32_t indexCount;
    // Largest v of the strip, which is the path's length in units and not a share of 1: segments 1
    // and 2 long give 3.
    float lastV;
};

TEST_F(RibbonMeshTest, PathsAndSettingsGiveTheirIndexCountsAndLength)
{
    // The middle point lies on the line, so no style adds points there: two segments of 6 indices
    // make 12, and back faces double them to 24.
    const std::vector<Vector3> collinear = {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}};
    const std::vector<StripCase> cases = {
        {"one segment, single-sided", {{0, 0, 0}, {0, 0, 1}}, RibbonCornerStyle::Setback, false, 6, 1.0f},
        {"collinear setback", collinear, RibbonCornerStyle::Setback, true, 24, 3.0f},
        {"collinear rounded", collinear, RibbonCornerStyle::Rounded, true, 24, 3.0f},
        {"collinear separate", collinear, RibbonCornerStyle::Separate, false, 12, 3.0f},
        // The corner's setback points add two quads; the outer edge's subdivision adds more.
        {"right angle setback", {{0, 0, 0}, {0, 0, 2}, {2, 0, 2}}, RibbonCornerStyle::Setback, false, -1, -1.0f},
    };
    for (const StripCase& c : cases)
    {
        Ref<RibbonMesh> ribbon = Ribbon(c.path);
        ribbon->cornerStyle = c.style;
        ribbon->doubleSided = c.doubleSided;
        ribbon->BuildMesh();
        Ref<System::Array<int32_t>> indices = ribbon->mesh->GetIndices(0);
        Ref<System::Array<Vector2>> uv = ribbon->mesh->get_uv();
        if (c.indexCount < 0)
        {
            // Five points after the setback make four segments, 4 * 6 = 24 indices single-sided.
            // The outer edge must bring more than that, still in whole quads of six.
            EXPECT_GT(indices->Length(), 4 * 6) << c.name;
            EXPECT_EQ(indices->Length() % 6, 0) << c.name;
            continue;
        }
        EXPECT_EQ(indices->Length(), c.indexCount) << c.name;
        ASSERT_EQ(uv->Length(), c.indexCount) << c.name;
        float lastV = 0.0f;
        for (int32_t i = 0; i < uv->Length(); ++i)
            lastV = std::max(lastV, (*uv)[i].y);
        EXPECT_NEAR(lastV, c.lastV, kClose) << c.name;
    }
}

TEST_F(RibbonMeshTest, SetbackCornersStepBackByHalfTheWidthUnlessTheSegmentIsShort)
{
    // Half the width of 1 gives a setback of 0.5: the corner (0, 0, 2) gets a point at z = 1.5 on
    // the way in and one at x = 0.5 on the way out. The corner itself stays between them.
    Ref<RibbonMesh> ribbon = Ribbon({{0, 0, 0}, {0, 0, 2}, {2, 0, 2}});
    std::vector<Vector3> processed = Points(ribbon->SetbackPoints());
    const std::vector<Vector3> expected = {{0, 0, 0}, {0, 0, 1.5f}, {0, 0, 2}, {0.5f, 0, 2}, {2, 0, 2}};
    ASSERT_EQ(processed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(Near(processed[i], expected[i])) << "point " << i;

    // Half the shorter segment (0.3) caps the setback.
    Ref<RibbonMesh> tight = Ribbon({{0, 0, 0}, {0, 0, 0.6f}, {2, 0, 0.6f}});
    // The setback is the smaller of 0.5 and 0.6 / 2 = 0.3, and the same value is used on both
    // sides of the corner, on the long segment too.
    processed = Points(tight->SetbackPoints());
    ASSERT_EQ(processed.size(), 5u);
    EXPECT_TRUE(Near(processed[1], {0, 0, 0.3f}));
    EXPECT_TRUE(Near(processed[3], {0.3f, 0, 0.6f}));

    // The gizmo pass marks the same points in world space, whatever the style.
    ribbon->get_transform()->set_position(Vector3{10, 0, 0});
    ribbon->cornerStyle = RibbonCornerStyle::Rounded;
    ribbon->OnDrawGizmos();
    ASSERT_EQ(ribbon->gizmoSpheres.size(), expected.size());
    EXPECT_TRUE(Near(ribbon->gizmoSpheres[3], {10.5f, 0, 2}));
    // Two of the three points go. One point is no path, so the next pass must also drop the five
    // spheres left from the pass before.
    ribbon->points->RemoveAt(0);
    ribbon->points->RemoveAt(0);
    ribbon->OnDrawGizmos();
    EXPECT_TRUE(ribbon->gizmoSpheres.empty());

    // Collinear points are no corner.
    EXPECT_EQ(Points(Ribbon({{0, 0, 0}, {0, 0, 1}, {0, 0, 3}})->SetbackPoints()).size(), 3u);
}

TEST_F(RibbonMeshTest, RoundedCornerIsAnArcOfSegmentsOfTheGivenAngle)
{
    // Neither radius nor step is set, so the numbers rest on the component's defaults of 1 and 15
    // degrees. The right angle gives 90 / 15 = 6 arc segments, with 5 points between A and B.
    Ref<RibbonMesh> ribbon = Ribbon({{0, 0, 0}, {0, 0, 4}, {4, 0, 4}});
    ribbon->cornerStyle = RibbonCornerStyle::Rounded;
    const std::vector<Vector3> processed = Points(ribbon->RoundedPoints());
    // The first point, A, five arc points, B, the last point; the corner itself is not among them.
    ASSERT_EQ(processed.size(), 9u);
    // In a right angle the arc touches each leg one radius away from the corner, 1 * tan(45
    // degrees) = 1: A is at z = 4 - 1 = 3 and B at x = 1.
    EXPECT_TRUE(Near(processed[1], {0, 0, 3}));
    EXPECT_TRUE(Near(processed[7], {1, 0, 4}));
    const Vector3 centre{1, 0, 3};
    const float pi = 3.1415927f;
    for (int32_t j = 1; j <= 5; ++j)
    {
        // The angle is measured at the centre from A towards B: j = 1 gives about (1 - 0.966, 0, 3
        // + 0.259) = (0.034, 0, 3.259), and j = 6 would be B itself.
        const float angle = static_cast<float>(j) * 15.0f * pi / 180.0f;
        EXPECT_TRUE(Near(processed[static_cast<size_t>(1 + j)], centre + Vector3{-std::cos(angle), 0, std::sin(angle)}))
            << "arc point " << j;
    }
    EXPECT_TRUE(Near(processed[8], {4, 0, 4}));
}

TEST_F(RibbonMeshTest, FoldingBackTurnsTheUpAxisOverAndKeepsTheSide)
{
    // The path runs to z = 1, back to z = 0.5, then off along x. Each segment has its own 6
    // vertices, 18 in all, starting at 0, 6 and 12, with edge A at offsets 0 and 2.
    Ref<RibbonMesh> ribbon = Ribbon({{0, 0, 0}, {0, 0, 1}, {0, 0, 0.5f}, {1, 0, 0.5f}});
    ribbon->cornerStyle = RibbonCornerStyle::Separate;
    ribbon->doubleSided = false;
    ribbon->BuildMesh();
    Ref<System::Array<Vector3>> vertices = ribbon->mesh->get_vertices();
    ASSERT_EQ(vertices->Length(), 18);
    // After the fold the side stays (-1, 0, 0): edge A of the point before and after the turn.
    EXPECT_TRUE(Near((*vertices)[6], {0.5f, 0, 1}));
    EXPECT_TRUE(Near((*vertices)[8], {0.5f, 0, 0.5f}));
    // The last segment's side comes from the turned-over axis: (0, 0, -1), not (0, 0, 1).
    EXPECT_TRUE(Near((*vertices)[12], {0, 0, 1}));
    // Edge A lies half a width against the side: from z = 0.5 with side (0, 0, -1) it is at 0.5 +
    // 0.5 = 1. With the axis not turned over it would be at z = 0.
    EXPECT_TRUE(Near((*vertices)[14], {1, 0, 1}));
}

TEST_F(RibbonMeshTest, RefusedSettingsLeaveAnEmptyNamedMeshAndTheFilterAlone)
{
    struct Refusal
    {
        const char* name;
        std::vector<Vector3> path;
        // Runs on the component just before the build and spoils a setting; where the path itself
        // is the reason for the refusal it does nothing.
        std::function<void(RibbonMesh&)> change;
    };
    const std::vector<Vector3> path = {{0, 0, 0}, {0, 0, 1}};
    // The near duplicates are 0.0005 apart: one is dropped, and the single point left makes no
    // segment. The rounded cases use a straight path, so the refusal comes from the setting alone
    // and needs no corner.
    const std::vector<Refusal> cases = {
        {"one point", {{0, 0, 0}}, [](RibbonMesh&) {}},
        {"near duplicates at the start", {{0, 0, 0}, {0, 0, 0.0005f}}, [](RibbonMesh&) {}},
        {"zero width", path, [](RibbonMesh& r) { r.width = 0.0f; }},
        {"negative width", path, [](RibbonMesh& r) { r.width = -1.0f; }},
        {"zero up axis", path, [](RibbonMesh& r) { r.upAxis = Vector3{0, 0, 0}; }},
        {"rounded without a step", path,
         [](RibbonMesh& r) { r.cornerStyle = RibbonCornerStyle::Rounded, r.degreesPerSegment = 0.0f; }},
        {"rounded without a radius", path,
         [](RibbonMesh& r) { r.cornerStyle = RibbonCornerStyle::Rounded, r.cornerRadius = 0.0f; }},
    };
    for (const Refusal& c : cases)
    {
        Ref<RibbonMesh> ribbon = Ribbon(c.path);
        Ref<MeshFilter> filter = ribbon->get_gameObject()->GetComponent<MeshFilter>();
        // The filter holds a mesh the ribbon did not make, so a refused build that assigned its
        // own empty mesh would be noticed.
        Ref<Mesh> before = ScriptRuntime::New<Mesh>();
        filter->set_sharedMesh(before);
        c.change(*ribbon);
        ribbon->BuildMesh();
        ASSERT_TRUE(ribbon->mesh) << c.name;
        EXPECT_EQ(ribbon->mesh->get_vertexCount(), 0) << c.name;
        EXPECT_EQ(ribbon->mesh->get_name()->ToUtf8(), RibbonMesh::kMeshName) << c.name;
        EXPECT_TRUE(filter->get_sharedMesh() == before) << c.name;
        QuarnEngine::Object::DestroyImmediate(before);
    }
}

TEST_F(RibbonMeshTest, PointCallsRebuildAndReuseTheMesh)
{
    // BuildMesh is not called in this test: each point call must rebuild by itself. One point
    // gives a mesh that exists but is empty, two give 12 vertices.
    Ref<RibbonMesh> ribbon = Ribbon({}, false);
    ribbon->AddPoint(0, 0, 0);
    ASSERT_TRUE(ribbon->mesh);
    EXPECT_EQ(ribbon->mesh->get_vertexCount(), 0);
    Ref<Mesh> first = ribbon->mesh;
    ribbon->AddPoint(0, 0, 1);
    // No filter on the object: the mesh is still built.
    EXPECT_FALSE(ribbon->meshFilter);
    EXPECT_EQ(ribbon->mesh->get_vertexCount(), 12);
    Ref<System::Collections::Generic::List<Vector3>> more = ScriptRuntime::New<System::Collections::Generic::List<Vector3>>();
    more->Add(Vector3{0, 0, 2});
    more->Add(Vector3{0, 0, 3});
    ribbon->AddPoints(more);
    EXPECT_EQ(ribbon->points->Count(), 4);
    EXPECT_EQ(ribbon->mesh->get_vertexCount(), 36);
    ribbon->ClearPoints();
    EXPECT_EQ(ribbon->mesh->get_vertexCount(), 0);
    EXPECT_TRUE(ribbon->mesh == first);
}

// A build refills the arrays of the last build of the same length: each build's mesh must show its
// own points, whether the length stayed or changed.
TEST_F(RibbonMeshTest, RebuildsOfTheSameAndAnotherLengthEachShowTheirOwnPoints)
{
    Ref<RibbonMesh> ribbon = Ribbon({{0, 0, 0}, {0, 0, 1}});
    ribbon->BuildMesh();
    ASSERT_EQ(ribbon->mesh->get_vertexCount(), 12);
    // Held by value, so later builds cannot change it. It is (0.5, 0, 0), and the paths below
    // start shifted in x alone, so the first case must give x = 2.5.
    const Vector3 firstCorner = (*ribbon->mesh->get_vertices())[0];
    const struct
    {
        const char* name;
        std::vector<Vector3> path;
        int32_t vertices;
        float shiftX;
    } cases[] = {{"the same length, moved", {{2, 0, 0}, {2, 0, 1}}, 12, 2.0f},
                 {"a longer path", {{3, 0, 0}, {3, 0, 1}, {3, 0, 2}}, 24, 3.0f},
                 {"the first length again", {{-1, 0, 0}, {-1, 0, 1}}, 12, -1.0f}};
    // The order of the cases matters: 12 vertices again, then 24, then back to 12, so the length
    // stays, grows and shrinks on one ribbon.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ribbon->points->Clear();
        for (const Vector3& p : c.path)
            ribbon->points->Add(p);
        ribbon->BuildMesh();
        ASSERT_EQ(ribbon->mesh->get_vertexCount(), c.vertices);
        EXPECT_TRUE(Near((*ribbon->mesh->get_vertices())[0],
                         Vector3{firstCorner.x + c.shiftX, firstCorner.y, firstCorner.z}));
    }
}

// A rebuild of the ribbon's own mesh keeps its channels' layout: what it leaves must be what a first
// build leaves (every channel's values, the normals worked out again), a channel given to the mesh
// from outside must go as a full clear drops it, and a refused rebuild must leave no channel behind.
TEST_F(RibbonMeshTest, RebuildsOfTheOwnMeshLeaveWhatAFirstBuildLeaves)
{
    using QuarnEngine::Rendering::VertexAttribute;
    const std::vector<Vector3> bent = {{0, 0, 0}, {0, 0, 2}, {2, 0, 2}};
    // Built first on another path, so that values left over from it would show up in the
    // comparison.
    Ref<RibbonMesh> ribbon = Ribbon({{5, 0, 0}, {5, 0, 1}, {6, 0, 1}});
    ribbon->BuildMesh();
    const auto rebuild = [&](const std::vector<Vector3>& path)
    {
        ribbon->points->Clear();
        for (const Vector3& p : path)
            ribbon->points->Add(p);
        ribbon->BuildMesh();
    };
    const auto expectSame = [](Ref<Mesh> actual, Ref<Mesh> expected)
    {
        // Must come before the loop, which reads both meshes' arrays by the same index. A failed
        // assertion leaves just this lambda; the test goes on.
        ASSERT_EQ(actual->get_vertexCount(), expected->get_vertexCount());
        // Presence is checked for each channel up to BlendIndices, so an extra one in either mesh
        // shows; values are compared just for positions, normals and texture coordinates.
        for (int32_t a = 0; a <= static_cast<int32_t>(VertexAttribute::BlendIndices); ++a)
            EXPECT_EQ(actual->HasVertexAttribute(static_cast<VertexAttribute>(a)),
                      expected->HasVertexAttribute(static_cast<VertexAttribute>(a)))
                << "attribute " << a;
        Ref<System::Array<Vector3>> positions = actual->get_vertices(), wanted = expected->get_vertices();
        Ref<System::Array<Vector3>> normals = actual->get_normals(), wantedNormals = expected->get_normals();
        Ref<System::Array<Vector2>> uvs = actual->get_uv(), wantedUvs = expected->get_uv();
        for (int32_t i = 0; i < actual->get_vertexCount(); ++i)
        {
            EXPECT_TRUE(Near((*positions)[i], (*wanted)[i])) << "vertex " << i;
            EXPECT_TRUE(Near((*normals)[i], (*wantedNormals)[i])) << "normal " << i;
            EXPECT_TRUE((*uvs)[i] == (*wantedUvs)[i]) << "uv " << i;
        }
    };
    rebuild(bent);
    Ref<RibbonMesh> first = Ribbon(bent);
    first->BuildMesh();
    {
        SCOPED_TRACE("a rebuild of the same length");
        expectSame(ribbon->mesh, first->mesh);
    }
    const int32_t count = ribbon->mesh->get_vertexCount();
    Ref<System::Array<QuarnEngine::Color>> colors = System::Array<QuarnEngine::Color>::New(count);
    ribbon->mesh->set_colors(colors);
    // Without this check the comparison after the rebuild could pass though no colour channel had
    // ever been added.
    ASSERT_TRUE(ribbon->mesh->HasVertexAttribute(VertexAttribute::Color));
    rebuild(bent);
    {
        SCOPED_TRACE("a rebuild after a colour channel was added");
        expectSame(ribbon->mesh, first->mesh);
    }
    // A single point is refused, so the mesh that was full a moment ago must end with no vertices
    // and no channels.
    rebuild({{0, 0, 0}});
    EXPECT_EQ(ribbon->mesh->get_vertexCount(), 0);
    for (int32_t a = 0; a <= static_cast<int32_t>(VertexAttribute::BlendIndices); ++a)
        EXPECT_FALSE(ribbon->mesh->HasVertexAttribute(static_cast<VertexAttribute>(a))) << "attribute " << a;
}

TEST_F(RibbonMeshTest, ChildrenGiveThePointsInChildOrder)
{
    Ref<RibbonMesh> ribbon = Ribbon({});
    for (const Vector3& p : {Vector3{0, 0, 2}, Vector3{1, 0, 2}})
    {
        Ref<GameObject> child = ScriptRuntime::New<GameObject>(System::String::FromUtf8("point"));
        // Added after its parent, so the reversed walk in TearDown destroys it first.
        m_Objects.push_back(child);
        child->get_transform()->SetParent(ribbon->get_transform(), false);
        child->get_transform()->set_localPosition(p);
    }
    ribbon->RebuildFromChildren();
    const std::vector<Vector3> points = Points(ribbon->points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(Near(points[0], {0, 0, 2}));
    EXPECT_TRUE(Near(points[1], {1, 0, 2}));
    EXPECT_EQ(ribbon->mesh->get_vertexCount(), 12);
}
} // namespace PluginsTests
