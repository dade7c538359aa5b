/*
 * Starts the object model once for the test binary and gives each test its own objects, manager
 * and message record on top of one shared kit. The environment registers the two test classes;
 * MessageProbe's class initialiser installs callbacks that turn physics messages into ProbeEvents,
 * which Record stores in s_Events before it calls s_OnEvent. Both of those are static, so the
 * fixtures clear them around each test. Teardown runs from the most derived fixture down: game
 * objects, then meshes and the published module, then the manager and the loose objects.
 */
#include "Modules/Physics/Tests/PhysicsTestSupport.h"

#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"

#include <cstring>

namespace PhysicsTests
{
QUARN_IMPLEMENT_OBJECT(MessageProbe, 956001, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestJoint, 956002, "", TypeFlags::None)

std::vector<ProbeEvent> MessageProbe::s_Events;
std::function<void(const ProbeEvent&)> MessageProbe::s_OnEvent;

namespace
{
void RegisterPhysicsTestClasses()
{
    MessageProbe::RegisterClass("Test");
    TestJoint::RegisterClass("Test");
}

class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterPhysicsStatics();
        StartupOptions options;
        options.registerExtraClasses = &RegisterPhysicsTestClasses;
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        // Comes after the startup, because the class initialisers run there and register the
        // callbacks this resolves.
        GetMessageHandler().ResolveCallbacks();
    }
};
// Runs during static initialisation, before the tests start. GoogleTest owns the environment from
// here on and deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace

void PhysicsTest::SetUp()
{
    ASSERT_NE(GetPhysXContext().m_Physics, nullptr);
    m_Log.Clear();
}

void PhysicsTest::TearDown()
{
    // With the kit stopped there is no scene to give the defaults to, so this is skipped and the
    // kit is started again at the end.
    if (m_Manager != nullptr && !m_KitStopped)
    {
        // Every test steps the one default scene: the settings the test gave it go back to the defaults.
        m_Manager->Reset();
        m_Manager->AwakeFromLoad(AwakeFromLoadMode::Default);
    }
    m_Manager = nullptr;
    // The manager is one of the objects in m_Made, so the slot lets go of it before the loop below
    // destroys it.
    SetManagerInContext(kPhysicsManagerSlot, nullptr);
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        DestroySingleObject(*it);
    m_Made.clear();
    if (m_KitStopped)
        PhysicsManager::InitializeClass();
}

PhysicsManager& PhysicsTest::RegisterManager()
{
    PhysicsManager& manager = MakeReset<PhysicsManager>();
    SetManagerInContext(kPhysicsManagerSlot, &manager);
    m_Manager = &manager;
    return manager;
}

void PhysicsTest::StopKit()
{
    PhysicsManager::CleanupClass();
    m_KitStopped = true;
}

uint32_t MessageBit(const MessageIdentifier& message)
{
    // ID 3 gives 1 << 3 = 8. IDs outside 0 to 31 have no bit in the mask and give 0, which also
    // avoids an undefined shift.
    return message.messageID >= 0 && message.messageID < 32 ? 1u << static_cast<uint32_t>(message.messageID) : 0u;
}

void BodyTest::SetUp()
{
    PhysicsTest::SetUp();
    m_Manager = &RegisterManager();
    MessageProbe::s_Events.clear();
    MessageProbe::s_OnEvent = nullptr;
}

void BodyTest::TearDown()
{
    // Newest first, so a child goes before the parent it was made under. The list holds IDs rather
    // than pointers because a test may have destroyed an object itself, and such an ID finds
    // nothing.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = FindLiveObject(*it))
            DestroyObjectHighLevel(object);
    m_Objects.clear();
    MessageProbe::s_Events.clear();
    MessageProbe::s_OnEvent = nullptr;
    PhysicsTest::TearDown();
}

void PublishedModuleTest::TearDown()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = FindLiveObject(*it))
            DestroyObjectHighLevel(object);
    m_Objects.clear();
    for (int32_t id : m_MeshIDs)
        if (Object* mesh = FindLiveObject(id))
            DestroySingleObject(mesh);
    m_MeshIDs.clear();
    SetPhysicsModule(m_PreviousModule);
    BodyTest::TearDown();
}

Mesh& PublishedModuleTest::MakeMesh(const char* name, const std::vector<Vector3f>& vertices,
                                    const std::vector<uint32_t>& indices)
{
    Mesh& mesh = *Mesh::CreateMesh(name);
    m_MeshIDs.push_back(mesh.GetInstanceID());
    mesh.SetVertices(vertices.data(), vertices.size());
    mesh.SetIndices(indices.data(), indices.size(), 0, MeshTopology::Triangles);
    return mesh;
}

MessageProbe& BodyTest::AddProbe(GameObject& gameObject, std::initializer_list<const MessageIdentifier*> handled)
{
    MessageProbe& probe = Add<MessageProbe>(gameObject);
    SetHandled(gameObject, handled);
    return probe;
}

void BodyTest::SetHandled(GameObject& gameObject, std::initializer_list<const MessageIdentifier*> handled)
{
    MessageProbe& probe = *gameObject.QueryComponent<MessageProbe>();
    // The new list replaces the old one instead of adding to it. The game object is told
    // afterwards, so that it goes by the new mask.
    probe.m_Mask = 0;
    for (const MessageIdentifier* message : handled)
        probe.m_Mask |= MessageBit(*message);
    gameObject.UpdateSupportedMessages();
}

void BodyTest::Simulate(float seconds)
{
    m_Manager->Simulate(m_Manager->GetDefaultPhysicsSceneHandle(), seconds);
}

