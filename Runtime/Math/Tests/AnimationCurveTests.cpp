/*
 * Checks the animation curve for scalar, vector and quaternion keys: evaluation, key editing,
 * conversion of wrap modes and baking of weighted segments into linear pieces. Evaluation is
 * mostly judged by comparing paths, since the answer from a caller's empty cache, from the cache
 * inside the curve and from no cache must agree, apart from known exceptions at the Repeat border.
 * The cache carries state from one call to the next, so the order of calls inside a test matters.
 * Code that writes keys or wrap fields directly has to call InvalidateCaches before the next
 * cached evaluation.
 */
#include "Runtime/Math/AnimationCurve.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/IndexOutOfRangeHook.h"
#include "Runtime/Math/Tests/MathTestHelpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace AnimationCurveTests
{
// Used as a slope it turns a segment into a step; used as a cache bound it means the range has no
// end.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Builds an unweighted key. Slopes are value per unit of time and default to flat; the weights
// stay at their default of one third.
Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// Keys (1, 0), (2, 1), (3, 3) with flat tangents: segment one rises 0 -> 1 as 3u^2 - 2u^3, segment
// two 1 -> 3. The first and last values differ, so every wrap mode is visible.
class AnimationCurveWrapFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Curve.AddKey(Key(1, 0));
        m_Curve.AddKey(Key(2, 1));
        m_Curve.AddKey(Key(3, 3));
    }
    // Writes the fields directly rather than through the wrap mode setters, whose numbering
    // differs from that of CurveWrap.
    void SetWrap(CurveWrap wrap)
    {
        m_Curve.m_PreInfinity = m_Curve.m_PostInfinity = static_cast<int32_t>(wrap);
        // A range cached under the previous mode could still contain the next time and would then
        // answer with the old wrapping.
        m_Curve.InvalidateCaches();
    }
    AnimationCurve m_Curve;
};

// One time under one wrap mode, with separate expectations for the two paths because they part at
// the Repeat border. For Repeat at 0.25, adding the period 2 gives 2.25, which is u = 0.25 of
// segment two: 1 + 2 * 0.15625 = 1.3125.
struct WrapCase
{
    CurveWrap wrap;
    float time;
    float cached;    // Evaluate, with or without the curve's cache
    float uncached;  // EvaluateWithoutCache
};

// Known values: segment one at u = 0.25, 0.5 is 0.15625, 0.5; segment two at u = 0.25, 0.5 is
// 1.3125, 2.
const WrapCase kWrapCases[] = {
    // Inside the range every mode evaluates the segment (keys, between keys).
    {CurveWrap::Clamp, 1.0f, 0.0f, 0.0f}, {CurveWrap::Clamp, 1.25f, 0.15625f, 0.15625f},
    {CurveWrap::Clamp, 2.0f, 1.0f, 1.0f}, {CurveWrap::Clamp, 2.5f, 2.0f, 2.0f},
    {CurveWrap::Repeat, 1.5f, 0.5f, 0.5f}, {CurveWrap::PingPong, 2.25f, 1.3125f, 1.3125f},
    // Clamp outside.
    {CurveWrap::Clamp, -5.0f, 0.0f, 0.0f}, {CurveWrap::Clamp, 3.0f, 3.0f, 3.0f}, {CurveWrap::Clamp, 9.0f, 3.0f, 3.0f},
    // Repeat: period 2. Exactly at the last key the cached path has already wrapped to the first
    // key while the uncached path still reads the last key: the two differ by design there.
    {CurveWrap::Repeat, 0.25f, 1.3125f, 1.3125f}, {CurveWrap::Repeat, 3.0f, 0.0f, 3.0f},
    {CurveWrap::Repeat, 3.5f, 0.5f, 0.5f}, {CurveWrap::Repeat, 6.0f, 1.0f, 1.0f}, {CurveWrap::Repeat, 5.5f, 0.5f, 0.5f},
    {CurveWrap::Repeat, -2.75f, 0.15625f, 0.15625f},
    // PingPong: mirrored every period.
    {CurveWrap::PingPong, 0.5f, 0.5f, 0.5f}, {CurveWrap::PingPong, 3.0f, 3.0f, 3.0f},
    {CurveWrap::PingPong, 3.5f, 2.0f, 2.0f}, {CurveWrap::PingPong, 4.0f, 1.0f, 1.0f},
    {CurveWrap::PingPong, 5.5f, 0.5f, 0.5f},
    // Default: repeats like Repeat, but always uncached, so the last key reads the last value.
    {CurveWrap::Default, 3.0f, 3.0f, 3.0f}, {CurveWrap::Default, 3.5f, 0.5f, 0.5f},
    {CurveWrap::Default, 0.25f, 1.3125f, 1.3125f},
};

// Runs each table row through the uncached path, an empty external cache, and the curve's own
// cache twice. PingPong at 3.5 lies 0.5 past the last key and is mirrored to 2.5, hence 2.
TEST_F(AnimationCurveWrapFixture, EvaluatesKnownValuesWhenEveryWrapModeAndCachePath)
{
    for (const WrapCase& c : kWrapCases)
    {
        SCOPED_TRACE(testing::Message() << "wrap " << static_cast<int>(c.wrap) << " t " << c.time);
        SetWrap(c.wrap);
        EXPECT_NEAR(m_Curve.EvaluateWithoutCache(c.time), c.uncached, 1e-5f);
        // Declared inside the loop so that no row can profit from a range or index left by the row
        // before.
        CurveCache fresh;
        EXPECT_NEAR(m_Curve.Evaluate(c.time, &fresh), c.cached, 1e-5f);
        EXPECT_NEAR(m_Curve.Evaluate(c.time), c.cached, 1e-5f);
        // Again: now from whatever the first call left in the cache.
        EXPECT_NEAR(m_Curve.Evaluate(c.time), c.cached, 1e-5f);
    }
}

