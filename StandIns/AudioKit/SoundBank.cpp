// The sound bank's checked table reader, its writer and the Ogg Vorbis encoder.
#include "StandIns/AudioKit/SoundBank.h"
#include "StandIns/AudioKit/AudioKitInternal.h"

#include <vorbis/vorbisenc.h>

#include <cstring>
#include <ctime>

namespace AudioKit
{
namespace
{
// Puts the number together from bytes, lowest first, so neither the host's byte order nor
// alignment matters: 2A 01 00 00 gives 298. The casts come before the shifts because a byte would
// otherwise shift as a signed int.
uint32_t Read32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}
// The inverse of Read32: 298 is appended as 2A 01 00 00.
void Write32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// The formats a bank may hold. PCM32 is not among them, so an entry with it is refused.
bool KnownFormat(uint32_t format)
{
    return format == kSoundFormatPCM8 || format == kSoundFormatPCM16 || format == kSoundFormatPCM24 ||
           format == kSoundFormatPCMFloat || format == kSoundFormatOggVorbis;
}
} // namespace

// Values the kit does not take answer kResultFormat; sizes and ranges that do not fit the file
// answer kResultFileBad. After a failure part way through, entries still holds those read before
// it, so use it only on kResultOk.
Result ReadSoundBankTable(ByteSource& bytes, std::vector<SoundBankEntry>& entries)
{
    entries.clear();
    uint8_t header[kSoundBankHeaderSize];
    if (bytes.size < kSoundBankHeaderSize || bytes.ReadAt(0, header, kSoundBankHeaderSize) != kSoundBankHeaderSize)
        return kResultFileBad;
    if (std::memcmp(header, kSoundBankMagic, 4) != 0 || Read32(header + 4) != kSoundBankVersion)
        return kResultFormat;
    const uint64_t count = Read32(header + 8);
    // Worked out in 64 bits, since 0x08000000 entries of 32 bytes would wrap to 0 in 32 bits.
    // Checking the end against the file's size before allocating keeps a false count from asking
    // for a huge table.
    const uint64_t tableEnd = kSoundBankHeaderSize + count * kSoundBankEntrySize;
    if (count == 0 || tableEnd > bytes.size)
        return kResultFileBad;
    std::vector<uint8_t> table(static_cast<size_t>(count * kSoundBankEntrySize));
    if (bytes.ReadAt(kSoundBankHeaderSize, table.data(), static_cast<uint32_t>(table.size())) != table.size())
        return kResultFileBad;
    entries.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
    {
        const uint8_t* at = table.data() + i * kSoundBankEntrySize;
        SoundBankEntry e;
        e.format = Read32(at);
        e.channels = Read32(at + 4);
        e.rate = Read32(at + 8);
        e.lengthSamples = Read32(at + 12);
        e.loopStart = Read32(at + 16);
        e.loopEnd = Read32(at + 20);
        e.payloadOffset = Read32(at + 24);
        e.payloadSize = Read32(at + 28);
        if (!KnownFormat(e.format) || e.channels < 1 || e.channels > 8 || e.rate < 1 || e.rate > 384000)
            return kResultFormat;
        // A payload must lie wholly behind the table and inside the file. The loop end is the last
        // frame of the loop, not one past it: 1000 frames allow at most 999. A length of 0 skips
        // that test.
        if (e.payloadOffset < tableEnd || static_cast<uint64_t>(e.payloadOffset) + e.payloadSize > bytes.size ||
            e.payloadSize == 0 || e.loopStart > e.loopEnd || (e.lengthSamples > 0 && e.loopEnd >= e.lengthSamples))
            return kResultFileBad;
        // PCM sizes must match exactly: 1000 frames of 16-bit stereo need 4000 bytes. As an empty
        // payload was refused above, a length of 0 can pass only for Ogg Vorbis.
        if (e.format != kSoundFormatOggVorbis &&
            static_cast<uint64_t>(e.lengthSamples) * e.channels * static_cast<uint64_t>(BytesPerSample(static_cast<int32_t>(e.format))) !=
                e.payloadSize)
            return kResultFileBad;
        entries.push_back(e);
    }
    return kResultOk;
}

