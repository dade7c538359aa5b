// The body of one system's update for one frame: the emitter's velocity, the frame cut into
// sub-steps, each sub-step's aging and emission, then the bounds. It runs on a job worker for the
// frame and on the main thread for Simulate; the system's state, particles and modules are its own
// while it runs.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"

#include <algorithm>
#include <cmath>

namespace ParticleSystemUpdateCpp
{
// Steps this short only do the bookkeeping.
constexpr float kMinLoopStep = 1e-5f;
// The emitter's velocity is measured only over steps longer than this.
constexpr float kMinVelocityStep = 1e-4f;
constexpr float kMinSubStep = 1e-6f;
// The step of a world that does not play.
constexpr float kEditStep = 0.02f;
// Debts past these are worked off in steps of at least min(duration, the coarse step).
constexpr float kLongDebt = 5.0f;
constexpr float kLongDebtStep = 0.2f;
constexpr float kVeryLongDebt = 10.0f;
constexpr float kVeryLongDebtStep = 1.0f;
// Past the end of a cycle the step's start is moved just inside the next one.
constexpr float kCycleEndNudge = 1e-6f;

} // namespace ParticleSystemUpdateCpp

void ParticleSystem::ConsumeDelay(float& delay, float& time)
{
    if (delay <= 0.0f)
        return;
    delay -= time;
    time = delay > 0.0f ? 0.0f : -delay;
    delay = std::max(delay, 0.0f);
}

float ParticleSystem::SubStepLength(bool fixedStep, [[maybe_unused]] bool useUnscaledTime, float step)
{
    using namespace ParticleSystemUpdateCpp;
    const TimeManager* time = GetTimeManagerIfExists();
    if (fixedStep)
    {
        if (!::IsPlaying() || time == nullptr)
            return kEditStep;
        // One fixed step serves both clocks: the time scale changes how often it comes, not its length.
        return time->GetFixedDeltaTime();
    }
    const float maximum = time != nullptr ? time->GetMaximumParticleDeltaTime()
                                          : TimeManager::kDefaultMaximumParticleTimestep;
    if (!(step > maximum) || !(maximum > 0.0f))
        return step;
    return step / std::ceil(step / maximum);
}

float ParticleSystem::CoarsenSubStep(float accumulated, float h0, float previous, float duration, int32_t flags)
{
    using namespace ParticleSystemUpdateCpp;
    float h = std::min(accumulated, h0);
    if ((flags & ParticleSystemUpdateFlags::kNoStepCoarsening) != 0)
        return h;
    if (accumulated > kVeryLongDebt)
        h = previous > kVeryLongDebtStep ? previous : std::min(duration, kVeryLongDebtStep);
    else if (accumulated > kLongDebt)
        h = previous > kLongDebtStep ? previous : std::min(duration, kLongDebtStep);
    return h;
}

void ParticleSystem::UpdateSubSteps(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, float subStep)
{
    using namespace ParticleSystemUpdateCpp;
    ParticleSystem& system = *data.system;
    ParticleSystemState& state = *data.state;
    const ParticleSystemReadOnlyState& settings = *data.settings;
    ParticleSystemModules& modules = *system.m_Modules;
    const bool fixedStep = (data.flags & ParticleSystemUpdateFlags::kFixedStep) != 0;
    const bool procedural = (data.flags & ParticleSystemUpdateFlags::kProcedural) != 0;
    const float duration = settings.lengthInSec;
    const float time0 = state.time;
    float threshold = fixedStep ? subStep : kMinSubStep;
    float previous = subStep;
    const float maxLifetime = procedural ? MaxCurveValue(modules.initialModule.startLifetime) : 0.0f;
    while (state.accumulatedTime >= threshold)
    {
        const float h = CoarsenSubStep(state.accumulatedTime, subStep, previous, duration, data.flags);
        previous = h;
        const float timeBefore = h < duration ? state.time : state.time + kCycleEndNudge;
        if (state.delayRemaining < h)
            state.AdvanceTime(settings, h - state.delayRemaining);
        if (!settings.looping && state.time >= duration && !state.stopEmitting)
            system.Stop(ParticleSystemStopBehavior::StopEmitting);
        if (procedural)
            AgePendingEmissions(state, h, maxLifetime);
        else
            UpdateParticles(data, particles, 0, particles.Count(), nullptr, h);
        if (modules.shapeModule.GetEnabled())
            modules.shapeModule.UpdateSpeedAccumulators(settings, state, h);
        if (!state.stopEmitting)
        {
            float emitting = h;
            if (time0 == 0.0f)
                ParticleSystem::ConsumeDelay(state.delayRemaining, emitting);
            if (emitting > 0.0f && modules.emissionModule.GetEnabled())
            {
                uint32_t rateCount = 0;
                const uint32_t total =
                    modules.emissionModule.GetData().EmitOverTime(state.emissionState, rateCount, timeBefore,
                                                                  state.time, duration);
                const float extra = std::max(state.accumulatedTime / h - 1.0f, 0.0f);
                if (procedural)
                    system.RecordPendingEmission(rateCount, total, state.time, emitting);
                else
                    EmitStep(data, particles, rateCount, total, state.time, emitting, extra);
            }
        }
        const float before = state.accumulatedTime;
        state.accumulatedTime -= h;
        // A debt so large that one step no longer lessens it is given up: the loop would not end.
        if (!(state.accumulatedTime < before))
            state.accumulatedTime = 0.0f;
        if (!procedural && state.accumulatedTime >= h && modules.externalForcesModule.GetEnabled())
            UpdateBounds(system, particles, state, settings);
        if (fixedStep)
            threshold = h;
    }
    if (procedural)
        RegenerateProcedural(data, particles);
    else if (!NeedsSizeEveryStep(system))
        SizeModules(system, particles, 0, particles.Count());
}

