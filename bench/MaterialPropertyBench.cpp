// 10,000 material property writes: 5,000 SetFloat and 5,000 SetColor calls over 50 float and 50
// colour properties of one material (its live sheet written, the copy-on-write snapshot checked on
// each call; the saved tables take the values when read), by property id and through handles resolved
// once (a script writing the same properties every frame). The peer is a plain loop storing the same
// values into two arrays indexed by the property's slot: the cost of the values alone. Goal: each at
// most 2 times the peer. Interleaved repetitions, medians; each side checks the last values it wrote.
// `--check-goals` times each against the peer by turns and answers the goals as the exit status. The
// same sets through one Material::PropertyWriter (the checks made once for the run) are timed against
// the same peer.
#include "Runtime/Math/ColorRGBAf.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace MaterialPropertyBench
{
constexpr int kCalls = 10000;
constexpr int kProperties = 50;

struct Data
{
    std::vector<int32_t> floats;
    std::vector<int32_t> colors;
    std::vector<Material::PropertyHandle> floatHandles;
    std::vector<Material::PropertyHandle> colorHandles;
    Material* material = nullptr;
    std::vector<float> peerFloats = std::vector<float>(kProperties);
    std::vector<ColorRGBAf> peerColors = std::vector<ColorRGBAf>(kProperties);

    Data()
    {
        for (int i = 0; i < kProperties; ++i)
        {
            floats.push_back(FastPropertyName::ToID(("_BenchFloat" + std::to_string(i)).c_str()));
            colors.push_back(FastPropertyName::ToID(("_BenchColor" + std::to_string(i)).c_str()));
        }
        material = Material::CreateMaterial("Bench");
        // Each id set once (a material without a shader holds what its setters put there), then its
        // places resolved.
        for (int i = 0; i < kProperties; ++i)
        {
            material->SetFloat(floats[i], 0.0f);
            material->SetColor(colors[i], ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
            floatHandles.push_back(material->ResolveFloat(floats[i]));
            colorHandles.push_back(material->ResolveVector(colors[i]));
        }
    }
};

Data& GetData()
{
    static Data data;
    return data;
}

void Ours(Data& data, float base)
{
    for (int i = 0; i < kCalls / 2; ++i)
    {
        const int slot = i % kProperties;
        data.material->SetFloat(data.floats[slot], base + static_cast<float>(i));
        data.material->SetColor(data.colors[slot], ColorRGBAf(base, static_cast<float>(i), 0.5f, 1.0f));
    }
}

void OursByHandle(Data& data, float base)
{
    for (int i = 0; i < kCalls / 2; ++i)
    {
        const int slot = i % kProperties;
        data.material->SetFloat(data.floatHandles[slot], base + static_cast<float>(i));
        data.material->SetColor(data.colorHandles[slot], ColorRGBAf(base, static_cast<float>(i), 0.5f, 1.0f));
    }
}

// The same sets through one writer: the checks a set makes, made once for the run.
void OursInWriter(Data& data, float base)
{
    Material::PropertyWriter writer(*data.material);
    for (int i = 0; i < kCalls / 2; ++i)
    {
        const int slot = i % kProperties;
        writer.SetFloat(data.floats[slot], base + static_cast<float>(i));
        writer.SetColor(data.colors[slot], ColorRGBAf(base, static_cast<float>(i), 0.5f, 1.0f));
    }
}

void OursByHandleInWriter(Data& data, float base)
{
    Material::PropertyWriter writer(*data.material);
    for (int i = 0; i < kCalls / 2; ++i)
    {
        const int slot = i % kProperties;
        writer.SetFloat(data.floatHandles[slot], base + static_cast<float>(i));
        writer.SetColor(data.colorHandles[slot], ColorRGBAf(base, static_cast<float>(i), 0.5f, 1.0f));
    }
}

void Peer(Data& data, float base)
{
    for (int i = 0; i < kCalls / 2; ++i)
    {
        const int slot = i % kProperties;
        data.peerFloats[slot] = base + static_cast<float>(i);
        data.peerColors[slot] = ColorRGBAf(base, static_cast<float>(i), 0.5f, 1.0f);
    }
    benchmark::DoNotOptimize(data.peerFloats.data());
    benchmark::DoNotOptimize(data.peerColors.data());
}

// The last call wrote i = kCalls / 2 - 1 into slot (kCalls / 2 - 1) % kProperties.
void Check(Data& data, float base)
{
    const int last = kCalls / 2 - 1;
    const int slot = last % kProperties;
    CheckResult(data.material->GetFloat(data.floats[slot]) == base + static_cast<float>(last),
                "the material's last float is not the one written");
    CheckResult(data.material->GetColor(data.colors[slot]) == ColorRGBAf(base, static_cast<float>(last), 0.5f, 1.0f),
                "the material's last colour is not the one written");
    CheckResult(data.peerFloats[slot] == base + static_cast<float>(last), "the peer's last float is not the one written");
}

void BM_MaterialSetFloatAndColor(benchmark::State& state)
{
    Data& data = GetData();
    for (auto _ : state)
        Ours(data, 1.0f);
    Peer(data, 1.0f);
    Check(data, 1.0f);
}
BENCHMARK(BM_MaterialSetFloatAndColor)->Unit(benchmark::kMicrosecond);

void BM_MaterialSetByHandle(benchmark::State& state)
{
    Data& data = GetData();
    for (auto _ : state)
        OursByHandle(data, 4.0f);
    Peer(data, 4.0f);
    Check(data, 4.0f);
}
BENCHMARK(BM_MaterialSetByHandle)->Unit(benchmark::kMicrosecond);

void BM_MaterialWriterByID(benchmark::State& state)
{
    Data& data = GetData();
    for (auto _ : state)
        OursInWriter(data, 6.0f);
    Peer(data, 6.0f);
    Check(data, 6.0f);
}
BENCHMARK(BM_MaterialWriterByID)->Unit(benchmark::kMicrosecond);

void BM_MaterialWriterByHandle(benchmark::State& state)
{
    Data& data = GetData();
    for (auto _ : state)
        OursByHandleInWriter(data, 7.0f);
    Peer(data, 7.0f);
    Check(data, 7.0f);
}
BENCHMARK(BM_MaterialWriterByHandle)->Unit(benchmark::kMicrosecond);

void BM_PlainValueStores(benchmark::State& state)
{
    Data& data = GetData();
    for (auto _ : state)
        Peer(data, 2.0f);
    Ours(data, 2.0f);
    Check(data, 2.0f);
}
BENCHMARK(BM_PlainValueStores)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    constexpr double kGoal = 2.0;
    Data& data = GetData();
    const bool met = MeetsRatioGoals({{"material writes: 10,000 calls / the plain stores", kGoal,
                                       [&] { Ours(data, 3.0f); }, [&] { Peer(data, 3.0f); }},
                                      {"material writes by handles: 10,000 calls / the plain stores", kGoal,
                                       [&] { OursByHandle(data, 5.0f); }, [&] { Peer(data, 5.0f); }},
                                      {"material writes in one writer by id: 10,000 calls / the plain stores", kGoal,
                                       [&] { OursInWriter(data, 5.0f); }, [&] { Peer(data, 5.0f); }},
                                      {"material writes in one writer by handles: 10,000 calls / the plain stores",
                                       kGoal, [&] { OursByHandleInWriter(data, 5.0f); }, [&] { Peer(data, 5.0f); }}},
                                     20, 9);
    Check(data, 5.0f);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace MaterialPropertyBench

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return MaterialPropertyBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
