// Placing editor objects: one placement at a time, touch input waiting for the pointer to leave the user
// interface, no drag in the frame a placement began, portals in pairs (cancelled together), left Control
// repeating a kind up to its limit, undo steps only in the building state, a snapshot made anew by
// LoadObjects (records the editor cannot make left out with an error), and an eleventh portal pair
// refused without leaving half a pair.
#include "Game/EditorTools/ObjectPlacementTool.h"
#include "Game/LevelEditor/Tests/EditorToolScene.h"
#include "Game/Tests/LogCounting.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Runtime/Input/InputManager.h"
#include "ScriptAPI/Core/Time.h"

#include <vector>

namespace GameTests
{
using Brenvik::EditorMode;
using Brenvik::LevelEditorObject;
using Brenvik::LevelState;
using Brenvik::ObjectPlacementTool;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using Kinds = Brenvik::EditorObjectKindId;

namespace
{
constexpr Brenvik::InputDevice kMouse = Brenvik::InputDevice::MouseKeyboard;
constexpr Brenvik::InputDevice kTouch = Brenvik::InputDevice::Touch;

// An editor scene with the placement tool, mouse input by default, and a counter of the tool's
// change notices. Begin starts a placement and Drop raises the pointer input's drop gesture.
// Neither runs a frame, so a test decides itself when the tool's Update gets to drag the held
// object.
class ObjectPlacementToolTest : public EditorToolScene
{
public:
    void SetUp() override
    {
        EditorToolScene::SetUp();
        MakeScene();
        m_Tool = Make("Placement Tool")->AddComponent<ObjectPlacementTool>();
        Settle();
        m_Tool->add_placementChanged(System::Action<>::FromLambda([this] { ++m_Changes; }));
        m_InputMode->SetMode(kMouse);
        // The same point as Begin's default position, so a frame that drags the held object to the
        // mouse leaves it where it began unless a test moves one of them.
        GetInputManager().SetMousePosition(Vector2f(10.0f, 20.0f));
    }
    void TearDown() override
    {
        // The input manager outlives the scene, and a left Control still held would make the next
        // test's drops repeat.
        GetInputManager().SetKeyState(ObjectPlacementTool::kLeftControlKey, false);
        EditorToolScene::TearDown();
    }
    Ref<Brenvik::EditorObjectKind> Kind(Brenvik::EditorObjectKindId id) { return m_Editor->FindObjectKind(id); }
    void Begin(Brenvik::EditorObjectKindId kind, float x = 10.0f, float y = 20.0f) { m_Tool->BeginPlacement(Kind(kind), false, 0, x, y); }
    // Raises the gesture straight on the pointer's event with no sender. Several drops can follow
    // each other within one frame.
    void Drop() { m_Pointer->GestureEvent->Invoke(nullptr, Brenvik::EditorPointerInput::kDropGesture, false); }
    EditorMode Mode() { return m_Interaction->get_Mode(); }
    int32_t Count(Brenvik::EditorObjectKindId kind) { return m_Registry->Count(kind); }

