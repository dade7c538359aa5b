// Writing and reading back 100,000 small objects through the streamed transfer backends
// (StreamedBinaryWrite into a MemoryCacheWriter, StreamedBinaryRead from a MemoryCacheReader), and
// through the converting reader on the same bytes, against memcpy: one memcpy of the whole stream
// each way (the same bytes; the floor), and one memcpy per object each way (a hand-written binary
// dump of the objects' memory). Each object is an ID, a speed, a position, a rotation, a reference
// and a flag: 52 stored bytes. Every pass writes into the same array, as a caller that serializes
// again and again does. Goal: write + read within 10x of the whole-stream memcpy, pass after pass.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace SerializeBench
{
constexpr size_t kObjectCount = 100000;
constexpr size_t kStoredSize = 52;

struct SmallObject
{
    int32_t m_ID = 0;
    float m_Speed = 0.0f;
    Vector3f m_Position;
    Quaternionf m_Rotation;
    PPtr<Object> m_Owner;
    bool m_Enabled = false;

    static const char* GetTypeString() { return "SmallObject"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Rotation, "m_Rotation");
        transfer.Transfer(m_Owner, "m_Owner");
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
    }
};

std::vector<SmallObject> MakeObjects()
{
    std::vector<SmallObject> objects(kObjectCount);
    for (size_t i = 0; i < kObjectCount; ++i)
    {
        SmallObject& object = objects[i];
        object.m_ID = static_cast<int32_t>(i);
        object.m_Speed = static_cast<float>(i) * 0.5f;
        object.m_Position = Vector3f(static_cast<float>(i), 1.0f, -2.0f);
        object.m_Rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        object.m_Owner = PPtr<Object>(-static_cast<int32_t>(2 * i + 10));
        object.m_Enabled = (i & 1) != 0;
    }
    return objects;
}

void WriteAll(std::vector<SmallObject>& objects, dynamic_array<uint8_t>& bytes)
{
    StreamedBinaryWrite write;
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    for (SmallObject& object : objects)
        write.Transfer(object, "Base");
    write.GetCachedWriter().CompleteWriting();
}

void ReadAll(std::vector<SmallObject>& objects, const dynamic_array<uint8_t>& bytes)
{
    StreamedBinaryRead read(0, kMemDefault);
    MemoryCacheReader source(bytes);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    for (SmallObject& object : objects)
        read.Transfer(object, "Base");
    read.GetCachedReader().End();
}

// Every copy holds what its object stored.
void CheckCopies(const std::vector<SmallObject>& objects, const std::vector<SmallObject>& copies, const char* what)
{
    CheckResult(copies.size() == objects.size(), what);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const SmallObject& a = objects[i];
        const SmallObject& b = copies[i];
        CheckResult(a.m_ID == b.m_ID && a.m_Speed == b.m_Speed && a.m_Position == b.m_Position &&
                        a.m_Rotation == b.m_Rotation && a.m_Owner == b.m_Owner && a.m_Enabled == b.m_Enabled,
                    what);
    }
}

void ReportObjects(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kObjectCount));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kObjectCount * kStoredSize * 2));
}
} // namespace SerializeBench

// The transfer backends: every object written, then every object read back.
static void BM_TransferWriteThenRead(benchmark::State& state)
{
    using namespace SerializeBench;
    std::vector<SmallObject> objects = MakeObjects();
    std::vector<SmallObject> copies(kObjectCount);
    dynamic_array<uint8_t> bytes(kMemDefault);
    for (auto _ : state)
    {
        bytes.clear();
        WriteAll(objects, bytes);
        ReadAll(copies, bytes);
        benchmark::DoNotOptimize(copies.data());
    }
    CheckResult(bytes.size() == kObjectCount * kStoredSize, "the stream is not what the objects stored");
    CheckCopies(objects, copies, "the reader did not read back what the objects stored");
    ReportObjects(state);
}
BENCHMARK(BM_TransferWriteThenRead)->Unit(benchmark::kMillisecond);

// The converting reader on the same bytes (same layout): a name lookup per field.
static void BM_TransferWriteThenSafeRead(benchmark::State& state)
{
    using namespace SerializeBench;
    std::vector<SmallObject> objects = MakeObjects();
    std::vector<SmallObject> copies(kObjectCount);
    dynamic_array<uint8_t> bytes(kMemDefault);
    TypeTree tree;
    {
        GenerateTypeTree generate(tree, 0, &objects[0], sizeof(SmallObject));
        generate.Transfer(objects[0], "Base");
    }
    for (auto _ : state)
    {
        bytes.clear();
        WriteAll(objects, bytes);
        MemoryCacheReader source(bytes);
        // One reader for all objects, as a loading thread keeps one per file.
        SafeBinaryRead read;
        for (size_t i = 0; i < kObjectCount; ++i)
        {
            CachedReader& reader = read.InitSafeRead(tree.Root(), i * kStoredSize, kStoredSize, 0, kMemDefault);
            reader.InitRead(source, i * kStoredSize, kStoredSize);
            read.Transfer(copies[i], "Base");
            reader.End();
        }
        benchmark::DoNotOptimize(copies.data());
    }
    CheckCopies(objects, copies, "the converting reader did not read back what the objects stored");
    ReportObjects(state);
}
BENCHMARK(BM_TransferWriteThenSafeRead)->Unit(benchmark::kMillisecond);

// The floor: the same number of bytes copied once each way.
static void BM_MemcpyWholeStreamBothWays(benchmark::State& state)
{
    using namespace SerializeBench;
    std::vector<SmallObject> objects = MakeObjects();
    dynamic_array<uint8_t> image(kMemDefault);
    WriteAll(objects, image);
    std::vector<uint8_t> bytes(image.size());
    std::vector<uint8_t> back(image.size());
    for (auto _ : state)
    {
        std::memcpy(bytes.data(), image.data(), image.size());
        benchmark::ClobberMemory();
        std::memcpy(back.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(back.data());
    }
    CheckResult(std::memcmp(back.data(), image.data(), image.size()) == 0, "the copies are not the stream");
    ReportObjects(state);
}
BENCHMARK(BM_MemcpyWholeStreamBothWays)->Unit(benchmark::kMillisecond);

// A hand-written dump: each object's memory copied out into a packed array and back (44 bytes each:
// the reference is its 4-byte instance ID in memory).
static void BM_MemcpyPerObjectBothWays(benchmark::State& state)
{
    using namespace SerializeBench;
    constexpr size_t kObjectBytes = sizeof(SmallObject);
    std::vector<SmallObject> objects = MakeObjects();
    std::vector<SmallObject> copies(kObjectCount);
    std::vector<uint8_t> bytes(kObjectCount * kObjectBytes);
    for (auto _ : state)
    {
        uint8_t* out = bytes.data();
        for (const SmallObject& object : objects)
        {
            std::memcpy(out, &object, kObjectBytes);
            out += kObjectBytes;
        }
        benchmark::ClobberMemory();
        const uint8_t* in = bytes.data();
        for (SmallObject& copy : copies)
        {
            std::memcpy(static_cast<void*>(&copy), in, kObjectBytes);
            in += kObjectBytes;
        }
        benchmark::DoNotOptimize(copies.data());
    }
    CheckCopies(objects, copies, "the copies are not the objects");
    ReportObjects(state);
}
BENCHMARK(BM_MemcpyPerObjectBothWays)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    return RunBenchmarksOrGoals(argc, argv, {{"BM_TransferWriteThenRead", "BM_MemcpyWholeStreamBothWays", 10.0}});
}
