// The sizes a text asks for and the sizes it came out: the measuring pass (the layout pass's spacing,
// kerning, wrapping and line-advance rules over the prepared characters, with its own bounded size
// search and no geometry), the preferred-size queries over it, and the rendered sizes and bounds read
// from the last layout's records.
#include "Packages/Veldtype/assets/VLD_ColorGradient.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/assets/VLD_SpriteAsset.h"
#include "Packages/Veldtype/core/VLD_LayoutRules.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_CharacterCodes.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Veldtype
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace VLD_TextSizesDetail
{
using namespace VLD_CharacterCodes;
using namespace VLD_LayoutRules;
// The growth and shrink steps stop once a search has measured this often.
constexpr int32_t kMaxRecursion = 20;
constexpr const char* kNoFontAsset = "Can't measure a text without a font asset; text object ";

// Truncated to hundredths after adding one hundredth, so the size never falls short of the text.
float Cut2(float v)
{
    // 12.345 becomes 1235.5, is cut to 1235 and returns as 12.35; an exact 10 returns as 10.01.
    return static_cast<float>(static_cast<int64_t>(v * 100.0f + 1.0f)) / 100.0f;
}
// Rounds to the nearest twentieth, which keeps the sizes tried by the search on a grid of 0.05:
// 17.33 becomes 17.35.
float Round20(float v)
{
    return std::floor(v * 20.0f + 0.5f) / 20.0f;
}
// The characters that never break are tested apart from the breakers because some of them may also
// count as white space. The non-breaking state overrules every breaker.
bool IsBreakCharacter(int32_t c, bool isNonBreakingSpace)
{
    const bool breaker = IsWhiteSpace(c) || c == kHyphenMinus || c == kSoftHyphen || c == kZeroWidthSpace;
    const bool neverBreaks = c == kNoBreakSpace || c == kNoBreakHyphen || c == kNarrowNoBreakSpace || c == kWordJoiner;
    return breaker && !isNonBreakingSpace && !neverBreaks;
}
} // namespace VLD_TextSizesDetail

using namespace VLD_TextSizesDetail;

// The locals of one measurement.
struct VLD_Text::MeasurePass
{
    float fontSize = 0.0f;
    Vector2 marginSize{};
    bool ignoreTextAutoSizing = false;
    float baseScale = 0.0f;
    float lineGap = 0.0f;
    float widthLimit = 0.0f;
    // The summed widths of the lines wrapped since the last line feed or carriage return, not the
    // width of the widest line.
    float renderedWidth = 0.0f;
    // The widest stretch closed so far by a line feed or a carriage return.
    float maxWidth = 0.0f;
    // The right edge of the last element that was tested against the limit. White space other than
    // a tab is not tested, so trailing spaces add nothing.
    float textWidth = 0.0f;
    float renderedHeight = 0.0f;
    // Buffer index of the latest wrap. A saved break with the same index would wrap at the same
    // place again and gain nothing.
    int32_t lastBreakIndex = 0;
    // True until a proper break opportunity has been saved; until then any character may serve as
    // one.
    bool firstBreakPending = true;
    bool breakAnywhere = false;
    WordWrapState lineState;
    WordWrapState breakState;
    VLD_LayoutRules::FontScaleMemo fontScale;
};

