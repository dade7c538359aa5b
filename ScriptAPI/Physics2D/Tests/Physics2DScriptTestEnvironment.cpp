// The 2D physics script API's test binary: the runtime started with the core and 2D physics modules
// (and the 3D one, whose scene value the 2D scene must not equal), the test scripts and the 2D
// physics test classes (a box collider and a contact recorder), the natives and the message handlers
// resolved.
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "ScriptAPI/Physics/PhysicsModuleScripts.h"
#include "ScriptAPI/Physics2D/Physics2DModuleScripts.h"
#include "ScriptAPI/Physics2D/Tests/Physics2DTestScripts.h"

#include <gtest/gtest.h>

namespace Physics2DScriptTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(StartScriptTestRuntime(
            {&QuarnEngine::RegisterPhysics2DModuleScripts, &QuarnEngine::RegisterPhysicsModuleScripts,
             &Physics2DTestScripts::RegisterPhysics2DTestScripts},
            &Physics2DTests::RegisterContactTestClasses));
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace
} // namespace Physics2DScriptTests
