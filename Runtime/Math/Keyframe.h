#pragma once
// One key of an animation curve: a value at a time with the slopes arriving and leaving, and
// optional tangent weights that turn the segment into a weighted Bezier. The layout is the
// serialized one (seven 4-byte fields for a float key), so keys are copied as plain memory.
#include "Runtime/Math/CurveValueTraits.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

#include <cstdint>

// Bits of weightedMode.
constexpr int32_t kWeightedModeNone = 0;
constexpr int32_t kWeightedModeIn = 1;   // inWeight is used
constexpr int32_t kWeightedModeOut = 2;  // outWeight is used
constexpr int32_t kWeightedModeBoth = 3;

// The weight of an unweighted tangent: a third of the segment, which makes the Bezier of a
// weighted segment coincide with the Hermite segment.
constexpr float kDefaultTangentWeight = 1.0f / 3.0f;

template <class T>
struct KeyframeTpl
{
    using Traits = CurveValueTraits<T>;

    float time = 0.0f;
    T value = Traits::Splat(0.0f);
    T inSlope = Traits::Splat(0.0f);
    T outSlope = Traits::Splat(0.0f);
    int32_t weightedMode = kWeightedModeNone;
    T inWeight = Traits::Splat(kDefaultTangentWeight);
    T outWeight = Traits::Splat(kDefaultTangentWeight);

    constexpr KeyframeTpl() = default;
    constexpr KeyframeTpl(float inTime, const T& inValue) : time(inTime), value(inValue) {}

    friend bool operator==(const KeyframeTpl& a, const KeyframeTpl& b)
    {
        return a.time == b.time && a.value == b.value && a.inSlope == b.inSlope && a.outSlope == b.outSlope &&
               a.inWeight == b.inWeight && a.outWeight == b.outWeight && a.weightedMode == b.weightedMode;
    }
};

using Keyframe = KeyframeTpl<float>;
using KeyframeVector3 = KeyframeTpl<Vector3f>;
using KeyframeQuaternion = KeyframeTpl<Quaternionf>;

static_assert(sizeof(Keyframe) == 28, "serialized float key is seven 4-byte fields");
static_assert(sizeof(KeyframeVector3) == 68, "serialized vector key layout");
static_assert(sizeof(KeyframeQuaternion) == 88, "serialized quaternion key layout");
