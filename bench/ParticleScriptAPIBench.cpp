// The particle arrays through the script API, as the plug-in's spline kit reads and writes them every frame,
// against the engine's own copies of the same particles: ParticleSystem.GetParticles and SetParticles of
// 10,000 particles through the script wrapper (each one native call) against ParticleSystem::GetParticles
// and SetParticles into and out of a plain array of the engine's records, goal <= 1.3x for the pair.
// Both sides run on systems of their own holding the same particles; each pair moves every particle a
// little, so every write changes it.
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

#include <cstdint>
#include <cstring>
#include <vector>

namespace ParticleScriptAPIBench
{
constexpr int32_t kParticles = 10000;
constexpr float kStep = 0.001f;
using ScriptParticles = QuarnEngine::ParticleSystem;
using ScriptArray = System::Array<ScriptParticles::Particle>;

struct Fixture
{
    ::ParticleSystem* scriptNative = nullptr;
    ::ParticleSystem* peer = nullptr;
    ScriptRuntime::Ref<ScriptParticles> script;
    ScriptRuntime::Ref<ScriptArray> scriptParticles;
    std::vector<ParticleExplicitRecord> records;
};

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
    fixture.peer = CreateSystem("PeerSystem");
    fixture.script = ScriptRuntime::New<ScriptParticles>();
    ScriptingObjectWithIntPtrField<::ParticleSystem>(fixture.script.GetObject()).SetPtr(fixture.scriptNative);
    fixture.scriptParticles = ScriptArray::New(kParticles);
    fixture.records.resize(kParticles);
    for (int32_t i = 0; i < kParticles; ++i)
    {
        (*fixture.scriptParticles)[i] = MakeParticle(i);
        std::memcpy(&fixture.records[static_cast<size_t>(i)], &(*fixture.scriptParticles)[i], sizeof(ParticleExplicitRecord));
    }
    fixture.script->SetParticles(fixture.scriptParticles);
    fixture.peer->SetParticles(fixture.records.data(), kParticles, 0);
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

void NativePair(Fixture& fixture)
{
    ::ParticleSystem& system = *fixture.peer;
    system.SyncJobs(true);
    const size_t n = system.GetParticles(fixture.records.data(), fixture.records.size(), -1, 0);
    for (size_t i = 0; i < n; ++i)
        fixture.records[i].SetFloat(ParticleRecordWord::kPosition, fixture.records[i].GetFloat(ParticleRecordWord::kPosition) + kStep);
    system.SetParticles(fixture.records.data(), static_cast<int32_t>(n), 0);
    benchmark::ClobberMemory();
}

// Both systems hold the same particles after the same number of pairs.
void CheckSame(Fixture& fixture)
{
    CheckResult(fixture.scriptNative->GetParticleCount() == static_cast<size_t>(kParticles) &&
                    fixture.peer->GetParticleCount() == static_cast<size_t>(kParticles),
                "a system lost particles");
    const ParticleSystemParticles& a = fixture.scriptNative->GetParticles();
    const ParticleSystemParticles& b = fixture.peer->GetParticles();
    for (size_t i = 0; i < static_cast<size_t>(kParticles); ++i)
        for (int c = 0; c < 3; ++c)
            CheckResult(a.position[c][i] == b.position[c][i], "the script side moved its particles elsewhere");
}

bool SidesAgree(Fixture& fixture)
{
    ScriptPair(fixture);
    NativePair(fixture);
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

void BM_NativeGetSetParticlesPeer(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
        NativePair(fixture);
    CheckResult(fixture.peer->GetParticleCount() == static_cast<size_t>(kParticles), "particles lost");
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_NativeGetSetParticlesPeer)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    Fixture& fixture = GetFixture();
    const bool met = MeetsRatioGoals({{"GetParticles and SetParticles of 10,000 particles through the script API / "
                                       "the engine's copies",
                                       1.3, [&] { ScriptPair(fixture); }, [&] { NativePair(fixture); }}},
                                     1, kMinimumPairs);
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
