/*
 * Turns a material's effect settings into the padding its text needs, and tells whether masking is
 * on. Property constants index both the name table, used for presence tests, and the id table,
 * used to read and write values, so the ids must be filled before a value is touched. GetPadding
 * on a distance-field material first has the scale ratios recomputed and stored in that material,
 * then reads them back to scale dilation, outline, glow and underlay. Asking for padding can
 * therefore change the material. The largest resulting side, at most 1, is multiplied by the
 * gradient scale.
 */
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"

#include "ScriptAPI/Core/Shader.h"
#include "StandIns/ScriptRuntime/String.h"

#include <algorithm>
#include <cmath>

namespace Veldtype
{
using ScriptRuntime::Ref;
using QuarnEngine::Material;

// A name's position is its property constant, and s_propertyIds uses the same positions. Inserting
// or moving a name without the constants would make reads and writes hit the wrong property.
const std::array<const char*, VLD_ShaderUtilities::kPropertyCount> VLD_ShaderUtilities::kPropertyNames = {
    "_MainTex", "_FaceTex", "_FaceColor", "_FaceDilate", "_Glossiness", "_UnderlayColor", "_UnderlayOffsetX",
    "_UnderlayOffsetY", "_UnderlayDilate", "_UnderlaySoftness", "_WeightNormal", "_WeightBold", "_OutlineTex",
    "_OutlineWidth", "_OutlineSoftness", "_OutlineColor", "_Padding", "_GradientScale", "_ScaleX", "_ScaleY",
    "_PerspectiveFilter", "_TextureWidth", "_TextureHeight", "_BevelAmount", "_GlowColor", "_GlowOffset",
    "_GlowPower", "_GlowOuter", "_LightAngle", "_EnvCube", "_EnvMatrix", "_EnvMatrixRotation", "_MaskCoord",
    "_ClipRect", "_MaskSoftnessX", "_MaskSoftnessY", "_VertexOffsetX", "_VertexOffsetY", "_UseClipRect",
    "_StencilRef", "_StencilOp", "_StencilComp", "_StencilReadMask", "_StencilWriteMask", "_ShaderFlags",
    "_ScaleRatioA", "_ScaleRatioB", "_ScaleRatioC"};

// Indexed by the keyword constants, so the order here must follow theirs.
const std::array<const char*, VLD_ShaderUtilities::kKeywordCount> VLD_ShaderUtilities::s_keywords = {
    "VLD_BEVEL_ON", "VLD_GLOW_ON",   "VLD_UNDERLAY_ON", "VLD_RATIOS_OFF", "VLD_MASK_SOFT",
    "VLD_MASK_HARD", "VLD_MASK_TEX", "VLD_OUTLINE_ON",  "_ZTestMode",     "_CullMode"};

void VLD_ShaderUtilities::GetShaderPropertyIDs()
{
    // Repeat calls return at once, which lets the entry points below call this unconditionally
    // before they index s_propertyIds.
    if (s_isInitialized)
        return;
    s_isInitialized = true;
    for (int32_t i = 0; i < kPropertyCount; ++i)
        s_propertyIds[static_cast<size_t>(i)] =
            QuarnEngine::Shader::PropertyToID(System::String::FromUtf8(kPropertyNames[static_cast<size_t>(i)]));
}

bool VLD_ShaderUtilities::HasProperty(const Ref<Material>& material, int32_t property)
{
    // Asks by name, so it works even before the id table is filled; FloatOr0 needs the ids for its
    // read.
    return material->HasProperty(System::String::FromUtf8(kPropertyNames[static_cast<size_t>(property)]));
}

float VLD_ShaderUtilities::FloatOr0(const Ref<Material>& material, int32_t property)
{
    return HasProperty(material, property) ? material->GetFloat(s_propertyIds[static_cast<size_t>(property)]) : 0.0f;
}

bool VLD_ShaderUtilities::HasKeyword(const Ref<Material>& material, int32_t keyword)
{
    // The keyword list is fetched anew on each call, so a keyword switched on or off since the
    // last call is seen. The match is exact, and null entries are passed over.
    Ref<System::Array<System::String>> keywords = material->get_shaderKeywords();
    if (keywords.IsNull())
        return false;
    const std::string_view wanted = s_keywords[static_cast<size_t>(keyword)];
    for (const auto& each : *keywords)
        if (each != nullptr && each->ToUtf8() == wanted)
            return true;
    return false;
}

// Stores the ratios that shrink the effects to fit the distance field's range. Ratio A is always
// written; B and C only where the material has the glow or underlay offset. The material must not
// be null.
void VLD_ShaderUtilities::UpdateShaderRatios(Ref<Material> material)
{
    GetShaderPropertyIDs();
    const float gradientScale = material->GetFloat(s_propertyIds[static_cast<size_t>(kGradientScale)]);
    // A gradient scale of 0 or less (a damaged or unset material) has no ratios to speak of: they stay 1 rather
    // than infinite, which would carry NaN into every vertex.
    const bool ratios = !HasKeyword(material, kKeywordRatiosOff) && gradientScale > 0.0f;
    const auto get = [&](int32_t property) { return material->GetFloat(s_propertyIds[static_cast<size_t>(property)]); };
    const auto set = [&](int32_t property, float value) {
        material->SetFloat(s_propertyIds[static_cast<size_t>(property)], value);
    };
    const float scale = gradientScale;
    const float dilate = get(kFaceDilate);
    // The larger of the two weights counts, so the ratios hold for normal and bold text alike.
    // Weights of 0 and 0.8 give 0.2.
    const float weight = std::max(get(kWeightNormal), get(kWeightBold)) * 0.25f;
    // The floor of 1 means that effects which already fit are not enlarged. A sum of 1.5 divides
    // the ratio by 1.5, a sum of 0.4 leaves it alone.
    float extent = std::max(1.0f, weight + dilate + get(kOutlineWidth) + get(kOutlineSoftness));
    set(kScaleRatioA, ratios ? (scale - s_clamp) / (scale * extent) : 1.0f);
    // The share of the range that weight and dilation use up. Glow and underlay get what is left,
    // and the max with 0 below keeps their ratios from turning negative when nothing is.
    const float range = (weight + dilate) * (scale - s_clamp);
    if (HasProperty(material, kGlowOffset))
    {
        extent = std::max(1.0f, get(kGlowOffset) + get(kGlowOuter));
        set(kScaleRatioB, ratios ? std::max(0.0f, scale - s_clamp - range) / (scale * extent) : 1.0f);
    }
    if (HasProperty(material, kUnderlayOffsetX))
    {
        // Absolute offsets are used because an underlay shifted left or down needs as much room as
        // one shifted right or up. Offsets of -0.6 and 0.2 count as 0.6.
        extent = std::max(1.0f, std::max(std::fabs(get(kUnderlayOffsetX)), std::fabs(get(kUnderlayOffsetY))) +
                                    get(kUnderlayDilate) + get(kUnderlaySoftness));
        set(kScaleRatioC, ratios ? std::max(0.0f, scale - s_clamp - range) / (scale * extent) : 1.0f);
    }
}

namespace VLD_ShaderUtilitiesDetail
{
// The room needed on four sides, as fractions of the gradient scale. All start at 0, so a strongly
// negative dilation cannot produce a negative extent.
struct Extents
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    float Largest() const { return std::max(std::max(x, y), std::max(z, w)); }
};

// Widens the running extents by one distance-field material, each side clamped to 1 after the extra.
void AddMaterialExtents(const Ref<Material>& material, float extra, Extents& padding)
{
    using U = VLD_ShaderUtilities;
    // This has to run first, since the ratios read below are the ones it stores.
    U::UpdateShaderRatios(material);
    const float ratioA = U::FloatOr0(material, U::kScaleRatioA);
    const float dilate = U::FloatOr0(material, U::kFaceDilate) * ratioA;
    const float softness = U::FloatOr0(material, U::kOutlineSoftness) * ratioA;
    const float outline = U::FloatOr0(material, U::kOutlineWidth) * ratioA;
    float glowOffset = 0.0f;
    float glowOuter = 0.0f;
    // Glow values can stay in a material whose glow is switched off, so they count only while the
    // keyword is on.
    if (U::HasProperty(material, U::kGlowOffset) && U::HasKeyword(material, U::kKeywordGlow))
    {
        const float ratioB = U::FloatOr0(material, U::kScaleRatioB);
        glowOffset = U::FloatOr0(material, U::kGlowOffset) * ratioB;
        glowOuter = U::FloatOr0(material, U::kGlowOuter) * ratioB;
    }
    // Outline and glow overlap instead of adding up, so the wider one decides. With dilate 0.1,
    // softness 0.05 and outline 0.2 the first is 0.35; a glow of outer 0.3 and offset 0.1 reaches
    // 0.5 and wins.
    const float uniform = std::max(dilate + (softness + outline), glowOuter + (dilate + glowOffset));
    if (U::HasProperty(material, U::kUnderlaySoftness) && U::HasKeyword(material, U::kKeywordUnderlay))
    {
        const float ratioC = U::FloatOr0(material, U::kScaleRatioC);
        const float offsetX = U::FloatOr0(material, U::kUnderlayOffsetX) * ratioC;
        const float offsetY = U::FloatOr0(material, U::kUnderlayOffsetY) * ratioC;
        // The offset moves the underlay, so one side gains what the opposite side loses. A reach
        // of 0.3 with offsetX 0.1 needs 0.2 in x and 0.4 in z.
        const float reach = dilate + U::FloatOr0(material, U::kUnderlayDilate) * ratioC +
                            U::FloatOr0(material, U::kUnderlaySoftness) * ratioC;
        padding.x = std::max(padding.x, std::max(0.0f, reach - offsetX));
        padding.y = std::max(padding.y, std::max(0.0f, reach - offsetY));
        padding.z = std::max(padding.z, std::max(0.0f, reach + offsetX));
        padding.w = std::max(padding.w, std::max(0.0f, reach + offsetY));
    }
    padding.x = std::min(std::max(padding.x, uniform) + extra, 1.0f);
    padding.y = std::min(std::max(padding.y, uniform) + extra, 1.0f);
    padding.z = std::min(std::max(padding.z, uniform) + extra, 1.0f);
    padding.w = std::min(std::max(padding.w, uniform) + extra, 1.0f);
}
} // namespace VLD_ShaderUtilitiesDetail

