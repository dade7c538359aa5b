/*
 * Adds a force, treated as an acceleration, to particles in two ways: step by step into velocity,
 * or as one closed-form jump in position and velocity for particles that begin with an age. Both
 * paths turn the force into the simulation's space with one matrix per call. Both choose one
 * evaluation rule from the x curve before the particle loop, so the loop is a template instance
 * without a per-particle mode test. Random factors come from each particle's seed, or in the
 * stepwise path optionally from a shared generator that advances with every block. The
 * displacement bounds use the same double integral as the jump.
 */
#include "Modules/ParticleSystem/Modules/ForceModule.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/FastReciprocal.h"
#include "Runtime/Math/Random/Rand.h"

#include <algorithm>

namespace ForceModuleCpp
{
// Width of one draw from the frame generator; UpdateWith walks particles in blocks of this size so
// that each lane feeds one particle.
constexpr size_t kLanes = 4;
constexpr size_t kChunk = 256;

// One component under the rule the x curve chose, its polynomial forms prepared once per call.
template <MinMaxCurveKernel Kernel> struct Component
{
    // The integrated forms are built only on request, because the stepwise path reads just Value.
    // Integral on a curve kernel needs integrated = true; otherwise it would read forms that were
    // never built.
    Component(const MinMaxCurve& curve, bool blend, bool integrated) : curve(curve), blend(blend)
    {
        if constexpr (Kernel == MinMaxCurveKernel::Curve || Kernel == MinMaxCurveKernel::TwoCurves)
        {
            // once and twice start as copies of the built polynomial because Integrate and
            // DoubleIntegrate change their object in place, while Value still needs the plain
            // form.
            poly.Build(curve);
            if (integrated)
            {
                once = poly;
                once.Integrate();
                twice = poly;
                twice.DoubleIntegrate();
            }
        }
        if constexpr (Kernel == MinMaxCurveKernel::KeyframeCurves)
            if (integrated)
            {
                // The copy is taken before the first Integrate, so that multiTwice is doubly
                // integrated from the original segments and not from an already integrated set.
                multiOnce.Build(curve);
                multiTwice = multiOnce;
                multiOnce.Integrate();
                multiTwice.DoubleIntegrate();
            }
    }

    // Without blend the random factor is ignored and the maximum side wins. That lets the keyframe
    // kernel serve both a single curve and a pair of curves.
    float Lerp(float lo, float hi, float r) const { return blend ? lo + r * (hi - lo) : hi; }

    // The force component at normalized age t, with r in 0 to 1 choosing between minimum and
    // maximum. Two constants of 1 and 3 with r = 0.25 give 1 + 0.25 * 2 = 1.5.
    float Value(float t, float r) const
    {
        if constexpr (Kernel == MinMaxCurveKernel::Constant)
            return curve.GetScalar();
        else if constexpr (Kernel == MinMaxCurveKernel::TwoConstants)
            return curve.GetMinScalar() + r * (curve.GetScalar() - curve.GetMinScalar());
        else if constexpr (Kernel == MinMaxCurveKernel::Curve)
            return EvaluatePolynomial(poly.max, t);
        else if constexpr (Kernel == MinMaxCurveKernel::TwoCurves)
            return Lerp(EvaluatePolynomial(poly.min, t), EvaluatePolynomial(poly.max, t), r);
        else
        {
            // Keyframes are evaluated directly here, with the scalar applied by hand. A missing
            // curve counts as 0, and the minimum curve is left unevaluated when no blend is
            // wanted.
            const ParticleCurveData* hi = curve.GetMaxCurve();
            const ParticleCurveData* lo = curve.GetMinCurve();
            const float scalar = curve.GetScalar();
            const float top = hi != nullptr ? hi->curve.Evaluate(t) * scalar : 0.0f;
            if (!blend)
                return top;
            return Lerp(lo != nullptr ? lo->curve.Evaluate(t) * scalar : 0.0f, top, r);
        }
    }

    // The integral (Double false) or double integral of the value from 0 to u, in lifetimes.
    template <PolynomialIntegration Integration> float Integral(float u, float r) const
    {
        if constexpr (Kernel == MinMaxCurveKernel::Constant || Kernel == MinMaxCurveKernel::TwoConstants)
        {
            // A constant has exact integrals, v * u and v * u * u / 2, so no polynomial is needed.
            // With v = 2 and u = 0.4 they are 0.8 and 0.16.
            const float v = Value(u, r);
            return Integration == PolynomialIntegration::Single ? v * u : 0.5f * v * u * u;
        }
        else
        {
            // The evaluators take four times at once; u is repeated in every lane and only the x
            // lane of the result is read.
            const Vector4f t(u);
            Vector4f lo;
            Vector4f hi;
            if constexpr (Kernel == MinMaxCurveKernel::KeyframeCurves)
            {
                const MinMaxMultiPolyCurves& c = Integration == PolynomialIntegration::Single ? multiOnce : multiTwice;
                lo = EvaluatePolynomialCurve8(c.min, t, Integration);
                hi = EvaluatePolynomialCurve8(c.max, t, Integration);
            }
            else
            {
                const MinMaxPolyCurves& c = Integration == PolynomialIntegration::Single ? once : twice;
                lo = EvaluatePolynomialCurve(c.min, t, Integration);
                hi = EvaluatePolynomialCurve(c.max, t, Integration);
            }
            return Lerp(lo.x, hi.x, r);
        }
    }

    // A reference, not a copy: the component must not outlive the module's curve. Here it lives
    // for one update call.
    const MinMaxCurve& curve;
    bool blend;
    MinMaxPolyCurves poly;
    MinMaxPolyCurves once;
    MinMaxPolyCurves twice;
    MinMaxMultiPolyCurves multiOnce;
    MinMaxMultiPolyCurves multiTwice;
};

// Three factors in x, y, z order, rebuilt from the particle's own seed, so a particle gets the
// same factors at every step. Stepwise and procedural updates share this function and therefore
// agree on a particle's force. The unsigned sum may wrap, which is harmless for a seed.
void PerParticleRandoms(uint32_t seed, float out[3])
{
    Rand random(static_cast<int32_t>(seed + ForceModuleRandom::kPerParticle));
    for (int c = 0; c < 3; ++c)
        out[c] = random.GetFloat();
}

// Stepwise path for one kernel over [first, end). A null frameRandom means that factors come from
// the particle seeds.
template <MinMaxCurveKernel Kernel>
void UpdateWith(const MinMaxCurve* const curves[3], bool blend, const Matrix3x3f& space, RandLanes* frameRandom,
                ParticleSystemParticles& particles, size_t first, size_t end, const float* deltaTimes)
{
    const Component<Kernel> components[3] = {Component<Kernel>(*curves[0], blend, false),
                                             Component<Kernel>(*curves[1], blend, false),
                                             Component<Kernel>(*curves[2], blend, false)};
    // A constant force is turned into the simulation's space once.
    const Vector3f constantForce = space.MultiplyVector3(
        Vector3f(curves[0]->GetScalar(), curves[1]->GetScalar(), curves[2]->GetScalar()));
    // A constant or a single curve reads no random: the per-particle draws are left out.
    constexpr bool kDrawn = Kernel != MinMaxCurveKernel::Constant && Kernel != MinMaxCurveKernel::Curve;
    // Blocks count from first, not from a multiple of four. For first = 2 and end = 9 they start
    // at 2 and 6, and the second one uses three lanes.
    for (size_t block = first; block < end; block += kLanes)
    {
        float laneRandoms[3][kLanes];
        // The generator advances by three group draws per block even when the kernel ignores
        // randoms or the block is partial, so its state depends on the number of blocks and not on
        // the curve mode.
        if (frameRandom != nullptr)
            for (int c = 0; c < 3; ++c)
                frameRandom->GetFloat(laneRandoms[c]);
        const size_t lanes = std::min(kLanes, end - block);
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            const size_t i = block + lane;
            // Zeros stand in when nothing is drawn; the kernels that reach this case do not read
            // r.
            float r[3] = {};
            if (frameRandom != nullptr)
                for (int c = 0; c < 3; ++c)
                    r[c] = laneRandoms[c][lane];
            else if constexpr (kDrawn)
                PerParticleRandoms(particles.randomSeed[i], r);
            // Age is stored in percent of the lifetime, so 40 becomes 0.4.
            const float t = particles.age[i] * 0.01f;
            Vector3f turned;
            if constexpr (Kernel == MinMaxCurveKernel::Constant)
                turned = constantForce;
            else
                turned = space.MultiplyVector3(Vector3f(components[0].Value(t, r[0]), components[1].Value(t, r[1]),
                                                        components[2].Value(t, r[2])));
            // deltaTimes is indexed from the start of the range, so its entry 0 belongs to
            // particle first.
            const Vector3f dv = turned * deltaTimes[i - first];
            particles.velocity[0][i] += dv.x;
            particles.velocity[1][i] += dv.y;
            particles.velocity[2][i] += dv.z;
        }
    }
}