// Measures the text at one font size and, unless ignoreTextAutoSizing is set, calls itself with
// other sizes until the bracket between m_minFontSize and m_maxFontSize is narrow enough. It
// relies on characters already prepared and, when called from outside the search, on
// PrepareMeasurement having reset the bracket and the counter.
Vector2 VLD_Text::CalculatePreferredValues(float fontSize, Vector2 marginSize, bool ignoreTextAutoSizing)
{
    if (m_fontAsset.IsNull())
    {
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8(kNoFontAsset + std::to_string(GetInstanceID())));
        return Vector2{0.0f, 0.0f};
    }
    if (m_fontAsset->characterLookup() == nullptr || m_charBuffer.empty() || m_charBuffer[0] == 0 || m_textInfo == nullptr)
        return Vector2{0.0f, 0.0f};

    MeasurePass pass;
    pass.fontSize = fontSize;
    pass.marginSize = marginSize;
    pass.ignoreTextAutoSizing = ignoreTextAutoSizing;
    const VLD_FaceInfo& face = *m_fontAsset->get_faceInfo();
    m_currentFontAsset = m_fontAsset;
    m_currentMaterial = m_sharedMaterial;
    m_currentMaterialIndex = 0;
    m_materialReferenceStack.SetDefault(MaterialReference(0, m_fontAsset, nullptr, m_sharedMaterial, m_padding));
    const int32_t n = m_totalCharacterCount;
    // Grown with room to spare and not shrunk here: 300 characters get 512 records, 2000 get 2256.
    if (static_cast<int32_t>(m_measuredCharacterInfo.size()) < n)
        m_measuredCharacterInfo.resize(static_cast<size_t>(n <= 1024 ? QuarnEngine::Mathf::NextPowerOfTwo(n) : n + 256));
    // The scale for line gaps and line spacing. It is fixed for the whole measurement, so size
    // tags do not alter it. Size 36 on a face of point size 90, with the other factors at 1, gives
    // 0.4.
    pass.baseScale = fontSize / face.m_pointSize * face.m_scale * LayoutFontScaleFactor();
    m_fontScale = pass.baseScale;
    m_fontScaleMultiplier = 1.0f;
    m_currentFontSize = fontSize;
    m_sizeStack.SetDefault(m_currentFontSize);
    m_fontStyleInternal = m_fontStyle;
    m_lineAlignment = m_textAlignment;
    m_lineAlignmentStack.SetDefault(m_lineAlignment);
    // Tags and the previous attempt write to these same members, so each measurement has to start
    // them afresh, or a smaller size would inherit the indents, offsets and spacing left by the
    // larger one.
    m_baselineOffset = 0.0f;
    m_baselineOffsetStack.Clear();
    m_lineOffset = 0.0f;
    // Marks that no explicit line height is in force; line advances then follow from the ascenders
    // and descenders met.
    m_lineHeight = kNoLineHeight;
    // What the face's line height adds beyond its glyph span: a line height of 100 with ascender
    // 80 and descender -15 leaves 5.
    pass.lineGap = face.m_lineHeight - (face.m_ascender - face.m_descender);
    m_currentCharacterSpacing = 0.0f;
    m_monoSpacing = 0.0f;
    m_xAdvance = 0.0f;
    m_tagLineIndent = 0.0f;
    m_tagIndent = 0.0f;
    m_indentStack.SetDefault(0.0f);
    m_tagNoParsing = false;
    m_characterCount = 0;
    m_firstCharacterOfLine = 0;
    // Starting at the opposite extremes lets the first element of a line set both values.
    m_maxLineAscender = s_largeNegativeFloat;
    m_maxLineDescender = s_largePositiveFloat;
    m_lineNumber = 0;
    m_marginLeft = 0.0f;
    m_marginRight = 0.0f;
    // -1 stands for no width of its own, so only the margins limit the line.
    m_width = -1.0f;
    m_isCalculatingPreferredValues = true;
    m_maxAscender = 0.0f;
    m_maxDescender = 0.0f;
    SaveWordWrappingState(pass.lineState, 0, 0);
    // Counts the measurements of one search. PrepareMeasurement and each width step set it back to
    // zero.
    ++m_recursiveCount;
    // The slack keeps a text that fits exactly from wrapping through rounding.
    pass.widthLimit = marginSize.x + kLimitSlack;

    Vector2 result{};
    // True means a nested measurement has already produced the final answer, margins included
    // where they apply, so it is passed on untouched.
    if (MeasureCharacters(pass, result))
        return result;

    // Growth: the text fitted, so try halfway towards the upper bound.
    if (m_maxFontSize - m_minFontSize > kBracketEnd && !m_isCharacterWrappingEnabled && !ignoreTextAutoSizing &&
        fontSize < m_fontSizeMax)
    {
        // This size fits and becomes the lower bound. From 20 with an upper bound of 36 the next
        // try is 28; the step is at least kSizeStep, so the search keeps moving when the bounds
        // are close.
        m_minFontSize = fontSize;
        const float size = std::min(fontSize + std::max((m_maxFontSize - fontSize) / 2.0f, kSizeStep), m_fontSizeMax);
        if (m_recursiveCount < kMaxRecursion + 1)
            return CalculatePreferredValues(Round20(size), marginSize, false);
        return Vector2{pass.renderedWidth, pass.renderedHeight};
    }
    m_isCharacterWrappingEnabled = false;
    m_isCalculatingPreferredValues = false;
    // The text was measured without its margins, so they are added to give the size of the
    // rectangle. Negative margins count as zero and do not make the result smaller than the text.
    return Vector2{Cut2(pass.renderedWidth + std::max(m_margin.x, 0.0f) + std::max(m_margin.z, 0.0f)),
                   Cut2(pass.renderedHeight + std::max(m_margin.y, 0.0f) + std::max(m_margin.w, 0.0f))};
}

// The width step while the characters may still narrow, else the shrink step.
Vector2 VLD_Text::MeasureSmaller(MeasurePass& pass)
{
    // The limit is a percentage: 5 allows narrowing up to 0.05. The adjustment reached stays in
    // force for the sizes tried afterwards, since only PrepareMeasurement clears it.
    if (m_charWidthAdjDelta < m_charWidthMaxAdj / 100.0f)
    {
        // Each width step restarts the count, so the size search that follows has its full number
        // of tries.
        m_recursiveCount = 0;
        m_charWidthAdjDelta += kWidthAdjustmentStep;
        return CalculatePreferredValues(pass.fontSize, pass.marginSize, false);
    }
    // This size failed and becomes the upper bound. From 36 with a lower bound of 10 the next try
    // is 23, and no try goes below m_fontSizeMin.
    m_maxFontSize = pass.fontSize;
    const float size = std::max(pass.fontSize - std::max((pass.fontSize - m_minFontSize) / 2.0f, kSizeStep), m_fontSizeMin);
    if (m_recursiveCount > kMaxRecursion)
        return Vector2{pass.renderedWidth, pass.renderedHeight};
    return CalculatePreferredValues(Round20(size), pass.marginSize, false);
}

