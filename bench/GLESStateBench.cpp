// The OpenGL ES device's per-draw state path on the real context of the GL stand-in (Mesa's
// llvmpipe), each side against raw GL issuing exactly the calls that change:
// - 1,000 state-and-program changes (two blend states, two depth states and two GLSL programs by
//   turns, a new world matrix each time) through SetBlendState, SetDepthState, SetShadersWorker,
//   SetWorldMatrix and BeforeDrawCall, the draw left out; the peer issues the precomputed
//   glBlendFuncSeparate, glDepthFunc, glUseProgram and glUniformMatrix4fv. Goal: at most 1.5 times.
// - one 1024 x 1024 RGBA8 level uploaded through UploadTexture2D against raw glTexImage2D. Goal: at
//   most 1.1 times.
// Interleaved repetitions, medians; each side checks what GL holds after its timing.
// `--check-goals` times the sides by turns and exits 1 when a goal is missed.
#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "StandIns/GLES/GLESContext.h"
#include "StandIns/GLES/GLESDisplay.h"
#include "StandIns/GLES/RenderingAPISelection.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// An even count, so a run ends on index 999, which is odd: both sides finish on entry 1 of each
// pair, and the next run's first change, entry 0, is again a real change. HoldsLastChange expects
// the depth function of entry 1, so an odd count would break its check.
constexpr int kChanges = 1000;
constexpr int kTextureSize = 1024;
constexpr int32_t kProgramKindES30 = 4;
constexpr int32_t kFormatRGBA8 = 8;
// The device's own ID for its texture, not a GL name; DeviceTextureName asks the device for the
// name behind it.
constexpr uint32_t kDeviceTexture = 900;

// Builds one source for both stages, each under its own #ifdef. The #version line has to stay
// first. scale is pasted in as a GLSL literal and must be written as a float: GLSL ES does not
// convert int to float, so "1" would not compile where "1.0" does. The two scales make two
// distinct programs with the same uniform.
std::string ProgramText(const char* scale)
{
    return std::string("#version 300 es\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\n"
                       "in highp vec4 _glesVertex;\n"
                       "void main() { gl_Position = quarn_ObjectToWorld * _glesVertex * ") +
           scale + "; }\n#endif\n#ifdef FRAGMENT\nout highp vec4 fragColor;\n"
                   "void main() { fragColor = vec4(1.0); }\n#endif\n";
}

// The data both sides work from. Start fills it once, outside the timing; afterwards the device
// side goes through the engine's state objects and the raw side through the matching GL values,
// with the same programs, matrices and pixels. The other methods need a Start that returned true.
struct Bench
{
    GfxDeviceGLES* device = nullptr;
    GlslGpuProgramGLES* programs[2] = {};
    GpuProgramCreationRecord records[2];
    dynamic_array<uint8_t> values[2] = {dynamic_array<uint8_t>(kMemGfxDevice), dynamic_array<uint8_t>(kMemGfxDevice)};
    const DeviceBlendState* blends[2] = {};
    const DeviceDepthState* depths[2] = {};
    // Worked out in Start so that neither side's time includes building matrices.
    Matrix4x4f worlds[kChanges];
    // The peer's precomputed values.
    uint32_t glPrograms[2] = {};
    int32_t locations[2] = {};
    std::vector<uint8_t> pixels;
    uint32_t rawTexture = 0;

