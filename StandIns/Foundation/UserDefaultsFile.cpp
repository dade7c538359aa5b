/*
 * Turns entries into lines of text and back. Writing picks a type code for each entry, escapes the
 * key and spells the value by its kind; reading checks the header, cuts the text at newlines and
 * passes each non-empty line to ReadLine, which undoes those steps. Escaping keeps spaces and
 * newlines out of keys and strings, so the two separators can be found by a plain byte search. A
 * refused line costs only itself, but it makes the whole read return false, which tells the caller
 * that the text holds more than was loaded.
 */
#include "StandIns/Foundation/UserDefaultsFile.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/HexString.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>

namespace UserDefaultsFileCpp
{
// The bound 0x21 takes in the space (0x20) and the newline, which separate fields and lines, and
// '%' is here because it starts an escape. Writer and reader share this test, so a byte the writer
// would escape is refused when it appears raw.
bool NeedsEscape(unsigned char c)
{
    return c < 0x21 || c == 0x7F || c == '%';
}

template <class T> void AppendNumber(T value, core::string& out)
{
    // 64 bytes are ample: the longest int64 takes 20 characters and the longest shortest-form
    // double 24, as in "-2.2250738585072014e-308". That is why the result's error code is not
    // looked at.
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

// The number must fill the whole range: "12x" stops early and is refused, as are "+5", a leading
// space and an integer beyond 64 bits.
template <class T> bool ParseNumber(const char* begin, const char* end, T& value)
{
    if (begin == end)
        return false;
    const std::from_chars_result result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// The bit layout of a NaN of each width: sign, all-ones exponent, then the fraction (the payload;
// its top bit set makes the NaN quiet).
template <class T> struct NaNLayout;
template <> struct NaNLayout<float>
{
    using Word = uint32_t;
    static constexpr int kFractionBits = 23;
};
template <> struct NaNLayout<double>
{
    using Word = uint64_t;
    static constexpr int kFractionBits = 52;
};

// Numbers as to_chars spells them, but a NaN as "nan" or "-nan" when it is the default quiet NaN
// and as "nan(0x<fraction in hex>)" otherwise, since to_chars would drop its payload.
template <class T> void AppendReal(T value, core::string& out)
{
    // Infinities also take this path; to_chars spells them "inf" and "-inf", which from_chars
    // reads back.
    if (!std::isnan(value))
        return AppendNumber(value, out);
    using Word = typename NaNLayout<T>::Word;
    constexpr int kFractionBits = NaNLayout<T>::kFractionBits;
    Word bits;
    memcpy(&bits, &value, sizeof(bits));
    // For the float bits 0xFF800001 the fraction is 1 and the sign bit is set, giving "-nan(0x1)".
    // For 0x7FC00000 the fraction is 0x400000, the quiet bit alone, so the text is just "nan".
    const Word fraction = bits & ((Word(1) << kFractionBits) - 1);
    if (bits >> (sizeof(Word) * 8 - 1) != 0)
        out.append(1, '-');
    out.append("nan");
    if (fraction == Word(1) << (kFractionBits - 1))
        return;
    // A double's 52 fraction bits need at most 13 hex digits.
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), fraction, 16);
    out.append("(0x");
    out.append(buffer, static_cast<size_t>(result.ptr - buffer));
    out.append(1, ')');
}

// What AppendReal writes. "nan" in any case, with an optional '-', is the default quiet NaN (older
// files say so); a payload must be a NaN's fraction: not zero (that would be an infinity) and
// within the fraction's bits.
template <class T> bool ParseReal(const char* begin, const char* end, T& value)
{
    using Word = typename NaNLayout<T>::Word;
    constexpr int kFractionBits = NaNLayout<T>::kFractionBits;
    const char* cursor = begin;
    const bool negative = cursor < end && *cursor == '-';
    if (negative)
        ++cursor;
    // Ordinary numbers are parsed from `begin`, not `cursor`, so that the minus sign skipped above
    // still counts.
    if (end - cursor < 3 || strncasecmp(cursor, "nan", 3) != 0)
        return ParseNumber(begin, end, value);
    cursor += 3;
    Word fraction = Word(1) << (kFractionBits - 1);
    if (cursor != end)
    {
        // Five characters is the shortest payload: "(0x", one digit and ")". The length is tested
        // first, so the memcmp stays inside the range.
        if (end - cursor < 5 || memcmp(cursor, "(0x", 3) != 0 || end[-1] != ')')
            return false;
        // The "0x" is stepped over by hand because from_chars does not accept that prefix in base
        // 16.
        const std::from_chars_result result = std::from_chars(cursor + 3, end - 1, fraction, 16);
        // For a float, "nan(0x800000)" is refused: bit 23 lies above the fraction and would spill
        // into the exponent.
        if (result.ec != std::errc() || result.ptr != end - 1 || fraction == 0 || fraction >> kFractionBits != 0)
            return false;
    }
    constexpr Word kSignBit = Word(1) << (sizeof(Word) * 8 - 1);
    // All bits below the sign, less the fraction: 0x7FFFFFFF without 0x007FFFFF leaves 0x7F800000
    // for a float. With the sign and a fraction of 1, the result is 0xFF800001, the value
    // AppendReal spelled "-nan(0x1)".
    constexpr Word kExponentBits = (kSignBit - 1) & ~((Word(1) << kFractionBits) - 1);
    const Word bits = (negative ? kSignBit : 0) | kExponentBits | fraction;
    memcpy(&value, &bits, sizeof(value));
    return true;
}

void Refuse(const char* sourceName, size_t line, const char* problem)
{
    ErrorString(Format("%s:%zu: %s; the line is skipped", sourceName, line, problem).c_str());
}

// One "<code> <key> <value>" line; false (logged) when refused.
bool ReadLine(const char* line, size_t length, const char* sourceName, size_t lineNumber, DefaultsEntry& entry)
{
    // The escaped key holds no space, so the second space ends it.
    const char* keyEnd = length > 2 ? static_cast<const char*>(memchr(line + 2, ' ', length - 2)) : nullptr;
    // In "q k 5" the search starts at the key and finds the space at index 3, so the value is "5".
    // An empty key passes too: "q  5" has its second space right at index 2. The length is tested
    // before line[1] is read.
    if (length < 3 || line[1] != ' ' || keyEnd == nullptr)
    {
        Refuse(sourceName, lineNumber, "expected \"<type> <key> <value>\"");
        return false;
    }
    if (!Unescape(line + 2, static_cast<size_t>(keyEnd - (line + 2)), entry.key))
    {
        Refuse(sourceName, lineNumber, "the key has a bad %-escape or a raw control byte");
        return false;
    }
    const char* valueBegin = keyEnd + 1;
    const char* valueEnd = line + length;
    DefaultsValue& value = entry.value;
    bool ok = true;
    switch (line[0])
    {
    case 'q':
        value.kind = DefaultsValueKind::Integer;
        ok = ParseNumber(valueBegin, valueEnd, value.integer);
        break;
    case 'c':
        // Just the one character 0 or 1 is taken; "true" or "01" is refused.
        value.kind = DefaultsValueKind::Boolean;
        ok = valueEnd - valueBegin == 1 && (*valueBegin == '0' || *valueBegin == '1');
        value.integer = ok && *valueBegin == '1' ? 1 : 0;
        break;
    case 'f':
    {
        value.kind = DefaultsValueKind::Float;
        float number = 0.0f;
        ok = ParseReal(valueBegin, valueEnd, number);
        value.SetFloat32(number);
        break;
    }
    case 'd':
        value.kind = DefaultsValueKind::Double;
        ok = ParseReal(valueBegin, valueEnd, value.real);
        break;
    case 's':
        value.kind = DefaultsValueKind::String;
        // An empty value is valid here and gives an empty string; for the number types it is
        // refused.
        ok = Unescape(valueBegin, static_cast<size_t>(valueEnd - valueBegin), value.text);
        break;
    default:
        Refuse(sourceName, lineNumber, Format("unknown value type '%c'", line[0]).c_str());
        // Returns at once, so the general message below is not logged for the same line.
        return false;
    }
    if (!ok)
        Refuse(sourceName, lineNumber, "the value does not read as its type");
    return ok;
}
} // namespace UserDefaultsFileCpp

