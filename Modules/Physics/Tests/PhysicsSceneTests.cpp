// Physics scenes: what the settings make of the kit scene (regions, flags), the depth lists, the
// scene table's handles, and the rebuild of empty scenes after an unload.
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

namespace PhysicsTests
{
// Settings are put on a PhysicsManager, and the tests then look at the kit scene that results. A
// scene takes its settings when its kit scene is made, so tests set them before
// CreatePhysicsScene, or bring them in later through the unload callback or AwakeFromLoad. Scenes
// are reached by handle through a table in the physics statics, which outlasts a single test;
// tests that stop the kit start it again. Tests of depth lists and leftover records build a
// PhysicsScene of their own outside the table. The rest cover scene look-up from a game object and
// a mesh's path text.
TEST_F(PhysicsTest, DefaultSceneHasHandleZeroAndItsKitSceneWhenTheKitStarted)
{
    // As in a new process, before any handle was given.
    StopKit();
    // Has to sit between the stop and InitializeClass: starting the kit makes the default scene
    // with the next handle, and the counter otherwise keeps growing from earlier tests.
    GetPhysicsStatics().m_NextSceneHandle = 0;
    PhysicsManager::InitializeClass();
    m_KitStopped = false;
    PhysicsManager& manager = RegisterManager();
    EXPECT_EQ(manager.GetDefaultPhysicsSceneHandle(), 0);
    EXPECT_TRUE(manager.IsDefaultPhysicsScene(0));
    PhysicsScene* scene = manager.GetDefaultPhysicsScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->GetKitScene(), nullptr);
    EXPECT_NE(scene->GetCallbackReceiver(), nullptr);
    EXPECT_EQ(scene->GetKitScene()->getSimulationEventCallback(0), scene->GetCallbackReceiver());
    EXPECT_EQ(scene->GetKitScene()->getCpuDispatcher(), &GetPhysXContext().m_JobDispatcher);
    ASSERT_NE(scene->GetSceneMaterial(), nullptr);
    EXPECT_FLOAT_EQ(scene->GetSceneMaterial()->getRestitution(), 0.01f);
    EXPECT_TRUE(scene->IsEmpty());
}

TEST_F(PhysicsTest, SceneAddsRegionsOnlyWhenTheBroadPhaseIsMultiBoxPruning)
{
    PhysicsManager& manager = RegisterManager();
    struct Case
    {
        int32_t type;
        int32_t subdivisions;
        size_t regions;
    };
    // With type 1, n subdivisions give n * n regions: 2 gives 4 and 3 gives 9. Types 0 and 2
    // ignore the subdivisions, have no regions and both end up as sweep and prune.
    const Case cases[] = {{1, 2, 4}, {1, 3, 9}, {0, 2, 0}, {2, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.subdivisions << " subdivisions");
        manager.SetBroadphaseType(c.type);
        manager.SetWorldSubdivisions(c.subdivisions);
        const int32_t handle = manager.CreatePhysicsScene();
        PhysicsScene& scene = *manager.GetPhysicsScene(handle);
        EXPECT_EQ(scene.GetBroadphaseRegions().size(), c.regions);
        EXPECT_EQ(scene.GetKitScene()->getNbBroadPhaseRegions(), c.regions);
        EXPECT_EQ(scene.GetKitScene()->getBroadPhaseType(),
                  c.type == 1 ? physx::PxBroadPhaseType::eMBP : physx::PxBroadPhaseType::eSAP);
        manager.DestroyPhysicsScene(handle);
        // A destroyed handle looks up to null, so callers have to check the result before using
        // it.
        EXPECT_EQ(manager.GetPhysicsScene(handle), nullptr);
    }
}

