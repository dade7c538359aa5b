// Animation curves as data and scripts give them: keys with any times, values, slopes (infinite
// ones step), weights and weighted modes, any wrap modes, evaluated at any times in any order, and
// baked at any sample rate. On raw floats it checks that nothing crashes, hangs or overflows, and
// that a refused bake leaves nothing behind; on well-formed curves it checks the properties
// evaluation promises (both at LLVMFuzzerTestOneInput).
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace AnimationCurveFuzz
{
constexpr int kMaxKeys = 12;
constexpr int kMaxTimes = 64;
constexpr float kInfinity = INFINITY;

float GridValue(FuzzInput& input, int range, float step)
{
    return static_cast<float>(static_cast<int>(input.Below(2 * range + 1)) - range) * step;
}

Keyframe MakeKey(FuzzInput& input, bool wellFormed)
{
    // One read per statement: the order in which arguments are evaluated is unspecified.
    Keyframe key;
    if (!wellFormed)
    {
        key.time = input.Float();
        key.value = input.Float();
        key.inSlope = input.Float();
        key.outSlope = input.Float();
        key.weightedMode = static_cast<int32_t>(input.U32());
        key.inWeight = input.Float();
        key.outWeight = input.Float();
        return key;
    }
    key.time = GridValue(input, 64, 0.25f);
    key.value = GridValue(input, 16, 1.0f);
    const uint8_t slopes = input.Byte();
    key.inSlope = (slopes & 0x10) ? kInfinity : GridValue(input, 16, 1.0f);
    key.outSlope = (slopes & 0x20) ? kInfinity : GridValue(input, 16, 1.0f);
    key.weightedMode = (slopes >> 6) & 3;
    key.inWeight = 0.05f + 0.05f * static_cast<float>(input.Below(18));
    key.outWeight = 0.05f + 0.05f * static_cast<float>(input.Below(18));
    return key;
}

// Within the rounding of the wrap and of the two polynomial forms: offsets are off by a few
// floats of the time, times the steepest a segment on this grid can be.
bool Near(float a, float b, float t)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // Keys a quarter apart with values and slopes within 16: no segment is steeper than this.
    const float steepest = 256.0f;
    const float ulp = std::nextafter(std::fabs(t), kInfinity) - std::fabs(t);
    const float tolerance = 1e-3f + 1e-4f * std::fabs(b) + steepest * 32.0f * ulp;
    return std::fabs(a - b) <= tolerance;
}

void CheckBake(const AnimationCurve& curve, float sampleRate, bool wellFormed)
{
    AnimationCurve baked;
    baked.AddKey(Keyframe(5.0f, 5.0f)); // cleared by every bake
    const bool ok = curve.BakeWeightedSegments(&baked, sampleRate);
    if (!ok)
    {
        FUZZ_CHECK(baked.GetKeyCount() == 0);
        return;
    }
    FUZZ_CHECK(baked.GetKeyCount() >= 2);
    FUZZ_CHECK(baked.GetKeyCount() <= curve.GetKeyCount() + static_cast<int>(AnimationCurve::kMaxBakedSampleCount));
    // No weighted segment is left. A weight bit that acts on no segment (an in weight on the first
    // key, an out weight on the last) is copied as it is.
    for (int i = 0; i + 1 < baked.GetKeyCount(); ++i)
        FUZZ_CHECK(!baked.IsWeightedSegment(i, i + 1));
    if (!wellFormed)
        return;
    for (int i = 1; i < baked.GetKeyCount(); ++i)
        FUZZ_CHECK(baked.GetKey(i - 1).time < baked.GetKey(i).time);
    for (int i = 0; i < baked.GetKeyCount(); ++i)
    {
        const Keyframe key = baked.GetKey(i);
        FUZZ_CHECK(Near(key.value, curve.EvaluateWithoutCache(key.time), key.time));
    }
}

// A time of a well-formed run: on a 1/32 grid (with a small offset), or a few floats either side
// of a period border (first or last key, shifted by whole periods), where wrapping rounds.
float MakeTime(FuzzInput& input, float first, float last)
{
    const uint8_t kind = input.Byte();
    if ((kind & 3) != 0 || !(last > first))
    {
        const float onGrid = GridValue(input, 8000, 1.0f / 32.0f);
        return onGrid + static_cast<float>(input.Byte()) * 1e-5f;
    }
    const float periods = static_cast<float>(static_cast<int>(input.Below(9)) - 4);
    float t = ((kind & 4) ? last : first) + periods * (last - first);
    const float toward = (kind & 8) ? kInfinity : -kInfinity;
    for (int steps = input.Byte() % 40; steps > 0; --steps)
        t = std::nextafter(t, toward);
    return t;
}

