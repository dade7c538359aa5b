/*
 * Wraps one FreeType library whose memory comes from the engine's allocator, and hands out faces
 * that stay bound to it. The library must be initialised before a face can be opened, and
 * FreeConversionBitmap has to run before the library is destroyed for the bitmap's memory to be
 * released through it. Rendering, metrics and point size calls all change the size held by the
 * same face, so the ones that do not render mark the remembered rendering height as unknown.
 * Rendered pixels stay in FreeType's glyph slot or in the one shared conversion bitmap, and
 * callers get a pointer into them.
 */
#include "Modules/TextRendering/FreeTypeFont.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TextRendering
{
struct FontFace
{
    FT_Face face = nullptr;
    dynamic_array<uint8_t> bytes{kMemFont}; // what a face opened from memory reads from
    // The character height the face was last set to by a rendering (26.6 points at 72 dpi), -1 when
    // another size was set since: a repeated size is not requested again (FreeType works out the
    // size's metrics anew on every request).
    FT_F26Dot6 renderedHeight = -1;
};
} // namespace TextRendering

namespace FreeTypeFontCpp
{
using namespace TextRendering;

// Null until initialisation has fully succeeded; the other functions use it as the test for a
// usable library.
FT_Library s_Library = nullptr;
// FT_Done_Library does not free the memory record it was given, so the pointer is kept for
// DoneFreeTypeLibrary.
FT_Memory s_Memory = nullptr;
// Reused by successive conversions, which is why a converted glyph lasts only until the next one.
FT_Bitmap s_ConversionBitmap;
bool s_ConversionBitmapReady = false;

// May return null, which FreeType turns into an out-of-memory error for the call in progress.
void* Allocate(FT_Memory, long size)
{
    return AllocateWithLabelAndOptions(static_cast<size_t>(size), 16, kMemFont, kAllocateMayFail, __FILE__, __LINE__);
}

void Free(FT_Memory, void* block)
{
    FreeWithLabel(block, kMemFont);
}

void* Reallocate(FT_Memory, long, long newSize, void* block)
{
    return ReallocateWithLabel(block, static_cast<size_t>(newSize), 16, kMemFont, kAllocateMayFail, __FILE__,
                               __LINE__);
}

// FreeType keeps italic in bit 0 and bold in bit 1; the engine the other way round.
int32_t EngineStyleOf(FT_Long styleFlags)
{
    const int32_t flags = static_cast<int32_t>(styleFlags);
    // Swaps the two low bits: 1 (italic) gives 2 + 0 = 2, 2 (bold) gives 0 + 1 = 1, and 3 gives 2
    // + 1 = 3. Higher flag bits drop out.
    return ((flags * 2) % 4) + ((flags / 2) % 2);
}

FontFace* Adopt(FT_Face face, FontFace* holder)
{
    holder->face = face;
    return holder;
}
} // namespace FreeTypeFontCpp

