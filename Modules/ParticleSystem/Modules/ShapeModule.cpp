/*
 * Holds the shape settings' defaults, the per-step state behind emission, and the estimate of the
 * region new particles can reach. CalculateBounds takes a box of birth positions and a box of
 * leaving directions, moves both through the shape's transform, and stretches the first by the
 * travel distance along the second. UpdateSpeedAccumulators advances the radius, arc and mesh
 * spawn positions step by step, and Reseed returns them to zero together with a new generator
 * state. Reset restores the settings and drops the resolved sources, but leaves the generator
 * alone.
 */
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/ParticleSinCos.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"

#include <cmath>
#include <limits>

namespace ShapeModuleCpp
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToTurns = 0.15915494f;
// Gives Circle and Edge some depth along the axes in which they are flat.
constexpr float kFlatHalfThickness = 0.1f;

Vector3f Multiply(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

// The box enclosing [min, max] after p -> columns * p + translation.
ShapeBounds EnclosingBox(const ShapeBounds& box, const Vector3f columns[3], const Vector3f& translation)
{
    // Moves the centre like a point, and sums the extents through the columns' absolute values,
    // which gives the tightest axis-aligned box without visiting eight corners. A quarter turn
    // about z takes extents (2, 1, 0) to (1, 2, 0). The absolute values also keep min below max
    // when a column is mirrored by a negative scale.
    const Vector3f center = (box.min + box.max) * 0.5f;
    const Vector3f extent = (box.max - box.min) * 0.5f;
    Vector3f movedCenter = translation;
    Vector3f movedExtent(0.0f, 0.0f, 0.0f);
    const float centerParts[3] = {center.x, center.y, center.z};
    const float extentParts[3] = {extent.x, extent.y, extent.z};
    for (int k = 0; k < 3; ++k)
    {
        movedCenter = movedCenter + columns[k] * centerParts[k];
        movedExtent = movedExtent + Vector3f(std::fabs(columns[k].x), std::fabs(columns[k].y),
                                             std::fabs(columns[k].z)) * extentParts[k];
    }
    return ShapeBounds{movedCenter - movedExtent, movedCenter + movedExtent};
}

// The box of birth positions before the shape's own scale, rotation and position. Arc and
// radiusThickness are not consulted, so a partial arc gets the box of the whole circle.
ShapeBounds ShapeExtent(const ShapeModule& module, ShapeType type, const Vector3f& sourceCenter,
                        const Vector3f& sourceExtents)
{
    const float r = module.radius.value;
    const float d = module.donutRadius;
    const float a = module.angle * kDegreesToRadians;
    switch (type)
    {
        case ShapeType::Sphere: return {Vector3f(-r, -r, -r), Vector3f(r, r, r)};
        case ShapeType::Hemisphere: return {Vector3f(-r, -r, 0.0f), Vector3f(r, r, r)};
        // A Cone is born on its base disc, hence no height here; ConeVolume below fills the body
        // as well.
        case ShapeType::Cone: return {Vector3f(-r, -r, 0.0f), Vector3f(r, r, 0.0f)};
        case ShapeType::ConeVolume:
        {
            // The far end is wider than the base: radius 1, length 5 and angle 25 give b = 1 + 5 x
            // 0.4226 = 3.113 and h = 5 x 0.9063 = 4.532.
            const float b = r + module.length * std::sin(a);
            const float h = module.length * std::cos(a);
            return {Vector3f(-b, -b, 0.0f), Vector3f(b, b, h)};
        }
        case ShapeType::Circle:
            return {Vector3f(-r, -r, -kFlatHalfThickness), Vector3f(r, r, kFlatHalfThickness)};
        case ShapeType::Edge:
            return {Vector3f(-r, -kFlatHalfThickness, -kFlatHalfThickness),
                    Vector3f(r, kFlatHalfThickness, kFlatHalfThickness)};
        // The radius runs to the middle of the tube and donutRadius is the tube's own: 1 and 0.2
        // reach 1.2 in x and y, 0.2 in z.
        case ShapeType::Donut: return {Vector3f(-(r + d), -(r + d), -d), Vector3f(r + d, r + d, d)};
        // Unit boxes: their real size comes from m_Scale, which the caller applies.
        case ShapeType::Box:
        case ShapeType::BoxShell:
        case ShapeType::BoxEdge: return {Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f)};
        case ShapeType::Rectangle: return {Vector3f(-0.5f, -0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f)};
        // Mesh and sprite types use the source's box, which shrinks to the origin while no source
        // is resolved.
        default: return {sourceCenter - sourceExtents, sourceCenter + sourceExtents};
    }
}

