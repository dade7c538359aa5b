// The standard script library's codecs against their library peers, on 1 MB inputs, in one binary:
// - LZF: CompressInto and DecompressInto against liblzf's lzf_compress and lzf_decompress, on text
//   (words with numbers: compressible) and on random bytes (incompressible), the decoders also on one
//   line repeated; Decompress beside them, with its buffer doubling (it starts at twice the input and
//   decodes again after each doubling).
// - MD5: Md5.ComputeHash against Mbed TLS's mbedtls_md5_ret.
// - Adler-32: Checksum.Adler32 against zlib's adler32.
// Goal: each subject within 1.5x of its peer, Adler-32 within 1.1x (zlib computes both). The bytes and
// buffers are made before the timing. `--check-goals` times each subject and its peer by turns (medians of
// interleaved rounds) and exits 1 when a goal is missed.
#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "Libraries/StandardScripts/Codecs/LzfCodec.h"
#include "Libraries/StandardScripts/Codecs/Md5.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>
#include <liblzf/lzf.h>
#include <mbedtls/md5.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace StandardCodecsBench
{
using Ostrevan::LzfCodec;
using ScriptRuntime::Ref;

constexpr int32_t kInputBytes = 1 << 20;

Ref<System::Array<uint8_t>> NewArray(int32_t size)
{
    return System::Array<uint8_t>::New(size);
}

// Words of a level description with numbers among them: compressible, with matches of many lengths.
Ref<System::Array<uint8_t>> MakeText()
{
    static const char* const kWords[] = {"bridge ", "link ", "joint ", "vehicle ", "anchor ", "level ",
                                         "stress ", "the ",  "of ",    "a ",       "\n",      "steel "};
    std::mt19937 random(1);
    std::string text;
    while (text.size() < size_t(kInputBytes))
    {
        text += kWords[random() % std::size(kWords)];
        if (random() % 5 == 0)
            text += std::to_string(random() % 10000);
    }
    Ref<System::Array<uint8_t>> array = NewArray(kInputBytes);
    std::memcpy(array->Data(), text.data(), size_t(kInputBytes));
    return array;
}

Ref<System::Array<uint8_t>> MakeRandom()
{
    std::mt19937 random(2);
    Ref<System::Array<uint8_t>> array = NewArray(kInputBytes);
    for (uint8_t& b : *array)
        b = static_cast<uint8_t>(random());
    return array;
}

// One level line over and over: about 60 to 1, so Decompress doubles its buffer six times.
Ref<System::Array<uint8_t>> MakeRepeated()
{
    const std::string line = "link 12 joint 7 anchor 3 steel 0.25 load 1200\n";
    Ref<System::Array<uint8_t>> array = NewArray(kInputBytes);
    for (int32_t i = 0; i < kInputBytes; ++i)
        (*array)[i] = static_cast<uint8_t>(line[size_t(i) % line.size()]);
    return array;
}

// The input of each benchmark argument: 0 text, 1 random bytes, 2 one line repeated; with its
// compressed form.
struct Input
{
    Ref<System::Array<uint8_t>> plain;
    Ref<System::Array<uint8_t>> compressed;
};

const Input& InputOf(int64_t kind)
{
    static const Input s_Inputs[3] = {{MakeText(), {}}, {MakeRandom(), {}}, {MakeRepeated(), {}}};
    Input& input = const_cast<Input&>(s_Inputs[kind]);
    if (input.compressed.IsNull())
        input.compressed = LzfCodec::Compress(input.plain);
    return input;
}

// The bytes are the input's plain form.
void CheckPlain(const uint8_t* bytes, int64_t length, const Input& input, const char* what)
{
    CheckResult(length == kInputBytes && std::memcmp(bytes, input.plain->Data(), size_t(kInputBytes)) == 0, what);
}

// The compressed bytes read back, by the peer's decoder, to the input's plain form.
void CheckCompressed(const uint8_t* bytes, int64_t length, const Input& input, const char* what)
{
    std::vector<uint8_t> plain(static_cast<size_t>(kInputBytes));
    const unsigned read = length > 0 ? lzf_decompress(bytes, unsigned(length), plain.data(), unsigned(kInputBytes)) : 0;
    CheckPlain(plain.data(), read, input, what);
}

// The peers' digests of the random input, once: MD5 by Mbed TLS, Adler-32 by zlib.
const uint8_t* PeerMd5()
{
    static unsigned char s_Digest[16];
    static const bool s_Done = mbedtls_md5_ret(InputOf(1).plain->Data(), kInputBytes, s_Digest) == 0;
    (void)s_Done;
    return s_Digest;
}

uLong PeerAdler32()
{
    static const uLong s_Value = adler32(1u, InputOf(1).plain->Data(), uInt(kInputBytes));
    return s_Value;
}

void SetBytes(benchmark::State& state, int64_t kind)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * kInputBytes);
    state.SetLabel(kind == 0 ? "text" : kind == 1 ? "random" : "repeated");
}

