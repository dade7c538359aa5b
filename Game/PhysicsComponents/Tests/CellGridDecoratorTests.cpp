// The cell grid decorator: grid sizes from the outline's bounds (a size that is not a whole number of
// cells logged, the old grid kept), painted values surviving a rebuild inside and cleared outside, the
// border cells, larger tiles placed before smaller ones with their scale and place, a rule whose set is
// missing logged while the others run, an L-shaped outline traced into one outline object (the same after
// a second build), and a trace that never closes ending at its point limit.
#include "Game/Decoration/Catalogue/DecorationCatalogue.h"
#include "Game/Decoration/Catalogue/DecorationTileSet.h"
#include "Game/Decoration/Tiles/DecorationTile.h"
#include "Game/Decoration/Tiles/DecorationTileLink.h"
#include "Game/Decoration/Tiles/OutlineShape.h"
#include "Game/PhysicsComponents/CellGrid/CellFillRule.h"
#include "Game/PhysicsComponents/CellGrid/CellGridDecorator.h"
#include "Game/PhysicsComponents/Polylines/PolylineShape.h"
#include "Game/PhysicsComponents/Polylines/ShapePoint.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace GameTests
{
namespace CellGridDecoratorTests
{
using Brenvik::CellGridDecorator;
using QuarnEngine::Vector2;
using Points = std::vector<std::pair<float, float>>;

// With cells 3 units wide this square makes a grid of 3 x 3 cells.
const Points kSquare9{{0, 0}, {9, 0}, {9, 9}, {0, 9}};
// The 9 x 9 square without its top-right cell of 3.
const Points kL{{0, 0}, {9, 0}, {9, 6}, {6, 6}, {6, 9}, {0, 9}};

// Builds a decorator and the polyline shape it reads on one object. m_Shape is set by
// MakeDecorator, so SetOutline can be called from a test only after that; a test then calls Build
// to make the decorator take the new outline.
class CellGridDecoratorTest : public SimulationSceneFixture
{
public:
    Ref<CellGridDecorator> MakeDecorator(const Points& points, bool withPrefabs)
    {
        Ref<QuarnEngine::GameObject> go = Make("decorated area");
        // The object stays inactive until the outline and prefabs are in place. No frame has run
        // when the decorator is returned, so a test can still change its rules or prefabs before
        // RunFrame.
        go->SetActive(false);
        m_Shape = go->AddComponent<Brenvik::PolylineShape>();
        SetOutline(points);
        Ref<CellGridDecorator> decorator = go->AddComponent<CellGridDecorator>();
        if (withPrefabs)
        {
            decorator->tilePrefab = MakeTilePrefab();
            decorator->outlinePrefab = Make("outline prefab");
            decorator->outlinePrefab->AddComponent<Brenvik::OutlineShape>();
            decorator->outlinePrefab->SetActive(false);
        }
        go->SetActive(true);
        return decorator;
    }
    void SetOutline(const Points& points)
    {
        Ref<System::Collections::Generic::List<Brenvik::ShapePoint>> list =
            ScriptRuntime::New<System::Collections::Generic::List<Brenvik::ShapePoint>>();
        for (const auto& [x, y] : points)
        {
            // The owner is left null because SetPoints makes the shape the owner of each point.
            list->Add(ScriptRuntime::New<Brenvik::ShapePoint>(Ref<QuarnEngine::Component>(), Vector2{x, y}));
        }
        // The shape's Rebuild is not used: this object has no TerrainShape, so it would only log
        // an error.
        m_Shape->SetPoints(list, true);
    }
    // The prefab's catalogue lists the default set: a 1 x 1 tile, then a link to a tile of (-2, 2).
    Ref<QuarnEngine::GameObject> MakeTilePrefab()
    {
        Ref<QuarnEngine::GameObject> prefab = Make("tile prefab");
        prefab->AddComponent<Brenvik::DecorationTile>();
        Ref<Brenvik::DecorationCatalogue> catalogue = prefab->AddComponent<Brenvik::DecorationCatalogue>();
        Ref<Brenvik::DecorationTileSet> set = ScriptRuntime::New<Brenvik::DecorationTileSet>();
        set->key = System::String::FromUtf8(CellGridDecorator::kDefaultSetKey);
        Ref<QuarnEngine::GameObject> small = Make("small tile");
        small->AddComponent<Brenvik::DecorationTile>()->size = {1.0f, 1.0f};
        Ref<QuarnEngine::GameObject> big = Make("big tile");
        // The negative width checks that the size counts by magnitude: the placement test expects
        // a scale of 2, not -2.
        big->AddComponent<Brenvik::DecorationTile>()->size = {-2.0f, 2.0f};
        Ref<QuarnEngine::GameObject> link = Make("big tile link");
        link->AddComponent<Brenvik::DecorationTileLink>()->target = big;
        // The small tile is listed first on purpose, so placing the large one first cannot come
        // from the list order.
        set->entries->Add(small);
        set->entries->Add(link);
        catalogue->tileSets->Add(set);
        prefab->SetActive(false);
        return prefab;
    }
    // Copies the values into a vector, which the test macros can compare whole and print on
    // failure.
    static std::vector<int32_t> Cells(const Ref<CellGridDecorator>& decorator)
    {
        std::vector<int32_t> values;
        for (int32_t i = 0; i < decorator->cells->Length(); ++i)
            values.push_back((*decorator->cells)[i]);
        return values;
    }

    Ref<Brenvik::PolylineShape> m_Shape;
};

TEST_F(CellGridDecoratorTest, TheGridIsTheOutlinesBoundsInWholeCellsOrStaysAsItWas)
{
    // 6 / 3 gives 2 columns and 9 / 3 gives 3 rows, so six cells are expected, each filled with 1.
    Ref<CellGridDecorator> decorator = MakeDecorator({{0, 0}, {6, 0}, {6, 9}, {0, 9}}, false);
    RunFrame();
    EXPECT_TRUE(decorator->built);
    EXPECT_FALSE(decorator->placeTiles);
    EXPECT_EQ(decorator->columns, 2);
    EXPECT_EQ(decorator->rows, 3);
    EXPECT_EQ(Cells(decorator), std::vector<int32_t>(6, 1));
    EXPECT_EQ(CountLogged(CellGridDecorator::kGridSizeError), 0);

    struct Case
    {
        Points outline;
        const char* why;
    };
    const Case bad[] = {{{{0, 0}, {6, 0}, {6, 8}, {0, 8}}, "8 is not a whole number of cells of 3"},
                        {{{0, 0}, {7, 0}, {7, 9}, {0, 9}}, "neither is 7"},
                        {{}, "no points"}};
    // A running total: each bad outline must add exactly one error, so the expected counts are 1,
    // 2 and 3.
    int logged = 0;
    for (const Case& c : bad)
    {
        SCOPED_TRACE(c.why);
        // The painted 5 tells a kept grid from one rebuilt at the same size, which would hold 1
        // here.
        decorator->SetCell(1, 1, 5);
        SetOutline(c.outline);
        decorator->Build();
        EXPECT_EQ(CountLogged(CellGridDecorator::kGridSizeError), ++logged);
        EXPECT_EQ(decorator->columns, 2);
        EXPECT_EQ(decorator->rows, 3);
        EXPECT_EQ(decorator->GetCell(1, 1), 5);
    }
    // An index of 3 is out of range in both directions of this 2 x 3 grid.
    EXPECT_THROW(decorator->GetCell(3, 0), ScriptRuntime::ManagedException);
}

// Covers three cases in one rebuild: a painted cell that stays inside keeps its 2, a painted cell
// that leaves with the cut corner becomes 0, and an inside cell painted 0 returns to 1. The centre
// cell meets the empty corner only diagonally, yet counts as a border cell, so diagonal neighbours
// matter.
TEST_F(CellGridDecoratorTest, PaintedValuesStayInsideAndCellsThatLeftTheOutlineBecomeZero)
{
    Ref<CellGridDecorator> decorator = MakeDecorator(kSquare9, false);
    RunFrame();
    decorator->SetCell(0, 0, 2);
    decorator->SetCell(2, 2, 2);
    decorator->SetCell(1, 1, 0); // an inside cell painted 0 is inside again
    SetOutline(kL);
    decorator->Build();
    EXPECT_EQ(Cells(decorator), (std::vector<int32_t>{2, 1, 1, 1, 1, 1, 1, 1, 0}));
    // Every filled cell touches the grid's edge or the empty corner.
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
            EXPECT_EQ(decorator->IsBorderCell(row, column), row != 2 || column != 2) << row << "," << column;
    // The point (1, 8) is in the top-left cell, while (8, 8) falls in the square from 6 to 9 that
    // the L leaves out.
    EXPECT_TRUE(decorator->IsInsideOutline({1.0f, 8.0f}));
    EXPECT_FALSE(decorator->IsInsideOutline({8.0f, 8.0f}));
    EXPECT_FALSE(decorator->IsCellInside(2, 2));
    EXPECT_TRUE(decorator->IsCellInside(1, 2));
}

TEST_F(CellGridDecoratorTest, LargerTilesArePlacedFirstAndSmallerOnesFillTheRest)
{
    Ref<CellGridDecorator> decorator = MakeDecorator(kSquare9, true);
    RunFrame();
    ASSERT_TRUE(decorator->tileRoot);
    Ref<QuarnEngine::Transform> root = decorator->tileRoot->get_transform();
    // One 2 x 2 tile at the aligned corner, then five single cells.
    ASSERT_EQ(root->get_childCount(), 6);
    struct Placed
    {
        float x, y, scaleX;
    };
    // Positions are in units and scales in cells. The 2 x 2 tile covers 0 to 6 both ways; the
    // single cells follow row by row from the bottom, so the first is column 2 of row 0, at (6,
    // 0). Child order is part of the check.
    const Placed expected[] = {{0, 0, 2}, {6, 0, 1}, {6, 3, 1}, {0, 6, 1}, {3, 6, 1}, {6, 6, 1}};
    for (int32_t i = 0; i < 6; ++i)
    {
        Ref<QuarnEngine::Transform> tile = root->GetChild(i);
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(tile->get_position().x, expected[i].x);
        EXPECT_FLOAT_EQ(tile->get_position().y, expected[i].y);
        EXPECT_FLOAT_EQ(tile->get_localScale().x, expected[i].scaleX);
        EXPECT_FLOAT_EQ(tile->get_localScale().y, expected[i].scaleX);
        Ref<Brenvik::DecorationTile> component = tile->GetComponent<Brenvik::DecorationTile>();
        EXPECT_TRUE(component->needsRefresh);
        EXPECT_EQ(component->setIndex, 0);
    }
}

TEST_F(CellGridDecoratorTest, ARuleWithoutASetIsLoggedAndTheOtherRulesStillPlace)
{
    Ref<CellGridDecorator> decorator = MakeDecorator(kSquare9, true);
    Ref<Brenvik::CellFillRule> missing = ScriptRuntime::New<Brenvik::CellFillRule>();
    missing->value = 1;
    missing->key = System::String::FromUtf8("no such set");
    // Inserted at the front so that it runs ahead of the default rule; if a missing set ended the
    // build, no tiles would be placed and the count of 6 below would fail.
    decorator->rules->Insert(0, missing);
    RunFrame();
    EXPECT_EQ(CountLogged("No tile set with the key \"no such set\""), 1);
    EXPECT_EQ(decorator->tileRoot->get_transform()->get_childCount(), 6);
}

TEST_F(CellGridDecoratorTest, AnLShapedOutlineIsTracedIntoOneOutlineTheSameAfterASecondBuild)
{
    Ref<CellGridDecorator> decorator = MakeDecorator(kL, true);
    RunFrame();
    // Looks up the outline root on each call, so after the second build it reads the current
    // objects. It uses EXPECT rather than ASSERT because gtest's ASSERT macros need a function
    // that returns void.
    const auto outline = [&]
    {
        Ref<QuarnEngine::Transform> root = decorator->outlineRoot->get_transform();
        EXPECT_EQ(root->get_childCount(), 1);
        Ref<Brenvik::OutlineShape> shape = root->GetChild(0)->GetComponent<Brenvik::OutlineShape>();
        EXPECT_FALSE(shape->dirty);
        std::vector<std::pair<float, float>> points;
        for (int32_t i = 0; i < shape->points->Count(); ++i)
            points.push_back({(*shape->points)[i].x, (*shape->points)[i].y});
        return points;
    };
    const auto first = outline();
    // The L's six corners, each pushed 0.005 outwards.
    const Points corners{{0, 0}, {9, 0}, {9, 6}, {6, 6}, {6, 9}, {0, 9}};
    ASSERT_EQ(first.size(), corners.size());
    for (size_t i = 0; i < corners.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The tolerance is just above the push of 0.005, to leave room for float rounding. The
        // inequality check after it makes an outline that was not pushed fail.
        EXPECT_NEAR(first[i].first, corners[i].first, 0.0051f);
        EXPECT_NEAR(first[i].second, corners[i].second, 0.0051f);
        EXPECT_NE(first[i], corners[i]);
    }
    // The L has 8 cells: the 2 x 2 tile takes four and four single tiles fill the rest, which
    // makes 5 children.
    EXPECT_EQ(decorator->tileRoot->get_transform()->get_childCount(), 5);

    // The first build cleared this flag, so it is set again to have the second build place tiles.
    // Equal counts afterwards show that old tiles and outlines are replaced, not added to.
    decorator->placeTiles = true;
    decorator->Build();
    EXPECT_EQ(outline(), first);
    EXPECT_EQ(decorator->tileRoot->get_transform()->get_childCount(), 5);
    EXPECT_FALSE(decorator->placeTiles);
}

TEST_F(CellGridDecoratorTest, ATraceEndsAtItsPointLimit)
{
    // A comb of 140 teeth one cell wide: about 560 corners.
    Points comb{{0, 0}, {840, 0}};
    // Runs from right to left to continue the outline back from (840, 0). Column 279 adds (840, 3)
    // and (837, 3), then column 278 adds (837, 6) and (834, 6), so each column boundary is a step.
    // The 280 columns add 560 points to the two of the base.
    for (int c = 279; c >= 0; --c)
    {
        const float height = c % 2 == 0 ? 6.0f : 3.0f;
        comb.push_back({3.0f * static_cast<float>(c + 1), height});
        comb.push_back({3.0f * static_cast<float>(c), height});
    }
    Ref<CellGridDecorator> decorator = MakeDecorator(comb, true);
    // Cleared before the first frame, so that this test exercises the outline trace without
    // placing tiles.
    decorator->tilePrefab = nullptr;
    RunFrame();
    Ref<QuarnEngine::Transform> root = decorator->outlineRoot->get_transform();
    ASSERT_GE(root->get_childCount(), 1);
    // Expects the first outline to stop at exactly the limit, so both a shorter trace and one that
    // runs past the limit fail.
    EXPECT_EQ(root->GetChild(0)->GetComponent<Brenvik::OutlineShape>()->points->Count(),
              CellGridDecorator::kMaxOutlinePoints);
}
} // namespace CellGridDecoratorTests
} // namespace GameTests
