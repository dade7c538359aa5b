/*
 * Turns a render surface's description into GL objects and takes them down again. State decides
 * between texture and renderbuffer: a texture record with a nonzero name sends
 * CreateSurfaceStorage down the texture path, anything else down the renderbuffer path.
 * InitSurfaceGLES therefore runs first, since it makes the count and the record that later calls
 * find through TextureIdMapGLES. RecreateSurfaceStorage clears the names and runs
 * CreateSurfaceStorage again; DestroySurfaceObjects ends the cycle through the shared count.
 * Platform objects enter through CreateSurfaceFromNative or RegisterNativeTexture, which fill the
 * same fields and records without calling CreateSurfaceStorage.
 */
#include "Runtime/GfxDeviceGLES/RenderSurfaceGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"

#include <GLES3/gl32.h>

#include <algorithm>

namespace RenderSurfaceGLESCpp
{
// An engine format index like surface.graphicsFormat, not a GL enum; CreateSurfaceStorage passes
// it for the separate stencil renderbuffer.
constexpr int32_t kFormatStencil8 = 95;

// Starts at 1 for the surface that asks for it. DestroySurfaceObjects frees the block under the
// same memory label, so the two must change together.
std::atomic<uint32_t>* NewSharedCount()
{
    return QUARN_NEW_ARGS(std::atomic<uint32_t>, kMemGfxDevice, 1u);
}

bool HasStencil(int32_t format)
{
    return (GetGraphicsFormatDesc(format).flags & kFormatStencil) != 0;
}

} // namespace RenderSurfaceGLESCpp

using namespace RenderSurfaceGLESCpp;

uint32_t GetSurfaceTextureTarget(const ApiGLES& api, const RenderSurfaceGLES& surface)
{
    // A plain 2D surface with 4 samples but without flag 0x4000 stays GL_TEXTURE_2D, while a 2D
    // array with 4 samples becomes a multisample array unless hasMultiviewMSAA is set. The 3D,
    // cube, cube array and buffer cases ignore this value.
    const bool multisampleTexture =
        (surface.flags & kSurfaceMultisampledTexture) != 0 ||
        (surface.dim == kTexDim2DArray && surface.samples >= 2 && !api.GetCaps().hasMultiviewMSAA);
    switch (surface.dim)
    {
    case kTexDim3D:
        return GL_TEXTURE_3D;
    case kTexDimCube:
        return GL_TEXTURE_CUBE_MAP;
    case kTexDim2DArray:
        return multisampleTexture ? GL_TEXTURE_2D_MULTISAMPLE_ARRAY : GL_TEXTURE_2D_ARRAY;
    case kTexDimCubeArray:
        return GL_TEXTURE_CUBE_MAP_ARRAY;
    case kTexDimBufferGLES:
        return GL_TEXTURE_BUFFER;
    default:
        return multisampleTexture ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    }
}

void InitSurfaceGLES(ApiGLES& api, RenderSurfaceGLES& surface)
{
    surface.sharedCount = NewSharedCount();
    // The inner max keeps the upper bound at 1 or more while maxAASamples is still 0, because
    // std::clamp is undefined when the upper bound lies below the lower. With a maximum of 4, a
    // request for 8 gives 4 and a request for 0 gives 1. This runs before the texture lookup,
    // whose target depends on samples.
    surface.samples =
        static_cast<uint8_t>(std::clamp<int32_t>(surface.samples, 1, std::max(api.GetCaps().maxAASamples, 1)));
    if (TextureRecordGLES* record = GetOrCreateSurfaceTexture(api, surface))
        record->format = surface.graphicsFormat;
}

TextureRecordGLES* GetOrCreateSurfaceTexture(ApiGLES& api, RenderSurfaceGLES& surface)
{
    const TextureID id = surface.textureID;
    if (!TextureIdMapGLES::IsKept(id))
    {
        TextureIdMapGLES::Find(id); // reports the out-of-range ID
        return nullptr;
    }
    TextureRecordGLES* found = TextureIdMapGLES::Find(id);
    // A surface that already has a renderbuffer must not gain a texture name as well, so it gets
    // only what the map holds, which may be null.
    if (id.m_ID == 0 || surface.renderbuffer != 0)
        return found;
    return TextureIdMapGLES::GetOrCreate(api, GetSurfaceTextureTarget(api, surface), id);
}

