// Level files from outside: the input is the file's bytes, read by ModelFileCodec.Deserialize and by
// ModelFileCodec.ReadHeader. Checks that nothing crashes, hangs or reads outside the data; that only
// Ok gives a level, with one logged error for Failed and none otherwise; that the header reader agrees
// with the full reader on whether there is a header; and that a level read writes back with its pairs
// and reads again to the same tree size.
#include "Game/LevelData/ModelFileCodec.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <cstdint>
#include <vector>

namespace LevelFileFuzz
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::ModelFileCodec;
using Brenvik::ModelFileResult;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;
using Pairs = System::Collections::Generic::List<StringStringPair>;

// Every node of the trees; with a list of our own, as a tree may be of any depth.
int32_t CountNodes(const Ref<System::Collections::Generic::List<SceneNodeMessage>>& nodes)
{
    std::vector<SceneNodeMessage*> open;
    for (int32_t i = 0; i < nodes->Count(); ++i)
        open.push_back((*nodes)[i].Get());
    int32_t count = 0;
    while (!open.empty())
    {
        SceneNodeMessage* node = open.back();
        open.pop_back();
        ++count;
        for (int32_t i = 0; i < node->Children->Count(); ++i)
            open.push_back((*node->Children)[i].Get());
    }
    return count;
}

void CheckRoundTrip(const Ref<LevelDocumentMessage>& level, const Ref<Pairs>& metadata)
{
    Ref<System::Array<uint8_t>> written;
    FUZZ_CHECK(ModelFileCodec::Serialize(level, metadata, Out(written)) == ModelFileResult::Ok);
    Ref<LevelDocumentMessage> again;
    Ref<Pairs> againMetadata;
    FUZZ_CHECK(ModelFileCodec::Deserialize(written, Out(again), Out(againMetadata)) == ModelFileResult::Ok);
    FUZZ_CHECK(CountNodes(again->Nodes) == CountNodes(level->Nodes));
    FUZZ_CHECK(againMetadata->Count() == metadata->Count());
}
} // namespace LevelFileFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LevelFileFuzz;
    GameFuzzSupport::StartOnce();
    {
        Ref<System::Array<uint8_t>> bytes = GameFuzzSupport::ToArray(data, size);
        Ref<LevelDocumentMessage> level;
        Ref<Pairs> metadata;
        ModelFileResult result;
        {
            LogCapture log;
            result = ModelFileCodec::Deserialize(bytes, Out(level), Out(metadata));
            FUZZ_CHECK(result == ModelFileResult::Ok || level.IsNull());
            FUZZ_CHECK(GameFuzzSupport::CountErrors(log) == (result == ModelFileResult::Failed ? 1 : 0));
        }
        {
            LogCapture log;
            Ref<LevelFileHeaderMessage> header;
            const ModelFileResult headerResult = ModelFileCodec::ReadHeader(bytes, Out(header));
            FUZZ_CHECK(log.GetEntries().empty());
            if (result != ModelFileResult::Failed)
                FUZZ_CHECK(headerResult == ModelFileResult::Ok && !header.IsNull());
        }
        if (!level.IsNull())
            CheckRoundTrip(level, metadata);
    }
    ScriptingReachSafePoint();
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Game/LevelData/PackagedModelFile.h"
#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "Libraries/StandardScripts/Codecs/LzfCodec.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

