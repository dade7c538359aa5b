/*
 * Carries the manager's requests to a game service and brings the answers back through the
 * callbacks record that Connect stores, so Connect has to come first. The value a request returns
 * says only whether it was taken on; what became of it arrives through a callback, which the
 * simulation calls before the request returns. On Game Center the plug-in's notices drive
 * everything: they name platform identifiers, which the manager translates to the game's own ids.
 * A load gathers descriptions and percentages in one shared map and hands the result over when
 * both parts are in, while the periodic action repeats a request that came back empty.
 */
#include "Libraries/Tracking/GamersNetworkBackends.h"

#include "Libraries/Tracking/GamersNetwork.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/PollingYieldInstruction.h"
#include "ScriptAPI/Core/YieldInstruction.h"
#include "ScriptAPI/GameCenter/SocialPlatform.h"
#include "StandIns/GameCenterPlugin/GameCenterPlugin.h"

#include <string>

namespace OstrevanTracking
{
using System::Collections::Generic::List;

namespace GamersNetworkBackendsCpp
{
// A null text becomes an empty one, so callers can join it to a log line or test it with empty()
// without a null check.
std::string Utf8(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}

void Log(const std::string& text)
{
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(text)));
}

// A callback that is not set is skipped, so the record may be filled only in part.
template <class D, class... A> void Report(const Ref<D>& callback, A... arguments)
{
    if (callback)
        callback->Invoke(arguments...);
}

// The entry's identifier under the back end's key; empty when it has none.
template <class Entry> std::string PlatformIdOf(const Ref<Entry>& entry, const Ref<System::String>& key)
{
    // A null entry, an entry without a map and one without this key all end as the empty text, so
    // the report methods need a single empty() test.
    if (!entry || !entry->platformIds)
        return std::string();
    return Utf8(entry->platformIds->Find(key));
}
} // namespace GamersNetworkBackendsCpp

Ref<GamersNetworkFeatures> GamersNetworkImplementation::GetFeatures()
{
    return ScriptRuntime::New<GamersNetworkFeatures>();
}

// An empty pair rather than null, so the result can be read without a null check.
Ref<GamersNetworkPlayerIdentity> GamersNetworkImplementation::GetPlayerIdentity()
{
    return ScriptRuntime::New<GamersNetworkPlayerIdentity>();
}

// Each call raises the generation and hands the new number to its coroutine. After a second call
// the field holds 2, and the coroutine started with 1 sees the mismatch when it wakes and ends
// without calling the action.
void GamersNetworkImplementation::set_PeriodicAction(Ref<System::Action<>> action)
{
    periodicAction = action;
    StartCoroutine(PeriodicRoutine(++m_PeriodicGeneration));
}

// The generation stays as it is. If a new action is set before the old coroutine wakes,
// set_PeriodicAction raises the number, so the old coroutine does not take up the new action.
void GamersNetworkImplementation::ClearPeriodicAction()
{
    periodicAction = Ref<System::Action<>>();
}

Ref<System::Collections::IEnumerator> GamersNetworkImplementation::PeriodicRoutine(int32_t generation)
{
    // Real time, so a paused game (time scale 0) still retries.
    Ref<QuarnEngine::WaitForRealtimeSeconds> wait =
        ScriptRuntime::New<QuarnEngine::WaitForRealtimeSeconds>(kPeriodSeconds);
    while (periodicAction && generation == m_PeriodicGeneration)
    {
        co_yield Ref<System::Object>(wait);
        // The action may have been cleared or replaced during the wait, so both conditions are
        // tested again. The local reference keeps the action alive while it runs, even if it
        // clears periodicAction itself. As the wait comes first, the first call is one period
        // after the action was set.
        if (Ref<System::Action<>> action = periodicAction; action && generation == m_PeriodicGeneration)
            action->Invoke();
    }
}

int32_t GamersNetworkSimulation::Connect(Ref<GamersNetwork> value, Ref<GamersNetworkCallbacks> reports)
{
    manager = value;
    callbacks = reports;
    QuarnEngine::Debug::Log(Ref<System::Object>(SCRIPT_STR(kConnectText)));
    StartCoroutine(SimulateSignIn());
    return GamersNetworkResult::kSuccess;
}

