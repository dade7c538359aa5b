// Building and sorting the render objects of 20,000 visible render nodes with two material slots
// each (an opaque and, on every third node, a transparent material; 64 materials over two shaders)
// through the render-loop driver's BuildRenderObjects and the loops' introsort, against filling the
// same records in a plain loop and std::sort on the material key. Both sides sort both lists on the
// material key. Goal: at most 1.5 times the peer. Interleaved repetitions, medians; `--check-goals`
// times the two by turns and exits 1 when the goal is missed. The two sides' sorted keys are
// compared once, outside the timing.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopSort.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr size_t kNodes = 20000;
constexpr int kMaterials = 64;
constexpr double kGoal = 1.5;

// Shared fixture for both timed functions. MakeScene fills it once, and FreeScene gives back the
// raw pointers; the vectors go with the Scene object itself, so the nodes' pointers into slots
// stay valid until after the teardown.
struct Scene
{
    std::vector<Shader*> shaders;
    std::vector<SharedMaterialData*> materials;
    std::vector<RenderNodeMaterial> slots;
    SharedRendererScene* shared = nullptr;
    RenderLoop* loop = nullptr;
    std::vector<RenderObjectData> peerOpaque;
    std::vector<RenderObjectData> peerTransparent;
};
// The timed functions are passed around as plain function pointers without arguments, so they
// reach the fixture through this pointer. main sets it before anything runs and clears it after
// FreeScene.
Scene* s_Scene = nullptr;

// Builds a shader in memory by filling its parsed form and then running the load steps on it. The
// queue name goes in as a subshader tag; PlainBuildAndSort later reads the resulting number from
// GetShaderLabShader()->m_Queue. The form has to be complete before PrepareLoadedData, and the
// subshader before it is pushed, because push_back copies it.
Shader* MakeShader(const char* name, const char* queue)
{
    Shader* shader = Object::Produce<Shader>();
    shader->Reset();
    SerializedShader& form = *shader->GetParsedForm();
    form.m_Name = name;
    SerializedSubShader sub;
    SerializedPass pass;
    pass.m_Type = static_cast<int32_t>(SerializedPassType::Grab);
    sub.m_Passes.push_back(pass);
    sub.m_Passes.push_back(pass);
    sub.m_Tags.tags[shadertag::Queue.id] = ShaderTag(queue).id;
    form.m_SubShaders.push_back(sub);
    shader->PrepareLoadedData();
    shader->AwakeFromLoad(AwakeFromLoadMode::Default);
    return shader;
}

