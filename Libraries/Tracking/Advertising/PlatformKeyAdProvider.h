#pragma once
// PlatformKeyAdProvider: a provider for a network started with an application key chosen by the
// platform, reporting through three events of its binding (RewardedVideoBindings: availability, a
// finished ad with its AdResultEventArgs, log text), with one ad slot for both standard and rewarded
// use: a show while nothing is ready loads and shows once the ad is playable, and the mode of the last
// show decides whether a finished ad earns a reward. The binding's operations are inert here. Main
// thread.
#include "Libraries/Diagnostics/Services/RewardedVideoBindings.h"
#include "Libraries/Tracking/Advertising/AdNetworkAdapter.h"

namespace OstrevanTracking
{
class PlatformKeyAdProvider : public AdNetworkAdapter
{
    SCRIPT_CLASS(PlatformKeyAdProvider, AdNetworkAdapter)

public:
    SCRIPT_HIDDEN static constexpr const char* kRewardName = "reward";
    SCRIPT_HIDDEN static constexpr const char* kLogPrefix = "Ad network: ";
    // The engine's platform numbers the keys belong to.
    SCRIPT_HIDDEN static constexpr int32_t kWindowsPlayer = 2;
    SCRIPT_HIDDEN static constexpr int32_t kIPhonePlayer = 8;
    SCRIPT_HIDDEN static constexpr int32_t kAndroid = 11;
    SCRIPT_HIDDEN static constexpr int32_t kWindowsStorePlayers[] = {18, 19, 20};

    // The key for the engine's platform; null for a platform without one.
    Ref<System::String> GetPlatformKey();
    Ref<System::String> GetKeyFor(int32_t platform);

    void Start() override;
    // Unsubscribes and clears started.
    void Teardown();
    void RequestAd(Ref<System::String> placementId) override { Load(placementId); }
    void RequestRewardedAd(Ref<System::String> placementId) override;
    void ShowAd(Ref<System::String> placementId) override { ShowOrQueue(placementId, false); }
    void ShowRewardedAd(Ref<System::String> placementId) override { ShowOrQueue(placementId, true); }
    bool IsAdReady(Ref<System::String> placementId) override { return ready; }
    bool IsRewardedAdReady(Ref<System::String> placementId) override { return ready; }
    void Setup() override {}
    void Shutdown() override { Teardown(); }
    Ref<AdCapabilities> GetCapabilities() override;
    void OnApplicationPause(bool paused);

    // The binding's events.
    void OnLogMessage(System::String* text);
    void OnAdPlayableChanged(System::String* placement, bool playable);
    void OnAdFinished(System::String* placement, OstrevanDiagnostics::AdResultEventArgs* result);

    void OnAdUnavailable();
    void ShowNow(Ref<System::String> placementId, bool notify);
    void ShowOrQueue(Ref<System::String> placementId, bool rewarded);
    // Nothing for the empty text; a null placement is not empty.
    void Load(Ref<System::String> placementId);

    Ref<System::String> androidAppKey;
    Ref<System::String> iosAppKey;
    Ref<System::String> windowsAppKey;
    bool verboseLog = true;
    int32_t rewardAmount = 1;
    bool started = false;
    bool loading = false;
    bool ready = false;
    bool showWhenReady = false;
    bool rewardedMode = false;

private:
    void Subscribe(bool subscribe);
};

// Plain variants: the same provider under another identity.
class SecondPlatformKeyAdProvider final : public PlatformKeyAdProvider
{
    SCRIPT_CLASS(SecondPlatformKeyAdProvider, PlatformKeyAdProvider)
};

class ThirdPlatformKeyAdProvider final : public PlatformKeyAdProvider
{
    SCRIPT_CLASS(ThirdPlatformKeyAdProvider, PlatformKeyAdProvider)
};
} // namespace OstrevanTracking
