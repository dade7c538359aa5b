/*
 * Looks up the GameCamera on its own object once, at the first call, and remembers the outcome
 * even when none was found.
 */
#include "Game/LevelEditor/EditorScreenMapper.h"

#include "Game/Camera/GameCamera.h"

namespace Brenvik
{
QuarnEngine::Vector3 EditorScreenMapper::ScreenToWorld(QuarnEngine::Vector2 point)
{
    if (!cameraLooked && !gameCamera)
    {
        cameraLooked = true;
        gameCamera = GetComponent<GameCamera>();
    }
    return gameCamera ? gameCamera->ScreenToWorld(point) : QuarnEngine::Vector3{point.x, point.y, 0.0f};
}
} // namespace Brenvik
