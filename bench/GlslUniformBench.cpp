// Preparing 1,000 draws that alternate two GLSL programs and change one vec4 and one mat4 each,
// through GlslGpuProgramGLES (ApplyParameters with a parameter buffer, then PrepareForDraw, which
// binds the program and uploads what changed) against raw glUseProgram plus glUniform4fv and
// glUniformMatrix4fv with locations looked up once; no draw calls on either side. Goal: at most 1.5
// times the raw loop. Beside it, the creation of a two-stage program (split, rewrites, compile,
// link, reflection) against raw glCompileShader and glLinkProgram of the same texts; goal: at most
// 1.1 times. Both on the same real context (Mesa's llvmpipe), interleaved repetitions, medians; each
// side reads its uniforms or link status back once and checks them.
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "StandIns/GLES/GLESContext.h"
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
// Four benchmarks share one GL context and one ApiGLES, two for the engine's path and two for
// plain GL. CombinedText feeds Make, which fills a MadeProgram; the engine's draw benchmark finds
// the two uniforms with IndexOf, lays out a DrawBuffer per program and rewrites it before a draw.
// RawProgram builds the plain counterpart from kVertex and kFragment. The benchmarks rely on
// globals that main sets, and three of them reset s_Api at their end because the next one uses the
// same context.
constexpr int kDraws = 1000;
// Draw i uses program i % 2, so neighbouring draws never share a program and a bind cannot be
// skipped.
constexpr int kPrograms = 2;

const char* const kVertex = "#version 300 es\n"
                            "uniform highp vec4 _Tint;\n"
                            "uniform highp mat4 _Warp;\n"
                            "in highp vec4 _glesVertex;\n"
                            "out highp vec4 vColor;\n"
                            "void main() { vColor = _Tint; gl_Position = _Warp * _glesVertex; }\n";
const char* const kFragment = "#version 300 es\n"
                              "in highp vec4 vColor;\n"
                              "out highp vec4 fragColor;\n"
                              "void main() { fragColor = vColor; }\n";

// The declarations and main bodies match kVertex and kFragment. A change to one form has to be
// made in the other, or the two sides compile different work.
std::string CombinedText(int variant)
{
    // The variant number keeps the two programs' texts apart.
    return "#version 300 es\n// program " + std::to_string(variant) +
           "\n#ifdef VERTEX\nuniform highp vec4 _Tint;\nuniform highp mat4 _Warp;\nin highp vec4 _glesVertex;\n"
           "out highp vec4 vColor;\nvoid main() { vColor = _Tint; gl_Position = _Warp * _glesVertex; }\n#endif\n"
           "#ifdef FRAGMENT\nin highp vec4 vColor;\nout highp vec4 fragColor;\nvoid main() { fragColor = vColor; }\n"
           "#endif\n";
}

ApiGLES* s_Api = nullptr;

struct MadeProgram
{
    // Owned by hand, like record.params: the struct has no destructor, so Destroy has to follow
    // Make.
    GlslGpuProgramGLES* program = nullptr;
    GpuProgramCreationRecord record;
};

// Copies the text without a closing zero, since the array has exactly text.size() bytes. The
// static_cast is unchecked, so the creator must really return a GlslGpuProgramGLES.
void Make(MadeProgram& made, const std::string& text)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.resize_uninitialized(text.size());
    std::memcpy(data.data(), text.data(), text.size());
    made.record.shaderName = "Bench";
    made.program = static_cast<GlslGpuProgramGLES*>(CreateGlslGpuProgramGLES(4, data, made.record));
}

void Destroy(MadeProgram& made)
{
    QUARN_DELETE(made.program, kMemShader);
    QUARN_DELETE(made.record.params, kMemGfxDevice);
    made.program = nullptr;
    made.record.params = nullptr;
}

