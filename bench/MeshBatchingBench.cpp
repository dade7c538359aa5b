// A frame of 2,000 small meshes (one vertex-coloured quad mesh, 2,000 mesh render nodes of one
// material of the built-in unlit vertex-colour shader) into a 1280 x 720 render texture on the OpenGL
// ES device (Mesa's llvmpipe), drawn through the forward render loop's draw batcher and the mesh
// nodes' run callback: once instanced (the material asks for instancing: the shader's instanced
// variant drawn once a batch of the device's instances per batch, 512 on llvmpipe: four draws, the
// object matrices packed by jobs) and once dynamically batched (the material does not: the quads
// transformed by geometry jobs into one dynamic chunk, one draw). The peer draws the same
// triangles with raw OpenGL ES: one glDrawElementsInstanced of the quad with the 2,000 object matrices
// as an instance attribute, written into their buffer by hand every frame. Goals: the instanced frame
// at most 1.5 times the peer, the dynamically batched one at most 2 times. Every corner lies on a
// binary fraction, so the three sides' read-back pixels are compared byte for byte once.
// Interleaved repetitions, medians; `--check-goals` times each side and the peer by turns (the median of
// at least seven pairs' ratios) and answers the goals as the exit status.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Batching/InstancingBatcher.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESRawDrawing.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "bench/CheckResult.h"
#include "bench/GLESPlayerDevice.h"
#include "bench/MedianTime.h"

