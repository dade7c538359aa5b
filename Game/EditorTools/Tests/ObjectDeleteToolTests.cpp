// Deleting editor objects: the Delete key while idle in the editing and building states, the input's
// delete command only in the building state once the editor has settled, a portal with its partner in
// one undo step that brings both back, an entry of a list removed by the list in its parents, and kinds
// whose action is not allowed.
#include "Game/EditorTools/ObjectDeleteTool.h"
#include "Game/LevelEditor/Tests/EditorToolScene.h"
#include "Game/Tests/LevelEditorTestScripts.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Runtime/Input/InputManager.h"
#include "ScriptAPI/Core/Quaternion.h"

namespace GameTests
{
using Brenvik::EditorMode;
using Brenvik::LevelEditorObject;
using Brenvik::LevelState;
using QuarnEngine::Vector3;

namespace
{
// An editor scene with the delete tool in it. The tests reach the tool in three ways: by the key
// through real frames, by the pointer input's command event, and by calling Delete directly. The
// last skips the key and command handling, so it shows the rules that belong to the deletion
// itself.
class ObjectDeleteToolTest : public EditorToolScene
{
public:
    void SetUp() override
    {
        EditorToolScene::SetUp();
        MakeScene();
        m_Tool = Make("Delete Tool")->AddComponent<Brenvik::ObjectDeleteTool>();
        Settle();
    }
    // Holds the key for one frame and releases it for another, so that the next call is a new
    // press and not the same key still held.
    void PressDelete()
    {
        GetInputManager().SetKeyState(Brenvik::ObjectDeleteTool::kDeleteKey, true);
        RunFrame();
        GetInputManager().SetKeyState(Brenvik::ObjectDeleteTool::kDeleteKey, false);
        RunFrame();
    }
    // A reference to a destroyed object converts to false although the variable still holds it,
    // which is how the tests see a deletion through their own references.
    bool Exists(const Ref<LevelEditorObject>& object) { return static_cast<bool>(object); }

