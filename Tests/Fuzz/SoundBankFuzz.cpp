// The audio kit's sound bank from outside (a clip's resource region): the input is the region's bytes,
// opened as a bank decoded at load, compressed in memory and streamed. Checks that nothing crashes,
// hangs or reads outside the region (the input is the region exactly); that an open either gives a
// sound or one of the reader's errors and no sound; and that every sub-sound of an accepted bank
// answers its queries and mixes a block.
#include "StandIns/AudioKit/AudioKit.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <vector>

namespace SoundBankFuzz
{
using namespace AudioKit;

System* StartOnce()
{
    static System* s_System = [] {
        AudioKitSettings settings;
        settings.clock = AudioKitClock::Stepped;
        SetSettings(settings);
        System* system = nullptr;
        System_Create(&system);
        system->setOutput(kOutputTypeNoSound);
        system->setDSPBufferSize(256, 4);
        system->init(64, 0, nullptr);
        return system;
    }();
    return s_System;
}
} // namespace SoundBankFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AudioKit;
    System* system = SoundBankFuzz::StartOnce();
    if (size == 0 || size > (1u << 20))
        return 0;
    // A copy of exactly the input's size, so that a read past the region is a read past the buffer.
    std::vector<uint8_t> region(data, data + size);
    for (uint32_t mode : {kModeCreateSample, kModeCreateCompressedSample, kModeCreateStream})
    {
        CreateSoundExInfo info;
        info.cbsize = sizeof(info);
        info.length = static_cast<uint32_t>(size);
        info.suggestedsoundtype = kSoundTypeBank;
        Sound* sound = reinterpret_cast<Sound*>(1);
        const Result r = system->createSound(reinterpret_cast<const char*>(region.data()), mode | kModeOpenMemoryPoint, &info, &sound);
        FUZZ_CHECK(r == kResultOk || r == kResultFileBad || r == kResultFormat || r == kResultMemory);
        FUZZ_CHECK((r == kResultOk) == (sound != nullptr));
        if (r != kResultOk)
            continue;
        int32_t count = 0;
        FUZZ_CHECK(sound->getNumSubSounds(&count) == kResultOk && count > 0);
        for (int32_t i = 0; i < count && i < 4; ++i)
        {
            Sound* sub = nullptr;
            FUZZ_CHECK(sound->getSubSound(i, &sub) == kResultOk && sub != nullptr);
            uint32_t length = 0;
            int32_t channels = 0;
            FUZZ_CHECK(sub->getLength(&length, kTimeUnitPCM) == kResultOk);
            FUZZ_CHECK(sub->getFormat(nullptr, nullptr, &channels, nullptr) == kResultOk && channels >= 1 && channels <= 8);
            Channel* channel = nullptr;
            if (system->playSound(kChannelFree, sub, false, &channel) == kResultOk)
            {
                channel->setFrequency(96000.0f);
                system->mixBlocks(1);
                bool playing = false;
                if (channel->isPlaying(&playing) == kResultOk)
                    channel->stop();
            }
        }
        FUZZ_CHECK(sound->release() == kResultOk);
    }
    system->mixBlocks(1);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "StandIns/AudioKit/SoundBank.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <cmath>
#include <string>

namespace SoundBankFuzz
{
using SerializeFuzzSeeds::WriteSeed;
} // namespace SoundBankFuzz

int main(int argc, char** argv)
{
    using namespace AudioKit;
    const std::string folder = argc > 1 ? argv[1] : ".";
    const int16_t pcm16[6] = {100, -200, 300, -400, 500, -600};
    const uint8_t pcm8[4] = {0, 64, 128, 255};
    const uint8_t pcm24[6] = {0, 0, 0x40, 0, 0, 0xc0};
    const float pcmFloat[4] = {0.5f, -0.5f, 0.25f, -0.25f};
    SoundBankWriter pcm;
    pcm.AddPCM(kSoundFormatPCM16, 2, 44100, pcm16, 3, 0, 2);
    pcm.AddPCM(kSoundFormatPCM8, 1, 8000, pcm8, 4);
    pcm.AddPCM(kSoundFormatPCM24, 1, 48000, pcm24, 2);
    pcm.AddPCM(kSoundFormatPCMFloat, 1, 22050, pcmFloat, 4, 1, 3);
    std::vector<float> sine(600);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.3f * static_cast<float>(std::sin(static_cast<double>(i) * 0.1));
    SoundBankWriter vorbis;
    vorbis.AddOggVorbis(1, 22050, 600, EncodeOggVorbis(sine.data(), 600, 1, 22050, 0.0f));
    SoundBankWriter mixed;
    mixed.AddPCM(kSoundFormatPCM16, 1, 44100, pcm16, 6);
    mixed.AddOggVorbis(1, 22050, 600, EncodeOggVorbis(sine.data(), 600, 1, 22050, 0.0f));
    bool ok = SoundBankFuzz::WriteSeed(folder, "seed-pcm-formats", pcm.Write());
    ok = SoundBankFuzz::WriteSeed(folder, "seed-vorbis", vorbis.Write()) && ok;
    ok = SoundBankFuzz::WriteSeed(folder, "seed-pcm-and-vorbis", mixed.Write()) && ok;
    return ok ? 0 : 1;
}
#endif
