/*
 * Culls cameras against box-shaped test renderers in the shared renderer scene and checks the
 * visible lists, the visibility callbacks and the cases where culling is refused. Each test makes
 * its cameras and renderers, calls Cull or CustomCull, and looks at the results or at counters
 * kept by the renderers. Renderers added or removed while a cull runs its callbacks stay pending
 * until ApplyPendingAddRemove, which TearDown also calls before it checks that the scene is empty.
 */
#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/TestRenderer.h"

#include <memory>
#include <vector>

namespace
{
class CameraCullingTest : public CameraTest
{
protected:
    void TearDown() override
    {
        // The renderers go first, then the pending removals are applied; only after both can the
        // node count be zero. A node left behind would be visible to the next test's cameras.
        m_Renderers.clear();
        GetRendererScene().ApplyPendingAddRemove();
        EXPECT_EQ(GetRendererScene().GetNodeCount(), 0u);
        CameraTest::TearDown();
    }
    // A unit box at the centre (the default camera at the origin looks along +Z).
    TestRenderer& MakeRenderer(const Vector3f& centre, bool wantsWillRenderObject = false)
    {
        // Held by pointer, so the references handed to tests stay valid when the vector grows.
        m_Renderers.push_back(std::make_unique<TestRenderer>());
        TestRenderer& renderer = *m_Renderers.back();
        renderer.SetWorldBounds(AABB(centre, Vector3f(1, 1, 1)));
        renderer.m_WantsWillRenderObject = wantsWillRenderObject;
        renderer.AddToScene();
        return renderer;
    }
    // The indices are scene node indices, so tests compare them with GetSceneHandle(). They are
    // copied out as a vector to be compared by value.
    static std::vector<int32_t> Visible(const CullResults& results, int32_t list)
    {
        const VisibleIndexList& visible = results.output.visible[list];
        return std::vector<int32_t>(visible.indices, visible.indices + visible.size);
    }

    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
};
} // namespace

TEST_F(CameraCullingTest, RenderersInTheFrustumAndLayerMaskAreVisibleWhenTheCameraCulls)
{
    Camera& camera = MakeCamera("camera");
    TestRenderer& front = MakeRenderer(Vector3f(0, 0, 10));
    MakeRenderer(Vector3f(0, 0, -10));          // behind
    MakeRenderer(Vector3f(0, 0, 2000));       // beyond the far plane
    // Close beside the front renderer, so that the culling mask, which clears bit 9 alone, is what
    // drops it.
    TestRenderer& hidden = MakeRenderer(Vector3f(2, 0, 10));
    hidden.SetLayer(9);
    hidden.UpdateSceneNode();
    camera.SetCullingMask(~(1u << 9));

    CullResults results;
    camera.Cull(results);
    EXPECT_TRUE(results.culled);
    EXPECT_EQ(results.output.listCount, 6);
    EXPECT_TRUE(results.parameters.cullLights);
    EXPECT_TRUE(results.parameters.cullReflectionProbes);
    EXPECT_EQ(Visible(results, kCullListDynamicRenderers), std::vector<int32_t>{front.GetSceneHandle()});
    EXPECT_EQ(front.m_BecameVisible, 1);
    EXPECT_FALSE(camera.IsCulling());
}

TEST_F(CameraCullingTest, LayerDistanceCullsFartherRenderersWhenPlanarOrSpherical)
{
    Camera& camera = MakeCamera("camera");
    TestRenderer& nearby = MakeRenderer(Vector3f(0, 0, 10));
    MakeRenderer(Vector3f(0, 0, 60));
    float distances[32] = {};
    // Layer 0 is limited to 30 units: the renderer at 10 stays and the one at 60 goes, although 60
    // is well short of the far plane.
    distances[0] = 30.0f;
    camera.SetLayerCullDistances(distances);
    // Both renderers lie on the view axis, where distance along the axis and distance from the
    // camera agree, so both modes must give the same list.
    for (bool spherical : {false, true})
    {
        SCOPED_TRACE(spherical);
        camera.SetLayerCullSpherical(spherical);
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(Visible(results, kCullListDynamicRenderers), std::vector<int32_t>{nearby.GetSceneHandle()});
    }
}

TEST_F(CameraCullingTest, RecursiveCullFromACullingCallbackIsRefusedWithOneErrorWhenTheCameraIsCulling)
{
    Camera& camera = MakeCamera("Recursing");
    TestRenderer& renderer = MakeRenderer(Vector3f(0, 0, 10), true);
    // Starts as true so that the check for false also fails if the callback never runs.
    bool innerCulled = true;
    renderer.m_OnWillRenderObject = [&] {
        CullResults inner;
        camera.Cull(inner);
        innerCulled = inner.culled;
    };
    CullResults results;
    camera.Cull(results);
    EXPECT_TRUE(results.culled);
    EXPECT_FALSE(innerCulled);
    // A count of one shows that the refused inner cull did not send the callback again.
    EXPECT_EQ(renderer.m_WillRenderObject, 1);
    EXPECT_EQ(CountLogEntries(m_Log, "Recursive culling with the same camera is not possible for camera with name "
                                     "'Recursing'."),
              1u);
    EXPECT_EQ(m_Log.GetEntries().size(), 1u);
}

