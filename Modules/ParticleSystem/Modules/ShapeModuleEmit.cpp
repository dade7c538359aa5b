// Placement of new particles on the module's shape, four slots at a time: every random value is drawn for the four
// slots of a group together, so the generator advances by whole groups whatever the particle count.
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/ParticleSinCos.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace ShapeModuleEmitCpp
{
// FinalizeShapeEmission spells its arrays with a literal 4 but loops with this constant, so the
// two have to agree.
constexpr int kLanes = RandLanes::kLaneCount;
constexpr float kDegreesToRadians = 0.017453292f;
// ParticleSinCos is fed turns throughout, so each angle in radians is multiplied by this first;
// one full circle becomes 1.
constexpr float kRadiansToTurns = 0.15915494f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kMinLengthSquared = 1e-30f;
// Lower bound for the inner fraction of the cone and donut, so that a thickness of 1 still leaves
// a tiny hole instead of reaching the exact centre.
constexpr float kMinThicknessFraction = 0.001f;
// Compared with a squared length, so it stands for a length of 0.1.
constexpr float kMinAxisLengthSquared = 0.01f;
// Keeps a folded PingPong position just below the turning point.
const float kPingPongCorrection = std::bit_cast<float>(0xB58637BDu);

using Lanes = float[kLanes];

// Truncation rounds toward zero, so a negative fraction lands one too high and is stepped down:
// -0.25 truncates to 0, which is above x, and becomes -1.
float Floor(float x)
{
    const float k = std::trunc(x);
    return k > x ? k - 1.0f : k;
}

// The fallback is returned as it is, without being normalized, so a caller can pass a zero vector
// to get no direction at all, as the cone volume does.
Vector3f Normalize(const Vector3f& v, const Vector3f& fallback)
{
    const float lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
    if (lengthSquared > kMinLengthSquared)
        return v * (1.0f / std::sqrt(lengthSquared));
    return fallback;
}

// Multiplies by the three columns only; a translation has to be added by the caller.
Vector3f Apply(const ShapeEmitterMatrix& matrix, const Vector3f& v)
{
    return matrix.columns[0] * v.x + matrix.columns[1] * v.y + matrix.columns[2] * v.z;
}

// A uniformly random unit vector from two draws.
Vector3f RandomUnitVector(float angleDraw, float heightDraw)
{
    // Equal steps in height cut equal areas from a sphere, so a uniform z with a uniform angle
    // gives no clustering at the poles. The max below keeps a rounding error at z near 1 or -1
    // from reaching the square root as a negative.
    const float z = 2.0f * heightDraw - 1.0f;
    const float rho = std::sqrt(std::max(1.0f - z * z, 0.0f));
    const ParticleSinCosResult u = ParticleSinCos((angleDraw * kTwoPi) * kRadiansToTurns);
    return Vector3f(u.cosine * rho, u.sine * rho, z);
}

// What chooses a slot's position within a range: the parameter's mode, its spread step and its accumulators.
struct RangeChoice
{
    // Random reads only range and step; EvenSpread adds evenDivisions; the remaining modes use the
    // accumulators and the emission timing instead.
    MultiModeParameterMode mode = MultiModeParameterMode::Random;
    float range = 0.0f;
    // In range units, not a fraction; zero or less turns the snapping off.
    float step = 0.0f;
    float current = 0.0f;  // accumulator at the end of the step, in range units
    float previous = 0.0f; // at its start
    uint32_t evenDivisions = 1;
};

// Snaps down to a multiple of the step, also below zero: with a step of 2, 5 becomes 4 and -1
// becomes -2.
float RoundToStep(float x, float step)
{
    return step > 0.0f ? step * Floor(x / step) : x;
}

// The positions of the group's four slots; `index` is the first slot's index within the call.
void ChooseInRange(const RangeChoice& choice, ShapeEmissionTiming timing, uint32_t index, RandLanes& random,
                   Lanes out)
{
    // The only mode that draws from the generator here. Every other mode derives the position from
    // the slot index, so the later draws of the group start from a different point in the
    // sequence.
    if (choice.mode == MultiModeParameterMode::Random)
    {
        Lanes draws;
        random.GetFloat(draws);
        for (int j = 0; j < kLanes; ++j)
            out[j] = RandomArcAngle(choice.range, choice.step, draws[j]);
        return;
    }
    const float range = choice.range;
    for (int j = 0; j < kLanes; ++j)
    {
        const float i = static_cast<float>(index + j);
        float x = 0.0f;
        if (choice.mode == MultiModeParameterMode::EvenSpread)
        {
            // With a range of 180 degrees and 4 divisions, slots 0 to 4 land on 0, 45, 90, 135 and
            // 180. Slots past the last particle can go beyond the range, but FinalizeShapeEmission
            // never writes those.
            x = RoundToStep(range * ((1.0f / static_cast<float>(choice.evenDivisions)) * i), choice.step);
        }
        else
        {
            // Spreads the slots over the step: t = 0 gives the accumulator at its end, t = 1 the
            // one at its start. The clamp keeps a slot from leaving the stretch covered during the
            // step.
            const float t = std::clamp(timing.scale * (timing.offset + i), 0.0f, 1.0f);
            x = RoundToStep(choice.current + (choice.previous - choice.current) * t, choice.step);
            // Both branches below divide by the range, so an empty range is settled first.
            if (range <= 0.0f)
                x = 0.0f;
            else if (choice.mode == MultiModeParameterMode::Loop)
            {
                // Wraps into the range. With a range of 6, 13 becomes 1; -1 keeps its sign through
                // the truncation and is lifted to 5 by the next test.
                x = x - range * std::trunc(x / range);
                if (x < 0.0f)
                    x += range;
            }
            else
            {
                // Folds a period of two ranges into a forward and a backward run: 1.25 ranges
                // gives k = 1.25, which turns back to about 0.75. At k = 1 exactly, the fold alone
                // would give 1 and the final k - Floor(k) would drop it to 0, the opposite end;
                // the correction prevents that.
                const float turns = x * (1.0f / range);
                float k = std::fabs(turns - 2.0f * std::trunc(turns / 2.0f));
                if (k >= 1.0f)
                    k = (2.0f - k) + kPingPongCorrection;
                x = range * (k - Floor(k));
            }
        }
        out[j] = x;
    }
}

// Builds the arc's choice in radians. The arc value is in degrees while the accumulators count
// turns, hence the two different conversions.
RangeChoice ArcChoice(const ShapeModule& module, const ShapeSpeedAccumulator& accumulator, uint32_t count)
{
    RangeChoice choice;
    choice.mode = module.arc.mode;
    choice.range = module.arc.value * kDegreesToRadians;
    choice.step = choice.range * module.arc.spread;
    choice.current = (accumulator.current * kPi) * 2.0f;
    choice.previous = (accumulator.previous * kPi) * 2.0f;
    // On a full circle the first and last positions would coincide, so the circle is divided by
    // the count: 4 particles sit at 0, 90, 180 and 270 degrees. An open arc is divided by count -
    // 1 so that both ends are used. The guards avoid a division by zero and the unsigned wrap of 0
    // - 1.
    if (module.arc.value == 360.0f)
        choice.evenDivisions = std::max(count, 1u);
    else
        choice.evenDivisions = count <= 1 ? 1u : count - 1;
    return choice;
}

// The same for the edge, whose range is the radius value and whose accumulators are already in
// that unit. The edge is always open, so both ends get a particle when there are at least two.
RangeChoice EdgeChoice(const ShapeModule& module, const ShapeSpeedAccumulator& accumulator, uint32_t count)
{
    RangeChoice choice;
    choice.mode = module.radius.mode;
    choice.range = module.radius.value;
    choice.step = choice.range * module.radius.spread;
    choice.current = accumulator.current;
    choice.previous = accumulator.previous;
    choice.evenDivisions = count <= 1 ? 1u : count - 1;
    return choice;
}

// Per call constants of the placement.
struct Placement
{
    ShapeEmitterMatrix emitter;
    ShapeEmitterMatrix shape;
    Vector3f translation;
    float sinAngle = 0.0f;
    float cosAngle = 1.0f;
    // Worked out once per call; the sphere case interpolates between this cube and 1 before taking
    // the cube root.
    float sphereInnerCube = 0.0f; // (1 - thickness)^3
};
// The emitter, the shape's own matrix scaled by the system's shape scale, and the per-call values of the cone
// and sphere.
Placement MakePlacement(const ShapeModule& module, const ParticleSystemState& state, const ShapeEmitterMatrix& emitter)
{
    Placement placement;
    placement.emitter = emitter;
    Vector3f rotation[3];
    ShapeRotationColumns(module.m_Rotation, rotation);
    const float scale[3] = {module.m_Scale.x, module.m_Scale.y, module.m_Scale.z};
    const Vector3f& s = state.shapeScale;
    for (int k = 0; k < 3; ++k)
    {
        // The module's scale acts before the rotation, on whole columns, and the system's shape
        // scale after it, on each row. Swapping them would skew a rotated shape differently.
        const Vector3f column = rotation[k] * scale[k];
        placement.shape.columns[k] = Vector3f(s.x * column.x, s.y * column.y, s.z * column.z);
    }
    const Vector3f& position = module.m_Position;
    // The position gets the system's shape scale but neither the module's rotation nor its scale,
    // so it is kept apart from the matrix.
    placement.translation = Vector3f(s.x * position.x, s.y * position.y, s.z * position.z);
    const ParticleSinCosResult coneAngle = ParticleSinCos(module.angle * kDegreesToRadians * kRadiansToTurns);
    placement.sinAngle = coneAngle.sine;
    placement.cosAngle = coneAngle.cosine;
    // A cube written through logarithms. A thickness of 1 gives log2(0), minus infinity, and exp2
    // turns that into 0, so a full sphere needs no special case.
    placement.sphereInnerCube = std::exp2(3.0f * std::log2(1.0f - module.radiusThickness));
    return placement;
}
// The box shapes' unit-cube point (snapped to a face or an edge for the shells, scaled by the thickness),
// centred on the origin; the texture coordinates are its x and y.
void PlaceInBox(ShapeType shape, const Vector3f& boxThickness, RandLanes& random, Vector3f (&p)[kLanes],
                Vector3f (&d)[kLanes], Lanes& tu, Lanes& tv)
{
    // The order of the draws, x, y, z, then the axis, then the thickness, decides which random
    // value each coordinate receives; reordering them changes the result for a given generator
    // state.
    Lanes w1, w2, w3;
    random.GetFloat(w1);
    random.GetFloat(w2);
    random.GetFloat(w3);
    float cube[kLanes][3];
    for (int j = 0; j < kLanes; ++j)
    {
        cube[j][0] = w1[j];
        cube[j][1] = w2[j];
        cube[j][2] = w3[j];
    }
    if (shape != ShapeType::Box)
    {
        uint32_t axisDraw[kLanes];
        random.Get(axisDraw);
        for (int j = 0; j < kLanes; ++j)
        {
            const uint32_t axis = axisDraw[j] % 3u;
            for (uint32_t c = 0; c < 3; ++c)
            {
                // A shell point has one coordinate pushed to 0 or 1, which puts it on a face; an
                // edge point has the other two pushed and keeps the drawn axis free to run along
                // the edge.
                const bool snap = shape == ShapeType::BoxShell ? c == axis : c != axis;
                if (snap)
                    cube[j][c] = cube[j][c] >= 0.5f ? 1.0f : 0.0f;
            }
        }
        const float thickness[3] = {boxThickness.x, boxThickness.y, boxThickness.z};
        for (int c = 0; c < 3; ++c)
        {
            // Drawn even for a thickness of zero, so the number of draws does not depend on the
            // thickness. The factor is 1 at w = 0 and falls toward 1 - thickness as w nears 1.
            Lanes w;
            random.GetFloat(w);
            for (int j = 0; j < kLanes; ++j)
                cube[j][c] = cube[j][c] * ((1.0f - thickness[c]) * w[j] + (1.0f - w[j]));
        }
    }
    for (int j = 0; j < kLanes; ++j)
    {
        p[j] = Vector3f(cube[j][0] - 0.5f, cube[j][1] - 0.5f, cube[j][2] - 0.5f);
        d[j] = Vector3f(0.0f, 0.0f, 1.0f);
        tu[j] = cube[j][0];
        tv[j] = cube[j][1];
    }
}
} // namespace ShapeModuleEmitCpp

