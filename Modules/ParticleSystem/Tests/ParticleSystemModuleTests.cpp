/*
 * Checks the arithmetic that particle modules share: seeded random numbers, min-max curves
 * evaluated four at a time, and the clamping of settings as they are transferred. The random and
 * curve tests hold the fast form against a plain one, the Rand generator or MinMaxCurve::Evaluate,
 * and expect equal results. A curve has to be edited first, then have its optimized form rebuilt
 * and its valid flag set, before a kernel is selected. The transfer test writes raw values with
 * one type and reads them with another that clamps, to show that stored data cannot bring in
 * values out of range.
 */
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

#include "Modules/ParticleSystem/Tests/ParticleCurveTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Math/Random/Rand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ParticleCurveTestSupport::Key;

TEST(ParticleRandom01, EqualsTheGeneratorsFirstDrawAndReachesBothEndsWhenSeeded)
{
    // 7597963 and 3351175 give first outputs whose low 23 bits are all set and all clear.
    EXPECT_EQ(ParticleRandom01(7597963u - 1000u, 1000u), 1.0f);
    EXPECT_EQ(ParticleRandom01(3351175u, 0u), 0.0f);
    // The large seeds make the unsigned sum wrap, as in 0xFFFFFFFF + 0x2A1 = 0x2A0; the generator
    // is seeded with the same wrapped bits.
    const uint32_t seeds[] = {0u, 1u, 12345u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xDEADBEEFu};
    const uint32_t constants[] = {0u, 0x2A1u, 0x9E3779B9u};
    for (uint32_t seed : seeds)
        for (uint32_t constant : constants)
        {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " constant " << constant);
            Rand generator(static_cast<int32_t>(seed + constant));
            EXPECT_EQ(ParticleRandom01(seed, constant), generator.GetFloat());
        }
}

TEST(MinMaxCurveKernel, MatchesTheOneParticleRuleForEveryModeWhenEvaluatedInFours)
{
    // Empty key lists leave the curve as Reset made it. kernel is the one the selection must pick,
    // so a case cannot pass by quietly taking another path.
    struct Case
    {
        std::string name;
        MinMaxCurveState state;
        std::vector<Keyframe> maxKeys;
        std::vector<Keyframe> minKeys;
        MinMaxCurveKernel kernel;
    };
    // Five keys do not fit the two-segment form, so those curves take the keyframe kernel.
    const std::vector<Keyframe> wavy = {Key(0.0f, 0.0f), Key(0.2f, 1.0f), Key(0.4f, -1.0f), Key(0.7f, 2.0f),
                                        Key(1.0f, 0.5f)};
    const std::vector<Case> cases = {
        {"constant", MinMaxCurveState::Constant, {}, {}, MinMaxCurveKernel::Constant},
        {"two constants", MinMaxCurveState::TwoConstants, {}, {}, MinMaxCurveKernel::TwoConstants},
        {"curve",
         MinMaxCurveState::Curve,
         {Key(0.0f, 1.0f), Key(0.5f, 3.0f), Key(1.0f, 0.0f)},
         {},
         MinMaxCurveKernel::Curve},
        {"two curves",
         MinMaxCurveState::TwoCurves,
         {Key(0.0f, 1.0f, 2.0f, 2.0f), Key(1.0f, 2.0f)},
         {Key(0.0f, -1.0f), Key(1.0f, 0.5f)},
         MinMaxCurveKernel::TwoCurves},
        {"curve by keys", MinMaxCurveState::Curve, wavy, {}, MinMaxCurveKernel::KeyframeCurves},
        {"two curves by keys",
         MinMaxCurveState::TwoCurves,
         wavy,
         {Key(0.0f, -1.0f), Key(1.0f, 0.5f)},
         MinMaxCurveKernel::KeyframeCurves},
    };
    // Seven particles: the kernel runs over eight slots, the last one scratch.
    const float times[8] = {0.0f, 0.1f, 0.35f, 0.5f, 0.75f, 0.99999f, 1.0f, 0.0f};
    const float randoms[8] = {0.0f, 1.0f, 0.5f, 0.25f, 0.9f, 0.1f, 0.6f, 0.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MinMaxCurve curve;
        curve.Reset(c.state, 2.5f);
        curve.SetMinScalar(-4.0f); // scales neither curve
        if (!c.maxKeys.empty())
            curve.EditMaxCurve().Assign(c.maxKeys.data(), c.maxKeys.size());
        if (!c.minKeys.empty())
            curve.EditMinCurve().Assign(c.minKeys.data(), c.minKeys.size());
        // Has to follow the key edits: the optimized form is built from the keys, and its result
        // tells whether they fit. The selection below depends on that flag.
        curve.SetPolynomialValid(curve.RebuildOptimizedCurves());
        EXPECT_EQ(SelectMinMaxCurveKernel(curve), c.kernel);
        float out[8] = {};
        // The count is 7, but the work is done in groups of four, so the three arrays need room
        // for 8.
        EvaluateMinMaxCurve4(curve, times, randoms, out, 7);
        for (int i = 0; i < 7; ++i)
        {
            SCOPED_TRACE(i);
            // Exact equality, not a tolerance: a particle must get the same value whether it is
            // evaluated alone or in a group.
            EXPECT_EQ(out[i], curve.Evaluate(times[i], randoms[i]));
        }
    }
}

