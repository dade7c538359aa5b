/*
 * Turns a descriptor into the device surfaces a texture is drawn and sampled through, and takes
 * them down again. Create settles the format, lets validation correct the descriptor, lowers the
 * sample count where needed, hands out the texture IDs and makes a colour surface, a depth surface
 * and sometimes a single-sample resolved one. Release leaves the back buffer bound if one of those
 * surfaces was a target, then DestroySurfaces gives them back. The descriptor outlives the
 * surfaces, so a released texture can be created again. A process-wide list of awake textures,
 * filled by AwakeFromLoad and emptied by PreDestroyCleanup, serves ReleaseAll and GetLiveCount.
 */
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/AsyncGPUReadbackManaged.h"
#include "Runtime/Graphics/GPUFenceManager.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

#include <algorithm>
#include <cmath>
#include <vector>

QUARN_IMPLEMENT_OBJECT(RenderTexture, 84, "", TypeFlags::None)

namespace RenderTextureCpp
{
// SanitizeDescriptor clamps to this range, while validation also demands a power of two: a loaded
// count of 3 survives the clamp and is refused by a validating Create.
constexpr int32_t kMaxSamples = 32;
constexpr int32_t kShadowSamplingNoneMode = 0;
constexpr int32_t kClampWrap = 1;
constexpr int32_t kMaxColorTargets = 8;

// Colour creation flags of the device's surfaces.
enum SurfaceCreationFlags : uint32_t
{
    // One set of bits serves both surface kinds. Create puts the mip, sRGB, random-write and
    // auto-mip bits on colour surfaces alone, and the shadow-map, 0x20 and depth-only bits on the
    // depth surface alone.
    kCreateMipMaps = 0x2,
    kCreateSRGB = 0x4,
    kCreateShadowMap = 0x8,
    kCreateRandomWrite = 0x10,
    kCreateDepthBit5 = 0x20,
    kCreateNoTextureID = 0x40,
    kCreateAutoMips = 0x80,
    kCreateDynamicScale = 0x100,
    kCreateStereo = 0x200,
    kCreateDepthOnly = 0x1000,
    kCreateMemoryless = 0x2000,
    kCreateBindMS = 0x4000,
    kCreateNoVerticalFlip = 0x8000,
};

bool IsPowerOfTwo(int32_t value)
{
    // Clearing the lowest set bit leaves zero when just one bit was set: 8 & 7 is 0, but 6 & 5 is
    // 4. Zero would pass the mask as well, so the first test keeps it out along with negative
    // values.
    return value > 0 && (value & (value - 1)) == 0;
}

// Non-owning pointers, newest first. A function-local static is built on first use, so the list
// does not depend on the initialisation order of other translation units.
std::vector<RenderTexture*>& LiveTextures()
{
    static std::vector<RenderTexture*> live;
    return live;
}

bool IsLinear()
{
    return GetActiveColorSpace() == 1;
}

// Asks about exactly this format: with kFormatNoFallback a substitute does not count as support.
// Substitutes are ResolveColorFormat's business.
bool CanRender(const GraphicsCaps& caps, int32_t format)
{
    return caps.IsFormatSupported(format, kFormatUsageRender, kFormatNoFallback);
}

// The graphics format of a depth buffer kind: the first renderable of 90, 92, 94 (16-bit) or 92, 94.
int32_t DepthBufferFormat(const GraphicsCaps& caps, int32_t depthFormat)
{
    static const int32_t k16[] = {kRTFormatD16, kRTFormatD24S8, kRTFormatD32S8};
    // A request for more than 16 bits must not end up with fewer, so it starts one entry into the
    // table. A 16-bit request may be widened when D16 cannot be rendered.
    const int32_t* first = depthFormat == kRTDepth16 ? k16 : k16 + 1;
    for (const int32_t* f = first; f != k16 + 3; ++f)
        if (CanRender(caps, *f))
            return *f;
    return kGraphicsFormatNone;
}

int32_t SampleUsage(int32_t samples)
{
    switch (samples)
    {
    case 2:
        return kFormatUsageMultisample2x;
    case 4:
        return kFormatUsageMultisample4x;
    case 8:
        return kFormatUsageMultisample8x;
    // Counts without a usage of their own here, 1 as well as 16 and 32, are checked for plain
    // rendering.
    default:
        return kFormatUsageRender;
    }
}

const char* FormatName(int32_t format)
{
    return GetFormatString(format);
}

// Binds the device's own colour and depth surfaces, so that a render texture about to lose its
// surfaces is no longer a target. It goes straight to the device with one colour target and leaves
// the other setup fields at their defaults.
void ActivateBackBuffer(GfxDevice& device)
{
    RenderTargetSetup backBuffer;
    backBuffer.color[0] = device.GetBackBufferColorSurface().object;
    backBuffer.colorCount = 1;
    backBuffer.depth = device.GetBackBufferDepthSurface().object;
    device.SetRenderTargets(backBuffer);
}
} // namespace RenderTextureCpp

void RenderTexture::InitializeClass()
{
    InstallGPUFenceManagerHooks();
    InstallQualitySyncIntervalHook();
    InitializeAsyncGPUReadbackManaged();
}

// Undoes the readback part of InitializeClass; the two hooks installed there are not touched.
void RenderTexture::CleanupClass()
{
    CleanupAsyncGPUReadbackManaged();
}

// The second texture ID is reserved for the object's whole life, although it names a surface only
// when Create makes the depth of a colour texture sampleable. Surfaces can come and go without the
// ID changing.
RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_SecondaryTexID(TextureIdMap::Allocate())
{
    m_OrientationFlag = !GetGraphicsCaps().m_RenderTextures.usesOpenGLTextureCoords;
}

RenderTexture::~RenderTexture()
{
    // The ID goes back through the device while there is one. At shutdown the device may already
    // be gone, and then the ID is returned to the map directly.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->FreeTextureID(m_SecondaryTexID);
    else
        TextureIdMap::Free(m_SecondaryTexID);
}

