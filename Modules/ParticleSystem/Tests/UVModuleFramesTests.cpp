// The texture-sheet frame of each particle: by lifetime, speed and frame rate, row placement, the
// mesh indices rows follow, and the padding of the output to four slots.
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace UVModuleFramesTestsDetail
{
// One particle to place: age percent, speed along x, start lifetime in seconds, stored mesh index.
struct Particle
{
    // Age is a percentage, 0 to 100. The tests fill this struct with designated initialisers,
    // which must follow the order of declaration, so moving a field breaks them.
    float age = 0.0f;
    float speed = 0.0f;
    float lifetime = 1.0f;
    int32_t meshIndex = ParticleSystemParticles::kNoMeshIndex;
    uint32_t seed = 12345u;
};

void Fill(ParticleSystemParticles& particles, const std::vector<Particle>& list, bool withMeshIndices)
{
    particles.Reserve(list.size() + ParticleSystemParticles::kCapacityGranule);
    particles.Resize(list.size());
    // The mesh index storage is optional. Without it the meshIndex values of the list are dropped,
    // which lets a test check what happens when particles have no stored index.
    if (withMeshIndices)
        particles.EnableMeshIndex();
    for (size_t i = 0; i < list.size(); ++i)
    {
        particles.age[i] = list[i].age;
        particles.invStartLifetime[i] = 1.0f / list[i].lifetime;
        particles.randomSeed[i] = list[i].seed;
        // The animated velocity is cleared too, so the particle's speed is exactly the x value
        // given.
        for (int c = 0; c < 3; ++c)
        {
            particles.velocity[c][i] = c == 0 ? list[i].speed : 0.0f;
            particles.animatedVelocity[c][i] = 0.0f;
        }
        if (withMeshIndices)
            particles.meshIndex[i] = list[i].meshIndex;
    }
}

std::vector<float> Frames(const UVModule& module, const std::vector<Particle>& list, uint32_t meshCount = 0,
                          bool withMeshIndices = false)
{
    ParticleSystemParticles particles;
    Fill(particles, list, withMeshIndices);
    // The output has room for the particle count rounded up to four plus one more group, all set
    // to -1. Frames lie in 0..1, so a slot that still holds -1 was never written. Five particles
    // give 8 + 4 = 12 slots.
    std::vector<float> out(RoundUpParticles(list.size(), 4) + 4, -1.0f);
    module.Update(particles, out.data(), meshCount);
    return out;
}

UVModule& Grid(UVModule& module, int32_t tiles)
{
    module.SetEnabled(true);
    module.tilesX = tiles;
    module.tilesY = tiles;
    return module;
}

// Turns a normalized frame into a tile number: 0.49995 of 16 tiles is 7.9992, hence tile 7.
int32_t FrameIndex(float normalized, int32_t frames)
{
    return static_cast<int32_t>(std::floor(normalized * static_cast<float>(frames)));
}
} // namespace UVModuleFramesTestsDetail

using namespace UVModuleFramesTestsDetail;

