/*
 * Checks how particle data turns into custom vertex data, first in stages and then end to end. Two
 * tests stage one row of floats per particle from a stream list and read the first row back. Two
 * more call the texture sheet and flip helpers directly, on lanes of four particles. The last two
 * run the full quad writer: the stream list goes into the job settings, CompleteQuadRenderParams
 * derives the render parameters from them, and the chosen writer advances a cursor through the
 * vertex bytes, whose final position shows how much was laid out.
 */
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleVertexStreams.h"

#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleQuadGroup.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleQuadWriters.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ParticleVertexStreamsTests
{
// The engine's log capture, not the module tests' helper of the same name.
using ::LogCapture;
// Particles at rest with known values: particle i sits at (i, i + 1, i + 2). Age is a percentage
// of the lifetime, so 25 with an inverse lifetime of 0.5 means 0.5 s into a 2 s life.
struct Fixture
{
    ParticleSystemParticles particles;
    ParticleJobScratch scratch;
    ParticleRenderParams params;

    explicit Fixture(size_t count) : scratch(count, false, false)
    {
        particles.Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            for (int a = 0; a < 3; ++a)
            {
                particles.position[a][i] = static_cast<float>(i + a);
                particles.velocity[a][i] = 0.0f;
                particles.animatedVelocity[a][i] = 0.0f;
            }
            particles.rotation[0][i] = 0.0f;
            particles.startSize[0][i] = 1.0f;
            particles.age[i] = 25.0f;
            particles.invStartLifetime[i] = 0.5f;
            // Distinct seeds, so particles don't share their random values.
            particles.randomSeed[i] = 12345u + static_cast<uint32_t>(i);
            scratch.colors[i] = ColorRGBA32(1, 2, 3, 4);
        }
    }

    // Returns one particle's staged row as floats. The list comes without its end marker, which is
    // added here; plan is filled by the call and gives the row size used for reading back.
    std::vector<float> Row(const std::vector<uint8_t>& streams, ParticleStreamPlan& plan, size_t particle = 0)
    {
        std::vector<uint8_t> list = streams;
        list.push_back(kParticleStreamEnd);
        const uint32_t rowBytes = ParticleStreamRowBytes(list.data(), false);
        // Room is rounded up to whole groups of four particles: a single particle still gets four
        // rows.
        std::vector<uint8_t> staging(RoundUpParticles(particles.Count(), 4) * rowBytes);
        FillCustomStreamStaging(list.data(), staging.data(), rowBytes, false, params, nullptr, particles, scratch, plan,
                                false);
        std::vector<float> row(plan.rowBytes / 4);
        std::memcpy(row.data(), staging.data() + particle * plan.rowBytes, plan.rowBytes);
        return row;
    }
};

TEST(ParticleVertexStreamsTest, StableRandomsShareTheirComponentsAndVaryingOnesFollowTheAge)
{
    Fixture f(1);
    ParticleStreamPlan plan;
    // The row follows the list order: floats 0 and 1 belong to stream 24, 2 to 5 to stream 26, and
    // 6 to stream 27.
    const std::vector<float> row = f.Row({24, 26, 27}, plan);
    ASSERT_EQ(row.size(), 2u + 4u + 1u);
    EXPECT_EQ(row[0], row[2]);
    EXPECT_EQ(row[1], row[3]);
    EXPECT_NE(row[0], row[1]);
    const float varying = row[6];
    // Floats near 25 are about 2e-6 apart, so this literal really differs from 25.
    f.particles.age[0] = 25.00001f; // the next 1e-5 step of the age
    EXPECT_NE(f.Row({24, 26, 27}, plan)[6], varying);
    EXPECT_EQ(f.Row({24, 26, 27}, plan)[0], row[0]) << "stable values stay";
}

