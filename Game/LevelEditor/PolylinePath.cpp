/*
 * Converts stored offsets to world points on each call, so the route follows the component's
 * position.
 */
#include "Game/LevelEditor/PolylinePath.h"

#include "ScriptAPI/Transform.h"

namespace Brenvik
{
void PolylinePath::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    points = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::Vector2>>();
}

// Rotation and scale have no effect; index must be within the list.
QuarnEngine::Vector2 PolylinePath::GetPoint(int32_t index)
{
    const QuarnEngine::Vector3 at = get_transform()->get_position();
    const QuarnEngine::Vector2 offset = (*points)[index];
    return QuarnEngine::Vector2{at.x + offset.x, at.y + offset.y};
}
} // namespace Brenvik