// Closed-form path: adds what the force did over the whole age of every particle in the buffer.
// Each call adds the full amount again, so it is meant to run once per rebuilt particle.
template <MinMaxCurveKernel Kernel>
void UpdateProceduralWith(const MinMaxCurve* const curves[3], bool blend, const Matrix3x3f& space,
                          ParticleSystemParticles& particles)
{
    const Component<Kernel> components[3] = {Component<Kernel>(*curves[0], blend, true),
                                             Component<Kernel>(*curves[1], blend, true),
                                             Component<Kernel>(*curves[2], blend, true)};
    const size_t count = particles.Count();
    for (size_t i = 0; i < count; ++i)
    {
        float r[3];
        // The seed-based factors are used whatever randomizePerFrame says, since a past sequence
        // of per-step draws cannot be expressed as one integral.
        PerParticleRandoms(particles.randomSeed[i], r);
        const float u = particles.age[i] * 0.01f;
        // The particle keeps the inverse of its start lifetime, while the scaling below needs the
        // lifetime in seconds.
        const float lifetime = ReciprocalNewton(particles.invStartLifetime[i]);
        Vector3f once;
        Vector3f twice;
        for (int c = 0; c < 3; ++c)
        {
            once[c] = components[c].template Integral<PolynomialIntegration::Single>(u, r[c]);
            twice[c] = components[c].template Integral<PolynomialIntegration::Double>(u, r[c]);
        }
        // The integrals run over age in lifetimes, so time in seconds brings one factor of the
        // lifetime for velocity and two for position. A force of 2, lifetime 5 and age 40 give dv
        // = 0.8 * 5 = 4 and dp = 0.16 * 25 = 4, the same as two seconds at acceleration 2.
        const Vector3f dp = space.MultiplyVector3(twice) * (lifetime * lifetime);
        const Vector3f dv = space.MultiplyVector3(once) * lifetime;
        for (int c = 0; c < 3; ++c)
        {
            particles.position[c][i] += dp[c];
            particles.velocity[c][i] += dv[c];
        }
    }
}
} // namespace ForceModuleCpp

