// Loading, storing and checking a level object's painted path: the conversion of stores saved with other
// grid sizes, stored cells that lie outside the grid or repeat, the built path objects and their points,
// open ends and the completeness check, the area cleared around an object joined twice, the deep fork's
// log line, and the check and rebuild that refuse while the tool is open and take nothing from the pools.
#include "Game/EditorTerrain/LevelArea.h"
#include "Game/EditorTerrain/TerrainCells.h"
#include "Game/EditorTerrain/TerrainGrid.h"
#include "Game/EditorTerrain/TerrainGridRegistry.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelObjectLinks/LevelObjectIdentity.h"
#include "Game/LevelObjectLinks/LevelObjectLink.h"
#include "Game/LevelObjectLinks/LevelObjectRoot.h"
#include "Game/LevelObjectLinks/LevelRegistry.h"
#include "Game/LevelObjectLinks/ObjectNaming.h"
#include "Game/PathEditing/PathCellStore.h"
#include "Game/PathEditing/Tests/PathGridFixture.h"
#include "Game/Tests/LogCounting.h"
#include "Libraries/Plugins/ShapeComponent.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace GameTests
{
using Brenvik::PathCellStore;
using QuarnEngine::Vector2;
using QuarnEngine::Vector2Int;
using QuarnEngine::Vector3;

namespace
{
using CellPairs = std::vector<std::pair<int32_t, int32_t>>;

// The edited object's anchor is cell (100, 60): its right connectors are (102, 60) and (102, 61). The
// first linked object's connector cells are 106 .. 109 of rows 59 and 60; the second's 103 .. 106 of
// rows 66 and 67.
class PathStoreTest : public PathGridFixture
{
public:
    // MakeEditor has to run first because it creates the three objects that everything below is
    // attached to. No level editor exists yet, so the tests call Load, Store, CheckPath and
    // RebuildPath themselves instead of switching modes.
    void SetUp() override
    {
        PathGridFixture::SetUp();
        MakeEditor();
        m_Editor->levelRegistry = Make("Level Registry")->AddComponent<Brenvik::LevelRegistry>();
        m_Editor->pathPrefab = Make("path prefab");
        m_Editor->pathPointPrefab = Make("point prefab");
        Ref<QuarnEngine::GameObject> edited = m_Objects3[0];
        // The grid starts at (-138, -78) with cells 0.75 wide. (-62.4 + 138) / 0.75 = 100.8 and
        // (-32.9 + 78) / 0.75 = 60.13, which puts the anchor in cell (100, 60). Moving any of the
        // three objects shifts its connector cells, and the cell lists and pictures below stop
        // matching.
        edited->get_transform()->set_position(Vector3{-62.4f, -32.9f, 0.0f});
        m_Store = edited->AddComponent<PathCellStore>();
        m_Link = edited->AddComponent<Brenvik::LevelObjectLink>();
        m_Link->childrenRoot = Make("children", edited)->get_transform();
        edited->AddComponent<Brenvik::LevelObjectRoot>()->childrenRoot = m_Link->childrenRoot;
        m_Shape = edited->AddComponent<OstrevanPlugins::ShapeComponent>();
        m_Objects3[1]->get_transform()->set_position(Vector3{-56.8f, -32.8f, 0.0f});
        m_Objects3[2]->get_transform()->set_position(Vector3{-59.325f, -27.925f, 0.0f});
        for (int32_t slot = 1; slot < 3; ++slot)
        {
            Ref<Brenvik::LevelObjectIdentity> identity = m_Objects3[slot]->AddComponent<Brenvik::LevelObjectIdentity>();
            // Slot 1 gets id 7 and slot 2 gets id 8, the ids that Link() writes. The two places
            // must agree or the links resolve to nothing.
            identity->id = 6 + slot;
            m_Editor->levelRegistry->Register(identity);
        }
    }
    void TearDown() override
    {
        // The region grid is registered by name in a shared registry, so one left behind would
        // change the point depths in later tests. This also covers a test that an ASSERT ended
        // before its own Unregister. The existence check comes first so that get_Instance is
        // called only when there is a registry.
        if (Brenvik::TerrainGridRegistry::DoesInstanceExist())
            Brenvik::TerrainGridRegistry::get_Instance()->Unregister(System::String::FromUtf8(Brenvik::LevelArea::kTerrainGridName));
        PathGridFixture::TearDown();
    }

    // Sets both ids on each call, so a link from an earlier call never lingers.
    void Link(bool first, bool second)
    {
        m_Link->firstLinkedId = first ? 7 : Brenvik::LevelObjectLink::kNoLink;
        m_Link->secondLinkedId = second ? 8 : Brenvik::LevelObjectLink::kNoLink;
    }
    // Starts on the edited object's right connector and ends on the first linked object's
    // connector (106, 60). Both end cells belong to the run: without (106, 60) the path would be
    // incomplete.
    static CellPairs MainRun() { return {{102, 60}, {103, 60}, {104, 60}, {105, 60}, {106, 60}}; }
    // Branches upward from (104, 60) to (104, 66), which is a connector cell of the second linked
    // object. With both links set, these 11 cells form a complete path.
    static CellPairs ForkRun()
    {
        CellPairs cells = MainRun();
        for (int32_t row = 61; row <= 66; ++row)
            cells.emplace_back(104, row);
        return cells;
    }
    // Indices are packed with the given width, as a store saved at that size would hold them:
    // (104, 60) is 11144 at width 184 but 22184 at width 368. The height is only recorded. The
    // list is refilled in place, and after a Load the editor paints into this same list, so load
    // or check again before looking at the editor's state.
    void StoreCells(const CellPairs& cells, int32_t width = PathGridEditor::kWidth, int32_t height = PathGridEditor::kHeight)
    {
        m_Store->gridSize = Vector2{static_cast<float>(width), static_cast<float>(height)};
        m_Store->cells->Clear();
        for (const auto& [column, row] : cells)
            m_Store->cells->Add(column + row * width);
    }
    // Returns a copy, so it can serve as a snapshot to compare with after further calls change the
    // live list.
    std::vector<int32_t> StoredCells()
    {
        std::vector<int32_t> cells;
        for (int32_t i = 0; i < m_Store->cells->Count(); ++i)
            cells.push_back((*m_Store->cells)[i]);
        return cells;
    }
    // Packs with the editor's own width whatever size the store was saved at, so it gives the
    // indices expected after conversion.
    static std::vector<int32_t> Indices(const CellPairs& cells)
    {
        std::vector<int32_t> indices;
        for (const auto& [column, row] : cells)
            indices.push_back(column + row * PathGridEditor::kWidth);
        return indices;
    }
    // Matches by name among the direct children and keeps their order, so the main path comes
    // before the side path. Inactive children are included, which matters once path objects are
    // hidden or pooled.
    std::vector<Ref<QuarnEngine::GameObject>> PathObjects()
    {
        std::vector<Ref<QuarnEngine::GameObject>> paths;
        Ref<QuarnEngine::Transform> root = m_Link->childrenRoot;
        for (int32_t i = 0; i < root->get_childCount(); ++i)
        {
            Ref<QuarnEngine::GameObject> child = root->GetChild(i)->get_gameObject();
            if (child->get_name()->ToUtf8() == PathCellStore::kPathChildName)
                paths.push_back(child);
        }
        return paths;
    }
    // World positions in child order. Inactive children count too, so this suits only paths whose
    // points were freshly made.
    static std::vector<Vector3> Points(const Ref<QuarnEngine::GameObject>& path)
    {
        std::vector<Vector3> points;
        Ref<QuarnEngine::Transform> transform = path->get_transform();
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
            points.push_back(transform->GetChild(i)->get_position());
        return points;
    }
    // The region grid with the given terrain cells (3 units, 4 path cells each) occupied.
    void MarkRegion(const CellPairs& terrainCells)
    {
        Ref<QuarnEngine::GameObject> holder = Make(Brenvik::LevelArea::kTerrainGridName);
        // The holder stays inactive so that the component does not wake and the cells assigned
        // below stand as they are. The registration at the end is therefore done by hand.
        holder->SetActive(false);
        Ref<Brenvik::TerrainGrid> region = holder->AddComponent<Brenvik::TerrainGrid>();
        region->cells = ScriptRuntime::New<Brenvik::TerrainCells>(Brenvik::LevelArea::kColumns, Brenvik::LevelArea::kRows);
        for (const auto& [column, row] : terrainCells)
            region->cells->set_Item(column, row, Brenvik::TerrainCell{Ref<QuarnEngine::GameObject>(), 1});
        Brenvik::TerrainGridRegistry::get_Instance()->Register(System::String::FromUtf8(Brenvik::LevelArea::kTerrainGridName), region);
    }
    // Left edge of a column, so the right edge of cell 106 is EdgeX(107) = -57.75. CentreY gives
    // the middle of a row: row 60 is at -32.625.
    static float EdgeX(int32_t column) { return -138.0f + 0.75f * static_cast<float>(column); }
    static float CentreY(int32_t row) { return -78.0f + 0.75f * static_cast<float>(row) + 0.375f; }

    Ref<PathCellStore> m_Store;
    Ref<Brenvik::LevelObjectLink> m_Link;
    Ref<OstrevanPlugins::ShapeComponent> m_Shape;
};

void ExpectPoints(const std::vector<Vector3>& actual, const std::vector<Vector3>& expected)
{
    // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test
    // carries on with its remaining checks.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "point " << i);
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4f);
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4f);
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-4f);
    }
}
} // namespace