TEST_F(PhysicsTest, SceneFlagsFollowTheSettingsWhenTheKitSceneIsMade)
{
    PhysicsManager& manager = RegisterManager();
    using physx::PxSceneFlag;
    // The bits present in every row, whatever the three settings are.
    const physx::PxU32 base = 0x10200u | PxSceneFlag::eENABLE_CCD;
    struct Case
    {
        bool adaptive;
        int32_t pairsMode;
        bool determinism;
        physx::PxU32 flags;
    };
    // The pairs mode works as two bits: 1 adds kinematic pairs, 2 adds kinematic-static pairs and
    // 3 adds both. The last row turns on determinism as well.
    const Case cases[] = {
        {false, 0, false, base},
        {true, 0, false, base | PxSceneFlag::eADAPTIVE_FORCE},
        {false, 1, false, base | PxSceneFlag::eENABLE_KINEMATIC_PAIRS},
        {false, 2, false, base | PxSceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS},
        {false, 3, true,
         base | PxSceneFlag::eENABLE_KINEMATIC_PAIRS | PxSceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS |
             PxSceneFlag::eENABLE_ENHANCED_DETERMINISM},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        // All three settings are written for each row, so none is left over from the row before.
        manager.SetEnableAdaptiveForce(c.adaptive);
        manager.SetContactPairsMode(c.pairsMode);
        manager.SetEnableEnhancedDeterminism(c.determinism);
        const int32_t handle = manager.CreatePhysicsScene();
        // The whole word is compared, so a flag that should not be there fails the test just as an
        // absent one does.
        EXPECT_EQ(manager.GetPhysicsScene(handle)->GetKitScene()->getFlags().bits(), c.flags);
        manager.DestroyPhysicsScene(handle);
    }
}

TEST_F(PhysicsTest, BodyDepthListCapsAtTheLastListWhenNestedDeeperThanSixtyFour)
{
    PhysicsScene scene(kMemPhysics, 99);
    struct Case
    {
        int32_t depth;
        int list;
    };
    const Case cases[] = {{0, 0}, {5, 5}, {63, 63}, {64, 63}, {70, 63}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depth);
        ListNode<Rigidbody> node;
        // The return value is the true depth and the cap applies to the choice of list alone:
        // depth 70 returns 70 but joins list 63. Checking all the lists shows that the node is in
        // exactly one.
        EXPECT_EQ(scene.UpdateBodyDepth(node, c.depth), c.depth);
        for (int i = 0; i < PhysicsScene::kDepthListCount; ++i)
            EXPECT_EQ(scene.GetBodiesAtDepth(i).Count(), i == c.list ? 1u : 0u) << "list " << i;
        // The node is a local of the loop body, so it leaves the list before it goes out of scope,
        // and the next row starts with empty lists.
        node.RemoveFromList();
    }
}

TEST_F(PhysicsTest, EmptySceneIsRebuiltWithTheSettingsOfNowAndKeepsItsHandleWhenAScenesUnloads)
{
    PhysicsManager& manager = RegisterManager();
    const int32_t empty = manager.CreatePhysicsScene();
    const int32_t occupied = manager.CreatePhysicsScene();
    EXPECT_EQ(occupied, empty + 1);
    physx::PxPhysics& physics = *GetPhysXContext().m_Physics;
    physx::PxRigidStatic* actor = physics.createRigidStatic(physx::PxTransform());
    // One actor is enough to make the scene count as occupied, which keeps the unload from
    // rebuilding it.
    manager.GetPhysicsScene(occupied)->GetKitScene()->addActor(*actor);
    physx::PxScene* occupiedKitScene = manager.GetPhysicsScene(occupied)->GetKitScene();

    // This changes the manager's setting and not the scenes that already exist; the occupied scene
    // is still at -9.81 after the unload.
    manager.SetGravity(Vector3f(0.0f, -3.0f, 0.0f));
    GetGlobalCallbacks().sceneUnloaded.Invoke(7);

    // Looked up again by handle, because the handle is what stays the same across a rebuild.
    PhysicsScene* rebuilt = manager.GetPhysicsScene(empty);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->GetHandle(), empty);
    EXPECT_EQ(rebuilt->GetKitScene()->getGravity(), physx::PxVec3(0.0f, -3.0f, 0.0f));
    // The scene with an actor keeps its kit scene and the gravity it was made with.
    EXPECT_EQ(manager.GetPhysicsScene(occupied)->GetKitScene(), occupiedKitScene);
    EXPECT_EQ(occupiedKitScene->getGravity(), physx::PxVec3(0.0f, -9.81f, 0.0f));
    actor->release();
    manager.DestroyPhysicsScene(empty);
    manager.DestroyPhysicsScene(occupied);
    // Handles are not given again.
    const int32_t next = manager.CreatePhysicsScene();
    // The rebuild used up no handle and the two destroyed ones are not reused: if empty is h and
    // occupied is h + 1, next is h + 2.
    EXPECT_EQ(next, occupied + 1);
    manager.DestroyPhysicsScene(next);
}

