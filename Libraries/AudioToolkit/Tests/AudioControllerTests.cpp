// The controller's static operations as the game calls them: the play log in order with each play's
// place, entries stopped and asked for by id, plays attached to a transform, the one music track, and
// the category volumes from scene data.
#include "Libraries/AudioToolkit/Tests/AudioPlayFixture.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/Time.h"

namespace AudioToolkitTests
{
using OstrevanAudio::AudioObject;
using QuarnEngine::Vector3;

// Empty on purpose: a type of its own gives these tests their own suite name, while the stage, log
// and helpers are inherited from AudioPlayTest.
class AudioControllerTest : public AudioPlayTest
{
};

namespace
{
// Reads one entry of the play log as UTF-8. The index must lie below the list's Count(), so the
// callers ASSERT the count before they ask for names.
std::string NameAt(int32_t index)
{
    return (*AudioController::get_PlayedItems())[index]->ToUtf8();
}
} // namespace

TEST_F(AudioControllerTest, PlaysAreLoggedInOrderWithTheirPlace)
{
    Stage({"click", "crack", "splash"});
    Ref<QuarnEngine::GameObject> go = ScriptRuntime::New<QuarnEngine::GameObject>(Str("speaker"));
    go->get_transform()->set_position(Vector3{1.0f, 2.0f, 3.0f});
    // The listener is at y 7 and the speaker at y 2, so the y of the last position alone tells
    // which of the two a play took its place from.
    m_Stage.Listener()->get_transform()->set_position(Vector3{0.0f, 7.0f, 0.0f});
    AudioController::Play(Str("click"));
    EXPECT_EQ(AudioController::get_LastPosition().y, 7.0f) << "in front of the listener";
    // The listener stands at z 0, so a z of 1 is one unit ahead of it rather than its own
    // position.
    EXPECT_EQ(AudioController::get_LastPosition().z, 1.0f);
    AudioController::PlayAt(Str("crack"), go->get_transform());
    ASSERT_EQ(AudioController::get_PlayedItems()->Count(), 2);
    EXPECT_EQ(NameAt(0), "click");
    EXPECT_EQ(NameAt(1), "crack");
    EXPECT_EQ(AudioController::get_LastPosition().y, 2.0f) << "at the transform";
    EXPECT_EQ(AudioController::PlayLog().back().channel, 0);
    EXPECT_EQ(AudioController::PlayLog().back().frame, QuarnEngine::Time::get_frameCount());

    // With a null parent the vector is taken as the world position. Its y of 5 differs from the 7
    // and the 2 used before, so a position left over from an earlier play would show.
    AudioController::PlayItem(Str("splash"), Ref<QuarnEngine::Transform>(), Vector3{4.0f, 5.0f, 6.0f});
    EXPECT_EQ(AudioController::get_LastPosition().y, 5.0f) << "at the world position without a parent";
    // No such entry was staged. The play gives a null object and one warning that quotes the id,
    // and the log stays at three: click, crack, splash.
    EXPECT_FALSE(AudioController::Play(Str("never"))) << "an id without an entry";
    EXPECT_EQ(CountLogged(LogType::Warning, "\"never\""), 1);
    EXPECT_EQ(AudioController::get_PlayedItems()->Count(), 3) << "nothing played, nothing logged";
    QuarnEngine::Object::DestroyImmediate(go);
}

TEST_F(AudioControllerTest, CategoryVolumesComeFromTheSceneAndUnknownNamesAreWarnedOf)
{
    // Built directly and not through Stage, so the test destroys this controller itself further
    // down. The levels used here are exact in binary, which lets the floats be compared with
    // EXPECT_EQ.
    Ref<AudioController> controller = MakeController("audio", {Category("music", 0.75f), Category("effects", 0.5f)});
    // Declared once the controller stands, so the entries counted below come from the level calls.
    LogCapture log;
    EXPECT_EQ(AudioController::GetCategoryLevel(Str("music")), 0.75f);
    AudioController::SetCategoryLevel(Str("effects"), 0.25f);
    EXPECT_EQ(AudioController::GetCategoryLevel(Str("effects")), 0.25f);
    EXPECT_TRUE(log.GetEntries().empty());

    // Setting an unknown category warns and creates nothing: the read that follows still answers
    // 0, not 0.5, and adds a warning of its own. That makes the two entries asserted next.
    AudioController::SetCategoryLevel(Str("voices"), 0.5f);
    EXPECT_EQ(AudioController::GetCategoryLevel(Str("voices")), 0.0f);
    ASSERT_EQ(log.GetEntries().size(), 2u);
    for (const CapturedLogEntry& entry : log.GetEntries())
        EXPECT_EQ(entry.type, LogType::Warning);
    DestroyController(controller);
    // The same name read 0.75 while the controller existed, so the level comes from its scene data
    // and is not remembered by the statics.
    EXPECT_EQ(AudioController::GetCategoryLevel(Str("music")), 0.0f) << "no scene data, no categories";
}

TEST_F(AudioControllerTest, AnEntryPlaysUntilItsObjectOrItsIdIsStopped)
{
    Stage({"hum", "beep"}, {.clipSeconds = 2.0f});
    Ref<AudioObject> first = AudioController::Play(Str("hum"));
    Ref<AudioObject> second = AudioController::PlayItem(Str("hum"), {}, Vector3{1.0f, 2.0f, 0.0f});
    Ref<AudioObject> other = AudioController::Play(Str("beep"));
    ASSERT_TRUE(first && second && other);
    EXPECT_EQ(second->get_transform()->get_position().y, 2.0f);
    EXPECT_TRUE(AudioController::IsEntryPlaying(Str("hum")));

    first->Stop(0.0f);
    // A repeated stop must not be logged again. The stopped list is later expected to hold two
    // entries, one for this object and one for the second, where a double entry would make three.
    first->Stop(0.0f); // once only
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_TRUE(AudioController::IsEntryPlaying(Str("hum"))) << "the second object";
    // The answer tells whether anything was stopped: true here for the second object, false on the
    // next call, when no object of the entry is playing any more.
    EXPECT_TRUE(AudioController::StopEntry(Str("hum"), 0.0f));
    EXPECT_FALSE(second->IsPlaying());
    EXPECT_FALSE(AudioController::IsEntryPlaying(Str("hum")));
    EXPECT_FALSE(AudioController::StopEntry(Str("hum"))) << "none left playing";
    EXPECT_TRUE(other->IsPlaying()) << "another entry";
    ASSERT_EQ(AudioController::get_StoppedItems()->Count(), 2);
    EXPECT_EQ((*AudioController::get_StoppedItems())[1]->ToUtf8(), "hum");

    m_Log.Clear();
    EXPECT_FALSE(AudioController::StopEntry(Str("never")));
    EXPECT_EQ(CountLogged(LogType::Warning, "\"never\""), 1);
    EXPECT_FALSE(AudioController::IsEntryPlaying(Str("never")));
    // IsEntryPlaying leaves paused objects out, but ListActiveObjects with true still finds this
    // one, so a pause does not end the object.
    other->Pause();
    EXPECT_FALSE(AudioController::IsEntryPlaying(Str("beep"))) << "paused objects do not count";
    EXPECT_EQ(AudioController::ListActiveObjects(Str("beep"), true)->Count(), 1);
    // The first object was stopped several steps ago yet could still be asked IsPlaying, because
    // it is only taken away in the next frame.
    Frame();
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(first)) << "a stopped object ends at its next update";
}