TEST(ParticleVertexStreamsTest, AnUnexpectedStreamLogsOnceAndTakesNoBytes)
{
    // Two particles, so an error logged per particle would be counted twice.
    Fixture f(2);
    ParticleStreamPlan plan;
    // Must exist before Row runs, since the message is logged during staging.
    LogCapture log;
    const std::vector<float> row = f.Row({21, 47, 22}, plan);
    size_t errors = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        if (std::strstr(entry.message.c_str(), "Unexpected Particle System vertex stream (47)") != nullptr)
            ++errors;
    EXPECT_EQ(errors, 1u);
    ASSERT_EQ(row.size(), 2u);
    // Age 25 becomes 0.25, and the inverse lifetime follows directly in the next float, with no
    // gap for stream 47.
    EXPECT_EQ(row[0], 0.25f);
    EXPECT_EQ(row[1], 0.5f);
}

TEST(ParticleVertexStreamsTest, SpriteFramesAndBlendOfAFramePosition)
{
    static const ParticleSpriteRecord sprites[4] = {
        {0.0f, 0.0f, 0.25f, 1.0f}, {0.25f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 0.75f, 1.0f}, {0.75f, 0.0f, 1.0f, 1.0f}};
    ParticleRenderParams params;
    params.frameCount = 4;
    ParticleUVTables tables;
    // The whole part picks the frame and the fraction is the blend: 2.7 shows frame 2 and blends
    // 0.7 toward frame 3. 3.5 shows the last frame, so its next one wraps round.
    const float frames[4] = {2.7f, 3.5f, 0.0f, 1.0f};
    // Results are indexed by corner, then by particle: u[1][0] is corner 1 of the first particle.
    ComputeTextureSheetUVs(params, frames, true, true, true, ParticleTextureSheetView{true, sprites, 4}, tables);
    EXPECT_EQ(tables.u[0][0], 0.5f) << "sprite 2";
    EXPECT_EQ(tables.u[1][0], 0.75f);
    EXPECT_EQ(tables.nextU[0][0], 0.75f) << "sprite 3 next";
    EXPECT_NEAR(tables.blend[0], 0.7f, 1e-6f);
    EXPECT_EQ(tables.nextU[0][1], 0.0f) << "past the last sprite the next is sprite 0";
    {
        SCOPED_TRACE("a 2 x 2 grid");
        // Without a sprite table the tile counts decide. In two columns, frame 2 is column 0 of
        // row 1, and rows count down from the top, where v is 1.
        params.flags = (2u << ParticleRenderFlags::kTilesXShift) | (2u << ParticleRenderFlags::kTilesYShift);
        ComputeTextureSheetUVs(params, frames, true, true, true, ParticleTextureSheetView{}, tables);
        // Frame 2 is the lower left tile: u 0..0.5, v 0..0.5.
        // The tile sizes are refined reciprocal estimates: within an ulp or two.
        EXPECT_NEAR(tables.u[0][0], 0.0f, 1e-6f);
        EXPECT_NEAR(tables.v[0][0], 0.5f, 1e-6f);
        EXPECT_NEAR(tables.u[2][0], 0.5f, 1e-6f);
        EXPECT_NEAR(tables.v[2][0], 0.0f, 1e-6f);
        EXPECT_NEAR(tables.nextU[0][0], 0.5f, 1e-6f) << "frame 3 next";
    }
}

TEST(ParticleVertexStreamsTest, FullFlipFlipsEveryParticleBothWays)
{
    // Starts as the identity, each corner using its own UV, so the flip's effect can be read
    // straight from the table.
    ParticleCornerTable corners;
    for (int c = 0; c < 4; ++c)
        for (int l = 0; l < 4; ++l)
            corners.cornerUV[c][l] = c;
    // Includes the largest 32-bit seed: at a flip setting of 1 no seed may be left unflipped.
    const uint32_t seeds[4] = {1, 99, 12345, 0xFFFFFFFFu};
    float signs[4];
    ApplyRandomFlip(1.0f, 1.0f, seeds, corners, nullptr, signs);
    for (int l = 0; l < 4; ++l)
    {
        EXPECT_EQ(signs[l], -1.0f);
        // Corners are numbered round the quad, so flipping both ways swaps opposite ones: 0 with
        // 2, and 1 with 3.
        EXPECT_EQ(corners.cornerUV[0][l], 2);
        EXPECT_EQ(corners.cornerUV[1][l], 3);
        EXPECT_EQ(corners.cornerUV[2][l], 0);
        EXPECT_EQ(corners.cornerUV[3][l], 1);
    }
}

