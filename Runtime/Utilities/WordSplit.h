#pragma once
// Cutting texts: splitting at a separator byte and trimming a set of bytes from both ends. Free
// functions without state: any thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

// Cut text at every separator, dropping empty pieces, and append the pieces to out (as kMemString
// strings, or as views into text). maxPieces 0 means no limit; otherwise once maxPieces - 1
// pieces are taken, the rest of the text after the separator that ended the last of them becomes
// the final piece as it stands, separators included (1 keeps the whole text as one piece).
void Split(core::string_ref text, char separator, dynamic_array<core::string>& out, size_t maxPieces);
void Split(core::string_ref text, char separator, dynamic_array<core::string_ref>& out, size_t maxPieces);
// As above without a limit, into a new list.
dynamic_array<core::string> Split(const char* bytes, size_t length, char separator);

// The range from the first to the last byte not in set; empty when every byte is in set. An
// empty set keeps the whole text. The core-string form returns a new kMemString string; the
// reference form returns a view into the same text.
core::string Trim(const core::string& text, const core::string& set);
// The core-string form with the set as a C string, so Trim(text, " \t") picks one overload.
core::string Trim(const core::string& text, const char* set);
core::string_ref Trim(core::string_ref text, const char* set);
