/*
 * Turns UTF-8 bytes into UTF-16 units. The converter handles ASCII itself and passes other bytes
 * to the decoder, whose length result tells it how far to advance or that the sequence is
 * malformed.
 */
#include "Runtime/Utilities/UTF8.h"

namespace UTF8Detail
{
constexpr uint16_t kReplacement = 0xFFFD;
} // namespace UTF8Detail

uint32_t DecodeUTF8CodePoint(const uint8_t* bytes, size_t available, size_t& length)
{
    const uint8_t lead = bytes[0];
    // Stays 0 on every early return; the returned 0 alone could also be a valid U+0000.
    length = 0;
    if (lead < 0x80)
    {
        length = 1;
        return lead;
    }
    size_t needed;
    uint32_t codePoint;
    uint32_t minimum;
    if ((lead & 0xE0) == 0xC0)
    {
        needed = 2;
        codePoint = lead & 0x1F;
        // Smallest value that needs this many bytes. C0 AF decodes to 0x2F, below 0x80, and is
        // refused as overlong.
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        needed = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        needed = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    }
    else
        return 0;
    // Must come before the loop, which reads all the continuation bytes.
    if (available < needed)
        return 0;
    for (size_t i = 1; i < needed; ++i)
    {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
        // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    length = needed;
    return codePoint;
}

bool ConvertUTF8toUTF16(const char* utf8, size_t count, uint16_t* output, size_t& outCount)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(utf8);
    size_t written = 0;
    size_t i = 0;
    while (i < count)
    {
        // A byte below 0x80 is its own code point (most text): taken without the decoder.
        if (bytes[i] < 0x80)
        {
            output[written++] = bytes[i++];
            continue;
        }
        size_t length;
        const uint32_t codePoint = DecodeUTF8CodePoint(bytes + i, count - i, length);
        if (length == 0)
        {
            output[written++] = UTF8Detail::kReplacement;
            ++i;
            continue;
        }
        if (codePoint < 0x10000)
            output[written++] = static_cast<uint16_t>(codePoint);
        else
        {
            // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset after the shift.
            // U+1F600 gives 0xD83D and 0xDE00.
            output[written++] = static_cast<uint16_t>(0xD7C0 + (codePoint >> 10));
            output[written++] = static_cast<uint16_t>(0xDC00 + (codePoint & 0x3FF));
        }
        i += length;
    }
    outCount = written;
    return true;
}
