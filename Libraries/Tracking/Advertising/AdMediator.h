#pragma once
// AdMediator: the one component through which the game shows ads. The game's subclass registers its
// providers under ad format numbers in trial order (RegisterAdapters); a show asks every candidate, or in
// waterfall mode (trialMode 1) the first, moving on when the one being tried reports a failure. A
// candidate is a provider that is not disabled, has a rewarded placement for a rewarded show and is out
// of its cool-down. The providers' events come back as the class-level events below; the rewards of
// this run are listed, and the time of the last reward is kept in the player preferences across runs.
// The class-level operations act on the singleton instance. Main thread; the events may be subscribed
// from any thread.
#include "Libraries/StandardScripts/Preferences/SavedValues.h"
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "Libraries/Tracking/Advertising/AdNetworkAdapter.h"
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

namespace OstrevanTracking
{
using AdFormatHandler = System::Action<AdNetworkAdapter*, int32_t>;
using AdShowHandler = System::Action<AdNetworkAdapter*, int32_t, int32_t>;
using AdRewardHandler = System::Action<AdRewardInfo*>;
using AdAdapterHandler = System::Action<AdNetworkAdapter*>;
using AdStateHandler = System::Action<AdNetworkAdapter*, int32_t>;

// One registration: a key (an ad format, or a special key) and its adapter.
class AdRegistration final : public System::Object
{
    SCRIPT_CLASS(AdRegistration, System::Object)

public:
    void Ctor(int32_t key_, Ref<AdNetworkAdapter> adapter_);

    int32_t key = 0;
    Ref<AdNetworkAdapter> adapter;
};

class AdMediator : public Ostrevan::SingletonMonoBehaviour<AdMediator>
{
    SCRIPT_CLASS(AdMediator, Ostrevan::SingletonMonoBehaviour<AdMediator>)

public:
    // Keys with special uses; any other number outside 0 to 6 only enters the adapter into adapters.
    SCRIPT_HIDDEN static constexpr int32_t kAlternateKey = 10;
    SCRIPT_HIDDEN static constexpr int32_t kServiceKey = 11;
    SCRIPT_HIDDEN static constexpr int32_t kSpecialKeyA = 12;
    SCRIPT_HIDDEN static constexpr int32_t kSpecialKeyB = 13;
    SCRIPT_HIDDEN static constexpr int32_t kWaterfallMode = 1;
    SCRIPT_HIDDEN static constexpr int32_t kHeldFormat = 1;
    SCRIPT_HIDDEN static constexpr const char* kLaunchMarkerKey = "ads.launched";
    SCRIPT_HIDDEN static constexpr const char* kLastRewardKey = "ads.lastRewardTenths";
    SCRIPT_HIDDEN static constexpr const char* kNoCandidateText = "no provider can show format ";
    SCRIPT_HIDDEN static constexpr const char* kNoCandidateRewardedText = ", rewarded: ";
    SCRIPT_HIDDEN static constexpr const char* kFirstLaunchText = "format 1 is not shown on the first launch";

    void Ctor();

    // The adapter events, raised by the adapters.
    static inline Ref<AdFormatHandler> interstitialFailed;
    static inline Ref<AdFormatHandler> interstitialLoaded;
    static inline Ref<AdShowHandler> adShowFinished;
    static inline Ref<AdFormatHandler> rewardedFailed;
    static inline Ref<AdFormatHandler> rewardedLoaded;
    static inline Ref<AdFormatHandler> rewardedUnavailable;
    static inline Ref<AdRewardHandler> rewardEarned;
    SCRIPT_STATIC_EVENT_ON(InterstitialFailed, interstitialFailed, AdFormatHandler)
    SCRIPT_STATIC_EVENT_ON(InterstitialLoaded, interstitialLoaded, AdFormatHandler)
    SCRIPT_STATIC_EVENT_ON(AdShowFinished, adShowFinished, AdShowHandler)
    SCRIPT_STATIC_EVENT_ON(RewardedFailed, rewardedFailed, AdFormatHandler)
    SCRIPT_STATIC_EVENT_ON(RewardedLoaded, rewardedLoaded, AdFormatHandler)
    SCRIPT_STATIC_EVENT_ON(RewardedUnavailable, rewardedUnavailable, AdFormatHandler)
    SCRIPT_STATIC_EVENT_ON(RewardEarned, rewardEarned, AdRewardHandler)