// Picks a position in the range from one draw, with equal chances for each step when snapping is
// on; without a positive step it scales the draw directly.
float RandomArcAngle(float range, float step, float draw)
{
    using namespace ShapeModuleEmitCpp;
    if (step > 0.0f)
    {
        const float ratio = range / step;
        float steps = std::trunc(ratio);
        // Rounds the number of steps up so that a partial last step still counts. A range of 6
        // with a step of 2.5 gives a ratio of 2.4 and 3 steps, so the results are 0, 2.5 and 5; a
        // draw of 0.9 makes q = 2.7 and returns 5.
        if (ratio > steps)
            steps += 1.0f;
        const float q = ((step * steps) * draw) / step;
        return step * Floor(q);
    }
    return range * draw;
}

// Finishes one group for the shape cases: bends the directions, jitters the positions, then
// transforms and stores them. Positions and directions come in and are changed in the shape's own
// space. The random draws depend only on the settings, not on how many slots are live.
void FinalizeShapeEmission(const ShapeEmitterMatrix& emitter, const ShapeEmitterMatrix& shape,
                           const Vector3f& translation, ParticleSystemParticles& particles, size_t groupFirst,
                           Vector3f positions[4], Vector3f directions[4], RandLanes& random,
                           const ShapeFinishSettings& settings)
{
    using namespace ShapeModuleEmitCpp;
    const Vector3f forward(0.0f, 0.0f, 1.0f);
    for (int j = 0; j < kLanes; ++j)
        directions[j] = Normalize(directions[j], forward);
    // A straight blend from the unit direction to a random one, so the result is generally shorter
    // than 1; the length is restored only where the velocity is computed.
    if (settings.randomDirectionAmount > 0.0f)
    {
        Lanes angle;
        Lanes height;
        random.GetFloat(angle);
        random.GetFloat(height);
        for (int j = 0; j < kLanes; ++j)
            directions[j] = directions[j] + (RandomUnitVector(angle[j], height[j]) - directions[j]) *
                                                settings.randomDirectionAmount;
    }
    // Has to come before the position jitter, so that the outward direction is taken from the
    // point on the shape itself. A point at the origin has no outward direction and uses forward.
    if (settings.sphericalDirectionAmount > 0.0f)
        for (int j = 0; j < kLanes; ++j)
            directions[j] = directions[j] + (Normalize(positions[j], forward) - directions[j]) *
                                                settings.sphericalDirectionAmount;
    if (settings.randomPositionAmount > 0.0f)
    {
        Lanes angle;
        Lanes height;
        random.GetFloat(angle);
        random.GetFloat(height);
        for (int j = 0; j < kLanes; ++j)
            positions[j] = positions[j] + RandomUnitVector(angle[j], height[j]) * settings.randomPositionAmount;
    }

    const size_t count = particles.Count();
    for (int j = 0; j < kLanes; ++j)
    {
        // Slots past the count take part in the draws only.
        const size_t i = groupFirst + static_cast<size_t>(j);
        if (i >= count)
            break;
        // Shape matrix first, then the translation, then the emitter, so the emitter also turns
        // and scales the module's position.
        const Vector3f offset = Apply(emitter, Apply(shape, positions[j]) + translation);
        // The shape's scale can stretch the direction, so it is normalized again before the
        // emitter is applied. A direction flattened to nothing becomes forward.
        const Vector3f velocity = Apply(emitter, Normalize(Apply(shape, directions[j]), forward));
        const Vector3f& d = directions[j];
        // The offset is added to the position already stored in the slot, while the velocity is
        // overwritten. The stored position must therefore be set before this runs.
        particles.position[0][i] += offset.x;
        particles.position[1][i] += offset.y;
        particles.position[2][i] += offset.z;
        particles.velocity[0][i] = velocity.x;
        particles.velocity[1][i] = velocity.y;
        particles.velocity[2][i] = velocity.z;
        if (settings.alignToDirection && particles.usesRotation3D)
        {
            // Works on the blended direction in shape space, before either matrix. Sigma and zeta
            // are the sine-like and cosine-like parts of the heading in the xz plane; a direction
            // along y has no heading, so the initial values stand in and avoid a division by zero.
            const float lengthSquared = d.x * d.x + d.z * d.z;
            float sigma = d.y;
            float zeta = 0.0f;
            if (lengthSquared > kMinLengthSquared)
            {
                const float inverse = 1.0f / std::sqrt(lengthSquared);
                sigma = -d.x * inverse;
                zeta = d.z * inverse;
            }
            // The second argument reduces to (x * x + z * z) / length, the length in the xz plane,
            // so this angle is the tilt out of that plane. For a direction of (1, 0, 0) it adds 0,
            // and the next line adds a quarter turn.
            particles.rotation[1][i] += std::atan2(-d.y, d.z * zeta - d.x * sigma);
            particles.rotation[2][i] += std::atan2(-sigma, -zeta);
        }
        if (settings.setAxisOfRotation && particles.usesAxisOfRotation)
        {
            // Perpendicular to the direction within the xy plane. When the direction runs almost
            // along z this is too short to trust, so the particle's offset supplies the axis, and
            // if that is short as well the y axis is used.
            Vector3f axis(-d.y, d.x, 0.0f);
            if (axis.x * axis.x + axis.y * axis.y <= kMinAxisLengthSquared)
                axis = Vector3f(-offset.y, offset.x, 0.0f);
            const float axisSquared = axis.x * axis.x + axis.y * axis.y;
            axis = axisSquared <= kMinAxisLengthSquared ? Vector3f(0.0f, 1.0f, 0.0f)
                                                         : axis * (1.0f / std::sqrt(axisSquared));
            particles.axisOfRotation[0][i] = axis.x;
            particles.axisOfRotation[1][i] = axis.y;
            particles.axisOfRotation[2][i] = axis.z;
        }
    }
}

