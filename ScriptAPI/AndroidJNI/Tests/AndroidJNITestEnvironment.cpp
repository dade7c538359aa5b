// The Java bridge's test binary: the runtime started with the bridge's module and the test proxy, and
// the recording Java side put before the natives while no script call has resolved them.
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "ScriptAPI/AndroidJNI/AndroidJNIModuleScripts.h"
#include "ScriptAPI/AndroidJNI/Tests/AndroidJNITestScripts.h"
#include "ScriptAPI/AndroidJNI/Tests/RecordingJNI.h"

#include <gtest/gtest.h>

namespace AndroidJNITests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(StartScriptTestRuntime(
            {&QuarnEngine::RegisterAndroidJNIModuleScripts, &AndroidJNITestScripts::RegisterAndroidJNITestScripts}));
        RecordingJNI::Install();
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace
} // namespace AndroidJNITests