// Walks two positions at once: i runs over the code buffer, tags included, while m_characterCount
// runs over the prepared records and stands still for tags that show nothing. Returns true when a
// nested measurement has filled result, and false when the walk has ended and the sizes are in
// pass.
bool VLD_Text::MeasureCharacters(MeasurePass& pass, Vector2& result)
{
    const std::vector<VLD_CharacterInfo>& records = m_textInfo->characterInfo;
    const int32_t n = m_totalCharacterCount;
    const bool savesBreaks = m_enableWordWrapping || m_overflowMode == VLD_TextOverflowMode::Ellipsis ||
                             m_overflowMode == VLD_TextOverflowMode::Truncate;
    Ref<VLD_Settings> settings = VLD_Settings::GetSettings();
    // Without settings, Hangul is not kept together by word and no line-breaking table applies.
    const bool wrapHangulByWord = !settings.IsNull() && settings->m_wrapHangulByWord;
    Ref<VLD_LineBreakingTable> lineBreaking = settings.IsNull() ? nullptr : VLD_Settings::get_lineBreakingTable();
    float elementAscender = 0.0f;
    for (int32_t i = 0; i < static_cast<int32_t>(m_charBuffer.size()) && m_charBuffer[static_cast<size_t>(i)] != 0; ++i)
    {
        // Stops the walk rather than reading past either record array when they hold fewer entries
        // than the text needs.
        if (m_characterCount >= static_cast<int32_t>(records.size()) ||
            m_characterCount >= static_cast<int32_t>(m_measuredCharacterInfo.size()))
            break;
        const VLD_CharacterInfo& r = records[static_cast<size_t>(m_characterCount)];
        VLD_CharacterInfo& m = m_measuredCharacterInfo[static_cast<size_t>(m_characterCount)];
        int32_t c = m_charBuffer[static_cast<size_t>(i)];
        m_textElementType = r.elementType;
        m_currentMaterialIndex = r.materialReferenceIndex;
        m_currentFontAsset = m_materialReferences[static_cast<size_t>(m_currentMaterialIndex)].fontAsset;
        if (c == u'<' && m_isRichText)
        {
            m_isParsingText = true;
            // Reset before parsing, so that afterwards a sprite type can only have come from the
            // tag itself.
            m_textElementType = VLD_TextElementType::Character;
            int32_t end = 0;
            if (ParseTag(m_charBuffer, i + 1, end))
            {
                // Moves to the end of the tag; the loop's increment then steps past it. A tag that
                // yields a sprite falls through and is measured as an element, and a '<' that
                // opens no valid tag is measured as a plain character.
                i = end;
                if (m_textElementType == VLD_TextElementType::Character)
                {
                    m_isParsingText = false;
                    continue;
                }
            }
        }
        m_isParsingText = false;
        const bool isSprite = m_textElementType == VLD_TextElementType::Sprite;
        float k = 1.0f;
        float s = 0.0f;
        if (isSprite)
        {
            // A sprite takes the room of its advance at the font's ascender height; one whose entry is
            // gone is skipped.
            m_currentSpriteAsset = r.spriteAsset;
            m_spriteIndex = r.spriteIndex;
            Ref<VLD_Sprite> sprite = m_currentSpriteAsset.IsNull() || m_currentSpriteAsset->m_spriteList.IsNull()
                                         ? nullptr
                                         : (*m_currentSpriteAsset->m_spriteList)[m_spriteIndex];
            if (sprite.IsNull())
                continue;
            // A sprite that came from a tag still carries the '<' in c; its own code keeps the
            // kerning and line-break tests below from treating it as that character.
            if (c == u'<')
                c = kSpriteCodeBase + m_spriteIndex;
            m_currentFontAsset = m_fontAsset;
            const VLD_FaceInfo& fontFace = *m_fontAsset->m_faceInfo;
            const float q = m_currentFontSize / fontFace.m_pointSize * fontFace.m_scale * LayoutFontScaleFactor();
            m.elementType = VLD_TextElementType::Sprite;
            m.scale = q;
            m_cachedTextElement = sprite;
            // Scales the sprite's height to the font's ascender: with q 0.5, ascender 80, height
            // 64 and sprite scale 1 this is 0.625, and 64 times 0.625 is the 40 that the ascender
            // measures.
            s = q * fontFace.m_ascender / sprite->m_height * sprite->m_scale;
        }
        else
        {
            // May replace the character and set k, a size factor for its case style. The factor
            // enters the font scale below and is divided out again for the line's height.
            c = WithCase(c, m_fontStyleInternal, m_fontStyle, k);
            if (r.textElement.IsNull() || m_currentFontAsset.IsNull())
                continue;
            m_cachedTextElement = r.textElement;
            m_fontScale = pass.fontScale.Of(*m_currentFontAsset->m_faceInfo, k, m_currentFontSize, LayoutFontScaleFactor());
            m.elementType = VLD_TextElementType::Character;
            s = m_fontScaleMultiplier * m_fontScale * m_cachedTextElement->m_scale;
        }
        const VLD_ElementMetrics& element = *m_cachedTextElement;
        VLD_FontAsset& font = *m_currentFontAsset;
        const VLD_FaceInfo& face = *font.m_faceInfo;
        // A soft hyphen does not move the pen, as it stays unseen unless the line breaks there.
        // The width test still uses s and so counts the room a hyphen would need.
        const float placement = c == kSoftHyphen ? 0.0f : s;
        m.character = static_cast<char16_t>(c);

        float kerningAdvance = 0.0f;
        if (m_enableKerning)
        {
            VLD_GlyphAdjustment kerning{};
            // Each character takes part in two pairs, as the first of the one with its successor
            // and the second of the one with its predecessor. Both adjustments add up, and the
            // bounds tests leave out the neighbour missing at either end of the text.
            if (m_characterCount < n - 1)
                if (const auto* pair = font.FindKerningPair(static_cast<uint32_t>(c), records[static_cast<size_t>(m_characterCount + 1)].character))
                    kerning = (*pair)->get_firstGlyphAdjustments();
            if (m_characterCount > 0)
                if (const auto* pair = font.FindKerningPair(records[static_cast<size_t>(m_characterCount - 1)].character, static_cast<uint32_t>(c)))
                    kerning = VLD_GlyphAdjustment::op_Addition(kerning, (*pair)->get_secondGlyphAdjustments());
            kerningAdvance = kerning.xAdvance;
        }
        float mono = 0.0f;
        if (m_monoSpacing != 0.0f)
        {
            // Centres the element in its fixed cell: a cell of 20 with placement 1, width 10 and
            // offset 1 moves the pen by 4, and the advance below adds the remaining 16.
            mono = m_monoSpacing / 2.0f - placement * (element.m_width / 2.0f + element.m_xOffset);
            m_xAdvance += mono;
        }
        // A bold spacing of 7 widens the advance to 1.07 times. Sprites and glyphs from an
        // alternate typeface are left as they are.
        const float bold = !isSprite && !r.usesAlternateTypeface && (HasStyle(m_fontStyleInternal, VLD_FontStyles::Bold) ||
                                                        HasStyle(m_fontStyle, VLD_FontStyles::Bold))
                               ? 1.0f + font.m_boldSpacing * 0.01f
                               : 1.0f;

        // Dividing by k gives the ascender and descender of the unreduced size, so a case style
        // does not lower the line.
        const float e = isSprite ? m.scale : k == 1.0f ? placement : placement / k;
        m.baseLine = 0.0f - m_lineOffset + m_baselineOffset;
        // Measured from the line's own baseline, whereas the record's ascender below also
        // subtracts m_lineOffset and is thus measured from the first line.
        elementAscender = m_baselineOffset + face.m_ascender * e;
        m.ascender = elementAscender - m_lineOffset;
        m_maxLineAscender = std::max(m_maxLineAscender, elementAscender);
        const float elementDescender = m_baselineOffset + face.m_descender * e;
        m.descender = elementDescender - m_lineOffset;
        m_maxLineDescender = std::min(m_maxLineDescender, elementDescender);
        if (HasStyle(m_fontStyleInternal, VLD_FontStyles::Superscript) ||
            HasStyle(m_fontStyleInternal, VLD_FontStyles::Subscript))
        {
            const float lineAscender = m_maxLineAscender;
            // Takes the shift out and undoes the reduction, so the line is as tall as the same
            // character would make it at full size: an ascender of 18 with shift 8 and subSize 0.5
            // counts as 20.
            m_maxLineAscender = std::max(m_maxLineAscender, (elementAscender - m_baselineOffset) / face.m_subSize);
            m_maxLineDescender = std::min(m_maxLineDescender, (elementDescender - m_baselineOffset) / face.m_subSize);
            // From here on the element stands for the line's ascender as it was before that
            // enlargement, which feeds the top of the text and the advance at a line feed.
            elementAscender = lineAscender;
        }
        // Only the first line sets the top of the text; taller elements on later lines push their
        // line down through m_lineOffset instead.
        if (m_lineNumber == 0)
            m_maxAscender = std::max(m_maxAscender, elementAscender);

        // White space other than a tab, and the zero-width space, cannot overflow a line, so
        // spaces at its end may run past the limit.
        if (c == kTab || (c != kZeroWidthSpace && !IsWhiteSpace(c)) || isSprite)
        {
            float available = pass.widthLimit - m_marginLeft - m_marginRight;
            if (m_width != -1.0f)
                available = std::min(available, m_width);
            pass.textWidth = m_xAdvance + s * element.m_xAdvance * (1.0f - m_charWidthAdjDelta);
            // A justified line is held against the available width times kJustifiedOverrun, other
            // lines against the plain width.
            const bool fails = pass.textWidth > (HasJustification(m_lineAlignment) ? available * kJustifiedOverrun : available);
            // The first character of a line stays even when it is too wide, since wrapping before
            // it would leave an empty line and come back to the same character.
            if (fails && m_enableWordWrapping && m_characterCount != m_firstCharacterOfLine)
            {
                // There is no useful place to go back to. The size search is tried first; when it
                // is off or at its minimum, character wrapping is allowed, and on a further
                // failure breaks are allowed anywhere.
                if (pass.firstBreakPending || pass.breakState.previousWordBreak == pass.lastBreakIndex)
                {
                    if (!pass.ignoreTextAutoSizing && m_currentFontSize > m_fontSizeMin)
                    {
                        result = MeasureSmaller(pass);
                        return true;
                    }
                    if (m_isCharacterWrappingEnabled)
                        pass.breakAnywhere = true;
                    else
                        m_isCharacterWrappingEnabled = true;
                }
                // Rewinds the layout state to the saved break and returns its buffer index. The
                // characters after it are then measured again as part of the new line.
                i = RestoreWordWrappingState(pass.breakState);
                if (m_charBuffer[static_cast<size_t>(i)] == kSoftHyphen)
                {
                    // The break falls on a soft hyphen, which now has to show and take up width,
                    // so the text is measured again from its start at this same size with the
                    // search off. The truncated flag gets the altered buffer converted anew before
                    // its next use.
                    m_charBuffer[static_cast<size_t>(i)] = kHyphenMinus;
                    m_isTextTruncated = true;
                    result = CalculatePreferredValues(pass.fontSize, pass.marginSize, true);
                    return true;
                }
                // An element taller than the one that opened the line moves the whole line down by
                // the difference. The saved break gets the new offset too, as restoring it later
                // would bring back the old one.
                if (m_lineNumber > 0 && std::fabs(m_maxLineAscender - m_startOfLineAscender) >= kLimitSlack &&
                    m_lineHeight == kNoLineHeight)
                {
                    m_lineOffset += m_maxLineAscender - m_startOfLineAscender;
                    pass.breakState.lineOffset = m_lineOffset;
                    pass.breakState.startOfLineAscender = m_maxLineAscender;
                }
                m_maxDescender = std::min(m_maxDescender, m_maxLineDescender - m_lineOffset);
                m_firstCharacterOfLine = m_characterCount;
                const float xb = m_xAdvance;
                pass.renderedHeight = m_maxAscender - m_maxDescender;
                SaveWordWrappingState(pass.lineState, i, m_characterCount - 1);
                ++m_lineNumber;
                if (m_lineHeight == kNoLineHeight)
                {
                    // The record of the first character on the new line, already filled when the
                    // text ran past the break.
                    const VLD_CharacterInfo& next = m_measuredCharacterInfo[static_cast<size_t>(m_characterCount)];
                    const float a = next.ascender - next.baseLine;
                    // With an ascender of 20, a descender of -5, a base scale of 0.5 and a gap of
                    // 4, and no extra spacing, the next baseline lies 27 lower.
                    m_lineOffset += a - m_maxLineDescender + pass.baseScale * (pass.lineGap + m_lineSpacing + m_lineSpacingDelta);
                    m_startOfLineAscender = a;
                }
                else
                    m_lineOffset += m_lineHeight + pass.baseScale * m_lineSpacing;
                m_maxLineAscender = s_largeNegativeFloat;
                m_maxLineDescender = s_largePositiveFloat;
                // A wrapped line starts at the running indent only; the first-line indent is added
                // after a line feed.
                m_xAdvance = m_tagIndent;
                pass.lastBreakIndex = i;
                // Adds the finished line to the running sum: lines of 80 and 70 followed by a last
                // one of 30 give 180.
                pass.renderedWidth += xb;
                continue;
            }
            // Reached when the line cannot wrap, either because wrapping is off or because a
            // single character is too wide; a smaller size is then the only way to fit.
            if (fails && !pass.ignoreTextAutoSizing && m_fontSizeMin < pass.fontSize)
            {
                result = MeasureSmaller(pass);
                return true;
            }
        }

        // The same correction as at a wrap, made as soon as a taller element arrives. An explicit
        // line height or a new page suspends it.
        if (m_lineNumber > 0 && std::fabs(m_maxLineAscender - m_startOfLineAscender) >= kLimitSlack &&
            m_lineHeight == kNoLineHeight && !m_isNewPage)
        {
            const float delta = m_maxLineAscender - m_startOfLineAscender;
            m_lineOffset += delta;
            m_startOfLineAscender += delta;
            pass.breakState.lineOffset = m_lineOffset;
            pass.breakState.startOfLineAscender = m_startOfLineAscender;
        }

        if (c == kTab)
        {
            const float tab = face.m_tabWidth * placement;
            // Goes to the next multiple of the tab width: with tabs of 40, a pen at 50 moves to
            // 80, and a pen already at 80 moves on to 120.
            const float stop = std::ceil(m_xAdvance / tab) * tab;
            m_xAdvance = stop > m_xAdvance ? stop : m_xAdvance + tab;
        }
        else
        {
            // In a fixed cell the glyph's own advance, its kerning and the bold widening do not
            // count; what remains is the cell less the part already used for centring.
            const float a = m_monoSpacing != 0.0f
                                ? m_monoSpacing - mono + placement * (m_characterSpacing + font.m_normalSpacingOffset)
                                : placement * (kerningAdvance + font.m_normalSpacingOffset + m_characterSpacing +
                                               bold * element.m_xAdvance);
            // The width adjustment narrows spacing and glyph advance alike: at 0.05 the pen moves
            // 95 percent of the way.
            m_xAdvance += (1.0f - m_charWidthAdjDelta) * (m_currentCharacterSpacing + a);
            if (c == kZeroWidthSpace || IsWhiteSpace(c))
                m_xAdvance += placement * m_wordSpacing;
        }
        if (c == kCarriageReturn)
        {
            // The pen goes back to the start of the line, so the width reached is kept in maxWidth
            // before the sum restarts.
            pass.maxWidth = std::max(pass.maxWidth, pass.renderedWidth + m_xAdvance);
            m_xAdvance = m_tagIndent;
            pass.renderedWidth = 0.0f;
        }

        // Tested against the prepared count, because the buffer index also covers tags.
        const bool isLast = m_characterCount == n - 1;
        if (c == kLineFeed || isLast)
        {
            if (m_lineNumber > 0 && std::fabs(m_maxLineAscender - m_startOfLineAscender) >= kLimitSlack &&
                m_lineHeight == kNoLineHeight)
                m_lineOffset += m_maxLineAscender - m_startOfLineAscender;
            m_maxDescender = std::min(m_maxDescender, m_maxLineDescender - m_lineOffset);
            m_firstCharacterOfLine = m_characterCount + 1;
            pass.renderedHeight = m_maxAscender - m_maxDescender;
            // The last character settles the width as the larger of the widest earlier stretch and
            // the current one; a line feed before the end only banks its stretch and starts a new
            // sum.
            if (isLast)
                pass.renderedWidth = std::max(pass.maxWidth, pass.textWidth + pass.renderedWidth);
            else
            {
                pass.maxWidth = std::max(pass.maxWidth, pass.textWidth + pass.renderedWidth);
                pass.renderedWidth = 0.0f;
            }
            if (c == kLineFeed)
            {
                SaveWordWrappingState(pass.lineState, i, m_characterCount);
                // The break moves up to the line feed, so a wrap on the next line cannot rewind
                // into the line just closed.
                SaveWordWrappingState(pass.breakState, i, m_characterCount);
                ++m_lineNumber;
                if (m_lineHeight == kNoLineHeight)
                    m_lineOffset += elementAscender - m_maxLineDescender +
                                    pass.baseScale * (pass.lineGap + m_lineSpacing + m_paragraphSpacing + m_lineSpacingDelta);
                else
                    m_lineOffset += m_lineHeight + pass.baseScale * (m_lineSpacing + m_paragraphSpacing);
                m_maxLineAscender = s_largeNegativeFloat;
                m_maxLineDescender = s_largePositiveFloat;
                m_startOfLineAscender = elementAscender;
                m_xAdvance = m_tagLineIndent + m_tagIndent;
                // The continue skips the common increment at the end of the loop, so the line feed
                // counts itself.
                ++m_characterCount;
                continue;
            }
        }

        if (savesBreaks)
        {
            // Saves a proper break and ends the emergency modes: a later overflow can go back here
            // instead of splitting a word.
            const auto saveAndClear = [&] {
                SaveWordWrappingState(pass.breakState, i, m_characterCount);
                m_isCharacterWrappingEnabled = false;
                pass.firstBreakPending = false;
            };
            const bool hangulAsWord = wrapHangulByWord && IsHangul(static_cast<char16_t>(c));
            if (IsBreakCharacter(c, m_isNonBreakingSpace))
                saveAndClear();
            else if (!IsEastAsianBreak(c) || hangulAsWord || m_isNonBreakingSpace)
            {
                // An ordinary character is a break place only while nothing better exists, which
                // lets a word longer than the line be split.
                if (pass.breakAnywhere || pass.firstBreakPending || m_isCharacterWrappingEnabled)
                    SaveWordWrappingState(pass.breakState, i, m_characterCount);
            }
            else
            {
                // While no proper break exists, or after two failed wraps, the line-breaking table
                // is passed over so that the line can end somewhere.
                if (pass.breakAnywhere || pass.firstBreakPending)
                    saveAndClear();
                else
                {
                    // A break after this character needs the consent of both sides: the character
                    // must not be barred from ending a line, nor the next one from starting it.
                    const bool noBreakAfter = !lineBreaking.IsNull() && InSet(lineBreaking->noBreakAfter, c);
                    const bool noBreakBefore =
                        !isLast && !lineBreaking.IsNull() &&
                        InSet(lineBreaking->noBreakBefore, records[static_cast<size_t>(m_characterCount + 1)].character);
                    if (!noBreakAfter && !isLast && !noBreakBefore)
                        saveAndClear();
                }
                pass.firstBreakPending = false;
            }
        }
        ++m_characterCount;
    }
    return false;
}

