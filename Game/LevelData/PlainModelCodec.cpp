/*
 * Writes and reads a level as a single serialized document, with neither a version nor a checksum
 * to test. Both methods clear their out parameter first, catch script exceptions, log them through
 * PackagedModelFile::DescribeFailure and report the outcome as a bool.
 */
#include "Game/LevelData/PlainModelCodec.h"

#include "Game/LevelData/PackagedModelFile.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;

void PlainModelCodec::Ctor()
{
    Object::Ctor();
}

bool PlainModelCodec::Serialize(Ref<System::Object> model, Out<Ref<System::Array<uint8_t>>> data)
{
    data = Ref<System::Array<uint8_t>>();
    if (model.IsNull())
    {
        QuarnEngine::Debug::LogError(SCRIPT_STR("Bare level: no level to write"));
        return false;
    }
    try
    {
        Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>();
        // The model is written as its runtime type, while Deserialize reads a
        // LevelDocumentMessage, so only a model of that type makes the round trip.
        ScriptRuntime::New<TessarineSerializer>()->WriteDocument(stream, model, model->GetType());
        stream->Close();
        // The stream is closed by now; a MemoryStream still hands out its bytes after Close.
        data = stream->ToArray();
        return true;
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        QuarnEngine::Debug::LogError(PackagedModelFile::DescribeFailure("Bare level: could not write the level: ", failure));
        return false;
    }
}

bool PlainModelCodec::Deserialize(Ref<System::Array<uint8_t>> data, Out<Ref<LevelDocumentMessage>> model)
{
    model = Ref<LevelDocumentMessage>();
    try
    {
        Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>(data, false);
        model = ScriptRuntime::Cast<LevelDocumentMessage>(
            ScriptRuntime::New<TessarineSerializer>()->ReadDocument(stream, ScriptRuntime::TypeOf<LevelDocumentMessage>()));
        stream->Close();
        // Data that reads as no document, such as an empty array, gives false without a log entry,
        // unlike a read that throws.
        return !(*model).IsNull();
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        QuarnEngine::Debug::LogError(PackagedModelFile::DescribeFailure("Bare level: could not read the level: ", failure));
        return false;
    }
}
} // namespace Brenvik