// The unit directions new particles leave along; `anyDirection` tells that a random direction can turn them anywhere.
ShapeBounds DirectionRange(const ShapeModule& module, ShapeType type, bool& anyDirection)
{
    // At 25 degrees the sideways part of a unit direction stays within 0.4226 of the axis.
    const float sine = std::sin(module.angle * kDegreesToRadians);
    const ShapeBounds cube{Vector3f(-1.0f, -1.0f, -1.0f), Vector3f(1.0f, 1.0f, 1.0f)};
    const ShapeBounds cone{Vector3f(-sine, -sine, 0.0f), Vector3f(sine, sine, 1.0f)};
    anyDirection = false;
    if (module.randomDirectionAmount > 0.0f)
    {
        if (type == ShapeType::Cone)
            return cone;
        anyDirection = true;
        return cube;
    }
    switch (type)
    {
        case ShapeType::Hemisphere: return {Vector3f(-1.0f, -1.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)};
        case ShapeType::Cone:
        case ShapeType::ConeVolume: return cone;
        case ShapeType::Box:
        case ShapeType::BoxShell:
        case ShapeType::BoxEdge:
        case ShapeType::Rectangle:
        case ShapeType::Sprite:
        // These leave along +z. The range starts at 0 instead of 1, so it also covers not moving
        // at all.
        case ShapeType::SpriteRenderer: return {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)};
        case ShapeType::Edge: return {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)};
        default: return cube;
    }
}
} // namespace ShapeModuleCpp

ShapeType UpgradedShapeType(ShapeType type)
{
    // Only the type changes here. A caller that converts stored settings must also set
    // radiusThickness to 0, as the transfer does, or the shell would become a filled shape.
    switch (type)
    {
        case ShapeType::SphereShell: return ShapeType::Sphere;
        case ShapeType::HemisphereShell: return ShapeType::Hemisphere;
        case ShapeType::ConeShell: return ShapeType::Cone;
        case ShapeType::ConeVolumeShell: return ShapeType::ConeVolume;
        case ShapeType::CircleEdge: return ShapeType::Circle;
        default: return type;
    }
}

void ShapeRotationColumns(const Vector3f& degrees, Vector3f columns[3])
{
    using namespace ShapeModuleCpp;
    // The quaternion needs half angles, and ParticleSinCos is given turns: 90 degrees becomes
    // 0.7854 radians, then 0.125 turns.
    constexpr float kHalfTurns = kDegreesToRadians * 0.5f;
    const ParticleSinCosResult hx = ParticleSinCos(degrees.x * kHalfTurns * kRadiansToTurns);
    const ParticleSinCosResult hy = ParticleSinCos(degrees.y * kHalfTurns * kRadiansToTurns);
    const ParticleSinCosResult hz = ParticleSinCos(degrees.z * kHalfTurns * kRadiansToTurns);
    const float cx = hx.cosine, sx = hx.sine, cy = hy.cosine, sy = hy.sine, cz = hz.cosine, sz = hz.sine;
    // The product of the three half-angle rotations, with z applied first, then x, then y.
    // Swapping the order changes the result as soon as two angles are nonzero.
    const float qx = cz * sx * cy + sy * cx * sz;
    const float qy = sy * cx * cz - sx * sz * cy;
    const float qz = cx * sz * cy - sy * cz * sx;
    const float qw = cx * cz * cy + sy * sx * sz;
    // The quaternion written out as matrix columns. For 90 degrees about z, qz = qw = 0.7071, and
    // the first column is (0, 1, 0): the x axis lands on y.
    columns[0] = Vector3f(1.0f - 2.0f * qy * qy - 2.0f * qz * qz, 2.0f * qx * qy + 2.0f * qw * qz,
                          2.0f * qx * qz - 2.0f * qw * qy);
    columns[1] = Vector3f(2.0f * qx * qy - 2.0f * qw * qz, 1.0f - 2.0f * qx * qx - 2.0f * qz * qz,
                          2.0f * qy * qz + 2.0f * qw * qx);
    columns[2] = Vector3f(2.0f * qx * qz + 2.0f * qw * qy, 2.0f * qy * qz - 2.0f * qw * qx,
                          1.0f - 2.0f * qx * qx - 2.0f * qy * qy);
}

