/*
 * Adds wind and force-field effects to particle velocities over an index range, four particles at
 * a time. The wind functions add their push straight onto the stored velocity, while the four
 * field entry points instantiate one shared template, so the shape is settled at compile time.
 * That template moves positions into field space, tests them against the shape, turns distance
 * into a curve time from 0 to 1, then runs direction, gravity, orbit, vector field and drag on a
 * local velocity copy. The order matters: orbit, vector field and drag read the velocity the
 * earlier stages left.
 */
#include "Modules/ParticleSystem/Modules/ExternalForcesKernels.h"

#include "Modules/ParticleSystem/Modules/ParticleRandomOutputs.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSinCos.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/FastReciprocal.h"

#include <algorithm>
#include <cmath>

namespace ExternalForcesKernelsCpp
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
// In radians: a tilt range at or below this on both axes skips the tilt for the whole call.
constexpr float kTiltOn = 1e-6f;
// Compared with a squared length, so vectors shorter than about 1e-15 count as having no
// direction.
constexpr float kDegenerate = 1e-30f;
constexpr float kStill = 1e-15f;
constexpr float kTurnsPerRadian = 0.15915494f;
constexpr size_t kLanes = 4;

// Takes the squared length, not the length: 25 gives 25 * (1 / 5) = 5. Zero is answered apart
// because its reciprocal root is not finite.
float Length(float q)
{
    return q == 0.0f ? 0.0f : q * ReciprocalSqrtNewton(q);
}

// A NaN length fails the comparison too, so the result is then the zero vector rather than NaN.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float q = Dot(v, v);
    return q > kDegenerate ? v * ReciprocalSqrtNewton(q) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Velocity(const ParticleSystemParticles& p, size_t i)
{
    return Vector3f(p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]);
}

void SetVelocity(ParticleSystemParticles& p, size_t i, const Vector3f& v)
{
    p.velocity[0][i] = v.x;
    p.velocity[1][i] = v.y;
    p.velocity[2][i] = v.z;
}

float Draw(const ParticleSystemParticles& p, size_t i, uint32_t perUse)
{
    return ParticleRandom01(p.randomSeed[i], perUse);
}

// The tilt of one particle's field frame: R = Rx(A) Rz(B), by rows.
struct Tilt
{
    Vector3f rows[3];
    Vector3f Apply(const Vector3f& v) const { return Vector3f(Dot(rows[0], v), Dot(rows[1], v), Dot(rows[2], v)); }
    // The rows are orthonormal, so the transpose is the inverse and undoes Apply.
    Vector3f ApplyTransposed(const Vector3f& v) const { return rows[0] * v.x + rows[1] * v.y + rows[2] * v.z; }
};

// Angles are in radians and are turned into whole turns for ParticleSinCos, so pi / 2 is passed as
// 0.25. Rz acts first, then Rx: with a = 0 and b = pi / 2 the x axis (1, 0, 0) becomes (0, 1, 0).
Tilt MakeTilt(float a, float b)
{
    const ParticleSinCosResult x = ParticleSinCos(a * kTurnsPerRadian);
    const ParticleSinCosResult z = ParticleSinCos(b * kTurnsPerRadian);
    Tilt tilt;
    tilt.rows[0] = Vector3f(z.cosine, -z.sine, 0.0f);
    tilt.rows[1] = Vector3f(x.cosine * z.sine, x.cosine * z.cosine, -x.sine);
    tilt.rows[2] = Vector3f(x.sine * z.sine, x.sine * z.cosine, x.cosine);
    return tilt;
}

// The size drag scales by: the current size when kept, else the start size; the largest axis in 3D.
float DragSize(const ParticleSystemParticles& p, size_t i)
{
    const dynamic_array<float>* sizes = p.usesCurrentSize ? p.currentSize : p.startSize;
    // Only axis 0 is read without 3D sizes. With them, sizes 1, 3 and 2 give 3.
    if (!p.usesSize3D)
        return sizes[0][i];
    return std::max(sizes[0][i], std::max(sizes[1][i], sizes[2][i]));
}

