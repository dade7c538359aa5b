#pragma once
// Two providers whose own logic is turning a network's callbacks into adapter events; loading and
// showing are the network's, and none is attached here. StatusAdProvider watches placement status texts
// and can pause the game (GamePauser) while its ad is on screen, holding at most one pause, released
// when the network reports the ad hidden with one of the two ending results. MinimalAdProvider serves
// format 0 and starts its (inert) network binding on initialisation. Main thread.
#include "Libraries/Tracking/Advertising/AdNetworkAdapter.h"

namespace OstrevanTracking
{
class StatusAdProvider : public AdNetworkAdapter
{
    SCRIPT_CLASS(StatusAdProvider, AdNetworkAdapter)

public:
    // The hidden results that end the pause.
    SCRIPT_HIDDEN static constexpr const char* kFinishedResult = "FINISHED";
    SCRIPT_HIDDEN static constexpr const char* kSkippedResult = "SKIPPED";
    // The placement states that count as failures.
    SCRIPT_HIDDEN static constexpr const char* kErrorStatus = "ERROR";
    SCRIPT_HIDDEN static constexpr const char* kNoFillStatus = "NO_FILL";
    SCRIPT_HIDDEN static constexpr const char* kRewardName = "reward";

    void RequestAd(Ref<System::String> placementId) override {}
    void ShowAd(Ref<System::String> placementId) override {}
    bool IsAdReady(Ref<System::String> placementId) override { return false; }
    void Setup() override {}
    void Shutdown() override {}
    Ref<AdCapabilities> GetCapabilities() override;
    // Whether its ad is on screen, and whether its pause also pauses audio.
    bool ServiceQuery() override { return adVisible; }
    bool ServiceCheck() override { return pauseAudioWhileShowing; }

    void PauseIfNotPaused();
    void ResumeIfPaused();

    // The network's callbacks.
    void OnAdShown();
    void OnAdHidden(Ref<System::String> result);
    void OnAdShowFailed(Ref<System::String> message);
    void OnInterstitialLoaded(Ref<System::String> message);
    void OnRewardedLoaded(Ref<System::String> message);
    void OnInterstitialStatus(Ref<System::String> placementId, Ref<System::String> status);
    void OnRewardedStatus(Ref<System::String> placementId, Ref<System::String> status);
    void OnRewardEarned(int32_t amount);
    void OnNetworkReady(Ref<System::String> message);
    void OnNetworkEvent(Ref<System::String> name, Ref<System::String> value);

    bool pauseGameWhileShowing = true;
    bool pauseAudioWhileShowing = false;
    bool adVisible = false;
    bool pausedByThis = false;
    bool showInProgress = false;
    Ref<System::String> interstitialPlacementId;
    Ref<System::String> rewardedPlacementId;
};

// Plain variants: the same provider under another identity.
class SecondStatusAdProvider final : public StatusAdProvider
{
    SCRIPT_CLASS(SecondStatusAdProvider, StatusAdProvider)
};

class ThirdStatusAdProvider final : public StatusAdProvider
{
    SCRIPT_CLASS(ThirdStatusAdProvider, StatusAdProvider)
};

class MinimalAdProvider final : public AdNetworkAdapter
{
    SCRIPT_CLASS(MinimalAdProvider, AdNetworkAdapter)

public:
    SCRIPT_HIDDEN static constexpr const char* kZoneName = "default";

    void RequestAd(Ref<System::String> placementId) override {}
    void ShowAd(Ref<System::String> placementId) override;
    void ShowRewardedAd(Ref<System::String> placementId) override;
    bool IsAdReady(Ref<System::String> placementId) override { return false; }
    void Initialize() override;
    void Setup() override {}
    void Shutdown() override { started = false; }
    Ref<AdCapabilities> GetCapabilities() override;

    // The network's callbacks.
    void OnInterstitialFailed();
    void OnAdAvailable();
    void OnAdStarted();
    void OnAdFinished();
    void OnAdClicked();

    bool started = false;
};
} // namespace OstrevanTracking
