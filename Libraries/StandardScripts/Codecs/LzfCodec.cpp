#include "Libraries/StandardScripts/Codecs/LzfCodec.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <string>

namespace Ostrevan
{
namespace LzfCodecCpp
{
// Input positions of earlier three-byte groups by hash. One table per thread: a table shared between
// threads would let one compression read positions another stored, beyond its own input. Positions
// fit 32 bits since arrays hold at most 2^31 - 1 bytes.
thread_local int32_t t_HashTable[LzfCodec::HSIZE];

// The slot of a hash value: the right shift is (24 - HLOG - 5h) cut to five bits, so it varies with
// h; this exact function decides which earlier positions are tried, and so fixes the stored bytes.
inline uint32_t Slot(uint32_t h)
{
    const uint32_t shift = (uint32_t(24 - LzfCodec::HLOG) - 5u * h) & 31u;
    return ((h ^ (h << 5)) >> shift) & uint32_t(LzfCodec::HSIZE - 1);
}

// How many bytes from the fourth on match, up to maxLength (the first three are known to): eight at a
// time where eight remain before maxLength, then one at a time. Reads stay below maxLength.
inline size_t MatchLength(const uint8_t* earlier, const uint8_t* here, size_t maxLength)
{
    size_t length = 3;
    while (length + 8 <= maxLength)
    {
        uint64_t a, b;
        std::memcpy(&a, earlier + length, 8);
        std::memcpy(&b, here + length, 8);
        if (a != b)
            return length + static_cast<size_t>(std::countr_zero(a ^ b) / 8); // the first differing byte
        length += 8;
    }
    while (length < maxLength && earlier[length] == here[length])
        ++length;
    return length;
}

Ref<System::Array<uint8_t>> CopyOf(const System::Array<uint8_t>& buffer, size_t count)
{
    Ref<System::Array<uint8_t>> result = System::Array<uint8_t>::New(static_cast<int32_t>(count));
    if (count > 0)
        std::memcpy(result->Data(), buffer.Data(), count);
    return result;
}

[[noreturn]] void RaiseDecodeError(const LzfDecodeResult& result)
{
    const std::string at = std::to_string(result.chunkOffset);
    if (result.status == LzfDecodeStatus::kTruncated)
        ScriptRuntime::RaiseNew<System::IndexOutOfRangeException>("LZF data ends inside the chunk at input offset " +
                                                                 at);
    ScriptRuntime::ThrowArgument("LZF data refers before the start of the output at input offset " + at, "input");
}

void CheckCompressible(const Ref<System::Array<uint8_t>>& input)
{
    if (input.IsNull())
        ScriptRuntime::ThrowNullReference();
    if (input->Length() < 2) // the compressor reads the first two bytes before anything else
        ScriptRuntime::ThrowIndexOutOfRange();
}
} // namespace LzfCodecCpp

size_t LzfCodec::CompressBytes(const uint8_t* in, size_t n, uint8_t* out, size_t cap)
{
    int32_t* table = LzfCodecCpp::t_HashTable;
    std::fill(table, table + HSIZE, 0);
    uint32_t h = (uint32_t(in[0]) << 8) | in[1];
    size_t i = 0, o = 0, lit = 0;
    for (;;)
    {
        if (i + 2 < n)
        {
            h = (h << 8) | in[i + 2];
            const uint32_t slot = LzfCodecCpp::Slot(h);
            const size_t ref = static_cast<size_t>(table[slot]);
            table[slot] = static_cast<int32_t>(i);
            const size_t off = i - ref - 1;
            // Every table entry lies before i, so the three bytes at ref can be read whatever the
            // other tests say; testing all at once leaves one branch, which incompressible data
            // predicts (a candidate's bytes rarely match there, while its distance often fits).
            const uint32_t differs = (in[ref] ^ in[i]) | (in[ref + 1] ^ in[i + 1]) | (in[ref + 2] ^ in[i + 2]);
            if ((off < size_t(MAX_OFF)) & (i + 4 < n) & (ref > 0) & (differs == 0))
            {
                const size_t maxLength = std::min(n - i - 2, size_t(MAX_REF));
                if (o + lit + 4 >= cap)
                    return 0;
                const size_t length = LzfCodecCpp::MatchLength(in + ref, in + i, maxLength);
                if (lit > 0)
                {
                    out[o++] = static_cast<uint8_t>(lit - 1);
                    std::memcpy(out + o, in + i - lit, lit);
                    o += lit;
                    lit = 0;
                }
                const size_t stored = length - 2;
                if (stored < 7)
                    out[o++] = static_cast<uint8_t>((off >> 8) + (stored << 5));
                else
                {
                    out[o++] = static_cast<uint8_t>((off >> 8) + 224);
                    out[o++] = static_cast<uint8_t>(stored - 7);
                }
                out[o++] = static_cast<uint8_t>(off & 255);
                // The match's last two positions enter the table; i ends behind the match.
                i += stored;
                h = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
                table[LzfCodecCpp::Slot(h)] = static_cast<int32_t>(i);
                ++i;
                h = (h << 8) | in[i + 2];
                table[LzfCodecCpp::Slot(h)] = static_cast<int32_t>(i);
                ++i;
                continue;
            }
        }
        else if (i == n)
            break;
        ++lit;
        ++i;
        if (lit == size_t(MAX_LIT))
        {
            if (o + 1 + MAX_LIT >= cap)
                return 0;
            out[o++] = MAX_LIT - 1;
            std::memcpy(out + o, in + i - lit, lit);
            o += lit;
            lit = 0;
        }
    }
    if (lit > 0)
    {
        if (o + lit + 1 >= cap)
            return 0;
        out[o++] = static_cast<uint8_t>(lit - 1);
        std::memcpy(out + o, in + i - lit, lit);
        o += lit;
    }
    return o;
}

LzfDecodeResult LzfCodec::DecompressBytes(const uint8_t* in, size_t n, uint8_t* out, size_t cap)
{
    size_t i = 0, o = 0;
    do
    {
        const size_t chunk = i;
        if (i >= n)
            return {LzfDecodeStatus::kTruncated, 0, chunk};
        const uint32_t control = in[i++];
        if (control < 32)
        {
            const size_t run = control + 1;
            if (o + run > cap)
                return {LzfDecodeStatus::kOutputTooSmall, 0, chunk};
            if (run > n - i)
                return {LzfDecodeStatus::kTruncated, 0, chunk};
            std::memcpy(out + o, in + i, run);
            i += run;
            o += run;
            continue;
        }
        size_t length = control >> 5;
        const size_t distance = (size_t(control & 31) << 8) + 1;
        if (length == 7)
        {
            if (i >= n)
                return {LzfDecodeStatus::kTruncated, 0, chunk};
            length += in[i++];
        }
        if (i >= n)
            return {LzfDecodeStatus::kTruncated, 0, chunk};
        const size_t back = distance + in[i++];
        if (o + length + 2 > cap)
            return {LzfDecodeStatus::kOutputTooSmall, 0, chunk};
        if (back > o)
            return {LzfDecodeStatus::kReferenceBeforeStart, 0, chunk};
        const uint8_t* from = out + o - back;
        uint8_t* to = out + o;
        if (back >= length + 2)
            std::memcpy(to, from, length + 2);
        else // byte by byte: a reference that overlaps its own output repeats it
            for (size_t k = 0; k < length + 2; ++k)
                to[k] = from[k];
        o += length + 2;
    } while (i < n);
    return {LzfDecodeStatus::kDone, o, 0};
}

int32_t LzfCodec::CompressInto(Ref<System::Array<uint8_t>> input, Ref<System::Array<uint8_t>> output)
{
    LzfCodecCpp::CheckCompressible(input);
    if (output.IsNull())
        ScriptRuntime::ThrowNullReference();
    return static_cast<int32_t>(CompressBytes(input->Data(), static_cast<size_t>(input->Length()), output->Data(),
                                              static_cast<size_t>(output->Length())));
}

int32_t LzfCodec::DecompressInto(Ref<System::Array<uint8_t>> input, Ref<System::Array<uint8_t>> output)
{
    if (input.IsNull() || output.IsNull())
        ScriptRuntime::ThrowNullReference();
    const LzfDecodeResult result = DecompressBytes(input->Data(), static_cast<size_t>(input->Length()),
                                                   output->Data(), static_cast<size_t>(output->Length()));
    if (result.status == LzfDecodeStatus::kTruncated)
        LzfCodecCpp::RaiseDecodeError(result);
    return result.status == LzfDecodeStatus::kDone ? static_cast<int32_t>(result.written) : 0;
}

Ref<System::Array<uint8_t>> LzfCodec::Compress(Ref<System::Array<uint8_t>> input)
{
    LzfCodecCpp::CheckCompressible(input);
    int64_t size = int64_t(input->Length()) * 2;
    for (;;)
    {
        // The output never needs more than the input plus one byte per 32; the cap keeps a length.
        size = std::min<int64_t>(size, INT32_MAX);
        Ref<System::Array<uint8_t>> buffer = System::Array<uint8_t>::New(static_cast<int32_t>(size));
        const size_t written = CompressBytes(input->Data(), static_cast<size_t>(input->Length()), buffer->Data(),
                                             static_cast<size_t>(size));
        if (written > 0)
            return LzfCodecCpp::CopyOf(*buffer, written);
        size *= 2;
    }
}

Ref<System::Array<uint8_t>> LzfCodec::Decompress(Ref<System::Array<uint8_t>> input)
{
    if (input.IsNull())
        ScriptRuntime::ThrowNullReference();
    int64_t size = std::max<int64_t>(int64_t(input->Length()) * 2, 1);
    for (;;)
    {
        size = std::min(size, kMaxDecompressedBytes);
        Ref<System::Array<uint8_t>> buffer = System::Array<uint8_t>::New(static_cast<int32_t>(size));
        const LzfDecodeResult result = DecompressBytes(input->Data(), static_cast<size_t>(input->Length()),
                                                       buffer->Data(), static_cast<size_t>(size));
        if (result.status == LzfDecodeStatus::kDone)
            return LzfCodecCpp::CopyOf(*buffer, result.written);
        if (result.status != LzfDecodeStatus::kOutputTooSmall)
            LzfCodecCpp::RaiseDecodeError(result); // no larger buffer cures bad data
        if (size == kMaxDecompressedBytes)
            ScriptRuntime::ThrowArgument("LZF data decompresses to more than " +
                                             std::to_string(kMaxDecompressedBytes >> 20) + " MiB",
                                         "input");
        size *= 2;
    }
}
} // namespace Ostrevan