    // Returns false at the first step that fails. The device comes before the programs, and before
    // every direct GL call here, since those need a current context.
    bool Start()
    {
        GetMainDisplay().DestroyRendering();
        const RenderingAPI apis[] = {kRenderingAPIOpenGLES3};
        if (SelectRenderingAPI(apis, 1) != kRenderingAPIOpenGLES3)
            return false;
        SetSelectedGraphicsAPI(kSelectedGraphicsAPIOpenGLES3);
        InitializeBuiltinShaderParamNames();
        SetGfxPropertyNameResolver(&FastPropertyName::ToID);
        RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGlslGpuProgramGLES);
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        if (device == nullptr)
            return false;
        const char* scales[2] = {"1.0", "0.5"};
        for (int i = 0; i < 2; ++i)
        {
            const std::string text = ProgramText(scales[i]);
            dynamic_array<uint8_t> data(kMemTempAlloc);
            // The size leaves out the string's terminating zero; the memcpy below fills every byte
            // left uninitialized here.
            data.resize_uninitialized(text.size());
            std::memcpy(data.data(), text.data(), text.size());
            records[i].shaderName = "Bench";
            programs[i] = static_cast<GlslGpuProgramGLES*>(
                CreateGpuProgram(kGfxRendererOpenGLES3, GetGraphicsCaps(), kProgramKindES30, data, records[i]));
            if (programs[i] == nullptr || !programs[i]->IsSupported())
                return false;
            // The raw side uses the device's own linked program, so both sides switch between the
            // same GL objects and set the same uniform.
            glPrograms[i] = programs[i]->GetVariant(0).program;
            locations[i] = glGetUniformLocation(glPrograms[i], "quarn_ObjectToWorld");
            // No property values: the prepared buffer holds only its end markers.
            const uint32_t ends[] = {0xFFFF, 0, 0xFFFFFFFFu, 0, 0};
            // Five 32-bit words, 20 bytes.
            values[i].resize_uninitialized(sizeof(ends));
            std::memcpy(values[i].data(), ends, sizeof(ends));
        }
        // The order of the two blend states must match kDestinations in RawChanges. The
        // description is reused, so the second state differs from the first only in its
        // destination factors.
        BlendStateDesc blend;
        blend.renderTargets[0].srcBlend = blend.renderTargets[0].srcBlendAlpha = 5;
        blend.renderTargets[0].dstBlend = blend.renderTargets[0].dstBlendAlpha = 10;
        blends[0] = device->CreateBlendState(blend);
        blend.renderTargets[0].dstBlend = blend.renderTargets[0].dstBlendAlpha = 1;
        blends[1] = device->CreateBlendState(blend);
        // Less, then LessEqual: the same order as kDepthFunctions in RawChanges.
        DepthStateDesc depth;
        depth.depthFunc = CompareFunction::Less;
        depths[0] = device->CreateDepthState(depth);
        depth.depthFunc = CompareFunction::LessEqual;
        depths[1] = device->CreateDepthState(depth);
        // Each matrix has its own x translation, 0 to 999, so no change repeats the matrix before
        // it.
        for (int i = 0; i < kChanges; ++i)
            worlds[i].SetTranslate(Vector3f(static_cast<float>(i), 1.0f, 2.0f));
        pixels.resize(static_cast<size_t>(kTextureSize) * kTextureSize * 4);
        // The bytes run 0, 7, 14, 21 and so on, modulo 256. The first pixel is 0, 7, 14, 21 and
        // the last is 228, 235, 242, 249, so the two pixels HoldsPixels compares differ from each
        // other and from a zeroed texture.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7);
        glGenTextures(1, &rawTexture);
        return true;
    }

    void DeviceChanges()
    {
        for (int i = 0; i < kChanges; ++i)
        {
            // Alternates 0, 1, 0, 1, so blend, depth and program all differ from those of the
            // change before.
            const int k = i & 1;
            device->SetBlendState(blends[k]);
            device->SetDepthState(depths[k]);
            // Only the first stage slot is filled and the rest are null; the one program holds
            // both the vertex and the fragment stage.
            GpuProgram* stagePrograms[kShaderStageCount] = {programs[k]};
            const GpuProgramParameters* stageParams[kShaderStageCount] = {records[k].params};
            const uint8_t* stageValues[kShaderStageCount] = {values[k].data()};
            device->SetShadersWorker(stagePrograms, stageParams, stageValues);
            device->SetWorldMatrix(worlds[i]);
            device->BeforeDrawCall();
        }
    }

    // Exactly what changes between the device's draws, from values worked out beforehand.
    void RawChanges()
    {
        // Indexed like blends and depths, so change i asks GL for the same state on both sides.
        static const uint32_t kDestinations[2] = {GL_ONE_MINUS_SRC_ALPHA, GL_ONE};
        static const uint32_t kDepthFunctions[2] = {GL_LESS, GL_LEQUAL};
        for (int i = 0; i < kChanges; ++i)
        {
            const int k = i & 1;
            glBlendFuncSeparate(GL_SRC_ALPHA, kDestinations[k], GL_SRC_ALPHA, kDestinations[k]);
            glDepthFunc(kDepthFunctions[k]);
            glUseProgram(glPrograms[k]);
            // glUniformMatrix4fv writes to the program in use, so it has to follow glUseProgram.
            glUniformMatrix4fv(locations[k], 1, GL_FALSE, worlds[i].m_Data);
        }
    }

    void DeviceUpload()
    {
        device->UploadTexture2D(TextureID(kDeviceTexture), kTexDim2D, pixels.data(), static_cast<uint32_t>(pixels.size()),
                                kTextureSize, kTextureSize, kFormatRGBA8, 1, 0, 0);
    }

    void RawUpload()
    {
        // This binding goes past the device, so callers must call InvalidateState before the
        // device is used again.
        glBindTexture(GL_TEXTURE_2D, rawTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

    // The last world matrix and program of a run are what GL holds.
    bool HoldsLastChange()
    {
        // 999 & 1 is 1, so the last change used program 1 and LessEqual.
        const int k = (kChanges - 1) & 1;
        int32_t current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        float world[16] = {};
        // Uniform values belong to their program: program 1 holds worlds[999], while program 0
        // still holds worlds[998].
        glGetUniformfv(glPrograms[k], locations[k], world);
        int32_t depthFunction = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
        // The matrix is passed through without arithmetic, so a byte comparison is exact.
        return static_cast<uint32_t>(current) == glPrograms[k] &&
               std::memcmp(world, worlds[kChanges - 1].m_Data, sizeof(world)) == 0 && depthFunction == GL_LEQUAL;
    }

    // The first and last pixels of a texture's level 0 are the uploaded ones.
    bool HoldsPixels(uint32_t texture)
    {
        uint32_t framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        // Binds both the read and the draw target, so the attachment below is also what
        // glReadPixels reads.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        uint8_t first[4] = {};
        uint8_t last[4] = {};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, first);
        // Texel (1023, 1023) is the last four bytes of pixels, as row 0 of the upload is row 0 of
        // the texture.
        glReadPixels(kTextureSize - 1, kTextureSize - 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, last);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        // The framebuffer was bound and unbound behind the device's cached state.
        device->InvalidateState();
        return std::memcmp(first, pixels.data(), 4) == 0 && std::memcmp(last, pixels.data() + pixels.size() - 4, 4) == 0;
    }

    uint32_t DeviceTextureName()
    {
        // The pointer carries the GL name as its value; it goes through uintptr_t because a 64-bit
        // pointer cannot be cast straight to 32 bits.
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(device->GetNativeTexturePointer(TextureID(kDeviceTexture))));
    }
};

