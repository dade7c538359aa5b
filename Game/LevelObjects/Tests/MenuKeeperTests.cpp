// The keepers of decoration: children held in place once the keeper's movement adds up past 0.001,
// and the world scale kept unless it is zero.
#include "Game/LevelObjects/MenuKeepers.h"
#include "Game/Tests/SimulationSceneFixture.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace MenuKeeperTests
{
using QuarnEngine::Vector3;

class MenuKeeperTest : public SimulationSceneFixture
{
};

TEST_F(MenuKeeperTest, ChildrenStayUntilTheKeepersMovementAddsUpPastOneThousandth)
{
    Ref<QuarnEngine::GameObject> keeperObject = Make("keeper");
    Ref<QuarnEngine::GameObject> child = Make("child", keeperObject);
    child->get_transform()->set_localPosition(Vector3{1.0f, 0.0f, 0.0f});
    Ref<Brenvik::ChildPositionKeeper> keeper = keeperObject->AddComponent<Brenvik::ChildPositionKeeper>();
    RunFrame();
    ASSERT_TRUE(keeper->initialized);
    struct Step
    {
        float moveX;
        float childLocalX; // after the frame
    };
    const Step steps[] = {
        {0.0005f, 1.0f},    // at most 0.001 away: nothing moves, the record stays
        {0.0004f, 1.0f},    // 0.0009 in all
        {0.0002f, 0.9989f}, // 0.0011 in all: the child moves back by all of it
        {0.5f, 0.4989f},
    };
    float x = 0.0f;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(testing::Message() << "move " << s.moveX);
        x += s.moveX;
        keeperObject->get_transform()->set_position(Vector3{x, 0.0f, 0.0f});
        RunFrame();
        EXPECT_NEAR(child->get_transform()->get_localPosition().x, s.childLocalX, 1e-5f);
        EXPECT_NEAR(child->get_transform()->get_position().x, 1.0f, 1.0e-3f) << "never further than the threshold";
    }
}

TEST_F(MenuKeeperTest, ScaleKeeperGivesTheWorldScaleUnlessItIsZero)
{
    Ref<QuarnEngine::GameObject> parent = Make("parent");
    parent->get_transform()->set_localScale(Vector3{2.0f, 4.0f, 1.0f});
    Ref<QuarnEngine::GameObject> go = Make("kept", parent);
    Ref<Brenvik::ScaleKeeper> keeper = go->AddComponent<Brenvik::ScaleKeeper>();
    keeper->Apply();
    const Vector3 world = go->get_transform()->get_lossyScale();
    EXPECT_NEAR(world.x, 1.0f, 1e-5f);
    EXPECT_NEAR(world.y, 1.0f, 1e-5f);
    keeper->worldScale = Vector3{};
    go->get_transform()->set_localScale(Vector3{3.0f, 3.0f, 3.0f});
    keeper->Apply();
    EXPECT_EQ(go->get_transform()->get_localScale().x, 3.0f) << "a zero world scale leaves the scale";
}
} // namespace MenuKeeperTests
} // namespace GameTests
