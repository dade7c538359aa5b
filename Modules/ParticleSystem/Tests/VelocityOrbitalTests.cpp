// The orbital, offset and radial stage of velocity over lifetime: the geometry of one step, its guards,
// the start condition, world simulation, and every kind of curve group against a one-particle
// evaluation.
#include "Modules/ParticleSystem/Modules/VelocityModule.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/Math/Random/Rand.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace VelocityOrbitalTestsDetail
{
using namespace ParticleModuleTestSupport;

constexpr float kQuarterTurnPerSecond = 1.5707964f;

// Holds the inputs of one module update: settings, state, particles and a step for each particle.
// The animated velocities start at zero, so what Animated returns after Update is what the module
// added and nothing else.
struct OrbitSetup
{
    explicit OrbitSetup(size_t count, float dt = 1.0f, uint32_t seed = 43)
    {
        // The fill has to depend on count and seed alone: the comparison tests below build two
        // setups from the same pair and take their particles to be identical.
        FillRandomParticles(particles, count, seed);
        for (int c = 0; c < 3; ++c)
            for (size_t i = 0; i < count; ++i)
                particles.animatedVelocity[c][i] = 0.0f;
        // The four spare entries keep a four-wide load that starts at the last particle inside the
        // vector: one particle gives five entries, and a load at index 0 reads 0 to 3.
        deltaTimes.assign(count + 4, dt);
    }
    void Place(size_t i, Vector3f p)
    {
        for (int c = 0; c < 3; ++c)
            particles.position[c][i] = p[c];
    }
    void Update(const VelocityModule& module)
    {
        module.Update(settings, state, particles, 0, particles.Count(), deltaTimes.data());
    }
    Vector3f Animated(size_t i) const
    {
        return Vector3f(particles.animatedVelocity[0][i], particles.animatedVelocity[1][i],
                        particles.animatedVelocity[2][i]);
    }
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleSystemParticles particles;
    std::vector<float> deltaTimes;
};

// Compares component by component, so a failure prints the index of the axis that is off: 0 for x,
// 1 for y, 2 for z.
void ExpectNear(Vector3f actual, Vector3f expected, float tolerance)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << c;
}

// Each row updates a single particle once and checks the velocity added. That velocity is the
// displacement of the step divided by its length, not the tangential speed of the orbit.
TEST(VelocityModuleOrbital, EdgeCasesOfOneStep)
{
    struct Case
    {
        const char* name;
        float orbitalZ;
        float radial;
        Vector3f offset;
        Vector3f position;
        float dt;
        // A negative value stands for a real modifier of 0, because 0 itself already means that no
        // modifier is set up.
        float speedModifier; // 0 for none
        Vector3f expected;
    };
    const Vector3f origin(0.0f, 0.0f, 0.0f);
    // In the first row (4, 0, 0) turns to (0, 4, 0), so the displacement over 1 s is (-4, 4, 0).
    // In the third the particle at x = 5 is 4 away from the centre at x = 1, which gives the same
    // result. With modifier 2 the step of 0.5 s counts as 1 s: radial speed 1 moves the particle
    // by 1, and dividing by the longer step gives 1 again.
    const Case cases[] = {
        {"a quarter turn about z", kQuarterTurnPerSecond, 0.0f, origin, Vector3f(4, 0, 0), 1.0f, 0.0f, Vector3f(-4, 4, 0)},
        {"radial 1 over 0.5 s", 0.0f, 1.0f, origin, Vector3f(2, 0, 0), 0.5f, 0.0f, Vector3f(1, 0, 0)},
        {"about an offset centre", kQuarterTurnPerSecond, 0.0f, Vector3f(1, 0, 0), Vector3f(5, 0, 0), 1.0f, 0.0f,
         Vector3f(-4, 4, 0)},
        {"a particle at the centre gets no push", 0.0f, 1.0f, Vector3f(1, 2, 3), Vector3f(1, 2, 3), 0.5f, 0.0f, origin},
        {"speed modifier 2 doubles the step and is divided out", 0.0f, 1.0f, origin, Vector3f(2, 0, 0), 0.5f, 2.0f,
         Vector3f(1, 0, 0)},
        {"speed modifier 0 adds nothing", kQuarterTurnPerSecond, 1.0f, origin, Vector3f(2, 0, 0), 0.5f, -1.0f, origin},
        {"a step of 1e-6 adds nothing", kQuarterTurnPerSecond, 1.0f, origin, Vector3f(2, 0, 0), 1e-6f, 0.0f, origin},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VelocityModule module(kMemParticles);
        module.orbitalZ.Reset(MinMaxCurveState::Constant, c.orbitalZ);
        module.radial.Reset(MinMaxCurveState::Constant, c.radial);
        module.orbitalOffsetX.Reset(MinMaxCurveState::Constant, c.offset.x);
        module.orbitalOffsetY.Reset(MinMaxCurveState::Constant, c.offset.y);
        module.orbitalOffsetZ.Reset(MinMaxCurveState::Constant, c.offset.z);
        // The step goes in through the constructor, so the particle and the spare entries behind
        // it all carry the row's dt.
        OrbitSetup s(1, c.dt);
        s.Place(0, c.position);
        // The velocity scale is switched on only for rows with a modifier, so the other rows also
        // cover particles without it. The -1 of the table becomes a modifier of 0 here.
        if (c.speedModifier != 0.0f)
        {
            s.particles.EnableVelocityScale();
            module.speedModifier.Reset(MinMaxCurveState::Constant, c.speedModifier < 0.0f ? 0.0f : c.speedModifier);
        }
        s.Update(module);
        ExpectNear(s.Animated(0), c.expected, 2e-5f);
    }
}

