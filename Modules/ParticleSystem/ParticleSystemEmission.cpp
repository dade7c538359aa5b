/*
 * Turns a stretch of cycle time, or a distance travelled, into a whole number of particles. Both
 * emit methods draw one random factor, evaluate their rate into a fractional amount and pass it to
 * TakeWhole, which leaves the remainder in the caller's state for the next step. EmitOverTime also
 * adds the bursts found by CountBursts. Rate factors, burst chances and burst counts come from the
 * one generator in that state, so changing the order or number of draws changes the results that
 * follow.
 */
#include "Modules/ParticleSystem/ParticleSystemEmission.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ParticleSystemEmissionDetail
{
constexpr float kMaxRate = 10000000.0f;
// Below this amount the emission step's inverse would blow up; it takes 1.
constexpr float kMinAmount = 0.0001f;
// The wrapped stretch's tail window ends a little past the cycle so a burst at the very end fires.
constexpr float kCycleEndSlack = 0.0001f;

// NaN passes through unchanged.
float ClampRate(float value)
{
    if (value < 0.0f)
        return 0.0f;
    if (value > kMaxRate)
        return kMaxRate;
    return value;
}

float RateAt(const MinMaxCurve& rate, float normalizedTime, float random)
{
    // The order of arguments matters for NaN: std::max returns its first argument then, and
    // TakeWhole later turns the NaN amount into 0.
    return std::max(rate.Evaluate(normalizedTime, random), 0.0f);
}

// 2^32 and 2^31 as floats: the first values a conversion to the 32-bit types cannot hold.
constexpr float kUnsignedLimit = 4294967296.0f;
constexpr float kSignedLimit = 2147483648.0f;

// The whole particles in a count. A curve with infinite slopes evaluates to NaN and stored counts
// have no upper bound, so the conversion guards both: NaN and negative counts give none, counts past
// the 32-bit range saturate.
uint32_t WholeCount(float count)
{
    if (!(count > 0.0f))
        return 0;
    if (count >= kUnsignedLimit)
        return UINT32_MAX;
    return static_cast<uint32_t>(count);
}

// The same for an end of a drawn range (a negative end stays: the draw below 0 counts as none),
// kept one below the largest value so that the exclusive end of the draw still fits.
int32_t WholeRangeEnd(float count)
{
    if (std::isnan(count))
        return 0;
    if (count >= kSignedLimit)
        return INT32_MAX - 1;
    if (count < -kSignedLimit)
        return INT32_MIN;
    return static_cast<int32_t>(count);
}

uint32_t SaturatingAdd(uint32_t a, uint32_t b)
{
    // Compared before adding, because the unsigned sum itself would wrap round to a small number.
    return a > UINT32_MAX - b ? UINT32_MAX : a + b;
}
} // namespace ParticleSystemEmissionDetail

using namespace ParticleSystemEmissionDetail;

// With carry 0.7 and amount 1.6 the total is 2.3: 2 particles are returned, carry becomes 0.3 and
// inverseAmount 0.625, taken from the amount without the carry.
uint32_t ParticleSystemEmissionState::TakeWhole(float amount)
{
    // The negated test also catches NaN, which would otherwise stay in carry and stop emission for
    // good.
    if (!(amount > 0.0f))
        amount = 0.0f;
    const float total = carry + amount;
    const uint32_t whole = WholeCount(total);
    // A saturated count leaves a remainder far above 1, so the carry is dropped to stay in [0, 1).
    carry = whole == UINT32_MAX ? 0.0f : total - static_cast<float>(whole);
    inverseAmount = amount >= kMinAmount ? 1.0f / amount : 1.0f;
    return whole;
}

void ParticleSystemEmissionBurst::Reset()
{
    time = 0.0f;
    countCurve.Reset(MinMaxCurveState::Constant, 30.0f);
    cycleCount = 1;
    repeatInterval = 0.01f;
    probability = 1.0f;
}

uint32_t ParticleSystemEmissionBurst::Evaluate(ParticleSystemEmissionState& state, float normalizedTime) const
{
    if (probability == 0.0f)
        return 0;
    // A probability of 0.25 fires on draws below 0.25. Probabilities of 0 and 1 are settled
    // without using up a draw.
    if (probability < 1.0f && probability <= state.Draw())
        return 0;
    switch (countCurve.GetState())
    {
        case MinMaxCurveState::Constant:
            return WholeCount(countCurve.GetScalar());
        case MinMaxCurveState::TwoConstants:
        {
            const int32_t a = WholeRangeEnd(countCurve.GetMinScalar());
            const int32_t b = WholeRangeEnd(countCurve.GetScalar());
            // The ends may come in either order and both can be drawn: 5 and 2 become RangeInt(2,
            // 6), giving 2 to 5. Negative draws count as no particles.
            return static_cast<uint32_t>(std::max(state.random.RangeInt(std::min(a, b), std::max(a, b) + 1), 0));
        }
        case MinMaxCurveState::Curve:
        case MinMaxCurveState::TwoCurves:
        {
            // The draw is spent in both curve modes, whether or not the curve is a random blend.
            const float r = state.Draw();
            return WholeCount(countCurve.Evaluate(normalizedTime, r));
        }
    }
    return 0;
}

void ClampEmissionRateCurve(MinMaxCurve& curve)
{
    // Only the scalars are bounded. Curve keys may still be negative, which is why RateAt floors
    // the evaluated rate.
    curve.SetScalar(ClampRate(curve.GetScalar()));
    curve.SetMinScalar(ClampRate(curve.GetMinScalar()));
}

