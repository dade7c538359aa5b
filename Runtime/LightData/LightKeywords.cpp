/*
 * Turns light, lightmap, shadow and quality settings into keyword switches and texture bindings on
 * a ShaderPassContext, and answers which sub-shader or pass a draw may use. The light part rests
 * on one packed 64-bit value, the mixed-lighting mode with the effective bake type, which the
 * shadow-mask functions build and compare whole. Setters write the off state as well as the on
 * state, so a context reused for another light or renderer keeps no stale keyword from them. The
 * only state held here is the pair of build shadow flags; quality settings are fetched again at
 * each query.
 */
#include "Runtime/LightData/LightKeywords.h"

#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LightData/SharedLightData.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <algorithm>

namespace LightKeywordsCpp
{
constexpr int32_t kSoftShadows = 2;
constexpr int32_t kSplitSpheresOn = 1;
constexpr int32_t kModeShift = 32;
constexpr int32_t kChannelCount = 4;

// Mode 2 with bake type 1 gives 0x0000000200000001. Both values pass through uint32_t first: a
// negative bake type widened directly to 64 bits would fill the high half with ones and destroy
// the mode.
uint64_t Combine(int32_t mode, int32_t bakeType)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(mode)) << kModeShift) | static_cast<uint32_t>(bakeType);
}

constexpr int32_t kTexDimension2D = 2;

// Main thread: written when the build settings load, read while draws are prepared.
bool s_BuildHasShadows = true;
bool s_BuildHasSoftShadows = true;
constexpr int32_t kLightingModeSubtractive = 2; // the lighting-mode word that rules combined directional lightmaps out

void SetKeyword(ShaderPassContext& context, int32_t keyword, bool on)
{
    if (on)
        context.keywords.Enable(keyword);
    else
        context.keywords.Disable(keyword);
}

// The entry of the index, or an all-zero one for none or an index past the list.
LightmapTextureIDs EntryOf(const dynamic_array<LightmapTextureIDs>& entries, uint32_t index)
{
    // Returned by value, so the result doesn't depend on the list staying alive. With three
    // entries, index 2 gives the last one and index 3 or 0xFFFE gives the default entry.
    return index < entries.size() ? entries[index] : LightmapTextureIDs();
}

// A 2D texture in the built-in slot of the name.
void BindBuiltin(ShaderPassContext& context, const char* name, TextureID texture)
{
    context.properties.SetTextureWithDimension(FastPropertyName::ToID(name), texture, kTexDimension2D, 0);
}
} // namespace LightKeywordsCpp

// The mode is packed even for a light that isn't baked. Such a light carries the realtime bake
// type, so the whole-word comparisons for mixed lights still turn it down whatever its mode says.
uint64_t LightKeywords::GetLightBakeTypeAndMixedMode(const SharedLightData& light)
{
    const LightBakingOutput& output = light.m_BakingOutput;
    int32_t bakeType = output.isBaked ? output.lightmapBakeMode.lightmapBakeType : LightBakeType::kRealtime;
    // This comes after the isBaked choice and overrides it, so a rectangle or disc light counts as
    // baked even when its baking output says otherwise.
    if (light.GetType() == LightType::kRectangle || light.GetType() == LightType::kDisc)
        bakeType = LightBakeType::kBaked;
    return LightKeywordsCpp::Combine(output.lightmapBakeMode.mixedLightingMode, bakeType);
}

bool LightKeywords::IsMixedWithShadowmask(uint64_t bakeTypeAndMode)
{
    return bakeTypeAndMode == LightKeywordsCpp::Combine(MixedLightingMode::kShadowmask, LightBakeType::kMixed);
}

bool LightKeywords::IsMixedSubtractive(uint64_t bakeTypeAndMode)
{
    return bakeTypeAndMode == LightKeywordsCpp::Combine(MixedLightingMode::kSubtractive, LightBakeType::kMixed);
}

