/*
 * Adds spin to particles according to how fast they move. Update turns a particle's speed into a
 * curve position, draws its random number and direction sign, evaluates the curves in blocks on
 * the stack and adds the results to angularVelocity. Because it adds, a particle passed twice in
 * one step is also spun twice.
 */
#include "Modules/ParticleSystem/Modules/RotationBySpeedModule.h"

#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"

#include <algorithm>

namespace RotationBySpeedModuleCpp
{
// A multiple of 4, the kernels' group size, so a full chunk has no partly filled group.
constexpr size_t kChunk = 256;
} // namespace RotationBySpeedModuleCpp

RotationBySpeedModule::RotationBySpeedModule(MemLabelId label) : x(label), y(label), curve(label)
{
    Reset();
}

void RotationBySpeedModule::Reset()
{
    SetEnabled(false);
    x.Reset(MinMaxCurveState::Constant, 0.0f);
    y.Reset(MinMaxCurveState::Constant, 0.0f);
    curve.Reset(MinMaxCurveState::Constant, kDefaultAngularVelocity);
    range = Vector2f(0.0f, 1.0f);
    separateAxes = false;
}

void RotationBySpeedModule::ClampRange()
{
    // Speeds are lengths, so none lies below 0. The bounds are clamped separately, and x may still
    // exceed y.
    range.x = std::max(range.x, 0.0f);
    range.y = std::max(range.y, 0.0f);
}

void RotationBySpeedModule::Update(ParticleSystemParticles& particles, size_t first, size_t end,
                                   float randomizeRotationDirection) const
{
    using namespace RotationBySpeedModuleCpp;
    end = std::min(end, particles.Count());
    if (first >= end || !particles.usesAngularVelocity)
        return;
    // A range of 2 to 6 puts speed 4 at t = 0.5; speeds outside it end up at 0 or 1.
    const std::pair<float, float> scaleOffset = CalculateInverseLerpParams(range.x, range.y);
    // The arrays' axis order: z, x, y.
    const MinMaxCurve* curves[3] = {&curve, &x, &y};
    const int axes = separateAxes && particles.usesRotation3D ? 3 : 1;
    alignas(16) float times[kChunk + 4];
    alignas(16) float randoms[kChunk + 4];
    alignas(16) float signs[kChunk + 4];
    alignas(16) float values[kChunk + 4];
    for (size_t from = first; from < end; from += kChunk)
    {
        const size_t n = std::min(kChunk, end - from);
        for (size_t i = 0; i < n; ++i)
        {
            const uint32_t seed = particles.randomSeed[from + i];
            times[i] = MapSpeedToUnit(ParticleSpeed(particles, from + i), scaleOffset);
            randoms[i] = ParticleRandom01(seed, RotationBySpeedModuleRandom::kBySpeed);
            signs[i] = ParticleRotationDirectionSign(seed, randomizeRotationDirection);
        }
        // With n = 90 the kernel runs on to slot 91, so the slots past n need defined inputs. The
        // adding loop below stops at n and drops their results.
        std::fill(times + n, times + n + 4, 0.0f);
        std::fill(randoms + n, randoms + n + 4, 0.0f);
        // Each axis through the one kernel its curve's mode selects.
        for (int axis = 0; axis < axes; ++axis)
        {
            EvaluateMinMaxCurve4(*curves[axis], times, randoms, values, n);
            float* target = particles.angularVelocity[axis].data() + from;
            for (size_t i = 0; i < n; ++i)
                target[i] += values[i] * signs[i];
        }
    }
}
