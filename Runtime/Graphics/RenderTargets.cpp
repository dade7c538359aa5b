/*
 * Binds render targets, clears them and draws screen quads through the current GfxDevice. A bind
 * builds a RenderTargetSetup from surfaces, which uses up the surfaces' pending load and store
 * actions, then resolves the antialiased targets being left, sets the new ones and brings
 * viewport, eye viewports and projection inversion in line with them. SetRenderTargetsWithActions
 * takes a shorter path that only builds and sets. The clear and screen-quad helpers work on
 * whatever target and viewport the device has at that moment. The XR display and the clear shader
 * are shared pointers that change both binding and clearing, and either may be null.
 */
#include "Runtime/Graphics/RenderTargets.h"

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/GfxViewProjectionScope.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/XRDisplay.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <algorithm>
#include <cmath>

namespace RenderTargetsCpp
{
// Held without ownership, so whoever sets it must keep it alive or set null first. While it is
// null, a clear that needs the quad draws nothing.
ClearQuadShader* s_ClearQuadShader = nullptr;
// Also held without ownership. Null means no eye viewports are set on a bind and the viewport
// alone decides whether a clear covers the full target.
XRDisplay* s_XRDisplay = nullptr;

// Null counts as not memoryless, which lets callers pass an absent depth surface without a check
// of their own.
bool IsMemoryless(const RenderSurfaceBase* surface)
{
    return surface != nullptr && (surface->flags & kSurfaceMemoryless) != 0;
}

// The surface's pending actions into the setup's slots; non-memoryless surfaces start afresh.
void ConsumePendingActions(RenderSurfaceBase* surface, bool dontLoad, uint8_t& load, uint8_t& store)
{
    // The don't-load request only changes the copy that goes into the setup. The surface must not
    // be null, as it is read here before any check.
    load = dontLoad ? static_cast<uint8_t>(kLoadActionDontCare) : surface->loadAction;
    store = surface->storeAction;
    if (!IsMemoryless(surface))
    {
        // Pending actions count for one bind: a surface set to don't-care gives that to the next
        // setup, and the setup after it gets load and store again. Memoryless surfaces keep their
        // actions from bind to bind.
        surface->loadAction = kLoadActionLoad;
        surface->storeAction = kStoreActionStore;
    }
}

// Width and height of the first colour surface at the setup's mip level, each at least 1; a surface
// that follows dynamic resolution gives its scaled size.
void TargetSize(const RenderTargetSetup& setup, int32_t& width, int32_t& height)
{
    const RenderSurfaceBase* surface = setup.colorCount > 0 ? setup.color[0] : nullptr;
    // A setup with no first colour surface, such as a depth-only one, takes its size from the
    // depth surface.
    if (surface == nullptr)
        surface = setup.depth;
    if (surface == nullptr)
    {
        width = height = 1;
        return;
    }
    // The whole mask is compared, so a surface with any other combination of the scaling bits
    // gives its unscaled size.
    const bool scaled = (surface->flags & kSurfaceScalingMask) == kSurfaceDynamicallyScalable;
    // The clamp keeps the shift defined for negative or huge levels. At level 3 a 1920x1080
    // surface gives 240x135, and a width of 5 shifts to 0 and is raised to 1.
    const int32_t shift = std::clamp(setup.mipLevel, 0, 15);
    width = std::max((scaled ? surface->scaledWidth : surface->width) >> shift, 1);
    height = std::max((scaled ? surface->scaledHeight : surface->height) >> shift, 1);
}

bool IsAmong(const RenderSurfaceBase* surface, const RenderTargetSetup& setup)
{
    for (uint32_t i = 0; i < setup.colorCount; ++i)
    {
        if (setup.color[i] == surface)
            return true;
    }
    return false;
}

// Resolves the antialiased colour textures that the device is about to stop rendering to. It reads
// the device's active targets, so it has to run before SetRenderTargets replaces them.
void ResolveTargetsLeaving(GfxDevice& device, const RenderTargetSetup& setup)
{
    if ((setup.flags & kSetupSkipResolve) != 0)
        return;
    const bool resolveStillBound = (setup.flags & kSetupResolveStillBound) != 0;
    const int32_t active = device.GetActiveRenderTargetCount();
    for (int32_t i = 0; i < active; ++i)
    {
        RenderSurfaceBase* surface = device.GetActiveRenderColorSurface(i).object;
        // A surface that is also a colour target of the new setup is still being drawn to, so its
        // resolve waits until it really leaves, unless the caller asked for the resolve
        // regardless.
        if (surface == nullptr || (IsAmong(surface, setup) && !resolveStillBound))
            continue;
        RenderTexture* owner = RenderTextureMap::Query(surface);
        // Surfaces that no render texture owns, and textures with a single sample, have nothing to
        // resolve.
        if (owner == nullptr || owner->GetAntiAliasing() <= 1)
            continue;
        const uint32_t flags = owner->GetRenderTextureDesc().flags;
        if ((flags & (kRTFlagNoResolvedColorSurface | kRTFlagBindMS)) != 0)
            continue;
        owner->ResolveAA();
    }
}

// The screen manager's size wins when both sides are positive. Otherwise the back buffer surface
// gives its own size, and without one the result is a default rectangle.
RectInt BackBufferViewport(GfxDevice& device)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        if (screen->GetWidth() > 0 && screen->GetHeight() > 0)
            return RectInt{0, 0, screen->GetWidth(), screen->GetHeight()};
    }
    const RenderSurfaceBase* color = device.GetBackBufferColorSurface().object;
    return color != nullptr ? RectInt{0, 0, color->width, color->height} : RectInt{};
}
// Halves round up, as the eyes' pixel rectangles are made.
int32_t RoundToPixel(float v)
{
    // 2.5 gives 3 and -2.5 gives -2, whereas std::round would take the negative half away from
    // zero to -3.
    return static_cast<int32_t>(std::floor(v + 0.5f));
}

