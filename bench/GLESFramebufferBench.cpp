// A frame that switches between 8 render textures 100 times, each with a colour clear, through the
// OpenGL ES device's framebuffer state (SetRenderTarget, then Clear, which applies the pending
// target: cached framebuffer lookup, bind, viewport, scissor and the clear) against raw GL binding 8
// prebuilt framebuffers with the same viewport and clears, on the same real context (the GL
// stand-in: Mesa's llvmpipe). Goal: at most 1.3 times the raw frame. Interleaved repetitions,
// medians. Each benchmark reads the last target back after its timing and checks the clear colour.
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/FrameBufferGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfaceGLES.h"
#include "Startup/EngineStartup.h"
#include "StandIns/GLES/GLESContext.h"
#include "bench/CheckResult.h"
#include "bench/GLESBenchDevice.h"
#include "bench/InterleavedRepetitions.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int kTargets = 8;
constexpr int kSwitches = 100;
constexpr int kSize = 64;
constexpr int kFormatRGBA8 = 8;
constexpr uint32_t kFirstTextureID = 900;
const float kColour[4] = {0.0f, 1.0f, 0.0f, 1.0f};

GLESBenchDevice* s_Device = nullptr;

// The pixel at the centre of the bound draw framebuffer is the clear colour.
bool HoldsClearColour(GLuint framebuffer)
{
    uint8_t pixel[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    s_Device->api.ResetState({0, GetCurrentContextHandle()}, {0, GetCurrentContextHandle()});
    return pixel[0] == 0 && pixel[1] == 255 && pixel[2] == 0 &&
           s_Device->api.CheckErrors("GLESFramebufferBench", __FILE__, __LINE__);
}

void BM_FramebufferStateFrame(benchmark::State& state)
{
    ApiGLES& api = s_Device->api;
    std::vector<RenderSurfaceGLES> surfaces(kTargets);
    std::vector<RenderTargetSetup> setups(kTargets);
    for (int i = 0; i < kTargets; ++i)
    {
        RenderSurfaceGLES& surface = surfaces[i];
        surface = RenderSurfaceGLES{};
        surface.textureID = TextureID(kFirstTextureID + static_cast<uint32_t>(i));
        surface.width = surface.scaledWidth = kSize;
        surface.height = surface.scaledHeight = kSize;
        surface.depth = 1;
        surface.samples = 1;
        surface.dim = kTexDim2D;
        surface.colorSurface = 1;
        surface.graphicsFormat = kFormatRGBA8;
        InitSurfaceGLES(api, surface);
        CreateSurfaceStorage(api, surface, true);
        MakeRenderTargetSetup(setups[i], &surface, nullptr);
    }
    // The back buffer a device gives its state at start-up: the context's own framebuffer. Without it
    // the state would make an object with nothing attached for the back-buffer set bound at the end.
    FramebufferStateGLES framebuffers(api);
    framebuffers.SetupDefaultFramebuffer(nullptr, nullptr, {0, GetCurrentContextHandle()});
    for (auto _ : state)
    {
        for (int i = 0; i < kSwitches; ++i)
        {
            framebuffers.SetRenderTarget(setups[i % kTargets]);
            framebuffers.Clear(kClearColorGLES, kColour, 0, 1.0f);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSwitches);
    CheckResult(HoldsClearColour(framebuffers.GetBoundFramebuffer().name),
                "the framebuffer state's last target does not hold the clear colour");
    framebuffers.SetRenderTarget(framebuffers.GetBackBufferSet());
    framebuffers.ApplyPending(true);
    for (RenderSurfaceGLES& surface : surfaces)
        framebuffers.DestroySurface(&surface, nullptr);
}
BENCHMARK(BM_FramebufferStateFrame);

void BM_RawFramebufferFrame(benchmark::State& state)
{
    GLuint textures[kTargets];
    GLuint framebuffers[kTargets];
    glGenTextures(kTargets, textures);
    glGenFramebuffers(kTargets, framebuffers);
    for (int i = 0; i < kTargets; ++i)
    {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSize, kSize);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[i]);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[i], 0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    for (auto _ : state)
    {
        for (int i = 0; i < kSwitches; ++i)
        {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[i % kTargets]);
            glViewport(0, 0, kSize, kSize);
            glScissor(0, 0, kSize, kSize);
            glClearColor(kColour[0], kColour[1], kColour[2], kColour[3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSwitches);
    CheckResult(HoldsClearColour(framebuffers[(kSwitches - 1) % kTargets]),
                "a raw framebuffer does not hold the clear colour");
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteFramebuffers(kTargets, framebuffers);
    glDeleteTextures(kTargets, textures);
}
BENCHMARK(BM_RawFramebufferFrame);
} // namespace

int main(int argc, char** argv)
{
    return RunGLESBenchmarks(argc, argv, "GLESFramebufferBench", s_Device,
                             {{"BM_FramebufferStateFrame", "BM_RawFramebufferFrame", 1.3}});
}
