/*
 * Turns a font file and a character list into one square texture of distance fields, with the
 * records needed to lay out text from it. BuildFontAtlas opens the face, renders each character
 * into a RenderedField of its own, has Pack place the fields in a square that doubles until they
 * fit, then copies their bytes in and works out the glyph boxes. The face has a single glyph slot,
 * so a glyph must be loaded, rendered and copied out before the next load overwrites it.
 */
#include "Tools/FontAssetBuilder/FontAtlasBuilder.h"

#include "Modules/TextRendering/FreeTypeFont.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdio>
#include <memory>

namespace FontAssetBuilder
{
namespace FontAtlasBuilderDetail
{
using namespace TextRendering;

// Lets a unique_ptr own the face, so every return from BuildFontAtlas closes it; unique_ptr does
// not call this for a null face.
struct FaceCloser
{
    void operator()(FontFace* face) const { CloseFontFace(face); }
};

// One character's record and its own copy of the rendered bytes, kept until the atlas side is
// known.
struct RenderedField
{
    AtlasGlyph glyph;
    std::vector<uint8_t> bytes;
    // The bitmap's left and top edges from the pen, in pixels.
    int32_t left = 0;
    int32_t top = 0;
};

// FreeType's distance-field renderer over the glyph in the face's slot, at the spread.
bool RenderDistanceField(FT_Face face, int32_t spread, RenderedField& out)
{
    // A glyph without outline (a space) has no field: an empty bitmap.
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points == 0)
        return true;
    // The spread is a property of the library's "sdf" renderer, not of the glyph, so it has to be
    // set before the render. FreeType reads it through a void pointer, hence the FT_Int.
    FT_Int value = spread;
    FT_Property_Set(face->glyph->library, "sdf", "spread", &value);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) != 0)
        return false;
    // This bitmap belongs to the glyph slot and lasts only until the next load, which is why the
    // bytes are copied out.
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.glyph.bitmapWidth = static_cast<int32_t>(bitmap.width);
    out.glyph.bitmapRows = static_cast<int32_t>(bitmap.rows);
    out.bytes.resize(static_cast<size_t>(bitmap.width) * bitmap.rows);
    // Copied row by row because the pitch may be wider than the row; the copy is tight, with
    // bitmapWidth bytes a row.
    for (uint32_t row = 0; row < bitmap.rows; ++row)
        std::copy_n(bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, bitmap.width,
                    out.bytes.begin() + static_cast<ptrdiff_t>(row) * bitmap.width);
    return true;
}

// Shelves, tallest first, one texel apart; false when the bitmaps do not fit the square.
bool Pack(std::vector<RenderedField>& fields, int32_t side)
{
    // Sorting pointers leaves the fields in character order, while the positions are still written
    // into the fields themselves.
    std::vector<RenderedField*> order;
    for (RenderedField& field : fields)
        order.push_back(&field);
    // Stable, so glyphs of equal height keep their order and the same request gives the same
    // layout.
    std::stable_sort(order.begin(), order.end(),
                     [](const RenderedField* a, const RenderedField* b) { return a->glyph.bitmapRows > b->glyph.bitmapRows; });
    int32_t x = 0;
    int32_t y = 0;
    int32_t shelf = 0;
    for (RenderedField* field : order)
    {
        AtlasGlyph& glyph = field->glyph;
        // A new shelf cannot help a glyph wider than the whole square.
        if (glyph.bitmapWidth > side)
            return false;
        // With side 64, a first glyph 40 wide and 20 high moves x to 41; a second one 30 wide
        // would end at 71, so it starts a new shelf at x 0, y 21.
        if (x + glyph.bitmapWidth > side)
        {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        if (y + glyph.bitmapRows > side)
            return false;
        glyph.bitmapX = x;
        glyph.bitmapY = y;
        x += glyph.bitmapWidth + 1;
        shelf = std::max(shelf, glyph.bitmapRows);
    }
    return true;
}
} // namespace FontAtlasBuilderDetail

using namespace FontAtlasBuilderDetail;

std::u32string Latin1Characters()
{
    std::u32string characters;
    // Stops before U+007F and resumes at U+00A0, leaving out the control codes between: 95 + 96 =
    // 191 characters.
    for (char32_t code = 0x20; code < 0x7F; ++code)
        characters.push_back(code);
    for (char32_t code = 0xA0; code <= 0xFF; ++code)
        characters.push_back(code);
    return characters;
}

