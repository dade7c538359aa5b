// The level menus' group and continue buttons over a catalogue with a presented entry, and the panel
// shown once a text is fully revealed: a group selected once however often pressed; continue past a
// seen presented entry to the next level and its scene; the UI state set when nothing is to present.
#include "Game/LevelCatalog/Descriptors/PresentedDescriptor.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/LevelCatalog/Tests/CatalogSceneFixture.h"
#include "Game/LevelList/MenuButtons/ContinueButton.h"
#include "Game/LevelList/MenuButtons/EntryPresenter.h"
#include "Game/LevelList/MenuButtons/LevelGroupButton.h"
#include "Game/LevelList/MenuPanels/TextRevealedPanel.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Game/UiState/UiStateEntry.h"
#include "Game/UiState/UiStateModel.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace MenuButtonTests
{
using Brenvik::CatalogEntry;
using Brenvik::ContinueButton;
using Brenvik::SceneLoaderState;
using QuarnEngine::GameObject;

// Presses menu buttons over a catalogue of two groups and checks where each press leads. SetUp
// builds the catalogue, a scene loader, a UI state with the one key "menu" and a presenter;
// MakeButton then hangs a button below that presenter. A press can show in four places: the
// selection, the presenter, the loader's state and the UI state, and the tests read those it must
// leave alone as well as those it must change. The outcome depends on the current group and on
// whether the story was seen, so tests set these before pressing. The last test needs none of this
// and links a revealing text to a panel.
inline Ref<Brenvik::CatalogDescriptor> PresentedOf(const char* id, const char* key)
{
    return ScriptRuntime::New<Brenvik::PresentedDescriptor>(Text(id), Text(id), Text(key), Ids({}));
}

class MenuButtonTest : public CatalogSceneFixture
{
public:
    void SetUp() override
    {
        CatalogSceneFixture::SetUp();
        // In group A the story stands before a1, which is why continuing meets the story first and
        // a1 after it.
        Build({PresentedOf("story", "A"), LevelOf("a1", "A", 0), LevelOf("a2", "A", 0, {"a1"}), LevelOf("b1", "B", 0)});
        m_Loader = Make("scene loader")->AddComponent<Brenvik::SceneLoader>();
        Ref<GameObject> states = Make("ui states");
        // Kept off until the array is filled, so the model does not wake without its entries.
        states->SetActive(false);
        m_States = states->AddComponent<Brenvik::UiStateModel>();
        m_States->entries = System::Array<Brenvik::UiStateEntry>::New(1);
        Ref<Brenvik::UiStateEntry> entry = ScriptRuntime::New<Brenvik::UiStateEntry>();
        entry->key = Text("menu");
        entry->value = Text("");
        (*m_States->entries)[0] = entry;
        states->SetActive(true);
        m_Presenter = Make("presenter")->AddComponent<Brenvik::EntryPresenter>();
        // Lets the loader, the UI state model and the presenter start before a button looks for
        // them.
        RunFrames(3);
    }
    // Drops the fixture's references before the base class takes the scene down.
    void TearDown() override
    {
        m_Loader = nullptr;
        m_States = nullptr;
        m_Presenter = nullptr;
        CatalogSceneFixture::TearDown();
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame();
    }
    // Under the presenter, which the continue button finds above it.
    template <class T, class F> Ref<T> MakeButton(F set)
    {
        Ref<GameObject> go = Make("button", m_Presenter->get_gameObject());
        // The caller's function fills in the fields while the object is off, so the button starts
        // with them set.
        go->SetActive(false);
        Ref<T> button = go->template AddComponent<T>();
        set(button);
        go->SetActive(true);
        RunFrames(3);
        return button;
    }
    // The UI state key and value are given in either mode, so the mode alone decides whether a
    // press writes them.
    Ref<ContinueButton> MakeContinue(int32_t mode)
    {
        return MakeButton<ContinueButton>([&](auto& b) {
            b->mode = mode;
            b->stateKey = Text("menu");
            b->stateValue = Text("levels");
        });
    }
    std::string MenuState() { return m_States->GetValue(Text("menu"))->ToUtf8(); }
    // Returns the bare address, null when nothing is selected, so tests compare identity and not
    // equal content.
    System::Object* Selected() { return m_Selection->get_Selected().Get(); }

    Ref<Brenvik::SceneLoader> m_Loader;
    Ref<Brenvik::UiStateModel> m_States;
    Ref<Brenvik::EntryPresenter> m_Presenter;
};

// Group 1 is selected first, so the first press is a real change; without that the listener might
// have nothing to count.
TEST_F(MenuButtonTest, AGroupButtonPressedTwiceSelectsItsGroupOnce)
{
    m_Catalog->SelectGroup(Group(1));
    auto button = MakeButton<Brenvik::LevelGroupButton>([](auto& b) { b->groupId = 2; });
    int changes = 0;
    // Added after the selection above, so it counts changes caused by the presses.
    m_Catalog->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([&](Ostrevan::IChangeSource*) { ++changes; }));
    button->OnClick();
    EXPECT_EQ(m_Catalog->get_CurrentGroup().Get(), Group(2).Get());
    // One selection may raise more than one change, so the number is kept and compared instead of
    // being expected to be 1.
    const int afterFirst = changes;
    EXPECT_GE(afterFirst, 1);
    button->OnClick();
    EXPECT_EQ(changes, afterFirst) << "the second press changes nothing";
    EXPECT_EQ(m_Catalog->get_CurrentGroup().Get(), Group(2).Get());
}

