// The audio toolkit's test binary: the runtime started, the engine's core, audio and physics modules, the
// text mesh package (whose generic helpers the toolkit takes), the standard script library and the toolkit
// registered, the player loop ready, and the bindings.
#include "Libraries/AudioToolkit/AudioToolkitModule.h"
#include "Libraries/AudioToolkit/Tests/InputTestScripts.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Packages/Veldtype/VeldtypeModule.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "ScriptAPI/Audio/AudioModuleScripts.h"
#include "ScriptAPI/Physics/PhysicsModuleScripts.h"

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
            StartScriptTestRuntime({&QuarnEngine::RegisterAudioModuleScripts, &QuarnEngine::RegisterPhysicsModuleScripts,
                                    &Veldtype::RegisterVeldtypeScripts, &Ostrevan::RegisterStandardScripts, &OstrevanAudio::RegisterAudioToolkitScripts,
                                    &RegisterAudioToolkitTestScripts}));
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace
} // namespace AudioToolkitTests
