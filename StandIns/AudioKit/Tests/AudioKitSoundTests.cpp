// Sounds and channels' ends: end callbacks (natural end in the next update on the calling thread,
// inside stop, never twice), Ogg Vorbis decoded at load, compressed and streamed through the file
// callbacks, non-blocking opens on the loader thread, user-fed streams, the kit memory callbacks.
#include "StandIns/AudioKit/Tests/AudioKitTestSupport.h"

#include "StandIns/AudioKit/SoundBank.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace AudioKitTests
{
using namespace AudioKit;

namespace
{
// What the end callback saw: how often it ran, and the thread and channel of its latest run. It
// lives in a static because the callback is a plain function with no state of its own.
struct EndLog
{
    int calls = 0;
    std::thread::id thread;
    Channel* channel = nullptr;
};
EndLog s_Ends;

Result OnEnd(Channel* channel, int32_t type, void*, void*)
{
    // Other callback types pass without being counted, so `calls` is the number of ends alone.
    if (type == kChannelCallbackEnd)
    {
        ++s_Ends.calls;
        s_Ends.thread = std::this_thread::get_id();
        s_Ends.channel = channel;
    }
    return kResultOk;
}

// A sine of amplitude 0.5 that starts at 0. The phase is worked out in double from the frame
// index, so no rounding error builds up over a long clip; at 48000 a 440 Hz period is about 109
// frames.
std::vector<float> Sine(uint32_t frames, float frequency, int32_t rate)
{
    std::vector<float> sine(frames);
    for (uint32_t i = 0; i < frames; ++i)
        sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * frequency * i / rate));
    return sine;
}

// Answers the path of the written file; removing it is left to the caller.
std::string WriteTempFile(const std::vector<uint8_t>& bytes, const char* name)
{
    const std::string path = testing::TempDir() + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(nullptr, file);
    if (!bytes.empty()) // an empty vector's data() may be null, which fwrite must not get
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

// File callbacks that count their reads, over stdio.
std::atomic<int> s_FileReads{0};
Result CountingOpen(const char* name, int, uint32_t* size, void** handle, void**)
{
    FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
        return kResultFileNotFound;
    // The size is the offset of the file's end. The seek back matters, because the first read is
    // to start at byte 0.
    std::fseek(file, 0, SEEK_END);
    *size = static_cast<uint32_t>(std::ftell(file));
    std::fseek(file, 0, SEEK_SET);
    *handle = file;
    return kResultOk;
}
Result CountingClose(void* handle, void*)
{
    std::fclose(static_cast<FILE*>(handle));
    return kResultOk;
}
Result CountingRead(void* handle, void* buffer, uint32_t size, uint32_t* read, void*)
{
    // Atomic, so the count holds whichever thread the kit reads on.
    s_FileReads.fetch_add(1);
    *read = static_cast<uint32_t>(std::fread(buffer, 1, size, static_cast<FILE*>(handle)));
    // A short read still reports the bytes it got: with 1000 bytes left and 4096 asked for, *read
    // is 1000 and the result is the end of file. A read that ends exactly at the file's end is a
    // success.
    return *read < size ? kResultFileEOF : kResultOk;
}
Result CountingSeek(void* handle, uint32_t position, void*)
{
    return std::fseek(static_cast<FILE*>(handle), static_cast<long>(position), SEEK_SET) == 0 ? kResultOk : kResultFileCouldNotSeek;
}
} // namespace

class AudioKitSounds : public KitFixture
{
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        // The log is static and outlives a test, so counts from the test before would otherwise
        // show up here.
        s_Ends = EndLog{};
    }
};

TEST_F(AudioKitSounds, NaturalEndIsRaisedInTheNextUpdateOnTheCallingThread)
{
    Start(128);
    // 100 frames fit into one block of 128, so the clip runs out within the first block that is
    // mixed.
    Channel* channel = Play(FloatClip(Ramp(100)));
    ASSERT_EQ(kResultOk, channel->setCallback(&OnEnd));
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    // Four blocks' worth of clock. The update below does the mixing and raises the end, which
    // separates the two steps.
    ASSERT_EQ(kResultOk, m_System->advanceClock(512));
    EXPECT_EQ(0, s_Ends.calls); // moving the clock mixes nothing and raises nothing
    ASSERT_EQ(kResultOk, m_System->update());
    EXPECT_EQ(1, s_Ends.calls);
    EXPECT_EQ(std::this_thread::get_id(), s_Ends.thread);
    EXPECT_EQ(channel, s_Ends.channel);
    ASSERT_EQ(kResultOk, m_System->mixBlocks(2));
    EXPECT_EQ(1, s_Ends.calls);
    // The handle died with the natural end, so stopping it is refused and brings no second
    // callback.
    EXPECT_EQ(kResultInvalidHandle, channel->stop());
    EXPECT_EQ(1, s_Ends.calls);
}

