#pragma once
// The analytics service's own section ("connect") of the remote configuration document, as applied:
// whether the service runs, the user-tracking switch, the addresses, the event version, the
// heartbeat's intervals, the session and upload grouping settings and the configured per-event
// limits. Until a document is read these defaults are what applies; each document is read over the
// current values, so a key a later document leaves out keeps what an earlier one gave.
// Read on the cloud worker (under the router's lock), applied on the main thread.
#include "Modules/QuarnAnalytics/AnalyticsEventLimits.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class JSONRead;

namespace QuarnEngine::Analytics
{
// How the upload batches are grouped ("grouping").
struct AnalyticsGroupingConfig
{
    uint32_t maxNumInQueue = 300;
    uint32_t maxNumInGroup = 30;
    uint32_t maxKilobytesInGroup = 300;
    uint32_t maxTimeoutSeconds = 300;
    uint32_t archivedSessionExpirySeconds = 2592000;
    uint32_t maxContinuousRequests = 20;
    uint32_t maxContinuousRequestTimeoutSeconds = 60;
};

// "session".
struct AnalyticsSessionConfig
{
    int32_t resumeTimeoutSeconds = 1800; // replaced only by a non-zero value
    std::vector<uint32_t> dispatchRetrySeconds = {1, 2, 30, 60, 120, 300};
    AnalyticsGroupingConfig grouping;
};

using NamedLimitEventConfig = std::map<std::string, LimitEventConfig>;

struct AnalyticsConnectConfig
{
    // The record's defaults, the limits map emptied.
    void Reset() { *this = AnalyticsConnectConfig(); }

    bool enabled = true;            // "enabled"
    core::string eventsEndPoint;    // "events_end_point": the format 1 upload address
    core::string eventsNewEndPoint; // "events_new_end_point"
    core::string configEndPoint;    // "config_end_point"
    bool limitUserTracking = false; // "limit_user_tracking"
    bool playerOptedOut = false;    // "player_opted_out"
    int32_t protocolVersion = -1;   // "protocol_version"; below 0: the service's own
    // "app_running_timeout_in_sec", seconds: the first heartbeat's interval, then each next one.
    std::vector<int32_t> appRunningTimeouts = {60, 120, 120, 300, 600, 900};
    AnalyticsSessionConfig session; // "session"
    NamedLimitEventConfig limits;   // "events"."limits", by full event name
};

// The analytics section's record ("analytics"), read for the scripts' custom events.
struct AnalyticsEventsSectionConfig
{
    bool enabled = true;
    LimitEventConfig customEvent;     // "events"."custom_event"
    NamedLimitEventConfig customLimits; // "events"."custom_limits"
    NamedLimitEventConfig limits;       // "events"."limits"
};

// The non-zero entries among the first maxCount of source replace destination; when there is none,
// destination stays as it was. True when something was copied.
bool CopyNonZeroValues(const std::vector<uint32_t>& source, size_t maxCount, std::vector<uint32_t>& destination);

// The reader's current node (an object) read into the record; absent keys keep their values.
void ReadConnectConfig(JSONRead& reader, AnalyticsConnectConfig& config);
void ReadEventsSectionConfig(JSONRead& reader, AnalyticsEventsSectionConfig& config);
// The root member sectionName read into the record; nothing when it is absent or not an object.
void ReadConnectSection(AnalyticsConnectConfig& config, JSONRead& reader, const char* sectionName);
void ReadEventsSection(AnalyticsEventsSectionConfig& config, JSONRead& reader, const char* sectionName);
} // namespace QuarnEngine::Analytics
