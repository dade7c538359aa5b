// Animation event sounds in frames of 0.02 s over an engine animator playing a controller built in code:
// repeats at their times, the speed multiplier's pace, an event ignored in a state of speed 0 while the
// running sequence goes on, entries due at once, skipped overlaps, and a repeated set name refused.
#include "Game/SceneStates/AnimationEventSounds.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace GameTests
{
namespace AnimationEventSoundsTests
{
using Brenvik::AnimationEventSounds;
using Brenvik::SoundEventConfig;
using Brenvik::SoundEventSet;
using Brenvik::TimedSound;
using OstrevanAudio::AudioController;

// Builds one entry of a sound set. The defaults describe a single play at the given time, with
// later plays allowed to overlap it. Sound("chime", 1.0f, 3, 0.5f) asks for plays at 1.0, 1.5 and
// 2.0 s of state time.
Ref<TimedSound> Sound(const char* id, float time, int32_t repeats = 1, float interval = 0.0f, bool overlapping = true)
{
    Ref<TimedSound> sound = ScriptRuntime::New<TimedSound>();
    sound->audioId = System::String::FromUtf8(id);
    sound->time = time;
    sound->repeatCount = repeats;
    sound->repeatInterval = interval;
    sound->playOverlapping = overlapping;
    return sound;
}

// Builds a named set that keeps the order of the list. The name is the string that Event() later
// passes to OnSoundEvent, so the two must match for the set to start.
Ref<SoundEventSet> Set(const char* name, std::initializer_list<Ref<TimedSound>> sounds)
{
    Ref<SoundEventSet> set = ScriptRuntime::New<SoundEventSet>();
    set->eventName = System::String::FromUtf8(name);
    // The array gets its full length up front, because the loop below writes by index and does not
    // append.
    set->entries = System::Array<TimedSound>::New(static_cast<int32_t>(sounds.size()));
    int32_t i = 0;
    for (const Ref<TimedSound>& sound : sounds)
        (*set->entries)[i++] = sound;
    return set;
}

class AnimationEventSoundsTest : public SimulationSceneFixture
{
public:
    // The component reference is dropped before the base fixture takes the scene down. The list of
    // played sounds is reached through static calls and is shared between tests, so it is emptied
    // here too.
    void TearDown() override
    {
        m_Sounds = nullptr;
        AudioController::ClearPlayed();
        SimulationSceneFixture::TearDown();
    }
    // An animated object with the sets: its controller's "Play" state has speed 1 and the "Rate"
    // multiplier; "Paused" has speed 0.
    void MakeSounds(std::initializer_list<Ref<SoundEventSet>> sets, float rate = 1.0f)
    {
        Ref<QuarnEngine::GameObject> go = Make("animated");
        // The object stays inactive while it is wired up, so the sound component first becomes
        // active with its configuration and the animator's controller already in place.
        go->SetActive(false);
        m_Animator = &GetNativeOfScriptObject<::Animator>(go->AddComponent<QuarnEngine::Animator>().Get());
        m_Controller = Object::Produce<AnimatorController>();
        Keep(m_Controller);
        m_Controller->AddParameter("Rate", AnimatorParameterType::Float);
        const int32_t layer = m_Controller->AddLayer("Base");
        AnimatorStateSettings play;
        // Only the multiplier is named and the state's own speed is left alone, so the pace in
        // "Play" is 1 x Rate.
        play.speedParameter = "Rate";
        m_Controller->AddState(layer, "Play", play);
        AnimatorStateSettings paused;
        paused.speed = 0.0f;
        m_Controller->AddState(layer, "Paused", paused);
        m_Animator->SetRuntimeAnimatorController(m_Controller);
        Ref<SoundEventConfig> config = ScriptRuntime::Cast<SoundEventConfig>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<SoundEventConfig>()));
        Keep(static_cast<::Object*>(config->GetCachedPtr()));
        config->soundSets = System::Array<SoundEventSet>::New(static_cast<int32_t>(sets.size()));
        // Order matters here: when two sets share a name, the one placed first is the one kept.
        int32_t i = 0;
        for (const Ref<SoundEventSet>& set : sets)
            (*config->soundSets)[i++] = set;
        m_Sounds = go->AddComponent<AnimationEventSounds>();
        m_Sounds->soundConfig = config;
        go->SetActive(true);
        // The parameters live in the controller playable the active animator makes.
        m_Animator->SetFloat(::Animator::StringToHash("Rate"), rate);
        // A step of zero length lets the animator evaluate its state with the new rate without
        // moving state time on, so a test's event still starts from time 0.
        m_Animator->Update(0.0f);
        // Anything played during the set-up is forgotten, so Played() and PlayedAt() count from
        // the first event of the test.
        AudioController::ClearPlayed();
    }
    // Jumps to the start of a state on layer 0. The zero-length update applies the jump at once,
    // so an Event() on the next line already meets the new state.
    void PlayState(const char* state)
    {
        m_Animator->Play(::Animator::StringToHash(state), 0, 0.0f);
        m_Animator->Update(0.0f);
    }
    static int Played() { return AudioController::get_PlayedItems()->Count(); }
    static std::string PlayedAt(int index) { return (*AudioController::get_PlayedItems())[index]->ToUtf8(); }
    // The frame (1-based, after the event) in which each play happened, over count frames.
    std::vector<int> PlayFrames(int count)
    {
        // Plays that happened with the event itself are entered as frame 0, which keeps frames[i]
        // in line with PlayedAt(i). Without these entries the loop below would credit them to
        // frame 1.
        std::vector<int> frames(static_cast<size_t>(Played()), 0);
        for (int frame = 1; frame <= count; ++frame)
        {
            RunFrame();
            // A loop and not a single test, because several entries can come due in one frame;
            // each of them gets the same frame number.
            while (static_cast<int>(frames.size()) < Played())
                frames.push_back(frame);
        }
        return frames;
    }
    void Event(const char* name) { m_Sounds->OnSoundEvent(System::String::FromUtf8(name)); }

    ::Animator* m_Animator = nullptr;
    AnimatorController* m_Controller = nullptr;
    Ref<AnimationEventSounds> m_Sounds;
};

