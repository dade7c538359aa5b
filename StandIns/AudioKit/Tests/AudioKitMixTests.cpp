// Exact mixing in stepped mode with PCM clips made here: the pan law's centre gain, the frequency
// ratio, group volumes, mute and pause, a DSP-clock start, a loop's wrap, a position set mid-way, the
// PCM formats, a mono voice against a frame-by-frame model, the group's DSP units, virtual voices by
// priority and the voice state revision, blocks where only some groups sound, setters given the value
// they hold and a 3D channel's frame of values set in one call, and stepped updates that mix the whole
// blocks due.
#include "StandIns/AudioKit/Tests/AudioKitTestSupport.h"

#include "StandIns/AudioKit/AudioKitInternal.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

namespace AudioKitTests
{
using namespace AudioKit;

namespace
{
// Expected values take the gain from PanGains and not from a written-out root of one half, because
// the tests compare floats for equality and a constant off by one last bit would fail them.
float CentreLeft()
{
    float left = 0, right = 0;
    PanGains(0.0f, &left, &right);
    return left;
}

// frames[i] = clip[map(i)] * gain, or 0 where map answers -1.
template <class Map> void ExpectFrames(const std::vector<float>& actual, const std::vector<float>& clip, float gain, Map map)
{
    // The map's answers index the clip unchecked, so it must answer a negative number past the
    // clip's end. A failed ASSERT here leaves only this helper; the calling test goes on. Since ==
    // takes -0 for 0, tests that care about the sign check it themselves.
    for (size_t i = 0; i < actual.size(); ++i)
    {
        const long from = map(static_cast<long>(i));
        const float expected = from < 0 ? 0.0f : clip[static_cast<size_t>(from)] * gain;
        ASSERT_EQ(expected, actual[i]) << "frame " << i;
    }
}
} // namespace

// Adds nothing to the fixture; the type gives these tests a suite name of their own.
class AudioKitMix : public KitFixture
{
};

// The 600 frames end inside the third block, at its frame 88, so the test also covers the zeros a
// voice leaves in the rest of a block.
TEST_F(AudioKitMix, OneVoiceEqualsTheClipTimesTheCentreGainWhenAtVolumeOneAndPanZero)
{
    Start(256);
    const std::vector<float> clip = Ramp(600);
    Channel* channel = Play(FloatClip(clip));
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(3));
    ASSERT_EQ(2, m_Capture.channels);
    // Samples are interleaved: three blocks of 256 frames on two channels make 1536 values, with
    // frame i at 2i and 2i + 1.
    ASSERT_EQ(768u * 2, m_Capture.samples.size());
    float left = 0, right = 0;
    PanGains(0.0f, &left, &right);
    for (size_t i = 0; i < 768; ++i)
    {
        const float expectedLeft = i < 600 ? clip[i] * left : 0.0f;
        const float expectedRight = i < 600 ? clip[i] * right : 0.0f;
        ASSERT_EQ(expectedLeft, m_Capture.samples[2 * i]) << i;
        ASSERT_EQ(expectedRight, m_Capture.samples[2 * i + 1]) << i;
    }
    EXPECT_NEAR(std::sqrt(0.5f), left, 1e-6f);
}

// The host clock moved by any number of samples: each update mixes the whole blocks then due and no
// more, and a setter made in a frame that is due no block sounds from the next block mixed.
TEST_F(AudioKitMix, SteppedUpdatesMixTheWholeBlocksDueAndKeepSettersOfFramesDueNone)
{
    Start(256);
    const std::vector<float> clip = Ramp(1200);
    Channel* channel = Play(FloatClip(clip));
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    struct Frame
    {
        uint64_t advance;    // samples the host clock moves on by before the update
        float volume;        // set before the update, below zero for none
        size_t framesMixed;  // after the update, in all
    };
    // The clock's running total after each row is 100, 200, 256, 556, 656, 656, 856 and 1456
    // samples. The frames mixed are that total rounded down to a multiple of 256, so the last row
    // makes two blocks in one update: 1456 holds five blocks, 1280 frames.
    const Frame frames[] = {
        {100, -1.0f, 0},   // within the first block
        {100, -1.0f, 0},   // still within it
        {56, -1.0f, 256},  // exactly at its end
        {300, -1.0f, 512}, // past the second's end
        {100, 0.5f, 512},  // within the third: the setter waits for it
        {0, -1.0f, 512},   // the clock standing
        {200, -1.0f, 768}, // past the third's end: mixed at the new volume
        {600, -1.0f, 1280},
    };
    for (const Frame& frame : frames)
    {
        ASSERT_EQ(kResultOk, m_System->advanceClock(frame.advance));
        if (frame.volume >= 0.0f)
        {
            ASSERT_EQ(kResultOk, channel->setVolume(frame.volume));
        }
        ASSERT_EQ(kResultOk, m_System->update());
        ASSERT_EQ(frame.framesMixed * 2, m_Capture.samples.size()) << "after " << frame.advance << " samples";
        uint32_t hi = 0, lo = 0;
        ASSERT_EQ(kResultOk, m_System->getDSPClock(&hi, &lo));
        // The DSP clock counts the frames mixed, not the samples the host clock moved by: after
        // the first row the host stands at 100 and the DSP clock at 0. It comes as two 32-bit
        // halves, joined here.
        EXPECT_EQ(frame.framesMixed, (static_cast<uint64_t>(hi) << 32) | lo);
    }
    const std::vector<float> left = Left();
    // The output splits into three parts: frames 0 to 511 at full volume, 512 to 1199 at half, and
    // 1200 to 1279 silent after the clip's end. The volume was set at host sample 656, inside the
    // third block, yet holds from that block's first frame, 512.
    ExpectFrames(std::vector<float>(left.begin(), left.begin() + 512), clip, CentreLeft(), [](long i) { return i; });
    ExpectFrames(std::vector<float>(left.begin() + 512, left.begin() + 1200), std::vector<float>(clip.begin() + 512, clip.end()),
                 CentreLeft() * 0.5f, [](long i) { return i; });
    ExpectFrames(std::vector<float>(left.begin() + 1200, left.end()), clip, 0.0f, [](long) { return -1L; });
}

