/*
 * Runs the gathered wind and force-field sources over a particle range, scaled by the module's
 * multiplier. Update works out the matrices between simulation, world and field space, culls
 * spherical winds and fields against the system's world bounds, and hands the rest to the kernels.
 * Sources act in turn on the same velocities, so their order can change the result. ReleaseSources
 * must come after the last Update that reads the list, because it gives up the parameter blocks
 * the fields point to.
 */
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"

#include "Modules/ParticleSystem/Modules/ExternalForcesKernels.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"

#include <cmath>

namespace ExternalForcesModuleCpp
{
constexpr float kPi = 3.1415927f;
// About a third, bringing the sum of three cosines, -3 to 3, back to roughly -1 to 1.
constexpr float kPulseAverage = 0.333f;
constexpr float kSecondPulse = 0.375f;
constexpr float kThirdPulse = 0.05f;

// Drops the translation, which vectors must not receive; Update carries it separately for
// positions.
Matrix3x3f Upper3x3(const Matrix4x4f& m)
{
    Matrix3x3f out;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            out.Get(row, column) = m.Get(row, column);
    return out;
}

using FieldKernel = void (*)(ParticleSystemParticles&, size_t, size_t, const ForceFieldSpaces&,
                             const ParticleForceFieldParameters&, const float*, const MinMaxCurve&);
// Indexed by source.kind, so the order must follow the values of ParticleForceFieldShape.
constexpr FieldKernel kFieldKernels[] = {&ApplyForceFieldSphere, &ApplyForceFieldHemisphere, &ApplyForceFieldCylinder,
                                         &ApplyForceFieldBox};
} // namespace ExternalForcesModuleCpp

// An axis on which the centre lies within the box adds 0. For a box of extent 1 at the origin and
// a centre at (4, 0, 0), d is (3, 0, 0): radius 3 fails as 9 > 9, radius 3.5 passes.
bool IntersectAABBSphere(const AABB& box, const Vector3f& centre, float radius)
{
    Vector3f d;
    for (int c = 0; c < 3; ++c)
        d[c] = std::max(std::fabs(centre[c] - box.m_Center[c]) - box.m_Extent[c], 0.0f);
    return radius * radius > Dot(d, d);
}

// At time 0 the cosines are all 1, so main 2 with magnitude 0.5 gives 2 * (1 + 0.5 * 0.999) =
// 2.999. The pattern repeats once time * frequency has advanced by 80.
float PulsedWindStrength(float main, float magnitude, float frequency, float time)
{
    using namespace ExternalForcesModuleCpp;
    const float a = time * kPi * frequency;
    return main * (1.0f + magnitude * ((std::cos(a) + std::cos(kSecondPulse * a) + std::cos(kThirdPulse * a)) *
                                       kPulseAverage));
}

ExternalForcesModule::ExternalForcesModule(MemLabelId label) : multiplierCurve(kMemParticles), influenceList(label)
{
    Reset();
}

void ExternalForcesModule::Reset()
{
    SetEnabled(false);
    multiplierCurve.Reset(MinMaxCurveState::Constant, 1.0f);
    influenceFilter = static_cast<int32_t>(ExternalForcesInfluence::LayerMask);
    influenceMask.m_Bits = ParticleInfluenceMask::kEveryLayer;
    influenceList.resize_uninitialized(0);
}

void ExternalForcesModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                  const dynamic_array<ExternalForceSource>& sources, ParticleSystemParticles& particles,
                                  size_t from, size_t to, const float* deltaTimes) const
{
    using namespace ExternalForcesModuleCpp;
    if (multiplierCurve.GetScalar() <= 0.0f || from >= to)
        return;
    // World simulation already holds positions in world space, so both matrices are the identity;
    // other settings go through the system's own transform.
    const bool inWorld = settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    const Matrix4x4f systemToWorld = inWorld ? Matrix4x4f::Identity : state.localToWorld;
    const Matrix4x4f worldToSystem = inWorld ? Matrix4x4f::Identity : state.worldToLocal;
    AABB bounds;
    ParticleSystem::GetWorldBounds(settings, state, bounds.m_Center, bounds.m_Extent);
    for (const ExternalForceSource& source : sources)
    {
        const Vector3f position = source.localToWorld.GetPosition();
        if (source.kind == ExternalForceSource::kWind)
        {
            // The wind blows along the source's local z axis, turned into the simulation space as
            // a vector without translation.
            const Vector3f direction = worldToSystem.MultiplyVector3(source.localToWorld.GetAxis(2));
            // Directional wind reaches everywhere and is not culled. A mode that is neither
            // directional nor spherical does nothing.
            if (source.windMode == static_cast<int16_t>(ExternalForcesWindMode::Directional))
                ApplyDirectionalWind(particles, from, to, direction, source.windStrength, deltaTimes, multiplierCurve);
            else if (source.windMode == static_cast<int16_t>(ExternalForcesWindMode::Spherical) &&
                     IntersectAABBSphere(bounds, position, source.windRadius))
                ApplySphericalWind(particles, from, to, worldToSystem.MultiplyPoint3(position), source.windStrength,
                                   deltaTimes, multiplierCurve, source.windRadius);
            continue;
        }
        // The kind indexes the kernel table and the block is dereferenced below, so both are
        // checked first.
        if (source.kind < 0 || source.kind > static_cast<int16_t>(ParticleForceFieldShape::Box) ||
            source.parameters == nullptr)
            continue;
        const ParticleForceFieldParameters& field = *source.parameters;
        const Matrix4x4f& m = source.localToWorld;
        // The cull radius follows the longest axis: scales 1, 3 and 2 with rangeEnd 5 give 15.
        const float scale = std::max(Magnitude(m.GetAxis(0)), std::max(Magnitude(m.GetAxis(1)), Magnitude(m.GetAxis(2))));
        if (!IntersectAABBSphere(bounds, position, field.rangeEnd * scale))
            continue;
        Matrix4x4f fieldFromWorld;
        // A transform flattened on one axis has no inverse. The zero matrix then puts each
        // particle at the field's origin, at distance 0.
        if (!InvertAffineMatrix(m, &fieldFromWorld))
            for (float& value : fieldFromWorld.m_Data)
                value = 0.0f;
        Matrix4x4f particleToField;
        // The right-hand matrix acts first: simulation to world, then world to field.
        MultiplyMatrices4x4(fieldFromWorld, systemToWorld, &particleToField);
        Matrix4x4f fieldToParticle;
        MultiplyMatrices4x4(worldToSystem, m, &fieldToParticle);
        ForceFieldSpaces spaces;
        spaces.particleToField = Upper3x3(particleToField);
        spaces.particleToFieldTranslation = particleToField.GetPosition();
        spaces.fieldToParticle = Upper3x3(fieldToParticle);
        kFieldKernels[source.kind](particles, from, to, spaces, field, deltaTimes, multiplierCurve);
    }
}

// Winds hold no reference and are passed over. Emptying the list afterwards keeps a second call
// from releasing the same blocks again.
void ExternalForcesModule::ReleaseSources(dynamic_array<ExternalForceSource>& sources)
{
    for (ExternalForceSource& source : sources)
        if (source.kind != ExternalForceSource::kWind)
            ParticleForceFieldParameters::Release(source.parameters);
    sources.clear_dealloc();
}