template <class TransferFunction> void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if constexpr (!TransferFunction::IsRemapping())
    {
        RenderTextureDescriptor& d = m_Desc;
        transfer.Transfer(d.width, "m_Width");
        transfer.Transfer(d.height, "m_Height");
        transfer.Transfer(d.antiAliasing, "m_AntiAliasing");
        transfer.Transfer(d.mipCount, "m_MipCount");
        transfer.Transfer(d.depthFormat, "m_DepthFormat");
        transfer.Transfer(d.colorFormat, "m_ColorFormat");
        // The data holds one bool per option while the descriptor packs them into flags. The bits
        // are unpacked into locals, transferred, and packed again below when reading.
        bool mipMap = (d.flags & kRTFlagMipMap) != 0;
        bool generateMips = (d.flags & kRTFlagAutoGenerateMips) != 0;
        bool srgb = (d.flags & kRTFlagSRGB) != 0;
        bool dynamicScale = (d.flags & kRTFlagDynamicallyScalable) != 0;
        bool bindMS = (d.flags & kRTFlagBindMS) != 0;
        // Stored with the opposite sense: true in the data means the flag is clear, so the packing
        // step below negates it again.
        bool compatibleFormat = (d.flags & kRTFlagNoCompatibleFormat) == 0;
        transfer.Transfer(mipMap, "m_MipMap");
        transfer.Transfer(generateMips, "m_GenerateMips");
        transfer.Transfer(srgb, "m_SRGB");
        transfer.Transfer(dynamicScale, "m_UseDynamicScale");
        transfer.Transfer(bindMS, "m_BindMS");
        transfer.Transfer(compatibleFormat, "m_EnableCompatibleFormat");
        // Padding after the run of bools is part of the data layout. A bool added on the other
        // side of this call would shift everything that follows.
        transfer.Align();
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(d.dimension, "m_Dimension");
        transfer.Transfer(d.volumeDepth, "m_VolumeDepth");
        if constexpr (TransferFunction::IsReadingAny())
        {
            // Changes a single bit and leaves the rest, so flags that are not serialized, such as
            // random write or bind-MS variants set from code, keep their values through a read.
            auto setBit = [&d](uint32_t bit, bool on) { d.flags = on ? (d.flags | bit) : (d.flags & ~bit); };
            setBit(kRTFlagMipMap, mipMap);
            setBit(kRTFlagAutoGenerateMips, generateMips);
            setBit(kRTFlagSRGB, srgb);
            setBit(kRTFlagDynamicallyScalable, dynamicScale);
            setBit(kRTFlagBindMS, bindMS);
            setBit(kRTFlagNoCompatibleFormat, !compatibleFormat);
            bool oldVersion = false;
            if constexpr (TransferFunction::IsSafeReading())
                oldVersion = transfer.IsVersionAtMost(1);
            // Version 1 data numbers its colour formats differently, so the value is translated to
            // a graphics format first. The sRGB and linear adjustment below expects a graphics
            // format and has to come after it.
            if (oldVersion)
                d.colorFormat = GetGraphicsCaps().GetRenderTextureGraphicsFormat(d.colorFormat, srgb);
            // The sRGB variant is chosen just when the project is in linear colour space and the
            // flag is set. In gamma space the format becomes the linear one while the flag stays
            // as read, which is why Create tests the colour space again.
            if (RenderTextureCpp::IsLinear() && srgb)
            {
                d.colorFormat = GetSRGBFormat(d.colorFormat);
                d.flags |= kRTFlagSRGB;
            }
            else
                d.colorFormat = GetLinearFormat(d.colorFormat);
        }
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(RenderTexture)

void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loaded values can be out of range, so they are repaired before the texel size and mip count
    // are worked out from them.
    SanitizeDescriptor(m_Desc);
    auto& live = RenderTextureCpp::LiveTextures();
    // Awake can run again on the same object. Taking the old entry out first keeps each texture in
    // the list once, and m_Live guarantees that find succeeds, since erasing end() would be
    // undefined.
    if (m_Live)
        live.erase(std::find(live.begin(), live.end(), this));
    live.insert(live.begin(), this);
    m_Live = true;
    // There need not be surfaces yet, so the mip count follows the flag. Create calls this again
    // with its own decision, which may have dropped the mips.
    UpdateTexelSizeAndMipCount(GetMipMap());
}

namespace RenderTextureCpp
{
// One hook of each kind, null for none; setting a new one replaces the old.
RenderTexture::DestroyHook s_DestroyHook = nullptr;
RenderTexture::DestroyHook s_ReleaseHook = nullptr;
} // namespace RenderTextureCpp

void RenderTexture::SetDestroyHook(DestroyHook hook)
{
    RenderTextureCpp::s_DestroyHook = hook;
}

void RenderTexture::SetReleaseHook(DestroyHook hook)
{
    RenderTextureCpp::s_ReleaseHook = hook;
}

void RenderTexture::PreDestroyCleanup()
{
    // The hook runs before anything is taken apart, so it still sees the texture with its surfaces
    // and its pool entry.
    if (RenderTextureCpp::s_DestroyHook != nullptr)
        RenderTextureCpp::s_DestroyHook(this);
    // A temporary texture destroyed by its user leaves the pool's lists.
    if (m_TemporaryEntry != nullptr)
        m_TemporaryEntry->owner->ForgetTexture(*this);
    // Has to come before the base class cleanup: it unbinds the surfaces if they are active
    // targets and calls the release hook while the texture is still whole.
    Release();
    if (m_Live)
    {
        auto& live = RenderTextureCpp::LiveTextures();
        live.erase(std::find(live.begin(), live.end(), this));
        m_Live = false;
    }
    UnregisterTextureID(m_SecondaryTexID);
    Super::PreDestroyCleanup();
}

// --- descriptor checks ---

void RenderTexture::SanitizeDescriptor(RenderTextureDescriptor& desc)
{
    // Out-of-range values are raised or lowered here instead of refused: a width of 0 becomes 1, a
    // sample count of 0 becomes 1 and one of 64 becomes 32.
    desc.width = std::max(desc.width, 1);
    desc.height = std::max(desc.height, 1);
    desc.volumeDepth = std::max(desc.volumeDepth, 1);
    desc.antiAliasing = std::clamp(desc.antiAliasing, 1, RenderTextureCpp::kMaxSamples);
    // Depth textures get no mip chain, whether the format is a concrete depth format or one of the
    // two automatic depth kinds.
    if (IsDepthFormat(desc.colorFormat) || desc.colorFormat == kRTFormatDepthAuto ||
        desc.colorFormat == kRTFormatShadowAuto)
        desc.flags &= ~kRTFlagMipMap;
    // Cube faces are square, and the width decides.
    if (desc.dimension == kTexDimCube)
        desc.height = desc.width;
}