TEST_F(AudioKitSounds, StopRaisesTheEndCallbackBeforeItReturnsAndNeverAgain)
{
    Start(128);
    // Long enough that the clip cannot end by itself in the blocks mixed here; the end must come
    // from stop.
    Channel* channel = Play(FloatClip(Ramp(100000)));
    ASSERT_EQ(kResultOk, channel->setCallback(&OnEnd));
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    ASSERT_EQ(kResultOk, channel->stop());
    // Checked before any further update or mix, so the callback must have run inside stop itself.
    EXPECT_EQ(1, s_Ends.calls);
    EXPECT_EQ(kResultInvalidHandle, channel->stop());
    ASSERT_EQ(kResultOk, m_System->mixBlocks(3));
    EXPECT_EQ(1, s_Ends.calls);
    // One block of 128 stereo frames is 256 samples. What follows was mixed after the stop and
    // must be exactly silent.
    for (size_t i = 256; i < m_Capture.samples.size(); ++i)
        ASSERT_EQ(0.0f, m_Capture.samples[i]) << i;
    // A channel stopped before it ever mixed ends the same way.
    Channel* unheard = Play(FloatClip(Ramp(10)));
    ASSERT_EQ(kResultOk, unheard->setCallback(&OnEnd));
    ASSERT_EQ(kResultOk, unheard->stop());
    // The count goes on from the first channel, so 2 means one end for this one.
    EXPECT_EQ(2, s_Ends.calls);
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    EXPECT_EQ(2, s_Ends.calls);
}

TEST_F(AudioKitSounds, EndCallbackSeesTheChannelsUserDataAndMayStopIt)
{
    Start(128);
    // The callback is a lambda passed as a plain function pointer, which can capture nothing, so
    // it reports through statics.
    static int s_Owner;
    static void* s_Seen;
    static Result s_Cleared, s_Stopped;
    s_Seen = nullptr;
    Channel* channel = Play(FloatClip(Ramp(100)));
    ASSERT_EQ(kResultOk, channel->setUserData(&s_Owner));
    ASSERT_EQ(kResultOk, channel->setCallback([](Channel* c, int32_t, void*, void*) {
        c->getUserData(&s_Seen);
        s_Cleared = c->setUserData(nullptr);
        // During its own end callback the channel still answers, and stopping it again is a
        // success. If this stop raised the end once more, the callback would call itself without
        // limit.
        s_Stopped = c->stop();
        return kResultOk;
    }));
    ASSERT_EQ(kResultOk, channel->stop());
    EXPECT_EQ(&s_Owner, s_Seen);
    EXPECT_EQ(kResultOk, s_Cleared);
    EXPECT_EQ(kResultOk, s_Stopped);
    void* after = &s_Owner;
    EXPECT_EQ(kResultInvalidHandle, channel->getUserData(&after));
}

TEST_F(AudioKitSounds, ReleasingASoundEndsItsChannels)
{
    Start(128);
    Sound* sound = FloatClip(Ramp(100000));
    Channel* channel = Play(sound);
    ASSERT_EQ(kResultOk, channel->setCallback(&OnEnd));
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    ASSERT_EQ(kResultOk, sound->release());
    EXPECT_EQ(1, s_Ends.calls);
    // Mixes once more after the release, so a mixer that still held the channel would reach for
    // the freed sound here.
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
}

