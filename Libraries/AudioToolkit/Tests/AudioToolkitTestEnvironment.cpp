// The audio toolkit's test binary: the runtime started, the engine's core module, the standard script
// library and the toolkit registered, the player loop ready, and the bindings.
#include "Generated/ScriptBindingRegistration.h"
#include "Libraries/AudioToolkit/AudioToolkitModule.h"
#include "Libraries/AudioToolkit/Tests/InputTestScripts.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/CoreModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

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
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions{}));
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        Ostrevan::RegisterStandardScripts();
        OstrevanAudio::RegisterAudioToolkitScripts();
        RegisterAudioToolkitTestScripts();
        RegisterAllBindings();
        RegisterPlayerCallbacks();
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace
} // namespace AudioToolkitTests
