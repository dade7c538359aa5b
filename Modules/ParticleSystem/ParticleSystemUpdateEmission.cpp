// Emission within one sub-step: the buffer reserved, the new particles given their start values and
// start speed, aged by the part of the step they already lived and placed back along the emitter's
// path, then put behind the live particles under the ring buffer's rules.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include <algorithm>

namespace ParticleSystemUpdateEmissionCpp
{
// Stays as the fraction of the particles that do not come from the rate, and is the floor for
// those that do, so each new particle has lived at least a sliver of the step.
constexpr float kMinEmissionFraction = 1e-6f;
// Ages are percentages of the lifetime. The clamp sits just above kDeadAge, so a particle stopped
// at it still passes the `> kDeadAge` test.
constexpr float kAgeCap = 100.00001f;
constexpr float kDeadAge = 100.0f;
// A step emits a handful of particles: lanes up to this many sit on the stack, no allocation a step.
constexpr size_t kStackLanes = 64;

// One lane a new particle (rounded up to whole groups of four), every lane set to a value.
class EmissionLanes
{
public:
    // The fill runs over the padding lanes too, because curves are evaluated in whole groups of
    // four and would otherwise read unset floats. A padded count of 64 stays on the stack; 68 goes
    // to the heap.
    EmissionLanes(size_t padded, float value) : m_Heap(kMemTempJobAlloc)
    {
        m_Data = m_Stack;
        if (padded > kStackLanes)
        {
            m_Heap.resize_uninitialized(padded);
            m_Data = m_Heap.data();
        }
        std::fill(m_Data, m_Data + padded, value);
    }
    // m_Data may point into the object's own m_Stack, so a memberwise copy would keep pointing at
    // the source's lanes.
    EmissionLanes(const EmissionLanes&) = delete;
    EmissionLanes& operator=(const EmissionLanes&) = delete;

    float* data() { return m_Data; }
    float& operator[](size_t index) { return m_Data[index]; }

private:
    alignas(16) float m_Stack[kStackLanes];
    dynamic_array<float> m_Heap;
    float* m_Data;
};
} // namespace ParticleSystemUpdateEmissionCpp

// Multiplies the velocity already stored, so the direction has to be in place before the call.
// With `apply` set, emissionTimes must hold the count rounded up to four, since whole groups are
// read.
void ParticleSystem::ApplyStartSpeed(const ParticleSystem& system, ParticleSystemParticles& particles, size_t first,
                                     size_t end, const Vector3f& emitterVelocity, const float* emissionTimes,
                                     bool apply, bool inherit)
{
    using namespace ParticleSystemUpdateEmissionCpp;
    if (first >= end)
        return;
    const ParticleSystemModules& modules = *system.m_Modules;
    const size_t count = end - first;
    const size_t padded = RoundUpParticles(count, 4);
    EmissionLanes randoms(padded, 0.0f);
    EmissionLanes values(padded, 0.0f);
    if (apply)
    {
        // The random comes from the particle's own seed and a constant for this use, not from its
        // slot. The loop stops at count because padding lanes have no new particle to take a seed
        // from; they keep 0.
        for (size_t k = 0; k < count; ++k)
            randoms[k] = ParticleRandom01(particles.randomSeed[first + k], InitialModuleRandom::kStartSpeed);
        EvaluateMinMaxCurve4(modules.initialModule.startSpeed, emissionTimes, randoms.data(), values.data(), padded);
        // Goes by count, not padded: the padding lanes would scale slots behind the new block.
        for (int c = 0; c < 3; ++c)
            for (size_t k = 0; k < count; ++k)
                particles.velocity[c][first + k] *= values[k];
    }
    // Local space inherits nothing; custom space takes the birth share, though not the share over life.
    const bool local =
        system.m_Settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::Local);
    const InheritVelocityModule& inheritModule = modules.inheritVelocityModule;
    // The current emitter velocity is the module's update's: nothing at birth.
    if (!inherit || local || !inheritModule.GetEnabled() || inheritModule.mode == InheritVelocityMode::Current)
        return;
    if (inheritModule.SharesOverLifetime())
    {
        // A share over life is not added here. The emitter's velocity at birth is only stored, and
        // only when the particles carry the initialVelocity arrays.
        if (!particles.usesInitialVelocity)
            return;
        for (size_t k = 0; k < count; ++k)
        {
            particles.initialVelocity[0][first + k] = emitterVelocity.x;
            particles.initialVelocity[1][first + k] = emitterVelocity.y;
            particles.initialVelocity[2][first + k] = emitterVelocity.z;
        }
        return;
    }
    // A constant share, once, into the particle's own velocity: the share at normalised age 0.
    EmissionLanes ages(padded, 0.0f);
    for (size_t k = 0; k < count; ++k)
        randoms[k] = ParticleRandom01(particles.randomSeed[first + k], InheritVelocityModuleRandom::kShare);
    // `ages` is all zeros, which pins the curve to its start; the randoms now hold the share's
    // draw instead of the speed's. An emitter velocity of 10 along x with a share of 0.25 adds 2.5
    // to velocity x.
    EvaluateMinMaxCurve4(inheritModule.curve, ages.data(), randoms.data(), values.data(), padded);
    for (size_t k = 0; k < count; ++k)
    {
        particles.velocity[0][first + k] += emitterVelocity.x * values[k];
        particles.velocity[1][first + k] += emitterVelocity.y * values[k];
        particles.velocity[2][first + k] += emitterVelocity.z * values[k];
    }
}

