// The plug-in's calls over the settings record, the store and the request log, and the answers they post.
#include "StandIns/GameCenterPlugin/GameCenterPlugin.h"

#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/GameCode/MessagesByName.h"
#include "StandIns/GameCenterPlugin/GameCenterPluginSettings.h"
#include "StandIns/GameCenterPlugin/GameCenterStore.h"
#include "StandIns/GameCenterPlugin/GameKitSurface.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

namespace GameCenterPluginCpp
{
// One message for the receiver object, kept while answers are held. It owns its strings because
// the JSON buffers they come from end with the call that made them.
struct Answer
{
    std::string notification;
    std::string text;
};

// All the state behind both surfaces: the plug-in calls that answer by message and the GameKit
// calls that answer through completions. Because they share it, a player signed in through one is
// signed in for the other, and both write to the same store and request log.
struct State
{
    GameCenterPluginSettings settings;
    GameCenterStore store;
    std::string storePath;
    std::vector<std::string> requests;
    std::vector<Answer> held;
    // The player the last sign-in signed in; empty: nobody.
    std::string signedInPlayer;
    // Means something only while signedInPlayer is set.
    std::string signedInAlias;
    bool loginScreenAllowed = false;
    // How many of the plug-in's coming achievement loads still answer with an empty list.
    int emptyAnswersLeft = 0;
    // The game kit's held completions with their labels, in holding order.
    std::vector<std::pair<std::string, std::function<void()>>> heldKit;
    // The delegate of the game-service view on screen; empty: none is shown.
    std::function<void()> viewDelegate;
    // Kept apart from viewDelegate: finishing a view clears the delegate, dismissing it clears
    // this.
    std::optional<GameKit::ShownView> shownView;
};

// Takes the settings as an argument because StartState calls it while Plugin's static is still
// being made. Going through Plugin here would enter that initialisation again.
std::string StorePathFor(const GameCenterPluginSettings& settings)
{
    if (!settings.storeFile.empty())
        return settings.storeFile;
    return std::string(LibraryFolderPath()) + "/GameCenterStore.json";
}

// The defaults, with the store read from its file in the Library folder: the player's progress is there
// from the plug-in's first use on, as at the start of the application.
State StartState()
{
    State state;
    state.storePath = StorePathFor(state.settings);
    state.store.Open(state.storePath);
    return state;
}

// Made on the first call, so whichever function runs first also opens the store.
State& Plugin()
{
    static State s_State = StartState();
    return s_State;
}

// Holding is decided when the answer is posted: one already held stays held until it is released,
// even if the setting changes in between.
void Post(const char* notification, std::string text)
{
    State& state = Plugin();
    if (state.settings.holdAnswers)
        state.held.push_back({notification, std::move(text)});
    else
        PostMessageToObject(kGameCenterPluginReceiverObject, notification, text.c_str());
}

// The shortest text that reads back as the same float: 50.0f gives 50 and 33.3f gives 33.3. It
// never needs the full 32 characters, so the result code is not looked at. to_chars writes no
// terminator, hence the end pointer.
std::string NumberText(float value)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, written.ptr);
}

// Achievements and leaderboards share this one list, so an identifier used for both fails for
// both.
bool IsFailing(const std::string& identifier)
{
    const std::vector<std::string>& failing = Plugin().settings.failingReports;
    return std::find(failing.begin(), failing.end(), identifier) != failing.end();
}

} // namespace GameCenterPluginCpp

using GameCenterPluginCpp::Plugin;

void GameCenterPluginSetShouldShowLoginScreenIfNotAuthenticated(bool show)
{
    Plugin().loginScreenAllowed = show;
}

