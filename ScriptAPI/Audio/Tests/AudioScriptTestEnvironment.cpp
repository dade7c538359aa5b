// The audio script tests' one environment: the object model, the script runtime with the core and
// audio script images, and every native binding.
#include "Generated/ScriptBindingRegistration.h"
#include "Runtime/Misc/EngineStartup.h"
#include "ScriptAPI/Audio/AudioModuleScripts.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

namespace AudioScriptTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterAudioModuleScripts();
        RegisterAllBindings();
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace
} // namespace AudioScriptTests
