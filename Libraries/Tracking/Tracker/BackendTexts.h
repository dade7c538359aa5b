#pragma once
// The texts two analytics back ends share (the engine analytics one, QuarnAnalytics/, and Flurry's,
// Flurry/): the same report reads alike in both services' dashboards.

namespace Ostrevan::Tracker::BackendTexts
{
// A progression event's name is this prefix directly followed by the status name.
inline constexpr const char* kProgressionPrefix = "Progression";
inline constexpr const char* kPart1Key = "part1";
inline constexpr const char* kPart2Key = "part2";
inline constexpr const char* kScoreKey = "score";
inline constexpr const char* kScoreEventName = "Score";
// Between a key and its value in echoed lines, and between the two version texts of an error context.
inline constexpr const char* kKeyValueSeparator = ": ";
// Between a log message and its stack trace, and after each parameter of a logged call.
inline constexpr const char* kLineSeparator = "\n";
} // namespace Ostrevan::Tracker::BackendTexts