TEST_F(PathStoreTest, AHalfSizeStoreIsConvertedAndOneLinkedObjectGivesOnePathFromBehindTheConnector)
{
    Link(true, false);
    StoreCells(MainRun(), 184, 104);
    // Capturing starts before the Load, so the warning count further down covers both loading and
    // storing: converting a sound store of another size must be silent.
    LogCapture log;
    m_Editor->Load(m_Store);
    // (102, 60) is stored as 102 + 60 x 184 = 11142 and must come back as 102 + 60 x 368 = 22182.
    // Multiplying the index by a fixed factor would not do, since only the row part scales.
    EXPECT_EQ(StoredCells(), Indices(MainRun())) << "c + r x 184 becomes c + r x 368";
    EXPECT_EQ(m_Store->gridSize.x, 368.0f);
    EXPECT_EQ(m_Store->gridSize.y, 208.0f);
    EXPECT_EQ(BrokenInvariant(), "");
    EXPECT_EQ(m_Editor->openEnds->Count(), 0);
    EXPECT_TRUE(m_Editor->IsPathComplete());

    m_Editor->Store(m_Store);
    EXPECT_EQ(CountOf(log, LogType::Warning), 0);
    // Storing must also mark the edited object's shape for a refresh.
    EXPECT_TRUE(m_Shape->get_NeedsRefresh());
    const std::vector<Ref<QuarnEngine::GameObject>> paths = PathObjects();
    ASSERT_EQ(paths.size(), 1u);
    Ref<Brenvik::ObjectNaming> naming = paths[0]->GetComponent<Brenvik::ObjectNaming>();
    ASSERT_TRUE(naming);
    EXPECT_EQ(naming->get_Name()->ToUtf8(), "path prefab");
    // No region grid: every point lies behind the level. The first is at the far edge of cell 101.
    ExpectPoints(Points(paths[0]), {Vector3{EdgeX(101), CentreY(60), 5.9f}, Vector3{EdgeX(107), CentreY(60), 5.9f}});
}