#include <GLES3/gl32.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace MeshBatchingBench
{
// Three sides draw the same grid of coloured quads: two EngineSide scenes that differ in one
// material flag, and a RawSide that talks to GL directly. Setup builds everything once, so a timed
// Frame covers clearing, drawing and waiting for GL, plus the peer's matrix upload. Both engine
// sides draw into the one s_Target, so each has to be read back before the other draws. The sides
// share one GL context, and each Frame therefore re-establishes the state it depends on. Teardown
// undoes Setup in an order that keeps shared objects alive until their users are gone.
constexpr int kMeshes = 2000;
// 2,000 meshes fill 31 full rows of 64 (1,984) and 16 places of a 32nd row.
constexpr int kColumns = 64;
// 64 columns times 1/32 is 2, the whole clip-space width from -1 to 1; 32 rows take a height of 1,
// from -0.5 to 0.5.
constexpr float kPitch = 0.03125f; // 1 / 32 of the view: binary fractions throughout
// Half the pitch, so neighbouring quads never touch or overlap and the drawing order cannot change
// the picture.
constexpr float kSide = 0.015625f;
constexpr float kDepth = 0.5f;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr double kInstancedGoal = 1.5;
constexpr double kDynamicGoal = 2.0;

struct Corner
{
    float x, y;
    uint8_t r, g, b;
};
// The green and white corners give the quad a non-zero green channel, which CheckPixels uses to
// count lit pixels.
constexpr Corner kCorners[4] = {{0, 0, 255, 0, 0}, {kSide, 0, 0, 255, 0}, {kSide, kSide, 0, 0, 255}, {0, kSide, 255, 255, 255}};
// Clockwise as the camera sees it: the front faces.
constexpr uint16_t kIndices[6] = {0, 2, 1, 0, 3, 2};

// Passed to RunOnPlayerDeviceGLES by main; the functions here use it without a null check, so it
// has to be set before Setup runs.
GfxDeviceGLES* s_Device = nullptr;
Shader* s_Shader = nullptr;
Mesh* s_Mesh = nullptr;
RenderTexture* s_Target = nullptr;

// Mesh i goes to column i % 64 and row i / 64. Mesh 130 is in column 2 of row 2, at x = -1 + 2/32
// = -0.9375 and y = -0.5 + 2/32 = -0.4375. The engine nodes and the peer's matrices both take
// their positions from here, which the pixel comparison depends on.
Vector3f OriginOf(int i)
{
    return Vector3f(-1.0f + kPitch * float(i % kColumns), -0.5f + kPitch * float(i / kColumns), kDepth);
}

// One material's scene: the nodes, their slots and the loop that draws them.
struct EngineSide
{
    Material* material = nullptr;
    SharedMaterialData* snapshot = nullptr;
    // The nodes keep pointers into this vector, so it must not grow or be reassigned once Make has
    // filled it.
    std::vector<RenderNodeMaterial> slots;
    SharedRendererScene* scene = nullptr;
    RenderLoop* loop = nullptr;

    // Builds the nodes by hand, without game objects or culling, then the loop and its render
    // objects. It needs s_Device, s_Shader and s_Mesh to exist, and is meant to run once for each
    // side.
    void Make(bool instancing)
    {
        material = Material::CreateMaterial("Bench", s_Shader);
        material->SetColor(FastPropertyName::ToID("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        // The one difference between the two engine sides; geometry, positions and node flags are
        // the same.
        material->SetEnableInstancingVariants(instancing);
        // Taken after the colour and the instancing flag are set. All 2,000 slots refer to this
        // one snapshot, so the nodes share a single material.
        snapshot = material->AcquireSharedMaterialData();
        scene = QUARN_NEW_ARGS(SharedRendererScene, kMemTempJobAlloc, kMemTempJobAlloc);
        RenderNodeQueue& queue = scene->queue;
        dynamic_array<RenderNode>& nodes = queue.GetNodeArray();
        // The new elements hold indeterminate bytes, which is why the loop clears each node before
        // it sets any field.
        nodes.resize_uninitialized(kMeshes);
        slots.resize(kMeshes);
        for (int i = 0; i < kMeshes; ++i)
        {
            RenderNode& node = nodes[i];
            std::memset(static_cast<void*>(&node), 0, sizeof(node));
            const Vector3f origin = OriginOf(i);
            node.localToWorld.SetTranslate(origin);
            node.worldAABB = AABB(origin, Vector3f(kSide, kSide, 0.01f));
            node.lightmapIndex = kNoLightmapIndex;
            node.realtimeLightmapIndex = kNoLightmapIndex;
            node.sortingData = kDefaultSortingData;
            // The largest index, 1,999, fits in 16 bits, so each node keeps a distinct value.
            node.tieValue = static_cast<uint16_t>(i);
            // One reference for each slot, on top of the one held in snapshot, which Destroy gives
            // back separately.
            snapshot->AddRef();
            slots[i] = RenderNodeMaterial{snapshot, -1};
            // Valid because slots already has its final size; a push_back in this loop could move
            // the elements and leave earlier nodes dangling.
            node.materials = &slots[i];
            node.materialCount = 1;
            MeshRenderingData* data = MeshRenderingData::Create(*s_Device, *s_Mesh, kMemRenderer);
            SetupMeshRenderNode(queue.GetDataCursor(), node, data, nullptr, s_Mesh->AcquireSharedMeshData());
            // Drops the reference that Create gave this loop, and only after the node has been set
            // up with the data.
            data->Release();
            node.meshWord = s_Mesh->GetMeshID();
            node.drawFlags = RenderNodeBatchFlags::kBatchable | RenderNodeBatchFlags::kNotStaticallyBatched;
        }
        // The nodes were written straight into the array, so the queue has to be told how many of
        // them are ready.
        queue.SetPreparedNodeCount(kMeshes);
        loop = CreateRenderLoop();
        RenderLoopContext& context = *CreateRenderLoopContext(nullptr, *scene, *loop);
        // Matches the identity view matrix that Frame sets, so world positions are also view
        // positions.
        context.m_CameraState.worldToCamera = Matrix4x4f::Identity;
        context.m_CameraState.orthographic = true;
        PrepareSortParameters(*loop, false);
        // Done once here, so the timed Frame draws the objects but does not pay for building them.
        BuildRenderObjects(context, nullptr, 0);
    }

    void Frame()
    {
        // The raw side's GL calls leave state the device does not know of.
        s_Device->InvalidateState();
        RenderTexture::SetActive(s_Target);
        s_Device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        s_Device->SetViewMatrix(Matrix4x4f::Identity);
        s_Device->SetProjectionMatrix(Matrix4x4f::Identity);
        RenderLoopContext& context = *loop->m_Context;
        RenderForwardPhase(context, context.m_OpaqueObjects, ForwardPassKind::OpaqueWithClear);
        // Waits until GL has finished the work, so the time includes rasterising and not just
        // handing over commands. The peer ends its frame the same way, which keeps the ratio fair.
        glFinish();
    }

    // Both engine sides share s_Target, so this returns the picture of whichever drew last; call
    // it straight after this side's own Frame.
    std::vector<uint8_t> Read() const { return ReadRenderTextureRGBA8(*s_Device, s_Target, kWidth, kHeight); }

    // The null checks let this run after a Setup that stopped early. The loop and its context go
    // before the scene they were created on, and the context before the loop it is reached
    // through. The pointers are not reset, so it must run only once.
    void Destroy()
    {
        if (loop != nullptr)
        {
            ReleaseRenderLoopContext(*loop);
            DeleteRenderLoop(loop);
        }
        if (scene != nullptr)
            ReleaseSharedRendererScene(scene);
        if (snapshot != nullptr)
            snapshot->Release();
        if (material != nullptr)
            DestroySingleObject(material);
    }
};

// The peer: the quad, the matrices as a per-instance attribute, one instanced draw.
struct RawSide
{
    GLuint program = 0;
    GLuint array = 0, vertices = 0, indices = 0, matrices = 0;
    RawTargetGLES* target = nullptr;
    std::vector<float> matrixData;

    // Returns false when the program does not link or the render target is incomplete; Stop can
    // clean up after either.
    bool Start()
    {
        // The matrix fixes its location at 2 and, being a mat4, occupies locations 2 to 5. The
        // other two inputs carry no location in the shader; their names are passed along for
        // attributes 0 and 1.
        program = LinkRawProgramGLES("#version 300 es\n"
                                     "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\n"
                                     "layout(location = 2) in highp mat4 objectToWorld;\n"
                                     "out mediump vec4 vColor;\n"
                                     "void main() { vColor = _glesColor; gl_Position = objectToWorld * _glesVertex; }\n",
                                     "#version 300 es\nin mediump vec4 vColor;\nout mediump vec4 fragColor;\n"
                                     "void main() { fragColor = vColor; }\n",
                                     "_glesVertex", "_glesColor");
        if (program == 0)
            return false;
        // Three floats and four bytes make a 16-byte stride, with the colour at byte 12; the
        // attribute pointers below rely on this layout.
        struct Vertex
        {
            float x, y, z;
            uint8_t r, g, b, a;
        };
        Vertex quad[4];
        for (int c = 0; c < 4; ++c)
            quad[c] = Vertex{kCorners[c].x, kCorners[c].y, 0.0f, kCorners[c].r, kCorners[c].g, kCorners[c].b, 255};
        glGenVertexArrays(1, &array);
        // The vertex array records the attribute pointers and the index buffer binding that
        // follow, so Frame only has to bind the array.
        glBindVertexArray(array);
        glGenBuffers(1, &vertices);
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(0);
        // Normalised, so a byte of 255 reaches the shader as 1.0.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(1);
        glGenBuffers(1, &indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
        glGenBuffers(1, &matrices);
        glBindBuffer(GL_ARRAY_BUFFER, matrices);
        // Reserves 2,000 times 64 = 128,000 bytes without contents; Frame fills them before each
        // draw.
        glBufferData(GL_ARRAY_BUFFER, kMeshes * 64, nullptr, GL_DYNAMIC_DRAW);
        // One attribute per matrix column, at byte offsets 0, 16, 32 and 48 of each 64-byte
        // matrix. The divisor of 1 moves to the next matrix once per instance instead of once per
        // vertex.
        for (int column = 0; column < 4; ++column)
        {
            glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, 64, reinterpret_cast<void*>(column * 16));
            glEnableVertexAttribArray(2 + column);
            glVertexAttribDivisor(2 + column, 1);
        }
        glBindVertexArray(0);
        matrixData.resize(kMeshes * 16);
        target = new RawTargetGLES(kWidth, kHeight);
        return target->IsComplete();
    }

    void Frame()
    {
        // The engine sides leave their own state in this context, so everything the draw depends
        // on is set again here. The scissor test and the write masks also limit glClear, so they
        // have to be set before it.
        glBindFramebuffer(GL_FRAMEBUFFER, target->Framebuffer());
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // The matrices by hand: translations of the identity.
        for (int i = 0; i < kMeshes; ++i)
        {
            // GL reads matrices column by column, so the translation sits in elements 12 to 14.
            // Filling them is part of the timed frame, as the counterpart of the engine packing
            // its object matrices.
            float* m = matrixData.data() + i * 16;
            const Vector3f origin = OriginOf(i);
            const float values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, origin.x, origin.y, origin.z, 1};
            std::memcpy(m, values, sizeof(values));
        }
        glUseProgram(program);
        glBindVertexArray(array);
        // The vertex array does not record the GL_ARRAY_BUFFER binding, so the matrix buffer must
        // be bound explicitly for the update.
        glBindBuffer(GL_ARRAY_BUFFER, matrices);
        glBufferSubData(GL_ARRAY_BUFFER, 0, kMeshes * 64, matrixData.data());
        glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, kMeshes);
        // Unbound so that a later index buffer binding cannot change this array.
        glBindVertexArray(0);
        glFinish();
    }

    // Works after a Start that failed part way: deleting a null target does nothing, and GL
    // ignores the name 0. The program is taken out of use first, because GL puts off deleting one
    // that is still current.
    void Stop()
    {
        delete target;
        target = nullptr;
        glUseProgram(0);
        glDeleteProgram(program);
        glDeleteBuffers(1, &vertices);
        glDeleteBuffers(1, &indices);
        glDeleteBuffers(1, &matrices);
        glDeleteVertexArrays(1, &array);
    }
};

EngineSide s_Instanced;
EngineSide s_Dynamic;
RawSide s_Raw;

// Looks the shader up by resource name and returns null when it is missing or yields no ShaderLab
// shader, which makes Setup fail. The compiled blob has to be in place before PrepareLoadedData
// and AwakeFromLoad run.
Shader* MakeShader()
{
    const BuiltinShaderSource* unlit = nullptr;
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
        if (std::strcmp(source.resourceName, "Unlit-VertexColor.shader") == 0)
            unlit = &source;
    if (unlit == nullptr)
        return nullptr;
    Shader* shader = Object::Produce<Shader>();
    shader->Reset();
    FillBuiltinShader(*shader, *unlit);
    const std::vector<uint8_t> blob = MakeBuiltinShaderBlob(*unlit);
    shader->GetDecompressedBlob().assign(blob.begin(), blob.end());
    shader->PrepareLoadedData();
    shader->AwakeFromLoad(AwakeFromLoadMode::Default);
    return shader->GetShaderLabShader() != nullptr ? shader : nullptr;
}

// Builds the quad from the same kCorners and kIndices as the peer, with the indices widened to 32
// bits for SetIndices.
Mesh* MakeMesh()
{
    Mesh* mesh = Mesh::CreateMesh("Bench quad");
    std::vector<Vector3f> positions;
    std::vector<uint8_t> colours;
    for (const Corner& c : kCorners)
    {
        positions.push_back(Vector3f(c.x, c.y, 0.0f));
        colours.insert(colours.end(), {c.r, c.g, c.b, 255});
    }
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetChannel(VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4}, colours.data(), 4);
    const uint32_t indices[6] = {kIndices[0], kIndices[1], kIndices[2], kIndices[3], kIndices[4], kIndices[5]};
    mesh->SetIndices(indices, 6, 0, MeshTopology::Triangles);
    return mesh;
}