template <class T>
void EvaluateOtherTypes(const std::vector<Keyframe>& keys, int32_t pre, int32_t post, float t)
{
    AnimationCurveTpl<T> curve;
    for (const Keyframe& key : keys)
    {
        KeyframeTpl<T> wide(key.time, CurveValueTraits<T>::Splat(key.value));
        wide.inSlope = CurveValueTraits<T>::Splat(key.inSlope);
        wide.outSlope = CurveValueTraits<T>::Splat(key.outSlope);
        wide.weightedMode = key.weightedMode;
        wide.inWeight = CurveValueTraits<T>::Splat(key.inWeight);
        wide.outWeight = CurveValueTraits<T>::Splat(key.outWeight);
        curve.AddKey(wide);
    }
    curve.m_PreInfinity = pre;
    curve.m_PostInfinity = post;
    curve.Evaluate(t);
    curve.EvaluateWithoutCache(t);
    if (curve.GetKeyCount() > 0)
        curve.EvaluateClamp(t);
}
} // namespace AnimationCurveFuzz

// Well-formed curves have sorted keys on a quarter grid and modest values; on them the result at a
// time does not depend on what the cache held before (a fresh cache gives the same), the cached and
// uncached paths agree inside the key range, clamped evaluation ignores wrap modes, and a bake's keys
// have strictly increasing times, no weighted segment, and the curve's values.
//
// Input: flags, wrap modes, key count, keys, then evaluation times to the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AnimationCurveFuzz;
    FuzzInput input(data, size);
    const uint8_t flags = input.Byte();
    const bool wellFormed = (flags & 1) != 0;
    // 0..3 are the wrap modes; 4 and 5 stand for unknown numbers from damaged data.
    const int32_t pre = static_cast<int32_t>(input.Below(6)) * ((flags & 2) ? 1 : -1);
    const int32_t post = static_cast<int32_t>(input.Below(6));
    const int keyCount = static_cast<int>(input.Below(kMaxKeys + 1));

    AnimationCurve curve;
    std::vector<Keyframe> keys;
    for (int i = 0; i < keyCount; ++i)
        keys.push_back(MakeKey(input, wellFormed));
    if (wellFormed || (flags & 4))
    {
        // Through AddKey: sorted, and a second key at a time is refused. A NaN time has no place
        // in the order, so the rule is only checked while every time is a number.
        for (const Keyframe& key : keys)
        {
            const bool taken = std::any_of(curve.GetKeys().begin(), curve.GetKeys().end(),
                                           [&key](const Keyframe& k) { return k.time == key.time; });
            const bool ordered = !std::isnan(key.time) && std::none_of(curve.GetKeys().begin(), curve.GetKeys().end(),
                                                                       [](const Keyframe& k) { return std::isnan(k.time); });
            const int index = curve.AddKey(key);
            if (ordered)
                FUZZ_CHECK((index == -1) == taken);
        }
    }
    else
        curve.Assign(keys.data(), keys.size()); // as serialized data may hold them: any order
    curve.m_PreInfinity = pre;
    curve.m_PostInfinity = post;
    curve.InvalidateCaches();
    const int n = curve.GetKeyCount();
    const float first = n > 0 ? curve.GetKey(0).time : 0.0f;
    const float last = n > 0 ? curve.GetKey(n - 1).time : 0.0f;

    const float sampleRate = wellFormed ? 0.5f + static_cast<float>(input.Below(64)) : input.Float();
    const float otherTypesTime = input.Float();

    CurveCache shared;
    for (int i = 0; i < kMaxTimes && !input.IsEmpty(); ++i)
    {
        const float t = wellFormed ? MakeTime(input, first, last) : input.Float();
        const float own = curve.Evaluate(t);
        const float withShared = curve.Evaluate(t, &shared);
        CurveCache fresh;
        const float withFresh = curve.Evaluate(t, &fresh);
        const float uncached = curve.EvaluateWithoutCache(t);
        const float clamped = n > 0 ? curve.EvaluateClamp(t) : 0.0f;
        if (n == 0)
            FUZZ_CHECK(own == 0.0f && withShared == 0.0f && uncached == 0.0f);
        if (!wellFormed)
            continue;
        FUZZ_CHECK(Near(own, withFresh, t));
        FUZZ_CHECK(Near(withShared, withFresh, t));
        if (n > 0 && t >= first && t < last)
        {
            FUZZ_CHECK(Near(withFresh, uncached, t));
            FUZZ_CHECK(Near(clamped, withFresh, t));
        }
        if (n > 0 && t < first)
            FUZZ_CHECK(clamped == curve.GetKey(0).value);
        if (n > 0 && t > last)
            FUZZ_CHECK(clamped == curve.GetKey(n - 1).value);
    }

    CheckBake(curve, sampleRate, wellFormed);
    if (flags & 8)
    {
        EvaluateOtherTypes<Vector3f>(keys, pre, post, otherTypesTime);
        EvaluateOtherTypes<Quaternionf>(keys, pre, post, otherTypesTime);
    }
    return 0;
}
