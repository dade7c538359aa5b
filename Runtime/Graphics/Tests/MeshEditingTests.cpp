// Mesh editing and queries: growing and replacing positions, the channel setters' count rules, index writes
// per sub-mesh with their flags, triangles of every topology, primitive counts, the sub-mesh count, normals,
// bone weights and bounds; every writer's copy on write, dirty bits and messages; every refusal's message.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Graphics/Tests/MeshTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace MeshEditingTestsCpp
{
// The mesh messages a user (a loose mesh standing in for a renderer) received, in order.
std::vector<std::string>& Received()
{
    // The callbacks and the tests share this one list, since a message callback has no fixture to
    // write to. It outlives each test, so SetUp empties it before a test starts and Listen empties
    // it again once a user is linked; without that, messages from an earlier test or from building
    // the mesh would be compared too.
    static std::vector<std::string> received;
    return received;
}
// Keeps the message's name only and ignores which object heard it. Because the names land in one
// list in order of arrival, a comparison with Received() checks how many messages came and in
// which order, so a mesh that tells its users twice fails just as one that tells them nothing.
void OnModify(Object*, int32_t, MessageData*)
{
    Received().push_back("OnDidModifyMesh");
}
void OnBounds(Object*, int32_t, MessageData*)
{
    Received().push_back("OnDidModifyMeshBounds");
}

// Hands the tests meshes made with MakeLoose and, through Listen, users that record what a mesh
// tells them. The helpers Positions, Triangles, Indices and Square are thin wrappers over the
// mesh's own calls, so a test can state a whole mesh as a few literals.
class MeshEditingTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        // gtest builds a new fixture object for each test, while the handler and its table stay.
        // The static flag therefore keeps the two callbacks from being registered again at the
        // second test. ResolveCallbacks comes after both registrations, so it works on the
        // complete pair.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            MessageHandler& handler = GetMessageHandler();
            handler.RegisterMessageCallback(Mesh::GetTypeStatic(), kOnDidModifyMesh, &OnModify, nullptr);
            handler.RegisterMessageCallback(Mesh::GetTypeStatic(), kOnDidModifyMeshBounds, &OnBounds, nullptr);
            handler.ResolveCallbacks();
        }
        // Runs for each test, also when the registration above is skipped, so that a test which
        // never calls Listen can still claim that nothing was received.
        Received().clear();
    }
    void TearDown() override
    {
        // The order matters: each node is unlinked from its mesh while both exist, then the nodes
        // are freed by the clear, and the base TearDown runs last. Freeing the nodes first would
        // leave the meshes linked to dead memory, and running the base first could leave the raw
        // mesh pointers in m_Users dangling.
        for (auto& [mesh, node] : m_Users)
            mesh->RemoveObjectUser(*node);
        m_Users.clear();
        GraphicsObjectTest::TearDown();
    }
    // Links a user to the mesh and forgets what it heard before.
    void Listen(Mesh& mesh)
    {
        // The node lives behind a unique_ptr because the mesh is handed a reference to it. When a
        // second Listen makes the vector grow, only the pointers move and the linked node keeps
        // its address; nodes stored by value would move out from under the mesh.
        m_Users.emplace_back(&mesh, std::make_unique<MeshUserNode>());
        // The owner is itself a Mesh since the two callbacks are registered for the Mesh type. It
        // is a separate object from the mesh being edited, so what is recorded is what the edited
        // mesh sends to a user.
        m_Users.back().second->owner = &MakeLoose<Mesh>();
        mesh.AddObjectUser(*m_Users.back().second);
        // Comes last, so that only what the code after Listen does is recorded. Tests build their
        // mesh first, call Listen, and then make the one edit whose messages they compare.
        Received().clear();
    }
    static void Positions(Mesh& mesh, const std::vector<Vector3f>& positions)
    {
        // Replaces the whole position array. Whether the count equals the present one decides much
        // of what follows: the same count keeps the stored bounds, and another count lays out the
        // vertices anew and recalculates them.
        mesh.SetVertices(positions.data(), positions.size());
    }
    static std::vector<uint32_t> Triangles(const Mesh& mesh, int32_t subMesh)
    {
        // Passes true where Indices passes false. The difference shows once a sub-mesh has a base
        // vertex: indices 0, 1, 2 written with base vertex 1 are read back here as 1, 2, 3. Quads
        // and strips also come out as separate triangles, while lines and points give an empty
        // list and a log entry.
        dynamic_array<uint32_t> out(kMemTempAlloc);
        mesh.GetTriangles(out, subMesh, true);
        return std::vector<uint32_t>(out.begin(), out.end());
    }
    static std::vector<uint32_t> Indices(const Mesh& mesh, int32_t subMesh)
    {
        // Reads the index list as the sub-mesh holds it, in its own topology, so a strip of five
        // comes back as five values. The values are 32-bit whatever the mesh's index format, which
        // lets one expected list serve both widths.
        dynamic_array<uint32_t> out(kMemTempAlloc);
        mesh.GetIndices(out, subMesh, false);
        return std::vector<uint32_t>(out.begin(), out.end());
    }
    static std::vector<Vector3f> Square(float z = 0)
    {
        // The corners run counter-clockwise seen from +z: (0,0), (1,0), (1,1), (0,1). Triangles 0
        // 1 2 and 2 3 0 cover the square, and its box has centre (0.5, 0.5, z) and extent (0.5,
        // 0.5, 0). Tests raise z to move the positions without changing their count.
        return {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}};
    }

private:
    // The mesh is only pointed at, while the node is owned here. An entry must be unlinked before
    // it is dropped, which TearDown does.
    std::vector<std::pair<Mesh*, std::unique_ptr<MeshUserNode>>> m_Users;
};

// Everything a refused edit must leave as it was.
struct Snapshot
{
    // Copies the bytes instead of keeping references, so the record stays as it was while the mesh
    // is edited or swaps its block. Two meshes may also be compared with each other this way, as
    // the channel array and quad tests do.
    explicit Snapshot(const Mesh& mesh)
    {
        const SharedMeshData& data = mesh.GetSharedMeshData();
        const uint8_t* bytes = data.m_VertexData.GetData();
        // A mesh without vertices can have a null data pointer. The size is then taken as 0, which
        // makes the range null to null and the copy empty.
        vertices.assign(bytes, bytes + (bytes != nullptr ? data.m_VertexData.GetDataSize() : 0));
        indices.assign(data.m_IndexBuffer.begin(), data.m_IndexBuffer.end());
        channels = data.m_VertexData.GetChannelMask();
        vertexCount = data.m_VertexData.GetVertexCount();
        // Each sub-mesh is flattened to six numbers so that the defaulted comparison can walk
        // them. Its localAABB is not among them: two snapshots can be equal while the sub-mesh
        // boxes differ, and the tests that care about those boxes compare them separately.
        for (const SubMesh& subMesh : data.m_SubMeshes)
            subMeshes.push_back({subMesh.firstByte, subMesh.indexCount, static_cast<uint32_t>(subMesh.topology),
                                 subMesh.baseVertex, subMesh.firstVertex, subMesh.vertexCount});
        bounds = mesh.GetBounds();
    }
    // Compares member by member, so a new field joins the comparison by being declared. The vertex
    // data is compared as raw bytes, which tells +0 from -0 and also notices a change of layout
    // that leaves the values alone.
    bool operator==(const Snapshot&) const = default;
    std::vector<uint8_t> vertices, indices;
    uint32_t channels = 0, vertexCount = 0;
    std::vector<std::vector<uint32_t>> subMeshes;
    AABB bounds;
};
} // namespace MeshEditingTestsCpp
using namespace MeshEditingTestsCpp;

