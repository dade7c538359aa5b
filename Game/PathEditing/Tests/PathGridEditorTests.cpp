// The path grid's model: coordinates and their clamping, snapping onto the cell WorldToCell gives, the
// unbounded marker neighbours, the walk's depths and the marks of the cells it reached, markers and open
// ends, and the connector cells of the linked objects by their turn and of objects other paths already use.
#include "Game/LevelObjectLinks/LevelObjectIdentity.h"
#include "Game/LevelObjectLinks/LevelObjectRecord.h"
#include "Game/LevelObjectLinks/LevelRegistry.h"
#include "Game/PathEditing/PathCellMarks.h"
#include "Game/PathEditing/PathCellStore.h"
#include "Game/PathEditing/Tests/PathGridFixture.h"
#include "ScriptAPI/Core/Quaternion.h"

#include <cmath>
#include <tuple>
#include <vector>

namespace GameTests
{
using Brenvik::LevelObjectIdentity;
using QuarnEngine::Vector2;
using QuarnEngine::Vector2Int;

namespace
{
// Pins down the path grid's model with exact numbers: 368 columns by 208 rows of cells 0.75 wide,
// starting at the world point (-138, -78). Most tests draw a small picture of cells into the
// editor, call one operation, and compare counts or a picture read back. Walks are recorded
// through a visitor, so both the order and the depth of each visit are checked. The cell marks are
// tested alone, without an editor. A derived fixture turns a linked object, adds its footprint
// again, and reads the window of cells around it.
class PathGridEditorTest : public PathGridFixture
{
public:
    void SetUp() override
    {
        PathGridFixture::SetUp();
        MakeEditor();
    }
    std::vector<std::tuple<int32_t, int32_t, int32_t>> WalkRecord(Vector2Int start)
    {
        std::vector<std::tuple<int32_t, int32_t, int32_t>> visits;
        // Each call gets a fresh visited set, so recordings do not affect each other. The visitor
        // returns false to keep the walk going, and the list therefore holds every visit in order.
        m_Editor->WalkFrom(start, start, ScriptRuntime::New<PathGridEditor::CellSet>(),
                           PathGridEditor::CellVisitor::FromLambda([&visits](Vector2Int cell, int32_t depth) {
                               visits.emplace_back(cell.m_X, cell.m_Y, depth);
                               return false;
                           }),
                           0);
        return visits;
    }
};
} // namespace

TEST_F(PathGridEditorTest, PointsOutsideTheGridClampToItsEdgesButTheirIndexIsNotClamped)
{
    struct Case
    {
        float x, y;
        int32_t column, row;
    };
    // The cases cover each side, the two extreme corners and one cell boundary. At x = -137.26 the
    // offset 0.74 is still in column 0, while at -137.25 the offset is exactly 0.75 and column 1
    // begins.
    const Case cases[] = {{-200.0f, 0.0f, 0, 104},   {0.0f, -100.0f, 184, 0},     {200.0f, 0.0f, 367, 104},
                          {0.0f, 100.0f, 184, 207},  {-138.0f, -78.0f, 0, 0},     {137.99f, 77.99f, 367, 207},
                          {-137.26f, -77.26f, 0, 0}, {-137.25f, -77.25f, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " y=" << c.y);
        const Vector2Int cell = m_Editor->WorldToCell(c.x, c.y);
        EXPECT_EQ(cell.m_X, c.column);
        EXPECT_EQ(cell.m_Y, c.row);
        // The cast cuts toward zero and does not round down: x = -200 gives -62 / 0.75 = -82.67,
        // hence column -82 and not -83.
        const int32_t unclamped = static_cast<int32_t>((c.x + 138.0f) / 0.75f) + static_cast<int32_t>((c.y + 78.0f) / 0.75f) * 368;
        EXPECT_EQ(m_Editor->WorldToIndex(c.x, c.y), unclamped);
    }
    // Such an index can equal that of a real cell elsewhere: 38190 is also column 286 of row 103.
    // A caller must check the bounds of the point and cannot rely on the index being out of range.
    EXPECT_EQ(m_Editor->WorldToIndex(-200.0f, 0.0f), -82 + 104 * 368) << "left of the grid: a column below 0";
    EXPECT_EQ(m_Editor->WorldToIndex(200.0f, 0.0f), 450 + 104 * 368) << "right of it: beyond the last column";
    const QuarnEngine::Vector3 center = PathGridEditor::CellCenter(Vector2Int{1, 2});
    EXPECT_FLOAT_EQ(center.x, -138.0f + 0.75f + 0.375f);
    EXPECT_FLOAT_EQ(center.y, -78.0f + 1.5f + 0.375f);
    // CellOf must undo CellIndex even for the last cell, whose index is 207 * 368 + 367 = 76543.
    EXPECT_EQ(m_Editor->CellOf(m_Editor->CellIndex(367, 207)).m_X, 367);
    EXPECT_EQ(m_Editor->CellOf(m_Editor->CellIndex(367, 207)).m_Y, 207);
    EXPECT_FALSE(m_Editor->InBounds(-1, 0));
    EXPECT_FALSE(m_Editor->InBounds(368, 0));
    EXPECT_FALSE(m_Editor->InBounds(0, 208));
    EXPECT_TRUE(m_Editor->InBounds(367, 207));
    // With four arguments the last two are the size of the area, and that limit is exclusive: in a
    // 5 by 5 area column 4 is inside and column 5 is not.
    EXPECT_TRUE(m_Editor->InBounds(4, 4, 5, 5));
    EXPECT_FALSE(m_Editor->InBounds(5, 4, 5, 5));
}

TEST_F(PathGridEditorTest, TheSnappedPointerIsTheLowerLeftCornerOfTheCellUnderIt)
{
    // The points include negative coordinates, the area near the upper left edge, and (3, 4.5),
    // which is itself a corner and must stay put.
    const float points[][2] = {{0.1f, 0.1f}, {-0.1f, -0.1f}, {10.74f, -20.76f}, {-137.9f, 77.9f}, {3.0f, 4.5f}};
    for (const auto& p : points)
    {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
        // The projection returns the pointer position unchanged, so the inputs can be read as
        // world coordinates. The depth of 5 must not affect the result.
        const Ref<PathGridEditor::Projection> identity = PathGridEditor::Projection::FromLambda(
            [](float x, float y) { return QuarnEngine::Vector3{x, y, 5.0f}; });
        // For (10.74, -20.76) the offsets divide to 198.32 and 76.32, so the cell is (198, 76) and
        // the snapped point is (10.5, -21).
        const Vector2 snapped = PathGridEditor::SnapPointer(identity, p[0], p[1]);
        const Vector2Int under = m_Editor->WorldToCell(p[0], p[1]);
        const QuarnEngine::Vector3 corner = PathGridEditor::CellCorner(under.m_X, under.m_Y);
        EXPECT_FLOAT_EQ(snapped.x, corner.x);
        EXPECT_FLOAT_EQ(snapped.y, corner.y);
        // Snapping twice must not drift to the neighbouring cell. Multiples of 0.75 are exact in a
        // float here, so the corner divides back to a whole cell number.
        const Vector2Int again = m_Editor->WorldToCell(snapped.x, snapped.y);
        EXPECT_EQ(again.m_X, under.m_X) << "the corner lies in the same cell";
        EXPECT_EQ(again.m_Y, under.m_Y);
    }
}

TEST_F(PathGridEditorTest, MarkerNeighboursAreCountedByIndexSoColumnZeroSeesTheRowBelow)
{
    m_Editor->CreateMarkerAt(367, 9, {}, true); // index 0 + 10 * 368 - 1: "left" of (0, 10)
    EXPECT_EQ(m_Editor->MarkerNeighbourCount(0, 10), 1);
    EXPECT_EQ(m_Editor->PaintedNeighbourCount(0, 10), 0);
    // This marker has index 4048. It is directly above (0, 10), index 3680, and also one after
    // (367, 10), index 4047, so both cells count it.
    m_Editor->CreateMarkerAt(0, 11, {}, true);
    EXPECT_EQ(m_Editor->MarkerNeighbourCount(0, 10), 2);
    EXPECT_EQ(m_Editor->MarkerNeighbourCount(367, 10), 2) << "below, and right of the last column the next row's first";
    EXPECT_EQ(m_Editor->OpenEndCount(), 2);
}

TEST_F(PathGridEditorTest, AnUnpaintedStartBetweenTwoChainsWalksTheFirstOneLevelDeeper)
{
    Draw({"###.##"}, 10, 10); // start at (13, 10), unpainted
    // The unpainted start is not visited itself. Of its two chains the left one comes first and
    // gets depth 1, while the last branch taken continues at the start's depth of 0.
    const auto visits = WalkRecord(Vector2Int{13, 10});
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> expected = {
        {12, 10, 1}, {11, 10, 1}, {10, 10, 1}, {14, 10, 0}, {15, 10, 0}};
    EXPECT_EQ(visits, expected);
}

TEST_F(PathGridEditorTest, BranchesNeedingAThirdLevelAreNotWalked)
{
    // The first picture line is the highest row, and the two numbers give the column and row of
    // the lower left cell.
    Draw({"..#...", // (19, 21)
          "######", // (17..22, 20): start (20, 20)
          ".#...."}, // (18, 19)
         17, 19);
    // At every fork the last branch keeps the depth and the others go one deeper. From (20, 20)
    // the left branch is at 1. At (19, 20) the left side goes to 2 while (19, 21) stays at 1. At
    // (18, 20) the left side would need 3 and is dropped, but (18, 19) stays at 2.
    const auto visits = WalkRecord(Vector2Int{20, 20});
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> expected = {
        {20, 20, 0}, {19, 20, 1}, {18, 20, 2}, {18, 19, 2}, {19, 21, 1}, {21, 20, 0}, {22, 20, 0}};
    EXPECT_EQ(visits, expected) << "(17, 20) would be at depth 3";
    bool stopped = false;
    Ref<PathGridEditor::CellSet> visited = ScriptRuntime::New<PathGridEditor::CellSet>();
    // The walk starts at the right end and stops at its second cell. The cell that stopped it is
    // in the visited set too, which gives 2.
    m_Editor->WalkFrom(Vector2Int{22, 20}, Vector2Int{22, 20}, visited,
                       PathGridEditor::CellVisitor::FromLambda([&stopped](Vector2Int cell, int32_t) {
                           stopped = cell.m_X == 21;
                           return stopped;
                       }),
                       0);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(visited->Count(), 2) << "a true visitor result ends the walk";
}

TEST_F(PathGridEditorTest, ALongChainIsWalkedWithoutRecursion)
{
    // A serpentine of 20,000 cells: rows of 200 joined at alternating ends.
    int32_t cells = 0;
    // Rows are two apart so that neighbouring runs touch only through the joining cell. Each run
    // with its joint takes 201 cells, so 99 of them make 19,899 and the last 101 cells lie in row
    // 198.
    for (int32_t row = 0; row < 199 && cells < 20000; row += 2)
    {
        // Rows divisible by 4 are filled from left to right and the others from right to left, so
        // each run begins where the joint from the row below arrives.
        for (int32_t step = 0; step < 200 && cells < 20000; ++step, ++cells)
            m_Editor->PaintCellAt(row % 4 == 0 ? step : 199 - step, row);
        if (cells < 20000)
        {
            // The joint sits above the run's last cell: column 199 after a run to the right,
            // column 0 after a run to the left.
            m_Editor->PaintCellAt(row % 4 == 0 ? 199 : 0, row + 1);
            ++cells;
        }
    }
    Ref<PathGridEditor::CellSet> visited = ScriptRuntime::New<PathGridEditor::CellSet>();
    int32_t deepest = 0;
    m_Editor->WalkFrom(Vector2Int{0, 0}, Vector2Int{0, 0}, visited,
                       PathGridEditor::CellVisitor::FromLambda([&deepest](Vector2Int, int32_t depth) {
                           deepest = depth > deepest ? depth : deepest;
                           return false;
                       }),
                       0);
    EXPECT_EQ(visited->Count(), 20000);
    // No cell has more than one way onward, so nothing forks and the depth never rises, however
    // long the chain is. A walk that nested one call per cell would be 20,000 calls deep here.
    EXPECT_EQ(deepest, 0);
}

// The marks are emptied by a new stamp, not by clearing: a cell marked under an earlier stamp, a grid of
// another size, and the stamps running out and starting again must all leave no cell marked.
TEST(PathCellMarksTest, EveryBeginLeavesNoCellMarked)
{
    Brenvik::PathCellMarks marks;
    EXPECT_FALSE(marks.Contains(0)) << "before the first walk";
    marks.Begin(100);
    EXPECT_TRUE(marks.Add(7));
    EXPECT_FALSE(marks.Add(7)) << "marked already";
    EXPECT_EQ(marks.Count(), 1);
    // Indices below 0 or at the grid's size are answered with false, so a caller may ask about a
    // neighbour beyond the edge.
    EXPECT_FALSE(marks.Contains(-1));
    EXPECT_FALSE(marks.Contains(100));

    marks.Begin(100);
    EXPECT_FALSE(marks.Contains(7)) << "the next walk";
    EXPECT_EQ(marks.Count(), 0);
    EXPECT_TRUE(marks.Add(7));

    // Cell 7 exists in the smaller grid as well, so a mark kept over the change of size would show
    // up here.
    marks.Begin(50);
    EXPECT_FALSE(marks.Contains(7)) << "a grid of another size";
    EXPECT_TRUE(marks.Add(49));

    // 65,535 walks later the stamps have run out and start again from the one cell 49 holds.
    bool leftOver = false;
    // Cell 49 is marked once and never again, so its stored stamp ages through the whole cycle.
    // The check follows each Begin, and the |= keeps a single wrong hit from being lost in later
    // rounds.
    for (int32_t walk = 0; walk < 65535; ++walk)
    {
        marks.Begin(50);
        leftOver |= marks.Contains(49);
    }
    EXPECT_FALSE(leftOver) << "a stamp used again";
    // After the restart a cell must still be markable as new, and the count must begin from 0
    // again.
    EXPECT_TRUE(marks.Add(49));
    EXPECT_EQ(marks.Count(), 1);
}

TEST_F(PathGridEditorTest, ConsumingAMarkerTakesAnOpenEndOrAllMarkersOfItsObject)
{
    Draw({"#@..",
          "#...",
          "bb.o"});
    EXPECT_EQ(m_Editor->OpenEndCount(), 3) << "two open ends and one object showing markers";
    // The top picture line is row kRow + 2, so this is the painted cell with the open end drawn as
    // '@'.
    const int32_t openEnd = m_Editor->CellIndex(kColumn + 1, kRow + 2);
    EXPECT_TRUE(m_Editor->ConsumeMarker(openEnd));
    EXPECT_FALSE(m_Editor->ConsumeMarker(openEnd)) << "no marker left there";
    // Naming one of the two connector cells takes the markers of both, as the object counts as a
    // whole: 'bb' turns into '22' while the other open end stays.
    EXPECT_TRUE(m_Editor->ConsumeMarker(m_Editor->CellIndex(kColumn + 1, kRow)));
    EXPECT_EQ(Read(4, 3), (Picture{"##..", "#...", "22.o"}));
    EXPECT_EQ(m_Editor->OpenEndCount(), 1);
    EXPECT_TRUE(m_Editor->RefreshMarkersOf(m_Objects3[1]));
    EXPECT_EQ(Read(4, 1), (Picture{"bb.o"})) << "no connector painted: the markers come back";
    EXPECT_EQ(BrokenInvariant(), "");
}

TEST_F(PathGridEditorTest, AnyObjectIsUnconnectedWithoutASecondLinkedObject)
{
    Draw({"A##B"});
    // Both objects in the picture are joined by paint, yet the answer is true because the third
    // object has no cells on the grid.
    EXPECT_TRUE(m_Editor->AnyObjectUnconnected());
    Vector2Int cell{};
    EXPECT_TRUE(m_Editor->GetConnectedCell(m_Objects3[0], cell));
    EXPECT_EQ(cell.m_X, kColumn);
    EXPECT_FALSE(m_Editor->GetConnectedCell(m_Objects3[2], cell)) << "absent";
    // This adds to the picture already drawn. The painted connector next to B completes the set of
    // three objects.
    Draw({"C"}, kColumn + 4, kRow);
    EXPECT_FALSE(m_Editor->AnyObjectUnconnected());
    // The object's other connector still shows its marker, and that alone makes the object count
    // as not connected although a cell of it is painted.
    Draw({"c"}, kColumn + 5, kRow);
    EXPECT_FALSE(m_Editor->GetConnectedCell(m_Objects3[2], cell)) << "a connector still shows a marker";
}

namespace
{
class PathGridRingTest : public PathGridEditorTest
{
public:
    // The linked object at (0.2, 0.2): cell (184, 104); its identity registered.
    void Place(float degrees)
    {
        Ref<QuarnEngine::GameObject> linked = m_Objects3[1];
        linked->get_transform()->set_position(QuarnEngine::Vector3{0.2f, 0.2f, 0.0f});
        linked->get_transform()->set_localRotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, degrees));
        // Place is called repeatedly on the same object, so the registry and the identity are made
        // once. The editor gets the registry only then, and later calls rely on that reference
        // still being set.
        if (!m_Registry)
        {
            m_Registry = Make("Level Registry")->AddComponent<Brenvik::LevelRegistry>();
            m_Identity = linked->AddComponent<LevelObjectIdentity>();
            m_Identity->id = 7;
            m_Registry->Register(m_Identity);
            m_Editor->levelRegistry = m_Registry;
        }
        m_Editor->AddLinkedFootprint(linked, m_Identity);
    }
    // The window covers columns 181 to 186 and rows 101 to 106, with the top line being row 106.
    // The object's own cell (184, 104) is the fourth character of the third line.
    Picture Window() { return Read(6, 6, 181, 101); }

