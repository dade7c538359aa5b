// Sample providers: the registry by ID with its counts, the ring as a table of producer and consumer
// runs (overflow, pass-through with the fades, starvation, discarding, the free-space threshold,
// faster and slower speeds keeping the pitch), the chunk history, and the provider arrays of DSP
// nodes.
#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/DSPSampleProvider.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace AudioSampleProviderTests
{
// A registered provider and one reference of the test's own.
struct Provider
{
    // Create leaves one reference with the registry and Acquire adds the test's, so an untouched
    // provider counts 2. The callbacks get the addresses of this object's vectors, so the object
    // must stay where it is while the provider can still call back.
    Provider(uint16_t channels, uint32_t rate)
    {
        id = AudioSampleProvider::Create(channels, rate);
        EXPECT_TRUE(AudioSampleProvider::Acquire(id, &p));
        p->SetFramesAvailableCallback(&Record, &available);
        p->SetFramesFreeCallback(&Record, &freeFrames);
        p->SetOverflowCallback(&Record, &overflow);
    }
    // Drops both references, the registry's and the test's own. The vectors are destroyed after
    // this body, so they are still there if the provider goes away here.
    ~Provider()
    {
        AudioSampleProvider::Unregister(id);
        AudioSampleProvider::Release(p);
    }
    // One function serves all three callbacks; the user data decides which list the frame count
    // goes into.
    static void Record(void* userData, uint32_t, uint32_t frames)
    {
        static_cast<std::vector<uint32_t>*>(userData)->push_back(frames);
    }
    uint32_t Queue(const std::vector<float>& samples)
    {
        // The samples are interleaved, so the frame count is the vector's size divided by the
        // channels: 3000 values are 1500 stereo frames. The result is how many frames the ring
        // took, which may be fewer.
        return p->QueueSampleFrames(samples.data(), static_cast<uint32_t>(samples.size() / p->GetChannelCount()));
    }
    // Up to frames frames; the output holds what was produced.
    std::vector<float> Consume(uint32_t frames)
    {
        // Filled with a value no test queues, so a frame that was counted as produced but not
        // written would stand out.
        std::vector<float> out(static_cast<size_t>(frames) * p->GetChannelCount(), -9.0f);
        // Takes the length in samples but answers in frames, hence the multiplication by the
        // channel count when the vector is cut to size.
        const uint32_t produced = p->ConsumeSampleFrames(out.data(), static_cast<uint32_t>(out.size()));
        out.resize(static_cast<size_t>(produced) * p->GetChannelCount());
        return out;
    }

    uint32_t id = 0;
    AudioSampleProvider* p = nullptr;
    std::vector<uint32_t> available, freeFrames, overflow;
};

// The size is in samples, not frames; stereo callers pass twice the frames.
std::vector<float> Constant(size_t samples, float value)
{
    return std::vector<float>(samples, value);
}

std::vector<float> Sine(size_t frames, double frequency, double rate, size_t offset = 0)
{
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i + offset) / rate));
    return samples;
}

// Sign changes of a mono signal per frame.
double CrossingRate(const std::vector<float>& samples, size_t from)
{
    size_t crossings = 0;
    for (size_t i = from + 1; i < samples.size(); ++i)
        if ((samples[i - 1] < 0.0f) != (samples[i] < 0.0f))
            ++crossings;
    // Dividing by the length makes signals of different lengths comparable: a 440 Hz sine at 48000
    // frames a second crosses zero 880 times a second, about 0.018 per frame. The signal must be
    // longer than from, since the subtraction is unsigned.
    return static_cast<double>(crossings) / static_cast<double>(samples.size() - from);
}

float FadeInGain(uint32_t frame)
{
    return FadeTable::Get().GainAt(static_cast<float>(frame));
}
// Reads the same table backwards: frame 0 takes the gain at 63 and frame 63 the gain at 0. Only
// frames 0 to 63 are meaningful.
float FadeOutGain(uint32_t frame)
{
    return FadeTable::Get().GainAt(63.0f - static_cast<float>(frame));
}

