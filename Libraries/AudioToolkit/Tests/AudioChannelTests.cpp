// The music and ambient channels as the output hears them: each channel's entries play tones of their own
// frequencies, so a 10 ms window of the mix gives each object's level apart. A first sound at full level
// at once, the cross-fade of a second (and its split times), switching a channel off and on, a resume
// refused while off, a paused current object left paused, stops and the pool-safe current object, the
// anchor and the listener, and the ambient channel leaving a track list alone.
#include "Libraries/AudioToolkit/Tests/AudioPlayFixture.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"

#include <cmath>

namespace AudioToolkitTests
{
using OstrevanAudio::AudioObject;

namespace
{
// 441 samples hold a whole number of cycles of both tones, so each one's level is read apart.
constexpr size_t kWindow = kStageRate / 100;
// In a window of 441 samples at 44100 these make 10 and 20 full cycles, so neither tone leaks into
// the other's measurement.
constexpr float kLowTone = 1000.0f;
constexpr float kHighTone = 2000.0f;

// The amplitude of that frequency in the window starting there (0 past the capture's end).
float Level(const std::vector<float>& samples, size_t from, float frequency)
{
    if (from + kWindow > samples.size())
        return 0.0f;
    // Correlating with both sine and cosine makes the result independent of where in its cycle the
    // tone is when the window begins.
    double sine = 0.0, cosine = 0.0;
    for (size_t i = 0; i < kWindow; ++i)
    {
        const double phase = 6.283185307179586 * frequency * static_cast<double>(i) / kStageRate;
        sine += samples[from + i] * std::sin(phase);
        cosine += samples[from + i] * std::cos(phase);
    }
    // A tone of amplitude A correlates to A * N / 2, hence the factor 2 / N: amplitude 0.5 over
    // 441 samples gives 110.25, which scales back to 0.5.
    return static_cast<float>(2.0 * std::sqrt(sine * sine + cosine * cosine) / static_cast<double>(kWindow));
}

// One channel's operations, so each case runs on both.
struct Channel
{
    const char* name;
    // The pointer types also select the overload: play is the form without a parent transform and
    // stop the one without a fade length.
    Ref<AudioObject> (*play)(Ref<System::String>, float, float, float);
    Ref<AudioObject> (*current)();
    bool (*pause)(float);
    bool (*resume)(float);
    bool (*stop)();
    void (*setOn)(bool);
    // The operations are static but the blend times belong to a controller instance, so they are
    // member pointers applied to the stage's current controller.
    float AudioController::*blendTime;
    float AudioController::*blendInTime;
    float AudioController::*blendOutTime;
};

const Channel kChannels[] = {
    {"music", &AudioController::MusicPlay, &AudioController::MusicCurrent, &AudioController::MusicPause,
     &AudioController::MusicResume, &AudioController::MusicStop, &AudioController::MusicSetOn,
     &AudioController::musicBlendTime, &AudioController::musicBlendInTime, &AudioController::musicBlendOutTime},
    {"ambient", &AudioController::AmbientPlay, &AudioController::AmbientCurrent, &AudioController::AmbientPause,
     &AudioController::AmbientResume, &AudioController::AmbientStop, &AudioController::AmbientSetOn,
     &AudioController::ambientBlendTime, &AudioController::ambientBlendInTime, &AudioController::ambientBlendOutTime},
};

// The heard fade against the expected one, within a frame's step and the curve's rounding.
constexpr float kFadeSlack = 0.06f;
} // namespace

// Measures a channel by ear: a test marks a place in the captured output, runs the stage, and then
// reads one tone's level at a time after the mark. Fade readings are relative to m_Full, so
// StageChannel or MeasureFull has to run first.
class AudioChannelTest : public AudioPlayTest
{
protected:
    // "low" and "high" play 6 s tones of their frequencies; "short" a quarter-second one.
    void StageTones(StageOptions options = {})
    {
        Stage({"low", "high", "short"}, options);
        (*EntryOf("low")->variants)[0]->clip = m_Stage.MakeClip("low", Tone(6.0f, kLowTone));
        (*EntryOf("high")->variants)[0]->clip = m_Stage.MakeClip("high", Tone(6.0f, kHighTone));
        // Capturing starts afresh with the stage, and the full level is cleared because it
        // belonged to the previous one.
        m_Stage.CaptureInto(m_Capture);
        m_Full = 0.0f;
    }
    // Looked up on each call, since every staging brings its own controller; settings made before
    // StageChannel would not reach the new one.
    AudioController& Settings() { return *m_Stage.Controller(); }
    // The levels heard since the mark; the full level is measured on the first call.
    size_t Mark() const { return m_Capture.left.size(); }
    // Needs the stage to have run at least 10 ms past the asked time, otherwise the window passes
    // the capture's end and reads as silence.
    float Heard(size_t mark, double seconds, float frequency) const
    {
        return Level(m_Capture.left, mark + static_cast<size_t>(seconds * kStageRate), frequency);
    }
    // The fade factor heard, undoing the source volume's curve.
    float FadeHeard(size_t mark, double seconds, float frequency) const
    {
        // The fade reaches the output through the source volume's curve, so the amplitude ratio is
        // not the fade factor itself. The clamp keeps a measurement slightly above full level
        // within the curve's range.
        return AudioObject::FromSourceVolume(std::min(1.0f, Heard(mark, seconds, frequency) / m_Full));
    }
    // Plays the low tone alone and unfaded as the reference for both tones. A failed assertion
    // leaves just this helper, and the calling test goes on.
    void MeasureFull(const Channel& channel)
    {
        ASSERT_TRUE(channel.play(Str("low"), 1.0f, 0.0f, 0.0f));
        const size_t mark = Mark();
        Run(0.1);
        // Read 50 ms in, clear of the start, with the window ending well inside the 100 ms run.
        m_Full = Heard(mark, 0.05, kLowTone);
        ASSERT_GT(m_Full, 0.01f);
        // The channel must be empty again, or the test's first sound would be faded in against
        // this one.
        ASSERT_TRUE(channel.stop());
        Run(0.05);
    }
    // A fresh stage and the channel's full level.
    void StageChannel(const Channel& channel)
    {
        StageTones();
        MeasureFull(channel);
    }
    static bool Alive(const Ref<AudioObject>& object) { return QuarnEngine::Object::op_Implicit(object); }

