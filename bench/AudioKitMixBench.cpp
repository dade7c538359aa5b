// The audio kit stand-in's mixer: one block (1024 frames) of N voices (N = 1, 32, 256), each a decoded
// 44.1 kHz mono float clip, looping, with its own volume and pan, resampled to 48 kHz stereo through one
// channel group into the master, against a plain C++ loop doing the same resample (32.32 fixed-point
// position, linear interpolation), gain, constant-power pan and accumulate into a group buffer, then the
// group's volume into the master buffer. Goal: the kit within 1.5x of the loop per block. The block is
// mixed on the benchmark's thread (the stepped mixer thread is idle between updates). Items per second
// count voices. Beside it the decode of an Ogg Vorbis clip held in memory into a sample (the kit's sound
// made with kModeCreateSample from the bytes, released after) against libvorbis's own decode loop over
// the same bytes (ov_open_callbacks on a memory cursor, ov_read_float until the end, the channels
// interleaved into a float buffer); both sides' samples are compared once. Goal: within 1.1x.
#include "StandIns/AudioKit/AudioKitInternal.h"
#include "StandIns/AudioKit/SoundBank.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <vorbis/vorbisfile.h>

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
// ---- the decode: a 2 s stereo 44.1 kHz clip, Ogg Vorbis in memory, into float samples ----------------

constexpr uint32_t kDecodeFrames = 88200;
constexpr uint32_t kDecodeChannels = 2;
constexpr double kDecodeGoal = 1.1;

const std::vector<uint8_t>& OggClip()
{
    static const std::vector<uint8_t> ogg = [] {
        std::vector<float> frames(kDecodeFrames * kDecodeChannels);
        for (uint32_t i = 0; i < kDecodeFrames; ++i)
        {
            const float t = static_cast<float>(i) / 44100.0f;
            frames[2 * i] = 0.5f * std::sin(6.2831853f * 440.0f * t) + 0.2f * std::sin(6.2831853f * 1250.0f * t);
            frames[2 * i + 1] = 0.4f * std::sin(6.2831853f * 330.0f * t) + 0.1f * std::sin(6.2831853f * 3100.0f * t);
        }
        return EncodeOggVorbis(frames.data(), kDecodeFrames, kDecodeChannels, 44100);
    }();
    return ogg;
}

// The kit's side: a system with no output, and the sound made from the clip's bytes as a sample.
struct DecodeKit
{
    DecodeKit()
    {
        AudioKitSettings settings;
        settings.clock = AudioKitClock::Stepped;
        SetSettings(settings);
        System_Create(&system);
        system->setOutput(kOutputTypeNoSound);
        system->init(32, 0, nullptr);
    }
    ~DecodeKit() { system->release(); }

    // The decoded samples of one decode, interleaved, when wanted; false when the sound was not made.
    bool Decode(std::vector<float>* samples)
    {
        CreateSoundExInfo info;
        info.cbsize = sizeof(info);
        info.length = static_cast<uint32_t>(OggClip().size());
        Sound* sound = nullptr;
        if (system->createSound(reinterpret_cast<const char*>(OggClip().data()), kModeOpenMemory | kModeCreateSample,
                                &info, &sound) != kResultOk)
            return false;
        const float* decoded = static_cast<const float*>(sound->m_Sample);
        if (samples != nullptr && decoded != nullptr)
            samples->assign(decoded, decoded + sound->m_Length * static_cast<uint64_t>(sound->m_Channels));
        benchmark::DoNotOptimize(sound->m_Sample);
        sound->release();
        return true;
    }

    System* system = nullptr;
};

// libvorbis's side: its decode loop over a cursor on the same bytes.
struct MemoryCursor
{
    const uint8_t* data;
    size_t size;
    size_t at;
};

size_t CursorRead(void* destination, size_t size, size_t count, void* source)
{
    MemoryCursor& cursor = *static_cast<MemoryCursor*>(source);
    const size_t bytes = std::min(size * count, cursor.size - cursor.at);
    std::memcpy(destination, cursor.data + cursor.at, bytes);
    cursor.at += bytes;
    return size == 0 ? 0 : bytes / size;
}

