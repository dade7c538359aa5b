/*
 * Reports the building and destruction of particle modules to an optional observer, and supplies
 * the numeric helpers for sizes, speeds, value spaces, bounds and curve clamping. Curve evaluation
 * first picks a kernel from the curve's state and whether its polynomial form is valid, then
 * rounds the count up to a multiple of four and fills the output, either with values or with
 * integrals. Callers must therefore size the output, and whichever of the time and random arrays a
 * kernel reads, for the padded count. The observer pointer is the one piece of mutable state
 * shared between calls; the helpers work on their arguments alone.
 */
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Math/FastReciprocal.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace ParticleSystemModuleCpp
{
// Null means nobody listens. Atomic because modules may be built or destroyed on one thread while
// another sets the observer.
std::atomic<ParticleSystemModule::LifetimeObserver> s_LifetimeObserver{nullptr};

// The pointer is loaded once, so the null test and the call see the same observer even if it is
// cleared in between. The acquire pairs with the release in SetLifetimeObserver: what the setting
// thread wrote beforehand is visible to the observer.
void Tell(const ParticleSystemModule& module, bool built)
{
    if (ParticleSystemModule::LifetimeObserver observer = s_LifetimeObserver.load(std::memory_order_acquire))
        observer(module, built);
}
} // namespace ParticleSystemModuleCpp

// The observer runs while only the base part exists, so it may keep the address but must not rely
// on the derived module's members or overrides.
ParticleSystemModule::ParticleSystemModule() : m_Enabled(false)
{
    ParticleSystemModuleCpp::Tell(*this, true);
}

// A copy reports itself as built too; otherwise its destructor would send a destruction with no
// matching construction.
ParticleSystemModule::ParticleSystemModule(const ParticleSystemModule& other)
    : IParticleSystemProperties(other), m_Enabled(other.m_Enabled)
{
    ParticleSystemModuleCpp::Tell(*this, true);
}

// The derived part is already gone here, so the observer can use the module as an identity but not
// read its settings.
ParticleSystemModule::~ParticleSystemModule()
{
    ParticleSystemModuleCpp::Tell(*this, false);
}

// Replaces any earlier observer. Modules that already exist are not reported again, so a late
// observer can be told of the destruction of a module it never saw built.
void ParticleSystemModule::SetLifetimeObserver(LifetimeObserver observer)
{
    ParticleSystemModuleCpp::s_LifetimeObserver.store(observer, std::memory_order_release);
}

namespace ParticleSystemModuleKernelsCpp
{
// IntegrateCurveLanes spells out four elements per vector, so this width cannot change alone.
constexpr size_t kLanes = 4;

// Declared without a body, so a kernel lacking a specialisation fails to compile. The
// specialisations share one Run signature, and the count they get is already padded.
template <MinMaxCurveKernel Kernel> struct CurveKernel;

template <> struct CurveKernel<MinMaxCurveKernel::Constant>
{
    static void Run(const MinMaxCurve& curve, const MinMaxPolyCurves&, const float*, const float*, float* out,
                    size_t count)
    {
        const float value = curve.GetScalar();
        for (size_t i = 0; i < count; i += kLanes)
            for (size_t lane = 0; lane < kLanes; ++lane)
                out[i + lane] = value;
    }
};

template <> struct CurveKernel<MinMaxCurveKernel::TwoConstants>
{
    static void Run(const MinMaxCurve& curve, const MinMaxPolyCurves&, const float*, const float* randoms, float* out,
                    size_t count)
    {
        // Random 0 gives the minimum: with constants 2 and 6, a random of 0.25 gives 2 + 0.25 * 4
        // = 3.
        const float lo = curve.GetMinScalar();
        const float span = curve.GetScalar() - lo;
        for (size_t i = 0; i < count; i += kLanes)
            for (size_t lane = 0; lane < kLanes; ++lane)
                out[i + lane] = lo + randoms[i + lane] * span;
    }
};

template <> struct CurveKernel<MinMaxCurveKernel::Curve>
{
    // Reads poly.max alone, which the caller must have built from the curve; no scalar is applied
    // at this point.
    static void Run(const MinMaxCurve&, const MinMaxPolyCurves& poly, const float* times, const float*, float* out,
                    size_t count)
    {
        for (size_t i = 0; i < count; i += kLanes)
            for (size_t lane = 0; lane < kLanes; ++lane)
                out[i + lane] = EvaluatePolynomial(poly.max, times[i + lane]);
    }
};

template <> struct CurveKernel<MinMaxCurveKernel::TwoCurves>
{
    static void Run(const MinMaxCurve&, const MinMaxPolyCurves& poly, const float* times, const float* randoms,
                    float* out, size_t count)
    {
        for (size_t i = 0; i < count; i += kLanes)
            for (size_t lane = 0; lane < kLanes; ++lane)
            {
                const float lo = EvaluatePolynomial(poly.min, times[i + lane]);
                const float hi = EvaluatePolynomial(poly.max, times[i + lane]);
                out[i + lane] = lo + randoms[i + lane] * (hi - lo);
            }
    }
};

// One particle at a time through the keyframe search; both curves scale by scalar.
template <> struct CurveKernel<MinMaxCurveKernel::KeyframeCurves>
{
    static void Run(const MinMaxCurve& curve, const MinMaxPolyCurves&, const float* times, const float* randoms,
                    float* out, size_t count)
    {
        const float scalar = curve.GetScalar();
        const ParticleCurveData* maxCurve = curve.GetMaxCurve();
        // Stays null for a single curve. A missing curve counts as 0 below instead of being
        // dereferenced.
        const ParticleCurveData* minCurve =
            curve.GetState() == MinMaxCurveState::TwoCurves ? curve.GetMinCurve() : nullptr;
        // The count includes the padding, so the times past the last real particle are evaluated
        // as well and must be readable.
        for (size_t i = 0; i < count; ++i)
        {
            const float hi = maxCurve != nullptr ? maxCurve->curve.Evaluate(times[i]) * scalar : 0.0f;
            if (curve.GetState() != MinMaxCurveState::TwoCurves)
            {
                out[i] = hi;
                continue;
            }
            const float lo = minCurve != nullptr ? minCurve->curve.Evaluate(times[i]) * scalar : 0.0f;
            out[i] = lo + randoms[i] * (hi - lo);
        }
    }
};
} // namespace ParticleSystemModuleKernelsCpp

