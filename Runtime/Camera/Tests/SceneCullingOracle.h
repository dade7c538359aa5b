#pragma once
// The scene-culling tests' plain single-threaded oracle, written from the culling rules rather than
// the code, and the seeded random scene it is compared on (the benchmark measures against both).
#include "Runtime/Camera/SceneCulling.h"

#include <cmath>
#include <random>
#include <vector>

namespace SceneCullingOracle
{
// A box is outside a plane when n.c + d + |n|.e < 0, summed in this order.
inline bool OracleInside(const AABB& box, const Vector4f& p)
{
    const float distance = p.x * box.m_Center.x + p.y * box.m_Center.y + p.z * box.m_Center.z + p.w +
                           std::fabs(p.x) * box.m_Extent.x + std::fabs(p.y) * box.m_Extent.y +
                           std::fabs(p.z) * box.m_Extent.z;
    return distance >= 0.0f;
}

// The single-threaded culling of one list, written from the rules rather than the code.
// Into `visible`, cleared first (its capacity kept).
inline void OracleCullInto(const std::vector<SceneNode>& nodes, const std::vector<AABB>& bounds,
                           const SceneCullingParameters& parameters, std::vector<int32_t>& visible)
{
    visible.clear();
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const SceneNode& node = nodes[i];
        if ((node.flags >> 30) == 3 || (parameters.cullingMask & (1u << (node.layer & 31))) == 0 ||
            node.renderer == nullptr || (node.flags & (1u << 29)) != 0)
            continue;
        bool inside = true;
        for (int p = 0; p < parameters.cullingPlaneCount; ++p)
            inside = inside && OracleInside(bounds[i], parameters.cullingPlanes[p]);
        if (!inside)
            continue;
        const float distance = parameters.layerCullDistances[node.layer & 31];
        if (distance != 0.0f)
        {
            const Vector3f d = bounds[i].m_Center - parameters.position;
            if (d.x * d.x + d.y * d.y + d.z * d.z > distance * distance)
                continue;
        }
        visible.push_back(static_cast<int32_t>(i));
    }
}

inline std::vector<int32_t> OracleCull(const std::vector<SceneNode>& nodes, const std::vector<AABB>& bounds,
                                       const SceneCullingParameters& parameters)
{
    std::vector<int32_t> visible;
    OracleCullInto(nodes, bounds, parameters, visible);
    return visible;
}

struct RandomScene
{
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    SceneCullingParameters parameters;
    RendererCullList list;
};

// A box frustum |x|, |y|, |z| <= 50 around the origin, spherical layer distances on some layers.
inline void MakeRandomScene(RandomScene& scene, size_t count, uint32_t seed, BaseRenderer* renderer)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(-80.0f, 80.0f);
    std::uniform_real_distribution<float> extent(0.0f, 6.0f);
    std::uniform_int_distribution<uint32_t> layer(0, 31);
    std::uniform_int_distribution<int> percent(0, 99);
    scene.nodes.resize(count);
    scene.bounds.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        SceneNode& node = scene.nodes[i];
        node.renderer = percent(random) < 2 ? nullptr : renderer;
        node.layer = layer(random);
        node.flags = static_cast<uint32_t>(percent(random) % 4) << 30;
        if (percent(random) < 5)
            node.flags |= 1u << 29;
        scene.bounds[i] = AABB(Vector3f(position(random), position(random), position(random)),
                               Vector3f(extent(random), extent(random), extent(random)));
    }
    SceneCullingParameters& p = scene.parameters;
    const Vector4f planes[6] = {{1, 0, 0, 50}, {-1, 0, 0, 50}, {0, 1, 0, 50}, {0, -1, 0, 50}, {0, 0, 1, 50}, {0, 0, -1, 50}};
    for (int i = 0; i < 6; ++i)
        p.cullingPlanes[i] = planes[i];
    p.cullingPlaneCount = 6;
    p.cullingMask = 0xFFFFFFFFu & ~(1u << 7) & ~(1u << 19);
    p.layerCullMode = LayerCullMode::Spherical;
    for (int l = 0; l < 32; ++l)
        p.layerCullDistances[l] = (l % 3 == 0) ? 30.0f + static_cast<float>(l) : 0.0f;
    p.position = Vector3f(5.0f, -3.0f, 2.0f);
    scene.list = RendererCullList{scene.bounds.data(), scene.nodes.data(), count};
    p.renderers = &scene.list;
    p.rendererListCount = 1;
}

} // namespace SceneCullingOracle