    Ref<Brenvik::LevelRegistry> m_Registry;
    Ref<LevelObjectIdentity> m_Identity;
};
} // namespace

TEST_F(PathGridRingTest, ALinkedObjectsRingFollowsItsTurn)
{
    // Upright, the ring is 2 wide and 4 high, lying flat it is 4 by 2, and diagonal it is 3 by 3
    // around a blocked centre. Each shape has eight connector cells.
    const Picture vertical = {"......", "..bb..", "..bb..", "..bb..", "..bb..", "......"};
    const Picture horizontal = {"......", "......", ".bbbb.", ".bbbb.", "......", "......"};
    const Picture diagonal = {"......", "..bbb.", "..bxb.", "..bbb.", "......", "......"};
    struct Case
    {
        float degrees;
        const Picture* expected;
    };
    // The pairs 14 and 16 degrees enclose the change from flat to diagonal. A half turn gives the
    // same shape as none, and -90 the same as 90.
    const Case cases[] = {{0.0f, &horizontal}, {44.0f, &diagonal}, {80.0f, &vertical}, {90.0f, &vertical},
                          {180.0f, &horizontal}, {-90.0f, &vertical}, {14.0f, &horizontal}, {16.0f, &diagonal}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        // The ring of the previous angle has to go first, or its cells would mix with the new
        // shape in the window.
        m_Editor->Clear();
        m_Editor->paintedCells = ScriptRuntime::New<PathGridEditor::Cells>();
        Place(c.degrees);
        EXPECT_EQ(Window(), *c.expected);
        EXPECT_EQ(m_Editor->CountMarkersOf(m_Objects3[1], false), 8);
    }
}

