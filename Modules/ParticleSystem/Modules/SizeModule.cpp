/*
 * Scales particle sizes by a curve over lifetime and holds the two scaling helpers that
 * SizeBySpeedModule shares. Update fills chunks of curve times and random values, and
 * ScaleParticleSizes evaluates the curves and writes the current size. ScaleOneParticleSize does
 * the same for a single record. This module starts from the start size, so it must run before
 * modules that multiply the current size.
 */
#include "Modules/ParticleSystem/Modules/SizeModule.h"

#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"

#include <algorithm>

namespace SizeModuleCpp
{
// Particles per pass through the kernels: the scratch arrays live on the stack.
constexpr size_t kChunk = 256;
constexpr int kStartLifetimeWord = 27;
constexpr int kRemainingLifetimeWord = 26;
constexpr int kSeedWord = 25;
} // namespace SizeModuleCpp

// times and randoms are indexed from 0 for the particle at first, and must be readable up to the
// next multiple of four.
void ScaleParticleSizes(const MinMaxCurve* const curves[3], bool separateAxes, ParticleSystemParticles& particles,
                        size_t first, size_t end, const float* times, const float* randoms, bool fromStartSize)
{
    using namespace SizeModuleCpp;
    const size_t count = end - first;
    // With one size per particle just axis 0 is written.
    const int axes = particles.usesSize3D ? 3 : 1;
    alignas(16) float values[kChunk + 4];
    for (int axis = 0; axis < axes; ++axis)
    {
        // Without separate axes the first curve drives all three.
        const MinMaxCurve& curve = *curves[separateAxes ? axis : 0];
        // Source and target may be the same array. That works because each element is read and
        // written at its own index.
        const float* source = (fromStartSize ? particles.startSize[axis] : particles.currentSize[axis]).data();
        float* size = particles.currentSize[axis].data();
        for (size_t done = 0; done < count; done += kChunk)
        {
            const size_t n = std::min(kChunk, count - done);
            EvaluateMinMaxCurve4(curve, times + done, randoms + done, values, n);
            // A curve below zero gives size 0 instead of a negative size.
            for (size_t i = 0; i < n; ++i)
                size[first + done + i] = source[first + done + i] * std::max(values[i], 0.0f);
        }
    }
}

// Multiplies in place, so values must hold the sizes on entry, three of them when threeAxes is
// set.
void ScaleOneParticleSize(const MinMaxCurve* const curves[3], bool separateAxes, float t, float random, bool threeAxes,
                          float* values)
{
    const int axes = threeAxes ? 3 : 1;
    for (int axis = 0; axis < axes; ++axis)
        values[axis] *= std::max(curves[separateAxes ? axis : 0]->Evaluate(t, random), 0.0f);
}

SizeModule::SizeModule(MemLabelId label) : curve(label), y(label), z(label)
{
    Reset();
}

void SizeModule::Reset()
{
    SetEnabled(false);
    curve.Reset(MinMaxCurveState::Curve, 1.0f);
    y.Reset(MinMaxCurveState::Curve, 1.0f);
    z.Reset(MinMaxCurveState::Curve, 1.0f);
    separateAxes = false;
}

void SizeModule::Curves(const MinMaxCurve* out[3]) const
{
    out[0] = &curve;
    out[1] = &y;
    out[2] = &z;
}

void SizeModule::Update(ParticleSystemParticles& particles, size_t first, size_t end) const
{
    using namespace SizeModuleCpp;
    end = std::min(end, particles.Count());
    // Without a current size array in use there is nowhere to write the result.
    if (first >= end || !particles.usesCurrentSize)
        return;
    const MinMaxCurve* curves[3];
    Curves(curves);
    alignas(16) float times[kChunk + 4];
    alignas(16) float randoms[kChunk + 4];
    for (size_t from = first; from < end; from += kChunk)
    {
        const size_t to = std::min(from + kChunk, end);
        for (size_t i = from; i < to; ++i)
        {
            // Age runs from 0 to 100, so 25 becomes curve time 0.25.
            times[i - from] = particles.age[i] * 0.01f;
            randoms[i - from] = ParticleRandom01(particles.randomSeed[i], SizeModuleRandom::kOverLifetime);
        }
        // Clears the slots after the last particle that the kernel may read as part of its final
        // group of four.
        std::fill(times + (to - from), times + (to - from) + 4, 0.0f);
        std::fill(randoms + (to - from), randoms + (to - from) + 4, 0.0f);
        // Reading the start size makes the result depend on age alone and not on the size left by
        // the previous step.
        ScaleParticleSizes(curves, separateAxes, particles, from, to, times, randoms, true);
    }
}

void SizeModule::EvaluateForParticle(const ParticleExplicitRecord& record, bool threeAxes, float* values) const
{
    using namespace SizeModuleCpp;
    const float startLifetime = record.GetFloat(kStartLifetimeWord);
    // A start lifetime of 4 with 1 remaining gives (4 - 1) / 4 = 0.75. A zero lifetime uses time 0
    // to avoid dividing by zero.
    const float t =
        startLifetime != 0.0f ? (startLifetime - record.GetFloat(kRemainingLifetimeWord)) / startLifetime : 0.0f;
    const MinMaxCurve* curves[3];
    Curves(curves);
    ScaleOneParticleSize(curves, separateAxes, t, ParticleRandom01(record.words[kSeedWord], SizeModuleRandom::kOverLifetime),
                         threeAxes, values);
}
