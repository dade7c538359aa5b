/*
 * Tests the snapshot of visible renderers that CullResults builds on request and shares by
 * reference count. The first test follows the count from the cull's own reference through two
 * added users to the final release, on the calling thread and then on a worker. It watches the
 * nodes being freed through the count of the material data they hold. The second test covers a
 * cull with nothing visible.
 */
#include "Runtime/Camera/SharedRendererScene.h"

#include "Runtime/Camera/Tests/RenderNodeTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

namespace
{
void ReleaseOnWorker(void* userData)
{
    ReleaseSharedRendererScene(static_cast<SharedRendererScene*>(userData));
}
} // namespace

TEST(SharedRendererScene, MadeOncePerCullSharedByTwoUsersAndFreedByTheLastWhenReleasedOnAWorker)
{
    Material* material = MakeTestMaterial("Shared", 2000);
    TestRenderer renderer(RendererType::IntermediateRenderer);
    renderer.m_Materials = {material->GetInstanceID()};
    TestCull cull;
    cull.nodes = {{SceneNode{&renderer}}};
    cull.bounds = {{AABB()}};
    cull.visible = {{0}};
    SharedMaterialData* snapshot = material->AcquireSharedMaterialData();

    // The renderer outlives both passes, so its counter adds up: 1 after the first cull and 2
    // after the second, although each cull asks for the scene twice.
    for (bool releaseOnWorker : {false, true})
    {
        SCOPED_TRACE(testing::Message() << "worker release " << releaseOnWorker);
        CreateJobQueue("Job", "Worker", 3);
        SharedRendererScene* shared = nullptr;
        {
            CullResults results;
            LoadTestCull(cull, results);
            shared = results.GetOrCreateSharedRendererScene();
            ASSERT_NE(shared, nullptr);
            EXPECT_EQ(results.GetOrCreateSharedRendererScene(), shared);
            EXPECT_EQ(renderer.m_AddAsRenderNode, releaseOnWorker ? 2 : 1) << "prepared once per cull";
            ASSERT_EQ(shared->queue.GetNodeCount(), 1u);
            EXPECT_EQ(shared->loopQueue.GetNodeCount(), 0u);
            EXPECT_EQ(shared->GetRefCount(), 1);
            // Two render loops hold it past the cull.
            RetainSharedRendererScene(*shared);
            RetainSharedRendererScene(*shared);
            EXPECT_EQ(shared->GetRefCount(), 3);
        }
        // Leaving the scope destroyed the CullResults and dropped its reference, so 3 becomes 2.
        EXPECT_EQ(shared->GetRefCount(), 2);
        ReleaseSharedRendererScene(shared);
        EXPECT_EQ(shared->GetRefCount(), 1);
        EXPECT_EQ(snapshot->GetRefCount(), 3) << "the material, the test, the snapshot's node";
        if (releaseOnWorker)
        {
            JobFence fence;
            ScheduleJob(fence, &ReleaseOnWorker, shared);
            // The fence must complete before the count is read below, since the release happens
            // inside the job.
            SyncFence(fence);
        }
        else
            ReleaseSharedRendererScene(shared);
        EXPECT_EQ(snapshot->GetRefCount(), 2) << "the last release freed the nodes";
        DestroyJobQueue();
    }
    snapshot->Release();
    DestroyTestMaterial(material);
}

TEST(SharedRendererScene, NothingVisibleGivesAnEmptySnapshotWhenAsked)
{
    TestRenderer renderer(RendererType::IntermediateRenderer);
    TestCull cull;
    cull.nodes = {{SceneNode{&renderer}}};
    cull.bounds = {{AABB()}};
    cull.visible = {{}};
    CullResults results;
    LoadTestCull(cull, results);
    SharedRendererScene* shared = results.GetOrCreateSharedRendererScene();
    ASSERT_NE(shared, nullptr);
    // An empty visible list still gives a scene object, and the renderer is never asked for a
    // node.
    EXPECT_EQ(shared->queue.GetNodeCount(), 0u);
    EXPECT_EQ(renderer.m_AddAsRenderNode, 0);
}
