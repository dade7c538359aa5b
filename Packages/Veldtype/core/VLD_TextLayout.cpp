// The layout pass's first phase: one walk over the prepared characters placing each glyph on the pen
// line with its kerning, the line breaks at saved break points (then inside words), the overflow
// modes and the automatic size search, which restart the pass with their changes in place.
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/assets/VLD_SpriteAsset.h"
#include "Packages/Veldtype/core/VLD_ChangeEvents.h"
#include "Packages/Veldtype/core/VLD_LayoutPass.h"
#include "Packages/Veldtype/core/VLD_LayoutRules.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_CharacterCodes.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/Char.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Veldtype
{
using QuarnEngine::Color32;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace VLD_TextLayoutDetail
{
using namespace VLD_CharacterCodes;
using namespace VLD_LayoutRules;
// Sizes snap to steps of 1/20, that is 0.05, which RestartWithRoundedSize applies before each new
// pass of the search.
constexpr float kSizeSteps = 20.0f;
// Bounds the recursion between BuildTextGeometry and RestartWithRoundedSize: once the pass counter
// is above this, no further size is tried.
constexpr int32_t kMaxAutoSizePasses = 20;
// The 3D text seen through a perspective camera is laid out at a tenth of the canvas scale.
constexpr float kPerspectiveFontScale = 0.1f;
} // namespace VLD_TextLayoutDetail

using namespace VLD_TextLayoutDetail;

float VLD_Text::GlyphRenderScale(float scale)
{
    return scale * (1.0f - m_charWidthAdjDelta);
}

// Resets the pen, the style stacks and the line state, walks the text with LayOutCharacters, then
// either tries a larger size or hands over to WriteLaidOutText. The size search and the overflow
// modes call this method again from inside the walk, so whoever calls it there must leave at once:
// the nested call has replaced the members and records the outer walk was using.
void VLD_Text::BuildTextGeometry()
{
    // Returns before m_textInfo is cleared, so without a usable font the records of the last
    // layout stay as they were.
    if (!m_fontAsset || m_fontAsset->characterLookup() == nullptr)
    {
        QuarnEngine::Debug::LogWarning(
            System::String::FromUtf8("Can't lay out the text of object " + std::to_string(GetInstanceID()) +
                                     ": it has no font asset with characters."),
            Ref<QuarnEngine::Object>(this));
        return;
    }
    if (m_textInfo != nullptr)
        m_textInfo->Clear();
    m_linkRecordsOpened = 0;
    // An empty buffer or a leading terminator is a finished layout too: the mesh goes, the
    // preferred size becomes zero and listeners are still told of the change.
    if (m_charBuffer.empty() || m_charBuffer[0] == 0)
    {
        ClearLaidOutMesh(true);
        m_preferredWidth = 0.0f;
        m_preferredHeight = 0.0f;
        VLD_ChangeEvents::RaiseTextChanged(this);
        return;
    }
    if (m_textInfo == nullptr)
        m_textInfo = std::make_shared<VLD_TextInfo>();
    // A font that has no ellipsis glyph leaves the cached one null, so the lookup is repeated in
    // each pass; UseEllipsisGlyph copes with the null.
    if (m_cachedUnderlineGlyph.IsNull() || m_cachedEllipsisGlyph.IsNull())
        GetSpecialCharacters(m_fontAsset);

    // The pass object is new in each run, so its fields are lost on a restart. What has to outlive
    // one sits in members: the font size and its bracket, m_charWidthAdjDelta, m_lineSpacingDelta,
    // m_isCharacterWrappingEnabled and the edits made to m_charBuffer.
    LayoutPass pass;
    pass.fontScaleFactor = LayoutFontScaleFactor();
    pass.total = m_totalCharacterCount;
    const VLD_FaceInfo& face = *m_fontAsset->get_faceInfo();

    m_currentFontAsset = m_fontAsset;
    m_currentMaterial = m_sharedMaterial;
    m_currentMaterialIndex = 0;
    m_materialReferenceStack.SetDefault(MaterialReference(0, m_fontAsset, nullptr, m_sharedMaterial, m_padding));
    m_currentSpriteAsset = m_spriteAsset;
    m_spriteCount = 0;
    StopSpriteAnimations();

    // Turns font units into layout units: size 36 on a face of point size 90 with both other
    // factors at 1 gives 0.4. pass.baseScale keeps this value for line gaps, while m_fontScale is
    // recomputed for each character and follows size changes inside the text.
    m_fontScale = m_fontSize / face.m_pointSize * face.m_scale * pass.fontScaleFactor;
    pass.baseScale = m_fontScale;
    m_fontScaleMultiplier = 1.0f;
    m_currentFontSize = m_fontSize;
    m_sizeStack.SetDefault(m_currentFontSize);

    m_fontStyleInternal = m_fontStyle;
    m_fontWeightInternal = HasStyle(m_fontStyle, VLD_FontStyles::Bold) ? VLD_FontWeight::Bold : m_fontWeight;
    m_fontWeightStack.SetDefault(m_fontWeightInternal);
    m_fontStyleStack.Clear();
    m_lineAlignment = m_textAlignment;
    m_lineAlignmentStack.SetDefault(m_lineAlignment);
    m_baselineOffset = 0.0f;
    m_baselineOffsetStack.Clear();

    m_fontColor32 = Color32::op_Implicit(m_fontColor);
    m_currentColor = m_underlineColor = m_strikethroughColor = m_fontColor32;
    m_colorStack.SetDefault(m_currentColor);
    m_underlineColorStack.SetDefault(m_currentColor);
    m_strikethroughColorStack.SetDefault(m_currentColor);
    m_highlightColorStack.SetDefault(m_currentColor);
    m_currentColorGradient = nullptr;
    m_colorGradientStack.SetDefault(nullptr);
    m_actionStack.Clear();
    m_isFxMatrixSet = false;

    m_lineOffset = 0.0f;
    // kNoLineHeight means that the step between lines comes from the glyphs' ascenders and
    // descenders; another value is used as a fixed step, and the line is then never raised for a
    // taller glyph.
    m_lineHeight = kNoLineHeight;
    // The gap the face asks for beyond its glyph span, in font units: line height 120, ascender 90
    // and descender -20 leave 10. It must be multiplied by pass.baseScale wherever it is used.
    pass.lineGap = face.m_lineHeight - (face.m_ascender - face.m_descender);
    m_currentCharacterSpacing = 0.0f;
    m_monoSpacing = 0.0f;
    m_xAdvance = 0.0f;
    m_tagLineIndent = 0.0f;
    m_tagIndent = 0.0f;
    m_indentStack.SetDefault(0.0f);
    m_tagNoParsing = false;

    m_characterCount = m_firstCharacterOfLine = m_firstVisibleCharacterOfLine = 0;
    m_lastCharacterOfLine = m_lastVisibleCharacterOfLine = m_lineNumber = m_lineVisibleCharacterCount = 0;
    m_pageNumber = 0;
    // The extremes start the wrong way round, so the first glyph measured replaces both through
    // max and min.
    m_maxLineAscender = s_largeNegativeFloat;
    m_maxLineDescender = s_largePositiveFloat;
    m_firstOverflowCharacterIndex = -1;
    const int32_t pageCount = static_cast<int32_t>(m_textInfo->pageInfo.size());
    // m_pageToDisplay counts from 1, the index from 0, and the result is held within the page
    // records present before the walk: page 5 of 3 gives index 2, and no pages at all gives 0.
    pass.pageToShow = std::max(0, std::min(m_pageToDisplay - 1, pageCount - 1));

    m_marginLeft = m_marginRight = 0.0f;
    // -1 stands for no explicit width; LayOutCharacters tightens the width limit only when the
    // value differs from it.
    m_width = -1.0f;
    // The slack keeps a text that fills its margins exactly from being broken by rounding in the
    // summed advances.
    pass.widthLimit = m_marginWidth + kLimitSlack;
    pass.heightLimit = m_marginHeight + kLimitSlack;
    m_meshExtents = VLD_Extents{s_largePositiveVector2, s_largeNegativeVector2};
    if (m_textInfo->lineInfo.empty())
        ResizeLineInfo(0);
    m_textInfo->ClearLineInfo();

    m_maxAscender = m_maxCapHeight = m_maxDescender = 0.0f;
    m_isNewPage = false;
    m_isNonBreakingSpace = false;
    // Both restore points are overwritten with the fresh pen state, so a break in this pass cannot
    // bring back a position from an earlier one.
    SaveWordWrappingState(m_savedWordWrapState, -1, -1);
    SaveWordWrappingState(m_savedLineState, -1, -1);
    // Goes on counting across restarts. Narrowing the glyphs and tightening the line spacing set
    // it back to 0, so only successive size changes use up the allowance.
    ++m_autoSizePassCount;

    Ref<VLD_Settings> settings = VLD_Settings::GetSettings();
    if (!settings.IsNull())
    {
        pass.wrapHangulByWord = settings->m_wrapHangulByWord;
        pass.lineBreaking = VLD_Settings::get_lineBreakingTable();
    }

    // False means the walk was given up for a restart or a cleared mesh. The members then no
    // longer describe this pass, and nothing below may work on them.
    if (!LayOutCharacters(pass))
        return;

    // Growth: the text fitted, so try halfway towards the upper bound.
    if (!m_isCharacterWrappingEnabled && m_enableAutoSizing && m_maxFontSize - m_minFontSize > kBracketEnd &&
        m_fontSize < m_fontSizeMax)
    {
        // The size that fitted becomes the lower end of the search bracket, and ShrinkFontSize
        // makes a size that overflowed the upper end. From 24 with an upper end of 72 the next try
        // is 48; if that overflows, 36 follows. m_fontSizeMin and m_fontSizeMax are the outer
        // bounds and do not move.
        m_minFontSize = m_fontSize;
        m_fontSize += std::max((m_maxFontSize - m_fontSize) * 0.5f, kSizeStep);
        m_fontSize = std::min(m_fontSize, m_fontSizeMax);
        RestartWithRoundedSize();
        return;
    }
    // The flag outlives a restart, so it is cleared only here, after the growth test has used it
    // to leave a text alone that had to be broken inside words.
    m_isCharacterWrappingEnabled = false;
    // Reached with text in the buffer when nothing in it counted as a character, for example when
    // it held only tags.
    if (m_characterCount == 0)
    {
        ClearLaidOutMesh(true);
        VLD_ChangeEvents::RaiseTextChanged(this);
        return;
    }
    // WriteLaidOutText takes no arguments and the pass ends with this method, so the two results
    // it holds are moved to members first.
    m_visibleDescender = pass.visibleDescender;
    m_pageToShow = pass.pageToShow;
    WriteLaidOutText();
}

// Rounds the size to the nearest step and lays the text out again: 17.63 * 20 + 0.5 is 353.1, cut
// to 353, which gives 17.65. The caller has to return straight after, whether or not a new pass
// was run.
void VLD_Text::RestartWithRoundedSize()
{
    m_fontSize = std::trunc(m_fontSize * kSizeSteps + 0.5f) / kSizeSteps;
    if (m_autoSizePassCount > kMaxAutoSizePasses)
        return;
    BuildTextGeometry();
}

// Answers an overflow during the size search. Too much width is first met by narrowing the glyphs
// step by step up to m_charWidthMaxAdj percent; only then, or when the height is the problem, does
// the size drop halfway to the lower end of the bracket, as from 48 to 36 with a lower end of 24.
void VLD_Text::ShrinkFontSize(bool forWidth)
{
    if (forWidth && m_charWidthAdjDelta < m_charWidthMaxAdj / 100.0f)
    {
        m_autoSizePassCount = 0;
        m_charWidthAdjDelta += kWidthAdjustmentStep;
        BuildTextGeometry();
        return;
    }
    // Has to come before the size changes: the size that has just overflowed is the new upper end
    // of the bracket.
    m_maxFontSize = m_fontSize;
    m_fontSize -= std::max((m_fontSize - m_minFontSize) * 0.5f, kSizeStep);
    // The least step of kSizeStep could carry the size under the permitted minimum, so it is
    // clamped afterwards.
    m_fontSize = std::max(m_fontSize, m_fontSizeMin);
    RestartWithRoundedSize();
}

// Moves a line down when a glyph on it stands taller than the ascender the line was placed with:
// started at 10 and now at 14, its characters and m_lineOffset shift by 4. m_startOfLineAscender
// is left alone, so a caller that goes on with the same line must update it or the shift is
// applied again.
void VLD_Text::RaiseLineToAscender()
{
    const float delta = m_maxLineAscender - m_startOfLineAscender;
    AdjustLineOffset(m_firstCharacterOfLine, m_characterCount, delta);
    m_lineOffset += delta;
}

// Turns a record into the ellipsis in place. The glyph was looked up through the main font, so the
// record must also take the font and material of reference 0, or it would be drawn from another
// atlas. Without such a glyph the record stays unchanged, and the callers cut the text all the
// same.
void VLD_Text::UseEllipsisGlyph(VLD_CharacterInfo& record)
{
    if (m_cachedEllipsisGlyph.IsNull())
    {
        QuarnEngine::Debug::LogWarning(
            System::String::FromUtf8("The character U+2026 (horizontal ellipsis) is missing from the font asset \"" +
                                     m_fontAsset->get_name()->ToUtf8() + "\": the text is cut without it."),
            Ref<QuarnEngine::Object>(this));
        return;
    }
    const MaterialReference& first = m_materialReferences[0];
    record.character = static_cast<char16_t>(kEllipsis);
    record.textElement = m_cachedEllipsisGlyph;
    record.fontAsset = first.fontAsset;
    record.material = first.material;
    record.materialReferenceIndex = 0;
}

// Returns the extra quad padding for a glyph's weight and trims the caller's padding so that both
// together stay within the material's gradient scale. With style 0.75, gradient scale 10 and ratio
// 0.9 the result is 1.6875; a padding of 9 would bring the sum to 10.6875, so it is cut to 8.3125.
float VLD_Text::StylePaddingOf(LayoutPass& pass, float style, float& padding)
{
    if (!m_currentMaterial)
        return 0.0f;
    // The shader values are read once per change of material and kept in the pass, as a lookup for
    // every glyph would be wasteful. The next pass starts with a new cache and so sees edited
    // material values.
    if (pass.paddingMaterial != m_currentMaterial.Get())
    {
        pass.paddingMaterial = m_currentMaterial.Get();
        VLD_ShaderUtilities::GetShaderPropertyIDs();
        pass.hasGradientScale = VLD_ShaderUtilities::HasProperty(m_currentMaterial, VLD_ShaderUtilities::kGradientScale);
        pass.gradientScale = pass.hasGradientScale ? m_currentMaterial->GetFloat(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kGradientScale]) : 0.0f;
        pass.scaleRatioA = VLD_ShaderUtilities::FloatOr0(m_currentMaterial, VLD_ShaderUtilities::kScaleRatioA);
    }
    if (!pass.hasGradientScale)
        return 0.0f;
    const float stylePadding = style * 0.25f * pass.gradientScale * pass.scaleRatioA;
    if (pass.gradientScale < padding + stylePadding)
        padding = pass.gradientScale - stylePadding;
    return stylePadding;
}