// Appends without clearing `out`. "a b%" becomes "a%20b%25", while bytes from 0x80 up, such as
// those of UTF-8 letters, pass through unchanged.
void AppendEscaped(const char* text, size_t size, core::string& out)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < size; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (UserDefaultsFileCpp::NeedsEscape(c))
        {
            const char escaped[3] = {'%', kHex[c >> 4], kHex[c & 15]};
            out.append(escaped, 3);
        }
        else
            out.append(1, static_cast<char>(c));
    }
}

// Replaces what `out` held; after false it may hold the part decoded so far, so callers must drop
// it.
bool Unescape(const char* text, size_t size, core::string& out)
{
    using namespace UserDefaultsFileCpp;
    out.clear();
    for (size_t i = 0; i < size; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%')
        {
            // Both digits must lie inside the text: "%4" is refused, while "%41" gives 4 * 16 + 1
            // = 65, the letter A.
            if (i + 2 >= size)
                return false;
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            out.append(1, static_cast<char>(high * 16 + low));
            // Skips the two digits; the loop's own step skips the '%'.
            i += 2;
        }
        else if (NeedsEscape(c))
            return false; // a raw space or control byte: the line was cut or hand-mangled
        else
            out.append(1, static_cast<char>(c));
    }
    return true;
}

void WriteUserDefaultsText(const dynamic_array<DefaultsEntry>& entries, core::string& out)
{
    using namespace UserDefaultsFileCpp;
    out.append(kUserDefaultsFileHeader);
    out.append(1, '\n');
    for (const DefaultsEntry& entry : entries)
    {
        const DefaultsValue& value = entry.value;
        char code;
        // The code is settled before anything is appended, so a kind that is not saved leaves no
        // half-written line behind.
        switch (value.kind)
        {
        case DefaultsValueKind::Integer:
        case DefaultsValueKind::Boolean:
        case DefaultsValueKind::Float:
        case DefaultsValueKind::Double:
            code = value.GetTypeCode();
            break;
        case DefaultsValueKind::String:
            code = 's';
            break;
        default:
            continue; // only the registration domain holds other objects, and it is never saved
        }
        out.append(1, code);
        out.append(1, ' ');
        AppendEscaped(entry.key.c_str(), entry.key.size(), out);
        out.append(1, ' ');
        switch (value.kind)
        {
        case DefaultsValueKind::Integer:
            AppendNumber(value.integer, out);
            break;
        case DefaultsValueKind::Boolean:
            out.append(1, value.integer != 0 ? '1' : '0');
            break;
        case DefaultsValueKind::Float:
            AppendReal(value.GetFloat32(), out);
            break;
        case DefaultsValueKind::Double:
            AppendReal(value.real, out);
            break;
        // Only String gets here, since the first switch has already skipped the other kinds.
        default:
            AppendEscaped(value.text.c_str(), value.text.size(), out);
            break;
        }
        out.append(1, '\n');
    }
}

