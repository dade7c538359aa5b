/*
 * Runs the batch renderer against a recording device, so that a test can read back what reached
 * the device. The fixture installs its device as the global one; MakeTestMesh and AddNode fill the
 * queue, DrawRun turns the queue's nodes into run entries, and RenderMultipleMeshes draws them.
 * Device calls land in the record vectors, which grow until ClearRecords, while draws made node by
 * node also go to one process-wide list that SetUp empties. Teardown goes from the queue's nodes
 * to the meshes, then the transient buffers, and puts the previous device back last.
 */
#pragma once
// Helpers of the batch-rendering tests: a recording device that keeps every buffer draw (its ranges),
// dynamic-geometry draw, geometry-job schedule, world matrix, released mesh block and constant-buffer
// call; meshes made through the mesh API; and mesh render nodes over them whose single draws are
// recorded before they draw.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Batching/RenderMultipleMeshes.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <vector>

// Each override writes its record and passes the call on to RecordingGfxDevice, so recording does
// not replace the base device's behaviour. Arrays given by pointer are copied, since a test reads
// them long after the call has returned.
class BatchRecordingDevice : public RecordingGfxDevice
{
public:
    // The two buffer pointers are borrowed and serve for comparison; vertexBuffer is stream 0, or
    // null when the draw has no streams.
    struct Draw
    {
        GfxPrimitiveType topology;
        std::vector<DrawBuffersRange> ranges;
        GfxBuffer* indexBuffer;
        GfxBuffer* vertexBuffer;
        bool dynamic; // drawn from a dynamic-geometry chunk
        float baseInstanceID; // the last value applied, -1 before any
    };
    struct Schedule
    {
        std::vector<uint32_t> vertexCounts; // per job
        std::vector<uint32_t> indexCounts;
    };
    // One record per call: keys[i], sizes[i] and bytes[i] belong to the same buffer.
    struct ConstantBufferUpdate
    {
        std::vector<uint64_t> keys;
        std::vector<uint32_t> sizes;
        std::vector<std::vector<uint8_t>> bytes;
    };

