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

namespace
{
// A screen that reports no size yet does not clamp.
float ClampToScreen(float value, int32_t size)
{
    return size > 0 ? std::clamp(value, 0.0f, static_cast<float>(size)) : value;
}
} // namespace

bool PointerPositionHolder::SetPosition(Vector2 value)
{
    const Vector2 clamped{ClampToScreen(value.x, QuarnEngine::Screen::get_width()),
                          ClampToScreen(value.y, QuarnEngine::Screen::get_height())};
    if (clamped == position)
        return false;
    position = clamped;
    return true;
}
} // namespace Brenvik
