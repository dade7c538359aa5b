#pragma once
// Stands in for the platform's game-service plug-in (its native player, achievement and leaderboard
// calls) and for the notifications it sends back into the scene. On this host there is no service: the
// local player, the achievement descriptions, injected failures and slow answers come from the settings
// record of GameCenterPluginSettings.h, and what the player reported (progress and best scores) is kept
// in one JSON file of the player's Library folder (GameCenterStore.h), so a later run loads it. The game
// kit beneath the engine's game service (GameKitSurface.h) shares that state. Left out: challenges,
// matches and the service's own screens (a request to show one is only recorded). Threads: main
// thread, like the scripts that call it.
#include <cstdint>
#include <string>

// Notifications go to the receiver object by name through the plug-ins' entry PostMessageToObject, so
// they arrive on the main thread between frames, each with one text (empty where it carries nothing).
constexpr const char* kGameCenterPluginReceiverObject = "GameCenterManager";

// The notifications' method names.
namespace GameCenterNotifications
{
constexpr const char* kPlayerDidAuthenticate = "playerDidAuthenticate";
constexpr const char* kPlayerDidLogOut = "playerDidLogOut";
// The error text.
constexpr const char* kPlayerAuthenticationFailed = "playerAuthenticationFailed";
// The achievement's identifier.
constexpr const char* kReportAchievementDidFinish = "reportAchievementDidFinish";
constexpr const char* kReportAchievementDidFail = "reportAchievementDidFail";
// The leaderboard's identifier.
constexpr const char* kReportScoreDidFinish = "reportScoreDidFinish";
constexpr const char* kReportScoreDidFail = "reportScoreDidFail";
// A JSON array of {"identifier", "completed", "percentComplete"}.
constexpr const char* kAchievementsDidLoad = "achievementsDidLoad";
// The error text.
constexpr const char* kLoadAchievementsDidFail = "loadAchievementsDidFail";
// A JSON array of {"identifier", "title"}.
constexpr const char* kAchievementMetadataDidLoad = "achievementMetadataDidLoad";
// The error text.
constexpr const char* kRetrieveAchievementsMetaDataDidFail = "retrieveAchievementsMetaDataDidFail";
} // namespace GameCenterNotifications

void GameCenterPluginSetShouldShowLoginScreenIfNotAuthenticated(bool show);
// Signs the settings' player in (playerDidAuthenticate) or, with none, answers the settings'
// authentication error when there is one; a player who declines gets no answer.
void GameCenterPluginAuthenticateLocalPlayer();
bool GameCenterPluginIsPlayerAuthenticated();
// Empty while nobody is signed in.
std::string GameCenterPluginPlayerId();
std::string GameCenterPluginPlayerAlias();
// The settings' achievement descriptions (achievementMetadataDidLoad), or the metadata error.
void GameCenterPluginRetrieveAchievementMetadata();
// The signed-in player's stored progress (achievementsDidLoad); nothing loads while nobody is signed in.
void GameCenterPluginGetAchievements();
// Keeps the higher of the stored and the reported progress, then answers by notification.
void GameCenterPluginReportAchievement(const std::string& identifier, float percentComplete);
// Keeps the best score of the leaderboard, then answers by notification; the context is not kept.
void GameCenterPluginReportScore(int64_t score, int64_t context, const std::string& leaderboard);
// Forgets the signed-in player's progress; no notification.
void GameCenterPluginResetAchievements();
// The social platform's screens: only recorded, as there is no screen to show.
void GameCenterPluginShowAchievements();
void GameCenterPluginShowLeaderboards();
