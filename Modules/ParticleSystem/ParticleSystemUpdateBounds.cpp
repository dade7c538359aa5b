// Where the emitter is (its cached transform in the three scaling modes and the custom space) and
// where its particles are (their bounds with the size margin).
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleLanes4.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/QuaternionRotation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ParticleSystemUpdateBoundsCpp
{
// Compared with squared lengths, so it stands for a length of 1e-15. It guards the divisions by a
// length in this file.
constexpr float kSquaredLengthEpsilon = 1e-30f;
// The box of no particles around the emitter.
constexpr float kEmptyBoundsMargin = 1e-5f;
// A particle's size is its quad's side: half the diagonal reaches this far.
constexpr float kSizeToRadius = 0.71f;

// A zero quaternion has no direction to normalize and would yield values that are not numbers,
// which would spread into each matrix built from it.
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float lengthSquared = Dot(q, q);
    return lengthSquared > kSquaredLengthEpsilon ? q / std::sqrt(lengthSquared) : Quaternionf::Identity();
}

float LargestComponent(const Vector3f& v)
{
    return std::max({v.x, v.y, v.z});
}
} // namespace ParticleSystemUpdateBoundsCpp

// Falls back to the system's own transform when the custom one is not set or no longer resolves.
// In that case the source pointer is not written, so a caller must fill it beforehand.
ParticleSystemTransformSource ParticleSystem::GetSimulationSpaceTransform(Transform** source) const
{
    if (m_Settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::Custom))
    {
        if (Transform* custom = m_Settings.moveWithCustomTransform.Resolve())
        {
            if (source != nullptr)
                *source = custom;
            return ParticleSystemTransformSource::Custom;
        }
    }
    return ParticleSystemTransformSource::Own;
}

void ParticleSystem::UpdateTransform()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    Transform* own = GetGameObject().QueryTransform();
    if (own == nullptr)
        return;
    // Preset to the own transform, because GetSimulationSpaceTransform writes it just for a custom
    // space.
    Transform* source = own;
    const ParticleSystemTransformSource kind = GetSimulationSpaceTransform(&source);
    UpdateTransform(kind, *source, *own);
}

void ParticleSystem::UpdateTransform(ParticleSystemTransformSource kind, Transform& source, Transform& own)
{
    using namespace ParticleSystemUpdateBoundsCpp;
    ParticleSystemState& state = m_State;
    // A custom space changes where particles are simulated, not where they are born, so the
    // emitter is still the own transform there. A shape renderer replaces the emitter itself.
    Transform& emitter = kind == ParticleSystemTransformSource::ShapeRenderer ? source : own;
    const Vector3f position = emitter.GetPosition();
    const Quaternionf rotation = NormalizedOrIdentity(emitter.GetRotation());
    const auto scaling = static_cast<ParticleSystemScalingMode>(m_Settings.scalingMode);
    // Takes the transform's full matrix, so the scales of all its parents reach the particles.
    if (kind == ParticleSystemTransformSource::ShapeRenderer || scaling == ParticleSystemScalingMode::Hierarchy)
    {
        state.localToWorld = emitter.GetLocalToWorldMatrix();
        state.emitterScale = emitter.GetWorldScaleLossy();
    }
    else if (scaling == ParticleSystemScalingMode::Local)
    {
        // Uses the object's own scale and ignores that of its parents, so the matrix is rebuilt
        // from parts instead of being read from the transform.
        state.emitterScale = own.GetLocalScale();
        state.localToWorld.SetTRS(position, rotation, state.emitterScale);
    }
    else
    {
        // In the remaining mode the scale goes to the shape alone: the matrix carries none, and
        // the particles keep their size.
        state.emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
        state.shapeScale = emitter.GetWorldScaleLossy();
        state.localToWorld.SetTR(position, rotation);
    }
    state.emitterRotation = rotation;
    // Maps the emitter into the matrix's target space, which is the world unless the custom branch
    // below changes it.
    state.simulationMatrix = state.localToWorld;
    if (kind == ParticleSystemTransformSource::Custom)
    {
        // Copied first, since the next line overwrites localToWorld with the custom transform's
        // matrix.
        const Matrix4x4f emitterMatrix = state.localToWorld;
        state.localToWorld = source.GetLocalToWorldMatrix();
        Matrix4x4f customToWorldInverse;
        InvertAffineMatrix(state.localToWorld, &customToWorldInverse);
        // The inverse of the custom matrix times the emitter's gives the emitter as seen from the
        // custom space. With the custom transform at x = 10 and the emitter at x = 12, both
        // unrotated and unscaled, the result has its position at x = 2.
        state.simulationMatrix = customToWorldInverse;
        state.simulationMatrix *= emitterMatrix;
    }
    // Read by SpawnMatrix to turn a sub-emitter's frame at the parent particle.
    state.localRotationMatrix = QuaternionToMatrix3x3(NormalizedOrIdentity(source.GetLocalRotation()));
    // Has to follow the custom branch, which replaces localToWorld; inverted earlier, the pair
    // would no longer match.
    InvertAffineMatrix(state.localToWorld, &state.worldToLocal);
}

