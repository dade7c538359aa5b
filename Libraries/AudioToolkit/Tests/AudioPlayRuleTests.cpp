// The controller's play path over the stepped null output: the listener, the repeat guard, the instance
// limit, clipless entries, pitch and volume with their seeded jitters, silent categories, plays that
// follow an object and referenced entries with rules of their own.
#include "Libraries/AudioToolkit/Tests/AudioPlayFixture.h"
#include "ScriptAPI/Core/Random.h"

#include <cmath>
#include <functional>

namespace AudioToolkitTests
{
using OstrevanAudio::AudioObject;

namespace
{
struct PlayRuleCase
{
    const char* name;
    std::function<void(class AudioPlayRuleTest&)> run;
};

class AudioPlayRuleTest : public AudioPlayTest
{
public:
    // Plays the id n times, one frame apart, gathering what each gave.
    std::vector<Ref<AudioObject>> PlaySpaced(const char* id, int n)
    {
        std::vector<Ref<AudioObject>> made;
        for (int i = 0; i < n; ++i)
        {
            made.push_back(Play(id));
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
         t.Stage({"click"}, {.replayGuard = 0.1f});
         EXPECT_TRUE(t.Play("click"));
         EXPECT_FALSE(t.Play("click"));
         const double at = QuarnEngine::AudioSettings::get_dspTime() + 0.5;
         EXPECT_TRUE(AudioController::PlayAtDspTime(Str("click"), at, {}, QuarnEngine::Vector3{}, 1.0f, 0.0f));
         t.Run(0.12);
         EXPECT_TRUE(t.Play("click")) << "the guard's time went by";
     }},
    {"at the limit the older object fades out over 0.2 s, or the other when one fades already",
     [](AudioPlayRuleTest& t) {
         t.Stage({"hum"}, {.clipSeconds = 2.0f});
         t.EntryOf("hum")->instanceLimit = 2;
         std::vector<Ref<AudioObject>> two = t.PlaySpaced("hum", 2);
         Ref<AudioObject> third = t.Play("hum");
         ASSERT_TRUE(third);
         EXPECT_TRUE(two[0]->IsFadingOut());
         EXPECT_EQ(two[0]->primaryEnvelope->fadeOutLength, 0.2f);
         EXPECT_FALSE(two[1]->HasFadeOut());
         t.Run(0.3);
         EXPECT_FALSE(QuarnEngine::Object::op_Implicit(two[0])) << "faded out and ended";

         t.Stage({"hum"}, {.clipSeconds = 2.0f});
         t.EntryOf("hum")->instanceLimit = 2;
         two = t.PlaySpaced("hum", 2);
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
         t.EntryOf("hum")->instanceLimit = 2;
         ASSERT_TRUE(t.Play("hum"));
         EXPECT_FALSE(three[0]->IsPlaying());
         EXPECT_TRUE(three[1]->IsPlaying() && !three[1]->HasFadeOut());
         EXPECT_TRUE(three[2]->IsPlaying() && !three[2]->HasFadeOut());
         EXPECT_EQ(AudioController::ListActiveObjects(Str("hum"), false)->Count(), 3);
     }},
    {"an entry whose variants are all clipless gives null without a message",
     [](AudioPlayRuleTest& t) {
         t.Stage({"quiet"});
         Ref<SoundEntry> entry = t.EntryOf("quiet");
         entry->variants = System::Array<AudioVariant>::New(2);
         for (int32_t i = 0; i < 2; ++i)
             (*entry->variants)[i] = ClipVariant(Ref<QuarnEngine::AudioClip>());
         entry->pickRule = 5; // every variant at once
         entry->NormalizeWeights();
         EXPECT_FALSE(t.Play("quiet"));
         EXPECT_TRUE(t.m_Log.GetEntries().empty());
     }},
    {"12 semitones play at pitch 2; jitters of 1 and 1 stay within two semitones",
     [](AudioPlayRuleTest& t) {
         t.Stage({"tone"});
         Ref<AudioVariant> variant = (*t.EntryOf("tone")->variants)[0];
         variant->pitchSemitones = 12.0f;
         Ref<AudioObject> plain = t.Play("tone");
         ASSERT_TRUE(plain);
         EXPECT_FLOAT_EQ(plain->get_pitch(), 2.0f);
         variant->pitchJitter = 1.0f;
         t.EntryOf("tone")->pitchJitter = 1.0f;
         QuarnEngine::Random::InitState(7);
         float lowest = 4.0f, highest = 0.0f;
         for (int i = 0; i < 40; ++i)
         {
             Ref<AudioObject> made = t.Play("tone");
             ASSERT_TRUE(made);
             lowest = std::min(lowest, made->get_pitch());
             highest = std::max(highest, made->get_pitch());
         }
         EXPECT_GE(lowest, 2.0f * std::pow(2.0f, -2.0f / 12.0f) - 1e-5f);
         EXPECT_LE(highest, 2.0f * std::pow(2.0f, 2.0f / 12.0f) + 1e-5f);
         EXPECT_LT(lowest, 2.0f * std::pow(2.0f, -1.0f / 12.0f)) << "the spread is used";
         EXPECT_GT(highest, 2.0f * std::pow(2.0f, 1.0f / 12.0f));
     }},
    {"a volume jitter of 0.5 gives volumes between 0.5 and 1, never above",
     [](AudioPlayRuleTest& t) {
         t.Stage({"tone"});
         (*t.EntryOf("tone")->variants)[0]->volumeJitter = 0.5f;
         QuarnEngine::Random::InitState(11);
         int atFull = 0;
         for (int i = 0; i < 60; ++i)
         {
             Ref<AudioObject> made = t.Play("tone");
             ASSERT_TRUE(made);
             EXPECT_GE(made->entryVolume, 0.5f);
             EXPECT_LE(made->entryVolume, 1.0f);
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
         Ref<AudioObject> made = t.Play("tone");
         ASSERT_TRUE(made);
         EXPECT_TRUE(made->IsPlaying());
         EXPECT_EQ(made->primarySource->get_volume(), 0.0f);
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
         ASSERT_FALSE(first->IsPlaying());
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
         Ref<AudioVariant> clip = (*combo->variants)[0];
         combo->variants = System::Array<AudioVariant>::New(2);
         (*combo->variants)[0] = clip;
         (*combo->variants)[1] = ReferenceVariant("guarded");
         combo->pickRule = 5;
         combo->NormalizeWeights();
         ASSERT_TRUE(t.Play("guarded"));
         Ref<AudioObject> made = t.Play("combo");
         ASSERT_TRUE(made) << "the clip variant";
         EXPECT_EQ(made->get_entryID()->ToUtf8(), "combo");
         EXPECT_EQ(AudioController::ListActiveObjects(Str("combo"), false)->Count(), 1) << "the reference gave none";
         EXPECT_EQ(AudioController::ListActiveObjects(Str("guarded"), false)->Count(), 1) << "only the first play";
         t.Run(1.1);
         ASSERT_TRUE(t.Play("combo"));
         // Each object of the play carries the played entry's id, the referenced one's too.
         EXPECT_EQ(AudioController::ListActiveObjects(Str("combo"), false)->Count(), 2) << "the guard let it through";
     }},
};
} // namespace

TEST_F(AudioPlayRuleTest, PlayRulesInSteppedFrames)
{
    for (const PlayRuleCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        c.run(*this);
    }
}
} // namespace AudioToolkitTests
