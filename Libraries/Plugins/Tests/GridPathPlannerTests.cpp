// The grid path planner on tile grids built in a scene: the reachable set within the range (straight
// neighbours at cost 1, diagonals beyond range 1) and its tint, no link across two levels, the ramp
// rule, the hovered route back to the mover with its midpoints at one-level steps, the release that
// starts the mover only over a reachable tile, and the set worked out again on arrival.
#include "Libraries/Plugins/Demo/GridPathPlanner.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace PluginsTests
{
using OstrevanPlugins::GridCell;
using OstrevanPlugins::GridPathPlanner;
using OstrevanPlugins::PathFollower;
using OstrevanPlugins::RibbonMesh;
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

class GridPathPlannerTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void TearDown() override
    {
        for (const Ref<GameObject>& object : m_Objects)
            QuarnEngine::Object::DestroyImmediate(object);
        m_Objects.clear();
        if (m_Material)
            QuarnEngine::Object::DestroyImmediate(m_Material);
        ScriptAPIFixture::TearDown();
    }
    Ref<GameObject> Make(const char* name, Vector3 position)
    {
        Ref<GameObject> object = ScriptRuntime::New<GameObject>(System::String::FromUtf8(name));
        object->get_transform()->set_position(position);
        m_Objects.push_back(object);
        return object;
    }
    // A 3 x 3 grid of tiles at the given heights (by column, row; 0 elsewhere), the mover standing 0.5
    // above the tile at (moverX, moverZ), and the planner started.
    Ref<GridPathPlanner> Grid(int32_t moverX, int32_t moverZ, float range,
                              const std::map<std::pair<int32_t, int32_t>, float>& heights = {})
    {
        m_Material = ScriptRuntime::New<QuarnEngine::Material>(Ref<QuarnEngine::Shader>());
        m_Material->set_color(QuarnEngine::Color{0.8f, 0.6f, 0.4f, 1.0f});
        for (int32_t z = 0; z < 3; ++z)
            for (int32_t x = 0; x < 3; ++x)
            {
                const auto height = heights.find({x, z});
                const float y = height == heights.end() ? 0.0f : height->second;
                Ref<GameObject> tile = Make("tile", Vector3{static_cast<float>(x), y, static_cast<float>(z)});
                tile->AddComponent<QuarnEngine::MeshRenderer>()->set_sharedMaterial(m_Material);
                tile->AddComponent<GridCell>()->Awake();
            }
        Ref<GameObject> mover = Make("mover", Vector3{static_cast<float>(moverX), 0.5f, static_cast<float>(moverZ)});
        m_Follower = mover->AddComponent<PathFollower>();
        Ref<GameObject> owner = Make("planner", Vector3{0, 0, 0});
        owner->AddComponent<QuarnEngine::MeshFilter>();
        owner->AddComponent<RibbonMesh>();
        Ref<GridPathPlanner> planner = owner->AddComponent<GridPathPlanner>();
        planner->gridWidth = 3;
        planner->gridHeight = 3;
        planner->moveRange = range;
        planner->follower = m_Follower;
        planner->Start();
        return planner;
    }
    static std::set<int32_t> Reachable(const Ref<GridPathPlanner>& planner)
    {
        std::set<int32_t> indices;
        for (int32_t i = 0; i < planner->reachable->Count(); ++i)
            indices.insert((*planner->reachable)[i]->GetComponent<GridCell>()->index);
        return indices;
    }
    static int32_t Link(const Ref<GridPathPlanner>& planner, int32_t cell, int32_t slot)
    {
        return (*(*planner->neighbours)[cell])[slot];
    }
    static Ref<GameObject> Tile(const Ref<GridPathPlanner>& planner, int32_t index) { return (*planner->cellObjects)[index]; }
    static QuarnEngine::Color Colour(const Ref<GameObject>& tile)
    {
        return tile->GetComponent<QuarnEngine::Renderer>()->get_material()->get_color();
    }

    std::vector<Ref<GameObject>> m_Objects;
    Ref<QuarnEngine::Material> m_Material;
    Ref<PathFollower> m_Follower;
};

TEST_F(GridPathPlannerTest, RangeOneReachesTheStraightNeighboursOnlyAndTintsThem)
{
    Ref<GridPathPlanner> planner = Grid(1, 1, 1.0f);
    EXPECT_EQ(Reachable(planner), (std::set<int32_t>{1, 3, 5, 7}));
    for (const int32_t i : {1, 3, 5, 7})
        EXPECT_FLOAT_EQ(Tile(planner, i)->GetComponent<GridCell>()->cost, 1.0f);
    // The highlight halves the base red and green and drops blue and alpha; the others keep the base.
    const QuarnEngine::Color lit = Colour(Tile(planner, 1));
    EXPECT_NEAR(lit.r, 102.0f / 255.0f, 1e-3f);
    EXPECT_NEAR(lit.g, 76.0f / 255.0f, 1e-3f);
    EXPECT_FLOAT_EQ(lit.b, 0.0f);
    EXPECT_FLOAT_EQ(lit.a, 0.0f);
    EXPECT_NEAR(Colour(Tile(planner, 0)).b, 0.4f, 1e-3f);
    EXPECT_NEAR(Colour(Tile(planner, 4)).b, 0.4f, 1e-3f) << "the tint is the tile's own";

    // Range 1.5 takes the diagonals (sqrt 2) too.
    planner->moveRange = 1.5f;
    planner->RefreshReachable();
    EXPECT_EQ(Reachable(planner).size(), 8u);
}