TEST_F(AudioKitMix, FrequencyRatioTwoPlaysInHalfTheSamplesWhenSetOnTheChannelOrAGroup)
{
    struct Row
    {
        const char* what;
        float frequency, outerPitch, innerPitch;
    };
    // Each row reaches a ratio of 2 by another way: 96000 / 48000, an inner pitch of 2, and 4 *
    // 0.5. The last would give another ratio if only the nearest group counted, or if the pitches
    // were added.
    const Row rows[] = {
        {"channel frequency 96000", 96000.0f, 1.0f, 1.0f},
        {"group pitch 2", 48000.0f, 1.0f, 2.0f},
        {"pitches multiply", 48000.0f, 4.0f, 0.5f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Start(256);
        const std::vector<float> clip = Ramp(600);
        ChannelGroup *outer = nullptr, *inner = nullptr;
        ASSERT_EQ(kResultOk, m_System->createChannelGroup("outer", &outer));
        ASSERT_EQ(kResultOk, m_System->createChannelGroup("inner", &inner));
        ASSERT_EQ(kResultOk, outer->addGroup(inner));
        ASSERT_EQ(kResultOk, outer->setPitch(row.outerPitch));
        ASSERT_EQ(kResultOk, inner->setPitch(row.innerPitch));
        Channel* channel = Play(FloatClip(clip));
        ASSERT_EQ(kResultOk, channel->setChannelGroup(inner));
        ASSERT_EQ(kResultOk, channel->setFrequency(row.frequency));
        ASSERT_EQ(kResultOk, channel->setPaused(false));
        ASSERT_EQ(kResultOk, m_System->mixBlocks(2));
        // At a ratio of 2 the voice lands on whole frames, so no interpolation enters: output i is
        // clip frame 2i, and the 600 frames are used up after 300 outputs.
        ExpectFrames(Left(), clip, CentreLeft(), [](long i) { return i < 300 ? 2 * i : -1; });
        // Starts true to show that isPlaying writes its answer even when it reports that the
        // handle is gone.
        bool playing = true;
        EXPECT_EQ(kResultInvalidHandle, channel->isPlaying(&playing)); // ended and reported in that update
        EXPECT_FALSE(playing);
        // Every row opens a new system, so the one before is closed by hand and the capture, which
        // belongs to the fixture, is emptied apart from it. GoogleTest calls TearDown again after
        // the body, so it must bear being called twice.
        TearDown();
        m_Capture = Capture{};
    }
}

// A setter given the value its channel already holds queues no command, and the voice goes on with
// that value; a changed value still reaches the voice, a value set back before the block is the one heard.
TEST_F(AudioKitMix, SettingTheHeldValueQueuesNothingAndTheVoiceKeepsIt)
{
    Start(256);
    const std::vector<float> clip = Ramp(1000);
    Channel* channel = Play(FloatClip(clip));
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    ASSERT_EQ(kResultOk, channel->setVolume(0.5f));
    const Vector at{1, 2, 3};
    ASSERT_EQ(kResultOk, channel->set3DAttributes(&at, nullptr));
    // The first block is mixed before the counter is read, so the setters that prepare the channel
    // are not part of what is counted.
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));

    const uint64_t queued = channel->m_System->commandSequence;
    // Volume and position repeat what was set above. The other rows rely on the channel's starting
    // values: 48000 Hz for this clip, pan 0, not muted, priority 128, distances 1 and 10000,
    // spread 0, pan level 1. A change to one of those defaults makes its row queue a command and
    // fails the count below.
    const std::function<Result()> same[] = {
        [&] { return channel->setVolume(0.5f); },          [&] { return channel->setFrequency(48000.0f); },
        [&] { return channel->setPan(0.0f); },             [&] { return channel->setMute(false); },
        [&] { return channel->setPriority(128); },         [&] { return channel->set3DAttributes(&at, nullptr); },
        [&] { return channel->set3DMinMaxDistance(1, 10000); }, [&] { return channel->set3DSpread(0); },
        [&] { return channel->set3DPanLevel(1); },
    };
    for (size_t i = 0; i < std::size(same); ++i)
        ASSERT_EQ(kResultOk, same[i]()) << "setter " << i;
    EXPECT_EQ(queued, channel->m_System->commandSequence);

    // Each call is compared with the value the channel holds at that moment, not with what the
    // voice last played. So 0.5 to 0.25 and 0.25 to 0.5 both queue, two commands in all, although
    // no block is mixed at 0.25.
    ASSERT_EQ(kResultOk, channel->setVolume(0.25f));
    ASSERT_EQ(kResultOk, channel->setVolume(0.5f));
    EXPECT_EQ(queued + 2, channel->m_System->commandSequence);
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    // Covers both blocks: the second goes on from clip frame 256 at the same gain, with no trace
    // of the 0.25 in between.
    ExpectFrames(Left(), clip, CentreLeft() * 0.5f, [](long i) { return i; });
}

TEST_F(AudioKitMix, GroupVolumesMultiplyWhenNested)
{
    Start(256);
    const std::vector<float> clip = Ramp(512);
    ChannelGroup *outer = nullptr, *inner = nullptr;
    ASSERT_EQ(kResultOk, m_System->createChannelGroup("outer", &outer));
    ASSERT_EQ(kResultOk, m_System->createChannelGroup("inner", &inner));
    ASSERT_EQ(kResultOk, outer->addGroup(inner));
    ASSERT_EQ(kResultOk, outer->setVolume(0.25f));
    ASSERT_EQ(kResultOk, inner->setVolume(0.5f));
    Channel* channel = Play(FloatClip(clip));
    ASSERT_EQ(kResultOk, channel->setVolume(0.75f));
    ASSERT_EQ(kResultOk, channel->setChannelGroup(inner));
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(2));
    const std::vector<float> left = Left();
    // The factors stand in the order that gives the mix's floats: channel volume times pan gain
    // first, then the inner group, then the outer. Multiplying by 0.5 and 0.25 only moves the
    // exponent, so the rounding that matters is in 0.75 times the centre gain.
    for (size_t i = 0; i < 512; ++i)
        ASSERT_EQ(clip[i] * (0.75f * CentreLeft()) * 0.5f * 0.25f, left[i]) << i;
    ChannelGroup* parent = nullptr;
    EXPECT_EQ(kResultOk, inner->getParentGroup(&parent));
    EXPECT_EQ(outer, parent);
    // The outer group already holds the inner one, so this would close a circle in the tree. It is
    // refused with the result that circular unit links get.
    EXPECT_EQ(kResultDSPConnection, inner->addGroup(outer));
}

// Every row is silent; they differ in whether time passes. Mute and volume 0 let the voice run on,
// 3 * 128 = 384 frames, while pausing the channel or its group holds it at 0.
TEST_F(AudioKitMix, SilenceWhenTheChannelOrItsGroupIsMutedOrPaused)
{
    struct Row
    {
        const char* what;
        std::function<void(Channel*, ChannelGroup*)> apply;
        bool advances;
    };
    const Row rows[] = {
        {"channel muted", [](Channel* c, ChannelGroup*) { c->setMute(true); }, true},
        {"channel paused", [](Channel* c, ChannelGroup*) { c->setPaused(true); }, false},
        {"group muted", [](Channel*, ChannelGroup* g) { g->setMute(true); }, true},
        {"group paused", [](Channel*, ChannelGroup* g) { g->setPaused(true); }, false},
        {"group at volume 0", [](Channel*, ChannelGroup* g) { g->setVolume(0.0f); }, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Start(128);
        ChannelGroup* group = nullptr;
        ASSERT_EQ(kResultOk, m_System->createChannelGroup("g", &group));
        // The clip is longer than the 384 frames mixed, so the voice can't end and its handle
        // still answers getPosition.
        Channel* channel = Play(FloatClip(Ramp(1000)));
        ASSERT_EQ(kResultOk, channel->setChannelGroup(group));
        ASSERT_EQ(kResultOk, channel->setPaused(false));
        // Applied after the channel is unpaused but before the first block, so even frame 0 must
        // be silent.
        row.apply(channel, group);
        ASSERT_EQ(kResultOk, m_System->mixBlocks(3));
        for (float sample : m_Capture.samples)
            ASSERT_EQ(0.0f, sample);
        uint32_t position = 0;
        ASSERT_EQ(kResultOk, channel->getPosition(&position, kTimeUnitPCM));
        EXPECT_EQ(row.advances ? 384u : 0u, position);
        TearDown();
        m_Capture = Capture{};
    }
}

TEST_F(AudioKitMix, StartDelayBeginsOnItsExactDSPTickWhenScheduled)
{
    Start(256);
    const std::vector<float> clip = Ramp(400);
    Channel* channel = Play(FloatClip(clip));
    // The tick is a 64-bit DSP-clock value handed over as a high and a low half. Tick 300 is frame
    // 44 of the second block, which shows that a start isn't rounded to a block's edge.
    ASSERT_EQ(kResultOk, channel->setDelay(kDelayTypeDSPClockStart, 0, 300));
    // The high half starts at 1, so a getter that left it untouched would fail the check for 0.
    uint32_t hi = 1, lo = 0;
    ASSERT_EQ(kResultOk, channel->getDelay(kDelayTypeDSPClockStart, &hi, &lo));
    EXPECT_EQ(0u, hi);
    EXPECT_EQ(300u, lo);
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(3));
    // 400 frames from tick 300 end at 700, inside the 768 mixed, so both edges are seen.
    ExpectFrames(Left(), clip, CentreLeft(), [](long i) { return i >= 300 && i < 700 ? i - 300 : -1; });
}

