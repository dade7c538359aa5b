// The GLES device's render surfaces and targets: creating and destroying surfaces, switching the
// active targets with the sRGB-write rule, clears with the write masks they need, resolves, grabs
// and read-backs (FrameBufferCopyGLES.h), and the back buffer read as top-row-first RGBA8.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceGLES/FrameBufferCopyGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace GfxDeviceGLESTargetsCpp
{
constexpr uint32_t kSurfaceSRGB = 0x4;
constexpr uint32_t kSurfaceShadowCompare = 0x8;
constexpr uint32_t kApplyAtOnce = 0x10;
constexpr uint32_t kCoverageBufferBit = 0x8000;
// Desktop GL's stereo back buffers (the ES headers do not name them).
constexpr uint32_t kBackLeft = 0x0402;
constexpr uint32_t kBackRight = 0x0403;

RenderSurfaceGLES* AsGLES(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceGLES*>(surface);
}

bool SameSurface(const RenderSurfaceBase* a, const RenderSurfaceBase* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    const RenderSurfaceGLES* x = static_cast<const RenderSurfaceGLES*>(a);
    const RenderSurfaceGLES* y = static_cast<const RenderSurfaceGLES*>(b);
    return x->textureID == y->textureID && x->renderbuffer == y->renderbuffer && x->backBuffer == y->backBuffer &&
           x->backBuffer == 0 && (x->textureID.m_ID != 0 || x->renderbuffer != 0);
}

bool SameSetup(const RenderTargetSetup& a, const RenderTargetSetup& b)
{
    if (a.colorCount != b.colorCount || a.mipLevel != b.mipLevel || a.cubemapFace != b.cubemapFace ||
        a.depthSlice != b.depthSlice)
        return false;
    for (uint32_t i = 0; i < a.colorCount && i < FramebufferKeyGLES::kMaxColors; ++i)
    {
        if (!SameSurface(a.color[i], b.color[i]))
            return false;
    }
    if ((a.depth != nullptr) != (b.depth != nullptr))
        return false;
    return a.depth == nullptr || SameSurface(a.depth, b.depth);
}
} // namespace GfxDeviceGLESTargetsCpp

// --- clears ---

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    uint32_t flags = 0;
    if ((clearFlags & kGfxClearColor) != 0)
        flags |= kClearColorGLES;
    if ((clearFlags & kGfxClearDepth) != 0)
        flags |= kClearDepthGLES;
    if ((clearFlags & kGfxClearStencil) != 0)
        flags |= kClearStencilGLES;
    const float colour[4] = {color.r, color.g, color.b, color.a};
    m_Framebuffers.GetCurrentState().Clear(flags, colour, static_cast<int32_t>(stencil), depth);
}

