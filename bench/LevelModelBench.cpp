// The level model's serializer against the classes protoc generates from the same messages
// (Libraries/LevelModel/Tests/Peer/level_model_peer.proto), on one bridge of 10,000 segments whose words
// are the same on both sides. Goal: within 2x each way.
// - BM_WriteBridgeOurs: the bridge written as one document into a new memory stream (its bytes taken
//   out), against BM_WriteBridgePeer: the generated message serialised into a new string.
// - BM_ReadBridgeOurs: one document read from a memory stream into a new bridge model (10,000 new
//   segment objects in its list), against BM_ReadBridgePeer: the same bytes parsed into a new
//   generated message.
#include "Libraries/LevelModel/LevelModelModule.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "Libraries/LevelModel/Tests/Peer/level_model_peer.pb.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>

namespace LevelModelBench
{
using namespace KolvaneProtocolBuffersModel;
using ScriptRuntime::Ref;

// Builds one bridge in both object models from the same random words, proves once that the two
// serialised forms agree byte for byte, then times writing and reading on each side. The four
// benchmarks share that one bridge through Shared(), which whichever runs first builds, and none
// of them changes it. Each keeps the size or count from its last iteration and checks it after the
// loop, so the check costs no measured time.
constexpr int32_t kSegmentCount = 10000;

// Holds the inputs for both directions: the writers start from the two models, the readers from
// the two byte forms made from them.
struct Bridges
{
    Ref<BridgeModelMessage> ours;
    levelmodelpeer::BridgeModelMessage peer;
    Ref<System::Array<uint8_t>> document; // ours, with its count
    std::string message;                  // the peer's, without one
};

// Words as a real bridge packs them: coordinates, kind and mode, top bits clear.
Bridges& Shared()
{
    // Built on the first call only and never deleted, so its Refs are not released during static
    // destruction at exit. The order inside matters: the runtime is up and the classes are
    // registered before the first New of a message.
    static Bridges* s_Bridges = [] {
        RunStartup(StartupStage::ObjectModel, StartupOptions{});
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        RegisterLevelModelScripts();
        Bridges* bridges = new Bridges();
        bridges->ours = ScriptRuntime::New<BridgeModelMessage>();
        // The fixed seed gives the same words on every run, so figures from different runs measure
        // the same data.
        std::mt19937_64 random(46);
        for (int32_t i = 0; i < kSegmentCount; ++i)
        {
            // The mask keeps the low 60 bits and clears the top 4.
            const uint64_t word = random() & ((uint64_t{1} << 60) - 1);
            Ref<PackedSegment> segment = ScriptRuntime::New<PackedSegment>();
            segment->Word = word;
            // Both sides get each word in the same turn; the byte comparison below depends on
            // equal order as well as equal values.
            bridges->ours->Segments->Add(segment);
            bridges->peer.add_segments()->set_word(word);
        }
        bridges->ours->Shift = ShiftState::Shifted;
        bridges->peer.set_shift(levelmodelpeer::SHIFTED);
        Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>();
        ScriptRuntime::New<TessarineSerializer>()->WriteDocument(stream, bridges->ours, ScriptRuntime::TypeOf<BridgeModelMessage>());
        bridges->document = stream->ToArray();
        bridges->message = bridges->peer.SerializeAsString();
        // The document is the peer's message behind a 4-byte count, so a message of n bytes needs
        // a document of n + 4, and the comparison starts at offset 4. The length test comes first,
        // which keeps memcmp inside both buffers.
        CheckResult(bridges->message.size() + 4 == static_cast<size_t>(bridges->document->Length()) &&
                        std::memcmp(bridges->message.data(), bridges->document->Data() + 4, bridges->message.size()) ==
                            0,
                    "the two sides' bytes differ");
        return bridges;
    }();
    return *s_Bridges;
}

void BM_WriteBridgeOurs(benchmark::State& state)
{
    // Called before the loop, so the setup done by a first call stays out of the timing.
    Bridges& bridges = Shared();
    Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
    Ref<System::Type> type = ScriptRuntime::TypeOf<BridgeModelMessage>();
    int64_t written = 0;
    for (auto _ : state)
    {
        Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>();
        serializer->WriteDocument(stream, bridges.ours, type);
        written = stream->get_Length();
        benchmark::DoNotOptimize(std::as_const(written));
        // The handle is dropped before the safe point so that this local no longer keeps the
        // stream alive there. Both steps are inside the loop, so their cost counts as part of the
        // write.
        stream = Ref<System::IO::MemoryStream>();
        ScriptingReachSafePoint();
    }
    CheckResult(written == bridges.document->Length(), "the document written is not the bridge's whole document");
}
BENCHMARK(BM_WriteBridgeOurs)->Unit(benchmark::kMicrosecond);

void BM_WriteBridgePeer(benchmark::State& state)
{
    Bridges& bridges = Shared();
    size_t written = 0;
    for (auto _ : state)
    {
        // A new string each time means no capacity carries over from the last iteration; its
        // growth and its release are both timed.
        std::string bytes;
        bridges.peer.SerializeToString(&bytes);
        benchmark::DoNotOptimize(bytes.data());
        written = bytes.size();
    }
    CheckResult(written == bridges.message.size(), "the peer's message is not the bridge's whole message");
}
BENCHMARK(BM_WriteBridgePeer)->Unit(benchmark::kMicrosecond);

void BM_ReadBridgeOurs(benchmark::State& state)
{
    Bridges& bridges = Shared();
    Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
    Ref<System::Type> type = ScriptRuntime::TypeOf<BridgeModelMessage>();
    int32_t segments = 0;
    for (auto _ : state)
    {
        // A new stream starts at the beginning of the shared document, so every iteration reads
        // the count and the whole message.
        Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>(bridges.document, false);
        Ref<System::Object> model = serializer->ReadDocument(stream, type);
        benchmark::DoNotOptimize(model.GetObject());
        Ref<BridgeModelMessage> read = ScriptRuntime::As<BridgeModelMessage>(model);
        // A result of another type, or none, gives -1, which can never equal kSegmentCount and so
        // fails the check after the loop.
        segments = read ? read->Segments->Count() : -1;
        // Both read and model refer to the same bridge, so both must be cleared before the safe
        // point for it to become unreachable.
        read = Ref<BridgeModelMessage>();
        model = Ref<System::Object>();
        stream = Ref<System::IO::MemoryStream>();
        ScriptingReachSafePoint();
    }
    CheckResult(segments == kSegmentCount, "the document read back does not hold every segment");
}
BENCHMARK(BM_ReadBridgeOurs)->Unit(benchmark::kMicrosecond);

void BM_ReadBridgePeer(benchmark::State& state)
{
    Bridges& bridges = Shared();
    int segments = 0;
    for (auto _ : state)
    {
        // Declared inside the loop, so destroying the parsed segments is timed too, as the
        // counterpart of the release in BM_ReadBridgeOurs.
        levelmodelpeer::BridgeModelMessage model;
        model.ParseFromString(bridges.message);
        segments = model.segments_size();
        benchmark::DoNotOptimize(std::as_const(segments));
    }
    CheckResult(segments == kSegmentCount, "the peer's message read back does not hold every segment");
}
BENCHMARK(BM_ReadBridgePeer)->Unit(benchmark::kMicrosecond);
} // namespace LevelModelBench

int main(int argc, char** argv)
{
    PinToOneCore();
    // The names must match the registered benchmark functions. With a bound of 2.0, a peer time of
    // 300 microseconds allows ours up to 600.
    return RunBenchmarksOrGoals(
        argc, argv,
        {{"BM_WriteBridgeOurs", "BM_WriteBridgePeer", 2.0}, {"BM_ReadBridgeOurs", "BM_ReadBridgePeer", 2.0}});
}
