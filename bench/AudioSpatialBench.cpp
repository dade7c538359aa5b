// The per-frame channel update of 256 playing 3D sources around one listener (the manager's loop over
// the sources' spatial arrays, then each source's cache:
// listener-relative position and velocity, logarithmic rolloff, spatial blend, spread and reverb send,
// doppler; then its channel's writes into the audio kit stand-in) against a plain loop computing the
// same values from the same positions and writing them into arrays. Goal: within 2x of the loop with
// the sources at rest (settled: their updates skipped); every source moved by turns is reported.
// `--check-goals` times the two interleaved (medians) and exits 1 when the goal is missed; otherwise
// the Google Benchmark figures with interleaved repetitions.
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Input/TimeManager.h"
#include "Startup/EngineStartup.h"
#include "StandIns/AudioKit/SoundBank.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace AudioSpatialBench
{
constexpr int kSources = 256;
constexpr int kRate = 44100;

Vector3f SourcePosition(int i)
{
    const float angle = 0.1f * static_cast<float>(i);
    const float radius = 2.0f + static_cast<float>(i % 17);
    return Vector3f(radius * std::cos(angle), static_cast<float>(i % 5) - 2.0f, radius * std::sin(angle));
}

struct Scene
{
    AudioManager* manager = nullptr;
    std::vector<AudioSource*> sources;
};

Scene& GetScene()
{
    static Scene* scene = []
    {
        auto* made = new Scene;
        CheckResult(RunStartup(StartupStage::ObjectModel, StartupOptions{}), "the engine did not start");
        InitializeAsyncReadManager();
        InitPathNamePersistentManager();
        std::vector<int16_t> tone(kRate / 10);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int16_t>(8000.0 * std::sin(0.05 * static_cast<double>(i)));
        AudioKit::SoundBankWriter writer;
        writer.AddPCM(AudioKit::kSoundFormatPCM16, 1, kRate, tone.data(), static_cast<uint32_t>(tone.size()));
        const std::string path = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") +
                                 "/quarn-audio-spatial-bench.resource";
        const std::vector<uint8_t> bank = writer.Write();
        CheckResult(WriteBytesToFile(path, bank), "the sound bank could not be written");

        AudioKit::AudioKitSettings settings;
        AudioKit::SetSettings(settings);
        made->manager = Object::Produce<AudioManager>();
        made->manager->Reset();
        SetManagerInContext(kAudioManagerSlot, made->manager);
        made->manager->SetSampleRate(kRate);
        made->manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        CheckResult(made->manager->GetFMODSystem() != nullptr, "the audio kit did not start");

        TimeManager* time = Object::Produce<TimeManager>();
        time->Reset();
        time->ResetTime(true);
        SetManagerInContext(kTimeManagerSlot, time);

        AudioClip* clip = Object::Produce<AudioClip>();
        StreamedResource resource;
        resource.m_Source = path.c_str();
        resource.m_Size = bank.size();
        clip->SetResource(resource);
        clip->SetChannels(1);
        clip->SetFrequency(kRate);
        clip->SetBitsPerSample(16);
        clip->SetLength(static_cast<float>(tone.size()) / kRate);

        const char* const listener[] = {"Transform", "AudioListener", nullptr};
        CreateGameObjectWithComponents("Listener", true, 0, listener);
        const char* const source[] = {"Transform", "AudioSource", nullptr};
        for (int i = 0; i < kSources; ++i)
        {
            GameObject& gameObject = CreateGameObjectWithComponents("Source", false, 0, source);
            gameObject.QueryTransform()->SetPosition(SourcePosition(i));
            gameObject.Activate();
            AudioSource& audio = *gameObject.QueryComponent<AudioSource>();
            audio.SetPlayOnAwake(false);
            audio.SetClip(clip);
            audio.SetLoop(true);
            audio.SetSpatialBlend(1.0f);
            audio.SetMinDistance(1.0f + static_cast<float>(i % 3));
            audio.Play();
            made->sources.push_back(&audio);
        }
        made->manager->GetFMODSystem()->advanceClock(1024);
        made->manager->Update();
        return made;
    }();
    return *scene;
}

// The engine's update of every source's channel (the sources' dynamic velocity mode): the manager's
// loop over its spatial arrays, then each source's update taking its row's measurement.
void Subject()
{
    GetScene().manager->UpdateSources();
}

// The kit applies the commands the updates queued, so they do not pile up between rounds.
void DrainKit()
{
    GetScene().manager->GetFMODSystem()->update();
}

// The same values from the same positions, written into plain arrays.
struct Peer
{
    std::vector<Vector3f> positions, previous, kitPositions, kitVelocities;
    std::vector<float> minDistance, attenuation, panLevel, spread, pitch, volume, minOut, maxOut;
    std::vector<int32_t> room, priority;
    Vector3f listener = Vector3f(0, 0, 0);
    float invDeltaTime = 50.0f;

    Peer()
    {
        for (int i = 0; i < kSources; ++i)
        {
            positions.push_back(SourcePosition(i));
            minDistance.push_back(1.0f + static_cast<float>(i % 3));
        }
        previous = positions;
        kitPositions.resize(kSources);
        kitVelocities.resize(kSources);
        for (auto* out : {&attenuation, &panLevel, &spread, &pitch, &volume, &minOut, &maxOut})
            out->resize(kSources);
        room.resize(kSources);
        priority.resize(kSources);
    }

    void Run()
    {
        for (int i = 0; i < kSources; ++i)
        {
            const Vector3f position = positions[i];
            const Vector3f velocity = (position - previous[i]) * invDeltaTime;
            previous[i] = position;
            const Vector3f relative = position - listener;
            const float distance = Magnitude(relative);
            const float blend = 1.0f;
            const float rolloff = std::clamp(minDistance[i] / std::max(distance, 0.000001f), 0.0f, 1.0f);
            const float radial = distance > 0 ? Dot(velocity, relative) / distance : 0.0f;
            const float p = std::max((340.0f - radial) / 340.0f, 0.000001f);
            attenuation[i] = rolloff * blend + (1.0f - blend);
            kitPositions[i] = position;
            kitVelocities[i] = velocity;
            panLevel[i] = blend;
            spread[i] = 0.0f;
            minOut[i] = minDistance[i];
            maxOut[i] = 500.0f;
            room[i] = static_cast<int32_t>(std::log10(1.0f) * 2000.0f);
            pitch[i] = (1.0f - blend) + blend * p;
            volume[i] = 1.0f;
            priority[i] = 128;
        }
    }
};

Peer& GetPeer()
{
    static Peer peer;
    return peer;
}

// The bits each source's update left in its cache and main channel.
std::vector<uint32_t> UpdateBits()
{
    std::vector<uint32_t> bits;
    const auto append = [&bits](float value) { bits.push_back(std::bit_cast<uint32_t>(value)); };
    for (AudioSource* source : GetScene().sources)
    {
        const AudioSource::ParameterCache& cache = source->GetParameterCache();
        for (const Vector3f& v : {cache.position, cache.velocity, cache.relativePosition, cache.relativeVelocity})
            for (const float value : {v.x, v.y, v.z})
                append(value);
        for (const float value : {cache.distance, cache.attenuation, cache.dopplerPitch})
            append(value);
        SoundChannelInstance* channel = source->GetMainChannel().Get();
        CheckResult(channel != nullptr, "a source has no channel");
        append(channel->m_AttenuationVolume);
        append(channel->m_DopplerPitch);
    }
    return bits;
}

// One update with every source moved by a step, then one back where they were: the bits of the first.
std::vector<uint32_t> MovedUpdateBits(AudioSourceMeasurement measurement)
{
    Scene& scene = GetScene();
    scene.manager->SetSourceMeasurement(measurement);
    for (int i = 0; i < kSources; ++i)
        scene.sources[i]->GetGameObject().QueryTransform()->SetPosition(SourcePosition(i) + Vector3f(0.05f, 0, -0.1f));
    Subject();
    std::vector<uint32_t> bits = UpdateBits();
    CheckResult(scene.manager->GetSourceSpatialTable().GetTakenCount() ==
                    (measurement == AudioSourceMeasurement::InArrays ? static_cast<size_t>(kSources) : 0u),
                "the sources did not take their rows' measurements");
    for (int i = 0; i < kSources; ++i)
        scene.sources[i]->GetGameObject().QueryTransform()->SetPosition(SourcePosition(i));
    Subject();
    DrainKit();
    scene.manager->SetSourceMeasurement(AudioSourceMeasurement::InArrays);
    return bits;
}

// The engine wrote into every channel what the loop computes, and the manager's loop over its arrays
// the bits each source measures alone.
void CheckSameValues()
{
    CheckResult(MovedUpdateBits(AudioSourceMeasurement::OneByOne) == MovedUpdateBits(AudioSourceMeasurement::InArrays),
                "the arrays' measurement differs from each source's own");
    Subject();
    DrainKit();
    Peer& peer = GetPeer();
    peer.Run();
    const std::vector<AudioSource*>& sources = GetScene().sources;
    for (int i = 0; i < kSources; ++i)
    {
        SoundChannelInstance* channel = sources[i]->GetMainChannel().Get();
        CheckResult(channel != nullptr, "a source has no channel");
        CheckResult(std::fabs(channel->m_AttenuationVolume - peer.attenuation[i]) < 1e-6f,
                    "a channel's distance attenuation differs from the loop's");
        CheckResult(std::fabs(channel->m_DopplerPitch - peer.pitch[i]) < 1e-6f, "a channel's doppler differs");
        CheckResult(sources[i]->GetParameterCache().reverbRoomLevel == peer.room[i], "a channel's send differs");
    }
}

void BM_EngineChannelUpdate(benchmark::State& state)
{
    GetScene();
    int calls = 0;
    for (auto _ : state)
    {
        Subject();
        if (++calls % 16 == 0)
        {
            state.PauseTiming();
            DrainKit();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * kSources);
    CheckSameValues();
}

void BM_PlainLoopPeer(benchmark::State& state)
{
    for (auto _ : state)
    {
        GetPeer().Run();
        benchmark::DoNotOptimize(GetPeer().attenuation.data());
    }
    state.SetItemsProcessed(state.iterations() * kSources);
    CheckSameValues();
}

BENCHMARK(BM_EngineChannelUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopPeer)->Unit(benchmark::kMicrosecond);

// Every source a step away from where it was, by turns one way and back, so that the next update
// finds each one moved and none settled; the kit's queued commands applied first.
void MoveEverySource()
{
    static bool out = false;
    out = !out;
    DrainKit();
    Scene& scene = GetScene();
    const Vector3f step = out ? Vector3f(0.05f, 0, -0.1f) : Vector3f(0, 0, 0);
    for (int i = 0; i < kSources; ++i)
        scene.sources[i]->GetGameObject().QueryTransform()->SetPosition(SourcePosition(i) + step);
}

int CheckGoals()
{
    CheckSameValues();
    // At rest (the frame the goal is on): the sources settled, the arrays' loop measures them all.
    RatioGoal goal{"256 sources' channel update / plain loop", 2.0, [] { Subject(); }, [] { GetPeer().Run(); }};
    goal.between = [] { DrainKit(); };
    // Every source moved: each one's own update as well, reported.
    RatioGoal moving{"256 moved sources' channel update / plain loop", kNoBound, [] { Subject(); },
                     [] { GetPeer().Run(); }};
    moving.before = [] { MoveEverySource(); };
    const bool met = MeetsRatioGoals({goal, moving}, 16, 15);
    for (int i = 0; i < kSources; ++i)
        GetScene().sources[i]->GetGameObject().QueryTransform()->SetPosition(SourcePosition(i));
    Subject();
    DrainKit();
    CheckSameValues();
    return met ? 0 : kGoalMissedStatus;
}
} // namespace AudioSpatialBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return AudioSpatialBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
