#pragma once
// 128-bit identifiers: temporary folder names, analytics user identifiers, resource and lighting
// data keys. Four 32-bit words holding the identifier's 16 bytes in byte order (word k holds bytes
// 4k .. 4k+3, little-endian). Free functions; any thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
    friend bool operator==(const GUID& a, const GUID& b)
    {
        return a.data[0] == b.data[0] && a.data[1] == b.data[1] && a.data[2] == b.data[2] && a.data[3] == b.data[3];
    }
};

// 16 random bytes from the system's UUID generator (libuuid, version 4), in the generator's byte order.
GUID GenerateGUID();

// 32 lower-case hexadecimal digits: for each word in order, its eight 4-bit digits from the least
// significant to the most significant, so each byte shows its low digit first.
core::string GUIDToString(const GUID& guid);

// XOR of the four words.
uint32_t HashGUID(const GUID& guid);
