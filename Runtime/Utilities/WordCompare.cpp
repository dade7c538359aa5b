/*
 * Compares raw bytes through two small helpers that widen each char to a non-negative int, so a
 * plain subtraction gives both the order and the equality result. The C-string functions find the
 * end by the NUL, while the suffix and URL checks take explicit lengths. The case-insensitive
 * suffix test checks the lengths, then hands the tail to the bounded folded comparison.
 */
#include "Runtime/Utilities/WordCompare.h"

#include <cstring>

namespace WordCompareLocal
{
// Folds towards lower case, which also decides the order against the bytes between 'Z' and 'a':
// '_' (95) sorts before "A" (folded to 97) here, but after it (65) in StrCmp.
inline int FoldAscii(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? u + ('a' - 'A') : u;
}

// Plain char may be signed; without this cast a UTF-8 byte such as 0xC3 could turn negative and
// sort before ASCII.
inline int Byte(char c)
{
    return static_cast<unsigned char>(c);
}

inline bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
} // namespace WordCompareLocal

int StrCmp(const char* a, const char* b)
{
    using namespace WordCompareLocal;
    // Testing only a for NUL is enough: when b ends first the bytes differ and the loop stops.
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    return Byte(*a) - Byte(*b);
}

int StrICmp(const char* a, const char* b)
{
    using namespace WordCompareLocal;
    for (;; ++a, ++b)
    {
        const int ca = FoldAscii(*a);
        const int cb = FoldAscii(*b);
        // Equal bytes that are zero mean both texts ended together, so the difference returned is
        // 0.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

int StrNICmp(const char* a, const char* b, size_t n)
{
    using namespace WordCompareLocal;
    for (size_t i = 0; i < n; ++i)
    {
        const int ca = FoldAscii(a[i]);
        const int cb = FoldAscii(b[i]);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
    return 0;
}

int StrNCmp(const char* a, const char* b, size_t n)
{
    using namespace WordCompareLocal;
    for (size_t i = 0; i < n; ++i)
    {
        const int ca = Byte(a[i]);
        const int cb = Byte(b[i]);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
    return 0;
}

bool BeginsWith(const char* text, const char* prefix)
{
    for (; *prefix != 0; ++text, ++prefix)
    {
        // A text that ends early fails here, since its NUL differs from the non-zero prefix byte.
        if (*text != *prefix)
            return false;
    }
    return true;
}

bool BeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    using namespace WordCompareLocal;
    for (; *prefix != 0; ++text, ++prefix)
    {
        if (FoldAscii(*text) != FoldAscii(*prefix))
            return false;
    }
    return true;
}

bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    // Must come before the subtraction below, which would wrap around for a suffix longer than the
    // text.
    if (length < suffixLength)
        return false;
    return suffixLength == 0 || memcmp(text + (length - suffixLength), suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    if (length < suffixLength)
        return false;
    return StrNICmp(text + (length - suffixLength), suffix, suffixLength) == 0;
}

const char* StrNStr(const char* text, const char* pattern, size_t limit)
{
    size_t patternLength = 0;
    while (pattern[patternLength] != 0)
        ++patternLength;
    if (patternLength == 0)
        return text;
    if (limit < patternLength)
        return nullptr;

    // Every candidate start keeps the whole match inside the limit. A mismatch is always found at
    // or before the text's NUL (the pattern has none), so no byte past it is read.
    for (size_t start = 0; start + patternLength <= limit; ++start)
    {
        if (text[start] == 0)
            return nullptr;
        size_t i = 0;
        while (i < patternLength && text[start + i] == pattern[i])
            ++i;
        if (i == patternLength)
            return text + start;
    }
    return nullptr;
}

bool HasURLScheme(const core::string& text)
{
    using namespace WordCompareLocal;
    const char* chars = text.c_str();
    const size_t size = text.size();
    size_t i = 0;
    while (i < size && IsAsciiLetter(chars[i]))
        ++i;
    // Guards the three reads below: "ab:/" has i = 2 and only 2 bytes left, so it is rejected.
    if (i == 0 || size - i < 3)
        return false;
    return chars[i] == ':' && chars[i + 1] == '/' && chars[i + 2] == '/';
}
