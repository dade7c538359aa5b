/*
 * Keeps one process-wide Metal device, made on the first request and shared by later ones, and
 * reaches the main display's command queues through it.
 */
#include "Runtime/GfxDeviceMetal/MetalPlatformObjects.h"

#include "StandIns/Metal/MetalDisplay.h"

namespace MetalPlatformObjectsCpp
{
MTLDevice* s_Device = nullptr;
} // namespace MetalPlatformObjectsCpp

void* KeepMetalSystemDevice()
{
    // A null result is not remembered as a failure: the next call asks the system again.
    if (MetalPlatformObjectsCpp::s_Device == nullptr)
        MetalPlatformObjectsCpp::s_Device = MTLCreateSystemDefaultDevice();
    return MetalPlatformObjectsCpp::s_Device;
}

void* GetMainMetalDisplayQueue(bool drawables)
{
    MTLDevice* device = static_cast<MTLDevice*>(KeepMetalSystemDevice());
    if (device == nullptr)
        return nullptr;
    MetalDisplay& display = GetMainMetalDisplay();
    display.InitRendering(*device);
    const QuarnDisplaySurfaceMTL* surface = display.GetSurfaceMTL();
    if (surface == nullptr)
        return nullptr;
    return drawables ? surface->drawableCommandQueue : surface->commandQueue;
}

void ReleaseMetalPlatformObjects()
{
    // The display's surface was made over the device, so it goes first.
    GetMainMetalDisplay().DestroyRendering();
    if (MetalPlatformObjectsCpp::s_Device != nullptr)
        MetalPlatformObjectsCpp::s_Device->release();
    // Cleared so that a later request makes a new device.
    MetalPlatformObjectsCpp::s_Device = nullptr;
}
