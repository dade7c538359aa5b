/*
 * Builds, presents and tears down a display's framebuffers, and gives the graphics device the main
 * display's surface to draw into. A surface is built as system buffer, then target and
 * multisampled buffers, then depth, because depth attaches to the framebuffer the earlier steps
 * decide. ConnectionMainDisplay joins the main connection to the device: it has the surface built
 * at device start, records what to draw into, runs presents and pending rebuilds, and keeps the
 * surface alive when the connection goes first.
 */
#include "Classes/Quarn/GlesHelper.h"

#include "Classes/Quarn/CVTextureCache.h"
#include "Classes/Quarn/RenderPluginDelegate.h"

#include "PlatformDependent/PlatformDisplay/SurfaceSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/SetupPlatformGLESContext.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "StandIns/GLES/GLESFramebuffers.h"
#include "StandIns/GLES/RenderingAPISelection.h"

#include <cstring>
#include <mutex>

namespace GlesHelperCpp
{
// All false until InitRenderingGLES runs; a surface built before that would get no multisampling
// and a depth buffer without stencil.
GLESSurfaceSupport s_Support;
PresentSinkGLES s_PresentSink = nullptr;
RenderPluginDelegate* s_FrameResolvedDelegate = nullptr;

// The sample count in effect: a request for 4 gives 4 with multisampling supported and 1 without,
// and 0 or 1 gives 1. Colour and depth buffers both go by it, so their counts agree, as a complete
// framebuffer needs.
int32_t SamplesFor(const QuarnDisplaySurfaceGLES& surface)
{
    return s_Support.msaa && surface.msaaSamples > 1 ? surface.msaaSamples : 1;
}
} // namespace GlesHelperCpp

void InitRenderingGLES(int api)
{
    QUARN_ASSERT((api == kRenderingAPIOpenGLES2 || api == kRenderingAPIOpenGLES3) &&
                 "api == apiOpenGLES2 || api == apiOpenGLES3");
    // The stand-in's contexts are OpenGL ES 3 contexts whatever the choice: all three are core.
    GlesHelperCpp::s_Support = GLESSurfaceSupport{true, true, true};
}

const GLESSurfaceSupport& GetGLESSurfaceSupport()
{
    return GlesHelperCpp::s_Support;
}

void SetGLESSurfaceSupport(const GLESSurfaceSupport& support)
{
    GlesHelperCpp::s_Support = support;
}

