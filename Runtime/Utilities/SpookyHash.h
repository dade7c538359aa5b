#pragma once
// SpookyHash V2 (Bob Jenkins' public-domain hash), 128-bit form. It lives here rather than behind a
// packaged library because Debian packages none, and its values must match the published algorithm
// wherever they leave the process (seed records, cache keys). Little-endian hosts only, like the
// engine. Free function without state: any thread.
#include "Runtime/Utilities/Hash128.h"

#include <cstddef>
#include <cstdint>

// Hashes length bytes with the two 64-bit seeds; the result's halves are the algorithm's hash1 and
// hash2 (the 32- and 64-bit forms are the low bits of hash1).
Hash128 ComputeSpookyHash128(const void* data, size_t length, uint64_t seed1 = 0, uint64_t seed2 = 0);