// With the default delay of 1 the sign-in is reported after one second and the empty load after
// two. The callbacks are read again after each wait, so the record in place at that moment gets
// the report.
Ref<System::Collections::IEnumerator> GamersNetworkSimulation::SimulateSignIn()
{
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(delay));
    if (Ref<GamersNetworkCallbacks> reports = callbacks)
        GamersNetworkBackendsCpp::Report(reports->signedIn);
    Ref<List<AchievementProgress>> loaded = ScriptRuntime::New<List<AchievementProgress>>();
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(delay));
    if (Ref<GamersNetworkCallbacks> reports = callbacks)
        GamersNetworkBackendsCpp::Report(reports->achievementsLoaded, loaded.Get());
}

Ref<System::String> GamersNetworkSimulation::get_PlatformKey()
{
    return SCRIPT_STR("Simulation");
}

Ref<System::String> GamersNetworkSimulation::get_DisplayName()
{
    return SCRIPT_STR("Simulated game service");
}

// The confirmation runs inside this call, before the result is returned. A caller that marks a
// report as in flight must do so before calling, or the confirmation arrives ahead of the mark.
// The percentage plays no part.
int32_t GamersNetworkSimulation::ReportProgress(Ref<GamersNetworkAchievement> achievement, float)
{
    if (callbacks)
        GamersNetworkBackendsCpp::Report(callbacks->achievementReported, achievement->id.Get());
    return GamersNetworkResult::kSuccess;
}

// Confirms inside the call, as ReportProgress does, whatever the score.
int32_t GamersNetworkSimulation::ReportScore(Ref<GamersNetworkLeaderboard> leaderboard, int64_t)
{
    if (callbacks)
        GamersNetworkBackendsCpp::Report(callbacks->scoreReported, leaderboard->id.Get());
    return GamersNetworkResult::kSuccess;
}

void GamersNetworkSimulation::Disconnect()
{
    if (callbacks)
        GamersNetworkBackendsCpp::Report(callbacks->signedOut);
}

int32_t GameCenterImplementation::Connect(Ref<GamersNetwork> value, Ref<GamersNetworkCallbacks> reports)
{
    manager = value;
    // OnPlayerDidAuthenticate reports only a change from false to true, so this has to be false
    // for the coming sign-in to reach the manager.
    signedIn = false;
    retriesLeft = 0;
    ResetProgress();
    if (callbacks)
        Subscribe(false); // a connect again without a disconnect keeps one subscription
    callbacks = reports;
    // Subscribed before the plug-in is asked to authenticate, so that an early answer is not
    // missed.
    Subscribe(true);
    GamersNetworkBackendsCpp::Log("Game Center: signing the local player in");
    GameCenterPluginSetShouldShowLoginScreenIfNotAuthenticated(true);
    GameCenterPluginAuthenticateLocalPlayer();
    set_PeriodicAction(System::Action<>::Bind<&GameCenterImplementation::RetryTick>(this));
    return GamersNetworkResult::kSuccess;
}

// Asks the plug-in for the present state, whereas the signedIn field holds what has last been
// reported to the manager. The two can differ until a notice arrives; PollAuthentication closes
// that gap.
bool GameCenterImplementation::IsSignedIn()
{
    return GameCenterPluginIsPlayerAuthenticated();
}

// Achievements and leaderboards keep their Game Center identifiers under this key. An entry that
// has none under it cannot be reported and gets kFailed.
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

Ref<GamersNetworkPlayerIdentity> GameCenterImplementation::GetPlayerIdentity()
{
    if (!IsSignedIn())
        return ScriptRuntime::New<GamersNetworkPlayerIdentity>();
    return ScriptRuntime::New<GamersNetworkPlayerIdentity>(System::String::FromUtf8(GameCenterPluginPlayerId()),
                                                           System::String::FromUtf8(GameCenterPluginPlayerAlias()));
}

// Refills the retries, then asks for what is lacking. Without descriptions it asks for those, and
// their arrival requests the achievements. With descriptions only, it asks just for the
// achievements. Both flags are still set while Deliver runs its callback, so a load requested from
// inside that callback starts afresh.
void GameCenterImplementation::LoadAchievements()
{
    retriesLeft = kEmptyAnswerRetries;
    if (!metadataLoaded)
        GameCenterPluginRetrieveAchievementMetadata();
    else if (achievementsLoaded)
    {
        ResetProgress();
        GameCenterPluginRetrieveAchievementMetadata();
    }
    else
        GameCenterPluginGetAchievements();
}

int32_t GameCenterImplementation::ResetAchievements()
{
    GameCenterPluginResetAchievements();
    return GamersNetworkResult::kSuccess;
}

