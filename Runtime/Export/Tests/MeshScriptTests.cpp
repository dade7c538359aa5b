// Meshes and mesh filters from script code over their natives: a new mesh, positions and colours as
// arrays and lists, the colour count rule, the filter's own copy, and
// the null rules, sub-mesh indices set and read back as indices and as triangles, positions and
// texture coordinates from lists, and bounds and area-weighted normals recalculated; channels read out
// converted (UVs widened, colours packed and unpacked), meshes combined from script records, and the
// static batching helper's two halves matching a combine of the same meshes.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/StaticBatchingHelper.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace MeshScriptTests
{
using QuarnEngine::Color;
using QuarnEngine::MeshTopology;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Rendering::VertexAttribute;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptMesh = QuarnEngine::Mesh;
using ScriptMeshFilter = QuarnEngine::MeshFilter;

// Supplies meshes and small arrays to the tests below. The tests also read the base fixture's
// m_Log: many end by checking that it is empty or holds an exact number of entries, so a new step
// that logs will break them.
class MeshScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // Creating the script object also creates its native mesh, which is handed to Keep. Meshes
    // made by the calls under test do not come through here, so those tests call Keep themselves.
    Ref<ScriptMesh> NewMesh()
    {
        Ref<ScriptMesh> mesh = ScriptRuntime::New<ScriptMesh>();
        Keep(&GetNativeOfScriptObject<::Mesh>(mesh.Get()));
        return mesh;
    }
    static Ref<System::Array<Vector3>> Triangle()
    {
        // Element 0 is left at the array's default of (0, 0, 0), which is the triangle's corner at
        // the origin.
        Ref<System::Array<Vector3>> points = System::Array<Vector3>::New(3);
        (*points)[1] = Vector3{1, 0, 0};
        (*points)[2] = Vector3{0, 1, 0};
        return points;
    }
    // Red grows by 0.1 per entry, so entry 2 has 0.3 and a swapped or shifted entry shows up. The
    // count is free, which lets a test pass one that does not fit the mesh.
    static Ref<System::Array<Color>> Colors(int32_t count)
    {
        Ref<System::Array<Color>> colors = System::Array<Color>::New(count);
        for (int32_t i = 0; i < count; ++i)
            (*colors)[i] = Color{0.1f * static_cast<float>(i + 1), 0.0f, 0.0f, 0.5f};
        return colors;
    }
};

TEST_F(MeshScriptTest, PositionsAndColoursReadBackAsArraysAndLists)
{
    Ref<ScriptMesh> mesh = NewMesh();
    EXPECT_EQ(mesh->get_vertexCount(), 0);
    // A mesh without positions hands out an empty array, not null, so callers can take its length
    // directly.
    EXPECT_EQ(mesh->get_vertices()->Length(), 0);
    mesh->set_vertices(Triangle());
    EXPECT_EQ(mesh->get_vertexCount(), 3);
    EXPECT_EQ(mesh->get_colors()->Length(), 0) << "no colour channel yet";
    EXPECT_FALSE(mesh->HasVertexAttribute(VertexAttribute::Color));

    Ref<System::Collections::Generic::List<Vector3>> list = ScriptRuntime::New<System::Collections::Generic::List<Vector3>>();
    // The list starts with a stray point so that the count of 3 below proves replacement;
    // appending would give 4.
    list->Add(Vector3{9, 9, 9});
    mesh->GetVertices(list);
    ASSERT_EQ(list->Count(), 3) << "the list's contents are replaced";
    EXPECT_EQ((*list)[1], (Vector3{1, 0, 0}));

    mesh->set_colors(Colors(3));
    ASSERT_TRUE(mesh->HasVertexAttribute(VertexAttribute::Color));
    Ref<System::Array<Color>> colors = mesh->get_colors();
    ASSERT_EQ(colors->Length(), 3);
    EXPECT_FLOAT_EQ((*colors)[2].r, 0.3f);
    // The alpha of 0.5 comes back at float precision. Eight bits per component could not do that,
    // since 128 / 255 is about 0.502.
    EXPECT_FLOAT_EQ((*colors)[2].a, 0.5f);
    // The first array is still held by colors, so its address cannot have been reused and a
    // different pointer really means a different array.
    EXPECT_NE(mesh->get_colors().Get(), colors.Get()) << "each read is a new array";
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
}

