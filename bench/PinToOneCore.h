#pragma once
// Keeps a benchmark process on the one processor it started on, so the subject and its peer run on
// the same core and the same caches: a process the scheduler moves between cores mid-run times the
// move. Choose the core from outside with `taskset -c N`; without it the current core is kept.
#include <sched.h>

#include <cstdio>

inline void PinToOneCore()
{
    const int core = sched_getcpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    if (core >= 0)
        CPU_SET(core, &set);
    if (core < 0 || sched_setaffinity(0, sizeof(set), &set) != 0)
    {
        std::fprintf(stderr, "benchmark: could not pin to one core; the run may move between cores\n");
        return;
    }
    std::fprintf(stderr, "benchmark: pinned to core %d\n", core);
}
