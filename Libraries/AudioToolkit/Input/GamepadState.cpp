/*
 * Turns a stick position into an integer hash without converting a float that int32_t cannot hold.
 */
#include "Libraries/AudioToolkit/Input/GamepadState.h"

#include <cmath>
#include <limits>

namespace OstrevanAudio
{
int32_t StickValue::GetHashCode() const
{
    const float product = X * Y;
    if (std::isnan(product))
        return 0;
    // As a float the limit rounds up to 2147483648, so >= also stops that value.
    if (product >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (product <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(product);
}
} // namespace OstrevanAudio