// The multipliers of one group's lanes; the curve's mode is read once for the group.
void GroupMultipliers(const MinMaxCurve& multiplier, const ParticleSystemParticles& particles, size_t block,
                      size_t lanes, float out[kLanes])
{
    if (multiplier.GetState() == MinMaxCurveState::Constant)
    {
        // A constant fills all four entries even for a short group; the curve branch below fills
        // only the first `lanes`, so callers must not read past that count.
        for (size_t lane = 0; lane < kLanes; ++lane)
            out[lane] = multiplier.GetScalar();
        return;
    }
    // Age is held as a percentage, so an age of 25 evaluates the curve at 0.25.
    for (size_t lane = 0; lane < lanes; ++lane)
        out[lane] = multiplier.Evaluate(particles.age[block + lane] * 0.01f,
                                        ParticleRandom01(particles.randomSeed[block + lane],
                                                         ExternalForcesRandom::kMultiplier));
}

// What every shape shares, the distance and exclusion fixed per call by Shape. Each group of four
// computes every stage for all its lanes and writes back only the lanes inside the range, so an outside
// lane keeps its velocity bit for bit; a group with no lane inside is left after the distance test. The
// lanes of a group past the range's end (its last group) are not read.
template <ParticleForceFieldShape Shape>
void ApplyForceField(ParticleSystemParticles& particles, size_t from, size_t to, const ForceFieldSpaces& spaces,
                     const ParticleForceFieldParameters& field, const float* deltaTimes, const MinMaxCurve& multiplier)
{
    using namespace ExternalForcesRandom;
    // Leaves before the reciprocal and the divisions by rangeEnd below.
    if (field.rangeEnd == 0.0f)
        return;
    // If the clamp puts `to` at or below `from`, the loop does not run, so the unsigned `to -
    // block` inside it cannot wrap.
    to = std::min(to, particles.Count());
    const float invEnd = ReciprocalNewton(field.rangeEnd);
    // These factors map distance to curve time, 0 at rangeStart and 1 at rangeEnd. With a range of
    // 2 to 10, startOverEnd is 0.2 and rangeScale 1.25, so a distance of 6 gives (0.6 - 0.2) *
    // 1.25 = 0.5.
    const float startOverEnd = field.rangeStart / field.rangeEnd;
    const float rangeScale = field.rangeEnd / (field.rangeEnd - field.rangeStart);
    // The pivot is a fraction of the way through the range: 0.25 in a range of 2 to 10 lies at
    // distance 4.
    const float pivotDistance = field.rangeStart + (field.rangeEnd - field.rangeStart) * field.gravityPivot;
    // randomTilt is a fraction of a full turn. The draws are centred on zero later, so 0.5 spreads
    // the tilt over a quarter turn to either side.
    const float tiltX = field.randomTilt[0] * kTwoPi;
    const float tiltZ = field.randomTilt[1] * kTwoPi;
    const bool tilted = tiltX > kTiltOn || tiltZ > kTiltOn;
    // A stage whose scalar fails its test here is skipped for the whole call, before any draw or
    // curve evaluation. One non-zero axis is enough to run direction for all three.
    const bool direction = field.directionX.GetScalar() != 0.0f || field.directionY.GetScalar() != 0.0f ||
                           field.directionZ.GetScalar() != 0.0f;
    const bool gravity = field.gravityStrength.GetScalar() != 0.0f;
    // Orbit needs both a speed and a pull, since a zero pull would leave the velocity as it was.
    // The vector field below also needs samples, and its pull must be positive, not just non-zero.
    const bool orbit = field.orbitSpeed.GetScalar() != 0.0f && field.orbitPull.GetScalar() != 0.0f;
    const bool vectorField = !field.vectorFieldSamples.empty() && field.vectorFieldPull.GetScalar() > 0.0f;
    const bool drag = field.drag.GetScalar() != 0.0f;
    const Matrix3x3f& toField = spaces.particleToField;
    const Matrix3x3f& toParticle = spaces.fieldToParticle;

    for (size_t block = from; block < to; block += kLanes)
    {
        const size_t lanes = std::min(kLanes, to - block);
        Vector3f p[kLanes];
        Tilt tilt[kLanes];
        float d[kLanes] = {};
        bool inside[kLanes] = {};
        bool anyInside = false;
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            const size_t i = block + lane;
            p[lane] = toField.MultiplyVector3(
                          Vector3f(particles.position[0][i], particles.position[1][i], particles.position[2][i])) +
                      spaces.particleToFieldTranslation;
            // The angles depend on the particle's seed and the field's randomTilt alone, so a
            // particle keeps its tilt from one call to the next while those stay unchanged.
            if (tilted)
            {
                tilt[lane] =
                    MakeTilt((Draw(particles, i, kTiltX) - 0.5f) * tiltX, (Draw(particles, i, kTiltZ) - 0.5f) * tiltZ);
                p[lane] = tilt[lane].Apply(p[lane]);
            }
            const Vector3f& q = p[lane];
            bool excluded = false;
            if constexpr (Shape == ParticleForceFieldShape::Sphere || Shape == ParticleForceFieldShape::Hemisphere)
                d[lane] = Length(q.x * q.x + q.y * q.y + q.z * q.z);
            if constexpr (Shape == ParticleForceFieldShape::Hemisphere)
                excluded = q.y < 0.0f;
            // Distance is measured from the y axis, and the caps cut the height. The cap test is
            // exclusive: with a length of 4, a particle at y = 2 is already outside.
            if constexpr (Shape == ParticleForceFieldShape::Cylinder)
            {
                d[lane] = Length(q.x * q.x + q.z * q.z);
                excluded = std::fabs(q.y) >= field.cylinderLength * 0.5f;
            }
            // The largest axis distance makes the range a cube with rangeEnd as its half extent;
            // (3, -5, 1) is at distance 5.
            if constexpr (Shape == ParticleForceFieldShape::Box)
                d[lane] = std::max(std::fabs(q.x), std::max(std::fabs(q.y), std::fabs(q.z)));
            // Both range ends count as inside. Rewriting this as positive comparisons would change
            // the outcome for a NaN distance, which passes here.
            inside[lane] = !(d[lane] > field.rangeEnd || field.rangeStart > d[lane] || excluded);
            anyInside = anyInside || inside[lane];
        }
        // Leaving here spares the multiplier and all stage curves for groups wholly out of reach.
        if (!anyInside)
            continue;
        float m[kLanes];
        GroupMultipliers(multiplier, particles, block, lanes, m);
        float t[kLanes];
        Vector3f velocity[kLanes];
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            // Lanes outside the range run through the curves as well, so the time is held within 0
            // and 1 for them. With a range of 2 to 10, distance 1 gives (0.1 - 0.2) * 1.25 =
            // -0.125, raised to 0.
            t[lane] = std::max((std::min(d[lane], field.rangeEnd) * invEnd - startOverEnd) * rangeScale, 0.0f);
            velocity[lane] = Velocity(particles, block + lane);
        }
        // A field-space vector built from p, back through the lane's tilt into the simulation space.
        auto toSimulation = [&](size_t lane, const Vector3f& v) {
            return toParticle.MultiplyVector3(tilted ? tilt[lane].ApplyTransposed(v) : v);
        };
        if (direction)
            for (size_t lane = 0; lane < lanes; ++lane)
            {
                float r[3];
                ParticleRandomOutputs(particles.randomSeed[block + lane], kDirection, r);
                const Vector3f force(field.directionX.Evaluate(t[lane], r[0]), field.directionY.Evaluate(t[lane], r[1]),
                                     field.directionZ.Evaluate(t[lane], r[2]));
                // The force goes through the field's matrix without the tilt, so a random tilt
                // changes which particles are reached but not the axes of this push. deltaTimes
                // starts at `from`, hence the index offset.
                velocity[lane] += toParticle.MultiplyVector3(force) * (deltaTimes[block + lane - from] * m[lane]);
            }
        if (gravity)
            for (size_t lane = 0; lane < lanes; ++lane)
            {
                const Vector3f& q = p[lane];
                // A cylinder pulls towards its axis rather than its centre, so the height is
                // dropped.
                const Vector3f outward = Shape == ParticleForceFieldShape::Cylinder ? Vector3f(q.x, 0.0f, q.z) : q;
                // Normalizing comes after the change of space, so the field's scale does not alter
                // the strength.
                const Vector3f n = NormalizedOrZero(toSimulation(lane, outward));
                const float g = m[lane] * field.gravityStrength.Evaluate(t[lane], Draw(particles, block + lane, kGravity));
                // Positive strength pushes outward below the pivot and inward from the pivot on,
                // drawing particles to that distance. No delta time enters, so g is a velocity
                // change per call.
                velocity[lane] += d[lane] < pivotDistance ? n * g : n * -g;
            }
        if (orbit)
            for (size_t lane = 0; lane < lanes; ++lane)
            {
                const size_t i = block + lane;
                // (z, 0, -x) is perpendicular to the position and lies in the field's xz plane:
                // (1, 0, 0) gives (0, 0, -1). On the y axis it is zero, so the target is zero and
                // the pull only slows the particle.
                const Vector3f e = NormalizedOrZero(toSimulation(lane, Vector3f(p[lane].z, 0.0f, -p[lane].x)));
                const Vector3f target = e * (m[lane] * field.orbitSpeed.Evaluate(t[lane], Draw(particles, i, kOrbitSpeed)));
                // The multiplier scales both the target and the pull: at 0.5, a speed of 4 and a
                // pull of 0.5 become 2 and 0.25. A weight of 0.25 then closes a quarter of the gap
                // to the target.
                const float w = m[lane] * field.orbitPull.Evaluate(t[lane], Draw(particles, i, kOrbitPull));
                velocity[lane] += (target - velocity[lane]) * w;
            }
        if (vectorField)
            for (size_t lane = 0; lane < lanes; ++lane)
            {
                // A position that is not a number passes every range test (its distance is NaN); it takes
                // the first cell rather than reaching the conversion to an integer.
                auto cell = [&](float c, int32_t size) {
                    // Maps -rangeEnd..rangeEnd onto 0..size. With rangeEnd 10 and size 8, c = 5
                    // gives 0.75 * 8 = 6, while c = 10 gives 8 and is clamped to the last cell, 7.
                    const float along = (c * (invEnd * 0.5f) + 0.5f) * static_cast<float>(size);
                    // Lanes outside the range arrive here too and may be far away; bounding the
                    // float first keeps the cast within what an int32_t holds.
                    const float bounded = along > -1.0f ? std::min(along, static_cast<float>(size)) : -1.0f;
                    return std::clamp(static_cast<int32_t>(bounded), 0, size - 1);
                };
                const size_t i = block + lane;
                const int32_t w = field.vectorFieldWidth;
                const int32_t h = field.vectorFieldHeight;
                // x runs fastest, then y, then z: in a grid 4 wide and 3 high, cell (1, 2, 1) is 1
                // + 4 * 2 + 12 * 1 = 21.
                const size_t index = static_cast<size_t>(cell(p[lane].x, w)) + static_cast<size_t>(w) * cell(p[lane].y, h) +
                                     static_cast<size_t>(w) * static_cast<size_t>(h) * cell(p[lane].z, field.vectorFieldDepth);
                // The dimensions may describe more cells than there are samples; such a lane skips
                // this stage only and still goes on to drag.
                if (index >= field.vectorFieldSamples.size())
                    continue;
                const ColorRGBAf& sample = field.vectorFieldSamples[index];
                // The cell was picked from the tilted position, but the sampled vector is not
                // turned back through the tilt.
                const Vector3f target = toParticle.MultiplyVector3(Vector3f(sample.r, sample.g, sample.b)) *
                                        field.vectorFieldSpeed.Evaluate(t[lane], Draw(particles, i, kVectorFieldSpeed));
                const float pull = m[lane] * field.vectorFieldPull.Evaluate(t[lane], Draw(particles, i, kVectorFieldPull));
                velocity[lane] += (target - velocity[lane]) * pull;
            }
        if (drag)
            for (size_t lane = 0; lane < lanes; ++lane)
            {
                const size_t i = block + lane;
                const Vector3f animated(particles.animatedVelocity[0][i], particles.animatedVelocity[1][i],
                                        particles.animatedVelocity[2][i]);
                // Drag works on the velocity the particle really moves with, animated part
                // included. That part is subtracted again at the end, so only the stored velocity
                // changes.
                const Vector3f total = velocity[lane] + animated;
                const float s2 = Dot(total, total);
                const float speed = Length(s2);
                float coefficient = field.drag.Evaluate(t[lane], Draw(particles, i, kDrag));
                if (field.multiplyDragByParticleSize)
                {
                    const float size = DragSize(particles, i);
                    // The area of a circle whose diameter is the size: size 2 gives 1 * 1 * pi.
                    coefficient *= (size * 0.5f) * (size * 0.5f * kPi);
                }
                if (field.multiplyDragByParticleVelocity)
                    coefficient *= s2;
                // Drag can stop a particle but not reverse it. Speed 5 with coefficient 10, a step
                // of 0.1 and multiplier 1 drops to 4; a coefficient of 60 would give -1 and is
                // held at 0.
                const float newSpeed = std::max(speed - m[lane] * (deltaTimes[i - from] * coefficient), 0.0f);
                const Vector3f dir = speed > kStill ? total / speed : Vector3f(0.0f, 0.0f, 0.0f);
                velocity[lane] = dir * newSpeed - animated;
            }
        for (size_t lane = 0; lane < lanes; ++lane)
            if (inside[lane])
                SetVelocity(particles, block + lane, velocity[lane]);
    }
}
} // namespace ExternalForcesKernelsCpp