// Writes the record of the finished line from the walk's running values, so it must run before
// these are reset and before m_lineNumber moves on. In the wrap form m_characterCount already
// points at the first character of the next line; otherwise it is the last character of this one.
void VLD_Text::CloseLine(LayoutPass& pass, bool wrapForm, float placementScale, float padding)
{
    std::vector<VLD_CharacterInfo>& records = m_textInfo->characterInfo;
    // Line values are measured from the line's own baseline, and taking off the offset puts them
    // into the block's space, where y falls downwards: ascender 12 at offset 30 lies at -18.
    const float lineAscender = m_maxLineAscender - m_lineOffset;
    const float lineDescender = m_maxLineDescender - m_lineOffset;
    m_maxDescender = std::min(m_maxDescender, lineDescender);
    // Frozen from the first line past a visibility limit, so the block sits on the last line shown.
    if (m_useMaxVisibleDescender &&
        (m_characterCount >= m_maxVisibleCharacters || m_lineNumber >= m_maxVisibleLines))
        pass.isDescenderFrozen = true;
    if (!pass.isDescenderFrozen)
        pass.visibleDescender = m_maxDescender;

    VLD_LineInfo& line = m_textInfo->lineInfo[static_cast<size_t>(m_lineNumber)];
    line.firstCharacterIndex = m_firstCharacterOfLine;
    // A line that shows nothing still has the visible index of an earlier line here. Raising it to
    // the line's first character keeps the record inside its own line; the last visible index gets
    // the same treatment below.
    m_firstVisibleCharacterOfLine = std::max(m_firstVisibleCharacterOfLine, m_firstCharacterOfLine);
    line.firstVisibleCharacterIndex = m_firstVisibleCharacterOfLine;
    // With m_characterCount at 10, a wrapped line ends at character 9, a line closed by a line
    // feed or the end of the text at character 10.
    m_lastCharacterOfLine = wrapForm ? std::max(m_characterCount - 1, 0) : m_characterCount;
    line.lastCharacterIndex = m_lastCharacterOfLine;
    m_lastVisibleCharacterOfLine = std::max(m_lastVisibleCharacterOfLine, line.firstVisibleCharacterIndex);
    line.lastVisibleCharacterIndex = m_lastVisibleCharacterOfLine;
    line.characterCount = line.lastCharacterIndex - line.firstCharacterIndex + 1;
    line.visibleCharacterCount = m_lineVisibleCharacterCount;
    const VLD_CharacterInfo& lastVisible = records[static_cast<size_t>(line.lastVisibleCharacterIndex)];
    line.lineExtents.min = Vector2{records[static_cast<size_t>(line.firstVisibleCharacterIndex)].bottomLeft.x,
                                   lineDescender};
    // Measured at the last visible character, so spaces at the end do not widen the line.
    line.lineExtents.max = Vector2{lastVisible.topRight.x, lineAscender};
    line.length = wrapForm ? line.lineExtents.max.x : line.lineExtents.max.x - padding * placementScale;
    line.width = pass.widthLimit;
    // Spaces after the last visible character do not count towards the advance. Only a line closed
    // without a wrap and with nothing visible on it is measured to its very last character.
    const int32_t m = wrapForm || lastVisible.isVisible ? line.lastVisibleCharacterIndex : m_lastCharacterOfLine;
    // The spacing added after the last glyph is taken off again, since it belongs between
    // characters and would push aligned text off its edge.
    line.maxAdvance = records[static_cast<size_t>(m)].xAdvance -
                      placementScale * (m_characterSpacing + m_currentFontAsset->m_normalSpacingOffset) -
                      m_currentCharacterSpacing;
    line.baseline = -m_lineOffset;
    line.ascender = lineAscender;
    line.descender = lineDescender;
    line.lineHeight = lineAscender - lineDescender + pass.lineGap * pass.baseScale;
    // The walk passes over a line feed when it sets the alignment, so a line that holds nothing
    // else gets its alignment here.
    if (!wrapForm && line.characterCount == 1)
        line.alignment = m_lineAlignment;
}

