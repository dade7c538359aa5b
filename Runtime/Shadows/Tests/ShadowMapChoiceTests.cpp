// The choices around a shadow map: the render-texture format per light kind and device, and the
// screen-space collect shader's pass for hard and soft shadows.
#include "Runtime/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Shadows/ShadowMapSetup.h"

#include <gtest/gtest.h>

// Two table-driven tests cover choices whose result is a plain number: the render-texture format a
// light's shadow map gets and the pass index the collect step draws with. Each test passes
// hand-filled inputs to one static function and compares the answer row by row. The tests share no
// state, and a failing row prints its name while the remaining rows still run.
TEST(ShadowMapFormat, DepthForMapsAndTheFirstRenderableDistanceFormatForCubes)
{
    using Caps = ShadowMapSetup::ShadowFormatCaps;
    // Formats left out of the list keep the default of canRender, so a row has to name each format
    // it wants renderable.
    auto caps = [](bool shadow, bool cube, bool encoded, std::initializer_list<int32_t> renderable) {
        Caps c;
        c.shadowMapFormat = shadow;
        c.cubeShadowMaps = cube;
        c.encodedCubeDistances = encoded;
        for (int32_t format : renderable)
            c.canRender[format] = true;
        return c;
    };
    struct Case
    {
        const char* name;
        LightType type;
        Caps caps;
        int32_t format;
    };
    // The point rows fix a preference, not a numeric order: {50, 45} gives 50 and {45} alone gives
    // 45. Format 49 alone gives 0 even with encoded distances, and 0 means the light gets no map.
    const Case cases[] = {
        {"directional with shadow-map depth", LightType::kDirectional, caps(true, false, false, {}), 143},
        {"spot without it: plain depth", LightType::kSpot, caps(false, false, false, {}), 142},
        {"point with cube shadow maps", LightType::kPoint, caps(true, true, false, {}), 143},
        {"point with encoded distances", LightType::kPoint, caps(false, false, true, {8, 49}), 8},
        {"point, encoded but not renderable", LightType::kPoint, caps(false, false, true, {49}), 0},
        {"point: the first float format", LightType::kPoint, caps(false, false, false, {50, 45}), 50},
        {"point: the second when the first cannot", LightType::kPoint, caps(false, false, false, {45}), 45},
        {"point without any: no map", LightType::kPoint, caps(false, false, false, {}), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShadowMapSetup::ChooseShadowMapFormat(c.type, c.caps), c.format) << c.name;
}

TEST(ScreenSpaceShadowPasses, SoftAndForcedPassesFallBackToTheFirstPass)
{
    using Passes = ScreenSpaceShadows::CollectPasses;
    struct Case
    {
        const char* name;
        Passes passes;
        bool soft;
        bool forced;
        int32_t pass;
    };
    // Passes holds the forced soft, the soft and the forced hard pass in that order, -1 marking a
    // missing one. Soft and forced tries 3, then 1, then 0; with {-1, -1, 2} it ends at 0 and not
    // at the hard pass 2.
    const Case cases[] = {
        {"hard, standard camera", Passes{3, 1, 2}, false, false, 0},
        {"soft", Passes{3, 1, 2}, true, false, 1},
        {"soft and forced", Passes{3, 1, 2}, true, true, 3},
        {"soft and forced without the forced soft pass", Passes{-1, 1, 2}, true, true, 1},
        {"soft without either soft pass", Passes{-1, -1, 2}, true, true, 0},
        {"hard and forced", Passes{3, 1, 2}, false, true, 2},
        {"hard and forced without the pass", Passes{3, 1, -1}, false, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenSpaceShadows::ChooseCollectPass(c.passes, c.soft, c.forced), c.pass) << c.name;
}
