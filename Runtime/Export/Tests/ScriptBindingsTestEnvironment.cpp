#include "Generated/ScriptBindingRegistration.h"

#include "Runtime/Export/Tests/CanvasUpdateTestScripts.h"
#include "Runtime/Export/Tests/EventTestScripts.h"
#include "Runtime/Export/Tests/GameObjectTestScripts.h"
#include "Runtime/Export/Tests/PlayableTestScripts.h"
#include "Runtime/Export/Tests/RenderPipelineTestScripts.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Startup/EngineStartup.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/IMGUI/IMGUIModuleScripts.h"
#include "ScriptAPI/TextRendering/TextRenderingModuleScripts.h"
#include "ScriptAPI/UI/UIScripts.h"
#include "ScriptAPI/UIModule/UIModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

namespace ScriptBindingsTestEnvironment
{
// The object model and the script runtime start once per binary; the bindings are registered once,
// as the script runtime's start-up does, after the start-up pass created the job compiler service.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        // The engine messages components send to scripts (the canvas's and canvas group's among them)
        // need the handler table, which the player resolves with graphics.
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterTextRenderingModuleScripts();
        QuarnEngine::RegisterUIModuleScripts();
        // The input field's key events are the GUI's; the UI texts lay out through the text module.
        QuarnEngine::RegisterIMGUIModuleScripts();
        QuarnEngine::UI::RegisterUIScripts();
        GameObjectTestScripts::RegisterGameObjectTestScripts();
        PlayableTestScripts::RegisterPlayableTestScripts();
        RenderPipelineTestScripts::RegisterRenderPipelineTestScripts();
        CanvasUpdateTestScripts::RegisterCanvasUpdateTestScripts();
        EventTestScripts::RegisterEventTestScripts();
        RegisterAllBindings();
        RegisterModule_TextRendering();
        FindModule("TextRendering")->initialize();
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace ScriptBindingsTestEnvironment
