// Mesh combining: the edge cases as one table of combines (merged quads and their offsets, a mirroring
// matrix's reversed order, a mesh without normals beside one with, UV1 from UV0 under a lightmap
// scale-offset, a mesh combined into itself), one sub-mesh per instance with skin data concatenated,
// the refusals' messages, and the static batch's two halves over records naming meshes by ID.
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace MeshCombinerTestsCpp
{
class MeshCombinerTest : public GraphicsObjectTest
{
public: // the case table's builders reach them through the fixture

    // A unit quad at x offset, two triangles (0 1 2, 0 2 3), with normals (0, 0, 1) when asked.
    Mesh& Quad(float x, bool normals = true, bool uv0 = false)
    {
        Mesh& mesh = MakeLoose<Mesh>();
        // The corners run (0, 0), (1, 0), (1, 1), (0, 1) from x, so vertex 1 is the one that shows
        // a change in x and vertex 2 the one that differs in both axes.
        const Vector3f positions[] = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
        mesh.SetVertices(positions, 4);
        if (normals)
        {
            const Vector3f n[] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
            mesh.SetNormals(n, 4);
        }
        if (uv0)
        {
            const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
            mesh.SetUv(0, uvs, 2, 4);
        }
        // Indices come after the vertices, because SetIndices refuses an index that has no vertex
        // yet.
        const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        mesh.SetIndices(indices, 6, 0, MeshTopology::Triangles);
        return mesh;
    }
    // Sets the mesh alone. Transform, sub-mesh index, second mesh and lightmap scale-offset keep
    // their defaults until a test changes them. The instance holds a plain pointer, so the mesh
    // has to outlive the combine.
    static MeshCombineInstance Instance(Mesh& mesh)
    {
        MeshCombineInstance instance;
        instance.mesh = &mesh;
        return instance;
    }
    // The indices come back counted from the mesh's first vertex, so the second quad of a combined
    // mesh reads 4 5 6 4 6 7. They are copied to a std::vector to compare directly with the
    // expected lists.
    static std::vector<uint32_t> Triangles(const Mesh& mesh, int32_t subMesh)
    {
        dynamic_array<uint32_t> out(kMemTempAlloc);
        mesh.GetTriangles(out, subMesh, true);
        return std::vector<uint32_t>(out.begin(), out.end());
    }
    // T has to be exactly dimension floats in size, as Vector3f is with 3 and Vector2f with 2: the
    // buffer is sized in T while GetChannel fills it with that many floats for each vertex.
    template <class T> static std::vector<T> Channel(const Mesh& mesh, VertexAttribute channel, uint8_t dimension)
    {
        std::vector<T> out(static_cast<size_t>(mesh.GetVertexCount()));
        mesh.GetChannel(channel, {static_cast<uint8_t>(VertexFormat::Float32), dimension}, out.data());
        return out;
    }
};
} // namespace MeshCombinerTestsCpp

using namespace MeshCombinerTestsCpp;

