// Raw LZMA1 blocks as archives hand them over, decoded in one call: 5 property bytes (which choose
// the dictionary size, up to 4 GiB, cut to the room by the decoder) and the compressed bytes, into a
// room of arbitrary size. Checks
// that the decoder stays inside both buffers, reports no more output than the room and no more
// input than it was given, decodes the same way twice, and that a room cut short yields exactly
// the front of the longer decode.
//
// Input: room (3 bytes, up to 1 MiB), a cut (2 bytes), then the block.
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/IDecompressor.h"

#include <memory>
#include <vector>

namespace LzmaDecompressorFuzz
{
// Up to 1 MiB: larger rooms test nothing more and slow every run with their allocation.
constexpr size_t kMaxRoom = 1 << 20;

bool Decode(const IDecompressor& decoder, const std::string& block, size_t room, std::vector<uint8_t>& output)
{
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[room == 0 ? 1 : room]);
    size_t consumed = block.size();
    size_t produced = room;
    if (!decoder.Decompress(block.data(), &consumed, buffer.get(), &produced))
        return false;
    FUZZ_CHECK(produced <= room);
    FUZZ_CHECK(consumed >= 5 && consumed <= block.size());
    output.assign(buffer.get(), buffer.get() + produced);
    return true;
}
} // namespace LzmaDecompressorFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LzmaDecompressorFuzz;
    FuzzInput input(data, size);
    const size_t low = input.U16();
    const size_t room = (low | (static_cast<size_t>(input.Byte()) << 16)) % (kMaxRoom + 1);
    const size_t cut = input.U16();
    const std::string block = input.Rest();

    IDecompressor* decoder = CreateDecompressor(CompressionType::Lzma, kMemTempAlloc);
    FUZZ_CHECK(decoder != nullptr && decoder->GetCompressionType() == CompressionType::Lzma);

    std::vector<uint8_t> first, second;
    const bool decoded = Decode(*decoder, block, room, first);
    FUZZ_CHECK(Decode(*decoder, block, room, second) == decoded);
    FUZZ_CHECK(first == second);

    // A smaller room stops the same decode earlier: what it gives is the front of the full output.
    if (decoded && !first.empty())
    {
        const size_t shorter = cut % first.size();
        std::vector<uint8_t> front;
        if (Decode(*decoder, block, shorter, front))
        {
            FUZZ_CHECK(front.size() <= shorter);
            FUZZ_CHECK(std::equal(front.begin(), front.end(), first.begin()));
        }
    }
    QUARN_DELETE(decoder, kMemTempAlloc);
    return 0;
}
