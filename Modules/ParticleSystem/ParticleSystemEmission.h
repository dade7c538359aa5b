#pragma once
// The emission module's data: particles per second and per unit of distance, and up to eight
// bursts, counted per stretch of simulation time into whole particles with the fraction carried to
// the next stretch. The bookkeeping (carry, the amount's inverse, the draws) lives in the system's
// state record as ParticleSystemEmissionState. Main thread and the system's update job, never both.
#include "Modules/ParticleSystem/IParticleSystemProperties.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct ParticleSystemEmissionState
{
    float inverseAmount = 0.0f;  // 1 / the last amount when at least 0.0001, else 1
    float carry = 0.0f;          // fraction of a particle left over, in [0, 1)
    Rand random{0};

    // A draw in [0, 1): one step of the generator.
    float Draw() { return random.GetFloat(); }
    // Emits the whole part of carry + amount and keeps the fraction.
    uint32_t TakeWhole(float amount);
};

struct ParticleSystemEmissionBurst : IParticleSystemProperties
{
    static constexpr float kMinRepeatInterval = 0.0001f;

    float time = 0.0f;
    MinMaxCurve countCurve{kMemParticles};
    int32_t cycleCount = 1;
    float repeatInterval = 0.01f;
    float probability = 1.0f;

    // A new element of a burst array: count Constant 1, the other fields for the read that follows.
    ParticleSystemEmissionBurst() = default;

    // Constant 30 particles at the cycle's start, once, always.
    void Reset() override;
    // The particles of one firing at the cycle position.
    uint32_t Evaluate(ParticleSystemEmissionState& state, float normalizedTime) const;

    // Version 2: "time", "countCurve", "cycleCount", "repeatInterval", "probability", each clamped
    // right after it; version 1 stored "minCount" and "maxCount" instead of the curve.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "ParticleSystemEmissionBurst"; }

private:
    template <class TransferFunction> void TransferOldCounts(TransferFunction& transfer);
};

// The rate clamp: scalar and minScalar to [0, 10000000], the polynomial form rebuilt in between.
void ClampEmissionRateCurve(MinMaxCurve& curve);

// A count stored by older data as a range: Constant when both ends agree, else TwoConstants with the
// ends as stored (unordered; the count draw orders them).
void SetCountFromStoredRange(MinMaxCurve& count, float minCount, float maxCount);

struct ParticleSystemEmissionData
{
    static constexpr int kMaxBursts = 8;
    static constexpr float kMinConsistentRepeatInterval = 0.01f;

    explicit ParticleSystemEmissionData(MemLabelId label = kMemParticles);

    MinMaxCurve rateOverTime;
    MinMaxCurve rateOverDistance;
    int32_t burstCount = 0;
    ParticleSystemEmissionBurst bursts[kMaxBursts];

    void ResetToDefaults();

    // Particles of the cycle stretch [t0, t1) (wrapped when t1 < t0) from the rate and the bursts;
    // the rate's share alone goes to rateCount.
    uint32_t EmitOverTime(ParticleSystemEmissionState& state, uint32_t& rateCount, float t0, float t1,
                          float length) const;
    uint32_t EmitOverDistance(ParticleSystemEmissionState& state, const Vector3f& emitterVelocity, float tEnd,
                              float stepTime, float length) const;
    // Bursts firing in [from, to): each at most once per call.
    uint32_t CountBursts(ParticleSystemEmissionState& state, bool allowRepeats, float length, float from,
                         float to) const;
    // Burst times inside the cycle, intervals at least 0.01.
    void CheckConsistency(float lengthInSec);

    // The module's fields after its "enabled" flag (version 4): "rateOverTime", "rateOverDistance",
    // "m_BurstCount", "m_Bursts"; older versions kept one rate with its kind, and four bursts as
    // plain counts.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    template <class TransferFunction> void TransferOldVersions(TransferFunction& transfer);
    void ApplyClamps();
};

// --- transfers ---

template <class TransferFunction> void ParticleSystemEmissionBurst::TransferOldCounts(TransferFunction& transfer)
{
    uint32_t minCount = 0;
    uint32_t maxCount = 0;
    transfer.Transfer(minCount, "minCount");
    transfer.Transfer(maxCount, "maxCount");
    SetCountFromStoredRange(countCurve, static_cast<float>(minCount), static_cast<float>(maxCount));
}