// Compares the two paths over -1 to 6, which is the key range plus one period below it and one and
// a half above.
TEST_F(AnimationCurveWrapFixture, CachedEvaluationMatchesUncachedWhenSweepingBothDirections)
{
    // Sweeps cross segment borders and the key range, so cache hits, hint steps and binary
    // searches all occur; everywhere but the Repeat last-key instant the paths agree.
    for (CurveWrap wrap : {CurveWrap::Clamp, CurveWrap::Repeat, CurveWrap::PingPong, CurveWrap::Default})
    {
        SetWrap(wrap);
        // The curve's cache is kept between steps and also between the two directions, so the
        // downward sweep starts from the range left at the top. Invalidating per step would reduce
        // this to a test of the empty cache.
        for (int direction : {1, -1})
            for (int i = 0; i <= 400; ++i)
            {
                const float t = direction > 0 ? -1.0f + i * 0.0175f : 6.0f - i * 0.0175f;
                // Skips times a whole number of periods from the first key, where the value jumps
                // from 3 to 0 and the paths may take different sides. The first upward step is one
                // of them: fmod(-1 - 1, 2) is -0, which compares equal to 0.
                if (wrap == CurveWrap::Repeat && std::fmod(t - 1.0f, 2.0f) == 0.0f)
                    continue;
                SCOPED_TRACE(testing::Message() << "wrap " << static_cast<int>(wrap) << " t " << t);
                EXPECT_NEAR(m_Curve.Evaluate(t), m_Curve.EvaluateWithoutCache(t), 2e-5f);
            }
    }
}

// Guards the rule that a cached evaluation depends on the time alone and not on which time was
// asked before it.
TEST(AnimationCurve, RepeatingEvaluationDoesNotDependOnEarlierCallsWhenNearPeriodBorder)
{
    // Loops that jump at the border (last value 10, first 0). A cache built just past a border is
    // the next period's first segment shifted by a rounded offset; its start can round below the
    // border, where the times still belong to the last segment (or below the first key, for the
    // range before it). Each pair evaluates t1 fresh, then again after t0 filled the cache.
    struct Case
    {
        float first, last;
        CurveWrap pre, post;
        float t0, t1;
    };
    // The next float below the last key, about 1.2e-7 under it. This one and the float below it
    // both lie above the rounded start 1.74999952, so a bare range check would accept the wrong
    // cached segment.
    const float belowLast = std::nextafter(1.75f, 0.0f);
    const Case cases[] = {
        // The start rounds to 1.74999952, below the last key.
        {-6.25f, 1.75f, CurveWrap::Clamp, CurveWrap::Repeat, 1.75058889f, belowLast},
        {-6.25f, 1.75f, CurveWrap::Clamp, CurveWrap::Repeat, 1.75058889f, std::nextafter(belowLast, 0.0f)},
    };
    // Takes the answer of an empty cache as the truth and compares it with a cache primed at t0.
    // The values at the border are 10 and 0, so picking the wrong segment misses by about 10, far
    // beyond the tolerance of 1e-3.
    auto check = [](const Case& c) {
        SCOPED_TRACE(testing::Message() << "keys " << c.first << ".." << c.last << " t0 " << c.t0 << " t1 " << c.t1);
        AnimationCurve curve;
        curve.AddKey(Key(c.first, 0));
        curve.AddKey(Key(c.last, 10));
        curve.m_PreInfinity = static_cast<int32_t>(c.pre);
        curve.m_PostInfinity = static_cast<int32_t>(c.post);
        CurveCache fresh;
        const float expected = curve.Evaluate(c.t1, &fresh);
        CurveCache used;
        // The result is not needed; the call is there to leave the segment just past the border in
        // the cache.
        curve.Evaluate(c.t0, &used);
        EXPECT_NEAR(curve.Evaluate(c.t1, &used), expected, 1e-3f);
    };
    for (const Case& c : cases)
        check(c);

    // Borders of both repeating ranges and of later periods, over key times on a quarter grid.
    uint32_t state = 12345u;
    // A linear congruential generator with a fixed seed, so each run tests the same cases.
    // Unsigned overflow wraps by definition, and the shift drops the low bits, which repeat with
    // short periods. Returns 0 to range - 1.
    auto next = [&state](int range) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
    };
    for (int i = 0; i < 2000; ++i)
    {
        // Quarter steps of this size are exact in float, so first (-10 to 9.75), last and the
        // borders carry no rounding. The only rounding left is the one inside the curve.
        const float first = (next(80) - 40) * 0.25f;
        // The added 1 keeps the period at 0.25 or more, so the two keys never share a time.
        const float d = (next(40) + 1) * 0.25f;
        const float last = first + d;
        // Picks a border zero, one or two periods above the last key or below the first one.
        const float border = next(2) == 0 ? last + d * static_cast<float>(next(3)) : first - d * static_cast<float>(next(3));
        // Between 0.01% and 0.1% of a period past the border: close enough that the cached start
        // is the rounded border itself.
        const float t0 = border + d * 0.0001f * static_cast<float>(next(10) + 1);
        // Moves one to four floats below the border, so t1 belongs to the end of the earlier
        // period while t0 belongs to the start of the next.
        float t1 = border;
        for (int step = next(4) + 1; step > 0; --step)
            t1 = std::nextafter(t1, -kInf);
        check({first, last, CurveWrap::Repeat, CurveWrap::Repeat, t0, t1});
    }
}

