// The capability record's requirement check, render-path answers, Metal defaults, start-up summary
// and the fixed texture-format lists.
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/ColorSpace.h"

#include <algorithm>

namespace GraphicsCapsRequirementsCpp
{
// Membership is all that counts in these three lists; the order of the entries has no effect.
constexpr int32_t kListA[] = {1, 3, 4, 5, 7, 8, 54, 56, 57, 58, 59, 87, 88};
constexpr int32_t kListB[] = {1, 2, 3, 4, 5, 6, 7, 8, 21, 54, 87, 88, 66, 69, 45, 46, 48, 49, 50, 52, 89, 73};
// Format 69 is left out on purpose of the lookup: IsTextureFormatInListC adds it by the record's
// flag, while list B holds it unconditionally.
constexpr int32_t kListC[] = {2, 3, 4, 6, 7, 8, 87, 88, 45, 21, 48, 52, 89};
constexpr int32_t kASTCHDR8x8TextureFormat = 69;

// Deferred paths need this much memory where the platform knows it.
constexpr uint32_t kDeferredMinimumMemoryMB = 450;
constexpr int32_t kDeferredShadingMinimumTargets = 4;
// Shader feature bits 7 and up: the features a deferred path's shaders need.
constexpr uint32_t kDeferredShaderFeatureBits = ~0x7Fu;

// Metal's defaults: colour by colour space (gamma, linear), HDR in preference order, then the
// depth, shadow and video formats.
constexpr int32_t kMetalColorFormats[2] = {8, 4};
constexpr int32_t kMetalPackedFloatHDRFormat = 74;
constexpr int32_t kMetalHDRMode = 2;
// Tried from left to right, so 48 is taken before 52 when both can be rendered to.
constexpr int32_t kMetalHDRFallbacks[] = {48, 52};
constexpr int32_t kMetalLDRFormat = 8;
constexpr int32_t kMetalDepthFormat = 92;
constexpr int32_t kMetalShadowFormat = 90;
constexpr int32_t kMetalVideoFormat = 141;

// The formats whose usages the start-up line prints: RGBA8 (UNorm and sRGB), RGBA16F, RGBA32F,
// R11G11B10F, D24S8 and D32F.
constexpr int32_t kSummaryFormats[] = {4, 8, 48, 52, 74, 92, 93};

// The array length is deduced from the argument, so a list can grow without a separate count to
// update.
template <size_t N> bool Contains(const int32_t (&list)[N], int32_t value)
{
    return std::find(list, list + N, value) != list + N;
}

// Returns string literals, so the pointer stays valid and needs no freeing. Unknown or unlisted
// renderers give an empty string rather than null, which keeps the result usable with %s.
const char* RendererName(int32_t renderer)
{
    switch (renderer)
    {
    case kGfxRendererD3D11: return "Direct3D 11";
    case kGfxRendererNull: return "Null";
    case kGfxRendererOpenGLES2: return "OpenGL ES 2";
    case kGfxRendererOpenGLES3: return "OpenGL ES 3";
    case kGfxRendererPSVita: return "PS Vita";
    case kGfxRendererPS4: return "PS4";
    case kGfxRendererXboxOne: return "Xbox One";
    case kGfxRendererMetal: return "Metal";
    case kGfxRendererOpenGLCore: return "OpenGL Core";
    case kGfxRendererD3D12: return "Direct3D 12";
    case kGfxRendererVulkan: return "Vulkan";
    case kGfxRendererSwitch: return "Nintendo Switch (NVN)";
    case kGfxRendererXboxOneD3D12: return "Xbox One D3D12";
    default: return "";
    }
}

// The format text must contain one %s followed by two %i, in that order, to match the arguments
// passed here.
core::string VersionMessage(const char* format, const GraphicsCaps& caps)
{
    return Format(format, caps.m_RendererString.c_str(), caps.m_GLMajorVersion, caps.m_GLMinorVersion);
}
} // namespace GraphicsCapsRequirementsCpp
using namespace GraphicsCapsRequirementsCpp;

// Each string is replaced by an empty one built with its own memory label, so the label survives
// the replacement.
void GraphicsCaps::ClearStrings()
{
    for (core::string* text : {&m_RendererString, &m_VendorString, &m_VersionString, &m_FullVersionString,
                               &m_DriverVersionString})
        *text = core::string(text->get_memory_label());
}

// Returns at the first unmet requirement, so the linear rendering message hides any version
// message. Renderers other than 8, 11 and 17 have no version check here.
core::string GraphicsCaps::GetRequirementsMessage() const
{
    const int32_t renderer = m_RendererType;
    // The null device is exempt because it draws nothing, so a linear project can still start on
    // it.
    if (!m_HasLinearRendering && renderer != kGfxRendererNull && GetActiveColorSpace() == 1)
        return Format("Your GPU (%s) or driver doesn't support linear rendering", m_RendererString.c_str());
    // Packs the version into one number for comparison: 3.1 becomes 31, and no context becomes 0.
    // This relies on a minor version below 10.
    const int32_t version = m_GLMajorVersion * 10 + m_GLMinorVersion;
    if (renderer == kGfxRendererOpenGLES2 || renderer == kGfxRendererOpenGLES3)
    {
        switch (m_RequiredGLESLevel)
        {
        case 1:
            if (version < 20)
                return VersionMessage("OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports "
                                      "OpenGL %i.%i",
                                      *this);
            break;
        case 2:
            // Tested before the general comparison, which would also match 0 but would report the
            // version as OpenGL 0.0.
            if (version == 0)
                return Format("Your GPU (%s) or driver doesn't support OpenGL ES 3", m_RendererString.c_str());
            if (version < 30)
                return VersionMessage("OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports "
                                      "OpenGL %i.%i",
                                      *this);
            break;
        case 3:
        case 4:
            // Levels 3 and 4 share this check: a 3.0 context gives 30, below 31, and is reported,
            // while 3.1 passes.
            if (version < 31)
                return VersionMessage("OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports "
                                      "OpenGL %i.%i",
                                      *this);
            break;
        case 5:
            if (version < 32)
                return VersionMessage("OpenGL ES 3.2 is required. Your GPU (%s) or OpenGL ES drivers only supports "
                                      "OpenGL %i.%i",
                                      *this);
            break;
        default: break;
        }
        return core::string();
    }
    if (renderer == kGfxRendererOpenGLCore && version < 32)
        return VersionMessage("OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i",
                              *this);
    return core::string();
}

