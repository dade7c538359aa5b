/*
 * Slows particles in up to two stages, working on the sum of velocity and animated velocity.
 * Update walks the range in blocks, puts curve times and damping shares into stack arrays and
 * hands them to LimitMagnitude or LimitAxes, then to ApplyDrag, which therefore sees velocities
 * that are already limited. The free helpers sum the velocities, write a new total back and
 * evaluate curves with random values taken from each particle's seed. The module's settings are
 * only read during an update; the particles' velocities are what changes.
 */
#include "Modules/ParticleSystem/Modules/ClampVelocityModule.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/FastReciprocal.h"
#include "Runtime/Math/Random/Rand.h"

#include <algorithm>
#include <cmath>

namespace ClampVelocityModuleCpp
{
// Block size of the stack arrays. They are declared four floats longer, which leaves room behind
// the last particle of a full block.
constexpr size_t kChunk = 256;
constexpr float kPi = 3.1415927f;
constexpr float kDampenStepsPerSecond = 30.0f;
// The square of kMinDragSpeed: both stages treat a speed of 1e-15 or less as having no direction.
constexpr float kMinDirectionSquared = 1e-30f;
constexpr float kMinDragSpeed = 1e-15f;

Vector3f SumVelocity(const ParticleSystemParticles& particles, size_t i)
{
    return Vector3f(particles.velocity[0][i] + particles.animatedVelocity[0][i],
                    particles.velocity[1][i] + particles.animatedVelocity[1][i],
                    particles.velocity[2][i] + particles.animatedVelocity[2][i]);
}

// velocity = total - animated velocity, so that their sum is total.
void StoreTotal(ParticleSystemParticles& particles, size_t i, const Vector3f& total)
{
    particles.velocity[0][i] = total.x - particles.animatedVelocity[0][i];
    particles.velocity[1][i] = total.y - particles.animatedVelocity[1][i];
    particles.velocity[2][i] = total.z - particles.animatedVelocity[2][i];
}

// m pulled from above toward limit by the share d; never raised.
float Limit(float m, float limit, float d)
{
    // With m = 10, limit = 4 and d = 0.5 the result is 7; d = 1 lands on the limit itself.
    return m > limit ? m + d * (limit - m) : m;
}

float Sign(float value)
{
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

// The case the three per-axis limits are evaluated in, chosen by "x": y and z follow it.
MinMaxCurveKernel AxesKernel(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    switch (x.GetState())
    {
    case MinMaxCurveState::Constant:
        return MinMaxCurveKernel::Constant;
    case MinMaxCurveState::TwoConstants:
        return MinMaxCurveKernel::TwoConstants;
    case MinMaxCurveState::TwoCurves:
    case MinMaxCurveState::Curve:
        break;
    }
    // One kernel runs on all three axes, so a single curve without a valid polynomial sends all of
    // them to the keyframe path.
    if (!x.IsPolynomialValid() || !y.IsPolynomialValid() || !z.IsPolynomialValid())
        return MinMaxCurveKernel::KeyframeCurves;
    return x.GetState() == MinMaxCurveState::TwoCurves ? MinMaxCurveKernel::TwoCurves : MinMaxCurveKernel::Curve;
}

// out[i] = the setting for particle from + i at times[i], with the first draw of its random use.
void EvaluateForParticles(const MinMaxCurve& curve, uint32_t randomUse, const ParticleSystemParticles& particles,
                          size_t from, size_t n, const float* times, float* out)
{
    // Zeroed so that the entries behind the last particle hold defined values.
    alignas(16) float randoms[kChunk + 4] = {};
    for (size_t i = 0; i < n; ++i)
        randoms[i] = ParticleRandom01(particles.randomSeed[from + i], randomUse);
    EvaluateMinMaxCurve4(curve, times, randoms, out, n);
}

float DragSize(const ParticleSystemParticles& particles, size_t i)
{
    // With per-axis sizes the largest axis counts, so a particle of size (1, 3, 2) drags as one of
    // size 3.
    const dynamic_array<float>* sizes = particles.usesCurrentSize ? particles.currentSize : particles.startSize;
    if (!particles.usesSize3D)
        return sizes[0][i];
    return std::max(sizes[0][i], std::max(sizes[1][i], sizes[2][i]));
}
} // namespace ClampVelocityModuleCpp

ClampVelocityModule::ClampVelocityModule(MemLabelId label)
    : x(label), y(label), z(label), magnitude(label), drag(label)
{
    // Reset does not touch the four limit curves, so they need their starting value here; the 1
    // given to drag is replaced by 0 in the Reset call below.
    for (MinMaxCurve* curve : {&x, &y, &z, &magnitude, &drag})
        curve->Reset(MinMaxCurveState::Constant, 1.0f);
    Reset();
}

void ClampVelocityModule::Reset()
{
    SetEnabled(false);
    drag.Reset(MinMaxCurveState::Constant, 0.0f);
    inWorldSpace = false;
    separateAxis = false;
    multiplyDragByParticleSize = true;
    multiplyDragByParticleVelocity = true;
    dampen = 0.0f;
}

bool ClampVelocityModule::DragNeedsSize() const
{
    return GetEnabled() && drag.GetScalar() != 0.0f && multiplyDragByParticleSize;
}

void ClampVelocityModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                 ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex,
                                 const float* deltaTimes) const
{
    using namespace ClampVelocityModuleCpp;
    // The caller's end may lie beyond the live particles; after this clamp an empty range leaves
    // at the check below.
    toIndex = std::min(toIndex, particles.Count());
    const bool limits = dampen > 0.0f;
    const bool drags = drag.GetScalar() != 0.0f;
    if (fromIndex >= toIndex || (!limits && !drags))
        return;
    alignas(16) float times[kChunk + 4];
    alignas(16) float damping[kChunk + 4];
    // Steps are mostly equal: the power is taken once per distinct step.
    float lastStep = -1.0f;
    // A placeholder: lastStep starts at -1, which no step of zero or more equals, so the first
    // particle computes the real share before this is read.
    float lastDamping = 0.0f;
    for (size_t from = fromIndex; from < toIndex; from += kChunk)
    {
        const size_t n = std::min(kChunk, toIndex - from);
        // Age counts to 100 over a lifetime while the curves take 0 to 1: age 25 is read at time
        // 0.25.
        for (size_t i = 0; i < n; ++i)
            times[i] = particles.age[from + i] * 0.01f;
        // The four entries after n are cleared, so an evaluation that reads past the last particle
        // finds zeros, not uninitialized stack or the previous block's times.
        std::fill(times + n, times + n + 4, 0.0f);
        // deltaTimes starts at fromIndex, not at particle 0, so the second block begins at
        // deltaTimes + 256.
        const float* steps = deltaTimes + (from - fromIndex);
        if (limits)
        {
            for (size_t i = 0; i < n; ++i)
            {
                if (steps[i] != lastStep)
                {
                    lastStep = steps[i];
                    // The exponent makes the damping independent of the step length. With dampen
                    // 0.5, a step of 1/30 s removes 0.5 of the excess; a step of 1/60 s removes
                    // about 0.293, and two of those leave 0.707 * 0.707 = 0.5 as well.
                    lastDamping = 1.0f - std::pow(1.0f - dampen, kDampenStepsPerSecond * lastStep);
                }
                damping[i] = lastDamping;
            }
            if (separateAxis)
                LimitAxes(settings, state, particles, from, n, times, damping);
            else
                LimitMagnitude(particles, from, n, times, damping);
        }
        if (drags)
            ApplyDrag(particles, from, n, times, steps);
    }
}

