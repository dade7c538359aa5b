#pragma once
// What the fake game-service plug-in (GameCenterPlugin.h) answers on this host, set by the shell or a
// test as the device profile is, and what it was asked. The default is nobody signed in, no achievement
// descriptions, no failures, answers at once, and the store file GameCenterStore.json in the player's
// Library folder. Threads: main thread.
#include <string>
#include <string_view>
#include <vector>

struct GameCenterAchievementDescription
{
    std::string identifier;
    std::string title;
};

struct GameCenterPluginSettings
{
    // The player the platform signs in; an empty id: nobody (the player declines or has no account).
    std::string playerId;
    std::string playerAlias;
    // Answered to a sign-in while nobody signs in; empty: no answer.
    std::string authenticationError;
    std::vector<GameCenterAchievementDescription> achievements;
    // Non-empty: every metadata request fails with it.
    std::string metadataError;
    // The first this many achievement requests answer an empty list (a service still syncing).
    int emptyAchievementAnswers = 0;
    // Achievement or leaderboard identifiers whose reports fail (nothing is stored for them).
    std::vector<std::string> failingReports;
    // A slow service: answers wait until ReleaseGameCenterPluginAnswers.
    bool holdAnswers = false;
    // The store's JSON file; empty: GameCenterStore.json in the Library folder.
    std::string storeFile;
};

// Replaces the settings, signs the player out and (re)reads the store from its file: a missing file is an
// empty store, a damaged one an empty store and one error naming the file.
void SetGameCenterPluginSettings(const GameCenterPluginSettings& settings);
// The defaults, with an empty request log and nothing held.
void ResetGameCenterPluginSettings();
const GameCenterPluginSettings& GetGameCenterPluginSettings();
// Another player (empty id: nobody) for the next sign-in; the signed-in state stays until then.
void SetGameCenterPluginPlayer(const std::string& id, const std::string& alias);
// The path of the store file in use.
std::string GetGameCenterStorePath();
// Puts progress into the store for the player as if an earlier run had reported it (written to the file).
void StoreGameCenterProgress(const std::string& playerId, const std::string& identifier, float percent);
float GetGameCenterStoredProgress(const std::string& playerId, const std::string& identifier);
bool IsGameCenterLoginScreenAllowed();

// What was asked, in order: "authenticate", "load metadata", "load achievements",
// "report <identifier> <percent>", "score <leaderboard> <score>", "reset achievements",
// "show achievements", "show leaderboards".
const std::vector<std::string>& GetGameCenterPluginRequests();
void ClearGameCenterPluginRequests();

// Posts the held answers in the order they were made; with a notification name, only those of it.
void ReleaseGameCenterPluginAnswers(std::string_view notification = {});
size_t GetHeldGameCenterPluginAnswerCount();
// The platform signs the player out (playerDidLogOut), as when the account leaves the device.
void PostGameCenterPlayerLogOut();
