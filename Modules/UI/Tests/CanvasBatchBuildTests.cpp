// The batch build from elements to the canvas's buffers: which elements make instructions, the
// transparent-mesh test, the vertex layout, the geometry fill (colours, normals, rebased indices,
// released references), the buffers' reuse and the whole chain read back from the recording device.
#include "Modules/UI/CanvasBatchBuild.h"
#include "Modules/UI/Tests/CanvasBatchTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using CanvasBatchTests::CanvasBatchTest;

namespace
{
// Gives an element a square on the canvas in the two forms it carries, which must agree. The
// transform is not touched, so tests that compare vertex positions set it as well. A size of 0
// makes the minimum equal the maximum, the empty rectangle of the rejection table.
void PlaceAt(CanvasElement& element, float x, float y, float size = 10.0f)
{
    // The first half is the minimum and the negated maximum, the second the maximum and the
    // negated minimum. Two rectangles then overlap or touch when the four numbers of one's first
    // half are each no greater than those of the other's second half. At (5, 5) with size 10 this
    // is 5, 5, -15, -15, 15, 15, -5, -5.
    const float packed[8] = {x, y, -(x + size), -(y + size), x + size, y + size, -x, -y};
    memcpy(element.packedRect, packed, sizeof(packed));
    element.canvasBounds.m_Min = Vector3f(x, y, 0);
    element.canvasBounds.m_Max = Vector3f(x + size, y + size, 0);
}

// Mirrors the bytes of one output vertex when no additional channel is asked for: 12 for the
// position, 4 for the colour, 8 for the uv. The chain test copies buffer bytes into it, so the
// field order matters.
struct Vertex
{
    float position[3];
    uint8_t colour[4];
    float uv[2];
};
static_assert(sizeof(Vertex) == 24, "the canvas's vertex without additional channels");

// Works out the expected position apart from the build's own code. Get takes row then column, and
// column 3 holds the translation; the fourth row is not used, so this holds for affine transforms.
Vector3f Transformed(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                    m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                    m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
}
} // namespace

class CanvasBatchBuildTest : public CanvasBatchTest
{
};

// Each row starts from a drawable element, makes its change and states whether an instruction
// comes out. The first row changes nothing, which shows that a rejection in a later row comes from
// that row's change.
TEST_F(CanvasBatchBuildTest, InstructionRejectionTable)
{
    SharedMeshData& mesh = MakeMeshData(4, {0, 1, 2, 0, 2, 3});
    // The colours differ but all three alphas are 0, so it is alpha alone that makes this mesh
    // transparent.
    SharedMeshData& transparent =
        MakeMeshData(3, {0, 1, 2}, {ColorRGBA32(255, 0, 0, 0), ColorRGBA32(0, 0, 0, 0), ColorRGBA32(9, 9, 9, 0)});
    const int32_t material = MakeMaterialID();
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture anything; the transparent mesh
        // is therefore passed in as an argument.
        void (*change)(CanvasElement&, SharedMeshData& transparent);
        // Which of the element's sub-batches to build an instruction for.
        int32_t slot;
        // Matters for the empty rectangle: it drops the element on a screen canvas but not on a
        // world canvas.
        bool screenSpace;
        bool used;
    };
    const Case cases[] = {
        {"drawable", [](CanvasElement&, SharedMeshData&) {}, 0, true, true},
        {"culled", [](CanvasElement& e, SharedMeshData&) { e.cull = 1; }, 0, true, false},
        {"no mesh", [](CanvasElement& e, SharedMeshData&) { e.SetMeshData(nullptr); }, 0, true, false},
        {"slot past the sub-batch count", [](CanvasElement&, SharedMeshData&) {}, 1, true, false},
        {"empty rectangle on a screen canvas", [](CanvasElement& e, SharedMeshData&) { PlaceAt(e, 5, 5, 0); }, 0, true,
         false},
        {"empty rectangle on a world canvas", [](CanvasElement& e, SharedMeshData&) { PlaceAt(e, 5, 5, 0); }, 0, false,
         true},
        {"colour alpha 0", [](CanvasElement& e, SharedMeshData&) { e.colour[3] = 0; }, 0, true, false},
        {"group alpha 0", [](CanvasElement& e, SharedMeshData&) { e.inheritedAlpha = 0; }, 0, true, false},
        {"zero vertices", [](CanvasElement& e, SharedMeshData&) { e.subMeshes[0].vertexCount = 0; }, 0, true, false},
        {"zero indices", [](CanvasElement& e, SharedMeshData&) { e.subMeshes[0].indexCount = 0; }, 0, true, false},
        {"material not in memory", [](CanvasElement& e, SharedMeshData&) { e.materials[0] = 0x7FFFFFF0; }, 0, true,
         false},
        {"cull-transparent over an all-transparent mesh",
         [](CanvasElement& e, SharedMeshData& t)
         {
             // Rejection needs both the flag and the transparent mesh; the two rows that follow
             // have one without the other and are kept.
             e.cullTransparentMesh = 1;
             e.SetMeshData(&t);
         },
         0, true, false},
        {"cull-transparent over an opaque mesh", [](CanvasElement& e, SharedMeshData&) { e.cullTransparentMesh = 1; },
         0, true, true},
        {"transparent mesh without cull-transparent", [](CanvasElement& e, SharedMeshData& t) { e.SetMeshData(&t); }, 0,
         true, true},
    };
    for (const Case& c : cases)
    {
        // Made anew for each row, so one row's change does not reach the next.
        CanvasElement element = Element(mesh, material);
        c.change(element, transparent);
        SharedMeshData* held = element.meshData;
        // Read after the change and before the build, so references moved by SetMeshData are not
        // counted as the instruction's.
        const int32_t references = held != nullptr ? held->GetRefCount() : 0;
        RenderInstruction out;
        BuildRenderInstruction(out, element, c.slot, c.screenSpace);
        EXPECT_EQ(out.used != 0, c.used) << c.name;
        if (held != nullptr)
            EXPECT_EQ(held->GetRefCount(), references + (c.used ? 1 : 0))
                << c.name << ": one reference per instruction";
        // A used instruction holds a reference of its own, and whoever takes the instruction must
        // give it back; here that is the test.
        if (out.used != 0 && out.meshData != nullptr)
            out.meshData->Release();
    }

    // It has no mesh, no material and no rectangle set, which would reject an ordinary element;
    // the nested flag is enough to keep it, with material 0 and an empty sub-mesh.
    CanvasElement placeholder;
    placeholder.nestedCanvas = 1;
    RenderInstruction out;
    BuildRenderInstruction(out, placeholder, 0, true);
    EXPECT_EQ(out.used, 1) << "a nested placeholder is always kept";
    EXPECT_EQ(out.material, 0);
    EXPECT_EQ(out.subMesh.vertexCount, 0u);
}

