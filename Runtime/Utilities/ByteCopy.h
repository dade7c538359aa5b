#pragma once
// Byte copies and fills whose count may be zero. A container with no elements may answer a null
// data(), and the C library's memcpy and memset take no null pointer even for no bytes:
// undefined behaviour that an optimiser may act on. These skip the call when there is nothing to do.
#include <cstddef>
#include <cstring>

inline void CopyBytes(void* to, const void* from, size_t count)
{
    if (count != 0)
        std::memcpy(to, from, count);
}

inline void FillBytes(void* to, unsigned char value, size_t count)
{
    if (count != 0)
        std::memset(to, value, count);
}