// The selector goes straight to the device as a built-in vector, while the keywords go to the
// context. Both have to be set again when the light changes.
void LightKeywords::SetLightOcclusionMaskKeywords(GfxDevice& device, bool mixing, const SharedLightData& light,
                                                  ShaderPassContext& context)
{
    using namespace LightKeywordsCpp;
    const int32_t channel = light.m_BakingOutput.occlusionMaskChannel;
    float selector[kChannelCount] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Channel 2 gives (0, 0, 1, 0). A channel of -1 or 4 falls back to the first component, which
    // also keeps the write inside the array.
    selector[channel >= 0 && channel < kChannelCount ? channel : 0] = 1.0f;
    device.SetBuiltinParamVector(kShaderVecOcclusionMaskSelector,
                                 Vector4f(selector[0], selector[1], selector[2], selector[3]));
    const uint64_t value = GetLightBakeTypeAndMixedMode(light);
    if (IsMixedWithShadowmask(value))
    {
        SetKeyword(context, kKeywordShadowsShadowmask, true);
        SetKeyword(context, kKeywordLightmapShadowMixing, mixing);
        return;
    }
    // The cast keeps the low 32 bits, so a baked light matches under any mixed-lighting mode,
    // unlike the two mixed tests, which need the mode to match too.
    const bool baked = static_cast<uint32_t>(value) == static_cast<uint32_t>(LightBakeType::kBaked);
    SetKeyword(context, kKeywordShadowsShadowmask, false);
    SetKeyword(context, kKeywordLightmapShadowMixing, baked || IsMixedSubtractive(value));
}

void LightKeywords::SetShadowKeywords(ShaderPassContext& context, LightType type, int32_t shadowType,
                                      int32_t splitSpheres, bool screenSpace, bool softAllowed)
{
    using namespace LightKeywordsCpp;
    SetKeyword(context, kKeywordShadowsSoft, shadowType == kSoftShadows && softAllowed);
    SetKeyword(context, kKeywordShadowsSplitSpheres,
               splitSpheres == kSplitSpheresOn && shadowType != kLightShadowsNone && type == LightType::kDirectional);
    // Screen space is tested first, so a point light drawn with screen-space shadows gets the
    // screen keyword and not the cube one. Spot and directional lights otherwise share the depth
    // keyword.
    const int32_t chosen = screenSpace ? kKeywordShadowsScreen
                           : type == LightType::kPoint ? kKeywordShadowsCube
                                                       : kKeywordShadowsDepth;
    // The two keywords not chosen are switched off here, so the choice made for an earlier light
    // can't stay on beside the new one.
    for (int32_t keyword : {kKeywordShadowsScreen, kKeywordShadowsCube, kKeywordShadowsDepth})
        SetKeyword(context, keyword, keyword == chosen);
}

bool LightKeywords::AreSoftShadowsEnabled(bool buildHasShadows, bool buildHasSoftShadows, bool deviceForbidsSoftShadows,
                                          int32_t qualityShadows, float shadowDistance)
{
    // A quality value of 1 still yields no soft shadows; 2 is the lowest that does. Both build
    // flags are tested because they are stored independently, and the soft flag can be true while
    // the shadow flag is false.
    return buildHasShadows && buildHasSoftShadows && !deviceForbidsSoftShadows && qualityShadows > 1 &&
           shadowDistance > 0.0f;
}

void LightKeywords::SetShadowMaskTexture(bool use, const SharedLightmapSettingsData& lightmaps, uint32_t indices,
                                         ShaderPassContext& context, bool setKeyword)
{
    using namespace LightKeywordsCpp;
    const LightmapTextureIDs entry = EntryOf(lightmaps.m_LightmapTextures, StaticLightmapIndex(indices));
    TextureID mask = entry.shadowMask;
    // The slot is bound on every call, with white standing in for an unused or absent mask, so a
    // mask from an earlier draw doesn't linger. If the white texture is missing too, a default id
    // is bound.
    if (!use || !mask.IsValid())
    {
        const Texture2D* white = GetWhiteTexture();
        mask = white != nullptr ? white->GetTextureID() : TextureID();
    }
    BindBuiltin(context, "quarn_ShadowMask", mask);
    // The keyword follows the use argument and not the texture found: a used entry without a mask
    // draws with the keyword on and the white texture.
    if (setKeyword)
        SetKeyword(context, kKeywordShadowsShadowmask, use);
}

