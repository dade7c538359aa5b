#pragma once
// The platform's fallback font families, the last places a dynamic font looks for a glyph.
//
// Threads: main thread.

// A null-terminated list of 18 family names, built once: the first four put the Korean or Chinese
// families first when the preferred language tag (GetPreferredLanguageTag) begins with "ko" or "zh".
const char* const* GetPlatformFallbackFontNames();
// The list for a preferred language tag, written into names (19 entries: 18 names and the null).
void FillPlatformFallbackFontNames(const char* languageTag, const char* names[19]);