TEST(AudioSampleProviderRegistry, IDsCountOnSkippingZeroAndTheLastReleaseDestroys)
{
    // Puts the counter just below the wrap. The first provider gets the last 32-bit value; the
    // next step would give 0, which is skipped, so the second gets 1.
    AudioSampleProvider::SetNextIDForTests(0xFFFFFFFEu);
    const uint32_t a = AudioSampleProvider::Create(2, 100);
    const uint32_t b = AudioSampleProvider::Create(2, 100);
    EXPECT_EQ(a, 0xFFFFFFFFu);
    EXPECT_EQ(b, 1u) << "0 is never an ID";
    EXPECT_TRUE(AudioSampleProvider::Exists(a));

    AudioSampleProvider* slot = nullptr;
    EXPECT_FALSE(AudioSampleProvider::Acquire(12345, &slot));
    EXPECT_EQ(slot, nullptr);
    ASSERT_TRUE(AudioSampleProvider::Acquire(a, &slot));
    // One reference belongs to the registry and one to the slot.
    EXPECT_EQ(slot->GetReferenceCount(), 2);
    EXPECT_EQ(slot->GetChannelCount(), 2);
    EXPECT_EQ(slot->GetSampleRate(), 100u);
    EXPECT_EQ(slot->GetCapacityFrames(), 100u) << "one second";
    bool destroyed = false;
    slot->SetDestroyedCallback([](void* flag, AudioSampleProvider*) { *static_cast<bool*>(flag) = true; }, &destroyed);

    // Acquiring into a filled slot swaps the references.
    ASSERT_TRUE(AudioSampleProvider::Acquire(b, &slot));
    AudioSampleProvider* first = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(a, &first));
    // Still 2 and not 3: the slot gave up its reference to a when b was acquired into it, so what
    // remains is the registry's and this new one.
    EXPECT_EQ(first->GetReferenceCount(), 2);

    // Unregistering takes the ID out of the registry and drops the registry's reference, but the
    // object lives on while others hold it. A second call finds no such ID and returns false.
    EXPECT_TRUE(AudioSampleProvider::Unregister(a));
    EXPECT_FALSE(AudioSampleProvider::Unregister(a));
    EXPECT_FALSE(AudioSampleProvider::Exists(a));
    EXPECT_FALSE(destroyed) << "the test's reference keeps it";
    EXPECT_EQ(first->GetReferenceCount(), 1);
    AudioSampleProvider::Release(first);
    // The callback has run by the time Release returns, so destruction is not put off.
    EXPECT_TRUE(destroyed);

    EXPECT_TRUE(AudioSampleProvider::Unregister(b));
    AudioSampleProvider::Release(slot);
    // The counter is static and outlives the test, so it is left at a plain value instead of just
    // past the wrap.
    AudioSampleProvider::SetNextIDForTests(1000);
}

