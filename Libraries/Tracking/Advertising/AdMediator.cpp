/*
 * Carries the game's ad calls to the registered providers and turns what the providers report into
 * the game's events. Initialisation builds the registration lists, lets the subclass fill them,
 * subscribes to the adapter events and then sets the adapters up; shutdown unsubscribes first and
 * drops the lists last. Standard and rewarded shows share one path that picks candidates and, in
 * waterfall mode, leaves a queue behind for the failure handlers to walk. Alternate shows and
 * service calls skip that path and reach the adapters through their keys or the special adapter
 * fields.
 */
#include "Libraries/Tracking/Advertising/AdMediator.h"

#include "Libraries/Tracking/Advertising/AdvertisingLog.h"
#include "StandIns/ScriptRuntime/DateTime.h"

namespace OstrevanTracking
{
using Advertising::AdLog;
using Advertising::AdError;
using Advertising::AdWarning;
using Advertising::AdText;
using Advertising::AdTypeName;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;

namespace
{
// 100-nanosecond ticks per tenth of a second.
constexpr int64_t kTicksPerTenth = 1000000;
constexpr float kTenthsPerSecond = 10.0f;
} // namespace

void AdRegistration::Ctor(int32_t key_, Ref<AdNetworkAdapter> adapter_)
{
    key = key_;
    adapter = adapter_;
}

void AdMediator::Ctor()
{
    launchMarker.Ctor(AdText(kLaunchMarkerKey));
    lastRewardStore.Ctor(AdText(kLastRewardKey));
}

Ref<AdMediator> AdMediator::Existing()
{
    return get_ExistingInstance();
}

bool AdMediator::IsReady()
{
    Ref<AdMediator> mediator = Existing();
    return mediator && mediator->initialized;
}

// Hands out the live list, so rewards earned later appear in it. It is null before the first
// Initialize, outlives Shutdown, and is replaced by a new list when the mediator is initialised
// again.
Ref<List<AdRewardInfo>> AdMediator::ReceivedRewards()
{
    return receivedRewards;
}

bool AdMediator::IsRewardedAdAvailable()
{
    if (!IsReady())
        return false;
    for (const auto& entry : *Existing()->rewardedAvailability)
        if (entry.get_Value())
            return true;
    return false;
}

// Divides the clock's 100 ns ticks down to tenths and keeps the low 32 bits, so the count wraps
// about every 13.6 years: 25,000,000 ticks give 25, while a count of 4,294,967,301 becomes 5.
// Compare two values by wrapping subtraction, as SecondsSinceLastReward does.
int32_t AdMediator::NowTenths()
{
    return static_cast<int32_t>(System::DateTime::get_Now().get_Ticks() / kTicksPerTenth);
}

float AdMediator::SecondsSinceLastReward()
{
    Ref<AdMediator> mediator = Existing();
    if (!mediator || mediator->lastRewardTenths == 0)
        return -1.0f;
    // Unsigned subtraction wraps, so a span across the 32-bit turn comes out right: last
    // 2147483640 and now -2147483646 give 10 tenths, or 1.0 s. Signed subtraction would overflow
    // there, which is undefined behaviour. A span just past 2^31 tenths, about 6.8 years, turns
    // negative and counts as a clock set back.
    const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(NowTenths()) -
                                                 static_cast<uint32_t>(mediator->lastRewardTenths));
    if (elapsed >= 0)
        return static_cast<float>(elapsed) / kTenthsPerSecond;
    // Zero stands for no known reward. Clearing both copies keeps later calls, in this run or the
    // next, at -1 until a reward is earned.
    mediator->lastRewardTenths = 0;
    mediator->lastRewardStore.Set(0);
    return -1.0f;
}

void AdMediator::Initialize()
{
    Ref<AdMediator> mediator = Existing();
    // InitializeInstance tests the flags again, but the reward list is replaced before that call;
    // without this check a second Initialize would empty the list of a running mediator.
    if (!mediator || mediator->initialized || mediator->disabled)
        return;
    receivedRewards = ScriptRuntime::New<List<AdRewardInfo>>();
    mediator->InitializeInstance();
}

void AdMediator::Shutdown()
{
    if (IsReady())
        Existing()->ShutdownInstance();
}

void AdMediator::Show(int32_t format)
{
    if (Ref<AdMediator> mediator = Existing())
        mediator->ShowInstance(format, false);
}

