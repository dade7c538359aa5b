// The menus' small components: the display rounding of large numbers in single precision, the canvas
// group switch with and without invert, the selectable base applying a state only on an object that is
// itself active, the list selector's index, the click sound, and the UI state written on the pointer
// input's notification.
#include "Game/Menus/ButtonClickSound.h"
#include "Game/Menus/CanvasGroupInteractable.h"
#include "Game/Menus/ListSelector.h"
#include "Game/Menus/NumberRounding.h"
#include "Game/Menus/SelectableComponent.h"
#include "Game/Menus/UiStateOnPointerSignal.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/Tests/MenuTestScripts.h"
#include "Game/Tests/PointerSceneFixture.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace GameTests
{
namespace SmallInterfaceComponentTests
{
using Brenvik::NumberRounding;
using QuarnEngine::GameObject;
using QuarnEngine::UI::Button;
using QuarnEngine::CanvasGroup;
using QuarnEngine::UI::Toggle;

// Checks the small menu components one by one, from a pure rounding function fed by a table to
// components living in a scene. Where a component looks up a neighbour or subscribes on start-up,
// its object is mostly built inactive, filled in and then activated, so that start-up sees it
// complete. The tests then call the component, press the button or invoke the notification, and
// compare the state left behind. The played sounds are shared between tests, so the sound test
// clears them at both ends.
TEST(NumberRounding, LargeNumbersTakeTwoDigitsFromTheSingleSquareRootOfTheirHundreds)
{
    struct Case
    {
        int64_t value;
        int64_t expected;
    };
    // From 10000 on, the last two digits are dropped, the square root of the number of hundreds is
    // taken in single precision, and its first two decimals become the new last digits. For 12345
    // that is 123 hundreds, root 11.0905, decimals 09, so 12300 + 9 = 12309. For 765800 the root
    // of 7658 is just under 87.51; single precision rounds it up to 87.51 and gives 51, where
    // double would give 50.
    const Case cases[] = {
        {0, 0},
        {-5, -5},
        {9999, 9999},             // below the bound: unchanged
        {10000, 10000},           // sqrt(100) = 10, no fraction
        {10099, 10000},           // the last two digits play no part
        {20000, 20014},           // sqrt(200) = 14.142...
        {12345, 12309},           // sqrt(123) = 11.0905...
        {765800, 765851},         // single precision: double gives 765850
        {400800400, 400800499},   // sqrt(4008004) is 2002.0000 in double, 2001.99 in single
        {1677721500, 1677721599}, // h / 100 = 2^24 - 1
        {1677721600, 1677721600}, // h / 100 = 2^24: sqrt 4096
        // The long range's end: the single root is a whole number there, so nothing is added past h.
        {INT64_MAX, INT64_MAX / 100 * 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "value=" << c.value);
        EXPECT_EQ(NumberRounding::RoundForDisplay(c.value), c.expected);
    }
}

class SmallComponentTest : public MenuSceneFixture
{
};

TEST_F(SmallComponentTest, CanvasGroupInteractableFollowsItsArgumentTurnedRoundByInvert)
{
    struct Case
    {
        bool invert;
        bool argument;
        bool interactable;
        float alpha;
    };
    // The outcome is the argument when invert is off and its opposite when it is on, so the last
    // row turns false into interactable with full alpha.
    const Case cases[] = {
        {false, true, true, 1.0f}, {false, false, false, 0.25f}, {true, true, false, 0.25f}, {true, false, true, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "invert=" << c.invert << " argument=" << c.argument);
        // A new object for each row, so invert is in place before activation and nothing carries
        // over from the row before.
        Ref<GameObject> go = Make("panel");
        go->SetActive(false);
        Ref<CanvasGroup> group = go->AddComponent<CanvasGroup>();
        Ref<Brenvik::CanvasGroupInteractable> switcher = go->AddComponent<Brenvik::CanvasGroupInteractable>();
        switcher->alphaWhenNotInteractable = 0.25f;
        switcher->invert = c.invert;
        go->SetActive(true);
        RunFrame();
        ASSERT_EQ(switcher->canvasGroup.Get(), group.Get());
        // Neither 1 nor 0.25, so the alpha checked below must have been written by SetInteractable
        // and cannot be left over from start-up.
        group->set_alpha(0.5f);
        switcher->SetInteractable(c.argument);
        EXPECT_EQ(group->get_interactable(), c.interactable);
        EXPECT_FLOAT_EQ(group->get_alpha(), c.alpha);
    }
}

TEST_F(SmallComponentTest, SelectableComponentAppliesAStateOnlyWhenItsOwnObjectIsActive)
{
    Ref<GameObject> parent = Make("list");
    Ref<GameObject> go = Make("item", parent);
    go->SetActive(false);
    Ref<Toggle> toggle = go->AddComponent<Toggle>();
    Ref<RecordingSelectable> component = go->AddComponent<RecordingSelectable>();
    go->SetActive(true);
    RunFrame();
    // The lookup is by the base type Selectable, so a Toggle on the same object satisfies it.
    EXPECT_EQ(component->selectable.Get(), static_cast<QuarnEngine::UI::Selectable*>(toggle.Get()));

    component->SetState(3);
    EXPECT_EQ(component->applied, (std::vector<int32_t>{3}));
    go->SetActive(false);
    // Makes sure that only the item itself is switched off; otherwise the dropped state 4 could be
    // put down to the parent.
    ASSERT_TRUE(parent->get_activeSelf());
    component->SetState(4);
    EXPECT_EQ(component->applied, (std::vector<int32_t>{3})) << "an active parent does not count";
}

TEST_F(SmallComponentTest, ListSelectorKeepsItsIndexWithinItsChoices)
{
    Ref<Brenvik::ListSelector> selector = Make("selector")->AddComponent<Brenvik::ListSelector>();
    // Before any choices are given, the index is -1 and the current choice is null.
    EXPECT_EQ(selector->get_selectedIndex(), -1);
    EXPECT_TRUE(selector->get_Current().IsNull());

    auto choices = ScriptRuntime::New<System::Collections::Generic::List<System::Object>>();
    Ref<System::Object> a = Text("a");
    Ref<System::Object> b = Text("b");
    choices->Add(a);
    choices->Add(b);
    selector->SetChoices(choices);
    // Setting a list that isn't empty moves the index from -1 to its first choice.
    EXPECT_EQ(selector->get_selectedIndex(), 0);
    EXPECT_EQ(selector->get_Current().Get(), a.Get());
    selector->Select(b);
    EXPECT_EQ(selector->get_Current().Get(), b.Get());
    selector->Select(Text("elsewhere"));
    EXPECT_EQ(selector->get_selectedIndex(), 1) << "a choice not in the list changes nothing";
    // Two choices have the indices 0 and 1, so 2 is the first one past the end; reading the
    // current choice then gives null and doesn't throw.
    selector->set_selectedIndex(2);
    EXPECT_TRUE(selector->get_Current().IsNull()) << "an index past the list has no choice";

    // An empty list puts the index back to -1, not to 0 as a filled list does.
    selector->SetChoices(ScriptRuntime::New<System::Collections::Generic::List<System::Object>>());
    EXPECT_EQ(selector->get_selectedIndex(), -1);
    EXPECT_TRUE(selector->get_Current().IsNull());
}

TEST_F(SmallComponentTest, ButtonClickSoundPlaysOnEachClickWhileEnabledAndNothingWithoutAButton)
{
    // The list of played items is static and outlives a test, so sounds from earlier tests would
    // spoil the counts.
    OstrevanAudio::AudioController::ClearPlayed();
    Ref<GameObject> go = Make("start");
    go->SetActive(false);
    Ref<Button> button = go->AddComponent<Button>();
    Ref<Brenvik::ButtonClickSound> sound = go->AddComponent<Brenvik::ButtonClickSound>();
    sound->soundId = Text("click");
    go->SetActive(true);
    button->Press();
    sound->set_enabled(false);
    button->Press();
    // Enabling again must leave exactly one click handler. Presses one and three sound and press
    // two is silent, which makes 2; a handler added twice would make it 3.
    sound->set_enabled(true);
    button->Press();
    EXPECT_EQ(OstrevanAudio::AudioController::get_PlayedItems()->Count(), 2);

    Ref<GameObject> bare = Make("bare");
    // Added to an active object without a Button, the component has to start up without one and
    // play nothing, so the count stays at 2.
    bare->AddComponent<Brenvik::ButtonClickSound>()->soundId = Text("click");
    EXPECT_EQ(OstrevanAudio::AudioController::get_PlayedItems()->Count(), 2);
    OstrevanAudio::AudioController::ClearPlayed();
}

class PointerSignalTest : public PointerSceneFixture
{
public:
    void SetUp() override
    {
        PointerSceneFixture::SetUp();
        Build(true);
    }
};

TEST_F(PointerSignalTest, TheEntryIsWrittenEachTimeThePointerInputNotifiesAndNotAfterDestruction)
{
    Ref<GameObject> holder = Make("ui states");
    holder->SetActive(false);
    Ref<Brenvik::UiStateModel> model = holder->AddComponent<Brenvik::UiStateModel>();
    model->entries = System::Array<Brenvik::UiStateEntry>::New(1);
    Ref<Brenvik::UiStateEntry> known = ScriptRuntime::New<Brenvik::UiStateEntry>();
    // The entry uses the default key because the signal added below keeps its default settings; it
    // starts empty, so the first write is a real change.
    known->key = System::String::FromUtf8(Brenvik::UiStateOnPointerSignal::kDefaultKey);
    known->value = System::String::FromUtf8("");
    (*model->entries)[0] = known;
    holder->SetActive(true);
    int changes = 0;
    // Counts the model's change events, so a single notification must cause exactly one.
    model->add_ValueChanged(Brenvik::UiStateChangedHandler::FromLambda(
        [&changes](Ref<System::String>, Ref<System::String>, Ref<System::String>) { ++changes; }));

    Ref<GameObject> go = Make("signal");
    Ref<Brenvik::UiStateOnPointerSignal> signal = go->AddComponent<Brenvik::UiStateOnPointerSignal>();
    RunFrame();
    RunFrame();
    ASSERT_EQ(signal->pointerInput.Get(), m_Controller.Get());
    // Invoked by hand in place of real pointer input; the signal has subscribed during the frames
    // above.
    m_Controller->HandlerNotified->Invoke();
    EXPECT_EQ(model->GetValue(known->key)->ToUtf8(), Brenvik::UiStateOnPointerSignal::kDefaultValue);
    EXPECT_EQ(changes, 1);

    // Empties the entry again, so that a write by the destroyed signal would show up in the last
    // check.
    model->SetValue(known->key, System::String::FromUtf8(""), false);
    QuarnEngine::Object::DestroyImmediate(signal);
    // The delegate can be null once its last handler is removed, and the signal may have been the
    // only one.
    if (m_Controller->HandlerNotified)
        m_Controller->HandlerNotified->Invoke();
    EXPECT_EQ(model->GetValue(known->key)->ToUtf8(), "");
}
} // namespace SmallInterfaceComponentTests
} // namespace GameTests
