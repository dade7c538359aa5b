// Loading serialized files against the object model's own floor, in the same process: a file of
// 100,000 small objects against the same objects made with no file at all, and a file of 64 large
// objects against a raw read of its bytes (the benchmarks and their goals: at BM_ObjectModelFloor).
// Objects are destroyed and the manager recreated outside the timing.
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/SerializedFile.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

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

// A large asset: one byte array.
class BenchBlob : public Object
{
    QUARN_DECLARE_OBJECT(BenchBlob, Object)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    BenchBlob(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    dynamic_array<uint8_t> m_Bytes{kMemDefault};

protected:
    ~BenchBlob() override = default;
};

template <class TransferFunction> void BenchBlob::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Bytes, "m_Bytes");
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(BenchBlob)
QUARN_IMPLEMENT_OBJECT(BenchBlob, 31902, "", TypeFlags::None)

namespace SerializedFileReadBench
{
constexpr int kObjectCount = 100000;
constexpr int kBlobCount = 64;
constexpr size_t kBlobSize = size_t(1) << 20;

struct StoredFile
{
    std::string path;
    size_t size = 0;
};
std::string s_Folder;
StoredFile s_Small;
StoredFile s_Large;

// The small file's field values, for the floor to assign.
struct AssetValues
{
    int32_t value;
    float weight;
    core::string name;
};
std::vector<AssetValues> s_Values;

template <class T> WriterTypeRecord MakeTypeRecord(TypeTree& tree)
{
    T* sample = Object::Produce<T>();
    GenerateTypeTreeForObject(sample, 0, tree);
    DestroySingleObject(sample);
    WriterTypeRecord type;
    type.classID = T::GetTypeStatic()->classID;
    type.tree = &tree;
    return type;
}

bool WriteFile(SerializedFileDescription& file, StoredFile& stored)
{
    file.engineVersion = "1.0.0f1";
    file.objectAlignment = 4;
    const std::vector<uint8_t> bytes = WriteSerializedFile(file);
    stored.size = bytes.size();
    return WriteBytesToFile(stored.path, bytes);
}

bool WriteSmallFile()
{
    TypeTree tree(kMemTypeTree);
    SerializedFileDescription file;
    file.types.push_back(MakeTypeRecord<BenchAsset>(tree));
    for (int i = 1; i <= kObjectCount; ++i)
    {
        char name[16];
        snprintf(name, sizeof(name), "o%d", i);
        AssetValues values{i, i * 0.5f, core::string(name)};
        WriterObject object;
        object.pathID = i;
        ObjectDataWriter data;
        data.Write<int32_t>(values.value).Write<float>(values.weight).String(name);
        object.data = data.Take();
        file.objects.push_back(std::move(object));
        s_Values.push_back(std::move(values));
    }
    return WriteFile(file, s_Small);
}

bool WriteLargeFile()
{
    TypeTree tree(kMemTypeTree);
    SerializedFileDescription file;
    file.types.push_back(MakeTypeRecord<BenchBlob>(tree));
    BenchBlob* blob = Object::Produce<BenchBlob>();
    blob->m_Bytes.resize_uninitialized(kBlobSize);
    for (int i = 1; i <= kBlobCount; ++i)
    {
        for (size_t b = 0; b < kBlobSize; ++b)
            blob->m_Bytes[b] = uint8_t(b * 31 + i);
        WriterObject object;
        object.pathID = i;
        object.data = WriteObjectData(*blob, {});
        file.objects.push_back(std::move(object));
    }
    DestroySingleObject(blob);
    return WriteFile(file, s_Large);
}

// The live objects of the class.
template <class T> dynamic_array<Object*> ObjectsOfType()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(T::GetTypeStatic(), objects);
    return objects;
}

template <class T> void DestroyObjectsOfType()
{
    for (Object* object : ObjectsOfType<T>())
        DestroySingleObject(object);
}

void ResetPersistentManager()
{
    CleanupPersistentManager();
    InitPathNamePersistentManager();
}

// `held`: whether every pass left every object with the values the file stores.
void Finish(benchmark::State& state, const StoredFile& file, int objectCount, bool held)
{
    CheckResult(held, "a pass did not give every object the values the file stores");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size));
    state.counters["objects/s"] =
        benchmark::Counter(double(objectCount), benchmark::Counter::kIsIterationInvariantRate);
}

// Fresh instance IDs for one pass, taken outside the timing.
void TakeInstanceIDs(std::vector<int32_t>& ids)
{
    for (int32_t& id : ids)
        id = TakeNextRuntimeInstanceID();
}