void CreateSurfaceStorage(ApiGLES& api, RenderSurfaceGLES& surface, bool sRGBDecode)
{
    // IsKept is asked first because Find reports an out-of-range ID; here such an ID just means
    // the renderbuffer path.
    const TextureRecordGLES* lookedUp =
        TextureIdMapGLES::IsKept(surface.textureID) ? TextureIdMapGLES::Find(surface.textureID) : nullptr;
    TextureRecordGLES* record = const_cast<TextureRecordGLES*>(lookedUp);
    const int32_t format = static_cast<int32_t>(surface.graphicsFormat);
    const int32_t width = GetStoredSurfaceWidth(surface);
    const int32_t height = GetStoredSurfaceHeight(surface);
    if (record != nullptr)
    {
        record->internalFormat = GetTextureFormat(api.GetFormatTables(), format).internalFormat;
        if (record->name != 0)
        {
            api.BindTexture(0, record->name, record->target);
            // Without the mip flag the storage has one level. Depth enters the count for 3D
            // textures only, so the slices of an array do not add levels.
            int32_t mips = 1;
            if ((surface.flags & kSurfaceMipMapped) != 0)
                mips = CalculateMipMapCount3D(std::max<uint32_t>(width, 1), std::max<uint32_t>(height, 1),
                                              surface.dim == kTexDim3D ? std::max<uint32_t>(surface.depth, 1) : 1u);
            const int32_t depth = std::max<int32_t>(surface.depth, 1);
            api.CreateTexture(record->name, record->target, format, mips, surface.samples, width, height, depth);
            record->width = width;
            record->height = height;
            // A cube is recorded with its 6 faces whatever surface.depth says.
            record->depth = surface.dim == kTexDimCube ? 6 : depth;
            record->mipCount = mips;
            if (surface.dim == kTexDim2D)
            {
                SamplingSettingsGLES settings;
                settings.filterMode = 1;
                settings.wrapU = settings.wrapV = settings.wrapW = 1;
                settings.anisotropy = 1;
                settings.compareMode = 2;
                api.ApplySamplingSettings(format, record->target, settings, sRGBDecode);
            }
            // A texture-backed surface ends here and gets no renderbuffers. A record whose name is
            // 0 falls through to them.
            return;
        }
    }
    const GraphicsCapsGLES& caps = api.GetCaps();
    // Existing renderbuffers are kept, not resized, so a caller that wants a new size must zero
    // both fields first, as RecreateSurfaceStorage does.
    if (surface.renderbuffer == 0)
        surface.renderbuffer = api.CreateRenderbuffer(surface.samples, format, width, height);
    // Reached only for depth or stencil formats on contexts without packed depth-stencil. It takes
    // the same sample count and size as the main renderbuffer, since attachments with differing
    // sample counts make a framebuffer incomplete.
    if (surface.stencilRenderbuffer == 0 && !caps.isLegacyAdreno && !caps.hasPackedDepthStencil &&
        (IsDepthFormat(format) || HasStencil(format)))
        surface.stencilRenderbuffer = api.CreateRenderbuffer(surface.samples, kFormatStencil8, width, height);
}

int32_t GetStoredSurfaceWidth(const RenderSurfaceBase& surface)
{
    // A scaled size of 0 counts as not set. With width 1920 and scaledWidth 1280 the result is
    // 1280 when the flag is set and 1920 when it is not; with scaledWidth 0 it is 1920 either way.
    // Height is decided separately by the same rule.
    const bool scaled = (surface.flags & kSurfaceDynamicallyScalable) != 0 && surface.scaledWidth != 0;
    return scaled ? surface.scaledWidth : surface.width;
}

int32_t GetStoredSurfaceHeight(const RenderSurfaceBase& surface)
{
    const bool scaled = (surface.flags & kSurfaceDynamicallyScalable) != 0 && surface.scaledHeight != 0;
    return scaled ? surface.scaledHeight : surface.height;
}

void RecreateSurfaceStorage(ApiGLES& api, RenderSurfaceGLES& surface, bool sRGBDecode)
{
    const TextureID id = surface.textureID;
    TextureRecordGLES* record =
        id.m_ID != 0 && TextureIdMapGLES::IsKept(id) ? TextureIdMapGLES::Find(id) : nullptr;
    // Immutable texture storage cannot change size: the texture gets a new GL name in the same
    // record, so what holds the record sees the new storage.
    if (record != nullptr && record->name != 0 && surface.renderbuffer == 0)
    {
        for (uint32_t* name : {&record->viewName, &record->name})
        {
            if (*name == 0)
                continue;
            // GL may hand out a deleted name again, and GenTexture follows right after this loop,
            // so the device state has to let go of the old name before it is deleted.
            if (gDeviceStateGLES != nullptr)
                gDeviceStateGLES->UnbindTexture(*name);
            api.DeleteTexture(*name);
            *name = 0;
        }
        // The name must be nonzero before CreateSurfaceStorage runs, or the surface would end up
        // with renderbuffers instead of a texture.
        record->name = api.GenTexture();
    }
    api.DeleteRenderbuffer(surface.renderbuffer);
    api.DeleteRenderbuffer(surface.stencilRenderbuffer);
    // CreateSurfaceStorage makes a renderbuffer only where the field is 0, so leaving an old name
    // here would skip the new allocation.
    surface.renderbuffer = 0;
    surface.stencilRenderbuffer = 0;
    CreateSurfaceStorage(api, surface, sRGBDecode);
}

