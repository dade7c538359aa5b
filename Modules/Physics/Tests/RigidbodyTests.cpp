// Rigid bodies: their defaults, the mass clamps, forces by mode, velocities through frozen axes,
// rotation checks, which constraint changes wake, explicit mass properties, deactivation, kinematic
// detection, all-trigger bodies, the scene's depth list and the older stored constraints.
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <cstring>
#include <limits>

namespace PhysicsTests
{
namespace
{
// Compares component by component, so a failure names the axis that is off. EXPECT_FLOAT_EQ allows
// four units in the last place, which leaves practically no slack around an expected zero.
void ExpectVector(const physx::PxVec3& actual, const physx::PxVec3& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}
} // namespace

TEST_F(BodyTest, NewBodyHoldsTheDefaultsAndItsActorTakesThem)
{
    GameObject& gameObject = MakeObject("Fresh", Vector3f(1, 2, 3));
    Rigidbody& body = Add<Rigidbody>(gameObject);
    EXPECT_FLOAT_EQ(body.GetMass(), 1.0f);
    EXPECT_FLOAT_EQ(body.GetDrag(), 0.0f);
    EXPECT_FLOAT_EQ(body.GetAngularDrag(), 0.05f);
    EXPECT_TRUE(body.GetUseGravity());
    EXPECT_FALSE(body.GetIsKinematic());
    EXPECT_EQ(body.GetInterpolation(), RigidbodyInterpolationMode::None);
    EXPECT_EQ(body.GetConstraints(), 0);
    EXPECT_EQ(body.GetCollisionDetectionMode(), 0);
    EXPECT_TRUE(body.GetDetectCollisions());

    physx::PxRigidDynamic* actor = body.GetActor();
    // The checks below dereference the actor, so a null one must end the test here instead of
    // merely being recorded.
    ASSERT_NE(actor, nullptr);
    // The back pointer leads from a kit actor to its component, so it has to name this very body.
    EXPECT_EQ(actor->userData, &body);
    EXPECT_TRUE(body.IsInScene());
    EXPECT_EQ(actor->getScene(), DefaultScene().GetKitScene());
    EXPECT_FLOAT_EQ(actor->getMass(), 1.0f);
    EXPECT_FLOAT_EQ(actor->getAngularDamping(), 0.05f);
    EXPECT_FLOAT_EQ(actor->getMaxAngularVelocity(), 50.0f);
    EXPECT_FLOAT_EQ(actor->getSleepThreshold(), 0.005f);
    EXPECT_EQ(body.GetSolverIterations(), 6);
    EXPECT_EQ(body.GetSolverVelocityIterations(), 1);
    // The actor takes its start pose from the transform as the body is added; no step has run yet.
    EXPECT_EQ(actor->getGlobalPose().p, physx::PxVec3(1, 2, 3));
    EXPECT_FALSE(actor->getActorFlags().isSet(physx::PxActorFlag::eDISABLE_GRAVITY));
    EXPECT_TRUE(body.GetSceneListNode().IsInList());
}

// One body takes all the cases in turn, so each call must replace the value left by the one
// before. The stored mass and the kit's mass are compared separately, since a clamp applied to
// only one of them would let the two drift apart.
TEST_F(BodyTest, MassIsClampedToTheKitsRangeAndSentToIt)
{
    struct Case
    {
        float given;
        float stored;
    };
    // Zero and negative masses rise to 1e-7, and 2e9 falls to 1e9. Both limits themselves and 2.5
    // pass unchanged. NaN must land on the lower limit, although it compares false with everything
    // and would slip through a clamp that only asks whether the value is too small or too large.
    const Case cases[] = {{0.0f, 1e-7f}, {-3.0f, 1e-7f}, {1e-7f, 1e-7f}, {2.5f, 2.5f},
                          {1e9f, 1e9f}, {2e9f, 1e9f}, {std::numeric_limits<float>::quiet_NaN(), 1e-7f}};
    GameObject& gameObject = MakeObject("Weighed");
    Rigidbody& body = Add<Rigidbody>(gameObject);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        body.SetMass(c.given);
        EXPECT_FLOAT_EQ(body.GetMass(), c.stored);
        EXPECT_FLOAT_EQ(body.GetActor()->getMass(), c.stored);
    }
}

