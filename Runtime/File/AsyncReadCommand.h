#pragma once
// One region of a multi-region read: size bytes from byte offset of the file into buffer. Owned by
// the caller together with its request, and read in array order.
#include <cstdint>

struct AsyncReadCommand
{
    void* m_Buffer = nullptr;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;
};
