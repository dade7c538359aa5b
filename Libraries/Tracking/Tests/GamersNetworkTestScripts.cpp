/*
 * Scripts a game service for the tests: the manager takes its back end from a component on its own
 * object, and that back end writes a text line for nearly every request it gets. Connect keeps the
 * manager and the callbacks record, through which a test later reports a sign-in or a failure as a
 * platform would. The lines stay in call order, so a test can compare the whole list. The answers
 * come from fields the test sets beforehand, or are a plain success.
 */
#include "Libraries/Tracking/Tests/GamersNetworkTestScripts.h"

#include "StandIns/ScriptRuntime/TextFormatting.h"

namespace TrackingTests
{
using namespace OstrevanTracking;

int32_t TestGamersNetwork::CreateBackend()
{
    // A set code leaves before the count, so creations counts only the attempts that went on to
    // look for a component.
    if (createResult != GamersNetworkResult::kSuccess)
        return createResult;
    ++creations;
    backend = GetComponent<GamersNetworkImplementation>();
    return backend ? GamersNetworkResult::kSuccess : GamersNetworkResult::kFailed;
}

int32_t RecordingNetworkBackend::Connect(Ref<GamersNetwork> value, Ref<GamersNetworkCallbacks> reports)
{
    calls.emplace_back("connect");
    manager = value;
    callbacks = reports;
    return connectResult;
}

Ref<System::String> RecordingNetworkBackend::get_PlatformKey()
{
    return SCRIPT_STR("Test");
}

Ref<System::String> RecordingNetworkBackend::get_DisplayName()
{
    return SCRIPT_STR("Test service");
}

Ref<GamersNetworkFeatures> RecordingNetworkBackend::GetFeatures()
{
    calls.emplace_back("features");
    Ref<GamersNetworkFeatures> features = ScriptRuntime::New<GamersNetworkFeatures>();
    features->playerIdentity = true;
    return features;
}

Ref<GamersNetworkPlayerIdentity> RecordingNetworkBackend::GetPlayerIdentity()
{
    calls.emplace_back("identity");
    return ScriptRuntime::New<GamersNetworkPlayerIdentity>(SCRIPT_STR("T:1"), SCRIPT_STR("Tess"));
}

void RecordingNetworkBackend::LoadAchievements()
{
    calls.emplace_back("load");
}

int32_t RecordingNetworkBackend::ResetAchievements()
{
    calls.emplace_back("reset");
    return resetResult;
}

int32_t RecordingNetworkBackend::ShowAchievementsUI()
{
    calls.emplace_back("show achievements");
    return GamersNetworkResult::kSuccess;
}

int32_t RecordingNetworkBackend::ShowLeaderboardUI(Ref<GamersNetworkLeaderboard>)
{
    calls.emplace_back("show leaderboards");
    return GamersNetworkResult::kSuccess;
}

int32_t RecordingNetworkBackend::ReportProgress(Ref<GamersNetworkAchievement> achievement, float percent)
{
    // With the empty format 30.0f is written as 30, giving "report bridge 30", which the tests
    // match as a whole line.
    calls.push_back("report " + achievement->id->ToUtf8() + " " + ScriptRuntime::FormatSingleToUtf8(percent, ""));
    return GamersNetworkResult::kSuccess;
}

int32_t RecordingNetworkBackend::ReportScore(Ref<GamersNetworkLeaderboard> leaderboard, int64_t score)
{
    calls.push_back("score " + leaderboard->id->ToUtf8() + " " + std::to_string(score));
    return GamersNetworkResult::kSuccess;
}

void RecordingNetworkBackend::Disconnect()
{
    calls.emplace_back("disconnect");
}

int32_t RecordingNetworkBackend::RefreshSignIn()
{
    calls.emplace_back("refresh");
    return GamersNetworkResult::kSuccess;
}

void RecordingNetworkBackend::StartTicking()
{
    // This only installs the action; the ticks come later, from the frames the test runs.
    set_PeriodicAction(System::Action<>::Bind<&RecordingNetworkBackend::Tick>(this));
}
} // namespace TrackingTests
