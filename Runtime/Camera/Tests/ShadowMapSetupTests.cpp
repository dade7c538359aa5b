// Shadow-map set-up: map sizes from custom and quality resolutions under the device's bounds, the
// cascade splits and atlas layouts, local-light shadow projections, "_LightShadowData" and the depth
// flip; and the camera's persistent shadow-map cache.
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/ShadowTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shadows/PersistentShadowMaps.h"
#include "Runtime/Shadows/ShadowMapSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Plain values go into the functions of ShadowMapSetup, and the results are checked against
// tables, worked numbers, or points carried through the returned matrices. The two cascade-fitting
// tests chain these functions: the splits from CalculateShadowSplits go into a
// DirectionalShadowFitInput, from which FitDirectionalCascades fills the cascade records and the
// receiver matrices. The cache test stands apart and uses only the persistent-map functions. The
// last test has a fixture because it reads shader parameters back from a null graphics device and
// keywords from a pass context.
ShadowCullData CameraOfSize(float width, float height)
{
    ShadowCullData data;
    data.pixelWidth = width;
    data.pixelHeight = height;
    return data;
}

Vector4f TransformHomogeneous(const Matrix4x4f& m, const Vector3f& p)
{
    // Get takes the row first, so this is the matrix times the column (p, 1). The result keeps w
    // undivided: callers divide by it for perspective matrices, and they can still check its sign,
    // which a divided point would have lost.
    return Vector4f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                    m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                    m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3),
                    m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3));
}
} // namespace

TEST(ShadowMapResolution, CustomAndQualityResolutionsUnderTheDeviceBound)
{
    // The two devices differ in memory and in size limits at once, so a row that changes between
    // them does not show which of the two decided the result.
    ShadowDeviceLimits big;
    big.videoMemoryMB = 1024.0f;
    big.maxTextureSize = 8192;
    big.maxCubeMapSize = 8192;
    ShadowDeviceLimits small;
    small.videoMemoryMB = 256.0f;
    small.maxTextureSize = 2048;
    small.maxCubeMapSize = 2048;
    // Rows without a custom size start from this camera size and the light's share of the screen,
    // so changing these numbers changes their expected sizes.
    const ShadowCullData phone = CameraOfSize(1136.0f, 640.0f);
    struct Case
    {
        const char* name;
        LightType type;
        Vector2f screen;
        // Halvings below the best quality. On the small device the directional map is 2048 at
        // shift 0 and 1024 at shift 1.
        int32_t shift;
        // A positive value takes the place of the quality size and is raised to a power of two:
        // 3000 gives 4096 and 20 gives 32. The result is at least 16, as the rows with 8 show, and
        // the device's limit still holds, so 3000 gives 2048 on the small device. Zero and
        // negative values give the same result as -1.
        int32_t custom;
        const ShadowDeviceLimits* limits;
        int32_t expected;
    };
    const Case cases[] = {
        {"custom 3000, directional", LightType::kDirectional, Vector2f(1, 1), 0, 3000, &big, 4096},
        {"custom 3000 on a 2048 device", LightType::kDirectional, Vector2f(1, 1), 0, 3000, &small, 2048},
        {"custom 20, directional", LightType::kDirectional, Vector2f(1, 1), 0, 20, &big, 32},
        {"custom 20, spot", LightType::kSpot, Vector2f(1, 1), 0, 20, &big, 32},
        {"custom 8, spot", LightType::kSpot, Vector2f(1, 1), 0, 8, &big, 16},
        {"custom 8, point", LightType::kPoint, Vector2f(1, 1), 0, 8, &big, 16},
        {"quality low on 1136 x 640", LightType::kDirectional, Vector2f(1, 1), 3, -1, &big, 1024},
        {"quality very high, large memory", LightType::kDirectional, Vector2f(1, 1), 0, -1, &big, 4096},
        {"quality very high, small memory", LightType::kDirectional, Vector2f(1, 1), 0, -1, &small, 2048},
        {"quality high, small memory", LightType::kDirectional, Vector2f(1, 1), 1, -1, &small, 1024},
        {"spot over half the screen", LightType::kSpot, Vector2f(0.5f, 0.25f), 0, -1, &big, 2048},
        {"spot on a tenth, low", LightType::kSpot, Vector2f(0.1f, 0.1f), 3, -1, &big, 32},
        {"point on a quarter", LightType::kPoint, Vector2f(0.25f, 0.25f), 0, -1, &big, 512},
        {"point, small memory", LightType::kPoint, Vector2f(1, 1), 0, -1, &small, 512},
        {"custom 0 is no custom size", LightType::kSpot, Vector2f(0.1f, 0.1f), 3, 0, &big, 32},
        {"custom negative is no custom size", LightType::kDirectional, Vector2f(1, 1), 3, -50, &big, 1024},
        {"empty screen rect gives the minimum", LightType::kPoint, Vector2f(0, 0), 0, -1, &big, 16},
        {"area lights", LightType::kRectangle, Vector2f(1, 1), 0, -1, &big, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShadowMapSetup::CalculateShadowMapResolution(phone, c.type, c.screen, c.shift, c.custom, *c.limits),
                  c.expected);
    }
    // The light's own quality comes first and the global one second; -1 on the light means the
    // global one counts. The shift is 3 minus the quality used, so a light set to 2 under global
    // quality 0 gets 3 - 2 = 1.
    EXPECT_EQ(ShadowMapSetup::GetResolutionShift(-1, 0), 3);
    EXPECT_EQ(ShadowMapSetup::GetResolutionShift(-1, 3), 0);
    EXPECT_EQ(ShadowMapSetup::GetResolutionShift(2, 0), 1);
}