// The number of draws a frame of the side made.
uint32_t DrawsOf(EngineSide& side)
{
    // The device's counter keeps running, so the frame's share is the difference. The peer's draws
    // bypass the device and are not counted.
    const uint32_t before = s_Device->GetStats().drawCalls;
    side.Frame();
    return s_Device->GetStats().drawCalls - before;
}

// Draws one frame of each side outside the timing and compares draw counts and pixels. Each engine
// frame is read back before the next one overwrites the shared target.
void CheckPixels()
{
    // The instancing buffer holds the device's instances per batch (512 on llvmpipe: four draws).
    const uint32_t perBatch = GetInstancingMaxInstancesPerBatch();
    // Division rounded up: with 512 instances a batch, (2000 + 511) / 512 = 4, the last batch
    // holding 464 meshes.
    CheckResult(DrawsOf(s_Instanced) == (kMeshes + perBatch - 1) / perBatch, "the instanced frame is not one draw a batch of instances");
    const std::vector<uint8_t> instanced = s_Instanced.Read();
    CheckResult(DrawsOf(s_Dynamic) == 1, "the dynamically batched frame is not one draw");
    const std::vector<uint8_t> dynamic = s_Dynamic.Read();
    s_Raw.Frame();
    const std::vector<uint8_t> raw = s_Raw.target->Read();
    // Counts pixels with some green, which the black background lacks. Without this, three equally
    // empty pictures would pass the comparisons below.
    size_t lit = 0;
    for (size_t i = 0; i < raw.size(); i += 4)
        lit += raw[i + 1] != 0 ? 1 : 0;
    CheckResult(lit > 0, "the peer drew nothing");
    CheckResult(instanced == raw, "the instanced frame's pixels differ from the peer's");
    CheckResult(dynamic == raw, "the dynamically batched frame's pixels differ from the peer's");
}