void ParticleSystem::ApplyChannels(const ParticleSystem& system, ParticleSystemParticles& particles)
{
    const ParticleSystemModules& modules = *system.m_Modules;
    // The renderer's choices decide which channels the geometry job reads; its layout flags stay
    // false until its first layout, so those channels join from the next update on.
    const ParticleSystemRenderer* renderer = system.FindRenderer();
    if (renderer != nullptr && renderer->GetRenderMode() == ParticleRenderMode::Mesh)
        particles.EnableAxisOfRotation();
    if (modules.initialModule.size3D)
        particles.EnableSize3D();
    if (modules.initialModule.rotation3D ||
        (modules.rotationModule.GetEnabled() && modules.rotationModule.separateAxes) ||
        (modules.rotationBySpeedModule.GetEnabled() && modules.rotationBySpeedModule.separateAxes))
        particles.EnableRotation3D();
    if (modules.rotationModule.GetEnabled() || modules.rotationBySpeedModule.GetEnabled())
        particles.EnableAngularVelocity();
    if (modules.sizeModule.GetEnabled() || modules.sizeBySpeedModule.GetEnabled() ||
        modules.clampVelocityModule.DragNeedsSize())
        particles.EnableCurrentSize();
    if (modules.velocityModule.GetEnabled() && modules.velocityModule.NeedsSpeedModifier())
        particles.EnableVelocityScale();
    if (modules.trailModule.RecordsParticleTrails())
        particles.EnableTrails();
    const TrailModule& trails = modules.trailModule;
    if (trails.GetEnabled() && trails.GetMode() == TrailMode::Ribbon && trails.splitSubEmitterRibbons)
        particles.EnableTrailData();
    if (modules.lightsModule.GetEnabled())
        particles.EnableLights();
    for (int stream = 0; stream < CustomDataModule::kStreamCount; ++stream)
        if (modules.customDataModule.UsesStream(stream))
            particles.EnableCustomData(stream);
    if (modules.inheritVelocityModule.GetEnabled() && modules.inheritVelocityModule.SharesOverLifetime())
        particles.EnableInitialVelocity();
    if (modules.noiseModule.GetEnabled() && renderer != nullptr)
    {
        if (renderer->UsesNoiseSum())
            particles.EnableNoise0();
        if (renderer->UsesNoiseImpulse())
            particles.EnableNoise1();
    }
    if (modules.noiseModule.GetEnabled() && modules.noiseModule.sizeAmount.GetScalar() > 0.0f)
    {
        // The size step scales by the noise value the lifetime step leaves.
        particles.EnableNoise1();
        particles.EnableCurrentSize();
    }
}

void ParticleSystem::RunUpdate(ParticleSystemUpdateData& data)
{
    using namespace ParticleSystemUpdateCpp;
    ParticleSystem& system = *data.system;
    ParticleSystemState& state = *data.state;
    const ParticleSystemReadOnlyState& settings = *data.settings;
    ParticleSystemParticles& particles = *system.m_Particles;
    ParticleSystemModules& modules = *system.m_Modules;

    state.collisionQueryBudget = RoundUpParticles(static_cast<size_t>(std::max(system.m_CollisionQueryBudget, 0)), 4);
    const Vector3f emitterPosition = state.simulationMatrix.GetPosition();
    if (state.firstUpdate)
    {
        state.previousEmitterPosition = emitterPosition;
        state.firstUpdate = false;
    }
    float step = data.step;
    if (state.hasRigidbodyVelocity)
        state.emitterVelocity = state.rigidbodyVelocity;
    else if (step > kMinVelocityStep)
        state.emitterVelocity = (emitterPosition - state.previousEmitterPosition) / step;

    particles.collisionEvents.clear();
    ApplyChannels(system, particles);

    step *= std::max(settings.simulationSpeed, 0.0f);
    const float subStep =
        SubStepLength((data.flags & ParticleSystemUpdateFlags::kFixedStep) != 0, settings.useUnscaledTime, step);
    if (subStep >= kMinLoopStep)
    {
        const float accumulatedBefore = state.accumulatedTime;
        state.accumulatedTime += step;
        const ParticleSystemEmissionData& emission = modules.emissionModule.GetData();
        if (!state.stopEmitting && modules.emissionModule.GetEnabled() && emission.rateOverDistance.GetScalar() > 0.0f)
        {
            const float duration = settings.lengthInSec;
            float t = accumulatedBefore + step + state.time;
            t = settings.looping ? std::fmod(t, duration) : std::min(duration, t);
            const uint32_t count =
                emission.EmitOverDistance(state.emissionState, state.emitterVelocity, t, step, duration);
            if (count > 0)
                EmitStep(data, particles, count, count, t, step, 0.0f);
        }
        UpdateSubSteps(data, particles, subStep);
        UpdateBounds(system, particles, state, settings);
    }
    // The end of the update: the passes of the sub-emitters it emitted into end with it, then its own.
    for (uint64_t i = 0; i < data.subEmitterCount; ++i)
        if (ParticleSystem* child = data.subEmitterEntries[i].system)
            child->m_Modules->shapeModule.ReleaseSources();
    modules.shapeModule.ReleaseSources();
    system.ScheduleScriptJob(particles);
}