TEST(ShadowCascades, SplitsAndLayouts)
{
    // Inner split fractions for four cascades. With near 1 and distance 101 they become 1 + 100 *
    // 0.1 = 11, 1 + 100 * 0.25 = 26 and 1 + 100 * 0.5 = 51.
    const Vector3f four(0.1f, 0.25f, 0.5f);
    struct Case
    {
        const char* name;
        bool single;
        int32_t cascades;
        // The count of splits that comes back, which can be lower than the cascades asked for: 3
        // and 7 are not supported layouts and fall back to one split.
        int32_t count;
        // Entries past the last split are filled too, each 1.01 times the one before: 101, 102.01,
        // 103.0301, 104.060401. All five are compared, so the filler is part of what the test
        // holds fixed.
        float distances[5];
        // The layout is asked for by the cascade setting and not by the resulting split count,
        // which is why the single-split row with 4 cascades still expects 2 by 2.
        int32_t columns, rows;
    };
    // near 1, shadow distance 101: inner distances 1 + 100 f.
    const Case cases[] = {
        {"one", false, 1, 1, {1, 101, 102.01f, 103.0301f, 104.060401f}, 1, 1},
        {"two", false, 2, 2, {1, 41, 101, 102.01f, 103.0301f}, 2, 1},
        {"four", false, 4, 4, {1, 11, 26, 51, 101}, 2, 2},
        {"single split for local lights", true, 4, 1, {1, 101, 102.01f, 103.0301f, 104.060401f}, 2, 2},
        {"three", false, 3, 1, {1, 101, 102.01f, 103.0301f, 104.060401f}, 1, 1},
        {"seven", false, 7, 1, {1, 101, 102.01f, 103.0301f, 104.060401f}, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The 0.4 is the one inner fraction for two cascades, giving 1 + 100 * 0.4 = 41; the
        // vector is the one for four. Both are passed in every row, and the cascade count decides
        // which one matters.
        const ShadowSplits splits = ShadowMapSetup::CalculateShadowSplits(c.single, c.cascades, 1.0f, 101.0f, 0.4f, four);
        EXPECT_EQ(splits.count, c.count);
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(splits.distances[k], c.distances[k], 1e-3f) << k;
        // The fractions are compared exactly: the first is 0 and the one at index count is 1, so
        // the splits span the whole range without a rounding gap at either end.
        EXPECT_EQ(splits.fractions[0], 0.0f);
        EXPECT_EQ(splits.fractions[splits.count], 1.0f);
        const ShadowCascadeLayout layout = ShadowMapSetup::GetCascadeLayout(c.cascades);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.rows, c.rows);
    }
    // Two cascades: a 2:1 map of two square tiles.
    int32_t width = 0, height = 0;
    ShadowMapSetup::GetShadowMapSize(2048, 2, width, height);
    EXPECT_EQ(width, 2048);
    EXPECT_EQ(height, 1024);
    const ShadowCascadeLayout two = ShadowMapSetup::GetCascadeLayout(2);
    // The tile is 2048 / 2 = 1024 wide and 1024 / 1 = 1024 high. If the size and layout functions
    // disagreed about two cascades, the tiles would stop being square.
    EXPECT_EQ(width / two.columns, height / two.rows);
    ShadowMapSetup::GetShadowMapSize(2048, 4, width, height);
    EXPECT_EQ(height, 2048);
}

