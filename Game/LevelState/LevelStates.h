#pragma once
// The level states' numbers, as the state broadcaster announces them and every listener tests them.
#include <cstdint>

namespace Brenvik::LevelStates
{
constexpr int32_t kSimulation = 1;
constexpr int32_t kBuilding = 2;
constexpr int32_t kSecondary = 3;
constexpr int32_t kPaused = 4;
constexpr int32_t kFinished = 7;
constexpr int32_t kStopped = 8;
constexpr int32_t kAltBuilding = 9;
} // namespace Brenvik::LevelStates
