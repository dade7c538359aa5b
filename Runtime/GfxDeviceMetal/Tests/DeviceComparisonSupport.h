#pragma once
// The comparison the Metal tests make against the OpenGL ES device: one script of device calls run
// on the OpenGL ES device on Mesa, through the logging table, and on the Metal device over the
// stand-in, reading its command buffers' records; both reduced to one neutral list of passes
// (Runtime/GfxDeviceMetal/DeviceCallList.h).
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/SetupPlatformGLESContext.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDeviceMetal/DeviceCallList.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"

#include <GLES3/gl32.h>

#include <functional>

namespace DeviceComparison
{
// What a script asks of the device under comparison.
class ComparedDevice
{
public:
    virtual ~ComparedDevice() = default;
    virtual GfxDevice& Device() = 0;
    // "A", "B": 64 x 64 and 32 x 16 colour surfaces; "D": a 64 x 64 depth surface.
    virtual RenderSurfaceBase* Surface(const char* name) = 0;
    // A draw as far as targets go: the device prepares it and the comparison marks it.
    virtual void Draw() = 0;

    void Target(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint8_t colorLoad = kLoadActionLoad,
                uint8_t colorStore = kStoreActionStore, uint8_t depthLoad = kLoadActionLoad,
                uint8_t depthStore = kStoreActionStore)
    {
        Device().SetRenderTargets(OneTargetSetup(color, depth, colorLoad, colorStore, depthLoad, depthStore));
    }
    void Screen() { Target(Device().GetBackBufferColorSurface().object, Device().GetBackBufferDepthSurface().object); }
};
using Script = std::function<void(ComparedDevice&)>;

} // namespace DeviceComparison
