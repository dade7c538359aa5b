/*
 * Finds a material's meta pass and sets the shader state that meta draws read. A render calls
 * SetMetaPassGlobals first, binds a lightmap scale-offset for its entries, and calls
 * ResetMetaControls when done. The globals go to the current shader pass context or its fallback,
 * so setting, drawing and resetting must use the same context.
 */
#include "Runtime/GI/GIMetaPass.h"

#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

const char* const kMetaVertexControlName = "quarn_MetaVertexControl";
const char* const kMetaFragmentControlName = "quarn_MetaFragmentControl";
const char* const kOneOverOutputBoostName = "quarn_OneOverOutputBoost";
const char* const kMaxOutputValueName = "quarn_MaxOutputValue";
const char* const kUseLinearSpaceName = "quarn_UseLinearSpace";

namespace
{
// Material lightmap flags: realtime emission 1, baked emission 2, black emission 4.
constexpr uint32_t kRealtimeEmissionMask = 5;
// The mask keeps the black bit beside the realtime bit, so a match needs bit 1 set and bit 4
// clear: flags 3 match (3 & 5 = 1), flags 5 do not.
constexpr uint32_t kRealtimeEmission = 1;
constexpr uint32_t kBakedEmissionMask = 6;
constexpr uint32_t kBakedEmission = 2;
// Writes straight into the sheet, never through a pending queue.
constexpr uint32_t kGlobalWriteFlags = 0;
} // namespace

int32_t FindMetaPass(const Material& material)
{
    const Shader* shader = material.GetShader();
    const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    // The count is tested before the active sub-shader is fetched, since that call returns a
    // reference and so cannot report that there is none.
    if (form == nullptr || form->GetSubShaderCount() == 0)
        return -1;
    const SubShader& subShader = form->GetActiveSubShader();
    // Walks backwards so that the last meta pass wins when a sub-shader has several.
    for (int32_t i = subShader.GetPassCount() - 1; i >= 0; --i)
        if (subShader.GetPass(i)->m_LightModeIndex == static_cast<int32_t>(ShaderPassType::Meta))
            return i;
    return -1;
}

Vector4f GetMetaVertexControl(int32_t flags)
{
    return (flags & kGIRenderFirstUVChannel) != 0 ? Vector4f(1.0f, 0.0f, 0.0f, 0.0f) : Vector4f(0.0f, 1.0f, 0.0f, 0.0f);
}

Vector4f GetMetaFragmentControl(int32_t flags, GIRenderMode mode)
{
    const bool albedo = (flags & kGIRenderAlbedo) != 0 || mode == GIRenderMode::Albedo;
    // Emission depends on the flags alone, while albedo can also come from the mode; both
    // components may be 1 in one render.
    const bool emission = (flags & (kGIRenderRealtimeEmission | kGIRenderBakedEmission)) != 0;
    return Vector4f(albedo ? 1.0f : 0.0f, emission ? 1.0f : 0.0f, 0.0f, 0.0f);
}

bool IsDrawnByMetaRender(int32_t flags, GIRenderMode mode, uint32_t lightmapFlags)
{
    if (mode != GIRenderMode::Emission)
        return true;
    // An emission render with neither emission flag draws nothing. With the baked flag, a material
    // of flags 2 is drawn, while one of flags 6 is black and skipped.
    return ((flags & kGIRenderRealtimeEmission) != 0 && (lightmapFlags & kRealtimeEmissionMask) == kRealtimeEmission) ||
           ((flags & kGIRenderBakedEmission) != 0 && (lightmapFlags & kBakedEmissionMask) == kBakedEmission);
}

void BindMetaLightmapST(GfxDevice& device, const Vector4f& lightmapST)
{
    // Both parameters get the same rectangle, so a shader lands in the same place whichever of the
    // two it reads.
    device.SetBuiltinParamVector(kShaderVecLightmapST, lightmapST);
    device.SetBuiltinParamVector(kShaderVecDynamicLightmapST, lightmapST);
}

void SetMetaPassGlobals(int32_t flags, GIRenderMode mode, float albedoBoost, bool linearColorSpace)
{
    ShaderPropertySheet& globals = GetShaderPassContextOrFallback().properties;
    globals.SetVector(FastPropertyName(kMetaVertexControlName).index, GetMetaVertexControl(flags), kGlobalWriteFlags);
    globals.SetVector(FastPropertyName(kMetaFragmentControlName).index, GetMetaFragmentControl(flags, mode),
                      kGlobalWriteFlags);
    // A boost of 2 is passed as 0.5, and a zero boost counts as 1 to avoid the division. SetFloat
    // takes the write flags before the value, the reverse of SetVector, and swapped numbers could
    // still compile.
    globals.SetFloat(FastPropertyName(kOneOverOutputBoostName).index, kGlobalWriteFlags,
                     albedoBoost != 0.0f ? 1.0f / albedoBoost : 1.0f);
    globals.SetFloat(FastPropertyName(kMaxOutputValueName).index, kGlobalWriteFlags, kMetaMaxOutputValue);
    globals.SetFloat(FastPropertyName(kUseLinearSpaceName).index, kGlobalWriteFlags, linearColorSpace ? 1.0f : 0.0f);
}

// The boost, maximum and linear-space values keep the last render's settings; only the controls
// that select UV channel and output are cleared.
void ResetMetaControls()
{
    ShaderPropertySheet& globals = GetShaderPassContextOrFallback().properties;
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    globals.SetVector(FastPropertyName(kMetaVertexControlName).index, zero, kGlobalWriteFlags);
    globals.SetVector(FastPropertyName(kMetaFragmentControlName).index, zero, kGlobalWriteFlags);
}
