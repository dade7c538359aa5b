/*
 * Builds and takes apart the packaged form: Pack serializes and compresses a document, Join puts a
 * header document in front of it, and Unpack reverses both for a stream that already stands behind
 * the header. The checksum covers the compressed bytes, so Unpack can verify them before
 * decompressing.
 */
#include "Game/LevelData/PackagedModelFile.h"

#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "Libraries/StandardScripts/Codecs/LzfCodec.h"

#include <algorithm>
#include <string>

namespace Brenvik::PackagedModelFile
{
using KolvaneProtocolBuffersModel::TessarineSerializer;

Body Pack(TessarineSerializer& serializer, const Ref<System::Object>& value)
{
    Ref<System::IO::MemoryStream> document = ScriptRuntime::New<System::IO::MemoryStream>();
    serializer.WriteDocument(document, value, value->GetType());
    Ref<System::Array<uint8_t>> compressed = Ostrevan::LzfCodec::Compress(document->ToArray());
    document->Close();
    // The unsigned sum is kept in a signed field with the same bits, so it may look negative:
    // 0x80010001 is stored as -2147418111. Unpack casts it back before comparing.
    return Body{compressed, static_cast<int32_t>(Ostrevan::Checksum::Adler32(compressed, 1))};
}

Ref<System::Array<uint8_t>> Join(TessarineSerializer& serializer, const Ref<System::Object>& header, const Body& body)
{
    Ref<System::IO::MemoryStream> output = ScriptRuntime::New<System::IO::MemoryStream>();
    serializer.WriteDocument(output, header, header->GetType());
    // The body goes in without a length of its own; a reader knows where it ends only from the
    // header's BodyLength.
    output->Write(body.bytes, 0, body.bytes->Length());
    Ref<System::Array<uint8_t>> bytes = output->ToArray();
    output->Close();
    return bytes;
}

ModelFileResult Unpack(TessarineSerializer& serializer, System::IO::Stream& stream, int32_t bodyLength,
                       int32_t bodyChecksum, const Ref<System::Type>& type, Ref<System::Object>& document)
{
    // The length check below also refuses negative lengths: -1 becomes 4294967295, less 1 is still
    // far above the limit. The limit itself passes, as 104857599 is below 104857600.
    document = Ref<System::Object>();
    // 0 wraps to the largest unsigned value, so one comparison refuses it with the lengths beyond 100 MiB.
    if (static_cast<uint32_t>(bodyLength) - 1u >= static_cast<uint32_t>(kMaxBodyLength))
        return ModelFileResult::BadPayloadLength;
    // Fewer bytes than announced are refused before the body's buffer is made.
    if (stream.get_Length() - stream.get_Position() < bodyLength)
        return ModelFileResult::BadPayloadLength;
    Ref<System::Array<uint8_t>> body = System::Array<uint8_t>::New(bodyLength);
    if (stream.Read(body, 0, bodyLength) != bodyLength)
        return ModelFileResult::BadPayloadLength;
    if (Ostrevan::Checksum::Adler32(body, 1) != static_cast<uint32_t>(bodyChecksum))
        return ModelFileResult::ChecksumMismatch;
    Ref<System::IO::MemoryStream> inner =
        ScriptRuntime::New<System::IO::MemoryStream>(Ostrevan::LzfCodec::Decompress(body), false);
    // If decompressing or reading throws, document is still null from the start of the method.
    document = serializer.ReadDocument(inner, type);
    inner->Close();
    return ModelFileResult::Ok;
}

Ref<System::String> DescribeFailure(const char* text, const ScriptRuntime::ManagedException& failure)
{
    Ref<System::String> message = failure.Get()->GetMessage();
    return System::String::FromUtf8(std::string(text) + (message.IsNull() ? std::string("(no message)") : message->ToUtf8()));
}
} // namespace Brenvik::PackagedModelFile
