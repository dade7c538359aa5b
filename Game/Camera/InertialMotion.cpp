/*
 * Turns drag deltas into a position and a tracked velocity that carries it on after release.
 * MoveBy only shifts the position; the next Update derives the velocity from the gap to
 * lastPosition. EndDrag keeps that velocity, which starts the glide.
 */
#include "Game/Camera/InertialMotion.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Time.h"

#include <cmath>

namespace Brenvik
{
using QuarnEngine::Vector2;

namespace
{
// The tolerance below which a vector counts as zero.
constexpr float kZeroSquared = 9.9999994e-11f;

bool DiffersFromZero(Vector2 v)
{
    return v.x * v.x + v.y * v.y >= kZeroSquared;
}

float Glide(float speed, float decay)
{
    const float slowed = speed * decay;
    return std::fabs(slowed) < 1.0f ? 0.0f : slowed;
}
} // namespace

void InertialMotion::set_Position(Vector2 value)
{
    position = value;
    lastPosition = value;
}

void InertialMotion::BeginDrag()
{
    velocity = Vector2{0.0f, 0.0f};
    dragging = true;
}

void InertialMotion::MoveBy(Vector2 delta)
{
    position = position + delta;
}

bool InertialMotion::Update()
{
    return Update(QuarnEngine::Time::get_unscaledDeltaTime());
}

bool InertialMotion::Update(float deltaTime)
{
    if (dragging)
    {
        if (deltaTime != 0.0f)
        {
            const Vector2 dragVelocity{(position.x - lastPosition.x) / deltaTime, (position.y - lastPosition.y) / deltaTime};
            // The blend weight grows with frame time: 0.02 s takes 20 % of the new velocity, 0.1 s
            // or more all of it.
            velocity = Vector2::Lerp(velocity, dragVelocity, QuarnEngine::Mathf::Clamp01(deltaTime * 10.0f));
        }
    }
    else if (DiffersFromZero(velocity))
    {
        // With damping 0.95, half a second leaves about 22 % of the speed.
        const float decay = static_cast<float>(std::pow(1.0f - damping, deltaTime));
        velocity = Vector2{Glide(velocity.x, decay), Glide(velocity.y, decay)};
        position = Vector2{position.x + velocity.x * deltaTime, position.y + velocity.y * deltaTime};
    }
    // lastPosition stays put on this path, so tiny shifts add up until they count as a change.
    if (!DiffersFromZero(position - lastPosition))
        return false;
    lastPosition = position;
    return true;
}
} // namespace Brenvik
