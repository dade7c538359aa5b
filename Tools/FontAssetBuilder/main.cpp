// quarn-font-asset-builder <font file> <point size> <spread> <output stem>: builds a distance-field
// atlas of the Latin-1 set from the font and writes "<stem>.pgm" (the atlas, rows from the top) and
// "<stem>.txt" (face metrics, glyph records, kerning pairs). A missing or unreadable font file stops it
// with status 1 and a message naming the file, writing nothing.
#include "Runtime/LogSink/Format.h"
#include "Tools/FontAssetBuilder/FontAtlasBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
bool WriteAtlas(const FontAssetBuilder::FontAtlas& atlas, const std::string& stem)
{
    std::ofstream image(stem + ".pgm", std::ios::binary);
    image << "P5\n" << atlas.atlasWidth << " " << atlas.atlasHeight << "\n255\n";
    image.write(reinterpret_cast<const char*>(atlas.atlas.data()), static_cast<std::streamsize>(atlas.atlas.size()));
    std::ofstream text(stem + ".txt");
    text << "face " << atlas.familyName << "\npointSize " << atlas.pointSize << "\nspread " << atlas.spread
         << "\nascender " << atlas.ascender << "\ndescender " << atlas.descender << "\nlineHeight " << atlas.lineHeight
         << "\ncapHeight " << atlas.capHeight << "\natlas " << atlas.atlasWidth << " " << atlas.atlasHeight << "\n";
    for (const FontAssetBuilder::AtlasGlyph& glyph : atlas.glyphs)
        text << "glyph " << glyph.code << " " << glyph.x << " " << glyph.y << " " << glyph.width << " " << glyph.height
             << " " << glyph.xOffset << " " << glyph.yOffset << " " << glyph.xAdvance << "\n";
    for (const FontAssetBuilder::AtlasKerningPair& pair : atlas.kerning)
        text << "kerning " << pair.first << " " << pair.second << " " << pair.xAdvance << "\n";
    return static_cast<bool>(image) && static_cast<bool>(text);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: %s <font file> <point size> <spread> <output stem>\n", argv[0]);
        return 2;
    }
    FontAssetBuilder::FontAtlasRequest request;
    request.fontPath = argv[1];
    request.pointSize = std::strtof(argv[2], nullptr);
    request.spread = std::atoi(argv[3]);
    request.characters = FontAssetBuilder::Latin1Characters();
    FontAssetBuilder::FontAtlas atlas;
    std::string error;
    if (!FontAssetBuilder::BuildFontAtlas(request, atlas, error))
    {
        std::fprintf(stderr, "quarn-font-asset-builder: %s\n", error.c_str());
        return 1;
    }
    if (!WriteAtlas(atlas, argv[4]))
    {
        std::fprintf(stderr, "quarn-font-asset-builder: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