// Outside the keys Clamp gives a constant, and the cache stores it with a range wide enough to
// serve later calls.
TEST_F(AnimationCurveWrapFixture, ClampCacheCoversLastKeyToInfinityWhenPastTheEnd)
{
    SetWrap(CurveWrap::Clamp);
    EXPECT_EQ(m_Curve.Evaluate(3.0f), 3.0f);
    // The range starts at the last key and has no end, so the following call at 1e30 falls inside
    // it.
    EXPECT_EQ(m_Curve.cache.time, 3.0f);
    EXPECT_EQ(m_Curve.cache.timeEnd, kInf);
    EXPECT_EQ(m_Curve.Evaluate(1e30f), 3.0f);

    EXPECT_EQ(m_Curve.Evaluate(-4.0f), 0.0f);
    // Before the first key the range is finite: it starts 1000 below the requested -4 and ends at
    // the first key, where segment one takes over.
    EXPECT_EQ(m_Curve.cache.time, -1004.0f);
    EXPECT_EQ(m_Curve.cache.timeEnd, 1.0f);
}

// The cached index is that of the segment's left key, and its range includes the start but not the
// end. At 2.0 the first segment must give way, otherwise a step or a new slope at that key would
// be missed.
TEST_F(AnimationCurveWrapFixture, CacheHitStaysInsideSegmentWhenEvaluatingIncreasingTimes)
{
    SetWrap(CurveWrap::Clamp);
    m_Curve.Evaluate(1.1f);
    EXPECT_EQ(m_Curve.cache.index, 0);
    EXPECT_EQ(m_Curve.cache.time, 1.0f);
    EXPECT_EQ(m_Curve.cache.timeEnd, 2.0f);
    m_Curve.Evaluate(2.0f);  // end is exclusive: the next segment
    EXPECT_EQ(m_Curve.cache.index, 1);
}

// EvaluateClamp has to give the end values even though Repeat is set. At 3.0 it reads the last
// value 3, where cached Repeat evaluation reads 0.
TEST_F(AnimationCurveWrapFixture, ClampEvaluationIgnoresWrapModes)
{
    SetWrap(CurveWrap::Repeat);
    const float cases[][2] = {{-3.0f, 0.0f}, {1.25f, 0.15625f}, {2.5f, 2.0f}, {3.0f, 3.0f}, {7.0f, 3.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "t " << c[0]);
        // Uses the curve's own cache, which still holds what the previous case left; the second
        // call repeats the check from an empty one.
        EXPECT_NEAR(m_Curve.EvaluateClamp(c[0]), c[1], 1e-5f);
        CurveCache fresh;
        EXPECT_NEAR(m_Curve.EvaluateClamp(c[0], &fresh), c[1], 1e-5f);
    }
}

// A caller may pass a cache last used with another curve. Its index is just a hint for the search
// and must be checked against the key count: 50 would read far past these three keys.
TEST_F(AnimationCurveWrapFixture, ForeignCacheIndexIsIgnoredWhenOutOfRange)
{
    CurveCache foreign;
    foreign.index = 50;  // from a longer curve
    EXPECT_NEAR(m_Curve.Evaluate(2.5f, &foreign), 2.0f, 1e-5f);
    // The search leaves a usable index behind: 2.5 lies between keys 1 and 2, so the left key is
    // 1.
    EXPECT_EQ(foreign.index, 1);
}

// With one key there is no segment and the period is zero, so wrapping must be bypassed. The
// comparison is exact because the value has to come back without arithmetic.
TEST(AnimationCurve, OneKeyGivesItsValueWhenEveryWrapModeAndTime)
{
    for (CurveWrap wrap : {CurveWrap::Clamp, CurveWrap::Repeat, CurveWrap::PingPong, CurveWrap::Default})
    {
        AnimationCurve curve;
        curve.AddKey(Key(2, 7));
        curve.m_PreInfinity = curve.m_PostInfinity = static_cast<int32_t>(wrap);
        for (float t : {-10.0f, 2.0f, 2.5f, 100.0f})
        {
            SCOPED_TRACE(testing::Message() << "wrap " << static_cast<int>(wrap) << " t " << t);
            EXPECT_EQ(curve.Evaluate(t), 7.0f);
            EXPECT_EQ(curve.EvaluateWithoutCache(t), 7.0f);
            EXPECT_EQ(curve.EvaluateClamp(t), 7.0f);
        }
    }
}

TEST(AnimationCurve, EmptyOrNonFiniteRangeEvaluatesToZero)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(empty.EvaluateWithoutCache(1.0f), 0.0f);
    // An empty curve reports an inverted range, start above end, so callers must not take the
    // difference as a length.
    EXPECT_EQ(empty.GetTimeRange(), std::make_pair(kInf, -kInf));

    // The first key is valid and 0.5 lies after it, yet the result is 0 and not 5: a range with a
    // non-finite end disables evaluation as a whole.
    for (float badTime : {kInf, std::numeric_limits<float>::quiet_NaN()})
    {
        AnimationCurve curve;
        const Keyframe keys[] = {Key(0, 5), Key(badTime, 6)};
        curve.Assign(keys, 2);
        EXPECT_EQ(curve.Evaluate(0.5f), 0.0f);
    }
}

