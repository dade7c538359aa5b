#pragma once
// SpookyHash V2 (Bob Jenkins' published algorithm, 2012), the 128-bit form: fast, not
// cryptographic. Its value leaves the process (names of natively compiled job functions) and keys
// caches compared with values computed earlier, so it is the published algorithm bit for bit,
// little-endian. Beside it, the fixed-format fingerprints built on it. Free functions, no state;
// any thread.
#include "Runtime/Utilities/Hash128.h"

#include <cstddef>
#include <cstdint>

// Hashes length bytes at data (null when length is 0) with hash1 and hash2 as the seeds and leaves
// the hash in them (the algorithm's hash1 and hash2). The words carry on, so hashing A and then B
// with the same two words gives the fingerprint of the sequence A, B.
void ComputeSpookyHash128(const void* data, size_t length, uint64_t& hash1, uint64_t& hash2);

// The hash of length bytes from seeds 0 and 0: halves[0] and halves[1] are hash1 and hash2.
Hash128 ComputeSpookyHash128(const void* data, size_t length);

// The fingerprint of a 4x4 matrix that ignores differences below 0.001: each element times 1000
// plus 0.5, truncated toward zero to a 32-bit integer, the 64 bytes hashed from seeds 0 and 0.
// Elements whose scaled value lies outside the 32-bit range count as its nearest end, NaN as 0.
Hash128 HashMatrixQuantized(const float (&matrix)[16]);

// The same quantization of three floats, 12 bytes hashed from seeds 0 and 0.
Hash128 HashVector3Quantized(const float (&vector)[3]);

// Hashes first's 16 bytes and then second's into a copy of seed's two words: order matters.
Hash128 CombineHash128(const Hash128& seed, const Hash128& first, const Hash128& second);
