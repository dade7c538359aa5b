/*
 * Finds tags in a text, turns them into format records and link ranges, and later helps apply
 * both. ParseMarkup drives the scan: NextTagStart jumps to a '<', MatchTagName reads the name, and
 * the value readers fill the record while one position moves on towards the '>'. IsBalanced then
 * judges the whole list, so a single badly nested tag empties both outputs. ApplyFormatChange
 * replays the records in order on a stack of formats, and GetLinkRectangles runs once a layout has
 * caret positions for the link ranges.
 */
#include "Modules/TextRendering/TextMarkup.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontTypes.h"
#include "Runtime/Math/HtmlColor.h"
#include "Runtime/Utilities/WordNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TextMarkupCpp
{
using namespace TextRendering;

// Table order decides which name a tag takes; the same table names the quad attributes.
enum TagKind : int32_t
{
    kTagBold,
    kTagItalic,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
    kTagLink,
    kTagCount,
    kTagNone = -1,
};
constexpr const char* kTagNames[kTagCount] = {"b", "i", "color", "size", "material", "quad",
                                              "x", "y", "width", "height", "a"};
// Links are drawn as colour tags (opaque blue); names 6 to 9 as tags carry no flag and match nothing.
constexpr int32_t kTagFlags[kTagCount] = {kFormatBold, kFormatItalic, kFormatColor, kFormatSize, kFormatMaterial,
                                          kFormatImage, 0, 0, 0, 0, kFormatColor};
constexpr ColorRGBA32 kWhite{255, 255, 255, 255};
constexpr ColorRGBA32 kLinkBlue{0, 0, 255, 255};

char LowByte(uint16_t unit)
{
    return static_cast<char>(unit & 0xFF);
}

char FoldedLowByte(uint16_t unit)
{
    const char c = LowByte(unit);
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether kind's name stands at pos (case folded); end is set past it.
bool NameAt(const uint16_t* text, int32_t length, int32_t pos, int32_t kind, int32_t& end)
{
    int32_t p = pos;
    for (const char* n = kTagNames[kind]; *n != '\0'; ++n, ++p)
        if (p >= length || FoldedLowByte(text[p]) != *n)
            return false;
    // A name that ends the text is refused, because the callers read text[end] straight after a
    // true result.
    end = p;
    return p < length;
}

// The tag kind starting at the name position, with the scan moved past the name; kTagNone when none
// of the names is followed by a character that accepts it.
int32_t MatchTagName(const uint16_t* text, int32_t length, int32_t& pos, bool closing)
{
    for (int32_t kind = 0; kind < kTagCount; ++kind)
    {
        int32_t end = 0;
        if (!NameAt(text, length, pos, kind, end))
            continue;
        const uint16_t next = text[end];
        // Only "quad" and "a" accept a space after the name, so "<b >" stays plain text. The check
        // of the next character also keeps "b" from matching the start of a longer word.
        const bool spaced = kind == kTagQuad || kind == kTagLink;
        if ((next == '=' && !closing) || next == '>' || (next == ' ' && spaced))
        {
            pos = end;
            return kind;
        }
    }
    return kTagNone;
}

// A quad attribute: a table name followed directly by "=".
int32_t MatchAttributeName(const uint16_t* text, int32_t length, int32_t& pos)
{
    for (int32_t kind = 0; kind < kTagCount; ++kind)
    {
        int32_t end = 0;
        if (NameAt(text, length, pos, kind, end) && text[end] == '=')
        {
            pos = end;
            return kind;
        }
    }
    return kTagNone;
}

// The value after "=" (empty when pos is not on "="), narrowed to bytes, quotes removed; pos stays on
// the stopping character.
core::string ReadValue(const uint16_t* text, int32_t length, int32_t& pos, bool stopAtSpace)
{
    core::string value(kMemTempAlloc);
    if (pos >= length || text[pos] != '=')
        return value;
    ++pos;
    while (pos < length && text[pos] != '>' && !(stopAtSpace && text[pos] == ' '))
        value.push_back(LowByte(text[pos++]));
    const size_t n = value.size();
    // Only a matching pair around at least one character is removed: "red" with its quotes is five
    // bytes and becomes substr(1, 3), while a bare pair of quotes stays as it is.
    if (n > 2 && (value[0] == '\'' || value[0] == '"') && value[n - 1] == value[0])
        value = value.substr(1, n - 2);
    return value;
}

ColorRGBA32 ReadColor(const core::string& value)
{
    ColorRGBA32 color = kWhite;
    // The second assignment drops whatever the parser may have written before it failed, so
    // unreadable colours come out white.
    if (!ParseHtmlColor(value, &color))
        color = kWhite;
    return color;
}

// Leaves out untouched when no number can be read, so a broken attribute keeps the default of the
// record.
void ReadFloat(const core::string& value, float& out)
{
    float read = 0.0f;
    if (std::sscanf(value.c_str(), "%f", &read) == 1)
        out = read;
}

void ReadQuadAttributes(const uint16_t* text, int32_t length, int32_t& pos, FormatChange& record)
{
    // Each turn moves pos forward, by one character when no attribute starts here and otherwise
    // past the "=" and its value, so the loop must end on the '>' or at the end of the text.
    while (pos < length && text[pos] != '>')
    {
        const int32_t kind = MatchAttributeName(text, length, pos);
        if (kind == kTagNone)
        {
            ++pos;
            continue;
        }
        const core::string value = ReadValue(text, length, pos, true);
        switch (kind)
        {
        case kTagColor:
            record.color = ReadColor(value);
            record.flags |= kFormatColor;
            break;
        case kTagSize:
            record.size = StringToInt(value);
            record.flags |= kFormatSize;
            break;
        case kTagMaterial:
            record.material = StringToInt(value);
            record.flags |= kFormatMaterial;
            break;
        case kTagX: ReadFloat(value, record.imageX); break;
        case kTagY: ReadFloat(value, record.imageY); break;
        case kTagWidth: ReadFloat(value, record.imageWidth); break;
        case kTagHeight: ReadFloat(value, record.imageHeight); break;
        default: break; // "b", "i", "quad" and "a" carry nothing as attributes
        }
    }
}

// Keeps a stack of the open flags; a closing record must equal the newest one apart from
// kFormatClosing. "<b><i></b></i>" fails at "</b>" because italic is on top, while "<a>x</color>"
// passes because both names share the colour flag. Tags left open at the end fail too.
bool IsBalanced(const FormatChangeList& formats)
{
    dynamic_array<int32_t> open(kMemTempAlloc);
    for (const FormatChange& record : formats)
    {
        if (!record.IsClosing())
        {
            open.push_back(record.flags);
            continue;
        }
        if (open.empty() || open.back() != (record.flags & ~kFormatClosing))
            return false;
        open.pop_back();
    }
    return open.empty();
}

// The index of the first '<' at or after i, or length: most texts hold none, and a tag is rare
// between its characters, so eight units are compared at a time.
int32_t NextTagStart(const uint16_t* text, int32_t i, int32_t length)
{
#if defined(__SSE2__)
    const __m128i opening = _mm_set1_epi16('<');
    for (; i + 8 <= length; i += 8)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const int32_t found = _mm_movemask_epi8(_mm_cmpeq_epi16(units, opening));
        // The byte mask has two bits per unit, so the bit index is halved: a match in unit 3 sets
        // bits 6 and 7, the lowest is 6, and i + 3 is returned.
        if (found != 0)
            return i + __builtin_ctz(static_cast<uint32_t>(found)) / 2;
    }
#endif
    // Covers the last units, too few for a full load, or the whole search where SSE2 is not
    // available.
    while (i < length && text[i] != '<')
        ++i;
    return i;
}
} // namespace TextMarkupCpp

