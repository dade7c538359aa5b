/*
 * Translates network callbacks into adapter events for two separate providers. In the status
 * provider the shown and hidden callbacks drive a pause guarded by pausedByThis, while status
 * texts become failures only for its own placements. The minimal provider forwards shows to the
 * inert binding and raises an event only when an interstitial fails. Callbacks that map to no
 * event are just logged.
 */
#include "Libraries/Tracking/Advertising/StatusAdProvider.h"

#include "Libraries/Diagnostics/Services/InertServiceCalls.h"
#include "Libraries/Tracking/Advertising/AdvertisingLog.h"
#include "Libraries/Tracking/Advertising/GamePauser.h"

namespace OstrevanTracking
{
using Advertising::AdLog;
using Advertising::AdText;
using Advertising::AdUtf8;

namespace
{
// The match is exact, including case, and a null text matches neither.
bool IsEitherText(const Ref<System::String>& text, const char* first, const char* second)
{
    const std::string value = AdUtf8(text);
    return text && (value == first || value == second);
}
} // namespace

Ref<AdCapabilities> StatusAdProvider::GetCapabilities()
{
    return AdCapabilities::Of({0, 1, 4});
}

// The flag keeps repeated calls from stacking pauses: two calls in a row pause once, so a single
// resume is enough.
void StatusAdProvider::PauseIfNotPaused()
{
    if (pausedByThis)
        return;
    GamePauser::Pause(pauseAudioWhileShowing);
    pausedByThis = true;
}

// Does nothing unless this provider holds the pause, so it can't release one taken by someone
// else. pauseAudioWhileShowing is read again here and has to keep its value between pause and
// resume for the two calls to match.
void StatusAdProvider::ResumeIfPaused()
{
    if (!pausedByThis)
        return;
    GamePauser::Resume(pauseAudioWhileShowing);
    pausedByThis = false;
}

// Pausing needs both a show in progress and the pauseGameWhileShowing setting; adVisible is set
// either way.
void StatusAdProvider::OnAdShown()
{
    AdLog("status provider: ad shown");
    adVisible = true;
    if (showInProgress && pauseGameWhileShowing)
        PauseIfNotPaused();
}

// showInProgress is cleared whatever the result, and only after the pause has been dealt with. A
// null or other result leaves pausedByThis as it was.
void StatusAdProvider::OnAdHidden(Ref<System::String> result)
{
    AdLog("status provider: ad hidden, " + AdUtf8(result));
    if (IsEitherText(result, kFinishedResult, kSkippedResult))
        ResumeIfPaused();
    showInProgress = false;
}

void StatusAdProvider::OnAdShowFailed(Ref<System::String> message)
{
    AdLog("status provider: show failed, " + AdUtf8(message));
    adVisible = false;
}

// The callback brings only a message, so the event carries kNoFormat instead of a placement index.
void StatusAdProvider::OnInterstitialLoaded(Ref<System::String> message)
{
    AdLog("status provider: interstitial loaded, " + AdUtf8(message));
    RaiseInterstitialLoaded(kNoFormat);
}

void StatusAdProvider::OnRewardedLoaded(Ref<System::String> message)
{
    AdLog("status provider: rewarded ad loaded, " + AdUtf8(message));
    RaiseRewardedLoaded(kNoFormat);
}

// Two conditions make a failure: the id equals interstitialPlacementId and the status is one of
// the two failure texts. "NO_FILL" for another placement, or any other status for this one, is
// only logged.
void StatusAdProvider::OnInterstitialStatus(Ref<System::String> placementId, Ref<System::String> status)
{
    AdLog("status provider: interstitial " + AdUtf8(placementId) + " is " + AdUtf8(status));
    if (System::String::Equals(placementId.Get(), interstitialPlacementId.Get()) &&
        IsEitherText(status, kErrorStatus, kNoFillStatus))
        RaiseInterstitialFailed(kNoFormat);
}

// Same test as for interstitials, against rewardedPlacementId, but the failure goes through
// HandleRewardedFailure instead of being raised directly.
void StatusAdProvider::OnRewardedStatus(Ref<System::String> placementId, Ref<System::String> status)
{
    AdLog("status provider: rewarded ad " + AdUtf8(placementId) + " is " + AdUtf8(status));
    if (System::String::Equals(placementId.Get(), rewardedPlacementId.Get()) && IsEitherText(status, kErrorStatus, kNoFillStatus))
        HandleRewardedFailure(placementId, false, kNoFormat);
}

// The network reports an amount without a name, so listeners get the fixed kRewardName.
void StatusAdProvider::OnRewardEarned(int32_t amount)
{
    AdLog("status provider: reward " + std::to_string(amount));
    if (HasRewardListeners())
        RaiseRewardEarned(AdText(kRewardName), amount, 0);
}

void StatusAdProvider::OnNetworkReady(Ref<System::String> message)
{
    AdLog("status provider: network ready, " + AdUtf8(message));
}

void StatusAdProvider::OnNetworkEvent(Ref<System::String> name, Ref<System::String> value)
{
    AdLog("status provider: network event " + AdUtf8(name) + " = " + AdUtf8(value));
}

Ref<AdCapabilities> MinimalAdProvider::GetCapabilities()
{
    return AdCapabilities::Of({0});
}

void MinimalAdProvider::Initialize()
{
    AdLog("minimal provider: initialise");
    started = true;
    OstrevanDiagnostics::InertServiceCalls::Signal();
}

void MinimalAdProvider::ShowAd(Ref<System::String> placementId)
{
    AdLog("minimal provider: show " + AdUtf8(placementId));
    OstrevanDiagnostics::InertServiceCalls::Send(AdText(kZoneName), placementId);
}

// Sends the same zone and placement as ShowAd; only the log line tells the two apart.
void MinimalAdProvider::ShowRewardedAd(Ref<System::String> placementId)
{
    AdLog("minimal provider: show rewarded " + AdUtf8(placementId));
    OstrevanDiagnostics::InertServiceCalls::Send(AdText(kZoneName), placementId);
}

// The one callback of this provider that raises an event; the others below only write a log line.
void MinimalAdProvider::OnInterstitialFailed()
{
    AdLog("minimal provider: interstitial failed");
    RaiseInterstitialFailed(kNoFormat);
}

void MinimalAdProvider::OnAdAvailable()
{
    AdLog("minimal provider: ad available");
}

void MinimalAdProvider::OnAdStarted()
{
    AdLog("minimal provider: ad started");
}

void MinimalAdProvider::OnAdFinished()
{
    AdLog("minimal provider: ad finished");
}

void MinimalAdProvider::OnAdClicked()
{
    AdLog("minimal provider: ad clicked");
}
} // namespace OstrevanTracking
