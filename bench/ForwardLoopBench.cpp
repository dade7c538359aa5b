// A frame of 2,000 opaque and 500 transparent sprite-sized quads (8 opaque and 2 blended materials of
// the built-in unlit shader) on the OpenGL ES device (Mesa's llvmpipe) into a 1280 x 720 render
// texture, drawn through the forward render loop (render objects, the pass entries, the sort job,
// the render job with its batcher and state caches), against the same quads drawn by the same
// device's calls in the order the loop drew them: the material's pass applied when it changes and
// one draw of the same buffers per quad. Goal: the loop at most 1.3 times the peer per frame.
// Interleaved repetitions, medians; both sides' pixels are read back once and compared.
// `--check-goals` times both by turns and answers the goal as the exit status.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Startup/EngineStartup.h"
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

#include <cstdio>
#include <cstring>
#include <vector>

namespace ForwardLoopBench
{
// Setup builds the shaders, render target, buffers, materials and node queue into namespace-level
// state shared by both measured sides, then runs Loop once with recording on to fill s_Order. Peer
// replays s_Order, so it has to come after that recorded run. Both sides clear through BeginFrame,
// issue each quad through DrawQuad and end with glFinish, so what separates their times is the
// work of ordering quads and setting state. CheckPixels compares their results outside the timed
// loops, and Teardown gives back what Setup made.
constexpr int kOpaque = 2000;
constexpr int kTransparent = 500;
// One number serves as quad, node index, slot index and vertex block: 0 to 1999 are opaque, 2000
// to 2499 transparent. Code that reorders one of these arrays must reorder the others.
constexpr int kQuads = kOpaque + kTransparent;
constexpr int kOpaqueMaterials = 8;
constexpr int kTransparentMaterials = 2;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr double kGoal = 1.3;

struct QuadVertex
{
    float x, y, z;
    uint8_t r, g, b, a;
};

GfxDeviceGLES* s_Device = nullptr;
Shader* s_Shaders[2] = {};
std::vector<Material*> s_Materials;
std::vector<SharedMaterialData*> s_Snapshots;
// Every node points at its element here, so the vector must not grow or move while the scene is in
// use.
std::vector<RenderNodeMaterial> s_Slots;
GfxBuffer* s_Vertices = nullptr;
GfxBuffer* s_Indices = nullptr;
VertexDeclaration* s_Declaration = nullptr;
RenderTexture* s_Target = nullptr;
SharedRendererScene* s_Scene = nullptr;
RenderLoop* s_Loop = nullptr;
std::vector<uint32_t> s_Order; // the nodes in the order the loop drew them
// True only during Setup's single recorded frame. Left on, later frames would append to s_Order
// and Peer would draw the quads several times over.
bool s_Recording = false;

// All quads share the same six indices, and baseVertex selects the four vertices: quad 3 starts at
// vertex 12 and uses 12 to 15.
void DrawQuad(uint32_t quad)
{
    DrawBuffersRange range;
    range.firstIndexByte = 0;
    range.indexCount = 6;
    range.baseVertex = quad * 4;
    range.vertexCount = 4;
    GfxBuffer* streams[1] = {s_Vertices};
    const uint32_t strides[1] = {sizeof(QuadVertex)};
    s_Device->DrawBuffers(s_Indices, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1, s_Declaration);
}

// The draw callback of every node. The node index can be passed on as the quad number because
// MakeScene fills node i from quad i.
void DrawQuadNode(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t)
{
    if (s_Recording)
        s_Order.push_back(nodeIndex);
    DrawQuad(nodeIndex);
}

Shader* MakeShader(bool transparent)
{
    BuiltinShaderSource source{};
    for (const BuiltinShaderSource& s : GetBuiltinShaderSources())
        if (std::strcmp(s.resourceName, "Unlit-VertexColor.shader") == 0)
            source = s;
    source.passes[0].depthTest = 4.0f; // less or equal
    // Transparent quads are still depth tested but leave the depth buffer as the opaque ones wrote
    // it.
    source.passes[0].depthWrite = !transparent;
    Shader* shader = Object::Produce<Shader>();
    shader->Reset();
    FillBuiltinShader(*shader, source);
    // The queue tag and blend factors are changed in the parsed form after FillBuiltinShader has
    // filled it and before PrepareLoadedData and AwakeFromLoad run on the shader.
    if (transparent)
    {
        SerializedSubShader& sub = shader->GetParsedForm()->m_SubShaders[0];
        sub.m_Tags.tags[shadertag::Queue.id] = ShaderTag("Transparent").id;
        sub.m_Passes[0].m_State.rtBlend[0].srcBlend.val = 5.0f;   // source alpha
        sub.m_Passes[0].m_State.rtBlend[0].destBlend.val = 10.0f; // one minus source alpha
    }
    const std::vector<uint8_t> blob = MakeBuiltinShaderBlob(source);
    shader->GetDecompressedBlob().assign(blob.begin(), blob.end());
    shader->PrepareLoadedData();
    shader->AwakeFromLoad(AwakeFromLoadMode::Default);
    // Null tells Setup that no usable shader came out, and Setup then fails.
    return shader->GetShaderLabShader() != nullptr ? shader : nullptr;
}

// Quad i: 16 x 16 pixels on a grid, opaque ones at depths 1 to 9, transparent ones in front.
void QuadCorners(int i, float& x, float& y, float& z)
{
    // The grid has 80 columns and 45 rows. 37 shares no factor with 80, nor 11 with 45, so a cell
    // comes back only after 720 quads. Opaque quads 0, 720 and 1440 share a cell, and also their
    // depth, shade and material, since 720 divides by 9, 3 and 8. The 500 transparent quads never
    // share a cell with one another.
    const int column = (i * 37) % (kWidth / 16);
    const int row = (i * 11) % (kHeight / 16);
    x = -1.0f + 2.0f * (column * 16.0f) / kWidth;
    y = -1.0f + 2.0f * (row * 16.0f) / kHeight;
    // Quad 5 gets 0.1 + 0.8 * 5 / 9, about 0.544. The largest opaque value is about 0.811, and
    // 0.05 lies below the smallest, 0.1.
    z = i < kOpaque ? 0.1f + 0.8f * static_cast<float>(i % 9) / 9.0f : 0.05f;
}

void MakeScene()
{
    std::vector<QuadVertex> vertices;
    // Clip space is 2 units across, so 16 pixels are 0.025 of its width and about 0.044 of its
    // height.
    const float w = 2.0f * 16.0f / kWidth;
    const float h = 2.0f * 16.0f / kHeight;
    for (int i = 0; i < kQuads; ++i)
    {
        float x, y, z;
        QuadCorners(i, x, y, z);
        const uint8_t shade = static_cast<uint8_t>(64 + (i % 3) * 64);
        // Corners run around the quad: origin, right, right and up, up. The indices 0, 1, 2 and 0,
        // 2, 3 rely on this order to cover it with two triangles.
        for (int c = 0; c < 4; ++c)
            vertices.push_back(QuadVertex{x + ((c == 1 || c == 2) ? w : 0.0f), y + (c >= 2 ? h : 0.0f), z, shade, 255,
                                          shade, 255});
    }
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    GfxBufferDesc vertexDesc;
    vertexDesc.size = static_cast<uint32_t>(vertices.size() * sizeof(QuadVertex));
    vertexDesc.target = kGfxBufferTargetVertex;
    vertexDesc.stride = sizeof(QuadVertex);
    s_Vertices = s_Device->CreateBuffer(vertexDesc);
    s_Device->SetBufferData(s_Vertices, vertices.data(), vertexDesc.size);
    GfxBufferDesc indexDesc;
    indexDesc.size = sizeof(indices);
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.stride = 2;
    s_Indices = s_Device->CreateBuffer(indexDesc);
    s_Device->SetBufferData(s_Indices, indices, sizeof(indices));
    VertexChannelsInfo channels{};
    // Offsets 0 and 12 follow QuadVertex: three floats, then four colour bytes. A change to that
    // struct must be repeated here.
    channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
    channels.channels[3] = ChannelInfo{0, 12, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
    s_Declaration = s_Device->GetVertexDeclaration(channels);

    const int32_t color = FastPropertyName::ToID("_Color");
    for (int m = 0; m < kOpaqueMaterials + kTransparentMaterials; ++m)
    {
        const bool transparent = m >= kOpaqueMaterials;
        Material* material = Material::CreateMaterial("Bench", s_Shaders[transparent ? 1 : 0]);
        // Red and blue shift by 0.1 per material, giving each its own colour, so a quad drawn with
        // the wrong material can show up in the pixel comparison.
        material->SetColor(color, ColorRGBAf(0.1f * m, 0.5f, 1.0f - 0.1f * m, transparent ? 0.5f : 1.0f));
        s_Materials.push_back(material);
        s_Snapshots.push_back(material->AcquireSharedMaterialData());
    }
    s_Scene = QUARN_NEW_ARGS(SharedRendererScene, kMemTempJobAlloc, kMemTempJobAlloc);
    dynamic_array<RenderNode>& nodes = s_Scene->queue.GetNodeArray();
    nodes.resize_uninitialized(kQuads);
    s_Slots.resize(kQuads);
    for (int i = 0; i < kQuads; ++i)
    {
        RenderNode& node = nodes[i];
        // The resize leaves the node memory uninitialized, so it is zeroed first and the fields
        // not assigned below stay zero.
        std::memset(static_cast<void*>(&node), 0, sizeof(node));
        float x, y, z;
        QuadCorners(i, x, y, z);
        node.localToWorld = Matrix4x4f::Identity;
        node.worldAABB = AABB(Vector3f(x, y, z), Vector3f(0.01f, 0.01f, 0.01f));
        node.lightmapIndex = kNoLightmapIndex;
        node.realtimeLightmapIndex = kNoLightmapIndex;
        node.sortingData = kDefaultSortingData;
        node.tieValue = static_cast<uint16_t>(i);
        // Quad 13 takes material 5, and quad 2001 takes material 8 + 1 = 9.
        const int m = i < kOpaque ? i % kOpaqueMaterials : kOpaqueMaterials + i % kTransparentMaterials;
        // Each slot takes its own reference, besides the one s_Snapshots holds.
        s_Snapshots[m]->AddRef();
        s_Slots[i] = RenderNodeMaterial{s_Snapshots[m], -1};
        node.materials = &s_Slots[i];
        node.materialCount = 1;
        node.drawCallback = &DrawQuadNode;
    }
    s_Scene->queue.SetPreparedNodeCount(kQuads);
    s_Loop = CreateRenderLoop();
    RenderLoopContext& context = *CreateRenderLoopContext(nullptr, *s_Scene, *s_Loop);
    context.m_CameraState.worldToCamera = Matrix4x4f::Identity;
    context.m_CameraState.orthographic = true;
    PrepareSortParameters(*s_Loop, false);
    // The render objects are built once here, and each Loop draws from the same lists, so building
    // them is not part of a timed frame.
    BuildRenderObjects(context, nullptr, 0);
}

// View and projection are identity, which is why the vertices are written directly in clip space.
void BeginFrame()
{
    RenderTexture::SetActive(s_Target);
    s_Device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    s_Device->SetViewMatrix(Matrix4x4f::Identity);
    s_Device->SetProjectionMatrix(Matrix4x4f::Identity);
}

// Opaque objects go first because the transparent quads blend with the colour already in the
// target. glFinish makes the time include the drawing itself, not just the submission of calls.
void Loop()
{
    BeginFrame();
    RenderLoopContext& context = *s_Loop->m_Context;
    RenderForwardPhase(context, context.m_OpaqueObjects, ForwardPassKind::OpaqueWithClear);
    RenderForwardPhase(context, context.m_TransparentObjects, ForwardPassKind::Transparent);
    glFinish();
}

// The pass is applied only when the snapshot differs from the previous quad's: an order of A, A,
// B, A applies three times. Starting from null makes the first quad always apply its own.
void Peer()
{
    BeginFrame();
    ShaderPassContext& passContext = *GetShaderPassContext();
    const RenderNodeQueue& queue = s_Scene->queue;
    const SharedMaterialData* applied = nullptr;
    for (uint32_t node : s_Order)
    {
        const SharedMaterialData* material = queue.GetNode(node).materials[0].sharedMaterialData;
        if (material != applied)
        {
            material->ApplyPass(*s_Device, *material->shader->GetShaderLabShader()->GetSubShader(0).GetPass(0),
                                passContext);
            applied = material;
        }
        s_Device->SetWorldMatrix(Matrix4x4f::Identity);
        DrawQuad(node);
    }
    glFinish();
}

std::vector<uint8_t> ReadTarget()
{
    return ReadRenderTextureRGBA8(*s_Device, s_Target, kWidth, kHeight);
}

void CheckPixels()
{
    Loop();
    const std::vector<uint8_t> loop = ReadTarget();
    Peer();
    const std::vector<uint8_t> peer = ReadTarget();
    size_t lit = 0;
    // Green is tested because the clear leaves it at 0, while every vertex has 255 and every
    // material 0.5. Without this count two empty frames would compare as equal.
    for (size_t i = 0; i < loop.size(); i += 4)
        lit += loop[i + 1] != 0 ? 1 : 0;
    CheckResult(s_Order.size() == kQuads, "the loop drew another number of quads");
    CheckResult(lit > 0, "the loop drew nothing");
    CheckResult(loop == peer, "the loop's pixels differ from the peer's");
}

// The tags, property names, resolver, program creator and pass context are put in place before the
// shaders are made. The result is false if a shader, the target or the recorded order is not as
// expected.
bool Setup()
{
    if (!ShaderTags::IsInitialized())
        ShaderTags::Initialize();
    InitializeBuiltinShaderParamNames();
    SetGfxPropertyNameResolver(&FastPropertyName::ToID);
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGlslGpuProgramGLES);
    if (GetShaderPassContext() == nullptr)
        CreateShaderPassContext();
    s_Shaders[0] = MakeShader(false);
    s_Shaders[1] = MakeShader(true);
    if (s_Shaders[0] == nullptr || s_Shaders[1] == nullptr)
        return false;
    s_Target = Object::Produce<RenderTexture>();
    s_Target->Reset();
    s_Target->SetWidth(kWidth);
    s_Target->SetHeight(kHeight);
    if (!s_Target->Create())
        return false;
    MakeScene();
    s_Recording = true;
    Loop();
    s_Recording = false;
    return s_Order.size() == kQuads;
}

// Users go before what they use: the context before its loop, the snapshots before their
// materials, and the target is deactivated before it is destroyed.
void Teardown()
{
    ReleaseRenderLoopContext(*s_Loop);
    DeleteRenderLoop(s_Loop);
    ReleaseSharedRendererScene(s_Scene);
    for (SharedMaterialData* snapshot : s_Snapshots)
        snapshot->Release();
    for (Material* material : s_Materials)
        DestroySingleObject(material);
    RenderTexture::SetActive(nullptr);
    DestroySingleObject(s_Target);
    s_Device->ReleaseBuffer(s_Vertices);
    s_Device->ReleaseBuffer(s_Indices);
    for (Shader* shader : s_Shaders)
        DestroySingleObject(shader);
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, nullptr);
    SetGfxPropertyNameResolver(nullptr);
    CleanupBuiltinShaderParamNames();
}

void BM_ForwardLoopFrame(benchmark::State& state)
{
    for (auto _ : state)
        Loop();
    state.SetItemsProcessed(state.iterations() * kQuads);
    CheckPixels();
}
BENCHMARK(BM_ForwardLoopFrame)->Unit(benchmark::kMicrosecond);

void BM_DirectDeviceDraws(benchmark::State& state)
{
    for (auto _ : state)
        Peer();
    state.SetItemsProcessed(state.iterations() * kQuads);
    CheckPixels();
}
BENCHMARK(BM_DirectDeviceDraws)->Unit(benchmark::kMicrosecond);

// The pixel check comes first, so both sides have already drawn a frame before any timing starts.
int CheckGoals()
{
    CheckPixels();
    const bool met =
        MeetsRatioGoals({{"ForwardLoopBench: " + std::to_string(kQuads) + " quads a frame / the direct draws", kGoal,
                          [] { Loop(); }, [] { Peer(); }}},
                        3, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace ForwardLoopBench

int main(int argc, char** argv)
{
    using namespace ForwardLoopBench;
    return RunOnPlayerDeviceGLES(argc, argv, "ForwardLoopBench", s_Device, Setup, CheckGoals, Teardown);
}
