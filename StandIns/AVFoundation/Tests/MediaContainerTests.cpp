// The container reader: what the writer writes reads back field for field, and every damaged
// header or short body is refused.
#include "StandIns/AVFoundation/MediaContainer.h"
#include "StandIns/AVFoundation/Tests/MediaContainerWriter.h"

#include <gtest/gtest.h>

namespace MediaContainerTests
{
// Builds containers with the writer and gives their bytes to the parser. This one, with two
// channels and four samples, so two audio frames, is the base for the round trip and for the
// damage cases, which overwrite one header field in a copy or cut the size short. The duration
// test builds its own tiny videos, so that the time limit alone decides.
TestVideo VideoWithAudio()
{
    TestVideo video;
    video.hasAlpha = true;
    TestAudioTrack track;
    track.channels = 2;
    track.sampleRate = 8000;
    track.language = "fra";
    track.samples = {0.5f, -0.5f, 0.25f, -0.25f};
    video.audio.push_back(track);
    return video;
}

TEST(MediaContainer, ReadsBackWhatTheWriterWroteWhenComplete)
{
    const std::vector<uint8_t> bytes = WriteMediaContainer(VideoWithAudio());
    MediaContainerInfo info;
    ASSERT_TRUE(ParseMediaContainer(bytes.data(), bytes.size(), info));
    EXPECT_EQ(info.width, 8u);
    EXPECT_EQ(info.height, 4u);
    EXPECT_EQ(info.frameCount, 6u);
    EXPECT_TRUE(info.hasAlpha);
    EXPECT_DOUBLE_EQ(info.FrameRate(), 30.0);
    EXPECT_DOUBLE_EQ(info.DurationSeconds(), 0.2);
    // The video leaves dataRate at 0, so the parser has to work it out: 3840 bytes a second.
    EXPECT_EQ(info.dataRate, 8u * 4u * 4u * 30u) << "an unset rate is the frame bytes times the frame rate";
    ASSERT_EQ(info.audioTracks.size(), 1u);
    EXPECT_EQ(info.audioTracks[0].frames, 2u);
    EXPECT_EQ(info.audioTracks[0].language, "fra");
    // Byte 3 of the last frame, 128 * 5 + 3 past the frame data's start: 5 * 37 + 3 * 11 + 5 =
    // 223.
    EXPECT_EQ(bytes[info.frameDataOffset + info.FrameBytes() * 5 + 3], FrameByte(5, 3));
    float last = 0;
    std::memcpy(&last, bytes.data() + info.audioTracks[0].dataOffset + 3 * sizeof(float), sizeof(float));
    EXPECT_EQ(last, -0.25f);
}

TEST(MediaContainer, RefusesDamagedHeadersAndShortDataWhenParsing)
{
    const std::vector<uint8_t> good = WriteMediaContainer(VideoWithAudio());
    struct Case
    {
        const char* name;
        size_t offset;
        uint32_t value;
    };
    // Offsets follow the writer: 40 bytes of fixed header, then the track's channels at 40, rate
    // at 44 and frames at 48. Seven video frames need 128 bytes more than six, but 16 audio bytes
    // follow; three audio frames need 24 of those 16.
    const Case cases[] = {{"magic", 0, 0x31435651u ^ 1u},   {"width 0", 4, 0},          {"width too wide", 4, 8193},
                          {"height 0", 8, 0},               {"timescale 0", 12, 0},     {"frame duration 0", 16, 0},
                          {"frames past the data", 20, 7},  {"nine audio tracks", 36, 9}, {"channels 0", 40, 0},
                          {"nine channels", 40, 9},          {"sample rate 0", 44, 0},   {"samples past the data", 48, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so one damaged field at a time causes the refusal.
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[c.offset + static_cast<size_t>(i)] = static_cast<uint8_t>(c.value >> (8 * i));
        MediaContainerInfo info;
        EXPECT_FALSE(ParseMediaContainer(bytes.data(), bytes.size(), info));
    }
    MediaContainerInfo info;
    // 39 is one byte short of the fixed header, and the last size cuts one byte off the final
    // sample.
    for (size_t size : {size_t(0), size_t(39), good.size() - 1})
    {
        SCOPED_TRACE(size);
        EXPECT_FALSE(ParseMediaContainer(good.data(), size, info));
    }
    EXPECT_FALSE(ParseMediaContainer(nullptr, 100, info));
}

TEST(MediaContainer, RefusesADurationWhoseNanosecondsPassASigned64BitCount)
{
    // Frame times are nanoseconds in a signed 64-bit count: 9223372036.854775807 seconds at most.
    struct Case
    {
        const char* name;
        uint32_t timescale;
        uint32_t frameDuration;
        uint32_t frameCount;
        bool parses;
    };
    // Seconds are frameDuration * frameCount / timescale: 3074457345 * 3 = 9223372035 fits, and
    // one tick more per frame gives 9223372038, which does not. These products pass 32 bits, so
    // the parser must multiply in a wider type.
    const Case cases[] = {{"9e9 seconds", 1, 3000000000u, 3, true},
                          {"9223372035 seconds, just below", 1, 3074457345u, 3, true},
                          {"9223372038 seconds, just above", 1, 3074457346u, 3, false},
                          {"1.07e10 seconds", 4, 4294967295u, 10, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestVideo video;
        // One pixel is 4 bytes a frame, so even the ten-frame case has a body of 40 bytes.
        video.width = 1;
        video.height = 1;
        video.timescale = c.timescale;
        video.frameDuration = c.frameDuration;
        video.frameCount = c.frameCount;
        const std::vector<uint8_t> bytes = WriteMediaContainer(video);
        MediaContainerInfo info;
        EXPECT_EQ(ParseMediaContainer(bytes.data(), bytes.size(), info), c.parses);
    }
}
} // namespace MediaContainerTests
