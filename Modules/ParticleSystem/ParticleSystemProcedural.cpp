// The closed-form path: whether a system's particles can be rebuilt from its emission records alone,
// the records its emission leaves instead of particles, and the rebuild from them.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace ParticleSystemProceduralCpp
{
// Constants integrate trivially; a curve needs its polynomial form.
bool IsIntegrable(const MinMaxCurve& curve)
{
    const MinMaxCurveState state = curve.GetState();
    return state == MinMaxCurveState::Constant || state == MinMaxCurveState::TwoConstants || curve.IsPolynomialValid();
}

// Shapes whose placement parameter can advance from emission to emission (loop, ping-pong, spread)
// depend on the order of every earlier emission, which the records do not keep.
bool ShapeIsStateless(const ShapeModule& shape)
{
    if (!shape.GetEnabled())
        return true;
    switch (shape.type)
    {
    case ShapeType::Cone:
    case ShapeType::ConeVolume:
    case ShapeType::Circle:
    case ShapeType::Donut:
        return shape.arc.mode == MultiModeParameterMode::Random;
    case ShapeType::Edge:
        return shape.radius.mode == MultiModeParameterMode::Random;
    default:
        return true;
    }
}

bool CurvesIntegrate(const ParticleSystemModules& modules)
{
    const RotationModule& rotation = modules.rotationModule;
    if (rotation.GetEnabled() &&
        (!IsIntegrable(rotation.curve) ||
         (rotation.separateAxes && (!IsIntegrable(rotation.x) || !IsIntegrable(rotation.y)))))
        return false;
    const VelocityModule& velocity = modules.velocityModule;
    if (velocity.GetEnabled())
    {
        if (!IsIntegrable(velocity.x) || !IsIntegrable(velocity.y) || !IsIntegrable(velocity.z))
            return false;
        // The closed form holds the linear velocity only: an orbit or a radial push needs the steps.
        if (velocity.orbitalX.GetScalar() != 0.0f || velocity.orbitalY.GetScalar() != 0.0f ||
            velocity.orbitalZ.GetScalar() != 0.0f || velocity.radial.GetScalar() != 0.0f)
            return false;
    }
    const ForceModule& force = modules.forceModule;
    return !force.GetEnabled() ||
           (!force.randomizePerFrame && IsIntegrable(force.x) && IsIntegrable(force.y) && IsIntegrable(force.z));
}
} // namespace ParticleSystemProceduralCpp

bool ParticleSystem::IsProceduralSupported() const
{
    using namespace ParticleSystemProceduralCpp;
    const ParticleSystemModules& modules = *m_Modules;
    if (m_Settings.moveWithTransform != static_cast<int32_t>(ParticleSystemSimulationSpace::Local) ||
        m_Settings.stopAction != static_cast<int32_t>(ParticleSystemStopAction::None))
        return false;
    if (modules.emissionModule.GetData().rateOverDistance.GetScalar() != 0.0f)
        return false;
    // Particle trails need each particle's path (ribbons only its current place); so does the noise
    // module, whose turbulence has no closed form.
    const ParticleSystemModule* const pathModules[] = {
        &modules.externalForcesModule, &modules.clampVelocityModule, &modules.rotationBySpeedModule,
        &modules.collisionModule,      &modules.triggerModule,       &modules.subModule,
        &modules.noiseModule,
    };
    for (const ParticleSystemModule* module : pathModules)
        if (module->GetEnabled())
            return false;
    if (modules.trailModule.RecordsParticleTrails())
        return false;
    const InitialModule& initial = modules.initialModule;
    if (initial.GetEnabled() && (!std::isfinite(initial.startLifetime.GetScalar()) ||
                                 initial.gravityModifier.GetState() != MinMaxCurveState::Constant))
        return false;
    return ShapeIsStateless(modules.shapeModule) && CurvesIntegrate(modules);
}

void ParticleSystem::RecordPendingEmission(uint32_t rateCount, uint32_t totalCount, float time, float emittingTime)
{
    if (totalCount == 0)
        return;
    const int64_t n = totalCount;
    const int64_t r = std::min<int64_t>(rateCount, n);
    const bool ring = m_Settings.ringBufferMode != static_cast<int32_t>(ParticleSystemRingBufferMode::Disabled);
    const int64_t cap = ring ? std::numeric_limits<int64_t>::max() : m_Modules->initialModule.maxNumParticles;
    const int64_t held = m_State.PendingParticleCount();
    const int64_t fit = ring ? n : std::min(n, cap - held);
    if (fit <= 0)
        return;
    // The burst part (n - r) comes first; what the cap drops comes off the rate part.
    const int64_t firstCount = std::min(n - r, fit);
    const int64_t secondCount = fit - firstCount;
    ParticlePendingEmission record;
    record.time = time;
    record.carry = std::bit_cast<uint32_t>(m_State.emissionState.carry);
    record.spacing = m_State.emissionState.inverseAmount * emittingTime;
    if (firstCount > 0)
    {
        record.elapsed = emittingTime;
        record.count = static_cast<int32_t>(firstCount);
        record.first = 0;
        m_State.AppendPendingEmission(record);
    }
    if (secondCount > 0)
    {
        record.elapsed = 0.0f;
        record.count = static_cast<int32_t>(secondCount);
        record.first = static_cast<int32_t>(secondCount);
        m_State.AppendPendingEmission(record);
    }
}

