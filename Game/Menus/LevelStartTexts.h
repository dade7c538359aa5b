#pragma once
// The level selection screen's fixed texts: the level scene the start buttons load and the errors of a
// start that may not happen. Main thread.

namespace Brenvik::LevelStartTexts
{
inline constexpr const char* kLevelScene = "Level";
inline constexpr const char* kGroupUnavailable = "The level's group is not available, so the level does not start.";
inline constexpr const char* kLevelNotPlayable = "The level cannot be played now, so it does not start.";
} // namespace Brenvik::LevelStartTexts