// Two voices play at once and only the first is heard. It is cut at tick 100, in the first block;
// the other pauses at tick 333, in the second, and is checked by its state and position.
TEST_F(AudioKitMix, EndAndPauseDelaysCutOnTheirTicks)
{
    Start(256);
    const std::vector<float> clip = Ramp(2000);
    Channel* ending = Play(FloatClip(clip));
    ASSERT_EQ(kResultOk, ending->setDelay(kDelayTypeDSPClockEnd, 0, 100));
    ASSERT_EQ(kResultOk, ending->setPaused(false));
    Channel* pausing = Play(FloatClip(clip));
    // Muted so that its frames stay out of the capture, which must hold the ending voice alone. A
    // muted voice still advances, so its position can be checked.
    ASSERT_EQ(kResultOk, pausing->setMute(true));
    ASSERT_EQ(kResultOk, pausing->setDelay(kDelayTypeDSPClockPause, 0, 333));
    ASSERT_EQ(kResultOk, pausing->setPaused(false));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(2));
    ExpectFrames(Left(), clip, CentreLeft(), [](long i) { return i < 100 ? i : -1; });
    bool paused = false;
    ASSERT_EQ(kResultOk, pausing->getPaused(&paused));
    EXPECT_TRUE(paused);
    uint32_t position = 0;
    ASSERT_EQ(kResultOk, pausing->getPosition(&position, kTimeUnitPCM));
    // The pause tick itself isn't played: frames 0 to 332 went by and 333 comes next.
    EXPECT_EQ(333u, position);
}

TEST_F(AudioKitMix, LoopWrapsSampleExactlyWhenLoopPointsAreSet)
{
    Start(256);
    const std::vector<float> clip = Ramp(100);
    Sound* sound = FloatClip(clip, 48000, 1, kModeLoopNormal);
    ASSERT_EQ(kResultOk, sound->setLoopPoints(20, kTimeUnitPCM, 79, kTimeUnitPCM));
    // Loop ends are inclusive, so the last one allowed in a clip of 100 frames is 99. The refused
    // call must leave the points 20 and 79 in place, as the playback below shows.
    EXPECT_EQ(kResultInvalidParam, sound->setLoopPoints(20, kTimeUnitPCM, 100, kTimeUnitPCM));
    Channel* channel = Play(sound);
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(2));
    // The loop is 79 - 20 + 1 = 60 frames long. Output 79 is clip frame 79, output 80 goes back to
    // frame 20, and output 140 is the next return to it.
    ExpectFrames(Left(), clip, CentreLeft(), [](long i) { return i < 80 ? i : 20 + (i - 80) % 60; });
    // Loop off through the channel's mode: it plays on to the end and stops.
    ASSERT_EQ(kResultOk, channel->setMode(kModeLoopOff));
    m_Capture.samples.clear();
    // After 512 frames the voice stands at 20 + (512 - 80) % 60 = 32. With the loop off, 68 frames
    // remain, which this block of 256 more than covers.
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    bool playing = true;
    // The result is left unchecked, since the handle of an ended channel may be refused; only the
    // flag counts.
    channel->isPlaying(&playing);
    EXPECT_FALSE(playing);
}

// A mono float clip's voice, one block at a time against a frame-by-frame model of the resample (the
// 32.32 step, the interpolation towards the next frame, the loop's wrap, the clip's last frame held):
// equal to the bit where the mix goes by runs and where it takes a frame at a time.
namespace
{
// Zero means "not set" in several fields, so a loop that ends at frame 0, or a later frequency of
// exactly 0, can't be written as a case. The clips are 48000 Hz, so a frequency divided by 48000
// is the step in frames.
struct VoiceCase
{
    const char* what;
    uint32_t clipFrames;
    bool loop;
    uint32_t loopStart, loopEnd; // loopEnd 0: the sound's own points
    float frequency;
    float laterFrequency; // set after the first block; 0: unchanged
    uint32_t startAt, endAt;     // DSP-clock delays, 0: none
    uint32_t position;
};

// The left channel the model plays for the case, `frames` long, at the voice's gain.
std::vector<float> ModelLeft(const std::vector<float>& clip, const VoiceCase& c, uint32_t block, uint32_t frames, float gain)
{
    // Keeps the clip position as 32.32 fixed point, the frame in the high half and the fraction in
    // the low half, and steps one output frame at a time with no shortcuts. Anything not reached,
    // before the start, after the end or past an unlooped clip, stays at the initial 0.
    const uint64_t length = clip.size();
    const uint64_t loopStart = c.loopEnd != 0 ? c.loopStart : 0;
    const uint64_t loopEnd = c.loopEnd != 0 ? c.loopEnd : length - 1;
    // In the position's own 32.32 units, so a wrap is one subtraction that keeps the fraction.
    // Points 20 and 79 give 60 << 32.
    const uint64_t loopLength = (loopEnd - loopStart + 1) << 32;
    // Rounds the ratio to the nearest 1/2^32 of a frame: 72000 Hz gives 1.5, which is 6442450944.
    // The rounding must match the mixer's, because an error of one unit adds up over the frames
    // and breaks the equality. A ratio of zero or less gives a step of 0, which holds the
    // position.
    const auto stepOf = [](float frequency) {
        const double ratio = static_cast<double>(frequency) * 1.0f / 48000;
        return ratio <= 0.0 ? uint64_t{0} : static_cast<uint64_t>(std::llround(ratio * 4294967296.0));
    };
    std::vector<float> left(frames, 0.0f);
    uint64_t position = static_cast<uint64_t>(c.position) << 32;
    // k is both the output frame and the DSP tick, as the case starts with a fresh clock. The
    // start tick is played, the end tick is not.
    for (uint32_t k = c.startAt; k < frames && (c.endAt == 0 || k < c.endAt); ++k)
    {
        // The later frequency holds from the second block's first frame, because the test sets it
        // between the first block and the rest.
        const uint64_t step = stepOf(k >= block && c.laterFrequency != 0 ? c.laterFrequency : c.frequency);
        const uint64_t i = position >> 32;
        if (!c.loop && i >= length)
            break;
        // The neighbour to interpolate towards. On the loop's last frame it is the loop's first,
        // so the seam is smooth. At the end of an unlooped clip there is none, and the line for b
        // repeats the last frame instead.
        const uint64_t j = c.loop && i == loopEnd ? loopStart : i + 1;
        const float a = clip[i];
        const float b = j < length ? clip[j] : a;
        // The cast to 32 bits drops the whole frames and leaves the fraction: a low half of 2^31
        // becomes 0.5.
        const float frac = static_cast<float>(static_cast<uint32_t>(position)) * (1.0f / 4294967296.0f);
        // The order of operations is part of the model. An equal formula, such as a * (1 - frac) +
        // b * frac, may round differently and would no longer match to the bit.
        left[k] = (a + (b - a) * frac) * gain;
        position += step;
        // A loop and not a single test, because one step may pass a short loop more than once.
        // With points 20 and 79 and a step of 3, the position goes 78, 81 and wraps to 21; without
        // the wrap the next read would leave the loop.
        while (c.loop && (position >> 32) > loopEnd)
            position -= loopLength;
    }
    return left;
}
} // namespace

