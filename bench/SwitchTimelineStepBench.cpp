// One simulation step of a level's switch-driven objects (the level: at BM_SwitchTimelineStep): the
// game's SimulationStepper.Step in state 1 against a plain C++ loop over arrays making the same state
// changes in the same order and the same tests. The world holds no bodies, so the step is the level
// objects' own work. Goals: under 100 us a step and at most 3x the peer; `--check-goals` times both
// interleaved and exits 1 when a goal is missed or the two disagree. `--count-steps N` runs N of each
// outside Google Benchmark, for callgrind (toggle-collect SubjectStep / PeerStep).
#include "Game/Timelines/AnimationTimeline.h"
#include "Game/Switches/SwitchRegistry.h"
#include "Game/Switches/SwitchStateFollower.h"
#include "Game/Switches/SwitchableObject.h"
#include "Game/Switches/SwitchedTimelineGroup.h"
#include "Game/Switches/PressureSwitch.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelState/LevelStateScene.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/Core/Transform.h"
#include "bench/CheckResult.h"
#include "bench/CountedSteps.h"
#include "bench/MedianTime.h"
#include "bench/GameBenchEngine.h"
#include "bench/PinToOneCore.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "bench/SceneBuiltOnce.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace SwitchTimelineStepBench
{
using GameBenchEngine::MakeObject;
using ScriptRuntime::Ref;
namespace Mode = Brenvik::TimelineGroupMode;

constexpr int kSwitches = 100;
constexpr int kObjectsPerSwitch = 3;
constexpr int kObjects = kSwitches * kObjectsPerSwitch;
constexpr int kGroups = 10;
constexpr int kTimelinesPerGroup = 20;
constexpr int kTimelines = kGroups * kTimelinesPerGroup;
constexpr int kChangesPerStep = kSwitches / 10;
constexpr float kStep = 0.02f;

// Group g follows the object of switch 10g + g, so one group's switch changes at every step.
constexpr int GroupObject(int group)
{
    return (10 * group + group) * kObjectsPerSwitch;
}
constexpr int GroupMode(int group)
{
    return group % 5;
}
constexpr float GroupCycle(int group)
{
    return 0.3f + 0.05f * static_cast<float>(group);
}

// What both sides hold after a step, compared in --check-goals.
struct Snapshot
{
    std::array<bool, kObjects> objects{};
    std::array<bool, kObjects> followers{};
    std::array<float, kTimelines> times{};
    std::array<bool, kTimelines> running{};
    bool operator==(const Snapshot&) const = default;
};

// The peer: the same rules as plain loops over arrays, called directly.
struct Peer
{
    int state = 1; // the level state: timelines and group cycles run in 1 and 3 only
    std::array<bool, kSwitches> pressed{};
    std::array<bool, kSwitches> channelOn{};
    std::array<bool, kSwitches> animated{}; // whether a switch has an animator (none in the scene)
    std::array<bool, kSwitches> shown{};    // what its animator shows
    std::array<int, kSwitches> touching{};  // bodies resting on each plate, and those of them gone
    std::array<int, kSwitches> lost{};
    std::array<bool, kObjects> objectOn{};
    std::array<bool, kObjects> followerOn{};
    // Whether other components track an object's or a follower's changes (none in the scene), and how
    // many changes they were told of.
    std::array<bool, kObjects> objectWatched{};
    std::array<bool, kObjects> followerWatched{};
    int notices = 0;
    std::array<bool, kObjects> pending{};
    std::array<int, kObjects> pendingList{};
    int pendingCount = 0;
    std::array<float, kTimelines> time{};
    std::array<bool, kTimelines> running{};
    std::array<bool, kTimelines> reversed{};
    std::array<float, kTimelines> heard{}; // what each timeline's listener was last told
    std::array<int, kObjects> groupOf{};   // the group a follower drives, -1 none
    std::array<float, kGroups> cycle{};    // -1 or less: no end-of-cycle check
    int step = 0;

    void Create()
    {
        groupOf.fill(-1);
        for (int g = 0; g < kGroups; ++g)
        {
            groupOf[GroupObject(g)] = g;
            cycle[g] = GroupCycle(g);
        }
        followerOn.fill(false);
        // A run starts: timelines rewound, stopped (they wait for their switch).
        time.fill(0.0f);
        running.fill(false);
    }
    bool Simulating() const { return state == 1 || state == 3; }
    void Tell(int t) { heard[t] = time[t]; }
    void Rewind(int t)
    {
        running[t] = false;
        time[t] = 0.0f;
        AddTime(t, 0.0f);
    }
    void Stop(int t)
    {
        if (running[t] && !(Simulating() && reversed[t] && time[t] > 0.0f))
            running[t] = false;
    }
    void AddTime(int t, float delta)
    {
        time[t] = std::max(time[t] + delta, 0.0f);
        if (time[t] == 0.0f && reversed[t])
        {
            reversed[t] = false;
            Stop(t);
        }
        Tell(t);
    }
    void PlayAll(int g)
    {
        for (int t = g * kTimelinesPerGroup; t < (g + 1) * kTimelinesPerGroup; ++t)
        {
            reversed[t] = false;
            running[t] = true;
        }
    }
    void ResetAll(int g)
    {
        for (int t = g * kTimelinesPerGroup; t < (g + 1) * kTimelinesPerGroup; ++t)
            Rewind(t);
        if (GroupMode(g) == Mode::kLoop && followerOn[GroupObject(g)])
            PlayAll(g);
    }
    void StopAll(int g)
    {
        for (int t = g * kTimelinesPerGroup; t < (g + 1) * kTimelinesPerGroup; ++t)
            Stop(t);
    }
    void ReverseAll(int g)
    {
        for (int t = g * kTimelinesPerGroup; t < (g + 1) * kTimelinesPerGroup; ++t)
            if (time[t] > 0.0f)
            {
                running[t] = true;
                reversed[t] = true;
            }
    }
    void SetObject(int o, bool on)
    {
        if (objectOn[o] == on)
            return;
        objectOn[o] = on;
        if (objectWatched[o])
            ++notices;
        if (!pending[o])
        {
            pending[o] = true;
            pendingList[pendingCount++] = o;
        }
    }
    // A momentary switch pressed or released: its channel (and its animator), then its listeners.
    void SetSwitch(int s, bool press)
    {
        if (channelOn[s] != press)
        {
            channelOn[s] = press;
            if (animated[s])
                shown[s] = press;
        }
        for (int o = s * kObjectsPerSwitch; o < (s + 1) * kObjectsPerSwitch; ++o)
            SetObject(o, press);
    }
    void Step()
    {
        ++step;
        // Before the step: the changing switches, their channels and listeners.
        for (int s = step % 10; s < kSwitches; s += 10)
        {
            pressed[s] = !pressed[s];
            SetSwitch(s, pressed[s]);
        }
        // After the physics step: each plate lets go of the bodies that went away (the switches here
        // are pressed directly, so none rests on them), releasing when none is left.
        for (int s = 0; s < kSwitches; ++s)
            if (touching[s] != 0 && lost[s] != 0)
            {
                touching[s] -= lost[s];
                lost[s] = 0;
                if (touching[s] == 0)
                    SetSwitch(s, false);
            }
        // Then the timelines, then the groups' cycle ends.
        for (int t = 0; t < kTimelines; ++t)
            if (running[t] && Simulating())
                AddTime(t, reversed[t] ? -kStep : kStep);
        for (int g = 0; g < kGroups; ++g)
            if (Simulating() && cycle[g] > -1.0f && time[g * kTimelinesPerGroup] >= cycle[g])
            {
                if (GroupMode(g) == Mode::kLoop)
                    ResetAll(g);
                else
                    StopAll(g);
            }
        // The step's routines: the followers' deferred refreshes, in the order they were asked for.
        for (int i = 0; i < pendingCount; ++i)
        {
            const int o = pendingList[i];
            pending[o] = false;
            if (followerOn[o] == objectOn[o])
                continue;
            followerOn[o] = objectOn[o];
            if (followerWatched[o])
                ++notices;
            if (const int g = groupOf[o]; g >= 0)
            {
                if (followerOn[o])
                    PlayAll(g);
                else if (GroupMode(g) == Mode::kResetWhenOff)
                    ResetAll(g);
                else if (GroupMode(g) == Mode::kStopWhenOff)
                    StopAll(g);
                else if (GroupMode(g) == Mode::kReverseWhenOff)
                    ReverseAll(g);
            }
        }
        pendingCount = 0;
    }
    Snapshot Take() const
    {
        Snapshot snapshot;
        snapshot.objects = objectOn;
        snapshot.followers = followerOn;
        snapshot.times = heard;
        snapshot.running = running;
        return snapshot;
    }
};

struct Scene
{
    Ref<Brenvik::FarseerWorld> world;
    Ref<Brenvik::SimulationStepper> stepper;
    Ref<Brenvik::StateBroadcaster> broadcaster;
    Ref<Brenvik::SwitchRegistry> registry;
    std::vector<Ref<Brenvik::PressureSwitch>> switches;
    std::vector<Ref<Brenvik::SwitchableObject>> objects;
    std::vector<Ref<Brenvik::SwitchStateFollower>> followers;
    std::vector<Ref<Brenvik::AnimationTimeline>> timelines;
    std::vector<Ref<Brenvik::SwitchedTimelineGroup>> groups;
    std::array<bool, kSwitches> pressed{};
    std::array<float, kTimelines> heard{};
    Ref<System::Action<>> driver;
    Peer peer;

    void Create()
    {
        GameBenchEngine::Start();
        StandardScriptsBenchEngine::MakeManager<Physics2DSettings>(kPhysics2DSettingsSlot);
        GetTimeManager().SetFixedDeltaTime(kStep);
        world = MakeObject("world")->AddComponent<Brenvik::FarseerWorld>();
        stepper = MakeObject("stepper")->AddComponent<Brenvik::SimulationStepper>();
        stepper->maxFixedUpdatesPerFrame = INT_MAX;
        auto prerequisites = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::CatalogEntry>>();
        Ref<Brenvik::LevelEntry> level = ScriptRuntime::New<Brenvik::LevelEntry>(
            System::String::FromUtf8("level"), Ref<System::Object>(), Ref<System::Object>(), prerequisites, 1, 1, 0);
        level->layout = ScriptRuntime::New<KolvaneProtocolBuffersModel::LevelDocumentMessage>();
        broadcaster = Brenvik::MakeLevelState(MakeObject("level state"), level).broadcaster;
        registry = MakeObject("registry")->AddComponent<Brenvik::SwitchRegistry>();
        for (int s = 0; s < kSwitches; ++s)
        {
            Ref<QuarnEngine::GameObject> go = MakeObject("switch");
            go->SetActive(false);
            Ref<Brenvik::PressureSwitch> made = go->AddComponent<Brenvik::PressureSwitch>();
            made->id = s + 1;
            made->momentary = true;
            made->registry = registry;
            go->SetActive(true);
            switches.push_back(made);
        }
        for (int o = 0; o < kObjects; ++o)
        {
            Ref<QuarnEngine::GameObject> go = MakeObject("door");
            go->SetActive(false);
            Ref<Brenvik::SwitchableObject> made = go->AddComponent<Brenvik::SwitchableObject>();
            made->onChannel = made->offChannel = o / kObjectsPerSwitch + 1;
            go->SetActive(true);
            objects.push_back(made);
            Ref<QuarnEngine::GameObject> part = MakeObject("mechanism");
            part->get_transform()->SetParent(go->get_transform(), false);
            part->SetActive(false);
            followers.push_back(part->AddComponent<Brenvik::SwitchStateFollower>());
        }
        // Timelines wake first, so each step advances them before the groups check their cycles.
        for (int t = 0; t < kTimelines; ++t)
        {
            Ref<QuarnEngine::GameObject> go = MakeObject("timeline");
            go->SetActive(false);
            Ref<Brenvik::AnimationTimeline> made = go->AddComponent<Brenvik::AnimationTimeline>();
            made->startsRunning = false;
            float* slot = &heard[static_cast<size_t>(t)];
            made->add_TimeChanged(Brenvik::TimeChanged::FromLambda([slot](float time) { *slot = time; }));
            go->SetActive(true);
            timelines.push_back(made);
        }
        for (int g = 0; g < kGroups; ++g)
        {
            Ref<QuarnEngine::GameObject> holder = followers[static_cast<size_t>(GroupObject(g))]->get_gameObject();
            Ref<Brenvik::SwitchedTimelineGroup> group = holder->AddComponent<Brenvik::SwitchedTimelineGroup>();
            group->mode = GroupMode(g);
            for (int t = g * kTimelinesPerGroup; t < (g + 1) * kTimelinesPerGroup; ++t)
                group->Register(timelines[static_cast<size_t>(t)]);
            groups.push_back(group);
        }
        for (const Ref<Brenvik::SwitchStateFollower>& follower : followers)
            follower->get_gameObject()->SetActive(true);
        for (int frame = 0; frame < 4; ++frame)
            PlayerLoop(); // the initialisations (the groups wait for an end of frame)
        for (int g = 0; g < kGroups; ++g)
            groups[static_cast<size_t>(g)]->cycleLength = GroupCycle(g);
        broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
        driver = System::Action<>::FromLambda([this] {
            for (int s = stepper->stepCount % 10; s < kSwitches; s += 10)
            {
                pressed[static_cast<size_t>(s)] = !pressed[static_cast<size_t>(s)];
                switches[static_cast<size_t>(s)]->SetSwitch(pressed[static_cast<size_t>(s)]);
            }
        });
        stepper->beforeStep += driver;
        peer.Create();
    }

    Snapshot Take() const
    {
        Snapshot snapshot;
        for (int o = 0; o < kObjects; ++o)
        {
            snapshot.objects[static_cast<size_t>(o)] = objects[static_cast<size_t>(o)]->get_IsOn();
            snapshot.followers[static_cast<size_t>(o)] = followers[static_cast<size_t>(o)]->get_IsOn();
        }
        snapshot.times = heard;
        for (int t = 0; t < kTimelines; ++t)
            snapshot.running[static_cast<size_t>(t)] = timelines[static_cast<size_t>(t)]->isRunning;
        return snapshot;
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

__attribute__((noinline)) void SubjectStep(Scene& scene)
{
    scene.stepper->Step();
    ScriptRuntime::DrainDeferredReleases();
}

__attribute__((noinline)) void PeerStep(Scene& scene)
{
    scene.peer.Step();
}

// Both sides stepped alike from the start: whether every step ends in the same state (the followers
// start off on the game's side only after their first refresh, so the comparison begins at step 1).
bool SidesAgree(Scene& scene, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        SubjectStep(scene);
        PeerStep(scene);
        if (!(scene.Take() == scene.peer.Take()))
        {
            std::fprintf(stderr, "the game and the peer disagree after step %d\n", scene.stepper->stepCount);
            return false;
        }
    }
    return true;
}

// After one side's timed steps: the other side stepped as often, outside the time, ends in the same state.
void CheckSidesCaughtUp(Scene& scene, benchmark::IterationCount steps, void (*other)(Scene&))
{
    for (benchmark::IterationCount i = 0; i < steps; ++i)
        other(scene);
    CheckResult(scene.Take() == scene.peer.Take(), "the game and the peer disagree after the timed steps");
}

// 100 momentary switches (each step 10 of them change, pressed or released in turn), 300
// switch-driven objects (three on each switch's channel, as on- and off-listeners), 300 switch-state
// followers (one per object, deferred to the step's routines while the level runs) and 200 timelines
// in 10 switched groups of 20 (each group under one follower, modes 0 to 4 twice, cycles of 0.3 s to
// 0.75 s). The peer is checked: both end every step with the same objects, followers and timelines
// on and the same times; its tests are each plate's lost contacts after the step, the level state,
// the cycle's off value, the switches' animators, the objects' and followers' change notices.
void BM_SwitchTimelineStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    const ScriptRuntime::HeapStatistics before = ScriptRuntime::GetHeapStatistics();
    for (auto _ : state)
        SubjectStep(scene);
    const ScriptRuntime::HeapStatistics after = ScriptRuntime::GetHeapStatistics();
    const double steps = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] =
        benchmark::Counter(static_cast<double>(after.allocatedObjects - before.allocatedObjects) / steps);
    state.counters["live_growth"] = benchmark::Counter(static_cast<double>(after.liveObjects - before.liveObjects));
    state.counters["tracked_growth"] =
        benchmark::Counter(static_cast<double>(after.trackedObjects - before.trackedObjects));
    state.counters["routines_left"] = static_cast<double>(scene.stepper->get_RoutineCount());
    CheckSidesCaughtUp(scene, state.iterations(), &PeerStep);
}

void BM_PlainArraysPeerStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        PeerStep(scene);
    CheckSidesCaughtUp(scene, state.iterations(), &SubjectStep);
}

BENCHMARK(BM_SwitchTimelineStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainArraysPeerStep)->Unit(benchmark::kMicrosecond);

// The goals as an exit status: 0 when the two sides agree, the step takes under 100 us and at most 3x
// the peer; 1 otherwise. The sides are compared first, then timed interleaved, and the figures printed.
int CheckGoals()
{
    Scene& scene = GetScene();
    CheckResult(SidesAgree(scene, 400), "the sides disagree over 400 steps");
    const bool met = MeetsRatioGoals(
        {{"step / the plain loops", 3.0, [&] { SubjectStep(scene); }, [&] { PeerStep(scene); }, nullptr, 100.0}}, 200,
        kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace SwitchTimelineStepBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return SwitchTimelineStepBench::CheckGoals();
    if (RunCountedSteps(argc, argv, [] { SwitchTimelineStepBench::SubjectStep(SwitchTimelineStepBench::GetScene()); },
                        [] { SwitchTimelineStepBench::PeerStep(SwitchTimelineStepBench::GetScene()); }))
        return 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