// Widens the bounds passed in rather than replacing them, so the caller must start them at an
// empty box or one that is to be kept.
void ParticleSystem::ParticleBounds(const ParticleSystemParticles& particles, const ParticleSystemRenderer* renderer,
                                    Vector3f& lo, Vector3f& hi)
{
    using namespace ParticleSystemUpdateBoundsCpp;
    const size_t count = particles.Count();
    auto widen = [&lo, &hi](float x, float y, float z) {
        lo = Vector3f(std::min(lo.x, x), std::min(lo.y, y), std::min(lo.z, z));
        hi = Vector3f(std::max(hi.x, x), std::max(hi.y, y), std::max(hi.z, z));
    };
    // Four running bounds a coordinate, one a lane, so that neighbouring particles' comparisons do not
    // wait on each other.
    for (int c = 0; c < 3; ++c)
    {
        const float* position = particles.position[c].data();
        // The incoming bounds are kept because the walk for zero bounds further down starts again
        // from them.
        const float low0 = lo[c];
        const float high0 = hi[c];
        Lanes4 lowLanes = Lanes4::Splat(low0);
        Lanes4 highLanes = Lanes4::Splat(high0);
        size_t i = 0;
        // Whole groups of four run here and the rest go through lane 0 below: of 10 particles, 0
        // to 7 are taken in two groups, then 8 and 9 singly.
        for (; i + 4 <= count; i += 4)
        {
            const Lanes4 at = Lanes4::Load(position + i);
            lowLanes = Lanes4::Min(lowLanes, at);
            highLanes = Lanes4::Max(highLanes, at);
        }
        float low[4], high[4];
        lowLanes.Store(low);
        highLanes.Store(high);
        for (; i < count; ++i)
        {
            low[0] = std::min(low[0], position[i]);
            high[0] = std::max(high[0], position[i]);
        }
        lo[c] = std::min(std::min(low[0], low[1]), std::min(low[2], low[3]));
        hi[c] = std::max(std::max(high[0], high[1]), std::max(high[2], high[3]));
        // Of a zero and a negative zero the walk in order keeps the first: a zero bound is taken in order.
        if (lo[c] == 0.0f || hi[c] == 0.0f)
        {
            // Repeats the coordinate particle by particle, from the same starting bounds, so that
            // the sign of a zero does not depend on how particles fell into lanes.
            float first = low0, last = high0;
            for (size_t k = 0; k < count; ++k)
            {
                first = std::min(first, position[k]);
                last = std::max(last, position[k]);
            }
            lo[c] = first;
            hi[c] = last;
        }
    }
    if (renderer == nullptr || renderer->GetRenderMode() != ParticleRenderMode::StretchedBillboard)
        return;
    // The tail of each stretched particle.
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f v(particles.velocity[0][i] + particles.animatedVelocity[0][i],
                         particles.velocity[1][i] + particles.animatedVelocity[1][i],
                         particles.velocity[2][i] + particles.animatedVelocity[2][i]);
        const float lengthSquared = SqrMagnitude(v);
        // A nearly still particle has no direction to stretch along, and dividing by its speed
        // would blow up. Its position is already in the box.
        if (lengthSquared <= kSquaredLengthEpsilon)
            continue;
        const float size = particles.startSize[0][i];
        // The factor multiplies the velocity, so the part from the size is divided by the speed to
        // make it a length. At speed 2, size 1, velocity scale 0.5 and length scale 3 it is 0.5 +
        // 3 / 2 = 2, which puts the tail 4 units behind: 1 from speed and 3 from size.
        const float factor = renderer->GetVelocityScale() + size * renderer->GetLengthScale() / std::sqrt(lengthSquared);
        widen(particles.position[0][i] - v.x * factor, particles.position[1][i] - v.y * factor,
              particles.position[2][i] - v.z * factor);
    }
}