TEST_F(MeshEditingTest, GrowingAColouredMeshGivesWhiteVerticesWithZeroNormalsAndRecalculatesBounds)
{
    Mesh& mesh = MakeLoose<Mesh>();
    // Starts with three vertices and then gives them colours, normals and one uv set, so that
    // growing has to lay out four channels and fill each for the two new vertices. The channel
    // setters need the count of the positions, which is why the positions go in first.
    Positions(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const ColorRGBA32 red[3] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
    mesh.SetColors32(red, 3);
    const Vector3f up[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.SetNormals(up, 3);
    const float uv[6] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    mesh.SetUv(0, uv, 2, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetIndices(triangle, 3, 0, MeshTopology::Triangles));
    Listen(mesh);

    // Five positions for a mesh of three. The first three are the same as before, so what changes
    // in the other channels comes from the growth alone.
    Positions(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {4, 0, 0}, {0, 0, -2}});
    ASSERT_EQ(mesh.GetVertexCount(), 5);
    std::vector<ColorRGBA32> colors(5);
    mesh.GetColors32(colors.data());
    // Colour is the channel with a default of its own: vertices 3 and 4 get opaque white, where
    // normals and uvs get zeros. With zeros a coloured mesh would grow transparent black vertices.
    EXPECT_EQ(colors[2], (ColorRGBA32{255, 0, 0, 255})) << "kept vertices keep their colours";
    EXPECT_EQ(colors[3], (ColorRGBA32{255, 255, 255, 255}));
    EXPECT_EQ(colors[4], (ColorRGBA32{255, 255, 255, 255}));
    // Filled with nines first, so that a getter which leaves the tail untouched cannot pass for
    // one that reads zeros.
    std::vector<Vector3f> normals(5, Vector3f(9, 9, 9));
    ASSERT_TRUE(mesh.GetChannel(VertexAttribute::Normal, {kF32, 3}, normals.data()));
    EXPECT_EQ(normals[1], Vector3f(0, 0, 1));
    EXPECT_EQ(normals[3], Vector3f(0, 0, 0));
    std::vector<float> uvs(10, 9.0f);
    mesh.GetUvs(0, uvs.data(), 2);
    // Two floats a vertex: index 5 is the second float of vertex 2, the last one kept, and indices
    // 6 and 9 are the first float of vertex 3 and the last of vertex 4, both new.
    EXPECT_EQ(uvs[5], 0.5f);
    EXPECT_EQ(uvs[6], 0.0f);
    EXPECT_EQ(uvs[9], 0.0f);
    // AABB takes centre and extent. The positions span x 0 to 4, y 0 to 1 and z -2 to 0, hence
    // centre (2, 0.5, -1) and extent (2, 0.5, 1). Had the box of the first three vertices been
    // kept, x would end at 1.
    EXPECT_EQ(mesh.GetBounds(), AABB(Vector3f(2, 0.5f, -1), Vector3f(2, 0.5f, 1)));
    EXPECT_EQ(Received(), (std::vector<std::string>{"OnDidModifyMesh", "OnDidModifyMeshBounds"}));
}

TEST_F(MeshEditingTest, SameCountReplacesPositionsAndKeepsTheBounds)
{
    Mesh& mesh = MakeLoose<Mesh>();
    Positions(mesh, Square());
    const AABB before = mesh.GetBounds();
    Listen(mesh);
    // Moves the square to z = 5 with the count unchanged. The box is expected to stay at z = 0, so
    // a caller who moves vertices this way has to ask for new bounds, and the users hear of the
    // vertices but not of the bounds.
    Positions(mesh, Square(5));
    EXPECT_EQ(mesh.GetVertices()[2], Vector3f(1, 1, 5));
    EXPECT_EQ(mesh.GetBounds(), before);
    EXPECT_EQ(Received(), (std::vector<std::string>{"OnDidModifyMesh"}));
}

TEST_F(MeshEditingTest, RefusedEditsLogTheirMessageWithTheInstanceIDAndChangeNothing)
{
    // One row is one refused call. The edit runs on a fresh mesh of four vertices and two
    // triangles, must log exactly one entry that contains the message, and must leave the snapshot
    // and the users untouched. Rows that return a bool check it inside their lambda.
    struct Case
    {
        const char* name;
        std::function<void(Mesh&)> edit;
        const char* message;
        // Tells whether the log entry carries the mesh's instance ID. In this table the normals,
        // tangents, colours and uv refusals log with ID 0, and the other rows name the mesh.
        bool namesTheMesh;
    };
    // Index 7 is out of range for the four vertices of the mesh each row runs on. The other arrays
    // are short on purpose or are reinterpreted as the type a setter wants: four 32-bit values are
    // the size of one Vector4f, and two Vector3f hold the six floats of two uvs of three.
    const uint32_t outside[3] = {0, 1, 7};
    const uint32_t four[4] = {0, 1, 2, 3};
    const Vector3f two[2] = {};
    const BoneWeights4 weights[2] = {};
    // The lambdas capture the arrays above by reference, so those must outlive the table. The last
    // row shows the sum being checked: indices 0, 1, 2 are valid alone, but with base vertex 2 the
    // last becomes 4, one past vertex 3. A uv refusal names its set counted from one apart from
    // the index, so set 2 is reported as uv3.
    const Case cases[] = {
        {"fewer vertices than the triangles use", [&](Mesh& m) { m.SetVertices(two, 2); },
         "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
         "triangles array.",
         true},
        {"normals of another count", [&](Mesh& m) { m.SetNormals(two, 2); },
         "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
         false},
        {"tangents of another count", [&](Mesh& m) { m.SetTangents(reinterpret_cast<const Vector4f*>(four), 1); },
         "Mesh.tangents is out of bounds.", false},
        {"colours of another count", [&](Mesh& m) { m.SetColors32(reinterpret_cast<const ColorRGBA32*>(four), 2); },
         "Mesh.colors is out of bounds.", false},
        {"uv3 of another count", [&](Mesh& m) { m.SetUv(2, reinterpret_cast<const float*>(two), 3, 2); },
         "Mesh.uv3 is out of bounds.", false},
        {"bone weights of another count", [&](Mesh& m) { EXPECT_FALSE(m.SetBoneWeights(weights, 2)); },
         "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
         "array.",
         true},
        {"triangles of a sub-mesh past the count",
         [&](Mesh& m) {
             // The mesh has one sub-mesh, so index 1 is the first one past the count. The list has
             // to come back empty as well as the refusal being logged.
             dynamic_array<uint32_t> out(kMemTempAlloc);
             m.GetTriangles(out, 1, true);
             EXPECT_TRUE(out.empty());
         },
         "Failed getting triangles. Submesh index is out of bounds.", true},
        {"indices of a sub-mesh past the count",
         [&](Mesh& m) {
             // A negative index meets the same refusal as one past the end, so the check has to
             // cover both sides.
             dynamic_array<uint32_t> out(kMemTempAlloc);
             m.GetIndices(out, -1, true);
         },
         "Failed getting indices. Submesh index is out of bounds.", true},
        {"null indices", [&](Mesh& m) { EXPECT_FALSE(m.SetIndices(nullptr, 3, 0, MeshTopology::Triangles, 0, 0)); },
         "failed setting triangles. triangles is NULL", true},
        {"setting indices of a sub-mesh past the count",
         [&](Mesh& m) { EXPECT_FALSE(m.SetIndices(four, 3, 1, MeshTopology::Triangles, 0, 0)); },
         "Failed setting triangles. Submesh index is out of bounds.", true},
        {"four indices as triangles",
         [&](Mesh& m) { EXPECT_FALSE(m.SetIndices(four, 4, 0, MeshTopology::Triangles, 0, 0)); },
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", true},
        {"an index past the vertices",
         [&](Mesh& m) { EXPECT_FALSE(m.SetIndices(outside, 3, 0, MeshTopology::Triangles, 0, 0)); },
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, "
         "VertexCount: 4",
         true},
        {"a base vertex that moves an index past the vertices",
         [&](Mesh& m) { EXPECT_FALSE(m.SetIndices(four, 3, 0, MeshTopology::Triangles, 0, 2)); },
         "Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 4", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeLoose<Mesh>();
        // A new mesh for each row, so that an edit which did change something cannot influence the
        // next row. The snapshot is taken before Listen, and the log capture opens just before the
        // edit, which keeps entries from the setup out of the count.
        FillMesh(mesh, 4, {0, 1, 2, 2, 3, 0}, MeshTopology::Triangles);
        const Snapshot before(mesh);
        Listen(mesh);
        LogCapture log;
        c.edit(mesh);
        const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        // Looks for the text anywhere in the entry, because some rows give only the telling part
        // of a longer message.
        EXPECT_NE(std::string(entries[0].message.c_str()).find(c.message), std::string::npos) << entries[0].message.c_str();
        EXPECT_EQ(entries[0].instanceID, c.namesTheMesh ? mesh.GetInstanceID() : 0);
        EXPECT_TRUE(Snapshot(mesh) == before);
        EXPECT_TRUE(Received().empty());
    }
}

TEST_F(MeshEditingTest, UvOutsideEightSetsOrFourComponentsDoesNothingQuietly)
{
    // Sixteen floats are four vertices of four components, the widest uv that is accepted.
    const float uv[16] = {};
    // Each pair breaks one rule and keeps the other: sets 8 and -1 lie just outside 0 to 7,
    // dimensions 5 and 0 just outside 1 to 4. Unlike a wrong count, which logs, these return
    // without an entry, a message or a change.
    for (const auto& [index, dimension] : {std::pair{8, 2}, std::pair{-1, 2}, std::pair{0, 5}, std::pair{0, 0}})
    {
        SCOPED_TRACE(testing::Message() << "set " << index << ", dimension " << dimension);
        Mesh& mesh = MakeLoose<Mesh>();
        Positions(mesh, Square());
        const Snapshot before(mesh);
        Listen(mesh);
        LogCapture log;
        mesh.SetUv(index, uv, dimension, 4);
        EXPECT_TRUE(log.GetEntries().empty());
        EXPECT_TRUE(Snapshot(mesh) == before);
        EXPECT_TRUE(Received().empty());
    }
}

TEST_F(MeshEditingTest, IndexWritesMoveLaterSubMeshesAndKeepTheLowBitsOfWideIndices)
{
    for (IndexFormat format : {IndexFormat::UInt16, IndexFormat::UInt32})
    {
        SCOPED_TRACE(format == IndexFormat::UInt16 ? "16-bit" : "32-bit");
        // The size of one stored index in bytes. firstByte and the size of m_IndexBuffer count
        // bytes, not indices, so each expected offset below is a number of indices times z.
        const uint32_t z = format == IndexFormat::UInt16 ? 2 : 4;
        Mesh& mesh = MakeLoose<Mesh>();
        mesh.SetIndexFormat(format);
        Positions(mesh, Square());
        // A new mesh accepts writes to sub-mesh 0 only; the second sub-mesh has to exist before it
        // can be written.
        mesh.SetSubMeshCount(2);
        const uint32_t first[3] = {0, 1, 2};
        const uint32_t second[3] = {2, 3, 0};
        ASSERT_TRUE(mesh.SetIndices(first, 3, 0, MeshTopology::Triangles, 0, 0));
        ASSERT_TRUE(mesh.SetIndices(second, 3, 1, MeshTopology::Triangles, 0, 0));
        EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 3 * z);
        // Five indices where three were, written as a strip because five is no multiple of 3 and
        // would be refused as triangles. The later sub-mesh has to move up: its first byte goes
        // from 6 to 10 with 16-bit indices, and from 12 to 20 with 32-bit ones.
        const uint32_t five[5] = {3, 2, 1, 0, 3};
        ASSERT_TRUE(mesh.SetIndices(five, 5, 0, MeshTopology::TriangleStrip, 0, 0));
        EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 5 * z) << "moved by 2 x the index size";
        // Five indices of the first sub-mesh and three of the second, with no gap between them: 16
        // bytes or 32.
        EXPECT_EQ(mesh.GetSharedMeshData().m_IndexBuffer.size(), 8u * z);
        EXPECT_EQ(Indices(mesh, 0), (std::vector<uint32_t>{3, 2, 1, 0, 3}));
        EXPECT_EQ(Indices(mesh, 1), (std::vector<uint32_t>{2, 3, 0}));
        // The vertex range is taken from the smallest and largest index: 3, 2, 1, 0, 3 gives first
        // 0 and count 4. The write of 1, 2, 3 below gives first 1 and count 3.
        EXPECT_EQ(mesh.GetSubMesh(0).firstVertex, 0u);
        EXPECT_EQ(mesh.GetSubMesh(0).vertexCount, 4u);
        // The flag tells the mesh how wide the input is, which is independent of how wide it
        // stores. In the second pass these 16-bit values are widened into a 32-bit buffer; without
        // the flag the same bytes would be read as 32-bit values.
        const uint16_t narrow[3] = {1, 2, 3};
        ASSERT_TRUE(mesh.SetIndices(narrow, 3, 1, MeshTopology::Triangles, MeshIndexFlags::kIndices16, 0));
        EXPECT_EQ(Indices(mesh, 1), (std::vector<uint32_t>{1, 2, 3}));
        EXPECT_EQ(mesh.GetSubMesh(1).firstVertex, 1u);
        EXPECT_EQ(mesh.GetSubMesh(1).vertexCount, 3u);
        // A reserve that grows the first sub-mesh keeps its indices, reads zeros past them and moves the
        // second whole; a write that grows it again leaves only its own indices there.
        ASSERT_TRUE(mesh.SetIndices(nullptr, 9, 0, MeshTopology::Triangles, MeshIndexFlags::kReserveOnly, 0));
        // Nine reserved over five held: the five old values stay and four zeros follow. The
        // reservation passes no source pointer, which a plain write would refuse.
        EXPECT_EQ(Indices(mesh, 0), (std::vector<uint32_t>{3, 2, 1, 0, 3, 0, 0, 0, 0}));
        EXPECT_EQ(Indices(mesh, 1), (std::vector<uint32_t>{1, 2, 3}));
        const uint32_t twelve[12] = {1, 2, 3, 3, 2, 1, 2, 3, 1, 3, 1, 2};
        ASSERT_TRUE(mesh.SetIndices(twelve, 12, 0, MeshTopology::Triangles, 0, 0));
        EXPECT_EQ(Indices(mesh, 0), std::vector<uint32_t>(std::begin(twelve), std::end(twelve)));
        EXPECT_EQ(Indices(mesh, 1), (std::vector<uint32_t>{1, 2, 3}));
        // Twelve and three indices. A second sub-mesh left at its old place would have been
        // overwritten by the twelve, which the check of its values above would show.
        EXPECT_EQ(mesh.GetSharedMeshData().m_IndexBuffer.size(), 15u * z);
    }

    Mesh& wide = MakeLoose<Mesh>();
    // 70001 vertices are more than a 16-bit index can reach, yet the mesh keeps its 16-bit format:
    // adding vertices does not widen the indices.
    std::vector<Vector3f> many(70001);
    Positions(wide, many);
    ASSERT_EQ(wide.GetIndexFormat(), IndexFormat::UInt16);
    const uint32_t big[3] = {70000, 1, 2};
    ASSERT_TRUE(wide.SetIndices(big, 3, 0, MeshTopology::Triangles, 0, 0));
    // The range check sees the full 70000, which is a valid vertex, and storing it then keeps the
    // low 16 bits: 70000 - 65536 = 4464. Callers with more than 65536 vertices have to set the
    // 32-bit format themselves.
    EXPECT_EQ(Indices(wide, 0), (std::vector<uint32_t>{4464, 1, 2}));
}

// The range check takes each index plus the base vertex as a whole number: an index that the base
// vertex moves below the first vertex or past the last is refused, in either input width, at the
// ends of the index range and of the base vertex's too.
TEST_F(MeshEditingTest, IndicesAreCheckedWithTheBaseVertexInEitherWidth)
{
    // One row is one index list with a base vertex, offered to a mesh of four vertices, so the sum
    // of each index and the base vertex has to lie in 0 to 3 for the write to be accepted.
    struct Case
    {
        const char* name;
        std::vector<uint32_t> indices;
        int32_t baseVertex;
        bool sixteenBit;
        bool accepted;
    };
    // The extreme rows need a sum wider than 32 bits. 0x80000003 with INT32_MIN is 2147483651 -
    // 2147483648 = 3 and is accepted, while 0x80000004 gives 4 and is not. 0xFFFFFFFF must count
    // as 4294967295, and not as -1 or as a value that wraps round to a small one.
    const std::vector<Case> cases = {
        {"up to the last vertex", {0, 1, 3}, 0, false, true},
        {"one past the last vertex", {0, 1, 4}, 0, false, false},
        {"the largest index", {0, 1, 0xFFFFFFFFu}, 0, false, false},
        {"moved down onto the vertices", {2, 3, 4}, -1, false, true},
        {"moved down below the first vertex", {0, 1, 2}, -1, false, false},
        {"moved up onto the last vertex", {0, 0, 0}, 3, false, true},
        {"moved up past the last vertex", {0, 0, 1}, 3, false, false},
        {"the lowest base vertex", {0x80000000u, 0x80000001u, 0x80000003u}, INT32_MIN, false, true},
        {"the lowest base vertex, an index past", {0x80000000u, 0x80000001u, 0x80000004u}, INT32_MIN, false, false},
        {"the highest base vertex", {0, 0, 0}, INT32_MAX, false, false},
        {"16-bit up to the last vertex", {3, 1, 0}, 0, true, true},
        {"16-bit past the last vertex", {0xFFFF, 0, 1}, 0, true, false},
        {"16-bit moved down below the first vertex", {1, 0, 2}, -1, true, false},
        {"16-bit moved down onto the vertices", {4, 1, 2}, -1, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeLoose<Mesh>();
        Positions(mesh, Square());
        // Made for each row but read only by the 16-bit ones, whose values all fit in 16 bits. For
        // the others the conversion would cut the values off, so the pointer below is chosen
        // together with the flag; the two have to agree.
        std::vector<uint16_t> narrow(c.indices.begin(), c.indices.end());
        const void* indices = c.sixteenBit ? static_cast<const void*>(narrow.data()) : c.indices.data();
        LogCapture log;
        EXPECT_EQ(mesh.SetIndices(indices, c.indices.size(), 0, MeshTopology::Triangles,
                                  c.sixteenBit ? MeshIndexFlags::kIndices16 : 0, c.baseVertex),
                  c.accepted);
        // A refusal logs one entry and an accepted write logs none, so a list with several bad
        // indices is not reported index by index.
        EXPECT_EQ(log.GetEntries().size(), c.accepted ? 0u : 1u);
    }
}

TEST_F(MeshEditingTest, FlagsReserveSkipTheCheckAndSpanTheWholeMesh)
{
    Mesh& mesh = MakeLoose<Mesh>();
    Positions(mesh, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}});
    using namespace MeshIndexFlags;
    // A null pointer is accepted here because the flag says there is nothing to copy. The space is
    // filled with zeros, so a reader sees valid indices of vertex 0 until the real ones are
    // written.
    ASSERT_TRUE(mesh.SetIndices(nullptr, 6, 0, MeshTopology::Triangles, kReserveOnly, 0));
    EXPECT_EQ(Indices(mesh, 0), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0})) << "reserved, zero";
    const uint32_t outside[3] = {0, 1, 9};
    // Index 9 points past the four vertices and is taken all the same: with this flag the caller
    // vouches for the range. The next write replaces the list before anything reads it.
    EXPECT_TRUE(mesh.SetIndices(outside, 3, 0, MeshTopology::Triangles, kSkipRangeCheck, 0));
    const uint32_t triangle[3] = {1, 2, 3};
    ASSERT_TRUE(mesh.SetIndices(triangle, 3, 0, MeshTopology::Triangles, kWholeMeshSubMesh, 0));
    // The indices 1, 2, 3 alone would give first 1 and count 3. With the flag the sub-mesh covers
    // vertices 0 to 3 and takes over the mesh's box, without a look at which vertices are used.
    EXPECT_EQ(mesh.GetSubMesh(0).firstVertex, 0u);
    EXPECT_EQ(mesh.GetSubMesh(0).vertexCount, 4u);
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB, mesh.GetBounds());
    ASSERT_TRUE(mesh.SetIndices(triangle, 3, 0, MeshTopology::Triangles, 0, 0));
    // Now the box comes from vertices 1, 2 and 3: (2,0,0), (0,2,0) and (0,0,2) span 0 to 2 on each
    // axis, hence centre and extent (1, 1, 1).
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB, AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)));
    const uint32_t others[3] = {0, 1, 2};
    // Vertices 0, 1 and 2 lie in the plane z = 0, so a box worked out anew would have centre (1,
    // 1, 0). The old one staying shows that the flag left it alone.
    ASSERT_TRUE(mesh.SetIndices(others, 3, 0, MeshTopology::Triangles, kKeepSubMeshBounds, 0));
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB, AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1))) << "bounds kept";
    // The same three values with base vertex 1. The base is stored beside the indices and not
    // added into them: reading triangles gives 1, 2, 3, while firstVertex remains the smallest
    // stored index, 0.
    ASSERT_TRUE(mesh.SetIndices(others, 3, 0, MeshTopology::Triangles, 0, 1));
    EXPECT_EQ(Triangles(mesh, 0), (std::vector<uint32_t>{1, 2, 3})) << "the base vertex is added";
    EXPECT_EQ(mesh.GetSubMesh(0).firstVertex, 0u) << "the range is of the stored indices";
}

