#include "Runtime/GfxDeviceGLES/FrameBufferCopyGLES.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/FrameBufferGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/Graphics/Image/BlitOperations.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <GLES3/gl32.h>

namespace FrameBufferCopyGLESCpp
{
constexpr int32_t kReadColorAttachment0 = 3; // read-buffer table index of GL_COLOR_ATTACHMENT0
constexpr int32_t kMaskColor = 0;
constexpr int32_t kMaskDepth = 1;
constexpr int32_t kFormatRGBA8 = 8;
constexpr int32_t kFormatRGBA32F = 52;
constexpr int32_t kDefaultFormatLDR = 0;

bool IsFloat32Format(int32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    const uint32_t components = desc.colorComponents + desc.alphaComponents;
    return (desc.flags & kFormatFloat) != 0 && components != 0 && desc.blockBytes == components * 4;
}

bool IsFloat16Format(int32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    const uint32_t components = desc.colorComponents + desc.alphaComponents;
    return (desc.flags & kFormatFloat) != 0 && components != 0 && desc.blockBytes == components * 2;
}

void SetupOf(RenderTargetSetup& setup, RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int32_t slice)
{
    MakeRenderTargetSetup(setup, color, depth);
    setup.cubemapFace = -1;
    setup.depthSlice = slice;
}

ContextBoundName FramebufferOf(FramebufferStateGLES& state, RenderSurfaceGLES* color, int32_t slice = 0)
{
    RenderTargetSetup setup;
    SetupOf(setup, color, nullptr, slice);
    return state.GetFramebuffer(setup);
}

// The texture format of an engine graphics format for the row converter (0 when it has none).
int32_t TextureFormatOf(int32_t graphicsFormat)
{
    return GetGraphicsFormatDesc(graphicsFormat).textureFormat;
}
} // namespace FrameBufferCopyGLESCpp

using namespace FrameBufferCopyGLESCpp;

int32_t FramebufferCopyGLES::SurfaceFormat(const RenderSurfaceGLES& surface)
{
    if (surface.backBuffer != 0)
        return GetGraphicsCaps().GetDefaultFormat(kDefaultFormatLDR);
    return static_cast<int32_t>(surface.graphicsFormat);
}

bool FramebufferCopyGLES::NeedsResolve(FramebufferStateGLES& state, const RenderSurfaceGLES& source,
                                       const RenderSurfaceGLES* destination)
{
    const GraphicsCapsGLES& caps = state.m_Api.GetCaps();
    if (!caps.hasMultiSample || caps.hasMultiSampleAutoResolve)
        return false;
    if (destination != nullptr && caps.hasBlitFramebuffer &&
        IsHDRFormat(static_cast<int32_t>(source.graphicsFormat)) !=
            IsHDRFormat(static_cast<int32_t>(destination->graphicsFormat)))
        return true;
    if (source.backBuffer != 0)
        return state.m_Api.GetInteger(GL_SAMPLES) > 0;
    return source.samples > 1;
}