// Bounds the system from its settings, without looking at a particle. Each part takes the longest
// possible life and the extremes of its curves, so the box may be larger than the particles fill.
// The results replace what lo and hi held.
void ParticleSystem::ProceduralBounds(const ParticleSystem& system, const ParticleSystemState& state, Vector3f& lo,
                                      Vector3f& hi)
{
    const ParticleSystemModules& modules = *system.m_Modules;
    const InitialModule& initial = modules.initialModule;
    const float lifetime = std::max(CurveValueBounds(initial.startLifetime).second, 0.0f);
    const auto [slowest, fastest] = CurveValueBounds(initial.startSpeed);
    // A negative start speed makes the shortest travel negative, which means backwards through the
    // emitter.
    const ShapeTravelRange travel{lifetime * slowest, lifetime * fastest};
    ShapeBounds box;
    if (modules.shapeModule.GetEnabled())
    {
        modules.shapeModule.CalculateBounds(box, state.emitterScale, travel);
    }
    else
    {
        // Born at the emitter, leaving along its z axis.
        box.min.z = std::min({0.0f, travel.shortest, travel.longest});
        // Zero is included because particles begin at the emitter. Speeds from -1 to 3 over a life
        // of 2 seconds give z from -2 to 6.
        box.max.z = std::max({0.0f, travel.shortest, travel.longest});
    }
    // Gravity over the longest life, for both ends of the modifier's range.
    const Vector3f gravity = initial.GetGravity();
    if (SqrMagnitude(gravity) > 0.0f)
    {
        // Distance fallen from rest, half of gravity times time squared: a life of 2 seconds gives
        // a factor of 2, so 9.81 becomes 19.62. It is turned into local space, where the box is
        // kept.
        const Vector3f pull = state.worldToLocal.MultiplyVector3(gravity) * (0.5f * lifetime * lifetime);
        const auto [weakest, strongest] = CurveValueBounds(initial.gravityModifier);
        const Vector3f a = pull * weakest;
        const Vector3f b = pull * strongest;
        // Both ends are compared with zero since the modifier may change sign, and since a young
        // particle has barely moved. Without the zero, a steady pull would shift the box off the
        // place of birth.
        box.min = box.min + Vector3f(std::min({0.0f, a.x, b.x}), std::min({0.0f, a.y, b.y}), std::min({0.0f, a.z, b.z}));
        box.max = box.max + Vector3f(std::max({0.0f, a.x, b.x}), std::max({0.0f, a.y, b.y}), std::max({0.0f, a.z, b.z}));
    }
    // What force and velocity over lifetime can add over the longest life, each way.
    const auto widen = [&box](const MinMaxAABB& by) {
        // Each side can move outwards but not inwards: a displacement whose minimum is positive
        // leaves the lower side where it was.
        box.min = Vector3f(std::min(box.min.x, box.min.x + by.m_Min.x), std::min(box.min.y, box.min.y + by.m_Min.y),
                           std::min(box.min.z, box.min.z + by.m_Min.z));
        box.max = Vector3f(std::max(box.max.x, box.max.x + by.m_Max.x), std::max(box.max.y, box.max.y + by.m_Max.y),
                           std::max(box.max.z, box.max.z + by.m_Max.z));
    };
    if (modules.forceModule.GetEnabled())
    {
        MinMaxAABB pushed;
        modules.forceModule.GetProceduralBounds(pushed, state.worldToLocal, lifetime);
        widen(pushed);
    }
    if (modules.velocityModule.GetEnabled())
    {
        MinMaxAABB carried;
        modules.velocityModule.DisplacementBounds(carried, state.worldToLocal, lifetime);
        widen(carried);
    }
    lo = box.min;
    hi = box.max;
}

void ParticleSystem::TrailBounds(const ParticleSystem& system, const ParticleSystemParticles& particles,
                                 const ParticleSystemState& state, bool worldSimulation, Vector3f& lo, Vector3f& hi)
{
    const TrailModule& trail = system.m_Modules->trailModule;
    if (!trail.RecordsParticleTrails() || !particles.usesTrails)
        return;
    // Points recorded in world space by a system simulating elsewhere are taken back into its space.
    const bool fromWorld = trail.worldSpace && !worldSimulation;
    const ParticleTrails& trails = particles.trails;
    // Trail storage may cover fewer particles than are alive, and the smaller number keeps the
    // index inside both.
    const size_t count = std::min(particles.Count(), trails.GetParticleCapacity());
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t points = trails.GetCount(i);
        if (points == 0)
            continue;
        // One point for each particle is tested, the one at the last index.
        Vector3f p = trails.Point(i, points - 1).position;
        if (fromWorld)
            p = state.worldToLocal.MultiplyPoint3(p);
        lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
}

