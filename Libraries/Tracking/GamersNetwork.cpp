/*
 * Reports achievement progress and scores, under the game's own ids, to a platform service behind
 * IGamersNetworkImplementation. The static entry points find the singleton and hand over to
 * instance methods, which call the back end; its answers return through the callbacks bound in
 * MakeCallbacks. A value moves through fields of its entry: pending while it waits, inFlight once
 * sent, confirmed when the service accepts it. A coroutine resends pending values while the
 * network is reachable. Progress goes to the service only after sign-in and after the achievements
 * have loaded.
 */
#include "Libraries/Tracking/GamersNetwork.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/YieldInstruction.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <string>

namespace OstrevanTracking
{
using System::Collections::Generic::List;

namespace GamersNetworkCpp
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

// Used for the log text only; callers work with the numeric codes.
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

// Searches in list order and returns the first match, so of two entries with the same id the later
// one is not found. A miss, a null list included, logs an error, which is why callers such as
// OnScoreReported can return without a message.
template <class Entry>
Ref<Entry> FindById(const Ref<List<Entry>>& entries, const Ref<System::String>& id, const char* kind)
{
    if (entries)
        for (int32_t i = 0; i < entries->Count(); ++i)
            if (Ref<Entry> entry = (*entries)[i]; entry && System::String::Equals(entry->id.Get(), id.Get()))
                return entry;
    QuarnEngine::Debug::LogError(Text(std::string("Game service: no ") + kind + " \"" + Utf8(id) + "\""));
    return Ref<Entry>();
}

template <class Entry>
Ref<Entry> FindByPlatformId(const Ref<List<Entry>>& entries, const Ref<IGamersNetworkImplementation>& backend,
                            const Ref<System::String>& platformId)
{
    // A null platformId is turned away first, because Equals treats two nulls as equal and an
    // entry whose lookup gives null would match it. Misses are silent here; OnAchievementsLoaded
    // logs its own warning.
    if (!entries || !backend || !platformId)
        return Ref<Entry>();
    Ref<System::String> key = backend->get_PlatformKey();
    for (int32_t i = 0; i < entries->Count(); ++i)
        if (Ref<Entry> entry = (*entries)[i]; entry && entry->platformIds)
            if (Ref<System::String> mapped = entry->platformIds->Find(key);
                System::String::Equals(mapped.Get(), platformId.Get()))
                return entry;
    return Ref<Entry>();
}

Ref<GamersNetwork> Manager()
{
    return GamersNetwork::get_Instance();
}
} // namespace GamersNetworkCpp

using GamersNetworkCpp::Percent;
using GamersNetworkCpp::Text;
using GamersNetworkCpp::Utf8;

void GamersNetwork::Ctor()
{
    // The lists exist from construction, so the flush loops can call Count without a null test.
    leaderboards = ScriptRuntime::New<List<GamersNetworkLeaderboard>>();
    achievements = ScriptRuntime::New<List<GamersNetworkAchievement>>();
}

void GamersNetwork::Connect()
{
    if (Ref<GamersNetwork> manager = GamersNetworkCpp::Manager())
        manager->ConnectAndStart();
}

