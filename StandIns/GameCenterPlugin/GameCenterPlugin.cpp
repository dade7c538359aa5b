// The plug-in's calls over the settings record, the store and the request log, and the answers they post.
#include "StandIns/GameCenterPlugin/GameCenterPlugin.h"

#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/GameCode/MessagesByName.h"
#include "StandIns/GameCenterPlugin/GameCenterPluginSettings.h"
#include "StandIns/GameCenterPlugin/GameCenterStore.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <utility>

namespace GameCenterPluginCpp
{
struct Answer
{
    std::string notification;
    std::string text;
};

struct State
{
    GameCenterPluginSettings settings;
    GameCenterStore store;
    std::string storePath;
    std::vector<std::string> requests;
    std::vector<Answer> held;
    // The player the last sign-in signed in; empty: nobody.
    std::string signedInPlayer;
    std::string signedInAlias;
    bool loginScreenAllowed = false;
    int emptyAnswersLeft = 0;
};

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

State& Plugin()
{
    static State s_State = StartState();
    return s_State;
}

void Post(const char* notification, std::string text)
{
    State& state = Plugin();
    if (state.settings.holdAnswers)
        state.held.push_back({notification, std::move(text)});
    else
        PostMessageToObject(kGameCenterPluginReceiverObject, notification, text.c_str());
}

std::string NumberText(float value)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, written.ptr);
}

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

std::string GameCenterPluginPlayerAlias()
{
    return Plugin().signedInPlayer.empty() ? std::string() : Plugin().signedInAlias;
}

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
    const bool empty = state.emptyAnswersLeft > 0;
    if (empty)
        --state.emptyAnswersLeft;
    const auto& players = state.store.Players();
    if (auto player = players.find(state.signedInPlayer); !empty && player != players.end())
        for (const auto& [identifier, percent] : player->second.achievements)
        {
            writer.StartObject();
            writer.Key("identifier");
            writer.String(identifier.c_str(), static_cast<rapidjson::SizeType>(identifier.size()));
            writer.Key("completed");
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
    state.requests.push_back("report " + identifier + " " + GameCenterPluginCpp::NumberText(percentComplete));
    if (state.signedInPlayer.empty() || GameCenterPluginCpp::IsFailing(identifier))
    {
        GameCenterPluginCpp::Post(GameCenterNotifications::kReportAchievementDidFail, identifier);
        return;
    }
    state.store.ReportProgress(state.signedInPlayer, identifier, percentComplete);
    GameCenterPluginCpp::Post(GameCenterNotifications::kReportAchievementDidFinish, identifier);
}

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

void GameCenterPluginResetAchievements()
{
    GameCenterPluginCpp::State& state = Plugin();
    state.requests.emplace_back("reset achievements");
    if (!state.signedInPlayer.empty())
        state.store.ResetProgress(state.signedInPlayer);
}

void GameCenterPluginShowAchievements()
{
    Plugin().requests.emplace_back("show achievements");
}

void GameCenterPluginShowLeaderboards()
{
    Plugin().requests.emplace_back("show leaderboards");
}

void SetGameCenterPluginSettings(const GameCenterPluginSettings& settings)
{
    GameCenterPluginCpp::State& state = Plugin();
    state.settings = settings;
    state.signedInPlayer.clear();
    state.signedInAlias.clear();
    state.emptyAnswersLeft = settings.emptyAchievementAnswers;
    state.storePath = GameCenterPluginCpp::StorePathFor(settings);
    state.store.Open(state.storePath);
}

void ResetGameCenterPluginSettings()
{
    GameCenterPluginCpp::State& state = Plugin();
    state.held.clear();
    state.requests.clear();
    state.loginScreenAllowed = false;
    SetGameCenterPluginSettings(GameCenterPluginSettings{});
}

const GameCenterPluginSettings& GetGameCenterPluginSettings()
{
    return Plugin().settings;
}

void SetGameCenterPluginPlayer(const std::string& id, const std::string& alias)
{
    Plugin().settings.playerId = id;
    Plugin().settings.playerAlias = alias;
}

std::string GetGameCenterStorePath()
{
    return Plugin().storePath;
}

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

void PostGameCenterPlayerLogOut()
{
    GameCenterPluginCpp::State& state = Plugin();
    state.signedInPlayer.clear();
    state.signedInAlias.clear();
    GameCenterPluginCpp::Post(GameCenterNotifications::kPlayerDidLogOut, "");
}
