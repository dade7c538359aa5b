// Shadow-caster culling: the culling context and its sphere, the caster planes (checked against an
// exact shadow-reach oracle), the caster rule and layer limits, cascade and cube-face masks, the split
// lists, and whole culls of a camera with shadowed lights on one and seven job workers.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/ShadowTestSupport.h"
#include "Runtime/Camera/Tests/TestRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{

// Whether the ray from the point along the direction meets the convex region of the planes (exact:
// each plane bounds the ray's parameter interval).
bool RayMeetsPlanes(const Vector3f& point, const Vector3f& direction, const Vector4f* planes, int count)
{
    // The interval starts at [0, infinity) because a shadow runs only forward from the caster,
    // away from the light. Each plane then cuts it where start + t * slope turns negative.
    float low = 0.0f, high = std::numeric_limits<float>::infinity();
    for (int i = 0; i < count; ++i)
    {
        const float start = Geometry::SignedDistance(planes[i], point);
        const float slope = planes[i].x * direction.x + planes[i].y * direction.y + planes[i].z * direction.z;
        // A ray parallel to the plane never crosses it, and dividing by the slope would blow up.
        // The whole ray is on the point's side, so the sign of start alone decides.
        if (std::fabs(slope) < 1e-9f)
        {
            if (start < 0.0f)
                return false;
            continue;
        }
        // Entering planes raise the lower end, leaving planes drop the upper one: start -4 with
        // slope 2 needs t >= 2, start 4 with slope -2 needs t <= 2. The direction need not be of
        // unit length, since scaling it only rescales t.
        const float t = -start / slope;
        if (slope > 0.0f)
            low = std::max(low, t);
        else
            high = std::min(high, t);
    }
    // Equality counts as a hit, so a ray that just touches an edge or corner of the region still
    // meets it.
    return low <= high;
}

// A positive tolerance lets points slightly outside a plane pass; zero makes the test strict. With
// no planes every point is inside.
bool InsideAll(const Vector3f& point, const Vector4f* planes, int count, float tolerance)
{
    for (int i = 0; i < count; ++i)
        if (Geometry::SignedDistance(planes[i], point) < -tolerance)
            return false;
    return true;
}

// The vector must not be zero, or the division by its length gives no usable direction.
Vector3f Normalized(const Vector3f& v)
{
    return v * (1.0f / std::sqrt(Dot(v, v)));
}
} // namespace

