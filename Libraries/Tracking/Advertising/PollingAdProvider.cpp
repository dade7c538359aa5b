/*
 * Drives interstitials, rewarded videos and reward polling through the shared plug-in facade.
 * Initialize sets initialised, which the reward refresh, the pause handling and the service calls
 * check before they reach the facade; Start has a separate guard of its own. An interstitial
 * becomes ready through the load callback, which also carries out a show that came too early,
 * using the placement kept for it. Rewards arrive through OnRewardReceived or OnRewardReport and
 * leave as RewardEarned events.
 */
#include "Libraries/Tracking/Advertising/PollingAdProvider.h"

#include "Libraries/Plugins/NativePlugin/PluginFacade.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "Libraries/Tracking/Advertising/AdvertisingLog.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/YieldInstruction.h"

namespace OstrevanTracking
{
using Advertising::AdLog;
using Advertising::AdText;
using Advertising::AdUtf8;
using OstrevanPlugins::PluginFacade;

namespace
{
Ref<PluginFacade> AdFacade()
{
    return PluginFacade::get_Instance();
}

std::string ValueText(const Ref<System::Object>& value)
{
    return value ? AdUtf8(value->ToString()) : std::string("null");
}

int32_t ReportAmount(const Ref<OstrevanPlugins::PluginValueMap>& report, const char* key)
{
    return Ostrevan::InvariantFormat::ParseInt(report->get_Item(AdText(key))->ToString());
}
} // namespace

Ref<System::String> PollingAdProvider::GetAppKey()
{
    // A null or empty override falls back to the scene's key, so SetAppKey with either one undoes
    // an earlier override.
    return appKeyOverride && appKeyOverride->GetLength() > 0 ? appKeyOverride : appKey;
}

void PollingAdProvider::SetAppKey(Ref<System::String> key)
{
    appKeyOverride = key;
}

Ref<AdCapabilities> PollingAdProvider::GetCapabilities()
{
    return AdCapabilities::Of({0, 3});
}

void PollingAdProvider::Initialize()
{
    AdLog("polling provider: initialise");
    if (initialised)
        return;
    Ref<QuarnEngine::GameObject> listener = ScriptRuntime::New<QuarnEngine::GameObject>(AdText(kListenerObjectName));
    listener->AddComponent<OstrevanPlugins::PluginEventHub>();
    OstrevanPlugins::PluginConfig::get_Instance();
    AdFacade()->Operation05();
    initialised = true;
}

void PollingAdProvider::Start()
{
    if (started)
        return;
    AdLog("polling provider: start");
    started = true;
    AdNetworkAdapter::Start();
}

void PollingAdProvider::RequestAd(Ref<System::String> placementId)
{
    // interstitialLoading stays set after the load completes and is cleared by the show, so this
    // also stops a second request while a loaded ad is waiting.
    if (!loadInterstitials || interstitialLoading)
        return;
    interstitialLoading = true;
    showWhenReady = false;
    AdLog("polling provider: load an interstitial");
    AdFacade()->Operation38();
}

void PollingAdProvider::ShowAd(Ref<System::String> placementId)
{
    if (interstitialReady)
    {
        AdFacade()->Operation42(placementId);
        // All three are cleared together, so the next request can load again and no old queued
        // show remains.
        interstitialLoading = interstitialReady = showWhenReady = false;
        return;
    }
    if (!interstitialLoading)
        RequestAd(placementId);
    // This must follow RequestAd, which clears showWhenReady; set earlier, the queued show would
    // be lost.
    showWhenReady = true;
    pendingPlacement = placementId;
}

void PollingAdProvider::ShowRewardedAd(Ref<System::String> placementId)
{
    // The facade is asked at the moment of showing, not the stored rewardedAvailable, which
    // reflects the last callback.
    if (AdFacade()->Operation34())
        AdFacade()->Operation33(placementId);
    else
        AdLog("polling provider: no rewarded video to show");
}

void PollingAdProvider::RefreshRewards()
{
    AdNetworkAdapter::RefreshRewards();
    // Polls still waiting when Shutdown clears initialised end here without reaching the facade.
    if (!initialised || !pollRewards)
        return;
    AdLog("polling provider: asking for pending rewards");
    AdFacade()->Operation39();
}

void PollingAdProvider::ServiceActionC()
{
    AdLog("polling provider: polling for rewards");
    StartCoroutine(PollRewards());
}

Ref<System::Collections::IEnumerator> PollingAdProvider::PollRewards()
{
    // Each wait starts after the previous poll, so the polls come about 1, 4, 14, 44 and 104
    // seconds after the start. The time is scaled, so while GamePauser holds the time scale at 0
    // the waits stand still.
    for (float wait : kPollWaits)
    {
        co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(wait));
        RefreshRewards();
    }
}

