#pragma once
// Script classes of the advertising tests: a mediator whose registration follows a plan the test sets
// before it wakes, and a provider that writes every network call it receives into a shared journal.
#include "Libraries/Tracking/Advertising/AdMediator.h"

#include <string>
#include <utility>
#include <vector>

namespace AdvertisingTests
{
using ScriptRuntime::Ref;

void RegisterAdvertisingTestScripts();

class PlannedAdMediator final : public OstrevanTracking::AdMediator
{
    SCRIPT_CLASS(PlannedAdMediator, OstrevanTracking::AdMediator)

public:
    // What the next initialisation registers, in order.
    SCRIPT_HIDDEN static inline std::vector<std::pair<int32_t, Ref<QuarnEngine::Component>>> plan;

protected:
    void RegisterAdapters() override;
};

class RecordingAdProvider final : public OstrevanTracking::AdNetworkAdapter
{
    SCRIPT_CLASS(RecordingAdProvider, OstrevanTracking::AdNetworkAdapter)

public:
    // "label: call id" lines of every provider, in order.
    SCRIPT_HIDDEN static std::vector<std::string>& Journal();

    void RequestAd(Ref<System::String> placementId) override;
    void ShowAd(Ref<System::String> placementId) override;
    bool IsAdReady(Ref<System::String> placementId) override { return false; }
    void ShowRewardedAd(Ref<System::String> placementId) override;
    void RequestRewardedAd(Ref<System::String> placementId) override;
    void Setup() override {}
    void Shutdown() override {}
    Ref<OstrevanTracking::AdCapabilities> GetCapabilities() override;

    Ref<System::String> label;

private:
    SCRIPT_HIDDEN void Write(const char* call, const Ref<System::String>& placementId);
};
} // namespace AdvertisingTests
