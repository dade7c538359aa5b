// The panels that follow one condition: the platform and store build, the game service's state, the
// reset confirmation's step, the record table's index, the shown entry's kind and flags, the modes the
// current level opens, the camera view's transition, and the fixed ones (always, never, shown and hidden by calls).
#include "Game/BuildButtons/RecordTable.h"
#include "Game/Camera/Tests/CameraSceneFixture.h"
#include "Game/Camera/Zoom/CameraViewController.h"
#include "Game/Input/InputReceiver.h"
#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/LevelList/ConditionPanels/AlwaysVisiblePanel.h"
#include "Game/LevelList/ConditionPanels/EntryFlagView.h"
#include "Game/LevelList/ConditionPanels/EntryFlags.h"
#include "Game/LevelList/ConditionPanels/HiddenPanel.h"
#include "Game/LevelList/ConditionPanels/ItemFlagPanel.h"
#include "Game/LevelList/ConditionPanels/LevelAllowsPanel.h"
#include "Game/LevelList/ConditionPanels/LevelKindPanel.h"
#include "Game/LevelList/ConditionPanels/PlatformPanel.h"
#include "Game/LevelList/ConditionPanels/ResetStepPanel.h"
#include "Game/LevelList/ConditionPanels/SelectionIndexPanel.h"
#include "Game/LevelList/ConditionPanels/ServiceStatePanel.h"
#include "Game/LevelList/ConditionPanels/ServicesEnabledPanel.h"
#include "Game/LevelList/ConditionPanels/ShowHidePanel.h"
#include "Game/LevelList/ConditionPanels/SignedInPanel.h"
#include "Game/LevelList/ConditionPanels/ViewTransitionIdlePanel.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Menus/PlatformServices/GamePlatformServices.h"
#include "Game/Options/ResetProgressButton.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Libraries/StandardScripts/Stores/StoreLink.h"
#include "Libraries/StandardScripts/Utilities/RandomUtility.h"
#include "Runtime/Export/ScriptPlatformOverride.h"

#include <gtest/gtest.h>

#include <string>

