// The save game store end to end against the two calls it is made of: saving an image of 100 level
// records with 3 saved bridges of 200 segments each through SaveGameStore.Save, beside
// SaveDataSerializer.Serialize plus WriteFileAtomically of the same bytes; loading it through
// SaveGameStore.Load, beside reading the file plainly plus SaveDataSerializer.Deserialize. Goals: within
// 1.3x of the peer each way and under 50 ms.
#include "Game/Saves/SaveDataSerializer.h"
#include "Game/Saves/SaveGameStore.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "StandIns/Foundation/AtomicFileWrite.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdlib.h>
#include <string>

namespace SaveGameStoreBench
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::ModelFileResult;
using Brenvik::SaveDataSerializer;
using Brenvik::SaveGameStore;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

struct Setup
{
    std::string folder;
    std::string storePath;
    std::string peerPath;
    Ref<SaveGameStore> store;
    // A second store over the same file, which the load benchmark reads into.
    Ref<SaveGameStore> reader;
};

// On an inactive object of its own: nothing initialises it, the benchmark loads it.
Ref<SaveGameStore> MakeStore(const std::string& path)
{
    Ref<QuarnEngine::GameObject> holder = GameBenchEngine::MakeObject("save game store");
    holder->SetActive(false);
    Ref<SaveGameStore> store = holder->AddComponent<SaveGameStore>();
    store->filePath = System::String::FromUtf8(path);
    return store;
}

Setup& Shared()
{
    static Setup* s_Setup = [] {
        GameBenchEngine::Start();
        char folder[] = "/tmp/save-store-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            abort();
        Setup* setup = new Setup();
        setup->folder = folder;
        setup->storePath = std::string(folder) + "/progress.sav";
        setup->peerPath = std::string(folder) + "/peer.sav";
        setup->store = MakeStore(setup->storePath);
        setup->store->Load();
        setup->reader = MakeStore(setup->storePath);
        std::mt19937_64 random(55);
        for (int32_t l = 0; l < 100; ++l)
        {
            Ref<LevelProgressMessage> level = ScriptRuntime::New<LevelProgressMessage>(System::String::FromUtf8("level-" + std::to_string(l)));
            level->State = LevelProgressState::State2;
            for (int32_t b = 0; b < 3; ++b)
            {
                Ref<SavedBridgeMessage> bridge = ScriptRuntime::New<SavedBridgeMessage>(System::String::FromUtf8("bridge-" + std::to_string(b)));
                bridge->Bridge = ScriptRuntime::New<BridgeModelMessage>();
                bridge->SavedAt = static_cast<int64_t>(0x88D0000000000000ull + random() % 1000000);
                for (int32_t s = 0; s < 200; ++s)
                {
                    // Words as a bridge packs them: nearby grid points, so the body compresses as a real one.
                    Ref<PackedSegment> segment = ScriptRuntime::New<PackedSegment>();
                    segment->Word = (random() & 0x0FFFFFF0FFFFFFFull) | (uint64_t{8192} << 14);
                    bridge->Bridge->Segments->Add(segment);
                }
                level->SavedBridges->Add(bridge);
            }
            setup->store->get_Data()->Levels->Add(level);
        }
        setup->store->Save();
        return setup;
    }();
    return *s_Setup;
}

// One save or load each; not inlined, so callgrind can count them alone (--toggle-collect='*Once*').
[[gnu::noinline]] bool SaveThroughStoreOnce(Setup& setup)
{
    return setup.store->Save();
}

[[gnu::noinline]] bool SaveDirectOnce(Setup& setup)
{
    Ref<System::Array<uint8_t>> bytes;
    if (SaveDataSerializer::Serialize(setup.store->get_Data(), Out(bytes)) != ModelFileResult::Ok)
        return false;
    return WriteFileAtomically(setup.peerPath.c_str(), bytes->Data(), static_cast<size_t>(bytes->Length()));
}

[[gnu::noinline]] bool LoadThroughStoreOnce(Setup& setup)
{
    return setup.reader->Load() && setup.reader->get_Data()->Levels->Count() == 100;
}

// Whether the file at the path reads back whole: the 100 levels saved.
bool ReadsWhole(const std::string& path)
{
    // The whole file in one read, straight into the array the serializer takes.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamsize size = in.tellg();
    in.seekg(0);
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes->Data()), size))
        return false;
    Ref<ModelRootMessage> root;
    return SaveDataSerializer::Deserialize(bytes, Out(root)) == ModelFileResult::Ok && root->Levels->Count() == 100;
}

[[gnu::noinline]] bool LoadDirectOnce(Setup& setup)
{
    return ReadsWhole(setup.storePath);
}

// What each iteration made is freed at the safe point inside the timing, on both sides. Every save or load
// must succeed, and the file the last one wrote or read must read back whole.
void Measure(benchmark::State& state, bool (*once)(Setup&), const char* failure, const std::string& file)
{
    Setup& setup = Shared();
    bool succeeded = true;
    for (auto _ : state)
    {
        succeeded = once(setup) && succeeded;
        ScriptingReachSafePoint();
    }
    CheckResult(succeeded, failure);
    CheckResult(ReadsWhole(file), "the file does not read back whole");
    ScriptingReachSafePoint();
}

void BM_SaveThroughStore(benchmark::State& state)
{
    Measure(state, &SaveThroughStoreOnce, "the store did not save", Shared().storePath);
}
BENCHMARK(BM_SaveThroughStore)->Unit(benchmark::kMillisecond);

void BM_SaveDirect(benchmark::State& state)
{
    Measure(state, &SaveDirectOnce, "the file was not written", Shared().peerPath);
}
BENCHMARK(BM_SaveDirect)->Unit(benchmark::kMillisecond);

void BM_LoadThroughStore(benchmark::State& state)
{
    Measure(state, &LoadThroughStoreOnce, "the store did not load", Shared().storePath);
}
BENCHMARK(BM_LoadThroughStore)->Unit(benchmark::kMillisecond);

void BM_LoadDirect(benchmark::State& state)
{
    Measure(state, &LoadDirectOnce, "the file did not read", Shared().storePath);
}
BENCHMARK(BM_LoadDirect)->Unit(benchmark::kMillisecond);
} // namespace SaveGameStoreBench

int main(int argc, char** argv)
{
    PinToOneCore();
    const int result = RunBenchmarksOrGoals(argc, argv,
                                            {{"BM_SaveThroughStore", "BM_SaveDirect", 1.3, 50000.0},
                                             {"BM_LoadThroughStore", "BM_LoadDirect", 1.3, 50000.0}});
    std::filesystem::remove_all(SaveGameStoreBench::Shared().folder);
    return result;
}
