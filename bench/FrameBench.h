#pragma once
// The frame programs' shared set-up: a frame measured against a plain loop doing the same work, each
// side's benchmark checking what it left once after its timed loop, and the main that starts the object
// model with the default job queue, then runs the goals check or the interleaved repetitions.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

// One side of a frame program for its goals check: a frame's work, and the check of what it left.
struct FrameSide
{
    std::function<void()> run;
    std::function<bool()> agrees;
    const char* wrongResult;
};

// The program's one frame, made on first use and kept to the end (its workers may still hold it).
template <class Frame> Frame& TheFrame()
{
    static Frame* frame = new Frame();
    return *frame;
}

// Runs one side of the frame for the benchmark's iterations, then checks its result.
inline void MeasureFrames(benchmark::State& state, int64_t itemsPerFrame, const FrameSide& side)
{
    for (auto _ : state)
        side.run();
    CheckResult(side.agrees(), side.wrongResult);
    state.SetItemsProcessed(state.iterations() * itemsPerFrame);
}

// Each side run once and checked, then the two timed by turns, calls frames a turn: 0 when the median
// ratio meets the bound, else kGoalMissedStatus.
inline int CheckFrameGoals(const std::string& name, double bound, const FrameSide& subject, const FrameSide& peer, int calls)
{
    subject.run();
    CheckResult(subject.agrees(), subject.wrongResult);
    peer.run();
    CheckResult(peer.agrees(), peer.wrongResult);
    return MeetsRatioGoals({{name, bound, subject.run, peer.run}}, calls, kMinimumPairs) ? 0 : kGoalMissedStatus;
}

// The object model started, its message callbacks resolved and a queue of 7 job workers; then
// `--check-goals` runs checkGoals, anything else the interleaved repetitions (5 by default).
inline int RunFrameProgram(int argc, char** argv, int (*checkGoals)())
{
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    if (GetJobQueue() == nullptr)
        CreateJobQueue("Job", "Worker", 7);
    bool goals = false;
    for (int i = 1; i < argc; ++i)
        goals = goals || std::string(argv[i]) == "--check-goals";
    return goals ? checkGoals() : RunInterleavedRepetitions(argc, argv, 5);
}
