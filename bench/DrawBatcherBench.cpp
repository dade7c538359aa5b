// Drawing 10,000 mesh nodes with 8 materials (sorted by material, 1,250 nodes each) through the
// lighting state caches and the draw batcher to the recording device, against issuing the same
// draws one by one straight to the same device with every per-object vector (lightmap
// scale-offsets, LOD fade, the seven SH vectors, probe occlusion, both reflection-probe slots)
// written each time. Goal: the batched path at most 0.7 times the peer. Interleaved repetitions,
// medians; `--check-goals` times the two by turns and exits 1 when the goal is missed. Both sides'
// drawn node counts are compared once, outside the timing.
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/LightingStateCaches.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
constexpr uint32_t kNodes = 10000;
constexpr uint32_t kMaterials = 8;
// The highest allowed ratio of the batched time to the single draws' time.
constexpr double kGoal = 0.7;

// Only the addresses of these elements are used, as material identities; their values are never
// read.
int s_Materials[kMaterials];
// Raised by both draw callbacks, in timed runs too. The total means something only in
// ResultsAgree, which sets it to zero before each side.
uint64_t s_DrawnNodes = 0;

// Draws one node, as far as the count goes. The clobber forces the counter out to memory on every
// call, so the increments can't be merged.
void DrawOne(const RenderNodeQueue&, uint32_t, uint32_t, int32_t)
{
    ++s_DrawnNodes;
    benchmark::ClobberMemory();
}

// Counts a whole run in one call, so the total stays comparable with DrawOne's, which grows by one
// a call.
void DrawRun(const RenderNodeQueue&, const RenderNodeRunEntry* entries, uint32_t count, uint32_t,
             const RenderNodeRunContext&)
{
    s_DrawnNodes += count;
    benchmark::DoNotOptimize(entries);
}

struct Bench
{
    // Both sides issue to this one device, so neither gains from a cheaper one.
    RecordingGfxDevice device;
    RenderNodeQueue nodes{kMemTempAlloc};
    ShaderPassContext passContext;
    LightingEnvironment environment;
    ReflectionProbeRecord reflection;
};
// Batched and OneByOne are passed as plain functions without arguments, so they reach the scene
// through this pointer. It must be set before either runs.
Bench* s_Bench = nullptr;

void MakeNodes(Bench& bench)
{
    // The coefficients not listed are zero.
    const float ambient[kSHCoefficientCount] = {0.5f, 0.1f, 0.2f};
    FillLightingEnvironment(ambient, 0.0f, nullptr, bench.environment);
    for (uint32_t i = 0; i < kNodes; ++i)
    {
        RenderNode node{};
        node.localToWorld = Matrix4x4f::Identity;
        // Element 12 is the x translation, so node 5 stands at x = 5 and every node has a matrix
        // of its own.
        node.localToWorld.m_Data[12] = static_cast<float>(i);
        // No node has a lightmap, so the lightmap values are the same for all of them and OneByOne
        // can write one constant.
        node.lightmapIndex = kNoLightmapIndex;
        node.realtimeLightmapIndex = kNoLightmapIndex;
        // Both callbacks are needed: OneByOne calls the single one directly, while the batcher can
        // hand over whole runs through the other.
        node.drawCallback = &DrawOne;
        node.batchedDrawCallback = &DrawRun;
        node.drawFlags = RenderNodeBatchFlags::kBatchable | RenderNodeBatchFlags::kNotStaticallyBatched;
        bench.nodes.GetNodeArray().push_back(node);
    }
    bench.reflection.probes[0].extents = Vector3f(10.0f, 10.0f, 10.0f);
}

const void* MaterialOf(uint32_t node)
{
    // Multiplying before dividing splits the nodes evenly: node 1249 gives 9992 / 10000 = 0, node
    // 1250 gives 1 and node 9999 gives 7. The index stays in range only for nodes below kNodes.
    return &s_Materials[node * kMaterials / kNodes];
}

void Batched()
{
    Bench& bench = *s_Bench;
    BatchPassFacts facts;
    facts.shaderChannels = 0x3;
    facts.dynamicBatchingCapable = true;
    // The batcher and its caches are made anew on every call, so no cached value carries over from
    // the last run and the cost of setting them up is timed. The caches refer to the batcher and,
    // declared after it, are destroyed before it.
    DrawBatcher batcher(bench.device, bench.nodes, true, false, false);
    LODFadeStateCache lodFade(batcher);
    LightmapSTStateCache lightmaps(batcher);
    LightProbeStateCache probes(batcher, bench.environment, bench.passContext);
    OcclusionProbeStateCache occlusion(batcher, bench.environment);
    ReflectionProbeStateCache reflection(batcher, bench.passContext);
    // One input serves all nodes, so the probe and occlusion values never change within a run,
    // which is the case the caches are there for.
    ObjectProbeInput probeInput;
    probeInput.mode = LightProbeMode::Ambient;
    BatchDrawState previous;
    for (uint32_t i = 0; i < kNodes; ++i)
    {
        BatchDrawState state;
        state.materialData = MaterialOf(i);
        // The first node has no predecessor, so its reason is forced and a pass is set before
        // anything is added. Later, only materialData can differ between two states, and it takes
        // a new value just at nodes 1250, 2500 and so on up to 8750.
        const uint8_t reason = i == 0 ? static_cast<uint8_t>(BatchFlushReason::ShaderPass) : CompareDrawState(state, previous);
        if (reason != 0)
        {
            // The flush comes before SetPass so that the nodes already gathered are drawn with the
            // pass they were added under.
            batcher.Flush(static_cast<BatchFlushReason>(reason));
            batcher.SetPass(bench.passContext, facts, false, nullptr, nullptr);
        }
        previous = state;
        const RenderNode& node = bench.nodes.GetNode(i);
        // The caches get node i's values before AddDraw(i), so that the node is added under its
        // own lighting state.
        lodFade.Set(node.lodFade, node.lodFadeMode);
        lightmaps.Set(node);
        probes.Set(probeInput);
        occlusion.Set(probeInput, false);
        reflection.Set(bench.reflection);
        batcher.AddDraw(i, 0);
    }
    // The loop flushes only on a change of state, and none follows the last material's nodes;
    // without this flush they could stay undrawn.
    batcher.Flush(BatchFlushReason::LoopEnd);
}

