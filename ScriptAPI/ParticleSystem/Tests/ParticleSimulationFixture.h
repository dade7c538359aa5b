#pragma once
// Particle systems built in code from a row of settings, stepped frame by frame through the
// player-loop steps at the time manager's fixed delta (0.02 s), and the hash of their particle
// channels. Main thread.
#include "ScriptAPI/ParticleSystem/Tests/ParticleSystemTestScene.h"

#include <cstdint>

namespace ParticleSimulation
{
inline constexpr float kFrameDelta = 0.02f;

// A particle's age in seconds.
inline float AgeSeconds(ParticleSystem& system, size_t index)
{
    const ParticleSystemParticles& particles = system.GetParticles();
    return particles.age[index] * 0.01f / particles.invStartLifetime[index];
}

// One system's settings; the defaults give a quiet emitter in local space with a fixed seed.
struct SystemSettings
{
    float rate = 10.0f;
    float lifetime = 1.0f;
    float speed = 2.0f;
    float gravityModifier = 0.0f;
    ParticleSystemSimulationSpace space = ParticleSystemSimulationSpace::Local;
    float simulationSpeed = 1.0f;
    float duration = 5.0f;
    bool looping = true;
    float startDelay = 0.0f;
    bool delayAsTwoConstants = false;
    int burstCount = 0; // one burst at time 0 when above 0
    int32_t maxParticles = 1000;
    ParticleSystemRingBufferMode ringBuffer = ParticleSystemRingBufferMode::Disabled;
    uint32_t seed = 12345;
    bool autoRandomSeed = false;
};

class ParticleSimulationTest : public ParticleTestScene::ParticleScene
{
protected:
    // A system with the row's settings, restarted so that its seed and start delay are the row's.
    ParticleSystem& MakeConfigured(const SystemSettings& row)
    {
        ParticleSystem& system = MakeSystem();
        Configure(system, row);
        return system;
    }

    static void Configure(ParticleSystem& system, const SystemSettings& row)
    {
        ParticleSystemReadOnlyState& settings = system.EditSettings();
        settings.lengthInSec = row.duration;
        settings.looping = row.looping;
        settings.simulationSpeed = row.simulationSpeed;
        settings.moveWithTransform = static_cast<int32_t>(row.space);
        settings.ringBufferMode = static_cast<int32_t>(row.ringBuffer);
        settings.randomSeed = row.seed;
        settings.autoRandomSeed = row.autoRandomSeed;
        if (row.delayAsTwoConstants)
        {
            settings.startDelay.Reset(MinMaxCurveState::TwoConstants, row.startDelay);
            settings.startDelay.SetMinScalar(row.startDelay);
        }
        else
        {
            settings.startDelay.Reset(MinMaxCurveState::Constant, row.startDelay);
        }
        ParticleSystemModules& modules = system.GetModules();
        InitialModule& initial = modules.initialModule;
        initial.startLifetime.Reset(MinMaxCurveState::Constant, row.lifetime);
        initial.startSpeed.Reset(MinMaxCurveState::Constant, row.speed);
        initial.gravityModifier.Reset(MinMaxCurveState::Constant, row.gravityModifier);
        initial.maxNumParticles = row.maxParticles;
        // No shape: particles start at the emitter and leave along its z axis, so the closed forms hold.
        modules.shapeModule.SetEnabled(false);
        ParticleSystemEmissionData& emission = system.GetEmission();
        emission.rateOverTime.Reset(MinMaxCurveState::Constant, row.rate);
        emission.burstCount = row.burstCount > 0 ? 1 : 0;
        if (row.burstCount > 0)
        {
            emission.bursts[0].Reset();
            emission.bursts[0].countCurve.Reset(MinMaxCurveState::Constant, static_cast<float>(row.burstCount));
        }
        system.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        system.Play();
    }

    static void Step(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            RunFrame();
    }

    static uint64_t Hash(ParticleSystem& system)
    {
        system.SyncJobs(false);
        return system.GetParticles().HashChannels();
    }
};
} // namespace ParticleSimulation