int32_t GameCenterImplementation::ShowAchievementsUI()
{
    QuarnEngine::SocialPlatforms::SocialAccess::ShowAchievementsUI();
    return GamersNetworkResult::kSuccess;
}

int32_t GameCenterImplementation::ShowLeaderboardUI(Ref<GamersNetworkLeaderboard>)
{
    QuarnEngine::SocialPlatforms::SocialAccess::ShowLeaderboardUI();
    return GamersNetworkResult::kSuccess;
}

// Success means that the report was handed to the plug-in. The outcome comes later as
// OnReportAchievementDidFinish or OnReportAchievementDidFail.
int32_t GameCenterImplementation::ReportProgress(Ref<GamersNetworkAchievement> achievement, float percent)
{
    const std::string platformId = GamersNetworkBackendsCpp::PlatformIdOf(achievement, get_PlatformKey());
    if (platformId.empty())
        return GamersNetworkResult::kFailed;
    GameCenterPluginReportAchievement(platformId, percent);
    return GamersNetworkResult::kSuccess;
}

// As with achievements, the outcome follows in OnReportScoreDidFinish or OnReportScoreDidFail.
int32_t GameCenterImplementation::ReportScore(Ref<GamersNetworkLeaderboard> leaderboard, int64_t score)
{
    const std::string platformId = GamersNetworkBackendsCpp::PlatformIdOf(leaderboard, get_PlatformKey());
    if (platformId.empty())
        return GamersNetworkResult::kFailed;
    GameCenterPluginReportScore(score, 0, platformId);
    return GamersNetworkResult::kSuccess;
}

// A stored callbacks record is the mark of being subscribed: Connect sets the two together and
// they are undone together here, so a second call does nothing.
void GameCenterImplementation::Disconnect()
{
    if (!callbacks)
        return;
    Subscribe(false);
    callbacks = Ref<GamersNetworkCallbacks>();
    ClearPeriodicAction();
}

// Each call starts a poll of its own. Once one of them sets signedIn, the others stop at their
// next check.
int32_t GameCenterImplementation::RefreshSignIn()
{
    StartCoroutine(PollAuthentication());
    return GamersNetworkResult::kSuccess;
}

// Reached from the plug-in's notice and from PollAuthentication, whichever is first. The test of
// signedIn lets only the first report the sign-in.
void GameCenterImplementation::OnPlayerDidAuthenticate()
{
    if (signedIn)
    {
        if (IsVerbose())
            GamersNetworkBackendsCpp::Log("Game Center: the local player is signed in already");
        return;
    }
    // Set before the callback, so a notice that arrives while the callback runs counts as a
    // repeat.
    signedIn = true;
    if (callbacks)
        GamersNetworkBackendsCpp::Report(callbacks->signedIn);
    GamersNetworkBackendsCpp::Log("Game Center: the local player signed in");
}

// The counterpart of OnPlayerDidAuthenticate: only a change from signed in to signed out is
// reported.
void GameCenterImplementation::OnPlayerDidLogOut()
{
    if (!signedIn)
    {
        if (IsVerbose())
            GamersNetworkBackendsCpp::Log("Game Center: a sign-out while nobody was signed in");
        return;
    }
    signedIn = false;
    if (callbacks)
        GamersNetworkBackendsCpp::Report(callbacks->signedOut);
    GamersNetworkBackendsCpp::Log("Game Center: the local player signed out");
}

// Leaves signedIn alone, so a later successful attempt is still handled by OnPlayerDidAuthenticate
// as usual.
void GameCenterImplementation::OnPlayerAuthenticationFailed(Ref<System::String> error)
{
    GamersNetworkBackendsCpp::Log("Game Center: the sign-in failed: " + GamersNetworkBackendsCpp::Utf8(error));
}

// The callbacks expect the game's id, so the platform identifier is looked up through the manager.
// An identifier that no achievement carries is dropped without a report.
void GameCenterImplementation::OnReportAchievementDidFinish(Ref<System::String> platformId)
{
    if (!manager || !callbacks)
        return;
    if (Ref<GamersNetworkAchievement> achievement = manager->FindAchievementByPlatformId(platformId))
        GamersNetworkBackendsCpp::Report(callbacks->achievementReported, achievement->id.Get());
}

void GameCenterImplementation::OnReportAchievementDidFail(Ref<System::String> platformId)
{
    if (!manager || !callbacks)
        return;
    if (Ref<GamersNetworkAchievement> achievement = manager->FindAchievementByPlatformId(platformId))
        GamersNetworkBackendsCpp::Report(callbacks->achievementReportFailed, achievement->id.Get());
}

