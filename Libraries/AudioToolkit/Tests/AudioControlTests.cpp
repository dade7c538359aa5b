// Control over sounds that already play: stops by id (the music channel's object included), stopping,
// pausing and resuming everything or a category with its child categories (the channels' objects through
// their channels), the active-object lists and counts, the controller volume over the main and a
// supplementary controller, the effects mute, category fades, and categories and entries made and removed
// while the game runs.
#include "Libraries/AudioToolkit/Tests/AudioPlayFixture.h"

namespace AudioToolkitTests
{
using OstrevanAudio::AudioObject;

// Works on a staged controller whose category tree has one parent with two children and one
// category apart, so an operation on a parent can be told from one on everything. Play, Frame and
// Run drive the sounds. The helpers here start channel sounds and read what reaches the audio
// source.
class AudioControlTest : public AudioPlayTest
{
protected:
    // "all" holds "effects" (with "tick" and "tock") and "music" (with "tune"); "other" (with "hum") stands
    // apart. Every clip lasts 5 s; no entry has a repeat guard.
    void StageTree()
    {
        // Clips of 5 s outlast the time each test runs, so a sound that is no longer playing was
        // stopped and did not simply end.
        Stage({}, {.clipSeconds = 5.0f});
        m_Stage.ReplaceController({Category("all"),
                                   Category("effects", 1.0f, {Unguarded("tick"), Unguarded("tock")}, "all"),
                                   Category("music", 1.0f, {Unguarded("tune")}, "all"),
                                   Category("other", 1.0f, {Unguarded("hum")})});
        Frames(2);
        // Messages from the staging are dropped here, so the counts in a test cover only what the
        // test itself caused.
        m_Log.Clear();
    }
    Ref<SoundEntry> Unguarded(const char* id)
    {
        Ref<SoundEntry> entry = Entry(id, {ClipVariant(m_Stage.Clip())});
        // With no guard, the same id can start several times in one frame, as the three ticks of
        // the stop test do.
        entry->replayGuard = 0.0f;
        return entry;
    }
    static Ref<AudioObject> Music(const char* id) { return AudioController::MusicPlay(Str(id), 1.0f, 0.0f, 0.0f); }
    static Ref<AudioObject> Ambient(const char* id) { return AudioController::AmbientPlay(Str(id), 1.0f, 0.0f, 0.0f); }
    static float SourceVolume(const Ref<AudioObject>& object) { return object->primarySource->get_volume(); }
    // Asks the engine object's own conversion to bool. It comes before IsPlaying where the object
    // may already have been destroyed along with its sound.
    static bool Alive(const Ref<AudioObject>& object) { return QuarnEngine::Object::op_Implicit(object); }
};

TEST_F(AudioControlTest, StopEntryStopsEveryPlayingObjectOfTheIdWithItsFadeOutAndTheChannelsObject)
{
    StageTree();
    (*EntryOf("tick")->variants)[0]->fadeOutLength = 0.5f;
    // Three objects of one id, started without a frame between them, show that a stop by id does
    // not end at the first match.
    Ref<AudioObject> ticks[] = {Play("tick"), Play("tick"), Play("tick")};
    Ref<AudioObject> hum = Play("hum");
    Frame();
    // No fade is given, so the variant's 0.5 s applies. After 0.25 s the three still count as
    // active; after another 0.4 s, 0.65 s in all, they are gone.
    EXPECT_TRUE(AudioController::StopEntry(Str("tick")));
    for (const Ref<AudioObject>& tick : ticks)
        EXPECT_TRUE(tick->IsFadingOut()) << "each over its variant's fade-out";
    Run(0.25);
    EXPECT_EQ(AudioController::CountActiveObjects(Str("tick"), false), 3) << "still fading";
    Run(0.4);
    EXPECT_EQ(AudioController::CountActiveObjects(Str("tick"), false), 0);
    EXPECT_TRUE(hum->IsPlaying()) << "another id plays on";

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Play("tick"));
    Frame();
    // An explicit 0 overrides the variant's 0.5 s fade, so the count drops to 0 without a frame in
    // between.
    EXPECT_TRUE(AudioController::StopEntry(Str("tick"), 0.0f));
    EXPECT_EQ(AudioController::CountActiveObjects(Str("tick"), false), 0) << "a fade-out of 0 stops all at once";
    EXPECT_FALSE(AudioController::StopEntry(Str("tick"))) << "nothing left playing";

    Ref<AudioObject> tune = Music("tune");
    ASSERT_TRUE(tune);
    Frame();
    // Paused music no longer counts as playing, so the stop by id has to find it in its channel
    // rather than among the playing objects.
    AudioController::MusicPause(0.0f);
    EXPECT_TRUE(AudioController::StopEntry(Str("tune"), 0.0f)) << "the paused music of the id stops too";
    EXPECT_FALSE(AudioController::MusicCurrent()) << "and leaves the music channel";

