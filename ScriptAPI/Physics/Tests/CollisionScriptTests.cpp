// The script side of 3D collisions: a script behaviour receiving "OnCollisionEnter" through the
// engine's message dispatch, the Collision objects the physics module makes from a contact report,
// seen from each side, reused or new as the physics manager says, their contact arrays, and their
// layouts against the module's.
#include "Generated/PhysicsScriptingClassRows.h"
#include "Generated/Tests/ClassTableRowChecks.h"
#include "Modules/Physics/Generated/PhysicsScriptingClasses.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Modules/Physics/ScriptingCollision.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Physics/Collision.h"
#include "ScriptAPI/Physics/Tests/PhysicsTestScripts.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <cstddef>
#include <iterator>

namespace PhysicsScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;

// Builds a small world for each test: a box with a rigid body and a box collider, and a ground
// with a collider and no body. Tests either step the simulation and look at what a script listener
// received, or hand a made-up contact report to the physics module and inspect the script object
// it returns.
class CollisionScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    CollisionScriptTest() : ScriptAPIFixture({"QuarnEngine.PhysicsModule.dll", "PhysicsTests.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // The manager is made and put into its context slot before the first collider or body is
        // added, so the components are created with a physics manager in place. The slot does not
        // take over the cleanup: TearDown destroys the manager itself.
        m_Manager = Object::Produce<PhysicsManager>();
        m_Manager->Reset();
        SetManagerInContext(kPhysicsManagerSlot, m_Manager);
        GameObject& box = MakeGameObject("Box");
        m_Body = static_cast<Rigidbody*>(AddComponent(box, Rigidbody::GetTypeStatic()));
        m_BoxCollider = static_cast<Collider*>(AddComponent(box, BoxCollider::GetTypeStatic()));
        GameObject& ground = MakeGameObject("Ground");
        m_GroundCollider = static_cast<Collider*>(AddComponent(ground, BoxCollider::GetTypeStatic()));
    }
    void TearDown() override
    {
        // The reverse of SetUp. The base fixture goes down while the manager is still in its slot,
        // and the slot is emptied before the manager is destroyed, so it never points at a dead
        // object.
        ScriptAPIFixture::TearDown();
        SetManagerInContext(kPhysicsManagerSlot, nullptr);
        DestroySingleObject(m_Manager);
    }
    // The box (first) resting on the ground (second) with the given number of points.
    ContactReport MakeReport(size_t pointCount)
    {
        // The points live in the fixture and the report only points at them, so a report is good
        // until the next MakeReport call, which clears and refills the vector.
        m_Points.clear();
        for (size_t i = 0; i < pointCount; ++i)
        {
            ContactReportPoint point;
            point.m_FirstCollider = m_BoxCollider;
            point.m_SecondCollider = m_GroundCollider;
            // The x coordinate is the point's index, so a test can tell which point it was given:
            // index 2 lies at x = 2.
            point.m_Point = Vector3f(static_cast<float>(i), 0.0f, 0.0f);
            point.m_Normal = Vector3f(0.0f, 1.0f, 0.0f);
            point.m_Separation = -0.01f;
            m_Points.push_back(point);
        }
        // The report is written from the first collider's view: normals point up, the impulse is
        // +4 and the relative velocity is -2 in y. Only the first body is filled in, because the
        // ground has none. The side to be told is not set here; a test that depends on it sets
        // m_Side itself.
        ContactReport report;
        report.m_Events = ContactReport::kTouchFound;
        report.m_FirstBody = m_Body;
        report.m_FirstCollider = m_BoxCollider;
        report.m_SecondCollider = m_GroundCollider;
        report.m_Impulse = Vector3f(0.0f, 4.0f, 0.0f);
        report.m_RelativeVelocity = Vector3f(0.0f, -2.0f, 0.0f);
        report.m_PointCount = pointCount;
        report.m_Points = m_Points.data();
        return report;
    }
    Ref<QuarnEngine::Collision> Convert(const ContactReport& report)
    {
        // Takes the same module entry that turns a report into a script object, without running a
        // simulation, and casts the result to the typed script reference.
        return ScriptRuntime::Cast<QuarnEngine::Collision>(GetPhysicsModule()->CreateScriptCollision(report));
    }

    PhysicsManager* m_Manager = nullptr;
    Rigidbody* m_Body = nullptr;
    Collider* m_BoxCollider = nullptr;
    Collider* m_GroundCollider = nullptr;
    std::vector<ContactReportPoint> m_Points;
};

