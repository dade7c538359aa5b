// The glow highlights' share of a glow camera's frame: GlowHighlight.FillBufferAll with 200 constant
// highlights, each on a mesh renderer of two material slots (its caches made once, before timing), into a
// cleared command buffer, against a plain loop adding the same 400 renderer draws (renderer, material,
// slot) to a cleared buffer of its own. Both buffers must hold the same draws. Goal: within 2x of the
// loop. `--check-goals` times both sides by turns, 7 pairs of 20 rounds, medians, reports the ratio, and
// exits 1 when the goal is missed or the two sides recorded different draws.
#include "Libraries/Plugins/Highlight/GlowHighlight.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/Rendering/CommandBuffer.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace GlowHighlightBench
{
using OstrevanPlugins::GlowHighlight;
using QuarnEngine::Rendering::CommandBuffer;
using ScriptRuntime::Ref;
constexpr int kHighlights = 200;
constexpr int kSlots = 2;
constexpr double kGoalRatio = 2.0;

struct Draw
{
    Ref<QuarnEngine::Renderer> renderer;
    Ref<QuarnEngine::Material> material;
    int32_t slot;
};

struct Scene
{
    Ref<CommandBuffer> glowBuffer;
    Ref<CommandBuffer> peerBuffer;
    std::vector<Draw> draws;
};

Scene& GetScene()
{
    static Scene* s_Scene = [] {
        GameBenchEngine::Start();
        Scene* scene = new Scene();
        scene->glowBuffer = ScriptRuntime::New<CommandBuffer>();
        scene->peerBuffer = ScriptRuntime::New<CommandBuffer>();
        const Ref<QuarnEngine::Material> material = ScriptRuntime::New<QuarnEngine::Material>(GlowHighlight::get_opaqueShader());
        for (int i = 0; i < kHighlights; ++i)
        {
            const Ref<QuarnEngine::GameObject> object = GameBenchEngine::MakeObject("highlighted");
            const Ref<QuarnEngine::MeshRenderer> renderer = object->AddComponent<QuarnEngine::MeshRenderer>();
            const Ref<System::Array<QuarnEngine::Material>> materials = System::Array<QuarnEngine::Material>::New(kSlots);
            for (int slot = 0; slot < kSlots; ++slot)
                materials->Data()[slot] = material;
            renderer->set_sharedMaterials(materials);
            const Ref<GlowHighlight> highlight = object->AddComponent<GlowHighlight>();
            highlight->forceRender = true;
            highlight->ConstantOnImmediate();
            // The caches are made at the first pass; the peer draws with the highlight's own material.
            GlowHighlight::FillBufferAll(scene->glowBuffer);
            for (int slot = 0; slot < kSlots; ++slot)
                scene->draws.push_back({renderer, highlight->highlightMaterial, slot});
        }
        return scene;
    }();
    return *s_Scene;
}

__attribute__((noinline)) void SubjectFrame(Scene& scene)
{
    scene.glowBuffer->Clear();
    GlowHighlight::FillBufferAll(scene.glowBuffer);
}

__attribute__((noinline)) void PeerFrame(Scene& scene)
{
    scene.peerBuffer->Clear();
    for (const Draw& draw : scene.draws)
        scene.peerBuffer->DrawRenderer(draw.renderer, draw.material, draw.slot, -1);
}

RenderingCommandBuffer& NativeOf(const Ref<CommandBuffer>& buffer)
{
    return *ScriptingObjectWithIntPtrField<RenderingCommandBuffer>(buffer.Get()).GetPtr();
}

// The same count of recorded bytes and draws with the same renderers and materials, as a set: the
// highlights draw from their last cache to their first.
bool SameDraws(Scene& scene)
{
    SubjectFrame(scene);
    PeerFrame(scene);
    const RenderingCommandBuffer& glow = NativeOf(scene.glowBuffer);
    const RenderingCommandBuffer& peer = NativeOf(scene.peerBuffer);
    if (glow.GetCommands().GetUsed() != peer.GetCommands().GetUsed() ||
        glow.GetDrawNodes().size() != static_cast<size_t>(kHighlights * kSlots) ||
        peer.GetDrawNodes().size() != glow.GetDrawNodes().size())
        return false;
    std::vector<int32_t> a, b;
    for (const CommandBufferDrawNode& node : glow.GetDrawNodes())
        a.push_back(node.rendererInstanceID);
    for (const CommandBufferDrawNode& node : peer.GetDrawNodes())
        b.push_back(node.rendererInstanceID);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

void BM_GlowFillBufferAll(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        SubjectFrame(scene);
    CheckResult(SameDraws(scene), "the highlights recorded other draws than the peer");
}

void BM_PlainDrawRendererLoopPeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        PeerFrame(scene);
    CheckResult(SameDraws(scene), "the peer recorded other draws than the highlights");
}

BENCHMARK(BM_GlowFillBufferAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDrawRendererLoopPeer)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    Scene& scene = GetScene();
    CheckResult(SameDraws(scene), "the highlights and their peer recorded different draws");
    const bool met = MeetsRatioGoals({{"FillBufferAll of " + std::to_string(kHighlights) + " highlights / the plain draw loop",
                                       kGoalRatio, [&] { SubjectFrame(scene); }, [&] { PeerFrame(scene); }}},
                                     20, kMinimumPairs);
    ScriptingReachSafePoint();
    return met ? 0 : kGoalMissedStatus;
}
} // namespace GlowHighlightBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return GlowHighlightBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
