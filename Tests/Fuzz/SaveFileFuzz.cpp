// The save file from outside: the input is the file's bytes, read by SaveDataSerializer.Deserialize,
// and the same bytes read as an older bridge file by LegacyBridgeReader.TryLoad.
// Checks that nothing crashes, hangs or reads outside the data; that the result is Ok exactly when save
// data comes back, with one logged error for Failed and none otherwise; that save data read writes
// back and reads again with the same level records and the same sharing of saved bridges; and that
// the older bridge reader gives a bridge exactly when it answers true, with one error otherwise.
#include "Game/BridgeData/LegacyBridgeReader.h"
#include "Game/Saves/SaveDataSerializer.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <cstdint>
#include <set>

namespace SaveFileFuzz
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::ModelFileResult;
using Brenvik::SaveDataSerializer;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

// The distinct saved bridges of all level records.
size_t CountDistinctBridges(const Ref<ModelRootMessage>& root)
{
    std::set<const void*> bridges;
    for (int32_t i = 0; i < root->Levels->Count(); ++i)
    {
        const Ref<LevelProgressMessage>& level = (*root->Levels)[i];
        for (int32_t j = 0; j < level->SavedBridges->Count(); ++j)
            bridges.insert((*level->SavedBridges)[j].Get());
    }
    return bridges.size();
}

void CheckRoundTrip(const Ref<ModelRootMessage>& root)
{
    Ref<System::Array<uint8_t>> written;
    FUZZ_CHECK(SaveDataSerializer::Serialize(root, Out(written)) == ModelFileResult::Ok);
    Ref<ModelRootMessage> again;
    FUZZ_CHECK(SaveDataSerializer::Deserialize(written, Out(again)) == ModelFileResult::Ok);
    FUZZ_CHECK(again->Levels->Count() == root->Levels->Count());
    for (int32_t i = 0; i < root->Levels->Count(); ++i)
        FUZZ_CHECK((*again->Levels)[i]->SavedBridges->Count() == (*root->Levels)[i]->SavedBridges->Count());
    FUZZ_CHECK(CountDistinctBridges(again) == CountDistinctBridges(root));
}
} // namespace SaveFileFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace SaveFileFuzz;
    GameFuzzSupport::StartOnce();
    {
        Ref<ModelRootMessage> root;
        ModelFileResult result;
        {
            LogCapture log;
            result = SaveDataSerializer::Deserialize(GameFuzzSupport::ToArray(data, size), Out(root));
            FUZZ_CHECK((result == ModelFileResult::Ok) == !root.IsNull());
            FUZZ_CHECK(GameFuzzSupport::CountErrors(log) == (result == ModelFileResult::Failed ? 1 : 0));
        }
        if (!root.IsNull())
            CheckRoundTrip(root);
    }
    {
        LogCapture log;
        Ref<BridgeModelMessage> bridge;
        const bool loaded = Brenvik::LegacyBridgeReader::TryLoad(GameFuzzSupport::ToArray(data, size), Out(bridge));
        FUZZ_CHECK(loaded == !bridge.IsNull());
        FUZZ_CHECK(GameFuzzSupport::CountErrors(log) == (loaded ? 0 : 1));
    }
    ScriptingReachSafePoint();
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

