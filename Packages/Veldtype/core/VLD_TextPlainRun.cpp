// The layout walk over a run of plain characters: what the general walk does for a character that needs
// none of its tags, styles, spacing modes, line closes or breaks, with the run's font, material,
// padding, colours and limits read once. A character the run cannot place as the general walk would
// (a wrap, the text's height, a raised line, the last character) ends the run untouched.
#include "Packages/Veldtype/core/VLD_LayoutPass.h"
#include "Packages/Veldtype/core/VLD_Text.h"

#include <algorithm>
#include <cmath>

namespace Veldtype
{
using QuarnEngine::Color32;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using namespace VLD_TextLayoutDetail;
using namespace VLD_LayoutRules;

namespace
{
constexpr VLD_FontStyles kRunBreakingStyles[] = {VLD_FontStyles::Bold,        VLD_FontStyles::Italic,
                                                 VLD_FontStyles::Superscript, VLD_FontStyles::Subscript,
                                                 VLD_FontStyles::UpperCase,   VLD_FontStyles::LowerCase,
                                                 VLD_FontStyles::SmallCaps};

bool HasRunBreakingStyle(VLD_FontStyles styles)
{
    return std::any_of(std::begin(kRunBreakingStyles), std::end(kRunBreakingStyles),
                       [styles](VLD_FontStyles style) { return HasStyle(styles, style); });
}

// The space and the printable ASCII characters but the hyphen (a break point) and '<' (a tag).
bool IsPlainCharacter(int32_t c)
{
    // Control characters, DEL and everything beyond ASCII fail here and go to the general walk:
    // 'A' (65) passes, a line feed (10) fails both halves, 0xE9 fails the upper bound.
    return c == u' ' || (c > u' ' && c < 0x7F && c != u'-' && c != u'<');
}
} // namespace

// Returns the index of the first buffer entry it did not place. When that equals the i passed in,
// nothing was placed and the caller has to handle that character itself. Each placed character
// moves i and m_characterCount on by one together.
int32_t VLD_Text::LayOutPlainRun(LayoutPass& pass, int32_t i, bool savesBreaks)
{
    std::vector<VLD_CharacterInfo>& records = m_textInfo->characterInfo;
    const int32_t recordCount = static_cast<int32_t>(records.size());
    const int32_t bufferSize = static_cast<int32_t>(m_charBuffer.size());
    // These conditions stay the same along a run, so they are tested once. The order matters: both
    // bounds are checked before m_charBuffer and the records are indexed.
    if (m_isRightToLeft || m_monoSpacing != 0.0f || m_isFxMatrixSet || m_overflowMode == VLD_TextOverflowMode::Page ||
        m_characterCount < m_firstVisibleCharacter || m_characterCount >= recordCount || i >= bufferSize ||
        !IsPlainCharacter(m_charBuffer[static_cast<size_t>(i)]) || HasRunBreakingStyle(m_fontStyleInternal) ||
        HasRunBreakingStyle(m_fontStyle))
        return i;
    const VLD_CharacterInfo& first = records[static_cast<size_t>(m_characterCount)];
    const int32_t materialIndex = first.materialReferenceIndex;
    // The record's material slot must carry the record's own font, because padding is looked up by
    // slot while metrics come from the font.
    if (first.elementType != VLD_TextElementType::Character || first.textElement.IsNull() || first.fontAsset.IsNull() ||
        m_materialReferences[static_cast<size_t>(materialIndex)].fontAsset.Get() != first.fontAsset.Get())
        return i;

    // The state the general walk sets for every character, the same for the whole run.
    m_textElementType = VLD_TextElementType::Character;
    m_isParsingText = false;
    m_currentMaterialIndex = materialIndex;
    SetIfOther(m_currentFontAsset, first.fontAsset);
    SetIfOther(m_currentMaterial, first.material);
    // Taken after the current font and material are set, since the loop compares every record with
    // these two pointers to notice a change.
    const VLD_FontAsset* const font = m_currentFontAsset.Get();
    const QuarnEngine::Material* const material = m_currentMaterial.Get();
    const VLD_FaceInfo& face = *font->m_faceInfo;
    m_fontScale = pass.fontScale.Of(face, 1.0f, m_currentFontSize, pass.fontScaleFactor);
    float padding = materialIndex == 0 ? m_padding : SubMeshPadding(materialIndex);
    const float stylePadding = StylePaddingOf(pass, font->m_normalStyle, padding);
    const float atlasStylePadding = m_isSdfShader ? stylePadding : 0.0f;
    const std::array<Color32, 4> colors = GlyphQuadColors(m_overrideColorTags ? m_fontColor32 : m_currentColor);
    // A m_width of -1 means no explicit width. With a margin width of 200 and margins of 10 each
    // the limit is 180 plus the slack; an m_width of 150 lowers it to 150.
    float widthLimit = m_marginWidth + kLimitSlack - m_marginLeft - m_marginRight;
    if (m_width != -1.0f)
        widthLimit = std::min(widthLimit, m_width);
    // Justified lines may overrun by this factor before they break. Only the wrap test uses the
    // widened value; the pass is given the plain limit.
    const float breakLimit = HasJustification(m_lineAlignment) ? widthLimit * kJustifiedOverrun : widthLimit;
    const bool isFirstLines = m_lineNumber == 0 || m_isNewPage;
    // On a later line with automatic height, a taller character would change the offset of the
    // whole line, which the run does not do.
    const bool mayRaiseLine = m_lineNumber > 0 && m_lineHeight == kNoLineHeight && !m_isNewPage;
    VLD_LineInfo& line = m_textInfo->lineInfo[static_cast<size_t>(m_lineNumber)];
    // Both flags are cleared again after the loop. The loop is left only by its condition or by a
    // break, so no path skips that reset; a return added inside would.
    pass.isInPlainRun = true;
    pass.runSavedStacks = false;

    const VLD_CharacterInfo* last = nullptr;
    // Every test that can end the run comes before the first write for a character. Keep it that
    // way: a break after a write would hand the general walk a half-placed character.
    for (; i < bufferSize; ++i)
    {
        const int32_t c = m_charBuffer[static_cast<size_t>(i)];
        if (!IsPlainCharacter(c) || m_characterCount >= recordCount || m_characterCount == pass.total - 1)
            break;
        VLD_CharacterInfo& record = records[static_cast<size_t>(m_characterCount)];
        if (record.elementType != VLD_TextElementType::Character || record.textElement.IsNull() ||
            record.fontAsset.Get() != font || record.material.Get() != material ||
            record.materialReferenceIndex != materialIndex)
            break;
        const VLD_ElementMetrics& element = *record.textElement;
        const float s = m_fontScaleMultiplier * m_fontScale * element.m_scale;
        const bool isSpace = c == u' ';
        // Spaces are exempt, so they may hang over the edge. With a limit of 180, a pen at 170, s
        // of 0.5 and an advance of 24, the end is 182 and the run stops; a m_charWidthAdjDelta of
        // 0.25 makes it 179 and the letter fits.
        if (!isSpace && std::fabs(m_xAdvance) + s * element.m_xAdvance * (1.0f - m_charWidthAdjDelta) > breakLimit)
            break;
        const float elementAscender = m_baselineOffset + face.m_ascender * s;
        const float elementDescender = m_baselineOffset + face.m_descender * s;
        const float descender = elementDescender - m_lineOffset;
        // The new maxima stay in locals until the tests below have passed.
        const float lineAscender = std::max(m_maxLineAscender, elementAscender);
        const float maxAscender = isFirstLines ? std::max(m_maxAscender, elementAscender) : m_maxAscender;
        // The height runs from the highest ascender to this character's bottom: an ascender of 10
        // and a descender of -42 need 52, which a limit of 50 refuses.
        if ((mayRaiseLine && std::fabs(lineAscender - m_startOfLineAscender) >= kLimitSlack) ||
            pass.heightLimit < maxAscender - descender)
            break;

        LayoutPass::TakeCurrentStyle(*this, record, c, i);
        record.scale = s;
        pass.elementAdvance = element.m_xAdvance;
        pass.boldAdvance = 1.0f;
        VLD_GlyphAdjustment kerning{};
        if (m_enableKerning)
            kerning = KerningOf(pass.kerningPair, *font, records, m_characterCount, pass.total, c);
        const GlyphBox box = PlaceGlyph(s, kerning, element, face, padding, stylePadding);
        record.bottomLeft = Vector3{box.left, box.bottom, 0.0f};
        record.topLeft = Vector3{box.left, box.top, 0.0f};
        record.topRight = Vector3{box.right, box.top, 0.0f};
        record.bottomRight = Vector3{box.right, box.bottom, 0.0f};
        // The origin is the pen before AdvancePen; record.xAdvance below is the pen after it.
        record.origin = m_xAdvance;
        record.baseLine = m_baselineOffset - m_lineOffset;
        record.aspectRatio = (box.right - box.left) / (box.top - box.bottom);
        record.ascender = elementAscender - m_lineOffset;
        record.descender = descender;
        // The line's extremes are kept relative to its baseline, without m_lineOffset, unlike the
        // ascender and descender stored in the record.
        m_maxLineAscender = lineAscender;
        m_maxLineDescender = std::min(m_maxLineDescender, elementDescender);
        pass.elementAscender = elementAscender;
        pass.elementDescender = elementDescender;
        if (isFirstLines)
        {
            m_maxAscender = maxAscender;
            m_maxCapHeight = std::max(m_maxCapHeight, face.m_capHeight * s);
        }
        if (m_lineOffset == 0.0f)
            pass.pageAscender = std::max(pass.pageAscender, elementAscender);

        record.isVisible = !isSpace;
        // A space counts for the line and the text but gets no vertices and leaves the visible
        // range alone, so leading and trailing spaces stay outside it.
        if (isSpace)
        {
            ++line.spaceCount;
            ++m_textInfo->spaceCount;
        }
        else
        {
            pass.widthLimit = widthLimit;
            line.marginLeft = m_marginLeft;
            SaveGlyphVertices(record, element, face, padding, atlasStylePadding, colors);
            if (pass.isStartOfLine)
            {
                m_firstVisibleCharacterOfLine = m_characterCount;
                pass.isStartOfLine = false;
            }
            ++m_lineVisibleCharacterCount;
            m_lastVisibleCharacterOfLine = m_characterCount;
        }
        record.lineNumber = m_lineNumber;
        record.pageNumber = m_pageNumber;
        line.alignment = m_lineAlignment;

        AdvancePen(s, kerning.xAdvance, *font, element.m_xAdvance, isSpace);
        record.xAdvance = m_xAdvance;
        if (!isSpace)
        {
            // Spaces are left out, so the extents cover visible glyphs only.
            m_meshExtents.min = Vector2{std::min(m_meshExtents.min.x, record.bottomLeft.x),
                                        std::min(m_meshExtents.min.y, record.bottomLeft.y)};
            m_meshExtents.max = Vector2{std::max(m_meshExtents.max.x, record.topRight.x),
                                        std::max(m_meshExtents.max.y, record.topRight.y)};
        }
        // A plain letter is no break point: it saves the state only where every character does.
        if (savesBreaks && (isSpace || pass.isFirstWord || m_isCharacterWrappingEnabled || pass.isLastBreakingCharacter))
            SaveBreakPoint(pass, i, c);
        ++m_characterCount;
        last = &record;
    }
    pass.isInPlainRun = false;
    pass.runSavedStacks = false;
    // Set once for the last placed character instead of at each step; if nothing was placed, the
    // old value stays.
    if (last != nullptr)
        SetIfOther(m_cachedTextElement, last->textElement);
    return i;
}
} // namespace Veldtype