void PollingAdProvider::ServiceActionD()
{
    if (initialised)
        AdFacade()->Operation40();
}

bool PollingAdProvider::ServiceQuery()
{
    return initialised && AdFacade()->Operation26();
}

void PollingAdProvider::OnApplicationPause(bool paused)
{
    if (!initialised)
        return;
    AdFacade()->Operation43(paused);
    if (paused)
    {
        wasPaused = true;
        return;
    }
    // Without a pause seen earlier, a resume notice asks for no rewards.
    if (wasPaused)
    {
        wasPaused = false;
        RefreshRewards();
    }
}

void PollingAdProvider::OnInterstitialLoaded()
{
    AdLog("polling provider: interstitial loaded");
    // Readiness is set before the event, so a listener can show the ad from within it. ShowAd then
    // clears showWhenReady, and the check below does not show it twice.
    interstitialReady = true;
    RaiseInterstitialLoaded(kNoFormat);
    if (showWhenReady)
        ShowAd(pendingPlacement);
}

void PollingAdProvider::OnInterstitialFailed(Ref<System::String> message)
{
    AdLog("polling provider: interstitial failed, " + AdUtf8(message));
    RaiseInterstitialFailed(kNoFormat);
}

void PollingAdProvider::OnRewardedAvailabilityChanged(bool available)
{
    AdLog(std::string("polling provider: rewarded available ") + (available ? "yes" : "no"));
    rewardedAvailable = available;
    if (available)
        RaiseRewardedLoaded(kNoFormat);
    else
        RaiseRewardedUnavailable(kNoFormat);
}

void PollingAdProvider::OnRewardReceived(Ref<System::String> name, int32_t amount)
{
    AdLog("polling provider: reward " + AdUtf8(name) + " " + std::to_string(amount));
    // Zero and negative amounts are logged but never raised as rewards.
    if (amount > 0 && HasRewardListeners())
        RaiseRewardEarned(name, amount, 0);
}

void PollingAdProvider::OnRewardReport(Ref<OstrevanPlugins::PluginValueMap> report)
{
    const int32_t first = ReportAmount(report, kRewardKey);
    const int32_t second = ReportAmount(report, kSecondAmountKey);
    // A report with no first amount counts only when the second one changed. From the initial -1,
    // a report of 0 and 0 is stored and logged but raises nothing; 0 and 5 then raises a reward,
    // and repeating 0 and 5 stops here. A report of 2 and 5 raises again, because a positive first
    // amount always passes.
    if (first <= 0 && second == lastSecondAmount)
        return;
    lastSecondAmount = second;
    AdLog(kRewardLogText + std::to_string(first) + " " + std::to_string(second));
    if ((first > 0 || second > 0) && HasRewardListeners())
        RaiseRewardEarned(AdText(kRewardName), first, second);
}

// This callback and the ones after it only write a log line; they change no flag and raise no
// event.
void PollingAdProvider::OnInterstitialShown()
{
    AdLog("polling provider: interstitial shown");
}

void PollingAdProvider::OnInterstitialClosed()
{
    AdLog("polling provider: interstitial closed");
}

void PollingAdProvider::OnRewardedStarted(Ref<System::Object> value)
{
    AdLog("polling provider: rewarded video started " + ValueText(value));
}

void PollingAdProvider::OnRewardedClosed(Ref<System::Object> value)
{
    AdLog("polling provider: rewarded video closed " + ValueText(value));
}

void PollingAdProvider::OnNetworkMessage(Ref<System::Object> value)
{
    AdLog("polling provider: network message " + ValueText(value));
}
} // namespace OstrevanTracking
