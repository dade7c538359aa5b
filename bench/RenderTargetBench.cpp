// 10,000 alternations between two 64 x 64 RGBA8 render textures, each made active and cleared to a
// colour: through RenderTexture::SetActive and BlitToCurrentTarget on the OpenGL ES device (the GL
// stand-in's context, Mesa's llvmpipe), against the same framebuffer binds, viewport and clears by
// direct OpenGL ES calls on two prebuilt framebuffers of the same context. Goal: at most 1.5 times
// the direct calls. Interleaved repetitions, medians; `--check-goals` times the two in turn and exits
// 1 when the goal is missed. After its timing each side reads its last target's clear colour back.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/GLESPlayerDevice.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <GLES3/gl32.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace
{
// Runs one long alternation loop through the engine and one through raw OpenGL ES, both switching
// between two targets built once in main and reused by every round. A round ends on target 1, and
// both read-back checks depend on that. The raw side works on the device's own context, so its
// set-up and its check end by invalidating the state the device keeps. The device has to exist
// before any texture or framebuffer is made, and it goes last.
constexpr int kSize = 64;
// An even count: the last index is 9999, and 9999 & 1 is 1, so a round finishes on target 1 and
// the next one starts on target 0 with a real switch.
constexpr int kAlternations = 10000;
// Channels of exactly 0 and 1 are stored as 0 and 255 in RGBA8, so the checks can compare bytes
// without a tolerance.
const ColorRGBAf kColour(0.0f, 1.0f, 0.0f, 1.0f);

GfxDeviceGLES* s_Device = nullptr;
RenderTexture* s_Textures[2] = {};
GLuint s_RawTextures[2] = {};
GLuint s_RawFramebuffers[2] = {};

// Needs the device's context to be current, so main calls it after the device is made.
void MakeRaw()
{
    glGenTextures(2, s_RawTextures);
    glGenFramebuffers(2, s_RawFramebuffers);
    for (int i = 0; i < 2; ++i)
    {
        glBindTexture(GL_TEXTURE_2D, s_RawTextures[i]);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSize, kSize);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s_RawFramebuffers[i]);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s_RawTextures[i], 0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The binds above did not go through the device, so what it remembers of the context may no
    // longer hold.
    s_Device->InvalidateState();
}

void DeleteRaw()
{
    glDeleteFramebuffers(2, s_RawFramebuffers);
    glDeleteTextures(2, s_RawTextures);
}

void EngineAlternations()
{
    for (int i = 0; i < kAlternations; ++i)
    {
        RenderTexture::SetActive(s_Textures[i & 1]);
        BlitToCurrentTarget(kGfxClearColor, kColour, 0, 1.0f);
    }
}

// A framebuffer bind leaves the viewport and clear colour alone, so after the first pass these two
// calls repeat values already set; they are part of the measured cost.
void DirectAlternations()
{
    for (int i = 0; i < kAlternations; ++i)
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s_RawFramebuffers[i & 1]);
        glViewport(0, 0, kSize, kSize);
        glClearColor(kColour.r, kColour.g, kColour.b, kColour.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

// The centre pixel of the active target, read through the device.
bool EngineTargetHoldsTheColour()
{
    uint8_t pixel[4] = {};
    ImageReference image;
    image.format = kTexFormatRGBA32;
    image.width = 1;
    image.height = 1;
    image.rowPitch = 4;
    image.data = pixel;
    // Reads the pixel at (32, 32). The buffer starts as zeros, so a read that writes nothing
    // cannot pass for green.
    const bool read = s_Device->ReadPixels(image, kSize / 2, kSize / 2, 1, 1, 0, 0);
    return read && RenderTexture::GetActive() == s_Textures[1] && pixel[0] == 0 && pixel[1] == 255 && pixel[2] == 0;
}

// Leaves both framebuffer bindings at 0, so it belongs after the timing and not between a clear
// and the engine's own check.
bool DirectTargetHoldsTheColour()
{
    uint8_t pixel[4] = {};
    // The alternations bind the draw target only, while glReadPixels takes from the read target,
    // which has to be bound here.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s_RawFramebuffers[1]);
    glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    s_Device->InvalidateState();
    return pixel[0] == 0 && pixel[1] == 255 && pixel[2] == 0;
}

void BM_RenderTargetAlternations(benchmark::State& state)
{
    for (auto _ : state)
        EngineAlternations();
    // One item is one switch with its clear, so the reported rate is per alternation and not per
    // round of 10,000.
    state.SetItemsProcessed(state.iterations() * kAlternations);
    CheckResult(EngineTargetHoldsTheColour(), "the last render texture does not hold its clear colour");
}
BENCHMARK(BM_RenderTargetAlternations)->Unit(benchmark::kMillisecond);

void BM_DirectFramebufferAlternations(benchmark::State& state)
{
    for (auto _ : state)
        DirectAlternations();
    state.SetItemsProcessed(state.iterations() * kAlternations);
    CheckResult(DirectTargetHoldsTheColour(), "the last direct framebuffer does not hold its clear colour");
}
BENCHMARK(BM_DirectFramebufferAlternations)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    const bool met = MeetsRatioGoals(
        {{"RenderTargetBench: 10000 alternations / the direct calls", 1.5, &EngineAlternations, &DirectAlternations}},
        1, kMinimumPairs);
    CheckResult(DirectTargetHoldsTheColour(), "direct framebuffer clear");
    // The direct check has just bound framebuffer 0, so one more engine round makes texture 1 the
    // active target again before it is read.
    EngineAlternations();
    CheckResult(EngineTargetHoldsTheColour(), "render texture clear");
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    s_Device = MakePlayerDeviceGLES("RenderTargetBench");
    if (s_Device == nullptr)
        return 1;
    for (RenderTexture*& texture : s_Textures)
    {
        texture = Object::Produce<RenderTexture>();
        texture->Reset();
        texture->SetWidth(kSize);
        texture->SetHeight(kSize);
        texture->SetDepthFormat(kRTDepthNone);
        // A failed creation ends the run with status 1 before anything is timed.
        if (!texture->Create())
        {
            fprintf(stderr, "RenderTargetBench: a render texture could not be made\n");
            return 1;
        }
    }
    MakeRaw();
    int result = 0;
    // Goal mode needs the flag as the sole argument; any other command line goes to the benchmark
    // runner.
    if (argc == 2 && strcmp(argv[1], "--check-goals") == 0)
        result = CheckGoals();
    else
        result = RunInterleavedRepetitions(argc, argv, 5);
    // Neither texture may still be the active target when it is destroyed.
    RenderTexture::SetActive(nullptr);
    for (RenderTexture*& texture : s_Textures)
    {
        DestroySingleObject(texture);
        texture = nullptr;
    }
    // These deletes are OpenGL ES calls, so they come before the device is destroyed.
    DeleteRaw();
    DestroyPlayerDeviceGLES(s_Device);
    return result;
}
