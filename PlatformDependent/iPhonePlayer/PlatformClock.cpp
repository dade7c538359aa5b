/*
 * Wraps pthread keys for thread-local storage and reads two clocks through clock_gettime. The tick
 * counter counts CLOCK_MONOTONIC in nanoseconds, which is why its timebase is 1/1. The start-up
 * clock reads CLOCK_BOOTTIME in seconds and subtracts a baseline stored by its first call.
 */
#include "PlatformDependent/iPhonePlayer/PlatformClock.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <time.h>

namespace PlatformClockCpp
{
double BootClockSeconds()
{
    timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::once_flag s_BaselineOnce;
double s_Baseline = 0.0;
} // namespace PlatformClockCpp

ThreadLocalKey::Key ThreadLocalKey::Create()
{
    pthread_key_t key;
    if (pthread_key_create(&key, nullptr) != 0)
        abort(); // nothing that needs a key can run without one
    return static_cast<Key>(key);
}

void ThreadLocalKey::Destroy(Key key)
{
    pthread_key_delete(static_cast<pthread_key_t>(key));
}

void ThreadLocalKey::SetValue(Key key, void* value)
{
    pthread_setspecific(static_cast<pthread_key_t>(key), value);
}

void* ThreadLocalKey::GetValue(Key key)
{
    return pthread_getspecific(static_cast<pthread_key_t>(key));
}

uint64_t GetPlatformTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

void GetTimebase(uint32_t& numerator, uint32_t& denominator)
{
    numerator = 1; // ticks are nanoseconds already
    denominator = 1;
}

double GetTimeSinceProcessStart()
{
    using namespace PlatformClockCpp;
    const double now = BootClockSeconds();
    // The clock is read before call_once, so the thread that stores the baseline gets exactly 0.
    // Another thread may have read a slightly earlier time and then lost the race; its negative
    // difference becomes 0 below.
    std::call_once(s_BaselineOnce, [now] { s_Baseline = now; });
    const double elapsed = now - s_Baseline;
    return elapsed > 0.0 ? elapsed : 0.0;
}
