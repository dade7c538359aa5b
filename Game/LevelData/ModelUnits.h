#pragma once
// The one conversion between model units (the bridge model's grid, joints and links) and scene units
// (transforms, bodies, cameras): a scene length is a model length times kScenePerModel, the one place the
// factor is written. ModelPoint and ScenePoint keep a point's units in its type, so a function that takes
// one is not handed the other without ToScene or ToModel. Plain values, any thread.
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik::ModelUnits
{
constexpr float kScenePerModel = 2.0f;
constexpr float kModelPerScene = 1.0f / kScenePerModel; // exactly 0.5: the conversions round nothing away

// A point in model units. Made from a vector only by name, never by conversion.
struct ModelPoint
{
    constexpr explicit ModelPoint(QuarnEngine::Vector2 point) : value(point) {}
    QuarnEngine::Vector2 value;
};
// A point in scene units, at no particular depth.
struct ScenePoint
{
    constexpr explicit ScenePoint(QuarnEngine::Vector2 point) : value(point) {}
    // The scene position's x and y; its depth is dropped.
    constexpr explicit ScenePoint(QuarnEngine::Vector3 position) : value{position.x, position.y} {}
    // The scene position at depth z.
    constexpr QuarnEngine::Vector3 At(float z = 0.0f) const { return QuarnEngine::Vector3{value.x, value.y, z}; }
    QuarnEngine::Vector2 value;
};

constexpr float ToScene(float model)
{
    return model * kScenePerModel;
}
constexpr float ToModel(float scene)
{
    return scene * kModelPerScene;
}
constexpr ScenePoint ToScene(ModelPoint model)
{
    return ScenePoint(QuarnEngine::Vector2{ToScene(model.value.x), ToScene(model.value.y)});
}
constexpr ModelPoint ToModel(ScenePoint scene)
{
    return ModelPoint(QuarnEngine::Vector2{ToModel(scene.value.x), ToModel(scene.value.y)});
}
// Vectors in model units (velocities, forces, offsets) and in scene units, for the bridge's script-facing
// members, which hold plain vectors.
inline QuarnEngine::Vector2 ToScene(QuarnEngine::Vector2 model)
{
    return ToScene(ModelPoint(model)).value;
}
inline QuarnEngine::Vector2 ToModel(QuarnEngine::Vector2 scene)
{
    return ToModel(ScenePoint(scene)).value;
}
// A model point as a scene position at depth z.
inline QuarnEngine::Vector3 ToScenePoint(QuarnEngine::Vector2 model, float z = 0.0f)
{
    return ToScene(ModelPoint(model)).At(z);
}
} // namespace Brenvik::ModelUnits
