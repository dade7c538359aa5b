// The initial module on a buffer of its own: start values and the order of their draws, the
// overrides, closed-form emission records, gravity with and without a physics module, and the stored
// form with its conversions.
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/BaseClasses/Tests/AbsentPhysicsModule.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace InitialModuleTestsDetail
{
// Drives InitialModule directly, without a particle system around it, and checks the particles or
// records it fills. Most tests build a SeededModule, start particles in a small buffer and compare
// the arrays; where random values matter they copy the module's generator before the start and
// replay its draws in the same order. That makes the number and order of draws part of what is
// checked, since one draw more or less shifts those after it. Gravity is read from the globally
// published physics module, which GravityOnlyPhysics replaces for its own lifetime. The storage
// tests write a module, or an older layout of it, to bytes and read it back.
constexpr size_t kCount = 8;
// Each particle has a time of its own, so a value evaluated at another particle's time shows up.
constexpr float kTimes[kCount] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};

struct Buffer
{
    explicit Buffer(size_t count = kCount)
    {
        // No test here resizes a Buffer beyond 8, so the 32 reserved are enough for the arrays to
        // stay in place.
        particles.Reserve(32);
        particles.Resize(count);
    }
    ParticleSystemParticles particles;
};

// Modules built this way begin with the same generator state, so two of them draw the same values
// as long as they take the same number of draws. The rotation and colour comparison relies on
// this.
struct SeededModule
{
    SeededModule() { module.SeedEmissionRandom(77); }
    InitialModule module{kMemParticles};
};

// A published physics module that only answers its gravity.
class GravityOnlyPhysics final : public AbsentPhysicsModule
{
public:
    // The previous module is read in the initialiser list, before the body publishes this one. The
    // other way round m_Previous would point at this object and the destructor would restore a
    // dead module.
    explicit GravityOnlyPhysics(const Vector3f& gravity) : m_Gravity(gravity), m_Previous(GetPhysicsModule())
    {
        SetPhysicsModule(this);
    }
    // Puts the earlier module back, so instances that overlap must be destroyed in the reverse
    // order of their creation.
    ~GravityOnlyPhysics() override { SetPhysicsModule(m_Previous); }
    Vector3f GetGravity() override { return m_Gravity; }

private:
    Vector3f m_Gravity;
    IPhysics* m_Previous;
};

// Up to version 2 the gravity modifier was a float.
struct VersionTwoInitialModule
{
    bool enabled = true;
    // Not transferred itself. When false, the gravity field is missing from both the type tree and
    // the bytes, as both are made by Transfer.
    bool storesGravity = true;
    float gravityModifier = 0.5f;

    // Carries the same type name as the real module, so its data stands for an older
    // InitialModule.
    static const char* GetTypeString() { return "InitialModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(enabled, "enabled");
        // Pads after the one-byte flag so that the float starts on an aligned offset.
        transfer.Align();
        if (storesGravity)
            transfer.Transfer(gravityModifier, "gravityModifier");
    }
};
} // namespace InitialModuleTestsDetail

using namespace InitialModuleTestsDetail;

TEST(InitialModule, TheRotationDirectionFollowsEachParticlesSeed)
{
    // The two ends fix the sign for all particles, and 0.5 lets the seed decide.
    for (float randomize : {0.0f, 1.0f, 0.5f})
    {
        SCOPED_TRACE(randomize);
        SeededModule seeded;
        InitialModule& module = seeded.module;
        // A constant rotation of 1 leaves only the sign to vary.
        module.startRotation.Reset(MinMaxCurveState::Constant, 1.0f);
        module.randomizeRotationDirection = randomize;
        Buffer buffer;
        module.Start(buffer.particles, Matrix4x4f::Identity, 0, kCount, kTimes);
        for (size_t i = 0; i < kCount; ++i)
        {
            // A draw above the threshold keeps the direction. At 0.5 a draw of 0.7 gives 1 and a
            // draw of 0.3 gives -1; at 1 no draw can be above it, so all turn negative.
            const float sign =
                ParticleRandom01(buffer.particles.randomSeed[i], InitialModuleRandom::kRotationDirection) > randomize
                    ? 1.0f
                    : -1.0f;
            EXPECT_EQ(buffer.particles.rotation[0][i], sign) << i;
            if (randomize == 1.0f)
            {
                // Checks the test's own formula, so that the comparison above can't pass with a
                // wrong sign on both sides.
                EXPECT_EQ(sign, -1.0f);
            }
        }
    }
}

