#pragma once
// The per-character formats of rich text: the records the markup parser produces (FormatChange, one
// per tag, ordered by the tag's start), the link ranges of "a" tags, and the format stack that text
// layout and the glyph cache apply them to. Plain value types; any thread.
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace TextRendering
{
// FormatChange::flags bits.
constexpr int32_t kFormatBold = 1 << 0;
constexpr int32_t kFormatItalic = 1 << 1;
constexpr int32_t kFormatColor = 1 << 2;
constexpr int32_t kFormatSize = 1 << 3;
constexpr int32_t kFormatMaterial = 1 << 4;
constexpr int32_t kFormatImage = 1 << 5;
constexpr int32_t kFormatClosing = 1 << 15;
constexpr int32_t kFormatStyleMask = kFormatBold | kFormatItalic;

// One format in force: style bits (1 bold, 2 italic), colour, size, material (sub-mesh) index and the
// image rectangle (only a record's rectangle is ever read).
struct TextFormat
{
    int32_t style = 0;
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t size = 0;
    int32_t material = 0;
    float imageX = 0.0f;
    float imageY = 0.0f;
    float imageWidth = 1.0f;
    float imageHeight = 1.0f;
};

// One tag: start is the index of its "<", length counts its characters including "<" and ">". Bold
// and italic travel in flags (style stays 0).
struct FormatChange
{
    int32_t startIndex = 0;
    int32_t length = 0;
    int32_t style = 0;
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t size = 0;
    int32_t material = 0;
    float imageX = 0.0f;
    float imageY = 0.0f;
    float imageWidth = 1.0f;
    float imageHeight = 1.0f;
    int32_t flags = 0;

    bool IsClosing() const { return (flags & kFormatClosing) != 0; }
    bool OpensImage() const { return (flags & kFormatImage) != 0 && !IsClosing(); }
};

// From the "<" of an opening "a" tag to the ">" of its closing tag (the start until that is seen).
struct LinkRange
{
    int32_t start = 0;
    int32_t end = 0;
};

using FormatChangeList = dynamic_array<FormatChange>;
using LinkRangeList = dynamic_array<LinkRange>;
using FormatStack = dynamic_array<TextFormat>;

// A closing record pops the top (never the base entry); any other pushes a copy of the top with the
// record's style bits added and its colour, size and material where its flags say.
void ApplyFormatChange(FormatStack& stack, const FormatChange& change);
} // namespace TextRendering