    void DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) override
    {
        draws.push_back(Draw{topology, std::vector<DrawBuffersRange>(ranges, ranges + rangeCount), indexBuffer,
                             streamCount > 0 ? vertexBuffers[0] : nullptr, m_InDynamicDraw, m_BaseInstanceID});
        RecordingGfxDevice::DrawBuffers(indexBuffer, topology, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                        declaration);
    }
    // The flag is up just while the base call runs, which is how DrawBuffers tells a dynamic draw
    // from a plain one: a DrawBuffers call that arrives in between is recorded with dynamic set.
    void DrawDynamicGeometry(const DynamicVBOChunk& vertices, uint32_t vertexStride, const DynamicVBOChunk& indices,
                             uint32_t indexSize, GeometryJobFence& fence, const DrawBuffersRange* ranges,
                             size_t rangeCount, VertexDeclaration* declaration) override
    {
        m_InDynamicDraw = true;
        dynamicStrides.push_back(vertexStride);
        RecordingGfxDevice::DrawDynamicGeometry(vertices, vertexStride, indices, indexSize, fence, ranges, rangeCount,
                                                declaration);
        m_InDynamicDraw = false;
    }
    int32_t ScheduleDynamicVBOGeometryJobs(GeometryJobFence fence, DynamicVBOGeometryJobFunc function,
                                           DynamicVBOGeometryJobCompletion completion,
                                           DynamicVBOGeometryJobDescriptor* descriptors, uint32_t count,
                                           const DynamicVBOChunk* vertexChunk, const DynamicVBOChunk* indexChunk) override
    {
        // Entry i of both lists comes from descriptor i, so one call that schedules three jobs
        // gives one Schedule with three entries in each list.
        Schedule schedule;
        for (uint32_t i = 0; i < count; ++i)
        {
            schedule.vertexCounts.push_back(descriptors[i].vertexCount);
            schedule.indexCounts.push_back(descriptors[i].indexCount);
        }
        schedules.push_back(schedule);
        return RecordingGfxDevice::ScheduleDynamicVBOGeometryJobs(fence, function, completion, descriptors, count,
                                                                  vertexChunk, indexChunk);
    }
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType) override
    {
        worldMatrices.push_back(matrix);
        worldTypes.push_back(transformType);
        RecordingGfxDevice::SetWorldMatrixAndType(matrix, transformType);
    }
    void ReleaseSharedMeshData(SharedMeshData* data) override
    {
        ++releasedMeshBlocks;
        RecordingGfxDevice::ReleaseSharedMeshData(data);
    }
    void ApplyPropertySheet(const ShaderPropertySheet& sheet) override
    {
        static const int32_t s_BaseInstanceID = FastPropertyName::ToID("quarn_BaseInstanceID");
        // Most sheets need not carry the property, so a sheet without it leaves the last value
        // standing. A draw therefore shows the value in force when it was made, even if other
        // sheets were applied in between.
        const int32_t index = sheet.FindPropertyIndex(s_BaseInstanceID, ShaderPropertyKind::Float);
        if (index >= 0)
            m_BaseInstanceID = sheet.GetFloat(index);
        RecordingGfxDevice::ApplyPropertySheet(sheet);
    }
    void SetConstantBuffers(const uint64_t* bufferIDs, const uint64_t* bindings, int32_t count, ShaderStage stage) override
    {
        rebinds.push_back({std::vector<uint64_t>(bufferIDs, bufferIDs + count), std::vector<uint64_t>(bindings, bindings + count)});
        RecordingGfxDevice::SetConstantBuffers(bufferIDs, bindings, count, stage);
    }
    void UpdateConstantBuffers(JobFence& pendingJobs, void* const* data, const uint64_t* bufferIDs,
                               const uint32_t* sizes, int32_t count) override
    {
        // The jobs behind the fence may still be writing the data. Without this wait the copies
        // below could hold half-filled buffers.
        if (pendingJobs.HasJob())
            SyncFence(pendingJobs);
        ConstantBufferUpdate update;
        for (int32_t i = 0; i < count; ++i)
        {
            update.keys.push_back(bufferIDs[i]);
            update.sizes.push_back(sizes[i]);
            // The bytes are copied before the call is passed on, so the record does not depend on
            // what becomes of the caller's memory afterwards.
            const uint8_t* bytes = static_cast<const uint8_t*>(data[i]);
            update.bytes.emplace_back(bytes, bytes + sizes[i]);
        }
        updates.push_back(update);
        RecordingGfxDevice::UpdateConstantBuffers(pendingJobs, data, bufferIDs, sizes, count);
    }

    // Starts a new count between the cases of one test. The last base instance ID is kept, so a
    // draw made before the next sheet with that property still reports the old value;
    // SingleMeshDraws is a separate list and is not touched.
    void ClearRecords()
    {
        draws.clear();
        schedules.clear();
        worldMatrices.clear();
        worldTypes.clear();
        dynamicStrides.clear();
        rebinds.clear();
        updates.clear();
        releasedMeshBlocks = 0;
    }

    std::vector<Draw> draws;
    std::vector<Schedule> schedules;
    std::vector<Matrix4x4f> worldMatrices;
    std::vector<uint32_t> worldTypes;
    std::vector<uint32_t> dynamicStrides;
    // One pair per SetConstantBuffers call: the buffer IDs first, the bindings they take second,
    // in matching order.
    std::vector<std::pair<std::vector<uint64_t>, std::vector<uint64_t>>> rebinds;
    std::vector<ConstantBufferUpdate> updates;
    int releasedMeshBlocks = 0;

private:
    bool m_InDynamicDraw = false;
    float m_BaseInstanceID = -1.0f;
};

// The single draws the nodes made: node and sub-mesh, in order.
struct SingleMeshDraw
{
    uint32_t node;
    int32_t subMesh;
    friend bool operator==(const SingleMeshDraw&, const SingleMeshDraw&) = default;
};
// The node's draw callback gets no pointer to the fixture, so the list has to be reachable from a
// plain function.
inline std::vector<SingleMeshDraw>& SingleMeshDraws()
{
    static std::vector<SingleMeshDraw> s_Draws;
    return s_Draws;
}
inline void RecordSingleMeshDraw(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh)
{
    // The record comes before the real draw, and the draw still happens, so its device calls are
    // recorded as well.
    SingleMeshDraws().push_back(SingleMeshDraw{nodeIndex, subMesh});
    MeshRenderNodeDraw(queue, nodeIndex, channels, subMesh);
}