TEST_F(CanvasBatchBuildTest, TransparencyTestAndVertexLayout)
{
    // A mesh without colours does not count as transparent. That fits the geometry fill, which
    // treats its missing colours as white.
    EXPECT_FALSE(IsMeshFullyTransparent(MakeMeshData(3, {0, 1, 2}))) << "no colour channel";
    EXPECT_TRUE(IsMeshFullyTransparent(MakeMeshData(2, {0, 1, 1}, {ColorRGBA32(1, 2, 3, 0), ColorRGBA32(4, 5, 6, 0)})));
    // A single vertex with alpha 1 out of 255 is enough to make the mesh visible.
    EXPECT_FALSE(
        IsMeshFullyTransparent(MakeMeshData(2, {0, 1, 1}, {ColorRGBA32(1, 2, 3, 0), ColorRGBA32(4, 5, 6, 1)})));

    EXPECT_EQ(GetCanvasVertexChannelMask(0), 0x19u);
    // 12 bytes of position, 4 of colour and 8 of uv, the layout of Vertex above.
    EXPECT_EQ(GetCanvasVertexStride(GetCanvasVertexChannelMask(0)), 24u);
    const uint32_t mask = GetCanvasVertexChannelMask(CanvasAdditionalChannel::kNormal |
                                                     CanvasAdditionalChannel::kTangent | CanvasAdditionalChannel::kUV1);
    EXPECT_EQ(mask, 0x19u | 0x2u | 0x4u | 0x20u);
    // The three extra channels add a normal of 12 bytes, a tangent of 16 and a second uv of 8: 24
    // + 36 = 60.
    EXPECT_EQ(GetCanvasVertexStride(mask), 60u);
}

