/*
 * Works out which shadow casters can matter to the view and to its cascades.
 * CalculateShadowCasterCullingPlanes keeps the frustum planes the light travels out through and
 * adds planes along the frustum's silhouette edges as the light sees them. With several cascades,
 * ComputeCascadeCasterMasks calls it for each enabled one and records the planes in the cull's
 * split planes. It then gives each caster a byte of cascade bits, reusing a kept byte where the
 * inputs match bit for bit. SplitCastersByMask turns those bytes into lists, so the masks have to
 * be complete before it runs.
 */
#include "Runtime/Shadows/ShadowCasterPlanes.h"

#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ShadowCasterPlanesCpp
{
using ShadowCulling::NormalizeOrZero;
using ShadowCulling::PlaneNormal;

constexpr float kSignificantPlaneDistance = 0.01f;
constexpr float kMinimumDirectionalEdgeCross = 0.001f;
constexpr float kMinimumLocalEdgeCross = 1e-5f;
constexpr float kMinimumEdgeLength = 1e-5f;
// The words of a mask's inputs at most: the light's kind and counts, direction and matrix rows, the
// view's planes, and each cascade's bit, plane count, sphere, light-space centre and planes.
constexpr size_t kKeptInputWords = 3 + 12 + 24 + kMaxShadowCascades * (2 + 7 + 4 * kMaxShadowCasterPlanes);

// The clip-space direction of each frustum plane (left -x, right +x, bottom -y, top +y, near -z, far +z).
const Vector3f kPlaneDirections[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                      Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
// The side planes in their cyclic order around the frustum.
const int kSideCycle[4] = {kShadowPlaneLeft, kShadowPlaneBottom, kShadowPlaneRight, kShadowPlaneTop};

Vector3f ClipToWorld(const Matrix4x4f& clipToWorld, const Vector3f& clip)
{
    const Vector4f p(clipToWorld.Get(0, 0) * clip.x + clipToWorld.Get(0, 1) * clip.y + clipToWorld.Get(0, 2) * clip.z +
                         clipToWorld.Get(0, 3),
                     clipToWorld.Get(1, 0) * clip.x + clipToWorld.Get(1, 1) * clip.y + clipToWorld.Get(1, 2) * clip.z +
                         clipToWorld.Get(1, 3),
                     clipToWorld.Get(2, 0) * clip.x + clipToWorld.Get(2, 1) * clip.y + clipToWorld.Get(2, 2) * clip.z +
                         clipToWorld.Get(2, 3),
                     clipToWorld.Get(3, 0) * clip.x + clipToWorld.Get(3, 1) * clip.y + clipToWorld.Get(3, 2) * clip.z +
                         clipToWorld.Get(3, 3));
    // A corner with w near zero has no finite world position, so the divide is skipped and the
    // world origin is returned.
    if (std::fabs(p.w) <= Geometry::kFrustumCornerMinW)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(p.x / p.w, p.y / p.w, p.z / p.w);
}
} // namespace ShadowCasterPlanesCpp

// Works in two passes: the camera planes are classified and the facing ones written, then one
// plane is added per usable silhouette edge. outPlanes needs room for kMaxShadowCasterPlanes
// entries, as both passes stop only at that count.
int32_t ShadowCulling::CalculateShadowCasterCullingPlanes(bool orthographic, const Vector4f (&cameraPlanes)[6],
                                                          const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                                          bool directional, const Vector3f& lightDirectionOrPosition,
                                                          Vector4f* outPlanes, const uint8_t (&skip)[6],
                                                          float nearFraction, float farFraction)
{
    using namespace ShadowCasterPlanesCpp;
    // Both arrays are filled for all six planes, skipped ones included, because the edge pass
    // compares the planes on either side of an edge.
    bool facing[6];
    bool significant[6];
    int32_t count = 0;
    for (int i = 0; i < 6; ++i)
    {
        Vector4f plane = cameraPlanes[i];
        const Vector3f normal = PlaneNormal(plane);
        if (directional)
        {
            // Normals point inward, so a negative dot means the light leaves the frustum through
            // this plane and nothing beyond it can shadow the view. For light along (0, -1, 0), a
            // bottom plane with normal (0, 1, 0) gives -1 and is kept; a top plane with normal (0,
            // -1, 0) gives 1 and is dropped, since casters above the view still reach it.
            const float d = Dot(lightDirectionOrPosition, normal);
            facing[i] = d < 0.0f;
            significant[i] = std::fabs(d) > kSignificantPlaneDistance;
            if (!facing[i] || skip[i] != 0)
                continue;
        }
        else
        {
            // For a local light this is the signed distance of its position from the plane. A
            // light inside the plane throws the shadows of casters beyond it further outward, so
            // the plane can be kept.
            const float d = Dot(lightDirectionOrPosition, normal) + plane.w;
            if (d <= -kSignificantPlaneDistance)
            {
                facing[i] = false;
                significant[i] = true;
                continue;
            }
            facing[i] = true;
            significant[i] = !(d < kSignificantPlaneDistance);
            // A light just outside the plane still counts as facing, and the plane moves out until
            // the light lies on it: with d = -0.004, w grows by 0.004. Being within 0.01, the
            // plane is also not significant and forms no silhouette edge.
            if (d < 0.0f)
                plane.w -= d;
            if (skip[i] != 0)
                continue;
        }
        if (count < kMaxShadowCasterPlanes)
            outPlanes[count++] = plane;
    }

    // The silhouette: edges between a facing and a non-facing plane.
    struct Edge
    {
        // Planes a and b meet in the edge; its end lies on plane c and its start on the plane
        // opposite c.
        int a, b, c;
    };
    Edge edges[12];
    int edgeCount = 0;
    // The four edges that run from near to far: far as c puts the start at clip z -1 and the end
    // at +1.
    for (int k = 0; k < 4; ++k)
        edges[edgeCount++] = {kSideCycle[k], kSideCycle[(k + 1) % 4], kShadowPlaneFar};
    // The four edges of each cap. The cap is always a, so skipping a cap drops all its edges,
    // while a skipped side still takes part as b.
    for (int cap : {static_cast<int>(kShadowPlaneNear), static_cast<int>(kShadowPlaneFar)})
        for (int k = 0; k < 4; ++k)
            edges[edgeCount++] = {cap, kSideCycle[k], kSideCycle[(k + 1) % 4]};

    for (int e = 0; e < edgeCount && count < kMaxShadowCasterPlanes; ++e)
    {
        const Edge& edge = edges[e];
        if (facing[edge.a] == facing[edge.b] || !significant[edge.a] || !significant[edge.b] || skip[edge.a] != 0)
            continue;
        // Adding the three directions gives a corner of the clip cube. For a = left, b = bottom, c
        // = far, the start is (-1, -1, -1) and the end (-1, -1, 1).
        const Vector3f clipStart = kPlaneDirections[edge.a] + kPlaneDirections[edge.b] - kPlaneDirections[edge.c];
        const Vector3f clipEnd = kPlaneDirections[edge.a] + kPlaneDirections[edge.b] + kPlaneDirections[edge.c];
        Vector3f start = ClipToWorld(clipToWorld, clipStart);
        Vector3f end = ClipToWorld(clipToWorld, clipEnd);
        if (!orthographic)
        {
            // In perspective, a corner slides along its ray from the camera to the cascade's own
            // depth. With a near clip of 0.3 and a cascade starting at 15, the fraction is 50, so
            // a near corner ends up 50 times as far from the camera.
            start = cameraPosition + (start - cameraPosition) * (clipStart.z < 0.0f ? nearFraction : farFraction);
            end = cameraPosition + (end - cameraPosition) * (clipEnd.z < 0.0f ? nearFraction : farFraction);
        }
        Vector3f normal;
        if (directional)
        {
            const Vector3f direction = NormalizeOrZero(end - start, kMinimumEdgeLength);
            const Vector3f cross = Cross(direction, lightDirectionOrPosition);
            // An edge almost parallel to the light spans no stable plane with it. A too short edge
            // ends here as well, because its zero direction makes the cross product zero.
            if (std::sqrt(Dot(cross, cross)) < kMinimumDirectionalEdgeCross)
                continue;
            normal = NormalizeOrZero(cross, 0.0f);
        }
        else
        {
            // The plane through both ends of the edge and the light's position; its normal is the
            // cross product of two vectors that start at the same corner.
            const Vector3f cross = Cross(end - start, lightDirectionOrPosition - start);
            if (std::sqrt(Dot(cross, cross)) < kMinimumLocalEdgeCross)
                continue;
            normal = NormalizeOrZero(cross, 0.0f);
        }
        float distance = -Dot(normal, start);
        // The cross product's sign depends on which way the edge runs. The sum of the two inward
        // normals settles the inner side, and negating normal and distance together turns the
        // plane round without moving it.
        if (Dot(normal, PlaneNormal(cameraPlanes[edge.a]) + PlaneNormal(cameraPlanes[edge.b])) < 0.0f)
        {
            normal = normal * -1.0f;
            distance = -distance;
        }
        outPlanes[count++] = Vector4f(normal.x, normal.y, normal.z, distance);
    }
    return count;
}

void ShadowCulling::ComputeCascadeCasterMasks(uint8_t* masks, const AABB* casterBounds, size_t casterCount,
                                              const ShadowCascadeInfo* cascades, int32_t cascadeCount,
                                              const Matrix4x4f& lightMatrix, ShadowCullData& data, bool directional,
                                              const Vector3f& lightDirection, KeptCasterMasks* kept)
{
    using namespace ShadowCasterPlanesCpp;
    // A local light with a single cascade needs no masks: the function returns with masks, split
    // planes and kept data untouched.
    if (!(cascadeCount > 1 || directional))
        return;
    cascadeCount = std::min(cascadeCount, kMaxShadowCascades);
    struct Enabled
    {
        uint8_t bit;
        Vector3f centre;
        float radius;
        Vector3f lightSpaceCentre;
        int32_t planeCount;
        Vector4f planes[kMaxShadowCasterPlanes];
    };
    Enabled enabled[kMaxShadowCascades];
    int32_t enabledCount = 0;
    const Vector3f row0(lightMatrix.Get(0, 0), lightMatrix.Get(0, 1), lightMatrix.Get(0, 2));
    const Vector3f row1(lightMatrix.Get(1, 0), lightMatrix.Get(1, 1), lightMatrix.Get(1, 2));
    const Vector3f row2(lightMatrix.Get(2, 0), lightMatrix.Get(2, 1), lightMatrix.Get(2, 2));
    for (int32_t j = 0; j < cascadeCount; ++j)
    {
        const ShadowCascadeInfo& cascade = cascades[j];
        if (!cascade.enabled)
            continue;
        Enabled& e = enabled[enabledCount++];
        // The bit follows the cascade's own index, not its place in the packed array: with only
        // cascades 0 and 2 enabled, the entries carry bits 1 and 4.
        e.bit = static_cast<uint8_t>(1u << j);
        e.centre = cascade.sphereCentre;
        e.radius = cascade.sphereRadius;
        // Only the matrix's rotation part is applied. Caster centres are transformed the same way,
        // so a translation would cancel in the difference taken later.
        e.lightSpaceCentre = Vector3f(Dot(e.centre, row0), Dot(e.centre, row1), Dot(e.centre, row2));
        e.planeCount = 0;
        if (cascadeCount > 1)
        {
            // A copy is moved, since data.frustumPlanes is read again below for the kept inputs
            // and the casters' sweep.
            Vector4f planes[6];
            for (int i = 0; i < 6; ++i)
                planes[i] = data.frustumPlanes[i];
            planes[kShadowPlaneNear].w += cascade.nearDistance - data.nearClip;
            // With a shadow distance of 100 and a cascade ending at 25, w drops by 75 and the
            // plane moves inward to the cascade's end.
            planes[kShadowPlaneFar].w += cascade.farDistance - data.shadowDistance;
            // The sides add no planes of their own but still form silhouette edges with the caps.
            // The first cascade also skips near and the last skips far, so a middle one has at
            // most 2 caps and 8 edges, which is the limit of 10.
            const uint8_t skip[6] = {1, 1, 1, 1, static_cast<uint8_t>(j == 0 ? 1 : 0),
                                     static_cast<uint8_t>(j == cascadeCount - 1 ? 1 : 0)};
            const float nearFraction = data.nearClip > 0.0f ? cascade.nearDistance / data.nearClip : 1.0f;
            const float farFraction = data.shadowFrustumFar > 0.0f ? cascade.farDistance / data.shadowFrustumFar : 1.0f;
            e.planeCount = CalculateShadowCasterCullingPlanes(data.orthographic, planes, data.shadowClipToWorld,
                                                              data.cameraPosition, directional, lightDirection,
                                                              e.planes, skip, nearFraction, farFraction);
        }
        ShadowPlaneSet& set = data.splitPlanes[j];
        set.count = e.planeCount;
        for (int32_t p = 0; p < e.planeCount; ++p)
            set.planes[p] = e.planes[p];
    }

    // What a mask is made of besides its caster's bounds, word by word.
    uint32_t inputs[kKeptInputWords];
    size_t inputCount = 0;
    auto keep = [&](const void* value, size_t bytes) {
        std::memcpy(inputs + inputCount, value, bytes);
        inputCount += bytes / sizeof(uint32_t);
    };
    // Anything new that a mask depends on has to be added here and to kKeptInputWords, or stale
    // masks would be reused and the buffer overrun.
    const uint32_t shape[3] = {directional ? 1u : 0u, static_cast<uint32_t>(cascadeCount),
                               static_cast<uint32_t>(enabledCount)};
    keep(shape, sizeof(shape));
    keep(&lightDirection, sizeof(Vector3f));
    keep(&row0, sizeof(Vector3f));
    keep(&row1, sizeof(Vector3f));
    keep(&row2, sizeof(Vector3f));
    keep(data.frustumPlanes, sizeof(data.frustumPlanes));
    for (int32_t k = 0; k < enabledCount; ++k)
    {
        const Enabled& e = enabled[k];
        const uint32_t counts[2] = {e.bit, static_cast<uint32_t>(e.planeCount)};
        keep(counts, sizeof(counts));
        keep(&e.centre, sizeof(Vector3f));
        keep(&e.radius, sizeof(float));
        keep(&e.lightSpaceCentre, sizeof(Vector3f));
        keep(e.planes, sizeof(Vector4f) * static_cast<size_t>(e.planeCount));
    }
    const bool sameInputs = kept != nullptr && kept->m_Inputs.size() == inputCount &&
                            std::memcmp(kept->m_Inputs.data(), inputs, inputCount * sizeof(uint32_t)) == 0;
    // Casters are matched by position in the array, so those past the kept count are computed
    // afresh. A different caster with identical bounds may take the kept mask, as a mask depends
    // on nothing else of its caster.
    const size_t keptCount = sameInputs ? std::min(kept->m_Bounds.size(), casterCount) : 0;

    for (size_t i = 0; i < casterCount; ++i)
    {
        const AABB& box = casterBounds[i];
        if (i < keptCount && std::memcmp(&kept->m_Bounds[i], &box, sizeof(AABB)) == 0)
        {
            masks[i] = kept->m_Masks[i];
            continue;
        }
        uint8_t mask = 0;
        if (directional)
        {
            // The radius of the sphere around the box: an extent of (1, 2, 2) gives 3.
            const float r = std::sqrt(Dot(box.m_Extent, box.m_Extent));
            Geometry::Ray ray;
            ray.origin = box.m_Center;
            ray.direction = lightDirection;
            int hitIndex = -1;
            float length = Geometry::NearestRayPlaneCrossing(ray, data.frustumPlanes, 6, hitIndex);
            if (hitIndex < 0)
                length = 0.0f;
            else
            {
                // c is the cosine between the light and the plane's normal, capped so the root
                // below stays above zero. The sweep grows until the whole sphere has crossed: with
                // c = 0.8 the slope is 0.8 / 0.6, and a radius of 3 adds about 2.25.
                const float c = std::min(
                    std::fabs(Geometry::SignedDistance(data.frustumPlanes[hitIndex], box.m_Center)) / (length + 0.0001f),
                    0.9999f);
                length += r / (c / std::sqrt(1.0f - c * c) + 0.0001f);
            }
            Geometry::Capsule capsule;
            capsule.start = box.m_Center;
            capsule.end = box.m_Center + lightDirection * length;
            capsule.radius = r;
            const Vector3f lightSpace(Dot(box.m_Center, row0), Dot(box.m_Center, row1), Dot(box.m_Center, row2));
            for (int32_t k = 0; k < enabledCount; ++k)
            {
                const Enabled& e = enabled[k];
                const Vector3f d = lightSpace - e.lightSpaceCentre;
                const float reach = (r + e.radius) * (r + e.radius);
                const float side = d.x * d.x + d.y * d.y;
                // Accepts a caster that touches the sphere or lies before it in light-space z,
                // however far. With radii 1 and 4 and a squared side distance of 9, z differences
                // up to 4 pass and 4.5 fails. Testing side first keeps the root's argument from
                // going negative.
                if (side <= reach && d.z <= std::sqrt(reach - side))
                {
                    mask |= e.bit;
                    const Vector3f toStart = capsule.start - e.centre, toEnd = capsule.end - e.centre;
                    const float radiusSquared = e.radius * e.radius;
                    // Once both ends of the sweep pass, later cascades get no bit for this caster.
                    // With a cascade radius of 10, a caster radius of 3 and ends 5 and 6 away, 34
                    // and 45 are both below 100.
                    if (radiusSquared > r * r + Dot(toStart, toStart) && radiusSquared > r * r + Dot(toEnd, toEnd))
                        break;
                }
            }
        }
        else
        {
            for (int32_t k = 0; k < enabledCount; ++k)
                mask |= enabled[k].bit;
        }
        // A lone cascade has no planes, so only the sphere test decides there.
        if (cascadeCount >= 2)
            for (int32_t k = 0; k < enabledCount; ++k)
                if ((mask & enabled[k].bit) != 0 && !Geometry::AABBVersusPlanes(box, enabled[k].planes, enabled[k].planeCount))
                    mask = static_cast<uint8_t>(mask & ~enabled[k].bit);
        masks[i] = mask;
    }
    if (kept != nullptr)
    {
        // The kept data is replaced as a whole, reused masks included, so inputs, bounds and masks
        // always describe the same call.
        kept->m_Inputs.assign(inputs, inputs + inputCount);
        kept->m_Bounds.assign(casterBounds, casterBounds + casterCount);
        kept->m_Masks.assign(masks, masks + casterCount);
    }
}

void ShadowCulling::SplitCastersByMask(dynamic_array<int32_t>* outLists, const uint8_t* masks,
                                       const int32_t* casterIndices, size_t casterCount, int32_t splitCount)
{
    // masks and casterIndices run in parallel. A caster with mask 3 lands in lists 0 and 1, one
    // with mask 0 in none; earlier list contents are dropped.
    for (int32_t split = 0; split < splitCount; ++split)
    {
        dynamic_array<int32_t>& list = outLists[split];
        list.clear();
        for (size_t i = 0; i < casterCount; ++i)
            if ((masks[i] & (1u << split)) != 0)
                list.push_back(casterIndices[i]);
    }
}