TEST(InitialModule, StartValuesComeFromTheEmissionFrameAndTheEmissionTimesOrTheFixedOverride)
{
    for (bool fixed : {false, true})
    {
        SCOPED_TRACE(fixed);
        SeededModule seeded;
        InitialModule& module = seeded.module;
        module.startLifetime.Reset(MinMaxCurveState::Curve, 1.0f); // the 0-to-1 ramp: lifetime = time
        InitialModuleEmissionOverrides overrides;
        if (fixed)
            overrides.fixedEmissionTime = 0.5f;
        // Half, full and no tint on a white start colour should give 128, 255 and 0.
        overrides.tint = ColorRGBA32(128, 255, 0, 255);
        module.SetEmissionOverrides(overrides);
        Matrix4x4f emission;
        emission.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        // The scale comes after the translation and leaves the position at (1, 2, 3), but makes
        // the z axis 4 long. A direction that was not normalised would give a velocity of 4
        // instead of 1.
        emission.Scale(Vector3f(1.0f, 1.0f, 4.0f)); // the direction is normalised
        Buffer buffer;
        module.Start(buffer.particles, emission, 0, kCount, kTimes);
        const ParticleSystemParticles& p = buffer.particles;
        for (size_t i = 0; i < kCount; ++i)
        {
            // Particles store the inverse of the lifetime. On the ramp the lifetime equals the
            // emission time, 0.1 to 0.8, or 0.5 for all with the override.
            EXPECT_NEAR(1.0f / p.invStartLifetime[i], fixed ? 0.5f : kTimes[i], 1e-5f) << i;
            EXPECT_EQ(p.position[0][i], 1.0f);
            EXPECT_EQ(p.position[2][i], 3.0f);
            EXPECT_EQ(p.velocity[2][i], 1.0f);
            EXPECT_EQ(p.age[i], 0.0f);
            EXPECT_EQ(p.color[i].r, 128); // white tinted with rounding
            EXPECT_EQ(p.color[i].g, 255);
            EXPECT_EQ(p.color[i].b, 0);
        }
    }
}

