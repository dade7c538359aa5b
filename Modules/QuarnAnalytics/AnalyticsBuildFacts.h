#pragma once
// What the analytics service reads of the build and player settings, which load above this module:
// the player's start-up publishes them once the first data file's managers are loaded. Empty until
// then, and after the settings went. Main thread.
#include "Runtime/Core/Containers/String.h"

#include <vector>

namespace QuarnEngine::Analytics
{
struct AnalyticsBuildFacts
{
    core::string bundleVersion;            // the player settings': the application version's last fallback
    core::string buildVersion;             // the build settings' version ("app_build_ver")
    std::vector<core::string> buildTags;   // "build_tags"
    std::vector<core::string> vrDevices;   // the build's enabled XR devices ("vr_devices")
};

void SetAnalyticsBuildFacts(const AnalyticsBuildFacts& facts);
void ResetAnalyticsBuildFacts();
const AnalyticsBuildFacts& GetAnalyticsBuildFacts();
} // namespace QuarnEngine::Analytics