ForceModule::ForceModule(MemLabelId label) : x(label), y(label), z(label)
{
    // Gives the generator a defined state until SeedFrameRandom runs; Reset does not touch it, so
    // it has to be set here.
    m_FrameRandom.SetSeed(0);
    Reset();
}

void ForceModule::Reset()
{
    SetEnabled(false);
    x.Reset(MinMaxCurveState::Constant, 0.0f);
    y.Reset(MinMaxCurveState::Constant, 0.0f);
    z.Reset(MinMaxCurveState::Constant, 0.0f);
    inWorldSpace = false;
    randomizePerFrame = false;
}

void ForceModule::SeedFrameRandom(const ParticleSystemReadOnlyState& settings)
{
    m_FrameRandom.SetSeed(static_cast<int32_t>(settings.randomSeed));
}

MinMaxCurveKernel ForceModule::SelectKernel() const
{
    // One curve without a valid polynomial form sends all three components to the keyframe kernel,
    // because they share a single template instance. The constant modes ignore this flag.
    const bool allValid = x.IsPolynomialValid() && y.IsPolynomialValid() && z.IsPolynomialValid();
    switch (x.GetState())
    {
    case MinMaxCurveState::Constant:
        return MinMaxCurveKernel::Constant;
    case MinMaxCurveState::TwoConstants:
        return MinMaxCurveKernel::TwoConstants;
    case MinMaxCurveState::Curve:
        return allValid ? MinMaxCurveKernel::Curve : MinMaxCurveKernel::KeyframeCurves;
    case MinMaxCurveState::TwoCurves:
        return allValid ? MinMaxCurveKernel::TwoCurves : MinMaxCurveKernel::KeyframeCurves;
    }
    return MinMaxCurveKernel::Constant;
}

