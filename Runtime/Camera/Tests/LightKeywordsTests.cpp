// The keywords and textures of lit passes: bake types with their mixed modes, the occlusion-mask
// selector, the shadow-mask and mixing keywords, the lightmap and shadow-mask textures with their
// keywords, the decode values, the shadow keywords, and the shadow and soft-shadow rules.
#include "Runtime/LightData/LightKeywords.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LightData/SharedLightData.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

namespace
{
// The part of a light's record that decides its keywords. The flag isBaked is separate from
// bakeType, so a light can ask for mixed baking and still not be baked.
struct Baking
{
    LightType type;
    bool isBaked;
    int32_t bakeType;
    int32_t mixedMode;
    int32_t channel;
};

// Returns a new record whose reference belongs to the caller, who ends it with Release. Fields not
// named in Baking keep what Create gave them.
SharedLightData* MakeRecord(const Baking& baking)
{
    SharedLightData* light = SharedLightData::Create(kMemTempAlloc);
    light->m_Type = static_cast<int32_t>(baking.type);
    light->m_BakingOutput.isBaked = baking.isBaked;
    light->m_BakingOutput.lightmapBakeMode.lightmapBakeType = baking.bakeType;
    light->m_BakingOutput.lightmapBakeMode.mixedLightingMode = baking.mixedMode;
    light->m_BakingOutput.occlusionMaskChannel = baking.channel;
    return light;
}

// The context lasts for a whole test, so keywords set by one case are still there for the next
// unless a test switches them itself or makes its own context.
class LightKeywordsTest : public CameraTest
{
protected:
    GfxDeviceNull m_Device{kGfxRendererNull};
    ShaderPassContext m_Context;
};
} // namespace

TEST_F(LightKeywordsTest, BakeTypesSelectorsAndShadowMaskKeywordsFollowTheLightsBakingOutput)
{
    struct Case
    {
        const char* name;
        Baking baking;
        bool mixing;
        // The mixed mode sits in the upper 32 bits and the bake type in the lower ones. A baked
        // mixed shadow-mask light gives 2 above and 1 below, so (2 << 32) | 1.
        uint64_t value;
        // One component is 1, at the light's occlusion channel: channel 2 gives (0, 0, 1, 0). A
        // channel of -1 gives the first component.
        Vector4f selector;
        bool shadowmask;
        // In these cases the keyword ends up on where the mixing flag and the shadow-mask result
        // agree: both hold for the channel 2 light and neither for the last three. It ends up off
        // where just one of them holds.
        bool shadowMixing;
    };
    using namespace LightBakeType;
    using namespace MixedLightingMode;
    // The first case asks for mixed baking but isBaked is false, so its type comes out as 4
    // instead of 1 and it gets no shadow mask. The rectangle light goes the other way: it says
    // realtime and not baked, yet its type comes out as 2, the same as for the baked light.
    const Case cases[] = {
        {"a realtime light in a shadow-mask scene", {LightType::kPoint, false, kMixed, kShadowmask, -1}, true,
         (2ull << 32) | 4, Vector4f(1, 0, 0, 0), false, false},
        {"a mixed shadow-mask light on channel 2", {LightType::kSpot, true, kMixed, kShadowmask, 2}, true,
         (2ull << 32) | 1, Vector4f(0, 0, 1, 0), true, true},
        {"the same without mixing", {LightType::kSpot, true, kMixed, kShadowmask, 1}, false, (2ull << 32) | 1,
         Vector4f(0, 1, 0, 0), true, false},
        {"a mixed subtractive light", {LightType::kDirectional, true, kMixed, kSubtractive, -1}, false,
         (1ull << 32) | 1, Vector4f(1, 0, 0, 0), false, true},
        {"a baked light", {LightType::kPoint, true, kBaked, kShadowmask, 3}, false, (2ull << 32) | 2,
         Vector4f(0, 0, 0, 1), false, true},
        {"an area light, baked whatever it says", {LightType::kRectangle, false, kRealtime, kIndirectOnly, -1}, false,
         2, Vector4f(1, 0, 0, 0), false, true},
    };
    for (const Case& c : cases)
    {
        SharedLightData* light = MakeRecord(c.baking);
        EXPECT_EQ(LightKeywords::GetLightBakeTypeAndMixedMode(*light), c.value) << c.name;
        // Both keywords are switched on before the call, so an expected false proves that the call
        // turned the keyword off. An expected true does not tell whether the call set it or left
        // it alone.
        m_Context.keywords.Enable(kKeywordShadowsShadowmask);
        m_Context.keywords.Enable(kKeywordLightmapShadowMixing);
        LightKeywords::SetLightOcclusionMaskKeywords(m_Device, c.mixing, *light, m_Context);
        const Vector4f selector = m_Device.GetBuiltinParamVector(kShaderVecOcclusionMaskSelector);
        EXPECT_TRUE(selector == c.selector) << c.name;
        EXPECT_EQ(m_Context.keywords.IsEnabled(kKeywordShadowsShadowmask), c.shadowmask) << c.name;
        EXPECT_EQ(m_Context.keywords.IsEnabled(kKeywordLightmapShadowMixing), c.shadowMixing) << c.name;
        light->Release();
    }
}

