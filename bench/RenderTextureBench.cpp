// Creating and releasing a 1024 x 1024 RGBA8 render texture with a 24-bit depth buffer through the
// engine's RenderTexture on the OpenGL ES device (the GL stand-in's context, Mesa's llvmpipe),
// against the same colour texture, depth renderbuffer and framebuffer object made and deleted by
// direct OpenGL ES calls on the same context. Goal: at most 1.3 times the direct calls. Interleaved
// repetitions, medians; `--check-goals` times the two in turn and exits 1 when the goal is missed.
// After its timing each side makes one more, clears it and reads the clear colour back.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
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
// Times a full build and teardown of a colour and depth target, so no GL object is carried from
// one iteration to the next. The engine side keeps a single RenderTexture, configured once in
// main, and creates and releases its surfaces; the direct side makes a fresh set of GL names each
// time. The checks follow the timing: each builds one more target, clears it to green, reads the
// centre pixel and tears the target down, so neither needs anything the timed loops left behind.
constexpr int kSize = 1024;

GfxDeviceGLES* s_Device = nullptr;
RenderTexture* s_Texture = nullptr;

// Starts and ends with the texture released. Whether creation succeeds is tested by
// EngineTextureClears, outside the timing.
void CreateAndRelease()
{
    s_Texture->Create();
    s_Texture->Release();
}

// Holds bare GL names and has no destructor: a copy refers to the same objects, and one DeleteRaw
// call must end their life. A name of 0 means no object, and the GL delete calls ignore it.
struct RawTarget
{
    GLuint texture = 0;
    GLuint depth = 0;
    GLuint framebuffer = 0;
};

// Returns with the new framebuffer bound for both drawing and reading, which DirectTargetClears
// relies on to clear and read without a bind of its own.
RawTarget MakeRaw()
{
    RawTarget target;
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSize, kSize);
    // The filter and wrap modes matter for sampling only; the framebuffer is complete without
    // them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &target.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
    // The packed format holds 8 stencil bits beside the 24 depth bits, so one renderbuffer serves
    // the combined attachment point below.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    return target;
}

// The framebuffer is unbound and deleted first, so the renderbuffer and texture are no longer
// attached to anything when their turn comes. The names in the struct are not reset, so it must
// not be used afterwards.
void DeleteRaw(RawTarget& target)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &target.framebuffer);
    glDeleteRenderbuffers(1, &target.depth);
    glDeleteTextures(1, &target.texture);
}

void DirectCreateAndDelete()
{
    RawTarget target = MakeRaw();
    DeleteRaw(target);
}

// One more render texture, cleared through the device and read back through it.
bool EngineTextureClears()
{
    // On failure nothing has been bound yet, and the caller reports the missing colour.
    if (!s_Texture->Create())
        return false;
    RenderTargetSetup setup;
    setup.color[0] = s_Texture->GetColorSurface().object;
    setup.colorCount = 1;
    setup.depth = s_Texture->GetDepthSurface().object;
    s_Device->SetRenderTargets(setup);
    // Green is stored as exactly 0, 255, 0, which lets the comparison below be exact.
    s_Device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    uint8_t pixel[4] = {};
    ImageReference image;
    image.format = kTexFormatRGBA32;
    image.width = 1;
    image.height = 1;
    image.rowPitch = 4;
    image.data = pixel;
    const bool read = s_Device->ReadPixels(image, kSize / 2, kSize / 2, 1, 1, 0, 0);
    // Only after the read, since the pixels live in the texture's surface; it also puts the
    // texture back to the released state the timed step starts from.
    s_Texture->Release();
    return read && pixel[0] == 0 && pixel[1] == 255 && pixel[2] == 0;
}

bool DirectTargetClears()
{
    RawTarget target = MakeRaw();
    // Asked while the framebuffer from MakeRaw is still bound. The result is kept rather than
    // returned at once, so that DeleteRaw runs on every path.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, kSize, kSize);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    uint8_t pixel[4] = {};
    glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    DeleteRaw(target);
    // The binds, viewport and clear colour above bypassed the device, so its record of the context
    // is dropped before the engine uses it again.
    s_Device->InvalidateState();
    return complete && pixel[0] == 0 && pixel[1] == 255 && pixel[2] == 0;
}

void BM_RenderTextureCreateRelease(benchmark::State& state)
{
    for (auto _ : state)
        CreateAndRelease();
    state.SetItemsProcessed(state.iterations());
    CheckResult(EngineTextureClears(), "the render texture does not hold its clear colour");
}
BENCHMARK(BM_RenderTextureCreateRelease)->Unit(benchmark::kMicrosecond);

void BM_DirectFramebufferCreateDelete(benchmark::State& state)
{
    for (auto _ : state)
        DirectCreateAndDelete();
    // One item is one create and delete pair.
    state.SetItemsProcessed(state.iterations());
    CheckResult(DirectTargetClears(), "the direct framebuffer does not hold its clear colour");
}
BENCHMARK(BM_DirectFramebufferCreateDelete)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    const bool met = MeetsRatioGoals(
        {{"RenderTextureBench: create and release / the direct calls", 1.3, &CreateAndRelease, &DirectCreateAndDelete}},
        20, kMinimumPairs);
    CheckResult(EngineTextureClears(), "render texture clear");
    CheckResult(DirectTargetClears(), "direct framebuffer clear");
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    s_Device = MakePlayerDeviceGLES("RenderTextureBench");
    if (s_Device == nullptr)
        return 1;
    // Configured here but not created: size and depth format are set once, and every timed step
    // then creates from them.
    s_Texture = Object::Produce<RenderTexture>();
    s_Texture->Reset();
    s_Texture->SetWidth(kSize);
    s_Texture->SetHeight(kSize);
    s_Texture->SetDepthFormat(kRTDepth24);
    int result = 0;
    if (argc == 2 && strcmp(argv[1], "--check-goals") == 0)
        result = CheckGoals();
    else
        result = RunInterleavedRepetitions(argc, argv, 5);
    // The texture goes while the device that made its surfaces still exists.
    DestroySingleObject(s_Texture);
    s_Texture = nullptr;
    DestroyPlayerDeviceGLES(s_Device);
    return result;
}
