/*
 * Converts between a clip's flat curve array and the typed value arrays that poses are built from.
 * Binding maps give, per value, the index of its first curve, with -1 for a value the clip does
 * not animate; such a value takes its default during sampling. The same maps index the start, stop
 * and reference numbers kept in the clip's constant, so a sampled value and its end values refer
 * to the same curves. A second layer copies value arrays to and from skeleton poses through
 * per-node indices, and the last function uses both forms to re-express the root-motion bone under
 * a moved root. No state is kept between calls.
 */
#include "Modules/Animation/kinetra/Clips/ClipValues.h"

#include "Modules/Animation/kinetra/SkeletonPose.h"

#include <cmath>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace kinetra
{
namespace ClipValuesDetail
{
constexpr float kDegreesToRadians = 0.017453292f;
// Compared with the squared length, so it stands for a length of about 1e-15.
constexpr float kZeroQuaternionLength = 1e-30f;

// The signs that make each rotation order's product of single-axis rotations from one formula.
struct RotationOrderSigns
{
    // Signs of the four terms that contain cos(y/2), one lane per quaternion component.
    float4 a;
    // Signs of the four terms that contain sin(y/2).
    float4 b;
};
// The row number is the rotation order value, so the rows cannot be rearranged without changing
// what stored clips mean.
const RotationOrderSigns kRotationOrders[kRotationOrderCount] = {
    {{1, 1, 1, 1}, {-1, 1, -1, 1}},  // qz * qy * qx
    {{1, 1, 1, 1}, {1, 1, -1, -1}},  // qy * qz * qx
    {{1, -1, 1, 1}, {-1, 1, 1, 1}},  // qx * qz * qy
    {{1, 1, 1, 1}, {-1, 1, 1, -1}},  // qz * qx * qy
    {{1, -1, 1, 1}, {1, 1, -1, 1}},  // qy * qx * qz
    {{1, -1, 1, 1}, {1, 1, 1, -1}},  // qx * qy * qz
};

// Reads three consecutive curves; the fourth lane is set to 0 rather than taken from the
// neighbouring curve.
float4 Vector3At(const float* curves, int32_t first)
{
    return {curves[first], curves[first + 1], curves[first + 2], 0};
}

// A null mask requests everything. The group is a member pointer, so one test serves positions,
// rotations, scales and floats.
bool Requested(const ValueArrayMask* mask, const OffsetPtr<bool> ValueArrayMask::*group, uint32_t i)
{
    return mask == nullptr || (mask->*group)[i];
}

// A position or scale value i from its three curves, or its default with the default flag.
void Vector3ToValue(uint32_t i, const int16_t* map, const float* curves, const float4* defaults, float4* output,
                    bool* flags, bool defaultFlag)
{
    const int16_t curve = map[i];
    output[i] = curve != -1 ? Vector3At(curves, curve) : defaults[i];
    flags[i] = curve != -1 || defaultFlag;
}

// A quaternion mapping wins over an Euler mapping. With neither, *mapped turns false and the
// identity is only a placeholder, which the callers replace by a default.
float4 RotationFromCurves(const float* curves, const ClipBindingMaps& maps, uint32_t i, bool* mapped)
{
    *mapped = true;
    if (maps.m_QuaternionMap[i] != -1)
        return ReadQuaternionCurves(curves + maps.m_QuaternionMap[i]);
    if (maps.m_EulerMap[i] != -1)
    {
        const float* e = curves + maps.m_EulerMap[i];
        return EulerDegreesToQuaternion(e[0], e[1], e[2], maps.m_RotationOrder[i]);
    }
    *mapped = false;
    return QuaternionIdentity();
}

// Positions or scales from their three curves each (those requested, when a request flag list is
// given), mapped or their defaults with the default flag.
void Vector3sToValues(uint32_t count, const int16_t* map, const float* curves, const float4* defaults, float4* output,
                      bool* flags, bool defaultFlag, const bool* requested)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // An entry that is not requested keeps both its old output and its old flag.
        if (requested == nullptr || requested[i])
            Vector3ToValue(i, map, curves, defaults, output, flags, defaultFlag);
    }
}

