// The 3D physics script API's test binary: the physics statics entered, the runtime started with the
// core and 3D physics modules and the test scripts, the natives and the message handlers resolved, the
// recording pass-throughs put before the query natives while no script call has resolved them, and the
// physics module started so that its interface is published.
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "ScriptAPI/Physics/PhysicsModuleScripts.h"
#include "ScriptAPI/Physics/Tests/NativeCallLog.h"
#include "ScriptAPI/Physics/Tests/PhysicsTestScripts.h"

#include <gtest/gtest.h>

namespace PhysicsScriptTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterPhysicsStatics();
        ASSERT_TRUE(StartScriptTestRuntime(
            {&QuarnEngine::RegisterPhysicsModuleScripts, &PhysicsTestScripts::RegisterPhysicsTestScripts}));
        NativeCallLog::Install();
        StartPhysicsModule();
    }
    void TearDown() override { StopPhysicsModule(); }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace
} // namespace PhysicsScriptTests
