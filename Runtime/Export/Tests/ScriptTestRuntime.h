#pragma once
// How a test binary of script code starts, as the player does: the object model, the script runtime with
// the engine's core module and its UI elements module, the text rendering module the UI text draws with
// and the canvas UI's two images, then the given module registrations in the order the player makes
// them, then the natives and the player loop's callbacks. For a test environment's SetUp; false when the start-up failed.
// registerExtraClasses registers native test classes before the classes are numbered.
#include "Generated/ScriptBindingRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/UIElements/UIElementsModuleScripts.h"
#include "ScriptAPI/IMGUI/IMGUIModuleScripts.h"
#include "ScriptAPI/TextRendering/TextRenderingModuleScripts.h"
#include "ScriptAPI/UI/UIScripts.h"
#include "ScriptAPI/UIModule/UIModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <initializer_list>

inline bool StartScriptTestRuntime(std::initializer_list<void (*)()> registrations,
                                   void (*registerExtraClasses)() = nullptr)
{
    StartupOptions options;
    options.registerExtraClasses = registerExtraClasses;
    if (!RunStartup(StartupStage::ObjectModel, options))
        return false;
    GetMessageHandler().ResolveCallbacks();
    ScriptRuntime::Initialize();
    ScriptRuntime::RegisterImage("QuarnEngine.dll");
    QuarnEngine::RegisterCoreModuleScripts();
    QuarnEngine::RegisterUIElementsModuleScripts();
    QuarnEngine::RegisterTextRenderingModuleScripts();
    QuarnEngine::RegisterUIModuleScripts();
    QuarnEngine::RegisterIMGUIModuleScripts();
    QuarnEngine::UI::RegisterUIScripts();
    for (void (*registration)() : registrations)
        registration();
    RegisterAllBindings();
    RegisterPlayerCallbacks();
    return true;
}
