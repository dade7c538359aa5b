#pragma once
// The character rules the layout pass and the preferred-size pass share: the East Asian break ranges,
// the justified alignments, the line-breaking table's sets and the case styles with the small-capitals
// scale. Main thread (the case queries read the runtime's character tables).
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/util/VLD_TextEnums.h"
#include "StandIns/ScriptRuntime/Char.h"

#include <cstdint>

namespace Veldtype::VLD_LayoutRules
{
using ScriptRuntime::Ref;
constexpr float kSmallCapsScale = 0.8f;
// Added to a width or height limit, so a text exactly as wide as its box fits.
constexpr float kLimitSlack = 0.0001f;
// Justified and flush lines may pass the width by 5 % before they wrap.
constexpr float kJustifiedOverrun = 1.05f;
// The automatic size search: narrowing per step, the least size change and the bracket it stops at.
constexpr float kWidthAdjustmentStep = 0.01f;
constexpr float kSizeStep = 0.05f;
constexpr float kBracketEnd = 0.051f;

// Assigns only a different object (no counted references moved): the set-up and the walk set the
// same font, material and glyph as before for most characters.
template <class T, class U> void SetIfOther(Ref<T>& slot, const Ref<U>& value)
{
    if (slot.Get() != value.Get())
        slot = value;
}

// A glyph's font scale (small capitals, the size, the face's point size and scale, the camera factor),
// worked out again only when one of them changes: the walk asks it for every character, and a division
// on each would hold up the rest of the character's placement.
struct FontScaleMemo
{
    const VLD_FaceInfo* face = nullptr;
    float smallCaps = 0.0f;
    float size = 0.0f;
    float factor = 0.0f;
    float scale = 0.0f;

    float Of(const VLD_FaceInfo& f, float caps, float fontSize, float fontScaleFactor)
    {
        if (face != &f || smallCaps != caps || size != fontSize || factor != fontScaleFactor)
        {
            face = &f;
            smallCaps = caps;
            size = fontSize;
            factor = fontScaleFactor;
            scale = caps * fontSize / f.m_pointSize * f.m_scale * fontScaleFactor;
        }
        return scale;
    }
};

inline bool IsEastAsianBreak(int32_t c)
{
    return (c > 0x1100 && c < 0x11FF) || (c > 0x2E80 && c < 0x9FFF) || (c > 0xA960 && c < 0xA97F) ||
           (c > 0xAC00 && c < 0xD7FF) || (c > 0xF900 && c < 0xFAFF) || (c > 0xFE30 && c < 0xFE4F) ||
           (c > 0xFF00 && c < 0xFFEF);
}
inline bool HasJustification(VLD_TextAlignment alignment)
{
    const int32_t bits = static_cast<int32_t>(alignment);
    return (bits & (static_cast<int32_t>(VLD_HorizontalAlignment::Justified) |
                    static_cast<int32_t>(VLD_HorizontalAlignment::Flush))) != 0;
}
inline bool InSet(const Ref<VLD_LineBreakingTable::CharacterSet>& set, int32_t c)
{
    return !set.IsNull() && set->ContainsKey(c);
}
inline int32_t WithCase(int32_t c, VLD_FontStyles internal, VLD_FontStyles stored, float& smallCaps)
{
    smallCaps = 1.0f;
    if (c < 0 || c > 0xFFFF)
        return c;
    const char16_t unit = static_cast<char16_t>(c);
    if (HasStyle(internal, VLD_FontStyles::UpperCase))
        return System::Char::IsLower(unit) ? System::Char::ToUpper(unit) : c;
    if (HasStyle(internal, VLD_FontStyles::LowerCase))
        return System::Char::IsUpper(unit) ? System::Char::ToLower(unit) : c;
    if ((HasStyle(internal, VLD_FontStyles::SmallCaps) || HasStyle(stored, VLD_FontStyles::SmallCaps)) &&
        System::Char::IsLower(unit))
    {
        smallCaps = kSmallCapsScale;
        return System::Char::ToUpper(unit);
    }
    return c;
}
// The same for the character set-up, which has no use for the scale.
inline int32_t WithCase(int32_t c, VLD_FontStyles internal, VLD_FontStyles stored)
{
    float smallCaps = 1.0f;
    return WithCase(c, internal, stored, smallCaps);
}
} // namespace Veldtype::VLD_LayoutRules
