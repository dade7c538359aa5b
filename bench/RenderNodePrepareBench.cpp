// Preparing the render nodes of 20,000 visible mesh renderers (one material each, a property sheet on
// every fourth) through the parallel preparation on 7 job workers, the waiting thread helping,
// against the render-node tests' main-thread oracle, which fills the same fields of the same nodes
// one after another on one thread, in the same process. Both sides start from a queue holding the
// previous round's nodes and release them first. Goal: the preparation in at most 0.5x the oracle's
// wall time. Interleaved repetitions, medians; `--check-goals` times the two by turns and exits 1
// when the goal is missed. Each side's nodes are checked against the other's once, outside the
// timing.
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/Camera/Tests/RenderNodeTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr size_t kRenderers = 20000;
constexpr int kWorkers = 7;
constexpr double kGoal = 0.5;

struct Scene
{
    std::vector<std::unique_ptr<TestRenderer>> renderers;
    std::vector<Material*> materials;
    std::vector<ShaderPropertySheet*> sheets;
    TestCull cull;
    std::unique_ptr<CullResults> results;
    std::unique_ptr<RenderNodeQueue> prepared;
    std::unique_ptr<RenderNodeQueue> oracle;
};
Scene* s_Scene = nullptr;

void MakeScene(Scene& scene)
{
    for (int i = 0; i < 16; ++i)
    {
        scene.materials.push_back(MakeTestMaterial("Bench", 2000 + i));
        scene.materials.back()->AcquireSharedMaterialData()->Release();
        scene.sheets.push_back(MakeTestSheet(static_cast<float>(i)));
    }
    scene.cull.nodes.resize(2);
    scene.cull.bounds.resize(2);
    scene.cull.visible.resize(2);
    for (size_t i = 0; i < kRenderers; ++i)
    {
        auto renderer = std::make_unique<TestRenderer>(RendererType::MeshRenderer);
        renderer->SetLayer(static_cast<uint32_t>(i % 32));
        RendererDataBlock& block = renderer->GetDataBlock();
        block.localToWorld.m_Data[12] = static_cast<float>(i);
        block.worldAABB = AABB(Vector3f(static_cast<float>(i), 0, 0), Vector3f(1, 1, 1));
        renderer->m_Materials = {scene.materials[i % 16]->GetInstanceID()};
        if (i % 4 == 0)
            renderer->SetCustomProperties(scene.sheets[i % 16]);
        renderer->m_MeshWord = static_cast<uint32_t>(i * 2654435761u);
        SceneNode node;
        node.renderer = renderer.get();
        node.layer = renderer->GetLayer();
        scene.cull.nodes[1].push_back(node);
        scene.cull.bounds[1].push_back(block.worldAABB);
        scene.cull.visible[1].push_back(static_cast<int32_t>(i));
        scene.renderers.push_back(std::move(renderer));
    }
    scene.results = std::make_unique<CullResults>();
    LoadTestCull(scene.cull, *scene.results);
    scene.prepared = std::make_unique<RenderNodeQueue>(kMemRenderer);
    scene.oracle = std::make_unique<RenderNodeQueue>(kMemRenderer);
}

void Prepare()
{
    PrepareRenderNodeQueue(*s_Scene->results, kPrepareAddProjectorNodes | kPrepareComputeProbes, *s_Scene->prepared);
}

void Oracle()
{
    PrepareOracle(*s_Scene->results, *s_Scene->oracle);
}

void CheckSidesAgree()
{
    Prepare();
    Oracle();
    CheckResult(s_Scene->prepared->GetNodeCount() == kRenderers, "the preparation missed nodes");
    CheckResult(CanonicalNodes(*s_Scene->prepared) == CanonicalNodes(*s_Scene->oracle),
                "the prepared nodes differ from the oracle's");
}

void BM_RenderNodePrepareJobs(benchmark::State& state)
{
    for (auto _ : state)
        Prepare();
    state.SetItemsProcessed(state.iterations() * kRenderers);
    CheckSidesAgree();
}
BENCHMARK(BM_RenderNodePrepareJobs)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_RenderNodePrepareMainThreadOracle(benchmark::State& state)
{
    for (auto _ : state)
        Oracle();
    state.SetItemsProcessed(state.iterations() * kRenderers);
    CheckSidesAgree();
}
BENCHMARK(BM_RenderNodePrepareMainThreadOracle)->UseRealTime()->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    CheckSidesAgree();
    const bool met =
        MeetsRatioGoals({{"RenderNodePrepare on " + std::to_string(kWorkers) + " workers / the main-thread oracle",
                          kGoal, [] { Prepare(); }, [] { Oracle(); }}},
                        5, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    CreateJobQueue("Job", "Worker", kWorkers);
    ScopedTestRendererCallbacks callbacks;
    Scene scene;
    s_Scene = &scene;
    MakeScene(scene);
    bool checkGoals = false;
    for (int i = 1; i < argc; ++i)
        checkGoals = checkGoals || std::string(argv[i]) == "--check-goals";
    const int result = checkGoals ? CheckGoals() : RunInterleavedRepetitions(argc, argv, 5);
    scene.prepared->Clear();
    scene.oracle->Clear();
    scene.results.reset();
    scene.renderers.clear();
    for (ShaderPropertySheet* sheet : scene.sheets)
        sheet->Release();
    for (Material* material : scene.materials)
        DestroyTestMaterial(material);
    DestroyJobQueue();
    return result;
}
