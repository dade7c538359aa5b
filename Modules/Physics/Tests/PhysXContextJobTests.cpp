// The kit's step on the engine's job workers: the dispatcher's worker count and a step whose tasks
// run on workers while the main thread waits, running queued jobs itself.
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"

namespace PhysicsTests
{
class PhysicsJobTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        CreateJobQueue("Test", "Worker", 3);
    }
    void TearDown() override
    {
        DestroyJobQueue();
        PhysicsTest::TearDown();
    }
};

TEST_F(PhysicsJobTest, DispatcherCountsTheWorkersAndTheWaitingThreadWhenThreeWorkersRun)
{
    EXPECT_EQ(GetPhysXContext().m_JobDispatcher.getWorkerCount(), 4u);
}

TEST_F(PhysicsJobTest, StepsOnWorkersEndWithTheCompletionTaskWhenWaitedFor)
{
    PhysicsScene& scene = *GetPhysicsStatics().m_SceneTable[GetPhysicsStatics().m_DefaultSceneHandle];
    physx::PxPhysics& physics = *GetPhysXContext().m_Physics;
    physx::PxRigidDynamic* body = physics.createRigidDynamic(physx::PxTransform(physx::PxVec3(0, 10, 0)));
    physx::PxShape* shape = physics.createShape(physx::PxSphereGeometry(0.5f), *scene.GetSceneMaterial(), true);
    body->attachShape(*shape);
    shape->release();
    scene.GetKitScene()->addActor(*body);
    CompletionTask& completion = GetPhysicsStatics().m_CompletionTask;
    for (int step = 0; step < 50; ++step)
    {
        completion.Arm(*scene.GetKitScene());
        ASSERT_TRUE(scene.GetKitScene()->simulate(0.02f, &completion));
        completion.removeReference();
        ASSERT_TRUE(completion.Wait());
        ASSERT_TRUE(scene.GetKitScene()->fetchResults(false));
    }
    // One second of fall under the default gravity.
    EXPECT_LT(body->getGlobalPose().p.y, 10.0f - 4.0f);
    body->release();
}
} // namespace PhysicsTests