TEST_F(MeshEditingTest, TrianglesOfEveryTopologyAndPrimitiveCounts)
{
    // One row gives the indices in their topology, the triangles they are to come out as, the
    // primitive count, and whether asking for triangles is refused with a log entry.
    struct Case
    {
        const char* name;
        MeshTopology topology;
        std::vector<uint32_t> indices;
        std::vector<uint32_t> triangles;
        int32_t primitives;
        bool refused;
    };
    // A quad 0 1 2 3 becomes 0 1 2 and 0 2 3 and counts as two primitives; two indices left over
    // after a quad are dropped. In a strip the second triangle has its first two corners swapped,
    // 2 1 3 for 1 2 3, which keeps the winding. In 0 1 1 2 3 the first two triangles repeat a
    // vertex and are left out, but the count is still 5 - 2 = 3. Short or empty strips count 0,
    // not a negative number.
    const Case cases[] = {
        {"quads", MeshTopology::Quads, {0, 1, 2, 3}, {0, 1, 2, 0, 2, 3}, 2, false},
        {"quads with an incomplete one", MeshTopology::Quads, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 0, 2, 3}, 2, false},
        {"strip", MeshTopology::TriangleStrip, {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}, 2, false},
        {"strip with a degenerate triangle", MeshTopology::TriangleStrip, {0, 1, 1, 2, 3}, {1, 2, 3}, 3, false},
        {"strip of two", MeshTopology::TriangleStrip, {0, 1}, {}, 0, false},
        {"triangles", MeshTopology::Triangles, {0, 1, 2, 2, 3, 4}, {0, 1, 2, 2, 3, 4}, 2, false},
        {"lines", MeshTopology::Lines, {0, 1, 2, 3, 4}, {}, 2, true},
        {"line strip", MeshTopology::LineStrip, {0, 1, 2}, {}, 2, true},
        {"empty line strip", MeshTopology::LineStrip, {}, {}, 0, true},
        {"points", MeshTopology::Points, {0, 4}, {}, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeLoose<Mesh>();
        FillMesh(mesh, 6, c.indices, c.topology);
        LogCapture log;
        EXPECT_EQ(Triangles(mesh, 0), c.triangles);
        EXPECT_EQ(mesh.GetPrimitiveCount(), c.primitives);
        // Compares in both directions: lines and points have to log the refusal, and a topology
        // made of triangles must not, even when its list comes out empty as with the strip of two.
        EXPECT_EQ(log.HasEntryContaining("Failed getting triangles. Submesh topology is lines or points."), c.refused);
    }
}

TEST_F(MeshEditingTest, SubMeshCountZeroLeavesNoSubMeshToWrite)
{
    Mesh& mesh = MakeLoose<Mesh>();
    FillMesh(mesh, 4, {0, 1, 2}, MeshTopology::Triangles);
    mesh.SetSubMeshCount(3);
    // The added sub-meshes are empty and start where the index data ends: three 16-bit indices are
    // 6 bytes.
    EXPECT_EQ(mesh.GetSubMesh(2).firstByte, 6u);
    mesh.SetSubMeshCount(1);
    EXPECT_EQ(Indices(mesh, 0), (std::vector<uint32_t>{0, 1, 2}));
    // Zero is a valid count. It takes the index buffer with it, and sub-mesh 0 is then out of
    // range like any other, so a caller has to raise the count again before writing indices.
    mesh.SetSubMeshCount(0);
    EXPECT_EQ(mesh.GetSubMeshCount(), 0);
    EXPECT_TRUE(mesh.GetSharedMeshData().m_IndexBuffer.empty());
    EXPECT_EQ(mesh.GetPrimitiveCount(), 0);
    LogCapture log;
    const uint32_t triangle[3] = {0, 1, 2};
    EXPECT_FALSE(mesh.SetIndices(triangle, 3, 0, MeshTopology::Triangles, 0, 0));
    EXPECT_TRUE(log.HasEntryContaining("Failed setting triangles. Submesh index is out of bounds."));
    EXPECT_EQ(mesh.GetSubMeshDrawRange(0, false).indexCount, 0u) << "a draw of no sub-mesh draws nothing";
}

TEST_F(MeshEditingTest, NormalsComeFromTriangleSubMeshesAndALineSubMeshIsReportedOnce)
{
    Mesh& mesh = MakeLoose<Mesh>();
    // Vertex 3 is used by the line sub-mesh only, and vertex 2 by both. That separates what the
    // triangle contributes from what the line must not.
    Positions(mesh, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 5, 5}});
    mesh.SetSubMeshCount(2);
    const uint32_t triangle[3] = {0, 1, 2};
    const uint32_t line[2] = {2, 3};
    ASSERT_TRUE(mesh.SetIndices(triangle, 3, 0, MeshTopology::Triangles, 0, 0));
    ASSERT_TRUE(mesh.SetIndices(line, 2, 1, MeshTopology::Lines, 0, 0));
    const AABB bounds = mesh.GetBounds();
    Listen(mesh);
    LogCapture log;
    mesh.RecalculateNormals();
    // The entries are read before any normal is, so the refused line sub-mesh has to be reported
    // by the RecalculateNormals call itself. Being refused does not stop the triangle sub-mesh
    // from giving its normals.
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].message.c_str(), "Failed getting triangles. Submesh topology is lines or points.");
    std::vector<Vector3f> normals(4);
    ASSERT_TRUE(mesh.GetChannel(VertexAttribute::Normal, {kF32, 3}, normals.data()));
    // The edges (2,0,0) and (0,2,0) have the cross product (0,0,4), which normalises to (0,0,1).
    // Vertex 3 gets a zero vector, not something left undefined.
    EXPECT_EQ(normals[0], Vector3f(0, 0, 1));
    EXPECT_EQ(normals[2], Vector3f(0, 0, 1));
    EXPECT_EQ(normals[3], Vector3f(0, 0, 0)) << "in no triangle";
    EXPECT_EQ(mesh.GetBounds(), bounds);
    EXPECT_EQ(Received(), (std::vector<std::string>{"OnDidModifyMesh"}));
}

TEST_F(MeshEditingTest, BoneWeightsOfCountZeroDropTheChannelsAndLeaveTheBuffersAlone)
{
    DeclarationRecordingDevice device;
    Mesh& mesh = MakeLoose<Mesh>();
    // Two vertices and no indices. Weights are given for both vertices since a count other than
    // the vertex count is refused; zero, used below, is the exception.
    FillMesh(mesh, 2, {}, MeshTopology::Triangles);
    BoneWeights4 weights[2];
    weights[0].weight[0] = 1.0f;
    weights[1].weight[0] = 0.25f;
    weights[1].weight[1] = 0.75f;
    weights[1].boneIndex[1] = 3;
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 2));
    EXPECT_EQ(mesh.GetBonesPerVertex(), 4);
    EXPECT_EQ(mesh.GetMaxBoneIndex(), 3);
    // Uploading clears the two dirty bits, so a bit found after the removal would have been set by
    // it.
    mesh.UploadBuffers(device);
    ASSERT_EQ(mesh.GetDirtyFlags() & (kMeshVerticesDirty | kMeshIndicesDirty), 0);
    const int32_t buffersBefore = device.createdBuffers;
    Listen(mesh);
    // A count of zero removes the weights and succeeds although the mesh has two vertices. It sets
    // no dirty bit and sends no message, in contrast to removing normals, which does both. The
    // device buffers therefore keep their old contents until some other edit marks the vertices
    // dirty.
    EXPECT_TRUE(mesh.SetBoneWeights(weights, 0));
    EXPECT_FALSE(mesh.GetSharedMeshData().HasBoneWeights());
    EXPECT_EQ(mesh.GetDirtyFlags() & (kMeshVerticesDirty | kMeshIndicesDirty), 0) << "no dirty bit";
    EXPECT_TRUE(Received().empty());
    mesh.UploadBuffers(device);
    EXPECT_EQ(device.createdBuffers, buffersBefore) << "nothing uploaded until another change";
    // The device is a local of this test and the mesh is not, so the buffers are given back while
    // the device still exists.
    mesh.ReleaseDeviceBuffers();
}

TEST_F(MeshEditingTest, BoundsTakeBlendShapeVerticesAndConvertedPositions)
{
    Mesh& mesh = MakeLoose<Mesh>();
    FillMesh(mesh, 3, {0, 1, 2}, MeshTopology::Triangles);
    BlendShapeData shapes;
    BlendShapeVertex moved;
    moved.index = 1;
    // The shape's vertex is an offset from the mesh's vertex, not a position: vertex 1 at (1,1,0)
    // reaches (1,1,4). Both the rest position and the moved one count towards the mesh's box,
    // which spans z 0 to 4.
    moved.vertex = Vector3f(0, 0, 4);
    shapes.vertices.push_back(moved);
    mesh.SetBlendShapes(shapes);
    mesh.RecalculateBounds();
    // Vertices (0,0,0), (1,1,0), (2,0,0); vertex 1 moved by the shape to (1,1,4).
    EXPECT_EQ(mesh.GetBounds(), AABB(Vector3f(1, 0.5f, 2), Vector3f(1, 0.5f, 2)));
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB, AABB(Vector3f(1, 0.5f, 0), Vector3f(1, 0.5f, 0)))
        << "sub-mesh bounds leave the shapes out";

    // Half-float positions read through the conversion.
    Mesh& packed = MakeLoose<Mesh>();
    const uint16_t halves[6] = {0x3C00, 0x4000, 0x0000, 0xC000, 0x0000, 0x3800}; // (1, 2, 0), (-2, 0, 0.5)
    // Two vertices with a position channel are laid out before the values are set. SetChannel then
    // takes them as half floats, and the box has to be worked out from their converted values, not
    // from their bits.
    packed.ResizeVertices(2, ChannelBit(VertexAttribute::Position));
    ASSERT_TRUE(packed.SetChannel(VertexAttribute::Position, {kF16, 3}, halves, 2));
    packed.RecalculateBounds();
    // x spans -2 to 1, y 0 to 2 and z 0 to 0.5, which gives centre (-0.5, 1, 0.25) and extent
    // (1.5, 1, 0.25).
    EXPECT_EQ(packed.GetBounds(), AABB(Vector3f(-0.5f, 1, 0.25f), Vector3f(1.5f, 1, 0.25f)));
}

