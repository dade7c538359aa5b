// Bridge files from outside: the input is the file's bytes, read by BridgeFile.Read (the current form,
// and the older form behind other header versions). Checks that nothing crashes, hangs or reads outside
// the data; that a read answers true exactly when it gives a model, and logs exactly one error when it
// fails and none when it succeeds; that no model holds more segments than the data could store; and
// that a model read writes back and reads again to the same segment words and shift.
#include "Game/BridgeData/BridgeFile.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <cstdint>

namespace BridgeFileFuzz
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::BridgeFile;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

// A segment takes at least two bytes: its field's tag and its length.
constexpr size_t kSmallestSegment = 2;

using GameFuzzSupport::CountErrors;
using GameFuzzSupport::StartOnce;
using GameFuzzSupport::ToArray;

void CheckRoundTrip(const Ref<BridgeModelMessage>& model)
{
    Ref<System::Array<uint8_t>> written;
    FUZZ_CHECK(BridgeFile::Write(model, Out(written)));
    Ref<BridgeModelMessage> again;
    FUZZ_CHECK(BridgeFile::Read(written, Out(again)));
    FUZZ_CHECK(again->Shift == model->Shift);
    FUZZ_CHECK(again->Segments->Count() == model->Segments->Count());
    for (int32_t i = 0; i < model->Segments->Count(); ++i)
        FUZZ_CHECK((*again->Segments)[i]->Word == (*model->Segments)[i]->Word);
}
} // namespace BridgeFileFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace BridgeFileFuzz;
    StartOnce();
    {
        Ref<BridgeModelMessage> model;
        bool read = false;
        {
            LogCapture log;
            read = BridgeFile::Read(ToArray(data, size), Out(model));
            FUZZ_CHECK(read == !model.IsNull());
            FUZZ_CHECK(CountErrors(log) == (read ? 0 : 1));
        }
        if (read)
        {
            FUZZ_CHECK(static_cast<size_t>(model->Segments->Count()) <= size / kSmallestSegment);
            CheckRoundTrip(model);
        }
    }
    ScriptingReachSafePoint();
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

namespace BridgeFileFuzz
{
SerializeFuzzSeeds::Bytes BytesOf(const Ref<System::Array<uint8_t>>& array)
{
    return SerializeFuzzSeeds::Bytes(array->Data(), array->Data() + array->Length());
}

SerializeFuzzSeeds::Bytes CurrentFile(const Ref<BridgeModelMessage>& model)
{
    Ref<System::Array<uint8_t>> bytes;
    BridgeFile::Write(model, Out(bytes));
    return BytesOf(bytes);
}

// The older form: a header of that version, then an older bridge whose segments carry their points.
SerializeFuzzSeeds::Bytes OlderFile(int32_t version, int32_t segments)
{
    Ref<LegacyBridgeModelMessage> legacy = ScriptRuntime::New<LegacyBridgeModelMessage>();
    for (int32_t i = 0; i < segments; ++i)
    {
        Ref<LegacySegmentMessage> segment = ScriptRuntime::New<LegacySegmentMessage>();
        segment->Kind = static_cast<SegmentKind>(i % 4);
        segment->Mode = static_cast<SegmentMode>(i % 3);
        segment->Start = ScriptRuntime::New<Vector2Message>(i * 0.5f, -1.0f);
        segment->End = ScriptRuntime::New<Vector2Message>(i + 2.0f, 3.5f);
        legacy->Segments->Add(segment);
    }
    Ref<BridgeFileHeaderMessage> header = ScriptRuntime::New<BridgeFileHeaderMessage>();
    header->Version = static_cast<BridgeFormatVersion>(version);
    Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>();
    Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
    serializer->WriteDocument(stream, header, ScriptRuntime::TypeOf<BridgeFileHeaderMessage>());
    serializer->WriteDocument(stream, legacy, ScriptRuntime::TypeOf<LegacyBridgeModelMessage>());
    return BytesOf(stream->ToArray());
}
} // namespace BridgeFileFuzz

int main(int argc, char** argv)
{
    using namespace BridgeFileFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    StartOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    Ref<BridgeModelMessage> bridge = ScriptRuntime::New<BridgeModelMessage>();
    for (int32_t i = 0; i < 6; ++i)
        bridge->Segments->Add(ScriptRuntime::New<PackedSegment>(i % 4, ScriptRuntime::New<Vector2Message>(i * 1.5f, -2.0f),
                                                                ScriptRuntime::New<Vector2Message>(i * 1.5f + 1.5f, 0.5f), i % 3));
    bridge->Shift = ShiftState::Shifted;
    bool ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-bridge", CurrentFile(bridge));
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-empty-bridge", CurrentFile(ScriptRuntime::New<BridgeModelMessage>())) && ok;
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-older-version-2", OlderFile(2, 3)) && ok;
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-older-version-4", OlderFile(4, 1)) && ok;
    return ok ? 0 : 1;
}
#endif
