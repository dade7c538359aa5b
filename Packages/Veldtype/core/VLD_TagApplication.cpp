// Applies an accepted rich-text tag (VLD_TagParser.cpp reads it) to the walk's working state: tags are
// told apart by the name hash of their lower- or upper-case form, in groups by what they change.
#include "Packages/Veldtype/assets/VLD_ColorGradient.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/assets/VLD_SpriteAsset.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_ResourcePaths.h"
#include "Packages/Veldtype/util/VLD_TextUtilities.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Resources.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace Veldtype
{
using QuarnEngine::Color32;
using ScriptRuntime::Ref;

namespace VLD_TagApplicationDetail
{
constexpr int32_t kNoValueNumber = -9999;

// Name hashes: h = h * 7 + c from 0, wrapping.
constexpr int32_t NameHash(std::u16string_view name)
{
    uint32_t h = 0;
    for (char16_t c : name)
        h = h * 7u + c;
    return static_cast<int32_t>(h);
}
// Value hashes: h = (h * 33) xor c from 0, wrapping.
constexpr int32_t ValueHash(std::u16string_view value)
{
    uint32_t h = 0;
    for (char16_t c : value)
        h = (h * 33u) ^ c;
    return static_cast<int32_t>(h);
}
// A tag's two recognised forms share one case label each.
#define VLD_TAG(lower, upper) case NameHash(lower): case NameHash(upper)

static_assert(NameHash(u"b") == 98 && NameHash(u"/noparse") == 53822163 && NameHash(u"/NOPARSE") == 49429939);
static_assert(NameHash(u"line-indent") == 1109386397 && NameHash(u"/lowercase") == -1668324918);
static_assert(ValueHash(u"red") == 125395 && ValueHash(u"purple") == -36881330 && ValueHash(u"default") == 764638571);

struct NamedColor
{
    int32_t hash;
    Color32 color;
};
constexpr NamedColor kNamedColors[] = {
    {ValueHash(u"red"), {255, 0, 0, 255}},       {ValueHash(u"green"), {0, 255, 0, 255}},
    {ValueHash(u"blue"), {0, 0, 255, 255}},      {ValueHash(u"white"), {255, 255, 255, 255}},
    {ValueHash(u"black"), {0, 0, 0, 255}},       {ValueHash(u"yellow"), {255, 235, 4, 255}},
    {ValueHash(u"orange"), {255, 128, 0, 255}},  {ValueHash(u"purple"), {160, 32, 240, 255}},
};

struct NamedAlignment
{
    int32_t hash;
    VLD_TextAlignment alignment;
};
constexpr NamedAlignment kNamedAlignments[] = {
    {ValueHash(u"left"), static_cast<VLD_TextAlignment>(513)},
    {ValueHash(u"center"), static_cast<VLD_TextAlignment>(514)},
    {ValueHash(u"right"), static_cast<VLD_TextAlignment>(516)},
    {ValueHash(u"justified"), static_cast<VLD_TextAlignment>(520)},
    {ValueHash(u"flush"), static_cast<VLD_TextAlignment>(528)},
};

// The settings' resource folder followed by the value's units; null without settings or asset.
template <class T>
Ref<T> LoadNamed(Ref<System::String> (*folder)(), std::span<const char16_t> buffer, int32_t start, int32_t length)
{
    if (VLD_Settings::GetSettings().IsNull())
        return nullptr;
    Ref<System::String> path = folder();
    std::u16string full = path.IsNull() ? std::u16string{} : std::u16string(path->View());
    full.append(buffer.data() + start, static_cast<size_t>(length));
    return QuarnEngine::Resources::Load<T>(System::String::New(full));
}

// The number's integer part, held to the int32 range (a tag's digits can run past it); NaN reads as 0.
int32_t Truncate(float number)
{
    if (std::isnan(number))
        return 0;
    return static_cast<int32_t>(std::clamp(number, -2147483520.0f, 2147483520.0f));
}

const char* UnitWord(VLD_TagUnit unit)
{
    switch (unit)
    {
    case VLD_TagUnit::Pixels: return "pixels";
    case VLD_TagUnit::Ems: return "em";
    case VLD_TagUnit::Percent: return "percent";
    }
    return "";
}

void LogLine(const std::string& line)
{
    QuarnEngine::Debug::Log(System::String::FromUtf8(line));
}
} // namespace VLD_TagApplicationDetail

using namespace VLD_TagApplicationDetail;

bool VLD_Text::ApplyTag(int32_t start, int32_t length, VLD_TagUnit unit)
{
    const std::span<const char16_t> buffer(m_tagBuffer.data(), m_tagBuffer.size());
    const VLD_TagAttribute& first = m_tagAttributes[0];
    const int32_t name = first.nameHashCode;
    if (m_tagNoParsing)
    {
        if (name != NameHash(u"/noparse") && name != NameHash(u"/NOPARSE"))
            return false;
        m_tagNoParsing = false;
        return true;
    }
    if (m_tagBuffer[0] == u'#' && (length == 4 || length == 5 || length == 7 || length == 9))
    {
        m_currentColor = VLD_TextUtilities::ColorFromHexChars(buffer, length);
        m_colorStack.Add(m_currentColor);
        return true;
    }

    const float value = VLD_TextUtilities::ParseFloat(buffer, first.valueStartIndex, first.valueLength);
    // Each group of tags answers for its own names only; a name none of them knows is not a tag.
    for (const auto group : {&VLD_Text::ApplyStyleTag, &VLD_Text::ApplyColorAndFontTag, &VLD_Text::ApplySpacingTag,
                             &VLD_Text::ApplyLineTag, &VLD_Text::ApplyMarkupTag})
    {
        if (const std::optional<bool> applied = (this->*group)(name, buffer, unit, value, start, length))
            return *applied;
    }
    return false;
}

std::optional<bool> VLD_Text::ApplyStyleTag(int32_t name, std::span<const char16_t> buffer, VLD_TagUnit, float value,
                                            int32_t, int32_t)
{
    const VLD_TagAttribute& first = m_tagAttributes[0];
    const bool noNumber = value == static_cast<float>(kNoValueNumber);
    const auto styleOn = [&](VLD_FontStyles style) {
        m_fontStyleInternal = m_fontStyleInternal | style;
        m_fontStyleStack.Add(style);
    };
    const auto styleOffWhenClosed = [&](VLD_FontStyles style) {
        if (m_fontStyleStack.Remove(style) == 0)
            m_fontStyleInternal = m_fontStyleInternal & ~style;
    };
    const auto hexOf = [&](const VLD_TagAttribute& attribute) {
        return VLD_TextUtilities::ColorFromHexChars(buffer, attribute.valueStartIndex, attribute.valueLength);
    };
    switch (name)
    {
    VLD_TAG(u"b", u"B"):
        styleOn(VLD_FontStyles::Bold);
        m_fontWeightInternal = VLD_FontWeight::Bold;
        m_fontWeightStack.Add(VLD_FontWeight::Bold);
        return true;
    VLD_TAG(u"/b", u"/B"):
        if (!HasStyle(m_fontStyle, VLD_FontStyles::Bold))
        {
            m_fontWeightInternal = m_fontWeightStack.Remove();
            styleOffWhenClosed(VLD_FontStyles::Bold);
        }
        return true;
    VLD_TAG(u"i", u"I"):
        styleOn(VLD_FontStyles::Italic);
        return true;
    VLD_TAG(u"/i", u"/I"):
        styleOffWhenClosed(VLD_FontStyles::Italic);
        return true;
    VLD_TAG(u"u", u"U"):
    VLD_TAG(u"s", u"S"):
    {
        const bool under = name == NameHash(u"u") || name == NameHash(u"U");
        styleOn(under ? VLD_FontStyles::Underline : VLD_FontStyles::Strikethrough);
        const int32_t second = m_tagAttributes[1].nameHashCode;
        const Color32 color = second == NameHash(u"color") || second == NameHash(u"COLOR")
                                  ? VLD_TextUtilities::WithAlphaAtMost(hexOf(m_tagAttributes[1]), m_currentColor.a)
                                  : m_currentColor;
        if (under)
        {
            m_underlineColor = color;
            m_underlineColorStack.Add(color);
        }
        else
        {
            m_strikethroughColor = color;
            m_strikethroughColorStack.Add(color);
        }
        return true;
    }
    VLD_TAG(u"/u", u"/U"):
        if (!HasStyle(m_fontStyle, VLD_FontStyles::Underline))
        {
            m_underlineColor = m_underlineColorStack.Remove();
            styleOffWhenClosed(VLD_FontStyles::Underline);
        }
        return true;
    VLD_TAG(u"/s", u"/S"):
        if (!HasStyle(m_fontStyle, VLD_FontStyles::Strikethrough))
        {
            m_strikethroughColor = m_strikethroughColorStack.Remove();
            styleOffWhenClosed(VLD_FontStyles::Strikethrough);
        }
        return true;
    VLD_TAG(u"mark", u"MARK"):
        styleOn(VLD_FontStyles::Highlight);
        m_highlightColor = VLD_TextUtilities::WithAlphaAtMost(hexOf(first), m_currentColor.a);
        m_highlightColorStack.Add(m_highlightColor);
        return true;
    VLD_TAG(u"/mark", u"/MARK"):
        if (!HasStyle(m_fontStyle, VLD_FontStyles::Highlight))
        {
            m_highlightColor = m_highlightColorStack.Remove();
            styleOffWhenClosed(VLD_FontStyles::Highlight);
        }
        return true;
    VLD_TAG(u"lowercase", u"LOWERCASE"):
        m_fontStyleInternal = m_fontStyleInternal | VLD_FontStyles::LowerCase;
        return true;
    VLD_TAG(u"/lowercase", u"/LOWERCASE"):
        m_fontStyleInternal = m_fontStyleInternal & ~VLD_FontStyles::LowerCase;
        return true;
    VLD_TAG(u"uppercase", u"UPPERCASE"):
    VLD_TAG(u"allcaps", u"ALLCAPS"):
        m_fontStyleInternal = m_fontStyleInternal | VLD_FontStyles::UpperCase;
        return true;
    VLD_TAG(u"/uppercase", u"/UPPERCASE"):
    VLD_TAG(u"/allcaps", u"/ALLCAPS"):
        m_fontStyleInternal = m_fontStyleInternal & ~VLD_FontStyles::UpperCase;
        return true;
    VLD_TAG(u"smallcaps", u"SMALLCAPS"):
        m_fontStyleInternal = m_fontStyleInternal | VLD_FontStyles::SmallCaps;
        return true;
    VLD_TAG(u"/smallcaps", u"/SMALLCAPS"):
        m_fontStyleInternal = m_fontStyleInternal & ~VLD_FontStyles::SmallCaps;
        return true;
    VLD_TAG(u"sup", u"SUP"):
    VLD_TAG(u"sub", u"SUB"):
    {
        const bool super = name == NameHash(u"sup") || name == NameHash(u"SUP");
        const VLD_FaceInfo& face = *m_currentFontAsset->get_faceInfo();
        m_fontScaleMultiplier *= face.m_subSize > 0.0f ? face.m_subSize : 1.0f;
        m_baselineOffsetStack.Push(m_baselineOffset);
        m_baselineOffset += (super ? face.m_superscriptOffset : face.m_subscriptOffset) * m_fontScale * m_fontScaleMultiplier;
        styleOn(super ? VLD_FontStyles::Superscript : VLD_FontStyles::Subscript);
        return true;
    }
    VLD_TAG(u"/sup", u"/SUP"):
    VLD_TAG(u"/sub", u"/SUB"):
    {
        const VLD_FontStyles style = name == NameHash(u"/sup") || name == NameHash(u"/SUP") ? VLD_FontStyles::Superscript
                                                                                            : VLD_FontStyles::Subscript;
        if (!HasStyle(m_fontStyleInternal, style))
            return true;
        if (m_fontScaleMultiplier < 1.0f)
        {
            const VLD_FaceInfo& face = *m_currentFontAsset->get_faceInfo();
            m_baselineOffset = m_baselineOffsetStack.Pop();
            m_fontScaleMultiplier /= face.m_subSize > 0.0f ? face.m_subSize : 1.0f;
        }
        styleOffWhenClosed(style);
        return true;
    }
    VLD_TAG(u"font-weight", u"FONT-WEIGHT"):
    {
        if (noNumber)
            return false;
        if (HasStyle(m_fontStyle, VLD_FontStyles::Bold))
            return true;
        m_fontStyleInternal = m_fontStyleInternal & ~VLD_FontStyles::Bold;
        switch (const int32_t weight = Truncate(value))
        {
        case 100: case 200: case 300: case 400: case 500: case 600: case 800: case 900:
            m_fontWeightInternal = static_cast<VLD_FontWeight>(weight);
            break;
        case 700:
            m_fontWeightInternal = VLD_FontWeight::Bold;
            m_fontStyleInternal = m_fontStyleInternal | VLD_FontStyles::Bold;
            break;
        default:
            break;
        }
        m_fontWeightStack.Add(m_fontWeightInternal);
        return true;
    }
    VLD_TAG(u"/font-weight", u"/FONT-WEIGHT"):
        m_fontWeightInternal = m_fontWeightStack.Remove();
        if (m_fontWeightInternal == VLD_FontWeight::Regular)
            m_fontStyleInternal = m_fontStyleInternal & ~VLD_FontStyles::Bold;
        return true;
    default:
        return std::nullopt;
    }
}

std::optional<bool> VLD_Text::ApplyColorAndFontTag(int32_t name, std::span<const char16_t> buffer, VLD_TagUnit unit,
                                                   float value, int32_t, int32_t length)
{
    const VLD_TagAttribute& first = m_tagAttributes[0];
    const bool noNumber = value == static_cast<float>(kNoValueNumber);
    const auto updateFontScale = [&] {
        const VLD_FaceInfo& face = *m_currentFontAsset->get_faceInfo();
        m_fontScale = m_currentFontSize / face.m_pointSize * face.m_scale * (m_isOrthographic ? 1.0f : 0.1f);
    };
    switch (name)
    {
    VLD_TAG(u"color", u"COLOR"):
    {
        Color32 color{};
        if (m_tagBuffer[6] == u'#' && (length == 10 || length == 11 || length == 13 || length == 15))
            color = VLD_TextUtilities::ColorFromHexChars(buffer, length);
        else
        {
            const auto found = std::find_if(std::begin(kNamedColors), std::end(kNamedColors),
                                            [&](const NamedColor& row) { return row.hash == first.valueHashCode; });
            if (found == std::end(kNamedColors))
                return false;
            color = found->color;
        }
        m_currentColor = color;
        m_colorStack.Add(color);
        return true;
    }
    VLD_TAG(u"/color", u"/COLOR"):
        m_currentColor = m_colorStack.Remove();
        return true;
    VLD_TAG(u"alpha", u"ALPHA"):
        if (first.valueLength != 3)
            return false;
        m_currentColor.a = static_cast<uint8_t>(16 * VLD_TextUtilities::HexDigitToInt(m_tagBuffer[7]) +
                                                VLD_TextUtilities::HexDigitToInt(m_tagBuffer[8]));
        return true;
    VLD_TAG(u"gradient", u"GRADIENT"):
    {
        Ref<QuarnEngine::Object> preset;
        if (!VLD_MaterialReferenceRegistry::TryGetColorGradientPreset(first.valueHashCode, preset))
        {
            preset = LoadNamed<VLD_ColorGradient>(&VLD_Settings::get_colorGradientResourcePath, buffer,
                                                  first.valueStartIndex, first.valueLength);
            if (preset.IsNull())
                return false;
            VLD_MaterialReferenceRegistry::AddColorGradientPreset(first.valueHashCode, preset);
        }
        if (preset.IsNull())
            return false;
        m_currentColorGradient = preset;
        m_colorGradientStack.Add(preset);
        return true;
    }
    VLD_TAG(u"/gradient", u"/GRADIENT"):
        m_currentColorGradient = m_colorGradientStack.Remove();
        return true;

    VLD_TAG(u"size", u"SIZE"):
    {
        if (noNumber)
            return false;
        float size = value;
        switch (unit)
        {
        case VLD_TagUnit::Pixels:
            if (m_tagBuffer[5] == u'-' || m_tagBuffer[5] == u'+')
                size = value + m_fontSize;
            break;
        case VLD_TagUnit::Ems: size = value * m_fontSize; break;
        case VLD_TagUnit::Percent: size = value * m_fontSize / 100.0f; break;
        }
        m_currentFontSize = size;
        m_sizeStack.Add(size);
        updateFontScale();
        return true;
    }
    VLD_TAG(u"/size", u"/SIZE"):
        m_currentFontSize = m_sizeStack.Remove();
        updateFontScale();
        return true;
    VLD_TAG(u"font", u"FONT"):
        return ApplyFontTag(buffer);
    VLD_TAG(u"/font", u"/FONT"):
    {
        const MaterialReference reference = m_materialReferenceStack.Remove();
        m_currentFontAsset = reference.fontAsset;
        m_currentMaterial = reference.material;
        m_currentMaterialIndex = reference.index;
        updateFontScale();
        return true;
    }
    VLD_TAG(u"material", u"MATERIAL"):
        return ApplyMaterialTag(buffer);
    VLD_TAG(u"/material", u"/MATERIAL"):
    {
        const MaterialReference reference = m_materialReferenceStack.Remove();
        m_currentMaterial = reference.material;
        m_currentMaterialIndex = reference.index;
        return true;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> VLD_Text::ApplySpacingTag(int32_t name, std::span<const char16_t>, VLD_TagUnit unit, float value,
                                              int32_t, int32_t)
{
    const bool noNumber = value == static_cast<float>(kNoValueNumber);
    const auto emWidth = [&] {
        const VLD_FaceInfo& face = *m_fontAsset->get_faceInfo();
        return m_fontScale * face.m_tabWidth / static_cast<float>(m_fontAsset->m_tabSize);
    };
    // The three length rules of the spacing tags: a unit a tag has no rule for rejects.
    const auto inUnits = [&](float pixels, float ems, float percent, bool emsAllowed, bool percentAllowed, float& out) {
        switch (unit)
        {
        case VLD_TagUnit::Pixels: out = pixels; return true;
        case VLD_TagUnit::Ems: out = ems; return emsAllowed;
        case VLD_TagUnit::Percent: out = percent; return percentAllowed;
        }
        return false;
    };
    const auto marginPercent = [&] {
        return value * (m_marginWidth - (m_width != -1.0f ? m_width : 0.0f)) / 100.0f;
    };
    switch (name)
    {
    VLD_TAG(u"cspace", u"CSPACE"):
        return !noNumber && inUnits(value, unit == VLD_TagUnit::Ems ? value * emWidth() : 0.0f, 0.0f, true, false,
                                    m_currentCharacterSpacing);
    VLD_TAG(u"mspace", u"MSPACE"):
        return !noNumber &&
               inUnits(value, unit == VLD_TagUnit::Ems ? value * emWidth() : 0.0f, 0.0f, true, false, m_monoSpacing);
    VLD_TAG(u"pos", u"POS"):
        return !noNumber && inUnits(value, unit == VLD_TagUnit::Ems ? value * emWidth() : 0.0f,
                                    value * m_marginWidth / 100.0f, true, true, m_xAdvance);
    VLD_TAG(u"space", u"SPACE"):
    {
        float by = 0.0f;
        if (noNumber || !inUnits(value, unit == VLD_TagUnit::Ems ? value * emWidth() : 0.0f, 0.0f, true, false, by))
            return false;
        m_xAdvance += by;
        return true;
    }
    VLD_TAG(u"voffset", u"VOFFSET"):
        return !noNumber &&
               inUnits(value,
                       unit == VLD_TagUnit::Ems ? value * m_fontScale * m_fontAsset->get_faceInfo()->m_ascender : 0.0f,
                       0.0f, true, false, m_baselineOffset);
    VLD_TAG(u"indent", u"INDENT"):
        if (noNumber || !inUnits(value, unit == VLD_TagUnit::Ems ? value * emWidth() : 0.0f,
                                 value * m_marginWidth / 100.0f, true, true, m_tagIndent))
            return false;
        m_indentStack.Add(m_tagIndent);
        m_xAdvance = m_tagIndent;
        return true;
    VLD_TAG(u"line-indent", u"LINE-INDENT"):
        if (noNumber || !inUnits(value, unit == VLD_TagUnit::Ems ? value * emWidth() : 0.0f,
                                 value * m_marginWidth / 100.0f, true, true, m_tagLineIndent))
            return false;
        m_xAdvance += m_tagLineIndent;
        return true;
    VLD_TAG(u"line-height", u"LINE-HEIGHT"):
    {
        if (noNumber || value == 0.0f)
            return false;
        float height = value;
        if (unit != VLD_TagUnit::Pixels)
        {
            const float faceLineHeight = m_fontAsset->get_faceInfo()->m_lineHeight;
            height = unit == VLD_TagUnit::Ems ? value * faceLineHeight * m_fontScale
                                              : m_fontScale * (value * faceLineHeight / 100.0f);
        }
        m_lineHeight = height;
        return true;
    }
    VLD_TAG(u"margin", u"MARGIN"):
    VLD_TAG(u"margin-left", u"MARGIN-LEFT"):
    VLD_TAG(u"margin-right", u"MARGIN-RIGHT"):
    {
        float margin = 0.0f;
        if (noNumber || !inUnits(value, unit == VLD_TagUnit::Ems ? value * emWidth() : 0.0f, marginPercent(), true,
                                 true, margin))
            return false;
        margin = std::max(margin, 0.0f);
        const bool right = name == NameHash(u"margin-right") || name == NameHash(u"MARGIN-RIGHT");
        const bool left = name == NameHash(u"margin-left") || name == NameHash(u"MARGIN-LEFT");
        if (!right)
            m_marginLeft = margin;
        if (!left)
            m_marginRight = margin;
        return true;
    }
    VLD_TAG(u"width", u"WIDTH"):
        return !noNumber && inUnits(value, 0.0f, value * m_marginWidth / 100.0f, false, true, m_width);

    VLD_TAG(u"/cspace", u"/CSPACE"):
        if (!m_isParsingText)
            return true;
        if (m_characterCount > 0)
        {
            if (m_textInfo == nullptr)
                ScriptRuntime::ThrowNullReference();
            m_xAdvance -= m_currentCharacterSpacing;
            m_textInfo->characterInfo.at(static_cast<size_t>(m_characterCount - 1)).xAdvance = m_xAdvance;
        }
        m_currentCharacterSpacing = 0.0f;
        return true;
    VLD_TAG(u"/mspace", u"/MSPACE"):
        m_monoSpacing = 0.0f;
        return true;
    VLD_TAG(u"/pos", u"/POS"):
        return true;
    VLD_TAG(u"/voffset", u"/VOFFSET"):
        m_baselineOffset = 0.0f;
        return true;
    VLD_TAG(u"/indent", u"/INDENT"):
        m_tagIndent = m_indentStack.Remove();
        return true;
    VLD_TAG(u"/line-indent", u"/LINE-INDENT"):
        m_tagLineIndent = 0.0f;
        return true;
    VLD_TAG(u"/line-height", u"/LINE-HEIGHT"):
        m_lineHeight = kNoLineHeight;
        return true;
    VLD_TAG(u"/margin", u"/MARGIN"):
        m_marginLeft = m_marginRight = 0.0f;
        return true;
    VLD_TAG(u"/width", u"/WIDTH"):
        m_width = -1.0f;
        return true;
    default:
        return std::nullopt;
    }
}

std::optional<bool> VLD_Text::ApplyLineTag(int32_t name, std::span<const char16_t>, VLD_TagUnit, float value, int32_t,
                                           int32_t)
{
    const VLD_TagAttribute& first = m_tagAttributes[0];
    const bool noNumber = value == static_cast<float>(kNoValueNumber);
    switch (name)
    {
    VLD_TAG(u"/noparse", u"/NOPARSE"):
        return true;
    VLD_TAG(u"align", u"ALIGN"):
    {
        const auto found = std::find_if(std::begin(kNamedAlignments), std::end(kNamedAlignments),
                                        [&](const NamedAlignment& row) { return row.hash == first.valueHashCode; });
        if (found == std::end(kNamedAlignments))
            return false;
        m_lineAlignment = found->alignment;
        m_lineAlignmentStack.Add(m_lineAlignment);
        return true;
    }
    VLD_TAG(u"/align", u"/ALIGN"):
        m_lineAlignment = m_lineAlignmentStack.Remove();
        return true;
    VLD_TAG(u"nobr", u"NOBR"):
        m_isNonBreakingSpace = true;
        return true;
    VLD_TAG(u"/nobr", u"/NOBR"):
        m_isNonBreakingSpace = false;
        return true;
    VLD_TAG(u"noparse", u"NOPARSE"):
        m_tagNoParsing = true;
        return true;
    VLD_TAG(u"page", u"PAGE"):
        if (m_overflowMode == VLD_TextOverflowMode::Page)
        {
            m_xAdvance = 0.0f + m_tagLineIndent + m_tagIndent;
            m_lineOffset = 0.0f;
            ++m_pageNumber;
            m_isNewPage = true;
        }
        return true;
    VLD_TAG(u"rotate", u"ROTATE"):
        if (noNumber)
            return false;
        m_fxMatrix = QuarnEngine::Matrix4x4::TRS(QuarnEngine::Vector3{0.0f, 0.0f, 0.0f},
                                                 QuarnEngine::Quaternion::Euler(0.0f, 0.0f, value),
                                                 QuarnEngine::Vector3{1.0f, 1.0f, 1.0f});
        m_isFxMatrixSet = true;
        return true;
    VLD_TAG(u"/rotate", u"/ROTATE"):
    VLD_TAG(u"/scale", u"/SCALE"):
        m_isFxMatrixSet = false;
        return true;
    VLD_TAG(u"scale", u"SCALE"):
        if (noNumber)
            return false;
        m_fxMatrix = QuarnEngine::Matrix4x4::TRS(QuarnEngine::Vector3{0.0f, 0.0f, 0.0f},
                                                 QuarnEngine::Quaternion::get_identity(),
                                                 QuarnEngine::Vector3{value, 1.0f, 1.0f});
        m_isFxMatrixSet = true;
        return true;
    default:
        return std::nullopt;
    }
}

std::optional<bool> VLD_Text::ApplyMarkupTag(int32_t name, std::span<const char16_t> buffer, VLD_TagUnit unit, float,
                                             int32_t start, int32_t)
{
    const VLD_TagAttribute& first = m_tagAttributes[0];
    const auto number = [&](const VLD_TagAttribute& attribute) {
        return VLD_TextUtilities::ParseFloat(buffer, attribute.valueStartIndex, attribute.valueLength);
    };
    switch (name)
    {
    VLD_TAG(u"link", u"LINK"):
    VLD_TAG(u"/link", u"/LINK"):
    {
        if (!m_isParsingText || m_isCalculatingPreferredValues)
            return true;
        if (m_textInfo == nullptr)
            ScriptRuntime::ThrowNullReference();
        std::vector<VLD_LinkInfo>& links = m_textInfo->linkInfo;
        const int32_t n = m_textInfo->linkCount;
        if (name == NameHash(u"link") || name == NameHash(u"LINK"))
        {
            if (n + 1 > static_cast<int32_t>(links.size()))
                VLD_TextInfo::Resize(links, n + 1);
            VLD_LinkInfo& link = links[static_cast<size_t>(n)];
            link.textComponent = this;
            link.hashCode = first.valueHashCode;
            link.linkTextFirstCharacterIndex = m_characterCount;
            link.linkIdFirstCharacterIndex = start + first.valueStartIndex;
            link.linkIdLength = first.valueLength;
            link.SetLinkId(buffer, first.valueStartIndex, first.valueLength);
            m_linkRecordsOpened = std::max(m_linkRecordsOpened, n + 1);
        }
        else if (n < m_linkRecordsOpened) // a stray close would take a longer text's record as its own
        {
            VLD_LinkInfo& link = links[static_cast<size_t>(n)];
            link.linkTextLength = m_characterCount - link.linkTextFirstCharacterIndex;
            m_textInfo->linkCount = n + 1;
        }
        return true;
    }
    VLD_TAG(u"action", u"ACTION"):
        if (m_isParsingText)
        {
            m_actionStack.Add(first.valueHashCode);
            LogLine("Action " + std::to_string(first.valueHashCode) + " opens at character " +
                    std::to_string(m_characterCount) + ".");
        }
        return true;
    VLD_TAG(u"/action", u"/ACTION"):
        if (m_isParsingText)
            LogLine("Action " + std::to_string(m_actionStack.CurrentItem()) + " closes at character " +
                    std::to_string(m_characterCount - 1) + ".");
        m_actionStack.Remove();
        return true;
    VLD_TAG(u"sprite", u"SPRITE"):
        return ApplySpriteTag(buffer);
    VLD_TAG(u"table", u"TABLE"):
        if (m_tagAttributes[1].nameHashCode == NameHash(u"width"))
            LogLine("Table width " + std::to_string(number(m_tagAttributes[1])) + " " + UnitWord(unit) + ".");
        return true;
    VLD_TAG(u"td", u"TD"):
        for (size_t k = 1; k < m_tagAttributes.size() && m_tagAttributes[k].nameHashCode != 0; ++k)
        {
            const VLD_TagAttribute& attribute = m_tagAttributes[k];
            if (attribute.nameHashCode == NameHash(u"align"))
            {
                const int32_t hash = attribute.valueHashCode;
                if (hash == ValueHash(u"left") || hash == ValueHash(u"right") || hash == ValueHash(u"center") ||
                    hash == ValueHash(u"justified"))
                    LogLine("Table cell aligned " +
                            std::string(hash == ValueHash(u"left")     ? "left"
                                        : hash == ValueHash(u"right")  ? "right"
                                        : hash == ValueHash(u"center") ? "center"
                                                                       : "justified") +
                            ".");
            }
            else if (attribute.nameHashCode == NameHash(u"width"))
                LogLine("Table width " + std::to_string(number(attribute)) + " " + UnitWord(unit) + ".");
        }
        return true;
    VLD_TAG(u"tr", u"TR"):
    VLD_TAG(u"th", u"TH"):
    VLD_TAG(u"/td", u"/TD"):
    VLD_TAG(u"/tr", u"/TR"):
    VLD_TAG(u"/th", u"/TH"):
    VLD_TAG(u"/table", u"/TABLE"):
    case NameHash(u"/a"):
        return true;
    default:
        return std::nullopt;
    }
}

bool VLD_Text::ApplyFontTag(std::span<const char16_t> buffer)
{
    const VLD_TagAttribute& first = m_tagAttributes[0];
    const VLD_TagAttribute& second = m_tagAttributes[1];
    const auto updateFontScale = [&] {
        const VLD_FaceInfo& face = *m_currentFontAsset->get_faceInfo();
        m_fontScale = m_currentFontSize / face.m_pointSize * face.m_scale * (m_isOrthographic ? 1.0f : 0.1f);
    };
    if (first.valueHashCode == ValueHash(u"default") || first.valueHashCode == ValueHash(u"Default"))
    {
        m_currentFontAsset = m_materialReferences[0].fontAsset;
        m_currentMaterial = m_materialReferences[0].material;
        m_currentMaterialIndex = 0;
        updateFontScale();
        m_materialReferenceStack.Add(m_materialReferences[0]);
        return true;
    }
    Ref<VLD_FontAsset> font;
    if (!VLD_MaterialReferenceRegistry::TryGetFontAsset(first.valueHashCode, font))
    {
        font = LoadNamed<VLD_FontAsset>(&VLD_Settings::get_fontAssetResourcePath, buffer, first.valueStartIndex,
                                        first.valueLength);
        if (font.IsNull())
            return false;
        VLD_MaterialReferenceRegistry::AddFontAsset(font);
    }
    if (font.IsNull())
        return false;
    if (second.nameHashCode == 0 && second.valueHashCode == 0)
        m_currentMaterial = font->get_material();
    else if (second.nameHashCode == NameHash(u"material") || second.nameHashCode == NameHash(u"MATERIAL"))
    {
        Ref<QuarnEngine::Material> material;
        if (!LoadTagMaterial(buffer, second, material))
            return false;
        m_currentMaterial = material;
    }
    else
        return false;
    m_currentMaterialIndex =
        MaterialReference::AddMaterialReference(m_currentMaterial, font, m_materialReferences, m_materialReferenceLookup);
    m_materialReferenceStack.Add(m_materialReferences[static_cast<size_t>(m_currentMaterialIndex)]);
    m_currentFontAsset = font;
    updateFontScale();
    return true;
}

bool VLD_Text::LoadTagMaterial(std::span<const char16_t> buffer, const VLD_TagAttribute& attribute,
                               Ref<QuarnEngine::Material>& material)
{
    if (VLD_MaterialReferenceRegistry::TryGetMaterial(attribute.valueHashCode, material) && !material.IsNull())
        return true;
    material = LoadNamed<QuarnEngine::Material>(&VLD_Settings::get_fontAssetResourcePath, buffer,
                                                attribute.valueStartIndex, attribute.valueLength);
    if (material.IsNull())
        return false;
    VLD_MaterialReferenceRegistry::AddFontMaterial(attribute.valueHashCode, material);
    return true;
}

bool VLD_Text::ApplyMaterialTag(std::span<const char16_t> buffer)
{
    const VLD_TagAttribute& first = m_tagAttributes[0];
    if (first.valueHashCode == ValueHash(u"default") || first.valueHashCode == ValueHash(u"Default"))
    {
        m_currentMaterial = m_materialReferences[0].material;
        m_currentMaterialIndex = 0;
        m_materialReferenceStack.Add(m_materialReferences[0]);
        return true;
    }
    Ref<QuarnEngine::Material> material;
    if (!LoadTagMaterial(buffer, first, material))
        return false;
    m_currentMaterial = material;
    m_currentMaterialIndex = MaterialReference::AddMaterialReference(material, m_currentFontAsset, m_materialReferences,
                                                                     m_materialReferenceLookup);
    m_materialReferenceStack.Add(m_materialReferences[static_cast<size_t>(m_currentMaterialIndex)]);
    return true;
}

bool VLD_Text::ApplySpriteTag(std::span<const char16_t> buffer)
{
    const VLD_TagAttribute& first = m_tagAttributes[0];
    m_spriteIndex = -1;
    const VLD_TagValueKind firstKind = static_cast<VLD_TagValueKind>(first.valueType);
    if (firstKind == VLD_TagValueKind::Literal || firstKind == VLD_TagValueKind::HexColor)
    {
        Ref<VLD_SpriteAsset> asset;
        if (!VLD_MaterialReferenceRegistry::TryGetSpriteAsset(first.valueHashCode, asset))
        {
            asset = LoadNamed<VLD_SpriteAsset>(&VLD_Settings::get_spriteAssetResourcePath, buffer,
                                               first.valueStartIndex, first.valueLength);
            if (asset.IsNull())
                return false;
            VLD_MaterialReferenceRegistry::AddSpriteAsset(asset, first.valueHashCode, asset->get_material());
        }
        m_currentSpriteAsset = asset;
    }
    else if (!m_spriteAsset.IsNull())
        m_currentSpriteAsset = m_spriteAsset;
    else
    {
        if (m_defaultSpriteAsset.IsNull())
        {
            Ref<VLD_Settings> settings = VLD_Settings::GetSettings();
            m_defaultSpriteAsset = settings.IsNull() ? nullptr : settings->m_defaultSpriteAsset;
            if (m_defaultSpriteAsset.IsNull())
                m_defaultSpriteAsset = VLD_SpriteAsset::get_defaultSpriteAsset();
        }
        m_currentSpriteAsset = m_defaultSpriteAsset;
    }
    if (m_currentSpriteAsset.IsNull())
        return false;

    const auto indexOf = [&](const VLD_TagAttribute& attribute, int32_t& index) {
        const float number = VLD_TextUtilities::ParseFloat(buffer, attribute.valueStartIndex, attribute.valueLength);
        index = Truncate(number);
        return index != kNoValueNumber && index >= 0 && index < m_currentSpriteAsset->SpriteCount();
    };
    if (firstKind == VLD_TagValueKind::Numeric)
    {
        int32_t index = -1;
        if (!indexOf(first, index))
            return false;
        m_spriteIndex = index;
    }
    m_spriteColor = s_opaqueWhite;
    m_tintSprite = false;
    for (size_t k = 0; k < m_tagAttributes.size() && m_tagAttributes[k].nameHashCode != 0; ++k)
    {
        const VLD_TagAttribute& attribute = m_tagAttributes[k];
        switch (attribute.nameHashCode)
        {
        VLD_TAG(u"anim", u"ANIM"):
        {
            const int32_t count = VLD_TextUtilities::ParseAttributeParameters(
                buffer, attribute.valueStartIndex, attribute.valueLength, m_attributeParameterValues);
            if (count != 3)
                return false;
            const int32_t firstIndex = Truncate(m_attributeParameterValues[0]);
            // The layout reads the sprite at this index, so it must name one.
            if (firstIndex < 0 || firstIndex >= m_currentSpriteAsset->SpriteCount())
                return false;
            m_spriteIndex = firstIndex;
            if (m_isParsingText)
                StartSpriteAnimation(m_characterCount, m_currentSpriteAsset, m_spriteIndex,
                                     Truncate(m_attributeParameterValues[1]),
                                     Truncate(m_attributeParameterValues[2]));
            break;
        }
        VLD_TAG(u"name", u"NAME"):
        {
            int32_t index = -1;
            Ref<VLD_SpriteAsset> holder = VLD_SpriteAsset::SearchSpriteByNameHash(m_currentSpriteAsset, attribute.valueHashCode,
                                                                                  true, ScriptRuntime::Out(index));
            if (index == -1)
                return false;
            m_currentSpriteAsset = holder;
            m_spriteIndex = index;
            break;
        }
        VLD_TAG(u"index", u"INDEX"):
        {
            int32_t index = -1;
            if (!indexOf(attribute, index))
                return false;
            m_spriteIndex = index;
            break;
        }
        VLD_TAG(u"tint", u"TINT"):
            m_tintSprite = VLD_TextUtilities::ParseFloat(buffer, attribute.valueStartIndex, attribute.valueLength) != 0.0f;
            break;
        VLD_TAG(u"color", u"COLOR"):
            m_spriteColor = VLD_TextUtilities::ColorFromHexChars(buffer, attribute.valueStartIndex, attribute.valueLength);
            break;
        VLD_TAG(u"sprite", u"SPRITE"):
            break;
        default:
            return false;
        }
    }
    if (m_spriteIndex == -1)
        return false;
    m_currentMaterialIndex = MaterialReference::AddMaterialReference(m_currentSpriteAsset->get_material(), m_currentSpriteAsset,
                                                                     m_materialReferences, m_materialReferenceLookup);
    m_textElementType = VLD_TextElementType::Sprite;
    return true;
}
#undef VLD_TAG
} // namespace Veldtype