TEST_F(AudioKitMix, MonoVoiceEqualsTheFrameModelWhenItWrapsEndsStartsOrChangesPitchMidBlock)
{
    // Each case puts one event where a mix by runs could go wrong. In the last one the step is
    // 30000 / 48000 = 0.625, so from frame 597 it plays 597, 597.625, 598.25, 598.875 and 599.5,
    // holds the last frame for the fifth, and is silent after. The case of 256 frames ends exactly
    // on the block's edge.
    const VoiceCase cases[] = {
        {"whole clip looped, fractional step", 100, true, 0, 0, 65760.0f, 0.0f, 0, 0, 0},
        {"loop points, a step of three frames jumps the loop's end", 100, true, 20, 79, 144000.0f, 0.0f, 0, 0, 0},
        {"a loop of one frame", 100, true, 50, 50, 37000.0f, 0.0f, 0, 0, 0},
        {"loop reached from a position past its start", 100, true, 10, 60, 48000.0f, 0.0f, 0, 0, 57},
        {"unlooped, ends mid-block on a fractional step", 300, false, 0, 0, 72000.0f, 0.0f, 0, 0, 0},
        {"unlooped, the last frame reached exactly", 256, false, 0, 0, 48000.0f, 0.0f, 0, 0, 0},
        {"started mid-block", 500, false, 0, 0, 35040.0f, 0.0f, 77, 0, 0},
        {"ended mid-block by its delay", 1000, true, 0, 0, 52800.0f, 0.0f, 0, 401, 0},
        {"pitch raised after the first block", 2000, true, 0, 0, 44100.0f, 96000.0f, 0, 0, 0},
        {"pitch dropped to nothing after the first block", 2000, false, 0, 0, 61000.0f, 0.01f, 0, 0, 0},
        {"frequency zero holds the first frame", 200, false, 0, 0, 0.0f, 0.0f, 0, 0, 30},
        {"the position set near the clip's end", 600, false, 0, 0, 30000.0f, 0.0f, 0, 0, 597},
    };
    constexpr uint32_t kBlocks = 3;
    for (const VoiceCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Start(256);
        const std::vector<float> clip = Ramp(c.clipFrames);
        Sound* sound = FloatClip(clip, 48000, 1, c.loop ? kModeLoopNormal : kModeLoopOff);
        // With no points in the case the sound keeps its own, the whole clip, which is what
        // ModelLeft assumes for a loopEnd of 0.
        if (c.loopEnd != 0)
        {
            ASSERT_EQ(kResultOk, sound->setLoopPoints(c.loopStart, kTimeUnitPCM, c.loopEnd, kTimeUnitPCM));
        }
        Channel* channel = Play(sound);
        // Frequency, position and delays are all set before the channel is unpaused, so they hold
        // from the first frame mixed. The model has them fixed from its start.
        ASSERT_EQ(kResultOk, channel->setFrequency(c.frequency));
        if (c.position != 0)
        {
            ASSERT_EQ(kResultOk, channel->setPosition(c.position, kTimeUnitPCM));
        }
        if (c.startAt != 0)
        {
            ASSERT_EQ(kResultOk, channel->setDelay(kDelayTypeDSPClockStart, 0, c.startAt));
        }
        if (c.endAt != 0)
        {
            ASSERT_EQ(kResultOk, channel->setDelay(kDelayTypeDSPClockEnd, 0, c.endAt));
        }
        ASSERT_EQ(kResultOk, channel->setPaused(false));
        // Mixed as one block and then two, so that a later frequency takes effect at frame 256.
        // The same 256 is handed to the model as its block length.
        ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
        if (c.laterFrequency != 0)
            channel->setFrequency(c.laterFrequency); // an ended voice's handle may be gone
        ASSERT_EQ(kResultOk, m_System->mixBlocks(kBlocks - 1));
        const std::vector<float> expected = ModelLeft(clip, c, 256, 256 * kBlocks, CentreLeft());
        const std::vector<float> left = Left();
        // The sizes are compared first, as the loop below indexes both vectors by the output's
        // length.
        ASSERT_EQ(expected.size(), left.size());
        for (size_t k = 0; k < left.size(); ++k)
            ASSERT_EQ(expected[k], left[k]) << "frame " << k;
        TearDown();
        m_Capture = Capture{};
    }
}

TEST_F(AudioKitMix, PlaybackStartsAtThePositionSetMidWay)
{
    Start(256);
    const std::vector<float> clip = Ramp(600);
    Channel* channel = Play(FloatClip(clip));
    ASSERT_EQ(kResultOk, channel->setPosition(250, kTimeUnitPCM));
    uint32_t position = 0;
    ASSERT_EQ(kResultOk, channel->getPosition(&position, kTimeUnitPCM));
    EXPECT_EQ(250u, position);
    // 600 is the clip's length and so one past its last frame. The refusal must not move the
    // voice: the output below still starts at 250.
    EXPECT_EQ(kResultInvalidPosition, channel->setPosition(600, kTimeUnitPCM));
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(2));
    // From frame 250 the clip has 350 frames left, so the voice stops inside the second block.
    ExpectFrames(Left(), clip, CentreLeft(), [](long i) { return i < 350 ? 250 + i : -1; });
}

TEST_F(AudioKitMix, PCMFormatsConvertWhenDecodedAtLoad)
{
    struct Row
    {
        int32_t format;
        std::vector<uint8_t> bytes;
        std::vector<float> expected;
    };
    const float minus = -1.0f;
    // The float row's bytes are copied from real floats, so they are in the machine's own order
    // and not written out by hand.
    std::vector<uint8_t> floats(8);
    const float values[2] = {0.5f, minus};
    std::memcpy(floats.data(), values, 8);
    // The expected values are sums of powers of two that a float holds exactly, so the conversion
    // can be checked with == and not with a tolerance.
    const Row rows[] = {
        {kSoundFormatPCM8, {0x80, 0xc0, 0x00}, {0.0f, 0.5f, -1.0f}},
        {kSoundFormatPCM16, {0x00, 0x40, 0x00, 0x80}, {0.5f, -1.0f}},
        {kSoundFormatPCM24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xc0}, {0.5f, -0.5f}},
        {kSoundFormatPCMFloat, floats, {0.5f, -1.0f}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.format);
        Start(64);
        CreateSoundExInfo info;
        // The raw mode has no header to read, so the format, channel count and rate come from this
        // structure. The length is in bytes and is needed because a bare memory pointer doesn't
        // carry one.
        info.cbsize = sizeof(info);
        info.length = static_cast<uint32_t>(row.bytes.size());
        info.numchannels = 1;
        info.defaultfrequency = 48000;
        info.format = row.format;
        Sound* sound = nullptr;
        // In the memory mode the name argument is the data's address, hence the cast from bytes to
        // char.
        ASSERT_EQ(kResultOk, m_System->createSound(reinterpret_cast<const char*>(row.bytes.data()),
                                                   kModeOpenMemory | kModeOpenRaw, &info, &sound));
        int32_t format = 0, channels = 0, bits = 0;
        ASSERT_EQ(kResultOk, sound->getFormat(nullptr, &format, &channels, &bits));
        EXPECT_EQ(row.format, format);
        EXPECT_EQ(1, channels);
        uint32_t length = 0;
        ASSERT_EQ(kResultOk, sound->getLength(&length, kTimeUnitPCM));
        EXPECT_EQ(row.expected.size(), length);
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t l1 = 0, l2 = 0;
        // The range is in bytes: frames * bits / 8 for one channel, such as 2 * 24 / 8 = 6. The
        // lock must show the bytes as they were given, not the converted floats, and all of them
        // in the first of its two parts.
        ASSERT_EQ(kResultOk, sound->lock(0, length * bits / 8, &p1, &p2, &l1, &l2));
        EXPECT_EQ(0, std::memcmp(p1, row.bytes.data(), row.bytes.size()));
        EXPECT_EQ(kResultOk, sound->unlock(p1, p2, l1, l2));
        Channel* channel = Play(sound);
        ASSERT_EQ(kResultOk, channel->setPaused(false));
        ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
        const std::vector<float> left = Left();
        // Only the clip's two or three frames are compared; the rest of the block is left out.
        for (size_t i = 0; i < row.expected.size(); ++i)
            EXPECT_EQ(row.expected[i] * CentreLeft(), left[i]) << i;
        TearDown();
        m_Capture = Capture{};
    }
}