// Single-pass stereo keeps each eye's viewport on the device: the XR display's rectangle of the
// whole target (no camera renders through here) scaled by the target size. Double-wide stereo also
// applies the current eye's at once.
void SetEyeViewports(GfxDevice& device, const RenderTargetSetup& setup)
{
    const XRDisplay* display = s_XRDisplay;
    const int32_t mode = device.GetStereoRenderMode();
    if (display == nullptr || mode == kStereoRenderModeOff)
        return;
    int32_t width = 0;
    int32_t height = 0;
    TargetSize(setup, width, height);
    const Rectf whole(0.0f, 0.0f, 1.0f, 1.0f);
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        Rectf r;
        // An eye the display cannot map is skipped, and the viewport the device already holds for
        // it stays.
        if (!display->MapEyeViewport(eye, whole, r))
            continue;
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        // The mapped rectangle is in fractions of the target: x 0.5 and width 0.5 on a target 2000
        // pixels wide give x 1000 and width 1000.
        device.SetStereoViewport(eye,
                                 RectInt{RoundToPixel(r.x * w), RoundToPixel(r.y * h), RoundToPixel(r.width * w),
                                         RoundToPixel(r.height * h)},
                                 0);
    }
}
} // namespace RenderTargetsCpp

using namespace RenderTargetsCpp;

XRDisplay* GetXRDisplay()
{
    return s_XRDisplay;
}

void SetXRDisplay(XRDisplay* display)
{
    s_XRDisplay = display;
}

