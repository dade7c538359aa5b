// Track lists played through stepped frames: the order of the tracks started (in order, looping, shuffled
// once, shuffled looping), the near-repeat window of looping shuffles of every size, stepping back, a
// track that cannot play, the end reported once, the overlap that requests the next track its fade-out
// time before the current one ends, and the list operations with their errors.
#include "Libraries/AudioToolkit/Tests/AudioPlayFixture.h"
#include "ScriptAPI/Core/Random.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace AudioToolkitTests
{
using OstrevanAudio::AudioObject;
using OstrevanAudio::TrackList;

namespace
{
// Builds the script-side string array that the track list calls take, keeping the order of the
// ids.
Ref<System::Array<System::String>> Ids(std::initializer_list<const char*> ids)
{
    Ref<System::Array<System::String>> made = System::Array<System::String>::New(static_cast<int32_t>(ids.size()));
    int32_t i = 0;
    for (const char* id : ids)
        (*made)[i++] = Str(id);
    return made;
}

// Takes a snapshot, oldest pick first, so that a later change to the shared history does not alter
// what a test compares. The values are positions in the list, not entry ids.
std::vector<int32_t> HistoryNow()
{
    std::vector<int32_t> history;
    for (int32_t i = 0; i < AudioController::trackHistory->Count(); ++i)
        history.push_back((*AudioController::trackHistory)[i]);
    return history;
}

} // namespace

// Plays lists on the stage and watches them from two sides: the play log gives the tracks started,
// and the end callback fills m_Ended. StageList has to run first, as it sets the callback and the
// mark that Played and RunUntil depend on.
class TrackListTest : public AudioPlayTest
{
protected:
    // Tracks "t0".."t3" of short clips, no gap, and the list "main" of the first count of them, current.
    void StageList(int count, bool repeat, bool shuffle, float clipSeconds = 0.2f)
    {
        // Staging comes before the settings below because they belong to the controller it
        // creates. "theme" gets an entry too but is in none of the lists.
        Stage({"t0", "t1", "t2", "t3", "theme"}, {.clipSeconds = clipSeconds});
        AudioController& controller = *m_Stage.Controller();
        controller.trackGap = 0.0f;
        controller.repeatTrackList = repeat;
        controller.shuffleTrackList = shuffle;
        const char* all[] = {"t0", "t1", "t2", "t3"};
        Ref<System::Array<System::String>> ids = System::Array<System::String>::New(count);
        for (int32_t i = 0; i < count; ++i)
            (*ids)[i] = Str(all[i]);
        AudioController::ClearTrackLists();
        AudioController::AddTrackList(Str("main"), ids);
        controller.onTrackListEnded = System::Action<Ref<TrackList>>::FromLambda(
            [this](Ref<TrackList> list)
            {
                // A null list is written down as text, so a wrong report shows up as a failed
                // comparison instead of a crash.
                m_Ended.push_back(list ? list->name->ToUtf8() : std::string("(null)"));
                // Once true it stays true, so one early report among several cases is not lost.
                m_ActiveAtEnd = m_ActiveAtEnd || AudioController::trackListActive;
            });
        // The log may already hold earlier plays, so Played counts from here.
        m_Mark = AudioController::PlayLog().size();
    }
    // The ids the play core started since the list was staged.
    std::vector<std::string> Played() const
    {
        std::vector<std::string> ids;
        for (size_t i = m_Mark; i < AudioController::PlayLog().size(); ++i)
            ids.push_back(AudioController::PlayLog()[i].entryID);
        return ids;
    }
    // Frames until the list ended or that many tracks started.
    void RunUntil(size_t tracks, double limitSeconds = 10.0)
    {
        // Stops at whichever comes first: an end report, enough tracks, or the limit in simulated
        // seconds. An m_Ended left over from an earlier run would make it return at once.
        for (double t = 0.0; t < limitSeconds && m_Ended.empty() && Played().size() < tracks; t += 0.02)
            Run(0.02);
    }

    size_t m_Mark = 0;
    std::vector<std::string> m_Ended;
    bool m_ActiveAtEnd = false; // whether the mode was still on while the end was reported
};

TEST_F(TrackListTest, TracksStartInTheirOrderOnceOrShuffledOrLoopingAndTheEndIsReportedOnce)
{
    struct Case
    {
        const char* name;
        int count;
        bool repeat, shuffle;
        // For lists that end, this is more than the list holds, so a surplus track would be seen:
        // 3 tracks are watched for 5.
        size_t tracks;                     // the tracks to watch (the end stops the watch first)
        std::vector<std::string> expected; // empty: checked below by the shuffle rules
        bool ends;
    };
    const Case cases[] = {
        {"3 in order, once", 3, false, false, 5, {"t0", "t1", "t2"}, true},
        {"3 in order, looping", 3, true, false, 5, {"t0", "t1", "t2", "t0", "t1"}, false},
        {"4 shuffled, once", 4, false, true, 6, {}, true},
        {"2 shuffled, looping", 2, true, true, 8, {}, false},
        {"1 in order, once", 1, false, false, 3, {"t0"}, true},
        {"1 shuffled, once", 1, false, true, 3, {"t0"}, true},
        {"1 shuffled, looping", 1, true, true, 3, {"t0", "t0", "t0"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StageList(c.count, c.repeat, c.shuffle);
        // The fixture lives through all the cases, so the last case's report has to go before
        // RunUntil looks at it.
        m_Ended.clear();
        // A fixed seed makes a failure repeatable. The shuffle checks below hold for whatever
        // order comes out.
        QuarnEngine::Random::InitState(1234);
        ASSERT_TRUE(AudioController::PlayTrackList(Str("main")));
        EXPECT_TRUE(AudioController::IsTrackListActive());
        RunUntil(c.tracks);
        const std::vector<std::string> played = Played();
        if (!c.expected.empty())
            EXPECT_EQ(played, c.expected);
        else if (!c.repeat)
        {
            // As many different ids as tracks, and as many plays as tracks, together mean that
            // each track was played exactly once.
            EXPECT_EQ(std::set<std::string>(played.begin(), played.end()).size(), static_cast<size_t>(c.count))
                << "each id once";
            EXPECT_EQ(played.size(), static_cast<size_t>(c.count));
        }
        else
        {
            ASSERT_EQ(played.size(), c.tracks);
            // With two tracks the newest is always avoided, which leaves only the other one to
            // pick.
            for (size_t i = 1; i < played.size(); ++i)
                EXPECT_NE(played[i], played[i - 1]) << "strict alternation at " << i;
        }
        if (c.ends)
        {
            // Half a second is longer than two of the 0.2 second clips, enough for a second report
            // or a stray track to appear.
            Run(0.5);
            EXPECT_EQ(m_Ended, std::vector<std::string>{"main"}) << "reported once, with the list";
            EXPECT_FALSE(m_ActiveAtEnd) << "the mode ends before the report";
            EXPECT_FALSE(AudioController::IsTrackListActive());
            EXPECT_EQ(Played().size(), static_cast<size_t>(c.count)) << "nothing after the end";
        }
        else
        {
            EXPECT_TRUE(m_Ended.empty());
            EXPECT_TRUE(AudioController::IsTrackListActive());
        }
        // A looping list would otherwise still be playing when the next case is staged.
        AudioController::MusicStop();
    }
}

TEST_F(TrackListTest, ALoopingShuffleAvoidsItsNewestTracksByTheSizeOfTheList)
{
    struct Case
    {
        int32_t count;
        // The count less the part left open: 10 tracks leave 10 / 4 = 2 open and avoid 8, and 12
        // leave 3 and avoid 9. For 60 the quarter would be 15, but the cap of 10 makes it 50. For
        // 3 the minimum of 2 leaves 1.
        int32_t avoided;
    };
    // A quarter of the list stays open, at least 2 and at most 10; two tracks alternate.
    const Case cases[] = {{2, 1}, {3, 1}, {4, 2}, {10, 8}, {12, 9}, {40, 30}, {60, 50}};
    // One entry is enough, since nothing is played here. The picks are positions, so each slot of
    // the big lists can hold the same id.
    Stage({"t0"});
    AudioController& controller = *m_Stage.Controller();
    controller.repeatTrackList = true;
    controller.shuffleTrackList = true;
    QuarnEngine::Random::InitState(99);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " tracks");
        Ref<System::Array<System::String>> ids = System::Array<System::String>::New(c.count);
        for (int32_t i = 0; i < c.count; ++i)
            (*ids)[i] = Str("t0");
        AudioController::ClearTrackLists();
        AudioController::AddTrackList(Str("big"), ids);
        ASSERT_TRUE(AudioController::SelectTrackList(Str("big")));
        // Positions picked from the previous list would otherwise count as the newest picks of
        // this one.
        AudioController::ClearTrackHistory();
        std::vector<int32_t> seen(static_cast<size_t>(c.count), 0);
        // An average of 40 picks per track, so a track that never comes up points to the choice
        // rather than to chance.
        for (int pick = 0; pick < 40 * c.count; ++pick)
        {
            const int32_t next = controller.ChooseNextTrack();
            ASSERT_GE(next, 0);
            ASSERT_LT(next, c.count);
            // Read before the pick is added below, or the pick would be found as its own repeat.
            const std::vector<int32_t> history = HistoryNow();
            // The window grows with the history: for 10 tracks the third pick has 2 to avoid, and
            // the full 8 are reached at the ninth.
            const size_t window = std::min(history.size(), static_cast<size_t>(c.avoided));
            // On the first pick the window is 0, the range is empty and the search returns the
            // end, so the check passes.
            ASSERT_EQ(std::find(history.end() - static_cast<std::ptrdiff_t>(window), history.end(), next),
                      history.end())
                << "pick " << pick << " repeats one of the newest " << window;
            // The test records the pick itself, standing in for the play that would follow, so
            // that the next choice sees it.
            AudioController::trackHistory->Add(next);
            ++seen[static_cast<size_t>(next)];
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 0) << "every track comes up";
    }
}

TEST_F(TrackListTest, SteppingBackPlaysThePreviousTrackAndDropsTheNewestHistory)
{
    // No frame is run in this test, so each change of track comes from a call and none from a clip
    // ending.
    StageList(3, false, false, 2.0f);
    ASSERT_TRUE(AudioController::PlayTrackList(Str("main")));
    ASSERT_TRUE(AudioController::SkipToNextTrack());
    ASSERT_TRUE(AudioController::SkipToNextTrack());
    EXPECT_EQ(HistoryNow(), (std::vector<int32_t>{0, 1, 2}));
    Ref<AudioObject> back = AudioController::SkipToPreviousTrack();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get_entryID()->ToUtf8(), "t1");
    // The track stepped back to is the newest in the history once, not a second time: 0, 1, 2
    // becomes 0, 1 and not 0, 1, 2, 1.
    EXPECT_EQ(HistoryNow(), (std::vector<int32_t>{0, 1}));
    ASSERT_TRUE(AudioController::SkipToPreviousTrack());
    EXPECT_EQ(HistoryNow(), (std::vector<int32_t>{0}));
    EXPECT_FALSE(AudioController::SkipToPreviousTrack()) << "at the first track without looping";

    m_Stage.Controller()->repeatTrackList = true;
    ASSERT_TRUE(AudioController::PlayTrackList(Str("")));
    // The restart put the list at its first track, so stepping back has to wrap to position 2.
    Ref<AudioObject> wrapped = AudioController::SkipToPreviousTrack();
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->get_entryID()->ToUtf8(), "t2") << "looping: from the first back to the last";

    m_Stage.Controller()->shuffleTrackList = true;
    // The steps above left their own positions behind; the shuffled case needs exactly 2, then 0
    // as the newest.
    AudioController::ClearTrackHistory();
    AudioController::trackHistory->Add(2);
    AudioController::trackHistory->Add(0);
    EXPECT_EQ(m_Stage.Controller()->ChoosePreviousTrack(), 2) << "shuffled: the one before the newest";
    // Both the newest and the returned position are taken off, so a further step finds nothing and
    // gives -1.
    EXPECT_TRUE(HistoryNow().empty());
    EXPECT_EQ(m_Stage.Controller()->ChoosePreviousTrack(), -1);

    AudioController::MusicStop();
    EXPECT_FALSE(AudioController::IsTrackListActive()) << "its music is gone";
    // Without an active list there is nothing to skip in, and the call gives null.
    EXPECT_FALSE(AudioController::SkipToNextTrack());
}