void FramebufferCopyGLES::Resolve(FramebufferStateGLES& state, RenderSurfaceGLES& destination,
                                  const RenderSurfaceGLES& source)
{
    ApiGLES& api = state.m_Api;
    const GraphicsCapsGLES& caps = api.GetCaps();
    if (!caps.hasMultiSample || caps.hasMultiSampleAutoResolve)
        return;
    if (state.m_DepthStoreAction == kStoreActionMemoryless)
    {
        const bool none[FramebufferKeyGLES::kMaxColors] = {};
        state.InvalidateAttachments(none, true);
    }
    const ContextBoundName saved = api.GetFramebufferBinding(0);
    uint32_t slot = state.m_BoundSet.colorCount;
    for (uint32_t i = 0; i < state.m_BoundSet.colorCount && i < FramebufferKeyGLES::kMaxColors; ++i)
    {
        const RenderSurfaceGLES* bound = static_cast<const RenderSurfaceGLES*>(state.m_BoundSet.color[i]);
        if (bound == nullptr)
            continue;
        const bool sameRenderbuffer = bound->renderbuffer != 0 && bound->renderbuffer == source.renderbuffer;
        const bool sameTexture = bound->textureID.m_ID != 0 && bound->textureID == source.textureID;
        if (sameRenderbuffer || sameTexture)
        {
            slot = i;
            break;
        }
    }
    const int32_t layers = destination.depth >= 2 ? destination.depth : 1;
    const int32_t readBuffer = kReadColorAttachment0 + static_cast<int32_t>(slot);
    if (layers == 1)
    {
        api.CopyFramebuffer(saved, readBuffer, FramebufferOf(state, &destination), destination.width,
                            destination.height, kMaskColor);
    }
    else
    {
        const TextureRecordGLES* record = TextureIdMapGLES::Find(source.textureID);
        for (int32_t layer = 0; layer < layers; ++layer)
        {
            if (state.m_ResolveFramebuffer.name == 0)
                state.m_ResolveFramebuffer = api.GenFramebuffer();
            api.BindFramebuffer(1, state.m_ResolveFramebuffer.name, state.m_ResolveFramebuffer.context);
            if (record != nullptr)
                api.glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, record->name, 0, layer);
            api.CopyFramebuffer(state.m_ResolveFramebuffer, kReadColorAttachment0,
                                FramebufferOf(state, &destination, layer), destination.width, destination.height,
                                kMaskColor);
        }
        api.BindFramebuffer(1, saved.name, saved.context);
    }
    state.ApplyStoreActions();
}

RenderSurfaceGLES* FramebufferCopyGLES::CreateResolveSurface(FramebufferStateGLES& state, GfxDevice& device,
                                                             const RenderSurfaceGLES& source,
                                                             const RenderSurfaceGLES& destination)
{
    if (!NeedsResolve(state, source, &destination))
        return nullptr;
    ApiGLES& api = state.m_Api;
    RenderSurfaceGLES* surface = static_cast<RenderSurfaceGLES*>(device.AllocRenderSurface(true));
    if (surface == nullptr)
        return nullptr;
    surface->textureID = device.AllocTextureID();
    surface->width = surface->scaledWidth = source.width;
    surface->height = surface->scaledHeight = source.height;
    surface->depth = 1;
    surface->samples = 1;
    surface->flags = 0;
    surface->dim = kTexDim2D;
    surface->backBuffer = 0;
    surface->colorSurface = 1;
    surface->graphicsFormat = static_cast<uint32_t>(SurfaceFormat(destination));
    InitSurfaceGLES(api, *surface);
    CreateSurfaceStorage(api, *surface, api.GetCaps().hasSRGBDecode);
    Resolve(state, *surface, source);
    const ContextBoundName read = FramebufferOf(state, surface);
    api.BindFramebuffer(1, read.name, read.context);
    return surface;
}

void FramebufferCopyGLES::ReleaseResolveSurface(FramebufferStateGLES& state, GfxDevice& device, uint32_t savedDraw,
                                                RenderSurfaceGLES* surface)
{
    if (surface == nullptr)
        return;
    ApiGLES& api = state.m_Api;
    api.BindFramebuffer(0, savedDraw, api.GetFramebufferBinding(0).context);
    const TextureID texture = surface->textureID;
    state.DestroySurface(surface, nullptr);
    device.DeallocRenderSurface(surface);
    device.FreeTextureID(texture);
}

