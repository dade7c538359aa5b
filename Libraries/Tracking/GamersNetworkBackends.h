#pragma once
// The game-service back ends, components on the manager's object. GamersNetworkImplementation is their
// base: it keeps the manager and callbacks record Connect gave, runs an optional periodic action once a
// second of real time (also while paused) and answers NotAvailable to what a back end does not offer.
// GamersNetworkSimulation, for the editor, signs in after delay seconds, loads no progress after as many
// again and confirms every report at once. GameCenterImplementation is the platform's, over the
// game-service plug-in (StandIns/GameCenterPlugin, heard through GameCenterPluginReceiver): it joins the
// achievement descriptions and the player's achievements by platform identifier into one load, asks again
// (up to seven times, a second apart) while the achievements come back empty. Main thread.
#include "Libraries/Tracking/GameCenterPluginReceiver.h"
#include "Libraries/Tracking/IGamersNetworkImplementation.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace OstrevanTracking
{
class GamersNetworkImplementation : public QuarnEngine::MonoBehaviour, public IGamersNetworkImplementation
{
    SCRIPT_CLASS(GamersNetworkImplementation, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr float kPeriodSeconds = 1.0f;

    // Connect, IsSignedIn and the two texts are each back end's own.
    bool IsPlatformSupported() override { return false; }
    Ref<GamersNetworkFeatures> GetFeatures() override;
    Ref<GamersNetworkPlayerIdentity> GetPlayerIdentity() override;
    void LoadAchievements() override {}
    int32_t ResetAchievements() override { return GamersNetworkResult::kNotAvailable; }
    int32_t ShowAchievementsUI() override { return GamersNetworkResult::kNotAvailable; }
    int32_t ShowLeaderboardUI(Ref<GamersNetworkLeaderboard>) override { return GamersNetworkResult::kNotAvailable; }
    int32_t ReportProgress(Ref<GamersNetworkAchievement>, float) override { return GamersNetworkResult::kNotAvailable; }
    int32_t ReportScore(Ref<GamersNetworkLeaderboard>, int64_t) override { return GamersNetworkResult::kNotAvailable; }
    void Disconnect() override {}
    int32_t RefreshSignIn() override { return GamersNetworkResult::kNotAvailable; }

    Ref<GamersNetwork> manager;
    Ref<GamersNetworkCallbacks> callbacks;
    Ref<System::Action<>> periodicAction;

protected:
    // Stores the action and starts the periodic coroutine; a coroutine started before ends at its next
    // check, so one runs at a time.
    void set_PeriodicAction(Ref<System::Action<>> action);
    // The coroutine ends at its next check.
    void ClearPeriodicAction();

private:
    Ref<System::Collections::IEnumerator> PeriodicRoutine(int32_t generation);

    SCRIPT_HIDDEN int32_t m_PeriodicGeneration = 0;
};

class GamersNetworkSimulation final : public GamersNetworkImplementation
{
    SCRIPT_CLASS(GamersNetworkSimulation, GamersNetworkImplementation)

public:
    SCRIPT_HIDDEN static constexpr const char* kConnectText =
        "Game service simulation: connected, signing the player in";

    // Starts the simulated sign-in; answers 0.
    int32_t Connect(Ref<GamersNetwork> value, Ref<GamersNetworkCallbacks> reports) override;
    // Also before the simulated sign-in.
    bool IsSignedIn() override { return true; }
    Ref<System::String> get_PlatformKey() override;
    Ref<System::String> get_DisplayName() override;
    int32_t ResetAchievements() override { return GamersNetworkResult::kSuccess; }
    int32_t ShowAchievementsUI() override { return GamersNetworkResult::kSuccess; }
    int32_t ShowLeaderboardUI(Ref<GamersNetworkLeaderboard>) override { return GamersNetworkResult::kSuccess; }
    int32_t ReportProgress(Ref<GamersNetworkAchievement> achievement, float percent) override;
    int32_t ReportScore(Ref<GamersNetworkLeaderboard> leaderboard, int64_t score) override;
    // Signs the player out.
    void Disconnect() override;
    int32_t RefreshSignIn() override { return GamersNetworkResult::kSuccess; }

    // Seconds of scaled time before the sign-in, and again before the empty load.
    float delay = 1.0f;

private:
    Ref<System::Collections::IEnumerator> SimulateSignIn();
};

class GameCenterImplementation final : public GamersNetworkImplementation
{
    SCRIPT_CLASS(GameCenterImplementation, GamersNetworkImplementation)

public:
    SCRIPT_HIDDEN static constexpr int32_t kEmptyAnswerRetries = 7;
    SCRIPT_HIDDEN static constexpr float kAuthenticationPollSeconds = 2.0f;
    // The poll gives up after this many checks (40 seconds).
    SCRIPT_HIDDEN static constexpr int32_t kAuthenticationPollChecks = 20;

    // Subscribes to the plug-in's notifications and asks it to sign the local player in; answers 0.
    int32_t Connect(Ref<GamersNetwork> value, Ref<GamersNetworkCallbacks> reports) override;
    bool IsSignedIn() override;
    bool IsPlatformSupported() override { return true; }
    Ref<System::String> get_PlatformKey() override;
    Ref<System::String> get_DisplayName() override;
    Ref<GamersNetworkFeatures> GetFeatures() override;
    Ref<GamersNetworkPlayerIdentity> GetPlayerIdentity() override;
    void LoadAchievements() override;
    int32_t ResetAchievements() override;
    int32_t ShowAchievementsUI() override;
    // The engine's social platform's screens; every leaderboard: the entry is not used.
    int32_t ShowLeaderboardUI(Ref<GamersNetworkLeaderboard> leaderboard) override;
    // 1 for an entry without an identifier under this back end's key.
    int32_t ReportProgress(Ref<GamersNetworkAchievement> achievement, float percent) override;
    int32_t ReportScore(Ref<GamersNetworkLeaderboard> leaderboard, int64_t score) override;
    // Unsubscribes from the notifications and drops the callbacks (when connected).
    void Disconnect() override;
    // Starts the authentication poll.
    int32_t RefreshSignIn() override;

    // The plug-in's notifications.
    void OnPlayerDidAuthenticate();
    void OnPlayerDidLogOut();
    void OnPlayerAuthenticationFailed(Ref<System::String> error);
    void OnReportAchievementDidFinish(Ref<System::String> platformId);
    void OnReportAchievementDidFail(Ref<System::String> platformId);
    void OnReportScoreDidFinish(Ref<System::String> platformId);
    void OnReportScoreDidFail(Ref<System::String> platformId);
    void OnAchievementsDidLoad(Ref<System::Collections::Generic::List<GameCenterAchievementRecord>> records);
    void OnAchievementMetadataDidLoad(Ref<System::Collections::Generic::List<GameCenterMetadataRecord>> records);
    void OnRetrieveAchievementsMetaDataDidFail(Ref<System::String> error);
    // The periodic action: asks again for an empty answer while retries are left.
    void RetryTick();

    bool achievementsLoaded = false;
    bool metadataLoaded = false;
    bool retryPending = false;
    bool signedIn = false;
    int32_t retriesLeft = 0;
    Ref<System::Collections::Generic::Dictionary<System::String, AchievementProgress>> progress;

private:
    void Subscribe(bool on);
    void ResetProgress();
    // The progress item of the platform identifier, added (percent 0, no extra) when missing.
    Ref<AchievementProgress> ProgressOf(Ref<System::String> platformId);
    void Deliver();
    bool IsVerbose();
    Ref<System::Collections::IEnumerator> PollAuthentication();
};
} // namespace OstrevanTracking