// With a texture, the check uses the format that texture would really get, fallback included;
// without one it takes the descriptor's format as it stands and reports errors under instance ID
// 0.
bool RenderTexture::ValidateDescriptor(RenderTextureDescriptor& desc, const GraphicsCaps& caps,
                                       const RenderTexture* texture)
{
    const int32_t format = texture != nullptr ? texture->GetGraphicsFormat() : desc.colorFormat;
    return ValidateDescriptorForFormat(desc, caps, format, texture != nullptr ? texture->GetInstanceID() : 0);
}

// Checks the descriptor and corrects it in place: an oversized power-of-two texture is halved,
// colour memoryless is dropped beside random write, a missing depth buffer is added for depth
// kinds, and the shadow map's sampling mode is reset. It stops at the first failure, and
// corrections made before that remain in desc. The format is passed separately because Create
// checks the resolved one, which can differ from desc.colorFormat.
bool RenderTexture::ValidateDescriptorForFormat(RenderTextureDescriptor& desc, const GraphicsCaps& caps, int32_t format,
                                                int32_t id)
{
    using namespace RenderTextureCpp;
    // Values the setters refuse can still arrive through a whole descriptor (script or pool): a
    // depth kind or dimension outside the tables, a sample count no surface has, an empty chain.
    QUARN_FAIL_RETURN_IF(desc.depthFormat < kRTDepthNone || desc.depthFormat >= kRTDepthKindCount, false,
                         Format("RenderTexture.Create failed: invalid depth format %d.", desc.depthFormat).c_str(), id);
    QUARN_FAIL_RETURN_IF(desc.dimension < kTexDim2D || desc.dimension > kTexDimCubeArray, false,
                         Format("RenderTexture.Create failed: unsupported dimension %d.", desc.dimension).c_str(), id);
    QUARN_FAIL_RETURN_IF(!IsPowerOfTwo(desc.antiAliasing) || desc.antiAliasing > kMaxSamples, false,
                         Format("RenderTexture.Create failed: antiAliasing must be 1, 2, 4, 8, 16 or 32 (was %d).",
                                desc.antiAliasing)
                             .c_str(),
                         id);
    QUARN_FAIL_RETURN_IF((desc.flags & kRTFlagMipMap) != 0 && desc.mipCount == 0, false,
                         "RenderTexture.Create failed: mipCount 0 leaves a mipmapped texture without levels.", id);
    QUARN_FAIL_RETURN_IF(desc.width <= 0 || desc.height <= 0, false,
                         "RenderTexture.Create failed: width & height must be larger than 0", id);
    QUARN_FAIL_RETURN_IF(desc.dimension == kTexDimCube &&
                             (!IsPowerOfTwo(desc.width) || !IsPowerOfTwo(desc.height) || desc.width != desc.height),
                         false, "RenderTexture.Create failed: cube maps must be power of two and width must match height",
                         id);
    // Devices that leave the render-texture maximum unset answer with their render-buffer or texture limit.
    const int32_t maxSize = caps.m_RenderTextures.maxSize > 0       ? caps.m_RenderTextures.maxSize
                            : caps.m_MaxRenderBufferSize > 0 ? caps.m_MaxRenderBufferSize
                                                             : caps.m_MaxTextureSize;
    // A size over the limit is not fatal by itself: powers of two are scaled down, other sizes are
    // refused.
    if (desc.width > maxSize || desc.height > maxSize)
    {
        QUARN_FAIL_RETURN_IF(!IsPowerOfTwo(desc.width) || !IsPowerOfTwo(desc.height), false,
                             "RenderTexture.Create failed: requested size is too large.", id);
        // The loop below never takes a side under 4, so with a smaller maximum it would not end.
        QUARN_FAIL_RETURN_IF(
            maxSize < 4, false,
            Format("RenderTexture.Create failed: maxRenderTextureSize(%d) is too small", maxSize).c_str(), id);
        // Both sides are halved together, which keeps the proportions until one reaches the floor
        // of 4. With a maximum of 4096, 8192 x 2048 becomes 4096 x 1024, while 8192 x 2 becomes
        // 4096 x 4.
        while (desc.width > maxSize || desc.height > maxSize)
        {
            desc.width = std::max(desc.width / 2, 4);
            desc.height = std::max(desc.height / 2, 4);
        }
    }
    // The automatic depth kinds are not concrete formats, so the device's native depth or
    // shadow-map capability answers for them in place of the format query.
    const bool depthKind = format == kRTFormatDepthAuto || format == kRTFormatShadowAuto;
    const bool renderable = depthKind ? (format == kRTFormatDepthAuto ? caps.m_RenderTextures.hasNativeDepth
                                                                       : caps.m_RenderTextures.hasNativeShadowMap)
                                      : CanRender(caps, format);
    QUARN_FAIL_RETURN_IF(
        !renderable, false,
        Format("RenderTexture.Create failed: format unsupported - %s (%d).", FormatName(format), format).c_str(), id);
    // An sRGB format is judged by its linear counterpart here, and no fallback is accepted.
    QUARN_FAIL_RETURN_IF(
        (desc.flags & kRTFlagRandomWrite) != 0 &&
            !caps.IsFormatSupported(GetLinearFormat(format), kFormatUsageRandomWrite, kFormatNoFallback),
        false,
        Format("RenderTexture.Create failed: format unsupported for random writes - %s (%d).", FormatName(format), format)
            .c_str(),
        id);
    const bool depthColor = depthKind && renderable;
    const RenderTextureCaps& rt = caps.m_RenderTextures;
    QUARN_FAIL_RETURN_IF(desc.dimension == kTexDimCube && !rt.hasDepthCubeTextures && depthColor, false,
                         "RenderTexture.Create failed: depth cubemap not supported.", id);
    QUARN_FAIL_RETURN_IF(desc.dimension == kTexDimCubeArray && !rt.hasCubeArrayTextures, false,
                         "RenderTexture.Create failed: CubeArray textures are not supported.", id);
    QUARN_FAIL_RETURN_IF(desc.dimension == kTexDim2DArray && !rt.has2DArrayTextures, false,
                         "RenderTexture.Create failed: 2DArray textures are not supported.", id);
    // A volume texture needs 3D texture support in any case. Support for rendering into one is
    // demanded just when random write is off, because with it shaders can fill the volume without
    // binding it as a target.
    QUARN_FAIL_RETURN_IF(desc.dimension == kTexDim3D &&
                             (!rt.has3DTextures || (!rt.has3DRenderTextures && (desc.flags & kRTFlagRandomWrite) == 0)),
                         false, "RenderTexture.Create failed: volume texture not supported.", id);
    if ((desc.flags & kRTFlagRandomWrite) != 0 && (desc.memorylessMode & kRTMemorylessColor) != 0)
    {
        WarningStringObject("RenderTexture.Create: enableRandomWrite and RenderTextureMemoryless.Color are not "
                            "compatible, excluding RenderTextureMemoryles.Color.",
                            id);
        desc.memorylessMode &= ~kRTMemorylessColor;
    }
    // Depth kinds are rendered through their depth surface and cannot do without one. 3D textures
    // are left out because the next check refuses them together with depth.
    if (desc.dimension != kTexDim3D && depthColor && desc.depthFormat == kRTDepthNone)
    {
        WarningStringObject("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                            "Changing to a 16 bit depth buffer.",
                            id);
        desc.depthFormat = kRTDepth16;
    }
    QUARN_FAIL_RETURN_IF(desc.dimension == kTexDim3D && (depthColor || desc.depthFormat != kRTDepthNone), false,
                         "RenderTexture.Create failed: 3D textures with depth are not supported.", id);
    // Whatever mode the descriptor asked for, a shadow map leaves validation with this one;
    // ApplySettings later hands it to the sampler.
    if (format == kRTFormatShadowAuto)
        desc.shadowSamplingMode = kShadowSamplingNoneMode;
    return true;
}

