// The noise module's update against plain loops doing the same noise in the same binary. 10,000
// particles through three-dimensional noise of two octaves with separate axes: NoiseModule::Update with
// no job queue (the range split into its jobs, each run inline) against a scalar loop computing the same
// three fields, octave sum and curl one particle at a time (goal 0.5x: the four-lane kernel must pay for
// itself); and the update on the main queue with 7 workers against that plain loop split over 7
// std::threads kept for the program (goal 1.5x).
#include "Modules/ParticleSystem/Modules/NoiseModule.h"
#include "Modules/ParticleSystem/Modules/ParticleRandomOutputs.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/Tests/NoiseScalarReference.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace ParticleNoiseBenchImpl
{
// The opening check, the timed loops and the thread ranges all cover this count, so changing it
// changes the split worked out in PlainThreads::Work.
constexpr size_t kParticles = 10000;
constexpr int kThreads = 7;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFrequency = 0.5f;
constexpr int kOctaves = 2;
constexpr float kOctaveScale = 2.0f;
constexpr float kOctaveMultiplier = 0.5f;
// The three strengths differ, so one applied to the wrong axis makes SameResult fail.
constexpr float kStrength[3] = {1.0f, 0.75f, 1.25f};
constexpr uint32_t kSeed = 77;

// The generator restarts from a fixed seed on every call, so two calls fill two arrays with
// identical particles. The order of the draws is part of that result.
void FillParticles(ParticleSystemParticles& particles)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-5.0f, 5.0f);
    particles.Reserve(RoundUpParticles(kParticles, ParticleSystemParticles::kCapacityGranule));
    particles.Resize(kParticles);
    for (size_t i = 0; i < kParticles; ++i)
    {
        for (int c = 0; c < 3; ++c)
        {
            particles.position[c][i] = unit(random);
            // PlainRange adds to this field, so starting from zero makes the first comparison one
            // of the noise alone.
            particles.animatedVelocity[c][i] = 0.0f;
        }
        particles.rotation[0][i] = 0.0f;
        particles.randomSeed[i] = static_cast<uint32_t>(random());
        particles.age[i] = 50.0f;
    }
}

// Holds both sides of the comparison: the module with its settings and particles, and a second set
// of the same particles for the plain loop. The two sets are written separately, so timing one
// side leaves the other untouched.
struct Scene
{
    Scene() : module(kMemParticles)
    {
        settings.randomSeed = kSeed;
        module.SetEnabled(true);
        module.frequency = kFrequency;
        module.octaves = kOctaves;
        module.octaveScale = kOctaveScale;
        module.octaveMultiplier = kOctaveMultiplier;
        module.separateAxes = true;
        module.strength.Reset(MinMaxCurveState::Constant, kStrength[0]);
        module.strengthY.Reset(MinMaxCurveState::Constant, kStrength[1]);
        module.strengthZ.Reset(MinMaxCurveState::Constant, kStrength[2]);
        FillParticles(engine);
        FillParticles(plain);
        // A load of four floats starting at any particle stays inside the array: from particle
        // 9,999 it ends at entry 10,002 of 10,004.
        deltaTimes.assign(kParticles + 4, kFrame);
        // Uses the seed given to settings above. With another seed the plain loop would sample the
        // noise at other offsets and SameResult would fail.
        ParticleRandomOutputs(kSeed, 0u, randoms);
    }
    ParticleSystemReadOnlyState settings;
    NoiseModule module;
    ParticleSystemParticles engine;
    ParticleSystemParticles plain;
    std::vector<float> deltaTimes;
    float randoms[3];
};

Scene* s_Scene = nullptr;

void EngineUpdate(Scene& scene)
{
    scene.module.Update(scene.settings, scene.engine, 0, kParticles, scene.deltaTimes.data(), false, 0.0f);
}

// What the kernel does for these settings, one particle at a time.
void PlainRange(Scene& scene, size_t from, size_t to)
{
    // Writes just the velocities in [from, to) and leaves positions alone, so threads with
    // separate ranges need no lock.
    ParticleSystemParticles& p = scene.plain;
    // With a frequency of 0.5 this is 2, so the curl is scaled by 2, 1.5 and 2.5 on the three
    // axes.
    const float damp = 1.0f / kFrequency;
    const float offset[3] = {100.0f * scene.randoms[0], 100.0f * scene.randoms[1], 100.0f * scene.randoms[2]};
    for (size_t i = from; i < to; ++i)
    {
        float curl[3];
        NoiseScalarReference::Curl(3, p.position[0][i] + offset[0], p.position[1][i] + offset[1],
                                   p.position[2][i] + offset[2], 0.0f, kFrequency, kOctaves, kOctaveScale,
                                   kOctaveMultiplier, curl);
        // Velocities accumulate: positions stay fixed, so every further pass adds the same amount
        // again.
        for (int c = 0; c < 3; ++c)
            p.animatedVelocity[c][i] += kStrength[c] * damp * curl[c];
    }
}

// Updates both sides once and compares, so it needs a scene on which neither side has run. After
// timing, the two sides may have had different numbers of passes.
bool SameResult(Scene& scene)
{
    EngineUpdate(scene);
    PlainRange(scene, 0, kParticles);
    for (int c = 0; c < 3; ++c)
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float a = scene.engine.animatedVelocity[c][i];
            const float b = scene.plain.animatedVelocity[c][i];
            // The negated test also rejects NaN. The tolerance is absolute up to 1 and relative
            // above it, so a reference of 4 allows 4e-4. An exact zero fails too, which catches an
            // update that wrote nothing.
            if (!(std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b))) || a == 0.0f)
                return false;
        }
    return true;
}

