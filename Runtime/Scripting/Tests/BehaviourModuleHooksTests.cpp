/*
 * Drives the behaviour hooks through a fake host and checks what reaches the camera, the GUI
 * module and the audio module. A test sets the host's answers (instance, activity, callbacks,
 * attributes), calls a hook, then reads the start counter, the module state or the fakes' records.
 * Tests that declare a FakeModules run with both modules installed; the others run with those
 * slots empty, which is itself a case under test. The module state is kept apart from the host,
 * and tests that create something in it destroy it explicitly to check the release.
 */
#include "Runtime/Scripting/BehaviourModuleHooks.h"

#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Scripting/Tests/BehaviourModuleFakes.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace BehaviourModuleHooksTests
{
using ScriptingTests::ScriptingFixture;

// A script behaviour as the hooks see it, with settable answers and a record of what happened.
class FakeBehaviour : public ScriptBehaviourHooksHost
{
public:
    ScriptingObjectPtr GetScriptInstance() const override { return instance; }
    bool IsStateMachineBehaviour() const override { return stateMachine; }
    void CallStartOnce() override { ++startCalls; }
    ScriptingMethodPtr GetModuleCallback(BehaviourModuleCallback which) const override
    {
        // The enum value is the index, so a callback must have a value from 0 to 3 to fit the
        // array.
        return methods[static_cast<int>(which)];
    }
    bool ImageEffectHasAttribute(ImageEffectAttribute attribute) const override
    {
        // Each attribute is one bit, numbered by its enum value, so a test can combine several
        // with a bitwise or.
        return (attributes & (1u << static_cast<int>(attribute))) != 0;
    }
    bool IsActiveInHierarchy() const override { return active; }
    int32_t GetInstanceID() const override { return 42; }
    IImageFilterList* GetCameraImageFilters() const override { return camera; }

    ScriptingObjectPtr instance = nullptr;
    bool stateMachine = false;
    bool active = true;
    uint32_t attributes = 0;
    // A null slot means the behaviour lacks that callback, which is the starting state of all
    // four.
    ScriptingMethodPtr methods[4] = {};
    IImageFilterList* camera = nullptr;
    int startCalls = 0;
};

using BehaviourModuleFakes::FakeCamera;
using BehaviourModuleFakes::FakeModules;

// Any method stands for a callback the hooks only look up, never call.
ScriptingMethodPtr SomeMethod()
{
    return ScriptingClassGetMethodByName(Game::Mover::StaticClass(), "GetSpeed", 0);
}

using BehaviourModuleHooksTest = ScriptingFixture;
} // namespace BehaviourModuleHooksTests

using namespace BehaviourModuleHooksTests;

TEST_F(BehaviourModuleHooksTest, RegistersAnImageFilterOnlyWithACameraAndPlacesItByItsAttributes)
{
    FakeBehaviour behaviour;
    behaviour.methods[static_cast<int>(BehaviourModuleCallback::OnRenderImage)] = SomeMethod();
    // The camera pointer is still null here, so this call passes simply by returning.
    RegisterImageEffect(behaviour); // no camera on the game object: nothing to join
    FakeCamera camera;
    behaviour.camera = &camera;
    struct Case
    {
        uint32_t attributes;
        int32_t stage;
        bool toLDR;
    };
    const uint32_t opaque = 1u << static_cast<int>(ImageEffectAttribute::Opaque);
    const uint32_t afterScale = 1u << static_cast<int>(ImageEffectAttribute::AfterScale);
    const uint32_t ldr = 1u << static_cast<int>(ImageEffectAttribute::TransformsToLDR);
    // No attribute gives stage 1, opaque 0 and after-scale 2. With both opaque and after-scale
    // set, opaque wins and the stage is 0. The LDR attribute sets only the flag and leaves the
    // stage at 1.
    for (const Case& c : {Case{0, 1, false}, Case{opaque, 0, false}, Case{afterScale, 2, false},
                          Case{opaque | afterScale, 0, false}, Case{ldr, 1, true}})
    {
        SCOPED_TRACE(c.attributes);
        behaviour.attributes = c.attributes;
        RegisterImageEffect(behaviour);
        // An assert, because the next lines index the first filter. A size of exactly one also
        // shows that the previous round left nothing behind.
        ASSERT_EQ(camera.filters.size(), 1u);
        EXPECT_EQ(camera.filters[0].stage, c.stage);
        EXPECT_EQ(camera.filters[0].transformsToLDR, c.toLDR);
        UnregisterImageEffect(behaviour);
        EXPECT_TRUE(camera.filters.empty());
    }
    // The camera stays attached, so the missing callback alone must keep the filter out.
    behaviour.methods[static_cast<int>(BehaviourModuleCallback::OnRenderImage)] = nullptr;
    RegisterImageEffect(behaviour);
    EXPECT_TRUE(camera.filters.empty()) << "no OnRenderImage, no filter";
}