TEST(AnimationCurve, RepeatStaysFiniteWhenAllKeysShareOneTime)
{
    // Serialized data may hold equal times; the period is then zero and must not become NaN.
    AnimationCurve curve;
    // Assign takes the keys as they are, whereas AddKey refuses a second key at the same time.
    const Keyframe keys[] = {Key(1, 4), Key(1, 9)};
    curve.Assign(keys, 2);
    curve.m_PreInfinity = curve.m_PostInfinity = static_cast<int32_t>(CurveWrap::Repeat);
    for (float t : {0.0f, 1.0f, 5.0f})
    {
        SCOPED_TRACE(testing::Message() << "t " << t);
        // Asks for a finite result and leaves open which of the two values is returned.
        EXPECT_TRUE(std::isfinite(curve.Evaluate(t)));
        EXPECT_TRUE(std::isfinite(curve.EvaluateWithoutCache(t)));
    }
}

// Slopes are per unit of time, so the segment length has to scale them. On the line of length 2
// the midpoint is 0.5 * 2 plus slope terms of 0.25 and -0.25 that cancel, giving 1.
TEST(AnimationCurve, HermiteSegmentUsesSlopesWhenEvaluated)
{
    // Slope 1 at both ends of a segment from (0, 0) to (2, 2): a straight line.
    AnimationCurve line;
    line.AddKey(Key(0, 0, 1, 1));
    line.AddKey(Key(2, 2, 1, 1));
    for (float t : {0.0f, 0.3f, 1.0f, 1.7f})
    {
        SCOPED_TRACE(testing::Message() << "t " << t);
        EXPECT_NEAR(line.Evaluate(t), t, 1e-6f);
        EXPECT_NEAR(line.EvaluateWithoutCache(t), t, 1e-6f);
    }

    // A hump: 0 -> 0 with slopes 1 and -1 peaks at 0.25 in the middle.
    AnimationCurve hump;
    hump.AddKey(Key(0, 0, 0, 1));
    hump.AddKey(Key(1, 0, -1, 0));
    // At the middle the Hermite slope factors are 0.125 and -0.125, so the result is 0.125 * 1 +
    // -0.125 * -1 = 0.25.
    EXPECT_NEAR(hump.Evaluate(0.5f), 0.25f, 1e-6f);
    EXPECT_NEAR(hump.EvaluateWithoutCache(0.5f), 0.25f, 1e-6f);
}

// An infinite slope on either side makes the step: the out slope of key 0 and the in slope of key
// 2 both hold the left value. Equality is exact since infinity must not enter the polynomial,
// where infinity times zero would give NaN.
TEST(AnimationCurve, InfiniteSlopeHoldsLeftValueUntilNextKey)
{
    AnimationCurve curve;
    curve.AddKey(Key(0, 1, 0, kInf));
    curve.AddKey(Key(1, 5, 0, 0));
    curve.AddKey(Key(2, 3, kInf, 0));
    const float cases[][2] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.999f, 1.0f}, {1.0f, 5.0f}, {1.5f, 5.0f}, {2.0f, 3.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "t " << c[0]);
        EXPECT_EQ(curve.Evaluate(c[0]), c[1]);
        EXPECT_EQ(curve.EvaluateWithoutCache(c[0]), c[1]);
    }
}

// The step applies per component: x holds 0 while y and z follow their straight line to 0.5.
TEST(AnimationCurve, VectorCurveStepsPerComponentWhenOneSlopeIsInfinite)
{
    AnimationCurveVector3 curve;
    KeyframeVector3 a(0, Vector3f(0, 0, 0));
    a.outSlope = Vector3f(kInf, 1, 1);
    KeyframeVector3 b(1, Vector3f(4, 1, 1));
    b.inSlope = Vector3f(0, 1, 1);
    curve.AddKey(a);
    curve.AddKey(b);
    EXPECT_TRUE(VectorNear(curve.Evaluate(0.5f), Vector3f(0, 0.5f, 0.5f), 1e-6f));
    EXPECT_TRUE(VectorNear(curve.EvaluateWithoutCache(0.5f), Vector3f(0, 0.5f, 0.5f), 1e-6f));
}

