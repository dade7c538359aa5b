// The path grid's strokes on small pictures of the grid: draw runs under the connection rules (diagonal
// drags, one-cell strokes, blocked cells, joins with markers, touching the own network), erase rectangles
// with the clean-up of what no object holds, cancelling, and the invariants over a long random sequence.
#include "Game/Input/InputTypes.h"
#include "Game/Input/PointerTypes.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/PathEditing/Tests/PathGridFixture.h"

#include <random>

namespace GameTests
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector2Int;

namespace
{
// Strokes are given in picture cells: i counts columns from the left, line counts from the top.
// The picture is passed only for its height, because grid rows count upwards from its last line.
class PathGridStrokeTest : public PathGridFixture
{
public:
    void SetUp() override
    {
        PathGridFixture::SetUp();
        MakeEditor();
    }
    void SetMode(int32_t index) { m_Editor->set_CurrentMode((*PathGridEditor::get_Modes())[index]); }
    // A stroke from one window cell to another (i, line of the picture); the commit's result.
    bool Stroke(const Picture& shape, int32_t i0, int32_t line0, int32_t i1, int32_t line1)
    {
        const int32_t height = static_cast<int32_t>(shape.size());
        const Vector2 from = At(i0, line0, height);
        const Vector2 to = At(i1, line1, height);
        m_Editor->BeginStroke(from.x, from.y);
        // A refused press returns false just like a commit that changed nothing; a test that must
        // tell them apart reads get_IsDragging itself.
        if (!m_Editor->get_IsDragging())
            return false;
        return m_Editor->CommitStroke(to.x, to.y);
    }
    int32_t IndexAt(const Picture& shape, int32_t i, int32_t line)
    {
        return m_Editor->CellIndex(kColumn + i, kRow + static_cast<int32_t>(shape.size()) - 1 - line);
    }
};
} // namespace

TEST_F(PathGridStrokeTest, DrawStrokesFollowTheConnectionRules)
{
    struct Case
    {
        const char* name;
        Picture before;
        int32_t i0, line0, i1, line1;
        Picture after;
        bool changed;
    };
    // Each drag is given as start and release cell. The first goes 2 across and 2 up, and this tie
    // counts as vertical; the second goes 3 across and 1 up, so the upward part is dropped. In the
    // marker case the run paints up to column 4 and stops at the marker in column 5, although the
    // release is at 6. In the own-network case column 1 would touch the painted column 0, so the
    // open end stays at column 2.
    const Case cases[] = {
        {"a diagonal drag is taken as vertical",
         {".....", ".....", ".....", "@....", "#....", "A...."}, 0, 3, 2, 1,
         {".....", "@....", "#....", "#....", "#....", "A...."}, true},
        {"a horizontal drag paints a row",
         {".....", "@....", "#....", "A...."}, 0, 1, 3, 0,
         {".....", "###@.", "#....", "A...."}, true},
        {"press and release on one cell gives the open end back",
         {"@....", "#....", "A...."}, 0, 0, 0, 0,
         {"@....", "#....", "A...."}, false},
        {"a blocked next cell with free sides paints the current cell",
         {"x....", ".....", "@....", "#....", "A...."}, 0, 2, 0, 0,
         {"x....", "@....", "#....", "#....", "A...."}, true},
        {"a blocked next cell with a painted side ends one back",
         {"x....", ".#...", "@....", "#....", "A...."}, 0, 2, 0, 0,
         {"x....", ".#...", "@....", "#....", "A...."}, false},
        {"a run beside a marker joins it and ends there",
         {"A@...bb"}, 1, 0, 6, 0,
         {"A####B2"}, true},
        {"a run touching its own network ends one back",
         {"......", "#####.", "#...#.", "#...#.", "#...@.", "A....."}, 4, 4, 0, 4,
         {"......", "#####.", "#...#.", "#...#.", "#.@##.", "A....."}, true},
        {"a draw press off any marker starts nothing",
         {"@....", "#....", "A...."}, 2, 0, 4, 0,
         {"@....", "#....", "A...."}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases share one editor, so both the grid and the cell container are emptied before
        // Draw; cells left by the previous case would otherwise join this picture's networks.
        m_Editor->Clear();
        m_Editor->paintedCells = ScriptRuntime::New<PathGridEditor::Cells>();
        Draw(c.before);
        EXPECT_EQ(Stroke(c.before, c.i0, c.line0, c.i1, c.line1), c.changed);
        EXPECT_EQ(ReadLike(c.before), c.after);
        // Holds for the refused press too: no case may leave a drag open for the next one.
        EXPECT_FALSE(m_Editor->get_IsDragging());
        EXPECT_EQ(BrokenInvariant(), "");
    }
}

TEST_F(PathGridStrokeTest, ASimulatedRunFindsItsEndAndChangesNothing)
{
    const Picture before = {"......", "#####.", "#...#.", "#...#.", "#...@.", "A....."};
    Draw(before);
    Vector2Int end{kColumn, kRow + 1};
    bool ok = false;
    // PaintLine is called directly, without BeginStroke; the last argument asks for simulation.
    // The result is false because no cell changes, so the answer is read from end and ok.
    EXPECT_FALSE(m_Editor->PaintLine(Vector2Int{kColumn + 4, kRow + 1}, end, ok, true));
    EXPECT_EQ(end.m_X, kColumn + 2) << "one back from the cell beside the own network";
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadLike(before), before);
    SetMode(PathGridEditor::kEraseModeIndex);
    // Here end still holds column 2 from the first call. The picture must stay whole although the
    // mode is now erase.
    EXPECT_FALSE(m_Editor->PaintLine(Vector2Int{kColumn, kRow}, end, ok, true)) << "erasing is never simulated";
    EXPECT_EQ(ReadLike(before), before);
}

