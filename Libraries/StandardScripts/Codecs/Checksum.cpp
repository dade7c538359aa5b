#include "Libraries/StandardScripts/Codecs/Checksum.h"

#include <zlib.h>

namespace Ostrevan
{
namespace ChecksumCpp
{
constexpr uint32_t kAdlerModulus = 65521;
// Characters are narrowed to their low bytes through a buffer of this many at a time.
constexpr size_t kNarrowedChunk = 4096;

// The sums are reduced modulo 65521 after every block, so a seed whose halves are 65521 or more gives
// what its reduced halves give; zlib expects reduced halves.
uint32_t ReducedSeed(uint32_t seed)
{
    return ((seed >> 16) % kAdlerModulus) << 16 | (seed & 0xFFFF) % kAdlerModulus;
}
} // namespace ChecksumCpp

uint32_t Checksum::Adler32Of(const uint8_t* bytes, size_t count, uint32_t seed)
{
    if (count == 0)
        return seed;
    return static_cast<uint32_t>(adler32_z(ChecksumCpp::ReducedSeed(seed), bytes, count));
}

uint32_t Checksum::Adler32(Ref<System::Array<uint8_t>> bytes, uint32_t seed)
{
    if (bytes.IsNull())
        ScriptRuntime::ThrowNullReference();
    return Adler32Of(bytes->Data(), static_cast<size_t>(bytes->Length()), seed);
}

uint32_t Checksum::Adler32(Ref<System::String> text, uint32_t seed)
{
    if (text.IsNull())
        ScriptRuntime::ThrowNullReference();
    const char16_t* chars = text->GetChars();
    size_t count = static_cast<size_t>(text->GetLength());
    uint32_t sum = seed;
    uint8_t narrowed[ChecksumCpp::kNarrowedChunk];
    while (count > 0)
    {
        const size_t chunk = count < ChecksumCpp::kNarrowedChunk ? count : ChecksumCpp::kNarrowedChunk;
        for (size_t i = 0; i < chunk; ++i)
            narrowed[i] = static_cast<uint8_t>(chars[i] & 0xFF);
        sum = Adler32Of(narrowed, chunk, sum);
        chars += chunk;
        count -= chunk;
    }
    return sum;
}

int32_t Checksum::Hash32(Ref<System::Array<uint8_t>> bytes)
{
    if (bytes.IsNull())
        ScriptRuntime::ThrowNullReference();
    uint32_t h = 2166136261u;
    const uint8_t* data = bytes->Data();
    for (int32_t i = 0; i < bytes->Length(); ++i)
        h = (h ^ data[i]) * 16777619u;
    // The mix shifts right arithmetically (a signed value): C++20 defines >> of a negative int that way.
    int32_t s = static_cast<int32_t>(h);
    s = static_cast<int32_t>(static_cast<uint32_t>(s) + (static_cast<uint32_t>(s) << 13));
    s ^= s >> 7;
    s = static_cast<int32_t>(static_cast<uint32_t>(s) + (static_cast<uint32_t>(s) << 3));
    s ^= s >> 17;
    s = static_cast<int32_t>(static_cast<uint32_t>(s) + (static_cast<uint32_t>(s) << 5));
    return s;
}
} // namespace Ostrevan
