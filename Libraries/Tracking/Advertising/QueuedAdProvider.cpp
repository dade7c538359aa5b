/*
 * Turns show and load calls into a queue of requests keyed by placement id, with one of them
 * current at a time. Enqueue adds to pendingRequests and ProcessNext names the current one; a
 * loaded callback moves it to loadedAds, a failed one drops it or, for rewarded ads, starts a
 * retry. Both kinds share the two maps and currentPlacementId. Start has to run before any request
 * or callback, since it creates the maps.
 */
#include "Libraries/Tracking/Advertising/QueuedAdProvider.h"

#include "Libraries/Tracking/Advertising/AdvertisingLog.h"
#include "ScriptAPI/Core/PollingYieldInstruction.h"
#include "ScriptAPI/Core/YieldInstruction.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <cmath>

namespace OstrevanTracking
{
using Advertising::IsEmptyText;
using Advertising::AdLog;
using Advertising::AdError;
using Advertising::AdWarning;
using Advertising::AdUtf8;

namespace
{
std::string RequestIndex(const Ref<AdRequest>& request)
{
    return std::to_string(request->placementIndex);
}
} // namespace

void AdRequest::Ctor(bool rewarded_, Ref<System::String> placementId_, bool showWhenLoaded_, int32_t placementIndex_)
{
    rewarded = rewarded_;
    placementId = placementId_;
    showWhenLoaded = showWhenLoaded_;
    placementIndex = placementIndex_;
}

void QueuedAdProvider::Ctor()
{
    AdNetworkAdapter::Ctor();
    currentPlacementId = System::String::Empty();
}

Ref<AdCapabilities> QueuedAdProvider::GetCapabilities()
{
    return AdCapabilities::Of({0, 2, 4});
}

// Repeated calls do nothing while started is set. After Shutdown clears the flag, the next call
// replaces both maps, so earlier pending and loaded entries are gone. The maps and the retry
// budget are in place before the base class starts.
void QueuedAdProvider::Start()
{
    AdLog("queued provider: start");
    if (started)
        return;
    started = true;
    pendingRequests = ScriptRuntime::New<RequestMap>();
    loadedAds = ScriptRuntime::New<RequestMap>();
    triesLeft = tryCacheRewardedVideoAgainCount;
    AdNetworkAdapter::Start();
}

// Refused while anything at all is pending, even for another placement. Shows and follow-up loads
// skip this check by calling the Enqueue methods directly, so the queue can still hold several
// placements. The request carries kNoFormat as its placementIndex, and the event raised for it
// reports that value.
void QueuedAdProvider::RequestAd(Ref<System::String> placementId)
{
    if (pendingRequests->Count() > 0)
    {
        AdWarning(kBusyWarning + AdUtf8(placementId));
        return;
    }
    EnqueueInterstitial(ScriptRuntime::New<AdRequest>(false, placementId, false, kNoFormat));
}

void QueuedAdProvider::RequestRewardedAd(Ref<System::String> placementId)
{
    if (pendingRequests->Count() > 0)
    {
        AdWarning(kBusyWarning + AdUtf8(placementId));
        return;
    }
    EnqueueRewarded(ScriptRuntime::New<AdRequest>(true, placementId, false, kNoFormat));
}

void QueuedAdProvider::ShowAd(Ref<System::String> placementId)
{
    ShowInterstitialRequest(ScriptRuntime::New<AdRequest>(false, placementId, false, kNoFormat));
}

void QueuedAdProvider::ShowRewardedAd(Ref<System::String> placementId)
{
    ShowRewardedRequest(ScriptRuntime::New<AdRequest>(true, placementId, false, kNoFormat));
}

// Gives callers a request in every case: without a current one they get a fresh placeholder with
// index kNoFormat, so the failure callbacks can log an index before they check. Call it before
// RemoveCurrent, which clears the id this lookup needs.
Ref<AdRequest> QueuedAdProvider::GetCurrentRequest()
{
    if (!IsEmptyText(currentPlacementId))
        if (Ref<AdRequest>* found = pendingRequests->Find(currentPlacementId))
            return *found;
    AdWarning("queued provider: no current request");
    return ScriptRuntime::New<AdRequest>(false, System::String::Empty(), false, kNoFormat);
}

// The result tells a callback whether it belongs to a pending request; on false the callers return
// without raising an event. Only a successful removal clears currentPlacementId, which lets
// ProcessNext choose again.
bool QueuedAdProvider::RemoveCurrent()
{
    if (IsEmptyText(currentPlacementId))
    {
        AdWarning("queued provider: a callback without a current request");
        return false;
    }
    if (!pendingRequests->Remove(currentPlacementId))
    {
        AdWarning("queued provider: the current request is no longer pending: " + AdUtf8(currentPlacementId));
        return false;
    }
    currentPlacementId = System::String::Empty();
    return true;
}

// Does nothing while a request is current, so it may be called after any change to the queue. It
// only names the first entry in the map's enumeration order; the entry stays in pendingRequests
// until RemoveCurrent takes it out.
void QueuedAdProvider::ProcessNext()
{
    if (!IsEmptyText(currentPlacementId) || pendingRequests->Count() == 0)
        return;
    for (const auto& entry : *pendingRequests)
    {
        currentPlacementId = entry.get_Key();
        return;
    }
}

// Callers must first check that the placement isn't pending, because Add is meant for new keys.
// The loaded entry goes first, so a placement that is being loaded again no longer counts as
// loaded.
void QueuedAdProvider::Enqueue(const Ref<AdRequest>& request)
{
    loadedAds->Remove(request->placementId);
    pendingRequests->Add(request->placementId, request);
    ProcessNext();
}

// A placement has at most one pending request. A second interstitial request for it is merged: if
// it asks to be shown when loaded, the pending one takes over that flag and no second load is
// queued. A pending rewarded request is left unchanged and the new one is dropped with an error.
void QueuedAdProvider::EnqueueInterstitial(Ref<AdRequest> request)
{
    if (Ref<AdRequest>* pending = pendingRequests->Find(request->placementId))
    {
        if ((*pending)->rewarded)
            AdError("queued provider: a rewarded request is pending for " + AdUtf8(request->placementId));
        else if (request->showWhenLoaded)
            (*pending)->showWhenLoaded = true;
        return;
    }
    Enqueue(request);
}

// A pending request for the same placement is kept and the new one dropped; a difference in kind
// is logged as an error.
void QueuedAdProvider::EnqueueRewarded(Ref<AdRequest> request)
{
    if (Ref<AdRequest>* pending = pendingRequests->Find(request->placementId))
    {
        if (!(*pending)->rewarded)
            AdError("queued provider: a standard request is pending for " + AdUtf8(request->placementId));
        return;
    }
    Enqueue(request);
}

bool QueuedAdProvider::RemoveLoaded(Ref<System::String> placementId, bool warn)
{
    if (loadedAds->Remove(placementId))
        return true;
    if (warn)
        AdWarning("queued provider: nothing loaded for " + AdUtf8(placementId));
    return false;
}

// The lookup goes by placement id alone. If the ad is loaded, its entry is used up and a new load
// is scheduled; otherwise a load is queued that comes back here through OnLoaded, finds the entry
// and takes the first path. The placement index is handed on in both cases, so later events still
// report it.
void QueuedAdProvider::ShowRequest(const Ref<AdRequest>& request, bool rewarded)
{
    const bool loaded = loadedAds->ContainsKey(request->placementId);
    AdLog(std::string("queued provider: show ") + AdUtf8(request->placementId) + ", loaded " + (loaded ? "yes" : "no"));
    if (loaded)
    {
        // Showing is the network's; the next ad of the placement is loaded in advance.
        AdLog(kShowText + AdUtf8(request->placementId));
        RemoveLoaded(request->placementId, true);
        StartCoroutine(FollowUpLoad(ScriptRuntime::New<AdRequest>(rewarded, request->placementId, false, request->placementIndex)));
        return;
    }
    Ref<AdRequest> load = ScriptRuntime::New<AdRequest>(rewarded, request->placementId, true, request->placementIndex);
    if (rewarded)
        EnqueueRewarded(load);
    else
        EnqueueInterstitial(load);
}

void QueuedAdProvider::ShowInterstitialRequest(Ref<AdRequest> request)
{
    ShowRequest(request, false);
}

void QueuedAdProvider::ShowRewardedRequest(Ref<AdRequest> request)
{
    ShowRequest(request, true);
}

// The request is taken by value so that the coroutine keeps its own reference across the wait; the
// caller passes a temporary that is gone by then. For example, an ad shown at 10.0 s has its next
// load queued at about 10.5 s of real time.
Ref<System::Collections::IEnumerator> QueuedAdProvider::FollowUpLoad(Ref<AdRequest> request)
{
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForRealtimeSeconds>(kFollowUpLoadSeconds));
    if (request->rewarded)
        EnqueueRewarded(request);
    else
        EnqueueInterstitial(request);
}

