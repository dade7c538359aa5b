// A command buffer of 1,000 DrawMesh commands (one mesh, one material of the built-in vertex-colour
// unlit shader, a matrix each) executed on the OpenGL ES device (Mesa's llvmpipe) into a 512 x 512
// render texture: the per-execution state (instance IDs resolved, the draw nodes prepared as render
// nodes from the queue's pages), the stream walk, the pass applied and the mesh drawn per command,
// the device state put back. The peer makes the same 1,000 draws by raw GLES calls into the same
// target: one program linked by GL drawing the vertex colour times the tint (the shader's work), the
// square's vertices in one vertex array, a matrix uniform and a draw call each. Goal: the buffer at most 1.2 times
// the peer. Interleaved repetitions, medians; both sides' pixels are read back once and compared. `--check-goals` times
// both by turns and answers the goal as the exit status.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecute.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESRawDrawing.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "bench/CheckResult.h"
#include "bench/GLESPlayerDevice.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace CommandBufferBench
{
constexpr int kDraws = 1000;
constexpr int kColumns = 40;
constexpr int kSize = 512;
constexpr double kGoal = 1.2;

GfxDeviceGLES* s_Device = nullptr;
Shader* s_Shader = nullptr;
Material* s_Material = nullptr;
Mesh* s_Mesh = nullptr;
RenderTexture* s_Target = nullptr;
RenderingCommandBuffer* s_Buffer = nullptr;
std::vector<Matrix4x4f> s_Matrices;
// The raw side: the vertex-colour program, the square's vertex array, the tint and the target.
struct RawDraws
{
    GLuint program = 0;
    GLint clipFromObject = -1;
    GLint tint = -1;
    GLuint array = 0;
    GLuint buffers[2] = {0, 0};
    GLsizei indexCount = 0;
    float color[4] = {1, 1, 1, 1};
    GLint framebuffer = 0;
};
RawDraws* s_Raw = nullptr;

Shader* MakeShader()
{
    BuiltinShaderSource source{};
    for (const BuiltinShaderSource& s : GetBuiltinShaderSources())
        if (std::strcmp(s.resourceName, "Unlit-VertexColor.shader") == 0)
            source = s;
    Shader* shader = Object::Produce<Shader>();
    shader->Reset();
    FillBuiltinShader(*shader, source);
    const std::vector<uint8_t> blob = MakeBuiltinShaderBlob(source);
    shader->GetDecompressedBlob().assign(blob.begin(), blob.end());
    shader->PrepareLoadedData();
    shader->AwakeFromLoad(AwakeFromLoadMode::Default);
    return shader->GetShaderLabShader() != nullptr ? shader : nullptr;
}

// A small square, its corners coloured red, green, blue and white.
Mesh* MakeSquare()
{
    Mesh* mesh = Mesh::CreateMesh("Square");
    const float h = 0.02f;
    const Vector3f positions[4] = {Vector3f(-h, -h, 0.0f), Vector3f(-h, h, 0.0f), Vector3f(h, h, 0.0f),
                                   Vector3f(h, -h, 0.0f)};
    const uint8_t colours[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    mesh->SetVertices(positions, 4);
    mesh->SetChannel(VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4}, colours, 4);
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    if (!mesh->SetIndices(indices, 6, 0, MeshTopology::Triangles))
        return nullptr;
    mesh->RecalculateBounds();
    return mesh;
}

void BeginFrame()
{
    RenderTexture::SetActive(s_Target);
    s_Device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    s_Device->SetViewMatrix(Matrix4x4f::Identity);
    s_Device->SetProjectionMatrix(Matrix4x4f::Identity);
}

// The raw side changed GL behind the device, so the device forgets the state it cached first.
void ThroughBuffer()
{
    s_Device->InvalidateState();
    BeginFrame();
    RenderNodeQueue queue(kMemTempAlloc);
    ExecuteCommandBuffer(*s_Buffer, *GetShaderPassContext(), queue, false, nullptr, kCommandBufferQueueGraphics, nullptr);
    glFinish();
}

// The frame's clear, then per draw its matrix and the draw call.
void Peer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s_Raw->framebuffer));
    glViewport(0, 0, kSize, kSize);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glUseProgram(s_Raw->program);
    glUniform4fv(s_Raw->tint, 1, s_Raw->color);
    glBindVertexArray(s_Raw->array);
    for (const Matrix4x4f& matrix : s_Matrices)
    {
        glUniformMatrix4fv(s_Raw->clipFromObject, 1, GL_FALSE, matrix.m_Data);
        glDrawElements(GL_TRIANGLES, s_Raw->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    glFinish();
}

// The square's vertices and indices in GL buffers, the program linked by GL from the unlit vertex-colour
// text, and the material's tint, made once (the view and projection are the identity: a draw's clip
// matrix is its own).
bool MakeRawDraws()
{
    RenderTexture::SetActive(s_Target);
    s_Raw = new RawDraws;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s_Raw->framebuffer);
    s_Raw->program = LinkRawProgramGLES(RawMeshSceneGLES::kVertexText, RawMeshSceneGLES::kFragmentText);
    s_Raw->clipFromObject = glGetUniformLocation(s_Raw->program, "clipFromObject");
    s_Raw->tint = glGetUniformLocation(s_Raw->program, "tint");
    const dynamic_array<Vector3f> positions = s_Mesh->GetVertices();
    const dynamic_array<ColorRGBAf> colors = s_Mesh->GetColors();
    const dynamic_array<uint32_t> indices = s_Mesh->GetSubMeshIndices(0, true);
    std::vector<RawMeshSceneGLES::Vertex> vertices;
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const auto byte = [](float v) { return static_cast<uint8_t>(v * 255.0f + 0.5f); };
        vertices.push_back({positions[i].x, positions[i].y, positions[i].z, byte(colors[i].r), byte(colors[i].g),
                            byte(colors[i].b), byte(colors[i].a)});
    }
    s_Raw->indexCount = static_cast<GLsizei>(indices.size());
    glGenVertexArrays(1, &s_Raw->array);
    glBindVertexArray(s_Raw->array);
    glGenBuffers(2, s_Raw->buffers);
    glBindBuffer(GL_ARRAY_BUFFER, s_Raw->buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(RawMeshSceneGLES::Vertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s_Raw->buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RawMeshSceneGLES::Vertex), nullptr);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RawMeshSceneGLES::Vertex),
                          reinterpret_cast<const void*>(12));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindVertexArray(0);
    const ColorRGBAf tint = s_Material->GetColor(FastPropertyName::ToID("_Color"));
    const float color[4] = {tint.r, tint.g, tint.b, tint.a};
    std::memcpy(s_Raw->color, color, sizeof(color));
    return s_Raw->program != 0;
}

