#include "Modules/Animation/kinetra/SkeletonPose.h"

#include <cmath>

namespace kinetra
{
namespace SkeletonPoseDetail
{
inline float4 Cross(const float4& a, const float4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

inline float SafeReciprocal(float value)
{
    return std::fabs(value) < 1e-9f ? 0.0f : 1.0f / value;
}

inline int32_t ParentOf(const Skeleton& skeleton, int32_t node)
{
    return skeleton.m_Node[static_cast<uint32_t>(node)].m_ParentId;
}
} // namespace SkeletonPoseDetail

using namespace SkeletonPoseDetail;

float4 QuaternionRotate(const float4& q, const float4& v)
{
    // v + 2w (u x v) + 2 u x (u x v), u the vector part of q.
    const float4 u{q.x, q.y, q.z, 0};
    const float4 uv = Cross(u, v);
    const float4 uuv = Cross(u, uv);
    const float4 turned = v + 2.0f * (q.w * uv + uuv);
    return {turned.x, turned.y, turned.z, v.w};
}

xform XformCompose(const xform& parent, const xform& local)
{
    xform result;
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
    result.t = ComponentMultiply(inverseScale, QuaternionRotate(Conjugate(parent.q), global.t - parent.t));
    result.t.w = 0;
    result.q = QuaternionMultiply(Conjugate(parent.q), global.q);
    result.s = ComponentMultiply(global.s, inverseScale);
    return result;
}

void PoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    if (skeleton.m_Count == 0)
        return;
    global.m_X[0] = local.m_X[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const int32_t parent = ParentOf(skeleton, static_cast<int32_t>(i));
        global.m_X[i] = parent < 0 || static_cast<uint32_t>(parent) >= i
                            ? local.m_X[i]
                            : XformCompose(global.m_X[static_cast<uint32_t>(parent)], local.m_X[i]);
    }
}

void PoseGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local)
{
    if (skeleton.m_Count == 0)
        return;
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const int32_t parent = ParentOf(skeleton, static_cast<int32_t>(i));
        local.m_X[i] = parent < 0 || static_cast<uint32_t>(parent) >= i
                           ? global.m_X[i]
                           : XformInverseCompose(global.m_X[static_cast<uint32_t>(parent)], global.m_X[i]);
    }
    local.m_X[0] = global.m_X[0];
}

void NodeLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node,
                       int32_t stop)
{
    const uint32_t index = static_cast<uint32_t>(node);
    const int32_t parent = ParentOf(skeleton, node);
    if (parent < 0 || parent >= node) // parents precede their children: anything else is a root
    {
        global.m_X[index] = local.m_X[index];
        return;
    }
    if (node != stop)
        NodeLocalToGlobal(skeleton, local, global, parent, stop);
    global.m_X[index] = XformCompose(global.m_X[static_cast<uint32_t>(parent)], local.m_X[index]);
}

void ChainGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node,
                        int32_t stop)
{
    for (int32_t at = node; at >= 0;)
    {
        const int32_t parent = ParentOf(skeleton, at);
        const uint32_t index = static_cast<uint32_t>(at);
        if (parent < 0 || parent >= at)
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
} // namespace kinetra