void ClampVelocityModule::LimitMagnitude(ParticleSystemParticles& particles, size_t from, size_t n,
                                         const float* times, const float* damping) const
{
    using namespace ClampVelocityModuleCpp;
    alignas(16) float limit[kChunk + 4];
    EvaluateForParticles(magnitude, ClampVelocityModuleRandom::kLimit, particles, from, n, times, limit);
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f v = SumVelocity(particles, from + i);
        const float squared = Dot(v, v);
        const float inverse = ReciprocalSqrtNewton(squared);
        // The zero test keeps a resting particle at speed 0 whatever the reciprocal root returns
        // for 0. For v = (6, 8, 0) the speed is 100 * 0.1 = 10; with limit 4 and damping 0.5 it
        // becomes 7, and the new total is about (4.2, 5.6, 0).
        const float speed = Limit(squared > 0.0f ? squared * inverse : 0.0f, limit[i], damping[i]);
        // Without a usable direction the new total is zero, so the stored velocity becomes the
        // negated animated velocity.
        const Vector3f direction = squared > kMinDirectionSquared ? v * inverse : Vector3f(0.0f, 0.0f, 0.0f);
        StoreTotal(particles, from + i, direction * speed);
    }
}

void ClampVelocityModule::LimitAxes(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                    ParticleSystemParticles& particles, size_t from, size_t n, const float* times,
                                    const float* damping) const
{
    using namespace ClampVelocityModuleCpp;
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    alignas(16) float randoms[3][kChunk + 4] = {};
    alignas(16) float limits[3][kChunk + 4];
    for (size_t i = 0; i < n; ++i)
    {
        // One generator per particle gives x, y and z successive draws, so the axes get separate
        // random values. The order of the draws decides which axis gets which value and must stay
        // fixed.
        Rand random(static_cast<int32_t>(particles.randomSeed[from + i] + ClampVelocityModuleRandom::kLimit));
        for (int axis = 0; axis < 3; ++axis)
            randoms[axis][i] = random.GetFloat();
    }
    const MinMaxCurveKernel kernel = AxesKernel(x, y, z);
    for (int axis = 0; axis < 3; ++axis)
        EvaluateMinMaxCurve4As(kernel, *curves[axis], times, randoms[axis], limits[axis], n);

    // The limits' space: velocities go into it (toLimits) and come back (back).
    const bool world = settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    // Conversion is needed only when the simulation and the limits use different spaces. Any
    // simulation space other than World is handled as local here.
    const bool convert = world != inWorldSpace;
    const Matrix4x4f& toLimits = world ? state.worldToLocal : state.localToWorld;
    const Matrix4x4f& back = world ? state.localToWorld : state.worldToLocal;
    for (size_t i = 0; i < n; ++i)
    {
        Vector3f v = SumVelocity(particles, from + i);
        if (convert)
            v = toLimits.MultiplyVector3(v);
        // The limit applies to the absolute value and the sign is put back afterwards: -10 with
        // limit 4 and damping 0.5 becomes -7.
        for (int axis = 0; axis < 3; ++axis)
            v[axis] = Limit(std::fabs(v[axis]), limits[axis][i], damping[i]) * Sign(v[axis]);
        const size_t p = from + i;
        Vector3f w(v.x - particles.animatedVelocity[0][p], v.y - particles.animatedVelocity[1][p],
                   v.z - particles.animatedVelocity[2][p]);
        if (convert)
            w = back.MultiplyVector3(w);
        particles.velocity[0][p] = w.x;
        particles.velocity[1][p] = w.y;
        particles.velocity[2][p] = w.z;
    }
}

