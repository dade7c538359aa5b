// The standard script library's JSON against the engine's JSON library (RapidJSON, DOM), in one binary, on
// one generated document of about 1 MB (objects, arrays, texts with escapes, integers and fractions,
// booleans and nulls, nested four levels):
// - BM_JsonNodeParse and BM_CompactJsonDeserialize against BM_RapidJsonParse (the DOM parse of the same
//   text as UTF-8). Goal: within 6x. Each iteration frees what it built (the tree, the values, the document).
// - BM_JsonNodeWrite (the compact text form) and BM_CompactJsonSerialize against BM_RapidJsonWrite (its
//   compact writer over the parsed document). Goal: within 4x.
// The library's texts are UTF-16 script strings, RapidJSON's UTF-8; the conversion is outside the timing.
// `--check-goals` times each subject and its peer by turns (medians of interleaved rounds) and exits 1 when a
// goal is missed.
#include "Libraries/StandardScripts/Json/CompactJson.h"
#include "Libraries/StandardScripts/Json/JsonNode.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Modules/JSONSerialize/Public/JSONValue.h"
#include "Startup/EngineStartup.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/UI/UIScripts.h"
#include "ScriptAPI/UIModule/UIModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace StandardJsonBench
{
using ScriptRuntime::Ref;

void StartOnce()
{
    static const bool s_Started = [] {
        RunStartup(StartupStage::ObjectModel, StartupOptions{});
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterUIModuleScripts();
        QuarnEngine::UI::RegisterUIScripts();
        Ostrevan::RegisterStandardScripts();
        return true;
    }();
    (void)s_Started;
}

// Levels of bridges, each with joints and links: about 1 MB of text, the same every run.
struct GeneratedDocument
{
    std::string text;
    size_t levels = 0;
};

const GeneratedDocument& Generated()
{
    static const GeneratedDocument s_Document = []
    {
        GeneratedDocument document;
        std::string& text = document.text;
        text = "{\"version\":3,\"levels\":[";
        for (int level = 0; text.size() < 1000000; ++level)
        {
            if (level > 0)
                text += ',';
            text += "{\"name\":\"Level " + std::to_string(level) + " \\\"gap\\\"\\n\",\"budget\":" +
                    std::to_string(10000 + level * 37) + ",\"gravity\":-9.81,\"unlocked\":" +
                    (level % 3 == 0 ? "true" : "false") + ",\"hint\":null,\"joints\":[";
            for (int joint = 0; joint < 12; ++joint)
            {
                if (joint > 0)
                    text += ',';
                text += "{\"id\":" + std::to_string(joint) + ",\"x\":" + std::to_string(joint * 1.25 - 3.5) +
                        ",\"y\":" + std::to_string(level * 0.125) + ",\"fixed\":" + (joint % 4 == 0 ? "true" : "false") +
                        ",\"links\":[" + std::to_string(joint + 1) + "," + std::to_string(joint + 2) + "]}";
            }
            text += "],\"tags\":[\"wood\",\"steel\",\"r\\u00e9sum\\u00e9\"]}";
            ++document.levels;
        }
        text += "]}";
        return document;
    }();
    return s_Document;
}

const std::string& Document()
{
    return Generated().text;
}

// Whether RapidJSON's parse of the text holds the generated document: version 3, every level, the last
// level's twelve joints and its name with the escapes read back.
bool HoldsTheDocument(const JSONDocument& document)
{
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("version") ||
        !document["version"].IsInt() || document["version"].GetInt() != 3 || !document.HasMember("levels") ||
        !document["levels"].IsArray() || document["levels"].Size() != Generated().levels)
        return false;
    const JSONValue& last = document["levels"][document["levels"].Size() - 1];
    const std::string name = "Level " + std::to_string(Generated().levels - 1) + " \"gap\"\n";
    return last.IsObject() && last.HasMember("joints") && last["joints"].IsArray() && last["joints"].Size() == 12 &&
           last.HasMember("name") && last["name"].IsString() && last["name"].GetString() == name;
}

void CheckText(const std::string& text, const char* what)
{
    JSONDocument document;
    document.Parse(text.c_str(), text.size());
    CheckResult(HoldsTheDocument(document), what);
}

Ref<System::String> DocumentText()
{
    static const Ref<System::String> s_Text = System::String::FromUtf8(Document());
    return s_Text;
}

void ReportBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}

void BM_JsonNodeParse(benchmark::State& state)
{
    StartOnce();
    Ref<System::String> text = DocumentText();
    Ref<Ostrevan::JsonNode> tree; // the last parse's, released at the next one
    for (auto _ : state)
    {
        tree = Ostrevan::JsonNode::Parse(text);
        benchmark::DoNotOptimize(tree.Get());
        ScriptRuntime::DrainDeferredReleases();
    }
    CheckText(tree ? tree->ToString()->ToUtf8() : std::string(), "the tree parsed is not the whole document");
    tree = nullptr;
    ScriptRuntime::DrainDeferredReleases();
    ReportBytes(state);
}
BENCHMARK(BM_JsonNodeParse)->Unit(benchmark::kMillisecond);