void LightKeywords::SetupLightShadowMask(GfxDevice& device, bool mixing, const SharedLightData& light,
                                         const SharedLightmapSettingsData& lightmaps, uint32_t indices,
                                         ShaderPassContext& context, bool setKeyword)
{
    // Must run before the texture step. It sets the shadow-mask keyword from the light alone; with
    // setKeyword, the later call overwrites it with a value that also needs a static lightmap.
    // Without setKeyword the light's own value stands.
    SetLightOcclusionMaskKeywords(device, mixing, light, context);
    const bool use = StaticLightmapIndex(indices) != kNoLightmap &&
                     IsMixedWithShadowmask(GetLightBakeTypeAndMixedMode(light));
    SetShadowMaskTexture(use, lightmaps, indices, context, setKeyword);
}

void LightKeywords::SetupLightmapKeywordsAndTextures(const SharedLightmapSettingsData& lightmaps, uint32_t indices,
                                                     ShaderPassContext& context, bool keywordsOnly)
{
    using namespace LightKeywordsCpp;
    // Indices of 0xFFFF0003 mean static lightmap 3 and no dynamic one, since 0xFFFF is not below
    // kFirstNonLightmap.
    const uint32_t staticIndex = StaticLightmapIndex(indices);
    const uint32_t dynamicIndex = DynamicLightmapIndex(indices);
    const bool hasStatic = staticIndex < kFirstNonLightmap;
    const bool hasDynamic = dynamicIndex < kFirstNonLightmap;
    const bool directional = lightmaps.m_LightmapsMode == static_cast<int32_t>(LightmapsMode::Directional);
    // One keyword serves both kinds of lightmap, so either index is enough to turn it on. The
    // subtractive lighting mode keeps it off even when the lightmaps are directional.
    SetKeyword(context, kKeywordDirLightmapCombined,
               (hasStatic || hasDynamic) && lightmaps.m_LightingMode != kLightingModeSubtractive && directional);
    SetKeyword(context, kKeywordLightmapOn, hasStatic);
    // With no static lightmap, or with keywordsOnly, the texture slots are left as they were; only
    // the keyword tells the shader whether to read them.
    if (hasStatic && !keywordsOnly)
    {
        const LightmapTextureIDs entry = EntryOf(lightmaps.m_LightmapTextures, staticIndex);
        BindBuiltin(context, "quarn_Lightmap", entry.color);
        BindBuiltin(context, "quarn_LightmapInd", entry.directional);
    }
    SetKeyword(context, kKeywordDynamicLightmapOn, hasDynamic);
    if (hasDynamic && !keywordsOnly)
    {
        const LightmapTextureIDs entry = EntryOf(lightmaps.m_RealtimeLightmaps, dynamicIndex);
        BindBuiltin(context, "quarn_DynamicLightmap", entry.color);
        // Depends on the lightmaps mode alone, so the directional texture is bound even where the
        // subtractive lighting mode has kept the combined keyword off.
        if (lightmaps.m_LightmapsMode != static_cast<int32_t>(LightmapsMode::NonDirectional))
            BindBuiltin(context, "quarn_DynamicDirectionality", entry.directional);
    }
}

void LightKeywords::SetLightmapDecodeValues(const Vector4f& staticDecode, const Vector4f& dynamicDecode,
                                            ShaderPassContext& context)
{
    context.properties.SetVector(FastPropertyName::ToID("quarn_Lightmap_HDR"), staticDecode, 0);
    context.properties.SetVector(FastPropertyName::ToID("quarn_DynamicLightmap_HDR"), dynamicDecode, 0);
}