// The fixture's set-up and teardown called by a test, which then sees what the teardown left.
class PhysicsTestRun : public PhysicsTest
{
public:
    using PhysicsTest::RegisterManager;
    using PhysicsTest::SetUp;
    using PhysicsTest::TearDown;
    // The test base class leaves TestBody pure virtual, so a fixture created by hand needs a body,
    // even an empty one.
    void TestBody() override {}
};

TEST(PhysicsTestFixture, TheDefaultSceneFallsUnderTheDefaultGravityAgainWhenATestRebuiltItUnderAnother)
{
    // Every test of the binary steps the one default scene: a gravity a test rebuilt it with stays
    // for the tests after it unless the teardown gives the scene the defaults back.
    {
        PhysicsTestRun run;
        run.SetUp();
        PhysicsManager& manager = run.RegisterManager();
        manager.SetGravity(Vector3f(0.0f, -3.0f, 0.0f));
        // The default scene holds no actor here, so the unload rebuilds it with the gravity just
        // set. The assertion after it confirms this; without it the final check could pass with
        // nothing to undo.
        GetGlobalCallbacks().sceneUnloaded.Invoke(7);
        ASSERT_EQ(manager.GetDefaultPhysicsScene()->GetKitScene()->getGravity(), physx::PxVec3(0.0f, -3.0f, 0.0f));
        run.TearDown();
    }
    // Read through the statics, since the manager belonged to a fixture that has been torn down.
    PhysicsStatics& statics = GetPhysicsStatics();
    EXPECT_EQ(statics.m_SceneTable[statics.m_DefaultSceneHandle]->GetKitScene()->getGravity(),
              physx::PxVec3(0.0f, -9.81f, 0.0f));
}

TEST_F(PhysicsTest, ReleasedAndRecreatedSceneLeavesNoTriggerPairOrInterpolationRecordBehind)
{
    PhysicsScene scene(kMemPhysics, 42);
    scene.CreateKitScene();
    // These addresses point at no shape and serve as distinct map keys. Nothing may dereference
    // them, and that holds for the release of the kit scene too.
    physx::PxShape* const shapes = reinterpret_cast<physx::PxShape*>(static_cast<uintptr_t>(16));
    scene.GetTriggerStayPairs()[TriggerPairKey{shapes, shapes + 1}] = TriggerPair();
    scene.GetTriggerEnterPairs()[TriggerPairKey{shapes + 2, shapes + 3}] = TriggerPair();
    RigidbodyInterpolation record;
    scene.AddInterpolation(record);
    // One stay pair and one enter pair: the count covers both maps.
    ASSERT_EQ(scene.GetTriggerPairCount(), 2u);
    scene.ReleaseKitScene();
    EXPECT_EQ(scene.GetKitScene(), nullptr);
    // Empty means a kit scene with nothing in it, so a scene whose kit scene was released does not
    // count as empty.
    EXPECT_FALSE(scene.IsEmpty()); // no kit scene
    scene.CreateKitScene();
    EXPECT_EQ(scene.GetHandle(), 42);
    EXPECT_TRUE(scene.IsEmpty());
    EXPECT_EQ(scene.GetTriggerPairCount(), 0u);
    EXPECT_TRUE(scene.GetInterpolatedBodies().IsEmpty());
    // The record's own node has to be unlinked as well, or it would still point into a list that
    // was cleared.
    EXPECT_FALSE(record.m_Node.IsInList());
}

TEST_F(PhysicsTest, AwakeFromLoadPushesGravityAndBounceThresholdIntoLiveScenes)
{
    PhysicsManager& manager = RegisterManager();
    manager.SetGravity(Vector3f(1.0f, -2.0f, 0.0f));
    manager.SetBounceThreshold(0.75f);
    // The scene already exists and is not rebuilt, so this call has to carry both settings into
    // it.
    manager.AwakeFromLoad(AwakeFromLoadMode::Default);
    physx::PxScene* scene = manager.GetDefaultPhysicsScene()->GetKitScene();
    EXPECT_EQ(scene->getGravity(), physx::PxVec3(1.0f, -2.0f, 0.0f));
    EXPECT_FLOAT_EQ(scene->getBounceThresholdVelocity(), 0.75f);
}