// No step runs here, so a mode that works through a force shows up only as pending force, and a
// mode that works through an impulse shows up at once as velocity. Impulse gives (1, 2, 3) / 4 =
// (0.25, 0.5, 0.75), while Acceleration leaves a pending force of 4 * (1, 2, 3) = (4, 8, 12).
TEST_F(BodyTest, ForceModesReachTheKitAsImpulseOrForceScaledByTheMass)
{
    struct Case
    {
        ForceMode mode;
        physx::PxVec3 velocity;
        physx::PxVec3 pendingForce;
    };
    // Mass 4, vector (1, 2, 3): an impulse of four times the vector changes the velocity by the vector.
    const Case cases[] = {
        {ForceMode::Force, physx::PxVec3(0, 0, 0), physx::PxVec3(1, 2, 3)},
        {ForceMode::Impulse, physx::PxVec3(0.25f, 0.5f, 0.75f), physx::PxVec3(0, 0, 0)},
        {ForceMode::VelocityChange, physx::PxVec3(1, 2, 3), physx::PxVec3(0, 0, 0)},
        {ForceMode::Acceleration, physx::PxVec3(0, 0, 0), physx::PxVec3(4, 8, 12)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Each case gets its own body, because velocity and pending force add up and would carry
        // over into the next case.
        GameObject& gameObject = MakeObject("Pushed");
        Rigidbody& body = Add<Rigidbody>(gameObject);
        body.SetMass(4.0f);
        body.AddForce(Vector3f(1, 2, 3), c.mode);
        ExpectVector(body.GetActor()->getLinearVelocity(), c.velocity);
        ExpectVector(body.GetActor()->getPendingForce(), c.pendingForce);
        DestroyObjectHighLevel(&gameObject);
    }
}

// Three separate reasons to ignore a force are tried one after the other on the same body, and the
// velocities must still be zero after each group.
TEST_F(BodyTest, ForcesAreIgnoredWhenZeroOnAKinematicBodyOrOutsideAScene)
{
    GameObject& gameObject = MakeObject("Still");
    Rigidbody& body = Add<Rigidbody>(gameObject);
    // Clearing after the set-up means that the final check on the log covers only the calls below.
    m_Log.Clear();
    body.AddForce(Vector3f(0, 0, 0), ForceMode::Impulse);
    body.SetIsKinematic(true);
    body.AddForce(Vector3f(1, 0, 0), ForceMode::Impulse);
    body.AddRelativeTorque(Vector3f(1, 0, 0), ForceMode::Impulse);
    ExpectVector(body.GetActor()->getLinearVelocity(), physx::PxVec3(0, 0, 0));
    ExpectVector(body.GetActor()->getAngularVelocity(), physx::PxVec3(0, 0, 0));
    // Kinematic goes off again before the object is deactivated, so being outside a scene is the
    // only reason left for the next force to be ignored.
    body.SetIsKinematic(false);
    gameObject.SetActive(false);
    body.AddForce(Vector3f(1, 0, 0), ForceMode::VelocityChange);
    ExpectVector(body.GetActor()->getLinearVelocity(), physx::PxVec3(0, 0, 0));
    EXPECT_TRUE(m_Log.GetEntries().empty()) << "silently, without a kit complaint";
}

TEST_F(BodyTest, RelativeTorqueTurnsWithTheBodyAndUsesTheKitsModes)
{
    GameObject& gameObject = MakeObject("Spun");
    gameObject.QueryTransform()->SetRotation(Quaternionf(0, 0, 0.70710677f, 0.70710677f)); // 90 degrees about z
    Rigidbody& body = Add<Rigidbody>(gameObject);
    // The body's own x axis points along world y after the quarter turn, so local (1, 0, 0) must
    // arrive as world (0, 1, 0). VelocityChange makes the result visible without a step and
    // independent of inertia.
    body.AddRelativeTorque(Vector3f(1, 0, 0), ForceMode::VelocityChange);
    const physx::PxVec3 angular = body.GetActor()->getAngularVelocity();
    // A tolerance is needed because 0.70710677 is a rounded value, so the rotated vector is not
    // exact.
    EXPECT_NEAR(angular.x, 0.0f, 1e-6f);
    EXPECT_NEAR(angular.y, 1.0f, 1e-6f);
    // The raw value 3 is the kit's own number for acceleration (PxForceMode::eACCELERATION). The z
    // axis is unchanged by a turn about z, and a body without colliders has inertia 1, so an
    // angular acceleration of 2 is a pending torque of 2.
    body.AddRelativeTorque(Vector3f(0, 0, 2), static_cast<ForceMode>(3));
    ExpectVector(body.GetActor()->getPendingTorque(), physx::PxVec3(0, 0, 2));
}

TEST_F(BodyTest, VelocitiesLoseTheirFrozenComponents)
{
    GameObject& gameObject = MakeObject("Railed");
    Rigidbody& body = Add<Rigidbody>(gameObject);
    // The constraints come first because the test is about the velocity setters: (1, 2, 3) loses
    // its y and (4, 5, 6) loses its z, while the other components pass through unchanged.
    body.SetConstraints(RigidbodyConstraints::kFreezePositionY | RigidbodyConstraints::kFreezeRotationZ);
    body.SetVelocity(Vector3f(1, 2, 3));
    body.SetAngularVelocity(Vector3f(4, 5, 6));
    EXPECT_EQ(body.GetVelocity(), Vector3f(1, 0, 3));
    EXPECT_EQ(body.GetAngularVelocity(), Vector3f(4, 5, 0));
}

TEST_F(BodyTest, RotationsMustBeUnitLengthWithinAHundredth)
{
    struct Case
    {
        float scale;
        bool accepted;
    };
    // The quaternion (0, s, 0, s) has a length equal to the scale. The limit applies to the length
    // and not to its square: 1.005 squared is 1.010025, which a tolerance of 0.01 on the squared
    // length would refuse.
    const Case cases[] = {{1.02f, false}, {0.98f, false}, {1.005f, true}, {0.995f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        GameObject& gameObject = MakeObject("Turned");
        Rigidbody& body = Add<Rigidbody>(gameObject);
        // The log is cleared for each case, so the count below is 0 or 1 and not a running total.
        m_Log.Clear();
        const float s = 0.70710677f * c.scale;
        body.MoveRotation(Quaternionf(0, s, 0, s));
        EXPECT_EQ(CountEntries("Rotation quaternions must be unit length."), c.accepted ? 0 : 1);
        // The kit keeps the rotation it takes normalised.
        const physx::PxQuat q = body.GetActor()->getGlobalPose().q;
        // A refused rotation must leave the identity in place, with y = 0 and w = 1. An accepted
        // one reads back as 0.70710677 for both, whatever the scale was.
        EXPECT_NEAR(q.y, c.accepted ? 0.70710677f : 0.0f, 1e-5f);
        EXPECT_NEAR(q.w, c.accepted ? 0.70710677f : 1.0f, 1e-5f);
        DestroyObjectHighLevel(&gameObject);
    }
    // NaN makes ordered comparisons false, so the check has to accept on a comparison that holds;
    // one that only rejects on a large deviation would let NaN in.
    EXPECT_FALSE(IsUnitQuaternion(Quaternionf(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1)));
}

TEST_F(BodyTest, ClearingAConstraintWakesASleepingBodyAndSettingOneDoesNot)
{
    struct Case
    {
        int32_t from;
        int32_t to;
        bool wakes;
    };
    // What counts is whether some bit gets cleared, not whether the value becomes zero: 6 to 4
    // drops bit 2 and keeps bit 4, yet it wakes. Setting the same value again clears nothing and
    // lets the body sleep on.
    const Case cases[] = {{2, 0, true}, {0, 2, false}, {6, 4, true}, {2, 2, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        GameObject& gameObject = MakeObject("Sleeper");
        Rigidbody& body = Add<Rigidbody>(gameObject);
        body.SetConstraints(c.from);
        body.GetActor()->putToSleep();
        // Without this check a body that never fell asleep would pass the waking cases for the
        // wrong reason.
        ASSERT_TRUE(body.IsSleeping());
        body.SetConstraints(c.to);
        EXPECT_EQ(body.IsSleeping(), !c.wakes);
        DestroyObjectHighLevel(&gameObject);
    }
}

// The explicit values are set before the collider is added, because adding a shape is what makes
// implicit mass properties be worked out anew. The off-centre, stretched box would visibly change
// the centre and inertia if they were.
TEST_F(BodyTest, ExplicitCentreOfMassAndInertiaSurviveAddingACollider)
{
    GameObject& gameObject = MakeObject("Tuned");
    Rigidbody& body = Add<Rigidbody>(gameObject);
    body.SetCenterOfMass(Vector3f(0, -1, 0));
    body.SetInertiaTensor(Vector3f(2, 3, 4));
    body.SetInertiaTensorRotation(Quaternionf(0, 0, 0.70710677f, 0.70710677f));
    BoxCollider& box = Add<BoxCollider>(gameObject);
    box.SetCenter(Vector3f(0, 3, 0));
    box.SetSize(Vector3f(4, 1, 1));
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0, -1, 0));
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(2, 3, 4));
    // The inertia rotation is read from the actor's mass frame, so this checks what the kit holds.
    const physx::PxQuat frame = body.GetActor()->getCMassLocalPose().q;
    EXPECT_FLOAT_EQ(frame.z, 0.70710677f);

    // The counterpart without explicit values shows that a collider does move the centre, so the
    // checks above mean something.
    GameObject& plain = MakeObject("Plain");
    Rigidbody& implicit = Add<Rigidbody>(plain);
    BoxCollider& plainBox = Add<BoxCollider>(plain);
    plainBox.SetCenter(Vector3f(0, 3, 0));
    EXPECT_EQ(implicit.GetCenterOfMass(), Vector3f(0, 3, 0)) << "an implicit centre follows the shapes";
    const Vector3f inertia = implicit.GetInertiaTensor();
    // A solid box has inertia m * (y² + z²) / 12 about x, which gives 1 * (1 + 1) / 12 = 1/6 here.
    // This relies on the default box size and the default mass.
    EXPECT_NEAR(inertia.x, 1.0f / 6.0f, 1e-5f); // a unit cube of mass 1
}

