/*
 * Builds the Metal device and takes it down again, and offers the ways to find it.
 * CreateGfxDeviceMetal readies the globals, capabilities and main display first, because the
 * constructor relies on that display's surface. The constructor then sets up scratch memory, frame
 * slots, back-buffer records and frame timing, and tells plugins last. The destructor tells
 * plugins first, drains the GPU, and only then releases what command buffers could still be using.
 */
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceMetal/DynamicVBOMetal.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/GfxDeviceMetal/MetalHeapAllocator.h"
#include "Runtime/GfxDeviceMetal/MetalScratchBuffer.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "StandIns/Metal/Metal.h"
#include "StandIns/Metal/MetalDisplay.h"

#include <mutex>

namespace GfxDeviceMetalCpp
{
GfxDeviceMetal* s_CurrentDevice = nullptr;
// Held while the device's state caches are emptied at shutdown.
std::mutex s_StateCacheMutex;

// The device's two scratch buffers: shared memory for per-draw data, private GPU work memory.
constexpr uint32_t kScratchChunkSize = 4194304;
constexpr uint64_t kSharedStorage = 0;
// Metal's resource options hold the storage mode from bit 4 up, so Private, which is 2, becomes
// 32; shared mode is 0 and needs no shift.
constexpr uint64_t kPrivateStorage = static_cast<uint64_t>(MTLStorageMode::Private) << 4;

DynamicVBO* MakeDynamicVBO(GfxDevice& device)
{
    return QUARN_NEW_ARGS(DynamicVBOMetal, device.GetMemoryLabel(), device);
}
} // namespace GfxDeviceMetalCpp