bool AllFinite(const ParticleSystemParticles& particles)
{
    for (int c = 0; c < 3; ++c)
        for (size_t i = 0; i < kParticles; ++i)
            if (!std::isfinite(particles.animatedVelocity[c][i]))
                return false;
    return true;
}

// The main queue with exactly this many workers, or none for 0.
void UseWorkers(int workers)
{
    // A queue that already has the wanted size is kept, so repeated runs of one benchmark don't
    // rebuild it.
    if (GetJobQueue() != nullptr && GetJobWorkerCount() == workers)
        return;
    if (GetJobQueue() != nullptr)
        DestroyJobQueue();
    if (workers > 0)
        CreateJobQueue("Job", "Worker", workers);
}

// Seven threads kept for the whole program, each frame taking one seventh of the particles each.
class PlainThreads
{
public:
    // Both barriers count eight: the seven workers and the thread that calls Frame. The threads
    // start in the constructor's body, when the barriers and m_Stop already exist, and wait at
    // m_Start.
    explicit PlainThreads(Scene& scene) : m_Scene(scene), m_Start(kThreads + 1), m_Done(kThreads + 1)
    {
        for (int i = 0; i < kThreads; ++i)
            m_Threads.emplace_back([this, i] { Work(i); });
    }
    ~PlainThreads()
    {
        // The flag must be set before the barrier opens. The released workers then see it and
        // return without reaching m_Done, so waiting there would hang.
        m_Stop = true;
        m_Start.arrive_and_wait();
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    // Opens the start barrier, then waits until all seven ranges are written, so the caller may
    // read the velocities once this returns.
    void Frame()
    {
        m_Start.arrive_and_wait();
        m_Done.arrive_and_wait();
    }

private:
    void Work(int index)
    {
        // Rounded up, this gives 1,429 particles a thread. The last one starts at 8,574 and is cut
        // off at 10,000, so it takes 1,426.
        const size_t per = (kParticles + kThreads - 1) / kThreads;
        const size_t from = std::min(kParticles, static_cast<size_t>(index) * per);
        const size_t to = std::min(kParticles, from + per);
        for (;;)
        {
            m_Start.arrive_and_wait();
            if (m_Stop)
                return;
            PlainRange(m_Scene, from, to);
            m_Done.arrive_and_wait();
        }
    }
    Scene& m_Scene;
    std::atomic<bool> m_Stop{false};
    std::barrier<> m_Start;
    std::barrier<> m_Done;
    std::vector<std::thread> m_Threads;
};
} // namespace ParticleNoiseBenchImpl

using namespace ParticleNoiseBenchImpl;

static void BM_EngineNoiseUpdate(benchmark::State& state)
{
    // Done before the timed loop, so building or destroying the queue isn't measured.
    UseWorkers(static_cast<int>(state.range(0)));
    for (auto _ : state)
        EngineUpdate(*s_Scene);
    // Velocities have grown by an unknown number of passes here, so they are checked for being
    // finite and not against the other side.
    CheckResult(AllFinite(s_Scene->engine), "the noise left a non-finite velocity");
    state.counters["workers"] = GetJobWorkerCount();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kParticles));
}

static void BM_PlainNoiseLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        PlainRange(*s_Scene, 0, kParticles);
        benchmark::DoNotOptimize(s_Scene->plain.animatedVelocity[0].data());
    }
    CheckResult(AllFinite(s_Scene->plain), "the plain loop left a non-finite velocity");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kParticles));
}

static void BM_ThreadedPlainNoiseLoop(benchmark::State& state)
{
    // The threads are created before the timed loop and joined after it, so an iteration pays for
    // the two barriers but not for thread creation.
    PlainThreads threads(*s_Scene);
    for (auto _ : state)
        threads.Frame();
    CheckResult(AllFinite(s_Scene->plain), "the plain loop left a non-finite velocity");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kParticles));
}

// Wall time is needed because much of the work runs on threads other than the one being timed. It
// also adds "/real_time" to the names, and Arg adds "/0" or "/7"; the goals in main must spell
// them the same way.
BENCHMARK(BM_EngineNoiseUpdate)->Arg(0)->Arg(7)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainNoiseLoop)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreadedPlainNoiseLoop)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    CheckResult(RunStartup(StartupStage::ObjectModel, StartupOptions()), "the engine did not start");
    UseWorkers(0);
    auto scene = std::make_unique<Scene>();
    s_Scene = scene.get();
    // Runs before the benchmarks, while both sides still hold zero velocities, and with no job
    // queue.
    CheckResult(SameResult(*scene), "the plain loop and the noise module disagree");
    const int result = RunBenchmarksOrGoals(
        argc, argv,
        {{"BM_EngineNoiseUpdate/0/real_time", "BM_PlainNoiseLoop/real_time", 0.5},
         {"BM_EngineNoiseUpdate/7/real_time", "BM_ThreadedPlainNoiseLoop/real_time", 1.5}},
        5);
    // Removes the queue a benchmark may have left, while the scene is still alive.
    UseWorkers(0);
    s_Scene = nullptr;
    return result;
}