#if defined(__SSE__)
namespace
{
// ReadQuaternionCurves of four rotations side by side in vector lanes: the same operations in the
// same order, so the same results (the estimate is the scalar one's instruction over four lanes).
void ReadFourQuaternionCurves(const float* curves, const int16_t* map, float4* output)
{
    // Each load takes the four curves of one rotation from any alignment; the transpose then
    // leaves all four x values in x, all y values in y, and so on.
    __m128 x = _mm_loadu_ps(curves + map[0]);
    __m128 y = _mm_loadu_ps(curves + map[1]);
    __m128 z = _mm_loadu_ps(curves + map[2]);
    __m128 w = _mm_loadu_ps(curves + map[3]);
    _MM_TRANSPOSE4_PS(x, y, z, w);
    // The sum runs x, y, z, w in that order. Float addition is not associative, so regrouping it
    // could change the last bits and break the match with the scalar path.
    const __m128 lengthSquared =
        _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)), _mm_mul_ps(w, w));
    // Ordered: a length that is not a number gives the identity, as the scalar test does.
    const __m128 keep = _mm_cmpgt_ps(lengthSquared, _mm_set1_ps(kZeroQuaternionLength));
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 threeHalves = _mm_set1_ps(1.5f);
    __m128 estimate = _mm_rsqrt_ps(lengthSquared);
    for (int32_t step = 0; step < 2; ++step)
    {
        // Newton's step for 1 / sqrt(L) is e * (1.5 - 0.5 * L * e * e). With L = 4 and e = 0.49 it
        // gives 0.4997, and the second round about 0.5.
        const __m128 scaled = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(half, lengthSquared), estimate), estimate);
        estimate = _mm_mul_ps(estimate, _mm_sub_ps(threeHalves, scaled));
    }
    // For a zero length the estimate is infinite and the product is not a number; the mask clears
    // those lanes to 0, and w below receives 1 there, which makes the identity.
    x = _mm_and_ps(keep, _mm_mul_ps(estimate, x));
    y = _mm_and_ps(keep, _mm_mul_ps(estimate, y));
    z = _mm_and_ps(keep, _mm_mul_ps(estimate, z));
    w = _mm_or_ps(_mm_and_ps(keep, _mm_mul_ps(estimate, w)), _mm_andnot_ps(keep, _mm_set1_ps(1.0f)));
    _MM_TRANSPOSE4_PS(x, y, z, w);
    // These stores need output to be aligned to 16 bytes. After the second transpose each register
    // holds one whole rotation again.
    _mm_store_ps(&output[0].x, x);
    _mm_store_ps(&output[1].x, y);
    _mm_store_ps(&output[2].x, z);
    _mm_store_ps(&output[3].x, w);
}

// Whether rotations i to i + 3 are all requested and all read from quaternion curves.
bool FourQuaternionCurves(const int16_t* quaternionMap, const bool* requested, uint32_t i)
{
    for (uint32_t k = i; k < i + 4; ++k)
    {
        if (quaternionMap[k] == -1 || (requested != nullptr && !requested[k]))
            return false;
    }
    return true;
}
} // namespace
#endif

void RotationsToValues(uint32_t count, const ClipBindingMaps& maps, const float* curves, const float4* defaults,
                       float4* output, bool* flags, bool defaultFlag, const bool* requested)
{
    const int16_t* const quaternionMap = maps.m_QuaternionMap;
    for (uint32_t i = 0; i < count; ++i)
    {
#if defined(__SSE__)
        // When the group test fails, only rotation i is handled below and the test is tried again
        // from i + 1. With 9 rotations and number 2 on Euler curves, 0 to 2 go one by one, 3 to 6
        // together, then 7 and 8 one by one.
        if (i + 4 <= count && FourQuaternionCurves(quaternionMap, requested, i))
        {
            ReadFourQuaternionCurves(curves, quaternionMap + i, output + i);
            flags[i] = flags[i + 1] = flags[i + 2] = flags[i + 3] = true;
            // Three here and one from the loop's own increment step past the group of four.
            i += 3;
            continue;
        }
#endif
        if (requested != nullptr && !requested[i])
            continue;
        // Starts true because the direct quaternion read does not set it; only RotationFromCurves
        // can turn it false.
        bool mapped = true;
        const float4 rotation = quaternionMap[i] != -1 ? ReadQuaternionCurves(curves + quaternionMap[i])
                                                       : RotationFromCurves(curves, maps, i, &mapped);
        output[i] = mapped ? rotation : defaults[i];
        flags[i] = mapped || defaultFlag;
    }
}