// The geometry is that of the first row above, but compared with EXPECT_EQ in place of a tolerance
// of 2e-5, so a change in rounding that the table lets through still shows up here.
TEST(VelocityModuleOrbital, AQuarterTurnAddsExactlyTheChord)
{
    VelocityModule module(kMemParticles);
    module.orbitalZ.Reset(MinMaxCurveState::Constant, kQuarterTurnPerSecond);
    OrbitSetup s(1);
    s.Place(0, Vector3f(4.0f, 0.0f, 0.0f));
    s.Update(module);
    EXPECT_EQ(s.Animated(0), Vector3f(-4.0f, 4.0f, 0.0f));
}

// The system sits at x = 10 and the particle at x = 14, thus 4 away from the centre of the orbit.
// A turn about the world's origin would give (-14, 14, 0) instead of (-4, 4, 0).
TEST(VelocityModuleOrbital, WorldSimulationTurnsAboutTheSystemsOrigin)
{
    VelocityModule module(kMemParticles);
    module.orbitalZ.Reset(MinMaxCurveState::Constant, kQuarterTurnPerSecond);
    OrbitSetup s(1);
    s.settings.moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    s.state.localToWorld = Matrix4x4f::Identity;
    s.state.localToWorld.Get(0, 3) = 10.0f;
    // The test writes both matrices by hand, so they must stay inverse to each other: +10 along x
    // in one, -10 in the other.
    s.state.worldToLocal = Matrix4x4f::Identity;
    s.state.worldToLocal.Get(0, 3) = -10.0f;
    s.Place(0, Vector3f(14.0f, 0.0f, 0.0f));
    s.Update(module);
    ExpectNear(s.Animated(0), Vector3f(-4.0f, 4.0f, 0.0f), 1e-5f);
}

