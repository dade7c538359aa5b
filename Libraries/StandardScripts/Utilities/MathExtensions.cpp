/*
 * Rounds by scaling to an integer and back, and tests layers by bit.
 */
#include "Libraries/StandardScripts/Utilities/MathExtensions.h"

#include <cmath>

namespace Ostrevan
{
// 1.237 becomes 123.7, then 124, then 1.24. The scaled value has to fit a 32-bit integer.
float MathExtensions::Round2(float x)
{
    return static_cast<float>(QuarnEngine::Mathf::RoundToInt(x * 100.0f)) / 100.0f;
}

float MathExtensions::Round3(float x)
{
    return static_cast<float>(QuarnEngine::Mathf::RoundToInt(x * 1000.0f)) / 1000.0f;
}

QuarnEngine::Vector2 MathExtensions::Abs(Vector2 v)
{
    return Vector2{std::fabs(v.x), std::fabs(v.y)};
}

QuarnEngine::Vector3 MathExtensions::Abs(Vector3 v)
{
    return Vector3{std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

bool MathExtensions::Contains(QuarnEngine::LayerMask mask, int32_t layer)
{
    // Adding a bit that is already set leaves the mask unchanged. Only the layer's low five bits
    // count, so 35 tests layer 3.
    return (mask.m_Mask | static_cast<int32_t>(1u << (static_cast<uint32_t>(layer) & 31u))) == mask.m_Mask;
}
} // namespace Ostrevan