// Calls the fill directly with hand-made draw items, without sort or jobs, and checks single
// values in the output. Three blocks cover colour and normal, index rebasing, and the release of
// references without a vertex pointer.
TEST_F(CanvasBatchBuildTest, GeometryFillTable)
{
    // Large enough for the second block to take 310 vertices from it, so that the next item starts
    // far into the output.
    SharedMeshData& plain = MakeMeshData(320, {0, 1, 2});
    SharedMeshData& offset = MakeMeshData(20, {7, 8, 9});
    auto item = [](SharedMeshData& mesh, uint32_t firstVertex, uint32_t vertices, int32_t baseVertex)
    {
        // The fill gives back one reference per item, so each item must bring its own; without
        // this the fill would release references the item does not own.
        mesh.Acquire();
        CanvasDrawItem it;
        it.meshData = &mesh;
        // The first source vertex the item uses; it is subtracted from the item's source indices.
        it.firstVertex = firstVertex;
        it.vertexCount = vertices;
        it.indexCount = 3;
        // Where the item's draw range starts in the output. The fill subtracts it, since the draw
        // adds it again.
        it.baseVertex = baseVertex;
        std::fill(it.colour, it.colour + 4, 1.0f);
        it.active = 1;
        return it;
    };

    // A mesh without colours under (1, 0, 0, 0.5), and missing normals transformed by a scale.
    {
        CanvasDrawItem red = item(plain, 0, 2, 0);
        red.colour[1] = red.colour[2] = 0.0f;
        red.colour[3] = 0.5f;
        red.transform = Matrix4x4f::Identity;
        // Three different factors, so a mix-up of axes would show in the checks below.
        red.transform.Get(0, 0) = 2;
        red.transform.Get(1, 1) = 3;
        red.transform.Get(2, 2) = 4;
        const uint32_t mask = GetCanvasVertexChannelMask(CanvasAdditionalChannel::kNormal);
        const uint32_t stride = GetCanvasVertexStride(mask);
        std::vector<uint8_t> vertices(stride * 2);
        std::vector<uint16_t> indices(3);
        // Read after item() took its reference, so the fill must bring the count down by one.
        const int32_t references = plain.GetRefCount();
        FillCanvasGeometry(vertices.data(), indices.data(), &red, 1, mask, stride, false);
        // The fields lie at 0 for the position, 12 for the normal and 24 for the colour. Adding
        // one stride reads vertex 1, because vertex 0 sits at the origin and would show no scale.
        float normal[3];
        memcpy(normal, vertices.data() + stride + 12, sizeof(normal));
        // The normal goes through the transform itself and is not brought back to length 1: -1
        // times the z scale of 4 gives -4.
        EXPECT_EQ(normal[2], -4.0f) << "the missing normal (0, 0, -1) transformed";
        float position[3];
        memcpy(position, vertices.data() + stride, sizeof(position));
        // Source vertex 1 is (1, 2, 0), so scales of 2 and 3 give (2, 6, 0).
        EXPECT_EQ(position[0], 2.0f);
        EXPECT_EQ(position[1], 6.0f);
        const uint8_t* colour = vertices.data() + stride + 24;
        // White times the item's colour. The alpha of 0.5 is 127.5 in bytes and is expected as
        // 128, so the conversion rounds to nearest rather than cutting off.
        EXPECT_EQ(std::vector<uint8_t>(colour, colour + 4), (std::vector<uint8_t>{255, 0, 0, 128}));
        EXPECT_EQ(plain.GetRefCount(), references - 1);
    }
    // Source index 7 written at output vertex 310 with first vertex 5 and base vertex 300 becomes 12.
    {
        CanvasDrawItem items[2] = {item(plain, 0, 310, 0), item(offset, 5, 10, 300)};
        const uint32_t stride = GetCanvasVertexStride(CanvasVertexChannel::kAlwaysPresent);
        // Room for both items: 310 vertices and then 10.
        std::vector<uint8_t> vertices(stride * 320);
        std::vector<uint16_t> indices(6);
        FillCanvasGeometry(vertices.data(), indices.data(), items, 2, CanvasVertexChannel::kAlwaysPresent, stride,
                           false);
        // Entries 0 to 2 belong to the first item. For the second, 7 - 5 = 2 is the vertex within
        // the item, 310 + 2 its place in the output, and 312 - 300 = 12 the stored index.
        EXPECT_EQ(indices[3], 12);
        EXPECT_EQ(indices[4], 13);
    }
    // Without a write pointer nothing is written and every reference still goes.
    {
        CanvasDrawItem items[2] = {item(plain, 0, 3, 0), item(offset, 0, 10, 0)};
        const int32_t plainRefs = plain.GetRefCount(), offsetRefs = offset.GetRefCount();
        // A marker value, so that any write to the checked index would be seen.
        std::vector<uint16_t> indices(6, 0xABCD);
        // Items still own their references when there is no buffer to fill, so skipping the
        // release along with the writes would leak the meshes.
        FillCanvasGeometry(nullptr, indices.data(), items, 2, CanvasVertexChannel::kAlwaysPresent, 24, false);
        EXPECT_EQ(indices[0], 0xABCD);
        EXPECT_EQ(plain.GetRefCount(), plainRefs - 1);
        EXPECT_EQ(offset.GetRefCount(), offsetRefs - 1);
    }
}

// Goes through the reasons for keeping or replacing the buffers in one sequence, so each step
// depends on the state the last one left.
TEST_F(CanvasBatchBuildTest, BuffersGrowWhenTooSmallAndAreReplacedWhileAnotherHoldsThem)
{
    CanvasBatchData& data = BatchData();
    PrepareGeometryBuffers(data, 100, 150, 0);
    ASSERT_NE(data.geometry, nullptr);
    CanvasGeometry* first = data.geometry;
    GfxBuffer* vertices = first->vertexBuffer;
    // 100 vertices of 24 bytes, and below 150 indices of 2 bytes.
    EXPECT_EQ(vertices->GetSize(), 2400u);
    EXPECT_EQ(first->indexBuffer->GetSize(), 300u);
    // Both requests fit into the buffers at hand and the stride is the same, so the pointers must
    // not change.
    PrepareGeometryBuffers(data, 50, 60, 0);
    EXPECT_EQ(data.geometry, first) << "shrinking keeps the buffers";
    EXPECT_EQ(data.geometry->vertexBuffer, vertices);
    PrepareGeometryBuffers(data, 200, 150, 0);
    ASSERT_NE(data.geometry, nullptr);
    // 200 vertices of 24 bytes. The pointers saved above are not used after this call, since the
    // geometry they came from has been replaced.
    EXPECT_EQ(data.geometry->vertexBuffer->GetSize(), 4800u) << "growing past the buffer makes new ones";
    PrepareGeometryBuffers(data, 200, 150, CanvasAdditionalChannel::kNormal);
    // The normal adds 12 bytes to the 24 of the plain layout.
    EXPECT_EQ(data.geometry->vertexBuffer->GetDesc().stride, 36u) << "another stride makes new ones";

    CanvasGeometry* held = data.geometry;
    RetainCanvasGeometry(*held); // a render node still drawing the last build
    // Ten vertices would fit with the same stride, so the second holder is the reason for new
    // buffers: writing into the old ones would change what that holder still draws.
    PrepareGeometryBuffers(data, 10, 10, CanvasAdditionalChannel::kNormal);
    EXPECT_NE(data.geometry, held);
    // The batch data has dropped its reference, leaving the one taken above, which the next line
    // gives back.
    EXPECT_EQ(held->refCount, 1);
    ReleaseCanvasGeometry(held);
    PrepareGeometryBuffers(data, 0, 0, 0);
    EXPECT_EQ(data.geometry, nullptr) << "nothing to hold";
}