TEST_F(CollisionScriptTest, AScriptBehaviourGetsACollisionNamingTheGroundWhenItsBoxLands)
{
    // The ground of the fixture under a falling box that carries the script listener.
    m_GroundCollider->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
    // A height of 1 centred at y = -0.5 puts the ground's top face at y = 0, below the box, which
    // starts at y = 1.
    static_cast<BoxCollider*>(m_GroundCollider)->SetSize(Vector3f(10.0f, 1.0f, 10.0f));
    m_Body->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    m_Body->TeleportToTransform();
    const Ref<PhysicsTestScripts::CollisionListener> listener =
        WrapperOf<QuarnEngine::GameObject>(&m_Body->GetGameObject())->AddComponent<PhysicsTestScripts::CollisionListener>();
    // Stops at the first step that delivers an enter message, so the count of 1 below also says
    // that this step did not deliver two. The bound of 60 steps of 0.02, or 1.2 of simulated time,
    // keeps a missing message from hanging the test.
    for (int step = 0; step < 60 && listener->m_Enters == 0; ++step)
        m_Manager->Simulate(m_Manager->GetDefaultPhysicsSceneHandle(), 0.02f);
    EXPECT_EQ(listener->m_Enters, 1);
    EXPECT_EQ(listener->m_LastOther, m_GroundCollider->GetInstanceID());
    EXPECT_GT(listener->m_LastContactCount, 0);
    EXPECT_NEAR(listener->m_LastNormal.y, 1.0f, 1e-4f) << "towards the box";
    ASSERT_TRUE(listener->m_LastCollision);
    EXPECT_EQ(listener->m_LastCollision->m_Rigidbody, 0) << "the ground has no body";
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// A sphere dropped on a box: the point of its first contact, read through the contact array, lies
// on the box's top face under the sphere (the kit reports points on the pair's second shape, here the
// box, made after the ball; the fixture's own two are moved aside).
TEST_F(CollisionScriptTest, ASphereLandingOnABoxTouchesItsTopFace)
{
    // At x = 20 and x = -20 the fixture's own objects are well clear of the slab, which spans x
    // from -5 to 5. The box is also made kinematic so that gravity does not move it.
    m_Body->GetGameObject().QueryTransform()->SetPosition(Vector3f(20.0f, 0.0f, 0.0f));
    m_Body->SetIsKinematic(true);
    m_GroundCollider->GetGameObject().QueryTransform()->SetPosition(Vector3f(-20.0f, 0.0f, 0.0f));
    GameObject& ball = MakeGameObject("Ball");
    // The ball starts off the slab's centre in both x and z. It falls straight down, so the
    // contact is expected near (1, 0, -1); a point reported at the slab's centre would fail the x
    // and z checks.
    ball.QueryTransform()->SetPosition(Vector3f(1.0f, 2.0f, -1.0f));
    AddComponent(ball, Rigidbody::GetTypeStatic());
    AddComponent(ball, SphereCollider::GetTypeStatic());
    GameObject& slab = MakeGameObject("Slab");
    slab.QueryTransform()->SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
    BoxCollider& slabBox = *static_cast<BoxCollider*>(AddComponent(slab, BoxCollider::GetTypeStatic()));
    slabBox.SetSize(Vector3f(10.0f, 1.0f, 10.0f));
    const Ref<PhysicsTestScripts::CollisionListener> listener =
        WrapperOf<QuarnEngine::GameObject>(&ball)->AddComponent<PhysicsTestScripts::CollisionListener>();
    for (int step = 0; step < 120 && listener->m_Enters == 0; ++step)
        m_Manager->Simulate(m_Manager->GetDefaultPhysicsSceneHandle(), 0.02f);
    // Asserted rather than expected, since the fields read below mean nothing if no message came.
    ASSERT_EQ(listener->m_Enters, 1);
    EXPECT_EQ(listener->m_LastOther, slabBox.GetInstanceID());
    EXPECT_NEAR(listener->m_LastPoint.y, 0.0f, 0.02f) << "the top face";
    EXPECT_NEAR(listener->m_LastPoint.x, 1.0f, 0.05f);
    EXPECT_NEAR(listener->m_LastPoint.z, -1.0f, 0.05f);
}

// Runs one report through both sides, once without reuse and once with it. For side 0 the relative
// velocity changes sign (-2 becomes 2) and the normal stays at +1; for side 1 the velocity stays
// at -2 and the normal turns to -1. The two collider ids of a contact point swap along with the
// side.
TEST_F(CollisionScriptTest, ACollisionIsSeenFromTheSideBeingToldAndReusedOnlyWhenTheManagerSaysSo)
{
    ASSERT_NE(GetPhysicsModule(), nullptr);
    for (bool reuse : {false, true})
    {
        SCOPED_TRACE(reuse ? "reuse" : "no reuse");
        m_Manager->SetReuseCollisionCallbacks(reuse);
        ContactReport report = MakeReport(3);
        report.m_Side = 0;
        const Ref<QuarnEngine::Collision> forBox = Convert(report);
        ASSERT_TRUE(forBox);
        // The box is told: the ground is the other side, whose velocity minus the box's points up.
        EXPECT_EQ(forBox->m_Collider, m_GroundCollider->GetInstanceID());
        // An id of 0 is what a side without a rigid body gives; the box's side below gives the
        // body's instance id.
        EXPECT_EQ(forBox->m_Rigidbody, 0);
        EXPECT_EQ(forBox->get_relativeVelocity().y, 2.0f);
        EXPECT_EQ(forBox->get_impulse().y, 4.0f);
        EXPECT_EQ(forBox->get_contactCount(), 3);
        const QuarnEngine::ContactPoint point = forBox->GetContact(2);
        EXPECT_EQ(point.get_point().x, 2.0f);
        EXPECT_EQ(point.get_normal().y, 1.0f);
        EXPECT_EQ(point.m_ThisColliderInstanceID, m_BoxCollider->GetInstanceID());
        EXPECT_EQ(point.m_OtherColliderInstanceID, m_GroundCollider->GetInstanceID());
        EXPECT_EQ(point.get_separation(), -0.01f);
        // With three points the valid indices are 0 to 2, so 3 is the first one that must raise.
        EXPECT_EQ(RaisedBy([&] { forBox->GetContact(3); }).className, "IndexOutOfRangeException");

        // The same report is converted again with only the side changed, so each difference from
        // forBox comes from the side alone.
        report.m_Side = 1;
        const Ref<QuarnEngine::Collision> forGround = Convert(report);
        EXPECT_EQ(forGround->m_Collider, m_BoxCollider->GetInstanceID());
        EXPECT_EQ(forGround->m_Rigidbody, m_Body->GetInstanceID());
        EXPECT_EQ(forGround->get_relativeVelocity().y, -2.0f);
        EXPECT_EQ(forGround->GetContact(0).get_normal().y, -1.0f) << "normals point at the side told";
        EXPECT_EQ(forGround->GetContact(0).m_ThisColliderInstanceID, m_GroundCollider->GetInstanceID());
        // A kept Collision is overwritten by the next message with reuse, left as it was without.
        EXPECT_EQ(forGround.Get() == forBox.Get(), reuse);
        EXPECT_EQ(forBox->m_Collider, reuse ? m_BoxCollider->GetInstanceID() : m_GroundCollider->GetInstanceID());
    }
}

// With reuse the contact array is a buffer, not an exact list. Three points still give length 64,
// ten fit into the same array, and a hundred force a new one of length 100. A reader must
// therefore take the number of contacts from get_contactCount, not from the array's length.
TEST_F(CollisionScriptTest, TheSharedContactArrayStartsAtSixtyFourAndIsRemadeForALargerReport)
{
    m_Manager->SetReuseCollisionCallbacks(true);
    const Ref<QuarnEngine::Collision> first = Convert(MakeReport(3));
    ScriptingArrayPtr shared = reinterpret_cast<ScriptingArrayPtr>(first->m_ReusedContacts.Get());
    EXPECT_EQ(ScriptingArrayLength(shared), 64);
    Convert(MakeReport(10));
    // Reads the array through first again: under reuse the second conversion wrote to that same
    // Collision, so the pointer shows whether the array was replaced.
    EXPECT_EQ(reinterpret_cast<ScriptingArrayPtr>(first->m_ReusedContacts.Get()), shared);
    const Ref<QuarnEngine::Collision> large = Convert(MakeReport(100));
    EXPECT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(large->m_ReusedContacts.Get())), 100);
    EXPECT_EQ(large->get_contactCount(), 100);

    // Without reuse, an array of exactly the points.
    m_Manager->SetReuseCollisionCallbacks(false);
    const Ref<QuarnEngine::Collision> own = Convert(MakeReport(5));
    EXPECT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(own->m_ReusedContacts.Get())), 5);
}