TEST(ShadowCullData, SphereFarPlaneAndClipFrustumFollowTheCameraAndShadowDistance)
{
    struct Case
    {
        const char* name;
        bool orthographic;
        bool stableFit;
        float shadowDistance;
        // For a perspective view g shrinks as the field of view widens: 60 degrees gives 0.4 * (1
        // - 1/3) = 0.267. An orthographic view has no angle and keeps the full 0.4.
        float offset; // the sphere offset factor g
    };
    const Case cases[] = {
        {"perspective, stable fit", false, true, 40.0f, 0.4f * (1.0f - 60.0f / 180.0f)},
        {"orthographic, stable fit", true, true, 40.0f, 0.4f},
        {"perspective, close fit", false, false, 40.0f, 0.0f},
        {"shadow distance beyond the far plane", false, true, 150.0f, 0.4f * (1.0f - 60.0f / 180.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ShadowTestView view(c.orthographic);
        const ShadowCullData data = view.Setup(c.stableFit, c.shadowDistance);
        Vector4f centre;
        float distance = 0.0f, radius = 0.0f;
        ShadowCulling::GetShadowCullingSphere(data, centre, distance, radius);
        // The sphere follows the shadow distance even past the camera's far plane: the 150 case is
        // not cut to 100 here, although the frustum's far plane below is.
        EXPECT_EQ(distance, c.shadowDistance);
        if (c.stableFit)
        {
            // The centre lies g * distance along the view and the radius is the rest, so the
            // sphere's far end falls on the shadow distance: for 40 and g = 0.267, 10.67 + 29.33 =
            // 40. The centre's w is 1 with this fit and 0 with the close fit.
            EXPECT_TRUE(data.useSphere);
            EXPECT_EQ(centre.w, 1.0f);
            EXPECT_NEAR(centre.z, c.offset * c.shadowDistance, 1e-3f);
            EXPECT_NEAR(radius, (1.0f - c.offset) * c.shadowDistance, 1e-3f);
            EXPECT_NEAR(data.sphereRadiusSquared, radius * radius, 1e-1f);
        }
        else
        {
            // In the close fit the stored radius and the returned one differ: the data holds 1e15,
            // while the out parameter gives the plain shadow distance.
            EXPECT_FALSE(data.useSphere);
            EXPECT_EQ(data.sphereRadius, 1e15f);
            EXPECT_EQ(centre.w, 0.0f);
            EXPECT_EQ(radius, c.shadowDistance);
        }
        // The far plane sits at the nearer of the culling far distance and the shadow distance.
        const float far = std::min(c.shadowDistance, 100.0f);
        // The view looks along +z from the origin, so the point (0, 0, far) has to lie on the far
        // plane, at signed distance zero.
        EXPECT_NEAR(Geometry::SignedDistance(data.frustumPlanes[kShadowPlaneFar], Vector3f(0, 0, far)), 0.0f, 1e-2f);
        EXPECT_NEAR(data.layerPlaneOffset, 0.0f, 1e-6f);
        // Not clamped like the far plane: with a shadow distance of 150 this stays 150 while the
        // plane sits at 100.
        EXPECT_EQ(data.shadowFrustumFar, c.shadowDistance);
        // The shadow clip frustum ends at the shadow distance.
        const Vector4f farCentre(0, 0, 1, 1);
        const Matrix4x4f& m = data.shadowClipToWorld;
        // This is the matrix applied to the clip point (0, 0, 1, 1). With x and y zero just
        // columns 2 and 3 add up: row 3 gives w, row 2 gives z, and z / w is the world depth of
        // the far end.
        const float w = m.Get(3, 2) + m.Get(3, 3);
        EXPECT_NEAR((m.Get(2, 2) + m.Get(2, 3)) / w, c.shadowDistance, c.shadowDistance * 1e-3f);
        (void)farCentre;
    }
    // Unclamped, 200 degrees would give 0.4 * (1 - 200 / 180), about -0.04, and put the centre
    // behind the camera; the offset stops at zero. The orthographic call ignores the angle.
    EXPECT_FLOAT_EQ(ShadowCulling::CalculateShadowSphereOffset(false, 200.0f), 0.0f);
    EXPECT_FLOAT_EQ(ShadowCulling::CalculateShadowSphereOffset(true, 200.0f), 0.4f);
}

// The caster planes may keep too much but must not drop a point whose shadow enters the frustum.
// The oracle follows each random point's shadow ray exactly, so the planes are checked without
// repeating how they are built.
TEST(ShadowCasterPlanes, EveryPointWhoseShadowReachesTheFrustumPassesThePlanes)
{
    const ShadowTestView view;
    const float shadowDistance = 30.0f;
    const ShadowCullData data = view.Setup(true, shadowDistance);
    const uint8_t noSkip[6] = {};
    std::mt19937 random(77u);
    std::uniform_real_distribution<float> coordinate(-60.0f, 60.0f);
    struct Light
    {
        bool directional;
        Vector3f value;
    };
    // The directions run down, aslant, back against the view and sideways; the positions include
    // one behind the camera and one far to the side, so different frustum planes face the light.
    const Light lights[] = {
        {true, Normalized(Vector3f(0.0f, -1.0f, 0.0f))},  {true, Normalized(Vector3f(0.3f, -0.8f, 0.5f))},
        {true, Normalized(Vector3f(0.0f, 0.0f, -1.0f))},  {true, Normalized(Vector3f(-0.7f, 0.1f, 0.2f))},
        {false, Vector3f(0.0f, 10.0f, 15.0f)},            {false, Vector3f(0.0f, 0.0f, -5.0f)},
        {false, Vector3f(40.0f, 5.0f, 10.0f)},
    };
    for (const Light& light : lights)
    {
        SCOPED_TRACE(testing::Message() << (light.directional ? "directional " : "local ") << light.value.x << " "
                                        << light.value.y << " " << light.value.z);
        Vector4f planes[kMaxShadowCasterPlanes];
        // The last argument comes to 1 here, because shadowFrustumFar is the shadow distance
        // itself: 30 / 30.
        const int count = ShadowCulling::CalculateShadowCasterCullingPlanes(
            false, data.frustumPlanes, data.shadowClipToWorld, data.cameraPosition, light.directional, light.value,
            planes, noSkip, 1.0f, shadowDistance / data.shadowFrustumFar);
        ASSERT_GT(count, 0);
        ASSERT_LE(count, kMaxShadowCasterPlanes);
        int reaching = 0, rejected = 0;
        for (int i = 0; i < 4000; ++i)
        {
            // The shift moves z to -40 to 80, so the samples surround a frustum that ends at 30
            // instead of centring on the camera.
            const Vector3f point(coordinate(random), coordinate(random), coordinate(random) + 20.0f);
            // For a local light the shadow runs from the light through the point and onwards, so
            // its direction changes with each point. It is left unnormalized, which the ray test
            // allows.
            const Vector3f direction = light.directional ? light.value : point - light.value;
            if (RayMeetsPlanes(point, direction, data.frustumPlanes, 6))
            {
                ++reaching;
                // The tolerance absorbs rounding for points that lie almost on a plane; the
                // rejected count below uses none.
                EXPECT_TRUE(InsideAll(point, planes, count, 1e-2f)) << point.x << " " << point.y << " " << point.z;
            }
            else if (!InsideAll(point, planes, count, 0.0f))
                ++rejected;
        }
        // Both counts keep the test from passing emptily: without reaching points nothing is
        // checked, and planes that accept everything would satisfy the loop but fail the second
        // count.
        EXPECT_GT(reaching, 20);
        EXPECT_GT(rejected, 200);
    }
}

TEST(ShadowCasterPlanes, DegenerateAndBoundaryCases)
{
    const ShadowTestView view;
    const ShadowCullData data = view.Setup(false, 30.0f);
    const uint8_t noSkip[6] = {};
    Vector4f planes[kMaxShadowCasterPlanes];
    struct Case
    {
        const char* name;
        bool directional;
        Vector3f value;
        int expectedCount;
    };
    // Straight along the view: only the far plane faces the light, and the far plane's edges are
    // parallel to nothing, so the four far edges make planes; the near plane does not face it.
    // A local light inside the frustum faces every plane: all six, no silhouette.
    // A local light above the view on the near plane (|d| < 0.01) keeps that plane but makes no
    // silhouette plane from its edges: five planes, the two side edges and the far edge at the top.
    const Case cases[] = {
        {"directional along the view", true, Vector3f(0, 0, 1), 5},
        {"local light inside the frustum", false, Vector3f(0, 0, 10), 6},
        {"local light on the near plane", false, Vector3f(0, 5, 0.305f), 8},
    };
    // A frustum plane is kept when the light leaves through it. For light along +z the far plane's
    // inward normal is (0, 0, -1), the dot product is -1, and a caster past that plane throws its
    // shadow further away. The near plane's is +1, so casters in front of it must stay.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShadowCulling::CalculateShadowCasterCullingPlanes(false, data.frustumPlanes, data.shadowClipToWorld,
                                                                     data.cameraPosition, c.directional, c.value,
                                                                     planes, noSkip, 1.0f, 1.0f),
                  c.expectedCount);
    }
    // A local light behind the camera sees the frustum from outside the near plane: near plane left
    // out, its silhouette edges in; never more than ten planes.
    const int behind = ShadowCulling::CalculateShadowCasterCullingPlanes(
        false, data.frustumPlanes, data.shadowClipToWorld, data.cameraPosition, false, Vector3f(0.5f, 0.2f, -3.0f),
        planes, noSkip, 1.0f, 1.0f);
    EXPECT_LE(behind, kMaxShadowCasterPlanes);
    EXPECT_GE(behind, 5);
    // Skipped planes are never added.
    const uint8_t skipAll[6] = {1, 1, 1, 1, 1, 1};
    // The same light gave six frustum planes and no silhouette above, so zero shows that each skip
    // byte drops its own plane.
    EXPECT_EQ(ShadowCulling::CalculateShadowCasterCullingPlanes(false, data.frustumPlanes, data.shadowClipToWorld,
                                                                 data.cameraPosition, false, Vector3f(0, 0, 10), planes,
                                                                 skipAll, 1.0f, 1.0f),
              0);
    // A light shining back along an orthographic view: the side planes are parallel to it (not
    // significant), so only the near plane bounds the casters.
    const ShadowTestView ortho(true);
    const ShadowCullData orthoData = ortho.Setup(false, 30.0f);
    // The side normals are perpendicular to this light, so their dot products are zero. The near
    // plane's inward normal (0, 0, 1) gives -1 and is kept; the far plane's gives +1, as casters
    // beyond it shine their shadows back into the view.
    const int along = ShadowCulling::CalculateShadowCasterCullingPlanes(
        true, orthoData.frustumPlanes, orthoData.shadowClipToWorld, orthoData.cameraPosition, true,
        Vector3f(0, 0, -1), planes, noSkip, 1.0f, 1.0f);
    EXPECT_EQ(along, 1); // the near plane alone
}