TEST_F(BodyTest, InertiaTensorNotAboveZeroIsRefusedAndLeavesTheKitAlone)
{
    GameObject& gameObject = MakeObject("Flat");
    Rigidbody& body = Add<Rigidbody>(gameObject);
    m_Log.Clear();
    // The y value is the float epsilon: positive, yet still refused, so the limit is not a plain
    // comparison with zero. One bad component is enough to turn down the whole vector.
    body.SetInertiaTensor(Vector3f(1, 1.1920929e-7f, 1));
    EXPECT_EQ(CountEntries("Inertia tensor must be larger then zero in all coordinates."), 1);
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(1, 1, 1));
}

TEST_F(BodyTest, BodyWhoseCollidersAreAllTriggersHasCentreZeroAndUnitInertia)
{
    GameObject& gameObject = MakeObject("Ghost");
    Rigidbody& body = Add<Rigidbody>(gameObject);
    SphereCollider& sphere = Add<SphereCollider>(gameObject);
    sphere.SetCenter(Vector3f(0, 2, 0));
    // The solid sphere first pulls the centre to (0, 2, 0), which proves that the zero below comes
    // from the switch to a trigger and not from a collider that never counted.
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0, 2, 0));
    sphere.SetIsTrigger(true);
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0, 0, 0));
    // With no solid shape left there is nothing to derive inertia from, so it falls back to 1 on
    // each axis.
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(1, 1, 1));
}