TEST_F(MeshScriptTest, AWrongColourCountIsRefusedWithAnErrorAndNullRemovesTheColours)
{
    Ref<ScriptMesh> mesh = NewMesh();
    mesh->set_vertices(Triangle());
    // Two colours for three vertices: the whole set is refused, so the channel is not created even
    // for the two vertices that have a colour.
    mesh->set_colors(Colors(2));
    EXPECT_FALSE(mesh->HasVertexAttribute(VertexAttribute::Color));
    EXPECT_TRUE(m_Log.HasEntryContaining(
        "Mesh.colors is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."));
    mesh->set_colors(Ref<System::Array<Color>>());
    EXPECT_FALSE(mesh->HasVertexAttribute(VertexAttribute::Color)) << "null removes the channel, quietly";
    // The single entry is the one from the wrong count above, which shows that removing with null
    // added none.
    EXPECT_EQ(m_Log.GetEntries().size(), 1u);
}

TEST_F(MeshScriptTest, FilterHandsOutOneOwnCopyAndTheRendererShowsIt)
{
    // The list of component names ends with a null pointer, which takes the place of a count. The
    // renderer is included because the last part of the test checks which mesh it shows.
    static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    GameObject& go = CreateGameObjectWithComponents("Plank", true, 0, kComponents);
    Keep(&go);
    Ref<ScriptMeshFilter> filter = WrapperOf<ScriptMeshFilter>(go.QueryComponent<::MeshFilter>());
    ASSERT_FALSE(filter.IsNull());
    Ref<ScriptMesh> shared = NewMesh();
    shared->set_vertices(Triangle());
    filter->set_sharedMesh(shared);
    EXPECT_EQ(filter->get_sharedMesh().Get(), shared.Get());

    // The first read of mesh copies the shared one and puts the copy in its place. Later reads of
    // either property return that same copy, so only one is made and the shared mesh is no longer
    // the filter's.
    Ref<ScriptMesh> own = filter->get_mesh();
    ASSERT_FALSE(own.IsNull());
    // The filter created this copy, so NewMesh never saw it and it has to be passed to Keep here.
    Keep(&GetNativeOfScriptObject<::Mesh>(own.Get()));
    EXPECT_NE(own.Get(), shared.Get());
    EXPECT_EQ(own->get_vertexCount(), 3);
    EXPECT_EQ(filter->get_mesh().Get(), own.Get());
    EXPECT_EQ(filter->get_sharedMesh().Get(), own.Get());
    // The renderer refers to its mesh by instance ID, so swapping in the copy has to reach it as
    // well, or it would go on drawing the shared mesh.
    EXPECT_EQ(go.QueryComponent<::MeshRenderer>()->GetMeshID(), GetNativeOfScriptObject<::Mesh>(own.Get()).GetInstanceID());
    filter->set_mesh(Ref<ScriptMesh>());
    EXPECT_TRUE(filter->get_sharedMesh().IsNull());
}

TEST_F(MeshScriptTest, DestroyedMeshRaisesNullReferenceWhenUsed)
{
    Ref<ScriptMesh> mesh = NewMesh();
    // Only the native mesh goes away. The script reference is still held and not null, so it is
    // the use of the object that raises.
    DestroySingleObject(&GetNativeOfScriptObject<::Mesh>(mesh.Get()));
    EXPECT_EQ(RaisedBy([&] { mesh->get_vertexCount(); }).className, "NullReferenceException");
    // The missing native is reported ahead of the colour count; with the mesh gone there are no
    // vertices to compare the count with.
    EXPECT_EQ(RaisedBy([&] { mesh->set_colors(Colors(1)); }).className, "NullReferenceException");
}