void ClampVelocityModule::ApplyDrag(ParticleSystemParticles& particles, size_t from, size_t n, const float* times,
                                    const float* deltaTimes) const
{
    using namespace ClampVelocityModuleCpp;
    alignas(16) float coefficients[kChunk + 4];
    EvaluateForParticles(drag, ClampVelocityModuleRandom::kDrag, particles, from, n, times, coefficients);
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f v = SumVelocity(particles, from + i);
        const float squared = Dot(v, v);
        const float speed = squared > 0.0f ? squared * ReciprocalSqrtNewton(squared) : 0.0f;
        float d = coefficients[i];
        if (multiplyDragByParticleSize)
        {
            // Size is a diameter, so half of it is the radius and the drag grows with the area of
            // the circle the particle presents.
            const float radius = DragSize(particles, from + i) * 0.5f;
            d *= kPi * radius * radius;
        }
        if (multiplyDragByParticleVelocity)
            d *= squared;
        // The floor at 0 lets drag stop a particle but not reverse it. Coefficient 0.1, size 2 and
        // speed 3 give d = 0.1 * 3.1416 * 9 = 2.83 with both options on, so a step of 0.02 s
        // lowers the speed to about 2.94.
        const float slowed = std::max(speed - deltaTimes[i] * d, 0.0f);
        // The guard avoids dividing by a zero speed; such a particle gets a zero total.
        const Vector3f direction = speed > kMinDragSpeed ? v / speed : Vector3f(0.0f, 0.0f, 0.0f);
        StoreTotal(particles, from + i, direction * slowed);
    }
}