bool ParticleSystem::UsesProceduralPath() const
{
    return m_State.proceduralSupported && !m_State.externallyModified && m_ScriptJobData == nullptr;
}

void ParticleSystem::AgePendingEmissions(ParticleSystemState& state, float step, float maxLifetime)
{
    // A record whose youngest particle outlived the longest start lifetime holds no live particle: it goes,
    // so that the dead never count against the particle cap.
    const size_t count = state.PendingEmissionCount();
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
    {
        ParticlePendingEmission record = state.GetPendingEmission(i);
        record.elapsed += step;
        if (!(record.elapsed > maxLifetime))
            std::memcpy(state.pendingEmissions.data() + kept++ * sizeof(record), &record, sizeof(record));
    }
    state.pendingEmissions.resize_uninitialized(kept * sizeof(ParticlePendingEmission));
}

void ParticleSystem::RegenerateProcedural(ParticleSystemUpdateData& data, ParticleSystemParticles& particles)
{
    ParticleSystemState& state = *data.state;
    const ParticleSystemReadOnlyState& settings = *data.settings;
    ParticleSystem& system = *data.system;
    ParticleSystemModules& modules = *system.m_Modules;
    const size_t records = state.PendingEmissionCount();
    if (records == 0)
        return;
    const int64_t total = state.PendingParticleCount();
    particles.Resize(0);
    particles.Reserve(RoundUpParticles(static_cast<size_t>(total), ParticleSystemParticles::kCapacityGranule));
    // The procedural path runs in local space only: the emitter sits at the origin and lends no velocity.
    const Vector3f still(0.0f, 0.0f, 0.0f);
    ShapeEmitterMatrix emitter;
    for (int k = 0; k < 3; ++k)
        emitter.columns[k] = Vector3f(k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f);
    dynamic_array<float> times(kMemTempJobAlloc);
    for (size_t r = 0; r < records; ++r)
    {
        const ParticlePendingEmission record = state.GetPendingEmission(r);
        // The rate part spreads over its step from the carry on; a burst part is born at one moment.
        const bool spread = record.first > 0;
        ParticleProceduralEmission emission;
        emission.time = record.time;
        emission.timeOffset = record.elapsed;
        emission.firstParticleOffset = spread ? std::bit_cast<float>(record.carry) : 0.0f;
        emission.interval = record.spacing;
        emission.particleCount = static_cast<uint32_t>(std::max(record.count, 0));
        emission.validCount = spread ? emission.particleCount : 0u;
        const size_t first = particles.Count();
        size_t appended = 0;
        modules.initialModule.StartProcedural(settings, particles, Matrix4x4f::Identity, still, emission, appended);
        const size_t end = particles.Count();
        if (end == first)
            continue;
        // Supported shapes draw every placement afresh: the emission's timing moves nothing.
        if (modules.shapeModule.GetEnabled())
            modules.shapeModule.Emit(state, particles, ShapeEmissionTiming{}, emitter, first, true,
                                     static_cast<uint32_t>(end - first));
        if (modules.lightsModule.GetEnabled())
            modules.lightsModule.AssignToNewParticles(particles, first, end - first);
        times.resize_initialized(RoundUpParticles(end - first, 4), record.time / settings.lengthInSec);
        ApplyStartSpeed(system, particles, first, end, still, times.data(), true, false);
        times.clear_dealloc();
    }

    // Gravity in closed form, in the local frame the particles live in.
    const InitialModule& initial = modules.initialModule;
    const Vector3f g = state.worldToLocal.MultiplyVector3(initial.GetGravity()) * initial.gravityModifier.GetScalar();
    size_t count = particles.Count();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = particles.age[i] * 0.01f / particles.invStartLifetime[i];
        for (int c = 0; c < 3; ++c)
        {
            particles.position[c][i] += particles.velocity[c][i] * t + 0.5f * g[c] * t * t;
            particles.velocity[c][i] += g[c] * t;
        }
    }
    for (size_t i = 0; i < count;)
    {
        if (particles.age[i] > 100.0f)
            KillParticle(data, particles, i, count);
        else
            ++i;
    }
    if (modules.rotationModule.GetEnabled())
        modules.rotationModule.UpdateProcedural(particles, initial.randomizeRotationDirection);
    if (modules.velocityModule.GetEnabled())
        modules.velocityModule.ApplyClosedForm(settings, state, particles);
    if (modules.forceModule.GetEnabled())
        modules.forceModule.UpdateProcedural(settings, state, particles);
    SizeModules(system, particles, 0, particles.Count());
    // Custom streams are functions of age and seed alone: rebuilt particles get them as stepped ones do.
    if (modules.customDataModule.GetEnabled())
        modules.customDataModule.Update(particles, 0, particles.Count());
    state.pendingEmissions.clear();
}
