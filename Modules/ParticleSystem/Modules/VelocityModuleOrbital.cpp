// The orbital, offset and radial stage of velocity over lifetime: one kernel instance for each of the
// 5 x 5 x 5 ways the orbital triple, the offset triple and the radial curve can be evaluated, chosen
// once per call, all sharing one geometry step.
#include "Modules/ParticleSystem/Modules/VelocityModule.h"

#include "Modules/ParticleSystem/ParticleSinCos.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/FastReciprocal.h"
#include "Runtime/Math/Random/Rand.h"

#include <algorithm>
#include <cmath>

namespace VelocityModuleOrbitalCpp
{
constexpr size_t kLanes = 4;
constexpr float kMinStep = 1e-6f;
constexpr float kMinRadialLengthSquared = 1e-30f;
constexpr float kMinSpeedModifier = 1e-9f;
constexpr float kTurnsPerRadian = 0.15915494f;

// A curve's value for one particle under the kind its group was given.
template <OrbitalCurveKind Kind> float Evaluate(const MinMaxCurve& curve, float t, float r)
{
    if constexpr (Kind == OrbitalCurveKind::Constant)
        return curve.GetScalar();
    else if constexpr (Kind == OrbitalCurveKind::TwoConstants)
        return curve.GetMinScalar() + r * (curve.GetScalar() - curve.GetMinScalar());
    else if constexpr (Kind == OrbitalCurveKind::TwoCurvesPolynomial)
    {
        const float lo = EvaluatePolynomial(curve.GetMinCurve()->polynomial, t);
        const float hi = EvaluatePolynomial(curve.GetMaxCurve()->polynomial, t);
        return lo + r * (hi - lo);
    }
    else if constexpr (Kind == OrbitalCurveKind::CurvePolynomial)
        return EvaluatePolynomial(curve.GetMaxCurve()->polynomial, t);
    else
    {
        const ParticleCurveData* maxCurve = curve.GetMaxCurve();
        const float hi = maxCurve != nullptr ? maxCurve->curve.Evaluate(t) * curve.GetScalar() : 0.0f;
        if (curve.GetState() != MinMaxCurveState::TwoCurves)
            return hi;
        const ParticleCurveData* minCurve = curve.GetMinCurve();
        const float lo = minCurve != nullptr ? minCurve->curve.Evaluate(t) * curve.GetScalar() : 0.0f;
        return lo + r * (hi - lo);
    }
}

// Three draws of one stream: the particle's seed plus the group's constant.
void Draws(uint32_t seed, uint32_t constant, float out[3])
{
    Rand random(static_cast<int32_t>(seed + constant));
    for (int c = 0; c < 3; ++c)
        out[c] = random.GetFloat();
}

struct OrbitalCurves
{
    const MinMaxCurve* orbital[3];
    const MinMaxCurve* offset[3];
    const MinMaxCurve* radial;
};

template <OrbitalCurveKind OrbitalKind, OrbitalCurveKind OffsetKind, OrbitalCurveKind RadialKind>
void OrbitalVelocityKernel(const OrbitalCurves& curves, ParticleSystemParticles& particles, size_t first, size_t end,
                           const Matrix4x4f& direction, const Matrix4x4f& point, const float* deltaTimes)
{
    for (size_t index = first; index < end; index += kLanes)
    {
        float steps[kLanes];
        float inverseSteps[kLanes];
        float orbital[3][kLanes];
        float offsets[3][kLanes];
        float radial[kLanes];
        // Lanes past the range keep a zero step: they get nothing.
        const size_t lanes = std::min(kLanes, end - index);
        for (size_t j = 0; j < kLanes; ++j)
        {
            steps[j] = 0.0f;
            inverseSteps[j] = 0.0f;
            radial[j] = 0.0f;
            for (int c = 0; c < 3; ++c)
                orbital[c][j] = offsets[c][j] = 0.0f;
        }
        for (size_t j = 0; j < lanes; ++j)
        {
            const size_t p = index + j;
            steps[j] = deltaTimes[p - first];
            // A correctly rounded reciprocal: a whole step of 1 s gives the displacement itself.
            inverseSteps[j] = steps[j] > kMinStep ? 1.0f / steps[j] : 0.0f;
            const float t = particles.age[p] * 0.01f;
            const uint32_t seed = particles.randomSeed[p];
            float r[3];
            Draws(seed, VelocityModuleRandom::kOrbital, r);
            for (int c = 0; c < 3; ++c)
                orbital[c][j] = Evaluate<OrbitalKind>(*curves.orbital[c], t, r[c]);
            Draws(seed, VelocityModuleRandom::kOffset, r);
            for (int c = 0; c < 3; ++c)
                offsets[c][j] = Evaluate<OffsetKind>(*curves.offset[c], t, r[c]);
            radial[j] = Evaluate<RadialKind>(*curves.radial, t, ParticleRandom01(seed, VelocityModuleRandom::kRadial));
        }
        ApplyOrbitalVelocity(particles, index, lanes, direction, point, steps, inverseSteps, orbital, offsets, radial);
    }
}

template <OrbitalCurveKind OrbitalKind, OrbitalCurveKind OffsetKind>
void SelectRadialKernel(const OrbitalCurves& curves, ParticleSystemParticles& particles, size_t first, size_t end,
                        const Matrix4x4f& direction, const Matrix4x4f& point, const float* deltaTimes)
{
    switch (SelectRadialKind(*curves.radial))
    {
    case OrbitalCurveKind::Constant:
        return OrbitalVelocityKernel<OrbitalKind, OffsetKind, OrbitalCurveKind::Constant>(
            curves, particles, first, end, direction, point, deltaTimes);
    case OrbitalCurveKind::TwoConstants:
        return OrbitalVelocityKernel<OrbitalKind, OffsetKind, OrbitalCurveKind::TwoConstants>(
            curves, particles, first, end, direction, point, deltaTimes);
    case OrbitalCurveKind::TwoCurvesPolynomial:
        return OrbitalVelocityKernel<OrbitalKind, OffsetKind, OrbitalCurveKind::TwoCurvesPolynomial>(
            curves, particles, first, end, direction, point, deltaTimes);
    case OrbitalCurveKind::CurvePolynomial:
        return OrbitalVelocityKernel<OrbitalKind, OffsetKind, OrbitalCurveKind::CurvePolynomial>(
            curves, particles, first, end, direction, point, deltaTimes);
    case OrbitalCurveKind::General:
        return OrbitalVelocityKernel<OrbitalKind, OffsetKind, OrbitalCurveKind::General>(
            curves, particles, first, end, direction, point, deltaTimes);
    }
}

template <OrbitalCurveKind OrbitalKind>
void SelectOffsetKernel(const OrbitalCurves& curves, ParticleSystemParticles& particles, size_t first, size_t end,
                        const Matrix4x4f& direction, const Matrix4x4f& point, const float* deltaTimes)
{
    switch (SelectTripleKind(curves.offset))
    {
    case OrbitalCurveKind::Constant:
        return SelectRadialKernel<OrbitalKind, OrbitalCurveKind::Constant>(curves, particles, first, end, direction,
                                                                           point, deltaTimes);
    case OrbitalCurveKind::TwoConstants:
        return SelectRadialKernel<OrbitalKind, OrbitalCurveKind::TwoConstants>(curves, particles, first, end,
                                                                               direction, point, deltaTimes);
    case OrbitalCurveKind::TwoCurvesPolynomial:
        return SelectRadialKernel<OrbitalKind, OrbitalCurveKind::TwoCurvesPolynomial>(curves, particles, first, end,
                                                                                      direction, point, deltaTimes);
    case OrbitalCurveKind::CurvePolynomial:
        return SelectRadialKernel<OrbitalKind, OrbitalCurveKind::CurvePolynomial>(curves, particles, first, end,
                                                                                  direction, point, deltaTimes);
    case OrbitalCurveKind::General:
        return SelectRadialKernel<OrbitalKind, OrbitalCurveKind::General>(curves, particles, first, end, direction,
                                                                          point, deltaTimes);
    }
}
} // namespace VelocityModuleOrbitalCpp

