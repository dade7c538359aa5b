// Sounds: opening from memory, from a file through the file callbacks or from a read callback;
// PCM and Ogg Vorbis (vorbisfile) decoded at load, kept compressed or streamed; the sound bank's
// sub-sounds; non-blocking opens on the loader thread; the sound's own calls.
#include "StandIns/AudioKit/AudioKitInternal.h"
#include "StandIns/AudioKit/SoundBank.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace AudioKit
{
namespace
{
// Upper bound that Vorbis streams, user sounds and raw opens are checked against; a count outside
// 1 to 8 fails the open.
constexpr int32_t kMaxChannels = 8;

// Default file callbacks: plain stdio, for a system given none.
Result DefaultOpen(const char* name, int unicode, uint32_t* fileSize, void** handle, void** userData)
{
    // Opened in binary mode so that byte offsets and the measured size match what is on disk.
    FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
        return kResultFileNotFound;
    // The size is found by seeking to the end, so the handle has to be rewound before it is handed
    // out. An ftell failure gives -1, which becomes a size of 0.
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    *fileSize = size < 0 ? 0u : static_cast<uint32_t>(std::min<long>(size, 0xffffffffl));
    *handle = file;
    return kResultOk;
}
Result DefaultClose(void* handle, void* userData)
{
    if (handle == nullptr)
        return kResultInvalidHandle;
    return std::fclose(static_cast<FILE*>(handle)) == 0 ? kResultOk : kResultFileBad;
}
Result DefaultRead(void* handle, void* buffer, uint32_t sizeBytes, uint32_t* bytesRead, void* userData)
{
    if (handle == nullptr)
        return kResultInvalidHandle;
    const size_t got = std::fread(buffer, 1, sizeBytes, static_cast<FILE*>(handle));
    *bytesRead = static_cast<uint32_t>(got);
    // A short read still reports its count in bytesRead. Only a stream error counts as a bad file;
    // otherwise the result is end of file, which ByteSource::ReadAt accepts as a valid partial
    // read.
    if (got < sizeBytes)
        return std::ferror(static_cast<FILE*>(handle)) ? kResultFileBad : kResultFileEOF;
    return kResultOk;
}
Result DefaultSeek(void* handle, uint32_t position, void* userData)
{
    if (handle == nullptr)
        return kResultInvalidHandle;
    return std::fseek(static_cast<FILE*>(handle), static_cast<long>(position), SEEK_SET) == 0 ? kResultOk
                                                                                            : kResultFileCouldNotSeek;
}

// Formats whose samples have a fixed byte width. User and raw opens insist on one of these,
// because their frame size is computed from the format.
bool IsPCMFormat(int32_t format)
{
    return format == kSoundFormatPCM8 || format == kSoundFormatPCM16 || format == kSoundFormatPCM24 ||
           format == kSoundFormatPCM32 || format == kSoundFormatPCMFloat;
}

// vorbisfile over a byte source.
struct VorbisCursor
{
    // Borrowed pointer: VorbisReader holds the shared_ptr that keeps the source alive.
    ByteSource* bytes = nullptr;
    // The position is relative to base and stays within 0 to size, so a Vorbis payload in the
    // middle of a bank looks to the decoder like a file of its own.
    uint64_t base = 0, size = 0, position = 0;
};
size_t VorbisRead(void* destination, size_t size, size_t count, void* source)
{
    VorbisCursor& c = *static_cast<VorbisCursor*>(source);
    // Clamped to the end of the region so that the decoder cannot run on into the next payload.
    // With 100 bytes left, a request for 1 x 8500 reads 100, and the call after that returns 0,
    // which vorbisfile takes as the end.
    const uint64_t wanted = std::min<uint64_t>(static_cast<uint64_t>(size) * count, c.size - c.position);
    // The cap of 1 GiB keeps the count within the 32 bits that ReadAt takes.
    const uint32_t got = c.bytes->ReadAt(c.base + c.position, destination, static_cast<uint32_t>(std::min<uint64_t>(wanted, 1u << 30)));
    c.position += got;
    return size == 0 ? 0 : got / size;
}
int VorbisSeek(void* source, ogg_int64_t offset, int whence)
{
    VorbisCursor& c = *static_cast<VorbisCursor*>(source);
    // SEEK_CUR and SEEK_END are resolved against the region, not the underlying file. Signed
    // arithmetic lets a target before the start show up as negative and be refused.
    int64_t target = whence == SEEK_SET ? offset : (whence == SEEK_CUR ? static_cast<int64_t>(c.position) + offset
                                                                        : static_cast<int64_t>(c.size) + offset);
    // A target equal to size is allowed, since vorbisfile seeks to the end to learn the stream's
    // length. A refused seek leaves the position as it was.
    if (target < 0 || static_cast<uint64_t>(target) > c.size)
        return -1;
    c.position = static_cast<uint64_t>(target);
    return 0;
}
long VorbisTell(void* source)
{
    return static_cast<long>(static_cast<VorbisCursor*>(source)->position);
}

// Decodes one Vorbis region to interleaved float. The OggVorbis_File keeps a pointer to m_Cursor,
// so a reader must stay at the same address once Open has run.
class VorbisReader final : public FrameReader
{
public:
    // ov_clear runs here in the body, while the cursor and the bytes it refers to still exist;
    // members are destroyed afterwards.
    ~VorbisReader() override
    {
        if (m_Open)
            ov_clear(&m_File);
    }
    bool Open(std::shared_ptr<ByteSource> bytes, uint64_t base, uint64_t size)
    {
        m_Bytes = std::move(bytes);
        m_Cursor = VorbisCursor{m_Bytes.get(), base, size, 0};
        // No close callback is given: the file handle belongs to the ByteSource, which other
        // readers and sub-sounds may still be using.
        ov_callbacks callbacks{&VorbisRead, &VorbisSeek, nullptr, &VorbisTell};
        if (ov_open_callbacks(&m_Cursor, &m_File, nullptr, 0, callbacks) != 0)
            return false;
        // Set before the checks below, so that a stream rejected for its channels or rate is still
        // cleared by the destructor. When ov_open_callbacks itself fails, the flag stays false and
        // ov_clear is not called.
        m_Open = true;
        const vorbis_info* info = ov_info(&m_File, -1);
        if (info == nullptr || info->channels < 1 || info->channels > kMaxChannels || info->rate <= 0)
            return false;
        m_Channels = info->channels;
        m_Rate = info->rate;
        // A negative total is an error code from vorbisfile and is recorded as length 0.
        const ogg_int64_t total = ov_pcm_total(&m_File, -1);
        m_Length = total < 0 ? 0 : static_cast<uint64_t>(total);
        return true;
    }
    // Returns the frames actually decoded, which may be fewer than asked for; the rest of the
    // destination is left untouched for the caller to deal with.
    uint32_t Read(float* destination, uint32_t frames) override
    {
        uint32_t done = 0;
        while (done < frames)
        {
            float** pcm = nullptr;
            int section = 0;
            // One call may deliver far fewer frames than requested, as it hands out at most what
            // the current decoded block holds, hence the loop.
            const long got = ov_read_float(&m_File, &pcm, static_cast<int>(frames - done), &section);
            if (got <= 0)
                break; // the end, or a hole the decoder could not mend: silence from here
            // vorbisfile returns one array per channel; the output is interleaved. For stereo,
            // frame 5 goes to destination[10] and destination[11].
            for (long i = 0; i < got; ++i)
                for (int c = 0; c < m_Channels; ++c)
                    destination[(done + i) * m_Channels + c] = pcm[c][i];
            done += static_cast<uint32_t>(got);
        }
        return done;
    }
    bool Seek(uint64_t frame) override { return ov_pcm_seek(&m_File, static_cast<ogg_int64_t>(frame)) == 0; }

    int32_t m_Channels = 0;
    long m_Rate = 0;
    uint64_t m_Length = 0;

private:
    std::shared_ptr<ByteSource> m_Bytes;
    VorbisCursor m_Cursor;
    OggVorbis_File m_File{};
    bool m_Open = false;
};

// Reads uncompressed frames straight from the source and converts them. It copies the sound's
// facts when built, so they must be final by then, and it shares ownership of the bytes.
class RawReader final : public FrameReader
{
public:
    RawReader(Sound* sound) : m_Bytes(sound->m_Bytes), m_Base(sound->m_RegionOffset), m_Size(sound->m_RegionSize),
                              m_Format(sound->m_Format), m_Channels(sound->m_Channels),
                              m_FrameBytes(static_cast<uint32_t>(BytesPerSample(sound->m_Format) * sound->m_Channels)) {}
    uint32_t Read(float* destination, uint32_t frames) override
    {
        // Whole frames left in the region. The min keeps the unsigned subtraction from wrapping
        // when Seek went past the end: with 1000 frames and m_Frame at 1200 this is 1000 - 1000 =
        // 0. The division needs a non-zero frame size, which OpenPCM ensures before it picks the
        // Raw kind.
        const uint64_t available = m_Size / m_FrameBytes - std::min<uint64_t>(m_Frame, m_Size / m_FrameBytes);
        const uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(frames, available));
        m_Buffer.resize(static_cast<size_t>(wanted) * m_FrameBytes);
        // Dividing the byte count drops a partly read last frame, so m_Frame stays on a frame
        // boundary.
        const uint32_t got = m_Bytes->ReadAt(m_Base + m_Frame * m_FrameBytes, m_Buffer.data(), wanted * m_FrameBytes) / m_FrameBytes;
        ConvertPCMToFloat(m_Buffer.data(), m_Format, static_cast<uint64_t>(got) * m_Channels, destination);
        m_Frame += got;
        return got;
    }
    // Accepts any position, since nothing is read here; a position past the end makes the next
    // Read return 0.
    bool Seek(uint64_t frame) override
    {
        m_Frame = frame;
        return true;
    }

private:
    std::shared_ptr<ByteSource> m_Bytes;
    uint64_t m_Base, m_Size;
    int32_t m_Format, m_Channels;
    uint32_t m_FrameBytes;
    uint64_t m_Frame = 0;
    std::vector<uint8_t> m_Buffer;
};

// Pulls frames from the application's read callback. It keeps a plain pointer to the Sound, so the
// sound has to outlive the reader.
class UserReader final : public FrameReader
{
public:
    explicit UserReader(Sound* sound) : m_Sound(sound), m_FrameBytes(static_cast<uint32_t>(BytesPerSample(sound->m_Format) * sound->m_Channels)) {}
    uint32_t Read(float* destination, uint32_t frames) override
    {
        // Zeroed on each call, so bytes the callback leaves unwritten do not carry over from the
        // previous block.
        m_Buffer.assign(static_cast<size_t>(frames) * m_FrameBytes, 0);
        // The callback has no way to report a short count: success stands for all the frames asked
        // for, and any other result yields none.
        if (m_Sound->m_PCMRead(m_Sound, m_Buffer.data(), static_cast<uint32_t>(m_Buffer.size())) != kResultOk)
            return 0;
        ConvertPCMToFloat(m_Buffer.data(), m_Sound->m_Format, static_cast<uint64_t>(frames) * m_Sound->m_Channels, destination);
        return frames;
    }
    bool Seek(uint64_t frame) override
    {
        // A sound without a position callback counts as seekable, and its read callback simply
        // carries on from where it was.
        return m_Sound->m_PCMSetPos == nullptr ||
               m_Sound->m_PCMSetPos(m_Sound, 0, static_cast<uint32_t>(frame), kTimeUnitPCM) == kResultOk;
    }

private:
    Sound* m_Sound;
    uint32_t m_FrameBytes;
    std::vector<uint8_t> m_Buffer;
};

// Fills a Vorbis sound's facts from its stream (and decodes it when it is a sample).
Result OpenVorbis(Sound* sound, bool decode)
{
    VorbisReader reader;
    if (!reader.Open(sound->m_Bytes, sound->m_RegionOffset, sound->m_RegionSize))
        return kResultFormat;
    sound->m_Channels = reader.m_Channels;
    sound->m_DefaultFrequency = static_cast<float>(reader.m_Rate);
    sound->m_Length = reader.m_Length;
    // This describes what the decoder puts out, 32-bit float, not how the data is stored. It holds
    // for sounds kept compressed as well.
    sound->m_Format = kSoundFormatPCMFloat;
    sound->m_Bits = 32;
    sound->m_Type = kSoundTypeOggVorbis;
    if (!decode)
    {
        sound->m_Kind = Sound::Kind::Vorbis;
        return kResultOk;
    }
    // Computed in 64 bits and checked before narrowing. A stereo frame takes 8 bytes, so the limit
    // of 0x7fffffff bytes allows 268435455 frames, about 93 minutes at 48000 Hz.
    const uint64_t bytes = sound->m_Length * static_cast<uint64_t>(sound->m_Channels) * sizeof(float);
    if (bytes > 0x7fffffffull)
        return kResultMemory;
    float* data = static_cast<float*>(KitAlloc(static_cast<uint32_t>(bytes), kMemorySample));
    if (data == nullptr)
        return kResultMemory;
    const uint32_t got = reader.Read(data, static_cast<uint32_t>(sound->m_Length));
    // A stream shorter than its header says keeps what decoded.
    std::fill(data + static_cast<size_t>(got) * sound->m_Channels, data + sound->m_Length * sound->m_Channels, 0.0f);
    // From here the sound owns the buffer, and DestroySound frees it with the same memory
    // category.
    sound->m_Kind = Sound::Kind::Sample;
    sound->m_Sample = data;
    sound->m_SampleBytes = static_cast<uint32_t>(bytes);
    // The sound gives up its share of the bytes. The local reader still holds one, so the source
    // lives at least until the reader has been destroyed.
    sound->m_Bytes.reset();
    return kResultOk;
}

// Needs m_Format, m_Channels and the region to be set beforehand. A stream keeps its bytes for
// RawReader; otherwise the samples are copied in their stored format and converted later.
Result OpenPCM(Sound* sound, bool stream)
{
    // BytesPerSample gives 0 for a format that is not plain PCM, so this one test rejects both an
    // unknown format and a channel count of 0, and guards the division below.
    const uint64_t frameBytes = static_cast<uint64_t>(BytesPerSample(sound->m_Format)) * sound->m_Channels;
    if (frameBytes == 0)
        return kResultFormat;
    // Without a stated length, the region decides it. For 24-bit stereo a frame is 6 bytes, so
    // 6005 bytes make 1000 frames and the last 5 bytes are ignored.
    if (sound->m_Length == 0)
        sound->m_Length = sound->m_RegionSize / frameBytes;
    if (sound->m_Length * frameBytes > sound->m_RegionSize)
        return kResultFileBad;
    sound->m_Bits = BytesPerSample(sound->m_Format) * 8;
    if (stream)
    {
        sound->m_Kind = Sound::Kind::Raw;
        return kResultOk;
    }
    const uint64_t bytes = sound->m_Length * frameBytes;
    if (bytes > 0x7fffffffull)
        return kResultMemory;
    void* data = KitAlloc(static_cast<uint32_t>(bytes), kMemorySample);
    if (data == nullptr)
        return kResultMemory;
    // A short read fails the open here, unlike the Vorbis path, which fills the missing tail with
    // zeros. The buffer is not yet attached to the sound, so it has to be freed by hand.
    if (sound->m_Bytes->ReadAt(sound->m_RegionOffset, data, static_cast<uint32_t>(bytes)) != bytes)
    {
        KitFree(data, kMemorySample);
        return kResultFileBad;
    }
    sound->m_Kind = Sound::Kind::Sample;
    sound->m_Sample = data;
    sound->m_SampleBytes = static_cast<uint32_t>(bytes);
    sound->m_Bytes.reset();
    return kResultOk;
}

// Loops the whole sound. The end point is inclusive: 48000 frames give 0 to 47999. Call it once
// m_Length is final; an empty sound gets 0 to 0.
void SetDefaultLoop(Sound* sound)
{
    sound->m_LoopStart = 0;
    sound->m_LoopEnd = sound->m_Length > 0 ? static_cast<uint32_t>(std::min<uint64_t>(sound->m_Length - 1, 0xffffffffu)) : 0;
}
} // namespace