// Here one infinite component holds the whole key. Stepping z alone while w moved on would give a
// rotation that belongs to neither key's path.
TEST(AnimationCurve, QuaternionCurveStepsAsWholeWhenOneSlopeIsInfinite)
{
    AnimationCurveQuaternion curve;
    KeyframeQuaternion a(0, Quaternionf(0, 0, 0, 1));
    a.outSlope = Quaternionf(0, 0, kInf, 0);
    KeyframeQuaternion b(1, Quaternionf(0, 0, 1, 0));
    curve.AddKey(a);
    curve.AddKey(b);
    EXPECT_EQ(curve.Evaluate(0.5f), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(curve.EvaluateWithoutCache(0.5f), Quaternionf(0, 0, 0, 1));

    // Without the step the components blend, unnormalized.
    curve.m_Curve[0].outSlope = Quaternionf(0, 0, 0, 0);
    // The slope was changed in place, so the step cached by the calls above must be dropped by
    // hand.
    curve.InvalidateCaches();
    EXPECT_TRUE(QuaternionNear(curve.Evaluate(0.5f), Quaternionf(0, 0, 0.5f, 0.5f), 1e-6f));
}

// The empty quaternion curve yields four zeros and not the identity, so its result is not a valid
// rotation.
TEST(AnimationCurve, EmptyVectorAndQuaternionCurvesEvaluateToZero)
{
    EXPECT_EQ(AnimationCurveVector3().Evaluate(1.0f), Vector3f::Zero);
    EXPECT_EQ(AnimationCurveQuaternion().Evaluate(1.0f), Quaternionf(0, 0, 0, 0));
}

// ---- Weighted segments ----

TEST(AnimationCurve, WeightedSegmentMatchesHermiteWhenWeightsAreOneThird)
{
    AnimationCurve hermite, weighted;
    hermite.AddKey(Key(0, 0, 0, 2));
    hermite.AddKey(Key(1, 1, -1, 0));
    weighted = hermite;
    // A weight takes part only when the mode of its key enables that side. The weights stay at one
    // third, where the Bezier time polynomial reduces to t = s and the curve equals the Hermite
    // one.
    weighted.m_Curve[0].weightedMode = kWeightedModeOut;
    weighted.m_Curve[1].weightedMode = kWeightedModeIn;
    weighted.InvalidateCaches();
    for (float t : {0.0f, 0.1f, 0.37f, 0.5f, 0.8f, 1.0f})
    {
        SCOPED_TRACE(testing::Message() << "t " << t);
        EXPECT_NEAR(weighted.Evaluate(t), hermite.EvaluateWithoutCache(t), 2e-6f);
    }
}

TEST(AnimationCurve, WeightedSegmentFollowsBezierWhenWeightsDiffer)
{
    // Hump 0 -> 0 with slopes 1 and -1, both weights 0.5: the Bezier controls are (0, 0.5, 0.5, 0),
    // and by symmetry the midpoint has parameter 0.5, giving 0.375 (the Hermite hump gives 0.25).
    AnimationCurve curve;
    Keyframe a = Key(0, 0, 0, 1);
    a.weightedMode = kWeightedModeOut;
    a.outWeight = 0.5f;
    Keyframe b = Key(1, 0, -1, 0);
    b.weightedMode = kWeightedModeIn;
    b.inWeight = 0.5f;
    curve.AddKey(a);
    curve.AddKey(b);
    // The inner controls are 0 + 1 * 0.5 and 0 - (-1) * 0.5, and at parameter 0.5 the sum is 0.375
    // * 0.5 + 0.375 * 0.5 = 0.375.
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.375f, 1e-6f);
    EXPECT_NEAR(curve.EvaluateClamp(0.5f), 0.375f, 1e-6f);
    // Weighted segments never fill the cache.
    EXPECT_EQ(curve.cache.time, kInf);
}

// Each component has its own out weight and so its own parameter for the same time. For x,
// parameter 0.5 corresponds to time 0.5625, so its solution lies lower, while y with weight one
// third has exactly 0.5. One shared parameter could not match both scalar curves.
TEST(AnimationCurve, WeightedVectorComponentsSolveTheirOwnParameter)
{
    AnimationCurveVector3 curve;
    KeyframeVector3 a(0, Vector3f(0, 0, 0));
    a.outSlope = Vector3f(1, 1, 0);
    a.weightedMode = kWeightedModeOut;
    a.outWeight = Vector3f(0.5f, 1.0f / 3.0f, 0.2f);
    KeyframeVector3 b(1, Vector3f(0, 0, 1));
    b.inSlope = Vector3f(-1, -1, 0);
    curve.AddKey(a);
    curve.AddKey(b);
    const Vector3f v = curve.Evaluate(0.5f);
    AnimationCurve x, y;
    Keyframe xa = Key(0, 0, 0, 1);
    xa.weightedMode = kWeightedModeOut;
    xa.outWeight = 0.5f;
    x.AddKey(xa);
    x.AddKey(Key(1, 0, -1, 0));
    y.AddKey(Key(0, 0, 0, 1));
    y.AddKey(Key(1, 0, -1, 0));
    EXPECT_NEAR(v.x, x.Evaluate(0.5f), 1e-6f);
    EXPECT_NEAR(v.y, y.EvaluateWithoutCache(0.5f), 2e-6f);
}

// ---- Editing ----