void CheckPixels()
{
    const uint32_t executions = s_Buffer->GetExecutionCount();
    ThroughBuffer();
    const std::vector<uint8_t> buffer = ReadRenderTextureRGBA8(*s_Device, s_Target, kSize, kSize);
    Peer();
    const std::vector<uint8_t> peer = ReadRenderTextureRGBA8(*s_Device, s_Target, kSize, kSize);
    size_t lit = 0;
    for (size_t i = 0; i < buffer.size(); i += 4)
        lit += buffer[i] != 0 || buffer[i + 1] != 0 || buffer[i + 2] != 0 ? 1 : 0;
    CheckResult(s_Buffer->GetExecutionCount() == executions + 1, "the buffer did not run");
    CheckResult(lit > static_cast<size_t>(kDraws) * 10, "the buffer drew too little");
    const size_t far = RawMeshSceneGLES::CountFarPixels(buffer, peer, 4);
    CheckResult(RawMeshSceneGLES::FramesAgree(far, buffer.size() / 4), "the buffer's pixels differ from the raw draws'");
}

bool Setup()
{
    if (!ShaderTags::IsInitialized())
        ShaderTags::Initialize();
    InitializeBuiltinShaderParamNames();
    SetGfxPropertyNameResolver(&FastPropertyName::ToID);
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGlslGpuProgramGLES);
    if (GetShaderPassContext() == nullptr)
        CreateShaderPassContext();
    s_Shader = MakeShader();
    s_Mesh = MakeSquare();
    if (s_Shader == nullptr || s_Mesh == nullptr)
        return false;
    s_Material = Material::CreateMaterial("Bench", s_Shader);
    s_Target = Object::Produce<RenderTexture>();
    s_Target->Reset();
    s_Target->SetWidth(kSize);
    s_Target->SetHeight(kSize);
    if (!s_Target->Create())
        return false;
    s_Buffer = RenderingCommandBuffer::Create(kMemTempAlloc);
    for (int i = 0; i < kDraws; ++i)
    {
        Matrix4x4f matrix;
        const float x = -0.95f + 1.9f * static_cast<float>(i % kColumns) / kColumns;
        const float y = -0.95f + 1.9f * static_cast<float>(i / kColumns) / (kDraws / kColumns);
        matrix.SetTranslate(Vector3f(x, y, 0.5f));
        s_Matrices.push_back(matrix);
        s_Buffer->AddDrawMesh(s_Mesh, matrix, s_Material, 0, 0, nullptr);
    }
    return MakeRawDraws();
}

void Teardown()
{
    if (s_Raw != nullptr)
    {
        glDeleteBuffers(2, s_Raw->buffers);
        glDeleteVertexArrays(1, &s_Raw->array);
        glDeleteProgram(s_Raw->program);
    }
    delete s_Raw;
    s_Raw = nullptr;
    if (s_Buffer != nullptr)
        s_Buffer->Release();
    s_Buffer = nullptr;
    RenderTexture::SetActive(nullptr);
    for (Object* object : {static_cast<Object*>(s_Target), static_cast<Object*>(s_Material),
                           static_cast<Object*>(s_Mesh), static_cast<Object*>(s_Shader)})
        if (object != nullptr)
            DestroySingleObject(object);
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, nullptr);
    SetGfxPropertyNameResolver(nullptr);
    CleanupBuiltinShaderParamNames();
}

void BM_CommandBufferDrawMeshes(benchmark::State& state)
{
    for (auto _ : state)
        ThroughBuffer();
    state.SetItemsProcessed(state.iterations() * kDraws);
    CheckPixels();
}
BENCHMARK(BM_CommandBufferDrawMeshes)->Unit(benchmark::kMicrosecond);

void BM_RawGLESDraws(benchmark::State& state)
{
    for (auto _ : state)
        Peer();
    state.SetItemsProcessed(state.iterations() * kDraws);
    CheckPixels();
}
BENCHMARK(BM_RawGLESDraws)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    CheckPixels();
    const bool met = MeetsRatioGoals({{"CommandBufferBench: " + std::to_string(kDraws) +
                                           " DrawMesh commands executed / the raw GLES draws",
                                       kGoal, [] { ThroughBuffer(); }, [] { Peer(); }}},
                                     3, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace CommandBufferBench

int main(int argc, char** argv)
{
    using namespace CommandBufferBench;
    return RunOnPlayerDeviceGLES(argc, argv, "CommandBufferBench", s_Device, Setup, CheckGoals, Teardown);
}