// Goes through RequestRewardedAd, so the busy check applies when the wait ends, unlike in
// FollowUpLoad.
Ref<System::Collections::IEnumerator> QueuedAdProvider::RetryRewarded(Ref<System::String> placementId)
{
    // The wait is the retry count in seconds, whatever the log line reports.
    co_yield Ref<System::Object>(
        ScriptRuntime::New<QuarnEngine::WaitForSeconds>(static_cast<float>(tryCacheRewardedVideoAgainCount)));
    RequestRewardedAd(placementId);
}

// The kind reported by the callback, not the one stored in the request, picks the event and the
// show path; a mismatch is only logged. The ad is entered in loadedAds before the event is raised,
// so a listener that shows it at once finds it loaded.
void QueuedAdProvider::OnLoaded(bool rewarded)
{
    Ref<AdRequest> request = GetCurrentRequest();
    if (!RemoveCurrent())
        return;
    if (request->rewarded != rewarded)
        AdWarning(std::string("queued provider: loaded as ") + (rewarded ? "rewarded" : "standard") +
                   " for another kind of request: " + AdUtf8(request->placementId));
    if (rewarded)
    {
        loadedAds->set_Item(request->placementId, request);
        triesLeft = tryCacheRewardedVideoAgainCount;
        RaiseRewardedLoaded(request->placementIndex);
    }
    else
    {
        // An interstitial load empties the whole map first, so ads loaded earlier, of either kind,
        // no longer count as loaded. A rewarded load only sets its own entry.
        loadedAds->Clear();
        loadedAds->set_Item(request->placementId, request);
        RaiseInterstitialLoaded(request->placementIndex);
    }
    if (request->showWhenLoaded)
    {
        if (rewarded)
            ShowRewardedRequest(request);
        else
            ShowInterstitialRequest(request);
    }
    // Comes last because listeners may have queued requests of their own. If one of those is
    // already current, this call changes nothing.
    ProcessNext();
}

