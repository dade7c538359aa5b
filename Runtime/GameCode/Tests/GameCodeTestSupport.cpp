#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/ScriptingGC.h"
#include "Runtime/Transform/Transform.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace GameCodeTestSupportCpp
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
    }
};

// Environments are owned by GoogleTest once added.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace GameCodeTestSupportCpp

void GameCodeTest::TearDown()
{
    DestroyMadeObjects();
    ScriptingReachSafePoint();
}

void GameCodeTest::DestroyMadeObjects()
{
    // Children were made after their parents: destroying from the newest keeps parents for last.
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        DestroyObjectHighLevel(FindLiveObject(*it));
    m_Made.clear();
}

GameObject* GameCodeTest::MakeGameObject(const char* name, GameObject* parent, bool active)
{
    GameObject* gameObject = Object::Produce<GameObject>();
    m_Made.push_back(gameObject->GetInstanceID());
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    AddComponent(*gameObject, Transform::GetTypeStatic());
    if (parent != nullptr)
        TransformOf(*gameObject).SetParent(&TransformOf(*parent));
    if (active)
        gameObject->Activate();
    return gameObject;
}

Transform& TransformOf(GameObject& gameObject)
{
    return *gameObject.QueryTransform();
}
