// The mesh nodes' run callback on the recording device: which nodes draw alone, which join a static
// batch (its ranges) and which a dynamic batch (its jobs, its transformed vertices and rebased
// indices, written by jobs on 1 and 7 workers), and the limits that decide it.
#include "Runtime/Camera/Batching/RenderMultipleMeshes.h"
#include "Runtime/Camera/Batching/Tests/BatchRenderingTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace RenderMultipleMeshesTestsLocal
{
// These bits name the channels a pass asks for and go to DrawRun and CanDynamicBatchMesh. What a
// mesh itself holds is chosen separately with TestMeshChannels, so a test can set the two apart.
constexpr uint32_t kPosition = 1u << 0;
constexpr uint32_t kNormal = 1u << 1;
constexpr uint32_t kColor = 1u << 3;
constexpr uint32_t kUV0 = 1u << 4;
// The transform type given to AddNode, which the device records in worldTypes. Neighbouring nodes
// whose types differ cannot share a dynamic batch.
constexpr uint32_t kMirrored = 0x4;
} // namespace RenderMultipleMeshesTestsLocal
using namespace RenderMultipleMeshesTestsLocal;

// Four vertices and two channels are far below the batching limits, so the lack of a second node
// is the one thing that sends this node down the single draw path.
TEST_F(BatchRenderingTest, ARunOfOneNodeDrawsAloneWhenItCouldBatch)
{
    Mesh& quad = MakeTestMesh(4, TestMeshChannels::kColor, {Quad()});
    AddNode(quad, Translation(3.0f), kMirrored);
    DrawRun(kPosition | kColor);
    EXPECT_EQ(SingleMeshDraws(), (std::vector<SingleMeshDraw>{{0, 0}}));
    EXPECT_TRUE(DynamicDraws().empty());
    // Calling back() on an empty vector is undefined, so the test has to stop here if no matrix
    // was recorded.
    ASSERT_FALSE(m_Device.worldMatrices.empty());
    // Element 12 holds the x of the translation, so Translation(3.0f) shows up here as 3.
    EXPECT_EQ(m_Device.worldMatrices.back().m_Data[12], 3.0f) << "the node's own matrix";
    EXPECT_EQ(m_Device.worldTypes.back(), kMirrored) << "and its mirroring";
}

// The odd node sits in the middle on purpose: it leaves two nodes on each side (0 and 1, then 3
// and 4), just enough for each side to batch. The node itself is then a run of one.
TEST_F(BatchRenderingTest, AMirroredNodeDrawsAloneBetweenTwoDynamicBatches)
{
    Mesh& quad = MakeTestMesh(4, TestMeshChannels::kColor, {Quad()});
    for (uint32_t i = 0; i < 5; ++i)
        AddNode(quad, Translation(float(i)), i == 2 ? kMirrored : 0);
    DrawRun(kPosition | kColor);
    EXPECT_EQ(SingleMeshDraws(), (std::vector<SingleMeshDraw>{{2, 0}}));
    const auto dynamic = DynamicDraws();
    ASSERT_EQ(dynamic.size(), 2u);
    for (const BatchRecordingDevice::Draw* draw : dynamic)
    {
        ASSERT_EQ(draw->ranges.size(), 1u);
        EXPECT_EQ(draw->ranges[0].indexCount, 12u) << "two quads";
        EXPECT_EQ(draw->ranges[0].vertexCount, 8u);
    }
    EXPECT_EQ(m_Device.releasedMeshBlocks, 2) << "one reference per batch on the shared mesh, dropped after its draw";
}