// The context is carried from case to case, so each call must also switch off the keywords that
// the case before it left on.
TEST_F(LightKeywordsTest, ShadowKeywordsPickOneMapKindAndSoftAndSplitSpheresOnlyWhereTheyApply)
{
    struct Case
    {
        const char* name;
        LightType type;
        int32_t shadowType;
        int32_t splitSpheres;
        bool screenSpace;
        bool softAllowed;
        int32_t map;
        bool soft;
        bool split;
    };
    // Screen-space shadows decide the map keyword before the light type does, so even the point
    // light gets the screen keyword in the first case. Without them a point light takes the cube
    // keyword and the others the depth one, also when unshadowed. Soft needs shadow type 2 and
    // permission: the spot light has the type but not the permission. Split spheres are asked for
    // on a point and a spot light too, but only the shadowed directional light gets them.
    const Case cases[] = {
        {"a point light with screen-space shadows", LightType::kPoint, 1, 1, true, true, kKeywordShadowsScreen, false,
         false},
        {"a point light", LightType::kPoint, 2, 0, false, true, kKeywordShadowsCube, true, false},
        {"a spot light, soft not allowed", LightType::kSpot, 2, 1, false, false, kKeywordShadowsDepth, false, false},
        {"a directional light with split spheres", LightType::kDirectional, 1, 1, true, true, kKeywordShadowsScreen,
         false, true},
        {"an unshadowed directional light", LightType::kDirectional, 0, 1, false, true, kKeywordShadowsDepth, false,
         false},
    };
    for (const Case& c : cases)
    {
        LightKeywords::SetShadowKeywords(m_Context, c.type, c.shadowType, c.splitSpheres, c.screenSpace, c.softAllowed);
        // Checks all three map keywords, so that exactly one is on and no leftover goes unseen.
        for (int32_t keyword : {kKeywordShadowsScreen, kKeywordShadowsCube, kKeywordShadowsDepth})
            EXPECT_EQ(m_Context.keywords.IsEnabled(keyword), keyword == c.map) << c.name << " keyword " << keyword;
        EXPECT_EQ(m_Context.keywords.IsEnabled(kKeywordShadowsSoft), c.soft) << c.name;
        EXPECT_EQ(m_Context.keywords.IsEnabled(kKeywordShadowsSplitSpheres), c.split) << c.name;
    }
    // The one combination that allows soft shadows. Each line below changes a single argument of
    // it, and that alone must turn the answer to false.
    EXPECT_TRUE(LightKeywords::AreSoftShadowsEnabled(true, true, false, 2, 50.0f));
    EXPECT_FALSE(LightKeywords::AreSoftShadowsEnabled(true, true, false, 1, 50.0f));
    EXPECT_FALSE(LightKeywords::AreSoftShadowsEnabled(true, true, false, 2, 0.0f));
    EXPECT_FALSE(LightKeywords::AreSoftShadowsEnabled(true, false, false, 2, 50.0f));
    EXPECT_FALSE(LightKeywords::AreSoftShadowsEnabled(true, true, true, 2, 50.0f));
}

