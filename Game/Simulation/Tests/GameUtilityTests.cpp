// The game's utility functions: the signed angle and cross product of 2D vectors, the 2D offset of a
// 3D vector, and a transform's mirror sign.
#include "Game/Simulation/GameUtility.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

namespace GameTests
{
using Brenvik::GameUtility;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;

namespace
{
using GameUtilityTest = ScriptAPIFixtures::ScriptAPIFixture;
}

TEST_F(GameUtilityTest, SignedAngleIsCounterClockwisePositiveWhenVectorsTurn)
{
    struct Case
    {
        Vector2 from;
        Vector2 to;
        float degrees;
    };
    // Swapping the two vectors flips the sign, opposite vectors give +180 and not -180, and length
    // has no effect: (2,2) to (3,3) is 0. The last case pins the zero vector, which has no
    // direction, to 0 instead of NaN.
    const Case cases[] = {
        {{1.0f, 0.0f}, {0.0f, 1.0f}, 90.0f},  {{0.0f, 1.0f}, {1.0f, 0.0f}, -90.0f},
        {{1.0f, 0.0f}, {-1.0f, 0.0f}, 180.0f}, {{2.0f, 2.0f}, {3.0f, 3.0f}, 0.0f},
        {{0.0f, 0.0f}, {1.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        EXPECT_NEAR(GameUtility::SignedAngle(c.from, c.to), c.degrees, 1e-4f);
    }
    // Works out to 14 - 15 = -1. Small whole numbers are exact in a float, so the comparison needs
    // no tolerance.
    EXPECT_EQ(GameUtility::Cross(Vector2{2.0f, 3.0f}, Vector2{5.0f, 7.0f}), 2.0f * 7.0f - 3.0f * 5.0f);
    // The offset touches x and y only: 1 + 0.5 = 1.5 and 2 - 1 = 1, while z stays 3.
    const Vector3 moved = GameUtility::AddXY(Vector3{1.0f, 2.0f, 3.0f}, Vector2{0.5f, -1.0f});
    EXPECT_EQ(moved.x, 1.5f);
    EXPECT_EQ(moved.y, 1.0f);
    EXPECT_EQ(moved.z, 3.0f);
}

TEST_F(GameUtilityTest, MirrorSignIsNegativeOnlyWhenTurnedOver)
{
    struct Case
    {
        const char* name;
        float angle;
        Vector3 axis;
        float sign;
    };
    // A half turn about x or y points the local z axis the other way, which gives -1. A turn about
    // z leaves that axis alone, so even 135 degrees keeps +1.
    const Case cases[] = {
        {"none", 0.0f, {0.0f, 0.0f, 1.0f}, 1.0f},
        {"half turn about y", 180.0f, {0.0f, 1.0f, 0.0f}, -1.0f},
        {"half turn about x", 180.0f, {1.0f, 0.0f, 0.0f}, -1.0f},
        {"about z only", 135.0f, {0.0f, 0.0f, 1.0f}, 1.0f},
    };
    Ref<QuarnEngine::Transform> transform = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("mirrored"))->get_transform();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Sets the whole rotation instead of adding to it, so the one transform serves each case
        // without carrying over the last.
        transform->set_rotation(Quaternion::AngleAxis(c.angle, c.axis));
        EXPECT_EQ(GameUtility::MirrorSign(transform), c.sign);
    }
    // A null transform has to raise the script exception, which is checked by its class name.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { GameUtility::MirrorSign(Ref<QuarnEngine::Transform>()); }).className,
              "NullReferenceException");
}
} // namespace GameTests