bool GfxDeviceGLES::ClearWithState(bool color, bool depth, bool stencil, const float colour[4], int32_t stencilValue,
                                   uint32_t targetCount, float depthValue)
{
    using namespace GfxDeviceGLESTargetsCpp;
    uint32_t mask = 0;
    if (color)
    {
        BlendStateDesc desc = m_State.blendState != nullptr ? m_State.blendState->sourceState : BlendStateDesc();
        const uint32_t count = std::min<uint32_t>(std::max<uint32_t>(targetCount, 1), kMaxSupportedRenderTargets);
        for (uint32_t i = 0; i < count; ++i)
            desc.renderTargets[i].writeMask = 0xF;
        SetBlendState(CreateBlendState(desc));
        mask |= GL_COLOR_BUFFER_BIT;
        if (m_Api.GetCaps().hasNVCoverageSample)
            mask |= kCoverageBufferBit;
    }
    if (depth)
    {
        DepthStateDesc desc = m_State.depthState != nullptr ? m_State.depthState->sourceState : DepthStateDesc();
        desc.depthWrite = true;
        SetDepthState(CreateDepthState(desc));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil)
    {
        StencilStateDesc desc =
            m_State.stencilState != nullptr ? m_State.stencilState->sourceState : StencilStateDesc();
        desc.writeMask = 255;
        const uint32_t reference = m_State.stencilReference != DeviceStateGLES::kUnknown ? m_State.stencilReference : 0;
        SetStencilState(CreateStencilState(desc), static_cast<int32_t>(reference));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    m_Api.Clear(mask, colour, false, stencilValue, depthValue);
    return true;
}

// --- surfaces ---

void GfxDeviceGLES::AssignRenderSurfaceTextureID(RenderSurfaceBase* surface)
{
    if (surface->textureID.m_ID == 0 && surface->depth >= 2 && surface->samples >= 2 &&
        (surface->flags & kSurfacePlaceholder) == 0)
        surface->textureID = CreateOwnedTextureID();
}

bool GfxDeviceGLES::CreateSurfaceWithFormat(RenderSurfaceBase* surface, int32_t graphicsFormat)
{
    RenderSurfaceGLES& record = *GfxDeviceGLESTargetsCpp::AsGLES(surface);
    AssignRenderSurfaceTextureID(surface);
    record.graphicsFormat = static_cast<uint32_t>(graphicsFormat);
    InitSurfaceGLES(m_Api, record);
    if ((surface->flags & kSurfacePlaceholder) == 0)
        CreateSurfaceStorage(m_Api, record, m_Api.GetCaps().hasSRGBDecode);
    return true;
}

bool GfxDeviceGLES::CreateRenderColorSurface(RenderSurfaceBase* surface, uint32_t format)
{
    if (surface == nullptr)
        return false;
    // The common layer passes the surface's own flags where no format is known: the default format.
    const bool named = format != 0 && format != surface->flags && IsValidGraphicsFormat(static_cast<int32_t>(format));
    const int32_t graphicsFormat = named ? static_cast<int32_t>(format) : GetGraphicsCaps().GetDefaultFormat(0);
    surface->colorSurface = 1;
    return CreateSurfaceWithFormat(surface, graphicsFormat);
}

bool GfxDeviceGLES::CreateRenderDepthSurface(RenderSurfaceBase* surface, int32_t depthFormat)
{
    using namespace GfxDeviceGLESTargetsCpp;
    if (surface == nullptr)
        return false;
    surface->colorSurface = 0;
    // Depth kinds name the first supported format of the kind; graphics depth formats stand for themselves.
    const int32_t format = IsDepthFormat(depthFormat) ? depthFormat : GetFirstSupportedDepthFormat(depthFormat);
    CreateSurfaceWithFormat(surface, format);
    const TextureRecordGLES* record = TextureIdMapGLES::Find(surface->textureID);
    if (record != nullptr && record->name != 0 && (surface->flags & kSurfaceShadowCompare) != 0 &&
        surface->samples < 2)
    {
        m_Api.BindTexture(0, record->name, record->target);
        m_Api.glTexParameteri(record->target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        m_Api.glTexParameteri(record->target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return true;
}

void GfxDeviceGLES::RegisterRenderSurfaceTexture(RenderSurfaceBase* surface, TextureID texture)
{
    RenderSurfaceGLES& record = *GfxDeviceGLESTargetsCpp::AsGLES(surface);
    if (record.sharedCount != nullptr)
        record.sharedCount->fetch_add(1, std::memory_order_acq_rel);
    if (texture.m_ID == 0)
        return;
    const TextureRecordGLES* own = TextureIdMapGLES::Find(record.textureID);
    TextureRecordGLES* alias = TextureIdMapGLES::GetOrCreate(m_Api, own != nullptr ? own->target : GL_TEXTURE_2D, texture);
    if (own != nullptr && alias != nullptr)
        *alias = *own;
}

void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceBase* surface)
{
    RenderSurfaceGLES* record = static_cast<RenderSurfaceGLES*>(surface);
    // Only surfaces this device gave GL objects (a shared count) have anything to delete.
    if (record == nullptr || record->sharedCount == nullptr || !m_Initialized)
        return;
    m_Framebuffers.GetCurrentState().DestroySurface(record, &m_Framebuffers);
}

void GfxDeviceGLES::SetRenderSurfaceScale(RenderSurfaceBase* surface, float scaleX, float scaleY)
{
    RenderSurfaceGLES* record = GfxDeviceGLESTargetsCpp::AsGLES(surface);
    // Back buffers and placeholders have no storage of this device's to make again; surfaces
    // without flag 0x100 keep their size.
    if (record == nullptr || record->sharedCount == nullptr || !m_Initialized || record->backBuffer != 0 ||
        IsPlaceholderSurface(record) || (record->flags & kSurfaceDynamicallyScalable) == 0)
        return;
    auto scaled = [](uint16_t size, float scale)
    { return static_cast<uint16_t>(std::max(1.0f, std::min(std::ceil(size * scale), static_cast<float>(size)))); };
    const uint16_t width = scaled(record->width, scaleX);
    const uint16_t height = scaled(record->height, scaleY);
    if (width == GetStoredSurfaceWidth(*record) && height == GetStoredSurfaceHeight(*record))
        return;
    record->scaledWidth = width;
    record->scaledHeight = height;
    m_Framebuffers.GetCurrentState().RecreateSurface(*record, &m_Framebuffers, m_Api.GetCaps().hasSRGBDecode);
}

void GfxDeviceGLES::SetBackBufferSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (m_Initialized && color.IsValid() && color.object != &m_BackBufferColorRecord)
        m_Framebuffers.GetCurrentState().SetBackBufferSurfaces(
            static_cast<const RenderSurfaceGLES*>(color.object), static_cast<const RenderSurfaceGLES*>(depth.object));
    GfxThreadableDevice::SetBackBufferSurfaces(color, depth);
}

// --- targets ---

void GfxDeviceGLES::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    using namespace GfxDeviceGLESTargetsCpp;
    FramebufferStateGLES& state = m_Framebuffers.GetCurrentState();
    RenderTargetSetup target = setup;
    // The common layer's back-buffer surfaces stand for the state's own back-buffer set.
    if (setup.color[0] == nullptr || setup.color[0]->backBuffer != 0)
    {
        target = state.GetBackBufferSet();
        std::copy(std::begin(setup.colorLoadAction), std::end(setup.colorLoadAction), target.colorLoadAction);
        std::copy(std::begin(setup.colorStoreAction), std::end(setup.colorStoreAction), target.colorStoreAction);
        target.depthLoadAction = setup.depthLoadAction;
        target.depthStoreAction = setup.depthStoreAction;
        target.flags = setup.flags;
    }
    const bool atOnce = (setup.flags & kApplyAtOnce) != 0;
    if (SameSetup(target, state.GetActiveSet()) && !atOnce)
        return;
    ++m_RenderTargetChanges;
    state.SetRenderTarget(target);
    if (atOnce)
        state.ApplyPending(false);
    if (m_Api.GetCaps().hasSRGBWriteControl)
    {
        bool anySRGB = false;
        for (uint32_t i = 0; i < target.colorCount && i < FramebufferKeyGLES::kMaxColors; ++i)
            anySRGB = anySRGB || (target.color[i] != nullptr && (target.color[i]->flags & kSurfaceSRGB) != 0);
        const bool firstIsBackBuffer = target.color[0] != nullptr && target.color[0]->backBuffer != 0;
        m_TargetForbidsSRGB = !anySRGB && !firstIsBackBuffer;
        ApplySRGBWrite();
    }
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int32_t index) const
{
    const RenderTargetSetup& active = const_cast<GfxDeviceGLES*>(this)->m_Framebuffers.GetCurrentState().GetActiveSet();
    if (index < 0 || index >= static_cast<int32_t>(FramebufferKeyGLES::kMaxColors))
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(active.color[index]);
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return RenderSurfaceHandle(const_cast<GfxDeviceGLES*>(this)->m_Framebuffers.GetCurrentState().GetActiveSet().depth);
}

int32_t GfxDeviceGLES::GetActiveRenderTargetCount() const
{
    return static_cast<int32_t>(const_cast<GfxDeviceGLES*>(this)->m_Framebuffers.GetCurrentState().GetActiveSet().colorCount);
}

void GfxDeviceGLES::DiscardRenderSurfaceContents(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        m_Framebuffers.GetCurrentState().DiscardContents(surface);
}

void GfxDeviceGLES::InvalidateActiveRenderTarget()
{
    if (!m_Api.GetCaps().hasInvalidateFramebuffer)
        return;
    const bool none[FramebufferKeyGLES::kMaxColors] = {};
    m_Framebuffers.GetCurrentState().InvalidateAttachments(none, true);
}

void GfxDeviceGLES::SetDrawBuffers(int32_t flag)
{
    const uint32_t buffer = flag != 0 ? GfxDeviceGLESTargetsCpp::kBackRight : GfxDeviceGLESTargetsCpp::kBackLeft;
    m_Api.glDrawBuffers(1, &buffer);
}

void GfxDeviceGLES::ApplySRGBWrite()
{
    // The caller's request stays as asked; GL gets it only where the bound targets allow it.
    const bool asked = m_SRGBWrite;
    SetSRGBWrite(asked && !m_TargetForbidsSRGB);
    m_SRGBWrite = asked;
}

// --- resolves, grabs and read-backs ---

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    RenderSurfaceGLES* from = static_cast<RenderSurfaceGLES*>(source.object);
    RenderSurfaceGLES* to = static_cast<RenderSurfaceGLES*>(destination.object);
    QUARN_WARN_RETURN_VOID_IF(from == nullptr || to == nullptr || from->colorSurface == 0 || to->colorSurface == 0,
                              "RenderTexture: Resolving non-color surfaces.");
    const TextureRecordGLES* record = TextureIdMapGLES::Find(to->textureID);
    QUARN_WARN_RETURN_VOID_IF(record == nullptr || record->name == 0, "RenderTexture: Resolving NULL buffers.");
    FramebufferStateGLES& state = m_Framebuffers.GetCurrentState();
    state.ApplyPending(false);
    FramebufferCopyGLES::Resolve(state, *to, *from);
}