TEST(ShadowProjections, LocalLightPlanesAndMatrices)
{
    struct Case
    {
        float range, lightNear, expectedNear, expectedFar;
    };
    // The near plane is the light's own value, but not below the smaller of 0.1 and one hundredth
    // of the range. For range 5 that floor is 0.05, so 0.2 stays and 0.01 rises to 0.05; for range
    // 100 the floor is 0.1. The far plane is 1.01 times the range.
    const Case cases[] = {{5.0f, 0.2f, 0.2f, 5.05f}, {5.0f, 0.01f, 0.05f, 5.05f}, {100.0f, 0.01f, 0.1f, 101.0f}};
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(ShadowMapSetup::CalculateLocalShadowNearPlane(c.range, c.lightNear), c.expectedNear);
        EXPECT_FLOAT_EQ(ShadowMapSetup::CalculatePointShadowFarPlane(c.range), c.expectedFar);
        const Vector4f params = ShadowMapSetup::CalculatePointLightProjectionParams(c.range, c.lightNear, 0.05f);
        const float n = c.expectedNear, f = c.expectedFar;
        // For the first row n is 0.2 and f is 5.05, so x is 5.05 / -4.85, about -1.041, and y is
        // 1.01 / -4.85, about -0.208. Both are negative because n - f is.
        EXPECT_FLOAT_EQ(params.x, f / (n - f));
        EXPECT_FLOAT_EQ(params.y, f * n / (n - f));
        // The third argument passes through to z unchanged, while w is the same 0.97 in every row.
        EXPECT_FLOAT_EQ(params.z, 0.05f);
        EXPECT_FLOAT_EQ(params.w, 0.97f);
    }

    // Each cube face sees the point along its axis at the centre of its map.
    Matrix4x4f views[6], projections[6];
    // The light is away from the origin, so a view matrix that left out the light's position would
    // fail the centre checks below.
    const Vector3f light(1, 2, 3);
    ShadowMapSetup::CalculatePointShadowFaces(light, 5.0f, 0.2f, views, projections);
    // The order of these axes is the face order the function must keep: +x, -x, +y, -y, +z, -z.
    // Swapping two entries would put the tested point outside its face.
    const Vector3f axes[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                              Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    for (int face = 0; face < 6; ++face)
    {
        Matrix4x4f clip;
        // The view is applied first and the projection second, so the projection stands on the
        // left. The point lies 3 units out, between the near plane 0.2 and the far plane 5.05.
        MultiplyMatrices4x4(projections[face], views[face], &clip);
        const Vector4f p = TransformHomogeneous(clip, light + axes[face] * 3.0f);
        EXPECT_NEAR(p.x / p.w, 0.0f, 1e-5f) << face;
        EXPECT_NEAR(p.y / p.w, 0.0f, 1e-5f) << face;
        // A point behind the light would also divide to x and y of 0, so the sign of w is what
        // proves that the face looks towards the point and not away from it.
        EXPECT_GT(p.w, 0.0f) << face;
        EXPECT_LT(std::fabs(p.z / p.w), 1.0f) << face;
    }

    // A spot light at the origin looking along +z: a point on its axis lands in the middle of the map,
    // at a depth between 0 and 1; reversed depth flips the clip depth.
    SharedLightData* spot = SharedLightData::Create(kMemTempAlloc);
    spot->m_Type = static_cast<int32_t>(LightType::kSpot);
    spot->m_Range = 10.0f;
    spot->m_SpotAngle = 60.0f;
    // The fields above are written directly, so Precalc has to follow them and come before the
    // matrices are asked for.
    spot->Precalc(false);
    Matrix4x4f view, projection, worldToShadow;
    ShadowMapSetup::CalculateSpotShadowMatrices(*spot, false, view, projection, worldToShadow);
    // This matrix leads to map coordinates from 0 to 1, not to clip space from -1 to 1, so the
    // middle is 0.5.
    const Vector4f s = TransformHomogeneous(worldToShadow, Vector3f(0, 0, 5));
    EXPECT_NEAR(s.x / s.w, 0.5f, 1e-5f);
    EXPECT_NEAR(s.y / s.w, 0.5f, 1e-5f);
    EXPECT_GT(s.z / s.w, 0.0f);
    EXPECT_LT(s.z / s.w, 1.0f);
    // The scale is the cotangent of half the cone angle: 60 degrees gives 1 / tan(30 degrees),
    // about 1.732.
    EXPECT_NEAR(projection.Get(0, 0), 1.0f / std::tan(30.0f * 3.14159265f / 180.0f), 1e-4f);
    Matrix4x4f flipped;
    ShadowMapSetup::FlipProjectionDepth(true, projection, flipped);
    for (int column = 0; column < 4; ++column)
    {
        // The whole depth row changes sign, its last column included, while the y row stays as it
        // was. The flip is therefore in depth only and does not turn the image over.
        EXPECT_EQ(flipped.Get(2, column), -projection.Get(2, column));
        EXPECT_EQ(flipped.Get(1, column), projection.Get(1, column));
    }
    // Without the flip the output must still be written, as an exact copy; it holds the flipped
    // matrix from the call before.
    ShadowMapSetup::FlipProjectionDepth(false, projection, flipped);
    EXPECT_TRUE(CompareApproximately(flipped, projection, 0.0f));
    spot->Release();
}