// Translates bit by bit and drops what has no setup counterpart. kRTCallerKeepViewport is one such
// bit: ApplyRenderTargetSetup reads it from the caller flags, so those must be passed there as
// well as to the builder.
uint32_t MapRenderTargetFlags(uint32_t callerFlags)
{
    uint32_t flags = 0;
    if ((callerFlags & kRTCallerColorDontLoad) != 0)
        flags |= kSetupColorDontLoad;
    if ((callerFlags & kRTCallerDepthDontLoad) != 0)
        flags |= kSetupDepthDontLoad;
    if ((callerFlags & kRTCallerResolveStillBound) != 0)
        flags |= kSetupResolveStillBound;
    if ((callerFlags & kRTCallerPassToDevice) != 0)
        flags |= kSetupPassToDevice;
    if ((callerFlags & kRTCallerSkipResolve) != 0)
        flags |= kSetupSkipResolve;
    return flags;
}

// Corrects the setup's copies and leaves the surfaces alone. A memoryless surface whose own action
// stays at load therefore warns again on each bind, unless the don't-load flag replaced the action
// first. Only plain load and plain store are rewritten; other actions pass through.
void ApplyMemorylessRules(RenderTargetSetup& setup)
{
    for (uint32_t i = 0; i < setup.colorCount; ++i)
    {
        if (!IsMemoryless(setup.color[i]))
            continue;
        if (setup.colorLoadAction[i] == kLoadActionLoad)
        {
            WarningString("Ignoring color surface load action as it is memoryless");
            setup.colorLoadAction[i] = kLoadActionDontCare;
        }
        if (setup.colorStoreAction[i] == kStoreActionStore)
        {
            WarningString("Ignoring color surface store action as it is memoryless");
            setup.colorStoreAction[i] = kStoreActionMemoryless;
        }
    }
    // This also covers a setup without a depth surface.
    if (!IsMemoryless(setup.depth))
        return;
    if (setup.depthLoadAction == kLoadActionLoad)
    {
        WarningString("Ignoring depth surface load action as it is memoryless");
        setup.depthLoadAction = kLoadActionDontCare;
    }
    if (setup.depthStoreAction == kStoreActionStore)
    {
        WarningString("Ignoring depth surface store action as it is memoryless");
        setup.depthStoreAction = kStoreActionMemoryless;
    }
}

namespace RenderTargetsCpp
{
// Both setup builders: surfaces with the back buffer for nulls and their pending actions consumed.
RenderTargetSetup FillSurfaces(GfxDevice& device, uint32_t colorCount, RenderSurfaceBase* const* colorSurfaces,
                               RenderSurfaceBase* depthSurface, bool colorDontLoad, bool depthDontLoad)
{
    RenderTargetSetup setup;
    // Surfaces beyond the supported count are ignored without a message.
    setup.colorCount = std::min(colorCount, static_cast<uint32_t>(kMaxSupportedRenderTargets));
    for (uint32_t i = 0; i < setup.colorCount; ++i)
    {
        // A null array is allowed and makes each colour slot fall back to the back buffer.
        RenderSurfaceBase* surface = colorSurfaces != nullptr ? colorSurfaces[i] : nullptr;
        if (surface == nullptr)
            surface = device.GetBackBufferColorSurface().object;
        setup.color[i] = surface;
        // The back buffer surface can be null too; the slot then stays null and its actions keep
        // the setup's defaults.
        if (surface != nullptr)
            ConsumePendingActions(surface, colorDontLoad, setup.colorLoadAction[i], setup.colorStoreAction[i]);
    }
    RenderSurfaceBase* depth = depthSurface != nullptr ? depthSurface : device.GetBackBufferDepthSurface().object;
    setup.depth = depth;
    if (depth != nullptr)
        ConsumePendingActions(depth, depthDontLoad, setup.depthLoadAction, setup.depthStoreAction);
    return setup;
}
} // namespace RenderTargetsCpp