// Copies the player out of the settings, so a player changed there counts only from the next
// sign-in. An empty player id signs out whoever was signed in, and if there is no error text
// either, nothing is posted at all.
void GameCenterPluginAuthenticateLocalPlayer()
{
    GameCenterPluginCpp::State& state = Plugin();
    state.requests.emplace_back("authenticate");
    state.signedInPlayer = state.settings.playerId;
    state.signedInAlias = state.settings.playerAlias;
    if (!state.signedInPlayer.empty())
        GameCenterPluginCpp::Post(GameCenterNotifications::kPlayerDidAuthenticate, "");
    else if (!state.settings.authenticationError.empty())
        GameCenterPluginCpp::Post(GameCenterNotifications::kPlayerAuthenticationFailed,
                                  state.settings.authenticationError);
}

bool GameCenterPluginIsPlayerAuthenticated()
{
    return !Plugin().signedInPlayer.empty();
}

std::string GameCenterPluginPlayerId()
{
    return Plugin().signedInPlayer;
}

// The player is checked because a sign-in with an empty id may still have copied an alias.
std::string GameCenterPluginPlayerAlias()
{
    return Plugin().signedInPlayer.empty() ? std::string() : Plugin().signedInAlias;
}

// Needs no signed-in player, unlike the achievement load. A metadata error replaces the whole
// list.
void GameCenterPluginRetrieveAchievementMetadata()
{
    GameCenterPluginCpp::State& state = Plugin();
    state.requests.emplace_back("load metadata");
    if (!state.settings.metadataError.empty())
    {
        GameCenterPluginCpp::Post(GameCenterNotifications::kRetrieveAchievementsMetaDataDidFail,
                                  state.settings.metadataError);
        return;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    for (const GameCenterAchievementDescription& description : state.settings.achievements)
    {
        writer.StartObject();
        writer.Key("identifier");
        writer.String(description.identifier.c_str(), static_cast<rapidjson::SizeType>(description.identifier.size()));
        writer.Key("title");
        writer.String(description.title.c_str(), static_cast<rapidjson::SizeType>(description.title.size()));
        writer.EndObject();
    }
    writer.EndArray();
    // Post takes its text as a std::string, so the JSON is copied before the buffer goes.
    GameCenterPluginCpp::Post(GameCenterNotifications::kAchievementMetadataDidLoad, buffer.GetString());
}

void GameCenterPluginGetAchievements()
{
    GameCenterPluginCpp::State& state = Plugin();
    state.requests.emplace_back("load achievements");
    if (state.signedInPlayer.empty())
    {
        GameCenterPluginCpp::Post(GameCenterNotifications::kLoadAchievementsDidFail,
                                  "The local player is not signed in.");
        return;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    // Counted only after the sign-in check, so a refused load does not use one up. With 2 in the
    // settings, the first two loads answer [] and the third gives the stored progress.
    const bool empty = state.emptyAnswersLeft > 0;
    if (empty)
        --state.emptyAnswersLeft;
    const auto& players = state.store.Players();
    // A player without an entry in the store gets an empty list, not a failure.
    if (auto player = players.find(state.signedInPlayer); !empty && player != players.end())
        for (const auto& [identifier, percent] : player->second.achievements)
        {
            writer.StartObject();
            writer.Key("identifier");
            writer.String(identifier.c_str(), static_cast<rapidjson::SizeType>(identifier.size()));
            writer.Key("completed");
            // Derived from the percentage: 100 counts as completed, 99.9 does not.
            writer.Bool(percent >= 100.0f);
            writer.Key("percentComplete");
            writer.Double(static_cast<double>(percent));
            writer.EndObject();
        }
    writer.EndArray();
    GameCenterPluginCpp::Post(GameCenterNotifications::kAchievementsDidLoad, buffer.GetString());
}

void GameCenterPluginReportAchievement(const std::string& identifier, float percentComplete)
{
    GameCenterPluginCpp::State& state = Plugin();
    // Logged before any check, so refused reports appear in the request log too.
    state.requests.push_back("report " + identifier + " " + GameCenterPluginCpp::NumberText(percentComplete));
    // A failure leaves the store untouched. Either answer carries only the identifier, which is
    // all the receiver has to match it to its report.
    if (state.signedInPlayer.empty() || GameCenterPluginCpp::IsFailing(identifier))
    {
        GameCenterPluginCpp::Post(GameCenterNotifications::kReportAchievementDidFail, identifier);
        return;
    }
    state.store.ReportProgress(state.signedInPlayer, identifier, percentComplete);
    GameCenterPluginCpp::Post(GameCenterNotifications::kReportAchievementDidFinish, identifier);
}

// Works like the achievement report, with the leaderboard as the identifier. The unnamed second
// argument is ignored.
void GameCenterPluginReportScore(int64_t score, int64_t, const std::string& leaderboard)
{
    GameCenterPluginCpp::State& state = Plugin();
    state.requests.push_back("score " + leaderboard + " " + std::to_string(score));
    if (state.signedInPlayer.empty() || GameCenterPluginCpp::IsFailing(leaderboard))
    {
        GameCenterPluginCpp::Post(GameCenterNotifications::kReportScoreDidFail, leaderboard);
        return;
    }
    state.store.ReportScore(state.signedInPlayer, leaderboard, score);
    GameCenterPluginCpp::Post(GameCenterNotifications::kReportScoreDidFinish, leaderboard);
}

// Posts no answer in either case. With nobody signed in, the request is logged and nothing else
// happens.
void GameCenterPluginResetAchievements()
{
    GameCenterPluginCpp::State& state = Plugin();
    state.requests.emplace_back("reset achievements");
    if (!state.signedInPlayer.empty())
        state.store.ResetProgress(state.signedInPlayer);
}

// Only logs the request. It sets no shown view and no delegate, as PresentGameCenterView does.
void GameCenterPluginShowAchievements()
{
    Plugin().requests.emplace_back("show achievements");
}

void GameCenterPluginShowLeaderboards()
{
    Plugin().requests.emplace_back("show leaderboards");
}

// Signs the player out, so a test has to authenticate again after changing settings. Held answers,
// held completions and the request log stay as they are.
void SetGameCenterPluginSettings(const GameCenterPluginSettings& settings)
{
    GameCenterPluginCpp::State& state = Plugin();
    state.settings = settings;
    state.signedInPlayer.clear();
    state.signedInAlias.clear();
    // The countdown starts anew with each settings record, even an identical one.
    state.emptyAnswersLeft = settings.emptyAchievementAnswers;
    // GameKitImagePath derives its folder from this path, so a new store file moves the images as
    // well.
    state.storePath = GameCenterPluginCpp::StorePathFor(settings);
    state.store.Open(state.storePath);
}

// Held answers and completions are dropped without being sent or run. The settings go last,
// through the usual setter, which also signs the player out and opens the store at the default
// path.
void ResetGameCenterPluginSettings()
{
    GameCenterPluginCpp::State& state = Plugin();
    state.held.clear();
    state.heldKit.clear();
    state.viewDelegate = nullptr;
    state.shownView.reset();
    state.requests.clear();
    state.loginScreenAllowed = false;
    SetGameCenterPluginSettings(GameCenterPluginSettings{});
}

// Refers to the live record, so later changes show through it.
const GameCenterPluginSettings& GetGameCenterPluginSettings()
{
    return Plugin().settings;
}

// Does not sign anyone in; the next authentication picks the player up.
void SetGameCenterPluginPlayer(const std::string& id, const std::string& alias)
{
    Plugin().settings.playerId = id;
    Plugin().settings.playerAlias = alias;
}

std::string GetGameCenterStorePath()
{
    return Plugin().storePath;
}

// Writes straight to the store, past the sign-in check, the failing list and the request log, so a
// test can prepare progress for any player.
void StoreGameCenterProgress(const std::string& playerId, const std::string& identifier, float percent)
{
    Plugin().store.ReportProgress(playerId, identifier, percent);
}

float GetGameCenterStoredProgress(const std::string& playerId, const std::string& identifier)
{
    return Plugin().store.Progress(playerId, identifier);
}

bool IsGameCenterLoginScreenAllowed()
{
    return Plugin().loginScreenAllowed;
}

const std::vector<std::string>& GetGameCenterPluginRequests()
{
    return Plugin().requests;
}

void ClearGameCenterPluginRequests()
{
    Plugin().requests.clear();
}

void ReleaseGameCenterPluginAnswers(std::string_view notification)
{
    std::vector<GameCenterPluginCpp::Answer>& held = Plugin().held;
    std::vector<GameCenterPluginCpp::Answer> kept;
    for (GameCenterPluginCpp::Answer& answer : held)
        if (notification.empty() || answer.notification == notification)
            PostMessageToObject(kGameCenterPluginReceiverObject, answer.notification.c_str(), answer.text.c_str());
        else
            kept.push_back(std::move(answer));
    held = std::move(kept);
}

size_t GetHeldGameCenterPluginAnswerCount()
{
    return Plugin().held.size();
}

// The player is gone at once, even when the message about it is held. The settings keep the player
// id, so the next authentication signs the same player in again.
void PostGameCenterPlayerLogOut()
{
    GameCenterPluginCpp::State& state = Plugin();
    state.signedInPlayer.clear();
    state.signedInAlias.clear();
    GameCenterPluginCpp::Post(GameCenterNotifications::kPlayerDidLogOut, "");
}

namespace GameCenterPluginCpp
{
// Runs the completion now, or holds it under its label for a slow kit.
void Complete(std::string label, std::function<void()> completion)
{
    // Holding is decided when the request is made, but the completion's own work waits until it
    // runs. A held request therefore answers from the settings, sign-in and store as they are at
    // release.
    State& state = Plugin();
    if (state.settings.holdKitCompletions)
        state.heldKit.emplace_back(std::move(label), std::move(completion));
    else
        completion();
}

// The name has to match an entry in the settings exactly, such as "load friends". An empty Error
// means success.
GameKit::Error FailureOf(const char* call)
{
    const std::vector<std::string>& failing = Plugin().settings.failingKitCalls;
    return std::find(failing.begin(), failing.end(), call) != failing.end() ? GameKit::Error(kGameKitFailureText)
                                                                            : GameKit::Error();
}

// Kept apart from the float form because the type changes the text: 33.3f widened to double would
// come out as 33.29999923706055. The longest shortest form of a double has 24 characters, which
// fits.
std::string DoubleText(double value)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, written.ptr);
}

// The known players: the signed-in one, then friends, then the others.
std::vector<GameKit::Player> KnownPlayers()
{
    // The order matters for an id listed twice: LoadPlayers takes the first match, so the
    // signed-in player's own alias wins.
    State& state = Plugin();
    std::vector<GameKit::Player> known;
    if (!state.signedInPlayer.empty())
        known.push_back({state.signedInPlayer, state.signedInAlias});
    for (const GameCenterPlayer& player : state.settings.friends)
        known.push_back({player.id, player.alias});
    for (const GameCenterPlayer& player : state.settings.players)
        known.push_back({player.id, player.alias});
    return known;
}

// Looks only at the friends in the settings, so the signed-in player is not a friend here and
// LoadScores checks for that player separately.
bool IsFriend(const std::string& id)
{
    const std::vector<GameCenterPlayer>& friends = Plugin().settings.friends;
    return std::any_of(friends.begin(), friends.end(), [&](const GameCenterPlayer& one) { return one.id == id; });
}

// The file's bytes; empty when it cannot be read.
GameKit::ImageData ReadImage(const std::string& name)
{
    std::ifstream file(GameKitImagePath(name), std::ios::binary);
    if (!file)
        return {};
    // Stream buffer iterators skip no whitespace, so the bytes arrive unchanged.
    return GameKit::ImageData(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void LoadImageNamed(const std::string& label, const std::string& name,
                    std::function<void(GameKit::ImageData, const GameKit::Error&)> completion)
{
    // The name is captured by copy because the caller's string may be gone when a held completion
    // runs. The file is read only then, so it can still be put in place while the request is held.
    Complete(label, [name, completion = std::move(completion)] {
        GameKit::ImageData png = ReadImage(name);
        // Has to be worked out before the bytes are moved away. An empty file counts as a failed
        // load, just like a missing one.
        const GameKit::Error error = png.empty() ? GameKit::Error("The image could not be loaded.") : GameKit::Error();
        completion(std::move(png), error);
    });
}

// Points into the settings record, so use the result before the settings are replaced.
const GameCenterAchievementDescription* FindDescription(const std::string& identifier)
{
    for (const GameCenterAchievementDescription& description : Plugin().settings.achievements)
        if (description.identifier == identifier)
            return &description;
    return nullptr;
}
} // namespace GameCenterPluginCpp

// Gives the picture's path beside the store file, with the name reduced to ASCII letters, digits,
// '-' and '.'. So "first/win 1" becomes first_win_1.png, and names that differ only in replaced
// characters share one picture.
std::string GameKitImagePath(const std::string& name)
{
    std::string file;
    for (const char c : name)
    {
        // Works byte by byte, so a character of two bytes in UTF-8 becomes two underscores.
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.';
        file += kept ? c : '_';
    }
    // A name made only of dots would leave the folder.
    if (file.find_first_not_of('.') == std::string::npos)
        file = std::string(file.size(), '_');
    const std::filesystem::path folder = std::filesystem::path(Plugin().storePath).parent_path();
    return (folder / (file + ".png")).string();
}

// In holding order, so a label's position is the index ReleaseGameKitCompletion takes.
std::vector<std::string> GetHeldGameKitCompletions()
{
    std::vector<std::string> labels;
    for (const auto& held : Plugin().heldKit)
        labels.push_back(held.first);
    return labels;
}

// Releasing one moves the later ones down: after index 0 of three is released, the old index 1 is
// the new 0. An index past the end runs nothing and gives false.
bool ReleaseGameKitCompletion(size_t index)
{
    auto& held = Plugin().heldKit;
    if (index >= held.size())
        return false;
    // Moved out and erased before it runs, because a completion may make another request that adds
    // to this list, and the reference into it would no longer hold.
    std::function<void()> completion = std::move(held[index].second);
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(index));
    completion();
    return true;
}

// Plays the player closing the view. The shown view stays recorded until DismissGameCenterView is
// called.
bool FinishGameCenterView()
{
    std::function<void()> delegate = std::move(Plugin().viewDelegate);
    // A moved-from std::function has no specified content, so it is emptied explicitly. This comes
    // before the call so that the delegate can present another view whose delegate is kept.
    Plugin().viewDelegate = nullptr;
    if (!delegate)
        return false;
    delegate();
    return true;
}

void ReleaseGameKitCompletions()
{
    // Always takes the first, so completions run in holding order. Those held by a running
    // completion are released too, since the loop ends only when the list is empty.
    while (ReleaseGameKitCompletion(0))
    {
    }
}

namespace GameKit
{
using GameCenterPluginCpp::Complete;
using GameCenterPluginCpp::FailureOf;

// Only reports the setting; the other GameKit functions here do not consult it.
bool IsAvailable()
{
    return !Plugin().settings.gameKitMissing;
}

bool LocalPlayerIsAuthenticated()
{
    return GameCenterPluginIsPlayerAuthenticated();
}

std::string LocalPlayerId()
{
    return GameCenterPluginPlayerId();
}

std::string LocalPlayerAlias()
{
    return GameCenterPluginPlayerAlias();
}

// Says no while nobody is signed in, whatever the settings hold.
bool LocalPlayerIsUnderage()
{
    return LocalPlayerIsAuthenticated() && Plugin().settings.underage;
}

// Calls the handler before returning, and never holds it or keeps it for later. It runs once with
// the outcome, or twice when the settings ask for a sign-in view and nobody is signed in yet:
// first with true for the view, then with false for the outcome.
void SetAuthenticateHandler(std::function<void(bool signInView, const Error& error)> handler)
{
    GameCenterPluginCpp::State& state = Plugin();
    state.requests.emplace_back("authenticate");
    if (state.settings.signInView && state.signedInPlayer.empty())
        handler(true, Error());
    state.signedInPlayer = state.settings.playerId;
    state.signedInAlias = state.settings.playerAlias;
    // With no player and no error text the handler gets an empty error, so it has to ask whether
    // the player is authenticated to tell the two outcomes apart.
    handler(false, state.signedInPlayer.empty() ? state.settings.authenticationError : Error());
}

// Logged at once, answered through Complete, as the other loads here are. It asks for no signed-in
// player, and a failure comes with an empty list.
void LoadFriends(std::function<void(std::vector<Player> friends, const Error& error)> completion)
{
    Plugin().requests.emplace_back("load friends");
    Complete("friends", [completion = std::move(completion)] {
        const Error error = FailureOf("load friends");
        std::vector<Player> friends;
        if (error.empty())
            for (const GameCenterPlayer& player : Plugin().settings.friends)
                friends.push_back({player.id, player.alias});
        completion(std::move(friends), error);
    });
}

void LoadPlayers(const std::vector<std::string>& playerIds,
                 std::function<void(std::vector<Player> players, const Error& error)> completion)
{
    std::string joined;
    // Ids are joined by commas, so asking for a and b logs "load players a,b".
    for (const std::string& id : playerIds)
        joined += (joined.empty() ? "" : ",") + id;
    Plugin().requests.push_back("load players " + joined);
    Complete("players", [playerIds, completion = std::move(completion)] {
        const Error error = FailureOf("load players");
        std::vector<Player> found;
        const std::vector<Player> known = GameCenterPluginCpp::KnownPlayers();
        if (error.empty())
            for (const std::string& id : playerIds)
            {
                // Results follow the order of the ids asked for. Unknown ids are left out without
                // an error, so the list can be shorter than the request.
                auto player = std::find_if(known.begin(), known.end(), [&](const Player& one) { return one.playerId == id; });
                if (player != known.end())
                    found.push_back(*player);
            }
        completion(std::move(found), error);
    });
}

// The list of failing kit calls has no effect here; the load fails only when the picture file is
// missing or empty.
void LoadPhoto(const std::string& playerId, std::function<void(ImageData png, const Error& error)> completion)
{
    Plugin().requests.push_back("load photo " + playerId);
    GameCenterPluginCpp::LoadImageNamed("photo " + playerId, playerId, std::move(completion));
}

void LoadAchievementDescriptions(
    std::function<void(std::vector<AchievementDescription> descriptions, const Error& error)> completion)
{
    Plugin().requests.emplace_back("load descriptions");
    Complete("descriptions", [completion = std::move(completion)] {
        const GameCenterPluginSettings& settings = Plugin().settings;
        // A failing kit call comes first, then the metadata error that the plug-in's own metadata
        // request also reports.
        Error error = FailureOf("load descriptions");
        if (error.empty())
            error = settings.metadataError;
        std::vector<AchievementDescription> descriptions;
        if (error.empty())
            for (const GameCenterAchievementDescription& one : settings.achievements)
                descriptions.push_back({one.identifier, one.title, one.achievedDescription, one.unachievedDescription,
                                        one.hidden, one.points});
        completion(std::move(descriptions), error);
    });
}

// Uses the same folder and naming as the photos, so a player and an achievement with the same
// identifier share one picture.
void LoadAchievementImage(const std::string& identifier, std::function<void(ImageData png, const Error& error)> completion)
{
    Plugin().requests.push_back("load image " + identifier);
    GameCenterPluginCpp::LoadImageNamed("image " + identifier, identifier, std::move(completion));
}

// Reads the same stored progress as the plug-in's load, but takes no notice of the empty answers
// still to give.
void LoadAchievements(std::function<void(std::vector<Achievement> achievements, const Error& error)> completion)
{
    Plugin().requests.emplace_back("load achievements");
    Complete("achievements", [completion = std::move(completion)] {
        GameCenterPluginCpp::State& state = Plugin();
        Error error = FailureOf("load achievements");
        // Checked when the completion runs, so signing out while the request is held makes it
        // fail.
        if (error.empty() && state.signedInPlayer.empty())
            error = "The local player is not signed in.";
        std::vector<Achievement> achievements;
        const auto& players = state.store.Players();
        if (auto player = players.find(state.signedInPlayer); error.empty() && player != players.end())
            for (const auto& [identifier, percent] : player->second.achievements)
            {
                const GameCenterAchievementDescription* description = GameCenterPluginCpp::FindDescription(identifier);
                Achievement one;
                one.identifier = identifier;
                one.percentComplete = static_cast<double>(percent);
                one.completed = percent >= 100.0f;
                // Progress may be stored for an achievement the settings do not describe; it
                // counts as not hidden.
                one.hidden = description != nullptr && description->hidden;
                achievements.push_back(one);
            }
        completion(std::move(achievements), error);
    });
}

void ReportAchievements(const std::vector<Achievement>& achievements, std::function<void(const Error& error)> completion)
{
    GameCenterPluginCpp::State& state = Plugin();
    // One log line for each achievement, before any outcome is known, such as "report first 50
    // banner".
    for (const Achievement& one : achievements)
        state.requests.push_back("report " + one.identifier + " " + GameCenterPluginCpp::DoubleText(one.percentComplete) +
                                 (one.showsCompletionBanner ? " banner" : ""));
    Complete("report", [achievements, completion = std::move(completion)] {
        GameCenterPluginCpp::State& state = Plugin();
        Error error = state.signedInPlayer.empty() ? Error("The local player is not signed in.") : Error();
        // All or nothing: if one of two achievements is on the failing list, neither is stored.
        // That is why this loop finishes before the first write.
        for (const Achievement& one : achievements)
            if (error.empty() && GameCenterPluginCpp::IsFailing(one.identifier))
                error = kGameKitFailureText;
        if (error.empty())
            for (const Achievement& one : achievements)
                state.store.ReportProgress(state.signedInPlayer, one.identifier, static_cast<float>(one.percentComplete));
        completion(error);
    });
}

// Answers through the completion, unlike the plug-in's own reset, and reports an error when nobody
// is signed in.
void ResetAchievements(std::function<void(const Error& error)> completion)
{
    Plugin().requests.emplace_back("reset achievements");
    Complete("reset", [completion = std::move(completion)] {
        GameCenterPluginCpp::State& state = Plugin();
        Error error = FailureOf("reset achievements");
        if (error.empty() && state.signedInPlayer.empty())
            error = "The local player is not signed in.";
        if (error.empty())
            state.store.ResetProgress(state.signedInPlayer);
        completion(error);
    });
}

void ReportScores(const std::vector<Score>& scores, std::function<void(const Error& error)> completion)
{
    GameCenterPluginCpp::State& state = Plugin();
    for (const Score& one : scores)
        state.requests.push_back("score " + one.leaderboard + " " + std::to_string(one.value));
    // The scores are copied into the completion because the caller's list may be gone by the time
    // it runs.
    Complete("score", [scores, completion = std::move(completion)] {
        GameCenterPluginCpp::State& state = Plugin();
        Error error = state.signedInPlayer.empty() ? Error("The local player is not signed in.") : Error();
        // As with achievements, one failing leaderboard keeps the whole batch out of the store.
        for (const Score& one : scores)
            if (error.empty() && GameCenterPluginCpp::IsFailing(one.leaderboard))
                error = kGameKitFailureText;
        if (error.empty())
            for (const Score& one : scores)
                state.store.ReportScore(state.signedInPlayer, one.leaderboard, one.value);
        completion(error);
    });
}

// Builds the leaderboard from the store in steps: pick the players, sort, rank, then cut out the
// range asked for. The time scope is only logged and does not narrow the scores.
void LoadScores(const LeaderboardQuery& query, std::function<void(LeaderboardResult result, const Error& error)> completion)
{
    Plugin().requests.push_back("load scores " + query.identifier + " " + std::to_string(query.rangeStart) + " " +
                                std::to_string(query.rangeLength) + " " + std::to_string(query.timeScope) + " " +
                                std::to_string(static_cast<int32_t>(query.playerScope)));
    Complete("scores " + query.identifier, [query, completion = std::move(completion)] {
        GameCenterPluginCpp::State& state = Plugin();
        LeaderboardResult result;
        // The identifier stands in when the settings hold no title for it. If they hold several,
        // the last one wins.
        result.title = query.identifier;
        for (const auto& [identifier, title] : state.settings.leaderboardTitles)
            if (identifier == query.identifier)
                result.title = title;
        const Error error = FailureOf("load scores");
        if (!error.empty())
        {
            completion(LeaderboardResult(), error);
            return;
        }
        std::vector<Score> all;
        for (const auto& [id, player] : state.store.Players())
        {
            auto score = player.scores.find(query.identifier);
            if (score == player.scores.end())
                continue;
            // A scope other than Global covers the signed-in player and friends.
            const bool inScope = query.playerScope == PlayerScope::Global || id == state.signedInPlayer ||
                                 GameCenterPluginCpp::IsFriend(id);
            // An empty list of ids means no filter.
            const bool inFilter = query.playerIds.empty() ||
                                  std::find(query.playerIds.begin(), query.playerIds.end(), id) != query.playerIds.end();
            if (inScope && inFilter)
                all.push_back({query.identifier, id, score->second, std::to_string(score->second), 0, 0});
        }
        // Highest first. The stable sort leaves equal scores in the store's order, so a result
        // does not change between calls.
        std::stable_sort(all.begin(), all.end(), [](const Score& a, const Score& b) { return a.value > b.value; });
        for (size_t i = 0; i < all.size(); ++i)
        {
            // Ranks start at 1 and are not shared: 300, 200 and 200 get 1, 2 and 3. They count
            // only the players picked above, so a friend's rank can differ from the global one.
            all[i].rank = static_cast<int32_t>(i) + 1;
            if (all[i].playerId == state.signedInPlayer)
            {
                // Set before the range check, so the player's own score is returned even when its
                // rank lies outside the range.
                result.hasLocalPlayerScore = true;
                result.localPlayerScore = all[i];
            }
            // The end is exclusive: start 2 and length 3 give ranks 2, 3 and 4. The sum is made in
            // 64 bits so that a large length cannot wrap.
            if (all[i].rank >= query.rangeStart && all[i].rank < int64_t{query.rangeStart} + query.rangeLength)
                result.scores.push_back(all[i]);
        }
        // Counts all the scores picked, not just those in the range, so a caller can tell how far
        // it can page.
        result.maxRange = static_cast<uint32_t>(all.size());
        completion(std::move(result), Error());
    });
}

// Replaces the delegate of an earlier view without calling it. The new one waits for
// FinishGameCenterView.
void PresentGameCenterView(ViewState state, const std::string& leaderboard, int32_t timeScope,
                           std::function<void()> didFinish)
{
    GameCenterPluginCpp::State& plugin = Plugin();
    plugin.viewDelegate = std::move(didFinish);
    plugin.shownView = ShownView{state, leaderboard, timeScope};
    plugin.requests.emplace_back(state == ViewState::Achievements ? "show achievements" : "show leaderboards");
}

std::optional<ShownView> GetShownGameCenterView()
{
    return Plugin().shownView;
}

// Does not call the delegate, and logs the request even when no view is shown.
void DismissGameCenterView()
{
    Plugin().shownView.reset();
    Plugin().requests.emplace_back("dismiss");
}
} // namespace GameKit