TEST_F(PathStoreTest, TwoLinkedObjectsGiveASecondPathFromTheForkWithItsPointsAtTheRegionsDepths)
{
    struct Case
    {
        const char* name;
        CellPairs region;
        std::vector<Vector3> main;
        std::vector<Vector3> side;
    };
    // Path cells 100 .. 103 of rows 60 .. 63 lie in terrain cell (25, 15), 104 .. 107 in (26, 15); rows 64
    // and up in row 16.
    const float corner = EdgeX(104) + 0.375f;
    // Upper edge of row 66, the last painted row, at -27.75. The path ends on the outer edge of
    // its last cell and not on the centre.
    const float top = -78.0f + 0.75f * 67.0f;
    // The first path turns up to the second linked object. The straight run on to the first linked
    // object is the side path, starting at the left edge of the fork cell. Depth is 0 over
    // occupied terrain and 5.9 elsewhere. In "crossing" the terrain ends at EdgeX(104) = -60, so
    // the main path has two points at that spot, one at each depth, which makes the step vertical.
    const Case cases[] = {
        {"inside", {{25, 15}, {26, 15}, {26, 16}},
         {{EdgeX(101), CentreY(60), 0.0f}, {corner, CentreY(60), 0.0f}, {corner, top, 0.0f}},
         {{EdgeX(104), CentreY(60), 0.0f}, {EdgeX(107), CentreY(60), 0.0f}}},
        {"outside", {}, {{EdgeX(101), CentreY(60), 5.9f}, {corner, CentreY(60), 5.9f}, {corner, top, 5.9f}},
         {{EdgeX(104), CentreY(60), 5.9f}, {EdgeX(107), CentreY(60), 5.9f}}},
        {"crossing", {{25, 15}},
         {{EdgeX(101), CentreY(60), 0.0f}, {EdgeX(104), CentreY(60), 0.0f}, {EdgeX(104), CentreY(60), 5.9f},
          {corner, CentreY(60), 5.9f}, {corner, top, 5.9f}},
         {{EdgeX(104), CentreY(60), 5.9f}, {EdgeX(107), CentreY(60), 5.9f}}},
    };
    Link(true, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // With no region nothing is registered at all, so "outside" tests a missing grid and not
        // an empty one.
        if (!c.region.empty())
            MarkRegion(c.region);
        StoreCells(ForkRun());
        m_Editor->Load(m_Store);
        EXPECT_TRUE(m_Editor->IsPathComplete());
        m_Editor->Store(m_Store);
        const std::vector<Ref<QuarnEngine::GameObject>> paths = PathObjects();
        ASSERT_EQ(paths.size(), 2u);
        ExpectPoints(Points(paths[0]), c.main);
        ExpectPoints(Points(paths[1]), c.side);
        // No frame runs inside this loop, so the paths are destroyed at once. Otherwise the next
        // case could still find them among the children and its count of two would fail.
        for (const Ref<QuarnEngine::GameObject>& path : paths)
            QuarnEngine::Object::DestroyImmediate(path);
        if (Brenvik::TerrainGridRegistry::DoesInstanceExist())
            Brenvik::TerrainGridRegistry::get_Instance()->Unregister(System::String::FromUtf8(Brenvik::LevelArea::kTerrainGridName));
    }
}

