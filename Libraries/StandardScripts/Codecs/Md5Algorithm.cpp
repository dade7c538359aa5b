/*
 * Cuts a message that arrives in pieces of varying length into the 64-byte blocks MD5 compresses.
 * HashCore runs full blocks into state and holds the remainder in buffer for the next call;
 * HashFinal passes that remainder and the message length to Md5::Finish. Initialize must run again
 * before another message, as HashFinal does not call it.
 */
#include "Libraries/StandardScripts/Codecs/Md5Algorithm.h"

#include "Libraries/StandardScripts/Codecs/Md5.h"

#include <cstring>

namespace Ostrevan
{
void Md5Algorithm::Ctor()
{
    m_HashSizeValue = 128;
    Initialize();
}

void Md5Algorithm::Initialize()
{
    buffer = System::Array<uint8_t>::New(Md5::kBlockBytes);
    bufferCount = 0;
    totalLength = 0;
    state = System::Array<uint32_t>::New(4);
    Md5::InitialState(state->Data());
}

void Md5Algorithm::HashCore(Ref<System::Array<uint8_t>> array, int32_t start, int32_t count)
{
    if (array.IsNull())
        ScriptRuntime::ThrowArgumentNull("array");
    // The sum is taken in 64 bits, so a large start plus count cannot wrap and pass the check.
    if (start < 0 || count < 0 || int64_t(start) + count > array->Length())
        ScriptRuntime::ThrowArgumentOutOfRange(start < 0 ? "start" : "count");
    const uint8_t* input = array->Data() + start;
    const int32_t held = bufferCount;
    if (held + count < Md5::kBlockBytes)
    {
        std::memcpy(buffer->Data() + held, input, size_t(count));
        bufferCount = held + count;
    }
    else
    {
        // With 60 bytes held and 10 arriving, fill is 4: one block is compressed, offset becomes 4
        // and the last 6 bytes are kept.
        const int32_t fill = Md5::kBlockBytes - held;
        std::memcpy(buffer->Data() + held, input, size_t(fill));
        Md5::CompressBlock(state->Data(), buffer->Data());
        int32_t offset = fill;
        for (; count - offset >= Md5::kBlockBytes; offset += Md5::kBlockBytes)
            Md5::CompressBlock(state->Data(), input + offset);
        bufferCount = count - offset; // (held + count) mod 64
        std::memcpy(buffer->Data(), input + offset, size_t(bufferCount));
    }
    totalLength += count;
}

Ref<System::Array<uint8_t>> Md5Algorithm::HashFinal()
{
    uint8_t digest[Md5::kDigestBytes];
    // MD5 records the message length in bits, so 3 bytes are passed as 24.
    Md5::Finish(state->Data(), buffer->Data(), size_t(bufferCount), uint64_t(totalLength) * 8, digest);
    Ref<System::Array<uint8_t>> result = System::Array<uint8_t>::New(Md5::kDigestBytes);
    std::memcpy(result->Data(), digest, sizeof(digest));
    m_HashValue = result;
    return result;
}
} // namespace Ostrevan
