// The particle arrays through the script API, as the plug-in's spline kit reads and writes them every frame,
// against a plain program copying the same particles between the same layouts: ParticleSystem.GetParticles
// and SetParticles of 10,000 particles through the script wrapper (each one native call) against a plain
// loop over arrays of the engine's shape (one array a channel, read once from the engine's system outside
// the timing) into records of the script's 32 words and back, with the clamp of the remaining lifetime,
// the age from it, the scan for dead particles and the bounds of the positions the engine's write makes.
// Goal <= 1.3x for the pair. Each pair moves every particle a little, so every write changes it.
// `--check-goals` times subject and peer interleaved and exits 1 when the goal is missed; both that and the
// benchmark run first check that both sides give the same particles.
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "ScriptAPI/ParticleSystem/ParticleSystemModuleScripts.h"
#include "Startup/EngineStartup.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ParticleScriptAPIBench
{
constexpr int32_t kParticles = 10000;
constexpr float kStep = 0.001f;
using ScriptParticles = QuarnEngine::ParticleSystem;
using ScriptArray = System::Array<ScriptParticles::Particle>;

// The script's particle record: 32 words (ParticleRecordWord's order).
struct PlainRecord
{
    uint32_t words[32];
};

// The engine's particle channels as plain arrays of the same shape, and which of them the system uses.
struct PlainParticles
{
    std::vector<float> position[3], velocity[3], animatedVelocity[3], initialVelocity[3], axisOfRotation[3];
    std::vector<float> rotation[3], angularVelocity[3], startSize[3];
    std::vector<uint32_t> color, randomSeed;
    std::vector<float> age, invStartLifetime, emitAccumulator[2];
    std::vector<int32_t> meshIndex;
    bool usesInitialVelocity = false, usesAxisOfRotation = false, usesRotation3D = false;
    bool usesAngularVelocity = false, usesSize3D = false, usesMeshIndex = false;
    int emitAccumulatorCount = 0;
    float bounds[6] = {};
    float maxSize = 0.0f;
    size_t dead = 0;
};

struct Fixture
{
    ::ParticleSystem* scriptNative = nullptr;
    ScriptRuntime::Ref<ScriptParticles> script;
    ScriptRuntime::Ref<ScriptArray> scriptParticles;
    PlainParticles plain;
    std::vector<PlainRecord> records;
};

template <class Source, class Target> void CopyChannel(const Source& source, std::vector<Target>& target)
{
    target.resize(source.size());
    std::memcpy(target.data(), source.data(), source.size() * sizeof(Target));
}

// The engine's channels read once into the plain arrays.
void ReadPlain(const ParticleSystemParticles& source, PlainParticles& plain)
{
    for (int c = 0; c < 3; ++c)
    {
        CopyChannel(source.position[c], plain.position[c]);
        CopyChannel(source.velocity[c], plain.velocity[c]);
        CopyChannel(source.animatedVelocity[c], plain.animatedVelocity[c]);
        CopyChannel(source.initialVelocity[c], plain.initialVelocity[c]);
        CopyChannel(source.axisOfRotation[c], plain.axisOfRotation[c]);
        CopyChannel(source.rotation[c], plain.rotation[c]);
        CopyChannel(source.angularVelocity[c], plain.angularVelocity[c]);
        CopyChannel(source.startSize[c], plain.startSize[c]);
    }
    CopyChannel(source.color, plain.color);
    CopyChannel(source.randomSeed, plain.randomSeed);
    CopyChannel(source.age, plain.age);
    CopyChannel(source.invStartLifetime, plain.invStartLifetime);
    for (int a = 0; a < 2; ++a)
        CopyChannel(source.emitAccumulator[a], plain.emitAccumulator[a]);
    CopyChannel(source.meshIndex, plain.meshIndex);
    plain.usesInitialVelocity = source.usesInitialVelocity;
    plain.usesAxisOfRotation = source.usesAxisOfRotation;
    plain.usesRotation3D = source.usesRotation3D;
    plain.usesAngularVelocity = source.usesAngularVelocity;
    plain.usesSize3D = source.usesSize3D;
    plain.usesMeshIndex = source.usesMeshIndex;
    plain.emitAccumulatorCount = source.emitAccumulatorCount;
}

float FloatOf(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

uint32_t WordOf(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// The plain arrays' particles into records, as GetParticles lays them out.
void PlainToRecords(const PlainParticles& p, size_t n, PlainRecord* records)
{
    namespace W = ParticleRecordWord;
    const int zxy[3] = {2, 0, 1};
    for (size_t i = 0; i < n; ++i)
    {
        uint32_t* w = records[i].words;
        std::memset(w, 0, sizeof records[i].words);
        for (int c = 0; c < 3; ++c)
        {
            w[W::kPosition + c] = WordOf(p.position[c][i]);
            w[W::kVelocity + c] = WordOf(p.velocity[c][i]);
            w[W::kAnimatedVelocity + c] = WordOf(p.animatedVelocity[c][i]);
            w[W::kInitialVelocity + c] = WordOf(p.usesInitialVelocity ? p.initialVelocity[c][i] : 0.0f);
            w[W::kAxisOfRotation + c] = WordOf(p.usesAxisOfRotation ? p.axisOfRotation[c][i] : (c == 2 ? 1.0f : 0.0f));
            w[W::kStartSize + c] = WordOf(p.startSize[p.usesSize3D ? c : 0][i]);
        }
        for (int k = 0; k < (p.usesRotation3D ? 3 : 1); ++k)
        {
            w[W::kRotation + zxy[k]] = WordOf(p.rotation[k][i]);
            if (p.usesAngularVelocity)
                w[W::kAngularVelocity + zxy[k]] = WordOf(p.angularVelocity[k][i]);
        }
        w[W::kColor] = p.color[i];
        w[W::kRandomSeed] = p.randomSeed[i];
        const float startLifetime = 1.0f / p.invStartLifetime[i];
        w[W::kRemainingLifetime] = WordOf((1.0f - p.age[i] / 100.0f) * startLifetime);
        w[W::kStartLifetime] = WordOf(startLifetime);
        w[W::kMeshIndex] = static_cast<uint32_t>(p.usesMeshIndex ? p.meshIndex[i] : -1);
        for (int a = 0; a < 2; ++a)
            w[W::kEmitAccumulator + a] = WordOf(a < p.emitAccumulatorCount ? p.emitAccumulator[a][i] : 0.0f);
        w[W::kFlags] = (p.usesSize3D ? 1u : 0u) | (p.usesRotation3D ? 2u : 0u) | (p.usesMeshIndex ? 4u : 0u);
    }
}

// The records back into the plain arrays, as SetParticles takes them: the sizes' maximum, the remaining
// lifetime clamped to the start lifetime and turned into an age, then the dead counted and the bounds.
void RecordsToPlain(const PlainRecord* records, size_t n, PlainParticles& p)
{
    namespace W = ParticleRecordWord;
    const int zxy[3] = {2, 0, 1};
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            p.maxSize = std::max(p.maxSize, FloatOf(records[i].words[W::kStartSize + c]));
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t* w = records[i].words;
        for (int c = 0; c < 3; ++c)
        {
            p.position[c][i] = FloatOf(w[W::kPosition + c]);
            p.velocity[c][i] = FloatOf(w[W::kVelocity + c]);
            p.animatedVelocity[c][i] = FloatOf(w[W::kAnimatedVelocity + c]);
            if (p.usesInitialVelocity)
                p.initialVelocity[c][i] = FloatOf(w[W::kInitialVelocity + c]);
            if (p.usesAxisOfRotation)
                p.axisOfRotation[c][i] = FloatOf(w[W::kAxisOfRotation + c]);
        }
        for (int k = 0; k < (p.usesRotation3D ? 3 : 1); ++k)
        {
            p.rotation[k][i] = FloatOf(w[W::kRotation + zxy[k]]);
            if (p.usesAngularVelocity)
                p.angularVelocity[k][i] = FloatOf(w[W::kAngularVelocity + zxy[k]]);
        }
        for (int c = 0; c < (p.usesSize3D ? 3 : 1); ++c)
            p.startSize[c][i] = FloatOf(w[W::kStartSize + c]);
        p.color[i] = w[W::kColor];
        p.randomSeed[i] = w[W::kRandomSeed];
        const float startLifetime = FloatOf(w[W::kStartLifetime]);
        const float remaining = std::min(FloatOf(w[W::kRemainingLifetime]), startLifetime);
        p.invStartLifetime[i] = std::isnan(startLifetime) ? 0.0f : 1.0f / startLifetime;
        if (std::isnan(startLifetime) || !(remaining > 0.0f))
            p.age[i] = 101.0f;
        else if (startLifetime == 0.0f || std::isinf(startLifetime))
            p.age[i] = 0.0f;
        else
            p.age[i] = (startLifetime - remaining) / startLifetime * 100.0f;
        if (p.usesMeshIndex)
            p.meshIndex[i] = static_cast<int32_t>(w[W::kMeshIndex]);
        for (int a = 0; a < p.emitAccumulatorCount; ++a)
            p.emitAccumulator[a][i] = FloatOf(w[W::kEmitAccumulator + a]);
    }
    p.dead = 0;
    for (size_t i = 0; i < n; ++i)
        p.dead += p.age[i] > 100.0f ? 1 : 0;
    for (int c = 0; c < 3; ++c)
    {
        const auto [low, high] = std::minmax_element(p.position[c].begin(), p.position[c].begin() + n);
        p.bounds[c] = *low - p.maxSize;
        p.bounds[3 + c] = *high + p.maxSize;
    }
}

::ParticleSystem* CreateSystem(const char* name)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject& gameObject = CreateGameObjectWithComponents(name, true, 0, components);
    auto* system = static_cast<::ParticleSystem*>(AddComponent(gameObject, ::ParticleSystem::GetTypeStatic()));
    system->SyncJobs(true);
    system->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    return system;
}

// Particles that live for 1000 s, each at a place of its own.
ScriptParticles::Particle MakeParticle(int32_t i)
{
    ScriptParticles::Particle p{};
    const float f = static_cast<float>(i);
    p.set_position(QuarnEngine::Vector3{f * 0.01f, 1.0f, -f * 0.02f});
    p.set_velocity(QuarnEngine::Vector3{0.0f, 1.0f, 0.5f});
    p.set_startSize(0.5f);
    p.set_startColor(QuarnEngine::Color32{255, 128, 0, 255});
    p.set_randomSeed(static_cast<uint32_t>(i) * 2654435761u);
    p.set_startLifetime(1000.0f);
    p.set_remainingLifetime(900.0f);
    return p;
}

Fixture& GetFixture()
{
    static Fixture* s_Fixture = nullptr;
    if (s_Fixture != nullptr)
        return *s_Fixture;
    RunStartup(StartupStage::ObjectModel, StartupOptions());
    GetMessageHandler().ResolveCallbacks();
    ScriptRuntime::Initialize();
    QuarnEngine::RegisterCoreModuleScripts();
    QuarnEngine::RegisterParticleSystemModuleScripts();
    RegisterAllBindings();
    s_Fixture = new Fixture();
    Fixture& fixture = *s_Fixture;
    fixture.scriptNative = CreateSystem("ScriptSystem");
    fixture.script = ScriptRuntime::New<ScriptParticles>();
    ScriptingObjectWithIntPtrField<::ParticleSystem>(fixture.script.GetObject()).SetPtr(fixture.scriptNative);
    fixture.scriptParticles = ScriptArray::New(kParticles);
    fixture.records.resize(kParticles);
    for (int32_t i = 0; i < kParticles; ++i)
        (*fixture.scriptParticles)[i] = MakeParticle(i);
    fixture.script->SetParticles(fixture.scriptParticles);
    fixture.scriptNative->SyncJobs(true);
    ReadPlain(fixture.scriptNative->GetParticles(), fixture.plain);
    return fixture;
}

// One frame of the spline kit: read every particle, move it along x, write them all back.
void ScriptPair(Fixture& fixture)
{
    ScriptArray& particles = *fixture.scriptParticles;
    const int32_t n = fixture.script->GetParticles(fixture.scriptParticles);
    for (int32_t i = 0; i < n; ++i)
        particles[i].m_Position.x += kStep;
    fixture.script->SetParticles(fixture.scriptParticles, n);
    benchmark::ClobberMemory();
}

void PlainPair(Fixture& fixture)
{
    PlainParticles& plain = fixture.plain;
    const size_t n = std::min(plain.age.size(), fixture.records.size());
    PlainToRecords(plain, n, fixture.records.data());
    for (size_t i = 0; i < n; ++i)
    {
        uint32_t& x = fixture.records[i].words[ParticleRecordWord::kPosition];
        x = WordOf(FloatOf(x) + kStep);
    }
    RecordsToPlain(fixture.records.data(), n, plain);
    benchmark::ClobberMemory();
}

// The system and the plain arrays hold the same particles after the same number of pairs.
void CheckSame(Fixture& fixture)
{
    CheckResult(fixture.scriptNative->GetParticleCount() == static_cast<size_t>(kParticles) &&
                    fixture.plain.age.size() == static_cast<size_t>(kParticles) && fixture.plain.dead == 0,
                "a side lost particles");
    const ParticleSystemParticles& a = fixture.scriptNative->GetParticles();
    const PlainParticles& b = fixture.plain;
    for (size_t i = 0; i < static_cast<size_t>(kParticles); ++i)
    {
        for (int c = 0; c < 3; ++c)
            CheckResult(a.position[c][i] == b.position[c][i] && a.velocity[c][i] == b.velocity[c][i],
                        "the script side moved its particles elsewhere");
        CheckResult(a.age[i] == b.age[i] && a.invStartLifetime[i] == b.invStartLifetime[i] &&
                        a.randomSeed[i] == b.randomSeed[i] && std::memcmp(&a.color[i], &b.color[i], 4) == 0,
                    "the two sides hold other lifetimes, seeds or colours");
    }
}

bool SidesAgree(Fixture& fixture)
{
    ScriptPair(fixture);
    PlainPair(fixture);
    CheckSame(fixture);
    CheckResult(fixture.scriptNative->GetParticles().position[0][1] != 0.01f, "the pair moved nothing");
    return true;
}

void BM_ScriptGetSetParticles(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
        ScriptPair(fixture);
    CheckResult(fixture.scriptNative->GetParticleCount() == static_cast<size_t>(kParticles), "particles lost");
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_ScriptGetSetParticles)->Unit(benchmark::kMicrosecond);

void BM_PlainCopyParticlesPeer(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
        PlainPair(fixture);
    CheckResult(fixture.plain.age.size() == static_cast<size_t>(kParticles) && fixture.plain.dead == 0,
                "particles lost");
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_PlainCopyParticlesPeer)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    Fixture& fixture = GetFixture();
    const bool met = MeetsRatioGoals({{"GetParticles and SetParticles of 10,000 particles through the script API / "
                                       "the plain copies",
                                       1.3, [&] { ScriptPair(fixture); }, [&] { PlainPair(fixture); }}},
                                     1, kMinimumPairs);
    // Both sides made the same number of pairs.
    CheckSame(fixture);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace ParticleScriptAPIBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (!ParticleScriptAPIBench::SidesAgree(ParticleScriptAPIBench::GetFixture()))
        return 1;
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return ParticleScriptAPIBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