TEST(ShadowReceiverConstants, LightShadowDataFadesOverTheLastFifthOfTheDistance)
{
    // x is 1 - 0.75 = 0.25 and y is 100 / 50 = 2. The fade covers a fifth of 50, which is 10
    // units, and ends at 40, so z is 1 / 10 = 0.1 and w is -30 / 10 = -3.
    const Vector4f faded = ShadowMapSetup::CalculateLightShadowData(100.0f, 0.75f, 50.0f, 40.0f);
    EXPECT_FLOAT_EQ(faded.x, 0.25f);
    EXPECT_FLOAT_EQ(faded.y, 2.0f);
    // Fade start 40 - 10 = 30: 0 there, 1 at 40.
    EXPECT_FLOAT_EQ(30.0f * faded.z + faded.w, 0.0f);
    EXPECT_FLOAT_EQ(40.0f * faded.z + faded.w, 1.0f);
    // A last argument of 0 is a case of its own: y becomes infinite although the third argument is
    // still 50. With z at 0 and w at 1 the fade term is 1 at every distance.
    const Vector4f none = ShadowMapSetup::CalculateLightShadowData(100.0f, 1.0f, 50.0f, 0.0f);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, std::numeric_limits<float>::infinity());
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_EQ(none.w, 1.0f);
}