void MakeScene(Scene& scene)
{
    scene.shaders = {MakeShader("Bench/Opaque", "Geometry"), MakeShader("Bench/Transparent", "Transparent")};
    for (int i = 0; i < kMaterials; ++i)
    {
        SharedMaterialData* material = QUARN_NEW_ARGS(SharedMaterialData, kMemMaterial, kMemMaterial);
        // Every fourth material is transparent: indices 3, 7, ... 63 give 16 of them, and the
        // other 48 are opaque. The slot choice below relies on this pattern.
        material->shader = scene.shaders[i % 4 == 3 ? 1 : 0];
        // IDs run from 1000 to 1000 + 63 * 37 = 3331, below 4096, so they survive the shift by 20
        // into a 32-bit material key without losing bits, and different materials never share the
        // upper part of a key.
        material->materialInstanceID = 1000 + i * 37;
        scene.materials.push_back(material);
    }
    scene.shared = QUARN_NEW_ARGS(SharedRendererScene, kMemTempJobAlloc, kMemTempJobAlloc);
    // Sized once, before the nodes take addresses into it. Growing it afterwards could move the
    // storage and leave every node's materials pointer dangling.
    scene.slots.resize(kNodes * 2);
    dynamic_array<RenderNode>& nodes = scene.shared->queue.GetNodeArray();
    nodes.resize_uninitialized(kNodes);
    for (size_t i = 0; i < kNodes; ++i)
    {
        RenderNode& node = nodes[i];
        // The array was resized without initialization, so fields not assigned below would hold
        // garbage. PlainBuildAndSort reads one of them, blockWord1.
        std::memset(static_cast<void*>(&node), 0, sizeof(node));
        // Lays the nodes out in 100 rows of 200, with x from -100 to 99 and z from -1 to -100.
        // Node 450 gets x = 50 - 100 = -50 and z = -2 - 1 = -3.
        const float x = static_cast<float>(i % 200) - 100.0f;
        const float z = -static_cast<float>(i / 200) - 1.0f;
        node.worldAABB = AABB(Vector3f(x, 0.0f, z), Vector3f(0.5f, 0.5f, 0.5f));
        // The group sits in the upper 32 bits and the sorting key, here 0, in the lower 32; the
        // plain loop unpacks them the same way.
        node.sortingData = uint64_t(kNoSortingGroup) << 32;
        // The multiplication scatters neighbouring nodes so the input does not arrive ordered. The
        // mask keeps bits 1 to 20, exactly those that the material key takes after its shift by
        // one.
        node.customPropertiesFlags = static_cast<uint32_t>((i * 2654435761u) & 0x1FFFFEu);
        node.meshWord = static_cast<uint32_t>(i % 97);
        node.materialCount = 2;
        node.materials = &scene.slots[i * 2];
        // Clearing the low two bits gives a multiple of 4, an opaque material; setting both gives
        // the transparent one of the same group of four. Node 9: 63 becomes 60, and since 9
        // divides by 3 the second slot gets 63. Node 10: 70 % 64 = 6 becomes 4, and the second
        // slot gets 8, opaque again. The modulo wraps 60 + 4 to 0.
        const int opaque = static_cast<int>((i * 7) % kMaterials) & ~3;
        const int second = i % 3 == 0 ? opaque | 3 : (opaque + 4) % kMaterials;
        scene.slots[i * 2] = RenderNodeMaterial{scene.materials[static_cast<size_t>(opaque)], -1};
        scene.slots[i * 2 + 1] = RenderNodeMaterial{scene.materials[static_cast<size_t>(second)], -1};
        // One reference per slot, on top of the one FreeScene releases for each material.
        scene.materials[static_cast<size_t>(opaque)]->AddRef();
        scene.materials[static_cast<size_t>(second)]->AddRef();
    }
    scene.shared->queue.SetPreparedNodeCount(static_cast<uint32_t>(kNodes));
    scene.loop = CreateRenderLoop();
    CreateRenderLoopContext(nullptr, *scene.shared, *scene.loop);
    // Room for all records in either list, so push_back never reallocates while being timed; clear
    // keeps the capacity between runs.
    scene.peerOpaque.reserve(kNodes * 2);
    scene.peerTransparent.reserve(kNodes * 2);
}

// Takes things down in reverse order of creation: the loop was set up against the shared scene,
// the nodes point at materials, and the materials point at shaders.
void FreeScene(Scene& scene)
{
    DeleteRenderLoop(scene.loop);
    ReleaseSharedRendererScene(scene.shared);
    for (SharedMaterialData* material : scene.materials)
        material->Release();
    for (Shader* shader : scene.shaders)
        DestroySingleObject(shader);
}

struct MaterialKeyLess
{
    bool operator()(const RenderObjectData& a, const RenderObjectData& b) const
    {
        return a.materialKey < b.materialKey;
    }
};

void DriverBuildAndSort()
{
    RenderLoop& loop = *s_Scene->loop;
    RenderLoopContext& context = *loop.m_Context;
    // Emptied first so that records of an earlier run do not count towards this one; ResultsAgree
    // expects exactly two per node.
    context.m_OpaqueObjects.clear();
    context.m_TransparentObjects.clear();
    PrepareSortParameters(loop, false);
    BuildRenderObjects(context, nullptr, 0);
    for (RenderObjectList* list : {&context.m_OpaqueObjects, &context.m_TransparentObjects})
        qsort_internal(list->data(), list->data() + list->size(), static_cast<ptrdiff_t>(list->size()),
                       MaterialKeyLess());
}

