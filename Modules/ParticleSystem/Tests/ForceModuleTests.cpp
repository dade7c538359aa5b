// Force over lifetime on a buffer of its own: the space matrix, the x curve's mode deciding for all
// three components, per-particle and per-step random factors, the integrated form for particles
// started with an age, the bounds, and the kernels against the one-particle rule.
#include "Modules/ParticleSystem/Modules/ForceModule.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Math/Random/Rand.h"

#include <gtest/gtest.h>

#include <vector>

namespace ForceModuleTestsDetail
{
using namespace ParticleModuleTestSupport;

// Holds a buffer with random particles whose velocity and position are then zeroed, so whatever a
// test reads there afterwards is exactly what the module added. Ages, lifetimes and seeds keep
// their random values, and two setups with the same count and seed start out alike.
struct ForceSetup
{
    explicit ForceSetup(size_t count, uint32_t seed = 7)
    {
        FillRandomParticles(particles, count, seed);
        for (int c = 0; c < 3; ++c)
            for (size_t i = 0; i < count; ++i)
            {
                particles.velocity[c][i] = 0.0f;
                particles.position[c][i] = 0.0f;
            }
        // Every step is 0.1 s. The four spare entries keep a four-wide read that starts at the
        // last particle inside the vector.
        deltaTimes.assign(count + 4, 0.1f);
    }
    void Update(const ForceModule& module, size_t first = 0)
    {
        module.Update(settings, state, particles, first, particles.Count(), deltaTimes.data() + 0);
    }
    Vector3f Velocity(size_t i) const
    {
        return Vector3f(particles.velocity[0][i], particles.velocity[1][i], particles.velocity[2][i]);
    }
    Vector3f Position(size_t i) const
    {
        return Vector3f(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
    }
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleSystemParticles particles;
    std::vector<float> deltaTimes;
};

// Gives all three components the same mode, which the x-decides rule needs if each is to be
// checked against its own curve. The scalars change after the curves are made, so the polynomial
// form has to be rebuilt last; otherwise it would still describe the unscaled curves.
void SetAll(ForceModule& module, MinMaxCurveKernel kernel)
{
    MakeCurveFor(kernel, module.x);
    MakeCurveFor(kernel, module.y);
    MakeCurveFor(kernel, module.z);
    // Distinct components: the constants differ, the curves are scaled.
    module.y.SetScalar(module.y.GetScalar() * -0.5f);
    module.z.SetMinScalar(module.z.GetMinScalar() + 1.0f);
    for (MinMaxCurve* c : {&module.x, &module.y, &module.z})
        if (c->GetState() == MinMaxCurveState::Curve || c->GetState() == MinMaxCurveState::TwoCurves)
            c->SetPolynomialValid(c->RebuildOptimizedCurves());
}

// Reproduces the factors the module uses for one particle: a generator seeded from the particle's
// seed plus the module's own offset, drawn in the order x, y, z. Drawing in another order would
// pair the factors with the wrong components.
void ParticleRandoms(uint32_t seed, float r[3])
{
    Rand random(static_cast<int32_t>(seed + ForceModuleRandom::kPerParticle));
    for (int c = 0; c < 3; ++c)
        r[c] = random.GetFloat();
}

// Integrates the curve over normalized age from 0 to u, once for velocity or twice for position.
// For a constant 3 and u = 0.5 it gives 1.5 and 0.375; with a lifetime of 2 s the caller scales
// these by 2 and 4, giving 3 and 1.5. The sums are doubles so that 2000 additions don't build up
// float error.
float IntegrateNumerically(const MinMaxCurve& curve, float u, float r, bool twice)
{
    constexpr int kSteps = 2000;
    const double h = static_cast<double>(u) / kSteps;
    double once = 0.0;
    double result = 0.0;
    for (int k = 0; k < kSteps; ++k)
    {
        // Midpoint rule for the value, then for its running integral.
        const double v = curve.Evaluate(static_cast<float>((k + 0.5) * h), r);
        // Must run before once is advanced: once still holds the integral up to the start of this
        // step, and half a step more of v brings it to the midpoint.
        result += (once + 0.5 * v * h) * h;
        once += v * h;
    }
    return static_cast<float>(twice ? result : once);
}
} // namespace ForceModuleTestsDetail

using namespace ForceModuleTestsDetail;

TEST(ForceModule, EdgeCasesOfTheUpdate)
{
    // A constant (0, -9.81, 0) over 0.1 s.
    {
        ForceModule module(kMemParticles);
        module.y.Reset(MinMaxCurveState::Constant, -9.81f);
        ForceSetup s(6);
        s.Update(module);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(s.Velocity(i), Vector3f(0.0f, -9.81f * 0.1f, 0.0f));
    }
    // The x mode decides: y and z curves are read as their two constants.
    {
        ForceModule module(kMemParticles);
        module.x.Reset(MinMaxCurveState::TwoConstants, 2.0f);
        module.x.SetMinScalar(1.0f);
        MakeCurveFor(MinMaxCurveKernel::Curve, module.y);
        module.y.SetMinScalar(-4.0f); // y: between -4 and 2
        MakeCurveFor(MinMaxCurveKernel::Curve, module.z);
        // Nine particles make two full blocks of four and one left over.
        ForceSetup s(9);
        s.Update(module);
        for (size_t i = 0; i < 9; ++i)
        {
            float r[3];
            ParticleRandoms(s.particles.randomSeed[i], r);
            EXPECT_FLOAT_EQ(s.particles.velocity[0][i], 0.1f * (1.0f + r[0]));
            // The factor runs from the minimum -4 to the scalar 2, a span of 6, although y itself
            // is in curve mode.
            EXPECT_FLOAT_EQ(s.particles.velocity[1][i], 0.1f * (-4.0f + r[1] * 6.0f));
            EXPECT_FLOAT_EQ(s.particles.velocity[2][i], 0.1f * (module.z.GetMinScalar() + r[2] * (2.0f - module.z.GetMinScalar())));
        }
    }
    // World space values in a local simulation: turned by world-to-local and scaled per column.
    {
        ForceModule module(kMemParticles);
        module.inWorldSpace = true;
        module.x.Reset(MinMaxCurveState::Constant, 1.0f);
        ForceSetup s(1);
        s.state.worldToLocal = Matrix4x4f::Identity;
        s.state.worldToLocal.Get(0, 0) = 0.0f; // world x into local y
        s.state.worldToLocal.Get(1, 0) = 1.0f;
        s.state.emitterScale = Vector3f(2.0f, 1.0f, 1.0f);
        s.Update(module);
        // The force of 1 along world x is doubled by the x scale and lands on local y, so 1 x 2 x
        // 0.1 = 0.2. Scaling by the output axis would use the y scale of 1 and give 0.1.
        EXPECT_EQ(s.Velocity(0), Vector3f(0.0f, 0.2f, 0.0f));
    }
}

TEST(ForceModule, RandomFactorsPerParticleOrPerStepByLaneAndTheRepeatAfterRestart)
{
    ForceModule module(kMemParticles);
    module.x.Reset(MinMaxCurveState::TwoConstants, 10.0f);
    module.x.SetMinScalar(-10.0f);
    ForceSetup s(8);
    for (size_t i = 0; i < 8; ++i)
        s.particles.randomSeed[i] = 4242u; // one seed for every particle
    s.Update(module);
    for (size_t i = 1; i < 8; ++i)
        EXPECT_EQ(s.particles.velocity[0][i], s.particles.velocity[0][0]);

    module.randomizePerFrame = true;
    ParticleSystemReadOnlyState settings;
    settings.randomSeed = 99;
    module.SeedFrameRandom(settings);
    // Each call starts from fresh, identical particles at rest but uses the same module, so only
    // the module's frame generator carries over from one call to the next.
    const auto step = [&]() {
        ForceSetup t(8);
        t.Update(module);
        std::vector<float> v;
        for (size_t i = 0; i < 8; ++i)
            v.push_back(t.particles.velocity[0][i]);
        return v;
    };
    const std::vector<float> first = step();
    const std::vector<float> second = step();
    EXPECT_NE(first[0], first[1]) << "lanes of one block";
    EXPECT_NE(first[0], first[4]) << "the next block: three more draws";
    EXPECT_NE(first, second) << "the next step";
    // Reseeding with the same settings must replay both steps in the same order.
    module.SeedFrameRandom(settings);
    EXPECT_EQ(step(), first);
    EXPECT_EQ(step(), second);

    // Three draws per block whatever the mode: a constant step leaves the generator where a random one does.
    ForceModule constant(kMemParticles);
    constant.randomizePerFrame = true;
    constant.SeedFrameRandom(settings);
    ForceSetup c(8);
    c.Update(constant);
    RandLanes expected;
    expected.SetSeed(99);
    float scratch[4];
    // Eight particles are two blocks, and three draws for each makes six. Each draw fills four
    // lanes at once.
    for (int draw = 0; draw < 6; ++draw)
        expected.GetFloat(scratch);
    EXPECT_EQ(constant.GetFrameRandom().w[2], expected.w[2]);
}

TEST(ForceModule, ProceduralFormAddsWhatTheForceGaveOverTheAge)
{
    ForceModule module(kMemParticles);
    module.x.Reset(MinMaxCurveState::Constant, 3.0f);
    module.y.Reset(MinMaxCurveState::Constant, -2.0f);
    ForceSetup s(1);
    // Age is stored in percent of the lifetime, so 50 of a two-second lifetime is one second.
    s.particles.age[0] = 50.0f;
    s.particles.invStartLifetime[0] = 0.5f; // two seconds, one of them behind
    module.UpdateProcedural(s.settings, s.state, s.particles);
    // The lifetime comes from a refined reciprocal estimate: within an ulp or two.
    const Vector3f velocity = s.Velocity(0); // F x 1
    const Vector3f position = s.Position(0); // F x 0.5
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(velocity[c], Vector3f(3.0f, -2.0f, 0.0f)[c], 1e-6f);
        EXPECT_NEAR(position[c], Vector3f(1.5f, -1.0f, 0.0f)[c], 1e-6f);
    }
}