bool ReadUserDefaultsText(const char* text, size_t size, const char* sourceName, dynamic_array<DefaultsEntry>& out)
{
    using namespace UserDefaultsFileCpp;
    out.clear();
    const size_t headerLength = strlen(kUserDefaultsFileHeader);
    const char* firstNewline = static_cast<const char*>(memchr(text, '\n', size));
    const size_t firstLength = firstNewline != nullptr ? static_cast<size_t>(firstNewline - text) : size;
    // The first line must match exactly, so a carriage return before the newline is enough to
    // refuse the file. Comparing lengths first keeps memcmp from reading past a shorter text, an
    // empty one included.
    QUARN_FAIL_RETURN_IF(firstLength != headerLength || memcmp(text, kUserDefaultsFileHeader, headerLength) != 0, false,
                         Format("%s:1: not a user defaults file (the first line is not \"%s\"); nothing is read",
                                sourceName, kUserDefaultsFileHeader)
                             .c_str());
    bool allRead = true;
    size_t lineNumber = 1;
    // Steps over the header and its newline, if there is one: 21 characters put the first entry at
    // offset 22.
    size_t offset = firstLength + (firstNewline != nullptr ? 1 : 0);
    while (offset < size)
    {
        const char* line = text + offset;
        const char* newline = static_cast<const char*>(memchr(line, '\n', size - offset));
        const size_t length = newline != nullptr ? static_cast<size_t>(newline - line) : size - offset;
        // Offset and line number move on before the blank-line test, so blank lines still count in
        // the reported numbers and the loop cannot stall on one. A last line without a newline is
        // read like the others.
        offset += length + (newline != nullptr ? 1 : 0);
        ++lineNumber;
        if (length == 0)
            continue;
        DefaultsEntry entry;
        if (ReadLine(line, length, sourceName, lineNumber, entry))
            out.push_back(std::move(entry));
        else
            allRead = false;
    }
    return allRead;
}