// Runs after a character has been placed and the pen advanced, and decides whether the line may be
// broken behind it. TestLineWidth later returns to the latest point saved here. While the line is
// still in its first word every ordinary character is saved, which is what allows an overlong word
// to be split.
void VLD_Text::SaveBreakPoint(LayoutPass& pass, int32_t i, int32_t c)
{
    const bool hangulAsWord = pass.wrapHangulByWord && IsHangul(static_cast<char16_t>(c));
    const bool isBreaker = IsWhiteSpace(c) || c == kHyphenMinus || c == kSoftHyphen || c == kZeroWidthSpace;
    // Tested apart from the breakers, so that a code which also counts as white space or as a
    // hyphen still cannot end a line.
    const bool neverBreaks =
        c == kNoBreakSpace || c == kNoBreakHyphen || c == kNarrowNoBreakSpace || c == kWordJoiner;
    // A proper break point ends the emergency modes: from here on, characters inside a word are no
    // longer saved and the line goes back to whole words.
    const auto saveAndClear = [&] {
        SaveBreakState(pass, i);
        pass.isFirstWord = false;
        m_isCharacterWrappingEnabled = false;
    };
    // White space inside a no-break span counts only after TestLineWidth has raised
    // pass.ignoreNoBreak because the span would not fit on a line.
    if (isBreaker && (!m_isNonBreakingSpace || pass.ignoreNoBreak) && !neverBreaks)
    {
        saveAndClear();
        return;
    }
    // East Asian text may break behind nearly every character, without spaces. Hangul is left out
    // when the settings wrap it by word.
    if (IsEastAsianBreak(c) && !hangulAsWord && !m_isNonBreakingSpace)
    {
        // With no earlier break on the line, or as the last resort, the point is taken without
        // asking the line-breaking tables.
        if (pass.isFirstWord || pass.isLastBreakingCharacter)
        {
            saveAndClear();
            return;
        }
        const std::vector<VLD_CharacterInfo>& records = m_textInfo->characterInfo;
        // One table is asked about this character, such as an opening bracket that must not end a
        // line, the other about the next, such as a full stop that must not start one. The next
        // record already holds its character although it has not been placed yet.
        const bool noBreakAfter = !pass.lineBreaking.IsNull() && InSet(pass.lineBreaking->noBreakAfter, c);
        const bool hasNext = m_characterCount < pass.total - 1;
        const bool noBreakBefore =
            hasNext && !pass.lineBreaking.IsNull() &&
            InSet(pass.lineBreaking->noBreakBefore, records[static_cast<size_t>(m_characterCount + 1)].character);
        if (!noBreakAfter && hasNext && !noBreakBefore)
            saveAndClear();
        return;
    }
    if (pass.isFirstWord || m_isCharacterWrappingEnabled || pass.isLastBreakingCharacter)
        SaveBreakState(pass, i);
}

