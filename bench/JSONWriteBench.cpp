// Writing one script object of two thousand fields of mixed kinds (a hundred records of twenty) as
// compact JSON through the JSON-write command lists, against RapidJSON's writer producing the same
// text from the same values held in plain C++ structs. Both texts must be equal; the ratio is what the
// command lists, the document and the per-type transfers cost over a streaming writer that knows the
// layout at compile time.
#include "Modules/JSONSerialize/Public/JSONWriteCommands.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "bench/CheckResult.h"
#include "bench/JSONWriteBenchScripts.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

// The scripting manager (the script manager object that registers the real one is not part of this build).
class BenchScriptingManager : public ScriptingManager
{
    QUARN_DECLARE_OBJECT(BenchScriptingManager, ScriptingManager)
public:
    BenchScriptingManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

protected:
    // Protected, so code outside the class hierarchy can neither delete a manager nor put one on
    // the stack.
    ~BenchScriptingManager() override = default;
};
QUARN_IMPLEMENT_OBJECT(BenchScriptingManager, 930263, "", TypeFlags::None)

namespace JSONWriteBench
{
constexpr int32_t kRecordCount = 100;

// Holds the same hundred records twice: in the script document the command lists read, and as
// plain structs for the peer. Both keep the order of the fill loop, which the text comparison
// depends on.
struct Population
{
    ScriptRuntime::Ref<BenchDocument> document;
    std::vector<BenchRecord> plain; // the same values, for the peer
    ScriptingManager* manager = nullptr;