namespace
{
// A copy of what a build left behind, so it stays valid after the next build or after the batch
// data is reset. The byte arrays hold the whole buffers, which can be longer than the part a build
// wrote.
struct ChainResult
{
    std::vector<CanvasBatch> batches;
    std::vector<DrawBuffersRange> ranges;
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
};
} // namespace

class CanvasBatchChainTest : public CanvasBatchTest
{
protected:
    // Quads and a nine-vertex mesh, two materials (m1 < m2) and three textures, apart from each other:
    // e0 (m1, T3), e1 (m2, T1), e2 nine-vertex (m1, T2) rotated and scaled, e3 (m1, T3).
    void MakeElements()
    {
        const int32_t a = MakeMaterialID(), b = MakeMaterialID();
        // The sort puts lower material IDs first and the order in which IDs are handed out is not
        // relied on, so the two are put in order here.
        m1 = std::min(a, b);
        m2 = std::max(a, b);
        SharedMeshData& quad = MakeMeshData(4, {0, 1, 2, 0, 2, 3});
        // Seven triangles around vertex 0: (0, 1, 2), (0, 2, 3) up to (0, 7, 8), which makes 21
        // indices on 9 vertices.
        std::vector<uint32_t> fan;
        for (uint32_t i = 1; i < 8; ++i)
            fan.insert(fan.end(), {0, i, i + 1});
        SharedMeshData& nine = MakeMeshData(9, fan);
        struct Placed
        {
            SharedMeshData* mesh;
            int32_t material;
            int32_t texture;
            float x;
        };
        // At 100 apart and 50 wide no two rectangles meet, so overlap puts no limit on how the
        // sort may group them.
        const Placed placements[] = {{&quad, m1, 3, 0}, {&quad, m2, 1, 100}, {&nine, m1, 2, 200}, {&quad, m1, 3, 300}};
        for (const Placed& placed : placements)
        {
            // The reference is good for this turn of the loop; the next emplace_back may move the
            // elements.
            CanvasElement& element = elements.emplace_back(Element(*placed.mesh, placed.material));
            element.texture = placed.texture;
            PlaceAt(element, placed.x, 0, 50);
            element.transform = Matrix4x4f::Identity;
            element.transform.Get(0, 3) = placed.x;
            element.inheritedAlpha = 0.5f;
            // The totals come to 4 + 4 + 9 + 4 = 21 vertices and 6 + 6 + 21 + 6 = 39 indices.
            vertexTotal += placed.mesh->m_SubMeshes[0].vertexCount;
            indexTotal += placed.mesh->m_SubMeshes[0].indexCount;
        }
        // A quarter turn and a scale of 2 on the nine-vertex mesh.
        Matrix4x4f& m = elements[2].transform;
        // Maps (x, y) to (-2y, 2x) and keeps the translation of 200 set above, so source vertex 1
        // at (1, 2) lands at (196, 2).
        m.Get(0, 0) = 0;
        m.Get(0, 1) = -2;
        m.Get(1, 0) = 2;
        m.Get(1, 1) = 0;
    }

    // Runs one build on the fixture's batch data and copies the outcome. The data is kept between
    // calls, so a second call works on what the first left, unless a test resets it.
    ChainResult Build()
    {
        CanvasBatchData& data = BatchData();
        ScheduleBatchBuild(data, static_cast<uint32_t>(elements.size()), elements.data(), vertexTotal, indexTotal,
                           CanvasBatchSettings());
        // The build may run on jobs that read the elements, so nothing of the result is read and
        // no element changed before this returns.
        WaitForBatchBuild(data);
        ChainResult result;
        result.batches.assign(data.batches.begin(), data.batches.end());
        // The sub-batch array may be longer than what is in use; subBatchesUsed marks the valid
        // part.
        for (int32_t i = 0; i < data.subBatchesUsed; ++i)
            result.ranges.push_back(data.subBatches[i].range);
        if (data.geometry != nullptr)
        {
            const std::vector<unsigned char>& v = Bytes(data.geometry->vertexBuffer);
            const std::vector<unsigned char>& x = Bytes(data.geometry->indexBuffer);
            result.vertices.assign(v.begin(), v.end());
            result.indices.assign(x.begin(), x.end());
        }
        return result;
    }

