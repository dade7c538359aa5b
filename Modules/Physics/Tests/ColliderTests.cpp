// The collider base: which actor a collider's shape lands on, the shape's flags and filter records,
// layer and message changes, enabling, bounds, the single-collider ray cast and the non-finite pose.
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <limits>

namespace PhysicsTests
{
namespace
{
// Lets the case table below hold plain integers, which can be combined as constants.
physx::PxShapeFlags Flags(physx::PxU8 bits)
{
    return physx::PxShapeFlags(bits);
}
} // namespace

// Each case adds the bodies before the box, so the search made when the shape is created already
// sees them. The cases run from the nearest holder outwards: own object, parent, none.
TEST_F(BodyTest, ColliderAttachesToTheNearestActiveBodyOrItsOwnStaticActor)
{
    enum class Holder
    {
        Own,
        Parent,
        Static
    };
    struct Case
    {
        const char* name;
        bool bodyOnOwn;
        bool bodyOnParent;
        Holder expected;
    };
    const Case cases[] = {
        {"a body on its own object", true, true, Holder::Own},
        {"none there, an active one on the parent", false, true, Holder::Parent},
        {"no body anywhere", false, false, Holder::Static},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& parent = MakeObject("Parent", Vector3f(1, 5, 0));
        // The static case reads this position back from the actor unchanged, although the parent
        // sits at (1, 5, 0), so it is a world position.
        GameObject& own = MakeObject("Own", Vector3f(2, 3, 4), &parent);
        Rigidbody* parentBody = c.bodyOnParent ? &Add<Rigidbody>(parent) : nullptr;
        Rigidbody* ownBody = c.bodyOnOwn ? &Add<Rigidbody>(own) : nullptr;
        BoxCollider& box = Add<BoxCollider>(own);
        ASSERT_NE(box.GetShape(), nullptr);
        physx::PxRigidActor* actor = box.GetShape()->getActor();
        // In the first case both objects carry a body, and the nearer one has to win.
        Rigidbody* expected = c.expected == Holder::Own ? ownBody : (c.expected == Holder::Parent ? parentBody : nullptr);
        EXPECT_EQ(box.GetAttachedRigidbody(), expected);
        // The attachment stored on the collider and a fresh search must agree.
        EXPECT_EQ(box.FindAttachedRigidbody(nullptr), expected);
        if (expected != nullptr)
        {
            EXPECT_EQ(actor, expected->GetActor());
            // Compares the two low bits alone, so other bits in that word do not matter here.
            EXPECT_EQ(box.GetShape()->getSimulationFilterData().word2 & 3u, Collider::kBodyActor);
        }
        else
        {
            EXPECT_EQ(actor->getType(), physx::PxActorType::eRIGID_STATIC);
            // An actor made for a single collider carries no user data.
            EXPECT_EQ(actor->userData, nullptr);
            EXPECT_EQ(actor->getScene(), DefaultScene().GetKitScene());
            EXPECT_EQ(actor->getGlobalPose().p, physx::PxVec3(2, 3, 4));
            EXPECT_EQ(box.GetShape()->getSimulationFilterData().word2, Collider::kOwnStaticActor);
        }
        // Takes the child and the bodies with it, so the next case starts without them.
        DestroyObjectHighLevel(&parent);
    }
}

// Both objects have a body, but the nearer one belongs to an inactive object, so the search has to
// go on to the root.
TEST_F(BodyTest, BodyOfAnInactiveGameObjectIsPassedOverAndTheSearchGoesUp)
{
    GameObject& root = MakeObject("Root");
    Rigidbody& rootBody = Add<Rigidbody>(root);
    GameObject& own = MakeObject("Own", Vector3f(0, 0, 0), &root);
    Add<Rigidbody>(own);
    BoxCollider& box = Add<BoxCollider>(own);
    own.SetActive(false);
    // Deactivating the object released the shape; the search below walks the hierarchy and needs
    // none.
    EXPECT_EQ(box.GetShape(), nullptr);
    EXPECT_EQ(box.FindAttachedRigidbody(nullptr), &rootBody);
    // Passing a body leaves it out of the search. With the root's body ignored and the own one
    // inactive, nothing is left.
    EXPECT_EQ(box.FindAttachedRigidbody(&rootBody), nullptr) << "the skipped body counts as none";
}

// ReattachIfBodyChanged answers whether it had to move the shape. A false after each re-parenting
// shows that the hierarchy change had already done the work.
TEST_F(BodyTest, ReattachMovesTheShapeOnlyWhenReparentingChangesTheBody)
{
    GameObject& carrier = MakeObject("Carrier", Vector3f(0, 0, 0));
    Rigidbody& body = Add<Rigidbody>(carrier);
    GameObject& plain = MakeObject("Plain", Vector3f(5, 0, 0));
    GameObject& loose = MakeObject("Loose", Vector3f(1, 1, 1));
    SphereCollider& sphere = Add<SphereCollider>(loose);
    ASSERT_EQ(sphere.GetAttachedRigidbody(), nullptr);

    // Calls made by hand: the hierarchy dispatch calls the same operation on re-parenting.
    loose.QueryTransform()->SetParent(plain.QueryTransform());
    // The old and the new parent both lack a body, so the shape stays on its own static actor.
    EXPECT_EQ(sphere.GetAttachedRigidbody(), nullptr);
    EXPECT_FALSE(sphere.ReattachIfBodyChanged());

    loose.QueryTransform()->SetParent(carrier.QueryTransform());
    EXPECT_EQ(sphere.GetAttachedRigidbody(), &body) << "the hierarchy change moves the shape";
    EXPECT_EQ(sphere.GetShape()->getActor(), body.GetActor());
    // Re-parenting kept the world position, and the carrier sits at the origin, so the shape's
    // pose in the body is again (1, 1, 1).
    EXPECT_EQ(sphere.GetShape()->getLocalPose().p, physx::PxVec3(1, 1, 1));
    EXPECT_FALSE(sphere.ReattachIfBodyChanged());

    GameObject& other = MakeObject("Other carrier", Vector3f(0, 0, 0));
    Rigidbody& otherBody = Add<Rigidbody>(other);
    // The new parent is inactive while the sphere moves under it, so the sphere ends up with the
    // other body once the parent is switched on again.
    other.SetActive(false);
    loose.QueryTransform()->SetParent(other.QueryTransform());
    other.SetActive(true);
    EXPECT_EQ(sphere.GetAttachedRigidbody(), &otherBody);
    // Leaving a body for a parent without one has to bring the shape back to a static actor.
    loose.QueryTransform()->SetParent(plain.QueryTransform());
    EXPECT_EQ(sphere.GetAttachedRigidbody(), nullptr);
    EXPECT_FALSE(sphere.ReattachIfBodyChanged());
}

// Tests the flag rule as a plain function, with no scene: the flags before, the collider's state
// and its geometry give the flags after.
TEST(ColliderShapeFlags, TriggersNeverSimulateAndMeshesOnMovingBodiesOnlyAnswerQueries)
{
    using physx::PxGeometryType;
    using physx::PxShapeFlag;
    constexpr physx::PxU8 kSim = PxShapeFlag::eSIMULATION_SHAPE;
    constexpr physx::PxU8 kQuery = PxShapeFlag::eSCENE_QUERY_SHAPE;
    constexpr physx::PxU8 kTrigger = PxShapeFlag::eTRIGGER_SHAPE;
    constexpr physx::PxU8 kVisual = PxShapeFlag::eVISUALIZATION;
    struct Case
    {
        physx::PxU8 before;
        bool trigger;
        // True for a body moved by forces; false covers kinematic bodies and shapes without a
        // body.
        bool dynamicNonKinematic;
        PxGeometryType::Enum geometry;
        physx::PxU8 after;
    };
    // The first two rows turn a simulating shape into a trigger, the others turn a trigger back. A
    // triangle mesh or height field on a moving body is left with queries alone, while the same
    // mesh without one simulates again. The visualization bit passes through, set or not.
    const Case cases[] = {
        {kSim | kQuery | kVisual, true, false, PxGeometryType::eBOX, kQuery | kTrigger | kVisual},
        {kSim | kQuery, true, true, PxGeometryType::eSPHERE, kQuery | kTrigger},
        {kQuery | kTrigger | kVisual, false, false, PxGeometryType::eBOX, kSim | kQuery | kVisual},
        {kQuery | kTrigger, false, true, PxGeometryType::eTRIANGLEMESH, kQuery},
        {kQuery | kTrigger, false, true, PxGeometryType::eHEIGHTFIELD, kQuery},
        {kQuery | kTrigger, false, false, PxGeometryType::eTRIANGLEMESH, kSim | kQuery},
        {kQuery | kTrigger, false, true, PxGeometryType::eCAPSULE, kSim | kQuery},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "before " << int(c.before) << " trigger " << c.trigger << " geometry "
                                        << c.geometry);
        EXPECT_EQ(ColliderShapeFlags(Flags(c.before), c.trigger, c.dynamicNonKinematic, c.geometry).bits(), c.after);
    }
}

