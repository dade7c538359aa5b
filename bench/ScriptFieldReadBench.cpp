// Reading 10,000 script objects of 20 serialized fields each from one byte stream through the
// direct-memory command lists (StreamedBinaryRead commands straight into managed memory), against a
// hand-written reader of the same bytes that knows the layout at compile time. The ratio of the two
// is what the command lists cost over code written for one class.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Startup/EngineStartup.h"
#include "Runtime/MonoSerialization/TransferScriptingObject.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/ScriptFieldReadBenchScripts.h"

#include <benchmark/benchmark.h>

#include <vector>

// The scripting manager (the script manager object that registers the real one is not part of this build).
class BenchScriptingManager : public ScriptingManager
{
    QUARN_DECLARE_OBJECT(BenchScriptingManager, ScriptingManager)
public:
    BenchScriptingManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

protected:
    ~BenchScriptingManager() override = default;
};
QUARN_IMPLEMENT_OBJECT(BenchScriptingManager, 930263, "", TypeFlags::None)

namespace ScriptFieldReadBench
{
// Both benchmarks multiply their iteration count by this number for the items processed, so it has
// to stay equal to the number of objects Create() makes.
constexpr size_t kObjectCount = 10000;

// The objects and the one byte stream that both benchmarks read back into them. The order of the
// objects is the order of their bytes in the stream, so neither may be rearranged without the
// other.
struct Population
{
    std::vector<ScriptRuntime::Ref<BenchFields>> objects;
    dynamic_array<uint8_t> bytes{kMemTest};
    ScriptingManager* manager = nullptr;

    // Runs once, through GetPopulation(). The engine, the script runtime and the script classes
    // come up first, then the manager, and only then are objects made and written.
    void Create()
    {
        StartupOptions options;
        // Registers the manager's class during startup, ahead of the Produce call below that makes
        // an instance of it.
        options.registerExtraClasses = [] { BenchScriptingManager::RegisterClass("Core"); };
        RunStartup(StartupStage::ObjectModel, options);
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        RegisterBenchFieldScripts();
        manager = Object::Produce<BenchScriptingManager>();
        SetManagerInContext(kMonoManagerSlot, manager);
        dynamic_array<core::string> names;
        names.push_back(core::string("QuarnEngine.dll"));
        names.push_back(core::string("QuarnEngine.CoreModule.dll"));
        names.push_back(core::string("Bench.dll"));
        // Runs parallel to names: the kind at an index belongs to the name at that index, so
        // "Bench.dll" at index 2 is the user module. Add to both arrays together.
        dynamic_array<int32_t> kinds;
        kinds.push_back(0);
        kinds.push_back(kScriptingAssemblyEngineModule);
        kinds.push_back(kScriptingAssemblyUserModule);
        manager->SetAssemblies(names, kinds);
        manager->RunStartup();

        StreamedBinaryWrite write;
        MemoryCacheWriter sink(bytes);
        write.GetCachedWriter().InitWrite(sink);
        objects.reserve(kObjectCount);
        for (size_t i = 0; i < kObjectCount; ++i)
        {
            ScriptRuntime::Ref<BenchFields> object = ScriptRuntime::New<BenchFields>();
            BenchFields& f = *object.Get();
            const int32_t n = static_cast<int32_t>(i);
            // Values follow from the index, so CheckStoredValues can work them out again without
            // keeping a copy. Object 3 gets m_A0 = 3, m_A4 = 7, m_B0 = 1.5, m_B4 = 0.75, m_C0 =
            // true, m_D0 = 300000, m_F1 = 1.0 and m_H0 = 21.
            f.m_A0 = n, f.m_A1 = n + 1, f.m_A2 = n + 2, f.m_A3 = n + 3, f.m_A4 = n + 4;
            f.m_B0 = n * 0.5f, f.m_B4 = n * 0.25f;
            f.m_C0 = (i & 1) != 0;
            f.m_D0 = n * 100000ll;
            f.m_E0 = {1.0f * n, 2.0f, 3.0f};
            f.m_F1 = n / 3.0;
            // The highest index, 9999, still fits in 16 bits; past 32767 objects the stored values
            // would wrap.
            f.m_G0 = static_cast<int16_t>(n);
            f.m_H0 = static_cast<uint32_t>(n) * 7u;
            TransferScriptingObject(write, object.GetObject(), BenchFields::StaticClass());
            objects.push_back(object);
        }
        // Finishes the writer after the last object, before any benchmark takes the size of the
        // bytes.
        write.GetCachedWriter().CompleteWriting();
    }
};

Population& GetPopulation()
{
    // Built on the first call, whichever benchmark makes it, and shared from then on. The
    // population is never deleted, so its script references are not released during static
    // destruction.
    static Population* const s_Population = []
    {
        Population* population = new Population();
        population->Create();
        return population;
    }();
    return *s_Population;
}

// Before the reads: every object's fields cleared, so only a read puts the stored values back.
void ClearFields(Population& population)
{
    // The fields reset here are the ones CheckStoredValues compares; the others keep what they
    // hold. A field added to the check needs a reset here too, or it would pass without having
    // been read.
    for (const ScriptRuntime::Ref<BenchFields>& object : population.objects)
    {
        BenchFields& f = *object.Get();
        f.m_A0 = f.m_A4 = 0;
        f.m_B0 = f.m_B4 = 0.0f;
        f.m_C0 = false;
        f.m_D0 = 0;
        f.m_E0 = {};
        f.m_F1 = 0.0;
        f.m_G0 = 0;
        f.m_H0 = 0;
    }
}

// After them: every object holds the values it was written with, the first fields to the last.
void CheckStoredValues(const Population& population)
{
    for (size_t i = 0; i < population.objects.size(); ++i)
    {
        const BenchFields& f = *population.objects[i].Get();
        const int32_t n = static_cast<int32_t>(i);
        // Exact floating-point comparison works because each expected value repeats the expression
        // used in Create() and the stream carries the values in binary.
        CheckResult(f.m_A0 == n && f.m_A4 == n + 4 && f.m_B0 == n * 0.5f && f.m_B4 == n * 0.25f &&
                        f.m_C0 == ((i & 1) != 0) && f.m_D0 == n * 100000ll && f.m_E0.x == 1.0f * n &&
                        f.m_F1 == n / 3.0 && f.m_G0 == static_cast<int16_t>(n) &&
                        f.m_H0 == static_cast<uint32_t>(n) * 7u,
                    "an object does not hold the values the stream stored");
    }
}

void BM_CommandListRead(benchmark::State& state)
{
    Population& population = GetPopulation();
    ClearFields(population);
    ScriptingClassPtr klass = BenchFields::StaticClass();
    // Declared outside the loop and passed by address, so an entry stored by one call is there for
    // the next object and the next iteration. One pointer is enough because all the objects share
    // one class.
    SerializationCache::CacheEntry* entry = nullptr;
    for (auto _ : state)
    {
        // Each iteration starts a new reader at offset 0. This setup is inside the timing, as it
        // is in BM_HandWrittenRead, so it weighs on both sides alike.
        StreamedBinaryRead read(0, kMemTest);
        MemoryCacheReader source(population.bytes);
        read.GetCachedReader().InitRead(source, 0, population.bytes.size());
        for (const ScriptRuntime::Ref<BenchFields>& object : population.objects)
            TransferScriptingObject(read, object.GetObject(), klass, &entry);
        // Uses the result of ending the read, so that the compiler can't drop it as unused.
        benchmark::DoNotOptimize(read.GetCachedReader().End());
    }
    CheckStoredValues(population);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kObjectCount));
}

