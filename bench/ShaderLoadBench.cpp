// Loading and first use of the built-in shaders: each shader read from the data builder's stored
// bytes (the streamed read with its LZ4 chunk), built into its runtime form and every pass's variant
// chosen, which makes its GLSL program on the OpenGL ES device (compile and link on Mesa's llvmpipe,
// uniform reflection); then the shaders are destroyed. The peer compiles and links the same GLSL
// texts with direct GL calls, one program per pass, and deletes them. Goal: at most 1.2 times the
// peer (compilation dominates both: Mesa's on-disk shader cache is turned off, as on a first start
// where nothing is cached). Interleaved repetitions, medians; `--check-goals` times the two
// in turn and exits 1 when the goal is missed. Each side checks afterwards that its last programs
// linked.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/PassProgram.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "bench/CheckResult.h"
#include "bench/GLESPlayerDevice.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
GfxDeviceGLES* s_Device = nullptr;
// Filled once before any timing, so writing the shaders to bytes costs neither side anything; both
// timed functions only read these lists.
std::vector<dynamic_array<uint8_t>> s_StoredShaders;
std::vector<std::string> s_PassTexts;
bool s_EngineLinked = false;
bool s_DirectLinked = false;

// Appends to both lists and clears neither, so a second call would make both sides handle every
// shader twice.
void PrepareStoredShaders()
{
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
    {
        Shader* written = Object::Produce<Shader>();
        written->Reset();
        FillBuiltinShader(*written, source);
        const std::vector<uint8_t> data = WriteBuiltinShaderData(*written, source);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(data.begin(), data.end());
        s_StoredShaders.push_back(std::move(bytes));
        DestroySingleObject(written);
        // The passes of all shaders are flattened into one list: a shader with two passes adds two
        // texts, and the direct side then links two programs for it.
        for (const BuiltinShaderPass& pass : source.passes)
            s_PassTexts.push_back(pass.source);
    }
}

void EngineLoads()
{
    bool linked = true;
    for (const dynamic_array<uint8_t>& bytes : s_StoredShaders)
    {
        Shader* shader = Object::Produce<Shader>();
        shader->Reset();
        {
            StreamedBinaryRead read(0, shader->GetMemoryLabel());
            MemoryCacheReader source(bytes);
            read.GetCachedReader().InitRead(source, 0, bytes.size());
            shader->TransferRead(read);
            read.GetCachedReader().End();
        }
        // The shader is prepared once the reader's scope has closed, and its runtime form is asked
        // for only after AwakeFromLoad; the engine's loading steps depend on this order.
        shader->PrepareLoadedData();
        shader->AwakeFromLoad(AwakeFromLoadMode::Default);
        const ShaderLabShader* form = shader->GetShaderLabShader();
        linked = linked && shader->IsSupported() && form != nullptr;
        // The loop tests linked first, so a null form is never used. After a failure the remaining
        // passes are skipped, but the shader is still destroyed below.
        for (int32_t s = 0; linked && s < form->GetSubShaderCount(); ++s)
        {
            const SubShader& subShader = form->GetSubShader(s);
            for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
            {
                SubProgram* variants[6] = {};
                linked = linked && subShader.GetPass(p)->SelectVariants(*s_Device, shader, ShaderKeywordSet(),
                                                                          variants) == PassVariantSelection::Draw;
                // Short-circuiting matters here: the slot is looked at only after a Draw answer,
                // and its program is asked for only when the slot is filled.
                linked = linked && variants[1] != nullptr && variants[1]->GetGpuProgram()->IsSupported();
            }
        }
        DestroySingleObject(shader);
    }
    s_EngineLinked = linked;
}

// GLSL wants #version ahead of everything else, so the stage's define goes in after the first
// line. With "#version 300 es" the line break is at index 15 and the cut at 16. A text without a
// line break gives npos + 1, which wraps to 0, and the define goes in front.
uint32_t CompileStage(GLenum type, const std::string& text, const char* stage)
{
    const size_t line = text.find('\n') + 1;
    const std::string staged = text.substr(0, line) + "#define " + stage + "\n" + text.substr(line);
    const char* source = staged.c_str();
    const uint32_t shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    // The compile status is not read here; a stage that failed to compile makes the link fail, and
    // DirectLoads sees it there.
    glCompileShader(shader);
    return shader;
}

void DirectLoads()
{
    bool linked = true;
    for (const std::string& text : s_PassTexts)
    {
        const uint32_t vertex = CompileStage(GL_VERTEX_SHADER, text, "VERTEX");
        const uint32_t fragment = CompileStage(GL_FRAGMENT_SHADER, text, "FRAGMENT");
        const uint32_t program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        int32_t status = 0;
        // Asking for the status also makes the driver finish a link it may have put off, so the
        // whole cost falls inside the timed call.
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        linked = linked && status == GL_TRUE;
        // A deleted shader lives on while it is attached to a program, so detaching first lets the
        // deletes below free it at once.
        glDetachShader(program, vertex);
        glDetachShader(program, fragment);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        glDeleteProgram(program);
    }
    s_DirectLinked = linked;
    // The GL calls above bypass the device, so its record of the context's state is dropped before
    // the engine uses it again.
    s_Device->InvalidateState();
}

void BM_ShaderLoadAndFirstUse(benchmark::State& state)
{
    for (auto _ : state)
        EngineLoads();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s_StoredShaders.size()));
    CheckResult(s_EngineLinked, "a built-in shader did not load and link");
}
BENCHMARK(BM_ShaderLoadAndFirstUse)->Unit(benchmark::kMillisecond);

void BM_DirectCompileAndLink(benchmark::State& state)
{
    for (auto _ : state)
        DirectLoads();
    // Counts shaders, not pass texts, as the engine's benchmark does; otherwise the two
    // items-per-second figures could not be compared.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s_StoredShaders.size()));
    CheckResult(s_DirectLinked, "a built-in shader text did not link through direct calls");
}
BENCHMARK(BM_DirectCompileAndLink)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    const bool met = MeetsRatioGoals(
        {{"ShaderLoadBench: " + std::to_string(s_StoredShaders.size()) + " built-in shaders / the direct calls", 1.2,
          &EngineLoads, &DirectLoads}},
        1, kMinimumPairs);
    // Checked after the timing because both flags start false and are set only when each side has
    // run.
    CheckResult(s_EngineLinked && s_DirectLinked, "the built-in shaders did not link");
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

int main(int argc, char** argv)
{
    // Must come before the device is made, since Mesa reads the variable while it sets up its side
    // of the context. The last argument replaces a value inherited from the environment.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    if (!ShaderTags::IsInitialized())
        ShaderTags::Initialize();
    s_Device = MakePlayerDeviceGLES("ShaderLoadBench");
    if (s_Device == nullptr)
        return 1;
    // The parameter names, the name resolver and the program creator are all in place before the
    // first shader is built; the lines after the run undo them in reverse order, while the device
    // still exists.
    InitializeBuiltinShaderParamNames();
    SetGfxPropertyNameResolver(&FastPropertyName::ToID);
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGlslGpuProgramGLES);
    PrepareStoredShaders();
    int result = 0;
    if (argc == 2 && strcmp(argv[1], "--check-goals") == 0)
        result = CheckGoals();
    else
        result = RunInterleavedRepetitions(argc, argv, 5);
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, nullptr);
    SetGfxPropertyNameResolver(nullptr);
    CleanupBuiltinShaderParamNames();
    DestroyPlayerDeviceGLES(s_Device);
    return result;
}