TEST_F(AudioControllerTest, AnEntryPlayedAtATransformGoesWithIt)
{
    Stage({"chime"}, {.clipSeconds = 2.0f});
    Ref<QuarnEngine::GameObject> go = ScriptRuntime::New<QuarnEngine::GameObject>(Str("speaker"));
    Ref<AudioObject> played = AudioController::PlayAt(Str("chime"), go->get_transform());
    ASSERT_TRUE(played);
    // Being a child of the transform is what makes the sound move with it and end with it.
    EXPECT_EQ(played->get_transform()->get_parent().Get(), go->get_transform().Get());
    // No frame runs after this. Destroying the parent takes the child along at once, and the entry
    // lookup must already pass over the destroyed object.
    QuarnEngine::Object::DestroyImmediate(go);
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(played));
    EXPECT_FALSE(AudioController::IsEntryPlaying(Str("chime"))) << "gone with its transform";
}

TEST_F(AudioControllerTest, PlayMusicReplacesTheMusicTrackPlaying)
{
    Stage({"theme", "finale"}, {.clipSeconds = 2.0f});
    EXPECT_FALSE(AudioController::get_MusicTrack());
    Ref<AudioObject> first = AudioController::PlayMusic(Str("theme"), 1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(first);
    EXPECT_EQ(AudioController::get_MusicTrack().Get(), first.Get());
    // Music goes out on channel 1, while the plain plays in the log test report channel 0.
    EXPECT_EQ(first->get_channel(), 1);
    Ref<AudioObject> second = AudioController::PlayMusic(Str("finale"), 1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(second);
    // Gives the replaced track a moment to end. It may be destroyed by then, so the next check
    // asks for its existence before IsPlaying.
    Run(0.05);
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(first) && first->IsPlaying()) << "one music track at a time";
    EXPECT_TRUE(AudioController::IsEntryPlaying(Str("finale")));
    EXPECT_EQ(AudioController::get_MusicTrack().Get(), second.Get());
    ASSERT_EQ(AudioController::get_PlayedItems()->Count(), 2);
    EXPECT_EQ(NameAt(0), "theme");
    EXPECT_EQ(NameAt(1), "finale");
    // No frame follows the stop: the music track has to read as empty straight away, not only
    // after the object has been cleaned up.
    second->Stop(0.0f);
    EXPECT_FALSE(AudioController::get_MusicTrack()) << "a stopped track is no longer the music";
}
} // namespace AudioToolkitTests

