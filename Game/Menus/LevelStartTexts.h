#pragma once
// The level selection screen's fixed texts: the level scene the start buttons load, the errors of a
// start that may not happen, and the level item label's number format, its text for an item without a
// number and its separator between a level's number text and title. Main thread.

namespace Brenvik::LevelStartTexts
{
inline constexpr const char* kLevelScene = "Level";
inline constexpr const char* kGroupUnavailable = "The level's group is not available, so the level does not start.";
inline constexpr const char* kLevelNotPlayable = "The level cannot be played now, so it does not start.";
inline constexpr const char* kLevelNumberFormat = "%d";
inline constexpr const char* kNoLevelNumber = "-";
inline constexpr const char* kTitleSeparator = " ";
} // namespace Brenvik::LevelStartTexts
