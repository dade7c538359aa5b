#include "Libraries/StandardScripts/Codecs/Checksum.h"

namespace Ostrevan
{
namespace ChecksumCpp
{
constexpr uint32_t kAdlerModulus = 65521;
// The sums are reduced after at most this many elements; any block up to 5552 keeps b within 32 bits,
// and the stored checksums do not depend on the block length.
constexpr size_t kAdlerBlock = 3800;

template <class Element, class LowByte> uint32_t Adler32Over(const Element* elements, size_t count, uint32_t seed,
                                                             LowByte lowByte)
{
    uint32_t a = seed & 0xFFFF;
    uint32_t b = seed >> 16;
    while (count > 0)
    {
        const size_t block = count < kAdlerBlock ? count : kAdlerBlock;
        for (size_t i = 0; i < block; ++i)
        {
            a += lowByte(elements[i]);
            b += a;
        }
        a %= kAdlerModulus;
        b %= kAdlerModulus;
        elements += block;
        count -= block;
    }
    return a | (b << 16);
}
} // namespace ChecksumCpp

uint32_t Checksum::Adler32Of(const uint8_t* bytes, size_t count, uint32_t seed)
{
    return ChecksumCpp::Adler32Over(bytes, count, seed, [](uint8_t x) { return uint32_t(x); });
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
    return ChecksumCpp::Adler32Over(text->GetChars(), static_cast<size_t>(text->GetLength()), seed,
                                    [](char16_t c) { return uint32_t(c & 0xFF); });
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