// Frames are normalized over the whole sheet and wrap at 1. In the frame rate case, age 50 of a 2
// s life is 1 s, or 30 frames at 30 per second. On 16 tiles that is 1.875 passes, and the fraction
// 0.875 remains.
TEST(UVModuleFrames, EachTimeModeGivesTheFramesOfItsDriver)
{
    struct Case
    {
        const char* name;
        std::function<void(UVModule&)> set;
        std::vector<Particle> particles;
        std::vector<float> expected;
    };
    // The default curve rises to 0.9999, not 1, so age 50 gives 0.5 x 0.9999 = 0.49995. With 2
    // cycles, age 75 gives 2 x 0.75 x 0.9999 = 1.49985, which wraps to 0.49985.
    const std::vector<Case> cases = {
        {"defaults at ages 50 and 100", [](UVModule&) {}, {{.age = 50.0f}, {.age = 100.0f}}, {0.49995f, 0.9999f}},
        {"cycles 2 at age 75", [](UVModule& m) { m.cycles = 2.0f; }, {{.age = 75.0f}}, {0.49985f}},
        {"constant frames",
         [](UVModule& m) {
             // The start frame is added to the frame over time: 0.5 + 0.25 = 0.75, whatever the
             // age.
             m.frameOverTime.Reset(MinMaxCurveState::Constant, 0.5f);
             m.startFrame.Reset(MinMaxCurveState::Constant, 0.25f);
         },
         {{.age = 10.0f}, {.age = 90.0f}},
         {0.75f, 0.75f}},
        {"speed range (0, 10)",
         [](UVModule& m) {
             // Speed is mapped onto the range and limited to its ends, with 0.999999 as the top so
             // that it does not wrap to the first frame. 5 of 10 gives 0.4999995, and 20 is held
             // at the top.
             m.timeMode = UVTimeMode::Speed;
             m.speedRange = Vector2f(0.0f, 10.0f);
         },
         {{.speed = 5.0f}, {.speed = 20.0f}, {.speed = 0.0f}},
         {0.4999995f, 0.999999f, 0.0f}},
        {"speed range (5, 5)",
         [](UVModule& m) {
             // A range without width acts as a threshold: up to and including 5 gives the first
             // frame, anything above gives the last. The division by a width of 0 must not show in
             // the result.
             m.timeMode = UVTimeMode::Speed;
             m.speedRange = Vector2f(5.0f, 5.0f);
         },
         {{.speed = 5.0f}, {.speed = 4.0f}, {.speed = 5.25f}, {.speed = 9.0f}},
         {0.0f, 0.0f, 0.999999f, 0.999999f}},
        {"fps 30 on 4 x 4",
         [](UVModule& m) { m.timeMode = UVTimeMode::Fps; },
         {{.age = 50.0f, .lifetime = 2.0f}, {.age = 0.0f, .lifetime = 2.0f}},
         {0.875f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UVModule module(kMemParticles);
        c.set(Grid(module, 4));
        const std::vector<float> frames = Frames(module, c.particles);
        // Runs over the expected values, because the output also holds padding slots.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(frames[i], c.expected[i], 2e-7f) << "particle " << i;
    }
    UVModule defaults(kMemParticles);
    const std::vector<float> frames = Frames(Grid(defaults, 4), {{.age = 50.0f}, {.age = 100.0f}});
    EXPECT_EQ(FrameIndex(frames[0], 16), 7);
    // 0.9999 x 16 is 15.9984, so a particle at the very end of its life shows the last tile and
    // does not jump back to tile 0.
    EXPECT_EQ(FrameIndex(frames[1], 16), 15);
}

TEST(UVModuleFrames, SpriteModeRunsAtTheGridsFrameRateAndIgnoresTheRowSettings)
{
    UVModule module(kMemParticles);
    module.SetEnabled(true);
    module.mode = UVMode::Sprites;
    module.timeMode = UVTimeMode::Fps;
    // Fixes the start frame at 0, leaving the elapsed time as the only contribution.
    module.startFrame.Reset(MinMaxCurveState::Constant, 0.0f);
    // k = 30 passes a second: 1/60 s is half a pass.
    const std::vector<float> fps = Frames(module, {{.age = 50.0f, .lifetime = 1.0f / 30.0f}});
    EXPECT_NEAR(fps[0], 0.5f, 1e-5f);

    UVModule sheet(kMemParticles);
    Grid(sheet, 4);
    UVModule sprites(kMemParticles);
    Grid(sprites, 4);
    sprites.mode = UVMode::Sprites;
    // The row setting is made on the sprite module only. The other keeps its default animation
    // type, and equal output, padding included, shows that sprites disregard it.
    sprites.animationType = UVAnimationType::SingleRow;
    const std::vector<Particle> list = {{.age = 20.0f, .seed = 1}, {.age = 70.0f, .seed = 2}};
    EXPECT_EQ(Frames(sprites, list), Frames(sheet, list));
}

TEST(UVModuleFrames, SingleRowsPlaceTheFrameInTheRowOfTheirRowMode)
{
    // Constant position 0.5 along the row.
    auto singleRow = [](UVModule& m, UVRowMode rowMode, int32_t rowIndex) {
        Grid(m, 4);
        m.animationType = UVAnimationType::SingleRow;
        m.rowMode = rowMode;
        m.rowIndex = rowIndex;
        m.frameOverTime.Reset(MinMaxCurveState::Constant, 0.5f);
    };
    struct Case
    {
        int32_t rowIndex;
        float expected;
    };
    // With 4 rows a frame is (row + 0.5) / 4. Row 2 gives 0.625, row 9 is limited to 3 and gives
    // 0.875, and row -1 is limited to 0 and gives 0.125.
    for (const Case c : {Case{2, 0.625f}, Case{9, 0.875f}, Case{-1, 0.125f}})
    {
        UVModule module(kMemParticles);
        singleRow(module, UVRowMode::Custom, c.rowIndex);
        EXPECT_FLOAT_EQ(Frames(module, {{.age = 30.0f}})[0], c.expected) << "row " << c.rowIndex;
    }

    UVModule random(kMemParticles);
    singleRow(random, UVRowMode::Random, 0);
    std::vector<Particle> many;
    for (uint32_t seed = 0; seed < 64; ++seed)
        many.push_back({.age = 40.0f, .seed = seed * 7919u});
    const std::vector<float> randomFrames = Frames(random, many);
    for (size_t i = 0; i < many.size(); ++i)
    {
        // The row is drawn from the seed, so it can be recomputed here: the random number times 4,
        // rounded down, gives the row, and 0.125 is the middle of a row of height 0.25.
        const float row = std::floor(4.0f * ParticleRandom01(many[i].seed, UVModuleRandom::kRow));
        EXPECT_FLOAT_EQ(randomFrames[i], 0.25f * row + 0.125f) << "particle " << i;
    }

    UVModule meshRows(kMemParticles);
    singleRow(meshRows, UVRowMode::MeshIndex, 0);
    meshRows.tilesY = 2;
    meshRows.tilesX = 2;
    // 2 x 2: rowH 0.5, p 0.5 puts a particle at 0.25 in row 0 and 0.75 in row 1.
    const std::vector<Particle> stored = {{.meshIndex = 3}, {.meshIndex = 1}, {.meshIndex = 7}, {.meshIndex = -1, .seed = 99}};
    // With a mesh count of 0 all particles fall into row 0, whatever index is stored. Four
    // particles fill their group exactly, so the second group stays at -1.
    EXPECT_EQ(Frames(meshRows, stored, 0, true), std::vector<float>({0.25f, 0.25f, 0.25f, 0.25f, -1, -1, -1, -1}));
    // With 4 meshes on 2 rows the indices are spread evenly, not taken modulo the rows: 0 and 1 go
    // to row 0, 2 and 3 to row 1. So index 1 gives 0.25, while 3, and 7 limited to 3, give 0.75.
    // The particle with -1 draws its index from seed 99.
    const std::vector<float> byMesh = Frames(meshRows, stored, 4, true);
    const uint32_t drawn = ParticleRandomBits(99, UVModuleRandom::kMeshIndex) % 4u;
    EXPECT_EQ(byMesh[0], 0.75f);
    EXPECT_EQ(byMesh[1], 0.25f);
    EXPECT_EQ(byMesh[2], 0.75f);
    EXPECT_EQ(byMesh[3], drawn >= 2 ? 0.75f : 0.25f);
}

TEST(UVModuleFrames, MeshIndicesAreTheStoredOnesClampedElseDrawnFromTheSeed)
{
    ParticleSystemParticles particles;
    Fill(particles, {{.meshIndex = 3}, {.meshIndex = 7}, {.meshIndex = -1, .seed = 5}, {.meshIndex = 0}}, true);
    // 3 is kept, 7 is limited to the last of the 4 meshes, and -1 means none stored, so the index
    // is drawn from the seed. 0 is a valid index and must not be taken for a missing one.
    const std::array<uint32_t, 4> stored = ComputeParticleMeshIndices(4, particles, 0);
    EXPECT_EQ(stored, (std::array<uint32_t, 4>{3, 3, ParticleRandomBits(5, UVModuleRandom::kMeshIndex) % 4u, 0}));

    ParticleSystemParticles without;
    // The list asks for mesh 3, but the storage is off, so the index must come from seed 8.
    Fill(without, {{.meshIndex = 3, .seed = 8}}, false);
    EXPECT_EQ(ComputeParticleMeshIndices(3, without, 0)[0], ParticleRandomBits(8, UVModuleRandom::kMeshIndex) % 3u);
}

TEST(UVModuleFrames, NegativeCurveValuesWrapAndEveryCurveFormMatchesTheCurvesOwnValue)
{
    using ParticleModuleTestSupport::Key;
    using ParticleModuleTestSupport::SetKeys;
    UVModule module(kMemParticles);
    Grid(module, 4);
    // A curve of -0.25 everywhere (scalar 1: set directly, past the stored form's clamp).
    module.frameOverTime.Reset(MinMaxCurveState::Curve, 1.0f);
    SetKeys(module.frameOverTime.EditMaxCurve(),
            {Key(0.0f, -0.25f), Key(0.2f, -0.25f), Key(0.4f, -0.25f), Key(0.6f, -0.25f), Key(0.8f, -0.25f),
             Key(1.0f, -0.25f)});
    // The keys were edited directly, so the optimized curves are rebuilt here and the flag that
    // says whether they can be used is set from the result. Otherwise the module could evaluate a
    // form that does not match the keys.
    module.frameOverTime.SetPolynomialValid(module.frameOverTime.RebuildOptimizedCurves());
    // -0.25 wraps upwards to 0.75, as the fraction is taken with floor and not by truncation,
    // which would leave a negative frame.
    EXPECT_FLOAT_EQ(Frames(module, {{.age = 35.0f}})[0], 0.75f);

    // Every pair of forms: the frame is frac(start(0) + frameOverTime(age)) with the per-use randoms.
    for (MinMaxCurveKernel overForm : ParticleModuleTestSupport::kAllKernels)
        for (MinMaxCurveKernel startForm : ParticleModuleTestSupport::kAllKernels)
        {
            SCOPED_TRACE(std::to_string(static_cast<int>(overForm)) + " x " + std::to_string(static_cast<int>(startForm)));
            UVModule m(kMemParticles);
            Grid(m, 2);
            ParticleModuleTestSupport::MakeCurveFor(overForm, m.frameOverTime);
            ParticleModuleTestSupport::MakeCurveFor(startForm, m.startFrame);
            std::vector<Particle> list;
            for (uint32_t i = 0; i < 7; ++i)
                list.push_back({.age = 14.0f * static_cast<float>(i), .seed = 1000u + 31u * i});
            const std::vector<float> frames = Frames(m, list);
            for (size_t i = 0; i < list.size(); ++i)
            {
                // Curves take time from 0 to 1, hence the factor 0.01 on the percentage. Each
                // curve has its own random stream from the same seed, so two random curves on one
                // particle do not move in step.
                const float over = m.frameOverTime.Evaluate(list[i].age * 0.01f,
                                                            ParticleRandom01(list[i].seed, UVModuleRandom::kFrameOverTime));
                // The start frame is evaluated at time 0 whatever the particle's age, so it stays
                // constant over its life.
                const float start = m.startFrame.Evaluate(0.0f, ParticleRandom01(list[i].seed, UVModuleRandom::kStartFrame));
                const float v = start + over;
                EXPECT_NEAR(frames[i], v - std::floor(v), 1e-5f) << "particle " << i;
                EXPECT_GE(frames[i], 0.0f);
                // Staying strictly below 1 keeps the tile number derived from a frame within the
                // sheet.
                EXPECT_LT(frames[i], 1.0f);
            }
        }
}

TEST(UVModuleFrames, TheOutputIsWrittenInGroupsOfFourAndNothingForNoParticles)
{
    UVModule module(kMemParticles);
    Grid(module, 4);
    // Five particles are processed as two groups of four, so slots 5 to 7 are written although no
    // particle belongs to them. A caller's buffer therefore needs room for the count rounded up to
    // four.
    const std::vector<float> five = Frames(module, {{.age = 10.0f}, {.age = 20.0f}, {.age = 30.0f}, {.age = 40.0f}, {.age = 50.0f}});
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NE(five[i], -1.0f) << "slot " << i;
    // The write must stop at the end of the last group: slots 8 to 11 keep their marker.
    for (size_t i = 8; i < five.size(); ++i)
        EXPECT_EQ(five[i], -1.0f) << "slot " << i;
    // No particles means no group at all, so even the first four slots stay as they were.
    const std::vector<float> none = Frames(module, {});
    for (float value : none)
        EXPECT_EQ(value, -1.0f);
}