// Prepares the engine services first, because making the shader, mesh and scenes depends on them.
// Returns false when the shader, instancing, or one of the render targets is not available.
bool Setup()
{
    if (!ShaderTags::IsInitialized())
        ShaderTags::Initialize();
    InitializeBuiltinShaderParamNames();
    InitializeInstancedBuiltins();
    UpdateInstancingCaps();
    SetGfxPropertyNameResolver(&FastPropertyName::ToID);
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGlslGpuProgramGLES);
    GetGfxDeviceServiceHooks().releaseSharedMeshData = [](SharedMeshData* data) { data->Release(); };
    if (GetShaderPassContext() == nullptr)
        CreateShaderPassContext();
    s_Shader = MakeShader();
    if (s_Shader == nullptr || !IsInstancingEnabled())
        return false;
    s_Mesh = MakeMesh();
    s_Target = Object::Produce<RenderTexture>();
    s_Target->Reset();
    s_Target->SetWidth(kWidth);
    s_Target->SetHeight(kHeight);
    if (!s_Target->Create())
        return false;
    s_Instanced.Make(true);
    s_Dynamic.Make(false);
    return s_Raw.Start();
}

// The scenes go before the mesh and shader they use, and the target stops being active before it
// is destroyed. The hooks are cleared last, since releasing those objects may still need them.
void Teardown()
{
    s_Raw.Stop();
    s_Instanced.Destroy();
    s_Dynamic.Destroy();
    // Stop has just changed GL bindings behind the device's back, so its cached state is dropped
    // before the device is used again.
    s_Device->InvalidateState();
    RenderTexture::SetActive(nullptr);
    if (s_Target != nullptr)
        DestroySingleObject(s_Target);
    if (s_Mesh != nullptr)
        DestroySingleObject(s_Mesh);
    if (s_Shader != nullptr)
        DestroySingleObject(s_Shader);
    GetGfxDeviceServiceHooks().releaseSharedMeshData = nullptr;
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, nullptr);
    SetGfxPropertyNameResolver(nullptr);
    CleanupBuiltinShaderParamNames();
}

