// Terrain grids: how refills lay pieces (no filling rule, footprints largest first at even cells, a missing
// group, each piece's look picked from its group by its footprint), which cells a point examines, when the bounds notify, the cell queries outside the grid, and the
// cells read back from placed pieces (fractional and outside footprints). The shapes that follow the cells.
#include "Game/Decoration/Palettes/PaletteSpriteSelector.h"
#include "Game/Decoration/Palettes/SpriteSize.h"
#include "Game/EditorTerrain/LevelArea.h"
#include "Game/EditorTerrain/TerrainGridRegistry.h"
#include "Game/EditorTerrain/TerrainOutlineBuilder.h"
#include "Game/EditorTerrain/Tests/TerrainSceneFixture.h"
#include "Game/LevelData/LevelObjectKey.h"
#include "Game/PhysicsComponents/FarseerChainCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>
#include <tuple>
#include <vector>

namespace GameTests
{
using Brenvik::TerrainGrid;
using QuarnEngine::Vector2;
using QuarnEngine::Vector2Int;
using QuarnEngine::Vector3;

namespace
{
using Anchor = std::tuple<int32_t, int32_t, float, float>; // column, row, footprint scale

// Turns piece positions back into cells, in child order, so comparing the result also checks the
// order of placement. Rounding absorbs float error: x = -132 is 6 units from the left edge at
// -138, hence column 2.
std::vector<Anchor> AnchorsOf(const Ref<TerrainGrid>& grid)
{
    std::vector<Anchor> anchors;
    Ref<QuarnEngine::Transform> pieces = grid->pieceContainer;
    for (int32_t i = 0; i < pieces->get_childCount(); ++i)
    {
        Ref<QuarnEngine::Transform> piece = pieces->GetChild(i);
        const Vector3 p = piece->get_position();
        const Vector3 s = piece->get_localScale();
        anchors.emplace_back(static_cast<int32_t>(std::lround((p.x - Brenvik::LevelArea::kMinX) / 3.0f)),
                             static_cast<int32_t>(std::lround((p.y - Brenvik::LevelArea::kMinY) / 3.0f)), s.x, s.y);
    }
    return anchors;
}

// 1x2 stands before 2x1 on purpose: their areas are equal, so the list order decides which is
// tried first.
const std::vector<PieceGroupSpec> kRock = {{"Rock", {{1, 1}, {1, 2}, {2, 1}, {2, 2}}}};
} // namespace

class TerrainGridTest : public TerrainSceneFixture
{
};

// The first grid has just the default rule and must stay without pieces; the second puts an
// unrelated rule first so that its Rock rule may fill.
TEST_F(TerrainGridTest, OnlyRulesAfterTheFirstFillAndFootprintsGoLargestFirstOnEvenCells)
{
    Ref<TerrainGrid> lone = MakeGrid("lone grid", kRock, {}, false);
    EXPECT_EQ(lone->fillRules->Count(), 1) << "one default rule";
    Paint(lone, 0, 0, 4, 4, 1);
    lone->RefillRegion(0, 0, 4, 4);
    EXPECT_EQ(lone->pieceContainer->get_childCount(), 0) << "the first rule never fills";

    Ref<TerrainGrid> grid = MakeGrid("grid", kRock, {{2, "Solid"}, {1, "Rock"}}, false);
    // Five by three cells cannot be covered by 2x2 pieces alone, and the refill reaches one column
    // and one row further, so the test also shows that empty cells stay bare.
    Paint(grid, 0, 0, 5, 3, 1);
    grid->RefillRegion(0, 0, 6, 4);
    // 2x2 at even columns and rows, then 1x2 and 2x1 in the order the items list them, then 1x1.
    const std::vector<Anchor> expected = {{0, 0, 2.0f, 2.0f}, {2, 0, 2.0f, 2.0f}, {4, 0, 1.0f, 2.0f},
                                          {0, 2, 2.0f, 1.0f}, {2, 2, 2.0f, 1.0f}, {4, 2, 1.0f, 1.0f}};
    EXPECT_EQ(AnchorsOf(grid), expected);
    // Each anchor cell holds its piece; the other cells of a footprint hold none.
    const char* expectedRows[] = {"P.P.P", ".....", "P.P.P"}; // rows 2, 1, 0
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 5; ++c)
        {
            const bool anchored = static_cast<bool>(grid->cells->get_Item(c, r).instance);
            // The strings list the top row first while r counts upwards, hence the index 2 - r.
            EXPECT_EQ(anchored, expectedRows[2 - r][c] == 'P') << "cell " << c << "," << r;
            EXPECT_EQ(grid->GetCellType(c, r), 1) << "types stay";
        }