// Calls the predicate directly, without nodes or a device. The table covers the numeric limits on
// both sides of their edges, and the checks after it cover what the mesh's index data must be.
TEST(CanDynamicBatchMesh, AcceptsAMeshWithinTheVertexAndAttributeLimitsWhenItsCopiesAreThere)
{
    struct Case
    {
        const char* name;
        uint32_t vertices;
        uint32_t channels;
        uint32_t baseVertex;
        bool batches;
    };
    // Two limits act together: at most 300 vertices, and at most 900 attributes, meaning vertices
    // times channels. 301 vertices of one channel make only 301 attributes, so the vertex limit
    // alone refuses them. With four channels the edge lies between 225 (900) and 226 (904).
    const Case cases[] = {
        {"301 vertices of one channel", 301, kPosition, 0, false},
        {"300 vertices of one channel", 300, kPosition, 0, true},
        {"300 vertices of four channels (1,200 attributes)", 300, kPosition | kNormal | kColor | kUV0, 0, false},
        {"225 vertices of four channels (900 attributes)", 225, kPosition | kNormal | kColor | kUV0, 0, true},
        {"226 vertices of four channels", 226, kPosition | kNormal | kColor | kUV0, 0, false},
        {"a base vertex", 4, kPosition, 1, false},
    };
    SharedMeshData* mesh = SharedMeshData::Create(kMemGeometry);
    // 0x1B is the four channel bits above added up (1 + 2 + 8 + 16 = 27). With 301 vertices
    // stored, even the largest case has its data, so a refusal comes from the limits.
    mesh->m_VertexData.Resize(301, 0x1B, 0, kDefaultChannelOrder, kDefaultChannelFormats);
    // The index copy must not be empty, or the cases meant to batch would be refused as well, as
    // the last check of this test shows.
    mesh->m_IndexBuffer.resize_initialized(12, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanDynamicBatchMesh(*mesh, c.channels, c.vertices, c.baseVertex), c.batches);
    }
    // Both remaining checks use four vertices of one channel and no base vertex, which passes
    // every numeric limit. The format goes back to 16 bits before the index copy is cleared, so
    // each refusal has a single cause.
    mesh->m_IndexFormat = IndexFormat::UInt32;
    EXPECT_FALSE(CanDynamicBatchMesh(*mesh, kPosition, 4, 0)) << "32-bit indices";
    mesh->m_IndexFormat = IndexFormat::UInt16;
    mesh->m_IndexBuffer.clear();
    EXPECT_FALSE(CanDynamicBatchMesh(*mesh, kPosition, 4, 0)) << "no CPU index copy";
    // The block was created by hand and no fixture frees it. The checks above are EXPECTs, which
    // do not return early and so cannot skip this release.
    mesh->Release();
}

