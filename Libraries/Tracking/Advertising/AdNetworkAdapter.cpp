/*
 * Keeps the rules for one provider's placements, one per ad format: which shows are allowed,
 * whether a cool-down has passed and which IDs have been requested. The methods that take a format
 * number check the placement, stamp its times and pass its ID to ShowAd, RequestAd or their
 * rewarded counterparts. Results travel back through the Raise methods, which fire the mediator's
 * static events. A rewarded show leaves its format pending, so that a failure can fall back to a
 * standard ad.
 */
#include "Libraries/Tracking/Advertising/AdNetworkAdapter.h"

#include "Libraries/Tracking/Advertising/AdMediator.h"
#include "Libraries/Tracking/Advertising/AdvertisingLog.h"
#include "ScriptAPI/Core/Time.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

namespace OstrevanTracking
{
using Advertising::IsEmptyText;
using Advertising::AdLog;
using System::Collections::Generic::HashSet;
using System::Collections::Generic::List;

namespace
{
constexpr float kSecondsPerMinute = 60.0f;

std::string SecondsText(float value)
{
    return ScriptRuntime::FormatSingleToUtf8(value, "");
}

float RealTimeNow()
{
    return QuarnEngine::Time::get_realtimeSinceStartup();
}

// The argument refers to a static event field, so a copy is held through Invoke: a subscriber that
// removes itself and thereby changes the field cannot destroy the delegate in use.
template <class Handler, class... Args> void RaiseIfHeard(const Ref<Handler>& handler, Args... args)
{
    if (Ref<Handler> taken = handler)
        taken->Invoke(args...);
}
} // namespace

bool AdCapabilities::Supports(int32_t format)
{
    // Maps the number to one of the separate flags. A new format needs an entry here and in
    // SetSupported, or its pointer would be null. The range test comes before the dereference, so
    // a number outside it answers false.
    const bool* flags[kFormatCount] = {&format0, &format1, &format2, &format3, &format4, &format5, &format6};
    return format >= 0 && format < kFormatCount && *flags[format];
}

void AdCapabilities::SetSupported(int32_t format, bool value)
{
    bool* flags[kFormatCount] = {&format0, &format1, &format2, &format3, &format4, &format5, &format6};
    if (format >= 0 && format < kFormatCount)
        *flags[format] = value;
}

Ref<AdCapabilities> AdCapabilities::Of(std::initializer_list<int32_t> formats)
{
    Ref<AdCapabilities> capabilities = ScriptRuntime::New<AdCapabilities>();
    for (int32_t format : formats)
        capabilities->SetSupported(format, true);
    return capabilities;
}

void AdRewardInfo::Ctor(Ref<System::String> name_, int32_t amount_, int32_t secondAmount_)
{
    name = name_;
    amount = amount_;
    secondAmount = secondAmount_;
}

void AdNetworkAdapter::Ctor()
{
    requestedIDs = ScriptRuntime::New<HashSet<System::String>>();
    requestedRewardedIDs = ScriptRuntime::New<HashSet<System::String>>();
    if (!placements)
    {
        placements = System::Array<AdPlacement>::New(kFormatCount);
        for (int32_t format = 0; format < kFormatCount; ++format)
            (*placements)[format] = ScriptRuntime::New<AdPlacement>();
    }
}

Ref<AdPlacement> AdNetworkAdapter::GetPlacement(int32_t format)
{
    if (!placements || format < 0 || format >= kFormatCount || format >= placements->Length())
        return Ref<AdPlacement>();
    return (*placements)[format];
}

Ref<System::String> AdNetworkAdapter::GetPlacementID(int32_t format)
{
    Ref<AdPlacement> placement = GetPlacement(format);
    return placement ? placement->placementID : Ref<System::String>();
}

// Lists an ID once, in format order, if its placement permits some kind of show; enabled is not
// tested. Formats 0 and 3 with the same ID give one entry.
Ref<System::Array<System::String>> AdNetworkAdapter::GetAllPlacementIDs()
{
    Ref<List<System::String>> ids = ScriptRuntime::New<List<System::String>>();
    for (int32_t format = 0; format < kFormatCount; ++format)
    {
        Ref<AdPlacement> placement = GetPlacement(format);
        if (!placement || IsEmptyText(placement->placementID) || ids->Contains(placement->placementID))
            continue;
        if (placement->allowStandard || placement->allowAlternate || placement->allowRewarded)
            ids->Add(placement->placementID);
    }
    return ids->ToArray();
}

bool AdNetworkAdapter::CanShow(int32_t format, int32_t kind, bool rewarded)
{
    Ref<AdPlacement> placement = GetPlacement(format);
    if (!placement || IsEmptyText(placement->placementID))
        return false;
    if (kind == AdShowKind::kStandard && !(rewarded ? placement->allowRewarded : placement->allowStandard))
        return false;
    if (kind == AdShowKind::kAlternate && !placement->allowAlternate)
        return false;
    // A last show time of 0 means not shown yet, so there is nothing to wait for. Otherwise a
    // 2-minute cool-down after a show at 30 s blocks until 150 s; at exactly 150 s the answer is
    // still false, because the comparison is strict.
    if (placement->cooldownMinutes <= 0.0f || placement->lastShowTime == 0.0f)
        return true;
    const float now = RealTimeNow();
    if (now - placement->lastShowTime > placement->cooldownMinutes * kSecondsPerMinute)
        return true;
    AdLog("format " + std::to_string(format) + " is cooling down, now " + SecondsText(now) + " s, last shown " +
        SecondsText(placement->lastShowTime) + " s");
    return false;
}

bool AdNetworkAdapter::ShowPlacement(int32_t format, int32_t kind)
{
    Ref<AdPlacement> placement = GetPlacement(format);
    if (!placement || !CanShow(format, kind, false))
        return false;
    // The time is stamped before ShowAd, so anything that call triggers already sees it. Dropping
    // the pending format stops a late rewarded failure from starting a fallback. True means that
    // the ad was handed over, not that it appeared.
    placement->lastShowTime = RealTimeNow();
    hasPendingRewardedFormat = false;
    ShowAd(placement->placementID);
    return true;
}

bool AdNetworkAdapter::ShowRewardedPlacement(int32_t format)
{
    Ref<AdPlacement> placement = GetPlacement(format);
    if (!placement || !CanShow(format, AdShowKind::kStandard, true))
        return false;
    if (placement->allowRewarded)
    {
        const bool cooling = placement->rewardedCooldownMinutes > 0.0f && placement->lastRewardedTime > 0.0f &&
                             (placement->lastShowTime - placement->lastRewardedTime) / kSecondsPerMinute <
                                 placement->rewardedCooldownMinutes;
        if (!cooling)
        {
            // Set before the call, so HandleRewardedFailure finds the format even when the failure
            // is reported from inside ShowRewardedAd.
            pendingRewardedFormat = format;
            hasPendingRewardedFormat = true;
            // Both kinds of show share lastShowTime, so a rewarded ad also starts the cool-down
            // that CanShow applies to standard ones.
            placement->lastShowTime = placement->lastRewardedTime = RealTimeNow();
            ShowRewardedAd(placement->placementID);
            return true;
        }
        AdLog("rewarded ads of format " + std::to_string(format) + " are cooling down");
    }
    if (!placement->standardInstead)
        return true;
    hasPendingRewardedFormat = false;
    placement->lastShowTime = RealTimeNow();
    ShowAd(placement->placementID);
    return true;
}

void AdNetworkAdapter::RequestPlacement(Ref<AdPlacement> placement, bool alternateOnly)
{
    if (disabled || !placement)
        return;
    // The rewarded request has its own conditions and its own record of IDs, so it can go out when
    // the test below skips the standard one, and one ID may be requested once for each kind.
    RequestRewardedPlacement(placement);
    const Ref<System::String>& id = placement->placementID;
    if (IsEmptyText(id) || !placement->enabled || (alternateOnly && !placement->allowAlternate) ||
        !(placement->allowStandard || placement->allowAlternate))
        return;
    if (requestedIDs->Add(id))
        RequestAd(id);
}

void AdNetworkAdapter::RequestRewardedPlacement(Ref<AdPlacement> placement)
{
    if (disabled || !placement)
        return;
    const Ref<System::String>& id = placement->placementID;
    // Add returns false for an ID already in the set, so formats that share one cause a single
    // request. It stands last because an ID must be recorded only when the request goes out;
    // otherwise a placement enabled later would be skipped.
    if (!IsEmptyText(id) && placement->enabled && placement->allowRewarded && requestedRewardedIDs->Add(id))
        RequestRewardedAd(id);
}

void AdNetworkAdapter::RequestAll(bool alternateOnly)
{
    if (disabled)
        return;
    for (int32_t format = 0; format < kFormatCount; ++format)
        RequestPlacement(GetPlacement(format), alternateOnly);
}

// Leaves the record of requested IDs alone, so this can ask again for an ID that RequestAll would
// pass over.
void AdNetworkAdapter::RequestFormat(int32_t format)
{
    if (Ref<System::String> id = GetPlacementID(format); !disabled && !IsEmptyText(id))
        RequestAd(id);
}

void AdNetworkAdapter::RequestRewardedFormat(int32_t format)
{
    if (Ref<System::String> id = GetPlacementID(format); !disabled && !IsEmptyText(id))
        RequestRewardedAd(id);
}

bool AdNetworkAdapter::IsFormatReady(int32_t format)
{
    Ref<System::String> id = GetPlacementID(format);
    return !IsEmptyText(id) && IsAdReady(id);
}

bool AdNetworkAdapter::IsRewardedFormatReady(int32_t format)
{
    Ref<System::String> id = GetPlacementID(format);
    return !IsEmptyText(id) && IsRewardedAdReady(id);
}

void AdNetworkAdapter::Start()
{
    if (disabled)
        return;
    if (autoInitialize)
        Initialize();
    if (autoRequest)
        RequestAll(false);
}

void AdNetworkAdapter::HandleRewardedFailure(Ref<System::String> placementId, bool allowFallback, int32_t formatIndex)
{
    // kNoFormat makes the waterfall use the format of its last rewarded show; formatIndex is kept
    // for the standard failure below.
    RaiseRewardedFailed(kNoFormat);
    if (!allowFallback || !hasPendingRewardedFormat)
        return;
    Ref<AdPlacement> placement = GetPlacement(pendingRewardedFormat);
    if (!placement)
        return;
    // Cleared before the fallback, so a second failure report for the same show cannot start
    // another ad.
    hasPendingRewardedFormat = false;
    if (!placement->allowStandard)
    {
        RaiseInterstitialFailed(formatIndex);
        return;
    }
    AdLog("no rewarded ad, showing a standard one instead");
    ShowAd(placement->placementID);
}

void AdNetworkAdapter::RaiseInterstitialFailed(int32_t formatIndex)
{
    RaiseIfHeard(AdMediator::interstitialFailed, this, formatIndex);
}

void AdNetworkAdapter::RaiseInterstitialLoaded(int32_t formatIndex)
{
    RaiseIfHeard(AdMediator::interstitialLoaded, this, formatIndex);
}

void AdNetworkAdapter::RaiseAdShowFinished(int32_t result, int32_t formatIndex)
{
    RaiseIfHeard(AdMediator::adShowFinished, this, result, formatIndex);
}

void AdNetworkAdapter::RaiseRewardedFailed(int32_t formatIndex)
{
    RaiseIfHeard(AdMediator::rewardedFailed, this, formatIndex);
}

void AdNetworkAdapter::RaiseRewardedLoaded(int32_t formatIndex)
{
    RaiseIfHeard(AdMediator::rewardedLoaded, this, formatIndex);
}

void AdNetworkAdapter::RaiseRewardedUnavailable(int32_t formatIndex)
{
    RaiseIfHeard(AdMediator::rewardedUnavailable, this, formatIndex);
}

bool AdNetworkAdapter::HasRewardListeners()
{
    return static_cast<bool>(AdMediator::rewardEarned);
}

void AdNetworkAdapter::RaiseRewardEarned(Ref<System::String> name, int32_t amount, int32_t secondAmount)
{
    // The temporary reference lives until the end of the statement, so the raw pointer stays valid
    // throughout Invoke; a listener that keeps the reward must take its own reference, as the
    // mediator's list does.
    RaiseIfHeard(AdMediator::rewardEarned, ScriptRuntime::New<AdRewardInfo>(name, amount, secondAmount).Get());
}
} // namespace OstrevanTracking
