// The procedural draws, the mesh draw under a world matrix and the line-node draws on a null device
// that records what reaches it: the quad emulation through the quad index buffer, the refusals and
// their messages as a table of device capabilities, the statistics, each node's strip range in the
// 24- and 52-byte layouts, and one device call for a run of line nodes.
#include "Runtime/Camera/RenderNodes/DrawUtil.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Batching/InstancingBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/RenderNodeTestSupport.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Puts a recording null device in place of the current one, calls DrawUtil, and compares what
// arrived at the device with what was expected. The device's overrides store a record per draw,
// along with the fences and property sheets they receive, and tests clear these lists before the
// call they examine. Graphics capabilities are process-wide state that decides which path a draw
// takes, so the fixture saves them, lets a test set them, and restores them afterwards. Line nodes
// are built in a queue from a geometry record and drawn either through the node's callback or as a
// run. Matrices are compared element by element without tolerance, because the tests expect them
// to be passed on or restored unchanged.
bool Same(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The null device with its procedural, buffer and geometry draws recorded, and the world matrix
// each draw saw.
class ProceduralRecordingDevice : public GfxDeviceNull
{
public:
    // Tells which device entry point was reached, so a test can distinguish a quad draw passed on
    // directly from one turned into an indexed draw.
    enum class Kind
    {
        Direct,
        Indexed,
        Indirect,
        IndexedIndirect,
        Buffers,
        Geometry,
    };
    struct Draw
    {
        Kind kind = Kind::Direct;
        GfxPrimitiveType topology = GfxPrimitiveType::Triangles;
        int32_t count = 0; // vertices or indices
        uint32_t instances = 0;
        GfxBuffer* indexBuffer = nullptr;
        uint32_t stride = 0;
        // Copied out of the caller's array, which need not outlive the device call.
        std::vector<DrawBuffersRange> ranges;
        Matrix4x4f world;
    };
    // This and the other procedural overrides record without calling the base class. The draw call
    // and vertex counts checked in the table test therefore don't come from the null device's own
    // versions of these methods.
    void DrawProceduralNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, uint32_t instanceCount) override
    {
        Record(Kind::Direct, topology, vertexCount, instanceCount, nullptr);
    }
    void DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int32_t indexCount,
                               uint32_t instanceCount) override
    {
        Record(Kind::Indexed, topology, indexCount, instanceCount, indexBuffer);
    }
    // An indirect draw takes its counts from the argument buffer, so zero is recorded for both the
    // count and the instances.
    void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID*, uint32_t) override
    {
        Record(Kind::Indirect, topology, 0, 0, nullptr);
    }
    void DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, ComputeBufferID*,
                                       uint32_t) override
    {
        Record(Kind::IndexedIndirect, topology, 0, 0, indexBuffer);
    }
    void DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) override
    {
        // The ranges are added through the reference Record returns, before the call goes on to
        // the base class.
        Record(Kind::Buffers, topology, 0, 0, indexBuffer).ranges.assign(ranges, ranges + rangeCount);
        GfxDeviceNull::DrawBuffers(indexBuffer, topology, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                   declaration);
    }
    void DrawDynamicGeometry(const DynamicVBOChunk&, uint32_t vertexStride, const DynamicVBOChunk&, uint32_t,
                             GeometryJobFence& fence, const DrawBuffersRange* draws, size_t drawCount,
                             VertexDeclaration*) override
    {
        // This entry point has no topology parameter, so the strip recorded here is a fixed label.
        // The topology that was really asked for is in each range, and a test must check it there.
        Draw& draw = Record(Kind::Geometry, GfxPrimitiveType::TriangleStrip, 0, 0, nullptr);
        draw.stride = vertexStride;
        draw.ranges.assign(draws, draws + drawCount);
        fences.push_back(fence);
    }
    // Keeps the address alone and takes no reference. Tests compare it with the sheet they made
    // and don't read through it.
    void ApplyPropertySheetShared(const ShaderPropertySheet& sheet) override { sheets.push_back(&sheet); }
    // Reports a hull stage on request and no other stage, which lets a test reach the tessellation
    // path without a shader.
    bool HasActiveProgramStage(ShaderStage stage) override { return hullStage && stage == ShaderStage::Hull; }

    std::vector<Draw> draws;
    std::vector<GeometryJobFence> fences;
    std::vector<const ShaderPropertySheet*> sheets;
    bool hullStage = false;

