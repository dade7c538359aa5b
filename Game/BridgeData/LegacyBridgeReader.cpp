/*
 * Turns an older file's segments into packed segments, one for one and in order, in a new model.
 * TryLoad reads the header to get past it, then the older model from the same stream, and hands
 * out the result once the last segment is converted. Until then the caller's model stays null.
 */
#include "Game/BridgeData/LegacyBridgeReader.h"

#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;

void LegacyBridgeReader::Ctor()
{
    Object::Ctor();
}

bool LegacyBridgeReader::TryLoad(Ref<System::Array<uint8_t>> bytes, Out<Ref<BridgeModelMessage>> model)
{
    model = Ref<BridgeModelMessage>();
    // Checked before the stream is made, which would raise over null bytes.
    if (bytes.IsNull() || bytes->Length() == 0)
    {
        QuarnEngine::Debug::LogError(SCRIPT_STR("Older bridge file: no bytes to read"));
        return false;
    }
    Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>(bytes, false);
    try
    {
        Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
        // The result is dropped: the read is needed to move the stream on to the second document,
        // and the version is not looked at here.
        serializer->ReadDocument(stream, ScriptRuntime::TypeOf<BridgeFileHeaderMessage>());
        Ref<LegacyBridgeModelMessage> legacy = ScriptRuntime::Cast<LegacyBridgeModelMessage>(
            serializer->ReadDocument(stream, ScriptRuntime::TypeOf<LegacyBridgeModelMessage>()));
        stream->Close();
        if (legacy.IsNull())
        {
            QuarnEngine::Debug::LogError(SCRIPT_STR("Older bridge file: the file ends after its header"));
            return false;
        }
        // Filled as a local, so a bad segment halfway leaves the caller with null rather than with
        // the segments before it.
        Ref<BridgeModelMessage> converted = ScriptRuntime::New<BridgeModelMessage>();
        for (const Ref<LegacySegmentMessage>& segment : *legacy->Segments)
        {
            if (segment->Start.IsNull() || segment->End.IsNull())
            {
                QuarnEngine::Debug::LogError(SCRIPT_STR("Older bridge file: a segment lacks its start or end point"));
                return false;
            }
            // Kind and mode pass over as numbers: Kind3 with NotDrivable becomes kind 3, mode 2.
            // Packing can round a point, as it does 4.25 to 4.0.
            converted->Segments->Add(ScriptRuntime::New<PackedSegment>(static_cast<int32_t>(segment->Kind), segment->Start,
                                                                       segment->End, static_cast<int32_t>(segment->Mode)));
        }
        model = converted;
        return true;
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        stream->Close();
        Ref<System::String> message = failure.Get()->GetMessage();
        QuarnEngine::Debug::LogError(System::String::FromUtf8(
            "Older bridge file: could not read the bridge: " +
            (message.IsNull() ? std::string("(no message)") : message->ToUtf8())));
        return false;
    }
}
} // namespace Brenvik