// Bits of MakeTestMesh's channels besides the position.
namespace TestMeshChannels
{
// MakeTestMesh tests each bit by itself: 0 gives positions alone, and kNormal | kUV0, which is 5,
// adds normals and UVs without colours.
constexpr uint32_t kNormal = 1u << 0;
constexpr uint32_t kColor = 1u << 1;
constexpr uint32_t kUV0 = 1u << 2;
} // namespace TestMeshChannels

class BatchRenderingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        SingleMeshDraws().clear();
        GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
        m_PreviousRelease = hooks.releaseSharedMeshData;
        // Captures nothing, so it converts to the plain function pointer the hook holds.
        hooks.releaseSharedMeshData = [](SharedMeshData* data) { data->Release(); };
    }
    void TearDown() override
    {
        // The nodes hold data of the meshes, so they go first, while the meshes, the test's
        // release hook and the device are still in place.
        m_Queue.Clear();
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        GetGfxDeviceServiceHooks().releaseSharedMeshData = m_PreviousRelease;
        // As a device's shutdown does: the dynamic batches' transient buffers go before the device.
        ReleaseAllDynamicBuffers(m_Device);
        SetGfxDevice(m_Previous);
    }

    // Vertex i at (i, i % 2, 0) with the channels asked for; one sub-mesh per index list, of the topology.
    Mesh& MakeTestMesh(uint32_t vertexCount, uint32_t channels, const std::vector<std::vector<uint32_t>>& subMeshes,
                       MeshTopology topology = MeshTopology::Triangles)
    {
        // The fixture keeps the mesh and destroys it in TearDown; the returned reference is good
        // until then.
        Mesh* mesh = Mesh::CreateMesh("Batched");
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions;
        std::vector<Vector3f> normals;
        std::vector<uint8_t> colours;
        std::vector<float> uvs;
        for (uint32_t i = 0; i < vertexCount; ++i)
        {
            // The position tells the vertex: vertex 3 lies at (3, 1, 0). The red byte holds the
            // index modulo 256, so vertex 256 has the red of vertex 0 again.
            positions.push_back(Vector3f(float(i), float(i % 2), 0.0f));
            normals.push_back(Vector3f(0.0f, 0.0f, 1.0f));
            colours.insert(colours.end(), {uint8_t(i), 0x40, 0x80, 0xFF});
            uvs.insert(uvs.end(), {float(i) * 0.5f, 1.0f});
        }
        mesh->SetVertices(positions.data(), positions.size());
        if ((channels & TestMeshChannels::kNormal) != 0)
            mesh->SetChannel(VertexAttribute::Normal, {static_cast<uint8_t>(VertexFormat::Float32), 3}, normals.data(),
                             vertexCount);
        if ((channels & TestMeshChannels::kColor) != 0)
            mesh->SetChannel(VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4}, colours.data(),
                             vertexCount);
        if ((channels & TestMeshChannels::kUV0) != 0)
            mesh->SetChannel(VertexAttribute::UV0, {static_cast<uint8_t>(VertexFormat::Float32), 2}, uvs.data(),
                             vertexCount);
        mesh->SetSubMeshCount(static_cast<int32_t>(subMeshes.size()));
        for (size_t s = 0; s < subMeshes.size(); ++s)
            EXPECT_TRUE(mesh->SetIndices(subMeshes[s].data(), subMeshes[s].size(), static_cast<int32_t>(s), topology));
        return *mesh;
    }
    // A quad's two triangles over vertices first..first + 3.
    static std::vector<uint32_t> Quad(uint32_t first = 0)
    {
        // With first = 4 this gives 4, 5, 6 and 4, 6, 7.
        return {first, first + 1, first + 2, first, first + 2, first + 3};
    }

    // A mesh node of the mesh at the matrix, drawing through the recording single-draw callback.
    uint32_t AddNode(Mesh& mesh, const Matrix4x4f& matrix, uint32_t transformType = 0, uint16_t staticCount = 0,
                     int16_t staticFirst = 0)
    {
        MeshRenderingData* data = MeshRenderingData::Create(m_Device, mesh, kMemRenderer);
        EXPECT_NE(data, nullptr);
        const uint32_t index = static_cast<uint32_t>(m_Queue.GetNodeCount());
        m_Queue.GetNodeArray().push_back(RenderNode{});
        // Taken after the push, which may move the node array. A reference kept from an earlier
        // AddNode is not to be used after this one; the returned index stays good.
        RenderNode& node = m_Queue.GetNode(index);
        node.localToWorld = matrix;
        node.transformType = static_cast<int32_t>(transformType);
        node.staticBatchSubMeshCount = staticCount;
        node.staticBatchFirstSubMesh = staticFirst;
        node.lightmapIndex = kNoLightmapIndex;
        node.realtimeLightmapIndex = kNoLightmapIndex;
        SetupMeshRenderNode(m_Queue.GetDataCursor(), node, data, nullptr, mesh.AcquireSharedMeshData());
        // Gives up the reference from Create, but not before the node has been set up with the
        // data.
        if (data != nullptr)
            data->Release();
        // Set after SetupMeshRenderNode, so that the recording callback is the one that stays in
        // the node.
        node.drawCallback = &RecordSingleMeshDraw;
        node.meshWord = mesh.GetMeshID();
        node.drawFlags = RenderNodeBatchFlags::kBatchable |
                         (staticCount != 0 ? 0u : RenderNodeBatchFlags::kNotStaticallyBatched);
        return index;
    }
    static Matrix4x4f Translation(float x, float y = 0.0f)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(x, y, 0.0f));
        return matrix;
    }
    // Every node of the queue with its sub-mesh, drawn as one run with the channels.
    void DrawRun(uint32_t channels, const std::vector<int32_t>& subMeshes = {}, bool dynamicBatching = true)
    {
        std::vector<RenderNodeRunEntry> entries;
        // Nodes past the end of the list draw sub-mesh 0: three nodes with the list {1} draw
        // sub-meshes 1, 0 and 0.
        for (uint32_t i = 0; i < m_Queue.GetNodeCount(); ++i)
            entries.push_back(RenderNodeRunEntry{i, i < subMeshes.size() ? subMeshes[i] : 0, {0, 0}});
        DrawEntries(channels, entries, dynamicBatching);
    }
    void DrawEntries(uint32_t channels, const std::vector<RenderNodeRunEntry>& entries, bool dynamicBatching = true)
    {
        // The context names no instancing batcher, so runs started here are left to the other ways
        // of drawing.
        RenderNodeRunContext context;
        context.device = &m_Device;
        context.dynamicBatching = dynamicBatching;
        RenderMultipleMeshes(m_Queue, entries.data(), static_cast<uint32_t>(entries.size()), channels, context);
    }
    std::vector<const BatchRecordingDevice::Draw*> DynamicDraws() const
    {
        // The pointers lead into the device's vector: the next recorded draw or ClearRecords can
        // leave them dangling.
        std::vector<const BatchRecordingDevice::Draw*> found;
        for (const BatchRecordingDevice::Draw& draw : m_Device.draws)
            if (draw.dynamic)
                found.push_back(&draw);
        return found;
    }
    // The bytes of a device buffer (the recording device keeps them in plain memory).
    const std::vector<unsigned char>& BytesOf(GfxBuffer* buffer) const
    {
        // The cast holds just for buffers made by the recording device; the buffers in its own
        // draw records are such.
        return static_cast<RecordingGfxDevice::Buffer*>(buffer)->bytes;
    }

    BatchRecordingDevice m_Device;
    // Declared after the device, so it is destroyed before it.
    RenderNodeQueue m_Queue{kMemRenderer};
    GfxDevice* m_Previous = nullptr;
    std::vector<Mesh*> m_Meshes;
    void (*m_PreviousRelease)(SharedMeshData*) = nullptr;
};