// A sub-mesh whose triangles are the quads of every vertex in order, or each vertex once in order, takes
// the vertices' box without walking its indices; any other list (fewer vertices, a corner out of order, a
// vertex named twice, a base vertex, 32-bit indices) still gets the box of the vertices it names, and no
// sub-mesh takes the blend shapes.
TEST_F(MeshEditingTest, RecalculatedSubMeshBoundsAreTheBoxOfTheVerticesTheirIndicesName)
{
    // The named list is the expected answer written by hand: the vertices whose box the sub-mesh
    // has to take. Keeping it apart from the indices lets a row state what an index list means
    // without the test repeating the mesh's own walk over it.
    struct Case
    {
        const char* name;
        std::vector<uint32_t> indices;
        int32_t baseVertex;
        IndexFormat format;
        std::vector<uint32_t> named; // the vertices the sub-mesh uses
        size_t vertexCount = 8;      // the first this many of the positions below
    };
    // The rows come in pairs that differ by little, so that a shortcut applied too freely shows.
    // With the last quad ending in 5, 4 in place of 7, 4, vertex 7 is not named and the largest x
    // falls from 9 to 4. In the last row vertex 5 is not named and the largest z falls from 2 to
    // 1.
    const std::vector<Case> cases = {
        {"quads of every vertex", {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}, 0, IndexFormat::UInt16, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"32-bit quads of every vertex", {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}, 0, IndexFormat::UInt32, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"quads of the first four", {0, 1, 2, 2, 3, 0}, 0, IndexFormat::UInt16, {0, 1, 2, 3}},
        {"a corner out of order", {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 5, 4}, 0, IndexFormat::UInt16, {0, 1, 2, 3, 4, 5, 6}},
        {"32-bit corner out of order", {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 5, 4}, 0, IndexFormat::UInt32, {0, 1, 2, 3, 4, 5, 6}},
        // Unchecked: the quads moved past the last vertex name only those before it.
        {"moved by a base vertex", {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}, 4, IndexFormat::UInt16, {4, 5, 6, 7}},
        {"each vertex once, in order", {0, 1, 2, 3, 4, 5}, 0, IndexFormat::UInt16, {0, 1, 2, 3, 4, 5}, 6},
        {"32-bit each vertex once, in order", {0, 1, 2, 3, 4, 5}, 0, IndexFormat::UInt32, {0, 1, 2, 3, 4, 5}, 6},
        {"a vertex twice and the last in none", {0, 1, 2, 3, 4, 4}, 0, IndexFormat::UInt16, {0, 1, 2, 3, 4}, 6},
    };
    // Every vertex apart: each one left out changes some side of the box.
    const std::vector<Vector3f> positions = {{0, 0, 0},  {-11, 2, 0}, {3, 1, 0},  {1, -2, 0},
                                             {4, 4, 1},  {-5, 3, 2}, {2, 6, -3}, {9, -7, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeLoose<Mesh>();
        mesh.SetVertices(positions.data(), c.vertexCount);
        mesh.SetIndexFormat(c.format);
        // The box is kept at the write so that the one checked comes from RecalculateBounds. The
        // range check is skipped for the row with base vertex 4, whose eight indices reach 4 to 11
        // in a mesh of eight vertices.
        ASSERT_TRUE(mesh.SetIndices(c.indices.data(), c.indices.size(), 0, MeshTopology::Triangles,
                                    MeshIndexFlags::kKeepSubMeshBounds | MeshIndexFlags::kSkipRangeCheck,
                                    c.baseVertex));
        BlendShapeData shapes;
        BlendShapeVertex moved;
        moved.index = 0;
        // Lifts vertex 0 to z = 40, far beyond the other positions. The mesh's box must reach it,
        // and the sub-mesh's box, compared first, must not.
        moved.vertex = Vector3f(0, 0, 40);
        shapes.vertices.push_back(moved);
        mesh.SetBlendShapes(shapes);
        mesh.RecalculateBounds();
        // Starts from a named vertex and not from zero, since a box that began at the origin would
        // include it even when no named vertex lies there.
        Vector3f lo = positions[c.named[0]], hi = lo;
        for (const uint32_t v : c.named)
        {
            lo = Vector3f(std::min(lo.x, positions[v].x), std::min(lo.y, positions[v].y), std::min(lo.z, positions[v].z));
            hi = Vector3f(std::max(hi.x, positions[v].x), std::max(hi.y, positions[v].y), std::max(hi.z, positions[v].z));
        }
        EXPECT_EQ(mesh.GetSubMesh(0).localAABB, AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f));
        EXPECT_EQ(mesh.GetBounds().GetMax().z, 40.0f) << "the whole box takes the shapes";
    }
}

TEST_F(MeshEditingTest, ResizingKeepsValuesAndAddsOrDropsExactlyTheMaskedChannels)
{
    Mesh& mesh = MakeLoose<Mesh>();
    Positions(mesh, Square());
    const uint32_t position = ChannelBit(VertexAttribute::Position);
    const uint32_t uv1 = ChannelBit(VertexAttribute::UV1);
    const uint32_t color = ChannelBit(VertexAttribute::Color);
    // Grows from 4 to 6 vertices and adds a uv set in the same step. The old values stay with
    // their vertices and the two new positions are zero.
    mesh.ResizeVertices(6, position | uv1);
    EXPECT_EQ(mesh.GetSharedMeshData().m_VertexData.GetChannelMask(), position | uv1);
    EXPECT_EQ(mesh.GetVertices()[2], Vector3f(1, 1, 0));
    EXPECT_EQ(mesh.GetVertices()[5], Vector3f(0, 0, 0));
    VertexChannelFormats formats = kDefaultChannelFormats;
    // Changes the stored format of positions to four half floats while the count drops to 3 and
    // the uv set goes. The values have to be carried over by conversion; (1, 0, 0) is exact in
    // half precision, so an exact comparison is fair.
    formats.channels[static_cast<int32_t>(VertexAttribute::Position)] = {kF16, 4};
    mesh.ResizeVerticesWithFormats(3, position, position, formats);
    EXPECT_EQ(mesh.GetSharedMeshData().m_VertexData.GetChannelMask(), position);
    EXPECT_EQ(mesh.GetSharedMeshData().m_VertexData.GetChannel(VertexAttribute::Position).format, kF16);
    EXPECT_EQ(mesh.GetVertices()[1], Vector3f(1, 0, 0)) << "converted, not lost";
    mesh.AddChannels(color);
    // Filled with 1, 2, 3, 4 so that zeros can only come from the mesh. Adding a colour channel
    // outright gives zero bytes, unlike growing a mesh that already has colours, where the new
    // vertices are white.
    std::vector<ColorRGBA32> colors(3, ColorRGBA32{1, 2, 3, 4});
    mesh.GetColors32(colors.data());
    EXPECT_EQ(colors[0], (ColorRGBA32{0, 0, 0, 0})) << "added channels start as zero bytes";
    // The uv set was already dropped by the resize above; naming a channel that is not there does
    // no harm to the others.
    mesh.RemoveChannels(color | uv1);
    EXPECT_EQ(mesh.GetSharedMeshData().m_VertexData.GetChannelMask(), position);
}

// A clear of a block another owner holds makes a fresh block of what the clear keeps: it must keep what
// the clear of an unshared block keeps, no more and no less.
TEST_F(MeshEditingTest, AClearedSharedMeshKeepsWhatAClearedUnsharedMeshKeeps)
{
    const Matrix4x4f poses[2] = {Matrix4x4f::Identity, Matrix4x4f::Identity};
    // Four combinations, each on fresh meshes. With zero vertices the mesh still has a channel, an
    // index format and bind poses, so there is something for the clear to keep or drop even though
    // there is no vertex data.
    for (const bool keepLayout : {true, false})
        for (const uint32_t vertexCount : {4u, 0u})
        {
            SCOPED_TRACE(testing::Message() << (keepLayout ? "keeping the layout" : "dropping the layout") << ", "
                                            << vertexCount << " vertices");
            // Both meshes are built in the same way. Only the second has its block held elsewhere,
            // so it must clear by making a new block, and the first serves as the expected result.
            Mesh* meshes[2] = {&MakeLoose<Mesh>(), &MakeLoose<Mesh>()};
            for (Mesh* mesh : meshes)
            {
                if (vertexCount != 0)
                    FillMesh(*mesh, vertexCount, {0, 1, 2, 2, 3, 0}, MeshTopology::Triangles);
                mesh->AddChannels(ChannelBit(VertexAttribute::UV1));
                mesh->SetIndexFormat(IndexFormat::UInt32);
                mesh->SetBindPoses(poses, 2);
            }
            // Takes a second reference to the block, as a renderer or job would. It also keeps the
            // block alive, so held can be read after the clear until Release is called.
            SharedMeshData* held = meshes[1]->AcquireSharedMeshData();
            const uint32_t heldCount = held->m_VertexData.GetVertexCount();
            meshes[0]->Clear(keepLayout);
            meshes[1]->Clear(keepLayout);
            const SharedMeshData& alone = meshes[0]->GetSharedMeshData();
            const SharedMeshData& shared = meshes[1]->GetSharedMeshData();
            // Asserted first: if the mesh still used the held block, the comparisons below would
            // say nothing about a fresh one.
            ASSERT_NE(&shared, held);
            EXPECT_EQ(held->m_VertexData.GetVertexCount(), heldCount) << "the other owner's block is untouched";
            EXPECT_TRUE(shared.m_VertexData.SameLayoutAs(alone.m_VertexData));
            EXPECT_EQ(shared.m_VertexData.GetChannelMask(), alone.m_VertexData.GetChannelMask());
            EXPECT_EQ(shared.m_VertexData.GetVertexCount(), 0u);
            EXPECT_EQ(shared.m_VertexData.GetDataSize(), alone.m_VertexData.GetDataSize());
            EXPECT_EQ(shared.m_BindPoses.size(), alone.m_BindPoses.size());
            EXPECT_EQ(shared.m_IndexFormat, alone.m_IndexFormat);
            EXPECT_EQ(shared.m_IndexBuffer.size(), alone.m_IndexBuffer.size());
            EXPECT_EQ(shared.m_SubMeshes.size(), alone.m_SubMeshes.size());
            EXPECT_EQ(meshes[1]->GetDirtyFlags(), meshes[0]->GetDirtyFlags());
            held->Release();
        }
}

TEST_F(MeshEditingTest, WritersCopyAJobsBlockSetTheirDirtyBitsAndTellTheUsers)
{
    using Messages = std::vector<std::string>;
    const Messages modify{"OnDidModifyMesh"};
    const Messages bounds{"OnDidModifyMeshBounds"};
    const Vector3f normals[4] = {};
    const Vector4f tangents[4] = {};
    const ColorRGBAf colors[4] = {};
    const float uv[12] = {};
    const BoneWeights4 weights[4] = {};
    const uint32_t quad[4] = {0, 1, 2, 3};
    const std::vector<Vector3f> moved = Square(1);
    const std::vector<Vector3f> more = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 2}};
    // One row is one writer with the dirty bits it has to set and the messages its users have to
    // hear, in order. Each row runs against a block that is also held elsewhere, so the copy on
    // write is checked for each of them by the same loop.
    struct Case
    {
        const char* name;
        std::function<void(Mesh&)> edit;
        uint8_t dirty;
        Messages messages;
    };
    // The order of messages differs by writer: positions of a new count send the mesh message and
    // then the bounds message, while indices send the bounds message first. Some edits, such as
    // adding channels or changing the index format, set neither dirty bit and tell nobody, so a
    // caller that relies on an upload has to follow them with a write that does.
    const Case cases[] = {
        {"positions, same count", [&](Mesh& m) { m.SetVertices(moved.data(), 4); }, kMeshVerticesDirty, modify},
        {"positions, new count", [&](Mesh& m) { m.SetVertices(more.data(), 5); }, kMeshVerticesDirty,
         {"OnDidModifyMesh", "OnDidModifyMeshBounds"}},
        {"normals", [&](Mesh& m) { m.SetNormals(normals, 4); }, kMeshVerticesDirty, modify},
        {"normals removed", [&](Mesh& m) { m.SetNormals(nullptr, 0); }, kMeshVerticesDirty, modify},
        {"tangents", [&](Mesh& m) { m.SetTangents(tangents, 4); }, kMeshVerticesDirty, modify},
        {"colours", [&](Mesh& m) { m.SetColors(colors, 4); }, kMeshVerticesDirty, modify},
        {"uv4 as three floats", [&](Mesh& m) { m.SetUv(3, uv, 3, 4); }, kMeshVerticesDirty, modify},
        {"bone weights", [&](Mesh& m) { EXPECT_TRUE(m.SetBoneWeights(weights, 4)); }, kMeshVerticesDirty, modify},
        {"quad indices", [&](Mesh& m) { EXPECT_TRUE(m.SetIndices(quad, 4, 0, MeshTopology::Quads, 0, 0)); },
         kMeshIndicesDirty, {"OnDidModifyMeshBounds", "OnDidModifyMesh"}},
        {"indices keeping bounds",
         [&](Mesh& m) {
             // With the box kept there is no bounds message, only the one for the mesh; the row
             // above, without the flag, sends both.
             EXPECT_TRUE(m.SetIndices(quad, 4, 0, MeshTopology::Quads, MeshIndexFlags::kKeepSubMeshBounds, 0));
         },
         kMeshIndicesDirty, modify},
        {"channels added", [&](Mesh& m) { m.AddChannels(ChannelBit(VertexAttribute::UV1)); }, 0, {}},
        {"channels removed", [&](Mesh& m) { m.RemoveChannels(ChannelBit(VertexAttribute::Position)); }, 0, {}},
        {"sub-meshes added", [&](Mesh& m) { m.SetSubMeshCount(3, true); }, 0, bounds},
        {"sub-meshes cut", [&](Mesh& m) { m.SetSubMeshCount(0, true); }, 0, {}},
        {"index format", [&](Mesh& m) { m.SetIndexFormat(IndexFormat::UInt32); }, 0, {}},
        {"index buffer resized", [&](Mesh& m) { m.ResizeIndexBuffer(9); }, 0, {}},
        {"bounds", [&](Mesh& m) { m.RecalculateBounds(); }, 0, bounds},
        {"normals recalculated", [&](Mesh& m) { m.RecalculateNormals(); }, kMeshVerticesDirty, modify},
        {"cleared keeping the layout", [&](Mesh& m) { m.Clear(true); }, kMeshVerticesDirty | kMeshIndicesDirty,
         modify},
        {"cleared", [&](Mesh& m) { m.Clear(false); }, kMeshVerticesDirty | kMeshIndicesDirty, modify},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeclarationRecordingDevice device;
        Mesh& mesh = MakeLoose<Mesh>();
        FillMesh(mesh, 4, {0, 1, 2, 2, 3, 0}, MeshTopology::Triangles);
        // Brings the mesh to a state with neither bit set, which the assertion confirms. Otherwise
        // the bits left by FillMesh would hide a writer that sets none.
        mesh.UploadBuffers(device);
        ASSERT_EQ(mesh.GetDirtyFlags() & (kMeshVerticesDirty | kMeshIndicesDirty), 0);
        // From here on the block has two owners, so a writer has to take a private copy before it
        // changes anything. The vectors below hold the bytes as they were, for comparison after
        // the edit.
        SharedMeshData* held = mesh.AcquireSharedMeshData();
        const std::vector<uint8_t> heldVertices(held->m_VertexData.GetData(),
                                                held->m_VertexData.GetData() + held->m_VertexData.GetDataSize());
        const std::vector<uint8_t> heldIndices(held->m_IndexBuffer.begin(), held->m_IndexBuffer.end());
        const uint32_t heldChannels = held->m_VertexData.GetChannelMask();
        const size_t heldSubMeshes = held->m_SubMeshes.size();
        Listen(mesh);
        c.edit(mesh);
        // The addresses can be compared because the held block is still alive: a new block cannot
        // have been given the same address.
        EXPECT_NE(&mesh.GetSharedMeshData(), held) << "the mesh took a private copy";
        EXPECT_EQ(held->m_VertexData.GetChannelMask(), heldChannels);
        EXPECT_EQ(std::vector<uint8_t>(held->m_VertexData.GetData(),
                                       held->m_VertexData.GetData() + held->m_VertexData.GetDataSize()),
                  heldVertices);
        EXPECT_EQ(std::vector<uint8_t>(held->m_IndexBuffer.begin(), held->m_IndexBuffer.end()), heldIndices);
        EXPECT_EQ(held->m_SubMeshes.size(), heldSubMeshes);
        // Masked to the vertex and index bits, so a row makes no claim about other flags.
        EXPECT_EQ(mesh.GetDirtyFlags() & (kMeshVerticesDirty | kMeshIndicesDirty), c.dirty);
        EXPECT_EQ(Received(), c.messages);
        // Released only after the checks that read through held. The device buffers go back next,
        // before the local device ends.
        held->Release();
        mesh.ReleaseDeviceBuffers();
    }
}

