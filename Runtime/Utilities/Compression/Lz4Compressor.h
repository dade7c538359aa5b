#pragma once
// Compresses whole buffers into LZ4 blocks (code Lz4) with LZ4's fast one-call compressor. No
// streaming: archives write streamed blocks stored. Stateless; any thread.
#include "Runtime/Utilities/Compression/ICompressor.h"

class Lz4Compressor : public ICompressor
{
public:
    CompressionType GetCompressionType() const override { return CompressionType::Lz4; }
    size_t GetMaxCompressedSize(size_t sourceSize) const override;
    // The level is ignored: there is one LZ4 mode here.
    bool Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                  uint32_t level) const override;

    bool CreateStreamState(void** state, uint32_t level) const override { return false; }
    void ReleaseStreamState(void* state) const override {}
    bool CompressStream(void* state, const void* source, size_t* sourceSize, void* destination, size_t* destinationSize,
                        bool finish) const override
    {
        return false;
    }
};
