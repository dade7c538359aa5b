// Preparing and drawing 10,000 small sprites (2 pixels a side) with batching on through the OpenGL ES
// device (each renderer made into a render node, the run drawn as batches whose vertices 3 job workers
// write into the frame's transient buffers; a third row draws nodes prepared once), against the same
// quads (world-space position, colour, texture coordinate: 24 bytes a vertex) written by a plain loop
// into one mapped GL buffer and drawn with the same GL program through raw GL calls (its own vertex
// array, uniforms and one glDrawElements). Goal: the sprites at most 2 times the plain loop.
// Runs its repetitions interleaved at random (5 by default), medians reported; `--check-goals` times
// the two by turns and exits 1 when the goal is missed. Outside the timing: the batch writer's bytes
// for the prepared nodes equal the plain loop's, a frame takes the expected number of draws, and both
// sides leave the same pixels in the target, every sprite among them.
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Renderers/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "bench/CheckResult.h"
#include "bench/GLESPlayerDevice.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <GLES3/gl32.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace SpriteBatchBench
{
namespace
{
constexpr uint32_t kSprites = 10000;
constexpr int kWorkers = 3;
constexpr double kGoalRatio = 2.0;
constexpr int32_t kTargetSize = 256;
// Batches end below 32000 indices: 5333 quads a draw.
constexpr uint32_t kExpectedDraws = (kSprites + 5332) / 5333;

GfxDeviceGLES* s_Device = nullptr;
RenderSurfaceHandle s_Target;
GlslTestPrograms* s_Programs = nullptr;
GlslGpuProgramGLES* s_Program = nullptr;

// Both sides draw with one program: position through the built-in matrices, colour times coordinate.
constexpr const char* kProgram =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "uniform highp mat4 quarn_ObjectToWorld;\n"
    "uniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\n"
    "in mediump vec4 _glesColor;\n"
    "in highp vec2 _glesMultiTexCoord0;\n"
    "out mediump vec4 vColor;\n"
    "void main() { vColor = _glesColor * vec4(_glesMultiTexCoord0, 1.0, 1.0);\n"
    "  gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in mediump vec4 vColor;\n"
    "out mediump vec4 fragColor;\n"
    "void main() { fragColor = vColor; }\n"
    "#endif\n";

void BindProgram()
{
    ShaderPropertyTestSheet none;
    BindGlslTestProgram(*s_Device, s_Program, &s_Programs->Params(), none);
}

// The benchmark's target as the device's render target (again after a frame's start).
void BindTarget()
{
    RenderTargetSetup setup;
    setup.color[0] = s_Target.object;
    setup.colorCount = 1;
    s_Device->SetRenderTargetsImpl(setup);
    s_Device->SetViewport(RectInt{0, 0, kTargetSize, kTargetSize});
}

// A 256 x 256 RGBA8 colour target both sides draw into (the device draws nothing into a target that
// is not complete). The sprites' grid spreads over it, 2.5 pixels apart.
void MakeTarget()
{
    RenderSurfaceBase* surface = s_Device->AllocRenderSurface(true);
    surface->textureID = s_Device->CreateOwnedTextureID();
    surface->width = surface->scaledWidth = kTargetSize;
    surface->height = surface->scaledHeight = kTargetSize;
    surface->depth = 1;
    surface->samples = 1;
    surface->dim = kTexDim2D;
    s_Device->CreateRenderColorSurface(surface, 8);
    s_Target = RenderSurfaceHandle(surface);
    BindTarget();
}

struct Scene
{
    Texture2D* sheet = nullptr;
    Sprite* sprite = nullptr;
    Material* material = nullptr;
    std::vector<GameObject*> objects;
    std::vector<SpriteRenderer*> renderers;
    RenderNodeQueue queue{kMemRenderer};
    std::vector<uint32_t> indices;
    // The plain loop's inputs: the quad's local corners and coordinates, each sprite's matrix and colour.
    std::vector<Vector3f> corners;
    std::vector<Vector2f> uvs;
    std::vector<Matrix4x4f> matrices;
    std::vector<uint32_t> colours;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint vertexArray = 0;
    GLuint program = 0;
    GLint objectToWorld = -1;
    GLint viewProjection = -1;
    std::vector<uint16_t> plainIndices;

    void Make()
    {
        sheet = Object::Produce<Texture2D>();
        sheet->Reset();
        CheckResult(sheet->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 1), "the sheet texture");
        sprite = Object::Produce<Sprite>();
        sprite->Reset();
        sprite->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
        // A quad of 2 pixels a side (0.016 units), so the frame measures the sprites' work rather than
        // llvmpipe's fill, and each sprite covers pixel centres of its own.
        sprite->Initialize(sheet, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 2000, 0, SpriteMeshType::FullRect,
                           Vector4f(0, 0, 0, 0));
        material = Object::Produce<Material>();
        material->Reset();
        static const char* const kComponents[] = {"Transform", "SpriteRenderer", nullptr};
        for (uint32_t i = 0; i < kSprites; ++i)
        {
            GameObject& gameObject = CreateActiveGameObjectWithComponents("Sprite", kComponents);
            gameObject.QueryTransform()->SetPosition(
                Vector3f(-0.99f + static_cast<float>(i % 100) * 0.0198f, -0.99f + static_cast<float>(i / 100) * 0.0198f, 0.5f));
            SpriteRenderer& renderer = *gameObject.QueryComponent<SpriteRenderer>();
            renderer.SetMaterial(material, 0);
            renderer.SetSprite(sprite);
            renderer.SetColor(ColorRGBAf(0.5f + 0.05f * (i % 10), 1.0f, 0.25f, 1.0f));
            renderer.SetFlipX(i % 3 == 0);
            // The frame's renderer update pass, which follows the transforms: the nodes read the world
            // matrix it keeps.
            renderer.GetTransformInfo();
            objects.push_back(&gameObject);
            renderers.push_back(&renderer);
            indices.push_back(i);
        }
        CheckResult(sprite->PrepareRenderData(true), "the sprite prepares");
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        glGenVertexArrays(1, &vertexArray);
    }
    void Destroy()
    {
        queue.Clear();
        for (GameObject* gameObject : objects)
            DestroyObjectHighLevel(gameObject);
        DestroySingleObject(sprite);
        DestroySingleObject(material);
        DestroySingleObject(sheet);
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteBuffers(1, &indexBuffer);
        glDeleteVertexArrays(1, &vertexArray);
    }

    void Prepare()
    {
        queue.Clear(true);
        // Sized as the frame's preparation sizes it: each node is written whole.
        queue.GetNodeArray().resize_uninitialized(kSprites);
        for (uint32_t i = 0; i < kSprites; ++i)
            CheckResult(renderers[i]->AddAsRenderNode(queue, RenderNodeRequest{0, i}) == static_cast<int32_t>(i),
                        "a sprite renderer made no node");
    }
    // The sprite side: every node prepared, the run drawn batched, the frame ended.
    void RunSprites()
    {
        Prepare();
        DrawPrepared();
    }
    // The drawing half alone: the prepared nodes' run drawn batched, the frame ended.
    void DrawPrepared()
    {
        // A device frame, as a player runs one: its end gives the buffers the frame drew from back to
        // the pool, so the next frame's transient buffers reuse their stores.
        s_Device->BeginFrame();
        BindTarget();
        BindProgram();
        SpriteDrawSettings settings;
        DrawSpriteNodesWithSettings(*s_Device, queue, indices.data(), kSprites, 0, settings);
        ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::Always);
        EndDynamicGeometryFrame(*s_Device);
        s_Device->EndFrame();
    }

    // The peer's inputs, read once from the prepared nodes (what a plain renderer would keep).
    void TakePlainInputs()
    {
        Prepare();
        const SpriteNodeData& first = *static_cast<const SpriteNodeData*>(queue.GetNode(0).customData);
        const VertexData& vertices = first.mesh->m_VertexData;
        for (uint32_t v = 0; v < 4; ++v)
        {
            float position[3];
            float uv[2];
            std::memcpy(position, vertices.GetData() + vertices.GetChannelOffset(0) + v * vertices.GetChannelStride(0), 12);
            std::memcpy(uv, vertices.GetData() + vertices.GetChannelOffset(4) + v * vertices.GetChannelStride(4), 8);
            corners.push_back(Vector3f(position[0], position[1], position[2]));
            uvs.push_back(Vector2f(uv[0], uv[1]));
        }
        for (uint32_t i = 0; i < kSprites; ++i)
        {
            const RenderNode& node = queue.GetNode(i);
            const SpriteNodeData& data = *static_cast<const SpriteNodeData*>(node.customData);
            Matrix4x4f matrix = node.localToWorld;
            if (data.flipX != 0)
                matrix.Scale(Vector3f(-1.0f, 1.0f, 1.0f));
            matrices.push_back(matrix);
            colours.push_back(ConvertSpriteColorToColor32(data.color).GetUInt32());
        }
        const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
        for (uint32_t i = 0; i < kSprites; ++i)
            for (uint16_t k : quad)
                plainIndices.push_back(static_cast<uint16_t>((i * 4 + k) & 0xFFFF));
    }
    void WritePlain(uint8_t* out) const
    {
        for (uint32_t i = 0; i < kSprites; ++i)
        {
            const Matrix4x4f& m = matrices[i];
            for (uint32_t v = 0; v < 4; ++v)
            {
                const Vector3f p = m.MultiplyPoint3(corners[v]);
                const float position[3] = {p.x, p.y, p.z};
                std::memcpy(out, position, 12);
                std::memcpy(out + 12, &colours[i], 4);
                const float uv[2] = {uvs[v].x, uvs[v].y};
                std::memcpy(out + 16, uv, 8);
                out += kSpriteVertexStride;
            }
        }
    }
    // The peer: the same quads into one buffer, drawn by the same GL program with one indexed draw
    // (indices written once and the vertex layout kept in a vertex array, as a plain renderer of fixed
    // quads keeps them; the matrices are the identity the device's side draws with).
    void RunPlain()
    {
        glUseProgram(program);
        const Matrix4x4f& identity = Matrix4x4f::Identity;
        glUniformMatrix4fv(objectToWorld, 1, GL_FALSE, identity.m_Data);
        glUniformMatrix4fv(viewProjection, 1, GL_FALSE, identity.m_Data);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        const GLsizeiptr bytes = static_cast<GLsizeiptr>(kSprites) * 4 * kSpriteVertexStride;
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
        void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        if (mapped != nullptr)
            WritePlain(static_cast<uint8_t*>(mapped));
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(plainIndices.size()), GL_UNSIGNED_SHORT, nullptr);
        glBindVertexArray(0);
        s_Device->InvalidateState();
    }
    // The peer's program, its uniforms' locations and its vertex array (position, colour, coordinate
    // at the offsets the sprite batches use) with the indices.
    void MakePlainDrawing()
    {
        program = s_Program->GetVariant(0).program;
        objectToWorld = glGetUniformLocation(program, "quarn_ObjectToWorld");
        viewProjection = glGetUniformLocation(program, "quarn_MatrixVP");
        const GLint position = glGetAttribLocation(program, "_glesVertex");
        const GLint colour = glGetAttribLocation(program, "_glesColor");
        const GLint uv = glGetAttribLocation(program, "_glesMultiTexCoord0");
        CheckResult(program != 0 && objectToWorld >= 0 && viewProjection >= 0 && position >= 0 && colour >= 0 &&
                        uv >= 0,
                    "the peer's program has its matrices and attributes");
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kSprites) * 4 * kSpriteVertexStride, nullptr,
                     GL_STREAM_DRAW);
        glEnableVertexAttribArray(static_cast<GLuint>(position));
        glVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, kSpriteVertexStride, nullptr);
        glEnableVertexAttribArray(static_cast<GLuint>(colour));
        glVertexAttribPointer(static_cast<GLuint>(colour), 4, GL_UNSIGNED_BYTE, GL_TRUE, kSpriteVertexStride,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(12)));
        glEnableVertexAttribArray(static_cast<GLuint>(uv));
        glVertexAttribPointer(static_cast<GLuint>(uv), 2, GL_FLOAT, GL_FALSE, kSpriteVertexStride,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(16)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(plainIndices.size() * 2), plainIndices.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
        s_Device->InvalidateState();
    }

    // What a side left in the target, drawn on cleared black.
    std::vector<uint8_t> Drawn(void (Scene::*side)())
    {
        s_Device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        (this->*side)();
        std::vector<uint8_t> pixels(static_cast<size_t>(kTargetSize) * kTargetSize * 4);
        ImageReference image{kTexFormatRGBA32, kTargetSize, kTargetSize, kTargetSize * 4, pixels.data()};
        CheckResult(s_Device->ReadPixels(image, 0, 0, kTargetSize, kTargetSize, 0, 0), "the target reads back");
        return pixels;
    }
    // Both sides left the same pixels, and each sprite lit one of its own (the grid's sprites lie 2.5
    // pixels apart, so a sprite drawn elsewhere or not at all leaves fewer).
    bool SamePixels()
    {
        const std::vector<uint8_t> sprites = Drawn(&Scene::RunSprites);
        const std::vector<uint8_t> plain = Drawn(&Scene::RunPlain);
        uint32_t lit = 0;
        for (size_t i = 0; i < sprites.size(); i += 4)
            lit += (sprites[i] | sprites[i + 1] | sprites[i + 2]) != 0 ? 1 : 0;
        size_t differing = 0;
        for (size_t i = 0; i < sprites.size(); ++i)
            differing += sprites[i] != plain[i] ? 1 : 0;
        if (lit < kSprites || differing != 0)
            std::fprintf(stderr, "%u sprites lit %u pixels; %zu bytes differ from the plain loop's\n", kSprites, lit,
                         differing);
        return sprites == plain && lit >= kSprites;
    }

    // The batch writer's bytes for the prepared nodes equal the plain loop's.
    bool SameVertices()
    {
        Prepare();
        std::vector<SpriteBatchEntry> entries(kSprites);
        for (uint32_t i = 0; i < kSprites; ++i)
        {
            const RenderNode& node = queue.GetNode(i);
            const SpriteNodeData& data = *static_cast<const SpriteNodeData*>(node.customData);
            entries[i].matrix = node.localToWorld;
            entries[i].mesh = data.mesh;
            entries[i].packedColor = ConvertSpriteColorToColor32(data.color).GetUInt32();
            entries[i].vertexCount = 4;
            entries[i].indexCount = 6;
            entries[i].flipX = data.flipX;
        }
        std::vector<uint8_t> batch(static_cast<size_t>(kSprites) * 4 * kSpriteVertexStride);
        std::vector<uint16_t> batchIndices(static_cast<size_t>(kSprites) * 6);
        WriteSpriteBatch(entries.data(), kSprites, 0, batch.data(), batchIndices.data());
        std::vector<uint8_t> plain(batch.size());
        WritePlain(plain.data());
        return batch == plain && batchIndices == plainIndices;
    }
    bool DrawsAsExpected()
    {
        const uint32_t before = s_Device->GetStats().drawCalls;
        RunSprites();
        const uint32_t draws = s_Device->GetStats().drawCalls - before;
        if (draws != kExpectedDraws)
            std::fprintf(stderr, "a frame of %u sprites took %u draws, %u expected\n", kSprites, draws, kExpectedDraws);
        return draws == kExpectedDraws;
    }
};

