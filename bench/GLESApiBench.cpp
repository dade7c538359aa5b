// State calls through ApiGLES against the raw GL calls on the same real context (the GL stand-in:
// Mesa's llvmpipe): a redundant enable of blending, which the API layer's cache answers without GL
// (goal: at most 0.3 times the raw call), and blending switched on and off, which goes through to GL
// every time (goal: at most 1.2 times the raw calls). Run with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 or more. Before timing, the
// program checks that both paths leave blending as asked and raise no GL error, and each benchmark
// checks the same of its calls after its timing; a failure fails the run.
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Startup/EngineStartup.h"
#include "StandIns/GLES/GLESContext.h"
#include "bench/CheckResult.h"
#include "bench/GLESBenchDevice.h"
#include "bench/MedianTime.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
constexpr int kCallsPerIteration = 1000;

using Device = GLESBenchDevice;

Device* s_Device = nullptr;

// After a benchmark's calls: GL's blend state is the last call's and no call raised a GL error.
void CheckBlending(bool on, const char* what)
{
    const bool asAsked = glIsEnabled(GL_BLEND) == (on ? GL_TRUE : GL_FALSE);
    CheckResult(s_Device->api.CheckErrors("GLESApiBench", __FILE__, __LINE__) && asAsked, what);
}

void BM_ApiRedundantEnable(benchmark::State& state)
{
    ApiGLES& api = s_Device->api;
    api.Enable(CapabilityGLES::Blend);
    for (auto _ : state)
    {
        for (int i = 0; i < kCallsPerIteration; ++i)
            api.Enable(CapabilityGLES::Blend);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    CheckBlending(true, "blending is off or GL raised an error after the API layer's enables");
}
BENCHMARK(BM_ApiRedundantEnable);

void BM_RawRedundantEnable(benchmark::State& state)
{
    glEnable(GL_BLEND);
    for (auto _ : state)
    {
        for (int i = 0; i < kCallsPerIteration; ++i)
            glEnable(GL_BLEND);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    CheckBlending(true, "blending is off or GL raised an error after the raw enables");
    // The raw calls bypass the cache: it must not think blending is still as it was.
    s_Device->api.ResetState({0, GetCurrentContextHandle()}, {0, GetCurrentContextHandle()});
}
BENCHMARK(BM_RawRedundantEnable);

void BM_ApiChangingEnable(benchmark::State& state)
{
    ApiGLES& api = s_Device->api;
    for (auto _ : state)
    {
        for (int i = 0; i < kCallsPerIteration / 2; ++i)
        {
            api.Enable(CapabilityGLES::Blend);
            api.Disable(CapabilityGLES::Blend);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    CheckBlending(false, "blending is on or GL raised an error after the API layer's enables and disables");
}
BENCHMARK(BM_ApiChangingEnable);

void BM_RawChangingEnable(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < kCallsPerIteration / 2; ++i)
        {
            glEnable(GL_BLEND);
            glDisable(GL_BLEND);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    CheckBlending(false, "blending is on or GL raised an error after the raw enables and disables");
    s_Device->api.ResetState({0, GetCurrentContextHandle()}, {0, GetCurrentContextHandle()});
}
BENCHMARK(BM_RawChangingEnable);

bool BothPathsSetBlending()
{
    ApiGLES& api = s_Device->api;
    api.Enable(CapabilityGLES::Blend);
    api.Enable(CapabilityGLES::Blend);
    const bool apiOn = glIsEnabled(GL_BLEND) == GL_TRUE;
    api.Disable(CapabilityGLES::Blend);
    const bool apiOff = glIsEnabled(GL_BLEND) == GL_FALSE;
    glEnable(GL_BLEND);
    const bool rawOn = glIsEnabled(GL_BLEND) == GL_TRUE;
    glDisable(GL_BLEND);
    api.ResetState({0, GetCurrentContextHandle()}, {0, GetCurrentContextHandle()});
    return apiOn && apiOff && rawOn && api.CheckErrors("GLESApiBench", __FILE__, __LINE__);
}
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    GLESContext* context = GLESContext::Create(3);
    if (context == nullptr || !GLESContext::SetCurrentContext(context))
    {
        fprintf(stderr, "GLESApiBench: no OpenGL ES 3 context could be made\n");
        return 1;
    }
    Device device;
    s_Device = &device;
    CheckResult(BothPathsSetBlending(), "the API layer and raw GL disagree on the blend state");
    const int result = RunBenchmarksOrGoals(argc, argv,
                                            {{"BM_ApiRedundantEnable", "BM_RawRedundantEnable", 0.3},
                                             {"BM_ApiChangingEnable", "BM_RawChangingEnable", 1.2}});
    s_Device = nullptr;
    GLESContext::SetCurrentContext(nullptr);
    GLESContext::Release(context);
    return result;
}