void GameCenterImplementation::OnReportScoreDidFinish(Ref<System::String> platformId)
{
    if (!manager || !callbacks)
        return;
    if (Ref<GamersNetworkLeaderboard> leaderboard = manager->FindLeaderboardByPlatformId(platformId))
        GamersNetworkBackendsCpp::Report(callbacks->scoreReported, leaderboard->id.Get());
}

// The manager learns of the failure under the game's id, which lets it find the leaderboard whose
// score did not arrive.
void GameCenterImplementation::OnReportScoreDidFail(Ref<System::String> platformId)
{
    if (!manager || !callbacks)
        return;
    if (Ref<GamersNetworkLeaderboard> leaderboard = manager->FindLeaderboardByPlatformId(platformId))
        GamersNetworkBackendsCpp::Report(callbacks->scoreReportFailed, leaderboard->id.Get());
}

// An empty or null answer is not believed while retries are left. LoadAchievements allows 7 and
// RetryTick uses one for each new request, so after the first request and seven more the eighth
// empty answer finds retriesLeft at 0 and is accepted as a load of none.
void GameCenterImplementation::OnAchievementsDidLoad(Ref<List<GameCenterAchievementRecord>> records)
{
    const int32_t count = records ? records->Count() : 0;
    if (count == 0 && retriesLeft >= 1)
    {
        GamersNetworkBackendsCpp::Log("Game Center: no achievements yet, " + std::to_string(retriesLeft) +
                                      " retries left");
        retryPending = true;
        return;
    }
    GamersNetworkBackendsCpp::Log("Game Center: " + std::to_string(count) + " achievements loaded");
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<GameCenterAchievementRecord> record = (*records)[i];
        Ref<AchievementProgress> item = ProgressOf(record->identifier);
        if (IsVerbose())
            QuarnEngine::Debug::Log(Ref<System::Object>(record->ToString()));
        // A completed achievement counts as 100 whatever percentage its record holds.
        item->percent = record->completed ? 100.0f : record->percentComplete;
    }
    achievementsLoaded = true;
    retryPending = false;
    // Does nothing until the descriptions are in as well; OnAchievementMetadataDidLoad then makes
    // the delivery.
    Deliver();
}

void GameCenterImplementation::OnAchievementMetadataDidLoad(Ref<List<GameCenterMetadataRecord>> records)
{
    const int32_t count = records ? records->Count() : 0;
    GamersNetworkBackendsCpp::Log("Game Center: " + std::to_string(count) + " achievement descriptions loaded");
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<GameCenterMetadataRecord> record = (*records)[i];
        if (IsVerbose())
            QuarnEngine::Debug::Log(Ref<System::Object>(record->ToString()));
        // Creates the item if needed, so an achievement without any player record is delivered
        // too, with its title and percent 0.
        ProgressOf(record->identifier)->extra = record->title;
    }
    metadataLoaded = true;
    // Normally the descriptions come first and the achievements are requested now. If those are
    // already in, the load is complete.
    if (achievementsLoaded)
        Deliver();
    else
        GameCenterPluginGetAchievements();
}

// Changes no flags: while metadataLoaded is false, the next LoadAchievements asks for the
// descriptions again.
void GameCenterImplementation::OnRetrieveAchievementsMetaDataDidFail(Ref<System::String>)
{
    if (callbacks)
        GamersNetworkBackendsCpp::Report(callbacks->achievementsLoadFailed);
}

void GameCenterImplementation::RetryTick()
{
    if (!retryPending || retriesLeft <= 0)
        return;
    // Cleared before the request, because an empty answer sets it again. Clearing it afterwards
    // could wipe out the mark of an answer that arrived during the call.
    retryPending = false;
    --retriesLeft;
    GameCenterPluginGetAchievements();
}

