#pragma once
// How every world of the layer steps, in one place: one Box2D step per simulation step with these
// iteration counts, no sub-steps, continuous collision, warm starting and sleeping on.
#include <cstdint>

class b2World;

namespace GamePhysics
{
constexpr int32_t kVelocityIterations = 8;
constexpr int32_t kPositionIterations = 3;

// Switches continuous collision, warm starting and sleeping on.
void ApplyStepSettings(b2World& world);
} // namespace GamePhysics