// Calls the bindings directly, without the script class in between, so it is the native side of
// each call that is checked.
TEST_F(MeshScriptTest, SubMeshCountBoundsAndUploadNativesReachTheMesh)
{
    Ref<ScriptMesh> mesh = NewMesh();
    mesh->set_vertices(Triangle());
    ScriptingObjectPtr self = mesh.Get();
    EXPECT_EQ(MeshBindings::get_subMeshCount(self), 1);
    MeshBindings::set_subMeshCount(self, 3);
    EXPECT_EQ(MeshBindings::get_subMeshCount(self), 3);
    // Sub-meshes added by raising the count start with topology 0.
    EXPECT_EQ(MeshBindings::GetTopologyImpl(self, 2), 0);
    // The box is given as centre and half size, so it reaches from (0.5, 1.5, 2.5) to (1.5, 2.5,
    // 3.5). It need not fit the triangle: bounds that are set are stored as given.
    const AABB box(Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f));
    MeshBindings::set_bounds_Injected(self, &box);
    AABB read;
    MeshBindings::get_bounds_Injected(self, &read);
    EXPECT_EQ(read, box);
    EXPECT_TRUE(MeshBindings::get_canAccess(self));
    // This has to stay last, because after an upload with true the mesh refuses access to its data
    // and the vertex memory is gone.
    MeshBindings::UploadMeshDataImpl(self, true);
    EXPECT_FALSE(MeshBindings::get_canAccess(self)) << "no longer readable";
    EXPECT_EQ(GetNativeOfScriptObject<::Mesh>(self).GetSharedMeshData().m_VertexData.GetData(), nullptr)
        << "the CPU copy is freed";
}
namespace
{
// Builds a script array from literal values; an empty list gives an array of length 0, not null.
Ref<System::Array<int32_t>> Ints(std::initializer_list<int32_t> values)
{
    Ref<System::Array<int32_t>> array = System::Array<int32_t>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (int32_t v : values)
        (*array)[i++] = v;
    return array;
}
// Copies into a vector so that EXPECT_EQ compares contents and prints them on failure; comparing
// the references would only compare identity.
std::vector<int32_t> Values(const Ref<System::Array<int32_t>>& array)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < array->Length(); ++i)
        out.push_back((*array)[i]);
    return out;
}
} // namespace

TEST_F(MeshScriptTest, IndicesReadBackAsStoredAndAsTrianglesPerTopology)
{
    // Each case gives the indices to store and the triangles expected from them. The indices must
    // read back unchanged whatever the topology; only the triangle view converts.
    struct Case
    {
        const char* name;
        MeshTopology topology;
        std::vector<int32_t> indices;
        std::vector<int32_t> triangles;
    };
    // A quad a, b, c, d is split along a-c, so 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2, 3. Lines have
    // no triangles and give an empty result without an error, as the empty log at the end
    // confirms.
    const Case cases[] = {
        {"triangles", MeshTopology::Triangles, {0, 1, 2, 2, 3, 0}, {0, 1, 2, 2, 3, 0}},
        {"quad", MeshTopology::Quads, {0, 1, 2, 3}, {0, 1, 2, 0, 2, 3}},
        {"lines", MeshTopology::Lines, {0, 1, 1, 2}, {}},
        {"none", MeshTopology::Triangles, {}, {}},
    };
    // One mesh serves all the cases, so each set must fully replace the one before; the last case
    // would otherwise still show the indices of the lines.
    Ref<ScriptMesh> mesh = NewMesh();
    Ref<System::Array<Vector3>> square = System::Array<Vector3>::New(4);
    (*square)[1] = Vector3{1, 0, 0};
    (*square)[2] = Vector3{1, 1, 0};
    (*square)[3] = Vector3{0, 1, 0};
    mesh->set_vertices(square);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<System::Array<int32_t>> given = System::Array<int32_t>::New(static_cast<int32_t>(c.indices.size()));
        for (size_t i = 0; i < c.indices.size(); ++i)
            (*given)[static_cast<int32_t>(i)] = c.indices[i];
        mesh->SetIndices(given, c.topology, 0);
        EXPECT_EQ(mesh->GetTopology(0), c.topology);
        EXPECT_EQ(Values(mesh->GetIndices(0)), c.indices);
        EXPECT_EQ(Values(mesh->GetTriangles(0)), c.triangles);
    }
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
}