// Velocities and the explicit centre have to outlive the stay outside the scene. No step runs, so
// gravity cannot alter the velocities between setting and reading them.
TEST_F(BodyTest, DeactivatingAndReactivatingKeepsVelocityAndExplicitCentreOfMass)
{
    GameObject& gameObject = MakeObject("Paused", Vector3f(0, 1, 0));
    Rigidbody& body = Add<Rigidbody>(gameObject);
    Add<BoxCollider>(gameObject);
    body.SetCenterOfMass(Vector3f(0.25f, 0, 0));
    body.SetVelocity(Vector3f(3, 0, -1));
    body.SetAngularVelocity(Vector3f(0, 2, 0));

    gameObject.SetActive(false);
    // Deactivation leaves the body with an actor, but one that belongs to no scene, so a non-null
    // actor does not imply that the body is simulated.
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_FALSE(body.IsInScene());
    EXPECT_EQ(body.GetActor()->getScene(), nullptr);
    EXPECT_FALSE(body.GetSceneListNode().IsInList());
    gameObject.SetActive(true);
    EXPECT_TRUE(body.IsInScene());
    EXPECT_EQ(body.GetVelocity(), Vector3f(3, 0, -1));
    EXPECT_EQ(body.GetAngularVelocity(), Vector3f(0, 2, 0));
    // The box alone would put the centre at (0, 0, 0), so 0.25 shows that the explicit value was
    // applied again and not worked out from the shape.
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0.25f, 0, 0));
    EXPECT_EQ(body.GetActor()->getNbShapes(), 1u) << "the collider came back onto the new actor";
}

