#include "Modules/ParticleSystem/ParticleSystemEmission.h"

#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        data.Transfer(transfer);
    }
};

// Version 4 as a writer of any burst count would store it.
struct EmissionVersion4
{
    MinMaxCurve rateOverTime;
    MinMaxCurve rateOverDistance;
    int32_t burstCount = 0;
    dynamic_array<ParticleSystemEmissionBurst> bursts{kMemTest};

    static const char* GetTypeString() { return "EmissionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(rateOverTime, "rateOverTime");
        transfer.Transfer(rateOverDistance, "rateOverDistance");
        transfer.Transfer(burstCount, "m_BurstCount");
        transfer.Align();
        transfer.Transfer(bursts, "m_Bursts");
        transfer.Align();
    }
};

// Versions 1 to 3: one rate with its kind, and four bursts as counts and times.
struct EmissionOld
{
    int16_t version = 2;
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

ParticleSystemEmissionData OneBurst(int32_t cycleCount, float interval)
{
    ParticleSystemEmissionData data;
    data.rateOverTime.Reset(MinMaxCurveState::Constant, 0.0f);
    data.burstCount = 1;
    data.bursts[0].cycleCount = cycleCount;
    data.bursts[0].repeatInterval = interval;
    return data;
}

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
    EXPECT_EQ(state.random.x, 0u);
    EXPECT_EQ(state.random.y, 1u);
    EXPECT_EQ(state.random.z, 1812433254u);
    EXPECT_EQ(state.random.w, 1900727103u);
    uint32_t rate = 99;
    EXPECT_EQ(data.EmitOverTime(state, rate, 0.0f, 0.05f, 5.0f), 0u);
    EXPECT_EQ(rate, 0u);
    EXPECT_FLOAT_EQ(state.carry, 0.5f);
    EXPECT_FLOAT_EQ(state.inverseAmount, 2.0f);
    EXPECT_EQ(data.EmitOverTime(state, rate, 0.05f, 0.1f, 5.0f), 1u);
    EXPECT_NEAR(state.carry, 0.0f, 1e-6f);

    // The wrapped stretch: 0.1 s at the end and 0.1 s at the start, 1 + 1 particles before rounding.
    ParticleSystemEmissionState wrapped;
    const uint32_t count = data.EmitOverTime(wrapped, rate, 4.9f, 0.1f, 5.0f);
    EXPECT_NEAR(static_cast<float>(count) + wrapped.carry, 2.0f, 1e-5f);

    // Nothing emitted still draws once.
    ParticleSystemEmissionData none = OneBurst(1, 1.0f);
    none.burstCount = 0;
    ParticleSystemEmissionState drawn;
    Rand before = drawn.random;
    EXPECT_EQ(none.EmitOverTime(drawn, rate, 0.0f, 1.0f, 5.0f), 0u);
    before.Get();
    EXPECT_TRUE(SameGenerator(drawn.random, before));
    EXPECT_EQ(drawn.inverseAmount, 1.0f);
}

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
            if (data.EmitOverTime(state, rate, std::max(centre - 0.25f, 0.0f), centre + 0.25f, 10.0f) > 0)
                fired.push_back(static_cast<int>(centre));
        }
        EXPECT_EQ(fired, c.firingSeconds);
    }
    const ParticleSystemEmissionData data = OneBurst(0, 1.0f);
    ParticleSystemEmissionState state;
    EXPECT_EQ(data.CountBursts(state, true, 10.0f, 0.5f, 2.5f), 30u) << "two boundaries, one firing";
    EXPECT_EQ(data.CountBursts(state, false, 10.0f, 0.5f, 2.5f), 0u) << "repeats not allowed";
}

