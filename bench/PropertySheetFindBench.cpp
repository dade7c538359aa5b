// 1,000,000 finds in a 24-property shader property sheet (8 floats, 8 vectors, 8 matrices; the found
// value read once per find) against a std::unordered_map<int, float> of the same 24 values, in one
// binary, repetitions interleaved at random, medians reported:
// - BM_SheetFind: ShaderPropertySheet::FindPropertyOffset by name id and kind, then the value.
// - BM_UnorderedMapFind: std::unordered_map::find by the same ids, then the value.
// Goal: the sheet within 1.5x of the map. `--check-goals` times the two by turns and exits 1 when
// the goal is missed. Both sums are checked once outside the timing.
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace PropertySheetFindBench
{
namespace
{
constexpr int kPerKind = 8;
constexpr int kProperties = kPerKind * 3;
constexpr int kFinds = 1000000;
constexpr double kGoalRatio = 1.5;

struct Query
{
    int32_t name;
    ShaderPropertyKind kind;
};

struct Data
{
    ShaderPropertySheet sheet{kMemShader};
    std::unordered_map<int, float> map;
    std::vector<Query> queries; // the 24 names in a shuffled order, walked in turn
    double expected = 0.0;

    Data()
    {
        const ShaderPropertyKind kinds[] = {ShaderPropertyKind::Float, ShaderPropertyKind::Vector,
                                            ShaderPropertyKind::Matrix};
        for (int i = 0; i < kProperties; ++i)
        {
            const int32_t name = FastPropertyName::ToID(("_BenchProperty" + std::to_string(i)).c_str());
            const ShaderPropertyKind kind = kinds[i / kPerKind];
            const float value = static_cast<float>(i) + 0.5f;
            if (kind == ShaderPropertyKind::Float)
                sheet.SetFloat(name, 0, value);
            else if (kind == ShaderPropertyKind::Vector)
                sheet.SetVector(name, Vector4f(value, 0, 0, 0), 0);
            else
            {
                Matrix4x4f matrix;
                matrix.m_Data[0] = value;
                sheet.SetMatrix(name, matrix, 0);
            }
            map.emplace(name, value);
            queries.push_back(Query{name, kind});
        }
        for (int i = 0; i < kProperties; ++i)
            std::swap(queries[i], queries[(i * 7 + 3) % kProperties]);
        for (int i = 0; i < kFinds; ++i)
            expected += static_cast<double>(static_cast<int>(map.at(queries[i % kProperties].name)));
    }
};

Data& GetData()
{
    static Data s_Data;
    return s_Data;
}

double SheetFinds()
{
    const Data& data = GetData();
    const uint8_t* values = data.sheet.GetValues();
    double sum = 0.0;
    int q = 0;
    for (int i = 0; i < kFinds; ++i)
    {
        const Query& query = data.queries[q];
        q = q + 1 == kProperties ? 0 : q + 1;
        const int32_t offset = data.sheet.FindPropertyOffset(query.name, query.kind);
        float value;
        std::memcpy(&value, values + offset, sizeof(value));
        sum += static_cast<double>(static_cast<int>(value));
    }
    return sum;
}

double MapFinds()
{
    const Data& data = GetData();
    double sum = 0.0;
    int q = 0;
    for (int i = 0; i < kFinds; ++i)
    {
        const Query& query = data.queries[q];
        q = q + 1 == kProperties ? 0 : q + 1;
        sum += static_cast<double>(static_cast<int>(data.map.find(query.name)->second));
    }
    return sum;
}

int CheckGoals()
{
    CheckResult(SheetFinds() == GetData().expected, "the sheet's finds summed to another value");
    CheckResult(MapFinds() == GetData().expected, "the map's finds summed to another value");
    const bool met = MeetsRatioGoals(
        {{"sheet: 1,000,000 finds / the unordered map", kGoalRatio, [] { benchmark::DoNotOptimize(SheetFinds()); },
          [] { benchmark::DoNotOptimize(MapFinds()); }}},
        3, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

void BM_SheetFind(benchmark::State& state)
{
    CheckResult(SheetFinds() == GetData().expected, "the sheet's finds summed to another value");
    for (auto _ : state)
        benchmark::DoNotOptimize(SheetFinds());
}
BENCHMARK(BM_SheetFind)->Unit(benchmark::kMicrosecond);

void BM_UnorderedMapFind(benchmark::State& state)
{
    CheckResult(MapFinds() == GetData().expected, "the map's finds summed to another value");
    for (auto _ : state)
        benchmark::DoNotOptimize(MapFinds());
}
BENCHMARK(BM_UnorderedMapFind)->Unit(benchmark::kMicrosecond);
} // namespace PropertySheetFindBench

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    PropertySheetFindBench::GetData();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return PropertySheetFindBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
