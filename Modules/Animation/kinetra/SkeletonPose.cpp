/*
 * Converts skeleton poses between local and global space, as xforms or as matrices, and builds,
 * releases, copies and maps the skeletons, poses and masks involved. XformCompose and
 * XformInverseCompose do the step for one node; the pose functions apply them to a whole skeleton,
 * while the node and chain functions handle just the path from one node up to a stop node. They
 * rest on one rule, enforced through PrecedingParent: a parent counts only if its index is lower
 * than its child's. Nodes are matched between skeletons by id, through FindSkeletonNode.
 */
#include "Modules/Animation/kinetra/SkeletonPose.h"

#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kinetra
{
namespace SkeletonPoseDetail
{
inline float4 Cross(const float4& a, const float4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

// A scale component smaller than 1e-9 in size yields 0, so a collapsed axis gives a zero local
// value in XformInverseCompose instead of infinity or NaN.
inline float SafeReciprocal(float value)
{
    return std::fabs(value) < 1e-9f ? 0.0f : 1.0f / value;
}

inline int32_t ParentOf(const Skeleton& skeleton, int32_t node)
{
    return skeleton.m_Node[static_cast<uint32_t>(node)].m_ParentId;
}

// The parent of a node as the passes use it: -1 for a root and for a parent that does not precede it.
inline int32_t PrecedingParent(const Skeleton& skeleton, int32_t node)
{
    // Dropping a parent that is not lower than the node keeps the ascending passes from reading an
    // unfinished result, and it makes each climb toward the root end, since the index falls at
    // every step.
    const int32_t parent = ParentOf(skeleton, node);
    return parent < 0 || parent >= node ? -1 : parent;
}

inline uint32_t Smaller(uint32_t a, uint32_t b)
{
    return a < b ? a : b;
}

// Applies only the three axis columns and ignores v.w; translation has to be added separately, as
// MatrixPoseLocalToGlobal does for its last column.
inline float4 Combine(const affineX& m, const float4& v)
{
    return {m.m_Col0.x * v.x + m.m_Col1.x * v.y + m.m_Col2.x * v.z,
            m.m_Col0.y * v.x + m.m_Col1.y * v.y + m.m_Col2.y * v.z,
            m.m_Col0.z * v.x + m.m_Col1.z * v.y + m.m_Col2.z * v.z,
            m.m_Col0.w * v.x + m.m_Col1.w * v.y + m.m_Col2.w * v.z};
}
} // namespace SkeletonPoseDetail

using namespace SkeletonPoseDetail;

float4 QuaternionRotate(const float4& q, const float4& v)
{
    // v + 2w (u x v) + 2 u x (u x v), u the vector part of q.
    const float4 u{q.x, q.y, q.z, 0};
    // Holds for a unit q. A quarter turn about z, q = (0, 0, 0.7071, 0.7071), applied to (1, 0, 0)
    // gives uv = (0, 0.7071, 0) and uuv = (-0.5, 0, 0), hence (1, 0, 0) + 2 * (-0.5, 0.5, 0) = (0,
    // 1, 0).
    const float4 uv = Cross(u, v);
    const float4 uuv = Cross(u, uv);
    const float4 turned = v + 2.0f * (q.w * uv + uuv);
    return {turned.x, turned.y, turned.z, v.w};
}

xform XformCompose(const xform& parent, const xform& local)
{
    xform result;
    // Scale first, then turn, then shift: an unrotated parent at x = 1 with scale 2 puts a child
    // at local x = 3 to 1 + 2 * 3 = 7.
    result.t = parent.t + QuaternionRotate(parent.q, ComponentMultiply(parent.s, local.t));
    result.t.w = 0;
    result.q = QuaternionMultiply(parent.q, local.q);
    result.s = ComponentMultiply(parent.s, local.s);
    return result;
}

xform XformInverseCompose(const xform& parent, const xform& global)
{
    const float4 inverseScale{SafeReciprocal(parent.s.x), SafeReciprocal(parent.s.y), SafeReciprocal(parent.s.z),
                              SafeReciprocal(parent.s.w)};
    xform result;
    // Undoes the steps of XformCompose in reverse order: global x = 7 less the parent's 1 gives 6,
    // and divided by scale 2 gives 3. The conjugate equals the inverse only for a unit parent
    // rotation.
    result.t = ComponentMultiply(inverseScale, QuaternionRotate(Conjugate(parent.q), global.t - parent.t));
    result.t.w = 0;
    result.q = QuaternionMultiply(Conjugate(parent.q), global.q);
    result.s = ComponentMultiply(global.s, inverseScale);
    return result;
}

Skeleton* BuildSkeleton(uint32_t nodeCount, uint32_t axesCount, RuntimeBaseAllocator& allocator)
{
    Skeleton* skeleton = memory::NewRecord<Skeleton>(allocator);
    skeleton->m_Count = nodeCount;
    skeleton->m_Node.Set(memory::NewFilledArray(allocator, nodeCount, Node{}, 4));
    skeleton->m_ID.Set(memory::NewFilledArray<uint32_t>(allocator, nodeCount, 0, 4));
    skeleton->m_AxesCount = axesCount;
    skeleton->m_AxesArray.Set(memory::NewFilledArray(allocator, axesCount, Axes{}, 16));
    return skeleton;
}

void ReleaseSkeleton(Skeleton* skeleton, RuntimeBaseAllocator& allocator)
{
    if (skeleton == nullptr)
        return;
    // The arrays go first, because their addresses are read from the record that is freed last.
    allocator.Deallocate(skeleton->m_Node.Get());
    allocator.Deallocate(skeleton->m_ID.Get());
    allocator.Deallocate(skeleton->m_AxesArray.Get());
    allocator.Deallocate(skeleton);
}

void CopySkeletonData(const Skeleton& source, Skeleton& destination)
{
    const uint32_t nodes = Smaller(source.m_Count, destination.m_Count);
    for (uint32_t i = 0; i < nodes; ++i)
    {
        destination.m_Node[i] = source.m_Node[i];
        destination.m_ID[i] = source.m_ID[i];
    }
    // The destination never grows; its count drops to the smaller of the two. Copying a 6 node
    // skeleton into one of 10 leaves it at 6, and a later copy from 10 nodes then transfers only
    // 6.
    destination.m_Count = nodes;
    const uint32_t axes = Smaller(source.m_AxesCount, destination.m_AxesCount);
    const Axes* from = source.m_AxesArray.Get();
    Axes* to = destination.m_AxesArray.Get();
    if (from != nullptr && to != nullptr)
        std::copy(from, from + axes, to);
    destination.m_AxesCount = axes;
}

SkeletonPose* BuildSkeletonPose(uint32_t count, RuntimeBaseAllocator& allocator)
{
    SkeletonPose* pose = memory::NewRecord<SkeletonPose>(allocator);
    pose->m_Count = count;
    pose->m_X.Set(memory::NewFilledArray(allocator, count, xform{}, 16));
    return pose;
}

SkeletonPose* BuildSkeletonPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator)
{
    return BuildSkeletonPose(skeleton.m_Count, allocator);
}

void ReleaseSkeletonPose(SkeletonPose* pose, RuntimeBaseAllocator& allocator)
{
    if (pose == nullptr)
        return;
    allocator.Deallocate(pose->m_X.Get());
    allocator.Deallocate(pose);
}

SkeletonMatrixPose* BuildMatrixPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator)
{
    SkeletonMatrixPose* pose = memory::NewRecord<SkeletonMatrixPose>(allocator);
    pose->m_Count = skeleton.m_Count;
    pose->m_X.Set(memory::NewFilledArray(allocator, skeleton.m_Count, affineX{}, 16));
    return pose;
}

