#pragma once
// Compiles curves into a clip constant's streamed part: every curve becomes cubic segment keys (a
// constant key holding its first value before it, one key per segment, a constant key holding its
// last value after it), which Build sorts by time and curve index into frames of equal time ending
// with the +infinity frame. The builder and its keys live in temporary memory for one compilation;
// only the written words come from the caller's allocator. One thread at a time.
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace kinetra
{
// One segment of one curve from time on: value(u) = ((a u + b) u + c) u + d with u = t - time.
struct StreamedBuilderKey
{
    float time = 0;
    int32_t curveIndex = 0;
    float coefficients[4] = {};
};

class StreamedClipBuilder
{
public:
    // In temporary memory, with room for expectedKeyCount keys.
    static StreamedClipBuilder* Create(uint32_t curveCount, uint32_t expectedKeyCount);
    // Null is ignored.
    static void Destroy(StreamedClipBuilder* builder);
    explicit StreamedClipBuilder(uint32_t curveCount) : m_CurveCount(curveCount) {}

    // Curves with at least one key; a 3-component curve takes curves first .. first + 2, a rotation
    // curve first .. first + 3.
    void AddFloatCurve(int32_t curveIndex, const AnimationCurveTpl<float>& curve);
    void AddVector3Curve(int32_t firstCurveIndex, const AnimationCurveTpl<Vector3f>& curve);
    void AddQuaternionCurve(int32_t firstCurveIndex, const AnimationCurveTpl<Quaternionf>& curve);
    // One constant key per key, holding the key's value; key 0 holds from the first time on,
    // whatever time it names.
    void AddReferenceCurve(int32_t curveIndex, const float* times, const int32_t* values, uint32_t keyCount);

    // Writes the frames into out (its words from allocator) and its curve count.
    void Build(StreamedClip& out, RuntimeBaseAllocator& allocator);

    const dynamic_array<StreamedBuilderKey>& GetKeys() const { return m_Keys; }

private:
    template <class T> void AddCurve(int32_t firstCurveIndex, const AnimationCurveTpl<T>& curve);
    void AddConstantKey(float time, int32_t curveIndex, float value);

    dynamic_array<StreamedBuilderKey> m_Keys{kMemTempAlloc};
    uint32_t m_CurveCount = 0;
};

// Writes a clip constant's dense part: every curve sampled at a fixed rate from the begin time, a
// frame of all curves' values after another. One thread at a time.
namespace DenseClipBuilder
{
// The frame count for the span at rate (at least 2), and a zeroed sample array from allocator.
void Setup(DenseClip& out, uint32_t curveCount, RuntimeBaseAllocator& allocator, float beginTime, float endTime,
           float sampleRate);
// The frame count Setup gives.
int32_t FrameCount(float beginTime, float endTime, float sampleRate);
void SampleFloatCurve(DenseClip& out, uint32_t curveIndex, const AnimationCurveTpl<float>& curve);
void SampleVector3Curve(DenseClip& out, uint32_t firstCurveIndex, const AnimationCurveTpl<Vector3f>& curve);
void SampleQuaternionCurve(DenseClip& out, uint32_t firstCurveIndex, const AnimationCurveTpl<Quaternionf>& curve);
} // namespace DenseClipBuilder
} // namespace kinetra
