// TextGenerator::Populate of a 1,000-character Latin paragraph wrapped at 600 units (DejaVu Sans at 16
// pixels, embedded; its glyphs cached before timing) against a plain loop over the same glyphs'
// CharacterInfo advances that breaks lines at the last space and writes four vertices a character.
// Goal: within 4x the peer (the layout also keeps caret, advance and size arrays, formats, line
// records and a gathering pass). `--check-goals` times the two interleaved (medians) and exits 1 when
// the goal is missed; otherwise the Google Benchmark figures with interleaved repetitions.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextGenerator.h"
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
#include <vector>

namespace TextGeneratorBench
{
constexpr int32_t kSize = 16;
constexpr float kWrapWidth = 600.0f;

const std::string& Paragraph()
{
    static const std::string text = [] {
        const std::string sentence = "The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN "
                                     "LIQUOR JUGS! Sphinx of black quartz, judge my vow (1234567890). ";
        std::string out;
        while (out.size() < 1000)
            for (char c : sentence)
                if (out.size() < 1000)
                    out.push_back(c);
        return out;
    }();
    return text;
}

TextRendering::Font& SubjectFont()
{
    static TextRendering::Font* font = [] {
        RunStartup(StartupStage::ObjectModel);
        static GfxDeviceNull s_Device;
        SetGfxDevice(&s_Device);
        FillNullDeviceCaps(GetGraphicsCaps(), false);
        CoreText::SetFontFolders({"/nonexistent/fonts"});
        return &MakeDejaVuSans(kSize);
    }();
    return *font;
}

TextRendering::TextGenerationParameters Parameters()
{
    TextRendering::TextGenerationParameters p;
    p.font = &SubjectFont();
    p.extents = Vector2f(kWrapWidth, 100000.0f);
    return p;
}

TextRendering::TextGenerator& Generator()
{
    static TextRendering::TextGenerator generator;
    return generator;
}

bool Subject()
{
    uint32_t errors = 0;
    const bool populated = Generator().Populate(core::string(Paragraph().c_str()), Parameters(), errors);
    // The vertices read placed, as the peer writes its own at their places (a populate may leave its
    // placement to the first reader).
    benchmark::DoNotOptimize(Generator().GetPlacedVertices().data());
    return populated;
}

struct PeerVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};

// The paragraph's glyphs as the font cached them: one CharacterInfo a character.
struct Peer
{
    std::vector<TextRendering::CharacterInfo> glyphs;
    std::vector<PeerVertex> vertices;
    int32_t lines = 0;

    void Load()
    {
        TextRendering::FontImpl& impl = SubjectFont().GetImpl();
        glyphs.clear();
        for (char c : Paragraph())
        {
            TextRendering::CharacterInfo key = impl.MakeLookupKey(static_cast<uint8_t>(c), kSize, 0, nullptr, 1.0f);
            const TextRendering::CharacterInfo* found = impl.FindCharacter(key);
            glyphs.push_back(found != nullptr ? *found : TextRendering::CharacterInfo());
        }
        vertices.resize(glyphs.size() * 4);
    }

    int32_t Run()
    {
        float x = 0.0f, y = 0.0f, breakX = 0.0f;
        size_t lineStart = 0, breakIndex = 0;
        lines = 1;
        const std::string& text = Paragraph();
        for (size_t i = 0; i < glyphs.size(); ++i)
        {
            const TextRendering::CharacterInfo& g = glyphs[i];
            if (text[i] == ' ')
            {
                breakIndex = i + 1;
                breakX = x + g.advance;
            }
            else if (x + g.advance > kWrapWidth && breakIndex > lineStart)
            {
                // The word moves to the next line.
                for (size_t k = breakIndex * 4; k < i * 4; ++k)
                {
                    vertices[k].x -= breakX;
                    vertices[k].y += 19.0f;
                }
                x -= breakX;
                y += 19.0f;
                lineStart = breakIndex;
                ++lines;
            }
            PeerVertex* quad = &vertices[i * 4];
            const float left = x + g.vert.x, right = left + g.vert.width;
            const float top = y - g.vert.y, bottom = top - g.vert.height;
            quad[0] = {left, top, 0.0f, 0xFFFFFFFFu, g.uv.x, g.uv.y + g.uv.height};
            quad[1] = {right, top, 0.0f, 0xFFFFFFFFu, g.uv.x + g.uv.width, g.uv.y + g.uv.height};
            quad[2] = {right, bottom, 0.0f, 0xFFFFFFFFu, g.uv.x + g.uv.width, g.uv.y};
            quad[3] = {left, bottom, 0.0f, 0xFFFFFFFFu, g.uv.x, g.uv.y};
            x += g.advance;
        }
        return lines;
    }
};

Peer& GetPeer()
{
    static Peer peer = [] {
        Subject(); // caches the glyphs
        Peer made;
        made.Load();
        return made;
    }();
    return peer;
}

// Both laid out the whole paragraph into the same number of lines.
void CheckSameWork()
{
    CheckResult(Subject(), "the paragraph was not laid out");
    CheckResult(Generator().GetCharacterCount() == static_cast<int32_t>(Paragraph().size()) + 1,
                "the generator did not lay out every character");
    CheckResult(GetPeer().Run() == Generator().GetLineCount(), "the peer broke into another number of lines");
}

void BM_TextGeneratorPopulateWrappedParagraph(benchmark::State& state)
{
    GetPeer();
    for (auto _ : state)
        benchmark::DoNotOptimize(Subject());
    CheckSameWork();
}

void BM_PlainLoopLayoutPeer(benchmark::State& state)
{
    Peer& peer = GetPeer();
    for (auto _ : state)
        benchmark::DoNotOptimize(peer.Run());
    CheckSameWork();
}

BENCHMARK(BM_TextGeneratorPopulateWrappedParagraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopLayoutPeer)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    CheckSameWork();
    const bool met = MeetsRatioGoals({{"text generator populate / plain layout loop", 4.0, [] { Subject(); },
                                       [] { GetPeer().Run(); }}},
                                     1, 15);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace TextGeneratorBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return TextGeneratorBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