TEST(ShadowCasterRule, EachRuleRefusesAndLayerLimitsMerge)
{
    TestRenderer renderer;
    // The index makes this renderer count as lightmapped; the other one keeps its default and
    // doesn't.
    renderer.GetDataBlock().lightmapIndex = 3;
    TestRenderer unmapped;
    const ShadowTestView view;
    ShadowCullData data = view.Setup(false, 50.0f);
    data.cullingMask = ~(1u << 6);
    float distances[32] = {};
    // Just layer 2 gets a limit. The zeros mean no limit, which is why the casters at depth 5 on
    // other layers aren't refused by distance.
    distances[2] = 10.0f;

    struct Case
    {
        const char* name;
        uint32_t mode;
        BaseRenderer* renderer;
        bool skipLightmapped;
        uint32_t layer;
        uint32_t lightMask;
        bool spherical;
        Vector3f centre;
        bool caster;
    };
    // The planar limit compares depth along the view, the spherical one the distance from the
    // camera. The centre (9, 0, 8) has depth 8, under 10, but its squared distance is 81 + 64 =
    // 145, over 100, so it passes one and fails the other.
    const Case cases[] = {
        {"casting", 1, &unmapped, true, 0, ~0u, false, Vector3f(0, 0, 5), true},
        {"shadows off", 0, &unmapped, true, 0, ~0u, false, Vector3f(0, 0, 5), false},
        {"shadows only", 3, &unmapped, true, 0, ~0u, false, Vector3f(0, 0, 5), true},
        {"lightmapped, light skips them", 1, &renderer, true, 0, ~0u, false, Vector3f(0, 0, 5), false},
        {"lightmapped, light keeps them", 1, &renderer, false, 0, ~0u, false, Vector3f(0, 0, 5), true},
        {"layer outside the camera mask", 1, &unmapped, true, 6, ~0u, false, Vector3f(0, 0, 5), false},
        {"layer outside the light mask", 1, &unmapped, true, 4, ~(1u << 4), false, Vector3f(0, 0, 5), false},
        {"planar limit, near", 1, &unmapped, true, 2, ~0u, false, Vector3f(0, 0, 8), true},
        {"planar limit, beyond", 1, &unmapped, true, 2, ~0u, false, Vector3f(0, 0, 12), false},
        {"planar limit ignores the side offset", 1, &unmapped, true, 2, ~0u, false, Vector3f(9, 0, 8), true},
        {"spherical limit, side offset", 1, &unmapped, true, 2, ~0u, true, Vector3f(9, 0, 8), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneNode node;
        node.renderer = c.renderer;
        node.layer = c.layer;
        node.flags = c.mode << SceneNodeFlags::kShadowCastingShift;
        // data is shared by the cases, so the limit's kind is set anew each time.
        data.layerCullSpherical = c.spherical;
        EXPECT_EQ(ShadowCulling::IsShadowCaster(node, AABB(c.centre, Vector3f(1, 1, 1)), c.lightMask,
                                                c.skipLightmapped, data, distances),
                  c.caster);
    }

    const float camera[32] = {0.0f, 20.0f, 10.0f, 0.0f};
    float light[32] = {};
    light[0] = 0.0f, light[1] = 0.0f, light[2] = 30.0f, light[3] = 5.0f;
    float merged[32];
    // Zero means no limit, so a plain minimum would be wrong: layer 1 has 20 and 0 and must stay
    // 20, layer 3 has 0 and 5 and takes 5. Where both are set, as 10 and 30, the smaller wins; two
    // zeros stay unlimited.
    ShadowCulling::MergeLayerCullDistances(camera, light, merged);
    EXPECT_EQ(merged[0], 0.0f);
    EXPECT_EQ(merged[1], 20.0f);
    EXPECT_EQ(merged[2], 10.0f);
    EXPECT_EQ(merged[3], 5.0f);
}

TEST(ShadowCasterRule, LightmappedCastersAreSkippedByBakedAndSubtractiveLights)
{
    SharedLightData* light = SharedLightData::Create(kMemTempAlloc);
    struct Case
    {
        bool baked;
        int32_t bakeType;
        int32_t mixedMode;
        bool useShadowmask;
        bool skips;
    };
    // A baked light skips lightmapped casters whatever the rest says, and so does a mixed one in
    // subtractive mode. The second row shows that subtractive mode alone isn't enough: a realtime
    // light keeps them.
    const Case cases[] = {
        {true, LightBakeType::kMixed, MixedLightingMode::kShadowmask, false, true},
        {false, LightBakeType::kRealtime, MixedLightingMode::kSubtractive, true, false},
        {false, LightBakeType::kMixed, MixedLightingMode::kSubtractive, false, true},
        {false, LightBakeType::kMixed, MixedLightingMode::kShadowmask, true, false},
    };
    for (const Case& c : cases)
    {
        light->m_BakingOutput.isBaked = c.baked;
        light->m_BakingOutput.lightmapBakeMode.lightmapBakeType = c.bakeType;
        light->m_BakingOutput.lightmapBakeMode.mixedLightingMode = c.mixedMode;
        EXPECT_EQ(ShadowCulling::LightSkipsLightmappedCasters(*light, c.useShadowmask), c.skips);
    }
    // Gives up the reference taken by Create. The loop uses EXPECT, not ASSERT, so a failing case
    // still gets here.
    light->Release();
}

TEST(ShadowSplits, CascadeMasksFromSpheresAndPlanes)
{
    const ShadowTestView view;
    ShadowCullData data = view.Setup(true, 40.0f);
    // Light straight down; light space: x right, y forward of the camera, z down the light.
    const Vector3f down(0, -1, 0);
    Matrix4x4f lightMatrix;
    // In this light space the world point (0, -30, 5) becomes (0, 5, 30): depth along the light
    // grows as a caster sinks.
    lightMatrix.SetBasisTransposed(Vector3f(1, 0, 0), Vector3f(0, 0, 1), down);
    ShadowCascadeInfo cascades[2];
    // The spheres overlap: the first covers z from -1 to 11 on the axis, the second from 4 to 36.
    // The near and far distances split the view at 10 without overlap.
    cascades[0].enabled = true;
    cascades[0].sphereCentre = Vector3f(0, 0, 5);
    cascades[0].sphereRadius = 6.0f;
    cascades[0].nearDistance = 0.3f;
    cascades[0].farDistance = 10.0f;
    cascades[1].enabled = true;
    cascades[1].sphereCentre = Vector3f(0, 0, 20);
    cascades[1].sphereRadius = 16.0f;
    cascades[1].nearDistance = 10.0f;
    cascades[1].farDistance = 40.0f;

    const AABB casters[] = {
        AABB(Vector3f(0, 0, 5), Vector3f(0.5f, 0.5f, 0.5f)),     // deep inside the first sphere (and the second's)
        AABB(Vector3f(0, 0, 25), Vector3f(0.5f, 0.5f, 0.5f)),    // the second only
        AABB(Vector3f(0, 0, 200), Vector3f(0.5f, 0.5f, 0.5f)),   // beyond both
        AABB(Vector3f(0, -30, 5), Vector3f(0.5f, 0.5f, 0.5f)),   // downstream of both along the light
        AABB(Vector3f(0, 0.5f, 9.5f), Vector3f(1.0f, 1.0f, 1.0f)), // across the split
    };
    uint8_t masks[5];
    ShadowCulling::ComputeCascadeCasterMasks(masks, casters, 5, cascades, 2, lightMatrix, data, true, down);
    // Bit i stands for cascade i. The first caster spans z 4.5 to 5.5, within both spheres but
    // short of the second cascade's start at 10, so it gets just bit 0. The last spans 8.5 to 10.5
    // and needs both bits.
    EXPECT_EQ(masks[0], 1);
    EXPECT_EQ(masks[1], 2);
    EXPECT_EQ(masks[2], 0);
    EXPECT_EQ(masks[3], 0);
    EXPECT_EQ(masks[4], 3);

    // One cascade: the sphere test alone, no planes.
    ShadowCulling::ComputeCascadeCasterMasks(masks, casters, 5, cascades, 1, lightMatrix, data, true, down);
    // The first sphere ends at z = 11, so the caster at 25 drops out, while the one at 9.5 keeps
    // its single bit.
    EXPECT_EQ(masks[0], 1);
    EXPECT_EQ(masks[1], 0);
    EXPECT_EQ(masks[4], 1);
    EXPECT_EQ(data.splitPlanes[0].count, 0);

    // A light slanting forward: the first cascade's far plane faces it, so a caster just beyond that
    // plane loses the first cascade's bit although it is within the sphere's reach.
    const Vector3f slant = Vector3f(0.0f, -2.0f, 1.0f) * (1.0f / std::sqrt(5.0f));
    Matrix4x4f slantMatrix;
    // The cross product comes to about (0, 0.45, 0.89), perpendicular to both other axes, so the
    // light space stays a proper rotation.
    slantMatrix.SetBasisTransposed(Vector3f(1, 0, 0), Cross(slant, Vector3f(1, 0, 0)), slant);
    const AABB beyondFirst(Vector3f(0, 0, 11.5f), Vector3f(0.5f, 0.5f, 0.5f));
    // The box spans z 11 to 12, wholly past the first far distance of 10, and the light carries
    // its shadow further along +z. The second cascade covers 10 to 40, so bit 1 alone remains.
    ShadowCulling::ComputeCascadeCasterMasks(masks, &beyondFirst, 1, cascades, 2, slantMatrix, data, true, slant);
    EXPECT_EQ(masks[0], 2);
    EXPECT_GT(data.splitPlanes[0].count, 0);

    // Not directional: every enabled cascade bit, then the planes.
    cascades[1].enabled = false;
    // The count stays 2, so a set bit 1 would mean that the disabled cascade had been used.
    ShadowCulling::ComputeCascadeCasterMasks(masks, casters, 1, cascades, 2, lightMatrix, data, false, down);
    EXPECT_EQ(masks[0], 1);
}

TEST(ShadowSplits, CubeFaceMasksAndSplitLists)
{
    ShadowCullData data;
    // Faces along +x, -x, +y, -y, +z, -z from a light at the origin.
    const Vector3f forwards[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                  Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    // Each up vector has to be perpendicular to its face's forward. For the two y faces (0, 1, 0)
    // would be parallel to it and the cross product below would vanish, so they use the z axis.
    const Vector3f ups[6] = {Vector3f(0, 1, 0), Vector3f(0, 1, 0),  Vector3f(0, 0, -1),
                             Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
    Matrix4x4f views[6], projections[6];
    for (int face = 0; face < 6; ++face)
    {
        // The view looks down its own negative z, hence the reversed forward; Cross(y, z) then
        // completes a right-handed basis.
        const Vector3f z = forwards[face] * -1.0f;
        const Vector3f y = ups[face];
        const Vector3f x = Cross(y, z);
        views[face].SetBasisTransposed(x, y, z);
        // With 90 degrees and a square aspect the six pyramids meet exactly at their side planes,
        // so a caster in range can't fall between two faces.
        projections[face].SetPerspective(90.0f, 1.0f, 0.05f, 10.0f);
    }
    const AABB casters[] = {
        AABB(Vector3f(5, 0, 0), Vector3f(0.2f, 0.2f, 0.2f)),
        AABB(Vector3f(0, 0, -5), Vector3f(0.2f, 0.2f, 0.2f)),
        AABB(Vector3f(5, 5.1f, 0), Vector3f(0.5f, 0.5f, 0.5f)), // on the +x / +y seam
        AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)),    // round the light: every face
    };
    uint8_t masks[4];
    ShadowCulling::ComputeCubeFaceCasterMasks(masks, casters, 4, views, projections, data);
    // Bit numbers follow the order of forwards: bit 0 is +x, bit 5 is -z. The seam box covers x
    // 4.5 to 5.5 and y 4.6 to 5.6, so it crosses the plane x = y and belongs to both faces.
    EXPECT_EQ(masks[0], 1 << 0);
    EXPECT_EQ(masks[1], 1 << 5);
    EXPECT_EQ(masks[2], (1 << 0) | (1 << 2));
    EXPECT_EQ(masks[3], 63);
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(data.splitPlanes[face].count, 6);

    // The values differ from the positions 0 to 3, so the lists prove that they hold the given
    // indices and not positions in the mask array.
    const int32_t indices[4] = {10, 11, 12, 13};
    dynamic_array<int32_t> lists[6];
    ShadowCulling::SplitCastersByMask(lists, masks, indices, 4, 6);
    // A caster goes into the list of each bit it has set, in input order. With masks 1, 32, 5 and
    // 63, bit 0 is set in the first, third and fourth: 10, 12, 13.
    EXPECT_EQ(std::vector<int32_t>(lists[0].begin(), lists[0].end()), (std::vector<int32_t>{10, 12, 13}));
    EXPECT_EQ(std::vector<int32_t>(lists[1].begin(), lists[1].end()), (std::vector<int32_t>{13}));
    EXPECT_EQ(std::vector<int32_t>(lists[2].begin(), lists[2].end()), (std::vector<int32_t>{12, 13}));
    EXPECT_EQ(std::vector<int32_t>(lists[5].begin(), lists[5].end()), (std::vector<int32_t>{11, 13}));
}

namespace ShadowCullingTests
{
// Fixture for whole culls: a test makes its camera, lights and renderers, calls Cull, then reads a
// light's result through Casters. Renderers are owned here, while the lights' game objects are
// listed in the inherited m_Made.
class ShadowCasterCullingTest : public CameraTest
{
protected:
    void TearDown() override
    {
        // The renderers go first, then the scene works off its pending adds and removals, so none
        // is left for the base's teardown.
        m_Renderers.clear();
        GetRendererScene().ApplyPendingAddRemove();
        CameraTest::TearDown();
    }
    // Makes an active light that casts shadows. The setters are followed by an update through the
    // light manager, and a test that changes the light afterwards has to ask for one again before
    // culling.
    Light& MakeLight(LightType type, const Vector3f& position, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents("light", kLightObjectComponents);
        m_Made.push_back(&gameObject);
        gameObject.QueryTransform()->SetPositionAndRotation(position, rotation);
        Light& light = *gameObject.QueryComponent<Light>();
        light.SetType(type);
        light.SetShadowType(1);
        GetLightManagerPtr()->EnsureLightUpToDate(light);
        return light;
    }
    TestRenderer& MakeRenderer(const AABB& bounds, ShadowCastingMode mode = ShadowCastingMode::On)
    {
        // The vector may move its pointers as it grows, but the renderers stay where they are, so
        // references returned earlier remain valid.
        m_Renderers.push_back(std::make_unique<TestRenderer>());
        TestRenderer& renderer = *m_Renderers.back();
        renderer.SetWorldBounds(bounds);
        // An identity transform: the local box is the world box.
        renderer.GetDataBlock().localAABB = bounds;
        renderer.SetShadowCastingMode(mode);
        // Bounds and casting mode are set before the renderer joins the scene.
        renderer.AddToScene();
        return renderer;
    }
    // The casters of the light's record, as renderer pointers in list order.
    static std::vector<const BaseRenderer*> Casters(const CullResults& results, const Light& light)
    {
        std::vector<const BaseRenderer*> out;
        for (const ActiveLight& active : results.activeLights.lights)
        {
            // Lights are matched by the address of their shared data. A negative shadowIndex means
            // that the light has no caster record, so an unshadowed light gives an empty result
            // instead of an index out of range.
            if (active.light != &light.GetLightData() || active.shadowIndex < 0)
                continue;
            const ShadowCasterCullResult& record = *results.shadowCasters[active.shadowIndex];
            // The caster jobs may still be running, and size and indices are final once the fence
            // is synced. The cast is needed because the results are const while SyncFence takes a
            // changeable fence.
            SyncFence(const_cast<JobFence&>(record.fence));
            // The indices count within their own renderer list, so each must be looked up in the
            // nodes of the same list. That is why the results must still be alive here.
            for (int32_t list = 0; list < record.listCount; ++list)
                for (int32_t i = 0; i < record.visible[list].size; ++i)
                    out.push_back(results.parameters.renderers[list].nodes[record.visible[list].indices[i]].renderer);
        }
        return out;
    }
    static void Cull(Camera& camera, CullResults& results)
    {
        camera.Cull(results);
        // The list of active lights must be complete before a test reads it. The caster lists have
        // fences of their own, which Casters syncs.
        SyncFence(results.activeLightsFence);
    }

    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
};

// A test renderer on a game object, as the renderer components are.
class OwnedTestRenderer : public TestRenderer
{
public:
    GameObject* GetRendererGameObject() const override { return m_Owner; }
    // Not owned, and null until a test sets it.
    GameObject* m_Owner = nullptr;
};

// A quaternion takes half the angle: 0.25 pi is 45 degrees, which makes a turn of 90 degrees about
// x and takes the forward (0, 0, 1) to (0, -1, 0).
const Quaternionf kPointingDown(std::sin(0.25f * 3.14159265f), 0.0f, 0.0f, std::cos(0.25f * 3.14159265f));
// Down and a little away from the camera (forward (0, -0.96, 0.29)): the far plane faces the light.
const float kSlantAngle = std::atan2(0.958f, 0.287f);
// The angle is about 73 degrees, halved for the quaternion. It is defined first in this file
// because these constants are initialized in order.
const Quaternionf kDownAndForward(std::sin(0.5f * kSlantAngle), 0.0f, 0.0f, std::cos(0.5f * kSlantAngle));
} // namespace ShadowCullingTests
using namespace ShadowCullingTests;

TEST_F(ShadowCasterCullingTest, ADirectionalLightKeepsCastersWhoseShadowsReachTheView)
{
    Camera& camera = MakeCamera("camera");
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 0, 0), kDownAndForward);
    Light& unshadowed = MakeLight(LightType::kDirectional, Vector3f(0, 0, 0), kPointingDown);
    // MakeLight turns shadows on, so this light has to switch them off and be updated again.
    unshadowed.SetShadowType(0);
    GetLightManagerPtr()->EnsureLightUpToDate(unshadowed);
    // Above the view: its shadow falls into it. Below the view: it falls away. Off: never a caster.
    TestRenderer& above = MakeRenderer(AABB(Vector3f(0, 20, 10), Vector3f(1, 1, 1)));
    TestRenderer& below = MakeRenderer(AABB(Vector3f(0, -60, 10), Vector3f(1, 1, 1)));
    TestRenderer& off = MakeRenderer(AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), ShadowCastingMode::Off);
    TestRenderer& onlyShadows = MakeRenderer(AABB(Vector3f(1, 0, 10), Vector3f(1, 1, 1)), ShadowCastingMode::ShadowsOnly);
    TestRenderer& beyondShadowDistance = MakeRenderer(AABB(Vector3f(0, 0, 500), Vector3f(1, 1, 1)));
    (void)off;
    CullResults results;
    Cull(camera, results);
    // One record for two lights: the unshadowed one gets none.
    ASSERT_EQ(results.shadowCasters.size(), 1u);
    EXPECT_GE(results.activeLights.lights[0].shadowIndex, 0);
    const std::vector<const BaseRenderer*> casters = Casters(results, sun);
    EXPECT_NE(std::find(casters.begin(), casters.end(), &above), casters.end());
    EXPECT_NE(std::find(casters.begin(), casters.end(), &onlyShadows), casters.end());
    EXPECT_EQ(std::find(casters.begin(), casters.end(), &below), casters.end());
    EXPECT_EQ(std::find(casters.begin(), casters.end(), &beyondShadowDistance), casters.end());
    // With the two expected casters found above, a count of 2 rules out every other renderer,
    // including the one with casting off.
    EXPECT_EQ(casters.size(), 2u);
    EXPECT_TRUE(Casters(results, unshadowed).empty());
}