// A curve value as an index into the reference table: none when negative, not a number or past it.
int32_t ReferenceAt(const ClipBindingMaps& maps, int32_t tableStride, float value)
{
    // The comparisons are negated so that a value that is not a number fails them and returns 0;
    // converting it to an integer would be undefined.
    if (!(value >= 0.0f) || !(value < float(maps.m_ReferenceCount)) || maps.m_ReferenceTable == nullptr)
        return 0;
    int32_t entry;
    // The stride is in bytes and the entry is the leading int of its record: value 2.7 with stride
    // 12 reads the four bytes at offset 24. The 64-bit product cannot wrap as a 32-bit one could,
    // and memcpy allows a record at any alignment.
    memcpy(&entry, static_cast<const uint8_t*>(maps.m_ReferenceTable) + uint64_t(uint32_t(value)) * tableStride,
           sizeof(entry));
    return entry;
}

// Shared by the full conversion and the floats-only entry point, so both give the same floats and
// flags. Entries not requested are left untouched.
void FloatsToValues(const ValueArray& defaults, const float* curves, const ClipBindingMaps& maps, ValueArray& output,
                    ValueArrayMask& outputMask, bool defaultFlag, const ValueArrayMask* requestMask)
{
    for (uint32_t i = 0; i < output.m_FloatCount; ++i)
    {
        if (!Requested(requestMask, &ValueArrayMask::m_FloatValues, i))
            continue;
        const int16_t curve = maps.m_FloatMap[i];
        output.m_FloatValues[i] = curve != -1 ? curves[curve] : defaults.m_FloatValues[i];
        outputMask.m_FloatValues[i] = curve != -1 ? true : defaultFlag;
    }
}

// The per-curve start, stop and reference of count curves from first, false when the constant has
// fewer curves.
bool StartStopReference(const ClipMuscleConstant& constant, int32_t first, uint32_t count, float* start, float* stop,
                        float* reference)
{
    // The sum is made in 64 bits so that a large count cannot wrap past the test. With 10 deltas,
    // first = 7 and count = 4 need entries 7 to 10 and are refused before an output is written.
    if (first < 0 || uint64_t(first) + count > constant.m_ValueArrayDeltaCount)
        return false;
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    // The reference pose is used only when it covers the whole range; otherwise the start values
    // stand in for it, never a mix of the two.
    const float* pose = constant.m_ValueArrayReferencePoseCount >= uint64_t(first) + count
                            ? constant.m_ValueArrayReferencePose.Get()
                            : nullptr;
    for (uint32_t c = 0; c < count; ++c)
    {
        start[c] = deltas[first + c].m_Start;
        stop[c] = deltas[first + c].m_Stop;
        reference[c] = pose != nullptr ? pose[first + c] : start[c];
    }
    return true;
}

float4 Vector3Of(const float* v)
{
    return {v[0], v[1], v[2], 0};
}

// Takes the four numbers as stored, without the normalising that ReadQuaternionCurves does.
float4 QuaternionOf(const float* v)
{
    return {v[0], v[1], v[2], v[3]};
}

float4 EulerOf(const float* v, int32_t order)
{
    return EulerDegreesToQuaternion(v[0], v[1], v[2], order);
}

// A rotation's start, stop and reference from quaternion or Euler curves; false when unmapped.
bool RotationStartStopReference(const ClipMuscleConstant& constant, const ClipBindingMaps& maps, uint32_t i,
                                float4& start, float4& stop, float4& reference)
{
    float s[4], e[4], r[4];
    if (maps.m_QuaternionMap[i] != -1)
    {
        // A quaternion mapping outside the deltas ends the search with false; the Euler mapping is
        // not tried as a substitute. The order of the two tests matches RotationFromCurves, so the
        // ends come from the curves that are sampled.
        if (!StartStopReference(constant, maps.m_QuaternionMap[i], 4, s, e, r))
            return false;
        start = QuaternionOf(s), stop = QuaternionOf(e), reference = QuaternionOf(r);
        return true;
    }
    if (maps.m_EulerMap[i] != -1)
    {
        if (!StartStopReference(constant, maps.m_EulerMap[i], 3, s, e, r))
            return false;
        const int32_t order = maps.m_RotationOrder[i];
        start = EulerOf(s, order), stop = EulerOf(e, order), reference = EulerOf(r, order);
        return true;
    }
    return false;
}

