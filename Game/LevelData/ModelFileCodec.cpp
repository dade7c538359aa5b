/*
 * Turns level models into packaged byte arrays and back, leaving the packing, joining and checking
 * of the body to PackagedModelFile. Writing packs the body first and then fills in the header that
 * describes it; reading goes the other way, header, version, then body. The out parameters are
 * cleared before the work starts, and a script exception thrown on the way ends as a Failed
 * result. Calls make their own serializer and share just the list of accepted versions.
 */
#include "Game/LevelData/ModelFileCodec.h"

#include "Game/LevelData/PackagedModelFile.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;

using System::Collections::Generic::List;

namespace ModelFileCodecTexts
{
constexpr const char* kWriteFailed = "Level file: could not write the level: ";
constexpr const char* kReadFailed = "Level file: could not read the level: ";
} // namespace ModelFileCodecTexts

void ModelFileCodec::Ctor()
{
    Object::Ctor();
}

// The list is built on the first call and the same object is handed out from then on, so a caller
// that adds to it changes what Deserialize accepts.
Ref<List<int32_t>> ModelFileCodec::get_acceptedVersions()
{
    static const Ref<List<int32_t>> s_Accepted = [] {
        Ref<List<int32_t>> versions = ScriptRuntime::New<List<int32_t>>();
        versions->Add(static_cast<int32_t>(LevelFileFormatVersion::Version1));
        return versions;
    }();
    return s_Accepted;
}

ModelFileResult ModelFileCodec::Serialize(Ref<System::Object> model, Ref<List<StringStringPair>> metadata,
                                          Out<Ref<System::Array<uint8_t>>> data)
{
    // Cleared first, so the early return and the catch block both leave the caller with null
    // rather than an old array.
    data = Ref<System::Array<uint8_t>>();
    if (model.IsNull())
    {
        QuarnEngine::Debug::LogError(SCRIPT_STR("Level file: no level to write"));
        return ModelFileResult::Failed;
    }
    try
    {
        Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
        Ref<LevelFileHeaderMessage> header = ScriptRuntime::New<LevelFileHeaderMessage>();
        header->Properties = metadata.IsNull() ? ScriptRuntime::New<List<StringStringPair>>() : metadata;
        // The body has to be packed before the header is written, because the header carries the
        // compressed length and its checksum.
        const PackagedModelFile::Body body = PackagedModelFile::Pack(*serializer, model);
        header->BodyLength = body.bytes->Length();
        header->BodyChecksum = body.checksum;
        // Assigned as the last step that can throw: if Join fails, data is still null.
        data = PackagedModelFile::Join(*serializer, header, body);
        return ModelFileResult::Ok;
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        QuarnEngine::Debug::LogError(PackagedModelFile::DescribeFailure(ModelFileCodecTexts::kWriteFailed, failure));
        return ModelFileResult::Failed;
    }
}

ModelFileResult ModelFileCodec::ReadHeader(Ref<System::Array<uint8_t>> data, Out<Ref<LevelFileHeaderMessage>> header)
{
    header = Ref<LevelFileHeaderMessage>();
    try
    {
        Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>(data, false);
        // Reading stops after the first document in the stream, so the body is neither checked nor
        // decompressed here, and the version is not compared either.
        header = ScriptRuntime::Cast<LevelFileHeaderMessage>(ScriptRuntime::New<TessarineSerializer>()->ReadDocument(
            stream, ScriptRuntime::TypeOf<LevelFileHeaderMessage>()));
        stream->Close();
        return ModelFileResult::Ok;
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        return ModelFileResult::Failed;
    }
}

ModelFileResult ModelFileCodec::Deserialize(Ref<System::Array<uint8_t>> data, Out<Ref<LevelDocumentMessage>> model,
                                            Out<Ref<List<StringStringPair>>> metadata)
{
    model = Ref<LevelDocumentMessage>();
    metadata = Ref<List<StringStringPair>>();
    try
    {
        Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
        Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>(data, false);
        Ref<LevelFileHeaderMessage> header = ScriptRuntime::Cast<LevelFileHeaderMessage>(
            serializer->ReadDocument(stream, ScriptRuntime::TypeOf<LevelFileHeaderMessage>()));
        // A header that reads as null, as with empty data, is turned into a script exception, so
        // it takes the same logged path to Failed as other unreadable input.
        if (header.IsNull())
            ScriptRuntime::ThrowNullReference();
        // Set before the version check, so a caller can still show the pairs of a level whose
        // version is refused.
        metadata = header->Properties.IsNull() ? ScriptRuntime::New<List<StringStringPair>>() : header->Properties;
        if (!get_acceptedVersions()->Contains(static_cast<int32_t>(header->Version)))
        {
            QuarnEngine::Debug::Log(System::String::FromUtf8(
                "Level file: version " + std::to_string(static_cast<int32_t>(header->Version)) + " is not supported"));
            return ModelFileResult::UnsupportedVersion;
        }
        Ref<System::Object> document;
        // The header read has left the stream at the first body byte, which is where Unpack
        // starts.
        const ModelFileResult result = PackagedModelFile::Unpack(*serializer, *stream, header->BodyLength, header->BodyChecksum,
                                                                 ScriptRuntime::TypeOf<LevelDocumentMessage>(), document);
        stream->Close();
        // When Unpack refuses the body, document is null and so is model. A document of another
        // type makes the cast throw, which ends in the catch block.
        model = ScriptRuntime::Cast<LevelDocumentMessage>(document);
        return result;
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        QuarnEngine::Debug::LogError(PackagedModelFile::DescribeFailure(ModelFileCodecTexts::kReadFailed, failure));
        return ModelFileResult::Failed;
    }
}
} // namespace Brenvik