TEST_F(BehaviourModuleHooksTest, CallsOnRenderObjectAfterStartOnlyOnAnActiveGameObject)
{
    Game::Mover* mover = MakeMover();
    FakeBehaviour behaviour;
    // This test needs a method whose run can be seen: the hook really invokes it, and Update
    // raises the mover's counter.
    behaviour.methods[static_cast<int>(BehaviourModuleCallback::OnRenderObject)] =
        ScriptingClassGetMethodByName(Game::Mover::StaticClass(), "Update", 0);
    CallOnRenderObject(behaviour);
    EXPECT_EQ(behaviour.startCalls, 0) << "no script instance: nothing";
    behaviour.instance = mover;
    CallOnRenderObject(behaviour);
    EXPECT_EQ(behaviour.startCalls, 1);
    EXPECT_EQ(mover->m_UpdateCount, 1);
    // Start comes before the activity check in the hook: the start count goes from 1 to 2 while
    // the update count stays at 1.
    behaviour.active = false;
    CallOnRenderObject(behaviour);
    EXPECT_EQ(behaviour.startCalls, 2) << "Start still counts";
    EXPECT_EQ(mover->m_UpdateCount, 1);
}

TEST_F(BehaviourModuleHooksTest, RunsStartBeforeOnGUIAndMakesTheGUIStateOnce)
{
    Game::Mover* mover = MakeMover();
    FakeModules modules;
    FakeBehaviour behaviour;
    BehaviourModuleState state;
    behaviour.instance = mover;
    // This call must return before Start. The count of 2 checked below comes from the two later
    // calls alone.
    EXPECT_FALSE(DoGUI(behaviour, state, 1, 0, 3)) << "no OnGUI";
    behaviour.methods[static_cast<int>(BehaviourModuleCallback::OnGUI)] = SomeMethod();
    EXPECT_TRUE(DoGUI(behaviour, state, 1, 0, 3));
    EXPECT_TRUE(DoGUI(behaviour, state, 1, 0, 4));
    EXPECT_EQ(behaviour.startCalls, 2);
    // Two passes but one state: the second pass reuses what the first stored in the module state.
    EXPECT_EQ(modules.guiStates, 1);
    // The last argument of DoGUI arrives at the module as the display, hence 3 and then 4.
    EXPECT_EQ(modules.calls, (std::vector<std::string>{"gui pass 3 of 42", "gui pass 4 of 42"}));
    DestroyBehaviourModuleState(state);
    EXPECT_EQ(modules.guiStates, 0);
}

TEST_F(BehaviourModuleHooksTest, MakesNoAudioFilterUntilTheGameObjectIsActive)
{
    FakeModules modules;
    FakeBehaviour behaviour;
    BehaviourModuleState state;
    behaviour.methods[static_cast<int>(BehaviourModuleCallback::OnAudioFilterRead)] = SomeMethod();
    behaviour.active = false;
    AddBehaviourToModules(behaviour, state);
    EXPECT_EQ(state.audioFilter, nullptr);
    behaviour.active = true;
    AddBehaviourToModules(behaviour, state);
    EXPECT_NE(state.audioFilter, nullptr);
    RemoveBehaviourFromModules(behaviour, state);
    // The inactive attempt logs nothing. The active one sets the new filter running, and removal
    // switches it to bypass.
    EXPECT_EQ(modules.calls, (std::vector<std::string>{"run", "bypass"}));
    DestroyBehaviourModuleState(state);
    EXPECT_EQ(modules.filters, 0);
}

