// The audio kit stand-in's mixer: one block (1024 frames) of N voices (N = 1, 32, 256), each a decoded
// 44.1 kHz mono float clip, looping, with its own volume and pan, resampled to 48 kHz stereo through one
// channel group into the master, against a plain C++ loop doing the same resample (32.32 fixed-point
// position, linear interpolation), gain, constant-power pan and accumulate into a group buffer, then the
// group's volume into the master buffer. Goal: the kit within 1.5x of the loop per block. The block is
// mixed on the benchmark's thread (the stepped mixer thread is idle between updates). Items per second
// count voices.
#include "StandIns/AudioKit/AudioKitInternal.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace AudioKitMixBench
{
using namespace AudioKit;

constexpr uint32_t kBlock = 1024;
constexpr uint32_t kClipFrames = 44100;
constexpr int32_t kOutRate = 48000;

std::vector<float> Clip(uint32_t seed)
{
    std::vector<float> clip(kClipFrames);
    for (uint32_t i = 0; i < kClipFrames; ++i)
        clip[i] = static_cast<float>(((i + seed) * 2654435761u) % 2001u) / 1000.0f - 1.0f;
    return clip;
}

float VoiceVolume(int i)
{
    return 0.2f + 0.6f * static_cast<float>(i % 7) / 7.0f;
}
float VoicePan(int i)
{
    return -1.0f + 2.0f * static_cast<float>(i % 11) / 10.0f;
}

struct Kit
{
    explicit Kit(int voices)
    {
        FlushDenormalsOnThisThread(); // as on the mixer thread, whose block this thread mixes
        AudioKitSettings settings;
        settings.clock = AudioKitClock::Stepped;
        SetSettings(settings);
        System_Create(&system);
        system->setOutput(kOutputTypeNoSound);
        system->setDSPBufferSize(kBlock, 4);
        system->setSoftwareChannels(512);
        system->init(512, 0, nullptr);
        system->createChannelGroup("voices", &group);
        group->setVolume(0.5f);
        for (int i = 0; i < voices; ++i)
        {
            clips.push_back(Clip(static_cast<uint32_t>(i)));
            CreateSoundExInfo info;
            info.cbsize = sizeof(info);
            info.length = kClipFrames * sizeof(float);
            info.numchannels = 1;
            info.defaultfrequency = 44100;
            info.format = kSoundFormatPCMFloat;
            Sound* sound = nullptr;
            system->createSound(reinterpret_cast<const char*>(clips.back().data()),
                                kModeOpenMemoryPoint | kModeOpenRaw | kModeLoopNormal, &info, &sound);
            Channel* channel = nullptr;
            system->playSound(kChannelFree, sound, true, &channel);
            channel->setVolume(VoiceVolume(i));
            channel->setPan(VoicePan(i));
            channel->setChannelGroup(group);
            channel->setPaused(false);
        }
        system->update(); // the commands reach the mixer's state
    }
    ~Kit() { system->release(); }
    void MixOneBlock() { system->m_Impl->MixBlock(); }
    const std::vector<float>& Output() const { return system->m_Impl->mixOutput; }

    System* system = nullptr;
    ChannelGroup* group = nullptr;
    std::vector<std::vector<float>> clips;
};

// The plain loop's state: each voice's clip, position, step and gains.
struct Loop
{
    explicit Loop(int voices) : group(2 * kBlock), master(2 * kBlock)
    {
        for (int i = 0; i < voices; ++i)
        {
            clips.push_back(Clip(static_cast<uint32_t>(i)));
            positions.push_back(0);
            float left = 0, right = 0;
            PanGains(VoicePan(i), &left, &right);
            gains.push_back({VoiceVolume(i) * left, VoiceVolume(i) * right});
        }
        step = static_cast<uint64_t>(std::llround(44100.0 / kOutRate * 4294967296.0));
    }
    void MixOneBlock()
    {
        std::fill(group.begin(), group.end(), 0.0f);
        for (size_t v = 0; v < clips.size(); ++v)
        {
            const float* clip = clips[v].data();
            uint64_t position = positions[v];
            const float gl = gains[v][0], gr = gains[v][1];
            for (uint32_t k = 0; k < kBlock; ++k)
            {
                const uint32_t i = static_cast<uint32_t>(position >> 32);
                const uint32_t j = i + 1 == kClipFrames ? 0 : i + 1;
                const float frac = static_cast<float>(static_cast<uint32_t>(position)) * (1.0f / 4294967296.0f);
                const float s = clip[i] + (clip[j] - clip[i]) * frac;
                group[2 * k] += s * gl;
                group[2 * k + 1] += s * gr;
                position += step;
                if ((position >> 32) >= kClipFrames)
                    position -= static_cast<uint64_t>(kClipFrames) << 32;
            }
            positions[v] = position;
        }
        for (size_t i = 0; i < master.size(); ++i)
            master[i] = group[i] * 0.5f;
    }

    std::vector<std::vector<float>> clips;
    std::vector<uint64_t> positions;
    std::vector<std::array<float, 2>> gains;
    uint64_t step = 0;
    std::vector<float> group, master;
};

void BM_KitMixBlock(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    Kit kit(voices);
    Loop loop(voices);
    // The kit and the loop agree on a block (the sums differ in rounding only by the order of voices).
    kit.MixOneBlock();
    loop.MixOneBlock();
    double worst = 0;
    for (size_t i = 0; i < loop.master.size(); ++i)
        worst = std::max(worst, std::fabs(static_cast<double>(kit.Output()[i]) - loop.master[i]));
    CheckResult(worst < 1e-4 * voices, "the kit's block differs from the plain loop's");
    for (auto _ : state)
    {
        kit.MixOneBlock();
        benchmark::DoNotOptimize(kit.Output().data());
    }
    state.SetItemsProcessed(state.iterations() * voices);
}

void BM_PlainLoopMixBlock(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    Loop loop(voices);
    for (auto _ : state)
    {
        loop.MixOneBlock();
        benchmark::DoNotOptimize(loop.master.data());
    }
    CheckResult(loop.master[0] == loop.master[0], "the loop's output is not a number");
    state.SetItemsProcessed(state.iterations() * voices);
}
} // namespace AudioKitMixBench

BENCHMARK(AudioKitMixBench::BM_KitMixBlock)->Arg(1)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(AudioKitMixBench::BM_PlainLoopMixBlock)->Arg(1)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    PinToOneCore();
    return RunBenchmarksOrGoals(argc, argv,
                                {{"AudioKitMixBench::BM_KitMixBlock/1", "AudioKitMixBench::BM_PlainLoopMixBlock/1", 1.5},
                                 {"AudioKitMixBench::BM_KitMixBlock/32", "AudioKitMixBench::BM_PlainLoopMixBlock/32", 1.5},
                                 {"AudioKitMixBench::BM_KitMixBlock/256", "AudioKitMixBench::BM_PlainLoopMixBlock/256", 1.5}},
                                7);
}