void BM_LzfCompressInto(benchmark::State& state)
{
    const Input& input = InputOf(state.range(0));
    Ref<System::Array<uint8_t>> output = NewArray(kInputBytes * 2);
    int32_t length = 0;
    for (auto _ : state)
    {
        length = LzfCodec::CompressInto(input.plain, output);
        benchmark::DoNotOptimize(std::as_const(length));
    }
    CheckCompressed(output->Data(), length, input, "the compressed bytes do not read back to the input");
    SetBytes(state, state.range(0));
}

void BM_LiblzfCompress(benchmark::State& state)
{
    const Input& input = InputOf(state.range(0));
    Ref<System::Array<uint8_t>> output = NewArray(kInputBytes * 2);
    unsigned length = 0;
    for (auto _ : state)
    {
        length = lzf_compress(input.plain->Data(), kInputBytes, output->Data(), kInputBytes * 2);
        benchmark::DoNotOptimize(std::as_const(length));
    }
    CheckCompressed(output->Data(), length, input, "liblzf's compressed bytes do not read back to the input");
    SetBytes(state, state.range(0));
}

void BM_LzfDecompressInto(benchmark::State& state)
{
    const Input& input = InputOf(state.range(0));
    Ref<System::Array<uint8_t>> output = NewArray(kInputBytes);
    int32_t length = 0;
    for (auto _ : state)
    {
        length = LzfCodec::DecompressInto(input.compressed, output);
        benchmark::DoNotOptimize(std::as_const(length));
    }
    CheckPlain(output->Data(), length, input, "the decompressed bytes are not the input");
    SetBytes(state, state.range(0));
}

void BM_LiblzfDecompress(benchmark::State& state)
{
    const Input& input = InputOf(state.range(0));
    Ref<System::Array<uint8_t>> output = NewArray(kInputBytes);
    unsigned length = 0;
    for (auto _ : state)
    {
        length =
            lzf_decompress(input.compressed->Data(), unsigned(input.compressed->Length()), output->Data(), kInputBytes);
        benchmark::DoNotOptimize(std::as_const(length));
    }
    CheckPlain(output->Data(), length, input, "liblzf's decompressed bytes are not the input");
    SetBytes(state, state.range(0));
}

// With its retries: a buffer of twice the compressed size first, doubled while the output does not fit
// (the counter gives the compressed size), then the result's copy.
void BM_LzfDecompressWithRetries(benchmark::State& state)
{
    const Input& input = InputOf(state.range(0));
    Ref<System::Array<uint8_t>> output; // the last round's, released at the next one
    for (auto _ : state)
    {
        output = LzfCodec::Decompress(input.compressed);
        benchmark::DoNotOptimize(output.Get());
        ScriptRuntime::DrainDeferredReleases();
    }
    CheckPlain(output ? output->Data() : nullptr, output ? output->Length() : 0, input,
               "the decompressed bytes are not the input");
    output = nullptr;
    SetBytes(state, state.range(0));
    state.counters["compressed"] = double(input.compressed->Length());
}

void BM_Md5ComputeHash(benchmark::State& state)
{
    const Input& input = InputOf(1);
    Ref<System::Array<uint8_t>> digest; // the last round's, released at the next one
    for (auto _ : state)
    {
        digest = Ostrevan::Md5::ComputeHash(input.plain);
        benchmark::DoNotOptimize(digest.Get());
        ScriptRuntime::DrainDeferredReleases();
    }
    CheckResult(digest && digest->Length() == 16 && std::memcmp(digest->Data(), PeerMd5(), 16) == 0,
                "the digest is not Mbed TLS's");
    digest = nullptr;
    SetBytes(state, 1);
}

