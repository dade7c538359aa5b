#pragma once
// The one conversion between model units (the bridge model's grid, joints and links) and scene units
// (transforms and bodies): a scene length is a model length times 2. Plain values, any thread.
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik::ModelUnits
{
constexpr float kScenePerModel = 2.0f;
constexpr float kModelPerScene = 1.0f / kScenePerModel; // exactly 0.5: the conversions round nothing away

constexpr float ToScene(float model)
{
    return model * kScenePerModel;
}
constexpr float ToModel(float scene)
{
    return scene * kModelPerScene;
}
inline QuarnEngine::Vector2 ToScene(QuarnEngine::Vector2 model)
{
    return QuarnEngine::Vector2{ToScene(model.x), ToScene(model.y)};
}
inline QuarnEngine::Vector2 ToModel(QuarnEngine::Vector2 scene)
{
    return QuarnEngine::Vector2{ToModel(scene.x), ToModel(scene.y)};
}
// A model point as a scene position at depth z.
inline QuarnEngine::Vector3 ToScenePoint(QuarnEngine::Vector2 model, float z = 0.0f)
{
    return QuarnEngine::Vector3{ToScene(model.x), ToScene(model.y), z};
}
} // namespace Brenvik::ModelUnits
