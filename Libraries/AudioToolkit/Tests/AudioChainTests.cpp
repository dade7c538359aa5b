// Chained variants on one audio object: the variant order and end of each repeat mode (the chain count,
// the looped last or next-to-last variant, the finish), each chained start on the sample where the
// previous variant ends less the overlap (both heard over the overlap), and the secondary source made on
// the first switch as a copy of the primary, the two sources exchanged and back.
#include "Libraries/AudioToolkit/Tests/AudioPlayFixture.h"
#include "Libraries/AudioToolkit/VariantPicker.h"
#include "Modules/Audio/Public/AudioSource.h"

#include <cmath>
#include <string>
#include <vector>

namespace AudioToolkitTests
{
using OstrevanAudio::AudioObject;
using OstrevanAudio::RepeatMode;

// Builds a chain entry whose variants can be told apart by index and by output level, and records
// which ones an audio object takes as frames run.
class AudioChainTest : public AudioPlayTest
{
protected:
    // Asks the engine's own conversion rather than the Ref, which the tests go on holding after
    // the object has ended.
    static bool Alive(const Ref<AudioObject>& object) { return QuarnEngine::Object::op_Implicit(object); }

    // A stage whose one entry "chain" holds that many variants, in order, each a clip of a constant level
    // (1000, 2000, 3000... of full scale 32768) of that length.
    Ref<SoundEntry> ChainEntry(RepeatMode mode, int variants, int32_t chainCount, float overlap, float clipSeconds)
    {
        // The stage has to exist before clips are made on it. Its own entry plays no part, since
        // ReplaceController below installs a controller with just the chain entry.
        Stage({"unused"});
        std::vector<Ref<AudioVariant>> made;
        for (int i = 0; i < variants; ++i)
        {
            const std::string name = "level" + std::to_string(i);
            // The levels stand in the ratio 1 : 2 : 3, so a sum of two overlapping variants can be
            // recognised: the first and second give 3 units, the second and third 5.
            made.push_back(ClipVariant(m_Stage.MakeClip(
                name.c_str(), std::vector<int16_t>(static_cast<size_t>(clipSeconds * kStageRate),
                                                   static_cast<int16_t>(1000 * (i + 1))))));
        }
        Ref<SoundEntry> entry = Entry("chain", made);
        entry->replayGuard = 0.0f;
        entry->repeatMode = static_cast<int32_t>(mode);
        entry->chainCount = chainCount;
        entry->chainOverlap = overlap;
        // A fixed pick order is what lets the tests state the expected indices in advance.
        entry->pickRule = static_cast<int32_t>(OstrevanAudio::PickRule::InOrder);
        m_Stage.ReplaceController({Category("sounds", 1.0f, {entry})});
        Frames(2);
        return entry;
    }

