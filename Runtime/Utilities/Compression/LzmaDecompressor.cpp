#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <lzma.h>

#include <cstdint>

namespace LzmaDecompressorImpl
{
// The lc/lp/pb byte and the 32-bit dictionary size in front of every raw LZMA1 stream.
constexpr size_t kPropertiesSize = 5;

void* Allocate(void* opaque, size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    // May fail: the dictionary size comes from the data. liblzma turns null into LZMA_MEM_ERROR.
    return AllocateWithLabelAndOptions(count * size, 16, kMemFile, kAllocateMayFail, __FILE__, __LINE__);
}

void Free(void* opaque, void* ptr)
{
    FreeWithLabel(ptr, kMemFile);
}

const lzma_allocator kAllocator = {Allocate, Free, nullptr};

struct StreamState
{
    lzma_stream stream; // decoder tables exist only while initialised
    bool initialised;   // false until the property bytes have been read
    bool reachedEnd;    // the end mark was decoded; nothing more will come
};

// The smallest dictionary liblzma makes.
constexpr uint64_t kMinDictionarySize = 4096;

// Sets up a raw LZMA1 decoder from the property bytes; false for invalid properties or when the
// dictionary cannot be allocated. On failure the stream holds nothing to free.
// A decoder never looks further back than the output it has produced, so when the whole output is
// known to fit in outputLimit bytes, a dictionary of that size decodes exactly the same bytes: the
// dictionary size in the properties (up to 4 GiB, read from the data) is cut to it.
bool InitializeDecoder(lzma_stream& stream, const uint8_t* properties, uint64_t outputLimit = UINT64_MAX)
{
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], &kAllocator, properties, kPropertiesSize) != LZMA_OK)
        return false;
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
    const uint64_t limit = outputLimit > kMinDictionarySize ? outputLimit : kMinDictionarySize;
    if (options->dict_size > limit)
        options->dict_size = static_cast<uint32_t>(limit);
    stream = lzma_stream{}; // equal to LZMA_STREAM_INIT
    stream.allocator = &kAllocator;
    const lzma_ret result = lzma_raw_decoder(&stream, filters);
    Free(nullptr, filters[0].options); // the decoder keeps its own copy of the options
    if (result != LZMA_OK)
    {
        lzma_end(&stream);
        return false;
    }
    return true;
}

enum class DecodeStop
{
    OutputFull,
    EndMark,
    NeedsInput, // the decoder can make no progress with the input it has
    Error,
};

// Runs the decoder until the room is full, the end mark is reached or no progress is possible.
DecodeStop Decode(lzma_stream& stream, const uint8_t* source, size_t sourceSize, uint8_t* destination,
                  size_t destinationSize, size_t& consumed, size_t& produced)
{
    stream.next_in = source;
    stream.avail_in = sourceSize;
    stream.next_out = destination;
    stream.avail_out = destinationSize;
    DecodeStop stop = DecodeStop::OutputFull;
    while (stream.avail_out > 0)
    {
        const size_t inBefore = stream.avail_in;
        const size_t outBefore = stream.avail_out;
        // LZMA_RUN rather than LZMA_FINISH: the stream may lack an end mark, and its length is
        // known only to the caller, through the room it gives.
        const lzma_ret result = lzma_code(&stream, LZMA_RUN);
        if (result == LZMA_STREAM_END)
        {
            stop = DecodeStop::EndMark;
            break;
        }
        // LZMA_BUF_ERROR only reports a second call without progress (the input ran out), which
        // is not corruption; it is judged below like any stalled call.
        if (result != LZMA_OK && result != LZMA_BUF_ERROR)
        {
            stop = DecodeStop::Error;
            break;
        }
        if (stream.avail_in == inBefore && stream.avail_out == outBefore)
        {
            stop = DecodeStop::NeedsInput;
            break;
        }
    }
    consumed = sourceSize - stream.avail_in;
    produced = destinationSize - stream.avail_out;
    // The caller's buffers are gone by the next call; leave no pointers into them.
    stream.next_in = nullptr;
    stream.avail_in = 0;
    stream.next_out = nullptr;
    stream.avail_out = 0;
    return stop;
}
} // namespace LzmaDecompressorImpl

bool LzmaDecompressor::Decompress(const void* source, size_t* sourceSize, void* destination,
                                  size_t* destinationSize) const
{
    using namespace LzmaDecompressorImpl;
    if (*sourceSize < kPropertiesSize)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    lzma_stream stream;
    // One call: the output ends at the room, so the room bounds the dictionary.
    if (!InitializeDecoder(stream, bytes, *destinationSize))
        return false;
    size_t consumed = 0;
    size_t produced = 0;
    const DecodeStop stop = Decode(stream, bytes + kPropertiesSize, *sourceSize - kPropertiesSize,
                                   static_cast<uint8_t*>(destination), *destinationSize, consumed, produced);
    lzma_end(&stream);
    // Input that ends before the room is full and before an end mark is cut off: the whole
    // compressed buffer was promised.
    if (stop == DecodeStop::Error || stop == DecodeStop::NeedsInput)
        return false;
    *sourceSize = consumed + kPropertiesSize;
    *destinationSize = produced;
    return true;
}

bool LzmaDecompressor::CreateStreamState(void** state) const
{
    using namespace LzmaDecompressorImpl;
    StreamState* streamState = static_cast<StreamState*>(*state);
    if (streamState == nullptr)
        streamState = QUARN_NEW(StreamState, kMemFile);
    else if (streamState->initialised)
        lzma_end(&streamState->stream);
    streamState->stream = lzma_stream{};
    streamState->initialised = false;
    streamState->reachedEnd = false;
    *state = streamState;
    return true;
}

void LzmaDecompressor::ReleaseStreamState(void* state) const
{
    using namespace LzmaDecompressorImpl;
    StreamState* streamState = static_cast<StreamState*>(state);
    if (streamState == nullptr)
        return;
    if (streamState->initialised)
        lzma_end(&streamState->stream);
    QUARN_DELETE(streamState, kMemFile);
}

bool LzmaDecompressor::DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                                        size_t* destinationSize, bool finish) const
{
    using namespace LzmaDecompressorImpl;
    if (state == nullptr)
        return false;
    StreamState& streamState = *static_cast<StreamState*>(state);
    const uint8_t* input = static_cast<const uint8_t*>(source);
    size_t inputSize = *sourceSize;
    size_t propertiesConsumed = 0;
    if (!streamState.initialised)
    {
        if (inputSize < kPropertiesSize || !InitializeDecoder(streamState.stream, input))
            return false;
        streamState.initialised = true;
        input += kPropertiesSize;
        inputSize -= kPropertiesSize;
        propertiesConsumed = kPropertiesSize;
    }

    size_t consumed = 0;
    size_t produced = 0;
    if (!streamState.reachedEnd)
    {
        const DecodeStop stop = Decode(streamState.stream, input, inputSize, static_cast<uint8_t*>(destination),
                                       *destinationSize, consumed, produced);
        if (stop == DecodeStop::Error)
            return false;
        // With finish the caller has handed over the last input: a decoder still waiting for
        // more, with room left, holds a cut-off stream.
        if (stop == DecodeStop::NeedsInput && finish)
            return false;
        streamState.reachedEnd = stop == DecodeStop::EndMark;
    }
    *sourceSize = propertiesConsumed + consumed;
    *destinationSize = produced;
    return true;
}