// get_contacts makes an array of exactly the reported points, 3 here although the shared buffer
// holds 64, and keeps it in m_LegacyContacts. Later calls return that object until a new
// conversion empties the field.
TEST_F(CollisionScriptTest, ContactsAreCopiedOnceAtTheFirstAskAndTheSameArrayIsReturnedAfterwards)
{
    m_Manager->SetReuseCollisionCallbacks(true);
    const Ref<QuarnEngine::Collision> collision = Convert(MakeReport(3));
    const Ref<System::Array<QuarnEngine::ContactPoint>> contacts = collision->get_contacts();
    ASSERT_TRUE(contacts);
    EXPECT_EQ(contacts->Length(), 3);
    EXPECT_EQ((*contacts)[1].get_point().x, 1.0f);
    EXPECT_EQ(collision->get_contacts().Get(), contacts.Get());
    // The next message clears the copy of the reused object.
    Convert(MakeReport(2));
    EXPECT_FALSE(collision->m_LegacyContacts);
    EXPECT_EQ(collision->get_contacts()->Length(), 2);

    // Nulls both arrays by hand, leaving get_contacts with neither a kept copy to return nor a
    // buffer to copy from, which must raise instead of giving an empty array.
    QuarnEngine::Collision* raw = collision.Get();
    raw->m_ReusedContacts = nullptr;
    raw->m_LegacyContacts = nullptr;
    EXPECT_EQ(RaisedBy([&] { raw->get_contacts(); }).className, "ArgumentNullException");
}