    std::vector<CanvasElement> elements;
    // Handed to the build as they are. A test that fills elements by hand must keep both totals in
    // step with them.
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    int32_t m1 = 0, m2 = 0;
};

TEST_F(CanvasBatchChainTest, TheBatchedMeshHoldsTheSortedElementsInCanvasSpaceWithTheirDrawRanges)
{
    MakeElements();
    // Taken before the build, to compare with the counts once all its instructions are gone.
    const int32_t quadReferences = elements[0].meshData->GetRefCount();
    const int32_t nineReferences = elements[2].meshData->GetRefCount();
    const ChainResult result = Build();

    // Sorted: e2 (m1, T2), e0 and e3 (m1, T3), e1 (m2).
    ASSERT_EQ(result.batches.size(), 2u);
    EXPECT_EQ(result.batches[0].material, m1);
    // Batches split by material and sub-batches by texture here: T2 and T3 under m1 are two draws
    // of one batch, and e0 and e3 share a draw.
    EXPECT_EQ(result.batches[0].subBatchCount, 2);
    EXPECT_EQ(result.batches[1].material, m2);
    EXPECT_EQ(result.batches[1].firstSubBatch, 2);
    ASSERT_EQ(result.ranges.size(), 3u);
    // First index byte, index count, base vertex and vertex count. After the nine-vertex mesh come
    // 21 indices times 2 = byte 42 and base vertex 9; the two quads add 12 indices and 8 vertices,
    // so the last range starts at byte 66 and vertex 17.
    const uint32_t expectedRanges[3][4] = {{0, 21, 0, 9}, {42, 12, 9, 8}, {66, 6, 17, 4}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(result.ranges[i].firstIndexByte, expectedRanges[i][0]) << i;
        EXPECT_EQ(result.ranges[i].indexCount, expectedRanges[i][1]) << i;
        EXPECT_EQ(result.ranges[i].baseVertex, expectedRanges[i][2]) << i;
        EXPECT_EQ(result.ranges[i].vertexCount, expectedRanges[i][3]) << i;
    }

    const int order[] = {2, 0, 3, 1};
    std::vector<Vertex> expected;
    std::vector<uint16_t> expectedIndices;
    uint32_t written = 0;
    for (int e : order)
    {
        const CanvasElement& element = elements[e];
        // The base belongs to the sub-batch, not the element: e0 and e3 both count from 9.
        const uint32_t base = e == 2 ? 0 : (e == 1 ? 17 : 9);
        for (uint32_t v = 0; v < element.subMeshes[0].vertexCount; ++v)
        {
            Vertex vertex = {};
            // The test meshes place vertex v at (v, 2v, 0).
            const Vector3f p = Transformed(element.transform, Vector3f(float(v), float(2 * v), 0));
            vertex.position[0] = p.x;
            vertex.position[1] = p.y;
            vertex.position[2] = p.z;
            vertex.colour[0] = vertex.colour[1] = vertex.colour[2] = 255;
            vertex.colour[3] = 128; // white under group alpha 0.5
            expected.push_back(vertex);
        }
        // An index is stored relative to its sub-batch. For e3, 13 vertices are written and the
        // base is 9, so its source index 0 becomes 4, right behind the four vertices of e0.
        for (uint32_t j = 0; j < element.subMeshes[0].indexCount; ++j)
            expectedIndices.push_back(static_cast<uint16_t>(element.meshData->GetIndex(j) + written - base));
        written += element.subMeshes[0].vertexCount;
    }
    // The buffer may be longer than the written part, but a shorter one would make the copies
    // below read past its end.
    ASSERT_GE(result.vertices.size(), expected.size() * sizeof(Vertex));
    for (size_t v = 0; v < expected.size(); ++v)
    {
        Vertex got;
        memcpy(&got, result.vertices.data() + v * sizeof(Vertex), sizeof(Vertex));
        // Positions are compared with a few units of rounding allowed, as the build may order its
        // arithmetic differently; the colour bytes must match exactly.
        EXPECT_FLOAT_EQ(got.position[0], expected[v].position[0]) << v;
        EXPECT_FLOAT_EQ(got.position[1], expected[v].position[1]) << v;
        EXPECT_EQ(memcmp(got.colour, expected[v].colour, 4), 0) << v;
    }
    std::vector<uint16_t> indices(expectedIndices.size());
    ASSERT_GE(result.indices.size(), indices.size() * 2);
    memcpy(indices.data(), result.indices.data(), indices.size() * 2);
    EXPECT_EQ(indices, expectedIndices);
    EXPECT_EQ(elements[0].meshData->GetRefCount(), quadReferences) << "the instructions' references were released";
    EXPECT_EQ(elements[2].meshData->GetRefCount(), nineReferences);
    EXPECT_EQ(m_Device.misuses, 0);
}