private:
    // Takes the world matrix at the moment of the draw, so a matrix that the caller restores
    // afterwards can still be checked. The returned reference points into the vector and is good
    // until the next draw is recorded.
    Draw& Record(Kind kind, GfxPrimitiveType topology, int32_t count, uint32_t instances, GfxBuffer* indexBuffer)
    {
        Draw draw;
        draw.kind = kind;
        draw.topology = topology;
        draw.count = count;
        draw.instances = instances;
        draw.indexBuffer = indexBuffer;
        draw.world = GetWorldMatrix();
        draws.push_back(draw);
        return draws.back();
    }
};

class DrawUtilTest : public testing::Test
{
protected:
    // The capabilities are copied before a test can change them, and the previous device is
    // remembered because the device pointer is global too.
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
    }
    // The meshes are destroyed while the recording device is still the current one.
    // UpdateInstancingCaps comes last because it has to work from the restored capabilities, not
    // from those of the last test.
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        SetGfxDevice(m_Previous);
        GetGraphicsCaps() = m_SavedCaps;
        UpdateInstancingCaps();
    }
    // Changes just the instancing bit of the shader capabilities and leaves the others as they
    // were. The renderer type and the constant buffer size are fixed, so that the results don't
    // depend on what an earlier device left there.
    static void SetCaps(bool instancing, bool quads, bool indirect, bool indices32)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.m_RendererType = kGfxRendererOpenGLES3;
        caps.m_MaxConstantBufferSize = 16384;
        caps.m_ShaderCaps = instancing ? caps.m_ShaderCaps | kShaderCapsInstancing
                                       : caps.m_ShaderCaps & ~static_cast<uint32_t>(kShaderCapsInstancing);
        caps.m_HasQuadTopology = quads;
        caps.m_HasIndirectDrawArguments = indirect;
        caps.m_Has32BitIndexBuffer = indices32;
        // Needed after any change to the fields above; without it the instancing settings would
        // still reflect the previous case.
        UpdateInstancingCaps();
    }
    // Errors logged with the draws' source, by message.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
        {
            // Runs for each captured entry, so an error logged under another source name fails the
            // test even if its message is the expected one.
            EXPECT_EQ(std::string(entry.file.c_str()), "./Runtime/Graphics/DrawUtil");
            errors.push_back(entry.message.c_str());
        }
        return errors;
    }
    Mesh& MakeMesh(int32_t subMeshes)
    {
        Mesh* mesh = Mesh::CreateMesh("Drawn");
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions;
        // Submesh s uses vertices s, s + 1 and s + 2, so these eight vertices are enough for up to
        // six submeshes.
        for (int i = 0; i < 8; ++i)
            positions.push_back(Vector3f(float(i), float(i % 2), 0));
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetSubMeshCount(subMeshes);
        for (int32_t s = 0; s < subMeshes; ++s)
        {
            const uint32_t indices[3] = {uint32_t(s), uint32_t(s + 1), uint32_t(s + 2)};
            EXPECT_TRUE(mesh->SetIndices(indices, 3, s, MeshTopology::Triangles));
        }
        return *mesh;
    }
    // A node whose custom data is a line record of that many bytes from that first vertex.
    static void AddLineNode(RenderNodeQueue& queue, uint32_t bytes, bool lit, uint32_t firstVertex,
                            ShaderPropertySheet* sheet = nullptr)
    {
        dynamic_array<RenderNode>& nodes = queue.GetNodeArray();
        nodes.resize_initialized(nodes.size() + 1, RenderNode{});
        // Taken after the resize, which may move the array; a reference from an earlier call would
        // not survive it.
        RenderNode& node = nodes.back();
        // The node holds a reference of its own, which clearing the queue gives back.
        if (sheet != nullptr)
            sheet->AddRef();
        node.customProperties = sheet;
        LineGeometryRecord record;
        // The array has already grown, so the first node gets fence 1, the second fence 2 and so
        // on. The tests rely on this to tell whose fence reached the device.
        record.fence = static_cast<GeometryJobFence>(nodes.size());
        record.vertexByteSize = bytes;
        record.hasNormalsAndTangents = lit;
        record.firstVertex = firstVertex;
        // Stores the record through the queue's data cursor and fills in the node's draw callback,
        // which a default node lacks and a test below calls.
        DrawUtil::SetupLineRenderNode(queue.GetDataCursor(), node, record);
    }

    ProceduralRecordingDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_SavedCaps;
    std::vector<Mesh*> m_Meshes;
    LogCapture m_Log;
};
} // namespace

