// The model-unit conversion: a point's units are in its type, so a scene point reaches a model point (and
// back) only through ToModel (ToScene), and the conversions are exact.
#include "Game/LevelData/ModelUnits.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace GameTests
{
namespace
{
using Brenvik::ModelUnits::ModelPoint;
using Brenvik::ModelUnits::ScenePoint;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

// Checked in both directions because a one-way implicit conversion would already let a point slip
// into a call in the wrong unit.
static_assert(!std::is_convertible_v<ScenePoint, ModelPoint> && !std::is_convertible_v<ModelPoint, ScenePoint>);
// A bare Vector2 carries no unit, so the caller has to name one, as ModelPoint(c.model) does
// below.
static_assert(!std::is_convertible_v<Vector2, ModelPoint> && !std::is_convertible_v<Vector2, ScenePoint>);
// is_constructible also covers explicit construction, which the convertible checks above would let
// through.
static_assert(!std::is_constructible_v<ModelPoint, ScenePoint> && !std::is_constructible_v<ScenePoint, ModelPoint>);
static_assert(std::is_same_v<decltype(Brenvik::ModelUnits::ToScene(std::declval<ModelPoint>())), ScenePoint>);
static_assert(std::is_same_v<decltype(Brenvik::ModelUnits::ToModel(std::declval<ScenePoint>())), ModelPoint>);

TEST(ModelUnits, ConvertsPointsExactlyBothWaysWhenGivenEitherType)
{
    // Scene values are twice the model's: (6, -1.5) gives (12, -3). Doubling a float of this size
    // raises its exponent and keeps its digits, so even 0.1f lands exactly on 0.2f and the checks
    // need no tolerance.
    const struct
    {
        Vector2 model, scene;
    } cases[] = {{{0.0f, 0.0f}, {0.0f, 0.0f}}, {{6.0f, -1.5f}, {12.0f, -3.0f}}, {{0.1f, 9999.5f}, {0.2f, 19999.0f}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "model (" << c.model.x << ", " << c.model.y << ")");
        const ScenePoint scene = Brenvik::ModelUnits::ToScene(ModelPoint(c.model));
        EXPECT_EQ(scene.value.x, c.scene.x);
        EXPECT_EQ(scene.value.y, c.scene.y);
        const ModelPoint back = Brenvik::ModelUnits::ToModel(scene);
        EXPECT_EQ(back.value.x, c.model.x) << "the round trip rounds nothing away";
        EXPECT_EQ(back.value.y, c.model.y);
        // The depth is passed through unscaled: -1 stays -1 while x and y double.
        const Vector3 position = Brenvik::ModelUnits::ToScenePoint(c.model, -1.0f);
        EXPECT_EQ(position.x, c.scene.x);
        EXPECT_EQ(position.y, c.scene.y);
        EXPECT_EQ(position.z, -1.0f);
        EXPECT_EQ(Brenvik::ModelUnits::ToModel(ScenePoint(position)).value.x, c.model.x) << "the depth is dropped";
    }
}
} // namespace
} // namespace GameTests