// Each row builds its own providers and shares nothing with the others, so rows can be added or
// moved freely. The row's name appears in any failure through the trace.
TEST(AudioSampleProviderRing, ProducerAndConsumerRuns)
{
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"more than one second into an empty provider writes one second and drops the rest",
         [] {
             LogCapture log;
             Provider provider(2, 1000);
             // The ring holds one second, here 1000 frames. Of the 1500 queued, the first 1000 are
             // kept, and the 500 that do not fit go to the overflow callback.
             EXPECT_EQ(provider.Queue(Constant(2 * 1500, 0.5f)), 1000u);
             EXPECT_EQ(provider.overflow, std::vector<uint32_t>{500});
             EXPECT_EQ(provider.p->GetReadableFrames(), 1000u);
             ASSERT_EQ(log.GetEntries().size(), 1u);
             EXPECT_STREQ(log.GetEntries()[0].message.c_str(), "AudioSampleProvider buffer overflow. 500 sample frames discarded.");
             // One stereo frame into a full ring: nothing is taken, and the single lost frame is
             // reported on its own.
             EXPECT_EQ(provider.Queue(Constant(2, 0.5f)), 0u);
             EXPECT_EQ(provider.overflow, (std::vector<uint32_t>{500, 1}));
         }},
        {"speed 1 with a steady producer: unchanged but the fade-in after the start's silence and the fade-out when dry",
         [] {
             Provider provider(2, 4800);
             std::vector<float> input(2 * 4000);
             // A rising ramp, so each sample has its own value and a dropped, repeated or swapped
             // frame would show. The steps are whole multiples of 1/16384, which a float holds
             // exactly here.
             for (size_t i = 0; i < input.size(); ++i)
                 input[i] = 0.25f + static_cast<float>(i) / 16384.0f;
             std::vector<float> output;
             size_t queued = 0;
             const size_t block = 256;
             auto queue = [&](size_t frames) {
                 // Trims the last block: 4000 frames are 15 blocks of 256 and a remainder of 160.
                 frames = std::min(frames, input.size() / 2 - queued);
                 provider.p->QueueSampleFrames(input.data() + queued * 2, static_cast<uint32_t>(frames));
                 queued += frames;
             };
             // Two blocks of lead. The first consume spends 64 frames on silence and reads 192,
             // leaving 320. The provider keeps back what it needs for a fade-out, so a producer
             // with no lead would give short or faded blocks.
             queue(2 * block);
             while (queued < input.size() / 2)
             {
                 std::vector<float> out = provider.Consume(block);
                 EXPECT_EQ(out.size(), 2 * block) << "never short while the producer is ahead";
                 output.insert(output.end(), out.begin(), out.end());
                 queue(block);
             }
             // Ends because an exhausted provider without fill-silence produces nothing. With
             // fill-silence switched on this loop would not stop.
             for (std::vector<float> out = provider.Consume(block); !out.empty(); out = provider.Consume(block))
                 output.insert(output.end(), out.begin(), out.end());
             ASSERT_EQ(output.size(), 2 * 64 + input.size()) << "64 frames of silence, then every frame once";
             for (size_t frame = 0; frame < output.size() / 2; ++frame)
                 for (size_t c = 0; c < 2; ++c)
                 {
                     const float got = output[frame * 2 + c];
                     if (frame < 64)
                     {
                         ASSERT_EQ(got, 0.0f) << frame;
                         continue;
                     }
                     const size_t source = frame - 64;
                     float expected = input[source * 2 + c];
                     // Frames 0 to 63 of the input are scaled up and frames 3936 to 3999 down;
                     // everything between must come out unchanged.
                     if (source < 64)
                         expected *= FadeInGain(static_cast<uint32_t>(source));
                     if (source >= input.size() / 2 - 64)
                         expected *= FadeOutGain(static_cast<uint32_t>(source - (input.size() / 2 - 64)));
                     ASSERT_FLOAT_EQ(got, expected) << frame;
                 }
             EXPECT_TRUE(provider.p->IsFadedOut());
         }},
        {"an empty provider: zeros after the frames-free callback with fill-silence, else nothing",
         [] {
             Provider provider(1, 500);
             EXPECT_TRUE(provider.Consume(100).empty());
             // The callback reports the free space, all 500 frames, although the consumer asked
             // for 100 and got none. It gives the producer a chance to queue before the gap is
             // filled.
             EXPECT_EQ(provider.freeFrames, std::vector<uint32_t>{500});
             provider.p->SetFillSilence(true);
             std::vector<float> out = provider.Consume(100);
             EXPECT_EQ(out, Constant(100, 0.0f));
             EXPECT_EQ(provider.freeFrames, (std::vector<uint32_t>{500, 500}));
         }},
        {"a discard fades out at most 64 stale frames, drops the others and fades the new frames in",
         [] {
             Provider provider(1, 2000);
             provider.Queue(Constant(1000, 1.0f));
             EXPECT_EQ(provider.Consume(100).size(), 100u);
             // The consume of 100 was 64 frames of silence and 36 read, so 964 frames are left to
             // become stale.
             const uint32_t stale = provider.p->GetReadableFrames();
             provider.p->DiscardQueuedFrames();
             // The discard is only noted here; it is carried out by the next consume, which needs
             // some of the stale frames for the fade-out.
             EXPECT_EQ(provider.p->GetPendingDiscard(), static_cast<int32_t>(stale));
             provider.Queue(Constant(200, 2.0f));
             const std::vector<float> out = provider.Consume(300);
             // 300 were asked for, but only 64 fading stale frames and the 200 new ones come out;
             // the other 900 stale frames are skipped.
             ASSERT_EQ(out.size(), 64u + 200u);
             for (uint32_t i = 0; i < 64; ++i)
                 ASSERT_FLOAT_EQ(out[i], FadeOutGain(i)) << i;
             for (uint32_t i = 0; i < 64; ++i)
                 ASSERT_FLOAT_EQ(out[64 + i], 2.0f * FadeInGain(i)) << i;
             // Stops at 200 because the provider runs dry in this block: the last 64 new frames,
             // from output 200 on, belong to the closing fade-out and are no longer at full level.
             for (uint32_t i = 128; i < 200; ++i)
                 ASSERT_EQ(out[i], 2.0f) << i;
             EXPECT_EQ(provider.p->GetPendingDiscard(), 0);
             EXPECT_EQ(provider.p->GetReadableFrames(), 0u);
         }},
        {"a threshold raised while the free space is below it gives one more notification at the next queue",
         [] {
             Provider provider(1, 1000);
             provider.p->SetFreeFrameThreshold(500);
             // Leaves 400 frames free, below the threshold of 500, which triggers the notice. The
             // 10 frames queued next only go further below it and stay silent.
             provider.Queue(Constant(600, 0.1f));
             EXPECT_EQ(provider.available, std::vector<uint32_t>{600}) << "crossed: the readable frames";
             provider.Queue(Constant(10, 0.1f));
             EXPECT_EQ(provider.available.size(), 1u);
             // Raising the threshold arms the notice again although 390 free frames were below the
             // old one already. It fires once, at the next queue with 620 readable, and not at the
             // one after.
             provider.p->SetFreeFrameThreshold(700);
             provider.Queue(Constant(10, 0.1f));
             EXPECT_EQ(provider.available, (std::vector<uint32_t>{600, 620}));
             provider.Queue(Constant(10, 0.1f));
             EXPECT_EQ(provider.available.size(), 2u);
             // Once playing, the 64 frames of the fade-out still owed are not counted as available.
             provider.Consume(200);
             provider.p->SetFreeFrameThreshold(900);
             provider.Queue(Constant(10, 0.1f));
             // The consume of 200 read 136 frames after its 64 of silence. Of the 640 queued, 504
             // remain, and without the 64 held for the fade-out 440 are reported.
             EXPECT_EQ(provider.available.back(), 630u + 10u - 136u - 64u);
         }},
        {"an inactive provider reads nothing and fades out; active again, it starts with silence and a fade-in",
         [] {
             Provider provider(1, 1000);
             provider.Queue(Constant(600, 1.0f));
             EXPECT_EQ(provider.Consume(100).size(), 100u);
             EXPECT_FALSE(provider.p->IsFadedOut());
             provider.p->SetActive(false);
             // The first consume while inactive returns nothing and only moves the fade to its
             // end; the 564 frames left from 600 stay queued.
             EXPECT_TRUE(provider.Consume(100).empty());
             EXPECT_TRUE(provider.p->IsFadedOut());
             EXPECT_EQ(provider.p->GetReadableFrames(), 564u) << "nothing read";
             provider.p->SetActive(true);
             const std::vector<float> out = provider.Consume(200);
             ASSERT_EQ(out.size(), 200u);
             EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 64), Constant(64, 0.0f));
             EXPECT_FLOAT_EQ(out[64 + 10], FadeInGain(10));
             // The last of the 200 is the 136th frame read, well past the 64-frame fade-in and so
             // at full level.
             EXPECT_EQ(out[199], 1.0f);
             // Speeds that cannot be honoured read nothing or at most the ring.
             provider.p->SetSpeed(std::nanf(""));
             EXPECT_EQ(provider.Consume(50).size(), 0u);
             provider.p->SetSpeed(1e9f);
             // 428 frames were left, 564 less the 136 just read. At this speed all of them are
             // used up, and the consumer still gets the 200 it asked for.
             EXPECT_EQ(provider.Consume(200).size(), 200u);
             EXPECT_EQ(provider.p->GetReadableFrames(), 0u);
         }},
        {"speed 1.5 drains 1.5 times faster and keeps the sine's pitch; speed 0.75 drains slower and keeps it too",
         [] {
             for (const float speed : {1.5f, 0.75f})
             {
                 SCOPED_TRACE(speed);
                 Provider provider(1, 48000);
                 const std::vector<float> sine = Sine(40000, 440.0, 48000.0);
                 // Fits into the ring, which holds 48000 frames, and outlasts the eight blocks at
                 // either speed, so starvation does not enter into the count.
                 provider.Queue(sine);
                 provider.p->SetSpeed(speed);
                 const uint32_t block = 2048;
                 std::vector<float> output;
                 for (int i = 0; i < 8; ++i)
                 {
                     const std::vector<float> out = provider.Consume(block);
                     output.insert(output.end(), out.begin(), out.end());
                 }
                 const uint32_t drained = 40000 - provider.p->GetReadableFrames();
                 // The start's 64 frames of silence take part of the first block.
                 const uint32_t expectedDrain = static_cast<uint32_t>(std::floor(speed * (block - 64))) +
                                                7 * static_cast<uint32_t>(std::floor(speed * block));
                 EXPECT_EQ(drained, expectedDrain);
                 // Starts at 128 to leave out the 64 frames of silence and the 64 of the fade-in.
                 // Plain resampling would move the ratio to about 1.5 or 0.75, far outside the 5
                 // percent allowed.
                 EXPECT_NEAR(CrossingRate(output, 128) / CrossingRate(sine, 0), 1.0, 0.05);
             }
         }},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        row.run();
    }
}