    // Brings up the object model and the script runtime, registers the scripts and the manager,
    // and fills the records last, since creating the document needs its class registered. Called
    // once, through GetPopulation.
    void Create()
    {
        StartupOptions options;
        // Passed to startup as a callback so that the class is registered before Produce creates
        // an instance of it below.
        options.registerExtraClasses = [] { BenchScriptingManager::RegisterClass("Core"); };
        RunStartup(StartupStage::ObjectModel, options);
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        RegisterJSONWriteBenchScripts();
        manager = Object::Produce<BenchScriptingManager>();
        SetManagerInContext(kMonoManagerSlot, manager);
        // names and kinds are parallel: kinds[i] describes names[i], so an image added to one
        // needs an entry at the same position in the other.
        dynamic_array<core::string> names;
        names.push_back(core::string("QuarnEngine.dll"));
        names.push_back(core::string("QuarnEngine.CoreModule.dll"));
        names.push_back(core::string("Bench.dll"));
        dynamic_array<int32_t> kinds;
        kinds.push_back(0);
        kinds.push_back(kScriptingAssemblyEngineModule);
        kinds.push_back(kScriptingAssemblyUserModule);
        manager->SetAssemblies(names, kinds);
        manager->RunStartup();
        RegisterJSONWriteTraits();

        document = ScriptRuntime::New<BenchDocument>();
        document->m_Records = System::Array<BenchRecord>::New(kRecordCount);
        for (int32_t i = 0; i < kRecordCount; ++i)
        {
            // A reference into the document's own array, so the assignments below fill the script
            // side directly.
            BenchRecord& r = (*document->m_Records)[i];
            r.m_Int = i * 7 - 300;
            r.m_Float = i * 0.25f;
            r.m_Bool = (i & 1) != 0;
            // The ll suffix makes the product 64-bit; from i = 3 on, 3000000021 no longer fits in
            // an int32_t.
            r.m_Long = i * 1000000007ll;
            r.m_Position = {1.5f * i, -2.0f, 3.125f};
            r.m_Double = i / 3.0;
            r.m_Short = static_cast<int16_t>(-i);
            r.m_UInt = static_cast<uint32_t>(i) * 40000u;
            r.m_Color = {0.5f, 0.25f, 1.0f, i / 8.0f};
            r.m_Offset = {i * 2.0f, 0.75f};
            r.m_Rotation = {0.0f, 0.0f, 0.5f, 1.0f};
            // Wraps modulo 256 from i = 86, where 258 becomes 2. The peer copies the wrapped
            // value, so both sides still agree.
            r.m_Byte = static_cast<uint8_t>(i * 3);
            r.m_UShort = static_cast<uint16_t>(i * 600);
            // Above the largest int64_t, so the value survives only if it is written as unsigned.
            r.m_ULong = 18000000000000000000ull + static_cast<uint64_t>(i);
            r.m_SByte = static_cast<int8_t>(i - 50);
            r.m_Area = {1.0f, 2.0f, i * 10.0f, 4.5f};
            r.m_Cell = {i, -i};
            r.m_Char = static_cast<char16_t>(u'A' + i % 26);
            r.m_Weights = {0.1f * i, 0.2f, 0.3f, 0.4f};
            r.m_Tint = {static_cast<uint8_t>(i), 128, 64, 255};
            // Copies the record, so it must come after the last field is set; a field assigned
            // later would differ between the two texts.
            plain.push_back(r);
        }
    }
};

// Built on the first call and shared by both benchmarks. They call it ahead of their timed loops,
// so the setup is not measured. The object is never deleted, so no destructor runs for it at exit.
Population& GetPopulation()
{
    static Population* const s_Population = []
    {
        Population* population = new Population();
        population->Create();
        return population;
    }();
    return *s_Population;
}

using PeerWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void Key(PeerWriter& w, const char* name)
{
    w.Key(name);
}
// Widening to double is exact, but the digits written are those of the double: 0.1f comes out as
// 0.10000000149011612, not 0.1.
void Float(PeerWriter& w, const char* name, float value)
{
    w.Key(name);
    w.Double(static_cast<double>(value));
}
// Writes two members without braces; the caller opens and closes the object and may add z and w,
// or width and height, after them.
void XY(PeerWriter& w, float x, float y)
{
    Float(w, "x", x);
    Float(w, "y", y);
}

// The document by hand: every member in the order the command lists write them.
void WriteRecordByHand(PeerWriter& w, const BenchRecord& r)
{
    w.StartObject();
    Key(w, "m_Int"), w.Int(r.m_Int);
    Float(w, "m_Float", r.m_Float);
    Key(w, "m_Bool"), w.Bool(r.m_Bool);
    Key(w, "m_Long"), w.Int64(r.m_Long);
    // The comma operator evaluates left to right, so the chained calls reach the writer in the
    // order they are read.
    Key(w, "m_Position"), w.StartObject(), XY(w, r.m_Position.x, r.m_Position.y), Float(w, "z", r.m_Position.z),
        w.EndObject();
    Key(w, "m_Double"), w.Double(r.m_Double);
    Key(w, "m_Short"), w.Int(r.m_Short);
    Key(w, "m_UInt"), w.Uint(r.m_UInt);
    Key(w, "m_Color"), w.StartObject();
    Float(w, "r", r.m_Color.r), Float(w, "g", r.m_Color.g), Float(w, "b", r.m_Color.b), Float(w, "a", r.m_Color.a);
    w.EndObject();
    Key(w, "m_Offset"), w.StartObject(), XY(w, r.m_Offset.x, r.m_Offset.y), w.EndObject();
    Key(w, "m_Rotation"), w.StartObject(), XY(w, r.m_Rotation.x, r.m_Rotation.y);
    Float(w, "z", r.m_Rotation.z), Float(w, "w", r.m_Rotation.w), w.EndObject();
    Key(w, "m_Byte"), w.Uint(r.m_Byte);
    Key(w, "m_UShort"), w.Uint(r.m_UShort);
    Key(w, "m_ULong"), w.Uint64(r.m_ULong);
    Key(w, "m_SByte"), w.Int(r.m_SByte);
    // A constant string that comes from no field of the record; without it the two texts would
    // differ.
    Key(w, "m_Area"), w.StartObject(), Key(w, "serializedVersion"), w.String("2");
    XY(w, r.m_Area.m_XMin, r.m_Area.m_YMin), Float(w, "width", r.m_Area.m_Width), Float(w, "height", r.m_Area.m_Height);
    w.EndObject();
    Key(w, "m_Cell"), w.StartObject(), Key(w, "x"), w.Int(r.m_Cell.m_X), Key(w, "y"), w.Int(r.m_Cell.m_Y),
        w.EndObject();
    // The character is written as its code, so the first record's 'A' becomes 65.
    Key(w, "m_Char"), w.Uint(static_cast<unsigned>(r.m_Char));
    Key(w, "m_Weights"), w.StartObject(), XY(w, r.m_Weights.x, r.m_Weights.y);
    Float(w, "z", r.m_Weights.z), Float(w, "w", r.m_Weights.w), w.EndObject();
    Key(w, "m_Tint"), w.StartObject(), Key(w, "r"), w.Uint(r.m_Tint.r), Key(w, "g"), w.Uint(r.m_Tint.g);
    Key(w, "b"), w.Uint(r.m_Tint.b), Key(w, "a"), w.Uint(r.m_Tint.a), w.EndObject();
    w.EndObject();
}

// Starts with an empty buffer on each call, so the peer's timing includes growing the buffer and
// copying the result out.
std::string WriteByHand(const std::vector<BenchRecord>& records)
{
    rapidjson::StringBuffer buffer;
    PeerWriter w(buffer);
    w.StartObject();
    w.Key("m_Records");
    w.StartArray();
    for (const BenchRecord& record : records)
        WriteRecordByHand(w, record);
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Compares byte for byte, so member order, number formatting and spacing all count. The peer's
// text is produced here, outside the timed loop.
void CheckSameText(const Population& population, const std::string& text)
{
    CheckResult(text == WriteByHand(population.plain), "the command lists' text differs from the peer's");
}

void BM_CommandListJSONWrite(benchmark::State& state)
{
    Population& population = GetPopulation();
    std::string last;
    for (auto _ : state)
    {
        core::string text = WriteScriptObjectToJSON(population.document.GetObject(), 0, false);
        benchmark::DoNotOptimize(text.data());
        // Keeps the first text only; later iterations pay just for the empty() test, not for
        // another copy.
        if (last.empty())
            last.assign(text.c_str(), text.size());
    }
    CheckSameText(population, last);
    // Items are fields: 100 records of 20 make 2000 per iteration. The 20 has to follow the number
    // of fields in BenchRecord.
    state.SetItemsProcessed(state.iterations() * kRecordCount * 20);
}

void BM_RapidJSONWriter(benchmark::State& state)
{
    Population& population = GetPopulation();
    size_t length = 0;
    for (auto _ : state)
    {
        std::string text = WriteByHand(population.plain);
        benchmark::DoNotOptimize(text.data());
        length = text.size();
    }
    // length is the last iteration's size. The test above zero matters because two empty texts
    // would also have equal lengths.
    CheckResult(length > 0 && length == WriteByHand(population.plain).size(), "the peer wrote no document");
    state.SetItemsProcessed(state.iterations() * kRecordCount * 20);
}

BENCHMARK(BM_CommandListJSONWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RapidJSONWriter)->Unit(benchmark::kMicrosecond);
} // namespace JSONWriteBench

int main(int argc, char** argv)
{
    // The goal finds its benchmarks by name, so these strings must change together with the
    // functions registered above.
    return RunBenchmarksOrGoals(argc, argv, {{"BM_CommandListJSONWrite", "BM_RapidJSONWriter", 3.0}}, 5);
}
