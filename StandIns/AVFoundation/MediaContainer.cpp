/*
 * Reads a container front to back: fixed header, audio track headers, frame data, then each
 * track's samples in header order. One running offset moves through the data, and every block is
 * checked against the bytes left before the offset passes it. The info ends up holding offsets
 * into the caller's data, not copies of frames or samples.
 */
#include "StandIns/AVFoundation/MediaContainer.h"

#include <cstdint>
#include <cstring>

namespace MediaContainerReader
{
// Assembles little-endian bytes one at a time, so neither the host's byte order nor the pointer's
// alignment matters: 10 27 00 00 (hex) reads as 10000.
uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint64_t U64(const uint8_t* p)
{
    return static_cast<uint64_t>(U32(p)) | static_cast<uint64_t>(U32(p + 4)) << 32;
}
} // namespace MediaContainerReader

bool ParseMediaContainer(const uint8_t* data, size_t size, MediaContainerInfo& info)
{
    using namespace MediaContainerReader;
    info = MediaContainerInfo();
    if (data == nullptr || size < MediaContainerInfo::kFixedHeaderSize || std::memcmp(data, "QVC1", 4) != 0)
        return false;
    info.width = U32(data + 4);
    info.height = U32(data + 8);
    info.timescale = U32(data + 12);
    info.frameDuration = U32(data + 16);
    info.frameCount = U32(data + 20);
    const uint32_t flags = U32(data + 24);
    info.hasAlpha = (flags & 1u) != 0;
    info.dataRate = U64(data + 28);
    const uint32_t trackCount = U32(data + 36);
    if (info.width == 0 || info.width > MediaContainerInfo::kMaxDimension || info.height == 0 ||
        info.height > MediaContainerInfo::kMaxDimension || info.timescale == 0 || info.timescale > 1000000000u ||
        info.frameDuration == 0 || trackCount > MediaContainerInfo::kMaxAudioTracks)
        return false;
    // Frame times are kept in nanoseconds (a signed 64-bit count, about 292 years): a longer
    // container's last frames would have no time.
    const unsigned __int128 nanoseconds =
        static_cast<unsigned __int128>(static_cast<uint64_t>(info.frameCount) * info.frameDuration) * 1000000000u /
        info.timescale;
    if (nanoseconds > static_cast<unsigned __int128>(INT64_MAX))
        return false;
    size_t offset = MediaContainerInfo::kFixedHeaderSize;
    // The offset never exceeds the size here, so the subtraction can't wrap; the checks below keep
    // the same form for that reason.
    if (size - offset < static_cast<size_t>(trackCount) * MediaContainerInfo::kAudioTrackHeaderSize)
        return false;
    for (uint32_t i = 0; i < trackCount; ++i, offset += MediaContainerInfo::kAudioTrackHeaderSize)
    {
        MediaContainerAudioTrack track;
        track.channels = U32(data + offset);
        track.sampleRate = U32(data + offset + 4);
        track.frames = U32(data + offset + 8);
        const uint8_t trackFlags = data[offset + 12];
        track.playable = (trackFlags & 1u) != 0;
        if (track.channels == 0 || track.channels > MediaContainerInfo::kMaxChannels || track.sampleRate == 0 ||
            track.sampleRate > MediaContainerInfo::kMaxSampleRate)
            return false;
        const char* code = reinterpret_cast<const char*>(data + offset + 13);
        // The code takes the last three bytes of the 16-byte track header; a shorter one ends at
        // its first zero byte.
        track.language.assign(code, strnlen(code, 3));
        info.audioTracks.push_back(track);
    }
    // Can't overflow: a frame is at most 8192 * 8192 * 4 = 2^28 bytes and the count is below 2^32.
    const uint64_t frameBytes = static_cast<uint64_t>(info.FrameBytes()) * info.frameCount;
    if (frameBytes > MediaContainerInfo::kMaxFrameBytes || size - offset < frameBytes)
        return false;
    info.frameDataOffset = offset;
    offset += static_cast<size_t>(frameBytes);
    for (MediaContainerAudioTrack& track : info.audioTracks)
    {
        const uint64_t bytes = static_cast<uint64_t>(track.frames) * track.channels * sizeof(float);
        if (size - offset < bytes)
            return false;
        track.dataOffset = offset;
        offset += static_cast<size_t>(bytes);
    }
    // A header rate of zero is replaced by the uncompressed video rate in bytes per second: 4 x 2
    // pixels at 30 frames a second give 32 * 30 = 960.
    if (info.dataRate == 0)
        info.dataRate = static_cast<uint64_t>(static_cast<double>(info.FrameBytes()) * info.FrameRate());
    return true;
}