TEST(SampleChunkHistory, PushesPopsAndCopiesWindowsAcrossChunks)
{
    SampleChunkHistory history;
    history.SetChannelCount(1);
    // Builds a chunk with the audio memory label; with one channel, a chunk's samples are also its
    // frames.
    auto chunk = [](std::initializer_list<float> values) {
        dynamic_array<float> c(kMemAudio);
        for (float v : values)
            c.push_back(v);
        return c;
    };
    history.Push(chunk({1, 2, 3}));
    history.Push(chunk({4, 5}));
    history.Push(chunk({6}));
    EXPECT_EQ(history.GetTotalSamples(), 6u);
    EXPECT_EQ(history.GetSlotCount(), 3u) << "the ring grows while every slot holds data";
    float window[4] = {};
    // The 5 counts back from the newest sample and the 4 is the length. In 1 to 6, five back is
    // the 2, so the window is 2 to 5 and reaches across the first two chunks.
    history.CopyWindow(window, 5, 4, 0);
    EXPECT_EQ(std::vector<float>(window, window + 4), (std::vector<float>{2, 3, 4, 5}));
    EXPECT_EQ(history.GetOldestSize(), 3u);
    // Drops a whole chunk, not one sample: 1, 2 and 3 go together and the total falls from 6 to 3.
    EXPECT_TRUE(history.PopOldest());
    EXPECT_EQ(history.GetTotalSamples(), 3u);
    history.Push(chunk({7, 8}));
    EXPECT_EQ(history.GetSlotCount(), 3u) << "the freed slot is reused";
    float tail[5] = {};
    // The freed slot now holds the newest chunk, so this window also shows that order follows the
    // pushes and not the slots' positions.
    history.CopyWindow(tail, 5, 5, 0);
    EXPECT_EQ(std::vector<float>(tail, tail + 5), (std::vector<float>{4, 5, 6, 7, 8}));
    // Besides emptying the history this shrinks it to a single slot, and popping from it then
    // fails instead of reaching into an empty one.
    history.Reset();
    EXPECT_EQ(history.GetTotalSamples(), 0u);
    EXPECT_EQ(history.GetSlotCount(), 1u);
    EXPECT_FALSE(history.PopOldest());
}

