#include "Game/Camera/WholeAreaCameraBounds.h"

namespace Brenvik
{
void WholeAreaCameraBounds::UpdateClampArea()
{
    const float size = gameCamera->Size();
    const QuarnEngine::Vector2 visible{gameCamera->targetCamera->get_aspect() * 2.0f * size, 2.0f * size};
    const QuarnEngine::Vector2 room = QuarnEngine::Vector2::Max(QuarnEngine::Vector2{0.0f, 0.0f},
                                                                area.get_size() - visible);
    clampArea = CentredRect(area.get_center(), room);
}
} // namespace Brenvik