TEST_F(AudioKitMix, UnsupportedDataAnswersTheFormatResultWhenOpened)
{
    Start(64);
    const char junk[16] = "not a sound!!!!";
    CreateSoundExInfo info;
    info.cbsize = sizeof(info);
    info.length = sizeof(junk);
    // A non-null start value shows that the failed call itself writes null. The pointer is never
    // followed.
    Sound* sound = reinterpret_cast<Sound*>(1);
    EXPECT_EQ(kResultFormat, m_System->createSound(junk, kModeOpenMemory, &info, &sound));
    EXPECT_EQ(nullptr, sound);
    // Naming a format in the raw mode doesn't get the bytes accepted: as an Ogg Vorbis stream they
    // are refused with the same result as without the flag.
    info.format = kSoundFormatOggVorbis;
    info.numchannels = 1;
    info.defaultfrequency = 8000;
    EXPECT_EQ(kResultFormat, m_System->createSound(junk, kModeOpenMemory | kModeOpenRaw, &info, &sound));
    // Without the memory flag the first argument is a path, and a missing file has a result of its
    // own, apart from unreadable data.
    EXPECT_EQ(kResultFileNotFound, m_System->createSound("/nonexistent/sound.ogg", kModeDefault, nullptr, &sound));
}

namespace
{
// Halves what it reads; counts its calls on the mixer thread.
std::atomic<int> s_HalfCalls{0};
// Takes its sample count from the input channels and ignores the output's, so it suits places
// where the two are equal. The call count lets a test tell a bypassed unit from one that ran and
// changed nothing.
Result Half(DSPState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    s_HalfCalls.fetch_add(1);
    for (uint32_t i = 0; i < length * static_cast<uint32_t>(inChannels); ++i)
        out[i] = in[i] * 0.5f;
    return kResultOk;
}
// Writes its input negated (-0 for silence).
Result Negate(DSPState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    // Negating 0.0f gives -0.0f, which equals 0 in a comparison and shows only in its sign bit.
    // The tests of silent groups use this to find a sum that was skipped or copied.
    for (uint32_t i = 0; i < length * static_cast<uint32_t>(inChannels); ++i)
        out[i] = -in[i];
    return kResultOk;
}
// Writes a constant 0.125 on every channel.
Result Constant(DSPState*, float*, float* out, uint32_t length, int32_t, int32_t outChannels)
{
    // Ignores its input, so it sounds even when nothing feeds it. It counts by the output
    // channels, the only buffer it touches.
    for (uint32_t i = 0; i < length * static_cast<uint32_t>(outChannels); ++i)
        out[i] = 0.125f;
    return kResultOk;
}
} // namespace

