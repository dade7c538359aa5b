// The menu panels over their sources: the build content (bridge elements, the player's objects), the
// deferred options check (one check a frame, however many refreshes), the current and named entries, the
// record table's idle state; the scene-start UI states; the record count label (2 for a missing record).
#include "Game/LevelList/MenuPanels/BuildContentPanel.h"
#include "Game/LevelList/MenuPanels/CurrentEntryPanel.h"
#include "Game/LevelList/MenuPanels/DeferredConditionPanel.h"
#include "Game/LevelList/MenuPanels/NamedEntryPanel.h"
#include "Game/LevelList/MenuPanels/SelectionIdlePanel.h"
#include "Game/LevelList/RecordCountLabel.h"
#include "Game/LevelList/SceneStartUiStates.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/Menus/Tests/BuildMenuScene.h"
#include "Game/Options/ConditionSet.h"
#include "Game/Settings/AudioVolumeApplier.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace GameTests
{
namespace MenuPanelTests
{
using Brenvik::UiVisibilityController;
using QuarnEngine::GameObject;

// The panel under its source when given: sources that are not single-instance objects are found above it.
template <class T, class Fixture, class F> Ref<T> MakeHidden(Fixture& fixture, F set, Ref<GameObject> source = {})
{
    // The object stays inactive while the component is added and set fills it, so the panel's
    // activation below finds its fields and its content in place. Activating it earlier would
    // start the panel before set has run.
    Ref<GameObject> go = fixture.Make("panel", source);
    go->SetActive(false);
    // The content is the panel object's first child here, the one that Shown reads.
    fixture.Make("content", go);
    Ref<T> panel = go->template AddComponent<T>();
    set(panel);
    go->SetActive(true);
    return panel;
}

// Reads the first child's own active flag, so it tells whether the panel has switched its content
// on, whatever the state of the objects above. It needs a panel made by MakeHidden, since without
// a child there is nothing to read.
bool Shown(const Ref<UiVisibilityController>& panel)
{
    return panel->get_transform()->GetChild(0)->get_gameObject()->get_activeSelf();
}

class BuildContentPanelTest : public BuildMenuScene
{
};

// One panel goes through five situations, and each step builds on what the former one left in the
// scene, so their order matters. Settle comes before each look at the panel, since a change
// reaches it later and not within the call that makes it.
TEST_F(BuildContentPanelTest, ShowsForABridgeElementOrAnObjectThePlayerPlaced)
{
    auto panel = MakeHidden<Brenvik::BuildContentPanel>(*this, [](auto&) {});
    Settle();
    EXPECT_FALSE(Shown(panel)) << "an empty bridge, no objects";
    // The same kind of object is placed here and by Place below, so the two results can differ
    // only by who placed it.
    PlaceLevelObject(kRock, 3.0f);
    Settle();
    EXPECT_FALSE(Shown(panel)) << "the level's own object does not count";
    Ref<Brenvik::LevelEditorObject> rock = Place(kRock, 5.0f);
    Settle();
    EXPECT_TRUE(Shown(panel)) << "one object the player placed";
    // Immediate destruction takes the rock away now and not at the end of the frame, so it is
    // already gone when the registry's notice goes out.
    QuarnEngine::Object::DestroyImmediate(rock->get_gameObject());
    m_Registry->NotifyChanged();
    Settle();
    EXPECT_FALSE(Shown(panel));
    // With the rock gone, the link is the one thing left that can show the panel.
    RecordedLink({0.0f, 0.0f}, {2.0f, 0.0f});
    m_Controller->NotifyChanged(); // the bridge's change as its site reports it
    Settle();
    EXPECT_TRUE(Shown(panel)) << "one bridge element";
}

// This test sends no notice by hand: the edits themselves have to raise the bridge's change. A
// listener counts the notices next to the panel's state, so a missing notice and a doubled one
// both fail, with the count going 1, 2, 3 over placing, removing and undoing.
TEST_F(BuildContentPanelTest, FollowsTheBridgesEditsWithoutBeingToldAgain)
{
    auto panel = MakeHidden<Brenvik::BuildContentPanel>(*this, [](auto&) {});
    Settle();
    ASSERT_FALSE(Shown(panel));
    int notices = 0;
    m_Controller->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([&](Ostrevan::IChangeSource*) { ++notices; }));
    Ref<Brenvik::BridgeLink> link =
        m_Controller->Editing().PlaceLink({.type = Brenvik::LinkType::Beam,
                                           .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                           .pointA = {0.0f, 0.0f},
                                           .pointB = {2.0f, 0.0f},
                                           .record = true,
                                           .takeMode = true});
    // The count is read before Settle, so the notice has to go out during the placing call and not
    // in a later frame.
    EXPECT_EQ(notices, 1) << "a placed link is a change of the bridge";
    Settle();
    EXPECT_TRUE(Shown(panel)) << "placing a link shows it";
    // The point lies halfway along the link, which runs from (0, 0) to (2, 0).
    m_Controller->Editing().RemoveElementAt(link, {1.0f, 0.0f}, true);
    EXPECT_EQ(notices, 2);
    Settle();
    EXPECT_FALSE(Shown(panel)) << "removing the only link hides it";
    m_Controller->Editing().Undo();
    EXPECT_EQ(notices, 3);
    Settle();
    EXPECT_TRUE(Shown(panel)) << "undoing the removal shows it again";
}

// Adds the shortcuts for panels that stand under a source object, with entries and state
// assignments to feed them.
class MenuPanelTest : public MenuSceneFixture
{
public:
    // Two frames pass after the activation, so a test starts from the panel's first result and not
    // from the state in which it was made.
    template <class T, class F> Ref<T> MakePanel(F set, Ref<GameObject> source = {})
    {
        Ref<T> panel = MakeHidden<T>(*this, set, source);
        RunFrames(2);
        return panel;
    }
    // For panels that need no fields set; the panel type has to be named by the caller, as no
    // argument reveals it.
    template <class T> Ref<T> MakePanel(Ref<GameObject> source = {})
    {
        return MakePanel<T>([](auto&) {}, source);
    }
    Ref<Brenvik::PlayableEntry> Entry(const char* id) { return MakeLevelNamed(id); }
    Ref<Brenvik::PlayableEntry> MakeLevelNamed(const char* id)
    {
        // The level is made with number 0 each time, and the id written afterwards is what tells
        // the entries apart.
        Ref<Brenvik::PlayableEntry> entry = MakeLevel(0);
        entry->id = Text(id);
        return entry;
    }
    static Ref<Brenvik::UiStateAssignment> Assign(const char* key, const char* value)
    {
        Ref<Brenvik::UiStateAssignment> assignment = ScriptRuntime::New<Brenvik::UiStateAssignment>();
        assignment->key = Text(key);
        assignment->value = Text(value);
        return assignment;
    }
};

// The check count is read four times: 1 after the first refresh, still 1 right after three more
// refreshes, 2 one frame later and still 2 after another two frames.
TEST_F(MenuPanelTest, RefreshesOfTheDeferredPanelInOneFrameMakeOneCheckAFrameLater)
{
    Ref<GameObject> holder = Make("options");
    // Both components get their arrays, list and container while the holder is inactive, so they
    // start together with complete fields.
    holder->SetActive(false);
    Ref<Brenvik::AudioVolumeApplier> page = holder->AddComponent<Brenvik::AudioVolumeApplier>();
    // The arrays and the control list are empty rather than null: the page is complete but offers
    // no option, which leaves no choice to be unapplied.
    page->categoriesA = System::Array<System::String>::New(0);
    page->categoriesB = System::Array<System::String>::New(0);
    page->categoriesC = System::Array<System::String>::New(0);
    page->optionControls = ScriptRuntime::New<System::Collections::Generic::List<GameObject>>();
    Ref<Brenvik::ConditionSet> conditions = holder->AddComponent<Brenvik::ConditionSet>();
    conditions->container = Make("container", holder)->get_transform();
    holder->SetActive(true);
    RunFrames(3);
    // The holder is handed over as the source, which puts the panel below it, where it can find
    // the conditions.
    auto panel = MakePanel<Brenvik::DeferredConditionPanel>(holder);
    RunFrames(1); // the first refresh's check
    const int32_t before = panel->get_CheckCount();
    EXPECT_EQ(before, 1);
    EXPECT_FALSE(Shown(panel)) << "no unapplied choice";
    for (int i = 0; i < 3; ++i)
        panel->OnRefresh();
    EXPECT_EQ(panel->get_CheckCount(), before) << "nothing checked in the refreshes' frame";
    // The three refreshes share one flag, so they ask for a single check between them.
    EXPECT_TRUE(panel->pendingCheck);
    RunFrames(1);
    EXPECT_EQ(panel->get_CheckCount(), before + 1);
    EXPECT_FALSE(panel->pendingCheck);
    // Two spare frames would bring out a second or third check if the refreshes had been queued
    // one by one.
    RunFrames(2);
    EXPECT_EQ(panel->get_CheckCount(), before + 1) << "one check for the three";
}

// The named panel asks whether the held entry has one of two fixed names; the current panel asks
// whether the held entry is the one its view shows. The three held entries give hidden and hidden,
// then shown and shown, then shown and hidden, so the panels are seen to decide independently.
TEST_F(MenuPanelTest, EntryPanelsFollowTheHeldEntry)
{
    Ref<Brenvik::NamedEntryHolder> holder = Make("entries")->AddComponent<Brenvik::NamedEntryHolder>();
    // The view hangs below the holder, so a panel placed under the view has both of its sources
    // above it.
    Ref<Brenvik::EntryView> view = Make("view", holder->get_gameObject())->AddComponent<Brenvik::EntryView>();
    Ref<Brenvik::PlayableEntry> tutorial = Entry(Brenvik::NamedEntryPanel::kFirstName);
    Ref<Brenvik::PlayableEntry> other = Entry("level 4");
    holder->set_CurrentEntry(other);
    view->SetModel(tutorial);
    RunFrames(1);
    auto named = MakePanel<Brenvik::NamedEntryPanel>(holder->get_gameObject());
    auto current = MakePanel<Brenvik::CurrentEntryPanel>(view->get_gameObject());
    EXPECT_FALSE(Shown(named));
    EXPECT_FALSE(Shown(current)) << "the view shows another entry";
    // This is the very object the view got as its model, so the current panel has its match.
    holder->set_CurrentEntry(tutorial);
    RunFrames(1);
    EXPECT_TRUE(Shown(named));
    EXPECT_TRUE(Shown(current));
    holder->set_CurrentEntry(Entry(Brenvik::NamedEntryPanel::kSecondName));
    RunFrames(1);
    EXPECT_TRUE(Shown(named)) << "the second name";
    EXPECT_FALSE(Shown(current)) << "the same name is not the same entry";
}

// The panel is shown before the entry is taken away, so one that reacted to the failure by hiding
// would be noticed.
TEST_F(MenuPanelTest, ANamedEntrySourceWithoutAnEntryFailsOnceAndKeepsTheVisibility)
{
    Ref<Brenvik::NamedEntryHolder> holder = Make("entries")->AddComponent<Brenvik::NamedEntryHolder>();
    holder->set_CurrentEntry(Entry(Brenvik::NamedEntryPanel::kFirstName));
    RunFrames(1);
    auto named = MakePanel<Brenvik::NamedEntryPanel>(holder->get_gameObject());
    ASSERT_TRUE(Shown(named));
    // Capturing starts after the setup, so the count covers what the null entry causes and nothing
    // earlier.
    LogCapture log;
    holder->set_CurrentEntry(Ref<Brenvik::PlayableEntry>());
    // Over two frames, a failure that came back in each frame would be counted twice. Exceptions
    // and errors are added up, so either form of report will do.
    RunFrames(2);
    EXPECT_EQ(CountOf(log, LogType::Exception) + CountOf(log, LogType::Error), 1);
    EXPECT_TRUE(Shown(named)) << "unchanged";
}

TEST_F(MenuPanelTest, TheSelectionIdlePanelHidesWhileAnOperationIsPending)
{
    Ref<Brenvik::RecordTable> table = Make("records")->AddComponent<Brenvik::RecordTable>();
    RunFrames(1);
    auto panel = MakePanel<Brenvik::SelectionIdlePanel>(table->get_gameObject());
    EXPECT_TRUE(Shown(panel));
    // A plain text serves as the pending operation, since the field takes an object of any type.
    // Writing the field tells nobody, hence the notice that follows.
    table->pendingOperation = Ref<System::Object>(Text("reordering"));
    table->NotifyChanged();
    RunFrames(1);
    EXPECT_FALSE(Shown(panel));
}

// Both states before the end apply the first list, and Done applies the second. A key that the
// second list leaves out keeps its last value.
TEST_F(MenuPanelTest, SceneStartStatesFollowTheSequencerUntilItIsDone)
{
    Ref<Brenvik::UiStateModel> states = MakeUiStates({"menu", "hud"});
    Ref<GameObject> go = Make("sequencer");
    Ref<Brenvik::SceneStartSequencer> sequencer = go->AddComponent<Brenvik::SceneStartSequencer>();
    RunFrames(1);
    Ref<Brenvik::SceneStartUiStates> starts = MakeHidden<Brenvik::SceneStartUiStates>(*this, [&](auto& s) {
        s->whileStarting = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::UiStateAssignment>>();
        s->whileStarting->Add(Assign("menu", "loading"));
        // This key is not among the model's states, and it stands between two that are: hud can
        // turn off only if the list is worked through past the missing one.
        s->whileStarting->Add(Assign("missing", "x"));
        s->whileStarting->Add(Assign("hud", "off"));
        s->whenDone = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::UiStateAssignment>>();
        s->whenDone->Add(Assign("menu", "play"));
    });
    RunFrames(2);
    using Brenvik::SequencerState;
    for (SequencerState state : {SequencerState::Starting, SequencerState::Waiting})
    {
        SCOPED_TRACE(static_cast<int32_t>(state));
        // Both values are emptied on each pass, so the second state cannot pass on what the first
        // one left behind.
        states->SetValue(Text("menu"), Text(""));
        states->SetValue(Text("hud"), Text(""));
        sequencer->set_State(state);
        RunFrames(1);
        EXPECT_EQ(states->GetValue(Text("menu"))->ToUtf8(), "loading");
        EXPECT_EQ(states->GetValue(Text("hud"))->ToUtf8(), "off") << "a missing key does not stop the rest";
    }
    sequencer->set_State(SequencerState::Done);
    RunFrames(1);
    EXPECT_EQ(states->GetValue(Text("menu"))->ToUtf8(), "play");
    // The list for Done names menu alone, so hud still has the value from the Waiting pass.
    EXPECT_EQ(states->GetValue(Text("hud"))->ToUtf8(), "off");
}

// The table holds one record, at index 3 with count 17, and each case points a new label at an
// index with or without a record.
TEST_F(MenuPanelTest, TheRecordCountLabelShowsTheRecordsCountOr2WithoutOne)
{
    Ref<Brenvik::RecordTable> table = Make("records")->AddComponent<Brenvik::RecordTable>();
    Ref<Brenvik::IndexedRecord> record = ScriptRuntime::New<Brenvik::IndexedRecord>();
    record->count = 17;
    table->SetRecord(3, record);
    RunFrames(1);
    struct Case
    {
        bool useCurrent;
        int32_t fixedIndex, current;
        const char* shown;
    };
    // Current index 3 gives 17 and current index 5 gives 2. Fixed index 3 gives 17 although the
    // current one is 1, and fixed index 9 gives 2 although the current one, 3, has a record: a
    // fixed index does not fall back on the current one.
    const Case cases[] = {{true, 0, 3, "17"}, {true, 0, 5, "2"}, {false, 3, 1, "17"}, {false, 9, 3, "2"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.useCurrent << " " << c.fixedIndex << " " << c.current);
        table->set_CurrentIndex(c.current);
        Ref<GameObject> go = Make("label", table->get_gameObject());
        // The label is inactive until its two index fields are set, so its first text already uses
        // them.
        go->SetActive(false);
        Ref<QuarnEngine::UI::Text> text = go->AddComponent<QuarnEngine::UI::Text>();
        Ref<Brenvik::RecordCountLabel> label = go->AddComponent<Brenvik::RecordCountLabel>();
        label->useCurrentIndex = c.useCurrent;
        label->fixedIndex = c.fixedIndex;
        go->SetActive(true);
        RunFrames(2);
        EXPECT_EQ(text->get_text()->ToUtf8(), c.shown);
    }
}
} // namespace MenuPanelTests
} // namespace GameTests