TEST_F(GridPathPlannerTest, TwoLevelsApartAreNeverLinked)
{
    // Tile (1, 0) at level 2 beside tile (0, 0) at level 0.
    Ref<GridPathPlanner> planner = Grid(0, 0, 3.0f, {{{1, 0}, 0.6f}});
    EXPECT_EQ(Link(planner, 0, 4), -1);
    EXPECT_EQ(Link(planner, 1, 3), -1);
    EXPECT_EQ(Link(planner, 0, 6), 3) << "level ground stays linked";
}

TEST_F(GridPathPlannerTest, ARampKeepsOnlyTheLinksAlongItsSlope)
{
    // The centre is a ramp; level 0 to its left and right, level 0 below and level 2 above it.
    Ref<GridPathPlanner> planner = Grid(0, 0, 1.0f, {{{1, 1}, 0.3f}, {{1, 2}, 0.6f}});
    EXPECT_EQ(Link(planner, 4, 1), 1);
    EXPECT_EQ(Link(planner, 4, 6), 7);
    EXPECT_EQ(Link(planner, 1, 6), 4);
    EXPECT_EQ(Link(planner, 7, 1), 4);
    EXPECT_EQ(Link(planner, 4, 3), -1);
    EXPECT_EQ(Link(planner, 4, 4), -1);
    EXPECT_EQ(Link(planner, 3, 4), -1);
    EXPECT_EQ(Link(planner, 5, 3), -1);
}

TEST_F(GridPathPlannerTest, HoveringPreviewsTheRouteBackToTheMover)
{
    Ref<GridPathPlanner> planner = Grid(0, 0, 2.0f);
    planner->HoveredOver(Tile(planner, 2));
    ASSERT_EQ(planner->pathPoints->Count(), 3);
    const std::vector<Vector3> expected = {{2, 0.1f, 0}, {1, 0.1f, 0}, {0, 0.1f, 0}};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ((*planner->pathPoints)[i].x, expected[static_cast<size_t>(i)].x) << i;
        EXPECT_FLOAT_EQ((*planner->pathPoints)[i].y, expected[static_cast<size_t>(i)].y) << i;
    }
    EXPECT_TRUE(planner->ribbon->get_enabled());
    EXPECT_EQ(planner->ribbon->points->Count(), 3);
    EXPECT_GT(planner->ribbon->mesh->get_vertexCount(), 0);

    // Nothing under the pointer hides the preview; an unreachable tile leaves it.
    planner->HoveredOver(nullptr);
    EXPECT_FALSE(planner->ribbon->get_enabled());
    planner->HoveredOver(Tile(planner, 8));
    EXPECT_FALSE(planner->ribbon->get_enabled());
    EXPECT_EQ(planner->pathPoints->Count(), 3);
}

TEST_F(GridPathPlannerTest, OneLevelStepsGetAMidpoint)
{
    // A ramp tile on the bottom row between the mover's tile and the hovered one.
    Ref<GridPathPlanner> planner = Grid(0, 0, 2.0f, {{{1, 0}, 0.3f}});
    planner->HoveredOver(Tile(planner, 2));
    ASSERT_EQ(planner->pathPoints->Count(), 5);
    EXPECT_FLOAT_EQ((*planner->pathPoints)[1].x, 1.5f);
    EXPECT_FLOAT_EQ((*planner->pathPoints)[2].x, 1.0f);
    EXPECT_FLOAT_EQ((*planner->pathPoints)[3].x, 0.5f);
    EXPECT_FLOAT_EQ((*planner->pathPoints)[4].y, 0.1f);
}

TEST_F(GridPathPlannerTest, AReleaseStartsTheMoverOnlyOverAReachableTileAndArrivalRecomputes)
{
    Ref<GridPathPlanner> planner = Grid(0, 0, 1.0f);
    planner->HoveredOver(Tile(planner, 1));
    planner->ReleasedOver(Tile(planner, 8));
    EXPECT_EQ(m_Follower->moving, 0);
    EXPECT_TRUE(planner->previewEnabled);

    planner->ReleasedOver(Tile(planner, 1));
    EXPECT_EQ(m_Follower->moving, 1);
    EXPECT_FALSE(planner->previewEnabled);
    EXPECT_TRUE(m_Follower->path == planner->pathPoints);

    // Arrived on tile 1: its straight neighbours, and the ribbon emptied.
    m_Follower->get_transform()->set_position(Vector3{1, 0.6f, 0});
    planner->OnPathFinished();
    EXPECT_TRUE(planner->previewEnabled);
    EXPECT_EQ(Reachable(planner), (std::set<int32_t>{0, 2, 4}));
    EXPECT_EQ(planner->ribbon->points->Count(), 0);
    EXPECT_NEAR(Colour(Tile(planner, 1)).b, 0.4f, 1e-3f) << "the old set gets its base colour back";
}
} // namespace PluginsTests
