// The menu navigator over a pad: controls ordered by their screen positions with wrap-round, unusable
// ones skipped, no shown selection with the mouse and the default one at once on a switch to the pad,
// held directions moving a slider, Submit on a button, a toggle and a dropdown, and the collection
// restarted and marked not ready by scene events calling it by name.
#include "Game/Input/MenuNavigator.h"
#include "Game/Input/SelectableUtility.h"
#include "Game/Tests/InputSceneFixture.h"
#include "Packages/Veldtype/controls/VLD_Dropdown.h"
#include "ScriptAPI/Core/Events/PersistentListeners.h"
#include "ScriptAPI/Core/Events/QuarnEvent.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Toggle.h"

#include <gtest/gtest.h>

#include <string>

namespace GameTests
{
namespace MenuNavigatorTests
{
using Brenvik::InputAction;
using Brenvik::InputPhase;
using Brenvik::MenuNavigator;
using QuarnEngine::UI::Button;
using QuarnEngine::UI::Selectable;
using QuarnEngine::UI::Slider;
using QuarnEngine::UI::Toggle;
using Brenvik::InputDevice;

// Puts controls at chosen screen positions, lets a navigator collect them and sends it actions,
// then reads the outcome from the event system's current selection or from the control itself.
// Collecting is a separate step: a navigator is made and initialised first, RestartCollection
// starts the search, and after two more frames it is ready and picks its default. The input mode
// decides whether the selection is shown, so tests set it before making the navigator. The event
// system is shared by all navigators of a test, so tests with several switch the old one off and,
// where it matters, clear the selection.
class MenuNavigatorTest : public InputSceneFixture
{
public:
    void SetUp() override
    {
        InputSceneFixture::SetUp();
        // Made before any navigator, as the selection lives here and every check reads it through
        // Selected.
        m_Events = Make("event system")->AddComponent<QuarnEngine::UI::EventSystem>();
        m_Mode->SetMode(InputDevice::Gamepad);
    }
    template <class T> Ref<T> Control(const char* name, float x, float y)
    {
        Ref<QuarnEngine::GameObject> go = Make(name);
        // The position is what the navigator orders by; a larger y is higher on the screen.
        go->get_transform()->set_position(QuarnEngine::Vector3{x, y, 0.0f});
        return go->AddComponent<T>();
    }
    // The navigator enabled and initialised, before any collection of its controls.
    Ref<MenuNavigator> MakeUncollectedNavigator(bool toggleOnSelect = true)
    {
        Ref<QuarnEngine::GameObject> go = Make("navigator");
        // Inactive while toggleOnSelect is set, so the navigator starts with the value asked for.
        go->SetActive(false);
        Ref<MenuNavigator> navigator = go->AddComponent<MenuNavigator>();
        navigator->toggleOnSelect = toggleOnSelect;
        go->SetActive(true);
        // Two frames for initialisation; nothing is collected or selected by them.
        RunFrame();
        RunFrame();
        return navigator;
    }
    // The navigator enabled, initialised and with its controls collected.
    Ref<MenuNavigator> MakeNavigator(bool toggleOnSelect = true)
    {
        Ref<MenuNavigator> navigator = MakeUncollectedNavigator(toggleOnSelect);
        // The restart only begins the collection; the controls are in place after the two frames
        // that follow.
        navigator->RestartCollection();
        RunFrame();
        RunFrame();
        return navigator;
    }
    std::string Selected()
    {
        // Asks the event system and not the navigator, whose own currentSelection may remember a
        // control while none is shown.
        Ref<QuarnEngine::GameObject> selected = m_Events->get_currentSelectedGameObject();
        return selected ? selected->get_name()->ToUtf8() : "none";
    }
    void Press(const Ref<MenuNavigator>& navigator, InputAction action)
    {
        // Goes straight to the action callback for pad 0, with no button or stick report before
        // it.
        navigator->OnAction(0, action, InputPhase::Pressed);
    }

