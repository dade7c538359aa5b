// The text mesh package's rebuild of a 1,000-character paragraph of DejaVu Sans wrapped in a 600-unit
// rectangle (characters bound to glyphs, the layout pass, alignment and the four vertices a character),
// in microseconds, against a plain loop over the same glyph records and kerning map that advances the
// pen, breaks at the last space and writes the same four vertices a character in two passes. Goal:
// within 5x of the loop (the pass saves its whole layout state at every break point and classifies
// every character).
#include "Packages/Veldtype/VeldtypeModule.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/Core/GameObject.h"
#include "Tools/FontAssetBuilder/FontAssetMaker.h"
#include "Tools/FontAssetBuilder/FontAtlasBuilder.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"
#include "bench/StandardScriptsBenchEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace TextLayoutBench
{
using QuarnEngine::Color32;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

constexpr int32_t kCharacters = 1000;
constexpr float kWidth = 600.0f;
constexpr float kFontSize = 36.0f;

// Words of 2 to 9 letters from a fixed sequence, one space apart, cut to the length.
std::u16string Paragraph()
{
    // Scene::Create requests its atlas for these same letters plus the space. A letter added here
    // must be added there too, since PlainLayout expects to find a glyph for every character.
    const std::u16string letters = u"etaoinshrdlucmfwypvbgkqjxzAVTLW";
    std::u16string text;
    uint32_t seed = 12345;
    while (static_cast<int32_t>(text.size()) < kCharacters)
    {
        // Unsigned arithmetic wraps, so the fixed seed gives the same text on every run. The
        // values are taken from the upper bits because the low bits of such a generator repeat
        // after short cycles. For the length, % 8 gives 0 to 7, hence 2 to 9 letters.
        seed = seed * 1103515245u + 12345u;
        const uint32_t length = 2 + (seed >> 16) % 8;
        for (uint32_t k = 0; k < length; ++k)
        {
            seed = seed * 1103515245u + 12345u;
            text += letters[(seed >> 16) % letters.size()];
        }
        text += u' ';
    }
    // The loop can overshoot: from 999 characters, a word of 9 and its space make 1,009. The cut
    // may therefore end the text inside a word.
    text.resize(kCharacters);
    return text;
}

struct Scene
{
    Ref<QuarnEngine::GameObject> object;
    Ref<Veldtype::VLD_Text> text;
    Ref<Veldtype::VLD_FontAsset> font;
    std::u16string paragraph;
    // The peer's per-character pen and line, and its vertex buffers.
    std::vector<float> pen;
    std::vector<int32_t> lineOf;
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<Vector2> uvs2;
    std::vector<Color32> colors;
    // Both counts are written by PlainLayout and read by CheckSameLayout.
    int32_t peerLines = 0;
    int32_t peerQuads = 0;

    void Create()
    {
        // The engine must be running before the font asset and the text object are made.
        StandardScriptsBenchEngine::Start("Veldtype.TextMesh.dll", &Veldtype::RegisterVeldtypeScripts);
        FontAssetBuilder::FontAtlasRequest request;
        request.fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        request.pointSize = 48.0f;
        request.spread = 4;
        paragraph = Paragraph();
        request.characters = U" etaoinshrdlucmfwypvbgkqjxzAVTLW";
        FontAssetBuilder::FontAtlas atlas;
        std::string error;
        CheckResult(FontAssetBuilder::BuildFontAtlas(request, atlas, error), "the DejaVu Sans atlas was not built");
        font = FontAssetBuilder::MakeFontAsset(atlas, "DejaVu Sans SDF");
        object = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("paragraph"));
        text = object->AddComponent<Veldtype::VLD_Text>();
        text->m_fontAsset = font;
        text->m_sharedMaterial = font->get_material();
        text->m_fontSize = kFontSize;
        text->m_enableKerning = true;
        text->m_enableWordWrapping = true;
        // The wrapping width is the one PlainLayout breaks at; the two must stay equal for the
        // line counts to agree. The very large height keeps the rectangle from limiting the number
        // of lines.
        text->m_marginWidth = kWidth;
        text->m_marginHeight = 100000.0f;
        text->SetTextDirect(Ref<System::String>(
            ScriptRuntime::NewStringFromUtf16(paragraph.data(), static_cast<int32_t>(paragraph.size()))));
        // The input is converted once here. Rebuild starts from m_charBuffer, so this step is not
        // part of the timed work.
        text->ConvertInputToCodePoints();
        // The buffers are sized once, so PlainLayout does not allocate while it is timed. Four
        // vertices a character, 4,000 for 1,000 characters, is an upper bound, because spaces
        // write none.
        pen.resize(paragraph.size());
        lineOf.resize(paragraph.size());
        positions.resize(paragraph.size() * 4);
        uvs.resize(paragraph.size() * 4);
        uvs2.resize(paragraph.size() * 4);
        colors.resize(paragraph.size() * 4);
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

// Runs one full layout from the converted characters. The pass count is set back to zero before
// the geometry is built, so every rebuild starts from the same count.
void Rebuild(Scene& scene)
{
    Veldtype::VLD_Text& text = *scene.text;
    text.PrepareCharacters(text.m_charBuffer);
    text.m_autoSizePassCount = 0;
    text.BuildTextGeometry();
}

// The plain loop: pass one places the pen and breaks lines at the last space; pass two writes each
// visible character's four vertices from its glyph, anchored at the top left.
void PlainLayout(Scene& scene)
{
    Veldtype::VLD_FontAsset& font = *scene.font;
    const Veldtype::VLD_FaceInfo& face = *font.get_faceInfo();
    const auto& glyphs = *font.characterLookup();
    const auto& kerning = *font.kerningLookup();
    // A face of 48 points gives 36 / 48 = 0.75. Glyph metrics, kerning and line height are all
    // multiplied by this.
    const float scale = kFontSize / face.m_pointSize;
    const std::u16string& s = scene.paragraph;
    const int32_t n = static_cast<int32_t>(s.size());
    float x = 0.0f;
    int32_t line = 0;
    int32_t lineStart = 0;
    // With -1 here and lineStart at 0, the break condition fails until a space has been seen, so
    // the first word is never moved.
    int32_t lastSpace = -1;
    for (int32_t i = 0; i < n; ++i)
    {
        const Veldtype::VLD_Glyph& glyph = *glyphs.find(s[static_cast<size_t>(i)])->second;
        // A space never causes a break and may hang past the right edge. The test uses the
        // character's plain advance, before kerning with its successor. Without a space on the
        // current line there is nowhere to break, so a word wider than the line runs on.
        if (s[static_cast<size_t>(i)] != u' ' && x + glyph.m_xAdvance * scale > kWidth + 0.0001f && lastSpace >= lineStart)
        {
            // The word after the last space starts the next line.
            const float shift = lastSpace + 1 < i ? scene.pen[static_cast<size_t>(lastSpace + 1)] : x;
            // Moves the part of the word already placed. With the last space at 10 and the
            // overflow at i = 14, the shift is pen[11], say 560: characters 11 to 13 move left by
            // 560 and down a line, and x goes from 598 to 38. When the overflow falls right after
            // the space, pen[i] is not written yet in this run, so x itself is the shift and this
            // loop does nothing.
            for (int32_t k = lastSpace + 1; k < i; ++k)
            {
                scene.pen[static_cast<size_t>(k)] -= shift;
                scene.lineOf[static_cast<size_t>(k)] = line + 1;
            }
            x -= shift;
            ++line;
            // This puts lineStart past lastSpace, so the same word cannot be broken again before
            // another space is met.
            lineStart = lastSpace + 1;
        }
        scene.pen[static_cast<size_t>(i)] = x;
        scene.lineOf[static_cast<size_t>(i)] = line;
        float advance = glyph.m_xAdvance;
        // A pair's kerning changes the advance of its first character, so it moves the next pen
        // position and not this one. The last character has no successor to look up.
        if (i + 1 < n)
            if (auto pair = kerning.find(static_cast<int32_t>(
                    Veldtype::VLD_KerningPairKey::KeyOf(s[static_cast<size_t>(i)], s[static_cast<size_t>(i + 1)])));
                pair != kerning.end())
                advance += pair->second->get_firstGlyphAdjustments().xAdvance;
        x += advance * scale;
        if (s[static_cast<size_t>(i)] == u' ')
            lastSpace = i;
    }
    scene.peerLines = line + 1;

    const float lineHeight = face.m_lineHeight * scale;
    // The origin is the top left corner with y pointing up: the first baseline lies one ascender
    // below it, and each further line lies lower by lineHeight.
    const float top = -face.m_ascender * scale;
    const Color32 white{255, 255, 255, 255};
    // Counts vertices written, not characters. It moves on only for visible characters, so the
    // quads are packed without gaps for spaces.
    int32_t v = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        if (s[static_cast<size_t>(i)] == u' ')
            continue;
        const Veldtype::VLD_Glyph& glyph = *glyphs.find(s[static_cast<size_t>(i)])->second;
        const float left = scene.pen[static_cast<size_t>(i)] + glyph.m_xOffset * scale;
        const float right = left + glyph.m_width * scale;
        const float baseline = top - lineHeight * static_cast<float>(scene.lineOf[static_cast<size_t>(i)]);
        const float upper = baseline + glyph.m_yOffset * scale;
        const float lower = upper - glyph.m_height * scale;
        const float u0 = glyph.m_x / face.m_atlasWidth;
        const float u1 = (glyph.m_x + glyph.m_width) / face.m_atlasWidth;
        // Glyph rectangles are measured from the top of the atlas and texture coordinates from the
        // bottom, hence the flip. With a height of 1,000, a glyph at y = 100 that is 50 high gets
        // v1 = 0.9 for its upper edge and v0 = 0.85 for its lower.
        const float v1 = 1.0f - glyph.m_y / face.m_atlasHeight;
        const float v0 = 1.0f - (glyph.m_y + glyph.m_height) / face.m_atlasHeight;
        // The corners run lower left, upper left, upper right, lower right. The three arrays here
        // must keep the same order, as one index reads them all.
        const Vector3 corners[4] = {{left, lower, 0.0f}, {left, upper, 0.0f}, {right, upper, 0.0f}, {right, lower, 0.0f}};
        const Vector2 atlas[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
        const float packed[4] = {0.0f, 511.0f, 2093567.0f, 2093056.0f};
        for (int32_t k = 0; k < 4; ++k)
        {
            scene.positions[static_cast<size_t>(v + k)] = corners[k];
            scene.uvs[static_cast<size_t>(v + k)] = atlas[k];
            scene.uvs2[static_cast<size_t>(v + k)] = Vector2{packed[k], scale};
            scene.colors[static_cast<size_t>(v + k)] = white;
        }
        v += 4;
    }
    scene.peerQuads = v / 4;
}

// Both build the same lines and quads, and the layout's first and last quads sit where the loop's do.
void CheckSameLayout(Scene& scene)
{
    // Both layouts run afresh here, so the comparison does not depend on what was run or timed
    // before.
    Rebuild(scene);
    PlainLayout(scene);
    const Veldtype::VLD_TextInfo& info = *scene.text->m_textInfo;
    if (info.lineCount != scene.peerLines)
        std::fprintf(stderr, "layout %d lines (%d chars), loop %d lines\n", info.lineCount, info.characterCount, scene.peerLines);
    CheckResult(info.characterCount == kCharacters, "the layout did not lay out every character");
    // The minimum of more than 10 lines makes sure that wrapping really took place; two layouts
    // that both failed to wrap would otherwise agree.
    CheckResult(info.lineCount == scene.peerLines && info.lineCount > 10, "the two break the paragraph differently");
    CheckResult(info.meshInfo[0].usedVertexCount == scene.peerQuads * 4, "the two write different quads");
    const auto& positions = *info.meshInfo[0].positions;
    // Checks the four corners of the first quad and the upper right corner of the last. With 800
    // quads the last index is 3,198 = 799 * 4 + 2. An error in any line break or advance on the
    // last line would shift that corner. The tolerance allows for rounding that builds up along a
    // line.
    for (int32_t k : {0, 1, 2, 3, scene.peerQuads * 4 - 2})
    {
        const Vector3 a = positions[k];
        const Vector3 b = scene.positions[static_cast<size_t>(k)];
        CheckResult(std::fabs(a.x - b.x) < 1e-2f && std::fabs(a.y - b.y) < 1e-2f, "a quad is placed differently");
    }
}

void BM_TextLayout(benchmark::State& state)
{
    Scene& scene = GetScene();
    CheckSameLayout(scene);
    for (auto _ : state)
    {
        Rebuild(scene);
        // Makes the compiler treat the written buffers as read, so that the work of an iteration
        // cannot be dropped.
        benchmark::ClobberMemory();
    }
    // An item is a character of the paragraph, spaces included, so both benchmarks report
    // comparable rates.
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_TextLayout)->Unit(benchmark::kMicrosecond);

void BM_PlainLayoutLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    CheckSameLayout(scene);
    for (auto _ : state)
    {
        PlainLayout(scene);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_PlainLayoutLoop)->Unit(benchmark::kMicrosecond);
} // namespace TextLayoutBench

int main(int argc, char** argv)
{
    PinToOneCore();
    // The goal finds its two sides by benchmark name, so these strings must match the functions
    // registered above. 5.0 is the largest allowed ratio of the first to the second.
    return RunBenchmarksOrGoals(argc, argv, {{"BM_TextLayout", "BM_PlainLayoutLoop", 5.0}}, 5);
}