// Can be called on a built surface, as the old buffers go first. Without a target or multisampled
// framebuffer that deletes the depth buffer too, so CreateSharedDepthbufferGLES has to follow.
void CreateSystemRenderingSurfaceGLES(QuarnDisplaySurfaceGLES& surface)
{
    DestroySystemRenderingSurfaceGLES(surface);
    ScopedContextGLES scope(surface);
    // A preserved alpha shows what lies behind the layer: transparent white, not opaque black.
    if (surface.layer != nullptr)
    {
        GLESLayer& layer = *surface.layer;
        layer.opaque = !SurfacePreservesAlpha();
        const float transparentWhite[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        if (!layer.opaque)
            memcpy(layer.backgroundColor, transparentWhite, sizeof(transparentWhite));
    }
    surface.colorFormat = kGLESColorFormatRGBA8;
    surface.systemColorRenderbuffer = GLESMakeEmptyRenderbuffer();
    // Needs the scope above, since a context that is not current is refused. The size comes from
    // the layer, not from systemWidth and systemHeight.
    AllocateRenderbufferStorage(surface.context, surface.layer);
    surface.systemFramebuffer = GLESMakeFramebufferWithColorRenderbuffer(surface.systemColorRenderbuffer);
}

void DestroySystemRenderingSurfaceGLES(QuarnDisplaySurfaceGLES& surface)
{
    if (surface.context == nullptr)
        return;
    ScopedContextGLES scope(surface);
    GLESUnbindFramebuffers();
    if (surface.systemColorRenderbuffer != 0)
    {
        // Releasing storage acts on the bound renderbuffer, so this one is bound first.
        GLESBindRenderbuffer(surface.systemColorRenderbuffer);
        ReleaseRenderbufferStorage(surface.context);
        GLESBindRenderbuffer(0);
        GLESDeleteRenderbuffer(surface.systemColorRenderbuffer);
    }
    // Without a target or multisampled framebuffer the depth buffer hangs on the system one.
    if (surface.targetFramebuffer == 0 && surface.msaaFramebuffer == 0)
        GLESDeleteRenderbuffer(surface.depthRenderbuffer);
    GLESDeleteFramebuffer(surface.systemFramebuffer);
}

void CreateRenderingSurfaceGLES(QuarnDisplaySurfaceGLES& surface)
{
    DestroyRenderingSurfaceGLES(surface);
    ScopedContextGLES scope(surface);
    // On a 1920x1080 system buffer, a 1280x720 target needs its own framebuffer, scaled up at
    // present. At equal sizes and without the texture cache none is made, and the engine draws
    // into the multisampled framebuffer or straight into the system one.
    if (surface.targetWidth != surface.systemWidth || surface.targetHeight != surface.systemHeight ||
        surface.useTextureCache != 0)
    {
        if (surface.useTextureCache != 0)
        {
            surface.textureCache = CreateVideoTextureCache();
            if (surface.textureCache != nullptr)
                surface.textureCacheTexture = CreatePixelBufferTexture(surface.textureCache, surface.targetWidth,
                                                                       surface.targetHeight, &surface.pixelBuffer);
            surface.targetColorTexture = GetGLTextureFromCVTextureCache(surface.textureCacheTexture);
            if (surface.targetColorTexture != 0)
                GLESSetTextureLinearClamp(surface.targetColorTexture);
        }
        // A cache that failed (its text printed) leaves a plain target, so the engine still draws
        // into a complete framebuffer.
        if (surface.targetColorTexture == 0)
            surface.targetColorTexture = GLESMakeTargetTexture(surface.targetWidth, surface.targetHeight);
        surface.targetFramebuffer = GLESMakeFramebufferWithColorTexture(surface.targetColorTexture);
    }
    if (GlesHelperCpp::SamplesFor(surface) > 1)
    {
        surface.msaaColorRenderbuffer = GLESMakeRenderbuffer(surface.colorFormat, surface.msaaSamples,
                                                             surface.targetWidth, surface.targetHeight);
        surface.msaaFramebuffer = GLESMakeFramebufferWithColorRenderbuffer(surface.msaaColorRenderbuffer);
    }
}

void DestroyRenderingSurfaceGLES(QuarnDisplaySurfaceGLES& surface)
{
    if (surface.context == nullptr)
        return;
    ScopedContextGLES scope(surface);
    // The cache's texture goes with the cache, not by name.
    if (surface.textureCacheTexture == nullptr)
        GLESDeleteTexture(surface.targetColorTexture);
    // Cleared by hand because a cache texture skips the delete above, and
    // CreateRenderingSurfaceGLES takes a name other than 0 as a texture already made.
    surface.targetColorTexture = 0;
    GLESUnbindFramebuffers();
    // The texture was made from the cache over the pixel buffer, so it is let go before either.
    surface.textureCacheTexture.reset();
    surface.pixelBuffer.reset();
    surface.textureCache.reset();
    GLESDeleteFramebuffer(surface.targetFramebuffer);
    GLESDeleteRenderbuffer(surface.msaaColorRenderbuffer);
    GLESDeleteFramebuffer(surface.msaaFramebuffer);
}

void CreateSharedDepthbufferGLES(QuarnDisplaySurfaceGLES& surface)
{
    DestroySharedDepthbufferGLES(surface);
    if (surface.disableDepthAndStencil != 0)
        return;
    ScopedContextGLES scope(surface);
    const bool packed = GlesHelperCpp::s_Support.packedDepthStencil;
    surface.depthFormat = packed ? kGLESDepth24Stencil8 : kGLESDepthComponent24;
    // The target size fits in every case: where the system framebuffer is the one drawn into, both
    // sizes are equal.
    surface.depthRenderbuffer = GLESMakeRenderbuffer(surface.depthFormat, GlesHelperCpp::SamplesFor(surface),
                                                     surface.targetWidth, surface.targetHeight);
    GLESAttachDepth(EngineFramebufferGLES(surface), surface.depthRenderbuffer, packed);
}

void DestroySharedDepthbufferGLES(QuarnDisplaySurfaceGLES& surface)
{
    if (surface.context == nullptr || surface.depthRenderbuffer == 0)
        return;
    ScopedContextGLES scope(surface);
    GLESDeleteRenderbuffer(surface.depthRenderbuffer);
}

uint32_t EngineFramebufferGLES(const QuarnDisplaySurfaceGLES& surface)
{
    if (surface.msaaFramebuffer != 0)
        return surface.msaaFramebuffer;
    return surface.targetFramebuffer != 0 ? surface.targetFramebuffer : surface.systemFramebuffer;
}

void PreparePresentGLES(QuarnDisplaySurfaceGLES& surface)
{
    ScopedContextGLES scope(surface);
    GLESBindingScope bindings;
    // Without a target the multisampled image resolves straight into the system framebuffer, which
    // then has the same size. A 1280x720 target on a 1920x1080 screen is resolved at 1280x720 and
    // scaled afterwards, since OpenGL ES 3 does not scale while resolving.
    const uint32_t resolved = surface.targetFramebuffer != 0 ? surface.targetFramebuffer : surface.systemFramebuffer;
    if (GlesHelperCpp::SamplesFor(surface) > 1 && surface.msaaFramebuffer != 0)
        GLESResolve(surface.msaaFramebuffer, resolved, surface.targetWidth, surface.targetHeight);
    // Plug-ins see the resolved frame before it is copied up (with this display's context current).
    SendFrameResolved(GlesHelperCpp::s_FrameResolvedDelegate);
    // A target of another size is scaled onto the system buffer.
    if (surface.targetFramebuffer != 0)
        GLESCopyScaled(surface.targetFramebuffer, surface.targetWidth, surface.targetHeight, surface.systemFramebuffer,
                       surface.systemWidth, surface.systemHeight);
    // Invalidated contents become undefined, so this waits until the resolve, the delegate and the
    // copy are done with them.
    if (!GlesHelperCpp::s_Support.discardFramebuffer)
        return;
    if (surface.msaaFramebuffer != 0)
        GLESInvalidate(surface.msaaFramebuffer, true);
    if (surface.targetFramebuffer != 0)
        GLESInvalidate(surface.targetFramebuffer, true);
    // False here, unlike above: PresentGLES still has to show the system colour.
    GLESInvalidate(surface.systemFramebuffer, false);
}

void PresentGLES(QuarnDisplaySurfaceGLES& surface)
{
    if (surface.context == nullptr || surface.systemColorRenderbuffer == 0)
        return;
    ScopedContextGLES scope(surface);
    GLESBindingScope bindings;
    GLESBindRenderbuffer(surface.systemColorRenderbuffer);
    // The sink finds the surface's context current and its colour renderbuffer bound. For the main
    // display it runs under ConnectionMainDisplay's lock, so it must not call
    // PresentMainDisplayGLES or ApplyMainDisplayChangesGLES.
    if (GlesHelperCpp::s_PresentSink != nullptr)
        GlesHelperCpp::s_PresentSink(surface);
}

void SetPresentSinkGLES(PresentSinkGLES sink)
{
    GlesHelperCpp::s_PresentSink = sink;
}

bool ReadSystemColorGLES(const QuarnDisplaySurfaceGLES& surface, std::vector<uint8_t>& rgba)
{
    if (surface.context == nullptr || surface.systemFramebuffer == 0)
        return false;
    ScopedContextGLES scope(surface);
    GLESReadFramebuffer(surface.systemFramebuffer, surface.systemWidth, surface.systemHeight, rgba);
    return true;
}

void SetFrameResolvedDelegateGLES(RenderPluginDelegate* delegate)
{
    GlesHelperCpp::s_FrameResolvedDelegate = delegate;
}

void DestroySurfaceGLES(QuarnDisplaySurfaceGLES& surface)
{
    DestroySystemRenderingSurfaceGLES(surface);
    DestroyRenderingSurfaceGLES(surface);
    DestroySharedDepthbufferGLES(surface);
    // Released last because the steps above work in this context. The null then makes a repeated
    // call of any of them return at once.
    GLESContext::Release(surface.context);
    surface.context = nullptr;
}

namespace GlesHelperCpp
{
// With m_Surface null there is nothing to present; with m_Connection set too the display is live;
// m_Surface alone is a retired surface. Lock order is m_Mutex first, then the connection's lock
// inside it. A connection runs its arming callback outside its own lock, which lets Arm take both
// without a deadlock.
class ConnectionMainDisplay final : public MainDisplayProviderGLES
{
public:
    void InitRendering(GLESContext* selectionContext) override
    {
        if (selectionContext == nullptr)
            return;
        // The surface is built before the controller hears that graphics started: the flags its
        // buffers follow (packed depth-stencil, multisampling) are read here.
        InitRenderingGLES(selectionContext->GetAPI());
        DisplayManager& manager = DisplayManager::Instance();
        // Has to come before RecreateSurface, since the connection's context shares this one's
        // objects. A main context set earlier is kept.
        if (manager.GetMainContext() == nullptr)
            manager.SetMainContext(selectionContext);
        DisplayConnection* main = manager.MainDisplay();
        if (main == nullptr || main->GetView() == nullptr)
            return;
        const QuarnDisplaySurfaceGLES* built = main->GetSurfaceGLES();
        if (built == nullptr || built->systemFramebuffer == 0)
        {
            RenderingSurfaceParams params;
            params.msaaSamples = SurfaceMsaaSampleCount(1);
            params.renderWidth = -1;
            params.renderHeight = -1;
            params.srgb = SurfaceWantsLinear() ? 1 : 0;
            params.disableDepthAndStencil = SurfaceDepthDisabled() ? 1 : 0;
            main->RecreateSurface(params);
        }
        // Requests are armed in the device's command stream: one made while a frame is recorded takes
        // effect after that frame's present, whichever thread presents it.
        main->SetRequestArming(&ArmThroughTheDevice);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Connection = main;
        m_Surface = main->GetSurfaceGLES();
        main->ReadSurface([this](const QuarnDisplaySurfaceGLES& surface) { Record(surface); });
    }

    // Hands out a copy made under the lock, so the device cannot pair one build's framebuffer with
    // another's size. False until a surface is recorded, and again after Reset.
    bool GetSurface(MainDisplaySurfaceGLES& surface) const override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        surface = m_Record;
        return m_Record.context != nullptr;
    }

    void Arm()
    {
        // An arming command can still arrive after the connection was retired; it then finds null
        // and does nothing.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Connection != nullptr)
            m_Connection->ArmPendingSurfaceChanges();
    }

    static void ArmThroughTheDevice();

    // shown: the frame is presented; else only the pending rebuilds run (a frame drawn, not shown).
    void Present(bool shown)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Surface == nullptr)
            return;
        if (m_Connection == nullptr)
        {
            // A retired surface is only presented: nobody asks it for another size.
            if (shown)
            {
                PreparePresentGLES(*m_Surface);
                PresentGLES(*m_Surface);
            }
            return;
        }
        const bool rebuilt = shown ? m_Connection->Present() : m_Connection->ApplyPendingSurfaceChanges();
        if (!rebuilt)
            return;
        // A rebuild from 1920x1080 to 1280x720 changes the record and tells the device; one that
        // ends with the same framebuffer name and size does not. The notification runs with
        // m_Mutex held, so it must not call straight back into GetSurface.
        const MainDisplaySurfaceGLES before = m_Record;
        m_Connection->ReadSurface([this](const QuarnDisplaySurfaceGLES& surface) { Record(surface); });
        // The device takes a new framebuffer or size before it draws again (on this thread).
        if (m_Record.framebuffer != before.framebuffer || m_Record.width != before.width ||
            m_Record.height != before.height)
            NotifyMainDisplaySurfaceChangedGLES();
    }

    // Matches by context, which belongs to one surface. On false the caller still owns the
    // surface; on true its pointer is left empty.
    bool Retire(std::unique_ptr<QuarnDisplaySurfaceGLES>& surface)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!surface || surface->context == nullptr || surface->context != m_Record.context)
            return false;
        surface->layer = nullptr; // the connection's, gone with it
        // m_Surface and m_Record stay as they are: moving the unique_ptr does not move the
        // surface, so the device goes on with the same objects.
        m_Connection = nullptr;
        m_Retired.push_back(std::move(surface));
        return true;
    }

    // Destroys retired surfaces only; one whose connection still lives is just forgotten. They are
    // swapped out under the lock and destroyed after it, when Present and GetSurface already find
    // nothing.
    void Reset()
    {
        std::vector<std::unique_ptr<QuarnDisplaySurfaceGLES>> retired;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            retired.swap(m_Retired);
            m_Record = MainDisplaySurfaceGLES();
            m_Surface = nullptr;
            m_Connection = nullptr;
        }
        for (auto& surface : retired)
            DestroySurfaceGLES(*surface);
    }