int32_t LightKeywords::FindReplacementSubShader(const Shader& shader, const Shader* replacement, int32_t tag,
                                                int32_t tagValue)
{
    // Tested before the tag, so without a replacement the tag and its value have no effect.
    if (replacement == nullptr)
        return shader.GetActiveSubShaderIndex();
    if (tag <= 0)
        return 0;
    int32_t value = tagValue;
    if (value <= 0)
    {
        // No value was supplied, so the shader's own tag decides which replacement sub-shader
        // matches. A result of 0 counts as having no such tag, and the -1 tells the caller that
        // nothing matches.
        const ShaderLabShader* form = shader.GetShaderLabShader();
        value = form != nullptr ? form->GetTag(tag, true) : 0;
        if (value == 0)
            return -1;
    }
    return replacement->FindSubShaderWithTag(tag, value);
}

int32_t LightKeywords::GetReplacementSubShaderIndex(const Shader& shader, const Shader* replacement, int32_t tag,
                                                    const SharedMaterialData& material)
{
    const auto& tags = material.tagOverrides;
    // The binary search relies on tagOverrides being sorted by tag id in ascending order; in an
    // unsorted list an override could be missed.
    const auto found = std::lower_bound(tags.begin(), tags.end(), tag,
                                        [](const std::pair<int32_t, int32_t>& entry, int32_t name) { return entry.first < name; });
    // lower_bound stops at the first id not below the tag, which may be a different one, hence the
    // equality test. With overrides for tags 3 and 8, asking for 5 lands on 8 and yields 0, which
    // makes the lookup fall back to the shader's own tag.
    const int32_t value = found != tags.end() && found->first == tag ? found->second : 0;
    return FindReplacementSubShader(shader, replacement, tag, value);
}

bool LightKeywords::GetSoftVegetationEnabled()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The level count is checked before GetCurrent, so the current level is read only when at
    // least one exists.
    return quality != nullptr && quality->GetLevelCount() > 0 && quality->GetCurrent().softVegetation;
}

bool LightKeywords::IsPassAllowedBySoftVegetation(int32_t passIndex, const SharedMaterialData& material)
{
    const ShaderLabShader* form = material.shader != nullptr ? material.shader->GetShaderLabShader() : nullptr;
    // Where the pass can't be looked up, for want of a shader, a sub-shader or a valid index, the
    // answer is to allow it. The range check below also guards the GetPass call.
    if (form == nullptr || form->GetSubShaderCount() == 0)
        return true;
    const SubShader& active = form->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= active.GetPassCount())
        return true;
    const bool needsSoftVegetation = (active.GetPass(passIndex)->m_PassFlags & kShaderPassFlagSoftVegetation) != 0;
    return !needsSoftVegetation || GetSoftVegetationEnabled();
}

void LightKeywords::SetBuildShadowSupport(bool hasShadows, bool hasSoftShadows)
{
    LightKeywordsCpp::s_BuildHasShadows = hasShadows;
    LightKeywordsCpp::s_BuildHasSoftShadows = hasSoftShadows;
}

bool LightKeywords::BuildHasShadows()
{
    return LightKeywordsCpp::s_BuildHasShadows;
}

bool LightKeywords::BuildHasSoftShadows()
{
    return LightKeywordsCpp::s_BuildHasSoftShadows;
}

bool LightKeywords::AreShadowsEnabled(bool requireDistance)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The order matters: the null and level-count tests come before GetCurrent is used, here and
    // in the return below.
    if (!BuildHasShadows() || !GetGraphicsCaps().m_HasShadows || quality == nullptr ||
        quality->GetLevelCount() == 0 || quality->GetCurrent().shadows == 0)
        return false;
    // With a shadow distance of 0 the result is true only when requireDistance is false.
    return quality->GetCurrent().shadowDistance > 0.0f || !requireDistance;
}