    // An id without an entry returns false just as an id with nothing playing does, but it also
    // logs one warning naming the id.
    EXPECT_FALSE(AudioController::StopEntry(Str("never")));
    EXPECT_EQ(CountLogged(LogType::Warning, "\"never\""), 1);
}

TEST_F(AudioControlTest, EverythingStopsPausesAndResumesTheChannelsAndThePlayingObjects)
{
    StageTree();
    Ref<AudioObject> tick = Play("tick");
    Ref<AudioObject> hum = Play("hum");
    Ref<AudioObject> tune = Music("tune");
    Ref<AudioObject> tock = Ambient("tock");
    Frame();

    AudioController::PauseEverything(0.0f);
    // Two ordinary sounds and one object from each channel: the pause has to reach all three
    // routes.
    for (const Ref<AudioObject>& object : {tick, hum, tune, tock})
    {
        EXPECT_TRUE(object->IsPaused(true));
        EXPECT_FALSE(object->IsPlaying());
    }
    EXPECT_FALSE(AudioController::IsEntryPlaying(Str("tick"))) << "a paused object does not count";
    // The second argument includes paused objects, so the same tick that does not count as playing
    // is found here.
    EXPECT_EQ(AudioController::CountActiveObjects(Str("tick"), true), 1);

    // Music is switched off while everything is paused, so the resume that follows must skip the
    // music channel and still bring back the other three.
    AudioController::MusicSetOn(false);
    AudioController::ResumeEverything(0.0f);
    Frame();
    EXPECT_TRUE(tick->IsPlaying());
    EXPECT_TRUE(hum->IsPlaying());
    EXPECT_TRUE(tock->IsPlaying()) << "the ambient channel is on";
    EXPECT_TRUE(tune->IsPaused(true)) << "the music stays paused while music is off";
    // Switching music on resumes the tune by itself; no second resume is asked for.
    AudioController::MusicSetOn(true);
    Frame();
    ASSERT_TRUE(tune->IsPlaying());

    // One ordinary sound and the music are paused before the stop, to show that they are treated
    // differently: the tick stays paused, while the tune is stopped through its channel.
    tick->Pause();
    AudioController::MusicPause(0.0f);
    AudioController::StopEverything();
    Frame();
    EXPECT_TRUE(tick->IsPaused(true)) << "a paused ordinary sound is not playing: left alone";
    EXPECT_FALSE(AudioController::MusicCurrent()) << "the paused music is told to stop and leaves its channel";
    EXPECT_FALSE(AudioController::AmbientCurrent());
    // A stopped object may be gone or merely silent by now; both pass, and Alive keeps IsPlaying
    // from being called on a destroyed one.
    EXPECT_FALSE(Alive(tune) && tune->IsPlaying());
    EXPECT_FALSE(Alive(hum) && hum->IsPlaying());
    EXPECT_EQ(AudioController::ListActiveObjects()->Count(), 0);
    // The one object left is the paused tick, which shows only when paused objects are included.
    EXPECT_EQ(AudioController::ListActiveObjects(true)->Count(), 1);
}

TEST_F(AudioControlTest, CategoryOperationsReachChildCategoriesAndTheMusicThroughItsChannelOrTheList)
{
    StageTree();
    // The tick sits in a child of "all", the tune in another child and on the music channel, and
    // the hum outside the tree.
    Ref<AudioObject> tick = Play("tick");
    Ref<AudioObject> hum = Play("hum");
    Ref<AudioObject> tune = Music("tune");
    Frame();

    // "all" is a parent of the music's category: the music pauses through the list.
    AudioController::PauseInCategory(Str("all"), 0.0f);
    EXPECT_TRUE(tick->IsPaused(true)) << "a child category's object";
    EXPECT_TRUE(tune->IsPaused(true));
    EXPECT_TRUE(AudioController::MusicIsPaused());
    EXPECT_TRUE(hum->IsPlaying()) << "outside the category";
    EXPECT_EQ(AudioController::ListActiveObjectsInCategory(Str("all"), false)->Count(), 0);
    // The two are the tick and the tune. Asking for "effects" instead narrows it to the tick,
    // since the tune belongs to the sibling category.
    EXPECT_EQ(AudioController::ListActiveObjectsInCategory(Str("all"), true)->Count(), 2);
    EXPECT_EQ(AudioController::ListActiveObjectsInCategory(Str("effects"), true)->Count(), 1);

    // The same switch that holds the music back in ResumeEverything does not hold it back here.
    AudioController::MusicSetOn(false);
    AudioController::ResumeInCategory(Str("all"), 0.0f);
    Frame();
    EXPECT_TRUE(tick->IsPlaying());
    EXPECT_TRUE(tune->IsPlaying()) << "resuming a category resumes the music even while music is off";
    AudioController::MusicSetOn(true);

    // Its own category's name: through the channel, which lets it go.
    AudioController::StopInCategory(Str("music"), 0.0f);
    EXPECT_FALSE(AudioController::MusicCurrent());
    EXPECT_TRUE(tick->IsPlaying());
    // Only "effects" is named, so the hum in "other" plays on. With a fade of 0 the tick has
    // stopped by the next line, without a frame.
    AudioController::StopInCategory(Str("effects"), 0.0f);
    EXPECT_FALSE(tick->IsPlaying());
    EXPECT_TRUE(hum->IsPlaying());
}