TEST_F(CanvasBatchChainTest, AHolderOfTheLastGeometryKeepsItsBytesWhileTheCanvasBuildsNewOnes)
{
    MakeElements();
    Build();
    CanvasGeometry* held = BatchData().geometry;
    RetainCanvasGeometry(*held);
    // A copy of the bytes, so a later write into the held buffer would show as a difference.
    const std::vector<unsigned char> before = Bytes(held->vertexBuffer);
    // Taking out red changes the vertex bytes but no count, so the old buffers would be large
    // enough to be used again if nobody else held them.
    for (CanvasElement& element : elements)
        element.colour[0] = 0.0f;
    Build();
    EXPECT_NE(BatchData().geometry, held);
    EXPECT_EQ(Bytes(held->vertexBuffer), before);
    // Shows that the second build did produce other bytes; without it the check above would also
    // pass if the build had written nothing.
    EXPECT_NE(Bytes(BatchData().geometry->vertexBuffer), before);
    ReleaseCanvasGeometry(held);
}

TEST_F(CanvasBatchChainTest, ElementsWithoutVerticesLeaveNoBatches)
{
    // The totals stay at 21 and 39 for the first build, so there the batches are empty because all
    // elements are rejected, not because the totals say so.
    MakeElements();
    for (CanvasElement& element : elements)
        element.inheritedAlpha = 0.0f; // groups multiplying to alpha 0
    const ChainResult result = Build();
    EXPECT_TRUE(result.batches.empty());
    vertexTotal = 0;
    EXPECT_TRUE(Build().batches.empty()) << "a vertex total of 0 builds nothing";
    indexTotal = 0;
    // Starts from fresh data, so no geometry of an earlier build can stand in for the result.
    m_BatchData.reset();
    Build();
    EXPECT_EQ(BatchData().geometry, nullptr) << "no bytes, no buffers";
}

namespace
{
// Folds bytes into a running hash, one after the other, so order matters. The result can be passed
// in again as the start, which is how several records end up in one number.
uint64_t Fnv1a(uint64_t hash, const void* bytes, size_t size)
{
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ at[i]) * 1099511628211ull;
    return hash;
}
} // namespace

