#pragma once
// When a cast's direction is usable: only one longer than the smallest positive float is divided by
// its length, so a zero (or denormal-zero) direction never reaches the engine.
#include <limits>

namespace QuarnEngine::CastDirection
{
constexpr float kSmallestMagnitude = std::numeric_limits<float>::denorm_min();

constexpr bool IsUsable(float magnitude)
{
    return magnitude > kSmallestMagnitude;
}
} // namespace QuarnEngine::CastDirection
