// A scene start of 2,000 sequenced steps that finish at once, side by side with 2,000 plain script
// behaviours with an empty Update in the same scene, against a peer of 2,000 tasks with the same
// work (the cycle and the peer: at BM_SequencedStartCycle). The sequencer's cost is the difference,
// per frame of the cycle. Goal: the sequencer under 0.1 ms a frame. `--count-steps N` runs N cycles
// of each outside Google Benchmark, for callgrind (toggle-collect SubjectCycle / PeerCycle; the
// sequencer's own share is the inclusive count of SceneStartSequencer's functions in SubjectCycle).
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "bench/CheckResult.h"
#include "bench/CountedSteps.h"
#include "bench/GameBenchEngine.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"
#include "bench/SceneSequencerBenchScripts.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace SceneSequencerBench
{
using Brenvik::SceneStartSequencer;
using Brenvik::SequencerState;
using Ostrevan::TaskBehaviour;

constexpr int kSteps = 2000;
constexpr int kPlainBehaviours = 2000;
// A cycle that takes more frames than this is broken.
constexpr int kFrameLimit = 20;

// Polled a frame at a time: a routine waiting on one shared awaitable would subscribe to it, and 2,000
// subscriptions to one callback list cost far more than the sequencer (each copies the list).
Ref<System::Collections::IEnumerator> GatedStep::RunRoutine(int32_t)
{
    while (!s_GateOpen)
        co_yield nullptr;
}

Ref<System::Collections::IEnumerator> GatedTask::RunRoutine(int32_t)
{
    while (!GatedStep::s_GateOpen)
        co_yield nullptr;
}

void RegisterBenchModules()
{
    GameBenchEngine::RegisterGameModules();
    RegisterSceneSequencerBenchScripts();
}

bool AllEnded(const std::vector<Ref<TaskBehaviour>>& tasks)
{
    for (const Ref<TaskBehaviour>& task : tasks)
        if (task->Status != TaskBehaviour::kTaskCompleted)
            return false;
    return true;
}

// What one start cycle saw.
struct Cycle
{
    int frames = 0;         // after the gate opened, until done
    int lastStepFrame = -1; // the frame (after the gate opened) in which the last step had ended
    bool done = false;
};

struct Scene
{
    Ref<SceneStartSequencer> sequencer;
    std::vector<Ref<TaskBehaviour>> steps;
    std::vector<Ref<TaskBehaviour>> tasks;
    int completed = 0;

    void Create()
    {
        StandardScriptsBenchEngine::Start({"QuarnEngine.Physics2DModule.dll", "QuarnEngine.AnimationModule.dll",
                                           "Veldtype.TextMesh.dll", "PostProcessing.Runtime.dll", "Ostrevan.Diagnostics.dll", "KolvaneProtocolBuffersModel.dll",
                                           "Ostrevan.AudioToolkit.dll", "GamePhysics.dll", "Brenvik.dll",
                                           "SceneSequencerBench.dll"},
                                          &RegisterBenchModules);
        for (int i = 0; i < kPlainBehaviours; ++i)
            GameBenchEngine::MakeObject("plain")->AddComponent<PlainUpdater>();
        sequencer = GameBenchEngine::MakeObject("sequencer")->AddComponent<SceneStartSequencer>();
        sequencer->startDelay = 0.0f;
        for (int i = 0; i < kSteps; ++i)
            steps.push_back(Ref<TaskBehaviour>(GameBenchEngine::MakeObject("step")->AddComponent<GatedStep>().Get()));
        for (int i = 0; i < kSteps; ++i)
            tasks.push_back(Ref<TaskBehaviour>(GameBenchEngine::MakeObject("task")->AddComponent<GatedTask>().Get()));
        for (int i = 0; i < 3; ++i)
            PlayerLoop(); // the initialisations: every step registers (held back)
        // The scene's load: the held-back steps start at once (no delay) and end when the gate opens.
        GatedStep::s_GateOpen = false;
        QuarnEngine::SceneManagement::SceneManager::sceneLoaded->Invoke(
            QuarnEngine::SceneManagement::SceneManager::GetActiveScene(),
            QuarnEngine::SceneManagement::LoadSceneMode::Single);
        FinishCycle(steps, true);
        ScriptingReachSafePoint();
    }

    // The gate opens; frames until the sequencer is done (sequenced) or every task ended.
    Cycle FinishCycle(const std::vector<Ref<TaskBehaviour>>& started, bool sequenced)
    {
        Cycle cycle;
        GatedStep::s_GateOpen = true;
        for (; cycle.frames < kFrameLimit;)
        {
            PlayerLoop();
            ++cycle.frames;
            if (cycle.lastStepFrame < 0 && AllEnded(started))
                cycle.lastStepFrame = cycle.frames;
            if (sequenced ? sequencer->get_State() == SequencerState::Done : cycle.lastStepFrame >= 0)
                break;
        }
        cycle.done = sequenced ? sequencer->get_State() == SequencerState::Done : cycle.lastStepFrame >= 0;
        return cycle;
    }

    // Activation (through the sequencer, or directly), a frame of waiting, then the end.
    Cycle RunCycle(bool sequenced)
    {
        GatedStep::s_GateOpen = false;
        if (sequenced)
            for (const Ref<TaskBehaviour>& step : steps)
                sequencer->Register(step);
        else
            for (const Ref<TaskBehaviour>& task : tasks)
                task->Run(SceneStartSequencer::kActivationMode, Ref<Ostrevan::ExtendedBehaviour>());
        PlayerLoop();
        return FinishCycle(sequenced ? steps : tasks, sequenced);
    }

    // The check outside the timing: an empty string when the sequenced cycle behaves.
    const char* Check()
    {
        LogCapture log;
        completed = 0;
        sequencer->add_Completed(System::Action<>::FromLambda([this] { ++completed; }));
        const Cycle cycle = RunCycle(true);
        for (int i = 0; i < 3; ++i)
            PlayerLoop();
        if (!cycle.done)
            return "the sequencer was not done";
        if (cycle.frames - cycle.lastStepFrame > 2)
            return "the sequencer was done more than two frames after its last step";
        if (completed != 1)
            return "Completed did not fire exactly once";
        if (!log.GetEntries().empty())
            return "the cycle logged";
        fprintf(stderr, "check: done %d frame(s) after the last step's end (%d frames after the gate)\n",
                cycle.frames - cycle.lastStepFrame, cycle.frames);
        return "";
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

void RunCycles(benchmark::State& state, bool sequenced)
{
    Scene& scene = GetScene();
    static const char* const s_Problem = scene.Check();
    CheckResult(*s_Problem == '\0', s_Problem);
    int64_t frames = 0;
    bool allEnded = true;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const Cycle cycle = scene.RunCycle(sequenced);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        frames += cycle.frames + 1;
        allEnded = allEnded && cycle.done;
        ScriptingReachSafePoint();
    }
    CheckResult(allEnded, "a cycle did not end");
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

// The cycles --count-steps runs, by name for callgrind.
[[gnu::noinline]] void SubjectCycle()
{
    GetScene().RunCycle(true);
    ScriptingReachSafePoint();
}

[[gnu::noinline]] void PeerCycle()
{
    GetScene().RunCycle(false);
    ScriptingReachSafePoint();
}

// One start cycle is the activation of every step, a frame with all of them waiting on a shared
// gate, the gate's opening (every step's work ends), then frames until the sequencer is done, in
// microseconds. The peer runs the same cycle on the tasks, started directly and awaited by nobody
// (frames until all of them ended). Checked once, outside the timing: the sequencer is done within
// two frames of its last step's end (a wait already over costs no frame), Completed fires once, and
// nothing is logged.
void BM_SequencedStartCycle(benchmark::State& state)
{
    RunCycles(state, true);
}
BENCHMARK(BM_SequencedStartCycle)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DirectStartCycle(benchmark::State& state)
{
    RunCycles(state, false);
}
BENCHMARK(BM_DirectStartCycle)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace SceneSequencerBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 3 && std::strcmp(argv[1], "--count-steps") == 0)
        SceneSequencerBench::GetScene(); // made outside the counted cycles
    if (RunCountedSteps(argc, argv, SceneSequencerBench::SubjectCycle, SceneSequencerBench::PeerCycle))
        return 0;
    return RunBenchmarksOrGoals(argc, argv,
                                {{"BM_SequencedStartCycle/manual_time", "BM_DirectStartCycle/manual_time"}});
}