void AdMediator::ShowRewarded(int32_t format)
{
    if (Ref<AdMediator> mediator = Existing())
        mediator->ShowInstance(format, true);
}

void AdMediator::ShowRewardedAd(int32_t format)
{
    ShowInstance(format, true);
}

// Bypasses Candidates and the waterfall: each adapter under kAlternateKey is asked, and its
// ShowPlacement decides by the alternate flag and the cool-down. alternateShowsOnly is not
// consulted, so these shows still go out when it blocks ShowInstance.
void AdMediator::ShowAlternate(int32_t format)
{
    Ref<AdMediator> mediator = Existing();
    if (!mediator)
        return;
    if (mediator->isFirstLaunch && format == kHeldFormat && mediator->holdFormat1OnFirstLaunch)
    {
        AdLog(kFirstLaunchText);
        return;
    }
    ForEachKey(kAlternateKey, [format](AdNetworkAdapter* adapter) { adapter->ShowPlacement(format, AdShowKind::kAlternate); });
}

// Calls back for each registration under the key, in registration order; an adapter registered
// twice under it is called twice. disabled is not tested here, so callers that depend on it test
// it first.
template <class Call> void AdMediator::ForEachKey(int32_t key, Call call)
{
    Ref<AdMediator> mediator = Existing();
    if (!mediator || !mediator->registrations)
        return;
    // The local reference keeps the list alive if a callback shuts the mediator down, which sets
    // the field to null.
    Ref<List<AdRegistration>> registrations = mediator->registrations;
    for (int32_t i = 0; i < registrations->Count(); ++i)
        if (Ref<AdRegistration> entry = (*registrations)[i]; entry->key == key && entry->adapter)
            call(entry->adapter.Get());
}

Ref<AdNetworkAdapter> AdMediator::GetAdapter(int32_t key)
{
    Ref<AdNetworkAdapter> found;
    ForEachKey(key, [&found](AdNetworkAdapter* adapter) {
        if (!found)
            found = adapter;
    });
    return found;
}

void AdMediator::RequestFormat(int32_t format)
{
    Ref<AdMediator> mediator = Existing();
    if (!mediator)
        return;
    Ref<List<AdNetworkAdapter>> candidates = mediator->Candidates(format, AdShowKind::kStandard, false);
    for (int32_t i = 0; i < candidates->Count(); ++i)
        (*candidates)[i]->RequestAll(mediator->alternateShowsOnly);
}

// Combines the candidate test with the provider's own answer: a provider with a loaded ad does not
// count while it is cooling down or when its placement does not allow standard shows.
bool AdMediator::IsFormatReady(int32_t format)
{
    Ref<AdMediator> mediator = Existing();
    if (!mediator)
        return false;
    Ref<List<AdNetworkAdapter>> candidates = mediator->Candidates(format, AdShowKind::kStandard, false);
    for (int32_t i = 0; i < candidates->Count(); ++i)
        if ((*candidates)[i]->IsFormatReady(format))
            return true;
    return false;
}

void AdMediator::ApplySetting()
{
    if (Ref<AdMediator> mediator = Existing(); mediator && mediator->specialAdapterA)
        mediator->specialAdapterA->ApplySetting(mediator->adapterSetting);
}

void AdMediator::ServiceActionA()
{
    if (Ref<AdMediator> mediator = Existing(); mediator && mediator->specialAdapterA && !mediator->alternateShowsOnly)
        mediator->specialAdapterA->ServiceActionA();
}

void AdMediator::OnAdClosed()
{
    if (Ref<AdMediator> mediator = Existing(); mediator && mediator->specialAdapterA)
        mediator->specialAdapterA->OnAdClosed();
}

void AdMediator::ServiceActionB()
{
    if (Ref<AdMediator> mediator = Existing(); mediator && mediator->specialAdapterA)
        mediator->specialAdapterA->ServiceActionB();
}

void AdMediator::ServiceActionC()
{
    if (Ref<AdMediator> mediator = Existing(); mediator && mediator->specialAdapterB)
        mediator->specialAdapterB->ServiceActionC();
}

void AdMediator::RefreshRewards()
{
    if (Ref<AdMediator> mediator = Existing(); mediator && mediator->specialAdapterB)
        mediator->specialAdapterB->RefreshRewards();
}

bool AdMediator::ServiceQuery()
{
    if (!IsReady())
        return false;
    Ref<AdNetworkAdapter> adapter = GetAdapter(kSpecialKeyB);
    return adapter && adapter->ServiceQuery();
}

