/*
 * Checks how batch renderer groups are culled and drawn, using callbacks whose answers the test
 * chooses beforehand. A test puts one visible count per batch in s_Visible; NativeCulling or
 * ScriptCulling passes the culling record to FillVisible, which writes the counts and indices, and
 * VisibleOf reads them back. These settings are shared by the whole file, so the fixture resets
 * them before each test, and a job that reads them has to finish before they change. The last test
 * goes on from the cull to render nodes and records the draws on a null device.
 */
#include "Runtime/Camera/BatchRendererGroup.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <vector>

namespace
{
// The counts one NativeCulling call was given. The tests only look at whether a call was recorded
// at all.
struct CullingCall
{
    int32_t batchCount = 0;
    int32_t totalInstances = 0;
};
std::vector<CullingCall>& Calls()
{
    static std::vector<CullingCall> calls;
    return calls;
}

// Writes the visible counts the test names per batch (in `s_Visible`), the visible indices counting
// down from the batch's last instance; in a job when asked.
std::vector<int32_t> s_Visible;
bool s_UseJob = false;

// Has the job function's signature, so the same code runs inline or on a worker. A batch of 5
// instances at offset 6 with a visible count of 3 gets the indices 4, 3 and 2 in places 6, 7 and
// 8.
void FillVisible(void* userData)
{
    BatchCullingContext& record = *static_cast<BatchCullingContext*>(userData);
    // Stops at the shorter of the two lists: batches beyond the end of s_Visible keep the
    // visibility they came with.
    for (int32_t b = 0; b < record.batchCount && b < static_cast<int32_t>(s_Visible.size()); ++b)
    {
        BatchVisibility& visibility = record.batchVisibility[b];
        // A negative count is stored as it is, and the loop below then writes no index. This lets
        // a test see how the reader treats -1.
        visibility.visibleCount = s_Visible[b];
        for (int32_t i = 0; i < s_Visible[b]; ++i)
            record.visibleIndices[visibility.offset + i] = visibility.instancesCount - 1 - i;
    }
}

JobFence NativeCulling(BatchRendererGroup&, BatchCullingContext& record, const LODParameters&)
{
    // Recorded in the callback itself, not in the job, so the vector is not touched by workers.
    Calls().push_back(CullingCall{record.batchCount, record.totalInstanceCount});
    JobFence fence;
    // The job gets the record's address, so the record must live until the returned fence
    // completes. Without a job the fence is returned as constructed.
    if (s_UseJob)
        ScheduleJob(fence, &FillVisible, &record);
    else
        FillVisible(&record);
    return fence;
}

// The handle of the last script call. The fixture does not reset it, so a test that reads it gives
// it a starting value first.
int32_t s_ScriptHandle = 0;
void ScriptCulling(int32_t handle, BatchCullingContext* record, const LODParameters*)
{
    s_ScriptHandle = handle;
    FillVisible(record);
}

// Copies the indices, so the answer can be kept after the context is released. For a batch or
// group with nothing visible a null pointer and a count of 0 still make a valid empty range.
std::vector<int32_t> VisibleOf(const BatchCullingContextSet& context, int32_t group, int32_t batch)
{
    const int32_t* indices = nullptr;
    const int32_t count = GetVisibleBatchInstances(context, group, batch, &indices);
    return std::vector<int32_t>(indices, indices + count);
}

// The null device with the x translation of the world matrix of every draw it made, and whether
// culling was inverted for it.
class InstanceRecordingDevice : public GfxDeviceNull
{
public:
    // Keeps the matrix because DrawBuffers is not handed one: the draw belongs to whatever was set
    // last.
    void SetWorldMatrix(const Matrix4x4f& matrix) override
    {
        m_World = matrix;
        GfxDeviceNull::SetWorldMatrix(matrix);
    }
    void SetNegativeScaleFlip(bool enable) override
    {
        m_Flip = enable;
        GfxDeviceNull::SetNegativeScaleFlip(enable);
    }
    void DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) override
    {
        // The cast loses nothing here, since the test places its instances at whole x positions.
        drawnAtX.push_back(static_cast<int32_t>(m_World.GetPosition().x));
        flipped.push_back(m_Flip);
        GfxDeviceNull::DrawBuffers(indexBuffer, topology, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                   declaration);
    }
    std::vector<int32_t> drawnAtX;
    std::vector<bool> flipped;

private:
    Matrix4x4f m_World = Matrix4x4f::Identity;
    bool m_Flip = false;
};

class BatchRendererGroupTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        Calls().clear();
        s_Visible.clear();
        s_UseJob = false;
    }
    void TearDown() override
    {
        // The script callback is process-wide, so one left installed would also cull the next
        // test's groups.
        SetBatchScriptCullingFunction(nullptr);
        CameraTest::TearDown();
    }
};
} // namespace

