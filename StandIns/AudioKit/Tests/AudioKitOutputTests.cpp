// The outputs: the WAV file's header fields, written at close under a temporary name then renamed;
// a file that cannot be written reported once while mixing goes on; the same commands giving the same
// bytes across runs in stepped mode, whatever the mixer thread's start-up delay and on the calling
// thread (its read callbacks there, in the mixer's floating-point mode, the caller's own mode kept); a
// file kept only on request; real-time clocking.
#include "StandIns/AudioKit/Tests/AudioKitTestSupport.h"
#include "StandIns/AudioKit/AudioKitInternal.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace AudioKitTests
{
using namespace AudioKit;

namespace
{
// A path that cannot be opened gives an empty vector, the same as an empty file, so callers check
// the size or use Exists before they trust a comparison.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Joins size bytes with the lowest first, as WAV fields are stored: 80 BB 00 00 in hex gives 0x80
// + 0xBB * 256 = 48000. The size must be at most 4, and nothing checks that at + size lies inside
// the vector, so the caller has to.
uint32_t Get(const std::vector<uint8_t>& bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

// Tests by opening for reading, so a path whose parent is not a folder counts as absent too.
bool Exists(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr)
        std::fclose(file);
    return file != nullptr;
}

// A fixed little scene: two clips, a group, pans, a delayed start, a loop, mixed `blocks` blocks in
// steps of 1 to 3 blocks per update.
void PlayScene(System* system, uint32_t blocks)
{
    // Both clips are computed from the index alone, with no random input, so each run feeds the
    // mixer the same samples. The first stays between -0.25 and just under 0.25, the second climbs
    // from 0 to 0.49 every 50 samples.
    std::vector<float> a(3000), b(500);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<float>((i * 37) % 200) / 400.0f - 0.25f;
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<float>(i % 50) / 100.0f;
    CreateSoundExInfo info;
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.defaultfrequency = 44100;
    info.format = kSoundFormatPCMFloat;
    // The length is in bytes, not samples: 3000 floats give 12000.
    info.length = static_cast<uint32_t>(a.size() * 4);
    Sound *first = nullptr, *second = nullptr;
    ASSERT_EQ(kResultOk, system->createSound(reinterpret_cast<const char*>(a.data()), kModeOpenMemory | kModeOpenRaw, &info, &first));
    // The rest of info is used again as it stands, so the second clip has the same rate, format
    // and channel count.
    info.length = static_cast<uint32_t>(b.size() * 4);
    ASSERT_EQ(kResultOk, system->createSound(reinterpret_cast<const char*>(b.data()), kModeOpenMemory | kModeOpenRaw | kModeLoopNormal,
                                             &info, &second));
    ChannelGroup* group = nullptr;
    ASSERT_EQ(kResultOk, system->createChannelGroup("scene", &group));
    ASSERT_EQ(kResultOk, group->setVolume(0.8f));
    Channel *one = nullptr, *two = nullptr;
    // Both channels start paused, so pan, group, delay and frequency are in place before either is
    // let go.
    ASSERT_EQ(kResultOk, system->playSound(kChannelFree, first, true, &one));
    ASSERT_EQ(kResultOk, one->setPan(-0.3f));
    ASSERT_EQ(kResultOk, one->setChannelGroup(group));
    ASSERT_EQ(kResultOk, one->setPaused(false));
    ASSERT_EQ(kResultOk, system->playSound(kChannelFree, second, true, &two));
    // The start is a DSP clock time split into high and low words. With 256-frame blocks, 700
    // falls 188 frames into the third block, so the channel has to start inside a block and not on
    // its edge.
    ASSERT_EQ(kResultOk, two->setDelay(kDelayTypeDSPClockStart, 0, 700));
    ASSERT_EQ(kResultOk, two->setFrequency(30000.0f));
    ASSERT_EQ(kResultOk, two->setPan(0.6f));
    ASSERT_EQ(kResultOk, two->setPaused(false));
    uint32_t done = 0;
    // The step runs 1, 2, 3 and round again, so ten blocks are asked for as 1, 2, 3, 1, 2 and 1.
    for (uint32_t step = 1; done < blocks; step = step % 3 + 1)
    {
        // Cuts the last step short so that the total is exactly blocks; the file size and clock
        // checks of the callers count on that.
        const uint32_t n = std::min(step, blocks - done);
        ASSERT_EQ(kResultOk, system->mixBlocks(n));
        done += n;
        if (done == 4)
        {
            ASSERT_EQ(kResultOk, two->setVolume(0.5f));
        }
    }
}

// How a stepped run to a WAV file mixes.
struct WavRun
{
    // In seconds; it is passed on as mixerStartDelaySeconds.
    double mixerStartDelay = 0;
    AudioKitMixThread mixThread = AudioKitMixThread::Mixer;
};

// Plays ten blocks of the scene into a WAV file and returns its bytes. It checks with EXPECT
// because the ASSERT macros need a function that returns void.
std::vector<uint8_t> RunToWav(const std::string& path, const WavRun& run)
{
    AudioKitSettings settings;
    settings.automaticOutput = AudioKitOutput::WavFile;
    std::snprintf(settings.wavPath, sizeof(settings.wavPath), "%s", path.c_str());
    settings.mixerStartDelaySeconds = run.mixerStartDelay;
    settings.steppedMixThread = run.mixThread;
    // The settings are global, not an argument of System_Create, so they have to be set before the
    // system is created.
    SetSettings(settings);
    System* system = nullptr;
    EXPECT_EQ(kResultOk, System_Create(&system));
    // Set before init; the 256 frames per block go into the data size that the header test works
    // out.
    EXPECT_EQ(kResultOk, system->setDSPBufferSize(256, 4));
    EXPECT_EQ(kResultOk, system->init(16, 0, nullptr));
    int32_t output = 0;
    EXPECT_EQ(kResultOk, system->getOutput(&output));
    EXPECT_EQ(kOutputTypeWavWriter, output);
    PlayScene(system, 10);
    EXPECT_FALSE(Exists(path)); // written under its temporary name until close
    EXPECT_EQ(kResultOk, system->release());
    // Puts the defaults back so that the next test does not inherit the WAV output.
    SetSettings(AudioKitSettings{});
    // Read only after release, since the file gets its final name at close.
    return ReadFile(path);
}
} // namespace

TEST(AudioKitOutput, WavHeaderFieldsAreRightWhenClosed)
{
    const std::string path = testing::TempDir() + "audiokit-header.wav";
    const std::vector<uint8_t> bytes = RunToWav(path, {});
    // Ten blocks of 256 frames, two channels, two bytes a sample: 10240 bytes, so 10284 with the
    // 44-byte header.
    const uint32_t dataBytes = 10 * 256 * 2 * 2;
    // Must be fatal: the reads below index into the bytes without a bounds check.
    ASSERT_EQ(44u + dataBytes, bytes.size());
    EXPECT_EQ(0, std::memcmp(bytes.data(), "RIFF", 4));
    // The RIFF size leaves out its own eight leading bytes: 10284 - 8 = 10276.
    EXPECT_EQ(36u + dataBytes, Get(bytes, 4, 4));
    // Covers two adjacent tags at once; the space after fmt is part of the second.
    EXPECT_EQ(0, std::memcmp(bytes.data() + 8, "WAVEfmt ", 8));
    EXPECT_EQ(16u, Get(bytes, 16, 4));
    EXPECT_EQ(1u, Get(bytes, 20, 2));          // PCM
    EXPECT_EQ(2u, Get(bytes, 22, 2));          // channels
    EXPECT_EQ(48000u, Get(bytes, 24, 4));      // rate
    EXPECT_EQ(48000u * 4, Get(bytes, 28, 4));  // bytes per second
    EXPECT_EQ(4u, Get(bytes, 32, 2));          // block align
    EXPECT_EQ(16u, Get(bytes, 34, 2));         // bits
    EXPECT_EQ(0, std::memcmp(bytes.data() + 36, "data", 4));
    EXPECT_EQ(dataBytes, Get(bytes, 40, 4));
    EXPECT_FALSE(Exists(path + ".part"));
    // A right header could still sit on top of silence, so at least one data byte must be
    // non-zero.
    bool sound = false;
    for (size_t i = 44; i < bytes.size(); ++i)
        sound = sound || bytes[i] != 0;
    EXPECT_TRUE(sound);
    std::remove(path.c_str());
}

TEST(AudioKitOutput, SameCommandsGiveTheSameBytesWhateverTheMixerStartUpDelayOrMixingThread)
{
    const std::string first = testing::TempDir() + "audiokit-run1.wav";
    const std::vector<uint8_t> a = RunToWav(first, {});
    // Without this, two runs that wrote no file would both read as empty and compare equal.
    ASSERT_FALSE(a.empty());
    std::remove(first.c_str());
    // The reference run above has no delay and uses the mixer thread; these are the other three
    // combinations.
    const WavRun runs[] = {
        {0.05, AudioKitMixThread::Mixer}, {0, AudioKitMixThread::Caller}, {0.05, AudioKitMixThread::Caller}};
    for (const WavRun& run : runs)
    {
        const std::string second = testing::TempDir() + "audiokit-run2.wav";
        EXPECT_TRUE(a == RunToWav(second, run)) << run.mixerStartDelay << " " << static_cast<int>(run.mixThread);
        std::remove(second.c_str());
    }
}

namespace
{
// What a unit's read callback saw: its thread, and whether denormals were flushed there.
std::atomic<int> s_Reads{0};
// This and the flag below are not atomic. Record writes them before it raises s_Reads, and the
// test loads s_Reads before it looks at them, which orders the accesses even if the callback ran
// on another thread.
std::thread::id s_ReadThread;
bool s_ReadFlushed = false;

// Reads the SSE control register, which each thread has for itself, so the answer holds only for
// the thread that calls. Builds without SSE get 0.
uint32_t FloatMode()
{
#if defined(__SSE__) || defined(__x86_64__)
    return _mm_getcsr();
#else
    return 0;
#endif
}

// Passes the sound through unchanged while it notes where it ran. The length counts frames, so the
// copy covers length times inChannels samples.
Result Record(DSPState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    s_ReadThread = std::this_thread::get_id();
    // Compares with the full mask, so one flush bit out of several is not enough.
    s_ReadFlushed = (FloatMode() & kFlushDenormalsBits) == kFlushDenormalsBits;
    for (uint32_t i = 0; i < length * static_cast<uint32_t>(inChannels); ++i)
        out[i] = in[i];
    s_Reads.fetch_add(1);
    return kResultOk;
}
} // namespace

class AudioKitCallerMix : public KitFixture
{
};

TEST_F(AudioKitCallerMix, MixesTheDueBlocksOnTheCallingThreadInTheMixersFloatMode)
{
    AudioKitSettings settings;
    settings.steppedMixThread = AudioKitMixThread::Caller;
    Start(128, 64, settings);
    DSPDescription description;
    std::snprintf(description.name, sizeof(description.name), "%s", "Record");
    description.read = &Record;
    DSP* unit = nullptr;
    ASSERT_EQ(kResultOk, m_System->createDSP(&description, &unit));
    ChannelGroup* master = nullptr;
    ASSERT_EQ(kResultOk, m_System->getMasterChannelGroup(&master));
    // On the master group the unit is read once a block, which is why three blocks must give three
    // reads.
    ASSERT_EQ(kResultOk, master->addDSP(unit, nullptr));
    Play(FloatClip(Ramp(1000)));
    s_Reads = 0;
    s_ReadFlushed = false;
    // The caller's own mode flushes nothing: the mix must set the mixer's and put this one back.
    const uint32_t original = FloatMode();
    // Clearing the bits makes the caller's mode differ from the mixer's; had they been set
    // already, the checks below would pass without any switch.
    const uint32_t before = original & ~kFlushDenormalsBits;
    RestoreFloatMode(before);
    ASSERT_EQ(kResultOk, m_System->mixBlocks(3));
    // Taken straight after the mix, before the test puts its own mode back and before any check
    // runs.
    const uint32_t after = FloatMode();
    RestoreFloatMode(original);
    EXPECT_EQ(3, s_Reads.load());
    EXPECT_EQ(std::this_thread::get_id(), s_ReadThread);
    EXPECT_TRUE(s_ReadFlushed);
    // The whole word is compared, so the mix has to put back the saved value and not merely clear
    // the flush bits.
    EXPECT_EQ(before, after);
    EXPECT_EQ(3u * 128u * 2u, m_Capture.samples.size());
    ASSERT_EQ(kResultOk, m_System->update()); // nothing due: nothing mixed
    EXPECT_EQ(3, s_Reads.load());
}

TEST(AudioKitOutput, UnwritableFileIsReportedOnceAndMixingGoesOn)
{
    // A folder that cannot hold files, whoever runs the test: its parent is a regular file.
    const std::string parent = testing::TempDir() + "audiokit-not-a-folder";
    FILE* file = std::fopen(parent.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fclose(file);
    const std::string path = parent + "/out.wav";
    // Created before the system, so a report made as early as init is captured.
    LogCapture capture;
    AudioKitSettings settings;
    settings.automaticOutput = AudioKitOutput::WavFile;
    std::snprintf(settings.wavPath, sizeof(settings.wavPath), "%s", path.c_str());
    SetSettings(settings);
    System* system = nullptr;
    ASSERT_EQ(kResultOk, System_Create(&system));
    // Init still succeeds with a file that cannot be opened; the failure shows in the log alone.
    ASSERT_EQ(kResultOk, system->init(16, 0, nullptr));
    PlayScene(system, 6);
    uint32_t hi = 0, lo = 0;
    ASSERT_EQ(kResultOk, system->getDSPClock(&hi, &lo));
    // No buffer size is set here, so blocks have the default 1024 frames: six of them bring the
    // clock to 6144, as if the file were being written.
    EXPECT_EQ(6u * 1024, lo);
    ASSERT_EQ(kResultOk, system->release());
    SetSettings(AudioKitSettings{});
    // Counted after release, so a second report made at close would be caught as well.
    int reports = 0;
    for (const CapturedLogEntry& entry : capture.GetEntries())
        if (entry.message.find("could not be written") != core::string::npos)
        {
            ++reports;
            EXPECT_NE(core::string::npos, entry.message.find("out.wav.part"));
        }
    EXPECT_EQ(1, reports);
    EXPECT_FALSE(Exists(path));
    std::remove(parent.c_str());
}

// Kept on request: without the request the close leaves what was at the path (a file, or nothing) and
// no temporary file; with it the file is written as ever.
TEST(AudioKitOutput, AFileKeptOnRequestReachesItsPathOnlyWhenKept)
{
    const std::string path = testing::TempDir() + "audiokit-kept.wav";
    struct Case
    {
        const char* what;
        bool earlierFile;
        bool keep;
    };
    const Case cases[] = {{"no earlier file, not kept", false, false},
                          {"an earlier file, not kept", true, false},
                          {"an earlier file, kept", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts with nothing at the path, so a file left by the one before cannot
        // decide the result.
        std::remove(path.c_str());
        // The stream is a temporary that closes at the end of its statement, so the text is on
        // disk before the system starts.
        if (c.earlierFile)
            std::ofstream(path, std::ios::binary) << "an earlier file";
        AudioKitSettings settings;
        settings.automaticOutput = AudioKitOutput::WavFile;
        settings.wavKeptOnRequest = true;
        std::snprintf(settings.wavPath, sizeof(settings.wavPath), "%s", path.c_str());
        SetSettings(settings);
        System* system = nullptr;
        ASSERT_EQ(kResultOk, System_Create(&system));
        ASSERT_EQ(kResultOk, system->init(16, 0, nullptr));
        PlayScene(system, 3);
        // The temporary file is there with or without a request; the request decides only what
        // becomes of it at close.
        EXPECT_TRUE(Exists(path + ".part"));
        if (c.keep)
        {
            EXPECT_EQ(kResultOk, system->keepOutputFile());
        }
        ASSERT_EQ(kResultOk, system->release());
        SetSettings(AudioKitSettings{});
        EXPECT_FALSE(Exists(path + ".part"));
        const std::vector<uint8_t> bytes = ReadFile(path);
        if (c.keep)
        {
            // Fewer than four bytes give -1, which fails the check without reading past the end.
            EXPECT_EQ(0, bytes.size() < 4 ? -1 : std::memcmp(bytes.data(), "RIFF", 4));
        }
        else if (c.earlierFile)
        {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "an earlier file");
        }
        else
        {
            EXPECT_FALSE(Exists(path));
        }
    }
    std::remove(path.c_str());
}

TEST(AudioKitOutput, RealTimeClockAdvancesWithoutSteps)
{
    AudioKitSettings settings;
    settings.clock = AudioKitClock::RealTime;
    SetSettings(settings);
    System* system = nullptr;
    ASSERT_EQ(kResultOk, System_Create(&system));
    ASSERT_EQ(kResultOk, system->setDSPBufferSize(64, 4));
    ASSERT_EQ(kResultOk, system->init(16, 0, nullptr));
    std::vector<float> clip(100, 0.5f);
    CreateSoundExInfo info;
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = kSoundFormatPCMFloat;
    info.length = static_cast<uint32_t>(clip.size() * 4);
    Sound* sound = nullptr;
    ASSERT_EQ(kResultOk, system->createSound(reinterpret_cast<const char*>(clip.data()), kModeOpenMemory | kModeOpenRaw, &info, &sound));
    // Static so that the lambda can count without a capture; it is set to 0 separately because a
    // static keeps its value if the test is repeated in one process.
    static int s_Ends;
    s_Ends = 0;
    Channel* channel = nullptr;
    ASSERT_EQ(kResultOk, system->playSound(kChannelFree, sound, false, &channel));
    ASSERT_EQ(kResultOk, channel->setCallback([](Channel*, int32_t, void*, void*) {
        ++s_Ends;
        return kResultOk;
    }));
    // The clip lasts about 2 ms; the mixer ends it on its own, the update reports it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (s_Ends == 0 && std::chrono::steady_clock::now() < deadline)
    {
        ASSERT_EQ(kResultOk, system->update());
        Thread::Sleep(0.001);
    }
    EXPECT_EQ(1, s_Ends);
    uint32_t hi = 0, lo = 0;
    ASSERT_EQ(kResultOk, system->getDSPClock(&hi, &lo));
    // Only a lower bound, since the clock runs on by itself: the 100-frame clip needs two 64-frame
    // blocks, and more may have passed by now.
    EXPECT_GE(lo, 100u);
    ASSERT_EQ(kResultOk, sound->release());
    ASSERT_EQ(kResultOk, system->release());
    SetSettings(AudioKitSettings{});
}
} // namespace AudioKitTests