TEST_F(ShadowCasterCullingTest, LocalLightsKeepCastersWithinTheirReach)
{
    Camera& camera = MakeCamera("camera");
    // The box around the origin of x and y tops out at y = 1, 2 below this light and within its
    // range of 5. The box at z = 17 starts at 16.5, which is 6.5 away.
    Light& point = MakeLight(LightType::kPoint, Vector3f(0, 3, 10));
    point.SetRange(5.0f);
    // At y = -3, 6 below the light, a half angle of 30 degrees reaches 6 * tan(30) = 3.46
    // sideways, to x = 2.54. The box beside the cone ends at 2.5, so it misses by a little; the
    // one straight below is hit.
    Light& spot = MakeLight(LightType::kSpot, Vector3f(6, 3, 10), kPointingDown);
    spot.SetRange(10.0f);
    spot.SetSpotAngle(60.0f);
    // Range and angle were changed after MakeLight had updated the lights, so they need another
    // update before the cull.
    GetLightManagerPtr()->EnsureAllLightsUpToDate();
    TestRenderer& nearPoint = MakeRenderer(AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    TestRenderer& outOfRange = MakeRenderer(AABB(Vector3f(0, 3, 17), Vector3f(0.5f, 0.5f, 0.5f)));
    TestRenderer& underSpot = MakeRenderer(AABB(Vector3f(6, -2, 10), Vector3f(1, 1, 1)));
    TestRenderer& besideSpot = MakeRenderer(AABB(Vector3f(2, -2.5f, 10), Vector3f(0.5f, 0.5f, 0.5f)));
    CullResults results;
    Cull(camera, results);
    const std::vector<const BaseRenderer*> pointCasters = Casters(results, point);
    const std::vector<const BaseRenderer*> spotCasters = Casters(results, spot);
    // Whole lists are compared, so a caster of one light turning up at the other fails as well.
    EXPECT_EQ(pointCasters, (std::vector<const BaseRenderer*>{&nearPoint}));
    EXPECT_EQ(spotCasters, (std::vector<const BaseRenderer*>{&underSpot}));
    (void)outOfRange;
    (void)besideSpot;
}

TEST_F(ShadowCasterCullingTest, OneAndSevenWorkersGiveEqualCasterLists)
{
    Camera& camera = MakeCamera("camera");
    // 0.3 squared plus 0.2 squared is 0.13, so this w gives the quaternion unit length.
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 0, 0),
                           Quaternionf(0.3f, 0.2f, 0.0f, std::sqrt(1.0f - 0.13f)));
    std::mt19937 random(5u);
    std::uniform_real_distribution<float> coordinate(-80.0f, 80.0f);
    for (int i = 0; i < 12000; ++i)
        MakeRenderer(AABB(Vector3f(coordinate(random), coordinate(random), coordinate(random) + 40.0f),
                          Vector3f(0.5f, 0.5f, 0.5f)));
    std::vector<const BaseRenderer*> byWorkers[2];
    const int workerCounts[2] = {1, 7};
    for (int run = 0; run < 2; ++run)
    {
        // The test makes its own queue for each run, so none may exist beforehand.
        ASSERT_EQ(GetJobQueue(), nullptr);
        CreateJobQueue("Job", "Worker", workerCounts[run]);
        {
            CullResults results;
            Cull(camera, results);
            byWorkers[run] = Casters(results, sun);
            // Jobs of this cull must be done, and the results gone at the end of the scope, before
            // the queue is destroyed.
            results.SyncAllJobs();
        }
        DestroyJobQueue();
    }
    // The bounds make sure that the lists are neither trivially short nor nearly the whole scene
    // of 12000.
    EXPECT_GT(byWorkers[0].size(), 50u);
    EXPECT_LT(byWorkers[0].size(), 6000u);
    // The renderers outlive both runs, so their pointers can be compared; equality covers the
    // order too, not just the set.
    EXPECT_EQ(byWorkers[0], byWorkers[1]);
}