OrbitalCurveKind SelectTripleKind(const MinMaxCurve* const triple[3])
{
    const bool allPolynomial =
        triple[0]->IsPolynomialValid() && triple[1]->IsPolynomialValid() && triple[2]->IsPolynomialValid();
    switch (triple[0]->GetState())
    {
    case MinMaxCurveState::TwoConstants:
        return OrbitalCurveKind::TwoConstants;
    case MinMaxCurveState::Constant:
        return OrbitalCurveKind::Constant;
    case MinMaxCurveState::TwoCurves:
        return allPolynomial ? OrbitalCurveKind::TwoCurvesPolynomial : OrbitalCurveKind::General;
    case MinMaxCurveState::Curve:
        return allPolynomial ? OrbitalCurveKind::CurvePolynomial : OrbitalCurveKind::General;
    }
    return OrbitalCurveKind::General;
}

OrbitalCurveKind SelectRadialKind(const MinMaxCurve& radial)
{
    const MinMaxCurve* triple[3] = {&radial, &radial, &radial};
    return SelectTripleKind(triple);
}

void ApplyOrbitalVelocity(ParticleSystemParticles& particles, size_t index, size_t lanes, const Matrix4x4f& direction,
                          const Matrix4x4f& point, const float* steps, const float* inverseSteps,
                          const float (&orbital)[3][4], const float (&offsets)[3][4], const float* radial)
{
    using namespace VelocityModuleOrbitalCpp;
    for (size_t j = 0; j < lanes; ++j)
    {
        const size_t p = index + j;
        const float modifier = particles.usesVelocityScale ? particles.velocityScale[p] : 1.0f;
        const float s = particles.usesVelocityScale ? steps[j] * modifier : steps[j];
        const ParticleSinCosResult ax = ParticleSinCos((s * orbital[0][j]) * kTurnsPerRadian);
        const ParticleSinCosResult ay = ParticleSinCos((s * orbital[1][j]) * kTurnsPerRadian);
        const ParticleSinCosResult az = ParticleSinCos((s * orbital[2][j]) * kTurnsPerRadian);
        const float sx = ax.sine, cx = ax.cosine, sy = ay.sine, cy = ay.cosine, sz = az.sine, cz = az.cosine;
        const Vector3f position(particles.position[0][p], particles.position[1][p], particles.position[2][p]);
        const Vector3f P = point.MultiplyPoint3(position) - Vector3f(offsets[0][j], offsets[1][j], offsets[2][j]);
        Vector3f Q(cy * cz + sx * sy * sz, sx * sy * cz - cy * sz, cx * sy);
        Q = Vector3f(Q.x * P.x + Q.y * P.y + Q.z * P.z,
                     cx * sz * P.x + cx * cz * P.y + -sx * P.z,
                     (sx * cy * sz - sy * cz) * P.x + (sx * cy * cz + sy * sz) * P.y + cx * cy * P.z);
        const float lengthSquared = Q.x * Q.x + Q.y * Q.y + Q.z * Q.z;
        if (lengthSquared > kMinRadialLengthSquared)
            Q = Q + Q * ((s * radial[j]) * ReciprocalSqrtNewton(lengthSquared));
        Vector3f V = direction.MultiplyVector3(Q - P);
        if (particles.usesVelocityScale)
            V = std::fabs(modifier) > kMinSpeedModifier ? V / modifier : Vector3f(0.0f, 0.0f, 0.0f);
        particles.animatedVelocity[0][p] += V.x * inverseSteps[j];
        particles.animatedVelocity[1][p] += V.y * inverseSteps[j];
        particles.animatedVelocity[2][p] += V.z * inverseSteps[j];
    }
}

