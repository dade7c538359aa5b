#include "Modules/Physics/Tests/PhysicsTestSupport.h"

#include "Modules/Physics/PhysicsScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Misc/EngineStartup.h"

#include <cstring>

namespace PhysicsTests
{
QUARN_IMPLEMENT_OBJECT(MessageProbe, 956001, "", TypeFlags::None)

namespace
{
void RegisterPhysicsTestClasses()
{
    MessageProbe::RegisterClass("Test");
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
        GetMessageHandler().ResolveCallbacks();
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace

void PhysicsTest::SetUp()
{
    ASSERT_NE(GetPhysXContext().m_Physics, nullptr);
    m_Log.Clear();
}

void PhysicsTest::TearDown()
{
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
    return manager;
}

void PhysicsTest::StopKit()
{
    PhysicsManager::CleanupClass();
    m_KitStopped = true;
}

uint32_t MessageBit(const MessageIdentifier& message)
{
    return message.messageID >= 0 && message.messageID < 32 ? 1u << static_cast<uint32_t>(message.messageID) : 0u;
}

void BodyTest::SetUp()
{
    PhysicsTest::SetUp();
    m_Manager = &RegisterManager();
}

void BodyTest::TearDown()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = FindLiveObject(*it))
            DestroyObjectHighLevel(object);
    m_Objects.clear();
    PhysicsTest::TearDown();
}

GameObject& BodyTest::MakeObject(const char* name, const Vector3f& position, GameObject* parent)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject& gameObject = CreateGameObjectWithComponents(name, true, 0, components);
    m_Objects.push_back(gameObject.GetInstanceID());
    Transform& transform = *gameObject.QueryTransform();
    if (parent != nullptr)
        transform.SetParent(parent->QueryTransform(), Transform::SetParentMode::WorldPositionStays);
    transform.SetPosition(position);
    return gameObject;
}

PhysicsScene& BodyTest::DefaultScene() const
{
    return *m_Manager->GetDefaultPhysicsScene();
}

void BodyTest::Step(float seconds)
{
    physx::PxScene& scene = *DefaultScene().GetKitScene();
    ASSERT_TRUE(scene.simulate(seconds));
    ASSERT_TRUE(scene.fetchResults(true));
}

void MessageProbe::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kOnControllerColliderHit,
                                                [](Object*, int32_t, MessageData*) {},
                                                kOnControllerColliderHit.parameterType);
}

int PhysicsTest::CountEntries(const char* text) const
{
    int count = 0;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        count += std::strstr(entry.message.c_str(), text) != nullptr ? 1 : 0;
    return count;
}
} // namespace PhysicsTests
