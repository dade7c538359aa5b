// The input-dependent panels: the mode match and the non-touch panel follow every change of the input
// mode, the controller prompt follows its flag source (and without one behaves as unflagged), the
// command hint its button, and the mouse panel the mouse switch and a mouse plugged in.
#include "Game/Input/InputModeController.h"
#include "Game/Input/InputReceiver.h"
#include "Game/LevelList/InputPanels/CommandHintPanel.h"
#include "Game/LevelList/InputPanels/ControllerPromptPanel.h"
#include "Game/LevelList/InputPanels/InputModeMatchPanel.h"
#include "Game/LevelList/InputPanels/MousePresencePanel.h"
#include "Game/LevelList/InputPanels/NonTouchPanel.h"
#include "Game/LevelList/InputPanels/PanelFlagSource.h"
#include "Game/Menus/LoadSceneButton.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Libraries/AudioToolkit/Input/InputSettings.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace InputPanelTests
{
using Brenvik::InputDevice;
using Brenvik::InputModeController;
using QuarnEngine::GameObject;

// Every test starts with a live input mode controller, made before any panel so that the panels
// can find it when they wake.
class InputPanelTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        // The base fixture comes first, because Make and RunFrames need its scene.
        MenuSceneFixture::SetUp();
        m_Mode = Make("input mode")->AddComponent<InputModeController>();
        RunFrames(1);
    }
    void TearDown() override
    {
        // The device profile is shared beyond one test, so a changed desktop flag must not outlive
        // it.
        ResetDeviceProfile();
        MenuSceneFixture::TearDown();
    }
    // A panel of type T with a child to show, under parent when given; set before it wakes.
    template <class T, class F> Ref<T> MakePanel(F set, Ref<GameObject> parent = {})
    {
        Ref<GameObject> go = Make("panel", parent);
        go->SetActive(false);
        // Made as the first child, which is the one Shown reads.
        Make("content", go);
        Ref<T> panel = go->template AddComponent<T>();
        set(panel);
        go->SetActive(true);
        RunFrames(2);
        return panel;
    }
    static bool Shown(const Ref<Brenvik::UiVisibilityController>& panel)
    {
        return panel->get_transform()->GetChild(0)->get_gameObject()->get_activeSelf();
    }
    void SetMode(InputDevice mode)
    {
        m_Mode->SetMode(mode);
        RunFrames(1);
    }
    // Changes the desktop flag alone and keeps the rest of the current profile. The mouse panel
    // tests use it to add or take away the mouse.
    static void UseDesktop(bool desktop)
    {
        DeviceProfile profile = GetDeviceProfile();
        profile.desktop = desktop;
        SetDeviceProfile(profile);
    }
    Ref<InputModeController> m_Mode;
};

TEST_F(InputPanelTest, ModePanelsFollowEveryChangeOfTheInputMode)
{
    auto mouse = MakePanel<Brenvik::InputModeMatchPanel>([](auto& p) { p->mode = 1; });
    auto nonTouch = MakePanel<Brenvik::NonTouchPanel>([](auto&) {});
    // The prompt has no flag source here, so following the flag is switched off and the mode alone
    // decides.
    auto prompt = MakePanel<Brenvik::ControllerPromptPanel>([](auto& p) { p->followParentFlag = false; });
    EXPECT_FALSE(Shown(mouse));
    EXPECT_FALSE(Shown(nonTouch));
    SetMode(InputDevice::MouseKeyboard);
    EXPECT_TRUE(Shown(mouse));
    EXPECT_TRUE(Shown(nonTouch));
    EXPECT_FALSE(Shown(prompt));
    SetMode(InputDevice::Gamepad);
    EXPECT_FALSE(Shown(mouse));
    EXPECT_TRUE(Shown(prompt));
    // Goes back to the mouse first, so that the mouse panel is visible again before touch.
    // Straight from the gamepad it would already be hidden, and the check would prove nothing.
    SetMode(InputDevice::MouseKeyboard);
    SetMode(InputDevice::Touch); // what the first touch does
    EXPECT_FALSE(Shown(mouse));
    EXPECT_FALSE(Shown(nonTouch));
}

