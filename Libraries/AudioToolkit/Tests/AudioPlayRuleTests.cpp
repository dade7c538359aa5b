// The controller's play path over the stepped null output: the listener, the repeat guard, the instance
// limit, clipless entries, pitch and volume with their seeded jitters, silent categories, plays that
// follow an object, referenced entries with rules of their own, a random start and delay and the order
// of the draws, the category's mixer group and the scene a sound without a parent lives in.
#include "Libraries/AudioToolkit/Tests/AudioPlayFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Core/Random.h"

#include <cmath>
#include <functional>

namespace AudioToolkitTests
{
using OstrevanAudio::AudioObject;

// Declared ahead because PlayRuleCase names it in its std::function before the class itself can be
// written.
class AudioPlayRuleTest;

namespace
{
// One row of the rule table. A body gets the running fixture and calls Stage itself, so a row
// starts with a new stage and an empty log whatever the row before it left behind.
struct PlayRuleCase
{
    const char* name;
    std::function<void(AudioPlayRuleTest&)> run;
};

} // namespace

// The table's lambdas are not members of the fixture, so they cannot reach its protected helpers.
// The using declarations below make the ones they need public.
class AudioPlayRuleTest : public AudioPlayTest
{
public:
    // Plays the id n times, one frame apart, gathering what each gave.
    std::vector<Ref<AudioObject>> PlaySpaced(const char* id, int n)
    {
        // Index 0 is the oldest object and the last index the youngest, which the instance-limit
        // cases rely on. Refused plays stay in the list as null, so an index matches the number of
        // the play.
        std::vector<Ref<AudioObject>> made;
        for (int i = 0; i < n; ++i)
        {
            made.push_back(Play(id));
            // The frame after each play moves the clocks on by one block, so no two objects start
            // at the same time and "older" has a clear meaning.
            Frame();
        }
        return made;
    }
    using AudioPlayTest::CountLogged;
    using AudioPlayTest::EntryOf;
    using AudioPlayTest::Frame;
    using AudioPlayTest::Play;
    using AudioPlayTest::Stage;
    using AudioPlayTest::Run;
    using AudioPlayTest::m_Log;
    using AudioPlayTest::m_Stage;
};

namespace
{
// The rows run in order on a single fixture. A row that checks random values calls InitState
// itself, so it doesn't depend on how many draws the earlier rows took.
const PlayRuleCase kCases[] = {
    {"a known id without a listener warns and plays nothing",
     [](AudioPlayRuleTest& t) {
         t.Stage({"click"}, {.listener = false});
         EXPECT_FALSE(t.Play("click"));
         EXPECT_EQ(t.CountLogged(LogType::Warning, "no audio listener"), 1);
         EXPECT_EQ(AudioController::ListActiveObjects(true)->Count(), 0);
     }},
    {"the repeat guard refuses a second play in the frame but not a scheduled one",
     [](AudioPlayRuleTest& t) {
         // A guard of 0.1 s is longer than the zero time between the two plays below, as no frame
         // runs between them.
         t.Stage({"click"}, {.replayGuard = 0.1f});
         EXPECT_TRUE(t.Play("click"));
         EXPECT_FALSE(t.Play("click"));
         const double at = QuarnEngine::AudioSettings::get_dspTime() + 0.5;
         // The scheduled play goes through at a moment when a plain play has just been refused.
         EXPECT_TRUE(AudioController::PlayAtDspTime(Str("click"), at, {}, QuarnEngine::Vector3{}, 1.0f, 0.0f));
         // 0.12 s passes the 0.1 s guard but stays short of the 0.5 s at which the scheduled play
         // is due. The play below would fail if the guard were counted from that scheduled time.
         t.Run(0.12);
         EXPECT_TRUE(t.Play("click")) << "the guard's time went by";
     }},
    {"at the limit the older object fades out over 0.2 s, or the other when one fades already",
     [](AudioPlayRuleTest& t) {
         // Two seconds of clip keep the sounds alive through the few frames and the 0.3 s run, so
         // an object that ends here was ended by the limit and not by its clip.
         t.Stage({"hum"}, {.clipSeconds = 2.0f});
         t.EntryOf("hum")->instanceLimit = 2;
         std::vector<Ref<AudioObject>> two = t.PlaySpaced("hum", 2);
         Ref<AudioObject> third = t.Play("hum");
         ASSERT_TRUE(third);
         EXPECT_TRUE(two[0]->IsFadingOut());
         EXPECT_EQ(two[0]->primaryEnvelope->fadeOutLength, 0.2f);
         EXPECT_FALSE(two[1]->HasFadeOut());
         // 0.3 s covers the 0.2 s fade with some room. The test still holds its Ref, so the end of
         // the object is read through the engine's own conversion to bool.
         t.Run(0.3);
         EXPECT_FALSE(QuarnEngine::Object::op_Implicit(two[0])) << "faded out and ended";

         t.Stage({"hum"}, {.clipSeconds = 2.0f});
         t.EntryOf("hum")->instanceLimit = 2;
         two = t.PlaySpaced("hum", 2);
         // The older object gets a fade of its own, 1 s long. The next play at the limit then has
         // to choose the younger one, and must not shorten the running fade from 1 s to 0.2 s.
         two[0]->Stop(1.0f);
         t.Frame();
         ASSERT_TRUE(t.Play("hum"));
         EXPECT_EQ(two[1]->primaryEnvelope->fadeOutLength, 0.2f) << "the younger one, as the older fades already";
         EXPECT_EQ(two[0]->primaryEnvelope->fadeOutLength, 1.0f);
     }},
    {"above the limit the oldest stops at once and the new one plays",
     [](AudioPlayRuleTest& t) {
         t.Stage({"hum"}, {.clipSeconds = 2.0f});
         std::vector<Ref<AudioObject>> three = t.PlaySpaced("hum", 3);
         // The limit is lowered only after three objects play, which is how the count gets above
         // it: 3 playing against a limit of 2.
         t.EntryOf("hum")->instanceLimit = 2;
         ASSERT_TRUE(t.Play("hum"));
         // No frame has run since the play, so the stop happens inside the Play call and not in a
         // later update.
         EXPECT_FALSE(three[0]->IsPlaying());
         EXPECT_TRUE(three[1]->IsPlaying() && !three[1]->HasFadeOut());
         EXPECT_TRUE(three[2]->IsPlaying() && !three[2]->HasFadeOut());
         // Two survivors and the new object make three. One play takes away a single object, so
         // the count stays above the limit of 2 and is not brought down to it.
         EXPECT_EQ(AudioController::ListActiveObjects(Str("hum"), false)->Count(), 3);
     }},
    {"an entry whose variants are all clipless gives null without a message",
     [](AudioPlayRuleTest& t) {
         t.Stage({"quiet"});
         Ref<SoundEntry> entry = t.EntryOf("quiet");
         // Replacing the array drops the variant the stage made, so no playable clip is left. The
         // weights are worked out again below for the new pair.
         entry->variants = System::Array<AudioVariant>::New(2);
         for (int32_t i = 0; i < 2; ++i)
             (*entry->variants)[i] = ClipVariant(Ref<QuarnEngine::AudioClip>());
         entry->pickRule = 5; // every variant at once
         entry->NormalizeWeights();
         EXPECT_FALSE(t.Play("quiet"));
         // Stage cleared the log, so an empty one here means the refused play itself stayed quiet,
         // unlike the play without a listener.
         EXPECT_TRUE(t.m_Log.GetEntries().empty());
     }},
    {"12 semitones play at pitch 2; jitters of 1 and 1 stay within two semitones",
     [](AudioPlayRuleTest& t) {
         t.Stage({"tone"});
         Ref<AudioVariant> variant = (*t.EntryOf("tone")->variants)[0];
         // Pitch is 2 to the power of semitones / 12, so 12 semitones give 2^1 = 2.
         variant->pitchSemitones = 12.0f;
         Ref<AudioObject> plain = t.Play("tone");
         ASSERT_TRUE(plain);
         EXPECT_FLOAT_EQ(plain->get_pitch(), 2.0f);
         variant->pitchJitter = 1.0f;
         // The variant's and the entry's jitters add up: 1 + 1 allows up to two semitones either
         // way around pitch 2.
         t.EntryOf("tone")->pitchJitter = 1.0f;
         QuarnEngine::Random::InitState(7);
         // Both start outside the possible range, so the first play replaces them.
         float lowest = 4.0f, highest = 0.0f;
         for (int i = 0; i < 40; ++i)
         {
             Ref<AudioObject> made = t.Play("tone");
             ASSERT_TRUE(made);
             lowest = std::min(lowest, made->get_pitch());
             highest = std::max(highest, made->get_pitch());
         }
         // Two semitones down from pitch 2 is about 1.782 and two up about 2.245. The small margin
         // takes up float rounding.
         EXPECT_GE(lowest, 2.0f * std::pow(2.0f, -2.0f / 12.0f) - 1e-5f);
         EXPECT_LE(highest, 2.0f * std::pow(2.0f, 2.0f / 12.0f) + 1e-5f);
         // One jitter alone could reach no further than one semitone, about 1.888 to 2.119. Going
         // past both marks proves that the two are drawn and added.
         EXPECT_LT(lowest, 2.0f * std::pow(2.0f, -1.0f / 12.0f)) << "the spread is used";
         EXPECT_GT(highest, 2.0f * std::pow(2.0f, 1.0f / 12.0f));
     }},
    {"a volume jitter of 0.5 gives volumes between 0.5 and 1, never above",
     [](AudioPlayRuleTest& t) {
         t.Stage({"tone"});
         (*t.EntryOf("tone")->variants)[0]->volumeJitter = 0.5f;
         // The fixed seed makes the 60 draws the same on each run, so the count of clamped volumes
         // below cannot vary by chance.
         QuarnEngine::Random::InitState(11);
         int atFull = 0;
         for (int i = 0; i < 60; ++i)
         {
             Ref<AudioObject> made = t.Play("tone");
             ASSERT_TRUE(made);
             EXPECT_GE(made->entryVolume, 0.5f);
             EXPECT_LE(made->entryVolume, 1.0f);
             // Comparing floats for equality works because the clamp gives exactly 1. A draw of
             // +0.3 on a full volume would be 1.3 and ends as 1.0.
             atFull += made->entryVolume == 1.0f ? 1 : 0;
         }
         EXPECT_GT(atFull, 0) << "draws above 1 are clamped";
     }},
    {"a silent category plays nothing unless playWhenSilent is set, then it plays silently",
     [](AudioPlayRuleTest& t) {
         t.Stage({"tone"});
         AudioController::SetCategoryLevel(Str("sounds"), 0.0f);
         EXPECT_FALSE(t.Play("tone"));
         t.m_Stage.Controller()->playWhenSilent = true;
         // The object is real and playing, so a caller gets something to hold and stop; the
         // silence is in the source's volume.
         Ref<AudioObject> made = t.Play("tone");
         ASSERT_TRUE(made);
         EXPECT_TRUE(made->IsPlaying());
         EXPECT_EQ(made->primarySource->get_volume(), 0.0f);
         // The flag and the category level are both put back, so the refusal that follows can come
         // only from the controller's volume.
         t.m_Stage.Controller()->playWhenSilent = false;
         AudioController::SetCategoryLevel(Str("sounds"), 1.0f);
         t.m_Stage.Controller()->controllerVolume = 0.0f;
         EXPECT_FALSE(t.Play("tone")) << "a controller volume of 0";
     }},
    {"following an object that does not play schedules at the DSP time now plus the delta",
     [](AudioPlayRuleTest& t) {
         t.Stage({"tone", "next"});
         Ref<AudioObject> first = t.Play("tone");
         ASSERT_TRUE(first);
         first->Stop(0.0f);
         // Guards the premise of the case: an object still playing would give the follower an end
         // to wait for.
         ASSERT_FALSE(first->IsPlaying());
         // Read before the play with no frame between them, so the DSP time has not moved and the
         // sum can be compared as exactly as doubles allow.
         const double now = QuarnEngine::AudioSettings::get_dspTime();
         Ref<AudioObject> next = AudioController::PlayFollowing(Str("next"), first, 0.5, 1.0f, 0.0f);
         ASSERT_TRUE(next);
         EXPECT_DOUBLE_EQ(next->get_scheduledDspTime(), now + 0.5);
     }},
    {"a referenced entry whose guard refuses yields null for that variant while the others play",
     [](AudioPlayRuleTest& t) {
         t.Stage({"guarded", "combo"});
         t.EntryOf("guarded")->replayGuard = 1.0f;
         Ref<SoundEntry> combo = t.EntryOf("combo");
         // The stage's clip variant is kept before the array is replaced, to be put back as the
         // first of the two.
         Ref<AudioVariant> clip = (*combo->variants)[0];
         combo->variants = System::Array<AudioVariant>::New(2);
         (*combo->variants)[0] = clip;
         (*combo->variants)[1] = ReferenceVariant("guarded");
         // Both variants are tried by one play, so one can be refused while the other sounds.
         combo->pickRule = 5;
         combo->NormalizeWeights();
         // This play starts the 1 s guard of "guarded". The play of "combo" right after it meets
         // that guard through its reference.
         ASSERT_TRUE(t.Play("guarded"));
         Ref<AudioObject> made = t.Play("combo");
         ASSERT_TRUE(made) << "the clip variant";
         EXPECT_EQ(made->get_entryID()->ToUtf8(), "combo");
         EXPECT_EQ(AudioController::ListActiveObjects(Str("combo"), false)->Count(), 1) << "the reference gave none";
         EXPECT_EQ(AudioController::ListActiveObjects(Str("guarded"), false)->Count(), 1) << "only the first play";
         // 1.1 s gets past the guard of 1 s. The default clip is over by then too, so the objects
         // of the earlier plays no longer count in the total below.
         t.Run(1.1);
         ASSERT_TRUE(t.Play("combo"));
         // Each object of the play carries the played entry's id, the referenced one's too.
         EXPECT_EQ(AudioController::ListActiveObjects(Str("combo"), false)->Count(), 2) << "the guard let it through";
     }},
    {"startAnywhere replaces the caller's start time by a seeded draw over the play length",
     [](AudioPlayRuleTest& t) {
         t.Stage({"hum"}, {.clipSeconds = 2.0f});
         Ref<AudioVariant> variant = (*t.EntryOf("hum")->variants)[0];
         variant->startAnywhere = true;
         variant->startAt = 0.5f;
         for (const float endAt : {0.0f, 1.25f})
         {
             variant->endAt = endAt;
             // The play length runs from startAt to endAt, or to the clip's end when endAt is 0:
             // 2.0 - 0.5 = 1.5 s, and 1.25 - 0.5 = 0.75 s.
             const float length = endAt > 0.0f ? endAt - 0.5f : 1.5f;
             for (int32_t seed = 1; seed <= 4; ++seed)
             {
                 // The seed is set twice: once to learn the value that the first draw gives, then
                 // again so the play makes the same draw. It matches only while the start is the
                 // play's first draw; a volume jitter would put another ahead of it.
                 QuarnEngine::Random::InitState(seed);
                 const float drawn = QuarnEngine::Random::Range(0.0f, length);
                 QuarnEngine::Random::InitState(seed);
                 // The caller asks for a start at 0.1 s. The expected time holds no trace of it,
                 // only startAt plus the draw.
                 Ref<AudioObject> made = AudioController::Play(Str("hum"), 1.0f, 0.0f, 0.1f);
                 ASSERT_TRUE(made);
                 EXPECT_NEAR(made->primarySource->get_time(), 0.5f + drawn, 1e-4f) << "end " << endAt << " seed " << seed;
                 // The play position counts from startAt and not from the clip's beginning, so it
                 // is bounded by the play length.
                 EXPECT_LE(made->get_PlayPosition(), length + 1e-4f);
             }
         }
     }},
    {"the seeded draws come in a fixed order: volume, start, pitch, delay",
     [](AudioPlayRuleTest& t) {
         t.Stage({"hum"}, {.clipSeconds = 2.0f});
         Ref<SoundEntry> entry = t.EntryOf("hum");
         Ref<AudioVariant> variant = (*entry->variants)[0];
         // 0.7 with a jitter of 0.2 stays between 0.5 and 0.9, so the clamp at 1 never hides the
         // drawn value.
         variant->volume = 0.7f;
         variant->volumeJitter = 0.2f;
         variant->startAnywhere = true;
         variant->pitchJitter = 1.0f;
         variant->delayJitter = 0.5f;
         variant->delay = 0.1f;
         entry->delay = 0.2f;
         QuarnEngine::Random::InitState(5);
         // These four draws copy the play's own, in the same order and with the same bounds.
         // Swapping any two would hand each a different random value, and the comparisons below
         // would fail.
         const float volume = 0.7f + QuarnEngine::Random::Range(-0.2f, 0.2f);
         const float start = QuarnEngine::Random::Range(0.0f, 2.0f);
         const float semitones = QuarnEngine::Random::Range(-1.0f, 1.0f);
         const float jitter = QuarnEngine::Random::Range(0.0f, 0.5f);
         QuarnEngine::Random::InitState(5);
         Ref<AudioObject> made = AudioController::Play(Str("hum"), 1.0f, 0.3f, 0.0f);
         ASSERT_TRUE(made);
         EXPECT_FLOAT_EQ(made->entryVolume, volume);
         EXPECT_NEAR(made->primarySource->get_time(), start, 1e-4f);
         EXPECT_FLOAT_EQ(made->get_pitch(), AudioObject::SemitonesToPitch(semitones));
         // The delays add up to 0.6 s plus a jitter of up to 0.5 s. No frame runs between the play
         // and this line, so the controller's clock still shows the time of the play.
         EXPECT_NEAR(made->get_startSystemTime() - AudioController::get_clockTime(), 0.3 + jitter + 0.1 + 0.2, 1e-5)
             << "caller's delay, jitter, variant's and entry's delays";

         QuarnEngine::Random::InitState(9);
         // The first three draws are thrown away. They only move the generator on to the delay's
         // draw, the one that a scheduled time depends on.
         QuarnEngine::Random::Range(-0.2f, 0.2f);
         QuarnEngine::Random::Range(0.0f, 2.0f);
         QuarnEngine::Random::Range(-1.0f, 1.0f);
         const float scheduledJitter = QuarnEngine::Random::Range(0.0f, 0.5f);
         QuarnEngine::Random::InitState(9);
         const double at = QuarnEngine::AudioSettings::get_dspTime() + 1.0;
         Ref<AudioObject> scheduled = AudioController::PlayAtDspTime(Str("hum"), at, {}, QuarnEngine::Vector3{}, 1.0f, 0.0f);
         ASSERT_TRUE(scheduled);
         // The delays are widened from float one at a time, as 0.1f is not the double 0.1. The
         // difference, about 1.5e-9, is far more than this comparison lets through.
         EXPECT_DOUBLE_EQ(scheduled->get_scheduledDspTime(),
                          at + static_cast<double>(scheduledJitter) + static_cast<double>(0.1f) + static_cast<double>(0.2f));
     }},
};
} // namespace

// An ASSERT that fails inside a row returns from that row's lambda only, so the rows after it
// still run.
TEST_F(AudioPlayRuleTest, PlayRulesInSteppedFrames)
{
    for (const PlayRuleCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        c.run(*this);
    }
}
} // namespace AudioToolkitTests