namespace TextRendering
{
using namespace FreeTypeFontCpp;

int32_t InitFreeTypeLibrary()
{
    if (s_Library != nullptr)
        return 0;
    FT_Memory memory = static_cast<FT_Memory>(
        AllocateWithLabelAndOptions(sizeof(FT_MemoryRec_), 16, kMemFont, kAllocateMayFail, __FILE__, __LINE__));
    QUARN_FAIL_RETURN_IF(memory == nullptr, 7, "FT_Init_FreeType: cannot allocate memory manager");
    memory->user = nullptr;
    // The hooks must be in place before FT_New_Library, which already allocates through them.
    memory->alloc = &Allocate;
    memory->free = &Free;
    memory->realloc = &Reallocate;
    FT_Library library = nullptr;
    const FT_Error error = FT_New_Library(memory, &library);
    if (error != 0)
    {
        FreeWithLabel(memory, kMemFont);
        return error;
    }
    // A library made with FT_New_Library has no modules, so without this call it would have no
    // font drivers or rasterisers.
    FT_Add_Default_Modules(library);
    s_Library = library;
    s_Memory = memory;
    return 0;
}

void DoneFreeTypeLibrary()
{
    if (s_Library == nullptr)
        return;
    // The library releases its memory through the record's hooks, so the record is freed after it.
    FT_Done_Library(s_Library);
    FreeWithLabel(s_Memory, kMemFont);
    s_Library = nullptr;
    s_Memory = nullptr;
}

bool IsFreeTypeLibraryReady()
{
    return s_Library != nullptr;
}

void FreeConversionBitmap()
{
    if (!s_ConversionBitmapReady)
        return;
    // The bitmap's memory belongs to the library's allocator, so it can be released only while the
    // library exists.
    if (s_Library != nullptr)
        FT_Bitmap_Done(s_Library, &s_ConversionBitmap);
    s_ConversionBitmapReady = false;
}

int32_t RenderingModeToLoadFlags(int32_t mode)
{
    QUARN_FAIL_RETURN_IF(mode < 0 || mode > 3, FT_LOAD_NO_HINTING, "Unknown font rendering mode.");
    // The flags also carry the render target: RenderFontGlyph reads it back to choose between
    // monochrome and grey rasterising.
    static const int32_t kLoadFlags[4] = {FT_LOAD_NO_HINTING, FT_LOAD_DEFAULT, FT_LOAD_TARGET_MONO, FT_LOAD_NO_HINTING};
    return kLoadFlags[mode];
}

FontFace* OpenFontFaceFromFile(const char* path, int32_t faceIndex)
{
    if (s_Library == nullptr)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(s_Library, path, faceIndex, &face) != 0)
        return nullptr;
    return Adopt(face, QUARN_NEW(FontFace, kMemFont));
}

FontFace* OpenFontFaceFromMemory(const uint8_t* data, size_t size, int32_t faceIndex)
{
    if (s_Library == nullptr || data == nullptr || size == 0)
        return nullptr;
    FontFace* holder = QUARN_NEW(FontFace, kMemFont);
    // FreeType reads from this buffer for as long as the face is open and makes no copy, so the
    // bytes live in the holder and are put there before the face is opened.
    holder->bytes.assign(data, data + size);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(s_Library, holder->bytes.data(), static_cast<FT_Long>(size), faceIndex, &face) != 0)
    {
        QUARN_DELETE(holder, kMemFont);
        return nullptr;
    }
    return Adopt(face, holder);
}

void CloseFontFace(FontFace* face)
{
    if (face == nullptr)
        return;
    // Destroying the library destroys its faces too, so after that only the holder remains to be
    // deleted. The face goes before the holder, whose bytes it may still be reading.
    if (face->face != nullptr && s_Library != nullptr)
        FT_Done_Face(face->face);
    QUARN_DELETE(face, kMemFont);
}

int32_t GetFontFaceCount(const FontFace& face)
{
    return static_cast<int32_t>(face.face->num_faces);
}

const char* GetFontFaceFamilyName(const FontFace& face)
{
    return face.face->family_name;
}

bool IsFontFaceScalable(const FontFace& face)
{
    return FT_IS_SCALABLE(face.face);
}

int32_t GetFontFaceStyle(const FontFace& face)
{
    return EngineStyleOf(face.face->style_flags);
}

bool FontFaceHasGlyph(const FontFace& face, uint32_t code)
{
    // Index 0 is the missing-glyph slot, so it counts as not having the character.
    return FT_Get_Char_Index(face.face, code) != 0;
}

void GetFontFaceMetricsAtSize(FontFace& face, int32_t pixelSize, float& ascent, float& lineSpacing)
{
    FT_Face f = face.face;
    // The size set below would otherwise go unnoticed by RenderFontGlyph, which skips setting a
    // height it believes is current.
    face.renderedHeight = -1;
    FT_Set_Pixel_Sizes(f, static_cast<FT_UInt>(std::max(pixelSize, 0)), 0);
    // Faces without an outline em report 0 units, and 1 avoids a division by zero.
    const float unitsPerEm = f->units_per_EM != 0 ? static_cast<float>(f->units_per_EM) : 1.0f;
    const float pixelsPerEm = static_cast<float>(f->size != nullptr ? f->size->metrics.y_ppem : 0);
    // Design units are scaled directly: with 1000 units per em at 20 pixels, an ascender of 800
    // gives 16 and a height of 1200 gives 24.
    ascent = static_cast<float>(f->ascender) * pixelsPerEm / unitsPerEm;
    lineSpacing = static_cast<float>(f->height) * pixelsPerEm / unitsPerEm;
}

