#pragma once
// GamersNetwork: the game's one door to the platform game service, a singleton component that owns one
// back end (IGamersNetworkImplementation) and forwards requests to it after its own checks: switched
// off, connected, signed in. The game's subclass chooses the back end (CreateBackend). It keeps the
// game's achievements and leaderboards: a report that cannot be sent while the player is signed in but
// the progress is not loaded waits as pending and is sent after the next load; a report is in flight
// until the back end confirms it; lower progress than known is never sent. The static operations act on
// the instance (an error and the Failed code when there is none). Main thread.
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "Libraries/Tracking/IGamersNetworkImplementation.h"
#include "StandIns/ScriptRuntime/List.h"

namespace OstrevanTracking
{
class GamersNetwork : public Ostrevan::SingletonMonoBehaviour<GamersNetwork>
{
    SCRIPT_CLASS(GamersNetwork, Ostrevan::SingletonMonoBehaviour<GamersNetwork>)

public:
    void Ctor();

    // The static requests.
    static void Connect();
    static int32_t ReportProgress(Ref<System::String> id, float percent);
    static int32_t ShowAchievementsUI();
    // An empty or null id shows every leaderboard.
    static int32_t ShowLeaderboardUI(Ref<System::String> id);
    static int32_t RefreshSignIn();
    // The service's own screen, its overview of every leaderboard; asks for no connection or player.
    static int32_t ShowServiceUI();

    // Connects unless switched off or connected with a signed-in player: an earlier back end that never
    // signed in is disconnected and dropped, CreateBackend chooses a new one (its non-zero code is
    // answered at once), and the back end's Connect answer is answered.
    int32_t ConnectBackend();
    // False when switched off or after a failed connect; connects when not connected.
    bool EnsureConnected();
    bool IsSignedIn();
    // The first entry with the id (ordinal), else null after an error naming it.
    Ref<GamersNetworkAchievement> FindAchievement(Ref<System::String> id);
    Ref<GamersNetworkLeaderboard> FindLeaderboard(Ref<System::String> id);
    int32_t ReportProgress(Ref<GamersNetworkAchievement> achievement, float percent);
    // Sends each pending value that is above what was sent or confirmed; the others stay pending.
    void FlushPendingProgress();

    // The back end's reports.
    void OnSignedIn();
    void OnSignedOut();
    void OnAchievementReported(Ref<System::String> id);
    void OnAchievementReportFailed(Ref<System::String> id);
    void OnAchievementsLoaded(Ref<System::Collections::Generic::List<AchievementProgress>> loaded);
    void OnAchievementsLoadFailed();

    // Engine messages.
    void Awake() override;
    void OnDestroy() override;

    bool get_SignedIn() { return signedIn; }
    bool get_Connected() { return connected; }
    int32_t get_AchievementLoadState() { return achievementLoadState; }
    Ref<IGamersNetworkImplementation> get_Backend() { return backend; }
    void set_Backend(Ref<IGamersNetworkImplementation> value) { backend = value; }

    bool useServiceInEditor = false;
    bool forceSimulation = false;
    bool verboseLogging = true;
    bool disabled = false;
    bool connectOnStart = false;
    bool connected = false;
    bool connectFailed = false;
    int32_t achievementLoadState = 0;
    bool signedIn = false;
    Ref<IGamersNetworkImplementation> backend;
    Ref<System::Collections::Generic::List<GamersNetworkLeaderboard>> leaderboards;
    Ref<System::Collections::Generic::List<GamersNetworkAchievement>> achievements;
    Ref<System::Action<>> onSignedIn;
    Ref<System::Action<>> onSignedOut;
    SCRIPT_EVENT(AchievementsReady, System::Action<>)

protected:
    // Stores the chosen back end and answers 0, or answers a non-zero code.
    virtual int32_t CreateBackend() = 0;

private:
    void LogVerbose(Ref<System::String> text);
    int32_t SendProgress(Ref<GamersNetworkAchievement> achievement, float percent, float known);
};
} // namespace OstrevanTracking