// Returns 0 for everything that has no fixed sample width, Ogg Vorbis included; callers use that
// as the sign of an unusable format.
int32_t BytesPerSample(int32_t format)
{
    switch (format)
    {
    case kSoundFormatPCM8: return 1;
    case kSoundFormatPCM16: return 2;
    case kSoundFormatPCM24: return 3;
    case kSoundFormatPCM32:
    case kSoundFormatPCMFloat: return 4;
    default: return 0;
    }
}

// Counts samples, not frames, so callers multiply by the channel count. Integer formats are scaled
// by their negative full scale, so the lowest value maps to exactly -1.
void ConvertPCMToFloat(const uint8_t* source, int32_t format, uint64_t samples, float* destination)
{
    for (uint64_t i = 0; i < samples; ++i)
    {
        switch (format)
        {
        // 8-bit samples are unsigned with silence at 128: 0 becomes -1.0, 128 becomes 0.0 and 255
        // becomes about 0.992.
        case kSoundFormatPCM8: destination[i] = (static_cast<int32_t>(source[i]) - 128) * (1.0f / 128.0f); break;
        case kSoundFormatPCM16:
        {
            int16_t v;
            // Copied rather than read through a cast pointer, because the source bytes need not be
            // aligned for the sample type.
            std::memcpy(&v, source + 2 * i, 2);
            destination[i] = v * (1.0f / 32768.0f);
            break;
        }
        case kSoundFormatPCM24:
        {
            const uint8_t* p = source + 3 * i;
            // The three little-endian bytes go into the top of the word so that shifting back down
            // by 8 extends the sign. FF FF FF becomes 0xFFFFFF00 and then -1; without this it
            // would read as 16777215.
            int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                             static_cast<uint32_t>(p[2]) << 24) >> 8;
            destination[i] = static_cast<float>(v) * (1.0f / 8388608.0f);
            break;
        }
        case kSoundFormatPCM32:
        {
            int32_t v;
            std::memcpy(&v, source + 4 * i, 4);
            // Scaled in double, so rounding to float happens once, at the end. The largest
            // positive values round up to exactly 1.0.
            destination[i] = static_cast<float>(static_cast<double>(v) * (1.0 / 2147483648.0));
            break;
        }
        // Float samples pass through as they are, with no clamping to the range -1 to 1.
        default: std::memcpy(destination + i, source + 4 * i, 4); break;
        }
    }
}

