/*
 * Runs a text layout and copies its results out, builds the box font by hand, and sets up the
 * frame clock and cache that the generator tests need. Both layout entry points share one runner
 * and differ only in when quads are gathered by sub-mesh. The cache fixture flushes at both ends,
 * so no entry passes from one test to the next.
 */
#include "Modules/TextRendering/Tests/TextTestSupport.h"

#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Input/TimeManager.h"

using namespace TextRendering;

namespace TextTests
{
// Copies unit by unit, so a character outside the basic plane stays two surrogate units and
// indices count units.
std::vector<uint16_t> Utf16(const std::u16string& text)
{
    return std::vector<uint16_t>(text.begin(), text.end());
}

namespace
{
// When the drawn quads are sorted by sub-mesh: not at all, after the run, or as they are written.
enum class Gathering
{
    kNone,
    kAfterRun,
    kInPlace,
};

LayoutResult LayOutGathering(Font& font, const std::u16string& text, const TextLayoutSettings& settings,
                             Gathering gathering)
{
    const std::vector<uint16_t> units = Utf16(text);
    TextLayoutVertexList vertices(kMemTempAlloc);
    TextLayout layout(units.data(), static_cast<int32_t>(units.size()), font, settings, vertices, kMemTempAlloc);
    // Chosen before SetUp and Run, in the order TextGenerator::Populate uses.
    if (gathering == Gathering::kInPlace)
        layout.WriteDrawnQuadsInPlace();
    LayoutResult result;
    // A failed set-up is reported but does not stop the run.
    EXPECT_TRUE(layout.SetUp());
    result.fitted = layout.Run();
    result.bounds = layout.GetBounds();
    // A text generator gathers what fitted (already gathered when written in place).
    if (gathering == Gathering::kAfterRun || (gathering == Gathering::kInPlace && result.fitted))
        layout.GatherBySubMesh();
    // Everything is copied because the layout and its temporary arrays end with this function; the
    // vertices are read after gathering, which may reorder them.
    result.vertices.assign(vertices.begin(), vertices.end());
    result.carets.assign(layout.GetCaretPositions().begin(), layout.GetCaretPositions().end());
    result.advances.assign(layout.GetAdvances().begin(), layout.GetAdvances().end());
    result.lines.assign(layout.GetLines().begin(), layout.GetLines().end());
    result.hidden.assign(layout.GetHiddenCharacters().begin(), layout.GetHiddenCharacters().end());
    for (const dynamic_array<int32_t>& list : layout.GetSubMeshes())
        result.subMeshes.emplace_back(list.begin(), list.end());
    return result;
}
} // namespace

LayoutResult LayOut(Font& font, const std::u16string& text, const TextLayoutSettings& settings, bool gather)
{
    return LayOutGathering(font, text, settings, gather ? Gathering::kAfterRun : Gathering::kNone);
}

LayoutResult LayOutDrawnInPlace(Font& font, const std::u16string& text, const TextLayoutSettings& settings)
{
    return LayOutGathering(font, text, settings, Gathering::kInPlace);
}

Font& TextTest::MakeBoxFont(const std::vector<KerningPair>& kerning)
{
    Font& font = MakeFont();
    FillBoxFont(font, kerning);
    return font;
}

void FillBoxFont(Font& font, const std::vector<KerningPair>& kerning)
{
    font.m_FontSize = kBoxSize;
    font.m_LineSpacing = kBoxLineSpacing;
    FontImpl& impl = font.GetImpl();
    impl.m_Ascent = kBoxAscent;
    impl.m_Descent = kBoxDescent;
    // Every glyph shares one texture rectangle, so texture coordinates cannot tell letters apart
    // in this font.
    auto add = [&impl](uint32_t code, float advance, const Rectf& vert) {
        CharacterInfo info;
        info.index = code;
        info.advance = advance;
        info.vert = vert;
        info.uv = Rectf(0.0f, 0.0f, 0.1f, 0.1f);
        impl.m_CharacterRects.push_back(info);
    };
    add(' ', kBoxSpace, Rectf());
    // The height is negative because y points up: the glyph runs from 8 down to 8 - 10 = -2, the
    // ascent and the descent, and from x = 1 to 8.
    for (uint32_t c = 'a'; c <= 'z'; ++c)
        add(c, kBoxAdvance, Rectf(1.0f, kBoxAscent, 7.0f, -10.0f));
    for (uint32_t c = 'A'; c <= 'Z'; ++c)
        add(c, kBoxAdvance, Rectf(1.0f, kBoxAscent, 7.0f, -10.0f));
    for (const char c : std::string("<>/=#'\".-"))
        add(static_cast<uint8_t>(c), kBoxAdvance, Rectf(1.0f, kBoxAscent, 7.0f, -10.0f));
    for (const KerningPair& pair : kerning)
        impl.m_KerningValues.push_back(pair);
    // Comes last, so that the font wakes with its metrics, glyphs and kerning pairs complete.
    font.AwakeFromLoad(AwakeFromLoadMode::Default);
}

Font& TextTest::MakeDejaVu(int32_t size)
{
    return MakeDynamicFont(size, {"DejaVu Sans"}, FontTests::ReadBytes(FontTests::DejaVuPath("DejaVuSans.ttf")));
}

void TextCacheTest::SetUp()
{
    TextTest::SetUp();
    m_Device.UseRecordingDynamicVBO();
    m_Time = Object::Produce<TimeManager>(0, kMemBaseObject, ObjectCreationMode::Default);
    m_Time->Reset();
    m_Time->AwakeFromLoad(AwakeFromLoadMode::Default);
    SetManagerInContext(kTimeManagerSlot, m_Time);
    // Drops whatever an earlier test left, now that a time manager is in place.
    FlushTextMeshGenerators();
}

void TextCacheTest::TearDown()
{
    // Flushed while the fonts, device and time manager still exist. The context slot is then
    // cleared before the manager is destroyed, so it never points at a dead object.
    FlushTextMeshGenerators();
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroySingleObject(m_Time);
    m_Time = nullptr;
    TextTest::TearDown();
}

void TextCacheTest::NextFrame()
{
    m_Time->Update();
}

int32_t TextCacheTest::Frame() const
{
    return m_Time->GetFrameCount();
}
} // namespace TextTests
