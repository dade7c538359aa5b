// The orbital, offset and radial stage of velocity over lifetime: one kernel instance for each of the
// 5 x 5 x 5 ways the orbital triple, the offset triple and the radial curve can be evaluated, chosen
// once per call, all sharing one geometry step.
#include "Modules/ParticleSystem/Modules/VelocityModule.h"

#include "Modules/ParticleSystem/ParticleSinCos.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleLanes4.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/FastReciprocal.h"
#include "Runtime/Math/Random/Rand.h"

#include <algorithm>
#include <cmath>

namespace VelocityModuleOrbitalCpp
{
// The [3][4] tables taken by ApplyOrbitalVelocity and the four compares in FourStepsEqual are
// written for this width, so it cannot change on its own.
constexpr size_t kLanes = 4;
// A step at or below this gets an inverse of 0 instead of a huge or infinite one, so the
// displacement found for it is multiplied away.
constexpr float kMinStep = 1e-6f;
// Compared with a squared length, so it stands for a distance of 1e-15 from the offset centre;
// nearer than that there is no usable direction for the radial push.
constexpr float kMinRadialLengthSquared = 1e-30f;
constexpr float kMinSpeedModifier = 1e-9f;
// 1 / (2 pi). Speed times step is an angle in radians, while ParticleSinCos takes turns: a speed
// of 3.14159 over 0.5 s is 1.5708 radians, which becomes 0.25, a quarter turn.
constexpr float kTurnsPerRadian = 0.15915494f;

// Whether a kind's value depends on the particle's random draw (a general curve may be a pair).
template <OrbitalCurveKind Kind>
constexpr bool kReadsRandom = Kind == OrbitalCurveKind::TwoConstants || Kind == OrbitalCurveKind::TwoCurvesPolynomial ||
                              Kind == OrbitalCurveKind::General;

// A curve's value for one particle under the kind its group was given.
template <OrbitalCurveKind Kind> float Evaluate(const MinMaxCurve& curve, float t, float r)
{
    // Kind is a template argument, so the branch is settled at compile time and the particle loop
    // carries no mode test. t is the age as a fraction and r the particle's draw; kinds that need
    // neither ignore them. For two constants the result is a lerp: minimum 1, maximum 3 and r =
    // 0.25 give 1.5.
    if constexpr (Kind == OrbitalCurveKind::Constant)
        return curve.GetScalar();
    else if constexpr (Kind == OrbitalCurveKind::TwoConstants)
        return curve.GetMinScalar() + r * (curve.GetScalar() - curve.GetMinScalar());
    else if constexpr (Kind == OrbitalCurveKind::TwoCurvesPolynomial)
    {
        // The curve pointers are used unchecked here and in the single polynomial branch below.
        // That rests on SelectTripleKind, which picks a polynomial kind only when
        // IsPolynomialValid holds for all three curves of the group. No scalar is applied in these
        // branches, unlike the keyframe branch.
        const float lo = EvaluatePolynomial(curve.GetMinCurve()->polynomial, t);
        const float hi = EvaluatePolynomial(curve.GetMaxCurve()->polynomial, t);
        return lo + r * (hi - lo);
    }
    else if constexpr (Kind == OrbitalCurveKind::CurvePolynomial)
        return EvaluatePolynomial(curve.GetMaxCurve()->polynomial, t);
    else
    {
        const ParticleCurveData* maxCurve = curve.GetMaxCurve();
        // A curve without keyframe data counts as 0 rather than being dereferenced.
        const float hi = maxCurve != nullptr ? maxCurve->curve.Evaluate(t) * curve.GetScalar() : 0.0f;
        // Asked of this curve itself, because the group's kind was taken from the first curve's
        // mode alone and the others may differ. Outside two-curve mode r has no effect.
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
    // The generator is rebuilt from the particle's seed on each call, so a particle gets the same
    // three numbers at every step without storing them, and keeps its place between the two limits
    // for life. The unsigned sum may wrap, which is well defined. The draws go to x, y, z in that
    // order; changing the order would change the motion of existing effects.
    Rand random(static_cast<int32_t>(seed + constant));
    for (int c = 0; c < 3; ++c)
        out[c] = random.GetFloat();
}

// One call's curves, grouped the way the kernels evaluate them. The pointers do not own anything:
// they refer to the module's members and must not outlive it. Within a group the order is x, y, z,
// matching the rows of the orbital and offset tables.
struct OrbitalCurves
{
    const MinMaxCurve* orbital[3];
    const MinMaxCurve* offset[3];
    const MinMaxCurve* radial;
};

// The turn by three angles (z first, then x, then y) into kept, unless kept already holds it: the same
// angles give the same bits, so the turn is made once for a run of equal angles.
void KeepTurn(const float (&angles)[3], OrbitalTurn& kept)
{
    // The valid flag matters for a turn of zero: a fresh OrbitalTurn has zero angles but also an
    // all-zero matrix, so without the flag it would pass for a match and collapse the position
    // onto the centre instead of leaving it unturned. The compare is exact, so a reused matrix is
    // the one that would have been computed again.
    if (kept.valid && angles[0] == kept.angles[0] && angles[1] == kept.angles[1] && angles[2] == kept.angles[2])
        return;
    const ParticleSinCosResult ax = ParticleSinCos(angles[0]);
    const ParticleSinCosResult ay = ParticleSinCos(angles[1]);
    const ParticleSinCosResult az = ParticleSinCos(angles[2]);
    const float sx = ax.sine, cx = ax.cosine, sy = ay.sine, cy = ay.cosine, sz = az.sine, cz = az.cosine;
    // The product Ry * Rx * Rz, applied to column vectors, so z acts first. With only a quarter
    // turn about z (sz = 1, cz = 0) the rows are (0, -1, 0), (1, 0, 0), (0, 0, 1), and the point
    // (1, 0, 0) goes to (0, 1, 0).
    const float rows[3][3] = {{cy * cz + sx * sy * sz, sx * sy * cz - cy * sz, cx * sy},
                              {cx * sz, cx * cz, -sx},
                              {sx * cy * sz - sy * cz, sx * cy * cz + sy * sz, cx * cy}};
    // The angles are the key to the matrix, so both are replaced together; updating one alone
    // would let a later call reuse a wrong turn.
    std::copy(&angles[0], &angles[0] + 3, kept.angles);
    std::copy(&rows[0][0], &rows[0][0] + 9, &kept.rows[0][0]);
    kept.valid = true;
}

// A matrix's first three rows, each entry on all four lanes.
struct MatrixLanes
{
    explicit MatrixLanes(const Matrix4x4f& m)
    {
        // All 16 entries are copied so that data keeps the indices of m_Data, although the
        // products below read just the first three rows.
        for (int i = 0; i < 16; ++i)
            data[i] = Lanes4::Splat(m.m_Data[i]);
    }
    Vector3Lanes4 MultiplyPoint3(const Vector3Lanes4& v) const
    {
        // The data is laid out by columns: 0 to 2 is the x axis, 4 to 6 the y axis, 8 to 10 the z
        // axis and 12 to 14 the translation.
        return {data[0] * v.x + data[4] * v.y + data[8] * v.z + data[12],
                data[1] * v.x + data[5] * v.y + data[9] * v.z + data[13],
                data[2] * v.x + data[6] * v.y + data[10] * v.z + data[14]};
    }
    Vector3Lanes4 MultiplyVector3(const Vector3Lanes4& v) const
    {
        // No translation: this is for displacements, the difference of two points, from which a
        // translation cancels out.
        return {data[0] * v.x + data[4] * v.y + data[8] * v.z, data[1] * v.x + data[5] * v.y + data[9] * v.z,
                data[2] * v.x + data[6] * v.y + data[10] * v.z};
    }
    Lanes4 data[16];
};

// ConstantOrbits' body without radial speed for the four particles from `p`, which share one step and
// so one turn: one particle a lane, the same operations in the same order, so each gets the same bits.
template <bool LocalSpace>
void OrbitFourOfOneStep(float* const (&position)[3], float* const (&animated)[3], size_t p, const OrbitalTurn& kept,
                        const Vector3Lanes4& offset, const MatrixLanes& direction, const MatrixLanes& point,
                        float inverseStep)
{
    const float (&r)[3][3] = kept.rows;
    const Vector3Lanes4 at{Lanes4::Load(position[0] + p), Lanes4::Load(position[1] + p), Lanes4::Load(position[2] + p)};
    // The offset is subtracted after the move into local space, so the centre of the orbit is
    // given in local coordinates whatever the simulation space.
    const Vector3Lanes4 P = LocalSpace ? at - offset : point.MultiplyPoint3(at) - offset;
    const Vector3Lanes4 Q{Lanes4::Splat(r[0][0]) * P.x + Lanes4::Splat(r[0][1]) * P.y + Lanes4::Splat(r[0][2]) * P.z,
                          Lanes4::Splat(r[1][0]) * P.x + Lanes4::Splat(r[1][1]) * P.y + Lanes4::Splat(r[1][2]) * P.z,
                          Lanes4::Splat(r[2][0]) * P.x + Lanes4::Splat(r[2][1]) * P.y + Lanes4::Splat(r[2][2]) * P.z};
    // Q - P is the displacement itself. Both are measured from the same centre, so the offset does
    // not have to be added back before it is turned to the simulation's space.
    const Vector3Lanes4 V = LocalSpace ? Q - P : direction.MultiplyVector3(Q - P);
    const Lanes4 inverse = Lanes4::Splat(inverseStep);
    (Lanes4::Load(animated[0] + p) + V.x * inverse).Store(animated[0] + p);
    (Lanes4::Load(animated[1] + p) + V.y * inverse).Store(animated[1] + p);
    (Lanes4::Load(animated[2] + p) + V.z * inverse).Store(animated[2] + p);
}

// Whether the four steps from `steps` all equal `step`.
bool FourStepsEqual(const float* steps, float step)
{
    // Reads four entries, so the caller must first know that four remain. The compare is exact
    // because the four particles will share one matrix and one inverse step.
    return steps[0] == step && steps[1] == step && steps[2] == step && steps[3] == step;
}

// Constant orbits, offsets and radial speed without a speed modifier: every particle's turn depends on
// its step alone, so the whole range is one tight loop, four particles at a time where they share a step
// and no radial speed applies; in local space (both matrices the identity) without the two products.
template <bool LocalSpace>
void ConstantOrbits(const OrbitalCurves& curves, ParticleSystemParticles& particles, size_t first, size_t end,
                    const Matrix4x4f& direction, const Matrix4x4f& point, const float* deltaTimes)
{
    // Constant curves give the same value to each particle, so they are read once ahead of the
    // loop and neither age nor seed is looked at.
    const float orbital[3] = {curves.orbital[0]->GetScalar(), curves.orbital[1]->GetScalar(),
                              curves.orbital[2]->GetScalar()};
    const Vector3f offset(curves.offset[0]->GetScalar(), curves.offset[1]->GetScalar(), curves.offset[2]->GetScalar());
    const float radial = curves.radial->GetScalar();
    float* position[3] = {particles.position[0].data(), particles.position[1].data(), particles.position[2].data()};
    float* animated[3] = {particles.animatedVelocity[0].data(), particles.animatedVelocity[1].data(),
                          particles.animatedVelocity[2].data()};
    const MatrixLanes directionLanes(direction), pointLanes(point);
    const Vector3Lanes4 offsetLanes = Vector3Lanes4::Splat(offset.x, offset.y, offset.z);
    OrbitalTurn kept;
    float keptStep = 0.0f;
    float inverseStep = 0.0f;
    for (size_t p = first; p < end; ++p)
    {
        const float s = deltaTimes[p - first];
        // The matrix and inverseStep both depend on the step alone, so they are refreshed together
        // when it changes. The valid test covers the first particle, whose step could equal the
        // initial keptStep of 0 before any matrix exists.
        if (!kept.valid || s != keptStep)
        {
            const float angles[3] = {(s * orbital[0]) * kTurnsPerRadian, (s * orbital[1]) * kTurnsPerRadian,
                                     (s * orbital[2]) * kTurnsPerRadian};
            KeepTurn(angles, kept);
            keptStep = s;
            inverseStep = s > kMinStep ? 1.0f / s : 0.0f;
        }
        // The order of the tests matters: the count of remaining particles is checked before
        // FourStepsEqual reads four steps, or the last particles would read past the end of
        // deltaTimes. The radial test comes in because OrbitFourOfOneStep has no radial push.
        if (radial == 0.0f && end - p >= kLanes && FourStepsEqual(deltaTimes + (p - first), s))
        {
            OrbitFourOfOneStep<LocalSpace>(position, animated, p, kept, offsetLanes, directionLanes, pointLanes,
                                           inverseStep);
            // The loop's own increment adds the fourth: a group starting at 8 sets p to 11 here,
            // and the next pass starts at 12.
            p += kLanes - 1;
            continue;
        }
        // One particle at a time: for a remainder of fewer than four, for neighbours with
        // different steps, and whenever there is a radial speed.
        const float (&r)[3][3] = kept.rows;
        const Vector3f at(position[0][p], position[1][p], position[2][p]);
        const Vector3f P = LocalSpace ? at - offset : point.MultiplyPoint3(at) - offset;
        Vector3f Q(r[0][0] * P.x + r[0][1] * P.y + r[0][2] * P.z, r[1][0] * P.x + r[1][1] * P.y + r[1][2] * P.z,
                   r[2][0] * P.x + r[2][1] * P.y + r[2][2] * P.z);
        if (radial != 0.0f)
        {
            // The push is s * radial units along the line from the centre, taken after the turn.
            // With Q = (3, 4, 0), s = 0.5 and radial = 2 the distance to add is 1 and the length
            // is 5, so Q grows by a fifth to about (3.6, 4.8, 0), of length 6. A negative speed
            // pulls inwards.
            const float lengthSquared = Q.x * Q.x + Q.y * Q.y + Q.z * Q.z;
            if (lengthSquared > kMinRadialLengthSquared)
                Q = Q + Q * ((s * radial) * ReciprocalSqrtNewton(lengthSquared));
        }
        // Only the animated velocity is changed, never the position; the displacement reaches the
        // particle when its velocity is applied over the step.
        const Vector3f V = LocalSpace ? Q - P : direction.MultiplyVector3(Q - P);
        animated[0][p] += V.x * inverseStep;
        animated[1][p] += V.y * inverseStep;
        animated[2][p] += V.z * inverseStep;
    }
}

// ApplyOrbitalVelocity's work; in local space (both matrices the identity) without the two products.
template <bool LocalSpace>
void OrbitLanes(ParticleSystemParticles& particles, size_t index, size_t lanes, const Matrix4x4f& direction,
                const Matrix4x4f& point, const float* steps, const float* inverseSteps, const float (&orbital)[3][4],
                const float (&offsets)[3][4], const float* radial, OrbitalTurn& kept)
{
    for (size_t j = 0; j < lanes; ++j)
    {
        const size_t p = index + j;
        // The scale array is read only when the buffer uses it; otherwise the modifier is 1.
        const float modifier = particles.usesVelocityScale ? particles.velocityScale[p] : 1.0f;
        // The modifier stretches the time spent orbiting, so at 2 a particle turns twice as far
        // and is pushed twice as far radially in the same step.
        const float s = particles.usesVelocityScale ? steps[j] * modifier : steps[j];
        const float angles[3] = {(s * orbital[0][j]) * kTurnsPerRadian, (s * orbital[1][j]) * kTurnsPerRadian,
                                 (s * orbital[2][j]) * kTurnsPerRadian};
        // kept is shared by the lanes and, through the caller, by successive groups, so a run of
        // equal angles costs one set of sines and cosines. Different modifiers give different
        // angles and so a new turn.
        KeepTurn(angles, kept);
        const float (&r)[3][3] = kept.rows;
        const Vector3f position(particles.position[0][p], particles.position[1][p], particles.position[2][p]);
        const Vector3f offset(offsets[0][j], offsets[1][j], offsets[2][j]);
        const Vector3f P = LocalSpace ? position - offset : point.MultiplyPoint3(position) - offset;
        Vector3f Q(r[0][0] * P.x + r[0][1] * P.y + r[0][2] * P.z, r[1][0] * P.x + r[1][1] * P.y + r[1][2] * P.z,
                   r[2][0] * P.x + r[2][1] * P.y + r[2][2] * P.z);
        // No radial speed leaves Q as it is (Q + Q x 0).
        if (radial[j] != 0.0f)
        {
            const float lengthSquared = Q.x * Q.x + Q.y * Q.y + Q.z * Q.z;
            if (lengthSquared > kMinRadialLengthSquared)
                Q = Q + Q * ((s * radial[j]) * ReciprocalSqrtNewton(lengthSquared));
        }
        Vector3f V = LocalSpace ? Q - P : direction.MultiplyVector3(Q - P);
        // The modifier will multiply the whole velocity when the particle moves, but the
        // displacement already contains it through s, so it is divided out here. With a step of
        // 0.1 and a modifier of 2, a displacement D is stored as D / 2 * 10 = 5D, and the move
        // gives 5D * 2 * 0.1 = D. A modifier close to 0 cannot be divided out and adds nothing.
        if (particles.usesVelocityScale)
            V = std::fabs(modifier) > kMinSpeedModifier ? V / modifier : Vector3f(0.0f, 0.0f, 0.0f);
        // The inverse is that of the unscaled step, since the modifier has been dealt with
        // separately.
        particles.animatedVelocity[0][p] += V.x * inverseSteps[j];
        particles.animatedVelocity[1][p] += V.y * inverseSteps[j];
        particles.animatedVelocity[2][p] += V.z * inverseSteps[j];
    }
}

bool IsIdentity(const Matrix4x4f& matrix)
{
    // An exact compare: a matrix that differs from the identity by rounding alone takes the path
    // with the products, which is slower but still correct.
    return std::equal(matrix.m_Data, matrix.m_Data + 16, Matrix4x4f::Identity.m_Data);
}

template <OrbitalCurveKind OrbitalKind, OrbitalCurveKind OffsetKind, OrbitalCurveKind RadialKind>
void OrbitalVelocityKernel(const OrbitalCurves& curves, ParticleSystemParticles& particles, size_t first, size_t end,
                           const Matrix4x4f& direction, const Matrix4x4f& point, const float* deltaTimes)
{
    // Tested once per call, by value: a world simulation whose system sits at the origin,
    // unrotated and unscaled, also gets the shorter path.
    const bool localSpace = IsIdentity(direction) && IsIdentity(point);
    // With all three kinds constant, the per-particle evaluation can be skipped altogether. The
    // speed modifier is a run-time test because ConstantOrbits never reads velocityScale and would
    // orbit by the unscaled step.
    if constexpr (OrbitalKind == OrbitalCurveKind::Constant && OffsetKind == OrbitalCurveKind::Constant &&
                  RadialKind == OrbitalCurveKind::Constant)
        if (!particles.usesVelocityScale)
            return localSpace ? ConstantOrbits<true>(curves, particles, first, end, direction, point, deltaTimes)
                              : ConstantOrbits<false>(curves, particles, first, end, direction, point, deltaTimes);
    // Declared outside the loop so that a turn carries over from one group of four to the next.
    OrbitalTurn turn;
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
            // deltaTimes starts at the first particle of the range, while the particle arrays are
            // indexed from the start of the buffer.
            steps[j] = deltaTimes[p - first];
            // A correctly rounded reciprocal: a whole step of 1 s gives the displacement itself.
            inverseSteps[j] = steps[j] > kMinStep ? 1.0f / steps[j] : 0.0f;
            // Age is held as a percentage of the lifetime and the curves take a fraction: an age
            // of 25 gives t = 0.25.
            const float t = particles.age[p] * 0.01f;
            const uint32_t seed = particles.randomSeed[p];
            // Used by both triples in turn. If the offsets draw, they overwrite the orbital draws,
            // which have been consumed by then; if they do not, the old values remain but Evaluate
            // ignores them for such a kind.
            float r[3] = {};
            if constexpr (kReadsRandom<OrbitalKind>)
                Draws(seed, VelocityModuleRandom::kOrbital, r);
            for (int c = 0; c < 3; ++c)
                orbital[c][j] = Evaluate<OrbitalKind>(*curves.orbital[c], t, r[c]);
            if constexpr (kReadsRandom<OffsetKind>)
                Draws(seed, VelocityModuleRandom::kOffset, r);
            for (int c = 0; c < 3; ++c)
                offsets[c][j] = Evaluate<OffsetKind>(*curves.offset[c], t, r[c]);
            float radialRandom = 0.0f;
            // The radial stream has its own constant, so its draw does not depend on whether the
            // orbital or offset curves drew anything.
            if constexpr (kReadsRandom<RadialKind>)
                radialRandom = ParticleRandom01(seed, VelocityModuleRandom::kRadial);
            radial[j] = Evaluate<RadialKind>(*curves.radial, t, radialRandom);
        }
        // Choosing the instance here keeps the test for local space out of the per-particle loop.
        if (localSpace)
            OrbitLanes<true>(particles, index, lanes, direction, point, steps, inverseSteps, orbital, offsets, radial,
                             turn);
        else
            OrbitLanes<false>(particles, index, lanes, direction, point, steps, inverseSteps, orbital, offsets, radial,
                              turn);
    }
}

