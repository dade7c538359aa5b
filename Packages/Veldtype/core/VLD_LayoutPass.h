#pragma once
// VLD_Text::LayoutPass: the layout walk's own state, which the saved layout states do not hold, and
// the kerning lookup the walk makes for every character. Shared by the general walk and its walk for
// runs of plain characters. Main thread.
#include "Packages/Veldtype/core/VLD_LayoutRules.h"
#include "Packages/Veldtype/core/VLD_Text.h"

#include <cstdint>
#include <vector>

namespace Veldtype
{
namespace VLD_TextLayoutDetail
{
// The kerning pair last looked up: a character's pair with the next one is the next one's pair with
// the previous, so each pair is found once. The entry points into the font's table (null: no such pair).
struct KerningPairMemo
{
    const VLD_FontAsset* font = nullptr;
    uint32_t left = 0;
    uint32_t right = 0;
    const ScriptRuntime::Ref<VLD_KerningPair>* entry = nullptr;

    [[gnu::always_inline]] const ScriptRuntime::Ref<VLD_KerningPair>* Find(const VLD_FontAsset& asset, uint32_t first,
                                                                           uint32_t second)
    {
        if (font != &asset || left != first || right != second)
        {
            font = &asset;
            left = first;
            right = second;
            entry = asset.FindKerningPair(first, second);
        }
        return entry;
    }
};

// A character's kerning: the first glyph's adjustments of its pair with the next character plus the
// second glyph's of its pair with the previous one. The pair with the previous character is looked up
// first: the last pair looked up was the previous character's with this one. Always inline: the walk
// calls it for every character, and the call's own cost was most of its time.
[[gnu::always_inline]] inline VLD_GlyphAdjustment KerningOf(KerningPairMemo& memo, const VLD_FontAsset& font,
                                     const std::vector<VLD_CharacterInfo>& records, int32_t index, int32_t total,
                                     int32_t c)
{
    const ScriptRuntime::Ref<VLD_KerningPair>* withPrevious = nullptr;
    if (index >= 1)
        withPrevious = memo.Find(font, records[static_cast<size_t>(index - 1)].character, static_cast<uint32_t>(c));
    const ScriptRuntime::Ref<VLD_KerningPair>* withNext = nullptr;
    if (index < total - 1)
        withNext = memo.Find(font, static_cast<uint32_t>(c), records[static_cast<size_t>(index + 1)].character);
    VLD_GlyphAdjustment kerning{};
    if (withNext != nullptr)
        kerning = (*withNext)->get_firstGlyphAdjustments();
    if (withPrevious != nullptr)
        kerning = VLD_GlyphAdjustment::op_Addition(kerning, (*withPrevious)->get_secondGlyphAdjustments());
    return kerning;
}
} // namespace VLD_TextLayoutDetail

// The walk's own state, which the saved layout states do not hold.
struct VLD_Text::LayoutPass
{
    float widthLimit = 0.0f;
    float heightLimit = 0.0f;
    float baseScale = 0.0f;
    float lineGap = 0.0f;
    float fontScaleFactor = 1.0f;
    int32_t total = 0;
    int32_t ellipsisIndex = 0;
    int32_t wordBreakIndex = 0;
    int32_t lastPageBreakIndex = 0;
    float pageAscender = 0.0f;
    float visibleDescender = 0.0f;
    bool isDescenderFrozen = false;
    bool isFirstWord = true;
    bool isStartOfLine = true;
    bool ignoreNoBreak = false;
    bool isLastBreakingCharacter = false;
    float boldAdvance = 1.0f;
    int32_t pageToShow = 0;
    // The current character's values the line tests and the line close read.
    float elementAscender = 0.0f;
    float elementDescender = 0.0f;
    float elementAdvance = 0.0f;
    bool wrapHangulByWord = false;
    ScriptRuntime::Ref<VLD_LineBreakingTable> lineBreaking;
    // Style padding of the last material read, so the material's properties are looked up once a run.
    const QuarnEngine::Material* paddingMaterial = nullptr;
    bool hasGradientScale = false;
    float gradientScale = 0.0f;
    float scaleRatioA = 0.0f;
    // Inside a run of plain characters no tag changes the stacks, fonts or material: once the run has
    // saved a break point's whole state, its later break points save the rest.
    bool isInPlainRun = false;
    bool runSavedStacks = false;
    VLD_TextLayoutDetail::KerningPairMemo kerningPair;
    VLD_LayoutRules::FontScaleMemo fontScale;

    // The character's code, buffer index and the walk's current size, colours and style.
    static void TakeCurrentStyle(const VLD_Text& text, VLD_CharacterInfo& record, int32_t c, int32_t i)
    {
        record.character = static_cast<char16_t>(c);
        record.pointSize = text.m_currentFontSize;
        record.color = text.m_currentColor;
        record.underlineColor = text.m_underlineColor;
        record.strikethroughColor = text.m_strikethroughColor;
        record.highlightColor = text.m_highlightColor;
        record.style = text.m_fontStyleInternal;
        record.index = i;
    }
};

// Inline: the walks call them for every character.
inline VLD_Text::GlyphBox VLD_Text::PlaceGlyph(float placement, const VLD_GlyphAdjustment& kerning,
                                               const VLD_ElementMetrics& element, const VLD_FaceInfo& face,
                                               float padding, float stylePadding) const
{
    const float narrowing = 1.0f - m_charWidthAdjDelta;
    GlyphBox box;
    box.left = m_xAdvance + narrowing * placement * (kerning.xPlacement + element.m_xOffset - padding - stylePadding);
    box.right = box.left + narrowing * placement * (element.m_width + 2.0f * padding + 2.0f * stylePadding);
    box.top = m_baselineOffset + placement * (face.m_baseline + element.m_yOffset + padding + kerning.yPlacement) -
              m_lineOffset;
    box.bottom = box.top - placement * (element.m_height + 2.0f * padding);
    return box;
}

inline void VLD_Text::AdvancePen(float placement, float kerningAdvance, const VLD_FontAsset& font, float glyphAdvance,
                                 bool isSpace)
{
    const float narrowing = 1.0f - m_charWidthAdjDelta;
    m_xAdvance += narrowing * (m_currentCharacterSpacing +
                               placement * (kerningAdvance + font.m_normalSpacingOffset + m_characterSpacing + glyphAdvance));
    if (isSpace)
        m_xAdvance += placement * m_wordSpacing;
}
} // namespace Veldtype
