// The animation tests' environment: the object model started, the core, animation and test script
// modules registered with their bindings, the animation module initialised (its managers and batch
// steps) and the animated-property bindings, which the class initialisers could not register
// before the module existed.
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/Animation/AnimationModule.h"
#include "Modules/Animation/Tests/AnimationClipTestSupport.h"
#include "Modules/Animation/Tests/AnimationTestScripts.h"
#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform/RectTransformPropertyBinding.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Animation/AnimationModuleScripts.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

namespace AnimationTestEnvironment
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        options.registerExtraClasses = &AnimationClipTests::RegisterAnimationClipTestClasses;
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterAnimationModuleScripts();
        AnimationTests::RegisterAnimationTestScripts();
        RegisterAllBindings();
        // The module registers its script hooks before any script cache is made.
        RegisterModule_Animation();
        InitializeModules();
        // The engine starts its modules before the class initialisers; here the initialisers ran
        // first and found no animation module, so their bindings register now.
        RectTransformPropertyBinding::Create();
        ParticleSystemPropertyBindings::Create();
        RegisterMonoBehaviourAnimationBinding();
    }
    void TearDown() override
    {
        UnregisterMonoBehaviourAnimationBinding();
        ParticleSystemPropertyBindings::Destroy();
        RectTransformPropertyBinding::Destroy();
        CleanupModules();
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

} // namespace AnimationTestEnvironment