void DestroySurfaceObjects(ApiGLES& api, RenderSurfaceGLES& surface)
{
    // fetch_sub returns the value before the decrement: with two aliases the first release reads 2
    // and is not the last, the second reads 1 and is. The acquire-release order makes what the
    // other aliases wrote visible to the one that deletes. A surface without a count is treated as
    // the sole user.
    const bool last =
        surface.sharedCount == nullptr || surface.sharedCount->fetch_sub(1, std::memory_order_acq_rel) == 1;
    const TextureID id = surface.textureID;
    if (last)
    {
        if (surface.sharedCount != nullptr)
            QUARN_DELETE(surface.sharedCount, kMemGfxDevice);
        surface.sharedCount = nullptr;
        if (id.m_ID != 0 && TextureIdMapGLES::IsKept(id))
        {
            if (TextureRecordGLES* record = TextureIdMapGLES::Find(id))
            {
                if (gDeviceStateGLES != nullptr)
                    gDeviceStateGLES->UnbindTexture(record->name);
                uint32_t name = record->name;
                api.DeleteTexture(name);
                // The map entry goes after the GL texture, because the name is read from its
                // record.
                TextureIdMapGLES::Remove(id);
            }
        }
        api.DeleteRenderbuffer(surface.renderbuffer);
        api.DeleteRenderbuffer(surface.stencilRenderbuffer);
        // The names are gone: a second destruction finds nothing to delete.
        surface.renderbuffer = 0;
        surface.stencilRenderbuffer = 0;
        return;
    }
    // Other aliases still use the GL texture and renderbuffers, so only this surface's ID leaves
    // the map.
    surface.sharedCount = nullptr;
    if (id.m_ID != 0 && TextureIdMapGLES::IsKept(id))
        TextureIdMapGLES::Remove(id);
}

// sharedCount must be null or a live block on entry. The flags are replaced, not added to, and the
// sizes must fit in 16 bits.
void InitPlaceholderSurface(RenderSurfaceGLES& surface, const PlaceholderSurfaceDescGLES& desc)
{
    surface.width = surface.scaledWidth = static_cast<uint16_t>(desc.width);
    surface.height = surface.scaledHeight = static_cast<uint16_t>(desc.height);
    surface.backBuffer = desc.backBuffer ? 1 : 0;
    surface.flags = kSurfacePlaceholder;
    // A surface that is set up again keeps its block, so aliases already counted in it stay
    // counted.
    if (surface.sharedCount == nullptr)
        surface.sharedCount = NewSharedCount();
}

RenderSurfaceGLES* CreatePlaceholderSurface(bool color, const PlaceholderSurfaceDescGLES& desc)
{
    RenderSurfaceGLES* surface = static_cast<RenderSurfaceGLES*>(GetRealGfxDevice().AllocRenderSurface(color));
    InitPlaceholderSurface(*surface, desc);
    return surface;
}

TextureID RegisterNativeTexture(RenderSurfaceGLES* surface, uint32_t glTexture)
{
    TextureID id = surface != nullptr ? surface->textureID : TextureID();
    // A new ID is requested only for a real GL texture and only while a device exists; otherwise
    // an ID of 0 is returned and nothing is registered.
    if (glTexture != 0 && id.m_ID == 0 && IsGfxDevice())
        id = GetRealGfxDevice().CreateOwnedTextureID();
    if (id.m_ID == 0)
        return id;
    if (surface != nullptr)
        surface->textureID = id;
    if (!TextureIdMapGLES::IsKept(id))
    {
        TextureIdMapGLES::Find(id); // reports the out-of-range ID
        return id;
    }
    TextureRecordGLES* record = TextureIdMapGLES::Find(id);
    if (record == nullptr)
    {
        record = QUARN_NEW(TextureRecordGLES, kMemGfxDevice);
        // Only a new record gets the 2D target; a record already in the map keeps the target it
        // had.
        record->target = GL_TEXTURE_2D;
        GetGfxResourceIDMap().SetResource(id.m_ID, record);
    }
    record->name = glTexture;
    record->format = surface != nullptr ? surface->graphicsFormat : 8u;
    record->width = surface != nullptr ? surface->width : 1;
    record->height = surface != nullptr ? surface->height : 1;
    record->depth = 1;
    record->mipCount = 1;
    return id;
}