namespace AudioToolkitTests
{
// Stage is not called, so no controller is registered. The plays then fail silently, unlike an
// unknown id with a controller present, which logs a warning.
TEST_F(AudioControllerTest, WithoutAControllerPlaysGiveNothingAndLogNothing)
{
    EXPECT_FALSE(AudioController::Play(Str("click")));
    EXPECT_FALSE(AudioController::PlayAt(Str("click"), Ref<QuarnEngine::Transform>()));
    EXPECT_FALSE(AudioController::PlayAtDspTime(Str("click"), 1.0, {}, Vector3{}, 1.0f, 0.0f));
    EXPECT_FALSE(AudioController::IsEntryPlaying(Str("click")));
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(AudioControllerTest, TheListenerIsLookedUpAgainWhenTheCachedOneIsGone)
{
    Stage({"click"});
    // This first lookup fills the cache with the stage's listener, the state that the rest of the
    // test depends on.
    ASSERT_EQ(AudioController::FindListener()->get_gameObject().Get(), m_Stage.Listener().Get());
    Ref<QuarnEngine::GameObject> other = ScriptRuntime::New<QuarnEngine::GameObject>(Str("second listener"));
    other->AddComponent<QuarnEngine::AudioListener>();
    other->get_transform()->set_position(Vector3{0.0f, -3.0f, 0.0f});
    EXPECT_EQ(AudioController::FindListener()->get_gameObject().Get(), m_Stage.Listener().Get()) << "the cached one";
    // The cached reference now points at a destroyed object. The lookup has to notice that and
    // search again, which leaves the second listener as the one to find.
    QuarnEngine::Object::DestroyImmediate(m_Stage.Listener());
    ASSERT_EQ(AudioController::FindListener()->get_gameObject().Get(), other.Get());
    ASSERT_TRUE(AudioController::Play(Str("click")));
    // The play takes its height from the listener just found, at y -3, so plays go through the
    // same renewed lookup.
    EXPECT_EQ(AudioController::get_LastPosition().y, -3.0f);
    QuarnEngine::Object::DestroyImmediate(other);
}
} // namespace AudioToolkitTests