TEST(ParticleVertexStreamsTest, CustomVerticesPutTheFixedStreamsFirstAndLeaveUV3Unwritten)
{
    Fixture f(1);
    ParticleGeometryJobData job;
    job.settings.useCustomVertexStreams = true;
    // Position (0) is listed third on purpose; the vertex must still begin with it.
    const uint8_t streams[] = {3, 6, 0, 21, kParticleStreamEnd};
    std::memcpy(job.settings.streams, streams, sizeof(streams));
    CompleteQuadRenderParams(job.params, job.settings);
    // Set after CompleteQuadRenderParams so that the call cannot replace it.
    job.params.maxOffset = -1.0f;
    ParticleSystemModules modules(kMemTempAlloc);
    const size_t stride = 12 + 4 + 8 + 4;
    // One particle is written as a full group of four quads: 4 * 4 * 28 = 448 bytes. The 0xAB fill
    // reveals bytes the writer skips.
    std::vector<uint8_t> bytes(4 * 4 * stride, 0xAB);
    uint8_t* cursor = bytes.data();
    GetParticleQuadWriter(ChooseParticleQuadWriter(job, f.particles))(cursor, job, modules, f.particles, f.scratch);
    ASSERT_EQ(static_cast<size_t>(cursor - bytes.data()), bytes.size());
    for (int corner = 0; corner < 4; ++corner)
    {
        const uint8_t* v = bytes.data() + corner * stride;
        float position[3];
        std::memcpy(position, v, 12);
        // Particle 0 has z = 0 + 2, and its quad is flat in z, so the four corners agree.
        EXPECT_NEAR(position[2], 2.0f, 1e-5f) << "position first";
        EXPECT_EQ(std::memcmp(v + 12, &f.scratch.colors[0], 4), 0) << "colour after it";
        for (int b = 16; b < 24; ++b)
            EXPECT_EQ(v[b], 0xAB) << "UV3 reserved, not written";
        float age;
        std::memcpy(&age, v + 24, 4);
        EXPECT_EQ(age, 0.25f);
    }
}
TEST(ParticleVertexStreamsTest, ManyParticlesStageTheirRowsOnTheHeapAndEachCornerGetsItsIndex)
{
    // 600 rows of 8 bytes do not fit the writer's stack buffer.
    Fixture f(600);
    // Ages repeat every 100 particles, staying within 0 to 99 percent.
    for (size_t i = 0; i < 600; ++i)
        f.particles.age[i] = static_cast<float>(i % 100);
    ParticleGeometryJobData job;
    job.settings.useCustomVertexStreams = true;
    const uint8_t streams[] = {0, 21, 11, kParticleStreamEnd};
    std::memcpy(job.settings.streams, streams, sizeof(streams));
    CompleteQuadRenderParams(job.params, job.settings);
    job.params.maxOffset = -1.0f;
    ParticleSystemModules modules(kMemTempAlloc);
    const size_t stride = 12 + 4 + 4;
    // 600 is already a multiple of four, so no padding quads are needed.
    std::vector<uint8_t> bytes(600 * 4 * stride);
    uint8_t* cursor = bytes.data();
    GetParticleQuadWriter(ChooseParticleQuadWriter(job, f.particles))(cursor, job, modules, f.particles, f.scratch);
    ASSERT_EQ(static_cast<size_t>(cursor - bytes.data()), bytes.size());
    // The first, a middle and the last particle, with ages 0, 50 and 99.
    for (size_t i : {0u, 150u, 599u})
        for (int corner = 0; corner < 4; ++corner)
        {
            float values[2];
            // Skips the 12 position bytes: particle 150, corner 2 reads at 602 * 20 + 12 = 12052.
            // The age repeats over a quad's corners, while the index differs at each.
            std::memcpy(values, bytes.data() + (i * 4 + corner) * stride + 12, 8);
            EXPECT_EQ(values[0], f.particles.age[i] * 0.01f) << i;
            EXPECT_EQ(values[1], static_cast<float>(corner)) << i;
        }
}
} // namespace ParticleVertexStreamsTests
