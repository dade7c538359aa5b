#include "Modules/ParticleSystem/Modules/VelocityModule.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Random/Rand.h"

#include <algorithm>

namespace VelocityModuleCpp
{
constexpr size_t kChunk = 256;
} // namespace VelocityModuleCpp

VelocityModule::VelocityModule(MemLabelId label)
    : x(label), y(label), z(label), orbitalX(label), orbitalY(label), orbitalZ(label), orbitalOffsetX(label),
      orbitalOffsetY(label), orbitalOffsetZ(label), radial(label), speedModifier(label)
{
    Reset();
}

void VelocityModule::Reset()
{
    SetEnabled(false);
    for (MinMaxCurve* curve : {&x, &y, &z, &orbitalX, &orbitalY, &orbitalZ, &orbitalOffsetX, &orbitalOffsetY,
                               &orbitalOffsetZ, &radial})
        curve->Reset(MinMaxCurveState::Constant, 0.0f);
    speedModifier.Reset(MinMaxCurveState::Constant, 1.0f);
    inWorldSpace = false;
}

bool VelocityModule::NeedsSpeedModifier() const
{
    return speedModifier.GetState() != MinMaxCurveState::Constant || speedModifier.GetScalar() != 1.0f;
}

void VelocityModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                            ParticleSystemParticles& particles, size_t first, size_t end,
                            const float* deltaTimes) const
{
    if (y.GetState() != x.GetState() || z.GetState() != x.GetState())
    {
        LogWithMode(kModeError, kMixedModesError, "Modules/ParticleSystem/Modules/VelocityModule", __LINE__);
        return;
    }
    end = std::min(end, particles.Count());
    if (first >= end)
        return;
    if (particles.usesVelocityScale)
        UpdateSpeedModifier(particles, first, end);
    const bool curveOrConstant = x.GetState() == MinMaxCurveState::Constant || x.GetState() == MinMaxCurveState::Curve;
    if (!(curveOrConstant && x.GetScalar() == 0.0f && y.GetScalar() == 0.0f && z.GetScalar() == 0.0f))
        UpdateLinear(settings, state, particles, first, end);
    const MinMaxCurveState orbitalMode = orbitalX.GetState();
    const bool randomOrbit = orbitalMode == MinMaxCurveState::TwoCurves || orbitalMode == MinMaxCurveState::TwoConstants;
    if (randomOrbit || orbitalX.GetScalar() != 0.0f || orbitalY.GetScalar() != 0.0f || orbitalZ.GetScalar() != 0.0f ||
        radial.GetScalar() != 0.0f)
        UpdateOrbital(settings, state, particles, first, end, deltaTimes);
}

void VelocityModule::UpdateSpeedModifier(ParticleSystemParticles& particles, size_t first, size_t end) const
{
    using namespace VelocityModuleCpp;
    alignas(16) float times[kChunk + 4] = {};
    alignas(16) float randoms[kChunk + 4] = {};
    alignas(16) float values[kChunk + 4];
    for (size_t from = first; from < end; from += kChunk)
    {
        const size_t n = std::min(kChunk, end - from);
        for (size_t i = 0; i < n; ++i)
        {
            times[i] = particles.age[from + i] * 0.01f;
            randoms[i] = ParticleRandom01(particles.randomSeed[from + i], VelocityModuleRandom::kSpeedModifier);
        }
        EvaluateMinMaxCurve4(speedModifier, times, randoms, values, n);
        std::copy(values, values + n, particles.velocityScale.data() + from);
    }
}

void VelocityModule::UpdateLinear(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                  ParticleSystemParticles& particles, size_t first, size_t end) const
{
    using namespace VelocityModuleCpp;
    const bool simulationInWorld =
        settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    const Matrix3x3f space =
        GetSpaceConversionMatrix(simulationInWorld, inWorldSpace, state.localToWorld, state.worldToLocal,
                                 state.emitterScale);
    // The three axes are evaluated alike: through the polynomial forms only when all three have one.
    const bool keyframes = !(x.IsPolynomialValid() && y.IsPolynomialValid() && z.IsPolynomialValid());
    const MinMaxCurve* axes[3] = {&x, &y, &z};
    alignas(16) float times[kChunk + 4] = {};
    alignas(16) float randoms[3][kChunk + 4] = {};
    alignas(16) float values[3][kChunk + 4];
    for (size_t from = first; from < end; from += kChunk)
    {
        const size_t n = std::min(kChunk, end - from);
        for (size_t i = 0; i < n; ++i)
        {
            times[i] = particles.age[from + i] * 0.01f;
            Rand random(static_cast<int32_t>(particles.randomSeed[from + i] + VelocityModuleRandom::kLinear));
            for (int c = 0; c < 3; ++c)
                randoms[c][i] = random.GetFloat();
        }
        for (int c = 0; c < 3; ++c)
            EvaluateMinMaxCurve4(*axes[c], times, randoms[c], values[c], n, keyframes);
        for (size_t i = 0; i < n; ++i)
        {
            const Vector3f v = space.MultiplyVector3(Vector3f(values[0][i], values[1][i], values[2][i]));
            particles.animatedVelocity[0][from + i] += v.x;
            particles.animatedVelocity[1][from + i] += v.y;
            particles.animatedVelocity[2][from + i] += v.z;
        }
    }
}
