// The module's life: while initialised it is the behaviours' GUI module, fills the GUI step and the
// player's repaint hook and keeps the displays' states; clean-up takes all of it away.
#include "Modules/IMGUI/IMGUIModule.h"

#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/BehaviourModuleHooks.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"

#include <gtest/gtest.h>

TEST(IMGUIModule, IsTheBehavioursGUIModuleOnlyWhileInitialised)
{
    ASSERT_TRUE(IsModuleLoaded_IMGUI()) << "the binary's environment loads it";
    CleanupModules();
    EXPECT_FALSE(IsModuleLoaded_IMGUI());
    EXPECT_EQ(GetGUIModule(), nullptr);
    EXPECT_EQ(GetGUIManager(), nullptr);
    EXPECT_FALSE(HaveGUIStates());
    EXPECT_EQ(GetPlayerLoopStepTable().callbacks[kPreUpdateIMGUISendQueuedEvents], nullptr);
    EXPECT_EQ(GetPlayerLoopStepTable().hooks.guiRenderDisplay, nullptr);
    // The script side answers as if no pass ran.
    EXPECT_EQ(QuarnEngine::GUIUtility::get_guiDepth(), 0);
    EXPECT_EQ(QuarnEngine::GUIUtility::GetControlID(1, QuarnEngine::FocusType::Keyboard), -1);
    QuarnEngine::GUIUtility::set_hotControl(3);
    EXPECT_EQ(QuarnEngine::GUIUtility::get_hotControl(), 0);

    RegisterModule_IMGUI();
    EXPECT_EQ(GetGUIModule(), nullptr) << "registered, not yet initialised";
    InitializeModules();
    EXPECT_TRUE(IsModuleLoaded_IMGUI());
    IGUIModule* module = GetGUIModule();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(HaveGUIStates());
    EXPECT_NE(GetPlayerLoopStepTable().hooks.guiRenderDisplay, nullptr);
    // A behaviour that no longer exists has no GUI to run; a class-less mask is display 0's.
    void* idList = module->CreateGUIState();
    EXPECT_FALSE(module->CallOnGUI(0, idList, 0, 0, nullptr, 123456789));
    module->DestroyGUIState(idList);
    EXPECT_EQ(module->GetGUIDisplayMask(nullptr), 1);
    EXPECT_EQ(module->GetGUIStyleClass(), nullptr) << "no script image defines the GUI's classes yet";
}
