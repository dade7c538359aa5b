/*
 * Derives the shown figure from the value alone, so equal values show alike.
 */
#include "Game/Menus/NumberRounding.h"

#include <cmath>

namespace Brenvik
{
int64_t NumberRounding::RoundForDisplay(int64_t value)
{
    if (value < kUnchangedBelow)
        return value;
    // 12345 gives 12300; the root of 123 is about 11.09, so the result is 12309.
    const int64_t hundreds = value / 100 * 100;
    const float root = std::sqrt(static_cast<float>(hundreds) / 100.0f);
    const float fraction = std::fmod(root, 1.0f);
    return hundreds + static_cast<int64_t>(fraction * 100.0f);
}

void NumberRounding::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
}
} // namespace Brenvik