TEST_F(AudioKitMix, GroupUnitsProcessTheGroupsMixUnlessBypassed)
{
    Start(128);
    const std::vector<float> clip = Ramp(1000);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(kResultOk, m_System->createChannelGroup("fx", &group));
    DSPDescription description;
    std::snprintf(description.name, sizeof(description.name), "%s", "Half");
    description.read = &Half;
    DSP* half = nullptr;
    ASSERT_EQ(kResultOk, m_System->createDSP(&description, &half));
    ASSERT_EQ(kResultOk, group->addDSP(half, nullptr));
    // The unit is already in the chain, so a second add is refused; were it taken, the first block
    // would be halved twice.
    EXPECT_EQ(kResultDSPConnection, group->addDSP(half, nullptr));
    Channel* channel = Play(FloatClip(clip));
    ASSERT_EQ(kResultOk, channel->setChannelGroup(group));
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    // The counter is shared by every test that uses Half, so it starts from 0 here.
    s_HalfCalls = 0;
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    EXPECT_EQ(1, s_HalfCalls.load());
    // Bypass must skip the callback and pass the input on: the count stays at 1, and frames 128 to
    // 255 come out at full gain where the first 128 were halved.
    ASSERT_EQ(kResultOk, half->setBypass(true));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    EXPECT_EQ(1, s_HalfCalls.load());
    std::vector<float> left = Left();
    for (size_t i = 0; i < 256; ++i)
        ASSERT_EQ(clip[i] * CentreLeft() * (i < 128 ? 0.5f : 1.0f), left[i]) << i;
    char name[32];
    // getInfo takes no buffer size, so the array has to be large enough for the name. The other
    // answers aren't wanted and are passed as null.
    ASSERT_EQ(kResultOk, half->getInfo(name, nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ("Half", name);
    ASSERT_EQ(kResultOk, half->release());
}

TEST_F(AudioKitMix, PlayedUnitSoundsItsReadCallbackAndItsInputsMixIn)
{
    Start(64);
    DSPDescription description;
    description.read = &Constant;
    DSP *source = nullptr, *feeder = nullptr;
    ASSERT_EQ(kResultOk, m_System->createDSP(&description, &source));
    ASSERT_EQ(kResultOk, m_System->createDSP(&description, &feeder));
    // Both units write 0.125. With the source bypassed only the feeder's value arrives, and the
    // channel's volume makes it 0.125 * 0.5 = 0.0625. If the source's callback ran too, the level
    // would be different or the feeder's part lost.
    ASSERT_EQ(kResultOk, source->setBypass(true)); // passes its inputs through
    ASSERT_EQ(kResultOk, source->addInput(feeder, nullptr));
    // The feeder already feeds the source, so the reverse link would close a circle.
    EXPECT_EQ(kResultDSPConnection, feeder->addInput(source, nullptr));
    int32_t inputs = 0;
    ASSERT_EQ(kResultOk, source->getNumInputs(&inputs));
    EXPECT_EQ(1, inputs);
    Channel* channel = nullptr;
    // Started paused, so the volume is in place before the first block is mixed.
    ASSERT_EQ(kResultOk, m_System->playDSP(kChannelFree, source, true, &channel));
    ASSERT_EQ(kResultOk, channel->setVolume(0.5f));
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    // Both output channels are checked. A played unit's samples come out without the centre pan
    // gain that a mono clip gets.
    for (float sample : m_Capture.samples)
        ASSERT_EQ(0.0625f, sample);
    ASSERT_EQ(kResultOk, source->disconnectFrom(feeder));
    ASSERT_EQ(kResultOk, source->getNumInputs(&inputs));
    EXPECT_EQ(0, inputs);
}

TEST_F(AudioKitMix, BlocksWhereOnlySomeGroupsSoundAddWhatZeroedGroupsWould)
{
    // "voices" sounds two clips with a gap, its buffer holding the first one's last block when the
    // second starts mid-block; "quiet" (at volume 0.5) hears nothing, its unit, where it has one,
    // writing what the row gives. Every block is the sum of zeroed groups: +0 where nothing sounds
    // (0 + -0 included), nothing left over from an earlier block.
    struct Row
    {
        const char* what;
        DSPReadCallback unit;
        float sound; // what the unit adds to the voices
    };
    const Row rows[] = {
        {"a silent sibling", nullptr, 0.0f},
        {"a silent sibling whose unit writes -0", &Negate, 0.0f},
        {"a silent sibling whose unit writes 0.125", &Constant, 0.125f},
    };
    // Starts of 0 and 450 with 300 frames each put the gap at 300 to 449. The first clip ends 44
    // frames into the third block and the second begins 66 frames into the fourth, so both edges
    // fall mid-block.
    const std::vector<float> clip = Ramp(300);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Start(128);
        ChannelGroup *voices = nullptr, *quiet = nullptr;
        ASSERT_EQ(kResultOk, m_System->createChannelGroup("voices", &voices));
        ASSERT_EQ(kResultOk, m_System->createChannelGroup("quiet", &quiet));
        ASSERT_EQ(kResultOk, quiet->setVolume(0.5f));
        DSP* unit = nullptr;
        // The plain row has no unit at all, which leaves the group with neither voices nor
        // processing.
        if (row.unit != nullptr)
        {
            DSPDescription description;
            description.read = row.unit;
            ASSERT_EQ(kResultOk, m_System->createDSP(&description, &unit));
            ASSERT_EQ(kResultOk, quiet->addDSP(unit, nullptr));
        }
        for (const uint32_t start : {0u, 450u})
        {
            Channel* channel = Play(FloatClip(clip));
            ASSERT_EQ(kResultOk, channel->setChannelGroup(voices));
            ASSERT_EQ(kResultOk, channel->setDelay(kDelayTypeDSPClockStart, 0, start));
            ASSERT_EQ(kResultOk, channel->setPaused(false));
        }
        ASSERT_EQ(kResultOk, m_System->mixBlocks(7));
        const std::vector<float> left = Left();
        ASSERT_EQ(896u, left.size());
        for (size_t i = 0; i < left.size(); ++i)
        {
            // Silent before, between and after the two clips; the last 146 of the 896 frames come
            // after the second one ends at 750.
            const float voice = i < 300 ? clip[i] * CentreLeft()
                                : i >= 450 && i < 750 ? clip[i - 450] * CentreLeft() : 0.0f;
            // The unit's value passes the quiet group's volume: 0.125 * 0.5 = 0.0625 is added to
            // every frame, in the gaps as well.
            ASSERT_EQ(voice + row.sound * 0.5f, left[i]) << "frame " << i;
            // The equality above takes -0 for 0, so the sign is checked by itself. A group that
            // was copied into the master and not added to a zeroed buffer would let the -0
            // through.
            ASSERT_FALSE(std::signbit(left[i])) << "frame " << i;
        }
        if (unit != nullptr)
        {
            ASSERT_EQ(kResultOk, unit->release());
        }
        TearDown();
        m_Capture = Capture{};
    }
}

TEST_F(AudioKitMix, UnitsOfAGroupThatFallsSilentHearSilenceNotItsLastBlock)
{
    // A clip of 200 frames, then silence for three blocks of 128: a halving unit on the master or on a
    // group at volume 0.5, there also fed by a unit writing 0.125. Once the clip ends each block is what
    // the units make of silence, +0 where they add nothing, whatever the buffers held before.
    struct Row
    {
        const char* what;
        bool onMaster;
        bool fed;
    };
    const Row rows[] = {
        {"the master's unit", true, false},
        {"a group's unit", false, false},
        {"a group's unit with an input of its own", false, true},
    };
    const std::vector<float> clip = Ramp(200);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Start(128);
        // The voice goes to the group that carries the unit, which in the first row is the master
        // itself.
        ChannelGroup* group = nullptr;
        if (row.onMaster)
            ASSERT_EQ(kResultOk, m_System->getMasterChannelGroup(&group));
        else
        {
            ASSERT_EQ(kResultOk, m_System->createChannelGroup("fx", &group));
            ASSERT_EQ(kResultOk, group->setVolume(0.5f));
        }
        DSPDescription halving;
        halving.read = &Half;
        DSPDescription constant;
        constant.read = &Constant;
        DSP *half = nullptr, *feeder = nullptr;
        ASSERT_EQ(kResultOk, m_System->createDSP(&halving, &half));
        ASSERT_EQ(kResultOk, group->addDSP(half, nullptr));
        if (row.fed)
        {
            ASSERT_EQ(kResultOk, m_System->createDSP(&constant, &feeder));
            // The feeder joins at the halving unit's input, so its 0.125 is halved along with the
            // voice.
            ASSERT_EQ(kResultOk, half->addInput(feeder, nullptr));
        }
        Channel* channel = Play(FloatClip(clip));
        ASSERT_EQ(kResultOk, channel->setChannelGroup(group));
        ASSERT_EQ(kResultOk, channel->setPaused(false));
        // The clip ends 72 frames into the second block. The rest of that block and the three
        // after it hold what the units make of silence.
        ASSERT_EQ(kResultOk, m_System->mixBlocks(5));
        const std::vector<float> left = Left();
        ASSERT_EQ(640u, left.size());
        const float volume = row.onMaster ? 1.0f : 0.5f;
        for (size_t i = 0; i < left.size(); ++i)
        {
            const float voice = i < clip.size() ? clip[i] * CentreLeft() : 0.0f;
            // Traced in the order of the chain: input sum, unit, group volume. In the fed row
            // silence becomes 0.125 * 0.5 * 0.5 = 0.03125; in the others it becomes 0. Leftover
            // voice data in a buffer would show here as a nonzero frame.
            const float expected = ((voice + (row.fed ? 0.125f : 0.0f)) * 0.5f) * volume;
            ASSERT_EQ(expected, left[i]) << "frame " << i;
            ASSERT_FALSE(std::signbit(left[i])) << "frame " << i;
        }
        if (feeder != nullptr)
        {
            ASSERT_EQ(kResultOk, feeder->release());
        }
        ASSERT_EQ(kResultOk, half->release());
        TearDown();
        m_Capture = Capture{};
    }
}

// The links between group heads mirror the group tree: a child's head is an input of its parent's,
// and the two are walked in both directions here.
TEST_F(AudioKitMix, GroupHeadsAnswerTheTreeWhenWalked)
{
    Start(64);
    ChannelGroup *master = nullptr, *child = nullptr;
    ASSERT_EQ(kResultOk, m_System->getMasterChannelGroup(&master));
    ASSERT_EQ(kResultOk, m_System->createChannelGroup("child", &child));
    DSP *masterHead = nullptr, *childHead = nullptr, *output = nullptr, *input = nullptr;
    ASSERT_EQ(kResultOk, master->getDSPHead(&masterHead));
    ASSERT_EQ(kResultOk, child->getDSPHead(&childHead));
    ASSERT_EQ(kResultOk, childHead->getOutput(0, &output, nullptr));
    EXPECT_EQ(masterHead, output);
    ASSERT_EQ(kResultOk, masterHead->getInput(0, &input, nullptr));
    EXPECT_EQ(childHead, input);
    // The master's head is the end of the tree. The refused call also clears the pointer, which
    // still held the master's head from the call above.
    EXPECT_EQ(kResultInvalidParam, masterHead->getOutput(0, &output, nullptr));
    EXPECT_EQ(nullptr, output);
    char name[16];
    ASSERT_EQ(kResultOk, child->getName(name, sizeof(name)));
    EXPECT_STREQ("child", name);
    ASSERT_EQ(kResultOk, child->release());
    // Starts at 1, so the 0 has to come from the call: releasing the child takes it out of its
    // parent.
    int32_t groups = 1;
    ASSERT_EQ(kResultOk, master->getNumGroups(&groups));
    EXPECT_EQ(0, groups);
}