TEST_F(ShadowCasterCullingTest, ACasterWithNonFiniteBoundsIsNoCasterAndIsReportedOnce)
{
    Camera& camera = MakeCamera("camera");
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 0, 0), kPointingDown);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Renderers on game objects, as the renderer components are: the log names the object.
    const char* const components[] = {"Transform", nullptr};
    std::vector<int32_t> ownerIDs;
    // Comparisons with NaN are false, so a rule that refuses on "distance < 0" would let such a
    // box through. The two boxes have it on different axes.
    for (const AABB& bounds : {AABB(Vector3f(nan, 0, 10), Vector3f(1, 1, 1)), AABB(Vector3f(0, nan, 10), Vector3f(1, 1, 1))})
    {
        auto renderer = std::make_unique<OwnedTestRenderer>();
        renderer->m_Owner = &CreateActiveGameObjectWithComponents("nan caster", components);
        m_Made.push_back(renderer->m_Owner);
        ownerIDs.push_back(renderer->m_Owner->GetInstanceID());
        renderer->SetWorldBounds(bounds);
        renderer->GetDataBlock().localAABB = bounds;
        renderer->AddToScene();
        // Moving the pointer leaves the renderer at the address the scene got from AddToScene.
        m_Renderers.push_back(std::move(renderer));
    }
    TestRenderer& good = MakeRenderer(AABB(Vector3f(0, 5, 10), Vector3f(1, 1, 1)));
    CullResults results;
    Cull(camera, results);
    EXPECT_EQ(Casters(results, sun), (std::vector<const BaseRenderer*>{&good}));
    // Two bad casters, one message: the report is made once for the cull, not once for each
    // renderer.
    EXPECT_EQ(CountLogEntries(m_Log, "bounds are not finite"), 1u);
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
    {
        if (std::strstr(entry.message.c_str(), "bounds are not finite") != nullptr)
        {
            // Either owner is accepted, so the test doesn't depend on which bad caster is met
            // first.
            EXPECT_NE(std::find(ownerIDs.begin(), ownerIDs.end(), entry.instanceID), ownerIDs.end()) << entry.instanceID;
        }
    }
}