// Takes the same limits through the run callback, with real meshes and two nodes each. A refused
// mesh must still be drawn, once per node, and not dropped.
TEST_F(BatchRenderingTest, MeshesPastTheVertexOrAttributeLimitDrawAloneAndSmallerOnesBatch)
{
    struct Case
    {
        const char* name;
        uint32_t vertices;
        uint32_t meshChannels;
        uint32_t passChannels;
        bool batches;
    };
    const Case cases[] = {
        {"301 vertices", 301, 0, kPosition, false},
        {"300 vertices with four channels", 300, TestMeshChannels::kNormal | TestMeshChannels::kColor | TestMeshChannels::kUV0,
         kPosition | kNormal | kColor | kUV0, false},
        {"225 vertices with four channels", 225, TestMeshChannels::kNormal | TestMeshChannels::kColor | TestMeshChannels::kUV0,
         kPosition | kNormal | kColor | kUV0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases share one fixture. Without clearing the queue and both sets of records, the
        // nodes and draws of an earlier case would be counted again in the next.
        m_Queue.Clear();
        m_Device.ClearRecords();
        SingleMeshDraws().clear();
        // A fan over every vertex: the sub-mesh's vertex range is the whole mesh.
        std::vector<uint32_t> fan;
        // A fan over n vertices has n - 2 triangles: 225 vertices give 223 triangles and 669
        // indices. The last triangle ends at vertex n - 1, so no vertex is left out of the range.
        for (uint32_t v = 1; v + 1 < c.vertices; ++v)
            fan.insert(fan.end(), {0, v, v + 1});
        Mesh& mesh = MakeTestMesh(c.vertices, c.meshChannels, {fan});
        // The limits are judged on the sub-mesh's vertex range, so the case means nothing unless
        // that range is the full count. The layout check after it likewise rules out another
        // reason for not batching.
        ASSERT_EQ(mesh.GetSubMesh(0).vertexCount, c.vertices);
        ASSERT_TRUE(mesh.GetSharedMeshData().m_VertexData.m_IsStandardLayout);
        AddNode(mesh, Translation(0.0f));
        AddNode(mesh, Translation(1.0f));
        DrawRun(c.passChannels);
        EXPECT_EQ(DynamicDraws().size(), c.batches ? 1u : 0u);
        EXPECT_EQ(SingleMeshDraws().size(), c.batches ? 0u : 2u);
    }
}

TEST_F(BatchRenderingTest, TouchingStaticRangesMergeAndAGapSplitsThem)
{
    // Four triangles of one combined mesh, one sub-mesh each, indices following one another.
    Mesh& combined = MakeTestMesh(8, 0, {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 5}});
    // Sub-mesh 2 gets no node. Each triangle takes three 16-bit indices, or 6 bytes, so the
    // sub-meshes start at bytes 0, 6, 12 and 18. The first two touch at byte 6, while the third
    // node starts 6 bytes after the second one ends.
    for (int16_t s : {0, 1, 3})
        AddNode(combined, Matrix4x4f::Identity, 0, 1, s);
    // The list gives the sub-mesh of each queued node in the same order as the AddNode calls.
    DrawRun(kPosition, {0, 1, 3});
    ASSERT_EQ(m_Device.draws.size(), 1u) << "one draw for the static batch";
    const std::vector<DrawBuffersRange>& ranges = m_Device.draws[0].ranges;
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].firstIndexByte, 0u);
    EXPECT_EQ(ranges[0].indexCount, 6u) << "sub-meshes 0 and 1 touch";
    EXPECT_EQ(ranges[0].firstVertex, 0u);
    EXPECT_EQ(ranges[0].vertexCount, 4u) << "the union of both vertex spans (0 to 2 and 1 to 3)";
    EXPECT_EQ(ranges[1].firstIndexByte, 18u) << "sub-mesh 3, after the gap sub-mesh 2 leaves";
    EXPECT_EQ(ranges[1].indexCount, 3u);
    EXPECT_TRUE(SingleMeshDraws().empty());
    EXPECT_EQ(m_Device.worldTypes.back(), 0u) << "a static batch draws without mirroring";
}

TEST_F(BatchRenderingTest, AQuadSubMeshInAStaticBatchDrawsItsTriangleFormWithoutTessellation)
{
    // Two quad sub-meshes whose quad indices and whose triangle lists both follow one another.
    Mesh& combined = MakeTestMesh(8, 0, {{0, 1, 2, 3}, {4, 5, 6, 7}}, MeshTopology::Quads);
    combined.UploadBuffers(m_Device); // the triangle forms are made with the device buffers
    // The table below reads convertedFirstByte from this block, so the upload has to come first.
    const SharedMeshData& shared = combined.GetSharedMeshData();
    struct Case
    {
        const char* name;
        bool tessellation;
        GfxPrimitiveType topology;
        uint32_t firstByte;
        uint32_t indexCount;
    };
    // Each quad has four indices in its own form and six as two triangles, so the merged range of
    // two sub-meshes counts 8 or 12. The triangle form lies elsewhere in the index data, hence the
    // different first byte.
    const Case cases[] = {
        {"no tessellation: the triangle form, merged", false, GfxPrimitiveType::Triangles,
         shared.m_SubMeshes[0].convertedFirstByte, 12},
        {"tessellation: the quads, merged", true, GfxPrimitiveType::Quads, 0, 8},
    };
    ASSERT_EQ(shared.m_SubMeshes[0].convertedIndexCount, 6u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Queue.Clear();
        m_Device.ClearRecords();
        // This flag is the sole input that differs between the two cases, so it alone decides
        // which index form is drawn.
        m_Device.programActive = c.tessellation;
        AddNode(combined, Matrix4x4f::Identity, 0, 1, 0);
        AddNode(combined, Matrix4x4f::Identity, 0, 1, 1);
        DrawRun(kPosition, {0, 1});
        ASSERT_EQ(m_Device.draws.size(), 1u);
        ASSERT_EQ(m_Device.draws[0].ranges.size(), 1u);
        const DrawBuffersRange& range = m_Device.draws[0].ranges[0];
        EXPECT_EQ(range.topology, c.topology);
        EXPECT_EQ(range.firstIndexByte, c.firstByte);
        EXPECT_EQ(range.indexCount, c.indexCount);
    }
    m_Device.programActive = false;
}

