// The session's selection: what each level state lets be selected and focused (portals of kind 4 only in
// the editor level's building state, no focus there, anything while editing), clearing always accepted,
// the pick kept apart from the selection and the focus, and one announcement per real change; the
// references it finds, the refresh that drops the selection on a change of the level editor or the level
// state, the context menu a selection closes, the picked parts' selection events and the active object.
#include "Game/Bridge/BridgeLink.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Tests/SimulationSceneFixture.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace
{
using Brenvik::Session::SelectionManager;

// Gives the tests one scene with a level state, an editor, an interaction state and the selection
// under test, plus two placed objects of different kinds, so that a rule for portals can be told
// from a rule for everything. Tests change the level's state themselves, since what the selection
// accepts depends on it.
class SelectionRulesTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_States = MakeLevelState(0);
        m_Editor = Make("level editor")->AddComponent<Brenvik::LevelEditor>();
        m_Interaction = Make("interaction")->AddComponent<Brenvik::EditorInteractionState>();
        m_Selection = Make("selection")->AddComponent<SelectionManager>();
        m_Portal = Placed(Brenvik::EditorObjectKindId::Portal);
        m_Other = Placed(Brenvik::EditorObjectKindId::BridgeAnchor);
        // The frames let the selection's initialisation routine run. The listener is added only
        // afterwards, so m_Changes starts at 0 and leaves out whatever was announced while the
        // scene was settling.
        for (int frame = 0; frame < 3; ++frame)
            RunFrame();
        m_Selection->AddChangeListener(
            Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Changes; }));
    }
    void TearDown() override
    {
        // The references are let go before the base's TearDown, the reverse of SetUp, where the
        // base comes first.
        m_States = nullptr;
        m_Editor = nullptr;
        m_Interaction = nullptr;
        m_Selection = nullptr;
        m_Portal = m_Other = nullptr;
        SimulationSceneFixture::TearDown();
    }
    // The kind is what the selection rules look at: the portal is the one kind the building state
    // of an editor level lets through, and the bridge anchor serves as the refused one.
    Ref<Brenvik::LevelEditorObject> Placed(Brenvik::EditorObjectKindId kind)
    {
        Ref<Brenvik::LevelEditorObject> placed = Make("placed")->AddComponent<Brenvik::LevelEditorObject>();
        placed->kind = kind;
        return placed;
    }
    // Gives the plain object pointer, the type get_Selected().Get() and get_Focused().Get()
    // return, so the expectations compare identity and can use nullptr for "none".
    static System::Object* Of(const Ref<Brenvik::LevelEditorObject>& placed) { return placed.Get(); }

    // A bridge part whose selection events append its name to m_Raised.
    Ref<Brenvik::BridgeLink> Part(const char* name)
    {
        Ref<Brenvik::BridgeLink> part = Make(name)->AddComponent<Brenvik::BridgeLink>();
        // The handler outlives this call, so it captures its own copy of the name instead of the
        // caller's pointer.
        const std::string label = name;
        part->SelectionChanged += System::Action<>::FromLambda([this, label] { m_Raised += label; });
        return part;
    }
    // A selection and a focus, both accepted while the level is edited.
    void SelectAndFocus()
    {
        // The state comes first: kStopped is the state that accepts a focus, and m_Other may not
        // be selected or focused in any other state tried here. Focusing after selecting leaves
        // the selection in place, so both are held at the end.
        m_States->ChangeState(Brenvik::LevelState::kStopped, true);
        m_Selection->SetSelected(m_Portal);
        m_Selection->SetFocused(m_Other);
    }

    Ref<Brenvik::StateBroadcaster> m_States;
    Ref<Brenvik::LevelEditor> m_Editor;
    Ref<Brenvik::EditorInteractionState> m_Interaction;
    Ref<SelectionManager> m_Selection;
    // Grows with each event until a test clears it, so the order of the letters is the order of
    // the events: "ab" means a's event came before b's.
    std::string m_Raised;
    Ref<Brenvik::LevelEditorObject> m_Portal, m_Other;
    int m_Changes = 0;
};