// The voice state revision moves with a voice made virtual, a channel's end (natural or stopped) and
// a voice made real again, and stays while nothing of that changes.
TEST_F(AudioKitMix, TheVoiceStateRevisionMovesWhenAVoiceTurnsVirtualOrRealOrAChannelEnds)
{
    // Only two voices can be real at a time. A lower number is a higher priority, so a (10) and b
    // (20) are heard and c (200) is the one made virtual.
    Start(128, 2);
    const std::vector<float> shortClip(200, 0.25f), longClip(2000, 0.125f), quiet(2000, 1.0f / 64);
    Channel* a = Play(FloatClip(shortClip));
    Channel* b = Play(FloatClip(longClip));
    Channel* c = Play(FloatClip(quiet));
    ASSERT_EQ(kResultOk, a->setPriority(10));
    ASSERT_EQ(kResultOk, b->setPriority(20));
    ASSERT_EQ(kResultOk, c->setPriority(200));
    // Uses EXPECT because an ASSERT needs a function returning void, and this one returns the
    // value.
    const auto revision = [this]
    {
        uint64_t value = 0;
        EXPECT_EQ(kResultOk, m_System->getVoiceStateRevision(&value));
        return value;
    };
    // Read before the channels are unpaused, so the first block's change is counted from a known
    // value and not from an assumed 0.
    const uint64_t started = revision();
    for (Channel* channel : {a, b, c})
        ASSERT_EQ(kResultOk, channel->setPaused(false));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    const uint64_t cVirtual = revision();
    EXPECT_EQ(cVirtual, started + 1) << "c was made virtual";
    // No block is mixed, so the revision must hold still; a bare call isn't a change.
    ASSERT_EQ(kResultOk, m_System->mixBlocks(0));
    EXPECT_EQ(revision(), cVirtual) << "nothing changed";
    // a ends within the second block: its end, then c heard from the third block on.
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    // The clip of 200 frames ends 72 frames into the second block, and the revision moves by one
    // for that. The place it frees goes to c only when the third block is mixed, which is counted
    // as a separate step.
    const uint64_t aEnded = revision();
    EXPECT_EQ(aEnded, cVirtual + 1) << "a ended";
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    bool isVirtual = true;
    ASSERT_EQ(kResultOk, c->isVirtual(&isVirtual));
    ASSERT_FALSE(isVirtual);
    const uint64_t cReal = revision();
    EXPECT_EQ(cReal, aEnded + 1) << "c was made real";
    ASSERT_EQ(kResultOk, b->stop());
    // The stop counts at once, without another block being mixed.
    EXPECT_EQ(revision(), cReal + 1) << "b stopped";
    EXPECT_EQ(kResultInvalidParam, m_System->getVoiceStateRevision(nullptr));
}

TEST_F(AudioKitMix, ThirdVoiceByPriorityIsVirtualAdvancesSilentlyAndIsHeardOnceOneEnds)
{
    Start(128, 2);
    // The clips are constant and of different levels, so the sum of any frame tells which voices
    // are in it. The first is the shorter one, so that its end makes room for c.
    const std::vector<float> shortClip(200, 0.25f), longClip(2000, 0.125f), quiet(2000, 1.0f / 64);
    Channel* a = Play(FloatClip(shortClip));
    Channel* b = Play(FloatClip(longClip));
    Channel* c = Play(FloatClip(quiet));
    ASSERT_EQ(kResultOk, a->setPriority(10));
    ASSERT_EQ(kResultOk, b->setPriority(20));
    ASSERT_EQ(kResultOk, c->setPriority(200));
    for (Channel* channel : {a, b, c})
        ASSERT_EQ(kResultOk, channel->setPaused(false));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    bool isVirtual = false;
    ASSERT_EQ(kResultOk, c->isVirtual(&isVirtual));
    EXPECT_TRUE(isVirtual);
    ASSERT_EQ(kResultOk, a->isVirtual(&isVirtual));
    EXPECT_FALSE(isVirtual);
    uint32_t position = 0;
    ASSERT_EQ(kResultOk, c->getPosition(&position, kTimeUnitPCM));
    // A virtual voice keeps time though it isn't heard: one block moves it by 128 frames, so it
    // later comes in where it would have been.
    EXPECT_EQ(128u, position);
    // a ends within the second block: from the third block on, c is heard.
    ASSERT_EQ(kResultOk, m_System->mixBlocks(2));
    ASSERT_EQ(kResultOk, c->isVirtual(&isVirtual));
    EXPECT_FALSE(isVirtual);
    const std::vector<float> left = Left();
    const float g = CentreLeft();
    // Three stretches: a and b up to frame 199, b alone from 200 to 255, then b and c from 256.
    // The middle one is there because voices are chosen per block, so c has to wait for the next
    // block's start.
    for (size_t i = 0; i < 384; ++i)
    {
        const float expected = i < 200 ? 0.25f * g + 0.125f * g : (i < 256 ? 0.125f * g : 0.125f * g + (1.0f / 64) * g);
        ASSERT_EQ(expected, left[i]) << i;
    }
}

TEST_F(AudioKitMix, PlayAnswersChannelAllocationWhenEveryChannelIsTaken)
{
    Start(64);
    // One long sound serves every channel; the limit concerns channels, not sounds.
    Sound* sound = FloatClip(Ramp(100000));
    std::vector<Channel*> channels;
    // 32 is the channel limit these fixture settings give; the next play must fail without taking
    // a channel from another.
    for (int i = 0; i < 32; ++i)
        channels.push_back(Play(sound));
    Channel* extra = nullptr;
    EXPECT_EQ(kResultChannelAlloc, m_System->playSound(kChannelFree, sound, false, &extra));
    EXPECT_EQ(nullptr, extra);
    int32_t playing = 0;
    ASSERT_EQ(kResultOk, m_System->getChannelsPlaying(&playing));
    // The failed play isn't counted, and the channels count as playing though no block has been
    // mixed.
    EXPECT_EQ(32, playing);
}

TEST_F(AudioKitMix, PlayAnswersTheInjectedResult)
{
    // The result is a setting handed over at the start, so each value needs a system of its own.
    // The sound itself is valid: the refusal comes from the setting alone. Nothing is mixed, so
    // the capture needs no reset.
    for (Result injected : {kResultNotReady, kResultChannelAlloc})
    {
        SCOPED_TRACE(injected);
        AudioKitSettings settings;
        settings.playResult = injected;
        Start(64, 64, settings);
        Channel* channel = nullptr;
        EXPECT_EQ(injected, m_System->playSound(kChannelFree, FloatClip(Ramp(10)), true, &channel));
        EXPECT_EQ(nullptr, channel);
        TearDown();
    }
}

TEST_F(AudioKitMix, ThreeDPanFollowsTheListenerByPanLevelAndRolloffAnswers)
{
    Start(64);
    // Static, so that the callback can store into it without a capture.
    static float s_Distance;
    ASSERT_EQ(kResultOk, m_System->set3DRolloffCallback([](Channel*, float distance) {
        s_Distance = distance;
        return 0.5f;
    }));
    // The listener looks along +z with +y up, and the test takes +x as its right. The sound at x =
    // 4 is therefore fully to the right and 4 away, which gives a pan of 1 and the distance the
    // callback should get.
    const Vector listener{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
    ASSERT_EQ(kResultOk, m_System->set3DListenerAttributes(0, &listener, nullptr, &forward, &up));
    // A clip of ones, so the samples of the first frame are the gains themselves.
    const std::vector<float> clip(64, 1.0f);
    Channel* channel = Play(FloatClip(clip, 48000, 1, kMode3D | kModeLoopOff));
    const Vector right{4, 0, 0};
    ASSERT_EQ(kResultOk, channel->set3DAttributes(&right, nullptr));
    ASSERT_EQ(kResultOk, channel->set3DPanLevel(1.0f));
    ASSERT_EQ(kResultOk, channel->setPaused(false));
    ASSERT_EQ(kResultOk, m_System->mixBlocks(1));
    float left = 0, rightGain = 0;
    PanGains(1.0f, &left, &rightGain);
    EXPECT_EQ(4.0f, s_Distance);
    // The callback's answer of 0.5 scales both sides, on top of the gains for a pan of 1. The pan
    // level of 1 lets the position alone set the pan.
    EXPECT_EQ(left * 0.5f, m_Capture.samples[0]);
    EXPECT_EQ(rightGain * 0.5f, m_Capture.samples[1]);
    // 400 is outside the range a spread may have.
    EXPECT_EQ(kResultInvalidParam, channel->set3DSpread(400.0f));
}
} // namespace AudioKitTests