// Works on the reserved block in place and returns how many of its particles are still alive,
// packed at the block's front. The order matters: start values and shape come first, then start
// speed, the modules, ageing and movement, and last the modules that look at the final position.
size_t ParticleSystem::InitializeNewParticles(ParticleSystemUpdateData& data, ParticleSystemParticles& particles,
                                              const ParticleEmissionBlock& block, uint32_t rateCount, float timeAfter,
                                              float timeBefore, float emittingTime, float extraSubSteps,
                                              const Vector3f& emitterVelocity, const Matrix4x4f& emitterMatrix)
{
    using namespace ParticleSystemUpdateEmissionCpp;
    ParticleSystem& system = *data.system;
    ParticleSystemModules& modules = *system.m_Modules;
    const ParticleSystemEmissionState& emission = data.state->emissionState;
    const size_t first = block.firstIndex;
    const size_t count = block.count;
    if (count == 0)
        return 0;
    const size_t end = first + count;
    const size_t padded = RoundUpParticles(count, 4);

    // How much of the step each new particle already lived, and when in the cycle it was born.
    EmissionLanes fractions(padded, kMinEmissionFraction);
    EmissionLanes lived(padded, 0.0f);
    EmissionLanes times(padded, 0.0f);
    // The reserved block can be smaller than the rate asked for; without the minimum the loop
    // would write past the lanes.
    const size_t rateParticles = std::min<size_t>(rateCount, count);
    // A higher k means an older particle. With inverseAmount 0.25 and carry 0.5, four particles
    // get 0.125, 0.375, 0.625 and 0.875 of the step.
    for (size_t k = 0; k < rateParticles; ++k)
        fractions[k] = std::clamp(emission.inverseAmount * (emission.carry + static_cast<float>(k)),
                                  kMinEmissionFraction, 1.0f);
    for (size_t k = 0; k < count; ++k)
    {
        lived[k] = emittingTime * fractions[k];
        // Fraction 0 is the step's end and 1 its start: timeAfter 0.5, timeBefore 0.4 and fraction
        // 0.25 give 0.475. The clamp catches a timeBefore below 0.
        times[k] = std::clamp(timeAfter + fractions[k] * (timeBefore - timeAfter), 0.0f, 1.0f);
    }

    modules.initialModule.Start(particles, emitterMatrix, first, end, times.data());
    if (modules.shapeModule.GetEnabled())
    {
        ShapeEmitterMatrix emitter;
        // Takes rows 0 to 2 of the first three columns; the matrix's fourth column is not handed
        // to the shape.
        for (int k = 0; k < 3; ++k)
            emitter.columns[k] = Vector3f(emitterMatrix.Get(0, k), emitterMatrix.Get(1, k), emitterMatrix.Get(2, k));
        modules.shapeModule.Emit(*data.state, particles, ShapeEmissionTiming{emission.inverseAmount, emission.carry},
                                 emitter, first, true, static_cast<uint32_t>(count));
    }
    if (modules.lightsModule.GetEnabled())
        modules.lightsModule.AssignToNewParticles(particles, first, count);
    ApplyStartSpeed(system, particles, first, end, emitterVelocity, times.data(), true, true);
    // `lived` serves as the time steps, so each particle runs the modules for just the part of the
    // step it has existed.
    UpdateModules(data, particles, first, end, lived.data(), false);
    if (modules.trailModule.RecordsParticleTrails())
    {
        const float noStep = 0.0f;
        modules.trailModule.Update(data, particles, first, end, &noStep);
    }

    const float speed = data.settings->simulationSpeed;
    // Undoes the simulation speed, since the emitter's own path is measured in unscaled time: 0.04
    // at speed 2 is 0.02. Speed 0 gives 0 rather than a division by zero.
    const float realEmittingTime = speed > 0.0f ? emittingTime / speed : 0.0f;
    const int rotationAxes = particles.usesRotation3D ? 3 : 1;
    for (size_t k = 0; k < count; ++k)
    {
        const size_t i = first + k;
        const float dt = lived[k];
        // A lifetime of 5 has an inverse of 0.2, so 0.05 lived adds 100 * 0.05 * 0.2 = 1 percent.
        particles.age[i] = std::min(particles.age[i] + 100.0f * dt * particles.invStartLifetime[i], kAgeCap);
        // Counts whole extra sub-steps on top of the particle's own fraction: 0.02 * (2 + 0.25) =
        // 0.045 back along the emitter's path.
        const float back = realEmittingTime * (extraSubSteps + fractions[k]);
        const float scale = particles.usesVelocityScale ? particles.velocityScale[i] : 1.0f;
        const float offsets[3] = {emitterVelocity.x, emitterVelocity.y, emitterVelocity.z};
        for (int c = 0; c < 3; ++c)
        {
            // Two separate corrections: back to where the emitter was at birth, using `back`, then
            // forward by the particle's own motion, using the simulated time `dt`.
            particles.position[c][i] -= back * offsets[c];
            particles.position[c][i] += (particles.velocity[c][i] + particles.animatedVelocity[c][i]) * scale * dt;
        }
        if (particles.usesAngularVelocity)
            for (int c = 0; c < rotationAxes; ++c)
                particles.rotation[c][i] += particles.angularVelocity[c][i] * dt;
    }
    // True whenever collision or triggers are enabled, so current sizes are written before those
    // modules run below.
    if (NeedsSizeEveryStep(system))
        SizeModules(system, particles, first, end);
    if (modules.collisionModule.GetEnabled())
        modules.collisionModule.Update(data, particles, first, end, lived.data());
    if (modules.triggerModule.GetEnabled())
        modules.triggerModule.Update(data, particles, first, end, lived.data());
    if (modules.subModule.GetEnabled())
        modules.subModule.Update(data, particles, first, end, lived.data());

    // Particles that lived out their whole life inside the step go at once; the block's last one
    // takes the place.
    size_t live = count;
    // k stays put after a removal, because the particle copied in has not been tested yet. With
    // four particles and slot 1 dead, slot 3 moves to 1, live becomes 3 and slot 1 is tested
    // again.
    for (size_t k = 0; k < live;)
    {
        if (particles.age[first + k] > kDeadAge)
        {
            SpawnDeathSubEmitters(data, particles, first + k);
            // Unlike KillParticle this leaves the array's size alone; PlaceEmittedParticles
            // receives both the block and the surviving count.
            particles.CopyParticle(first + k, first + live - 1);
            --live;
        }
        else
        {
            ++k;
        }
    }
    return live;
}