TEST_F(DrawUtilTest, ProceduralDrawsByDeviceCapabilitiesAsATable)
{
    using Kind = ProceduralRecordingDevice::Kind;
    constexpr auto kQuads = GfxPrimitiveType::Quads;
    constexpr auto kTriangles = GfxPrimitiveType::Triangles;
    enum class Call
    {
        Direct,
        Indexed,
        Indirect,
        IndexedIndirect,
    };
    struct Case
    {
        const char* name;
        bool instancing, quadTopology, indirect, indices32, hullStage;
        Call call;
        GfxPrimitiveType topology;
        int32_t count, instances;
        bool argumentsBuffer;
        // What reached the device (no draw: drawn false) and the error logged ("" none).
        bool drawn;
        // This field and the next two matter only when a draw is expected; for a refused draw the
        // test stops before comparing them.
        Kind kind;
        GfxPrimitiveType drawnTopology;
        int32_t drawnCount;
        const char* error;
    };
    const char* const tooMany = "Too much quads for DrawProcedural (platform does not support 32bits index buffer)";
    const char* const noInstancing = "Can't do instanced Graphics.DrawProcedural";
    const char* const noIndirect = "Can't do indirect Graphics.DrawProcedural";
    // Quads are counted by whole division by four: 6 vertices give one quad with two left over,
    // and 3 give none. The limit without 32-bit indices lies at 65536 vertices, or 16384 quads,
    // whose highest vertex index 65535 still fits 16 bits. 65540 vertices are 16385 quads and need
    // index 65539. Each emulated quad becomes 6 indices, so 16384 quads draw 98304.
    const Case cases[] = {
        {"6 quad vertices without quad topology: one quad of 6 indices", true, false, false, false, false,
         Call::Direct, kQuads, 6, 1, false, true, Kind::Indexed, kTriangles, 6, ""},
        {"3 quad vertices: nothing, silently", true, false, false, false, false, Call::Direct, kQuads, 3, 1, false,
         false, Kind::Direct, kQuads, 0, ""},
        {"65540 quad vertices without 32-bit indices", true, false, false, false, false, Call::Direct, kQuads, 65540,
         1, false, false, Kind::Direct, kQuads, 0, tooMany},
        {"65536 quad vertices: 16384 quads", true, false, false, false, false, Call::Direct, kQuads, 65536, 1, false,
         true, Kind::Indexed, kTriangles, 16384 * 6, ""},
        {"65540 quad vertices with 32-bit indices", true, false, false, true, false, Call::Direct, kQuads, 65540, 1,
         false, true, Kind::Indexed, kTriangles, 16385 * 6, ""},
        {"quads on a device with quad topology", true, true, false, false, false, Call::Direct, kQuads, 6, 1, false,
         true, Kind::Direct, kQuads, 6, ""},
        {"quads under an active hull stage", true, false, false, false, true, Call::Direct, kQuads, 6, 1, false, true,
         Kind::Direct, kQuads, 6, ""},
        {"2 instances without instancing", false, false, false, false, false, Call::Direct, kTriangles, 3, 2, false,
         false, Kind::Direct, kTriangles, 0, noInstancing},
        {"1 instance without instancing", false, false, false, false, false, Call::Direct, kTriangles, 3, 1, false,
         true, Kind::Direct, kTriangles, 3, ""},
        {"indexed, 2 instances without instancing", false, false, false, false, false, Call::Indexed, kTriangles, 9,
         2, false, false, Kind::Indexed, kTriangles, 0, noInstancing},
        {"indexed, 2 instances", true, false, false, false, false, Call::Indexed, kTriangles, 9, 2, false, true,
         Kind::Indexed, kTriangles, 9, ""},
        {"indirect quads without quad topology", true, false, true, false, false, Call::Indirect, kQuads, 0, 0, true,
         false, Kind::Indirect, kQuads, 0,
         "DrawProceduralIndirect can't draw quads if platform does not support quad topology"},
        {"indexed indirect quads without quad topology", true, false, true, false, false, Call::IndexedIndirect,
         kQuads, 0, 0, true, true, Kind::IndexedIndirect, kQuads, 0, ""},
        {"indirect triangles", true, false, true, false, false, Call::Indirect, kTriangles, 0, 0, true, true,
         Kind::Indirect, kTriangles, 0, ""},
        {"indirect without the capability", true, false, false, false, false, Call::Indirect, kTriangles, 0, 0, true,
         false, Kind::Indirect, kTriangles, 0, noIndirect},
        {"indexed indirect without instancing", false, false, true, false, false, Call::IndexedIndirect, kTriangles,
         0, 0, true, false, Kind::IndexedIndirect, kTriangles, 0, noIndirect},
        {"indirect without an argument buffer", true, false, true, false, false, Call::Indirect, kTriangles, 0, 0,
         false, false, Kind::Indirect, kTriangles, 0, "Graphics.DrawProceduralIndirect with invalid buffer"},
        {"indexed indirect without an argument buffer", true, false, true, false, false, Call::IndexedIndirect,
         kTriangles, 0, 0, false, false, Kind::IndexedIndirect, kTriangles, 0,
         "Graphics.DrawProceduralIndirect with invalid buffer"},
    };
    GfxBufferDesc indexDesc;
    indexDesc.size = 64;
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.stride = 2;
    GfxBuffer* ownIndices = m_Device.CreateBuffer(indexDesc);
    // Not a real compute buffer. It supplies a non-null address, and the recording device ignores
    // the argument, so nothing may ever read through it.
    ComputeBufferID* arguments = reinterpret_cast<ComputeBufferID*>(&indexDesc); // only passed on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Capabilities, hull stage, recorded draws and log are all set or cleared for each case,
        // so the order of the table's rows doesn't matter.
        SetCaps(c.instancing, c.quadTopology, c.indirect, c.indices32);
        m_Device.hullStage = c.hullStage;
        m_Device.draws.clear();
        m_Log.Clear();
        // Copied by value, because the counters go on changing during the draw and a reference
        // would show the same numbers before and after.
        const GfxDeviceStats before = m_Device.GetStats();
        switch (c.call)
        {
        case Call::Direct:
            DrawUtil::DrawProcedural(c.topology, c.count, c.instances);
            break;
        case Call::Indexed:
            DrawUtil::DrawProceduralIndexed(c.topology, ownIndices, c.count, c.instances);
            break;
        case Call::Indirect:
            DrawUtil::DrawProceduralIndirect(c.topology, c.argumentsBuffer ? arguments : nullptr, 16);
            break;
        case Call::IndexedIndirect:
            DrawUtil::DrawProceduralIndexedIndirect(c.topology, ownIndices, c.argumentsBuffer ? arguments : nullptr,
                                                    16);
            break;
        }
        // Collected before the checks on the device, so that a refused draw has its message
        // compared as well.
        const std::vector<std::string> errors = Errors();
        if (*c.error != '\0')
            EXPECT_EQ(errors, std::vector<std::string>{c.error});
        else
            EXPECT_TRUE(errors.empty()) << errors.front();
        const GfxDeviceStats& after = m_Device.GetStats();
        // A refused draw must leave no trace: nothing recorded and no draw call counted.
        if (!c.drawn)
        {
            EXPECT_TRUE(m_Device.draws.empty());
            EXPECT_EQ(after.drawCalls, before.drawCalls);
            continue;
        }
        ASSERT_EQ(m_Device.draws.size(), 1u);
        const ProceduralRecordingDevice::Draw& draw = m_Device.draws[0];
        EXPECT_EQ(draw.kind, c.kind);
        EXPECT_EQ(draw.topology, c.drawnTopology);
        EXPECT_EQ(draw.count, c.drawnCount);
        EXPECT_EQ(after.drawCalls, before.drawCalls + 1);
        const bool indirect = c.call == Call::Indirect || c.call == Call::IndexedIndirect;
        // Direct draws count their vertices (quads: the vertices asked for) times the instances.
        const uint32_t elements = indirect ? 1u : static_cast<uint32_t>(c.count * c.instances);
        // For 6 quad vertices this is 6 and for 65540 it is 65540, not the 98310 indices really
        // drawn; the indexed draw of 9 indices with 2 instances gives 18. An indirect draw counts
        // as 1, its size being unknown here. The primitive statistic takes the same number and
        // isn't divided by the vertices of a primitive.
        EXPECT_EQ(after.vertices - before.vertices, elements);
        EXPECT_EQ(after.primitives - before.primitives, elements);
        // Picks out the emulated cases: quads were asked for and triangles were drawn.
        if (c.call == Call::Direct && c.drawnTopology == kTriangles && c.topology == kQuads)
        {
            // The device's quad index buffer: 16-bit up to 16384 quads.
            ASSERT_NE(draw.indexBuffer, nullptr);
            EXPECT_EQ(draw.indexBuffer->GetDesc().stride, c.count <= 65536 ? 2u : 4u);
            EXPECT_EQ(draw.instances, 1u);
        }
        if (c.call == Call::Indexed || c.call == Call::IndexedIndirect)
            EXPECT_EQ(draw.indexBuffer, ownIndices);
    }
    // The buffer serves all the cases, so it's given back after the loop, while the device that
    // created it is still in place.
    m_Device.ReleaseBuffer(ownIndices);
}

