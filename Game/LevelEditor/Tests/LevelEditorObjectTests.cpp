// Level editor objects: clicks (select, flip within the drag threshold, the context menu on a right
// click, nothing in the frame of a mode change or the next), hovering and leaving onto the object's own
// handle, the lock while a joint moves in a building state, grid snapping with a step of 0, consecutive
// ids; the highlights following the selection; the registry's counts, limits (the portal limit of the
// scene where the level asks for it), snapshots and the removal of the spawned objects; the move tool's
// clamp into the level area and its cancel; the element holder; plain pickables hearing of the pick.
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/InputModeController.h"
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/ElementHolder.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/ObjectFlipTool.h"
#include "Game/LevelEditor/ObjectMoveTool.h"
#include "Game/LevelEditor/SingleIntSetting.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Selection/Pickable.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Tests/LevelEditorTestScripts.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

#include <string>
#include <vector>

namespace GameTests
{
using Brenvik::LevelEditorObject;
using Brenvik::LevelState;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::UI::PointerEventData;

namespace
{
// Every test starts from the same scene: one tools object carrying the editor's components, an
// upright portal (kind 4) at (2, 3), a rock (kind 7) at (-5, 1), and the level in kStopped. No
// real input runs; the tests build pointer events and call the objects' handlers directly. SetUp
// already registers both objects, so counts and ids in the tests begin with these two.
class LevelEditorObjectTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        // The ids come from a counter shared by all objects, so it goes back to zero before the
        // first object is made. Without this the ids would depend on the tests that ran earlier in
        // the process.
        LevelEditorObject::ResetObjectIds();
        m_States = MakeLevelState(0, false, true);
        // The tools are made before the portal and the rock, so the registry and the selection
        // already exist when those two wake.
        Ref<QuarnEngine::GameObject> tools = Make("Editor Tools");
        m_Editor = tools->AddComponent<Brenvik::LevelEditor>();
        m_Interaction = tools->AddComponent<Brenvik::EditorInteractionState>();
        m_Selection = tools->AddComponent<Brenvik::Session::SelectionManager>();
        m_Registry = tools->AddComponent<Brenvik::EditorObjectRegistry>();
        m_Flip = tools->AddComponent<Brenvik::ObjectFlipTool>();
        m_Lock = tools->AddComponent<Brenvik::SelectionMode>();
        tools->AddComponent<Brenvik::InputModeController>();
        tools->AddComponent<Brenvik::UndoHistory>();
        m_Move = tools->AddComponent<Brenvik::ObjectMoveTool>();
        m_Events = tools->AddComponent<QuarnEngine::UI::EventSystem>();
        m_Portal = Object("Portal", Brenvik::EditorObjectKindId::Portal, Vector3{2.0f, 3.0f, 0.0f});
        m_Portal->get_transform()->set_rotation(Quaternion::Euler(Vector3{0.0f, 0.0f, 90.0f})); // upright
        m_Other = Object("Rock", Brenvik::EditorObjectKinds::FromNumber(7), Vector3{-5.0f, 1.0f, 0.0f});
        Settle();
        // Forced, so that the change is announced whatever state the level was in. The joint lock
        // test shows that kStopped is a state in which objects are not locked by a moving joint.
        m_States->ChangeState(LevelState::kStopped, true);
        Settle();
    }
    // Makes an object that registers itself under the given kind as it wakes. The registry counts
    // by kind at that moment, so a kind assigned after activation would leave the object counted
    // under the wrong one.
    Ref<LevelEditorObject> Object(const char* name, Brenvik::EditorObjectKindId kind, Vector3 at)
    {
        Ref<QuarnEngine::GameObject> go = Make(name);
        go->SetActive(false); // its kind is scene data, set before it wakes and registers
        go->get_transform()->set_position(at);
        Ref<LevelEditorObject> object = go->AddComponent<LevelEditorObject>();
        object->kind = kind;
        go->SetActive(true);
        return object;
    }
    // Lets start-up work and changes spread over several frames finish. Three frames also outlast
    // the wait after a mode change, during which clicks are ignored for two frames.
    void Settle()
    {
        for (int32_t frame = 0; frame < 3; ++frame)
            RunFrame();
    }
    // Builds the data of one pointer event. The distance from press to at is what the flip
    // threshold measures, and under is the object beneath the pointer, which the exit handler
    // looks at. Left out, under is null and the event is over nothing.
    static Ref<PointerEventData> Event(PointerEventData::InputButton button, Vector2 press, Vector2 at,
                                       Ref<QuarnEngine::GameObject> under = {})
    {
        Ref<PointerEventData> data = ScriptRuntime::New<PointerEventData>();
        data->set_button(button);
        data->set_pressPosition(press);
        data->set_position(at);
        data->set_clickCount(1);
        QuarnEngine::UI::RaycastResult hit{};
        hit.gameObject = under;
        data->set_pointerCurrentRaycast(hit);
        return data;
    }
    static Ref<PointerEventData> Tap(Vector2 press, Vector2 at)
    {
        return Event(PointerEventData::InputButton::Left, press, at);
    }
    // Both return the base pointer, so a test can compare the result with an object of any class
    // or with nullptr.
    System::Object* Selected() { return m_Selection->get_Selected().Get(); }
    System::Object* Focused() { return m_Selection->get_Focused().Get(); }

