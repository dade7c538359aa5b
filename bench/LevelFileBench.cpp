// Level files written and read by ModelFileCodec against the same work done by direct calls in the same
// binary: the same serializer writing or reading the document, LzfCodec and Checksum.Adler32, without the
// header, its checks and the joining. The level: 5,000 scene nodes (50 roots of 99 children), each with a
// placement and one component of two fields. Goal: the codec within 1.1x of the direct calls each way.
// - BM_WriteLevelCodec / BM_WriteLevelDirect: the document to the file's bytes (or the compressed body
//   and its checksum).
// - BM_ReadLevelCodec / BM_ReadLevelDirect: the file's bytes (or the body) to a new document.
// Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=N.
#include "Game/GameModule.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "Libraries/Diagnostics/DiagnosticsModule.h"
#include "Libraries/LevelModel/LevelModelModule.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "Libraries/StandardScripts/Codecs/LzfCodec.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Packages/PostProcessing/PostProcessingModule.h"
#include "Packages/Veldtype/VeldtypeModule.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/IMGUI/IMGUIModuleScripts.h"
#include "ScriptAPI/TextRendering/TextRenderingModuleScripts.h"
#include "ScriptAPI/UI/UIScripts.h"
#include "ScriptAPI/UIModule/UIModuleScripts.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace LevelFileBench
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::ModelFileCodec;
using Brenvik::ModelFileResult;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;
using Pairs = System::Collections::Generic::List<StringStringPair>;

// ReadTheLevel compares a read document with these two counts as well as Shared building from
// them, so a change here moves the level and its check together.
constexpr int32_t kRoots = 50;
constexpr int32_t kChildrenPerRoot = 99;

// Filled once by Shared and then handed out as const, so each benchmark works from the same level.
// The file is what the codec wrote; the body is the compressed document alone, and its checksum is
// taken over the compressed bytes, not over the document.
struct LevelData
{
    Ref<LevelDocumentMessage> level;
    Ref<System::Array<uint8_t>> file;
    Ref<System::Array<uint8_t>> body;
    uint32_t bodyChecksum = 0;
};

Ref<System::String> S(const std::string& text)
{
    return System::String::FromUtf8(text);
}

// Everything in a node follows from its index, so the level is the same on each run. Index 85
// gives position (2.5, 1.0), as 85 % 40 is 5 and 85 / 40 is 2, a rotation of 1275 % 360 = 195, and
// a "Decoration", as 85 % 3 is 1.
Ref<SceneNodeMessage> Node(const std::string& path, int32_t index)
{
    Ref<SceneNodeMessage> node = ScriptRuntime::New<SceneNodeMessage>();
    node->Path = S(path);
    node->Name = S("node-" + std::to_string(index));
    // The integer division is meant: it gives the row in a grid 40 nodes wide with half-unit
    // steps. The last index, 4999, lands at (19.5, 62.0).
    node->Position = Vector3Message::FromVector(0.5f * static_cast<float>(index % 40), 0.5f * static_cast<float>(index / 40), 0.0f);
    node->Rotation = Vector3Message::FromVector(0.0f, 0.0f, static_cast<float>((index * 15) % 360));
    node->Scale = Vector3Message::FromVector(1.0f, 1.0f, 1.0f);
    Ref<ComponentMessage> component = ScriptRuntime::New<ComponentMessage>();
    component->Name = S(index % 3 == 0 ? "Platform" : "Decoration");
    for (int32_t f = 0; f < 2; ++f)
    {
        Ref<ComponentFieldMessage> field = ScriptRuntime::New<ComponentFieldMessage>();
        field->Id = f + 1;
        field->Data = System::Array<uint8_t>::New(8);
        // The mask keeps the low byte: index 85, field 1, byte 2 gives 595 + 3 + 2 = 600, stored
        // as 88. Data therefore changes from node to node but comes round again after 256 indices.
        for (int32_t b = 0; b < 8; ++b)
            (*field->Data)[b] = static_cast<uint8_t>((index * 7 + f * 3 + b) & 0xFF);
        component->Fields->Add(field);
    }
    node->Components->Add(component);
    return node;
}

// The uncompressed half of a write, shared by WriteDirectOnce and the setup of the body. A new
// stream and serializer are made per call, so their cost is part of the direct side's time.
Ref<System::Array<uint8_t>> WriteDocument(const Ref<LevelDocumentMessage>& level)
{
    Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>();
    ScriptRuntime::New<TessarineSerializer>()->WriteDocument(stream, level, ScriptRuntime::TypeOf<LevelDocumentMessage>());
    Ref<System::Array<uint8_t>> bytes = stream->ToArray();
    stream->Close();
    return bytes;
}

