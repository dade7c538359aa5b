// LZ4 blocks as archives and shader blobs hand them over: the factory for every compression code,
// then the decoder on arbitrary bytes with a room of arbitrary size. Checks that the decoder stays
// inside both buffers (the sanitizer sees a block of exactly each size), reports no more than the
// room, decodes the same way twice, and that the compressor's block of the same bytes decodes back
// to them exactly, also with a room that is one byte short (which must fail).
//
// Input: code byte, room (3 bytes, up to 1 MiB), then the block.
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/ICompressor.h"
#include "Runtime/Utilities/Compression/IDecompressor.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Lz4DecompressorFuzz
{
// Up to 1 MiB: larger rooms test nothing more and slow every run with their allocation.
constexpr size_t kMaxRoom = 1 << 20;

struct DecompressorDeleter
{
    void operator()(IDecompressor* decompressor) const { QUARN_DELETE(decompressor, kMemTempAlloc); }
};
struct CompressorDeleter
{
    void operator()(ICompressor* compressor) const { QUARN_DELETE(compressor, kMemTempAlloc); }
};

// Decodes into a block of exactly room bytes; the output on success, else false.
bool Decode(const IDecompressor& decoder, const std::string& block, size_t room, std::vector<uint8_t>& output)
{
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[room == 0 ? 1 : room]);
    size_t sourceSize = block.size();
    size_t produced = room;
    const bool ok = decoder.Decompress(block.data(), &sourceSize, room == 0 ? nullptr : buffer.get(), &produced);
    if (!ok)
        return false;
    FUZZ_CHECK(produced > 0 && produced <= room);
    FUZZ_CHECK(sourceSize == block.size());
    output.assign(buffer.get(), buffer.get() + produced);
    return true;
}
} // namespace Lz4DecompressorFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Lz4DecompressorFuzz;
    FuzzInput input(data, size);
    const uint8_t code = input.Byte();
    const size_t low = input.U16();
    const size_t room = (low | (static_cast<size_t>(input.Byte()) << 16)) % (kMaxRoom + 1);
    const std::string block = input.Rest();

    // Codes the files may hold but this platform cannot decode come back as no object.
    std::unique_ptr<IDecompressor, DecompressorDeleter> decoder(
        CreateDecompressor(static_cast<CompressionType>(code % 8), kMemTempAlloc));
    const bool lz4 = code % 8 == 2 || code % 8 == 3;
    FUZZ_CHECK((decoder != nullptr) == (lz4 || code % 8 == 1));
    if (!lz4)
    {
        decoder.reset(CreateDecompressor(CompressionType::Lz4, kMemTempAlloc));
        FUZZ_CHECK(decoder != nullptr);
    }
    FUZZ_CHECK(decoder->GetCompressionType() == CompressionType::Lz4);

    std::vector<uint8_t> first, second;
    const bool decoded = Decode(*decoder, block, room, first);
    FUZZ_CHECK(Decode(*decoder, block, room, second) == decoded);
    FUZZ_CHECK(first == second);

    // The other way: the input's own bytes through the compressor and back.
    std::unique_ptr<ICompressor, CompressorDeleter> encoder(CreateCompressor(CompressionType::Lz4, kMemTempAlloc));
    FUZZ_CHECK(encoder != nullptr);
    if (block.empty())
        return 0;
    const size_t bound = encoder->GetMaxCompressedSize(block.size());
    FUZZ_CHECK(bound >= block.size());
    std::vector<uint8_t> compressed(bound);
    size_t compressedSize = bound;
    FUZZ_CHECK(encoder->Compress(block.data(), block.size(), compressed.data(), &compressedSize, 0));
    FUZZ_CHECK(compressedSize > 0 && compressedSize <= bound);
    const std::string packed(reinterpret_cast<const char*>(compressed.data()), compressedSize);
    std::vector<uint8_t> unpacked;
    FUZZ_CHECK(Decode(*decoder, packed, block.size(), unpacked));
    FUZZ_CHECK(unpacked.size() == block.size() &&
               (block.empty() || memcmp(unpacked.data(), block.data(), block.size()) == 0));
    std::vector<uint8_t> cut;
    FUZZ_CHECK(!Decode(*decoder, packed, block.size() - 1, cut));
    return 0;
}