// Finds the format the surfaces will have. Without any compatible format the result is
// kGraphicsFormatNone, on which Create gives up. With fallback allowed, a substitute is returned
// with a warning. Without it the requested format comes back even after an error was logged, and
// it is left to validation to stop one that cannot be rendered.
int32_t RenderTexture::ResolveColorFormat(int32_t format, bool fallbackAllowed, int32_t instanceID)
{
    using namespace RenderTextureCpp;
    // The depth kinds are rendered through their depth surface.
    if (format == kRTFormatDepthAuto || format == kRTFormatShadowAuto)
        return format;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t compatible = caps.GetCompatibleFormat(format, kFormatUsageRender);
    const bool gammaSRGB = !IsLinear() && IsSRGBFormat(format);
    QUARN_FAIL_RETURN_IF(compatible == kGraphicsFormatNone, kGraphicsFormatNone,
                         Format("Failed to create RenderTexture with %s (%d) format. The platform doesn't support "
                                "that format, and it doesn't have a compatible format.",
                                FormatName(format), format)
                             .c_str(),
                         instanceID);
    if (fallbackAllowed)
    {
        // Tested before the general fallback, so in gamma mode an sRGB request moves to the linear
        // counterpart even on a device that could render the sRGB format.
        QUARN_WARN_RETURN_IF(gammaSRGB, caps.GetCompatibleFormat(GetLinearFormat(format), kFormatUsageRender),
                             "Requested RenderTexture with sRGB format. sRGB formats are not supported in gamma "
                             "mode, fallback to a UNorm format.",
                             instanceID);
        QUARN_WARN_RETURN_IF(compatible != format, compatible,
                             Format("Requested RenderTexture format %s (%d) is not supported on this platform, using "
                                    "%s (%d) fallback format",
                                    FormatName(format), format, FormatName(compatible), compatible)
                                 .c_str(),
                             instanceID);
        return format;
    }
    if (gammaSRGB)
        ErrorStringObject("Failed to create RenderTexture with an sRGB format. sRGB formats are not supported in gamma "
                          "mode.",
                          instanceID);
    else if (!CanRender(caps, format))
        ErrorStringObject(Format("Failed to create RenderTexture with %s (%d) format. That format isn't supported. You "
                                 "can use %s (%d) format instead.",
                                 FormatName(format), format, FormatName(compatible), compatible)
                              .c_str(),
                          instanceID);
    return format;
}

// Worked out anew on each call and able to log each time, so Create calls it once and passes the
// result along. The descriptor keeps the format that was asked for.
int32_t RenderTexture::GetGraphicsFormat() const
{
    return ResolveColorFormat(m_Desc.colorFormat, (m_Desc.flags & kRTFlagNoCompatibleFormat) == 0, GetInstanceID());
}

// A depth kind counts as depth only where the device has the matching native capability, so one
// descriptor can give different answers on different devices.
bool RenderTexture::IsDepthColorFormat(int32_t format) const
{
    const RenderTextureCaps& rt = GetGraphicsCaps().m_RenderTextures;
    return (format == kRTFormatDepthAuto && rt.hasNativeDepth) || (format == kRTFormatShadowAuto && rt.hasNativeShadowMap);
}

bool RenderTexture::HasDepthColorFormat() const
{
    return IsDepthColorFormat(m_Desc.colorFormat);
}

// --- creation ---

