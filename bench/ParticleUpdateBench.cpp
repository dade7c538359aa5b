// A frame of particle updates against plain loops doing the same arithmetic in the same binary.
// One system of 10,000 live particles stepped one 1/60 s frame (gravity, velocity over lifetime
// linear and orbital, force, size, rotation, then colour over lifetime into an output array) against
// a scalar loop over the same structure of arrays with the same curves as polynomials and the same
// gradient lookups (goal 1.5x); and 16 systems of 5,000 through BeginUpdateAll/EndUpdateAll on the
// main job queue with 7 workers and with 1, against the same 16 update bodies on 7 std::threads
// (goal 1.5x for the 7-worker frame).
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Keyframe.h"
#include "Runtime/Math/OptimizedGradient.h"
#include "Runtime/Math/PolynomialCurve.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace ParticleUpdateBenchImpl
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr size_t kParticles = 10000;
constexpr int kSplitSystems = 16;
constexpr size_t kSplitParticles = 5000;
// This count sizes both the main queue and the std::thread pool. The 7 in the Arg call and in the
// goal names in main is written out separately and has to change with it.
constexpr int kThreads = 7;
// Lifetimes so long that no particle dies or changes its normalized age much while the programs run.
constexpr float kInvLifetime = 1e-5f;
// Only the plain loop reads this. The engine system just gets a gravity modifier of 1, so this
// value has to match the gravity the engine applies, or SameFrame fails.
const Vector3f kGravity(0.0f, -9.81f, 0.0f);
const Vector3f kForce(0.0f, -3.0f, 0.0f);
constexpr float kOrbitalZ = 1.0f; // radians per second about the system's z axis

Keyframe Key(float time, float value, float slope)
{
    Keyframe key(time, value);
    key.inSlope = slope;
    key.outSlope = slope;
    return key;
}

void SetCurve(MinMaxCurve& curve, float start, float end)
{
    curve.Reset(MinMaxCurveState::Curve, 1.0f);
    const Keyframe keys[2] = {Key(0.0f, start, end - start), Key(1.0f, end, end - start)};
    curve.EditMaxCurve().Assign(keys, 2);
    // The polynomial is derived from the keys, so it is rebuilt after they are assigned.
    // PlainSystem later copies it out of the curve, which is why a curve without one stops the
    // program.
    curve.SetPolynomialValid(curve.RebuildOptimizedCurves());
    CheckResult(curve.IsPolynomialValid(), "a two-key curve without its polynomial form");
}

// The particles both sides start from: the same for one seed.
void FillParticles(ParticleSystemParticles& particles, size_t count, uint32_t seed)
{
    // The particles depend on the order of the draws as well as the seed. An extra draw inside the
    // loop changes every value after it, on both sides alike.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    particles.Reserve(RoundUpParticles(count, ParticleSystemParticles::kCapacityGranule));
    particles.Resize(count);
    // Both arrays are turned on before the loop because it writes to them, and PlainStep later
    // takes raw pointers to them.
    particles.EnableAngularVelocity();
    particles.EnableCurrentSize();
    for (size_t i = 0; i < count; ++i)
    {
        for (int c = 0; c < 3; ++c)
        {
            particles.position[c][i] = unit(random);
            particles.velocity[c][i] = unit(random);
            particles.animatedVelocity[c][i] = 0.0f;
        }
        particles.rotation[0][i] = unit(random);
        particles.angularVelocity[0][i] = 0.0f;
        particles.startSize[0][i] = 0.5f + 0.25f * unit(random);
        particles.currentSize[0][i] = particles.startSize[0][i];
        particles.color[i] = ColorRGBA32(static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                                         static_cast<uint8_t>(random()), 255);
        particles.randomSeed[i] = static_cast<uint32_t>(random());
        // Age is a percentage of the lifetime, here from 1 to 99. One frame adds 100 * (1/60) *
        // 1e-5, about 0.0000167, so a particle starting at 99 needs roughly 60,000 frames to reach
        // 100.
        particles.age[i] = 50.0f + 49.0f * unit(random);
        particles.invStartLifetime[i] = kInvLifetime;
    }
}