TEST_F(PhysicsTest, ClassCleanupReleasesTheKitAndInitializeStartsItAgain)
{
    StopKit();
    EXPECT_FALSE(PhysicsManager::IsInitialized());
    EXPECT_EQ(GetPhysXContext().m_Physics, nullptr);
    EXPECT_EQ(GetPhysXContext().m_Foundation, nullptr);
    EXPECT_EQ(physx::PxGetFoundation(), nullptr);
    EXPECT_TRUE(GetPhysicsStatics().m_SceneTable.empty());
    // -1 stands for no default scene, because 0 is a handle a scene can have.
    EXPECT_EQ(GetPhysicsStatics().m_DefaultSceneHandle, -1);
    m_KitStopped = false;
    PhysicsManager::InitializeClass();
    EXPECT_TRUE(PhysicsManager::IsInitialized());
    EXPECT_EQ(CountEntries("PVD is available in this build of Quarn."), 1);
    // Handles only grow, also across a restart.
    EXPECT_GT(GetPhysicsStatics().m_DefaultSceneHandle, 0);
}
TEST_F(PhysicsTest, GameObjectOutsideAnyEngineSceneSimulatesInTheDefaultScene)
{
    PhysicsManager& manager = RegisterManager();
    const char* const components[] = {"Transform", nullptr};
    GameObject& parent = CreateGameObjectWithComponents("Parent", true, 0, components);
    GameObject& child = CreateGameObjectWithComponents("Child", true, 0, components);
    // The look-up is made for a child, so it is tested on an object that is not the root of its
    // hierarchy.
    child.QueryTransform()->SetParent(parent.QueryTransform(), Transform::SetParentMode::WorldPositionStays);
    EXPECT_EQ(manager.GetPhysicsSceneFromGameObject(child), manager.GetDefaultPhysicsScene());
    DestroyObjectHighLevel(&parent);
}

TEST_F(PhysicsTest, MeshAssetPathTextQuotesTheEmptyPathWhenThereIsAMesh)
{
    EXPECT_STREQ(PhysicsManager::MeshAssetPathText(nullptr).c_str(), "");
    Mesh& mesh = MakeLoose<Mesh>();
    mesh.SetName("Ramp");
    // The mesh's name does not appear in the text. A mesh without a path still gives the prefix
    // and an empty pair of quotes, while a null mesh gives no text at all.
    EXPECT_STREQ(PhysicsManager::MeshAssetPathText(&mesh).c_str(), "Mesh asset path \"\"");
}
TEST_F(PhysicsTest, BodyOfATransformSeventyLevelsDeepJoinsTheLastDepthList)
{
    PhysicsScene scene(kMemPhysics, 98);
    const char* const components[] = {"Transform", nullptr};
    GameObject& root = CreateGameObjectWithComponents("Level 0", true, 0, components);
    Transform* parent = root.QueryTransform();
    // Each new object is parented to the one before, so after the loop parent is the deepest
    // transform, 70 levels below the root.
    for (int level = 1; level <= 70; ++level)
    {
        GameObject& child = CreateGameObjectWithComponents("Level", true, 0, components);
        child.QueryTransform()->SetParent(parent, Transform::SetParentMode::WorldPositionStays);
        parent = child.QueryTransform();
    }
    ListNode<Rigidbody> node;
    // This overload takes the depth from the transform, where the earlier test passed a number.
    // The result is again uncapped, while the node goes into the last list.
    EXPECT_EQ(scene.UpdateBodyDepth(node, *parent), parent->GetDepth());
    EXPECT_GE(parent->GetDepth(), 70);
    EXPECT_EQ(scene.GetBodiesAtDepth(PhysicsScene::kDepthListCount - 1).Count(), 1u);
    node.RemoveFromList();
    DestroyObjectHighLevel(&root);
}
} // namespace PhysicsTests
