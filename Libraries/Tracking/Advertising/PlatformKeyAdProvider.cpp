/*
 * Runs an ad network started with a per-platform key, whose standard and rewarded ads share one
 * slot described by a few flags. A request, or a show that finds nothing ready, marks the slot as
 * loading; the availability event marks it ready and sends out a waiting show. Showing empties the
 * slot again. Start subscribes the handlers, and Teardown removes them and lets a later Start run
 * again. Events go out with kNoFormat because the slot does not record a format.
 */
#include "Libraries/Tracking/Advertising/PlatformKeyAdProvider.h"

#include "Libraries/Tracking/Advertising/AdvertisingLog.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"

#include <algorithm>

namespace OstrevanTracking
{
using Advertising::AdLog;
using Advertising::AdText;
using Advertising::AdUtf8;
using OstrevanDiagnostics::RewardedVideoBindings;

Ref<System::String> PlatformKeyAdProvider::GetPlatformKey()
{
    return GetKeyFor(static_cast<int32_t>(QuarnEngine::Application::get_platform()));
}

Ref<System::String> PlatformKeyAdProvider::GetKeyFor(int32_t platform)
{
    // Platform 19 is found in the store list and gives the Windows key, 11 gives the Android key,
    // and 0 falls through to null.
    if (platform == kWindowsPlayer || std::ranges::find(kWindowsStorePlayers, platform) != std::end(kWindowsStorePlayers))
        return windowsAppKey;
    if (platform == kIPhonePlayer)
        return iosAppKey;
    if (platform == kAndroid)
        return androidAppKey;
    return Ref<System::String>();
}

Ref<AdCapabilities> PlatformKeyAdProvider::GetCapabilities()
{
    return AdCapabilities::Of({0, 4});
}

void PlatformKeyAdProvider::Subscribe(bool subscribe)
{
    using namespace OstrevanDiagnostics;
    // One lambda serves both directions, so the events subscribed and unsubscribed stay the same
    // set. Removal binds new handlers and counts on them matching the earlier ones by object and
    // method.
    auto apply = [subscribe](auto& field, auto handler) {
        if (subscribe)
            ScriptRuntime::SubscribeEvent(field, handler);
        else
            ScriptRuntime::UnsubscribeEvent(field, handler);
    };
    apply(RewardedVideoBindings::textNotice1, VideoTextHandler::Bind<&PlatformKeyAdProvider::OnLogMessage>(this));
    apply(RewardedVideoBindings::availabilityChanged,
          VideoAvailabilityHandler::Bind<&PlatformKeyAdProvider::OnAdPlayableChanged>(this));
    apply(RewardedVideoBindings::videoFinished, VideoFinishedHandler::Bind<&PlatformKeyAdProvider::OnAdFinished>(this));
}

void PlatformKeyAdProvider::Start()
{
    AdLog("platform-key provider: start");
    if (started)
        return;
    // Handlers are attached before initialisation so that an event raised during it is not missed.
    // The base start comes last because it may already request placements.
    Subscribe(true);
    RewardedVideoBindings::Initialize(GetPlatformKey());
    started = true;
    AdNetworkAdapter::Start();
}

void PlatformKeyAdProvider::Teardown()
{
    if (!started)
        return;
    Subscribe(false);
    started = false;
}

void PlatformKeyAdProvider::RequestRewardedAd(Ref<System::String> placementId)
{
    Load(placementId);
    // This is set even when Load returned early for a load under way, so that ad counts as
    // rewarded unless a later show changes the mode.
    rewardedMode = true;
}

void PlatformKeyAdProvider::OnApplicationPause(bool paused)
{
    if (!started)
        return;
    if (paused)
        RewardedVideoBindings::PauseService();
    else
        RewardedVideoBindings::ResumeService();
}

void PlatformKeyAdProvider::OnLogMessage(System::String* text)
{
    if (verboseLog)
        QuarnEngine::Debug::Log(AdText(kLogPrefix + AdUtf8(Ref<System::String>(text))));
}

void PlatformKeyAdProvider::OnAdPlayableChanged(System::String* placement, bool playable)
{
    if (!playable)
    {
        OnAdUnavailable();
        return;
    }
    AdLog("platform-key provider: ad playable");
    // The flags change before the events are raised, so a listener that shows an ad at once finds
    // it ready. ShowNow then clears showWhenReady, and the check below does not show a second
    // time.
    loading = false;
    ready = true;
    RaiseInterstitialLoaded(kNoFormat);
    RaiseRewardedLoaded(kNoFormat);
    if (showWhenReady)
        ShowNow(Ref<System::String>(), false);
}

void PlatformKeyAdProvider::OnAdFinished(System::String* placement, OstrevanDiagnostics::AdResultEventArgs* result)
{
    const bool completed = result && result->completed;
    AdLog(std::string("platform-key provider: ad finished, completed ") + (completed ? "yes" : "no") + ", flag " +
        (result && result->flag ? "yes" : "no") + ", rewarded " + (rewardedMode ? "yes" : "no"));
    if (!completed)
    {
        RaiseAdShowFinished(AdShowResult::kNotCompleted, kNoFormat);
        return;
    }
    // The reward goes out before the finished result. With the default amount, a completed
    // rewarded ad raises RewardEarned with 1 and 0, then kCompleted; a completed standard ad
    // raises kCompleted alone.
    if (rewardedMode && HasRewardListeners())
        RaiseRewardEarned(AdText(kRewardName), rewardAmount, 0);
    RaiseAdShowFinished(AdShowResult::kCompleted, kNoFormat);
}

void PlatformKeyAdProvider::OnAdUnavailable()
{
    AdLog("platform-key provider: no ad");
    // Clearing loading lets the next request through, since Load returns early while it is set.
    loading = ready = false;
    // The network reports one kind of failure; which event it becomes follows the show mode this way round.
    if (rewardedMode)
        RaiseInterstitialFailed(kNoFormat);
    else
        HandleRewardedFailure(Ref<System::String>(), false, kNoFormat);
}

void PlatformKeyAdProvider::ShowNow(Ref<System::String> placementId, bool notify)
{
    RewardedVideoBindings::ShowVideo(placementId);
    ready = showWhenReady = false;
    if (notify)
        RaiseAdShowFinished(AdShowResult::kBegan, kNoFormat);
}

void PlatformKeyAdProvider::ShowOrQueue(Ref<System::String> placementId, bool rewarded)
{
    rewardedMode = rewarded;
    if (ready)
    {
        ShowNow(placementId, rewarded);
        return;
    }
    // A load already under way is joined, not restarted; its availability event carries out the
    // show.
    showWhenReady = true;
    if (!loading)
        Load(placementId);
}

void PlatformKeyAdProvider::Load(Ref<System::String> placementId)
{
    if (System::String::Equals(placementId.Get(), System::String::Empty().Get()) || loading)
        return;
    // The flag stays set until an availability event reports the outcome. ready and loading are
    // never both true.
    loading = true;
    ready = false;
}
} // namespace OstrevanTracking