namespace
{
// The texture id the built-in slot of the name holds in the context's sheet; 0 when never set.
uint32_t Bound(const ShaderPassContext& context, const char* name)
{
    const ShaderTextureProperty* record = context.properties.GetTextureProperty(FastPropertyName::ToID(name));
    return record != nullptr ? record->textureID : 0;
}

// Packs both lightmap indices into one value, the static one in the low 16 bits and the dynamic
// one in the high 16. Indices(0, 0xFFFF) is 0xFFFF0000: static entry 0 and no dynamic lightmap.
constexpr uint32_t Indices(uint32_t staticIndex, uint32_t dynamicIndex)
{
    return staticIndex | (dynamicIndex << 16);
}
} // namespace

TEST_F(LightKeywordsTest, LightmapKeywordsAndTexturesFollowTheRenderersIndicesAndTheLightmapsMode)
{
    SharedLightmapSettingsData lightmaps(kMemTempAlloc);
    // One entry per list, so index 0 is the only valid one. The ids are all different, which shows
    // which texture ended up in which slot.
    lightmaps.m_LightmapTextures.push_back({TextureID{11}, TextureID{12}, TextureID{13}});
    lightmaps.m_RealtimeLightmaps.push_back({TextureID{21}, TextureID{22}, TextureID{0}});
    struct Case
    {
        const char* name;
        uint32_t indices;
        int32_t lightmapsMode;
        int32_t lightingMode;
        bool keywordsOnly;
        bool dirCombined, lightmapOn, dynamicOn;
        uint32_t lightmap, lightmapInd, dynamic, dynamicDir; // what the slots hold afterwards (0: untouched)
    };
    // The static directional texture 12 is bound even when the combined keyword is off, whereas
    // the dynamic one, 22, is bound only in directional mode. Subtractive lighting, mode 2 here,
    // turns the combined keyword off despite directional lightmaps. Index 5 is past the list but
    // still counts as lightmapped: its keywords are on and its textures are zero. With keywords
    // only, the keywords follow the indices and no slot is written.
    const Case cases[] = {
        {"both indices none", Indices(0xFFFF, 0xFFFF), 1, 0, false, false, false, false, 0, 0, 0, 0},
        {"0xFFFE is none too", Indices(0xFFFE, 0xFFFE), 1, 0, false, false, false, false, 0, 0, 0, 0},
        {"a static lightmap, directional", Indices(0, 0xFFFF), 1, 0, false, true, true, false, 11, 12, 0, 0},
        {"a static lightmap, subtractive lighting", Indices(0, 0xFFFF), 1, 2, false, false, true, false, 11, 12, 0, 0},
        {"a static lightmap, non-directional", Indices(0, 0xFFFF), 0, 0, false, false, true, false, 11, 12, 0, 0},
        {"keywords only", Indices(0, 0), 1, 0, true, true, true, true, 0, 0, 0, 0},
        {"an index past the list binds zeros", Indices(5, 0xFFFF), 1, 0, false, true, true, false, 0, 0, 0, 0},
        {"a dynamic lightmap, directional", Indices(0xFFFF, 0), 1, 0, false, true, false, true, 0, 0, 21, 22},
        {"a dynamic lightmap, non-directional", Indices(0xFFFF, 0), 0, 0, false, false, false, true, 0, 0, 21, 0},
    };
    for (const Case& c : cases)
    {
        // A fresh context leaves every texture slot unset, while the three keywords start on so
        // that an expected false shows the call cleared them.
        ShaderPassContext context;
        for (int32_t keyword : {kKeywordDirLightmapCombined, kKeywordLightmapOn, kKeywordDynamicLightmapOn})
            context.keywords.Enable(keyword);
        lightmaps.m_LightmapsMode = c.lightmapsMode;
        lightmaps.m_LightingMode = c.lightingMode;
        LightKeywords::SetupLightmapKeywordsAndTextures(lightmaps, c.indices, context, c.keywordsOnly);
        EXPECT_EQ(context.keywords.IsEnabled(kKeywordDirLightmapCombined), c.dirCombined) << c.name;
        EXPECT_EQ(context.keywords.IsEnabled(kKeywordLightmapOn), c.lightmapOn) << c.name;
        EXPECT_EQ(context.keywords.IsEnabled(kKeywordDynamicLightmapOn), c.dynamicOn) << c.name;
        EXPECT_EQ(Bound(context, "quarn_Lightmap"), c.lightmap) << c.name;
        EXPECT_EQ(Bound(context, "quarn_LightmapInd"), c.lightmapInd) << c.name;
        EXPECT_EQ(Bound(context, "quarn_DynamicLightmap"), c.dynamic) << c.name;
        EXPECT_EQ(Bound(context, "quarn_DynamicDirectionality"), c.dynamicDir) << c.name;
        // Bound gives 0 both for a slot never set and for one set to a zero id. Fetching the
        // record tells the two apart: the index past the list must still have written one.
        if (c.lightmapOn && !c.keywordsOnly)
        {
            const ShaderTextureProperty* record =
                context.properties.GetTextureProperty(FastPropertyName::ToID("quarn_Lightmap"));
            ASSERT_NE(record, nullptr) << c.name;
            EXPECT_EQ(record->dimension, 2) << c.name;
        }
    }

    ShaderPassContext context;
    // The first vector belongs to the static lightmap and the second to the dynamic one. Different
    // values reveal a swap.
    LightKeywords::SetLightmapDecodeValues(Vector4f(2, 1, 0, 0), Vector4f(34, 2.2f, 0, 0), context);
    const int32_t staticDecode =
        context.properties.FindPropertyIndex(FastPropertyName::ToID("quarn_Lightmap_HDR"), ShaderPropertyKind::Vector);
    const int32_t dynamicDecode = context.properties.FindPropertyIndex(FastPropertyName::ToID("quarn_DynamicLightmap_HDR"),
                                                                       ShaderPropertyKind::Vector);
    // A missing property gives a negative index, which must not reach GetVector below.
    ASSERT_GE(staticDecode, 0);
    ASSERT_GE(dynamicDecode, 0);
    EXPECT_TRUE(context.properties.GetVector(staticDecode) == Vector4f(2, 1, 0, 0));
    EXPECT_TRUE(context.properties.GetVector(dynamicDecode) == Vector4f(34, 2.2f, 0, 0));
}

