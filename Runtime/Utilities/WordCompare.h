#pragma once
// Byte-wise text comparison and search. Case folding touches only the ASCII capitals 'A'..'Z';
// every other byte (UTF-8 sequences included) compares as itself, so results never depend on
// the C locale. Free functions without state: callable from any thread.
#include "Runtime/Core/Containers/String.h"

#include <cstddef>

// Difference of the first differing bytes, taken as unsigned values; 0 when equal.
int StrCmp(const char* a, const char* b);
// As StrCmp on ASCII-folded bytes.
int StrICmp(const char* a, const char* b);
// At most n bytes, folded; stops with the difference at the end of a.
int StrNICmp(const char* a, const char* b, size_t n);
// At most n bytes, not folded; stops at the end of a or at the first difference.
int StrNCmp(const char* a, const char* b, size_t n);

// True when text starts with every byte of prefix (an empty prefix always matches). Reads no
// further than the first difference, so a text shorter than the prefix stops at its own NUL.
bool BeginsWith(const char* text, const char* prefix);
// As BeginsWith, ignoring ASCII case.
bool BeginsWithCaseInsensitive(const char* text, const char* prefix);
// True when text is at least suffixLength bytes long and its last suffixLength bytes equal suffix
// byte for byte (NULs included); nothing before text is read.
bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength);
// True when the last suffixLength bytes of text equal suffix, ignoring ASCII case.
bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength);

// First occurrence of pattern lying wholly inside the first limit bytes of text; never reads past
// limit bytes or past the text's NUL. An empty pattern yields text; no match yields null.
const char* StrNStr(const char* text, const char* pattern, size_t limit);

// True for texts that open with one or more ASCII letters followed by "://".
bool HasURLScheme(const core::string& text);
