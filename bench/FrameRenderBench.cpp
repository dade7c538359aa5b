// One frame of the sample level as the player draws it with the bridge built and the vehicles on
// it (frame 600 of the README's run, as scripts/run saves built.png), 1280 x 720 on the OpenGL ES
// device (Mesa's llvmpipe): the player's rendering step (cameras, culling, the forward loop, the
// device) finished by a 4-pixel glReadPixels, against one raw GLES program drawing the same
// triangles with the same finish: the vertex data, matrices and colours taken once from the scene's
// mesh renderers, one draw per object, nearest first (the opaque sort's distance order). Goal: the
// engine at most 1.3 times the raw program. The player runs in this process up to that frame, its
// device on the main thread ("-force-gfx-direct"), and the repetitions (interleaved, medians) run
// inside its rendering step; both sides' whole frames are read back once and compared.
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
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Misc/PlayerRendering.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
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
// The two frames agree where every channel is within this, except at a few edge pixels.
constexpr int kChannelTolerance = 2;
constexpr double kEdgeShare = 0.002;

struct RawVertex
{
    float x, y, z;
    uint8_t r, g, b, a;
};

struct RawObject
{
    GLuint array = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei indexCount = 0;
    float clipFromObject[16];
    float color[4];
    float depth = 0.0f; // along the camera's view, for the order
};

constexpr const char* kVertexText = "#version 300 es\n"
                                    "uniform highp mat4 clipFromObject;\n"
                                    "in highp vec4 position;\n"
                                    "in mediump vec4 color;\n"
                                    "out mediump vec4 vColor;\n"
                                    "void main() { vColor = color; gl_Position = clipFromObject * position; }\n";
constexpr const char* kFragmentText = "#version 300 es\n"
                                      "uniform mediump vec4 tint;\n"
                                      "in mediump vec4 vColor;\n"
                                      "out mediump vec4 fragColor;\n"
                                      "void main() { fragColor = vColor * tint; }\n";

struct RawFrame
{
    GLuint program = 0;
    GLint clipFromObject = -1;
    GLint tint = -1;
    GLint framebuffer = 0;
    float sky[4] = {0, 0, 0, 1};
    std::vector<RawObject> objects;
};

RawFrame s_Raw;
PlayerLoopCallback s_RenderingStep = nullptr;
int s_Result = 1;
bool s_Measured = false;
int s_BenchArgc = 0;
int s_ReportOutput = STDOUT_FILENO; // the standard output as the program started
char** s_BenchArgv = nullptr;
uint8_t s_Finish[16];

GLuint CompileStage(GLenum stage, const char* text)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
    {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        std::fprintf(stderr, "FrameRenderBench: %s\n", log);
    }
    CheckResult(compiled == GL_TRUE, "the raw program's stage does not compile");
    return shader;
}

GLuint LinkRawProgram()
{
    const GLuint program = glCreateProgram();
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, kVertexText);
    const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, kFragmentText);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "color");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    CheckResult(linked == GL_TRUE, "the raw program does not link");
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

uint8_t ToByte(float value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// The scene's enabled mesh renderers of active objects, with the main camera's matrices, made once
// into GL buffers and per-object clip matrices.
void TakeSceneOnce()
{
    Camera* camera = FindMainCamera();
    CheckResult(camera != nullptr, "the level has no main camera");
    const ColorRGBAf sky = camera->GetBackgroundColor();
    s_Raw.sky[0] = sky.r;
    s_Raw.sky[1] = sky.g;
    s_Raw.sky[2] = sky.b;
    s_Raw.sky[3] = sky.a;
    const Matrix4x4f view = camera->GetWorldToCameraMatrix();
    const Matrix4x4f projection = camera->GetProjectionMatrix();
    const int32_t colorID = FastPropertyName::ToID("_Color");
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfType(MeshRenderer::GetTypeStatic(), found, true);
    for (Object* object : found)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(object);
        GameObject* go = renderer->GetRendererGameObject();
        if (!renderer->GetEnabled() || go == nullptr || !go->IsActive())
            continue;
        MeshFilter* filter = go->QueryComponent<MeshFilter>();
        Mesh* mesh = filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
        Material* material = renderer->GetMaterialCount() > 0 ? static_cast<Material*>(renderer->GetMaterial(0)) : nullptr;
        if (mesh == nullptr || material == nullptr || mesh->GetSubMeshCount() == 0)
            continue;
        const dynamic_array<Vector3f> positions = mesh->GetVertices();
        const dynamic_array<ColorRGBAf> colors = mesh->GetColors();
        const dynamic_array<uint32_t> indices = mesh->GetSubMeshIndices(0, true);
        std::vector<RawVertex> vertices;
        for (size_t i = 0; i < positions.size(); ++i)
        {
            const ColorRGBAf c = i < colors.size() ? colors[i] : ColorRGBAf(1, 1, 1, 1);
            vertices.push_back(
                RawVertex{positions[i].x, positions[i].y, positions[i].z, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)});
        }
        RawObject raw;
        const Matrix4x4f world = go->QueryTransform()->GetLocalToWorldMatrix();
        Matrix4x4f clip = projection;
        clip *= view;
        clip *= world;
        std::memcpy(raw.clipFromObject, &clip.Get(0, 0), sizeof(raw.clipFromObject));
        const ColorRGBAf tint = material->GetColor(colorID);
        raw.color[0] = tint.r;
        raw.color[1] = tint.g;
        raw.color[2] = tint.b;
        raw.color[3] = tint.a;
        Matrix4x4f eye = view;
        eye *= world;
        raw.depth = -eye.Get(2, 3);
        glGenVertexArrays(1, &raw.array);
        glBindVertexArray(raw.array);
        glGenBuffers(1, &raw.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, raw.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(RawVertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &raw.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, raw.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RawVertex), nullptr);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RawVertex), reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glBindVertexArray(0);
        raw.indexCount = static_cast<GLsizei>(indices.size());
        s_Raw.objects.push_back(raw);
    }
    std::stable_sort(s_Raw.objects.begin(), s_Raw.objects.end(),
                     [](const RawObject& a, const RawObject& b) { return a.depth < b.depth; });
    s_Raw.program = LinkRawProgram();
    s_Raw.clipFromObject = glGetUniformLocation(s_Raw.program, "clipFromObject");
    s_Raw.tint = glGetUniformLocation(s_Raw.program, "tint");
}

