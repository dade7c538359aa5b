#pragma once
// VLD_Math: the numeric helpers the layout and the sub-meshes share: a float comparison with a fixed
// tolerance and the 16-bit range that starts minimum and maximum searches over vertex positions. Any
// thread.
#include "ScriptAPI/Core/Vector2.h"

namespace Veldtype
{
struct VLD_Math
{
    static constexpr QuarnEngine::Vector2 s_max16Bit{32767.0f, 32767.0f};
    static constexpr QuarnEngine::Vector2 s_min16Bit{-32767.0f, -32767.0f};

    // Strict on both sides, so a difference of exactly the tolerance is not near.
    static bool NearlyEqual(float a, float b) { return b - 0.0001f < a && a < b + 0.0001f; }
};
} // namespace Veldtype