// The steps depend on their order: transform and size take effect when the glyph is loaded,
// emboldening needs the finished bitmap, and conversion to 8 bits comes last because it may move
// the pixels to the shared bitmap.
bool RenderFontGlyph(FontFace& face, uint32_t code, int32_t size, float pixelScale, int32_t style,
                     int32_t renderingMode, RenderedGlyph& out)
{
    FT_Face f = face.face;
    const int32_t faceStyle = EngineStyleOf(f->style_flags);
    FT_Matrix matrix;
    matrix.xx = 0x10000;
    matrix.xy = 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    // Sheared only when the face is not italic already. A point 20 pixels above the baseline moves
    // 5 pixels to the right.
    if ((style & kFontStyleItalic) != 0 && (faceStyle & kFontStyleItalic) == 0)
        matrix.xy = 0x4000; // a shear of 0.25 in 16.16
    // The transform stays on the face, so it is set for upright glyphs as well; otherwise an
    // earlier italic rendering would slant them.
    FT_Set_Transform(f, &matrix, nullptr);
    const double points = static_cast<double>(size) * pixelScale * 64.0;
    // Sizes are capped at 500 before they reach here; a huge pixel scale would overflow 26.6.
    const FT_F26Dot6 height = static_cast<FT_F26Dot6>(std::clamp(std::trunc(points), 0.0, 2147483647.0));
    if (face.renderedHeight != height)
    {
        // Cleared first so that a failed size change does not leave the old height looking
        // current.
        face.renderedHeight = -1;
        if (FT_Set_Char_Size(f, 0, height, 72, 72) != 0)
            return false;
        face.renderedHeight = height;
    }
    const FT_UInt glyph = FT_Get_Char_Index(f, code);
    if (glyph == 0)
        return false;
    const int32_t loadFlags = RenderingModeToLoadFlags(renderingMode);
    if (FT_Load_Glyph(f, glyph, loadFlags) != 0)
        return false;
    FT_GlyphSlot slot = f->glyph;
    // An embedded bitmap strike arrives ready made; only outlines need rasterising.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_LOAD_TARGET_MODE(loadFlags) == FT_RENDER_MODE_MONO ? FT_RENDER_MODE_MONO
                                                                                      : FT_RENDER_MODE_NORMAL) != 0)
        return false;
    float emboldening = 0.0f;
    if ((style & kFontStyleBold) != 0 && (faceStyle & kFontStyleBold) == 0)
    {
        // Size 110 at scale 1 gives 2 pixels, a strength of 128 in 26.6. Size 16 would give about
        // 0.29 and is raised to 1 pixel, a strength of 64.
        emboldening = std::max(static_cast<float>(size) * pixelScale / 55.0f, 1.0f);
        const FT_Pos strength = static_cast<FT_Pos>(emboldening * 64.0f);
        FT_Bitmap_Embolden(s_Library, &slot->bitmap, strength, strength);
    }
    FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!s_ConversionBitmapReady)
        {
            FT_Bitmap_Init(&s_ConversionBitmap);
            s_ConversionBitmapReady = true;
        }
        // Conversion yields one byte per pixel, with rows padded to a multiple of 4 bytes.
        if (FT_Bitmap_Convert(s_Library, bitmap, &s_ConversionBitmap, 4) != 0)
            return false;
        bitmap = &s_ConversionBitmap;
        if (bitmap->num_grays != 256 && bitmap->num_grays > 1)
        {
            // Converted pixels hold grey levels, not coverage. Monochrome has 2 levels, so the
            // factor is 255 and 1 becomes 255; with 4 levels the factor is 85 and 3 becomes 255.
            const float factor = (1.0f / static_cast<float>(bitmap->num_grays - 1)) * 255.0f;
            // Only the pixels: the bytes past the width of a row are alignment, left from earlier glyphs.
            for (uint32_t row = 0; row < bitmap->rows; ++row)
            {
                uint8_t* pixels = bitmap->buffer + static_cast<size_t>(row) * static_cast<size_t>(bitmap->pitch);
                for (uint32_t i = 0; i < bitmap->width; ++i)
                    pixels[i] = static_cast<uint8_t>(factor * static_cast<float>(pixels[i]));
            }
        }
    }
    // No copy is made: the buffer belongs to the glyph slot or the conversion bitmap, so the
    // caller must use it before the next glyph is loaded or converted.
    out.buffer = bitmap->buffer;
    out.width = bitmap->width;
    out.rows = bitmap->rows;
    out.pitch = bitmap->pitch;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.advance = static_cast<float>(slot->advance.x) / 64.0f;
    out.emboldening = emboldening;
    return true;
}