TEST_F(MeshScriptTest, SubMeshMinusOneLeavesOneSubMeshAndReadsEverySubMeshInOrder)
{
    Ref<ScriptMesh> mesh = NewMesh();
    // The four positions all stay at the origin. Only their number matters here, because it makes
    // 0..3 the valid index range.
    Ref<System::Array<Vector3>> square = System::Array<Vector3>::New(4);
    mesh->set_vertices(square);
    mesh->set_subMeshCount(2);
    mesh->SetTriangles(Ints({0, 1, 2}), 0);
    mesh->SetTriangles(Ints({2, 3, 0}), 1);
    // Reading with -1 joins the sub-meshes in ascending order: 0, 1, 2 from the first, then 2, 3,
    // 0 from the second.
    EXPECT_EQ(Values(mesh->GetTriangles(-1)), (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));
    mesh->set_subMeshCount(3);
    // Writing with -1 does more than fill a sub-mesh: the three that exist collapse into one
    // holding just these indices.
    mesh->SetTriangles(Ints({3, 2, 1}), -1);
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
    EXPECT_EQ(Values(mesh->GetTriangles(0)), (std::vector<int32_t>{3, 2, 1}));

    // Four vertices allow indices up to 3, so the single 4 makes the whole array refused,
    // including its two valid entries.
    mesh->SetTriangles(Ints({0, 1, 4}), 0);
    EXPECT_TRUE(m_Log.HasEntryContaining("referencing out of bounds vertices"));
    EXPECT_EQ(Values(mesh->GetTriangles(0)), (std::vector<int32_t>{3, 2, 1})) << "a refused set changes nothing";
    // Only sub-mesh 0 is left. A bad sub-mesh index logs an error and gives an empty array; it
    // does not raise.
    EXPECT_EQ(mesh->GetIndices(5)->Length(), 0);
    EXPECT_TRUE(m_Log.HasEntryContaining("Failed getting indices. Submesh index is out of bounds"));
}

TEST_F(MeshScriptTest, ListsSetPositionsAndBothUvChannelsAndAnEmptyListEmptiesAChannel)
{
    Ref<ScriptMesh> mesh = NewMesh();
    Ref<System::Collections::Generic::List<Vector3>> positions = ScriptRuntime::New<System::Collections::Generic::List<Vector3>>();
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 0}, Vector3{0, 1, 0}})
        positions->Add(p);
    mesh->SetVertices(positions);
    ASSERT_EQ(mesh->get_vertexCount(), 4);
    Ref<System::Collections::Generic::List<Vector2>> uv = ScriptRuntime::New<System::Collections::Generic::List<Vector2>>();
    // Entry i is (0.5 * i, 1), so entry 3 is (1.5, 1) and entry 2 is (1, 1). Values above 1 must
    // come back unclamped.
    for (int32_t i = 0; i < 4; ++i)
        uv->Add(Vector2{0.5f * static_cast<float>(i), 1.0f});
    mesh->SetUVs(0, uv);
    mesh->SetUVs(1, uv);
    ASSERT_EQ(mesh->get_uv()->Length(), 4);
    EXPECT_EQ((*mesh->get_uv())[3], (Vector2{1.5f, 1.0f}));
    EXPECT_EQ((*mesh->get_uv2())[2], (Vector2{1.0f, 1.0f}));
    mesh->SetUVs(1, ScriptRuntime::New<System::Collections::Generic::List<Vector2>>());
    EXPECT_FALSE(mesh->HasVertexAttribute(VertexAttribute::TexCoord1)) << "an empty list empties the channel";
    EXPECT_TRUE(mesh->HasVertexAttribute(VertexAttribute::TexCoord0));
    // Checked before the bad indices so that the two entries counted below can only come from
    // them.
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
    // These are the nearest values on either side of the valid range 0..7.
    for (int32_t bad : {-1, 8})
        mesh->SetUVs(bad, uv);
    EXPECT_EQ(m_Log.GetEntries().size(), 2u) << "an index outside 0..7 logs and changes nothing";
    EXPECT_TRUE(m_Log.HasEntryContaining("The uv index is invalid"));
}

