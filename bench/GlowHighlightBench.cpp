// The glow highlights' share of a glow camera's frame: GlowHighlight.FillBufferAll with 200 constant
// highlights, each on a mesh renderer of two material slots (its caches made once, before timing), into a
// cleared command buffer. The peer is a plain program recording the same 400 renderer draws (renderer,
// material, slot) without the engine: the instance IDs taken once into a plain array, then per draw the
// material's ID appended to a material list, the draw node (renderer, material index) to a node list and
// the command (its kind and payload, the engine's recorded layout) to a byte stream, the three cleared
// each frame with their storage kept. Raw GL has no recorded command list to build, so the stream of
// records is the work. Both must hold the same draws. Goal: within 2x of the plain program.
// `--check-goals` times both sides by turns, 7 pairs of 20 rounds, medians, reports the ratio, and exits
// 1 when the goal is missed or the two sides recorded different draws.
#include "Libraries/Plugins/Highlight/GlowHighlight.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/CommandBuffers/RenderingCommandPayloads.h"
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
#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

namespace GlowHighlightBench
{
using OstrevanPlugins::GlowHighlight;
using QuarnEngine::Rendering::CommandBuffer;
using ScriptRuntime::Ref;
constexpr int kHighlights = 200;
constexpr int kSlots = 2;
constexpr double kGoalRatio = 2.0;

// A draw as the plain program knows it: instance IDs and the slot.
struct Draw
{
    int32_t renderer;
    int32_t material;
    int32_t slot;
};

// The plain program's recorded draws, in the engine's layout: a command's kind then its payload.
struct PlainCommands
{
    std::vector<int32_t> materials;
    std::vector<CommandBufferDrawNode> nodes;
    std::vector<uint8_t> bytes;
};

struct Scene
{
    Ref<CommandBuffer> glowBuffer;
    PlainCommands peer;
    std::vector<Draw> draws;
};

Scene& GetScene()
{
    static Scene* s_Scene = [] {
        GameBenchEngine::Start();
        Scene* scene = new Scene();
        scene->glowBuffer = ScriptRuntime::New<CommandBuffer>();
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
                scene->draws.push_back({renderer->GetInstanceID(), highlight->highlightMaterial->GetInstanceID(), slot});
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
    PlainCommands& peer = scene.peer;
    peer.materials.clear();
    peer.nodes.clear();
    peer.bytes.clear();
    for (const Draw& draw : scene.draws)
    {
        const int32_t materialIndex = static_cast<int32_t>(peer.materials.size());
        peer.materials.push_back(draw.material);
        const int32_t nodeIndex = static_cast<int32_t>(peer.nodes.size());
        peer.nodes.push_back(CommandBufferDrawNode{draw.renderer, 0, materialIndex, 0});
        const int32_t kind = static_cast<int32_t>(RenderingCommandType::DrawRenderer);
        const RenderingCommandPayload::DrawRenderer payload{materialIndex, static_cast<int16_t>(draw.slot), -1,
                                                            nodeIndex};
        const size_t at = peer.bytes.size();
        peer.bytes.resize(at + sizeof kind + sizeof payload);
        std::memcpy(peer.bytes.data() + at, &kind, sizeof kind);
        std::memcpy(peer.bytes.data() + at + sizeof kind, &payload, sizeof payload);
    }
}

RenderingCommandBuffer& NativeOf(const Ref<CommandBuffer>& buffer)
{
    return *ScriptingObjectWithIntPtrField<RenderingCommandBuffer>(buffer.Get()).GetPtr();
}

// The same count of recorded bytes and the same draws (renderer, material, slot) as a set: the
// highlights draw from their last cache to their first.
bool SameDraws(Scene& scene)
{
    SubjectFrame(scene);
    PeerFrame(scene);
    const RenderingCommandBuffer& glow = NativeOf(scene.glowBuffer);
    const PlainCommands& peer = scene.peer;
    if (glow.GetCommands().GetUsed() != peer.bytes.size() ||
        glow.GetDrawNodes().size() != static_cast<size_t>(kHighlights * kSlots) ||
        peer.nodes.size() != glow.GetDrawNodes().size())
        return false;
    // Each recorded command read back as (renderer, material, slot).
    const auto draws = [](const uint8_t* bytes, size_t used, const auto& nodes, const auto& materials)
    {
        std::vector<Draw> read;
        for (size_t at = 0; at + sizeof(int32_t) + sizeof(RenderingCommandPayload::DrawRenderer) <= used;)
        {
            int32_t kind = 0;
            RenderingCommandPayload::DrawRenderer payload{};
            std::memcpy(&kind, bytes + at, sizeof kind);
            std::memcpy(&payload, bytes + at + sizeof kind, sizeof payload);
            at += sizeof kind + sizeof payload;
            if (kind != static_cast<int32_t>(RenderingCommandType::DrawRenderer))
                return std::vector<Draw>();
            read.push_back({nodes[payload.drawNodeIndex].rendererInstanceID, materials[payload.materialIndex],
                            payload.subMeshIndex});
        }
        std::sort(read.begin(), read.end(),
                  [](const Draw& a, const Draw& b) { return std::tie(a.renderer, a.material, a.slot) <
                                                            std::tie(b.renderer, b.material, b.slot); });
        return read;
    };
    const std::vector<Draw> a = draws(glow.GetCommands().GetData(), glow.GetCommands().GetUsed(), glow.GetDrawNodes(),
                                      glow.GetMaterials());
    const std::vector<Draw> b = draws(peer.bytes.data(), peer.bytes.size(), peer.nodes, peer.materials);
    return a.size() == static_cast<size_t>(kHighlights * kSlots) && a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const Draw& x, const Draw& y)
                      { return x.renderer == y.renderer && x.material == y.material && x.slot == y.slot; });
}

void BM_GlowFillBufferAll(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        SubjectFrame(scene);
    CheckResult(SameDraws(scene), "the highlights recorded other draws than the peer");
}

void BM_PlainCommandRecordPeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        PeerFrame(scene);
    CheckResult(SameDraws(scene), "the peer recorded other draws than the highlights");
}

BENCHMARK(BM_GlowFillBufferAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCommandRecordPeer)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    Scene& scene = GetScene();
    CheckResult(SameDraws(scene), "the highlights and their peer recorded different draws");
    const bool met = MeetsRatioGoals({{"FillBufferAll of " + std::to_string(kHighlights) + " highlights / the plain command records",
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