// A geometry builder's whole hand-over leaves what clearing the mesh, the separate channel setters, the
// triangles without bounds and the recalculated bounds leave: the same layout and bytes, indices,
// sub-mesh (its box from the triangles' vertices only) and bounds, from every starting mesh, and a
// refused index list refused the same way; a shared block stays its other owner's. Colours given as
// floats (no byte's value) are stored as the float setter stores them.
TEST_F(MeshEditingTest, ChannelArraysLeaveWhatTheSeparateSettersLeave)
{
    constexpr uint32_t kVertices = 9;
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA32> colors;
    // Two sets of float colours. floatColors are the byte colours divided by 255, so that
    // SetColors can stand beside the byte array; ownFloatColors include -0.5 and 2.0, outside 0 to
    // 1, so a path that clamped or rounded to bytes would give other stored values.
    std::vector<ColorRGBAf> floatColors, ownFloatColors;
    std::vector<float> texCoords[4];
    for (uint32_t i = 0; i < kVertices; ++i)
    {
        const float f = static_cast<float>(i);
        positions.push_back({f, -2.0f * f, 0.5f * f});
        normals.push_back({0.0f, f, -1.0f});
        tangents.push_back({1.0f, 0.0f, f, -1.0f});
        // 29 times the vertex number stays within a byte for nine vertices: the last is 232. Each
        // vertex gets its own red and green, so a shifted or repeated vertex would show.
        colors.push_back(ColorRGBA32(static_cast<uint8_t>(29 * i), static_cast<uint8_t>(255 - i), 3, 128));
        const ColorRGBA32& c = colors.back();
        floatColors.push_back(ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
        ownFloatColors.push_back(ColorRGBAf(0.1f * f, 1.0f / (f + 3.0f), -0.5f, 2.0f));
        for (int32_t set = 0; set < 4; ++set)
        {
            // Adding the set number makes the four sets differ: vertex 3 holds (3, -3) in set 0
            // and (5, -3) in set 2. Sets written in the wrong order would not compare equal.
            texCoords[set].push_back(f + static_cast<float>(set));
            texCoords[set].push_back(-f);
        }
    }
    // Vertex 8 is in no triangle: the sub-mesh's box leaves it out, the mesh's does not. With the
    // first eight vertices alone the same list is the quads of every vertex (their box is the mesh's);
    // one corner off, it is not.
    const std::vector<uint32_t> inRange = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4};
    const std::vector<uint32_t> cornerOff = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 5};
    // Index 9 is the first one past nine vertices. Both ways of filling the mesh are expected to
    // refuse it with the same number of log entries and to leave the same result.
    const std::vector<uint32_t> outOfRange = {0, 1, 2, 2, 3, 9};

    // make prepares the mesh that the fill then replaces. It runs once on each of the two meshes,
    // so they start alike and a trace of the old contents in one of them would show as a
    // difference.
    struct Case
    {
        const char* start;
        std::function<void(Mesh&)> make;
        const std::vector<uint32_t>* triangles;
        uint32_t vertexCount = kVertices;
    };
    const std::vector<Case> cases = {
        {"a new mesh", [](Mesh&) {}, &inRange},
        {"a mesh of the same channels and another count",
         [&](Mesh& mesh) {
             Positions(mesh, Square());
             const float uvs[8] = {};
             for (int32_t set = 0; set < 4; ++set)
                 mesh.SetUv(set, uvs, 2, 4);
             const ColorRGBAf white[4] = {};
             mesh.SetColors(white, 4);
         },
         &inRange},
        {"a mesh with byte colours, a fifth set and 32-bit indices",
         [&](Mesh& mesh) {
             FillMesh(mesh, 4, {0, 1, 2}, MeshTopology::Triangles);
             const ColorRGBA32 red[4] = {};
             mesh.SetColors32(red, 4);
             mesh.AddChannels(ChannelBit(VertexAttribute::UV4));
             mesh.SetIndexFormat(IndexFormat::UInt32);
         },
         &inRange},
        {"a new mesh, an index past the vertices", [](Mesh&) {}, &outOfRange},
        {"a new mesh, the quads of every vertex", [](Mesh&) {}, &inRange, 8},
        {"a new mesh, quads of every vertex but one corner", [](Mesh&) {}, &cornerOff, 8},
    };
    for (const Case& c : cases)
        for (const bool shared : {false, true})
        for (const bool byteColors : {true, false})
        {
            SCOPED_TRACE(testing::Message() << c.start << (shared ? ", shared" : "")
                                            << (byteColors ? ", byte colours" : ", float colours"));
            Mesh& separate = MakeLoose<Mesh>();
            Mesh& whole = MakeLoose<Mesh>();
            c.make(separate);
            c.make(whole);
            // Only the mesh filled in one call has its block shared. The snapshot taken next gives
            // the vertex count that the held block must still have at the end.
            SharedMeshData* held = shared ? whole.AcquireSharedMeshData() : nullptr;
            const Snapshot before(whole);

            LogCapture separateLog;
            // The reference result, built with the setters in sequence: a clear that keeps the
            // layout, positions first because the others need their count, then the channels, the
            // triangles and the bounds.
            separate.Clear(true);
            separate.SetVertices(positions.data(), c.vertexCount);
            separate.SetColors(byteColors ? floatColors.data() : ownFloatColors.data(), c.vertexCount);
            for (int32_t set = 0; set < 4; ++set)
                separate.SetUv(set, texCoords[set].data(), 2, c.vertexCount);
            separate.SetNormals(normals.data(), c.vertexCount);
            separate.SetTangents(tangents.data(), c.vertexCount);
            // The sub-mesh's box is left alone at this write and comes from RecalculateBounds
            // below. The result is not asserted, as one row offers a list that is refused; the
            // number of log entries stands for it.
            separate.SetIndices(c.triangles->data(), c.triangles->size(), 0, MeshTopology::Triangles,
                                MeshIndexFlags::kMarkCollisionStale | MeshIndexFlags::kKeepSubMeshBounds, 0);
            separate.RecalculateBounds();
            const size_t separateRefusals = separateLog.GetEntries().size();

            MeshChannelArrays arrays;
            arrays.positions = positions.data();
            // One of the two colour pointers is set and the other is null, which tells the mesh
            // the type of the colours. The byte colours here equal the floats given to the
            // separate setter, so the stored result has to match.
            arrays.colors = byteColors ? colors.data() : nullptr;
            arrays.floatColors = byteColors ? nullptr : ownFloatColors.data();
            for (int32_t set = 0; set < 4; ++set)
                arrays.texCoords[set] = texCoords[set].data();
            arrays.normals = normals.data();
            arrays.tangents = tangents.data();
            arrays.vertexCount = c.vertexCount;
            arrays.triangles = c.triangles->data();
            arrays.indexCount = c.triangles->size();
            LogCapture wholeLog;
            whole.SetChannelArrays(arrays);
            EXPECT_EQ(wholeLog.GetEntries().size(), separateRefusals) << "a refused index list is logged once";

            EXPECT_TRUE(whole.GetSharedMeshData().m_VertexData.SameLayoutAs(separate.GetSharedMeshData().m_VertexData));
            // The snapshot covers bytes, indices, sub-mesh numbers and the mesh's box, but not the
            // sub-mesh's own box. That one is compared through its corners below.
            EXPECT_TRUE(Snapshot(whole) == Snapshot(separate));
            const SubMesh& a = whole.GetSubMesh(0);
            const SubMesh& b = separate.GetSubMesh(0);
            EXPECT_EQ(a.localAABB.GetMin(), b.localAABB.GetMin());
            EXPECT_EQ(a.localAABB.GetMax(), b.localAABB.GetMax());
            EXPECT_EQ(whole.GetDirtyFlags(), separate.GetDirtyFlags());
            if (held != nullptr)
            {
                EXPECT_EQ(held->m_VertexData.GetVertexCount(), before.vertexCount) << "the other owner's block";
                held->Release();
            }
        }
}

