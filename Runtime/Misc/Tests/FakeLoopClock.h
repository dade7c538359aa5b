#pragma once
// An engine clock that moves only when a test says so, installed while it lives: player-loop frames stepped
// under it see exactly the time the test advanced. Shared by the player-loop tests and the script library's.
#include "Runtime/Utilities/TimeSinceStartup.h"

class FakeLoopClock
{
public:
    FakeLoopClock();
    ~FakeLoopClock();
    FakeLoopClock(const FakeLoopClock&) = delete;
    FakeLoopClock& operator=(const FakeLoopClock&) = delete;
    void Advance(double seconds);

private:
    const EngineClockSource* m_Previous;
};
