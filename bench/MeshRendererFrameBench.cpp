// One frame of 10,000 mesh renderers on the null device: each registered in the renderer scene
// (switched on), its transform moved, its transform information updated by the renderer update
// manager's jobs and its mesh render node prepared by culling's preparation jobs (as for a camera
// that sees every renderer) into a node queue, then switched off again;
// against a plain loop writing the same world matrices and world bounds into arrays. Goal: at most
// 2 times the plain loop. Runs its repetitions interleaved at random (5 by default), medians
// reported; `--check-goals` times the two by turns and exits 1 when the goal is missed. Both sides'
// bounds are checked once outside the timing.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace MeshRendererFrameBench
{
namespace
{
constexpr int kRenderers = 10000;
constexpr double kGoalRatio = 2.0;

Vector3f PositionOf(int i, int frame)
{
    return Vector3f(static_cast<float>(i % 100), static_cast<float>(i / 100), static_cast<float>(frame % 7));
}

struct Frame
{
    GfxDeviceNull device;
    std::vector<MeshRenderer*> renderers;
    std::vector<Transform*> transforms;
    std::unordered_map<const BaseRenderer*, int> indexOf;
    // Preparation jobs take pages for the nodes' materials: the label must be one any thread may free.
    RenderNodeQueue queue{kMemRenderer};
    int frame = 0;
    // The plain loop's output.
    std::vector<Matrix4x4f> matrices = std::vector<Matrix4x4f>(kRenderers);
    std::vector<AABB> bounds = std::vector<AABB>(kRenderers);
    AABB meshBounds;

    Frame()
    {
        SetGfxDevice(&device);
        Mesh* mesh = Mesh::CreateMesh("Cube");
        const Vector3f corners[3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}};
        mesh->SetVertices(corners, 3);
        const uint32_t indices[3] = {0, 1, 2};
        mesh->SetIndices(indices, 3, 0, MeshTopology::Triangles);
        mesh->RecalculateBounds();
        meshBounds = mesh->GetBounds();
        static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        for (int i = 0; i < kRenderers; ++i)
        {
            GameObject& go = CreateGameObjectWithComponents("Box", true, 0, kComponents);
            go.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
            MeshRenderer* renderer = go.QueryComponent<MeshRenderer>();
            renderer->SetEnabled(false);
            indexOf[renderer] = static_cast<int>(renderers.size());
            renderers.push_back(renderer);
            transforms.push_back(go.QueryTransform());
        }
    }

    void RunRenderers()
    {
        ++frame;
        for (MeshRenderer* renderer : renderers)
            renderer->SetEnabled(true);
        for (int i = 0; i < kRenderers; ++i)
            transforms[i]->SetPosition(PositionOf(i, frame));
        RendererScene& scene = GetRendererScene();
        GetRendererUpdateManagerPtr()->UpdateAll(scene);
        // Every registered renderer is visible in one cull list.
        CullResults results;
        results.AllocateLists(1);
        const size_t count = scene.GetNodeCount();
        results.cullLists[0] = RendererCullList{scene.GetDynamicBounds(), scene.GetDynamicNodes(), count};
        results.AllocateVisibleList(0, count);
        for (size_t i = 0; i < count; ++i)
            results.output.visible[0].indices[i] = static_cast<int32_t>(i);
        results.output.visible[0].size = static_cast<int32_t>(count);
        PrepareRenderNodeQueue(results, kPrepareAddProjectorNodes | kPrepareComputeProbes, queue);
        for (MeshRenderer* renderer : renderers)
            renderer->SetEnabled(false);
    }

    void RunPlain()
    {
        ++frame;
        for (int i = 0; i < kRenderers; ++i)
        {
            Matrix4x4f m;
            m.SetTRS(PositionOf(i, frame), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
            matrices[i] = m;
            bounds[i] = TransformAABB(meshBounds, m);
        }
        benchmark::DoNotOptimize(bounds.data());
    }

    // One node per renderer, each with its renderer's moved bounds (nodes in the scene's order).
    bool RenderersAgree()
    {
        if (queue.GetNodeCount() != static_cast<size_t>(kRenderers))
            return false;
        std::vector<bool> seen(kRenderers, false);
        for (int n = 0; n < kRenderers; ++n)
        {
            const RenderNode& node = queue.GetNode(n);
            const auto found = indexOf.find(node.renderer);
            if (found == indexOf.end() || seen[found->second])
                return false;
            seen[found->second] = true;
            if (!(node.worldAABB.m_Center == PositionOf(found->second, frame) + meshBounds.m_Center))
                return false;
        }
        return true;
    }

    bool PlainAgrees()
    {
        for (int i = 0; i < kRenderers; ++i)
            if (!(bounds[i].m_Center == PositionOf(i, frame) + meshBounds.m_Center))
                return false;
        return true;
    }
};

Frame& GetFrame()
{
    static Frame* frame = new Frame();
    return *frame;
}

int CheckGoals()
{
    Frame& frame = GetFrame();
    frame.RunRenderers();
    CheckResult(frame.RenderersAgree(), "a prepared node lacks its renderer's moved bounds");
    frame.RunPlain();
    CheckResult(frame.PlainAgrees(), "the plain loop wrote other bounds");
    const bool met = MeetsRatioGoals({{"mesh renderers: a frame of " + std::to_string(kRenderers) + " / the plain loop",
                                       kGoalRatio, [&] { frame.RunRenderers(); }, [&] { frame.RunPlain(); }}},
                                     3, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

void BM_MeshRendererFrame(benchmark::State& state)
{
    Frame& frame = GetFrame();
    for (auto _ : state)
        frame.RunRenderers();
    CheckResult(frame.RenderersAgree(), "a prepared node lacks its renderer's moved bounds");
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_MeshRendererFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainMatrixAndBoundsLoop(benchmark::State& state)
{
    Frame& frame = GetFrame();
    for (auto _ : state)
        frame.RunPlain();
    CheckResult(frame.PlainAgrees(), "the plain loop wrote other bounds");
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_PlainMatrixAndBoundsLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace MeshRendererFrameBench

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    if (GetJobQueue() == nullptr)
        CreateJobQueue("Job", "Worker", 7);
    bool checkGoals = false;
    for (int i = 1; i < argc; ++i)
        checkGoals = checkGoals || std::string(argv[i]) == "--check-goals";
    return checkGoals ? MeshRendererFrameBench::CheckGoals() : RunInterleavedRepetitions(argc, argv, 5);
}
