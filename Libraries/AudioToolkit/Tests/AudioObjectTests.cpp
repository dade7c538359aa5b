// An audio object on its own once started: stops (paused, with a variant's fade-out, at once, after a
// game-time delay held by a stopped time scale), pauses with a fade and their cancellation, a paused
// scheduled start, a variant's end time, a finish handler that plays on, and what the output hears: a
// play in the next block (sample-exact when scheduled), a falling fade-out envelope, the object back in
// the pool with its handler run once; the fade curves, fade-ins, seeking, category membership, the
// no-source and no-clip errors, an unknown entry played on an object and the entry played after it.
#include "Libraries/AudioToolkit/Tests/AudioPlayFixture.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"

#include <cmath>
#include <functional>

namespace AudioToolkitTests
{
using OstrevanAudio::AudioObject;

// Tells three states apart: SourcePlays asks the engine's source, IsPlaying asks the audio
// object's own view, and Alive asks whether the object still exists at all. A paused object is
// alive with a silent source, and a pooled one is alive though its sound is over.
class AudioObjectTest : public AudioPlayTest
{
protected:
    // The primary source's engine state: paused objects' sources do not play.
    static bool SourcePlays(const Ref<AudioObject>& object) { return object->primarySource->get_isPlaying(); }
    // The Ref stays set after the object is destroyed, so testing the Ref would prove nothing; the
    // engine's own conversion answers false for a destroyed object.
    static bool Alive(const Ref<AudioObject>& object) { return QuarnEngine::Object::op_Implicit(object); }
};

namespace
{
// Root mean square of the window.
float Rms(const std::vector<float>& samples, size_t from, size_t count)
{
    double sum = 0.0;
    // A window that runs past the end is cut short but still divided by the full count, so missing
    // samples weigh as silence: 100 samples of 0.5 in a window of 200 give sqrt(25 / 200), about
    // 0.35. The count must not be 0.
    for (size_t i = from; i < from + count && i < samples.size(); ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}
} // namespace

TEST_F(AudioObjectTest, StopsActAtOnceWithTheVariantsFadeOrAfterGameTime)
{
    // The clip is far longer than any stretch played below, so each end seen here comes from a
    // stop and not from the clip running out.
    Stage({"hum"}, {.clipSeconds = 3.0f});
    (*EntryOf("hum")->variants)[0]->fadeOutLength = 0.5f;

    Ref<AudioObject> paused = Play("hum");
    Frame();
    paused->Pause();
    EXPECT_FALSE(SourcePlays(paused));
    // The variant's fade-out of 0.5 s is not waited for: a paused object has nothing audible to
    // fade, and a single frame later it is gone.
    paused->Stop();
    EXPECT_FALSE(paused->IsPaused());
    Frame();
    EXPECT_FALSE(Alive(paused)) << "a paused object stops at once and ends";

    Ref<AudioObject> faded = Play("hum");
    Ref<AudioObject> cut = Play("hum");
    // A negative length picks the variant's own fade-out of 0.5 s, while the explicit 0 given to
    // the other object overrides it and cuts at once.
    faded->Stop(-1.0f);
    EXPECT_EQ(faded->primaryEnvelope->fadeOutLength, 0.5f) << "the variant's own fade-out";
    cut->Stop(0.0f);
    EXPECT_FALSE(cut->IsPlaying()) << "0 stops at once";
    // 0.3 s lies within the fade of 0.5 s, so the object still plays; the second run brings it to
    // 0.6 s, past the end.
    Run(0.3);
    EXPECT_TRUE(faded->IsPlaying());
    Run(0.3);
    EXPECT_FALSE(Alive(faded));

    Ref<AudioObject> delayed = Play("hum");
    // The first argument is the fade, none here, and the second the delay of 0.2 s before the stop
    // acts.
    delayed->Stop(0.0f, 0.2f);
    Run(0.1);
    EXPECT_TRUE(delayed->IsPlaying());
    // Freezes game time with 0.1 s of the delay used up. The 0.5 s run that follows would be more
    // than enough if the delay were counted in audio time.
    m_Time->SetTimeScale(0.0f);
    Run(0.5);
    EXPECT_TRUE(delayed->IsPlaying()) << "a stopped time scale holds the delay";
    m_Time->SetTimeScale(1.0f);
    // Game time runs again: 0.1 + 0.15 = 0.25 s, past the delay of 0.2 s.
    Run(0.15);
    EXPECT_FALSE(Alive(delayed));
}

TEST_F(AudioObjectTest, APauseActsAfterItsFadeUnlessAnUnpauseOrALaterPauseCameFirst)
{
    Stage({"hum"}, {.clipSeconds = 6.0f});
    Ref<AudioObject> object = Play("hum");
    Frame();
    object->Pause(2.0f);
    // With true, a pause that is still fading counts as paused already; with false, only one that
    // has taken effect does.
    EXPECT_TRUE(object->IsPaused(true));
    EXPECT_FALSE(object->IsPaused(false)) << "still fading towards the pause";
    Run(1.0);
    EXPECT_TRUE(object->IsFadingOut());
    object->Unpause();
    // Makes 3 s since the pause was asked for, well past the 2 s after which it would have acted.
    Run(2.0);
    EXPECT_TRUE(SourcePlays(object)) << "the pause never came";
    EXPECT_FALSE(object->IsPaused());
    EXPECT_FALSE(object->HasFadeOut()) << "un-pausing took the fade back";
    EXPECT_EQ(object->primaryFade, 1.0f);

    // Two requests overlap from here. Counted from this line, the first is due at 2.0 s but is
    // withdrawn at 0.5 s; the second is made at 1.0 s and due at 3.0 s. The checks fall at 2.2 s,
    // when only the first has come due, and at 3.2 s, when the second has. A pending pause must
    // therefore know whether it is still the current one.
    object->Pause(2.0f);
    Run(0.5);
    object->Unpause();
    Run(0.5);
    object->Pause(2.0f);
    Run(1.2);
    EXPECT_TRUE(SourcePlays(object)) << "the first request came due and did nothing";
    Run(1.0);
    EXPECT_FALSE(SourcePlays(object)) << "the second one paused";
    EXPECT_TRUE(object->IsPaused(false));
    EXPECT_TRUE(Alive(object));
}

TEST_F(AudioObjectTest, PausingBeforeAScheduledStartKeepsTheTimeLeft)
{
    Stage({"hum"});
    const double start = QuarnEngine::AudioSettings::get_dspTime() + 1.0;
    Ref<AudioObject> object = AudioController::PlayAtDspTime(Str("hum"), start, {}, QuarnEngine::Vector3{}, 1.0f, 0.0f);
    ASSERT_TRUE(object);
    Run(0.25);
    // Read directly before the pause, with no frame between, so the object works from the same
    // audio clock and the two values can be compared closely.
    const double left = start - QuarnEngine::AudioSettings::get_dspTime();
    object->Pause();
    // While paused the start time is replaced by a marker, and the remaining wait is kept in
    // pausedScheduleDelay instead.
    EXPECT_EQ(object->get_scheduledDspTime(), AudioObject::kPausedScheduleTime);
    EXPECT_DOUBLE_EQ(object->pausedScheduleDelay, left);
    Run(0.5);
    const double resumedAt = QuarnEngine::AudioSettings::get_dspTime();
    object->Unpause();
    // The time spent paused does not count. With about 0.75 s left at the pause, the start comes
    // about 0.75 s after the resume, although the original start time is then only about 0.25 s
    // away.
    EXPECT_DOUBLE_EQ(object->get_scheduledDspTime(), resumedAt + left);
    EXPECT_EQ(object->pausedScheduleDelay, -1.0);
}

TEST_F(AudioObjectTest, AVariantWithAnEndTimeEndsWithinATenthOfASecondOfIt)
{
    Stage({"hum"}, {.clipSeconds = 2.0f});
    (*EntryOf("hum")->variants)[0]->endAt = 0.5f;
    Ref<AudioObject> object = Play("hum");
    EXPECT_FLOAT_EQ(object->PlayLength(), 0.5f);
    double playedFor = 0.0;
    // The cap of 2 s keeps the loop from running forever should the object never end; the upper
    // bound below then fails the test.
    while (Alive(object) && playedFor < 2.0)
    {
        Frame();
        // Each Frame renders one block, so the time played is summed from block lengths and not
        // from a wall clock.
        playedFor += static_cast<double>(m_Stage.BlockLength()) / kStageRate;
    }
    EXPECT_GT(playedFor, 0.4);
    EXPECT_LT(playedFor, 0.6);
}

TEST_F(AudioObjectTest, AFinishHandlerThatPlaysAnotherEntryKeepsTheObjectOutOfThePool)
{
    Stage({"first", "second"});
    Ref<AudioObject> object = Play("first");
    int calls = 0;
    // The lambda holds a reference to the local counter, so the object must be finished with it
    // before the test returns.
    object->onFinished = OstrevanAudio::PlaybackFinishedHandler::FromLambda(
        [&](Ref<AudioObject> finished) {
            // Only the first finish plays on. Without the count the handler would start the entry
            // again at each end and the object would never be released.
            if (++calls == 1)
                finished->PlayOther(Str("second"), 0.0f, 1.0f, 0.0f);
        });
    // Long enough for one clip but not for two, so exactly one finish lies behind each of the two
    // runs.
    Run(0.35);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(Alive(object)) << "playing the other entry";
    EXPECT_EQ(object->get_entryID()->ToUtf8(), "second");
    EXPECT_TRUE(object->IsPlaying());
    // The handler stays attached through PlayOther: it is called again when the second entry ends,
    // and this time nothing keeps the object.
    Run(0.35);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(Alive(object)) << "ended after the other entry";
}

TEST_F(AudioObjectTest, ThePlayIsHeardFromTheNextBlockAndAScheduledOneOnItsSample)
{
    Stage({"tone"});
    SoundStage::Capture capture;
    m_Stage.CaptureInto(capture);
    Frame();
    // Marks the first sample that is rendered after the play, so the window measured below is
    // exactly the next block.
    const size_t before = capture.left.size();
    ASSERT_TRUE(Play("tone"));
    Frame();
    ASSERT_EQ(capture.left.size(), before + m_Stage.BlockLength());
    EXPECT_GT(Rms(capture.left, before, m_Stage.BlockLength()), 0.01f) << "heard in the next block";
    // Lets the first tone finish, since the silence checked further down would otherwise contain
    // its tail.
    Run(0.4);

    const uint32_t block = m_Stage.BlockLength();
    // The half block puts the start in the middle of a block, so a start rounded to a block edge
    // would be caught. With a block of 1024 samples it falls 3584 samples after the mark.
    const double start = QuarnEngine::AudioSettings::get_dspTime() + 3.5 * block / kStageRate;
    const size_t mark = capture.left.size();
    ASSERT_TRUE(AudioController::PlayAtDspTime(Str("tone"), start, {}, QuarnEngine::Vector3{}, 1.0f, 0.0f));
    Frames(6);
    const size_t first = mark + static_cast<size_t>(3.5 * block);
    // An ASSERT in the loop stops at the first wrong sample instead of reporting thousands of
    // them.
    for (size_t i = mark; i < first; ++i)
        ASSERT_EQ(capture.left[i], 0.0f) << "silence before the scheduled sample, at " << i - mark;
    // The tone's first sample is itself zero, so it cannot prove the start; the sample after it
    // does.
    EXPECT_EQ(capture.left[first], 0.0f) << "the tone starts at its zero crossing";
    EXPECT_NE(capture.left[first + 1], 0.0f) << "and is heard from its start sample";
}

TEST_F(AudioObjectTest, AFadeOutFallsToSilenceAndTheObjectGoesBackToThePoolOnce)
{
    // Pooling is on, so the object can still be examined after its sound is over.
    Stage({"tone"}, {.clipSeconds = 1.0f, .poolObjects = true});
    SoundStage::Capture capture;
    m_Stage.CaptureInto(capture);
    Ref<AudioObject> object = Play("tone");
    int calls = 0;
    object->onFinished = OstrevanAudio::PlaybackFinishedHandler::FromLambda([&](Ref<AudioObject>) { ++calls; });
    Run(0.1);
    // Taken before the fade is asked for, so index 0 of the fade is the first sample rendered
    // under it.
    const size_t fadeStart = capture.left.size();
    object->FadeOut(0.2f);
    Run(0.4);
    // A hundredth of a second. The fade of 0.2 s spans 20 such windows, and the loop compares the
    // 19 after the first, each with the one before it.
    constexpr size_t kWindow = kStageRate / 100;
    float previous = Rms(capture.left, fadeStart, kWindow);
    for (size_t at = fadeStart + kWindow; at + kWindow <= fadeStart + kStageRate / 5; at += kWindow)
    {
        const float now = Rms(capture.left, at, kWindow);
        // A tone's window holds a fraction of a cycle more or less, and the fade steps once a frame.
        EXPECT_LE(now, previous * 1.03f + 1e-4f) << "window at " << (at - fadeStart) / kWindow;
        previous = now;
    }
    EXPECT_LT(Rms(capture.left, fadeStart + kStageRate / 5 - kWindow, kWindow), Rms(capture.left, fadeStart, kWindow) / 4);
    // Starts 0.25 s after the fade began, thus 0.05 s past its end, which leaves room for the fade
    // being stepped by frames.
    EXPECT_LT(Rms(capture.left, fadeStart + kStageRate / 4, kWindow), 1e-6f) << "silent after the fade";
    EXPECT_EQ(calls, 1) << "a fade-out that was no stop ends the sound by itself";
    EXPECT_TRUE(Alive(object)) << "pooled objects stay alive";
    // Alive alone would not show that the object was handed back: the inactive flag and the
    // switched-off game object do.
    EXPECT_TRUE(object->inactive);
    EXPECT_FALSE(object->get_gameObject()->get_activeSelf()) << "back in the pool";
}
} // namespace AudioToolkitTests

namespace AudioToolkitTests
{
TEST_F(AudioObjectTest, VolumeIsEntryTimesCategoryTimesControllerRaisedToOnePointSixAndMutingSilencesOnlySounds)
{
    Stage({"tone", "theme"}, {.clipSeconds = 2.0f});
    AudioController::SetCategoryLevel(Str("sounds"), 0.5f);
    m_Stage.Controller()->controllerVolume = 0.8f;
    Ref<AudioObject> sound = AudioController::Play(Str("tone"), 0.5f, 0.0f, 0.0f);
    ASSERT_TRUE(sound);
    // The controller's volume is left out of this value: 0.5 x 0.5 = 0.25. It joins in only at the
    // source, where 0.25 x 0.8 = 0.2 is raised to 1.6 and gives about 0.076.
    EXPECT_FLOAT_EQ(sound->get_Volume(), 0.25f) << "category x entry";
    EXPECT_FLOAT_EQ(sound->get_DefinitionVolume(), 1.0f) << "without the caller's factor";
    EXPECT_FLOAT_EQ(sound->primarySource->get_volume(), AudioObject::ToSourceVolume(0.5f * 0.5f * 0.8f));
    sound->set_Volume(0.1f);
    // Setting the volume sets the product and solves for the entry's part: 0.1 / 0.5 of category
    // volume = 0.2. The category itself is not touched.
    EXPECT_FLOAT_EQ(sound->entryVolume, 0.2f);
    EXPECT_FLOAT_EQ(sound->primarySource->get_volume(), AudioObject::ToSourceVolume(0.1f * 0.8f));

    Ref<AudioObject> music = AudioController::PlayMusic(Str("theme"), 1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(music);
    m_Stage.Controller()->effectsMuted = true;
    // The muted flag is a plain field, and the source volumes are brought in line with it when the
    // objects update.
    Frame();
    EXPECT_EQ(sound->primarySource->get_volume(), 0.0f) << "a sound while effects are muted";
    // The theme carries the category's 0.5 as well, giving 1 x 0.5 x 0.8 = 0.4, so muting goes by
    // whether the object plays as music and not by its category.
    EXPECT_FLOAT_EQ(music->primarySource->get_volume(), AudioObject::ToSourceVolume(0.5f * 0.8f)) << "music keeps its volume";
    // The two conversion pairs have to undo each other, or a value read back from a source would
    // drift from the one that was set.
    EXPECT_FLOAT_EQ(AudioObject::PitchToSemitones(AudioObject::SemitonesToPitch(-5.0f)), -5.0f);
    EXPECT_FLOAT_EQ(AudioObject::FromSourceVolume(AudioObject::ToSourceVolume(0.3f)), 0.3f);
}

TEST_F(AudioObjectTest, AnEntrysSpatialSettingsHoldWhileItPlaysAndTheSourcesOwnComeBackAfter)
{
    Stage({"tone"}, {.poolObjects = true});
    Ref<SoundEntry> entry = EntryOf("tone");
    // The override has to be in place before the play, as the settings are looked at when the
    // entry starts.
    entry->overrideSpatialSettings = true;
    entry->minDistance = 3.0f;
    entry->maxDistance = 40.0f;
    entry->spatialBlend = 1.0f;
    // The prefab's source shows what a played object's source looks like before an override, so
    // its values are the ones to expect back.
    Ref<QuarnEngine::AudioSource> own = m_Stage.Controller()->defaultObjectPrefab->GetComponent<QuarnEngine::AudioSource>();
    const float ownMin = own->get_minDistance(), ownMax = own->get_maxDistance(), ownBlend = own->get_spatialBlend();
    Ref<AudioObject> object = Play("tone");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->primarySource->get_minDistance(), 3.0f);
    EXPECT_EQ(object->primarySource->get_maxDistance(), 40.0f);
    EXPECT_EQ(object->primarySource->get_spatialBlend(), 1.0f);
    // The source's own value is set aside while the override holds; the pool's tear-down needs it,
    // as the next user of this object may have no override.
    EXPECT_EQ(object->savedMaxDistance, ownMax);
    Run(0.4);
    ASSERT_TRUE(Alive(object)) << "pooled";
    EXPECT_TRUE(object->inactive);
    EXPECT_EQ(object->primarySource->get_minDistance(), ownMin) << "the pool's tear-down put the source's own back";
    EXPECT_EQ(object->primarySource->get_maxDistance(), ownMax);
    EXPECT_EQ(object->primarySource->get_spatialBlend(), ownBlend);
    EXPECT_FALSE(object->get_variant()) << "references cleared";
}
} // namespace AudioToolkitTests

namespace AudioToolkitTests
{
TEST_F(AudioObjectTest, AnObjectSwitchedOffAndOnAgainResumesTheSourcesThatPlayed)
{
    Stage({"hum"}, {.clipSeconds = 2.0f});
    Ref<AudioObject> object = Play("hum");
    Frame();
    // A precondition for the rest: a frame must have passed with the source playing, so that the
    // object has noted it before it is switched off.
    ASSERT_TRUE(object->primaryPlayingLastFrame);
    object->get_gameObject()->SetActive(false);
    // Switching off notes that the source has to be resumed, and switching on uses the note up, so
    // a later switch does not resume by mistake.
    EXPECT_TRUE(object->resumePrimaryOnEnable);
    object->get_gameObject()->SetActive(true);
    EXPECT_FALSE(object->resumePrimaryOnEnable);
    EXPECT_TRUE(SourcePlays(object));
    Frame();
    EXPECT_TRUE(Alive(object) && object->IsPlaying());

    object->Pause();
    object->get_gameObject()->SetActive(false);
    // The note is made only for a source that was playing. Otherwise switching the object on again
    // would quietly undo the pause.
    EXPECT_FALSE(object->resumePrimaryOnEnable) << "a paused object is left as it is";
    object->get_gameObject()->SetActive(true);
    EXPECT_FALSE(SourcePlays(object));
}
} // namespace AudioToolkitTests

namespace AudioToolkitTests
{
namespace
{
// Pairs a setting of the controller's curve switch with the volume that the source must then show
// for a given envelope factor.
struct FadeCurveCase
{
    const char* name;
    bool sine;
    float (*sourceVolumeAt)(float factor);
};

const FadeCurveCase kFadeCurves[] = {
    {"the linear curve, raised to 1.6 on output", false, [](float f) { return std::pow(f, 1.6f); }},
    {"the sine curve, heard as sin(f pi / 2)", true, [](float f) { return std::sin(f * 3.1415927f * 0.5f); }},
};
} // namespace

TEST_F(AudioObjectTest, AFadeOutFollowsTheControllersCurve)
{
    for (const FadeCurveCase& c : kFadeCurves)
    {
        SCOPED_TRACE(c.name);
        Stage({"hum"}, {.clipSeconds = 3.0f});
        // Set before the object plays and fades, on a controller that is staged anew for each
        // case.
        m_Stage.Controller()->useSineFadeCurve = c.sine;
        Ref<AudioObject> object = Play("hum");
        Frame();
        object->FadeOut(1.0f);
        // Four steps of 0.2 s reach 0.8 s of a 1 s fade, so the factor must still lie strictly
        // between 0 and 1 at each check.
        for (int step = 0; step < 4; ++step)
        {
            Run(0.2);
            // Read from the envelope and not computed from the 0.2 s steps, so the comparison
            // tests the curve alone and not how far a run really got.
            const float factor = object->primaryEnvelope->Factor();
            ASSERT_GT(factor, 0.0f);
            ASSERT_LT(factor, 1.0f);
            EXPECT_NEAR(object->primarySource->get_volume(), c.sourceVolumeAt(factor), 1e-5f) << "factor " << factor;
        }
    }
}

// The using lines make two inherited helpers public. The case table's lambdas are not members of
// the fixture and could not call them while they are protected.
class AudioFadeInTest : public AudioObjectTest
{
public:
    using AudioPlayTest::EntryOf;
    using AudioPlayTest::Run;
};

namespace
{
struct FadeInCase
{
    const char* name;
    // Starts the fade-in; answers the object's clock at which it begins.
    std::function<double(AudioFadeInTest&, Ref<AudioObject>&)> start;
};

const FadeInCase kFadeIns[] = {
    {"a variant's fade-in from the start",
     [](AudioFadeInTest&, Ref<AudioObject>& object) {
         object = AudioController::Play(Str("hum"), 1.0f, 0.0f, 0.0f);
         return 0.0;
     }},
    {"a delayed play's fade-in from its delayed start",
     [](AudioFadeInTest&, Ref<AudioObject>& object) {
         // The third argument is the delay: the fade belongs to the audible start, so it begins at
         // 0.5 s on the clock and not at 0.
         object = AudioController::Play(Str("hum"), 1.0f, 0.5f, 0.0f);
         return 0.5;
     }},
    {"a fade-in asked of a playing object from that moment",
     [](AudioFadeInTest& t, Ref<AudioObject>& object) {
         (*t.EntryOf("hum")->variants)[0]->fadeInLength = 0.0f;
         // The variant's own fade-in was set to 0 just above, so the rise measured later can only
         // come from the explicit FadeIn after 0.3 s of normal play.
         object = AudioController::Play(Str("hum"), 1.0f, 0.0f, 0.0f);
         t.Run(0.3);
         object->FadeIn(0.4f);
         return object->get_clock();
     }},
};
} // namespace

TEST_F(AudioFadeInTest, AFadeInRisesFromSilenceOverItsLengthFromWhereItBegins)
{
    for (const FadeInCase& c : kFadeIns)
    {
        SCOPED_TRACE(c.name);
        Stage({"hum"}, {.clipSeconds = 3.0f});
        (*EntryOf("hum")->variants)[0]->fadeInLength = 0.4f;
        Ref<AudioObject> object;
        const double begins = c.start(*this, object);
        ASSERT_TRUE(object);
        // True where the fade begins at this very moment, as in the first and third case. In the
        // delayed one the clock stands before 0.5 s, so there is no starting volume to check yet.
        if (begins == object->get_clock())
        {
            EXPECT_EQ(object->primarySource->get_volume(), 0.0f) << "silent as it begins";
        }
        // Ends 0.2 s into the fade in each case: a run of 0.2 s where it has just begun, and of
        // 0.7 s for the delayed play.
        Run(begins - object->get_clock() + 0.2);
        // About 0.2 / 0.4 = 0.5, worked out from the clock that was reached, as a run need not
        // stop exactly at the time asked for.
        const float expected = static_cast<float>((object->get_clock() - begins) / 0.4);
        ASSERT_GT(expected, 0.0f);
        ASSERT_LT(expected, 1.0f);
        EXPECT_TRUE(object->IsFadingIn());
        EXPECT_NEAR(object->primaryFade, expected, 1e-4f);
        // The fade is linear before the output curve: a half-way fade of 0.5 reaches the source as
        // about 0.33.
        EXPECT_NEAR(object->primarySource->get_volume(), AudioObject::ToSourceVolume(expected), 1e-4f);
        // Brings the fade to about 0.45 s, past its length of 0.4 s.
        Run(0.25);
        EXPECT_FALSE(object->IsFadingIn());
        EXPECT_EQ(object->primaryFade, 1.0f);
        EXPECT_FLOAT_EQ(object->primarySource->get_volume(), 1.0f);
    }
}

TEST_F(AudioObjectTest, SettingThePlayPositionSeeksPastTheVariantsStartOffset)
{
    for (const float startAt : {0.0f, 0.5f})
    {
        SCOPED_TRACE(startAt);
        Stage({"hum"}, {.clipSeconds = 2.0f});
        (*EntryOf("hum")->variants)[0]->startAt = startAt;
        Ref<AudioObject> object = Play("hum");
        Frame();
        // The position counts from the variant's start offset. With an offset of 0.5 the source
        // must stand at 1.25 s while the object still reports 0.75, and 2 - 0.5 - 0.75 = 0.75 s
        // remain.
        object->set_PlayPosition(0.75f);
        EXPECT_NEAR(object->primarySource->get_time(), 0.75f + startAt, 1e-4f);
        EXPECT_NEAR(object->get_PlayPosition(), 0.75f, 1e-4f);
        EXPECT_NEAR(object->RemainingTime(), 2.0f - startAt - 0.75f, 1e-4f);
        Run(0.2);
        EXPECT_NEAR(object->get_PlayPosition(), 0.95f, 0.03f) << "plays on from there";
        // Seeks to 0.1 s before the end, so the 0.15 s run passes it. An end worked out before the
        // seek would come much later and leave the object alive.
        object->set_PlayPosition(object->PlayLength() - 0.1f);
        Run(0.15);
        EXPECT_FALSE(Alive(object)) << "the end came sooner";
    }
}

TEST_F(AudioObjectTest, IsInCategoryAsksTheCategoryAndItsParents)
{
    Stage({});
    // Builds the chain clicks, effects, all through the parent names, with music standing apart
    // from it.
    m_Stage.ReplaceController({Category("all"), Category("effects", 1.0f, {}, "all"),
                               Category("clicks", 1.0f, {Entry("tick", {ClipVariant(m_Stage.Clip())})}, "effects"),
                               Category("music")});
    Ref<AudioObject> object = Play("tick");
    ASSERT_TRUE(object);
    // The name "click" differs from "clicks" by one letter and has to fail: names are compared
    // whole, not by their beginning.
    const struct
    {
        const char* name;
        bool in;
    } cases[] = {{"clicks", true}, {"effects", true}, {"all", true}, {"music", false}, {"click", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(object->IsInCategory(Str(c.name)), c.in) << c.name;
    object->set_category({});
    EXPECT_FALSE(object->IsInCategory(Str("all"))) << "without a category";

    // Scene data may name parents in a loop: the walk ends.
    m_Stage.ReplaceController({Category("first", 1.0f, {Entry("tock", {ClipVariant(m_Stage.Clip())})}, "second"),
                               Category("second", 1.0f, {}, "first")});
    Ref<AudioObject> looped = Play("tock");
    ASSERT_TRUE(looped);
    // Found one step up, before the walk comes round to its own start.
    EXPECT_TRUE(looped->IsInCategory(Str("second")));
    m_Log.Clear();
    // This name is in neither category, so the walk goes first, second and back to first, where it
    // must stop, answer false and warn once. The log was cleared so that only this question is
    // counted.
    EXPECT_FALSE(looped->IsInCategory(Str("elsewhere")));
    EXPECT_EQ(CountLogged(LogType::Warning, "form a loop"), 1);
}

namespace
{
// One combination of a bare object with or without an AudioSource and an immediate or a scheduled
// play. All four have no clip.
struct NoClipCase
{
    const char* name;
    bool withSource;
    bool scheduled;
};

const NoClipCase kNoClips[] = {
    {"no source, Play", false, false},
    {"no source, PlayAtDspTime", false, true},
    {"a source without a clip, Play", true, false},
    {"a source without a clip, PlayAtDspTime", true, true},
};
} // namespace

TEST_F(AudioObjectTest, AnObjectWithoutASourceOrAClipLogsItsErrorsAndStaysIdle)
{
    Stage({"hum"});
    for (const NoClipCase& c : kNoClips)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        Ref<QuarnEngine::GameObject> holder = ScriptRuntime::New<QuarnEngine::GameObject>(Str("bare speaker"));
        if (c.withSource)
            holder->AddComponent<QuarnEngine::AudioSource>();
        Ref<AudioObject> object = holder->AddComponent<AudioObject>();
        // A missing source is reported as soon as the component is added, before anything is
        // played.
        EXPECT_EQ(CountLogged(LogType::Error, "no AudioSource"), c.withSource ? 0 : 1);
        if (c.scheduled)
            object->PlayAtDspTime(QuarnEngine::AudioSettings::get_dspTime() + 0.1);
        else
            object->Play(0.0f);
        EXPECT_EQ(CountLogged(LogType::Error, "no clip to play on \"bare speaker\""), 1);
        EXPECT_TRUE(object->inactive);
        // Even the play scheduled 0.1 s ahead leaves no start time behind, so nothing can come due
        // on the idle object later.
        EXPECT_EQ(object->get_scheduledDspTime(), -1.0);
        Frames(3);
        EXPECT_TRUE(Alive(object)) << "not returned by itself";
        // One error for the missing clip, plus one for the missing source where there is none. The
        // frames just run must not repeat either of them.
        EXPECT_EQ(m_Log.GetEntries().size(), c.withSource ? 1u : 2u) << "nothing more";
        QuarnEngine::Object::DestroyImmediate(holder);
    }
}

TEST_F(AudioObjectTest, PlayingAnUnknownEntryOnAnObjectWarnsAndLeavesItsSoundAlone)
{
    Stage({"hum"}, {.clipSeconds = 2.0f});
    Ref<AudioObject> object = Play("hum");
    Run(0.2);
    // Variant and position are noted before the failed play to show that it touches neither.
    const Ref<AudioVariant> variant = object->get_variant();
    const float position = object->get_PlayPosition();
    object->PlayOther(Str("never"), 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(CountLogged(LogType::Warning, "\"never\""), 1);
    // The entire log is counted here, so the warning about the id is the only message.
    EXPECT_EQ(m_Log.GetEntries().size(), 1u);
    EXPECT_EQ(object->get_entryID()->ToUtf8(), "hum");
    EXPECT_EQ(object->get_variant().Get(), variant.Get());
    EXPECT_TRUE(SourcePlays(object));
    // No frame has passed, so the position has to be the same; a restart would have put it back
    // from about 0.2 s to the beginning.
    EXPECT_NEAR(object->get_PlayPosition(), position, 1e-4f) << "not restarted";
    EXPECT_EQ(AudioController::get_PlayedItems()->Count(), 1);
}

TEST_F(AudioObjectTest, PlayAfterThisSchedulesTheNextEntryWhereAndWhenThisOneEnds)
{
    Stage({"first", "next"}, {.clipSeconds = 1.0f});
    Ref<QuarnEngine::GameObject> speaker = ScriptRuntime::New<QuarnEngine::GameObject>(Str("speaker"));
    speaker->get_transform()->set_position(QuarnEngine::Vector3{1.0f, 2.0f, 3.0f});
    Ref<AudioObject> first = AudioController::PlayAt(Str("first"), speaker->get_transform());
    ASSERT_TRUE(first);
    Run(0.3);
    const double now = QuarnEngine::AudioSettings::get_dspTime();
    const double remaining = first->RemainingTime();
    ASSERT_GT(remaining, 0.5);
    // The numbers are an extra wait of 0.25 s after this sound's end, a volume of 0.5, and no
    // start offset. With about 0.7 s left, the next entry is due about 0.95 s from now.
    Ref<AudioObject> next = first->PlayAfterThis(Str("next"), 0.25, 0.5f, 0.0f);
    ASSERT_TRUE(next);
    EXPECT_NE(next.Get(), first.Get()) << "an object of its own";
    EXPECT_EQ(next->get_entryID()->ToUtf8(), "next");
    EXPECT_NEAR(next->get_scheduledDspTime(), now + remaining + 0.25, 1e-5);
    EXPECT_EQ(next->get_transform()->get_parent().Get(), speaker->get_transform().Get()) << "under the same parent";
    EXPECT_EQ(next->get_transform()->get_position().y, 2.0f);
    EXPECT_FLOAT_EQ(next->callerVolume, 0.5f);
    // Stops 0.1 s after the first sound's end, which is still 0.15 s before the next one is due.
    Run(remaining + 0.1);
    EXPECT_FALSE(Alive(first));
    // A scheduled object may already count as playing while it waits, so only playing with a
    // position above 0 would be a start before its time.
    EXPECT_FALSE(next->IsPlaying() && next->get_PlayPosition() > 0.0f) << "not before its time";
    // Now 0.35 s past the first sound's end, and so 0.1 s into the next one.
    Run(0.25);
    EXPECT_TRUE(next->IsPlaying());
    EXPECT_GT(next->get_PlayPosition(), 0.0f);
    QuarnEngine::Object::DestroyImmediate(speaker);
}
} // namespace AudioToolkitTests

namespace AudioToolkitTests
{
TEST_F(AudioObjectTest, ADelayedStopWhoseSoundEndedMeanwhileDoesNothing)
{
    // The pool matters here: the object outlives its sound of 0.5 s, so the stop asked for at 1.0
    // s still has a living object to come due on.
    Stage({"hum"}, {.clipSeconds = 0.5f, .poolObjects = true});
    Ref<AudioObject> object = Play("hum");
    object->Stop(0.0f, 1.0f);
    // Between the two times: the sound ended at 0.5 s and the stop is not due before 1.0 s.
    Run(0.8);
    ASSERT_TRUE(Alive(object)) << "kept in the pool";
    EXPECT_TRUE(object->inactive) << "the sound ended on its own first";
    Run(0.4); // past the stop's delay
    EXPECT_TRUE(object->inactive);
    // A request left standing on the idle object could cut off the next entry that is played on
    // it.
    EXPECT_FALSE(object->stopRequested);
    for (const ::CapturedLogEntry& entry : m_Log.GetEntries())
        EXPECT_NE(entry.type, LogType::Error) << entry.message.c_str();
}

TEST_F(AudioObjectTest, VariantCopiesTakeTheReferenceOnlyFromAReferenceVariantAndStartWithoutAWeightLine)
{
    Stage({"hum"});
    const Ref<QuarnEngine::AudioClip> clip = (*EntryOf("hum")->variants)[0]->clip;
    ASSERT_TRUE(clip);
    const Ref<OstrevanAudio::AudioVariant> fresh = ScriptRuntime::New<OstrevanAudio::AudioVariant>();
    EXPECT_EQ(fresh->weight, 1.0f);
    EXPECT_EQ(fresh->get_cumulativeWeight(), -1.0f);
    ASSERT_TRUE(fresh->textEntries);
    EXPECT_EQ(fresh->textEntries->Count(), 0);

    const Ref<OstrevanAudio::SoundEntry> owner = EntryOf("hum");
    const Ref<OstrevanAudio::AudioVariant> clipSource = ScriptRuntime::New<OstrevanAudio::AudioVariant>();
    clipSource->clip = clip;
    clipSource->referencedEntryID = System::String::FromUtf8("left behind");
    // The 0.4 here and the index of 3 below differ from what a new variant has, so a copy that
    // carried either over would be noticed.
    clipSource->cumulativeWeight = 0.4f;
    clipSource->index = 3;
    clipSource->textEntries->Add(System::String::FromUtf8("note"));
    const Ref<OstrevanAudio::AudioVariant> clipCopy =
        ScriptRuntime::New<OstrevanAudio::AudioVariant>(clipSource, owner);
    // The source's kind was never set to EntryReference, so its leftover id is dropped, though the
    // clip, weight and texts come across.
    EXPECT_FALSE(clipCopy->referencedEntryID);
    EXPECT_EQ(clipCopy->clip.Get(), clip.Get());
    EXPECT_EQ(clipCopy->weight, 1.0f);
    // The cumulative weight and the index describe a place among the variants of one entry, so the
    // copy starts without them even though it is given an owner.
    EXPECT_EQ(clipCopy->get_cumulativeWeight(), -1.0f);
    EXPECT_EQ(clipCopy->index, 0);
    EXPECT_EQ(clipCopy->get_entry().Get(), owner.Get());
    ASSERT_EQ(clipCopy->textEntries->Count(), 1);
    // The copy is one level deep: adding a text to one variant does not change the other, but both
    // lists point at the same string objects.
    EXPECT_NE(clipCopy->textEntries.Get(), clipSource->textEntries.Get()) << "a list of its own";
    EXPECT_EQ((*clipCopy->textEntries)[0].Get(), (*clipSource->textEntries)[0].Get()) << "the same texts";

    const Ref<OstrevanAudio::AudioVariant> referenceSource = ScriptRuntime::New<OstrevanAudio::AudioVariant>();
    referenceSource->kind = static_cast<int32_t>(OstrevanAudio::AudioVariantKind::EntryReference);
    referenceSource->referencedEntryID = System::String::FromUtf8("other");
    referenceSource->clip = clip;
    const Ref<OstrevanAudio::AudioVariant> referenceCopy =
        ScriptRuntime::New<OstrevanAudio::AudioVariant>(referenceSource, owner);
    EXPECT_EQ(referenceCopy->referencedEntryID->ToUtf8(), "other");
    // A reference variant keeps its clip in the copy as well; the kind decides only about the id.
    EXPECT_EQ(referenceCopy->clip.Get(), clip.Get());
    referenceSource->referencedEntryID = nullptr;
    EXPECT_EQ(referenceSource->ToString()->ToUtf8(), "Entry: ") << "no id: the prefix alone";

    // Copying reads the source's list, so a null list raises an exception and does not turn into
    // an empty list in the copy. A new variant comes with a list, so this state has to be made by
    // hand.
    referenceSource->textEntries = nullptr;
    const auto copyWithoutEntries = [&] { ScriptRuntime::New<OstrevanAudio::AudioVariant>(referenceSource, owner); };
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy(copyWithoutEntries).className, "NullReferenceException");
}
} // namespace AudioToolkitTests