// A list's storage can be longer than its contents. Here it has room for 16 and holds 3, so a
// setter that went by the storage would see 16 vertices, the last 13 of them leftovers.
TEST_F(MeshScriptTest, ListsWithSpareCapacityGiveTheMeshTheirElementsOnly)
{
    using System::Collections::Generic::List;
    Ref<ScriptMesh> mesh = NewMesh();
    Ref<List<Vector3>> positions = ScriptRuntime::New<List<Vector3>>(16);
    Ref<List<Vector3>> normals = ScriptRuntime::New<List<Vector3>>(16);
    Ref<List<QuarnEngine::Vector4>> tangents = ScriptRuntime::New<List<QuarnEngine::Vector4>>(16);
    Ref<List<Vector2>> uv = ScriptRuntime::New<List<Vector2>>(16);
    Ref<List<int32_t>> triangles = ScriptRuntime::New<List<int32_t>>(16);
    for (int32_t i = 0; i < 3; ++i)
    {
        positions->Add(Vector3{static_cast<float>(i), 2.0f, 0.0f});
        normals->Add(Vector3{0.0f, 0.0f, -1.0f});
        // The w component carries the entry's number, so a misplaced tangent can be told from its
        // neighbours.
        tangents->Add(QuarnEngine::Vector4{1.0f, 0.0f, 0.0f, static_cast<float>(i)});
        uv->Add(Vector2{0.25f * static_cast<float>(i), 0.5f});
        // Stored as 2, 1, 0, which no run of default zeros or ascending order could imitate.
        triangles->Add(2 - i);
    }
    // Positions go first because they fix the vertex count that the other channels have to match
    // and the indices have to stay within.
    mesh->SetVertices(positions);
    mesh->SetNormalsFromList(normals);
    mesh->SetTangentsFromList(tangents);
    mesh->SetUVs(0, uv);
    mesh->SetTrianglesWithoutBounds(triangles, 0);
    ASSERT_EQ(mesh->get_vertexCount(), 3);
    EXPECT_EQ((*mesh->get_vertices())[2], (Vector3{2.0f, 2.0f, 0.0f}));
    ASSERT_EQ(mesh->get_normals()->Length(), 3);
    ASSERT_EQ(mesh->get_tangents()->Length(), 3);
    EXPECT_EQ((*mesh->get_tangents())[2].w, 2.0f);
    ASSERT_EQ(mesh->get_uv()->Length(), 3);
    EXPECT_EQ((*mesh->get_uv())[1], (Vector2{0.25f, 0.5f}));
    Ref<System::Array<int32_t>> stored = mesh->GetIndices(0);
    ASSERT_EQ(stored->Length(), 3);
    EXPECT_EQ((*stored)[0], 2);
    EXPECT_EQ((*stored)[2], 0);
    // A cleared list keeps its storage, yet empties the channel as an empty array does.
    uv->Clear();
    mesh->SetUVs(0, uv);
    EXPECT_FALSE(mesh->HasVertexAttribute(VertexAttribute::TexCoord0));
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
}