TEST_F(AudioControlTest, ControllerVolumeAndTheEffectsMuteReachEveryObjectAtOnce)
{
    StageTree();
    // The second controller is supplementary and has an entry of its own, so "far" plays from a
    // category that the main controller does not hold.
    Ref<AudioController> extra =
        Controller("more audio", {Category("far", 1.0f, {Unguarded("far")})},
                   {.supplementary = true, .withSources = true});
    Ref<AudioObject> tick = Play("tick");
    Ref<AudioObject> far = Play("far");
    Ref<AudioObject> tune = Music("tune");
    Ref<AudioObject> tock = Ambient("tock");
    ASSERT_TRUE(tick && far && tune && tock);
    Frame();
    // Full volume is confirmed first, so that the halving below is measured from a known 1.0.
    ASSERT_FLOAT_EQ(SourceVolume(far), 1.0f);

    AudioController::SetControllerVolume(0.5f);
    EXPECT_FLOAT_EQ(AudioController::GetControllerVolume(), 0.5f);
    // The volume is set through the static call, yet the supplementary controller's own field must
    // follow it.
    EXPECT_FLOAT_EQ(extra->controllerVolume, 0.5f);
    for (const Ref<AudioObject>& object : {tick, far, tune})
        EXPECT_FLOAT_EQ(SourceVolume(object), AudioObject::ToSourceVolume(0.5f)) << "both controllers' objects halve";
    // Back to full volume, so that the mute checks below see either 0 or 1.
    AudioController::SetControllerVolume(1.0f);

    AudioController::MuteEffects(true);
    EXPECT_TRUE(AudioController::AreEffectsMuted());
    EXPECT_EQ(SourceVolume(tick), 0.0f) << "an ordinary sound silent at once";
    EXPECT_FLOAT_EQ(SourceVolume(tune), 1.0f) << "music audible";
    // "tock" belongs to the "effects" category and is still heard, because it was started as
    // ambience. The mute goes by how a sound was started: the same id started below with Play is
    // silent.
    EXPECT_FLOAT_EQ(SourceVolume(tock), 1.0f) << "ambience audible";
    Ref<AudioObject> late = Play("tock");
    ASSERT_TRUE(late) << "started while muted";
    Frame();
    EXPECT_TRUE(late->IsPlaying());
    EXPECT_EQ(SourceVolume(late), 0.0f) << "plays at volume 0";
    // Both sounds return to full volume without a frame in between, the one started during the
    // mute included.
    AudioController::MuteEffects(false);
    EXPECT_FLOAT_EQ(SourceVolume(tick), 1.0f);
    EXPECT_FLOAT_EQ(SourceVolume(late), 1.0f);
}

TEST_F(AudioControlTest, CategoryFadesFollowTheControllerClock)
{
    StageTree();
    Ref<AudioObject> tick = Play("tick");
    Ref<AudioObject> hum = Play("hum");
    Frame();
    AudioController::FadeCategoryOut(Str("effects"), 0.5f, 0.0f);
    // 0.6 s outlasts the 0.5 s fade, so the end value is checked and not a point on the way; the
    // fade-in below uses the same margin.
    Run(0.6);
    EXPECT_EQ(SourceVolume(tick), 0.0f) << "faded out";
    EXPECT_TRUE(tick->IsPlaying()) << "a category fade silences, it does not stop";
    EXPECT_FLOAT_EQ(SourceVolume(hum), 1.0f);
    AudioController::FadeCategoryIn(Str("effects"), 0.5f, true);
    Run(0.6);
    EXPECT_FLOAT_EQ(SourceVolume(tick), 1.0f);

    // The staged tree has no "voices" category. Each of the two calls logs its own warning, hence
    // the count of 2.
    AudioController::FadeCategoryOut(Str("voices"), 1.0f, 0.0f);
    AudioController::FadeCategoryIn(Str("voices"), 1.0f, false);
    EXPECT_EQ(CountLogged(LogType::Warning, "voices"), 2);
}

