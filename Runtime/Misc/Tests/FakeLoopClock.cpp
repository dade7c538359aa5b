#include "Runtime/Misc/Tests/FakeLoopClock.h"

#include <atomic>

namespace FakeLoopClockCpp
{
// Read by any thread (the engine clock is), moved by the test's thread.
std::atomic<double> s_Now{1000.0};

double ReadClock(void*)
{
    return s_Now.load(std::memory_order_relaxed);
}
const EngineClockSource s_Clock{&ReadClock, nullptr};
} // namespace FakeLoopClockCpp

FakeLoopClock::FakeLoopClock()
{
    m_Previous = SetEngineClockSource(&FakeLoopClockCpp::s_Clock);
}

FakeLoopClock::~FakeLoopClock()
{
    SetEngineClockSource(m_Previous);
}

void FakeLoopClock::Advance(double seconds)
{
    FakeLoopClockCpp::s_Now.store(FakeLoopClockCpp::s_Now.load(std::memory_order_relaxed) + seconds,
                                  std::memory_order_relaxed);
}