// Channels handed over as bytes of no alignment leave what the same floats handed over as arrays leave
// (float colours, no triangles): over a run of vertices and over more than one run (the block is written
// a run at a time, the box taken a stretch of runs at a time), from a new mesh and from one of other
// channels and count; a missing channel is refused by both alike.
TEST_F(MeshEditingTest, ChannelBytesLeaveWhatTheChannelArraysOfTheSameFloatsLeave)
{
    // vertexCount selects how the work is divided, otherChannels whether the mesh has to change
    // its layout first, and missingColors whether a channel is left out so that the call is
    // refused.
    struct Case
    {
        const char* start;
        uint32_t vertexCount;
        bool otherChannels;
        bool missingColors;
    };
    // 300 vertices need more than one run. 2 * 2048 + 1 = 4097 leaves a single vertex after two
    // full stretches, so an end that was rounded down would lose the outermost vertex and give a
    // smaller box.
    const Case cases[] = {{"a new mesh", 9, false, false},
                          {"a new mesh of more than one run", 300, false, false},
                          {"more stretches than one of the box, an odd count", 2 * 2048 + 1, false, false},
                          {"a mesh of byte colours, a fifth set and another count", 300, true, false},
                          {"no colours", 9, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        std::vector<Vector3f> positions, normals;
        std::vector<Vector4f> tangents;
        std::vector<ColorRGBAf> colors;
        std::vector<float> texCoords[4];
        for (uint32_t i = 0; i < c.vertexCount; ++i)
        {
            const float f = static_cast<float>(i);
            // The z coordinate grows with the square of the vertex number, so the largest lies at
            // the last vertex and the box depends on it being read.
            positions.push_back({f, -2.0f * f, 0.5f * f * f});
            normals.push_back({0.0f, f, -1.0f});
            tangents.push_back({1.0f, 0.0f, f, -1.0f});
            colors.push_back(ColorRGBAf(0.1f * f, 1.0f / (f + 3.0f), -0.5f, 2.0f));
            for (int32_t set = 0; set < 4; ++set)
                texCoords[set].insert(texCoords[set].end(), {f + static_cast<float>(set), -f});
        }
        // Each channel's floats packed after one byte, so that none lies on a float's alignment.
        std::vector<uint8_t> bytes(1, 0);
        // Returns an offset and not a pointer, since a later insert may move the vector's storage.
        // The pointers are formed further down, once nothing more is appended. As each float is
        // four bytes and the vector starts with one byte, every offset is 1 more than a multiple
        // of 4: with nine vertices positions start at 1 and normals at 109.
        const auto pack = [&bytes](const void* values, size_t size) {
            const size_t at = bytes.size();
            bytes.insert(bytes.end(), static_cast<const uint8_t*>(values), static_cast<const uint8_t*>(values) + size);
            return at;
        };
        const size_t n = c.vertexCount;
        const size_t positionsAt = pack(positions.data(), n * sizeof(Vector3f));
        const size_t normalsAt = pack(normals.data(), n * sizeof(Vector3f));
        const size_t tangentsAt = pack(tangents.data(), n * sizeof(Vector4f));
        const size_t colorsAt = pack(colors.data(), n * sizeof(ColorRGBAf));
        size_t texCoordsAt[4];
        for (int32_t set = 0; set < 4; ++set)
            texCoordsAt[set] = pack(texCoords[set].data(), n * 2 * sizeof(float));

        Mesh& fromArrays = MakeLoose<Mesh>();
        Mesh& fromBytes = MakeLoose<Mesh>();
        // Both meshes get the same old contents, so a channel that one path fails to drop, here
        // the fifth uv set, shows in the layout comparison.
        for (Mesh* mesh : {&fromArrays, &fromBytes})
            if (c.otherChannels)
            {
                FillMesh(*mesh, 4, {0, 1, 2}, MeshTopology::Triangles);
                const ColorRGBA32 red[4] = {};
                mesh->SetColors32(red, 4);
                mesh->AddChannels(ChannelBit(VertexAttribute::UV4));
            }
        const Snapshot before(fromBytes);

        MeshChannelArrays arrays;
        arrays.positions = positions.data();
        // Leaving the pointer null is how a channel is reported missing. The byte form below
        // leaves out the same one.
        arrays.floatColors = c.missingColors ? nullptr : colors.data();
        for (int32_t set = 0; set < 4; ++set)
            arrays.texCoords[set] = texCoords[set].data();
        arrays.normals = normals.data();
        arrays.tangents = tangents.data();
        arrays.vertexCount = c.vertexCount;
        LogCapture arraysLog;
        fromArrays.SetChannelArrays(arrays);
        const size_t arraysRefusals = arraysLog.GetEntries().size();

        MeshChannelBytes whole;
        whole.positions = bytes.data() + positionsAt;
        whole.colors = c.missingColors ? nullptr : bytes.data() + colorsAt;
        for (int32_t set = 0; set < 4; ++set)
            whole.texCoords[set] = bytes.data() + texCoordsAt[set];
        whole.normals = bytes.data() + normalsAt;
        whole.tangents = bytes.data() + tangentsAt;
        whole.vertexCount = c.vertexCount;
        LogCapture bytesLog;
        fromBytes.SetChannelBytes(whole);
        EXPECT_EQ(bytesLog.GetEntries().size(), arraysRefusals);
        EXPECT_EQ(arraysRefusals, c.missingColors ? 1u : 0u);
        // A refusal has to leave the target as it was, and there is no filled mesh to compare, so
        // the row ends here.
        if (c.missingColors)
        {
            EXPECT_TRUE(Snapshot(fromBytes) == before);
            continue;
        }
        EXPECT_TRUE(fromBytes.GetSharedMeshData().m_VertexData.SameLayoutAs(fromArrays.GetSharedMeshData().m_VertexData));
        EXPECT_TRUE(Snapshot(fromBytes) == Snapshot(fromArrays));
        // Asserted before the loop, so that each index used is valid in both meshes.
        ASSERT_EQ(fromBytes.GetSubMeshCount(), fromArrays.GetSubMeshCount());
        for (int32_t s = 0; s < fromBytes.GetSubMeshCount(); ++s)
        {
            EXPECT_EQ(fromBytes.GetSubMesh(s).localAABB.GetMin(), fromArrays.GetSubMesh(s).localAABB.GetMin());
            EXPECT_EQ(fromBytes.GetSubMesh(s).localAABB.GetMax(), fromArrays.GetSubMesh(s).localAABB.GetMax());
        }
        EXPECT_EQ(fromBytes.GetBounds().GetMin(), fromArrays.GetBounds().GetMin());
        EXPECT_EQ(fromBytes.GetBounds().GetMax(), fromArrays.GetBounds().GetMax());
        EXPECT_EQ(fromBytes.GetDirtyFlags(), fromArrays.GetDirtyFlags());
    }
}

// A text's placed quads written straight into the mesh leave what the channel arrays of the same
// quads leave (positions scaled, then moved unless the offset is zero: a -0 stays -0; byte colours;
// the constant channels; the two triangles a quad), from a mesh of another layout and from a shared
// one; with the constants a canvas reads for missing channels, the mesh holds the three channels
// alone (colours as bytes) and reads back the same. A count of no whole quads is refused and leaves
// the mesh as it was.
// Each channel copied out comes out as its float getter gives it, byte for byte, wherever it lands: stored
// as floats of the dimension asked for (the one pass), as bytes or of another dimension (converted), over
// more vertices than one block and a part-block, into destinations of no alignment.
TEST_F(MeshEditingTest, CopiedChannelsAreWhatTheirGettersGiveAtAnyAlignment)
{
    constexpr uint32_t kVertices = 300;
    std::vector<Vector3f> positions;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA32> colors;
    std::vector<float> uv0, uv1, uv2;
    // The values are chosen to catch a wrong conversion: quotients that are not exact, negative
    // numbers, and -0 at vertex 0 through -f, which a comparison of bytes tells from +0.
    for (uint32_t i = 0; i < kVertices; ++i)
    {
        const float f = static_cast<float>(i);
        positions.push_back({f, 0.25f * f * f, (i % 3 == 0) ? 1.0f : -f});
        tangents.push_back({1.0f, f, -f, -1.0f});
        colors.push_back(ColorRGBA32(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i % 256), 7, 200));
        // Set 0 is stored with two floats, set 1 with three and set 2 with one. Asked for as two
        // or four below, they go through the path that changes the dimension, while set 0 asked
        // for as two does not.
        uv0.insert(uv0.end(), {f / 3.0f, -f});
        uv1.insert(uv1.end(), {f, f + 1.0f, f + 2.0f});
        uv2.push_back(0.5f - f);
    }
    std::vector<uint32_t> triangles;
    // One hundred triangles, 0 1 2 up to 297 298 299, put each vertex in exactly one of them, so
    // there is a face for each normal.
    for (uint32_t i = 0; i + 2 < kVertices; i += 3)
        triangles.insert(triangles.end(), {i, i + 1, i + 2});
    Mesh& mesh = MakeLoose<Mesh>();
    Positions(mesh, positions);
    mesh.SetTangents(tangents.data(), kVertices);
    mesh.SetColors32(colors.data(), kVertices);
    mesh.SetUv(0, uv0.data(), 2, kVertices);
    mesh.SetUv(1, uv1.data(), 3, kVertices);
    mesh.SetUv(2, uv2.data(), 1, kVertices);
    ASSERT_TRUE(mesh.SetIndices(triangles.data(), triangles.size(), 0, MeshTopology::Triangles));
    mesh.RecalculateNormals(); // made when first read: the copy must make them as the getter does

    struct Channel
    {
        const char* name;
        VertexAttribute attribute;
        uint8_t dimension;
    };
    // Eight entries, which the record accepts; the next test shows nine being refused. UV1 is
    // listed twice with different dimensions, so one channel may be copied to two places in the
    // same call.
    const Channel channels[] = {{"positions", VertexAttribute::Position, 3}, {"normals", VertexAttribute::Normal, 3},
                                {"tangents", VertexAttribute::Tangent, 4},   {"byte colours", VertexAttribute::Color, 4},
                                {"uv", VertexAttribute::UV0, 2},             {"uv2 of three, as two", VertexAttribute::UV1, 2},
                                {"uv3 of one, as two", VertexAttribute::UV2, 2}, {"uv2 of three, as four", VertexAttribute::UV1, 4}};
    // Back to back after one byte, so that every channel starts off a float's alignment; a guard byte
    // after the last.
    std::vector<uint8_t> bytes(1, 0xEE);
    MeshChannelCopy copy;
    std::vector<size_t> starts;
    // Only sizes and offsets are settled here. The destination pointers are set in a second loop,
    // because each resize may move the storage and leave earlier pointers dangling.
    for (const Channel& channel : channels)
    {
        starts.push_back(bytes.size());
        bytes.resize(bytes.size() + sizeof(float) * channel.dimension * kVertices, 0xEE);
    }
    bytes.push_back(0xEE);
    for (size_t k = 0; k < std::size(channels); ++k)
        copy.channels[copy.channelCount++] = {channels[k].attribute, channels[k].dimension, bytes.data() + starts[k]};
    LogCapture log;
    // Runs before any getter is called. If a getter came first it would make the pending normals,
    // and the copy would no longer show that it makes them itself.
    ASSERT_TRUE(mesh.CopyChannels(copy));
    for (size_t k = 0; k < std::size(channels); ++k)
    {
        SCOPED_TRACE(channels[k].name);
        std::vector<float> expected(static_cast<size_t>(channels[k].dimension) * kVertices);
        // The expected values come from the getter with the same dimension, including whatever it
        // puts in components that the stored channel lacks.
        ASSERT_TRUE(mesh.GetChannel(channels[k].attribute, {kF32, channels[k].dimension}, expected.data()));
        EXPECT_EQ(std::memcmp(bytes.data() + starts[k], expected.data(), expected.size() * sizeof(float)), 0);
    }
    // The bytes before the first channel and after the last still hold their mark, so the copy
    // stayed inside the ranges it was given.
    EXPECT_EQ(bytes.front(), 0xEE);
    EXPECT_EQ(bytes.back(), 0xEE);
    // Copied out with memcpy because the normals start at an odd offset and a float pointer to
    // them would be misaligned.
    float firstNormal[3];
    std::memcpy(firstNormal, bytes.data() + starts[1], sizeof(firstNormal));
    EXPECT_NE(Vector3f(firstNormal[0], firstNormal[1], firstNormal[2]), Vector3f(0, 0, 0)) << "the normals were made";
    EXPECT_TRUE(log.GetEntries().empty());
    mesh.ReleaseDeviceBuffers();
}

// A copy that names a channel the mesh lacks, a dimension outside 1 to 4, no destination or more channels
// than the record holds writes nothing and says why, naming the mesh.
TEST_F(MeshEditingTest, RefusedChannelCopiesWriteNothingAndLogWithTheInstanceID)
{
    // refused goes into the second entry of the copy. The last two rows name a proper channel
    // there and are refused for their count alone, nine or minus one.
    struct Case
    {
        const char* name;
        MeshChannelCopy::Channel refused;
        int32_t channelCount;
    };
    // The good first entry would fill the first 48 bytes: four vertices of three floats. The bad
    // entry points just past them.
    std::vector<uint8_t> bytes(4 * sizeof(float) * 4, 0xEE);
    const Case cases[] = {{"a channel the mesh lacks", {VertexAttribute::Tangent, 4, bytes.data() + 48}, 2},
                          {"a dimension of zero", {VertexAttribute::Position, 0, bytes.data() + 48}, 2},
                          {"a dimension of five", {VertexAttribute::Position, 5, bytes.data() + 48}, 2},
                          {"no destination", {VertexAttribute::Position, 3, nullptr}, 2},
                          {"more channels than the record holds", {VertexAttribute::Position, 3, bytes.data() + 48}, 9},
                          {"a negative count", {VertexAttribute::Position, 3, bytes.data() + 48}, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeLoose<Mesh>();
        Positions(mesh, Square());
        // The rows share this buffer, so the mark is put back before each copy.
        std::fill(bytes.begin(), bytes.end(), 0xEE);
        MeshChannelCopy copy;
        copy.channels[0] = {VertexAttribute::Position, 3, bytes.data()}; // a good one first: it stays unwritten
        copy.channels[1] = c.refused;
        copy.channelCount = c.channelCount;
        LogCapture log;
        EXPECT_FALSE(mesh.CopyChannels(copy));
        const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_NE(std::string(entries[0].message.c_str()).find("cannot be copied"), std::string::npos);
        EXPECT_EQ(entries[0].instanceID, mesh.GetInstanceID());
        // All requests have to be checked before the first byte is written. A copy that handled
        // the entries one by one would fill in the positions and then stop at the bad entry.
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xEE; }));
    }
}

