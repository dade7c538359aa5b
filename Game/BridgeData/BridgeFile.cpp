/*
 * Writes a bridge as two documents in one stream, a header with the version and then the model,
 * and reads them back in that order. The header's version picks the path in Read: version 3 goes
 * on in the same stream, while another number hands the whole byte array to LegacyBridgeReader.
 * Managed exceptions raised while reading or writing are caught and become a logged error and a
 * false result.
 */
#include "Game/BridgeData/BridgeFile.h"

#include "Game/BridgeData/LegacyBridgeReader.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;

namespace BridgeFileLog
{
void LogFailure(const char* what, const ScriptRuntime::ManagedException& failure)
{
    std::string text = std::string("Bridge file: ") + what + ": ";
    Ref<System::String> message = failure.Get()->GetMessage();
    // An exception may carry a null message; the fixed text then takes its place, so the null is
    // never dereferenced.
    text += message.IsNull() ? std::string("(no message)") : message->ToUtf8();
    QuarnEngine::Debug::LogError(System::String::FromUtf8(text));
}
} // namespace BridgeFileLog

void BridgeFile::Ctor()
{
    Object::Ctor();
}

bool BridgeFile::IsAcceptedVersion(BridgeFormatVersion version)
{
    // An exact match, so lower and higher numbers alike go to the older form: 2 and 4 both give
    // false.
    return version == BridgeFormatVersion::Version3;
}

bool BridgeFile::Write(Ref<BridgeModelMessage> model, Out<Ref<System::Array<uint8_t>>> bytes)
{
    // Cleared first, so a failure leaves null whatever the caller passed in.
    bytes = Ref<System::Array<uint8_t>>();
    if (model.IsNull())
    {
        QuarnEngine::Debug::LogError(SCRIPT_STR("Bridge file: no bridge model to write"));
        return false;
    }
    try
    {
        Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>();
        Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
        Ref<BridgeFileHeaderMessage> header = ScriptRuntime::New<BridgeFileHeaderMessage>();
        header->Version = currentVersion;
        serializer->WriteDocument(stream, header, ScriptRuntime::TypeOf<BridgeFileHeaderMessage>());
        serializer->WriteDocument(stream, model, ScriptRuntime::TypeOf<BridgeModelMessage>());
        // Set after both documents are written, so an exception in either leaves the result null
        // and no half-written file gets out.
        bytes = stream->ToArray();
        stream->Close();
        return true;
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        BridgeFileLog::LogFailure("could not write the bridge", failure);
        return false;
    }
}

bool BridgeFile::Read(Ref<System::Array<uint8_t>> bytes, Out<Ref<BridgeModelMessage>> model)
{
    model = Ref<BridgeModelMessage>();
    if (bytes.IsNull() || bytes->Length() == 0)
    {
        QuarnEngine::Debug::LogError(SCRIPT_STR("Bridge file: no bytes to read"));
        return false;
    }
    // Made outside the try block so that the catch can close it. The check above must come first,
    // because null bytes would raise here, where nothing catches it.
    Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>(bytes, false);
    try
    {
        Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
        Ref<BridgeFileHeaderMessage> header = ScriptRuntime::Cast<BridgeFileHeaderMessage>(
            serializer->ReadDocument(stream, ScriptRuntime::TypeOf<BridgeFileHeaderMessage>()));
        if (IsAcceptedVersion(header->Version))
        {
            Ref<BridgeModelMessage> read = ScriptRuntime::Cast<BridgeModelMessage>(
                serializer->ReadDocument(stream, ScriptRuntime::TypeOf<BridgeModelMessage>()));
            stream->Close();
            // A file that ends after its header holds no bridge: said once, like every other failure.
            if (read.IsNull())
                QuarnEngine::Debug::LogError(SCRIPT_STR("Bridge file: the file ends after its header"));
            model = read;
            return !read.IsNull();
        }
        stream->Close();
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8(
            "Bridge file: version " + std::to_string(static_cast<int32_t>(header->Version)) +
            " is read as an older bridge file"));
        Ref<BridgeModelMessage> converted;
        // Takes the bytes from their start, not the rest of the stream, because TryLoad reads the
        // header again itself. It also logs its own error, so none is added here.
        const bool read = LegacyBridgeReader::TryLoad(bytes, Out(converted));
        model = converted;
        return read;
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        stream->Close();
        BridgeFileLog::LogFailure("could not read the bridge", failure);
        return false;
    }
}
} // namespace Brenvik