TEST(InitialModule, ThreeAxisSizesAndRotationsDrawOnlyWhatTheirSwitchesAsk)
{
    // Size: 3D arrays without size3D scale the one size; with size3D each axis draws its own.
    for (bool size3D : {false, true})
    {
        SCOPED_TRACE(size3D);
        SeededModule seeded;
        InitialModule& module = seeded.module;
        module.startSize.Reset(MinMaxCurveState::Constant, 2.0f);
        // With a minimum of 0 and a maximum of 10 the y size is ten times the draw, which makes
        // the draw readable from the result.
        module.startSizeY.Reset(MinMaxCurveState::TwoConstants, 10.0f);
        module.startSizeY.SetMinScalar(0.0f);
        module.startSizeZ.Reset(MinMaxCurveState::TwoConstants, 10.0f);
        module.startSizeZ.SetMinScalar(0.0f);
        module.size3D = size3D;
        InitialModuleEmissionOverrides overrides;
        // Different factors per axis show that each axis gets its own: one size of 2 becomes 2, 4
        // and 6.
        overrides.sizeMultiplier = Vector3f(1.0f, 2.0f, 3.0f);
        module.SetEmissionOverrides(overrides);
        // A copy taken before Start, which advances the module's own generator. Taken afterwards
        // it would replay the wrong draws.
        RandLanes draws = module.GetEmissionRandom();
        // Four particles make a single group of lanes, so each value takes exactly one draw in the
        // replay below.
        Buffer buffer(4);
        // Must come before Start, which otherwise has no y and z arrays to fill.
        buffer.particles.EnableSize3D();
        module.Start(buffer.particles, Matrix4x4f::Identity, 0, 4, kTimes);
        uint32_t skipped[4];
        float sizeY[4];
        float sizeZ[4];
        draws.Get(skipped); // seeds
        draws.Get(skipped); // lifetime
        // The x size takes its draw even though its curve is constant, so it has to be skipped
        // too.
        draws.Get(skipped); // size x
        draws.GetFloat(sizeY);
        draws.GetFloat(sizeZ);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(buffer.particles.startSize[0][i], 2.0f);
            // A y draw of 0.25 gives 2 * 10 * 0.25 = 5 with size3D. Without it the expected size
            // is the x size of 2 times the multiplier of 2.
            EXPECT_FLOAT_EQ(buffer.particles.startSize[1][i], size3D ? 2.0f * 10.0f * sizeY[i] : 4.0f);
            EXPECT_FLOAT_EQ(buffer.particles.startSize[2][i], size3D ? 3.0f * 10.0f * sizeZ[i] : 6.0f);
        }
    }
    // Rotation: 3D arrays without rotation3D take one draw (the colours after it stay the same) and
    // leave x and y at 0; rotation3D draws x and y.
    auto colorsAndRotations = [](bool arrays, bool rotation3D, std::vector<uint32_t>& colors, float& rotationX) {
        SeededModule seeded;
        InitialModule& module = seeded.module;
        // The colour is drawn after the rotations, so its red channel shows whether the number of
        // rotation draws has changed.
        module.startColor.Reset(MinMaxGradientState::TwoColors);
        module.startColor.SetMinColor(ColorRGBAf(0, 0, 0, 1));
        module.startRotationX.Reset(MinMaxCurveState::Constant, 0.25f);
        module.rotation3D = rotation3D;
        Buffer buffer;
        if (arrays)
            buffer.particles.EnableRotation3D();
        module.Start(buffer.particles, Matrix4x4f::Identity, 0, kCount, kTimes);
        colors.clear();
        for (size_t i = 0; i < kCount; ++i)
            colors.push_back(buffer.particles.color[i].r);
        // Index 1 holds the x rotation; index 0 is the rotation that startRotation fills.
        rotationX = arrays ? buffer.particles.rotation[1][0] : 0.0f;
    };
    std::vector<uint32_t> plain;
    std::vector<uint32_t> withArrays;
    std::vector<uint32_t> withRotation3D;
    float x = -1.0f;
    colorsAndRotations(false, false, plain, x);
    colorsAndRotations(true, false, withArrays, x);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(withArrays, plain);
    colorsAndRotations(true, true, withRotation3D, x);
    EXPECT_EQ(x, 0.25f);
    // The extra x and y draws move the colours on to later random numbers.
    EXPECT_NE(withRotation3D, plain);
}