TEST(ForceModule, FourParticleKernelsMatchTheOneParticleRuleForEveryCurveMode)
{
    // Not a multiple of four, so the kernels also meet an incomplete last block.
    constexpr size_t kCount = 1001;
    for (MinMaxCurveKernel kernel : kAllKernels)
    {
        SCOPED_TRACE(static_cast<int>(kernel));
        ForceModule module(kMemParticles);
        SetAll(module, kernel);
        ForceSetup s(kCount, 13);
        // Starting at 2 puts the first particle off a block boundary; particles 0 and 1 must keep
        // their zero velocity.
        s.Update(module, 2);
        // The same seed as s, so the ages and random factors read from s below hold for p too.
        ForceSetup p(kCount, 13);
        module.UpdateProcedural(p.settings, p.state, p.particles);
        const MinMaxCurve* curves[3] = {&module.x, &module.y, &module.z};
        for (size_t i = 0; i < kCount; ++i)
        {
            float r[3];
            ParticleRandoms(s.particles.randomSeed[i], r);
            const float t = s.particles.age[i] * 0.01f;
            const float lifetime = 1.0f / p.particles.invStartLifetime[i];
            for (int c = 0; c < 3; ++c)
            {
                const float expected = i < 2 ? 0.0f : curves[c]->Evaluate(t, r[c]) * 0.1f;
                ASSERT_NEAR(s.particles.velocity[c][i], expected, 1e-6f) << i;
                // The integrals run over normalized age, so velocity needs one factor of lifetime
                // and position two. The tolerance is wider than for the plain update because the
                // reference is itself a numerical sum.
                ASSERT_NEAR(p.particles.velocity[c][i], IntegrateNumerically(*curves[c], t, r[c], false) * lifetime,
                            5e-4f) << i;
                ASSERT_NEAR(p.particles.position[c][i],
                            IntegrateNumerically(*curves[c], t, r[c], true) * lifetime * lifetime, 5e-4f) << i;
            }
        }
    }
}

