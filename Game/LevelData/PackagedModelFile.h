#pragma once
// The scheme that level files and the save file share: [count][header message][body], the body the
// LZF-compressed document ([count][message]) whose length and Adler-32 the header carries. The body is
// checked (length 1 to 104857600, all bytes present, checksum) before it is decompressed, so a damaged
// header never makes the reader allocate more than 100 MiB. The serializer's and the codecs' failures
// pass through as script exceptions; the file codecs catch them. Caller's thread.
#include "Game/LevelData/ModelFileResult.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik::PackagedModelFile
{
using ScriptRuntime::Ref;

constexpr int32_t kMaxBodyLength = 104857600;

// The compressed body of a document and its Adler-32 (started at 1).
struct Body
{
    Ref<System::Array<uint8_t>> bytes;
    int32_t checksum;
};

Body Pack(KolvaneProtocolBuffersModel::TessarineSerializer& serializer, const Ref<System::Object>& value);
// The header document followed by the body.
Ref<System::Array<uint8_t>> Join(KolvaneProtocolBuffersModel::TessarineSerializer& serializer,
                                 const Ref<System::Object>& header, const Body& body);

// Reads the body that follows the header in the stream, checks it as the header describes it and
// reads the document inside as the type; Ok with the document (null when the body holds none), or
// BadPayloadLength or ChecksumMismatch with nothing decompressed.
ModelFileResult Unpack(KolvaneProtocolBuffersModel::TessarineSerializer& serializer, System::IO::Stream& stream,
                       int32_t bodyLength, int32_t bodyChecksum, const Ref<System::Type>& type,
                       Ref<System::Object>& document);

// A log line: the fixed text, then the failure's message.
Ref<System::String> DescribeFailure(const char* text, const ScriptRuntime::ManagedException& failure);
} // namespace Brenvik::PackagedModelFile
