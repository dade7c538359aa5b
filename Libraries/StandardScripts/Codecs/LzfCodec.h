#pragma once
// LZF byte blocks (the liblzf block format: literal runs and back references, no header, no checksum),
// the compressed form of saved data. The compressor's hash (14 bits, a shift that varies with the hash)
// fixes the bytes it writes, so stored data stays byte for byte what earlier saves wrote; any LZF
// decoder reads them, and this decoder reads any LZF encoder's blocks. Any thread: each thread
// compresses with a hash table of its own.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace Ostrevan
{
using ScriptRuntime::Ref;

// How a decode ended, with the input offset of the chunk at fault.
enum class LzfDecodeStatus
{
    kDone,
    kOutputTooSmall,
    kReferenceBeforeStart,
    kTruncated,
};

struct LzfDecodeResult
{
    LzfDecodeStatus status;
    size_t written;     // kDone: the bytes written
    size_t chunkOffset; // otherwise: where the chunk at fault starts
};

class LzfCodec : public System::Object
{
    SCRIPT_CLASS(LzfCodec, System::Object)

public:
    static constexpr int32_t HLOG = 14;
    static constexpr int32_t HSIZE = 1 << HLOG;
    static constexpr int32_t MAX_LIT = 1 << 5;
    static constexpr int32_t MAX_OFF = 1 << 13;
    static constexpr int32_t MAX_REF = (1 << 8) + (1 << 3);

    // Input under two bytes raises IndexOutOfRangeException; null raises NullReferenceException.
    static Ref<System::Array<uint8_t>> Compress(Ref<System::Array<uint8_t>> input);
    // Retries with a doubled buffer while the output does not fit, up to kMaxDecompressedBytes. A back
    // reference before the start of the output raises ArgumentException, input that ends inside a
    // chunk (or is empty) IndexOutOfRangeException, both naming the input offset; output that would
    // pass the limit raises ArgumentException.
    static Ref<System::Array<uint8_t>> Decompress(Ref<System::Array<uint8_t>> input);
    // The bytes written, or 0 when output is too small.
    static int32_t CompressInto(Ref<System::Array<uint8_t>> input, Ref<System::Array<uint8_t>> output);
    // The bytes written, or 0 when output is too small or a back reference points before its start;
    // input that ends inside a chunk raises IndexOutOfRangeException.
    static int32_t DecompressInto(Ref<System::Array<uint8_t>> input, Ref<System::Array<uint8_t>> output);

    // The largest output Decompress makes: the largest stored body a saved file holds.
    SCRIPT_HIDDEN static constexpr int64_t kMaxDecompressedBytes = int64_t(256) << 20;

    // The coders over plain memory (no allocation): CompressBytes returns 0 when output is too small
    // and needs inputSize >= 2.
    SCRIPT_HIDDEN static size_t CompressBytes(const uint8_t* input, size_t inputSize, uint8_t* output,
                                              size_t outputSize);
    SCRIPT_HIDDEN static LzfDecodeResult DecompressBytes(const uint8_t* input, size_t inputSize, uint8_t* output,
                                                         size_t outputSize);
};
} // namespace Ostrevan