// The static is set by the first call and kept for the life of the process; nothing deletes it, so
// its references hold the level, file and body until exit. The runtime is started and the script
// types are registered before the first New, and that order has to stay.
LevelData& Shared()
{
    static LevelData* s_Data = [] {
        RunStartup(StartupStage::ObjectModel, StartupOptions{});
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterTextRenderingModuleScripts();
        QuarnEngine::RegisterUIModuleScripts();
        QuarnEngine::RegisterIMGUIModuleScripts();
        QuarnEngine::UI::RegisterUIScripts();
        Veldtype::RegisterVeldtypeScripts();
        PostProcessing::RegisterPostProcessingScripts();
        Ostrevan::RegisterStandardScripts();
        OstrevanDiagnostics::RegisterDiagnosticsScripts();
        RegisterLevelModelScripts();
        Brenvik::RegisterGameScripts();
        LevelData* data = new LevelData();
        data->level = ScriptRuntime::New<LevelDocumentMessage>();
        data->level->Text = S("benchmark level");
        data->level->FirstValue = 40.0f;
        data->level->SecondValue = 24.0f;
        // One counter runs over roots and children in document order, so root r gets r * 100 and
        // its child c gets r * 100 + c + 1: child 4 of root 2 is node 205.
        int32_t index = 0;
        for (int32_t r = 0; r < kRoots; ++r)
        {
            const std::string rootPath = "root-" + std::to_string(r);
            Ref<SceneNodeMessage> root = Node(rootPath, index++);
            for (int32_t c = 0; c < kChildrenPerRoot; ++c)
                root->Children->Add(Node(rootPath + "/child-" + std::to_string(c), index++));
            data->level->Nodes->Add(root);
        }
        // Written with the same empty metadata as WriteCodecOnce passes. WroteTheFile compares the
        // two byte for byte, so metadata added in one place must be added in the other.
        ModelFileCodec::Serialize(Ref<System::Object>(data->level), Ref<Pairs>(), Out(data->file));
        data->body = Ostrevan::LzfCodec::Compress(WriteDocument(data->level));
        // 1 is the usual starting value of Adler-32. ReadDirectOnce has to start from the same
        // value, or its comparison fails and it returns null.
        data->bodyChecksum = Ostrevan::Checksum::Adler32(data->body, 1);
        return data;
    }();
    return *s_Data;
}

// One file's work each; not inlined, so callgrind can count them alone (--toggle-collect='*Once*').
[[gnu::noinline]] Ref<System::Array<uint8_t>> WriteCodecOnce(const LevelData& data)
{
    Ref<System::Array<uint8_t>> bytes;
    // A failed write becomes a null reference, which Measure notes and reports after the loop.
    if (ModelFileCodec::Serialize(Ref<System::Object>(data.level), Ref<Pairs>(), Out(bytes)) != ModelFileResult::Ok)
        return Ref<System::Array<uint8_t>>();
    return bytes;
}

[[gnu::noinline]] Ref<System::Array<uint8_t>> WriteDirectOnce(const LevelData& data)
{
    Ref<System::Array<uint8_t>> body = Ostrevan::LzfCodec::Compress(WriteDocument(data.level));
    // Nothing uses the checksum here, so without this the compiler could drop the work and the
    // direct write would look cheaper than it is.
    benchmark::DoNotOptimize(Ostrevan::Checksum::Adler32(body, 1));
    return body;
}

// Returns a plain Object, as ReadDirectOnce does, so that Measure can check both reads with
// ReadTheLevel. The metadata is received because the codec hands it out, then dropped.
[[gnu::noinline]] Ref<System::Object> ReadCodecOnce(const LevelData& data)
{
    Ref<LevelDocumentMessage> level;
    Ref<Pairs> metadata;
    if (ModelFileCodec::Deserialize(data.file, Out(level), Out(metadata)) != ModelFileResult::Ok)
        return Ref<System::Object>();
    return Ref<System::Object>(level);
}

[[gnu::noinline]] Ref<System::Object> ReadDirectOnce(const LevelData& data)
{
    // The checksum covers the compressed bytes, so it is tested before anything is decompressed; a
    // mismatch returns null and fails the benchmark.
    if (Ostrevan::Checksum::Adler32(data.body, 1) != data.bodyChecksum)
        return Ref<System::Object>();
    Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>(Ostrevan::LzfCodec::Decompress(data.body), false);
    Ref<System::Object> level = ScriptRuntime::New<TessarineSerializer>()->ReadDocument(stream, ScriptRuntime::TypeOf<LevelDocumentMessage>());
    stream->Close();
    return level;
}