// Runs when the last sound or reader sharing the source lets go. A handle is closed only if a
// close callback was supplied; ownedMemory is the copy createSound made, not memory the caller
// asked to have pointed at.
ByteSource::~ByteSource()
{
    if (handle != nullptr && file.close != nullptr)
        file.close(handle, handleUserData);
    KitFree(ownedMemory, kMemoryStreamFile);
}

// The one way to the bytes, for memory and files alike. Offsets count from the start of the
// source's window; the result is the number of bytes delivered, and 0 stands for both the end and
// a failure.
uint32_t ByteSource::ReadAt(uint64_t offset, void* destination, uint32_t count)
{
    if (offset >= size)
        return 0;
    const uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(count, size - offset));
    if (memory != nullptr)
    {
        std::memcpy(destination, memory + offset, wanted);
        return wanted;
    }
    // Seek and read must happen as one step: the sub-sounds of a bank and their readers share one
    // handle, and another thread's seek in between would move the file position. Memory has no
    // position, so it needs no lock.
    std::lock_guard<std::mutex> lock(fileMutex);
    const uint64_t at = fileBase + offset;
    // The seek callback takes a 32-bit position, so an offset beyond that is refused instead of
    // being cut short.
    if (at > 0xffffffffull || file.seek == nullptr || file.seek(handle, static_cast<uint32_t>(at), handleUserData) != kResultOk)
        return 0;
    uint32_t got = 0;
    const Result r = file.read(handle, destination, wanted, &got, handleUserData);
    if (r != kResultOk && r != kResultFileEOF)
        return 0;
    // Limits the count a file callback reports, so that callers never see more than they asked
    // for.
    return std::min(got, wanted);
}