TEST_F(BatchRenderingTest, AHundredInstancesSplitIntoJobsOf64And36WrittenTransformedAndRebased)
{
    Mesh& quad = MakeTestMesh(4, TestMeshChannels::kColor, {Quad()});
    for (uint32_t i = 0; i < 100; ++i)
        AddNode(quad, Translation(10.0f * float(i), 0.5f));
    DrawRun(kPosition | kColor);
    // One schedule call covers the whole run; its two entries are the jobs, cut after 64
    // instances, with the remaining 36 in the second.
    ASSERT_EQ(m_Device.schedules.size(), 1u) << "one block";
    EXPECT_EQ(m_Device.schedules[0].vertexCounts, (std::vector<uint32_t>{64 * 4, 36 * 4}));
    EXPECT_EQ(m_Device.schedules[0].indexCounts, (std::vector<uint32_t>{64 * 6, 36 * 6}));
    const auto dynamic = DynamicDraws();
    ASSERT_EQ(dynamic.size(), 1u);
    const DrawBuffersRange& range = dynamic[0]->ranges[0];
    EXPECT_EQ(range.indexCount, 600u);
    EXPECT_EQ(range.vertexCount, 400u);
    // Three floats of position take 12 bytes and the colour 4, which makes a stride of 16 and puts
    // the red byte at offset 12 of each vertex.
    ASSERT_EQ(m_Device.dynamicStrides, (std::vector<uint32_t>{16})) << "position and colour";
    // Instance 99's third vertex: (2, 0, 0) moved by (990, 0.5); its colour copied.
    const std::vector<unsigned char>& vertices = BytesOf(dynamic[0]->vertexBuffer);
    // Each instance writes four vertices, so instance 99 starts 396 vertices into the batch and
    // its third vertex is number 398. The base vertex is added because the batch need not start at
    // the front of the buffer.
    const size_t vertex = static_cast<size_t>(range.baseVertex) + 99 * 4 + 2;
    float position[3];
    // The buffer is plain bytes, so values are copied out with memcpy rather than read through a
    // cast pointer, which would break the aliasing rules.
    memcpy(position, vertices.data() + vertex * 16, sizeof(position));
    EXPECT_EQ(position[0], 992.0f);
    EXPECT_EQ(position[1], 0.5f);
    EXPECT_EQ(vertices[vertex * 16 + 12], 2) << "the red byte of vertex 2's colour";
    // Instance 99's indices, rebased to its first vertex in the batch.
    const std::vector<unsigned char>& indexBytes = BytesOf(dynamic[0]->indexBuffer);
    uint16_t indices[6];
    // Six 16-bit indices per instance put instance 99 at byte 1,188 of the range. The quad's own
    // indices 0, 1, 2, 0, 2, 3 each gain 396; they count from the batch's first vertex, not from
    // the start of the buffer.
    memcpy(indices, indexBytes.data() + range.firstIndexByte + 99 * 6 * 2, sizeof(indices));
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{396, 397, 398, 396, 398, 399}));
    EXPECT_EQ(m_Device.releasedMeshBlocks, 1);
    // One reference for the mesh and one for each of the 100 nodes. A higher count would mean that
    // the batch or its jobs kept one.
    EXPECT_EQ(quad.GetSharedMeshData().GetRefCount(), 101) << "the mesh and its nodes' references, no more";
}

