/*
 * Ties the run's statistics to the level state: entering the simulation clears them and hooks
 * OnSimulationStep to the stepper, and any other state unhooks it but leaves the values alone. The
 * static entry points need no recorder object; each looks its statistic up at the moment of the
 * report. Reports that belong to a level object are first turned into a key by
 * StatisticKeySource::KeyOf.
 */
#include "Game/Vehicles/LevelStatisticsRecorder.h"

#include "Game/Simulation/SimulationStepper.h"
#include "Game/Vehicles/Statistics/CountStatistic.h"
#include "Game/Vehicles/Statistics/FloatTotalsStatistic.h"
#include "Game/Vehicles/Statistics/KeyCountStatistic.h"
#include "Game/Vehicles/Statistics/PairStreakStatistic.h"
#include "Game/Vehicles/Statistics/SimulationTimeStatistic.h"
#include "Game/Vehicles/Statistics/StatisticKeySource.h"

namespace Brenvik
{
namespace
{
template <class Statistic> Ref<Statistic> Present()
{
    return Statistic::DoesInstanceExist() ? Statistic::get_Instance() : Ref<Statistic>();
}
} // namespace

// Bound afresh each time: the step event removes by target and method.
Ref<System::Action<>> LevelStatisticsRecorder::StepHandler()
{
    return System::Action<>::Bind<&LevelStatisticsRecorder::OnSimulationStep>(this);
}

void LevelStatisticsRecorder::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    // Without a stepper nothing is reset either, as the return comes before the statistics are
    // touched.
    if (!SimulationStepper::DoesInstanceExist())
        return;
    Ref<SimulationStepper> stepper = SimulationStepper::get_Instance();
    if (state != LevelState::kSimulation)
    {
        stepper->stepFinished -= StepHandler();
        return;
    }
    stepper->stepFinished -= StepHandler(); // a second start never counts a step twice
    stepper->stepFinished += StepHandler();
    // The time and count resets go through SetValue and notify listeners if the value was not 0
    // already; the totals, streaks and keys are cleared silently.
    if (Ref<SimulationTimeStatistic> time = Present<SimulationTimeStatistic>())
        time->Reset();
    if (Ref<FloatTotalsStatistic> totals = Present<FloatTotalsStatistic>())
        totals->Reset();
    if (Ref<CountStatistic> count = Present<CountStatistic>())
        count->Reset();
    if (Ref<PairStreakStatistic> streaks = Present<PairStreakStatistic>())
        streaks->Clear();
    if (Ref<KeyCountStatistic> keys = Present<KeyCountStatistic>())
        keys->Clear();
}

// Truncates each step on its own, so fractions are not carried over: 0.0125 s is 12.5 ms and adds
// 12.
int32_t LevelStatisticsRecorder::StepMilliseconds(float seconds)
{
    return static_cast<int32_t>(seconds * 1000.0f);
}

void LevelStatisticsRecorder::OnSimulationStep()
{
    if (!SimulationStepper::DoesInstanceExist())
        return;
    if (Ref<SimulationTimeStatistic> time = Present<SimulationTimeStatistic>())
        time->Add(StepMilliseconds(SimulationStepper::GetFixedDeltaTime()));
}

void LevelStatisticsRecorder::OnDestroy()
{
    // The handler is bound to this object, so it must leave the event before the object goes; the
    // stepper may already be gone by then.
    if (SimulationStepper::DoesInstanceExist())
        SimulationStepper::get_Instance()->stepFinished -= StepHandler();
    StateListenerBehaviour::OnDestroy();
}

void LevelStatisticsRecorder::AddFirstTotal(float d)
{
    if (Ref<FloatTotalsStatistic> totals = Present<FloatTotalsStatistic>())
        totals->AddFirst(d);
}

void LevelStatisticsRecorder::AddSecondTotal(int32_t d)
{
    if (Ref<FloatTotalsStatistic> totals = Present<FloatTotalsStatistic>())
        totals->AddSecond(static_cast<float>(d));
}

void LevelStatisticsRecorder::AddCount(int32_t d)
{
    if (Ref<CountStatistic> count = Present<CountStatistic>())
        count->Add(d);
}

void LevelStatisticsRecorder::RecordPair(Ref<QuarnEngine::Component> source, Ref<System::Object> first,
                                         Ref<System::Object> second)
{
    // The key is worked out only when a statistic is there to take it.
    if (Ref<PairStreakStatistic> streaks = Present<PairStreakStatistic>())
        streaks->Record(StatisticKeySource::KeyOf(source), first, second);
}

void LevelStatisticsRecorder::CountKey(Ref<QuarnEngine::Component> source)
{
    if (Ref<KeyCountStatistic> keys = Present<KeyCountStatistic>())
        keys->Count(StatisticKeySource::KeyOf(source));
}
} // namespace Brenvik