void BM_MbedTlsMd5(benchmark::State& state)
{
    const Input& input = InputOf(1);
    unsigned char digest[16] = {};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(mbedtls_md5_ret(input.plain->Data(), kInputBytes, digest));
        benchmark::ClobberMemory();
    }
    Ref<System::Array<uint8_t>> ours = Ostrevan::Md5::ComputeHash(input.plain);
    CheckResult(std::memcmp(digest, ours->Data(), 16) == 0, "Mbed TLS's digest is not the library's");
    SetBytes(state, 1);
}

void BM_Adler32(benchmark::State& state)
{
    const Input& input = InputOf(1);
    uint32_t sum = 0;
    for (auto _ : state)
    {
        sum = Ostrevan::Checksum::Adler32(input.plain, 1u);
        benchmark::DoNotOptimize(std::as_const(sum));
    }
    CheckResult(sum == PeerAdler32(), "the checksum is not zlib's");
    SetBytes(state, 1);
}

void BM_ZlibAdler32(benchmark::State& state)
{
    const Input& input = InputOf(1);
    uLong sum = 0;
    for (auto _ : state)
    {
        sum = adler32(1u, input.plain->Data(), uInt(kInputBytes));
        benchmark::DoNotOptimize(std::as_const(sum));
    }
    CheckResult(sum == Ostrevan::Checksum::Adler32(input.plain, 1u), "zlib's checksum is not the library's");
    SetBytes(state, 1);
}

int CheckGoals()
{
    constexpr int kCalls = 3;
    constexpr int kRepetitions = 7;
    Ref<System::Array<uint8_t>> output = NewArray(kInputBytes * 2);
    unsigned char digest[16] = {};
    uint32_t ours = 0;
    uLong theirs = 0;
    std::vector<RatioGoal> goals;
    for (int64_t kind : {0, 1})
        goals.push_back({kind == 0 ? "LzfCompressInto text" : "LzfCompressInto random", 1.5,
                         [&, kind] { LzfCodec::CompressInto(InputOf(kind).plain, output); },
                         [&, kind] { lzf_compress(InputOf(kind).plain->Data(), kInputBytes, output->Data(), kInputBytes * 2); }});
    for (int64_t kind : {0, 1, 2})
        goals.push_back({kind == 0 ? "LzfDecompressInto text" : kind == 1 ? "LzfDecompressInto random" : "LzfDecompressInto repeated",
                         1.5, [&, kind] { LzfCodec::DecompressInto(InputOf(kind).compressed, output); },
                         [&, kind] {
                             const Input& input = InputOf(kind);
                             lzf_decompress(input.compressed->Data(), unsigned(input.compressed->Length()), output->Data(),
                                            kInputBytes);
                         }});
    goals.push_back({"Md5", 1.5,
                     [&] {
                         benchmark::DoNotOptimize(Ostrevan::Md5::ComputeHash(InputOf(1).plain).Get());
                         ScriptRuntime::DrainDeferredReleases();
                     },
                     [&] { mbedtls_md5_ret(InputOf(1).plain->Data(), kInputBytes, digest); }});
    goals.push_back({"Adler32", 1.1, [&] { ours = Ostrevan::Checksum::Adler32(InputOf(1).plain, 1u); },
                     [&] { theirs = adler32(1u, InputOf(1).plain->Data(), uInt(kInputBytes)); }});
    const bool met = MeetsRatioGoals(goals, kCalls, kRepetitions);
    CheckResult(ours == PeerAdler32() && theirs == PeerAdler32(), "the checksums are not zlib's");
    return met ? 0 : 1;
}
} // namespace StandardCodecsBench

BENCHMARK(StandardCodecsBench::BM_LzfCompressInto)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(StandardCodecsBench::BM_LiblzfCompress)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(StandardCodecsBench::BM_LzfDecompressInto)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(StandardCodecsBench::BM_LiblzfDecompress)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(StandardCodecsBench::BM_LzfDecompressWithRetries)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(StandardCodecsBench::BM_Md5ComputeHash)->Unit(benchmark::kMicrosecond);
BENCHMARK(StandardCodecsBench::BM_MbedTlsMd5)->Unit(benchmark::kMicrosecond);
BENCHMARK(StandardCodecsBench::BM_Adler32)->Unit(benchmark::kMicrosecond);
BENCHMARK(StandardCodecsBench::BM_ZlibAdler32)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    ScriptRuntime::Initialize();
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return StandardCodecsBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