    Ref<ObjectPlacementTool> m_Tool;
    int32_t m_Changes = 0;
};
} // namespace

TEST_F(ObjectPlacementToolTest, OnePlacementAtATimeAndNoDragInTheFrameItBegan)
{
    Begin(kRock);
    ASSERT_EQ(Mode(), EditorMode::Placing);
    Ref<LevelEditorObject> held = m_Tool->heldObject;
    ASSERT_TRUE(held);
    EXPECT_EQ(held->get_transform()->get_position(), (Vector3{10.0f, 20.0f, 0.0f}));
    // Another position than the first, so a second object or a moved one would show.
    Begin(kRock, 50.0f, 50.0f);
    EXPECT_EQ(m_Tool->heldObject.Get(), held.Get()) << "a second begin while placing does nothing";
    EXPECT_EQ(Count(kRock), 1);
    // One notice for the begin that worked and one for the begin that was refused.
    EXPECT_EQ(m_Changes, 2) << "raised after each attempt";

    GetInputManager().SetMousePosition(Vector2f(30.0f, 40.0f));
    // Begin's frame is set to the current one and Update is called by hand, so the call surely
    // falls in the frame the placement began. The mouse has already moved, and still the object
    // must not follow until RunFrame brings the next frame.
    m_Tool->beginFrame = QuarnEngine::Time::get_frameCount();
    m_Tool->Update();
    EXPECT_EQ(held->get_transform()->get_position(), (Vector3{10.0f, 20.0f, 0.0f})) << "not in the frame it began";
    RunFrame();
    EXPECT_EQ(held->get_transform()->get_position(), (Vector3{30.0f, 40.0f, 0.0f}));
    Drop();
    EXPECT_EQ(Mode(), EditorMode::Idle);
    EXPECT_TRUE(m_Interaction->get_Idle());
    EXPECT_FALSE(m_Tool->heldObject);
    // Dropping with the mouse leaves the placed object selected; the touch test below expects the
    // opposite.
    EXPECT_EQ(m_Selection->get_Selected().Get(), static_cast<System::Object*>(held.Get()));
}

TEST_F(ObjectPlacementToolTest, WithTouchNothingIsMadeUntilThePointerLeavesTheInterface)
{
    // The device must be set before Begin, which decides by it whether the object is made at once
    // or left pending.
    m_InputMode->SetMode(kTouch);
    Begin(kRock);
    EXPECT_TRUE(m_Tool->createPending);
    EXPECT_EQ(Count(kRock), 0);
    Drop();
    EXPECT_EQ(Mode(), EditorMode::Placing) << "a drop with nothing held does nothing";
    // The move makes the pending object and also gives it its place: (5, 6) from the pointer, not
    // the (10, 20) passed to Begin.
    m_Pointer->PointerMoved->Invoke(5.0f, 6.0f);
    ASSERT_TRUE(m_Tool->heldObject);
    EXPECT_EQ(Count(kRock), 1);
    EXPECT_EQ(m_Tool->heldObject->get_transform()->get_position(), (Vector3{5.0f, 6.0f, 0.0f}));
    Drop();
    EXPECT_EQ(Mode(), EditorMode::Idle);
    EXPECT_FALSE(m_Selection->get_Selected()) << "touch leaves nothing selected";
}

TEST_F(ObjectPlacementToolTest, APortalPairSharesItsIndexAndACancelRemovesBoth)
{
    // These two take up index 0, so the tool has to go on to 1 for the new pair.
    Place(Kinds::Portal, Vector3{}, 0);
    Place(Kinds::Portal, Vector3{}, 0);
    Begin(Kinds::Portal);
    Ref<LevelEditorObject> first = m_Tool->heldObject;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetComponent<Brenvik::Portal>()->pairNumber, 1) << "the first free index";
    // For a portal, the first drop does not end the placement. It lets go of the first portal and
    // makes the second with the same index.
    Drop();
    ASSERT_EQ(Mode(), EditorMode::Placing) << "the second portal follows at once";
    Ref<LevelEditorObject> second = m_Tool->heldObject;
    ASSERT_TRUE(second && second.Get() != first.Get());
    EXPECT_EQ(second->GetComponent<Brenvik::Portal>()->pairNumber, 1);
    EXPECT_EQ(m_Pairs->FindPartner(first->GetComponent<Brenvik::Portal>()).Get(), second->GetComponent<Brenvik::Portal>().Get());
    // The first portal is already dropped and the second is held. The cancel must take both, and
    // the two portals counted afterwards are those of index 0.
    m_Tool->CancelInteraction();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(Count(Kinds::Portal), 2);
    EXPECT_EQ(Mode(), EditorMode::Idle);
}

TEST_F(ObjectPlacementToolTest, LeftControlRepeatsTheKindUpToItsLimit)
{
    GetInputManager().SetKeyState(ObjectPlacementTool::kLeftControlKey, true);
    Begin(kRock);
    // Begin makes rock 1, and the first two drops make rocks 2 and 3. The third drop finds the
    // limit of 3 reached, makes nothing more and returns the editor to idle.
    for (int32_t drop = 0; drop < 3; ++drop)
        Drop();
    EXPECT_EQ(Count(kRock), 3) << "the limit";
    EXPECT_EQ(Mode(), EditorMode::Idle);
}

TEST_F(ObjectPlacementToolTest, UndoStepsAreWrittenOnlyInTheBuildingStateOnePerGroup)
{
    const int32_t steps = m_Undo->get_StepCount();
    Begin(kRock);
    Drop();
    EXPECT_EQ(m_Undo->get_StepCount(), steps) << "editing state";
    SetState(LevelState::kAltBuilding);
    // Set again after the state change, so that the portals below are made at once and do not wait
    // for the pointer as with touch.
    m_InputMode->SetMode(kMouse);
    Begin(Kinds::Portal);
    Drop();
    // Nothing is written while the second portal is still held. A step made now would let an undo
    // take one portal and leave the other.
    EXPECT_EQ(m_Undo->get_StepCount(), steps) << "half a pair";
    Drop();
    // The new step's index is the old count, and its two records are the two portals, which is why
    // one Undo below removes both.
    ASSERT_EQ(m_Undo->get_StepCount(), steps + 1);
    EXPECT_EQ((*m_Undo->steps)[steps]->records->Count(), 2);
    EXPECT_EQ(Count(Kinds::Portal), 2);
    EXPECT_TRUE(m_Undo->Undo());
    EXPECT_EQ(Count(Kinds::Portal), 0) << "one undo takes the pair";
}

