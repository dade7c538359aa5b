// The physics step: refused steps, repeated and empty steps, the player-loop callbacks while playing
// and not, kinematic bodies moved by animation and by scripts, interpolation and extrapolation, and
// the module's interface published while it runs.
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Input/TimeManager.h"

#include <cmath>

namespace PhysicsTests
{
// Steps the default physics scene through the manager or the player-loop callbacks, then compares
// the kit's step counter, the body and transform poses and the captured log with what was
// expected. The fixture adds a time manager to its base's physics manager and puts the playing
// flag back afterwards, because that flag outlives the test. The smoothing tests leave the time
// manager at 0 and move the scene's m_StepStartTime instead, which lets them pick the time since
// the last step. The last test checks the module's published interface and runs without a time
// manager.
class StepTest : public BodyTest
{
protected:
    void SetUp() override
    {
        BodyTest::SetUp();
        m_Time = &MakeLoose<TimeManager>();
        m_Time->Reset();
        SetManagerInContext(kTimeManagerSlot, m_Time);
        m_WasPlaying = WasPlayingAtFrameStart();
    }
    void TearDown() override
    {
        SetWasPlayingAtFrameStart(m_WasPlaying);
        // The slot is emptied first because the base teardown destroys the time manager along with
        // the other objects in m_Made.
        SetManagerInContext(kTimeManagerSlot, nullptr);
        BodyTest::TearDown();
    }
    // A unit box body at the height, with a ground box below.
    Rigidbody& MakeFallingBox(float height)
    {
        // The ground is 1 high and centred at -0.5, so its top lies at y = 0 and a unit box at
        // height h has h - 0.5 of air below it.
        GameObject& ground = MakeObject("Ground", Vector3f(0.0f, -0.5f, 0.0f));
        Add<BoxCollider>(ground).SetSize(Vector3f(10.0f, 1.0f, 10.0f));
        GameObject& box = MakeObject("Box", Vector3f(0.0f, height, 0.0f));
        Add<BoxCollider>(box);
        return Add<Rigidbody>(box);
    }
    // The kit raises this counter by one for each step, so an unchanged value shows that no step
    // ran, whatever the poses look like.
    physx::PxU32 StepsTaken() const { return DefaultScene().GetKitScene()->getTimestamp(); }