TEST_F(TrackListTest, ATrackThatCannotPlayEndsTheListWithItsReport)
{
    StageList(3, false, false);
    // The middle id has no entry. "t0" plays to its end, "missing" fails to start, and the list
    // ends there without going on to "t2".
    Ref<System::Array<System::String>> ids = Ids({"t0", "missing", "t2"});
    AudioController::ClearTrackLists();
    AudioController::AddTrackList(Str("main"), ids);
    ASSERT_TRUE(AudioController::PlayTrackList(Str("main")));
    // Three tracks are never reached, so the wait ends with the report, or after 2 seconds if that
    // fails to come.
    RunUntil(3, 2.0);
    EXPECT_EQ(Played(), std::vector<std::string>{"t0"});
    EXPECT_EQ(m_Ended, std::vector<std::string>{"main"});
    // Exactly one warning, which also shows that the failed track is not tried again on later
    // frames.
    EXPECT_EQ(CountLogged(LogType::Warning, "\"missing\""), 1);
    EXPECT_FALSE(AudioController::IsTrackListActive());
    EXPECT_FALSE(AudioController::MusicCurrent()) << "the failed track emptied the channel";
}

TEST_F(TrackListTest, OverlappingTracksRequestTheNextOneTheFadeOutTimeBeforeTheEndAndStartItAfterTheGap)
{
    StageList(2, false, false, 5.0f);
    AudioController& controller = *m_Stage.Controller();
    controller.overlapTracks = true;
    // With a 5 second clip the request is due 3 seconds before the end, about 2 seconds in, and
    // the gap puts the second track's start at about 2.5.
    controller.musicBlendTime = 3.0f;
    controller.trackGap = 0.5f;
    Ref<AudioObject> first = AudioController::PlayTrackList(Str("main"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isTrack);
    // A looping source would have no end to count the fade-out time back from.
    EXPECT_FALSE(first->primarySource->get_loop());
    // The clock bound keeps a missing second track from hanging the test; the assertion after the
    // loop then reports it.
    while (Played().size() < 2 && AudioController::get_clockTime() < 10.0)
        Frame();
    ASSERT_EQ(Played().size(), 2u);
    const double requestedAt = AudioController::get_clockTime();
    EXPECT_NEAR(first->RemainingTime(), 3.0f, 0.05f) << "requested its fade-out time before the end";
    EXPECT_TRUE(first->IsFadingOut()) << "the current track fades out";
    // The flag goes off with the request, while the track itself still has about 3 seconds to
    // sound.
    EXPECT_FALSE(first->isTrack) << "reported once";
    // The channel already names the second track, although the first is still fading and the
    // second has not begun to sound.
    Ref<AudioObject> second = AudioController::MusicCurrent();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->get_entryID()->ToUtf8(), "t1");
    EXPECT_NEAR(second->get_startSystemTime() - requestedAt, 0.5, 0.03) << "started the gap after the request";
    // 0.4 seconds is inside the 0.5 second gap, so the position must still be 0. The next 0.4
    // bring the total to 0.8, about 0.3 seconds into the track and well inside its 3 second
    // fade-in.
    Run(0.4);
    EXPECT_NEAR(second->get_PlayPosition(), 0.0f, 0.01f) << "still waiting out the gap";
    Run(0.4);
    EXPECT_GT(second->get_PlayPosition(), 0.2f);
    EXPECT_TRUE(second->IsFadingIn()) << "cross-faded in";
    EXPECT_TRUE(m_Ended.empty());
}

