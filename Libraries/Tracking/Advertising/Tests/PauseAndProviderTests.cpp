// The game pause while an ad covers it, and the four provider kinds driven by the callbacks a network
// would make.
#include "Libraries/Plugins/NativePlugin/PluginFacade.h"
#include "Libraries/Tracking/Advertising/AdvertisingLog.h"
#include "Libraries/Tracking/Advertising/GamePauser.h"
#include "Libraries/Tracking/Advertising/PlatformKeyAdProvider.h"
#include "Libraries/Tracking/Advertising/PollingAdProvider.h"
#include "Libraries/Tracking/Advertising/QueuedAdProvider.h"
#include "Libraries/Tracking/Advertising/StatusAdProvider.h"
#include "Libraries/Tracking/Advertising/Tests/AdvertisingFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Time.h"

#include <gtest/gtest.h>

namespace AdvertisingTests
{
namespace
{
using namespace OstrevanTracking;
using QuarnEngine::Application;
using QuarnEngine::Time;

constexpr uint16_t kMainCameraTag = 5; // the tag manager's built-in "MainCamera"

class PauseTest : public AdvertisingFixture
{
protected:
    // The tag is set by number on the native object behind the script wrapper, which is why the
    // cached pointer is cast to ::GameObject.
    Ref<QuarnEngine::Camera> MakeCamera(const char* name, bool main, bool enabled)
    {
        Ref<QuarnEngine::GameObject> holder = Make(name);
        if (main)
            static_cast<::GameObject*>(holder->GetCachedPtr())->SetTag(kMainCameraTag);
        Ref<QuarnEngine::Camera> camera = holder->AddComponent<QuarnEngine::Camera>();
        camera->set_enabled(enabled);
        return camera;
    }
};

// Pauses are counted. The second one must not save the already paused values over the real ones,
// or the last resume would bring back a time scale of 0 instead of 0.5.
TEST_F(PauseTest, NestedPausesRestoreOnTheLastResume)
{
    Ref<QuarnEngine::Camera> camera = MakeCamera("main", true, true);
    // Neither value is the usual default, so a resume that merely reset to defaults would be
    // caught.
    Time::set_timeScale(0.5f);
    Application::set_targetFrameRate(30);
    GamePauser::Pause(false);
    GamePauser::Pause(false);
    EXPECT_EQ(Time::get_timeScale(), 0.0f);
    EXPECT_EQ(Application::get_targetFrameRate(), GamePauser::kPausedFrameRate);
    EXPECT_FALSE(camera->get_enabled());

    // One of two pauses is still open, so nothing may be restored yet.
    GamePauser::Resume(false);
    EXPECT_TRUE(GamePauser::IsPaused());
    EXPECT_EQ(Time::get_timeScale(), 0.0f);
    EXPECT_FALSE(camera->get_enabled());

    GamePauser::Resume(false);
    EXPECT_FALSE(GamePauser::IsPaused());
    EXPECT_EQ(Time::get_timeScale(), 0.5f);
    EXPECT_EQ(Application::get_targetFrameRate(), 30);
    EXPECT_TRUE(camera->get_enabled());

    GamePauser::Resume(false);
    EXPECT_EQ(CountLogged("resume without a pause"), 1) << "an unbalanced resume is reported";
    // The frame rate is global to the process and would otherwise carry over into later tests.
    Application::set_targetFrameRate(-1);
}

// The listener's switch lives in the audio system, which this test binary does not start: it reads
// false here, so what is checked is the value saved and set back.
TEST_F(PauseTest, RestoreAudioSetsTheSavedSwitch)
{
    GamePauser::Pause(false);
    GamePauser::Resume(true);
    EXPECT_FALSE(GamePauser::savedAudioPause) << "audio was never paused: the saved value is false";
    EXPECT_FALSE(QuarnEngine::AudioListener::get_pause());

    // The saved switch is preset to the opposite value, so the check after Pause(true) proves that
    // the pause wrote it anew.
    GamePauser::savedAudioPause = true;
    GamePauser::Pause(true);
    EXPECT_FALSE(GamePauser::savedAudioPause) << "the listener's switch before the pause";
    // A nested pause with audio takes two resumes. The switch must end at the value from before
    // the first pause, not at the one the pause itself set.
    GamePauser::Pause(true);
    GamePauser::Resume(true);
    GamePauser::Resume(true);
    EXPECT_FALSE(QuarnEngine::AudioListener::get_pause());
}

TEST_F(PauseTest, CameraChoice)
{
    // Which cameras exist and the name of the one the pause must switch off, null when there is
    // none to switch.
    struct Case
    {
        const char* name;
        bool withMain;
        bool mainEnabled;
        bool withOther;
        const char* switchedOff;
    };
    // An enabled main camera wins over another enabled one. A disabled main camera is passed over,
    // and the other is taken.
    const Case cases[] = {
        {"no camera", false, false, false, nullptr},
        {"enabled main camera", true, true, true, "main"},
        {"disabled main camera", true, false, true, "other"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::Camera> main = c.withMain ? MakeCamera("main", true, c.mainEnabled) : nullptr;
        Ref<QuarnEngine::Camera> other = c.withOther ? MakeCamera("other", false, true) : nullptr;
        Ref<QuarnEngine::Camera> chosen = GamePauser::FindActiveCamera();
        // Names are compared as text, with "none" on both sides standing for a missing camera, so
        // the empty case needs no branch of its own.
        EXPECT_EQ(chosen ? Advertising::AdUtf8(chosen->get_gameObject()->get_name()) : std::string("none"),
                  c.switchedOff ? c.switchedOff : "none");
        // This also runs without any camera: the pause and resume have to cope with nothing to
        // switch off.
        GamePauser::Pause(false);
        if (chosen)
            EXPECT_FALSE(chosen->get_enabled());
        GamePauser::Resume(false);
        // Resume puts back the earlier state instead of switching everything on: in the third case
        // the main camera was off before the pause and must still be off.
        if (main)
            EXPECT_EQ(main->get_enabled(), c.mainEnabled);
        if (other)
            EXPECT_TRUE(other->get_enabled());
        // Cameras left from one case could be chosen in the next.
        ResetBetweenCases();
    }
}

// Drives the providers by calling their network callbacks directly and watches the events that
// reach the mediator. Tests that depend on a provider's Start run one frame first.
class ProviderTest : public AdvertisingFixture
{
protected:
    template <class T> Ref<T> MakeProviderOf(const char* name) { return Make(name)->AddComponent<T>(); }

    // Counts of the adapter events while the test runs.
    void Listen()
    {
        // The handlers capture the fixture, so they must not be called after the test object is
        // gone. The failed and loaded handlers only count and ignore the format they are given.
        AdMediator::add_InterstitialFailed(AdFormatHandler::FromLambda([this](AdNetworkAdapter*, int32_t) { ++interstitialFailed; }));
        AdMediator::add_InterstitialLoaded(AdFormatHandler::FromLambda([this](AdNetworkAdapter*, int32_t) { ++interstitialLoaded; }));
        AdMediator::add_RewardedFailed(AdFormatHandler::FromLambda([this](AdNetworkAdapter*, int32_t) { ++rewardedFailed; }));
        // Results are kept in order of arrival, so a test can check the sequence as well as the
        // number.
        AdMediator::add_AdShowFinished(
            AdShowHandler::FromLambda([this](AdNetworkAdapter*, int32_t result, int32_t) { showResults.push_back(result); }));
        // Each reward is stored as a pair of its two amounts, in the order amount, secondAmount.
        AdMediator::add_RewardEarned(AdRewardHandler::FromLambda(
            [this](AdRewardInfo* reward) { rewards.emplace_back(reward->amount, reward->secondAmount); }));
    }

    int interstitialFailed = 0;
    int interstitialLoaded = 0;
    int rewardedFailed = 0;
    std::vector<int32_t> showResults;
    std::vector<std::pair<int32_t, int32_t>> rewards;
};

TEST_F(ProviderTest, QueuedRefusesASecondRequestAndShowsWhenLoaded)
{
    Listen();
    Ref<QueuedAdProvider> provider = MakeProviderOf<QueuedAdProvider>("queued");
    RunFrames(1); // Start
    // The second request arrives while the first is pending: it is refused with one warning and
    // does not enter the queue.
    provider->RequestAd(Text("first"));
    provider->RequestAd(Text("second"));
    EXPECT_EQ(CountLogged(QueuedAdProvider::kBusyWarning), 1);
    EXPECT_EQ(provider->pendingRequests->Count(), 1);
    provider->OnInterstitialFailed(Text("no fill"));
    EXPECT_EQ(interstitialFailed, 1);

    // Nothing is loaded at this point, so the placement is remembered and the ad appears as soon
    // as the load callback comes.
    provider->ShowAd(Text("p"));
    EXPECT_EQ(Advertising::AdUtf8(provider->currentPlacementId), "p");
    provider->OnInterstitialLoaded();
    EXPECT_EQ(interstitialLoaded, 1);
    EXPECT_EQ(CountLogged((std::string(QueuedAdProvider::kShowText) + "p").c_str()), 1);
    EXPECT_EQ(provider->pendingRequests->Count(), 0);
    // 0.4 s is short of the half-second wait. The further 0.2 s makes 0.6 s, and the next frame
    // starts the follow-up load.
    AdvanceRealTime(0.4);
    RunFrames(1);
    EXPECT_EQ(provider->pendingRequests->Count(), 0) << "the follow-up load waits half a second";
    AdvanceRealTime(0.2);
    RunFrames(1);
    ASSERT_EQ(provider->pendingRequests->Count(), 1);
    // The follow-up only stocks the next ad. With showWhenLoaded set, it would open a second ad
    // that nobody asked for.
    EXPECT_FALSE((*provider->pendingRequests->Find(Text("p")))->showWhenLoaded);
}

TEST_F(ProviderTest, QueuedRoundsRewardsToEven)
{
    Listen();
    Ref<QueuedAdProvider> provider = MakeProviderOf<QueuedAdProvider>("queued");
    // Both amounts lie exactly halfway between two integers. To even, 2.5 becomes 2 and 3.5
    // becomes 4; rounding halves up would give 3 for the first, so that value tells the two rules
    // apart.
    for (float amount : {2.5f, 3.5f})
        provider->OnRewardEarned(Text("coins"), amount);
    EXPECT_EQ(rewards, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {4, 0}}));
}

TEST_F(ProviderTest, QueuedReportsTheRewardedFailureBeyondTheRetries)
{
    Listen();
    Ref<QueuedAdProvider> provider = MakeProviderOf<QueuedAdProvider>("queued");
    RunFrames(1);
    // The first 100 failures are taken as retries and stay silent; the 101st is reported, once.
    for (int failure = 1; failure <= 101; ++failure)
    {
        provider->RequestRewardedAd(Text("r")); // as the retry would
        provider->OnRewardedFailed(Text("no fill"));
        // An assert rather than an expect, so the loop stops at the first wrong count and names
        // the failure at which it happened.
        ASSERT_EQ(rewardedFailed, failure == 101 ? 1 : 0) << failure;
    }
}

TEST_F(ProviderTest, StatusKeepsThePauseUntilAnEndingResult)
{
    Ref<StatusAdProvider> provider = MakeProviderOf<StatusAdProvider>("status");
    // Set by hand, in place of a real show, so that the callbacks find a show under way.
    provider->showInProgress = true;
    provider->OnAdShown();
    EXPECT_TRUE(GamePauser::IsPaused());
    // A result that is not an ending one closes the show but leaves the game paused.
    provider->OnAdHidden(Text("INTERRUPTED"));
    EXPECT_FALSE(provider->showInProgress);
    EXPECT_TRUE(GamePauser::IsPaused());
    // The skipped result still lifts the pause although showInProgress is already false: the
    // resume depends on the result and not on that flag.
    provider->OnAdHidden(Text(StatusAdProvider::kSkippedResult));
    EXPECT_FALSE(GamePauser::IsPaused());
}

TEST_F(ProviderTest, StatusOnlyWatchesItsOwnPlacements)
{
    Listen();
    Ref<StatusAdProvider> provider = MakeProviderOf<StatusAdProvider>("status");
    provider->interstitialPlacementId = Text("inter");
    provider->rewardedPlacementId = Text("video");
    // Each callback first gets the other one's placement with a failing status, then the
    // interstitial one gets its own placement with a status that is no failure. None of the three
    // may raise an event.
    provider->OnInterstitialStatus(Text("video"), Text(StatusAdProvider::kErrorStatus));
    provider->OnRewardedStatus(Text("inter"), Text(StatusAdProvider::kNoFillStatus));
    provider->OnInterstitialStatus(Text("inter"), Text("READY"));
    // Both counters only ever grow, so a sum of 0 means that both are 0.
    EXPECT_EQ(interstitialFailed + rewardedFailed, 0);
    // The same failing statuses, now with matching placements, are counted once on each side.
    provider->OnInterstitialStatus(Text("inter"), Text(StatusAdProvider::kErrorStatus));
    provider->OnRewardedStatus(Text("video"), Text(StatusAdProvider::kNoFillStatus));
    EXPECT_EQ(interstitialFailed, 1);
    EXPECT_EQ(rewardedFailed, 1);
}

TEST_F(ProviderTest, PollingRaisesRepeatedReportsOnce)
{
    Listen();
    Ref<PollingAdProvider> provider = MakeProviderOf<PollingAdProvider>("polling");
    for (int report = 0; report < 2; ++report)
    {
        // A new map is built for each report, so the repeat has to be recognised by its contents
        // and not by the object.
        Ref<OstrevanPlugins::PluginValueMap> values = ScriptRuntime::New<OstrevanPlugins::PluginValueMap>();
        values->set_Item(Text(PollingAdProvider::kRewardKey), Text("0"));
        values->set_Item(Text(PollingAdProvider::kSecondAmountKey), Text("3"));
        provider->OnRewardReport(values);
    }
    // The amounts arrive as text and are read as numbers. A first amount of 0 does not suppress
    // the reward: the pair 0 and 3 is raised, once for the two reports.
    EXPECT_EQ(rewards, (std::vector<std::pair<int32_t, int32_t>>{{0, 3}}));
    EXPECT_EQ(CountLogged(PollingAdProvider::kRewardLogText), 1);
}

TEST_F(ProviderTest, PollingRefreshesOnEveryReturnFromTheBackground)
{
    Ref<PollingAdProvider> provider = MakeProviderOf<PollingAdProvider>("polling");
    provider->pollRewards = true;
    provider->Initialize();
    // The log is emptied after Initialize and the count taken then, so anything asked during the
    // set-up stays out of the comparison.
    m_Log.Clear();
    const int asked = CountLogged("asking for pending rewards");
    provider->OnApplicationPause(true);
    EXPECT_EQ(CountLogged("asking for pending rewards"), asked) << "a pause alone asks nothing";
    provider->OnApplicationPause(false);
    provider->OnApplicationPause(true);
    provider->OnApplicationPause(false);
    // Two returns give two requests, which shows that the refresh is not limited to the first one.
    EXPECT_EQ(CountLogged("asking for pending rewards"), asked + 2);
    // The listener's object outlives scenes: gone before the next test.
    QuarnEngine::Object::DestroyImmediate(QuarnEngine::GameObject::Find(Text(OstrevanPlugins::PluginEventHub::kObjectName)));
}

TEST_F(ProviderTest, PollingShowsAnInterstitialOnceItLoads)
{
    Listen();
    Ref<PollingAdProvider> provider = MakeProviderOf<PollingAdProvider>("polling");
    // With loads switched off, the wish to show is remembered but no load is started.
    provider->ShowAd(Text("p"));
    EXPECT_TRUE(provider->showWhenReady);
    EXPECT_FALSE(provider->interstitialLoading) << "loads are switched off";

    provider->loadInterstitials = true;
    // The switch alone starts nothing here; the load begins with this second ShowAd.
    provider->ShowAd(Text("p"));
    EXPECT_TRUE(provider->interstitialLoading);
    provider->OnInterstitialLoaded();
    EXPECT_EQ(interstitialLoaded, 1);
    // One expression for three flags: it is false only if every one of them has been cleared.
    EXPECT_FALSE(provider->interstitialReady || provider->interstitialLoading || provider->showWhenReady)
        << "shown on the load, back to idle";
}

TEST_F(ProviderTest, PlatformKeyChoosesByPlatform)
{
    Ref<PlatformKeyAdProvider> provider = MakeProviderOf<PlatformKeyAdProvider>("keyed");
    provider->androidAppKey = Text("android");
    provider->iosAppKey = Text("ios");
    provider->windowsAppKey = Text("windows");
    // The codes 2, 18 and 20 share one key. 13 has no key of its own, so a null string must come
    // back rather than some other platform's key.
    const std::pair<int32_t, const char*> cases[] = {{2, "windows"}, {18, "windows"}, {20, "windows"},
                                                     {8, "ios"},     {11, "android"}, {13, nullptr}};
    for (const auto& [platform, key] : cases)
    {
        Ref<System::String> chosen = provider->GetKeyFor(platform);
        EXPECT_EQ(chosen ? Advertising::AdUtf8(chosen) : std::string("none"), key ? key : "none") << platform;
    }
}

TEST_F(ProviderTest, PlatformKeyLoadsAndFinishes)
{
    Listen();
    Ref<PlatformKeyAdProvider> provider = MakeProviderOf<PlatformKeyAdProvider>("keyed");
    RunFrames(1); // Start subscribes
    // An empty placement id is turned down and leaves the provider idle, while a null one starts a
    // load.
    provider->Load(Text(""));
    EXPECT_FALSE(provider->loading);
    provider->Load(Ref<System::String>());
    EXPECT_TRUE(provider->loading) << "a null placement is not empty";

    OstrevanDiagnostics::RewardedVideoBindings::availabilityChanged->Invoke(nullptr, true);
    EXPECT_TRUE(provider->ready);
    provider->ShowAd(Text("p"));
    // Unlike ShowRewardedAd below, which reports kBegan at once, an interstitial show stays silent
    // here.
    EXPECT_EQ(showResults, std::vector<int32_t>{}) << "a ready interstitial reports nothing until it finishes";

    OstrevanDiagnostics::RewardedVideoBindings::availabilityChanged->Invoke(nullptr, true);
    provider->ShowRewardedAd(Text("p"));
    EXPECT_EQ(showResults, std::vector<int32_t>{AdShowResult::kBegan});

    // The event arguments start with completed false, which stands for a video left early.
    Ref<OstrevanDiagnostics::AdResultEventArgs> unfinished = ScriptRuntime::New<OstrevanDiagnostics::AdResultEventArgs>();
    OstrevanDiagnostics::RewardedVideoBindings::videoFinished->Invoke(nullptr, unfinished.Get());
    EXPECT_EQ(showResults, (std::vector<int32_t>{AdShowResult::kBegan, AdShowResult::kNotCompleted}));
    EXPECT_TRUE(rewards.empty()) << "not watched to the end: no reward, also in rewarded mode";

    unfinished->completed = true;
    // The same arguments object is sent again with completed set. Only now is a reward raised, as
    // the pair 1 and 0.
    OstrevanDiagnostics::RewardedVideoBindings::videoFinished->Invoke(nullptr, unfinished.Get());
    EXPECT_EQ(rewards, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));
    // The binding events are static, so a handler left on them would outlast this test.
    provider->Teardown();
}
} // namespace
} // namespace AdvertisingTests