TEST_F(MeshEditingTest, QuadVerticesLeaveWhatTheChannelArraysOfTheSameQuadsLeave)
{
    // The layout a caller hands over: 12 bytes of position, 4 of colour and 8 of uv, 24 in all.
    // The mesh is told this size as the stride and reads the quads from it directly.
    struct Placed
    {
        Vector3f position;
        ColorRGBA32 color;
        Vector2f uv;
    };
    std::vector<Placed> placed;
    for (uint32_t i = 0; i < 8; ++i)
    {
        const float f = static_cast<float>(i);
        // Vertex 0 has x = -0 and vertex 1 has z = -0. Adding +0 to -0 gives +0, so these two show
        // whether a zero offset was skipped or added.
        placed.push_back({{i == 0 ? -0.0f : 1.5f * f, -f, i == 1 ? -0.0f : 0.25f * f},
                          ColorRGBA32(static_cast<uint8_t>(31 * i), 7, static_cast<uint8_t>(255 - i), 200),
                          {0.125f * f, 1.0f - f}});
    }
    // A colour whose bits, read as the float after the position, are a signalling NaN: a move of the
    // position that touched them would quiet it.
    placed[3].color = ColorRGBA32(1, 2, 0x81, 0x7F);
    const Vector3f normal(0.0f, 0.0f, -1.0f);
    const Vector4f tangent(1.0f, 0.0f, 0.0f, -1.0f);
    // scale and offset apply to the whole mesh; placement and placementOffset apply to the quads
    // before that. compact says which layout is expected, and it is brought about by the value
    // chosen for texCoord1.
    struct Case
    {
        const char* what;
        float scale;
        Vector2f offset;
        bool shared;
        uint32_t vertexCount;
        bool compact = false;
        QuadPlacement placement = QuadPlacement::kAsGiven;
        Vector2f placementOffset{};
    };
    const std::vector<Case> cases = {
        {"unscaled, unmoved", 1.0f, Vector2f(0.0f, 0.0f), false, 8},
        {"scaled and moved", 0.5f, Vector2f(0.25f, -0.75f), false, 8},
        {"scaled, unmoved, the block shared", 2.0f, Vector2f(0.0f, 0.0f), true, 8},
        {"compact, unscaled, unmoved", 1.0f, Vector2f(0.0f, 0.0f), false, 8, true},
        {"compact, scaled and moved, the block shared", 0.5f, Vector2f(0.25f, -0.75f), true, 8, true},
        {"compact, unscaled, unmoved, placed and mirrored", 1.0f, Vector2f(0.0f, 0.0f), false, 8, true,
         QuadPlacement::kMovedAndMirrored, Vector2f(-2.0f, 3.0f)},
        {"compact, unscaled, unmoved, placed by zero (signed zeros) and mirrored", 1.0f, Vector2f(0.0f, 0.0f), false,
         8, true, QuadPlacement::kMovedAndMirrored, Vector2f(0.0f, 0.0f)},
        {"compact, unscaled, unmoved, placed", 1.0f, Vector2f(0.0f, 0.0f), true, 8, true, QuadPlacement::kMoved,
         Vector2f(0.5f, -1.25f)},
        {"compact, scaled and moved, placed and mirrored", 0.5f, Vector2f(0.25f, -0.75f), false, 8, true,
         QuadPlacement::kMovedAndMirrored, Vector2f(-2.0f, 3.0f)},
        {"scaled and moved, placed and mirrored", 0.5f, Vector2f(0.25f, -0.75f), false, 8, false,
         QuadPlacement::kMovedAndMirrored, Vector2f(0.0f, -1.0f)},
        {"six vertices: not whole quads", 1.0f, Vector2f(0.0f, 0.0f), false, 6},
        {"no vertices", 1.0f, Vector2f(0.0f, 0.0f), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The normal and tangent are the same in all rows. A second uv of (0, 0) makes the mesh
        // hold positions, colours and the first uv only, while (0.5, 0.25) is a value that has to
        // be stored, so the full layout is used.
        const Vector2f texCoord1 = c.compact ? Vector2f(0.0f, 0.0f) : Vector2f(0.5f, 0.25f);
        Mesh& arrays = MakeLoose<Mesh>();
        Mesh& quads = MakeLoose<Mesh>();
        for (Mesh* mesh : {&arrays, &quads})
            FillMesh(*mesh, 4, {0, 1, 2}, MeshTopology::Triangles);
        SharedMeshData* held = c.shared ? quads.AcquireSharedMeshData() : nullptr;
        const Snapshot before(quads);

        MeshQuadVertices given;
        given.vertices = reinterpret_cast<const uint8_t*>(placed.data());
        given.stride = sizeof(Placed);
        given.vertexCount = c.vertexCount;
        given.placement = c.placement;
        given.placementOffset = c.placementOffset;
        given.scale = c.scale;
        given.offset = c.offset;
        given.normal = normal;
        given.tangent = tangent;
        given.texCoord1 = texCoord1;
        LogCapture log;
        quads.SetQuadVertices(given);
        // Six is one quad and a half, and zero is no quad at all although it divides by four. Both
        // are refused with one log entry and leave the mesh's earlier triangle in place.
        if (c.vertexCount % 4 != 0 || c.vertexCount == 0)
        {
            EXPECT_EQ(log.GetEntries().size(), 1u) << "refused";
            EXPECT_TRUE(Snapshot(quads) == before);
            continue;
        }
        EXPECT_TRUE(log.GetEntries().empty());

        // The expected positions are made with the same rule the mesh has to follow: with an
        // offset of zero the addition is left out altogether, so that -0 survives.
        const bool moved = c.offset.x != 0.0f || c.offset.y != 0.0f;
        std::vector<Vector3f> positions, normals(c.vertexCount, normal);
        std::vector<Vector4f> tangents(c.vertexCount, tangent);
        std::vector<ColorRGBA32> colors;
        std::vector<float> texCoords[4];
        for (uint32_t i = 0; i < c.vertexCount; ++i)
        {
            Vector3f p = placed[i].position;
            // Placement comes first: move, then mirror y, then scale, then offset. Vertex 2 at (3,
            // -2, 0.5), moved by (-2, 3) and mirrored, is (1, -1, 0.5); scaled by 0.5 it is (0.5,
            // -0.5, 0.25); with the offset (0.25, -0.75) it ends at (0.75, -1.25, 0.25). Here a
            // zero offset is added: y = -0 becomes +0 and is mirrored to -0.
            if (c.placement != QuadPlacement::kAsGiven)
            {
                const float y = p.y + c.placementOffset.y;
                p = Vector3f(p.x + c.placementOffset.x, c.placement == QuadPlacement::kMovedAndMirrored ? -y : y, p.z);
            }
            Vector3f scaled(p.x * c.scale, p.y * c.scale, p.z * c.scale);
            if (moved)
                scaled = Vector3f(scaled.x + c.offset.x, scaled.y + c.offset.y, scaled.z);
            positions.push_back(scaled);
            colors.push_back(placed[i].color);
            texCoords[0].insert(texCoords[0].end(), {placed[i].uv.x, placed[i].uv.y});
            texCoords[1].insert(texCoords[1].end(), {texCoord1.x, texCoord1.y});
            texCoords[2].insert(texCoords[2].end(), {0.0f, 0.0f});
            texCoords[3].insert(texCoords[3].end(), {0.0f, 0.0f});
        }
        std::vector<uint32_t> triangles;
        // Two triangles for each four vertices: the first quad gives 0 1 2 2 3 0, the second 4 5 6
        // 6 7 4.
        for (uint32_t corner = 0; corner < c.vertexCount; corner += 4)
            triangles.insert(triangles.end(), {corner, corner + 1, corner + 2, corner + 2, corner + 3, corner});
        MeshChannelArrays channels;
        channels.positions = positions.data();
        channels.colors = colors.data();
        for (int32_t set = 0; set < 4; ++set)
            channels.texCoords[set] = texCoords[set].data();
        channels.normals = normals.data();
        channels.tangents = tangents.data();
        channels.vertexCount = c.vertexCount;
        channels.triangles = triangles.data();
        channels.indexCount = triangles.size();
        arrays.SetChannelArrays(channels);

        if (c.compact)
        {
            // The compact mesh has another layout than the one filled from arrays, so the raw
            // bytes cannot be compared. The channel mask and colour format are checked, and then
            // the values as the getters give them.
            const VertexData& data = quads.GetSharedMeshData().m_VertexData;
            EXPECT_EQ(data.GetChannelMask(), ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::Color) |
                                                 ChannelBit(VertexAttribute::UV0));
            EXPECT_EQ(data.GetChannel(VertexAttribute::Color).format, static_cast<uint8_t>(VertexFormat::UNorm8));
            std::vector<Vector3f> readPositions(c.vertexCount);
            std::vector<ColorRGBA32> readColors(c.vertexCount);
            std::vector<float> readTexCoords(2 * c.vertexCount);
            quads.GetVertices(readPositions.data());
            quads.GetColors32(readColors.data());
            EXPECT_TRUE(quads.GetChannel(VertexAttribute::UV0, {kF32, 2}, readTexCoords.data()));
            // Compared as bytes, because an ordinary comparison of floats takes -0 and +0 for
            // equal.
            EXPECT_EQ(std::memcmp(readPositions.data(), positions.data(), positions.size() * sizeof(Vector3f)), 0);
            EXPECT_EQ(std::memcmp(readColors.data(), colors.data(), colors.size() * sizeof(ColorRGBA32)), 0);
            EXPECT_TRUE(readTexCoords == texCoords[0]);
            // The indices, sub-mesh numbers and box do not depend on the vertex layout, so they
            // have to match the mesh of the full layout even here.
            const Snapshot a(quads), b(arrays);
            EXPECT_TRUE(a.indices == b.indices && a.subMeshes == b.subMeshes);
            EXPECT_EQ(a.bounds.GetMin(), b.bounds.GetMin());
            EXPECT_EQ(a.bounds.GetMax(), b.bounds.GetMax());
        }
        else
        {
            EXPECT_TRUE(quads.GetSharedMeshData().m_VertexData.SameLayoutAs(arrays.GetSharedMeshData().m_VertexData));
            EXPECT_TRUE(Snapshot(quads) == Snapshot(arrays));
        }
        // Checked for both layouts, as the snapshot leaves the sub-mesh's box out.
        EXPECT_EQ(quads.GetSubMesh(0).localAABB.GetMin(), arrays.GetSubMesh(0).localAABB.GetMin());
        EXPECT_EQ(quads.GetSubMesh(0).localAABB.GetMax(), arrays.GetSubMesh(0).localAABB.GetMax());
        EXPECT_EQ(quads.GetDirtyFlags(), arrays.GetDirtyFlags());
        if (held != nullptr)
        {
            EXPECT_EQ(held->m_VertexData.GetVertexCount(), before.vertexCount) << "the other owner's block";
            held->Release();
        }
    }
}

// A mesh filled anew at every rebuild and shared with a renderer between fills never writes the block
// the renderer holds; once the renderer lets go of it, a later fill lays out in that block's buffer.
TEST_F(MeshEditingTest, ARefillTakesTheBufferOfTheBlockItLeftOnlyOnceItsOtherOwnersLetItGo)
{
    struct Placed
    {
        Vector3f position;
        ColorRGBA32 color;
        Vector2f uv;
    };
    // Two quads whose x values run from the given start, so 100 gives 100 to 107. A block's x
    // values then tell which of the three fills it holds.
    const auto quadsAt = [](float x) {
        std::vector<Placed> placed;
        for (uint32_t i = 0; i < 8; ++i)
            placed.push_back({{x + static_cast<float>(i), -static_cast<float>(i), 0.0f}, ColorRGBA32(1, 2, 3, 4),
                              {0.5f, 0.25f * static_cast<float>(i)}});
        return placed;
    };
    const std::vector<Placed> first = quadsAt(0.0f), second = quadsAt(100.0f), third = quadsAt(-50.0f);
    // The same normal and tangent each time, and the same number of vertices, so that one fill's
    // buffer is of the size the next one needs.
    const auto fill = [](Mesh& mesh, const std::vector<Placed>& placed) {
        MeshQuadVertices given;
        given.vertices = reinterpret_cast<const uint8_t*>(placed.data());
        given.stride = sizeof(Placed);
        given.vertexCount = static_cast<uint32_t>(placed.size());
        given.normal = Vector3f(0.0f, 0.0f, -1.0f);
        given.tangent = Vector4f(1.0f, 0.0f, 0.0f, -1.0f);
        mesh.SetQuadVertices(given);
    };
    // Reads the block's bytes directly, since the held block no longer belongs to a mesh whose
    // getters could be asked. It relies on the mesh storing a vertex in the same 24 bytes as
    // Placed with the position first: the x of vertex 3 lies at byte 72.
    const auto positionsOf = [](const SharedMeshData& block) {
        std::vector<float> xs;
        const uint8_t* bytes = block.m_VertexData.GetData();
        for (uint32_t i = 0; i < block.m_VertexData.GetVertexCount(); ++i)
        {
            float x = 0.0f;
            std::memcpy(&x, bytes + static_cast<size_t>(i) * sizeof(Placed), sizeof(float));
            xs.push_back(x);
        }
        return xs;
    };
    const auto xsOf = [](const std::vector<Placed>& placed) {
        std::vector<float> xs;
        for (const Placed& p : placed)
            xs.push_back(p.position.x);
        return xs;
    };

    Mesh& mesh = MakeLoose<Mesh>();
    fill(mesh, first);
    // Stands for a renderer that goes on drawing the first fill. As long as this reference exists
    // the mesh may neither write the block nor take its buffer.
    SharedMeshData* drawn = mesh.AcquireSharedMeshData();
    const uint8_t* firstBuffer = drawn->m_VertexData.GetData();
    fill(mesh, second);
    EXPECT_EQ(positionsOf(*drawn), xsOf(first)) << "the held block is left as it was";
    // Both buffers are alive at this point, so different addresses mean different memory.
    EXPECT_NE(mesh.GetSharedMeshData().m_VertexData.GetData(), firstBuffer);
    EXPECT_EQ(positionsOf(mesh.GetSharedMeshData()), xsOf(second));

    // The renderer takes the second block and lets go of the first.
    SharedMeshData* next = mesh.AcquireSharedMeshData();
    drawn->Release();
    // The second block is held now and the first is free, so the third fill has a buffer to take
    // up again and one it must leave alone. Taking the second reference before dropping the first
    // keeps the renderer from being without a block in between.
    fill(mesh, third);
    EXPECT_EQ(mesh.GetSharedMeshData().m_VertexData.GetData(), firstBuffer) << "the let-go block's buffer";
    EXPECT_EQ(positionsOf(mesh.GetSharedMeshData()), xsOf(third));
    EXPECT_EQ(positionsOf(*next), xsOf(second)) << "the block still held is left as it was";
    // The refilled block has to describe this fill in full: eight vertices and two triangles for
    // each of the two quads.
    EXPECT_EQ(mesh.GetSubMesh(0).vertexCount, 8u);
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 12u);
    next->Release();
}

