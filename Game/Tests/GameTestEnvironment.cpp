// The game's test binary: the runtime started, the engine's core module, the level model and the game
// registered, and the bindings (the game logs through the script API's Debug).
#include "Game/GameModule.h"
#include "Generated/ScriptBindingRegistration.h"
#include "Libraries/LevelModel/LevelModelModule.h"
#include "Runtime/Misc/EngineStartup.h"
#include "ScriptAPI/CoreModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions{}));
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        KolvaneProtocolBuffersModel::RegisterLevelModelScripts();
        Brenvik::RegisterGameScripts();
        RegisterAllBindings();
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace
} // namespace GameTests