// The six modules on, emission and shape off, stepping exactly one 1/60 s frame per update.
void ConfigureSystem(ParticleSystem& system, size_t count, uint32_t seed, float frameDelta)
{
    ParticleSystemModules& modules = system.GetModules();
    system.SetEmissionEnabled(false);
    modules.shapeModule.SetEnabled(false);
    // The cap is twice the live count, 20,000 for 10,000 particles, so the filled particles stay
    // well below it.
    modules.initialModule.maxNumParticles = static_cast<int32_t>(2 * count);
    modules.initialModule.gravityModifier.Reset(MinMaxCurveState::Constant, 1.0f);
    modules.velocityModule.SetEnabled(true);
    SetCurve(modules.velocityModule.x, 0.5f, -0.5f);
    SetCurve(modules.velocityModule.y, 1.0f, 0.25f);
    SetCurve(modules.velocityModule.z, -0.25f, 0.25f);
    modules.velocityModule.orbitalZ.Reset(MinMaxCurveState::Constant, kOrbitalZ);
    modules.forceModule.SetEnabled(true);
    modules.forceModule.x.Reset(MinMaxCurveState::Constant, kForce.x);
    modules.forceModule.y.Reset(MinMaxCurveState::Constant, kForce.y);
    modules.forceModule.z.Reset(MinMaxCurveState::Constant, kForce.z);
    modules.forceModule.inWorldSpace = true;
    modules.sizeModule.SetEnabled(true);
    SetCurve(modules.sizeModule.curve, 1.0f, 0.2f);
    // No rotation curve is set here. PlainSystem reads the speed back from the module, so the two
    // sides agree whatever the module holds.
    modules.rotationModule.SetEnabled(true);
    modules.colorModule.SetEnabled(true);
    modules.colorModule.gradient.Reset(MinMaxGradientState::Gradient);
    ::Gradient& gradient = modules.colorModule.gradient.EnsureMaxGradient();
    const GradientColorKey colors[3] = {{ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.0f},
                                        {ColorRGBAf(1.0f, 0.6f, 0.2f, 1.0f), 0.5f},
                                        {ColorRGBAf(0.4f, 0.2f, 0.1f, 1.0f), 1.0f}};
    const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    gradient.SetColorKeys(colors, 3);
    gradient.SetAlphaKeys(alphas, 2);
    // The speed scales the caller's delta to one 1/60 s step. A delta of 0.02 gives 0.8333, and
    // 0.02 * 0.8333 is 1/60; the single system passes kFrame itself and runs at speed 1. A delta
    // of zero would divide by zero, so BuildScene checks it first.
    system.EditSettings().simulationSpeed = kFrame / frameDelta;
    system.MarkSettingsChanged();
    FillParticles(system.GetParticles(), count, seed);
    // Particles written from outside: the bounds come from the particles themselves.
    system.GetState().externallyModified = true;
}

// --- the plain loop: what one system's frame computes, written per particle ---

float Polynomial(const PolynomialCurve& curve, float t)
{
    // The clamp affects only the choice of segment, not the time that is evaluated. If timeValue
    // is 1, a t of exactly 1 therefore stays in segment 0. Segment 1 measures its time from
    // timeValue, segment 0 from zero.
    const PolynomialSegment& segment = std::min(t, 0.99999f) >= curve.timeValue ? curve.segments[1] : curve.segments[0];
    const float u = std::min(t, 0.99999f) >= curve.timeValue ? t - curve.timeValue : t;
    return ((segment.coeff[0] * u + segment.coeff[1]) * u + segment.coeff[2]) * u + segment.coeff[3];
}

uint8_t LerpByte(uint8_t c0, uint8_t c1, uint32_t f)
{
    // A falling channel relies on unsigned wraparound. From 200 to 100 with f = 128, the
    // difference -100 becomes 65436, the product plus 128 truncates to 52864, the shift gives 206,
    // and 200 + 206 wraps to 150 in a byte. SameFrame compares colours exactly, so the rounding
    // and the casts matter.
    return static_cast<uint8_t>(c0 + (static_cast<uint16_t>(static_cast<uint16_t>(c1 - c0) * f + 128u) >> 8));
}

ColorRGBA32 Blend(const OptimizedGradient& gradient, float t)
{
    // Finds the pair of keys around t, with k as the upper one. With keys at 0, 0.5 and 1, t =
    // 0.25 stops at k = 1, while t = 0.5 moves on to k = 2 because the test is strictly greater. A
    // time past the last key stays on the last pair.
    int k = 1;
    while (k < gradient.count - 1 && !(gradient.times[k] > t))
        ++k;
    const float along = std::clamp(t - gradient.times[k - 1], 0.0f, 1.0f) * gradient.invDeltas[k] * 255.0f;
    // Age may end slightly above 100 percent, so the weight is capped to keep it within a byte's
    // range.
    const uint32_t f = std::min(static_cast<uint32_t>(along), 255u);
    const ColorRGBA32 a = gradient.colors[k - 1];
    const ColorRGBA32 b = gradient.colors[k];
    return ColorRGBA32(LerpByte(a.r, b.r, f), LerpByte(a.g, b.g, f), LerpByte(a.b, b.b, f), LerpByte(a.a, b.a, f));
}