namespace AudioToolkitTests
{
namespace
{
// A mixer group as sources name it: a script wrapper of the group class over a native asset of its own.
class MixerGroupStandIn
{
public:
    MixerGroupStandIn()
    {
        // The text asset has no part in the sound; it only gives the wrapper a native object to
        // stand on.
        m_Native = ::Object::Produce<TextAsset>();
        m_Group = ScriptRuntime::New<QuarnEngine::Audio::AudioMixerGroup>();
        AttachScriptingWrapper(m_Group.Get(), m_Native);
    }
    // The destructor destroys the native asset, so a copy would destroy it a second time.
    MixerGroupStandIn(const MixerGroupStandIn&) = delete;
    MixerGroupStandIn& operator=(const MixerGroupStandIn&) = delete;
    ~MixerGroupStandIn() { DestroySingleObject(m_Native); }
    const Ref<QuarnEngine::Audio::AudioMixerGroup>& Group() const { return m_Group; }

private:
    TextAsset* m_Native = nullptr;
    Ref<QuarnEngine::Audio::AudioMixerGroup> m_Group;
};

// Goes through the native object behind the script one. The pointer isn't checked, so the object
// must still be alive.
QuarnScene* SceneOf(const Ref<AudioObject>& object)
{
    return static_cast<::GameObject*>(object->get_gameObject()->GetCachedPtr())->QueryTransform()->GetScene();
}
} // namespace

TEST_F(AudioPlayRuleTest, ThePlayedSourceGoesToItsCategorysMixerGroupAndBackToItsOwnAfter)
{
    Stage({}, {.poolObjects = true});
    // Two groups, so that a sound sent to the wrong one is told apart from a sound sent to none.
    MixerGroupStandIn bus, own;
    Ref<SoundCategory> top = Category("bus");
    top->mixerGroup = bus.Group();
    Ref<SoundCategory> direct = Category("direct", 1.0f, {Entry("direct", {ClipVariant(m_Stage.Clip())})});
    direct->mixerGroup = own.Group();
    // "child" has no group and names "bus" as its parent, so "routed" must find its group one
    // level up. "direct" has its own, and "plain" has neither a group nor a parent.
    m_Stage.ReplaceController({top, Category("child", 1.0f, {Entry("routed", {ClipVariant(m_Stage.Clip())})}, "bus"),
                               direct, Category("plain", 1.0f, {Entry("free", {ClipVariant(m_Stage.Clip())})})});
    const struct
    {
        const char* id;
        const QuarnEngine::Audio::AudioMixerGroup* group;
    } cases[] = {{"routed", bus.Group().Get()}, {"direct", own.Group().Get()}, {"free", nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        Ref<AudioObject> made = Play(c.id);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->primarySource->get_outputAudioMixerGroup().Get(), c.group);
        // Long enough for the default clip to end and the object to go back to the pool.
        Run(0.35);
        ASSERT_TRUE(made->inactive) << "back in the pool";
        // A pooled source that kept its group would carry it into the next play, for instance from
        // "direct" into "free".
        EXPECT_FALSE(made->primarySource->get_outputAudioMixerGroup()) << "the source's own output again";
    }
}

TEST_F(AudioPlayRuleTest, ASoundWithoutAParentOutlivesTheSceneUnlessItsEntryEndsWithIt)
{
    Stage({"hum"}, {.clipSeconds = 2.0f, .poolObjects = true});
    RuntimeSceneManager* scenes = GetSceneManager();
    ASSERT_NE(scenes, nullptr);
    // No scene is unloaded in this test. Being in this scene or not stands for surviving or ending
    // with the scene.
    QuarnScene* kept = &scenes->GetDontDestroyOnLoadScene();
    Ref<QuarnEngine::GameObject> speaker = ScriptRuntime::New<QuarnEngine::GameObject>(Str("speaker"));
    const struct
    {
        const char* name;
        bool endsWithScene;
        bool underParent;
        bool survives;
    } cases[] = {
        {"no parent", false, false, true},
        {"no parent, ends with the scene", true, false, false},
        {"under a parent", false, true, false},
    };
    Ref<AudioObject> previous;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EntryOf("hum")->endsWithScene = c.endsWithScene;
        Ref<AudioObject> made = c.underParent ? AudioController::PlayAt(Str("hum"), speaker->get_transform()) : Play("hum");
        ASSERT_TRUE(made);
        if (previous)
        {
            EXPECT_EQ(made.Get(), previous.Get()) << "the pool's object again, wherever the last play left it";
        }
        previous = made;
        EXPECT_EQ(SceneOf(made) == kept, c.survives);
        // The object has to be back in the pool before the next row, or its 2 s clip would still
        // be playing and the next play would need another object.
        made->Stop(0.0f);
        Frame();
    }
    EXPECT_TRUE(m_Log.GetEntries().empty());
    QuarnEngine::Object::DestroyImmediate(speaker);
}
} // namespace AudioToolkitTests
