#pragma once
// The upload settings of the analytics back end, with the defaults that hold until a configuration
// arrives: body format (1 a header-and-events object, 3 one raw event, others newline-separated
// lines), the limits of one request, the expiry of stored data, the back-to-back request pause, the
// member names of request bodies, the two upload addresses and the retry waits.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <vector>

namespace QuarnEngine::Analytics
{
struct DispatcherConfig
{
    uint32_t format = 1;
    uint32_t maxKilobytesPerRequest = 1; // 0: no byte limit
    uint32_t maxEventsPerRequest = 1;    // 0 counts as 1
    uint32_t containerExpirySeconds = 2592000;
    uint32_t maxContinuousRequests = 20; // either this or the pause 0: no pause
    uint32_t continuousPauseSeconds = 60;
    core::string headerKey = "header";
    core::string commonKey = "common";
    core::string eventsKey = "events";
    core::string urlFormat1;
    core::string url;
    std::vector<uint32_t> retryIntervals; // seconds, the last one repeats
};
} // namespace QuarnEngine::Analytics
