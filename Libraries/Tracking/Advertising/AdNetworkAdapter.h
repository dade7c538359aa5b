#pragma once
// AdNetworkAdapter: the base of every advertising provider component. It holds one placement per ad
// format (0 to 6), decides whether a placement may be requested or shown (its flags, and a cool-down in
// minutes on the real-time clock that a placement which never showed is not held to), asks its network
// for each placement id at most once in its life (providers reload by themselves after a show), and
// turns the manager's format-based calls into the provider's id-based operations. It raises the
// manager's class-level adapter events (AdMediator.h). Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/HashSet.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <initializer_list>

namespace OstrevanTracking
{
using ScriptRuntime::Ref;

// The show kinds of CanShow and ShowPlacement.
struct AdShowKind
{
    static constexpr int32_t kStandard = 0;
    static constexpr int32_t kAlternate = 1;
};

// The results of AdShowFinished and AdShowStateChanged.
struct AdShowResult
{
    static constexpr int32_t kBegan = 0;
    static constexpr int32_t kCompleted = 1;
    static constexpr int32_t kNotCompleted = 2;
};

// One ad format of one adapter, as the scene data sets it.
class AdPlacement final : public System::Object
{
    SCRIPT_CLASS(AdPlacement, System::Object)

public:
    bool enabled = true;
    bool allowStandard = true;
    bool allowAlternate = true;
    bool allowRewarded = false;
    Ref<System::String> placementID;
    float cooldownMinutes = 0.0f;
    float rewardedCooldownMinutes = 0.0f;
    bool standardInstead = true;
    float lastShowTime = 0.0f;
    float lastRewardedTime = 0.0f;

    float get_LastShowTime() { return lastShowTime; }
    void set_LastShowTime(float value) { lastShowTime = value; }
    float get_LastRewardedTime() { return lastRewardedTime; }
    void set_LastRewardedTime(float value) { lastRewardedTime = value; }
};

// The formats a provider serves.
class AdCapabilities final : public System::Object
{
    SCRIPT_CLASS(AdCapabilities, System::Object)

public:
    SCRIPT_HIDDEN static constexpr int32_t kFormatCount = 7;

    // False outside 0 to 6.
    bool Supports(int32_t format);
    // Ignored outside 0 to 6.
    void SetSupported(int32_t format, bool value);
    // New capabilities with these formats.
    SCRIPT_HIDDEN static Ref<AdCapabilities> Of(std::initializer_list<int32_t> formats);

    bool format0 = false;
    bool format1 = false;
    bool format2 = false;
    bool format3 = false;
    bool format4 = false;
    bool format5 = false;
    bool format6 = false;
};

// A reward the network granted.
class AdRewardInfo final : public System::Object
{
    SCRIPT_CLASS(AdRewardInfo, System::Object)

public:
    void Ctor(Ref<System::String> name_, int32_t amount_, int32_t secondAmount_);

    Ref<System::String> name;
    int32_t amount = 0;
    int32_t secondAmount = 0;
};

class AdNetworkAdapter : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(AdNetworkAdapter, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr int32_t kFormatCount = 7;
    SCRIPT_HIDDEN static constexpr int32_t kNoFormat = -1;

    // Both id sets empty, and (where scene data gives none) seven default placements.
    void Ctor();

    // The provider's network operations, by placement id.
    virtual void RequestAd(Ref<System::String> placementId) = 0;
    virtual void ShowAd(Ref<System::String> placementId) = 0;
    virtual bool IsAdReady(Ref<System::String> placementId) = 0;
    virtual bool IsRewardedAdReady(Ref<System::String> placementId) { return false; }
    virtual void ShowRewardedAd(Ref<System::String> placementId) {}
    virtual void RequestRewardedAd(Ref<System::String> placementId) {}
    // Hooks the manager forwards its special-purpose calls to; a network fills the ones it has.
    virtual void ApplySetting(int32_t value) {}
    virtual void ServiceActionA() {}
    virtual void OnAdClosed() {}
    virtual void ServiceActionB() {}
    virtual void ServiceActionC() {}
    virtual void RefreshRewards() {}
    virtual bool ServiceQuery() { return false; }
    virtual void ServiceActionD() {}
    virtual void Initialize() {}
    virtual bool ServiceCheck() { return false; }
    virtual void HandleRequest(Ref<System::Object> value, int32_t code) {}
    // Once by the manager's initialisation, and by its shutdown.
    virtual void Setup() = 0;
    virtual void Shutdown() = 0;
    virtual Ref<AdCapabilities> GetCapabilities() = 0;

    // Null outside 0 to 6.
    Ref<AdPlacement> GetPlacement(int32_t format);
    Ref<System::String> GetPlacementID(int32_t format);
    // The distinct non-empty ids of the placements that allow at least one show kind.
    Ref<System::Array<System::String>> GetAllPlacementIDs();
    bool CanShow(int32_t format, int32_t kind, bool rewarded);
    bool ShowPlacement(int32_t format, int32_t kind);
    bool ShowRewardedPlacement(int32_t format);
    void RequestPlacement(Ref<AdPlacement> placement, bool alternateOnly);
    void RequestRewardedPlacement(Ref<AdPlacement> placement);
    // Placements 0 to 5, then 6.
    void RequestAll(bool alternateOnly);
    void RequestFormat(int32_t format);
    void RequestRewardedFormat(int32_t format);
    bool IsFormatReady(int32_t format);
    bool IsRewardedFormatReady(int32_t format);
    // Engine start: Initialize when autoInitialize, then RequestAll(false) when autoRequest.
    virtual void Start();
    // Raises RewardedFailed; with allowFallback and a pending rewarded format, shows that placement's
    // standard ad instead, or raises InterstitialFailed when it allows none.
    void HandleRewardedFailure(Ref<System::String> placementId, bool allowFallback, int32_t formatIndex);

    // Each raises its event of AdMediator with this adapter when it has listeners.
    void RaiseInterstitialFailed(int32_t formatIndex);
    void RaiseInterstitialLoaded(int32_t formatIndex);
    void RaiseAdShowFinished(int32_t result, int32_t formatIndex);
    void RaiseRewardedFailed(int32_t formatIndex);
    void RaiseRewardedLoaded(int32_t formatIndex);
    void RaiseRewardedUnavailable(int32_t formatIndex);
    // Whether RewardEarned has listeners, and raising it.
    static bool HasRewardListeners();
    static void RaiseRewardEarned(Ref<System::String> name, int32_t amount, int32_t secondAmount);

    bool disabled = false;
    bool autoInitialize = false;
    bool autoRequest = false;
    bool takesManagerSetting = false;
    Ref<System::Array<AdPlacement>> placements;
    Ref<System::Collections::Generic::HashSet<System::String>> requestedIDs;
    Ref<System::Collections::Generic::HashSet<System::String>> requestedRewardedIDs;
    int32_t pendingRewardedFormat = 0;
    bool hasPendingRewardedFormat = false;
};
} // namespace OstrevanTracking
