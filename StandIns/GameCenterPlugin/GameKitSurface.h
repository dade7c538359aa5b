#pragma once
// Stands in for the platform's game kit beneath the engine's game-service layer: the local player, friends
// and players by id with photos, achievement descriptions with images, achievements, score reports,
// leaderboard queries and the game-service view, over the plug-in's settings record and store file (one
// player and one set of achievements and scores for plug-in and engine). Photos and images are PNG files
// beside the store: "<player id>.png", "<achievement identifier>.png" (bytes other than letters, digits,
// '-' and '.' as '_'); a missing file is a failed load. Calls answer through their completion, at once or,
// with holdKitCompletions, when the test releases them. Views are only recorded; an empty error text is
// success. Main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace GameKit
{
using Error = std::string;
using ImageData = std::vector<uint8_t>;

struct Player
{
    std::string playerId;
    std::string alias;
};

struct AchievementDescription
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int32_t maximumPoints = 0;
};

struct Achievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool completed = false;
    bool hidden = false;
    bool showsCompletionBanner = false;
    // Seconds since 1970; the store keeps no dates, so loaded achievements carry 0.
    int64_t lastReportedDate = 0;
};

struct Score
{
    std::string leaderboard;
    std::string playerId;
    int64_t value = 0;
    std::string formattedValue;
    int64_t date = 0;
    int32_t rank = 0;
};

// Player scopes and time scopes as the script side numbers them.
enum class PlayerScope : int32_t
{
    Global = 0,
    FriendsOnly = 1,
};
constexpr int32_t kTimeScopeAllTime = 2;

struct LeaderboardQuery
{
    std::string identifier;
    int32_t timeScope = kTimeScopeAllTime;
    PlayerScope playerScope = PlayerScope::Global;
    int32_t rangeStart = 1;
    int32_t rangeLength = 10;
    // Empty: every player of the scope.
    std::vector<std::string> playerIds;
};

struct LeaderboardResult
{
    std::vector<Score> scores;
    bool hasLocalPlayerScore = false;
    Score localPlayerScore;
    // How many scores the leaderboard holds in the query's scopes.
    uint32_t maxRange = 0;
    std::string title;
};

// The view states of the game-service view.
enum class ViewState : int32_t
{
    Leaderboards = 0,
    Achievements = 1,
};

// False when the settings say the kit is missing: the engine then finds none of its classes.
bool IsAvailable();

bool LocalPlayerIsAuthenticated();
// Empty while nobody is signed in.
std::string LocalPlayerId();
std::string LocalPlayerAlias();
bool LocalPlayerIsUnderage();
// Installs the authentication handler, which the kit runs at once: with the settings' signInView and
// nobody signed in, first with a sign-in view, then (the player signed in or declined) without one;
// the error is the settings' authenticationError when nobody signs in.
void SetAuthenticateHandler(std::function<void(bool signInView, const Error& error)> handler);

void LoadFriends(std::function<void(std::vector<Player> friends, const Error& error)> completion);
// The known players (the local player, friends and the settings' players) of these ids, in the ids'
// order; unknown ids are left out.
void LoadPlayers(const std::vector<std::string>& playerIds,
                 std::function<void(std::vector<Player> players, const Error& error)> completion);
void LoadPhoto(const std::string& playerId, std::function<void(ImageData png, const Error& error)> completion);

void LoadAchievementDescriptions(
    std::function<void(std::vector<AchievementDescription> descriptions, const Error& error)> completion);
void LoadAchievementImage(const std::string& identifier,
                          std::function<void(ImageData png, const Error& error)> completion);
// The signed-in player's stored progress.
void LoadAchievements(std::function<void(std::vector<Achievement> achievements, const Error& error)> completion);
// Each achievement's progress kept in the store when higher.
void ReportAchievements(const std::vector<Achievement>& achievements, std::function<void(const Error& error)> completion);
void ResetAchievements(std::function<void(const Error& error)> completion);
void ReportScores(const std::vector<Score>& scores, std::function<void(const Error& error)> completion);
// The store's best scores of every player on that leaderboard, highest first, ranked from 1.
void LoadScores(const LeaderboardQuery& query,
                std::function<void(LeaderboardResult result, const Error& error)> completion);

// Recorded as "show achievements" or "show leaderboards" (with the plug-in's requests); the view shown
// is kept until dismissed. didFinish is the view's delegate: FinishGameCenterView runs it, as when the
// player closes the view.
struct ShownView
{
    ViewState state = ViewState::Leaderboards;
    // Empty: every leaderboard.
    std::string leaderboard;
    int32_t timeScope = kTimeScopeAllTime;
};
void PresentGameCenterView(ViewState state, const std::string& leaderboard, int32_t timeScope,
                           std::function<void()> didFinish);
std::optional<ShownView> GetShownGameCenterView();
// Recorded as "dismiss".
void DismissGameCenterView();
} // namespace GameKit

// The completions held while the settings' holdKitCompletions is set, each labelled by its call:
// "friends", "players", "photo <id>", "descriptions", "image <identifier>", "achievements", "report",
// "reset", "score", "scores <leaderboard>".
std::vector<std::string> GetHeldGameKitCompletions();
// Runs the held completion at that index (in holding order) and drops it; false when there is none.
bool ReleaseGameKitCompletion(size_t index);
// Runs every held completion in order, including those the released ones hold.
void ReleaseGameKitCompletions();
// The player closes the view presented last: its delegate runs once; false when none is shown.
bool FinishGameCenterView();
// The file a player's photo or an achievement's image is read from.
std::string GameKitImagePath(const std::string& name);