// The y and z pointers are null for uniform sizes, so pass threeAxes to CombinedParticleSize only
// when usesSize3D is set. The pointers go stale once the arrays reallocate.
void GetParticleSizeArrays(const ParticleSystemParticles& particles, const float* sizes[3])
{
    const dynamic_array<float>* arrays = particles.usesCurrentSize ? particles.currentSize : particles.startSize;
    for (int c = 0; c < 3; ++c)
        sizes[c] = c == 0 || particles.usesSize3D ? arrays[c].data() : nullptr;
}

float CombinedParticleSize(const float* const sizes[3], size_t i, bool threeAxes, bool meshes)
{
    if (!threeAxes)
        return sizes[0][i];
    // A geometric mean, with z counted for meshes only: sizes 2, 4 and 8 give cbrt(64) = 4 for a
    // mesh and sqrt(8), about 2.83, otherwise.
    const float xy = sizes[0][i] * sizes[1][i];
    return meshes ? std::cbrt(xy * sizes[2][i]) : std::sqrt(xy);
}

float ParticleSpeed(const ParticleSystemParticles& particles, size_t i)
{
    const float x = particles.velocity[0][i] + particles.animatedVelocity[0][i];
    const float y = particles.velocity[1][i] + particles.animatedVelocity[1][i];
    const float z = particles.velocity[2][i] + particles.animatedVelocity[2][i];
    const float squared = x * x + (y * y + z * z);
    // Length as squared / sqrt(squared): a summed velocity of (3, 4, 0) gives 25 * 0.2 = 5. The
    // test keeps a particle at rest away from the reciprocal root of zero.
    return squared > 0.0f ? squared * ReciprocalSqrtNewton(squared) : 0.0f;
}

MinMaxCurveKernel SelectMinMaxCurveKernel(const MinMaxCurve& curve)
{
    switch (curve.GetState())
    {
    case MinMaxCurveState::Constant:
        return MinMaxCurveKernel::Constant;
    case MinMaxCurveState::TwoConstants:
        return MinMaxCurveKernel::TwoConstants;
    case MinMaxCurveState::Curve:
        return curve.IsPolynomialValid() ? MinMaxCurveKernel::Curve : MinMaxCurveKernel::KeyframeCurves;
    case MinMaxCurveState::TwoCurves:
        return curve.IsPolynomialValid() ? MinMaxCurveKernel::TwoCurves : MinMaxCurveKernel::KeyframeCurves;
    }
    // Reached only when the state holds none of the four values above.
    return MinMaxCurveKernel::Constant;
}