    // The indices of the variants the object took, in order, while frames run for that many seconds.
    void Watch(const Ref<AudioObject>& object, const Ref<SoundEntry>& entry, double seconds, std::vector<int>& order)
    {
        // The object is looked at once before the first frame and once after each one, so the
        // variant taken at the start is not missed.
        const int frames = static_cast<int>(m_Stage.BlocksFor(seconds));
        for (int f = 0; f <= frames; ++f)
        {
            if (!Alive(object))
                return;
            // Repeated sightings of the same variant collapse into one index, so a looping variant
            // appears once. The comparison uses the last element of order, which lets a second
            // call continue the list of the first without repeating the variant still in use.
            if (object->variant)
                for (int i = 0; i < entry->variants->Length(); ++i)
                    if ((*entry->variants)[i] == object->variant && (order.empty() || order.back() != i))
                        order.push_back(i);
            if (f < frames)
                Frame();
        }
    }
};

namespace
{
struct ChainCase
{
    const char* name;
    RepeatMode mode;
    int variants;
    // A count of 0 puts no limit on the chain; a larger one cuts the variant list, so that a count
    // of 3 over four variants never reaches index 3.
    int32_t chainCount;
    std::vector<int> beforeFinish; // the order over ten variant lengths and a bit
    bool loopsBeforeFinish;        // the last of them loops on and on
    // Covers the whole run from the start, not just the part after the finish, because both
    // watches append to the same list.
    std::vector<int> inAll;        // the order once finished, after which the object ends
};

// With ChainLoopNextToLast the looped index is the effective count less two: four variants loop
// index 2 and play index 3 after the finish, while a count of 3 loops index 1 and ends with index
// 2.
const ChainCase kChainCases[] = {
    {"a chain count of 3 plays three variants in all", RepeatMode::Chain, 4, 3, {0, 1, 2}, false, {0, 1, 2}},
    // The finish comes in the eleventh variant, with the twelfth already scheduled.
    {"a chain without a count wraps round until finished", RepeatMode::Chain, 2, 0,
     {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, false, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
    {"the last variant loops", RepeatMode::ChainLoopLast, 3, 0, {0, 1, 2}, true, {0, 1, 2}},
    {"the next-to-last variant loops, the last follows the finish", RepeatMode::ChainLoopNextToLast, 4, 0, {0, 1, 2},
     true, {0, 1, 2, 3}},
    {"a count below the variants makes its next-to-last the looped one", RepeatMode::ChainLoopNextToLast, 4, 3, {0, 1},
     true, {0, 1, 2}},
};
} // namespace

TEST_F(AudioChainTest, EachRepeatModePlaysItsVariantOrderAndEndsAfterTheFinish)
{
    // At 0.25 s a variant, the first watch of 10.4 lengths lasts 2.6 s, inside the eleventh
    // variant, which runs from 2.5 s to 2.75 s.
    constexpr float kClip = 0.25f;
    for (const ChainCase& c : kChainCases)
    {
        SCOPED_TRACE(c.name);
        Ref<SoundEntry> entry = ChainEntry(c.mode, c.variants, c.chainCount, 0.0f, kClip);
        Ref<AudioObject> object = Play("chain");
        ASSERT_TRUE(object);
        std::vector<int> order;
        // Ten lengths and a bit: a finish in the middle of a variant, not at a switch.
        Watch(object, entry, 10.4 * kClip, order);
        EXPECT_EQ(order, c.beforeFinish);
        // A looping case has to be alive and looping here, otherwise the order alone could not
        // tell an endless last variant from a chain that stopped.
        if (c.loopsBeforeFinish)
        {
            ASSERT_TRUE(Alive(object));
            EXPECT_TRUE(object->primarySource->get_loop());
            EXPECT_TRUE(object->IsPlaying()) << "the looped variant plays on";
        }
        // The chain with a count of 3 has already ended by itself, so there is nothing left to
        // finish.
        if (Alive(object))
            object->FinishChain();
        // Ten more lengths leave room for the current variant and those after it to run out before
        // the object is expected to be gone.
        Watch(object, entry, 10.0 * kClip, order);
        EXPECT_EQ(order, c.inAll);
        EXPECT_FALSE(Alive(object)) << "the object ends after its last variant";
    }
}

TEST_F(AudioChainTest, EachChainedStartFallsOnTheSampleWherePreviousEndsLessTheOverlap)
{
    constexpr float kClip = 0.25f;
    constexpr float kOverlap = 0.05f;
    // At the stage rate of 44100 this is 11025 samples, the same truncated product that sizes the
    // clips in ChainEntry.
    const int64_t length = static_cast<int64_t>(kClip * kStageRate);
    // Rounded because 0.05 has no exact float value; truncation could lose a sample of the 2205.
    const int64_t overlap = static_cast<int64_t>(std::lround(kOverlap * kStageRate));
    Ref<SoundEntry> entry = ChainEntry(RepeatMode::Chain, 3, 3, kOverlap, kClip);
    SoundStage::Capture capture;
    m_Stage.CaptureInto(capture);
    Frame();
    // The capture size and the DSP clock are read with no frame between them, so capture index
    // mark holds the sample the clock calls now. The sample lookup further down rests on this
    // pair.
    const size_t mark = capture.left.size();
    const int64_t now = std::llround(QuarnEngine::AudioSettings::get_dspTime() * kStageRate);
    // A start 100 samples ahead lies beyond the present clock and leaves captured samples before
    // it, so the silence just ahead of the first variant can be checked.
    const int64_t firstStart = now + 100;
    Ref<AudioObject> object = AudioController::PlayAtDspTime(Str("chain"), static_cast<double>(firstStart) / kStageRate,
                                                              {}, QuarnEngine::Vector3{}, 1.0f, 0.0f);
    ASSERT_TRUE(object);

    // Each scheduled start as the object holds it, in samples of the DSP clock.
    std::vector<int64_t> starts = {firstStart};
    // The chain lasts 3 * 11025 - 2 * 2205 = 28665 samples, about 0.65 s, so the limit of one
    // second covers it and the loop normally ends with the object.
    for (int f = 0; f < static_cast<int>(m_Stage.BlocksFor(4.0 * kClip)) && Alive(object); ++f)
    {
        Frame();
        const double scheduled = Alive(object) ? object->get_scheduledDspTime() : -1.0;
        if (scheduled > 0.0)
        {
            // Times in seconds are rounded back to whole samples, which makes the exact
            // comparisons below possible.
            const int64_t at = std::llround(scheduled * kStageRate);
            // The same scheduled time is seen over many frames; just a change marks a new start.
            if (at != starts.back())
                starts.push_back(at);
        }
    }
    ASSERT_EQ(starts.size(), 3u);
    // Successive starts are 11025 - 2205 = 8820 samples apart.
    EXPECT_EQ(starts[1], firstStart + length - overlap);
    EXPECT_EQ(starts[2], starts[1] + length - overlap);

    // What the output heard, sample by sample: each level alone, then both over the overlap.
    auto heard = [&](int64_t sample) { return capture.left.at(mark + static_cast<size_t>(sample - now)); };
    // Levels are measured against the first variant as heard, so whatever gain lies between clip
    // and output drops out.
    const float unit = heard(firstStart);
    ASSERT_GT(unit, 0.0f);
    EXPECT_EQ(heard(firstStart - 1), 0.0f);
    // For v = 0 the output goes from 1 unit through 3 to 2, for v = 1 from 2 through 5 to 3. The
    // four samples lie right on either side of the two edges, so a shift by a single sample fails.
    for (int v = 0; v < 2; ++v)
    {
        SCOPED_TRACE(v);
        const int64_t next = starts[v + 1];
        const float alone = unit * static_cast<float>(v + 1);
        const float both = unit * static_cast<float>(2 * v + 3);
        EXPECT_NEAR(heard(next - 1), alone, 1e-5f) << "the ending variant alone before the next starts";
        EXPECT_NEAR(heard(next), both, 1e-5f) << "both from the next one's first sample";
        EXPECT_NEAR(heard(next + overlap - 1), both, 1e-5f) << "both until the ending one's last sample";
        EXPECT_NEAR(heard(next + overlap), unit * static_cast<float>(v + 2), 1e-5f) << "then the next alone";
    }
    EXPECT_NEAR(heard(starts[2] + length - 1), unit * 3.0f, 1e-5f);
    EXPECT_EQ(heard(starts[2] + length), 0.0f) << "the chain ends with its third variant";
}

TEST_F(AudioChainTest, TheFirstSwitchMakesACopyOfThePrimarySourceAndTwoSwitchesRestoreTheSources)
{
    Ref<SoundEntry> entry = ChainEntry(RepeatMode::Chain, 3, 3, 0.0f, 0.25f);
    // The entry's minimum distance of 7 goes onto the source while the object saves the source's
    // own, which the switches below must not overwrite.
    entry->overrideSpatialSettings = true;
    entry->minDistance = 7.0f;
    Ref<AudioObject> object = Play("chain");
    ASSERT_TRUE(object);
    Ref<QuarnEngine::AudioSource> first = object->primarySource;
    ASSERT_FALSE(object->secondarySource) << "the prefab has one source";
    const float ownMinDistance = object->savedMinDistance;
    // These are set after Play but before the first frame, since the second source is copied at
    // the switch and not at the start. Distinctive values make a property that was not copied show
    // up below.
    first->set_rolloffMode(QuarnEngine::AudioRolloffMode::Linear);
    first->set_maxDistance(30.0f);
    first->set_dopplerLevel(0.3f);
    first->set_spread(45.0f);
    first->set_spatialBlend(0.7f);
    first->set_spatialize(true);
    first->set_spatializePostEffects(true);
    first->set_bypassListenerEffects(true);
    first->set_bypassReverbZones(true);
    first->set_velocityUpdateMode(QuarnEngine::AudioVelocityUpdateMode::Fixed);
    first->set_ignoreListenerVolume(true);
    first->set_priority(17);
    first->set_bypassEffects(true);
    first->set_ignoreListenerPause(true);
    first->set_reverbZoneMix(0.4f);
    // Taken before the switch, to follow envelope and variant as they move to the secondary slots.
    Ref<OstrevanAudio::FadeEnvelope> firstEnvelope = object->primaryEnvelope;
    Ref<AudioVariant> firstVariant = object->variant;
    // One frame is enough: the next variant is put on the other source ahead of time, while the
    // first is still sounding.
    Frame();

    Ref<QuarnEngine::AudioSource> made = object->primarySource;
    ASSERT_TRUE(made);
    ASSERT_NE(made, first) << "the next variant is on the made source";
    EXPECT_EQ(object->secondarySource, first);
    EXPECT_EQ(object->secondaryVariant, firstVariant);
    EXPECT_EQ(object->secondaryEnvelope, firstEnvelope);
    EXPECT_TRUE(object->sourcesSwapped);
    EXPECT_EQ(made->get_rolloffMode(), first->get_rolloffMode());
    EXPECT_EQ(made->get_minDistance(), 7.0f);
    EXPECT_EQ(made->get_minDistance(), first->get_minDistance());
    EXPECT_EQ(made->get_maxDistance(), first->get_maxDistance());
    EXPECT_EQ(made->get_dopplerLevel(), first->get_dopplerLevel());
    EXPECT_EQ(made->get_spread(), first->get_spread());
    EXPECT_EQ(made->get_spatialBlend(), first->get_spatialBlend());
    EXPECT_EQ(made->get_outputAudioMixerGroup(), first->get_outputAudioMixerGroup());
    EXPECT_EQ(made->get_spatialize(), first->get_spatialize());
    EXPECT_EQ(made->get_spatializePostEffects(), first->get_spatializePostEffects());
    EXPECT_EQ(made->get_bypassListenerEffects(), first->get_bypassListenerEffects());
    EXPECT_EQ(made->get_bypassReverbZones(), first->get_bypassReverbZones());
    EXPECT_EQ(made->get_velocityUpdateMode(), first->get_velocityUpdateMode());
    EXPECT_EQ(made->get_ignoreListenerVolume(), first->get_ignoreListenerVolume());
    EXPECT_EQ(made->get_priority(), first->get_priority());
    EXPECT_EQ(made->get_bypassEffects(), first->get_bypassEffects());
    EXPECT_EQ(made->get_ignoreListenerPause(), first->get_ignoreListenerPause());
    EXPECT_EQ(made->get_reverbZoneMix(), first->get_reverbZoneMix());
    // Read from the native component behind the script object.
    EXPECT_FALSE(static_cast<::AudioSource*>(made->GetCachedPtr())->GetPlayOnAwake());
    // Saving again at the switch would store the overriding 7 as if it were the source's own
    // distance.
    EXPECT_EQ(object->savedMinDistance, ownMinDistance) << "the chain keeps the source's own saved distance";

    // Bounded, so a switch that does not come fails the assertion after the loop instead of
    // hanging the test.
    for (int f = 0; f < 40 && object->primarySource != first; ++f)
        Frame();
    ASSERT_EQ(object->primarySource, first) << "the second switch";
    EXPECT_EQ(object->secondarySource, made);
    // An envelope stays with its source, so the first one returns to the primary slot along with
    // it.
    EXPECT_EQ(object->primaryEnvelope, firstEnvelope);
    EXPECT_FALSE(object->sourcesSwapped);
    EXPECT_EQ(object->savedMinDistance, ownMinDistance);
}
} // namespace AudioToolkitTests