// ---- Preferred sizes --------------------------------------------------------------------------------

void VLD_Text::PrepareMeasurement()
{
    // Has to run before each fresh measurement, since a search leaves behind a narrowed bracket, a
    // width adjustment and a used-up counter. The search's own nested calls must not run it, or
    // they would lose their progress.
    m_maxFontSize = m_fontSizeMax;
    m_minFontSize = m_fontSizeMin;
    m_charWidthAdjDelta = 0.0f;
    m_recursiveCount = 0;
}

float VLD_Text::MeasuredFontSize() const
{
    // With auto sizing the measurement starts from the largest size allowed, whatever size the
    // last rebuild settled on.
    return m_enableAutoSizing ? m_fontSizeMax : m_fontSize;
}

void VLD_Text::ConvertInputForMeasurement()
{
    // Converts only when the buffer is out of date, either through new input or through an earlier
    // measurement or layout that altered it.
    if (m_inputParsingRequired || m_isTextTruncated)
    {
        m_isCalculatingPreferredValues = true;
        ConvertInputToCodePoints();
    }
}

float VLD_Text::get_preferredWidth()
{
    // Width and height have separate dirty flags, so asking for one does not measure the other.
    if (!m_isPreferredWidthDirty)
        return m_preferredWidth;
    m_preferredWidth = GetPreferredWidth();
    m_isPreferredWidthDirty = false;
    return m_preferredWidth;
}

