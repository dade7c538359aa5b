// The legacy input module's step: installed while the module runs, it runs the script mouse dispatch
// (seen here by the dispatch clearing the GUI's use of the mouse) only in frames that began while the
// world played and while the build sends mouse messages; without the dispatch it says so once.
#include "Modules/InputLegacy/InputLegacyModule.h"

#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "Runtime/Input/Generated/InputLegacyScriptingClasses.h"
#include "Runtime/Input/MouseEventsSwitch.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/InputLegacy/InputLegacyModuleScripts.h"
#include "ScriptAPI/InputLegacy/SendMouseEvents.h"

#include <gtest/gtest.h>

#include <string>

namespace InputLegacyModuleTests
{
namespace
{
// Shared by the whole test program. The script runtime must be up with the module's script classes
// before the module is initialised, so the order in SetUp matters.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        // A failed ASSERT returns from SetUp, so the module is not registered without a runtime.
        ASSERT_TRUE(StartScriptTestRuntime({&QuarnEngine::RegisterInputLegacyModuleScripts}));
        RegisterModule_InputLegacy();
        InitializeModules();
    }
    void TearDown() override { CleanupModules(); }
};
// GoogleTest owns the environment and deletes it; the variable exists so that registration runs
// during static initialisation.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace

using QuarnEngine::SendMouseEvents;

class InputLegacyModuleTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    InputLegacyModuleTest() : ScriptAPIFixture({"QuarnEngine.InputLegacyModule.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // Both switches are global to the process, so their values are kept here and put back in
        // TearDown.
        m_WasPlaying = WasPlayingAtFrameStart();
        m_Uses = GetUsesOnMouseEvents();
    }
    void TearDown() override
    {
        SetWasPlayingAtFrameStart(m_WasPlaying);
        SetUsesOnMouseEvents(m_Uses);
        // Static script fields outlive a test; they are reset so that no hits or cameras reach the
        // next one.
        SendMouseEvents::mouseUsed = false;
        SendMouseEvents::lastHits = nullptr;
        SendMouseEvents::mouseDownHits = nullptr;
        SendMouseEvents::currentHits = nullptr;
        SendMouseEvents::cameras = nullptr;
        ScriptAPIFixture::TearDown();
    }
    // Whether the step ran the dispatch: it clears the GUI's use of the mouse.
    bool StepRunsTheDispatch()
    {
        // Set beforehand, so finding it false afterwards proves that the dispatch ran. The call
        // goes through the table slot, which must be filled.
        SendMouseEvents::mouseUsed = true;
        GetPlayerLoopStepTable().callbacks[kPreUpdateSendMouseEvents]();
        return !SendMouseEvents::mouseUsed;
    }
    bool m_WasPlaying = false;
    bool m_Uses = false;
};

TEST_F(InputLegacyModuleTest, TheStepRunsTheDispatchOnlyWhilePlayingWithMouseEventsOn)
{
    ASSERT_TRUE(IsModuleLoaded_InputLegacy());
    ASSERT_EQ(GetPlayerLoopStepTable().callbacks[kPreUpdateSendMouseEvents], &SendMouseEventsStep);
    struct Case
    {
        bool playing;
        bool uses;
        bool runs;
    };
    // All four combinations of the two switches; only both on may run the dispatch.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.playing ? "playing" : "stopped") + (c.uses ? ", mouse events on" : ", off"));
        SetWasPlayingAtFrameStart(c.playing);
        SetUsesOnMouseEvents(c.uses);
        EXPECT_EQ(StepRunsTheDispatch(), c.runs);
    }
    // Skipping because of a switch is normal and must log nothing.
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(InputLegacyModuleTest, WithoutTheDispatchInTheImageTheStepSkipsItSayingSoOnce)
{
    SetWasPlayingAtFrameStart(true);
    SetUsesOnMouseEvents(true);
    InputLegacyScriptingClasses& table = *GetInputLegacyScriptingClasses();
    const ScriptingMethodPtr dispatch = table.sendMouseEventsDoSendMouseEvents;
    ASSERT_NE(dispatch, nullptr);
    // Only EXPECT checks follow until the entry is restored: a failed ASSERT would return at once
    // and leave the shared table without its dispatch for later tests.
    table.sendMouseEventsDoSendMouseEvents = nullptr;
    EXPECT_FALSE(StepRunsTheDispatch());
    EXPECT_FALSE(StepRunsTheDispatch());
    table.sendMouseEventsDoSendMouseEvents = dispatch;
    // Two skipped steps, one message.
    ASSERT_EQ(m_Log.GetEntries().size(), 1u);
    EXPECT_TRUE(m_Log.HasEntryContaining("no SendMouseEvents.DoSendMouseEvents"));
    // The restored dispatch runs again although the module was not restarted.
    EXPECT_TRUE(StepRunsTheDispatch());
}

TEST_F(InputLegacyModuleTest, TheStepLeavesTheLoopWhenTheModuleIsCleanedUp)
{
    CleanupModules();
    EXPECT_FALSE(IsModuleLoaded_InputLegacy());
    EXPECT_EQ(GetPlayerLoopStepTable().callbacks[kPreUpdateSendMouseEvents], nullptr);
    // Starts the module again, both to check that a second start reinstalls the step and to leave
    // it running for later tests.
    RegisterModule_InputLegacy();
    InitializeModules();
    EXPECT_EQ(GetPlayerLoopStepTable().callbacks[kPreUpdateSendMouseEvents], &SendMouseEventsStep);
}
} // namespace InputLegacyModuleTests
