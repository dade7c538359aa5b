#pragma once
// The engine's one FreeType layer for fonts: the process's library over engine memory (font label),
// faces opened from a file or from bytes, their names, styles and metrics, glyph rendering into 8-bit
// coverage with synthetic bold and italic. FreeType's own types stay in FreeTypeFont.cpp; callers see
// the opaque FontFace.
//
// Threads: main thread.
#include "Modules/TextRendering/Public/FontTypes.h"

#include <cstddef>
#include <cstdint>

struct FT_FaceRec_;

namespace TextRendering
{
struct FontFace;

// Creates the process's library (engine memory hooks); a FreeType error code, 0 on success. A
// failure to allocate the memory record reports "FT_Init_FreeType: cannot allocate memory manager"
// and gives 7.
int32_t InitFreeTypeLibrary();
// Destroys the library and frees its memory record; nothing without one.
void DoneFreeTypeLibrary();
bool IsFreeTypeLibraryReady();
// Frees the shared bitmap that non-grey glyphs are converted into (when it was made).
void FreeConversionBitmap();

// FreeType load flags of a rendering mode: 0 and 3 no hinting, 1 default, 2 monochrome target; any
// other mode reports "Unknown font rendering mode." and gives no hinting.
int32_t RenderingModeToLoadFlags(int32_t mode);

// Null when the library is missing or FreeType cannot open the face. A face from bytes keeps its own
// copy of them, so the caller's buffer may go.
FontFace* OpenFontFaceFromFile(const char* path, int32_t faceIndex);
FontFace* OpenFontFaceFromMemory(const uint8_t* data, size_t size, int32_t faceIndex);
void CloseFontFace(FontFace* face);

int32_t GetFontFaceCount(const FontFace& face);
// Null when the face names no family.
const char* GetFontFaceFamilyName(const FontFace& face);
bool IsFontFaceScalable(const FontFace& face);
// The face's style flags as engine style bits (bit 0 bold, bit 1 italic).
int32_t GetFontFaceStyle(const FontFace& face);
bool FontFaceHasGlyph(const FontFace& face, uint32_t code);
// Ascender and height times pixels per em over units per em at the pixel size.
void GetFontFaceMetricsAtSize(FontFace& face, int32_t pixelSize, float& ascent, float& lineSpacing);

// One rendered glyph: the coverage bytes (valid until the next rendering on any face), its placement
// in pixels of the rendering and its advance.
struct RenderedGlyph
{
    const uint8_t* buffer = nullptr;
    uint32_t width = 0;
    uint32_t rows = 0;
    int32_t pitch = 0;
    int32_t left = 0;
    int32_t top = 0;
    float advance = 0.0f;   // pixels
    float emboldening = 0.0f; // the synthetic bold strength applied, 0 without
};

// Renders the code at size x pixelScale (26.6 points at 72 dpi) with the rendering mode's load flags;
// synthetic italic shears by 0.25 when italic is asked of a face without it, synthetic bold
// emboldens by max(size x pixelScale / 55, 1) pixels. False without a glyph or on a FreeType error.
bool RenderFontGlyph(FontFace& face, uint32_t code, int32_t size, float pixelScale, int32_t style,
                     int32_t renderingMode, RenderedGlyph& out);
// The size metrics of a face set to a point size at 72 dpi (one point a pixel), in pixels, descender
// negative below the baseline; the OS/2 script values (scaled to pixels, subSize a share of the em)
// are 0 without the table.
struct FaceSizeMetrics
{
    float ascender = 0.0f;
    float descender = 0.0f;
    float lineHeight = 0.0f;
    float underlinePosition = 0.0f;
    float underlineThickness = 0.0f;
    float strikeoutPosition = 0.0f;
    float strikeoutThickness = 0.0f;
    float superscriptOffset = 0.0f;
    float subscriptOffset = 0.0f;
    float subSize = 0.0f;
    bool hasOS2 = false;
};
// False on a FreeType error (the face keeps its former size).
bool SetFontFacePointSize(FontFace& face, float pointSize, FaceSizeMetrics& out);

// One glyph's unhinted outline metrics at the face's current size, in pixels.
struct GlyphOutlineMetrics
{
    float width = 0.0f;
    float height = 0.0f;
    float bearingX = 0.0f;
    float bearingY = 0.0f;
    float advance = 0.0f;
};
// Loads the code's glyph unhinted into the face's glyph slot; false when the face lacks it or FreeType fails.
bool LoadFontGlyphUnhinted(FontFace& face, uint32_t code, GlyphOutlineMetrics& out);
// The face's unfitted kerning of the pair at its current size, in pixels; 0 without kerning.
float GetFontFaceKerning(FontFace& face, uint32_t left, uint32_t right);
// The FreeType face behind a face, for renderers the engine itself does not use (the font asset
// builder's distance fields); its glyph slot holds the last glyph loaded.
FT_FaceRec_* GetFreeTypeFace(FontFace& face);
} // namespace TextRendering