// Benchmark functions receive only their State, so main lends them its local Bench through this
// pointer while they run.
Bench* s_Bench = nullptr;

void BM_DeviceStateAndProgramChanges(benchmark::State& state)
{
    Bench& bench = *s_Bench;
    for (auto _ : state)
        bench.DeviceChanges();
    state.SetItemsProcessed(state.iterations() * kChanges);
    CheckResult(bench.HoldsLastChange(), "the device's last change is not what GL holds");
}
BENCHMARK(BM_DeviceStateAndProgramChanges)->Unit(benchmark::kMicrosecond);

void BM_RawStateAndProgramChanges(benchmark::State& state)
{
    Bench& bench = *s_Bench;
    for (auto _ : state)
        bench.RawChanges();
    state.SetItemsProcessed(state.iterations() * kChanges);
    CheckResult(bench.HoldsLastChange(), "the raw side's last change is not what GL holds");
}
BENCHMARK(BM_RawStateAndProgramChanges)->Unit(benchmark::kMicrosecond);

void BM_DeviceTextureUpload(benchmark::State& state)
{
    Bench& bench = *s_Bench;
    for (auto _ : state)
        bench.DeviceUpload();
    // Runs after the timed loop: the wait for outstanding GL work is not part of the measured
    // time.
    glFinish();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bench.pixels.size()));
    CheckResult(bench.HoldsPixels(bench.DeviceTextureName()), "the device's texture does not hold the pixels");
}
BENCHMARK(BM_DeviceTextureUpload)->Unit(benchmark::kMicrosecond);