// The last of three nested choices. UpdateOrbital fixes the orbital kind, SelectOffsetKernel the
// offset kind, and this one the radial kind, each turning a run-time value into a template
// argument. A new OrbitalCurveKind needs a case in all three switches and a branch in Evaluate.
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
    // The offsets are classified as a triple of their own, so constant offsets stay cheap even
    // beside random orbital curves.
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
    // All three must have a polynomial because one kind serves the whole triple and its branch
    // dereferences the curves unchecked. If x and z have one and y does not, the three are
    // evaluated from their keyframes. The constant modes disregard this result.
    const bool allPolynomial =
        triple[0]->IsPolynomialValid() && triple[1]->IsPolynomialValid() && triple[2]->IsPolynomialValid();
    // The first curve's mode speaks for the group: with x constant, y and z are read through
    // GetScalar whatever their own mode.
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
    // Reached for a state outside the four cases; General is the kind that checks its pointers and
    // each curve's own state.
    return OrbitalCurveKind::General;
}

OrbitalCurveKind SelectRadialKind(const MinMaxCurve& radial)
{
    // The single curve stands in all three places, so the rules for a triple apply to it
    // unchanged.
    const MinMaxCurve* triple[3] = {&radial, &radial, &radial};
    return SelectTripleKind(triple);
}

