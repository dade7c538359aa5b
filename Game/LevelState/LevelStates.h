#pragma once
// The level states' numbers, as the state broadcaster announces them and every listener tests them.
// They stay plain numbers: the state crosses the script API (the broadcaster's field and events).
#include <cstdint>
#include <initializer_list>

namespace Brenvik::LevelStates
{
constexpr int32_t kNone = 0; // before the first change
constexpr int32_t kSimulation = 1;
constexpr int32_t kBuilding = 2;
constexpr int32_t kSecondary = 3;
constexpr int32_t kPaused = 4;
constexpr int32_t kOverlayOne = 5;
constexpr int32_t kOverlayTwo = 6;
constexpr int32_t kFinished = 7;
constexpr int32_t kStopped = 8;
constexpr int32_t kAltBuilding = 9; // the building state of a level of kind 1

constexpr bool IsAnyOf(int32_t state, std::initializer_list<int32_t> states)
{
    for (int32_t candidate : states)
        if (state == candidate)
            return true;
    return false;
}
// Either building state.
constexpr bool IsBuilding(int32_t state)
{
    return state == kBuilding || state == kAltBuilding;
}
// The simulation runs: its own state or the secondary one.
constexpr bool IsRunning(int32_t state)
{
    return state == kSimulation || state == kSecondary;
}
} // namespace Brenvik::LevelStates