void EvaluateMinMaxCurve4(const MinMaxCurve& curve, const float* times, const float* randoms, float* out, size_t count,
                          bool keyframes)
{
    MinMaxCurveKernel kernel = SelectMinMaxCurveKernel(curve);
    // Constant kernels are left alone, as they have no keyframes to search.
    if (keyframes && (kernel == MinMaxCurveKernel::Curve || kernel == MinMaxCurveKernel::TwoCurves))
        kernel = MinMaxCurveKernel::KeyframeCurves;
    EvaluateMinMaxCurve4As(kernel, curve, times, randoms, out, count);
}

// For callers that chose the kernel themselves; it need not match the curve's state.
void EvaluateMinMaxCurve4As(MinMaxCurveKernel kernel, const MinMaxCurve& curve, const float* times,
                            const float* randoms, float* out, size_t count)
{
    using namespace ParticleSystemModuleKernelsCpp;
    // Rounds up to whole groups of four: 5 becomes 8, 8 stays 8 and 0 stays 0, which writes
    // nothing.
    const size_t padded = (count + kLanes - 1) / kLanes * kLanes;
    const MinMaxCurveState state = curve.GetState();
    const bool constantMode = state == MinMaxCurveState::Constant || state == MinMaxCurveState::TwoConstants;
    // A curve kernel has no curve to read in a constant mode. The fallback writes GetScalar() for
    // both constant modes, without the random blend.
    if (constantMode && kernel != MinMaxCurveKernel::Constant && kernel != MinMaxCurveKernel::TwoConstants)
        kernel = MinMaxCurveKernel::Constant;
    MinMaxPolyCurves poly;
    // Built only for the two kernels that read it; the others receive it unbuilt and ignore it.
    if (kernel == MinMaxCurveKernel::Curve || kernel == MinMaxCurveKernel::TwoCurves)
        poly.Build(curve);
    switch (kernel)
    {
    case MinMaxCurveKernel::Constant:
        return CurveKernel<MinMaxCurveKernel::Constant>::Run(curve, poly, times, randoms, out, padded);
    case MinMaxCurveKernel::TwoConstants:
        return CurveKernel<MinMaxCurveKernel::TwoConstants>::Run(curve, poly, times, randoms, out, padded);
    case MinMaxCurveKernel::Curve:
        return CurveKernel<MinMaxCurveKernel::Curve>::Run(curve, poly, times, randoms, out, padded);
    case MinMaxCurveKernel::TwoCurves:
        return CurveKernel<MinMaxCurveKernel::TwoCurves>::Run(curve, poly, times, randoms, out, padded);
    case MinMaxCurveKernel::KeyframeCurves:
        return CurveKernel<MinMaxCurveKernel::KeyframeCurves>::Run(curve, poly, times, randoms, out, padded);
    }
}

namespace ParticleSystemModuleKernelsCpp
{
// The integral of a curve pair, four lanes at a time, between the two curves by each lane's random.
template <class Poly, class Evaluate>
void IntegrateCurveLanes(const MinMaxCurve& curve, Poly& poly, const float* times, const float* randoms, float* out,
                         size_t padded, Evaluate evaluate)
{
    using namespace ParticleSystemModuleKernelsCpp;
    // Order matters: Integrate works on the polynomials Build has just filled, and evaluate
    // expects them integrated.
    poly.Build(curve);
    poly.Integrate();
    for (size_t i = 0; i < padded; i += kLanes)
    {
        const Vector4f t(times[i], times[i + 1], times[i + 2], times[i + 3]);
        const Vector4f hi = evaluate(poly.max, t);
        // The minimum and the randoms are read for a single curve too, unlike in the plain Curve
        // kernel.
        const Vector4f lo = evaluate(poly.min, t);
        for (int lane = 0; lane < 4; ++lane)
            out[i + lane] = lo[lane] + randoms[i + lane] * (hi[lane] - lo[lane]);
    }
}
} // namespace ParticleSystemModuleKernelsCpp