// A full save copies the style stacks as well. Once one has been made within a plain run, later
// saves there rewrite only the position; a save outside a run clears the flag, so the one after it
// copies everything again.
void VLD_Text::SaveBreakState(LayoutPass& pass, int32_t i)
{
    if (pass.runSavedStacks)
        SaveWalkPosition(m_savedWordWrapState, i, m_characterCount);
    else
        SaveWordWrappingState(m_savedWordWrapState, i, m_characterCount);
    pass.runSavedStacks = pass.isInPlainRun;
}

// Resolves the sprite of a record and sets its scale. On false the caller skips the element
// without counting it, so the next one reuses the record.
bool VLD_Text::PrepareSprite(VLD_CharacterInfo& record, int32_t& c, int32_t previousMaterialIndex, float fontScaleFactor,
                             float& scale)
{
    m_currentSpriteAsset = record.spriteAsset;
    m_spriteIndex = record.spriteIndex;
    if (m_currentSpriteAsset.IsNull() || m_currentSpriteAsset->m_spriteList.IsNull())
        return false;
    Ref<VLD_Sprite> sprite = (*m_currentSpriteAsset->m_spriteList)[m_spriteIndex];
    if (sprite.IsNull())
        return false;
    // A sprite that comes from a tag still has the tag's opening bracket in c. It gets a code of
    // its own, so later character tests see a sprite; one that stands for a character of the text
    // keeps its code and is drawn untinted.
    if (c == u'<')
        c = kSpriteCodeBase + m_spriteIndex;
    else
        m_spriteColor = s_opaqueWhite;
    SetIfOther(m_currentFontAsset, m_fontAsset);
    const VLD_FaceInfo& face = *m_fontAsset->m_faceInfo;
    const float q = m_currentFontSize / face.m_pointSize * face.m_scale * fontScaleFactor;
    m_cachedTextElement = sprite;
    record.elementType = VLD_TextElementType::Sprite;
    // The record keeps the scale of the surrounding font, from which the walk takes the line
    // height, while the caller gets the sprite's own. With q 0.4, ascender 90, sprite height 60
    // and sprite scale 1 that is 0.6, so the sprite stands 36 units tall.
    record.scale = q;
    record.fontAsset = m_fontAsset;
    record.spriteAsset = m_currentSpriteAsset;
    record.materialReferenceIndex = m_currentMaterialIndex;
    // The sprite's material stays in the record, and the member returns to the index read before
    // the tag was parsed.
    m_currentMaterialIndex = previousMaterialIndex;
    // The sprite stands as tall as the font's ascender, times its own scale.
    scale = q * face.m_ascender / sprite->m_height * sprite->m_scale;
    ++m_spriteCount;
    return true;
}

