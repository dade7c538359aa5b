// Box, sphere and capsule colliders: the kit geometry from their fields and the world scale, the
// negative-scale warning, the centre pose, older box data and the fit without a renderer.
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CapsuleCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <cmath>

namespace PhysicsTests
{
namespace
{
// Checks the shapes that box, sphere and capsule colliders give the kit against sizes worked out
// by hand from the fields and the transform's scale. The table tests make a new object for each
// row, read the kit's shape back and destroy the object, so rows do not affect each other. The
// warning test calls the manager's reporting and synchronising methods directly in place of a
// step. The data test needs no game object: it writes a collider to bytes and reads them back
// under an altered type tree.
physx::PxVec3 HalfExtents(const BoxCollider& box)
{
    physx::PxBoxGeometry geometry;
    EXPECT_TRUE(box.GetShape() != nullptr && box.GetShape()->getBoxGeometry(geometry));
    return geometry.halfExtents;
}

// The kit's half height leaves out the round ends: the whole capsule is 2 x (halfHeight + radius)
// long.
physx::PxCapsuleGeometry Capsule(const CapsuleCollider& capsule)
{
    physx::PxCapsuleGeometry geometry;
    EXPECT_TRUE(capsule.GetShape() != nullptr && capsule.GetShape()->getCapsuleGeometry(geometry));
    return geometry;
}
} // namespace

TEST_F(BodyTest, BoxHalfExtentsAreTheSizeTimesTheScaleHalvedAndKeptPositive)
{
    struct Case
    {
        Vector3f size;
        Vector3f scale;
        physx::PxVec3 half;
        bool warns;
    };
    // Half extent = |size x scale| / 2, so a size of -2 gives 1. A negative size or scale queues
    // the warning. A zero size does not, but becomes a tiny positive extent, because the kit needs
    // extents above 0.
    const Case cases[] = {
        {Vector3f(1, 2, 3), Vector3f(2, 2, 2), physx::PxVec3(1, 2, 3), false},
        {Vector3f(1, 1, 1), Vector3f(-1, 1, 1), physx::PxVec3(0.5f, 0.5f, 0.5f), true},
        {Vector3f(-2, 1, 1), Vector3f(1, 1, 1), physx::PxVec3(1, 0.5f, 0.5f), true},
        {Vector3f(0, 1, 1), Vector3f(1, 1, 1), physx::PxVec3(1.1920929e-7f, 0.5f, 0.5f), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << c.size.x << " scale " << c.scale.x);
        GameObject& gameObject = MakeObject("Box");
        gameObject.QueryTransform()->SetLocalScale(c.scale);
        BoxCollider& box = Add<BoxCollider>(gameObject);
        box.SetSize(c.size);
        EXPECT_EQ(HalfExtents(box), c.half);
        EXPECT_EQ(box.IsNegativeScaleWarningQueued(), c.warns);
        DestroyObjectHighLevel(&gameObject);
        EXPECT_EQ(m_Manager->GetPendingColliderMessageCount(), 0u) << "a destroyed box takes its records along";
    }
}

TEST_F(BodyTest, NegativeScaleWarnsOnceAtTheNextStepUnlessFixedBefore)
{
    GameObject& gameObject = MakeObject("Mirrored");
    gameObject.QueryTransform()->SetLocalScale(Vector3f(-1, 1, 1));
    BoxCollider& box = Add<BoxCollider>(gameObject);
    box.SetSize(Vector3f(1, 1, 1));
    box.SetSize(Vector3f(1, 1, 1));
    EXPECT_EQ(m_Manager->GetPendingColliderMessageCount(), 1u) << "a queued record is not queued twice";
    m_Log.Clear();
    // Reporting logs the waiting records and empties the queue, so a later change can queue the
    // same collider again, as the next SetSize does.
    m_Manager->ReportPendingColliderMessages();
    EXPECT_EQ(CountEntries("BoxColliders does not support negative scale or size."), 1);
    EXPECT_EQ(CountEntries("Scene hierarchy path \"Mirrored\""), 1);
    EXPECT_EQ(m_Manager->GetPendingColliderMessageCount(), 0u);

    box.SetSize(Vector3f(2, 1, 1));
    ASSERT_TRUE(box.IsNegativeScaleWarningQueued());
    // The new scale reaches the collider at the sync below, not here, and the half extent along x
    // is then 2 x 1 / 2 = 1.
    gameObject.QueryTransform()->SetLocalScale(Vector3f(1, 1, 1));
    m_Manager->SyncTransforms();
    EXPECT_FALSE(box.IsNegativeScaleWarningQueued()) << "the scale change removes it";
    m_Log.Clear();
    m_Manager->ReportPendingColliderMessages();
    EXPECT_EQ(CountEntries("BoxColliders does not support negative scale or size."), 0);
    EXPECT_EQ(HalfExtents(box), physx::PxVec3(1, 0.5f, 0.5f));
}

TEST_F(BodyTest, SphereRadiusTakesTheLargestScaleAndIsPositive)
{
    struct Case
    {
        float radius;
        Vector3f scale;
        float kitRadius;
    };
    // The radius is multiplied by the scale of largest magnitude and both lose their sign: 0.5 x
    // |-4| = 2. A zero radius becomes 1e-5, so the kit still gets a positive one.
    const Case cases[] = {
        {0.5f, Vector3f(1, 3, 2), 1.5f},
        {-0.5f, Vector3f(1, 3, 2), 1.5f},
        {0.5f, Vector3f(1, -4, 2), 2.0f},
        {0.0f, Vector3f(1, 1, 1), 1e-5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " scale y " << c.scale.y);
        GameObject& gameObject = MakeObject("Sphere");
        gameObject.QueryTransform()->SetLocalScale(c.scale);
        SphereCollider& sphere = Add<SphereCollider>(gameObject);
        sphere.SetRadius(c.radius);
        physx::PxSphereGeometry geometry;
        ASSERT_TRUE(sphere.GetShape()->getSphereGeometry(geometry));
        EXPECT_FLOAT_EQ(geometry.radius, c.kitRadius);
        DestroyObjectHighLevel(&gameObject);
    }
}

TEST_F(BodyTest, CapsuleDimensionsFollowItsDirectionAndTheScale)
{
    struct Case
    {
        float radius;
        float height;
        int32_t direction;
        Vector3f scale;
        float kitRadius;
        float kitHalfHeight;
    };
    // Height is scaled along the direction's axis (0 is x, 1 is y, 2 is z) and the radius by the
    // larger of the other two scales; the half height is (height - 2 x radius) / 2. In the last
    // row the height is 4 x |-2| = 8, which gives 3.5. A negative radius is not mirrored as for a
    // sphere: the kit radius falls to 1e-5, while the signed value still enters the height, (2 +
    // 1) / 2 = 1.5.
    const Case cases[] = {
        {0.5f, 1.0f, 1, Vector3f(1, 1, 1), 0.5f, 1e-5f / 2.0f}, // height minus the diameter is 0
        {0.5f, 3.0f, 1, Vector3f(1, 1, 1), 0.5f, 1.0f},
        {0.5f, 2.0f, 2, Vector3f(1, 1, 4), 0.5f, (8.0f - 1.0f) / 2.0f}, // h = 8
        {0.5f, 2.0f, 2, Vector3f(3, 1, 4), 1.5f, (8.0f - 3.0f) / 2.0f}, // radius 0.5 x max(3, 1)
        {-0.5f, 2.0f, 1, Vector3f(1, 1, 1), 1e-5f, (2.0f + 1.0f) / 2.0f}, // the height loses nothing
        {0.5f, 4.0f, 0, Vector3f(-2, 1, 1), 0.5f, (8.0f - 1.0f) / 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " height " << c.height << " direction "
                                        << c.direction);
        GameObject& gameObject = MakeObject("Capsule");
        gameObject.QueryTransform()->SetLocalScale(c.scale);
        CapsuleCollider& capsule = Add<CapsuleCollider>(gameObject);
        capsule.SetDirection(c.direction);
        capsule.SetRadius(c.radius);
        capsule.SetHeight(c.height);
        // The direction reaches an existing shape's dimensions at the next re-creation.
        capsule.Recreate();
        EXPECT_FLOAT_EQ(Capsule(capsule).radius, c.kitRadius);
        EXPECT_FLOAT_EQ(Capsule(capsule).halfHeight, c.kitHalfHeight);
        DestroyObjectHighLevel(&gameObject);
    }
}

TEST_F(BodyTest, CapsuleLiesAlongItsDirectionAxisAboutItsCentre)
{
    struct Case
    {
        int32_t direction;
        physx::PxVec3 kitAxis;
    };
    const Case cases[] = {{0, physx::PxVec3(1, 0, 0)}, {1, physx::PxVec3(0, 1, 0)}, {2, physx::PxVec3(0, 0, 1)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.direction);
        GameObject& gameObject = MakeObject("Capsule", Vector3f(10, 0, 0));
        CapsuleCollider& capsule = Add<CapsuleCollider>(gameObject);
        capsule.SetCenter(Vector3f(0, 1, 0));
        capsule.SetDirection(c.direction);
        // Without a body the collider has an actor of its own, whose pose includes the centre:
        // (10, 0, 0) + (0, 1, 0) = (10, 1, 0).
        const physx::PxTransform pose = capsule.GetShape()->getActor()->getGlobalPose();
        // A kit capsule runs along its own x axis, so the pose has to turn x to the chosen
        // direction.
        const physx::PxVec3 axis = pose.q.rotate(physx::PxVec3(1, 0, 0));
        // The capsule is the same either way along its axis.
        EXPECT_NEAR(std::fabs(axis.x), c.kitAxis.x, 1e-6f);
        EXPECT_NEAR(std::fabs(axis.y), c.kitAxis.y, 1e-6f);
        EXPECT_NEAR(std::fabs(axis.z), c.kitAxis.z, 1e-6f);
        EXPECT_EQ(pose.p, physx::PxVec3(10, 1, 0));
        EXPECT_EQ(capsule.GetWorldCenter(), Vector3f(10, 1, 0));
        DestroyObjectHighLevel(&gameObject);
    }
}

TEST_F(BodyTest, CentreChangeOnABodysOwnObjectUpdatesItsMassButAMoveDoesNot)
{
    GameObject& gameObject = MakeObject("Body");
    Rigidbody& body = Add<Rigidbody>(gameObject);
    BoxCollider& box = Add<BoxCollider>(gameObject);
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0, 0, 0));
    box.SetCenter(Vector3f(0, 2, 0));
    EXPECT_EQ(box.GetShape()->getLocalPose().p, physx::PxVec3(0, 2, 0));
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0, 2, 0));

    // A move of the body's own object leaves the shape where it is in the body and the mass alone.
    body.GetActor()->setCMassLocalPose(physx::PxTransform(physx::PxVec3(0, 7, 0)));
    gameObject.QueryTransform()->SetPosition(Vector3f(5, 0, 0));
    m_Manager->SyncTransforms();
    // The 7 was written straight into the kit as a marker. Had the move recomputed the mass, the
    // centre would be back at the box's own y = 2.
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0, 7, 0));
    EXPECT_EQ(box.GetShape()->getLocalPose().p, physx::PxVec3(0, 2, 0));
}