TEST(MinMaxCurveKernel, ScalesBothKeyframeCurvesByTheScalarWhenNotOptimized)
{
    MinMaxCurve curve;
    curve.Reset(MinMaxCurveState::TwoCurves, 2.0f);
    // Set far off so that using it would show: the min curve would then give 0.5 x 100 = 50
    // instead of 1.
    curve.SetMinScalar(100.0f);
    // Five keys, though the curve is flat, because that many do not fit the optimized form and so
    // force the keyframe kernel.
    const Keyframe maxKeys[] = {Key(0.0f, 1.0f), Key(0.25f, 1.0f), Key(0.5f, 1.0f), Key(0.75f, 1.0f), Key(1.0f, 1.0f)};
    const Keyframe minKeys[] = {Key(0.0f, 0.5f), Key(1.0f, 0.5f)};
    curve.EditMaxCurve().Assign(maxKeys, 5);
    curve.EditMinCurve().Assign(minKeys, 2);
    curve.SetPolynomialValid(curve.RebuildOptimizedCurves());
    ASSERT_EQ(SelectMinMaxCurveKernel(curve), MinMaxCurveKernel::KeyframeCurves);
    const float times[4] = {0.3f, 0.3f, 0.3f, 0.3f};
    const float randoms[4] = {0.0f, 1.0f, 0.5f, 0.5f};
    float out[4] = {};
    EvaluateMinMaxCurve4(curve, times, randoms, out, 4);
    EXPECT_FLOAT_EQ(out[0], 1.0f); // 0.5 x 2
    EXPECT_FLOAT_EQ(out[1], 2.0f); // 1 x 2
    // A random value of 0 takes the min curve and 1 the max curve; 0.5 lies halfway between 1 and
    // 2.
    EXPECT_FLOAT_EQ(out[2], 1.5f);
}

namespace ParticleSystemModuleTestsDetail
{
// A module's fields as any writer may have stored them, and as a module reads them.
struct RawSettings
{
    int32_t count = 0;
    float interval = 0.0f;
    float probability = 0.0f;
    MinMaxCurve angle;
    MinMaxCurve size;

    static const char* GetTypeString() { return "Settings"; }
    // Passes the values on as they are, so a test can store what a clamping type would never
    // write.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "count");
        transfer.Transfer(interval, "interval");
        transfer.Transfer(probability, "probability");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(size, "size");
    }
};

// Transfers the same names in the same order as its base, so either type can read the other's
// bytes. Transfer is a template and cannot be virtual: the static type of the object decides
// whether values are clamped.
struct ClampedSettings : RawSettings
{
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferNonNegative(transfer, count, "count");
        TransferPositive(transfer, interval, "interval");
        TransferUnitInterval(transfer, probability, "probability");
        TransferClamped(transfer, angle, "angle", MinMaxCurveClamp::Angle);
        TransferClamped(transfer, size, "size", MinMaxCurveClamp::Magnitude);
    }
};
} // namespace ParticleSystemModuleTestsDetail

TEST(ParticleModuleTransfer, ClampsEachSettingWhenReadOrWritten)
{
    using namespace ParticleSystemModuleTestsDetail;
    // Each field is put outside its range, or on the excluded end of it, as with an interval of 0.
    RawSettings stored;
    stored.count = -3;
    stored.interval = 0.0f;
    stored.probability = 1.5f;
    stored.angle.Reset(MinMaxCurveState::TwoConstants, 2000.0f);
    stored.angle.SetMinScalar(-2000.0f);
    stored.size.Reset(MinMaxCurveState::Curve, 250000.0f);
    stored.size.SetMinScalar(-1.0f);
    ByteBuffer bytes(kMemTest);
    WriteValue(stored, bytes);

    ClampedSettings read;
    // Reading uses up the whole buffer, so clamping changes values but not the layout.
    EXPECT_EQ(ReadValue(read, bytes), bytes.size());
    EXPECT_EQ(read.count, 0);
    // An interval has to stay above 0, so 0 becomes the smallest allowed setting instead of being
    // kept.
    EXPECT_EQ(read.interval, kMinPositiveSetting);
    EXPECT_EQ(read.probability, 1.0f);
    // Angles are limited alike on both sides of 0, so 2000 and -2000 end at opposite limits. The
    // magnitude clamp has 0 as its lower limit: 250000 falls to 100000 and -1 rises to 0.
    EXPECT_EQ(read.angle.GetScalar(), 1745.3292f);
    EXPECT_EQ(read.angle.GetMinScalar(), -1745.3292f);
    EXPECT_EQ(read.size.GetScalar(), 100000.0f);
    EXPECT_EQ(read.size.GetMinScalar(), 0.0f);
    // The polynomial form follows the clamped multiplier: the 0-to-1 ramp ends at the multiplier.
    EXPECT_TRUE(read.size.IsPolynomialValid());
    EXPECT_FLOAT_EQ(read.size.Evaluate(1.0f, 0.0f), 100000.0f);

    // Writing clamps the live value too.
    ClampedSettings live;
    // Transfer works on references to the object's own fields, so a write corrects the object
    // before its values go out. Code that saves settings can therefore find them changed
    // afterwards.
    live.count = -1;
    live.probability = -2.0f;
    live.angle.Reset(MinMaxCurveState::Constant, -5000.0f);
    ByteBuffer written(kMemTest);
    WriteValue(live, written);
    EXPECT_EQ(live.count, 0);
    EXPECT_EQ(live.probability, 0.0f);
    // A single constant below the range is raised to the negative limit, not to 0 as a magnitude
    // would be.
    EXPECT_EQ(live.angle.GetScalar(), -1745.3292f);
}
