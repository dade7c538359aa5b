#pragma once
// The OpenGL ES device's blend state: the description with what setting it needs worked out once,
// when the device makes the state (whether it blends at all, each render target's GL factors), so
// a change between two states compares and sends from these records. One per distinct description,
// made by GfxDeviceGLES::CreateBlendState and kept until the device goes.
//
// Threads: the thread that owns the device.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

struct BlendStateGLES : DeviceBlendState
{
    bool resolved = false;
    bool blends = false; // any target other than one, zero and add, or separate targets
    // Source, destination, source alpha and destination alpha, per render target.
    uint32_t factors[kMaxSupportedRenderTargets][4] = {};
};
