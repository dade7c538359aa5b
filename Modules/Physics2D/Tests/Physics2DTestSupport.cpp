/*
 * Holds the shared machinery behind the physics tests, from process-wide startup down to single
 * shapes. A global test environment registers the test classes and starts the object model once,
 * before the tests run. PhysicsWorldTest then builds a fresh world in SetUp, and its Make and Add
 * helpers fill that world with objects whose instance IDs are kept for teardown. File-level and
 * static state links engine callbacks to the running test: the recording hooks write through
 * s_Record, and joint breaks reach s_OnBreak.
 */
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Modules/Physics2D/Tests/OutlineTestSupport.h"

#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Input/TimeManager.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>
#include <box2d/b2_polygon_shape.h>

#include <cstring>

namespace Physics2DTests
{
QUARN_IMPLEMENT_OBJECT(TestJoint2D, 951001, "", TypeFlags::None)

std::function<void(TestJoint2D&)> TestJoint2D::s_OnBreak;

namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        options.registerExtraClasses = &RegisterPhysics2DTestClasses;
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        GetMessageHandler().ResolveCallbacks();
    }
};
// Registered during static initialisation, so it is in place before main runs the tests.
// GoogleTest takes ownership of the environment and deletes it, so nothing here may.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// The hooks capture nothing, so this pointer is how they find the current fixture's record. It
// must be set before they are called.
ManagerRecord* s_Record = nullptr;

const Physics2DManagerHooks kRecordingHooks{
    [] { ++s_Record->initializeCalls; },
    [] { ++s_Record->cleanupCalls; },
    [](const Vector2f& gravity) { s_Record->gravities.push_back(gravity); },
    nullptr,
};

// The cast relies on InitializeClass registering this handler for TestJoint2D's own type. The
// count goes up before the callback, so s_OnBreak already sees the break it is told about.
void OnJointBreak(Object* receiver, int32_t, MessageData*)
{
    TestJoint2D& joint = *static_cast<TestJoint2D*>(receiver);
    ++joint.m_Breaks;
    if (TestJoint2D::s_OnBreak)
        TestJoint2D::s_OnBreak(joint);
}
} // namespace

void RegisterPhysics2DTestClasses()
{
    TestJoint2D::RegisterClass("Test");
    RegisterContactTestClasses();
    RegisterOutlineTestClasses();
}

void TestJoint2D::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kOnJointBreak2D, &OnJointBreak,
                                                kOnJointBreak2D.parameterType);
}

void TestJoint2D::PreDestroyCleanup()
{
    // The world is reached through the joint's own body, so no scene pointer is needed. After
    // ForgetBox2DJoint the pointer is null and this step is skipped, which prevents a second
    // destruction of the same Box2D joint.
    if (m_Joint != nullptr)
        m_Joint->GetBodyA()->GetWorld()->DestroyJoint(m_Joint);
    m_Joint = nullptr;
    m_JointNode.RemoveFromList();
    Super::PreDestroyCleanup();
}

void CountingStepMember::StepUpdate(double timeStep)
{
    // Count and time step are stored first, so onStep can read the values of the call it runs in.
    ++calls;
    lastStep = timeStep;
    if (onStep)
        onStep();
}

int32_t Physics2DTest::InstanceIDOfEntry(const char* text) const
{
    // The match is a case-sensitive substring search, and the earliest entry wins when several
    // contain the text.
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (std::strstr(entry.message.c_str(), text) != nullptr)
            return entry.instanceID;
    return -1;
}

int Physics2DTest::CountEntries(const char* text) const
{
    int count = 0;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        count += std::strstr(entry.message.c_str(), text) != nullptr ? 1 : 0;
    return count;
}

void Physics2DTest::InstallRecordingManager()
{
    s_Record = &m_Manager;
    SetPhysics2DManagerHooks(&kRecordingHooks);
}

void PhysicsWorldTest::SetUp()
{
    m_Settings = &MakeReset<Physics2DSettings>();
    m_Settings->SetGravity(Vector2f(0.0f, -10.0f));
    SetManagerInContext(kPhysics2DSettingsSlot, m_Settings);
    m_Time = &MakeLoose<TimeManager>();
    m_Time->Reset();
    m_Time->SetFixedDeltaTime(kStep);
    SetManagerInContext(kTimeManagerSlot, m_Time);
    StartPhysics2DModule();
    InitializePhysics2DManager();
    ContactRecorder2D::s_Events.clear();
    // Drops whatever setup logged, so a test's log counts start from zero.
    m_Log.Clear();
}

void PhysicsWorldTest::TearDown()
{
    // The static callbacks may hold references to a test's locals, so they are cleared before
    // destruction can trigger them.
    TestJoint2D::s_OnBreak = nullptr;
    ContactRecorder2D::s_OnEvent = nullptr;
    ContactRecorder2D::s_Events.clear();
    // Game objects go while the manager and its scene still exist, because their cleanup may touch
    // Box2D objects owned by that world. The settings and time manager go last, in the base
    // TearDown, after their slots have been emptied.
    DestroyMadeObjects();
    CleanupPhysics2DManager();
    StopPhysics2DModule();
    SetManagerInContext(kPhysics2DSettingsSlot, nullptr);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    Physics2DTest::TearDown();
}

void PhysicsWorldTest::DestroyMadeObjects()
{
    // Looking up IDs rather than keeping pointers lets a test destroy objects itself: those are no
    // longer found and are skipped. Reverse order takes a child made after its parent first.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = FindLiveObject(*it))
            DestroyObjectHighLevel(object);
    m_Objects.clear();
}