TEST_F(InputPanelTest, TheControllerPromptFollowsItsFlagSourceOrWithoutOneTheModeAlone)
{
    Ref<GameObject> part = Make("part");
    Ref<Brenvik::PanelFlagSource> source = part->AddComponent<Brenvik::PanelFlagSource>();
    // The first prompt sits under the object with the flag source; the second has nothing above it
    // and must drop its flag condition while it initialises.
    auto flagged = MakePanel<Brenvik::ControllerPromptPanel>([](auto&) {}, part);
    auto orphan = MakePanel<Brenvik::ControllerPromptPanel>([](auto&) {});
    EXPECT_EQ(flagged->parentFlagSource.Get(), source.Get());
    EXPECT_FALSE(orphan->followParentFlag) << "no source above: unflagged for good";
    SetMode(InputDevice::Gamepad);
    EXPECT_FALSE(Shown(flagged)) << "the flag is off";
    EXPECT_TRUE(Shown(orphan));
    // The field is written directly, with no notice to the panel, so the panel has to look at the
    // flag itself from frame to frame.
    source->flag = true;
    RunFrames(1);
    EXPECT_TRUE(Shown(flagged)) << "the flag's change is seen the next frame";
    source->flag = false;
    RunFrames(1);
    EXPECT_FALSE(Shown(flagged));
}

TEST_F(InputPanelTest, TheCommandHintShowsWhileItsButtonAnswersCommands)
{
    // A new button and hint are made for each value, so this covers the state at creation and not
    // a later change of the flag.
    for (bool responds : {false, true})
    {
        SCOPED_TRACE(responds);
        Ref<GameObject> go = Make("button");
        go->SetActive(false);
        Ref<Brenvik::LoadSceneButton> button = go->AddComponent<Brenvik::LoadSceneButton>();
        button->respondsToInputCommand = responds;
        // The receiver is assigned before the button wakes, as a button that answers commands
        // needs its source.
        button->inputSource = Make("receiver")->AddComponent<Brenvik::InputReceiver>();
        go->SetActive(true);
        auto hint = MakePanel<Brenvik::CommandHintPanel>([](auto&) {}, go);
        EXPECT_EQ(Shown(hint), responds);
    }
}

TEST_F(InputPanelTest, WithoutMouseSupportTheMousePanelDisablesAndHidesOnce)
{
    UseDesktop(false);
    auto panel = MakePanel<Brenvik::MousePresencePanel>([](auto&) {});
    EXPECT_FALSE(panel->get_enabled());
    EXPECT_FALSE(Shown(panel));
    EXPECT_FALSE(panel->mouseSupported);
    // The panel switched itself off, so a mouse that arrives later goes unnoticed.
    UseDesktop(true);
    RunFrames(2);
    EXPECT_FALSE(Shown(panel)) << "nothing is checked until it is enabled again";
}

TEST_F(InputPanelTest, AMousePluggedInShowsTheMousePanelTheNextFrame)
{
    UseDesktop(true);
    Ref<GameObject> layer = Make("input layer");
    layer->SetActive(false);
    // Mouse input is enabled before the layer wakes, and the layer exists before the panel,
    // because the panel reads the support once when it is enabled.
    layer->AddComponent<OstrevanAudio::InputSettings>()->mouseInputEnabled = true;
    layer->SetActive(true);
    RunFrames(1);
    auto panel = MakePanel<Brenvik::MousePresencePanel>([](auto&) {});
    ASSERT_TRUE(panel->mouseSupported);
    EXPECT_TRUE(Shown(panel));
    UseDesktop(false); // the mouse taken away
    RunFrames(1);
    EXPECT_FALSE(Shown(panel));
    // Losing the mouse hides the content but leaves the component running, unlike a start without
    // support. That is what lets the panel show again below.
    EXPECT_TRUE(panel->get_enabled()) << "the support was read at enable";
    UseDesktop(true);
    RunFrames(1);
    EXPECT_TRUE(Shown(panel)) << "plugged in: shown the next frame";
    EXPECT_TRUE(panel->get_ShouldShow());
}
} // namespace InputPanelTests
} // namespace GameTests