GameObject& BodyTest::MakeObject(const char* name, const Vector3f& position, GameObject* parent)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject& gameObject = CreateGameObjectWithComponents(name, true, 0, components);
    m_Objects.push_back(gameObject.GetInstanceID());
    Transform& transform = *gameObject.QueryTransform();
    if (parent != nullptr)
        transform.SetParent(parent->QueryTransform(), Transform::SetParentMode::WorldPositionStays);
    // Set after the parent, as a world position: under an unrotated, unscaled parent at (1, 0, 0),
    // a position of (3, 0, 0) becomes the local (2, 0, 0).
    transform.SetPosition(position);
    return gameObject;
}

PhysicsScene& BodyTest::DefaultScene() const
{
    return *m_Manager->GetDefaultPhysicsScene();
}

void BodyTest::Step(float seconds)
{
    // Goes straight to the kit, so neither the manager's checks nor its transform synchronisation
    // run. fetchResults(true) waits for the step to finish, which has to happen before the scene
    // is stepped again.
    physx::PxScene& scene = *DefaultScene().GetKitScene();
    ASSERT_TRUE(scene.simulate(seconds));
    ASSERT_TRUE(scene.fetchResults(true));
}

namespace
{
std::string NameOf(const Object* object)
{
    // The cast gives null for a null object or one that is not a component, so both yield an empty
    // name, as does a component without a game object.
    const Quarn::Component* component = dynamic_cast<const Quarn::Component*>(object);
    return component != nullptr && component->GetGameObjectPtr() != nullptr ? component->GetGameObject().GetName() : "";
}

void Record(Object* receiver, const MessageIdentifier& message, ProbeEvent event)
{
    event.receiver = NameOf(receiver);
    event.message = message.messageName;
    // Stored before the callback runs, so a handler finds its own event in the list. The reference
    // it gets points into the vector and holds until the list next grows or is cleared.
    MessageProbe::s_Events.push_back(event);
    if (MessageProbe::s_OnEvent)
        MessageProbe::s_OnEvent(MessageProbe::s_Events.back());
}
} // namespace

void MessageProbe::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    // Accepted but not recorded: this message leaves no entry in s_Events.
    handler.RegisterMessageCallback(GetTypeStatic(), kOnControllerColliderHit, [](Object*, int32_t, MessageData*) {},
                                    kOnControllerColliderHit.parameterType);
    for (const MessageIdentifier* message : {&kOnTriggerEnter, &kOnTriggerStay, &kOnTriggerExit})
        handler.RegisterMessageCallback(
            GetTypeStatic(), *message,
            [](Object* receiver, int32_t messageID, MessageData* data) {
                ProbeEvent event;
                event.other = NameOf(data != nullptr ? data->GetObject() : nullptr);
                Record(receiver, GetMessageIdentifier(messageID), event);
            },
            Collider::GetTypeStatic());
    for (const MessageIdentifier* message : {&kOnCollisionEnter, &kOnCollisionStay, &kOnCollisionExit})
        handler.RegisterMessageCallback(
            GetTypeStatic(), *message,
            [](Object* receiver, int32_t messageID, MessageData* data) {
                ProbeEvent event;
                // The pointer is stored, not a copy of the report, so read it from s_OnEvent while
                // the message is still being sent.
                event.report = data != nullptr ? data->GetData<const ContactReport*>() : nullptr;
                // Side 0 means the receiver has the first collider, so the other one is the
                // second; for another side value it is the reverse.
                if (event.report != nullptr)
                    event.other = NameOf(event.report->m_Side == 0 ? event.report->m_SecondCollider
                                                                   : event.report->m_FirstCollider);
                Record(receiver, GetMessageIdentifier(messageID), event);
            },
            kOnCollisionEnter.parameterType);
    handler.RegisterMessageCallback(
        GetTypeStatic(), kOnJointBreak,
        [](Object* receiver, int32_t messageID, MessageData* data) {
            ProbeEvent event;
            event.force = data != nullptr ? data->GetData<float>() : 0.0f;
            Record(receiver, GetMessageIdentifier(messageID), event);
        },
        kOnJointBreak.parameterType);
}

std::vector<std::string> MessageProbe::Lines()
{
    std::vector<std::string> lines;
    // A box landing on the ground reads "Box OnCollisionEnter Ground"; a joint break has no other
    // object and ends after the message.
    for (const ProbeEvent& event : s_Events)
        lines.push_back(event.receiver + " " + event.message + (event.other.empty() ? "" : " " + event.other));
    return lines;
}

void TestJoint::PreDestroyCleanup()
{
    if (m_KitJoint != nullptr)
        m_KitJoint->release();
    m_KitJoint = nullptr;
    Super::PreDestroyCleanup();
}

bool TestJoint::Connect(float breakForce, float breakTorque)
{
    Rigidbody* body = GetGameObject().QueryComponent<Rigidbody>();
    physx::PxRigidDynamic* actor = body != nullptr ? body->GetActor() : nullptr;
    if (actor == nullptr || actor->getScene() == nullptr)
        return false;
    // The null second actor means the world, so the last frame is the body's current world pose
    // and the joint holds it there.
    physx::PxJoint* joint = physx::PxFixedJointCreate(*GetPhysXContext().m_Physics, actor, physx::PxTransform(),
                                                      nullptr, actor->getGlobalPose());
    if (joint == nullptr)
        return false;
    joint->setBreakForce(breakForce, breakTorque);
    SetKitJoint(joint);
    return true;
}

int PhysicsTest::CountEntries(const char* text) const
{
    int count = 0;
    // Counts entries, not occurrences: an entry that contains the text twice adds 1.
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        count += std::strstr(entry.message.c_str(), text) != nullptr ? 1 : 0;
    return count;
}
} // namespace PhysicsTests
