// 200 immediate-mode GUI labels asked for every frame from the generated-text cache (all hits: the
// cache's list searched front to back, the cheap fields before the text) and each drawn through its
// entry's own buffers on the null device, against the same labels kept in a plain std::unordered_map from
// a hash of all their inputs to their generated vertices and indices, each frame's indexed draws recorded
// in a plain list (what is left of a draw without a device). Labels of DejaVu Sans at 13 pixels, "Label 0" to "Label 199" in three colours; every
// entry was generated and drawn twice before timing. Goal: within 2x the map. `--check-goals` times
// the two interleaved (medians) and exits 1 when the goal is missed; otherwise the Google Benchmark
// figures with interleaved repetitions.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Startup/EngineStartup.h"
#include "StandIns/CoreText/CoreText.h"
#include "bench/CheckResult.h"
#include "bench/DejaVuFont.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace TextMeshCacheBench
{
using namespace TextRendering;

constexpr int32_t kLabelCount = 200;
constexpr uint32_t kChannels = 0x19; // position, colour, first texture coordinate

struct Label
{
    std::vector<uint16_t> text;
    ColorRGBA32 color;
    int32_t anchor = 0;
};

GfxDeviceNull& Device()
{
    static GfxDeviceNull s_Device;
    return s_Device;
}

Font& SubjectFont()
{
    static Font* font = [] {
        RunStartup(StartupStage::ObjectModel);
        SetGfxDevice(&Device());
        FillNullDeviceCaps(GetGraphicsCaps(), false);
        CoreText::SetFontFolders({"/nonexistent/fonts"});
        return &MakeDejaVuSans(13);
    }();
    return *font;
}

const std::vector<Label>& Labels()
{
    static const std::vector<Label> labels = [] {
        const ColorRGBA32 colors[3] = {{255, 255, 255, 255}, {255, 200, 0, 255}, {40, 40, 40, 255}};
        std::vector<Label> made;
        for (int32_t i = 0; i < kLabelCount; ++i)
        {
            const std::string text = "Label " + std::to_string(i);
            made.push_back({std::vector<uint16_t>(text.begin(), text.end()), colors[i % 3], i % 9});
        }
        return made;
    }();
    return labels;
}

TextMeshGenerator* Ask(const Label& label)
{
    return GetTextMeshGenerator(label.text.data(), static_cast<int32_t>(label.text.size()), &SubjectFont(),
                                label.anchor, kTextAlignFromAnchor, true, true, label.color, 0, 0.0f, 4.0f, 1.0f,
                                1.0f, 0, 10000);
}

// One GUI frame: every label asked for and drawn.
int32_t SubjectFrame()
{
    int32_t quads = 0;
    for (const Label& label : Labels())
    {
        TextMeshGenerator* entry = Ask(label);
        RenderTextMeshGenerator(*entry, Device(), kChannels, 0);
        quads += entry->GetQuadCount();
    }
    return quads;
}

// The labels' generated vertices and indices in a map keyed by a hash of every input; a frame finds
// each label's entry and records its indexed draw (the arrays and counts a device call is given) in a
// plain list, the work left once the device is taken away.
struct Peer
{
    struct Entry
    {
        std::vector<TextLayoutVertex> vertices;
        std::vector<uint16_t> indices;
        int32_t quads = 0;
    };
    struct Draw
    {
        const TextLayoutVertex* vertices;
        const uint16_t* indices;
        uint32_t vertexCount;
        uint32_t indexCount;
    };
    std::unordered_map<uint64_t, Entry> entries;
    std::vector<Draw> draws;

    static uint64_t Hash(const Label& label)
    {
        // FNV-1a over the request's inputs: the text, the font, anchor and alignment, colour, flags and sizes.
        uint64_t h = 1469598103934665603ull;
        const auto mix = [&h](const void* data, size_t size) {
            const unsigned char* bytes = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < size; ++i)
                h = (h ^ bytes[i]) * 1099511628211ull;
        };
        const int32_t fields[] = {SubjectFont().GetInstanceID(), label.anchor, kTextAlignFromAnchor, 1, 1, 0, 0};
        const float sizes[] = {0.0f, 4.0f, 1.0f, 1.0f};
        const uint32_t color = label.color.GetUInt32();
        mix(fields, sizeof(fields));
        mix(sizes, sizeof(sizes));
        mix(&color, sizeof(color));
        mix(label.text.data(), label.text.size() * sizeof(uint16_t));
        return h;
    }

    void Load()
    {
        for (const Label& label : Labels())
        {
            const TextMeshGenerator* generated = Ask(label);
            Entry entry;
            entry.vertices.assign(generated->vertices.begin(), generated->vertices.end());
            entry.quads = generated->GetQuadCount();
            for (int32_t q = 0; q < entry.quads; ++q)
            {
                const uint16_t c = static_cast<uint16_t>(q * 4);
                for (const uint16_t index : {uint16_t(c + 1), uint16_t(c + 2), c, uint16_t(c + 2), uint16_t(c + 3), c})
                    entry.indices.push_back(index);
            }
            entries.emplace(Hash(label), std::move(entry));
        }
        draws.reserve(Labels().size());
    }

    int32_t Frame()
    {
        draws.clear();
        int32_t quads = 0;
        for (const Label& label : Labels())
        {
            const auto found = entries.find(Hash(label));
            if (found == entries.end())
                continue;
            const Entry& entry = found->second;
            draws.push_back(Draw{entry.vertices.data(), entry.indices.data(), static_cast<uint32_t>(entry.quads * 4),
                                 static_cast<uint32_t>(entry.quads * 6)});
            quads += entry.quads;
        }
        benchmark::DoNotOptimize(draws.data());
        return quads;
    }
};