TEST_F(MeshScriptTest, QuadsReadAsTrianglesAndNormalsAreAreaWeighted)
{
    Ref<ScriptMesh> mesh = NewMesh();
    // Two quads sharing the edge 1-2: a flat unit square in z = 0 and a 2x1 one folded up along x = 1,
    // so the shared vertices' normals lean towards the larger (twice the area) face.
    Ref<System::Collections::Generic::List<Vector3>> positions = ScriptRuntime::New<System::Collections::Generic::List<Vector3>>();
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 0}, Vector3{0, 1, 0}, Vector3{1, 0, 2},
                      Vector3{1, 1, 2}})
        positions->Add(p);
    mesh->SetVertices(positions);
    Ref<System::Array<int32_t>> quads = System::Array<int32_t>::New(8);
    // The second quad runs 1, 4, 5, 2 and so shares vertices 1 and 2 with the first, which is what
    // mixes the two face normals there.
    const int32_t order[8] = {0, 1, 2, 3, 1, 4, 5, 2};
    for (int32_t i = 0; i < 8; ++i)
        (*quads)[i] = order[i];
    mesh->SetIndices(quads, MeshTopology::Quads, 0);
    std::vector<int32_t> triangles;
    // The split follows each quad in turn: the second, 1, 4, 5, 2, becomes 1, 4, 5 and 1, 5, 2.
    // Vertex 1 is therefore in two folded triangles but only one flat one, which sets the weights
    // checked below.
    Ref<System::Array<int32_t>> read = mesh->get_triangles();
    for (int32_t i = 0; i < read->Length(); ++i)
        triangles.push_back((*read)[i]);
    EXPECT_EQ(triangles, (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2}));

    mesh->RecalculateNormals();
    Ref<System::Array<Vector3>> normals = mesh->get_normals();
    ASSERT_EQ(normals->Length(), 6);
    const Vector3 n0 = (*normals)[0];
    // Vertex 0 belongs to the flat quad alone, so nothing tilts its normal.
    EXPECT_NEAR(n0.z, 1.0f, 1e-6f);
    // Vertex 1: one triangle of the flat quad adds (0, 0, 1); both of the folded quad's add (-2, 0, 0)
    // each: (-4, 0, 1) normalised.
    const Vector3 n1 = (*normals)[1];
    // The sum (-4, 0, 1) has length sqrt(16 + 1).
    const float length = std::sqrt(17.0f);
    EXPECT_NEAR(n1.x, -4.0f / length, 1e-5f);
    EXPECT_NEAR(n1.y, 0.0f, 1e-6f);
    EXPECT_NEAR(n1.z, 1.0f / length, 1e-5f);
    // Vertex 4 is in a single folded triangle, whose (-2, 0, 0) normalises to (-1, 0, 0).
    EXPECT_NEAR((*normals)[4].x, -1.0f, 1e-6f);

    mesh->RecalculateBounds();
    const AABB& bounds = GetNativeOfScriptObject<::Mesh>(mesh.Get()).GetBounds();
    // The positions span z from 0 to 2, so the centre is 1, and the extent, being half the size,
    // is also 1.
    EXPECT_NEAR(bounds.m_Center.z, 1.0f, 1e-6f);
    EXPECT_NEAR(bounds.m_Extent.z, 1.0f, 1e-6f);
}
TEST_F(MeshScriptTest, ChannelRowsReachTheMeshSettersAndAnUnreadableMeshRefusesThem)
{
    Ref<ScriptMesh> mesh = NewMesh();
    mesh->set_vertices(Triangle());
    Ref<System::Array<Vector3>> normals = System::Array<Vector3>::New(3);
    (*normals)[2] = Vector3{0, 0, 1};
    mesh->set_normals(normals);
    Ref<System::Array<QuarnEngine::Vector4>> tangents = System::Array<QuarnEngine::Vector4>::New(3);
    (*tangents)[1] = QuarnEngine::Vector4{1, 0, 0, -1};
    mesh->set_tangents(tangents);
    EXPECT_EQ((*mesh->get_normals())[2], (Vector3{0, 0, 1}));
    EXPECT_EQ((*mesh->get_tangents())[1].w, -1.0f);
    // Two tangents for three vertices. The earlier tangents must survive, which the w of -1 read
    // below proves.
    mesh->set_tangents(System::Array<QuarnEngine::Vector4>::New(2));
    EXPECT_TRUE(m_Log.HasEntryContaining(
        "Mesh.tangents is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."));
    EXPECT_EQ((*mesh->get_tangents())[1].w, -1.0f) << "a refused set changes nothing";

    // Indices without bounds (flags 36) leave the sub-mesh's box; with bounds (flags 4) it is recalculated.
    ScriptingObjectPtr self = mesh.Get();
    // The reference follows the live mesh, so the checks below see each change without fetching it
    // again.
    const ::Mesh& native = GetNativeOfScriptObject<::Mesh>(self);
    // The call without bounds has to come first. The box is still at its default then, whereas
    // after the other call it would already be filled and an untouched box could not be told from
    // a recalculated one.
    MeshBindings::SetIndicesImpl(self, 0, static_cast<int32_t>(MeshTopology::Triangles), Ints({0, 1, 2})->Object(), 3,
                                 false, 0);
    EXPECT_EQ(native.GetSubMesh(0).localAABB, AABB());
    MeshBindings::SetIndicesImpl(self, 0, static_cast<int32_t>(MeshTopology::Triangles), Ints({0, 1, 2})->Object(), 3,
                                 true, 0);
    // The triangle covers 0..1 in x and y and is flat in z, hence centre (0.5, 0.5, 0) and half
    // size (0.5, 0.5, 0).
    EXPECT_EQ(native.GetSubMesh(0).localAABB, AABB(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0)));

    // Emptied so that the message looked for below can only come from the refused set, not from
    // the steps above.
    m_Log.Clear();
    MeshBindings::UploadMeshDataImpl(self, true);
    // On a readable mesh an empty array would remove the channel, so finding the normals still
    // present shows that the call never got that far.
    mesh->set_normals(System::Array<Vector3>::New(0));
    EXPECT_TRUE(m_Log.HasEntryContaining("Not allowed to access normals on mesh"));
    EXPECT_TRUE(native.GetSharedMeshData().m_VertexData.HasChannel(::VertexAttribute::Normal))
        << "the access check stops the row before the mesh";
}