TEST_F(CameraCullingTest, RenderersAddedAndRemovedFromWillRenderObjectWaitForTheRenderToEnd)
{
    RendererScene& scene = GetRendererScene();
    Camera& camera = MakeCamera("camera");
    TestRenderer& caller = MakeRenderer(Vector3f(0, 0, 10), true);
    TestRenderer& removed = MakeRenderer(Vector3f(1, 0, 10));
    // Owned by the fixture like the others but not yet in the scene; the callback adds it.
    TestRenderer& added = *m_Renderers.emplace_back(std::make_unique<TestRenderer>());
    added.SetWorldBounds(AABB(Vector3f(-1, 0, 10), Vector3f(1, 1, 1)));
    caller.m_OnWillRenderObject = [&] {
        EXPECT_TRUE(scene.IsPreventingAddRemove());
        added.AddToScene();
        removed.RemoveFromScene();
    };
    {
        // This scope ends the life of the results, and with them the indices into the scene,
        // before the pending changes are applied.
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(caller.m_WillRenderObject, 1);
        // Every index the results hold still names the renderer it named during culling.
        const std::vector<int32_t> visible = Visible(results, kCullListDynamicRenderers);
        ASSERT_EQ(visible.size(), 2u);
        EXPECT_EQ(scene.GetNode(visible[0]).renderer, &caller);
        EXPECT_EQ(scene.GetNode(visible[1]).renderer, &removed);
        EXPECT_EQ(scene.GetNodeCount(), 2u);
        EXPECT_EQ(added.GetSceneHandle(), -1);
    }
    // After the camera rendered.
    scene.ApplyPendingAddRemove();
    // Still two nodes: one was removed and one added.
    EXPECT_EQ(scene.GetNodeCount(), 2u);
    EXPECT_GE(added.GetSceneHandle(), 0);
    EXPECT_EQ(removed.GetSceneHandle(), -1);
    // Without this the second cull would run the callback again and queue another add and remove.
    caller.m_OnWillRenderObject = nullptr;
    CullResults next;
    camera.Cull(next);
    EXPECT_EQ(Visible(next, kCullListDynamicRenderers).size(), 2u);
}

TEST_F(CameraCullingTest, BecameVisibleIsSentOncePerFrameWhenTwoCamerasSeeOneRenderer)
{
    Camera& first = MakeCamera("first");
    Camera& second = MakeCamera("second", Vector3f(0, 0, 5));
    TestRenderer& renderer = MakeRenderer(Vector3f(0, 0, 10));
    {
        CullResults a;
        first.Cull(a);
        CullResults b;
        second.Cull(b);
    }
    EXPECT_EQ(renderer.m_BecameVisible, 1);
    // The first call closes the frame in which the renderer was seen, so nothing is sent. No cull
    // happens before the second call, which therefore reports it as invisible.
    GetRendererScene().NotifyInvisible();
    EXPECT_EQ(renderer.m_BecameInvisible, 0);
    GetRendererScene().NotifyInvisible();
    EXPECT_EQ(renderer.m_BecameInvisible, 1);
}

TEST_F(CameraCullingTest, TypeVisibilityCallbacksGetTheVisibleRenderersOfTheirTypeWhenInvoked)
{
    Camera& camera = MakeCamera("camera");
    TestRenderer& renderer = MakeRenderer(Vector3f(0, 0, 10));
    // Static because the callback captures nothing and so cannot reach ordinary locals.
    static size_t s_Count = 0;
    static BaseRenderer* s_First = nullptr;
    auto callback = [](BaseRenderer* const* renderers, size_t count, const RendererTypeVisibilityView&) {
        s_Count = count;
        s_First = count > 0 ? renderers[0] : nullptr;
    };
    RendererTypeVisibilityCallbacks& callbacks = GetRendererTypeVisibilityCallbacks(RendererType::MeshRenderer);
    callbacks.Register(callback);
    CullResults results;
    camera.Cull(results);
    // Culling only sorts the visible renderers by type; the callbacks run from this call.
    InvokeRendererTypeVisibilityCallbacks(results.renderersByType, RendererTypeVisibilityView());
    callbacks.Unregister(callback);
    EXPECT_EQ(s_Count, 1u);
    EXPECT_EQ(s_First, &renderer);
}

TEST_F(CameraCullingTest, CullLeavesTheResultsEmptyWhenTheCameraCannotOrMayNotCull)
{
    Camera& camera = MakeCamera("camera");
    MakeRenderer(Vector3f(0, 0, 10));
    struct Case
    {
        const char* name;
        bool enabled;
        bool valid;
        uint32_t flags;
        bool culled;
    };
    const Case cases[] = {
        {"enabled", true, true, 0, true},
        {"disabled", false, true, 0, false},
        {"disabled, forced", false, true, CameraCullFlags::kForce, true},
        {"far plane before the near plane", true, false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera.SetEnabled(c.enabled);
        camera.SetFar(c.valid ? 1000.0f : 0.1f);
        CameraCullRequest request;
        request.camera = &camera;
        request.flags = c.flags;
        CullResults results;
        camera.CustomCull(request, results);
        EXPECT_EQ(results.culled, c.culled);
        // A refused cull leaves even the list count at zero, while a successful one sets up six
        // lists.
        EXPECT_EQ(results.output.listCount, c.culled ? 6 : 0);
        if (c.culled)
            EXPECT_EQ(Visible(results, kCullListDynamicRenderers).size(), 1u);
    }
    camera.SetEnabled(true);
}