TEST_F(DrawUtilTest, DrawMeshDrawsEverySubMeshUnderTheMatrixAndRestoresTheWorldMatrix)
{
    Mesh& mesh = MakeMesh(3);
    // A translation for the matrix in place beforehand and a scale for the draw, so the two can't
    // be confused when the draws and the restored state are compared.
    Matrix4x4f before;
    before.SetTranslate(Vector3f(1, 2, 3));
    m_Device.SetWorldMatrix(before);
    Matrix4x4f world;
    world.SetScale(Vector3f(2, 2, 2));
    const uint32_t channels = ChannelBit(VertexAttribute::Position);

    // A submesh index of -1 stands for all of them, here three draws; an index such as 1 further
    // down gives a single draw of that submesh.
    DrawUtil::DrawMesh(channels, mesh, -1, world);

    ASSERT_EQ(m_Device.draws.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const SubMeshDrawRange expected = mesh.GetSubMeshDrawRange(static_cast<int32_t>(i), false);
        // The byte offset of the first index identifies the submesh, which also proves that they
        // are drawn in ascending order.
        EXPECT_EQ(m_Device.draws[i].ranges[0].firstIndexByte, expected.firstByte) << i;
        EXPECT_TRUE(Same(m_Device.draws[i].world, world)) << i;
    }
    EXPECT_TRUE(Same(m_Device.GetWorldMatrix(), before));

    m_Device.draws.clear();
    DrawUtil::DrawMesh(channels, mesh, 1, world);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    EXPECT_EQ(m_Device.draws[0].ranges[0].firstIndexByte, mesh.GetSubMeshDrawRange(1, false).firstByte);
    EXPECT_TRUE(Same(m_Device.GetWorldMatrix(), before));
}