// No FakeModules is declared, so both module slots are empty although the behaviour has the
// callbacks. DoGUI still runs Start before it returns false, which accounts for the single start
// at the end.
TEST_F(BehaviourModuleHooksTest, DoesNothingWithoutTheModules)
{
    FakeBehaviour behaviour;
    BehaviourModuleState state;
    behaviour.instance = MakeMover();
    behaviour.methods[static_cast<int>(BehaviourModuleCallback::OnGUI)] = SomeMethod();
    behaviour.methods[static_cast<int>(BehaviourModuleCallback::OnAudioFilterRead)] = SomeMethod();
    EXPECT_FALSE(DoGUI(behaviour, state, 1, 0, 0));
    EXPECT_EQ(GetAudioFilter(behaviour, state, true), nullptr);
    // Start would raise the counter if the image effect got that far, so an unchanged count shows
    // that a state-machine behaviour is turned away first.
    behaviour.stateMachine = true;
    RenderImageEffect(behaviour, nullptr, nullptr);
    EXPECT_EQ(behaviour.startCalls, 1) << "only DoGUI's; a state-machine behaviour renders no image effect";
}

TEST_F(BehaviourModuleHooksTest, ABehaviourWithOnGUIJoinsTheGUIListWithItsDisplayMaskAndLeavesIt)
{
    FakeModules modules;
    FakeBehaviour plain;
    BehaviourModuleState plainState;
    plain.instance = MakeMover();
    AddBehaviourToModules(plain, plainState);
    EXPECT_FALSE(plainState.guiNode.IsLinked()) << "no OnGUI, no list";
    FakeBehaviour behaviour;
    BehaviourModuleState state;
    behaviour.instance = MakeMover();
    behaviour.methods[static_cast<int>(BehaviourModuleCallback::OnGUI)] = SomeMethod();
    AddBehaviourToModules(behaviour, state);
    EXPECT_TRUE(state.guiNode.IsLinked());
    EXPECT_EQ(state.guiNode.behaviour, &behaviour);
    EXPECT_EQ(state.guiDisplayMask, 6) << "the mask the module reports";
    AddBehaviourToModules(behaviour, state);
    EXPECT_EQ(modules.guiList.Count(), 1u) << "joining again moves the node, never links it twice";
    RemoveBehaviourFromModules(behaviour, state);
    EXPECT_FALSE(state.guiNode.IsLinked());
    // Joins once more so that the state is destroyed while its node is still linked; destruction
    // itself has to unlink it.
    AddBehaviourToModules(behaviour, state);
    DestroyBehaviourModuleState(state);
    EXPECT_TRUE(modules.guiList.IsEmpty()) << "destruction leaves the list too";
}

namespace BehaviourModuleHooksTests
{
std::string s_Printed;

bool CapturePrint(LogType, const char* format, va_list args)
{
    // vsnprintf cuts longer text to 255 characters plus the terminator; the message expected here
    // is well below that.
    char text[256];
    vsnprintf(text, sizeof(text), format, args);
    s_Printed += text;
    return false;
}
} // namespace BehaviourModuleHooksTests

TEST_F(BehaviourModuleHooksTest, WithoutAGUIModuleABehaviourWithOnGUISaysItIsNotCalled)
{
    FakeBehaviour behaviour;
    BehaviourModuleState state;
    behaviour.instance = MakeMover();
    behaviour.methods[static_cast<int>(BehaviourModuleCallback::OnGUI)] = SomeMethod();
    // The buffer is a global that the capture appends to, so text from an earlier run would
    // otherwise spoil the exact comparison.
    s_Printed.clear();
    const ConsolePrintHook previous = GetConsolePrintHook();
    SetConsolePrintHook(&CapturePrint);
    AddBehaviourToModules(behaviour, state);
    // The hook is global too. It is put back before the checks, so a failed expectation cannot
    // leave the capture installed for later tests.
    SetConsolePrintHook(previous);
    EXPECT_EQ(s_Printed, "OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
    EXPECT_FALSE(state.guiNode.IsLinked());
}
