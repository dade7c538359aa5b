#pragma once
// How a scene is loaded, as the script side's load parameters lay it out: the script mode (0 single,
// 1 additive) and the local physics mode, two 32-bit values in this order.
#include <cstdint>

// Bits of the local physics mode: the scene simulates in physics scenes of its own.
constexpr int32_t kLocalPhysicsMode2D = 1;
constexpr int32_t kLocalPhysicsMode3D = 2;

struct LoadSceneParameters
{
    int32_t loadSceneMode;
    int32_t localPhysicsMode;
};
