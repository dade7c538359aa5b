// The 2D collider base: its stored form and repairs, where its shapes go and in which frame, when they
// are built again, densities and materials, the world's contact filter, the manager's transform and
// hierarchy follow-up, and calls that Box2D would refuse inside a step.
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Modules/Physics2D/WorldContactFilter2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Physics2DTests
{
namespace Collider2DTestsCpp
{
// A named constant because MakeColliderObject takes the body type by pointer, and an enumerator
// has no address. The calls that pass null there get a collider without a rigid body of its own.
const RigidbodyType2D kKinematic = RigidbodyType2D::Kinematic;

// A quaternion holds the sine and cosine of half the angle: a quarter turn, 1.5707964, gives z and
// w of about 0.7071.
Quaternionf AboutZ(float radians)
{
    return Quaternionf(0.0f, 0.0f, std::sin(radians * 0.5f), std::cos(radians * 0.5f));
}

// Every expected point is a vertex of the fixture's polygon (in its body's space).
void ExpectVertices(const b2Fixture& fixture, const std::vector<Vector2f>& expected)
{
    // The cast is unchecked, so the fixture must hold a polygon, as those built from a TestBox do.
    const auto& polygon = *static_cast<const b2PolygonShape*>(fixture.GetShape());
    // The count is compared first: with equal counts and distinct expected points, finding each
    // point proves that the two sets are the same. A failed ASSERT leaves this helper and not the
    // test that called it.
    ASSERT_EQ(polygon.m_count, static_cast<int32_t>(expected.size()));
    for (const Vector2f& point : expected)
    {
        // The search ignores order, because Box2D builds a convex hull from the points and may
        // start it at another corner than the caller did.
        bool found = false;
        for (int32_t i = 0; i < polygon.m_count; ++i)
            found = found || (std::fabs(polygon.m_vertices[i].x - point.x) < 1e-4f &&
                              std::fabs(polygon.m_vertices[i].y - point.y) < 1e-4f);
        EXPECT_TRUE(found) << "(" << point.x << ", " << point.y << ")";
    }
}

// The corners of a unit box (half size 0.5) through the matrix.
std::vector<Vector2f> UnitCornersThrough(const Matrix4x4f& matrix)
{
    std::vector<Vector2f> corners;
    for (const Vector2f& corner :
         {Vector2f(-0.5f, -0.5f), Vector2f(0.5f, -0.5f), Vector2f(0.5f, 0.5f), Vector2f(-0.5f, 0.5f)})
    {
        // The corner is taken at z 0 and the z of the result is dropped. A matrix that only scales
        // x by 2 sends (0.5, 0.5) to (1, 0.5).
        const Vector3f point = matrix.MultiplyPoint3(Vector3f(corner.x, corner.y, 0.0f));
        corners.push_back(Vector2f(point.x, point.y));
    }
    return corners;
}
} // namespace Collider2DTestsCpp
using namespace Collider2DTestsCpp;

// Checks the field names in stored order first, then uses that order to patch raw bytes. A field
// added, removed or moved breaks both halves, and the byte positions below must then be worked out
// again.
TEST_F(Physics2DTest, ColliderStoresItsFieldsInOrderAndRepairsThemWhenLoaded)
{
    TestCollider2D& collider = MakeReset<TestCollider2D>();
    EXPECT_FLOAT_EQ(collider.GetDensity(), 1.0f);
    EXPECT_FALSE(collider.GetIsTrigger());
    EXPECT_EQ(collider.GetOffset(), Vector2f(0.0f, 0.0f));
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(collider, tree);
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        fields.push_back(child.Name());
        if (fields.back() == "m_UsedByComposite")
            EXPECT_EQ(child.GetNode().m_MetaFlag & 0x800000, 0x800000);
    }
    // The byte arithmetic in the loop below rests on this order: the offset is last, and the
    // material and the flags lie between it and the density.
    const std::vector<std::string> expected = {"m_GameObject", "m_Enabled",        "m_Density",         "m_Material",
                                               "m_IsTrigger",  "m_UsedByEffector", "m_UsedByComposite", "m_Offset"};
    EXPECT_EQ(fields, expected);

    struct Case
    {
        const char* name;
        float density;
        Vector2f offset;
        CompositeMode2D composite;
        float wantDensity;
        Vector2f wantOffset;
        bool wantUsedByComposite;
    };
    // Density is clamped to 0 .. 1000000, so -2 becomes 0 and 2000000 becomes 1000000, while NaN
    // falls back to 1. One bad component drops the whole offset: (3, -infinity) becomes (0, 0) and
    // does not keep the 3.
    const Case cases[] = {
        {"in range", 5.0f, Vector2f(1, 2), CompositeMode2D::Shapes, 5.0f, Vector2f(1, 2), true},
        {"negative density", -2.0f, Vector2f(0, 0), CompositeMode2D::Paths, 0.0f, Vector2f(0, 0), true},
        {"too dense", 2000000.0f, Vector2f(0, 0), CompositeMode2D::None, 1000000.0f, Vector2f(0, 0), false},
        {"NaN density and offset", kNotANumber, Vector2f(kNotANumber, 1), CompositeMode2D::None, 1.0f, Vector2f(0, 0),
         false},
        {"infinite offset", 0.5f, Vector2f(3, -kInfinity), CompositeMode2D::Shapes, 0.5f, Vector2f(0, 0), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestCollider2D& source = MakeReset<TestCollider2D>();
        // Both flags are stored as true. For the trigger flag that differs from the reset value,
        // so reading it back as true proves that it came from the bytes.
        source.SetUsedByComposite(true);
        source.SetIsTrigger(true);
        // Values as stored data carries them: the density and offset fields written by hand.
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        // Positions are counted back from the end, so fields before the density do not matter. The
        // offset starts 8 bytes before the end and the density 28: 8 + 4 + 12 + 4.
        const size_t offsetAt = bytes.size() - sizeof(Vector2f);
        const size_t densityAt = offsetAt - 4 /* four bools */ - 12 /* material */ - sizeof(float);
        std::memcpy(bytes.data() + densityAt, &c.density, sizeof(float));
        std::memcpy(bytes.data() + offsetAt, &c.offset, sizeof(Vector2f));
        TestCollider2D& read = MakeLoose<TestCollider2D>();
        // The composite mode is not among the stored fields, so it is set by hand before the
        // repair, which clears the composite flag for a collider whose mode is None.
        read.m_CompositeMode = c.composite;
        // Equal byte counts show that reading takes in exactly what writing produced. A field
        // handled on one side alone would shift everything after it.
        ASSERT_EQ(ReadObject(read, bytes), bytes.size());
        EXPECT_TRUE(read.GetIsTrigger());
        // The repaired values are expected after this call, so the reading itself is not required
        // to correct anything.
        read.CheckConsistency();
        EXPECT_FLOAT_EQ(read.GetDensity(), c.wantDensity);
        EXPECT_EQ(read.GetOffset(), c.wantOffset);
        EXPECT_EQ(read.GetUsedByComposite(), c.wantUsedByComposite);
    }
}

TEST_F(PhysicsWorldTest, ColliderPutsItsShapesOnTheRightBodyInThatBodysFrame)
{
    struct Case
    {
        const char* name;
        // Each check is a lambda, so a failed ASSERT inside it ends that case alone and the loop
        // still destroys its objects and goes on.
        std::function<void()> check;
    };
    const Case cases[] = {
        {"no rigid body: the ground body and the whole local-to-world matrix",
         [&]
         {
             GameObject& object = MakeColliderObject("ground piece", 2, 3, TestBox{});
             Transform& transform = *object.QueryTransform();
             transform.SetRotation(AboutZ(0.5f));
             transform.SetLocalScale(Vector3f(2, 1, 1));
             Simulate(1); // the transform sync builds the shapes again
             TestCollider2D& collider = ColliderOf(object);
             ASSERT_EQ(collider.GetFixtures().size(), 1u);
             EXPECT_EQ(collider.GetFixtures()[0]->GetBody(), DefaultScene().GetGroundBody());
             EXPECT_EQ(collider.GetAttachedRigidbody(false), nullptr);
             EXPECT_TRUE(CompareApproximately(collider.GetShapeTransform(), transform.GetLocalToWorldMatrix(), 1e-6f));
             // The expected vertices are the world-space corners, so this also shows that the
             // ground body's frame is the world's. The scale of 2 is already in these points,
             // which is why the body scale below is 1.
             ExpectVertices(*collider.GetFixtures()[0], UnitCornersThrough(transform.GetLocalToWorldMatrix()));
             EXPECT_EQ(collider.GetBodyScale(), Vector3f(1, 1, 1));
         }},
        {"its own rigid body: at the body's origin, keeping its scale",
         [&]
         {
             GameObject& object = MakeDynamicBox("box", 4, 1);
             object.QueryTransform()->SetLocalScale(Vector3f(3, 1, 1));
             object.QueryTransform()->SetRotation(AboutZ(0.3f));
             Simulate(1);
             TestCollider2D& collider = ColliderOf(object);
             EXPECT_EQ(collider.GetFixtures()[0]->GetBody(), RigidbodyOf(object).GetBody());
             // The scale goes into the vertices, 0.5 x 3 = 1.5, but the position (4, 1) and the
             // turn of 0.3 do not: the body carries those, and adding them here would apply them
             // twice.
             ExpectVertices(*collider.GetFixtures()[0], {{-1.5f, -0.5f}, {1.5f, -0.5f}, {1.5f, 0.5f}, {-1.5f, 0.5f}});
             EXPECT_EQ(collider.GetBodyScale(), Vector3f(3, 1, 1));
         }},
        {"a child under a parent body: in the parent body's frame",
         [&]
         {
             GameObject& parent = MakeObject("parent", 1, 1);
             parent.QueryTransform()->SetRotation(AboutZ(1.5707964f));
             // The body is added while the object is inactive and starts with the pose already
             // set. The last case covers the other order, a body added to an active object.
             parent.SetActive(false);
             AddComponent(parent, Rigidbody2D::GetTypeStatic());
             parent.SetActive(true);
             GameObject& child = MakeColliderObject("child", 0, 0, TestBox{}, false, nullptr, &parent);
             // In the world the child ends at (1, 3), since the parent's quarter turn sends its x
             // axis along y. The expected vertices still centre on (2, 0), because they are in the
             // parent body's frame.
             child.QueryTransform()->SetLocalPosition(Vector3f(2, 0, 0));
             Simulate(1);
             TestCollider2D& collider = ColliderOf(child);
             EXPECT_EQ(collider.GetAttachedRigidbody(false), &RigidbodyOf(parent));
             // Two along the parent's x axis, whatever the parent's turn in the world.
             ExpectVertices(*collider.GetFixtures()[0], {{1.5f, -0.5f}, {2.5f, -0.5f}, {2.5f, 0.5f}, {1.5f, 0.5f}});
         }},
        {"its rigid body goes: the shapes move to the ancestor's body, then to the ground body",
         [&]
         {
             GameObject& parent = MakeObject("parent", 0, 5);
             parent.SetActive(false);
             AddComponent(parent, Rigidbody2D::GetTypeStatic());
             parent.SetActive(true);
             GameObject& child = MakeDynamicBox("child", 0, 5);
             // Reparenting alone does not hand the shapes over: while the child has a rigid body
             // of its own, that one wins over the ancestor's.
             child.QueryTransform()->SetParent(parent.QueryTransform(), Transform::SetParentMode::WorldPositionStays);
             Simulate(1);
             TestCollider2D& collider = ColliderOf(child);
             EXPECT_EQ(collider.GetAttachedRigidbody(false), &RigidbodyOf(child));
             // No step runs between the destruction and the checks, so the shapes have to move at
             // once. Waiting for the next sync would leave fixtures on a body that is gone.
             DestroyObjectHighLevel(&RigidbodyOf(child));
             EXPECT_EQ(collider.GetAttachedRigidbody(false), &RigidbodyOf(parent));
             DestroyObjectHighLevel(&RigidbodyOf(parent));
             ASSERT_TRUE(collider.HasShapes());
             EXPECT_EQ(collider.GetFixtures()[0]->GetBody(), DefaultScene().GetGroundBody());
         }},
        {"a rigid body added later takes the collider below it",
         [&]
         {
             GameObject& parent = MakeObject("parent", 0, 0);
             GameObject& child = MakeColliderObject("child", 1, 0, TestBox{}, false, nullptr, &parent);
             TestCollider2D& collider = ColliderOf(child);
             EXPECT_EQ(collider.GetFixtures()[0]->GetBody(), DefaultScene().GetGroundBody());
             // The object is active and no step follows, so adding the body must itself find the
             // colliders below it and move them off the ground body.
             Rigidbody2D& body = *static_cast<Rigidbody2D*>(AddComponent(parent, Rigidbody2D::GetTypeStatic()));
             EXPECT_EQ(collider.GetAttachedRigidbody(false), &body);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.check();
        // Clears the world between cases, so that bodies and fixtures left near the origin cannot
        // touch those of the next case.
        DestroyMadeObjects();
    }
}

// The cases share one collider and run in order, each from the state the previous one left. "The
// same offset again" costs no build because the case before it stored 0.001, so the rows cannot be
// reordered freely.
TEST_F(PhysicsWorldTest, ColliderBuildsAgainOnlyWhenItsOutlineOrPoseReallyChanged)
{
    GameObject& object = MakeDynamicBox("box", 0, 0);
    RigidbodyOf(object).SetGravityScale(0.0f);
    TestCollider2D& collider = ColliderOf(object);
    struct Case
    {
        const char* name;
        std::function<void()> change;
        int rebuilds;
    };
    // A change of 0.000001 counts as equal and 0.001 as different, so the comparison has a
    // tolerance between the two. Setters called each frame with nearly the same value would
    // otherwise rebuild the fixtures every time.
    const Case cases[] = {
        {"offset by 0.000001", [&] { collider.SetOffset(Vector2f(0.000001f, 0.0f)); }, 0},
        {"offset by 0.001", [&] { collider.SetOffset(Vector2f(0.001f, 0.0f)); }, 1},
        {"the same offset again", [&] { collider.SetOffset(Vector2f(0.001f, 0.0f)); }, 0},
        {"isTrigger as it is", [&] { collider.SetIsTrigger(false); }, 0},
        {"isTrigger changed", [&] { collider.SetIsTrigger(true); }, 1},
        {"the body's transform moved (the shapes ride along)",
         [&]
         {
             object.QueryTransform()->SetPosition(Vector3f(3, 3, 0));
             // Passes the changed transform on without a physics step, so nothing but the
             // transform can be the reason for a build.
             Manager().SyncTransforms();
         },
         0},
        {"the transform scaled",
         [&]
         {
             // Scale has to rebuild: a Box2D body has a position and an angle but no scale, so the
             // scale must be worked into the vertices.
             object.QueryTransform()->SetLocalScale(Vector3f(2, 2, 1));
             Manager().SyncTransforms();
         },
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Builds are compared as a difference, because creating the object and the earlier cases
        // have already raised the counter.
        const int before = collider.m_Builds;
        c.change();
        EXPECT_EQ(collider.m_Builds - before, c.rebuilds);
        EXPECT_TRUE(collider.HasShapes());
    }
    // The last build came from the scaling, so this shows that a rebuild carries over the trigger
    // flag and the offset set by earlier cases.
    EXPECT_TRUE(collider.GetFixtures()[0]->IsSensor());
    EXPECT_EQ(collider.GetOffset(), Vector2f(0.001f, 0.0f));
}

TEST_F(PhysicsWorldTest, ColliderDensityReachesItsFixturesOnlyOnADynamicBodyWithAutoMass)
{
    struct Case
    {
        const char* name;
        RigidbodyType2D type;
        bool autoMass;
        float density;
    };
    // Where the density is not used, the fixture has 1 and not the collider's 5. The type and the
    // auto-mass flag must both be right, so one row turns off auto-mass and two change the type.
    const Case cases[] = {
        {"dynamic, auto-mass", RigidbodyType2D::Dynamic, true, 5.0f},
        {"dynamic, own mass", RigidbodyType2D::Dynamic, false, 1.0f},
        {"kinematic, auto-mass", RigidbodyType2D::Kinematic, true, 1.0f},
        {"static, auto-mass", RigidbodyType2D::Static, true, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& object = MakeObject(c.name, 0, 0);
        // The object stays inactive until the type, the auto-mass flag and the density are set, so
        // the fixture's first build already sees all three.
        object.SetActive(false);
        Rigidbody2D& body = *static_cast<Rigidbody2D*>(AddComponent(object, Rigidbody2D::GetTypeStatic()));
        body.SetBodyType(c.type);
        body.SetUseAutoMass(c.autoMass);
        TestCollider2D& collider = AddCollider(object, TestBox{});
        collider.SetDensity(5.0f);
        object.SetActive(true);
        ASSERT_TRUE(collider.HasShapes());
        EXPECT_FLOAT_EQ(collider.GetFixtures()[0]->GetDensity(), c.density);
        if (c.type == RigidbodyType2D::Dynamic && c.autoMass)
            EXPECT_FLOAT_EQ(body.GetMass(), 5.0f) << "a unit box of density 5";
    }
    // A density changed later reaches the fixtures and the auto-mass.
    GameObject& object = MakeObject("later", 0, 0);
    object.SetActive(false);
    Rigidbody2D& body = *static_cast<Rigidbody2D*>(AddComponent(object, Rigidbody2D::GetTypeStatic()));
    body.SetUseAutoMass(true);
    // The first two values are half sizes, so this box is 2 by 1 with an area of 2. At density 3
    // the expected mass is 2 x 3 = 6.
    TestCollider2D& collider = AddCollider(object, TestBox{1.0f, 0.5f, 0.0f, 0.0f});
    object.SetActive(true);
    // Set on an active collider and checked without a step, so the setter must update both the
    // fixture and the body's mass itself.
    collider.SetDensity(3.0f);
    EXPECT_FLOAT_EQ(collider.GetFixtures()[0]->GetDensity(), 3.0f);
    EXPECT_FLOAT_EQ(body.GetMass(), 6.0f);
}

TEST_F(PhysicsWorldTest, ColliderMaterialComesFromTheColliderTheBodyTheSettingsOrTheBuiltInValues)
{
    // The three materials differ from one another and from the built-in 0.4 and 0 in both values,
    // so the fixture's numbers tell which source was used.
    PhysicsMaterial2D& own = MakeReset<PhysicsMaterial2D>();
    own.SetFriction(0.9f);
    own.SetBounciness(0.2f);
    PhysicsMaterial2D& bodys = MakeReset<PhysicsMaterial2D>();
    bodys.SetFriction(0.3f);
    bodys.SetBounciness(0.7f);
    PhysicsMaterial2D& defaults = MakeReset<PhysicsMaterial2D>();
    defaults.SetFriction(0.1f);
    defaults.SetBounciness(0.5f);
    struct Case
    {
        const char* name;
        PhysicsMaterial2D* collider;
        PhysicsMaterial2D* body;
        PhysicsMaterial2D* settings;
        float friction, bounciness;
    };
    // Each row takes away the source that won the row before, which walks the order of precedence
    // from the collider down to the built-in values.
    const Case cases[] = {
        {"all three: the collider's", &own, &bodys, &defaults, 0.9f, 0.2f},
        {"body and settings: the body's", nullptr, &bodys, &defaults, 0.3f, 0.7f},
        {"the settings' alone", nullptr, nullptr, &defaults, 0.1f, 0.5f},
        {"none: 0.4 and 0", nullptr, nullptr, nullptr, 0.4f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Settings->SetDefaultMaterial(PPtr<PhysicsMaterial2D>(c.settings));
        GameObject& object = MakeDynamicBox(c.name, 0, 0);
        // Both materials are set after the object has its shapes, so the setters must reach
        // existing fixtures. The fixture is fetched after the last setter, so a rebuild on the way
        // could not leave a stale reference.
        RigidbodyOf(object).SetMaterial(PPtr<PhysicsMaterial2D>(c.body));
        ColliderOf(object).SetMaterial(PPtr<PhysicsMaterial2D>(c.collider));
        const b2Fixture& fixture = *ColliderOf(object).GetFixtures()[0];
        EXPECT_FLOAT_EQ(fixture.GetFriction(), c.friction);
        EXPECT_FLOAT_EQ(fixture.GetRestitution(), c.bounciness);
        DestroyMadeObjects();
    }
    m_Settings->SetDefaultMaterial(PPtr<PhysicsMaterial2D>());
}

TEST_F(PhysicsWorldTest, TouchingMaterialsMixAsTheWorldDoesWhenTheyChange)
{
    PhysicsMaterial2D& rough = MakeReset<PhysicsMaterial2D>();
    rough.SetFriction(0.9f);
    rough.SetBounciness(0.1f);
    PhysicsMaterial2D& smooth = MakeReset<PhysicsMaterial2D>();
    smooth.SetFriction(0.4f);
    smooth.SetBounciness(0.8f);
    PhysicsMaterial2D& ice = MakeReset<PhysicsMaterial2D>();
    ice.SetFriction(0.0f);
    GameObject& ground = MakeGround();
    // The box has a half height of 0.5, so at 0.45 it starts 0.05 deep in the ground and touches
    // from the first step, without waiting for a fall.
    GameObject& box = MakeDynamicBox("box", 0, 0.45f);
    ColliderOf(ground).SetMaterial(PPtr<PhysicsMaterial2D>(&rough));
    ColliderOf(box).SetMaterial(PPtr<PhysicsMaterial2D>(&smooth));
    Simulate(2);
    // The ground is the box's only neighbour, so the head of the contact list is the contact
    // between the two.
    b2ContactEdge* edge = RigidbodyOf(box).GetBody()->GetContactList();
    ASSERT_NE(edge, nullptr);
    ASSERT_TRUE(edge->contact->IsTouching());
    EXPECT_NEAR(edge->contact->GetFriction(), 0.6f, 1e-6f) << "sqrt(0.4 x 0.9)";
    EXPECT_FLOAT_EQ(edge->contact->GetRestitution(), 0.8f) << "the larger bounciness";
    // A material changed while touching reaches the touching contact at once.
    ColliderOf(box).SetMaterial(PPtr<PhysicsMaterial2D>(&ice));
    EXPECT_FLOAT_EQ(edge->contact->GetFriction(), 0.0f) << "friction 0 makes the contact frictionless";
    // The ice keeps the bounciness it was reset with, and the larger of the two values wins, so
    // the ground's 0.1 is left. The same contact is read without another step: its mixed values
    // must be updated in place.
    EXPECT_FLOAT_EQ(edge->contact->GetRestitution(), 0.1f);
}

TEST_F(PhysicsWorldTest, WorldFilterFollowsTheLayerMatrixTheEnabledFlagsAndIgnoredPairs)
{
    GameObject& first = MakeDynamicBox("first", 0, 0);
    GameObject& second = MakeDynamicBox("second", 0.5f, 0);
    GameObject& still = MakeColliderObject("still", 0, 2, TestBox{});
    // These pointers are fetched once and used by all the cases, so no case may rebuild the
    // shapes. That is why the disabling cases name Behaviour::SetEnabled explicitly: the flag
    // changes without going through an override in the collider.
    b2Fixture* a = ColliderOf(first).GetFixtures()[0];
    b2Fixture* b = ColliderOf(second).GetFixtures()[0];
    b2Fixture* c = ColliderOf(still).GetFixtures()[0];
    WorldContactFilter2D& filter = *DefaultScene().GetContactFilter();
    // One word for each layer and one bit in it for each other layer. The cases edit the matrix in
    // place and the filter must see the change at the next call, as no step runs in between.
    dynamic_array<uint32_t>& matrix = m_Settings->GetLayerCollisionMatrixForEditing();
    struct Case
    {
        const char* name;
        std::function<void()> set;
        std::function<void()> undo;
        bool collide;
    };
    // Each case undoes what it set, so the next one starts from layer 0, enabled colliders, a full
    // matrix and no ignored pair.
    const Case cases[] = {
        {"defaults", [] {}, [] {}, true},
        {"layers 8 and 9 that collide",
         [&]
         {
             first.SetLayer(8);
             second.SetLayer(9);
         },
         [&]
         {
             first.SetLayer(0);
             second.SetLayer(0);
         },
         true},
        {"layers 8 and 9 ignoring each other",
         [&]
         {
             first.SetLayer(8);
             second.SetLayer(9);
             // A pair of layers is stored twice, as bit 9 of word 8 and bit 8 of word 9. Clearing
             // only one would make the answer depend on which fixture comes first.
             matrix[8] &= ~(1u << 9);
             matrix[9] &= ~(1u << 8);
         },
         [&]
         {
             first.SetLayer(0);
             second.SetLayer(0);
             matrix[8] |= 1u << 9;
             matrix[9] |= 1u << 8;
         },
         false},
        {"a layer ignoring itself",
         [&]
         {
             first.SetLayer(4);
             second.SetLayer(4);
             // A layer against itself is a single bit on the diagonal, here bit 4 of word 4, so
             // there is no second half to clear.
             matrix[4] &= ~(1u << 4);
         },
         [&]
         {
             first.SetLayer(0);
             second.SetLayer(0);
             matrix[4] |= 1u << 4;
         },
         false},
        {"the first disabled", [&] { ColliderOf(first).Behaviour::SetEnabled(false); },
         [&] { ColliderOf(first).Behaviour::SetEnabled(true); }, false},
        {"the second disabled", [&] { ColliderOf(second).Behaviour::SetEnabled(false); },
         [&] { ColliderOf(second).Behaviour::SetEnabled(true); }, false},
        {"an ignored pair", [&] { DefaultScene().SetIgnoredPair(&ColliderOf(first), &ColliderOf(second), true); },
         [&] { DefaultScene().SetIgnoredPair(&ColliderOf(first), &ColliderOf(second), false); }, false},
        {"an ignored pair given the other way round",
         [&] { DefaultScene().SetIgnoredPair(&ColliderOf(second), &ColliderOf(first), true); },
         [&] { DefaultScene().SetIgnoredPair(&ColliderOf(first), &ColliderOf(second), false); }, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        k.set();
        // The filter is asked directly and not through a step, so the boxes' positions and any
        // contacts they have do not affect the answer.
        EXPECT_EQ(filter.ShouldCollide(a, b), k.collide);
        EXPECT_EQ(filter.ShouldCollide(b, a), k.collide) << "either way round";
        k.undo();
    }
    // Static against kinematic never touches, unless a shape is a sensor or the kinematic body asks for
    // full contacts.
    GameObject& mover = MakeColliderObject("mover", 0, 2, TestBox{}, false, &kKinematic);
    b2Fixture* d = ColliderOf(mover).GetFixtures()[0];
    EXPECT_FALSE(filter.ShouldCollide(c, d));
    // The same fixture pointer is used before and after, so the filter has to read this setting
    // from the body at the time of the call.
    RigidbodyOf(mover).SetUseFullKinematicContacts(true);
    EXPECT_TRUE(filter.ShouldCollide(c, d));
    RigidbodyOf(mover).SetUseFullKinematicContacts(false);
    // Set directly on the Box2D fixture, so the filter must look at the fixture's sensor flag and
    // not just at the collider's trigger setting.
    d->SetSensor(true);
    EXPECT_TRUE(filter.ShouldCollide(d, c));
}

TEST_F(PhysicsWorldTest, ColliderFollowsItsTransformAndItsParentThroughTheManager)
{
    GameObject& parent = MakeObject("parent", 0, 0);
    parent.SetActive(false);
    AddComponent(parent, Rigidbody2D::GetTypeStatic());
    parent.SetActive(true);
    // Without gravity the parent moves only by the velocity given below, and the build count is
    // not mixed up with a fall.
    RigidbodyOf(parent).SetGravityScale(0.0f);
    GameObject& child = MakeColliderObject("child", 1, 0, TestBox{}, false, nullptr, &parent);
    TestCollider2D& collider = ColliderOf(child);
    ASSERT_EQ(collider.GetAttachedRigidbody(false), &RigidbodyOf(parent));
    int builds = collider.m_Builds;
    // The parent's body moving by physics moves nothing in the child's frame.
    RigidbodyOf(parent).SetVelocity(Vector2f(1, 0));
    // Moving bodies write their pose back to the transforms, which also moves the child in the
    // world. Treating that as an edit by hand would rebuild the child's shapes at each step.
    Simulate(5);
    EXPECT_EQ(collider.m_Builds, builds);
    // The child moved by hand builds its shapes in the new place.
    child.QueryTransform()->SetLocalPosition(Vector3f(3, 0, 0));
    Simulate(1);
    // Exactly one build: the child's own move is told apart from the parent's motion, which goes
    // on during this step.
    EXPECT_EQ(collider.m_Builds, builds + 1);
    // The centre is the new local position, x = 3. The distance the parent has covered does not
    // appear, as these points are in its body's frame.
    ExpectVertices(*collider.GetFixtures()[0], {{2.5f, -0.5f}, {3.5f, -0.5f}, {3.5f, 0.5f}, {2.5f, 0.5f}});
    // Taken out from under the parent, it goes to the ground body; put back, to the parent's body.
    child.QueryTransform()->SetParent(nullptr, Transform::SetParentMode::WorldPositionStays);
    Simulate(1);
    EXPECT_EQ(collider.GetFixtures()[0]->GetBody(), DefaultScene().GetGroundBody());
    child.QueryTransform()->SetParent(parent.QueryTransform(), Transform::SetParentMode::WorldPositionStays);
    // The change of parent is followed up by the manager, so a step runs before the attached body
    // is checked.
    Simulate(1);
    EXPECT_EQ(collider.GetAttachedRigidbody(false), &RigidbodyOf(parent));
    // The lookup answers with the object of the rigid body when there is one, and with the
    // collider's own object otherwise, as the ground shows. ID 0 and the ID of an object that is
    // not a collider give null.
    EXPECT_EQ(Manager().GetColliderGameObject(collider.GetInstanceID()), &parent) << "its rigid body's game object";
    EXPECT_EQ(Manager().GetColliderGameObject(ColliderOf(MakeGround()).GetInstanceID())->GetName(),
              std::string("ground"));
    EXPECT_EQ(Manager().GetColliderGameObject(0), nullptr);
    EXPECT_EQ(Manager().GetColliderGameObject(RigidbodyOf(parent).GetInstanceID()), nullptr) << "not a collider";
}

TEST_F(PhysicsWorldTest, ColliderOverlapPointAndTheTouchingBodiesItWakes)
{
    GameObject& ground = MakeGround();
    GameObject& box = MakeDynamicBox("box", 0, 0.5f);
    // The box starts exactly at rest on the ground, so these steps give Box2D the quiet time it
    // needs before it puts a body to sleep.
    Simulate(60);
    ASSERT_TRUE(RigidbodyOf(box).IsSleeping()) << "settled";
    // The box covers x from -0.5 to 0.5 and y from 0 to 1, so y = 0.6 is inside and y = 1.6 is
    // above it.
    EXPECT_TRUE(ColliderOf(box).OverlapPoint(Vector2f(0.2f, 0.6f)));
    EXPECT_FALSE(ColliderOf(box).OverlapPoint(Vector2f(0.2f, 1.6f)));
    EXPECT_TRUE(ColliderOf(ground).OverlapPoint(Vector2f(5, -0.5f)));
    // Called on the static ground, which does not sleep itself: the call has to go through the
    // contacts to reach the box on the other side.
    ColliderOf(ground).WakeTouchingBodies();
    EXPECT_FALSE(RigidbodyOf(box).IsSleeping());
}

TEST_F(PhysicsWorldTest, NewVelocityThresholdReachesFixturesAndTouchingContacts)
{
    MakeGround();
    GameObject& box = MakeDynamicBox("box", 0, 0.45f);
    Simulate(1);
    // This reference is read again after the change, so the threshold has to be set on the
    // existing fixture. A rebuild would leave the reference pointing at freed memory.
    const b2Fixture& fixture = *ColliderOf(box).GetFixtures()[0];
    EXPECT_FLOAT_EQ(fixture.GetRestitutionThreshold(), 1.0f);
    m_Settings->SetVelocityThreshold(3.0f);
    m_Settings->UpdateSolverTunables();
    EXPECT_FLOAT_EQ(fixture.GetRestitutionThreshold(), 3.0f);
    // Box2D mixes the threshold into a contact when it creates the contact, so changing the
    // fixtures alone would leave boxes that already touch on the old value.
    const b2Contact* contact = RigidbodyOf(box).GetBody()->GetContactList()->contact;
    EXPECT_FLOAT_EQ(contact->GetRestitutionThreshold(), 3.0f);
    // Made after the change, it must get the new value as its fixture is built, without another
    // update of the tunables.
    GameObject& later = MakeDynamicBox("later", 3, 0.45f);
    EXPECT_FLOAT_EQ(ColliderOf(later).GetFixtures()[0]->GetRestitutionThreshold(), 3.0f);
}

TEST_F(PhysicsWorldTest, ColliderRefusesBadInputAndRebuildsAskedForInsideAStepWithoutAnAbort)
{
    GameObject& ground = MakeGround();
    GameObject& box = MakeDynamicBox("box", 0, 0.6f);
    TestCollider2D& collider = ColliderOf(box);
    // Emptied so that the entries looked for below can come only from the calls that follow.
    m_Log.Clear();
    collider.SetDensity(kNotANumber);
    EXPECT_FLOAT_EQ(collider.GetDensity(), 1.0f);
    EXPECT_EQ(InstanceIDOfEntry("a density that is not a number"), collider.GetInstanceID());
    collider.SetOffset(Vector2f(kInfinity, 0));
    EXPECT_EQ(collider.GetOffset(), Vector2f(0, 0));
    EXPECT_EQ(CountEntries("an offset that is not a number"), 1);
    // A box with no area builds nothing (and asserts nowhere).
    collider.m_Boxes = {TestBox{0.0f, 0.5f, 0.0f, 0.0f}};
    // The boxes were swapped directly in the member, which builds nothing. An offset change above
    // the tolerance forces the build, and going back to (0, 0) below forces the next one for the
    // same reason.
    collider.SetOffset(Vector2f(0.01f, 0));
    EXPECT_FALSE(collider.HasShapes());
    collider.m_Boxes = {TestBox{}};
    collider.SetOffset(Vector2f(0, 0));
    ASSERT_TRUE(collider.HasShapes());

    GameObject& doomed = MakeColliderObject("doomed", 5, 0, TestBox{});
    const int32_t doomedID = ColliderOf(doomed).GetInstanceID();
    const int builds = collider.m_Builds;
    // The calls below run from a contact callback, while the world is locked. Box2D asserts if
    // fixtures are created or destroyed then, so each call has to be refused with a log entry
    // before it gets that far.
    CallingListener listener(
        [&]
        {
            // Destroyed inside the step, it leaves its fixture behind without itself.
            DestroyObjectHighLevel(&ColliderOf(doomed));
            collider.SetOffset(Vector2f(0.25f, 0.0f));
            collider.SetIsTrigger(true);
            collider.SetEnabled(false);
            collider.RecreateShapes(nullptr);
            ColliderOf(ground).Refilter();
            RigidbodyOf(box).SetBodyType(RigidbodyType2D::Kinematic);
        });
    // Set straight on the Box2D world. The listener is a local object, so it is taken off again
    // after the steps and the world does not keep a pointer to it beyond this test.
    DefaultScene().GetWorld()->SetContactListener(&listener);
    m_Log.Clear();
    // The box starts at 0.6, a gap of 0.1 above the ground, so the contact begins during these
    // steps and not while the objects are being made.
    EXPECT_TRUE(Simulate(30));
    DefaultScene().GetWorld()->SetContactListener(nullptr);
    ASSERT_EQ(listener.m_Calls, 1) << "they touched";
    EXPECT_GE(CountEntries("while the 2D physics world is stepping"), 5) << LogText();
    EXPECT_EQ(InstanceIDOfEntry("'offset' cannot run"), collider.GetInstanceID());
    // A refused setter must not keep the new value either. If the offset were stored without a
    // build, the collider would report a shape that the world does not have.
    EXPECT_EQ(collider.m_Builds, builds);
    EXPECT_EQ(collider.GetOffset(), Vector2f(0, 0));
    EXPECT_FALSE(collider.GetIsTrigger());
    EXPECT_TRUE(collider.GetEnabled());
    EXPECT_TRUE(collider.HasShapes());
    // The collider object is really gone, although its shapes could not be taken out of the locked
    // world. The fixture left behind must therefore no longer point to it.
    EXPECT_EQ(FindLiveObject(doomedID), nullptr);
    EXPECT_EQ(InstanceIDOfEntry("'DestroyShapes' cannot run"), doomedID);
    // Colliders without a rigid body share the ground body, so the walk also meets the ground's
    // own fixture. An owner pointer of 0 marks the one whose collider was destroyed.
    int disowned = 0;
    for (b2Fixture* fixture = DefaultScene().GetGroundBody()->GetFixtureList(); fixture != nullptr;
         fixture = fixture->GetNext())
        disowned += fixture->GetUserData().pointer == 0 ? 1 : 0;
    EXPECT_EQ(disowned, 1) << "the destroyed collider's fixture stays, touching nothing";
    // More steps with the ownerless fixture still in the world: code that reads a fixture's owner
    // has to accept 0.
    EXPECT_TRUE(Simulate(5)) << "and nothing reads the freed collider";
}

TEST_F(PhysicsWorldTest, ColliderBaseLeavesOutShapesItChecksAndFailsAndTrustsABuildersCheckedShapes)
{
    // A unit box and two unchecked circles, one of radius 0, which Box2D's checks refuse.
    struct Case
    {
        ShapeCheck2D check;
        size_t fixtures;
    };
    // Checked by the base, the circle of radius 0 is dropped and the box and the good circle
    // remain, which makes 2. Checked by the builder, the base takes the shapes as they come, which
    // makes 3.
    const Case cases[] = {{ShapeCheck2D::ByBase, 2u}, {ShapeCheck2D::ByBuilder, 3u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.check));
        TestCollider2D& collider = ColliderOf(MakeColliderObject("shapes", 0, 0, TestBox{}));
        collider.m_CircleRadii = {0.5f, 0.0f};
        collider.m_ShapeCheck = c.check;
        // The radii and the check mode are written straight into the members, so the shapes must
        // be asked for again explicitly.
        collider.RecreateShapes(nullptr);
        ASSERT_EQ(collider.GetFixtures().size(), c.fixtures);
        EXPECT_EQ(collider.GetFixtures()[0]->GetType(), b2Shape::e_polygon);
        // The bad circle is second in the list, so the good one sits at index 1 in both cases. A
        // skipped shape leaves no gap and does not stop the others.
        EXPECT_FLOAT_EQ(collider.GetFixtures()[1]->GetShape()->m_radius, 0.5f);
    }
}

TEST_F(PhysicsWorldTest, CollidersLeaveADestroyedSceneAndAreDestroyedSafelyAfterIt)
{
    GameObject& box = MakeDynamicBox("box", 0, 0);
    GameObject& piece = MakeColliderObject("piece", 3, 0, TestBox{});
    m_Log.Clear();
    const int32_t handle = Manager().GetDefaultPhysicsScene();
    // The colliders outlive the scene here. Their fixtures are freed with the world, so they must
    // have let go of them by the time this returns, or the later destruction would use freed
    // memory.
    Manager().DestroyPhysicsScene(handle);
    EXPECT_FALSE(ColliderOf(box).HasShapes());
    EXPECT_FALSE(ColliderOf(piece).HasShapes());
    EXPECT_EQ(ColliderOf(piece).GetPhysicsScene(), nullptr);
    // Destroys a collider that was on the ground body and then one with its own rigid body, so
    // both kinds go through their clean-up with no scene to turn to.
    DestroyObjectHighLevel(&piece);
    DestroyObjectHighLevel(&box);
}
} // namespace Physics2DTests
