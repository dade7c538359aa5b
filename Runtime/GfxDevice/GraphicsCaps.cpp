/*
 * Holds the process's single capability record, answers format questions from it and turns shader
 * feature bits into a shader level. GetGraphicsCaps hands out the record, whose constructor runs
 * Reset, so readers get defined values even before a device writes its own. The format questions
 * build on one another: IsFormatSupported reads one bit of a format's usage mask,
 * FindSupportedFallback repeats that test along the fallback chain, IsFormatUsable adds the need
 * for a legacy format, and GetCompatibleFormat combines them to choose a substitute. Nothing here
 * locks, so the record must be filled before other threads read it.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace GraphicsCapsCpp
{
// Every format's mask before a device fills the record.
constexpr uint32_t kUnfilledUsages = 0x422;
// Properties a compatible format must share besides the block layout (sRGB is matched apart).
constexpr uint32_t kCompatibleFlagsMask = ~static_cast<uint32_t>(kFormatSRGB);

bool IsSamplingUsage(int32_t usage)
{
    return usage >= 0 && usage <= 2;
}

// Usages 3, 6 to 8 and 15 to 31 fall in neither group, so for them IsFormatUsable asks for the
// mask bit alone.
bool IsRenderTargetUsage(int32_t usage)
{
    return usage == 4 || usage == 5 || (usage >= 9 && usage <= 14);
}

bool SameLayout(const GraphicsFormatDesc& a, const GraphicsFormatDesc& b)
{
    return a.blockBytes == b.blockBytes && a.blockWidth == b.blockWidth && a.blockHeight == b.blockHeight &&
           a.blockDepth == b.blockDepth && (a.flags & kCompatibleFlagsMask) == (b.flags & kCompatibleFlagsMask);
}

// Needs all bits of the mask, not just some: bits 0x20 fail against mask 0x21, bits 0x23 pass.
bool HasMask(uint32_t bits, uint32_t mask)
{
    return (bits & mask) == mask;
}
} // namespace GraphicsCapsCpp

// The constructor relies on this to set the members that have no initialiser in the class, so a
// new plain member needs a line here or it starts out indeterminate.
void GraphicsCaps::Reset()
{
    m_RendererType = kGfxRendererUnknown;
    m_AttenuationFormat = 0;
    m_ShaderCaps = 0;
    m_SupportedRenderTargetCount = 1;
    m_HasShadows = false;
    m_DisablesSoftShadows = false;
    m_HasBlendMinMax = false;
    m_HasBlendLogicOps = false;
    m_HasBlendAdvanced = false;
    m_HasSeparateMRTBlend = false;
    m_HasComputeShaders = false;
    m_CanRenderToFormatsWithoutRenderTextureFormat = false;
    m_Has32BitIndexBuffer = false;
    m_HasQuadTopology = false;
    m_HasIndirectDrawArguments = false;
    m_HasFixedDefaultVertexBuffers = false;
    m_HasGPUFences = false;
    m_HasMipLevelLimit = false;
    m_HasNativeRenderPass = false;
    m_RendererString.clear();
    m_VendorString.clear();
    m_VersionString.clear();
    m_FullVersionString.clear();
    m_DriverVersionString.clear();
    m_VideoMemoryMB = 0.0f;
    m_MaxAnisotropy = 1;
    m_MaxTextureUnits = 0;
    m_MaxConstantBufferSize = 0;
    m_MaxInstancesPerBatch = 0;
    m_MaxTextureSize = 0;
    // Not every default is the weakest answer: full non-power-of-two support is assumed here, and
    // scissored clears below.
    m_NPOTSupport = 2;
    m_HasMirrorOnceWrap = false;
    m_KeepsStoredMipCount = false;
    m_UpdatesTexturesThroughImage = false;
    m_MaxCubeMapSize = 0;
    m_MaxRenderBufferSize = 0;
    m_MaxTextureArraySlices = 1;
    m_MaxRandomWriteTargets = 0;
    m_CopyTextureSupport = 0;
    for (int32_t& type : m_SupportedProgramTypes)
        type = 0;
    m_SupportedProgramTypeCount = 0;
    for (uint32_t& dimensions : m_VertexFormatDimensions)
        dimensions = 0;
    m_SinglePassStereoMode = 0;
    m_DefaultDepthFormat = kGraphicsFormatNone;
    m_ActiveTier = 2; // the highest of the three tiers until a device picks one
    m_UsesReverseZ = false;
    m_ClearsInsideScissor = true;
    m_RequiresQuadClears = false;
    m_KeepsDeviceClipSpace = false;
    // The mask 0x422 sets bits 1, 5 and 10. On an unfilled record IsFormatSupported accepts those
    // usages, but IsFormatUsable still refuses them because bits 0 and 4 are clear.
    for (uint32_t& usages : m_FormatUsages)
        usages = GraphicsCapsCpp::kUnfilledUsages;
    for (int32_t& format : m_DefaultFormats)
        format = kGraphicsFormatNone;
    m_HasLinearRendering = false;
    m_HasConstantBuffers = false;
    m_MinConstantBufferOffsetAlignment = 0;
    m_RequiredGLESLevel = 0;
    m_GLMajorVersion = 0;
    m_GLMinorVersion = 0;
    m_HasDeferredDeviceSupport = false;
    m_HasDeferredShadingDeviceSupport = false;
    m_SupportsDeferredLighting = false;
    m_SupportsDeferredShading = false;
    m_HasDecodableASTCHDR = false;
    m_RenderTextures = RenderTextureCaps();
}

bool GraphicsCaps::IsFormatSupported(int32_t format, int32_t usage, int32_t fallbackMode) const
{
    // The range test has to come first: the format indexes m_FormatUsages, and shifting by 32 or
    // more is undefined.
    if (format <= kGraphicsFormatNone || format >= kGraphicsFormatCount || usage < 0 || usage >= kFormatUsageCount)
        return false;
    if ((m_FormatUsages[format] & (1u << usage)) != 0)
        return true;
    // FindSupportedFallback calls back with kFormatNoFallback, so the two methods never recurse
    // further than this.
    return fallbackMode == kFormatAllowFallback && FindSupportedFallback(format, usage) != kGraphicsFormatNone;
}

int32_t GraphicsCaps::FindSupportedFallback(int32_t format, int32_t usage) const
{
    if (!IsValidGraphicsFormat(format) || format == kGraphicsFormatNone)
        return kGraphicsFormatNone;
    int32_t current = format;
    // A chain visits each format at most once before it loops; the bound also ends a loop that
    // does not pass through the start.
    for (int32_t step = 0; step < kGraphicsFormatCount; ++step)
    {
        if (IsFormatSupported(current, usage, kFormatNoFallback))
            return current;
        const int32_t next = GetGraphicsFormatDesc(current).fallbackFormat;
        // The chain ends at format 0, at a format that names itself, or on return to the start.
        if (next == kGraphicsFormatNone || next == current || next == format)
            return kGraphicsFormatNone;
        current = next;
    }
    return kGraphicsFormatNone;
}

bool GraphicsCaps::IsFormatUsable(int32_t format, int32_t usage) const
{
    using namespace GraphicsCapsCpp;
    if (!IsFormatSupported(format, usage, kFormatNoFallback))
        return false;
    // Filtering or sparse use means nothing without plain sampling, so usages 1 and 2 also need
    // bit 0, plus a legacy texture format to create the texture with.
    if (IsSamplingUsage(usage))
        return IsFormatSupported(format, kFormatUsageSample, kFormatNoFallback) && GetLegacyTextureFormat(format) != 0;
    if (IsRenderTargetUsage(usage))
        return IsFormatSupported(format, kFormatUsageRender, kFormatNoFallback) &&
               (GetLegacyRenderTextureFormat(format) != kRenderTextureFormatNone ||
                m_CanRenderToFormatsWithoutRenderTextureFormat);
    return true;
}

int32_t GraphicsCaps::GetCompatibleFormat(int32_t format, int32_t usage) const
{
    using namespace GraphicsCapsCpp;
    if (IsFormatUsable(format, usage))
        return format;
    const GraphicsFormatDesc& wanted = GetGraphicsFormatDesc(format);
    if (!IsCompressedFormat(format))
    {
        const bool srgbAllowed = IsSRGBFormat(format);
        // Format 0 is skipped as "none". The lowest-numbered match wins, so the order of the
        // format numbers decides between equal candidates.
        for (int32_t candidate = 1; candidate < kGraphicsFormatCount; ++candidate)
        {
            // The rule works one way: an sRGB format may be replaced by a linear one, but a linear
            // format never by an sRGB one.
            if (!srgbAllowed && IsSRGBFormat(candidate))
                continue;
            if (SameLayout(wanted, GetGraphicsFormatDesc(candidate)) && IsFormatUsable(candidate, usage))
                return candidate;
        }
    }
    // The chain search tests only the mask bit, so its result must still pass IsFormatUsable. A
    // result of 0 fails that test too, which covers an empty search.
    const int32_t fallback = FindSupportedFallback(format, usage);
    return IsFormatUsable(fallback, usage) ? fallback : kGraphicsFormatNone;
}

int32_t GraphicsCaps::GetDefaultFormat(int32_t kind) const
{
    return kind >= 0 && kind < kDefaultFormatKindCount ? m_DefaultFormats[kind] : kGraphicsFormatNone;
}

int32_t GraphicsCaps::GetRenderTextureGraphicsFormat(int32_t renderTextureFormat, bool srgb) const
{
    // The two device defaults ignore srgb; only the table lookup below takes it into account.
    if (renderTextureFormat == kRenderTextureFormatDefault)
        return GetDefaultFormat(kDefaultFormatColor);
    if (renderTextureFormat == kRenderTextureFormatDefaultHDR)
        return GetDefaultFormat(kDefaultFormatHDR);
    return GetGraphicsFormatOfRenderTextureFormatTable(renderTextureFormat, srgb);
}

GraphicsCaps& GetGraphicsCaps()
{
    // A function-local record lives until exit without a clean-up; its strings allocate only once a
    // device has filled them.
    static GraphicsCaps s_Caps;
    return s_Caps;
}

// Works on an index into kLevels: whole feature sets pick a starting index, then single features
// can push it up. For example 0x4EEB contains 0xEEB and starts at index 3 (35), then bit 0x4000
// lifts it to index 5, giving 45.
int32_t GetGraphicsShaderLevel(uint32_t caps)
{
    using GraphicsCapsCpp::HasMask;
    static const int32_t kLevels[] = {20, 25, 30, 35, 40, 45, 46, 50};
    int32_t index = -1;
    // Each mask in this chain contains the ones tested after it, so the largest must be tried
    // first; otherwise a smaller set would match and hide the higher level.
    if (HasMask(caps, 0x13DEEB))
        index = 7;
    else if (HasMask(caps, 0x1EEB))
        index = 4;
    else if (HasMask(caps, 0xEEB))
        index = 3;
    else if (HasMask(caps, 0xE3))
        index = 2;
    else if (HasMask(caps, 0x21))
        index = 1;
    else if ((caps & 0x1) != 0)
        index = 0;
    // The mask for index 7 contains 0x131EEB, so without this guard a full match would be set back
    // to 6 here.
    if (index != 7)
    {
        if (index <= 3 && HasMask(caps, 0x10CEEB))
            index = 5;
        if (HasMask(caps, 0x131EEB))
            index = 6;
    }
    if (HasMask(caps, 0x24000))
        index = 7;
    // Single features raise the level, never lower it.
    if (index <= 1 && (caps & 0x8) != 0)
        index = 2;
    // These steps run in rising order and each sees the index left by the one before; the upper
    // bound in each test keeps a higher index untouched.
    if (index <= 2 && (caps & 0xC00) != 0)
        index = 3;
    if (index <= 3 && (caps & 0x1000) != 0)
        index = 4;
    if (index <= 4 && (caps & 0x104000) != 0)
        index = 5;
    if (index <= 5 && (caps & 0x20000) != 0)
        index = 6;
    if ((caps & 0x40000) != 0)
        index = 7;
    // Reached when no set or single feature matched, as with caps 0, which yields 30. Bit 0x1
    // alone does match and yields 20.
    if (index == -1)
        index = 2;
    return kLevels[index];
}