TEST_F(SelectionRulesTest, EachStateAcceptsWhatItAllowsAndRefusesTheRestSilently)
{
    using enum Brenvik::LevelState;
    struct Case
    {
        Brenvik::LevelState state;
        bool portalSelected, otherSelected, portalFocused, otherFocused;
    };
    const Case cases[] = {
        {kStopped, true, true, true, true},        // the level being edited
        {kAltBuilding, true, false, false, false}, // portals only, and no focus
        {kBuilding, false, false, false, false},
        {kSimulation, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        m_States->ChangeState(c.state, true);
        m_Selection->SetSelected(nullptr);
        m_Selection->SetFocused(nullptr);
        const Ref<Brenvik::LevelEditorObject> objects[] = {m_Portal, m_Other};
        const bool selects[] = {c.portalSelected, c.otherSelected};
        const bool focuses[] = {c.portalFocused, c.otherFocused};
        for (int i = 0; i < 2; ++i)
        {
            // Clears what the previous object left behind before the count is taken. In kStopped
            // the portal is still selected and focused when i becomes 1, and those two clearings
            // would otherwise be counted as announcements for m_Other.
            m_Selection->SetSelected(nullptr);
            m_Selection->SetFocused(nullptr);
            const int before = m_Changes;
            m_Selection->SetSelected(objects[i]);
            EXPECT_EQ(m_Selection->get_Selected().Get(), selects[i] ? Of(objects[i]) : nullptr) << "select " << i;
            m_Selection->SetFocused(objects[i]);
            EXPECT_EQ(m_Selection->get_Focused().Get(), focuses[i] ? Of(objects[i]) : nullptr) << "focus " << i;
            // Each accepted write counts one: the portal gives 2 in kStopped, 1 in kAltBuilding
            // (selected, focus refused) and 0 in kBuilding.
            EXPECT_EQ(m_Changes - before, int(selects[i]) + int(focuses[i])) << "refusals announce nothing";
            EXPECT_EQ(m_Selection->CanSelect(objects[i]), selects[i]);
        }
    }
}

TEST_F(SelectionRulesTest, ClearingIsAcceptedInEveryStateAndTheSameObjectTwiceAnnouncesOnce)
{
    m_States->ChangeState(Brenvik::LevelState::kStopped, true);
    m_Selection->SetSelected(m_Portal);
    m_Selection->SetFocused(m_Other);
    // No frame runs after this change, so the refresh has not dropped anything and both references
    // are still held for the steps below.
    m_States->ChangeState(Brenvik::LevelState::kAltBuilding, true);
    const int before = m_Changes;
    // A portal is allowed in this state, so the silence comes from the object being already
    // selected, not from a refusal.
    m_Selection->SetSelected(m_Portal);
    EXPECT_EQ(m_Changes, before) << "the same object again";
    // This state accepts no focus at all, yet the clearing goes through. Together with the next
    // line it makes the two announcements expected at the end.
    m_Selection->SetFocused(nullptr);
    m_Selection->SetSelected(nullptr);
    EXPECT_FALSE(m_Selection->get_Focused());
    EXPECT_FALSE(m_Selection->get_Selected());
    EXPECT_EQ(m_Changes, before + 2);
}

TEST_F(SelectionRulesTest, ThePickIsKeptApartFromTheSelectionAndTheFocus)
{
    m_States->ChangeState(Brenvik::LevelState::kStopped, true);
    m_Selection->SetSelected(m_Portal);
    m_Selection->SetFocused(m_Other);
    // A string is enough here: SetPicked takes any object, and the test looks only at which
    // reference is held. It has no selection event to raise.
    Ref<System::Object> part = System::String::FromUtf8("a bridge part");
    m_Selection->SetPicked(part);
    EXPECT_EQ(m_Selection->get_Picked().Get(), part.Get());
    EXPECT_FALSE(m_Selection->get_Selected());
    EXPECT_FALSE(m_Selection->get_Focused());

    m_Selection->SetSelected(m_Portal);
    EXPECT_FALSE(m_Selection->get_Picked()) << "selecting clears the pick";
    m_Selection->SetPicked(part);
    m_Selection->SetFocused(m_Other);
    EXPECT_FALSE(m_Selection->get_Picked()) << "focusing clears the pick";
    EXPECT_EQ(m_Selection->get_Focused().Get(), Of(m_Other));

    // Clearing the pick leaves the others; a destroyed object counts as a clearing.
    m_Selection->SetSelected(m_Portal);
    m_Selection->SetPicked(nullptr);
    EXPECT_EQ(m_Selection->get_Selected().Get(), Of(m_Portal));
    // The reference m_Other stays non-null after this; only the native object is gone. Picking it
    // must therefore be judged by liveness: taken for a live pick, it would clear the selection,
    // as the string did above.
    QuarnEngine::Object::DestroyImmediate(m_Other);
    EXPECT_FALSE(QuarnEngine::Object::IsNativeObjectAlive(m_Other));
    m_Selection->SetPicked(m_Other);
    EXPECT_EQ(m_Selection->get_Selected().Get(), Of(m_Portal));
}
TEST_F(SelectionRulesTest, InitialisationFindsTheFourReferencesOfTheScene)
{
    EXPECT_EQ(m_Selection->levelEditor.Get(), m_Editor.Get());
    // The last three fields are interface references, so both sides are compared by the object
    // behind them.
    EXPECT_EQ(m_Selection->stateSource.GetObject(), m_States.GetObject());
    EXPECT_EQ(m_Selection->editorState.GetObject(), m_Interaction.GetObject());
    EXPECT_EQ(m_Selection->levelProvider.GetObject(), m_LevelSource.GetObject());
}

TEST_F(SelectionRulesTest, ALevelEditorOrLevelStateChangeDropsTheSelectionThenTheFocusButKeepsThePick)
{
    struct Case
    {
        const char* changed;
        Ostrevan::ExtendedBehaviour* source;
        bool clears;
    };
    // One row for each reference the selection looks up. The last two rows guard against a refresh
    // that reacts to any change instead of just the level editor and the level state.
    const Case cases[] = {
        {"level editor", m_Editor.Get(), true},
        {"level state", m_States.Get(), true},
        {"editor mode", m_Interaction.Get(), false},
        {"level provider", m_LevelSource.Get(), false},
    };
    m_States->ChangeState(Brenvik::LevelState::kStopped, true);
    // The state change just made is itself a reason to clear. These frames let that refresh pass
    // before the first row selects anything.
    RunFrame();
    RunFrame();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.changed);
        m_Selection->SetSelected(m_Portal);
        m_Selection->SetFocused(m_Other);
        // Shows that the selection and the focus survive frames without a relevant change, so a
        // later loss can only come from the row's own announcement.
        RunFrame();
        RunFrame();
        ASSERT_TRUE(m_Selection->get_Selected());
        ASSERT_TRUE(m_Selection->get_Focused());
        // What each announcement saw: selected (S) and focused (F) still set, or cleared (-).
        std::string seen;
        auto watcher = Ostrevan::ChangeCallback::FromLambda([&](Ostrevan::IChangeSource*) {
            seen += m_Selection->get_Selected() ? 'S' : '-';
            seen += m_Selection->get_Focused() ? 'F' : '-';
            seen += ' ';
        });
        m_Selection->AddChangeListener(watcher);
        // The selection reacts in its refresh, not inside this call, so frames must run before the
        // result is read.
        c.source->NotifyChanged();
        RunFrame();
        RunFrame();
        // The watcher refers to seen, which ends with this round, so it has to be removed before
        // then.
        m_Selection->RemoveChangeListener(watcher);
        // "-F " is the first announcement, with the selection gone and the focus still set, and
        // "-- " the second, with both gone. The exact text also fixes their number at two.
        EXPECT_EQ(seen, c.clears ? "-F -- " : "") << "the selection first, then the focus";

        // The pick is never dropped by the refresh.
        Ref<Brenvik::BridgeLink> part = Part("part");
        // Picking also clears the selection and the focus, so the next row's SetSelected and
        // SetFocused store them anew instead of repeating what is held.
        m_Selection->SetPicked(part);
        c.source->NotifyChanged();
        RunFrame();
        RunFrame();
        EXPECT_EQ(m_Selection->get_Picked().Get(), part.Get());
        m_Selection->SetPicked(nullptr);
    }
}

