#pragma once
// The facts every configuration request and every upload of the analytics service carries ahead of
// its events: the session, the application and the device. The service fills them as it sets up and
// as sessions change; Write gives the JSON object, optional members only when they hold something.
// Main thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <set>

class JSONWrite;

namespace QuarnEngine::Analytics
{
struct AnalyticsCommonHeader
{
    // The members in their order and conditions, into the writer's current node.
    void Write(JSONWrite& writer) const;
    core::string ToJson() const;

    core::string appId;        // "appid"
    core::string userId;       // "userid"
    uint64_t sessionId = 0;    // "sessionid"
    uint64_t sessionCount = 0; // "session_count", written when not 0
    core::string sdkVersion;   // "sdk_ver": "q" and the engine version
    bool debugDevice = false;  // "debug_device", written when true
    core::string platform;     // "platform"
    uint32_t platformId = 0;   // "platformid"
    core::string cloudUserId;
    core::string cloudProjectId;
    core::string organizationId;
    core::string localProjectId;
    core::string buildGuid;
    core::string machineId;
    core::string deviceId; // "unknown" while user tracking is limited
    core::string licenseHash;
    core::string licenseKind;
    core::string hubSessionGuid;
    bool serviceDisabled = false;
    std::set<core::string> sessionTags;
};
} // namespace QuarnEngine::Analytics
