// The module's entry: its initialisation makes the output hook manager, its clean-up destroys a graph
// still alive (reported) and then the manager; a repeated start or stop does nothing.
#include "Modules/DSPGraph/DSPGraphModule.h"
#include "Modules/DSPGraph/Public/AudioOutputHookManager.h"
#include "Modules/DSPGraph/Tests/DSPGraphTestSupport.h"
#include "Runtime/Utilities/ModuleRegistry.h"

TEST(DSPGraphModule, ItsStartMakesTheHookManagerAndItsStopDestroysTheGraphsLeftThenTheManager)
{
    if (FindModule("DSPGraph") == nullptr)
        RegisterModule_DSPGraph();
    const ModuleDescription* module = FindModule("DSPGraph");
    ASSERT_NE(module, nullptr);
    ASSERT_FALSE(IsModuleLoaded_DSPGraph());
    module->initialize();
    AudioOutputHookManager* manager = GetAudioOutputHookManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(IsModuleLoaded_DSPGraph());
    module->initialize();
    EXPECT_EQ(GetAudioOutputHookManager(), manager) << "a second start does nothing";

    DSPGraphFactory::Get().CreateGraph();
    LogCapture log;
    module->cleanup();
    EXPECT_EQ(DSPGraphFactory::GetIfExists(), nullptr);
    EXPECT_EQ(GetAudioOutputHookManager(), nullptr);
    EXPECT_FALSE(IsModuleLoaded_DSPGraph());
    EXPECT_EQ(LogMessages(log),
              std::vector<std::string>{
                  "One or more DSPGraph's still exists on shutdown, destroy all graphs before program shutdown"});
    module->cleanup();
    EXPECT_EQ(LogMessages(log).size(), 1u) << "a second stop does nothing";
}
