// Contact, trigger and joint-break messages: a box dropped on a ground box told on both sides until it
// is pushed off, trigger pairs with and without "OnTriggerStay" listeners (promotion, ending without
// exit), the filter shader's decisions, a found-and-lost pair, and broken joints.
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <algorithm>

namespace PhysicsTests
{
namespace
{
// Drops, pushes, overlaps and disconnects bodies, then compares the messages their game objects
// were sent with the expected lines. Probes put each message in the static list
// MessageProbe::s_Events, and Count and the tests read it back as "receiver message other". Since
// the list lives across steps, tests clear it between phases so that a check sees just its own
// phase. A few tests skip the simulation: they hand the scene a made-up contact pair or joint ID
// and call ProcessReports, or call the filter shader directly as a function.
int Count(const std::string& line)
{
    const std::vector<std::string> lines = MessageProbe::Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}
} // namespace

class ContactTest : public BodyTest
{
protected:
    // A static ground box 10 wide whose top is at y = 0.
    GameObject& MakeGround()
    {
        GameObject& ground = MakeObject("Ground", Vector3f(0.0f, -0.5f, 0.0f));
        // No Rigidbody is added, so this collider belongs to a static actor. Reports give a null
        // body for its side.
        Add<BoxCollider>(ground).SetSize(Vector3f(10.0f, 1.0f, 10.0f));
        return ground;
    }
    // A body named "Box" at the height whose unit box collider sits on a child "BoxShape".
    Rigidbody& MakeBox(float height)
    {
        GameObject& box = MakeObject("Box", Vector3f(0.0f, height, 0.0f));
        Rigidbody& body = Add<Rigidbody>(box);
        // The child is at the parent's height, so the collider has no offset from the body, and a
        // box resting on the ground has its body at y = 0.5. The separate name lets the expected
        // lines tell the body's object from the collider's.
        GameObject& shape = MakeObject("BoxShape", Vector3f(0.0f, height, 0.0f), &box);
        Add<BoxCollider>(shape);
        return body;
    }
};

TEST_F(ContactTest, ADroppedBoxLandsTellsBothSidesOnceStaysAtRestAndLeavesWhenPushedOffTheEdge)
{
    GameObject& ground = MakeGround();
    Rigidbody& body = MakeBox(5.0f);
    AddProbe(ground, {&kOnCollisionEnter, &kOnCollisionStay, &kOnCollisionExit});
    AddProbe(body.GetGameObject(), {&kOnCollisionEnter, &kOnCollisionStay, &kOnCollisionExit});

    int landedAt = -1;
    for (int step = 0; step < 250; ++step)
    {
        Simulate();
        // The check on landedAt keeps the first step at which the message shows, since the count
        // stays 1 for the rest of the loop.
        if (landedAt < 0 && Count("Box OnCollisionEnter Ground") == 1)
            landedAt = step;
    }
    // Five units under 9.81 fall in about a second (50 steps).
    EXPECT_GT(landedAt, 40);
    // More exactly, the centre falls 4.5 units, from 5 to 0.5, which takes sqrt(9 / 9.81), about
    // 0.96 seconds or 48 steps.
    EXPECT_LT(landedAt, 60);
    // The body's side through the body's object, the static side through the collider's; the child
    // holding the box collider hears nothing.
    EXPECT_EQ(Count("Box OnCollisionEnter Ground"), 1);
    EXPECT_EQ(Count("Ground OnCollisionEnter BoxShape"), 1);
    EXPECT_EQ(Count("Box OnCollisionExit Ground"), 0);
    // Landing near step 48 leaves about 200 steps on the ground, so 150 leaves a margin of some
    // fifty.
    EXPECT_GT(Count("Box OnCollisionStay Ground"), 150);
    // Equal counts mean that a stay told to one side was told to the other as well.
    EXPECT_EQ(Count("Box OnCollisionStay Ground"), Count("Ground OnCollisionStay BoxShape"));
    for (const ProbeEvent& event : MessageProbe::s_Events)
        EXPECT_NE(event.receiver, "BoxShape");
    // At rest on the ground's top.
    EXPECT_NEAR(body.GetPosition().y, 0.5f, 0.05f);
    EXPECT_LT(Magnitude(body.GetVelocity()), 0.05f);

    // From here the counts cover the push alone, without the landing.
    MessageProbe::s_Events.clear();
    // The ground ends at x = 5. At 30 units a second, 30 steps of 0.02 seconds would cover 18
    // units without friction, well past that edge.
    body.SetVelocity(Vector3f(30.0f, 0.0f, 0.0f));
    for (int step = 0; step < 30; ++step)
        Simulate();
    EXPECT_EQ(Count("Box OnCollisionExit Ground"), 1);
    EXPECT_EQ(Count("Ground OnCollisionExit BoxShape"), 1);
    // At rest the centre was at 0.5, so a height below 0 shows that the box left the ground and
    // did not just hop.
    EXPECT_LT(body.GetPosition().y, 0.0f);
}

TEST_F(ContactTest, ACollisionReportCarriesThePointsImpulseAndTheOtherSidesVelocity)
{
    GameObject& ground = MakeGround();
    // The box's underside starts 0.05 above the ground. At 2 units a second it sinks a little over
    // 0.04 in a step, so it lands in about two steps, within the five allowed below.
    Rigidbody& body = MakeBox(0.55f);
    AddProbe(ground, {&kOnCollisionEnter});
    body.SetVelocity(Vector3f(0.0f, -2.0f, 0.0f));
    ContactReport seen;
    std::vector<ContactReportPoint> points;
    Vector3f boxVelocity;
    MessageProbe::s_OnEvent = [&](const ProbeEvent& event) {
        // Copying the report copies the pointer m_Points but not the points behind it, so those
        // are copied on their own two lines below while the handler is still running.
        seen = *event.report;
        // Read inside the handler, so it is the body's velocity at the moment the message is sent.
        boxVelocity = body.GetVelocity();
        points.assign(event.report->m_Points, event.report->m_Points + event.report->m_PointCount);
    };
    // Ends at the first step that delivers points, so later steps can't overwrite the values
    // taken.
    for (int step = 0; step < 5 && points.empty(); ++step)
        Simulate();
    ASSERT_FALSE(points.empty());
    // Which actor the kit names first is its own business; the ground's side is told as its side.
    const bool boxFirst = seen.m_FirstBody == &body;
    // The ground has no Rigidbody, so its side carries a null body whichever place it takes.
    EXPECT_EQ(boxFirst ? seen.m_SecondBody : seen.m_FirstBody, nullptr);
    // The probe sits on the ground, so the side told is the ground's: index 1 when the box is
    // first, otherwise 0.
    EXPECT_EQ(seen.m_Side, boxFirst ? 1 : 0);
    // With the box first: its velocity after the step minus the ground's none; the normal and the
    // impulse point from the ground towards the box.
    const float sign = boxFirst ? 1.0f : -1.0f;
    // With the box second the report holds the negated velocity. A box moving at (0, v, 0) is then
    // reported as (0, -v, 0), and multiplying by -1 gives its velocity back.
    EXPECT_TRUE(CompareApproximately(seen.m_RelativeVelocity * sign, boxVelocity, 1e-5f));
    EXPECT_GT(seen.m_Impulse.y * sign, 0.0f);
    for (const ContactReportPoint& point : points)
    {
        EXPECT_NEAR(point.m_Point.y, 0.0f, 0.05f);
        // After the sign is applied the normal points straight up, from the ground towards the
        // box, in both orders.
        EXPECT_NEAR(point.m_Normal.y * sign, 1.0f, 1e-3f);
        EXPECT_EQ(point.m_FirstCollider, seen.m_FirstCollider);
    }
}

TEST_F(ContactTest, APairFoundAndLostInOneStepIsEnteredThenExited)
{
    GameObject& ground = MakeGround();
    Rigidbody& body = MakeBox(0.5f);
    AddProbe(ground, {&kOnCollisionEnter, &kOnCollisionExit});
    AddProbe(body.GetGameObject(), {&kOnCollisionEnter, &kOnCollisionExit});
    Collider& groundCollider = *ground.QueryComponent<Collider>();
    // The box collider is on the child, so it is reached through the first child and not through
    // the body's object.
    Collider& boxCollider = *body.GetGameObject().QueryTransform()->GetChild(0).GetGameObject().QueryComponent<Collider>();
    physx::PxContactPairHeader header;
    // The box takes index 0 in both the actors and the shapes. The expected lines start with
    // "Box", the first side.
    header.actors[0] = body.GetActor();
    header.actors[1] = groundCollider.GetShape()->getActor();
    physx::PxContactPair pair;
    pair.shapes[0] = boxCollider.GetShape();
    pair.shapes[1] = groundCollider.GetShape();
    // Both events sit in one pair, which stands for a touch that began and ended within a single
    // step.
    pair.events = physx::PxPairFlags(static_cast<physx::PxU16>(ContactReport::kTouchFound | ContactReport::kTouchLost));
    DefaultScene().GetCallbackReceiver()->onContact(header, &pair, 1);
    // A pair whose shape went is dropped.
    pair.flags = physx::PxContactPairFlag::eREMOVED_SHAPE_1;
    DefaultScene().GetCallbackReceiver()->onContact(header, &pair, 1);
    // ProcessReports turns the gathered reports into messages. The list of contact reports is
    // expected to be empty afterwards.
    DefaultScene().ProcessReports();
    // The whole list is compared, so the order counts: both sides hear the enter before either
    // hears the exit. Had the second, removed pair been taken too, there would be more than these
    // four lines.
    EXPECT_EQ(MessageProbe::Lines(), (std::vector<std::string>{"Box OnCollisionEnter Ground", "Ground OnCollisionEnter BoxShape",
                                                                "Box OnCollisionExit Ground", "Ground OnCollisionExit BoxShape"}));
    EXPECT_TRUE(DefaultScene().GetContactReports().empty());
}

TEST_F(ContactTest, ABodyWithCollisionDetectionOffFallsThroughTheGround)
{
    GameObject& ground = MakeGround();
    Rigidbody& body = MakeBox(1.0f);
    AddProbe(ground, {&kOnCollisionEnter});
    body.SetDetectCollisions(false);
    // Sixty steps are about 1.2 seconds, or some 7 units of free fall from y = 1, so a body that
    // passes through is far below the limit of -2.
    for (int step = 0; step < 60; ++step)
        Simulate();
    EXPECT_LT(body.GetPosition().y, -2.0f);
    EXPECT_TRUE(MessageProbe::s_Events.empty());
}

// The filter shader's decision for two shapes' filter words.
struct FilterCase
{
    const char* name;
    // Goes with the first shape. The call below passes 0 as the second shape's attributes.
    physx::PxFilterObjectAttributes attributesA;
    physx::PxFilterData a;
    physx::PxFilterData b;
    bool suppressed;
    // Compared only when the pair isn't suppressed.
    physx::PxU16 pairFlags;
};

TEST_F(BodyTest, TheFilterShaderSuppressesOrFlagsPairsFromTheirWords)
{
    constexpr physx::PxU32 kDynamic = Collider::kBodyActor;
    constexpr physx::PxU32 kStatic = Collider::kOwnStaticActor;
    const physx::PxFilterObjectAttributes trigger = physx::PxFilterObjectFlag::eTRIGGER;
    // In these words the layer is in the low bits of word 0, with the requested pair flags shifted
    // 8 bits above it: 0x21C00 >> 8 is 0x21C, which comes back combined with 0x401. Word 2 holds
    // the actor kind and option bits. The last three cases show when 0x801 joins in: detection
    // mode 1 gets it against a static actor but not against a discrete dynamic one, while mode 2
    // gets it against a dynamic one too.
    const FilterCase cases[] = {
        {"two triangle meshes", 0, {0, 0, kStatic | Collider::kMeshGeometryBit, 0}, {0, 0, kDynamic | Collider::kMeshGeometryBit, 0}, true, 0},
        {"one triangle mesh", 0, {0, 0, kStatic | Collider::kMeshGeometryBit, 0}, {0, 0, kDynamic, 0}, false, 0x401},
        {"detection off", 0, {0, 0, kDynamic | Collider::kDetectCollisionsOffBit, 0}, {0, 0, kStatic, 0}, true, 0},
        {"detection off on the other", 0, {0, 0, kStatic, 0}, {0, 0, kDynamic | Collider::kDetectCollisionsOffBit, 0}, true, 0},
        {"stay asked", 0, {0x21C00, 0, kDynamic, 0}, {0, 0, kStatic, 0}, false, 0x21C | 0x401},
        {"enter asked on a trigger pair", trigger, {0x21400, 0, kStatic, 0}, {0, 0, kDynamic, 0}, false, 0x214 | 0x414},
        {"continuous against static", 0, {0, 0, kDynamic | CollisionDetectionBits(1), 0}, {0, 0, kStatic, 0}, false, 0x401 | 0x801},
        {"continuous against discrete dynamic", 0, {0, 0, kDynamic | CollisionDetectionBits(1), 0}, {0, 0, kDynamic, 0}, false, 0x401},
        {"continuous dynamic against dynamic", 0, {0, 0, kDynamic | CollisionDetectionBits(2), 0}, {0, 0, kDynamic, 0}, false, 0x401 | 0x801},
    };
    for (const FilterCase& c : cases)
    {
        // Declared inside the loop, so flags set for one case can't be taken for the result of the
        // next.
        physx::PxPairFlags flags;
        // The constant block is null with size 0, so the ignored layers set on m_Manager below
        // must reach the shader some other way.
        const physx::PxFilterFlags result = PhysicsFilterShader(c.attributesA, c.a, 0, c.b, flags, nullptr, 0);
        EXPECT_EQ(result.isSet(physx::PxFilterFlag::eSUPPRESS), c.suppressed) << c.name;
        if (!c.suppressed)
            EXPECT_EQ(flags.bits(), c.pairFlags) << c.name;
    }
    // Layers that ignore each other.
    m_Manager->SetIgnoreLayerCollision(3, 4, true);
    physx::PxPairFlags flags;
    EXPECT_TRUE(PhysicsFilterShader(0, {3, 0, kDynamic, 0}, 0, {4, 0, kStatic, 0}, flags, nullptr, 0)
                    .isSet(physx::PxFilterFlag::eSUPPRESS));
    // Layer 5 was not set to be ignored by layer 3, so this pair shows that the setting is made
    // per pair of layers and doesn't silence layer 3 as a whole.
    EXPECT_FALSE(PhysicsFilterShader(0, {3, 0, kDynamic, 0}, 0, {5, 0, kStatic, 0}, flags, nullptr, 0)
                     .isSet(physx::PxFilterFlag::eSUPPRESS));
}

// What happens to a trigger pair that began in the first step, by the second step's messages.
enum class TriggerAction
{
    None,
    AddStayHandler,
    DisableVisitor,
    DestroyVisitor,
};

struct TriggerCase
{
    const char* name;
    // Whether the zone handles stay messages before the first step. The visitor gets its handler
    // only through AddStayHandler.
    bool stayHandlerAtStart;
    TriggerAction action;
    // All lines of the step in the exact order, not just the ones that must be present.
    std::vector<std::string> firstStep;
    std::vector<std::string> secondStep;
};

TEST_F(ContactTest, TriggerPairsEnterStayOnlyWhereAHandlerListensAndEndWithoutExitWhenTheirColliderGoes)
{
    const std::vector<std::string> entered{"Zone OnTriggerEnter Visitor", "Visitor OnTriggerEnter Zone"};
    const std::vector<std::string> stayed{"Zone OnTriggerStay Visitor", "Visitor OnTriggerStay Zone"};
    // A tracked pair gets its enter and its first stay in the same step, enters first.
    std::vector<std::string> enteredAndStayed = entered;
    enteredAndStayed.insert(enteredAndStayed.end(), stayed.begin(), stayed.end());
    // A stay handler on one side is enough for both sides to be told: the first case puts it on
    // the zone, the third on the visitor. In the third case the pair began without one, yet the
    // second step sends stays, so a running pair is taken up when a handler appears.
    const TriggerCase cases[] = {
        {"stay-tracked from the start", true, TriggerAction::None, enteredAndStayed, stayed},
        {"no stay handler", false, TriggerAction::None, entered, {}},
        {"stay handler added later", false, TriggerAction::AddStayHandler, entered, stayed},
        {"visitor disabled inside", true, TriggerAction::DisableVisitor, enteredAndStayed, {}},
        {"visitor destroyed inside", false, TriggerAction::DestroyVisitor, entered, {}},
    };
    for (const TriggerCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& zone = MakeObject("Zone");
        BoxCollider& zoneBox = Add<BoxCollider>(zone);
        zoneBox.SetSize(Vector3f(4.0f, 4.0f, 4.0f));
        zoneBox.SetIsTrigger(true);
        GameObject& visitor = MakeObject("Visitor");
        Rigidbody& body = Add<Rigidbody>(visitor);
        // Without gravity the visitor stays inside the zone, so no exit can come from it falling
        // out.
        body.SetUseGravity(false);
        SphereCollider& sphere = Add<SphereCollider>(visitor);
        // The empty list declares no handled messages, but the probe still records the enters it
        // is sent.
        AddProbe(zone, {});
        AddProbe(visitor, {});
        if (c.stayHandlerAtStart)
            SetHandled(zone, {&kOnTriggerStay});

        Simulate();
        EXPECT_EQ(MessageProbe::Lines(), c.firstStep);
        MessageProbe::s_Events.clear();
        if (c.action == TriggerAction::AddStayHandler)
            SetHandled(visitor, {&kOnTriggerStay});
        else if (c.action == TriggerAction::DisableVisitor)
            sphere.SetEnabled(false);
        else if (c.action == TriggerAction::DestroyVisitor)
            DestroyObjectHighLevel(&sphere);
        Simulate();
        EXPECT_EQ(MessageProbe::Lines(), c.secondStep);
        // The second step is expected to be silent, so the count shows that the pair was really
        // removed and not merely kept without messages.
        if (c.action == TriggerAction::DisableVisitor || c.action == TriggerAction::DestroyVisitor)
            EXPECT_EQ(DefaultScene().GetTriggerPairCount(), 0u);
        MessageProbe::s_Events.clear();
        DestroyObjectHighLevel(&zone);
        DestroyObjectHighLevel(&visitor);
        // One more step lets the scene deal with the destroyed objects, and the clear after it
        // discards whatever that sends, so the next case starts from an empty list.
        Simulate();
        MessageProbe::s_Events.clear();
    }
}

TEST_F(ContactTest, AJointWithoutAKitJointHasNoForce)
{
    GameObject& gameObject = MakeObject("Hinge");
    Add<Rigidbody>(gameObject);
    TestJoint& joint = Add<TestJoint>(gameObject);
    // Started at 1 so that the zeros below must have been written by the call.
    Vector3f linear(1.0f, 1.0f, 1.0f);
    Vector3f angular(1.0f, 1.0f, 1.0f);
    joint.GetConstraintForce(linear, angular);
    EXPECT_EQ(linear, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(angular, Vector3f(0.0f, 0.0f, 0.0f));
    // A broken-joint report for it carries a force of 0.
    AddProbe(gameObject, {});
    // The list holds instance IDs, so a break can be queued by hand without any simulated joint.
    // ProcessReports then looks up the joint and tells its object.
    DefaultScene().GetBrokenJoints().push_back(joint.GetInstanceID());
    DefaultScene().ProcessReports();
    // An assertion that stops the test, since the next lines index the first event.
    ASSERT_EQ(MessageProbe::s_Events.size(), 1u);
    EXPECT_EQ(MessageProbe::s_Events[0].message, "OnJointBreak");
    EXPECT_EQ(MessageProbe::s_Events[0].force, 0.0f);
}

TEST_F(ContactTest, AJointPulledPastItsBreakForceBreaksOnceAndIsDestroyedEvenWhenItsHandlerDestroysItFirst)
{
    for (bool handlerDestroys : {false, true})
    {
        SCOPED_TRACE(handlerDestroys ? "the handler destroys the joint" : "the step destroys the joint");
        GameObject& gameObject = MakeObject("Hanging", Vector3f(0.0f, 3.0f, 0.0f));
        Rigidbody& body = Add<Rigidbody>(gameObject);
        body.SetMass(10.0f);
        Add<SphereCollider>(gameObject);
        TestJoint& joint = Add<TestJoint>(gameObject);
        AddProbe(gameObject, {});
        // Kept as an ID because the joint reference dangles once the joint is destroyed, while an
        // ID can still be looked up.
        const int32_t jointID = joint.GetInstanceID();
        // Holding ten units of mass against gravity takes about 98 newtons.
        ASSERT_TRUE(joint.Connect(50.0f, 1e9f));
        if (handlerDestroys)
            MessageProbe::s_OnEvent = [&](const ProbeEvent& event) {
                if (event.message == "OnJointBreak")
                    DestroyObjectHighLevel(FindLiveObject(jointID));
            };
        // More steps than the break needs, so a second message for the same joint would be counted
        // below.
        for (int step = 0; step < 5; ++step)
            Simulate();
        ASSERT_EQ(MessageProbe::s_Events.size(), 1u);
        EXPECT_EQ(MessageProbe::s_Events[0].message, "OnJointBreak");
        EXPECT_GT(MessageProbe::s_Events[0].force, 50.0f);
        EXPECT_EQ(FindLiveObject(jointID), nullptr);
        // The cut-off word matches "Error" as well as "error". In the pass where the handler
        // destroys the joint first, the step must get by without logging one.
        EXPECT_EQ(CountEntries("rror"), 0);
        // Free of the joint, the body falls.
        EXPECT_LT(body.GetPosition().y, 3.0f - 0.01f);
        // The handler captures this pass's jointID by reference, so it must be gone before the
        // pass ends.
        MessageProbe::s_OnEvent = nullptr;
        MessageProbe::s_Events.clear();
        DestroyObjectHighLevel(&gameObject);
    }
}
} // namespace PhysicsTests