bool RenderTexture::Create(bool skipValidation)
{
    using namespace RenderTextureCpp;
    // Makes repeated calls cheap, so a user such as GrabFromCurrentTarget can call Create before
    // each use.
    if (IsCreated())
        return true;
    // Gives back any surface still held before its handle is overwritten below; with none held it
    // returns at once.
    DestroySurfaces();
    GfxDevice* device = GetUncheckedGfxDevice();
    QUARN_FAIL_RETURN_IF(device == nullptr, false, "RenderTexture.Create failed: no graphics device", GetInstanceID());
    const GraphicsCaps& caps = GetGraphicsCaps();
    const RenderTextureCaps& rt = caps.m_RenderTextures;
    RenderTextureDescriptor& d = m_Desc;
    // Conversion on write needs the flag, linear colour space and a format that is not floating
    // point. The result ends up in m_ColorSpace, which records what was created and not what was
    // requested.
    const bool sRGBWrite = (d.flags & kRTFlagSRGB) != 0 && IsLinear() && !IsFloatFormat(d.colorFormat);
    const int32_t format = GetGraphicsFormat();
    // Validation writes through d: it can shrink the size or add a depth buffer. Values derived
    // from the size, depth or memoryless mode therefore have to be read after this point.
    if (!skipValidation && !ValidateDescriptorForFormat(d, caps, format, GetInstanceID()))
        return false;
    // A fallback format the device lacks as well: nothing is made.
    QUARN_FAIL_RETURN_IF(format == kGraphicsFormatNone, false, "RenderTexture.Create failed", GetInstanceID());
    const bool isDepthFormat = IsDepthColorFormat(format);
    const bool sizesPowerOfTwo = IsPowerOfTwo(d.width) && IsPowerOfTwo(d.height);
    // A size such as 300 x 200 keeps its mips only where m_NPOTSupport is 2. Elsewhere the chain
    // is dropped without a message and the texture is still created.
    bool mips = (d.flags & kRTFlagMipMap) != 0 && (sizesPowerOfTwo || caps.m_NPOTSupport == 2);

    int32_t samples = std::min(d.antiAliasing, kMaxSamples);
    const bool hasDepth = d.depthFormat != kRTDepthNone;
    // Colour and depth must have the same sample count, so a count is looked for that both formats
    // support. Without a depth buffer the search is skipped.
    if (hasDepth && samples > 1)
    {
        // Multisampling with depth is limited to 2D textures and, with its own capability, 2D
        // arrays. Other dimensions fall back to one sample.
        const bool allowed = (rt.hasMultisampled && d.dimension == kTexDim2D) ||
                             (d.dimension == kTexDim2DArray && rt.hasMultisampled2DArray);
        int32_t accepted = 1;
        if (allowed)
        {
            const int32_t depthGraphicsFormat = DepthBufferFormat(caps, d.depthFormat);
            // Halves the count until both formats accept it. From 8 it tries 8, 4 and 2; if 2
            // fails as well, the loop ends and accepted stays 1.
            for (int32_t tried = samples;; tried /= 2)
            {
                const int32_t usage = SampleUsage(tried);
                if (caps.IsFormatSupported(depthGraphicsFormat, usage, kFormatNoFallback) &&
                    caps.IsFormatSupported(format, usage, kFormatNoFallback))
                {
                    accepted = tried;
                    break;
                }
                if (tried < 4)
                    break;
            }
        }
        // Just the local count is lowered. The descriptor still holds the requested one, which
        // GetMemorySize and GrabFromCurrentTarget read.
        samples = accepted;
    }
    const bool multisampled = samples >= 2;
    bool directMS = false;
    if (multisampled)
    {
        // A multisampled surface has a single level, so the mip request is dropped. directMS then
        // tells whether shaders read the multisampled surface itself, by request or because the
        // device can bind it, in place of a resolved copy.
        mips = false;
        directMS = (d.flags & kRTFlagBindMS) != 0 ||
                   (d.dimension == kTexDim2DArray ? rt.hasMultisampledBinding2DArray : rt.hasMultisampledBinding);
    }

    // m_TexID goes to whatever surface shaders should sample: the resolved one when multisampled
    // without direct binding, else the colour surface, or the depth surface for depth kinds. A
    // multisampled depth kind gets it only if one of two flags asks for that. An ID left at its
    // default means the surface is made without one.
    TextureID colorID, resolvedID, depthID;
    m_DepthHasTextureID = false;
    if (!isDepthFormat)
    {
        if (multisampled && !directMS)
            resolvedID = m_TexID;
        else
            colorID = m_TexID;
        // Lets shaders read the depth of an ordinary colour texture through the second ID. The
        // shadow-sampling flag forces it. Otherwise it takes a depth buffer, the device capability
        // and a 2D or 2D-array texture that is not multisampled, with one exception: a directly
        // bound multisampled array used for stereo.
        const bool sampleDepth =
            (d.flags & kRTFlagShadowSamplingDepth) != 0 ||
            (hasDepth && rt.hasDepthOfColorTexture &&
             ((d.dimension == kTexDim2D && !multisampled) ||
              (d.dimension == kTexDim2DArray && (!multisampled || (directMS && d.stereoUsage != 0)))));
        if (sampleDepth)
        {
            depthID = m_SecondaryTexID;
            m_DepthHasTextureID = true;
        }
    }
    else if ((d.flags & kRTFlagBindMS) != 0 || !multisampled || (d.flags & kRTFlagDepthKeepsTextureIDWhenMS) != 0)
        depthID = m_TexID;

    uint32_t colorFlags = 0;
    if (mips)
        colorFlags |= kCreateMipMaps;
    if (sRGBWrite)
        colorFlags |= kCreateSRGB;
    if ((d.flags & kRTFlagRandomWrite) != 0)
        colorFlags |= kCreateRandomWrite;
    if ((d.flags & kRTFlagAutoGenerateMips) != 0)
        colorFlags |= kCreateAutoMips;
    if ((d.flags & kRTFlagAllowVerticalFlip) == 0)
        colorFlags |= kCreateNoVerticalFlip;
    // Two separate requests: the colour bit applies to a descriptor with one sample, the MSAA bit
    // to one with two or more. Either leads to the same creation flag.
    if (((d.memorylessMode & kRTMemorylessColor) != 0 && d.antiAliasing == 1) ||
        ((d.memorylessMode & kRTMemorylessMSAA) != 0 && d.antiAliasing >= 2))
        colorFlags |= kCreateMemoryless;
    if ((d.flags & kRTFlagDynamicallyScalable) != 0 && rt.hasDynamicResolution)
        colorFlags |= kCreateDynamicScale;
    // A multisampled surface without an ID is not marked, because the same flags are used again
    // for its resolved partner, which does carry one.
    if (isDepthFormat || (!multisampled && colorID.m_ID == 0))
        colorFlags |= kCreateNoTextureID;
    if (d.stereoUsage != 0)
        colorFlags |= kCreateStereo;
    if ((d.flags & kRTFlagBindMS) != 0)
        colorFlags |= kCreateBindMS;

    // A depth kind still gets a colour surface, so the rest of the class can count on having one.
    // Its format is a substitute: the first of two the device can render, else RGBA8.
    int32_t surfaceFormat = format;
    if (isDepthFormat)
        surfaceFormat = CanRender(caps, kRTFormatDepthSubstitute)      ? kRTFormatDepthSubstitute
                        : CanRender(caps, kRTFormatDepthSubstituteAlt) ? kRTFormatDepthSubstituteAlt
                                                                       : kRTFormatRGBA8UNorm;
    // volumeDepth counts for arrays and volumes alone; a 2D or cube texture passes 1 whatever the
    // descriptor says.
    const int32_t depth = (d.dimension == kTexDim2D || d.dimension == kTexDimCube) ? 1 : d.volumeDepth;
    const TextureDimension dim = static_cast<TextureDimension>(d.dimension);
    m_ColorSurface = device->CreateColorRenderSurfaceWithFormat(colorID, d.width, d.height, samples, depth, d.mipCount,
                                                                dim, surfaceFormat, colorFlags);
    // Where shaders cannot read the multisampled surface, a single-sample twin takes ResolveAA's
    // output and carries m_TexID. With kRTFlagNoResolvedColorSurface there is no twin, and
    // ResolveAA returns without doing anything.
    if (multisampled && !directMS && (d.flags & kRTFlagBindMS) == 0 && (d.flags & kRTFlagNoResolvedColorSurface) == 0)
        m_ResolvedSurface = device->CreateColorRenderSurfaceWithFormat(resolvedID, d.width, d.height, 1, depth,
                                                                       d.mipCount, dim, surfaceFormat, colorFlags);
    if (multisampled && !rt.usesOpenGLTextureCoords)
        m_OrientationFlag = true;

    uint32_t depthFlags = 0;
    if (format == kRTFormatShadowAuto)
        depthFlags |= kCreateShadowMap;
    if ((d.flags & kRTFlagDepthSurfaceBit5) != 0)
        depthFlags |= kCreateDepthBit5;
    if ((d.flags & kRTFlagAllowVerticalFlip) == 0)
        depthFlags |= kCreateNoVerticalFlip;
    if ((d.memorylessMode & kRTMemorylessDepth) != 0)
        depthFlags |= kCreateMemoryless;
    // Copied from the colour flags, which already include the capability test, so that colour and
    // depth scale together and keep equal sizes.
    if ((colorFlags & kCreateDynamicScale) != 0)
        depthFlags |= kCreateDynamicScale;
    // Even without a depth buffer a depth surface object is requested, because the failure test
    // below insists on a valid depth handle.
    if (!hasDepth)
    {
        depthFlags |= kCreateDepthOnly;
        if (depthID.m_ID == 0)
            depthFlags |= kCreateNoTextureID;
    }
    if (d.stereoUsage != 0)
        depthFlags |= kCreateStereo;
    m_DepthBoundAsMS = false;
    if ((d.flags & kRTFlagBindMS) != 0 || (multisampled && (d.flags & kRTFlagShadowSamplingDepth) != 0))
    {
        depthFlags |= kCreateBindMS;
        m_DepthBoundAsMS = true;
    }
    m_DepthSurface =
        device->CreateDepthRenderSurface(depthID, d.width, d.height, samples, depth, dim, d.depthFormat, depthFlags);

    // Creation flag 0x40 (no texture ID) shares its bit with the common layer's failure mark.
    const auto failed = [](RenderSurfaceHandle h, uint32_t requested) {
        // A surface requested without a texture ID has that bit set legitimately, so it is judged
        // by its handle alone.
        return !h.IsValid() || ((h.object->flags & kSurfaceCreationFailed) != 0 && (requested & kSurfaceCreationFailed) == 0);
    };
    // Colour and depth are both required. The resolved surface is optional, so it is examined only
    // when its handle is valid.
    if (failed(m_ColorSurface, colorFlags) || failed(m_DepthSurface, depthFlags) ||
        (m_ResolvedSurface.IsValid() && failed(m_ResolvedSurface, colorFlags)))
    {
        ErrorStringObject("RenderTexture.Create failed", GetInstanceID());
        DestroySurfaces();
        return false;
    }

    // GetMemorySize returns 0 until the surfaces exist, so this has to follow their creation.
    // DestroySurfaces subtracts a freshly computed size, so the descriptor must not change while
    // the texture is created or the statistic drifts.
    device->GetStats().renderTextureBytes += static_cast<int64_t>(GetMemorySize());
    RegisterTextureID(m_TexID);
    if (m_DepthHasTextureID)
        RegisterTextureID(m_SecondaryTexID);
    device->SetRenderSurfaceName(m_ColorSurface.object, GetName());
    device->SetRenderSurfaceName(m_DepthSurface.object, GetName());
    // Lets code holding a bare surface pointer find its texture. The resolved surface is not
    // entered. DestroySurfaces must remove both entries before the pointers go stale.
    RenderTextureMap::Set(m_ColorSurface.object, this);
    RenderTextureMap::Set(m_DepthSurface.object, this);
    m_ColorSpace = sRGBWrite ? 1 : 0;
    UpdateTexelSizeAndMipCount(mips);
    // Comes last because it returns early on a texture that is not created and relies on
    // m_DepthHasTextureID being settled.
    ApplySettings();
    return true;
}

