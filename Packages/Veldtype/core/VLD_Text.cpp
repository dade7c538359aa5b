/*
 * Holds the text component's own state: its input and dirty marks, its defaults, its font lookups
 * and the snapshots used when line breaking steps back. Changes to text or font store the new
 * value first and then mark the input as changed. LoadDefaultSettings treats a null m_text as a
 * component not yet filled in, and otherwise upgrades a stored alignment once.
 * SaveWordWrappingState and RestoreWordWrappingState are mirror images over the layout walk's
 * members, so a member added to one must be added to the other. The line records in m_textInfo are
 * shared by the resizing and the snapshot code.
 */
#include "Packages/Veldtype/core/VLD_Text.h"

#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/core/VLD_LayoutRules.h"

#include <algorithm>
#include <string>

namespace Veldtype
{
using ScriptRuntime::Ref;

namespace VLD_TextDetail
{
// Earlier stored alignments 1..23, in order.
constexpr int32_t kEarlierAlignments[23] = {258,  260,  264,  513,  514,  516,  520,  1025, 1026, 1028, 1032, 2049,
                                            2050, 2052, 2056, 4097, 4098, 4100, 4104, 8193, 8194, 8196, 8200};

constexpr int32_t kLowLine = 95;
constexpr int32_t kHorizontalEllipsis = 8230;

// Returns a new stack on each call, so no two members start out sharing one.
template <class T> VLD_TagStack<T> FreshStack()
{
    return VLD_TagStack<T>(VLD_Text::kStackSlots);
}
} // namespace VLD_TextDetail

using namespace VLD_TextDetail;

// Sets up the material slots, the tag stacks and the current colour before the base class's Ctor
// runs, so whatever that calls finds them ready.
void VLD_Text::Ctor()
{
    m_materialReferences.assign(kMaterialReferenceSlots, MaterialReference());
    m_materialReferenceStack = FreshStack<MaterialReference>();
    m_sizeStack = FreshStack<float>();
    m_fontWeightStack = FreshStack<VLD_FontWeight>();
    m_lineAlignmentStack = FreshStack<VLD_TextAlignment>();
    m_indentStack = FreshStack<float>();
    m_colorStack = FreshStack<QuarnEngine::Color32>();
    m_underlineColorStack = FreshStack<QuarnEngine::Color32>();
    m_strikethroughColorStack = FreshStack<QuarnEngine::Color32>();
    m_highlightColorStack = FreshStack<QuarnEngine::Color32>();
    m_colorGradientStack = FreshStack<Ref<QuarnEngine::Object>>();
    m_styleStack = FreshStack<int32_t>();
    m_actionStack = FreshStack<int32_t>();
    m_baselineOffsetStack = FreshStack<float>();
    // From (255, 255, 255, 128) with each channel clamped to 0..1 before scaling: opaque white.
    m_currentColor = QuarnEngine::Color32::op_Implicit(QuarnEngine::Color{255.0f, 255.0f, 255.0f, 128.0f});
    MaskableGraphic::Ctor();
}

// Turns a null m_text into the empty string, so callers need no null test. Code that must tell the
// two apart reads m_text itself.
Ref<System::String> VLD_Text::get_text()
{
    return m_text.IsNull() ? System::String::Empty() : m_text;
}

void VLD_Text::SetText(Ref<System::String> value)
{
    Ref<System::String> text = value.IsNull() ? System::String::Empty() : value;
    // Compares contents, not references. Null or "" set on a component whose m_text is still null
    // counts as no change, so m_text stays null and LoadDefaultSettings still sees an unfilled
    // component.
    if (get_text()->View() == text->View())
        return;
    m_text = text;
    m_inputSource = VLD_TextInputSource::TextProperty;
    MarkInputChanged();
}

void VLD_Text::set_font(Ref<VLD_FontAsset> value)
{
    if (QuarnEngine::Object::op_Equality(value, m_fontAsset))
        return;
    m_fontAsset = value;
    // Runs after m_fontAsset is assigned and before the input is marked, so the font is loaded by
    // the time anything reacts to the mark.
    LoadFontAsset();
    MarkInputChanged();
}

void VLD_Text::SetAllDirty()
{
    // Asks for the text to be parsed again, besides the three kinds of rebuild marked below.
    m_inputParsingRequired = true;
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

// Clears the three rebuild marks only; m_inputParsingRequired is left as it is.
void VLD_Text::ClearDirty()
{
    m_verticesMarked = false;
    m_layoutMarked = false;
    m_materialMarked = false;
}

// Maps an earlier stored number to today's value: 1 gives 258 and 4 gives 513. Zero, negatives and
// numbers above 23 give TopLeft. It must run once per stored value, because each result is above
// 23 and a second pass would turn it into TopLeft.
VLD_TextAlignment VLD_Text::ConvertEarlierAlignment(int32_t stored)
{
    if (stored < 1 || stored > 23)
        return VLD_TextAlignment::TopLeft;
    return static_cast<VLD_TextAlignment>(kEarlierAlignments[stored - 1]);
}

void VLD_Text::LoadDefaultSettings()
{
    // Null text marks a component not yet filled in. While it stays null, each call writes the
    // defaults over the members below again.
    if (m_text.IsNull())
    {
        Ref<VLD_Settings> settings = VLD_Settings::get_instance();
        if (settings->m_autoSizeContainerDefault)
            set_autoSizeTextContainer(true);
        else
        {
            // The transform is fetched and tested before use; without one, the default container
            // size is not applied.
            m_rectTransform = get_rectTransform();
            if (static_cast<bool>(m_rectTransform))
                m_rectTransform->set_sizeDelta(Is3D() ? settings->m_defaultContainerSize3D : settings->m_defaultContainerSizeUI);
        }
        m_enableWordWrapping = settings->m_wordWrappingDefault;
        m_enableKerning = settings->m_kerningDefault;
        m_enableExtraPadding = settings->m_extraPaddingDefault;
        m_tintAllSprites = settings->m_tintAllSpritesDefault;
        m_parseControlCharacters = settings->m_parseControlCharactersDefault;
        m_fontSize = settings->m_defaultFontSize;
        m_fontSizeBase = settings->m_defaultFontSize;
        // Both limits derive from m_fontSize, so it has to be assigned first. A size of 36 with
        // ratios 0.5 and 2 would give limits of 18 and 72.
        m_fontSizeMin = m_fontSize * settings->m_autoSizeMinRatio;
        m_fontSizeMax = m_fontSize * settings->m_autoSizeMaxRatio;
        // A new component already holds a present-day alignment, so it is flagged here to keep a
        // later call from converting it.
        m_isAlignmentEnumConverted = true;
        return;
    }
    if (!m_isAlignmentEnumConverted)
    {
        m_isAlignmentEnumConverted = true;
        m_textAlignment = ConvertEarlierAlignment(static_cast<int32_t>(m_textAlignment));
    }
}

// The cached glyphs belong to the font passed in, so call this again when the font changes.
// `fontAsset` is used without a null test.
void VLD_Text::GetSpecialCharacters(Ref<VLD_FontAsset> fontAsset)
{
    m_cachedUnderlineGlyph = fontAsset->FindCharacter(kLowLine);
    m_cachedEllipsisGlyph = fontAsset->FindCharacter(kHorizontalEllipsis);
}

void VLD_Text::ResizeLineInfo(int32_t size)
{
    // Room for one line past `size`; past 1024 lines, 256 more.
    int32_t length = 1;
    // The length depends on `size` alone: 10 gives 16, 1024 gives 2048 and 1025 gives 1281. The
    // resize below can therefore shrink the array as well as grow it.
    while (length < size + 1 && size <= 1024)
        length *= 2;
    if (size > 1024)
        length = size + 256;
    std::vector<VLD_LineInfo>& lines = m_textInfo->lineInfo;
    // Taken before the resize so that only added lines are initialised and existing ones keep
    // their measurements. References to elements held across this call may dangle.
    const size_t old = lines.size();
    lines.resize(static_cast<size_t>(length));
    for (size_t i = old; i < lines.size(); ++i)
    {
        lines[i] = VLD_LineInfo{};
        // The bounds start inverted, highest values very low and lowest values very high, so the
        // first real measurement replaces them in a min or max comparison.
        lines[i].ascender = s_largeNegativeFloat;
        lines[i].descender = s_largePositiveFloat;
        lines[i].lineExtents.min = s_largePositiveVector2;
        lines[i].lineExtents.max = s_largeNegativeVector2;
    }
}

bool VLD_Text::IsHangul(char16_t code)
{
    return VLD_Settings::IsHangul(code);
}

Ref<VLD_FontAsset> VLD_Text::GetFontAssetForWeight(int32_t weight)
{
    // Italic counts if either the style in force during the walk or the component's own style has
    // it.
    const bool italic =
        HasStyle(m_fontStyleInternal, VLD_FontStyles::Italic) || HasStyle(m_fontStyle, VLD_FontStyles::Italic);
    if (m_currentFontAsset.IsNull())
        return nullptr;
    // Read in place: a copy of the table's reference for every character moved two counts.
    const Ref<System::Array<VLD_FontWeights>>& table = m_currentFontAsset->m_fontWeightTable;
    if (table.IsNull())
        return nullptr;
    // Outside the table's entries the array raises the index error.
    const VLD_FontWeights& entry = (*table)[weight / 100];
    return italic ? entry.italicTypeface : entry.regularTypeface;
}

// Builds the string from the laid-out character records, not from m_text, so it reflects the last
// layout. Without text info the result is the empty string.
Ref<System::String> VLD_Text::GetParsedText()
{
    if (m_textInfo == nullptr)
        return System::String::Empty();
    std::u16string units;
    // characterCount may differ from the number of records held, so the smaller one bounds the
    // loop.
    const int32_t count = std::min(m_textInfo->characterCount, static_cast<int32_t>(m_textInfo->characterInfo.size()));
    // A negative count would become a huge size in the cast, hence the floor of 0.
    units.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
        units.push_back(m_textInfo->characterInfo[static_cast<size_t>(i)].character);
    return Ref<System::String>(ScriptRuntime::NewStringFromUtf16(units.data(), static_cast<int32_t>(units.size())));
}

// The new material is returned and not stored here, so keeping it is up to the caller. `source`
// must not be null. An instance made from an instance carries the suffix twice.
Ref<QuarnEngine::Material> VLD_Text::CreateMaterialInstance(Ref<QuarnEngine::Material> source)
{
    Ref<QuarnEngine::Material> instance = ScriptRuntime::New<QuarnEngine::Material>(source);
    instance->set_shaderKeywords(source->get_shaderKeywords());
    instance->set_name(System::String::FromUtf8(source->get_name()->ToUtf8() + kInstanceSuffix));
    return instance;
}

void VLD_Text::CrossFadeColor(QuarnEngine::Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
{
    MaskableGraphic::CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha);
    // The hook gets the same arguments and runs after the base class has started its own fade.
    CrossFadeColorHook(targetColor, duration, ignoreTimeScale, useAlpha);
}

void VLD_Text::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    MaskableGraphic::CrossFadeAlpha(alpha, duration, ignoreTimeScale);
    CrossFadeAlphaHook(alpha, duration, ignoreTimeScale);
}

// Records the whole walk so that RestoreWordWrappingState can return to this point. `index` is the
// place in the input to resume from, and `count` is the character count there, taken from the
// caller and not from m_characterCount. m_materialReferences is not part of the snapshot.
void VLD_Text::SaveWordWrappingState(WordWrapState& state, int32_t index, int32_t count)
{
    SaveWalkPosition(state, index, count);
    state.basicStyleStack = m_fontStyleStack;
    state.colorStack = m_colorStack;
    state.underlineColorStack = m_underlineColorStack;
    state.strikethroughColorStack = m_strikethroughColorStack;
    state.highlightColorStack = m_highlightColorStack;
    state.colorGradientStack = m_colorGradientStack;
    state.sizeStack = m_sizeStack;
    state.indentStack = m_indentStack;
    state.fontWeightStack = m_fontWeightStack;
    state.styleStack = m_styleStack;
    state.baselineStack = m_baselineOffsetStack;
    state.actionStack = m_actionStack;
    state.materialReferenceStack = m_materialReferenceStack;
    state.lineAlignmentStack = m_lineAlignmentStack;
    VLD_LayoutRules::SetIfOther(state.currentFontAsset, m_currentFontAsset);
    VLD_LayoutRules::SetIfOther(state.currentSpriteAsset, m_currentSpriteAsset);
    VLD_LayoutRules::SetIfOther(state.currentMaterial, m_currentMaterial);
}

// Saves the scalar part of the walk without the tag stacks, font, sprite asset or material.
// Restoring reads those as well, so a state filled by this method alone is not enough for
// RestoreWordWrappingState.
void VLD_Text::SaveWalkPosition(WordWrapState& state, int32_t index, int32_t count)
{
    state.previousWordBreak = index;
    state.totalCharacterCount = count;
    state.visibleCharacterCount = m_lineVisibleCharacterCount;
    state.visibleLinkCount = m_textInfo != nullptr ? m_textInfo->linkCount : 0;
    state.firstCharacterIndex = m_firstCharacterOfLine;
    state.firstVisibleCharacterIndex = m_firstVisibleCharacterOfLine;
    state.lastVisibleCharacterIndex = m_lastVisibleCharacterOfLine;
    state.lineNumber = m_lineNumber;
    state.maxCapHeight = m_maxCapHeight;
    state.maxAscender = m_maxAscender;
    state.maxDescender = m_maxDescender;
    state.maxLineAscender = m_maxLineAscender;
    state.maxLineDescender = m_maxLineDescender;
    state.startOfLineAscender = m_startOfLineAscender;
    state.xAdvance = m_xAdvance;
    state.preferredWidth = m_preferredWidth;
    state.preferredHeight = m_preferredHeight;
    state.fontStyle = m_fontStyleInternal;
    state.fontScale = m_fontScale;
    state.currentFontSize = m_currentFontSize;
    state.baselineOffset = m_baselineOffset;
    state.lineOffset = m_lineOffset;
    // When the current line has no record, state.lineInfo keeps what it held before.
    if (m_textInfo != nullptr && m_lineNumber >= 0 && static_cast<size_t>(m_lineNumber) < m_textInfo->lineInfo.size())
        state.lineInfo = m_textInfo->lineInfo[static_cast<size_t>(m_lineNumber)];
    state.vertexColor = m_currentColor;
    state.underlineColor = m_underlineColor;
    state.strikethroughColor = m_strikethroughColor;
    state.highlightColor = m_highlightColor;
    state.currentMaterialIndex = m_currentMaterialIndex;
    state.meshExtents = m_meshExtents;
    state.tagNoParsing = m_tagNoParsing;
    state.isNonBreakingSpace = m_isNonBreakingSpace;
}

// Puts back what SaveWordWrappingState stored and returns the saved input index, from which the
// caller carries on. `state` is only read, so the same snapshot can be restored more than once.
int32_t VLD_Text::RestoreWordWrappingState(const WordWrapState& state)
{
    // Resumes one past the saved character: a state saved with count 37 restores m_characterCount
    // to 38.
    m_characterCount = state.totalCharacterCount + 1;
    m_lineVisibleCharacterCount = state.visibleCharacterCount;
    if (m_textInfo != nullptr)
        m_textInfo->linkCount = state.visibleLinkCount;
    m_firstCharacterOfLine = state.firstCharacterIndex;
    m_firstVisibleCharacterOfLine = state.firstVisibleCharacterIndex;
    m_lastVisibleCharacterOfLine = state.lastVisibleCharacterIndex;
    // Must be restored before the line record below, which is indexed by it.
    m_lineNumber = state.lineNumber;
    m_maxCapHeight = state.maxCapHeight;
    m_maxAscender = state.maxAscender;
    m_maxDescender = state.maxDescender;
    m_maxLineAscender = state.maxLineAscender;
    m_maxLineDescender = state.maxLineDescender;
    m_startOfLineAscender = state.startOfLineAscender;
    m_xAdvance = state.xAdvance;
    m_preferredWidth = state.preferredWidth;
    m_preferredHeight = state.preferredHeight;
    m_fontStyleInternal = state.fontStyle;
    m_fontScale = state.fontScale;
    m_currentFontSize = state.currentFontSize;
    m_baselineOffset = state.baselineOffset;
    m_lineOffset = state.lineOffset;
    // Only a line inside the array gets its record back.
    if (m_textInfo != nullptr && m_lineNumber >= 0 && static_cast<size_t>(m_lineNumber) < m_textInfo->lineInfo.size())
        m_textInfo->lineInfo[static_cast<size_t>(m_lineNumber)] = state.lineInfo;
    m_currentColor = state.vertexColor;
    m_underlineColor = state.underlineColor;
    m_strikethroughColor = state.strikethroughColor;
    m_highlightColor = state.highlightColor;
    // The stacks go back together with the current style, colours and size above, so that a
    // closing tag met after the restore pops to the values that applied at the saved point.
    m_fontStyleStack = state.basicStyleStack;
    m_colorStack = state.colorStack;
    m_underlineColorStack = state.underlineColorStack;
    m_strikethroughColorStack = state.strikethroughColorStack;
    m_highlightColorStack = state.highlightColorStack;
    m_colorGradientStack = state.colorGradientStack;
    m_sizeStack = state.sizeStack;
    m_indentStack = state.indentStack;
    m_fontWeightStack = state.fontWeightStack;
    m_styleStack = state.styleStack;
    m_baselineOffsetStack = state.baselineStack;
    m_actionStack = state.actionStack;
    m_materialReferenceStack = state.materialReferenceStack;
    m_lineAlignmentStack = state.lineAlignmentStack;
    m_currentFontAsset = state.currentFontAsset;
    m_currentSpriteAsset = state.currentSpriteAsset;
    m_currentMaterial = state.currentMaterial;
    m_currentMaterialIndex = state.currentMaterialIndex;
    m_meshExtents = state.meshExtents;
    m_tagNoParsing = state.tagNoParsing;
    m_isNonBreakingSpace = state.isNonBreakingSpace;
    return state.previousWordBreak;
}
} // namespace Veldtype