TEST_F(PathStoreTest, AnIncompletePathKeepsItsCellsAndLosesItsPathObjects)
{
    Link(true, false);
    StoreCells(MainRun());
    m_Editor->Load(m_Store);
    m_Editor->Store(m_Store);
    ASSERT_EQ(PathObjects().size(), 1u);
    // Hides the built path objects without removing them, as PathObjects() still finds the one at
    // index 0.
    m_Store->SetPathChildrenActive(false);
    EXPECT_FALSE(PathObjects()[0]->get_activeSelf());

    const CellPairs broken = {{102, 60}, {103, 60}, {104, 60}};
    // Stops at (104, 60), two cells short of the linked object's connector, so the run has a loose
    // end.
    StoreCells(broken);
    m_Editor->Load(m_Store);
    EXPECT_FALSE(m_Editor->IsPathComplete());
    EXPECT_EQ(m_Editor->openEnds->Count(), 1) << "the loose end (104, 60)";
    m_Editor->Store(m_Store);
    // The removal of the old path objects is checked only after a frame has passed, while the
    // stored cells must survive it.
    RunFrame();
    EXPECT_TRUE(PathObjects().empty());
    EXPECT_EQ(StoredCells(), Indices(broken));

    // A reset store has no cells and a grid size of 0 x 0. That size is a fault only when cells
    // are present, as the first case of the bad cell test shows.
    m_Store->ResetCells();
    EXPECT_EQ(m_Store->cells->Count(), 0);
    EXPECT_EQ(m_Store->gridSize.x, 0.0f);
    EXPECT_EQ(m_Store->gridSize.y, 0.0f);
}

TEST_F(PathStoreTest, AStrayOpenEndMakesACompletePathIncomplete)
{
    Link(true, false);
    StoreCells(MainRun());
    // CheckPath is enough without a Load before it. It reads the store itself and leaves its open
    // ends and markers in the editor, where the checks below look at them.
    EXPECT_TRUE(m_Editor->CheckPath(m_Store));
    CellPairs stub = MainRun();
    // The stub leaves the run at (104, 60) and stops at (104, 62). The link to the object is still
    // whole, so the open end alone must make the check fail.
    stub.emplace_back(104, 61);
    stub.emplace_back(104, 62);
    StoreCells(stub);
    EXPECT_FALSE(m_Editor->CheckPath(m_Store));
    EXPECT_EQ(m_Editor->openEnds->Count(), 1);
    EXPECT_TRUE(m_Editor->markers->ContainsKey(m_Editor->CellIndex(104, 62)));
}