// Makes a new reader with its own position, so one sound can be read from several places at once.
// Decoded samples and containers get null: the first are already in memory, the second have no
// frames of their own.
std::unique_ptr<FrameReader> CreateFrameReader(Sound* sound)
{
    switch (sound->m_Kind)
    {
    case Sound::Kind::Vorbis:
    {
        auto reader = std::make_unique<VorbisReader>();
        // The stream is parsed afresh, and its channel count must match the one recorded at open,
        // since the reader writes that many floats per frame into the caller's buffer.
        if (!reader->Open(sound->m_Bytes, sound->m_RegionOffset, sound->m_RegionSize) || reader->m_Channels != sound->m_Channels)
            return nullptr;
        return reader;
    }
    case Sound::Kind::Raw: return std::make_unique<RawReader>(sound);
    case Sound::Kind::User: return std::make_unique<UserReader>(sound);
    default: return nullptr;
    }
}

// ---- opening ----

Result System::createStream(const char* nameOrData, uint32_t mode, CreateSoundExInfo* exInfo, Sound** sound)
{
    return createSound(nameOrData, mode | kModeCreateStream, exInfo, sound);
}

Result System::createSound(const char* nameOrData, uint32_t mode, CreateSoundExInfo* exInfo, Sound** sound)
{
    if (sound == nullptr)
        return kResultInvalidParam;
    *sound = nullptr;
    SystemImpl& s = *m_Impl;
    if (Result r = CheckInitialized(&s))
        return r;
    // The size field must match exactly, which catches a caller that left it unset or was built
    // against another layout of the structure.
    if (exInfo != nullptr && exInfo->cbsize != static_cast<int32_t>(sizeof(CreateSoundExInfo)))
        return kResultInvalidParam;
    const bool fromMemory = (mode & (kModeOpenMemory | kModeOpenMemoryPoint)) != 0;
    const bool user = (mode & kModeOpenUser) != 0;
    if (!user && nameOrData == nullptr)
        return kResultInvalidParam;
    // A memory block carries no size of its own, so the length has to come from exInfo.
    if (fromMemory && (exInfo == nullptr || exInfo->length == 0))
        return kResultInvalidParam;
    CreateSoundExInfo info;
    if (exInfo != nullptr)
        info = *exInfo;
    info.cbsize = sizeof(CreateSoundExInfo);

    Sound* created = new Sound();
    created->m_System = &s;
    created->m_Mode = mode;
    created->m_UserData = info.userdata;
    {
        // Registered before it is opened, so every failure from here on has to go through
        // DestroySound, which also takes it off the list.
        std::lock_guard<std::mutex> lock(s.soundsMutex);
        s.sounds.push_back(created);
    }
    // Memory not pointed at is copied now, so the caller may free it when this returns.
    std::string name;
    if (!user && !fromMemory)
        name = nameOrData;
    const char* source = nameOrData;
    void* copied = nullptr;
    // With both memory flags set, pointing wins and no copy is made; the caller's block must then
    // stay valid as long as the bytes are in use.
    if ((mode & kModeOpenMemory) != 0 && (mode & kModeOpenMemoryPoint) == 0)
    {
        copied = KitAlloc(info.length, kMemoryStreamFile);
        if (copied == nullptr)
        {
            s.DestroySound(created);
            return kResultMemory;
        }
        std::memcpy(copied, nameOrData, info.length);
        source = static_cast<const char*>(copied);
    }
    if (fromMemory)
    {
        auto bytes = std::make_shared<ByteSource>();
        bytes->memory = reinterpret_cast<const uint8_t*>(source);
        // Hands the copy to the source, whose destructor frees it; null when the caller's memory
        // is used directly.
        bytes->ownedMemory = copied;
        bytes->size = info.length;
        created->m_Bytes = bytes;
    }
    if ((mode & kModeNonBlocking) != 0)
    {
        // The state is set before the sound is queued; the other way round, the loader could
        // finish first and have its result overwritten by Loading. Name and info are stored by
        // value because the caller's arguments may be gone when the loader gets to them.
        created->m_OpenState.store(kOpenStateLoading, std::memory_order_release);
        created->m_PendingName = name;
        created->m_PendingInfo = info;
        {
            std::lock_guard<std::mutex> lock(s.loaderMutex);
            s.loaderQueue.push_back(created);
        }
        s.loaderWake.notify_all();
        *sound = created;
        // Success here means only that the open was queued. How it ends is seen through
        // getOpenState, and a sound that fails still has to be released by the caller.
        return kResultOk;
    }
    // User and memory sounds pass no name, because OpenSound needs one only when it has to open a
    // file itself.
    const Result r = s.OpenSound(created, user || fromMemory ? nullptr : name.c_str(), info);
    if (r != kResultOk)
    {
        s.DestroySound(created);
        return r;
    }
    *sound = created;
    return kResultOk;
}

