// The plug-ins module's test binary: the runtime started, the engine's core, audio and 3D physics modules
// (scene behaviours read collisions), the text mesh package, the standard script library, the diagnostics
// library and the audio toolkit below the plug-ins module, the plug-ins module and the input layer
// fixture's scripts registered, and the bindings; the physics module started.
#include "Libraries/AudioToolkit/AudioToolkitModule.h"
#include "Libraries/AudioToolkit/Tests/InputTestScripts.h"
#include "Libraries/Diagnostics/DiagnosticsModule.h"
#include "Libraries/Plugins/PluginsModule.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Packages/Veldtype/VeldtypeModule.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "ScriptAPI/Audio/AudioModuleScripts.h"
#include "ScriptAPI/Physics/PhysicsModuleScripts.h"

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
        RegisterPhysicsStatics();
        ASSERT_TRUE(StartScriptTestRuntime(
            {&QuarnEngine::RegisterAudioModuleScripts, &QuarnEngine::RegisterPhysicsModuleScripts, &Veldtype::RegisterVeldtypeScripts,
             &Ostrevan::RegisterStandardScripts, &OstrevanDiagnostics::RegisterDiagnosticsScripts,
             &OstrevanAudio::RegisterAudioToolkitScripts, &OstrevanPlugins::RegisterPluginsScripts,
             &AudioToolkitTests::RegisterAudioToolkitTestScripts}));
        // The click ray logger's tests cast rays into the physics module's default scene.
        StartPhysicsModule();
    }
    void TearDown() override { StopPhysicsModule(); }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace
} // namespace PluginsTests
