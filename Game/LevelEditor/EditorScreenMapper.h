#pragma once
// EditorScreenMapper: the level editor tools' mapping of a screen point to a world point of the plane
// z = 0, through the game camera on the same object; a scene without one (a test scene, a still view)
// takes screen points as world points. One a scene; main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class GameCamera;

class EditorScreenMapper final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(EditorScreenMapper, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    QuarnEngine::Vector3 ScreenToWorld(QuarnEngine::Vector2 point);

    Ref<GameCamera> gameCamera;
    bool cameraLooked = false;
};
} // namespace Brenvik
