/*
 * Gives the text package its plain enumerations and, for alignments and font styles, the small
 * constexpr helpers that join and test their values. Horizontal and vertical alignments use
 * separate bits, so one integer carries both. Font styles are joined with |, cut down with & and
 * ~, and tested with HasStyle. After the namespace closes, each enumeration is passed to
 * SCRIPT_ENUM under its qualified name.
 */
#pragma once
// The text mesh package's enumerations, stored as int32 in a text's settings. An alignment is the sum
// of one horizontal and one vertical value (VLD_HorizontalAlignment, VLD_VerticalAlignment); the font
// styles are flags. Any thread (plain values).
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

#include <cstdint>

namespace Veldtype
{
enum class VLD_HorizontalAlignment : int32_t
{
    Left = 1, Center = 2, Right = 4, Justified = 8, Flush = 16, Geometry = 32,
};

enum class VLD_VerticalAlignment : int32_t
{
    Top = 256, Middle = 512, Bottom = 1024, Baseline = 2048, Geometry = 4096, Capline = 8192,
};

// Each value is a vertical part plus a horizontal one: TopJustified is 256 + 8 = 264. The names
// don't all match their parts: the Midline row is built on the vertical Geometry value (4096), and
// the Geo column on the horizontal one (32).
enum class VLD_TextAlignment : int32_t
{
    TopLeft = 257, TopCenter = 258, TopRight = 260, TopJustified = 264, TopFlush = 272, TopCenterGeo = 288,
    MiddleLeft = 513, MiddleCenter = 514, MiddleRight = 516, MiddleJustified = 520, MiddleFlush = 528, MiddleCenterGeo = 544,
    BottomLeft = 1025, BottomCenter = 1026, BottomRight = 1028, BottomJustified = 1032, BottomFlush = 1040, BottomCenterGeo = 1056,
    BaselineLeft = 2049, BaselineCenter = 2050, BaselineRight = 2052, BaselineJustified = 2056, BaselineFlush = 2064, BaselineCenterGeo = 2080,
    MidlineLeft = 4097, MidlineCenter = 4098, MidlineRight = 4100, MidlineJustified = 4104, MidlineFlush = 4112, MidlineCenterGeo = 4128,
    CaplineLeft = 8193, CaplineCenter = 8194, CaplineRight = 8196, CaplineJustified = 8200, CaplineFlush = 8208, CaplineCenterGeo = 8224,
};

// The sum never carries, because horizontal values stay below 256 and vertical ones start there:
// Right (4) + Bottom (1024) gives 1028, BottomRight.
constexpr VLD_TextAlignment MakeAlignment(VLD_HorizontalAlignment horizontal, VLD_VerticalAlignment vertical)
{
    return static_cast<VLD_TextAlignment>(static_cast<int32_t>(horizontal) + static_cast<int32_t>(vertical));
}

enum class VLD_TextOverflowMode : int32_t
{
    Overflow = 0, Ellipsis = 1, Masked = 2, Truncate = 3, Scrolled = 4, Page = 5, Linked = 6,
};

// VLD_FontStyleStack matches a single flag at a time, so a combination such as Bold | Italic (3)
// finds no counter there; nor do the three letter-case styles.
enum class VLD_FontStyles : int32_t
{
    Normal = 0, Bold = 1, Italic = 2, Underline = 4, LowerCase = 8, UpperCase = 16, SmallCaps = 32,
    Strikethrough = 64, Superscript = 128, Subscript = 256, Highlight = 512,
};

constexpr VLD_FontStyles operator|(VLD_FontStyles a, VLD_FontStyles b)
{
    return static_cast<VLD_FontStyles>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr VLD_FontStyles operator&(VLD_FontStyles a, VLD_FontStyles b)
{
    return static_cast<VLD_FontStyles>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
// Also sets the bits no style uses, so the result is a mask for & and not a style set by itself.
constexpr VLD_FontStyles operator~(VLD_FontStyles a)
{
    return static_cast<VLD_FontStyles>(~static_cast<int32_t>(a));
}
// True when at least one bit is shared, so a combined style asks for any of its flags, not all;
// asking for Normal (0) gives false.
constexpr bool HasStyle(VLD_FontStyles styles, VLD_FontStyles style)
{
    return (static_cast<int32_t>(styles) & static_cast<int32_t>(style)) != 0;
}

// The weight classes of the OpenType standard; 0 is "none chosen" in a text's working state.
enum class VLD_FontWeight : int32_t
{
    None = 0, Thin = 100, ExtraLight = 200, Light = 300, Regular = 400, Medium = 500, SemiBold = 600,
    Bold = 700, Heavy = 800, Black = 900,
};

enum class VLD_TextureMapping : int32_t
{
    Character = 0, Line = 1, Paragraph = 2, MatchAspect = 3,
};

enum class VLD_VertexSortingOrder : int32_t
{
    Normal = 0, Reverse = 1,
};

enum class VLD_TextRenderFlags : int32_t
{
    DontRender = 0, Render = 255,
};

enum class VLD_TextInputSource : int32_t
{
    SerializedText = 0, FormattedText = 1, CharacterArray = 2, TextProperty = 3,
};

enum class VLD_TextElementType : int32_t
{
    Character = 0, Sprite = 1,
};

// The mesh channels an upload writes, as bits.
enum class VLD_VertexDataUpdateFlags : int32_t
{
    // All also sets bits 32, 64 and 128, which no channel here names; the five named ones add up
    // to 31.
    None = 0, Vertices = 1, Uv0 = 2, Uv2 = 4, Uv4 = 8, Colors32 = 16, All = 255,
};
} // namespace Veldtype

SCRIPT_ENUM(Veldtype::VLD_VertexDataUpdateFlags)
SCRIPT_ENUM(Veldtype::VLD_HorizontalAlignment)
SCRIPT_ENUM(Veldtype::VLD_VerticalAlignment)
SCRIPT_ENUM(Veldtype::VLD_TextAlignment)
SCRIPT_ENUM(Veldtype::VLD_TextOverflowMode)
SCRIPT_ENUM(Veldtype::VLD_FontStyles)
SCRIPT_ENUM(Veldtype::VLD_FontWeight)
SCRIPT_ENUM(Veldtype::VLD_TextureMapping)
SCRIPT_ENUM(Veldtype::VLD_VertexSortingOrder)
SCRIPT_ENUM(Veldtype::VLD_TextRenderFlags)
SCRIPT_ENUM(Veldtype::VLD_TextInputSource)
SCRIPT_ENUM(Veldtype::VLD_TextElementType)
