// The kit's step on the engine's job workers: the dispatcher's worker count, a step whose tasks run
// on workers while the main thread waits, running queued jobs itself, and the same result on one
// worker as on three, kinematic targets handed from the main thread to the step.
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

// Fifty steps of a falling sphere in the default scene, each waited for as the physics step waits;
// the sphere's height after them.
float FallForFiftySteps()
{
    PhysicsScene& scene = *GetPhysicsStatics().m_SceneTable[GetPhysicsStatics().m_DefaultSceneHandle];
    physx::PxPhysics& physics = *GetPhysXContext().m_Physics;
    physx::PxRigidDynamic* body = physics.createRigidDynamic(physx::PxTransform(physx::PxVec3(0, 10, 0)));
    physx::PxShape* shape = physics.createShape(physx::PxSphereGeometry(0.5f), *scene.GetSceneMaterial(), true);
    body->attachShape(*shape);
    shape->release();
    body->setLinearVelocity(physx::PxVec3(0.3f, 0.0f, -0.1f));
    scene.GetKitScene()->addActor(*body);
    CompletionTask& completion = GetPhysicsStatics().m_CompletionTask;
    for (int step = 0; step < 50; ++step)
    {
        completion.Arm(*scene.GetKitScene());
        EXPECT_TRUE(scene.GetKitScene()->simulate(0.02f, &completion));
        completion.removeReference();
        EXPECT_TRUE(completion.Wait());
        EXPECT_TRUE(scene.GetKitScene()->fetchResults(false));
    }
    const float height = body->getGlobalPose().p.y;
    body->release();
    return height;
}

TEST_F(PhysicsJobTest, StepsOnWorkersEndWithTheCompletionTaskWhenWaitedFor)
{
    // One second of fall under the default gravity.
    EXPECT_LT(FallForFiftySteps(), 10.0f - 4.0f);
}

TEST_F(PhysicsJobTest, StepGivesTheSameBitsWhenOneOrThreeWorkersRunIt)
{
    const float onThree = FallForFiftySteps();
    DestroyJobQueue();
    CreateJobQueue("Test", "Worker", 1);
    const float onOne = FallForFiftySteps();
    EXPECT_EQ(onThree, onOne);
}

TEST_F(PhysicsJobTest, KinematicTargetsSetBetweenStepsAreTakenByTheStepsOnWorkers)
{
    PhysicsScene& scene = *GetPhysicsStatics().m_SceneTable[GetPhysicsStatics().m_DefaultSceneHandle];
    physx::PxPhysics& physics = *GetPhysXContext().m_Physics;
    physx::PxRigidDynamic* lift = physics.createRigidDynamic(physx::PxTransform());
    physx::PxShape* shape = physics.createShape(physx::PxBoxGeometry(physx::PxVec3(1, 0.1f, 1)), *scene.GetSceneMaterial(), true);
    lift->attachShape(*shape);
    shape->release();
    lift->setRigidBodyFlag(physx::PxRigidBodyFlag::eKINEMATIC, true);
    scene.GetKitScene()->addActor(*lift);
    CompletionTask& completion = GetPhysicsStatics().m_CompletionTask;
    for (int step = 1; step <= 20; ++step)
    {
        lift->setKinematicTarget(physx::PxTransform(physx::PxVec3(0, 0.1f * static_cast<float>(step), 0)));
        completion.Arm(*scene.GetKitScene());
        EXPECT_TRUE(scene.GetKitScene()->simulate(0.02f, &completion));
        completion.removeReference();
        EXPECT_TRUE(completion.Wait());
        EXPECT_TRUE(scene.GetKitScene()->fetchResults(false));
        EXPECT_FLOAT_EQ(lift->getGlobalPose().p.y, 0.1f * static_cast<float>(step));
    }
    lift->release();
}
} // namespace PhysicsTests