uint8_t Tint(uint8_t out, uint8_t tint)
{
    // Multiplies two bytes as fractions of 255, rounded, without a division. 255 by 255 gives
    // 65153, then 65407 after adding the high part, then 255, so a white tint leaves a channel
    // unchanged; 200 by 128 gives 100.
    const uint32_t x = static_cast<uint32_t>(out) * tint + 128u;
    return static_cast<uint8_t>((x + (x >> 8)) >> 8);
}

// One system for the plain loop: the particles and the settings' curves, read from an engine system
// configured the same way.
struct PlainSystem
{
    // The engine system must already have been through ConfigureSystem, because its polynomials
    // and gradient are read here. They are copied, so later changes to the engine's settings do
    // not reach this side. Pass the same count and seed as the engine got, so that FillParticles
    // produces the same starting particles.
    PlainSystem(ParticleSystem& engine, size_t count, uint32_t seed)
    {
        const ParticleSystemModules& modules = engine.GetModules();
        const VelocityModule& velocity = modules.velocityModule;
        const MinMaxCurve* linear[3] = {&velocity.x, &velocity.y, &velocity.z};
        for (int c = 0; c < 3; ++c)
            linearPolynomial[c] = linear[c]->GetMaxCurve()->polynomial;
        sizePolynomial = modules.sizeModule.curve.GetMaxCurve()->polynomial;
        angularSpeed = modules.rotationModule.curve.GetScalar();
        randomizeRotationDirection = modules.initialModule.randomizeRotationDirection;
        BuildOptimizedGradient(*modules.colorModule.gradient.GetMaxGradient(), &gradient);
        FillParticles(particles, count, seed);
        colors.resize(count);
    }

    PolynomialCurve linearPolynomial[3];
    PolynomialCurve sizePolynomial;
    float angularSpeed = 0.0f;
    float randomizeRotationDirection = 0.0f;
    OptimizedGradient gradient{};
    ParticleSystemParticles particles;
    std::vector<ColorRGBA32> colors;
    Vector3f boundsMin;
    Vector3f boundsMax;
};

