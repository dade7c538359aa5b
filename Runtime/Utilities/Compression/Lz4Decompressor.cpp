/*
 * Decodes one whole LZ4 block per call, passing both buffer sizes to LZ4 as the bounds it must
 * keep.
 */
#include "Runtime/Utilities/Compression/Lz4Decompressor.h"

#include "Runtime/Utilities/Compression/Lz4Limits.h"

#include <lz4.h>

bool Lz4Decompressor::Decompress(const void* source, size_t* sourceSize, void* destination,
                                 size_t* destinationSize) const
{
    // Must come before the casts to int below: a size of 0x80000000 would turn negative there.
    if (*sourceSize > kLz4MaxBufferSize || *destinationSize > kLz4MaxBufferSize)
        return false;
    // Negative for malformed input; the decoder never reads or writes outside the two buffers.
    const int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                             static_cast<int>(*sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = produced > 0 ? static_cast<size_t>(produced) : 0;
    return produced > 0;
}