    // The erased square is exactly the footprint of the piece at (0,0), so one of the six pieces
    // goes and the neighbours stay.
    Paint(grid, 0, 0, 2, 2, 0);
    grid->RefillRegion(0, 0, 2, 2);
    EXPECT_EQ(grid->pieceContainer->get_childCount(), 5) << "emptied cells lose their piece";
    EXPECT_FALSE(grid->cells->get_Item(0, 0).instance);
}

// Two groups share the 1x1 footprint, so the right look depends on both the rule's group and the
// piece's size.
TEST_F(TerrainGridTest, PlacedPiecesTakeTheLookOfTheirGroupsItemOfTheirFootprintAtTheNextFrame)
{
    const std::vector<PieceGroupSpec> groups = {{"Rock", {{1, 1}, {2, 1}}}, {"Grass", {{1, 1}, {2, 2}}}};
    Ref<TerrainGrid> grid = MakeGrid("grid", groups, {{0, "Empty"}, {1, "Rock"}, {2, "Grass"}}, false);
    // Rock fills three cells of row 0 and Grass three columns of rows 2 and 3; the empty row 1
    // keeps them apart.
    Paint(grid, 0, 0, 3, 1, 1);
    Paint(grid, 0, 2, 3, 2, 2);
    m_Log.Clear();
    grid->RefillRegion(0, 0, 3, 4);
    // The looks are put in during the frame, so the checks for a clean selector and one child per
    // piece come after it.
    RunFrame();
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
    struct Look
    {
        int32_t column, row, palette;
        const char* item;
    };
    // Rock is palette 0 and Grass palette 1, in the order of the groups. The entries are looked up
    // by cell, so their order here does not matter.
    const Look expected[] = {{0, 2, 1, "Grass 2x2"}, {2, 2, 1, "Grass 1x1"}, {2, 3, 1, "Grass 1x1"},
                             {0, 0, 0, "Rock 2x1"}, {2, 0, 0, "Rock 1x1"}};
    Ref<QuarnEngine::Transform> pieces = grid->pieceContainer;
    ASSERT_EQ(pieces->get_childCount(), static_cast<int32_t>(std::size(expected)));
    for (const Look& look : expected)
    {
        SCOPED_TRACE(testing::Message() << "cell " << look.column << "," << look.row);
        Ref<QuarnEngine::GameObject> piece = grid->cells->get_Item(look.column, look.row).instance;
        ASSERT_TRUE(piece);
        Ref<Brenvik::PaletteSpriteSelector> selector = piece->GetComponent<Brenvik::PaletteSpriteSelector>();
        EXPECT_EQ(selector->paletteIndex, look.palette);
        EXPECT_FALSE(selector->get_dirty());
        Ref<QuarnEngine::Transform> transform = piece->get_transform();
        ASSERT_EQ(transform->get_childCount(), 1);
        Ref<QuarnEngine::GameObject> instance = transform->GetChild(0)->get_gameObject();
        EXPECT_EQ(instance->GetComponent<Brenvik::LevelObjectKey>()->key->ToUtf8(), look.item);
    }
    // The cells read back from the placed pieces are the cells the fill wrote.
    std::vector<int32_t> filled;
    // The types are copied first because BuildFromChildren writes into the same cells. The round
    // trip works since each type here is its palette index plus one: Rock 0 and 1, Grass 1 and 2.
    for (int32_t i = 0; i < grid->cells->cells->Length(); ++i)
        filled.push_back((*grid->cells->cells)[i].type);
    grid->BuildFromChildren();
    // ASSERT ends the test at the first difference, which spares a message for each of the 92 x 52
    // = 4784 cells.
    for (int32_t i = 0; i < grid->cells->cells->Length(); ++i)
        ASSERT_EQ((*grid->cells->cells)[i].type, filled[static_cast<size_t>(i)]) << "cell index " << i;
}