TEST(AnimationCurve, AddKeyInsertsSortedAndRefusesEqualTime)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(Key(2, 0)), 0);
    // Inserting in front shifts the later keys, so an index returned earlier goes stale: the key
    // at time 2 was 0 and ends up at 2.
    EXPECT_EQ(curve.AddKey(Key(0, 0)), 0);
    EXPECT_EQ(curve.AddKey(Key(1, 0)), 1);
    EXPECT_EQ(curve.AddKey(Key(3, 0)), 3);
    // Equal time gives -1 and leaves the existing key alone, which the value 0 read below
    // confirms.
    EXPECT_EQ(curve.AddKey(Key(1, 9)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    EXPECT_EQ(curve.GetKey(1).value, 0.0f);
    EXPECT_EQ(curve.GetTimeRange(), std::make_pair(0.0f, 3.0f));
}

// The first evaluation is needed to cache the segment from 0 to 2. If AddKey left that range in
// place, time 1 would still read 1 instead of the new key's 5.
TEST(AnimationCurve, AddKeyInvalidatesCacheWhenKeysChange)
{
    AnimationCurve curve;
    curve.AddKey(Key(0, 0, 1, 1));
    curve.AddKey(Key(2, 2, 1, 1));
    EXPECT_NEAR(curve.Evaluate(1.0f), 1.0f, 1e-6f);
    curve.AddKey(Key(1, 5));
    EXPECT_NEAR(curve.Evaluate(1.0f), 5.0f, 1e-6f);
}

namespace
{
// The raiser is a plain function without a context argument, so the message is kept at file level;
// the string takes its own copy of the text.
std::string s_RaisedMessage;
void RecordRaise(const char* message) { s_RaisedMessage = message; }
} // namespace

// Tests the indices just outside a curve with one key. The call still returns after reporting, so
// the result must be a default key and not the neighbouring one.
TEST(AnimationCurve, GetKeyRaisesIndexErrorAndReturnsDefaultKeyWhenOutOfRange)
{
    AnimationCurve curve;
    curve.AddKey(Key(1, 2, 3, 4));
    for (int index : {-1, 1})
    {
        SCOPED_TRACE(testing::Message() << "index " << index);
        LogCapture capture;
        const Keyframe key = curve.GetKey(index);
        EXPECT_TRUE(capture.HasEntryContaining("IndexOutOfRangeException: GetKey")) << capture.GetConsoleText();
        EXPECT_EQ(key, Keyframe());
        EXPECT_FLOAT_EQ(key.inWeight, 1.0f / 3.0f);
    }

    SetIndexOutOfRangeRaiser(&RecordRaise);
    curve.GetKey(7);
    // The raiser outlives this test, so it is removed before other tests report index errors.
    SetIndexOutOfRangeRaiser(nullptr);
    EXPECT_EQ(s_RaisedMessage, "GetKey");
}

TEST(AnimationCurve, RemoveKeysErasesRangeAndIgnoresInvalidRange)
{
    AnimationCurve curve;
    for (int i = 0; i < 5; ++i)
        curve.AddKey(Key(static_cast<float>(i), static_cast<float>(i * 10)));
    // The end is exclusive: keys 1 and 2 go, and the key with value 30 moves to index 1.
    curve.RemoveKeys(1, 3);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(1).value, 30.0f);
    // A range that passes the end, starts below zero or is reversed is ignored as a whole and not
    // trimmed to its valid part.
    curve.RemoveKeys(2, 9);
    curve.RemoveKeys(-1, 1);
    curve.RemoveKeys(2, 1);
    EXPECT_EQ(curve.GetKeyCount(), 3);
}

TEST(AnimationCurve, StretchTimeScalesTimeAxisWhenFactorIsTwo)
{
    AnimationCurve curve;
    curve.AddKey(Key(0, 0, 0, 3));
    curve.AddKey(Key(1, 1, -2, 0));
    // The copy keeps the unstretched curve for comparison, as StretchTime changes the curve in
    // place.
    AnimationCurve before = curve;
    curve.StretchTime(2.0f);
    EXPECT_EQ(curve.GetKey(1).time, 2.0f);
    // Slopes are value over time, so doubling the times halves them: 3 becomes 1.5. Otherwise the
    // shape between the keys would change.
    EXPECT_EQ(curve.GetKey(0).outSlope, 1.5f);
    for (float t : {0.1f, 0.5f, 0.9f})
    {
        SCOPED_TRACE(testing::Message() << "t " << t);
        EXPECT_NEAR(curve.Evaluate(2.0f * t), before.Evaluate(t), 1e-6f);
    }
}

// Each segment sets the out slope of its left key and the in slope of its right key, so the middle
// key gets two different slopes: (6 - 2) / (3 - 1) = 2 and (0 - 6) / (4 - 3) = -6.
TEST(AnimationCurve, SetSegmentLinearSetsBothSlopesToSecant)
{
    AnimationCurve curve;
    curve.AddKey(Key(1, 2));
    curve.AddKey(Key(3, 6));
    curve.AddKey(Key(4, 0));
    curve.SetAllSegmentsLinear();
    EXPECT_EQ(curve.GetKey(0).outSlope, 2.0f);
    EXPECT_EQ(curve.GetKey(1).inSlope, 2.0f);
    EXPECT_EQ(curve.GetKey(1).outSlope, -6.0f);
    EXPECT_EQ(curve.GetKey(2).inSlope, -6.0f);
    curve.SetSegmentLinear(2);  // no segment 2: nothing changes
    EXPECT_EQ(curve.GetKey(2).outSlope, 0.0f);
}