// On false the three outputs are untouched, so a caller that needs a defined value has to supply
// it, as ClipStartStopReferenceTransform does.
bool Vector3StartStopReference(const ClipMuscleConstant& constant, int16_t first, float4& start, float4& stop,
                               float4& reference)
{
    float s[3], e[3], r[3];
    if (first == -1 || !StartStopReference(constant, first, 3, s, e, r))
        return false;
    start = Vector3Of(s), stop = Vector3Of(e), reference = Vector3Of(r);
    return true;
}

void FloatStartStopReference(const ClipMuscleConstant& constant, const ClipBindingMaps& maps,
                             const ValueArrayMask& mask, ValueArray& start, ValueArray& stop, ValueArray& reference)
{
    // The count comes from start alone; stop, reference and the mask must hold at least as many
    // floats. Slots that are masked out, unmapped or outside the deltas keep what they had.
    for (uint32_t i = 0; i < start.m_FloatCount; ++i)
    {
        float s, e, r;
        if (mask.m_FloatValues[i] && maps.m_FloatMap[i] != -1 &&
            StartStopReference(constant, maps.m_FloatMap[i], 1, &s, &e, &r))
        {
            start.m_FloatValues[i] = s;
            stop.m_FloatValues[i] = e;
            reference.m_FloatValues[i] = r;
        }
    }
}
} // namespace ClipValuesDetail

// Expands the product of three single-axis rotations once and lets the sign table select the
// order; an order outside the table is treated as 0. For y = 90 and x = z = 0 the half angle is 45
// degrees and the result is (0, 0.7071, 0, 0.7071) in every order, since b.y and a.w are 1 in all
// rows.
float4 EulerDegreesToQuaternion(float x, float y, float z, int32_t order)
{
    using namespace ClipValuesDetail;
    const RotationOrderSigns& signs = kRotationOrders[order >= 0 && order < kRotationOrderCount ? order : 0];
    const float hx = x * kDegreesToRadians * 0.5f;
    const float hy = y * kDegreesToRadians * 0.5f;
    const float hz = z * kDegreesToRadians * 0.5f;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    return {signs.a.x * cy * sx * cz + signs.b.x * sy * cx * sz, signs.a.y * cy * sx * sz + signs.b.y * sy * cx * cz,
            signs.a.z * cy * cx * sz + signs.b.z * sy * sx * cz, signs.a.w * cy * cx * cz + signs.b.w * sy * sx * sz};
}

// Rescales to unit length, because curves interpolated one by one do not keep a quaternion's
// length at 1. The negated test also sends a length that is not a number to the identity.
float4 ReadQuaternionCurves(const float* curves)
{
    const float4 q{curves[0], curves[1], curves[2], curves[3]};
    const float lengthSquared = Dot(q, q);
    if (!(lengthSquared > ClipValuesDetail::kZeroQuaternionLength))
        return QuaternionIdentity();
    return ReciprocalSquareRoot(lengthSquared) * q;
}