int32_t GamersNetwork::ReportProgress(Ref<System::String> id, float percent)
{
    Ref<GamersNetwork> manager = GamersNetworkCpp::Manager();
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

int32_t GamersNetwork::ReportScore(Ref<System::String> id, int64_t score)
{
    Ref<GamersNetwork> manager = GamersNetworkCpp::Manager();
    // A missing manager or back end gives kNotAvailable for scores, while ReportProgress gives
    // kFailed for both, so callers that compare codes must expect either.
    if (!manager)
        return GamersNetworkResult::kNotAvailable;
    Ref<GamersNetworkLeaderboard> leaderboard = manager->FindLeaderboard(id);
    if (!leaderboard)
        return GamersNetworkResult::kFailed; // the lookup logged it
    return manager->ReportScore(leaderboard, score);
}

int32_t GamersNetwork::ResetAchievements()
{
    Ref<GamersNetwork> manager = GamersNetworkCpp::Manager();
    if (!manager || !manager->backend)
        return GamersNetworkResult::kFailed;
    manager->LogVerbose(Text("Game service: reset the achievements"));
    if (!manager->EnsureConnected())
        return GamersNetworkResult::kFailed;
    // The local values are reset only after the service has accepted the reset; on a failure its
    // code is returned and the achievements keep their state.
    if (int32_t result = manager->backend->ResetAchievements(); result != GamersNetworkResult::kSuccess)
        return result;
    for (int32_t i = 0; i < manager->achievements->Count(); ++i)
        if (Ref<GamersNetworkAchievement> achievement = (*manager->achievements)[i])
            achievement->Reset();
    return GamersNetworkResult::kSuccess;
}

int32_t GamersNetwork::ShowAchievementsUI()
{
    Ref<GamersNetwork> manager = GamersNetworkCpp::Manager();
    if (!manager || !manager->backend)
        return GamersNetworkResult::kFailed;
    manager->LogVerbose(Text("Game service: show achievements"));
    if (!manager->EnsureConnected())
        return GamersNetworkResult::kFailed;
    return manager->backend->ShowAchievementsUI();
}

int32_t GamersNetwork::ShowLeaderboardUI(Ref<System::String> id)
{
    Ref<GamersNetwork> manager = GamersNetworkCpp::Manager();
    if (!manager || !manager->backend)
        return GamersNetworkResult::kFailed;
    manager->LogVerbose(Text("Game service: show leaderboard \"" + Utf8(id) + "\""));
    if (!manager->EnsureConnected())
        return GamersNetworkResult::kFailed;
    // A null or empty id is not looked up, so it logs no error; the null leaderboard asks the back
    // end for no particular one.
    if (!id || id->GetLength() == 0)
        return manager->backend->ShowLeaderboardUI(Ref<GamersNetworkLeaderboard>());
    Ref<GamersNetworkLeaderboard> leaderboard = manager->FindLeaderboard(id);
    if (!leaderboard)
    {
        QuarnEngine::Debug::LogWarning(Text("Game service: leaderboard \"" + Utf8(id) + "\" not shown"));
        return GamersNetworkResult::kFailed;
    }
    return manager->backend->ShowLeaderboardUI(leaderboard);
}

int32_t GamersNetwork::RefreshSignIn()
{
    Ref<GamersNetwork> manager = GamersNetworkCpp::Manager();
    if (!manager || !manager->backend)
        return GamersNetworkResult::kFailed;
    // The back end's call returns nothing that is used here, so kSuccess means only that the
    // refresh was requested.
    manager->backend->RefreshSignIn();
    return GamersNetworkResult::kSuccess;
}

Ref<GamersNetworkFeatures> GamersNetwork::GetFeatures()
{
    Ref<GamersNetwork> manager = GamersNetworkCpp::Manager();
    // Gives an object with default flags instead of null when there is no back end to ask.
    if (!manager || !manager->backend)
        return ScriptRuntime::New<GamersNetworkFeatures>();
    return manager->backend->GetFeatures();
}

int32_t GamersNetwork::GetPlayerIdentity(ScriptRuntime::Out<Ref<GamersNetworkPlayerIdentity>> identity)
{
    // Set before the first early return, so the caller gets a non-null identity on every path. It
    // stays this blank one when the back end answers null, and the result is still kSuccess then.
    identity = ScriptRuntime::New<GamersNetworkPlayerIdentity>();
    Ref<GamersNetwork> manager = GamersNetworkCpp::Manager();
    if (!manager || !manager->backend)
        return GamersNetworkResult::kFailed;
    Ref<GamersNetworkFeatures> features = manager->backend->GetFeatures();
    if (!features || !features->playerIdentity)
        return GamersNetworkResult::kNotAvailable;
    if (Ref<GamersNetworkPlayerIdentity> answered = manager->backend->GetPlayerIdentity())
        identity = answered;
    return GamersNetworkResult::kSuccess;
}

int32_t GamersNetwork::ShowServiceUI()
{
    Ref<GamersNetwork> manager = GamersNetworkCpp::Manager();
    if (!manager || !manager->backend)
        return GamersNetworkResult::kFailed;
    manager->LogVerbose(Text("Game service: show the service's screen"));
    // Goes straight to the back end, without the EnsureConnected call that the achievement and
    // leaderboard screens make.
    return manager->backend->ShowLeaderboardUI(Ref<GamersNetworkLeaderboard>());
}

int32_t GamersNetwork::ConnectBackend()
{
    if (disabled)
        return GamersNetworkResult::kSuccess;
    // Connected without a sign-in falls through on purpose of the next block: the old back end is
    // closed and a new one made, so calling this again is a fresh attempt to sign in.
    if (connected && signedIn)
        return GamersNetworkResult::kSuccess;
    if (connected && backend)
    {
        backend->Disconnect();
        backend = Ref<IGamersNetworkImplementation>();
    }
    // Made before Connect and passed into it, so the back end can already report a sign-in from
    // inside that call.
    callbacks = MakeCallbacks();
    if (int32_t created = CreateBackend(); created != GamersNetworkResult::kSuccess)
        return created;
    int32_t result = backend->Connect(Ref<GamersNetwork>(this), callbacks);
    // A failed connect is remembered and stops EnsureConnected from trying again; a direct call of
    // this method still tries.
    if (result != GamersNetworkResult::kSuccess)
        connectFailed = true;
    else
        connected = true;
    LogVerbose(Text(std::string("Game service: connect ") + GamersNetworkCpp::ResultName(result)));
    return result;
}

void GamersNetwork::ConnectAndStart()
{
    if (disabled)
        return;
    ConnectBackend();
    // Start sets reportLoopWanted. A connect made during Awake therefore leaves the loop to Start,
    // and one made later starts it here.
    if (reportLoopWanted && backend)
        StartReportLoop();
}

bool GamersNetwork::EnsureConnected()
{
    if (disabled)
        return false;
    // Tested before connectFailed, which is not cleared by a later success: after one failed and
    // one successful connect both flags are set, and the connection must win.
    if (connected)
        return true;
    if (connectFailed)
        return false;
    ConnectBackend();
    return !connectFailed;
}

// Needs a successful Connect as well as the sign-in callback. This differs from
// backend->IsSignedIn(), which asks the back end itself; SendProgress and ReportScore use that
// second answer to decide whether a value they cannot send yet is worth keeping.
bool GamersNetwork::IsSignedIn()
{
    if (!connected)
        return false;
    if (signedIn)
        return true;
    LogVerbose(Text("Game service: the player is not signed in"));
    return false;
}

void GamersNetwork::StartReportLoop()
{
    // Returning without setting reportLoopStarted leaves a later connect free to try again; once
    // it is set, no second loop can start and send pending values twice as often.
    if (disabled || reportLoopStarted || !backend || !backend->IsSignedIn())
        return;
    StartCoroutine(ReportLoop());
    reportLoopStarted = true;
}

Ref<System::Collections::IEnumerator> GamersNetwork::ReportLoop()
{
    // Tick 0 already flushes, after the first wait. If kTicksPerFlush were 3, the flushes would
    // come at ticks 0, 3 and 6, that is after the first, fourth and seventh wait.
    for (int32_t tick = 0; !shutDown; ++tick)
    {
        co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(kReportTickSeconds));
        // The object can be destroyed during the wait, so the flag is read again before the lists
        // and the back end are touched.
        if (shutDown)
            break;
        if (tick % kTicksPerFlush == 0 &&
            QuarnEngine::Application::get_internetReachability() != QuarnEngine::NetworkReachability::Unreachable)
        {
            FlushPendingProgress();
            FlushPendingScores();
        }
    }
}

