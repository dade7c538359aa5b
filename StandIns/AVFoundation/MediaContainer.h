#pragma once
// The one container the media-framework stand-in plays, in place of every codec: a header,
// uncompressed BGRA frames at a fixed rate, then optional tracks of interleaved 32-bit float PCM
// (layout in StandIns/AVFoundation/README.md). Parse checks every field and that the data is all
// there. Pure functions, any thread.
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
