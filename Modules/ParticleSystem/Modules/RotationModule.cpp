/*
 * Turns particles by curves over their age, in two ways that share Apply. Update adds the curve's
 * value to angularVelocity for a range of particles, while UpdateProcedural adds the curve's
 * integral directly to rotation for particles that already have an age. Both work through stack
 * blocks and add to what the arrays hold, so a repeated call turns the same particles again.
 */
#include "Modules/ParticleSystem/Modules/RotationModule.h"

#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/FastReciprocal.h"

#include <algorithm>

namespace RotationModuleCpp
{
constexpr size_t kChunk = 256;
} // namespace RotationModuleCpp

RotationModule::RotationModule(MemLabelId label) : x(label), y(label), curve(label)
{
    Reset();
}

void RotationModule::Reset()
{
    SetEnabled(false);
    x.Reset(MinMaxCurveState::Constant, 0.0f);
    y.Reset(MinMaxCurveState::Constant, 0.0f);
    curve.Reset(MinMaxCurveState::Constant, kDefaultAngularVelocity);
    separateAxes = false;
}

template <bool Integrated>
void RotationModule::Apply(ParticleSystemParticles& particles, float randomizeRotationDirection, size_t first,
                           size_t end) const
{
    using namespace RotationModuleCpp;
    end = std::min(end, particles.Count());
    if (first >= end)
        return;
    // The arrays' axis order: z, x, y.
    const MinMaxCurve* curves[3] = {&curve, &x, &y};
    // With one axis the x and y curves are left out everywhere below, including the test for
    // constants.
    const int axes = separateAxes && particles.usesRotation3D ? 3 : 1;
    alignas(16) float times[kChunk + 4];
    alignas(16) float randoms[kChunk + 4];
    alignas(16) float scales[kChunk + 4];
    alignas(16) float values[kChunk + 4];
    // Constant speeds read neither the particle's age nor its random: each axis adds its one value.
    const bool constant = !Integrated && std::all_of(curves, curves + axes, [](const MinMaxCurve* c) {
        return c->GetState() == MinMaxCurveState::Constant;
    });
    for (size_t from = first; from < end; from += kChunk)
    {
        const size_t n = std::min(kChunk, end - from);
        for (size_t i = 0; i < n; ++i)
            scales[i] = ParticleRotationDirectionSign(particles.randomSeed[from + i], randomizeRotationDirection);
        // One curve in use that is not constant sends all axes through the kernels. The integrated
        // form never comes here, since even a constant speed's integral depends on age.
        if (constant)
        {
            for (int axis = 0; axis < axes; ++axis)
            {
                const float value = curves[axis]->GetScalar();
                float* target = particles.angularVelocity[axis].data() + from;
                for (size_t i = 0; i < n; ++i)
                    target[i] += value * scales[i];
            }
            continue;
        }
        // The integral is measured in lifetimes, so the integrated form multiplies the start
        // lifetime into the sign, once for all axes. A constant pi/4 at age 50 with a 4 s lifetime
        // gives 0.3927 x 4 = 1.5708 radians, the turn of 2 s.
        for (size_t i = 0; i < n; ++i)
        {
            // Age is a percentage of the lifetime: 50 becomes t = 0.5.
            times[i] = particles.age[from + i] * 0.01f;
            randoms[i] = ParticleRandom01(particles.randomSeed[from + i], RotationModuleRandom::kOverLifetime);
            if constexpr (Integrated)
                scales[i] *= ReciprocalNewton(particles.invStartLifetime[from + i]);
        }
        // The kernels read up to three slots past n when n is not a multiple of 4.
        std::fill(times + n, times + n + 4, 0.0f);
        std::fill(randoms + n, randoms + n + 4, 0.0f);
        for (int axis = 0; axis < axes; ++axis)
        {
            if constexpr (Integrated)
                EvaluateMinMaxCurveIntegral4(*curves[axis], times, randoms, values, n);
            else
                EvaluateMinMaxCurve4(*curves[axis], times, randoms, values, n);
            float* target = (Integrated ? particles.rotation[axis] : particles.angularVelocity[axis]).data() + from;
            for (size_t i = 0; i < n; ++i)
                target[i] += values[i] * scales[i];
        }
    }
}

void RotationModule::Update(ParticleSystemParticles& particles, float randomizeRotationDirection, size_t first,
                            size_t end) const
{
    // Apply does not check for these arrays itself, so the test has to come before it.
    if (!particles.usesAngularVelocity)
        return;
    Apply<false>(particles, randomizeRotationDirection, first, end);
}

void RotationModule::UpdateProcedural(ParticleSystemParticles& particles, float randomizeRotationDirection) const
{
    // Needs no angular-velocity arrays, because this form writes rotation.
    Apply<true>(particles, randomizeRotationDirection, 0, particles.Count());
}
