#pragma once
// Decodes raw LZMA1 data (code Lzma): 5 property bytes (the lc/lp/pb byte, then the dictionary size as 32-bit little
// endian) followed by the compressed bytes, with no size field. The end mark is optional: decoding stops at the end
// mark, when the room is full, or when the input runs out. Nothing in the engine writes LZMA, so there is no
// compressor. Every liblzma allocation goes through the memory manager under kMemFile, allowed to fail: the property
// bytes choose the dictionary size, and corrupt ones can ask for 4 GiB, which must end in a failed decode rather than
// the fatal out-of-memory report.
//
// Stateless; any thread. Each stream state serves one thread at a time.
#include "Runtime/Utilities/Compression/IDecompressor.h"

// Truncated input: the one-call Decompress fails when the input ends before the room is full and
// before an end mark. DecompressStream called without finish returns what it could decode and
// waits for more input; called with finish in that position it fails, since the caller said no
// more input will come.
class LzmaDecompressor : public IDecompressor
{
public:
    CompressionType GetCompressionType() const override { return CompressionType::Lzma; }
    // On success *sourceSize holds the bytes consumed, the 5 property bytes included. The dictionary
    // is no larger than the room (the output can reach no further back), whatever the properties ask.
    bool Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) const override;

    // Always succeeds. The decoder itself is set up by the first DecompressStream call, from the
    // property bytes at the front of its input.
    bool CreateStreamState(void** state) const override;
    void ReleaseStreamState(void* state) const override;
    // The first call on a fresh state needs at least the 5 property bytes (else it fails) and
    // counts them in *sourceSize. Fails on corrupt data, on a null state, and on a cut-off stream
    // when finish is set. After the end mark further calls produce nothing and succeed.
    bool DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                          size_t* destinationSize, bool finish) const override;
};
