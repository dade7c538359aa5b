#pragma once
// The font asset builder's first half: for a font file, a point size, a character set and a spread, the
// glyphs loaded unhinted at that size through the engine's FreeType layer, each rendered with FreeType's
// own distance-field renderer at the spread, packed into a power-of-two atlas (rows from the top) with
// the spread around every glyph box, the face's metrics, the glyph records in atlas texels and the
// non-zero kerning of every pair of the set. A tool: main thread, never linked into the player.
#include <cstdint>
#include <string>
#include <vector>

namespace FontAssetBuilder
{
struct FontAtlasRequest
{
    std::string fontPath;
    float pointSize = 0.0f;
    std::u32string characters;
    int32_t spread = 0;
};

struct AtlasGlyph
{
    uint32_t code = 0;
    // The glyph box's top-left corner in the atlas (y down from the top) and its size, with the bearings
    // and advance, all in texels at the point size.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    float xAdvance = 0.0f;
    // Where the distance-field bitmap (the box and the spread around it) lies in the atlas.
    int32_t bitmapX = 0;
    int32_t bitmapY = 0;
    int32_t bitmapWidth = 0;
    int32_t bitmapRows = 0;
};

struct AtlasKerningPair
{
    uint32_t first = 0;
    uint32_t second = 0;
    float xAdvance = 0.0f;
};

struct FontAtlas
{
    std::string familyName;
    float pointSize = 0.0f;
    int32_t spread = 0;
    float ascender = 0.0f;
    float descender = 0.0f;
    float lineHeight = 0.0f;
    float capHeight = 0.0f;
    float superscriptOffset = 0.0f;
    float subscriptOffset = 0.0f;
    float subSize = 0.0f;
    float underlineOffset = 0.0f;
    float underlineThickness = 0.0f;
    float strikethroughOffset = 0.0f;
    float strikethroughThickness = 0.0f;
    int32_t atlasWidth = 0;
    int32_t atlasHeight = 0;
    // Alpha bytes, atlasWidth a row, the first row at the top.
    std::vector<uint8_t> atlas;
    std::vector<AtlasGlyph> glyphs;
    std::vector<AtlasKerningPair> kerning;
    // Characters of the set the face lacks, each once, in set order; left out of the atlas.
    std::vector<uint32_t> missing;
};

// False with the error naming the file when it is missing or FreeType cannot read it, or when the size
// or spread is out of range; the atlas is then left empty.
bool BuildFontAtlas(const FontAtlasRequest& request, FontAtlas& atlas, std::string& error);
// The Latin-1 set the sample's font is built with: printable ASCII and U+00A0..U+00FF.
std::u32string Latin1Characters();
} // namespace FontAssetBuilder
