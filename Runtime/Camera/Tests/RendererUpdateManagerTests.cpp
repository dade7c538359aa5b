/*
 * Checks that bounds are recomputed only for renderers whose transform changed, in batches,
 * singly, and as part of a camera cull. Test renderers are tied to root transforms through a
 * global map; the update job looks each transform up there, writes the bounds and counts the
 * visit. Tests read two counters, visits and batch data records, after an update call to see how
 * much work it did, so they reset them before the step they measure. Most tests use a manager of
 * their own, while the last goes through the global one that the camera uses.
 */
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/TestRenderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

namespace
{
// Renderers of the test kind by transform, and how many transforms the update jobs visited.
std::unordered_map<Transform*, TestRenderer*> s_ByTransform;
// Atomic because the update job may run on several worker threads at once.
std::atomic<int> s_Visited{0};
const Vector3f kExtent(0.5f, 0.5f, 0.5f);

// Bounds follow the (root) transform's position.
void UpdateBoundsJob(void*, uint32_t, const TransformAccess* transforms, const uint64_t*, uint32_t count)
{
    // The map is only read here. Tests fill it before an update starts, so concurrent lookups need
    // no lock.
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformAccess& access = transforms[i];
        Transform* transform = access.hierarchy->slotTransform[access.index];
        auto found = s_ByTransform.find(transform);
        // A transform that belongs to no test renderer is passed over and not counted, so the
        // visit counts cover test renderers only.
        if (found == s_ByTransform.end())
            continue;
        // The local position equals the world position only because these transforms have no
        // parent; a child would need its parents' transforms applied too.
        found->second->SetWorldBounds(AABB(ToVector3(access.hierarchy->localTRS[access.index].position), kExtent));
        s_Visited.fetch_add(1);
    }
}

// How many batch job data records the passes made.
std::atomic<int> s_Created{0};
// Wraps only the batch creator. The single update is registered with its own creator, so it does
// not show up in this count.
RendererUpdateJobData* CreateCountedJobData(RendererScene& scene, MemLabelId label)
{
    s_Created.fetch_add(1);
    return CreateSharedRendererUpdateJobData(scene, label);
}

class RendererUpdateManagerTest : public CameraTest
{
protected:
    void TearDown() override
    {
        // The map holds raw pointers and is global, so it is emptied along with the renderers;
        // otherwise the next test could find entries for objects that are gone.
        m_Renderers.clear();
        s_ByTransform.clear();
        CameraTest::TearDown();
    }
    TestRenderer& MakeRenderer(const char* name, const Vector3f& position, RendererType type)
    {
        // The component list ends with a null pointer.
        static const char* const kComponents[] = {"Transform", nullptr};
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, kComponents);
        m_Made.push_back(&gameObject);
        Transform* transform = gameObject.QueryTransform();
        transform->SetPosition(position);
        m_Renderers.push_back(std::make_unique<TestRenderer>(type));
        TestRenderer& renderer = *m_Renderers.back();
        renderer.m_Transform = transform;
        s_ByTransform[transform] = &renderer;
        // Enters the scene only. Each test adds the renderer to the manager it wants to examine.
        renderer.AddToScene();
        return renderer;
    }
    static bool Register(RendererUpdateManager& manager, RendererType type)
    {
        return manager.RegisterType(type, 0, &UpdateBoundsJob, &CreateCountedJobData,
                                    &CreateSharedSingleRendererUpdateJobData, &FinishSharedRendererUpdateJobData);
    }

    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
};
} // namespace