Ref<GamersNetworkAchievement> GamersNetwork::FindAchievement(Ref<System::String> id)
{
    return GamersNetworkCpp::FindById(achievements, id, "achievement");
}

Ref<GamersNetworkLeaderboard> GamersNetwork::FindLeaderboard(Ref<System::String> id)
{
    return GamersNetworkCpp::FindById(leaderboards, id, "leaderboard");
}

Ref<GamersNetworkAchievement> GamersNetwork::FindAchievementByPlatformId(Ref<System::String> platformId)
{
    return GamersNetworkCpp::FindByPlatformId(achievements, backend, platformId);
}

Ref<GamersNetworkLeaderboard> GamersNetwork::FindLeaderboardByPlatformId(Ref<System::String> platformId)
{
    return GamersNetworkCpp::FindByPlatformId(leaderboards, backend, platformId);
}

int32_t GamersNetwork::ReportProgress(Ref<GamersNetworkAchievement> achievement, float percent)
{
    // The achievement must not be null. A new report is measured against get_Progress, while the
    // flush passes get_SentProgress for values that are already pending.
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
    // Until the load is done there is no service value to compare with, so the report waits. The
    // result is kSuccess whether the value was kept or dropped; callers cannot take it as
    // delivered.
    if (!IsSignedIn() || achievementLoadState != AchievementLoadStates::kLoaded)
    {
        // Nobody signed in on the platform: the value is dropped.
        if (backend->IsSignedIn())
            achievement->pending = percent;
        return GamersNetworkResult::kSuccess;
    }
    // With 50 known, reports of 40 and 50 are not sent and 60 is. Written as a negated comparison,
    // the test also stops NaN, which is not greater than anything.
    if (!(percent > known))
    {
        LogVerbose(Text("Game service: " + Percent(percent) + " of \"" + Utf8(achievement->id) + "\" not above " +
                        Percent(known)));
        return GamersNetworkResult::kSuccess;
    }
    LogVerbose(Text("Game service: report \"" + Utf8(achievement->id) + "\" " + Percent(percent) + " (was " +
                    Percent(known) + ")"));
    // Both fields change before the back end is called, because its answer could arrive inside the
    // call: a success reads inFlight, and a failure writes pending, which clearing it afterwards
    // would wipe out.
    achievement->inFlight = percent;
    achievement->pending = -1.0f;
    return backend->ReportProgress(achievement, percent);
}