// Checks whether the current element still fits the line. Continue means it is placed here; Resume
// means the line was closed and i and the pen were set back to the break point, so the walk goes
// on behind it; End means the walk is over.
VLD_Text::WalkStep VLD_Text::TestLineWidth(LayoutPass& pass, int32_t& i, float scale, float placementScale)
{
    std::vector<VLD_CharacterInfo>& records = m_textInfo->characterInfo;
    VLD_CharacterInfo& record = records[static_cast<size_t>(m_characterCount)];
    // Right-to-left text has already moved the pen past the glyph, so adding the advance would
    // count it twice. Its pen runs into the negative, hence the absolute value below.
    const float advance = m_isRightToLeft ? 0.0f : pass.elementAdvance;
    // A pen at 95 with advance 20, scale 0.5 and narrowing 0.1 reaches 104.
    const float breakWidth = std::fabs(m_xAdvance) + scale * advance * (1.0f - m_charWidthAdjDelta);
    const float limit = HasJustification(m_lineAlignment) ? pass.widthLimit * kJustifiedOverrun : pass.widthLimit;
    if (!(breakWidth > limit))
        return WalkStep::Continue;
    // The last character that still fitted, which is where the ellipsis and truncation modes later
    // cut.
    pass.ellipsisIndex = m_characterCount - 1;

    // The first character of a line is never wrapped: a glyph wider than the whole line would
    // otherwise be sent to a new line for ever.
    if (m_enableWordWrapping && m_characterCount != m_firstCharacterOfLine)
    {
        // Going back would gain nothing, as the break point was used before or the line has none
        // yet. The remedies then come in order, one for each time the walk returns here: a smaller
        // size, breaks inside no-break spans, breaks inside words, and last a break behind any
        // character.
        if (pass.wordBreakIndex == m_savedWordWrapState.previousWordBreak || pass.isFirstWord)
        {
            if (m_enableAutoSizing && m_fontSize > m_fontSizeMin)
            {
                ShrinkFontSize(true);
                return WalkStep::End;
            }
            if (!m_isCharacterWrappingEnabled)
            {
                if (!pass.ignoreNoBreak)
                    pass.ignoreNoBreak = true;
                else
                    m_isCharacterWrappingEnabled = true;
            }
            else
                pass.isLastBreakingCharacter = true;
        }
        // i becomes the index of the break character and the loop's own step moves past it, so the
        // next line starts with the character behind it.
        i = RestoreWordWrappingState(m_savedWordWrapState);
        pass.wordBreakIndex = i;
        // A line that ends at a soft hyphen has to show one. The buffer gets a real hyphen and the
        // text is laid out again, because the visible glyph takes up room; being replaced, it
        // cannot trigger this a second time.
        if (m_charBuffer[static_cast<size_t>(i)] == kSoftHyphen)
        {
            m_isTextTruncated = true;
            m_charBuffer[static_cast<size_t>(i)] = kHyphenMinus;
            BuildTextGeometry();
            return WalkStep::End;
        }
        if (m_lineNumber > 0 && std::fabs(m_maxLineAscender - m_startOfLineAscender) >= kLimitSlack &&
            m_lineHeight == kNoLineHeight && !m_isNewPage)
        {
            RaiseLineToAscender();
            // The restore point takes the raised offset too, or the next return to it would put
            // the line back at its old height.
            m_savedWordWrapState.lineOffset = m_lineOffset;
            m_savedWordWrapState.startOfLineAscender = m_maxLineAscender;
        }
        m_isNewPage = false;
        CloseLine(pass, true, placementScale, 0.0f);

        m_firstCharacterOfLine = m_characterCount;
        m_lineVisibleCharacterCount = 0;
        // Saved before m_lineNumber is stepped. The page mode returns to this point to carry a
        // whole line over to the next page.
        SaveWordWrappingState(m_savedLineState, i, m_characterCount - 1);
        ++m_lineNumber;
        if (m_lineNumber >= static_cast<int32_t>(m_textInfo->lineInfo.size()))
            ResizeLineInfo(m_lineNumber);
        if (m_lineHeight == kNoLineHeight)
        {
            // This character was already measured on the old line, so taking off its baseline
            // leaves the plain ascender. With ascender 18, line descender -4, base scale 0.4 and
            // gap 10, the next baseline lies 18 + 4 + 4 = 26 lower.
            const VLD_CharacterInfo& first = records[static_cast<size_t>(m_characterCount)];
            const float ascender = first.ascender - first.baseLine;
            m_lineOffset += ascender - m_maxLineDescender +
                            pass.baseScale * (pass.lineGap + m_lineSpacing + m_lineSpacingDelta);
            m_startOfLineAscender = ascender;
        }
        else
            m_lineOffset += m_lineHeight + pass.baseScale * m_lineSpacing;
        m_maxLineAscender = s_largeNegativeFloat;
        m_maxLineDescender = s_largePositiveFloat;
        // A wrapped line starts at the tag indent alone; m_tagLineIndent is added only after a
        // line feed.
        m_xAdvance = m_tagIndent;
        pass.isFirstWord = true;
        pass.isStartOfLine = true;
        return WalkStep::Resume;
    }

    if (m_enableAutoSizing && m_fontSize > m_fontSizeMin)
    {
        ShrinkFontSize(true);
        return WalkStep::End;
    }
    switch (m_overflowMode)
    {
    case VLD_TextOverflowMode::Overflow:
        DisableMasking();
        break;
    case VLD_TextOverflowMode::Ellipsis:
        DisableMasking();
        m_isTextTruncated = true;
        if (m_characterCount == 0)
        {
            record.isVisible = false;
            break;
        }
        // The last fitting character gives way to the ellipsis, and the terminator drops the
        // overflowing one and all that follows. The edited buffer is then laid out afresh, with
        // the character total cut to match.
        m_charBuffer[static_cast<size_t>(i - 1)] = kEllipsis;
        m_charBuffer[static_cast<size_t>(i)] = 0;
        UseEllipsisGlyph(records[static_cast<size_t>(std::max(pass.ellipsisIndex, 0))]);
        m_totalCharacterCount = m_characterCount;
        BuildTextGeometry();
        return WalkStep::End;
    case VLD_TextOverflowMode::Masked:
    case VLD_TextOverflowMode::Scrolled:
        EnableMasking();
        break;
    case VLD_TextOverflowMode::Truncate:
        DisableMasking();
        record.isVisible = false;
        break;
    case VLD_TextOverflowMode::Page:
    case VLD_TextOverflowMode::Linked:
        // Both modes divide text by height only, so a line that is too wide simply runs on.
        break;
    }
    return WalkStep::Continue;
}

// Checks the height from the top of the block to the bottom of this character, with the same three
// results as TestLineWidth: ascender 10 and descender -95 need 105. It must see the descender
// after the line has been raised, or a tall glyph would slip through.
VLD_Text::WalkStep VLD_Text::TestTextHeight(LayoutPass& pass, int32_t& i, int32_t c, float descender)
{
    if (!(pass.heightLimit < m_maxAscender - descender))
        return WalkStep::Continue;
    if (m_enableAutoSizing)
    {
        // Lines are moved closer together before the size is touched, one unit per restart: with
        // m_lineSpacingMax at -3 a delta of 0 allows three such passes.
        if (m_lineNumber >= 1 && m_lineSpacingDelta > m_lineSpacingMax)
        {
            m_autoSizePassCount = 0;
            m_lineSpacingDelta -= 1.0f;
            BuildTextGeometry();
            return WalkStep::End;
        }
        if (m_fontSize > m_fontSizeMin)
        {
            ShrinkFontSize(false);
            return WalkStep::End;
        }
    }
    // Only the first overflow of the pass is recorded; later characters keep that index.
    if (m_firstOverflowCharacterIndex == -1)
        m_firstOverflowCharacterIndex = m_characterCount;

    std::vector<VLD_CharacterInfo>& records = m_textInfo->characterInfo;
    switch (m_overflowMode)
    {
    case VLD_TextOverflowMode::Overflow:
        DisableMasking();
        break;
    case VLD_TextOverflowMode::Ellipsis:
    case VLD_TextOverflowMode::Truncate:
    {
        DisableMasking();
        // Not even the first line fits in height, so there is no earlier line to cut back to.
        if (m_lineNumber < 1)
        {
            ClearLaidOutMesh(false);
            return WalkStep::End;
        }
        // ellipsisIndex counts characters, while the record's index gives the place in
        // m_charBuffer; the two drift apart as tags take up buffer space without a record.
        VLD_CharacterInfo& cut = records[static_cast<size_t>(pass.ellipsisIndex)];
        if (m_overflowMode == VLD_TextOverflowMode::Ellipsis)
        {
            m_charBuffer[static_cast<size_t>(cut.index)] = kEllipsis;
            UseEllipsisGlyph(cut);
        }
        m_charBuffer[static_cast<size_t>(cut.index + 1)] = 0;
        m_totalCharacterCount = pass.ellipsisIndex + 1;
        BuildTextGeometry();
        // Set after the nested pass, so it holds whatever that pass does with the flag.
        m_isTextTruncated = true;
        return WalkStep::End;
    }
    case VLD_TextOverflowMode::Page:
    {
        DisableMasking();
        // A line break at the page's edge shows nothing and does not open a page of its own.
        if (c == kLineFeed || c == kCarriageReturn)
            break;
        if (i == 0)
        {
            ClearMesh();
            return WalkStep::End;
        }
        // The same character overflows again although it was given a fresh page. The text is ended
        // here, since another page would repeat this without end.
        if (i == pass.lastPageBreakIndex)
        {
            m_charBuffer[static_cast<size_t>(i)] = 0;
            m_isTextTruncated = true;
        }
        const int32_t breakIndex = i;
        // Returns to the end of the previous line, so the overflowing line moves to the new page
        // as a whole. The offset and ascenders restart at zero, as heights are counted from the
        // page's top.
        i = RestoreWordWrappingState(m_savedLineState);
        m_isNewPage = true;
        m_xAdvance = m_tagIndent;
        m_lineOffset = 0.0f;
        m_maxAscender = 0.0f;
        pass.pageAscender = 0.0f;
        // The line state is saved before the number is stepped at a line end, so the step is made
        // again after the restore.
        ++m_lineNumber;
        if (m_lineNumber >= static_cast<int32_t>(m_textInfo->lineInfo.size()))
            ResizeLineInfo(m_lineNumber);
        ++m_pageNumber;
        pass.lastPageBreakIndex = breakIndex;
        return WalkStep::Resume;
    }
    case VLD_TextOverflowMode::Linked:
        // The linked text gets the whole string and the index at which this one stops. Its own
        // walk hides the earlier characters but still counts them, so indices agree in both.
        if (!m_linkedTextComponent.IsNull())
        {
            m_linkedTextComponent->set_text(m_text);
            m_linkedTextComponent->m_firstVisibleCharacter = m_characterCount;
            m_linkedTextComponent->ForceMeshUpdate();
        }
        if (m_lineNumber < 1)
        {
            ClearLaidOutMesh(true);
            return WalkStep::End;
        }
        m_charBuffer[static_cast<size_t>(i)] = 0;
        m_totalCharacterCount = m_characterCount;
        BuildTextGeometry();
        m_isTextTruncated = true;
        return WalkStep::End;
    case VLD_TextOverflowMode::Masked:
    case VLD_TextOverflowMode::Scrolled:
        EnableMasking();
        break;
    }
    return WalkStep::Continue;
}