TEST(PersistentShadowMaps, FindStoreAndRelease)
{
    PersistentShadowMaps* cache = CreatePersistentShadowMaps();
    EXPECT_EQ(FindPersistentShadowMap(cache, 7), nullptr);
    PersistentShadowMapEntry first;
    first.cascadeCount = 2;
    first.splitDistances[1] = 3.0f;
    // Matrix 2 lies beyond the entry's two cascades. Finding the 9 again below shows that the
    // whole entry is kept and not just the part the cascade count covers.
    first.worldToShadow[2].Get(0, 3) = 9.0f;
    StorePersistentShadowMap(cache, first, 7);
    PersistentShadowMapEntry second;
    second.cascadeCount = 4;
    StorePersistentShadowMap(cache, second, 7);
    // A negative key is as good as a positive one, and the lookups of 6 and 8 below must not
    // return a neighbouring entry.
    StorePersistentShadowMap(cache, second, -3);
    const PersistentShadowMapEntry* found = FindPersistentShadowMap(cache, 7);
    // A fatal check, because the lines after it read through the pointer. They all run before the
    // release, which empties the entries.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->cascadeCount, 2); // the first store stays
    EXPECT_EQ(found->splitDistances[1], 3.0f);
    EXPECT_EQ(found->worldToShadow[2].Get(0, 3), 9.0f);
    ASSERT_NE(FindPersistentShadowMap(cache, -3), nullptr);
    EXPECT_EQ(FindPersistentShadowMap(cache, 6), nullptr);
    EXPECT_EQ(FindPersistentShadowMap(cache, 8), nullptr);
    // Entries without textures are skipped by the release; the cache is empty after it, and again
    // after a release of the empty cache.
    ReleasePersistentShadowMaps(cache);
    EXPECT_EQ(FindPersistentShadowMap(cache, 7), nullptr);
    ReleasePersistentShadowMaps(cache);
    EXPECT_TRUE(cache->entries.empty());
    DestroyPersistentShadowMaps(cache);
    // Destroying null does nothing, and a lookup in a null cache finds nothing, so callers need no
    // check of their own for a camera without a cache.
    DestroyPersistentShadowMaps(nullptr);
    EXPECT_EQ(FindPersistentShadowMap(nullptr, 7), nullptr);
}

TEST(ShadowCascadeFitting, ReceiversInEachSliceLandInTheirTileAndCastersInTheDepthRange)
{
    const ShadowTestView view;
    const float shadowDistance = 40.0f;
    // The light looks straight down; right x, up z.
    Matrix4x4f light;
    // The arguments are the light's right, up and forward axes in world space. Forward is -y, so a
    // greater height means a smaller depth in the map.
    light.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    MinMaxAABB receivers;
    receivers.m_Min = Vector3f(-60, -1.5f, 0);
    receivers.m_Max = Vector3f(60, -1, 60);
    MinMaxAABB casters;
    // The box must enclose the caster points tested below. They stand 4 above the plane, at y = 3,
    // and reach at most x = 0.5 * 40 * 0.5 = 10.
    casters.m_Min = Vector3f(-20, -1, 0);
    casters.m_Max = Vector3f(20, 6, 50);
    for (int projection : {0, 1})
        for (int cascadeCount : {1, 2, 4})
        {
            SCOPED_TRACE(testing::Message() << "projection " << projection << ", cascades " << cascadeCount);
            const ShadowCullData data = view.Setup(projection == 1, shadowDistance);
            DirectionalShadowFitInput input;
            input.cullData = &data;
            input.cameraProjection = view.input.projection;
            input.cameraToWorld = view.input.cameraToWorld;
            input.shadowProjection = projection;
            input.splits = ShadowMapSetup::CalculateShadowSplits(false, cascadeCount, 0.3f, shadowDistance, 0.33f,
                                                                 Vector3f(0.07f, 0.2f, 0.47f));
            input.mapWidth = 2048;
            // Two cascades lie side by side, so the map is half as high to keep the tiles square,
            // 1024 by 1024.
            input.mapHeight = cascadeCount == 2 ? 1024 : 2048;
            input.casterBounds = casters;
            input.receiverBounds = receivers;
            input.lightToWorld = light;
            DirectionalShadowFit fit;
            ShadowMapSetup::FitDirectionalCascades(input, fit);
            for (int k = 0; k < cascadeCount; ++k)
            {
                SCOPED_TRACE(testing::Message() << "cascade " << k);
                const ShadowCascadeRecord& cascade = fit.cascades[k];
                ASSERT_TRUE(cascade.valid);
                // Tiles are numbered along the row first. With two columns, cascade 3 is in column
                // 1 and row 1, so its x and y must both lie between 0.5 and 1.
                const float column = static_cast<float>(k % fit.layout.columns), row = static_cast<float>(k / fit.layout.columns);
                const float cw = 1.0f / fit.layout.columns, ch = 1.0f / fit.layout.rows;
                // Receiver points on the plane inside the view at depths within the cascade's slice.
                int tested = 0;
                // Within the slice and within the view (the plane shows from z = 2 on).
                const float zEnd = std::min(input.splits.distances[k + 1], shadowDistance) - 0.05f;
                // With four cascades the first slice ends at 0.3 + 0.07 * 39.7, about 3.08. Only
                // about one unit of it lies past z = 2, so the step has to stay small for that
                // slice to be sampled at all.
                for (float z = std::max(cascade.nearViewDistance, 2.0f) + 0.05f; z < zEnd; z += 0.37f)
                    for (float x = -0.5f; x <= 0.5f; x += 0.25f)
                    {
                        const Vector3f p(x * z * 0.5f, -1.0f, z);
                        // A directional light projects in parallel, so w stays 1 and the
                        // coordinates are used without a division.
                        const Vector4f s = TransformHomogeneous(fit.receiverWorldToShadow[k], p);
                        // Snapping moves a tile by less than a texel.
                        EXPECT_GE(s.x, column * cw - 1e-3f);
                        EXPECT_LE(s.x, (column + 1) * cw + 1e-3f);
                        EXPECT_GE(s.y, row * ch - 1e-3f);
                        EXPECT_LE(s.y, (row + 1) * ch + 1e-3f);
                        EXPECT_GE(s.z, 0.0f);
                        EXPECT_LE(s.z, 1.0f);
                        // A caster straight above it (towards the light) is nearer the light.
                        const Vector4f above = TransformHomogeneous(fit.cascades[k].worldToShadow, p + Vector3f(0, 4, 0));
                        EXPECT_GE(above.z, 0.0f);
                        EXPECT_LT(above.z, s.z);
                        ++tested;
                    }
                // Without this count an empty sampling range would let the cascade pass with
                // nothing checked.
                EXPECT_GT(tested, 0);
            }
            for (int k = cascadeCount; k < 4; ++k)
                EXPECT_TRUE(CompareApproximately(fit.receiverWorldToShadow[k], ShadowMapSetup::GetResetReceiverMatrix(false), 0.0f));
        }
}

