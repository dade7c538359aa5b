#pragma once
// The one container the media-framework stand-in plays (our own, in place of every codec): a
// header, uncompressed BGRA frames at a fixed rate, then optional tracks of interleaved 32-bit
// float PCM. All numbers little-endian.
//
//   offset size
//   0      4    magic "QVC1"
//   4      4    width in pixels (1 to 8192)
//   8      4    height in pixels (1 to 8192)
//   12     4    timescale, units per second (1 to 1000000000)
//   16     4    frame duration in timescale units (1 or more)
//   20     4    frame count
//   24     4    flags: bit 0 the frames carry alpha
//   28     8    estimated data rate in bytes per second (0: the frame bytes times the frame rate)
//   36     4    audio track count (0 to 8)
//   40     16   per audio track: channels (1 to 8), sample rate (1 to 384000), sample frames,
//               flags (bit 0 playable) and a three-letter language code with a terminating 0
//   then   frame count × width × height × 4 bytes of frames, rows top to bottom
//   then   per audio track, sample frames × channels floats
//
// Parse checks every field and that the data is all there; a container holds at most 2 GiB of
// frames. Pure functions, any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MediaContainerAudioTrack
{
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t frames = 0;
    bool playable = true;
    std::string language;
    size_t dataOffset = 0; // of the first float in the container
};

struct MediaContainerInfo
{
    static constexpr uint32_t kMaxDimension = 8192;
    static constexpr uint32_t kMaxAudioTracks = 8;
    static constexpr uint32_t kMaxChannels = 8;
    static constexpr uint32_t kMaxSampleRate = 384000;
    static constexpr uint64_t kMaxFrameBytes = 1ull << 31;
    static constexpr size_t kFixedHeaderSize = 40;
    static constexpr size_t kAudioTrackHeaderSize = 16;

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t timescale = 0;
    uint32_t frameDuration = 0;
    uint32_t frameCount = 0;
    bool hasAlpha = false;
    uint64_t dataRate = 0;
    size_t frameDataOffset = 0;
    std::vector<MediaContainerAudioTrack> audioTracks;

    size_t FrameBytes() const { return static_cast<size_t>(width) * height * 4; }
    double FrameRate() const { return static_cast<double>(timescale) / frameDuration; }
    double DurationSeconds() const { return static_cast<double>(frameCount) * frameDuration / timescale; }
};

// True and the info filled for a complete, valid container; false (info unspecified) otherwise.
bool ParseMediaContainer(const uint8_t* data, size_t size, MediaContainerInfo& info);
