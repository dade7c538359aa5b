/*
 * Adds a share of the emitter's velocity to the particles' animated velocity, for world-space
 * simulations only. The velocity is either the emitter's present one or the one stored per
 * particle at birth, and the share comes from a curve over age. A constant share of the present
 * velocity takes a short path; the rest runs in chunks through stack buffers. The results are
 * added to a channel that InitialModule::Update zeroes, so that clearing has to come first in a
 * step.
 */
#include "Modules/ParticleSystem/Modules/InheritVelocityModule.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"

#include <algorithm>

namespace InheritVelocityModuleCpp
{
// Particles handled per pass; it bounds the stack buffers in Update.
constexpr size_t kChunk = 256;
// The last segment starts below 1: a particle at the end of its life stays on it.
constexpr float kLastTime = 0.99999f;
} // namespace InheritVelocityModuleCpp

InheritVelocityModule::InheritVelocityModule(MemLabelId label) : curve(label)
{
    Reset();
}

void InheritVelocityModule::Reset()
{
    SetEnabled(false);
    mode = InheritVelocityMode::Initial;
    curve.Reset(MinMaxCurveState::Constant, 0.0f);
}

bool InheritVelocityModule::SharesOverLifetime() const
{
    // Two constants count as unchanging too: the share may differ between particles but not with
    // age, so no work is left for later updates.
    const MinMaxCurveState state = curve.GetState();
    return mode == InheritVelocityMode::Initial &&
           (state == MinMaxCurveState::Curve || state == MinMaxCurveState::TwoCurves);
}

void InheritVelocityModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                   ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex) const
{
    using namespace InheritVelocityModuleCpp;
    // Clamping first keeps a range that reaches past the live particles from touching unused
    // slots.
    toIndex = std::min(toIndex, particles.Count());
    if (fromIndex >= toIndex ||
        settings.moveWithTransform != static_cast<int32_t>(ParticleSystemSimulationSpace::World))
        return;
    const bool current = mode == InheritVelocityMode::Current;
    // Initial mode reads the birth velocity channel, so it also needs that channel to be in use.
    if (!current && (!SharesOverLifetime() || !particles.usesInitialVelocity))
        return;
    const Vector3f emitter = state.emitterVelocity;
    // Only the plain constant qualifies; two constants need a random factor per particle and take
    // the chunked path.
    if (current && curve.GetState() == MinMaxCurveState::Constant)
    {
        // One product for every particle.
        const float share[3] = {emitter.x * curve.GetScalar(), emitter.y * curve.GetScalar(),
                                emitter.z * curve.GetScalar()};
        for (int c = 0; c < 3; ++c)
            for (size_t i = fromIndex; i < toIndex; ++i)
                particles.animatedVelocity[c][i] += share[c];
        return;
    }
    const float emitterAxes[3] = {emitter.x, emitter.y, emitter.z};
    // Four spare entries leave room for the padding written after a full chunk.
    alignas(16) float times[kChunk + 4];
    alignas(16) float randoms[kChunk + 4];
    alignas(16) float values[kChunk + 4];
    for (size_t from = fromIndex; from < toIndex; from += kChunk)
    {
        const size_t n = std::min(kChunk, toIndex - from);
        for (size_t i = 0; i < n; ++i)
        {
            times[i] = std::min(particles.age[from + i] * 0.01f, kLastTime);
            // Derived from the particle's seed, so its place between two curves stays the same in
            // every update.
            randoms[i] = ParticleRandom01(particles.randomSeed[from + i], InheritVelocityModuleRandom::kShare);
        }
        // Evaluation goes in fours. With n = 5 the last group also covers entries 5 to 7, which
        // would otherwise hold leftovers of an earlier chunk or uninitialized values.
        std::fill(times + n, times + n + 4, 0.0f);
        std::fill(randoms + n, randoms + n + 4, 0.0f);
        EvaluateMinMaxCurve4(curve, times, randoms, values, n);
        for (int c = 0; c < 3; ++c)
        {
            float* animated = particles.animatedVelocity[c].data() + from;
            if (current)
                for (size_t i = 0; i < n; ++i)
                    animated[i] += emitterAxes[c] * values[i];
            else
            {
                const float* birth = particles.initialVelocity[c].data() + from;
                for (size_t i = 0; i < n; ++i)
                    animated[i] += birth[i] * values[i];
            }
        }
    }
}
