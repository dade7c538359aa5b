/*
 * Checks how render nodes become device calls, and the small sprite helpers for stencil, colour
 * and vertex layout. The fixture makes a recording null device the current one; tests build
 * meshes, fill nodes in a RenderNodeQueue, draw them and compare the recorded calls with what the
 * mesh reports. Records pile up within a test, so a vector is cleared before a step whose calls
 * are counted in a loop. The node tests also follow reference counts: a filled node holds its mesh
 * data and property sheets until the queue is cleared.
 */
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Tests/RenderNodeTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The null device with its draws, shared sheet applications and stencil states recorded.
class DrawRecordingDevice : public GfxDeviceNull
{
public:
    // Keeps the first range by value, since the caller's array need not outlive the call;
    // rangeCount is kept beside it so that a test can assert there was just that one.
    struct Draw
    {
        GfxBuffer* indexBuffer;
        int32_t streamCount;
        int32_t rangeCount;
        DrawBuffersRange range;
    };
    void DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) override
    {
        // Reads ranges[0] without looking at rangeCount, so a draw must come with at least one
        // range.
        draws.push_back(Draw{indexBuffer, streamCount, rangeCount, ranges[0]});
        EXPECT_EQ(topology, ranges[0].topology);
        GfxDeviceNull::DrawBuffers(indexBuffer, topology, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                   declaration);
    }
    // Stores the address without taking a reference: tests compare which sheet was applied, not
    // its values, and must do so while the sheet is alive.
    void ApplyPropertySheetShared(const ShaderPropertySheet& sheet) override { sheets.push_back(&sheet); }
    DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) override
    {
        stencilDescs.push_back(desc);
        return GfxDeviceNull::CreateStencilState(desc);
    }
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override
    {
        // Only the reference value is recorded here; the contents of a state are captured earlier,
        // in CreateStencilState.
        stencilRefs.push_back(stencilRef);
        GfxDeviceNull::SetStencilState(state, stencilRef);
    }
    bool HasActiveProgramStage(ShaderStage stage) override { return tessellation && stage == ShaderStage::Hull; }

    std::vector<Draw> draws;
    std::vector<const ShaderPropertySheet*> sheets;
    std::vector<StencilStateDesc> stencilDescs;
    std::vector<int32_t> stencilRefs;
    bool tessellation = false;
};

// Swaps the recording device in for the length of one test. GoogleTest builds a new fixture for
// each test, so the records start empty every time.
class RenderNodeDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The meshes go first, while the device they were drawn with is still the current one;
        // only then does the previous device come back.
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        SetGfxDevice(m_Previous);
    }
    // A mesh of subMeshes triangles over 8 vertices, one triangle per sub-mesh.
    Mesh& MakeMesh(int32_t subMeshes)
    {
        Mesh* mesh = Mesh::CreateMesh("Drawn");
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions;
        // The y coordinate alternates between 0 and 1, so three vertices in a row, such as (0,0),
        // (1,1), (2,0), always form a real triangle.
        for (int i = 0; i < 8; ++i)
            positions.push_back(Vector3f(float(i), float(i % 2), 0));
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetSubMeshCount(subMeshes);
        for (int32_t s = 0; s < subMeshes; ++s)
        {
            // The modulo keeps the highest index at 7, the last of the 8 vertices: sub-mesh 5 uses
            // 5, 6, 7 and sub-mesh 6 would start again at 0, 1, 2.
            const uint32_t indices[3] = {uint32_t(s % 6), uint32_t(s % 6 + 1), uint32_t(s % 6 + 2)};
            EXPECT_TRUE(mesh->SetIndices(indices, 3, s, MeshTopology::Triangles));
        }
        return *mesh;
    }

    DrawRecordingDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    std::vector<Mesh*> m_Meshes;
};

// Installs a pass applier that counts its calls in the caller's variable. The lambda is passed as
// a plain callback and captures nothing, so it reaches the counter through a static pointer. The
// caller must remove the applier before the variable goes out of scope.
void PassCounter(int& passes)
{
    static int* s_Passes = nullptr;
    s_Passes = &passes;
    SetRenderNodePassApplier(
        [](GfxDevice&, const RenderNode&, int32_t, void*) {
            ++*s_Passes;
            return true;
        },
        nullptr);
}
} // namespace

