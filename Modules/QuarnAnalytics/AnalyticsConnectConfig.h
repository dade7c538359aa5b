#pragma once
// The analytics service's own section ("connect") of the remote configuration, as applied: whether
// the service runs, the user-tracking switch, the event version, the heartbeat's intervals and the
// configured per-event limits. Until a document is downloaded these defaults are what applies.
// Main thread.
#include "Modules/QuarnAnalytics/AnalyticsEventLimits.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace QuarnEngine::Analytics
{
struct AnalyticsConnectConfig
{
    bool enabled = true;            // "enabled"
    bool limitUserTracking = false; // "limit_user_tracking"
    bool playerOptedOut = false;    // "player_opted_out"
    int32_t protocolVersion = -1;   // "protocol_version"; below 0: the service's own
    // "app_running_timeout_in_sec", seconds: the first heartbeat's interval, then each next one.
    std::vector<int32_t> appRunningTimeouts = {60, 120, 120, 300, 600, 900};
    std::map<std::string, LimitEventConfig> limits; // "limits", by full event name
};
} // namespace QuarnEngine::Analytics
