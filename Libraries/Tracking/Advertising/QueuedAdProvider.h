#pragma once
// QueuedAdProvider: a provider for a network that loads one ad at a time and answers by callbacks. Load
// requests wait in a map by placement id and become current one after the other; the network's loaded
// and failed callbacks turn into the adapter events; a failed rewarded load is retried a limited number
// of times; a show of a loaded ad queues the next load shortly after, a show without one loads with
// show-when-loaded. No network is attached here: a request stays current until a callback arrives (the
// tests call the callbacks as a network would). Main thread.
#include "Libraries/Tracking/Advertising/AdNetworkAdapter.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

namespace OstrevanTracking
{
// One load request.
class AdRequest final : public System::Object
{
    SCRIPT_CLASS(AdRequest, System::Object)

public:
    void Ctor(bool rewarded_, Ref<System::String> placementId_, bool showWhenLoaded_, int32_t placementIndex_);

    bool rewarded = false;
    Ref<System::String> placementId;
    bool showWhenLoaded = false;
    int32_t placementIndex = -1;
};

class QueuedAdProvider : public AdNetworkAdapter
{
    SCRIPT_CLASS(QueuedAdProvider, AdNetworkAdapter)

public:
    using RequestMap = System::Collections::Generic::Dictionary<System::String, AdRequest>;

    // The wait before a loaded ad's follow-up load, in real seconds.
    SCRIPT_HIDDEN static constexpr float kFollowUpLoadSeconds = 0.5f;
    SCRIPT_HIDDEN static constexpr const char* kShowText = "queued provider: showing ";
    SCRIPT_HIDDEN static constexpr const char* kBusyWarning = "queued provider: a request is pending, refused ";

    void Ctor();

    void RequestAd(Ref<System::String> placementId) override;
    void RequestRewardedAd(Ref<System::String> placementId) override;
    void ShowAd(Ref<System::String> placementId) override;
    void ShowRewardedAd(Ref<System::String> placementId) override;
    bool IsAdReady(Ref<System::String> placementId) override { return false; }
    bool IsRewardedAdReady(Ref<System::String> placementId) override { return false; }
    void Setup() override {}
    void Shutdown() override { ClearStarted(); }
    Ref<AdCapabilities> GetCapabilities() override;
    void Start() override;
    // The next Start makes fresh maps.
    void ClearStarted() { started = false; }

    // The network's callbacks.
    void OnInterstitialLoaded();
    void OnRewardedLoaded();
    void OnInterstitialFailed(Ref<System::String> message);
    void OnRewardedFailed(Ref<System::String> message);
    void OnRewardEarned(Ref<System::String> rewardName, float amount);
    void OnAdShown();
    void OnAdClicked();
    void OnAdDismissed();
    void OnNetworkMessage(Ref<System::String> message);
    void OnNetworkError(Ref<System::String> message);

    Ref<AdRequest> GetCurrentRequest();
    bool RemoveCurrent();
    void ProcessNext();
    void EnqueueInterstitial(Ref<AdRequest> request);
    void EnqueueRewarded(Ref<AdRequest> request);
    bool RemoveLoaded(Ref<System::String> placementId, bool warn);
    void ShowInterstitialRequest(Ref<AdRequest> request);
    void ShowRewardedRequest(Ref<AdRequest> request);

    int32_t tryCacheRewardedVideoAgainCount = 100;
    int32_t tryCacheRewardedVideoAgainSecondsWaitTime = 30;
    bool started = false;
    Ref<RequestMap> pendingRequests;
    Ref<RequestMap> loadedAds;
    Ref<System::String> currentPlacementId;
    int32_t triesLeft = 0;

private:
    void OnLoaded(bool rewarded);
    void ShowRequest(const Ref<AdRequest>& request, bool rewarded);
    void Enqueue(const Ref<AdRequest>& request);
    Ref<System::Collections::IEnumerator> FollowUpLoad(Ref<AdRequest> request);
    Ref<System::Collections::IEnumerator> RetryRewarded(Ref<System::String> placementId);
};

// Plain variants: the same provider under another identity.
class SecondQueuedAdProvider final : public QueuedAdProvider
{
    SCRIPT_CLASS(SecondQueuedAdProvider, QueuedAdProvider)
};

class ThirdQueuedAdProvider final : public QueuedAdProvider
{
    SCRIPT_CLASS(ThirdQueuedAdProvider, QueuedAdProvider)
};
} // namespace OstrevanTracking
