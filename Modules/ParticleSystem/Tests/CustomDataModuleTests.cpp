// The custom data module: its clamps and stored form, the vector and colour streams it writes (which
// components and which particles, and the draws of its random modes), and what a system's update and
// the script copies make of it.
#include "Modules/ParticleSystem/Modules/CustomDataModule.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Math/Gradient.h"

#include <gtest/gtest.h>

#include <vector>

namespace CustomDataModuleTestsDetail
{
using namespace ParticleModuleTestSupport;

// 12 random particles whose two streams hold 7 everywhere.
struct StreamBuffer
{
    StreamBuffer()
    {
        // Must come before the streams are enabled and filled: it gives the buffer its 12
        // particles, and the fill below covers just the elements that the stream arrays hold at
        // that moment.
        FillRandomParticles(particles, 12, 21);
        for (int s = 0; s < 2; ++s)
        {
            particles.EnableCustomData(s);
            for (int c = 0; c < 4; ++c)
                std::fill(particles.customData[s][c].begin(), particles.customData[s][c].end(), 7.0f);
        }
    }
    float Value(int stream, int component, size_t i) const { return particles.customData[stream][component][i]; }
    ParticleSystemParticles particles;
};

// Both streams keep the constructor's settings, so a test has to switch on the stream it wants. A
// stream left alone counts as disabled.
CustomDataModule EnabledCustomDataModule()
{
    CustomDataModule module(kMemParticles);
    module.SetEnabled(true);
    return module;
}
} // namespace CustomDataModuleTestsDetail

using namespace CustomDataModuleTestsDetail;

TEST(CustomDataModule, StoredModesAndCountsAreClampedAndCurvesKept)
{
    struct Case
    {
        int32_t mode, count;
        CustomDataMode readMode;
        int32_t readCount;
    };
    // Modes are pulled to the nearest end of the enum, 5 to Color and -1 to Disabled, and counts
    // into 1 to 4, so 0 and -3 become 1 and 9 becomes 4.
    const Case cases[] = {
        {5, 0, CustomDataMode::Color, 1},  {-1, 9, CustomDataMode::Disabled, 4}, {1, 2, CustomDataMode::Vector, 2},
        {2, -3, CustomDataMode::Color, 1}, {0, 1, CustomDataMode::Disabled, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", count " << c.count);
        CustomDataModule written = EnabledCustomDataModule();
        written.mode[1] = c.mode;
        written.vectorComponentCount[1] = c.count;
        // Component 2 lies past the read count in four of the five rows, so this also shows that
        // curves beyond the count are stored and come back.
        written.vector[1][2].Reset(MinMaxCurveState::Curve, 3.0f);
        written.color[1].Reset(MinMaxGradientState::TwoColors);
        ByteBuffer bytes(kMemTest);
        WriteValue(written, bytes);
        CustomDataModule read(kMemParticles);
        ReadValue(read, bytes);
        // The checks see the result of writing and reading together, and do not tell which of the
        // two clamps.
        EXPECT_EQ(read.GetMode(1), c.readMode);
        EXPECT_EQ(read.vectorComponentCount[1], c.readCount);
        EXPECT_EQ(read.GetMode(0), CustomDataMode::Disabled);
        EXPECT_EQ(read.vector[1][2].GetState(), MinMaxCurveState::Curve);
        EXPECT_TRUE(read.vector[1][2].IsPolynomialValid());
        // The curve gives half of its scalar at time 0.5, so 3 * 0.5 = 1.5, and the scalar has
        // survived along with the state.
        EXPECT_FLOAT_EQ(read.vector[1][2].Evaluate(0.5f, 0.0f), 1.5f);
        EXPECT_EQ(read.color[1].GetMode(), MinMaxGradientState::TwoColors);
    }
}

TEST(CustomDataModule, AVectorStreamWritesItsComponentsOverTheRangeOnly)
{
    StreamBuffer buffer;
    CustomDataModule module = EnabledCustomDataModule();
    module.mode[0] = static_cast<int32_t>(CustomDataMode::Vector);
    module.vectorComponentCount[0] = 2;
    module.vector[0][0].Reset(MinMaxCurveState::Constant, 3.0f);
    module.vector[0][1].Reset(MinMaxCurveState::Constant, 4.0f);
    // A curve beyond the count of 2. If it were evaluated, component 2 would read 5 in the range
    // instead of the filled 7.
    module.vector[0][2].Reset(MinMaxCurveState::Constant, 5.0f);
    // The range is half open: particles 2 to 8 are written, while 0, 1 and 9 to 11 keep the fill
    // value.
    module.Update(buffer.particles, 2, 9);
    for (size_t i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        const bool inRange = i >= 2 && i < 9;
        EXPECT_EQ(buffer.Value(0, 0, i), inRange ? 3.0f : 7.0f);
        EXPECT_EQ(buffer.Value(0, 1, i), inRange ? 4.0f : 7.0f);
        EXPECT_EQ(buffer.Value(0, 2, i), 7.0f);
        EXPECT_EQ(buffer.Value(0, 3, i), 7.0f);
        EXPECT_EQ(buffer.Value(1, 0, i), 7.0f); // stream 1 is off
    }
}