// The conversion is not reversible for each input. Modes 1, 3, 5 and -3 share internal value 2
// with mode 8 and read back as 8.
TEST(AnimationCurve, WrapModesConvertBothWays)
{
    struct Case
    {
        int32_t wrapMode;
        int32_t internal;
        int32_t readBack;
    };
    const Case cases[] = {{0, 3, 0}, {1, 2, 8}, {2, 1, 2}, {3, 2, 8}, {4, 0, 4}, {8, 2, 8}, {5, 2, 8}, {-3, 2, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wrapMode " << c.wrapMode);
        AnimationCurve curve;
        curve.SetPreWrapMode(c.wrapMode);
        curve.SetPostWrapMode(c.wrapMode);
        EXPECT_EQ(curve.m_PreInfinity, c.internal);
        EXPECT_EQ(curve.m_PostInfinity, c.internal);
        EXPECT_EQ(curve.GetPreWrapMode(), c.readBack);
        EXPECT_EQ(curve.GetPostWrapMode(), c.readBack);
    }
    // An internal value outside the known ones is also reported as 8.
    EXPECT_EQ(CurveWrapToWrapMode(17), 8);
}

// Restores b from a between checks so that each inequality is caused by a single difference.
TEST(AnimationCurve, EqualityComparesKeysModesAndRotationOrder)
{
    AnimationCurve a;
    a.AddKey(Key(0, 1));
    a.AddKey(Key(1, 2));
    AnimationCurve b = a;
    a.Evaluate(0.5f);  // caches do not take part
    EXPECT_TRUE(a == b);
    b.m_RotationOrder = 0;
    EXPECT_FALSE(a == b);
    b = a;
    // Weights count in the comparison even while the key's mode leaves them unused.
    b.m_Curve[1].outWeight = 0.5f;
    EXPECT_FALSE(a == b);
    b = a;
    b.SetPostWrapMode(2);
    EXPECT_FALSE(a == b);
}

// A key is dropped for a bad value as well as for a bad time. For vector keys one infinite
// component is enough.
TEST(AnimationCurve, RemoveNonFiniteKeysKeepsOrderOfFiniteKeys)
{
    AnimationCurve curve;
    const Keyframe keys[] = {Key(0, 1), Key(1, kInf), Key(2, 3), Key(std::numeric_limits<float>::quiet_NaN(), 4), Key(4, 5)};
    curve.Assign(keys, 5);
    curve.RemoveNonFiniteKeys();
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).value, 1.0f);
    EXPECT_EQ(curve.GetKey(1).value, 3.0f);
    EXPECT_EQ(curve.GetKey(2).value, 5.0f);

    AnimationCurveVector3 vectors;
    KeyframeVector3 bad(0, Vector3f(0, -kInf, 0));
    vectors.Assign(&bad, 1);
    vectors.RemoveNonFiniteKeys();
    EXPECT_EQ(vectors.GetKeyCount(), 0);
}

// Weights act on segments, so a lone weighted key does not count until a second key forms a
// segment with it.
TEST(AnimationCurve, HasWeightedKeysNeedsTwoKeys)
{
    AnimationCurve curve;
    Keyframe weighted = Key(0, 0);
    weighted.weightedMode = kWeightedModeBoth;
    curve.AddKey(weighted);
    EXPECT_FALSE(curve.HasWeightedKeys());
    curve.AddKey(Key(1, 0));
    EXPECT_TRUE(curve.HasWeightedKeys());
}

// Unlike Assign, this takes keys in any order and sorts them by time.
TEST(AnimationCurve, CreateFromKeysSortsAndUsesDefaults)
{
    const Keyframe keys[] = {Key(3, 30), Key(1, 10), Key(2, 20)};
    AnimationCurve* curve = AnimationCurve::CreateFromKeys(keys, 3);
    ASSERT_EQ(curve->GetKeyCount(), 3);
    EXPECT_EQ(curve->GetKey(0).time, 1.0f);
    EXPECT_EQ(curve->GetKey(2).time, 3.0f);
    EXPECT_EQ(curve->m_PreInfinity, 2);
    EXPECT_EQ(curve->m_PostInfinity, 2);
    EXPECT_EQ(curve->m_RotationOrder, 4);
    EXPECT_EQ(curve->m_Curve.get_memory_label(), kMemDynamicArray);
    // The caller owns the created curve and gives it back through the matching destroy function.
    AnimationCurve::DestroyCreatedCurve(curve);
}

// ---- Baking ----

TEST(AnimationCurve, BakeReturnsFalseAndLeavesOutputEmptyWhenNothingIsWeighted)
{
    AnimationCurve curve, out;
    curve.AddKey(Key(0, 0));
    curve.AddKey(Key(1, 1));
    // A leftover key shows that the output is emptied even when nothing is baked. On false the
    // caller goes on with the source curve.
    out.AddKey(Key(5, 5));
    EXPECT_FALSE(curve.BakeWeightedSegments(&out, 10.0f));
    EXPECT_EQ(out.GetKeyCount(), 0);

    AnimationCurve single;
    single.AddKey(Key(0, 0));
    EXPECT_FALSE(single.BakeWeightedSegments(&out, 10.0f));
}

TEST(AnimationCurve, BakeReplacesWeightedSegmentBySampledLinearPieces)
{
    AnimationCurve curve;
    Keyframe a = Key(0, 0, 7, 1);  // its in slope survives
    a.weightedMode = kWeightedModeOut;
    a.outWeight = 0.5f;
    curve.AddKey(a);
    curve.AddKey(Key(1, 0, -1, 0));
    curve.AddKey(Key(2, 4, 0, 9));  // unweighted segment after: copied unchanged

    AnimationCurve out;
    ASSERT_TRUE(curve.BakeWeightedSegments(&out, 10.0f));
    // Ten samples per second over one second give 11 keys including both ends, plus the copied key
    // at 2.
    ASSERT_EQ(out.GetKeyCount(), 12);
    EXPECT_FALSE(out.HasWeightedKeys());
    EXPECT_EQ(out.GetKey(0).inSlope, 7.0f);
    for (int i = 0; i <= 10; ++i)
    {
        SCOPED_TRACE(testing::Message() << "key " << i);
        const Keyframe key = out.GetKey(i);
        EXPECT_FLOAT_EQ(key.time, i / 10.0f);
        EXPECT_NEAR(key.value, curve.EvaluateWithoutCache(i / 10.0f), 1e-6f);
        if (i > 0)
        {
            const Keyframe previous = out.GetKey(i - 1);
            // Both slopes facing a piece equal its secant, which makes the Hermite segment between
            // the two samples a straight line.
            const float secant = (key.value - previous.value) / (key.time - previous.time);
            EXPECT_NEAR(previous.outSlope, secant, 1e-4f);
            EXPECT_NEAR(key.inSlope, secant, 1e-4f);
        }
    }
    EXPECT_EQ(out.GetKey(11), curve.GetKey(2));
}