TEST_F(PhysicsTest, BoxOfVersionOneDataTakesTwiceItsStoredExtentsAsSize)
{
    BoxCollider& source = MakeReset<BoxCollider>();
    // These values do not reach the result: source supplies the layout, while the bytes come from
    // extents, whose centre is (0, 0, 0).
    source.SetSize(Vector3f(9, 9, 9));
    source.SetCenter(Vector3f(1, 2, 3));
    TypeTree tree;
    GenerateObjectTree(source, tree);
    // Renaming the field and lowering the root's version makes the current layout pass for
    // version-one data. The field is still three floats, so the bytes written below fit the tree.
    ASSERT_TRUE(RenameStoredField(tree, 1, "m_Size", "m_Extents"));
    tree.GetData().m_Nodes[0].m_Version = 1;
    BoxCollider& extents = MakeReset<BoxCollider>();
    extents.SetSize(Vector3f(0.5f, 1, 2));
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(extents, bytes);

    BoxCollider& read = MakeReset<BoxCollider>();
    EXPECT_EQ(SafeReadObject(read, tree, bytes), bytes.size());
    EXPECT_EQ(read.GetSize(), Vector3f(1, 2, 4));
    EXPECT_EQ(read.GetCenter(), Vector3f(0, 0, 0));
}