void* SystemImpl::LoaderEntry(void* selfPointer)
{
    SystemImpl& s = *static_cast<SystemImpl*>(selfPointer);
    for (;;)
    {
        Sound* sound = nullptr;
        {
            std::unique_lock<std::mutex> lock(s.loaderMutex);
            // Quitting ends the loop only once the queue is empty, so sounds already queued are
            // still opened and nobody waiting in release is left hanging.
            s.loaderWake.wait(lock, [&] { return s.loaderQuit || !s.loaderQueue.empty(); });
            if (s.loaderQueue.empty())
                break;
            sound = s.loaderQueue.front();
            s.loaderQueue.erase(s.loaderQueue.begin());
        }
        // A memory sound already has its bytes and a user sound has none to open, so only the
        // remaining case takes the stored name.
        const bool named = sound->m_Bytes == nullptr && (sound->m_Mode & kModeOpenUser) == 0;
        // Runs without the mutex, so a slow file does not block others from queuing. The fields
        // being filled in must not be read until the state changes.
        const Result r = s.OpenSound(sound, named ? sound->m_PendingName.c_str() : nullptr, sound->m_PendingInfo);
        sound->m_OpenResult = r;
        {
            // The state changes under the mutex that release waits with, so the wake-up cannot
            // fall between its check and its sleep. The release store also publishes the opened
            // fields to callers that load the state with acquire. After the lock is dropped the
            // sound may be deleted, so it is not touched again.
            std::lock_guard<std::mutex> lock(s.loaderMutex);
            sound->m_OpenState.store(r == kResultOk ? kOpenStateReady : kOpenStateError, std::memory_order_release);
        }
        s.loaderDone.notify_all();
    }
    return nullptr;
}

// Builds one sub-sound of a bank from its table entry.
static Result OpenBankEntry(Sound* sub, const SoundBankEntry& entry, bool decode, bool stream)
{
    sub->m_Channels = static_cast<int32_t>(entry.channels);
    sub->m_DefaultFrequency = static_cast<float>(entry.rate);
    sub->m_Length = entry.lengthSamples;
    if (entry.format == kSoundFormatOggVorbis)
    {
        // The bank itself was recognised, so a payload that is not Vorbis is a damaged file rather
        // than an unknown format.
        if (Result r = OpenVorbis(sub, decode && !stream))
            return r == kResultFormat ? kResultFileBad : r;
        // OpenVorbis has just replaced m_Channels with the stream's own count; a difference from
        // the table means that the two do not belong together.
        if (sub->m_Channels != static_cast<int32_t>(entry.channels))
            return kResultFileBad;
    }
    else
    {
        sub->m_Format = static_cast<int32_t>(entry.format);
        sub->m_Type = kSoundTypeRaw;
        if (Result r = OpenPCM(sub, stream))
            return r;
    }
    // Comes after the open, which may have changed m_Length. The table's loop then replaces the
    // default only if it is usable: with 1000 frames, 200 to 999 is taken, while 200 to 1000 falls
    // back to 0 to 999, as does an entry with both points 0.
    SetDefaultLoop(sub);
    if (entry.loopEnd > entry.loopStart && entry.loopEnd < sub->m_Length)
    {
        sub->m_LoopStart = entry.loopStart;
        sub->m_LoopEnd = entry.loopEnd;
    }
    return kResultOk;
}

