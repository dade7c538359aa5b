#pragma once
// The search for a face that has a character's glyph: a font's own names (its face cache, its
// fallback fonts' caches, the installed fonts), then the built-in fallback family names. Installed
// fonts come from the platform catalogue (StandIns/CoreText) and are remembered in one process-wide
// registry of (family, style) to (file, face number): placeholders from the catalogue, real face
// numbers once a file was scanned, and absent entries, so each family and style costs at most one
// catalogue query.
//
// Threads: main thread.
#include "Modules/TextRendering/Public/FontImpl.h"

#include <cstdint>

namespace TextRendering
{
struct OSFontEntry
{
    core::string path; // empty: the font is absent
    int32_t faceIndex = -1; // -1: a placeholder: the family and style are in the file, at a number unknown
};

FontFace* GetFaceForCharacter(FaceCache& cache, const dynamic_array<core::string>& names,
                              const dynamic_array<PPtr<Font>>& fallbacks, int32_t style, uint32_t code);
FontFace* FindFaceWithGlyph(FaceCache& cache, const FontRef& ref, const dynamic_array<PPtr<Font>>& fallbacks,
                            uint32_t code);
FontFace* FindFace(FaceCache& cache, const FontRef& ref, const dynamic_array<PPtr<Font>>& fallbacks);
FontFace* LoadOSFace(FaceCache& cache, const FontRef& ref);

void BuildOSFontRegistry();
void DestroyOSFontRegistry();
void ScanFontFile(const core::string& path);
void RegisterOSFont(const FontRef& ref, const core::string& path, int32_t faceIndex);
// The registry's entry, or null (also before the registry exists).
const OSFontEntry* FindOSFontEntry(const FontRef& ref);

// The built-in fallback families, filled on first use: nine common families, the platform's list,
// then "LastResort".
const dynamic_array<core::string>& GetFallbackFontNames();
void CreateFallbackFontNames();
void DestroyFallbackFontNames();

// Closes every face of the cache and empties it.
void CloseFaceCache(FaceCache& cache);
// Ascent and line spacing from the first name that gives a face of style 0; false when none does.
bool GetFaceMetrics(FaceCache& cache, const dynamic_array<core::string>& names, int32_t size,
                    const dynamic_array<PPtr<Font>>& fallbacks, float& ascent, float& lineSpacing);
} // namespace TextRendering
