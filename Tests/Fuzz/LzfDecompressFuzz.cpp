// LzfCodec.Decompress on any bytes, against liblzf's decoder: it returns the bytes liblzf decodes, or
// raises ArgumentException (a reference before the start) or IndexOutOfRangeException (input ending
// inside a chunk, or empty) exactly where liblzf refuses; nothing is read past the input. Inputs of two
// or more bytes also compress and decompress back to themselves, and liblzf reads that output too.
#include "Libraries/StandardScripts/Codecs/LzfCodec.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <liblzf/lzf.h>

#include <cstring>
#include <vector>

namespace LzfDecompressFuzz
{
using ScriptRuntime::Ref;
using Ostrevan::LzfCodec;

Ref<System::Array<uint8_t>> ByteArray(const uint8_t* data, size_t size)
{
    Ref<System::Array<uint8_t>> array = System::Array<uint8_t>::New(static_cast<int32_t>(size));
    if (size > 0)
        std::memcpy(array->Data(), data, size);
    return array;
}

// What liblzf decodes from the input into a buffer of exactly size bytes plus one (so that it shows
// output running past size); empty when it refuses the input.
std::vector<uint8_t> LiblzfDecode(const uint8_t* data, size_t size, size_t room)
{
    std::vector<uint8_t> out(room + 1);
    const unsigned written = size == 0 ? 0
                                       : lzf_decompress(data, static_cast<unsigned>(size), out.data(),
                                                        static_cast<unsigned>(out.size()));
    out.resize(written);
    return out;
}

void CheckDecompress(const uint8_t* data, size_t size)
{
    // An exact-size heap copy, so AddressSanitizer sees a read past the input.
    std::vector<uint8_t> input(data, data + size);
    bool decoded = false;
    std::vector<uint8_t> ours;
    try
    {
        Ref<System::Array<uint8_t>> output = LzfCodec::Decompress(ByteArray(input.data(), input.size()));
        ours.assign(output->Data(), output->Data() + output->Length());
        decoded = true;
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        FUZZ_CHECK(e.Is<System::ArgumentException>() || e.Is<System::IndexOutOfRangeException>());
    }
    // Fuzz inputs are small: the largest output (88 bytes per 3 of input) stays far below the limit,
    // so a refusal is bad data, which liblzf refuses too.
    const std::vector<uint8_t> theirs = LiblzfDecode(input.data(), input.size(), decoded ? ours.size() : size * 90);
    if (decoded)
        FUZZ_CHECK(theirs == ours);
    else
        FUZZ_CHECK(theirs.empty());
}

void CheckRoundTrip(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    Ref<System::Array<uint8_t>> compressed = LzfCodec::Compress(ByteArray(data, size));
    FUZZ_CHECK(static_cast<size_t>(compressed->Length()) <= size + (size + 31) / 32);
    Ref<System::Array<uint8_t>> back = LzfCodec::Decompress(compressed);
    FUZZ_CHECK(static_cast<size_t>(back->Length()) == size &&
               (size == 0 || std::memcmp(back->Data(), data, size) == 0));
    const std::vector<uint8_t> theirs =
        LiblzfDecode(compressed->Data(), static_cast<size_t>(compressed->Length()), size);
    // No bytes: an empty vector's data() may be null, which memcmp must not be given.
    FUZZ_CHECK(theirs.size() == size && (size == 0 || std::memcmp(theirs.data(), data, size) == 0));
}
} // namespace LzfDecompressFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = ScriptRuntime::Initialize();
    (void)s_Started;
    LzfDecompressFuzz::CheckDecompress(data, size);
    LzfDecompressFuzz::CheckRoundTrip(data, size);
    ScriptRuntime::DrainDeferredReleases();
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <string>

// Seeds: blocks this codec writes (text, a run, incompressible bytes, the shortest input), one liblzf
// writes with its other hash, and the faults the reader refuses.
int main(int argc, char** argv)
{
    using namespace LzfDecompressFuzz;
    using SerializeFuzzSeeds::WriteSeed;
    LLVMFuzzerInitialize(&argc, &argv);
    ScriptRuntime::Initialize();
    const std::string folder = argc > 1 ? argv[1] : ".";
    auto compressed = [](const std::string& text) {
        Ref<System::Array<uint8_t>> out =
            LzfCodec::Compress(ByteArray(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        return std::vector<uint8_t>(out->Data(), out->Data() + out->Length());
    };
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "the bridge holds " + std::to_string(i * 37 % 11) + " links of steel; ";
    std::string incompressible;
    for (int i = 0; i < 300; ++i)
        incompressible += static_cast<char>((i * 167 + (i >> 3) * 29) & 0xFF);
    bool ok = WriteSeed(folder, "seed-text", compressed(text));
    ok = WriteSeed(folder, "seed-run", compressed(std::string(1000, 'x'))) && ok;
    ok = WriteSeed(folder, "seed-incompressible", compressed(incompressible)) && ok;
    ok = WriteSeed(folder, "seed-two-bytes", compressed("ab")) && ok;
    std::vector<uint8_t> theirs(text.size() * 2);
    theirs.resize(lzf_compress(text.data(), static_cast<unsigned>(text.size()), theirs.data(),
                               static_cast<unsigned>(theirs.size())));
    ok = WriteSeed(folder, "seed-liblzf-text", theirs) && ok;
    ok = WriteSeed(folder, "seed-reference-before-start", {0, 'a', 0x20, 0x01}) && ok;
    std::vector<uint8_t> cut = compressed(text);
    cut.resize(cut.size() - 1);
    ok = WriteSeed(folder, "seed-truncated", cut) && ok;
    ok = WriteSeed(folder, "seed-long-reference-cut", {0, 'a', 0xE0}) && ok;
    return ok ? 0 : 1;
}
#endif
