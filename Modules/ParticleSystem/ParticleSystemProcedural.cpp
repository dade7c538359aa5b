// The closed-form path: whether a system's particles can be rebuilt from its emission records alone,
// and the records its emission leaves instead of particles.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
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
    // The trail module keeps no mode here, so an enabled one is taken as particle trails, which need
    // each particle's path.
    const ParticleSystemModule* const pathModules[] = {
        &modules.externalForcesModule, &modules.clampVelocityModule, &modules.rotationBySpeedModule,
        &modules.collisionModule,      &modules.triggerModule,       &modules.subModule,
        &modules.trailModule,
    };
    for (const ParticleSystemModule* module : pathModules)
        if (module->GetEnabled())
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