float VLD_Text::get_preferredHeight()
{
    if (!m_isPreferredHeightDirty)
        return m_preferredHeight;
    m_preferredHeight = GetPreferredHeight();
    m_isPreferredHeightDirty = false;
    return m_preferredHeight;
}

float VLD_Text::GetPreferredWidth()
{
    if (VLD_Settings::get_instance().IsNull())
        return 0.0f;
    ConvertInputForMeasurement();
    PrepareMeasurement();
    // The limit is too wide for lines to wrap and the size search is off, so this is the width of
    // the text unwrapped at the starting size.
    return CalculatePreferredValues(MeasuredFontSize(), s_largePositiveVector2, true).x;
}

// Measures the characters as they were last prepared; unlike the form without a margin, it does
// not convert changed input first.
float VLD_Text::GetPreferredWidth(Vector2 margin)
{
    PrepareMeasurement();
    return CalculatePreferredValues(MeasuredFontSize(), margin, true).x;
}

float VLD_Text::GetPreferredHeight()
{
    if (VLD_Settings::get_instance().IsNull())
        return 0.0f;
    ConvertInputForMeasurement();
    PrepareMeasurement();
    // A margin width of 0 is taken as no limit, which would otherwise force a wrap at every
    // character.
    const Vector2 margin{m_marginWidth == 0.0f ? s_largePositiveFloat : m_marginWidth, s_largePositiveFloat};
    // With auto sizing on, the size search runs here, so the height belongs to the size the search
    // settles on; the width query has it switched off.
    return CalculatePreferredValues(MeasuredFontSize(), margin, !m_enableAutoSizing).y;
}

