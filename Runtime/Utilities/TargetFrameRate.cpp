/*
 * Keeps the rate and the listener pointer in two process-wide atomics that the functions below
 * read and replace.
 */
#include "Runtime/Utilities/TargetFrameRate.h"

#include <atomic>

namespace TargetFrameRateCpp
{
std::atomic<int32_t> s_FramesPerSecond{-1};
std::atomic<const TargetFrameRateListener*> s_Listener{nullptr};
} // namespace TargetFrameRateCpp

int32_t GetTargetFrameRate()
{
    return TargetFrameRateCpp::s_FramesPerSecond.load(std::memory_order_relaxed);
}

void SetTargetFrameRate(int32_t framesPerSecond)
{
    // Stored before the call, so a listener that asks GetTargetFrameRate sees the new rate.
    TargetFrameRateCpp::s_FramesPerSecond.store(framesPerSecond, std::memory_order_relaxed);
    if (const TargetFrameRateListener* listener = TargetFrameRateCpp::s_Listener.load())
        listener->onChange(listener->context, framesPerSecond);
}

void SetTargetFrameRateListener(const TargetFrameRateListener* listener)
{
    TargetFrameRateCpp::s_Listener.store(listener);
}

void RemoveTargetFrameRateListener(const TargetFrameRateListener* listener)
{
    // A failed exchange writes the installed pointer into expected; that result is not needed
    // here.
    const TargetFrameRateListener* expected = listener;
    TargetFrameRateCpp::s_Listener.compare_exchange_strong(expected, nullptr);
}
