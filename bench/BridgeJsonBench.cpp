// The native bridge's JSON codec (BridgeJson) against the engine's JSON library (RapidJSON, DOM), in one
// binary, on one generated event payload of about 64 KB (an event message whose data holds a list of
// items with texts, escapes, integers, fractions, booleans and nulls), since native messages arrive on
// the frame's path:
// - BM_BridgeJsonRead against BM_RapidJsonParse (the DOM parse of the same text as UTF-8). Goal: within 5x.
// - BM_BridgeJsonWrite (the tree read) against BM_RapidJsonWrite (its compact writer over the parsed
//   document). Goal: within 5x.
// The codec's texts are UTF-16 script strings, RapidJSON's UTF-8; the conversion is outside the timing.
// `--check-goals` times each subject and its peer by turns (medians of interleaved rounds) and exits 1
// when a goal is missed.
#include "Libraries/Diagnostics/DiagnosticsModule.h"
#include "Libraries/Diagnostics/NativeBridge/BridgeJson.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Modules/JSONSerialize/Public/JSONValue.h"
#include "Startup/EngineStartup.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/IMGUI/IMGUIModuleScripts.h"
#include "ScriptAPI/UI/UIScripts.h"
#include "ScriptAPI/UIModule/UIModuleScripts.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace BridgeJsonBench
{
using OstrevanDiagnostics::BridgeJson;
using ScriptRuntime::Ref;
using ValueMap = System::Collections::Generic::Dictionary<System::String, System::Object>;
using ValueList = System::Collections::Generic::List<System::Object>;

constexpr size_t kPayloadBytes = 64 * 1024;

void StartOnce()
{
    static const bool s_Started = [] {
        RunStartup(StartupStage::ObjectModel, StartupOptions{});
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterUIModuleScripts();
        QuarnEngine::RegisterIMGUIModuleScripts();
        QuarnEngine::UI::RegisterUIScripts();
        Ostrevan::RegisterStandardScripts();
        OstrevanDiagnostics::RegisterDiagnosticsScripts();
        return true;
    }();
    (void)s_Started;
}

struct GeneratedPayload
{
    std::string text;
    size_t items = 0;
};

// The same payload every run.
const GeneratedPayload& Generated()
{
    static const GeneratedPayload s_Payload = []
    {
        GeneratedPayload payload;
        std::string& text = payload.text;
        text = "{\"eventName\":\"itemList\",\"data\":{\"key\":\"inventory\",\"items\":[";
        for (int item = 0; text.size() < kPayloadBytes; ++item)
        {
            if (item > 0)
                text += ',';
            text += "{\"id\":" + std::to_string(1000 + item) + ",\"name\":\"Item " + std::to_string(item) +
                    " \\\"spare\\\"\\n\",\"price\":" + std::to_string(item * 0.25 + 0.5) + ",\"owned\":" +
                    (item % 3 == 0 ? "true" : "false") + ",\"note\":null,\"tags\":[\"wood\",\"r\\u00e9sum\\u00e9\"]}";
            ++payload.items;
        }
        text += "]}}";
        return payload;
    }();
    return s_Payload;
}

// Whether RapidJSON's parse of the text holds the generated payload: every item, the last one's name.
bool HoldsThePayload(const std::string& text)
{
    JSONDocument document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("data") || !document["data"].IsObject())
        return false;
    const JSONValue& data = document["data"];
    if (!data.HasMember("items") || !data["items"].IsArray() || data["items"].Size() != Generated().items)
        return false;
    const JSONValue& last = data["items"][data["items"].Size() - 1];
    const std::string name = "Item " + std::to_string(Generated().items - 1) + " \"spare\"\n";
    return last.IsObject() && last.HasMember("name") && last["name"].IsString() && last["name"].GetString() == name;
}

Ref<System::String> PayloadText()
{
    static const Ref<System::String> s_Text = System::String::FromUtf8(Generated().text);
    return s_Text;
}

void ReportBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Generated().text.size()));
}

