#pragma once
// The OpenGL ES benchmarks' API layer: probed at ES 3.0 on the context current on the calling
// thread, with its default state issued.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Startup/EngineStartup.h"
#include "StandIns/GLES/GLESContext.h"
#include "bench/MedianTime.h"

#include <cstdio>
#include <vector>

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

// The benchmarks of the program on a current ES 3 context, with the API layer probed on it and
// published (gApiGLES) while they run, in interleaved repetitions, or with `--check-goals` its goals
// (RunBenchmarksOrGoals); 1 when no context can be made.
inline int RunGLESBenchmarks(int argc, char** argv, const char* program, GLESBenchDevice*& device,
                             const std::vector<BenchmarkGoal>& goals)
{
    RunStartup(StartupStage::Static);
    GLESContext* context = GLESContext::Create(3);
    if (context == nullptr || !GLESContext::SetCurrentContext(context))
    {
        fprintf(stderr, "%s: no OpenGL ES 3 context could be made\n", program);
        return 1;
    }
    int result = 0;
    {
        GLESBenchDevice probed;
        device = &probed;
        gApiGLES = &probed.api;
        result = RunBenchmarksOrGoals(argc, argv, goals, 5);
        gApiGLES = nullptr;
        device = nullptr;
    }
    GLESContext::SetCurrentContext(nullptr);
    GLESContext::Release(context);
    return result;
}
