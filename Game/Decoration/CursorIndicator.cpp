#include "Game/Decoration/CursorIndicator.h"

#include "ScriptAPI/Screen.h"

#include <algorithm>

namespace Brenvik
{
void CursorIndicator::Pulse(int32_t kind, float strength)
{
    ++pulses;
    lastPulseKind = kind;
    lastPulseStrength = strength;
}

bool PointerPositionHolder::SetPosition(Vector2 value)
{
    const float width = static_cast<float>(QuarnEngine::Screen::get_width());
    const float height = static_cast<float>(QuarnEngine::Screen::get_height());
    const Vector2 clamped{std::clamp(value.x, 0.0f, std::max(width, 0.0f)), std::clamp(value.y, 0.0f, std::max(height, 0.0f))};
    if (clamped == position)
        return false;
    position = clamped;
    return true;
}
} // namespace Brenvik