// Building a setup has a side effect: it consumes the pending actions of the surfaces. Build one
// setup for each bind, because a second one from the same surfaces would no longer carry the
// actions that were requested.
RenderTargetSetup MakeRenderTargetSetup(uint32_t colorCount, RenderSurfaceBase* const* colorSurfaces,
                                        RenderSurfaceBase* depthSurface, int32_t mipLevel, int32_t cubeFace,
                                        int32_t depthSlice, uint32_t callerFlags)
{
    GfxDevice& device = GetGfxDevice();
    RenderTargetSetup setup =
        FillSurfaces(device, colorCount, colorSurfaces, depthSurface, (callerFlags & kRTCallerColorDontLoad) != 0,
                     (callerFlags & kRTCallerDepthDontLoad) != 0);
    const RenderSurfaceBase* first = setup.colorCount > 0 ? setup.color[0] : nullptr;
    // The back buffer, and a setup without a first colour surface, are bound at level 0 whatever
    // level was asked for.
    if (first == nullptr || first->backBuffer != 0)
        setup.mipLevel = 0;
    else
    {
        // The limit follows from the surface's size alone, not from whether its texture has mip
        // maps. With a chain of nine levels, a request for level 12 becomes 8 and a negative one
        // becomes 0.
        const int32_t chain = CalculateMipMapCount3D(std::max<uint32_t>(first->width, 1u),
                                                     std::max<uint32_t>(first->height, 1u), 1u);
        setup.mipLevel = std::clamp(mipLevel, 0, chain - 1);
    }
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    setup.flags = MapRenderTargetFlags(callerFlags);
    ApplyMemorylessRules(setup);
    return setup;
}

// The order matters: the resolve needs the old targets still active, and the viewports are set
// once the new targets are in place. The result is true in every case.
bool ApplyRenderTargetSetup(const RenderTargetSetup& setup, RenderTexture* rt, uint32_t callerFlags)
{
    GfxDevice& device = GetGfxDevice();
    ResolveTargetsLeaving(device, setup);
    device.SetRenderTargets(setup);

    const RenderSurfaceBase* first = setup.colorCount > 0 ? setup.color[0] : nullptr;
    // A setup without a first colour surface is treated like the back buffer here, which decides
    // both the viewport and the projection inversion below.
    const bool backBuffer = first == nullptr || first->backBuffer != 0 ||
                            first == device.GetBackBufferColorSurface().object;
    // One eye and no camera here: a render texture gets its whole mip level, the back buffer the
    // screen's rendering size.
    if ((callerFlags & kRTCallerKeepViewport) == 0)
    {
        if (backBuffer)
            device.SetViewport(BackBufferViewport(device));
        else
        {
            int32_t width = 0;
            int32_t height = 0;
            TargetSize(setup, width, height);
            device.SetViewport(RectInt{0, 0, width, height});
        }
    }

    // This runs even when the caller keeps its viewport; that flag only protects the ordinary one.
    SetEyeViewports(device, setup);

    // Inversion is set on each bind, also to false, so that a flipped texture does not leave its
    // state behind for the next target.
    const bool invert = rt != nullptr && !backBuffer && RenderTexture::NeedsVerticalFlip(rt);
    device.SetInvertProjectionMatrix(invert);
    // The texture remembers how it was rendered: the flag is true when the projection was not
    // inverted.
    if (rt != nullptr)
        rt->SetOrientationFlag(!invert);
    return true;
}

bool SetActiveRenderTargets(uint32_t colorCount, RenderSurfaceBase* const* colorSurfaces,
                            RenderSurfaceBase* depthSurface, RenderTexture* rt, int32_t mipLevel, int32_t cubeFace,
                            int32_t depthSlice, uint32_t callerFlags)
{
    const RenderTargetSetup setup =
        MakeRenderTargetSetup(colorCount, colorSurfaces, depthSurface, mipLevel, cubeFace, depthSlice, callerFlags);
    return ApplyRenderTargetSetup(setup, rt, callerFlags);
}

