// Placement of new particles by the shape module on a buffer of its own: where each shape puts its particles and
// which way they leave, the four ways of choosing an angle, and the finishing step's rotations and fallbacks.
#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace ShapeModuleEmitTestsDetail
{
constexpr float kShapePi = 3.14159265f;

// Particles and system state for one emission. Position, velocity and rotation start at 0, so what
// the tests read afterwards was put there by the module.
struct ShapeEmissionBuffer
{
    explicit ShapeEmissionBuffer(size_t count)
    {
        // Reserves 64 whatever the count. Emission works in groups of four, so with 6 particles
        // the last group also has slots 6 and 7, which lie within this capacity.
        particles.Reserve(64);
        particles.Resize(count);
        // The finishing step writes rotations and the axis of rotation when asked to, so both are
        // enabled before any emission.
        particles.EnableRotation3D();
        particles.EnableAxisOfRotation();
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
            {
                particles.position[c][i] = 0.0f;
                particles.velocity[c][i] = 0.0f;
                particles.rotation[c][i] = 0.0f;
            }
    }

    void Emit(ShapeModule& module, ShapeEmissionTiming timing = {})
    {
        // Emits over the whole buffer from index 0 with a default emitter matrix, which leaves
        // positions in the shape's own space.
        module.Emit(state, particles, timing, ShapeEmitterMatrix{}, 0, true,
                    static_cast<uint32_t>(particles.Count()));
    }

    Vector3f Position(size_t i) const
    {
        return Vector3f(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
    }
    Vector3f Velocity(size_t i) const
    {
        return Vector3f(particles.velocity[0][i], particles.velocity[1][i], particles.velocity[2][i]);
    }

    ParticleSystemParticles particles;
    ParticleSystemState state;
};

ShapeModule SeededShape(ShapeType type)
{
    ShapeModule module(kMemParticles);
    ParticleSystemReadOnlyState settings;
    // A fixed seed: two modules made here draw the same numbers, which the test on group draws
    // relies on.
    settings.randomSeed = 1234;
    module.Reseed(settings);
    module.type = type;
    return module;
}

float VectorLength(const Vector3f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The angle of a point in the xy plane, degrees in [0, 360).
float PlaneDegrees(const Vector3f& p)
{
    // atan2 answers from -180 to 180, so the lower half of the circle needs a full turn added: -90
    // becomes 270.
    float degrees = std::atan2(p.y, p.x) * 180.0f / kShapePi;
    // Tiny negative angles are rounding noise around 0. Without this margin -0.0005 would become
    // 359.9995 and fail against an expected 0; the last line snaps it to 0 instead.
    if (degrees < -1e-3f)
        degrees += 360.0f;
    return std::fabs(degrees) < 1e-3f ? 0.0f : degrees;
}

// The angles of `count` circle particles emitted by one call after one step of `turns` of arc speed.
std::vector<float> CircleAngles(MultiModeParameterMode mode, float arc, float spread, float turns, size_t count)
{
    ShapeModule module = SeededShape(ShapeType::Circle);
    // With no thickness the particles sit on the rim, away from the centre, where the angle would
    // mean nothing.
    module.radiusThickness = 0.0f;
    module.arc.value = arc;
    module.arc.mode = mode;
    module.arc.spread = spread;
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    // Has to run before the emission, because the Loop and PingPong modes start from the angle
    // accumulated here. The local state is dropped afterwards, so the accumulated value is carried
    // by the module.
    module.UpdateSpeedAccumulators(settings, state, turns);
    ShapeEmissionBuffer emission(count);
    // The first number is the spacing of births as a fraction of the step, 1/8 for eight
    // particles, which spreads them over the whole step.
    emission.Emit(module, ShapeEmissionTiming{1.0f / static_cast<float>(count), 0.0f});
    std::vector<float> angles;
    for (size_t i = 0; i < count; ++i)
        angles.push_back(PlaneDegrees(emission.Position(i)));
    return angles;
}

void ExpectAngles(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // Stops on a size mismatch, because the loop indexes both lists by the same counter.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 2e-3f) << i;
}
} // namespace ShapeModuleEmitTestsDetail

using namespace ShapeModuleEmitTestsDetail;

TEST(ShapeModuleEmit, EachShapePlacesItsParticlesWhereItsSettingsAllow)
{
    constexpr float kEps = 1e-4f;
    const float coneCos = std::cos(20.0f * kShapePi / 180.0f);
    // One row per shape: setup changes the seeded module and check then runs on the position and
    // velocity of each of the 64 particles. The checks test bounds and exact planes rather than
    // single values, since placement is random.
    struct Case
    {
        const char* name;
        ShapeType type;
        std::function<void(ShapeModule&)> setup;
        std::function<void(const Vector3f& p, const Vector3f& v)> check;
    };
    const std::vector<Case> cases = {
        {"sphere surface", ShapeType::Sphere, [](ShapeModule& m) { m.radius.value = 2.0f; m.radiusThickness = 0.0f; },
         [](const Vector3f& p, const Vector3f& v) {
             EXPECT_NEAR(VectorLength(p), 2.0f, kEps);
             // The direction is the outward normal, which on a sphere around the origin is the
             // position divided by the radius of 2.
             EXPECT_NEAR(v.x, p.x / 2.0f, kEps);
             EXPECT_NEAR(v.z, p.z / 2.0f, kEps);
         }},
        {"sphere volume", ShapeType::Sphere, [](ShapeModule& m) { m.radius.value = 2.0f; },
         [](const Vector3f& p, const Vector3f&) { EXPECT_LE(VectorLength(p), 2.0f + kEps); }},
        {"hemisphere", ShapeType::Hemisphere, [](ShapeModule&) {},
         [](const Vector3f& p, const Vector3f& v) {
             EXPECT_GE(p.z, 0.0f);
             EXPECT_GE(v.z, 0.0f);
             EXPECT_LE(VectorLength(p), 1.0f + kEps);
         }},
        {"cone", ShapeType::Cone, [](ShapeModule& m) { m.radius.value = 1.5f; m.angle = 20.0f; },
         [coneCos](const Vector3f& p, const Vector3f& v) {
             EXPECT_EQ(p.z, 0.0f);
             const float fromAxis = std::sqrt(p.x * p.x + p.y * p.y);
             EXPECT_LE(fromAxis, 1.5f + kEps);
             // Even at full thickness a small hole is left around the axis: the inner radius is
             // sqrt(0.001) * 1.5, about 0.047.
             EXPECT_GE(fromAxis, std::sqrt(0.001f) * 1.5f - kEps);
             // A direction at most 20 degrees off the axis has a z of at least cos 20, about 0.94.
             EXPECT_GE(v.z, coneCos - kEps);
             EXPECT_NEAR(VectorLength(v), 1.0f, kEps);
         }},
        {"cone rim", ShapeType::Cone, [](ShapeModule& m) { m.radiusThickness = 0.0f; m.randomDirectionAmount = 1.0f; },
         [](const Vector3f& p, const Vector3f& v) {
             EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 1.0f, kEps);
             // Even fully random directions stay inside the cone. The setup does not touch the
             // angle, so the bound uses the default of 25 degrees.
             EXPECT_GE(v.z, std::cos(25.0f * kShapePi / 180.0f) - kEps);
         }},
        {"cone volume", ShapeType::ConeVolume, [](ShapeModule& m) { m.length = 3.0f; m.angle = 20.0f; },
         [coneCos](const Vector3f& p, const Vector3f& v) {
             EXPECT_GE(p.z, 0.0f);
             EXPECT_LE(p.z, 3.0f + kEps);
             // The cone widens along its length: the base radius of 1 plus at most 3 * sin 20,
             // about 2.03 in total.
             EXPECT_LE(std::sqrt(p.x * p.x + p.y * p.y), 1.0f + 3.0f * std::sin(20.0f * kShapePi / 180.0f) + kEps);
             EXPECT_GE(v.z, coneCos - kEps);
         }},
        {"box", ShapeType::Box, [](ShapeModule&) {},
         [](const Vector3f& p, const Vector3f& v) {
             for (float c : {p.x, p.y, p.z})
                 EXPECT_LE(std::fabs(c), 0.5f);
             EXPECT_EQ(v.z, 1.0f);
         }},
        {"box shell", ShapeType::BoxShell, [](ShapeModule&) {},
         [](const Vector3f& p, const Vector3f&) {
             // Counts the coordinates lying exactly on a face. Comparing with == works because 0.5
             // has an exact float form and the shell sets it directly. One is enough, and more
             // occur at edges and corners.
             int onFace = 0;
             for (float c : {p.x, p.y, p.z})
             {
                 EXPECT_LE(std::fabs(c), 0.5f);
                 onFace += std::fabs(c) == 0.5f ? 1 : 0;
             }
             EXPECT_GE(onFace, 1);
         }},
        {"box edge", ShapeType::BoxEdge, [](ShapeModule&) {},
         [](const Vector3f& p, const Vector3f&) {
             int onFace = 0;
             for (float c : {p.x, p.y, p.z})
                 onFace += std::fabs(c) == 0.5f ? 1 : 0;
             // An edge is where two faces meet, so two coordinates must be at their limit.
             EXPECT_GE(onFace, 2);
         }},
        {"circle", ShapeType::Circle, [](ShapeModule& m) { m.radius.value = 3.0f; },
         [](const Vector3f& p, const Vector3f& v) {
             EXPECT_EQ(p.z, 0.0f);
             EXPECT_EQ(v.z, 0.0f);
             EXPECT_LE(VectorLength(p), 3.0f + kEps);
         }},
        {"edge", ShapeType::Edge, [](ShapeModule& m) { m.radius.value = 2.0f; },
         [](const Vector3f& p, const Vector3f& v) {
             EXPECT_EQ(p.y, 0.0f);
             EXPECT_EQ(p.z, 0.0f);
             EXPECT_LE(std::fabs(p.x), 2.0f + kEps);
             EXPECT_EQ(v.y, 1.0f);
         }},
        {"donut surface", ShapeType::Donut,
         [](ShapeModule& m) { m.radius.value = 2.0f; m.donutRadius = 0.5f; m.radiusThickness = 0.0f; },
         [](const Vector3f& p, const Vector3f&) {
             // Distance from the main circle within the xy plane; combined with z it gives the
             // distance from the centre line of the tube. For (2.3, 0, 0.4) ring is 0.3, and
             // sqrt(0.09 + 0.16) = 0.5 lies on the surface.
             const float ring = std::sqrt(p.x * p.x + p.y * p.y) - 2.0f;
             EXPECT_NEAR(std::sqrt(ring * ring + p.z * p.z), 0.5f, kEps);
         }},
        {"donut volume", ShapeType::Donut, [](ShapeModule& m) { m.radius.value = 2.0f; m.donutRadius = 0.5f; },
         [](const Vector3f& p, const Vector3f&) {
             const float ring = std::sqrt(p.x * p.x + p.y * p.y) - 2.0f;
             const float fromCentreLine = std::sqrt(ring * ring + p.z * p.z);
             EXPECT_LE(fromCentreLine, 0.5f + kEps);
             // The tube also keeps a small hollow, 0.001 of its radius of 0.5, so no particle sits
             // on the centre line itself.
             EXPECT_GE(fromCentreLine, 0.0005f - kEps);
         }},
        {"rectangle", ShapeType::Rectangle, [](ShapeModule&) {},
         [](const Vector3f& p, const Vector3f& v) {
             EXPECT_LE(std::fabs(p.x), 0.5f);
             EXPECT_LE(std::fabs(p.y), 0.5f);
             EXPECT_EQ(p.z, 0.0f);
             EXPECT_EQ(v.z, 1.0f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new module with the same seed for each row, so adding or reordering rows does not
        // change what the others draw.
        ShapeModule module = SeededShape(c.type);
        c.setup(module);
        ShapeEmissionBuffer emission(64);
        emission.Emit(module);
        for (size_t i = 0; i < emission.particles.Count(); ++i)
        {
            SCOPED_TRACE(i);
            c.check(emission.Position(i), emission.Velocity(i));
        }
    }
}

TEST(ShapeModuleEmit, TheArcModesChooseAnglesInTheirOwnWays)
{
    for (float angle : CircleAngles(MultiModeParameterMode::Random, 90.0f, 0.0f, 0.0f, 64))
    {
        EXPECT_GE(angle, 0.0f);
        EXPECT_LT(angle, 90.0f);
    }
    // A spread of 0.25 on a full circle allows multiples of 90 degrees. The small shift before
    // fmod keeps 89.9995 from leaving a remainder near 90: it becomes 90.0005 and leaves 0.0005.
    for (float angle : CircleAngles(MultiModeParameterMode::Random, 360.0f, 0.25f, 0.0f, 64))
        EXPECT_NEAR(std::fmod(angle + 1e-3f, 90.0f), 0.0f, 2e-3f) << angle;

    // Born later in the step means nearer the step's start: particle i lived i/8 of it.
    ExpectAngles(CircleAngles(MultiModeParameterMode::Loop, 360.0f, 0.0f, 0.25f, 8),
                 {90.0f, 78.75f, 67.5f, 56.25f, 45.0f, 33.75f, 22.5f, 11.25f});
    // Half a turn is 180 degrees, wrapped into the arc of 90. The newest particle is at 180, which
    // wraps to 0; the next was born 22.5 degrees earlier, at 157.5, which wraps to 67.5.
    ExpectAngles(CircleAngles(MultiModeParameterMode::Loop, 90.0f, 0.0f, 0.5f, 8),
                 {0.0f, 67.5f, 45.0f, 22.5f, 0.0f, 67.5f, 45.0f, 22.5f});
    // The same angles folded back instead of wrapped: 180 returns to 0, 157.5 becomes 180 - 157.5
    // = 22.5, and 90 is the turning point.
    ExpectAngles(CircleAngles(MultiModeParameterMode::PingPong, 90.0f, 0.0f, 0.5f, 8),
                 {0.0f, 22.5f, 45.0f, 67.5f, 90.0f, 67.5f, 45.0f, 22.5f});
    // On a full circle the step is 360 / 8, because a particle at 360 would land on the one at 0.
    ExpectAngles(CircleAngles(MultiModeParameterMode::EvenSpread, 360.0f, 0.0f, 0.0f, 8),
                 {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 315.0f});
    // A partial arc has two separate ends and both are used, so three particles are 180 / 2
    // degrees apart.
    ExpectAngles(CircleAngles(MultiModeParameterMode::EvenSpread, 180.0f, 0.0f, 0.0f, 3), {0.0f, 90.0f, 180.0f});
    // The even angles are rounded down to the spread's step of 90: 45 goes to 0 and 135 to 90,
    // which pairs the particles up.
    ExpectAngles(CircleAngles(MultiModeParameterMode::EvenSpread, 360.0f, 0.25f, 0.0f, 8),
                 {0.0f, 0.0f, 90.0f, 90.0f, 180.0f, 180.0f, 270.0f, 270.0f});
    // A single particle sits at the start of the arc.
    ExpectAngles(CircleAngles(MultiModeParameterMode::EvenSpread, 360.0f, 0.0f, 0.0f, 1), {0.0f});

    ShapeModule edge = SeededShape(ShapeType::Edge);
    // Edges use the radius setting's mode in place of the arc's. Both ends are used, so five
    // particles over -1 to 1 are 2 / 4 = 0.5 apart.
    edge.radius.mode = MultiModeParameterMode::EvenSpread;
    ShapeEmissionBuffer emission(5);
    emission.Emit(edge);
    const float expected[5] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(emission.Position(i).x, expected[i]) << i;
}

TEST(ShapeModuleEmit, RandomArcAngleRoundsToTheSpreadStep)
{
    // The arguments are range, step and draw. A step of 0 leaves the angle unrounded: 2 * 0.25 =
    // 0.5. With a step of 0.5, a draw of 0.3 gives 0.6, which rounds to 0.5. In the last case 1 /
    // 0.4 = 2.5 rounds up to 3 steps, giving 1.2.
    EXPECT_FLOAT_EQ(RandomArcAngle(2.0f, 0.0f, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(RandomArcAngle(2.0f, 0.5f, 0.3f), 0.5f);
    EXPECT_FLOAT_EQ(RandomArcAngle(2.0f, 0.5f, 1.0f), 2.0f);
    // A range that is no whole number of steps can reach the step past it.
    EXPECT_FLOAT_EQ(RandomArcAngle(1.0f, 0.4f, 1.0f), 1.2f);
}

TEST(ShapeModuleEmit, AGroupDrawsForAllFourSlotsWhateverTheCount)
{
    ShapeModule six = SeededShape(ShapeType::Sphere);
    ShapeModule eight = SeededShape(ShapeType::Sphere);
    ShapeEmissionBuffer sixParticles(6);
    ShapeEmissionBuffer eightParticles(8);
    sixParticles.Emit(six);
    eightParticles.Emit(eight);
    // Six particles take two groups, and the second draws for its two unused slots as well. Both
    // generators must therefore stand at the same point, and later emissions do not depend on how
    // full the last group was.
    for (int lane = 0; lane < RandLanes::kLaneCount; ++lane)
    {
        EXPECT_EQ(six.GetRandom().w[lane], eight.GetRandom().w[lane]);
        EXPECT_EQ(six.GetRandom().x[lane], eight.GetRandom().x[lane]);
    }
    // The particles that both buffers share are placed identically, the two in the partial group
    // included.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(sixParticles.Position(i).x, eightParticles.Position(i).x);
}

TEST(ShapeModuleEmit, TheFinishingStepTurnsRotatesAndFallsBack)
{
    // A straight cone leaves along +z: half a turn about y (either way round, by the sign of a zero).
    ShapeModule cone = SeededShape(ShapeType::Cone);
    // Without an opening angle no random tilt remains, so the expected rotation is known exactly.
    cone.angle = 0.0f;
    cone.alignToDirection = true;
    ShapeEmissionBuffer straight(4);
    straight.Emit(cone);
    for (size_t i = 0; i < 4; ++i)
    {
        // The rotation arrays are ordered z, x, y, so index 2 is the turn about y and index 1 the
        // one about x.
        EXPECT_NEAR(std::fabs(straight.particles.rotation[2][i]), kShapePi, 1e-5f);
        EXPECT_NEAR(straight.particles.rotation[1][i], 0.0f, 1e-6f);
        EXPECT_EQ(straight.Velocity(i).z, 1.0f);
    }

    // An edge leaves along +y: a quarter turn back about x and about y.
    ShapeModule edge = SeededShape(ShapeType::Edge);
    edge.alignToDirection = true;
    ShapeEmissionBuffer upwards(4);
    upwards.Emit(edge);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(upwards.particles.rotation[1][i], -kShapePi / 2.0f, 1e-5f);
        EXPECT_NEAR(upwards.particles.rotation[2][i], -kShapePi / 2.0f, 1e-5f);
    }

    // No direction at all leaves along +z, and the axis of rotation falls back to y.
    ShapeEmissionBuffer still(4);
    // The finishing step is called directly here, since the shapes tested above all supply a
    // direction and would not reach the fallback. It takes one group of four positions and
    // directions.
    RandLanes random;
    random.SetSeed(3);
    Vector3f positions[4] = {};
    Vector3f directions[4] = {};
    ShapeFinishSettings settings;
    settings.setAxisOfRotation = true;
    FinalizeShapeEmission(ShapeEmitterMatrix{}, ShapeEmitterMatrix{}, Vector3f(0.0f, 0.0f, 0.0f), still.particles, 0,
                          positions, directions, random, settings);
    for (size_t i = 0; i < 4; ++i)
    {
        // A zero direction cannot be normalized, so a fixed one has to take its place; otherwise
        // the velocity would be undefined.
        EXPECT_EQ(still.Velocity(i).z, 1.0f);
        EXPECT_EQ(still.particles.axisOfRotation[1][i], 1.0f);
    }
}

TEST(ShapeModuleEmit, TheShapeTransformMovesScalesAndTurnsThePlacement)
{
    ShapeModule module = SeededShape(ShapeType::Edge);
    // With two particles the even spread gives exactly the two ends, x = -1 and x = 1.
    module.radius.mode = MultiModeParameterMode::EvenSpread;
    module.m_Position = Vector3f(0.0f, 0.0f, 5.0f);
    module.m_Rotation = Vector3f(0.0f, 0.0f, 90.0f);
    module.m_Scale = Vector3f(2.0f, 1.0f, 1.0f);
    ShapeEmissionBuffer emission(2);
    // Applied after the module's own rotation. Before it, the factor 3 on y would meet a y of 0
    // and the ends would stay at 2 instead of reaching 6.
    emission.state.shapeScale = Vector3f(1.0f, 3.0f, 1.0f);
    emission.Emit(module);
    // x from -1 to 1, doubled, turned onto y, tripled by the shape scale; the direction turned onto -x.
    const Vector3f first = emission.Position(0);
    const Vector3f last = emission.Position(1);
    EXPECT_NEAR(first.x, 0.0f, 1e-5f);
    // Traced for the first particle: -1 * 2 = -2 on x, turned by 90 degrees to -2 on y, times 3 =
    // -6. The offset of 5 lies on z, where both scales are 1.
    EXPECT_NEAR(first.y, -6.0f, 1e-4f);
    EXPECT_NEAR(last.y, 6.0f, 1e-4f);
    EXPECT_NEAR(first.z, 5.0f, 1e-5f);
    EXPECT_NEAR(emission.Velocity(0).x, -1.0f, 1e-5f);
}
