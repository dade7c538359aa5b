#pragma once
// Fixture of the tests that step a behaviour's updates themselves: the script API fixture with a time
// manager under a clock that moves only by the steps the test takes. Main thread.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"

#include <utility>
#include <vector>

namespace PluginsTests
{
class SteppedClockFixture : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    SteppedClockFixture() = default;
    // The script manager also lists these images, so their behaviours get the engine's messages.
    explicit SteppedClockFixture(std::vector<const char*> images) : ScriptAPIFixture(std::move(images)) {}

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Managers.Create(kFixedStep);
        // The clock starts, then the first frame takes the default length: later steps are the test's own.
        Step(kFixedStep);
        Step(kFixedStep);
    }
    void TearDown() override
    {
        m_Managers.Destroy();
        ScriptAPIFixture::TearDown();
    }
    // Moves the game time on by that many seconds, as the next frame sees it.
    void Step(double seconds)
    {
        m_Clock.Advance(seconds);
        m_Managers.Time().Update();
    }

    static constexpr double kFixedStep = 1.0 / 60.0;
    FakeLoopClock m_Clock;
    LoopTestManagers m_Managers;
};
} // namespace PluginsTests