float VLD_ShaderUtilities::GetPadding(Ref<Material> material, bool enableExtraPadding, bool isBold)
{
    GetShaderPropertyIDs();
    if (material.IsNull())
        return 0.0f;
    int32_t extra = enableExtraPadding ? 4 : 0;
    // Without a gradient scale there are no effects to measure, so the result is the extra plus
    // the material's own padding, if it has one. That padding loses its fraction: 5.7 with the
    // extra 4 gives 9.
    if (!HasProperty(material, kGradientScale))
    {
        if (HasProperty(material, kPadding))
            extra += static_cast<int32_t>(material->GetFloat(s_propertyIds[kPadding]));
        return static_cast<float>(extra);
    }
    VLD_ShaderUtilitiesDetail::Extents padding;
    VLD_ShaderUtilitiesDetail::AddMaterialExtents(material, static_cast<float>(extra), padding);
    const float scale = material->GetFloat(s_propertyIds[kGradientScale]);
    // Converts the fraction to the gradient scale's units: a largest side of 0.35 at scale 10
    // gives 3.5, and 4 with the margin.
    return padding.Largest() * scale + 0.5f;
}

// One padding that covers all the materials together. The first material decides the method: if it
// has a padding property, that value plus the extra is returned, fraction kept, and the others are
// not looked at.
float VLD_ShaderUtilities::GetPadding(Ref<System::Array<Material>> materials, bool enableExtraPadding, bool isBold)
{
    GetShaderPropertyIDs();
    if (materials.IsNull() || materials->Length() == 0)
        return 0.0f;
    const float extra = enableExtraPadding ? 4.0f : 0.0f;
    Ref<Material> first = (*materials)[0];
    if (HasProperty(first, kPadding))
        return extra + first->GetFloat(s_propertyIds[kPadding]);
    VLD_ShaderUtilitiesDetail::Extents padding;
    // The same extents are passed along, so each side ends with the largest need met so far.
    for (const auto& each : *materials)
        VLD_ShaderUtilitiesDetail::AddMaterialExtents(Ref<Material>(each), extra, padding);
    // The first material's gradient scale is applied to the combined extents, whichever material
    // set them.
    const float scale = first->GetFloat(s_propertyIds[kGradientScale]);
    return padding.Largest() * scale + 0.25f;
}

bool VLD_ShaderUtilities::IsMaskingEnabled(Ref<Material> material)
{
    GetShaderPropertyIDs();
    // A mask keyword counts only on a material that also has the clip rectangle property; after
    // that, one of the three is enough.
    if (material.IsNull() || !HasProperty(material, kClipRect))
        return false;
    return HasKeyword(material, kKeywordMaskSoft) || HasKeyword(material, kKeywordMaskHard) ||
           HasKeyword(material, kKeywordMaskTex);
}
} // namespace Veldtype