namespace
{
QuarnEngine::Matrix4x4 Translation(float x)
{
    QuarnEngine::Matrix4x4 m = QuarnEngine::Matrix4x4::get_identity();
    // Row 0 of the last column holds the x offset; the rest stays identity, so points move along x
    // only.
    m.m03 = x;
    return m;
}

// A unit quad, two triangles, with a two-component UV0.
Ref<ScriptMesh> QuadMesh(Ref<ScriptMesh> mesh)
{
    Ref<System::Array<Vector3>> points = System::Array<Vector3>::New(4);
    (*points)[1] = Vector3{1, 0, 0};
    (*points)[2] = Vector3{1, 1, 0};
    (*points)[3] = Vector3{0, 1, 0};
    mesh->set_vertices(points);
    // Only vertex 2 gets a texture coordinate other than (0, 0), so the tests look at entry 2 to
    // tell real data from defaults.
    Ref<System::Array<Vector2>> uv = System::Array<Vector2>::New(4);
    (*uv)[2] = Vector2{1, 1};
    mesh->set_uv(uv);
    mesh->SetTriangles(Ints({0, 1, 2, 0, 2, 3}), 0);
    // Returns the mesh it was given, now filled, so that a call can wrap NewMesh directly.
    return mesh;
}
} // namespace

TEST_F(MeshScriptTest, ChannelsReadOutConvertedAndMinusOneIsNoChannel)
{
    Ref<ScriptMesh> mesh = QuadMesh(NewMesh());
    ScriptingObjectPtr self = mesh.Get();
    // The value -1 names no channel and is answered with false even though the mesh has data.
    EXPECT_FALSE(MeshBindings::HasChannel(self, -1));

    // UV0 stored with two components reads as Vector3 with z = 0.
    Ref<System::Collections::Generic::List<Vector3>> uvs = ScriptRuntime::New<System::Collections::Generic::List<Vector3>>();
    mesh->GetUVs(0, uvs);
    ASSERT_EQ(uvs->Count(), 4);
    EXPECT_EQ((*uvs)[2], (Vector3{1, 1, 0}));
    // The list still holds the four values read above, so zeros in entry 2 prove that it was
    // refilled and not just left alone.
    mesh->GetUVs(3, uvs);
    ASSERT_EQ(uvs->Count(), 4) << "a missing set reads as zeros";
    EXPECT_EQ((*uvs)[2], (Vector3{0, 0, 0}));

    // Float colours come out packed; packed colours come out as k / 255.
    Ref<System::Array<Color>> colors = System::Array<Color>::New(4);
    (*colors)[1] = Color{1.0f, 0.5f, 0.0f, 1.0f};
    mesh->set_colors(colors);
    const int32_t kColor = static_cast<int32_t>(VertexAttribute::Color);
    // The same channel is asked for in two forms: format 1 here gives four bytes per vertex, while
    // format 0 further down gives floats. The element size of 4 passed below is the size of one
    // packed colour.
    ScriptingArrayPtr packed = MeshBindings::GetAllocArrayFromChannelImpl(self, kColor, 1, 4);
    ASSERT_EQ(ScriptingArrayLength(packed), 4);
    const ColorRGBA32 second = *static_cast<const ColorRGBA32*>(ScriptingArrayGetElementAddress(packed, 4, 1));
    // Half of 255 is 127.5, which rounds up to 128 when packed.
    EXPECT_EQ(second, ColorRGBA32(255, 128, 0, 255));
    const ColorRGBA32 bytes[4] = {ColorRGBA32(51, 0, 0, 255), ColorRGBA32(0, 0, 0, 0), ColorRGBA32(0, 0, 0, 0),
                                  ColorRGBA32(0, 0, 0, 0)};
    // Replaces the float colours with packed ones, so the next read has to convert the other way:
    // 51 becomes 51 / 255 = 0.2 and 255 becomes exactly 1.
    GetNativeOfScriptObject<::Mesh>(self).SetColors32(bytes, 4);
    ScriptingArrayPtr floats = System::Array<Color>::New(4)->Object();
    MeshBindings::GetArrayFromChannelImpl(self, kColor, 0, 4, floats);
    const Color first = *static_cast<const Color*>(ScriptingArrayGetElementAddress(floats, sizeof(Color), 0));
    EXPECT_EQ(first.r, 51.0f / 255.0f);
    EXPECT_EQ(first.a, 1.0f);

    // An array shorter than the vertex count is refused and left as it was.
    ScriptingArrayPtr shorter = System::Array<Vector3>::New(2)->Object();
    MeshBindings::GetArrayFromChannelImpl(self, static_cast<int32_t>(VertexAttribute::Position), 0, 3, shorter);
    EXPECT_TRUE(m_Log.HasEntryContaining("fewer than the 4 vertices"));
    // The dimension asked for is 5, and the result is null, not an empty array, so callers of this
    // native must check for it.
    EXPECT_EQ(MeshBindings::GetAllocArrayFromChannelImpl(self, static_cast<int32_t>(VertexAttribute::Position), 0, 5),
              nullptr)
        << "no array for another dimension";
}

