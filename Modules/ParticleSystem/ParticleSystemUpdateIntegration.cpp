// One step of the live particles: the modules in their fixed order, aging with the ring buffer's
// rules, movement, death, and the modules that look at where the step left the particles.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>

namespace ParticleSystemUpdateIntegrationCpp
{
constexpr float kAgeCap = 100.00001f;       // the next float above 100: dead at the next check
constexpr float kPausedAgeCap = 99.99999f;  // the largest float below 100: never dead
constexpr float kDeadAge = 100.0f;
} // namespace ParticleSystemUpdateIntegrationCpp

void ParticleSystem::KillParticle(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t index,
                                  size_t& count)
{
    SpawnDeathSubEmitters(data, particles, index);
    particles.CopyParticle(index, count - 1);
    --count;
    particles.Resize(count);
}

ParticleLightsContext ParticleSystem::LightsContext(const ParticleSystemUpdateData& data)
{
    ParticleLightsContext context;
    context.simulationInWorld =
        data.settings->moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    context.localToWorld = data.state->localToWorld;
    context.emitterScale = data.state->emitterScale;
    context.modules = data.system->m_Modules;
    const ParticleSystemRenderer* renderer = data.system->FindRenderer();
    context.meshParticles = renderer != nullptr && renderer->GetRenderMode() == ParticleRenderMode::Mesh;
    return context;
}

bool ParticleSystem::NeedsSizeEveryStep(const ParticleSystem& system)
{
    const ParticleSystemModules& modules = *system.m_Modules;
    return modules.collisionModule.GetEnabled() || modules.triggerModule.GetEnabled() ||
           modules.clampVelocityModule.DragNeedsSize() || modules.trailModule.NeedsSizeEveryStep() ||
           modules.lightsModule.NeedsSizeEveryStep();
}

void ParticleSystem::SizeModules(const ParticleSystem& system, ParticleSystemParticles& particles, size_t first,
                                 size_t end)
{
    if (!particles.usesCurrentSize)
        return;
    end = std::min(end, particles.Count());
    if (first >= end)
        return;
    const ParticleSystemModules& modules = *system.m_Modules;
    const bool sizeModule = modules.sizeModule.GetEnabled();
    if (sizeModule)
        modules.sizeModule.Update(particles, first, end);
    if (modules.sizeBySpeedModule.GetEnabled())
        modules.sizeBySpeedModule.Update(particles, first, end, sizeModule);
    else if (!sizeModule)
    {
        // Without a size module writing it, a particle's current size is its start size.
        const int axes = particles.usesSize3D ? 3 : 1;
        for (int c = 0; c < axes; ++c)
            std::copy(particles.startSize[c].begin() + first, particles.startSize[c].begin() + end,
                      particles.currentSize[c].begin() + first);
    }
    if (modules.noiseModule.GetEnabled())
        modules.noiseModule.UpdateSize(particles, sizeModule || modules.sizeBySpeedModule.GetEnabled(), first, end);
}

void ParticleSystem::UpdateModules(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t first,
                                   size_t end, const float* deltaTimes, bool liveStep)
{
    if (first >= end)
        return;
    const ParticleSystemModules& modules = *data.system->m_Modules;
    const bool rotationModule = modules.rotationModule.GetEnabled() || modules.rotationBySpeedModule.GetEnabled();
    modules.initialModule.Update(*data.settings, *data.state, particles, first, end, deltaTimes, rotationModule);
    if (modules.externalForcesModule.GetEnabled())
        modules.externalForcesModule.Update(*data.settings, *data.state, data.forceSources, particles, first, end,
                                            deltaTimes);
    const float randomizeRotationDirection = modules.initialModule.randomizeRotationDirection;
    if (modules.rotationModule.GetEnabled())
        modules.rotationModule.Update(particles, randomizeRotationDirection, first, end);
    if (modules.velocityModule.GetEnabled())
        modules.velocityModule.Update(*data.settings, *data.state, particles, first, end, deltaTimes);
    if (modules.noiseModule.GetEnabled())
        modules.noiseModule.Update(*data.settings, particles, first, end, deltaTimes, liveStep, data.state->time);
    if (modules.inheritVelocityModule.GetEnabled())
        modules.inheritVelocityModule.Update(*data.settings, *data.state, particles, first, end);
    if (modules.forceModule.GetEnabled())
        modules.forceModule.Update(*data.settings, *data.state, particles, first, end, deltaTimes);
    if (modules.clampVelocityModule.GetEnabled())
        modules.clampVelocityModule.Update(*data.settings, *data.state, particles, first, end, deltaTimes);
    if (modules.rotationBySpeedModule.GetEnabled())
        modules.rotationBySpeedModule.Update(particles, first, end, randomizeRotationDirection);
    if (modules.customDataModule.GetEnabled())
        modules.customDataModule.Update(particles, first, end);
}

