#include "Modules/Physics/Tests/PhysicsTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Misc/EngineStartup.h"

#include <cstring>

namespace PhysicsTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterPhysicsStatics();
        StartupOptions options;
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

int PhysicsTest::CountEntries(const char* text) const
{
    int count = 0;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        count += std::strstr(entry.message.c_str(), text) != nullptr ? 1 : 0;
    return count;
}
} // namespace PhysicsTests
