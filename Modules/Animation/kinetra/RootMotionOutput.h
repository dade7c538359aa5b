#pragma once
// The root motion of one evaluation step: how far and how much the character's root moved and
// turned, where the feet stand and how fast they moved; and the operations with which mixers, layers
// and the animator combine such records (clear, copy, weighted add and normalise, pairwise blend) and
// read velocities from them. Three masked groups: the root, the left foot and the right foot; a
// non-human record has only the root. Free functions on caller-owned records; any thread.
#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/Animation/kinetra/Float4.h"

namespace kinetra
{
struct alignas(16) RootMotionOutput
{
    float deltaTime = 0;
    float4 deltaPosition;
    float4 deltaRotation = QuaternionIdentity();
    float gravityWeight = 0;
    xform leftFootX;
    xform rightFootX;
    xform leftFootDeltaX;
    xform rightFootDeltaX;
    // For motion derived from root curves, 0 when the clip keeps its XZ motion in the pose.
    float motionWeightXZ = 0;
    float leftFootSpeedT = 0;
    float leftFootSpeedQ = 0;
    float rightFootSpeedT = 0;
    float rightFootSpeedQ = 0;
    xform motionX;
};

// Identity transforms and rotation, zero translation, time, gravity weight, XZ weight and speeds.
void InitRootMotionOutput(RootMotionOutput& record);
// The same, keeping the gravity weight and the XZ weight.
void ResetRootMotionOutput(RootMotionOutput& record);
// An accumulator: zero translations and rotations (not the identity), unit scales, zero weights.
void ClearRootMotionOutput(RootMotionOutput& record, bool human);
void CopyRootMotionOutput(RootMotionOutput& destination, const RootMotionOutput& source, bool human,
                          const HumanPoseMask& mask);
// Adds weight x source, rotations sign-aligned to the accumulator's; foot speeds take the maximum.
void AddWeightedRootMotionOutput(RootMotionOutput& accumulator, const RootMotionOutput& source, bool human,
                                 const HumanPoseMask& mask, float weight);
// Fills the missing weight (1 - *weightSum) with the identity rotation and normalises the rotations;
// the gravity and XZ weights are divided by a positive sum, translations and speeds are not.
void NormalizeRootMotionOutput(RootMotionOutput& accumulator, bool human, const HumanPoseMask& mask,
                               const float* weightSum);
// a toward b by weight; a weight of 1 or more (or NaN) copies b.
void BlendRootMotionOutput(RootMotionOutput& a, const RootMotionOutput& b, bool human, const HumanPoseMask& mask,
                           float weight);

inline float4 GetDeltaPosition(const RootMotionOutput& record)
{
    return record.deltaPosition;
}
inline float4 GetDeltaRotation(const RootMotionOutput& record)
{
    return record.deltaRotation;
}
xform GetDeltaX(const RootMotionOutput& record);
inline void SetDeltaPosition(RootMotionOutput& record, const float4& position)
{
    record.deltaPosition = position;
}
void SetDeltaX(RootMotionOutput& record, const xform& x);
// Per second over deltaTime; 0 when deltaTime is 0.
float4 GetAverageVelocity(const RootMotionOutput& record);
// The rotation vector of the delta rotation per second (half angle in [0, pi/2]); 0 when deltaTime is 0.
float4 GetAverageAngularVelocity(const RootMotionOutput& record);
} // namespace kinetra
