/*
 * Checks a rendered frame of text against a reference drawn with FreeType. Reference::Cover
 * rasterises the glyphs into one map of coverage and marks their boxes in a second, and Compare
 * uses both maps to decide which frame pixels must show the label's colour and which must show
 * what lies behind. Pixels near an outline inside a box are left out, since their colour may be a
 * blend. Glyph positions have y up, while the maps and the frame count rows from the top.
 */
#include "Classes/Tests/GlyphCoverage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace GlyphCoverage
{
// Outside the map reads as uncovered, so Compare can ask for the neighbours of a border pixel
// without a check.
uint8_t PixelMap::At(int32_t x, int32_t y) const
{
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : values[static_cast<size_t>(y) * width + x];
}

// Keeps the larger value, so where two glyph bitmaps overlap the empty part of one cannot erase
// the other. Writes outside the map are dropped.
void PixelMap::Raise(int32_t x, int32_t y, uint8_t value)
{
    if (x >= 0 && y >= 0 && x < width && y < height)
    {
        uint8_t& v = values[static_cast<size_t>(y) * width + x];
        v = std::max(v, value);
    }
}

Reference::Reference(const char* fontFile)
{
    FT_Init_FreeType(&m_Library);
    FT_New_Face(m_Library, fontFile, 0, &m_Face);
}

Reference::~Reference()
{
    // The face belongs to the library, so it goes first.
    FT_Done_Face(m_Face);
    FT_Done_FreeType(m_Library);
}

void Reference::Cover(PixelMap& coverage, PixelMap& boxes, const std::vector<ScreenGlyph>& glyphs) const
{
    for (const ScreenGlyph& glyph : glyphs)
    {
        // Sizes are in 64ths: 12.5 pixels become 800. At 72 dpi a point is one pixel, and the
        // width of 0 means the same as the height.
        FT_Set_Char_Size(m_Face, 0, static_cast<FT_F26Dot6>(std::lround(glyph.pixelSize * 64.0f)), 72, 72);
        // The pen in 26.6, y up as FreeType's: the whole pixels go to the bitmap's place, the rest to
        // the outline.
        const long penX = std::lround(glyph.penX * 64.0f);
        const long penUp = std::lround(glyph.penY * 64.0f);
        // A pen at 10.25 is 656, whole pixel 10 and rest 16. At -0.25 it is -16, giving pixel -1
        // and rest 48, so the rest is never negative.
        FT_Vector delta{penX & 63, penUp & 63};
        FT_Set_Transform(m_Face, nullptr, &delta);
        if (FT_Load_Char(m_Face, glyph.character, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
            continue;
        const FT_GlyphSlot slot = m_Face->glyph;
        const int32_t left = static_cast<int32_t>(penX >> 6) + slot->bitmap_left;
        const int32_t topUp = static_cast<int32_t>(penUp >> 6) + slot->bitmap_top;
        // Bitmap rows run downwards from topUp: in a map 100 high, a top at 30 puts the first row
        // at 70. The pitch is the distance between rows, which may exceed the width.
        for (uint32_t row = 0; row < slot->bitmap.rows; ++row)
            for (uint32_t column = 0; column < slot->bitmap.width; ++column)
                coverage.Raise(left + static_cast<int32_t>(column), coverage.height - topUp + static_cast<int32_t>(row),
                               slot->bitmap.buffer[row * static_cast<uint32_t>(slot->bitmap.pitch) + column]);
        // Rounded outwards and widened by kEdge on each side; with y up, the glyph's top gives the
        // smaller row.
        for (int32_t y = static_cast<int32_t>(std::floor(boxes.height - glyph.top)) - kEdge;
             y < static_cast<int32_t>(std::ceil(boxes.height - glyph.bottom)) + kEdge; ++y)
            for (int32_t x = static_cast<int32_t>(std::floor(glyph.left)) - kEdge;
                 x < static_cast<int32_t>(std::ceil(glyph.right)) + kEdge; ++x)
                boxes.Raise(x, y, 1);
    }
    // The face keeps its transform, so the last glyph's offset would otherwise carry over to a
    // later load.
    FT_Set_Transform(m_Face, nullptr, nullptr);
}

namespace
{
bool Near(const uint8_t* pixel, const int (&colour)[3])
{
    // Compares the first three channels; a fourth is ignored.
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - colour[c]) > kChannelTolerance)
            return false;
    return true;
}
} // namespace

Counts Compare(const Frame& frame, const PixelMap& coverage, const PixelMap& boxes, const int (&face)[3],
               const int (&behind)[3], const int (&behindElse)[3], const std::string& name)
{
    // Starts inverted, so the first marked pixel sets all four; right and bottom are exclusive.
    // With no box in a frame 100 high, the rows below would run from 96 to 4, so nothing is
    // compared.
    int32_t left = frame.width, top = frame.height, right = 0, bottom = 0;
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x)
            if (boxes.At(x, y) != 0)
            {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    Counts counts;
    // Four pixels more on each side, clipped to the frame, so stray drawing around the text is
    // caught too.
    for (int32_t y = std::max(top - 4, 0); y < std::min(bottom + 4, frame.height); ++y)
        for (int32_t x = std::max(left - 4, 0); x < std::min(right + 4, frame.width); ++x)
        {
            const uint8_t* pixel = &frame.pixels[(static_cast<size_t>(y) * frame.width + x) * frame.channels];
            // Empty, its four neighbours at most half covered: inside a glyph's box but a pixel or more
            // from its outline, where the box shows nothing of its own.
            const bool empty = coverage.At(x, y) == 0 && coverage.At(x - 1, y) < 128 && coverage.At(x + 1, y) < 128 &&
                               coverage.At(x, y - 1) < 128 && coverage.At(x, y + 1) < 128;
            if (boxes.At(x, y) == 0 || empty)
            {
                ++counts.behindCompared;
                // Either of the two background colours will do, whichever the pixel lies over.
                counts.behindOff += Near(pixel, behind) || Near(pixel, behindElse) ? 0 : 1;
                continue;
            }
            // Fully covered, its four neighbours at least half: the outline lies a pixel or more from
            // the pixel's centre along both axes.
            const bool inside = coverage.At(x, y) == 255 && coverage.At(x - 1, y) >= 128 && coverage.At(x + 1, y) >= 128 &&
                                coverage.At(x, y - 1) >= 128 && coverage.At(x, y + 1) >= 128;
            if (!inside)
                continue;
            ++counts.faceCompared;
            if (!Near(pixel, face))
            {
                ++counts.faceOff;
                fprintf(stderr, "\"%s\" at (%d, %d): %d %d %d, not the label colour\n", name.c_str(), x, y, pixel[0],
                        pixel[1], pixel[2]);
            }
        }
    fprintf(stderr, "\"%s\": %d glyph pixels compared, %d off; %d pixels around compared, %d off\n", name.c_str(),
            counts.faceCompared, counts.faceOff, counts.behindCompared, counts.behindOff);
    // No pixels off can also mean that none were compared, so a caller needs the compared counts
    // as well.
    return counts;
}
} // namespace GlyphCoverage