// Copies the frames, so the caller may free them afterwards. Nothing is checked here: a loop end
// at or past frameCount, or no frames at all, gives a bank that ReadSoundBankTable refuses. The
// payload's offset is left to Write.
void SoundBankWriter::AddPCM(int32_t format, uint32_t channels, uint32_t rate, const void* frames, uint32_t frameCount,
                             uint32_t loopStart, uint32_t loopEnd)
{
    Item item;
    item.entry.format = static_cast<uint32_t>(format);
    item.entry.channels = channels;
    item.entry.rate = rate;
    item.entry.lengthSamples = frameCount;
    item.entry.loopStart = loopStart;
    item.entry.loopEnd = loopEnd;
    const size_t size = static_cast<size_t>(frameCount) * channels * static_cast<size_t>(BytesPerSample(format));
    item.payload.assign(static_cast<const uint8_t*>(frames), static_cast<const uint8_t*>(frames) + size);
    m_Items.push_back(std::move(item));
}

// The length is taken from the caller and not read from the stream, and the loop fields keep their
// defaults.
void SoundBankWriter::AddOggVorbis(uint32_t channels, uint32_t rate, uint32_t lengthSamples, const std::vector<uint8_t>& stream)
{
    Item item;
    item.entry.format = kSoundFormatOggVorbis;
    item.entry.channels = channels;
    item.entry.rate = rate;
    item.entry.lengthSamples = lengthSamples;
    item.payload = stream;
    m_Items.push_back(std::move(item));
}

// Lays out the header, then all table entries, then the payloads back to back in the order they
// were added. A writer without items gives a count of 0, which the reader refuses.
std::vector<uint8_t> SoundBankWriter::Write() const
{
    std::vector<uint8_t> out(kSoundBankMagic, kSoundBankMagic + 4);
    Write32(out, kSoundBankVersion);
    Write32(out, static_cast<uint32_t>(m_Items.size()));
    Write32(out, 0);
    // Offsets count from the start of the bank. With a 16-byte header and two 32-byte entries the
    // first payload lies at 80; if it has 100 bytes, the second lies at 180.
    uint32_t offset = kSoundBankHeaderSize + static_cast<uint32_t>(m_Items.size()) * kSoundBankEntrySize;
    for (const Item& item : m_Items)
    {
        const SoundBankEntry& e = item.entry;
        // The order of these eight values is the file format: ReadSoundBankTable finds them at
        // bytes 0, 4, 8 and so on up to the size at 28.
        for (uint32_t value : {e.format, e.channels, e.rate, e.lengthSamples, e.loopStart, e.loopEnd, offset,
                               static_cast<uint32_t>(item.payload.size())})
            Write32(out, value);
        offset += static_cast<uint32_t>(item.payload.size());
    }
    for (const Item& item : m_Items)
        out.insert(out.end(), item.payload.begin(), item.payload.end());
    return out;
}

// Takes interleaved float frames and returns a complete Ogg stream, or an empty vector when the
// encoder refuses the channels, rate or quality.
std::vector<uint8_t> EncodeOggVorbis(const float* frames, uint32_t frameCount, uint32_t channels, uint32_t rate, float quality)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, static_cast<long>(channels), static_cast<long>(rate), quality) != 0)
    {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x51534231); // a fixed serial number: the same input gives the same bytes
    ogg_page page;
    ogg_packet packet;
    // The page points into memory that the stream reuses, so its bytes are copied out before the
    // next page is asked for.
    auto appendPage = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    {
        ogg_packet header, headerComment, headerCode;
        vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &headerComment);
        ogg_stream_packetin(&stream, &headerCode);
        // Flushing forces the three header packets out even if they do not fill a page, because
        // Ogg Vorbis audio must begin on a fresh page.
        while (ogg_stream_flush(&stream, &page) != 0)
            appendPage();
    }
    uint32_t done = 0;
    bool end = false;
    while (!end)
    {
        // 2500 frames go in as 1024, 1024 and 452. The next round has 0 left, and writing 0 frames
        // tells the encoder that the input has ended. An empty input gets there in the first
        // round.
        const uint32_t chunk = std::min<uint32_t>(1024, frameCount - done);
        if (chunk == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (uint32_t i = 0; i < chunk; ++i)
                for (uint32_t c = 0; c < channels; ++c)
                    buffer[c][i] = frames[(done + i) * channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        // One chunk may complete no block or several, so each stage is drained before more input
        // is given.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    appendPage();
                    if (ogg_page_eos(&page))
                        end = true;
                }
            }
        }
        // Once the input has ended no further round could bring new data, so without an
        // end-of-stream page the rest is flushed and the loop ended here.
        if (chunk == 0 && !end)
        {
            while (ogg_stream_flush(&stream, &page) != 0)
                appendPage();
            end = true;
        }
    }
    // Torn down in reverse order of set-up; info goes last because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
} // namespace AudioKit
