// Raw LZMA1 streams decoded piece by piece, as data that arrives in pieces is: a fresh state, then
// calls with input pieces and output rooms of sizes the input chooses (a first piece shorter than
// the 5 property bytes must fail and leave the state usable), the last piece flagged as the end.
// Checks the counts every call reports against what it was given, that a finished stream gives
// exactly what the one-call decoder gives for the same total room, and that a state reset after use
// decodes the stream again the same way. Input: total room (2 bytes), a seed for the piece sizes,
// then the stream.
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/IDecompressor.h"

#include <algorithm>
#include <vector>

namespace LzmaStreamFuzz
{
// Calls per decode: enough for every piece of the largest input, and a bound on a decoder that
// would stop making progress.
constexpr int kMaxCalls = 1 << 16;

struct PieceSizes
{
    uint32_t state;
    size_t Next(size_t limit)
    {
        state = state * 1103515245u + 12345u;
        return 1 + (state >> 8) % limit;
    }
};

// Decodes the stream into at most room bytes; false when a call fails.
bool DecodeInPieces(const IDecompressor& decoder, void* streamState, const std::string& stream, size_t room,
                    uint32_t seed, std::vector<uint8_t>& output)
{
    PieceSizes sizes{seed};
    std::vector<uint8_t> buffer(room);
    size_t position = 0;
    size_t produced = 0;
    bool started = false;
    for (int call = 0; call < kMaxCalls; ++call)
    {
        const size_t left = stream.size() - position;
        size_t piece = std::min(left, sizes.Next(64));
        if (!started && piece < 5 && left >= 5 && (seed & 1) == 0)
            piece = 5; // most runs start with the properties; the others first try a short piece
        const bool finish = piece == left;
        const size_t outPiece = std::min(room - produced, sizes.Next(256));
        size_t consumed = piece;
        size_t made = outPiece;
        // An exact block for each piece, so reading past the piece is caught.
        const std::vector<uint8_t> in(stream.begin() + static_cast<std::ptrdiff_t>(position),
                                      stream.begin() + static_cast<std::ptrdiff_t>(position + piece));
        const bool ok = decoder.DecompressStream(streamState, in.data(), &consumed, buffer.data() + produced, &made,
                                                 finish);
        if (!started && piece < 5)
        {
            FUZZ_CHECK(!ok); // the properties come first, whole
            if (left < 5)
                return false;
            continue;
        }
        if (!ok)
            return false;
        started = true;
        FUZZ_CHECK(consumed <= piece && made <= outPiece);
        position += consumed;
        produced += made;
        if (produced == room)
            break;
        // Everything handed over and nothing more came out: the end mark, or a stream without one.
        if (finish && consumed == piece && made == 0)
            break;
    }
    output.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(produced));
    return true;
}
} // namespace LzmaStreamFuzz

// The dictionary size in the properties is cut to 16 MiB here: a stream's decoder takes what the
// properties ask, up to 4 GiB, allowed to fail (its unit tests cover that), and libFuzzer would
// report every such request as running out of memory instead of exploring the decoding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LzmaStreamFuzz;
    FuzzInput input(data, size);
    const size_t room = input.U16();
    const uint32_t seed = input.U32();
    std::string stream = input.Rest();
    if (stream.size() >= 5)
        stream[4] = 0; // the top byte of the little-endian size in bytes 1..4

    IDecompressor* decoder = CreateDecompressor(CompressionType::Lzma, kMemTempAlloc);
    FUZZ_CHECK(decoder != nullptr);
    void* state = nullptr;
    FUZZ_CHECK(decoder->CreateStreamState(&state) && state != nullptr);
    std::vector<uint8_t> pieces;
    const bool decoded = DecodeInPieces(*decoder, state, stream, room, seed, pieces);

    if (decoded)
    {
        std::vector<uint8_t> whole(room == 0 ? 1 : room);
        size_t consumed = stream.size();
        size_t produced = room;
        if (decoder->Decompress(stream.data(), &consumed, whole.data(), &produced))
        {
            FUZZ_CHECK(produced <= room);
            FUZZ_CHECK(pieces.size() == produced && std::equal(pieces.begin(), pieces.end(), whole.begin()));
        }

        // The same state, reset, decodes the stream again in other pieces to the same bytes.
        void* reused = state;
        FUZZ_CHECK(decoder->CreateStreamState(&reused) && reused == state);
        std::vector<uint8_t> again;
        if (DecodeInPieces(*decoder, state, stream, room, seed * 7 + 1, again))
            FUZZ_CHECK(again == pieces);
    }
    decoder->ReleaseStreamState(state);
    decoder->ReleaseStreamState(nullptr);
    QUARN_DELETE(decoder, kMemTempAlloc);
    return 0;
}
