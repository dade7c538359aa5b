#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Utilities/HexString.h"

#include <cstring>

uint64_t HashHash128(const Hash128& hash)
{
    return hash.halves[0] ^ hash.halves[1];
}

void Hash128FromBytes(Hash128& destination, const void* bytes, size_t length)
{
    const size_t count = length < sizeof(destination.bytes) ? length : sizeof(destination.bytes);
    destination.halves[0] = 0;
    destination.halves[1] = 0;
    if (count != 0)
        memcpy(destination.bytes, bytes, count);
}

core::string Hash128ToString(const Hash128& hash)
{
    return BytesToHexString(hash.bytes, sizeof(hash.bytes));
}