void GfxDeviceGLES::ResolveDepthSurface(RenderSurfaceHandle, RenderSurfaceHandle destination)
{
    if (destination.object == nullptr)
        return;
    FramebufferCopyGLES::ResolveDepthIntoTexture(m_Framebuffers.GetCurrentState(),
                                                 *static_cast<RenderSurfaceGLES*>(destination.object));
}

bool GfxDeviceGLES::ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t destinationX, int32_t destinationY)
{
    FramebufferStateGLES& state = m_Framebuffers.GetCurrentState();
    state.ApplyPending(false);
    const RenderSurfaceBase* color = state.GetBoundSet().color[0];
    const bool inside = color != nullptr && x >= 0 && y >= 0 && width > 0 && height > 0 &&
                        x + width <= GetStoredSurfaceWidth(*color) && y + height <= GetStoredSurfaceHeight(*color);
    const bool fits = destinationX >= 0 && destinationY >= 0 && destinationX + width <= image.width &&
                      destinationY + height <= image.height && image.data != nullptr;
    QUARN_FAIL_RETURN_IF(!inside || !fits, false, "Trying to read pixels out of bounds");
    return FramebufferCopyGLES::ReadPixels(state, *this, image, x, y, width, height, destinationX, destinationY);
}

bool GfxDeviceGLES::ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, ImageReference& image)
{
    ImageReference wrapped;
    wrapped.format = kTexFormatRGBA32;
    wrapped.width = width;
    wrapped.height = height;
    wrapped.rowPitch = width * 4;
    wrapped.data = image.data;
    return ReadPixels(wrapped, x, y, width, height, 0, 0);
}

