// Loading a serialized file of 100,000 small objects against a raw read of the same bytes, in the
// same process. The file (written once by the test-side writer) is read from the page cache by all
// sides. Goal: loading at 0.3x or better of the raw read's bandwidth.
//
// BM_RawRead: the file's bytes into one buffer with read(2).
// BM_ReadObjectsFromOpenFile: the reader alone: the file opened, every object created and read with
//   the plain streamed reader, then destroyed outside the timing.
// BM_LoadFileCompletely: the whole player path: the persistent manager opens the file, produces
//   every object with its file-backed ID, reads it, registers it and runs AwakeFromLoad in class
//   order. Objects are destroyed and the manager recreated outside the timing.
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A small asset: three fields, about 20 bytes stored.
class BenchAsset : public Object
{
    QUARN_DECLARE_OBJECT(BenchAsset, Object)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    BenchAsset(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    int32_t m_Value = 0;
    float m_Weight = 0.0f;
    core::string m_Name;

protected:
    ~BenchAsset() override = default;
};

template <class TransferFunction> void BenchAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Weight, "m_Weight");
    transfer.Transfer(m_Name, "m_Name");
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(BenchAsset)
QUARN_IMPLEMENT_OBJECT(BenchAsset, 31901, "", TypeFlags::None)

namespace SerializedFileReadBench
{
constexpr int kObjectCount = 100000;
std::string s_Folder;
std::string s_Path;
size_t s_FileSize = 0;

bool WriteFile()
{
    TypeTree tree(kMemTypeTree);
    BenchAsset* sample = Object::Produce<BenchAsset>();
    GenerateTypeTreeForObject(sample, 0, tree);
    DestroySingleObject(sample);
    SerializedFileDescription file;
    file.engineVersion = "1.0.0f1";
    WriterTypeRecord type;
    type.classID = BenchAsset::GetTypeStatic()->classID;
    type.tree = &tree;
    file.types.push_back(type);
    file.objectAlignment = 4;
    for (int i = 1; i <= kObjectCount; ++i)
    {
        WriterObject object;
        object.pathID = i;
        ObjectDataWriter data;
        data.Write<int32_t>(i).Write<float>(i * 0.5f).String("o" + std::to_string(i));
        object.data = data.Take();
        file.objects.push_back(std::move(object));
    }
    const std::vector<uint8_t> bytes = WriteSerializedFile(file);
    s_FileSize = bytes.size();
    return WriteBytesToFile(s_Path, bytes);
}

void DestroyLoadedObjects()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(BenchAsset::GetTypeStatic(), objects);
    for (Object* object : objects)
        DestroySingleObject(object);
}

void Finish(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s_FileSize));
    state.counters["objects/s"] =
        benchmark::Counter(double(kObjectCount), benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace SerializedFileReadBench

using namespace SerializedFileReadBench;

static void BM_RawRead(benchmark::State& state)
{
    std::vector<uint8_t> buffer(s_FileSize);
    for (auto _ : state)
    {
        const int descriptor = open(s_Path.c_str(), O_RDONLY);
        size_t done = 0;
        while (done < buffer.size())
        {
            const ssize_t got = read(descriptor, buffer.data() + done, buffer.size() - done);
            if (got <= 0)
                break;
            done += size_t(got);
        }
        close(descriptor);
        benchmark::DoNotOptimize(buffer.data());
    }
    Finish(state);
}

static void BM_ReadObjectsFromOpenFile(benchmark::State& state)
{
    std::vector<Object*> objects(kObjectCount);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (Object*& object : objects)
            object = Object::Produce<BenchAsset>();
        state.ResumeTiming();
        SerializedFile* file = QUARN_NEW_ARGS(SerializedFile, kMemSerialization, kMemSerialization);
        file->InitializeRead(core::string(s_Path.c_str()), 7168, false, 0, 0, -1);
        for (int i = 0; i < kObjectCount; ++i)
            file->ReadObject(i + 1, 0, false, nullptr, nullptr, *objects[i]);
        file->Release();
        state.PauseTiming();
        for (Object* object : objects)
            DestroySingleObject(object);
        state.ResumeTiming();
    }
    Finish(state);
}

static void BM_LoadFileCompletely(benchmark::State& state)
{
    for (auto _ : state)
    {
        GetPersistentManager().LoadFileCompletely(s_Path.c_str());
        state.PauseTiming();
        DestroyLoadedObjects();
        CleanupPersistentManager();
        InitPathNamePersistentManager();
        state.ResumeTiming();
    }
    Finish(state);
}

BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadObjectsFromOpenFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFileCompletely)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    StartupOptions options;
    options.registerExtraClasses = [] { BenchAsset::RegisterClass("Bench"); };
    if (!RunStartup(StartupStage::ObjectModel, options))
        return 1;
    InitializeAsyncReadManager();
    SetupAwakeOrderTable();
    InitPathNamePersistentManager();
    benchmark::Initialize(&argc, argv);
    char pattern[] = "/tmp/quarn-serializedbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    s_Folder = pattern;
    s_Path = s_Folder + "/objects.assets";
    if (!WriteFile())
    {
        fprintf(stderr, "SerializedFileReadBench: cannot write %s\n", s_Path.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    CleanupPersistentManager();
    CleanupAsyncReadManager();
    unlink(s_Path.c_str());
    rmdir(s_Folder.c_str());
    return 0;
}
