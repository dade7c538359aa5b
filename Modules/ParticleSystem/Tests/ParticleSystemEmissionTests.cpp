/*
 * Checks how the emission data turns a stretch of time or distance into a whole number of
 * particles, and how its bursts survive storage. The emission tests pass a
 * ParticleSystemEmissionState from call to call; it holds the random generator, the fraction left
 * over as carry and the inverse of the last amount. The storage tests write small structs that
 * imitate current and older layouts and read them into EmissionHolder, either as a plain stream or
 * through ConvertThroughStoredLayout. Further tests cover burst slots past the count, resetting
 * and deleting blocks through their interface, and counts that are NaN or too large for 32 bits.
 */
#include "Modules/ParticleSystem/ParticleSystemEmission.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"

#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace ParticleSystemEmissionTestsDetail
{
// The emission module's stored form around the data (its "enabled" flag is the module base's).
struct EmissionHolder
{
    ParticleSystemEmissionData data;

    static const char* GetTypeString() { return "EmissionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        // Called directly instead of as a named field, so the data's fields lie at the same level
        // as those of EmissionVersion4 and the older layout.
        data.Transfer(transfer);
    }
};

// Version 4 as a writer of any burst count would store it.
struct EmissionVersion4
{
    MinMaxCurve rateOverTime;
    MinMaxCurve rateOverDistance;
    // The count is stored separately from the array's own length, so a test has to set both.
    int32_t burstCount = 0;
    dynamic_array<ParticleSystemEmissionBurst> bursts{kMemTest};

    static const char* GetTypeString() { return "EmissionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(rateOverTime, "rateOverTime");
        transfer.Transfer(rateOverDistance, "rateOverDistance");
        transfer.Transfer(burstCount, "m_BurstCount");
        // A stream of this struct is read straight into an EmissionHolder, so the field order and
        // both Align calls have to match what the data's own Transfer expects.
        transfer.Align();
        transfer.Transfer(bursts, "m_Bursts");
        transfer.Align();
    }
};

// Versions 1 to 3: one rate with its kind, and four bursts as counts and times.
struct EmissionOld
{
    // Goes into the stored version and also decides whether the max counts are written.
    int16_t version = 2;
    // 0 makes the single rate apply over time, 1 over distance.
    int32_t type = 0;
    MinMaxCurve rate;
    int32_t counts[4] = {};
    int32_t maxCounts[4] = {};
    float times[4] = {};

    static const char* GetTypeString() { return "EmissionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kCounts[] = {"cnt0", "cnt1", "cnt2", "cnt3"};
        static const char* const kMaxCounts[] = {"cntmax0", "cntmax1", "cntmax2", "cntmax3"};
        static const char* const kTimes[] = {"time0", "time1", "time2", "time3"};
        transfer.SetVersion(version);
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(rate, "rate");
        for (int i = 0; i < 4; ++i)
        {
            // Count, max count and time alternate burst by burst. Version 1 leaves out the max
            // count, so its bursts can only convert to a constant.
            transfer.Transfer(counts[i], kCounts[i]);
            if (version > 1)
                transfer.Transfer(maxCounts[i], kMaxCounts[i]);
            transfer.Transfer(times[i], kTimes[i]);
        }
    }
};

// A burst of version 1: counts instead of the curve.
struct BurstVersion1
{
    float time = 0.0f;
    uint32_t minCount = 0;
    uint32_t maxCount = 0;
    int32_t cycleCount = 1;
    float repeatInterval = 0.01f;
    float probability = 1.0f;

    // Same type name as the current burst, so that the conversion sees an older version of that
    // type and not a different one.
    static const char* GetTypeString() { return "ParticleSystemEmissionBurst"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(time, "time");
        transfer.Transfer(minCount, "minCount");
        transfer.Transfer(maxCount, "maxCount");
        transfer.Transfer(cycleCount, "cycleCount");
        transfer.Transfer(repeatInterval, "repeatInterval");
        transfer.Transfer(probability, "probability");
    }
};

// Gives data whose single burst is the sole source of particles, since the rate over time is 0.
// The burst keeps its default time of 0 and its default count of 30.
ParticleSystemEmissionData OneBurst(int32_t cycleCount, float interval)
{
    ParticleSystemEmissionData data;
    data.rateOverTime.Reset(MinMaxCurveState::Constant, 0.0f);
    data.burstCount = 1;
    data.bursts[0].cycleCount = cycleCount;
    data.bursts[0].repeatInterval = interval;
    return data;
}

// Compares the whole generator state, which shows whether numbers were drawn without drawing any.
bool SameGenerator(const Rand& a, const Rand& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace ParticleSystemEmissionTestsDetail

using namespace ParticleSystemEmissionTestsDetail;

TEST(ParticleSystemEmission, RateCarriesTheFractionWhenStretchesFollowEachOther)
{
    ParticleSystemEmissionData data;
    ParticleSystemEmissionState state;
    // The starting state is pinned because the counts and draws in these tests follow from it.
    EXPECT_EQ(state.random.x, 0u);
    EXPECT_EQ(state.random.y, 1u);
    EXPECT_EQ(state.random.z, 1812433254u);
    EXPECT_EQ(state.random.w, 1900727103u);
    // A value that cannot be the answer shows that the call writes the rate even when nothing is
    // emitted.
    uint32_t rate = 99;
    EXPECT_EQ(data.EmitOverTime(state, rate, 0.0f, 0.05f, 5.0f), 0u);
    EXPECT_EQ(rate, 0u);
    // The default rate of 10 per second over 0.05 s gives 0.5: no whole particle, a carry of 0.5
    // and an inverse of 1 / 0.5 = 2. The next stretch adds another 0.5 and completes one particle.
    EXPECT_FLOAT_EQ(state.carry, 0.5f);
    EXPECT_FLOAT_EQ(state.inverseAmount, 2.0f);
    EXPECT_EQ(data.EmitOverTime(state, rate, 0.05f, 0.1f, 5.0f), 1u);
    EXPECT_NEAR(state.carry, 0.0f, 1e-6f);

    // The wrapped stretch: 0.1 s at the end and 0.1 s at the start, 1 + 1 particles before rounding.
    ParticleSystemEmissionState wrapped;
    const uint32_t count = data.EmitOverTime(wrapped, rate, 4.9f, 0.1f, 5.0f);
    // Rounding may give 2 particles, or 1 and a carry just below 1, so the sum is compared and not
    // the count.
    EXPECT_NEAR(static_cast<float>(count) + wrapped.carry, 2.0f, 1e-5f);

    // Nothing emitted still draws once.
    ParticleSystemEmissionData none = OneBurst(1, 1.0f);
    none.burstCount = 0;
    ParticleSystemEmissionState drawn;
    Rand before = drawn.random;
    EXPECT_EQ(none.EmitOverTime(drawn, rate, 0.0f, 1.0f, 5.0f), 0u);
    // Advancing the saved copy by one number must bring it level with the state, which proves
    // exactly one draw.
    before.Get();
    EXPECT_TRUE(SameGenerator(drawn.random, before));
    // An amount of 0 has no inverse, so 1 stands in and no infinity reaches the state.
    EXPECT_EQ(drawn.inverseAmount, 1.0f);
}

// A cycle count of 0 repeats without end, and other counts stop after that many firings. The
// system length of 10 s is longer than the time stepped through, so no window wraps round.
TEST(ParticleSystemEmission, BurstsFireOncePerCycleStepWhenRepeating)
{
    struct Case
    {
        std::string name;
        int32_t cycleCount;
        std::vector<int> firingSeconds;
    };
    const std::vector<Case> cases = {
        {"three cycles", 3, {0, 1, 2}},
        {"without end", 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"once", 1, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ParticleSystemEmissionData data = OneBurst(c.cycleCount, 1.0f);
        ParticleSystemEmissionState state;
        std::vector<int> fired;
        // Half-second windows centred on the quarter marks: a firing second lies inside one of them.
        for (int step = 0; step < 16; ++step)
        {
            uint32_t rate = 0;
            const float centre = 0.5f * static_cast<float>(step);
            // Step 2 covers 0.75 to 1.25 and records second 1. A wrong firing in step 3, centred
            // on 1.5, would be cut to 1 as well and show up as a duplicate.
            if (data.EmitOverTime(state, rate, std::max(centre - 0.25f, 0.0f), centre + 0.25f, 10.0f) > 0)
                fired.push_back(static_cast<int>(centre));
        }
        EXPECT_EQ(fired, c.firingSeconds);
    }
    const ParticleSystemEmissionData data = OneBurst(0, 1.0f);
    ParticleSystemEmissionState state;
    // The stretch from 0.5 to 2.5 crosses the repeats at 1 and 2, yet the burst adds its 30
    // particles once, not 60. Long steps therefore do not make up for skipped repeats.
    EXPECT_EQ(data.CountBursts(state, true, 10.0f, 0.5f, 2.5f), 30u) << "two boundaries, one firing";
    EXPECT_EQ(data.CountBursts(state, false, 10.0f, 0.5f, 2.5f), 0u) << "repeats not allowed";
}

TEST(ParticleSystemEmission, ProbabilityDecidesTheDrawsWhenABurstFires)
{
    ParticleSystemEmissionBurst burst;
    burst.Reset();
    ParticleSystemEmissionState state;
    // Kept for comparison, because the calls below work on the state's own generator.
    const Rand start = state.random;
    burst.probability = 0.0f;
    EXPECT_EQ(burst.Evaluate(state, 0.0f), 0u);
    EXPECT_TRUE(SameGenerator(state.random, start)) << "probability 0 draws nothing";
    burst.probability = 1.0f;
    // The constant count needs no random number either, so the generator stays where it was.
    EXPECT_EQ(burst.Evaluate(state, 0.0f), 30u);
    EXPECT_TRUE(SameGenerator(state.random, start)) << "probability 1 draws no probability number";
    burst.probability = 0.5f;
    int fired = 0;
    for (int i = 0; i < 200; ++i)
        fired += burst.Evaluate(state, 0.0f) > 0 ? 1 : 0;
    // About 100 firings are expected out of 200. The bounds are wide enough to test that both
    // outcomes occur, without depending on the exact sequence.
    EXPECT_GT(fired, 50);
    EXPECT_LT(fired, 150);
}

TEST(ParticleSystemEmission, TwoConstantsCountGivesEveryWholeNumberBetweenWhenDrawn)
{
    ParticleSystemEmissionBurst burst;
    // Reset sets both constants to 2.7, then SetScalar moves the upper one to 5.9.
    burst.countCurve.Reset(MinMaxCurveState::TwoConstants, 2.7f);
    burst.countCurve.SetScalar(5.9f);
    ParticleSystemEmissionState state;
    std::set<uint32_t> seen;
    for (int i = 0; i < 400; ++i)
    {
        const uint32_t count = burst.Evaluate(state, 0.0f);
        // Fractions are dropped, not rounded: 2.7 and 5.9 allow 2 to 5 with both ends included,
        // whereas rounding would allow 6.
        ASSERT_GE(count, 2u);
        ASSERT_LE(count, 5u);
        seen.insert(count);
    }
    EXPECT_EQ(seen, (std::set<uint32_t>{2, 3, 4, 5}));
}

TEST(ParticleSystemEmission, StoredFormRoundTripsAndClampsWhenRead)
{
    EmissionHolder holder;
    holder.data.burstCount = 2;
    holder.data.bursts[1].time = 0.5f;
    // 0 means endless repeats and is a valid stored value, so the read must not raise it to 1.
    holder.data.bursts[1].cycleCount = 0;
    holder.data.rateOverTime.Reset(MinMaxCurveState::Curve, 4.0f);
    ByteBuffer first(kMemTest);
    WriteValue(holder, first);
    EmissionHolder back;
    // Reading must use up exactly the bytes written; a difference would put any field stored after
    // this one out of place.
    EXPECT_EQ(ReadValue(back, first), first.size());
    ByteBuffer second(kMemTest);
    WriteValue(back, second);
    // Comparing the bytes of a second write covers all stored fields without naming them.
    EXPECT_EQ(std::vector<uint8_t>(second.begin(), second.end()), std::vector<uint8_t>(first.begin(), first.end()));
    EXPECT_EQ(back.data.burstCount, 2);
    EXPECT_EQ(back.data.bursts[1].time, 0.5f);

    EmissionVersion4 wide;
    wide.rateOverTime.Reset(MinMaxCurveState::Constant, 2e7f);
    wide.burstCount = 12;
    // Twelve stored bursts are more than the eight slots available.
    wide.bursts.resize(12);
    wide.bursts[0].repeatInterval = 0.0f;
    wide.bursts[0].probability = 1.5f;
    wide.bursts[0].cycleCount = -2;
    wide.bursts[0].time = -1.0f;
    // Slot 7 is the last that fits. Its own time value shows that the first eight bursts are kept,
    // in their order.
    wide.bursts[7].time = 7.0f;
    wide.bursts[11].time = 11.0f;
    EmissionHolder clamped;
    ConvertThroughStoredLayout(wide, clamped);
    EXPECT_EQ(clamped.data.burstCount, 8);
    EXPECT_EQ(clamped.data.bursts[7].time, 7.0f);
    // The read limits the rate to 1e7, half of the 2e7 stored.
    EXPECT_EQ(clamped.data.rateOverTime.GetScalar(), 10000000.0f);
    const ParticleSystemEmissionBurst& b = clamped.data.bursts[0];
    EXPECT_EQ(b.repeatInterval, 0.0001f);
    EXPECT_EQ(b.probability, 1.0f);
    EXPECT_EQ(b.cycleCount, 0);
    EXPECT_EQ(b.time, 0.0f);
    // Applies tighter limits than the read did: the interval goes from 0.0001 up to 0.01, and the
    // time 7, which the read let through, comes down to the system length of 5.
    clamped.data.CheckConsistency(5.0f);
    EXPECT_EQ(clamped.data.bursts[0].repeatInterval, 0.01f);
    EXPECT_EQ(clamped.data.bursts[7].time, 5.0f);

    EmissionHolder streamed;
    ByteBuffer wideBytes(kMemTest);
    WriteValue(wide, wideBytes);
    // The stream has no field names to skip by, so the reader has to get past the four surplus
    // bursts as well as limit the count.
    ReadValue(streamed, wideBytes);
    EXPECT_EQ(streamed.data.burstCount, 8) << "the streamed reader too";
}

// The old single rate goes to one of the two new rates according to its type, and the other
// becomes 0. The burst slots are filled from the old counts and times, while the burst count is
// expected to be 0.
TEST(ParticleSystemEmission, OldVersionsConvertWhenReadThroughTheStoredLayout)
{
    struct Case
    {
        std::string name;
        int16_t version;
        int32_t type;
        float rateOverTime;
        float rateOverDistance;
        int32_t burstCount;
        MinMaxCurveState burstMode;
        float burstMin;
        float burstMax;
    };
    const std::vector<Case> cases = {
        {"version 2 over distance", 2, 1, 0.0f, 5.0f, 0, MinMaxCurveState::TwoConstants, 3.0f, 7.0f},
        {"version 2 over time", 2, 0, 5.0f, 0.0f, 0, MinMaxCurveState::TwoConstants, 3.0f, 7.0f},
        {"version 1 counts only", 1, 0, 5.0f, 0.0f, 0, MinMaxCurveState::Constant, 3.0f, 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EmissionOld old;
        old.version = c.version;
        old.type = c.type;
        old.rate.Reset(MinMaxCurveState::Constant, 5.0f);
        old.counts[2] = 3;
        // Set for version 1 too, although that version does not store it. The result must then be
        // a constant 3 with no trace of the 7.
        old.maxCounts[2] = 7;
        old.times[2] = -4.0f;
        old.times[3] = 1.5f;
        EmissionHolder holder;
        ConvertThroughStoredLayout(old, holder);
        EXPECT_EQ(holder.data.rateOverTime.GetScalar(), c.rateOverTime);
        EXPECT_EQ(holder.data.rateOverDistance.GetScalar(), c.rateOverDistance);
        EXPECT_EQ(holder.data.burstCount, c.burstCount);
        const MinMaxCurve& count = holder.data.bursts[2].countCurve;
        EXPECT_EQ(count.GetState(), c.burstMode);
        EXPECT_EQ(count.GetMinScalar(), c.burstMin);
        EXPECT_EQ(count.GetScalar(), c.burstMax);
        // The negative time is raised to 0, while the 1.5 in the next slot shows that valid times
        // stay as they are and in their own slot.
        EXPECT_EQ(holder.data.bursts[2].time, 0.0f);
        EXPECT_EQ(holder.data.bursts[3].time, 1.5f);
    }
}

// Equal counts become one constant, different counts a pair. The pair is not sorted: 7 and 3 give
// a min of 7 and a max of 3.
TEST(ParticleSystemEmissionBurst, VersionOneCountsBecomeTheCountCurveWhenRead)
{
    struct Case
    {
        uint32_t minCount;
        uint32_t maxCount;
        MinMaxCurveState mode;
    };
    for (const Case& c : {Case{5, 5, MinMaxCurveState::Constant}, Case{3, 7, MinMaxCurveState::TwoConstants},
                          Case{7, 3, MinMaxCurveState::TwoConstants}})
    {
        SCOPED_TRACE(std::to_string(c.minCount) + " " + std::to_string(c.maxCount));
        BurstVersion1 old;
        old.minCount = c.minCount;
        old.maxCount = c.maxCount;
        ParticleSystemEmissionBurst burst;
        ConvertThroughStoredLayout(old, burst);
        EXPECT_EQ(burst.countCurve.GetState(), c.mode);
        EXPECT_EQ(burst.countCurve.GetScalar(), static_cast<float>(c.maxCount));
        if (c.mode == MinMaxCurveState::TwoConstants)
        {
            EXPECT_EQ(burst.countCurve.GetMinScalar(), static_cast<float>(c.minCount));
        }
    }
}

TEST(ParticleSystemEmission, DistanceRateScalesBySpeedWhenTheEmitterMoves)
{
    ParticleSystemEmissionData data;
    data.rateOverDistance.Reset(MinMaxCurveState::Constant, 2.0f);
    ParticleSystemEmissionState state;
    // The velocity (3, 0, 4) has length 5. At 2 particles per unit over 0.25 s that makes 2 * 5 *
    // 0.25 = 2.5: two particles, a carry of 0.5 and an inverse of 1 / 2.5 = 0.4.
    EXPECT_EQ(data.EmitOverDistance(state, Vector3f(3.0f, 0.0f, 4.0f), 0.5f, 0.25f, 5.0f), 2u);
    EXPECT_FLOAT_EQ(state.carry, 0.5f);
    EXPECT_FLOAT_EQ(state.inverseAmount, 0.4f);
}

namespace ParticleSystemEmissionTestsDetail
{
// Bursts 0 to 2 counted, every slot holding a count curve with curve data and its own time.
EmissionHolder HolderWithCurvedSlots()
{
    EmissionHolder holder;
    holder.data.burstCount = 3;
    for (int i = 0; i < ParticleSystemEmissionData::kMaxBursts; ++i)
    {
        // A different time in each slot lets the tests see whether fields other than the curve
        // were touched or moved.
        holder.data.bursts[i].time = 0.1f * static_cast<float>(i);
        holder.data.bursts[i].countCurve.Reset(MinMaxCurveState::TwoCurves, 4.0f);
    }
    return holder;
}

// Asks for more than the mode: a Reset to a constant mode keeps curves that are already allocated,
// so the null checks make sure the curve data was really dropped.
void ExpectBareConstantOne(const ParticleSystemEmissionBurst& burst)
{
    EXPECT_EQ(burst.countCurve.GetState(), MinMaxCurveState::Constant);
    EXPECT_EQ(burst.countCurve.GetScalar(), 1.0f);
    EXPECT_EQ(burst.countCurve.GetMaxCurve(), nullptr);
    EXPECT_EQ(burst.countCurve.GetMinCurve(), nullptr);
    EXPECT_FALSE(burst.countCurve.IsPolynomialValid());
}
} // namespace ParticleSystemEmissionTestsDetail

// Each pass runs the holder's Transfer on the live object and therefore changes it, even when it
// is only being written or visited. Code that keeps curves in a slot past the count loses them at
// the first such pass.
TEST(ParticleSystemEmission, SlotsPastTheCountBecomeBareConstantOneWhenWrittenOrVisited)
{
    struct Case
    {
        const char* pass;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*run)(EmissionHolder&);
    };
    const Case cases[] = {
        {"streamed write", [](EmissionHolder& h) {
             ByteBuffer bytes(kMemTest);
             WriteValue(h, bytes);
         }},
        {"type tree", [](EmissionHolder& h) {
             TypeTree tree;
             // Builds a description of the fields and stores no values, yet the slots past the
             // count are still reset.
             GenerateValueTree(h, tree);
         }},
        {"reference remap", [](EmissionHolder& h) {
             RemapPPtrTransfer remap(0, false);
             remap.Transfer(h, "Base");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pass);
        EmissionHolder holder = HolderWithCurvedSlots();
        c.run(holder);
        // Slots below the count of 3 have to keep both their mode and their curves.
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(holder.data.bursts[i].countCurve.GetState(), MinMaxCurveState::TwoCurves) << i;
            EXPECT_NE(holder.data.bursts[i].countCurve.GetMaxCurve(), nullptr) << i;
        }
        for (int i = 3; i < ParticleSystemEmissionData::kMaxBursts; ++i)
        {
            SCOPED_TRACE(i);
            ExpectBareConstantOne(holder.data.bursts[i]);
            // Exact comparison is fine because the expected value is computed with the same
            // expression that filled the slot.
            EXPECT_EQ(holder.data.bursts[i].time, 0.1f * static_cast<float>(i)) << "other fields stay";
        }
    }
}

// Reading is gentler on the slots past the count than writing: they lose their curve data but keep
// mode, scalar and time. Slot 2 is included because the count drops from 3 to the stored 2.
TEST(ParticleSystemEmission, SlotsPastTheStoredBurstsLoseTheirCurveDataWhenRead)
{
    EmissionVersion4 stored;
    stored.burstCount = 2;
    stored.bursts.resize(2);
    struct Case
    {
        const char* backend;
        // Both ways of reading start from the same stored value and must leave the slots in the
        // same condition.
        void (*read)(EmissionVersion4&, EmissionHolder&);
    };
    const Case cases[] = {
        {"streamed", [](EmissionVersion4& from, EmissionHolder& into) {
             ByteBuffer bytes(kMemTest);
             WriteValue(from, bytes);
             EXPECT_EQ(ReadValue(into, bytes), bytes.size());
         }},
        {"safe binary", [](EmissionVersion4& from, EmissionHolder& into) { ConvertThroughStoredLayout(from, into); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.backend);
        EmissionHolder holder = HolderWithCurvedSlots();
        // Slot 5 changes to a constant mode while its curves from TwoCurves stay allocated, so it
        // holds curve data that its mode does not use.
        holder.data.bursts[5].countCurve.Reset(MinMaxCurveState::TwoConstants, 6.0f);
        c.read(stored, holder);
        EXPECT_EQ(holder.data.bursts[0].countCurve.GetState(), MinMaxCurveState::Constant) << "stored slot";
        for (int i = 2; i < ParticleSystemEmissionData::kMaxBursts; ++i)
        {
            SCOPED_TRACE(i);
            const MinMaxCurve& count = holder.data.bursts[i].countCurve;
            EXPECT_EQ(holder.data.bursts[i].time, 0.1f * static_cast<float>(i)) << "other fields stay";
            if (i == 5)
            {
                // With no curve mode to serve, the leftover curves are freed outright and not
                // replaced by flat ones.
                EXPECT_EQ(count.GetState(), MinMaxCurveState::TwoConstants);
                EXPECT_EQ(count.GetMaxCurve(), nullptr);
                EXPECT_EQ(count.GetMinCurve(), nullptr);
                EXPECT_EQ(count.GetScalar(), 6.0f);
                continue;
            }
            // A curve mode keeps its mode with flat curves in place of the data it had.
            EXPECT_EQ(count.GetState(), MinMaxCurveState::TwoCurves);
            for (const ParticleCurveData* data : {count.GetMaxCurve(), count.GetMinCurve()})
            {
                // Evaluating a curve mode needs its curves, so they must exist even after their
                // data was discarded.
                ASSERT_NE(data, nullptr);
                ASSERT_EQ(data->curve.GetKeyCount(), 2);
                EXPECT_EQ(data->curve.GetKey(0).value, data->curve.GetKey(1).value);
            }
            // The flag must agree with the flat curves and not with the ones replaced. The rebuild
            // runs on a copy, since the slot is reached through a const reference and must not
            // change.
            EXPECT_EQ(count.IsPolynomialValid(), MinMaxCurve(count).RebuildOptimizedCurves());
        }
    }
}

// Makes each block with values away from the defaults, then resets, checks and deletes it through
// the interface pointer alone. Reset and the destructor therefore have to be virtual for the right
// type to be reached.
TEST(ParticleSystemEmissionBurst, SettingsBlocksResetAndDieThroughTheirSharedFaceWhenHeldByIt)
{
    struct Case
    {
        const char* block;
        IParticleSystemProperties* (*make)();
        void (*expectDefaults)(const IParticleSystemProperties&);
    };
    const Case cases[] = {
        {"burst",
         []() -> IParticleSystemProperties* {
             auto* burst = QUARN_NEW(ParticleSystemEmissionBurst, kMemParticles);
             burst->time = 3.0f;
             burst->probability = 0.5f;
             // Allocates two curves that the later Reset to a constant does not free, which leaves
             // work for the destructor.
             burst->countCurve.Reset(MinMaxCurveState::TwoCurves, 2.0f);
             return burst;
         },
         [](const IParticleSystemProperties& p) {
             // The cast is valid because each case pairs this check with the function that made
             // the same type.
             const auto& burst = static_cast<const ParticleSystemEmissionBurst&>(p);
             EXPECT_EQ(burst.time, 0.0f);
             EXPECT_EQ(burst.countCurve.GetState(), MinMaxCurveState::Constant);
             EXPECT_EQ(burst.countCurve.GetScalar(), 30.0f);
             EXPECT_EQ(burst.cycleCount, 1);
             EXPECT_EQ(burst.repeatInterval, 0.01f);
             EXPECT_EQ(burst.probability, 1.0f);
         }},
        {"main settings",
         []() -> IParticleSystemProperties* {
             auto* settings = QUARN_NEW(ParticleSystemReadOnlyState, kMemParticles);
             settings->lengthInSec = 9.0f;
             settings->startDelay.Reset(MinMaxCurveState::Curve, 2.0f);
             return settings;
         },
         [](const IParticleSystemProperties& p) {
             const auto& settings = static_cast<const ParticleSystemReadOnlyState&>(p);
             EXPECT_EQ(settings.lengthInSec, 5.0f);
             EXPECT_EQ(settings.startDelay.GetState(), MinMaxCurveState::Constant);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.block);
        // The test owns the block from here and has to delete it under the label it was allocated
        // with.
        IParticleSystemProperties* block = c.make();
        block->Reset();
        c.expectDefaults(*block);
        // The curves made before the reset are freed by the destructor reached through the face
        // (leak detection).
        QUARN_DELETE(block, kMemParticles);
    }
}

// Converting a NaN or a too large float to an integer is undefined in C++, so such counts must be
// caught beforehand. NaN counts as no particles, and values past the range become UINT32_MAX.
TEST(ParticleSystemEmission, CountsOutsideTheWholeRangeGiveNoneOrSaturateWhenEmitted)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::string name;
        std::function<void(ParticleSystemEmissionData&)> set;
        float stretch;  // of a cycle of 1 s
        // The part that comes from the rate alone; the total adds the bursts to it.
        uint32_t rate;
        uint32_t total;
    };
    const std::vector<Case> cases = {
        // A stored key time of NaN comes through the read as it is, and the curve evaluates to NaN.
        {"rate curve giving NaN",
         [nan](ParticleSystemEmissionData& data) {
             MinMaxCurve written;
             written.Reset(MinMaxCurveState::Curve, 10.0f);
             // The time 0.625 is exact in binary and differs from the other key times and values,
             // so its four bytes can be found in the written stream.
             const Keyframe keys[3] = {Keyframe(0.0f, 1.0f), Keyframe(0.625f, 0.5f), Keyframe(1.0f, 0.0f)};
             written.EditMaxCurve().Assign(keys, 3);
             ByteBuffer bytes(kMemTest);
             WriteValue(written, bytes);
             const float marker = 0.625f;
             auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const uint8_t*>(&marker),
                                   reinterpret_cast<const uint8_t*>(&marker) + 4);
             // A failure here leaves the lambda but not the test, which goes on to its own NaN
             // check.
             ASSERT_NE(at, bytes.end());
             std::memcpy(&*at, &nan, 4);
             ReadValue(data.rateOverTime, bytes);
         },
         0.5f, 0, 0},
        {"rate past the 32-bit range",
         [](ParticleSystemEmissionData& data) { data.rateOverTime.Reset(MinMaxCurveState::Constant, 10000000.0f); },
         1000.0f, UINT32_MAX, UINT32_MAX},  // past the cycle, as a long catch-up step may be
        {"NaN burst count",
         [nan](ParticleSystemEmissionData& data) {
             // Without a rate the burst is the only source, so the 0 expected must come from its
             // NaN count.
             data.rateOverTime.Reset(MinMaxCurveState::Constant, 0.0f);
             data.burstCount = 1;
             data.bursts[0].countCurve.Reset(MinMaxCurveState::Constant, nan);
         },
         0.5f, 0, 0},
        {"burst counts past the 32-bit range",
         [](ParticleSystemEmissionData& data) {
             // The rate gives 10 * 0.5 = 5 and is reported as 5 although the total saturates. Two
             // saturated bursts are added to it, so the sum must stop at the limit and not wrap
             // round to a small number.
             data.rateOverTime.Reset(MinMaxCurveState::Constant, 10.0f);
             data.burstCount = 2;
             data.bursts[0].countCurve.Reset(MinMaxCurveState::Constant, 1e12f);
             data.bursts[1].countCurve.Reset(MinMaxCurveState::TwoConstants, 1e12f);
             // The lower bound of 3e9 is too large for a signed 32-bit integer but fits an
             // unsigned one, so the range is drawn in the upper half.
             data.bursts[1].countCurve.SetMinScalar(3e9f);
         },
         0.5f, 5, UINT32_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemEmissionData data;
        c.set(data);
        ParticleSystemEmissionState state;
        uint32_t rate = 1;
        if (c.name == "rate curve giving NaN")
        {
            // Makes sure the patched key really produces NaN; otherwise the case could pass
            // without testing anything.
            ASSERT_TRUE(std::isnan(data.rateOverTime.Evaluate(c.stretch, 0.5f)));
        }
        // The cycle lasts 1 s, so the stretch is also the end time. In the case past the 32-bit
        // range, 1e7 per second over 1000 s makes 1e10, above the limit of 4294967295.
        EXPECT_EQ(data.EmitOverTime(state, rate, 0.0f, c.stretch, 1.0f), c.total);
        EXPECT_EQ(rate, c.rate);
        // A NaN fails both comparisons, so this also shows that no bad value is carried into the
        // next call, where it would spoil all later counts.
        EXPECT_TRUE(state.carry >= 0.0f && state.carry < 1.0f) << state.carry;
    }
}
