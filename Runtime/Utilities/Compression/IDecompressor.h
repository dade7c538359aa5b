#pragma once
// Reads compressed blocks for the code that created it (CreateDecompressor). Implementations hold
// no state, so one object may serve several threads; a stream state belongs to one thread at a time.
#include "Runtime/Utilities/Compression/Compression.h"

#include <cstddef>

class IDecompressor
{
public:
    virtual ~IDecompressor() = default;

    virtual CompressionType GetCompressionType() const = 0;
    // One call for a whole compressed buffer. On entry *destinationSize is the room at
    // destination; on success it holds the bytes produced and *sourceSize the bytes consumed
    // (where the code can tell). Both are unspecified on failure.
    virtual bool Decompress(const void* source, size_t* sourceSize, void* destination,
                            size_t* destinationSize) const = 0;

    // Incremental decoding with a caller-held state. *state is null (a new record is made) or a
    // state made earlier (it is reset to decode a new stream). False when the code has no streaming.
    virtual bool CreateStreamState(void** state) const = 0;
    // A null state is ignored.
    virtual void ReleaseStreamState(void* state) const = 0;
    // Consumes some input and produces some output, keeping the decoder's progress in state. On
    // return *sourceSize and *destinationSize hold the bytes consumed and produced by this call.
    // finish says that source holds the last of the stream.
    virtual bool DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                                  size_t* destinationSize, bool finish) const = 0;
};