// Writes each group with a flag per value: true when a curve supplied it, defaultFlag when the
// default did. Passing false therefore lets a later step tell animated values from filled-in ones,
// and passing true marks both alike. output sets the counts, so the defaults, maps and masks must
// be at least as long.
void ClipCurvesToValues(const ValueArray& defaults, const float* curves, const ClipBindingMaps& maps,
                        int32_t tableStride, ValueArray& output, ValueArrayMask& outputMask, bool defaultFlag,
                        const ValueArrayMask* requestMask)
{
    using namespace ClipValuesDetail;
    // The groups' addresses are read once: the flag stores below may alias any field for the compiler.
    const auto requested = [requestMask](const OffsetPtr<bool> ValueArrayMask::*group)
    { return requestMask != nullptr ? (requestMask->*group).Get() : nullptr; };
    Vector3sToValues(output.m_PositionCount, maps.m_PositionMap, curves, defaults.m_PositionValues.Get(),
                     output.m_PositionValues.Get(), outputMask.m_PositionValues.Get(), defaultFlag,
                     requested(&ValueArrayMask::m_PositionValues));
    RotationsToValues(output.m_QuaternionCount, maps, curves, defaults.m_QuaternionValues.Get(),
                      output.m_QuaternionValues.Get(), outputMask.m_QuaternionValues.Get(), defaultFlag,
                      requested(&ValueArrayMask::m_QuaternionValues));
    Vector3sToValues(output.m_ScaleCount, maps.m_ScaleMap, curves, defaults.m_ScaleValues.Get(),
                     output.m_ScaleValues.Get(), outputMask.m_ScaleValues.Get(), defaultFlag,
                     requested(&ValueArrayMask::m_ScaleValues));
    // Integers are written whether or not a request mask is given; the mask applies to the other
    // groups.
    for (uint32_t i = 0; i < output.m_IntCount; ++i)
    {
        const int16_t curve = maps.m_IntMap[i];
        if (curve == -1)
        {
            output.m_IntValues[i] = defaults.m_IntValues[i];
            outputMask.m_IntValues[i] = defaultFlag;
            continue;
        }
        const float value = curves[curve];
        // Truncated toward zero; a value no int holds (or not a number) gives 0.
        const bool representable = std::fabs(value) < 2147483648.0f;
        // The reference flag is tested first, as such a curve holds a table index that ReferenceAt
        // checks against its own range. For a plain integer -3.9 becomes -3, and the range test
        // comes before the cast because casting an out-of-range float is undefined.
        output.m_IntValues[i] = maps.m_ReferenceFlags[i] != 0 ? ReferenceAt(maps, tableStride, value)
                                : representable               ? int32_t(value)
                                                              : 0;
        outputMask.m_IntValues[i] = true;
    }
    FloatsToValues(defaults, curves, maps, output, outputMask, defaultFlag, requestMask);
}

void ClipCurvesToFloatValues(const ValueArray& defaults, const float* curves, const ClipBindingMaps& maps,
                             ValueArray& output, ValueArrayMask& outputMask, bool defaultFlag,
                             const ValueArrayMask* requestMask)
{
    ClipValuesDetail::FloatsToValues(defaults, curves, maps, output, outputMask, defaultFlag, requestMask);
}

// Does for one transform what the full conversion does for whole groups, writing to the same slots
// of output. The indices are value indices, not curve indices; -1 skips that part and leaves its
// slot and flag alone.
void ClipCurvesToTransformValues(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex,
                                 const ValueArray& defaults, const float* curves, const ClipBindingMaps& maps,
                                 ValueArray& output, ValueArrayMask& outputMask, bool defaultFlag)
{
    using namespace ClipValuesDetail;
    if (positionIndex != -1)
        Vector3ToValue(uint32_t(positionIndex), maps.m_PositionMap, curves, defaults.m_PositionValues.Get(),
                       output.m_PositionValues.Get(), outputMask.m_PositionValues.Get(), defaultFlag);
    if (rotationIndex != -1)
    {
        bool mapped;
        const float4 rotation = RotationFromCurves(curves, maps, uint32_t(rotationIndex), &mapped);
        output.m_QuaternionValues[rotationIndex] = mapped ? rotation : defaults.m_QuaternionValues[rotationIndex];
        outputMask.m_QuaternionValues[rotationIndex] = mapped ? true : defaultFlag;
    }
    if (scaleIndex != -1)
        Vector3ToValue(uint32_t(scaleIndex), maps.m_ScaleMap, curves, defaults.m_ScaleValues.Get(),
                       output.m_ScaleValues.Get(), outputMask.m_ScaleValues.Get(), defaultFlag);
}

