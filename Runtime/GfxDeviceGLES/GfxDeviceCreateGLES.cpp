/*
 * Turns a renderer number into a GL context level and returns a GfxDeviceGLES started at it, or
 * null after deleting a device whose Init failed.
 */
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"

GfxDevice* CreateGfxDeviceGLES(int32_t renderer)
{
    const GLContextLevel level = GetGLContextLevelForRenderer(renderer, GetSelectedGraphicsAPI());
    GfxDeviceGLES* device = QUARN_NEW_ARGS(GfxDeviceGLES, kMemGfxDevice, kMemGfxDevice);
    if (!device->Init(level))
    {
        QUARN_DELETE(device, kMemGfxDevice);
        return nullptr;
    }
    return device;
}