TEST_F(SelectionRulesTest, ANewSelectionClosesTheContextMenuAndNothingElseTouchesTheMode)
{
    using enum Brenvik::LevelState;
    using Brenvik::EditorMode;
    struct Case
    {
        const char* what;
        Brenvik::LevelState state;
        EditorMode modeBefore;
        bool selectPortalFirst;
        int which; // 0 the portal, 1 the other object, 2 none
        EditorMode modeAfter;
    };
    // Only a selection that really changes closes the menu, and only ContextMenu turns into Idle:
    // clearing a held portal closes it, while a repeat, a refusal and a clearing of nothing leave
    // it open.
    const Case cases[] = {
        {"portal selected, menu open", kStopped, EditorMode::ContextMenu, false, 0, EditorMode::Idle},
        {"portal selected while moving", kStopped, EditorMode::Moving, false, 0, EditorMode::Moving},
        {"selection cleared, menu open", kStopped, EditorMode::ContextMenu, true, 2, EditorMode::Idle},
        {"the same object again", kStopped, EditorMode::ContextMenu, true, 0, EditorMode::ContextMenu},
        {"refused in the building state", kAltBuilding, EditorMode::ContextMenu, false, 1, EditorMode::ContextMenu},
        {"clearing nothing", kStopped, EditorMode::ContextMenu, false, 2, EditorMode::ContextMenu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The order matters. The portal can be selected beforehand only in a state that accepts
        // it, and the mode is set last because that first selection could itself close the menu.
        // Passing nullptr drops what the previous row left selected.
        m_States->ChangeState(kStopped, true);
        m_Selection->SetSelected(c.selectPortalFirst ? m_Portal : nullptr);
        m_States->ChangeState(c.state, true);
        m_Interaction->SetMode(c.modeBefore);
        const Ref<Brenvik::LevelEditorObject> objects[] = {m_Portal, m_Other, nullptr};
        m_Selection->SetSelected(objects[c.which]);
        EXPECT_EQ(m_Interaction->get_Mode(), c.modeAfter);
    }
    // Focusing never closes the menu.
    m_States->ChangeState(kStopped, true);
    m_Interaction->SetMode(Brenvik::EditorMode::ContextMenu);
    m_Selection->SetFocused(m_Other);
    // Confirms that the focus was stored, so the unchanged mode is not merely the result of a
    // refused write.
    EXPECT_EQ(m_Selection->get_Focused().Get(), Of(m_Other));
    EXPECT_EQ(m_Interaction->get_Mode(), Brenvik::EditorMode::ContextMenu);
}

TEST_F(SelectionRulesTest, APickRaisesTheSelectionEventOfTheOldPartThenOfTheNewOne)
{
    Ref<Brenvik::BridgeLink> a = Part("a");
    Ref<Brenvik::BridgeLink> b = Part("b");
    Ref<Brenvik::BridgeLink> gone = Part("x");
    struct Step
    {
        const char* what;
        Ref<Brenvik::BridgeLink> pick;
        const char* raised;
    };
    // Each step starts from the pick the one before it left. Moving from a to b gives "ab", and
    // repeating a gives nothing because the pick does not change.
    const Step steps[] = {
        {"first pick", a, "a"},
        {"the same part again", a, ""},
        {"another part: old first", b, "ab"},
        {"cleared", nullptr, "b"},
        {"a part again", gone, "x"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        m_Raised.clear();
        m_Selection->SetPicked(step.pick);
        EXPECT_EQ(m_Raised, step.raised);
    }
    // A destroyed part raises nothing, losing the pick or gaining it.
    QuarnEngine::Object::DestroyImmediate(gone);
    m_Raised.clear();
    m_Selection->SetPicked(a);
    EXPECT_EQ(m_Raised, "a");
    m_Raised.clear();
    m_Selection->SetPicked(gone);
    EXPECT_EQ(m_Raised, "a");
    // Losing the pick to a selection raises the event too.
    SelectAndFocus();
    // Picking b empties the selection made above, so selecting the portal next is a real change
    // that takes the pick away. The text is cleared in between to drop the event b raised on
    // gaining it.
    m_Selection->SetPicked(b);
    m_Raised.clear();
    m_Selection->SetSelected(m_Portal);
    EXPECT_EQ(m_Raised, "b");
}

TEST_F(SelectionRulesTest, TheActiveObjectIsTheSelectionInALevelMadeWithTheEditorElseTheFocus)
{
    SelectAndFocus();
    Ref<Brenvik::PlayableEntry> level = m_LevelSource->get_CurrentLevel();
    struct Case
    {
        const char* what;
        bool hasLevel;
        int32_t kind;
        System::Object* active;
    };
    // The selection and the focus are different objects, so each row shows which one was returned.
    // The last row keeps kind 1 but has no current level, so the focus is expected.
    const Case cases[] = {
        {"a main level", true, 0, Of(m_Other)},
        {"a level made with the editor", true, 1, Of(m_Portal)},
        {"another kind", true, 2, Of(m_Other)},
        {"no level", false, 1, Of(m_Other)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        level->kind = c.kind;
        m_LevelSource->set_CurrentLevel(c.hasLevel ? level : nullptr);
        EXPECT_EQ(m_Selection->GetActiveObject().Get(), c.active);
    }
    m_Selection->levelProvider = nullptr;
    EXPECT_EQ(m_Selection->GetActiveObject().Get(), Of(m_Other)) << "without a level provider";
}
} // namespace
} // namespace GameTests