void ReleaseMatrixPose(SkeletonMatrixPose* pose, RuntimeBaseAllocator& allocator)
{
    if (pose == nullptr)
        return;
    allocator.Deallocate(pose->m_X.Get());
    allocator.Deallocate(pose);
}

// The elements are copied, so the caller keeps its own array; passing null leaves a mask of zeroed
// elements.
SkeletonMask* BuildSkeletonMask(uint32_t count, const SkeletonMaskElement* elements, RuntimeBaseAllocator& allocator)
{
    SkeletonMask* mask = memory::NewRecord<SkeletonMask>(allocator);
    mask->m_Count = count;
    SkeletonMaskElement* stored = memory::NewZeroedArray<SkeletonMaskElement>(allocator, count, 4);
    if (stored != nullptr && elements != nullptr)
        memcpy(stored, elements, sizeof(SkeletonMaskElement) * count);
    mask->m_Data.Set(stored);
    return mask;
}

void ReleaseSkeletonMask(SkeletonMask* mask, RuntimeBaseAllocator& allocator)
{
    if (mask == nullptr)
        return;
    allocator.Deallocate(mask->m_Data.Get());
    allocator.Deallocate(mask);
}

// A linear search; when ids repeat, the lowest index wins.
int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        if (skeleton.m_ID[i] == id)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The map needs room for one entry per source node. Source ids {10, 20, 30} against destination
// ids {30, 10} give {1, -1, 0}.
void MapSkeletonNodes(int32_t* map, const Skeleton& source, const Skeleton& destination)
{
    for (uint32_t i = 0; i < source.m_Count; ++i)
        map[i] = FindSkeletonNode(destination, source.m_ID[i]);
}

