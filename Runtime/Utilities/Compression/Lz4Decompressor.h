#pragma once
// Decodes whole LZ4 blocks (codes Lz4 and Lz4HC, which store the same block format) with LZ4's
// bounded decoder, so corrupt input never writes past the room. No streaming. Stateless; any thread.
#include "Runtime/Utilities/Compression/IDecompressor.h"

class Lz4Decompressor : public IDecompressor
{
public:
    // Lz4 also when created for Lz4HC: the data is the same format.
    CompressionType GetCompressionType() const override { return CompressionType::Lz4; }
    // The whole source is one block. *sourceSize is left as given. An empty output counts as
    // failure, so a corrupt block that decodes to nothing is not mistaken for data.
    bool Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) const override;

    bool CreateStreamState(void** state) const override { return false; }
    void ReleaseStreamState(void* state) const override {}
    bool DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                          size_t* destinationSize, bool finish) const override
    {
        return false;
    }
};