// Two presses of the same button give different results, because the presentation between them
// turns the story into a seen entry.
TEST_F(MenuButtonTest, ContinuePresentsAnUnseenEntryAndPastASeenOneLoadsTheNextLevel)
{
    m_Catalog->SelectGroup(Group(1));
    Ref<ContinueButton> button = MakeContinue(ContinueButton::kContinue);
    button->OnClick();
    EXPECT_EQ(Selected(), static_cast<System::Object*>(Entry("story").Get()));
    EXPECT_TRUE(m_Presenter->get_IsPresenting()) << "the unseen entry is presented";
    EXPECT_EQ(m_Presenter->Mode, ContinueButton::kContinue);
    // While an entry is presented no scene may start loading.
    EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Idle);
    // Nothing else happens between the two presses, so ending the presentation is what lets the
    // second one pass the story and reach a1.
    m_Presenter->EndPresentation();
    button->OnClick();
    EXPECT_EQ(Selected(), static_cast<System::Object*>(Entry("a1").Get())) << "past the seen entry, the level";
    EXPECT_FALSE(m_Presenter->get_IsPresenting());
    EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Waiting) << "the level scene loads";
    EXPECT_EQ(MenuState(), "") << "mode 1 sets no UI state";
}

TEST_F(MenuButtonTest, ModeTwoWithoutAnUnseenEntryOnlySetsTheUiState)
{
    m_Catalog->SelectGroup(Group(1));
    // Marks the story as seen directly, without presenting it first.
    Entry("story")->ReachStatus(Brenvik::EntryPresenter::kSeen);
    // Cleared, so that a null selection after the press proves that the button chose nothing.
    m_Selection->set_Selected(Ref<System::Object>());
    Ref<ContinueButton> button = MakeContinue(ContinueButton::kPresentOrState);
    button->OnClick();
    EXPECT_EQ(MenuState(), "levels");
    EXPECT_EQ(Selected(), nullptr) << "nothing selected";
    EXPECT_FALSE(m_Presenter->get_IsPresenting());
    EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Idle);
    m_States->SetValue(Text("menu"), Text(""));
    // OnClick is called directly, so the button itself has to check that it is enabled. The state
    // was reset first, or the value from the first press would hide a failure.
    button->set_enabled(false);
    button->OnClick();
    EXPECT_EQ(MenuState(), "") << "a disabled button sets nothing";
}

// The same mode as in the test before, but the story is left unseen, and that alone turns the
// press into a presentation.
TEST_F(MenuButtonTest, ModeTwoPresentsAnUnseenEntryInsteadOfTheUiState)
{
    m_Catalog->SelectGroup(Group(1));
    Ref<ContinueButton> button = MakeContinue(ContinueButton::kPresentOrState);
    button->OnClick();
    EXPECT_TRUE(m_Presenter->get_IsPresenting());
    EXPECT_EQ(Selected(), static_cast<System::Object*>(Entry("story").Get()));
    EXPECT_EQ(MenuState(), "");
}

TEST_F(MenuButtonTest, TheRevealedPanelShowsAtAFullRevealAndHidesAtANewOne)
{
    Ref<Brenvik::RevealingText> text = Make("text")->AddComponent<Brenvik::RevealingText>();
    Ref<GameObject> go = Make("panel");
    go->SetActive(false);
    // This becomes child 0, the object whose active flag is read below. The panel's own object
    // stays on, so it can keep following the text.
    Make("content", go);
    Ref<Brenvik::TextRevealedPanel> panel = go->AddComponent<Brenvik::TextRevealedPanel>();
    panel->revealText = text;
    go->SetActive(true);
    RunFrames(2);
    auto shown = [&] { return go->get_transform()->GetChild(0)->get_gameObject()->get_activeSelf(); };
    EXPECT_FALSE(shown()) << "idle";
    // No frame runs between a state change and its check, so the panel has to react within the
    // setter call.
    text->set_State(Brenvik::RevealingText::kRevealing);
    EXPECT_FALSE(shown());
    text->set_State(Brenvik::RevealingText::kShown);
    EXPECT_TRUE(shown());
    text->set_State(Brenvik::RevealingText::kRevealing);
    EXPECT_FALSE(shown()) << "a new reveal";
}
} // namespace MenuButtonTests
} // namespace GameTests