// Steps every particle once in a single pass. The order inside the loop has to follow the
// engine's, because SameFrame compares the results. dt must not be zero, since the orbital
// velocity divides by it.
void PlainStep(PlainSystem& system, float dt, bool withColors)
{
    ParticleSystemParticles& p = system.particles;
    const size_t count = p.Count();
    // The orbital turn of one step, the same for every particle.
    const float angle = dt * kOrbitalZ;
    const float cz = std::cos(angle);
    const float sz = std::sin(angle);
    const float invDt = 1.0f / dt;
    const float ageStep = 100.0f * dt;
    // The bounds start inside out, so the first particle sets both corners. With no particles they
    // stay infinite, and AllAlive then returns false.
    Vector3f lo(INFINITY, INFINITY, INFINITY);
    Vector3f hi(-INFINITY, -INFINITY, -INFINITY);
    float* px = p.position[0].data();
    float* py = p.position[1].data();
    float* pz = p.position[2].data();
    float* vx = p.velocity[0].data();
    float* vy = p.velocity[1].data();
    float* vz = p.velocity[2].data();
    float* ax = p.animatedVelocity[0].data();
    float* ay = p.animatedVelocity[1].data();
    float* az = p.animatedVelocity[2].data();
    float* rotation = p.rotation[0].data();
    float* angular = p.angularVelocity[0].data();
    float* age = p.age.data();
    const float* invLifetime = p.invStartLifetime.data();
    const uint32_t* seeds = p.randomSeed.data();
    const float* startSize = p.startSize[0].data();
    float* size = p.currentSize[0].data();
    for (size_t i = 0; i < count; ++i)
    {
        // The velocity curves are read at the age before this step; size and colour use the age
        // after it.
        const float t = age[i] * 0.01f;
        // Gravity, then the force, change the velocity.
        vx[i] += kGravity.x * dt;
        vy[i] += kGravity.y * dt;
        vz[i] += kGravity.z * dt;
        vx[i] += kForce.x * dt;
        vy[i] += kForce.y * dt;
        vz[i] += kForce.z * dt;
        // Angular velocity is overwritten on each step, not accumulated. The seed fixes the sign,
        // so a particle keeps its direction of rotation from frame to frame.
        angular[i] = system.angularSpeed * ParticleRotationDirectionSign(seeds[i], system.randomizeRotationDirection);
        // The linear curves, then the orbital turn's velocity.
        const float x = px[i], y = py[i];
        // Rotates the position about the z axis and turns the displacement into a velocity, which
        // the integration below multiplies by dt again. A particle at (1, 0) turned by 1/60 radian
        // gets about (-0.008, 1.0). Both lines use the saved x and y, the position before the
        // move.
        ax[i] = Polynomial(system.linearPolynomial[0], t) + (cz * x - sz * y - x) * invDt;
        ay[i] = Polynomial(system.linearPolynomial[1], t) + (sz * x + cz * y - y) * invDt;
        az[i] = Polynomial(system.linearPolynomial[2], t);
        // The cap sits just above 100, so an expired particle stops there and still fails the
        // below-100 test in AllAlive. SameFrame compares age without a tolerance, so even a
        // reordering of this arithmetic could make it fail.
        age[i] = std::min(age[i] + ageStep * invLifetime[i], 100.00001f);
        // Gravity and force accumulate in the velocity, while the curve and orbital part is
        // recomputed each frame and kept apart. Adding it into the velocity would make it build up
        // over frames.
        px[i] += (vx[i] + ax[i]) * dt;
        py[i] += (vy[i] + ay[i]) * dt;
        pz[i] += (vz[i] + az[i]) * dt;
        rotation[i] += angular[i] * dt;
        const float after = age[i] * 0.01f;
        // Size is computed from the untouched start size, so the curve does not compound over
        // frames, and a negative curve value gives size zero.
        size[i] = startSize[i] * std::max(Polynomial(system.sizePolynomial, after), 0.0f);
        lo = Vector3f(std::min(lo.x, px[i]), std::min(lo.y, py[i]), std::min(lo.z, pz[i]));
        hi = Vector3f(std::max(hi.x, px[i]), std::max(hi.y, py[i]), std::max(hi.z, pz[i]));
        if (withColors)
        {
            // The tinted result goes to a separate array and the particle's own colour stays as it
            // was; otherwise the particles would darken with every frame.
            const ColorRGBA32 own = p.color[i];
            const ColorRGBA32 g = Blend(system.gradient, after);
            system.colors[i] = ColorRGBA32(Tint(own.r, g.r), Tint(own.g, g.g), Tint(own.b, g.b), Tint(own.a, g.a));
        }
    }
    system.boundsMin = lo;
    system.boundsMax = hi;
}

// Every particle younger than its lifetime, inside finite bounds.
bool AllAlive(const PlainSystem& system)
{
    // The test is written as a negation so that a NaN age also counts as a failure. The bounds are
    // checked on y, the axis that gravity and the force act along.
    const ParticleSystemParticles& p = system.particles;
    for (size_t i = 0; i < p.Count(); ++i)
        if (!(p.age[i] < 100.0f))
            return false;
    return std::isfinite(system.boundsMin.y) && std::isfinite(system.boundsMax.y);
}

// --- the scene ---

struct Scene
{
    LoopTestManagers managers;
    std::vector<GameObject*> made;
    ParticleSystem* single = nullptr;
    std::vector<ColorRGBA32> singleColors;
    std::vector<ParticleSystem*> split;
    std::unique_ptr<PlainSystem> plainSingle;
    std::vector<std::unique_ptr<PlainSystem>> plainSplit;

    ParticleSystem& MakeSystem()
    {
        // The null entry ends the list of component names.
        static const char* const kComponents[] = {"ParticleSystem", nullptr};
        GameObject& gameObject = CreateActiveGameObjectWithComponents("Particles", kComponents);
        made.push_back(&gameObject);
        return *gameObject.QueryComponent<ParticleSystem>();
    }
};

// Benchmark functions receive nothing but their State, so they reach the scene through this
// pointer. main sets it before the benchmarks run and clears it after the scene is destroyed.
Scene* s_Scene = nullptr;

void EngineSingleFrame(Scene& scene)
{
    ParticleSystem& system = *scene.single;
    system.Simulate(kFrame, 0);
    const ParticleSystemParticles& particles = system.GetParticles();
    // The module tints the copy in place, so the particles keep their own colours. singleColors
    // must already hold one entry per particle, because the copy does not grow it.
    std::copy(particles.color.begin(), particles.color.end(), scene.singleColors.begin());
    system.GetModules().colorModule.ApplyToColors(particles, scene.singleColors.data());
}