TEST(InitialModule, GravityComesFromThePhysicsModuleAndAScalarOfZeroGivesNone)
{
    ParticleSystemReadOnlyState settings;
    settings.moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    ParticleSystemState state;
    // Half a second each, so the expected velocity is gravity * modifier * 0.5, for example -2 * 3
    // * 0.5 = -3.
    const float deltaTimes[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    struct Case
    {
        const char* name;
        Vector3f physicsGravity;
        MinMaxCurveState mode;
        float scalar;
        float minScalar;
        float expectedVelocityY;
    };
    // In the third case the minimum of 1 would allow some gravity, yet the scalar of 0 alone
    // switches it off. In the fourth the product would be -5e-6, but exactly 0 is expected.
    const Case cases[] = {
        {"the module's gravity, a constant modifier", Vector3f(0, -2, 0), MinMaxCurveState::Constant, 1.0f, 1.0f, -1.0f},
        {"two constants of one value", Vector3f(0, -2, 0), MinMaxCurveState::TwoConstants, 3.0f, 3.0f, -3.0f},
        {"scalar 0 in mode 3 applies none", Vector3f(0, -2, 0), MinMaxCurveState::TwoConstants, 0.0f, 1.0f, 0.0f},
        {"a tiny gravity moves nothing", Vector3f(0, -1e-5f, 0), MinMaxCurveState::Constant, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so the next case finds the earlier module published
        // again.
        GravityOnlyPhysics physics(c.physicsGravity);
        SeededModule seeded;
        InitialModule& module = seeded.module;
        module.gravityModifier.Reset(c.mode, c.scalar);
        module.gravityModifier.SetMinScalar(c.minScalar);
        Buffer buffer(4);
        module.Start(buffer.particles, Matrix4x4f::Identity, 0, 4, kTimes);
        buffer.particles.EnableAngularVelocity();
        for (size_t i = 0; i < 4; ++i)
        {
            // Start has already given a velocity. Clearing y leaves gravity as its only source,
            // and the sevens make a cleared value distinguishable from an untouched one.
            buffer.particles.velocity[1][i] = 0.0f;
            buffer.particles.animatedVelocity[0][i] = 7.0f;
            buffer.particles.angularVelocity[0][i] = 7.0f;
        }
        module.Update(settings, state, buffer.particles, 0, 4, deltaTimes, false);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(buffer.particles.velocity[1][i], c.expectedVelocityY);
            EXPECT_EQ(buffer.particles.animatedVelocity[0][i], 0.0f); // cleared whatever the gravity
            EXPECT_EQ(buffer.particles.angularVelocity[0][i], 7.0f);  // no rotation module writes it
        }
        // The last argument is now true, and with it the update clears the angular velocity as
        // well.
        module.Update(settings, state, buffer.particles, 0, 4, deltaTimes, true);
        EXPECT_EQ(buffer.particles.angularVelocity[0][0], 0.0f);
    }
    // Outside world space the gravity turns with the simulation space.
    GravityOnlyPhysics physics(Vector3f(0, -2, 0));
    settings.moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::Local);
    // Halves y on the way into local space: -2 * 0.5 * 1 * 0.5 s gives the -0.5 expected below.
    // The start velocity runs along z, so y needs no clearing here.
    state.worldToLocal.SetScale(Vector3f(1.0f, 0.5f, 1.0f));
    SeededModule seeded;
        InitialModule& module = seeded.module;
    module.gravityModifier.Reset(MinMaxCurveState::Constant, 1.0f);
    Buffer buffer(4);
    module.Start(buffer.particles, Matrix4x4f::Identity, 0, 4, kTimes);
    module.Update(settings, state, buffer.particles, 0, 4, deltaTimes, false);
    EXPECT_FLOAT_EQ(buffer.particles.velocity[1][0], -0.5f);
}