void ApplyOrbitalVelocity(ParticleSystemParticles& particles, size_t index, size_t lanes, const Matrix4x4f& direction,
                          const Matrix4x4f& point, const float* steps, const float* inverseSteps,
                          const float (&orbital)[3][4], const float (&offsets)[3][4], const float* radial,
                          OrbitalTurn* turn)
{
    using namespace VelocityModuleOrbitalCpp;
    // Without a turn from the caller the reuse lasts for this call's lanes only. A caller that
    // passes one should keep it alive over successive calls to gain from it.
    OrbitalTurn local;
    // The general instance is used without testing the matrices, so identity matrices are
    // multiplied through here. lanes may be at most 4, the width of the orbital and offset tables.
    OrbitLanes<false>(particles, index, lanes, direction, point, steps, inverseSteps, orbital, offsets, radial,
                      turn != nullptr ? *turn : local);
}

void BuildOrbitalMatrices(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                          Matrix4x4f& direction, Matrix4x4f& point)
{
    if (settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World))
    {
        // The two matrices are used as a pair: positions go in through worldToLocal, and the
        // displacement comes back through localToWorld with its translation left out.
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
    // Pointers to this module's own curves, valid for the length of this call. The curves are read
    // while the kernels run, so they must not be changed meanwhile.
    const OrbitalCurves curves{{&orbitalX, &orbitalY, &orbitalZ}, {&orbitalOffsetX, &orbitalOffsetY, &orbitalOffsetZ},
                               &radial};
    // The kind is chosen once for the whole range, and the selected kernel does all the work
    // before returning.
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