// The same records, field by field in one loop, perspective sorting from the origin.
void PlainBuildAndSort()
{
    Scene& scene = *s_Scene;
    scene.peerOpaque.clear();
    scene.peerTransparent.clear();
    const RenderNodeQueue& queue = scene.shared->queue;
    for (uint32_t i = 0; i < queue.GetPreparedNodeCount(); ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        const Vector3f& p = node.worldAABB.m_Center;
        // Squared distance, no root taken. Node 450 gives 2500 + 9 = 2509, so its sortDistance is
        // -2509 and its viewDepth is 3.
        const float d2 = p.x * p.x + p.y * p.y + p.z * p.z;
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
        {
            const SharedMaterialData& material = *node.materials[slot].sharedMaterialData;
            const int32_t renderQueue = material.shader->GetShaderLabShader()->m_Queue;
            RenderObjectData object;
            object.shader = material.shader;
            // Material ID in the upper 12 bits, 20 property bits below, so sorting groups records
            // by material first and by properties within a material.
            object.materialKey = (static_cast<uint32_t>(material.materialInstanceID) << 20) |
                                 ((node.customPropertiesFlags >> 1) & 0xFFFFFu);
            object.nodeIndex = i;
            object.queue = static_cast<int16_t>(renderQueue);
            object.subMeshIndex = static_cast<uint16_t>(slot);
            object.subShaderIndex = -1;
            object.nodeValue = static_cast<int32_t>(node.blockWord1);
            object.materialIndex = static_cast<uint16_t>(slot << 1);
            object.sortDistance = -d2;
            object.viewDepth = -p.z;
            object.instancingKey = 0;
            object.sortingKey = static_cast<uint32_t>(node.sortingData);
            object.sortingGroup = static_cast<uint32_t>(node.sortingData >> 32);
            (renderQueue <= kLastOpaqueRenderQueue ? scene.peerOpaque : scene.peerTransparent).push_back(object);
        }
    }
    std::sort(scene.peerOpaque.begin(), scene.peerOpaque.end(), MaterialKeyLess());
    std::sort(scene.peerTransparent.begin(), scene.peerTransparent.end(), MaterialKeyLess());
}

// Compares keys and queues position by position and leaves the other fields out. Neither sort is
// stable, so records with equal keys may come out in different orders; equal keys here mean the
// same material and hence the same queue, so such ties cannot cause a mismatch.
bool SameKeys(const RenderObjectList& ours, const std::vector<RenderObjectData>& peer)
{
    if (ours.size() != peer.size())
        return false;
    for (size_t i = 0; i < peer.size(); ++i)
        if (ours[i].materialKey != peer[i].materialKey || ours[i].queue != peer[i].queue)
            return false;
    return true;
}

// Runs both sides afresh, so it does not depend on which one was timed last. The total must be
// 40,000, and the transparent list must not be empty, or that comparison would pass without
// checking anything. The scene yields 33,333 opaque and 6,667 transparent records.
bool ResultsAgree()
{
    DriverBuildAndSort();
    PlainBuildAndSort();
    const RenderLoopContext& context = *s_Scene->loop->m_Context;
    return context.m_OpaqueObjects.size() + context.m_TransparentObjects.size() == kNodes * 2 &&
           !context.m_TransparentObjects.empty() && SameKeys(context.m_OpaqueObjects, s_Scene->peerOpaque) &&
           SameKeys(context.m_TransparentObjects, s_Scene->peerTransparent);
}

void BM_RenderLoopBuildAndSort(benchmark::State& state)
{
    for (auto _ : state)
        DriverBuildAndSort();
    // Items are nodes, not records; an iteration produces twice as many records.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kNodes));
    CheckResult(ResultsAgree(), "the driver's render objects differ from the plain loop's");
}
BENCHMARK(BM_RenderLoopBuildAndSort)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopBuildAndStdSort(benchmark::State& state)
{
    for (auto _ : state)
        PlainBuildAndSort();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kNodes));
    CheckResult(ResultsAgree(), "the plain loop's records differ from the driver's");
}
BENCHMARK(BM_PlainLoopBuildAndStdSort)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    // Checked before timing, so a ratio is not measured on differing results.
    CheckResult(ResultsAgree(), "render objects");
    const bool met = MeetsRatioGoals(
        {{"RenderLoopDriverBench: " + std::to_string(kNodes) + " nodes, two slots each / the plain loop", kGoal,
          &DriverBuildAndSort, &PlainBuildAndSort}},
        5, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

int main(int argc, char** argv)
{
    // The object model and the shader tags must be up before MakeScene, which produces Shader
    // objects and looks up tag ids. The tags are initialized here only if startup has not done so.
    RunStartup(StartupStage::ObjectModel);
    if (!ShaderTags::IsInitialized())
        ShaderTags::Initialize();
    Scene scene;
    s_Scene = &scene;
    MakeScene(scene);
    int result = 0;
    // Goal mode needs the flag as the sole argument; any other command line goes to the benchmark
    // runner. Both paths store their status instead of returning, so FreeScene runs either way.
    if (argc == 2 && strcmp(argv[1], "--check-goals") == 0)
        result = CheckGoals();
    else
        result = RunInterleavedRepetitions(argc, argv, 5);
    FreeScene(scene);
    s_Scene = nullptr;
    return result;
}