Scene& GetScene()
{
    static Scene* s_Scene = nullptr;
    if (s_Scene == nullptr)
    {
        s_Scene = new Scene();
        s_Scene->Make();
        s_Scene->TakePlainInputs();
        s_Scene->MakePlainDrawing();
    }
    return *s_Scene;
}

int CheckGoals()
{
    Scene& scene = GetScene();
    const bool met = MeetsRatioGoals({{"sprites: a frame of " + std::to_string(kSprites) + " sprites / the plain loop",
                                       kGoalRatio, [&] { scene.RunSprites(); }, [&] { scene.RunPlain(); }}},
                                     10, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

void BM_SpriteRenderersBatched(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        scene.RunSprites();
    CheckResult(scene.DrawsAsExpected(), "a frame of sprites took another number of draws");
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SpriteRenderersBatched)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the batches cost once the nodes are made (the preparation is the rest of a frame).
void BM_SpriteRunDrawnOnly(benchmark::State& state)
{
    Scene& scene = GetScene();
    scene.Prepare();
    for (auto _ : state)
        scene.DrawPrepared();
    CheckResult(scene.DrawsAsExpected(), "a frame of sprites took another number of draws");
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SpriteRunDrawnOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainLoopQuads(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        scene.RunPlain();
    CheckResult(scene.SameVertices(), "the plain loop's quads differ from the batch writer's");
    CheckResult(scene.SamePixels(), "the sprites and the plain loop drew other pixels");
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_PlainLoopQuads)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace SpriteBatchBench

int main(int argc, char** argv)
{
    using namespace SpriteBatchBench;
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    if (GetJobQueue() != nullptr && GetJobWorkerCount() != kWorkers)
        DestroyJobQueue();
    if (GetJobQueue() == nullptr)
        CreateJobQueue("SpriteBatchBench", "SpriteBatchWorker", kWorkers);
    s_Device = MakePlayerDeviceGLES("SpriteBatchBench");
    if (s_Device == nullptr)
        return 1;
    MakeTarget();
    StartGlslProgramTests();
    GlslTestPrograms programs;
    s_Programs = &programs;
    s_Program = &programs.Make(kProgram, "SpriteBatchBench");
    CheckResult(s_Program->IsSupported(), "the benchmark's program compiles");
    Scene& scene = GetScene();
    CheckResult(scene.SameVertices(), "the plain loop's quads differ from the batch writer's");
    CheckResult(scene.DrawsAsExpected(), "a frame of sprites took another number of draws");
    CheckResult(scene.SamePixels(), "the sprites and the plain loop drew other pixels");
    const int result = argc == 2 && std::strcmp(argv[1], "--check-goals") == 0 ? CheckGoals()
                                                                               : RunInterleavedRepetitions(argc, argv, 5);
    scene.Destroy();
    ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::Always);
    ReleaseAllDynamicBuffers(*s_Device);
    ReleaseGeometryJobTasks();
    programs.DestroyAll(*s_Device);
    EndGlslProgramTests();
    s_Device->ReleaseRenderSurfaceData(s_Target);
    DestroyPlayerDeviceGLES(s_Device);
    return result;
}