Peer& GetPeer()
{
    static Peer peer = [] {
        SubjectFrame(); // generates every entry (streamed)
        SubjectFrame(); // and gives each its own buffers
        Peer made;
        made.Load();
        return made;
    }();
    return peer;
}

// Both drew every label's quads, and the cache did not grow: every request was a hit.
void CheckSameWork()
{
    const int32_t subject = SubjectFrame();
    CheckResult(subject > kLabelCount * 5, "the labels were not laid out");
    Peer& peer = GetPeer();
    CheckResult(peer.Frame() == subject, "the map drew another number of quads");
    CheckResult(peer.draws.size() == Labels().size(), "the map recorded another number of draws");
    for (size_t i = 0; i < Labels().size(); ++i)
    {
        const TextMeshGenerator* entry = Ask(Labels()[i]);
        CheckResult(peer.draws[i].vertexCount == static_cast<uint32_t>(entry->GetQuadCount() * 4) &&
                        std::memcmp(peer.draws[i].vertices, entry->vertices.data(),
                                    peer.draws[i].vertexCount * sizeof(TextLayoutVertex)) == 0,
                    "a label's recorded vertices differ from the cache's");
    }
    CheckResult(GetTextMeshGeneratorCount() == static_cast<size_t>(kLabelCount), "a label missed the cache");
}

void BM_TextMeshCacheGUILabelsFrame(benchmark::State& state)
{
    GetPeer();
    for (auto _ : state)
        benchmark::DoNotOptimize(SubjectFrame());
    CheckSameWork();
}

void BM_UnorderedMapLabelsPeer(benchmark::State& state)
{
    Peer& peer = GetPeer();
    for (auto _ : state)
        benchmark::DoNotOptimize(peer.Frame());
    CheckSameWork();
}

BENCHMARK(BM_TextMeshCacheGUILabelsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedMapLabelsPeer)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    GetPeer();
    CheckSameWork();
    const bool met = MeetsRatioGoals(
        {{"text mesh cache GUI frame / unordered map frame", 2.0, [] { SubjectFrame(); }, [] { GetPeer().Frame(); }}},
        5, 15);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace TextMeshCacheBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return TextMeshCacheBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