TEST_F(ShadowCasterCullingTest, TypeCallbacksGetTheLightsCastersWithAViewFromTheLight)
{
    Camera& camera = MakeCamera("camera");
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 0, 0), kDownAndForward);
    TestRenderer& caster = MakeRenderer(AABB(Vector3f(0, 10, 10), Vector3f(1, 1, 1)));
    MakeRenderer(AABB(Vector3f(0, -60, 10), Vector3f(1, 1, 1)));
    // Static, so that the lambda can reach them without a capture. They outlive the test, which is
    // why the list is cleared before use.
    static std::vector<BaseRenderer*> s_Seen;
    static uint8_t s_FromLight = 0;
    s_Seen.clear();
    auto callback = [](BaseRenderer* const* renderers, size_t count, const RendererTypeVisibilityView& view) {
        // Replaces what an earlier call left, so the checks below see the last call.
        s_Seen.assign(renderers, renderers + count);
        s_FromLight = view.fromLight;
    };
    RendererTypeVisibilityCallbacks& callbacks = GetRendererTypeVisibilityCallbacks(RendererType::MeshRenderer);
    callbacks.Register(callback);
    CullResults results;
    Cull(camera, results);
    // Casters also syncs the record's fence, so the lists are final before the callbacks are
    // invoked on them.
    ASSERT_EQ(Casters(results, sun).size(), 1u);
    ShadowCulling::InvokeShadowCasterCullingCallbacks(results, *results.shadowCasters[0], *results.shadowCullData);
    // The callback table is shared beyond this test, so the entry is taken out before the checks.
    callbacks.Unregister(callback);
    EXPECT_EQ(s_Seen, (std::vector<BaseRenderer*>{&caster}));
    EXPECT_EQ(s_FromLight, 1);
}