void AdMediator::ServiceActionD()
{
    if (Ref<AdMediator> mediator = Existing(); mediator && !mediator->disabled)
        ForEachKey(kServiceKey, [](AdNetworkAdapter* adapter) { adapter->ServiceActionD(); });
}

void AdMediator::InitializeServices()
{
    if (Ref<AdMediator> mediator = Existing(); mediator && !mediator->disabled)
        ForEachKey(kServiceKey, [](AdNetworkAdapter* adapter) { adapter->Initialize(); });
}

bool AdMediator::ServiceCheck()
{
    bool any = false;
    // The adapter call stands left of || so that every service adapter is asked; with any on the
    // left, those after the first true would be skipped.
    if (Ref<AdMediator> mediator = Existing(); mediator && !mediator->disabled)
        ForEachKey(kServiceKey, [&any](AdNetworkAdapter* adapter) { any = adapter->ServiceCheck() || any; });
    return any;
}

void AdMediator::HandleRequest(Ref<System::Object> value, int32_t code)
{
    Ref<AdMediator> mediator = Existing();
    if (!mediator || mediator->disabled || !mediator->initialized)
        return;
    for (int32_t i = 0; i < mediator->adapters->Count(); ++i)
        (*mediator->adapters)[i]->HandleRequest(value, code);
}

// Meant to be called from RegisterAdapters: InitializeInstance creates both lists just before
// that, and they are null before initialisation and after shutdown.
void AdMediator::RegisterAdapter(int32_t key, Ref<QuarnEngine::Component> component)
{
    Ref<AdNetworkAdapter> adapter = ScriptRuntime::As<AdNetworkAdapter>(component.Get());
    if (!adapter)
    {
        AdError("only ad network adapters can be registered");
        return;
    }
    // A second registration under a special key replaces the field but stands behind the first in
    // registrations, so the field holds the last adapter while GetAdapter finds the first.
    if (key == kSpecialKeyA)
        specialAdapterA = adapter;
    if (key == kSpecialKeyB)
        specialAdapterB = adapter;
    registrations->Add(ScriptRuntime::New<AdRegistration>(key, adapter));
    // An adapter registered under several keys enters this list once, so Setup, Shutdown and
    // HandleRequest reach it once and not once per key.
    if (!adapters->Contains(adapter))
        adapters->Add(adapter);
}

void AdMediator::ClearWaterfall()
{
    waterfallQueue = nullptr;
    waterfallPosition = -1;
}

void AdMediator::Awake()
{
    // The marker is read before it is set; isFirstLaunch therefore stays true throughout the first
    // run and is false once a later run finds the marker.
    const bool launchedBefore = launchMarker.Get(false);
    isFirstLaunch = !launchedBefore;
    if (!launchedBefore)
        launchMarker.Set(true);
    SingletonMonoBehaviour<AdMediator>::Awake();
    if (autoInitialize)
        Initialize();
}

void AdMediator::OnDestroy()
{
    if (IsReady())
        Shutdown();
    SingletonMonoBehaviour<AdMediator>::OnDestroy();
}

void AdMediator::InitializeInstance()
{
    if (initialized || disabled)
        return;
    initialized = true;
    // The dictionary and both lists must exist before the calls below: registration adds to the
    // lists, and the loaded and unavailable handlers write to the dictionary.
    rewardedAvailability = ScriptRuntime::New<Dictionary<AdNetworkAdapter, bool>>();
    lastRewardTenths = lastRewardStore.Get(0);
    registrations = ScriptRuntime::New<List<AdRegistration>>();
    adapters = ScriptRuntime::New<List<AdNetworkAdapter>>();
    RegisterAdapters();
    // Subscribing before Setup lets the handlers hear events that an adapter raises while it is
    // being set up.
    Subscribe(true);
    for (int32_t i = 0; i < adapters->Count(); ++i)
    {
        Ref<AdNetworkAdapter> adapter = (*adapters)[i];
        adapter->Setup();
        if (adapter && adapter->takesManagerSetting && !alternateShowsOnly)
            adapter->ApplySetting(adapterSetting);
    }
    OnInitialized();
}