namespace TextRendering
{
using namespace TextMarkupCpp;

// The stack must already hold the base format. An opening record pushes a changed copy of the top,
// so a closing one only has to pop to bring the earlier values back.
void ApplyFormatChange(FormatStack& stack, const FormatChange& change)
{
    if (change.IsClosing())
    {
        // The base format is never popped, which keeps stack.back() valid for the next opening
        // record.
        if (stack.size() > 1)
            stack.pop_back();
        return;
    }
    TextFormat format = stack.back();
    // Styles add up, so bold inside italic gives both, while colour, size and material replace the
    // inherited value.
    format.style |= change.flags & kFormatStyleMask;
    if ((change.flags & kFormatColor) != 0)
        format.color = change.color;
    if ((change.flags & kFormatSize) != 0)
        format.size = change.size;
    if ((change.flags & kFormatMaterial) != 0)
        format.material = change.material;
    stack.push_back(format);
}

void ParseMarkup(const uint16_t* text, int32_t length, FormatChangeList& formats, LinkRangeList& links)
{
    formats.clear();
    links.clear();
    int32_t i = 0;
    while (i < length)
    {
        i = NextTagStart(text, i, length);
        if (i >= length)
            break;
        if (text[i] != '<' || i + 1 >= length)
        {
            ++i;
            continue;
        }
        const bool closing = text[i + 1] == '/';
        int32_t pos = closing ? i + 2 : i + 1;
        const int32_t kind = MatchTagName(text, length, pos, closing);
        if (kind == kTagNone)
        {
            ++i;
            continue;
        }

        FormatChange record;
        record.startIndex = i;
        record.flags = kTagFlags[kind];
        if (closing)
        {
            record.flags |= kFormatClosing;
            // Link ranges include both ends: "<a>x</a>" at 0 gives start 0 and end 7, the index of
            // the closing '>'.
            if (kind == kTagLink && !links.empty())
                links.back().end = pos;
        }
        else
        {
            switch (kind)
            {
            case kTagColor: record.color = ReadColor(ReadValue(text, length, pos, false)); break;
            case kTagSize: record.size = StringToInt(ReadValue(text, length, pos, false)); break;
            case kTagMaterial: record.material = StringToInt(ReadValue(text, length, pos, false)); break;
            case kTagQuad: ReadQuadAttributes(text, length, pos, record); break;
            case kTagLink:
                links.push_back(LinkRange{i, i});
                while (pos < length && text[pos] != '>')
                    ++pos;
                record.color = kLinkBlue;
                break;
            default: break;
            }
        }
        if (kind >= kTagX && kind <= kTagHeight)
            record.flags = kFormatClosing; // a tag no opening record can match: the markup is rejected
        // For a complete tag pos is on its '>', so "<b>" at index 0 has pos 2 and length 3.
        record.length = pos - i + 1;
        formats.push_back(record);
        // A quad closes itself through a twin of zero length at the same index. The copy is made
        // after the attributes were read, so its flags still match in IsBalanced. A written
        // "</quad>" finds nothing open and rejects the markup.
        if (kind == kTagQuad && !closing)
        {
            FormatChange twin = record;
            twin.flags |= kFormatClosing;
            twin.length = 0;
            formats.push_back(twin);
        }
        i = pos + 1;
    }
    if (!IsBalanced(formats))
    {
        formats.clear();
        links.clear();
    }
}

dynamic_array<Rectf> GetLinkRectangles(const Font& font, const Vector2f* caretPositions, const float* advances,
                                       int32_t characterCount, const LinkRangeList& links, MemLabelId label)
{
    dynamic_array<Rectf> rectangles(label);
    float lineHeight = font.m_LineSpacing;
    // A font size above kFontMaxSize brings the line height down in proportion; a size of zero
    // skips the division.
    if (font.m_FontSize != 0)
        lineHeight *= static_cast<float>(std::min(font.m_FontSize, kFontMaxSize)) / static_cast<float>(font.m_FontSize);
    lineHeight = std::floor(lineHeight + 0.5f);
    for (const LinkRange& link : links)
    {
        // The end is cut to the last character that has a caret and an advance. With no characters
        // last is -1 and the loop below does not run.
        const int32_t last = std::min(link.end, characterCount - 1);
        int32_t runStart = link.start;
        while (runStart >= 0 && runStart <= last)
        {
            const float y = caretPositions[runStart].y;
            // Binary search for the last index of the run: caret y only grows along the text.
            int32_t low = runStart, high = last;
            while (low < high)
            {
                // Rounding up keeps the search moving: low 4 and high 5 give 5, where rounding
                // down would give 4 and low = mid would repeat for ever.
                const int32_t mid = low + (high - low + 1) / 2;
                if (caretPositions[mid].y == y)
                    low = mid;
                else
                    high = mid - 1;
            }
            const float x = caretPositions[runStart].x;
            // A caret marks the left edge of its character, so the last advance is added: a run
            // from x 10 with its last caret at 40 and an advance of 8 is 38 wide.
            rectangles.push_back(Rectf(x, y, caretPositions[low].x - x + advances[low], lineHeight));
            runStart = low + 1;
        }
    }
    return rectangles;
}
} // namespace TextRendering