void BM_BridgeJsonRead(benchmark::State& state)
{
    StartOnce();
    const Ref<System::String> text = PayloadText();
    Ref<System::Object> tree; // the last read's, released at the next one
    for (auto _ : state)
    {
        tree = BridgeJson::Read(text);
        benchmark::DoNotOptimize(tree.Get());
        ScriptRuntime::DrainDeferredReleases();
    }
    CheckResult(!tree.IsNull() && HoldsThePayload(BridgeJson::Write(tree)->ToUtf8()), "the tree read is not the payload");
    tree = nullptr;
    ScriptRuntime::DrainDeferredReleases();
    ReportBytes(state);
}
BENCHMARK(BM_BridgeJsonRead)->Unit(benchmark::kMicrosecond);

void BM_RapidJsonParse(benchmark::State& state)
{
    const std::string& text = Generated().text;
    bool whole = false;
    for (auto _ : state)
    {
        JSONDocument document;
        document.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(document.IsObject());
        whole = !document.HasParseError() && document.IsObject();
    }
    CheckResult(whole && HoldsThePayload(text), "RapidJSON's document is not the payload");
    ReportBytes(state);
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMicrosecond);

void BM_BridgeJsonWrite(benchmark::State& state)
{
    StartOnce();
    const Ref<System::Object> tree = BridgeJson::Read(PayloadText());
    Ref<System::String> text; // the last text written, released at the next write
    for (auto _ : state)
    {
        text = BridgeJson::Write(tree);
        benchmark::DoNotOptimize(text.Get());
        ScriptRuntime::DrainDeferredReleases();
    }
    CheckResult(!text.IsNull() && HoldsThePayload(text->ToUtf8()), "the text written is not the payload");
    text = nullptr;
    ReportBytes(state);
}
BENCHMARK(BM_BridgeJsonWrite)->Unit(benchmark::kMicrosecond);

void BM_RapidJsonWrite(benchmark::State& state)
{
    JSONDocument document;
    document.Parse(Generated().text.c_str(), Generated().text.size());
    std::string written; // the last round's text
    benchmark::IterationCount round = 0;
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
        if (++round == state.max_iterations)
            written.assign(buffer.GetString(), buffer.GetSize());
    }
    CheckResult(HoldsThePayload(written), "RapidJSON's text written is not the payload");
    ReportBytes(state);
}
BENCHMARK(BM_RapidJsonWrite)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    constexpr int kCalls = 20;
    constexpr int kRepetitions = 7;
    constexpr double kGoal = 5.0;
    StartOnce();
    const std::string& payload = Generated().text;
    const Ref<System::String> text = PayloadText();
    JSONDocument parsed;
    parsed.Parse(payload.c_str(), payload.size());
    const Ref<System::Object> tree = BridgeJson::Read(text);
    const auto rapidParse = [&] {
        JSONDocument fresh;
        fresh.Parse(payload.c_str(), payload.size());
        benchmark::DoNotOptimize(fresh.IsObject());
    };
    const auto rapidWrite = [&] {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        parsed.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    };
    // Each subject frees what the call before it made, as in the benchmarks.
    const auto read = [&] {
        benchmark::DoNotOptimize(BridgeJson::Read(text).Get());
        ScriptRuntime::DrainDeferredReleases();
    };
    const auto write = [&] {
        benchmark::DoNotOptimize(BridgeJson::Write(tree).Get());
        ScriptRuntime::DrainDeferredReleases();
    };
    const std::vector<RatioGoal> goals = {{"BridgeJsonRead", kGoal, read, rapidParse},
                                          {"BridgeJsonWrite", kGoal, write, rapidWrite}};
    const bool met = MeetsRatioGoals(goals, kCalls, kRepetitions);
    CheckResult(HoldsThePayload(BridgeJson::Write(tree)->ToUtf8()), "the tree read is not the payload");
    return met ? 0 : 1;
}
} // namespace BridgeJsonBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return BridgeJsonBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