TEST(CustomDataModule, RandomModesDrawPerParticleAndPerCurve)
{
    StreamBuffer buffer;
    CustomDataModule module = EnabledCustomDataModule();
    module.mode[0] = static_cast<int32_t>(CustomDataMode::Vector);
    module.vectorComponentCount[0] = 2;
    for (int j = 0; j < 2; ++j)
    {
        // With the bounds at 0 and 1 the curve's value is the random draw itself, so the stream
        // can be compared directly with ParticleRandom01.
        module.vector[0][j].Reset(MinMaxCurveState::TwoConstants, 1.0f);
        module.vector[0][j].SetMinScalar(0.0f);
    }
    module.mode[1] = static_cast<int32_t>(CustomDataMode::Color);
    module.color[1].Reset(MinMaxGradientState::TwoColors);
    // A zero minimum turns each channel into its maximum times the draw. A draw of 0.4 would give
    // 0.4, 0.2, 0.1 and 0.4.
    module.color[1].SetMinColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    module.color[1].SetMaxColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    module.Update(buffer.particles, 0, 12);
    // Copied out because the second update writes over the same array. The draws depend on the
    // particle's seed, not on a generator that moves on, so both updates must agree.
    std::vector<float> first(buffer.particles.customData[1][0].begin(), buffer.particles.customData[1][0].end());
    module.Update(buffer.particles, 0, 12);
    for (size_t i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        const uint32_t seed = buffer.particles.randomSeed[i];
        // The two components use neighbouring salts, ending in BB and BC, so identical curves
        // still give one particle two different values.
        EXPECT_FLOAT_EQ(buffer.Value(0, 0, i), ParticleRandom01(seed, 0x73A7F7BBu));
        EXPECT_FLOAT_EQ(buffer.Value(0, 1, i), ParticleRandom01(seed, 0x73A7F7BCu));
        EXPECT_NE(buffer.Value(0, 0, i), buffer.Value(0, 1, i));
        // One draw for all four channels, the same in every update.
        const float r = ParticleRandom01(seed, 0x73A7F7B9u);
        EXPECT_FLOAT_EQ(buffer.Value(1, 0, i), r);
        EXPECT_FLOAT_EQ(buffer.Value(1, 1, i), 0.5f * r);
        EXPECT_FLOAT_EQ(buffer.Value(1, 2, i), 0.25f * r);
        EXPECT_FLOAT_EQ(buffer.Value(1, 3, i), r);
        EXPECT_EQ(buffer.Value(1, 0, i), first[i]);
    }
}

TEST(CustomDataModule, AColourStreamWritesEveryParticleOfTheBuffer)
{
    StreamBuffer buffer;
    CustomDataModule module = EnabledCustomDataModule();
    module.mode[1] = static_cast<int32_t>(CustomDataMode::Color);
    module.color[1].SetMaxColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    // The range 4 to 6 is passed on purpose: unlike a vector stream, a colour stream is expected
    // to fill all 12 particles, not just 4 and 5.
    module.Update(buffer.particles, 4, 6);
    const float expected[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    for (size_t i = 0; i < 12; ++i)
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(buffer.Value(1, c, i), expected[c]) << i << " " << c;
            EXPECT_EQ(buffer.Value(0, c, i), 7.0f);
        }

    // A gradient in floats, not in bytes: half way between black and white is 0.5 exactly.
    ::Gradient gradient;
    // Two keys, black at time 0 and white at time 1, so red at time t is t itself while the
    // gradient blends.
    const GradientColorKey colors[] = {{ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 0.0f}, {ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f}};
    gradient.SetColorKeys(colors, 2);
    EXPECT_FLOAT_EQ(EvaluateGradientFloat(gradient, 0.5f).r, 0.5f);
    gradient.m_Mode = static_cast<int32_t>(GradientMode::Fixed);
    // In Fixed mode nothing is blended: between the two keys the later one's colour holds, so time
    // 0.5 gives white.
    EXPECT_EQ(EvaluateGradientFloat(gradient, 0.5f).r, 1.0f);
}

TEST_F(ParticleSystemObjectTest, CustomDataStreamsAreMadeOnlyForUsedStreamsAndReachScripts)
{
    // A reference into the system's own modules, so the changes made further down take effect at
    // the next Simulate.
    CustomDataModule& module = m_System->GetModules().customDataModule;
    module.SetEnabled(true);
    m_System->Simulate(0.5f, ParticleSystemSimulateFlags::kFixedStep | ParticleSystemSimulateFlags::kRestart);
    ParticleSystemParticles& particles = m_System->GetParticles();
    // With no particles the loop at the end would check nothing, so the test stops here in that
    // case.
    ASSERT_GT(particles.Count(), 0u);
    EXPECT_FALSE(particles.usesCustomData[0]);
    EXPECT_FALSE(particles.usesCustomData[1]);

    // The module was already on during the first run with both modes disabled. The mode, not the
    // module's enabled flag, decides whether a stream is made.
    module.mode[0] = static_cast<int32_t>(CustomDataMode::Vector);
    module.vectorComponentCount[0] = 3;
    for (int j = 0; j < 3; ++j)
        module.vector[0][j].Reset(MinMaxCurveState::Constant, static_cast<float>(j + 2));
    // Restarting replaces the particles of the first run, so those checked below were born with
    // the stream in use. The particles reference taken earlier is read again afterwards.
    m_System->Simulate(0.5f, ParticleSystemSimulateFlags::kFixedStep | ParticleSystemSimulateFlags::kRestart);
    EXPECT_TRUE(particles.usesCustomData[0]);
    EXPECT_FALSE(particles.usesCustomData[1]);
    std::vector<ParticleCustomValue> values(particles.Count());
    // The last argument picks the stream. The call returns how many values it copied, which has to
    // match before they are read.
    ASSERT_EQ(m_System->GetCustomParticleData(values.data(), values.size(), 0), particles.Count());
    for (const ParticleCustomValue& value : values)
    {
        EXPECT_EQ(value.v[0], 2.0f);
        EXPECT_EQ(value.v[1], 3.0f);
        EXPECT_EQ(value.v[2], 4.0f);
        EXPECT_EQ(value.v[3], 0.0f); // new particles start at zero
    }
}