void BM_RawTextureUpload(benchmark::State& state)
{
    Bench& bench = *s_Bench;
    for (auto _ : state)
        bench.RawUpload();
    glFinish();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bench.pixels.size()));
    // Without this the device could take its remembered texture binding for current on its next
    // upload, while GL has rawTexture bound.
    bench.device->InvalidateState();
    CheckResult(bench.HoldsPixels(bench.rawTexture), "the raw texture does not hold the pixels");
}
BENCHMARK(BM_RawTextureUpload)->Unit(benchmark::kMicrosecond);

int CheckGoals(Bench& bench)
{
    // One untimed run of each puts the device and GL on entry 1 before the raw side first runs,
    // and keeps the texture's first creation out of the measurement.
    bench.DeviceChanges();
    bench.DeviceUpload();
    // Both sides end on the same blend, depth and program, so the device's caches stay true. The raw upload
    // binds a texture behind the device's cache: the cache is forgotten after it.
    const bool met = MeetsRatioGoals(
        {{"1000 state and program changes / raw", 1.5, [&] { bench.DeviceChanges(); }, [&] { bench.RawChanges(); }},
         {"1024 x 1024 RGBA8 upload / raw", 1.1, [&] { bench.DeviceUpload(); },
          [&]
          {
              bench.RawUpload();
              bench.device->InvalidateState();
          }}},
        5, kMinimumPairs);
    CheckResult(bench.HoldsPixels(bench.DeviceTextureName()), "the device's texture does not hold the pixels");
    // main returns this as the exit status.
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    if (!GLESContext::IsPlatformAvailable())
    {
        std::fprintf(stderr, "GLESStateBench: no OpenGL ES context can be made here\n");
        return 1;
    }
    Bench bench;
    if (!bench.Start())
    {
        std::fprintf(stderr, "GLESStateBench: the device or its programs could not be made\n");
        return 1;
    }
    s_Bench = &bench;
    int result = 0;
    bool checkGoals = false;
    // The flag counts at any position, and with it the other arguments are ignored.
    for (int i = 1; i < argc; ++i)
        checkGoals = checkGoals || std::string(argv[i]) == "--check-goals";
    result = checkGoals ? CheckGoals(bench) : RunInterleavedRepetitions(argc, argv, 5);
    s_Bench = nullptr;
    // GL names can be deleted only while the context exists, so this comes before the device and
    // the display are taken down.
    glDeleteTextures(1, &bench.rawTexture);
    bench.device->DeleteTexture(TextureID(kDeviceTexture));
    // Programs and their parameters are destroyed through the device, so they go before it.
    for (int i = 0; i < 2; ++i)
    {
        bench.device->DestroyGpuProgram(bench.programs[i]);
        bench.device->DestroyGpuProgramParams(bench.records[i].params);
    }
    QUARN_DELETE(bench.device, kMemGfxDevice);
    // Takes back the process-wide registrations made in Start, once no device or program is left
    // to use them.
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, nullptr);
    SetGfxPropertyNameResolver(nullptr);
    CleanupBuiltinShaderParamNames();
    GetMainDisplay().DestroyRendering();
    return result;
}