// Unlike SetActiveRenderTargets, this neither resolves the old targets nor touches viewport or
// projection. The mip level is passed on unclamped, and the flags must already be setup flags,
// since they are not translated. Load and store come from the surfaces' pending actions.
void SetRenderTargetsWithActions(GfxDevice& device, uint32_t colorCount, RenderSurfaceBase* const* colorSurfaces,
                                 RenderSurfaceBase* depthSurface, int32_t mipLevel, int32_t cubeFace,
                                 int32_t depthSlice, uint32_t setupFlags)
{
    RenderTargetSetup setup = FillSurfaces(device, colorCount, colorSurfaces, depthSurface, false, false);
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    setup.flags = setupFlags;
    ApplyMemorylessRules(setup);
    device.SetRenderTargets(setup);
}

bool RenderTexture::SetActive(RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice,
                              uint32_t callerFlags)
{
    // A texture that cannot be created is replaced by the back buffer, and the call still returns
    // true, so the result does not tell the caller that its texture was not bound.
    if (texture != nullptr && !texture->IsCreated() && !texture->Create())
        texture = nullptr; // Create has said why
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    int32_t mip = 0;
    if (texture != nullptr)
    {
        color = texture->GetColorSurface().object;
        depth = texture->GetDepthSurface().object;
        // A texture without mip maps stays at level 0. This has to be settled here, because the
        // builder's own clamp looks only at the size and would let a higher level through.
        if (texture->HasMipMap())
            mip = std::clamp(mipLevel, 0, std::max(texture->GetMipmapCount(), 1) - 1);
    }
    const RenderTargetSetup setup =
        MakeRenderTargetSetup(1, &color, depth, mip, cubeFace, depthSlice, callerFlags);
    return ApplyRenderTargetSetup(setup, texture, callerFlags);
}

RenderTexture* RenderTexture::GetActive(int32_t index)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return nullptr;
    // The fallback to depth finds the texture when no colour surface is bound at this index, as
    // with a depth-only target.
    RenderSurfaceHandle surface = device->GetActiveRenderColorSurface(index);
    if (!surface.IsValid())
        surface = device->GetActiveRenderDepthSurface();
    return surface.IsValid() ? RenderTextureMap::Query(surface.object) : nullptr;
}

// A flip needs both the texture's permission flag and a device that does not use OpenGL texture
// coordinates; null never flips.
bool RenderTexture::NeedsVerticalFlip(const RenderTexture* texture)
{
    return texture != nullptr && (texture->GetRenderTextureDesc().flags & kRTFlagAllowVerticalFlip) != 0 &&
           !GetGraphicsCaps().m_RenderTextures.usesOpenGLTextureCoords;
}

void SetClearQuadShader(ClearQuadShader* shader)
{
    s_ClearQuadShader = shader;
}

ClearQuadShader* GetClearQuadShader()
{
    return s_ClearQuadShader;
}