// The Lava rule comes before the Rock rule, so a fill that gave up at the missing group would
// leave no piece at all.
TEST_F(TerrainGridTest, ARuleNamingAMissingGroupLogsItAndTheOtherRulesFill)
{
    Ref<TerrainGrid> grid = MakeGrid("grid", kRock, {{1, "Solid"}, {1, "Lava"}, {2, "Rock"}}, false);
    // No cell has type 1, so the message for Lava does not depend on there being cells for that
    // rule to fill.
    Paint(grid, 0, 0, 2, 2, 2);
    m_Log.Clear();
    grid->RefillRegion(0, 0, 2, 2);
    EXPECT_EQ(CountLogged("no piece group named 'Lava'"), 1);
    EXPECT_EQ(m_Log.GetEntries().size(), 1u);
    EXPECT_EQ(AnchorsOf(grid), (std::vector<Anchor>{{0, 0, 2.0f, 2.0f}}));
    m_Log.Clear();
}

// Covers points on a vertex, on a line and inside a cell, each also judged by whether all of the
// examined cells are occupied.
TEST_F(TerrainGridTest, APointExaminesTheCellsItTouchesClampedIntoTheGrid)
{
    Ref<TerrainGrid> grid = MakeGrid("grid", kRock, {}, false);
    Paint(grid, 0, 0, 2, 2, 1);
    struct Case
    {
        const char* name;
        float x, y;
        std::vector<std::pair<int32_t, int32_t>> cells;
        bool occupied;
    };
    // With the grid's corner at (-138, -78), x = -135 is the line between columns 0 and 1 and y =
    // -75 the line between rows 0 and 1. The point (-130, -70) is 8 units in both ways, and 8 / 3
    // rounds down to cell (2,2). At the grid corner, cells -1 and 0 both clamp to 0, and the
    // repeats are kept. The far corner clamps to the last cell (91,51), which is unpainted.
    const Case cases[] = {
        {"vertex", -135.0f, -75.0f, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, true},
        {"vertical line", -135.0f, -76.5f, {{0, 0}, {1, 0}}, true},
        {"horizontal line", -136.5f, -75.0f, {{0, 0}, {0, 1}}, true},
        {"inside", -130.0f, -70.0f, {{2, 2}}, false},
        {"outside the grid", -200.0f, -100.0f, {{0, 0}}, true},
        {"grid corner", -138.0f, -78.0f, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, true},
        {"far corner", 400.0f, 400.5f, {{91, 51}}, false},
    };
    Ref<System::Collections::Generic::List<Vector2Int>> examined =
        ScriptRuntime::New<System::Collections::Generic::List<Vector2Int>>();
    // A leftover entry, and one list for all cases, would show up in the comparison if a call did
    // not clear the list first.
    examined->Add(Vector2Int{7, 7});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid->AreCellsAtPointOccupied(examined, c.x, c.y), c.occupied);
        std::vector<std::pair<int32_t, int32_t>> seen;
        for (int32_t i = 0; i < examined->Count(); ++i)
            seen.emplace_back((*examined)[i].get_x(), (*examined)[i].get_y());
        EXPECT_EQ(seen, c.cells);
    }
}

// Painting alone leaves the bounds as they are; the listener is expected to hear of a move at
// RecomputeBounds, once for both painted cells.
TEST_F(TerrainGridTest, BoundsNotifyOnlyWhenTheyMoveAndQueriesOutsideTheGridReadEmpty)
{
    Ref<TerrainGrid> grid = MakeGrid("grid", kRock, {}, false);
    int32_t notified = 0;
    grid->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([&notified](Ostrevan::IChangeSource*) { ++notified; }));
    Paint(grid, 0, 0, 1, 1, 1);
    Paint(grid, 3, 3, 1, 1, 1);
    grid->RecomputeBounds();
    EXPECT_EQ(notified, 1);
    // The box takes in whole cells in cell units: from (0,0) to the far side of cell (3,3) is 0 to
    // 4, so the centre is 2.
    EXPECT_EQ(grid->cells->occupiedBounds.get_center(), (Vector3{2.0f, 2.0f, 0.0f}));
    Paint(grid, 1, 1, 2, 1, 2);
    grid->RecomputeBounds();
    EXPECT_EQ(notified, 1) << "cells inside the old box change nothing";

    // The log is emptied first so that the final count covers just these queries. Columns run to
    // 91 and rows to 51, so 92 and 52 are the first indices outside.
    m_Log.Clear();
    EXPECT_EQ(grid->GetCellType(-1, 0), 0);
    EXPECT_EQ(grid->GetCellType(92, 0), 0);
    EXPECT_FALSE(grid->IsOccupied(0, 52));
    EXPECT_EQ(grid->GetCellType(1, 1), 2);
    EXPECT_EQ(m_Log.GetEntries().size(), 0u) << "no error and no array access";
}