Matrix3x3f ForceModule::SpaceMatrix(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state) const
{
    // Only World counts as world space; every other simulation space is treated alike, as not
    // world.
    const bool simulationInWorld =
        settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    return GetSpaceConversionMatrix(simulationInWorld, inWorldSpace, state.localToWorld, state.worldToLocal,
                                    state.emitterScale);
}

void ForceModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                         ParticleSystemParticles& particles, size_t first, size_t end, const float* deltaTimes) const
{
    using namespace ForceModuleCpp;
    // The range is clamped to the live particles. An empty range returns before any draw, so it
    // leaves the per-step generator unchanged.
    end = std::min(end, particles.Count());
    if (first >= end)
        return;
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    // Needed beside the kernel, because KeyframeCurves alone does not tell whether the mode was
    // one curve or two.
    const bool blend = x.GetState() == MinMaxCurveState::TwoCurves;
    const Matrix3x3f space = SpaceMatrix(settings, state);
    // The member is mutable, so this const method still advances it; two updates of the same
    // module must not run at once.
    RandLanes* frameRandom = randomizePerFrame ? &m_FrameRandom : nullptr;
    switch (SelectKernel())
    {
    case MinMaxCurveKernel::Constant:
        UpdateWith<MinMaxCurveKernel::Constant>(curves, blend, space, frameRandom, particles, first, end, deltaTimes);
        break;
    case MinMaxCurveKernel::TwoConstants:
        UpdateWith<MinMaxCurveKernel::TwoConstants>(curves, blend, space, frameRandom, particles, first, end, deltaTimes);
        break;
    case MinMaxCurveKernel::Curve:
        UpdateWith<MinMaxCurveKernel::Curve>(curves, blend, space, frameRandom, particles, first, end, deltaTimes);
        break;
    case MinMaxCurveKernel::TwoCurves:
        UpdateWith<MinMaxCurveKernel::TwoCurves>(curves, blend, space, frameRandom, particles, first, end, deltaTimes);
        break;
    case MinMaxCurveKernel::KeyframeCurves:
        UpdateWith<MinMaxCurveKernel::KeyframeCurves>(curves, blend, space, frameRandom, particles, first, end, deltaTimes);
        break;
    }
}

// Unlike Update it takes no range and no delta times: the elapsed time comes from each particle's
// age and lifetime.
void ForceModule::UpdateProcedural(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                   ParticleSystemParticles& particles) const
{
    using namespace ForceModuleCpp;
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    const bool blend = x.GetState() == MinMaxCurveState::TwoCurves;
    const Matrix3x3f space = SpaceMatrix(settings, state);
    switch (SelectKernel())
    {
    case MinMaxCurveKernel::Constant:
        return UpdateProceduralWith<MinMaxCurveKernel::Constant>(curves, blend, space, particles);
    case MinMaxCurveKernel::TwoConstants:
        return UpdateProceduralWith<MinMaxCurveKernel::TwoConstants>(curves, blend, space, particles);
    case MinMaxCurveKernel::Curve:
        return UpdateProceduralWith<MinMaxCurveKernel::Curve>(curves, blend, space, particles);
    case MinMaxCurveKernel::TwoCurves:
        return UpdateProceduralWith<MinMaxCurveKernel::TwoCurves>(curves, blend, space, particles);
    case MinMaxCurveKernel::KeyframeCurves:
        return UpdateProceduralWith<MinMaxCurveKernel::KeyframeCurves>(curves, blend, space, particles);
    }
}

void ForceModule::GetProceduralBounds(MinMaxAABB& box, const Matrix4x4f& matrix, float time) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    // Displacement grows with the square of time, so the extremes of the normalized double
    // integral are scaled by it. For time = 3 the factor is 9.
    const float squared = time * time;
    for (int c = 0; c < 3; ++c)
    {
        const std::pair<float, float> range = curves[c]->FindMinMaxDoubleIntegrated();
        box.m_Min[c] = squared * range.first;
        box.m_Max[c] = squared * range.second;
    }
    // The box holds displacements, not places, so only the turning and scaling part of the matrix
    // may apply; a translation would shift it wrongly.
    if (inWorldSpace)
        box = TransformAABBByCornersWithoutTranslation(box, matrix);
}