// For the map {1, -1, 0} onto two nodes the inverse is {2, 0}. If two source nodes map to one
// destination node, the later source index is kept.
void InvertNodeMap(int32_t* inverse, const int32_t* map, const Skeleton& source, const Skeleton& destination)
{
    for (uint32_t i = 0; i < destination.m_Count; ++i)
        inverse[i] = -1;
    for (uint32_t i = 0; i < source.m_Count; ++i)
    {
        // An entry naming no destination node is bad data and is left out.
        if (map[i] >= 0 && static_cast<uint32_t>(map[i]) < destination.m_Count)
            inverse[map[i]] = static_cast<int32_t>(i);
    }
}

void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination)
{
    const uint32_t count = Smaller(source.m_Count, destination.m_Count);
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[i] = source.m_X[i];
}

void CopySkeletonPoseByMap(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* map)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // -1 is the only value skipped; other entries are used directly as an index and so must
        // lie inside the destination pose.
        if (map[i] != -1)
            destination.m_X[map[i]] = source.m_X[i];
    }
}

void CopySkeletonPoseById(const Skeleton& sourceSkeleton, const SkeletonPose& source,
                          const Skeleton& destinationSkeleton, SkeletonPose& destination)
{
    const uint32_t count = Smaller(sourceSkeleton.m_Count, source.m_Count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t found = FindSkeletonNode(destinationSkeleton, sourceSkeleton.m_ID[i]);
        // The index comes from the skeleton, and the pose may hold fewer transforms, so it is
        // checked against the pose as well. Destination nodes without a match keep their values.
        if (found >= 0 && static_cast<uint32_t>(found) < destination.m_Count)
            destination.m_X[found] = source.m_X[i];
    }
}

void PoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    if (skeleton.m_Count == 0)
        return;
    global.m_X[0] = local.m_X[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const int32_t parent = PrecedingParent(skeleton, static_cast<int32_t>(i));
        // Ascending order means the parent's global transform is already finished. As local.m_X[i]
        // is read before global.m_X[i] is written, both arguments may be the same pose.
        global.m_X[i] = parent < 0 ? local.m_X[i] : XformCompose(global.m_X[static_cast<uint32_t>(parent)], local.m_X[i]);
    }
}

void MatrixPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global)
{
    if (skeleton.m_Count == 0)
        return;
    global.m_X[0] = local.m_X[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const int32_t parent = PrecedingParent(skeleton, static_cast<int32_t>(i));
        if (parent < 0)
        {
            global.m_X[i] = local.m_X[i];
            continue;
        }
        const affineX p = global.m_X[static_cast<uint32_t>(parent)];
        const affineX l = local.m_X[i];
        affineX& out = global.m_X[i];
        out.m_Col0 = Combine(p, l.m_Col0);
        out.m_Col1 = Combine(p, l.m_Col1);
        out.m_Col2 = Combine(p, l.m_Col2);
        out.m_Col3 = p.m_Col3 + Combine(p, l.m_Col3);
    }
}

void PoseGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local)
{
    if (skeleton.m_Count == 0)
        return;
    // The global pose must be stored apart from the local one: in a shared pose with the chain 0,
    // 1, 2, node 2 would read node 1 after it had already become local.
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const int32_t parent = PrecedingParent(skeleton, static_cast<int32_t>(i));
        local.m_X[i] =
            parent < 0 ? global.m_X[i] : XformInverseCompose(global.m_X[static_cast<uint32_t>(parent)], global.m_X[i]);
    }
    local.m_X[0] = global.m_X[0];
}

void NodeLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node,
                       int32_t stop)
{
    const uint32_t index = static_cast<uint32_t>(node);
    const int32_t parent = PrecedingParent(skeleton, node);
    if (parent < 0)
    {
        global.m_X[index] = local.m_X[index];
        return;
    }
    // The stop node is still recomputed, from a parent global that must already be valid. In a
    // chain 0, 1, 2, 3 with node 3 and stop 2, node 2 is composed from global 1, then node 3 from
    // the new global 2. A stop that is not on the path lets the recursion run to the root.
    if (node != stop)
        NodeLocalToGlobal(skeleton, local, global, parent, stop);
    global.m_X[index] = XformCompose(global.m_X[static_cast<uint32_t>(parent)], local.m_X[index]);
}

void ChainGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node,
                        int32_t stop)
{
    // Climbs child first, so each parent is still global when its child reads it, even if both
    // poses are the same; the stop node is converted too.
    for (int32_t at = node; at >= 0;)
    {
        const int32_t parent = PrecedingParent(skeleton, at);
        const uint32_t index = static_cast<uint32_t>(at);
        if (parent < 0)
        {
            local.m_X[index] = global.m_X[index];
            return;
        }
        local.m_X[index] = XformInverseCompose(global.m_X[static_cast<uint32_t>(parent)], global.m_X[index]);
        if (at == stop)
            return;
        at = parent;
    }
}

void NodeRotationLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node,
                               int32_t stop)
{
    const uint32_t index = static_cast<uint32_t>(node);
    const int32_t parent = PrecedingParent(skeleton, node);
    if (parent < 0)
    {
        global.m_X[index].q = local.m_X[index].q;
        return;
    }
    if (node != stop)
        NodeRotationLocalToGlobal(skeleton, local, global, parent, stop);
    // Normalised at each step so that rounding errors do not build up down the chain. Only q is
    // written; translations and scales in the global pose stay as they were.
    global.m_X[index].q =
        Normalize(QuaternionMultiply(global.m_X[static_cast<uint32_t>(parent)].q, local.m_X[index].q));
}

void ChainRotationGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                int32_t node, int32_t stop)
{
    for (int32_t at = node; at >= 0;)
    {
        const int32_t parent = PrecedingParent(skeleton, at);
        const uint32_t index = static_cast<uint32_t>(at);
        if (parent < 0)
        {
            local.m_X[index].q = global.m_X[index].q;
            return;
        }
        local.m_X[index].q = Normalize(
            QuaternionMultiply(Conjugate(global.m_X[static_cast<uint32_t>(parent)].q), global.m_X[index].q));
        if (at == stop)
            return;
        at = parent;
    }
}

float4 NodeGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    float4 q = local.m_X[static_cast<uint32_t>(node)].q;
    for (int32_t parent = PrecedingParent(skeleton, node); parent >= 0; parent = PrecedingParent(skeleton, parent))
    {
        const xform& p = local.m_X[static_cast<uint32_t>(parent)];
        // A mirrored parent reverses the sense of the child's turn about some axes. With only x
        // negative, y and z change sign; with x and y negative, x and y do; with all three
        // negative, none does. The size of the scale plays no part.
        const bool negativeX = SignBitSet(p.s.x), negativeY = SignBitSet(p.s.y), negativeZ = SignBitSet(p.s.z);
        if (negativeY != negativeZ)
            q.x = -q.x;
        if (negativeX != negativeZ)
            q.y = -q.y;
        if (negativeX != negativeY)
            q.z = -q.z;
        q = QuaternionMultiply(p.q, q);
    }
    return q;
}

void PoseToMatrices(const SkeletonPose& pose, SkeletonMatrixPose& matrices)
{
    const uint32_t count = Smaller(pose.m_Count, matrices.m_Count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const xform& x = pose.m_X[i];
        const float4& q = x.q;
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        affineX& m = matrices.m_X[i];
        // Each column is a turned unit axis times its scale. For a quarter turn about z, zz and wz
        // are 0.5, so with scale 2 the first column is 2 * (0, 1, 0) = (0, 2, 0). The formula
        // assumes a unit quaternion.
        m.m_Col0 = x.s.x * float4{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0};
        m.m_Col1 = x.s.y * float4{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0};
        m.m_Col2 = x.s.z * float4{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0};
        m.m_Col3 = x.t;
    }
}
} // namespace kinetra