// Checks the same rule on a live shape in both directions. The whole mask is compared, so a flag
// left over from the earlier state would fail.
TEST_F(BodyTest, TriggerShapeAnswersQueriesAndTriggersButDoesNotSimulate)
{
    GameObject& gameObject = MakeObject("Trigger");
    BoxCollider& box = Add<BoxCollider>(gameObject);
    box.SetIsTrigger(true);
    EXPECT_EQ(box.GetShape()->getFlags().bits(),
              physx::PxShapeFlag::eSCENE_QUERY_SHAPE | physx::PxShapeFlag::eTRIGGER_SHAPE |
                  physx::PxShapeFlag::eVISUALIZATION);
    box.SetIsTrigger(false);
    EXPECT_EQ(box.GetShape()->getFlags().bits(),
              physx::PxShapeFlag::eSIMULATION_SHAPE | physx::PxShapeFlag::eSCENE_QUERY_SHAPE |
                  physx::PxShapeFlag::eVISUALIZATION);
}

// The expected words show that enter and exit ask for the same bits, and that stay adds 0x800 to
// them: 0x21400 against 0x21C00. Asking for enter besides stay adds nothing more, and trigger
// messages ask for none.
TEST_F(BodyTest, ReportBitsFollowTheCollisionMessagesTheGameObjectHandles)
{
    struct Case
    {
        const char* name;
        uint32_t mask;
        uint32_t bits;
    };
    const Case cases[] = {
        {"stay", MessageBit(kOnCollisionStay), 0x21C00},
        {"stay and enter", MessageBit(kOnCollisionStay) | MessageBit(kOnCollisionEnter), 0x21C00},
        {"enter", MessageBit(kOnCollisionEnter), 0x21400},
        {"exit", MessageBit(kOnCollisionExit), 0x21400},
        {"none", 0, 0},
        {"triggers only", MessageBit(kOnTriggerEnter), 0},
    };
    GameObject& gameObject = MakeObject("Reporter");
    // The layer shares word0 with the report bits, so the stay case expects 0x21C00 | 9, which is
    // 0x21C09. A rewrite of one part must keep the other.
    gameObject.SetLayer(9);
    MessageProbe& probe = Add<MessageProbe>(gameObject);
    BoxCollider& box = Add<BoxCollider>(gameObject);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        probe.m_Mask = c.mask;
        // The mask was set directly on the probe, so the game object has to be told to gather its
        // messages again before the shape can follow.
        gameObject.UpdateSupportedMessages();
        EXPECT_EQ(box.GetShape()->getSimulationFilterData().word0, 9u | c.bits);
        // A new shape computes them itself.
        box.SetEnabled(false);
        // Disabling dropped the shape, so this one is new and gets its words at creation and not
        // from a message update.
        box.SetEnabled(true);
        EXPECT_EQ(box.GetShape()->getSimulationFilterData().word0, 9u | c.bits);
        EXPECT_EQ(box.GetShape()->getQueryFilterData().word0, 9u | c.bits);
    }
}

