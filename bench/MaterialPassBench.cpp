// Pass applications of 500 materials of the built-in unlit shader on the OpenGL ES device (Mesa's
// llvmpipe), each with its own "_Color": Material::ApplyPass builds nothing (the snapshots are
// built before timing), merges the keywords, chooses the variant, gathers the reflected values from
// the sheet, the globals and the defaults, and the device's uniform cache keeps what changed; then
// the device's BeforeDrawCall binds the program and uploads the changed uniforms, as it does before
// every draw (the values reach GL only there). The peer writes the same colours into the same GL
// program with glUseProgram and glUniform4fv, the location looked up once. No draw calls on either
// side. Goal: at most 2 times the peer.
// Interleaved repetitions, medians; each side reads the program's "_Color" back once and checks it.
// `--check-goals` times both by turns and answers the goal as the exit status.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "bench/CheckResult.h"
#include "bench/GLESPlayerDevice.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace MaterialPassBench
{
constexpr int kMaterials = 500;

GfxDeviceGLES* s_Device = nullptr;
Shader* s_Shader = nullptr;
std::vector<Material*> s_Materials;
std::vector<ColorRGBAf> s_Colors;
GLuint s_Program = 0;
GLint s_ColorLocation = -1;

ColorRGBAf ColorOf(int i)
{
    return ColorRGBAf(static_cast<float>(i) / kMaterials, 0.25f, 0.5f, 1.0f);
}

bool MakeShader()
{
    const BuiltinShaderSource* unlit = nullptr;
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
        if (std::strcmp(source.resourceName, "Unlit-VertexColor.shader") == 0)
            unlit = &source;
    if (unlit == nullptr)
        return false;
    s_Shader = Object::Produce<Shader>();
    s_Shader->Reset();
    FillBuiltinShader(*s_Shader, *unlit);
    const std::vector<uint8_t> blob = MakeBuiltinShaderBlob(*unlit);
    s_Shader->GetDecompressedBlob().assign(blob.begin(), blob.end());
    s_Shader->PrepareLoadedData();
    s_Shader->AwakeFromLoad(AwakeFromLoadMode::Default);
    return s_Shader->GetShaderLabShader() != nullptr;
}

void Ours()
{
    ShaderPassContext& context = *GetShaderPassContext();
    for (Material* material : s_Materials)
    {
        material->ApplyPass(*s_Device, 0, 0, context);
        s_Device->BeforeDrawCall();
    }
}

void Peer()
{
    for (int i = 0; i < kMaterials; ++i)
    {
        glUseProgram(s_Program);
        glUniform4fv(s_ColorLocation, 1, &s_Colors[i].r);
    }
}

void CheckLastColour()
{
    GLfloat value[4] = {};
    glGetUniformfv(s_Program, s_ColorLocation, value);
    const ColorRGBAf& last = s_Colors.back();
    CheckResult(value[0] == last.r && value[1] == last.g && value[2] == last.b && value[3] == last.a,
                "the program's _Color is not the last material's");
}

bool Setup()
{
    if (!ShaderTags::IsInitialized())
        ShaderTags::Initialize();
    // What the graphics start-up installs: built-in parameter names, property ids for reflection
    // and the GLSL program maker.
    InitializeBuiltinShaderParamNames();
    SetGfxPropertyNameResolver(&FastPropertyName::ToID);
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGlslGpuProgramGLES);
    if (GetShaderPassContext() == nullptr)
        CreateShaderPassContext();
    if (!MakeShader())
    {
        std::fprintf(stderr, "MaterialPassBench: the unlit shader has no runtime form\n");
        return false;
    }
    const int32_t color = FastPropertyName::ToID("_Color");
    for (int i = 0; i < kMaterials; ++i)
    {
        Material* material = Material::CreateMaterial("Bench", s_Shader);
        s_Colors.push_back(ColorOf(i));
        material->SetColor(color, s_Colors.back());
        material->AcquireSharedMaterialData()->Release();
        s_Materials.push_back(material);
    }
    if (!s_Materials.front()->ApplyPass(*s_Device, 0, 0, *GetShaderPassContext()))
    {
        std::fprintf(stderr, "MaterialPassBench: the unlit pass could not be applied\n");
        return false;
    }
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    s_Program = static_cast<GLuint>(program);
    s_ColorLocation = glGetUniformLocation(s_Program, "_Color");
    return s_Program != 0 && s_ColorLocation >= 0;
}

void Teardown()
{
    for (Material* material : s_Materials)
        DestroySingleObject(material);
    s_Materials.clear();
    DestroySingleObject(s_Shader);
    s_Shader = nullptr;
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, nullptr);
    SetGfxPropertyNameResolver(nullptr);
    CleanupBuiltinShaderParamNames();
}

void BM_MaterialPassApplications(benchmark::State& state)
{
    for (auto _ : state)
        Ours();
    glFinish();
    CheckLastColour();
}
BENCHMARK(BM_MaterialPassApplications)->Unit(benchmark::kMicrosecond);

void BM_RawUniformWrites(benchmark::State& state)
{
    for (auto _ : state)
        Peer();
    glFinish();
    CheckLastColour();
}
BENCHMARK(BM_RawUniformWrites)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    constexpr double kGoal = 2.0;
    const bool met = MeetsRatioGoals(
        {{"material passes: 500 applications / the raw uniform writes", kGoal, [] { Ours(); }, [] { Peer(); }}}, 20, 9);
    CheckLastColour();
    return met ? 0 : kGoalMissedStatus;
}
} // namespace MaterialPassBench

int main(int argc, char** argv)
{
    using namespace MaterialPassBench;
    return RunOnPlayerDeviceGLES(argc, argv, "MaterialPassBench", s_Device, Setup, CheckGoals, Teardown);
}