TEST_F(MeshCombinerTest, CombinesTheEdgeCasesAsTheTableSays)
{
    // One row of the table. An empty triangles list leaves the indices unchecked, a null check
    // adds nothing, and a null logged means that the combine has to stay silent.
    struct Case
    {
        const char* name;
        // The builder is given the target as well, so that a row can put the target among its own
        // inputs.
        std::function<void(MeshCombinerTest&, Mesh& target, dynamic_array<MeshCombineInstance>& in)> build;
        bool useMatrices;
        int32_t vertexCount;
        std::vector<uint32_t> triangles;
        std::function<void(const Mesh& target)> check;
        const char* logged;
    };
    const Case cases[] = {
        {"two quads merged",
         [](MeshCombinerTest& t, Mesh&, dynamic_array<MeshCombineInstance>& in) {
             // The second quad's indices move up by the four vertices before it: 0 1 2 0 2 3
             // becomes 4 5 6 4 6 7.
             in.push_back(Instance(t.Quad(0)));
             in.push_back(Instance(t.Quad(2)));
         },
         true, 8, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, nullptr, nullptr},
        {"mirroring transform reverses the order",
         [](MeshCombinerTest& t, Mesh&, dynamic_array<MeshCombineInstance>& in) {
             // A scale of (-1, 1, 1) has determinant -1 and turns every triangle's winding round.
             // Reading the list 0 1 2 0 2 3 backwards gives 3 2 0 2 1 0, which restores the
             // facing. Vertex 1 moves from (1, 0, 0) to (-1, 0, 0).
             MeshCombineInstance mirrored = Instance(t.Quad(0));
             mirrored.transform.SetScale(Vector3f(-1, 1, 1));
             in.push_back(mirrored);
         },
         true, 4, {3, 2, 0, 2, 1, 0},
         [](const Mesh& target) {
             EXPECT_EQ(Channel<Vector3f>(target, VertexAttribute::Position, 3)[1], Vector3f(-1, 0, 0));
         },
         nullptr},
        {"a mesh without normals beside one with",
         [](MeshCombinerTest& t, Mesh&, dynamic_array<MeshCombineInstance>& in) {
             MeshCombineInstance bare = Instance(t.Quad(0, false));
             bare.transform.SetScale(Vector3f(2, 3, 4)); // never touches the fixed normal
             in.push_back(bare);
             MeshCombineInstance turned = Instance(t.Quad(2));
             // The inverse transpose takes (0, 0, 1) to (0, 0, -0.5), and normalising gives (0, 0,
             // -1). Without that last step the normal would be half as long.
             turned.transform.SetScale(Vector3f(1, 1, -2)); // non-uniform: inverse transpose, renormalised
             in.push_back(turned);
         },
         true, 8, {},
         [](const Mesh& target) {
             const std::vector<Vector3f> normals = Channel<Vector3f>(target, VertexAttribute::Normal, 3);
             // Vertices 0 to 3 belong to the quad without normals. The channel exists because the
             // other quad has one, so these four are filled with (0, 1, 0); vertex 4 begins the
             // turned quad.
             EXPECT_EQ(normals[0], Vector3f(0, 1, 0));
             EXPECT_EQ(normals[3], Vector3f(0, 1, 0));
             EXPECT_EQ(normals[4], Vector3f(0, 0, -1));
         },
         nullptr},
        {"UV1 from UV0 and (0.5, 0.5, 0.25, 0)",
         [](MeshCombinerTest& t, Mesh&, dynamic_array<MeshCombineInstance>& in) {
             MeshCombineInstance lit = Instance(t.Quad(0, true, true));
             // The first two numbers scale and the last two offset: UV0 (1, 1) at vertex 2 gives
             // (0.5 + 0.25, 0.5 + 0) = (0.75, 0.5), and (0, 0) at vertex 0 gives the bare offset.
             lit.lightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.25f, 0.0f);
             in.push_back(lit);
         },
         false, 4, {0, 1, 2, 0, 2, 3},
         [](const Mesh& target) {
             // A failed ASSERT returns from this lambda only, which keeps the reads below from
             // running without the channel; the loop then goes on.
             ASSERT_TRUE(target.GetSharedMeshData().m_VertexData.HasChannel(VertexAttribute::UV1));
             const std::vector<Vector2f> uv1 = Channel<Vector2f>(target, VertexAttribute::UV1, 2);
             EXPECT_EQ(uv1[0], Vector2f(0.25f, 0.0f));
             EXPECT_EQ(uv1[2], Vector2f(0.75f, 0.5f));
             EXPECT_EQ(Channel<Vector2f>(target, VertexAttribute::UV0, 2)[2], Vector2f(1, 1)) << "UV0 unchanged";
         },
         nullptr},
        {"into itself",
         [](MeshCombinerTest& t, Mesh& target, dynamic_array<MeshCombineInstance>& in) {
             // A valid quad stands before the target, so the unchanged three vertices show that
             // the whole combine is refused and not just the one instance.
             in.push_back(Instance(t.Quad(5)));
             in.push_back(Instance(target));
         },
         true, 3, {0, 1, 2},
         [](const Mesh& target) {
             EXPECT_EQ(Channel<Vector3f>(target, VertexAttribute::Position, 3)[1], Vector3f(1, 0, 0)) << "unchanged";
         },
         "Cannot combine into a mesh that is also in the CombineInstances input: Target"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& target = MakeLoose<Mesh>();
        target.SetName("Target");
        // The target starts with content of its own. A combine that goes through has to replace
        // these three vertices, and one that is refused has to leave them.
        const Vector3f triangle[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        target.SetVertices(triangle, 3);
        const uint32_t indices[] = {0, 1, 2};
        target.SetIndices(indices, 3, 0, MeshTopology::Triangles);
        dynamic_array<MeshCombineInstance> in(kMemTempAlloc);
        c.build(*this, target, in);
        // Opened after the builder has run, so that only messages from the combine itself are
        // counted.
        LogCapture log;
        // The third argument set to true merges all instances into one sub-mesh; the test below
        // passes false and gets one for each instance.
        CombineMeshes(in, target, true, c.useMatrices);
        EXPECT_EQ(target.GetVertexCount(), c.vertexCount);
        EXPECT_STREQ(target.GetName(), "Target");
        ASSERT_EQ(target.GetSubMeshCount(), 1);
        if (!c.triangles.empty())
            EXPECT_EQ(Triangles(target, 0), c.triangles);
        if (c.check)
            c.check(target);
        if (c.logged != nullptr)
            EXPECT_TRUE(log.HasEntryContaining(c.logged));
        else
            EXPECT_TRUE(log.GetEntries().empty());
    }
}

TEST_F(MeshCombinerTest, OneSubMeshPerInstanceAndSkinDataFollowsTheBindPoses)
{
    Mesh& first = Quad(0);
    Mesh& second = Quad(2);
    // One pose goes to the first mesh and two to the second. The different counts make a wrong
    // offset visible, and the combined mesh has to hold 1 + 2 = 3.
    const Matrix4x4f poses[2];
    first.SetBindPoses(poses, 1);
    second.SetBindPoses(poses, 2);
    // Only the second mesh is skinned, with every vertex fully on its bone 1. The first has a bind
    // pose but neither weights nor name hashes, so the combine has to fill in for it.
    BoneWeights4 weights[4];
    for (BoneWeights4& w : weights)
    {
        w.weight[0] = 1.0f;
        w.boneIndex[0] = 1;
    }
    second.SetBoneWeights(weights, 4);
    const uint32_t hashes[] = {11, 22};
    second.SetBoneNameHashes(hashes, 2);
    // Only the first mesh has a root bone hash, and the combined mesh is expected to carry it.
    first.SetRootBoneNameHash(7);

    Mesh& target = MakeLoose<Mesh>();
    dynamic_array<MeshCombineInstance> in(kMemTempAlloc);
    in.push_back(Instance(first));
    in.push_back(Instance(second));
    CombineMeshes(in, target, false, false);
    ASSERT_EQ(target.GetSubMeshCount(), 2);
    EXPECT_EQ(Triangles(target, 1), (std::vector<uint32_t>{4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(target.GetSubMesh(1).firstVertex, 4u);
    EXPECT_EQ(target.GetSubMesh(1).vertexCount, 4u);
    EXPECT_EQ(target.GetSharedMeshData().m_BindPoses.size(), 3u);
    EXPECT_EQ(std::vector<uint32_t>(target.GetBoneNameHashes().begin(), target.GetBoneNameHashes().end()),
              (std::vector<uint32_t>{0, 11, 22})) << "a mesh without hashes adds zeros";
    EXPECT_EQ(target.GetRootBoneNameHash(), 7u);
    // Acquiring takes a reference that the Release at the end gives back. The weights pointer read
    // in between belongs to this data and is not used after that.
    SharedMeshData* data = target.AcquireSharedMeshData();
    size_t size = 0;
    const BoneWeights4* combined = static_cast<const BoneWeights4*>(data->GetBoneWeights(4, size));
    // The size is in bytes and covers all eight vertices, so the unskinned first quad has records
    // too: entries 0 to 3 are its own, and entry 5 is the second quad's vertex 1.
    ASSERT_EQ(size, 8 * sizeof(BoneWeights4));
    EXPECT_EQ(combined[0].weight[0], 0.0f) << "no skin: weights 0";
    EXPECT_EQ(combined[5].boneIndex[0], 2u) << "bone 1 after the first mesh's one pose";
    data->Release();
}

TEST_F(MeshCombinerTest, RefusalsAndSkippedInstancesAreLogged)
{
    Mesh& target = MakeLoose<Mesh>();
    target.SetName("Locked");
    target.SetIsReadable(false);
    dynamic_array<MeshCombineInstance> in(kMemTempAlloc);
    // The input is valid, so the refusal below can only come from the target.
    in.push_back(Instance(Quad(0)));
    {
        LogCapture log;
        CombineMeshes(in, target, true, true);
        EXPECT_TRUE(log.HasEntryContaining("Cannot combine into mesh that does not allow access: Locked"));
        EXPECT_EQ(target.GetVertexCount(), 0);
    }
    // With the target open again, the second half covers instances that are skipped one by one,
    // each with its own message.
    target.SetIsReadable(true);
    Mesh& hidden = Quad(0);
    hidden.SetName("Hidden");
    hidden.SetIsReadable(false);
    in.clear();
    in.push_back(MeshCombineInstance{});
    MeshCombineInstance badSubMesh = Instance(Quad(0));
    // A quad has a single sub-mesh, so index 3 is out of range.
    badSubMesh.subMeshIndex = 3;
    in.push_back(badSubMesh);
    in.push_back(Instance(hidden));
    MeshCombineInstance mismatched = Instance(Quad(0));
    Mesh& triangle = MakeLoose<Mesh>();
    const Vector3f points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.SetVertices(points, 3);
    triangle.SetName("Small");
    // The second mesh has to match its mesh vertex for vertex, and three vertices against the
    // quad's four do not.
    mismatched.secondMesh = &triangle;
    in.push_back(mismatched);
    LogCapture log;
    CombineMeshes(in, target, true, true);
    EXPECT_TRUE(log.HasEntryContaining("Combine mesh instance 0 is null."));
    EXPECT_TRUE(log.HasEntryContaining("Submesh index 3 is invalid for mesh ."));
    EXPECT_TRUE(log.HasEntryContaining("Cannot combine mesh that does not allow access: Hidden"));
    // The colon tells this message, for the mismatched second mesh, from the one about access
    // above.
    EXPECT_TRUE(log.HasEntryContaining("Cannot combine mesh: "));
    EXPECT_EQ(target.GetVertexCount(), 0) << "no valid instance: no vertices";
    // With every instance skipped the combine still goes through and leaves one sub-mesh, as a new
    // mesh has.
    EXPECT_EQ(target.GetSubMeshCount(), 1);
}

TEST_F(MeshCombinerTest, StaticBatchHalvesBuildOneMeshFromRecords)
{
    Mesh& a = Quad(0);
    Mesh& b = Quad(0);
    Mesh& colours = MakeLoose<Mesh>(); // b's additional vertex stream: positions at 0 and colours
    // All four positions are zero, so the stream shows whether it replaces b's own: vertex 5,
    // which is b's corner 1, lands at (20, 0, 0) and not at (21, 0, 0).
    const Vector3f positions[4] = {};
    colours.SetVertices(positions, 4);
    const ColorRGBA32 red[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255),
                                ColorRGBA32(255, 0, 0, 255)};
    colours.SetColors32(red, 4);

    dynamic_array<StaticBatchMeshRecord> meshes(kMemTempAlloc);
    StaticBatchMeshRecord ra{};
    ra.meshID = a.GetInstanceID();
    ra.transform.SetTranslate(Vector3f(10, 0, 0));
    // Scale 1 and offset 0 leave lightmap coordinates as they are.
    ra.lightmapScaleOffset = ra.realtimeLightmapScaleOffset = Vector4f(1, 1, 0, 0);
    StaticBatchMeshRecord rb = ra;
    rb.meshID = b.GetInstanceID();
    rb.additionalVertexStreamsID = colours.GetInstanceID();
    rb.transform.SetTranslate(Vector3f(20, 0, 0));
    StaticBatchMeshRecord gone = ra;
    // An ID of 0 names no mesh. This record stands between the two others to show that it takes up
    // no vertices: b still begins at vertex 4, and the total is 8.
    gone.meshID = 0;
    meshes.push_back(ra);
    meshes.push_back(gone);
    meshes.push_back(rb);
    Mesh* combined = StaticBatching::CombineVertices(meshes, core::string("Batch"));
    ASSERT_NE(combined, nullptr);
    // The combine made this mesh, not MakeLoose, so it is handed to the fixture here.
    Keep(combined);
    EXPECT_STREQ(combined->GetName(), "Batch");
    ASSERT_EQ(combined->GetVertexCount(), 8);
    const std::vector<Vector3f> moved = Channel<Vector3f>(*combined, VertexAttribute::Position, 3);
    EXPECT_EQ(moved[0], Vector3f(10, 0, 0));
    EXPECT_EQ(moved[1], Vector3f(11, 0, 0));
    EXPECT_EQ(moved[5], Vector3f(20, 0, 0)) << "the second mesh's channels take the place of the mesh's, positions too";
    std::vector<ColorRGBA32> packed(8);
    // Four UNorm8 values are the layout of one ColorRGBA32, so the packed colours are read without
    // conversion to floats.
    combined->GetChannel(VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4}, packed.data());
    EXPECT_EQ(packed[0], ColorRGBA32(255, 255, 255, 255)) << "no colours: white";
    EXPECT_EQ(packed[4], ColorRGBA32(255, 0, 0, 255)) << "from the second mesh";

    // Each record gives a mesh's ID and the combined vertex where that mesh begins: 4 for b, 0 for
    // a. Listing b first shows that sub-meshes follow the order of these records and not that of
    // the vertices. The vertex half has to run before, since the offsets refer to its result.
    dynamic_array<StaticBatchSubMeshRecord> subMeshes(kMemTempAlloc);
    subMeshes.push_back({b.GetInstanceID(), 4, 0, 0, Matrix4x4f()});
    subMeshes.push_back({a.GetInstanceID(), 0, 0, 0, Matrix4x4f()});
    StaticBatching::CombineIndices(subMeshes, *combined);
    ASSERT_EQ(combined->GetSubMeshCount(), 2);
    EXPECT_EQ(Triangles(*combined, 0), (std::vector<uint32_t>{4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(Triangles(*combined, 1), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

    dynamic_array<StaticBatchMeshRecord> none(kMemTempAlloc);
    EXPECT_EQ(StaticBatching::CombineVertices(none, core::string("Empty")), nullptr);
}