// 1,500 scattered elements over two blocks: three materials, five textures, overlaps of every depth,
// clip rectangles equal and within the tolerance, alpha-only textures, rotated elements and nested
// canvases as barriers, a second slot and a coloured mesh. The batches, draw ranges and buffer bytes
// must stay what this build gave when it was recorded: a change to how the build sorts or fills is
// checked against them.
TEST_F(CanvasBatchChainTest, AMixedCanvasKeepsItsRecordedBatchesAndBytes)
{
    const int32_t materials[3] = {MakeMaterialID(), MakeMaterialID(), MakeMaterialID()};
    SharedMeshData& quad = MakeMeshData(4, {0, 1, 2, 0, 2, 3});
    std::vector<uint32_t> fan;
    for (uint32_t i = 1; i < 8; ++i)
        fan.insert(fan.end(), {0, i, i + 1});
    std::vector<ColorRGBA32> colours;
    // The largest i is 8, giving 160 for red and 175 for blue, so the casts lose nothing. Alpha is
    // 255 throughout.
    for (uint32_t i = 0; i < 9; ++i)
        colours.push_back(ColorRGBA32(static_cast<uint8_t>(20 * i), 200, static_cast<uint8_t>(255 - 10 * i), 255));
    SharedMeshData& nine = MakeMeshData(9, fan, colours);
    uint32_t seed = 2027;
    // A small generator of its own gives the same canvas on all platforms; unsigned arithmetic
    // wraps in a defined way. The number of calls and their order are part of the recorded data:
    // one call added or removed below changes all values drawn after it.
    auto next = [&seed](uint32_t range)
    {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat in short cycles, so they are shifted away before
        // the remainder is taken.
        return (seed >> 8) % range;
    };
    constexpr uint32_t kCount = 1500;
    elements.reserve(kCount);
    for (uint32_t i = 0; i < kCount; ++i)
    {
        const bool nineVertices = next(7) == 0;
        CanvasElement& element = elements.emplace_back(Element(nineVertices ? nine : quad, materials[next(3)]));
        element.texture = static_cast<int32_t>(1 + next(5));
        // The three are initialized from left to right, so the draws have a fixed order.
        const float x = float(next(600)), y = float(next(400)), size = float(8 + next(40));
        PlaceAt(element, x, y, size);
        element.transform = Matrix4x4f::Identity;
        element.transform.Get(0, 3) = x;
        element.transform.Get(1, 3) = y;
        element.colour[0] = float(next(9)) / 8.0f;
        // From 0.25 to 1 and not 0, so no element is dropped for its alpha.
        element.colour[3] = float(1 + next(4)) / 4.0f;
        if (next(5) == 0)
        {
            element.rectClipping = 1;
            const float clip[4] = {0, 0, next(2) == 0 ? 300.0f : 300.0000002f, 200};
            std::copy(clip, clip + 4, element.clipRect);
        }
        element.alphaOnlyTexture = next(11) == 0 ? 1 : 0;
        element.flat = next(173) == 0 ? 0 : 1;
        element.nestedCanvas = next(251) == 0 ? 1 : 0;
        if (next(13) == 0)
        {
            // The second slot draws the same sub-mesh again with a material of its own, which may
            // equal the first.
            element.subBatchCount = 2;
            element.materials[1] = materials[next(3)];
            element.subMeshes[1] = element.subMeshes[0];
        }
        const SubMesh& subMesh = element.subMeshes[0];
        // An element with two slots writes its vertices and indices twice, so it counts twice
        // here.
        vertexTotal += subMesh.vertexCount * static_cast<uint32_t>(element.subBatchCount);
        indexTotal += subMesh.indexCount * static_cast<uint32_t>(element.subBatchCount);
    }
    const ChainResult result = Build();
    CreateJobQueue("CanvasBatch", "Worker", 3);
    // The same elements on the same batch data, now with workers, so how the fill is divided among
    // threads must not show in the bytes.
    const ChainResult onWorkers = Build();
    // No job of the build may be left when the queue is destroyed on the next line.
    WaitForBatchBuild(BatchData());
    DestroyJobQueue();
    EXPECT_TRUE(onWorkers.vertices == result.vertices && onWorkers.indices == result.indices)
        << "three workers fill the same bytes";
    ASSERT_EQ(onWorkers.ranges.size(), result.ranges.size());

    uint64_t batches = 1469598103934665603ull;
    int32_t nested = 0;
    for (const CanvasBatch& batch : result.batches)
    {
        // Material IDs can differ from run to run, so the hash takes the place in the array, 0 to
        // 2, and -1 for a batch without a material.
        const int32_t material =
            batch.material == 0 ? -1 : int32_t(std::find(materials, materials + 3, batch.material) - materials);
        // Copied into a plain array, so that just these four values are hashed and neither padding
        // nor other members of the batch.
        const int32_t fields[4] = {batch.nestedCanvas, material, batch.firstSubBatch, batch.subBatchCount};
        batches = Fnv1a(batches, fields, sizeof(fields));
        nested += batch.nestedCanvas;
    }
    uint64_t ranges = 1469598103934665603ull;
    for (const DrawBuffersRange& range : result.ranges)
    {
        const uint32_t fields[4] = {range.firstIndexByte, range.indexCount, range.baseVertex, range.vertexCount};
        ranges = Fnv1a(ranges, fields, sizeof(fields));
    }
    const uint64_t vertices = Fnv1a(1469598103934665603ull, result.vertices.data(), result.vertices.size());
    const uint64_t indices = Fnv1a(1469598103934665603ull, result.indices.data(), result.indices.size());
    // The sizes are checked before the hashes, as a wrong count says more about what changed than
    // a wrong hash does.
    EXPECT_EQ(result.batches.size(), 228u);
    EXPECT_EQ(nested, 12);
    EXPECT_EQ(result.ranges.size(), 1053u);
    // 183432 bytes are 7643 vertices of 24 bytes, and the 26514 below are 13257 indices of 2
    // bytes.
    EXPECT_EQ(result.vertices.size(), 183432u);
    EXPECT_EQ(result.indices.size(), 26514u);
    EXPECT_EQ(batches, 0xc58fac7966c38348ull) << "the batches' materials and sub-batch spans";
    EXPECT_EQ(ranges, 0xb87e85d6ff12cc98ull) << "the sub-batches' draw ranges";
    EXPECT_EQ(vertices, 0x3800b681846ed34bull) << "the vertex bytes";
    EXPECT_EQ(indices, 0x4d872b7126ea394eull) << "the index bytes";
}

