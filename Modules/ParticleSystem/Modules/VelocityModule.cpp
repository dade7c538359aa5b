/*
 * Moves particles by velocity curves over their lifetime. Update is the stepwise path: it writes
 * the speed scale, adds the linear velocity to animatedVelocity and then runs the orbital part.
 * ApplyClosedForm instead places particles at their current age in one go, from the integrals of
 * the linear curves, and DisplacementBounds uses the same integrals to bound how far they can
 * travel. Both paths seed their linear draws alike, so a particle gets the same random velocity
 * from either.
 */
#include "Modules/ParticleSystem/Modules/VelocityModule.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Random/Rand.h"

#include <algorithm>

namespace VelocityModuleCpp
{
// Particles are handled in blocks so the scratch arrays fit on the stack: ten arrays of 260 floats
// in ApplyClosedForm take about 10 KB. The 4 extra floats leave room for evaluation in groups of
// four.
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
    // The modifier is a factor, so its neutral value is 1, while the velocities are added and
    // start at 0.
    speedModifier.Reset(MinMaxCurveState::Constant, 1.0f);
    inWorldSpace = false;
}

bool VelocityModule::NeedsSpeedModifier() const
{
    // Only a constant of exactly 1 counts as no modifier; a curve counts as one even if it is flat
    // at 1.
    return speedModifier.GetState() != MinMaxCurveState::Constant || speedModifier.GetScalar() != 1.0f;
}

// Mixed modes on the linear axes stop the whole step, including the speed modifier and the orbital
// part. The range is cut to the live particles, and an empty one does nothing.
void VelocityModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                            ParticleSystemParticles& particles, size_t first, size_t end,
                            const float* deltaTimes) const
{
    if (!CheckModes())
        return;
    end = std::min(end, particles.Count());
    if (first >= end)
        return;
    if (particles.usesVelocityScale)
        UpdateSpeedModifier(particles, first, end);
    // A scalar of 0 proves zero velocity only in the single-value modes. With two constants, a
    // lower value of 1 and a scalar of 0 still give velocities between 0 and 1, so the random
    // modes run regardless. Reading the mode of x is enough after CheckModes.
    const bool curveOrConstant = x.GetState() == MinMaxCurveState::Constant || x.GetState() == MinMaxCurveState::Curve;
    if (!(curveOrConstant && x.GetScalar() == 0.0f && y.GetScalar() == 0.0f && z.GetScalar() == 0.0f))
        UpdateLinear(settings, state, particles, first, end);
    const MinMaxCurveState orbitalMode = orbitalX.GetState();
    const bool randomOrbit = orbitalMode == MinMaxCurveState::TwoCurves || orbitalMode == MinMaxCurveState::TwoConstants;
    if (randomOrbit || orbitalX.GetScalar() != 0.0f || orbitalY.GetScalar() != 0.0f || orbitalZ.GetScalar() != 0.0f ||
        radial.GetScalar() != 0.0f)
        UpdateOrbital(settings, state, particles, first, end, deltaTimes);
}

// The linear axes are evaluated together and their mode is read from x alone, so y and z must
// share it; x as a constant with y as a curve logs an error and returns false.
bool VelocityModule::CheckModes() const
{
    QUARN_LOG_RETURN_IF(y.GetState() != x.GetState() || z.GetState() != x.GetState(), false, kModeError,
                        kMixedModesError, "Modules/ParticleSystem/Modules/VelocityModule", __LINE__);
    return true;
}

// The matrix from the space the curves are given in, chosen by inWorldSpace, to the space the
// particles are simulated in. A simulation space other than World is treated as local.
Matrix3x3f VelocityModule::LinearSpace(const ParticleSystemReadOnlyState& settings,
                                       const ParticleSystemState& state) const
{
    const bool simulationInWorld =
        settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    return GetSpaceConversionMatrix(simulationInWorld, inWorldSpace, state.localToWorld, state.worldToLocal,
                                    state.emitterScale);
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
            // Uses its own random constant, so the draw for the speed scale is separate from the
            // linear velocity draws.
            randoms[i] = ParticleRandom01(particles.randomSeed[from + i], VelocityModuleRandom::kSpeedModifier);
        }
        EvaluateMinMaxCurve4(speedModifier, times, randoms, values, n);
        // Copies exactly n values. Evaluating straight into velocityScale could let a last group
        // of four reach past end, into particles outside this range. The scale is replaced, not
        // accumulated.
        std::copy(values, values + n, particles.velocityScale.data() + from);
    }
}

