#pragma once
// The small records of the font system: one glyph (CharacterInfo) with the order of its lookup key,
// a kerning pair, and the (family, style) key of face lookups. Style bits: bit 0 bold, bit 1 italic.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Rectf.h"

#include <cstdint>
#include <utility>

namespace TextRendering
{
enum FontStyleBits : int32_t
{
    kFontStyleNormal = 0,
    kFontStyleBold = 1 << 0,
    kFontStyleItalic = 1 << 1,
};

// Flag bits a lookup sets in the caller's error word (fixed fonts).
enum FontLookupFlags : uint32_t
{
    kFontLookupSizeUnavailable = 1 << 0,
    kFontLookupStyleUnavailable = 1 << 1,
};

// m_ConvertCase values.
constexpr int32_t kFontConvertCaseDynamic = -2;
constexpr int32_t kFontConvertCaseUpper = 1;
constexpr int32_t kFontConvertCaseLower = 2;
// Every size that reaches a font is capped here.
constexpr int32_t kFontMaxSize = 500;

struct CharacterInfo
{
    uint32_t index = ~0u;
    Rectf uv;
    Rectf vert;
    float advance = 0.0f;
    int32_t size = 0;
    int32_t style = 0;
    float scale = 1.0f;
    int32_t lastUsedInFrame = 0;
    bool flipped = false;

    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The lookup order: index (unsigned), size (signed), style descending, then scale.
inline bool CharacterInfoKeyLess(const CharacterInfo& a, const CharacterInfo& b)
{
    if (a.index != b.index)
        return a.index < b.index;
    if (a.size != b.size)
        return a.size < b.size;
    if (a.style != b.style)
        return static_cast<uint32_t>(a.style) > static_cast<uint32_t>(b.style);
    return a.scale < b.scale;
}

// {(left, right), value}: kept in stored order, searched by binary search.
using KerningPair = std::pair<std::pair<uint16_t, uint16_t>, float>;

// A family name and style bits; ordered by name (byte-wise), then style.
struct FontRef
{
    core::string family;
    int32_t style = 0;

    friend bool operator<(const FontRef& a, const FontRef& b)
    {
        const int c = a.family.compare(b.family);
        return c != 0 ? c < 0 : a.style < b.style;
    }
};
} // namespace TextRendering