// The same bytes read by code that knows the class: each field in order, with the stream's padding.
void ReadByHand(StreamedBinaryRead& read, BenchFields& f)
{
    // The reads follow the declaration order of BenchFields. The stream is read by position alone,
    // so a field added, removed or moved in the class needs the same change here.
    CachedReader& r = read.GetCachedReader();
    r.Read(f.m_A0), r.Read(f.m_A1), r.Read(f.m_A2), r.Read(f.m_A3), r.Read(f.m_A4);
    r.Read(f.m_B0), r.Read(f.m_B1), r.Read(f.m_B2), r.Read(f.m_B3), r.Read(f.m_B4);
    // A bool is read as a byte and then converted, with an Align() after each one; without it the
    // next read would start inside the padding.
    uint8_t flag;
    r.Read(flag);
    f.m_C0 = flag != 0;
    r.Align();
    r.Read(flag);
    f.m_C1 = flag != 0;
    r.Align();
    r.Read(f.m_D0), r.Read(f.m_D1);
    r.Read(f.m_E0), r.Read(f.m_E1);
    r.Read(f.m_F0), r.Read(f.m_F1);
    r.Read(f.m_G0);
    // The 16-bit field is padded as well, so the reader has to move on before m_H0.
    r.Align();
    r.Read(f.m_H0);
}

void BM_HandWrittenRead(benchmark::State& state)
{
    Population& population = GetPopulation();
    ClearFields(population);
    for (auto _ : state)
    {
        StreamedBinaryRead read(0, kMemTest);
        MemoryCacheReader source(population.bytes);
        read.GetCachedReader().InitRead(source, 0, population.bytes.size());
        for (const ScriptRuntime::Ref<BenchFields>& object : population.objects)
            ReadByHand(read, *object.Get());
        benchmark::DoNotOptimize(read.GetCachedReader().End());
    }
    CheckStoredValues(population);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kObjectCount));
}

BENCHMARK(BM_CommandListRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandWrittenRead)->Unit(benchmark::kMicrosecond);
} // namespace ScriptFieldReadBench

int main(int argc, char** argv)
{
    // The pair names the subject first and its peer second. Both strings must match the registered
    // benchmark names, which carry no suffix here because neither registration asks for real or
    // manual time.
    return RunBenchmarksOrGoals(argc, argv, {{"BM_CommandListRead", "BM_HandWrittenRead"}});
}