namespace RenderTargetsCpp
{
// The match must be exact, at the current mip level: a 1024x512 target at level 2 needs the
// viewport 0, 0, 256, 128. A viewport larger than the target does not count as covering it.
bool ViewportCoversTarget(GfxDevice& device)
{
    const RectInt viewport = device.GetViewport();
    const int32_t shift = std::clamp(device.GetCurrentMipLevel(), 0, 15);
    const int32_t width = std::max(static_cast<int32_t>(device.GetActiveRenderSurfaceWidth()) >> shift, 1);
    const int32_t height = std::max(static_cast<int32_t>(device.GetActiveRenderSurfaceHeight()) >> shift, 1);
    return viewport.x == 0 && viewport.y == 0 && viewport.width == width && viewport.height == height;
}

// The clear flag bits serve directly as the pass index, so the shader needs a pass for each
// combination. ClearWithQuad draws nothing with a shader that has fewer.
constexpr int32_t kClearShaderPassCount = 8;

void ClearWithQuad(GfxDevice& device, uint32_t clearFlags, const ColorRGBAf& color, float depth)
{
    ClearQuadShader* shader = s_ClearQuadShader;
    if (shader == nullptr || shader->GetPassCount() < kClearShaderPassCount)
        return;
    // Puts the view and projection matrices back when the function ends; otherwise later draws
    // would use the ones set for the quad.
    GfxViewProjectionScope savedMatrices(device);
    Matrix4x4f ortho;
    // With this projection the unit square fills the viewport exactly, which confines the clear to
    // the viewport without a scissor.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetViewMatrix(Matrix4x4f::Identity);
    device.SetProjectionMatrix(ortho);

    shader->ApplyPass(device, static_cast<int32_t>(clearFlags & kGfxClearAll));
    // Places the quad so that it lands on the requested depth within the 101 units between the
    // near plane at -1 and the far plane at 100. Depth 0 gives z 1, depth 0.5 gives -49.5 and
    // depth 1 gives -100. The minimum keeps a negative depth on the near plane.
    const float z = std::min(1.0f - 101.0f * depth, 1.0f);
    device.ImmediateBegin(GfxPrimitiveType::Quads, 1u << static_cast<int32_t>(ShaderChannel::Vertex));
    device.ImmediateColor(color.r, color.g, color.b, color.a);
    device.ImmediateVertex(0.0f, 0.0f, z);
    device.ImmediateVertex(0.0f, 1.0f, z);
    device.ImmediateVertex(1.0f, 1.0f, z);
    device.ImmediateVertex(1.0f, 0.0f, z);
    device.ImmediateEnd();
}
} // namespace RenderTargetsCpp

// Clears the current target within the viewport; no source is copied. A device clear is used where
// it can be confined to the right area, and the quad is drawn otherwise.
void BlitToCurrentTarget(uint32_t clearFlags, const ColorRGBAf& color, uint32_t stencil, float depth)
{
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    bool fullTarget = false;
    // The XR display is asked first, and the viewport comparison counts only when there is no
    // display or it gives no decision.
    if (s_XRDisplay == nullptr || !s_XRDisplay->DecideFullTargetClear(fullTarget))
        fullTarget = ViewportCoversTarget(device);
    const int32_t stereo = device.GetStereoRenderMode();
    const bool stereoAllowsClear = stereo == kStereoRenderModeOff || stereo == kStereoRenderModeMultiview;
    // A viewport smaller than the target can use the device clear only if clears respect the
    // scissor. Stereo modes other than off and multiview, and devices that require quad clears, go
    // to the quad even for a full target.
    if ((fullTarget || caps.m_ClearsInsideScissor) && stereoAllowsClear && !caps.m_RequiresQuadClears)
    {
        if (fullTarget)
        {
            device.Clear(clearFlags, color, depth, stencil);
            return;
        }
        // The scissor state is saved before it is narrowed to the viewport. Afterwards either the
        // old rectangle returns or scissoring is switched off again, so the caller's later draws
        // are not cut.
        const bool scissored = device.IsScissorEnabled();
        const RectInt savedScissor = device.GetScissorRect();
        device.SetScissorRect(device.GetViewport());
        device.Clear(clearFlags, color, depth, stencil);
        if (scissored)
            device.SetScissorRect(savedScissor);
        else
            device.DisableScissor();
        return;
    }
    ClearWithQuad(device, clearFlags, color, depth);
}

namespace RenderTargetsCpp
{
struct ScreenQuadVertex
{
    float x, y, z;
    float u, v;
};
// The size is the stride given to AcquireChunk, and the position's 12 bytes are the texture
// coordinate offset in ScreenQuadChannels. A change to the struct has to be made in all three
// places.
static_assert(sizeof(ScreenQuadVertex) == 20, "screen-quad vertices are 20 bytes");

// Vertices in memory carry both position and texture coordinate. Without TexCoord0 in the mask
// that channel keeps dimension 0 and is left undeclared, while the position is declared regardless
// of the mask.
VertexChannelsInfo ScreenQuadChannels(uint32_t channelMask)
{
    VertexChannelsInfo info{};
    ChannelInfo& position = info.channels[static_cast<int32_t>(ShaderChannel::Vertex)];
    position.format = static_cast<uint8_t>(VertexFormat::Float32);
    position.dimension = 3;
    if ((channelMask & (1u << static_cast<int32_t>(ShaderChannel::TexCoord0))) != 0)
    {
        ChannelInfo& uv = info.channels[static_cast<int32_t>(ShaderChannel::TexCoord0)];
        uv.offset = 12;
        uv.format = static_cast<uint8_t>(VertexFormat::Float32);
        uv.dimension = 2;
    }
    return info;
}
} // namespace RenderTargetsCpp

