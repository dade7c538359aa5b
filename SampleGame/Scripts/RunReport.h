#pragma once
// The run's outcome as the game reports it to the engine's analytics: the custom event "run_outcome"
// with the arrivals, broken links, cost and world hash. With the service enabled (the data has
// online-services settings) the driver says what the service answered; without, nothing is said and
// nothing is sent. Main thread.
#include <cstdint>

namespace SampleGame
{
void ReportRunOutcome(int32_t arrivals, int32_t broken, int32_t cost, uint64_t hash);
} // namespace SampleGame
