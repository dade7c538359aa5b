#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "StandIns/Metal/Metal.h"

namespace GfxDeviceMetalCpp
{
GfxDeviceMetal* s_CurrentDevice = nullptr;
} // namespace GfxDeviceMetalCpp

GfxDeviceMetal::GfxDeviceMetal(MemLabelId label) : GfxDeviceMetalBase(label)
{
    GfxDeviceMetalCpp::s_CurrentDevice = this;
    m_LastBegunFrame = 0;
    const GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
    m_FrameTimingStats = hooks.getEnableFrameTimingStats != nullptr && hooks.getEnableFrameTimingStats();
    m_PreserveFramebufferAlpha = hooks.getPreserveFramebufferAlpha != nullptr && hooks.getPreserveFramebufferAlpha();
    // Full from the start: the capacity stays what the buffered frames were now.
    const int32_t frames = GetMaxBufferedFrames();
    m_FrameSemaphore.SetMaximum(frames);
    for (int32_t i = 0; i < frames; ++i)
        m_FrameSemaphore.Signal(1);
    m_BackBufferColorRecord.colorSurface = 1;
    m_BackBufferColorRecord.samples = 1;
    m_BackBufferDepthRecord.samples = 1;
    SetBackBufferSurfaces(RenderSurfaceHandle(&m_BackBufferColorRecord), RenderSurfaceHandle(&m_BackBufferDepthRecord));
    SetFrameTimingManager(&m_FrameTiming);
    DispatchPluginDeviceEvent(kGfxRendererMetal, kGfxDevicePluginEventInitialize);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    NotifyShutdown();
    DispatchPluginDeviceEvent(kGfxRendererMetal, kGfxDevicePluginEventShutdown);
    ReleaseDeviceResources();
    GfxDeviceMetalCpp::s_CurrentDevice = nullptr;
    SetFrameTimingManager(nullptr);
    MTLRelease(GetMetalGlobals().device);
}

GfxDevice* CreateGfxDeviceMetal(int32_t)
{
    LoadMetalClasses();
    MetalGlobals& globals = GetMetalGlobals();
    MTLRelease(globals.device);
    globals.device = MTLCreateSystemDefaultDevice();
    if (globals.device == nullptr)
        return nullptr;
    RegisterMetalPluginInterface();
    InitMetalGraphicsCaps(GetGraphicsCaps(), *globals.device);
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
    return device != nullptr && device->GetRenderer() == kGfxRendererMetal ? dynamic_cast<GfxDeviceMetal*>(device)
                                                                           : nullptr;
}

GfxDeviceMetal* GetCurrentMetalDevice()
{
    return GfxDeviceMetalCpp::s_CurrentDevice;
}
