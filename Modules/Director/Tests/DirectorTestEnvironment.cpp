// The director tests' environment: the object model started, the core, animation, audio, director and
// test script modules registered with their bindings, and the animation module initialised (the
// animators the animation outputs bind to join its lists).
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/Animation/AnimationModule.h"
#include "Modules/Director/DirectorModule.h"
#include "Modules/Director/Tests/DirectorTestScripts.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Animation/AnimationModuleScripts.h"
#include "ScriptAPI/Audio/AudioModuleScripts.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Director/DirectorModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

namespace DirectorTestEnvironment
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions{}));
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterAnimationModuleScripts();
        QuarnEngine::RegisterAudioModuleScripts();
        QuarnEngine::RegisterDirectorModuleScripts();
        DirectorTests::RegisterDirectorTestScripts();
        RegisterAllBindings();
        RegisterModule_Animation();
        RegisterModule_Director();
        InitializeModules();
    }
    void TearDown() override { CleanupModules(); }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace DirectorTestEnvironment