void ParticleSystem::EmitStep(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, uint32_t rateCount,
                              uint32_t totalCount, float timeAfterStep, float emittingTime, float extraSubSteps)
{
    if (totalCount == 0)
        return;
    ParticleSystem& system = *data.system;
    ParticleSystemState& state = *data.state;
    const ParticleSystemReadOnlyState& settings = *data.settings;
    const auto ringBuffer = static_cast<ParticleSystemRingBufferMode>(settings.ringBufferMode);
    // A negative maximum becomes 0 first; cast directly to size_t it would turn into a huge limit.
    const size_t maxParticles = static_cast<size_t>(std::max(system.m_Modules->initialModule.maxNumParticles, 0));
    const ParticleEmissionBlock block = ReserveForEmission(particles, totalCount, maxParticles, ringBuffer);
    size_t emitted = 0;
    if (block.count > 0)
    {
        const float duration = settings.lengthInSec;
        const float timeAfter = timeAfterStep / duration;
        // Can be negative when the step began before the cycle's start: (0.01 - 0.02) / 5 is
        // -0.002, which InitializeNewParticles clamps to 0.
        const float timeBefore = (timeAfterStep - emittingTime) / duration;
        const bool local = settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::Local);
        // In local space the particles already move with the emitter, so a zero velocity and the
        // identity matrix turn off the placement along its path.
        const Vector3f velocity = local ? Vector3f(0.0f, 0.0f, 0.0f) : state.emitterVelocity;
        const Matrix4x4f& matrix = local ? Matrix4x4f::Identity : state.simulationMatrix;
        emitted = InitializeNewParticles(data, particles, block, rateCount, timeAfter, timeBefore, emittingTime,
                                         extraSubSteps, velocity, matrix);
    }
    // Also called when the block is empty, with emitted at 0. The callback triggers the same death
    // sub-emitters that particles dying within their birth step get.
    PlaceEmittedParticles(particles, block, emitted, maxParticles, ringBuffer, state.ringBufferIndex,
                          [&data, &particles](size_t index) { SpawnDeathSubEmitters(data, particles, index); });
}