GfxDeviceMetal::GfxDeviceMetal(MemLabelId label) : GfxDeviceMetalBase(label)
{
    using namespace GfxDeviceMetalCpp;
    // Set before the rest is built, so code called from this constructor can already reach the
    // device through GetCurrentMetalDevice.
    s_CurrentDevice = this;
    m_LastBegunFrame = 0;
    m_ScratchBuffers[0] = std::make_unique<MetalScratchBuffer>(0, kScratchChunkSize, 16, 4, kSharedStorage);
    m_ScratchBuffers[1] = std::make_unique<MetalScratchBuffer>(3, kScratchChunkSize, 1, 1, kPrivateStorage);
    m_HeapAllocator = std::make_unique<MetalHeapAllocator>();
    // Needs scratch buffer 0, so it follows the two allocations; the destructor undoes them in the
    // reverse order.
    m_Context.CreateConstantBuffers(*m_ScratchBuffers[0]);
    m_Textures.Attach(&m_Context);
    SetDynamicVBOFactory(&MakeDynamicVBO);
    GetStereoSupport().Initialize(*this, this);
    const GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
    m_FrameTimingStats = hooks.getEnableFrameTimingStats != nullptr && hooks.getEnableFrameTimingStats();
    m_PreserveFramebufferAlpha = hooks.getPreserveFramebufferAlpha != nullptr && hooks.getPreserveFramebufferAlpha();
    // Full from the start: the capacity stays what the buffered frames were now.
    const int32_t frames = GetMaxBufferedFrames();
    // With 3 buffered frames the loop leaves 3 free slots, so the first three submissions go
    // through and a fourth has to wait for a completion.
    m_FrameSemaphore.SetMaximum(frames);
    for (int32_t i = 0; i < frames; ++i)
        m_FrameSemaphore.Signal(1);
    // The display's surfaces: its drawable texture goes into the colour one when a pass takes it.
    QuarnDisplaySurfaceMTL* display = GetMainMetalDisplay().GetSurfaceMTL();
    ExternalSurfaceSetup screen;
    screen.width = static_cast<uint16_t>(display != nullptr ? display->width : 0);
    screen.height = static_cast<uint16_t>(display != nullptr ? display->height : 0);
    SetupExternalSurface(*this, &m_BackBufferColorRecord, screen);
    // The same setup, with its size, serves the depth record; only the colour flag changes.
    // Without a display surface both records are 0 by 0.
    screen.color = false;
    SetupExternalSurface(*this, &m_BackBufferDepthRecord, screen);
    m_BackBufferColorRecord.displaySurface = display;
    SetBackBufferSurfaces(RenderSurfaceHandle(&m_BackBufferColorRecord), RenderSurfaceHandle(&m_BackBufferDepthRecord));
    // Either manager is a member of this device, so the destructor has to uninstall it before the
    // members go.
    if (m_FrameTimingStats)
        SetFrameTimingManager(&m_FrameTimingMetal);
    else
        SetFrameTimingManager(&m_FrameTiming);
    DispatchPluginDeviceEvent(kGfxRendererMetal, kGfxDevicePluginEventInitialize);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    NotifyShutdown();
    DispatchPluginDeviceEvent(kGfxRendererMetal, kGfxDevicePluginEventShutdown);
    // Completion handlers reach the frame semaphore: every frame in flight completes first.
    if (m_Context.GetRenderEncoder() != nullptr)
        m_Context.EndRenderPass();
    // Metal requires an encoder to be ended before its command buffer is committed, so both kinds
    // are closed ahead of the commit.
    m_Context.EndBlitEncoder();
    m_Context.Commit(MetalCommitWait::None);
    // The commit above does not wait; this does. Releasing buffers or states before it could pull
    // them from under running GPU work.
    MTLWaitForCompletionIdle();
    GetStereoSupport().SetImplementation(nullptr);
    DestroyInternalClearShader();
    SetDynamicVBOFactory(nullptr);
    if (auto* vbo = static_cast<DynamicVBOMetal*>(GetDynamicVBO()))
        vbo->ReleaseBuffers();
    for (RenderSurfaceHandle surface : {GetBackBufferColorSurface(), GetBackBufferDepthSurface()})
        if (surface.IsValid())
            ReleaseSurfaceTextures(*static_cast<RenderSurfaceMetal*>(surface.object));
    // The device's own buffers go before the scratch memory: their rings' chunks join the
    // deferred list that is emptied last.
    ReleaseDeviceResources();
    {
        std::lock_guard<std::mutex> lock(GfxDeviceMetalCpp::s_StateCacheMutex);
        m_DepthStencilStates.Reset();
    }
    m_VertexDeclarations.DestroyAll();
    m_HeapAllocator.reset();
    m_Context.DestroyConstantBuffers();
    m_ScratchBuffers[1].reset();
    m_ScratchBuffers[0].reset();
    // Comes after both scratch buffers are gone, so that chunks they deferred are emptied too.
    ReleaseDeferredScratchChunks(true);
    GfxDeviceMetalCpp::s_CurrentDevice = nullptr;
    SetFrameTimingManager(nullptr);
    GetMainMetalDisplay().DestroyRendering();
    MTLRelease(GetMetalGlobals().device);
}

GfxDevice* CreateGfxDeviceMetal(int32_t)
{
    LoadMetalClasses();
    MetalGlobals& globals = GetMetalGlobals();
    MTLRelease(globals.device);
    globals.device = MTLCreateSystemDefaultDevice();
    // Without a Metal device creation stops here, before the plugin interface, capabilities or
    // display are touched.
    if (globals.device == nullptr)
        return nullptr;
    RegisterMetalPluginInterface();
    InitMetalGraphicsCaps(GetGraphicsCaps(), *globals.device);
    // The platform's start-up makes the main display's Metal surface before the device.
    GetMainMetalDisplay().InitRendering(*globals.device);
    return QUARN_NEW_ARGS(GfxDeviceMetal, kMemGfxDevice, kMemGfxDevice);
}

bool HasMetalSystemDevice()
{
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    const bool exists = device != nullptr;
    MTLRelease(device);
    return exists;
}

GfxDeviceMetal* GetMetalGfxDevice()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    // The renderer check comes first, so another renderer's device gives null without a cast.
    return device != nullptr && device->GetRenderer() == kGfxRendererMetal ? dynamic_cast<GfxDeviceMetal*>(device)
                                                                           : nullptr;
}

GfxDeviceMetal* GetCurrentMetalDevice()
{
    // Unlike GetMetalGfxDevice this is also set during construction and most of destruction, when
    // parts of the device may not exist.
    return GfxDeviceMetalCpp::s_CurrentDevice;
}
