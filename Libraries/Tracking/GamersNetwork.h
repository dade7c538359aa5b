#pragma once
// GamersNetwork: the game's one door to the platform game service, an abstract singleton component that
// owns one back end (IGamersNetworkImplementation) and forwards requests to it after its own checks:
// switched off, connected, signed in. The game's subclass chooses the back end (CreateBackend). It keeps
// the game's achievements and leaderboards: a report the manager cannot send yet while the platform has
// a player waits as pending for the report loop (a tick a second of scaled time, sending every third
// while the device has a network); a report is in flight until the back end confirms it; lower progress
// is never sent; a report that failed while signed in is queued again. The static operations act on the
// instance. Main thread.
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "Libraries/Tracking/IGamersNetworkImplementation.h"
#include "StandIns/ScriptRuntime/List.h"

namespace OstrevanTracking
{
class GamersNetwork : public Ostrevan::SingletonMonoBehaviour<GamersNetwork>
{
    SCRIPT_CLASS(GamersNetwork, Ostrevan::SingletonMonoBehaviour<GamersNetwork>)

public:
    SCRIPT_HIDDEN static constexpr float kReportTickSeconds = 1.0f;
    // Pending reports go out every this many ticks, the first one tick after the loop starts.
    SCRIPT_HIDDEN static constexpr int32_t kTicksPerFlush = 3;

    void Ctor();

    // The static requests; without an instance they answer as without a back end.
    // Connects and, once Start has run, starts the report loop (ConnectAndStart).
    static void Connect();
    static int32_t ReportProgress(Ref<System::String> id, float percent);
    static int32_t ReportScore(Ref<System::String> id, int64_t score);
    static int32_t ResetAchievements();
    static int32_t ShowAchievementsUI();
    // An empty or null id shows every leaderboard.
    static int32_t ShowLeaderboardUI(Ref<System::String> id);
    static int32_t RefreshSignIn();
    static Ref<GamersNetworkFeatures> GetFeatures();
    // 0 with the back end's pair; 1 without a back end, 3 when it offers no identity (an empty pair).
    static int32_t GetPlayerIdentity(ScriptRuntime::Out<Ref<GamersNetworkPlayerIdentity>> identity);
    // The service's own screen, its overview of every leaderboard; asks for no connection or player.
    static int32_t ShowServiceUI();

    // The instance Connect: 0 at once when switched off or connected with a signed-in player; an
    // earlier back end that never signed in is disconnected and dropped, a new callbacks record is made,
    // CreateBackend chooses a new back end (its non-zero code is answered at once), and the back end's
    // Connect answer is answered.
    int32_t ConnectBackend();
    void ConnectAndStart();
    // False when switched off or after a failed connect (never retried); connects when not connected.
    bool EnsureConnected();
    bool IsSignedIn();
    // Starts the report loop unless switched off, started, or the back end has no signed-in player.
    void StartReportLoop();
    // The first entry with the id (ordinal), else null after an error naming it.
    Ref<GamersNetworkAchievement> FindAchievement(Ref<System::String> id);
    Ref<GamersNetworkLeaderboard> FindLeaderboard(Ref<System::String> id);
    // The first entry whose identifier under the back end's key is platformId; null without a log.
    Ref<GamersNetworkAchievement> FindAchievementByPlatformId(Ref<System::String> platformId);
    Ref<GamersNetworkLeaderboard> FindLeaderboardByPlatformId(Ref<System::String> platformId);
    int32_t ReportProgress(Ref<GamersNetworkAchievement> achievement, float percent);
    int32_t ReportScore(Ref<GamersNetworkLeaderboard> leaderboard, int64_t score);
    // Sends each pending value that is above what was sent or confirmed; the others stay pending.
    void FlushPendingProgress();
    void FlushPendingScores();

    // The back end's reports (bound into the callbacks record).
    void OnSignedIn();
    void OnSignedOut();
    void OnScoreReported(Ref<System::String> id);
    void OnScoreReportFailed(Ref<System::String> id);
    void OnAchievementReported(Ref<System::String> id);
    void OnAchievementReportFailed(Ref<System::String> id);
    void OnAchievementsLoaded(Ref<System::Collections::Generic::List<AchievementProgress>> loaded);
    void OnAchievementsLoadFailed();

    // Engine messages.
    void Awake() override;
    void OnEnable();
    void Start();
    void OnDestroy() override;

    // The sign-in state the menus show: kSignInOff while switched off, else kSignedIn with a signed-in
    // player and kSignedOut without one.
    SCRIPT_HIDDEN static constexpr int32_t kSignInOff = 0;
    SCRIPT_HIDDEN static constexpr int32_t kSignedOut = 1;
    SCRIPT_HIDDEN static constexpr int32_t kSignedIn = 2;
    int32_t get_SignInState() { return disabled ? kSignInOff : (signedIn ? kSignedIn : kSignedOut); }
    bool get_SignedIn() { return signedIn; }
    bool get_Connected() { return connected; }
    int32_t get_AchievementLoadState() { return achievementLoadState; }
    Ref<IGamersNetworkImplementation> get_Backend() { return backend; }
    void set_Backend(Ref<IGamersNetworkImplementation> value) { backend = value; }

    SCRIPT_EVENT(AchievementsReady, System::Action<>)
    bool useServiceInEditor = false;
    bool forceSimulation = false;
    bool verboseLogging = true;
    bool disabled = false;
    bool connectOnStart = false;
    bool connected = false;
    bool connectFailed = false;
    int32_t achievementLoadState = 0;
    bool shutDown = false;
    bool reportLoopStarted = false;
    bool reportLoopWanted = false;
    bool signedIn = false;
    Ref<IGamersNetworkImplementation> backend;
    Ref<System::Collections::Generic::List<GamersNetworkLeaderboard>> leaderboards;
    Ref<System::Collections::Generic::List<GamersNetworkAchievement>> achievements;
    Ref<System::Action<>> onSignedIn;
    Ref<System::Action<>> onSignedOut;
    Ref<GamersNetworkCallbacks> callbacks;
    bool initialised = false;

protected:
    // Stores the chosen back end and answers 0, or answers a non-zero code.
    virtual int32_t CreateBackend() = 0;

private:
    void Initialise();
    Ref<System::Collections::IEnumerator> ReportLoop();
    Ref<GamersNetworkCallbacks> MakeCallbacks();
    void LogVerbose(Ref<System::String> text);
    int32_t SendProgress(Ref<GamersNetworkAchievement> achievement, float percent, float known);
};
} // namespace OstrevanTracking
