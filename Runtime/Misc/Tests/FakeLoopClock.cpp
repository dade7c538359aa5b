#include "Runtime/Misc/Tests/FakeLoopClock.h"

namespace FakeLoopClockCpp
{
double s_Now = 1000.0;

double ReadClock(void*)
{
    return s_Now;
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
    FakeLoopClockCpp::s_Now += seconds;
}