TEST_F(BatchRenderingTest, DynamicBatchJobsOnOneAndSevenWorkersEachWriteTheirOwnInstances)
{
    // 300 quads: five jobs (four of 64, one of 44) running on the job workers at once.
    Mesh& quad = MakeTestMesh(4, TestMeshChannels::kColor, {Quad()});
    constexpr uint32_t kInstances = 300;
    for (uint32_t i = 0; i < kInstances; ++i)
        AddNode(quad, Translation(4.0f * float(i), 0.5f));
    for (int workers : {1, 7})
    {
        SCOPED_TRACE(testing::Message() << "workers=" << workers);
        // The queue is made anew for each worker count and destroyed before the first check,
        // because a failing ASSERT returns at once and would otherwise leave it running.
        CreateJobQueue("Job", "Worker", workers);
        m_Device.schedules.clear();
        // Only the schedules are cleared between rounds. The draws of the first round stay
        // recorded, so the new one is found by counting from here and taking the last.
        const size_t drawsBefore = DynamicDraws().size();
        DrawRun(kPosition | kColor);
        DestroyJobQueue();
        ASSERT_EQ(m_Device.schedules.size(), 1u);
        // Four vertices per quad: four jobs of 64 instances write 256 each, and the last job's 44
        // instances write 176.
        EXPECT_EQ(m_Device.schedules[0].vertexCounts, (std::vector<uint32_t>{256, 256, 256, 256, 176}));
        const auto dynamic = DynamicDraws();
        ASSERT_EQ(dynamic.size(), drawsBefore + 1);
        const BatchRecordingDevice::Draw& draw = *dynamic.back();
        const DrawBuffersRange& range = draw.ranges[0];
        ASSERT_EQ(range.vertexCount, kInstances * 4);
        const std::vector<unsigned char>& vertices = BytesOf(draw.vertexBuffer);
        const std::vector<unsigned char>& indexBytes = BytesOf(draw.indexBuffer);
        // Checking each instance, not just the last, shows up a job that wrote at the wrong offset
        // or over its neighbour's part.
        for (uint32_t i = 0; i < kInstances; ++i)
        {
            // Vertex 1 of instance i: (1, 1, 0) moved by (4i, 0.5); its indices rebased to 4i.
            const size_t vertex = static_cast<size_t>(range.baseVertex) + i * 4 + 1;
            float position[3];
            memcpy(position, vertices.data() + vertex * 16, sizeof(position));
            ASSERT_EQ(position[0], 4.0f * float(i) + 1.0f) << "instance " << i;
            ASSERT_EQ(position[1], 1.5f) << "instance " << i;
            uint16_t indices[6];
            memcpy(indices, indexBytes.data() + range.firstIndexByte + size_t{i} * 6 * 2, sizeof(indices));
            // The highest index is 299 * 4 + 3 = 1,199, so the cast to 16 bits loses nothing.
            const uint16_t first = static_cast<uint16_t>(i * 4);
            ASSERT_EQ(std::vector<uint16_t>(indices, indices + 6),
                      (std::vector<uint16_t>{first, uint16_t(first + 1), uint16_t(first + 2), first,
                                             uint16_t(first + 2), uint16_t(first + 3)}))
                << "instance " << i;
        }
    }
    EXPECT_EQ(quad.GetSharedMeshData().GetRefCount(), int(kInstances) + 1) << "the jobs' references released";
}

TEST_F(BatchRenderingTest, ASubMeshIndexBeyondTheLastUsesTheLast)
{
    // Sub-mesh 0 one triangle, sub-mesh 1 (the last) a quad.
    Mesh& mesh = MakeTestMesh(4, 0, {{0, 1, 2}, Quad()});
    AddNode(mesh, Translation(0.0f));
    AddNode(mesh, Translation(5.0f));
    // Both numbers are past the end of a two-entry list and differ from each other, yet the nodes
    // batch because both end up at sub-mesh 1. Falling back to sub-mesh 0 would give 6 indices in
    // total, not 12.
    DrawRun(kPosition, {7, 9});
    const auto dynamic = DynamicDraws();
    ASSERT_EQ(dynamic.size(), 1u);
    EXPECT_EQ(dynamic[0]->ranges[0].indexCount, 12u) << "both entries draw the last sub-mesh's six indices";
}