    Ref<Brenvik::ObjectDeleteTool> m_Tool;
};
} // namespace

TEST_F(ObjectDeleteToolTest, TheDeleteKeyRemovesTheSelectedObjectWhileIdleInTheEditorStates)
{
    struct Case
    {
        Brenvik::LevelState state;
        EditorMode mode;
        bool removed;
    };
    // kStopped is the editing state and kAltBuilding the building state here. kBuilding is
    // neither, so the key does nothing in it even while idle. The third row keeps the state of the
    // first and changes just the mode.
    const Case cases[] = {{LevelState::kStopped, EditorMode::Idle, true},
                          {LevelState::kAltBuilding, EditorMode::Idle, true},
                          {LevelState::kStopped, EditorMode::Moving, false},
                          {LevelState::kBuilding, EditorMode::Idle, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " mode " << static_cast<int32_t>(c.mode));
        SetState(c.state);
        // In the building state only portals can be selected.
        Ref<LevelEditorObject> rock = Place(Brenvik::EditorObjectKindId::Portal, Vector3{1.0f, 2.0f, 0.0f}, 5);
        m_Selection->SetSelected(rock);
        m_Interaction->SetMode(c.mode);
        PressDelete();
        EXPECT_EQ(!Exists(rock), c.removed);
        // Back to idle, and a survivor is destroyed. A portal left over with pair number 5 would
        // pair up with the one the next case places.
        m_Interaction->SetMode(EditorMode::Idle);
        if (Exists(rock))
            m_Factory->Destroy(rock);
    }
}

TEST_F(ObjectDeleteToolTest, TheDeleteCommandCountsOnlyInTheBuildingStateOnceTheEditorHasSettled)
{
    Ref<LevelEditorObject> portal = Place(Brenvik::EditorObjectKindId::Portal, Vector3{1.0f, 2.0f, 0.0f});
    m_Selection->SetSelected(portal);
    m_Pointer->CommandEvent->Invoke(0);
    EXPECT_TRUE(Exists(portal)) << "not in the editing state";
    SetState(LevelState::kAltBuilding);
    // Going out of idle and back makes this the frame of the last mode change, so the wait for the
    // editor to settle starts here.
    m_Interaction->SetMode(EditorMode::Moving);
    m_Interaction->SetMode(EditorMode::Idle);
    // Selected anew after the state and mode changes, so that the wait alone can explain why the
    // portal stays.
    m_Selection->SetSelected(portal);
    m_Pointer->CommandEvent->Invoke(0);
    RunFrame();
    m_Pointer->CommandEvent->Invoke(0);
    EXPECT_TRUE(Exists(portal)) << "the frame of the mode change and the next";
    // Value 1 is sent again once the wait is over. In that same frame the value 0 deletes the
    // portal, so the value is what made the difference.
    m_Pointer->CommandEvent->Invoke(1);
    RunFrame();
    m_Pointer->CommandEvent->Invoke(1);
    EXPECT_TRUE(Exists(portal)) << "another command value";
    m_Pointer->CommandEvent->Invoke(0);
    EXPECT_FALSE(Exists(portal));
}

TEST_F(ObjectDeleteToolTest, APortalGoesWithItsPartnerAndOneUndoBringsBothBack)
{
    SetState(LevelState::kAltBuilding);
    Ref<LevelEditorObject> first = Place(Brenvik::EditorObjectKindId::Portal, Vector3{1.0f, 2.0f, 0.0f}, 3);
    Ref<LevelEditorObject> second = Place(Brenvik::EditorObjectKindId::Portal, Vector3{-4.0f, 6.0f, 0.0f}, 3);
    // A turn other than the default, so that the undo has to restore the rotation too and not just
    // the position.
    second->get_transform()->set_localRotation(QuarnEngine::Quaternion::Euler(Vector3{0.0f, 0.0f, 90.0f}));
    ASSERT_EQ(m_Pairs->pairs->Count(), 1);
    // The ids are read while the objects live. Undo makes new objects under the old ids, and the
    // two references here stay dead, so the id is the way to find the restored portals.
    const int32_t firstId = first->objectId;
    const int32_t secondId = second->objectId;
    ASSERT_NE(firstId, secondId) << "copies of one prefab take ids of their own";
    // The count before the deletion is also the index of the step it adds: with 0 steps before,
    // the new one is at index 0 and the count becomes 1.
    const int32_t steps = m_Undo->get_StepCount();
    // Only the first portal is named. The tool finds the second as its partner through their
    // shared number 3.
    m_Tool->Delete(first);
    EXPECT_FALSE(Exists(first));
    EXPECT_FALSE(Exists(second));
    EXPECT_EQ(m_Registry->Count(Brenvik::EditorObjectKindId::Portal), 0);
    ASSERT_EQ(m_Undo->get_StepCount(), steps + 1) << "one group";
    EXPECT_EQ((*m_Undo->steps)[steps]->records->Count(), 2) << "a deletion record each";

    ASSERT_TRUE(m_Undo->Undo());
    // The restored objects need some frames to start before the registry and the pairs are asked
    // about them.
    Settle();
    Ref<LevelEditorObject> back = m_Registry->FindById(firstId);
    Ref<LevelEditorObject> partner = m_Registry->FindById(secondId);
    ASSERT_TRUE(back && partner);
    EXPECT_EQ(back->get_transform()->get_localPosition(), (Vector3{1.0f, 2.0f, 0.0f}));
    EXPECT_EQ(partner->get_transform()->get_localPosition(), (Vector3{-4.0f, 6.0f, 0.0f}));
    // The angle comes back through a quaternion, so it is compared with a tolerance, unlike the
    // positions.
    EXPECT_NEAR(partner->get_transform()->get_localEulerAngles().z, 90.0f, 1e-3f);
    EXPECT_EQ(back->GetComponent<Brenvik::Portal>()->pairNumber, 3);
    EXPECT_EQ(partner->GetComponent<Brenvik::Portal>()->pairNumber, 3);
    EXPECT_TRUE(back->isSpawned && partner->isSpawned) << "saved with the player's work again";
    // Having the same number is not enough: the pair registry must also link the two new portals
    // to each other.
    EXPECT_EQ(m_Pairs->FindPartner(back->GetComponent<Brenvik::Portal>()).Get(), partner->GetComponent<Brenvik::Portal>().Get());
}

TEST_F(ObjectDeleteToolTest, AKindWithoutActionsAndAnyKindOutsideTheObjectModeStay)
{
    // A kind that allows no actions stays even when Delete is called directly, so the rule sits in
    // the tool's Delete and not just in the key handling.
    Ref<LevelEditorObject> stone = Place(kFixed, Vector3{});
    m_Tool->Delete(stone);
    EXPECT_TRUE(Exists(stone));
    Ref<LevelEditorObject> rock = Place(kRock, Vector3{});
    m_Editor->set_Mode(Brenvik::EditorToolMode::Terrain);
    m_Tool->Delete(rock);
    EXPECT_TRUE(Exists(rock)) << "terrain painting";
    // The same rock goes once the mode is back, so the terrain mode alone had kept it.
    m_Editor->set_Mode(Brenvik::EditorToolMode::Objects);
    const int32_t steps = m_Undo->get_StepCount();
    m_Tool->Delete(rock);
    EXPECT_FALSE(Exists(rock));
    EXPECT_EQ(m_Undo->get_StepCount(), steps) << "no undo in the editing state";
}
TEST_F(ObjectDeleteToolTest, AnEntryOfAListIsRemovedByTheListInItsParentsWithoutAnUndoStep)
{
    constexpr Brenvik::EditorObjectKindId kEntry = Brenvik::EditorObjectKindId::BuriedLink;
    // The kind and its prefab are both registered under the name "entry", which the factory is
    // asked for below.
    AddKind(kEntry, "entry", 0);
    AddPrefab("entry", kEntry);
    Ref<QuarnEngine::GameObject> row = Make("Row");
    // The list sits on the row, one level above the entries, so the tool has to search the entry's
    // parents to find it.
    Ref<CountingEntryList> list = row->AddComponent<CountingEntryList>();
    const LevelState states[] = {LevelState::kStopped, LevelState::kAltBuilding};
    for (const LevelState state : states)
    {
        SCOPED_TRACE(testing::Message() << "state " << state);
        SetState(state);
        Ref<LevelEditorObject> entry = m_Factory->Create(System::String::FromUtf8("entry"));
        entry->get_transform()->SetParent(row->get_transform());
        Settle();
        // The list's counter runs on through both states, so each pass compares with its own
        // starting value.
        const int32_t removed = list->removed;
        const int32_t steps = m_Undo->get_StepCount();
        m_Tool->Delete(entry);
        EXPECT_EQ(list->removed, removed + 1) << "the list removes it";
        EXPECT_FALSE(Exists(entry));
        EXPECT_EQ(m_Undo->get_StepCount(), steps) << "no record is written for an entry";
    }
    // Outside any list the entry stays.
    Ref<LevelEditorObject> loose = m_Factory->Create(System::String::FromUtf8("entry"));
    Settle();
    // The building state of the last pass still holds, and an entry could be deleted in it a
    // moment ago. What keeps this one is that no list is above it.
    m_Tool->Delete(loose);
    EXPECT_TRUE(Exists(loose));
    // One removal for each of the two states; the loose entry added none.
    EXPECT_EQ(list->removed, 2);
}
} // namespace GameTests