void ParticleSystem::UpdateBounds(const ParticleSystem& system, ParticleSystemParticles& particles,
                                  ParticleSystemState& state, const ParticleSystemReadOnlyState& settings)
{
    using namespace ParticleSystemUpdateBoundsCpp;
    // Taken once, as nothing below adds or removes particles; the padding writes past this count
    // without changing it.
    const size_t count = particles.Count();
    const bool world = settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    // A system that could be rebuilt in closed form is bounded by where its settings let particles go; one whose
    // particles were touched from outside is bounded by the particles themselves.
    const bool procedural = state.proceduralSupported && !state.externallyModified;
    if (count == 0 && !procedural)
    {
        // The stored bounds are in simulation space. In world simulation the emitter must be
        // looked up, while elsewhere the box sits at the origin.
        const Vector3f center = world ? state.simulationMatrix.GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        const Vector3f margin(kEmptyBoundsMargin, kEmptyBoundsMargin, kEmptyBoundsMargin);
        state.boundsMin = center - margin;
        state.boundsMax = center + margin;
        // Leaves before the size margin is added, so an empty system keeps its tiny box whatever
        // its start size.
        return;
    }
    // The slots up to the next multiple of 4 repeat the last particle, so four-wide readers see real values.
    const size_t padded = count == 0 ? 0 : std::min(RoundUpParticles(count, 4), particles.Capacity());
    // With 6 particles and room for 8, slots 6 and 7 repeat particle 5. The padding stops at the
    // capacity, so a full array is not written past its end.
    for (size_t i = count; i < padded; ++i)
    {
        for (int c = 0; c < 3; ++c)
            particles.position[c].data()[i] = particles.position[c][count - 1];
        particles.startSize[0].data()[i] = particles.startSize[0][count - 1];
        particles.rotation[0].data()[i] = particles.rotation[0][count - 1];
        particles.age.data()[i] = particles.age[count - 1];
    }

    const ParticleSystemRenderer* renderer = system.FindRenderer();
    // Starts as an inverted box, so the first position replaces both bounds and no arbitrary
    // origin gets included.
    Vector3f lo(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                std::numeric_limits<float>::infinity());
    Vector3f hi = -lo;
    if (procedural)
        ProceduralBounds(system, state, lo, hi);
    else
    {
        ParticleBounds(particles, renderer, lo, hi);
        TrailBounds(system, particles, state, world, lo, hi);
    }

    const InitialModule& initial = system.m_Modules->initialModule;
    // Taken from the start size curves rather than from the particles, so it holds for the
    // procedural case as well.
    float margin = std::max(MaxCurveValue(initial.startSize), 0.0f);
    if (initial.size3D)
        margin = std::max({margin, MaxCurveValue(initial.startSizeY), MaxCurveValue(initial.startSizeZ)});
    // An inverted box means the renderer has no usable mesh bounds, and its extent would be
    // negative. The plain size is kept then.
    if (renderer != nullptr && renderer->GetRenderMode() == ParticleRenderMode::Mesh &&
        renderer->GetMeshBoundsMin().x <= renderer->GetMeshBoundsMax().x)
    {
        const Vector3f extent = renderer->GetMeshBoundsMax() - renderer->GetMeshBoundsMin();
        // A mesh is scaled by the particle's size, so its own dimensions multiply the margin: a
        // start size of 3 and a largest extent of 2 give 12.
        margin *= 2.0f * LargestComponent(extent);
    }
    // Sizes set from outside are not limited by the start size curves, so the larger of the two
    // counts.
    margin = std::max(margin, state.maxExternalSize);
    if (renderer != nullptr)
    {
        const Vector3f& pivot = renderer->GetPivot();
        const float largestPivot = std::max({std::fabs(pivot.x), std::fabs(pivot.y), std::fabs(pivot.z)});
        // The pivot is an offset in units of particle size: a margin of 2 and a pivot component of
        // 0.5 shift a particle by up to 1. The largest component is used on all axes, as the
        // particle may be turned any way. This uses the full size, before the reduction to a
        // radius below.
        const Vector3f grow(margin * largestPivot, margin * largestPivot, margin * largestPivot);
        lo = lo - grow;
        hi = hi + grow;
    }
    if (system.m_Modules->lightsModule.GetEnabled())
        margin *= system.m_Modules->lightsModule.BoundsSizeFactor();
    margin *= kSizeToRadius;
    // World bounds are not multiplied by localToWorld in GetWorldBounds, so the emitter's scale
    // has to enter here. In the other spaces it arrives through that matrix, and applying it here
    // as well would count it twice.
    if (world)
        margin *= LargestComponent(state.emitterScale);
    const Vector3f grow(margin, margin, margin);
    // Stored in simulation space. GetWorldBounds makes the conversion on reading.
    state.boundsMin = lo - grow;
    state.boundsMax = hi + grow;
}

void ParticleSystem::GetWorldBounds(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                    Vector3f& center, Vector3f& extents)
{
    // Corners at 2 and 6 along an axis give a centre of 4 and an extent of 2, so extents are half
    // sizes.
    center = (state.boundsMin + state.boundsMax) * 0.5f;
    extents = (state.boundsMax - state.boundsMin) * 0.5f;
    if (settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World))
        return;
    // The transformed box is again aligned to the axes, so for a rotated emitter it encloses the
    // turned box and can be larger than it.
    const AABB box = TransformAABB(AABB(center, extents), state.localToWorld);
    center = box.m_Center;
    extents = box.m_Extent;
}
