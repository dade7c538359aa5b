// The mesh collider: shared kit meshes with a geometry scale against meshes cooked for the collider,
// the concave rules and their refusals, the same mesh set again, the mesh filter's mesh on reset, and a
// sphere rolling down a concave ramp. The mesh's shared collision data is reached through a test
// module interface that forwards to the module's mesh creation.
#include "Modules/Physics/CollisionMeshCreation.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"

#include <cmath>
#include <vector>

namespace PhysicsTests
{
namespace
{
// The module's interface, counting the mesh cooks.
class CountingPhysicsModule final : public PhysicsModule
{
public:
    // A fixed value, independent of the gravity set on the manager.
    Vector3f GetGravity() override { return Vector3f(0.0f, -9.81f, 0.0f); }
    physx::PxBase* CreateCollisionMesh(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix3x3f& matrix,
                                       int32_t transformFlags) override
    {
        // Counted before forwarding, so an attempt that yields no mesh counts as well.
        ++m_Cooks;
        return PhysicsModule::CreateCollisionMesh(mesh, convex, cookingOptions, matrix, transformFlags);
    }
    ScriptingObjectPtr CreateScriptCollision(const ContactReport&) override { return nullptr; }

    int m_Cooks = 0;
};

class MeshColliderTest : public PublishedModuleTest
{
protected:
    // The module is a member of the fixture, and the test framework builds a new fixture for each
    // test, so m_Cooks starts at 0 every time.
    void SetUp() override
    {
        PublishedModuleTest::SetUp();
        PublishModule(m_Module);
    }

