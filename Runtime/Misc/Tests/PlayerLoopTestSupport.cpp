/*
 * Gives the player-loop tests a started object model, a time manager and a behaviour whose calls
 * can be read back. The global test environment runs the start-up stage once before the first test
 * and registers the test classes, so that tests can then produce engine objects. A test links the
 * behaviour into the three behaviour managers, runs frames and reads g_LoopCalls, which it must
 * clear itself between frames.
 */
#include "Runtime/Misc/Tests/PlayerLoopTestSupport.h"

#include "Runtime/BaseClasses/BehaviourManagers.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Misc/Tests/MiscTestClasses.h"
#include "Runtime/Input/TimeManager.h"
#include "Startup/EngineStartup.h"

#include <gtest/gtest.h>

QUARN_IMPLEMENT_OBJECT(LoopTestBehaviour, 950001, "", TypeFlags::None)

std::vector<std::string> g_LoopCalls;

namespace PlayerLoopTestSupportCpp
{
constexpr int32_t kTimeManagerSlot = 7;

class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        options.registerExtraClasses = &RegisterMiscTestClasses;
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
    }
};

// Registered during static initialization, before the tests run; googletest takes ownership of the
// environment and deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace PlayerLoopTestSupportCpp

ScopedTimeManager::ScopedTimeManager()
{
    m_Manager = Object::Produce<TimeManager>(0, kMemBaseObject, ObjectCreationMode::Default);
    m_Manager->Reset();
    m_Manager->AwakeFromLoad(AwakeFromLoadMode::Default);
    SetManagerInContext(PlayerLoopTestSupportCpp::kTimeManagerSlot, m_Manager);
}

ScopedTimeManager::~ScopedTimeManager()
{
    DestroySingleObject(m_Manager);
    SetManagerInContext(PlayerLoopTestSupportCpp::kTimeManagerSlot, nullptr);
}

void LoopTestBehaviour::Update()
{
    g_LoopCalls.push_back("Update:" + m_Label);
}

void LoopTestBehaviour::FixedUpdate()
{
    g_LoopCalls.push_back("FixedUpdate:" + m_Label);
}

void LoopTestBehaviour::LateUpdate()
{
    g_LoopCalls.push_back("LateUpdate:" + m_Label);
}

void LoopTestBehaviour::AddToManager()
{
    GetBehaviourManager()->LinkNode(m_UpdateNode, 0);
    GetFixedBehaviourManager()->LinkNode(m_FixedUpdateNode, 0);
    GetLateBehaviourManager()->LinkNode(m_LateUpdateNode, 0);
}

void LoopTestBehaviour::RemoveFromManager()
{
    // The nodes are members, so they must be unlinked before the behaviour is destroyed.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
}

void RegisterPlayerLoopTestClasses()
{
    // Makes repeated calls harmless: a second one finds the class ID and registers nothing.
    if (GetTypeManager().FindTypeByClassID(950001) == nullptr)
        LoopTestBehaviour::RegisterClass("Test");
}
