/*
 * Walks the text once from start to virtual line end, giving each character a caret and an advance
 * and packing the quads of visible glyphs one after another. Pen, widths and break state are held
 * in locals. They are stored to the members before PlaceTab, EndLine or Wrap and loaded again
 * afterwards, because those steps carry on from the members. A new step that touches this state
 * needs the same store and load around it.
 */
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace TextRendering
{
// The same steps as RunCharacters, PlaceSpace and PlaceGlyph, in the same order of operations (the
// same floats): the build lets any store alias, so a walk on members reads its state again after
// every caret and vertex it writes. One size, style and colour throughout; nothing but the quads
// of glyphs drawn.
bool TextLayout::RunPlainCharacters()
{
    constexpr uint16_t kSpace = 0x20;
    constexpr uint16_t kTab = 0x09;
    constexpr uint16_t kLineFeed = 0x0A;
    const int32_t length = m_Length;
    const uint16_t* text = m_Text;
    const bool roundToPixels = m_Settings.roundToPixels;
    const float grid = m_Settings.pixelGrid;
    const float widthLimit = m_Settings.widthLimit;
    // On a grid of whole pixels every pen position is a whole number (the advances, kerning offsets
    // and tab stops are rounded, a wrap subtracts an earlier pen), so below 2^22 rounding the pen is
    // the pen itself; + 0 gives the positive zero the rounding gives.
    constexpr float kWholeLimit = 4194304.0f;
    const bool wholePixels = roundToPixels && grid == 1.0f;
    const float ascent = AscentInForce();
    const int32_t size = FontSizeInForce();
    const int32_t style = Top().style;
    const int32_t formatSize = Top().size;
    const ColorRGBA32 color = Top().color;
    const FontImpl& impl = m_Font.GetImpl();
    const KerningPair* kerningBegin = impl.m_KerningValues.data();
    const KerningPair* kerningEnd = kerningBegin + impl.m_KerningValues.size();
    const bool kerning = kerningBegin != kerningEnd;
    // With any of the three sizes zero, kerning stays unscaled. Otherwise a format size of 32 on a
    // font size of 16 gives a scale of 2, so a pair offset of -1.5 becomes -3 before rounding.
    const bool scaleKerning = m_EffectiveSize != 0 && formatSize != 0 && m_Font.m_FontSize != 0;
    const float kerningScale = scaleKerning ? static_cast<float>(formatSize) / static_cast<float>(m_Font.m_FontSize) : 1.0f;
    GlyphAnswers& answers = *m_Answers;
    // Holds the comparison as one flag for the whole walk; it is taken again only after
    // AskFontForGlyph.
    bool answersFollowed = size == m_GlyphSize && style == m_GlyphStyle;
    const auto lookUp = [&](uint16_t code) -> const GlyphMetrics& {
        if (answersFollowed && answers.Knows(code))
            return answers.Get(code);
        const GlyphMetrics& asked = AskFontForGlyph(code, size, style);
        answersFollowed = size == m_GlyphSize && style == m_GlyphStyle;
        return asked;
    };

    float x = m_Cursor.x, y = m_Cursor.y, z = m_Cursor.z;
    float lineWidth = m_LineWidth, wordWidth = m_WordWidth, breakX = m_BreakX;
    int32_t spaceCount = m_SpaceCount, lastContent = m_LastContent, breakIndex = m_BreakIndex;
    int32_t previousGlyph = m_PreviousGlyph;
    size_t drawnCount = m_DrawnCount;
    Vector2f* carets = nullptr;
    float* advances = nullptr;
    int32_t* quadStarts = nullptr;
    int32_t* drawn = nullptr;
    TextLayoutVertex* vertices = nullptr;
    const auto load = [&]() {
        x = m_Cursor.x;
        y = m_Cursor.y;
        z = m_Cursor.z;
        lineWidth = m_LineWidth;
        wordWidth = m_WordWidth;
        breakX = m_BreakX;
        spaceCount = m_SpaceCount;
        lastContent = m_LastContent;
        breakIndex = m_BreakIndex;
        previousGlyph = m_PreviousGlyph;
        drawnCount = m_DrawnCount;
        // The array pointers are fetched again with the scalars, so none is carried across a step.
        carets = m_Carets.data();
        advances = m_Advances.data();
        quadStarts = m_QuadStarts.data();
        drawn = m_DrawnWrite;
        vertices = m_Vertices.data();
    };
    const auto store = [&](int32_t index) {
        // QuadSlot compares against m_Index, so a step needs the current index as well as the pen.
        m_Index = index;
        m_Cursor = Vector3f(x, y, z);
        m_LineWidth = lineWidth;
        m_WordWidth = wordWidth;
        m_BreakX = breakX;
        m_SpaceCount = spaceCount;
        m_LastContent = lastContent;
        m_BreakIndex = breakIndex;
        m_PreviousGlyph = previousGlyph;
        m_DrawnCount = drawnCount;
    };
    // The caret's y changes with the line alone, so only where a step handed back a pen.
    float caretY = 0.0f;
    const auto loadAndPlaceCaretY = [&]() {
        load();
        caretY = RoundTo(y - ascent, roundToPixels, grid);
    };
    loadAndPlaceCaretY();
    // The extra pass at i == length reads no text and acts as a line feed, so even an empty text
    // gets a caret and an EndLine call. Carets and quad starts therefore need length + 1 entries.
    for (int32_t i = 0; i <= length; ++i)
    {
        // Noted before anything is drawn: "a b" gives 0, 1, 1, 2, the space sharing its start with
        // the glyph after it.
        quadStarts[i] = static_cast<int32_t>(drawnCount);
        const uint16_t c = i < length ? text[i] : kLineFeed;
        const float caretX = wholePixels && std::fabs(x) < kWholeLimit ? x + 0.0f : RoundTo(x, roundToPixels, grid);
        carets[i] = Vector2f(caretX, caretY);
        if (c == kSpace)
        {
            const float advance = lookUp(kSpace).placedAdvance;
            advances[i] = advance;
            // Only the first space of a run sets the last content: in "ab  c" it stays 1 through
            // both spaces.
            if (spaceCount++ == 0)
                lastContent = i - 1;
            lineWidth += advance;
            wordWidth = 0.0f;
            x += advance;
            continue;
        }
        if (c == kTab || c == kLineFeed)
        {
            store(i);
            const bool stepDone = c == kTab ? PlaceTab() : EndLine();
            loadAndPlaceCaretY();
            // The members already hold what the step left, so this early return needs no store.
            if (!stepDone)
                return false;
            continue;
        }

        const GlyphMetrics& glyph = lookUp(c);
        const float advance = glyph.placedAdvance;
        advances[i] = advance;
        if (kerning && previousGlyph >= 0)
        {
            // Only the pair of codes is compared, so the offset is a filler; the search relies on
            // the table being sorted by that pair.
            const KerningPair key{{static_cast<uint16_t>(previousGlyph), c}, 0.0f};
            const KerningPair* it = std::lower_bound(kerningBegin, kerningEnd, key,
                                                     [](const KerningPair& a, const KerningPair& b) { return a.first < b.first; });
            if (it != kerningEnd && it->first == key.first)
            {
                float offset = it->second;
                if (scaleKerning)
                    offset *= kerningScale;
                offset = RoundTo(offset, roundToPixels, grid);
                // The pen moves before the quad is placed, and both widths move with it to stay in
                // step.
                x += offset;
                lineWidth += offset;
                wordWidth += offset;
            }
        }
        TextLayoutVertex* quad = vertices + drawnCount * 4;
        for (int k = 0; k < 4; ++k)
        {
            quad[k].position = Vector3f(x + glyph.corners[k].x, y + glyph.corners[k].y, z);
            quad[k].color = color;
            quad[k].uv = glyph.uvs[k];
        }
        // Lists the character's index, not the quad's: "a b" lists 0 and 2.
        drawn[drawnCount++] = i;
        if (spaceCount != 0)
        {
            // Clearing the count keeps the break at the word's first glyph, with its pen after
            // kerning.
            spaceCount = 0;
            breakIndex = i;
            breakX = x;
        }
        // A glyph ending exactly on the limit stays: 90 + 10 fits in 100. Wrap sees the quad
        // written but this advance not yet added; it is added below to the reloaded pen and
        // widths.
        if (widthLimit > 0.0f && x + advance > widthLimit)
        {
            store(i);
            const bool wrapped = Wrap();
            loadAndPlaceCaretY();
            if (!wrapped)
                return false;
        }
        x += advance;
        lineWidth += advance;
        wordWidth += advance;
        previousGlyph = c;
    }
    store(length);
    m_Index = length + 1;
    // Reaching the end is not success in itself; the member flag decides.
    return m_Success;
}
} // namespace TextRendering