// Places the particles from `first` to the end of the particle arrays. Each group takes its arc or
// edge position first, then the shape's own draws, then those of the finishing step, all from
// m_Random, so this order fixes the outcome for a given generator state.
void ShapeModule::Emit(const ParticleSystemState& state, ParticleSystemParticles& particles,
                       ShapeEmissionTiming timing, const ShapeEmitterMatrix& emitter, size_t first,
                       bool setAxisOfRotation, uint32_t count)
{
    using namespace ShapeModuleEmitCpp;
    const ShapeType shape = type;
    if (UpgradedShapeType(shape) != shape)
        return; // a legacy type places nothing

    const Placement placement = MakePlacement(*this, state, emitter);
    ShapeFinishSettings finish;
    // The cone blends its random direction itself, inside its own opening angle; leaving the
    // amount set here would apply it a second time. ConeVolume does not, and relies on the
    // finishing step.
    finish.randomDirectionAmount = shape == ShapeType::Cone ? 0.0f : randomDirectionAmount;
    finish.sphericalDirectionAmount = sphericalDirectionAmount;
    finish.randomPositionAmount = randomPositionAmount;
    finish.alignToDirection = alignToDirection;
    finish.setAxisOfRotation = setAxisOfRotation && shape != ShapeType::Rectangle;

    // Mesh-sourced shapes take over here with the same matrices and finish settings; the group
    // loop and texture sampler below are not used for them.
    if (IsMeshSourcedShape(shape))
    {
        EmitFromMeshSource(particles, timing, placement.emitter, placement.shape, placement.translation, first, finish);
        AddEmittedParticles(count);
        return;
    }
    ShapeTextureSampler sampler;
    sampler.Setup(*this);
    const RangeChoice arcChoice = ArcChoice(*this, m_ArcSpeed, count);
    const RangeChoice edgeChoice = EdgeChoice(*this, m_RadiusSpeed, count);
    const float r = radius.value;
    const float tau = radiusThickness;
    const float kappa = std::max(1.0f - tau, kMinThicknessFraction);
    const size_t end = particles.Count();
    for (size_t groupFirst = first; groupFirst < end; groupFirst += kLanes)
    {
        // Relative to `first`, since the spread modes number the particles of this call from zero.
        const auto index = static_cast<uint32_t>(groupFirst - first);
        Vector3f p[kLanes];
        Vector3f d[kLanes];
        // Holds an angle in radians for the arc shapes but a distance from 0 to the radius for the
        // edge. The box shapes and the rectangle leave it at zero and draw nothing for it.
        Lanes phi = {};
        if (shape == ShapeType::Edge)
            ChooseInRange(edgeChoice, timing, index, m_Random, phi);
        else if (shape != ShapeType::Box && shape != ShapeType::BoxShell && shape != ShapeType::BoxEdge &&
                 shape != ShapeType::Rectangle)
            ChooseInRange(arcChoice, timing, index, m_Random, phi);
        ParticleSinCosResult arcSinCos[kLanes];
        for (int j = 0; j < kLanes; ++j)
            arcSinCos[j] = ParticleSinCos(phi[j] * kRadiansToTurns);

        Lanes w1;
        Lanes w2;
        Lanes tu = {};
        Lanes tv = {};
        switch (shape)
        {
            case ShapeType::Sphere:
            case ShapeType::Hemisphere:
            {
                m_Random.GetFloat(w1);
                m_Random.GetFloat(w2);
                for (int j = 0; j < kLanes; ++j)
                {
                    // The hemisphere uses only the upper half of the height: a draw of 0.5 gives
                    // 0.75 and z = 0.5, so z never goes below 0.
                    const float height = shape == ShapeType::Hemisphere ? 0.5f + 0.5f * w1[j] : w1[j];
                    const float z = 2.0f * height - 1.0f;
                    const float rho = std::sqrt(std::max(1.0f - z * z, 0.0f));
                    d[j] = Vector3f(arcSinCos[j].cosine * rho, arcSinCos[j].sine * rho, z);
                    tu[j] = phi[j] * kRadiansToTurns;
                    tv[j] = height;
                    // Interpolating the cubes of the radii and taking the cube root spreads the
                    // points evenly by volume. With a thickness of 0.5 the inner cube is 0.125, so
                    // the radius runs from r down to 0.5 r; with a thickness of 0 every point lies
                    // on the surface.
                    const float fill = placement.sphereInnerCube * w2[j] + (1.0f - w2[j]);
                    p[j] = d[j] * (r * std::cbrt(fill));
                }
                break;
            }
            case ShapeType::Cone:
            case ShapeType::ConeVolume:
            {
                m_Random.GetFloat(w1);
                if (shape == ShapeType::ConeVolume)
                    m_Random.GetFloat(w2);
                Lanes w3 = {};
                Lanes w4 = {};
                const bool widen = shape == ShapeType::Cone && randomDirectionAmount > 0.0f;
                if (widen)
                {
                    m_Random.GetFloat(w3);
                    m_Random.GetFloat(w4);
                }
                for (int j = 0; j < kLanes; ++j)
                {
                    // Here k is the square of the radius fraction, so its root fills the ring
                    // evenly by area. A thickness of 0.75 gives kappa = 0.25 and fractions from
                    // 0.5 to 1.
                    const float k = kappa * w1[j] + (1.0f - w1[j]);
                    tu[j] = 0.5f + 0.5f * k * arcSinCos[j].cosine;
                    tv[j] = 0.5f + 0.5f * k * arcSinCos[j].sine;
                    const float root = std::sqrt(k);
                    const float bx = root * arcSinCos[j].cosine;
                    const float by = root * arcSinCos[j].sine;
                    p[j] = Vector3f(r * bx, r * by, 0.0f);
                    float dx = bx;
                    float dy = by;
                    // Moves only the point that sets the direction toward a random point of the
                    // unit disc; the particle's position stays put. An amount of 1 makes the
                    // direction independent of the position while keeping it within the cone.
                    if (widen)
                    {
                        const ParticleSinCosResult u3 = ParticleSinCos((w3[j] * kTwoPi) * kRadiansToTurns);
                        const float root4 = std::sqrt(w4[j] * kMinThicknessFraction + (1.0f - w4[j]));
                        dx = bx + randomDirectionAmount * (root4 * u3.cosine - bx);
                        dy = by + randomDirectionAmount * (root4 * u3.sine - by);
                    }
                    // The sideways part grows with the distance from the axis: a particle near the
                    // centre goes almost straight ahead, and one on the rim leaves at the full
                    // cone angle.
                    d[j] = Vector3f(placement.sinAngle * dx, placement.sinAngle * dy, placement.cosAngle);
                    // Length is measured along the slanted direction, not along the axis. The zero
                    // fallback leaves the particle on the base if there is no usable direction.
                    if (shape == ShapeType::ConeVolume)
                        p[j] = p[j] + Normalize(d[j], Vector3f(0.0f, 0.0f, 0.0f)) * (length * w2[j]);
                }
                break;
            }
            case ShapeType::Circle:
            {
                m_Random.GetFloat(w1);
                // Squared radii are interpolated so that the density is even over the area: a
                // thickness of 0.5 gives inner = 0.25 and fractions from 0.5 to 1, with 0.79 at a
                // draw of 0.5.
                const float inner = (1.0f - tau) * (1.0f - tau);
                for (int j = 0; j < kLanes; ++j)
                {
                    const float fraction = std::sqrt(inner + (1.0f - inner) * w1[j]);
                    tu[j] = 0.5f + 0.5f * fraction * arcSinCos[j].cosine;
                    tv[j] = 0.5f + 0.5f * fraction * arcSinCos[j].sine;
                    d[j] = Vector3f(arcSinCos[j].cosine, arcSinCos[j].sine, 0.0f);
                    p[j] = d[j] * (r * fraction);
                }
                break;
            }
            case ShapeType::Donut:
            {
                m_Random.GetFloat(w1);
                m_Random.GetFloat(w2);
                const float gamma = std::max(1.0f - tau, kMinThicknessFraction);
                for (int j = 0; j < kLanes; ++j)
                {
                    // Theta goes around the tube while the arc angle goes around the ring. At
                    // theta = 0 the point is on the outer side, at r + e, and half a turn later on
                    // the inner side, at r - e.
                    const ParticleSinCosResult theta = ParticleSinCos(kRadiansToTurns * (w1[j] * kTwoPi));
                    const float l = gamma + (1.0f - gamma) * w2[j];
                    const float e = l * donutRadius;
                    tu[j] = 0.5f + 0.5f * l * theta.cosine;
                    tv[j] = 0.5f + 0.5f * l * theta.sine;
                    const float ring = r + e * theta.cosine;
                    p[j] = Vector3f(ring * arcSinCos[j].cosine, ring * arcSinCos[j].sine, e * theta.sine);
                    // Points straight out from the tube's centre line and already has unit length.
                    d[j] = Vector3f(arcSinCos[j].cosine * theta.cosine, arcSinCos[j].sine * theta.cosine, theta.sine);
                }
                break;
            }
            case ShapeType::Edge:
                for (int j = 0; j < kLanes; ++j)
                {
                    // Stretches 0 to r over the whole edge from -r to r: with r = 2, a phi of 0.5
                    // lands at x = -1 with a texture coordinate of 0.25.
                    p[j] = Vector3f(2.0f * phi[j] - r, 0.0f, 0.0f);
                    tu[j] = phi[j] / r;
                    d[j] = Vector3f(0.0f, 1.0f, 0.0f);
                }
                break;
            case ShapeType::Box:
            case ShapeType::BoxShell:
            case ShapeType::BoxEdge: PlaceInBox(shape, boxThickness, m_Random, p, d, tu, tv); break;
            case ShapeType::Rectangle:
                m_Random.GetFloat(w1);
                m_Random.GetFloat(w2);
                for (int j = 0; j < kLanes; ++j)
                {
                    // A unit square around the origin; its real size comes from the scale inside
                    // the shape matrix.
                    p[j] = Vector3f(w1[j] - 0.5f, w2[j] - 0.5f, 0.0f);
                    tu[j] = w1[j];
                    tv[j] = w2[j];
                    d[j] = Vector3f(0.0f, 0.0f, 1.0f);
                }
                break;
            // Leaves the whole call, not just this group, so a shape without a case above places
            // nothing.
            default: return;
        }
        FinalizeShapeEmission(placement.emitter, placement.shape, placement.translation, particles, groupFirst, p, d,
                              m_Random, finish);
        // Runs after the group has been stored and uses the texture coordinates from the shape's
        // case, which the direction and position jitter do not alter.
        if (sampler.IsActive())
            sampler.Apply(particles, groupFirst, tu, tv);
    }
}