TEST(AnimationCurve, BakeClearsOutWeightOfKeyReachedThroughUnweightedSegment)
{
    // Segment 0 unweighted, segment 1 weighted through key 1's out weight, and a weighted segment
    // before both so baking is already on when segment 1 starts.
    AnimationCurve curve;
    // Setting the mode is enough to make the segment weighted, even with the default weight of one
    // third.
    Keyframe k0 = Key(0, 0);
    k0.weightedMode = kWeightedModeOut;
    Keyframe k2 = Key(2, 1);
    k2.weightedMode = kWeightedModeOut;
    k2.outWeight = 0.6f;
    curve.AddKey(k0);
    curve.AddKey(Key(1, 1));
    curve.AddKey(Key(1.5f, 1));
    curve.AddKey(k2);
    curve.AddKey(Key(3, 0));

    AnimationCurve out;
    ASSERT_TRUE(curve.BakeWeightedSegments(&out, 4.0f));
    // The key at 2 arrives through an unweighted segment, but the segment it starts is replaced by
    // linear pieces, so its weighted mode must not survive in the output.
    EXPECT_FALSE(out.HasWeightedKeys());
    EXPECT_EQ(out.GetKey(out.GetKeyCount() - 1).time, 3.0f);
}

TEST(AnimationCurve, BakeRefusesWithErrorWhenSamplesWouldPassTheLimit)
{
    struct Case
    {
        float lastTime;
        float sampleRate;
        bool baked;
    };
    // The limit is 2^20 samples between keys; keys at 0 and 1e9 at 60 per second would need 6e10,
    // and past 2^53 the sample index could no longer advance.
    const Case cases[] = {{1.0f, 1048577.0f, true},       // 2^20 samples inside: at the limit
                          {1.0f, 1048578.0f, false},      // one more
                          {1e9f, 60.0f, false},
                          {1e30f, 1e10f, false},
                          {std::numeric_limits<float>::infinity(), 1.0f, false}};
    // At rate 1048577 over one second the samples strictly inside number 1048576, which is the
    // limit; the two end keys come on top. The product 1e30 * 1e10 exceeds the float range and
    // must also count as too many.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "last key " << c.lastTime << " rate " << c.sampleRate);
        AnimationCurve curve, out;
        Keyframe a = Key(0, 0);
        a.weightedMode = kWeightedModeOut;
        curve.AddKey(a);
        curve.AddKey(Key(c.lastTime, 1));
        // Created anew per case, so an error from an earlier refusal cannot satisfy or spoil this
        // check.
        LogCapture capture;
        EXPECT_EQ(curve.BakeWeightedSegments(&out, c.sampleRate), c.baked);
        EXPECT_EQ(capture.HasEntryContaining("more than the limit of 1048576"), !c.baked);
        if (c.baked)
            EXPECT_EQ(out.GetKeyCount(), 1048576 + 2);
        else
            EXPECT_EQ(out.GetKeyCount(), 0);
    }
}

TEST(AnimationCurve, BakeKeepsTimesIncreasingWhenSampleTimesRoundTogether)
{
    // Floats near 1e7 are 1 apart, so most of 60 samples a second share a time; equal times would
    // give the linear pieces infinite slopes.
    AnimationCurve curve, out;
    Keyframe a = Key(1e7f, 0);
    a.weightedMode = kWeightedModeOut;
    curve.AddKey(a);
    curve.AddKey(Key(1e7f + 8.0f, 1));
    // 480 sample steps fall on the nine floats from 1e7 to 1e7 + 8, so a sample whose time does
    // not advance must be left out.
    ASSERT_TRUE(curve.BakeWeightedSegments(&out, 60.0f));
    ASSERT_EQ(out.GetKeyCount(), 9);  // one key per representable time
    for (int i = 1; i < out.GetKeyCount(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "key " << i);
        EXPECT_LT(out.GetKey(i - 1).time, out.GetKey(i).time);
        EXPECT_TRUE(std::isfinite(out.GetKey(i).inSlope));
        EXPECT_TRUE(std::isfinite(out.GetKey(i - 1).outSlope));
    }
}

// NaN fails every ordered comparison, so the rate must be tested as greater than zero; a test for
// zero or less would let NaN through.
TEST(AnimationCurve, BakeRefusesSampleRateThatIsNotPositive)
{
    AnimationCurve curve, out;
    Keyframe a = Key(0, 0);
    a.weightedMode = kWeightedModeOut;
    curve.AddKey(a);
    curve.AddKey(Key(1, 1));
    EXPECT_FALSE(curve.BakeWeightedSegments(&out, 0.0f));
    EXPECT_FALSE(curve.BakeWeightedSegments(&out, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(out.GetKeyCount(), 0);
}
} // namespace AnimationCurveTests