// Both sides read from the frame they drew, which waits for llvmpipe to finish drawing it.
void FinishWithFourPixels()
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(s_Raw.framebuffer));
    glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, s_Finish);
    benchmark::DoNotOptimize(s_Finish);
}

// The engine's frame: the player's rendering step. The raw side changed GL behind the device, so
// the device forgets the state it cached first (counted on the engine's side).
void EngineFrame()
{
    GetGfxDevice().InvalidateState();
    s_RenderingStep();
    FinishWithFourPixels();
}

void RawFrameDraw()
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s_Raw.framebuffer));
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(s_Raw.sky[0], s_Raw.sky[1], s_Raw.sky[2], s_Raw.sky[3]);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
    // Stencil with depth, as the camera's clear does: llvmpipe clears a packed depth-stencil buffer
    // whole only then.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glUseProgram(s_Raw.program);
    for (const RawObject& object : s_Raw.objects)
    {
        glUniformMatrix4fv(s_Raw.clipFromObject, 1, GL_FALSE, object.clipFromObject);
        glUniform4fv(s_Raw.tint, 1, object.color);
        glBindVertexArray(object.array);
        glDrawElements(GL_TRIANGLES, object.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    FinishWithFourPixels();
}

std::vector<uint8_t> ReadWholeFrame()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(s_Raw.framebuffer));
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Both sides draw the same picture: within the tolerance but for a few edge pixels, and not all sky.
void CheckFrames()
{
    // A colour neither side draws first, so that a frame the engine left undrawn shows.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s_Raw.framebuffer));
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EngineFrame();
    const std::vector<uint8_t> engine = ReadWholeFrame();
    RawFrameDraw();
    const std::vector<uint8_t> raw = ReadWholeFrame();
    size_t differing = 0;
    size_t drawn = 0;
    size_t magenta = 0;
    for (size_t i = 0; i < engine.size(); i += 4)
    {
        bool far = false;
        for (size_t c = 0; c < 3; ++c)
            far = far || std::abs(static_cast<int>(engine[i + c]) - static_cast<int>(raw[i + c])) > kChannelTolerance;
        differing += far ? 1 : 0;
        magenta += engine[i] == 255 && engine[i + 1] == 0 && engine[i + 2] == 255 ? 1 : 0;
        drawn += engine[i] != engine[0] || engine[i + 1] != engine[1] || engine[i + 2] != engine[2] ? 1 : 0;
    }
    const size_t pixels = engine.size() / 4;
    std::fprintf(stderr, "FrameRenderBench: %zu objects, %zu of %zu pixels differ, %zu not the corner's colour\n",
                 s_Raw.objects.size(), differing, pixels, drawn);
    CheckResult(magenta == 0, "the engine's step left pixels undrawn");
    CheckResult(!s_Raw.objects.empty(), "the scene has no mesh renderers");
    CheckResult(drawn > pixels / 100, "the engine's frame is one colour");
    CheckResult(static_cast<double>(differing) <= kEdgeShare * static_cast<double>(pixels),
                "the raw program's frame differs from the engine's");
}

int CheckGoals()
{
    CheckFrames();
    const MedianRatio result = MedianRatioByTurns([] { EngineFrame(); }, [] { RawFrameDraw(); }, 3, 7);
    const bool met = result.ratio <= kGoal;
    double load[1] = {0.0};
    getloadavg(load, 1);
    std::fprintf(stderr,
                 "FrameRenderBench: frame %lld, %zu objects, %.0f us per frame, %.2fx the raw program (goal %.1fx): "
                 "%s (load %.1f)\n",
                 static_cast<long long>(kBuiltFrame), s_Raw.objects.size(), result.subject, result.ratio, kGoal,
                 met ? "met" : "missed", load[0]);
    return met ? 0 : 1;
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
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s_Raw.framebuffer);
    TakeSceneOnce();
    const bool checkGoals = s_BenchArgc == 2 && std::strcmp(s_BenchArgv[1], "--check-goals") == 0;
    // The report has the standard output to itself while the repetitions run.
    std::fflush(stdout);
    dup2(s_ReportOutput, STDOUT_FILENO);
    s_Result = checkGoals ? CheckGoals() : RunInterleavedRepetitions(s_BenchArgc, s_BenchArgv, 5);
    std::fflush(stdout); // the report's stream shares the C stream's buffer
    dup2(STDERR_FILENO, STDOUT_FILENO);
    // The engine draws the frame once more, so that the run goes on from its own state.
    EngineFrame();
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