// The floor's produce-and-assign part: the objects made as a load makes them (still unregistered)
// and given the stored values.
void ProduceAndAssign(const std::vector<int32_t>& ids, std::vector<BenchAsset*>& objects)
{
    const TypeRecord* type = BenchAsset::GetTypeStatic();
    for (int i = 0; i < kObjectCount; ++i)
    {
        BenchAsset* object = static_cast<BenchAsset*>(
            Object::Produce(nullptr, type, ids[i], kMemBaseObject, ObjectCreationMode::FromNonMainThread));
        const AssetValues& values = s_Values[i];
        object->m_Value = values.value;
        object->m_Weight = values.weight;
        object->m_Name = values.name;
        objects[i] = object;
    }
}

void RegisterAndWake(const std::vector<BenchAsset*>& objects)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (BenchAsset* object : objects)
        queue.Add(*object);
    queue.RegisterObjects();
    queue.AwakeFromLoadAll();
}

bool Holds(const BenchAsset& object, const AssetValues& values)
{
    return object.m_Value == values.value && object.m_Weight == values.weight && object.m_Name == values.name;
}

// The objects in file order, each with its stored values.
bool HoldsStoredValues(const std::vector<BenchAsset*>& objects)
{
    if (objects.size() != s_Values.size())
        return false;
    for (size_t i = 0; i < objects.size(); ++i)
        if (!Holds(*objects[i], s_Values[i]))
            return false;
    return true;
}

// Every object of the small file loaded once, each with its stored values (its value is its place).
bool LoadedEveryObject()
{
    const dynamic_array<Object*> loaded = ObjectsOfType<BenchAsset>();
    if (loaded.size() != size_t(kObjectCount))
        return false;
    std::vector<bool> seen(kObjectCount, false);
    for (Object* object : loaded)
    {
        const BenchAsset& asset = *static_cast<BenchAsset*>(object);
        const int32_t place = asset.m_Value - 1;
        if (place < 0 || place >= kObjectCount || seen[place] || !Holds(asset, s_Values[place]))
            return false;
        seen[place] = true;
    }
    return true;
}

// Every large object loaded, each holding its whole array with the bytes the file stores.
bool LoadedEveryBlob()
{
    const dynamic_array<Object*> loaded = ObjectsOfType<BenchBlob>();
    if (loaded.size() != size_t(kBlobCount))
        return false;
    for (Object* object : loaded)
    {
        const dynamic_array<uint8_t>& bytes = static_cast<BenchBlob*>(object)->m_Bytes;
        if (bytes.size() != kBlobSize || uint8_t(bytes[1] - bytes[0]) != 31 ||
            uint8_t(bytes[kBlobSize - 1] - bytes[0]) != uint8_t((kBlobSize - 1) * 31))
            return false;
    }
    return true;
}
} // namespace SerializedFileReadBench

using namespace SerializedFileReadBench;

// Small objects: a file of 100,000 objects of about 20 stored bytes (three fields), read from the
// page cache, against the same 100,000 objects made with no file at all.
//   BM_ObjectModelFloor: every object produced with its ID, given the file's field values from an
//     in-memory array, registered and woken in class order (the awake-from-load queue).
//   BM_ProduceAndAssignFloor: the produce-and-assign part of the floor alone.
//   BM_LoadFileCompletely: the whole player path: the persistent manager opens the file, produces
//     every object with its file-backed ID, reads it, registers it and wakes it in class order.
//   BM_ReadObjectsFromOpenFile: the reader alone: the file opened and every (already produced)
//     object read with the plain streamed reader.
// Goals: the full load within 2x of BM_ObjectModelFloor; the reader alone within 1.5x of
// BM_ProduceAndAssignFloor.
//
// Large objects: a file of 64 objects each holding a 1 MiB byte array.
//   BM_RawReadLargeFile: the file's bytes into one buffer with read(2).
//   BM_LoadLargeFileCompletely: the whole player path on that file.
// Goal: the load at 0.5x or better of the raw read's bandwidth.
static void BM_ObjectModelFloor(benchmark::State& state)
{
    std::vector<int32_t> ids(kObjectCount);
    std::vector<BenchAsset*> objects(kObjectCount);
    bool held = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        TakeInstanceIDs(ids);
        state.ResumeTiming();
        ProduceAndAssign(ids, objects);
        RegisterAndWake(objects);
        state.PauseTiming();
        held = held && HoldsStoredValues(objects) && LoadedEveryObject();
        DestroyObjectsOfType<BenchAsset>();
        state.ResumeTiming();
    }
    Finish(state, s_Small, kObjectCount, held);
}

