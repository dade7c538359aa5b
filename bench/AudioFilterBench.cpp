// One block (1024 frames, stereo) through a script filter doing a gain, as the audio kit calls the
// filter's unit on its mixing thread: the block copied into the shared script array, the script's
// OnAudioFilterRead invoked with the behaviour as context, the array copied back. Its peer is the same
// gain as a plain C++ loop over the block. Goal: the invocation and the copies add at most 2 us a
// block (the subject's time minus the peer's, taken in the same turn). Checked once outside the timing:
// the filter's block equals the loop's. `--check-goals` times the two interleaved (medians) and exits 1
// when the goal is missed; otherwise the Google Benchmark figures with interleaved repetitions.
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "bench/AudioFilterBenchScripts.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace AudioFilterBench
{
constexpr uint32_t kFrames = 1024;
constexpr int32_t kChannels = 2;
constexpr float kGain = 0.5f;
constexpr double kGoalMicroseconds = 2.0;

struct Scene
{
    AudioKit::DSPState state;
    std::vector<float> in;
    std::vector<float> out;

    void Create()
    {
        CheckResult(RunStartup(StartupStage::ObjectModel, StartupOptions{}), "the engine did not start");
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        RegisterAudioFilterBenchScripts();
        RegisterAllBindings();
        MonoManager* scripts = Object::Produce<MonoManager>();
        scripts->Reset();
        SetManagerInContext(kMonoManagerSlot, scripts);
        dynamic_array<core::string> names;
        dynamic_array<int32_t> kinds;
        names.push_back(core::string("QuarnEngine.dll"));
        kinds.push_back(0);
        names.push_back(core::string("QuarnEngine.CoreModule.dll"));
        kinds.push_back(kScriptingAssemblyEngineModule);
        names.push_back(core::string("AudioFilterBench.dll"));
        kinds.push_back(0);
        scripts->SetAssemblyList(names, kinds);
        scripts->AwakeFromLoad(AwakeFromLoadMode::Default);

        AudioKit::SetSettings(AudioKit::AudioKitSettings{});
        AudioManager* manager = Object::Produce<AudioManager>();
        manager->Reset();
        SetManagerInContext(kAudioManagerSlot, manager);
        manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        CheckResult(manager->GetFMODSystem() != nullptr, "the audio kit did not start");
        RegisterAudioModule();

        const char* const components[] = {"Transform", "AudioSource", nullptr};
        GameObject& gameObject = CreateGameObjectWithComponents("Source", true, 0, components);
        core::string error;
        Component* component =
            AddComponent(gameObject, ::MonoBehaviour::GetTypeStatic(), GainScript::StaticClass(), &error);
        CheckResult(component != nullptr, "the script filter could not be added");
        auto* filter = static_cast<AudioCustomFilter*>(static_cast<::MonoBehaviour*>(component)->GetAudioFilter(false));
        CheckResult(filter != nullptr && filter->GetDSP() != nullptr, "the script filter has no unit");
        state.instance = filter->GetDSP();
        in.resize(static_cast<size_t>(kFrames) * kChannels);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = std::sin(0.01f * static_cast<float>(i));
        out.assign(in.size(), 0.0f);
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

void ScriptFilterBlock()
{
    Scene& scene = GetScene();
    AudioCustomFilter::ReadCallback(&scene.state, scene.in.data(), scene.out.data(), kFrames, kChannels, kChannels);
    benchmark::DoNotOptimize(scene.out.data());
}

void PlainGainBlock()
{
    Scene& scene = GetScene();
    const float* in = scene.in.data();
    float* out = scene.out.data();
    // The count in a local: without strict aliasing a store through out could change the vector's size.
    const size_t samples = scene.in.size();
    for (size_t i = 0; i < samples; ++i)
        out[i] = in[i] * kGain;
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
}

void CheckSameBlock()
{
    Scene& scene = GetScene();
    ScriptFilterBlock();
    const std::vector<float> filtered = scene.out;
    PlainGainBlock();
    CheckResult(filtered == scene.out, "the script filter's block differs from the plain loop's");
}

void BM_ScriptFilterBlock(benchmark::State& state)
{
    for (auto _ : state)
        ScriptFilterBlock();
    state.SetItemsProcessed(state.iterations() * kFrames);
    CheckSameBlock();
}

void BM_PlainGainBlock(benchmark::State& state)
{
    for (auto _ : state)
        PlainGainBlock();
    state.SetItemsProcessed(state.iterations() * kFrames);
    CheckSameBlock();
}

BENCHMARK(BM_ScriptFilterBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainGainBlock)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    CheckSameBlock();
    // One turn times both, subject then peer, and answers what the filter adds to the plain gain.
    constexpr int kCalls = 2000;
    const auto added = [] {
        return MedianMicroseconds(&ScriptFilterBlock, kCalls) - MedianMicroseconds(&PlainGainBlock, kCalls);
    };
    PairGoal goal{"script filter block minus plain gain block", kNoBound, added, nullptr, kGoalMicroseconds};
    const bool met = MeetsPairGoals({goal}, 15);
    std::fprintf(stderr, "script filter block: %.3g us; plain gain block: %.3g us\n",
                 MedianMicroseconds(&ScriptFilterBlock, kCalls), MedianMicroseconds(&PlainGainBlock, kCalls));
    return met ? 0 : kGoalMissedStatus;
}
} // namespace AudioFilterBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return AudioFilterBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