bool BuildFontAtlas(const FontAtlasRequest& request, FontAtlas& atlas, std::string& error)
{
    // Cleared before the checks, so that the early failures below leave it empty whatever the
    // caller passed in.
    atlas = FontAtlas{};
    // 2 to 32 is the range of spreads FreeType's distance-field renderer accepts.
    if (request.pointSize <= 0.0f || request.pointSize > 1024.0f || request.spread < 2 || request.spread > 32)
    {
        error = Format("%s: point size %g or spread %d out of range", request.fontPath.c_str(), request.pointSize,
                       request.spread);
        return false;
    }
    if (InitFreeTypeLibrary() != 0)
    {
        error = Format("%s: FreeType could not start", request.fontPath.c_str());
        return false;
    }
    std::unique_ptr<FontFace, FaceCloser> face(OpenFontFaceFromFile(request.fontPath.c_str(), 0));
    FaceSizeMetrics size;
    // The null test must come first, since the other two calls dereference the face; the last one
    // also fills the size metrics used at the end.
    if (face == nullptr || !IsFontFaceScalable(*face) || !SetFontFacePointSize(*face, request.pointSize, size))
    {
        error = Format("%s: missing or not a font FreeType can read", request.fontPath.c_str());
        return false;
    }
    FT_Face native = GetFreeTypeFace(*face);

    std::vector<RenderedField> fields;
    std::vector<uint32_t> present;
    for (char32_t code : request.characters)
    {
        // A repeated character is skipped whether it was rendered or found missing, so it gets one
        // record or one warning.
        if (std::find(present.begin(), present.end(), code) != present.end() ||
            std::find(atlas.missing.begin(), atlas.missing.end(), code) != atlas.missing.end())
            continue;
        GlyphOutlineMetrics metrics;
        RenderedField field;
        // The order matters: the load puts the outline in the slot that the render then reads
        // through native, the same face. Any failure only drops this character.
        if (!FontFaceHasGlyph(*face, code) || !LoadFontGlyphUnhinted(*face, code, metrics) ||
            !RenderDistanceField(native, request.spread, field))
        {
            atlas.missing.push_back(code);
            WarningString(Format("%s has no glyph for U+%04X; it is left out of the font asset",
                                 request.fontPath.c_str(), static_cast<unsigned>(code)).c_str());
            continue;
        }
        field.glyph.code = code;
        field.glyph.width = metrics.width;
        field.glyph.height = metrics.height;
        field.glyph.xOffset = metrics.bearingX;
        field.glyph.yOffset = metrics.bearingY;
        field.glyph.xAdvance = metrics.advance;
        fields.push_back(std::move(field));
        present.push_back(code);
    }

    // A failed try leaves some positions set, but the next one assigns them all again. Doubling
    // from 64 keeps the side a power of two.
    int32_t side = 64;
    while (!Pack(fields, side))
        side *= 2;
    atlas.atlasWidth = side;
    atlas.atlasHeight = side;
    atlas.atlas.assign(static_cast<size_t>(side) * side, 0);
    for (RenderedField& field : fields)
    {
        AtlasGlyph& glyph = field.glyph;
        for (int32_t row = 0; row < glyph.bitmapRows; ++row)
            std::copy_n(field.bytes.begin() + static_cast<ptrdiff_t>(row) * glyph.bitmapWidth, glyph.bitmapWidth,
                        atlas.atlas.begin() + static_cast<ptrdiff_t>(glyph.bitmapY + row) * side + glyph.bitmapX);
        // The box inside its field: the spread, and the part of a texel the outline starts into.
        const bool hasField = glyph.bitmapWidth > 0;
        // With spread 8, xOffset 1.25 and left -7, the box starts 8.25 texels into the bitmap. For
        // y the subtraction is reversed because bearings point up and rows run down: top 29 less
        // yOffset 20.5 gives 8.5.
        glyph.x = static_cast<float>(glyph.bitmapX) + (hasField ? glyph.xOffset - static_cast<float>(field.left) : 0.0f);
        glyph.y = static_cast<float>(glyph.bitmapY) + (hasField ? static_cast<float>(field.top) - glyph.yOffset : 0.0f);
        atlas.glyphs.push_back(glyph);
    }
    std::sort(atlas.glyphs.begin(), atlas.glyphs.end(), [](const AtlasGlyph& a, const AtlasGlyph& b) { return a.code < b.code; });

    // Both orders of a pair are asked for, as their kerning can differ. Time grows with the square
    // of the set: 191 characters make 36,481 lookups.
    for (uint32_t first : present)
        for (uint32_t second : present)
            if (const float amount = GetFontFaceKerning(*face, first, second); amount != 0.0f)
                atlas.kerning.push_back(AtlasKerningPair{first, second, amount});

    const char* family = GetFontFaceFamilyName(*face);
    atlas.familyName = family != nullptr ? family : "";
    atlas.pointSize = request.pointSize;
    atlas.spread = request.spread;
    atlas.ascender = size.ascender;
    atlas.descender = size.descender;
    atlas.lineHeight = size.lineHeight;
    GlyphOutlineMetrics capital;
    // H need not be in the requested set, so it is loaded here, once no field needs the slot any
    // more. If the load fails, capHeight stays 0.
    if (LoadFontGlyphUnhinted(*face, U'H', capital))
        atlas.capHeight = capital.bearingY;
    atlas.superscriptOffset = size.superscriptOffset;
    atlas.subscriptOffset = size.subscriptOffset;
    atlas.subSize = size.subSize;
    atlas.underlineOffset = size.underlinePosition;
    atlas.underlineThickness = size.underlineThickness;
    atlas.strikethroughOffset = size.strikeoutPosition;
    atlas.strikethroughThickness = size.strikeoutThickness;
    return true;
}
} // namespace FontAssetBuilder