namespace LevelFileFuzz
{
SerializeFuzzSeeds::Bytes LevelFile(const Ref<LevelDocumentMessage>& level, const Ref<Pairs>& metadata)
{
    Ref<System::Array<uint8_t>> bytes;
    ModelFileCodec::Serialize(level, metadata, Out(bytes));
    return GameFuzzSupport::BytesOf(bytes);
}

// A level with every kind of field: its values, a two-level node tree with placements, components and
// their fields (empty and filled data).
Ref<LevelDocumentMessage> FullLevel()
{
    Ref<LevelDocumentMessage> level = ScriptRuntime::New<LevelDocumentMessage>();
    level->Flag = true;
    level->Text = System::String::FromUtf8("level");
    level->FirstValue = 1.5f;
    level->SecondValue = -2.0f;
    Ref<SceneNodeMessage> root = ScriptRuntime::New<SceneNodeMessage>();
    root->Path = System::String::FromUtf8("path/root");
    root->Name = System::String::FromUtf8("root");
    root->Position = ScriptRuntime::New<Vector3Message>(1.0f, 2.0f, 3.0f);
    root->Rotation = ScriptRuntime::New<Vector3Message>(0.0f, 180.0f, 0.0f);
    root->Scale = ScriptRuntime::New<Vector3Message>(1.0f, 1.0f, 1.0f);
    Ref<ComponentMessage> component = ScriptRuntime::New<ComponentMessage>();
    component->Name = System::String::FromUtf8("component");
    for (int32_t i = 0; i < 2; ++i)
    {
        Ref<ComponentFieldMessage> field = ScriptRuntime::New<ComponentFieldMessage>();
        field->Id = i + 1;
        field->Flag = i == 1;
        field->Data = System::Array<uint8_t>::New(i * 3);
        component->Fields->Add(field);
    }
    root->Components->Add(component);
    Ref<SceneNodeMessage> child = ScriptRuntime::New<SceneNodeMessage>();
    child->Name = System::String::FromUtf8("child");
    root->Children->Add(child);
    level->Nodes->Add(root);
    return level;
}

// A level whose one node has a chain of descendants depth nodes deep in all.
Ref<LevelDocumentMessage> DeepLevel(int32_t depth)
{
    Ref<LevelDocumentMessage> level = ScriptRuntime::New<LevelDocumentMessage>();
    Ref<SceneNodeMessage> parent = ScriptRuntime::New<SceneNodeMessage>();
    level->Nodes->Add(parent);
    for (int32_t i = 1; i < depth; ++i)
    {
        Ref<SceneNodeMessage> child = ScriptRuntime::New<SceneNodeMessage>();
        child->Name = System::String::FromUtf8(std::to_string(i));
        parent->Children->Add(child);
        parent = child;
    }
    return level;
}

// A level file around level document bytes made by hand, which the writer never makes: compressed and
// checked as a written file is, so the reader gets as far as the document.
SerializeFuzzSeeds::Bytes LevelFileAround(const SerializeFuzzSeeds::Bytes& message)
{
    SerializeFuzzSeeds::Bytes document(4);
    for (size_t i = 0; i < 4; ++i)
        document[i] = static_cast<uint8_t>(message.size() >> (8 * i));
    document.insert(document.end(), message.begin(), message.end());
    Ref<System::Array<uint8_t>> compressed = Ostrevan::LzfCodec::Compress(GameFuzzSupport::ToArray(document.data(), document.size()));
    const Brenvik::PackagedModelFile::Body body{compressed, static_cast<int32_t>(Ostrevan::Checksum::Adler32(compressed, 1))};
    Ref<LevelFileHeaderMessage> header = ScriptRuntime::New<LevelFileHeaderMessage>();
    header->BodyLength = compressed->Length();
    header->BodyChecksum = body.checksum;
    Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
    return GameFuzzSupport::BytesOf(Brenvik::PackagedModelFile::Join(*serializer, header, body));
}

// One top node (field 10) whose children nest depth levels as groups of field 11, closed or not.
SerializeFuzzSeeds::Bytes NodeGroups(size_t depth, bool closed)
{
    SerializeFuzzSeeds::Bytes node(depth, 0x5B);
    if (closed)
        node.insert(node.end(), depth, 0x5C);
    SerializeFuzzSeeds::Bytes message = {0x52};
    for (uint64_t length = node.size(); ; length >>= 7)
    {
        message.push_back(static_cast<uint8_t>(length >= 0x80 ? (length & 0x7F) | 0x80 : length));
        if (length < 0x80)
            break;
    }
    message.insert(message.end(), node.begin(), node.end());
    return message;
}
} // namespace LevelFileFuzz

int main(int argc, char** argv)
{
    using namespace LevelFileFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    GameFuzzSupport::StartOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    Ref<Pairs> metadata = ScriptRuntime::New<Pairs>();
    StringStringPair pair{};
    pair.Key = System::String::FromUtf8("author");
    pair.Value = System::String::FromUtf8("someone");
    metadata->Add(pair);
    const SerializeFuzzSeeds::Bytes full = LevelFile(FullLevel(), metadata);
    bool ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-full-level", full);
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-empty-level", LevelFile(ScriptRuntime::New<LevelDocumentMessage>(), Ref<Pairs>())) && ok;
    // Damaged copies of the full file start the search at the reader's refusals: cut inside the header,
    // at its end and one byte before the end; a flipped bit in the header's count, in its version and
    // in the body.
    const size_t headerEnd = 4 + (full[0] | full[1] << 8);
    for (const auto& [name, size] : {std::pair<const char*, size_t>{"seed-cut-header", 8}, {"seed-cut-after-header", headerEnd},
                                     {"seed-cut-one-short", full.size() - 1}})
        ok = SerializeFuzzSeeds::WriteSeed(folder, name, SerializeFuzzSeeds::Bytes(full.begin(), full.begin() + size)) && ok;
    for (const auto& [name, at] : {std::pair<const char*, size_t>{"seed-flipped-count", 0}, {"seed-flipped-version", 5},
                                   {"seed-flipped-body", (headerEnd + full.size()) / 2}})
    {
        SerializeFuzzSeeds::Bytes flipped = full;
        flipped[at] ^= 0x02;
        ok = SerializeFuzzSeeds::WriteSeed(folder, name, flipped) && ok;
    }
    // Trees of any depth: one deeper than a coded stream's usual limit of 100, written by the writer;
    // 100,000 levels of groups, closed (read whole) and never closed (refused).
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-deep-tree", LevelFile(DeepLevel(120), Ref<Pairs>())) && ok;
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-deep-groups", LevelFileAround(NodeGroups(100000, true))) && ok;
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-deep-groups-unclosed", LevelFileAround(NodeGroups(100000, false))) && ok;
    // A tag whose varint is worth 2^32 + 8 (field 1 once folded to 32 bits): refused.
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-overlong-tag", LevelFileAround({0x88, 0x80, 0x80, 0x80, 0x10, 0x01})) && ok;
    return ok ? 0 : 1;
}
#endif