TEST_F(AudioControlTest, CategoriesAndEntriesMadeAndRemovedWhileTheGameRuns)
{
    StageTree();
    Ref<SoundCategory> voices = AudioController::CreateCategory(Str("voices"));
    ASSERT_TRUE(voices);
    EXPECT_EQ(AudioController::FindCategory(Str("voices")).Get(), voices.Get());
    // The four staged categories and the new one. The first is still "all", so the newcomer did
    // not displace it.
    EXPECT_EQ(m_Stage.Controller()->soundCategories->Length(), 5);
    EXPECT_EQ((*m_Stage.Controller()->soundCategories)[0]->name->ToUtf8(), "all") << "order kept";
    // The new category gets its first entry here, and the entry returned is the very object stored
    // in the array, not a copy.
    Ref<SoundEntry> hello = AudioController::AddEntryToCategory(voices, m_Stage.Clip(), Str("hello"));
    ASSERT_EQ(voices->entries->Length(), 1);
    EXPECT_EQ((*voices->entries)[0].Get(), hello.Get());
    Ref<AudioObject> said = Play("hello");
    ASSERT_TRUE(said) << "the new id plays at the next request";
    EXPECT_EQ(said->category.Get(), voices.Get());

    Frame();
    // Deleting removes the entry from its category but leaves the object that is playing, so said
    // can still be asked about afterwards.
    EXPECT_TRUE(AudioController::DeleteEntry(Str("hello"))) << "of a playing id";
    EXPECT_EQ(voices->entries->Length(), 0) << "an empty entry array";
    EXPECT_TRUE(said->IsPlaying()) << "what plays plays on";
    // Cleared so that the count of 1 below comes from the failed play alone.
    m_Log.Clear();
    EXPECT_FALSE(Play("hello"));
    EXPECT_EQ(CountLogged(LogType::Warning, "\"hello\""), 1) << "the missing-entry warning";
    // The entry is already gone, so a second deletion reports false.
    EXPECT_FALSE(AudioController::DeleteEntry(Str("hello")));

    AudioController::DeleteCategory(Str("voices"));
    EXPECT_FALSE(AudioController::FindCategory(Str("voices")));
    EXPECT_EQ(m_Stage.Controller()->soundCategories->Length(), 4);
    // Deleting the same name again logs one error and leaves the array at the four staged
    // categories.
    AudioController::DeleteCategory(Str("voices"));
    EXPECT_EQ(CountLogged(LogType::Error, "voices"), 1);
    EXPECT_EQ(m_Stage.Controller()->soundCategories->Length(), 4) << "nothing changes";
}

TEST_F(AudioControlTest, DetachedObjectsOutliveTheirHolderAndMaxDistanceFollowsTheEntry)
{
    StageTree();
    Ref<QuarnEngine::GameObject> holder = ScriptRuntime::New<QuarnEngine::GameObject>(Str("cart"));
    holder->get_transform()->set_position(QuarnEngine::Vector3{3.0f, 0.0f, 0.0f});
    // Played at the holder's transform, the object becomes its child, and would be destroyed along
    // with it if it were not detached first.
    Ref<AudioObject> tick = AudioController::PlayAt(Str("tick"), holder->get_transform());
    ASSERT_TRUE(tick);
    AudioController::DetachAudioObjects(holder);
    EXPECT_FALSE(tick->get_transform()->get_parent());
    // The holder stands at x = 3. Losing the parent must not turn that into a local position of 0.
    EXPECT_FLOAT_EQ(tick->get_transform()->get_position().x, 3.0f) << "at its world place";
    QuarnEngine::Object::DestroyImmediate(holder);
    Frame();
    ASSERT_TRUE(Alive(tick));
    EXPECT_TRUE(tick->IsPlaying());

    Ref<SoundEntry> tock = EntryOf("tock");
    // The reference value is read from the prefab's own source, so the check does not depend on
    // what distance the prefab happens to have.
    const float prefabs = m_Stage.Controller()->defaultObjectPrefab->GetComponent<QuarnEngine::AudioSource>()->get_maxDistance();
    EXPECT_FLOAT_EQ(AudioController::GetEntryMaxDistance(Str("tock")), prefabs);
    // The entry's maxDistance counts only with this flag set; until then the prefab's distance is
    // reported. An unknown id gives 0.
    tock->overrideSpatialSettings = true;
    tock->maxDistance = 42.0f;
    EXPECT_FLOAT_EQ(AudioController::GetEntryMaxDistance(Str("tock")), 42.0f);
    EXPECT_EQ(AudioController::GetEntryMaxDistance(Str("never")), 0.0f);
}
} // namespace AudioToolkitTests