bool SetFontFacePointSize(FontFace& face, float pointSize, FaceSizeMetrics& out)
{
    FT_Face f = face.face;
    // This size replaces the one set by rendering, so the next RenderFontGlyph has to request its
    // own again.
    face.renderedHeight = -1;
    if (FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(pointSize * 64.0f), 72, 72) != 0)
        return false;
    const FT_Size_Metrics& metrics = f->size->metrics;
    out.ascender = static_cast<float>(metrics.ascender) / 64.0f;
    out.descender = static_cast<float>(metrics.descender) / 64.0f;
    out.lineHeight = static_cast<float>(metrics.height) / 64.0f;
    const float unitsPerEm = f->units_per_EM != 0 ? static_cast<float>(f->units_per_EM) : 1.0f;
    // At 72 dpi a point is a pixel, so this turns design units into pixels: 50 points over 1000
    // units gives 0.05, and an underline position of -100 becomes -5.
    const float scale = pointSize / unitsPerEm;
    out.underlinePosition = static_cast<float>(f->underline_position) * scale;
    out.underlineThickness = static_cast<float>(f->underline_thickness) * scale;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    // FreeType marks a face without a usable OS/2 table with version 0xFFFF, so a non-null pointer
    // alone is not enough. Without the table the script and strikeout fields are not written and
    // keep the caller's values.
    out.hasOS2 = os2 != nullptr && os2->version != 0xFFFF;
    if (out.hasOS2)
    {
        out.strikeoutPosition = static_cast<float>(os2->yStrikeoutPosition) * scale;
        out.strikeoutThickness = static_cast<float>(os2->yStrikeoutSize) * scale;
        out.superscriptOffset = static_cast<float>(os2->ySuperscriptYOffset) * scale;
        // Stored as a distance below the baseline.
        out.subscriptOffset = -static_cast<float>(os2->ySubscriptYOffset) * scale;
        // Left as a ratio, independent of the point size: 600 of 1000 units gives 0.6.
        out.subSize = static_cast<float>(os2->ySubscriptYSize) / unitsPerEm;
    }
    return true;
}

bool LoadFontGlyphUnhinted(FontFace& face, uint32_t code, GlyphOutlineMetrics& out)
{
    FT_Face f = face.face;
    const FT_UInt index = FT_Get_Char_Index(f, code);
    // Embedded bitmaps are ruled out so that the metrics come from the outline. The load replaces
    // whatever glyph the slot held.
    if (index == 0 || FT_Load_Glyph(f, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    const FT_Glyph_Metrics& metrics = f->glyph->metrics;
    out.width = static_cast<float>(metrics.width) / 64.0f;
    out.height = static_cast<float>(metrics.height) / 64.0f;
    out.bearingX = static_cast<float>(metrics.horiBearingX) / 64.0f;
    out.bearingY = static_cast<float>(metrics.horiBearingY) / 64.0f;
    out.advance = static_cast<float>(metrics.horiAdvance) / 64.0f;
    return true;
}

float GetFontFaceKerning(FontFace& face, uint32_t left, uint32_t right)
{
    FT_Face f = face.face;
    if (!FT_HAS_KERNING(f))
        return 0.0f;
    FT_Vector kerning{};
    // The pair is looked up by glyph index, not by character. Unfitted values are scaled to the
    // current size but not rounded to whole pixels, so fractions survive the division by 64.
    if (FT_Get_Kerning(f, FT_Get_Char_Index(f, left), FT_Get_Char_Index(f, right), FT_KERNING_UNFITTED, &kerning) != 0)
        return 0.0f;
    return static_cast<float>(kerning.x) / 64.0f;
}

FT_FaceRec_* GetFreeTypeFace(FontFace& face)
{
    return face.face;
}
} // namespace TextRendering