int CursorSeek(void* source, ogg_int64_t offset, int whence)
{
    MemoryCursor& cursor = *static_cast<MemoryCursor*>(source);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(cursor.at)
                                                                         : static_cast<ogg_int64_t>(cursor.size);
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(cursor.size))
        return -1;
    cursor.at = static_cast<size_t>(to);
    return 0;
}

long CursorTell(void* source)
{
    return static_cast<long>(static_cast<MemoryCursor*>(source)->at);
}

bool VorbisDecodeLoop(std::vector<float>& samples)
{
    MemoryCursor cursor{OggClip().data(), OggClip().size(), 0};
    OggVorbis_File file;
    const ov_callbacks callbacks{&CursorRead, &CursorSeek, nullptr, &CursorTell};
    if (ov_open_callbacks(&cursor, &file, nullptr, 0, callbacks) != 0)
        return false;
    const int channels = ov_info(&file, -1)->channels;
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    samples.resize(static_cast<size_t>(total) * channels);
    size_t done = 0;
    while (done < static_cast<size_t>(total))
    {
        float** pcm = nullptr;
        int section = 0;
        const long got = ov_read_float(&file, &pcm, static_cast<int>(static_cast<size_t>(total) - done), &section);
        if (got <= 0)
            break;
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c)
                samples[(done + static_cast<size_t>(i)) * channels + c] = pcm[c][i];
        done += static_cast<size_t>(got);
    }
    ov_clear(&file);
    return done == static_cast<size_t>(total);
}

// Both sides decode the same samples.
void CheckDecodesAgree(DecodeKit& kit)
{
    std::vector<float> fromKit, fromLoop;
    CheckResult(kit.Decode(&fromKit), "the kit did not make the sound");
    CheckResult(VorbisDecodeLoop(fromLoop), "libvorbis did not decode the clip");
    CheckResult(fromKit.size() == static_cast<size_t>(kDecodeFrames) * kDecodeChannels && fromKit == fromLoop,
                "the kit's decoded samples differ from libvorbis's");
}

void BM_KitDecodeSample(benchmark::State& state)
{
    DecodeKit kit;
    for (auto _ : state)
        kit.Decode(nullptr);
    CheckDecodesAgree(kit);
    state.SetItemsProcessed(state.iterations() * kDecodeFrames);
}

void BM_VorbisDecodeLoop(benchmark::State& state)
{
    std::vector<float> samples;
    for (auto _ : state)
    {
        VorbisDecodeLoop(samples);
        benchmark::DoNotOptimize(samples.data());
    }
    DecodeKit kit;
    CheckDecodesAgree(kit);
    state.SetItemsProcessed(state.iterations() * kDecodeFrames);
}
} // namespace AudioKitMixBench

BENCHMARK(AudioKitMixBench::BM_KitMixBlock)->Arg(1)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(AudioKitMixBench::BM_PlainLoopMixBlock)->Arg(1)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(AudioKitMixBench::BM_KitDecodeSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(AudioKitMixBench::BM_VorbisDecodeLoop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    PinToOneCore();
    return RunBenchmarksOrGoals(argc, argv,
                                {{"AudioKitMixBench::BM_KitMixBlock/1", "AudioKitMixBench::BM_PlainLoopMixBlock/1", 1.5},
                                 {"AudioKitMixBench::BM_KitMixBlock/32", "AudioKitMixBench::BM_PlainLoopMixBlock/32", 1.5},
                                 {"AudioKitMixBench::BM_KitMixBlock/256", "AudioKitMixBench::BM_PlainLoopMixBlock/256", 1.5},
                                 {"AudioKitMixBench::BM_KitDecodeSample", "AudioKitMixBench::BM_VorbisDecodeLoop",
                                  AudioKitMixBench::kDecodeGoal}},
                                7);
}