// Pieces are placed by hand here, without a fill, to give BuildFromChildren footprints that are
// fractional, negative or off the grid.
TEST_F(TerrainGridTest, PlacedPiecesMarkTheirFootprintsAndNothingOutsideTheGrid)
{
    Ref<TerrainGrid> grid = MakeGrid("grid", kRock, {}, false);
    struct Placed
    {
        float x, y, width, height;
        int32_t group;
    };
    // (-132 + 138) / 3 = 2 and (-69 + 78) / 3 = 3 give the first cell. The last piece lies at
    // column 112, past 91, and is dropped, not clamped as a queried point would be.
    const Placed placed[] = {{-132.0f, -69.0f, 1.5f, 1.0f, 0},  // cell (2, 3), 1.5 wide
                             {135.0f, 75.0f, 2.0f, -2.0f, 1},   // cell (91, 51), reaching past the corner
                             {200.0f, 0.0f, 1.0f, 1.0f, 0}};    // outside the grid
    for (const Placed& p : placed)
    {
        Ref<QuarnEngine::GameObject> piece = Make("placed piece", grid->pieceContainer->get_gameObject());
        piece->get_transform()->set_position(Vector3{p.x, p.y, 0.0f});
        piece->AddComponent<Brenvik::PaletteSpriteSelector>()->paletteIndex = p.group;
        // The size sits on a child of the piece, so BuildFromChildren has to look below the piece
        // to find it.
        Ref<Brenvik::SpriteSize> footprint = Make("footprint", piece)->AddComponent<Brenvik::SpriteSize>();
        footprint->size = Vector2{p.width, p.height};
    }
    m_Log.Clear();
    grid->BuildFromChildren();
    EXPECT_EQ(m_Log.GetEntries().size(), 0u) << "clipped quietly";
    int32_t occupied = 0;
    for (int32_t i = 0; i < grid->cells->cells->Length(); ++i)
        occupied += (*grid->cells->cells)[i].type != 0 ? 1 : 0;
    // Two cells come from the rounded-up width and one from the corner piece. A fourth would mean
    // that the negative height reached down to (91,50) or that the outside piece was clamped in.
    EXPECT_EQ(occupied, 3);
    EXPECT_EQ(grid->GetCellType(2, 3), 1);
    EXPECT_EQ(grid->GetCellType(3, 3), 1) << "a fractional footprint rounds up";
    EXPECT_EQ(grid->GetCellType(4, 3), 0);
    EXPECT_EQ(grid->GetCellType(91, 51), 2);
    EXPECT_TRUE(grid->cells->get_Item(2, 3).instance);
    // The covered neighbour has the type but no instance, as after a fill: one cell holds the
    // piece.
    EXPECT_FALSE(grid->cells->get_Item(3, 3).instance);
    // Pointers are compared, so the registry must hand back this very grid and not merely one of
    // that name.
    EXPECT_TRUE(Brenvik::TerrainGridRegistry::get_Instance()->Find(System::String::FromUtf8("grid")).Get() == grid.Get());
}