TEST_F(RenderNodeDrawTest, MeshNodeDrawsOneCallPerMaterialSubMeshWhenDrawnThroughTheQueue)
{
    struct Case
    {
        const char* name;
        int32_t subMeshes;
        int32_t materials;
        int16_t firstSubMesh;
        uint16_t batchCount;
        std::vector<int32_t> drawnSubMeshes;
    };
    // With a batch count of 0 the draws start at sub-mesh 0 and stop when the materials run out:
    // two sub-meshes with one material give one draw. With a batch count, the node covers that
    // many sub-meshes from firstSubMesh on, so first 1 and count 2 draw sub-meshes 1 and 2, and
    // the third material draws nothing.
    const Case cases[] = {
        {"one sub-mesh, one material", 1, 1, 0, 0, {0}},
        {"two sub-meshes, two materials", 2, 2, 0, 0, {0, 1}},
        {"two sub-meshes, one material", 2, 1, 0, 0, {0}},
        {"static batch from sub-mesh 1, two of them", 4, 3, 1, 2, {1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeMesh(c.subMeshes);
        MeshRenderingData* data = MeshRenderingData::Create(m_Device, mesh, kMemRenderer);
        ASSERT_NE(data, nullptr);
        RenderNodeQueue queue(kMemRenderer);
        // The new node is raw memory. The transform, the material count, the custom properties and
        // the mesh data must all be written before it is drawn or cleared.
        queue.GetNodeArray().resize_uninitialized(1);
        TestRenderer renderer(RendererType::MeshRenderer);
        renderer.GetDataBlock().staticBatchFirstSubMesh = c.firstSubMesh;
        renderer.GetDataBlock().staticBatchSubMeshCount = c.batchCount;
        RenderNode& node = queue.GetNode(0);
        BaseRenderer::FillRenderNodeTransform(renderer, 0, node);
        // Set before the custom properties are filled, so that the node's count agrees with the
        // number of sheets passed along with them.
        node.materialCount = c.materials;
        std::vector<ShaderPropertySheet*> sheets;
        for (int32_t i = 0; i < c.materials; ++i)
            sheets.push_back(MakeTestSheet(float(i)));
        BaseRenderer::FillRenderNodeCustomProperties(sheets.data(), c.materials, queue.GetDataCursor(), node);
        SetupMeshRenderNode(queue.GetDataCursor(), node, data, nullptr);
        // Gives up the creator's reference once the node has its own. From here the node alone
        // keeps the data alive, and queue.Clear() ends that.
        data->Release();
        EXPECT_EQ(data->GetRefCount(), 1) << "the node holds it";

        int passes = 0;
        PassCounter(passes);
        m_Device.draws.clear();
        m_Device.sheets.clear();
        DrawRenderNodeMaterials(m_Device, queue, 0, ChannelBit(VertexAttribute::Position));
        // Removes the applier before passes, which it still points to, goes out of scope at the
        // end of this iteration.
        SetRenderNodePassApplier(nullptr, nullptr);

        ASSERT_EQ(m_Device.draws.size(), c.drawnSubMeshes.size());
        EXPECT_EQ(passes, static_cast<int>(c.drawnSubMeshes.size()));
        for (size_t i = 0; i < c.drawnSubMeshes.size(); ++i)
        {
            // The expected range comes from the mesh itself, so the test doesn't depend on where
            // the index buffer places each sub-mesh.
            const SubMeshDrawRange expected = mesh.GetSubMeshDrawRange(c.drawnSubMeshes[i], false);
            const DrawRecordingDevice::Draw& draw = m_Device.draws[i];
            EXPECT_NE(draw.indexBuffer, nullptr);
            EXPECT_EQ(draw.rangeCount, 1);
            EXPECT_GE(draw.streamCount, 1);
            EXPECT_EQ(draw.range.firstIndexByte, expected.firstByte);
            EXPECT_EQ(draw.range.indexCount, 3u);
            EXPECT_EQ(draw.range.baseVertex, expected.baseVertex);
            EXPECT_EQ(draw.range.instanceCount, 1u);
            // The sheet of the material drawing that sub-mesh, counted from the node's first sub-mesh.
            ASSERT_EQ(m_Device.sheets.size(), c.drawnSubMeshes.size());
            // In the static batch case sub-mesh 2 less first sub-mesh 1 gives sheets[1], the
            // second material's sheet; indexing by the sub-mesh alone would pick the third.
            EXPECT_EQ(m_Device.sheets[i], sheets[c.drawnSubMeshes[i] - c.firstSubMesh]);
        }
        // Cleared before the sheets are checked, because the node holds references to them;
        // afterwards the count must be back to the test's own.
        queue.Clear();
        for (ShaderPropertySheet* sheet : sheets)
        {
            EXPECT_EQ(sheet->GetRefCount(), 1);
            sheet->Release();
        }
    }
}

TEST_F(RenderNodeDrawTest, CleanupReleasesBothMeshDataRecordsWhenTheQueueClears)
{
    Mesh& mesh = MakeMesh(1);
    Mesh& streams = MakeMesh(1);
    MeshRenderingData* first = MeshRenderingData::Create(m_Device, mesh, kMemRenderer);
    MeshRenderingData* second = MeshRenderingData::Create(m_Device, streams, kMemRenderer);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    RenderNodeQueue queue(kMemRenderer);
    queue.GetNodeArray().resize_uninitialized(2);
    TestRenderer renderer(RendererType::MeshRenderer);
    for (uint32_t i = 0; i < 2; ++i)
    {
        BaseRenderer::FillRenderNodeTransform(renderer, 0, queue.GetNode(i));
        // Both nodes hold the first record and only node 1 holds the second as well.
        SetupMeshRenderNode(queue.GetDataCursor(), queue.GetNode(i), first, i == 1 ? second : nullptr);
    }
    // The creator and two nodes make 3 for the first record; the creator and node 1 make 2 for the
    // second.
    EXPECT_EQ(first->GetRefCount(), 3);
    EXPECT_EQ(second->GetRefCount(), 2);
    // Without a sheet nothing is applied; the second mesh's streams follow the first's.
    m_Device.draws.clear();
    // Draws node 1, the one with two mesh data records, so its stream count has to be the sum of
    // both.
    MeshRenderNodeDraw(queue, 1, ChannelBit(VertexAttribute::Position), 0);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    EXPECT_EQ(m_Device.draws[0].streamCount, first->GetStreams().streamCount + second->GetStreams().streamCount);
    EXPECT_TRUE(m_Device.sheets.empty());
    queue.Clear();
    EXPECT_EQ(first->GetRefCount(), 1) << "the creator's alone";
    EXPECT_EQ(second->GetRefCount(), 1);
    first->Release();
    second->Release();
}

TEST_F(RenderNodeDrawTest, ImmediateSubMeshDrawClampsTheIndexAndSkipsEmptyMeshes)
{
    Mesh& mesh = MakeMesh(3);
    struct Case
    {
        int32_t requested;
        int32_t drawn;
    };
    // The mesh has sub-meshes 0 to 2, so a request for 7 draws the last one, 1 is taken as it is
    // and -4 becomes 0.
    for (const Case& c : {Case{7, 2}, Case{1, 1}, Case{-4, 0}})
    {
        SCOPED_TRACE(c.requested);
        m_Device.draws.clear();
        DrawMeshSubMeshImmediate(m_Device, ChannelBit(VertexAttribute::Position), mesh, c.requested);
        ASSERT_EQ(m_Device.draws.size(), 1u);
        EXPECT_EQ(m_Device.draws[0].range.firstIndexByte, mesh.GetSubMeshDrawRange(c.drawn, false).firstByte);
        EXPECT_EQ(m_Device.draws[0].range.instanceCount, 1u);
    }
    // Has neither vertices nor indices, so the draw call must return without reaching the device.
    Mesh* empty = Mesh::CreateMesh("Empty");
    m_Meshes.push_back(empty);
    m_Device.draws.clear();
    DrawMeshSubMeshImmediate(m_Device, ChannelBit(VertexAttribute::Position), *empty, 0);
    EXPECT_TRUE(m_Device.draws.empty());
}

TEST_F(RenderNodeDrawTest, SpriteMaskStencilStatesFollowTheInteractionTable)
{
    struct Case
    {
        int32_t interaction;
        bool made;
        bool enabled;
        uint8_t writeMask;
        CompareFunction compare;
    };
    // Interaction 0 yields a state with the stencil test off, 1 and 2 yield read-only tests, and
    // values outside 0 to 2 yield no state at all. In the rows with made false the remaining
    // columns are not read.
    const Case cases[] = {
        {0, true, false, 255, CompareFunction::Always},
        {1, true, true, 0, CompareFunction::LessEqual},
        {2, true, true, 0, CompareFunction::Greater},
        {3, false, false, 0, CompareFunction::Always},
        {-1, false, false, 0, CompareFunction::Always},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.interaction);
        m_Device.stencilDescs.clear();
        DeviceStencilState* state = CreateSpriteMaskStencilState(m_Device, c.interaction);
        EXPECT_EQ(state != nullptr, c.made);
        if (!c.made)
            continue;
        ASSERT_EQ(m_Device.stencilDescs.size(), 1u);
        const StencilStateDesc& desc = m_Device.stencilDescs[0];
        EXPECT_EQ(desc.stencilEnable, c.enabled);
        EXPECT_EQ(desc.readMask, 255);
        EXPECT_EQ(desc.writeMask, c.writeMask);
        // Front and back faces must agree, so a sprite is masked alike whichever way it faces.
        for (const StencilFaceDesc& face : {desc.front, desc.back})
        {
            EXPECT_EQ(face.func, c.compare);
            EXPECT_EQ(face.passOp, 0);
            EXPECT_EQ(face.failOp, 0);
            EXPECT_EQ(face.depthFailOp, 0);
        }
        m_Device.stencilRefs.clear();
        ApplySpriteMaskStencilState(m_Device, state);
        // The comparisons in the table rely on this reference value: with 1, LessEqual passes
        // where the stencil holds 1 or more, and Greater passes where it holds 0.
        EXPECT_EQ(m_Device.stencilRefs, std::vector<int32_t>{1});
    }
}

TEST(RenderNodeDraw, SpriteColourConvertsToLinearOnlyInLinearSpace)
{
    struct Case
    {
        int32_t space;
        ColorRGBAf color;
        ColorRGBA32 expected;
    };
    // In space 1, 0.5 becomes about 0.214, and 0.214 * 255 rounds to 55; in space 0 it stays 0.5
    // and rounds to 128. Alpha is never converted, so it is 128 in both. The last row shows
    // clamping: 2.0 ends at 255 and -1.0 at 0.
    const Case cases[] = {
        {1, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), ColorRGBA32(55, 55, 55, 128)},
        {0, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), ColorRGBA32(128, 128, 128, 128)},
        {1, ColorRGBAf(1.0f, 0.0f, 2.0f, -1.0f), ColorRGBA32(255, 0, 255, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.space);
        ScopedActiveColorSpace space(c.space);
        EXPECT_EQ(ConvertSpriteColorToColor32(c.color), c.expected);
    }
}

TEST(RenderNodeDraw, SpriteVerticesKeepPositionAndFirstUVOnlyWhenResized)
{
    VertexData vertices;
    // Starts with two channels that sprites don't keep and without UV0, so the resize has to drop
    // Normal and Color and add UV0, not just change the count.
    const uint32_t start = ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::Normal) |
                           ChannelBit(VertexAttribute::Color);
    vertices.Resize(4, start, 0, kDefaultChannelOrder, kDefaultChannelFormats);
    ASSERT_EQ(vertices.GetChannelMask(), start);
    ResizeSpriteVertices(vertices, 6);
    EXPECT_EQ(vertices.GetVertexCount(), 6u);
    EXPECT_EQ(vertices.GetChannelMask(), ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::UV0));

    dynamic_array<uint16_t> indices(kMemRenderer);
    ResizeSpriteIndices(indices, 9);
    EXPECT_EQ(indices.size(), 9u);
}