void BM_InstancedMeshes(benchmark::State& state)
{
    for (auto _ : state)
        s_Instanced.Frame();
    state.SetItemsProcessed(state.iterations() * kMeshes);
    // Runs after the measuring loop, so the extra frames and read-backs do not count in the time.
    CheckPixels();
}
BENCHMARK(BM_InstancedMeshes)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DynamicallyBatchedMeshes(benchmark::State& state)
{
    for (auto _ : state)
        s_Dynamic.Frame();
    state.SetItemsProcessed(state.iterations() * kMeshes);
    CheckPixels();
}
BENCHMARK(BM_DynamicallyBatchedMeshes)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawInstancedDraw(benchmark::State& state)
{
    for (auto _ : state)
        s_Raw.Frame();
    state.SetItemsProcessed(state.iterations() * kMeshes);
    CheckPixels();
}
BENCHMARK(BM_RawInstancedDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

int CheckGoals()
{
    // Checked first, so the ratios compare sides known to draw the same picture.
    CheckPixels();
    const std::string meshes = std::to_string(kMeshes) + " meshes";
    const bool met = MeetsRatioGoals({{"MeshBatchingBench: " + meshes + " instanced / the raw instanced draw",
                                       kInstancedGoal, [] { s_Instanced.Frame(); }, [] { s_Raw.Frame(); }},
                                      {"MeshBatchingBench: " + meshes + " dynamically batched / the raw instanced draw",
                                       kDynamicGoal, [] { s_Dynamic.Frame(); }, [] { s_Raw.Frame(); }}},
                                     5, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace MeshBatchingBench

int main(int argc, char** argv)
{
    using namespace MeshBatchingBench;
    // Setup and Teardown are handed over rather than called here, because both need the device and
    // its context to be alive.
    return RunOnPlayerDeviceGLES(argc, argv, "MeshBatchingBench", s_Device, Setup, CheckGoals, Teardown);
}