// What a write gave: the same bytes as the file (or body) made once at the start.
bool SameBytes(const Ref<System::Array<uint8_t>>& written, const Ref<System::Array<uint8_t>>& expected)
{
    // The order matters: null is ruled out before the length is read, and equal lengths are
    // established before memcmp, which would otherwise run past the shorter array.
    return written && written->Length() == expected->Length() &&
           std::memcmp(written->Data(), expected->Data(), static_cast<size_t>(expected->Length())) == 0;
}

bool WroteTheFile(const LevelData& data, const Ref<System::Array<uint8_t>>& written)
{
    return SameBytes(written, data.file);
}

bool WroteTheBody(const LevelData& data, const Ref<System::Array<uint8_t>>& written)
{
    return SameBytes(written, data.body);
}

// What a read gave: the level with its text and every root with its children.
bool ReadTheLevel(const LevelData& data, const Ref<System::Object>& read)
{
    // As gives null for an object of another type, and the first test stops there before the nodes
    // are touched.
    Ref<LevelDocumentMessage> level = ScriptRuntime::As<LevelDocumentMessage>(read);
    if (!level || level->Nodes->Count() != kRoots || level->Text->ToUtf8() != data.level->Text->ToUtf8())
        return false;
    // Indexing up to kRoots is in range because the root count was tested above. The check covers
    // text and node counts; positions and component data are not compared.
    for (int32_t r = 0; r < kRoots; ++r)
        if ((*level->Nodes)[r]->Children->Count() != kChildrenPerRoot)
            return false;
    return true;
}

// Runs one of the above per iteration, then lets the collector free what it made; every result must be
// there and the last one right.
template <class Result>
void Measure(benchmark::State& state, Result (*once)(const LevelData&), bool (*right)(const LevelData&, const Result&),
             const char* failure)
{
    // Fetched before the loop, so the startup and level building done by the first call stay out
    // of the timing.
    const LevelData& data = Shared();
    bool made = true;
    // Holds the newest result for the check after the loop; comparing 5,000 nodes or a whole file
    // in each iteration would be timed too.
    Result last;
    for (auto _ : state)
    {
        Result result = once(data);
        // Stays false once any iteration has given null, even if later ones succeed.
        made = made && !result.IsNull();
        benchmark::DoNotOptimize(result.GetObject());
        last = result;
        // Leaves last as this loop's one handle to the result. By the safe point the result of the
        // iteration before has no handle here, so the collector may free it. That work is inside
        // the timing on both sides.
        result = Result();
        ScriptingReachSafePoint();
    }
    CheckResult(made, failure);
    CheckResult(right(data, last), "the last result differs from what the level holds");
    // Drops the final result as well, so the next benchmark does not begin with this one's
    // garbage.
    last = Result();
    ScriptingReachSafePoint();
}

void BM_WriteLevelCodec(benchmark::State& state)
{
    Measure(state, &WriteCodecOnce, &WroteTheFile, "the level did not write");
    // The length of the whole file, while BM_WriteLevelDirect reports the compressed body alone,
    // so the two counters are not expected to match.
    state.counters["bytes"] = static_cast<double>(Shared().file->Length());
}
BENCHMARK(BM_WriteLevelCodec)->Unit(benchmark::kMicrosecond);

void BM_WriteLevelDirect(benchmark::State& state)
{
    Measure(state, &WriteDirectOnce, &WroteTheBody, "the body did not write");
    state.counters["bytes"] = static_cast<double>(Shared().body->Length());
}
BENCHMARK(BM_WriteLevelDirect)->Unit(benchmark::kMicrosecond);

void BM_ReadLevelCodec(benchmark::State& state)
{
    Measure(state, &ReadCodecOnce, &ReadTheLevel, "the level did not read");
}
BENCHMARK(BM_ReadLevelCodec)->Unit(benchmark::kMicrosecond);

void BM_ReadLevelDirect(benchmark::State& state)
{
    Measure(state, &ReadDirectOnce, &ReadTheLevel, "the body's checksum differs or it did not read");
}
BENCHMARK(BM_ReadLevelDirect)->Unit(benchmark::kMicrosecond);
} // namespace LevelFileBench

int main(int argc, char** argv)
{
    PinToOneCore();
    // Each entry names the codec's benchmark, the direct one and the highest allowed ratio:
    // against a direct write of 1,000 us the codec may take 1,100 us. The names are those
    // registered with BENCHMARK, so rename both together.
    return RunBenchmarksOrGoals(
        argc, argv,
        {{"BM_WriteLevelCodec", "BM_WriteLevelDirect", 1.1}, {"BM_ReadLevelCodec", "BM_ReadLevelDirect", 1.1}});
}
