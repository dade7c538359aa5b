#pragma once
// The facts every upload of the analytics service carries ahead of its events: the session, the
// application and the device. The service fills them as it sets up and as sessions change; the
// upload writes them. Main thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

namespace QuarnEngine::Analytics
{
struct AnalyticsCommonHeader
{
    uint64_t sessionId = 0;    // "sessionid"
    uint64_t sessionCount = 0; // "session_count"
    core::string appId;        // "appid"
    core::string sdkVersion;   // "sdk_ver": "q" and the engine version
    core::string platform;     // "platform"
    int32_t platformId = 0;    // "platformid"
    core::string localProjectId;
    bool debugDevice = false;
    core::string userId;
    bool serviceDisabled = false;
    core::string deviceId;
    core::string buildGuid;
};
} // namespace QuarnEngine::Analytics