void BM_CompactJsonDeserialize(benchmark::State& state)
{
    StartOnce();
    Ref<System::String> text = DocumentText();
    Ref<System::Object> values; // the last parse's, released at the next one
    for (auto _ : state)
    {
        values = Ostrevan::CompactJson::Deserialize(text);
        benchmark::DoNotOptimize(values.Get());
        ScriptRuntime::DrainDeferredReleases();
    }
    CheckText(values ? Ostrevan::CompactJson::Serialize(values)->ToUtf8() : std::string(),
              "the values read are not the whole document");
    values = nullptr;
    ScriptRuntime::DrainDeferredReleases();
    ReportBytes(state);
}
BENCHMARK(BM_CompactJsonDeserialize)->Unit(benchmark::kMillisecond);

void BM_RapidJsonParse(benchmark::State& state)
{
    const std::string& text = Document();
    bool whole = false;
    for (auto _ : state)
    {
        JSONDocument document;
        document.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(document.IsObject());
        whole = !document.HasParseError() && document.IsObject() && document.HasMember("levels") &&
                document["levels"].IsArray() && document["levels"].Size() == Generated().levels;
    }
    CheckResult(whole, "RapidJSON's document is not the whole document");
    CheckText(text, "RapidJSON does not read the generated document back");
    ReportBytes(state);
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);

void BM_JsonNodeWrite(benchmark::State& state)
{
    StartOnce();
    Ref<Ostrevan::JsonNode> tree = Ostrevan::JsonNode::Parse(DocumentText());
    Ref<System::String> text; // the last text written, released at the next write
    for (auto _ : state)
    {
        text = tree->ToString();
        benchmark::DoNotOptimize(text.Get());
        ScriptRuntime::DrainDeferredReleases();
    }
    CheckText(text ? text->ToUtf8() : std::string(), "the text written is not the whole document");
    text = nullptr;
    ReportBytes(state);
}
BENCHMARK(BM_JsonNodeWrite)->Unit(benchmark::kMillisecond);

void BM_CompactJsonSerialize(benchmark::State& state)
{
    StartOnce();
    Ref<System::Object> values = Ostrevan::CompactJson::Deserialize(DocumentText());
    Ref<System::String> text; // the last text written, released at the next write
    for (auto _ : state)
    {
        text = Ostrevan::CompactJson::Serialize(values);
        benchmark::DoNotOptimize(text.Get());
        ScriptRuntime::DrainDeferredReleases();
    }
    CheckText(text ? text->ToUtf8() : std::string(), "the text written is not the whole document");
    text = nullptr;
    ReportBytes(state);
}
BENCHMARK(BM_CompactJsonSerialize)->Unit(benchmark::kMillisecond);

void BM_RapidJsonWrite(benchmark::State& state)
{
    JSONDocument document;
    document.Parse(Document().c_str(), Document().size());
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
    CheckText(written, "RapidJSON's text written is not the whole document");
    ReportBytes(state);
}
BENCHMARK(BM_RapidJsonWrite)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    constexpr int kCalls = 3;
    constexpr int kRepetitions = 7;
    StartOnce();
    const std::string& document = Document();
    Ref<System::String> text = DocumentText();
    JSONDocument parsed;
    parsed.Parse(document.c_str(), document.size());
    Ref<Ostrevan::JsonNode> tree = Ostrevan::JsonNode::Parse(text);
    Ref<System::Object> values = Ostrevan::CompactJson::Deserialize(text);
    const auto rapidParse = [&] {
        JSONDocument fresh;
        fresh.Parse(document.c_str(), document.size());
        benchmark::DoNotOptimize(fresh.IsObject());
    };
    const auto rapidWrite = [&] {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        parsed.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    };
    // Each subject frees what the call before it made, as in the benchmarks.
    const auto parseTree = [&] {
        benchmark::DoNotOptimize(Ostrevan::JsonNode::Parse(text).Get());
        ScriptRuntime::DrainDeferredReleases();
    };
    const auto deserialize = [&] {
        benchmark::DoNotOptimize(Ostrevan::CompactJson::Deserialize(text).Get());
        ScriptRuntime::DrainDeferredReleases();
    };
    const auto writeTree = [&] {
        benchmark::DoNotOptimize(tree->ToString().Get());
        ScriptRuntime::DrainDeferredReleases();
    };
    const auto serialize = [&] {
        benchmark::DoNotOptimize(Ostrevan::CompactJson::Serialize(values).Get());
        ScriptRuntime::DrainDeferredReleases();
    };
    const std::vector<RatioGoal> goals = {{"JsonNodeParse", 6.0, parseTree, rapidParse},
                          {"CompactJsonDeserialize", 6.0, deserialize, rapidParse},
                          {"JsonNodeWrite", 4.0, writeTree, rapidWrite},
                          {"CompactJsonSerialize", 4.0, serialize, rapidWrite}};
    const bool met = MeetsRatioGoals(goals, kCalls, kRepetitions);
    CheckText(tree->ToString()->ToUtf8(), "the tree parsed is not the whole document");
    return met ? 0 : 1;
}
} // namespace StandardJsonBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return StandardJsonBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