void SetCountFromStoredRange(MinMaxCurve& count, float minCount, float maxCount)
{
    if (minCount == maxCount)
    {
        count.Reset(MinMaxCurveState::Constant, minCount);
        return;
    }
    // Reset writes both constants, so it has to come before the two setters.
    count.Reset(MinMaxCurveState::TwoConstants, 1.0f);
    count.SetMinScalar(minCount);
    count.SetScalar(maxCount);
}

ParticleSystemEmissionData::ParticleSystemEmissionData(MemLabelId label) : rateOverTime(label), rateOverDistance(label)
{
    ResetToDefaults();
}

void ParticleSystemEmissionData::ResetToDefaults()
{
    rateOverTime.Reset(MinMaxCurveState::Constant, 10.0f);
    rateOverDistance.Reset(MinMaxCurveState::Constant, 0.0f);
    burstCount = 0;
    // All slots are reset although none is counted, so raising burstCount later finds bursts of 30
    // particles at time 0.
    for (ParticleSystemEmissionBurst& burst : bursts)
        burst.Reset();
}

uint32_t ParticleSystemEmissionData::CountBursts(ParticleSystemEmissionState& state, bool allowRepeats, float length,
                                                 float from, float to) const
{
    const float normalizedTime = to / length;
    uint32_t sum = 0;
    // burstCount is a public field that can be set without ApplyClamps, so it is bounded here
    // before it indexes the table.
    const int32_t count = std::clamp(burstCount, 0, kMaxBursts);
    for (int32_t i = 0; i < count; ++i)
    {
        const ParticleSystemEmissionBurst& burst = bursts[i];
        // The first firing. The half-open window keeps a burst on the border of two adjoining
        // stretches from firing in both.
        bool fires = from <= burst.time && burst.time < to;
        // Repeats are looked for only once the first firing lies before the window. A cycleCount
        // of 1 has none, and 0 repeats without limit.
        if (!fires && allowRepeats && burst.time < from && burst.cycleCount != 1)
        {
            const float k0 = (from - burst.time) / burst.repeatInterval;
            if (burst.cycleCount == 0 || k0 < static_cast<float>(burst.cycleCount - 1))
            {
                const float k1 = (to - burst.time) / burst.repeatInterval;
                // A repeat falls due when the whole number of elapsed intervals grows. For time 1,
                // interval 0.5 and 3 cycles, the window [1.4, 1.6) gives k0 0.8 and k1 1.2, so it
                // fires; from 2.1 on, k0 is at least 2.2 and the limit of 2 ends the repeats.
                fires = static_cast<int64_t>(k1) > static_cast<int64_t>(k0);
            }
        }
        if (fires)
            sum = SaturatingAdd(sum, burst.Evaluate(state, normalizedTime));
    }
    return sum;
}

uint32_t ParticleSystemEmissionData::EmitOverTime(ParticleSystemEmissionState& state, uint32_t& rateCount, float t0,
                                                  float t1, float length) const
{
    // Drawn even when the rate is 0, so the burst draws below keep their place in the sequence.
    const float r = state.Draw();
    t0 = std::max(t0, 0.0f);
    t1 = std::max(t1, 0.0f);
    float amount = 0.0f;
    if (rateOverTime.GetScalar() > 0.0f)
    {
        if (t1 >= t0)
            amount = (t1 - t0) * RateAt(rateOverTime, t1 / length, r);
        else
            amount = t1 * RateAt(rateOverTime, t1 / length, r) + (length - t0) * RateAt(rateOverTime, 1.0f, r);
    }
    uint32_t burstSum = 0;
    if (t1 >= t0)
    {
        burstSum = CountBursts(state, true, length, t0, t1);
    }
    else
    {
        burstSum = CountBursts(state, true, length, 0.0f, t1);
        // The tail fires only bursts whose own time lies in it. CheckConsistency can leave a time
        // equal to the length, which a window ending exactly there would exclude.
        burstSum = SaturatingAdd(burstSum, CountBursts(state, false, length, t0, length + kCycleEndSlack));
    }
    // Bursts are whole already and bypass the carry.
    rateCount = state.TakeWhole(amount);
    return SaturatingAdd(rateCount, burstSum);
}

uint32_t ParticleSystemEmissionData::EmitOverDistance(ParticleSystemEmissionState& state,
                                                      const Vector3f& emitterVelocity, float tEnd, float stepTime,
                                                      float length) const
{
    const float r = state.Draw();
    const float speed = std::sqrt(emitterVelocity.x * emitterVelocity.x + emitterVelocity.y * emitterVelocity.y +
                                  emitterVelocity.z * emitterVelocity.z);
    // Rate times distance covered: 2 per unit at speed 3 for 0.5 seconds gives 3. Given the same
    // state as EmitOverTime, this continues its carry and replaces its inverseAmount.
    const float amount = RateAt(rateOverDistance, tEnd / length, r) * stepTime * speed;
    return state.TakeWhole(amount);
}

void ParticleSystemEmissionData::CheckConsistency(float lengthInSec)
{
    for (ParticleSystemEmissionBurst& burst : bursts)
    {
        // The lower bound is applied last, so a negative length still gives time 0.
        burst.time = std::max(std::min(burst.time, lengthInSec), 0.0f);
        burst.repeatInterval = std::max(burst.repeatInterval, kMinConsistentRepeatInterval);
    }
}

void ParticleSystemEmissionData::ApplyClamps()
{
    // Transfer clamps the rates as it reads them, but the conversion of old versions may replace
    // them afterwards, so they are clamped again here.
    ClampEmissionRateCurve(rateOverTime);
    ClampEmissionRateCurve(rateOverDistance);
    burstCount = std::clamp(burstCount, 0, kMaxBursts);
}
