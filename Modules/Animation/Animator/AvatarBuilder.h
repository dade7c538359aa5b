#pragma once
// Builds an avatar constant at run time for a hierarchy that the avatar's stored constant does not
// fit: the human description is checked against the hierarchy (the first problem found is reported),
// then the avatar skeleton and its poses are made and, for a humanoid, the human skeleton, its Human
// record, the hands and the modified joint limits. Main thread: it reads the live hierarchy.
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Avatar;
class GameObject;
class Transform;
struct HumanDescription;

namespace kinetra
{
struct AvatarConstant;
}

// One collected transform, in depth-first order from the root.
struct AvatarTransformEntry
{
    core::string name{kMemTempAlloc};
    core::string path{kMemTempAlloc}; // relative to the root, empty for the root
    uint32_t pathHash = 0;
    Transform* transform = nullptr;
};
using AvatarTransformList = dynamic_array<AvatarTransformEntry>;

enum class AvatarBuildKind : int32_t
{
    kGeneric = 0,
    kHumanoid = 1,
};

// The 55 human bone names: the 25 body bones, then the left and the right hand's 15 finger bones.
const core::string& AvatarHumanBoneName(uint32_t bone);
inline constexpr uint32_t kAvatarHumanBoneNameCount = 55;

// A new constant owned by the caller, or null after logging the problem (the root as context).
kinetra::AvatarConstant* BuildAvatarConstantForHierarchy(const Avatar* avatar, GameObject& root,
                                                         kinetra::RuntimeBaseAllocator& allocator);
bool ValidateHumanDescription(const HumanDescription& description, core::string& message, bool requireHumanBone);
bool CollectAvatarHierarchy(Transform& root, const HumanDescription& description, AvatarBuildKind kind,
                            bool onlySkeletonBones, AvatarTransformList& skeleton, core::string& message);
kinetra::AvatarConstant* BuildAvatarConstant(const AvatarTransformList& skeleton, Transform& root,
                                             const HumanDescription& description, bool humanoid,
                                             kinetra::RuntimeBaseAllocator& allocator);
