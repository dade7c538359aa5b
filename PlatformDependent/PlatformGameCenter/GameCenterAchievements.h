#pragma once
// The game-service layer's achievements, scores, leaderboard queries and views, over the game kit of
// StandIns/GameCenterPlugin. Progress goes through a process-wide cache of the player's achievements by
// identifier: a report that does not raise the cached percent, or one for a completed achievement,
// sends nothing and answers 0. Failed loads print "Failed to load ..." with the kit's error to the
// console (the system log) and still answer the script: empty arrays or 0. Results as in
// GameCenterCallbackQueue.h. Main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>
#include <string>
#include <vector>

void LoadGameCenterAchievementDescriptions(ScriptingObjectPtr callback);
void LoadGameCenterAchievements(ScriptingObjectPtr callback);
void ReportGameCenterProgress(const std::string& identifier, double progress, ScriptingObjectPtr callback);
// "TriggerResetAchievementCallback"(1, or 0 on error) queued; the cache stays.
void ResetGameCenterAchievements();
// Applied to every later report: the kit shows its banner when the achievement completes.
void SetGameCenterAchievementBanner(bool show);
bool GetGameCenterAchievementBanner();
// The cached percent of an achievement; -1 when the cache lacks it (or does not exist).
double GetCachedGameCenterProgress(const std::string& identifier);
void ReportGameCenterScore(int64_t score, const std::string& leaderboard, ScriptingObjectPtr callback);
// The leaderboard's first score over all time, through "ScoreLoaderCallbackWrapper".
void LoadGameCenterTopScore(const std::string& leaderboard, ScriptingObjectPtr callback);

// A GcLeaderboard's query: the script object's "SetScores", "SetLocalScore", "SetMaxRange" and
// "SetTitle", then "LeaderboardCallbackWrapper" queued. The address is what the script side keeps.
// With user ids the players are loaded first; until then no platform leaderboard exists and it is not
// loading. A record disposed while its query runs stays alive for the query's completion, which then
// leaves the script object alone.
intptr_t StartGameCenterLeaderboardQuery(ScriptingObjectPtr leaderboard, const std::string& identifier,
                                         int32_t rangeStart, int32_t rangeLength, ScriptingArrayPtr userIDs,
                                         int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback);
bool IsGameCenterLeaderboardLoading(intptr_t query);
// Nothing for 0 or an address that is not a live query.
void DisposeGameCenterLeaderboardQuery(intptr_t query);

// The platform's views, recorded by the kit; the player loses focus while one is up and gets it back
// when the view's delegate is told it finished. Nothing without the kit.
void ShowGameCenterAchievementsView();
// No identifier: every leaderboard.
void ShowGameCenterLeaderboardView(const std::string& leaderboard, int32_t timeScope);

// The cache, the banner flag, the image counter and the queries back to their start.
void ResetGameCenterAchievementState();