TEST_F(RendererUpdateManagerTest, OnlyMovedRenderersAreVisitedWhenAllAreUpdated)
{
    RendererScene& scene = GetRendererScene();
    RendererUpdateManager manager;
    ASSERT_TRUE(Register(manager, RendererType::SpriteRenderer));
    // A type can be registered once; a second attempt is refused and reported by the return value.
    EXPECT_FALSE(Register(manager, RendererType::SpriteRenderer));
    CreateJobQueue("Job", "Worker", 3);
    TestRenderer& a = MakeRenderer("a", Vector3f(1, 0, 0), RendererType::SpriteRenderer);
    TestRenderer& b = MakeRenderer("b", Vector3f(2, 0, 0), RendererType::SpriteRenderer);
    TestRenderer& c = MakeRenderer("c", Vector3f(3, 0, 0), RendererType::SpriteRenderer);
    for (TestRenderer* renderer : {&a, &b, &c})
        manager.AddRenderer(*renderer);
    // A newly added renderer counts as changed although its transform has not moved since, so the
    // first pass computes its bounds.
    EXPECT_FALSE(manager.IsUpToDate(a));

    s_Visited = 0;
    manager.UpdateAll(scene);
    // The counter is read straight after the call, so UpdateAll must have waited for its jobs.
    EXPECT_EQ(s_Visited.load(), 3);
    EXPECT_TRUE(manager.IsUpToDate(a));
    EXPECT_EQ(scene.GetBounds(c.GetSceneHandle()).m_Center, Vector3f(3, 0, 0));

    // Nothing moved: nothing visited.
    s_Visited = 0;
    manager.UpdateAll(scene);
    EXPECT_EQ(s_Visited.load(), 0);

    b.m_Transform->SetPosition(Vector3f(7, 1, 0));
    // Moving the transform is enough to make the renderer stale, with no call to the manager, and
    // it does not affect a.
    EXPECT_FALSE(manager.IsUpToDate(b));
    EXPECT_TRUE(manager.IsUpToDate(a));
    s_Visited = 0;
    manager.UpdateAll(scene);
    EXPECT_EQ(s_Visited.load(), 1);
    EXPECT_EQ(scene.GetBounds(b.GetSceneHandle()).m_Center, Vector3f(7, 1, 0));
    EXPECT_TRUE(manager.IsUpToDate(b));

    // Removed from the manager, a moved renderer is left alone.
    manager.RemoveRenderer(c);
    c.m_Transform->SetPosition(Vector3f(9, 9, 9));
    s_Visited = 0;
    manager.UpdateAll(scene);
    EXPECT_EQ(s_Visited.load(), 0);
    // The bounds still show the old position: out of the manager, nothing carries the move to the
    // scene.
    EXPECT_EQ(scene.GetBounds(c.GetSceneHandle()).m_Center, Vector3f(3, 0, 0));
    // The queue has to last until the final update above, whose jobs may run on it.
    DestroyJobQueue();
}

TEST_F(RendererUpdateManagerTest, APassMakesNoJobDataWhenNoTransformChangedSinceTheLast)
{
    RendererScene& scene = GetRendererScene();
    RendererUpdateManager manager;
    ASSERT_TRUE(Register(manager, RendererType::SpriteRenderer));
    ASSERT_TRUE(Register(manager, RendererType::MeshRenderer));
    TestRenderer& a = MakeRenderer("a", Vector3f(1, 0, 0), RendererType::SpriteRenderer);
    TestRenderer& b = MakeRenderer("b", Vector3f(2, 0, 0), RendererType::MeshRenderer);
    manager.AddRenderer(a);
    manager.AddRenderer(b);
    s_Created = 0;
    s_Visited = 0;
    manager.UpdateAll(scene);
    EXPECT_EQ(s_Created.load(), 2) << "one record per registered type";
    EXPECT_EQ(s_Visited.load(), 2);
    for (int pass = 0; pass < 3; ++pass)
        manager.UpdateAll(scene);
    EXPECT_EQ(s_Created.load(), 2) << "passes over unchanged transforms";

    b.m_Transform->SetPosition(Vector3f(5, 0, 0));
    s_Visited = 0;
    manager.UpdateAll(scene);
    // Two more records although only the mesh renderer moved: a pass that finds a change prepares
    // data for both types. The visit count shows that the unmoved renderer was still skipped.
    EXPECT_EQ(s_Created.load(), 4);
    EXPECT_EQ(s_Visited.load(), 1);
    EXPECT_EQ(scene.GetBounds(b.GetSceneHandle()).m_Center, Vector3f(5, 0, 0));
    // The pass before has dealt with the change, so a pass over a single type makes no record
    // either.
    manager.UpdateType(scene, RendererType::SpriteRenderer);
    EXPECT_EQ(s_Created.load(), 4);
}

