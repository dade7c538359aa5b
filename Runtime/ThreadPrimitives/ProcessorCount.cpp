#include "Runtime/ThreadPrimitives/ProcessorCount.h"

#include <sched.h>
#include <unistd.h>

int GetProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    // Affinity unreadable (or more processors than a cpu_set_t holds): what the system has online.
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}