void RenderTexture::Release()
{
    // Called while the surfaces still exist, and skipped when there are none, so a second Release
    // does not notify again.
    if (RenderTextureCpp::s_ReleaseHook != nullptr && IsCreated())
        RenderTextureCpp::s_ReleaseHook(this);
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr && IsCreated())
    {
        const RenderSurfaceBase* mine[] = {m_ColorSurface.object, m_ResolvedSurface.object, m_DepthSurface.object};
        const auto isMine = [&mine](const RenderSurfaceBase* s) {
            // The null test matters: a texture without a resolved surface has a null in the list,
            // and an unused colour slot is null too, so the two would otherwise match.
            return s != nullptr && std::find(std::begin(mine), std::end(mine), s) != std::end(mine);
        };
        const char* warning = nullptr;
        // Slot 0 holding the main colour surface gets its own message. The loop then finds the
        // resolved or depth surface in slot 0 and anything of this texture in the other slots, and
        // depth is looked at last.
        if (device->GetActiveRenderColorSurface(0).object == m_ColorSurface.object && m_ColorSurface.IsValid())
            warning = "Releasing render texture that is set to be RenderTexture.active!";
        else
        {
            for (int32_t i = 0; i < RenderTextureCpp::kMaxColorTargets && warning == nullptr; ++i)
                if (isMine(device->GetActiveRenderColorSurface(i).object))
                    warning = "Releasing render texture that has a target bound as an active color surface!";
            if (warning == nullptr && m_DepthSurface.IsValid() &&
                device->GetActiveRenderDepthSurface().object == m_DepthSurface.object)
                warning = "Releasing render texture that has a target bound as an active depth surface!";
        }
        // The surfaces are about to be released, and a device still drawing into them would use
        // dead memory. Binding the back buffer first prevents that; the warning tells the user
        // that the target has changed.
        if (warning != nullptr)
        {
            WarningStringObject(warning, GetInstanceID());
            RenderTextureCpp::ActivateBackBuffer(*device);
        }
    }
    DestroySurfaces();
}