private:
    // Callers hold m_Mutex, and ReadSurface adds the connection's lock, so the four fields come
    // from one build. The size is the target's, which the engine draws at, not the system
    // buffer's.
    void Record(const QuarnDisplaySurfaceGLES& surface)
    {
        m_Record.context = surface.context;
        m_Record.framebuffer = EngineFramebufferGLES(surface);
        m_Record.width = static_cast<int32_t>(surface.targetWidth);
        m_Record.height = static_cast<int32_t>(surface.targetHeight);
    }

    mutable std::mutex m_Mutex; // the device's thread reads the record and presents, the main thread builds it
    MainDisplaySurfaceGLES m_Record;
    DisplayConnection* m_Connection = nullptr; // the main connection while it lives
    QuarnDisplaySurfaceGLES* m_Surface = nullptr; // the main connection's, or a retired one
    std::vector<std::unique_ptr<QuarnDisplaySurfaceGLES>> m_Retired;
};

ConnectionMainDisplay& GetConnectionMainDisplay()
{
    static ConnectionMainDisplay s_Provider;
    return s_Provider;
}

void ArmOnRenderThread(GfxDevice&, bool onRenderThread)
{
    if (onRenderThread)
        GetConnectionMainDisplay().Arm();
}

void ConnectionMainDisplay::ArmThroughTheDevice()
{
    // Without a device there is no command stream to keep in step with, so the request is armed at
    // once.
    if (IsGfxDevice())
        GetGfxDevice().RunOnRenderThread(&ArmOnRenderThread);
    else
        GetConnectionMainDisplay().Arm();
}
} // namespace GlesHelperCpp

void InstallMainDisplayProviderGLES()
{
    SetMainDisplayProviderGLES(&GlesHelperCpp::GetConnectionMainDisplay());
}

void RemoveMainDisplayProviderGLES()
{
    GlesHelperCpp::ConnectionMainDisplay& provider = GlesHelperCpp::GetConnectionMainDisplay();
    // A provider installed by someone else is left in place; the retired surfaces are destroyed
    // either way.
    if (&GetMainDisplayProviderGLES() == &provider)
        SetMainDisplayProviderGLES(nullptr);
    provider.Reset();
}

void PresentMainDisplayGLES()
{
    GlesHelperCpp::GetConnectionMainDisplay().Present(true);
}

void ApplyMainDisplayChangesGLES()
{
    GlesHelperCpp::GetConnectionMainDisplay().Present(false);
}

bool RetireMainDisplaySurfaceGLES(std::unique_ptr<QuarnDisplaySurfaceGLES>& surface)
{
    return GlesHelperCpp::GetConnectionMainDisplay().Retire(surface);
}