// The two ways into the conflict end differently. Turning kinematic keeps the stored mode and
// changes only the kit flags, whereas setting a mode on a body that is already kinematic also
// stores 3 in place of the mode asked for.
TEST_F(BodyTest, KinematicBodyOnlyGetsSpeculativeContinuousDetection)
{
    GameObject& gameObject = MakeObject("Mover");
    Rigidbody& body = Add<Rigidbody>(gameObject);
    body.SetCollisionDetectionMode(1);
    EXPECT_TRUE(body.GetActor()->getRigidBodyFlags().isSet(physx::PxRigidBodyFlag::eENABLE_CCD));
    m_Log.Clear();
    body.SetIsKinematic(true);
    EXPECT_EQ(CountEntries("Kinematic body only supports Speculative Continuous collision detection"), 1);
    EXPECT_FALSE(body.GetActor()->getRigidBodyFlags().isSet(physx::PxRigidBodyFlag::eENABLE_CCD));
    EXPECT_TRUE(body.GetActor()->getRigidBodyFlags().isSet(physx::PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD));
    EXPECT_EQ(body.GetCollisionDetectionMode(), 1) << "the stored mode stays";
    body.SetCollisionDetectionMode(2);
    // The log was not cleared in between, so 2 means one message for each of the two calls.
    EXPECT_EQ(CountEntries("Kinematic body only supports Speculative Continuous collision detection"), 2);
    EXPECT_EQ(body.GetCollisionDetectionMode(), 3);
}

TEST_F(BodyTest, KinematicBodyFollowsItsTargetAtTheNextStep)
{
    GameObject& gameObject = MakeObject("Lift");
    Rigidbody& body = Add<Rigidbody>(gameObject);
    body.SetIsKinematic(true);
    body.MovePosition(Vector3f(0, 4, 0));
    // On a kinematic body the call only sets a target; the pose stays put until the scene steps.
    EXPECT_EQ(body.GetActor()->getGlobalPose().p, physx::PxVec3(0, 0, 0));
    Step();
    EXPECT_EQ(body.GetActor()->getGlobalPose().p, physx::PxVec3(0, 4, 0)) << "and gravity does not move it";
    body.SetIsKinematic(false);
    Step();
    // Once dynamic again, the body must fall from 4, which shows that gravity was held back only
    // while it was kinematic.
    EXPECT_LT(body.GetActor()->getGlobalPose().p.y, 4.0f);
}

