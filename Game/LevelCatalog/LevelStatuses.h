#pragma once
// A catalogue entry's progress status by name, as the progress store keeps it (LevelProgressState) and
// entries ask for it ("at least"): plain numbers, since the status crosses the script API.
#include "Libraries/LevelModel/Messages/ModelEnumerations.h"

#include <cstdint>

namespace Brenvik::LevelStatuses
{
using KolvaneProtocolBuffersModel::LevelProgressState;
constexpr int32_t kNothing = static_cast<int32_t>(LevelProgressState::State0);
constexpr int32_t kSolved = static_cast<int32_t>(LevelProgressState::State1);
constexpr int32_t kSecondTier = static_cast<int32_t>(LevelProgressState::State2);
constexpr int32_t kCount = kSecondTier + 1;
} // namespace Brenvik::LevelStatuses