TEST_F(ObjectPlacementToolTest, ASnapshotLoadedBackGivesTheSameRecords)
{
    SetState(LevelState::kAltBuilding);
    m_InputMode->SetMode(kMouse);
    Begin(Kinds::Portal, 3.0f, 4.0f);
    Drop();
    // The first drop has put the second portal in hand. Dragging it to (-6, 8) gives the two
    // portals different positions, so records swapped on loading would not match.
    m_Tool->Drag(-6.0f, 8.0f);
    Drop();
    Begin(kRock, 12.0f, -2.0f);
    Drop();
    Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> before = m_Registry->CreateSnapshot();
    ASSERT_EQ(before->States->Count(), 3);
    // The three objects are still in the scene. The snapshot afterwards holds 3 records and not 6,
    // so loading replaces what is there.
    m_Tool->LoadObjects(before);
    Settle();
    Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> after = m_Registry->CreateSnapshot();
    ASSERT_EQ(after->States->Count(), 3);
    // The records are compared index by index, so their order has to come back too. The values
    // pass through unchanged, so exact comparison works.
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        auto a = (*before->States)[i];
        auto b = (*after->States)[i];
        EXPECT_EQ(a->ObjectType, b->ObjectType);
        EXPECT_EQ(a->State, b->State);
        EXPECT_EQ(a->Position->X, b->Position->X);
        EXPECT_EQ(a->Position->Y, b->Position->Y);
        EXPECT_EQ(a->Rotation->W, b->Rotation->W);
    }
    EXPECT_EQ(m_Pairs->pairs->Count(), 1) << "the portals pair up again";
}

TEST_F(ObjectPlacementToolTest, ARecordTheEditorCannotMakeIsLeftOutWithOneError)
{
    Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> records =
        ScriptRuntime::New<KolvaneProtocolBuffersModel::ObjectStateListMessage>();
    // The number 42 has no kind in the editor. It comes before the rock, so the rock can load only
    // if the loader goes on after the failure.
    for (Brenvik::EditorObjectKindId type : {Brenvik::EditorObjectKinds::FromNumber(42), kRock})
    {
        Ref<KolvaneProtocolBuffersModel::ObjectStateMessage> record = ScriptRuntime::New<KolvaneProtocolBuffersModel::ObjectStateMessage>();
        record->ObjectType = static_cast<uint8_t>(type);
        record->Position = ScriptRuntime::New<KolvaneProtocolBuffersModel::Vector2Message>(1.0f, 2.0f);
        record->Rotation = ScriptRuntime::New<KolvaneProtocolBuffersModel::Vector4Message>(0.0f, 0.0f, 0.0f, 1.0f);
        record->SecondPoint = KolvaneProtocolBuffersModel::ObjectStateMessage::get_UnsetSecondPoint();
        records->States->Add(record);
    }
    // Portals stay a known kind but can no longer be made, which is a different failure from the
    // unknown number above.
    m_Factory->prefabs->Remove(System::String::FromUtf8("portal"));
    Ref<KolvaneProtocolBuffersModel::ObjectStateMessage> portal = ScriptRuntime::New<KolvaneProtocolBuffersModel::ObjectStateMessage>();
    portal->ObjectType = static_cast<uint8_t>(Kinds::Portal);
    records->States->Add(portal);
    LogCapture log;
    m_Tool->LoadObjects(records);
    // One error for each record left out, and none for the rock.
    EXPECT_EQ(CountOf(log, LogType::Error), 2) << "the unknown kind and the missing portal prefab";
    EXPECT_EQ(Count(kRock), 1) << "the rest still loads";
}

TEST_F(ObjectPlacementToolTest, AnEleventhPairEndsThePlacementWithNothingLeftHalfMade)
{
    // One portal per index, not two. An index counts as taken even without a partner, so the loop
    // uses up the whole range with as many portals as there are indices.
    for (int32_t pair = 0; pair < Brenvik::PortalPairRegistry::kPairIdCount; ++pair)
        Place(Kinds::Portal, Vector3{}, pair);
    const int32_t changes = m_Changes;
    // The exception leaves BeginPlacement and reaches the caller, yet the change notice is still
    // raised and the tool tidies up first.
    EXPECT_THROW(Begin(Kinds::Portal), ScriptRuntime::ManagedException);
    EXPECT_EQ(m_Changes, changes + 1) << "still raised";
    EXPECT_EQ(Count(Kinds::Portal), Brenvik::PortalPairRegistry::kPairIdCount);
    // Idle mode, nothing held and nothing left to place: a later Begin would otherwise be refused
    // as a second placement.
    EXPECT_EQ(Mode(), EditorMode::Idle) << "the placement ended";
    EXPECT_FALSE(m_Tool->heldObject);
    EXPECT_EQ(m_Tool->remainingToPlace, 0);
}
} // namespace GameTests