namespace AudioKitTests
{
namespace
{
// A 3D frame of values other than a channel's defaults, each in the setters' ranges.
ChannelFrame MovedFrame()
{
    ChannelFrame frame;
    // Sets the bit of every field, so the frame applies them all. The shift needs fewer than 32
    // fields to stay defined.
    frame.fields = (1u << ChannelFrame::kFieldCount) - 1u;
    // 5 from a listener at the origin (3, 0, 4), so between the two distances set below, 2 and 50.
    frame.position = Vector{3, 0, 4};
    frame.velocity = Vector{1, 0, 0};
    frame.panLevel = 0.75f;
    frame.spread = 90.0f;
    frame.pan = -0.5f;
    frame.minDistance = 2.0f;
    frame.maxDistance = 50.0f;
    frame.frequency = 24000.0f;
    frame.volume = 0.5f;
    frame.mute = false;
    frame.priority = 64;
    return frame;
}

// The frame's values through the single setters, in the frame's order.
void SetOneByOne(Channel& channel, const ChannelFrame& frame)
{
    // The order matters: the calls recorded here are compared as a sequence with those of
    // setFrame. Position and velocity go in one call, as do the two distances, which makes nine
    // calls. A failed ASSERT leaves this helper but not the test.
    ASSERT_EQ(kResultOk, channel.set3DAttributes(&frame.position, &frame.velocity));
    ASSERT_EQ(kResultOk, channel.set3DPanLevel(frame.panLevel));
    ASSERT_EQ(kResultOk, channel.set3DSpread(frame.spread));
    ASSERT_EQ(kResultOk, channel.setPan(frame.pan));
    ASSERT_EQ(kResultOk, channel.set3DMinMaxDistance(frame.minDistance, frame.maxDistance));
    ASSERT_EQ(kResultOk, channel.setFrequency(frame.frequency));
    ASSERT_EQ(kResultOk, channel.setVolume(frame.volume));
    ASSERT_EQ(kResultOk, channel.setMute(frame.mute));
    ASSERT_EQ(kResultOk, channel.setPriority(frame.priority));
}
} // namespace

class AudioKitChannelFrame : public KitFixture
{
protected:
    // One block of a 3D clip played with the frame's values set one way or the other; the channel's
    // record of calls in `calls`.
    std::vector<float> MixedBlock(bool asFrame, std::vector<std::string>& calls)
    {
        // Each call returns its own block only, so the two ways can be compared byte by byte.
        m_Capture.samples.clear();
        Channel* channel = Play(FloatClip(Ramp(128), 48000, 1, kMode3D | kModeLoopOff));
        // A copy that can be written to, since setFrame puts its results into the frame it is
        // given.
        ChannelFrame frame = MovedFrame();
        // Empties the record, so that whatever was noted while the channel was started isn't taken
        // for a setter's call.
        m_System->takeChannelCallRecord();
        if (asFrame)
        {
            EXPECT_EQ(kResultOk, channel->setFrame(frame));
            EXPECT_EQ(kResultOk, frame.virtualResult);
        }
        else
            SetOneByOne(*channel, frame);
        // Taken before the channel is unpaused, so the record ends with the last of the setters.
        calls = m_System->takeChannelCallRecord();
        EXPECT_EQ(kResultOk, channel->setPaused(false));
        EXPECT_EQ(kResultOk, m_System->mixBlocks(1));
        // The channel of the first way must be gone before the second is mixed, or its sound would
        // be in both blocks.
        EXPECT_EQ(kResultOk, channel->stop());
        return m_Capture.samples;
    }
};

TEST_F(AudioKitChannelFrame, MixesAndRecordsWhatTheSingleSettersDoWhenGivenTheSameValues)
{
    AudioKitSettings settings;
    // Recording is asked for in the settings, before the system starts; the comparison of the
    // calls depends on it.
    settings.recordChannelCalls = true;
    Start(64, 64, settings);
    const Vector listener{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
    ASSERT_EQ(kResultOk, m_System->set3DListenerAttributes(0, &listener, nullptr, &forward, &up));
    std::vector<std::string> singleCalls, frameCalls;
    const std::vector<float> single = MixedBlock(false, singleCalls);
    const std::vector<float> framed = MixedBlock(true, frameCalls);
    ASSERT_EQ(single.size(), framed.size());
    // Compares bytes and not floats, which also tells -0 from 0. The sizes were checked before, as
    // memcmp reads the same length from both.
    EXPECT_EQ(0, std::memcmp(single.data(), framed.data(), single.size() * sizeof(float))) << "the mixed bytes";
    EXPECT_EQ(singleCalls, frameCalls);
    // Guards against two empty records being equal: one entry for each call of SetOneByOne.
    EXPECT_EQ(9u, frameCalls.size());
}

TEST_F(AudioKitChannelFrame, AnswersEachRefusedFieldsResultAndKeepsTheOthers)
{
    Start(64);
    Channel* channel = Play(FloatClip(Ramp(128), 48000, 1, kMode3D | kModeLoopOff));
    ChannelFrame frame = MovedFrame();
    // Two bad fields of different kinds: a spread past its range, and a volume that isn't a
    // number, for which every ordered comparison is false.
    frame.spread = 400.0f;
    frame.volume = std::nanf("");
    EXPECT_EQ(kResultInvalidParam, channel->setFrame(frame));
    // One refused field makes the whole call answer with an error, yet the fields are judged one
    // by one: the result of each stands in the caller's frame, and the accepted ones are applied.
    for (uint32_t field = 0; field < ChannelFrame::kFieldCount; ++field)
    {
        const bool refused = field == ChannelFrame::kSpread || field == ChannelFrame::kVolume;
        EXPECT_EQ(refused ? kResultInvalidParam : kResultOk, frame.results[field]) << "field " << field;
    }
    float volume = 0, panLevel = 0;
    ASSERT_EQ(kResultOk, channel->getVolume(&volume));
    ASSERT_EQ(kResultOk, channel->get3DPanLevel(&panLevel));
    // 1 is the volume the channel had before the call, so neither the NaN nor a substitute for it
    // was stored.
    EXPECT_EQ(1.0f, volume) << "a refused value is not taken";
    EXPECT_EQ(0.75f, panLevel);

    // Fields left out keep their values; an ended channel refuses every field it is given.
    ChannelFrame onlyPan;
    // Only this bit is set, so the panLevel that ChannelFrame starts with must not reach the
    // channel, which keeps its 0.75.
    onlyPan.fields = ChannelFrame::Bit(ChannelFrame::kPan);
    onlyPan.pan = 0.25f;
    EXPECT_EQ(kResultOk, channel->setFrame(onlyPan));
    ASSERT_EQ(kResultOk, channel->get3DPanLevel(&panLevel));
    EXPECT_EQ(0.75f, panLevel);
    ASSERT_EQ(kResultOk, channel->stop());
    ChannelFrame ended = MovedFrame();
    // After the stop the values are valid but the handle isn't. The call, the field results and
    // the virtual query all answer that, so a caller can read any of them and find the channel
    // gone.
    EXPECT_EQ(kResultInvalidHandle, channel->setFrame(ended));
    EXPECT_EQ(kResultInvalidHandle, ended.results[ChannelFrame::kPriority]);
    EXPECT_EQ(kResultInvalidHandle, ended.virtualResult);
}
} // namespace AudioKitTests
