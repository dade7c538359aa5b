#pragma once
// The advertising tests: the script API fixture with the libraries' and the tests' images, player-loop
// frames under a clock the test moves (the real-time clock of cool-downs and real-time waits), a wall
// clock the test sets (the reward clock), empty player preferences, and the process-wide state of the
// advertising classes reset on both ends. What a test made is destroyed after it.
#include "Libraries/Tracking/Advertising/Tests/AdvertisingTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "ScriptAPI/Core/GameObject.h"

#include <string>
#include <vector>

namespace AdvertisingTests
{
class AdvertisingFixture : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AdvertisingFixture();
    void SetUp() override;
    void TearDown() override;

public:
    static constexpr double kFramePeriod = 1.0 / 60.0;

    // What the test made destroyed and the process-wide state reset, for the next case of a table.
    void ResetBetweenCases();
    Ref<QuarnEngine::GameObject> Make(const char* name, bool active = true);
    // A recording provider with these placement ids by format (null: none).
    Ref<RecordingAdProvider> MakeProvider(const char* label, std::vector<const char*> ids);
    // A mediator woken with this registration plan.
    Ref<PlannedAdMediator> MakeMediator(std::vector<std::pair<int32_t, Ref<QuarnEngine::Component>>> plan,
                                        int32_t trialMode = 1);
    void RunFrames(int count);
    // Moves the real-time clock on without running frames.
    void AdvanceRealTime(double seconds) { m_Clock.Advance(seconds); }
    std::vector<std::string> TakeJournal();
    int CountLogged(const char* text) const;

    // The wall clock the reward clock reads, in ticks.
    static inline int64_t s_WallTicks = 0;

    FakeLoopClock m_Clock;
    LoopTestManagers m_LoopManagers;
    std::vector<Ref<QuarnEngine::GameObject>> m_Made;

private:
    System::UtcClockSource m_PreviousWallClock = nullptr;
};

Ref<System::String> Text(const char* text);
} // namespace AdvertisingTests
