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
constexpr float kTiltOn = 1e-6f;
constexpr float kDegenerate = 1e-30f;
constexpr float kStill = 1e-15f;
constexpr float kTurnsPerRadian = 0.15915494f;

float Length(float q)
{
    return q == 0.0f ? 0.0f : q * ReciprocalSqrtNewton(q);
}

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
    Vector3f ApplyTransposed(const Vector3f& v) const { return rows[0] * v.x + rows[1] * v.y + rows[2] * v.z; }
};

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
    if (!p.usesSize3D)
        return sizes[0][i];
    return std::max(sizes[0][i], std::max(sizes[1][i], sizes[2][i]));
}

// What every shape shares, the distance and exclusion fixed per call by Shape.
template <ParticleForceFieldShape Shape>
void ApplyForceField(ParticleSystemParticles& particles, size_t from, size_t to, const ForceFieldSpaces& spaces,
                     const ParticleForceFieldParameters& field, const float* deltaTimes, const MinMaxCurve& multiplier)
{
    using namespace ExternalForcesRandom;
    if (field.rangeEnd == 0.0f)
        return;
    to = std::min(to, particles.Count());
    const float invEnd = ReciprocalNewton(field.rangeEnd);
    const float startOverEnd = field.rangeStart / field.rangeEnd;
    const float rangeScale = field.rangeEnd / (field.rangeEnd - field.rangeStart);
    const float pivotDistance = field.rangeStart + (field.rangeEnd - field.rangeStart) * field.gravityPivot;
    const float tiltX = field.randomTilt[0] * kTwoPi;
    const float tiltZ = field.randomTilt[1] * kTwoPi;
    const bool tilted = tiltX > kTiltOn || tiltZ > kTiltOn;
    const bool direction = field.directionX.GetScalar() != 0.0f || field.directionY.GetScalar() != 0.0f ||
                           field.directionZ.GetScalar() != 0.0f;
    const bool gravity = field.gravityStrength.GetScalar() != 0.0f;
    const bool orbit = field.orbitSpeed.GetScalar() != 0.0f && field.orbitPull.GetScalar() != 0.0f;
    const bool vectorField = !field.vectorFieldSamples.empty() && field.vectorFieldPull.GetScalar() > 0.0f;
    const bool drag = field.drag.GetScalar() != 0.0f;
    const Matrix3x3f& toField = spaces.particleToField;
    const Matrix3x3f& toParticle = spaces.fieldToParticle;

    for (size_t i = from; i < to; ++i)
    {
        Vector3f p = toField.MultiplyVector3(
                         Vector3f(particles.position[0][i], particles.position[1][i], particles.position[2][i])) +
                     spaces.particleToFieldTranslation;
        Tilt tilt;
        if (tilted)
        {
            tilt = MakeTilt((Draw(particles, i, kTiltX) - 0.5f) * tiltX, (Draw(particles, i, kTiltZ) - 0.5f) * tiltZ);
            p = tilt.Apply(p);
        }
        float d = 0.0f;
        bool excluded = false;
        if constexpr (Shape == ParticleForceFieldShape::Sphere || Shape == ParticleForceFieldShape::Hemisphere)
            d = Length(p.x * p.x + p.y * p.y + p.z * p.z);
        if constexpr (Shape == ParticleForceFieldShape::Hemisphere)
            excluded = p.y < 0.0f;
        if constexpr (Shape == ParticleForceFieldShape::Cylinder)
        {
            d = Length(p.x * p.x + p.z * p.z);
            excluded = std::fabs(p.y) >= field.cylinderLength * 0.5f;
        }
        if constexpr (Shape == ParticleForceFieldShape::Box)
            d = std::max(std::fabs(p.x), std::max(std::fabs(p.y), std::fabs(p.z)));
        if (d > field.rangeEnd || field.rangeStart > d || excluded)
            continue;
        const float t = std::max((std::min(d, field.rangeEnd) * invEnd - startOverEnd) * rangeScale, 0.0f);
        const float m = ExternalForceMultiplier(multiplier, particles, i);
        const float dt = deltaTimes[i - from];
        // A field-space vector built from p, back through the tilt into the simulation space.
        auto toSimulation = [&](const Vector3f& v) {
            return toParticle.MultiplyVector3(tilted ? tilt.ApplyTransposed(v) : v);
        };
        Vector3f velocity = Velocity(particles, i);
        if (direction)
        {
            float r[3];
            ParticleRandomOutputs(particles.randomSeed[i], kDirection, r);
            const Vector3f force(field.directionX.Evaluate(t, r[0]), field.directionY.Evaluate(t, r[1]),
                                 field.directionZ.Evaluate(t, r[2]));
            velocity += toParticle.MultiplyVector3(force) * (dt * m);
        }
        if (gravity)
        {
            const Vector3f outward = Shape == ParticleForceFieldShape::Cylinder ? Vector3f(p.x, 0.0f, p.z) : p;
            const Vector3f n = NormalizedOrZero(toSimulation(outward));
            const float g = m * field.gravityStrength.Evaluate(t, Draw(particles, i, kGravity));
            velocity += d < pivotDistance ? n * g : n * -g;
        }
        if (orbit)
        {
            const Vector3f e = NormalizedOrZero(toSimulation(Vector3f(p.z, 0.0f, -p.x)));
            const Vector3f target = e * (m * field.orbitSpeed.Evaluate(t, Draw(particles, i, kOrbitSpeed)));
            const float w = m * field.orbitPull.Evaluate(t, Draw(particles, i, kOrbitPull));
            velocity += (target - velocity) * w;
        }
        if (vectorField)
        {
            auto cell = [&](float c, int32_t size) {
                const float along = (c * (invEnd * 0.5f) + 0.5f) * static_cast<float>(size);
                return std::clamp(static_cast<int32_t>(std::clamp(along, -1.0f, static_cast<float>(size))), 0, size - 1);
            };
            const int32_t w = field.vectorFieldWidth;
            const int32_t h = field.vectorFieldHeight;
            const size_t index = static_cast<size_t>(cell(p.x, w)) + static_cast<size_t>(w) * cell(p.y, h) +
                                 static_cast<size_t>(w) * static_cast<size_t>(h) * cell(p.z, field.vectorFieldDepth);
            if (index < field.vectorFieldSamples.size())
            {
                const ColorRGBAf& sample = field.vectorFieldSamples[index];
                const Vector3f target = toParticle.MultiplyVector3(Vector3f(sample.r, sample.g, sample.b)) *
                                        field.vectorFieldSpeed.Evaluate(t, Draw(particles, i, kVectorFieldSpeed));
                const float pull = m * field.vectorFieldPull.Evaluate(t, Draw(particles, i, kVectorFieldPull));
                velocity += (target - velocity) * pull;
            }
        }
        if (drag)
        {
            const Vector3f animated(particles.animatedVelocity[0][i], particles.animatedVelocity[1][i],
                                    particles.animatedVelocity[2][i]);
            const Vector3f total = velocity + animated;
            const float s2 = Dot(total, total);
            const float speed = Length(s2);
            float coefficient = field.drag.Evaluate(t, Draw(particles, i, kDrag));
            if (field.multiplyDragByParticleSize)
            {
                const float size = DragSize(particles, i);
                coefficient *= (size * 0.5f) * (size * 0.5f * kPi);
            }
            if (field.multiplyDragByParticleVelocity)
                coefficient *= s2;
            const float newSpeed = std::max(speed - m * (dt * coefficient), 0.0f);
            const Vector3f dir = speed > kStill ? total / speed : Vector3f(0.0f, 0.0f, 0.0f);
            velocity = dir * newSpeed - animated;
        }
        SetVelocity(particles, i, velocity);
    }
}
} // namespace ExternalForcesKernelsCpp