TEST_F(PathGridStrokeTest, AnEraseRectangleKeepsWhatHangsOnAnObjectAndMarksTheCutEnds)
{
    struct Case
    {
        const char* name;
        Picture before;
        int32_t i0, line0, i1, line1;
        Picture after;
    };
    const Case cases[] = {
        {"one cut", {"A#######B"}, 3, 0, 4, 0, {"A#@..@##B"}},
        {"two cuts drop the middle",
         {".####.", ".#..#.", "A#..#B"}, 1, 1, 4, 1,
         {"......", "......", "A@..@B"}},
        {"a cut next to an object drops its lone connection and shows its markers again",
         {"A####B"}, 1, 0, 1, 0, {"a.@##B"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Editor->Clear();
        m_Editor->paintedCells = ScriptRuntime::New<PathGridEditor::Cells>();
        // The previous case left the erase mode set, so the draw mode comes back before the next
        // picture is built.
        SetMode(PathGridEditor::kDrawModeIndex);
        Draw(c.before);
        SetMode(PathGridEditor::kEraseModeIndex);
        EXPECT_TRUE(Stroke(c.before, c.i0, c.line0, c.i1, c.line1));
        EXPECT_EQ(ReadLike(c.before), c.after);
        EXPECT_EQ(BrokenInvariant(), "");
    }
}

TEST_F(PathGridStrokeTest, ACommitWithoutChangeRefreshesNoTile)
{
    const Picture before = {"@....", "#....", "A...."};
    Draw(before);
    const int32_t openEnd = IndexAt(before, 0, 0);
    // Without a tile here at the start, its absence further down would prove nothing.
    ASSERT_TRUE(m_Editor->tiles->ContainsKey(openEnd));
    m_Editor->tiles->Remove(openEnd); // a tile only a refresh of this cell makes again
    EXPECT_FALSE(Stroke(before, 0, 0, 0, 0));
    EXPECT_FALSE(m_Editor->tiles->ContainsKey(openEnd));
    SetMode(PathGridEditor::kEraseModeIndex);
    // The rectangle covers columns 2 to 4 on all three lines, where nothing is painted.
    EXPECT_FALSE(Stroke(before, 2, 0, 4, 2)) << "an erase over unpainted cells changes nothing";
    EXPECT_FALSE(m_Editor->tiles->ContainsKey(openEnd));
    SetMode(PathGridEditor::kDrawModeIndex);
    // This stroke starts on the open end itself, so its cell belongs to the refreshed ones and the
    // removed tile returns.
    EXPECT_TRUE(Stroke(before, 0, 0, 3, 0));
    EXPECT_TRUE(m_Editor->tiles->ContainsKey(openEnd)) << "a change refreshes the stroke's cells";
    EXPECT_EQ(BrokenInvariant(), "");
}

TEST_F(PathGridStrokeTest, CancellingByTheSecondaryActionOrTapGivesTheOpenEndsBack)
{
    const Picture before = {"@##@....", "........", "B##@.aa."};
    Ref<Brenvik::LevelEditor> editor = Make("Level Editor")->AddComponent<Brenvik::LevelEditor>();
    editor->set_Mode(Brenvik::EditorToolMode::Paths);
    // The path editor changes the tool through this reference, which lets the last lines see
    // whether a secondary press leaves the Paths mode.
    m_Editor->modeSwitch = editor;
    Draw(before);
    // During the drag both ends of the upper network read as plain cells; the lower network is not
    // part of the stroke and keeps its end.
    const Picture during = {"####....", "........", "B##@.aa."};
    for (int32_t way = 0; way < 2; ++way)
    {
        SCOPED_TRACE(way == 0 ? "secondary action" : "secondary tap");
        const Vector2 from = At(0, 0, 3);
        m_Editor->BeginStroke(from.x, from.y);
        ASSERT_TRUE(m_Editor->get_IsDragging());
        EXPECT_EQ(ReadLike(before), during) << "the far end of the stroke's own network is put aside";
        // Only one entry, although two open ends vanished from the picture.
        EXPECT_EQ(m_Editor->pendingEnds->Count(), 1);
        if (way == 0)
            m_Editor->HandleInputAction(0, Brenvik::InputAction::Secondary, Brenvik::InputPhase::Pressed);
        else
            m_Editor->HandlePointerEvent(Brenvik::PointerButtons::kSecondary, from, from);
        EXPECT_FALSE(m_Editor->get_IsDragging());
        // The second way starts from the restored picture, so this check also guards the setup of
        // the next round.
        EXPECT_EQ(ReadLike(before), before);
        EXPECT_EQ(m_Editor->pendingEnds->Count(), 0);
        EXPECT_EQ(BrokenInvariant(), "");
    }
    m_Editor->HandlePointerEvent(Brenvik::PointerButtons::kSecondary, Vector2{}, Vector2{});
    EXPECT_EQ(editor->get_Mode(), Brenvik::EditorToolMode::Paths) << "a tap without a stroke changes nothing";
    m_Editor->HandleInputAction(0, Brenvik::InputAction::Secondary, Brenvik::InputPhase::Released);
    EXPECT_EQ(editor->get_Mode(), Brenvik::EditorToolMode::Paths);
    // This press comes last because it moves the tool away from Paths; the checks above need that
    // mode still in place.
    m_Editor->HandleInputAction(0, Brenvik::InputAction::Secondary, Brenvik::InputPhase::Pressed);
    EXPECT_EQ(editor->get_Mode(), Brenvik::EditorToolMode::Objects) << "without a stroke the action leaves the tool";
}

TEST_F(PathGridStrokeTest, TheInvariantsHoldAfterEveryStrokeOfALongRandomSequence)
{
    // The edited object on the left, one linked object on the right, both showing their markers.
    const Picture start = {"a..................b", "a..................b"};
    Draw(start);
    // A fixed seed repeats the same strokes on each run. Every call on random moves the sequence
    // on, so an added or removed call changes all later strokes and the counts at the end.
    std::mt19937 random(130);
    std::uniform_int_distribution<int32_t> coin(0, 3);
    // Columns and rows also fall outside the picture, so erase strokes start beyond its edges as
    // well.
    std::uniform_int_distribution<int32_t> column(-2, 22);
    std::uniform_int_distribution<int32_t> row(-6, 8);
    std::uniform_int_distribution<int32_t> reach(-9, 9);
    int32_t draws = 0;
    int32_t erases = 0;
    int32_t changes = 0;
    for (int32_t step = 0; step < 400; ++step)
    {
        SCOPED_TRACE(step);
        const bool erase = coin(random) == 0;
        SetMode(erase ? PathGridEditor::kEraseModeIndex : PathGridEditor::kDrawModeIndex);
        Vector2Int from{kColumn + column(random), kRow + row(random)};
        // The distribution below needs its upper bound to be at least 0, so an empty marker set
        // keeps the random cell.
        if (!erase && m_Editor->markers->Count() > 0)
        {
            // Draw strokes start on a marker: take one at random.
            std::uniform_int_distribution<int32_t> pick(0, m_Editor->markers->Count() - 1);
            // n counts down over the entries and matches once: with n = 2 the third entry is
            // taken, after which n is negative.
            int32_t n = pick(random);
            for (const auto& entry : *m_Editor->markers)
                if (n-- == 0)
                    from = m_Editor->CellOf(entry.m_Key);
        }
        const QuarnEngine::Vector3 a = PathGridEditor::CellCorner(from.m_X, from.m_Y);
        // The vertical reach is halved, at most 4 cells against 9 sideways, so more strokes run
        // horizontally.
        const QuarnEngine::Vector3 b = PathGridEditor::CellCorner(from.m_X + reach(random), from.m_Y + reach(random) / 2);
        m_Editor->BeginStroke(a.x, a.y);
        // Refused presses are not counted as draws or erases.
        if (!m_Editor->get_IsDragging())
            continue;
        (erase ? erases : draws) += 1;
        // The coin is thrown before the mode is tested, so an erase uses up a number too. About a
        // quarter of the started draws are cancelled; an erase is always committed.
        if (coin(random) == 3 && !erase)
            m_Editor->CancelStroke();
        else
            changes += m_Editor->CommitStroke(b.x, b.y) ? 1 : 0;
        // An assert ends the test at the first bad step, and the trace names that step; later
        // strokes on a broken grid would only add noise.
        ASSERT_EQ(BrokenInvariant(), "");
        ASSERT_EQ(m_Editor->pendingEnds->Count(), 0);
    }
    // About 100 of the 400 steps are erases. These lower bounds make the test fail if refused or
    // idle strokes leave the loop with little to check.
    EXPECT_GT(draws, 100);
    EXPECT_GT(erases, 50);
    EXPECT_GT(changes, 100);
}
} // namespace GameTests
