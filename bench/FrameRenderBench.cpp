// One frame of the sample level as the player draws it with the bridge built and the vehicles on
// it (frame 600 of the README's run, as scripts/run saves built.png), 1280 x 720 on the OpenGL ES
// device (Mesa's llvmpipe): the player's rendering step (cameras, culling, the forward loop, the
// device) finished by a 4-pixel glReadPixels, against raw GLES calls drawing the same frame with the
// same finish (bench/RawSampleFrame.h: the camera's clear to the sky colour, the unlit objects'
// vertex colours and the ground lit per pixel by the level's light over the flat ambient, the data
// taken once from the scene, one draw per object, nearest first). Goal: the
// engine at most 1.3 times the raw program. The player runs in this process up to that frame, its
// device on the main thread ("-force-gfx-direct"), and the repetitions (interleaved, medians) run
// inside its rendering step; both sides' whole frames are read back once and compared. The raw program
// draws the level's world only: the arrival effect's particle renderers and the canvases (the level's
// buttons) are switched off for the compared and timed frames; a second figure, with no goal, is the
// engine's frame with the effect over the same frame without it.
// `--check-goals` times both by turns and answers the goal as the exit status. LP_NUM_THREADS is
// fixed (4 unless set) so both sides draw with the same llvmpipe threads.
//   QUARN_BENCH_BUILD_SCRIPT: the build script (SampleGame/Data/bridge.txt of the source by default)
#include "Classes/PlayerRun.h"
#include "Classes/PlayerShell.h"
#include "Classes/QuarnAppController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESRawDrawing.h"
#include "Runtime/Misc/PlayerRendering.h"
#include "bench/CheckResult.h"
#include "bench/RawSampleFrame.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/LevelOverlays.h"
#include "bench/MedianTime.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

// The build names the source tree and the player's folder; a compile of this file on its own (the
// header check) takes the current folder for both.
#ifndef QUARN_BENCH_SOURCE_DIR
#define QUARN_BENCH_SOURCE_DIR "."
#endif
#ifndef QUARN_BENCH_PLAYER_DIR
#define QUARN_BENCH_PLAYER_DIR "."
#endif

namespace FrameRenderBench
{
constexpr int64_t kBuiltFrame = 600;
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr double kGoal = 1.3;

struct RawFrame
{
    GLint framebuffer = 0;
    RawSampleFrame scene;
};

RawFrame* s_Raw = nullptr;
LevelOverlays s_Overlays;
PlayerLoopCallback s_RenderingStep = nullptr;
int s_Result = 1;
bool s_Measured = false;
int s_BenchArgc = 0;
int s_ReportOutput = STDOUT_FILENO; // the standard output as the program started
char** s_BenchArgv = nullptr;
uint8_t s_Finish[16];

// The scene, taken once into the raw program's buffers and matrices.
void TakeSceneOnce()
{
    CheckResult(s_Raw->scene.Take(), "the level has no main camera, or a raw program does not link");
}

// Both sides read from the frame they drew, which waits for llvmpipe to finish drawing it.
void FinishWithFourPixels()
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(s_Raw->framebuffer));
    glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, s_Finish);
    benchmark::DoNotOptimize(s_Finish);
}

// The engine's frame: the player's rendering step and the device's end of frame, as the player's
// present step ends it (without it the device's buffer pool never sees a frame finish, and every
// frame's dynamic batch takes fresh buffer storage). The raw side changed GL behind the device, so
// the device forgets the state it cached first (counted on the engine's side).
void EngineFrame()
{
    GfxDevice& device = GetGfxDevice();
    device.InvalidateState();
    s_RenderingStep();
    FinishWithFourPixels();
    if (device.IsInsideFrame())
        device.EndFrame();
}

void RawFrameDraw()
{
    s_Raw->scene.Draw(static_cast<GLuint>(s_Raw->framebuffer), kWidth, kHeight);
    FinishWithFourPixels();
}

std::vector<uint8_t> ReadWholeFrame()
{
    return RawMeshSceneGLES::ReadFrame(static_cast<GLuint>(s_Raw->framebuffer), kWidth, kHeight);
}

// Both sides draw the same picture: within the tolerance but for a few edge pixels, and not all sky.
void CheckFrames()
{
    // A colour neither side draws first, so that a frame the engine left undrawn shows.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s_Raw->framebuffer));
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EngineFrame();
    const std::vector<uint8_t> engine = ReadWholeFrame();
    RawFrameDraw();
    const std::vector<uint8_t> raw = ReadWholeFrame();
    const size_t differing = RawMeshSceneGLES::CountFarPixels(engine, raw, 4);
    size_t drawn = 0;
    size_t magenta = 0;
    for (size_t i = 0; i < engine.size(); i += 4)
    {
        magenta += engine[i] == 255 && engine[i + 1] == 0 && engine[i + 2] == 255 ? 1 : 0;
        drawn += engine[i] != engine[0] || engine[i + 1] != engine[1] || engine[i + 2] != engine[2] ? 1 : 0;
    }
    const size_t pixels = engine.size() / 4;
    std::fprintf(stderr, "FrameRenderBench: %zu objects (%zu lit), %zu of %zu pixels differ, %zu not the corner's colour\n",
                 s_Raw->scene.ObjectCount(), s_Raw->scene.LitCount(), differing, pixels, drawn);
    CheckResult(magenta == 0, "the engine's step left pixels undrawn");
    CheckResult(s_Raw->scene.ObjectCount() > 0, "the scene has no mesh renderers");
    CheckResult(s_Raw->scene.LitCount() > 0, "the scene has no lit renderer");
    CheckResult(drawn > pixels / 100, "the engine's frame is one colour");
    CheckResult(RawMeshSceneGLES::FramesAgree(differing, pixels), "the raw program's frame differs from the engine's");
}