// The direction is not normalized here, so its length scales the push as well. A step of 0.02,
// strength 5 and multiplier 0.5 add 0.05 times the direction.
void ApplyDirectionalWind(ParticleSystemParticles& particles, size_t from, size_t to, const Vector3f& direction,
                          float strength, const float* deltaTimes, const MinMaxCurve& multiplier)
{
    using namespace ExternalForcesKernelsCpp;
    to = std::min(to, particles.Count());
    for (size_t block = from; block < to; block += kLanes)
    {
        const size_t lanes = std::min(kLanes, to - block);
        float m[kLanes];
        GroupMultipliers(multiplier, particles, block, lanes, m);
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            const float s = deltaTimes[block + lane - from] * strength * m[lane];
            for (int c = 0; c < 3; ++c)
                particles.velocity[c][block + lane] += direction[c] * s;
        }
    }
}

void ApplySphericalWind(ParticleSystemParticles& particles, size_t from, size_t to, const Vector3f& centre,
                        float strength, const float* deltaTimes, const MinMaxCurve& multiplier, float radius)
{
    using namespace ExternalForcesKernelsCpp;
    to = std::min(to, particles.Count());
    // The radius must not be zero. Update calls this only after a strict sphere test, which a zero
    // radius fails.
    const float k = 1.0f / radius;
    for (size_t block = from; block < to; block += kLanes)
    {
        const size_t lanes = std::min(kLanes, to - block);
        float m[kLanes];
        GroupMultipliers(multiplier, particles, block, lanes, m);
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            const size_t i = block + lane;
            const Vector3f d =
                Vector3f(particles.position[0][i], particles.position[1][i], particles.position[2][i]) - centre;
            const float q = Dot(d, d);
            const Vector3f n = NormalizedOrZero(d);
            // Without the upper clamp a particle beyond the radius would be pulled in: at twice
            // the radius the fade would be 1 - 4 = -3. At half the radius it is 0.75. A particle
            // exactly at the centre has no direction and gets no push.
            const float f = std::clamp(Length(q) * k, 0.0f, 1.0f);
            const float s = deltaTimes[i - from] * strength;
            const float push = s * ((1.0f - f * f) * m[lane]);
            for (int c = 0; c < 3; ++c)
                particles.velocity[c][i] += n[c] * push;
        }
    }
}