float ExternalForceMultiplier(const MinMaxCurve& multiplier, const ParticleSystemParticles& particles, size_t i)
{
    if (multiplier.GetState() == MinMaxCurveState::Constant)
        return multiplier.GetScalar();
    return multiplier.Evaluate(particles.age[i] * 0.01f,
                               ParticleRandom01(particles.randomSeed[i], ExternalForcesRandom::kMultiplier));
}

void ApplyDirectionalWind(ParticleSystemParticles& particles, size_t from, size_t to, const Vector3f& direction,
                          float strength, const float* deltaTimes, const MinMaxCurve& multiplier)
{
    to = std::min(to, particles.Count());
    for (size_t i = from; i < to; ++i)
    {
        const float s = deltaTimes[i - from] * strength * ExternalForceMultiplier(multiplier, particles, i);
        for (int c = 0; c < 3; ++c)
            particles.velocity[c][i] += direction[c] * s;
    }
}

void ApplySphericalWind(ParticleSystemParticles& particles, size_t from, size_t to, const Vector3f& centre,
                        float strength, const float* deltaTimes, const MinMaxCurve& multiplier, float radius)
{
    using namespace ExternalForcesKernelsCpp;
    to = std::min(to, particles.Count());
    const float k = 1.0f / radius;
    for (size_t i = from; i < to; ++i)
    {
        const Vector3f d =
            Vector3f(particles.position[0][i], particles.position[1][i], particles.position[2][i]) - centre;
        const float q = Dot(d, d);
        const Vector3f n = NormalizedOrZero(d);
        const float f = std::clamp(Length(q) * k, 0.0f, 1.0f);
        const float s = deltaTimes[i - from] * strength;
        const float push = s * ((1.0f - f * f) * ExternalForceMultiplier(multiplier, particles, i));
        for (int c = 0; c < 3; ++c)
            particles.velocity[c][i] += n[c] * push;
    }
}

void ApplyForceFieldSphere(ParticleSystemParticles& particles, size_t from, size_t to, const ForceFieldSpaces& spaces,
                           const ParticleForceFieldParameters& field, const float* deltaTimes,
                           const MinMaxCurve& multiplier)
{
    ExternalForcesKernelsCpp::ApplyForceField<ParticleForceFieldShape::Sphere>(particles, from, to, spaces, field,
                                                                               deltaTimes, multiplier);
}

void ApplyForceFieldHemisphere(ParticleSystemParticles& particles, size_t from, size_t to,
                               const ForceFieldSpaces& spaces, const ParticleForceFieldParameters& field,
                               const float* deltaTimes, const MinMaxCurve& multiplier)
{
    ExternalForcesKernelsCpp::ApplyForceField<ParticleForceFieldShape::Hemisphere>(particles, from, to, spaces, field,
                                                                                   deltaTimes, multiplier);
}

void ApplyForceFieldCylinder(ParticleSystemParticles& particles, size_t from, size_t to, const ForceFieldSpaces& spaces,
                             const ParticleForceFieldParameters& field, const float* deltaTimes,
                             const MinMaxCurve& multiplier)
{
    ExternalForcesKernelsCpp::ApplyForceField<ParticleForceFieldShape::Cylinder>(particles, from, to, spaces, field,
                                                                                 deltaTimes, multiplier);
}

void ApplyForceFieldBox(ParticleSystemParticles& particles, size_t from, size_t to, const ForceFieldSpaces& spaces,
                        const ParticleForceFieldParameters& field, const float* deltaTimes,
                        const MinMaxCurve& multiplier)
{
    ExternalForcesKernelsCpp::ApplyForceField<ParticleForceFieldShape::Box>(particles, from, to, spaces, field,
                                                                            deltaTimes, multiplier);
}
