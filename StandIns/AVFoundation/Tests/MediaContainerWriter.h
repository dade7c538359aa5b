#pragma once
// The tests' writer of the media-framework stand-in's container (format in
// StandIns/AVFoundation/MediaContainer.h): frames filled with a pattern each test can recompute,
// audio tracks with the samples given.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace MediaContainerTests
{
struct TestAudioTrack
{
    uint32_t channels = 2;
    uint32_t sampleRate = 48000;
    bool playable = true;
    std::string language = "eng";
    std::vector<float> samples; // frames × channels, interleaved
};

struct TestVideo
{
    uint32_t width = 8;
    uint32_t height = 4;
    uint32_t timescale = 600;
    uint32_t frameDuration = 20; // 30 frames a second
    uint32_t frameCount = 6;
    bool hasAlpha = false;
    uint64_t dataRate = 0;
    std::vector<TestAudioTrack> audio;
};

// The byte of a frame at an offset within it: every frame differs from its neighbours.
inline uint8_t FrameByte(uint32_t frame, size_t offset)
{
    return static_cast<uint8_t>(frame * 37u + static_cast<uint32_t>(offset) * 11u + 5u);
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline std::vector<uint8_t> WriteMediaContainer(const TestVideo& video)
{
    std::vector<uint8_t> out{'Q', 'V', 'C', '1'};
    PutU32(out, video.width);
    PutU32(out, video.height);
    PutU32(out, video.timescale);
    PutU32(out, video.frameDuration);
    PutU32(out, video.frameCount);
    PutU32(out, video.hasAlpha ? 1u : 0u);
    PutU32(out, static_cast<uint32_t>(video.dataRate));
    PutU32(out, static_cast<uint32_t>(video.dataRate >> 32));
    PutU32(out, static_cast<uint32_t>(video.audio.size()));
    for (const TestAudioTrack& track : video.audio)
    {
        PutU32(out, track.channels);
        PutU32(out, track.sampleRate);
        PutU32(out, static_cast<uint32_t>(track.samples.size() / track.channels));
        out.push_back(track.playable ? 1 : 0);
        char code[3] = {0, 0, 0};
        std::memcpy(code, track.language.data(), std::min<size_t>(track.language.size(), 3));
        out.insert(out.end(), code, code + 3);
    }
    const size_t frameBytes = static_cast<size_t>(video.width) * video.height * 4;
    for (uint32_t f = 0; f < video.frameCount; ++f)
        for (size_t i = 0; i < frameBytes; ++i)
            out.push_back(FrameByte(f, i));
    for (const TestAudioTrack& track : video.audio)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(track.samples.data());
        out.insert(out.end(), bytes, bytes + track.samples.size() * sizeof(float));
    }
    return out;
}

// Writes bytes to a file, after `before` filler bytes and followed by `after` more.
inline bool WriteFileWithPadding(const std::string& path, const std::vector<uint8_t>& bytes, size_t before = 0,
                                 size_t after = 0)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::vector<uint8_t> filler(std::max(before, after), 0xEE);
    // An empty vector's data() may be null, which fwrite must not be given even for no bytes.
    const auto put = [file](const std::vector<uint8_t>& from, size_t count) {
        return count == 0 || std::fwrite(from.data(), 1, count, file) == count;
    };
    bool ok = put(filler, before) && put(bytes, bytes.size()) && put(filler, after);
    return std::fclose(file) == 0 && ok;
}
// A file of the temporary folder, removed when it goes.
class TempMediaFile
{
public:
    TempMediaFile(const std::string& path, const std::vector<uint8_t>& bytes, size_t before = 0, size_t after = 0)
        : m_Path(path), m_Written(WriteFileWithPadding(path, bytes, before, after))
    {
    }
    ~TempMediaFile() { std::remove(m_Path.c_str()); }
    TempMediaFile(const TempMediaFile&) = delete;
    TempMediaFile& operator=(const TempMediaFile&) = delete;
    const std::string& Path() const { return m_Path; }
    bool IsWritten() const { return m_Written; }

private:
    std::string m_Path;
    bool m_Written;
};
} // namespace MediaContainerTests