// Places one element per turn in a fixed order: tag or glyph, quad, width test, height test, pen
// advance, line end, break point. The tests come before the advance because they may move the pen
// back, and the break point comes last so that it holds the pen behind the character. Returns
// false when the walk was given up.
bool VLD_Text::LayOutCharacters(LayoutPass& pass)
{
    std::vector<VLD_CharacterInfo>& records = m_textInfo->characterInfo;
    const bool shapesPages = m_overflowMode == VLD_TextOverflowMode::Page;
    const bool savesBreaks = m_enableWordWrapping || m_overflowMode == VLD_TextOverflowMode::Ellipsis ||
                             m_overflowMode == VLD_TextOverflowMode::Truncate;
    // The terminator is tested along with the size because the overflow modes shorten the text by
    // writing a 0 into the buffer.
    for (int32_t i = 0; i < static_cast<int32_t>(m_charBuffer.size()) && m_charBuffer[static_cast<size_t>(i)] != 0;
         ++i)
    {
        // A stretch that needs no special handling is placed in one go, and i comes back at the
        // place to go on from. That may be the end of the text, so the bounds are tested again
        // before a record is used.
        i = LayOutPlainRun(pass, i, savesBreaks);
        if (i >= static_cast<int32_t>(m_charBuffer.size()) || m_charBuffer[static_cast<size_t>(i)] == 0 ||
            m_characterCount >= static_cast<int32_t>(records.size()))
            break;
        VLD_CharacterInfo& record = records[static_cast<size_t>(m_characterCount)];
        int32_t c = m_charBuffer[static_cast<size_t>(i)];
        m_textElementType = record.elementType;
        m_currentMaterialIndex = record.materialReferenceIndex;
        const int32_t previousMaterialIndex = m_currentMaterialIndex;
        SetIfOther(m_currentFontAsset, m_materialReferences[static_cast<size_t>(m_currentMaterialIndex)].fontAsset);
        if (c == u'<' && m_isRichText)
        {
            m_isParsingText = true;
            m_textElementType = VLD_TextElementType::Character;
            int32_t end = 0;
            // A tag that leaves the element type alone is finished here and uses no record. One
            // that brings in a sprite falls through and is placed like a glyph, and a bracket that
            // opens no valid tag is placed as ordinary text.
            if (ParseTag(m_charBuffer, i + 1, end))
            {
                i = end;
                if (m_textElementType == VLD_TextElementType::Character)
                {
                    m_isParsingText = false;
                    continue;
                }
            }
        }
        m_isParsingText = false;

        // Characters before the first visible one keep their place in the count but take no room
        // and draw nothing; this is how a linked text continues where another stopped.
        if (m_characterCount < m_firstVisibleCharacter)
        {
            record.isVisible = false;
            record.character = static_cast<char16_t>(kZeroWidthSpace);
            ++m_characterCount;
            continue;
        }
        const bool isSprite = m_textElementType == VLD_TextElementType::Sprite;
        float smallCaps = 1.0f;
        float s = 0.0f;
        float padding = 0.0f;
        if (isSprite)
        {
            // A sprite record whose entry is gone is skipped, its record unused.
            if (!PrepareSprite(record, c, previousMaterialIndex, pass.fontScaleFactor, s))
                continue;
        }
        else
        {
            // A character without a glyph is skipped, its record unused.
            if (record.textElement.IsNull() || record.fontAsset.IsNull())
                continue;
            c = WithCase(c, m_fontStyleInternal, m_fontStyle, smallCaps);
            m_cachedTextElement = record.textElement;
            SetIfOther(m_currentFontAsset, record.fontAsset);
            SetIfOther(m_currentMaterial, record.material);
            m_currentMaterialIndex = record.materialReferenceIndex;
            m_fontScale = pass.fontScale.Of(*m_currentFontAsset->m_faceInfo, smallCaps, m_currentFontSize,
                                            pass.fontScaleFactor);
            record.elementType = VLD_TextElementType::Character;
            s = m_fontScaleMultiplier * m_fontScale * m_cachedTextElement->m_scale;
            record.scale = s;
            padding = m_currentMaterialIndex == 0 ? m_padding : SubMeshPadding(m_currentMaterialIndex);
        }
        const VLD_ElementMetrics& element = *m_cachedTextElement;
        VLD_FontAsset& font = *m_currentFontAsset;
        const VLD_FaceInfo& face = *font.m_faceInfo;
        // An unbroken soft hyphen takes no room. TestLineWidth still receives s, so the line is
        // checked for the space the hyphen would need if the break fell there.
        const float placement = c == kSoftHyphen ? 0.0f : s;
        pass.elementAdvance = element.m_xAdvance;

        LayoutPass::TakeCurrentStyle(*this, record, c, i);

        VLD_GlyphAdjustment kerning{};
        if (m_enableKerning)
            kerning = KerningOf(pass.kerningPair, font, records, m_characterCount, pass.total, c);
        const float narrowing = 1.0f - m_charWidthAdjDelta;
        const bool isSpace = c == kZeroWidthSpace || IsWhiteSpace(c);
        // Right-to-left text moves the pen before placing the glyph, so the quad lies to the left
        // of the old position; only kerning is left for the advance step.
        if (m_isRightToLeft)
        {
            m_xAdvance -= narrowing * (m_currentCharacterSpacing +
                                       placement * (font.m_normalSpacingOffset + m_wordSpacing + m_characterSpacing +
                                                    pass.boldAdvance * element.m_xAdvance));
            if (isSpace)
                m_xAdvance -= placement * m_wordSpacing;
        }
        float mono = 0.0f;
        if (m_monoSpacing != 0.0f)
        {
            // Centres the glyph in its fixed cell: spacing 10, width 6, offset 1 and scale 1 shift
            // it by 5 - 4 = 1. The advance step takes the shift off again, so without narrowing
            // the pen moves by 10 in all.
            mono = narrowing * (m_monoSpacing / 2.0f - placement * (element.m_width / 2.0f + element.m_xOffset));
            m_xAdvance += mono;
        }

        // Bold and italic are imitated only where the record does not already use a typeface made
        // for the style; sprites get neither.
        const bool ownTypeface = !isSprite && !record.usesAlternateTypeface;
        float style = font.m_normalStyle;
        pass.boldAdvance = 1.0f;
        if (ownTypeface && (HasStyle(m_fontStyleInternal, VLD_FontStyles::Bold) ||
                            HasStyle(m_fontStyle, VLD_FontStyles::Bold)))
        {
            style = font.m_boldStyle;
            // The bold spacing is a percentage: 7 turns an advance of 10 into 10.7.
            pass.boldAdvance = 1.0f + font.m_boldSpacing * 0.01f;
        }
        const float stylePadding = StylePaddingOf(pass, style, padding);
        const GlyphBox box = PlaceGlyph(placement, kerning, element, face, padding, stylePadding);
        Vector3 topLeft{box.left, box.top, 0.0f};
        Vector3 bottomLeft{box.left, box.bottom, 0.0f};
        Vector3 topRight{box.right, box.top, 0.0f};
        Vector3 bottomRight{box.right, box.bottom, 0.0f};
        if (ownTypeface && (HasStyle(m_fontStyleInternal, VLD_FontStyles::Italic) ||
                            HasStyle(m_fontStyle, VLD_FontStyles::Italic)))
        {
            // Each edge slides in proportion to its height above the baseline, so the baseline
            // itself stays put. With m_italicStyle 35, scale 1 and no padding, a top at 20 moves
            // right by 7 and a bottom at -5 moves left by 1.75.
            const float shear = static_cast<float>(font.m_italicStyle) * 0.01f;
            const float topShear = shear * placement * (element.m_yOffset + padding + stylePadding);
            const float bottomShear = shear * placement * (element.m_yOffset - element.m_height - padding - stylePadding);
            topLeft.x += topShear;
            topRight.x += topShear;
            bottomLeft.x += bottomShear;
            bottomRight.x += bottomShear;
        }
        if (m_isFxMatrixSet)
        {
            // The matrix works about the quad's own centre, so a turned glyph stays in its place
            // on the line.
            const Vector3 centre = (topRight + bottomLeft) / 2.0f;
            for (Vector3* corner : {&topLeft, &bottomLeft, &topRight, &bottomRight})
                *corner = m_fxMatrix.MultiplyPoint3x4(*corner - centre) + centre;
        }
        record.bottomLeft = bottomLeft;
        record.topLeft = topLeft;
        record.topRight = topRight;
        record.bottomRight = bottomRight;
        record.origin = m_xAdvance;
        record.baseLine = m_baselineOffset - m_lineOffset;
        record.aspectRatio = (topRight.x - bottomLeft.x) / (topLeft.y - bottomLeft.y);

        // x / 1 is x: the division only for a small capital.
        const float capScale = smallCaps == 1.0f ? placement : placement / smallCaps;
        // Line height follows the surrounding text, not the drawn size. A small capital at 0.32
        // with factor 0.8 counts as 0.4, and a sprite counts with its font's scale instead of the
        // one that fits its image.
        const float e = isSprite ? record.scale : capScale;
        float elementAscender = m_baselineOffset + face.m_ascender * e;
        record.ascender = elementAscender - m_lineOffset;
        float elementDescender = m_baselineOffset + face.m_descender * e;
        float descender = record.descender = elementDescender - m_lineOffset;
        if (HasStyle(m_fontStyleInternal, VLD_FontStyles::Superscript) ||
            HasStyle(m_fontStyleInternal, VLD_FontStyles::Subscript))
        {
            const float lineAscender = std::max(m_maxLineAscender, elementAscender);
            const float lineDescender = std::min(m_maxLineDescender, elementDescender);
            // The shift and the reduction are undone, so a raised or lowered glyph still gives the
            // line the height of normal text: ascender 12 at offset 6 with m_subSize 0.5 counts as
            // (12 - 6) / 0.5 = 12.
            m_maxLineAscender = std::max(lineAscender, (elementAscender - m_baselineOffset) / face.m_subSize);
            m_maxLineDescender = std::min(lineDescender, (elementDescender - m_baselineOffset) / face.m_subSize);
            elementAscender = lineAscender;
            elementDescender = lineDescender;
        }
        else
        {
            m_maxLineAscender = std::max(m_maxLineAscender, elementAscender);
            m_maxLineDescender = std::min(m_maxLineDescender, elementDescender);
        }
        pass.elementAscender = elementAscender;
        pass.elementDescender = elementDescender;
        // The top of the block depends on the first line of the text or page only; lines further
        // down move their own baseline instead.
        if (m_lineNumber == 0 || m_isNewPage)
        {
            m_maxAscender = std::max(m_maxAscender, elementAscender);
            m_maxCapHeight = std::max(m_maxCapHeight, face.m_capHeight * capScale);
        }
        if (m_lineOffset == 0.0f)
            pass.pageAscender = std::max(pass.pageAscender, elementAscender);

        VLD_LineInfo* line = &m_textInfo->lineInfo[static_cast<size_t>(m_lineNumber)];
        // Stays false for spaces and control characters. Tabs, no-break spaces and figure spaces
        // take the branch below as well, since they must pass the width test, and are hidden again
        // after it.
        record.isVisible = false;
        const bool spaceLike = c == kTab || c == kNoBreakSpace || c == kFigureSpace;
        if (spaceLike || !isSpace || isSprite)
        {
            record.isVisible = true;
            pass.widthLimit = m_marginWidth + kLimitSlack - m_marginLeft - m_marginRight;
            if (m_width != -1.0f)
                pass.widthLimit = std::min(pass.widthLimit, m_width);
            line->marginLeft = m_marginLeft;
            // A restart or a wrap makes this record and the line pointer stale, so both results
            // leave the turn before either is used again.
            const WalkStep step = TestLineWidth(pass, i, s, placement);
            if (step == WalkStep::End)
                return false;
            if (step == WalkStep::Resume)
                continue;
            if (spaceLike)
            {
                record.isVisible = false;
                m_lastVisibleCharacterOfLine = m_characterCount;
                ++line->spaceCount;
                ++m_textInfo->spaceCount;
            }
            else
            {
                const Color32 vertexColor = m_overrideColorTags ? m_fontColor32 : m_currentColor;
                if (record.isVisible && isSprite)
                    SaveSpriteVertexInfo(vertexColor);
                else if (record.isVisible)
                    SaveGlyphVertexInfo(padding, stylePadding, vertexColor);
            }
            if (c != kSoftHyphen && record.isVisible)
            {
                if (pass.isStartOfLine)
                {
                    m_firstVisibleCharacterOfLine = m_characterCount;
                    pass.isStartOfLine = false;
                }
                ++m_lineVisibleCharacterCount;
                m_lastVisibleCharacterOfLine = m_characterCount;
            }
        }
        else if (c == kLineFeed || (IsSeparator(c) && c != kSoftHyphen && c != kZeroWidthSpace && c != kWordJoiner))
        {
            ++line->spaceCount;
            ++m_textInfo->spaceCount;
        }

        if (m_lineNumber > 0 && std::fabs(m_maxLineAscender - m_startOfLineAscender) >= kLimitSlack &&
            m_lineHeight == kNoLineHeight && !m_isNewPage)
        {
            // The start ascender is brought up to the new height, or the next character would
            // raise the line once more. The restore point takes the same values, and the local
            // descender is lowered for the height test that follows.
            const float delta = m_maxLineAscender - m_startOfLineAscender;
            RaiseLineToAscender();
            m_startOfLineAscender += delta;
            m_savedWordWrapState.lineOffset = m_lineOffset;
            m_savedWordWrapState.startOfLineAscender = m_startOfLineAscender;
            descender -= delta;
        }
        record.lineNumber = m_lineNumber;
        record.pageNumber = m_pageNumber;
        // Line feeds, carriage returns and the ellipsis normally leave the alignment alone, so a
        // change made just before the line's end does not realign what is already on it.
        if (!((c == kLineFeed || c == kCarriageReturn || c == kEllipsis) && line->characterCount != 1))
            line->alignment = m_lineAlignment;

        {
            const WalkStep step = TestTextHeight(pass, i, c, descender);
            if (step == WalkStep::End)
                return false;
            if (step == WalkStep::Resume)
                continue;
        }

        if (c == kTab)
        {
            const float tab = face.m_tabWidth * placement;
            // Goes to the next multiple of the tab width: at width 20 a pen at 45 moves to 60. A
            // pen standing exactly on 60 would not move, so it gets a full tab to 80.
            const float stop = std::ceil(m_xAdvance / tab) * tab;
            m_xAdvance = stop > m_xAdvance ? stop : m_xAdvance + tab;
        }
        else if (m_monoSpacing != 0.0f)
        {
            m_xAdvance += narrowing * (m_currentCharacterSpacing + m_monoSpacing - mono +
                                       placement * (m_characterSpacing + font.m_normalSpacingOffset));
            if (isSpace)
                m_xAdvance += placement * m_wordSpacing;
        }
        else if (m_isRightToLeft)
            m_xAdvance -= placement * kerning.xAdvance;
        else
        {
            const float shear = m_isFxMatrixSet ? m_fxMatrix.m00 : 1.0f;
            AdvancePen(placement, kerning.xAdvance, font, pass.boldAdvance * shear * element.m_xAdvance, isSpace);
        }
        // Stored before a carriage return sends the pen back, as CloseLine reads it for the line's
        // advance.
        record.xAdvance = m_xAdvance;
        if (c == kCarriageReturn)
            m_xAdvance = m_tagIndent;

        if (c == kLineFeed || m_characterCount == pass.total - 1)
        {
            if (m_lineNumber > 0 && std::fabs(m_maxLineAscender - m_startOfLineAscender) >= kLimitSlack &&
                m_lineHeight == kNoLineHeight && !m_isNewPage)
                RaiseLineToAscender();
            m_isNewPage = false;
            CloseLine(pass, false, placement, padding);
            m_firstCharacterOfLine = m_characterCount + 1;
            m_lineVisibleCharacterCount = 0;
            if (c == kLineFeed)
            {
                // Both restore points move past the line feed, so a later wrap or page break
                // cannot undo it.
                SaveWordWrappingState(m_savedLineState, i, m_characterCount);
                SaveWordWrappingState(m_savedWordWrapState, i, m_characterCount);
                ++m_lineNumber;
                if (m_lineNumber >= static_cast<int32_t>(m_textInfo->lineInfo.size()))
                    ResizeLineInfo(m_lineNumber);
                if (m_lineHeight == kNoLineHeight)
                    m_lineOffset += pass.elementAscender - m_maxLineDescender +
                                    pass.baseScale * (pass.lineGap + m_lineSpacing + m_paragraphSpacing + m_lineSpacingDelta);
                else
                    m_lineOffset += m_lineHeight + pass.baseScale * (m_lineSpacing + m_paragraphSpacing);
                // Leave to break no-break spans ends with the paragraph that needed it.
                pass.ignoreNoBreak = false;
                m_maxLineAscender = s_largeNegativeFloat;
                m_maxLineDescender = s_largePositiveFloat;
                m_startOfLineAscender = pass.elementAscender;
                m_xAdvance = m_tagLineIndent + m_tagIndent;
                pass.ellipsisIndex = m_characterCount - 1;
                // Counted here because the continue skips the end of the turn, along with the page
                // records and SaveBreakPoint.
                ++m_characterCount;
                pass.isFirstWord = true;
                pass.isStartOfLine = true;
                continue;
            }
        }

        if (record.isVisible)
        {
            m_meshExtents.min = Vector2{std::min(m_meshExtents.min.x, record.bottomLeft.x),
                                        std::min(m_meshExtents.min.y, record.bottomLeft.y)};
            m_meshExtents.max = Vector2{std::max(m_meshExtents.max.x, record.topRight.x),
                                        std::max(m_meshExtents.max.y, record.topRight.y)};
        }
        if (shapesPages && c != kCarriageReturn)
        {
            std::vector<VLD_PageInfo>& pages = m_textInfo->pageInfo;
            // Pages are added as the walk reaches them, so the pointer into the list is taken only
            // after this resize.
            if (static_cast<int32_t>(pages.size()) < m_pageNumber + 1)
                pages.resize(static_cast<size_t>(m_pageNumber + 1));
            VLD_PageInfo& page = pages[static_cast<size_t>(m_pageNumber)];
            page.ascender = pass.pageAscender;
            page.descender = std::min(page.descender, pass.elementDescender);
            if (m_pageNumber == 0 && m_characterCount == 0)
                page.firstCharacterIndex = 0;
            else if (m_characterCount >= 1 && records[static_cast<size_t>(m_characterCount - 1)].pageNumber != m_pageNumber)
            {
                // The previous character lies on another page, so this one opens the new page and
                // closes the one before it.
                pages[static_cast<size_t>(m_pageNumber - 1)].lastCharacterIndex = m_characterCount - 1;
                page.firstCharacterIndex = m_characterCount;
            }
            else if (m_characterCount == pass.total - 1)
                page.lastCharacterIndex = m_characterCount;
        }
        if (savesBreaks)
            SaveBreakPoint(pass, i, c);
        ++m_characterCount;
    }
    return true;
}
} // namespace Veldtype