TEST_F(ShadowCasterCullingTest, ACameraWithoutRenderersSchedulesNothingAndItsListsStayEmpty)
{
    Camera& camera = MakeCamera("camera");
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 0, 0), kDownAndForward);
    CullResults results;
    Cull(camera, results);
    ASSERT_EQ(results.shadowCasters.size(), 1u);
    const ShadowCasterCullResult& record = *results.shadowCasters[0];
    // The light still gets its record, but with no renderers it has no job of its own: its fence
    // is simply the scene culling's, and syncing it works as usual.
    EXPECT_TRUE(record.fence == results.sceneCullingFence);
    EXPECT_TRUE(Casters(results, sun).empty());
}

TEST_F(ShadowCasterCullingTest, ACullMakesItsShadowContextOnlyWhileSomeLightHasShadows)
{
    Camera& camera = MakeCamera("camera");
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 0, 0), kDownAndForward);
    MakeRenderer(AABB(Vector3f(0, 20, 10), Vector3f(1, 1, 1)));
    // Starts with the sun unshadowed, so the first cull has no light that needs a shadow context.
    sun.SetShadowType(0);
    GetLightManagerPtr()->EnsureLightUpToDate(sun);
    {
        CullResults results;
        Cull(camera, results);
        EXPECT_FALSE(results.shadowCullData.has_value());
        EXPECT_TRUE(results.shadowCasters.empty());
        EXPECT_FALSE(results.activeLights.directionalCastsShadows);
    }
    sun.SetShadowType(1);
    GetLightManagerPtr()->EnsureLightUpToDate(sun);
    // A fresh object for the second cull, so nothing seen below can come from the first.
    CullResults results;
    Cull(camera, results);
    EXPECT_TRUE(results.shadowCullData.has_value());
    ASSERT_EQ(results.shadowCasters.size(), 1u);
    EXPECT_EQ(Casters(results, sun).size(), 1u);
}

