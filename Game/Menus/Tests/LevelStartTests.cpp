// The level selection screen's start and selection: a start click selects a level at once and loads the
// level scene only for an available group and a playable level (each refusal logging one error), an item
// that is not a level loads without selecting, no item does nothing; a level item's toggle selects when
// switched on and changes nothing when switched off; the group step buttons at the first and last group.
#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/LevelCatalog/Tests/CatalogSceneFixture.h"
#include "Game/LevelList/ItemPanels/LevelGroupStepPanel.h"
#include "Game/LevelList/ItemPanels/LevelProgressPanel.h"
#include "Game/LevelList/ItemPanels/PlayableItemPanel.h"
#include "Game/LevelList/LevelGroupStepButton.h"
#include "Game/LevelList/LevelItemLabel.h"
#include "Game/LevelList/LevelItemToggle.h"
#include "Game/LevelList/StartLevelButton.h"
#include "Game/Localization/LocalizationService.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Game/Tests/LogCounting.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/Toggle.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace LevelStartTests
{
using Brenvik::CatalogEntry;
using Brenvik::PlayableEntry;
using Brenvik::SceneLoader;
using Brenvik::SceneLoaderState;
using QuarnEngine::GameObject;

// Checks the level list's small menu components against a catalogue of three levels in two groups,
// where only a1 starts out unlocked. Most tests assemble a component on an inactive object,
// activate it, let some frames pass, then act on it or read what it shows and compare with a table
// of cases. The catalogue and the selection are the fixture's and live through a whole test, so a
// row sets the state it depends on before it acts. SetUp adds a scene loader, whose state tells
// whether a start click asked for a load.
class LevelStartTest : public CatalogSceneFixture
{
public:
    void SetUp() override
    {
        CatalogSceneFixture::SetUp();
        // a2 waits for a1; b1 waits for a2, so group B has nothing unlocked.
        Build({LevelOf("a1", "A", 0), LevelOf("a2", "A", 0, {"a1"}), LevelOf("b1", "B", 0, {"a2"})});
        m_Loader = Make("scene loader")->AddComponent<SceneLoader>();
        RunFrame();
    }
    void TearDown() override
    {
        // Dropped before the base class tears the scene down, so the fixture does not hold on to
        // the loader past its scene.
        m_Loader = nullptr;
        CatalogSceneFixture::TearDown();
    }
    // An item object: its view bound to the item, with the component made by add, initialised.
    template <class T> Ref<T> MakeItem(const Ref<CatalogEntry>& item, bool withToggle = false)
    {
        Ref<GameObject> go = Make("item");
        // The object stays inactive while it is put together, so the view already has its model,
        // and the toggle exists, when the component first becomes active.
        go->SetActive(false);
        // Added ahead of the component because LevelItemToggle works with a toggle on its own
        // object; the start button is made without one.
        if (withToggle)
            go->AddComponent<QuarnEngine::UI::Toggle>();
        // With no item the cast is given null and the view gets no model, which is how the "no
        // item" row is made.
        go->AddComponent<Brenvik::EntryView>()->SetModel(ScriptRuntime::Cast<PlayableEntry>(item.Get()));
        Ref<T> component = go->AddComponent<T>();
        go->SetActive(true);
        // Several frames, not one, so that the component has found its item before the caller uses
        // it; the start test asserts itemSource right after this.
        for (int frame = 0; frame < 10; ++frame)
            RunFrame();
        return component;
    }

    Ref<SceneLoader> m_Loader;
};

TEST_F(LevelStartTest, AStartClickLoadsTheLevelSceneOnlyWhenItsGroupIsAvailableAndTheLevelPlayable)
{
    enum class Item
    {
        None,
        NotALevel,
        Open,
        Locked,
        InUnavailableGroup,
    };
    // One start click: the item on the button, the group current at that moment, and what the
    // click must leave behind in the selection, the log and the loader.
    struct Case
    {
        const char* what;
        Item item;
        int32_t group;
        bool selects;
        int errors;
        bool loads;
    };
    // The locked row: a2 waits for the unsolved a1, so with group 1 current the click selects a2,
    // logs one error and leaves the loader idle. In the last row b1 is locked as well as in an
    // unavailable group, yet one error is expected, not two: the first refusal ends the click.
    const Case cases[] = {
        {"no item", Item::None, 1, false, 0, false},
        {"not a level", Item::NotALevel, 1, false, 0, true},
        {"an open level", Item::Open, 1, true, 0, true},
        {"a locked level", Item::Locked, 1, true, 1, false},
        {"a group not available", Item::InUnavailableGroup, 2, true, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The selection is shared by the rows. Clearing it makes an expected null mean that this
        // click selected nothing, not that an older selection was overlooked.
        m_Selection->set_Selected(Ref<System::Object>());
        // The group can be made current even when it is not available, which the last row needs:
        // the refusal has to come from the click, not from here.
        m_Catalog->SelectGroup(Group(c.group));
        Ref<CatalogEntry> item;
        // Item::None matches no branch and leaves the item null. The entry that is not a level is
        // made directly, as it is not one of the three levels built in SetUp.
        if (c.item == Item::NotALevel)
            item = Ref<CatalogEntry>(MakeLevel(0, false, true).Get());
        else if (c.item == Item::Open)
            item = Entry("a1");
        else if (c.item == Item::Locked)
            item = Entry("a2");
        else if (c.item == Item::InUnavailableGroup)
            item = Entry("b1");
        Ref<Brenvik::StartLevelButton> button = MakeItem<Brenvik::StartLevelButton>(item);
        ASSERT_TRUE(button->itemSource);
        // Capturing starts after the item's frames, so the count covers the click alone.
        LogCapture log;
        button->OnClick();
        // Compares identity: the selection must hold this very entry. A refused level is still
        // expected here, because selecting comes before the checks that can refuse the load.
        EXPECT_EQ(m_Selection->get_Selected().Get(), c.selects ? static_cast<System::Object*>(item.Get()) : nullptr);
        EXPECT_EQ(CountOf(log, LogType::Error), c.errors);
        // No frame runs between the click and this check, so an accepted load is seen while its
        // delay is still pending, and no scene is loaded.
        EXPECT_EQ(m_Loader->get_State(), c.loads ? SceneLoaderState::Waiting : SceneLoaderState::Idle);
        // A fresh loader for the next case: this one's pending load would go on in its frames.
        QuarnEngine::Object::DestroyImmediate(m_Loader->get_gameObject());
        m_Loader = Make("scene loader")->AddComponent<SceneLoader>();
        RunFrame();
    }
}

TEST_F(LevelStartTest, AToggleSwitchedOnSelectsAtOnceAndSwitchedOffChangesNothing)
{
    Ref<Brenvik::LevelItemToggle> first = MakeItem<Brenvik::LevelItemToggle>(Entry("a1"), true);
    Ref<Brenvik::LevelItemToggle> second = MakeItem<Brenvik::LevelItemToggle>(Entry("a2"), true);
    ASSERT_TRUE(first->toggle);
    // Cleared once both items have run their frames, so that the selection read next can only come
    // from switching the first toggle on.
    m_Selection->set_Selected(Ref<System::Object>());
    first->toggle->set_isOn(true);
    EXPECT_EQ(m_Selection->get_Selected().Get(), static_cast<System::Object*>(Entry("a1").Get()));
    // a2 is locked and its toggle is not interactable, yet setting it on from code still selects
    // it: the interactable flag does not stop set_isOn.
    second->toggle->set_isOn(true);
    EXPECT_EQ(m_Selection->get_Selected().Get(), static_cast<System::Object*>(Entry("a2").Get()));
    // Switching off must not clear the selection either; a2 stays selected although its toggle is
    // now off.
    second->toggle->set_isOn(false);
    EXPECT_EQ(m_Selection->get_Selected().Get(), static_cast<System::Object*>(Entry("a2").Get()));
    EXPECT_TRUE(first->toggle->get_interactable());
    EXPECT_FALSE(second->toggle->get_interactable()) << "a2 is locked";
}

TEST_F(LevelStartTest, GroupStepButtonsAreNotInteractableAndDoNothingAtTheFirstAndLastGroup)
{
    // A step button's direction, the group current before the press, and the group expected after
    // it.
    struct Case
    {
        const char* what;
        int32_t direction;
        int32_t group;
        bool interactable;
        int32_t groupAfterClick;
    };
    // Going back from group 2 gives group 1. Going on from group 1 stays there, because b1 waits
    // for a2 and a2 for a1, so group 2 has nothing unlocked. The last row also shows that a press
    // does reach the step; without it the other two would pass with a button wired to nothing.
    const Case cases[] = {
        {"previous at the first", Brenvik::LevelGroupStepButton::kPrevious, 1, false, 1},
        {"next at the first, the next not available", Brenvik::LevelGroupStepButton::kNext, 1, false, 1},
        {"previous at the last", Brenvik::LevelGroupStepButton::kPrevious, 2, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Catalog->SelectGroup(Group(c.group));
        Ref<GameObject> go = Make("step");
        go->SetActive(false);
        Ref<QuarnEngine::UI::Button> button = go->AddComponent<QuarnEngine::UI::Button>();
        Ref<Brenvik::LevelGroupStepButton> step = go->AddComponent<Brenvik::LevelGroupStepButton>();
        // Set before activation, so the step already knows its direction when it first works out
        // whether it can be used.
        step->direction = c.direction;
        go->SetActive(true);
        for (int frame = 0; frame < 10; ++frame)
            RunFrame();
        EXPECT_EQ(button->get_interactable(), c.interactable);
        // Pressed in the rows that are not interactable too: the group must then stay as it was.
        button->Press();
        EXPECT_EQ(m_Catalog->get_CurrentGroup().Get(), Group(c.groupAfterClick).Get());
    }
}

TEST_F(LevelStartTest, ALevelItemLabelShowsTheNumberOrTheTitleByItsMode)
{
    Ref<GameObject> textsObject = Make("texts");
    textsObject->SetActive(false);
    Ref<Brenvik::LocalizationService> texts = textsObject->AddComponent<Brenvik::LocalizationService>();
    // The two lists run in parallel, a key and its text at the same position. Only a1 gets a text,
    // which leaves a2 as the key the table lacks.
    texts->keys->Add(Text("a1"));
    texts->texts->Add(Text("First Steps"));
    textsObject->SetActive(true);
    Ref<Brenvik::LevelEntry> a1 = ScriptRuntime::Cast<Brenvik::LevelEntry>(Entry("a1").Get());
    // Number and number text are read from the entry instead of being written into the table, so
    // the rows hold whatever numbering the catalogue gives a1. Mode 0 shows the first, mode 3 the
    // second in front of the title.
    const std::string number = std::to_string(a1->get_SequenceNumber());
    const std::string numberText = a1->get_NumberText()->ToUtf8();
    Ref<CatalogEntry> notALevel = Ref<CatalogEntry>(MakeLevel(0, false, true).Get());
    struct Case
    {
        const char* what;
        Ref<CatalogEntry> item;
        int32_t mode;
        std::string shown;
    };
    // For a1, mode 3 gives its number text, a space and "First Steps". Mode 7 stands for a value
    // outside 0 to 3 and has to act like mode 1, which blanks the text.
    const Case cases[] = {
        {"0, a level: its number", Entry("a1"), 0, number},
        {"0, not a level: the fixed text", notALevel, 0, "-"},
        {"1: nothing", Entry("a1"), 1, ""},
        {"2, a level: its title looked up", Entry("a1"), 2, "First Steps"},
        {"2, a key the table lacks shows the marker and itself", Entry("a2"), 2, std::string(Brenvik::LocalizationService::kMissingTextMarker) + "a2"},
        {"2, not a level: its title unchanged", notALevel, 2, notALevel->get_Id()->ToUtf8()},
        {"3, a level: its number text and title", Entry("a1"), 3, numberText + " First Steps"},
        {"3, not a level: its title unchanged", notALevel, 3, notALevel->get_Id()->ToUtf8()},
        {"7: as 1", Entry("a1"), 7, ""},
        {"0, no item: nothing", Ref<CatalogEntry>(), 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<GameObject> go = Make("label");
        go->SetActive(false);
        Ref<QuarnEngine::UI::Text> text = go->AddComponent<QuarnEngine::UI::Text>();
        // A text that is not empty to begin with, so the rows expecting nothing prove that the
        // label cleared it and did not merely leave it alone.
        text->set_text(Text("before"));
        go->AddComponent<Brenvik::EntryView>()->SetModel(ScriptRuntime::Cast<PlayableEntry>(c.item.Get()));
        Ref<Brenvik::LevelItemLabel> label = go->AddComponent<Brenvik::LevelItemLabel>();
        label->mode = c.mode;
        go->SetActive(true);
        for (int frame = 0; frame < 10; ++frame)
            RunFrame();
        // The test never hands the service to the label, so this shows that the label found it in
        // the scene by itself.
        EXPECT_EQ(label->texts.Get(), texts.Get());
        EXPECT_EQ(text->get_text()->ToUtf8(), c.shown);
    }
    // The scene's pairs form the English table at initialisation: a pair added later is not in it, and
    // a null key shows as nothing.
    texts->keys->Add(Text("a2"));
    texts->texts->Add(Text("Second"));
    EXPECT_EQ(texts->get_CurrentLanguageName()->ToUtf8(), "English");
    EXPECT_EQ(texts->Localize(Text("a2"))->ToUtf8(), std::string(Brenvik::LocalizationService::kMissingTextMarker) + "a2");
    EXPECT_EQ(texts->Localize(Ref<System::String>())->ToUtf8(), "");
    EXPECT_EQ(texts->Localize(Text("a1"))->ToUtf8(), "First Steps");
}

TEST_F(LevelStartTest, PanelsFollowTheirItemOrTheCatalogue)
{
    // Gives a1 a progress of 1, the value the minimums below are measured against. It unlocks a2
    // but not b1, which still waits for a2.
    Solve("a1", 1);
    struct Case
    {
        const char* what;
        const char* item; // null: no item
        int32_t minimum;
        bool progressVisible;
        bool playableVisible;
    };
    // The progress panel shows when the progress reaches the minimum: a1 has 1, so minimum 1 shows
    // it and minimum 2 hides it; b1 has 0, so minimum 0 shows it. Without an item it is hidden
    // even at minimum 0. The playable panel ignores the minimum, as the two a1 rows show.
    const Case cases[] = {
        {"solved, minimum 1", "a1", 1, true, true},
        {"locked and unsolved, minimum 1", "b1", 1, false, false},
        {"locked and unsolved, minimum 0", "b1", 0, true, false},
        {"solved, minimum 2", "a1", 2, false, true},
        {"no item: hidden, and playable as anything not a level is", nullptr, 0, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<CatalogEntry> item = c.item ? Entry(c.item) : Ref<CatalogEntry>();
        Ref<GameObject> go = Make("item");
        go->SetActive(false);
        go->AddComponent<Brenvik::EntryView>()->SetModel(ScriptRuntime::Cast<PlayableEntry>(item.Get()));
        Ref<Brenvik::LevelProgressPanel> progress = go->AddComponent<Brenvik::LevelProgressPanel>();
        progress->minimumProgress = c.minimum;
        Ref<Brenvik::PlayableItemPanel> playable = go->AddComponent<Brenvik::PlayableItemPanel>();
        go->SetActive(true);
        for (int frame = 0; frame < 10; ++frame)
            RunFrame();
        EXPECT_EQ(progress->get_IsVisible(), c.progressVisible);
        EXPECT_EQ(playable->get_IsVisible(), c.playableVisible);
    }

    m_Catalog->SelectGroup(Group(1));
    Ref<GameObject> go = Make("steps");
    go->SetActive(false);
    Ref<Brenvik::LevelGroupStepPanel> previous = go->AddComponent<Brenvik::LevelGroupStepPanel>();
    previous->direction = Brenvik::LevelGroupStepPanel::kPrevious;
    go->SetActive(true);
    for (int frame = 0; frame < 10; ++frame)
        RunFrame();
    EXPECT_FALSE(previous->get_IsVisible()) << "no group before the first";
    // The panel is already active here and is not restarted, so becoming visible after a few
    // frames shows that it follows the catalogue's current group while it runs.
    m_Catalog->SelectGroup(Group(2));
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    EXPECT_TRUE(previous->get_IsVisible());
}
} // namespace LevelStartTests
} // namespace GameTests