TEST_F(TrackListTest, ListsAreFoundByNameInEveryControllerAndUnknownNamesAreErrors)
{
    StageList(2, false, false);
    // Has a list but no categories of its own; the "t3" in that list is an entry of the stage's
    // main controller.
    Ref<AudioController> other = Controller("more", {}, {.supplementary = true});
    other->trackLists = System::Array<TrackList>::New(1);
    (*other->trackLists)[0] = ScriptRuntime::New<TrackList>(Str("remote"), Ids({"t3"}));

    EXPECT_TRUE(AudioController::SelectTrackList(Str("remote"))) << "a supplementary controller's list";
    // The main controller keeps the selection even when the list belongs to another controller,
    // and it resolves to that same object, not to a copy.
    EXPECT_EQ(m_Stage.Controller()->ActiveTrackList().Get(), (*other->trackLists)[0].Get());
    ASSERT_TRUE(AudioController::PlayTrackList(Str("")));
    EXPECT_EQ(AudioController::MusicCurrent()->get_entryID()->ToUtf8(), "t3");
    // The result is the new length: the list held only "t3", so adding one makes 2.
    EXPECT_EQ(AudioController::AppendToTrackList(Str("t0")), 2);
    EXPECT_EQ(AudioController::GetTrackIDs(Str(""))->Length(), 2);

    m_Log.Clear();
    EXPECT_FALSE(AudioController::SelectTrackList(Str("nowhere")));
    EXPECT_EQ(CountLogged(LogType::Error, "\"nowhere\""), 1);
    EXPECT_FALSE(AudioController::PlayTrackList(Str("nowhere")));
    EXPECT_EQ(m_Stage.Controller()->activeTrackListName->ToUtf8(), "remote") << "the current list stays";
    EXPECT_FALSE(AudioController::GetTrackIDs(Str("nowhere")));

    Ref<System::Array<System::String>> copy = AudioController::GetTrackIDs(Str("main"));
    ASSERT_TRUE(copy);
    (*copy)[0] = Str("changed");
    // Read afresh from the controller, so a write that had reached the list itself would show
    // here.
    EXPECT_EQ((*AudioController::GetTrackIDs(Str("main")))[0]->ToUtf8(), "t0") << "a copy";

    AudioController::ClearTrackLists();
    EXPECT_TRUE(AudioController::SelectTrackList(Str("remote"))) << "the supplementary one's lists stay";
    // The selected name stays but no longer leads to a list, which is the state the next calls
    // have to cope with.
    other->trackLists = Ref<System::Array<TrackList>>();
    m_Log.Clear();
    EXPECT_EQ(AudioController::AppendToTrackList(Str("t0")), 0) << "no current list: nothing added";
    EXPECT_EQ(m_Stage.Controller()->ChooseNextTrack(), -1);
    // One warning for the append and the choice above taken together.
    EXPECT_EQ(CountLogged(LogType::Warning, "track list"), 1);
    EXPECT_FALSE(AudioController::PlayTrackList(Str("")));

    Ref<TrackList> empty = ScriptRuntime::New<TrackList>();
    EXPECT_EQ(empty->name->ToUtf8(), "Default");
    // The ids of a new list are null, not an empty array, so whoever walks them has to check
    // first.
    EXPECT_FALSE(empty->entryIDs);
}
} // namespace AudioToolkitTests