namespace ShadowCullingTests
{
// One entry for each group cull, in call order; the test using it clears it before and after.
std::vector<int32_t> s_GroupPlaneCounts;
JobFence CountGroupPlanes(BatchRendererGroup&, BatchCullingContext& record, const LODParameters&)
{
    s_GroupPlaneCounts.push_back(record.planeCount);
    // An empty fence: the callback has done its work and leaves nothing to wait for.
    return JobFence();
}
} // namespace ShadowCullingTests

// Batch renderer groups cull once for the camera and once more with each shadowed light's caster
// planes; the light's record keeps that answer until the cull results go.
TEST_F(ShadowCasterCullingTest, ShadowedLightsCullTheBatchGroupsWithTheirOwnPlanes)
{
    s_GroupPlaneCounts.clear();
    Camera& camera = MakeCamera("camera");
    MakeLight(LightType::kDirectional, Vector3f(0, 0, 0), kDownAndForward);
    MakeRenderer(AABB(Vector3f(0, 20, 10), Vector3f(1, 1, 1)));
    // Declared outside the scope of the results, so the group outlives them and the batch answers
    // they hold.
    BatchRendererGroup group(&CountGroupPlanes);
    group.AddBatch(1, 4, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    {
        CullResults results;
        Cull(camera, results);
        ASSERT_EQ(results.shadowCasters.size(), 1u);
        const ShadowCasterCullResult& record = *results.shadowCasters[0];
        ASSERT_NE(record.batchCulling, nullptr);
        // The light's answer must be a separate one; sharing the camera's would cull the groups
        // with the wrong planes.
        ASSERT_NE(record.batchCulling, results.batchCulling);
        EXPECT_EQ(record.batchCulling->records[0].planeCount, record.parameters.cullingPlaneCount);
        ASSERT_EQ(s_GroupPlaneCounts.size(), 2u) << "the camera's cull and the light's";
        // The camera's cull comes first, so entry 1 is the light's and has to carry the light's
        // caster plane count.
        EXPECT_EQ(s_GroupPlaneCounts[1], record.parameters.cullingPlaneCount);
    }
    s_GroupPlaneCounts.clear();
}