bool GfxDeviceGLES::ReadBackBufferRGBA8(dynamic_array<uint8_t>& pixels, int32_t& width, int32_t& height)
{
    const RenderTargetSetup& backBuffer = m_Framebuffers.GetCurrentState().GetBackBufferSet();
    width = backBuffer.color[0] != nullptr ? backBuffer.color[0]->width : 0;
    height = backBuffer.color[0] != nullptr ? backBuffer.color[0]->height : 0;
    pixels.clear();
    if (width <= 0 || height <= 0)
        return false;
    const RenderTargetSetup saved = m_Framebuffers.GetCurrentState().GetActiveSet();
    m_Framebuffers.GetCurrentState().SetRenderTarget(backBuffer);
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    ImageReference image;
    image.format = kTexFormatRGBA32;
    image.width = width;
    image.height = height;
    image.rowPitch = width * 4;
    image.data = pixels.data();
    const bool read = ReadbackImage(0, 0, width, height, image);
    m_Framebuffers.GetCurrentState().SetRenderTarget(saved);
    // GL's rows start at the bottom; the frame is handed over top row first.
    const size_t row = static_cast<size_t>(width) * 4u;
    dynamic_array<uint8_t> swap(kMemTempAlloc);
    swap.resize(row, 0);
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = pixels.data() + row * static_cast<size_t>(top);
        uint8_t* b = pixels.data() + row * static_cast<size_t>(bottom);
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return read;
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int32_t x, int32_t y,
                                          int32_t width, int32_t height)
{
    RenderSurfaceGLES* destination = static_cast<RenderSurfaceGLES*>(color.object);
    if (destination == nullptr || destination->backBuffer != 0)
        return;
    FramebufferStateGLES& state = m_Framebuffers.GetCurrentState();
    state.ApplyPending(false);
    FramebufferCopyGLES::GrabIntoTexture(state, *this, *destination, x, y, width, height);
}