TEST(ForceModule, ProceduralBoundsGrowWithTheSquareOfTheTime)
{
    ForceModule module(kMemParticles);
    module.x.Reset(MinMaxCurveState::TwoConstants, 4.0f);
    module.x.SetMinScalar(-2.0f);
    module.y.Reset(MinMaxCurveState::Constant, -10.0f);
    MinMaxAABB box;
    module.GetProceduralBounds(box, Matrix4x4f::Identity, 3.0f);
    EXPECT_EQ(box.m_Min, Vector3f(-9.0f, -45.0f, 0.0f));
    EXPECT_EQ(box.m_Max, Vector3f(18.0f, 0.0f, 0.0f));

    // In world space the box is turned (a quarter turn about z here); the translation is dropped.
    module.inWorldSpace = true;
    // Maps x to y and y to -x: the x range -9 to 18 becomes the y range, and the y range -45 to 0
    // becomes 0 to 45 in x. The 100 in the last column would show up in the x bounds if the
    // translation were applied.
    Matrix4x4f turn = Matrix4x4f::Identity;
    turn.Get(0, 0) = 0.0f;
    turn.Get(1, 0) = 1.0f;
    turn.Get(0, 1) = -1.0f;
    turn.Get(1, 1) = 0.0f;
    turn.Get(0, 3) = 100.0f;
    module.GetProceduralBounds(box, turn, 3.0f);
    EXPECT_EQ(box.m_Min, Vector3f(0.0f, -9.0f, 0.0f));
    EXPECT_EQ(box.m_Max, Vector3f(45.0f, 18.0f, 0.0f));
}

TEST(ForceModule, StoredFormKeepsTheSettingsButNotTheGenerator)
{
    ForceModule written(kMemParticles);
    written.SetEnabled(true);
    MakeCurveFor(MinMaxCurveKernel::TwoCurves, written.z);
    written.inWorldSpace = true;
    written.randomizePerFrame = true;
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    ForceModule read(kMemParticles);
    ReadValue(read, bytes);
    EXPECT_TRUE(read.GetEnabled());
    EXPECT_TRUE(read.inWorldSpace);
    EXPECT_TRUE(read.randomizePerFrame);
    // A factor of 0.4 lies between the two curves, so the value depends on both having been
    // restored.
    EXPECT_EQ(read.z.Evaluate(0.7f, 0.4f), written.z.Evaluate(0.7f, 0.4f));
    // The curve must come back with its polynomial form usable, without the caller rebuilding it
    // as SetAll does.
    EXPECT_TRUE(read.z.IsPolynomialValid());
}