namespace GameTests
{
namespace ConditionPanelTests
{
using Brenvik::UiVisibilityController;
using QuarnEngine::GameObject;

// Engine platform numbers of the library's first and fifth platforms, and of its second.
constexpr int32_t kPlatformOne = 8;
constexpr int32_t kPlatformFive = 1;
constexpr int32_t kPlatformTwo = 11;

// Adds the panel helpers to whichever scene fixture is given, so that the menu tests and the
// camera test can share them. The fixture must provide Make and RunFrames.
template <class Fixture> class PanelMaker : public Fixture
{
public:
    // A panel of type T with a child to show, under its source when given (the sources that are not
    // single-instance objects are found above the panel); set runs before it wakes.
    template <class T, class F> Ref<T> MakePanel(F set, Ref<GameObject> source = {})
    {
        // The object stays inactive while the panel is added and its fields are set. On an active
        // object the panel would wake inside AddComponent, with its default fields.
        Ref<GameObject> go = this->Make("panel", source);
        go->SetActive(false);
        // The content must be the panel's first child, because Shown looks at child 0.
        this->Make("content", go);
        Ref<T> panel = go->template AddComponent<T>();
        set(panel);
        go->SetActive(true);
        // Lets the panel initialise and settle, so callers can check its visibility straight away.
        this->RunFrames(2);
        return panel;
    }
    template <class T> Ref<T> MakePanel(Ref<GameObject> source = {})
    {
        return MakePanel<T>([](auto&) {}, source);
    }
    // Visibility is read from the child's own active flag, not from the panel's object. An
    // inactive parent would not change the answer.
    static bool Shown(const Ref<UiVisibilityController>& panel)
    {
        return panel->get_transform()->GetChild(0)->get_gameObject()->get_activeSelf();
    }
};

// Fixture for the panels that need only the menu scene. Its tests may override the platform and
// the random generator, both shared beyond one test, and TearDown resets both.
class ConditionPanelTest : public PanelMaker<MenuSceneFixture>
{
public:
    void TearDown() override
    {
        // The override and the generator are static state and would otherwise carry over into the
        // next test.
        ClearScriptPlatformForTesting();
        Ostrevan::RandomUtility::SetGenerator(Ref<System::Random>());
        MenuSceneFixture::TearDown();
    }
    // Builds a game service whose two flags are already set when it wakes. The caller destroys it
    // if the test needs another one.
    Ref<Brenvik::GamePlatformServices> MakeService(bool disabled, bool signedIn)
    {
        Ref<GameObject> go = Make("game service");
        go->SetActive(false);
        Ref<Brenvik::GamePlatformServices> service = go->AddComponent<Brenvik::GamePlatformServices>();
        service->disabled = disabled;
        service->signedIn = signedIn;
        go->SetActive(true);
        RunFrames(1);
        return service;
    }
};

// The flag for the running platform and the store build must both allow the panel. Each row makes
// a fresh panel, so this covers the state at creation and not a later change.
TEST_F(ConditionPanelTest, PlatformPanelsFollowThePlatformAndTheStoreBuild)
{
    struct Case
    {
        int32_t platform;
        bool showOne, showFive;
        Ostrevan::StoreKind store;
        bool shown;
    };
    using Ostrevan::StoreKind;
    // The second row hides on platform 8 although the flag for platform 1 is on, so one platform's
    // flag does not help another. The third and fourth rows differ only in the store: on platform
    // 1, Store1 shows the panel and Store0 hides it. The last row has both flags on, yet platform
    // 11 has no flag of its own and stays hidden.
    const Case cases[] = {
        {kPlatformOne, true, true, StoreKind::Store0, true},   {kPlatformOne, false, true, StoreKind::Store1, false},
        {kPlatformFive, true, true, StoreKind::Store1, true},  {kPlatformFive, true, true, StoreKind::Store0, false},
        {kPlatformFive, true, false, StoreKind::Store1, false}, {kPlatformTwo, true, true, StoreKind::Store1, false},
    };
    Ref<Ostrevan::StoreLink> link = Make("store link")->AddComponent<Ostrevan::StoreLink>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.platform << " " << c.showOne << c.showFive << " "
                                        << static_cast<int32_t>(c.store));
        // Platform and store kind are set before the panel is made, so that it already wakes under
        // this row's conditions.
        SetScriptPlatformForTesting(c.platform);
        link->storeKind = c.store;
        auto panel = MakePanel<Brenvik::PlatformPanel>([&](auto& p) {
            p->showOnPlatformOne = c.showOne;
            p->showOnPlatformFive = c.showFive;
        });
        EXPECT_EQ(Shown(panel), c.shown);
    }
}

TEST_F(ConditionPanelTest, ServicePanelsFollowTheGameServicesFlagsAndState)
{
    using Brenvik::ServiceStatePanel;
    EXPECT_FALSE(Shown(MakePanel<Brenvik::SignedInPanel>())) << "no game service";
    // With all platforms allowed, the platform cannot be what hides this panel; only the missing
    // service is left as the reason.
    EXPECT_FALSE(Shown(MakePanel<ServiceStatePanel>([](auto& p) { p->showOnAllPlatforms = true; })));
    struct Case
    {
        bool disabled, signedIn;
        int32_t platform, expectedState;
        bool allPlatforms;
        bool enabledShown, signedInShown, stateShown;
    };
    using Network = OstrevanTracking::GamersNetwork;
    // The first three rows keep the same signed-in service: on platform 8 the state panel hides,
    // until allPlatforms lifts that limit, while the other two panels ignore the platform. The
    // fourth and fifth rows share a signed-out service and differ in the expected state, so only
    // the matching one shows. In the last row the disabled service reports kSignInOff, which a
    // state panel can still match.
    const Case cases[] = {
        {false, true, kPlatformTwo, Network::kSignedIn, false, true, true, true},
        {false, true, kPlatformOne, Network::kSignedIn, false, true, true, false},
        {false, true, kPlatformOne, Network::kSignedIn, true, true, true, true},
        {false, false, kPlatformTwo, Network::kSignedIn, false, true, false, false},
        {false, false, kPlatformTwo, Network::kSignedOut, false, true, false, true},
        {true, false, kPlatformTwo, Network::kSignInOff, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.disabled << c.signedIn << " " << c.platform << " " << c.expectedState);
        SetScriptPlatformForTesting(c.platform);
        Ref<Brenvik::GamePlatformServices> service = MakeService(c.disabled, c.signedIn);
        // This panel is made under the service's object, where it finds its source. The two panels
        // after it get no parent and must reach the service by themselves.
        EXPECT_EQ(Shown(MakePanel<Brenvik::ServicesEnabledPanel>(service->get_gameObject())), c.enabledShown);
        EXPECT_EQ(Shown(MakePanel<Brenvik::SignedInPanel>()), c.signedInShown);
        EXPECT_EQ(Shown(MakePanel<ServiceStatePanel>([&](auto& p) {
                      p->expectedState = c.expectedState;
                      p->showOnAllPlatforms = c.allPlatforms;
                  })),
                  c.stateShown);
        // The service goes at once, so that the next row's service is the only one in the scene.
        // The panel made under it goes with it.
        QuarnEngine::Object::DestroyImmediate(service->get_gameObject());
    }
}

