#pragma once
// LevelStatisticsRecorder: restarts the run's statistics (Statistics/) each time the simulation
// starts, adds the simulated milliseconds of every step while it runs, and offers the entry points
// through which the level objects report; a report without its statistic in the scene is dropped.
// The values stay readable after the run. Main thread only.
#include "Game/LevelState/StateListenerBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class LevelStatisticsRecorder final : public StateListenerBehaviour
{
    SCRIPT_CLASS(LevelStatisticsRecorder, StateListenerBehaviour)

public:
    void OnStateEvent1(LevelState previous, LevelState state) override;
    void OnSimulationStep();
    void OnDestroy();

    // The milliseconds of a step of that many seconds, the fraction cut off.
    static int32_t StepMilliseconds(float seconds);

    static void AddFirstTotal(float d);
    static void AddSecondTotal(int32_t d);
    static void AddCount(int32_t d);
    static void RecordPair(Ref<QuarnEngine::Component> source, Ref<System::Object> first, Ref<System::Object> second);
    static void CountKey(Ref<QuarnEngine::Component> source);

private:
    Ref<System::Action<>> StepHandler();
};
} // namespace Brenvik
