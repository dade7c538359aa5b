#include "Modules/IMGUI/IMGUIModule.h"

#include "Runtime/Scripting/BehaviourModuleHooks.h"
#include "Runtime/Utilities/ModuleRegistry.h"

#include <gtest/gtest.h>

TEST(IMGUIModule, IsTheBehavioursGUIModuleOnlyWhileInitialised)
{
    CleanupModules();
    ASSERT_EQ(GetGUIModule(), nullptr);
    RegisterModule_IMGUI();
    EXPECT_EQ(GetGUIModule(), nullptr) << "registered, not yet initialised";
    InitializeModules();
    EXPECT_TRUE(IsModuleLoaded_IMGUI());
    IGUIModule* module = GetGUIModule();
    ASSERT_NE(module, nullptr);
    // A behaviour that no longer exists has no GUI to run.
    void* state = module->CreateGUIState();
    EXPECT_FALSE(module->CallGUI(0, state, 0, 0, nullptr, 123456789));
    module->DestroyGUIState(state);
    CleanupModules();
    EXPECT_FALSE(IsModuleLoaded_IMGUI());
    EXPECT_EQ(GetGUIModule(), nullptr);
}