// Runs the same three quads through CombineMeshes and through the batching helper, then uses the
// first result as the reference for the second. Placement and order must match in both inputs or
// the comparison means nothing.
TEST_F(MeshScriptTest, StaticBatchingHalvesMakeTheMeshACombineOfTheSameInstancesMakes)
{
    Ref<ScriptMesh> meshes[3] = {QuadMesh(NewMesh()), QuadMesh(NewMesh()), QuadMesh(NewMesh())};
    // The same instances through the script's CombineMeshes.
    Ref<System::Array<QuarnEngine::CombineInstance>> combine = System::Array<QuarnEngine::CombineInstance>::New(3);
    Ref<System::Array<QuarnEngine::MeshSubsetCombineUtility::MeshInstance>> records =
        System::Array<QuarnEngine::MeshSubsetCombineUtility::MeshInstance>::New(3);
    Ref<System::Array<QuarnEngine::MeshSubsetCombineUtility::SubMeshInstance>> subMeshes =
        System::Array<QuarnEngine::MeshSubsetCombineUtility::SubMeshInstance>::New(3);
    const QuarnEngine::Vector4 identity{1, 1, 0, 0};
    for (int32_t i = 0; i < 3; ++i)
    {
        // Instance i is moved to x = 2 * i in all three records. The sub-mesh record also needs
        // where its vertices begin in the combined mesh: with four per quad that is 4 * i, so 0, 4
        // and 8.
        const int32_t id = meshes[i]->GetInstanceID();
        (*combine)[i] = {id, 0, Translation(2.0f * i), identity, identity};
        (*records)[i] = {id, 0, 0, Translation(2.0f * i), identity, identity};
        (*subMeshes)[i] = {id, 4 * i, 0, 0, Translation(2.0f * i)};
    }
    Ref<ScriptMesh> expected = NewMesh();
    expected->CombineMeshes(combine, false, true, true);
    // Three quads of four vertices each. The check stops the test on failure because vertex 9 is
    // read further down.
    ASSERT_EQ(expected->get_vertexCount(), 12);

    // The first half builds the mesh with its combined vertices; the second half takes that mesh
    // and adds the indices, so the two cannot change places.
    Ref<ScriptMesh> batch =
        QuarnEngine::StaticBatchingHelper::InternalCombineVertices(records, SCRIPT_STR("Batch"));
    ASSERT_FALSE(batch.IsNull());
    // The helper created this mesh, so it needs its own Keep, as the filter's copy did.
    Keep(&GetNativeOfScriptObject<::Mesh>(batch.Get()));
    const ::Mesh& made = GetNativeOfScriptObject<::Mesh>(batch.Get());
    const ::Mesh& reference = GetNativeOfScriptObject<::Mesh>(expected.Get());
    EXPECT_STREQ(made.GetName(), "Batch");
    EXPECT_EQ(made.GetVertexCount(), reference.GetVertexCount());
    // Vertex 9 is the second corner of the third quad, (1, 0, 0) moved by 4 to (5, 0, 0), so both
    // the order and the transform have to be right. Positions are compared here because by the end
    // of the test the batch is no longer readable.
    EXPECT_EQ(made.GetVertices()[9], reference.GetVertices()[9]);
    QuarnEngine::StaticBatchingHelper::InternalCombineIndices(subMeshes, batch);
    // Stops the test on a mismatch, since the loop uses one count to index the sub-meshes of both.
    ASSERT_EQ(made.GetSubMeshCount(), reference.GetSubMeshCount());
    for (int32_t s = 0; s < made.GetSubMeshCount(); ++s)
    {
        SCOPED_TRACE(s);
        EXPECT_EQ(made.GetSubMesh(s).firstVertex, reference.GetSubMesh(s).firstVertex);
        EXPECT_EQ(made.GetSubMesh(s).vertexCount, reference.GetSubMesh(s).vertexCount);
        EXPECT_EQ(made.GetSubMesh(s).indexCount, reference.GetSubMesh(s).indexCount);
    }
    EXPECT_FALSE(made.GetIsReadable()) << "the batch keeps only what draws need";

    // A null record array counts as empty: no mesh.
    EXPECT_TRUE(QuarnEngine::StaticBatchingHelper::InternalCombineVertices(nullptr, SCRIPT_STR("None"))
                    .IsNull());
}
} // namespace MeshScriptTests
