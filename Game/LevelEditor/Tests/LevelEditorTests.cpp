// The level editor's controller: its mode with ModeChanged and the change notifications, the terrain layer,
// the catalogue look-up, the two commands, and the reset of its editor objects whenever a level made in
// the editor enters the editing state (once per entry, however often its dependencies changed).
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Tests/LevelObjectTestScripts.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/Tests/TypedEnumChecks.h"

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

using Brenvik::LevelState;

namespace GameTests
{
using Brenvik::EditorObjectKind;
using Brenvik::EditorToolMode;
using Brenvik::LevelEditor;

// The tool mode is its enum in the field, the accessors and the event: a bare number neither converts to it
// nor compares with it (`get_Mode() != 0` and `set_Mode(3)` do not compile), and the stored number is the
// one the transfer has always written.
static_assert(std::is_same_v<decltype(std::declval<LevelEditor&>().get_Mode()), EditorToolMode>);
static_assert(std::is_same_v<decltype(LevelEditor::mode), EditorToolMode>);
// The check asks whether the setter could be called with an int32_t. It holds as long as the enum
// is scoped, and an added integer overload or an implicit conversion would break the build here.
static_assert(!std::is_invocable_v<decltype(&LevelEditor::set_Mode), LevelEditor&, int32_t>);
static_assert(TypedEnum<EditorToolMode>);
static_assert(std::is_same_v<Brenvik::ModeChange, System::Action<EditorToolMode, EditorToolMode>>);
// The object kinds likewise, in the editor object, its catalogue entry, the registry's queries and the
// selection's kind reader; a catalogue's other numbers pass through unchanged.
static_assert(TypedEnum<Brenvik::EditorObjectKindId>);
static_assert(std::is_same_v<decltype(Brenvik::LevelEditorObject::kind), Brenvik::EditorObjectKindId>);
static_assert(std::is_same_v<decltype(Brenvik::EditorObjectKind::id), Brenvik::EditorObjectKindId>);
static_assert(!std::is_invocable_v<decltype(&Brenvik::EditorObjectRegistry::CanPlace), Brenvik::EditorObjectRegistry&, int32_t>);
static_assert(!std::is_invocable_v<decltype(&LevelEditor::FindObjectKind), LevelEditor&, int32_t>);
static_assert(std::is_same_v<Brenvik::Session::SelectionManager::KindReader, Brenvik::EditorObjectKindId (*)(System::Object&)>);
// Number 200 survives the trip into the kind type and back, which lets a catalogue use numbers
// that have no name in code. The portal is pinned to 4, the number the catalogue tests below use
// for it.
static_assert(Brenvik::EditorObjectKinds::ToNumber(Brenvik::EditorObjectKinds::FromNumber(200)) == 200 &&
              Brenvik::EditorObjectKinds::ToNumber(Brenvik::EditorObjectKindId::Portal) == 4);
// These numbers are stored with the mode, so reordering the enumerators would give existing data
// another meaning. New modes have to leave these four values as they are.
static_assert(static_cast<int32_t>(EditorToolMode::Terrain) == 0 &&
              static_cast<int32_t>(EditorToolMode::Objects) == 1 && static_cast<int32_t>(EditorToolMode::Paths) == 2 &&
              static_cast<int32_t>(EditorToolMode::Validated) == 3);

namespace
{
// A fixture whose tests call Start themselves, because whether the level was made in the editor
// has to be known when the level state is built. The editor finds the level state on its own while
// the first frames run.
class LevelEditorTest : public SimulationSceneFixture
{
public:
    // The editor in a level state of a level made in the editor (own) or not; initialised, in kBuilding.
    void Start(bool own)
    {
        m_Broadcaster = MakeLevelState(0, false, own);
        m_Editor = Make("Level Editor")->AddComponent<LevelEditor>();
        m_Editor->AddChangeListener(
            Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Notified; }));
        for (int32_t frame = 0; frame < 3; ++frame)
            RunFrame();
        // The level is left outside the editing state on purpose, so that a test's first change to
        // kStopped is a real entry.
        m_Broadcaster->ChangeState(LevelState::kBuilding, true);
    }
    // Adds a counter to the editor's list by hand. The list takes any System::Object, so the
    // editor has to find out for itself which entries can be reset.
    Ref<CountingResettable> AddResettable()
    {
        Ref<CountingResettable> made = Make("Editor Object")->AddComponent<CountingResettable>();
        m_Editor->resettableObjects->Add(Ref<System::Object>(made.Get()));
        return made;
    }
    static Ref<EditorObjectKind> Kind(int32_t id, const char* nameKey)
    {
        Ref<EditorObjectKind> kind = ScriptRuntime::New<EditorObjectKind>();
        kind->id = Brenvik::EditorObjectKinds::FromNumber(id);
        kind->nameKey = System::String::FromUtf8(nameKey);
        return kind;
    }