void RenderTexture::DestroySurfaces()
{
    if (!m_ColorSurface.IsValid() && !m_ResolvedSurface.IsValid() && !m_DepthSurface.IsValid())
        return;
    // Done before the device check, so the map loses its entries even when no device is left to
    // release the surfaces.
    RenderTextureMap::Remove(m_ColorSurface.object);
    RenderTextureMap::Remove(m_DepthSurface.object);
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // Has to precede the releases, since GetMemorySize looks at the surfaces and their flags.
    device->GetStats().renderTextureBytes -= static_cast<int64_t>(GetMemorySize());
    UnregisterTextureID(m_TexID);
    if (m_DepthHasTextureID)
        UnregisterTextureID(m_SecondaryTexID);
    device->ReleaseRenderSurfaceData(m_ColorSurface);
    device->ReleaseRenderSurfaceData(m_ResolvedSurface);
    device->ReleaseRenderSurfaceData(m_DepthSurface);
    // With the handles reset, a second call returns at the top and Create can start afresh.
    m_ColorSurface = m_ResolvedSurface = m_DepthSurface = RenderSurfaceHandle();
}

// --- queries ---

bool RenderTexture::IsMemoryless() const
{
    // A depth kind keeps its contents in the depth surface, so the depth bit decides for it. The
    // answer reflects the requested mode, whereas GetMemorySize looks at the flag on the surface
    // itself.
    const uint32_t bit = HasDepthColorFormat() ? kRTMemorylessDepth : kRTMemorylessColor;
    return (m_Desc.memorylessMode & bit) != 0;
}

int32_t RenderTexture::GetElementCount() const
{
    switch (m_Desc.dimension)
    {
    case kTexDim3D:
    case kTexDim2DArray:
    case kTexDimCubeArray:
        return m_Desc.volumeDepth;
    case kTexDimCube:
        return 6;
    default:
        return 1;
    }
}

int32_t RenderTexture::GetSamplerKind() const
{
    return m_Desc.shadowSamplingMode;
}

bool RenderTexture::GetSRGB() const
{
    return IsSRGBFormat(m_Desc.colorFormat);
}

// An estimate from the descriptor, not a figure from the device. A 1024 x 1024 2D texture without
// mips, with 4-byte colour, 4-byte depth, 4 samples and a resolved surface counts (4 + 4) MiB x 4
// + 4 MiB = 36 MiB.
size_t RenderTexture::GetMemorySize() const
{
    if (!IsCreated())
        return 0;
    const RenderTextureCaps& rt = GetGraphicsCaps().m_RenderTextures;
    const RenderTextureDescriptor& d = m_Desc;
    const size_t area = static_cast<size_t>(d.width) * static_cast<size_t>(d.height);
    const size_t pixelBytes = area * static_cast<size_t>(GetBlockSize(d.colorFormat));
    const bool multisampled = d.antiAliasing > 1;
    // Memoryless surfaces count as free only where the device says so, and it answers separately
    // for multisampled textures.
    const bool free = multisampled ? rt.memorylessMSTakesNoMemory : rt.memorylessTakesNoMemory;
    const bool colorMemoryless = m_ColorSurface.IsValid() && (m_ColorSurface.object->flags & kSurfaceMemoryless) != 0;
    size_t color = colorMemoryless && free ? 0 : pixelBytes;
    if (d.dimension == kTexDim3D || d.dimension == kTexDim2DArray || d.dimension == kTexDimCubeArray)
        color *= static_cast<size_t>(d.volumeDepth);
    else if (d.dimension == kTexDimCube)
        color *= 6;
    // Each level has a quarter of the texels of the one above, and 1/4 + 1/16 + ... approaches
    // 1/3.
    if ((d.flags & kRTFlagMipMap) != 0)
        color += color / 3;
    size_t depth = 0;
    if (m_DepthSurface.IsValid())
    {
        static const size_t kDepthBytes[kRTDepthKindCount] = {0, 2, 4};
        const bool depthMemoryless = (m_DepthSurface.object->flags & kSurfaceMemoryless) != 0;
        // The range test protects the table lookup, since Create can be told to skip the
        // validation that would refuse an unknown depth kind.
        if (!(depthMemoryless && free) && d.depthFormat >= 0 && d.depthFormat < kRTDepthKindCount)
            depth = area * kDepthBytes[d.depthFormat];
    }
    size_t total = (color + depth) * static_cast<size_t>(std::max(d.antiAliasing, 1));
    // The resolved copy has one sample per pixel, so it is added after the multiplication.
    if (m_ResolvedSurface.IsValid())
        total += pixelBytes;
    return total;
}

// --- sampling, mips, resolves and grabs ---

