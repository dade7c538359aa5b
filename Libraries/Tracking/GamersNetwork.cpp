#include "Libraries/Tracking/GamersNetwork.h"

#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <string>

namespace OstrevanTracking
{
using System::Collections::Generic::List;

namespace
{
Ref<System::String> Text(const std::string& text)
{
    return System::String::FromUtf8(text);
}

std::string Utf8(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}

std::string Percent(float value)
{
    return ScriptRuntime::FormatSingleToUtf8(value, "");
}

const char* ResultName(int32_t code)
{
    switch (code)
    {
    case GamersNetworkResult::kSuccess:
        return "Success";
    case GamersNetworkResult::kFailed:
        return "Failed";
    case GamersNetworkResult::kNotAvailable:
        return "NotAvailable";
    default:
        return "another code";
    }
}

template <class Entry> Ref<Entry> FindById(const Ref<List<Entry>>& entries, const Ref<System::String>& id, const char* kind)
{
    if (entries)
        for (int32_t i = 0; i < entries->Count(); ++i)
            if (Ref<Entry> entry = (*entries)[i]; entry && System::String::Equals(entry->id.Get(), id.Get()))
                return entry;
    QuarnEngine::Debug::LogError(Text(std::string("Game service: no ") + kind + " \"" + Utf8(id) + "\""));
    return Ref<Entry>();
}

Ref<GamersNetwork> Manager()
{
    return GamersNetwork::get_Instance();
}
} // namespace

void GamersNetwork::Ctor()
{
    leaderboards = ScriptRuntime::New<List<GamersNetworkLeaderboard>>();
    achievements = ScriptRuntime::New<List<GamersNetworkAchievement>>();
}

void GamersNetwork::Connect()
{
    if (Ref<GamersNetwork> manager = Manager())
        manager->ConnectBackend();
}

int32_t GamersNetwork::ReportProgress(Ref<System::String> id, float percent)
{
    Ref<GamersNetwork> manager = Manager();
    if (!manager)
        return GamersNetworkResult::kFailed;
    Ref<GamersNetworkAchievement> achievement = manager->FindAchievement(id);
    if (!achievement)
    {
        QuarnEngine::Debug::LogError(Text("Game service: progress of \"" + Utf8(id) + "\" not reported"));
        return GamersNetworkResult::kFailed;
    }
    return manager->ReportProgress(achievement, percent);
}

int32_t GamersNetwork::ShowAchievementsUI()
{
    Ref<GamersNetwork> manager = Manager();
    if (!manager || !manager->backend)
        return GamersNetworkResult::kFailed;
    manager->LogVerbose(Text("Game service: show achievements"));
    if (!manager->EnsureConnected())
        return GamersNetworkResult::kFailed;
    return manager->backend->ShowAchievementsUI();
}

int32_t GamersNetwork::ShowLeaderboardUI(Ref<System::String> id)
{
    Ref<GamersNetwork> manager = Manager();
    if (!manager || !manager->backend)
        return GamersNetworkResult::kFailed;
    manager->LogVerbose(Text("Game service: show leaderboard \"" + Utf8(id) + "\""));
    if (!manager->EnsureConnected())
        return GamersNetworkResult::kFailed;
    if (!id || id->GetLength() == 0)
        return manager->backend->ShowLeaderboardUI(Ref<GamersNetworkLeaderboard>());
    Ref<GamersNetworkLeaderboard> leaderboard = FindById(manager->leaderboards, id, "leaderboard");
    if (!leaderboard)
    {
        QuarnEngine::Debug::LogWarning(Text("Game service: leaderboard \"" + Utf8(id) + "\" not shown"));
        return GamersNetworkResult::kFailed;
    }
    return manager->backend->ShowLeaderboardUI(leaderboard);
}

int32_t GamersNetwork::RefreshSignIn()
{
    Ref<GamersNetwork> manager = Manager();
    if (!manager || !manager->backend)
        return GamersNetworkResult::kFailed;
    manager->backend->RefreshSignIn();
    return GamersNetworkResult::kSuccess;
}

int32_t GamersNetwork::ShowServiceUI()
{
    Ref<GamersNetwork> manager = Manager();
    if (!manager || !manager->backend)
        return GamersNetworkResult::kFailed;
    manager->LogVerbose(Text("Game service: show the service's screen"));
    return manager->backend->ShowLeaderboardUI(Ref<GamersNetworkLeaderboard>());
}

int32_t GamersNetwork::ConnectBackend()
{
    if (disabled)
        return GamersNetworkResult::kSuccess;
    if (connected && signedIn)
        return GamersNetworkResult::kSuccess;
    if (connected && backend)
    {
        backend->Disconnect();
        backend = Ref<IGamersNetworkImplementation>();
    }
    if (int32_t created = CreateBackend(); created != GamersNetworkResult::kSuccess)
        return created;
    int32_t result = backend->Connect(Ref<GamersNetwork>(this));
    if (result != GamersNetworkResult::kSuccess)
        connectFailed = true;
    else
        connected = true;
    LogVerbose(Text(std::string("Game service: connect ") + ResultName(result)));
    return result;
}

bool GamersNetwork::EnsureConnected()
{
    if (disabled)
        return false;
    if (connected)
        return true;
    if (connectFailed)
        return false;
    ConnectBackend();
    return !connectFailed;
}

bool GamersNetwork::IsSignedIn()
{
    if (!connected)
        return false;
    if (signedIn)
        return true;
    LogVerbose(Text("Game service: the player is not signed in"));
    return false;
}

Ref<GamersNetworkAchievement> GamersNetwork::FindAchievement(Ref<System::String> id)
{
    return FindById(achievements, id, "achievement");
}

Ref<GamersNetworkLeaderboard> GamersNetwork::FindLeaderboard(Ref<System::String> id)
{
    return FindById(leaderboards, id, "leaderboard");
}

int32_t GamersNetwork::ReportProgress(Ref<GamersNetworkAchievement> achievement, float percent)
{
    return SendProgress(achievement, percent, achievement->get_Progress());
}

int32_t GamersNetwork::SendProgress(Ref<GamersNetworkAchievement> achievement, float percent, float known)
{
    if (!backend)
    {
        // The shown progress follows the report even without a service.
        if (percent > known)
            achievement->inFlight = percent;
        return GamersNetworkResult::kFailed;
    }
    if (!EnsureConnected())
        return GamersNetworkResult::kFailed;
    if (!IsSignedIn() || achievementLoadState != AchievementLoadStates::kLoaded)
    {
        // Nobody signed in on the platform: the value is dropped.
        if (backend->IsSignedIn())
            achievement->pending = percent;
        return GamersNetworkResult::kSuccess;
    }
    if (!(percent > known))
    {
        LogVerbose(Text("Game service: " + Percent(percent) + " of \"" + Utf8(achievement->id) + "\" not above " +
                        Percent(known)));
        return GamersNetworkResult::kSuccess;
    }
    LogVerbose(Text("Game service: report \"" + Utf8(achievement->id) + "\" " + Percent(percent) + " (was " +
                    Percent(known) + ")"));
    achievement->inFlight = percent;
    achievement->pending = -1.0f;
    return backend->ReportProgress(achievement, percent);
}

void GamersNetwork::FlushPendingProgress()
{
    for (int32_t i = 0; i < achievements->Count(); ++i)
        if (Ref<GamersNetworkAchievement> achievement = (*achievements)[i]; achievement && achievement->pending >= 0.0f)
            SendProgress(achievement, achievement->pending, achievement->get_SentProgress());
}

void GamersNetwork::OnSignedIn()
{
    LogVerbose(Text("Game service: signed in"));
    if (signedIn)
        return;
    signedIn = true;
    achievementLoadState = AchievementLoadStates::kLoading;
    if (backend)
        backend->LoadAchievements();
    if (onSignedIn)
        onSignedIn->Invoke();
}

void GamersNetwork::OnSignedOut()
{
    LogVerbose(Text("Game service: signed out"));
    signedIn = false;
    if (onSignedOut)
        onSignedOut->Invoke();
}

void GamersNetwork::OnAchievementReported(Ref<System::String> id)
{
    Ref<GamersNetworkAchievement> achievement = FindAchievement(id);
    if (!achievement)
        return;
    LogVerbose(Text("Game service: \"" + Utf8(id) + "\" confirmed"));
    achievement->confirmed = achievement->inFlight;
    achievement->pending = -1.0f;
    achievement->inFlight = -1.0f;
}

void GamersNetwork::OnAchievementReportFailed(Ref<System::String> id)
{
    Ref<GamersNetworkAchievement> achievement = FindAchievement(id);
    if (!achievement)
        return;
    QuarnEngine::Debug::LogWarning(Text("Game service: the report of \"" + Utf8(id) + "\" failed"));
    if (backend && backend->IsSignedIn())
        achievement->pending = achievement->inFlight;
    achievement->inFlight = -1.0f;
}

void GamersNetwork::OnAchievementsLoaded(Ref<List<AchievementProgress>> loaded)
{
    int32_t count = loaded ? loaded->Count() : 0;
    LogVerbose(Text("Game service: " + std::to_string(count) + " achievements loaded"));
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<AchievementProgress> item = (*loaded)[i];
        Ref<GamersNetworkAchievement> found;
        for (int32_t j = 0; j < achievements->Count() && !found; ++j)
            if (System::String::Equals((*achievements)[j]->id.Get(), item->platformId.Get()))
                found = (*achievements)[j];
        if (!found)
        {
            QuarnEngine::Debug::LogWarning(Text("Game service: loaded \"" + Utf8(item->platformId) + "\" is no achievement"));
            continue;
        }
        found->confirmed = item->percent;
    }
    achievementLoadState = AchievementLoadStates::kLoaded;
    if (Ref<System::Action<>> handlers = AchievementsReady)
        handlers->Invoke();
    // A back end may load while its Connect runs: the queue waits for the connection.
    if (connected)
        FlushPendingProgress();
}

void GamersNetwork::OnAchievementsLoadFailed()
{
    QuarnEngine::Debug::LogWarning(Text("Game service: the achievements did not load"));
    achievementLoadState = AchievementLoadStates::kFailed;
}

void GamersNetwork::Awake()
{
    Ostrevan::SingletonMonoBehaviour<GamersNetwork>::Awake();
    if (connectOnStart)
        Connect();
}

void GamersNetwork::OnDestroy()
{
    if (backend)
    {
        backend->Disconnect();
        backend = Ref<IGamersNetworkImplementation>();
    }
    Ostrevan::SingletonMonoBehaviour<GamersNetwork>::OnDestroy();
}

void GamersNetwork::LogVerbose(Ref<System::String> text)
{
    if (verboseLogging)
        QuarnEngine::Debug::Log(Ref<System::Object>(text));
}
} // namespace OstrevanTracking