    Ref<Brenvik::StateBroadcaster> m_Broadcaster;
    Ref<LevelEditor> m_Editor;
    // Counts every notification since the listener was added, including those raised during Start,
    // so a test that needs exact numbers sets it to zero first.
    int32_t m_Notified = 0;
};
} // namespace

// The event carries the pair of old and new mode, while the change notification only says that
// something changed. Both are raised only if the value differs, and the terrain layer uses the
// notification alone.
TEST_F(LevelEditorTest, ModeChangesAreAnnouncedOldThenNewAndNotifiedOnlyWhenTheyChange)
{
    Start(true);
    EXPECT_EQ(m_Editor->get_Mode(), EditorToolMode::Objects);
    EXPECT_EQ(m_Editor->get_TerrainLayer(), 0);
    using Mode = EditorToolMode;
    std::vector<std::pair<Mode, Mode>> announced;
    m_Editor->add_ModeChanged(System::Action<Mode, Mode>::FromLambda([&announced](Mode previous, Mode current)
                                                                     { announced.emplace_back(previous, current); }));
    m_Notified = 0;
    // Six calls with two repeats leave four changes. The first pair starts from Objects because
    // that is the mode a new editor has.
    for (Mode mode : {Mode::Terrain, Mode::Terrain, Mode::Validated, Mode::Validated, Mode::Objects, Mode::Paths})
        m_Editor->set_Mode(mode);
    const std::vector<std::pair<Mode, Mode>> expected = {{Mode::Objects, Mode::Terrain},
                                                         {Mode::Terrain, Mode::Validated},
                                                         {Mode::Validated, Mode::Objects},
                                                         {Mode::Objects, Mode::Paths}};
    EXPECT_EQ(announced, expected) << "each new mode is announced; an equal one raises nothing";
    EXPECT_EQ(m_Notified, 4);

    m_Editor->set_TerrainLayer(1);
    m_Editor->set_TerrainLayer(1);
    EXPECT_EQ(m_Editor->get_TerrainLayer(), 1);
    // Four from the modes and one from the layer, since setting the layer to 1 a second time
    // changes nothing.
    EXPECT_EQ(m_Notified, 5) << "the layer notifies once";
    EXPECT_EQ(announced.size(), 4u) << "and has no mode event";
}

TEST_F(LevelEditorTest, FindObjectKindTakesTheFirstOfItsIdAndKindsStartWithTheFirstFlag)
{
    Start(true);
    m_Editor->objectKinds->Add(Kind(4, "portal"));
    m_Editor->objectKinds->Add(Kind(7, "switch"));
    // A second entry with id 4, placed later. The look-up goes through the list in order and
    // returns the earlier one, so a duplicate is never found by its id.
    m_Editor->objectKinds->Add(Kind(4, "other portal"));
    EXPECT_EQ(m_Editor->FindObjectKind(Brenvik::EditorObjectKinds::FromNumber(4))->nameKey->ToUtf8(), "portal");
    EXPECT_EQ(m_Editor->FindObjectKind(Brenvik::EditorObjectKinds::FromNumber(7))->nameKey->ToUtf8(), "switch");
    EXPECT_FALSE(m_Editor->FindObjectKind(Brenvik::EditorObjectKinds::FromNumber(5)));
    // The getter returns the catalogue itself and not a copy, so whoever changes the returned list
    // changes the editor's.
    EXPECT_TRUE(m_Editor->get_ObjectKinds().Get() == m_Editor->objectKinds.Get());

    Ref<EditorObjectKind> kind = Kind(1, "door");
    EXPECT_TRUE(kind->variants) << "made empty";
    EXPECT_EQ(kind->variants->Count(), 0);
    struct Case
    {
        bool action, extra, palette;
        bool allows;
    };
    // Either the action flag or the extra one is enough. The palette flag alone allows nothing,
    // and neither does a kind with all three off.
    const Case cases[] = {{true, false, false, true},
                          {false, true, false, true},
                          {false, false, true, false},
                          {false, false, false, false}};
    // A new kind starts with only the action flag set, so it allows the action until someone
    // clears that flag.
    EXPECT_TRUE(kind->actionFlag && !kind->extraActionFlag && !kind->paletteFlag);
    for (const Case& c : cases)
    {
        kind->actionFlag = c.action;
        kind->extraActionFlag = c.extra;
        kind->paletteFlag = c.palette;
        EXPECT_EQ(kind->AllowsAction(), c.allows);
    }
}