MultiModeParameter::MultiModeParameter(MemLabelId label, bool storesValue, float minValue, float maxValue,
                                       float defaultValue)
    : speed(label), transferValue(storesValue), valueMin(minValue), valueMax(maxValue)
{
    Reset(defaultValue);
}

void MultiModeParameter::Reset(float defaultValue)
{
    // Taken as given, without clamping to valueMin and valueMax, so callers pass a value already
    // in range. Those limits and transferValue belong to the owner and stay as constructed.
    value = defaultValue;
    mode = MultiModeParameterMode::Random;
    spread = 0.0f;
    speed.Reset(MinMaxCurveState::Constant, 1.0f);
    // The valid flag has to follow the curve just written; a stale one would let evaluation pick a
    // polynomial form that does not match.
    speed.SetPolynomialValid(speed.RebuildOptimizedCurves());
}

ShapeModule::ShapeModule(MemLabelId label)
    : radius(label, true, kMinRadius, std::numeric_limits<float>::infinity(), 1.0f),
      arc(label, true, 0.0f, kMaxArc, kMaxArc),
      m_MeshSpawn(label, false, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), 0.0f)
{
    // Every lane starts where seed 0 puts the first.
    for (int lane = 0; lane < RandLanes::kLaneCount; ++lane)
        m_Random.SetLane(lane, Rand(0));
    // Comes after the lanes are set, because Reset does not touch the generator.
    Reset();
}

void ShapeModule::Reset()
{
    // Unlike the rotation modules, a shape starts enabled.
    SetEnabled(true);
    type = ShapeType::Cone;
    radius.Reset(1.0f);
    angle = 25.0f;
    length = 5.0f;
    radiusThickness = 1.0f;
    donutRadius = 0.2f;
    boxThickness = Vector3f(0.0f, 0.0f, 0.0f);
    arc.Reset(kMaxArc);
    m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    m_Rotation = Vector3f(0.0f, 0.0f, 0.0f);
    m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    placementMode = ShapePlacementMode::Vertex;
    m_MeshMaterialIndex = 0;
    m_MeshNormalOffset = 0.0f;
    m_UseMeshMaterialIndex = false;
    m_UseMeshColors = true;
    m_MeshSpawn.Reset(0.0f);
    m_TextureClipChannel = TextureClipChannel::Alpha;
    m_TextureClipThreshold = 0.0f;
    m_TextureColorAffectsParticles = true;
    m_TextureAlphaAffectsParticles = true;
    m_TextureBilinearFiltering = false;
    m_TextureUVChannel = 0;
    randomDirectionAmount = 0.0f;
    sphericalDirectionAmount = 0.0f;
    randomPositionAmount = 0.0f;
    alignToDirection = false;

    m_RadiusSpeed = {};
    m_ArcSpeed = {};
    m_MeshSpawnSpeed = {};
    m_EmittedParticleCount = 0;
    m_SourceCenter = Vector3f(0.0f, 0.0f, 0.0f);
    m_SourceExtents = Vector3f(0.0f, 0.0f, 0.0f);
    // Leaves the mesh's user list while the pointer is dropped, so the mesh stops reporting
    // changes to this module. The object references themselves stay, and the sources can be
    // resolved from them again.
    m_MeshLink.Unlink();
    m_ResolvedMesh = nullptr;
    m_ResolvedSprite = 0;
    m_ResolvedTexture = 0;
    m_TextureResolved = false;
    m_RememberedMaterialIndex = 0;
    m_RememberedUseMaterialIndex = false;
    m_RememberedUseMeshColors = false;
    m_TexturePixels.clear();
    ResetCaches();
    m_RecordKind = 3;
}

