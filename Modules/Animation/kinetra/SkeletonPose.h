#pragma once
// Transforms of a skeleton's nodes from local (relative to the parent) to global (relative to the
// skeleton's root space) and back. A node's parent precedes it in the skeleton; -1 is no parent
// (a parent index that does not precede its node is taken as none, so bad data cannot loop).
// Free functions over caller-owned poses of the skeleton's node count; nothing allocates.
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Float4.h"

#include <cstdint>

namespace kinetra
{
// Lane by lane.
inline float4 ComponentMultiply(const float4& a, const float4& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

// v turned by the unit quaternion q (the fourth lane of v is kept).
float4 QuaternionRotate(const float4& q, const float4& v);

// parent o local: t = t_p + rotate(q_p, s_p x t_l), q = q_p * q_l (not renormalised), s = s_p x s_l.
xform XformCompose(const xform& parent, const xform& local);
// The local transform whose composition under parent gives global. A parent scale component below
// 1e-9 in magnitude gives 0 for that axis rather than an infinity.
xform XformInverseCompose(const xform& parent, const xform& global);

// The whole pose; global may be local itself.
void PoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
// The whole pose; local and global are different poses.
void PoseGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local);
// One node's global transform, its ancestors' first up to and including the stop node (stop =
// node: that node alone, from its parent's current global transform; a root is its own local).
void NodeLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node,
                       int32_t stop);
// The node's local transform and its ancestors' up to and including the stop node.
void ChainGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node,
                        int32_t stop);
} // namespace kinetra
