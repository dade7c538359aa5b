#pragma once
// The human constant and the fixed humanoid tables every humanoid routine indexes by: bone names,
// required bones, parents over the 55 body and finger bones, the bone-to-muscle map, translation
// bones, default masses and axes templates, goal frames. Creation and release of a Human, the mass
// hand-over for missing optional bones, the one-time set-up of its root, scale, local pose and bone
// axes, and the centre of mass and body orientation of a global pose. Tables are constant and the
// routines pure: set-up runs on the thread building the avatar, the rest on any job.
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Float4.h"
#include "Modules/Animation/kinetra/Human/Axes.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"

#include <cstdint>

namespace kinetra
{
// Body bones 0 to 24, then the fingers of the left hand (25 to 39) and of the right (40 to 54).
inline constexpr uint32_t kHumanAndFingerBoneCount = kHumanBoneCount + 2 * kHandBoneCount;
inline constexpr uint32_t kRequiredHumanBones = 0xFC8FFu;
inline constexpr uint32_t kBoneMuscleSlots = 3;


bool IsRequiredHumanBone(uint32_t bone);
const char* HumanBoneName(uint32_t bone);
const char* MuscleName(uint32_t muscle);
// -1 outside 0 to 20.
int32_t TranslationDoFBone(uint32_t translation);
// -1 for the hips and outside 0 to 54.
int32_t HumanBoneParent(uint32_t bone);
// The muscles (a, b, c) of a body bone, -1 for none; its muscle triple is (c, b, a).
int32_t BoneMuscle(uint32_t bone, uint32_t slot);
float HumanBoneDefaultMass(uint32_t bone);
const BoneAxesTemplate& HumanBoneAxesTemplate(uint32_t bone);
float4 GoalFrameRotation(uint32_t goal);

// The node of a bone, -1 when the bone is missing.
inline int32_t HumanNode(const Human& human, HumanBone bone)
{
    return human.m_HumanBoneIndex[static_cast<uint32_t>(bone)];
}
inline bool HasHumanBone(const Human& human, HumanBone bone)
{
    return HumanNode(human, bone) >= 0;
}

// Skeleton and set-up pose present, every required bone mapped, every mapped node (hands included)
// inside the skeleton: what the per-frame routines need before they index by bone. A stored avatar
// may break any of it.
bool IsUsableHuman(const Human& human);

void InitHuman(Human& human);
// A Human holding the two records (null stores null), no bones, not set up.
Human* BuildHuman(Skeleton* skeleton, SkeletonPose* skeletonPose, RuntimeBaseAllocator& allocator);
// Null does nothing; the skeleton, pose and hands go with it.
void ReleaseHuman(Human* human, RuntimeBaseAllocator& allocator);
// Missing optional bones hand their mass to the nearest present neighbour.
void MoveMassOfMissingBones(Human& human);
// Root, scale, local pose and body bone axes from the global pose of the human skeleton.
void SetupHuman(Human& human, const SkeletonPose& globalPose);
float4 HumanMassCentre(const Human& human, const SkeletonPose& globalPose);
// The body frame of the pose relative to m_RootX.
float4 HumanBodyOrientation(const Human& human, const SkeletonPose& globalPose);
// Writes out[bone]: the bone's default mass plus its descendants'; returns it.
float BoneSubtreeMass(uint32_t bone, float* out);
} // namespace kinetra
