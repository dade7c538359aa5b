#pragma once
// Script classes of the game-service tests: a manager whose CreateBackend takes the back-end component on
// its object (or answers a set code), and a back end that records what the manager asked and answers
// what the test sets, with a periodic action the test can start.
#include "Libraries/Tracking/GamersNetwork.h"
#include "Libraries/Tracking/GamersNetworkBackends.h"

#include <string>
#include <vector>

namespace TrackingTests
{
using ScriptRuntime::Ref;

void RegisterGamersNetworkTestScripts();

class TestGamersNetwork final : public OstrevanTracking::GamersNetwork
{
    SCRIPT_CLASS(TestGamersNetwork, OstrevanTracking::GamersNetwork)

public:
    // Non-zero: answered instead of choosing.
    int32_t createResult = 0;
    int32_t creations = 0;

protected:
    int32_t CreateBackend() override;
};

class RecordingNetworkBackend final : public OstrevanTracking::GamersNetworkImplementation
{
    SCRIPT_CLASS(RecordingNetworkBackend, OstrevanTracking::GamersNetworkImplementation)

public:
    int32_t Connect(Ref<OstrevanTracking::GamersNetwork> value,
                    Ref<OstrevanTracking::GamersNetworkCallbacks> reports) override;
    bool IsSignedIn() override { return platformSignedIn; }
    Ref<System::String> get_PlatformKey() override;
    Ref<System::String> get_DisplayName() override;
    Ref<OstrevanTracking::GamersNetworkFeatures> GetFeatures() override;
    Ref<OstrevanTracking::GamersNetworkPlayerIdentity> GetPlayerIdentity() override;
    void LoadAchievements() override;
    int32_t ResetAchievements() override;
    int32_t ShowAchievementsUI() override;
    int32_t ShowLeaderboardUI(Ref<OstrevanTracking::GamersNetworkLeaderboard> leaderboard) override;
    int32_t ReportProgress(Ref<OstrevanTracking::GamersNetworkAchievement> achievement, float percent) override;
    int32_t ReportScore(Ref<OstrevanTracking::GamersNetworkLeaderboard> leaderboard, int64_t score) override;
    void Disconnect() override;
    int32_t RefreshSignIn() override;
    // Counts the ticks of a periodic action.
    void StartTicking();
    void Tick() { ++ticks; }

    int32_t connectResult = 0;
    int32_t resetResult = 0;
    bool platformSignedIn = true;
    int32_t ticks = 0;
    // "connect", "disconnect", "load", "reset", "features", "identity", "show achievements",
    // "show leaderboards", "refresh", "report <id> <percent>", "score <id> <score>".
    SCRIPT_HIDDEN std::vector<std::string> calls;
};
} // namespace TrackingTests