// The helpers' false results are ignored on purpose of the contract that a value without curves or
// deltas keeps its slot's contents, so the caller has to fill the three arrays beforehand if it
// reads every slot.
void ClipStartStopReferenceValues(const ClipMuscleConstant& constant, const ClipBindingMaps& maps,
                                  const ValueArrayMask& mask, ValueArray& start, ValueArray& stop,
                                  ValueArray& reference)
{
    using namespace ClipValuesDetail;
    for (uint32_t i = 0; i < start.m_PositionCount; ++i)
    {
        if (mask.m_PositionValues[i])
            Vector3StartStopReference(constant, maps.m_PositionMap[i], start.m_PositionValues[i],
                                      stop.m_PositionValues[i], reference.m_PositionValues[i]);
    }
    for (uint32_t i = 0; i < start.m_QuaternionCount; ++i)
    {
        if (mask.m_QuaternionValues[i])
            RotationStartStopReference(constant, maps, i, start.m_QuaternionValues[i], stop.m_QuaternionValues[i],
                                       reference.m_QuaternionValues[i]);
    }
    for (uint32_t i = 0; i < start.m_ScaleCount; ++i)
    {
        if (mask.m_ScaleValues[i])
            Vector3StartStopReference(constant, maps.m_ScaleMap[i], start.m_ScaleValues[i], stop.m_ScaleValues[i],
                                      reference.m_ScaleValues[i]);
    }
    FloatStartStopReference(constant, maps, mask, start, stop, reference);
}

void ClipStartStopReferenceFloatValues(const ClipMuscleConstant& constant, const ClipBindingMaps& maps,
                                       const ValueArrayMask& mask, ValueArray& start, ValueArray& stop,
                                       ValueArray& reference)
{
    ClipValuesDetail::FloatStartStopReference(constant, maps, mask, start, stop, reference);
}

void ClipStartStopReferenceTransform(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex,
                                     const ClipMuscleConstant& constant, const ClipBindingMaps& maps,
                                     const ValueArrayMask* requestMask, xform& start, xform& stop, xform& reference)
{
    using namespace ClipValuesDetail;
    // The -1 test has to come first, since the later operands index the mask and the map with it.
    // Whichever test fails, all three transforms get the same neutral part: zero here, then the
    // identity rotation and scale 1 below, so start and stop show no difference.
    if (positionIndex == -1 || !Requested(requestMask, &ValueArrayMask::m_PositionValues, positionIndex) ||
        !Vector3StartStopReference(constant, maps.m_PositionMap[positionIndex], start.t, stop.t, reference.t))
        start.t = stop.t = reference.t = float4{};
    if (rotationIndex == -1 || !Requested(requestMask, &ValueArrayMask::m_QuaternionValues, rotationIndex) ||
        !RotationStartStopReference(constant, maps, uint32_t(rotationIndex), start.q, stop.q, reference.q))
        start.q = stop.q = reference.q = QuaternionIdentity();
    if (scaleIndex == -1 || !Requested(requestMask, &ValueArrayMask::m_ScaleValues, scaleIndex) ||
        !Vector3StartStopReference(constant, maps.m_ScaleMap[scaleIndex], start.s, stop.s, reference.s))
        start.s = stop.s = reference.s = float4{1, 1, 1, 1};
}

// Reads the root node at two sampled times and at the clip's two ends. The animated flags depend
// on the maps alone, so a root with curves but without stored deltas still counts as animated,
// with neutral start and stop values.
void SampleClipRootTransforms(int32_t positionIndex, int32_t rotationIndex, const ClipMuscleConstant& constant,
                              const float* firstCurves, const float* secondCurves, const ClipBindingMaps& maps,
                              ClipRootTransforms& output)
{
    using namespace ClipValuesDetail;
    xform* all[] = {&output.m_First, &output.m_Second, &output.m_Stop, &output.m_Start};
    const int16_t position = positionIndex != -1 ? maps.m_PositionMap[positionIndex] : int16_t(-1);
    output.m_PositionAnimated = position != -1;
    // Only receives the helpers' third result; it is not passed on.
    float4 reference;
    if (position != -1)
    {
        output.m_First.t = Vector3At(firstCurves, position);
        output.m_Second.t = Vector3At(secondCurves, position);
        if (!Vector3StartStopReference(constant, position, output.m_Start.t, output.m_Stop.t, reference))
            output.m_Start.t = output.m_Stop.t = float4{};
    }
    else
    {
        for (xform* x : all)
            x->t = float4{};
    }
    output.m_RotationAnimated = false;
    if (rotationIndex != -1)
    {
        bool first, second;
        output.m_First.q = RotationFromCurves(firstCurves, maps, uint32_t(rotationIndex), &first);
        output.m_Second.q = RotationFromCurves(secondCurves, maps, uint32_t(rotationIndex), &second);
        // Whether a rotation is mapped depends on the maps and not on the curve values, so first
        // and second agree and one of them is enough.
        output.m_RotationAnimated = first;
        if (first && !RotationStartStopReference(constant, maps, uint32_t(rotationIndex), output.m_Start.q,
                                                 output.m_Stop.q, reference))
            output.m_Start.q = output.m_Stop.q = QuaternionIdentity();
    }
    // Covers both a missing rotation index and an index without curves, in which case all four
    // rotations become the identity.
    if (!output.m_RotationAnimated)
    {
        for (xform* x : all)
            x->q = QuaternionIdentity();
    }
    for (xform* x : all)
        x->s = float4{1, 1, 1, 1};
}

