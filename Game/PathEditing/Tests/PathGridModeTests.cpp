// The path tool's life cycle in a level scene: entering the level editor's path mode with a selected
// object loads its stored path and connector cells and hides its path objects; leaving it stores the
// path, closes the context menu and clears the grid; other mode changes do neither; leaving the stopped
// state leaves the tool. (The interaction state closes its menu on any change of the editor as well.)
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelObjectLinks/LevelObjectIdentity.h"
#include "Game/LevelObjectLinks/LevelObjectLink.h"
#include "Game/LevelObjectLinks/LevelRegistry.h"
#include "Game/PathEditing/PathCellStore.h"
#include "Game/PathEditing/Tests/PathGridFixture.h"
#include "Game/Selection/SelectionManager.h"

namespace GameTests
{
using Brenvik::PathCellStore;
using Brenvik::PathGridEditor;

namespace
{
class PathGridModeTest : public PathGridFixture
{
public:
    void SetUp() override
    {
        PathGridFixture::SetUp();
        m_Broadcaster = MakeLevelState(0, false, true);
        m_LevelEditor = Make("Level Editor")->AddComponent<Brenvik::LevelEditor>();
        m_Interaction = Make("Editor Interaction")->AddComponent<Brenvik::EditorInteractionState>();
        m_Selection = Make("Selection")->AddComponent<Brenvik::Session::SelectionManager>();
        Ref<Brenvik::LevelRegistry> registry = Make("Level Registry")->AddComponent<Brenvik::LevelRegistry>();
        MakeEditor();

        // The edited object at (0.6, 0.1): its anchor cell is (184, 104). Its link names object 7,
        // standing at (6.2, 0.2) unturned: cells 190 .. 193 of rows 103 and 104.
        Ref<QuarnEngine::GameObject> edited = m_Objects3[0];
        edited->get_transform()->set_position(QuarnEngine::Vector3{0.6f, 0.1f, 0.0f});
        m_Store = edited->AddComponent<PathCellStore>();
        Ref<Brenvik::LevelObjectLink> link = edited->AddComponent<Brenvik::LevelObjectLink>();
        link->firstLinkedId = 7;
        link->childrenRoot = Make("path objects", edited)->get_transform();
        m_PathObject = Make(PathCellStore::kPathChildName, link->childrenRoot->get_gameObject());
        m_EditedIdentity = edited->AddComponent<Brenvik::LevelObjectIdentity>();
        m_Objects3[1]->get_transform()->set_position(QuarnEngine::Vector3{6.2f, 0.2f, 0.0f});
        Ref<Brenvik::LevelObjectIdentity> linked = m_Objects3[1]->AddComponent<Brenvik::LevelObjectIdentity>();
        linked->id = 7;
        registry->Register(linked);
        // A stored path from the edited object's right connector (186, 104) towards the linked object.
        for (int32_t column = 186; column <= 188; ++column)
            m_Store->cells->Add(m_Editor->CellIndex(column, 104));
        // What a damaged level file may hold: cells outside the grid and a cell twice.
        m_Store->cells->Add(-1);
        m_Store->cells->Add(PathGridEditor::kCellCount);
        m_Store->cells->Add(m_Editor->CellIndex(187, 104));

        for (int32_t frame = 0; frame < 4; ++frame)
            RunFrame();
        m_Broadcaster->ChangeState(Brenvik::LevelState::kStopped, true);
        RunFrame();
    }
    void Select()
    {
        m_Selection->SetSelected(Ref<System::Object>(m_EditedIdentity.Get()));
        m_Interaction->OpenContextMenu(QuarnEngine::Vector2{1.0f, 2.0f});
    }
    void SetModeAndRun(Brenvik::EditorToolMode mode)
    {
        m_LevelEditor->set_Mode(mode);
        RunFrame();
    }

