#include "Runtime/Utilities/Compression/Lz4Compressor.h"

#include "Runtime/Utilities/Compression/Lz4Limits.h"

#include <lz4.h>

size_t Lz4Compressor::GetMaxCompressedSize(size_t sourceSize) const
{
    // Checked here because LZ4's own bound takes an int and would wrap for larger sizes.
    if (sourceSize > static_cast<size_t>(LZ4_MAX_INPUT_SIZE))
        return 0;
    return static_cast<size_t>(LZ4_compressBound(static_cast<int>(sourceSize)));
}

bool Lz4Compressor::Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                             uint32_t level) const
{
    if (sourceSize > kLz4MaxBufferSize || *destinationSize > kLz4MaxBufferSize)
        return false;
    // LZ4 returns 0 when the output would not fit in the room, instead of writing past it.
    const int written = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                             static_cast<int>(sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = written > 0 ? static_cast<size_t>(written) : 0;
    return written > 0;
}
