/*
 * Scales particle sizes by a curve read at the particle's speed. Update works in chunks: it turns
 * total velocity into curve time, draws a random value from the particle's seed, and passes both
 * to ScaleParticleSizes, which the size module uses too. EvaluateForParticle does the same for one
 * record through ScaleOneParticleSize. The size module has to run first, and its result reaches
 * Update as sizeModuleWrote.
 */
#include "Modules/ParticleSystem/Modules/SizeBySpeedModule.h"

#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Modules/SizeModule.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/FastReciprocal.h"

#include <algorithm>
#include <cmath>

namespace SizeBySpeedModuleCpp
{
constexpr size_t kChunk = 256;
constexpr int kSeedWord = 25;

float MapSpeed(float speed, std::pair<float, float> scaleOffset)
{
    // With scale 0.25 and offset -0.5, speed 3 maps to 0.25, while speed 8 gives 1.5 and is held
    // at 1.
    return std::clamp(scaleOffset.second + speed * scaleOffset.first, 0.0f, 1.0f);
}
} // namespace SizeBySpeedModuleCpp

SizeBySpeedModule::SizeBySpeedModule(MemLabelId label) : curve(label), y(label), z(label)
{
    Reset();
}

void SizeBySpeedModule::Reset()
{
    SetEnabled(false);
    curve.Reset(MinMaxCurveState::Curve, 1.0f);
    y.Reset(MinMaxCurveState::Curve, 1.0f);
    z.Reset(MinMaxCurveState::Curve, 1.0f);
    range = Vector2f(0.0f, 1.0f);
    separateAxes = false;
}

void SizeBySpeedModule::ClampRange()
{
    range.x = std::max(range.x, 0.0f);
    range.y = std::max(range.y, 0.0f);
}

void SizeBySpeedModule::Curves(const MinMaxCurve* out[3]) const
{
    out[0] = &curve;
    out[1] = &y;
    out[2] = &z;
}

void SizeBySpeedModule::Update(ParticleSystemParticles& particles, size_t first, size_t end, bool sizeModuleWrote) const
{
    using namespace SizeBySpeedModuleCpp;
    end = std::min(end, particles.Count());
    if (first >= end || !particles.usesCurrentSize)
        return;
    const std::pair<float, float> scaleOffset = CalculateInverseLerpParams(range.x, range.y);
    const MinMaxCurve* curves[3];
    Curves(curves);
    // Four spare slots let the curve kernel read whole groups of four past the last particle. They
    // are zeroed below, so it does not read unset values.
    alignas(16) float times[kChunk + 4];
    alignas(16) float randoms[kChunk + 4];
    for (size_t from = first; from < end; from += kChunk)
    {
        const size_t to = std::min(from + kChunk, end);
        for (size_t i = from; i < to; ++i)
        {
            const float vx = particles.velocity[0][i] + particles.animatedVelocity[0][i];
            const float vy = particles.velocity[1][i] + particles.animatedVelocity[1][i];
            const float vz = particles.velocity[2][i] + particles.animatedVelocity[2][i];
            const float squared = vx * vx + vy * vy + vz * vz;
            // Speed is squared / sqrt(squared). A resting particle skips this, because the
            // reciprocal root of 0 is not finite.
            const float speed = squared > 0.0f ? squared * ReciprocalSqrtNewton(squared) : 0.0f;
            times[i - from] = MapSpeed(speed, scaleOffset);
            // Drawn from the particle's seed, so a particle keeps the same value in every step.
            randoms[i - from] = ParticleRandom01(particles.randomSeed[i], SizeModuleRandom::kBySpeed);
        }
        std::fill(times + (to - from), times + (to - from) + 4, 0.0f);
        std::fill(randoms + (to - from), randoms + (to - from) + 4, 0.0f);
        // Start size 2 halved by the size module and tripled here gives 3. If that module did not
        // write, reading the start size stops the factor from building up step after step.
        ScaleParticleSizes(curves, separateAxes, particles, from, to, times, randoms, !sizeModuleWrote);
    }
}

void SizeBySpeedModule::EvaluateForParticle(const ParticleExplicitRecord& record, bool threeAxes, float* values) const
{
    using namespace SizeBySpeedModuleCpp;
    const float t = MapSpeed(record.Speed(), CalculateInverseLerpParams(range.x, range.y));
    const MinMaxCurve* curves[3];
    Curves(curves);
    ScaleOneParticleSize(curves, separateAxes, t, ParticleRandom01(record.words[kSeedWord], SizeModuleRandom::kBySpeed),
                         threeAxes, values);
}