TEST_F(BodyTest, FitWithoutARendererGivesTheResetShapeAndTheCapsuleFacesUp)
{
    GameObject& gameObject = MakeObject("Bare");
    BoxCollider& box = Add<BoxCollider>(gameObject);
    SphereCollider& sphere = Add<SphereCollider>(gameObject);
    CapsuleCollider& capsule = Add<CapsuleCollider>(gameObject);
    // The fields are moved off their reset values first, so that the checks below can tell a fit
    // from no change.
    box.SetSize(Vector3f(5, 5, 5));
    box.SetCenter(Vector3f(1, 1, 1));
    sphere.SetRadius(3.0f);
    capsule.SetDirection(2);
    capsule.SetHeight(7.0f);
    box.ResetFromSurroundings();
    sphere.ResetFromSurroundings();
    capsule.ResetFromSurroundings();
    EXPECT_EQ(box.GetSize(), Vector3f(1, 1, 1));
    EXPECT_EQ(box.GetCenter(), Vector3f(0, 0, 0));
    // The kit shape is refitted along with the field: half of the reset size of 1.
    EXPECT_EQ(HalfExtents(box), physx::PxVec3(0.5f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(sphere.GetRadius(), 0.5f);
    EXPECT_FLOAT_EQ(capsule.GetHeight(), 1.0f);
    // Direction 1 is the y axis, so the capsule that was set along z stands upright again.
    EXPECT_EQ(capsule.GetDirection(), 1);
}
} // namespace PhysicsTests