TEST_F(DrawUtilTest, ALineNodeDrawsItsBytesAsAStripOfRoundedUpVerticesInEitherLayout)
{
    struct Case
    {
        const char* name;
        uint32_t bytes;
        bool lit;
        uint32_t stride, vertices;
    };
    // 100 bytes hold four whole 24-byte vertices and 4 bytes of a fifth, which counts as 5; in the
    // 52-byte layout they hold one and 48 bytes of a second, which counts as 2. The 96-byte case
    // shows that an exact multiple isn't rounded up any further.
    const Case cases[] = {
        {"100 bytes of 24-byte vertices", 100, false, 24, 5},
        {"100 bytes of 52-byte vertices", 100, true, 52, 2},
        {"exactly four 24-byte vertices", 96, false, 24, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderNodeQueue queue(kMemRenderer);
        // The test keeps its own reference beside the node's, so the pointer is still valid for
        // the comparison below whatever the draw does with the node's reference.
        ShaderPropertySheet* sheet = MakeTestSheet(1.0f);
        AddLineNode(queue, c.bytes, c.lit, 7, sheet);
        // Moves the world matrix away from identity first. Otherwise the check for an identity
        // matrix would pass even if the draw never set one.
        Matrix4x4f moved;
        moved.SetTranslate(Vector3f(5, 0, 0));
        m_Device.SetWorldMatrix(moved);
        m_Device.draws.clear();
        m_Device.sheets.clear();
        m_Device.fences.clear();

        // Goes through the callback stored in the node, as opposed to calling DrawUtil by name, so
        // the setup of the node is tested together with the draw.
        queue.GetNode(0).drawCallback(queue, 0, ChannelBit(VertexAttribute::Position), 0);

        ASSERT_EQ(m_Device.draws.size(), 1u);
        const ProceduralRecordingDevice::Draw& draw = m_Device.draws[0];
        EXPECT_EQ(draw.kind, ProceduralRecordingDevice::Kind::Geometry);
        EXPECT_EQ(draw.stride, c.stride);
        ASSERT_EQ(draw.ranges.size(), 1u);
        EXPECT_EQ(draw.ranges[0].topology, GfxPrimitiveType::TriangleStrip);
        EXPECT_EQ(draw.ranges[0].vertexCount, c.vertices);
        EXPECT_EQ(draw.ranges[0].firstVertex, 7u);
        // No indices: the strip runs straight through the vertices from the first one, 7, which is
        // passed on as a vertex number and not as a byte offset.
        EXPECT_EQ(draw.ranges[0].indexCount, 0u);
        EXPECT_TRUE(Same(draw.world, Matrix4x4f::Identity));
        EXPECT_EQ(m_Device.sheets, std::vector<const ShaderPropertySheet*>{sheet});
        EXPECT_EQ(m_Device.fences, std::vector<GeometryJobFence>{1u});
        // Clearing gives back the node's reference to the sheet, and the Release after it the
        // test's own.
        queue.Clear();
        sheet->Release();
    }
    // A node without a record draws nothing.
    RenderNodeQueue queue(kMemRenderer);
    AddLineNode(queue, 100, false, 0);
    // Removes the record after a normal setup, so the missing data is the one thing that differs
    // from the nodes drawn above.
    queue.GetNode(0).customData = nullptr;
    m_Device.draws.clear();
    DrawUtil::DrawLineNode(queue, 0, 0, 0);
    EXPECT_TRUE(m_Device.draws.empty());
}

TEST_F(DrawUtilTest, ARunOfLineNodesIsOneDeviceCallWithARangePerNodeOnTheStackOrTheHeap)
{
    // The sizes cover an empty run, a short one, two neighbouring lengths and a long one, so the
    // ranges have to come out right whichever storage held them.
    for (uint32_t nodes : {0u, 2u, 62u, 63u, 100u})
    {
        SCOPED_TRACE(nodes);
        RenderNodeQueue queue(kMemRenderer);
        std::vector<RenderNodeRunEntry> run;
        for (uint32_t i = 0; i < nodes; ++i)
        {
            // Each node's own byte size; the first node's layout (24 bytes) serves them all.
            AddLineNode(queue, 24 * (i + 1), i % 2 == 1, 100 * i);
            run.push_back(RenderNodeRunEntry{i, 0, {0, 0}});
        }
        m_Device.draws.clear();
        m_Device.fences.clear();
        RenderNodeRunContext context;
        // The run draws through the device in this context, so the field must be set before the
        // call.
        context.device = &m_Device;

        DrawUtil::DrawLineNodesBatched(queue, run.data(), nodes, 0, context);

        if (nodes == 0)
        {
            // An empty run makes no device call at all, not a call with zero ranges. Its data
            // pointer may be null, since the vector is empty.
            EXPECT_TRUE(m_Device.draws.empty());
            continue;
        }
        ASSERT_EQ(m_Device.draws.size(), 1u);
        const ProceduralRecordingDevice::Draw& draw = m_Device.draws[0];
        EXPECT_EQ(draw.stride, 24u);
        EXPECT_TRUE(Same(draw.world, Matrix4x4f::Identity));
        EXPECT_EQ(m_Device.fences, std::vector<GeometryJobFence>{1u}) << "the first node's fence";
        ASSERT_EQ(draw.ranges.size(), nodes);
        for (uint32_t i = 0; i < nodes; ++i)
        {
            // Node i has 24 * (i + 1) bytes, so i + 1 vertices at the shared stride. Node 1 is
            // marked as lit and has 48 bytes: that is 2 vertices at 24 bytes but would be 1 at 52,
            // so a stride chosen per node would fail here.
            EXPECT_EQ(draw.ranges[i].vertexCount, i + 1) << i;
            // The first vertices lie 100 apart, so ranges that were swapped or merged would show
            // up.
            EXPECT_EQ(draw.ranges[i].firstVertex, 100 * i) << i;
        }
        queue.Clear();
    }
}
