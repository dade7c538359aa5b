#pragma once
// What the player's label tests compare a drawn frame with: FreeType's own coverage of a label's
// glyphs at their on-screen size and pen positions (unhinted, as the atlases are made), and the
// screen boxes of their quads. In the frame, the label's colour must stand at pixels FreeType covers
// fully a pixel or more from an outline, and the colour behind it at pixels around the glyphs that no
// widened glyph box reaches and at pixels of the boxes FreeType leaves empty away from the outlines.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

namespace GlyphCoverage
{
// One glyph on the screen, in pixels from the bottom left corner, y up: its pen on the baseline, the
// size of its em and its quad.
struct ScreenGlyph
{
    uint32_t character = 0;
    float penX = 0.0f;
    float penY = 0.0f;
    float pixelSize = 0.0f;
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
};

// One value a pixel of the frame, top row first.
struct PixelMap
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> values;

    PixelMap(int32_t w, int32_t h) : width(w), height(h), values(static_cast<size_t>(w) * static_cast<size_t>(h)) {}
    uint8_t At(int32_t x, int32_t y) const;
    void Raise(int32_t x, int32_t y, uint8_t value);
};

// Pixels kept from the glyph boxes.
constexpr int32_t kEdge = 1;
// A channel's allowed difference.
constexpr int kChannelTolerance = 2;

class Reference
{
public:
    explicit Reference(const char* fontFile);
    ~Reference();
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    bool Ready() const { return m_Face != nullptr; }
    // FreeType's coverage of the glyphs into coverage, their quads widened to whole pixels and by the
    // edge into boxes.
    void Cover(PixelMap& coverage, PixelMap& boxes, const std::vector<ScreenGlyph>& glyphs) const;

private:
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};

// A drawn frame: `channels` bytes a pixel (3 or 4), top row first.
struct Frame
{
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 4;
};

struct Counts
{
    int faceCompared = 0;
    int faceOff = 0;
    int behindCompared = 0;
    int behindOff = 0;
};

// The frame against the coverage around the glyphs (their boxes' bounds widened by four pixels): the
// face colour where covered fully, either colour behind where nothing is; a face pixel off is named on
// the error stream, and the counts after the name.
Counts Compare(const Frame& frame, const PixelMap& coverage, const PixelMap& boxes, const int (&face)[3],
               const int (&behind)[3], const int (&behindElse)[3], const std::string& name);
} // namespace GlyphCoverage