TEST(ParticleSystemEmission, ProbabilityDecidesTheDrawsWhenABurstFires)
{
    ParticleSystemEmissionBurst burst;
    burst.Reset();
    ParticleSystemEmissionState state;
    const Rand start = state.random;
    burst.probability = 0.0f;
    EXPECT_EQ(burst.Evaluate(state, 0.0f), 0u);
    EXPECT_TRUE(SameGenerator(state.random, start)) << "probability 0 draws nothing";
    burst.probability = 1.0f;
    EXPECT_EQ(burst.Evaluate(state, 0.0f), 30u);
    EXPECT_TRUE(SameGenerator(state.random, start)) << "probability 1 draws no probability number";
    burst.probability = 0.5f;
    int fired = 0;
    for (int i = 0; i < 200; ++i)
        fired += burst.Evaluate(state, 0.0f) > 0 ? 1 : 0;
    EXPECT_GT(fired, 50);
    EXPECT_LT(fired, 150);
}

TEST(ParticleSystemEmission, TwoConstantsCountGivesEveryWholeNumberBetweenWhenDrawn)
{
    ParticleSystemEmissionBurst burst;
    burst.countCurve.Reset(MinMaxCurveState::TwoConstants, 2.7f);
    burst.countCurve.SetScalar(5.9f);
    ParticleSystemEmissionState state;
    std::set<uint32_t> seen;
    for (int i = 0; i < 400; ++i)
    {
        const uint32_t count = burst.Evaluate(state, 0.0f);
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
    holder.data.bursts[1].cycleCount = 0;
    holder.data.rateOverTime.Reset(MinMaxCurveState::Curve, 4.0f);
    ByteBuffer first(kMemTest);
    WriteValue(holder, first);
    EmissionHolder back;
    EXPECT_EQ(ReadValue(back, first), first.size());
    ByteBuffer second(kMemTest);
    WriteValue(back, second);
    EXPECT_EQ(std::vector<uint8_t>(second.begin(), second.end()), std::vector<uint8_t>(first.begin(), first.end()));
    EXPECT_EQ(back.data.burstCount, 2);
    EXPECT_EQ(back.data.bursts[1].time, 0.5f);

    EmissionVersion4 wide;
    wide.rateOverTime.Reset(MinMaxCurveState::Constant, 2e7f);
    wide.burstCount = 12;
    wide.bursts.resize(12);
    wide.bursts[0].repeatInterval = 0.0f;
    wide.bursts[0].probability = 1.5f;
    wide.bursts[0].cycleCount = -2;
    wide.bursts[0].time = -1.0f;
    wide.bursts[7].time = 7.0f;
    wide.bursts[11].time = 11.0f;
    EmissionHolder clamped;
    ConvertThroughStoredLayout(wide, clamped);
    EXPECT_EQ(clamped.data.burstCount, 8);
    EXPECT_EQ(clamped.data.bursts[7].time, 7.0f);
    EXPECT_EQ(clamped.data.rateOverTime.GetScalar(), 10000000.0f);
    const ParticleSystemEmissionBurst& b = clamped.data.bursts[0];
    EXPECT_EQ(b.repeatInterval, 0.0001f);
    EXPECT_EQ(b.probability, 1.0f);
    EXPECT_EQ(b.cycleCount, 0);
    EXPECT_EQ(b.time, 0.0f);
    clamped.data.CheckConsistency(5.0f);
    EXPECT_EQ(clamped.data.bursts[0].repeatInterval, 0.01f);
    EXPECT_EQ(clamped.data.bursts[7].time, 5.0f);

    EmissionHolder streamed;
    ByteBuffer wideBytes(kMemTest);
    WriteValue(wide, wideBytes);
    ReadValue(streamed, wideBytes);
    EXPECT_EQ(streamed.data.burstCount, 8) << "the streamed reader too";
}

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
        EXPECT_EQ(holder.data.bursts[2].time, 0.0f);
        EXPECT_EQ(holder.data.bursts[3].time, 1.5f);
    }
}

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
    EXPECT_EQ(data.EmitOverDistance(state, Vector3f(3.0f, 0.0f, 4.0f), 0.5f, 0.25f, 5.0f), 2u);
    EXPECT_FLOAT_EQ(state.carry, 0.5f);
    EXPECT_FLOAT_EQ(state.inverseAmount, 0.4f);
}