TEST_F(ConditionPanelTest, TheResetStepPanelShowsAtItsStepOfCorrectCommands)
{
    // A fixed seed makes the values drawn from the shared generator the same in every run.
    Ostrevan::RandomUtility::SetGenerator(ScriptRuntime::New<System::Random>(3));
    Ref<GameObject> root = Make("menu");
    Ref<GameObject> go = Make("reset", root);
    go->SetActive(false);
    Ref<Brenvik::ResetProgressButton> button = go->AddComponent<Brenvik::ResetProgressButton>();
    // The input source is assigned while the button is still inactive, so it is there when the
    // button wakes.
    button->inputSource = root->AddComponent<Brenvik::InputReceiver>();
    go->SetActive(true);
    RunFrames(2);
    auto panel = MakePanel<Brenvik::ResetStepPanel>([](auto& p) { p->step = 2; }, go);
    // Sends a command straight to the button, past the input receiver. The requested command is
    // read again at each press, since it may differ from step to step; a wrong press sends that
    // number plus one, which can never equal it.
    auto press = [&](bool correct) {
        const int32_t command = button->get_requestedCommand() + (correct ? 0 : 1);
        button->OnConfirmCommand(0, static_cast<Brenvik::InputAction>(command), Brenvik::InputPhase::Pressed);
        RunFrames(1);
    };
    // The panel waits for step 2: no correct command and one correct command both leave it hidden,
    // the second shows it, and a wrong one takes it away again.
    EXPECT_FALSE(Shown(panel));
    press(true);
    EXPECT_FALSE(Shown(panel));
    press(true);
    EXPECT_TRUE(Shown(panel)) << "two correct commands";
    press(false);
    EXPECT_FALSE(Shown(panel)) << "a wrong one starts again";
}

TEST_F(ConditionPanelTest, TheSelectionIndexPanelFollowsTheRecordTable)
{
    Ref<Brenvik::RecordTable> table = Make("records")->AddComponent<Brenvik::RecordTable>();
    RunFrames(1);
    auto panel = MakePanel<Brenvik::SelectionIndexPanel>([](auto& p) { p->index = 3; }, table->get_gameObject());
    // The table does not start at index 3, so the panel begins hidden and the next check sees a
    // real change.
    EXPECT_FALSE(Shown(panel));
    table->set_CurrentIndex(3);
    RunFrames(1);
    EXPECT_TRUE(Shown(panel));
    table->set_CurrentIndex(1);
    RunFrames(1);
    EXPECT_FALSE(Shown(panel));
}

