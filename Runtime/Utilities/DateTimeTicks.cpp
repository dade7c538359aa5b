#include "Runtime/Utilities/DateTimeTicks.h"

#include <sys/time.h>

int64_t GetCurrentTicks()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * kTicksPerSecond + static_cast<int64_t>(now.tv_usec) * 10 +
           kPosixEpochTicks;
}