void GameCenterImplementation::Subscribe(bool on)
{
    using Receiver = GameCenterPluginReceiver;
    using Self = GameCenterImplementation;
    // The delegates are bound anew on each call, also for removal, which relies on two delegates
    // with the same object and method being equal. The two lists below must name the same events:
    // one that is added but not removed would keep calling this object after Disconnect.
    auto authenticated = GameCenterNotice::Bind<&Self::OnPlayerDidAuthenticate>(this);
    auto loggedOut = GameCenterNotice::Bind<&Self::OnPlayerDidLogOut>(this);
    auto failed = GameCenterTextNotice::Bind<&Self::OnPlayerAuthenticationFailed>(this);
    auto reported = GameCenterTextNotice::Bind<&Self::OnReportAchievementDidFinish>(this);
    auto reportFailed = GameCenterTextNotice::Bind<&Self::OnReportAchievementDidFail>(this);
    auto scored = GameCenterTextNotice::Bind<&Self::OnReportScoreDidFinish>(this);
    auto scoreFailed = GameCenterTextNotice::Bind<&Self::OnReportScoreDidFail>(this);
    auto loaded = GameCenterAchievementsNotice::Bind<&Self::OnAchievementsDidLoad>(this);
    auto described = GameCenterMetadataNotice::Bind<&Self::OnAchievementMetadataDidLoad>(this);
    auto describeFailed = GameCenterTextNotice::Bind<&Self::OnRetrieveAchievementsMetaDataDidFail>(this);
    if (on)
    {
        Receiver::add_PlayerAuthenticated(authenticated);
        Receiver::add_PlayerLoggedOut(loggedOut);
        Receiver::add_AuthenticationFailed(failed);
        Receiver::add_AchievementReported(reported);
        Receiver::add_AchievementReportFailed(reportFailed);
        Receiver::add_ScoreReported(scored);
        Receiver::add_ScoreReportFailed(scoreFailed);
        Receiver::add_AchievementsLoaded(loaded);
        Receiver::add_MetadataLoaded(described);
        Receiver::add_MetadataLoadFailed(describeFailed);
    }
    else
    {
        Receiver::remove_PlayerAuthenticated(authenticated);
        Receiver::remove_PlayerLoggedOut(loggedOut);
        Receiver::remove_AuthenticationFailed(failed);
        Receiver::remove_AchievementReported(reported);
        Receiver::remove_AchievementReportFailed(reportFailed);
        Receiver::remove_ScoreReported(scored);
        Receiver::remove_ScoreReportFailed(scoreFailed);
        Receiver::remove_AchievementsLoaded(loaded);
        Receiver::remove_MetadataLoaded(described);
        Receiver::remove_MetadataLoadFailed(describeFailed);
    }
}

// The flags say which parts the map holds, so the three are reset together. Connect calls this
// before any notice can arrive, which gives ProgressOf a map to work on.
void GameCenterImplementation::ResetProgress()
{
    progress = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, AchievementProgress>>();
    achievementsLoaded = false;
    metadataLoaded = false;
}

Ref<AchievementProgress> GameCenterImplementation::ProgressOf(Ref<System::String> platformId)
{
    // A dictionary takes no null key, so records without an identifier share the item under the
    // empty text.
    Ref<System::String> key = platformId ? platformId : System::String::Empty();
    Ref<AchievementProgress> item;
    if (progress->TryGetValue(key, ScriptRuntime::Out(item)) && item)
        return item;
    item = ScriptRuntime::New<AchievementProgress>();
    item->platformId = key;
    progress->set_Item(key, item);
    return item;
}

// Called after either part arrives, and goes on only when both are there. An item titled by the
// descriptions and set to 50 by the achievements is one object, so it leaves as a single entry
// with both values.
void GameCenterImplementation::Deliver()
{
    if (!achievementsLoaded || !metadataLoaded)
        return;
    Ref<List<AchievementProgress>> loaded = ScriptRuntime::New<List<AchievementProgress>>();
    for (const auto& entry : *progress)
        loaded->Add(entry.get_Value());
    if (callbacks)
        GamersNetworkBackendsCpp::Report(callbacks->achievementsLoaded, loaded.Get());
    // The delivered items live on in the list. With the flags cleared, the next load requests both
    // parts anew.
    ResetProgress();
}

bool GameCenterImplementation::IsVerbose()
{
    return manager && manager->verboseLogging;
}

// Covers a sign-in for which no notice came. The waits use scaled time, so a paused game also
// holds up the poll.
Ref<System::Collections::IEnumerator> GameCenterImplementation::PollAuthentication()
{
    for (int32_t checks = 0;;)
    {
        co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(kAuthenticationPollSeconds));
        // A notice arrived during the wait and has already reported the sign-in.
        if (signedIn)
            break;
        if (IsSignedIn())
        {
            // Takes the same path as a notice, so the flag, the callback and the log stay in step.
            OnPlayerDidAuthenticate();
            break;
        }
        if (++checks == kAuthenticationPollChecks)
        {
            GamersNetworkBackendsCpp::Log("Game Center: the local player did not sign in");
            break;
        }
    }
}
} // namespace OstrevanTracking