class AudioKitVorbis : public AudioKitSounds
{
protected:
    // The same sine through each mode; answers the left output of 4 blocks of 1024.
    std::vector<float> MixOgg(const std::vector<uint8_t>& ogg, uint32_t mode, const std::string& path)
    {
        // Each call runs a whole system from start to teardown, so no playing state carries over
        // from one mode to the next.
        Start(1024);
        // The callbacks are installed for the memory modes too; that is how the caller can tell
        // that those read no file.
        ASSERT_EQ_RETURN(kResultOk, m_System->setFileSystem(&CountingOpen, &CountingClose, &CountingRead, &CountingSeek,
                                                            nullptr, nullptr, -1));
        CreateSoundExInfo info;
        info.cbsize = sizeof(info);
        info.length = static_cast<uint32_t>(ogg.size());
        Sound* sound = nullptr;
        // Without the open-from-memory bit the first argument is a path. With it the same argument
        // points at the encoded bytes, and their length must come through the info.
        const bool fromFile = (mode & kModeOpenMemory) == 0;
        const Result r = m_System->createSound(fromFile ? path.c_str() : reinterpret_cast<const char*>(ogg.data()), mode,
                                               fromFile ? nullptr : &info, &sound);
        EXPECT_EQ(kResultOk, r);
        if (sound == nullptr)
            return {};
        int32_t type = 0, format = 0, channels = 0;
        EXPECT_EQ(kResultOk, sound->getFormat(&type, &format, &channels, nullptr));
        EXPECT_EQ(kSoundTypeOggVorbis, type);
        EXPECT_EQ(1, channels);
        uint32_t length = 0;
        EXPECT_EQ(kResultOk, sound->getLength(&length, kTimeUnitPCM));
        // The helper is tied to its caller's clip: 4000 mono frames at 48000.
        EXPECT_EQ(4000u, length);
        float frequency = 0;
        EXPECT_EQ(kResultOk, sound->getDefaults(&frequency, nullptr, nullptr, nullptr));
        EXPECT_EQ(48000.0f, frequency);
        Channel* channel = Play(sound);
        EXPECT_EQ(kResultOk, channel->setPaused(false));
        EXPECT_EQ(kResultOk, m_System->mixBlocks(4));
        std::vector<float> left = Left();
        // Called by hand so that another system can start within the same test. The test framework
        // calls it again at the end, so it must cope with having run already.
        TearDown();
        m_Capture = Capture{};
        return left;
    }
    // Records a mismatch and carries on, leaving the caller running. ASSERT_EQ itself cannot stand
    // in MixOgg, because it needs a function that returns void.
    template <class A, class B> static Result ASSERT_EQ_RETURN(A a, B b)
    {
        EXPECT_EQ(a, b);
        return b;
    }
};

