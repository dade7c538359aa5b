#pragma once
// The keyword, texture and pass choices made while a draw is prepared: a light's effective bake type
// with its mixed-lighting mode, the occlusion-mask selector and shadow-mask keywords, the lightmap and
// shadow-mask textures in their built-in slots with their keywords, the shadow keywords of a shadowed
// light, the sub-shader a replacement shader draws with, and whether the build, the device and the
// quality level allow shadows, soft shadows and soft-vegetation passes.
// Threads: the thread that prepares the draws (the quality and build settings read on the main thread).
#include "Runtime/Math/Vector4f.h"

#include <cstdint>

class GfxDevice;
class Shader;
class SharedLightData;
class SharedLightmapSettingsData;
class SharedMaterialData;
struct ShaderPassContext;
enum class LightType : int32_t;

namespace LightKeywords
{
// mixedLightingMode in the high 32 bits, the effective bake type in the low ones: realtime unless
// the light is baked; area lights are baked only.
uint64_t GetLightBakeTypeAndMixedMode(const SharedLightData& light);
bool IsMixedWithShadowmask(uint64_t bakeTypeAndMode);
bool IsMixedSubtractive(uint64_t bakeTypeAndMode);
// "quarn_OcclusionMaskSelector" picks the light's occlusion-mask channel ((1, 0, 0, 0) without one);
// a shadow-mask light turns "SHADOWS_SHADOWMASK" on and "LIGHTMAP_SHADOW_MIXING" to mixing; any other
// turns the first off and the second on exactly when it is baked or mixed subtractive.
void SetLightOcclusionMaskKeywords(GfxDevice& device, bool mixing, const SharedLightData& light,
                                   ShaderPassContext& context);
// "SHADOWS_SOFT" for soft shadows when allowed, "SHADOWS_SPLIT_SPHERES" for a shadowed directional
// light with split spheres, and exactly one of "SHADOWS_SCREEN", "SHADOWS_CUBE" (point lights) and
// "SHADOWS_DEPTH".
void SetShadowKeywords(ShaderPassContext& context, LightType type, int32_t shadowType, int32_t splitSpheres,
                       bool screenSpace, bool softAllowed);
// Both build flags, no device rule against them, the quality level's shadows above 1 and a shadow
// distance above 0.
bool AreSoftShadowsEnabled(bool buildHasShadows, bool buildHasSoftShadows, bool deviceForbidsSoftShadows,
                           int32_t qualityShadows, float shadowDistance);

// A renderer's lightmap indices: the static one in the low 16 bits, the dynamic one in the high.
constexpr uint32_t kNoLightmap = 0xFFFF;
constexpr uint32_t kFirstNonLightmap = 0xFFFE; // this and above: none
constexpr uint32_t StaticLightmapIndex(uint32_t indices)
{
    return indices & 0xFFFFu;
}
constexpr uint32_t DynamicLightmapIndex(uint32_t indices)
{
    return indices >> 16;
}

// "quarn_ShadowMask" (2D) = the static entry's shadow mask when used and present, else the white
// texture; with setKeyword, "SHADOWS_SHADOWMASK" = use.
void SetShadowMaskTexture(bool use, const SharedLightmapSettingsData& lightmaps, uint32_t indices,
                          ShaderPassContext& context, bool setKeyword);
// The occlusion-mask keywords, then the shadow mask, used when the renderer has a static lightmap and
// the light is mixed with shadow mask.
void SetupLightShadowMask(GfxDevice& device, bool mixing, const SharedLightData& light,
                          const SharedLightmapSettingsData& lightmaps, uint32_t indices, ShaderPassContext& context,
                          bool setKeyword);
// "DIRLIGHTMAP_COMBINED", "LIGHTMAP_ON" with "quarn_Lightmap" and "quarn_LightmapInd", and
// "DYNAMICLIGHTMAP_ON" with "quarn_DynamicLightmap" and (directional lightmaps) "quarn_DynamicDirectionality";
// an index past its list binds id 0.
void SetupLightmapKeywordsAndTextures(const SharedLightmapSettingsData& lightmaps, uint32_t indices,
                                      ShaderPassContext& context, bool keywordsOnly);
// "quarn_Lightmap_HDR" and "quarn_DynamicLightmap_HDR" on the context's sheet.
void SetLightmapDecodeValues(const Vector4f& staticDecode, const Vector4f& dynamicDecode, ShaderPassContext& context);

// The sub-shader of the replacement that draws the shader: without a replacement the shader's active
// one; a tag not above 0, 0; else the first replacement sub-shader whose tag has the value (a value not
// above 0: the shader's active sub-shader's, none: -1), or -1.
int32_t FindReplacementSubShader(const Shader& shader, const Shader* replacement, int32_t tag, int32_t tagValue);
// The same with the tag's value from the material's tag overrides (absent: 0).
int32_t GetReplacementSubShaderIndex(const Shader& shader, const Shader* replacement, int32_t tag,
                                     const SharedMaterialData& material);

// The current quality level's "softVegetation" (false without quality settings).
bool GetSoftVegetationEnabled();
// False only when the pass of the material's shader's active sub-shader needs soft vegetation and the
// quality level has it off.
bool IsPassAllowedBySoftVegetation(int32_t passIndex, const SharedMaterialData& material);
// The build's shadow support, which the build settings give when they load (both true until then).
void SetBuildShadowSupport(bool hasShadows, bool hasSoftShadows);
bool BuildHasShadows();
bool BuildHasSoftShadows();
// The build's shadows, the device's shadow capability and the quality level's shadows, and a shadow
// distance above 0 unless not required.
bool AreShadowsEnabled(bool requireDistance);
} // namespace LightKeywords