void RenderTexture::ApplySettings()
{
    if (!IsCreated())
        return;
    // Works on a copy, so the wrap and anisotropy the user chose stay in m_TextureSettings.
    GLTextureSettings settings = m_TextureSettings;
    // Depth is sampled clamped and without anisotropy. When a colour texture also exposes its
    // depth, the restriction reaches the colour as well, because both IDs receive the same
    // settings.
    if (HasDepthColorFormat() || m_DepthHasTextureID)
    {
        settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = RenderTextureCpp::kClampWrap;
        settings.m_Aniso = 0;
    }
    if ((m_Desc.flags & kRTFlagNoAnisotropy) != 0)
        settings.m_Aniso = 0;
    const bool nonPowerOfTwo = !RenderTextureCpp::IsPowerOfTwo(m_Desc.width) || !RenderTextureCpp::IsPowerOfTwo(m_Desc.height);
    settings.Apply(m_TexID, m_Desc.dimension, HasMipMap(), GetActiveTextureColorSpace(), m_Desc.shadowSamplingMode,
                   nonPowerOfTwo);
    if (m_DepthHasTextureID)
        settings.Apply(m_SecondaryTexID, m_Desc.dimension, HasMipMap(), GetActiveTextureColorSpace(),
                       m_Desc.shadowSamplingMode, nonPowerOfTwo);
}

void RenderTexture::GenerateMips()
{
    QUARN_FAIL_RETURN_VOID_IF(!m_ColorSurface.IsValid(),
                              "RenderTexture.GenerateMips failed: render texture is not rendered into yet, or does not "
                              "have a color surface.",
                              GetInstanceID());
    QUARN_FAIL_RETURN_VOID_IF(!GetMipMap(),
                              "RenderTexture.GenerateMips failed: render texture does not have mip maps (set useMipMap "
                              "to true).",
                              GetInstanceID());
    QUARN_FAIL_RETURN_VOID_IF((m_Desc.flags & kRTFlagAutoGenerateMips) != 0,
                              "RenderTexture.GenerateMips failed:  mipmaps for this render texture are generated "
                              "automatically (set autoGenerateMips to false to disable that behavior).",
                              GetInstanceID());
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->GenerateMips(m_ColorSurface.object);
}

void RenderTexture::ResolveAA()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // Without a resolved surface there is nothing to resolve into, so calling this on a
    // single-sample or directly bound texture is harmless.
    if (device == nullptr || !m_ColorSurface.IsValid() || !m_ResolvedSurface.IsValid())
        return;
    device->ResolveColorSurface(m_ColorSurface, m_ResolvedSurface);
}

void RenderTexture::ResolveAA(RenderTexture& source, RenderTexture& destination)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || !source.m_ColorSurface.IsValid() || !destination.m_ColorSurface.IsValid())
        return;
    device->ResolveColorSurface(source.m_ColorSurface, destination.m_ColorSurface);
    // The pixels are copied as they lie, so the destination has to take over the source's
    // orientation too.
    destination.m_OrientationFlag = source.m_OrientationFlag;
}

void RenderTexture::GrabPixels(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x, int32_t y, int32_t width,
                               int32_t height)
{
    // A memoryless surface has no lasting storage to copy into, so the grab is refused with an
    // error. Just the colour destination is tested.
    QUARN_FAIL_RETURN_VOID_IF(
        color.IsValid() && (color.object->flags & kSurfaceMemoryless) != 0,
        "Cannot grab pixels into RenderTexture from memoryless texture. Remove memoryless flag from Texture.",
        GetInstanceID());
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    device->GrabIntoRenderTexture(color, depth, x, y, width, height);
    ++device->GetStats().grabs;
}

// A negative origin is cut off and the size reduced to match: x -10 with width 100 becomes x 0
// with width 90. The size is then capped at the texture's own, independently of x and y.
void RenderTexture::ClampRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Desc.width);
    height = std::min(height, m_Desc.height);
}

void RenderTexture::GrabFromCurrentTarget(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!Create())
        return;
    // A texture with antialiasing takes the pixels in its resolved surface. If it has none, the
    // grab is dropped without a message.
    const RenderSurfaceHandle target = m_Desc.antiAliasing > 1 ? m_ResolvedSurface : m_ColorSurface;
    if (!target.IsValid())
        return;
    ClampRect(x, y, width, height);
    GrabPixels(target, m_DepthSurface, x, y, width, height);
}

void RenderTexture::DiscardContents(bool discardColor, bool discardDepth)
{
    // Nothing is erased here. The load action is a note on the surface that its old contents need
    // not be loaded, and it takes effect when the surface is next bound as a target.
    if (discardColor && m_ColorSurface.IsValid())
        m_ColorSurface.object->loadAction = kLoadActionDontCare;
    if (discardDepth && m_DepthSurface.IsValid())
        m_DepthSurface.object->loadAction = kLoadActionDontCare;
}

void RenderTexture::SetTexelSizeSign(bool upright)
{
    if (GetGraphicsCaps().m_RenderTextures.usesOpenGLTextureCoords)
        return;
    // Taking the absolute value first makes the result depend on the argument alone, so repeated
    // calls do not flip the sign back and forth.
    m_TexelSizeY = upright ? std::fabs(m_TexelSizeY) : -std::fabs(m_TexelSizeY);
}

int32_t RenderTexture::GetScaledWidth() const
{
    // The surface's scaled size is used only if the texture asked for scaling, the surface exists
    // and the device supports it, the same conditions under which Create requests a scalable
    // surface. Otherwise the descriptor's width is the answer.
    if ((m_Desc.flags & kRTFlagDynamicallyScalable) != 0 && m_ColorSurface.IsValid() &&
        GetGraphicsCaps().m_RenderTextures.hasDynamicResolution)
        return m_ColorSurface.object->scaledWidth;
    return m_Desc.width;
}

int32_t RenderTexture::GetScaledHeight() const
{
    if ((m_Desc.flags & kRTFlagDynamicallyScalable) != 0 && m_ColorSurface.IsValid() &&
        GetGraphicsCaps().m_RenderTextures.hasDynamicResolution)
        return m_ColorSurface.object->scaledHeight;
    return m_Desc.height;
}

// --- process-wide ---

void RenderTexture::ReleaseAll()
{
    // Binding the back buffer first means the Release calls below find none of their surfaces
    // active, so they do not warn and rebind one after another.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        RenderTextureCpp::ActivateBackBuffer(*device);
    // Release leaves the list alone, which keeps this loop valid; a release hook must not awaken
    // or destroy textures meanwhile. The textures themselves stay alive and can be created again.
    for (RenderTexture* texture : RenderTextureCpp::LiveTextures())
        texture->Release();
}

// Counts awake textures, whether or not they currently have surfaces.
size_t RenderTexture::GetLiveCount()
{
    return RenderTextureCpp::LiveTextures().size();
}