// A linear search over the device's format tables, which the capability probe must have filled. If
// several formats share an internal format, the lowest index wins.
uint32_t GraphicsFormatOfNativeFormat(const ApiGLES& api, uint32_t glInternalFormat)
{
    for (int32_t format = 0; format < kGraphicsFormatCount; ++format)
    {
        if (GetTextureFormat(api.GetFormatTables(), format).internalFormat == glInternalFormat)
            return static_cast<uint32_t>(format);
    }
    switch (glInternalFormat)
    {
    case 0x8C42: // GL_SRGB_ALPHA_EXT
        return 4;
    case 0x8D64: // GL_ETC1_RGB8_OES
        return 120;
    case 0x93A1: // GL_BGRA8_EXT
        return 59;
    default:
        return 8;
    }
}

RenderSurfaceGLES* CreateSurfaceFromNative(ApiGLES& api, RenderSurfaceGLES* surface, bool color, int32_t dimension,
                                           TextureID texture, uint32_t renderbuffer, uint32_t glInternalFormat,
                                           uint32_t flags, const PlaceholderSurfaceDescGLES& desc)
{
    const uint32_t format = GraphicsFormatOfNativeFormat(api, glInternalFormat);
    // Off the device's thread the device is borrowed for the call.
    const bool borrow = IsGfxDevice() && !IsRealGfxDeviceThread();
    // The release near the end mirrors this condition, so any early return added in between would
    // keep the ownership.
    if (borrow)
        GetGfxDevice().AcquireThreadOwnership();
    RenderSurfaceGLES* result = surface;
    if (result == nullptr)
        result = static_cast<RenderSurfaceGLES*>(GetRealGfxDevice().AllocRenderSurface(color));
    if ((flags & kSurfacePlaceholder) != 0)
    {
        InitPlaceholderSurface(*result, desc);
    }
    else
    {
        // Read before the mip branch overwrites it: a nonzero count on the given surface caps the
        // computed one. If 11 levels are computed and the surface had 5, the result is 5, provided
        // hasMipLevelControl is set.
        const uint8_t previousMips = result->mipCount;
        result->textureID = texture;
        result->width = result->scaledWidth = static_cast<uint16_t>(desc.width);
        result->height = result->scaledHeight = static_cast<uint16_t>(desc.height);
        result->depth = static_cast<uint16_t>(desc.depth);
        result->samples = static_cast<uint8_t>(desc.samples);
        result->flags = flags;
        result->dim = dimension;
        result->backBuffer = desc.backBuffer ? 1 : 0;
        if ((flags & kSurfaceMemoryless) != 0)
        {
            result->loadAction = kLoadActionDontCare;
            result->storeAction = kStoreActionMemoryless;
        }
        if ((flags & kSurfaceMipMapped) != 0)
        {
            result->mipCount =
                CalculateMipMapCount3D(std::max<uint32_t>(result->width, 1), std::max<uint32_t>(result->height, 1),
                                       dimension == kTexDim3D ? std::max<uint32_t>(result->depth, 1) : 1u);
            if (api.GetCaps().hasMipLevelControl && previousMips != 0)
                result->mipCount = std::min(result->mipCount, previousMips);
        }
        if (result->sharedCount == nullptr)
            result->sharedCount = NewSharedCount();
        result->samples =
            static_cast<uint8_t>(std::clamp<int32_t>(result->samples, 1, std::max(api.GetCaps().maxAASamples, 1)));
        // Has to be set before the texture lookup below, because GetOrCreateSurfaceTexture creates
        // no texture for a surface whose renderbuffer is nonzero. The ID, dimension, flags and
        // samples are set earlier for the same reason, as they select the target.
        result->renderbuffer = renderbuffer;
        result->graphicsFormat = format;
        result->stencilRenderbuffer = 0;
        if (TextureRecordGLES* record = GetOrCreateSurfaceTexture(api, *result))
        {
            record->format = format;
            // This tests the parameter, not result: a surface passed in records its real size,
            // while one allocated here records 1 by 1.
            record->width = surface != nullptr ? result->width : 1;
            record->height = surface != nullptr ? result->height : 1;
            record->depth = 1;
            record->mipCount = 1;
        }
    }
    if (borrow)
        GetGfxDevice().ReleaseThreadOwnership();
    return result;
}
