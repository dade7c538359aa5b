#pragma once
// The level state by its name in test traces and failure messages (gtest finds the operator through the
// enum's namespace).
#include "Game/LevelState/LevelState.h"

#include <cstdint>
#include <iterator>
#include <ostream>

namespace Brenvik
{
inline std::ostream& operator<<(std::ostream& out, LevelState state)
{
    static constexpr const char* kNames[] = {"kNone",       "kSimulation", "kBuilding", "kSecondary", "kPaused",
                                             "kOverlayOne", "kOverlayTwo", "kFinished", "kStopped",   "kAltBuilding"};
    const int32_t number = static_cast<int32_t>(state);
    if (number >= 0 && number < static_cast<int32_t>(std::size(kNames)))
        return out << kNames[number];
    return out << "LevelState(" << number << ")";
}
} // namespace Brenvik