void ParticleSystem::AgeAndIntegrate(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t first,
                                     size_t& end, float dt, size_t* killCounter)
{
    using namespace ParticleSystemUpdateIntegrationCpp;
    const ParticleSystemReadOnlyState& settings = *data.settings;
    const ParticleSystemModules& modules = *data.system->m_Modules;
    const auto mode = static_cast<ParticleSystemRingBufferMode>(settings.ringBufferMode);
    const float cap = mode == ParticleSystemRingBufferMode::PauseUntilReplaced ? kPausedAgeCap : kAgeCap;
    const float ageStep = 100.0f * dt;
    const size_t maxParticles = static_cast<size_t>(std::max(modules.initialModule.maxNumParticles, 0));
    // Trails that outlive their particles keep them, still, until the trail has gone too.
    const bool trailsOutlive = modules.trailModule.RecordsParticleTrails() && !modules.trailModule.dieWithParticles &&
                               particles.usesTrails;
    float* age = particles.age.data();
    if (trailsOutlive)
        for (size_t i = first; i < end; ++i)
            if (age[i] > kDeadAge)
                for (int c = 0; c < 3; ++c)
                {
                    particles.velocity[c][i] = 0.0f;
                    particles.animatedVelocity[c][i] = 0.0f;
                }
    const float* invLifetime = particles.invStartLifetime.data();
    if (mode == ParticleSystemRingBufferMode::LoopUntilReplaced)
    {
        const float loopEnd = 100.0f * settings.ringBufferLoopRange.y;
        const float loopLength = 100.0f * (settings.ringBufferLoopRange.y - settings.ringBufferLoopRange.x);
        for (size_t i = first; i < end; ++i)
        {
            float w = age[i] + ageStep * invLifetime[i];
            if (w >= loopEnd && i < maxParticles)
                w -= loopLength;
            age[i] = std::min(w, cap);
        }
    }
    else
    {
        for (size_t i = first; i < end; ++i)
            age[i] = std::min(age[i] + ageStep * invLifetime[i], cap);
    }

    for (int c = 0; c < 3; ++c)
    {
        float* position = particles.position[c].data();
        const float* velocity = particles.velocity[c].data();
        const float* animated = particles.animatedVelocity[c].data();
        if (particles.usesVelocityScale)
        {
            const float* scale = particles.velocityScale.data();
            for (size_t i = first; i < end; ++i)
                position[i] += (velocity[i] + animated[i]) * dt * scale[i];
        }
        else
        {
            for (size_t i = first; i < end; ++i)
                position[i] += (velocity[i] + animated[i]) * dt;
        }
    }

    size_t count = particles.Count();
    // Most steps kill none: one pass that can run four ages at a time looks before the killing walk.
    bool anyDead = false;
    const size_t scanned = std::min(end, count);
    for (size_t i = first; i < scanned; ++i)
        anyDead |= age[i] > kDeadAge;
    auto kill = [&](size_t i) {
        KillParticle(data, particles, i, count);
        if (killCounter != nullptr && *killCounter != 0)
            --*killCounter;
    };
    if (anyDead && mode == ParticleSystemRingBufferMode::Disabled)
    {
        auto trailAlive = [&](size_t i) {
            return trailsOutlive && i < particles.trails.GetParticleCapacity() && particles.trails.GetCount(i) > 0;
        };
        for (size_t i = first; i < std::min(end, count);)
        {
            if (particles.age[i] > kDeadAge && !trailAlive(i))
                kill(i);
            else
                ++i;
        }
    }
    else if (anyDead && mode == ParticleSystemRingBufferMode::LoopUntilReplaced)
    {
        // Only the particles a new one displaced past the cap die; the first slots loop.
        for (size_t i = std::max(first, maxParticles / 4 * 4); i < std::min(end, count);)
        {
            if (i >= maxParticles && particles.age[i] > kDeadAge)
                kill(i);
            else
                ++i;
        }
    }
    end = std::min(end, count);

    if (particles.usesAngularVelocity)
    {
        const int axes = particles.usesRotation3D ? 3 : 1;
        for (int c = 0; c < axes; ++c)
        {
            float* rotation = particles.rotation[c].data();
            const float* angular = particles.angularVelocity[c].data();
            for (size_t i = first; i < end; ++i)
                rotation[i] += angular[i] * dt;
        }
    }
}

void ParticleSystem::EndOfStepModules(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t first,
                                      size_t end, float dt)
{
    end = std::min(end, particles.Count());
    ParticleSystemModules& modules = *data.system->m_Modules;
    dynamic_array<float> deltaTimes(kMemTempJobAlloc);
    if (first < end && (modules.collisionModule.GetEnabled() || modules.triggerModule.GetEnabled() ||
                        modules.subModule.GetEnabled()))
        deltaTimes.resize_initialized(RoundUpParticles(end - first, 4), dt);
    if (first < end && modules.collisionModule.GetEnabled())
        modules.collisionModule.Update(data, particles, first, end, deltaTimes.data());
    if (modules.triggerModule.GetEnabled())
        modules.triggerModule.Update(data, particles, first, end, deltaTimes.data());
    if (modules.lightsModule.GetEnabled())
        modules.lightsModule.Update(LightsContext(data), particles, first, end);
    if (modules.trailModule.RecordsParticleTrails())
        modules.trailModule.Update(data, particles, first, end, &dt);
    else
        TrailModule::ClearTrails(particles, first, end);
    if (NeedsSizeEveryStep(*data.system))
        SizeModules(*data.system, particles, first, end);
    if (first < end && modules.subModule.GetEnabled())
        modules.subModule.Update(data, particles, first, end, deltaTimes.data());
}

void ParticleSystem::UpdateParticles(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t first,
                                     size_t end, size_t* killCounter, float dt)
{
    if (first < end)
    {
        dynamic_array<float> deltaTimes(kMemTempJobAlloc);
        deltaTimes.resize_initialized(RoundUpParticles(end - first, 4), dt);
        UpdateModules(data, particles, first, end, deltaTimes.data(), true);
    }
    AgeAndIntegrate(data, particles, first, end, dt, killCounter);
    EndOfStepModules(data, particles, first, end, dt);
}
