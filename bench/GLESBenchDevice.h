#pragma once
// The OpenGL ES benchmarks' API layer: probed at ES 3.0 on the context current on the calling
// thread, with its default state issued.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

struct GLESBenchDevice
{
    ApiGLES api;
    GraphicsCaps caps;
    GraphicsCapsGLES capsGLES;
    GLContextLevel level = kGfxLevelES3;

    GLESBenchDevice()
    {
        InitGraphicsCapsGLES(api, caps, capsGLES, level);
        api.ResetState({0, GetCurrentContextHandle()}, {0, GetCurrentContextHandle()});
    }
};