// The handler sits on the carrier and the shape on a child without one, so the bits can only have
// come from the body's object. The layer still comes from the child: 4, giving 0x21404.
TEST_F(BodyTest, BodysShapesTakeTheReportBitsOfTheBodysAndTheCollidersObjects)
{
    GameObject& carrier = MakeObject("Carrier");
    MessageProbe& probe = Add<MessageProbe>(carrier);
    Add<Rigidbody>(carrier);
    GameObject& part = MakeObject("Part", Vector3f(0, 1, 0), &carrier);
    part.SetLayer(4);
    SphereCollider& sphere = Add<SphereCollider>(part);
    // The probe asks for no collision message yet, so the word is the bare layer.
    EXPECT_EQ(sphere.GetShape()->getSimulationFilterData().word0, 4u);
    probe.m_Mask = MessageBit(kOnCollisionEnter);
    carrier.UpdateSupportedMessages();
    EXPECT_EQ(sphere.GetShape()->getSimulationFilterData().word0, 0x21400u | 4u);
    // A shape made now takes the bits of the body's object too.
    sphere.Recreate();
    EXPECT_EQ(sphere.GetShape()->getSimulationFilterData().word0, 0x21400u | 4u);
    // Bits must also go away again; an update that merely added them would leave 0x21404 here.
    probe.m_Mask = 0;
    carrier.UpdateSupportedMessages();
    EXPECT_EQ(sphere.GetShape()->getSimulationFilterData().word0, 4u);
}

