/*
 * Maps a compression code to a newly allocated coder through one switch per direction; the two
 * cover different codes, since Lz4 works both ways while Lzma and Lz4HC can only be decoded.
 */
#include "Runtime/Utilities/Compression/Compression.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Compression/Lz4Compressor.h"
#include "Runtime/Utilities/Compression/Lz4Decompressor.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

#include <cstdio>

ICompressor* CreateCompressor(CompressionType type, MemLabelId label)
{
    switch (type)
    {
    case CompressionType::None:
        return nullptr;
    case CompressionType::Lz4:
        return QUARN_NEW(Lz4Compressor, label);
    // Lzma and Lz4HC end here too, so a request to write Lz4HC gets null and a logged error, not
    // an Lz4 compressor.
    default:
        break;
    }
    char message[96];
    snprintf(message, sizeof(message), "Compressing this format (%d) is not supported on this platform.",
             static_cast<int>(type));
    ErrorString(message);
    return nullptr;
}

IDecompressor* CreateDecompressor(CompressionType type, MemLabelId label)
{
    switch (type)
    {
    case CompressionType::None:
        return nullptr;
    case CompressionType::Lzma:
        return QUARN_NEW(LzmaDecompressor, label);
    case CompressionType::Lz4:
    case CompressionType::Lz4HC:
        return QUARN_NEW(Lz4Decompressor, label);
    default:
        break;
    }
    // The longest int takes 11 characters, which makes 74 with the text, so the message is never
    // cut.
    char message[96];
    snprintf(message, sizeof(message), "Decompressing this format (%d) is not supported on this platform.",
             static_cast<int>(type));
    ErrorString(message);
    return nullptr;
}
