/*
 * Translates a Metal device's feature-set answers, name, OS version and memory into the
 * engine-wide capability record and a Metal-only one. The engine's record is written in place,
 * while the Metal-only values gather in a local that is copied over the shared instance as the
 * very last step. Some values are derived from ones set earlier in the same function, so the order
 * of its assignments matters.
 */
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceMetal/FormatTablesMetal.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Math/ColorSpace.h"
#include "StandIns/Metal/Metal.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace GraphicsCapsMetalCpp
{
// Has none of the bits of the two masks below, so each mask adds something when its feature set is
// present.
constexpr uint32_t kBaseShaderCaps = 0x10CEEB;
constexpr uint32_t kEightTargetsBit = 0x10;
constexpr uint32_t kTessellationBits = 0x30000;
// Versions are major * 10000 + minor * 100 + patch, so 100000 is 10.0.0 and 101303 is 10.13.3.
constexpr uint32_t kOS10 = 100000, kOS11 = 110000;
constexpr uint32_t kIntel32BitIndexFixed = 101303; // the last version whose Intel drivers lack them
constexpr int32_t kWideLDRFormats[2] = {84, 83}, kLDRFormats[2] = {59, 57};

// Only the name is lowered, so the word must be passed in lower case. The lambda takes unsigned
// char because tolower is undefined for negative values.
bool NameContains(const std::string& name, const char* word)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find(word) != std::string::npos;
}

// Rounds memory up to a power of two and reports a quarter of it: 6000 gives 8192, then 2048. Zero
// gives 0, because 1 / 4 truncates.
uint32_t VideoMemoryMB(uint64_t physicalMB)
{
    uint64_t power = 1;
    while (power < physicalMB)
        power <<= 1;
    return static_cast<uint32_t>(power / 4);
}
} // namespace GraphicsCapsMetalCpp

// Constructed on the first call, so a reader that comes before InitMetalGraphicsCaps has run sees
// the field defaults.
GraphicsCapsMetal& GetGraphicsCapsMetal()
{
    static GraphicsCapsMetal caps;
    return caps;
}

