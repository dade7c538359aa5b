#pragma once
// Skeletons and their poses at run time: building and releasing them in a kinetra allocator, finding
// and mapping nodes by ID, copying poses between skeletons, converting transforms from local
// (relative to the parent) to global (relative to the skeleton's root space) and back over a whole
// pose, one chain or rotations only, and turning a pose into affine matrices. A node's parent
// precedes it in the skeleton; -1 is no parent (a parent index that does not precede its node is
// taken as none, so bad data cannot loop) and -1 is the absent node in every map. Free functions over
// caller-owned records; nothing keeps state between calls, so any thread may call them on poses it
// owns.
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Float4.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/Serialize/Blobification/OffsetPtr.h"

#include <cstdint>

namespace kinetra
{
struct SkeletonMask;
struct SkeletonMaskElement;

// An affine transform as four columns: 0 to 2 the rotation-and-scale axes (fourth lanes 0), 3 the
// translation.
struct affineX
{
    float4 m_Col0{1, 0, 0, 0};
    float4 m_Col1{0, 1, 0, 0};
    float4 m_Col2{0, 0, 1, 0};
    float4 m_Col3{0, 0, 0, 0};
};

// A pose as matrices: element i belongs to node i of its skeleton.
struct SkeletonMatrixPose
{
    uint32_t m_Count = 0;
    OffsetPtr<affineX> m_X;
};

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

// --- building and releasing (the allocator last; a count of 0 leaves that array null) ---
// Nodes (-1, -1), IDs 0 and default axes.
Skeleton* BuildSkeleton(uint32_t nodeCount, uint32_t axesCount, RuntimeBaseAllocator& allocator);
// Null does nothing; the arrays go first, the header last.
void ReleaseSkeleton(Skeleton* skeleton, RuntimeBaseAllocator& allocator);
// Node count, nodes, IDs, axes count and axes into a destination built at least as large (a smaller
// destination takes what fits and keeps its counts).
void CopySkeletonData(const Skeleton& source, Skeleton& destination);
// One identity transform per node.
SkeletonPose* BuildSkeletonPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator);
// The same by element count (a pose read or built before its skeleton).
SkeletonPose* BuildSkeletonPose(uint32_t count, RuntimeBaseAllocator& allocator);
void ReleaseSkeletonPose(SkeletonPose* pose, RuntimeBaseAllocator& allocator);
// One identity matrix per node.
SkeletonMatrixPose* BuildMatrixPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator);
void ReleaseMatrixPose(SkeletonMatrixPose* pose, RuntimeBaseAllocator& allocator);
// The element storage zeroed, then count elements copied from elements (which may be null for none).
SkeletonMask* BuildSkeletonMask(uint32_t count, const SkeletonMaskElement* elements, RuntimeBaseAllocator& allocator);
void ReleaseSkeletonMask(SkeletonMask* mask, RuntimeBaseAllocator& allocator);

// --- nodes ---
// The first node with the ID, or -1.
int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id);
// map[i] (one per source node): the first destination node with source node i's ID, or -1.
void MapSkeletonNodes(int32_t* map, const Skeleton& source, const Skeleton& destination);
// inverse (one per destination node): -1, then inverse[map[i]] = i for every mapped source node i.
void InvertNodeMap(int32_t* inverse, const int32_t* map, const Skeleton& source, const Skeleton& destination);

// --- copying poses ---
// The first min(counts) transforms.
void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination);
// For i below count: destination[map[i]] = source[i] where map[i] is not -1.
void CopySkeletonPoseByMap(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* map);
// Each source node's transform to the first destination node of the same ID; unmatched nodes stay.
void CopySkeletonPoseById(const Skeleton& sourceSkeleton, const SkeletonPose& source,
                          const Skeleton& destinationSkeleton, SkeletonPose& destination);

// --- local and global ---
// The whole pose; global may be local itself.
void PoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void MatrixPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global);
// The whole pose; local and global are different poses.
void PoseGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local);
// One node's global transform, its ancestors' first up to and including the stop node (stop =
// node: that node alone, from its parent's current global transform; a root is its own local).
void NodeLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node,
                       int32_t stop);
// The node's local transform and its ancestors' up to and including the stop node.
void ChainGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node,
                        int32_t stop);
// The same two walks over rotations only, each step normalised.
void NodeRotationLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node,
                               int32_t stop);
void ChainRotationGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                int32_t node, int32_t stop);
// The node's global rotation from the local pose, each ancestor's negative scale axes folded in (a
// mirrored parent flips the two rotation components across its mirrored axis); not normalised.
float4 NodeGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);

// The first min(counts) elements: the rotation matrix of q with its columns scaled by s, and t.
void PoseToMatrices(const SkeletonPose& pose, SkeletonMatrixPose& matrices);
} // namespace kinetra