    Ref<QuarnEngine::UI::EventSystem> m_Events;
};

TEST_F(MenuNavigatorTest, ControlsAreOrderedTopFirstThenLeftAndDownFromTheLastWrapsToTheFirst)
{
    // Made in an order unlike the expected one, so that creation order cannot pass for screen
    // order. The two at y 100 come before the one at y 0, and between them x 0 comes before x 50.
    Control<Button>("low", 0.0f, 0.0f);
    Control<Button>("top right", 50.0f, 100.0f);
    Control<Button>("top left", 0.0f, 100.0f);
    Ref<MenuNavigator> navigator = MakeNavigator();
    ASSERT_EQ(navigator->selectables->Count(), 3);
    EXPECT_EQ(Selected(), "top left") << "the first is the default on the pad";
    const char* downs[] = {"top right", "low", "top left"};
    for (const char* expected : downs)
    {
        Press(navigator, InputAction::Down);
        EXPECT_EQ(Selected(), expected);
    }
    // The third Down wrapped to "top left", so Up now starts from the first control.
    Press(navigator, InputAction::Up);
    EXPECT_EQ(Selected(), "low") << "up from the first wraps to the last";
}

TEST_F(MenuNavigatorTest, UpAndDownSkipNonInteractableAndInactiveControls)
{
    Control<Button>("a", 0.0f, 300.0f);
    Ref<Button> b = Control<Button>("b", 0.0f, 200.0f);
    Control<Button>("c", 0.0f, 100.0f);
    Ref<Button> d = Control<Button>("d", 0.0f, 0.0f);
    // b is unusable before the collection and d only after it, so usability has to be looked at on
    // each move and not just while collecting.
    b->set_interactable(false);
    Ref<MenuNavigator> navigator = MakeNavigator();
    EXPECT_FALSE(Brenvik::SelectableUtility::IsUsable(b));
    d->get_gameObject()->SetActive(false);
    EXPECT_FALSE(Brenvik::SelectableUtility::IsUsable(d));
    const struct
    {
        InputAction action;
        // From a, Down passes b and lands on c; the next Down passes d and wraps to a. Up from a
        // wraps past d to c, and Up again passes b back to a.
        const char* selected;
    } steps[] = {{InputAction::Down, "c"}, {InputAction::Down, "a"}, {InputAction::Up, "c"}, {InputAction::Up, "a"}};
    EXPECT_EQ(Selected(), "a");
    for (const auto& step : steps)
    {
        Press(navigator, step.action);
        EXPECT_EQ(Selected(), step.selected);
    }
}

TEST_F(MenuNavigatorTest, WithTheMouseNothingShowsSelectedAndSwitchingToThePadSelectsTheDefaultAtOnce)
{
    // Set before the navigator is made, so its default is chosen without being shown.
    m_Mode->SetMode(InputDevice::MouseKeyboard);
    Control<Button>("first", 0.0f, 100.0f);
    Control<Button>("second", 0.0f, 0.0f);
    Ref<MenuNavigator> navigator = MakeNavigator();
    RunFrame();
    EXPECT_EQ(Selected(), "none");
    // The navigator keeps its choice while the event system has none; that is what the switch to
    // the pad can show.
    ASSERT_TRUE(navigator->currentSelection);
    EXPECT_EQ(navigator->currentSelection->get_gameObject()->get_name()->ToUtf8(), "first") << "remembered";
    m_Mode->SetMode(InputDevice::Gamepad);
    // No frame runs between the switch and this check, so the selection has to follow the mode
    // change itself and not a later update.
    EXPECT_EQ(Selected(), "first");
    m_Mode->SetMode(InputDevice::Touch);
    EXPECT_EQ(Selected(), "none");
}

TEST_F(MenuNavigatorTest, AHeldDirectionMovesASelectedSliderByOneOrBySmallStepsEachFrame)
{
    const struct
    {
        // Ten frames from 5: whole numbers move by 1 a frame, to 15 or -5, and fractions by 0.015,
        // to 5.15. The range of -20 to 20 is wide enough that no step is cut off at an end.
        bool wholeNumbers;
        InputAction direction;
        float expected;
    } cases[] = {{true, InputAction::Right, 15.0f}, {false, InputAction::Right, 5.15f}, {true, InputAction::Left, -5.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.wholeNumbers ? "whole numbers" : "fractions");
        Ref<Slider> slider = Control<Slider>("slider", 0.0f, 0.0f);
        slider->set_minValue(-20.0f);
        slider->set_maxValue(20.0f);
        slider->set_wholeNumbers(c.wholeNumbers);
        slider->set_value(5.0f);
        int32_t changes = 0;
        // Added after the starting value is set, so that only the navigator's ten steps are
        // counted.
        slider->onValueChanged->AddListener(System::Action<float>::FromLambda([&changes](float) { ++changes; }));
        Ref<MenuNavigator> navigator = MakeNavigator();
        ASSERT_EQ(Selected(), "slider");
        for (int frame = 0; frame < 10; ++frame)
        {
            navigator->OnAction(0, c.direction, InputPhase::Held);
            RunFrame();
        }
        EXPECT_NEAR(slider->get_value(), c.expected, 1e-4f);
        EXPECT_EQ(changes, 10) << "the change callback runs each frame";
        // The next case makes its own slider and navigator; left active, this slider would be
        // collected too and this navigator would go on acting.
        navigator->get_gameObject()->SetActive(false);
        slider->get_gameObject()->SetActive(false);
    }
}

TEST_F(MenuNavigatorTest, SubmitClicksAButtonFlipsAToggleOnlyWithoutToggleOnSelectAndStepsADropdownRound)
{
    Ref<Button> button = Control<Button>("button", 0.0f, 300.0f);
    Ref<Toggle> toggle = Control<Toggle>("toggle", 0.0f, 200.0f);
    Ref<Veldtype::VLD_Dropdown> dropdown = Control<Veldtype::VLD_Dropdown>("dropdown", 0.0f, 100.0f);
    auto options = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    for (const char* text : {"one", "two", "three"})
        options->Add(System::String::FromUtf8(text));
    dropdown->AddOptions(options);
    // Starts on the middle option without a callback.
    dropdown->SetValueWithoutNotify(1);
    int32_t clicks = 0;
    button->get_onClick()->AddListener(System::Action<>::FromLambda([&clicks]() { ++clicks; }));

    for (bool toggleOnSelect : {true, false})
    {
        SCOPED_TRACE(toggleOnSelect ? "toggle on select" : "toggle on submit");
        // The first round leaves the toggle on, so it is set back here; otherwise the second could
        // not tell a flip from no change.
        toggle->set_isOn(false);
        Ref<MenuNavigator> navigator = MakeNavigator(toggleOnSelect);
        clicks = 0;
        Press(navigator, InputAction::Submit);
        EXPECT_EQ(clicks, 1);
        // Moves from the button to the toggle. With toggleOnSelect, arriving there already
        // switches it on; without it the toggle stays off until Submit.
        Press(navigator, InputAction::Down);
        EXPECT_EQ(toggle->get_isOn(), toggleOnSelect) << "selecting switches it on";
        // With toggleOnSelect, Submit must not flip the toggle off again; without it, Submit flips
        // it from off to on.
        Press(navigator, InputAction::Submit);
        EXPECT_TRUE(toggle->get_isOn()) << (toggleOnSelect ? "left on" : "flipped on");
        Press(navigator, InputAction::Down);
        // From 1 the three options step to 2, wrap to 0 and come back to 1, so the second round
        // starts from the same value.
        const int32_t values[] = {2, 0, 1};
        for (int32_t value : values)
        {
            Press(navigator, InputAction::Submit);
            EXPECT_EQ(dropdown->get_value(), value);
        }
        navigator->get_gameObject()->SetActive(false);
        // The next navigator starts from the button: it would keep a selection left behind.
        m_Events->SetSelectedGameObject(Ref<QuarnEngine::GameObject>());
    }
}

TEST_F(MenuNavigatorTest, SceneEventsRestartTheCollectionAndMarkItNotReadyByName)
{
    Control<Button>("only", 0.0f, 0.0f);
    Ref<MenuNavigator> navigator = MakeUncollectedNavigator();
    // Builds an event as a scene stores it, with a target and the name of a method that takes no
    // argument. The name is looked up as text, so renaming RestartCollection or MarkNotReady would
    // break such events without a compile error.
    auto stored = [&navigator](const char* method)
    {
        Ref<QuarnEngine::Events::QuarnEvent> event = ScriptRuntime::New<QuarnEngine::Events::QuarnEvent>();
        Ref<QuarnEngine::Events::PersistentListener> listener = ScriptRuntime::New<QuarnEngine::Events::PersistentListener>();
        listener->target = Ref<QuarnEngine::Object>(navigator.Get());
        listener->methodName = System::String::FromUtf8(method);
        listener->mode = QuarnEngine::Events::ListenerArgumentMode::Void;
        listener->callState = QuarnEngine::Events::ListenerCallState::RuntimeOnly;
        event->GetPersistentListeners()->listeners->Add(listener);
        // The listener was put straight into the stored list, so the event has to be told that its
        // stored listeners changed before it is invoked.
        event->MarkPersistentDirty();
        return event;
    };
    EXPECT_EQ(Selected(), "none") << "nothing is selected before the collection";
    stored("RestartCollection")->Invoke();
    // Not ready straight after the call: the collection needs the frames below to finish.
    EXPECT_FALSE(navigator->ready);
    RunFrame();
    RunFrame();
    EXPECT_TRUE(navigator->ready);
    EXPECT_EQ(Selected(), "only");
    stored("MarkNotReady")->Invoke();
    EXPECT_FALSE(navigator->ready);
    // On a ready navigator a null control could clear the selection; not ready, Select touches
    // nothing.
    navigator->Select(Ref<Selectable>());
    EXPECT_EQ(Selected(), "only") << "not ready: the selection is left as it is";
    // The other direction: with the selection empty, a not-ready navigator must not fill it, even
    // with the control it remembers.
    m_Events->SetSelectedGameObject(Ref<QuarnEngine::GameObject>());
    navigator->Select(navigator->currentSelection);
    EXPECT_EQ(Selected(), "none") << "not ready: nothing is selected";
}

// Until its controls are collected a navigator leaves the selection as it finds it, frame after frame,
// on the pad and with the mouse; once ready it keeps a control others selected when it is one of its own.
TEST_F(MenuNavigatorTest, ANavigatorNotReadyLeavesTheSelectionOthersMadeAlone)
{
    // Placed below "first", so it would not be the default by order; if it stays selected, that is
    // because it was kept.
    Ref<Button> chosen = Control<Button>("chosen elsewhere", 0.0f, 0.0f);
    Control<Button>("first", 0.0f, 100.0f);
    for (const InputDevice mode : {InputDevice::Gamepad, InputDevice::MouseKeyboard})
    {
        SCOPED_TRACE(static_cast<int32_t>(mode));
        m_Mode->SetMode(mode);
        Ref<MenuNavigator> navigator = MakeUncollectedNavigator();
        // Selected only after the navigator is initialised, as other code might do while the
        // navigator waits for its collection.
        m_Events->SetSelectedGameObject(chosen->get_gameObject());
        for (int frame = 0; frame < 3; ++frame)
        {
            RunFrame();
            EXPECT_EQ(Selected(), "chosen elsewhere") << "frame " << frame;
        }
        // Down would move the selection once the controls are collected; before that the action is
        // dropped.
        navigator->OnAction(0, InputAction::Down, InputPhase::Pressed);
        EXPECT_EQ(Selected(), "chosen elsewhere") << "an action before the collection";
        EXPECT_FALSE(navigator->ready);
        // Only on the pad, since with the mouse a ready navigator shows no selection.
        if (mode == InputDevice::Gamepad)
        {
            navigator->RestartCollection();
            RunFrame();
            RunFrame();
            EXPECT_EQ(Selected(), "chosen elsewhere") << "one of its controls: kept as the default";
        }
        // The second round needs a single live navigator and an empty selection to start from.
        navigator->get_gameObject()->SetActive(false);
        m_Events->SetSelectedGameObject(Ref<QuarnEngine::GameObject>());
    }
}
} // namespace MenuNavigatorTests
} // namespace GameTests
