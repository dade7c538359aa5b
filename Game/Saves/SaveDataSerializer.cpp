/*
 * Turns the save root into bytes and back, with the packing left to PackagedModelFile. Writing
 * packs the body first and then builds the header from it; reading goes the other way, checking
 * the header's version before the body is touched. Exceptions of the script runtime become results
 * here, and DeserializeOrNew turns each result into a usable root.
 */
#include "Game/Saves/SaveDataSerializer.h"

#include "Game/LevelData/PackagedModelFile.h"
#include "Libraries/LevelModel/Serialization/ModelSerializationException.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "ScriptAPI/Core/Debug.h"

#include <optional>
#include <string>

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;
using System::Collections::Generic::List;

void SaveDataSerializer::Ctor()
{
    Object::Ctor();
}

Ref<List<int32_t>> SaveDataSerializer::get_supportedVersions()
{
    // Built on the first call and shared by all callers, so adding to the returned list would
    // change what Deserialize accepts.
    static const Ref<List<int32_t>> s_Supported = [] {
        Ref<List<int32_t>> versions = ScriptRuntime::New<List<int32_t>>();
        versions->Add(static_cast<int32_t>(SaveFileFormatVersion::Version4));
        return versions;
    }();
    return s_Supported;
}

ModelFileResult SaveDataSerializer::Serialize(Ref<ModelRootMessage> data, Out<Ref<System::Array<uint8_t>>> bytes)
{
    // Cleared before anything can fail, so no early return leaves the caller with old bytes.
    bytes = Ref<System::Array<uint8_t>>();
    if (data.IsNull())
    {
        QuarnEngine::Debug::LogError(SCRIPT_STR("Save file: no save data to write"));
        return ModelFileResult::Failed;
    }
    try
    {
        Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
        // The body is packed first because the header carries the length and checksum of the
        // packed bytes.
        const PackagedModelFile::Body body = PackagedModelFile::Pack(*serializer, data);
        Ref<SaveFileHeaderMessage> header = ScriptRuntime::New<SaveFileHeaderMessage>();
        header->BodyLength = body.bytes->Length();
        header->BodyChecksum = body.checksum;
        bytes = PackagedModelFile::Join(*serializer, header, body);
        return ModelFileResult::Ok;
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        QuarnEngine::Debug::LogError(PackagedModelFile::DescribeFailure("Save file: could not write the save data: ", failure));
        return ModelFileResult::Failed;
    }
}

namespace SaveDataSerializerCpp
{
// Takes 64 bits because a number the model refused may not fit the version enumeration; known but
// unsupported versions arrive here too.
ModelFileResult RefuseVersion(int64_t version)
{
    QuarnEngine::Debug::Log(System::String::FromUtf8("Save file: version " + std::to_string(version) + " is not supported"));
    return ModelFileResult::UnsupportedVersion;
}

// The header, or null with the number in version when the header names one that is no version the
// level model knows (a newer save, say): the model refuses such a number as it reads, and the save
// file's answer to it is the unsupported version, not a damaged file.
Ref<SaveFileHeaderMessage> ReadHeader(TessarineSerializer& serializer, const Ref<System::IO::MemoryStream>& stream,
                                      std::optional<int64_t>& version)
{
    // Only a number unknown to the model is caught here. A version that the model knows but this
    // code does not accept is returned in the header and refused by Deserialize.
    try
    {
        return ScriptRuntime::Cast<SaveFileHeaderMessage>(
            serializer.ReadDocument(stream, ScriptRuntime::TypeOf<SaveFileHeaderMessage>()));
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        // The version is the header's only enumeration field.
        auto* refused = failure.As<ModelSerializationException>();
        // Other failures are rethrown unchanged and end in Deserialize's handler as Failed.
        if (refused == nullptr || refused->get_Kind() != ModelSerializationErrorKind::Enumeration)
            throw;
        version = refused->get_Number();
        return Ref<SaveFileHeaderMessage>();
    }
}
} // namespace SaveDataSerializerCpp

ModelFileResult SaveDataSerializer::Deserialize(Ref<System::Array<uint8_t>> bytes, Out<Ref<ModelRootMessage>> data)
{
    data = Ref<ModelRootMessage>();
    try
    {
        Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
        // Header and body are read from this one stream: Unpack continues where ReadHeader
        // stopped, so nothing may read from it or move it in between.
        Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>(bytes, false);
        std::optional<int64_t> unknownVersion;
        Ref<SaveFileHeaderMessage> header = SaveDataSerializerCpp::ReadHeader(*serializer, stream, unknownVersion);
        // Tested before the null check, since a refused version also comes back as a null header
        // and would otherwise end as Failed.
        if (unknownVersion)
            return SaveDataSerializerCpp::RefuseVersion(*unknownVersion);
        // The exception is caught below, so a missing header document is logged and answered with
        // Failed.
        if (header.IsNull())
            ScriptRuntime::ThrowNullReference();
        // Checked before Unpack, so a body of another version is never interpreted as this one.
        if (!get_supportedVersions()->Contains(static_cast<int32_t>(header->Version)))
            return SaveDataSerializerCpp::RefuseVersion(static_cast<int32_t>(header->Version));
        Ref<System::Object> root;
        const ModelFileResult result = PackagedModelFile::Unpack(*serializer, *stream, header->BodyLength, header->BodyChecksum,
                                                                 ScriptRuntime::TypeOf<ModelRootMessage>(), root);
        stream->Close();
        // Without this check an empty document would be reported as Ok with null data, which
        // DeserializeOrNew would hand on.
        if (result == ModelFileResult::Ok && root.IsNull())
            ScriptRuntime::ThrowNullReference(); // a body without its document is no save data
        data = ScriptRuntime::Cast<ModelRootMessage>(root);
        return result;
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        QuarnEngine::Debug::LogError(PackagedModelFile::DescribeFailure("Save file: could not read the save data: ", failure));
        return ModelFileResult::Failed;
    }
}

Ref<ModelRootMessage> SaveDataSerializer::DeserializeOrNew(Ref<System::Array<uint8_t>> bytes)
{
    Ref<ModelRootMessage> data;
    // A refused version leaves two log entries, the notice from RefuseVersion and the error below;
    // Failed leaves only its own.
    const ModelFileResult result = Deserialize(bytes, Out(data));
    if (result == ModelFileResult::Ok)
        return data;
    // Failed was logged by Deserialize already.
    if (result != ModelFileResult::Failed)
        QuarnEngine::Debug::LogError(System::String::FromUtf8(
            "Save file: not loaded (result " + std::to_string(static_cast<int32_t>(result)) + "), starting from new save data"));
    // Every result other than Ok ends here, so the caller gets an empty root rather than null.
    return ScriptRuntime::New<ModelRootMessage>();
}
} // namespace Brenvik
