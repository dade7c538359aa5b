#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/Misc/EngineStartup.h"

namespace Physics2DTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel)); }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

ManagerRecord* s_Record = nullptr;

const Physics2DManagerHooks kRecordingHooks{
    [] { ++s_Record->initializeCalls; },
    [] { ++s_Record->cleanupCalls; },
    [](const Vector2f& gravity) { s_Record->gravities.push_back(gravity); },
};
} // namespace

void Physics2DTest::InstallRecordingManager()
{
    s_Record = &m_Manager;
    SetPhysics2DManagerHooks(&kRecordingHooks);
}
} // namespace Physics2DTests