// Particles are made in groups of four, and a group is kept whole if at least one of its particles
// is younger than its lifetime.
TEST(InitialModule, AClosedFormRecordAppendsOnlyGroupsWithALiveParticle)
{
    ParticleSystemReadOnlyState settings;
    struct Case
    {
        const char* name;
        float timeOffset;
        float interval;
        uint32_t particles;
        size_t appended;
    };
    // Lifetime 5.
    const Case cases[] = {
        {"all older than their lifetime", 10.0f, 0.5f, 6, 0},
        {"two groups live, the third is past", 1.0f, 0.7f, 12, 8},
        {"a part group", 0.0f, 0.5f, 3, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SeededModule seeded;
        InitialModule& module = seeded.module;
        ParticleProceduralEmission record;
        record.time = 1.0f;
        record.timeOffset = c.timeOffset;
        record.interval = c.interval;
        record.particleCount = c.particles;
        record.validCount = c.particles;
        // Starts empty with nothing reserved; StartProcedural itself makes the room.
        ParticleSystemParticles particles;
        size_t appended = 0;
        module.StartProcedural(settings, particles, Matrix4x4f::Identity, Vector3f(0, 0, 0), record, appended);
        EXPECT_EQ(appended, c.appended);
        EXPECT_EQ(particles.Count(), c.appended);
        for (size_t i = 0; i < particles.Count(); ++i)
        {
            const float extra = record.interval * static_cast<float>(i);
            // Age is stored as a percentage of the lifetime: an offset of 1 with i = 3 at 0.7 is
            // 3.1 s, or 62.
            EXPECT_NEAR(particles.age[i], (c.timeOffset + extra) / 5.0f * 100.0f, 1e-3f) << i;
        }
        if (c.appended == 8)
        {
            // Particle 6 is 5.2 s old, which is 104 percent. It stays because particles 4 and 5 of
            // its group, at 3.8 and 4.5 s, are alive.
            EXPECT_GT(particles.age[6], 100.0f); // an expired lane of a live group
        }
    }
}

TEST(InitialModule, StoredFormClampsAndReadsTheOldGravityModifier)
{
    InitialModule written(kMemParticles);
    written.startLifetime.Reset(MinMaxCurveState::Constant, 3.0f);
    written.maxNumParticles = 77;
    written.size3D = true;
    written.gravityModifier.Reset(MinMaxCurveState::Constant, 0.25f);
    written.SetEnabled(false); // forced on by the transfer
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    InitialModule read(kMemParticles);
    ReadValue(read, bytes);
    EXPECT_TRUE(read.GetEnabled());
    EXPECT_EQ(read.startLifetime.GetScalar(), 3.0f);
    EXPECT_EQ(read.maxNumParticles, 77);
    EXPECT_TRUE(read.size3D);
    EXPECT_EQ(read.gravityModifier.GetScalar(), 0.25f);

    for (bool stored : {true, false})
    {
        SCOPED_TRACE(stored);
        VersionTwoInitialModule old;
        old.storesGravity = stored;
        TypeTree tree;
        // The tree describes the older layout, and the converting reader needs it to find the
        // fields in the bytes.
        GenerateValueTree(old, tree);
        ByteBuffer oldBytes(kMemTest);
        WriteValue(old, oldBytes);
        InitialModule converted(kMemParticles);
        // A curve of 9 is neither of the expected results, so a modifier that the conversion left
        // alone would be noticed.
        converted.gravityModifier.Reset(MinMaxCurveState::Curve, 9.0f);
        SafeReadValue(converted, tree, oldBytes);
        EXPECT_EQ(converted.gravityModifier.GetState(), MinMaxCurveState::Constant);
        // A stored float becomes a constant of the same value, and a missing one becomes a
        // constant 0 rather than keeping the 9.
        EXPECT_EQ(converted.gravityModifier.GetScalar(), stored ? 0.5f : 0.0f);
    }
}

TEST(InitialModule, StaysEnabledWhenTheStoredFlagSaysOff)
{
    // The streamed reader over a written module whose flag byte (the first) is cleared.
    InitialModule written(kMemParticles);
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    // Confirms that the first byte is the flag before it is overwritten; with another layout the
    // test would clear something else.
    ASSERT_EQ(bytes[0], 1);
    bytes[0] = 0;
    InitialModule read(kMemParticles);
    ReadValue(read, bytes);
    EXPECT_TRUE(read.GetEnabled());
    // The converting reader over an older module stored off.
    VersionTwoInitialModule old;
    old.enabled = false;
    TypeTree tree;
    GenerateValueTree(old, tree);
    ByteBuffer oldBytes(kMemTest);
    WriteValue(old, oldBytes);
    InitialModule converted(kMemParticles);
    // The conversion takes another route than the streamed read above, so the forced flag is
    // checked on both.
    SafeReadValue(converted, tree, oldBytes);
    EXPECT_TRUE(converted.GetEnabled());
}

// StartExplicit fills caller-owned records instead of the particle arrays. The seed is the last
// value drawn, so its place in the sequence shows how many draws came before it.
TEST(InitialModule, ExplicitEmissionFillsWhatTheCallerLeftInTheOrderOfTheValues)
{
    namespace Values = ParticleExplicitValues;
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    state.time = 2.5f; // half the cycle
    struct Case
    {
        const char* name;
        // Bits of the values the caller has set already; those are left alone and take no draw.
        uint32_t supplied;
        bool threeAxisArrays;
        int seedPass; // the draw pass (of groups) the seeds come from
    };
    // Passes count from 0. With nothing supplied the seed is the fourth value, pass 3; a supplied
    // rotation saves one draw and makes it pass 2.
    const Case cases[] = {
        {"nothing supplied", 0, false, 3},       // rotation z, size, colour, seed
        {"rotation supplied", Values::kRotation, false, 2},
        {"three-axis arrays", 0, true, 7},       // rotation x, y, z, size x, y, z, colour, seed
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SeededModule seeded;
        InitialModule& module = seeded.module;
        module.startLifetime.Reset(MinMaxCurveState::Curve, 4.0f); // 4 t: 2 at half the cycle
        module.startSize.Reset(MinMaxCurveState::TwoConstants, 3.0f);
        module.startSize.SetMinScalar(1.0f);
        RandLanes draws = module.GetEmissionRandom();
        Buffer buffer;
        if (c.threeAxisArrays)
        {
            buffer.particles.EnableRotation3D();
            buffer.particles.EnableSize3D();
        }
        Matrix4x4f emission;
        emission.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        // Unlike in Start, the direction is not normalised here, so the length of 4 ends up in the
        // velocity.
        emission.Scale(Vector3f(1.0f, 1.0f, 4.0f));
        // Six records fill one group of four and half of a second.
        ParticleExplicitRecord records[6];
        // Written in all cases, but it counts as supplied only when the flag says so; otherwise
        // the module replaces it with its start rotation of 0.
        records[0].SetFloat(15, 9.0f); // a supplied rotation stays
        module.StartExplicit(settings, state, buffer.particles, emission, c.supplied, records, 6);

        // Each pass takes one draw for each of the two groups.
        uint32_t seeds[2][4];
        // The draws run value by value, both groups for one value before the next. Each pass
        // overwrites the array, so the seeds of the last pass remain: with pass 3 these are the
        // seventh and eighth draws.
        for (int pass = 0; pass <= c.seedPass; ++pass)
            for (auto& group : seeds)
                draws.Get(group);
        for (size_t i = 0; i < 6; ++i)
        {
            const ParticleExplicitRecord& r = records[i];
            // Record 5 is lane 1 of the second group, seeds[1][1].
            EXPECT_EQ(r.words[25], seeds[i / 4][i % 4]) << i;
            EXPECT_EQ(r.GetFloat(0), 1.0f);
            EXPECT_EQ(r.GetFloat(2), 3.0f);
            EXPECT_EQ(r.GetFloat(5), 4.0f); // the frame's z axis as it is
            // Both words hold the lifetime of 2, from the ramp of 4 at half the cycle.
            EXPECT_FLOAT_EQ(r.GetFloat(26), 2.0f);
            EXPECT_FLOAT_EQ(r.GetFloat(27), 2.0f);
            EXPECT_EQ(static_cast<int32_t>(r.words[28]), -1);
            EXPECT_GE(r.GetFloat(21), 1.0f);
            EXPECT_LE(r.GetFloat(21), 3.0f);
            if (!c.threeAxisArrays)
            {
                // Without three-axis arrays the one size is copied, so the words match bit for bit
                // and no second draw is involved.
                EXPECT_EQ(r.words[23], r.words[21]);
            }
        }
        EXPECT_EQ(records[0].GetFloat(15), (c.supplied & Values::kRotation) != 0 ? 9.0f : 0.0f);
    }
}

TEST(InitialModule, ARandomStartColourBetweenTwoGradientsWeighsIn255ths)
{
    SeededModule seeded;
    InitialModule& module = seeded.module;
    module.startColor.Reset(MinMaxGradientState::TwoGradients);
    // Only the minimum gradient is made black; the maximum stays as Reset left it, so red grows
    // with the random weight.
    const GradientColorKey black[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 0, 1), 1.0f}};
    module.startColor.EnsureMinGradient().SetColorKeys(black, 2);
    const float times[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const float randoms[4] = {0.0f, 0.5f, 0.999f, 1.0f};
    ColorRGBA32 colors[4];
    module.EvaluateStartColor(times, randoms, colors);
    // The weight is the random number times 255, cut to a whole number: 0.5 gives 127 and 0.999
    // gives 254. The shift divides by 256, so even full weight yields (65025 + 128) >> 8 = 254 and
    // not 255.
    const uint8_t expected[4] = {0, 127, 253, 254}; // (255 w + 128) >> 8 with w = 0, 127, 254, 255
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(colors[lane].r, expected[lane]) << lane;
        // Alpha is the same in both gradients, so the blend has no difference to weigh and the
        // value stays whole.
        EXPECT_EQ(colors[lane].a, 255);
    }
}