template <class TransferFunction> void ParticleSystemEmissionBurst::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(time, "time");
    if (time <= 0.0f)
        time = 0.0f;
    transfer.Transfer(countCurve, "countCurve");
    if (countCurve.GetScalar() <= 0.0f)
        countCurve.SetScalar(0.0f);
    if (countCurve.GetMinScalar() <= 0.0f)
        countCurve.SetMinScalar(0.0f);
    transfer.Transfer(cycleCount, "cycleCount");
    if (cycleCount < 0)
        cycleCount = 0;
    transfer.Transfer(repeatInterval, "repeatInterval");
    if (repeatInterval < kMinRepeatInterval)
        repeatInterval = kMinRepeatInterval;
    transfer.Transfer(probability, "probability");
    probability = probability < 0.0f ? 0.0f : (probability > 1.0f ? 1.0f : probability);
    if (transfer.IsVersionAtMost(1))
        TransferOldCounts(transfer);
}

template <class TransferFunction> void ParticleSystemEmissionData::TransferOldVersions(TransferFunction& transfer)
{
    static const char* const kCounts[] = {"cnt0", "cnt1", "cnt2", "cnt3"};
    static const char* const kMaxCounts[] = {"cntmax0", "cntmax1", "cntmax2", "cntmax3"};
    static const char* const kTimes[] = {"time0", "time1", "time2", "time3"};
    if (transfer.IsVersionAtMost(2))
    {
        int32_t type = 0;
        MinMaxCurve rate(rateOverTime.GetLabel());
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(rate, "rate");
        if (type != 0)
        {
            rateOverDistance = rate;
            rateOverTime.Reset(MinMaxCurveState::Constant, 0.0f);
            burstCount = 0;
        }
        else
        {
            rateOverTime = rate;
            rateOverDistance.Reset(MinMaxCurveState::Constant, 0.0f);
        }
    }
    if (transfer.IsVersionAtMost(3))
    {
        for (int i = 0; i < 4; ++i)
        {
            ParticleSystemEmissionBurst& burst = bursts[i];
            int32_t count = static_cast<int32_t>(burst.countCurve.GetMinScalar());
            int32_t maxCount = static_cast<int32_t>(burst.countCurve.GetScalar());
            transfer.Transfer(count, kCounts[i]);
            transfer.Transfer(maxCount, kMaxCounts[i]);
            transfer.Transfer(burst.time, kTimes[i]);
            if (burst.time < 0.0f)
                burst.time = 0.0f;
            SetCountFromStoredRange(burst.countCurve, static_cast<float>(count), static_cast<float>(maxCount));
        }
    }
    if (transfer.IsVersionAtMost(1))
    {
        for (int i = 0; i < 4; ++i)
        {
            int32_t count = 0;
            transfer.Transfer(count, kCounts[i]);
            bursts[i].countCurve.Reset(MinMaxCurveState::Constant, static_cast<float>(count));
        }
    }
}

template <class TransferFunction> void ParticleSystemEmissionData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(rateOverTime, "rateOverTime");
    ClampEmissionRateCurve(rateOverTime);
    transfer.Transfer(rateOverDistance, "rateOverDistance");
    ClampEmissionRateCurve(rateOverDistance);
    transfer.Transfer(burstCount, "m_BurstCount");
    transfer.Align();
    if constexpr (TransferFunction::IsReadingAny())
    {
        dynamic_array<ParticleSystemEmissionBurst> stored(kMemTempAlloc);
        transfer.Transfer(stored, "m_Bursts");
        // Lists longer than the table only come from damaged data: the first eight are kept.
        const size_t kept = stored.size() < size_t(kMaxBursts) ? stored.size() : size_t(kMaxBursts);
        for (size_t i = 0; i < kept; ++i)
            bursts[i] = stored[i];
        // Slots past the stored ones keep their fields, not their count curves' data.
        for (size_t i = kept; i < size_t(kMaxBursts); ++i)
            bursts[i].countCurve.ReleaseCurves();
        TransferOldVersions(transfer);
    }
    else
    {
        const int32_t count = burstCount < 0 ? 0 : (burstCount > kMaxBursts ? kMaxBursts : burstCount);
        dynamic_array<ParticleSystemEmissionBurst> written(kMemTempAlloc);
        for (int32_t i = 0; i < count; ++i)
            written.push_back(bursts[i]);
        transfer.Transfer(written, "m_Bursts");
        // Slots past the count are not part of the module: their counts go back to a bare Constant 1.
        for (int32_t i = count; i < kMaxBursts; ++i)
        {
            bursts[i].countCurve.Reset(MinMaxCurveState::Constant, 1.0f);
            bursts[i].countCurve.ReleaseCurves();
        }
    }
    transfer.Align();
    ApplyClamps();
}
