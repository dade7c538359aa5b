#pragma once
// PollingAdProvider: a provider over the shared plug-in facade (PluginFacade): it loads and shows
// interstitials (a show while none is ready is carried out when the load completes), shows rewarded
// videos when the facade has one, follows rewarded availability, and asks for pending rewards on a
// back-off schedule of scaled time and whenever the application returns from the background. The
// facade here only logs and answers false. Main thread.
#include "Libraries/Plugins/NativePlugin/PluginEventHub.h"
#include "Libraries/Tracking/Advertising/AdNetworkAdapter.h"

namespace OstrevanTracking
{
class PollingAdProvider final : public AdNetworkAdapter
{
    SCRIPT_CLASS(PollingAdProvider, AdNetworkAdapter)

public:
    SCRIPT_HIDDEN static constexpr const char* kListenerObjectName = "AdNetworkListener";
    SCRIPT_HIDDEN static constexpr const char* kRewardName = "reward";
    // The members of a reward report.
    SCRIPT_HIDDEN static constexpr const char* kRewardKey = "reward";
    SCRIPT_HIDDEN static constexpr const char* kSecondAmountKey = "bonus";
    SCRIPT_HIDDEN static constexpr const char* kRewardLogText = "polling provider: reward report ";
    // The waits between the reward polls, in seconds of scaled time.
    SCRIPT_HIDDEN static constexpr float kPollWaits[] = {1.0f, 3.0f, 10.0f, 30.0f, 60.0f};

    Ref<System::String> GetAppKey();
    void SetAppKey(Ref<System::String> key);

    void Initialize() override;
    void Start() override;
    void RequestAd(Ref<System::String> placementId) override;
    void ShowAd(Ref<System::String> placementId) override;
    void ShowRewardedAd(Ref<System::String> placementId) override;
    bool IsAdReady(Ref<System::String> placementId) override { return false; }
    bool IsRewardedAdReady(Ref<System::String> placementId) override { return rewardedAvailable; }
    void RefreshRewards() override;
    // Starts the reward polls.
    void ServiceActionC() override;
    void ServiceActionD() override;
    bool ServiceQuery() override;
    void Setup() override {}
    void Shutdown() override { initialised = false; }
    Ref<AdCapabilities> GetCapabilities() override;
    void OnApplicationPause(bool paused);

    // The network's callbacks.
    void OnInterstitialLoaded();
    void OnInterstitialFailed(Ref<System::String> message);
    void OnRewardedAvailabilityChanged(bool available);
    void OnRewardReceived(Ref<System::String> name, int32_t amount);
    // A missing key raises KeyNotFoundException, a value that is no number FormatException.
    void OnRewardReport(Ref<OstrevanPlugins::PluginValueMap> report);
    void OnInterstitialShown();
    void OnInterstitialClosed();
    void OnRewardedStarted(Ref<System::Object> value);
    void OnRewardedClosed(Ref<System::Object> value);
    void OnNetworkMessage(Ref<System::Object> value);

    Ref<System::String> appKey;
    bool pollRewards = false;
    bool loadInterstitials = false;
    bool initialised = false;
    bool rewardedAvailable = false;
    bool wasPaused = false;
    Ref<System::String> appKeyOverride;
    int32_t lastSecondAmount = -1;
    bool started = false;
    bool interstitialLoading = false;
    bool interstitialReady = false;
    bool showWhenReady = false;
    Ref<System::String> pendingPlacement;

private:
    Ref<System::Collections::IEnumerator> PollRewards();
};
} // namespace OstrevanTracking