// Parts without a value index come from the default pose, so each visited node ends up complete.
// The skip list marks nodes to leave alone with anything other than -1; those nodes, and the ones
// before firstTransform, keep their present pose.
void ValueArrayToSkeletonPose(uint32_t transformCount, const SkeletonPose& defaultPose, const ValueArray& values,
                              const ValueTransformIndices* indices, SkeletonPose& output, const int32_t* skipList,
                              uint32_t firstTransform)
{
    const xform* defaults = defaultPose.m_X.Get();
    xform* out = output.m_X.Get();
    for (uint32_t i = firstTransform; i < transformCount; ++i)
    {
        if (skipList != nullptr && skipList[i] != -1)
            continue;
        const ValueTransformIndices& index = indices[i];
        out[i].t = index.position != -1 ? values.m_PositionValues[index.position] : defaults[i].t;
        out[i].q = index.rotation != -1 ? values.m_QuaternionValues[index.rotation] : defaults[i].q;
        out[i].s = index.scale != -1 ? values.m_ScaleValues[index.scale] : defaults[i].s;
    }
}

// The reverse copy: parts without a value index are dropped, and value slots that no node refers
// to are not changed.
void SkeletonPoseToValueArray(uint32_t nodeCount, const SkeletonPose& pose, const ValueTransformIndices* indices,
                              ValueArray& values)
{
    const xform* in = pose.m_X.Get();
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        const ValueTransformIndices& index = indices[i];
        if (index.position != -1)
            values.m_PositionValues[index.position] = in[i].t;
        if (index.rotation != -1)
            values.m_QuaternionValues[index.rotation] = in[i].q;
        if (index.scale != -1)
            values.m_ScaleValues[index.scale] = in[i].s;
    }
}

namespace ClipValuesDetail
{
// The avatar node of a root-motion node, -1 when it has none or names no node of the avatar.
int32_t AvatarNodeOf(const AvatarConstant& avatar, uint32_t node, uint32_t avatarNodes)
{
    if (node >= avatar.m_RootMotionSkeletonIndexCount)
        return -1;
    const int32_t index = avatar.m_RootMotionSkeletonIndexArray[node];
    return index >= 0 && static_cast<uint32_t>(index) < avatarNodes ? index : -1;
}

// A null pose, a node of -1 or a node past the pose's end gives the default transform, so callers
// can pass AvatarNodeOf's result unchecked.
xform PoseEntry(const SkeletonPose* pose, int32_t node)
{
    return pose != nullptr && node >= 0 && static_cast<uint32_t>(node) < pose->m_Count
               ? pose->m_X[static_cast<uint32_t>(node)]
               : xform{};
}
} // namespace ClipValuesDetail