    // A unit cube about the origin.
    Mesh& MakeCube(const char* name = "Cube")
    {
        std::vector<Vector3f> corners;
        // Bits 0, 1 and 2 of i choose the sign of x, y and z. For i = 5, binary 101, the corner is
        // (0.5, -0.5, 0.5). The triangle list below depends on this numbering.
        for (int i = 0; i < 8; ++i)
            corners.push_back(Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
        // Two triangles for each face, in the order -z, +z, -y, +y, -x, +x. Corners 0 to 3, for
        // instance, have bit 2 clear and form the face at z = -0.5.
        return MakeMesh(name, corners, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                        2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
    }

    MeshCollider& AddMeshCollider(GameObject& gameObject, Mesh& mesh, bool convex, int32_t options = 14)
    {
        // The object is inactive while the fields are set, so the first shape is made on
        // activation from the complete settings. On an active object a collider can make its shape
        // as soon as it has a mesh, which would disturb the cook counts and the refusal checks.
        gameObject.SetActive(false);
        MeshCollider& collider = Add<MeshCollider>(gameObject);
        collider.SetCookingOptions(options);
        collider.SetConvex(convex);
        collider.SetSharedMesh(&mesh);
        gameObject.SetActive(true);
        return collider;
    }

    CountingPhysicsModule m_Module;
};

// The shape's kit mesh and geometry scale; null without a shape.
physx::PxBase* ShapeMesh(const MeshCollider& collider, Vector3f& scale)
{
    const physx::PxShape* shape = collider.GetShape();
    if (shape == nullptr)
        return nullptr;
    // Each getter fills its geometry and returns true only for a shape of its own type, so both
    // are tried in turn. When neither matches, the caller's scale is left untouched.
    physx::PxConvexMeshGeometry convex;
    physx::PxTriangleMeshGeometry triangles;
    if (shape->getConvexMeshGeometry(convex))
    {
        scale = Vector3f(convex.scale.scale.x, convex.scale.scale.y, convex.scale.scale.z);
        return convex.convexMesh;
    }
    if (shape->getTriangleMeshGeometry(triangles))
    {
        scale = Vector3f(triangles.scale.scale.x, triangles.scale.scale.y, triangles.scale.scale.z);
        return triangles.triangleMesh;
    }
    return nullptr;
}

bool Near(const Vector3f& a, const Vector3f& b)
{
    // Compares each component within 1e-4, enough to absorb rounding from the composed transforms.
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}
} // namespace

TEST_F(MeshColliderTest, TheScaleIsAGeometryScaleWhereTheKitCarriesItElseBakedIntoAMeshOfTheCollider)
{
    // A quaternion holds the half angle: sin and cos of 22.5 degrees. Under the parent scale (1,
    // 3, 1) this turn shears the cube. Seen in the child's own frame, the x-y part of the matrix
    // is 2 on the diagonal and 1 beside it, so the corner (0.5, 0.5) goes to 2 * 0.5 + 1 * 0.5 =
    // 1.5 on both axes.
    const Quaternionf eighthTurn(0, 0, 0.38268343f, 0.92387953f); // 45 degrees about z
    struct Case
    {
        const char* name;
        bool convex;
        Vector3f parentScale;
        Quaternionf childRotation;
        Vector3f childScale;
        int32_t options;
        // Whether the shape uses the kit mesh held by the Mesh's collision data, as opposed to one
        // cooked for this collider.
        bool shared;
        // Is (1, 1, 1) for a mesh of the collider's own, since the scale is already in its
        // vertices.
        Vector3f geometryScale;
        physx::PxVec3 boundsMaximum; // of the shape's mesh in its own frame
    };
    // A positive scale is carried for a convex mesh, but a mirrored one is baked. A concave mesh
    // carries a mirrored scale too, but not the shear from a rotated child under a non-uniform
    // parent. Cooking options 6 instead of 14 give a mesh of the collider's own, even at scale 1.
    const Case cases[] = {
        {"convex scaled", true, Vector3f(1, 1, 1), Quaternionf::Identity(), Vector3f(2, 3, 4), 14, true,
         Vector3f(2, 3, 4), physx::PxVec3(0.5f, 0.5f, 0.5f)},
        {"convex mirrored", true, Vector3f(1, 1, 1), Quaternionf::Identity(), Vector3f(-1, 1, 1), 14, false,
         Vector3f(1, 1, 1), physx::PxVec3(0.5f, 0.5f, 0.5f)},
        {"concave under a rotated non-uniform scale", false, Vector3f(1, 3, 1), eighthTurn, Vector3f(1, 1, 1), 14,
         false, Vector3f(1, 1, 1), physx::PxVec3(1.5f, 1.5f, 0.5f)},
        {"concave axis-aligned non-uniform", false, Vector3f(1, 1, 1), Quaternionf::Identity(), Vector3f(1, 3, 2), 14,
         true, Vector3f(1, 3, 2), physx::PxVec3(0.5f, 0.5f, 0.5f)},
        {"concave mirrored", false, Vector3f(1, 1, 1), Quaternionf::Identity(), Vector3f(-2, 1, 1), 14, true,
         Vector3f(-2, 1, 1), physx::PxVec3(0.5f, 0.5f, 0.5f)},
        {"concave options 6", false, Vector3f(1, 1, 1), Quaternionf::Identity(), Vector3f(1, 1, 1), 6, false,
         Vector3f(1, 1, 1), physx::PxVec3(0.5f, 0.5f, 0.5f)},
        {"convex options 6 scaled", true, Vector3f(1, 1, 1), Quaternionf::Identity(), Vector3f(2, 2, 2), 6, false,
         Vector3f(1, 1, 1), physx::PxVec3(1, 1, 1)},
    };
    // The one cube serves every case, so a shared mesh cooked for an earlier case may be met again
    // by a later one.
    Mesh& cube = MakeCube();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& parent = MakeObject("Parent");
        // The scale and the rotation are on separate transforms because a single transform can't
        // produce a shear.
        parent.QueryTransform()->SetLocalScale(c.parentScale);
        GameObject& child = MakeObject("Child", Vector3f(0, 0, 0), &parent);
        child.QueryTransform()->SetLocalRotation(c.childRotation);
        child.QueryTransform()->SetLocalScale(c.childScale);
        MeshCollider& collider = AddMeshCollider(child, cube, c.convex, c.options);
        Vector3f scale;
        physx::PxBase* kit = ShapeMesh(collider, scale);
        ASSERT_NE(kit, nullptr);
        EXPECT_EQ(collider.UsesSharedKitMesh(), c.shared);
        MeshCollisionData& data = cube.GetCollisionData();
        physx::PxBase* sharedMesh = c.convex ? data.GetConvexMesh(cube) : data.GetTriangleMesh(cube);
        // Checks the collider's own answer against the pointers: a shared mesh must be the very
        // object the collision data returns, and an own mesh must be a different one.
        EXPECT_EQ(kit == sharedMesh, c.shared);
        EXPECT_TRUE(Near(scale, c.geometryScale)) << scale.x << " " << scale.y << " " << scale.z;
        // Taken before any geometry scale. A shared cube therefore shows 0.5 whatever the scale,
        // while a baked one shows the result: 0.5 * 2 = 1 for the convex mesh with options 6.
        const physx::PxBounds3 bounds = static_cast<physx::PxCollisionMesh*>(kit)->getLocalBounds();
        EXPECT_NEAR(bounds.maximum.x, c.boundsMaximum.x, 1e-4f);
        EXPECT_NEAR(bounds.maximum.y, c.boundsMaximum.y, 1e-4f);
        EXPECT_NEAR(bounds.maximum.z, c.boundsMaximum.z, 1e-4f);
        DestroyObjectHighLevel(&parent);
    }
}

TEST_F(MeshColliderTest, CollidersAtCarriedScalesShareOneCookAndACookOfTheirOwnNeedsAReadableMesh)
{
    Mesh& cube = MakeCube("Crate");
    GameObject& first = MakeObject("First");
    GameObject& second = MakeObject("Second", Vector3f(3, 0, 0));
    // A uniform positive scale can be carried by the geometry, so this collider differs from the
    // first in its scale but not in its mesh.
    second.QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    AddMeshCollider(first, cube, true);
    AddMeshCollider(second, cube, true);
    EXPECT_EQ(m_Module.m_Cooks, 1) << "one shared convex mesh";

    // Changed after the shared convex mesh was cooked, so that mesh exists while a new cook from
    // the vertices is refused.
    cube.SetIsReadable(false);
    GameObject& mirrored = MakeObject("Mirror");
    // A convex mesh can't carry a mirrored scale, so this collider needs its own cook and runs
    // into the unreadable mesh.
    mirrored.QueryTransform()->SetLocalScale(Vector3f(-1, 1, 1));
    m_Log.Clear();
    MeshCollider& refused = AddMeshCollider(mirrored, cube, true);
    EXPECT_EQ(refused.GetShape(), nullptr);
    EXPECT_EQ(CountEntries("This MeshCollider (GameObject: 'Mirror' Mesh: 'Crate') requires the mesh to be marked as "
                           "readable in order to be usable with the given transform."),
              1);
    GameObject& plain = MakeObject("Plain");
    EXPECT_NE(AddMeshCollider(plain, cube, true).GetShape(), nullptr) << "the shared mesh needs no cook";
}

TEST_F(MeshColliderTest, AConcaveColliderUnderADynamicBodyWaitsForTheBodyToBecomeKinematic)
{
    Mesh& cube = MakeCube();
    // With the shared mesh, and with a mesh cooked for the collider (which no shape takes meanwhile).
    for (const int32_t options : {14, 6})
    {
        SCOPED_TRACE(options);
        GameObject& gameObject = MakeObject("Holder");
        // The body is added before the collider and is not kinematic, so the collider meets a
        // dynamic body as soon as it is activated.
        Rigidbody& body = Add<Rigidbody>(gameObject);
        MeshCollider& collider = AddMeshCollider(gameObject, cube, false, options);
        EXPECT_EQ(collider.GetShape(), nullptr);
        EXPECT_TRUE(collider.IsRefusalQueued());
        EXPECT_EQ(body.GetConcaveMeshColliderCount(), 1u);
        // The refusal waits in the manager's queue and is logged when the pending messages are
        // reported, not at the moment the shape is refused.
        EXPECT_EQ(m_Manager->GetPendingColliderMessageCount(), 1u);
        m_Log.Clear();
        m_Manager->ReportPendingColliderMessages();
        EXPECT_EQ(CountEntries("Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported since Quarn 5."),
                  1);
        EXPECT_EQ(m_Log.GetEntries().size(), 1u);
        // A second report with nothing new must not repeat the message.
        m_Manager->ReportPendingColliderMessages();
        EXPECT_EQ(m_Log.GetEntries().size(), 1u) << "reported once";

        // Switching the body is what makes the waiting collider build its shape. Nothing is called
        // on the collider here.
        body.SetIsKinematic(true);
        ASSERT_NE(collider.GetShape(), nullptr) << "made without a further call";
        EXPECT_EQ(collider.GetAttachedRigidbody(), &body);
        EXPECT_EQ(collider.GetShape()->getGeometryType(), physx::PxGeometryType::eTRIANGLEMESH);
        // The refusal hasn't changed the choice of mesh: options 14 still end with the shared one,
        // options 6 with one of the collider's own.
        EXPECT_EQ(collider.UsesSharedKitMesh(), options == 14);
        EXPECT_FALSE(collider.IsRefusalQueued());

        body.SetIsKinematic(false);
        EXPECT_EQ(collider.GetShape(), nullptr) << "the triangles leave before the body turns dynamic";
        EXPECT_TRUE(collider.IsRefusalQueued());
        // The queued refusal belongs to the collider, which outlives its body here, so the count
        // stays at 1 until the game object is destroyed as well.
        DestroyObjectHighLevel(&body);
        EXPECT_EQ(m_Manager->GetPendingColliderMessageCount(), 1u);
        DestroyObjectHighLevel(&gameObject);
        EXPECT_EQ(m_Manager->GetPendingColliderMessageCount(), 0u) << "a destroyed collider takes its refusal along";
    }
}

TEST_F(MeshColliderTest, ConcaveTriggersAreRefused)
{
    Mesh& cube = MakeCube();
    GameObject& gameObject = MakeObject("Trigger");
    // Starts convex because a trigger is accepted on a convex mesh collider, which sets up the
    // first refusal below.
    MeshCollider& collider = AddMeshCollider(gameObject, cube, true);
    collider.SetIsTrigger(true);
    ASSERT_TRUE(collider.GetIsTrigger());
    m_Log.Clear();
    // Giving up convex while a trigger is refused: the log gets the message and the flag keeps its
    // old value.
    collider.SetConvex(false);
    EXPECT_TRUE(collider.GetConvex()) << "a trigger stays convex";
    EXPECT_EQ(CountEntries("Triggers on concave MeshColliders are not supported"), 1);

    // The order matters: with the trigger flag cleared first, the change to concave is accepted.
    collider.SetIsTrigger(false);
    collider.SetConvex(false);
    m_Log.Clear();
    collider.SetIsTrigger(true);
    EXPECT_FALSE(collider.GetIsTrigger());
    EXPECT_EQ(CountEntries("Triggers on concave MeshColliders are not supported"), 1);
    // The refused setter leaves the working concave shape in place.
    ASSERT_NE(collider.GetShape(), nullptr);

    // A concave trigger as stored data gives no shape and the trigger refusal.
    collider.Collider::SetIsTrigger(true);
    // The base class's setter above goes past the check in MeshCollider, which gives the state a
    // file could hold. The rebuild then works from those fields, makes no shape and queues its
    // refusal instead of logging it.
    collider.OnForceRecreate();
    EXPECT_EQ(collider.GetShape(), nullptr);
    ASSERT_TRUE(collider.IsRefusalQueued());
    m_Log.Clear();
    m_Manager->ReportPendingColliderMessages();
    EXPECT_EQ(CountEntries("Non-convex MeshCollider cannot be used as a trigger since Quarn 5."), 1);
}

TEST_F(MeshColliderTest, TheSameMeshAgainRebuildsOnlyAfterTheMeshChanged)
{
    Mesh& cube = MakeCube();
    GameObject& gameObject = MakeObject("Block");
    MeshCollider& collider = AddMeshCollider(gameObject, cube, false);
    // Kept to compare by address: the same pointer after setting the mesh again means that nothing
    // was rebuilt.
    physx::PxShape* shape = collider.GetShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(collider.IsMeshDirty());
    collider.SetSharedMesh(&cube);
    EXPECT_EQ(collider.GetShape(), shape) << "nothing to do";

    // Doubling moves the cube's largest x from 0.5 to 1, which is how the check below tells a new
    // cook from the old mesh.
    std::vector<Vector3f> doubled;
    for (const Vector3f& v : cube.GetVertices())
        doubled.push_back(v * 2.0f);
    cube.SetVertices(doubled.data(), doubled.size());
    EXPECT_TRUE(collider.IsMeshDirty()) << "the mesh sent OnDidModifyMesh";
    // The collision data must be marked stale along with the collider, otherwise a rebuild would
    // pick up the kit mesh cooked from the old vertices.
    EXPECT_TRUE(cube.GetCollisionData().IsStale());
    // The same call that did nothing before now rebuilds, because the collider is dirty.
    collider.SetSharedMesh(&cube);
    Vector3f scale;
    const physx::PxBase* kit = ShapeMesh(collider, scale);
    ASSERT_NE(kit, nullptr);
    EXPECT_NEAR(static_cast<const physx::PxCollisionMesh*>(kit)->getLocalBounds().maximum.x, 1.0f, 1e-5f)
        << "rebuilt from the new vertices";
    EXPECT_FALSE(collider.IsMeshDirty());

    // A different mesh needs no dirty mark to cause a rebuild. Its bound of 0.5 sets it apart from
    // the doubled cube's 1.
    Mesh& other = MakeCube("Other");
    collider.SetSharedMesh(&other);
    EXPECT_EQ(static_cast<const physx::PxCollisionMesh*>(ShapeMesh(collider, scale))->getLocalBounds().maximum.x,
              0.5f);

    // The mesh's end takes the shape.
    DestroySingleObject(&other);
    EXPECT_EQ(collider.GetShape(), nullptr);
}

TEST_F(MeshColliderTest, ResetTakesTheFilterMeshUnlessTheColliderHasOne)
{
    Mesh& filtered = MakeCube("Filtered");
    Mesh& own = MakeCube("Own");
    GameObject& gameObject = MakeObject("Filtered");
    // The filter has to be on the object before the collider, because adding the collider is what
    // takes over the filter's mesh.
    Add<MeshFilter>(gameObject).SetSharedMesh(&filtered);
    MeshCollider& collider = Add<MeshCollider>(gameObject);
    EXPECT_EQ(collider.GetSharedMesh(), PPtr<Mesh>(&filtered));
    EXPECT_NE(collider.GetShape(), nullptr);
    EXPECT_FALSE(collider.GetConvex());
    EXPECT_EQ(collider.GetCookingOptions(), 14);

    collider.SetSharedMesh(&own);
    // Run again by hand with a mesh already set. The filter still holds the other mesh, so keeping
    // "Own" shows that the collider's mesh wins.
    collider.ResetFromSurroundings();
    EXPECT_EQ(collider.GetSharedMesh(), PPtr<Mesh>(&own));
}

TEST_F(MeshColliderTest, ScaleChangesSwitchBetweenSharedAndOwnMeshesAndKeepTheShapeWhenNoneCanBeHad)
{
    Mesh& cube = MakeCube();
    GameObject& gameObject = MakeObject("Scaled");
    MeshCollider& collider = AddMeshCollider(gameObject, cube, true);
    ASSERT_TRUE(collider.UsesSharedKitMesh());
    Transform& transform = *gameObject.QueryTransform();
    transform.SetLocalScale(Vector3f(-2, 1, 1));
    // SyncTransforms passes the changed scale on to the collider. The new scale is mirrored, which
    // a convex mesh can't carry, so the collider goes over to a baked mesh with a largest x of 0.5
    // * 2 = 1.
    m_Manager->SyncTransforms();
    EXPECT_FALSE(collider.UsesSharedKitMesh());
    Vector3f scale;
    physx::PxBase* own = ShapeMesh(collider, scale);
    ASSERT_NE(own, nullptr);
    EXPECT_NEAR(static_cast<physx::PxCollisionMesh*>(own)->getLocalBounds().maximum.x, 1.0f, 1e-5f) << "baked";

    transform.SetLocalScale(Vector3f(3, 1, 1));
    // A positive scale can be carried again, so the collider returns to the shared mesh and drops
    // its own.
    m_Manager->SyncTransforms();
    EXPECT_TRUE(collider.UsesSharedKitMesh());
    // This call also refills scale from the shape for the check that follows.
    EXPECT_EQ(ShapeMesh(collider, scale), cube.GetCollisionData().GetConvexMesh(cube));
    EXPECT_TRUE(Near(scale, Vector3f(3, 1, 1)));

    // From here the collider can't cook a mesh of its own, which the mirrored scale on the next
    // line would need.
    cube.SetIsReadable(false);
    transform.SetLocalScale(Vector3f(-1, 1, 1));
    m_Log.Clear();
    m_Manager->SyncTransforms();
    EXPECT_EQ(CountEntries("Setting scale failed, ignoring request. Please check all scaling axes are non-zero."), 1);
    EXPECT_TRUE(Near(scale, Vector3f(3, 1, 1)));
    // Still the shared convex mesh: the request is logged and ignored, and the collider isn't left
    // without a shape.
    EXPECT_EQ(ShapeMesh(collider, scale), cube.GetCollisionData().GetConvexMesh(cube)) << "the old geometry stays";
}

TEST_F(MeshColliderTest, ASphereRollsDownAConcaveRampOnItsSurface)
{
    // A 20 x 20 square in the x-z plane, tilted 20 degrees about z: it falls towards -x.
    Mesh& ramp = MakeMesh("Ramp", {Vector3f(-10, 0, -10), Vector3f(10, 0, -10), Vector3f(-10, 0, 10), Vector3f(10, 0, 10)},
                          {0, 2, 1, 1, 2, 3});
    GameObject& rampObject = MakeObject("Ramp");
    // The quaternion for 20 degrees takes the sine and cosine of half that angle.
    const float half = 0.17364818f; // sin(10 degrees)
    const Quaternionf tilt(0, 0, half, 0.98480775f);
    rampObject.QueryTransform()->SetRotation(tilt);
    // The ramp has no Rigidbody, so a concave mesh is accepted and the shape is there at once.
    MeshCollider& rampCollider = AddMeshCollider(rampObject, ramp, false);
    ASSERT_NE(rampCollider.GetShape(), nullptr);
    // Turning the up axis by 20 degrees about z gives roughly (-0.34, 0.94, 0). The ramp passes
    // through the origin, so this normal alone defines its plane.
    const Vector3f normal = rampObject.QueryTransform()->TransformDirection(Vector3f(0, 1, 0));

    const float radius = 0.5f;
    // Places the centre 0.55 along the normal, which leaves a gap of 0.05 between the ball and the
    // ramp.
    GameObject& ball = MakeObject("Ball", normal * (radius + 0.05f));
    SphereCollider& sphere = Add<SphereCollider>(ball);
    sphere.SetRadius(radius);
    Rigidbody& body = Add<Rigidbody>(ball);
    ASSERT_NE(body.GetActor(), nullptr);

    float previousX = body.GetActor()->getGlobalPose().p.x;
    float worst = 0.0f;
    // A hundred steps of 0.02 seconds are two seconds. A ball rolling without slipping covers
    // about 4.8 units in that time, more than the one unit required and still short of the ramp's
    // edge 10 units from the middle.
    for (int step = 0; step < 100; ++step)
    {
        Step(0.02f);
        const physx::PxVec3 p = body.GetActor()->getGlobalPose().p;
        // The dot product with the unit normal is the centre's distance from the plane, which
        // equals the radius while the ball touches it.
        const float distance = normal.x * p.x + normal.y * p.y + normal.z * p.z;
        // The first ten steps are left out, while the ball closes the starting gap and settles.
        if (step >= 10)
            worst = std::max(worst, std::fabs(distance - radius));
    }
    const physx::PxVec3 end = body.GetActor()->getGlobalPose().p;
    // The loop doesn't update previousX, so it still holds the starting position and this measures
    // the whole run.
    EXPECT_LT(end.x, previousX - 1.0f) << "it moved down the slope";
    EXPECT_LT(end.y, 0.0f);
    EXPECT_LT(worst, 0.05f) << "on the surface, neither sunk into it nor bouncing off";
}
} // namespace PhysicsTests