// The bits come from the probe's mask, set before the box is added, and have to survive the later
// layer change: 0x21C00 | 31 is 0x21C1F in both records.
TEST_F(BodyTest, LayerChangeRewritesTheLowByteOfBothRecordsAndKeepsTheReportBits)
{
    GameObject& gameObject = MakeObject("Layered");
    MessageProbe& probe = Add<MessageProbe>(gameObject);
    probe.m_Mask = MessageBit(kOnCollisionStay);
    BoxCollider& box = Add<BoxCollider>(gameObject);
    gameObject.SetLayer(31);
    const physx::PxFilterData simulation = box.GetShape()->getSimulationFilterData();
    const physx::PxFilterData query = box.GetShape()->getQueryFilterData();
    EXPECT_EQ(simulation.word0, 0x21C00u | 31u);
    EXPECT_EQ(query.word0, 0x21C00u | 31u);
    EXPECT_EQ(simulation.word2, Collider::kOwnStaticActor);
    // The kind of actor is noted in the simulation record alone; the query record leaves this word
    // at zero.
    EXPECT_EQ(query.word2, 0u);
    // The collider's pointer is split over word1 and word3, and both records must still lead back
    // to it after the rewrite.
    EXPECT_EQ(HitWordsToCollider(simulation.word1, simulation.word3), &box);
    EXPECT_EQ(HitWordsToCollider(query.word1, query.word3), &box);
}

TEST_F(BodyTest, DisablingReleasesTheShapeAndItsActorAndEnablingBuildsThemAgain)
{
    GameObject& gameObject = MakeObject("Toggled", Vector3f(0, 2, 0));
    SphereCollider& sphere = Add<SphereCollider>(gameObject);
    physx::PxScene& scene = *DefaultScene().GetKitScene();
    // Counted while the sphere's own static actor is in the scene, so disabling has to give one
    // less and enabling the same number again.
    const physx::PxU32 statics = scene.getNbActors(physx::PxActorTypeFlag::eRIGID_STATIC);
    ASSERT_TRUE(sphere.IsTransformInterestRegistered());
    sphere.SetEnabled(false);
    EXPECT_EQ(sphere.GetShape(), nullptr);
    EXPECT_EQ(sphere.GetPhysicsScene(), nullptr);
    // A collider without a shape has nothing to move, so it stops listening for transform changes.
    EXPECT_FALSE(sphere.IsTransformInterestRegistered());
    EXPECT_EQ(scene.getNbActors(physx::PxActorTypeFlag::eRIGID_STATIC), statics - 1);
    sphere.SetEnabled(true);
    ASSERT_NE(sphere.GetShape(), nullptr);
    EXPECT_TRUE(sphere.IsTransformInterestRegistered());
    EXPECT_EQ(scene.getNbActors(physx::PxActorTypeFlag::eRIGID_STATIC), statics);

    // Deactivating the whole object has to do the same as disabling the component.
    gameObject.SetActive(false);
    EXPECT_EQ(sphere.GetShape(), nullptr);
    gameObject.SetActive(true);
    EXPECT_NE(sphere.GetShape(), nullptr);
}