void ShapeModule::UpdateSpeedAccumulators(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                          float deltaTime)
{
    // The curves are read over the system's own normalized time, not a particle's age: 2 s into a
    // 5 s system is t = 0.4.
    const float t = state.time / settings.lengthInSec;
    auto advance = [t, deltaTime](ShapeSpeedAccumulator& accumulator, const MinMaxCurve& speed) {
        // Saved before the advance, so the pair spans exactly this step. A constant speed of 2
        // over 0.02 s moves current on by 0.04; nothing wraps it here.
        accumulator.previous = accumulator.current;
        accumulator.current = accumulator.current + deltaTime * speed.Evaluate(t, 1.0f);
    };
    advance(m_RadiusSpeed, radius.speed);
    advance(m_ArcSpeed, arc.speed);
    advance(m_MeshSpawnSpeed, m_MeshSpawn.speed);
}

void ShapeModule::Reseed(const ParticleSystemReadOnlyState& settings)
{
    // The accumulators and the counter restart along with the seed, since leftovers from an
    // earlier run would make the same seed place particles differently.
    m_Random.SetSeed(static_cast<int32_t>(settings.randomSeed));
    m_RadiusSpeed = {};
    m_ArcSpeed = {};
    m_MeshSpawnSpeed = {};
    m_EmittedParticleCount = 0;
}

void ShapeModule::CalculateBounds(ShapeBounds& bounds, const Vector3f& emitterScale, ShapeTravelRange travel) const
{
    using namespace ShapeModuleCpp;
    // The type may still hold a shell value here, and the switches below have no case for those;
    // they would fall through to the default.
    const ShapeType shape = UpgradedShapeType(type);
    Vector3f rotation[3];
    ShapeRotationColumns(m_Rotation, rotation);
    // Scaling the rotated columns applies the scale first, along the shape's own axes, and the
    // rotation after it.
    const Vector3f scaled[3] = {rotation[0] * m_Scale.x, rotation[1] * m_Scale.y, rotation[2] * m_Scale.z};
    ShapeBounds extent = EnclosingBox(ShapeExtent(*this, shape, m_SourceCenter, m_SourceExtents), scaled, m_Position);
    extent.min = Multiply(extent.min, emitterScale);
    extent.max = Multiply(extent.max, emitterScale);

    bool anyDirection = false;
    const ShapeBounds localDirections = DirectionRange(*this, shape, anyDirection);
    // When particles can leave any way, the sign of the travel stops mattering. Kept negative, a
    // longest travel of -3 times a direction of -1 would be +3 and would not lower the minimum at
    // all.
    if (anyDirection)
        travel = ShapeTravelRange{std::fabs(travel.shortest), std::fabs(travel.longest)};
    // Rotation alone: directions are unit vectors and the travel already carries the distance, so
    // position and scale have no part in it.
    const ShapeBounds directions = EnclosingBox(localDirections, rotation, Vector3f(0.0f, 0.0f, 0.0f));

    auto grow = [&travel](float& lo, float& hi, float dirMin, float dirMax) {
        // Stretches each side by the longest travel, and min and max keep it from moving inwards.
        // An unrotated Cone of radius 1 and angle 25 with travel 5 goes from -1 to -1 - 5 x 0.4226
        // = -3.113 in x, and from 0 to 5 at the top in z.
        lo = std::min(lo, lo + travel.longest * dirMin);
        hi = std::max(hi, hi + travel.longest * dirMax);
        lo = std::min({lo, travel.shortest * dirMin, travel.shortest * dirMax});
        hi = std::max({hi, travel.shortest * dirMin, travel.shortest * dirMax});
    };
    grow(extent.min.x, extent.max.x, directions.min.x, directions.max.x);
    grow(extent.min.y, extent.max.y, directions.min.y, directions.max.y);
    grow(extent.min.z, extent.max.z, directions.min.z, directions.max.z);
    bounds = extent;
}