void InitMetalGraphicsCaps(GraphicsCaps& caps, const MTLDevice& device, bool wideColorRequested)
{
    using namespace GraphicsCapsMetalCpp;
    PrintConsoleMessage("Initializing Metal device caps: %s\n", device.name().c_str());
    const bool f13 = device.supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily1_v3);
    const bool f21 = device.supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily2_v1);
    const bool f31 = device.supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily3_v1);
    const bool f32 = device.supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily3_v2);
    const std::string& name = device.name();
    // Starts from the defaults, so a field not assigned below, such as vendorId, ends up at its
    // default even after a repeated call.
    GraphicsCapsMetal m;
    m.isAMD = NameContains(name, "amd");
    m.isApple = NameContains(name, "apple");
    m.isIntel = NameContains(name, "intel");
    m.isNVIDIA = NameContains(name, "nvidia");
    const uint32_t os = device.profile().osVersion;
    m.osVersion = os;
    SetMetalFormatOSVersion(os);

    caps.m_RendererType = kGfxRendererMetal;
    caps.m_RendererString = name.c_str();
    caps.m_VendorString = "Apple";
    caps.m_DriverVersionString = "Metal";
    caps.m_FullVersionString = caps.m_DriverVersionString;
    caps.m_VersionString = caps.m_DriverVersionString;
    caps.m_ShaderCaps = kBaseShaderCaps | (f21 ? kEightTargetsBit : 0) | (f32 ? kTessellationBits : 0);
    m.shaderHardwareTier = 1;
    caps.m_VideoMemoryMB = static_cast<float>(VideoMemoryMB(device.profile().physicalMemoryMB));
    caps.m_UsesReverseZ = true;
    caps.m_MaxAnisotropy = 16;
    caps.m_MaxTextureUnits = 31;
    caps.m_MaxConstantBufferSize = 65536;
    // The 8192 limit applies just to devices with f13 but not f31. A device that answers no to
    // both gets 16384.
    const int32_t textureLimit = f31 ? 16384 : (f13 ? 8192 : 16384);
    caps.m_MaxTextureSize = caps.m_MaxCubeMapSize = caps.m_MaxRenderBufferSize = textureLimit;
    caps.m_RenderTextures.maxSize = textureLimit;
    caps.m_MaxTextureArraySlices = 2048;
    caps.m_SupportedRenderTargetCount = f21 ? 8 : 4;
    caps.m_MaxRandomWriteTargets = 8;
    m.hasAnisoFilter = m.hasMipMaxLevel = m.hasMultiSample = m.hasIndependentBlend = true;
    // An Intel device on 101303 reports no 32-bit indices, and one on 101304 reports them.
    caps.m_Has32BitIndexBuffer = !(m.isIntel && os <= kIntel32BitIndexFixed);
    m.isESClassApi = true;
    m.hasGPUTimerQuery = false;
    caps.m_RenderTextures.hasMemoryless = os >= kOS10;
    m.hasFamily3v2Features = f32;
    m.wideColorRequested = wideColorRequested;
    caps.m_HasNativeRenderPass = true;
    caps.m_HasMirrorOnceWrap = false;
    caps.m_RenderTextures.has3DTextures = m.hasES3Features = m.hasSRGBTextures = true;
    caps.m_NPOTSupport = 2;
    m.hasNativeDepthTexture = m.hasPackedDepthStencilTexture = true;
    m.isTileBasedGPU = m.isPowerVRClassGPU = true;
    m.isDesktopGLLevel = m.isES2Level = false;
    caps.m_HasComputeShaders = true;
    caps.m_HasGPUFences = true;
    caps.m_RenderTextures.hasDynamicResolution = true;
    caps.m_CopyTextureSupport = kCopyTextureAll;

    InitMetalFormatCaps(caps, device, m.hasFamily3v2Features, os);
    const bool linear = GetActiveColorSpace() == 1;
    caps.InitDefaultFormats(linear, 0);
    const int32_t* ldr = m.wideColorRequested && m.hasFamily3v2Features ? kWideLDRFormats : kLDRFormats;
    m.defaultLDRColorFormats[0] = ldr[0];
    m.defaultLDRColorFormats[1] = ldr[1];
    // Written after InitDefaultFormats so that this choice stands. Linear colour gives 57, or 83
    // when wide colour was requested and f32 holds.
    caps.m_DefaultFormats[kDefaultFormatColor] = m.defaultLDRColorFormats[linear ? 1 : 0];

    m.hasMemorylessAndStoreAndResolve = caps.m_RenderTextures.hasMemoryless && f32;
    m.hasStoreAndResolve = m.hasDeferredStoreActions = f32;
    m.hasDepthResolve = m.hasNativeIndirectDraw = f31;
    m.needsManualMSAAResolve = !m.hasStoreAndResolve && !m.hasDepthResolve;
    m.createsComputePipelinesFromDescriptors = true;
    m.hasMetalTessellation = f32;
    m.labelsFunctions = MTLProtocolDeclaresRequiredMethod("MTLFunction", "setLabel:");
    m.hasFences = os >= kOS10;
    // Reads hasFences, so it has to follow that assignment.
    m.hasHeaps = m.hasFences && f13;
    m.hasFamily2v1Features = f21;
    m.canOptimizeContentsForGPUAccess =
        MTLProtocolDeclaresRequiredMethod("MTLBlitCommandEncoder", "optimizeContentsForGPUAccess:");
    if (os >= kOS11)
        m.hasDepthClipMode = f21;
    // An unset variable leaves splitting off. atoi turns text without a leading number into 0,
    // which also means off.
    if (const char* splitting = getenv("QUARN_METAL_SPLITTING_CB_COMMITS"))
    {
        m.splitCommandBufferCommits = atoi(splitting) != 0;
        PrintConsoleMessage("Metal command buffer splitting enabled: %d\n", m.splitCommandBufferCommits ? 1 : 0);
    }
    // Until this copy the shared record still holds its former values, so code called from above
    // must not rely on it.
    GetGraphicsCapsMetal() = m;
}