TEST(ShadowCascadeFitting, NoCastersOrNoRangeLeavesTheCascadesInvalid)
{
    const ShadowTestView view;
    Matrix4x4f light;
    light.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    // At 40 the caster box is left as it was constructed, which is the case without casters. At
    // 0.3 the distance equals the near plane, so the range is empty.
    for (float shadowDistance : {40.0f, 0.3f})
    {
        const ShadowCullData data = view.Setup(false, shadowDistance);
        DirectionalShadowFitInput input;
        input.cullData = &data;
        input.cameraProjection = view.input.projection;
        input.cameraToWorld = view.input.cameraToWorld;
        input.shadowProjection = 0;
        input.splits = ShadowMapSetup::CalculateShadowSplits(false, 2, 0.3f, shadowDistance, 0.33f, Vector3f());
        input.mapWidth = 1024;
        input.mapHeight = 512;
        input.receiverBounds.m_Min = Vector3f(-10, -1, 0);
        input.receiverBounds.m_Max = Vector3f(10, 0, 30);
        if (shadowDistance < 1.0f)
        {
            // Casters are supplied here so that the empty range is the only thing that can make
            // the cascades invalid.
            input.casterBounds = input.receiverBounds;
        }
        input.lightToWorld = light;
        DirectionalShadowFit fit;
        ShadowMapSetup::FitDirectionalCascades(input, fit);
        // All four slots are checked although only two cascades are asked for: the unused ones
        // must be reset too.
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_FALSE(fit.cascades[k].valid);
            EXPECT_TRUE(CompareApproximately(fit.receiverWorldToShadow[k], ShadowMapSetup::GetResetReceiverMatrix(false), 0.0f));
        }
    }
    // With reversed depth the reset matrix carries 1 in the translation of its depth row, while
    // the first element of its x row is 0.
    const Matrix4x4f reversed = ShadowMapSetup::GetResetReceiverMatrix(true);
    EXPECT_EQ(reversed.Get(2, 3), 1.0f);
    EXPECT_EQ(reversed.Get(3, 3), 1.0f);
    EXPECT_EQ(reversed.Get(0, 0), 0.0f);
}

