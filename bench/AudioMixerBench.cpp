// The audio mixer runtime: a mixer of 16 groups (the master and 15 under it) with 32 effects (each
// group's embedded fader and a kit low-pass with a wet level, so a dry path runs beside it), halfway
// through a snapshot transition. Two subjects and their peers, plain C++ over the same data:
//  - the update: the transition's values, their gains and the kit calls they make, against a loop
//    interpolating the same values and converting the same gains into arrays (reported, no goal);
//  - one block (1024 frames, stereo) through the stand-in's DSP tree (a mono voice in each of the 15
//    groups, faders, low-passes with their wet and dry mixes, the master's metering fader), against a
//    loop applying the same gains and the same filter and meter arithmetic to the same buffers.
//    Goal: the block within 1.5x of the loop.
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "StandIns/AudioKit/AudioKitInternal.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace AudioMixerBench
{
using namespace AudioKit;

constexpr uint32_t kBlock = 1024;
constexpr int32_t kGroups = 16;
constexpr int32_t kRate = 48000;
constexpr uint32_t kClipFrames = 48000;
// Parameters: the group volumes, the low-passes' wet levels, their cutoffs.
constexpr int32_t kVolume = 0, kWet = kGroups, kCutoff = 2 * kGroups, kParameters = 3 * kGroups;

std::vector<float> Clip(uint32_t seed)
{
    std::vector<float> clip(kClipFrames);
    for (uint32_t i = 0; i < kClipFrames; ++i)
        clip[i] = static_cast<float>(((i + seed) * 2654435761u) % 2001u) / 2000.0f - 0.5f;
    return clip;
}

AudioMixerConstant MakeConstant()
{
    AudioMixerConstant c;
    c.parameterCount = kParameters;
    for (int32_t g = 0; g < kGroups; ++g)
    {
        AudioMixerGroupConstant& group = c.groups.emplace_back();
        group.parentIndex = g == 0 ? -1 : 0;
        group.volumeIndex = kVolume + g;
        group.identifier[0] = static_cast<uint32_t>(g + 1);
        c.groupNames.emplace_back("Group");
        AudioMixerEffectConstant& fader = c.effects.emplace_back();
        fader.type = kAudioMixerEffectEmbeddedFader;
        fader.groupIndex = g;
        AudioMixerEffectConstant& filter = c.effects.emplace_back();
        filter.type = kDSPTypeLowPass;
        filter.groupIndex = g;
        filter.wetLevelIndex = kWet + g;
        filter.parameterIndices.push_back(kCutoff + g);
    }
    for (int32_t s = 0; s < 2; ++s)
    {
        AudioMixerSnapshotConstant& snapshot = c.snapshots.emplace_back();
        snapshot.values.resize(kParameters);
        snapshot.transitionType = 1;
        for (int32_t g = 0; g < kGroups; ++g)
        {
            snapshot.values[static_cast<size_t>(kVolume + g)] = s == 0 ? -2.0f : -8.0f - static_cast<float>(g) * 0.25f;
            snapshot.values[static_cast<size_t>(kWet + g)] = s == 0 ? -1.0f : -6.0f;
            snapshot.values[static_cast<size_t>(kCutoff + g)] = s == 0 ? 1000.0f : 4000.0f + 100.0f * static_cast<float>(g);
        }
    }
    return c;
}

// The mixer over a stepped kit, halfway through the transition to snapshot 1, its voices playing.
struct Mixer
{
    Mixer()
    {
        FlushDenormalsOnThisThread(); // as on the mixer thread, whose block this thread mixes
        AudioKitSettings settings;
        settings.clock = AudioKitClock::Stepped;
        SetSettings(settings);
        System_Create(&system);
        system->setOutput(kOutputTypeNoSound);
        system->setDSPBufferSize(kBlock, 4);
        system->setSoftwareFormat(kRate, kSoundFormatPCMFloat, 0, 6, 1);
        system->init(64, 0, nullptr);
        runtime = CreateAudioMixerRuntime(constant, *system, 0, false);
        ChannelGroup* master = nullptr;
        system->getMasterChannelGroup(&master);
        AttachAudioMixerMaster(*runtime, *master);
        for (int32_t g = 1; g < kGroups; ++g)
        {
            clips.push_back(Clip(static_cast<uint32_t>(g)));
            CreateSoundExInfo info;
            info.cbsize = sizeof(info);
            info.length = kClipFrames * sizeof(float);
            info.numchannels = 1;
            info.defaultfrequency = kRate;
            info.format = kSoundFormatPCMFloat;
            Sound* sound = nullptr;
            system->createSound(reinterpret_cast<const char*>(clips.back().data()),
                                kModeOpenMemoryPoint | kModeOpenRaw | kModeLoopNormal, &info, &sound);
            Channel* channel = nullptr;
            system->playSound(kChannelFree, sound, true, &channel);
            channel->setChannelGroup(runtime->groups[static_cast<size_t>(g)]);
            channel->setPaused(false);
        }
        StartTransition();
        Update();
        system->update();
    }
    ~Mixer()
    {
        DestroyAudioMixerRuntime(runtime, constant, *system);
        system->release();
    }
    // Progress back to 0 over a long transition, so each update moves every parameter a little.
    void StartTransition()
    {
        runtime->targetSnapshot = 1;
        runtime->transitionDuration = 2.0f;
        runtime->transitionProgress = 0.5f;
    }
    void Update()
    {
        UpdateAudioMixerRuntime(constant, *runtime, *system, 1e-6f, 0.0f);
        system->m_Impl->ApplyCommands(); // the commands the update queued, as the mixer replays them
    }
    void MixOneBlock() { system->m_Impl->MixBlock(); }
    const std::vector<float>& Output() const { return system->m_Impl->mixOutput; }

    AudioMixerConstant constant = MakeConstant();
    AudioKit::System* system = nullptr;
    AudioMixerRuntime* runtime = nullptr;
    std::vector<std::vector<float>> clips;
};

// The update's arithmetic in plain loops.
struct UpdateLoop
{
    UpdateLoop() : constant(MakeConstant()), start(constant.snapshots[0].values.begin(), constant.snapshots[0].values.end())
    {
        current.resize(kParameters);
        gains.resize(kGroups);
        levels.resize(kGroups);
        dry.resize(kGroups);
    }
    void Update()
    {
        progress = std::min(progress + 1e-6f / 2.0f, 1.0f);
        const std::vector<float> target(constant.snapshots[1].values.begin(), constant.snapshots[1].values.end());
        for (int32_t p = 0; p < kParameters; ++p)
            current[static_cast<size_t>(p)] = AudioMixerTransitionValue(1, start[static_cast<size_t>(p)], target[static_cast<size_t>(p)], progress);
        for (int32_t g = 0; g < kGroups; ++g)
        {
            gains[static_cast<size_t>(g)] = DecibelToLinearGain(current[static_cast<size_t>(kVolume + g)]);
            levels[static_cast<size_t>(g)] = DecibelToLinearGain(current[static_cast<size_t>(kWet + g)]);
            dry[static_cast<size_t>(g)] = 1.0f - levels[static_cast<size_t>(g)];
        }
    }
    AudioMixerConstant constant;
    std::vector<float> start, current, gains, levels, dry;
    float progress = 0.5f;
};

// One group's filter, as the kit's low-pass computes it.
struct Biquad
{
    void Set(float cutoff)
    {
        const float w = 6.28318530718f * cutoff / static_cast<float>(kRate);
        const float alpha = std::sin(w) / 2.0f;
        const float c = std::cos(w);
        const float a0 = 1.0f + alpha;
        b1 = (1.0f - c) / a0;
        b0 = (1.0f - c) * 0.5f / a0;
        a1 = -2.0f * c / a0;
        a2 = (1.0f - alpha) / a0;
    }
    float b0 = 0, b1 = 0, a1 = 0, a2 = 0;
    float x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
};

// The block's arithmetic in plain loops over the mixer's values after the same update.
struct BlockLoop
{
    explicit BlockLoop(const Mixer& mixer) : group(2 * kBlock), master(2 * kBlock), scratch(2 * kBlock)
    {
        const AudioMixerRuntime& r = *mixer.runtime;
        for (int32_t g = 0; g < kGroups; ++g)
        {
            if (g > 0)
                clips.push_back(Clip(static_cast<uint32_t>(g)));
            gains[static_cast<size_t>(g)] = r.embeddedFaders[static_cast<size_t>(g)].targetGain.load();
            currentGains[static_cast<size_t>(g)] = 1.0f;
            levels[static_cast<size_t>(g)] = r.effects[static_cast<size_t>(2 * g + 1)].level.load();
            filters[static_cast<size_t>(g)].Set(r.currentValues[static_cast<size_t>(kCutoff + g)]);
        }
        const AudioMixerFaderState& vu = r.vuFaders[0];
        meter.rmsCoefficient = vu.rmsCoefficient;
        meter.peakRelease = vu.peakRelease;
        meter.holdRelease = vu.holdRelease;
        meter.holdLength = vu.holdLength;
        float left = 0, right = 0;
        PanGains(0, &left, &right);
        panLeft = left;
        panRight = right;
    }
    // The group's chain over `buffer`: fader (ramping from its current gain), then the low-pass
    // with its wet and dry mixes.
    void Chain(int32_t g, std::vector<float>& buffer)
    {
        const float from = currentGains[static_cast<size_t>(g)], to = gains[static_cast<size_t>(g)];
        const float step = (to - from) / static_cast<float>(kBlock);
        for (uint32_t k = 0; k < kBlock; ++k)
        {
            const float gain = from + static_cast<float>(k) * step;
            buffer[2 * k] *= gain;
            buffer[2 * k + 1] *= gain;
        }
        currentGains[static_cast<size_t>(g)] = to;
        Biquad& f = filters[static_cast<size_t>(g)];
        const float wet = levels[static_cast<size_t>(g)], dry = 1.0f - wet;
        for (uint32_t k = 0; k < kBlock; ++k)
            for (int c = 0; c < 2; ++c)
            {
                const float x = buffer[2 * k + c];
                const float y = f.b0 * x + f.b1 * f.x1[c] + f.b0 * f.x2[c] - f.a1 * f.y1[c] - f.a2 * f.y2[c];
                f.x2[c] = f.x1[c];
                f.x1[c] = x;
                f.y2[c] = f.y1[c];
                f.y1[c] = y;
                buffer[2 * k + c] = y * wet + x * dry;
            }
    }
    void MixOneBlock()
    {
        std::fill(master.begin(), master.end(), 0.0f);
        for (int32_t g = 1; g < kGroups; ++g)
        {
            const float* clip = clips[static_cast<size_t>(g - 1)].data();
            for (uint32_t k = 0; k < kBlock; ++k)
            {
                const float s = clip[(position + k) % kClipFrames];
                group[2 * k] = s * panLeft;
                group[2 * k + 1] = s * panRight;
            }
            Chain(g, group);
            for (size_t i = 0; i < master.size(); ++i)
                master[i] += group[i];
        }
        position = (position + kBlock) % kClipFrames;
        Chain(0, master);
        // The master's metering fader.
        for (uint32_t k = 0; k < kBlock; ++k)
            for (int c = 0; c < 2; ++c)
            {
                AudioMixerFaderState::ChannelMeter& m = meter.meters[c];
                const float x = master[2 * k + c];
                m.rms += (x * x - m.rms) * meter.rmsCoefficient + 1e-16f;
                Hold(m.rms, m.heldRMS, m.rmsHold);
                const float magnitude = std::fabs(x);
                m.peak = magnitude >= m.peak ? magnitude : m.peak * meter.peakRelease + 1e-16f;
                Hold(m.peak, m.heldPeak, m.peakHold);
            }
    }
    void Hold(float value, float& held, int32_t& countdown)
    {
        if (value > held)
        {
            held = value;
            countdown = meter.holdLength;
        }
        else if (--countdown <= 0)
            held = held * meter.holdRelease + 1e-16f;
    }

    std::vector<std::vector<float>> clips;
    std::array<float, kGroups> gains{}, currentGains{}, levels{};
    std::array<Biquad, kGroups> filters;
    struct
    {
        float rmsCoefficient = 0, peakRelease = 0, holdRelease = 0;
        int32_t holdLength = 0;
        AudioMixerFaderState::ChannelMeter meters[2];
    } meter;
    float panLeft = 0, panRight = 0;
    uint32_t position = 0;
    std::vector<float> group, master, scratch;
};

void BM_MixerUpdate(benchmark::State& state)
{
    Mixer mixer;
    UpdateLoop loop;
    // The runtime and the loop agree on the gains after the same updates (the mixer made one already).
    mixer.Update();
    loop.Update();
    loop.Update();
    CheckResult(std::fabs(mixer.runtime->embeddedFaders[1].targetGain.load() - loop.gains[1]) < 1e-6f &&
                    std::fabs(mixer.runtime->effects[1].level.load() - loop.levels[0]) < 1e-6f,
                "the runtime's gains differ from the plain loop's");
    for (auto _ : state)
    {
        mixer.Update();
        benchmark::DoNotOptimize(mixer.runtime->currentValues.data());
        if (mixer.runtime->transitionProgress >= 1.0f)
            mixer.StartTransition();
    }
}

void BM_PlainLoopUpdate(benchmark::State& state)
{
    UpdateLoop loop;
    for (auto _ : state)
    {
        loop.Update();
        benchmark::DoNotOptimize(loop.gains.data());
        if (loop.progress >= 1.0f)
            loop.progress = 0.5f;
    }
    CheckResult(loop.gains[0] == loop.gains[0], "the loop's gains are not numbers");
}

void BM_MixerBlock(benchmark::State& state)
{
    Mixer mixer;
    BlockLoop loop(mixer);
    // The tree and the loop agree on a block.
    mixer.MixOneBlock();
    loop.MixOneBlock();
    double worst = 0;
    for (size_t i = 0; i < loop.master.size(); ++i)
        worst = std::max(worst, std::fabs(static_cast<double>(mixer.Output()[i]) - loop.master[i]));
    CheckResult(worst < 1e-4, "the mixer's block differs from the plain loop's");
    for (auto _ : state)
    {
        mixer.MixOneBlock();
        benchmark::DoNotOptimize(mixer.Output().data());
    }
}

void BM_PlainLoopBlock(benchmark::State& state)
{
    Mixer mixer;
    BlockLoop loop(mixer);
    for (auto _ : state)
    {
        loop.MixOneBlock();
        benchmark::DoNotOptimize(loop.master.data());
    }
    CheckResult(loop.master[0] == loop.master[0], "the loop's output is not a number");
}
} // namespace AudioMixerBench

BENCHMARK(AudioMixerBench::BM_MixerUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(AudioMixerBench::BM_PlainLoopUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(AudioMixerBench::BM_MixerBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(AudioMixerBench::BM_PlainLoopBlock)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    PinToOneCore();
    return RunBenchmarksOrGoals(argc, argv, {{"AudioMixerBench::BM_MixerBlock", "AudioMixerBench::BM_PlainLoopBlock", 1.5}}, 7);
}