// Runs on the caller's thread or on the loader's. On failure it leaves the sound partly filled and
// frees nothing of it; whoever owns the sound destroys it.
Result SystemImpl::OpenSound(Sound* sound, const char* name, const CreateSoundExInfo& info)
{
    const uint32_t mode = sound->m_Mode;
    const bool stream = (mode & kModeCreateStream) != 0;
    // Streaming takes precedence when both flags are given. Keeping data compressed matters only
    // for Vorbis; plain PCM that is not streamed is loaded as a sample either way.
    const bool compressed = !stream && (mode & kModeCreateCompressedSample) != 0;
    sound->m_DecodeBufferSize = info.decodebuffersize;
    if ((mode & kModeOpenUser) != 0)
    {
        if (info.pcmreadcallback == nullptr || !IsPCMFormat(info.format) || info.numchannels < 1 ||
            info.numchannels > kMaxChannels || info.defaultfrequency <= 0)
            return kResultInvalidParam;
        sound->m_Kind = Sound::Kind::User;
        sound->m_Type = kSoundTypeUser;
        sound->m_Format = info.format;
        sound->m_Channels = info.numchannels;
        sound->m_Bits = BytesPerSample(info.format) * 8;
        sound->m_DefaultFrequency = static_cast<float>(info.defaultfrequency);
        sound->m_Length = info.length;
        sound->m_PCMRead = info.pcmreadcallback;
        sound->m_PCMSetPos = info.pcmsetposcallback;
        SetDefaultLoop(sound);
        return kResultOk;
    }
    if (sound->m_Bytes == nullptr)
    {
        auto bytes = std::make_shared<ByteSource>();
        // Callbacks given for this sound come first, then the system's, then stdio. They are
        // swapped as a set, since a handle from one open function means nothing to another set's
        // read.
        bytes->file = info.useropen != nullptr ? FileCallbacks{info.useropen, info.userclose, info.userread, info.userseek} : file;
        if (bytes->file.open == nullptr)
            bytes->file = FileCallbacks{&DefaultOpen, &DefaultClose, &DefaultRead, &DefaultSeek};
        uint32_t fileSize = 0;
        const Result opened = bytes->file.open(name, 0, &fileSize, &bytes->handle, &bytes->handleUserData);
        if (opened != kResultOk)
        {
            // Cleared so that the destructor does not try to close a handle that was never
            // properly opened.
            bytes->handle = nullptr;
            return opened;
        }
        if (info.fileoffset > fileSize)
            return kResultFileBad;
        // Offset and length cut a window out of the file. In a file of 10000 bytes, offset 4000
        // gives 6000 bytes, or 2500 if that length is asked for. A failure here closes the file as
        // the local pointer goes out of scope.
        bytes->fileBase = info.fileoffset;
        bytes->size = fileSize - info.fileoffset;
        if (info.length != 0)
        {
            if (info.length > bytes->size)
                return kResultFileBad;
            bytes->size = info.length;
        }
        sound->m_Bytes = bytes;
    }
    sound->m_RegionOffset = 0;
    sound->m_RegionSize = sound->m_Bytes->size;

    // The first four bytes decide the type; the raw flag is looked at only when neither signature
    // matches.
    uint8_t magic[4] = {};
    const uint32_t got = sound->m_Bytes->ReadAt(0, magic, 4);
    const bool isBank = got == 4 && std::memcmp(magic, kSoundBankMagic, 4) == 0;
    const bool isOgg = got == 4 && std::memcmp(magic, "OggS", 4) == 0;
    if (info.suggestedsoundtype == kSoundTypeBank && !isBank)
        return kResultFormat;
    if (isBank)
    {
        std::vector<SoundBankEntry> entries;
        if (Result r = ReadSoundBankTable(*sound->m_Bytes, entries))
            return r;
        sound->m_Kind = Sound::Kind::Container;
        sound->m_Type = kSoundTypeBank;
        for (const SoundBankEntry& entry : entries)
        {
            Sound* sub = new Sound();
            sub->m_System = this;
            sub->m_Parent = sound;
            // Sub-sounds are built right here as part of the bank's own open, so the flag must not
            // carry over to them.
            sub->m_Mode = mode & ~kModeNonBlocking;
            // Shared, not reopened: each sub-sound reads its own region of the same source.
            sub->m_Bytes = sound->m_Bytes;
            sub->m_RegionOffset = entry.payloadOffset;
            sub->m_RegionSize = entry.payloadSize;
            // Attached before it is opened, so that destroying the bank also frees a sub-sound
            // whose open failed.
            sound->m_SubSounds.push_back(sub);
            if (Result r = OpenBankEntry(sub, entry, !compressed, stream))
                return r;
        }
        if (!stream && !compressed)
            sound->m_Bytes.reset(); // every payload was decoded
        return kResultOk;
    }
    if (isOgg)
    {
        if (Result r = OpenVorbis(sound, !stream && !compressed))
            return r;
        SetDefaultLoop(sound);
        return kResultOk;
    }
    if ((mode & kModeOpenRaw) != 0)
    {
        if (!IsPCMFormat(info.format) || info.numchannels < 1 || info.numchannels > kMaxChannels || info.defaultfrequency <= 0)
            return kResultFormat;
        sound->m_Format = info.format;
        sound->m_Channels = info.numchannels;
        sound->m_DefaultFrequency = static_cast<float>(info.defaultfrequency);
        sound->m_Type = kSoundTypeRaw;
        if (Result r = OpenPCM(sound, stream))
            return r;
        SetDefaultLoop(sound);
        return kResultOk;
    }
    return kResultFormat;
}