float VLD_Text::GetPreferredHeight(Vector2 margin)
{
    PrepareMeasurement();
    return CalculatePreferredValues(MeasuredFontSize(), margin, true).y;
}

// Measures anew instead of reading the cached values, and leaves the cache and its dirty flags as
// they are.
Vector2 VLD_Text::GetPreferredValues()
{
    ConvertInputForMeasurement();
    const float width = GetPreferredWidth();
    return Vector2{width, GetPreferredHeight()};
}

Vector2 VLD_Text::GetPreferredValues(float width, float height)
{
    ConvertInputForMeasurement();
    return MeasureBoth(Vector2{width, height});
}

Vector2 VLD_Text::MeasureBoth(Vector2 margin)
{
    PrepareMeasurement();
    const float x = CalculatePreferredValues(MeasuredFontSize(), margin, true).x;
    // The first measurement has used the search state, so the second needs it reset to start from
    // equal terms.
    PrepareMeasurement();
    const float y = CalculatePreferredValues(MeasuredFontSize(), margin, true).y;
    return Vector2{x, y};
}

// The measured string replaces the text's buffer and set-up until the input is converted again.
Vector2 VLD_Text::GetPreferredValues(Ref<System::String> text)
{
    return GetPreferredValues(text, s_largePositiveVector2.x, s_largePositiveVector2.y);
}