int32_t GamersNetwork::ReportScore(Ref<GamersNetworkLeaderboard> leaderboard, int64_t score)
{
    if (disabled)
        return GamersNetworkResult::kFailed;
    if (!backend)
        return GamersNetworkResult::kNotAvailable;
    LogVerbose(Text("Game service: score " + std::to_string(score) + " on \"" + Utf8(leaderboard->id) + "\""));
    if (!EnsureConnected())
        return GamersNetworkResult::kFailed;
    if (!IsSignedIn())
    {
        // Without a player signed in on the platform the score is dropped, and the result is
        // kSuccess all the same.
        if (backend->IsSignedIn())
            leaderboard->pending = score;
        return GamersNetworkResult::kSuccess;
    }
    // Scores are not compared: the service keeps the best.
    leaderboard->pending = -1;
    // Set before the call for the same reason as in SendProgress.
    leaderboard->inFlight = score;
    return backend->ReportScore(leaderboard, score);
}

void GamersNetwork::FlushPendingProgress()
{
    // SendProgress clears pending as it sends, so the next flush does not send a value again while
    // its answer is outstanding; a failed report puts it back.
    for (int32_t i = 0; i < achievements->Count(); ++i)
        if (Ref<GamersNetworkAchievement> achievement = (*achievements)[i]; achievement && achievement->pending >= 0.0f)
            SendProgress(achievement, achievement->pending, achievement->get_SentProgress());
}

void GamersNetwork::FlushPendingScores()
{
    // -1 marks that nothing waits, so a pending score of 0 is still sent.
    for (int32_t i = 0; i < leaderboards->Count(); ++i)
        if (Ref<GamersNetworkLeaderboard> leaderboard = (*leaderboards)[i]; leaderboard && leaderboard->pending >= 0)
            ReportScore(leaderboard, leaderboard->pending);
}

void GamersNetwork::OnSignedIn()
{
    LogVerbose(Text("Game service: signed in"));
    // A repeated notice stops here, so the achievements are loaded and the handlers run once per
    // sign-in.
    if (signedIn)
        return;
    signedIn = true;
    // Set before LoadAchievements, since a back end that answers inside that call sets kLoaded,
    // which must not be overwritten.
    achievementLoadState = AchievementLoadStates::kLoading;
    if (backend)
        backend->LoadAchievements();
    if (onSignedIn)
        onSignedIn->Invoke();
}

void GamersNetwork::OnSignedOut()
{
    LogVerbose(Text("Game service: signed out"));
    // connected stays true, so the next ConnectBackend sees a connection without a sign-in and
    // replaces the back end.
    signedIn = false;
    if (onSignedOut)
        onSignedOut->Invoke();
}

void GamersNetwork::OnScoreReported(Ref<System::String> id)
{
    Ref<GamersNetworkLeaderboard> leaderboard = FindLeaderboard(id);
    if (!leaderboard)
        return;
    LogVerbose(Text("Game service: score on \"" + Utf8(id) + "\" confirmed"));
    // Copied before it is cleared: a score of 500 in flight leaves confirmed at 500 and inFlight
    // at -1.
    leaderboard->confirmed = leaderboard->inFlight;
    leaderboard->inFlight = -1;
}

