#pragma once
// Writes compressed blocks for the code that created it (CreateCompressor). Implementations hold no
// state, so one object may serve several threads; a stream state belongs to one thread at a time.
#include "Runtime/Utilities/Compression/Compression.h"

#include <cstddef>
#include <cstdint>

class ICompressor
{
public:
    virtual ~ICompressor() = default;

    virtual CompressionType GetCompressionType() const = 0;
    // The largest output Compress can produce for sourceSize input bytes; 0 when the input is too
    // large for the compressor.
    virtual size_t GetMaxCompressedSize(size_t sourceSize) const = 0;
    // One call for a whole buffer. On entry *destinationSize is the room at destination, on success
    // the bytes written; on failure it is unspecified. Fails when the output would not fit, so a
    // room equal to the input size tells whether the data shrinks at all.
    virtual bool Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                          uint32_t level) const = 0;

    // Incremental compression with a caller-held state; false when the code has no streaming.
    virtual bool CreateStreamState(void** state, uint32_t level) const = 0;
    virtual void ReleaseStreamState(void* state) const = 0;
    // On return *sourceSize and *destinationSize hold the bytes consumed and produced by this call.
    virtual bool CompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                                size_t* destinationSize, bool finish) const = 0;
};