namespace SaveFileFuzz
{
SerializeFuzzSeeds::Bytes SaveFile(const Ref<ModelRootMessage>& root)
{
    Ref<System::Array<uint8_t>> bytes;
    SaveDataSerializer::Serialize(root, Out(bytes));
    return GameFuzzSupport::BytesOf(bytes);
}

// Save data with every kind of field: flags, options, names, settings, counters, the property bag and
// level records sharing a saved bridge with segments and object states.
Ref<ModelRootMessage> FullRoot()
{
    Ref<ModelRootMessage> root = ScriptRuntime::New<ModelRootMessage>();
    Ref<SavedBridgeMessage> shared = ScriptRuntime::New<SavedBridgeMessage>(System::String::FromUtf8("shared"));
    shared->Bridge = ScriptRuntime::New<BridgeModelMessage>();
    for (int32_t i = 0; i < 4; ++i)
        shared->Bridge->Segments->Add(ScriptRuntime::New<PackedSegment>(i % 4, ScriptRuntime::New<Vector2Message>(i * 1.5f, -2.0f),
                                                                        ScriptRuntime::New<Vector2Message>(i + 1.0f, 0.5f), i % 3));
    shared->SavedAt = 0x48D0000000000000ll;
    shared->ObjectStates = ScriptRuntime::New<ObjectStateListMessage>();
    Ref<ObjectStateMessage> state = ScriptRuntime::New<ObjectStateMessage>();
    state->ObjectType = 4;
    state->State = 2;
    state->Position = ScriptRuntime::New<Vector2Message>(1.0f, 2.0f);
    state->Rotation = ScriptRuntime::New<Vector4Message>(0.0f, 0.0f, 0.5f, 0.5f);
    state->SecondPoint = ObjectStateMessage::get_UnsetSecondPoint();
    shared->ObjectStates->States->Add(state);
    for (const char* name : {"first", "second"})
    {
        Ref<LevelProgressMessage> level = ScriptRuntime::New<LevelProgressMessage>(System::String::FromUtf8(name));
        level->State = LevelProgressState::State2;
        level->FirstNumber = -5;
        level->SecondNumber = 3;
        level->SavedBridges->Add(shared);
        level->SavedBridges->Add(ScriptRuntime::New<SavedBridgeMessage>(System::String::FromUtf8(name)));
        root->Levels->Add(level);
    }
    Ref<NamedFlagMessage> flag = ScriptRuntime::New<NamedFlagMessage>(System::String::FromUtf8("flag"));
    flag->Flag = true;
    root->NamedFlags->Add(flag);
    Ref<NamedOptionMessage> option = ScriptRuntime::New<NamedOptionMessage>();
    option->Name = System::String::FromUtf8("option");
    option->Flag = true;
    root->NamedOptions->Add(option);
    root->Names->Names->Add(System::String::FromUtf8("name"));
    root->Settings->Switch1 = false;
    root->Settings->Factor2 = 0.25f;
    root->Settings->Text5 = System::String::FromUtf8("text");
    root->Statistics->Count3 = 3;
    root->Statistics->Amount = 2.5f;
    root->Flag = true;
    root->Properties->SetBool(System::String::FromUtf8("b"), true);
    root->Properties->SetString(System::String::FromUtf8("s"), System::String::FromUtf8("v"));
    root->Properties->SetInt(System::String::FromUtf8("i"), -1);
    root->Properties->SetFloat(System::String::FromUtf8("f"), 0.5f);
    return root;
}
// An older bridge file: [count][bridge header of version 2][count][older bridge of the given links].
SerializeFuzzSeeds::Bytes OlderBridgeFile(int32_t links)
{
    Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>();
    Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
    Ref<BridgeFileHeaderMessage> header = ScriptRuntime::New<BridgeFileHeaderMessage>();
    header->Version = static_cast<BridgeFormatVersion>(2);
    serializer->WriteDocument(stream, header, ScriptRuntime::TypeOf<BridgeFileHeaderMessage>());
    Ref<LegacyBridgeModelMessage> legacy = ScriptRuntime::New<LegacyBridgeModelMessage>();
    for (int32_t i = 0; i < links; ++i)
    {
        Ref<LegacySegmentMessage> segment = ScriptRuntime::New<LegacySegmentMessage>();
        segment->Kind = static_cast<SegmentKind>(i % 4);
        segment->Start = ScriptRuntime::New<Vector2Message>(i * 1.5f, 0.25f);
        segment->End = ScriptRuntime::New<Vector2Message>(i * 1.5f + 1.0f, -0.5f);
        segment->Mode = static_cast<SegmentMode>(i % 3);
        legacy->Segments->Add(segment);
    }
    serializer->WriteDocument(stream, legacy, ScriptRuntime::TypeOf<LegacyBridgeModelMessage>());
    return GameFuzzSupport::BytesOf(stream->ToArray());
}
} // namespace SaveFileFuzz

int main(int argc, char** argv)
{
    using namespace SaveFileFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    GameFuzzSupport::StartOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    const SerializeFuzzSeeds::Bytes full = SaveFile(FullRoot());
    bool ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-full-save", full);
    // A header naming a version after the model's last (byte 5 is the version's varint): an unsupported
    // version, not a damaged file.
    SerializeFuzzSeeds::Bytes newer = full;
    newer[5] = 5;
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-newer-version", newer) && ok;
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-new-save", SaveFile(ScriptRuntime::New<ModelRootMessage>())) && ok;
    const SerializeFuzzSeeds::Bytes older = OlderBridgeFile(3);
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-older-bridge", older) && ok;
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-older-bridge-empty", OlderBridgeFile(0)) && ok;
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-older-bridge-cut",
                                       SerializeFuzzSeeds::Bytes(older.begin(), older.begin() + older.size() / 2)) && ok;
    return ok ? 0 : 1;
}
#endif