// Every draw alone, every vector written before it.
void OneByOne()
{
    Bench& bench = *s_Bench;
    GfxDevice& device = bench.device;
    // Scale 1 and offset 0, which leaves lightmap coordinates as they are.
    const Vector4f noST(1.0f, 1.0f, 0.0f, 0.0f);
    for (uint32_t i = 0; i < kNodes; ++i)
    {
        const RenderNode& node = bench.nodes.GetNode(i);
        // Each node costs 19 vector writes: two for lightmaps, one for LOD fade, seven for SH, one
        // for occlusion and four for each of the two reflection slots. That makes 190,000 a run.
        device.SetBuiltinParamVector(kShaderVecLightmapST, noST);
        device.SetBuiltinParamVector(kShaderVecDynamicLightmapST, noST);
        device.SetBuiltinParamVector(kShaderVecLODFade, MakeLODFadeVector(node.lodFade, node.lodFadeMode));
        for (int32_t v = 0; v < kSHVectorCount; ++v)
            device.SetBuiltinParamVector(kShaderVecSHAr + v, bench.environment.ambientSH[v]);
        device.SetBuiltinParamVector(kShaderVecProbesOcclusion, Vector4f(1.0f));
        for (int32_t slot = 0; slot < 2; ++slot)
        {
            const ReflectionProbeSample& probe = bench.reflection.probes[slot];
            // Each slot takes four consecutive indices from its base: HDR values, the box's upper
            // corner, its lower corner and the probe position. The lower corner's w carries the
            // blend for slot 0 and a plain 1 for slot 1.
            const int32_t base = slot == 0 ? kShaderVecSpecCube0HDR : kShaderVecSpecCube1HDR;
            const Vector3f low = probe.center - probe.extents;
            const Vector3f high = probe.center + probe.extents;
            device.SetBuiltinParamVector(base, probe.hdr);
            device.SetBuiltinParamVector(base + 1, Vector4f(high.x, high.y, high.z, 1.0f));
            device.SetBuiltinParamVector(base + 2, Vector4f(low.x, low.y, low.z, slot == 0 ? bench.reflection.blend : 1.0f));
            device.SetBuiltinParamVector(base + 3, probe.probePosition);
        }
        device.SetWorldMatrix(node.localToWorld);
        node.drawCallback(bench.nodes, i, 0x3, 0);
    }
}

bool ResultsAgree()
{
    // Runs each side once, untimed. Both counts are held against kNodes and not just against each
    // other, so two sides that both drew nothing would still fail.
    s_DrawnNodes = 0;
    Batched();
    const uint64_t batched = s_DrawnNodes;
    s_DrawnNodes = 0;
    OneByOne();
    return batched == kNodes && s_DrawnNodes == kNodes;
}

void BM_DrawBatcherCachedStates(benchmark::State& state)
{
    for (auto _ : state)
        Batched();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kNodes));
    // After the loop, so the two extra runs are not timed.
    CheckResult(ResultsAgree(), "the batched path drew another node count than the single draws");
}
BENCHMARK(BM_DrawBatcherCachedStates)->Unit(benchmark::kMicrosecond);

void BM_SingleDrawsEveryVectorWritten(benchmark::State& state)
{
    for (auto _ : state)
        OneByOne();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kNodes));
    CheckResult(ResultsAgree(), "the single draws drew another node count than the batched path");
}
BENCHMARK(BM_SingleDrawsEveryVectorWritten)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    // Checked before the timing, so a ratio is never reported for sides that draw different
    // amounts.
    CheckResult(ResultsAgree(), "drawn nodes");
    const std::string name = "DrawBatcherBench: " + std::to_string(kNodes) + " nodes, " + std::to_string(kMaterials) +
                             " materials / the single draws";
    const bool met = MeetsRatioGoals({{name, kGoal, &Batched, &OneByOne}}, 5, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

int main(int argc, char** argv)
{
    // Engine startup comes before Bench is made, since its members include the device and the node
    // queue.
    RunStartup(StartupStage::ObjectModel);
    std::unique_ptr<Bench> bench(new Bench());
    s_Bench = bench.get();
    MakeNodes(*bench);
    int result = 0;
    // Goal mode needs the flag to be the only argument; with anything beside it, all arguments go
    // to RunInterleavedRepetitions.
    if (argc == 2 && strcmp(argv[1], "--check-goals") == 0)
        result = CheckGoals();
    else
        result = RunInterleavedRepetitions(argc, argv, 5);
    // Cleared before the unique_ptr frees the scene on return, so the global never points to a
    // destroyed Bench.
    s_Bench = nullptr;
    return result;
}