    TimeManager* m_Time = nullptr;
    bool m_WasPlaying = false;
};

// A step that must not run, and what it logs.
struct RefusedStep
{
    const char* name;
    bool unknownHandle;
    float seconds;
    bool fromCollisionHandler;
    const char* warning;
};

TEST_F(StepTest, RefusedStepsWarnAndChangeNothing)
{
    const RefusedStep cases[] = {
        {"a step of zero", false, 0.0f, false, "Physics.Simulate(...) was called with a negative time."},
        {"a negative step", false, -0.02f, false, "Physics.Simulate(...) was called with a negative time."},
        {"a handle without a scene", true, 0.02f, false, "was called with an invalid scene handle"},
        {"a step from OnCollisionEnter", false, 0.02f, true, "Physics.Simulate(...) was called from a physics callback."},
    };
    Rigidbody& body = MakeFallingBox(0.55f);
    AddProbe(body.GetGameObject(), {&kOnCollisionEnter});
    for (const RefusedStep& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        const int32_t handle = c.unknownHandle ? 9999 : m_Manager->GetDefaultPhysicsSceneHandle();
        // Both values are taken again inside the handler for the collision case, since the step
        // that delivers the message has changed them by then.
        physx::PxU32 before = StepsTaken();
        Vector3f position = body.GetPosition();
        if (c.fromCollisionHandler)
        {
            // The box starts 0.05 above the ground and falls at 1 unit per second or faster, so it
            // touches within three steps of 0.02 s. The limit of ten keeps a missing contact from
            // hanging the test.
            body.SetPosition(Vector3f(0.0f, 0.55f, 0.0f));
            body.SetVelocity(Vector3f(0.0f, -1.0f, 0.0f));
            MessageProbe::s_Events.clear();
            MessageProbe::s_OnEvent = [&](const ProbeEvent&) {
                before = StepsTaken();
                position = body.GetPosition();
                m_Manager->Simulate(handle, c.seconds);
                EXPECT_EQ(StepsTaken(), before);
                EXPECT_EQ(body.GetPosition(), position);
            };
            for (int step = 0; step < 10 && MessageProbe::s_Events.empty(); ++step)
                Simulate();
            // The handler holds references to this iteration's locals, so it has to go before they
            // do.
            MessageProbe::s_OnEvent = nullptr;
            EXPECT_EQ(MessageProbe::s_Events.size(), 1u);
        }
        else
        {
            m_Manager->Simulate(handle, c.seconds);
            EXPECT_EQ(StepsTaken(), before);
            EXPECT_EQ(body.GetPosition(), position);
        }
        EXPECT_EQ(CountEntries(c.warning), 1);
    }
}

TEST_F(StepTest, TwoStepsInAFrameStepTwiceAndASceneWithoutBodiesIsNotSteppedAndSendsNothing)
{
    Rigidbody& body = MakeFallingBox(3.0f);
    const physx::PxU32 before = StepsTaken();
    Simulate();
    Simulate();
    EXPECT_EQ(StepsTaken(), before + 2);
    EXPECT_LT(body.GetPosition().y, 3.0f);

    const int32_t empty = m_Manager->CreatePhysicsScene();
    PhysicsScene& scene = *m_Manager->GetPhysicsScene(empty);
    // A report left in an empty scene stays undelivered: nothing runs.
    scene.GetBrokenJoints().push_back(body.GetInstanceID());
    m_Manager->Simulate(empty, 0.02f);
    // A new scene's counter starts at 0, so 0 here means it was not stepped. The empty log shows
    // that the skip is silent, unlike the refused steps above.
    EXPECT_EQ(scene.GetKitScene()->getTimestamp(), 0u);
    EXPECT_EQ(scene.GetBrokenJoints().size(), 1u);
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
    scene.GetBrokenJoints().clear();
    m_Manager->DestroyPhysicsScene(empty);
}

TEST_F(StepTest, TheFixedStepCallbackStepsWhilePlayingAndOnlySynchronisesOtherwise)
{
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    ASSERT_NE(table.callbacks[kFixedUpdatePhysicsFixedUpdate], nullptr);
    ASSERT_NE(table.callbacks[kPreUpdatePhysicsUpdate], nullptr);
    ASSERT_NE(table.callbacks[kEarlyUpdatePhysicsResetInterpolatedTransformPosition], nullptr);
    Rigidbody& body = MakeFallingBox(3.0f);
    Transform& transform = *body.GetGameObject().QueryTransform();

    SetWasPlayingAtFrameStart(false);
    const physx::PxU32 before = StepsTaken();
    // The move waits in the transform until something synchronises it. The callback carries it to
    // the kit actor without a step, so the actor ends exactly at (1, 4, 0).
    transform.SetPosition(Vector3f(1.0f, 4.0f, 0.0f));
    table.callbacks[kFixedUpdatePhysicsFixedUpdate]();
    EXPECT_EQ(StepsTaken(), before);
    const physx::PxVec3 synced = body.GetActor()->getGlobalPose().p;
    EXPECT_EQ(Vector3f(synced.x, synced.y, synced.z), Vector3f(1.0f, 4.0f, 0.0f));

    SetWasPlayingAtFrameStart(true);
    table.callbacks[kFixedUpdatePhysicsFixedUpdate]();
    EXPECT_EQ(StepsTaken(), before + 1);
    EXPECT_LT(transform.GetPosition().y, 4.0f);
    // Auto-simulation off: the step does nothing.
    m_Manager->SetAutoSimulation(false);
    table.callbacks[kFixedUpdatePhysicsFixedUpdate]();
    // Auto-simulation is left off here; the fixture's teardown resets the manager to its defaults
    // for the next test.
    EXPECT_EQ(StepsTaken(), before + 1);
}

TEST_F(StepTest, AKinematicBodyMovedByAnimationGetsOnlyItsTargetAndMovedByAScriptIsAlsoTeleported)
{
    for (bool byAnimation : {true, false})
    {
        SCOPED_TRACE(byAnimation ? "animation" : "script");
        GameObject& gameObject = MakeObject(byAnimation ? "Animated" : "Scripted");
        Add<SphereCollider>(gameObject);
        Rigidbody& body = Add<Rigidbody>(gameObject);
        body.SetIsKinematic(true);
        Transform& transform = *gameObject.QueryTransform();
        transform.SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
        if (byAnimation)
        {
            const TransformAccess access = transform.GetTransformAccess();
            const uint64_t animation = uint64_t(1) << GetPhysicsStatics().m_BodyAnimationHandle;
            // SetPosition alone counts as a script's move. Setting the animation bit for this
            // transform in its hierarchy marks the change as made by animation, which is what
            // tells the two passes apart for the sync.
            SetTransformChanged(*access.hierarchy, static_cast<int32_t>(access.index), animation, true);
        }
        m_Manager->SyncTransforms();
        physx::PxTransform target;
        ASSERT_TRUE(body.GetActor()->getKinematicTarget(target));
        EXPECT_EQ(target.p.x, 2.0f);
        // A kinematic target is reached in the next step, and none runs here: the animated actor
        // still stands at 0, while the scripted one was also placed at 2.
        EXPECT_EQ(body.GetActor()->getGlobalPose().p.x, byAnimation ? 0.0f : 2.0f);
        DestroyObjectHighLevel(&gameObject);
    }
}

TEST_F(StepTest, InterpolationShowsThePreviousPoseBeforeTheStepAndTheCurrentLongAfterUntilAScriptMovesTheBody)
{
    GameObject& gameObject = MakeObject("Smooth", Vector3f(0.0f, 10.0f, 0.0f));
    Add<SphereCollider>(gameObject);
    Rigidbody& body = Add<Rigidbody>(gameObject);
    body.SetInterpolation(RigidbodyInterpolationMode::Interpolate);
    Transform& transform = *gameObject.QueryTransform();
    for (int step = 0; step < 5; ++step)
        Simulate();
    // After a step the transform holds the simulated pose, so this is the pose before the sixth
    // step.
    const float previous = transform.GetPosition().y;
    Simulate();
    Vector3f current;
    Quaternionf rotation;
    body.GetPose(current, rotation);
    ASSERT_LT(current.y, previous);

    PhysicsScene& scene = DefaultScene();
    // The time manager's time is 0 here.
    scene.m_StepStartTime = 1.0;
    m_Manager->InterpolateBodies();
    EXPECT_FLOAT_EQ(transform.GetPosition().y, previous);
    scene.m_StepStartTime = -100.0;
    m_Manager->InterpolateBodies();
    EXPECT_FLOAT_EQ(transform.GetPosition().y, current.y);
    // 0.01 s after the start is half of the 0.02 s step, which gives the midpoint. The two calls
    // above fall outside the step, at -1 s and 100 s, and are held to its ends, factors 0 and 1.
    scene.m_StepStartTime = -0.01;
    m_Manager->InterpolateBodies();
    EXPECT_NEAR(transform.GetPosition().y, (previous + current.y) * 0.5f, 1e-4f);
    // The shown pose is not pushed back into the kit.
    m_Manager->SyncTransforms();
    body.GetPose(current, rotation);
    // The transform still shows the midpoint, above the simulated pose. Had the sync taken that
    // for a move, the body would have been lifted to it and the two would be equal.
    EXPECT_LT(current.y, transform.GetPosition().y);

    // The frame that runs a fixed step starts from the simulated pose.
    m_Manager->ResetInterpolatedTransformPosition();
    EXPECT_FLOAT_EQ(transform.GetPosition().y, current.y);

    // Moved by a script: not interpolated until the next step.
    body.SetPosition(Vector3f(0.0f, 20.0f, 0.0f));
    const float shown = transform.GetPosition().y;
    scene.m_StepStartTime = 1.0;
    m_Manager->InterpolateBodies();
    EXPECT_FLOAT_EQ(transform.GetPosition().y, shown);
    Simulate();
    m_Manager->InterpolateBodies();
    EXPECT_FLOAT_EQ(transform.GetPosition().y, 20.0f); // factor 0 again: the pose before the step
}

TEST_F(StepTest, ExtrapolationMovesByTheVelocityAndKeepsTheRotationForATinyAngularSpeed)
{
    GameObject& gameObject = MakeObject("Ahead");
    Add<SphereCollider>(gameObject);
    Rigidbody& body = Add<Rigidbody>(gameObject);
    body.SetUseGravity(false);
    body.SetInterpolation(RigidbodyInterpolationMode::Extrapolate);
    // Half a radian about y.
    const Quaternionf turned(0.0f, std::sin(0.25f), 0.0f, std::cos(0.25f));
    body.SetRotation(turned);
    Simulate();
    body.SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    // Over the half second used below this turns the body by 5e-7 radians, so the shown rotation
    // has to match the body's own within 1e-6 in each component.
    body.SetAngularVelocity(Vector3f(0.0f, 1e-6f, 0.0f));
    Simulate();
    Vector3f position;
    Quaternionf rotation;
    body.GetPose(position, rotation);
    // 0.5 s is 25 steps of 0.02 s, and the pose is still carried the whole way: 1 unit per second
    // adds 0.5 to x. Unlike interpolation, this is not held to one step.
    DefaultScene().m_StepStartTime = -0.5;
    m_Manager->InterpolateBodies();
    Transform& transform = *gameObject.QueryTransform();
    EXPECT_NEAR(transform.GetPosition().x, position.x + 0.5f, 1e-4f);
    const Quaternionf shown = transform.GetRotation();
    EXPECT_NEAR(shown.x, rotation.x, 1e-6f);
    EXPECT_NEAR(shown.y, rotation.y, 1e-6f);
    EXPECT_NEAR(shown.z, rotation.z, 1e-6f);
    EXPECT_NEAR(shown.w, rotation.w, 1e-6f);
    // The comparisons above would also pass if the body itself had lost its rotation, so y is
    // checked against sin(0.25), about 0.247, as well.
    EXPECT_NEAR(shown.y, turned.y, 1e-4f);
}
} // namespace PhysicsTests

namespace PhysicsTests
{
TEST_F(BodyTest, TheModulePublishesItsInterfaceAtStartWithTheManagersGravityAndWithdrawsItAtStop)
{
    // The module's state is shared by the whole test binary, so what is found here is put back at
    // the end.
    const bool wasLoaded = IsPhysicsModuleLoaded();
    StopPhysicsModule();
    EXPECT_EQ(GetPhysicsModule(), nullptr);
    StartPhysicsModule();
    IPhysics* physics = GetPhysicsModule();
    ASSERT_NE(physics, nullptr);
    // Gravity is set after the module has started, so the interface has to read it from the
    // manager and cannot be returning a value taken at start.
    m_Manager->SetGravity(Vector3f(0.0f, -3.0f, 1.0f));
    EXPECT_EQ(physics->GetGravity(), Vector3f(0.0f, -3.0f, 1.0f));
    // Without the module's script classes there is no script collision to make.
    EXPECT_EQ(physics->CreateScriptCollision(ContactReport()), nullptr);
    StopPhysicsModule();
    EXPECT_EQ(GetPhysicsModule(), nullptr);
    if (wasLoaded)
        StartPhysicsModule();
}

} // namespace PhysicsTests