// Integrates each curve from 0 to the particle's time, in the units of times.
void EvaluateMinMaxCurveIntegral4(const MinMaxCurve& curve, const float* times, const float* randoms, float* out,
                                  size_t count, bool keyframes)
{
    using namespace ParticleSystemModuleKernelsCpp;
    const size_t padded = (count + kLanes - 1) / kLanes * kLanes;
    MinMaxCurveKernel kernel = SelectMinMaxCurveKernel(curve);
    if (keyframes && (kernel == MinMaxCurveKernel::Curve || kernel == MinMaxCurveKernel::TwoCurves))
        kernel = MinMaxCurveKernel::KeyframeCurves;
    switch (kernel)
    {
    case MinMaxCurveKernel::Constant:
    {
        const float value = curve.GetScalar();
        for (size_t i = 0; i < padded; ++i)
            out[i] = times[i] * value;
        return;
    }
    case MinMaxCurveKernel::TwoConstants:
    {
        const float lo = curve.GetMinScalar();
        const float span = curve.GetScalar() - lo;
        // The random picks the constant before the time scales it: constants 2 and 6, random 0.25
        // and time 0.5 give 0.5 * 3 = 1.5.
        for (size_t i = 0; i < padded; ++i)
            out[i] = times[i] * (lo + randoms[i] * span);
        return;
    }
    case MinMaxCurveKernel::Curve:
    case MinMaxCurveKernel::TwoCurves:
    {
        MinMaxPolyCurves poly;
        IntegrateCurveLanes(curve, poly, times, randoms, out, padded,
                            [](const auto& c, const Vector4f& t)
                            { return EvaluatePolynomialCurve(c, t, PolynomialIntegration::Single); });
        return;
    }
    // No keyframe search here: this case also integrates polynomials, through the multi-segment
    // type and its own evaluator.
    case MinMaxCurveKernel::KeyframeCurves:
    {
        MinMaxMultiPolyCurves poly;
        IntegrateCurveLanes(curve, poly, times, randoms, out, padded,
                            [](const auto& c, const Vector4f& t)
                            { return EvaluatePolynomialCurve8(c, t, PolynomialIntegration::Single); });
        return;
    }
    }
}

// Maps a vector from the space its values are given in to the space the simulation runs in. Local
// values in a local simulation match no branch and get the default-constructed matrix.
Matrix3x3f GetSpaceConversionMatrix(bool simulationInWorld, bool valuesInWorld, const Matrix4x4f& localToWorld,
                                    const Matrix4x4f& worldToLocal, const Vector3f& emitterScale)
{
    Matrix3x3f m;
    if (simulationInWorld && !valuesInWorld)
    {
        for (int c = 0; c < 3; ++c)
            m.SetColumn(c, localToWorld.GetAxis(c));
    }
    else if (valuesInWorld && !simulationInWorld)
    {
        // Scaling a column scales the world component before it is turned: with scale (2, 1, 1),
        // world (1, 0, 0) becomes twice the first axis of worldToLocal.
        for (int c = 0; c < 3; ++c)
            m.SetColumn(c, worldToLocal.GetAxis(c) * emitterScale[c]);
    }
    else if (simulationInWorld && valuesInWorld)
    {
        for (int c = 0; c < 3; ++c)
        {
            // Both are in world space, so nothing turns; the matrix is the emitter scale on the
            // diagonal.
            Vector3f column(0.0f, 0.0f, 0.0f);
            column[c] = emitterScale[c];
            m.SetColumn(c, column);
        }
    }
    return m;
}

MinMaxAABB TransformAABBByCornersWithoutTranslation(const MinMaxAABB& box, const Matrix4x4f& matrix)
{
    // Elements 12 to 14 hold the translation. With them cleared, an unrotated box from -1 to 1
    // stays there even if the matrix moves by 10, which suits extents such as velocities.
    Matrix4x4f turn = matrix;
    turn[12] = 0.0f;
    turn[13] = 0.0f;
    turn[14] = 0.0f;
    return Geometry::TransformAABBByCorners(box, turn);
}

void ClampMinMaxCurve(MinMaxCurve& curve, MinMaxCurveClamp clamp)
{
    // The starting range is the one Magnitude uses; the other cases replace just the ends that
    // differ.
    float lo = 0.0f;
    float hi = kMaxCurveMagnitude;
    switch (clamp)
    {
    case MinMaxCurveClamp::Magnitude:
        break;
    case MinMaxCurveClamp::SignedMagnitude:
        lo = -kMaxCurveMagnitude;
        break;
    case MinMaxCurveClamp::Angle:
        lo = -kMaxCurveAngle;
        hi = kMaxCurveAngle;
        break;
    case MinMaxCurveClamp::NonNegative:
        hi = std::numeric_limits<float>::infinity();
        break;
    // The floor is kMinPositiveSetting, not 0, and there is no upper limit.
    case MinMaxCurveClamp::Lifetime:
        lo = kMinPositiveSetting;
        hi = std::numeric_limits<float>::infinity();
        break;
    case MinMaxCurveClamp::UnitInterval:
        hi = 1.0f;
        break;
    }
    // Only the two scalars are limited, each on its own: UnitInterval turns a scalar of 3 and a
    // minimum of -1 into 1 and 0. A minimum above the scalar is not swapped, and the blend works
    // in either direction.
    curve.SetScalar(std::clamp(curve.GetScalar(), lo, hi));
    curve.SetMinScalar(std::clamp(curve.GetMinScalar(), lo, hi));
}