// Reads the renderer type, shader bits, target count and device flags, so those must be set before
// the call; later changes to them need another call.
void GraphicsCaps::UpdateRenderPathSupport(uint32_t physicalMemoryMB)
{
    // One bit from 7 upward is enough: 0x80 passes, 0x7F does not.
    const bool capable = (m_ShaderCaps & kDeferredShaderFeatureBits) != 0 && m_HasDeferredDeviceSupport;
    // An unknown size of 0 counts as enough; otherwise 449 fails and 450 passes.
    const bool enoughMemory = physicalMemoryMB == 0 || physicalMemoryMB >= kDeferredMinimumMemoryMB;
    m_SupportsDeferredLighting = capable && enoughMemory;
    // Shading builds on the lighting answer, so it can never be supported alone. The target count
    // of 1 left by Reset also rules it out.
    m_SupportsDeferredShading = m_SupportsDeferredLighting &&
                                m_SupportedRenderTargetCount >= kDeferredShadingMinimumTargets &&
                                (m_RendererType != kGfxRendererMetal || m_HasDeferredShadingDeviceSupport);
    // Runs last so that listeners read the new answers, and runs even when neither answer changed.
    GetGlobalCallbacks().graphicsCapsChanged.Invoke();
}

// The HDR choice reads the usage masks, so they must be filled first. On a record fresh from Reset
// the render bit is clear for every format and HDR falls to 8.
void GraphicsCaps::InitDefaultFormats(bool linearColorSpace, int32_t hdrMode)
{
    m_DefaultFormats[kDefaultFormatColor] = kMetalColorFormats[linearColorSpace ? 1 : 0];
    int32_t hdr = kMetalLDRFormat;
    // The else branch also serves mode 2 when format 74 cannot be rendered to, so that mode still
    // gets 48 or 52 if available.
    if (hdrMode == kMetalHDRMode && IsFormatSupported(kMetalPackedFloatHDRFormat, kFormatUsageRender, kFormatNoFallback))
        hdr = kMetalPackedFloatHDRFormat;
    else
        for (int32_t candidate : kMetalHDRFallbacks)
            if (IsFormatSupported(candidate, kFormatUsageRender, kFormatNoFallback))
            {
                hdr = candidate;
                // Stopping at the first hit keeps the preference order; going on would let 52
                // overwrite 48.
                break;
            }
    m_DefaultFormats[kDefaultFormatHDR] = hdr;
    // These three are set without asking the usage masks.
    m_DefaultFormats[kDefaultFormatDepthStencil] = kMetalDepthFormat;
    m_DefaultFormats[kDefaultFormatShadow] = kMetalShadowFormat;
    m_DefaultFormats[kDefaultFormatVideo] = kMetalVideoFormat;
}

// Reads the record as it stands, so it describes the device only once the device has filled it.
core::string GraphicsCaps::GetSummaryLine() const
{
    core::string line = Format("Graphics capabilities: renderer %d (%s) \"%s\", shader level %d, render targets %d, "
                               "constant buffers %s (offset alignment %d), OpenGL %d.%d, linear rendering %s, "
                               "formats",
                               m_RendererType, RendererName(m_RendererType), m_RendererString.c_str(),
                               GetGraphicsShaderLevel(m_ShaderCaps), m_SupportedRenderTargetCount,
                               m_HasConstantBuffers ? "yes" : "no", m_MinConstantBufferOffsetAlignment,
                               m_GLMajorVersion, m_GLMinorVersion, m_HasLinearRendering ? "yes" : "no");
    // Appends number and mask in hexadecimal, for example " 4=0x422" for an unfilled record. The
    // formats index the mask array directly, so kSummaryFormats may hold only valid graphics
    // formats.
    for (int32_t format : kSummaryFormats)
        line += Format(" %d=0x%x", format, m_FormatUsages[format]);
    return line;
}

bool IsTextureFormatInListA(int32_t textureFormat)
{
    return Contains(kListA, textureFormat);
}

bool IsTextureFormatInListB(int32_t textureFormat)
{
    return Contains(kListB, textureFormat);
}

// Compression is a property of graphics formats, so a texture format outside list B is converted
// before it is tested.
bool IsTextureFormatInListBOrCompressed(int32_t textureFormat)
{
    return IsTextureFormatInListB(textureFormat) ||
           IsCompressedFormat(GetGraphicsFormatOfTextureFormat(textureFormat, false));
}

// The answer for format 69 comes from the record passed in, not the global one, and is false until
// that record's flag is set.
bool IsTextureFormatInListC(int32_t textureFormat, const GraphicsCaps& caps)
{
    return Contains(kListC, textureFormat) || (textureFormat == kASTCHDR8x8TextureFormat && caps.m_HasDecodableASTCHDR);
}
