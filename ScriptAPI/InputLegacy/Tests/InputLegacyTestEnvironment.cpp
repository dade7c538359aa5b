// The legacy input script API's test binary: the physics statics entered, the runtime started with the
// core, 2D and 3D physics and legacy input modules and the test scripts, the 2D physics test colliders,
// the natives and the message handlers resolved, and the 3D physics module started so that its ray
// casts are published.
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "ScriptAPI/InputLegacy/InputLegacyModuleScripts.h"
#include "ScriptAPI/InputLegacy/Tests/InputLegacyTestScripts.h"
#include "ScriptAPI/InputLegacy/Tests/MouseTestGUIElement.h"
#include "ScriptAPI/Physics/PhysicsModuleScripts.h"
#include "ScriptAPI/Physics2D/Physics2DModuleScripts.h"

#include <gtest/gtest.h>

namespace InputLegacyTests
{
QUARN_IMPLEMENT_OBJECT(MouseTestGUIElement, 940282, "", TypeFlags::None)

void RegisterMouseTestClasses()
{
    Physics2DTests::RegisterContactTestClasses();
    MouseTestGUIElement::RegisterClass("Test");
}

namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterPhysicsStatics();
        ASSERT_TRUE(StartScriptTestRuntime(
            {&QuarnEngine::RegisterPhysics2DModuleScripts, &QuarnEngine::RegisterPhysicsModuleScripts,
             &QuarnEngine::RegisterInputLegacyModuleScripts, &InputLegacyTestScripts::RegisterInputLegacyTestScripts},
            &RegisterMouseTestClasses));
        StartPhysicsModule();
    }
    void TearDown() override { StopPhysicsModule(); }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace
} // namespace InputLegacyTests
