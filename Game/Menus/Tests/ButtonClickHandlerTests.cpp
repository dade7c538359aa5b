// The menu button base: a click of its canvas button runs the subclass's OnClick; a command of its input
// source does when the command path is wanted, the command matches, it is a press, and the button (and
// the canvas group found when the source was resolved) is interactable, whatever the device; disabling
// and enabling leave one click listener and one command subscription; no canvas button and an
// unresolved source; a targeted button's target.
#include "Game/Input/InputReceiver.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/Tests/MenuTestScripts.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace ButtonClickHandlerTests
{
using Brenvik::InputAction;
using Brenvik::InputPhase;
using Brenvik::InputReceiver;
using QuarnEngine::GameObject;
using QuarnEngine::UI::Button;
using QuarnEngine::CanvasGroup;

// The receivers' pad button 3 raises Submit, button 6 Action1.
constexpr int32_t kSubmitButton = 3;
constexpr int32_t kAction1Button = 6;

class ButtonClickHandlerTest : public MenuSceneFixture
{
public:
    // A menu (its receiver and canvas group on the root) with the button below; the handler's fields are
    // set before its object wakes, as scene data sets them.
    struct Menu
    {
        Ref<InputReceiver> receiver;
        Ref<CanvasGroup> group;
        Ref<Button> button;
        Ref<CountingMenuButton> handler;
    };
    Menu MakeMenu(bool respondsToCommand, bool sourceFromScene, bool withButton = true, bool withReceiver = true)
    {
        Menu menu;
        Ref<GameObject> root = Make("menu");
        if (withReceiver)
            menu.receiver = root->AddComponent<InputReceiver>();
        menu.group = root->AddComponent<CanvasGroup>();
        Ref<GameObject> go = Make("button", root);
        go->SetActive(false);
        if (withButton)
            menu.button = go->AddComponent<Button>();
        menu.handler = go->AddComponent<CountingMenuButton>();
        menu.handler->respondsToInputCommand = respondsToCommand;
        menu.handler->inputCommand = InputAction::Submit;
        if (sourceFromScene)
            menu.handler->inputSource = menu.receiver;
        go->SetActive(true);
        RunFrame();
        return menu;
    }
};

TEST_F(ButtonClickHandlerTest, ACommandClicksOnlyWhenWantedMatchingPressedAndInteractable)
{
    struct Case
    {
        const char* what;
        bool respondsToCommand;
        bool sourceFromScene;
        int32_t padButton;
        InputPhase phase;
        bool buttonInteractable;
        bool groupInteractable;
        int32_t device;
        bool clicks;
    };
    const Case cases[] = {
        {"resolved source, a press of the command", true, false, kSubmitButton, InputPhase::Pressed, true, true, 0,
         true},
        {"the command path not wanted", false, true, kSubmitButton, InputPhase::Pressed, true, true, 0, false},
        {"held", true, false, kSubmitButton, InputPhase::Held, true, true, 0, false},
        {"released", true, false, kSubmitButton, InputPhase::Released, true, true, 0, false},
        {"another command", true, false, kAction1Button, InputPhase::Pressed, true, true, 0, false},
        {"another device", true, false, kSubmitButton, InputPhase::Pressed, true, true, 3, true},
        {"the button not interactable", true, true, kSubmitButton, InputPhase::Pressed, false, true, 0, false},
        {"the group found not interactable", true, false, kSubmitButton, InputPhase::Pressed, true, false, 0, false},
        {"a source from the scene: no group looked up", true, true, kSubmitButton, InputPhase::Pressed, true, false, 0,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Menu menu = MakeMenu(c.respondsToCommand, c.sourceFromScene);
        ASSERT_EQ(menu.handler->inputSource.Get(), menu.receiver.Get());
        EXPECT_EQ(menu.handler->canvasGroup.Get(),
                  c.sourceFromScene || !c.respondsToCommand ? nullptr : menu.group.Get());
        menu.button->set_interactable(c.buttonInteractable);
        // The button's own event goes through the group; only the command path is asked here.
        menu.group->set_interactable(c.groupInteractable);

        menu.receiver->HandlePadButton(c.padButton, c.device, c.phase);

        EXPECT_EQ(menu.handler->clicks, c.clicks ? 1 : 0);
    }
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 0);
}

TEST_F(ButtonClickHandlerTest, DisablingAndEnablingLeavesOneClickListenerAndOneCommandSubscription)
{
    Menu menu = MakeMenu(true, false);
    struct Step
    {
        const char* what;
        bool enabled;
        int32_t clicks; // after one press of the button and one command
    };
    const Step steps[] = {{"enabled", true, 2},
                          {"disabled", false, 2},
                          {"enabled again", true, 4},
                          {"disabled again", false, 4},
                          {"enabled once more", true, 6}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        menu.handler->set_enabled(step.enabled);
        menu.button->Press();
        menu.receiver->HandlePadButton(kSubmitButton, 0, InputPhase::Pressed);
        EXPECT_EQ(menu.handler->clicks, step.clicks);
    }
}

TEST_F(ButtonClickHandlerTest, TheButtonsClickRunsTheSubclassesOnClick)
{
    Menu menu = MakeMenu(false, false);
    ASSERT_EQ(menu.handler->button.Get(), menu.button.Get()) << "taken from its own object";
    menu.button->Press();
    menu.button->get_onClick()->Invoke();
    EXPECT_EQ(menu.handler->clicks, 2);
    EXPECT_TRUE(menu.handler->inputSource.IsNull()) << "nothing resolved without the command path";
}

TEST_F(ButtonClickHandlerTest, WithoutACanvasButtonACommandClicksWithoutAnyInteractableTest)
{
    Menu menu = MakeMenu(true, true, false);
    EXPECT_TRUE(menu.handler->button.IsNull());
    menu.group->set_interactable(false);
    menu.receiver->HandlePadButton(kSubmitButton, 0, InputPhase::Pressed);
    EXPECT_EQ(menu.handler->clicks, 1);
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 0);
}

TEST_F(ButtonClickHandlerTest, AnUnresolvedSourceIsLoggedOnceAndTheButtonStillClicks)
{
    m_Log.Clear();
    Menu menu = MakeMenu(true, false, true, false);
    EXPECT_TRUE(menu.handler->inputSource.IsNull());
    ASSERT_EQ(CountOf(m_Log, LogType::Error), 1);
    EXPECT_NE(std::string(m_Log.GetEntries()[0].message.c_str()).find("InputReceiver"), std::string::npos)
        << m_Log.GetEntries()[0].message.c_str();
    EXPECT_EQ(menu.handler->canvasGroup.Get(), menu.group.Get()) << "looked up after the resolution, found or not";
    menu.button->Press();
    EXPECT_EQ(menu.handler->clicks, 1);
}

TEST_F(ButtonClickHandlerTest, ATargetedButtonResolvesItsTargetAndActsOnItWhenClicked)
{
    Ref<Brenvik::UiStateModel> states = MakeUiStates({"Menu"});
    Ref<GameObject> go = Make("targeted");
    Ref<Button> button = go->AddComponent<Button>();
    Ref<StateTargetButton> handler = go->AddComponent<StateTargetButton>();
    RunFrame();
    ASSERT_EQ(handler->target.Get(), states.Get());
    EXPECT_EQ(handler->button.Get(), button.Get()) << "the base routine ran too";
    button->Press();
    EXPECT_EQ(states->GetValue(Text("Menu"))->ToUtf8(), "clicked");
}
} // namespace ButtonClickHandlerTests
} // namespace GameTests