void AdMediator::ShutdownInstance()
{
    if (!initialized)
        return;
    initialized = false;
    // Unsubscribing first keeps events raised during the adapters' Shutdown from the handlers. The
    // lists are dropped after the loop that needs them; with registrations null, ForEachKey does
    // nothing and Candidates returns an empty list.
    Subscribe(false);
    for (int32_t i = 0; i < adapters->Count(); ++i)
        (*adapters)[i]->Shutdown();
    specialAdapterA = nullptr;
    specialAdapterB = nullptr;
    registrations = nullptr;
    adapters = nullptr;
}

// One table serves both directions, so they cannot drift apart. Each call binds new delegates, and
// removal relies on a delegate with the same target and method counting as equal. Without removal
// the static events would go on calling a mediator that has shut down.
void AdMediator::Subscribe(bool subscribe)
{
    auto apply = [subscribe](auto& field, auto handler) {
        if (subscribe)
            ScriptRuntime::SubscribeEvent(field, handler);
        else
            ScriptRuntime::UnsubscribeEvent(field, handler);
    };
    apply(interstitialFailed, AdFormatHandler::Bind<&AdMediator::OnInterstitialFailed>(this));
    apply(interstitialLoaded, AdFormatHandler::Bind<&AdMediator::OnInterstitialLoaded>(this));
    apply(adShowFinished, AdShowHandler::Bind<&AdMediator::OnAdShowFinished>(this));
    apply(rewardedFailed, AdFormatHandler::Bind<&AdMediator::OnRewardedFailed>(this));
    apply(rewardedLoaded, AdFormatHandler::Bind<&AdMediator::OnRewardedLoaded>(this));
    apply(rewardedUnavailable, AdFormatHandler::Bind<&AdMediator::OnRewardedUnavailable>(this));
    apply(rewardEarned, AdRewardHandler::Bind<&AdMediator::OnRewardEarned>(this));
}

// Builds a new list in registration order, which the waterfall can keep as its queue. The result
// may be empty but is not null, so callers loop over it without a check.
Ref<List<AdNetworkAdapter>> AdMediator::Candidates(int32_t format, int32_t kind, bool rewarded)
{
    Ref<List<AdNetworkAdapter>> candidates = ScriptRuntime::New<List<AdNetworkAdapter>>();
    if (!registrations)
    {
        AdError("the ad mediator is not initialised");
        return candidates;
    }
    if (disabled)
        return candidates;
    for (int32_t i = 0; i < registrations->Count(); ++i)
    {
        Ref<AdRegistration> entry = (*registrations)[i];
        Ref<AdNetworkAdapter> adapter = entry->adapter;
        if (entry->key != format || !adapter || adapter->disabled)
            continue;
        if (rewarded)
        {
            bool hasRewarded = false;
            for (int32_t f = 0; f < AdNetworkAdapter::kFormatCount; ++f)
                if (Ref<AdPlacement> placement = adapter->GetPlacement(f))
                    hasRewarded = hasRewarded || placement->allowRewarded;
            if (!hasRewarded)
                continue;
        }
        if (adapter->CanShow(format, kind, rewarded))
            candidates->Add(adapter);
    }
    return candidates;
}

void AdMediator::ShowInstance(int32_t format, bool rewarded)
{
    if (disabled || alternateShowsOnly)
        return;
    if (!initialized)
    {
        AdWarning("show requested before initialisation, format " + std::to_string(format));
        return;
    }
    AdLog(std::string(rewarded ? "showing a rewarded ad, format " : "showing an ad, format ") + std::to_string(format));
    if (isFirstLaunch && format == kHeldFormat && holdFormat1OnFirstLaunch)
    {
        AdLog(kFirstLaunchText);
        return;
    }
    Ref<List<AdNetworkAdapter>> candidates = Candidates(format, AdShowKind::kStandard, rewarded);
    if (candidates->Count() == 0)
    {
        AdLog(std::string(kNoCandidateText) + std::to_string(format) + kNoCandidateRewardedText +
            (rewarded ? "True" : "False"));
        return;
    }
    // A new show replaces the earlier waterfall. This comes after the empty check, so a request
    // without candidates leaves a running queue as it was.
    ClearWaterfall();
    for (int32_t i = 0; i < candidates->Count(); ++i)
    {
        Ref<AdNetworkAdapter> adapter = (*candidates)[i];
        if (rewarded)
        {
            // Remembered for failure reports that carry kNoFormat, as those from
            // HandleRewardedFailure do; ContinueWaterfall then uses this format for the next
            // provider.
            lastRewardedFormat = format;
            adapter->ShowRewardedPlacement(format);
        }
        else
        {
            lastStandardFormat = format;
            adapter->ShowPlacement(format, AdShowKind::kStandard);
        }
        if (trialMode == kWaterfallMode)
        {
            waterfallQueue = candidates;
            waterfallPosition = 0;
            return;
        }
    }
}

