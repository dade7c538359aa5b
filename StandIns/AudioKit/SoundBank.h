#pragma once
// The sound bank: the container a clip's resource region holds (suggested type kSoundTypeBank). Layout,
// little-endian: a 16-byte header {magic "QSB1", version, sub-sound count, 0}, then one 32-byte entry per
// sub-sound {format, channels, rate, length in samples, loop start, loop end (inclusive; equal to the
// start for no loop points), payload offset, payload size}, then the payloads: PCM frames of the entry's
// format, or one Ogg Vorbis stream each. Offsets are from the bank's start.
#include "StandIns/AudioKit/AudioKit.h"

#include <vector>

namespace AudioKit
{
struct ByteSource;

constexpr char kSoundBankMagic[4] = {'Q', 'S', 'B', '1'};
constexpr uint32_t kSoundBankVersion = 1;
constexpr uint32_t kSoundBankHeaderSize = 16;
constexpr uint32_t kSoundBankEntrySize = 32;

struct SoundBankEntry
{
    uint32_t format = 0; // kSoundFormatPCM8/16/24/Float or kSoundFormatOggVorbis
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint32_t lengthSamples = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint32_t payloadOffset = 0;
    uint32_t payloadSize = 0;
};

// Reads and checks the table against the region: kResultFileBad for a truncated header, a count, an
// offset or a size past the region or a PCM payload of the wrong size; kResultFormat for another
// magic, version, format, channel count or rate. Nothing outside the region is read.
Result ReadSoundBankTable(ByteSource& bytes, std::vector<SoundBankEntry>& entries);

// Writes banks (tests, tools).
class SoundBankWriter
{
public:
    // PCM frames of `format`, interleaved; loopEnd 0 keeps the whole sound as its loop.
    void AddPCM(int32_t format, uint32_t channels, uint32_t rate, const void* frames, uint32_t frameCount,
                uint32_t loopStart = 0, uint32_t loopEnd = 0);
    // One Ogg Vorbis stream of lengthSamples frames.
    void AddOggVorbis(uint32_t channels, uint32_t rate, uint32_t lengthSamples, const std::vector<uint8_t>& stream);
    std::vector<uint8_t> Write() const;

private:
    struct Item
    {
        SoundBankEntry entry;
        std::vector<uint8_t> payload;
    };
    std::vector<Item> m_Items;
};

// Encodes float frames (interleaved) as one Ogg Vorbis stream with vorbisenc's quality mode (-0.1 .. 1).
// Empty on failure.
std::vector<uint8_t> EncodeOggVorbis(const float* frames, uint32_t frameCount, uint32_t channels, uint32_t rate,
                                     float quality = 0.6f);
} // namespace AudioKit
