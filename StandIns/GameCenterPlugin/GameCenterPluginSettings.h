#pragma once
// What the fake game-service plug-in (GameCenterPlugin.h) answers on this host, set by the shell or a
// test as the device profile is, and what it was asked. The default is nobody signed in, no achievement
// descriptions, no failures, answers at once, and the store file GameCenterStore.json in the player's
// Library folder. Threads: main thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct GameCenterAchievementDescription
{
    std::string identifier;
    std::string title;
    std::string achievedDescription{};
    std::string unachievedDescription{};
    bool hidden = false;
    int32_t points = 0;
};

// Another player the game kit knows (GameKitSurface.h).
struct GameCenterPlayer
{
    std::string id;
    std::string alias{};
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

    // The game kit beneath the engine (GameKitSurface.h). Missing: the engine finds none of its classes.
    bool gameKitMissing = false;
    // The sign-in asks the player through a sign-in view first.
    bool signInView = false;
    bool underage = false;
    std::vector<GameCenterPlayer> friends{};
    // Players that are not friends, found by id.
    std::vector<GameCenterPlayer> players{};
    // Kit calls that fail with kGameKitFailureText: "load friends", "load players", "load descriptions",
    // "load achievements", "reset achievements", "load scores" (reports fail through failingReports).
    std::vector<std::string> failingKitCalls{};
    // Leaderboard titles by identifier; a leaderboard without one is titled by its identifier.
    std::vector<std::pair<std::string, std::string>> leaderboardTitles{};
    // A slow kit: completions wait until ReleaseGameKitCompletion(s).
    bool holdKitCompletions = false;
};

constexpr const char* kGameKitFailureText = "The requested operation could not be completed.";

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
// "show achievements", "show leaderboards"; from the game kit: "load friends", "load players <ids, comma
// separated>", "load photo <id>", "load descriptions", "load image <identifier>", "report <identifier>
// <percent>" (with " banner" when the report asks for the completion banner), "reset achievements",
// "score <leaderboard> <score>", "load scores <leaderboard> <start> <length> <time scope> <player
// scope>", "dismiss" (a view closed).
const std::vector<std::string>& GetGameCenterPluginRequests();
void ClearGameCenterPluginRequests();

// Posts the held answers in the order they were made; with a notification name, only those of it.
void ReleaseGameCenterPluginAnswers(std::string_view notification = {});
size_t GetHeldGameCenterPluginAnswerCount();
// The platform signs the player out (playerDidLogOut), as when the account leaves the device.
void PostGameCenterPlayerLogOut();
