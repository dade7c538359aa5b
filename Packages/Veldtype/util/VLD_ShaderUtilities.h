#pragma once
// VLD_ShaderUtilities: the distance-field shaders' 48 property identifiers and ten keywords (their
// texts are shared with the package's shaders), the scale ratios those shaders read, the masking test
// and the padding a glyph's quad reaches beyond its rectangle. Identifiers are fetched once per run.
// Main thread.
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Vector4.h"
#include "StandIns/ScriptRuntime/Array.h"

#include <array>
#include <cstdint>

namespace Veldtype
{
struct VLD_ShaderUtilities
{
    // Indices of the properties run-time code reads.
    static constexpr int32_t kMainTex = 0;
    static constexpr int32_t kFaceColor = 2;
    static constexpr int32_t kFaceDilate = 3;
    static constexpr int32_t kUnderlayOffsetX = 6;
    static constexpr int32_t kUnderlayOffsetY = 7;
    static constexpr int32_t kUnderlayDilate = 8;
    static constexpr int32_t kUnderlaySoftness = 9;
    static constexpr int32_t kWeightNormal = 10;
    static constexpr int32_t kWeightBold = 11;
    static constexpr int32_t kOutlineWidth = 13;
    static constexpr int32_t kOutlineSoftness = 14;
    static constexpr int32_t kOutlineColor = 15;
    static constexpr int32_t kPadding = 16;
    static constexpr int32_t kGradientScale = 17;
    static constexpr int32_t kScaleX = 18;
    static constexpr int32_t kScaleY = 19;
    static constexpr int32_t kPerspectiveFilter = 20;
    static constexpr int32_t kTextureWidth = 21;
    static constexpr int32_t kTextureHeight = 22;
    static constexpr int32_t kGlowOffset = 25;
    static constexpr int32_t kGlowOuter = 27;
    static constexpr int32_t kEnvCube = 29;
    static constexpr int32_t kEnvMatrix = 30;
    static constexpr int32_t kEnvMatrixRotation = 31;
    static constexpr int32_t kClipRect = 33;
    static constexpr int32_t kMaskSoftnessX = 34;
    static constexpr int32_t kMaskSoftnessY = 35;
    static constexpr int32_t kStencilId = 39;
    static constexpr int32_t kStencilComp = 41;
    static constexpr int32_t kScaleRatioA = 45;
    static constexpr int32_t kScaleRatioB = 46;
    static constexpr int32_t kScaleRatioC = 47;
    static constexpr int32_t kPropertyCount = 48;

    // Indices of the keywords.
    static constexpr int32_t kKeywordGlow = 1;
    static constexpr int32_t kKeywordUnderlay = 2;
    static constexpr int32_t kKeywordRatiosOff = 3;
    static constexpr int32_t kKeywordMaskSoft = 4;
    static constexpr int32_t kKeywordMaskHard = 5;
    static constexpr int32_t kKeywordMaskTex = 6;
    static constexpr int32_t kZTestModeName = 8;
    static constexpr int32_t kCullModeName = 9;
    static constexpr int32_t kKeywordCount = 10;

    static const std::array<const char*, kPropertyCount> kPropertyNames;
    static const std::array<const char*, kKeywordCount> s_keywords;
    // Subtracted from the gradient scale in the ratios.
    static constexpr float s_clamp = 1.0f;

    static inline std::array<int32_t, kPropertyCount> s_propertyIds{};
    static inline bool s_isInitialized = false;

    static void GetShaderPropertyIDs();
    static bool HasProperty(const ScriptRuntime::Ref<QuarnEngine::Material>& material, int32_t property);
    // The property's float, 0 when the material lacks it.
    static float FloatOr0(const ScriptRuntime::Ref<QuarnEngine::Material>& material, int32_t property);
    static bool HasKeyword(const ScriptRuntime::Ref<QuarnEngine::Material>& material, int32_t keyword);

    // Scale ratios A, B (with a glow) and C (with an underlay); all 1 under the ratios-off keyword.
    static void UpdateShaderRatios(ScriptRuntime::Ref<QuarnEngine::Material> material);
    // isBold does not change the result: bold is a weight the ratios already count.
    static float GetPadding(ScriptRuntime::Ref<QuarnEngine::Material> material, bool enableExtraPadding, bool isBold);
    static float GetPadding(ScriptRuntime::Ref<System::Array<QuarnEngine::Material>> materials, bool enableExtraPadding,
                            bool isBold);
    static bool IsMaskingEnabled(ScriptRuntime::Ref<QuarnEngine::Material> material);
    static QuarnEngine::Vector4 GetFontExtent() { return QuarnEngine::Vector4{0.0f, 0.0f, 0.0f, 0.0f}; }
};
} // namespace Veldtype
