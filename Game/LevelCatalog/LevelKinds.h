#pragma once
// The level kinds' numbers, as level descriptors store them: the main levels and the other kind, whose
// levels build in the other building state (LevelState::kAltBuilding) and count apart.
#include <cstdint>

namespace Brenvik::LevelKinds
{
constexpr int32_t kMain = 0;
constexpr int32_t kAlternate = 1;

constexpr bool IsKnown(int32_t kind)
{
    return kind == kMain || kind == kAlternate;
}
} // namespace Brenvik::LevelKinds
