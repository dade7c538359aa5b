// The diagnostics tests' script runtime: the standard script library and the diagnostics module, started
// once for every test of the binary.
#include "Libraries/Diagnostics/DiagnosticsModule.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"

#include <gtest/gtest.h>

namespace DiagnosticsTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(StartScriptTestRuntime({&Ostrevan::RegisterStandardScripts, &OstrevanDiagnostics::RegisterDiagnosticsScripts}));
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace
} // namespace DiagnosticsTests