// Registers the module around each test and captures the log, so refusals can be checked by their
// text. Providers made in a test's body are gone before TearDown unregisters the module.
class DSPSampleProvidersTest : public testing::Test
{
protected:
    void SetUp() override { RegisterAudioModule(); }
    void TearDown() override { UnregisterAudioModule(); }
    LogCapture m_Log;
};

TEST_F(DSPSampleProvidersTest, InsertAppendsAtMinusOneRefusesTheSizeAndEnablesWhatItHolds)
{
    Provider a(1, 100), b(1, 100), c(1, 100);
    DSPSampleProviders node(2);
    DSPSampleProviders::ProviderIDSet ids{a.id, b.id, c.id};
    // Switched off first, so that finding it enabled later shows that Insert did it.
    a.p->SetEnabled(false);
    node.Insert(0, -1, a.p);
    node.Insert(0, -1, b.p);
    ASSERT_EQ(node.GetArray(0).size(), 2u);
    EXPECT_EQ(node.GetArray(0)[1], b.p) << "appended";
    EXPECT_TRUE(a.p->IsEnabled());
    // The registry, the test and now the array each hold one reference.
    EXPECT_EQ(a.p->GetReferenceCount(), 3);

    // Only -1 appends. With two entries the valid indexes are 0 and 1, and 2 is refused by both
    // Insert and Set, with a message and without taking a reference.
    node.Insert(0, 2, c.p);
    EXPECT_EQ(node.GetArray(0).size(), 2u) << "an index equal to the size is refused";
    ASSERT_EQ(m_Log.GetEntries().size(), 1u);
    EXPECT_STREQ(m_Log.GetEntries()[0].message.c_str(), "Trying to insert provider at index 2 in array of size 2");
    node.Set(0, 2, c.p);
    EXPECT_STREQ(m_Log.GetEntries()[1].message.c_str(), "Trying to set provider at index 2 in array of size 2");
    EXPECT_EQ(c.p->GetReferenceCount(), 2) << "nothing was taken";

    node.Insert(0, 0, c.p);
    EXPECT_EQ(node.GetArray(0)[0], c.p);
    EXPECT_EQ(node.GetArray(0)[1], a.p) << "later slots move up";
    // Empties the slot without removing it: the array is now c, null, b. The set of IDs is not
    // involved, which matters for the last check on it.
    node.Set(0, 1, nullptr);
    EXPECT_EQ(a.p->GetReferenceCount(), 2) << "the slot's reference is dropped";

    // Takes c out of the array, out of the set and out of use, and drops the array's reference to
    // it.
    node.Remove(0, 0, ids);
    EXPECT_EQ(ids, (DSPSampleProviders::ProviderIDSet{a.id, b.id}));
    EXPECT_FALSE(c.p->IsEnabled());
    EXPECT_EQ(c.p->GetReferenceCount(), 2);
    // Puts c back under the second array, so RemoveAll has to go through more than one.
    node.Insert(1, -1, c.p);
    node.RemoveAll(ids);
    EXPECT_EQ(node.GetArrayCount(), 0u);
    // The ID of a stays because its slot was emptied earlier, so RemoveAll no longer met it. The
    // ID of c had already left with Remove, and erasing it again does no harm.
    EXPECT_EQ(ids, DSPSampleProviders::ProviderIDSet{a.id}) << "only the IDs of providers held leave the set";
    EXPECT_FALSE(b.p->IsEnabled());
    EXPECT_EQ(b.p->GetReferenceCount(), 2);
    EXPECT_EQ(c.p->GetReferenceCount(), 2);
}