void FramebufferCopyGLES::GrabIntoTexture(FramebufferStateGLES& state, GfxDevice& device,
                                          RenderSurfaceGLES& destination, int32_t x, int32_t y, int32_t width,
                                          int32_t height)
{
    ApiGLES& api = state.m_Api;
    const GraphicsCapsGLES& caps = api.GetCaps();
    TextureRecordGLES* record = TextureIdMapGLES::Find(destination.textureID);
    RenderSurfaceGLES* source = static_cast<RenderSurfaceGLES*>(state.m_BoundSet.color[0]);
    if (source == nullptr || record == nullptr)
        return;
    const ContextBoundName savedDraw = api.GetFramebufferBinding(0);
    const ContextBoundName savedRead = api.GetFramebufferBinding(1);
    api.BindFramebuffer(1, savedDraw.name, savedDraw.context);
    RenderSurfaceGLES* temporary = nullptr;
    if (NeedsResolve(state, *source, &destination))
    {
        const int32_t fs = SurfaceFormat(*source);
        const int32_t fd = SurfaceFormat(destination);
        const GraphicsFormatDesc& ds = GetGraphicsFormatDesc(fs);
        const GraphicsFormatDesc& dd = GetGraphicsFormatDesc(fd);
        const bool whole = x == 0 && y == 0 && width == source->width && height == source->height;
        if (whole && (fs == fd || (ds.colorComponents >= dd.colorComponents && ds.alphaComponents >= dd.alphaComponents)))
        {
            Resolve(state, destination, *source);
            api.BindFramebuffer(0, savedDraw.name, savedDraw.context);
            api.BindFramebuffer(1, savedRead.name, savedRead.context);
            return;
        }
        temporary = CreateResolveSurface(state, device, *source, destination);
    }
    if (gDeviceStateGLES != nullptr)
        gDeviceStateGLES->BindTexture(record->name, record->target, 0, DeviceStateGLES::kUnknown);
    else
        api.BindTexture(0, record->name, record->target);

    const RenderSurfaceGLES& from = temporary != nullptr ? *temporary : *source;
    const int32_t fs = SurfaceFormat(from);
    const int32_t fd = SurfaceFormat(destination);
    const bool bothInteger = IsIntegerFormat(fs) == IsIntegerFormat(fd);
    const GraphicsFormatDesc& ds = GetGraphicsFormatDesc(fs);
    const GraphicsFormatDesc& dd = GetGraphicsFormatDesc(fd);
    if (from.textureID.m_ID != 0 && !IsIntegerFormat(fs))
    {
        const ContextBoundName target = FramebufferOf(state, &destination);
        api.BindFramebuffer(0, target.name, target.context);
        api.BindFramebuffer(1, target.name, target.context);
        BlitterGLES& blitter = state.m_Blitter;
        blitter.Prepare(device, api, BlitterAlphaModeGLES::Keep, BlitterSRGBModeGLES::Plain);
        const int32_t rect[4] = {0, 0, width, height};
        blitter.DrawRect(device, api, from.width, from.height, from.textureID.m_ID, x, y, width, height, rect);
        api.BindFramebuffer(0, savedDraw.name, savedDraw.context);
    }
    else if (fs == fd ||
             (bothInteger && (IsDesktopGLLevel(caps.level) ||
                              (!IsHDRFormat(fs) && ds.colorComponents + ds.alphaComponents != 0 &&
                               dd.colorComponents + dd.alphaComponents != 0 && ds.colorComponents >= dd.colorComponents &&
                               ds.alphaComponents >= dd.alphaComponents))))
    {
        api.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    }
    else if (caps.hasBlitFramebuffer && bothInteger)
    {
        const ContextBoundName from_fb = temporary != nullptr ? FramebufferOf(state, temporary) : state.m_BoundFramebuffer;
        const int32_t srcOrigin[2] = {x, y};
        const int32_t size[2] = {width, height};
        const int32_t dstOrigin[2] = {0, 0};
        api.BlitFramebuffer(from_fb, kReadColorAttachment0, FramebufferOf(state, &destination), ContextBoundName{},
                            srcOrigin, size, dstOrigin, size, kMaskColor);
    }
    else
    {
        dynamic_array<uint8_t> pixels(kMemTempAlloc);
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
        api.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        api.UploadTexture(record->name, record->target, 0, kFormatRGBA8, 0, width, height, 1,
                          static_cast<int32_t>(pixels.size()), pixels.data());
    }
    api.BindFramebuffer(1, savedRead.name, savedRead.context);
    ReleaseResolveSurface(state, device, savedDraw.name, temporary);
}

