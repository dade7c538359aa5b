#pragma once
// LevelState: the level's state, as the state broadcaster announces it and every listener tests it. The
// numbers are what scenes store in the broadcaster's fields and what scripts pass, so they never change.
// A level of kind 1 builds in kAltBuilding instead of kBuilding. Main thread, with the broadcaster.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <initializer_list>

namespace Brenvik
{
enum class LevelState : int32_t
{
    kNone = 0, // before the first change
    kSimulation = 1,
    kBuilding = 2,
    kSecondary = 3,
    kPaused = 4,
    kOverlayOne = 5,
    kOverlayTwo = 6,
    kFinished = 7,
    kStopped = 8,
    kAltBuilding = 9,
};

namespace LevelStates
{
constexpr bool IsAnyOf(LevelState state, std::initializer_list<LevelState> states)
{
    for (LevelState candidate : states)
        if (state == candidate)
            return true;
    return false;
}
// Either building state.
constexpr bool IsBuilding(LevelState state)
{
    return state == LevelState::kBuilding || state == LevelState::kAltBuilding;
}
// The simulation runs: its own state or the secondary one.
constexpr bool IsRunning(LevelState state)
{
    return state == LevelState::kSimulation || state == LevelState::kSecondary;
}
} // namespace LevelStates
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::LevelState)
