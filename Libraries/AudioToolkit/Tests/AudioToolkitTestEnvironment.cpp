// The audio toolkit's test binary: the runtime started, the engine's core and audio modules, the standard
// script library and the toolkit registered, the player loop ready, and the bindings.
#include "Libraries/AudioToolkit/AudioToolkitModule.h"
#include "Libraries/AudioToolkit/Tests/InputTestScripts.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "ScriptAPI/Audio/AudioModuleScripts.h"

#include <gtest/gtest.h>

namespace AudioToolkitTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(
            StartScriptTestRuntime({&QuarnEngine::RegisterAudioModuleScripts, &Ostrevan::RegisterStandardScripts, &OstrevanAudio::RegisterAudioToolkitScripts,
                                    &RegisterAudioToolkitTestScripts}));
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace
} // namespace AudioToolkitTests