bool FramebufferCopyGLES::ReadPixels(FramebufferStateGLES& state, GfxDevice& device, ImageReference& image,
                                     int32_t x, int32_t y, int32_t width, int32_t height, int32_t dx, int32_t dy)
{
    ApiGLES& api = state.m_Api;
    RenderSurfaceGLES* source = static_cast<RenderSurfaceGLES*>(state.m_BoundSet.color[0]);
    if (source == nullptr)
        return false;
    const ContextBoundName savedDraw = api.GetFramebufferBinding(0);
    const ContextBoundName savedRead = api.GetFramebufferBinding(1);
    api.BindFramebuffer(1, savedDraw.name, savedDraw.context);
    if (source->graphicsFormat == 0)
        source->graphicsFormat = kFormatRGBA8;
    const int32_t sf = SurfaceFormat(*source);
    RenderSurfaceGLES* temporary = CreateResolveSurface(state, device, *source, *source);

    const int32_t imageFormat = GetGraphicsFormatOfTextureFormat(image.format, false);
    const int32_t blockBytes = GetGraphicsFormatDesc(imageFormat).blockBytes;
    uint8_t* destination = image.data + static_cast<ptrdiff_t>(image.rowPitch) * dy + blockBytes * dx;
    const GLContextLevel level = api.GetCaps().level;
    const uint32_t channels = GetGraphicsFormatDesc(imageFormat).colorComponents +
                              GetGraphicsFormatDesc(imageFormat).alphaComponents;
    bool direct = true;
    if (IsGLESLevel(level))
        direct = channels == 4;
    else if (IsDesktopGLLevel(level))
        direct = channels == 4 || channels == 1;
    const bool widened = IsFloat32Format(imageFormat) && IsFloat16Format(sf);
    direct = direct && (imageFormat == sf || widened) && image.rowPitch == blockBytes * width;
    const FormatTablesGLES& tables = api.GetFormatTables();
    if (direct)
    {
        const TextureFormatGLES& entry = GetTextureFormat(tables, sf);
        api.glReadPixels(x, y, width, height, entry.externalFormat, widened ? GL_FLOAT : entry.componentType,
                         destination);
    }
    else
    {
        const int32_t readFormat = IsHDRFormat(sf) ? kFormatRGBA32F : kFormatRGBA8;
        const int32_t readBytes = GetGraphicsFormatDesc(readFormat).blockBytes;
        dynamic_array<uint8_t> pixels(kMemTempAlloc);
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(readBytes), 0);
        const TextureFormatGLES& entry = GetTextureFormat(tables, readFormat);
        api.glReadPixels(x, y, width, height, entry.externalFormat, entry.componentType, pixels.data());
        const ImageReference read{TextureFormatOf(readFormat), width, height, width * readBytes, pixels.data()};
        BlitterBlit(read, ImageReference{image.format, width, height, image.rowPitch, destination}, kBlitModeCopy);
    }
    ReleaseResolveSurface(state, device, savedDraw.name, temporary);
    api.BindFramebuffer(1, savedRead.name, savedRead.context);
    return true;
}

void FramebufferCopyGLES::ResolveDepthIntoTexture(FramebufferStateGLES& state, RenderSurfaceGLES& destination)
{
    ApiGLES& api = state.m_Api;
    if (!api.GetCaps().hasBlitFramebuffer)
        return;
    state.ApplyPending(false);
    RenderTargetSetup setup;
    SetupOf(setup, nullptr, &destination, 0);
    const ContextBoundName target = state.GetFramebuffer(setup);
    api.CopyFramebuffer(state.m_BoundFramebuffer, kReadColorAttachment0, target, destination.width,
                        destination.height, kMaskDepth);
}