// The script class and the module's field struct describe the same memory separately, so a field
// added, removed or moved in one must be matched in the other. Offsets of the script fields are
// measured from the end of the object header, because the module's struct starts there.
TEST_F(CollisionScriptTest, TheScriptLayoutsAreTheModules)
{
    const Ref<QuarnEngine::Collision> collision = Convert(MakeReport(1));
    const char* base = reinterpret_cast<const char*>(collision.Get()) + kScriptingObjectHeaderSize;
    EXPECT_EQ(reinterpret_cast<const char*>(&collision->m_Impulse) - base, offsetof(ScriptingCollisionFields, impulse));
    EXPECT_EQ(reinterpret_cast<const char*>(&collision->m_RelativeVelocity) - base,
              offsetof(ScriptingCollisionFields, relativeVelocity));
    EXPECT_EQ(reinterpret_cast<const char*>(&collision->m_Rigidbody) - base, offsetof(ScriptingCollisionFields, rigidbody));
    EXPECT_EQ(reinterpret_cast<const char*>(&collision->m_Collider) - base, offsetof(ScriptingCollisionFields, collider));
    EXPECT_EQ(reinterpret_cast<const char*>(&collision->m_ContactCount) - base,
              offsetof(ScriptingCollisionFields, contactCount));
    EXPECT_EQ(reinterpret_cast<const char*>(&collision->m_ReusedContacts) - base,
              offsetof(ScriptingCollisionFields, reusedContacts));
    EXPECT_EQ(reinterpret_cast<const char*>(&collision->m_LegacyContacts) - base,
              offsetof(ScriptingCollisionFields, legacyContacts));
    // Contact points sit in arrays, so their sizes must agree too; with a different size, elements
    // after the first would be read from the wrong place.
    EXPECT_EQ(sizeof(QuarnEngine::ContactPoint), sizeof(ScriptingContactPoint));
    EXPECT_EQ(offsetof(QuarnEngine::ContactPoint, m_OtherColliderInstanceID), offsetof(ScriptingContactPoint, otherCollider));
    const PhysicsScriptingClasses* classes = GetPhysicsScriptingClasses();
    ASSERT_NE(classes, nullptr);
    EXPECT_NE(classes->collision, nullptr);
    EXPECT_NE(classes->contactPoint, nullptr);
}

TEST_F(CollisionScriptTest, TheClassTableFindsEveryRowButTheControllerHitWithoutALogEntry)
{
    // The log is emptied and the table built again by hand, so the entries checked next come from
    // this build alone.
    m_Log.Clear();
    InitPhysicsScriptingClasses();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    const PhysicsScriptingClasses& table = *GetPhysicsScriptingClasses();
    ClassTableRowChecks::ExpectEveryRowFound(table, kPhysicsScriptingClassRows);
    // The row count is fixed on purpose: a class added to the table has to be accounted for here
    // and in the count of log entries in the test further down.
    EXPECT_EQ(std::size(kPhysicsScriptingClassRows), 9u);
    EXPECT_EQ(table.controllerColliderHit, nullptr) << "no script module defines it";
    EXPECT_EQ(table.collision, ScriptRuntime::ClassOf<QuarnEngine::Collision>());
    EXPECT_EQ(table.contactPoint, ScriptRuntime::ClassOf<QuarnEngine::ContactPoint>());
}

// Loads no script module of its own choosing, so the physics classes cannot be found and the table
// is built against missing types.
class PhysicsScriptingClassesWithoutImageTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

// The contact point and ray-cast hit stay silent, as does the controller hit no script module defines.
TEST_F(PhysicsScriptingClassesWithoutImageTest, EachRequiredColliderAndTheCollisionLogOnce)
{
    m_Log.Clear();
    InitPhysicsScriptingClasses();
    ClassTableRowChecks::ExpectOneFailurePerRequiredRow(*GetPhysicsScriptingClasses(), kPhysicsScriptingClassRows,
                                                        kPhysicsScriptingClassesAssembly, m_Log);
    // Nine rows less the three silent ones (contact point, ray-cast hit and controller hit) leave
    // six entries.
    EXPECT_EQ(m_Log.GetEntries().size(), 6u);
    m_Log.Clear();
    // The next use builds the table again through its accessor, over the next test's images.
    CleanupPhysicsScriptingClasses();
}
} // namespace PhysicsScriptTests