    // The game's events.
    static inline Ref<AdRewardHandler> rewardGranted;
    static inline Ref<AdAdapterHandler> adFailed;
    static inline Ref<AdAdapterHandler> adLoaded;
    static inline Ref<AdAdapterHandler> rewardedAdAvailable;
    static inline Ref<AdAdapterHandler> rewardedAdFailed;
    static inline Ref<AdStateHandler> adShowStateChanged;
    SCRIPT_STATIC_EVENT_ON(RewardGranted, rewardGranted, AdRewardHandler)
    SCRIPT_STATIC_EVENT_ON(AdFailed, adFailed, AdAdapterHandler)
    SCRIPT_STATIC_EVENT_ON(AdLoaded, adLoaded, AdAdapterHandler)
    SCRIPT_STATIC_EVENT_ON(RewardedAdAvailable, rewardedAdAvailable, AdAdapterHandler)
    SCRIPT_STATIC_EVENT_ON(RewardedAdFailed, rewardedAdFailed, AdAdapterHandler)
    SCRIPT_STATIC_EVENT_ON(AdShowStateChanged, adShowStateChanged, AdStateHandler)

    // Every reward granted since the manager was last initialised.
    static inline Ref<System::Collections::Generic::List<AdRewardInfo>> receivedRewards;

    // Class-level operations; without an instance, queries answer false, -1 or null.
    static bool IsReady();
    static Ref<System::Collections::Generic::List<AdRewardInfo>> ReceivedRewards();
    static bool IsRewardedAdAvailable();
    // Seconds since the last reward of any run; -1 before one and after the clock went back past it.
    static float SecondsSinceLastReward();
    static void Initialize();
    static void Shutdown();
    static void Show(int32_t format);
    static void ShowRewarded(int32_t format);
    static void ShowAlternate(int32_t format);
    static Ref<AdNetworkAdapter> GetAdapter(int32_t key);
    static void RequestFormat(int32_t format);
    static bool IsFormatReady(int32_t format);
    static void ApplySetting();
    static void ServiceActionA();
    static void OnAdClosed();
    static void ServiceActionB();
    static void ServiceActionC();
    static void RefreshRewards();
    static bool ServiceQuery();
    static void ServiceActionD();
    static void InitializeServices();
    static bool ServiceCheck();
    static void HandleRequest(Ref<System::Object> value, int32_t code);

    void RegisterAdapter(int32_t key, Ref<QuarnEngine::Component> component);
    void ClearWaterfall();
    void ShowRewardedAd(int32_t format);
    int32_t get_AdapterSetting() { return adapterSetting; }
    void set_AdapterSetting(int32_t value) { adapterSetting = value; }

    void Awake() override;
    void OnDestroy() override;

    // The adapter events' handlers.
    void OnInterstitialFailed(AdNetworkAdapter* adapter, int32_t formatIndex);
    void OnRewardedFailed(AdNetworkAdapter* adapter, int32_t formatIndex);
    void OnInterstitialLoaded(AdNetworkAdapter* adapter, int32_t formatIndex);
    void OnRewardedLoaded(AdNetworkAdapter* adapter, int32_t formatIndex);
    void OnRewardedUnavailable(AdNetworkAdapter* adapter, int32_t formatIndex);
    void OnAdShowFinished(AdNetworkAdapter* adapter, int32_t result, int32_t formatIndex);
    void OnRewardEarned(AdRewardInfo* reward);

    // The local wall-clock time in tenths of a second, as a 32-bit count.
    static int32_t NowTenths();

    bool disabled = false;
    bool autoInitialize = true;
    bool alternateShowsOnly = false;
    bool holdFormat1OnFirstLaunch = true;
    int32_t trialMode = kWaterfallMode;
    bool initialized = false;
    Ref<System::Collections::Generic::List<AdRegistration>> registrations;
    Ref<System::Collections::Generic::List<AdNetworkAdapter>> adapters;
    Ref<AdNetworkAdapter> specialAdapterA;
    Ref<AdNetworkAdapter> specialAdapterB;
    Ostrevan::SavedBool launchMarker;
    bool isFirstLaunch = false;
    Ref<System::Collections::Generic::List<AdNetworkAdapter>> waterfallQueue;
    int32_t waterfallPosition = -1;
    int32_t lastStandardFormat = -1;
    int32_t lastRewardedFormat = -1;
    int32_t adapterSetting = 0;
    Ref<System::Collections::Generic::Dictionary<AdNetworkAdapter, bool>> rewardedAvailability;
    int32_t lastRewardTenths = 0;
    Ostrevan::SavedInt lastRewardStore;

protected:
    // The game's subclass registers its providers here.
    virtual void RegisterAdapters() {}
    virtual void OnInitialized() {}

private:
    void InitializeInstance();
    void ShutdownInstance();
    void ShowInstance(int32_t format, bool rewarded);
    void Subscribe(bool subscribe);
    bool IsWaterfallActive();
    // Moves the waterfall on after a failure of the adapter being tried.
    void ContinueWaterfall(AdNetworkAdapter* failed, int32_t formatIndex, bool rewarded);
    Ref<System::Collections::Generic::List<AdNetworkAdapter>> Candidates(int32_t format, int32_t kind, bool rewarded);
    template <class Call> static void ForEachKey(int32_t key, Call call);
    static Ref<AdMediator> Existing();
};
} // namespace OstrevanTracking