    Ref<Brenvik::StateBroadcaster> m_States;
    Ref<Brenvik::LevelEditor> m_Editor;
    Ref<Brenvik::EditorInteractionState> m_Interaction;
    Ref<Brenvik::Session::SelectionManager> m_Selection;
    Ref<Brenvik::EditorObjectRegistry> m_Registry;
    Ref<Brenvik::ObjectFlipTool> m_Flip;
    // Plays the part of the moving joint: setting it active is all a test needs to do to have
    // objects ask whether they are locked.
    Ref<Brenvik::SelectionMode> m_Lock;
    Ref<Brenvik::ObjectMoveTool> m_Move;
    Ref<QuarnEngine::UI::EventSystem> m_Events;
    Ref<LevelEditorObject> m_Portal, m_Other;
};
} // namespace

// The threshold is inclusive: with 10 set, a click that travels from x 100 to 110 still flips the
// selected portal, while one that ends at 111 counts as a drag and leaves its rotation alone.
TEST_F(LevelEditorObjectTest, AClickOnTheSelectedPortalFlipsItOnlyWithinTheDragThreshold)
{
    m_Events->set_pixelDragThreshold(10);
    const struct
    {
        const char* what;
        float travelled;
        bool flips;
    } cases[] = {{"10 pixels", 10.0f, true}, {"11 pixels", 11.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Portal->OnPointerClick(Tap(Vector2{100.0f, 100.0f}, Vector2{100.0f, 100.0f}));
        ASSERT_EQ(Selected(), m_Portal.Get()) << "the first click selects";
        // Read after the selecting click, so only what the second click does to the rotation is
        // compared.
        const Quaternion before = m_Portal->get_transform()->get_rotation();
        m_Portal->OnPointerClick(Tap(Vector2{100.0f, 100.0f}, Vector2{100.0f + c.travelled, 100.0f}));
        EXPECT_EQ(before == m_Portal->get_transform()->get_rotation(), !c.flips);
        // The next case needs an unselected portal. If it stayed selected, that case's first
        // click, which travels nowhere, would flip it instead of selecting it.
        m_Selection->SetSelected(nullptr);
    }
}

// The wait is counted in frames from the last mode change: a change in frame N makes clicks in N
// and N + 1 do nothing, and N + 2 is the first frame that accepts one.
TEST_F(LevelEditorObjectTest, ClicksInTheFrameOfAModeChangeOrTheNextAreIgnored)
{
    // Going to Moving and back within one frame leaves the mode at Idle, so the refused clicks
    // below can only be due to the recent change and not to the mode itself.
    m_Interaction->SetMode(Brenvik::EditorMode::Moving);
    m_Interaction->SetMode(Brenvik::EditorMode::Idle);
    const Ref<PointerEventData> tap = Tap(Vector2{}, Vector2{});
    m_Other->OnPointerClick(tap);
    EXPECT_EQ(Selected(), nullptr) << "the frame of the change";
    RunFrame();
    m_Other->OnPointerClick(tap);
    EXPECT_EQ(Selected(), nullptr) << "the next frame";
    RunFrame();
    m_Other->OnPointerClick(tap);
    EXPECT_EQ(Selected(), m_Other.Get()) << "two frames later";
}

TEST_F(LevelEditorObjectTest, ARightClickSelectsAndOpensTheMenuAtTheClick)
{
    // Press and release differ on purpose: the menu position comes from the release at (41, 52),
    // not from the press at (40, 50), and its z is 0.
    m_Other->OnPointerClick(Event(PointerEventData::InputButton::Right, Vector2{40.0f, 50.0f}, Vector2{41.0f, 52.0f}));
    EXPECT_EQ(Selected(), m_Other.Get());
    EXPECT_EQ(m_Interaction->get_Mode(), Brenvik::EditorMode::ContextMenu);
    EXPECT_EQ(m_Interaction->contextMenuPosition, (Vector3{41.0f, 52.0f, 0.0f}));
}

TEST_F(LevelEditorObjectTest, HoveringFocusesAndLeavingOntoTheObjectsOwnHandleKeepsTheFocus)
{
    Ref<QuarnEngine::GameObject> handleObject = Make("handle");
    // The handle is a separate object, not a child of the rock. Only the owner it names links the
    // two, and that is what the exit handler has to follow to keep the focus.
    handleObject->AddComponent<FixedHandle>()->owner = m_Other;
    Ref<QuarnEngine::GameObject> elsewhere = Make("elsewhere");
    m_Other->OnPointerEnter(Event(PointerEventData::InputButton::Left, Vector2{}, Vector2{}, m_Other->get_gameObject()));
    ASSERT_EQ(Focused(), m_Other.Get());
    m_Other->OnPointerExit(Event(PointerEventData::InputButton::Left, Vector2{}, Vector2{}, handleObject));
    EXPECT_EQ(Focused(), m_Other.Get()) << "onto its own handle";
    m_Other->OnPointerExit(Event(PointerEventData::InputButton::Left, Vector2{}, Vector2{}, elsewhere));
    EXPECT_EQ(Focused(), nullptr) << "onto anything else";
}

// A lock takes both conditions, an active joint and a building state. With the joint active,
// kStopped leaves the portal free, and once the joint is inactive it is free in each of the three
// states.
TEST_F(LevelEditorObjectTest, AMovingJointLocksTheObjectsInTheBuildingStatesOnly)
{
    const struct
    {
        Brenvik::LevelState state;
        bool locked;
    } cases[] = {{LevelState::kBuilding, true}, {LevelState::kAltBuilding, true}, {LevelState::kStopped, false}};
    for (const auto& c : cases)
    {
        m_States->ChangeState(c.state, true);
        m_Lock->set_Active(true);
        EXPECT_EQ(m_Portal->IsLocked(), c.locked) << "state " << c.state;
        // Switching it off in every round also makes the next state begin without a lock left over
        // from this one.
        m_Lock->set_Active(false);
        EXPECT_FALSE(m_Portal->IsLocked());
    }
}

TEST_F(LevelEditorObjectTest, AStepOfZeroSnapsWithOneAndStoresIt)
{
    // Zero cannot serve as a grid step, so SnapToGrid replaces it with 1 and writes that back to
    // the anchor. With a step of 1, x 2.4 goes to 2 and y 3.6 to 4, while z keeps its 5 because
    // only x and y are snapped.
    m_Portal->snapAnchor->step = 0.0f;
    m_Portal->get_transform()->set_position(Vector3{2.4f, 3.6f, 5.0f});
    m_Portal->SnapToGrid();
    EXPECT_EQ(m_Portal->get_transform()->get_position(), (Vector3{2.0f, 4.0f, 5.0f}));
    EXPECT_EQ(m_Portal->snapAnchor->step, 1.0f);
    // Far outside the area on both axes: x 500 stops at 138 and y -300 at -78, so snapping never
    // leaves an object beyond the edge.
    m_Portal->get_transform()->set_position(Vector3{500.0f, -300.0f, 0.0f});
    m_Portal->SnapToGrid();
    EXPECT_EQ(m_Portal->get_transform()->get_position(), (Vector3{138.0f, -78.0f, 0.0f})) << "clamped into the area";
}

TEST_F(LevelEditorObjectTest, ObjectsTakeConsecutiveIdsFromZero)
{
    // The numbers follow the order in which SetUp makes the objects, so making another one before
    // the portal would shift both.
    EXPECT_EQ(m_Portal->objectId, 0);
    EXPECT_EQ(m_Other->objectId, 1);
}

// The registry keeps a count for each kind beside its list of objects, and limits are checked
// against the counts. The two can differ, as the second registration of the rock shows.
TEST_F(LevelEditorObjectTest, TheRegistryCountsKindsAndPlacesWithinTheCataloguesLimits)
{
    EXPECT_EQ(m_Registry->get_Count(), 2);
    Ref<Brenvik::EditorObjectKind> rocks = ScriptRuntime::New<Brenvik::EditorObjectKind>();
    rocks->id = Brenvik::EditorObjectKinds::FromNumber(7);
    rocks->limit = 2;
    Ref<Brenvik::EditorObjectKind> free = ScriptRuntime::New<Brenvik::EditorObjectKind>();
    // Its limit keeps the default value, which CanPlace takes as no limit.
    free->id = Brenvik::EditorObjectKinds::FromNumber(4);
    m_Editor->objectKinds->Add(rocks);
    m_Editor->objectKinds->Add(free);
    EXPECT_TRUE(m_Registry->CanPlace(Brenvik::EditorObjectKinds::FromNumber(7))) << "one of two";
    // The rock was registered when it woke, so this is its second time: the count of kind 7 goes
    // from 1 to 2 and reaches the limit, while the list still holds just the portal and the rock.
    m_Registry->Register(m_Other);
    EXPECT_EQ(m_Registry->Count(Brenvik::EditorObjectKinds::FromNumber(7)), 2) << "registered twice counts twice";
    EXPECT_EQ(m_Registry->get_Count(), 2) << "but lists once";
    EXPECT_FALSE(m_Registry->CanPlace(Brenvik::EditorObjectKinds::FromNumber(7))) << "two of two";
    EXPECT_TRUE(m_Registry->CanPlace(Brenvik::EditorObjectKinds::FromNumber(4))) << "no limit";
    EXPECT_TRUE(m_Registry->CanPlace(Brenvik::EditorObjectKinds::FromNumber(12))) << "not in the catalogue";
    Ref<LevelEditorObject> stray = Object("Stray", Brenvik::EditorObjectKinds::FromNumber(40), Vector3{});
    // The stray was counted under 40 when it woke. Changed to 41 it asks for a count that does not
    // exist, and Unregister throws before it touches the lists, so all three objects stay listed.
    stray->kind = Brenvik::EditorObjectKinds::FromNumber(41);
    EXPECT_THROW(m_Registry->Unregister(stray), ScriptRuntime::ManagedException) << "a kind never counted";
    EXPECT_EQ(m_Registry->get_Count(), 3) << "and the lists unchanged";
    // The counted kind is put back so that the stray can be unregistered normally when it is
    // destroyed.
    stray->kind = Brenvik::EditorObjectKinds::FromNumber(40);
}

// Only objects marked as spawned are saved, in the order in which they were registered. The rock
// stays out because it was never marked, and the wide one because 300 is more than the 255 one
// byte can hold; the skip is logged once and does not stop the others from being saved.
TEST_F(LevelEditorObjectTest, ASnapshotRecordsTheSpawnedObjectsAndSkipsKindsOverOneByte)
{
    LevelEditorObject::MarkSpawned(m_Portal);
    Ref<LevelEditorObject> attached = Object("Attached", Brenvik::EditorObjectKinds::FromNumber(9), Vector3{6.0f, 7.0f, 0.0f});
    Ref<LevelEditorObject> wide = Object("Wide", Brenvik::EditorObjectKinds::FromNumber(300), Vector3{});
    Settle();
    LevelEditorObject::MarkSpawned(attached);
    LevelEditorObject::MarkSpawned(wide);
    // Being attached is what gives a record its second point. Its x is 6, the object's own
    // position, and not the -5 of the rock it is attached to.
    attached->set_attachedTo(m_Other);
    Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> snapshot = m_Registry->CreateSnapshot();
    ASSERT_EQ(snapshot->States->Count(), 2) << "the rock was not spawned, kind 300 does not fit";
    EXPECT_EQ(CountLogged("does not fit its saved record"), 1);
    Ref<KolvaneProtocolBuffersModel::ObjectStateMessage> portal = (*snapshot->States)[0];
    EXPECT_EQ(portal->ObjectType, 4);
    EXPECT_EQ(portal->Position->X, 2.0f);
    EXPECT_EQ(portal->Position->Y, 3.0f);
    EXPECT_FALSE(portal->HasSecondPoint()) << "not attached";
    Ref<KolvaneProtocolBuffersModel::ObjectStateMessage> held = (*snapshot->States)[1];
    ASSERT_TRUE(held->HasSecondPoint());
    EXPECT_EQ(held->SecondPoint->X, 6.0f);
    // This goes by the spawned mark and not by what was saved, so the wide object goes too
    // although the snapshot skipped it. Of four objects only the rock is left.
    m_Registry->DestroyAllSpawned();
    ASSERT_EQ(m_Registry->get_Count(), 1) << "the spawned ones unregistered as they went";
    EXPECT_EQ(m_Registry->Get(0).Get(), m_Other.Get());
}

// Begin, drag and cancel go through the rock's handlers to the move tool, which holds the mode at
// Moving until the move ends. The pointer's positions are used as world points here, so the
// numbers of the drag can be read as places in the level.
TEST_F(LevelEditorObjectTest, AMoveKeepsTheAnchorInTheLevelAreaAndACancelPutsTheObjectBack)
{
    int32_t changes = 0;
    m_Move->add_changed(System::Action<>::FromLambda([&changes] { ++changes; }));
    int32_t anchorChanges = 0;
    m_Other->snapAnchor->add_changed(System::Action<>::FromLambda([&anchorChanges] { ++anchorChanges; }));
    m_Other->OnBeginDrag(Tap(Vector2{-5.0f, 1.0f}, Vector2{-5.0f, 1.0f}));
    EXPECT_EQ(m_Interaction->get_Mode(), Brenvik::EditorMode::Moving);
    // The pointer has gone from (-5, 1) to (-400, 2.2). Applied to the rock, x is clamped to -138
    // and y snaps to 2.
    m_Other->OnDrag(Tap(Vector2{-5.0f, 1.0f}, Vector2{-400.0f, 2.2f}));
    EXPECT_EQ(m_Other->get_transform()->get_position(), (Vector3{-138.0f, 2.0f, 0.0f}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(anchorChanges, 1) << "the anchor tells its listeners of the move";
    // At 2.3 y still snaps to 2 and x is still clamped to -138, so the result equals the current
    // position and the anchor's listeners hear nothing.
    m_Other->OnDrag(Tap(Vector2{-5.0f, 1.0f}, Vector2{-400.0f, 2.3f}));
    EXPECT_EQ(anchorChanges, 1) << "a drag that snaps to the same place moves nothing";
    // Cancelling returns the rock to where the drag began, through the anchor, so anything that
    // follows the anchor is told about this move as well.
    m_Move->CancelInteraction();
    EXPECT_EQ(m_Other->get_transform()->get_position(), (Vector3{-5.0f, 1.0f, 0.0f}));
    EXPECT_EQ(anchorChanges, 2) << "and of the way back";
    EXPECT_EQ(m_Interaction->get_Mode(), Brenvik::EditorMode::Idle);
    EXPECT_TRUE(m_Interaction->get_Idle());
}
} // namespace GameTests

namespace GameTests
{
// Whether a holder is free depends on the children of its hold transform and not only on the
// object it records as held. Each check below changes one of the two.
TEST_F(LevelEditorObjectTest, AHolderAcceptsOneObjectOfAKindItDoesNotExcludeAndNothingWhileItHasAChild)
{
    Ref<QuarnEngine::GameObject> holderObject = Make("Holder");
    Ref<Brenvik::ElementHolder> holder = holderObject->AddComponent<Brenvik::ElementHolder>();
    holder->holdTransform = Make("Hold", holderObject)->get_transform();
    // The list holds plain numbers: 7 shuts out the rock, while the portal, kind 4, may enter.
    holder->excludedKinds->Add(7);
    EXPECT_FALSE(holder->CanAccept(m_Other)) << "an excluded kind";
    ASSERT_TRUE(holder->CanAccept(m_Portal));
    // A scale other than 1 shows that Attach keeps the object's local scale when it gives it a new
    // parent.
    m_Portal->get_transform()->set_localScale(Vector3{2.0f, 2.0f, 1.0f});
    holder->Attach(m_Portal);
    EXPECT_EQ(m_Portal->get_attachedTo().Get(), holder.Get());
    EXPECT_EQ(m_Portal->get_transform()->get_parent().Get(), holder->holdTransform.Get());
    EXPECT_EQ(m_Portal->get_transform()->get_localScale(), (Vector3{2.0f, 2.0f, 1.0f}));
    EXPECT_FALSE(holder->CanAccept(m_Portal)) << "occupied";
    // Detaching an object that is not the held one does nothing, so a late or mistaken call cannot
    // empty the holder.
    holder->Detach(m_Other);
    EXPECT_EQ(holder->get_Held().Get(), m_Portal.Get()) << "not the held one";
    holder->Detach(m_Portal);
    EXPECT_EQ(m_Portal->get_attachedTo().Get(), nullptr);
    // As any child blocks the holder, this also proves that Detach moved the portal out from under
    // the hold transform and did not just clear the link.
    EXPECT_TRUE(holder->CanAccept(m_Portal));
    Make("Not an editor object", holder->holdTransform->get_gameObject());
    EXPECT_FALSE(holder->CanAccept(m_Portal)) << "any child occupies it";
}
} // namespace GameTests

namespace GameTests
{
// The flag on the level decides where the portal's limit comes from: the catalogue's 1 without it,
// the scene's setting with it. A result of 0 means unlimited, and it is also what a kind outside
// the catalogue gets.
TEST_F(LevelEditorObjectTest, APortalsLimitIsTheScenesSettingInALevelThatAsksForIt)
{
    Ref<Brenvik::EditorObjectKind> portals = ScriptRuntime::New<Brenvik::EditorObjectKind>();
    portals->id = Brenvik::EditorObjectKindId::Portal;
    portals->limit = 1;
    m_Editor->objectKinds->Add(portals);
    EXPECT_FALSE(m_Registry->CanPlace(Brenvik::EditorObjectKindId::Portal)) << "one of one";
    Ref<FixedLevelProvider> level = Make("Level")->AddComponent<FixedLevelProvider>();
    m_Registry->levelProvider = level;
    EXPECT_EQ(m_Registry->Limit(Brenvik::EditorObjectKindId::Portal), 1) << "without the flag, the kind's";
    level->scenePortalLimit = true;
    EXPECT_EQ(m_Registry->Limit(Brenvik::EditorObjectKindId::Portal), 0) << "the scene has no setting: no limit";
    // Nobody hands the setting to the registry and no frame runs in between; its presence in the
    // scene is enough for the very next query. With a default of 10 and one portal placed, another
    // fits.
    Ref<Brenvik::SingleIntSetting> setting = Make("Portal Limit")->AddComponent<Brenvik::SingleIntSetting>();
    EXPECT_EQ(m_Registry->Limit(Brenvik::EditorObjectKindId::Portal), 10) << "the setting's default";
    EXPECT_TRUE(m_Registry->CanPlace(Brenvik::EditorObjectKindId::Portal));
    // The value is read again at each query, so lowering it to 1 blocks the second portal at once.
    setting->value = 1;
    EXPECT_FALSE(m_Registry->CanPlace(Brenvik::EditorObjectKindId::Portal));
    EXPECT_EQ(m_Registry->Limit(Brenvik::EditorObjectKinds::FromNumber(7)), 0) << "the rock is in no catalogue";
}

TEST_F(LevelEditorObjectTest, TheHighlightsShowTheSelectedColourThenTheFocusedColourThenNothing)
{
    Ref<QuarnEngine::GameObject> go = Make("Lamp");
    // The lamp stays inactive until its kind, its glow and its part are in place, so that it wakes
    // with its complete hierarchy.
    go->SetActive(false);
    Ref<LevelEditorObject> lamp = go->AddComponent<LevelEditorObject>();
    lamp->kind = Brenvik::EditorObjectKinds::FromNumber(7);
    Ref<OstrevanPlugins::GlowHighlight> glow = Make("Glow", go)->AddComponent<OstrevanPlugins::GlowHighlight>();
    Ref<QuarnEngine::GameObject> partObject = Make("Part", go);
    Ref<LevelEditorObject> part = partObject->AddComponent<LevelEditorObject>();
    part->kind = Brenvik::EditorObjectKinds::FromNumber(7);
    go->SetActive(true);
    Settle();
    // The colours have to be set before the table of cases, which copies them when it is built.
    m_Selection->selectedColor = QuarnEngine::Color{1.0f, 0.0f, 0.0f, 1.0f};
    m_Selection->focusedColor = QuarnEngine::Color{0.0f, 0.0f, 1.0f, 1.0f};
    const struct
    {
        const char* what;
        Ref<LevelEditorObject> selected, focused;
        bool shown;
        QuarnEngine::Color colour;
    } cases[] = {
        {"selected", lamp, nullptr, true, m_Selection->selectedColor},
        {"a part of it selected", part, nullptr, true, m_Selection->selectedColor},
        {"focused", nullptr, lamp, true, m_Selection->focusedColor},
        {"another one selected", m_Other, nullptr, false, m_Selection->focusedColor},
    };
    // The cases build on one another. The last one hides the highlight but expects the focused
    // colour, which is what the case before it left behind, so the order matters.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Selection->SetSelected(c.selected);
        m_Selection->SetFocused(c.focused);
        // The highlight follows over the next frames, not within the call. Three frames are enough
        // for its transition value to leave zero or to return to it.
        Settle();
        EXPECT_EQ(glow->transitionValue > 0.0f, c.shown);
        EXPECT_EQ(glow->constantColor, c.colour) << "the colour is kept when the highlight goes";
    }
}

TEST_F(LevelEditorObjectTest, APickableHearsWhenItGainsAndLosesThePick)
{
    Ref<Brenvik::Pickable> first = Make("First")->AddComponent<Brenvik::Pickable>();
    Ref<Brenvik::Pickable> second = Make("Second")->AddComponent<Brenvik::Pickable>();
    std::vector<std::string> heard;
    // Whether it is picked is asked inside the callback, so the test also checks that the
    // selection has already changed when the event is raised: the loser hears of it when it is no
    // longer picked.
    first->add_SelectionChanged(System::Action<>::FromLambda([&heard, first] {
        heard.push_back(first->get_IsPicked() ? "first picked" : "first left");
    }));
    second->add_SelectionChanged(System::Action<>::FromLambda([&heard, second] {
        heard.push_back(second->get_IsPicked() ? "second picked" : "second left");
    }));
    m_Selection->SetPicked(first);
    m_Selection->SetPicked(second);
    // Picking the same one again raises nothing. The change before it gave two calls, first the
    // one that lost the pick and then the one that gained it, which makes three in all.
    m_Selection->SetPicked(second);
    EXPECT_EQ(heard, (std::vector<std::string>{"first picked", "first left", "second picked"}));
}
} // namespace GameTests
