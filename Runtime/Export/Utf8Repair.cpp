/*
 * Decodes sequence by sequence, copying valid ones and replacing bad bytes singly.
 */
#include "Runtime/Export/Utf8Repair.h"

#include "Runtime/Utilities/UTF8.h"

#include <cstdint>

size_t WellFormedUtf8Length(const char* bytes, size_t left)
{
    size_t length = 0;
    DecodeUTF8CodePoint(reinterpret_cast<const uint8_t*>(bytes), left, length);
    return length;
}

core::string ReplaceMalformedUtf8(const char* bytes, size_t count)
{
    core::string repaired(kMemTempAlloc);
    // Each replacement adds two bytes, so the spare 8 absorb four before the string must grow.
    repaired.reserve(count + 8);
    for (size_t at = 0; at < count;)
    {
        const size_t length = WellFormedUtf8Length(bytes + at, count - at);
        if (length == 0)
        {
            repaired.append("\xEF\xBF\xBD", 3);
            // Skipping one byte only keeps valid text behind it: E2 82 41 gives two U+FFFD, then
            // "A".
            ++at;
            continue;
        }
        repaired.append(bytes + at, length);
        at += length;
    }
    return repaired;
}