    Ref<Brenvik::StateBroadcaster> m_Broadcaster;
    Ref<Brenvik::LevelEditor> m_LevelEditor;
    Ref<Brenvik::EditorInteractionState> m_Interaction;
    Ref<Brenvik::Session::SelectionManager> m_Selection;
    Ref<PathCellStore> m_Store;
    Ref<Brenvik::LevelObjectIdentity> m_EditedIdentity;
    Ref<QuarnEngine::GameObject> m_PathObject;
};
} // namespace

TEST_F(PathGridModeTest, EnteringThePathModeWithASelectionLoadsAndLeavingItStoresClosesAndClears)
{
    ASSERT_TRUE(m_Editor->modeSwitch);
    Select();
    SetModeAndRun(Brenvik::EditorToolMode::Paths);
    ASSERT_TRUE(m_Editor->editedObject) << "loaded";
    EXPECT_TRUE(m_Editor->editedObject.Get() == m_Objects3[0].Get());
    EXPECT_TRUE(m_Editor->firstLinked.Get() == m_Objects3[1].Get());
    EXPECT_FALSE(m_Editor->secondLinked);
    EXPECT_TRUE(m_Editor->paintedCells.Get() == m_Store->cells.Get()) << "painting writes into the store";
    EXPECT_EQ(m_Store->cells->Count(), 3) << "cells outside the grid and repeats are dropped";
    EXPECT_EQ(Read(11, 5, 183, 102), (Picture{"x11x.......", // rows 106 .. 102
                                              "1xx1.......",
                                              "1xxA#@.bbbb",
                                              "x11x...bbbb",
                                              "..........."}))
        << "the joined edited object's connectors are blocked; the path's loose end is an open end";
    EXPECT_EQ(m_Editor->tiles->Count(), 3);
    EXPECT_FALSE(m_Store->get_PathChildrenActive());
    EXPECT_FALSE(m_PathObject->get_activeSelf());

    // A stroke joining the linked object, then leaving the tool.
    const QuarnEngine::Vector3 from = Brenvik::PathGridEditor::CellCorner(188, 104);
    const QuarnEngine::Vector3 to = Brenvik::PathGridEditor::CellCorner(192, 104);
    m_Editor->BeginStroke(from.x, from.y);
    EXPECT_TRUE(m_Editor->CommitStroke(to.x, to.y));
    EXPECT_EQ(m_Store->cells->Count(), 5);
    m_LevelEditor->set_Mode(Brenvik::EditorToolMode::Objects);
    RunFrame();
    EXPECT_EQ(m_Store->cells->Count(), 5) << "stored";
    EXPECT_FALSE(m_Editor->editedObject) << "cleared";
    EXPECT_FALSE(m_Editor->paintedCells);
    EXPECT_EQ(m_Editor->markers->Count(), 0);
    EXPECT_EQ(m_Editor->tiles->Count(), 0);
    EXPECT_EQ(m_Interaction->get_Mode(), Brenvik::EditorMode::Idle) << "the context menu is closed";

    // Another change of mode neither loads nor stores.
    Select();
    m_Store->cells->Add(m_Editor->CellIndex(10, 10));
    SetModeAndRun(Brenvik::EditorToolMode::Terrain);
    EXPECT_FALSE(m_Editor->editedObject);
    EXPECT_FALSE(m_Editor->paintedCells);
    EXPECT_EQ(m_Store->cells->Count(), 6);
    EXPECT_TRUE(m_Store->get_PathChildrenActive() == false) << "only entering the path mode hides the path objects";
}

TEST_F(PathGridModeTest, LeavingTheStoppedStateLeavesThePathMode)
{
    SetModeAndRun(Brenvik::EditorToolMode::Paths);
    EXPECT_FALSE(m_Editor->editedObject) << "no selection: nothing loads";
    m_Broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
    EXPECT_EQ(m_LevelEditor->get_Mode(), Brenvik::EditorToolMode::Objects);
    m_LevelEditor->set_Mode(Brenvik::EditorToolMode::Paths);
    m_Broadcaster->ChangeState(Brenvik::LevelState::kAltBuilding, true);
    EXPECT_EQ(m_LevelEditor->get_Mode(), Brenvik::EditorToolMode::Paths) << "only leaving 8 counts";
}
} // namespace GameTests
