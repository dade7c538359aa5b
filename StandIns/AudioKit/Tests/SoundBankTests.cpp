// The sound bank: what the writer writes the reader opens as sub-sounds (PCM and Ogg Vorbis, loop
// points from the table, from memory and from a region of a file); bad tables give an error and no
// sound, and nothing outside the region is read.
#include "StandIns/AudioKit/Tests/AudioKitTestSupport.h"

#include "StandIns/AudioKit/SoundBank.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace AudioKitTests
{
using namespace AudioKit;

namespace
{
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> TwoEntryBank()
{
    SoundBankWriter writer;
    const std::vector<int16_t> pcm = {1000, -2000, 3000, -4000, 5000, -6000, 7000, -8000};
    writer.AddPCM(kSoundFormatPCM16, 1, 22050, pcm.data(), static_cast<uint32_t>(pcm.size()), 2, 5);
    std::vector<float> sine(3000);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.25f * static_cast<float>(std::sin(i * 0.05));
    writer.AddOggVorbis(1, 44100, 3000, EncodeOggVorbis(sine.data(), 3000, 1, 44100));
    return writer.Write();
}
} // namespace

class SoundBank : public KitFixture
{
protected:
    Result Open(const std::vector<uint8_t>& bytes, uint32_t mode, Sound** sound)
    {
        CreateSoundExInfo info;
        info.cbsize = sizeof(info);
        info.length = static_cast<uint32_t>(bytes.size());
        info.suggestedsoundtype = kSoundTypeBank;
        return m_System->createSound(reinterpret_cast<const char*>(bytes.data()), mode | kModeOpenMemoryPoint, &info, sound);
    }
};

TEST_F(SoundBank, ReaderOpensWhatTheWriterWroteAsSubSounds)
{
    Start(64);
    const std::vector<uint8_t> bytes = TwoEntryBank();
    for (uint32_t mode : {kModeCreateSample, kModeCreateCompressedSample, kModeCreateStream})
    {
        SCOPED_TRACE(mode);
        Sound* bank = nullptr;
        ASSERT_EQ(kResultOk, Open(bytes, mode, &bank));
        int32_t count = 0, type = 0;
        ASSERT_EQ(kResultOk, bank->getNumSubSounds(&count));
        ASSERT_EQ(2, count);
        ASSERT_EQ(kResultOk, bank->getFormat(&type, nullptr, nullptr, nullptr));
        EXPECT_EQ(kSoundTypeBank, type);
        Channel* channel = nullptr;
        EXPECT_EQ(kResultSubsounds, m_System->playSound(kChannelFree, bank, true, &channel));
        Sound* pcm = nullptr;
        Sound* ogg = nullptr;
        ASSERT_EQ(kResultOk, bank->getSubSound(0, &pcm));
        ASSERT_EQ(kResultOk, bank->getSubSound(1, &ogg));
        EXPECT_EQ(kResultInvalidParam, bank->getSubSound(2, &ogg));
        EXPECT_EQ(kResultInvalidParam, bank->getSubSound(-1, &ogg));
        ASSERT_EQ(kResultOk, bank->getSubSound(1, &ogg));
        int32_t format = 0;
        uint32_t length = 0, loopStart = 0, loopEnd = 0;
        float frequency = 0;
        ASSERT_EQ(kResultOk, pcm->getFormat(nullptr, &format, nullptr, nullptr));
        EXPECT_EQ(kSoundFormatPCM16, format);
        ASSERT_EQ(kResultOk, pcm->getLength(&length, kTimeUnitPCM));
        EXPECT_EQ(8u, length);
        ASSERT_EQ(kResultOk, pcm->getLoopPoints(&loopStart, kTimeUnitPCM, &loopEnd, kTimeUnitPCM));
        EXPECT_EQ(2u, loopStart);
        EXPECT_EQ(5u, loopEnd);
        ASSERT_EQ(kResultOk, pcm->getDefaults(&frequency, nullptr, nullptr, nullptr));
        EXPECT_EQ(22050.0f, frequency);
        ASSERT_EQ(kResultOk, ogg->getLength(&length, kTimeUnitPCM));
        EXPECT_EQ(3000u, length);
        ASSERT_EQ(kResultOk, ogg->getDefaults(&frequency, nullptr, nullptr, nullptr));
        EXPECT_EQ(44100.0f, frequency);
        channel = Play(pcm);
        ASSERT_EQ(kResultOk, channel->setFrequency(48000.0f));
        ASSERT_EQ(kResultOk, channel->setPaused(false));
        m_Capture.samples.clear();
        ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
        float left = 0, right = 0;
        PanGains(0.0f, &left, &right);
        const std::vector<float> mixed = Left();
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(static_cast<float>(i % 2 == 0 ? 1000 * (i + 1) : -1000.0f * (i + 1)) / 32768.0f * left, mixed[i]) << i;
        Channel* second = Play(ogg);
        ASSERT_EQ(kResultOk, second->setPaused(false));
        ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
        ASSERT_EQ(kResultOk, bank->release());
    }
}

TEST_F(SoundBank, BankInARegionOfAFileReadsOnlyThatRegion)
{
    Start(64);
    const std::vector<uint8_t> bank = TwoEntryBank();
    std::vector<uint8_t> file(100, 0xee);
    file.insert(file.end(), bank.begin(), bank.end());
    file.insert(file.end(), 100, 0xee);
    const std::string path = testing::TempDir() + "audiokit-bank.bin";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    CreateSoundExInfo info;
    info.cbsize = sizeof(info);
    info.fileoffset = 100;
    info.length = static_cast<uint32_t>(bank.size());
    info.suggestedsoundtype = kSoundTypeBank;
    Sound* sound = nullptr;
    ASSERT_EQ(kResultOk, m_System->createSound(path.c_str(), kModeCreateStream, &info, &sound));
    int32_t count = 0;
    ASSERT_EQ(kResultOk, sound->getNumSubSounds(&count));
    EXPECT_EQ(2, count);
    ASSERT_EQ(kResultOk, sound->release());
    // A region one byte short cuts the last payload: the table no longer fits it.
    info.length -= 1;
    EXPECT_EQ(kResultFileBad, m_System->createSound(path.c_str(), kModeCreateStream, &info, &sound));
    EXPECT_EQ(nullptr, sound);
    info.length = static_cast<uint32_t>(file.size());
    EXPECT_EQ(kResultFileBad, m_System->createSound(path.c_str(), kModeCreateSample, &info, &sound));
    std::remove(path.c_str());
}

TEST_F(SoundBank, BadTablesGiveAnErrorAndNoSound)
{
    Start(64);
    const std::vector<uint8_t> good = TwoEntryBank();
    struct Row
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        Result result;
    };
    const Row rows[] = {
        {"truncated header", [](std::vector<uint8_t>& b) { b.resize(12); }, kResultFileBad},
        {"other magic", [](std::vector<uint8_t>& b) { b[3] = '2'; }, kResultFormat},
        {"newer version", [](std::vector<uint8_t>& b) { Put32(b, 4, 2); }, kResultFormat},
        {"no sub-sounds", [](std::vector<uint8_t>& b) { Put32(b, 8, 0); }, kResultFileBad},
        {"count past the region", [](std::vector<uint8_t>& b) { Put32(b, 8, 0x10000000); }, kResultFileBad},
        {"count one past the table", [](std::vector<uint8_t>& b) { Put32(b, 8, 3); }, kResultFileBad},
        {"unknown format", [](std::vector<uint8_t>& b) { Put32(b, 16, 7); }, kResultFormat},
        {"no channels", [](std::vector<uint8_t>& b) { Put32(b, 20, 0); }, kResultFormat},
        {"rate zero", [](std::vector<uint8_t>& b) { Put32(b, 24, 0); }, kResultFormat},
        {"offset past the region", [](std::vector<uint8_t>& b) { Put32(b, 16 + 24, 0xfffffff0); }, kResultFileBad},
        {"size past the region", [](std::vector<uint8_t>& b) { Put32(b, 16 + 28, 0xffffffff); }, kResultFileBad},
        {"offset inside the table", [](std::vector<uint8_t>& b) { Put32(b, 16 + 24, 20); }, kResultFileBad},
        {"PCM size not its length", [](std::vector<uint8_t>& b) { Put32(b, 16 + 12, 9); }, kResultFileBad},
        {"loop end past the length", [](std::vector<uint8_t>& b) { Put32(b, 16 + 20, 8); }, kResultFileBad},
        {"Vorbis payload garbage", [](std::vector<uint8_t>& b) { std::memset(b.data() + 16 + 64 + 16, 0x55, 64); }, kResultFileBad},
        {"Vorbis payload cut short", [](std::vector<uint8_t>& b) { Put32(b, 32 + 28 + 16, 20); }, kResultFileBad},
    };
    for (const Row& row : rows)
    {
        for (uint32_t mode : {kModeCreateSample, kModeCreateCompressedSample, kModeCreateStream})
        {
            SCOPED_TRACE(std::string(row.what) + " mode " + std::to_string(mode));
            std::vector<uint8_t> bytes = good;
            row.damage(bytes);
            // The damaged bank in a buffer of exactly its size: a read past it is an error ASan reports.
            std::vector<uint8_t> exact(bytes);
            Sound* sound = reinterpret_cast<Sound*>(1);
            EXPECT_EQ(row.result, Open(exact, mode, &sound));
            EXPECT_EQ(nullptr, sound);
            // Non-blocking, the same failure shows as the error open state.
            ASSERT_EQ(kResultOk, Open(exact, mode | kModeNonBlocking, &sound));
            EXPECT_EQ(kOpenStateError, WaitForOpen(sound));
            Channel* channel = nullptr;
            EXPECT_NE(kResultOk, m_System->playSound(kChannelFree, sound, false, &channel));
            ASSERT_EQ(kResultOk, sound->release());
        }
    }
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    for (float sample : m_Capture.samples)
        ASSERT_EQ(0.0f, sample);
}
} // namespace AudioKitTests