TEST_F(PathStoreTest, TwoPaintedConnectorCellsOfOneObjectClearItsAreaOnLoad)
{
    Link(true, false);
    CellPairs cells = MainRun();
    // (102, 60) and (102, 61) are both connectors of the edited object, and an object may be
    // joined through only one of its cells.
    cells.emplace_back(102, 61);
    StoreCells(cells);
    m_Editor->Load(m_Store);
    // The window covers columns 99 to 108. Of the six stored cells, (102, 60), (102, 61) and (103,
    // 60) are erased, and the object's connectors are free again with markers. (104, 60) becomes
    // an open end, while 105 and 106 stay painted.
    EXPECT_EQ(Read(10, 4, 99, 59), (Picture{"xaax......", // rows 62 .. 59
                                            "axxa......",
                                            "axxa.@#B22",
                                            "xaax...222"}))
        << "the edited object's surroundings are erased; the rest still joins the linked object and ends open";
    EXPECT_EQ(BrokenInvariant(), "");
    EXPECT_FALSE(m_Editor->IsPathComplete());
}

TEST_F(PathStoreTest, AForkDeeperThanOneSideBranchIsLoggedOncePerStore)
{
    // From A: the side branch at (101, 61) forks again at (103, 61), where (104, 61) and (104, 60) lie
    // two levels deep.
    Draw({".#.#.", // row 62
          ".####", // row 61
          "A#..#"}, // row 60
         100, 60);
    Ref<PathCellStore> store = m_Objects3[0]->GetComponent<PathCellStore>();
    // The second pass shows that the line is tied to the Store call and not shown just once per
    // editor. Each pass has its own capture, so the counts do not add up.
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        LogCapture log;
        m_Editor->Store(store);
        int32_t forks = 0;
        for (const CapturedLogEntry& entry : log.GetEntries())
            forks += std::string(entry.message.c_str()).find("fork 2 deep") != std::string::npos ? 1 : 0;
        EXPECT_EQ(forks, 1) << "pass " << pass;
    }
}

TEST_F(PathStoreTest, BadStoredCellsAreDroppedWithOneWarningAndTheRestLoads)
{
    struct Case
    {
        const char* name;
        float width, height;
        std::vector<int32_t> extra;
        size_t kept;
    };
    // Index 22183, already part of the main run, so adding it twice more makes three copies of
    // which one is kept.
    const int32_t valid = 103 + 60 * 368;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An unusable width drops all cells, since no index can be split into column and row. Index
    // 184 x 104 + 1 = 19137 would fit the larger grid as (1, 104), so it has to be tested against
    // the stored size. Index 4390 is column 390 of row 10 at width 400; converting it without a
    // column check gives 4070, which is the unrelated cell (22, 11).
    const Case cases[] = {
        {"width 0 with cells", 0.0f, 0.0f, {}, 0},
        {"negative width", -184.0f, 104.0f, {}, 0},
        {"width not a number", nan, 208.0f, {}, 0},
        {"width beyond int", 1e12f, 208.0f, {}, 0},
        {"negative index", 368.0f, 208.0f, {-5}, 5},
        {"index past the grid", 368.0f, 208.0f, {PathGridEditor::kCellCount + 3}, 5},
        {"past the stored grid", 184.0f, 104.0f, {184 * 104 + 1}, 5},
        {"past this grid after conversion", 400.0f, 208.0f, {390 + 10 * 400}, 5},
        {"duplicates", 368.0f, 208.0f, {valid, valid}, 5},
    };
    Link(true, false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Width used to pack the good cells. Zero, negative, huge and not-a-number widths fall
        // back to 368; the comparisons are false for NaN, so neither it nor 1e12 reaches the cast,
        // where the result would be undefined.
        const int32_t width = c.width > 0.0f && c.width < 1000.0f ? static_cast<int32_t>(c.width) : 368;
        StoreCells(MainRun(), width, 208);
        // Must follow StoreCells, which writes a grid size of its own. The case's raw size
        // replaces it here.
        m_Store->gridSize = Vector2{c.width, c.height};
        for (const int32_t index : c.extra)
            m_Store->cells->Add(index);
        LogCapture log;
        m_Editor->Load(m_Store);
        // One warning for each Load, however many cells are dropped: the width cases lose five and
        // the duplicates case loses two.
        EXPECT_EQ(CountOf(log, LogType::Warning), 1);
        EXPECT_TRUE(log.HasEntryContaining("object a"));
        EXPECT_EQ(StoredCells().size(), c.kept);
        if (c.kept > 0)
            EXPECT_EQ(StoredCells(), Indices(MainRun()));
        // The store ends up at the editor's grid size even when nothing could be kept.
        EXPECT_EQ(m_Store->gridSize.x, 368.0f);
        EXPECT_EQ(m_Store->gridSize.y, 208.0f);
        EXPECT_EQ(BrokenInvariant(), "");
    }
}