TEST_F(DSPSampleProvidersTest, TheModuleSlotsForwardToTheRegistry)
{
    IAudio& audio = *GetAudioModule();
    Provider provider(2, 300);
    EXPECT_TRUE(audio.SampleProviderExists(provider.id));
    AudioSampleProvider* slot = nullptr;
    ASSERT_TRUE(audio.AcquireSampleProvider(provider.id, &slot));
    EXPECT_EQ(slot, provider.p);
    EXPECT_EQ(audio.GetSampleProviderChannelCount(slot), 2);
    EXPECT_EQ(audio.GetSampleProviderSampleRate(slot), 300u);
    audio.SetSampleProviderEnabled(slot, false);
    // A disabled provider takes no frames at all, though its ring is empty.
    EXPECT_EQ(provider.Queue(Constant(20, 1.0f)), 0u);
    audio.SetSampleProviderEnabled(slot, true);
    // 200 samples are 100 stereo frames, well inside the ring of 300.
    EXPECT_EQ(provider.Queue(Constant(200, 1.0f)), 100u);
    std::vector<float> buffer(2 * 100);
    // The length here is in frames, while the provider's own method of the same name takes
    // samples.
    EXPECT_EQ(audio.ConsumeSampleFrames(slot, buffer.data(), 100), 100u) << "64 frames of silence, then 36 read";
    EXPECT_EQ(provider.p->GetReadableFrames(), 64u);
    // The slot's reference is separate from the one the Provider object holds and must be given
    // back on its own, or the provider would outlive the test.
    AudioSampleProvider::Release(slot);
}
} // namespace AudioSampleProviderTests