// Returns the position of the name among the default values, which is what a DrawBuffer record
// refers to, or -1 when there is none.
int32_t IndexOf(const GpuProgramParams& params, const char* name)
{
    const auto& values = params.GetDefaultValues().values;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (values[i].nameID == FastPropertyName::ToID(name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// One draw's parameter buffer: the vec4 and the mat4 records, then the empty later sections.
struct DrawBuffer
{
    std::vector<uint32_t> words;
    // Word positions instead of pointers, because words may move while the constructor grows it.
    // They come out as tint = 1 and warp = 6.
    size_t tint = 0;
    size_t warp = 0;

    DrawBuffer(int32_t tintIndex, int32_t warpIndex)
    {
        // The index sits in the low 16 bits and bit 16 is set, so index 1 gives 0x00010001.
        words.push_back(static_cast<uint32_t>(tintIndex) | 1u << 16);
        tint = words.size();
        words.resize(words.size() + 4);
        words.push_back(static_cast<uint32_t>(warpIndex) | 1u << 16);
        warp = words.size();
        words.resize(words.size() + 16);
        for (uint32_t end : {0xFFFFu, 0u, 0xFFFFFFFFu, 0u, 0u})
            words.push_back(end);
    }
    // Changes just the first component of the vec4 and of the mat4, as the raw loop does with
    // values[0] and values[4]. The other components keep the zeros from resize.
    void Set(float value)
    {
        std::memcpy(&words[tint], &value, 4);
        std::memcpy(&words[warp], &value, 4);
    }
};

bool HoldsValue(uint32_t program, const char* name, float expected)
{
    // Sixteen floats leave room for the mat4; a vec4 fills the first four. The comparison can be
    // exact because the value is stored and read back without arithmetic.
    float value[16] = {};
    glGetUniformfv(program, glGetUniformLocation(program, name), value);
    return value[0] == expected;
}

void BM_GlslProgramDraws(benchmark::State& state)
{
    MadeProgram made[kPrograms];
    DrawBuffer* buffers[kPrograms] = {};
    for (int p = 0; p < kPrograms; ++p)
    {
        Make(made[p], CombinedText(p));
        CheckResult(made[p].program->IsSupported(), "a benchmark program did not build");
        const GpuProgramParams& params = *made[p].record.params;
        buffers[p] = new DrawBuffer(IndexOf(params, "_Tint"), IndexOf(params, "_Warp"));
    }
    // The stamp goes up between ApplyParameters and PrepareForDraw: the first draw applies with 1
    // and prepares with 2, the next applies with 2 and prepares with 3.
    uint32_t stamp = 1;
    float value = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            const int p = i % kPrograms;
            GlslGpuProgramGLES& program = *made[p].program;
            const GpuProgramParams& params = *made[p].record.params;
            // One counter serves both programs: program 0 starts with 1, 3, 5 and program 1 with
            // 2, 4, 6, so their uniforms change from draw to draw.
            value += 1.0f;
            buffers[p]->Set(value);
            program.ApplyParameters(stamp, params, reinterpret_cast<const uint8_t*>(buffers[p]->words.data()),
                                    buffers[p]->words.size() * 4, true, nullptr);
            ++stamp;
            program.MarkForRebind();
            program.PrepareForDraw(stamp, params, 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
    // Draw 999 went to program 1, so that one holds the final value; program 0 is one step behind.
    const uint32_t last = made[(kDraws - 1) % kPrograms].program->GetVariant(0).program;
    CheckResult(HoldsValue(last, "_Tint", value) && HoldsValue(last, "_Warp", value),
                "the program path did not upload the last values");
    for (int p = 0; p < kPrograms; ++p)
    {
        delete buffers[p];
        Destroy(made[p]);
    }
    // s_Api outlives this benchmark while the programs it worked with are gone, so its state
    // starts afresh for the next one.
    s_Api->ResetState({0, GetCurrentContextHandle()}, {0, GetCurrentContextHandle()});
}
BENCHMARK(BM_GlslProgramDraws);

uint32_t RawProgram()
{
    const uint32_t vertex = glCreateShader(GL_VERTEX_SHADER);
    const uint32_t fragment = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(vertex, 1, &kVertex, nullptr);
    glShaderSource(fragment, 1, &kFragment, nullptr);
    glCompileShader(vertex);
    glCompileShader(fragment);
    const uint32_t program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Counts from the next link on, so it has to stand before glLinkProgram.
    glBindAttribLocation(program, 0, "_glesVertex");
    glLinkProgram(program);
    // The linked program keeps its own executable, so the shaders can go. While attached,
    // glDeleteShader would merely mark them.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

void BM_RawUniformDraws(benchmark::State& state)
{
    uint32_t programs[kPrograms];
    int32_t tint[kPrograms];
    int32_t warp[kPrograms];
    for (int p = 0; p < kPrograms; ++p)
    {
        programs[p] = RawProgram();
        tint[p] = glGetUniformLocation(programs[p], "_Tint");
        warp[p] = glGetUniformLocation(programs[p], "_Warp");
    }
    float values[20] = {};
    float value = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            const int p = i % kPrograms;
            value += 1.0f;
            values[0] = value;
            values[4] = value;
            glUseProgram(programs[p]);
            glUniform4fv(tint[p], 1, values);
            glUniformMatrix4fv(warp[p], 1, GL_FALSE, values + 4);
        }
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
    const uint32_t last = programs[(kDraws - 1) % kPrograms];
    CheckResult(HoldsValue(last, "_Tint", value) && HoldsValue(last, "_Warp", value),
                "the raw path did not upload the last values");
    glUseProgram(0);
    for (uint32_t program : programs)
        glDeleteProgram(program);
    // The raw calls changed the current program without telling s_Api, so it is reset before an
    // engine path runs again.
    s_Api->ResetState({0, GetCurrentContextHandle()}, {0, GetCurrentContextHandle()});
}
BENCHMARK(BM_RawUniformDraws);

void BM_GlslProgramCreate(benchmark::State& state)
{
    const std::string text = CombinedText(0);
    bool supported = true;
    for (auto _ : state)
    {
        // Creation and destruction are both timed, as the raw side also deletes its program inside
        // the loop.
        MadeProgram made;
        Make(made, text);
        supported = supported && made.program->IsSupported();
        Destroy(made);
    }
    CheckResult(supported, "a created program is not supported");
    s_Api->ResetState({0, GetCurrentContextHandle()}, {0, GetCurrentContextHandle()});
}
BENCHMARK(BM_GlslProgramCreate);

void BM_RawProgramCreate(benchmark::State& state)
{
    bool linked = true;
    for (auto _ : state)
    {
        const uint32_t program = RawProgram();
        int32_t status = 0;
        // The query cannot answer until the link has finished, so the link's full cost falls
        // inside the timed loop.
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        linked = linked && status == GL_TRUE;
        glDeleteProgram(program);
    }
    CheckResult(linked, "a raw program did not link");
}
BENCHMARK(BM_RawProgramCreate);
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    GLESContext* context = GLESContext::Create(3);
    if (context == nullptr || !GLESContext::SetCurrentContext(context))
    {
        std::fprintf(stderr, "GlslUniformBench: no OpenGL ES 3 context could be made\n");
        return 1;
    }
    int result = 0;
    {
        // These objects live in an inner block so that their destructors run while the context is
        // still current.
        ApiGLES api;
        GraphicsCapsGLES capsGLES;
        GLContextLevel level = kGfxLevelES3;
        InitGraphicsCapsGLES(api, GetGraphicsCaps(), capsGLES, level);
        api.ResetState({0, GetCurrentContextHandle()}, {0, GetCurrentContextHandle()});
        DeviceStateGLES deviceState;
        deviceState.Attach(&api, nullptr, nullptr);
        // The globals point at locals of this block, so they are set before the benchmarks run and
        // cleared before it ends.
        s_Api = &api;
        gApiGLES = &api;
        gDeviceStateGLES = &deviceState;
        SetGfxPropertyNameResolver(&FastPropertyName::ToID);
        result = RunBenchmarksOrGoals(
            argc, argv,
            {{"BM_GlslProgramDraws", "BM_RawUniformDraws", 1.5}, {"BM_GlslProgramCreate", "BM_RawProgramCreate", 1.1}},
            5);
        SetGfxPropertyNameResolver(nullptr);
        gDeviceStateGLES = nullptr;
        gApiGLES = nullptr;
        s_Api = nullptr;
    }
    GLESContext::SetCurrentContext(nullptr);
    GLESContext::Release(context);
    return result;
}
