#pragma once
// The player's "-save-font-atlas <file>": at the last frame, while the scene's objects are alive, the
// built-in font's glyph atlas is written as an 8-bit RGB PNG whose three channels all carry its coverage.
//
// Threads: main thread.
#include <string>

// False, with an error entry naming the file, when there is no built-in font with a readable atlas or
// the file cannot be written. Prints "Saved font atlas of <font> to <file> (W x H, N glyphs)".
bool SaveFontAtlas(const std::string& path);