TEST_F(LightKeywordsTest, TheShadowMaskIsTheEntrysOnlyForAShadowMaskLightOnALightmappedRendererElseWhite)
{
    // The fallback mask is the built-in white texture, so it has to exist before any call here.
    // ResetBuiltinTextures at the end undoes this.
    CreateBuiltinTextures();
    const Texture2D* whiteTexture = GetWhiteTexture();
    ASSERT_NE(whiteTexture, nullptr);
    const uint32_t white = whiteTexture->GetTextureID().m_ID;
    SharedLightmapSettingsData lightmaps(kMemTempAlloc);
    lightmaps.m_LightmapTextures.push_back({TextureID{11}, TextureID{12}, TextureID{13}});
    // This entry has a lightmap but a zero shadow-mask id, for the case that falls back to white.
    lightmaps.m_LightmapTextures.push_back({TextureID{14}, TextureID{15}, TextureID{0}});
    using namespace LightBakeType;
    using namespace MixedLightingMode;
    struct Case
    {
        const char* name;
        Baking baking;
        uint32_t staticIndex;
        uint32_t mask;
        bool shadowmask;
    };
    // The keyword depends on the light and on the renderer having a static index, not on finding a
    // mask. Index 1 has no mask and index 7 is past the list, yet both keep the keyword and get
    // white. Index 0xFFFF means no lightmap, so the keyword goes off even for a shadow-mask light.
    const Case cases[] = {
        {"a shadow-mask light on a lightmapped renderer", {LightType::kPoint, true, kMixed, kShadowmask, 0}, 0, 13, true},
        {"the entry has no shadow mask", {LightType::kPoint, true, kMixed, kShadowmask, 0}, 1, white, true},
        {"an index past the list", {LightType::kPoint, true, kMixed, kShadowmask, 0}, 7, white, true},
        {"a renderer without a lightmap", {LightType::kPoint, true, kMixed, kShadowmask, 0}, 0xFFFF, white, false},
        {"a realtime light", {LightType::kPoint, false, kMixed, kShadowmask, 0}, 0, white, false},
        {"a subtractive light", {LightType::kPoint, true, kMixed, kSubtractive, 0}, 0, white, false},
    };
    for (const Case& c : cases)
    {
        SharedLightData* light = MakeRecord(c.baking);
        ShaderPassContext context;
        LightKeywords::SetupLightShadowMask(m_Device, true, *light, lightmaps, Indices(c.staticIndex, 0xFFFF), context,
                                            true);
        EXPECT_EQ(Bound(context, "quarn_ShadowMask"), c.mask) << c.name;
        EXPECT_EQ(context.keywords.IsEnabled(kKeywordShadowsShadowmask), c.shadowmask) << c.name;
        light->Release();
    }
    // Without the set-keyword flag the keyword stays as it was.
    ShaderPassContext context;
    context.keywords.Enable(kKeywordShadowsShadowmask);
    // Entry 0 does have a mask, 13, but the first argument is false, so white is bound all the
    // same.
    LightKeywords::SetShadowMaskTexture(false, lightmaps, Indices(0, 0xFFFF), context, false);
    EXPECT_EQ(Bound(context, "quarn_ShadowMask"), white);
    EXPECT_TRUE(context.keywords.IsEnabled(kKeywordShadowsShadowmask));
    ResetBuiltinTextures();
}

