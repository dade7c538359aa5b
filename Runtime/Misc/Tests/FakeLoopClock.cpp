#include "Runtime/Misc/Tests/FakeLoopClock.h"

namespace FakeLoopClockCpp
{
double s_Now = 1000.0;

double ReadClock()
{
    return s_Now;
}
} // namespace FakeLoopClockCpp

FakeLoopClock::FakeLoopClock()
{
    m_Previous = SetEngineClockSource(FakeLoopClockCpp::ReadClock);
}

FakeLoopClock::~FakeLoopClock()
{
    SetEngineClockSource(m_Previous);
}

void FakeLoopClock::Advance(double seconds)
{
    FakeLoopClockCpp::s_Now += seconds;
}