    SoundStage::Capture m_Capture;
    float m_Full = 0.0f;
};

TEST_F(AudioChannelTest, ASecondSoundCrossFadesFromTheFirstWhichAloneStartedAtFullLevel)
{
    for (const Channel& channel : kChannels)
    {
        SCOPED_TRACE(channel.name);
        StageChannel(channel);
        // Set after staging, on the new controller, and after the reference level was taken.
        Settings().*channel.blendTime = 2.0f;

        Ref<AudioObject> first = channel.play(Str("low"), 1.0f, 0.0f, 0.0f);
        ASSERT_TRUE(first);
        size_t mark = Mark();
        Run(0.1);
        EXPECT_GT(FadeHeard(mark, 0.03, kLowTone), 1.0f - kFadeSlack) << "nothing played before: no fade-in";

        Run(0.5);
        Ref<AudioObject> second = channel.play(Str("high"), 1.0f, 0.0f, 0.0f);
        ASSERT_TRUE(second);
        EXPECT_EQ(channel.current().Get(), second.Get());
        mark = Mark();
        // Runs past the 2 s blend so that the windows at 2.1 s lie within the capture.
        Run(2.3);
        // At 0.5 s the first sound should be at 0.75 and the second at 0.25; at 1.5 s the two have
        // changed places.
        for (const double at : {0.5, 1.0, 1.5})
        {
            SCOPED_TRACE(testing::Message() << at << " s into the cross-fade");
            EXPECT_NEAR(FadeHeard(mark, at, kLowTone), 1.0 - at / 2.0, kFadeSlack) << "the first fades out over 2 s";
            EXPECT_NEAR(FadeHeard(mark, at, kHighTone), at / 2.0, kFadeSlack) << "the second fades in over 2 s";
        }
        // Silence is checked on the raw level, where a small remainder is not hidden by the wide
        // fade tolerance.
        EXPECT_LT(Heard(mark, 2.1, kLowTone), 1e-4f);
        EXPECT_GT(FadeHeard(mark, 2.1, kHighTone), 1.0f - kFadeSlack);
        EXPECT_FALSE(Alive(first)) << "stopped by its fade";
    }
}

TEST_F(AudioChannelTest, SplitTimesFadeTheOldOutOverItsOwnTimeWhileTheNewStartsAtFullLevel)
{
    for (const Channel& channel : kChannels)
    {
        SCOPED_TRACE(channel.name);
        StageChannel(channel);
        // The common time stays at 2 s to show that it is ignored: with it the old sound would be
        // at 0.25 after 1.5 s, where the split time of 3 s gives 0.5.
        Settings().*channel.blendTime = 2.0f;
        Settings().splitBlendTimes = true;
        Settings().*channel.blendInTime = 0.0f;
        Settings().*channel.blendOutTime = 3.0f;
        ASSERT_TRUE(channel.play(Str("low"), 1.0f, 0.0f, 0.0f));
        Run(0.3);
        ASSERT_TRUE(channel.play(Str("high"), 1.0f, 0.0f, 0.0f));
        const size_t mark = Mark();
        Run(3.3);
        EXPECT_GT(FadeHeard(mark, 0.03, kHighTone), 1.0f - kFadeSlack) << "no fade-in";
        EXPECT_NEAR(FadeHeard(mark, 1.5, kLowTone), 0.5f, kFadeSlack) << "half-way through 3 s";
        // After 2.7 of 3 s a tenth of the fade is left.
        EXPECT_NEAR(FadeHeard(mark, 2.7, kLowTone), 0.1f, kFadeSlack);
        EXPECT_LT(Heard(mark, 3.1, kLowTone), 1e-4f);
    }
}

TEST_F(AudioChannelTest, SwitchingAChannelOffPausesItsSoundAtOnceAndOnAgainPlaysItOn)
{
    for (const Channel& channel : kChannels)
    {
        SCOPED_TRACE(channel.name);
        StageChannel(channel);
        Ref<AudioObject> object = channel.play(Str("low"), 1.0f, 0.0f, 0.0f);
        Run(0.3);
        channel.setOn(false);
        // Checked before any frame has run, which is what shows that the pause has no fade.
        EXPECT_TRUE(object->IsPaused(false)) << "at once, without a fade";
        size_t mark = Mark();
        Run(0.2);
        EXPECT_LT(Heard(mark, 0.05, kLowTone), 1e-4f);
        EXPECT_FALSE(channel.resume(0.0f)) << "a switched-off channel does not resume";
        EXPECT_TRUE(object->IsPaused(true));
        EXPECT_FALSE(channel.play(Str("high"), 1.0f, 0.0f, 0.0f)) << "nor takes a new sound";
        // The refused play must not replace the paused sound, as switching on again resumes
        // whatever is current.
        EXPECT_EQ(channel.current().Get(), object.Get());

        // The position is compared across the switch without a frame between, so a restart from
        // the beginning would show as a jump.
        const float pausedAt = object->get_PlayPosition();
        channel.setOn(true);
        EXPECT_FALSE(object->IsPaused(true));
        EXPECT_NEAR(object->get_PlayPosition(), pausedAt, 0.01f) << "on where it was";
        mark = Mark();
        Run(0.1);
        EXPECT_GT(FadeHeard(mark, 0.03, kLowTone), 1.0f - kFadeSlack);

        // Off, then un-paused by hand: switching on must not start it over.
        channel.setOn(false);
        // Brings the sound and the switch out of step: it plays while its channel is off. The 0.3
        // s that follow move it away from the place where it was paused.
        object->Unpause();
        Run(0.3);
        const float playingAt = object->get_PlayPosition();
        channel.setOn(true);
        EXPECT_NEAR(object->get_PlayPosition(), playingAt, 0.01f) << "switching on a playing sound changes nothing";
        // Switching on twice in a row has to be harmless as well.
        channel.setOn(true);
        EXPECT_TRUE(object->IsPlaying());
    }
}

TEST_F(AudioChannelTest, APausedSoundIsNotPlayingSoTheNextOneLeavesItPausedAndStartsAtFullLevel)
{
    for (const Channel& channel : kChannels)
    {
        SCOPED_TRACE(channel.name);
        StageChannel(channel);
        // A long blend makes a mistaken cross-fade obvious, as the new sound would still be near
        // silence 30 ms in.
        Settings().*channel.blendTime = 2.0f;
        Ref<AudioObject> first = channel.play(Str("low"), 1.0f, 0.0f, 0.0f);
        Run(0.3);
        EXPECT_TRUE(channel.pause(0.0f));
        Ref<AudioObject> second = channel.play(Str("high"), 1.0f, 0.0f, 0.0f);
        ASSERT_TRUE(second);
        const size_t mark = Mark();
        Run(0.5);
        // Both conditions matter: the former sound still exists, and it is still paused rather
        // than fading.
        EXPECT_TRUE(Alive(first) && first->IsPaused(false)) << "neither stopped nor faded";
        EXPECT_FALSE(first->HasFadeOut());
        EXPECT_EQ(channel.current().Get(), second.Get()) << "no longer the current one";
        EXPECT_GT(FadeHeard(mark, 0.03, kHighTone), 1.0f - kFadeSlack) << "no cross-fade";
        EXPECT_LT(Heard(mark, 0.3, kLowTone), 1e-4f);
        EXPECT_FALSE(channel.resume(0.0f)) << "the current one is not paused";
        EXPECT_TRUE(first->IsPaused(true)) << "the former one stays paused";
        // No channel refers to this sound any more, so the test ends it itself before the next
        // stage.
        first->Stop(0.0f);
    }
}

TEST_F(AudioChannelTest, StopsAnswerFalseWithoutACurrentSoundAndAReusedPoolObjectIsNoLongerCurrent)
{
    // With pooling an ended object is kept and handed out again, so an old reference can come to
    // mean a different sound.
    StageTones({.poolObjects = true});
    EXPECT_FALSE(AudioController::MusicStop()) << "no music";
    EXPECT_FALSE(AudioController::MusicPause(0.0f));
    EXPECT_FALSE(AudioController::MusicIsPaused());
    EXPECT_FALSE(AudioController::MusicResume(0.0f));

    Ref<AudioObject> music = AudioController::MusicPlay(Str("short"), 1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(music);
    // Longer than the quarter-second clip, so the music ends by itself.
    Run(0.5);
    // A pooled object stays alive after its sound; being inactive is what marks it as returned.
    ASSERT_TRUE(Alive(music) && music->inactive) << "ended and back in the pool";
    Ref<AudioObject> sound;
    // The pool may hand out other objects first, so sounds are started until the music's former
    // object comes back, eight at most.
    for (int i = 0; i < 8 && sound.Get() != music.Get(); ++i)
        sound = Play("low");
    ASSERT_EQ(sound.Get(), music.Get()) << "the pool handed the music's object out again";
    EXPECT_FALSE(AudioController::MusicCurrent());
    // The remembered object is alive and playing here, so a channel that checked no more than that
    // would stop somebody else's sound.
    EXPECT_FALSE(AudioController::MusicStop());
    EXPECT_TRUE(sound->IsPlaying()) << "the sound on the reused object plays on";

    Ref<AudioObject> again = AudioController::MusicPlay(Str("high"), 1.0f, 0.0f, 0.0f);
    // With a fade length the object sounds on for half a second, yet the channel is already free
    // for the next sound.
    EXPECT_TRUE(AudioController::MusicStop(0.5f));
    EXPECT_FALSE(AudioController::MusicCurrent()) << "a stopped sound leaves the channel at once";
    EXPECT_TRUE(again->IsFadingOut());
}

TEST_F(AudioChannelTest, ChannelSoundsPlayUnderTheirAnchorOrInFrontOfTheListener)
{
    StageTones();
    Ref<QuarnEngine::GameObject> stand = ScriptRuntime::New<QuarnEngine::GameObject>(Str("stand"));
    stand->get_transform()->set_position(QuarnEngine::Vector3{4.0f, 0.0f, 0.0f});
    // The anchor is a static member, shared by whatever the ambient channel plays.
    AudioController::ambientAnchor = stand->get_transform();
    Ref<AudioObject> ambient = AudioController::AmbientPlay(Str("low"), 1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(ambient);
    EXPECT_EQ(ambient->get_transform()->get_parent().Get(), stand->get_transform().Get());
    EXPECT_EQ(ambient->get_channel(), static_cast<int32_t>(OstrevanAudio::AudioChannel::Ambient));
    Ref<AudioObject> music = AudioController::MusicPlay(Str("high"), 1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(music);
    EXPECT_FALSE(music->get_transform()->get_parent()) << "no music anchor: in front of the listener";
    // One unit ahead along z.
    EXPECT_EQ(music->get_transform()->get_position().z, 1.0f);
    // The typed empty Ref picks the overload taking a parent, which refuses to play instead of
    // falling back to the listener.
    EXPECT_FALSE(AudioController::MusicPlay(Str("low"), Ref<QuarnEngine::Transform>(), 1.0f, 0.0f, 0.0f))
        << "the parent overload without a parent";
    EXPECT_EQ(AudioController::MusicCurrent().Get(), music.Get());

    QuarnEngine::Object::DestroyImmediate(m_Stage.Listener());
    // Cleared so that the count below covers the refused play alone.
    m_Log.Clear();
    EXPECT_FALSE(AudioController::MusicPlay(Str("low"), 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(CountLogged(LogType::Warning, "no audio listener"), 1);
    // The refusal has to come before the current music is faded or replaced, otherwise a failed
    // start would leave the channel silent.
    EXPECT_EQ(AudioController::MusicCurrent().Get(), music.Get()) << "the music plays on";
    EXPECT_TRUE(music->IsPlaying());
    // The ambient object is a child of the anchor, so destroying the anchor takes it along and the
    // channel must notice that.
    QuarnEngine::Object::DestroyImmediate(stand);
    EXPECT_FALSE(AudioController::AmbientCurrent()) << "gone with its anchor";
}

TEST_F(AudioChannelTest, AnAmbientSoundLeavesATrackListPlayingWhileMusicEndsIt)
{
    // Short clips let tracks follow one another within the run: t0 ends after 0.3 s, and with no
    // gap t1 sounds at the 0.4 s looked at below.
    Stage({"t0", "t1", "rain", "theme"}, {.clipSeconds = 0.3f});
    Settings().trackGap = 0.0f;
    AudioController::AddTrackList(Str("calm"), {});
    AudioController::SelectTrackList(Str("calm"));
    AudioController::AppendToTrackList(Str("t0"));
    AudioController::AppendToTrackList(Str("t1"));
    ASSERT_TRUE(AudioController::PlayTrackList(Str("")));
    // Started while the list plays, to show that the ambient channel does not take the list's
    // place as music does.
    ASSERT_TRUE(AudioController::AmbientPlay(Str("rain"), 1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(AudioController::IsTrackListActive());
    Run(0.4);
    EXPECT_EQ(AudioController::MusicCurrent()->get_entryID()->ToUtf8(), "t1") << "the list went on";

    ASSERT_TRUE(AudioController::MusicPlay(Str("theme"), 1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(AudioController::IsTrackListActive());
    // Counted after the theme has started, so any later growth means that something followed by
    // itself.
    const size_t played = AudioController::PlayLog().size();
    // Outlasts both the 0.3 s theme and the rest of t1, the two ends at which a list still active
    // could start another track.
    Run(0.8);
    EXPECT_EQ(AudioController::PlayLog().size(), played) << "nothing follows the music or the ended track";
    EXPECT_FALSE(AudioController::MusicCurrent());
}
} // namespace AudioToolkitTests
