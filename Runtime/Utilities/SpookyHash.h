#pragma once
// SpookyHash V2 (Bob Jenkins' published algorithm, 2012), the 128-bit form: fast, not
// cryptographic. Its value leaves the process (names of natively compiled job functions), so it is
// the published algorithm bit for bit, little-endian. Free function; any thread.
#include "Runtime/Utilities/Hash128.h"

#include <cstddef>
#include <cstdint>

// Hashes length bytes at data with the two 64-bit seeds; halves[0] and halves[1] of the result are
// the algorithm's hash1 and hash2.
Hash128 ComputeSpookyHash128(const void* data, size_t length, uint64_t seed1 = 0, uint64_t seed2 = 0);