// A build takes the last sort's order again only while the sort's inputs stand: after each change
// that moves an element in the sort, a build on the canvas's kept data gives what a build on fresh
// data gives, and the change does move something (the kept order alone would give another result).
TEST_F(CanvasBatchChainTest, TheKeptSortOrderFollowsEveryChangeOfTheSortsInputs)
{
    const int32_t a = MakeMaterialID(), b = MakeMaterialID();
    SharedMeshData& quad = MakeMeshData(4, {0, 1, 2, 0, 2, 3});
    // Two rows of six quads, each half over its neighbour, materials and textures alternating; apart
    // from them two overlapping quads of one material, texture and clip rectangle (one depth), and one
    // of the other material (that depth too, sorted after them).
    std::vector<CanvasElement> base;
    for (uint32_t i = 0; i < 12; ++i)
    {
        // Materials alternate from one quad to the next and textures from one pair to the next: 1,
        // 1, 2, 2, 1, 1 and so on.
        CanvasElement& element = base.emplace_back(Element(quad, i % 2 == 0 ? a : b));
        element.texture = static_cast<int32_t>(1 + (i / 2) % 2);
        // Steps of 10 with squares of 20 make neighbours in a row overlap by half, while rows 30
        // apart leave a gap of 10. Quad 7 sits at (10, 30).
        const float x = float(i % 6) * 10.0f, y = float(i / 6) * 30.0f;
        PlaceAt(element, x, y, 20);
        element.transform = Matrix4x4f::Identity;
        element.transform.Get(0, 3) = x;
        element.transform.Get(1, 3) = y;
    }
    // The first two overlap by 10 and the third stands alone, all far to the right of the rows,
    // which end at x = 70.
    const float apart[3] = {200, 210, 300};
    for (uint32_t i = 0; i < 3; ++i)
    {
        CanvasElement& element = base.emplace_back(Element(quad, i < 2 ? a : b));
        element.texture = i < 2 ? 1 : 2;
        PlaceAt(element, apart[i], 0, 20);
        element.transform = Matrix4x4f::Identity;
        element.transform.Get(0, 3) = apart[i];
        if (i < 2)
        {
            // Both get the same clip rectangle; several cases below change just the second one, at
            // index 13, to part it from its twin.
            element.rectClipping = 1;
            element.clipRect[2] = element.clipRect[3] = 400.0f;
        }
    }
    // Set by hand for 15 quads. No case adds, removes or resizes a mesh, so the totals hold
    // throughout.
    vertexTotal = 15 * 4;
    indexTotal = 15 * 6;
    struct Case
    {
        const char* name;
        // Captures are not possible in a function pointer, so the two materials are passed to each
        // change.
        void (*change)(std::vector<CanvasElement>&, int32_t a, int32_t b);
    };
    // Each change touches one input of the sort. The moved element gets a new rectangle but keeps
    // its transform: at (45, 5) it covers part of the upper row and stays clear of its old row,
    // which starts at y = 30.
    const Case cases[] = {
        {"a material changed", [](std::vector<CanvasElement>& e, int32_t a, int32_t) { e[1].materials[0] = a; }},
        {"a texture changed", [](std::vector<CanvasElement>& e, int32_t, int32_t) { e[0].texture = 2; }},
        {"an element moved over another row", [](std::vector<CanvasElement>& e, int32_t, int32_t)
         { PlaceAt(e[8], 45, 5, 20); }},
        {"two elements swapped in the hierarchy", [](std::vector<CanvasElement>& e, int32_t, int32_t)
         { std::swap(e[2], e[3]); }},
        {"an element no longer flat", [](std::vector<CanvasElement>& e, int32_t, int32_t) { e[4].flat = 0; }},
        {"clipping turned off", [](std::vector<CanvasElement>& e, int32_t, int32_t) { e[13].rectClipping = 0; }},
        {"a clip rectangle changed", [](std::vector<CanvasElement>& e, int32_t, int32_t) { e[13].clipRect[2] = 399.0f; }},
        {"an alpha-only texture", [](std::vector<CanvasElement>& e, int32_t, int32_t) { e[13].alphaOnlyTexture = 1; }},
    };
    // Compares batches, draw ranges and buffer bytes. Material IDs may be compared directly, since
    // all results come from the same two materials.
    auto same = [](const ChainResult& x, const ChainResult& y)
    {
        if (x.batches.size() != y.batches.size() || x.ranges.size() != y.ranges.size())
            return false;
        for (size_t i = 0; i < x.batches.size(); ++i)
            if (memcmp(&x.batches[i], &y.batches[i], sizeof(CanvasBatch)) != 0)
                return false;
        for (size_t i = 0; i < x.ranges.size(); ++i)
            if (x.ranges[i].firstIndexByte != y.ranges[i].firstIndexByte ||
                x.ranges[i].indexCount != y.ranges[i].indexCount || x.ranges[i].baseVertex != y.ranges[i].baseVertex ||
                x.ranges[i].vertexCount != y.ranges[i].vertexCount)
                return false;
        return x.vertices == y.vertices && x.indices == y.indices;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first build of a case must sort from scratch, not from the order of the case before
        // it.
        m_BatchData.reset();
        elements = base;
        const ChainResult before = Build();
        c.change(elements, a, b);
        // Built on the data that still holds the order from before the change; using that order
        // again here would be the error this test looks for.
        const ChainResult kept = Build();
        m_BatchData.reset();
        const ChainResult fresh = Build();
        // Guards the check below: if the change moved nothing, a wrongly kept order would pass
        // unnoticed.
        EXPECT_FALSE(same(fresh, before)) << "the change moves something";
        EXPECT_TRUE(same(kept, fresh));
        elements.clear();
    }
    m_BatchData.reset();
    elements = base;
    const ChainResult first = Build();
    // Colour and transform affect the vertex bytes but not the order, so this is the opposite
    // case, in which the kept order is still right.
    for (CanvasElement& element : elements)
        element.colour[1] = 0.5f;
    elements[3].transform.Get(0, 3) += 1.0f; // a move within the rectangle the sort reads
    const ChainResult recoloured = Build();
    m_BatchData.reset();
    // The kept data must give what fresh data gives, including the new colours: keeping the order
    // must not keep the old vertices.
    EXPECT_TRUE(same(recoloured, Build())) << "a colour and a transform change keep the order";
    EXPECT_EQ(recoloured.batches.size(), first.batches.size());
    elements.clear();
}
