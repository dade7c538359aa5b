#include "Runtime/Export/Utf8Repair.h"

#include <cstdint>

size_t WellFormedUtf8Length(const char* bytes, size_t left)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char lead = data[0];
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    uint32_t codePoint = 0;
    uint32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 2, codePoint = lead & 0x1F, smallest = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, codePoint = lead & 0x0F, smallest = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, codePoint = lead & 0x07, smallest = 0x10000;
    else
        return 0;
    if (left < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((data[i] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (data[i] & 0x3F);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

core::string ReplaceMalformedUtf8(const char* bytes, size_t count)
{
    core::string repaired(kMemTempAlloc);
    repaired.reserve(count + 8);
    for (size_t at = 0; at < count;)
    {
        const size_t length = WellFormedUtf8Length(bytes + at, count - at);
        if (length == 0)
        {
            repaired.append("\xEF\xBF\xBD", 3);
            ++at;
            continue;
        }
        repaired.append(bytes + at, length);
        at += length;
    }
    return repaired;
}
