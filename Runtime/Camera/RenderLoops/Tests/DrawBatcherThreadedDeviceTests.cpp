// A pass's run of mesh nodes through the draw batcher, each drawn alone (its world matrix, then its
// draw): on the threaded client in each threading mode the device behind it gets the calls the
// device gets alone, the run taken through the client's run of draws, including the nodes whose draws
// go one call at a time (a sheet of their own; a pass reading a channel the meshes lack, drawn with
// the default stream) and the draws that wrap the small ring or end a submission block.
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace DrawBatcherThreadedDeviceTests
{
constexpr uint32_t kSmallRing = 64 * 1024;
constexpr uint32_t kNodes = 1200;
constexpr uint32_t kMeshes = 3;
// Every seventh node has a sheet of its own.
constexpr uint32_t kSheetEvery = 7;

// Each device's own default buffers, fixed (set after the device's start, which fills the
// capabilities): the default stream is the same buffer on every side.
class DrawBatcherOnTheThreadedDevice : public ThreadedDeviceTest
{
protected:
    void SetUp() override
    {
        ThreadedDeviceTest::SetUp();
        m_Previous = GetUncheckedGfxDevice();
    }
    void TearDown() override
    {
        SetGfxDevice(m_Previous);
        ThreadedDeviceTest::TearDown();
    }

    // Meshes of positions only, their rendering data made on the device, and the nodes over them
    // (the queue's clear releases the nodes' sheets).
    void MakeScene(GfxDevice& device)
    {
        for (uint32_t m = 0; m < kMeshes; ++m)
        {
            Mesh* mesh = Mesh::CreateMesh("Drawn");
            m_Meshes.push_back(mesh);
            std::vector<Vector3f> positions;
            for (uint32_t i = 0; i < 4 + m; ++i)
                positions.push_back(Vector3f(float(i), float(i % 2), float(m)));
            mesh->SetVertices(positions.data(), positions.size());
            const uint32_t indices[3] = {0, 1, 2 + m};
            EXPECT_TRUE(mesh->SetIndices(indices, 3, 0, MeshTopology::Triangles));
            m_Data.push_back(MeshRenderingData::Create(device, *mesh, kMemRenderer));
            ASSERT_NE(m_Data.back(), nullptr);
        }
        m_Nodes.GetNodeArray().resize_uninitialized(kNodes);
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            RenderNode& node = m_Nodes.GetNode(i);
            node = RenderNode{};
            node.localToWorld = Matrix4x4f::Identity;
            node.localToWorld.m_Data[12] = static_cast<float>(i);
            node.localToWorld.m_Data[13] = static_cast<float>(i % 5);
            node.drawFlags = RenderNodeBatchFlags::kBatchable;
            if (i % kSheetEvery == kSheetEvery - 1)
            {
                void* memory = AllocateWithLabel(sizeof(ShaderPropertySheet), kMemShader, alignof(ShaderPropertySheet),
                                                 __FILE__, __LINE__);
                ShaderPropertySheet* sheet = new (memory) ShaderPropertySheet(kMemShader);
                sheet->SetFloat(FastPropertyName::ToID("_DrawBatcherRunValue"), 0, static_cast<float>(i));
                sheet->ComputeHash();
                node.customProperties = sheet;
            }
            SetupMeshRenderNode(m_Nodes.GetDataCursor(), node, m_Data[i % kMeshes], nullptr);
        }
    }
    void ReleaseScene()
    {
        m_Nodes.Clear();
        for (MeshRenderingData* data : m_Data)
            data->Release();
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        m_Data.clear();
        m_Meshes.clear();
    }

    // Two passes over every node, dynamic batching off: the meshes' own channels, then the normal
    // too, which the default stream gives.
    void DrawFrame(GfxDevice& device)
    {
        const uint32_t channels[] = {ChannelBit(VertexAttribute::Position),
                                     ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::Normal)};
        for (uint32_t passChannels : channels)
        {
            DrawBatcher batcher(device, m_Nodes, false, false, false);
            BatchPassFacts facts;
            facts.shaderChannels = passChannels;
            facts.dynamicBatchingCapable = true;
            batcher.SetPass(m_PassContext, facts, false, nullptr, nullptr);
            for (uint32_t i = 0; i < kNodes; ++i)
                batcher.AddDraw(i, 0);
            batcher.Flush(BatchFlushReason::LoopEnd);
        }
    }

    GfxDevice* m_Previous = nullptr;
    RenderNodeQueue m_Nodes{kMemTempAlloc};
    ShaderPassContext m_PassContext;
    std::vector<Mesh*> m_Meshes;
    std::vector<MeshRenderingData*> m_Data;
};

// The log's lines after its first `from`.
std::vector<std::string> LinesFrom(const std::vector<std::string>& log, size_t from)
{
    return std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(from), log.end());
}

TEST_F(DrawBatcherOnTheThreadedDevice, ARunOfMeshNodesGivesTheDirectCallLogInEachMode)
{
    std::vector<std::string> expected;
    {
        CallLogGfxDevice* device = static_cast<CallLogGfxDevice*>(CreateCallLogGfxDevice(kGfxRendererNull));
        GetGraphicsCaps().m_HasFixedDefaultVertexBuffers = true;
        SetGfxDevice(device);
        MakeScene(*device);
        const size_t before = device->GetLog().size();
        DrawFrame(*device);
        expected = LinesFrom(device->GetLog(), before);
        ReleaseScene();
        SetGfxDevice(m_Previous);
        QUARN_DELETE(device, kMemGfxDevice);
    }
    ASSERT_GT(expected.size(), 4u * kNodes) << "each node's world matrix and draw, twice";

    using Way = ClientCalls;
    const struct
    {
        const char* name;
        Way way;
        GfxThreadingMode mode;
    } cases[] = {
        {"mode 1, forwarded", Way::Forwarded, GfxThreadingMode::SingleThreaded},
        {"mode 1, recorded into a display list", Way::RecordedIntoADisplayList, GfxThreadingMode::SingleThreaded},
        {"mode 2, recorded on the small ring", Way::RecordedOnTheRing, GfxThreadingMode::Threaded},
        {"mode 3, recorded on the small ring", Way::RecordedOnTheRing, GfxThreadingMode::LegacyGraphicsJobs},
        {"mode 4, recorded on the small ring", Way::RecordedOnTheRing, GfxThreadingMode::NativeGraphicsJobs},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestWatchdog watchdog(c.name);
        SetGfxThreadingMode(c.mode);
        GfxDeviceClient* client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, kSmallRing);
        auto* device = static_cast<CallLogGfxDevice*>(CreateCallLogGfxDevice(kGfxRendererNull));
        GetGraphicsCaps().m_HasFixedDefaultVertexBuffers = true;
        client->StartWithRealDevice(device);
        ASSERT_NE(client->GetDrawRun(), nullptr);
        SetGfxDevice(client);
        MakeScene(*client);
        const bool threaded = c.way == Way::RecordedOnTheRing;
        if (threaded)
            Finish(*client);
        const size_t before = device->GetLog().size();
        // The nodes' sheets make a display list one that runs once at its end and is not kept.
        EXPECT_EQ(MakeCalls(*client, c.way, [&] { DrawFrame(*client); }), c.way != Way::RecordedIntoADisplayList);
        ExpectSameLog(expected, LinesFrom(device->GetLog(), before));
        ReleaseScene();
        if (threaded)
            Finish(*client);
        SetGfxDevice(m_Previous);
        DestroyClient(client);
    }
}
} // namespace DrawBatcherThreadedDeviceTests