// The invert flag swaps the answer between a matching and another kind, but a missing entry hides
// the panel under both settings. That is why the empty case is checked inside the loop.
TEST_F(ConditionPanelTest, TheLevelKindPanelHidesWithoutAnEntryWhateverItsInvertFlag)
{
    Ref<Brenvik::EntryView> view = Make("entry view")->AddComponent<Brenvik::EntryView>();
    RunFrames(1);
    for (bool invert : {false, true})
    {
        SCOPED_TRACE(invert);
        // The pass before leaves a level in the view, so it is emptied again before the next panel
        // is made.
        view->SetModel(Ref<Brenvik::PlayableEntry>());
        auto panel = MakePanel<Brenvik::LevelKindPanel>(
            [&](auto& p) {
                p->kind = 1;
                p->invert = invert;
            },
            view->get_gameObject());
        EXPECT_FALSE(Shown(panel)) << "no entry";
        view->SetModel(MakeLevel(1));
        // The panel already exists here, so the view announces its new model and one frame passes
        // before the check.
        view->NotifyChanged();
        RunFrames(1);
        // Not equal to invert means shown when invert is false and hidden when it is true. The
        // check for another kind below expects the reverse.
        EXPECT_NE(Shown(panel), invert) << "an entry of the kind";
        view->SetModel(MakeLevel(0));
        view->NotifyChanged();
        RunFrames(1);
        EXPECT_EQ(Shown(panel), invert) << "an entry of another kind";
        QuarnEngine::Object::DestroyImmediate(panel->get_gameObject());
    }
}

TEST_F(ConditionPanelTest, FixedPanelsKeepTheirVisibilityUntilCalled)
{
    // The default is switched off on purpose: this panel must show in spite of it.
    EXPECT_TRUE(Shown(MakePanel<Brenvik::AlwaysVisiblePanel>([](auto& p) { p->defaultVisible = false; })));
    EXPECT_FALSE(Shown(MakePanel<Brenvik::HiddenPanel>()));
    auto showHide = MakePanel<Brenvik::ShowHidePanel>();
    EXPECT_FALSE(Shown(showHide)) << "hidden after initialisation, though visible by default";
    // No frame runs between the call and the check, so Show must act at once; the same holds for
    // Hide below.
    showHide->Show();
    EXPECT_TRUE(Shown(showHide));
    // Forces a refresh after Show, to prove that the refresh does not put the panel back to its
    // hidden start.
    showHide->NotifyChanged();
    RunFrames(1);
    EXPECT_TRUE(Shown(showHide)) << "a refresh changes nothing";
    showHide->Hide();
    EXPECT_FALSE(Shown(showHide));
}

// A separate fixture because the camera rig and its view come from CameraSceneFixture, while the
// panel helpers stay the same.
class ViewIdlePanelTest : public PanelMaker<CameraSceneFixture>
{
};

TEST_F(ViewIdlePanelTest, TheViewIdlePanelHidesAtAnyTransitionProgressAboveZero)
{
    MakeCameraRig(-40.0f, 90.0f);
    // The view stops following the level state, so that the progress under test comes from the
    // calls below.
    m_View->followLevelState = false;
    RunFrames(2);
    m_View->set_TransitionProgress(0.0f);
    auto panel = MakePanel<Brenvik::ViewTransitionIdlePanel>(m_View->get_gameObject());
    EXPECT_TRUE(Shown(panel));
    // The smallest value guards against a comparison with a tolerance: with one of 1e-6, a
    // progress of 1e-7 would count as zero and the panel would stay shown.
    for (float progress : {1e-7f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(progress);
        // Each pass returns to zero first, which checks that the panel comes back and gives the
        // next value a visible panel to hide.
        m_View->set_TransitionProgress(0.0f);
        RunFrames(1);
        EXPECT_TRUE(Shown(panel));
        m_View->set_TransitionProgress(progress);
        RunFrames(1);
        EXPECT_FALSE(Shown(panel));
    }
}
} // namespace ConditionPanelTests
} // namespace GameTests