// A plain function with the signature the other shapes share, so its address can stand in a table
// indexed by shape.
void ApplyForceFieldSphere(ParticleSystemParticles& particles, size_t from, size_t to, const ForceFieldSpaces& spaces,
                           const ParticleForceFieldParameters& field, const float* deltaTimes,
                           const MinMaxCurve& multiplier)
{
    ExternalForcesKernelsCpp::ApplyForceField<ParticleForceFieldShape::Sphere>(particles, from, to, spaces, field,
                                                                               deltaTimes, multiplier);
}

// Only the half with y at or above 0 in the field's tilted frame is affected.
void ApplyForceFieldHemisphere(ParticleSystemParticles& particles, size_t from, size_t to,
                               const ForceFieldSpaces& spaces, const ParticleForceFieldParameters& field,
                               const float* deltaTimes, const MinMaxCurve& multiplier)
{
    ExternalForcesKernelsCpp::ApplyForceField<ParticleForceFieldShape::Hemisphere>(particles, from, to, spaces, field,
                                                                                   deltaTimes, multiplier);
}

// Here rangeStart and rangeEnd are radii around the field's y axis.
void ApplyForceFieldCylinder(ParticleSystemParticles& particles, size_t from, size_t to, const ForceFieldSpaces& spaces,
                             const ParticleForceFieldParameters& field, const float* deltaTimes,
                             const MinMaxCurve& multiplier)
{
    ExternalForcesKernelsCpp::ApplyForceField<ParticleForceFieldShape::Cylinder>(particles, from, to, spaces, field,
                                                                                 deltaTimes, multiplier);
}

// rangeStart cuts out an inner cube in the same way that rangeEnd bounds the outer one.
void ApplyForceFieldBox(ParticleSystemParticles& particles, size_t from, size_t to, const ForceFieldSpaces& spaces,
                        const ParticleForceFieldParameters& field, const float* deltaTimes,
                        const MinMaxCurve& multiplier)
{
    ExternalForcesKernelsCpp::ApplyForceField<ParticleForceFieldShape::Box>(particles, from, to, spaces, field,
                                                                            deltaTimes, multiplier);
}