TEST_F(BatchRendererGroupTest, WithoutGroupsCullingKeepsSixListsAndNoContext)
{
    // The rest means nothing if another test left a group in the list, so this ends the test.
    ASSERT_EQ(GetBatchRendererGroupListSize(), 0);
    EXPECT_EQ(CullBatchRendererGroups(0, nullptr, LODParameters(), 0), nullptr);
    Camera& camera = MakeCamera("camera");
    CullResults results;
    camera.Cull(results);
    EXPECT_EQ(results.output.listCount, kCullListBuiltinCount);
    EXPECT_EQ(results.batchCulling, nullptr);
}

TEST_F(BatchRendererGroupTest, OffsetsArePrefixSumsAndOnlyPositiveVisibleCountsGiveInstances)
{
    BatchRendererGroup group(&NativeCulling);
    const AABB box(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    // Instance counts 4, 0, 2 and 5 sum to 11 and start at 0, 4, 4 and 6: an empty batch shares
    // its offset with the next one.
    group.AddBatch(1, 4, box);
    group.AddBatch(1, 0, box);
    group.AddBatch(1, 2, box);
    group.AddBatch(1, 5, box);
    s_Visible = {0, -1, 2, 3};
    const Vector4f planes[2] = {Vector4f(1, 0, 0, 0), Vector4f(0, 1, 0, 5)};
    BatchCullingContextSet* context = CullBatchRendererGroups(2, planes, LODParameters(), 0);
    ASSERT_NE(context, nullptr);
    SyncBatchRendererGroupCulling(context);
    ASSERT_EQ(context->records.size(), 1u);
    const BatchCullingContext& record = context->records[0];
    EXPECT_EQ(record.batchCount, 4);
    EXPECT_EQ(record.totalInstanceCount, 11);
    EXPECT_EQ(record.planeCount, 2);
    EXPECT_EQ(record.cullingPlanes[1], planes[1]);
    const int32_t offsets[] = {0, 4, 4, 6};
    for (int32_t b = 0; b < 4; ++b)
        EXPECT_EQ(record.batchVisibility[b].offset, offsets[b]) << b;
    EXPECT_TRUE(VisibleOf(*context, 0, 0).empty()) << "visible count 0";
    EXPECT_TRUE(VisibleOf(*context, 0, 1).empty()) << "visible count -1";
    // Both of the batch's two instances, counted down from the last: 2 - 1 - 0 = 1, then 0.
    EXPECT_EQ(VisibleOf(*context, 0, 2), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(VisibleOf(*context, 0, 3), (std::vector<int32_t>{4, 3, 2}));
    EXPECT_TRUE(VisibleOf(*context, 1, 0).empty()) << "no such group";
    // A second holder keeps the arrays alive past the first release.
    RetainBatchCullingContext(context);
    ReleaseBatchCullingContext(context);
    EXPECT_EQ(VisibleOf(*context, 0, 3).size(), 3u);
    ReleaseBatchCullingContext(context);
}

TEST_F(BatchRendererGroupTest, ANativeCallbackWithoutInstancesIsNotCalledAndTheScriptSideCullsTheOthers)
{
    SetBatchScriptCullingFunction(&ScriptCulling);
    BatchRendererGroup empty(&NativeCulling);
    empty.AddBatch(1, 0, AABB());
    // No native callback, so the script function has to cull it; the handle -1 is passed on
    // unchanged.
    BatchRendererGroup scripted(nullptr, -1);
    scripted.AddBatch(1, 3, AABB());
    s_Visible = {3};
    // Any start value other than -1 will do: finding -1 afterwards proves that the callback ran.
    s_ScriptHandle = 7;
    BatchCullingContextSet* context = CullBatchRendererGroups(0, nullptr, LODParameters(), 0);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(s_ScriptHandle, -1) << "a group whose script object is gone is still culled";
    EXPECT_EQ(VisibleOf(*context, scripted.GetListIndex(), 0), (std::vector<int32_t>{2, 1, 0}));
    ReleaseBatchCullingContext(context);
}

TEST_F(BatchRendererGroupTest, ACameraCullGivesEachGroupItsOwnListAndTheSameAnswerForAnyWorkerCount)
{
    Camera& camera = MakeCamera("camera");
    s_UseJob = true;
    s_Visible = {3, 0};
    std::vector<std::vector<int32_t>> answers;
    for (int workers : {1, 7})
    {
        SCOPED_TRACE(workers);
        // Made anew for each worker count. The inner block ends the group and the cull results
        // before the queue they used is destroyed.
        CreateJobQueue("Job", "Worker", workers);
        {
            BatchRendererGroup group(&NativeCulling);
            group.AddBatch(1, 8, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
            group.AddBatch(1, 2, AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1))); // behind the camera
            CullResults results;
            camera.Cull(results);
            EXPECT_EQ(results.output.listCount, kCullListBuiltinCount + 1);
            const VisibleIndexList& visible = results.output.visible[kCullListBuiltinCount];
            // The group's list follows the built-in ones and holds batch indices: batch 0 in front
            // of the camera is in it, batch 1 behind it is not.
            EXPECT_EQ(std::vector<int32_t>(visible.indices, visible.indices + visible.size), std::vector<int32_t>{0});
            ASSERT_NE(results.batchCulling, nullptr);
            // FillVisible runs as a job here, so the indices may be read only after this wait.
            SyncBatchRendererGroupCulling(results.batchCulling);
            answers.push_back(VisibleOf(*results.batchCulling, group.GetListIndex(), 0));
        }
        DestroyJobQueue();
    }
    EXPECT_EQ(answers[0], (std::vector<int32_t>{7, 6, 5}));
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(GetBatchRendererGroupListSize(), 0) << "removed groups leave the list";
}

// Batches of 5, 4 and 2 instances whose callback finds 3, 0 and no (-1) instances visible: one node,
// for the first batch, drawing exactly its instances 4, 3 and 2 at their own matrices, with any
// number of preparation workers; the node keeps the cull's context until its queue is cleared.
TEST_F(BatchRendererGroupTest, OnlyTheVisibleInstancesOfABatchMakeANodeAndDraw)
{
    // A local that stands in for the current device, so the previous one is put back at the end of
    // the test.
    InstanceRecordingDevice device;
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(&device);
    Mesh* mesh = Mesh::CreateMesh("Batch");
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(positions, 3);
    const uint32_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetIndices(indices, 3, 0, MeshTopology::Triangles));
    Camera& camera = MakeCamera("camera");
    s_Visible = {3, 0, -1};
    const int32_t objectToWorld = FastPropertyName::ToID("quarn_ObjectToWorldArray");
    for (int workers : {1, 7})
    {
        SCOPED_TRACE(workers);
        CreateJobQueue("Job", "Worker", workers);
        device.drawnAtX.clear();
        device.flipped.clear();
        {
            BatchRendererGroup group(&NativeCulling);
            const int32_t counts[3] = {5, 4, 2};
            for (int32_t b = 0; b < 3; ++b)
            {
                group.AddBatch(mesh->GetInstanceID(), counts[b], AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
                // Instance i of batch b sits at x = 100 b + i.
                std::vector<Matrix4x4f> matrices(static_cast<size_t>(counts[b]));
                for (int32_t i = 0; i < counts[b]; ++i)
                    matrices[i].SetTranslate(Vector3f(float(100 * b + i), 0, 0));
                ShaderPropertySheet* sheet = QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader);
                sheet->SetArrayProperty(objectToWorld, ShaderPropertyKind::Matrix, matrices.data(), counts[b]);
                group.GetBatchRenderer(b).SetInstanceProperties(sheet);
                // Drops the test's own reference. The draws below still read the matrices, so the
                // batch renderer has to hold the sheet itself.
                sheet->Release();
            }
            // Declared outside the block of the cull results, so that it outlives them and shows
            // what the node keeps alive by itself.
            RenderNodeQueue queue(kMemRenderer);
            {
                CullResults results;
                camera.Cull(results);
                PrepareRenderNodeQueue(results, kPrepareComputeProbes, queue);
            }
            ASSERT_EQ(queue.GetNodeCount(), 1u);
            const RenderNode& node = queue.GetNode(0);
            const auto* data = static_cast<const BatchRenderNodeData*>(node.customData);
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->visibleCount, 3);
            EXPECT_EQ(data->batchIndex, 0);
            EXPECT_EQ(data->groupIndex, group.GetListIndex());
            EXPECT_EQ(node.drawFlags, 10u);
            EXPECT_EQ(node.materialCount, 0);
            // The cull's results are gone; the visible indices live on with the queue.
            node.drawCallback(queue, 0, ChannelBit(VertexAttribute::Position), 0);
            // Of 5 instances the last 3 are visible, and batch 0 puts instance i at x = i. A draw
            // from batch 1 would show as 100 or more.
            EXPECT_EQ(device.drawnAtX, (std::vector<int32_t>{4, 3, 2}));
            EXPECT_EQ(device.flipped, (std::vector<bool>{false, false, false}));
            // Without an instanced pass a run draws the same instances one by one.
            const RenderNodeRunEntry entry{0, 0, {0, 0}};
            DrawBatchRenderNodesInstanced(queue, &entry, 1, ChannelBit(VertexAttribute::Position), RenderNodeRunContext());
            // The record is not cleared between the two draws, so the run's three instances follow
            // the first three.
            EXPECT_EQ(device.drawnAtX, (std::vector<int32_t>{4, 3, 2, 4, 3, 2}));
            queue.Clear();
        }
        DestroyJobQueue();
    }
    DestroySingleObject(mesh);
    SetGfxDevice(previous);
}