TEST_F(PathGridRingTest, ACellAnotherReferringObjectsPathUsesIsBlockedWithoutAMarker)
{
    Ref<LevelObjectIdentity> edited = m_Objects3[0]->AddComponent<LevelObjectIdentity>();
    Ref<Brenvik::PathCellStore> editedStore = m_Objects3[0]->AddComponent<Brenvik::PathCellStore>();
    editedStore->cells->Add(m_Editor->CellIndex(183, 102)); // the edited object's own path does not block
    Ref<QuarnEngine::GameObject> other = Make("other referrer");
    Ref<LevelObjectIdentity> otherIdentity = other->AddComponent<LevelObjectIdentity>();
    Ref<Brenvik::PathCellStore> otherStore = other->AddComponent<Brenvik::PathCellStore>();
    otherStore->cells->Add(m_Editor->CellIndex(184, 105));
    m_Editor->editedObject = m_Objects3[0];
    // This first placement exists to create the registry and the record for id 7. Its ring is
    // built before any reference is entered, so it is thrown away below.
    Place(90.0f); // makes the registry
    Ref<Brenvik::LevelObjectRecord> record = m_Registry->Find(7);
    ASSERT_TRUE(record);
    record->firstReferences->Add(edited);
    record->secondReferences->Add(otherIdentity);
    // The same referrer is entered twice to show that a duplicate changes nothing: one cell is
    // blocked once, leaving 7 of the 8 markers.
    record->secondReferences->Add(otherIdentity);
    m_Editor->Clear();
    m_Editor->paintedCells = ScriptRuntime::New<PathGridEditor::Cells>();
    // The edited object is set again after Clear and before the ring is built, since its own path
    // must be told apart from the paths of others.
    m_Editor->editedObject = m_Objects3[0];
    Place(90.0f);
    EXPECT_EQ(Window(), (Picture{"......", "..bx..", "..bb..", "..bb..", "..bb..", "......"}));
    EXPECT_EQ(m_Editor->CountMarkersOf(m_Objects3[1], false), 7);
}

TEST_F(PathGridEditorTest, TheEditedObjectsFootprintHasTwoConnectorsOnEachSide)
{
    // The body covers columns 183 to 186 and rows 103 to 106. The four corners and the four inner
    // cells are blocked, which leaves two connectors in the middle of each side.
    m_Objects3[0]->get_transform()->set_position(QuarnEngine::Vector3{0.5f + 0.1f, 0.1f, 0.0f}); // anchor (184, 104)
    m_Editor->editedObject = m_Objects3[0];
    m_Editor->BuildFootprints();
    EXPECT_EQ(Read(6, 6, 182, 102), (Picture{"......", // rows 107 .. 102
                                             ".xaax.",
                                             ".axxa.",
                                             ".axxa.",
                                             ".xaax.",
                                             "......"}));
    // All eight connector markers belong to one object and therefore count as one open end.
    EXPECT_EQ(m_Editor->OpenEndCount(), 1);
}
} // namespace GameTests