TEST_F(LightKeywordsTest, ShadowsNeedTheBuildTheDeviceAndTheQualityLevelAndADistanceWhenAsked)
{
    // Has to run before the settings are installed below, since it checks the answer for an empty
    // manager slot.
    EXPECT_FALSE(LightKeywords::AreShadowsEnabled(false)) << "no quality settings";
    QualitySettings* quality = Object::Produce<QualitySettings>();
    quality->Reset();
    SetManagerInContext(kQualitySettingsSlot, quality);
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are global, so the value is kept here and put back after the loop.
    const bool hadShadows = caps.m_HasShadows;
    struct Case
    {
        const char* name;
        bool buildShadows;
        bool deviceShadows;
        int32_t shadows;
        float distance;
        bool enabled;
        bool enabledWithDistance;
    };
    // Each case after the first changes one input of the working set. Level 1 still counts as
    // shadows and only 0 turns them off. A zero distance matters only to the call that asks for
    // the distance, so the two expected answers differ just there.
    const Case cases[] = {
        {"all on", true, true, 2, 40.0f, true, true},
        {"hard shadows only", true, true, 1, 40.0f, true, true},
        {"quality shadows off", true, true, 0, 40.0f, false, false},
        {"no device shadows", true, false, 2, 40.0f, false, false},
        {"a build without shadows", false, true, 2, 40.0f, false, false},
        {"a zero distance", true, true, 2, 0.0f, true, false},
    };
    for (const Case& c : cases)
    {
        LightKeywords::SetBuildShadowSupport(c.buildShadows, true);
        caps.m_HasShadows = c.deviceShadows;
        quality->SetShadowQuality(c.shadows);
        quality->SetShadowDistance(c.distance);
        // The argument says whether the shadow distance counts as well.
        EXPECT_EQ(LightKeywords::AreShadowsEnabled(false), c.enabled) << c.name;
        EXPECT_EQ(LightKeywords::AreShadowsEnabled(true), c.enabledWithDistance) << c.name;
    }
    caps.m_HasShadows = hadShadows;
    // Build support stays set between calls, so it is switched on again after the case that turned
    // it off.
    LightKeywords::SetBuildShadowSupport(true, true);
    // The slot is emptied before the object is destroyed, so the context never points at a dead
    // manager.
    SetManagerInContext(kQualitySettingsSlot, nullptr);
    DestroySingleObject(quality);
}