// Frees the sound and its sub-sounds without checking whether anything still plays them; release
// deals with that first.
void SystemImpl::DestroySound(Sound* sound)
{
    // The recursion has to finish before soundsMutex is taken below, as a std::mutex cannot be
    // locked twice by one thread. Sub-sounds are not on the list, so the erase does nothing for
    // them.
    for (Sound* sub : sound->m_SubSounds)
        DestroySound(sub);
    sound->m_SubSounds.clear();
    KitFree(sound->m_Sample, kMemorySample);
    sound->m_Sample = nullptr;
    // Drops this sound's share only. A reader that still holds the source keeps the file or memory
    // alive.
    sound->m_Bytes.reset();
    {
        std::lock_guard<std::mutex> lock(soundsMutex);
        sounds.erase(std::remove(sounds.begin(), sounds.end(), sound), sounds.end());
    }
    delete sound;
}

// ---- the sound's calls ----

Result Sound::release()
{
    if (m_Parent != nullptr)
        return kResultBadCommand; // released with its bank
    SystemImpl& s = *m_System;
    {
        // An open in flight finishes first.
        std::unique_lock<std::mutex> lock(s.loaderMutex);
        // Until the state leaves Loading, the loader holds a pointer to this sound, so deleting it
        // earlier would pull it away mid-open. This can block for as long as the opens queued
        // ahead take.
        s.loaderDone.wait(lock, [&] { return m_OpenState.load() != kOpenStateLoading; });
    }
    // Channels playing this sound or a sub-sound end now, each with its end callback.
    std::vector<Channel*> playing;
    // Matches are gathered first and ended afterwards, so that ending a channel cannot disturb the
    // list being walked.
    for (Channel* channel : s.liveChannels)
        if (channel->m_Sound == this || (channel->m_Sound != nullptr && channel->m_Sound->m_Parent == this))
            playing.push_back(channel);
    for (Channel* channel : playing)
        s.EndChannel(channel, true);
    if (!playing.empty())
        s.Flush();
    m_Released = true;
    // Deletes this object, so no member may be used after it; pointers obtained from getSubSound
    // become invalid as well.
    s.DestroySound(this);
    return kResultOk;
}

Result Sound::getSystemObject(System** system)
{
    if (system == nullptr)
        return kResultInvalidParam;
    *system = m_System->owner;
    return kResultOk;
}

// Can be called while the sound is loading, and each output is optional. A failed open shows up as
// the error state with 0 percent; the call itself still returns Ok.
Result Sound::getOpenState(int32_t* openState, uint32_t* percentBuffered, bool* starving, bool* diskBusy)
{
    const int32_t state = m_OpenState.load(std::memory_order_acquire);
    if (openState != nullptr)
        *openState = state;
    if (percentBuffered != nullptr)
        *percentBuffered = state == kOpenStateReady ? 100 : 0;
    if (starving != nullptr)
        *starving = false;
    if (diskBusy != nullptr)
        *diskBusy = state == kOpenStateLoading;
    return kResultOk;
}

Result Sound::getNumSubSounds(int32_t* count)
{
    if (count == nullptr)
        return kResultInvalidParam;
    // The loader appends to m_SubSounds while it opens a bank, so the list may be read only after
    // loading. The acquire load pairs with the loader's release store.
    if (m_OpenState.load(std::memory_order_acquire) == kOpenStateLoading)
        return kResultNotReady;
    *count = static_cast<int32_t>(m_SubSounds.size());
    return kResultOk;
}

// The returned sound still belongs to its bank: its own release is refused, and it is destroyed
// together with the bank.
Result Sound::getSubSound(int32_t index, Sound** subSound)
{
    if (subSound == nullptr)
        return kResultInvalidParam;
    *subSound = nullptr;
    if (m_OpenState.load(std::memory_order_acquire) == kOpenStateLoading)
        return kResultNotReady;
    if (index < 0 || index >= static_cast<int32_t>(m_SubSounds.size()))
        return kResultInvalidParam;
    *subSound = m_SubSounds[static_cast<size_t>(index)];
    return kResultOk;
}

Result Sound::getFormat(int32_t* type, int32_t* format, int32_t* channels, int32_t* bits)
{
    if (m_OpenState.load(std::memory_order_acquire) == kOpenStateLoading)
        return kResultNotReady;
    if (type != nullptr)
        *type = m_Type;
    if (format != nullptr)
        *format = m_Format;
    if (channels != nullptr)
        *channels = m_Channels;
    if (bits != nullptr)
        *bits = m_Bits;
    return kResultOk;
}