namespace GameTests
{
namespace ConditionPanelTests
{
// Checks the state a panel takes when it is made with the level already set. The change of level
// under a living panel has its own test below.
TEST_F(ConditionPanelTest, TheLevelAllowsPanelFollowsTheModesTheCurrentLevelOpens)
{
    Ref<Brenvik::LevelSource> source = Make("level source")->AddComponent<Brenvik::LevelSource>();
    RunFrames(1);
    Ref<Brenvik::PlayableEntry> level = MakeLevel(0);
    struct Case
    {
        int32_t index;
        bool withLevel;
        bool shown;
    };
    // The first two rows ask for the same mode 1 and differ only in the level, so a missing level
    // hides the panel. The level made here opens mode 1 but neither 0 nor 3.
    const Case cases[] = {{1, false, false}, {1, true, true}, {0, true, false}, {3, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.index) + (c.withLevel ? " with a level" : " without a level"));
        source->set_CurrentLevel(c.withLevel ? level : Ref<Brenvik::PlayableEntry>());
        auto panel = MakePanel<Brenvik::LevelAllowsPanel>([&](auto& p) { p->index = c.index; });
        // No source was handed to the panel, so this shows that it found the scene's level source
        // itself.
        EXPECT_EQ(panel->levelSource.Get(), source.Get());
        EXPECT_EQ(Shown(panel), c.shown);
        QuarnEngine::Object::DestroyImmediate(panel->get_gameObject());
    }
}

// One panel lives through the whole test, so it must react to the source both when a level arrives
// and when it is taken away.
TEST_F(ConditionPanelTest, TheLevelAllowsPanelFollowsAChangeOfTheCurrentLevel)
{
    Ref<Brenvik::LevelSource> source = Make("level source")->AddComponent<Brenvik::LevelSource>();
    RunFrames(1);
    auto panel = MakePanel<Brenvik::LevelAllowsPanel>([](auto& p) { p->index = 1; });
    ASSERT_FALSE(Shown(panel)) << "no level";
    source->set_CurrentLevel(MakeLevel(0));
    RunFrames(2);
    EXPECT_TRUE(Shown(panel)) << "the level that opens mode 1, without the panel being made again";
    source->set_CurrentLevel(Ref<Brenvik::PlayableEntry>());
    RunFrames(2);
    EXPECT_FALSE(Shown(panel));
}

TEST_F(ConditionPanelTest, TheItemFlagPanelFollowsTheMarkAndHidesAnUnavailableEntryWithAnError)
{
    Ref<Brenvik::EntryFlagView> view = Make("entry view")->AddComponent<Brenvik::EntryFlagView>();
    RunFrames(1);
    auto panel = MakePanel<Brenvik::ItemFlagPanel>([](auto&) {}, view->get_gameObject());
    EXPECT_FALSE(Shown(panel)) << "no entry";
    struct Case
    {
        bool withEntry;
        bool withFlags;
        bool unavailable;
        bool marked;
        bool shown;
    };
    // An entry without flags hides quietly, and a mark without an entry does not show the panel.
    // The last row is marked as well as unavailable: being unavailable wins, and it is the only
    // row that logs the error.
    const Case cases[] = {{true, false, false, false, false}, {true, true, false, true, true},
                          {true, true, false, false, false},  {false, true, false, true, false},
                          {true, true, true, true, false}};
    // A running total, because the log is counted over the whole test. The expected counts after
    // the five rows are 0, 0, 0, 0 and 1.
    int errors = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.withEntry) + std::to_string(c.withFlags) + std::to_string(c.unavailable) +
                     std::to_string(c.marked));
        view->SetModel(c.withEntry ? MakeLevel(0) : Ref<Brenvik::PlayableEntry>());
        Ref<Brenvik::EntryFlags> flags;
        if (c.withFlags)
        {
            flags = ScriptRuntime::New<Brenvik::EntryFlags>();
            flags->unavailable = c.unavailable;
            flags->marked = c.marked;
        }
        // A null here stands for an entry without flags. There is no separate change notice:
        // setting the model and the flags must be enough for the panel to follow by the next
        // frame.
        view->SetFlags(flags);
        RunFrames(1);
        EXPECT_EQ(Shown(panel), c.shown);
        errors += c.withEntry && c.unavailable ? 1 : 0;
        EXPECT_EQ(CountLogged(Brenvik::ItemFlagPanel::kUnavailableText), errors);
    }
}
} // namespace ConditionPanelTests
} // namespace GameTests
