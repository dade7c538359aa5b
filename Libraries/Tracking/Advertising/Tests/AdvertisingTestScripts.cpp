/*
 * Lets tests choose what a mediator registers and read back which network calls its providers
 * received.
 */
#include "Libraries/Tracking/Advertising/Tests/AdvertisingTestScripts.h"

#include "Libraries/Tracking/Advertising/AdvertisingLog.h"

namespace AdvertisingTests
{
using OstrevanTracking::Advertising::AdUtf8;

// The plan is read but not cleared, so another mediator woken before it is replaced or reset
// registers the same entries.
void PlannedAdMediator::RegisterAdapters()
{
    for (const auto& [key, component] : plan)
        RegisterAdapter(key, component);
}

// Created on first use and returned by reference, so all providers append to one list and the
// fixture can empty it.
std::vector<std::string>& RecordingAdProvider::Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

// For example, label "a" and a request for "p" give the line "a: request p".
void RecordingAdProvider::Write(const char* call, const Ref<System::String>& placementId)
{
    Journal().push_back(AdUtf8(label) + ": " + call + " " + AdUtf8(placementId));
}

void RecordingAdProvider::RequestAd(Ref<System::String> placementId)
{
    Write("request", placementId);
}

void RecordingAdProvider::ShowAd(Ref<System::String> placementId)
{
    Write("show", placementId);
}

void RecordingAdProvider::ShowRewardedAd(Ref<System::String> placementId)
{
    Write("show rewarded", placementId);
}

void RecordingAdProvider::RequestRewardedAd(Ref<System::String> placementId)
{
    Write("request rewarded", placementId);
}

Ref<OstrevanTracking::AdCapabilities> RecordingAdProvider::GetCapabilities()
{
    return OstrevanTracking::AdCapabilities::Of({0, 1, 2, 3, 4, 5, 6});
}
} // namespace AdvertisingTests
