// The plug-ins module's test binary: the runtime started, the engine's core module, the standard script
// library and the plug-ins module registered, and the bindings.
#include "Libraries/Plugins/PluginsModule.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"

#include <gtest/gtest.h>

namespace PluginsTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(StartScriptTestRuntime({&Ostrevan::RegisterStandardScripts, &OstrevanPlugins::RegisterPluginsScripts}));
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace
} // namespace PluginsTests