PhysicsManager2D& PhysicsWorldTest::Manager() const
{
    return *GetPhysicsManager2D();
}

PhysicsScene2D& PhysicsWorldTest::DefaultScene() const
{
    return *GetPhysicsManager2D()->GetDefaultScene();
}

GameObject& PhysicsWorldTest::MakeObject(const char* name, float x, float y, GameObject* parent)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject& gameObject = CreateGameObjectWithComponents(name, true, 0, components);
    m_Objects.push_back(gameObject.GetInstanceID());
    Transform& transform = *gameObject.QueryTransform();
    if (parent != nullptr)
        transform.SetParent(parent->QueryTransform(), Transform::SetParentMode::WorldPositionStays);
    // Set after parenting, so that the requested position is the last one applied.
    transform.SetPosition(Vector3f(x, y, 0.0f));
    return gameObject;
}

Rigidbody2D& PhysicsWorldTest::MakeBody(const char* name, float x, float y, RigidbodyType2D type, GameObject* parent,
                                        RigidbodyInterpolation2D interpolation)
{
    GameObject& gameObject = MakeObject(name, x, y, parent);
    gameObject.SetActive(false);
    Rigidbody2D& body = *static_cast<Rigidbody2D*>(AddComponent(gameObject, Rigidbody2D::GetTypeStatic()));
    body.SetBodyType(type);
    body.SetInterpolation(interpolation);
    gameObject.SetActive(true);
    return body;
}

b2Fixture* PhysicsWorldTest::AddBox(Rigidbody2D& body, float halfWidth, float halfHeight, float density, float centerX,
                                    float centerY)
{
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight, b2Vec2(centerX, centerY), 0.0f);
    b2FixtureDef definition;
    definition.shape = &box;
    // Made without density, so that Box2D does not compute (and check) a mass of its own; the body's
    // rules give the mass.
    definition.density = 0.0f;
    // CreateFixture clones the shape, so the local box may go out of scope afterwards.
    b2Fixture* fixture = body.GetBody()->CreateFixture(&definition);
    // Box2D's SetDensity leaves the body's mass unchanged, so the recalculation has to follow it.
    fixture->SetDensity(density);
    body.RecalculateMassData();
    return fixture;
}

b2Fixture* PhysicsWorldTest::AddGroundBox(PhysicsScene2D& scene, float x, float y, float halfWidth, float halfHeight)
{
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight, b2Vec2(x, y), 0.0f);
    return scene.GetGroundBody()->CreateFixture(&box, 0.0f);
}

TestCollider2D& PhysicsWorldTest::AddCollider(GameObject& gameObject, const TestBox& box, bool trigger)
{
    // Restores the caller's state instead of forcing the object active. MakeColliderObject depends
    // on this: its object stays inactive here and wakes only once the recorder is added too.
    const bool active = gameObject.IsSelfActive();
    gameObject.SetActive(false);
    TestCollider2D& collider = *static_cast<TestCollider2D*>(AddComponent(gameObject, TestCollider2D::GetTypeStatic()));
    collider.m_Boxes = {box};
    collider.SetIsTrigger(trigger);
    gameObject.SetActive(active);
    return collider;
}

GameObject& PhysicsWorldTest::MakeColliderObject(const char* name, float x, float y, const TestBox& box, bool trigger,
                                                 const RigidbodyType2D* type, GameObject* parent)
{
    GameObject& gameObject = MakeObject(name, x, y, parent);
    gameObject.SetActive(false);
    if (type != nullptr)
    {
        Rigidbody2D& body = *static_cast<Rigidbody2D*>(AddComponent(gameObject, Rigidbody2D::GetTypeStatic()));
        body.SetBodyType(*type);
    }
    AddCollider(gameObject, box, trigger);
    AddComponent(gameObject, ContactRecorder2D::GetTypeStatic());
    gameObject.SetActive(true);
    return gameObject;
}

GameObject& PhysicsWorldTest::MakeDynamicBox(const char* name, float x, float y, float halfWidth, float halfHeight)
{
    const RigidbodyType2D dynamic = RigidbodyType2D::Dynamic;
    return MakeColliderObject(name, x, y, TestBox{halfWidth, halfHeight, 0.0f, 0.0f}, false, &dynamic);
}

GameObject& PhysicsWorldTest::MakeGround(const char* name, float halfWidth)
{
    // With centre y at -0.5 and half height 0.5, the box spans y from -1 to 0. The default half
    // width of 10 covers x from -10 to 10.
    return MakeColliderObject(name, 0.0f, -0.5f, TestBox{halfWidth, 0.5f, 0.0f, 0.0f});
}

TestCollider2D& PhysicsWorldTest::ColliderOf(GameObject& gameObject)
{
    return *gameObject.QueryComponent<TestCollider2D>();
}

Rigidbody2D& PhysicsWorldTest::RigidbodyOf(GameObject& gameObject)
{
    // The object must have a rigid body; one made by MakeColliderObject without a type, such as
    // the ground, has none.
    return *gameObject.QueryComponent<Rigidbody2D>();
}

bool PhysicsWorldTest::Simulate(int steps, float step)
{
    bool all = true;
    for (int i = 0; i < steps; ++i)
        all = Manager().Simulate(&DefaultScene(), step) && all;
    return all;
}

Transform& TransformOf(Rigidbody2D& body)
{
    return *body.GetGameObject().QueryTransform();
}

uint32_t PhysicsWorldTest::StepsOf(const PhysicsScene2D& scene)
{
    // A scene without a contacts object reports 0 steps.
    return scene.GetContacts() != nullptr ? scene.GetContacts()->GetStepCount() : 0;
}
} // namespace Physics2DTests