TEST_F(LevelEditorTest, TheCommandsReachTheirListenersAndDoNothingWithoutThem)
{
    Start(true);
    // With no listeners both commands must simply return. These two calls come before any
    // subscription and therefore do not show up in the counts at the end.
    m_Editor->RequestCancel();
    m_Editor->RequestSecondaryAction();
    int32_t cancels = 0;
    int32_t secondaries = 0;
    // Kept in a variable because the same delegate is needed again to unsubscribe. The request
    // after the removal is not counted, which leaves cancels at 1.
    Ref<System::Action<>> onCancel = System::Action<>::FromLambda([&cancels] { ++cancels; });
    m_Editor->add_CancelRequested(onCancel);
    m_Editor->add_SecondaryActionRequested(System::Action<>::FromLambda([&secondaries] { ++secondaries; }));
    m_Editor->RequestCancel();
    m_Editor->RequestSecondaryAction();
    m_Editor->RequestSecondaryAction();
    m_Editor->remove_CancelRequested(onCancel);
    m_Editor->RequestCancel();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(secondaries, 2);
}

// The resets hang on the broadcaster's state-set event. A second subscription would double every
// number in the table, so the first step would already give 2 instead of 1.
TEST_F(LevelEditorTest, EveryEntryIntoEditingResetsTheResettableObjectsOnce)
{
    Start(true);
    const Ref<CountingResettable> first = AddResettable();
    const Ref<CountingResettable> second = AddResettable();
    // The string takes a place between the list's valid entries and later additions, and must be
    // passed over without stopping the reset.
    m_Editor->resettableObjects->Add(System::String::FromUtf8("not an editor object")); // skipped
    // Two changes of a tracked dependency in a row: still one subscription.
    m_LevelSource->NotifyChanged();
    // A frame after each notification lets the editor handle the two changes separately, which
    // gives it two chances to subscribe again.
    RunFrame();
    m_LevelSource->NotifyChanged();
    RunFrame();
    struct Step
    {
        Brenvik::LevelState state;
        int32_t resets;
    };
    // Only kStopped adds to the count. The last step sets kStopped while the level is already in
    // it, and because the change is forced it still counts as an entry and brings the total to 3.
    const Step steps[] = {{LevelState::kStopped, 1},  {LevelState::kFinished, 1}, {LevelState::kAltBuilding, 1},
                          {LevelState::kBuilding, 1}, {LevelState::kStopped, 2},  {LevelState::kStopped, 3}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.state);
        m_Broadcaster->ChangeState(step.state, true);
        EXPECT_EQ(first->resets, step.resets);
        EXPECT_EQ(second->resets, step.resets);
    }
    // Leaving for kBuilding first makes the unforced change a real change of state. The count
    // stays at 3 all the same, so it is the event that triggers a reset and not the new state.
    m_Broadcaster->ChangeState(LevelState::kBuilding, true);
    m_Broadcaster->ChangeState(LevelState::kStopped, false); // an unforced change of state: no state-set event
    EXPECT_EQ(first->resets, 3);
}

TEST_F(LevelEditorTest, ALevelNotMadeInTheEditorResetsNothing)
{
    Start(false);
    const Ref<CountingResettable> object = AddResettable();
    // The same forced entry that resets objects in the other tests. Only the level's origin
    // differs here, so that alone keeps the count at 0.
    m_Broadcaster->ChangeState(LevelState::kStopped, true);
    EXPECT_EQ(object->resets, 0);
}

TEST_F(LevelEditorTest, ADestroyedEditorStopsFollowingTheState)
{
    Start(true);
    const Ref<CountingResettable> object = AddResettable();
    // Destroyed at once and not at the end of the frame, so the editor is gone before the state
    // changes. The resettable and the broadcaster live on, and a subscription left behind would
    // show as a reset.
    QuarnEngine::Object::DestroyImmediate(m_Editor);
    m_Broadcaster->ChangeState(LevelState::kStopped, true);
    EXPECT_EQ(object->resets, 0);
}
} // namespace GameTests