// Follows the outlines through to colliders, bodies and meshes, for a block with a hole and a
// separate island.
TEST_F(TerrainGridTest, ShapesFollowTheOutlinesWithLoopedCollidersAndMeshesCoveringThem)
{
    MakeSimulation();
    Ref<TerrainGrid> grid = MakeGrid("grid", kRock, {{1, "Solid"}, {1, "Rock"}}, true);
    Paint(grid, 0, 0, 3, 3, 1);
    Paint(grid, 1, 1, 1, 1, 0);
    Paint(grid, 10, 10, 1, 1, 1);
    // The refilled rectangle leaves out the island at (10,10), yet its shape is expected, because
    // a refill rebuilds every shape.
    grid->RefillRegion(0, 0, 4, 4);
    ASSERT_EQ(grid->outlineBuilder->outlines->Count(), 3);
    ASSERT_EQ(grid->shapeContainer->get_childCount(), 3) << "one shape per outline";
    // In the order of the sweep: block, hole, island, with cells of 3 units. The block's shape
    // covers its hole too, hence 81 and not 72. Points moved in by 0.005 give 8.99 x 8.99 = 80.82,
    // which the tolerance of 0.2 just admits.
    const float expectedAreas[] = {9.0f * 9.0f, 3.0f * 3.0f, 3.0f * 3.0f};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(testing::Message() << "shape " << i);
        Ref<Brenvik::TerrainShape> shape =
            grid->shapeContainer->GetChild(i)->get_gameObject()->GetComponent<Brenvik::TerrainShape>();
        ASSERT_TRUE(shape);
        Ref<Brenvik::FarseerChainCollider> collider = shape->get_gameObject()->GetComponent<Brenvik::FarseerChainCollider>();
        ASSERT_TRUE(collider);
        EXPECT_TRUE(collider->get_isLoop());
        Ref<Brenvik::FarseerRigidbody> body = shape->get_gameObject()->GetComponent<Brenvik::FarseerRigidbody>();
        ASSERT_TRUE(body);
        EXPECT_EQ(body->bodyType, 0) << "terrain is static";
        // One vertex per point: the loop flag closes the chain, so the first point is not
        // repeated.
        ASSERT_EQ(collider->_vertices->Count(), shape->points->Count());
        for (int32_t p = 0; p < shape->points->Count(); ++p)
            EXPECT_EQ((*collider->_vertices)[p], (*shape->points)[p]);

        Ref<QuarnEngine::Mesh> mesh = shape->get_Mesh();
        Ref<System::Array<int32_t>> triangles = mesh->GetTriangles(0);
        Ref<System::Array<Vector3>> vertices = mesh->get_vertices();
        // Each triangle adds half the absolute cross product of two sides, so its winding does not
        // matter, while gaps or overlaps would shift the total.
        double area = 0.0;
        for (int32_t t = 0; t + 2 < triangles->Length(); t += 3)
        {
            const Vector3 a = (*vertices)[(*triangles)[t]];
            const Vector3 b = (*vertices)[(*triangles)[t + 1]];
            const Vector3 c = (*vertices)[(*triangles)[t + 2]];
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
        }
        // The points sit 0.005 inside (outside, for the hole) the cells' edges.
        EXPECT_NEAR(area, expectedAreas[i], 0.2);
        ::Mesh& native = GetNativeOfScriptObject<::Mesh>(mesh.Get());
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(native, bytes);
        ::Mesh& read = *::Mesh::CreateMesh("read");
        Keep(&read);
        // Equal sizes mean that reading used up exactly the bytes that writing produced.
        ASSERT_EQ(ReadObject(read, bytes), bytes.size());
        ASSERT_EQ(read.GetSubMeshCount(), 1);
        EXPECT_EQ(read.GetSubMesh(0).indexCount, static_cast<uint32_t>(triangles->Length()));
        EXPECT_EQ(read.GetVertexCount(), vertices->Length()) << "the triangles survive the stored form";
    }
    // The one-cell island's first point: the cell's corner moved 0.005 into the cell, in the grid's space.
    const Vector2 first = (*grid->shapeContainer->GetChild(2)->get_gameObject()->GetComponent<Brenvik::TerrainShape>()->points)[0];
    // Column 10 starts 10 x 3 = 30 units from the left edge, so x is -107.995. The island is no
    // hole, so its points keep tracing order and its lower left corner comes first.
    EXPECT_NEAR(first.x, -138.0f + 30.0f + 0.005f, 1e-4f);
    EXPECT_NEAR(first.y, -78.0f + 30.0f + 0.005f, 1e-4f);

    EXPECT_EQ(CountLogged("collider"), 0) << "every collider has its body";
    // Erasing the block removes its outer shape and its hole's. The island keeps its shape but was
    // in neither refill, so it has no piece and the piece count can be 0.
    Paint(grid, 0, 0, 4, 4, 0);
    grid->RefillRegion(0, 0, 4, 4);
    EXPECT_EQ(grid->shapeContainer->get_childCount(), 1) << "painting type 0 takes the shapes along";
    EXPECT_EQ(grid->pieceContainer->get_childCount(), 0) << "the erased cells lose their pieces";
}
} // namespace GameTests