Result Sound::getLength(uint32_t* length, uint32_t unit)
{
    if (length == nullptr)
        return kResultInvalidParam;
    if (m_OpenState.load(std::memory_order_acquire) == kOpenStateLoading)
        return kResultNotReady;
    switch (unit)
    {
    // Lengths are kept in 64 bits and limited to the largest 32-bit value instead of wrapping
    // round.
    case kTimeUnitPCM: *length = static_cast<uint32_t>(std::min<uint64_t>(m_Length, 0xffffffffu)); return kResultOk;
    // Uses the current default frequency: 66150 frames at 44100 Hz give 1500 ms. A frequency of 0
    // gives 0 instead of a division by zero.
    case kTimeUnitMS:
        *length = m_DefaultFrequency > 0 ? static_cast<uint32_t>(static_cast<double>(m_Length) * 1000.0 / m_DefaultFrequency) : 0;
        return kResultOk;
    // Size of the decoded data: 1000 frames of 16-bit stereo give 1000 * 2 * 2 = 4000. For Vorbis
    // this counts 32-bit floats, whereas the raw unit below gives the size as stored.
    case kTimeUnitPCMBytes:
        *length = static_cast<uint32_t>(std::min<uint64_t>(m_Length * m_Channels * (m_Bits / 8), 0xffffffffu));
        return kResultOk;
    case kTimeUnitRawBytes: *length = static_cast<uint32_t>(std::min<uint64_t>(m_RegionSize, 0xffffffffu)); return kResultOk;
    default: return kResultInvalidParam;
    }
}

// Gives direct access to the loaded sample, without a copy, in the format getFormat reports. The
// buffer is one straight block, so the second part is always empty. With 1000 bytes, offset 900
// and length 200 yield 100 bytes.
Result Sound::lock(uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1, uint32_t* len2)
{
    if (ptr1 == nullptr || len1 == nullptr)
        return kResultInvalidParam;
    if (m_Kind != Kind::Sample || m_Sample == nullptr)
        return kResultBadCommand;
    if (offset >= m_SampleBytes)
        return kResultInvalidPosition;
    *ptr1 = static_cast<uint8_t*>(m_Sample) + offset;
    *len1 = std::min(length, m_SampleBytes - offset);
    if (ptr2 != nullptr)
        *ptr2 = nullptr;
    if (len2 != nullptr)
        *len2 = 0;
    return kResultOk;
}

Result Sound::unlock(void* ptr1, void* ptr2, uint32_t len1, uint32_t len2)
{
    // Writes went straight into the sample, so there is nothing to copy back; only the arguments
    // are checked.
    if (m_Kind != Kind::Sample || ptr1 == nullptr)
        return kResultInvalidParam;
    return kResultOk;
}

Result Sound::setDefaults(float frequency, float volume, float pan, int32_t priority)
{
    // Written as negated comparisons so that a NaN frequency or volume is refused too; a plain
    // test for too small would let it through.
    if (!(frequency > 0) || !(volume >= 0) || priority < 0 || priority > 256)
        return kResultInvalidParam;
    m_DefaultFrequency = frequency;
    m_DefaultVolume = volume;
    // An out-of-range pan is pulled into -1 to 1, while the other values are rejected when out of
    // range.
    m_DefaultPan = std::clamp(pan, -1.0f, 1.0f);
    m_DefaultPriority = priority;
    return kResultOk;
}

Result Sound::getDefaults(float* frequency, float* volume, float* pan, int32_t* priority)
{
    if (m_OpenState.load(std::memory_order_acquire) == kOpenStateLoading)
        return kResultNotReady;
    if (frequency != nullptr)
        *frequency = m_DefaultFrequency;
    if (volume != nullptr)
        *volume = m_DefaultVolume;
    if (pan != nullptr)
        *pan = m_DefaultPan;
    if (priority != nullptr)
        *priority = m_DefaultPriority;
    return kResultOk;
}

// Both points are inclusive frame numbers: a sound of 1000 frames accepts an end of up to 999, and
// equal points make a loop of one frame. The length must be known, hence the check for loading.
Result Sound::setLoopPoints(uint32_t loopStart, uint32_t startUnit, uint32_t loopEnd, uint32_t endUnit)
{
    if (startUnit != kTimeUnitPCM || endUnit != kTimeUnitPCM)
        return kResultUnsupported;
    if (m_OpenState.load(std::memory_order_acquire) == kOpenStateLoading)
        return kResultNotReady;
    // A container has no frames of its own: it keeps the points as given.
    if (loopStart > loopEnd || (m_Kind != Kind::Container && loopEnd >= m_Length))
        return kResultInvalidParam;
    m_LoopStart = loopStart;
    m_LoopEnd = loopEnd;
    return kResultOk;
}

// Returns the points last set, or those chosen at open. Either output may be null, but both units
// must still be PCM frames.
Result Sound::getLoopPoints(uint32_t* loopStart, uint32_t startUnit, uint32_t* loopEnd, uint32_t endUnit)
{
    if (startUnit != kTimeUnitPCM || endUnit != kTimeUnitPCM)
        return kResultUnsupported;
    if (loopStart != nullptr)
        *loopStart = m_LoopStart;
    if (loopEnd != nullptr)
        *loopEnd = m_LoopEnd;
    return kResultOk;
}

Result Sound::setMode(uint32_t mode)
{
    const uint32_t loopBits = kModeLoopOff | kModeLoopNormal | kModeLoopBidi;
    const uint32_t placeBits = kMode2D | kMode3D;
    // Only the loop and 2D/3D bits can change after opening; the flags that say how the sound was
    // opened are kept. Both groups are replaced as a whole, so passing a loop flag alone also
    // clears the 2D or 3D bit.
    m_Mode = (m_Mode & ~(loopBits | placeBits)) | (mode & (loopBits | placeBits));
    return kResultOk;
}

Result Sound::getMode(uint32_t* mode)
{
    if (mode == nullptr)
        return kResultInvalidParam;
    *mode = m_Mode;
    return kResultOk;
}

Result Sound::setUserData(void* userData)
{
    m_UserData = userData;
    return kResultOk;
}

Result Sound::getUserData(void** userData)
{
    if (userData == nullptr)
        return kResultInvalidParam;
    *userData = m_UserData;
    return kResultOk;
}
} // namespace AudioKit