TEST_F(PathStoreTest, CheckAndRebuildRefuseWhileTheToolIsOpenAndTakeNothingFromThePoolsOtherwise)
{
    Link(true, true);
    Ref<Brenvik::LevelEditor> modes = Make("Level Editor")->AddComponent<Brenvik::LevelEditor>();
    // The mode switch is what lets the editor tell whether the tool is open. It is not in the path
    // mode yet, so the first check and rebuild go ahead.
    m_Editor->modeSwitch = modes;
    StoreCells(ForkRun());

    EXPECT_TRUE(m_Editor->CheckPath(m_Store));
    m_Editor->RebuildPath(m_Store);
    EXPECT_EQ(PathObjects().size(), 2u);
    EXPECT_EQ(m_Editor->tiles->Count(), 0);
    EXPECT_EQ(m_Editor->tileParent->get_childCount(), 0);
    EXPECT_EQ(m_Editor->markerParent->get_childCount(), 0);
    // The markers still exist as data, because open ends and connectors are worked out from them,
    // but none may hold a scene object.
    for (const auto& entry : *m_Editor->markers)
        EXPECT_FALSE(entry.get_Value()->instance);

    modes->set_Mode(Brenvik::EditorToolMode::Paths);
    // Visuals have to be on for this Load, so that there are tiles whose count an unwanted check
    // or rebuild would disturb.
    m_Editor->suppressVisuals = false;
    m_Editor->Load(m_Store);
    const int32_t tiles = m_Editor->tiles->Count();
    const std::vector<int32_t> before = StoredCells();
    LogCapture log;
    // False here means refused and not incomplete: the same cells passed the check above. Each of
    // the two refused calls logs one error.
    EXPECT_FALSE(m_Editor->CheckPath(m_Store));
    m_Editor->RebuildPath(m_Store);
    EXPECT_EQ(CountOf(log, LogType::Error), 2);
    EXPECT_EQ(m_Editor->tiles->Count(), tiles) << "the open tool's state is untouched";
    EXPECT_TRUE(m_Editor->paintedCells.Get() == m_Store->cells.Get());
    EXPECT_EQ(StoredCells(), before);
    EXPECT_EQ(PathObjects().size(), 2u) << "no rebuild";
}

TEST_F(PathStoreTest, AStoreWithoutALinkOrLinkedToNothingIsNotLoaded)
{
    // The link component is present but names no object. The store further down lacks the
    // component altogether, and that is the case that writes a log entry.
    Link(false, false);
    StoreCells(MainRun());
    m_Editor->Load(m_Store);
    EXPECT_FALSE(m_Editor->editedObject);
    EXPECT_EQ(m_Editor->tiles->Count(), 0);
    EXPECT_FALSE(m_Editor->CheckPath(m_Store));

    Ref<PathCellStore> unlinked = Make("unlinked")->AddComponent<PathCellStore>();
    // Opened only now, so the single expected entry comes from the store without a link component.
    LogCapture log;
    m_Editor->Load(unlinked);
    EXPECT_EQ(CountOf(log, LogType::Log), 1);
    EXPECT_FALSE(m_Editor->editedObject);
}
} // namespace GameTests

namespace GameTests
{
TEST_F(PathStoreTest, PooledPathObjectsTakenAgainCarryOnlyTheirNewPoints)
{
    // Both prefabs are made poolable, so path objects and points given up by one Store can be
    // taken again by a later one. Several passes are needed, since the first has nothing to reuse.
    m_Editor->pathPrefab->AddComponent<Ostrevan::PoolableObject>();
    m_Editor->pathPointPrefab->AddComponent<Ostrevan::PoolableObject>();
    Link(true, false);
    StoreCells(MainRun());
    for (int32_t pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(testing::Message() << "store " << pass);
        m_Editor->Load(m_Store);
        m_Editor->Store(m_Store);
        RunFrame();
        std::vector<Ref<QuarnEngine::GameObject>> active;
        // Pooled objects may remain under the root while inactive, so only active ones count as
        // the current path.
        for (const Ref<QuarnEngine::GameObject>& path : PathObjects())
            if (path->get_activeSelf())
                active.push_back(path);
        ASSERT_EQ(active.size(), 1u);
        int32_t points = 0;
        Ref<QuarnEngine::Transform> transform = active[0]->get_transform();
        // Counts active children for the same reason. The straight run needs two points, its start
        // and its end; more would mean that points from an earlier pass came back with the path.
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
            points += transform->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
        EXPECT_EQ(points, 2);
    }
}
} // namespace GameTests