namespace ShadowMapSetupTests
{
// The null device keeps the built-in parameters it is given, so a test can read back what was set
// without drawing anything.
class ShadowReceiverConstantsTest : public CameraTest
{
protected:
    GfxDeviceNull device{kGfxRendererNull};
    ShaderPassContext context;
};
} // namespace ShadowMapSetupTests
using ShadowMapSetupTests::ShadowReceiverConstantsTest;

TEST_F(ShadowReceiverConstantsTest, CascadeParametersAndShadowKeywords)
{
    Matrix4x4f matrices[4];
    // The x scales are 1, 0.5, 0.25 and 0.125. The cascade scales further down are the first one
    // divided by each, hence 2 for the second cascade and 8 for the fourth.
    for (int k = 0; k < 4; ++k)
        matrices[k].SetScale(Vector3f(1.0f / static_cast<float>(1 << k), 1.0f, 1.0f));
    // Five distances bound four cascades: the near vector takes entries 0 to 3 and the far vector
    // entries 1 to 4, so 2, 6 and 15 occur in both.
    const float splits[5] = {0.3f, 2.0f, 6.0f, 15.0f, 40.0f};
    // The fourth component is the squared radius: 1, 9, 36 and 225 stand for radii 1, 3, 6 and 15.
    // The four values are gathered into one vector for the shader.
    const Vector4f spheres[4] = {Vector4f(0, 0, 1, 1), Vector4f(0, 0, 4, 9), Vector4f(0, 0, 10, 36), Vector4f(0, 0, 25, 225)};
    ShadowMapSetup::SetCascadedShadowReceiverParams(device, matrices, splits, spheres, 4, context);
    for (int k = 1; k < 4; ++k)
        EXPECT_TRUE(CompareApproximately(device.GetBuiltinParamMatrix(kShaderMatWorldToShadow0 + k), matrices[k], 0.0f));
    const Vector4f nearSplits = device.GetBuiltinParamVector(kShaderVecLightSplitsNear);
    const Vector4f farSplits = device.GetBuiltinParamVector(kShaderVecLightSplitsFar);
    EXPECT_EQ(nearSplits.x, 0.3f);
    EXPECT_EQ(nearSplits.w, 15.0f);
    EXPECT_EQ(farSplits.x, 2.0f);
    EXPECT_EQ(farSplits.w, 40.0f);
    EXPECT_EQ(device.GetBuiltinParamVector(kShaderVecShadowSplitSpheres0 + 2).z, 10.0f);
    const Vector4f radii = device.GetBuiltinParamVector(kShaderVecShadowSplitSqRadii);
    EXPECT_EQ(radii.x, 1.0f);
    EXPECT_EQ(radii.w, 225.0f);
    const Vector4f scales = device.GetBuiltinParamVector(kShaderVecShadowCascadeScales);
    EXPECT_EQ(scales.x, 1.0f);
    EXPECT_NEAR(scales.y, 2.0f, 1e-4f);
    EXPECT_NEAR(scales.w, 8.0f, 1e-4f);
    // The keyword is reached by its position right after the split-spheres one, and the loops
    // below walk the numbers from the depth keyword up to it. Reordering these keywords would
    // change what is tested.
    const int32_t singleCascade = kKeywordShadowsSplitSpheres + 1;
    EXPECT_FALSE(context.keywords.IsEnabled(singleCascade));
    ShadowMapSetup::SetCascadedShadowReceiverParams(device, matrices, splits, spheres, 1, context);
    EXPECT_TRUE(context.keywords.IsEnabled(singleCascade));

    for (int32_t keyword = kKeywordShadowsDepth; keyword <= singleCascade; ++keyword)
        context.keywords.Enable(keyword);
    // This keyword is turned on as well to show that clearing stops at the range above and leaves
    // it alone.
    context.keywords.Enable(kKeywordShadowsShadowmask);
    ShadowMapSetup::ClearShadowKeywords(context);
    for (int32_t keyword = kKeywordShadowsDepth; keyword <= singleCascade; ++keyword)
        EXPECT_FALSE(context.keywords.IsEnabled(keyword)) << keyword;
    EXPECT_TRUE(context.keywords.IsEnabled(kKeywordShadowsShadowmask));
}