TEST_F(BatchRenderingTest, AMeshWithNoSubMeshesIsSkippedAndTheOthersStillBatch)
{
    Mesh& quad = MakeTestMesh(4, 0, {Quad()});
    // Stored meshes may have no sub-mesh at all (the mesh API always keeps one).
    Mesh& empty = MakeTestMesh(4, 0, {Quad()});
    // The shared block is reached only as const, so the cast is what lets the test empty the list
    // after the mesh was built normally.
    const_cast<SharedMeshData&>(empty.GetSharedMeshData()).m_SubMeshes.clear();
    ASSERT_EQ(empty.GetSubMeshCount(), 0);
    // The order matters: the empty mesh has one quad before it and two after it, which tests both
    // the run it ends and the run that starts behind it.
    AddNode(quad, Translation(0.0f));
    AddNode(empty, Translation(1.0f));
    AddNode(quad, Translation(2.0f));
    AddNode(quad, Translation(3.0f));
    DrawRun(kPosition);
    // Node 0's batch ends at the empty mesh, which draws nothing; nodes 2 and 3 batch.
    EXPECT_EQ(SingleMeshDraws(), (std::vector<SingleMeshDraw>{{0, 0}}));
    const auto dynamic = DynamicDraws();
    ASSERT_EQ(dynamic.size(), 1u);
    EXPECT_EQ(dynamic[0]->ranges[0].vertexCount, 8u);
}

TEST_F(BatchRenderingTest, AnIndexRangePastTheMeshDataReadsNothingOutsideIt)
{
    Mesh& quad = MakeTestMesh(4, 0, {Quad()});
    AddNode(quad, Translation(0.0f));
    AddNode(quad, Translation(1.0f));
    // The nodes' block claims more indices than its copy holds, and vertices past its end.
    SharedMeshData& shared = const_cast<SharedMeshData&>(quad.GetSharedMeshData());
    // Both nodes draw from this one block, so the false counts apply to both instances. The block
    // really holds six indices and four vertices.
    shared.m_SubMeshes[0].indexCount = 5000;
    shared.m_SubMeshes[0].vertexCount = 90;
    DrawRun(kPosition);
    const auto dynamic = DynamicDraws();
    ASSERT_EQ(dynamic.size(), 1u);
    EXPECT_EQ(dynamic[0]->ranges[0].indexCount, 12u) << "each instance reads the six indices there are";
    EXPECT_EQ(dynamic[0]->ranges[0].vertexCount, 8u) << "and the four vertices";
    // A first index past the copy: the instance reads no index at all.
    m_Device.ClearRecords();
    // The copy is 12 bytes long (six 16-bit indices), so byte 4000 lies far beyond it. The nodes
    // are still queued; only the device's records were cleared.
    shared.m_SubMeshes[0].firstByte = 4000;
    DrawRun(kPosition);
    EXPECT_TRUE(DynamicDraws().empty()) << "nothing left to draw";
}

// Gaps are filled between the lowest and highest set bit from colour (bit 3) up to bit 11. Bits
// outside that span pass through unchanged and do not stretch it: 0x1 with colour does not gain
// bits 1 and 2.
TEST(WidenBatchChannelMask, FillsTheTextureCoordinateRangeBetweenItsEnds)
{
    struct Case
    {
        uint32_t mask;
        uint32_t widened;
    };
    // In the third case bits 3 and 6 are the ends, so 4 and 5 are added. In the last, bits 4 and
    // 11 fill up to 0xFF0.
    const Case cases[] = {
        {0x1, 0x1},                   // no colour or texture coordinates
        {0x1 | kColor, 0x1 | kColor}, // one channel
        {0x1 | kColor | (1u << 6), 0x1 | kColor | kUV0 | (1u << 5) | (1u << 6)},
        {0x2 | (1u << 11) | (1u << 12), 0x2 | (1u << 12) | (1u << 11)}, // bit 12 stays outside the range
        {kUV0 | (1u << 11), 0xFF0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(WidenBatchChannelMask(c.mask), c.widened);
    }
}
