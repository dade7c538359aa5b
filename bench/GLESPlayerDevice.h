#pragma once
// The OpenGL ES device of the benchmarks that measure engine objects on it: made as the player makes
// it, on a fresh main display, and set as the process's device.
#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "StandIns/GLES/GLESContext.h"
#include "StandIns/GLES/GLESDisplay.h"
#include "StandIns/GLES/RenderingAPISelection.h"

#include <cstdio>

// The device, or null after saying under the program's name why it cannot be made.
inline GfxDeviceGLES* MakePlayerDeviceGLES(const char* program)
{
    if (!GLESContext::IsPlatformAvailable())
    {
        fprintf(stderr, "%s: no OpenGL ES context can be made here\n", program);
        return nullptr;
    }
    GetMainDisplay().DestroyRendering();
    const RenderingAPI apis[] = {kRenderingAPIOpenGLES3};
    if (SelectRenderingAPI(apis, 1) != kRenderingAPIOpenGLES3)
    {
        fprintf(stderr, "%s: OpenGL ES 3 could not be chosen\n", program);
        return nullptr;
    }
    SetSelectedGraphicsAPI(kSelectedGraphicsAPIOpenGLES3);
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
    if (device == nullptr)
    {
        fprintf(stderr, "%s: the OpenGL ES device could not be made\n", program);
        return nullptr;
    }
    SetGfxDevice(device);
    return device;
}

inline void DestroyPlayerDeviceGLES(GfxDeviceGLES*& device)
{
    SetGfxDevice(nullptr);
    QUARN_DELETE(device, kMemGfxDevice);
    device = nullptr;
    GetMainDisplay().DestroyRendering();
}
