#pragma once
// Whole-pose arithmetic on human poses: initialisation, copies (whole, muscles only, under a mask),
// composition and difference of poses, weighting, mirroring, the weighted blend with rotation-sign
// alignment and its finishing step, and the masked interpolation and additive blend of the layer
// mixer. Free functions on caller-owned records; the destination may be the first source (every
// element is read before it is written). No allocation, no failure; any thread.
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/Controller.h"

#include <cstdint>

namespace kinetra
{
// Bits of a HumanPoseMask.
inline constexpr uint32_t kMaskRootBit = 0;
inline constexpr uint32_t kMaskFirstMuscleBit = 1;
inline constexpr uint32_t kMaskFirstGoalBit = 56;
inline constexpr uint32_t kMaskLeftHandBit = 60;
inline constexpr uint32_t kMaskRightHandBit = 61;
inline constexpr uint32_t kMaskFirstTranslationBit = 62;

// Goals by number: the order of HumanPose::m_GoalArray.
enum class HumanGoalIndex : uint32_t
{
    kLeftFoot = 0,
    kRightFoot = 1,
    kLeftHand = 2,
    kRightHand = 3,
};

// All 83 bits.
HumanPoseMask FullHumanPoseMask();
bool IsFullHumanPoseMask(const HumanPoseMask& mask);
bool MaskHasLeftFootGoal(const HumanPoseMask& mask);
bool MaskHasRightFootGoal(const HumanPoseMask& mask);

void InitHumanPose(HumanPose& pose);
// Values back to rest; goal weights and hints, the hands' grab transforms and extras stay.
void ResetHumanPose(HumanPose& pose);
// An accumulator: zero rotations (not the identity), unit scales, zero values; weights untouched.
void ClearHumanPoseForBlend(HumanPose& pose);
// Muscles, finger values and translations; unless musclesOnly also the root, look-at and whole goals.
void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly = false);
// Masked parts copied, the others reset; the full mask is a whole copy.
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
// base followed by delta.
void AddHumanPose(HumanPose& destination, const HumanPose& base, const HumanPose& delta);
// pose relative to reference (scales become 1).
void SubtractHumanPose(HumanPose& destination, const HumanPose& pose, const HumanPose& reference);
void ScaleHumanPose(HumanPose& destination, const HumanPose& source, float weight);
// Left and right exchanged; the look-at target stays.
void MirrorHumanPose(HumanPose& pose);
// accumulator += weight x pose, each rotation sign-aligned with the accumulator's.
void AccumulateHumanPose(HumanPose& accumulator, const HumanPose& pose, float weight);
// The weight no input supplied (1 - weightSum, at least 0) pulls each rotation toward identity.
void FinishHumanPoseBlend(HumanPose& accumulator, float weightSum);
void ResetHumanPoseOutsideMask(HumanPose& pose, const HumanPoseMask& mask);
// Masked parts moved toward other by weight; weight 1 or more copies, 0 or less does nothing.
void LerpHumanPoseMasked(HumanPose& pose, const HumanPose& other, const HumanPoseMask& mask, float weight);
// other x weight on top of pose, for the masked parts.
void AddHumanPoseMasked(HumanPose& pose, const HumanPose& other, const HumanPoseMask& mask, float weight);
} // namespace kinetra
