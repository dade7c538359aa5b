// A 1,000-character Latin paragraph cached into an empty dynamic-font atlas (DejaVu Sans at 16 pixels,
// the face embedded, the null device's CPU-image updates) against FreeType loading and rendering the
// same distinct glyphs unhinted and copying each bitmap into a plain buffer. Goal: within 1.5x the
// peer. `--check-goals` times the two interleaved (medians) and exits 1 when the goal is missed;
// otherwise the Google Benchmark figures with interleaved repetitions.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Startup/EngineStartup.h"
#include "StandIns/CoreText/CoreText.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace FontAtlasBench
{
// Both sides use this one file: the subject gets its bytes embedded, the peer opens it through
// FreeType. A change of face therefore reaches both.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int32_t kSize = 16;

// Repeats a sentence of 137 characters up to exactly 1,000: seven whole copies and the first 41
// characters of an eighth. The inner test is what cuts the last copy short.
const std::vector<uint16_t>& Paragraph()
{
    static const std::vector<uint16_t> text = [] {
        const std::string sentence = "The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN "
                                     "LIQUOR JUGS! Sphinx of black quartz, judge my vow (1234567890). ";
        std::vector<uint16_t> out;
        while (out.size() < 1000)
            for (char c : sentence)
                if (out.size() < 1000)
                    out.push_back(static_cast<uint8_t>(c));
        return out;
    }();
    return text;
}

// A file that cannot be opened yields an empty vector and no error.
std::vector<uint8_t> FontBytes()
{
    std::ifstream in(kFontPath, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets up the engine and the font on the first call. The order matters: startup, then the device
// and its caps, then the objects that use them. The device is static because SetGfxDevice receives
// its address.
TextRendering::Font& SubjectFont()
{
    static TextRendering::Font* font = [] {
        RunStartup(StartupStage::ObjectModel);
        static GfxDeviceNull s_Device;
        SetGfxDevice(&s_Device);
        FillNullDeviceCaps(GetGraphicsCaps(), false);
        // The folder holds no fonts, so the glyphs have to come from the embedded bytes and not
        // from a face installed on the machine.
        CoreText::SetFontFolders({"/nonexistent/fonts"});
        TextRendering::Font* made = Object::Produce<TextRendering::Font>(0, kMemFont, ObjectCreationMode::Default);
        made->Reset();
        Texture2D* texture = Object::Produce<Texture2D>(0, kMemTexture, ObjectCreationMode::Default);
        texture->Reset();
        made->SetTexture(texture);
        made->m_FontSize = kSize;
        TextRendering::FontImpl& impl = made->GetImpl();
        impl.m_ConvertCase = TextRendering::kFontConvertCaseDynamic;
        impl.m_FontNames.push_back(core::string("DejaVu Sans", kMemFont));
        for (uint8_t byte : FontBytes())
            impl.m_FontData.push_back(static_cast<char>(byte));
        // Comes last, when texture, size, names and font data are all in place for the font to
        // load from.
        made->AwakeFromLoad(AwakeFromLoadMode::Default);
        return made;
    }();
    return *font;
}

// Has to run before each timed Subject call. Otherwise the glyphs are already in the atlas and
// only lookups would be measured.
void EmptyAtlas()
{
    SubjectFont().GetImpl().ResetCachedTexture();
}

bool Subject()
{
    const std::vector<uint16_t>& text = Paragraph();
    return SubjectFont().GetImpl().CacheFontForText(text.data(), static_cast<int32_t>(text.size()), 0, 0, 1.0f);
}

struct Peer
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<uint32_t> codes; // the paragraph's distinct printable characters
    std::vector<uint8_t> buffer = std::vector<uint8_t>(256 * 256);

    Peer()
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, kFontPath, 0, &face);
        // The set drops repeated characters and sorts the rest. 69 codes remain: 52 letters, 10
        // digits, 6 punctuation marks and the space, which passes the test for 32 and above.
        std::set<uint32_t> distinct(Paragraph().begin(), Paragraph().end());
        for (uint32_t c : distinct)
            if (c >= 32)
                codes.push_back(c);
    }
    ~Peer()
    {
        // The face goes first, because closing the library also frees the faces opened from it.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    bool Run()
    {
        // FreeType takes the size in 64ths of a point: 16 * 64 = 1,024. At 72 dpi a point is one
        // pixel, so this asks for 16 pixels. The width of 0 means the same as the height.
        FT_Set_Char_Size(face, 0, kSize * 64, 72, 72);
        size_t at = 0;
        for (uint32_t code : codes)
        {
            // Each load overwrites the face's single glyph slot, so the bitmap has to be copied
            // before the next turn of the loop.
            if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_HINTING) != 0 ||
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
                return false;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            for (uint32_t row = 0; row < bitmap.rows; ++row)
            {
                // Starts again at the front when a row would not fit: at 65,530 a row of 10 bytes
                // would end at 65,540, beyond the 65,536 available. Overwriting is fine, since
                // nothing reads the buffer back.
                if (at + bitmap.width > buffer.size())
                    at = 0;
                // Rows lie pitch bytes apart, which can be more than the width. Normal render mode
                // uses one byte per pixel, so the width is also the number of bytes to copy.
                std::memcpy(buffer.data() + at, bitmap.buffer + row * bitmap.pitch, bitmap.width);
                at += bitmap.width;
            }
        }
        return true;
    }
};

Peer& GetPeer()
{
    static Peer peer;
    return peer;
}

// The subject cached every distinct printable character, as many as the peer renders.
void CheckSameGlyphs()
{
    // Emptied first, so that the count below covers this paragraph alone. The space counts on both
    // sides, although it has no pixels to copy.
    EmptyAtlas();
    CheckResult(Subject(), "the paragraph was not cached");
    CheckResult(SubjectFont().GetImpl().m_CharacterRects.size() == GetPeer().codes.size(),
                "the atlas holds another number of glyphs than the peer rendered");
    CheckResult(GetPeer().Run(), "FreeType failed on a glyph");
}

void BM_CacheParagraphIntoEmptyAtlas(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Emptying is kept off the clock, because the peer has no matching step.
        state.PauseTiming();
        EmptyAtlas();
        state.ResumeTiming();
        benchmark::DoNotOptimize(Subject());
    }
    CheckSameGlyphs();
}

void BM_FreeTypeRenderAndCopyPeer(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GetPeer().Run());
    CheckSameGlyphs();
}

BENCHMARK(BM_CacheParagraphIntoEmptyAtlas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypeRenderAndCopyPeer)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    // Besides checking, this builds the font, the paragraph and the peer, so that none of that
    // setup falls into the timed calls.
    CheckSameGlyphs();
    // EmptyAtlas is handed over as a separate step, apart from the timed Subject call, in place of
    // the paused timing in the benchmark above.
    const bool met = MeetsRatioGoals({{"font atlas caching / FreeType render and copy", 1.5, [] { Subject(); },
                                       [] { GetPeer().Run(); }, [] { EmptyAtlas(); }}},
                                     1, 15);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace FontAtlasBench

int main(int argc, char** argv)
{
    PinToOneCore();
    // Only a lone --check-goals selects the goal check; with further arguments the normal
    // benchmark run gets them all.
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return FontAtlasBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