// Normals and bounds asked for are worked out when read (a draw, a query); an edit they depend on works
// them out first, so every read sees what working them out at the call would have given.
TEST_F(MeshEditingTest, NormalsAskedForFollowTheGeometryOfTheirCallNotOfLaterEdits)
{
    Mesh& mesh = MakeLoose<Mesh>();
    const std::vector<Vector3f> facingUp = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The same corners with the last two exchanged, which turns the face from +z to -z. The sign
    // of a normal's z thus tells which positions it was worked out from.
    const std::vector<Vector3f> facingDown = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    Positions(mesh, facingUp);
    const uint32_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetIndices(triangle, 3, 0, MeshTopology::Triangles));
    // The reading itself is what makes a pending normal be worked out, so each call in this test
    // marks a point where the result has to be settled.
    auto normalOf = [&mesh](int32_t vertex)
    {
        std::vector<Vector3f> normals(3);
        EXPECT_TRUE(mesh.GetChannel(VertexAttribute::Normal, {kF32, 3}, normals.data()));
        return normals[vertex];
    };
    mesh.RecalculateNormals();
    // The positions change while normals are still pending. They have to be worked out from the
    // old positions before those are overwritten; done at the read below, the result would be (0,
    // 0, -1).
    Positions(mesh, facingDown);
    EXPECT_EQ(normalOf(0), Vector3f(0, 0, 1)) << "the positions at the call";

    // A draw reads them; a set call after it asks again.
    DeclarationRecordingDevice device;
    mesh.RecalculateNormals();
    // The upload has to settle the pending normals before it sends the vertices. If it sent them
    // first and settled later, the device would hold old normals with the dirty bit already
    // cleared.
    mesh.UploadBuffers(device);
    EXPECT_EQ(mesh.GetDirtyFlags() & kMeshVerticesDirty, 0);
    Positions(mesh, facingUp);
    mesh.RecalculateNormals();
    EXPECT_NE(mesh.GetDirtyFlags() & kMeshVerticesDirty, 0) << "the draw after it uploads them again";
    EXPECT_EQ(normalOf(2), Vector3f(0, 0, 1));

    // Explicit normals after the call replace the ones asked for; a clear without the layout drops them.
    const Vector3f sideways[3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    Positions(mesh, facingDown);
    mesh.RecalculateNormals();
    // The triangle faces down now, so a pending calculation that ran after this setter would
    // overwrite (1, 0, 0) with (0, 0, -1).
    mesh.SetNormals(sideways, 3);
    EXPECT_EQ(normalOf(1), Vector3f(1, 0, 0));
    mesh.RecalculateNormals();
    mesh.Clear(false);
    // The request goes together with the geometry it was made for. A request that outlived the
    // clear would bring the normal channel back at the next read.
    EXPECT_FALSE(mesh.GetSharedMeshData().m_VertexData.HasChannel(VertexAttribute::Normal));
    mesh.ReleaseDeviceBuffers();
}

// A vertex's normal is the normalised sum of the faces it is in, bit for bit also where each vertex is in
// one face of its own, in order (then each face is normalised once for its corners): the sum starts at
// +0, so a face's -0 component comes out +0, and a list that names as many corners as there are vertices
// but one vertex twice and another not at all is summed vertex by vertex.
TEST_F(MeshEditingTest, RecalculatedNormalsAreTheNormalisedSumOfEachVertexsFaces)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> indices;
        std::vector<Vector3f> normals;
    };
    // p0 p1 p2 make the face (-0, 0, 2); p3 p4 p5 the face (6, 6, -3); p0 p4 p5 the face (0, 0, 9).
    const std::vector<Vector3f> positions = {{0, 0, 0}, {1, -1, 0}, {1, 1, 0}, {2, 2, 2}, {3, 0, 0}, {0, 3, 0}};
    const Vector3f up(0, 0, 1);
    // The face (6, 6, -3) has length 9, as 36 + 36 + 9 = 81.
    const Vector3f tilted(6.0f / 9.0f, 6.0f / 9.0f, -3.0f / 9.0f);
    const Vector3f none(0, 0, 0);
    // All three lists have six corners for six vertices, so the number of corners alone cannot
    // tell them apart. In the second, vertex 0 is in two faces and sums (0, 0, 2) and (0, 0, 9) to
    // (0, 0, 11), while vertex 3 is in none and stays zero. In the third, 5 3 4 is a rotation of 3
    // 4 5 and makes the same face.
    const std::vector<Case> cases = {
        {"each vertex in one face, in order", {0, 1, 2, 3, 4, 5}, {up, up, up, tilted, tilted, tilted}},
        {"a vertex twice and another in no face", {0, 1, 2, 0, 4, 5}, {up, up, up, none, up, up}},
        {"each vertex once, out of order", {0, 1, 2, 5, 3, 4}, {up, up, up, tilted, tilted, tilted}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeLoose<Mesh>();
        Positions(mesh, positions);
        ASSERT_TRUE(mesh.SetIndices(c.indices.data(), c.indices.size(), 0, MeshTopology::Triangles));
        mesh.RecalculateNormals();
        std::vector<Vector3f> normals(positions.size());
        ASSERT_TRUE(mesh.GetChannel(VertexAttribute::Normal, {kF32, 3}, normals.data()));
        // Compared as bytes, so that a -0 carried over from the first face fails against the
        // expected +0.
        for (size_t v = 0; v < normals.size(); ++v)
            EXPECT_EQ(std::memcmp(&normals[v], &c.normals[v], sizeof(Vector3f)), 0)
                << "vertex " << v << ": " << normals[v].x << ", " << normals[v].y << ", " << normals[v].z;
    }
}

TEST_F(MeshEditingTest, BoundsAskedForFollowTheGeometryOfTheirCallNotOfLaterEdits)
{
    // Boxes by centre and extent. The unit square and the triangle of its first three corners have
    // the same box, while the edge from vertex 2 to vertex 3 is flat in y: centre (0.5, 1, 0),
    // extent (0.5, 0, 0).
    const AABB unitSquare(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0));
    const AABB raisedSquare(Vector3f(0.5f, 0.5f, 3), Vector3f(0.5f, 0.5f, 0));
    const AABB firstTriangle(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0));
    const AABB lastEdge(Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0));
    const uint32_t twoTriangles[6] = {0, 1, 2, 2, 3, 0};
    const uint32_t edgeTriangle[3] = {2, 3, 3};
    struct Case
    {
        const char* name;
        std::function<void(Mesh&)> after; // the edit after RecalculateBounds on the unit square
        AABB whole, subMesh;
    };
    const std::vector<Vector3f> raised = Square(3);
    // The first row tells early from late: the box asked for at z = 0 has to stay there when the
    // square moves to z = 3 with the same count. Index writes leave the mesh's box alone and touch
    // the sub-mesh's only if its bounds are not to be kept, and a box set by hand replaces the
    // mesh's but not the sub-mesh's.
    const Case cases[] = {
        {"positions of the same count keep the box", [&](Mesh& m) { Positions(m, raised); }, unitSquare, unitSquare},
        {"positions of a new count recalculate it",
         [&](Mesh& m) {
             // A fifth vertex on a corner that is already there changes the count without widening
             // the box, so the expected z = 3 comes from the recalculation that a new count
             // brings.
             std::vector<Vector3f> more = raised;
             more.push_back({0, 0, 3});
             Positions(m, more);
         },
         raisedSquare, raisedSquare},
        {"indices recalculate their sub-mesh's box",
         [&](Mesh& m) { ASSERT_TRUE(m.SetIndices(edgeTriangle, 3, 0, MeshTopology::Triangles, 0, 0)); }, unitSquare,
         lastEdge},
        {"indices keeping their box keep the call's",
         [&](Mesh& m) {
             ASSERT_TRUE(m.SetIndices(edgeTriangle, 3, 0, MeshTopology::Triangles, MeshIndexFlags::kKeepSubMeshBounds, 0));
         },
         unitSquare, unitSquare},
        {"a box set after the call wins", [&](Mesh& m) { m.SetBounds(raisedSquare); }, raisedSquare, unitSquare},
        {"a clear keeps the box", [&](Mesh& m) { m.Clear(false); }, unitSquare, AABB()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeLoose<Mesh>();
        Positions(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        ASSERT_TRUE(mesh.SetIndices(twoTriangles, 3, 0, MeshTopology::Triangles));
        EXPECT_EQ(mesh.GetBounds(), firstTriangle);
        // Goes from three vertices to four, and the second triangle is then written with its box
        // kept, so the sub-mesh's box in use afterwards is the one RecalculateBounds is asked for.
        Positions(mesh, Square());
        ASSERT_TRUE(mesh.SetIndices(twoTriangles, 6, 0, MeshTopology::Triangles, MeshIndexFlags::kKeepSubMeshBounds, 0));
        // Listening starts after the setup, and the message is checked before the edit runs: users
        // are told when the bounds are asked for, even if the box is worked out later.
        Listen(mesh);
        mesh.RecalculateBounds();
        EXPECT_EQ(Received(), (std::vector<std::string>{"OnDidModifyMeshBounds"})) << "told at the call";
        c.after(mesh);
        EXPECT_EQ(mesh.GetBounds(), c.whole);
        EXPECT_EQ(mesh.GetSubMesh(0).localAABB, c.subMesh);
    }
}

TEST_F(MeshEditingTest, ARefillOfTheSameSizeReusesTheVertexBuffersAndALargerOneReallocates)
{
    Mesh& mesh = MakeLoose<Mesh>();
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    // Fills a mesh the way a rebuild does: positions, one uv set, then normals and bounds. Each
    // step that adds a channel lays out the vertices again, so one fill uses more than one buffer.
    // It needs at least four positions, because eight uv floats are copied over the start.
    auto fill = [&](const std::vector<Vector3f>& positions)
    {
        Positions(mesh, positions);
        std::vector<float> uvs(2 * positions.size(), 0.25f);
        std::memcpy(uvs.data(), uv, sizeof(uv));
        mesh.SetUv(0, uvs.data(), 2, positions.size());
        mesh.RecalculateNormals();
        mesh.RecalculateBounds();
    };
    fill(Square());
    // Kept for comparing addresses only. The memory behind it belongs to the mesh and may be
    // replaced by any of the edits below.
    const uint8_t* buffer = mesh.GetSharedMeshData().m_VertexData.GetData();
    mesh.Clear(false);
    Positions(mesh, Square(2));
    EXPECT_EQ(mesh.GetSharedMeshData().m_VertexData.GetData(), buffer) << "the cleared mesh's buffer, refilled";
    std::vector<Vector3f> positions(4);
    mesh.GetVertices(positions.data());
    EXPECT_EQ(positions, Square(2));
    // The buffer is reused but its old layout is not: after a clear that drops the layout, new
    // positions are the one channel left, with no uvs or normals from the earlier fill.
    EXPECT_EQ(mesh.GetSharedMeshData().m_VertexData.GetChannelMask(), ChannelBit(VertexAttribute::Position));
    fill(Square(2));
    EXPECT_EQ(mesh.GetSharedMeshData().m_VertexData.GetData(), buffer)
        << "the same re-layouts as the last fill's take the buffers that one left";

    // A thousand points on a line need far more room than the four vertices before, so the old
    // buffer cannot serve.
    mesh.Clear(false);
    std::vector<Vector3f> many;
    for (int32_t i = 0; i < 1000; ++i)
        many.push_back(Vector3f(static_cast<float>(i), 1, 0));
    fill(many);
    const VertexData& grown = mesh.GetSharedMeshData().m_VertexData;
    EXPECT_NE(grown.GetData(), buffer) << "a larger fill takes a larger buffer";
    std::vector<float> uvs(2000);
    mesh.GetUvs(0, uvs.data(), 2);
    // Index 7 is the second uv float of vertex 3, the last one copied from the short table, and
    // 1999 is the last float of the last vertex, from the 0.25 filling. Together they show that
    // the values survived the move into the larger layout.
    EXPECT_EQ(uvs[7], 1.0f);
    EXPECT_EQ(uvs[1999], 0.25f);
    // x runs from 0 to 999 at y = 1, so the centre is 499.5 and the box has no height or depth.
    EXPECT_EQ(mesh.GetBounds(), AABB(Vector3f(499.5f, 1, 0), Vector3f(499.5f, 0, 0)));
}