// The touch reports are pushed in by hand and processed without a simulation step, so the test
// does not depend on what PhysX would find.
TEST_F(BodyTest, TriggerPairsOfADisabledColliderEndWithoutAnExit)
{
    GameObject& inside = MakeObject("Inside");
    SphereCollider& sphere = Add<SphereCollider>(inside);
    GameObject& zoneObject = MakeObject("Zone");
    BoxCollider& zone = Add<BoxCollider>(zoneObject);
    zone.SetIsTrigger(true);
    GameObject& farObject = MakeObject("Far", Vector3f(10.0f, 0.0f, 0.0f));
    // The control pair: it shares the zone with the disabled sphere, so removing too much would
    // show here.
    SphereCollider& far = Add<SphereCollider>(farObject);
    PhysicsScene& scene = DefaultScene();
    scene.GetTriggerReports().push_back(TriggerReport{physx::PxPairFlag::eNOTIFY_TOUCH_FOUND, &zone, &sphere});
    scene.GetTriggerReports().push_back(TriggerReport{physx::PxPairFlag::eNOTIFY_TOUCH_FOUND, &zone, &far});
    scene.ProcessReports();
    ASSERT_EQ(scene.GetTriggerPairCount(), 2u);
    sphere.SetEnabled(false);
    // The pair is gone at once rather than marked as ended, so no exit can follow from it.
    EXPECT_EQ(scene.GetTriggerPairCount(), 1u);
    const TriggerPairKey kept{zone.GetShape(), far.GetShape()};
    // Asserted before the lookup below, because operator[] would insert a missing pair and hide
    // the failure.
    ASSERT_EQ(scene.GetTriggerEnterPairs().count(kept), 1u);
    EXPECT_FALSE(scene.GetTriggerEnterPairs()[kept].m_Ended);
}

// A disabled collider has no shape to measure, so its transform's position stands in for the
// centre.
TEST_F(BodyTest, BoundsOfAColliderWithoutAShapeAreItsPositionWithZeroExtents)
{
    GameObject& gameObject = MakeObject("Shapeless", Vector3f(3, -2, 7));
    BoxCollider& box = Add<BoxCollider>(gameObject);
    box.SetEnabled(false);
    Vector3f centre, extents;
    box.GetBounds(centre, extents);
    EXPECT_EQ(centre, Vector3f(3, -2, 7));
    EXPECT_EQ(extents, Vector3f(0, 0, 0));

    box.SetEnabled(true);
    box.SetSize(Vector3f(2, 4, 6));
    box.GetBounds(centre, extents);
    EXPECT_EQ(centre, Vector3f(3, -2, 7));
    // Extents are half sizes: (2, 4, 6) gives (1, 2, 3).
    EXPECT_EQ(extents, Vector3f(1, 2, 3));
}

TEST_F(BodyTest, RaycastWithInfiniteDistanceReachesFarShapesAndAHitAtZeroIsNone)
{
    // At 1e30 the sphere's radius of 0.5 is far below float precision, so the expected distance is
    // the same as that of the centre.
    GameObject& gameObject = MakeObject("Target", Vector3f(0, 0, 1.0e30f));
    SphereCollider& sphere = Add<SphereCollider>(gameObject);
    RaycastHit hit;
    const float infinity = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(sphere.Raycast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), infinity, hit));
    EXPECT_FLOAT_EQ(hit.m_Distance, 1.0e30f);
    EXPECT_EQ(hit.m_Collider, sphere.GetInstanceID());
    EXPECT_EQ(hit.m_FaceID, -1);
    // The limit falls short of the target by a factor of ten.
    EXPECT_FALSE(sphere.Raycast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1.0e29f, hit));

    gameObject.QueryTransform()->SetPosition(Vector3f(0, 0, 2));
    // SetPosition changes the transform; the actor follows once the transforms are synced, and a
    // cast before that would still look at the old place.
    m_Manager->SyncTransforms();
    ASSERT_TRUE(sphere.Raycast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 10.0f, hit));
    // The centre is at 2 and the radius 0.5, so the near surface lies at 1.5, which is also where
    // the next ray starts.
    EXPECT_FLOAT_EQ(hit.m_Distance, 1.5f);
    EXPECT_EQ(hit.m_Normal, Vector3f(0, 0, -1));
    EXPECT_FALSE(sphere.Raycast(Vector3f(0, 0, 1.5f), Vector3f(0, 0, 1), 10.0f, hit)) << "starts on the surface";
    EXPECT_FALSE(sphere.Raycast(Vector3f(0, 0, 2), Vector3f(0, 0, 1), 10.0f, hit)) << "starts inside";
    // Without a shape the cast has to answer false although the ray would pass through the
    // sphere's place.
    sphere.SetEnabled(false);
    EXPECT_FALSE(sphere.Raycast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 10.0f, hit));
}