TEST_F(AudioKitVorbis, SineDecodesCloseToTheOriginalWithTheSameSamplesInEveryMode)
{
    const std::vector<float> sine = Sine(4000, 440.0f, 48000);
    const std::vector<uint8_t> ogg = EncodeOggVorbis(sine.data(), 4000, 1, 48000);
    ASSERT_GT(ogg.size(), 100u);
    const std::string path = WriteTempFile(ogg, "audiokit-sine.ogg");
    const std::vector<float> decoded = MixOgg(ogg, kModeOpenMemory | kModeCreateSample, path);
    // 4 blocks of 1024 frames, 96 more than the clip has; those 96 are checked for silence below.
    ASSERT_EQ(4096u, decoded.size());
    float left = 0, right = 0;
    PanGains(0.0f, &left, &right);
    double error = 0, energy = 0;
    for (size_t i = 0; i < 4000; ++i)
    {
        // The output is the decoded sample times the gain of a centred pan, so dividing by that
        // gain makes it comparable with the source.
        const double d = decoded[i] / left - sine[i];
        error += d * d;
        energy += static_cast<double>(sine[i]) * sine[i];
    }
    // An error of one thousandth of the signal's energy is 10 * log10(1000) = 30 dB below it.
    EXPECT_LT(error / energy, 1e-3) << "signal to noise below 30 dB";
    for (size_t i = 4000; i < 4096; ++i)
        EXPECT_EQ(0.0f, decoded[i]);
    struct Row
    {
        const char* what;
        uint32_t mode;
        bool readsFile;
    };
    const Row rows[] = {
        {"compressed in memory", kModeOpenMemory | kModeCreateCompressedSample, false},
        {"streamed from memory", kModeOpenMemory | kModeCreateStream, false},
        {"decoded from the file", kModeCreateSample, true},
        {"streamed from the file", kModeCreateStream, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Set to zero before each mode, since the counter also holds the reads of the modes
        // before.
        s_FileReads = 0;
        // Exact equality is fair here although the codec is lossy: the modes decode the same
        // bytes, so they share the same error.
        EXPECT_EQ(decoded, MixOgg(ogg, row.mode, path));
        EXPECT_EQ(row.readsFile, s_FileReads.load() > 0);
    }
    std::remove(path.c_str());
}

TEST_F(AudioKitVorbis, CompressedLoopWrapsToTheSameSamplesAsTheDecodedOne)
{
    const std::vector<float> sine = Sine(3000, 300.0f, 48000);
    const std::vector<uint8_t> ogg = EncodeOggVorbis(sine.data(), 3000, 1, 48000);
    std::vector<std::vector<float>> outputs;
    for (uint32_t mode : {kModeCreateSample, kModeCreateCompressedSample})
    {
        Start(512);
        CreateSoundExInfo info;
        info.cbsize = sizeof(info);
        info.length = static_cast<uint32_t>(ogg.size());
        Sound* sound = nullptr;
        ASSERT_EQ(kResultOk, m_System->createSound(reinterpret_cast<const char*>(ogg.data()),
                                                   mode | kModeOpenMemory | kModeLoopNormal, &info, &sound));
        ASSERT_EQ(kResultOk, sound->setLoopPoints(1000, kTimeUnitPCM, 1999, kTimeUnitPCM));
        Channel* channel = Play(sound);
        // 36000 / 48000 = 0.75 source frames per output frame. The 12 blocks of 512 advance 4608
        // source frames, enough to reach the loop end near 2000 three times.
        ASSERT_EQ(kResultOk, channel->setFrequency(36000.0f)); // steps of 0.75 cross the loop end between frames
        ASSERT_EQ(kResultOk, channel->setPaused(false));
        ASSERT_EQ(kResultOk, m_System->mixBlocks(12));
        outputs.push_back(Left());
        TearDown();
        m_Capture = Capture{};
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST_F(AudioKitVorbis, PositionSetMidWayGivesTheSameSamplesInEveryMode)
{
    const std::vector<float> sine = Sine(6000, 500.0f, 48000);
    const std::vector<uint8_t> ogg = EncodeOggVorbis(sine.data(), 6000, 1, 48000);
    std::vector<std::vector<float>> outputs;
    for (uint32_t mode : {kModeCreateSample, kModeCreateCompressedSample, kModeCreateStream})
    {
        SCOPED_TRACE(mode);
        Start(512);
        CreateSoundExInfo info;
        info.cbsize = sizeof(info);
        info.length = static_cast<uint32_t>(ogg.size());
        Sound* sound = nullptr;
        ASSERT_EQ(kResultOk, m_System->createSound(reinterpret_cast<const char*>(ogg.data()), mode | kModeOpenMemory, &info, &sound));
        Channel* channel = Play(sound);
        ASSERT_EQ(kResultOk, channel->setPaused(false));
        ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
        // Jumps back and forth while playing: each seek lands on the same frames.
        ASSERT_EQ(kResultOk, channel->setPosition(4321, kTimeUnitPCM));
        ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
        ASSERT_EQ(kResultOk, channel->setPosition(100, kTimeUnitPCM));
        ASSERT_EQ(kResultOk, m_System->mixBlocks(2));
        uint32_t position = 0;
        ASSERT_EQ(kResultOk, channel->getPosition(&position, kTimeUnitPCM));
        // At the clip's own rate two blocks of 512 move it on by 1024 frames. The position counts
        // frames heard, not what a stream may have decoded ahead.
        EXPECT_EQ(100u + 1024u, position);
        outputs.push_back(Left());
        TearDown();
        m_Capture = Capture{};
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_EQ(outputs[0], outputs[2]);
}

TEST_F(AudioKitSounds, NonBlockingOpenFinishesOnTheLoaderThread)
{
    Start(128);
    const std::vector<float> sine = Sine(2000, 440.0f, 48000);
    const std::vector<uint8_t> ogg = EncodeOggVorbis(sine.data(), 2000, 1, 48000);
    CreateSoundExInfo info;
    info.cbsize = sizeof(info);
    info.length = static_cast<uint32_t>(ogg.size());
    Sound* sound = nullptr;
    // Success here says only that the open has begun. The sound is handed out at once, and its
    // state tells later whether the load worked.
    ASSERT_EQ(kResultOk, m_System->createSound(reinterpret_cast<const char*>(ogg.data()),
                                               kModeOpenMemory | kModeCreateSample | kModeNonBlocking, &info, &sound));
    ASSERT_NE(nullptr, sound);
    EXPECT_EQ(kOpenStateReady, WaitForOpen(sound));
    uint32_t length = 0;
    EXPECT_EQ(kResultOk, sound->getLength(&length, kTimeUnitPCM));
    EXPECT_EQ(2000u, length);
    Channel* channel = nullptr;
    EXPECT_EQ(kResultOk, m_System->playSound(kChannelFree, sound, false, &channel));

    // The text starts with the mark of an Ogg page, so a look at the first four bytes would accept
    // it; the failure has to come from real parsing.
    const char junk[] = "OggS but not really a stream at all";
    info.length = sizeof(junk);
    Sound* bad = nullptr;
    ASSERT_EQ(kResultOk, m_System->createSound(junk, kModeOpenMemory | kModeNonBlocking, &info, &bad));
    EXPECT_EQ(kOpenStateError, WaitForOpen(bad));
    EXPECT_NE(kResultOk, m_System->playSound(kChannelFree, bad, false, &channel));
    // `channel` still held the handle from the successful play above, so null here shows that the
    // failed play cleared it.
    EXPECT_EQ(nullptr, channel);
    // A sound whose open failed is still an object that the caller has to release.
    EXPECT_EQ(kResultOk, bad->release());
    // A missing file fails the same way.
    Sound* missing = nullptr;
    ASSERT_EQ(kResultOk, m_System->createSound("/nonexistent/x.ogg", kModeNonBlocking, nullptr, &missing));
    EXPECT_EQ(kOpenStateError, WaitForOpen(missing));
}

TEST_F(AudioKitSounds, UserFedStreamPlaysWhatItsReadCallbackWrites)
{
    Start(128);
    // Static because the read callback can capture nothing, atomic because it may run on a thread
    // other than the test's.
    static std::atomic<int> s_Reads;
    s_Reads = 0;
    CreateSoundExInfo info;
    info.cbsize = sizeof(info);
    // The largest length the field can hold. As bytes of 16-bit mono at 48000 it lasts over 12
    // hours, so the stream cannot run out during the test.
    info.length = 0xffffffff;
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = kSoundFormatPCM16;
    info.decodebuffersize = 4096;
    info.pcmreadcallback = [](Sound*, void* data, uint32_t length) {
        s_Reads.fetch_add(1);
        int16_t* samples = static_cast<int16_t*>(data);
        // `length` is in bytes and a sample takes two. The constant 8192 is 8192 / 32768 = 0.25 of
        // full scale, the value expected in the output.
        for (uint32_t i = 0; i < length / 2; ++i)
            samples[i] = 8192;
        return kResultOk;
    };
    Sound* sound = nullptr;
    ASSERT_EQ(kResultOk, m_System->createSound(nullptr, kModeLowMemory | kModeOpenUser | kModeCreateStream | 0x51, &info, &sound));
    Channel* channel = Play(sound);
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(3));
    EXPECT_GT(s_Reads.load(), 0);
    float left = 0, right = 0;
    PanGains(0.0f, &left, &right);
    for (float sample : Left())
        ASSERT_EQ(0.25f * left, sample);
    bool playing = false;
    ASSERT_EQ(kResultOk, channel->isPlaying(&playing));
    EXPECT_TRUE(playing);
    // A user-fed stream has no other source of data, so it is refused without a read callback.
    info.pcmreadcallback = nullptr;
    EXPECT_EQ(kResultInvalidParam, m_System->createSound(nullptr, kModeOpenUser, &info, &sound));
}

namespace
{
std::atomic<int> s_Allocs{0}, s_Frees{0};
void* CountingAlloc(uint32_t size, uint32_t)
{
    s_Allocs.fetch_add(1);
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 1000
    // becomes 1008.
    return std::aligned_alloc(16, (size + 15u) / 16u * 16u);
}
void CountingFree(void* pointer, uint32_t)
{
    s_Frees.fetch_add(1);
    std::free(pointer);
}
} // namespace

TEST_F(AudioKitSounds, SampleDataGoesThroughTheMemoryCallbacksWhenInstalled)
{
    s_Allocs = 0;
    s_Frees = 0;
    // The callbacks must be in place before the system exists; once it has started, the same call
    // is refused, as checked below.
    ASSERT_EQ(kResultOk, Memory_Initialize(nullptr, 0, &CountingAlloc, nullptr, &CountingFree));
    Start(64);
    EXPECT_EQ(kResultInitialized, Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr));
    Sound* sound = FloatClip(Ramp(1000));
    EXPECT_GE(s_Allocs.load(), 2); // the copied bytes and the sample
    ASSERT_EQ(kResultOk, sound->release());
    // Torn down by hand, so that the system's own allocations are returned before the two counts
    // are compared.
    TearDown();
    EXPECT_EQ(s_Allocs.load(), s_Frees.load());
    // Puts the default memory functions back for the tests that follow, which is possible again
    // because the system is gone.
    ASSERT_EQ(kResultOk, Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr));
}
} // namespace AudioKitTests
