/*
 * Measures and validates UTF-8, looks for lone surrogates in UTF-16, and encodes UTF-16 as UTF-8.
 * The surrogate check and the encoder share the two range tests below, so they agree on what forms
 * a pair. No state is kept between calls.
 */
#include "StandIns/ScriptRuntime/Utf.h"

#include "Runtime/Utilities/UTF8.h"

namespace ScriptRuntime
{
int64_t CountUtf16FromUtf8(const char* bytes, size_t byteCount, size_t* invalidAt)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes);
    int64_t units = 0;
    for (size_t i = 0; i < byteCount;)
    {
        size_t length = 0;
        const uint32_t codePoint = DecodeUTF8CodePoint(data + i, byteCount - i, length);
        // A zero length is the decoder's sign of a malformed sequence; going on would leave i
        // where it is and loop forever.
        if (length == 0)
        {
            if (invalidAt != nullptr)
                *invalidAt = i;
            return -1;
        }
        // Code points from U+10000 up need a surrogate pair: U+1F600 counts 2, U+00E9 counts 1.
        units += codePoint >= 0x10000 ? 2 : 1;
        i += length;
    }
    return units;
}

namespace UtfCpp
{
bool IsHighSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
} // namespace UtfCpp

int64_t FindUnpairedSurrogate(const char16_t* units, size_t unitCount)
{
    for (size_t i = 0; i < unitCount; ++i)
    {
        // Steps over the low half too, which would otherwise be reported as unpaired. D83D DE00
        // gives -1; DE00 D83D gives 0.
        if (UtfCpp::IsHighSurrogate(units[i]) && i + 1 < unitCount && UtfCpp::IsLowSurrogate(units[i + 1]))
            ++i;
        else if (UtfCpp::IsHighSurrogate(units[i]) || UtfCpp::IsLowSurrogate(units[i]))
            return static_cast<int64_t>(i);
    }
    return -1;
}

// Three bytes per unit are enough: a single unit takes at most three, and a pair takes four for
// its two units. No terminator is written.
size_t EncodeUtf16ToUtf8(const char16_t* units, size_t unitCount, char* out)
{
    size_t written = 0;
    for (size_t i = 0; i < unitCount; ++i)
    {
        uint32_t codePoint = units[i];
        if (codePoint < 0x80) // the common case first: one byte, never a surrogate
        {
            out[written++] = static_cast<char>(codePoint);
            continue;
        }
        if (UtfCpp::IsHighSurrogate(codePoint) && i + 1 < unitCount && UtfCpp::IsLowSurrogate(units[i + 1]))
        {
            // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        }
        else if (UtfCpp::IsHighSurrogate(codePoint) || UtfCpp::IsLowSurrogate(codePoint))
            codePoint = 0xFFFD; // unpaired surrogate
        if (codePoint < 0x80)
            out[written++] = static_cast<char>(codePoint);
        else if (codePoint < 0x800)
        {
            out[written++] = static_cast<char>(0xC0 | (codePoint >> 6));
            out[written++] = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        else if (codePoint < 0x10000)
        {
            // U+20AC becomes E2 82 AC, and the replacement U+FFFD also takes this branch.
            out[written++] = static_cast<char>(0xE0 | (codePoint >> 12));
            out[written++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out[written++] = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        else
        {
            out[written++] = static_cast<char>(0xF0 | (codePoint >> 18));
            out[written++] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            out[written++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out[written++] = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }
    return written;
}
} // namespace ScriptRuntime