static void BM_ProduceAndAssignFloor(benchmark::State& state)
{
    std::vector<int32_t> ids(kObjectCount);
    std::vector<BenchAsset*> objects(kObjectCount);
    bool held = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        TakeInstanceIDs(ids);
        state.ResumeTiming();
        ProduceAndAssign(ids, objects);
        state.PauseTiming();
        held = held && HoldsStoredValues(objects);
        RegisterAndWake(objects);
        DestroyObjectsOfType<BenchAsset>();
        state.ResumeTiming();
    }
    Finish(state, s_Small, kObjectCount, held);
}

static void BM_ReadObjectsFromOpenFile(benchmark::State& state)
{
    std::vector<BenchAsset*> objects(kObjectCount);
    bool held = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (BenchAsset*& object : objects)
            object = Object::Produce<BenchAsset>();
        state.ResumeTiming();
        SerializedFile* file = QUARN_NEW_ARGS(SerializedFile, kMemSerialization, kMemSerialization);
        file->InitializeRead(core::string(s_Small.path.c_str()), 7168, false, 0, 0, -1);
        for (int i = 0; i < kObjectCount; ++i)
            file->ReadObject(i + 1, 0, false, nullptr, nullptr, *objects[i]);
        file->Release();
        state.PauseTiming();
        held = held && HoldsStoredValues(objects);
        for (BenchAsset* object : objects)
            DestroySingleObject(object);
        state.ResumeTiming();
    }
    Finish(state, s_Small, kObjectCount, held);
}

static void BM_LoadFileCompletely(benchmark::State& state)
{
    bool held = true;
    for (auto _ : state)
    {
        GetPersistentManager().LoadFileCompletely(s_Small.path.c_str());
        state.PauseTiming();
        held = held && LoadedEveryObject();
        DestroyObjectsOfType<BenchAsset>();
        ResetPersistentManager();
        state.ResumeTiming();
    }
    Finish(state, s_Small, kObjectCount, held);
}

static void BM_RawReadLargeFile(benchmark::State& state)
{
    std::vector<uint8_t> buffer(s_Large.size);
    size_t bytesRead = 0; // by the last pass
    for (auto _ : state)
    {
        const int descriptor = open(s_Large.path.c_str(), O_RDONLY);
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
        bytesRead = done;
    }
    CheckResult(bytesRead == s_Large.size, "the raw read did not read the whole file");
    Finish(state, s_Large, kBlobCount, true);
}

static void BM_LoadLargeFileCompletely(benchmark::State& state)
{
    bool held = true;
    for (auto _ : state)
    {
        GetPersistentManager().LoadFileCompletely(s_Large.path.c_str());
        state.PauseTiming();
        held = held && LoadedEveryBlob();
        DestroyObjectsOfType<BenchBlob>();
        ResetPersistentManager();
        state.ResumeTiming();
    }
    Finish(state, s_Large, kBlobCount, held);
}

BENCHMARK(BM_ObjectModelFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProduceAndAssignFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadObjectsFromOpenFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFileCompletely)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadLargeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLargeFileCompletely)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    StartupOptions options;
    options.registerExtraClasses = []
    {
        BenchAsset::RegisterClass("Bench");
        BenchBlob::RegisterClass("Bench");
    };
    if (!RunStartup(StartupStage::ObjectModel, options))
        return 1;
    InitializeAsyncReadManager();
    SetupAwakeOrderTable();
    InitPathNamePersistentManager();
    char pattern[] = "/tmp/quarn-serializedbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    s_Folder = pattern;
    s_Small.path = s_Folder + "/objects.assets";
    s_Large.path = s_Folder + "/blobs.assets";
    const bool written = WriteSmallFile() && WriteLargeFile();
    // The large file's goal is on bandwidth, at least half the raw read's: at most twice its time.
    const int result = written ? RunBenchmarksOrGoals(argc, argv,
                                                      {{"BM_LoadFileCompletely", "BM_ObjectModelFloor", 2.0},
                                                       {"BM_ReadObjectsFromOpenFile", "BM_ProduceAndAssignFloor", 1.5},
                                                       {"BM_LoadLargeFileCompletely", "BM_RawReadLargeFile", 2.0}})
                               : 1;
    if (!written)
        fprintf(stderr, "SerializedFileReadBench: cannot write the files in %s\n", s_Folder.c_str());
    CleanupPersistentManager();
    CleanupAsyncReadManager();
    unlink(s_Small.path.c_str());
    unlink(s_Large.path.c_str());
    rmdir(s_Folder.c_str());
    return result;
}