TEST_F(RendererUpdateManagerTest, SingleUpdateRunsOnlyWhenTheRendererIsNotUpToDate)
{
    RendererScene& scene = GetRendererScene();
    RendererUpdateManager manager;
    ASSERT_TRUE(Register(manager, RendererType::LineRenderer));
    TestRenderer& a = MakeRenderer("a", Vector3f(1, 2, 3), RendererType::LineRenderer);
    TestRenderer& unregistered = MakeRenderer("u", Vector3f(0, 0, 0), RendererType::TrailRenderer);
    manager.AddRenderer(a);
    manager.AddRenderer(unregistered);
    EXPECT_FALSE(manager.IsUpToDate(unregistered));
    // Adding a renderer of an unregistered type is accepted, but there is no job to run for it, so
    // it stays out of date and the update returns false.
    EXPECT_FALSE(manager.UpdateSingle(unregistered, scene));

    s_Visited = 0;
    EXPECT_TRUE(manager.UpdateSingle(a, scene));
    EXPECT_EQ(s_Visited.load(), 1);
    EXPECT_EQ(a.GetWorldBounds().m_Center, Vector3f(1, 2, 3));
    EXPECT_TRUE(manager.IsUpToDate(a));
    // The return value tells whether work was done; a renderer that is already up to date gives
    // false and no visit.
    EXPECT_FALSE(manager.UpdateSingle(a, scene));
    EXPECT_EQ(s_Visited.load(), 1);
    // The batched pass finds nothing left for it.
    manager.UpdateAll(scene);
    // The single update used up the change. The renderer of the unregistered type is still stale,
    // yet the batch does not visit it.
    EXPECT_EQ(s_Visited.load(), 1);

    // Forces an update without any movement, which takes the visits from 1 to 2.
    manager.MarkChanged(a);
    EXPECT_FALSE(manager.IsUpToDate(a));
    manager.UpdateAll(scene);
    EXPECT_EQ(s_Visited.load(), 2);
}

TEST_F(RendererUpdateManagerTest, MovedRendererIsCulledAtItsNewPlaceWhenTheCameraCullsNext)
{
    // The global manager is needed here because camera.Cull updates the renderers through it.
    RendererUpdateManager& manager = *GetRendererUpdateManagerPtr();
    // Its registrations can outlast a test, and registering a type twice fails, so this is done
    // only when needed.
    if (!manager.IsRegistered(RendererType::MeshRenderer))
        ASSERT_TRUE(Register(manager, RendererType::MeshRenderer));
    Camera& camera = MakeCamera("camera");
    TestRenderer& renderer = MakeRenderer("r", Vector3f(0, 0, -20), RendererType::MeshRenderer);
    manager.AddRenderer(renderer);
    {
        CullResults results;
        camera.Cull(results);
        // The renderer is at z = -20, behind a camera that looks along +Z.
        EXPECT_EQ(results.output.visible[kCullListDynamicRenderers].size, 0);
    }
    // In front of the camera now (it looks along +Z).
    renderer.m_Transform->SetPosition(Vector3f(0, 0, 20));
    s_Visited = 0;
    {
        CullResults results;
        camera.Cull(results);
        // The test never calls an update itself, so this one visit shows that the cull refreshed
        // the bounds before testing them.
        EXPECT_EQ(s_Visited.load(), 1);
        ASSERT_EQ(results.output.visible[kCullListDynamicRenderers].size, 1);
        // Entries of the dynamic list are scene handles, so they can be compared directly.
        EXPECT_EQ(results.output.visible[kCullListDynamicRenderers].indices[0], renderer.GetSceneHandle());
    }
    // The global manager outlives this test, and TearDown destroys the renderer, so it must not
    // stay listed there.
    manager.RemoveRenderer(renderer);
}