void BuildOrbitalMatrices(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                          Matrix4x4f& direction, Matrix4x4f& point)
{
    if (settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World))
    {
        point = state.worldToLocal;
        direction = state.localToWorld;
        return;
    }
    point = Matrix4x4f::Identity;
    direction = Matrix4x4f::Identity;
}

void VelocityModule::UpdateOrbital(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                   ParticleSystemParticles& particles, size_t first, size_t end,
                                   const float* deltaTimes) const
{
    using namespace VelocityModuleOrbitalCpp;
    Matrix4x4f direction = Matrix4x4f::Identity;
    Matrix4x4f point = Matrix4x4f::Identity;
    BuildOrbitalMatrices(settings, state, direction, point);
    const OrbitalCurves curves{{&orbitalX, &orbitalY, &orbitalZ}, {&orbitalOffsetX, &orbitalOffsetY, &orbitalOffsetZ},
                               &radial};
    switch (SelectTripleKind(curves.orbital))
    {
    case OrbitalCurveKind::Constant:
        return SelectOffsetKernel<OrbitalCurveKind::Constant>(curves, particles, first, end, direction, point,
                                                              deltaTimes);
    case OrbitalCurveKind::TwoConstants:
        return SelectOffsetKernel<OrbitalCurveKind::TwoConstants>(curves, particles, first, end, direction, point,
                                                                  deltaTimes);
    case OrbitalCurveKind::TwoCurvesPolynomial:
        return SelectOffsetKernel<OrbitalCurveKind::TwoCurvesPolynomial>(curves, particles, first, end, direction,
                                                                         point, deltaTimes);
    case OrbitalCurveKind::CurvePolynomial:
        return SelectOffsetKernel<OrbitalCurveKind::CurvePolynomial>(curves, particles, first, end, direction, point,
                                                                     deltaTimes);
    case OrbitalCurveKind::General:
        return SelectOffsetKernel<OrbitalCurveKind::General>(curves, particles, first, end, direction, point,
                                                             deltaTimes);
    }
}