// Offsets only move the centre, and a radial speed in two constants is judged by its scalar, not
// by its minimum. Neither starts the stage alone, and the velocities then stay exactly zero.
TEST(VelocityModuleOrbital, TheStageStartsOnlyForOrbitsOrARadialConstant)
{
    struct Case
    {
        const char* name;
        bool offsets;
        bool negativeRadialTwoConstants; // min -1, scalar 0
        // The orbit is zero in this row, so any change comes from the radial speed between -1 and
        // 0, which takes effect once the orbital curve has started the stage.
        bool randomOrbitX;               // orbitalX two constants of 0: the stage runs
        bool changes;
    };
    const Case cases[] = {
        {"the offsets alone", true, false, false, false},
        {"a radial between -1 and 0 under a scalar of 0", false, true, false, false},
        {"an orbital x in two constants starts it", false, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VelocityModule module(kMemParticles);
        if (c.offsets)
            module.orbitalOffsetX.Reset(MinMaxCurveState::Constant, 5.0f);
        if (c.negativeRadialTwoConstants)
        {
            module.radial.Reset(MinMaxCurveState::TwoConstants, 0.0f);
            module.radial.SetMinScalar(-1.0f);
        }
        if (c.randomOrbitX)
            module.orbitalX.Reset(MinMaxCurveState::TwoConstants, 0.0f);
        OrbitSetup s(8, 0.1f);
        s.Update(module);
        // One changed particle out of the eight is enough, since the radial speed is drawn for
        // each particle. The rows that expect no change need all eight to be exactly zero.
        bool changed = false;
        for (size_t i = 0; i < 8; ++i)
            changed = changed || s.Animated(i) != Vector3f(0.0f, 0.0f, 0.0f);
        EXPECT_EQ(changed, c.changes);
    }
}

// Runs the module over all particles at once, then repeats the work one particle at a time with
// plain curve evaluation, and compares the two. Both sides must draw the same random numbers in
// the same order.
TEST(VelocityModuleOrbital, EveryKindOfEveryGroupMatchesTheOneParticleEvaluation)
{
    // 1001 is 250 groups of four and one more, so the tail that does not fill a group is covered
    // too.
    constexpr size_t kCount = 1001;
    // Entry i is the kind expected for the curve that MakeCurveFor builds from kAllKernels[i], so
    // the two lists must keep the same order.
    const OrbitalCurveKind expectedKinds[] = {OrbitalCurveKind::Constant, OrbitalCurveKind::TwoConstants,
                                              OrbitalCurveKind::CurvePolynomial, OrbitalCurveKind::TwoCurvesPolynomial,
                                              OrbitalCurveKind::General};
    // Gives each of the 25 combinations its own particle seed, from 50 to 74.
    int combination = 0;
    for (int orbitalKind = 0; orbitalKind < 5; ++orbitalKind)
        for (int offsetKind = 0; offsetKind < 5; ++offsetKind)
        {
            // The radial kind walks along so that every kind of each group meets every other.
            const int radialKind = (orbitalKind + offsetKind) % 5;
            // The three digits are the orbital, offset and radial kind: orbital 3 with offset 4
            // gives radial (3 + 4) % 5 = 2 and the trace 342.
            SCOPED_TRACE(orbitalKind * 100 + offsetKind * 10 + radialKind);
            VelocityModule module(kMemParticles);
            for (MinMaxCurve* c : {&module.orbitalX, &module.orbitalY, &module.orbitalZ})
                MakeCurveFor(kAllKernels[orbitalKind], *c);
            for (MinMaxCurve* c : {&module.orbitalOffsetX, &module.orbitalOffsetY, &module.orbitalOffsetZ})
                MakeCurveFor(kAllKernels[offsetKind], *c);
            MakeCurveFor(kAllKernels[radialKind], module.radial);
            const MinMaxCurve* orbital[3] = {&module.orbitalX, &module.orbitalY, &module.orbitalZ};
            // Checks that the curves really select the kinds meant here. Otherwise the comparison
            // could pass while a kind is never run.
            ASSERT_EQ(SelectTripleKind(orbital), expectedKinds[orbitalKind]);
            ASSERT_EQ(SelectRadialKind(module.radial), expectedKinds[radialKind]);
            OrbitSetup s(kCount, 0.05f, 50 + static_cast<uint32_t>(combination++));
            s.Update(module);
            // The counter has already moved on, so minus 1 gives the seed used for s: the first
            // combination uses 50 for both.
            OrbitSetup one(kCount, 0.05f, 50 + static_cast<uint32_t>(combination - 1));
            const MinMaxCurve* offset[3] = {&module.orbitalOffsetX, &module.orbitalOffsetY, &module.orbitalOffsetZ};
            for (size_t i = 0; i < kCount; ++i)
            {
                // The stored age times 0.01 is the curve time: an age of 50 reads the curves at
                // 0.5.
                const float t = one.particles.age[i] * 0.01f;
                const uint32_t seed = one.particles.randomSeed[i];
                // Indexed by component, then by lane. Only lane 0 is filled, as the call below
                // handles one particle.
                float orbitalValues[3][4] = {};
                float offsetValues[3][4] = {};
                float radialValue[4] = {module.radial.Evaluate(t, ParticleRandom01(seed, VelocityModuleRandom::kRadial))};
                // Orbit and offset each have a generator of their own, seeded from the particle's
                // seed plus a constant, while the radial speed takes a single hashed value. A
                // changed constant or stream on either side breaks the match for the random kinds.
                Rand orbitalDraws(static_cast<int32_t>(seed + VelocityModuleRandom::kOrbital));
                Rand offsetDraws(static_cast<int32_t>(seed + VelocityModuleRandom::kOffset));
                for (int c = 0; c < 3; ++c)
                {
                    // Each generator advances once per axis in the order x, y, z, whatever the
                    // kind of curve. Skipping the draw for a constant would shift the values of
                    // the axes after it.
                    orbitalValues[c][0] = orbital[c]->Evaluate(t, orbitalDraws.GetFloat());
                    offsetValues[c][0] = offset[c]->Evaluate(t, offsetDraws.GetFloat());
                }
                const float steps[4] = {0.05f};
                const float inverse[4] = {1.0f / 0.05f};
                // Identity serves for both matrices because this setup leaves its settings and
                // state at their defaults.
                ApplyOrbitalVelocity(one.particles, i, 1, Matrix4x4f::Identity, Matrix4x4f::Identity, steps, inverse,
                                     orbitalValues, offsetValues, radialValue);
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(s.particles.animatedVelocity[c][i], one.particles.animatedVelocity[c][i], 1e-4f) << i;
            }
        }
}

// The kernel makes one turn for a run of particles with equal angles, and moves four particles of one
// step together where no radial speed applies: particles whose steps differ, or a step too short to
// count, still get their own turn, a run's particles the bits each would get alone, in local and in world
// simulation.
TEST(VelocityModuleOrbital, ParticlesWithDifferentStepsEachGetTheirOwnTurn)
{
    // 37 particles make nine groups of four and one left over. The step patterns below have 7 and
    // 15 entries, neither a multiple of four, so on each repeat their runs begin at another lane.
    constexpr size_t kCount = 37;
    struct Row
    {
        const char* what;
        float radial;
        Vector3f offset;
        std::vector<float> steps; // repeated over the particles
    };
    // In the second row the first six equal steps fill one group of four and reach into the next,
    // where 0.02 breaks the run. The steps of 1e-7 lie under the limit of 1e-6 and must add
    // nothing.
    const Row rows[] = {
        {"a radial speed", 0.25f, Vector3f(0.0f, 0.0f, 0.0f), {0.05f, 0.05f, 0.02f, 1e-7f, 0.05f, 0.1f, 0.1f}},
        {"no radial speed, runs of equal steps", 0.0f, Vector3f(0.5f, -1.0f, 2.0f),
         {0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.02f, 0.05f, 0.05f, 0.05f, 1e-7f, 1e-7f, 1e-7f, 1e-7f, 0.1f}},
    };
    for (const Row& row : rows)
        for (bool world : {false, true})
        {
            SCOPED_TRACE(testing::Message() << row.what << (world ? ", world" : ", local"));
            VelocityModule module(kMemParticles);
            module.orbitalX.Reset(MinMaxCurveState::Constant, 0.5f);
            module.orbitalZ.Reset(MinMaxCurveState::Constant, kQuarterTurnPerSecond);
            module.radial.Reset(MinMaxCurveState::Constant, row.radial);
            module.orbitalOffsetX.Reset(MinMaxCurveState::Constant, row.offset.x);
            module.orbitalOffsetY.Reset(MinMaxCurveState::Constant, row.offset.y);
            module.orbitalOffsetZ.Reset(MinMaxCurveState::Constant, row.offset.z);
            OrbitSetup s(kCount);
            if (world)
            {
                // A quarter turn about z and a move along x: the point and the direction products both show.
                s.settings.moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
                // These writes replace only the entries that differ from identity, so they rely on
                // the state's matrices starting as identity.
                s.state.localToWorld.Get(0, 0) = s.state.localToWorld.Get(1, 1) = 0.0f;
                s.state.localToWorld.Get(0, 1) = -1.0f;
                s.state.localToWorld.Get(1, 0) = 1.0f;
                s.state.localToWorld.Get(0, 3) = 3.0f;
                // The inverse of the matrix above: local (1, 0, 0) goes to world (3, 1, 0), and
                // back to x = 1 and y = -3 + 3 = 0.
                s.state.worldToLocal.Get(0, 0) = s.state.worldToLocal.Get(1, 1) = 0.0f;
                s.state.worldToLocal.Get(0, 1) = 1.0f;
                s.state.worldToLocal.Get(1, 0) = -1.0f;
                s.state.worldToLocal.Get(1, 3) = 3.0f;
            }
            for (size_t i = 0; i < kCount; ++i)
                s.deltaTimes[i] = row.steps[i % row.steps.size()];
            // Same count and default seed as s, hence the same particles. Its own step list is not
            // used, since the steps are read from s below.
            OrbitSetup one(kCount);
            s.Update(module);
            Matrix4x4f direction;
            Matrix4x4f point;
            // The matrices come from the same settings and state that the module was given, so one
            // loop serves the local and the world case.
            BuildOrbitalMatrices(s.settings, s.state, direction, point);
            for (size_t i = 0; i < kCount; ++i)
            {
                const float step[4] = {s.deltaTimes[i]};
                // An inverse of 0 goes with a step too short to count: 0.05 gives 20, 1e-7 gives
                // 0.
                const float inverse[4] = {step[0] > 1e-6f ? 1.0f / step[0] : 0.0f};
                // What the constant curves above evaluate to, with 0 for the orbital y that the
                // test leaves unset.
                const float orbitalValues[3][4] = {{0.5f}, {0.0f}, {kQuarterTurnPerSecond}};
                const float offsetValues[3][4] = {{row.offset.x}, {row.offset.y}, {row.offset.z}};
                const float radialValue[4] = {row.radial};
                ApplyOrbitalVelocity(one.particles, i, 1, direction, point, step, inverse, orbitalValues,
                                     offsetValues, radialValue);
                // Equality and not a tolerance: sharing one turn across a run, or moving four
                // particles together, may not change the result a particle gets alone.
                EXPECT_EQ(s.Animated(i), one.Animated(i)) << i;
            }
        }
}

} // namespace VelocityOrbitalTestsDetail
