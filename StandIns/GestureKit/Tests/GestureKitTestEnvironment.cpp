// The gesture kit's test binary: the runtime started, the engine's core module, the standard script
// library, the plug-ins (the touch contact bridge) and the kit registered, the player loop ready, and
// the bindings.
#include "Libraries/Plugins/PluginsModule.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "StandIns/GestureKit/GestureKitModule.h"

#include <gtest/gtest.h>

namespace GestureKitTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(StartScriptTestRuntime({&Ostrevan::RegisterStandardScripts, &OstrevanPlugins::RegisterPluginsScripts,
                                            &GestureKit::RegisterGestureKitScripts}));
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace
} // namespace GestureKitTests