bool AdMediator::IsWaterfallActive()
{
    return waterfallQueue && waterfallPosition >= 0 && waterfallPosition < waterfallQueue->Count();
}

// Requires IsWaterfallActive, since the queue is indexed unchecked. With three candidates, a
// failure of 0 moves the position to 1; if that show returns false, 2 is tried, and true there
// ends the loop with the queue still active. A failure of 2 then reaches 3, the end, and clears
// the queue.
void AdMediator::ContinueWaterfall(AdNetworkAdapter* failed, int32_t formatIndex, bool rewarded)
{
    AdLog("provider failed: " + AdTypeName(failed));
    if ((*waterfallQueue)[waterfallPosition].Get() != failed)
        return;
    const int32_t format = formatIndex != AdNetworkAdapter::kNoFormat ? formatIndex
                           : rewarded                               ? lastRewardedFormat
                                                                    : lastStandardFormat;
    // The position moves before the show, so a failure raised from inside the show call already
    // matches this provider and moves on from it.
    for (++waterfallPosition; waterfallPosition < waterfallQueue->Count(); ++waterfallPosition)
    {
        Ref<AdNetworkAdapter> next = (*waterfallQueue)[waterfallPosition];
        AdLog("trying the next provider: " + AdTypeName(next.Get()));
        if (rewarded ? next->ShowRewardedPlacement(format) : next->ShowPlacement(format, AdShowKind::kStandard))
            return;
    }
    ClearWaterfall();
}

// While a queue is active the failure goes to the waterfall and adFailed is not raised; the game
// hears of a failure that arrives without one. OnRewardedFailed splits its reports the same way.
void AdMediator::OnInterstitialFailed(AdNetworkAdapter* adapter, int32_t formatIndex)
{
    if (IsWaterfallActive())
        ContinueWaterfall(adapter, formatIndex, false);
    else if (Ref<AdAdapterHandler> handler = adFailed)
        handler->Invoke(adapter);
}

void AdMediator::OnRewardedFailed(AdNetworkAdapter* adapter, int32_t formatIndex)
{
    if (IsWaterfallActive())
        ContinueWaterfall(adapter, formatIndex, true);
    else if (Ref<AdAdapterHandler> handler = rewardedAdFailed)
        handler->Invoke(adapter);
}

void AdMediator::OnInterstitialLoaded(AdNetworkAdapter* adapter, int32_t formatIndex)
{
    if (Ref<AdAdapterHandler> handler = adLoaded)
        handler->Invoke(adapter);
}

void AdMediator::OnRewardedLoaded(AdNetworkAdapter* adapter, int32_t formatIndex)
{
    if (adapter && adapter->disabled)
    {
        AdLog("a disabled provider offers a rewarded ad: " + AdTypeName(adapter));
        return;
    }
    if (Ref<AdAdapterHandler> handler = rewardedAdAvailable)
        handler->Invoke(adapter);
    rewardedAvailability->set_Item(Ref<AdNetworkAdapter>(adapter), true);
}

void AdMediator::OnRewardedUnavailable(AdNetworkAdapter* adapter, int32_t formatIndex)
{
    rewardedAvailability->set_Item(Ref<AdNetworkAdapter>(adapter), false);
}

void AdMediator::OnAdShowFinished(AdNetworkAdapter* adapter, int32_t result, int32_t formatIndex)
{
    if (result == AdShowResult::kBegan && adapter && adapter->disabled)
        AdLog("a disabled provider began a show: " + AdTypeName(adapter));
    if (Ref<AdStateHandler> handler = adShowStateChanged)
        handler->Invoke(adapter, result);
}

// The reward is listed, timed and saved before the event, so a rewardGranted handler that asks
// ReceivedRewards or SecondsSinceLastReward already finds it.
void AdMediator::OnRewardEarned(AdRewardInfo* reward)
{
    receivedRewards->Add(Ref<AdRewardInfo>(reward));
    lastRewardTenths = NowTenths();
    lastRewardStore.Set(lastRewardTenths);
    if (Ref<AdRewardHandler> handler = rewardGranted)
        handler->Invoke(reward);
}
} // namespace OstrevanTracking