void GamersNetwork::OnScoreReportFailed(Ref<System::String> id)
{
    Ref<GamersNetworkLeaderboard> leaderboard = FindLeaderboard(id);
    if (!leaderboard)
        return;
    QuarnEngine::Debug::LogWarning(Text("Game service: the score on \"" + Utf8(id) + "\" failed"));
    // While the platform still has a signed-in player, the failed score returns to pending and
    // goes out with a later flush; otherwise it is given up.
    if (backend && backend->IsSignedIn())
        leaderboard->pending = leaderboard->inFlight;
    leaderboard->inFlight = -1;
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
    // A null list counts as empty and still ends in kLoaded, so a player without stored progress
    // can start reporting.
    int32_t count = loaded ? loaded->Count() : 0;
    LogVerbose(Text("Game service: " + std::to_string(count) + " achievements loaded"));
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<AchievementProgress> item = (*loaded)[i];
        Ref<GamersNetworkAchievement> found = FindAchievementByPlatformId(item->platformId);
        if (!found)
        {
            QuarnEngine::Debug::LogWarning(
                Text("Game service: loaded \"" + Utf8(item->platformId) + "\" is no achievement"));
            continue;
        }
        // The service's value replaces confirmed outright, whether it is higher or lower.
        found->confirmed = item->percent;
        found->extra = item->extra;
        LogVerbose(Text("Game service: \"" + Utf8(found->id) + "\" is at " + Percent(item->percent)));
    }
    // Set after the loop and before the handlers run, so a handler that reports progress passes
    // the load test in SendProgress and is compared with the loaded values.
    achievementLoadState = AchievementLoadStates::kLoaded;
    if (Ref<System::Action<>> handlers = AchievementsReady)
        handlers->Invoke();
}

void GamersNetwork::OnAchievementsLoadFailed()
{
    QuarnEngine::Debug::LogWarning(Text("Game service: the achievements did not load"));
    // SendProgress asks for kLoaded, so after a failed load reports are held as pending and not
    // sent.
    achievementLoadState = AchievementLoadStates::kFailed;
}

void GamersNetwork::Awake()
{
    // A component that starts disabled is set up by OnEnable when it is first enabled; the
    // initialised flag keeps that from happening twice.
    if (get_enabled())
        Initialise();
}

void GamersNetwork::OnEnable()
{
    if (!initialised)
        Initialise();
}

void GamersNetwork::Start()
{
    // Without a connection yet, only the wish is recorded, and ConnectAndStart acts on it.
    if (connected)
        StartReportLoop();
    reportLoopWanted = true;
}

void GamersNetwork::OnDestroy()
{
    if (backend)
    {
        backend->Disconnect();
        backend = Ref<IGamersNetworkImplementation>();
    }
    callbacks = Ref<GamersNetworkCallbacks>();
    // Ends ReportLoop at its next check.
    shutDown = true;
    Ostrevan::SingletonMonoBehaviour<GamersNetwork>::OnDestroy();
}

void GamersNetwork::Initialise()
{
    initialised = true;
    // Comes before Connect, which does not use this object directly but asks get_Instance for the
    // manager.
    Ostrevan::SingletonMonoBehaviour<GamersNetwork>::Awake();
    if (connectOnStart)
        Connect();
}

Ref<GamersNetworkCallbacks> GamersNetwork::MakeCallbacks()
{
    Ref<GamersNetworkCallbacks> made = ScriptRuntime::New<GamersNetworkCallbacks>();
    // The bindings point at this manager, and each ConnectBackend that gets this far makes a new
    // set. A callback added to GamersNetworkCallbacks needs its own line here to reach the
    // manager.
    made->signedIn = System::Action<>::Bind<&GamersNetwork::OnSignedIn>(this);
    made->signedOut = System::Action<>::Bind<&GamersNetwork::OnSignedOut>(this);
    made->scoreReported = GamersNetworkIdCallback::Bind<&GamersNetwork::OnScoreReported>(this);
    made->scoreReportFailed = GamersNetworkIdCallback::Bind<&GamersNetwork::OnScoreReportFailed>(this);
    made->achievementReported = GamersNetworkIdCallback::Bind<&GamersNetwork::OnAchievementReported>(this);
    made->achievementReportFailed = GamersNetworkIdCallback::Bind<&GamersNetwork::OnAchievementReportFailed>(this);
    made->achievementsLoaded = AchievementsLoadedCallback::Bind<&GamersNetwork::OnAchievementsLoaded>(this);
    made->achievementsLoadFailed = System::Action<>::Bind<&GamersNetwork::OnAchievementsLoadFailed>(this);
    return made;
}

void GamersNetwork::LogVerbose(Ref<System::String> text)
{
    // The flag silences only these progress lines; warnings and errors go to Debug directly.
    // Callers have already built the text by now, so a quiet log does not save that work.
    if (verboseLogging)
        QuarnEngine::Debug::Log(Ref<System::Object>(text));
}
} // namespace OstrevanTracking