// Plays come due at the start of the frame whose elapsed time reached them: frame n has n x 0.02 s.
TEST_F(AnimationEventSoundsTest, ARepeatedEntryPlaysAtItsTimeAndEveryIntervalAfter)
{
    // The chimes are due at 1.0, 1.5 and 2.0 s, which are frames 50, 75 and 100. The thud is due
    // at 0.1 s, frame 5, and its interval of 0 leaves it one play although three are asked for.
    MakeSounds({Set("Open", {Sound("chime", 1.0f, 3, 0.5f), Sound("thud", 0.1f, 3, 0.0f)})});
    Event("Open");
    // 110 frames are 2.2 s, which leaves ten frames after the last chime for a surplus play to
    // show up.
    const std::vector<int> frames = PlayFrames(110);
    ASSERT_EQ(frames.size(), 4u) << "three chimes; no interval: one thud";
    EXPECT_EQ(PlayedAt(0), "thud");
    const int expected[] = {5, 50, 75, 100};
    for (size_t i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE(i);
        // One frame of slack either way, since the due time falls right on a frame boundary and
        // summed float steps may land just before or after it.
        EXPECT_NEAR(frames[i], expected[i], 1);
    }
}

TEST_F(AnimationEventSoundsTest, TheSpeedMultiplierSetsThePaceOfTheSequence)
{
    struct Case
    {
        float rate;
        int frame; // of the chime at 1 s of state time; 0: never in 120 frames
    };
    // State time runs at the rate: the chime at 1 s needs 0.5 s of frames at rate 2 (25 frames)
    // and 1 s at rate 1 (50 frames). At rate 0 state time stands still and the chime is never due.
    const Case cases[] = {{2.0f, 25}, {1.0f, 50}, {0.0f, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        // Each case builds a fresh object and controller. The call also empties the played list,
        // so the frames of one case do not count the plays of the one before.
        MakeSounds({Set("Open", {Sound("chime", 1.0f)})}, c.rate);
        Event("Open");
        const std::vector<int> frames = PlayFrames(120);
        if (c.frame == 0)
            EXPECT_TRUE(frames.empty());
        else
        {
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_NEAR(frames[0], c.frame, 1);
        }
        // The finished object stays in the scene while the next case runs, so its sequence is
        // stopped and the object switched off to keep it out of the next count.
        m_Sounds->StopSounds();
        m_Sounds->get_gameObject()->SetActive(false);
    }
}

TEST_F(AnimationEventSoundsTest, AnEventInAStateOfSpeedZeroIsIgnoredAndTheRunningSetGoesOn)
{
    MakeSounds({Set("Open", {Sound("first", 0.0f), Sound("later", 0.2f)}), Set("Close", {Sound("close", 0.0f)})});
    Event("Open");
    EXPECT_EQ(Played(), 1) << "the entry at 0 plays with the event";
    PlayState("Paused");
    // The multiplier is 1 here, so what makes the coming event ignored is the speed of 0 of the
    // "Paused" state itself.
    m_Animator->SetFloat(::Animator::StringToHash("Rate"), 1.0f);
    Event("Close");
    EXPECT_EQ(Played(), 1) << "ignored";
    PlayState("Play");
    // 20 frames are 0.4 s, enough for the entry at 0.2 s even though the sequence spent a moment
    // in the paused state.
    PlayFrames(20);
    ASSERT_EQ(Played(), 2);
    EXPECT_EQ(PlayedAt(1), "later") << "the running sequence was not stopped";
    Event("Nothing"); // no set of that name: ignored
    Event("Close");
    // The same event that was ignored in "Paused" is accepted in "Play", so the earlier refusal
    // left nothing blocked behind it.
    EXPECT_EQ(PlayedAt(Played() - 1), "close");
}

TEST_F(AnimationEventSoundsTest, EntriesDueAtOncePlayInTheFirstFrameAndOverlapsAreSkippedWhenAsked)
{
    // The three hums share one id and one time. The first plays, the second forbids overlap and
    // finds the first sounding, and the third allows overlap: two plays on top of the three from
    // "Open" make 5.
    MakeSounds({Set("Open", {Sound("a", 0.0f), Sound("b", 0.0f), Sound("c", 0.0f)}),
                Set("Hum", {Sound("hum", 0.0f, 1, 0.0f, false), Sound("hum", 0.0f, 1, 0.0f, false),
                            Sound("hum", 0.0f, 1, 0.0f, true)})});
    Event("Open");
    ASSERT_EQ(Played(), 3);
    EXPECT_EQ(PlayedAt(0), "a");
    EXPECT_EQ(PlayedAt(2), "c");
    Event("Hum");
    EXPECT_EQ(Played(), 5) << "the second hum waits for none; the overlapping third plays";
}

TEST_F(AnimationEventSoundsTest, ASecondSetOfOneNameIsRefusedWithAnErrorAndTheFirstKept)
{
    // The duplicate stands in the middle, so the "Close" set after it shows that the refusal skips
    // one set and does not end the reading of the list.
    MakeSounds({Set("Open", {Sound("first", 0.0f)}), Set("Open", {Sound("second", 0.0f)}),
                Set("Close", {Sound("close", 0.0f)})});
    EXPECT_EQ(CountLogged("a second sound set is named \"Open\""), 1);
    EXPECT_TRUE(QuarnEngine::Object::op_Implicit(m_Sounds->animator)) << "the set-up went on to the animator";
    Event("Open");
    Event("Close");
    // Two plays for two events: the refused set adds nothing of its own to "Open".
    ASSERT_EQ(Played(), 2);
    EXPECT_EQ(PlayedAt(0), "first");
    EXPECT_EQ(PlayedAt(1), "close");
}
} // namespace AnimationEventSoundsTests
} // namespace GameTests
