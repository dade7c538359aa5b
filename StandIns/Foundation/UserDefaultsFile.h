#pragma once
// The on-disk form of the user defaults stand-in's application domain: a UTF-8 text of one entry a
// line, so a person can read and mend it (the lines are at kUserDefaultsFileHeader). Numbers are
// written with std::to_chars and read with std::from_chars, which never consult the locale, so a
// file written under one locale reads the same under any other and every value comes back bit for
// bit. A refused line (unknown type, bad escape, bad number) is reported with the file name and line
// number and skipped; the lines around it still load.
//
// Threads: pure functions, any thread.
#include "StandIns/Foundation/UserDefaultsValue.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

//   quarn-user-defaults 1
//   q <key> <decimal integer>
//   f <key> <shortest float32 text that reads back to the same bits>
//   d <key> <shortest float64 text that reads back to the same bits>
//   c <key> 0|1
//   s <key> <text>
//
// Keys and string values are escaped: every byte below 0x21, 0x7F and '%' is written as %XX (two
// upper-case hex digits); other bytes, UTF-8 included, stay as they are. The number functions drop
// a NaN's payload, so NaNs are spelled here: "nan" (or "-nan") is the default quiet NaN, any other
// NaN is "nan(0x<its fraction bits in lower-case hex>)" with the same optional sign.
constexpr const char* kUserDefaultsFileHeader = "quarn-user-defaults 1";

// Appends the file's text for the entries, in their order.
void WriteUserDefaultsText(const dynamic_array<DefaultsEntry>& entries, core::string& out);

// Reads entries from the text, in file order (a key may repeat: the store lets the later line win). Returns
// false when any line, or the header, was refused (each refusal logged with sourceName and line).
bool ReadUserDefaultsText(const char* text, size_t size, const char* sourceName, dynamic_array<DefaultsEntry>& out);

// The escaping of keys and strings, exposed for tests.
void AppendEscaped(const char* text, size_t size, core::string& out);
bool Unescape(const char* text, size_t size, core::string& out);