bool Near(float a, float b)
{
    // The tolerance is absolute up to magnitude 1 and relative above it: 0.0001 for b = 0.01,
    // 0.0005 for b = 5. A NaN on either side compares as different.
    return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b));
}

// One frame on each side from the same particles leaves the same particles and colours.
bool SameFrame(Scene& scene)
{
    // Both sides really advance here, so the timed runs start from the second frame.
    EngineSingleFrame(scene);
    PlainStep(*scene.plainSingle, kFrame, true);
    const ParticleSystemParticles& e = scene.single->GetParticles();
    const ParticleSystemParticles& p = scene.plainSingle->particles;
    for (size_t i = 0; i < kParticles; ++i)
    {
        for (int c = 0; c < 3; ++c)
            if (!Near(e.position[c][i], p.position[c][i]) || !Near(e.velocity[c][i], p.velocity[c][i]))
                return false;
        if (!Near(e.rotation[0][i], p.rotation[0][i]) || !Near(e.currentSize[0][i], p.currentSize[0][i]) ||
            e.age[i] != p.age[i])
            return false;
        const ColorRGBA32 a = scene.singleColors[i];
        const ColorRGBA32 b = scene.plainSingle->colors[i];
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a)
            return false;
    }
    return true;
}

void BuildScene(Scene& scene)
{
    scene.managers.Create(0.02);
    const float delta = scene.managers.Time().GetDeltaTime();
    CheckResult(delta > 0.0f, "the time manager gives no frame delta");
    scene.single = &scene.MakeSystem();
    ConfigureSystem(*scene.single, kParticles, 1u, kFrame);
    scene.singleColors.resize(kParticles);
    scene.plainSingle = std::make_unique<PlainSystem>(*scene.single, kParticles, 1u);
    // Simulate leaves the single system paused and out of the live list: the frames below never step it.
    CheckResult(SameFrame(scene), "the plain loop and the engine disagree after one frame");
    for (int i = 0; i < kSplitSystems; ++i)
    {
        ParticleSystem& system = scene.MakeSystem();
        // Each split system gets its own seed, 100 to 115, and its plain twin below gets the same
        // one. The scaled simulation speed makes the manager's delta come out as one 1/60 s step.
        ConfigureSystem(system, kSplitParticles, 100u + static_cast<uint32_t>(i), delta);
        scene.split.push_back(&system);
        scene.plainSplit.push_back(std::make_unique<PlainSystem>(system, kSplitParticles, 100u + static_cast<uint32_t>(i)));
    }
    CheckResult(GetParticleSystemManager()->GetLiveSystems().size() == static_cast<size_t>(kSplitSystems),
                "the frame does not step exactly the split's systems");
}

void DestroyScene(Scene& scene)
{
    // Update jobs may still be using the particles, so they are finished before any object is
    // destroyed. The managers go last, after the objects that were created under them.
    ParticleSystem::SyncAllJobs();
    for (GameObject* gameObject : scene.made)
        DestroyObjectHighLevel(gameObject);
    scene.made.clear();
    scene.managers.Destroy();
}

// The main queue with exactly this many workers.
void UseWorkers(int workers)
{
    // A queue that already has the right size is kept. Otherwise the old one is destroyed before
    // its replacement is created, and the new size stays in force for whatever runs next. No
    // update may be in flight when this is called.
    if (GetJobQueue() != nullptr && GetJobWorkerCount() == workers)
        return;
    if (GetJobQueue() != nullptr)
        DestroyJobQueue();
    CreateJobQueue("Job", "Worker", workers);
}

// Seven threads kept for the whole program, each frame sharing out the systems one at a time.
class PlainThreads
{
public:
    // Each barrier counts the seven workers plus the thread that calls Frame. The threads start in
    // the constructor body, when both barriers and the counter already exist. The systems are held
    // by reference, so the vector must outlive this object and keep its size while a frame runs.
    explicit PlainThreads(std::vector<std::unique_ptr<PlainSystem>>& systems)
        : m_Systems(systems), m_Start(kThreads + 1), m_Done(kThreads + 1)
    {
        for (int i = 0; i < kThreads; ++i)
            m_Threads.emplace_back([this] { Work(); });
    }
    ~PlainThreads()
    {
        // The flag is set before the start barrier opens, so each worker wakes, sees it and
        // returns without reaching m_Done. The destructor therefore waits on the start barrier
        // alone and then joins.
        m_Stop = true;
        m_Start.arrive_and_wait();
        for (std::thread& thread : m_Threads)
            thread.join();
    }

