#pragma once
// Where a playing clip stands (clip time with looping, cycle offset, direction and frame snapping)
// and how the character's root moved between the previous and the current playback time. The
// motion comes from the clip's motion curves, else from its body-root curves (the motion derived on
// the fly, with the loop-blend, keep-original, level and orientation settings), else from the
// generic root node the caller samples; loop wraps of any count, mirroring and the two foot goals
// with their speeds are handled. Stateless; allocates nothing; any thread.
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/Float4.h"
#include "Modules/Animation/kinetra/RootMotionOutput.h"

#include <cstdint>

namespace kinetra
{
struct ClipEvaluationInput
{
    // Playback times divided by the clip length; may be negative or above 1.
    float time = 0;
    float prevTime = 0;
    // Its sign gives the direction, its magnitude the step's duration.
    float speed = 1;
    bool mirror = false;
    float cycleOffset = 0;
    // The motion transform includes every whole loop cycle since time 0.
    bool absoluteMotion = false;
    // The motion transform is relative to the clip's start.
    bool removeStartOffset = false;
    // When positive, clip times snap to multiples of 1 / sampleRate.
    float sampleRate = -1;
};

// The generic root node's transforms at the previous, current, stop and start times.
struct GenericRootMotionSample
{
    xform prevX;
    xform curX;
    xform stopX;
    xform startX;
    bool hasPosition = false;
    bool hasRotation = false;
};
void InitGenericRootMotionSample(GenericRootMotionSample& sample);

struct ClipMotionX
{
    xform motionX;
    // The body root in the motion's frame.
    xform rootX;
    xform curMotionX;
    xform stopMotionX;
    xform startMotionX;
    bool hasPosition = false;
    bool hasRotation = false;
};

// Flags of EvaluateClipRootMotion: ignore the humanoid motion and root curves; the loop flag.
inline constexpr uint32_t kClipMotionIgnoreHumanCurves = 1u << 0;
inline constexpr uint32_t kClipMotionLoopShift = 8;
inline constexpr uint32_t kClipMotionLoopMask = 0xFFu << kClipMotionLoopShift;
inline constexpr uint32_t kClipMotionLoop = 1u << kClipMotionLoopShift;

// The yaw part of rotation q, normalise(0, q.y, 0, q.w), or the identity when that has no length.
float4 YawRotation(const float4& q);
// Half of the angle of m_OrientationOffsetY degrees, wrapped into [-pi, pi] and clamped short of
// a quarter turn.
float OrientationOffsetHalfAngle(float degrees);

// The clip time in seconds for normalizedTime; the normalised time and the whole cycles (0 for a
// clip that does not loop) through the pointers. negative: the time runs below 0.
float ComputeClipTime(bool loop, float* outNormalizedTime, float* outCycles, bool negative, float normalizedTime,
                      float startTime, float stopTime, float cycleOffset, float speed, float sampleRate);

// x composed with itself count (>= 0) times; the scale of the result is 1.
xform PowMotionX(const xform& x, int32_t count);
// x carried on by cycles whole loops from start to stop (backward for negative cycles or speed).
xform ComputeLoopMotionX(const xform& x, const xform& start, const xform& stop, int32_t cycles, float speed);
// x offset by dt and dq; then the kept parts come from reference, read after x changed.
void AccumulateMotionOffset(xform& x, const float4& dt, const float4& dq, const xform& reference, bool keepRotation,
                            bool keepY, bool keepXZ);

// The root motion between prevValues and values (the clip's curve values at the input's previous
// and current times) into out, and the motion transforms into clipX. generic may be null.
void EvaluateClipRootMotion(const ClipMuscleConstant& constant, const ClipEvaluationInput& input,
                            const float* prevValues, const float* values, const GenericRootMotionSample* generic,
                            RootMotionOutput& out, ClipMotionX& clipX, bool human, uint32_t flags);
} // namespace kinetra