// Rewrites the values on the path to the root-motion bone. The bone's global transform is first
// taken under an identity root, then expressed again relative to its parent, which for a generic
// avatar has been moved along with the root. Both poses are scratch space whose contents are
// overwritten. With the bone directly under the root, values at (0, 1, 5) and a root at (0, 0, 5),
// without rotation or scaling, the bone's new local position is (0, 1, 0).
void BakeRootMotionBone(const AvatarConstant& avatar, const ValueTransformIndices* indices, const xform& root,
                        ValueArray& values, SkeletonPose& localPose, SkeletonPose& globalPose)
{
    using namespace ClipValuesDetail;
    const Skeleton* skeleton = avatar.m_RootMotionSkeleton.Get();
    // A skeleton of one node has only the root and no bone to correct; poses that are too small
    // would be indexed past their end.
    if (skeleton == nullptr || skeleton->m_Count < 2 || localPose.m_Count < skeleton->m_Count ||
        globalPose.m_Count < skeleton->m_Count)
        return;
    const uint32_t avatarNodes = avatar.m_AvatarSkeleton.Get() != nullptr ? avatar.m_AvatarSkeleton->m_Count : 0;
    // The bone is the last node of the root-motion skeleton.
    const int32_t bone = static_cast<int32_t>(skeleton->m_Count - 1);
    const auto parentOf = [&](int32_t node)
    {
        const int32_t parent = skeleton->m_Node[static_cast<uint32_t>(node)].m_ParentId;
        // A parent index that is not below its child becomes -1, so the walks up the chain get
        // smaller at each step and must end.
        return parent < node ? parent : -1; // parents precede their children
    };

    // The bone's chain as the values give it, below an identity root.
    localPose.m_X[0] = xform{};
    for (int32_t node = bone; node > 0; node = parentOf(node))
    {
        const int32_t avatarNode = AvatarNodeOf(avatar, static_cast<uint32_t>(node), avatarNodes);
        xform& local = localPose.m_X[static_cast<uint32_t>(node)];
        // Start from the avatar's skeleton pose, so the parts without a value below still have a
        // transform.
        local = PoseEntry(avatar.m_AvatarSkeletonPose.Get(), avatarNode);
        if (avatarNode < 0)
            continue;
        const ValueTransformIndices& index = indices[avatarNode];
        if (index.position != -1)
            local.t = values.m_PositionValues[index.position];
        if (index.rotation != -1)
            local.q = values.m_QuaternionValues[index.rotation];
        if (index.scale != -1)
            local.s = values.m_ScaleValues[index.scale];
    }
    // Has to run before the root is placed in localPose: it fixes the bone's global transform that
    // is preserved further down.
    NodeLocalToGlobal(*skeleton, localPose, globalPose, bone, 0);

    // The root moves; the nodes between rest in the default pose.
    localPose.m_X[0] = root;
    for (uint32_t node = 1; node < static_cast<uint32_t>(bone); ++node)
        localPose.m_X[node] = PoseEntry(avatar.m_DefaultPose.Get(), AvatarNodeOf(avatar, node, avatarNodes));
    const Human* human = avatar.m_Human.Get();
    // An avatar without a human, or with an empty human skeleton, counts as generic. The null
    // tests come first because the last one reads through the pointers.
    const bool generic = human == nullptr || human->m_Skeleton.Get() == nullptr || human->m_Skeleton->m_Count == 0;
    const int32_t boneParent = parentOf(bone);
    // Recomputes globals only as far as the parent, so the bone's own global entry still holds the
    // earlier result. When the condition fails, the parent's entry is also the earlier one, and
    // the moved root has no influence on the bone.
    if (generic && avatar.m_RootMotionBoneIndex > 0 && boneParent >= 0)
        NodeLocalToGlobal(*skeleton, localPose, globalPose, boneParent, 0);
    // Inverse parent times bone: the local transform that puts the bone back at its earlier global
    // place under the parent's current global transform.
    if (boneParent >= 0)
        localPose.m_X[static_cast<uint32_t>(bone)] = XformInverseCompose(
            globalPose.m_X[static_cast<uint32_t>(boneParent)], globalPose.m_X[static_cast<uint32_t>(bone)]);
    localPose.m_X[0] = xform{};

    // Node 0 is left out, so the root's own motion is not written into the values. Only parts that
    // have a value index can be stored; the others are dropped.
    for (int32_t node = bone; node > 0; node = parentOf(node))
    {
        const int32_t avatarNode = AvatarNodeOf(avatar, static_cast<uint32_t>(node), avatarNodes);
        if (avatarNode < 0)
            continue;
        const ValueTransformIndices& index = indices[avatarNode];
        const xform& local = localPose.m_X[static_cast<uint32_t>(node)];
        if (index.position != -1)
            values.m_PositionValues[index.position] = local.t;
        if (index.rotation != -1)
            values.m_QuaternionValues[index.rotation] = local.q;
        if (index.scale != -1)
            values.m_ScaleValues[index.scale] = local.s;
    }
}
} // namespace kinetra