TEST_F(BodyTest, ShapesOfAColliderBelowCarryTheCollisionDetectionBits)
{
    GameObject& gameObject = MakeObject("Fast");
    Rigidbody& body = Add<Rigidbody>(gameObject);
    // The collider sits on a child object, so a change on the body has to reach shapes outside its
    // own game object.
    GameObject& child = MakeObject("Part", Vector3f(0, 0, 1), &gameObject);
    BoxCollider& box = Add<BoxCollider>(child);
    struct Case
    {
        int32_t mode;
        uint32_t bits;
    };
    // Modes 2 and 3 share the bits 0xC, which include the 0x4 of mode 1. Mode 0 comes last so that
    // the bits must really be cleared and not just be absent from the start.
    const Case cases[] = {{1, 0x4}, {2, 0xC}, {3, 0xC}, {0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        body.SetCollisionDetectionMode(c.mode);
        EXPECT_EQ(box.GetShape()->getSimulationFilterData().word2 & Collider::kDetectionModeBits, c.bits);
    }
    body.SetDetectCollisions(false);
    // The bit has the inverse sense: it is set while detection is off and clear while it is on.
    EXPECT_NE(box.GetShape()->getSimulationFilterData().word2 & Collider::kDetectCollisionsOffBit, 0u);
    body.SetDetectCollisions(true);
    EXPECT_EQ(box.GetShape()->getSimulationFilterData().word2 & Collider::kDetectCollisionsOffBit, 0u);
}

TEST_F(BodyTest, DestroyingABodyLetsItsCollidersLiveOnStaticActors)
{
    GameObject& gameObject = MakeObject("Carrier", Vector3f(0, 0, 0));
    Rigidbody& body = Add<Rigidbody>(gameObject);
    GameObject& child = MakeObject("Wheel", Vector3f(2, 0, 0), &gameObject);
    SphereCollider& sphere = Add<SphereCollider>(child);
    ASSERT_EQ(sphere.GetAttachedRigidbody(), &body);
    // Releasing the actor directly stands for the destruction of the body while the component and
    // its child stay available for the checks.
    body.ReleaseActor(true);
    ASSERT_NE(sphere.GetShape(), nullptr);
    EXPECT_EQ(sphere.GetAttachedRigidbody(), nullptr);
    // The shape must now hang on an actor at the child's own place, (2, 0, 0), not at the
    // carrier's origin.
    EXPECT_EQ(sphere.GetShape()->getActor()->getGlobalPose().p, physx::PxVec3(2, 0, 0));
}

TEST_F(BodyTest, InterpolatingBodyKeepsARecordInItsSceneWhileInIt)
{
    GameObject& gameObject = MakeObject("Smooth");
    Rigidbody& body = Add<Rigidbody>(gameObject);
    // Counting relative to a baseline keeps the test independent of other bodies already recorded
    // in the scene.
    const size_t before = DefaultScene().GetInterpolatedBodies().Count();
    body.SetInterpolation(RigidbodyInterpolationMode::Interpolate);
    ASSERT_NE(body.GetInterpolationRecord(), nullptr);
    EXPECT_EQ(DefaultScene().GetInterpolatedBodies().Count(), before + 1);
    // A new record starts with its reset mark set, before any step has given it poses.
    EXPECT_EQ(body.GetInterpolationRecord()->m_Reset, 1);
    gameObject.SetActive(false);
    EXPECT_EQ(body.GetInterpolationRecord(), nullptr);
    EXPECT_EQ(DefaultScene().GetInterpolatedBodies().Count(), before);
}

// Builds old data by writing a present-day object and then describing its bytes with an altered
// type tree, so the reader must take the conversion path for version 1.
TEST_F(PhysicsTest, BodyOfVersionOneDataFreezesAllRotationsWhenItFroze)
{
    for (const bool froze : {true, false})
    {
        SCOPED_TRACE(froze);
        Rigidbody& source = MakeReset<Rigidbody>();
        TypeTree tree;
        GenerateObjectTree(source, tree);
        // Version 1 kept a bool where the constraints are now, padded to 4 like them.
        TypeTreeData& data = tree.GetData();
        ASSERT_TRUE(RenameStoredField(tree, 1, "m_Constraints", "m_FreezeRotation"));
        // Only the description changes. The int32 written below holds 1 or 0; on a little-endian
        // machine its first byte reads as the bool, and the alignment flag skips the other three,
        // so 1 + 3 bytes still cover the 4 that were written.
        for (TypeTreeNode& node : data.m_Nodes)
            if (node.m_Level == 1 && std::strcmp(TypeTree_GetString(data, node.m_NameStrOffset), "m_FreezeRotation") == 0)
            {
                node.m_TypeStrOffset = TypeTree_InternString(data, "bool");
                node.m_ByteSize = 1;
                node.m_MetaFlag |= kMetaAlignAfter;
            }
        data.m_Nodes[0].m_Version = 1;
        source.SetConstraints(froze ? 1 : 0);
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        Rigidbody& read = MakeReset<Rigidbody>();
        // A value that neither case expects shows that reading replaces the constraints, also when
        // the old flag was false and the result is 0.
        read.SetConstraints(5);
        // Consuming exactly all the bytes proves that the alignment was honoured; a reader that
        // skipped no padding would stop at a different offset.
        EXPECT_EQ(SafeReadObject(read, tree, bytes), bytes.size());
        // 112 is 16 + 32 + 64, one bit for each rotation axis, so the old single flag widens to
        // three.
        EXPECT_EQ(read.GetConstraints(), froze ? 112 : 0);
    }
}
} // namespace PhysicsTests