    void Frame()
    {
        // The workers are done with the counter once they pass m_Done, so it can be reset here,
        // and the start barrier makes the reset visible to them. After a frame over 16 systems it
        // stands at 23, because each of the seven workers draws one index past the end.
        m_Next.store(0, std::memory_order_relaxed);
        m_Start.arrive_and_wait();
        m_Done.arrive_and_wait();
    }

private:
    void Work()
    {
        for (;;)
        {
            m_Start.arrive_and_wait();
            if (m_Stop)
                return;
            // fetch_add gives each index to one thread, so no system is stepped twice in a frame,
            // and a thread that finishes early takes the next one. Colours are left out of the
            // split frames.
            for (size_t i = m_Next.fetch_add(1); i < m_Systems.size(); i = m_Next.fetch_add(1))
                PlainStep(*m_Systems[i], kFrame, false);
            m_Done.arrive_and_wait();
        }
    }

    std::vector<std::unique_ptr<PlainSystem>>& m_Systems;
    std::atomic<size_t> m_Next{0};
    std::atomic<bool> m_Stop{false};
    std::barrier<> m_Start;
    std::barrier<> m_Done;
    std::vector<std::thread> m_Threads;
};
} // namespace ParticleUpdateBenchImpl

using namespace ParticleUpdateBenchImpl;

static void BM_EngineParticleFrame(benchmark::State& state)
{
    for (auto _ : state)
        EngineSingleFrame(*s_Scene);
    CheckResult(s_Scene->single->GetParticles().Count() == kParticles, "particles died");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kParticles));
}

static void BM_PlainParticleFrame(benchmark::State& state)
{
    for (auto _ : state)
    {
        PlainStep(*s_Scene->plainSingle, kFrame, true);
        benchmark::DoNotOptimize(s_Scene->plainSingle->colors.data());
    }
    CheckResult(AllAlive(*s_Scene->plainSingle), "particles died");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kParticles));
}

static void BM_EngineSplitFrame(benchmark::State& state)
{
    // The queue is resized before the timed loop, so creating the workers is not part of the
    // measurement.
    UseWorkers(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    for (ParticleSystem* system : s_Scene->split)
        CheckResult(system->GetParticles().Count() == kSplitParticles, "particles died");
    state.counters["workers"] = GetJobWorkerCount();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSplitSystems * kSplitParticles));
}

static void BM_ThreadedPlainSplitFrame(benchmark::State& state)
{
    // The threads are created before timing starts and joined when the function returns; a frame
    // pays for the barriers but not for thread creation.
    PlainThreads threads(s_Scene->plainSplit);
    for (auto _ : state)
        threads.Frame();
    for (const std::unique_ptr<PlainSystem>& system : s_Scene->plainSplit)
        CheckResult(AllAlive(*system), "particles died");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSplitSystems * kSplitParticles));
}

BENCHMARK(BM_EngineParticleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainParticleFrame)->Unit(benchmark::kMicrosecond);
// The work runs on other threads, so wall time is measured instead of the calling thread's CPU
// time. UseRealTime and Arg also add "/real_time" and the argument to the benchmark's name.
BENCHMARK(BM_EngineSplitFrame)->Arg(7)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreadedPlainSplitFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    CheckResult(RunStartup(StartupStage::ObjectModel, StartupOptions()), "the engine did not start");
    UseWorkers(kThreads);
    Scene scene;
    s_Scene = &scene;
    BuildScene(scene);
    // The names must match the registered ones exactly, suffixes included. The one-worker frame is
    // paired with the same threaded loop but carries kNoBound instead of a 1.5 goal.
    const int result = RunBenchmarksOrGoals(
        argc, argv,
        {{"BM_EngineParticleFrame", "BM_PlainParticleFrame", 1.5},
         {"BM_EngineSplitFrame/7/real_time", "BM_ThreadedPlainSplitFrame/real_time", 1.5},
         {"BM_EngineSplitFrame/1/real_time", "BM_ThreadedPlainSplitFrame/real_time", kNoBound}},
        5);
    // The scene goes before the job queue, because DestroyScene still has to finish outstanding
    // update jobs.
    DestroyScene(scene);
    s_Scene = nullptr;
    DestroyJobQueue();
    return result;
}
