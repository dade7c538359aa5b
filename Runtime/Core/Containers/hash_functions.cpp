/*
 * Backs the text hash functors, keeping xxhash.h out of the header.
 */
#include "Runtime/Core/Containers/hash_functions.h"

#include <xxhash.h>

namespace core
{
uint32_t HashBytes(const void* data, size_t length) noexcept
{
    return XXH32(data, length, kStringHashSeed);
}
} // namespace core