void QueuedAdProvider::OnInterstitialLoaded()
{
    AdLog("queued provider: interstitial loaded");
    OnLoaded(false);
}

void QueuedAdProvider::OnRewardedLoaded()
{
    AdLog("queued provider: rewarded ad loaded");
    OnLoaded(true);
}

void QueuedAdProvider::OnInterstitialFailed(Ref<System::String> message)
{
    Ref<AdRequest> request = GetCurrentRequest();
    AdLog("queued provider: interstitial failed, index " + RequestIndex(request) + ": " + AdUtf8(message));
    if (!RemoveCurrent())
        return;
    RaiseInterstitialFailed(request->placementIndex);
    ProcessNext();
}

// A failure reaches the listeners only when the retries are used up. With the default count of
// 100, the first 100 failures in a row each start a retry and the 101st raises the event. The
// budget is shared by all placements and is refilled by a rewarded load or a fresh start.
void QueuedAdProvider::OnRewardedFailed(Ref<System::String> message)
{
    Ref<AdRequest> request = GetCurrentRequest();
    AdLog("queued provider: rewarded ad failed, index " + RequestIndex(request) + ": " + AdUtf8(message));
    if (!RemoveCurrent())
        return;
    if (triesLeft > 0)
    {
        AdLog("queued provider: retrying in " + std::to_string(tryCacheRewardedVideoAgainSecondsWaitTime) +
            " s, tries left " + std::to_string(triesLeft));
        --triesLeft;
        StartCoroutine(RetryRewarded(request->placementId));
    }
    else
        RaiseRewardedFailed(request->placementIndex);
    ProcessNext();
}

void QueuedAdProvider::OnRewardEarned(Ref<System::String> rewardName, float amount)
{
    AdLog("queued provider: reward " + AdUtf8(rewardName) + " " + ScriptRuntime::FormatSingleToUtf8(amount, ""));
    // Halves round to the even neighbour, as the class library's rounding does.
    if (HasRewardListeners())
        RaiseRewardEarned(rewardName, static_cast<int32_t>(std::nearbyint(amount)), 0);
}

void QueuedAdProvider::OnAdShown()
{
    AdLog("queued provider: ad shown");
}

void QueuedAdProvider::OnAdClicked()
{
    AdLog("queued provider: ad clicked");
}

void QueuedAdProvider::OnAdDismissed()
{
    AdLog("queued provider: ad closed");
}

void QueuedAdProvider::OnNetworkMessage(Ref<System::String> message)
{
    AdLog("queued provider: network message " + AdUtf8(message));
}

void QueuedAdProvider::OnNetworkError(Ref<System::String> message)
{
    AdLog("queued provider: network error " + AdUtf8(message));
}
} // namespace OstrevanTracking