// Adds to animatedVelocity instead of setting it, so contributions already there survive, and a
// second call in the same step would count twice.
void VelocityModule::UpdateLinear(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                  ParticleSystemParticles& particles, size_t first, size_t end) const
{
    using namespace VelocityModuleCpp;
    const Matrix3x3f space = LinearSpace(settings, state);
    // The three axes are evaluated alike: through the polynomial forms only when all three have one.
    const bool keyframes = !(x.IsPolynomialValid() && y.IsPolynomialValid() && z.IsPolynomialValid());
    const MinMaxCurve* axes[3] = {&x, &y, &z};
    // The three axes share one mode; only the random modes read the draws.
    const bool drawn = x.GetState() == MinMaxCurveState::TwoConstants || x.GetState() == MinMaxCurveState::TwoCurves;
    alignas(16) float times[kChunk + 4] = {};
    alignas(16) float randoms[3][kChunk + 4] = {};
    alignas(16) float values[3][kChunk + 4];
    for (size_t from = first; from < end; from += kChunk)
    {
        const size_t n = std::min(kChunk, end - from);
        for (size_t i = 0; i < n; ++i)
            times[i] = particles.age[from + i] * 0.01f;
        // Outside the random modes the loop ends at once and the draws stay 0, which saves seeding
        // a generator per particle.
        for (size_t i = 0; drawn && i < n; ++i)
        {
            // Seeded afresh from the particle on each step, so the draws do not change during its
            // life. The order x, y, z must match ApplyClosedForm, or the two paths would give a
            // particle different velocities.
            Rand random(static_cast<int32_t>(particles.randomSeed[from + i] + VelocityModuleRandom::kLinear));
            for (int c = 0; c < 3; ++c)
                randoms[c][i] = random.GetFloat();
        }
        for (int c = 0; c < 3; ++c)
            EvaluateMinMaxCurve4(*axes[c], times, randoms[c], values[c], n, keyframes);
        for (size_t i = 0; i < n; ++i)
        {
            // Converted only once all three axes are known, since a rotation mixes them.
            const Vector3f v = space.MultiplyVector3(Vector3f(values[0][i], values[1][i], values[2][i]));
            particles.animatedVelocity[0][from + i] += v.x;
            particles.animatedVelocity[1][from + i] += v.y;
            particles.animatedVelocity[2][from + i] += v.z;
        }
    }
}

// Covers all particles from birth to their current age, without step lengths. Only the linear
// curves take part; the speed modifier and the orbital and radial curves are not applied.
void VelocityModule::ApplyClosedForm(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                     ParticleSystemParticles& particles) const
{
    using namespace VelocityModuleCpp;
    if (!CheckModes())
        return;
    const Matrix3x3f space = LinearSpace(settings, state);
    // The integrals through the polynomial forms only when all three axes have one; each value by its own.
    const bool keyframes = !(x.IsPolynomialValid() && y.IsPolynomialValid() && z.IsPolynomialValid());
    const MinMaxCurve* axes[3] = {&x, &y, &z};
    alignas(16) float times[kChunk + 4] = {};
    alignas(16) float randoms[3][kChunk + 4] = {};
    alignas(16) float values[3][kChunk + 4];
    alignas(16) float integrals[3][kChunk + 4];
    const size_t count = particles.Count();
    for (size_t from = 0; from < count; from += kChunk)
    {
        const size_t n = std::min(kChunk, count - from);
        for (size_t i = 0; i < n; ++i)
        {
            times[i] = particles.age[from + i] * 0.01f;
            Rand random(static_cast<int32_t>(particles.randomSeed[from + i] + VelocityModuleRandom::kLinear));
            for (int c = 0; c < 3; ++c)
                randoms[c][i] = random.GetFloat();
        }
        for (int c = 0; c < 3; ++c)
        {
            EvaluateMinMaxCurve4(*axes[c], times, randoms[c], values[c], n);
            EvaluateMinMaxCurveIntegral4(*axes[c], times, randoms[c], integrals[c], n, keyframes);
        }
        for (size_t i = 0; i < n; ++i)
        {
            // The integral runs over normalized lifetime, so dividing by the inverse lifetime
            // turns it into a distance. A constant velocity of 2 at half of a 4 s lifetime
            // integrates to 1, and 1 / 0.25 = 4 units, the same as 2 units per second for 2 s.
            const float invLifetime = particles.invStartLifetime[from + i];
            const Vector3f d = space.MultiplyVector3(Vector3f(integrals[0][i] / invLifetime,
                                                              integrals[1][i] / invLifetime,
                                                              integrals[2][i] / invLifetime));
            const Vector3f v = space.MultiplyVector3(Vector3f(values[0][i], values[1][i], values[2][i]));
            for (int c = 0; c < 3; ++c)
            {
                // Position takes the distance covered so far, animatedVelocity the curve value at
                // the present age.
                particles.position[c][from + i] += d[c];
                particles.animatedVelocity[c][from + i] += v[c];
            }
        }
    }
}

// Overwrites the box with the range of displacement per axis. An integral between -0.5 and 2 with
// a longest lifetime of 5 s gives -2.5 to 10.
void VelocityModule::DisplacementBounds(MinMaxAABB& box, const Matrix4x4f& worldToLocal, float maxLifetime) const
{
    const MinMaxCurve* axes[3] = {&x, &y, &z};
    for (int c = 0; c < 3; ++c)
    {
        const std::pair<float, float> range = axes[c]->FindMinMaxIntegrated();
        box.m_Min[c] = range.first * maxLifetime;
        box.m_Max[c] = range.second * maxLifetime;
    }
    // World-space curves give a world-space box, so it is turned into local space; otherwise it is
    // local already. Translation is left out because the box holds displacements, not positions.
    if (inWorldSpace)
        box = TransformAABBByCornersWithoutTranslation(box, worldToLocal);
}