// Writes a unit quad into the device's dynamic vertex buffer; the rectangle only sets the texture
// coordinates, not the position. Draw with DrawScreenQuad only after this returned true, as false
// means no chunk was filled.
bool FillScreenQuad(GfxDevice& device, bool flipV, float x, float y, float width, float height)
{
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return false;
    DynamicVBOChunkMemory memory;
    if (!vbo->AcquireChunk(sizeof(ScreenQuadVertex), 4, 0, 0, GfxPrimitiveType::Quads, memory) ||
        memory.vertices == nullptr)
        return false;
    // With y 0.25 and height 0.5 the bottom edge samples 0.25 and the top 0.75; flipped, the two
    // swap.
    const float vBottom = flipV ? y + height : y;
    const float vTop = flipV ? y : y + height;
    const ScreenQuadVertex quad[4] = {
        {0.0f, 0.0f, 0.1f, x, vBottom},
        {0.0f, 1.0f, 0.1f, x, vTop},
        {1.0f, 1.0f, 0.1f, x + width, vTop},
        {1.0f, 0.0f, 0.1f, x + width, vBottom},
    };
    std::copy(std::begin(quad), std::end(quad), static_cast<ScreenQuadVertex*>(memory.vertices));
    // Four vertices and no indices were written, matching what was acquired. The chunk has to be
    // released before it is drawn.
    vbo->ReleaseChunk(4, 0);
    return true;
}

// Takes no quad of its own: it draws the chunk that FillScreenQuad last left in the same device's
// buffer, so nothing else should use that buffer in between.
void DrawScreenQuad(GfxDevice& device, uint32_t channelMask)
{
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;
    vbo->DrawChunk(device.GetVertexDeclaration(ScreenQuadChannels(channelMask)));
}

// Appends the parameter values of the stages to one buffer and gives each stage a pointer to its
// part. Earlier contents of the buffer are kept. The pointers hold only until the buffer grows
// again, so they must be used before anything more is appended.
void PackStageParameters(dynamic_array<uint8_t>& buffer, GpuProgram* programs[kShaderStageCount],
                         const GpuProgramParams* params[kShaderStageCount], const uint8_t* values[kShaderStageCount],
                         const StageProgram stages[kShaderStageCount], const ShaderPropertyLookup* sheet,
                         const ShaderPropertyLookup* globalSheet)
{
    // Offsets first: a later stage may move the buffer.
    size_t starts[kShaderStageCount] = {};
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        const StageProgram& s = stages[stage];
        programs[stage] = s.program;
        // Parameters without a program are ignored, and such a stage ends up with null parameters
        // and null values.
        params[stage] = s.program != nullptr ? s.params : nullptr;
        if (params[stage] == nullptr)
            continue;
        // If the first stage appends 64 bytes to an empty buffer, it starts at 0 and the next one
        // at 64.
        starts[stage] = buffer.size();
        bool perDrawValues = false;
        params[stage]->PrepareValues(sheet, globalSheet, buffer, static_cast<ShaderStage>(stage), nullptr,
                                     perDrawValues);
    }
    // Pointers are taken only now that all stages have been appended and the buffer has stopped
    // moving.
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        values[stage] = params[stage] != nullptr ? buffer.data() + starts[stage] : nullptr;
}
