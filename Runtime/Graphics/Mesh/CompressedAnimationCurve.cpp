/*
 * Converts quaternion curves to and from packed vectors. Compression turns the keys into three
 * flat arrays (time steps, values, slopes) and packs each one; decompression first settles how
 * many keys the stored data can supply, then unpacks and rebuilds them. Both directions must agree
 * on the order of the slope array, because only its length tells whether out-slopes are present.
 */
#include "Runtime/Graphics/Mesh/CompressedAnimationCurve.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace CompressedAnimationCurveCpp
{
constexpr float kHundredths = 100.0f;
constexpr float kHundredth = 0.01f;

bool SameSlopes(const KeyframeTpl<Quaternionf>& key)
{
    return key.inSlope.x == key.outSlope.x && key.inSlope.y == key.outSlope.y && key.inSlope.z == key.outSlope.z &&
           key.inSlope.w == key.outSlope.w;
}

void Put(float* at, const Quaternionf& q)
{
    at[0] = q.x;
    at[1] = q.y;
    at[2] = q.z;
    at[3] = q.w;
}

Quaternionf Get(const float* at)
{
    return Quaternionf(at[0], at[1], at[2], at[3]);
}
} // namespace CompressedAnimationCurveCpp

void CompressRotationCurve(const AnimationCurveTpl<Quaternionf>& curve, const core::string& path,
                           CompressedAnimationCurve& out)
{
    using namespace CompressedAnimationCurveCpp;
    const dynamic_array<KeyframeTpl<Quaternionf>>& keys = curve.m_Curve;
    const size_t n = keys.size();

    // Starting from 0 shifts only curves with negative times: a first key at -0.5 moves to 0, one
    // at 2 stays at 2. The shift keeps the conversion to unsigned below from seeing a negative
    // number.
    float earliest = 0;
    for (const KeyframeTpl<Quaternionf>& key : keys)
        earliest = std::min(earliest, key.time);
    dynamic_array<uint32_t> deltas(n, kMemTempAlloc);
    uint32_t previous = 0;
    for (size_t i = 0; i < n; ++i)
    {
        // Steps are taken between truncated times, so the loss does not add up: 0.255 and 0.509
        // become 25 and 50, stored as 25 and 25.
        const uint32_t hundredths = static_cast<uint32_t>((keys[i].time - earliest) * kHundredths);
        deltas[i] = i == 0 ? hundredths : hundredths - previous;
        previous = hundredths;
    }
    out.m_Times.PackInts(deltas.data(), n);

    dynamic_array<float> values(n * 4, kMemTempAlloc);
    for (size_t i = 0; i < n; ++i)
        Put(&values[i * 4], keys[i].value);
    out.m_Values.PackQuats(reinterpret_cast<const float(*)[4]>(values.data()), n);

    const bool shared = std::all_of(keys.begin(), keys.end(), SameSlopes);
    // With 3 keys this is 12 floats when shared, else 24, the out-slopes starting at float 12.
    dynamic_array<float> slopes(n * (shared ? 4 : 8), kMemTempAlloc);
    for (size_t i = 0; i < n; ++i)
    {
        Put(&slopes[i * 4], keys[i].inSlope);
        if (!shared)
            Put(&slopes[(n + i) * 4], keys[i].outSlope);
    }
    // The slope components share one range, so a single steep slope coarsens the rest: 6 bits give
    // 63 steps, about 0.032 each over -1 to 1.
    out.m_Slopes.PackFloats(slopes.data(), 1, sizeof(float), static_cast<int32_t>(slopes.size()),
                            kCompressedSlopeBits, false);

    out.m_PreInfinity = curve.m_PreInfinity;
    out.m_PostInfinity = curve.m_PostInfinity;
    out.m_Path = path;
}

void DecompressRotationCurve(const CompressedAnimationCurve& compressed, AnimationCurveTpl<Quaternionf>& curve,
                             core::string& path)
{
    using namespace CompressedAnimationCurveCpp;
    const PackedIntVector& times = compressed.m_Times;
    const PackedQuatVector& quaternions = compressed.m_Values;
    const bool timesReadable = times.IsConsistent();
    const bool valuesReadable = static_cast<uint64_t>(quaternions.m_NumItems) * 4 <= quaternions.m_Data.size();
    const uint32_t n = timesReadable && valuesReadable ? std::min(times.m_NumItems, quaternions.m_NumItems) : 0;

    // The times are read only as far as the keys go: a time count of bit size 0 costs no bytes.
    dynamic_array<uint32_t> deltas(n, kMemTempAlloc);
    // Sized by the stored quaternion count and not by n, because unpacking writes each stored
    // quaternion.
    dynamic_array<float> values(static_cast<size_t>(n != 0 ? quaternions.m_NumItems : 0) * 4, kMemTempAlloc);
    if (n != 0)
    {
        // Lowering the count in a copy makes unpacking write exactly n deltas, and the smaller
        // count still passes the consistency test.
        PackedIntVector keyTimes = times;
        keyTimes.m_NumItems = n;
        keyTimes.UnpackInts(deltas.data());
        quaternions.UnpackQuats(reinterpret_cast<float(*)[4]>(values.data()));
    }

    // Only as many slopes as the keys can use: a larger stored count is damaged data.
    const PackedFloatVector& packedSlopes = compressed.m_Slopes;
    const uint64_t slopeCount =
        packedSlopes.IsConsistent() ? std::min<uint64_t>(packedSlopes.m_NumItems, uint64_t(n) * 8) : 0;
    dynamic_array<float> slopes(uint64_t(n) * 8, kMemTempAlloc);
    std::fill(slopes.begin(), slopes.end(), 0.0f);
    packedSlopes.UnpackFloats(slopes.data(), 1, sizeof(float), 0, static_cast<int32_t>(slopeCount));
    // The stored count tells the two layouts apart: for 2 keys, 16 floats include out-slopes,
    // while 8 are in-slopes that serve for both.
    const bool separateOut = n != 0 && packedSlopes.m_NumItems == uint64_t(n) * 8;

    curve.m_Curve.resize_initialized(n, KeyframeTpl<Quaternionf>());
    uint32_t hundredths = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        KeyframeTpl<Quaternionf>& key = curve.m_Curve[i];
        // Summing whole hundredths before scaling keeps rounding errors from building up along the
        // curve.
        hundredths += deltas[i];
        key.time = static_cast<float>(hundredths) * kHundredth;
        key.value = Get(&values[i * 4]);
        key.inSlope = Get(&slopes[i * 4]);
        key.outSlope = separateOut ? Get(&slopes[(n + i) * 4]) : key.inSlope;
        key.weightedMode = kWeightedModeNone;
        key.inWeight = key.outWeight = CurveValueTraits<Quaternionf>::Splat(kDefaultTangentWeight);
    }
    curve.m_PreInfinity = compressed.m_PreInfinity;
    curve.InvalidateCaches();
    curve.m_PostInfinity = compressed.m_PostInfinity;
    curve.InvalidateCaches();
    path = compressed.m_Path;
}