// The first frames of each side pay once for what llvmpipe makes on first use (its shader variants and
// the state they are compiled for, about 0.6 s on the first side drawn): both sides draw these before
// any timing, so that neither side's first repetition holds them.
constexpr int kWarmFrames = 3;

void WarmBothSides()
{
    for (int frame = 0; frame < kWarmFrames; ++frame)
    {
        EngineFrame();
        RawFrameDraw();
    }
}

int CheckGoals()
{
    CheckFrames();
    const std::string name = "FrameRenderBench: frame " + std::to_string(kBuiltFrame) + ", " +
                             std::to_string(s_Raw->scene.ObjectCount()) + " objects / the raw program";
    const std::string effect = "FrameRenderBench: frame " + std::to_string(kBuiltFrame) + " with the arrival effect (" +
                               std::to_string(s_Overlays.EffectCount()) + " particle renderers) / without it";
    const bool met = MeetsRatioGoals({{name, kGoal, [] { EngineFrame(); }, [] { RawFrameDraw(); }},
                                      {effect, kNoBound,
                                       [] {
                                           s_Overlays.ShowEffects(true);
                                           EngineFrame();
                                       },
                                       [] {
                                           s_Overlays.ShowEffects(false);
                                           EngineFrame();
                                       }}},
                                     3, kMinimumPairs);
    s_Overlays.ShowEffects(false);
    double load[1] = {0.0};
    getloadavg(load, 1);
    std::fprintf(stderr, "FrameRenderBench: load %.1f\n", load[0]);
    return met ? 0 : kGoalMissedStatus;
}

void BM_EngineFrame(benchmark::State& state)
{
    for (auto _ : state)
        EngineFrame();
    CheckFrames();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawGLESFrame(benchmark::State& state)
{
    for (auto _ : state)
        RawFrameDraw();
    CheckFrames();
}
BENCHMARK(BM_RawGLESFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Stands in the rendering step's slot: draws every frame, and at the built frame takes the scene
// and runs the measurement there, the level's objects as that frame left them.
void RenderAndMeasure()
{
    s_RenderingStep();
    if (s_Measured || GetPlayerRun().framesRun + 1 != kBuiltFrame)
        return;
    s_Measured = true;
    s_Raw = new RawFrame;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s_Raw->framebuffer);
    s_Overlays.Find();
    s_Overlays.Show(false);
    TakeSceneOnce();
    WarmBothSides();
    const bool checkGoals = s_BenchArgc == 2 && std::strcmp(s_BenchArgv[1], "--check-goals") == 0;
    // The report has the standard output to itself while the repetitions run.
    std::fflush(stdout);
    dup2(s_ReportOutput, STDOUT_FILENO);
    s_Result = checkGoals ? CheckGoals() : RunInterleavedRepetitions(s_BenchArgc, s_BenchArgv, 5);
    std::fflush(stdout); // the report's stream shares the C stream's buffer
    dup2(STDERR_FILENO, STDOUT_FILENO);
    // The engine draws the frame once more, so that the run goes on from its own state.
    s_Overlays.Show(true);
    EngineFrame();
    delete s_Raw;
    s_Raw = nullptr;
}

class BenchAppController : public QuarnAppController
{
public:
    explicit BenchAppController(const char* folder) : QuarnAppController(folder, PlayerShellCalls::Default()) {}
    // The rendering step is registered by now; the measurement takes its slot.
    void PreStartQuarn() override
    {
        PlayerLoopCallback& slot = GetPlayerLoopStepTable().callbacks[kPostLateUpdateFinishFrameRendering];
        s_RenderingStep = slot != nullptr ? slot : &PlayerFinishFrameRendering;
        slot = &RenderAndMeasure;
    }
};
} // namespace FrameRenderBench

int main(int argc, char** argv)
{
    using namespace FrameRenderBench;
    s_BenchArgc = argc;
    s_BenchArgv = argv;
    setenv("LP_NUM_THREADS", "4", 0);
    // The player's own lines go to the standard error, leaving the standard output to the report.
    s_ReportOutput = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    // The player's saves and preferences go to a folder of this run.
    char home[] = "/tmp/FrameRenderBench-XXXXXX";
    if (mkdtemp(home) == nullptr)
        return 1;
    setenv("XDG_DATA_HOME", home, 1);
    setenv("XDG_CACHE_HOME", home, 1);
    const char* script = getenv("QUARN_BENCH_BUILD_SCRIPT");
    std::string buildScript = script != nullptr && *script != '\0' ? script : QUARN_BENCH_SOURCE_DIR "/SampleGame/Data/bridge.txt";
    std::string frames = std::to_string(kBuiltFrame + 1);
    // The device draws on the main thread, where the raw side's GL context is current too.
    char* playerArgv[] = {argv[0], const_cast<char*>("-frames"), frames.data(), const_cast<char*>("-buildscript"),
                          buildScript.data(), const_cast<char*>("-force-gfx-direct"), nullptr};
    const int playerArgc = 6;
    const char* folder = QUARN_BENCH_PLAYER_DIR;
    InitPlayerRuntime(playerArgc, playerArgv, folder);
    BenchAppController controller(folder);
    const int status = RunApplicationMain(controller);
    std::error_code removeError;
    std::filesystem::remove_all(home, removeError);
    if (!s_Measured)
    {
        std::fprintf(stderr, "FrameRenderBench: the run ended before frame %lld (status %d)\n",
                     static_cast<long long>(kBuiltFrame), status);
        return 1;
    }
    return s_Result;
}
