#include "Libraries/Tracking/GamersNetworkBackends.h"

#include "Libraries/Tracking/GamersNetwork.h"
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <algorithm>

namespace OstrevanTracking
{
using System::Collections::Generic::List;

Ref<GamersNetworkFeatures> GamersNetworkImplementation::GetFeatures()
{
    return ScriptRuntime::New<GamersNetworkFeatures>();
}

int32_t GamersNetworkSimulation::Connect(Ref<GamersNetwork> value)
{
    manager = value;
    QuarnEngine::Debug::Log(Ref<System::Object>(SCRIPT_STR(kConnectText)));
    manager->OnSignedIn();
    manager->OnAchievementsLoaded(ScriptRuntime::New<List<AchievementProgress>>());
    return GamersNetworkResult::kSuccess;
}

Ref<System::String> GamersNetworkSimulation::get_PlatformKey()
{
    return SCRIPT_STR("Simulation");
}

Ref<System::String> GamersNetworkSimulation::get_DisplayName()
{
    return SCRIPT_STR("Simulated game service");
}

int32_t GamersNetworkSimulation::ReportProgress(Ref<GamersNetworkAchievement> achievement, float)
{
    if (manager)
        manager->OnAchievementReported(achievement->id);
    return GamersNetworkResult::kSuccess;
}

void GamersNetworkSimulation::Disconnect()
{
    if (manager)
        manager->OnSignedOut();
}

int32_t GameCenterImplementation::Connect(Ref<GamersNetwork> value)
{
    manager = value;
    connected = true;
    requests.push_back("authenticate");
    if (playerAuthenticated)
        manager->OnSignedIn();
    return GamersNetworkResult::kSuccess;
}

Ref<System::String> GameCenterImplementation::get_PlatformKey()
{
    return SCRIPT_STR("GameCenter");
}

Ref<System::String> GameCenterImplementation::get_DisplayName()
{
    return SCRIPT_STR("Game Center");
}

Ref<GamersNetworkFeatures> GameCenterImplementation::GetFeatures()
{
    Ref<GamersNetworkFeatures> features = ScriptRuntime::New<GamersNetworkFeatures>();
    features->playerIdentity = true;
    return features;
}

void GameCenterImplementation::LoadAchievements()
{
    requests.push_back("load achievements");
    if (!manager)
        return;
    Ref<List<AchievementProgress>> loaded = ScriptRuntime::New<List<AchievementProgress>>();
    for (const auto& [id, percent] : storedProgress)
    {
        Ref<AchievementProgress> item = ScriptRuntime::New<AchievementProgress>();
        item->platformId = System::String::FromUtf8(id);
        item->percent = percent;
        loaded->Add(item);
    }
    manager->OnAchievementsLoaded(loaded);
}

int32_t GameCenterImplementation::ShowAchievementsUI()
{
    requests.push_back("show achievements");
    return GamersNetworkResult::kSuccess;
}

int32_t GameCenterImplementation::ShowLeaderboardUI(Ref<GamersNetworkLeaderboard> leaderboard)
{
    requests.push_back(leaderboard ? "show leaderboard " + leaderboard->id->ToUtf8() : std::string("show leaderboards"));
    return GamersNetworkResult::kSuccess;
}

int32_t GameCenterImplementation::ReportProgress(Ref<GamersNetworkAchievement> achievement, float percent)
{
    std::string id = achievement->id ? achievement->id->ToUtf8() : std::string();
    if (id.empty())
        return GamersNetworkResult::kFailed;
    requests.push_back("report " + id + " " + ScriptRuntime::FormatSingleToUtf8(percent, ""));
    // The service keeps the highest progress it heard.
    auto [stored, added] = storedProgress.emplace(id, percent);
    if (!added)
        stored->second = std::max(stored->second, percent);
    if (manager)
        manager->OnAchievementReported(achievement->id);
    return GamersNetworkResult::kSuccess;
}

void GameCenterImplementation::Disconnect()
{
    requests.push_back("disconnect");
    connected = false;
    manager = Ref<GamersNetwork>();
}

int32_t GameCenterImplementation::RefreshSignIn()
{
    requests.push_back("refresh sign-in");
    if (manager && playerAuthenticated)
        manager->OnSignedIn();
    return GamersNetworkResult::kSuccess;
}
} // namespace OstrevanTracking