Vector2 VLD_Text::GetPreferredValues(Ref<System::String> text, float width, float height)
{
    m_isCalculatingPreferredValues = true;
    // The order matters: the string must be in the buffer before PrepareCharacters derives from it
    // the records and the count that the measurement reads.
    StringToCodePoints(text);
    PrepareCharacters(m_charBuffer);
    return MeasureBoth(Vector2{width, height});
}

// ---- Rendered sizes and bounds ----------------------------------------------------------------------

namespace
{
QuarnEngine::Bounds BoundsOf(Vector2 min, Vector2 max)
{
    QuarnEngine::Bounds bounds{};
    // Bounds are kept as a centre and half sizes: corners (0, -10) and (40, 10) give the centre
    // (20, 0) and extents (20, 10).
    bounds.m_Center = Vector3{(min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f, 0.0f};
    bounds.m_Extents = Vector3{(max.x - min.x) / 2.0f, (max.y - min.y) / 2.0f, 0.0f};
    return bounds;
}
// The right edge is the pen position after the character, not the glyph's own edge, and the
// heights are the record's ascender and descender, so the box includes side bearings and does not
// hug the ink.
void Widen(Vector2& min, Vector2& max, const VLD_CharacterInfo& r)
{
    min = Vector2{std::min(min.x, r.bottomLeft.x), std::min(min.y, r.descender)};
    max = Vector2{std::max(max.x, r.xAdvance), std::max(max.y, r.ascender)};
}
} // namespace

QuarnEngine::Bounds VLD_Text::GetTextBounds()
{
    // A count beyond the records gives empty bounds here, whereas the overload with a parameter
    // raises an index error when it gets there.
    if (m_textInfo == nullptr || m_textInfo->characterCount > static_cast<int32_t>(m_textInfo->characterInfo.size()))
        return QuarnEngine::Bounds{};
    Vector2 min = s_largePositiveVector2;
    Vector2 max = s_largeNegativeVector2;
    for (int32_t i = 0; i < m_textInfo->characterCount; ++i)
        if (m_textInfo->characterInfo[static_cast<size_t>(i)].isVisible)
            Widen(min, max, m_textInfo->characterInfo[static_cast<size_t>(i)]);
    return BoundsOf(min, max);
}

QuarnEngine::Bounds VLD_Text::GetTextBounds(bool onlyVisibleCharacters)
{
    if (m_textInfo == nullptr)
        return QuarnEngine::Bounds{};
    Vector2 min = s_largePositiveVector2;
    Vector2 max = s_largeNegativeVector2;
    for (int32_t i = 0; i < m_textInfo->characterCount; ++i)
    {
        if (static_cast<size_t>(i) >= m_textInfo->characterInfo.size())
            ScriptRuntime::ThrowIndexOutOfRange();
        const VLD_CharacterInfo& r = m_textInfo->characterInfo[static_cast<size_t>(i)];
        if (onlyVisibleCharacters && (i > m_maxVisibleCharacters || r.lineNumber > m_maxVisibleLines))
            break;
        // With the flag off, records that show nothing, such as spaces, widen the box as well.
        if (onlyVisibleCharacters && !r.isVisible)
            continue;
        Widen(min, max, r);
    }
    return BoundsOf(min, max);
}

Vector2 VLD_Text::GetRenderedValues()
{
    // The size is the full width and height, twice the extents stored in the bounds.
    const Vector3 size = GetTextBounds().get_size();
    return Vector2{size.x, size.y};
}

Vector2 VLD_Text::GetRenderedValues(bool onlyVisibleCharacters)
{
    const Vector3 size = GetTextBounds(onlyVisibleCharacters).get_size();
    return Vector2{size.x, size.y};
}

QuarnEngine::Bounds VLD_Text::get_bounds()
{
    return m_mesh.IsNull() ? QuarnEngine::Bounds{} : GetCompoundBounds();
}

// Joins the vertices of all the materials' meshes into one box, since a text using several fonts
// or sprites is spread over several meshes.
QuarnEngine::Bounds VLD_Text::GetCompoundBounds()
{
    using QuarnEngine::Vector3;
    bool any = false;
    Vector3 low{};
    Vector3 high{};
    for (int32_t k = 0; k < MaterialCount() && k < static_cast<int32_t>(m_textInfo->meshInfo.size()); ++k)
    {
        const VLD_MeshInfo& info = m_textInfo->meshInfo[static_cast<size_t>(k)];
        // Only the used vertices count, because the arrays may be longer than the text needs and
        // the remainder would distort the box.
        const int32_t used = info.positions.IsNull() ? 0 : std::min(info.usedVertexCount, info.positions->Length());
        for (int32_t i = 0; i < used; ++i)
        {
            const Vector3 p = (*info.positions)[i];
            // The first vertex seeds both corners. Starting from zero would pull the origin into
            // the box of a text that lies away from it.
            low = any ? Vector3{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)} : p;
            high = any ? Vector3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)} : p;
            any = true;
        }
    }
    if (!any)
        return QuarnEngine::Bounds{};
    QuarnEngine::Bounds bounds{};
    bounds.m_Center = (low + high) / 2.0f;
    bounds.m_Extents = Vector3{(high.x - low.x) / 2.0f, (high.y - low.y) / 2.0f, 0.0f};
    return bounds;
}

QuarnEngine::Bounds VLD_Text::get_textBounds()
{
    return m_textInfo == nullptr ? QuarnEngine::Bounds{} : GetTextBounds();
}

void VLD_Text::CopyGradientPreset(Ref<VLD_ColorGradient> preset)
{
    // Without a preset the present gradient stays and nothing is marked for a rebuild; otherwise
    // the vertices are marked dirty so that the new corner colours reach the mesh.
    if (!preset)
        return;
    m_fontColorGradient.topLeft = preset->m_topLeft;
    m_fontColorGradient.topRight = preset->m_topRight;
    m_fontColorGradient.bottomLeft = preset->m_bottomLeft;
    m_fontColorGradient.bottomRight = preset->m_bottomRight;
    SetVerticesDirty();
}
} // namespace Veldtype
