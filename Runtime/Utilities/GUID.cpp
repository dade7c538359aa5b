#include "Runtime/Utilities/GUID.h"

#include <uuid/uuid.h>

#include <cstring>

GUID GenerateGUID()
{
    uuid_t bytes;
    uuid_generate_random(bytes);
    GUID guid;
    static_assert(sizeof(bytes) == sizeof(guid.data), "16 bytes either way");
    memcpy(guid.data, bytes, sizeof(bytes)); // byte order kept: word k is bytes 4k..4k+3 on this CPU
    return guid;
}

core::string GUIDToString(const GUID& guid)
{
    static const char kDigits[] = "0123456789abcdef";
    char text[32];
    for (int word = 0; word < 4; ++word)
        for (int digit = 0; digit < 8; ++digit)
            text[word * 8 + digit] = kDigits[(guid.data[word] >> (4 * digit)) & 0xFu];
    return core::string(text, sizeof(text));
}

uint32_t HashGUID(const GUID& guid)
{
    return guid.data[0] ^ guid.data[1] ^ guid.data[2] ^ guid.data[3];
}