TEST_F(BodyTest, DegenerateBodyPoseLogsTheNaNMessageWithTheHierarchyPath)
{
    // Turned by 45 degrees and that far out, the body's world-to-local translation overflows: the
    // collider's matrix in the body is infinity minus infinity.
    GameObject& carrier = MakeObject("Carrier", Vector3f(3e38f, 3e38f, 0));
    // Undoing the turn adds both coordinates: 0.7071 * (3e38 + 3e38) is about 4.2e38, above the
    // float maximum of about 3.4e38.
    carrier.QueryTransform()->SetRotation(Quaternionf(0, 0, 0.38268343f, 0.92387953f));
    Rigidbody& body = Add<Rigidbody>(carrier);
    GameObject& child = MakeObject("Wheel", Vector3f(3e38f, 3e38f, 0), &carrier);
    // Drops what making the objects may have logged, so the counts below belong to the collider.
    m_Log.Clear();
    SphereCollider& sphere = Add<SphereCollider>(child);
    ASSERT_NE(sphere.GetShape(), nullptr);
    EXPECT_EQ(sphere.GetAttachedRigidbody(), &body);
    // Once for each placing of the shape while the component is added (creation, then its fit).
    EXPECT_GE(CountEntries("Infinity or NaN floating point numbers appear when calculating the transform matrix for a "
                           "Collider. Scene hierarchy path \"Carrier/Wheel\""),
              1);
    // Equal counts mean that no such message was logged without the path.
    EXPECT_EQ(CountEntries("Infinity or NaN"), CountEntries("Scene hierarchy path \"Carrier/Wheel\""));
    const physx::PxTransform local = sphere.GetShape()->getLocalPose();
    // A matrix with such values must not reach PhysX, so the shape keeps the pose it was created
    // with.
    EXPECT_EQ(local.p, physx::PxVec3(0, 0, 0)) << "the identity pose stays";
    EXPECT_EQ(local.q.w, 1.0f);
}
TEST_F(BodyTest, ControllerHitsAreKeptOnlyForControllersWhoseObjectHandlesTheMessage)
{
    GameObject& listening = MakeObject("Listening");
    MessageProbe& probe = Add<MessageProbe>(listening);
    GameObject& deaf = MakeObject("Deaf");
    // Stands in as a component whose object does not handle the controller message.
    Rigidbody& deafComponent = Add<Rigidbody>(deaf);
    GameObject& wall = MakeObject("Wall");
    BoxCollider& box = Add<BoxCollider>(wall);
    physx::PxController heard;
    // User data is a void pointer, so the component is converted to the base type before it is
    // stored; a reader casting back to that base needs exactly that address.
    heard.setUserData(static_cast<Quarn::Component*>(&probe));
    physx::PxController ignored;
    ignored.setUserData(static_cast<Quarn::Component*>(&deafComponent));

    ControllerHitReport& report = GetControllerHitReport();
    // The report is shared, so records are cleared here and again at the end to keep this test and
    // later ones apart.
    report.GetRecords().clear();
    physx::PxControllerShapeHit hit;
    hit.shape = box.GetShape();
    // PhysX gives this position in doubles; the record holds it as floats.
    hit.worldPos = physx::PxExtendedVec3{1.0, 2.0, 3.0};
    hit.worldNormal = physx::PxVec3(0, 1, 0);
    hit.dir = physx::PxVec3(0, -1, 0);
    hit.length = 0.5f;
    hit.controller = &heard;
    report.onShapeHit(hit);
    // The same hit is sent again with just the controller changed, so the listener alone decides
    // whether it is kept.
    hit.controller = &ignored;
    report.onShapeHit(hit);
    // An obstacle hit leaves no record even for the listening controller, which the count of one
    // confirms.
    physx::PxControllerObstacleHit obstacle;
    obstacle.controller = &heard;
    report.onObstacleHit(obstacle);
    ASSERT_EQ(report.GetRecords().size(), 1u);
    const ControllerHitRecord& record = report.GetRecords()[0];
    EXPECT_EQ(record.m_Collider, &box);
    EXPECT_EQ(record.m_Point, Vector3f(1, 2, 3));
    EXPECT_EQ(record.m_Normal, Vector3f(0, 1, 0));
    EXPECT_EQ(record.m_MotionDirection, Vector3f(0, -1, 0));
    EXPECT_FLOAT_EQ(record.m_MotionLength, 0.5f);
    report.GetRecords().clear();
}
} // namespace PhysicsTests
