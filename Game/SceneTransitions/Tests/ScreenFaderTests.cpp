// The screen fader and the scene-load overlays in frames of 1/60 s: FadeThrough's cover, hold and reveal
// frame by frame (alpha, ray casts, IsBusy), an immediate cover, a hold shorter than the cover (the
// reveal finishes the cover, and the fader is not busy afterwards), the time scale 0; the load overlay's
// alpha against the loader's default delay; the two UI state mirrors; a fader without a canvas group.
#include "Game/SceneTransitions/FaderBusyUiState.h"
#include "Game/SceneTransitions/SceneLoadOverlay.h"
#include "Game/SceneTransitions/SceneLoadUiState.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Game/SceneTransitions/ScreenFader.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace ScreenFaderTests
{
using Brenvik::ScreenFader;
using QuarnEngine::GameObject;
using QuarnEngine::CanvasGroup;

// What the fader shows after a frame.
struct Shown
{
    float alpha;
    bool blocks;
    bool busy;
};

// Puts a canvas group and a fader on one object and samples them after each frame, so the tests
// can check alpha, ray casts and the busy state together.
class ScreenFaderTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        Ref<GameObject> go = Make("fader");
        // The object stays inactive while it is put together, so the fader initialises only once
        // the group is there with its starting values; without a group the initialisation fails.
        go->SetActive(false);
        m_Group = go->AddComponent<CanvasGroup>();
        m_Group->set_alpha(0.0f);
        // Starts as false so that the first test can tell that the initialisation turned it on.
        m_Group->set_blocksRaycasts(false);
        m_Fader = go->AddComponent<ScreenFader>();
        go->SetActive(true);
        RunFrame();
    }
    void TearDown() override
    {
        m_Fader = nullptr;
        m_Group = nullptr;
        MenuSceneFixture::TearDown();
    }
    Shown Now() { return {m_Group->get_alpha(), m_Group->get_blocksRaycasts(), m_Fader->get_IsBusy()}; }
    // What each of the next frames showed.
    std::vector<Shown> Frames(int count)
    {
        std::vector<Shown> shown;
        for (int i = 0; i < count; ++i)
        {
            RunFrames(1);
            shown.push_back(Now());
        }
        return shown;
    }
    // The first frame (1-based) whose alpha falls below the one before, 0 when none.
    static int FirstFall(const std::vector<Shown>& frames, float from)
    {
        // The variable from always holds the previous frame's alpha, and the first frame is
        // compared with the value passed in. Alphas 0.5, 1, 1, 0.9 from 0 give 4. An equal alpha
        // is no fall, so a held cover is passed over.
        for (size_t i = 0; i < frames.size(); ++i)
        {
            if (frames[i].alpha < from)
                return static_cast<int>(i) + 1;
            from = frames[i].alpha;
        }
        return 0;
    }

    Ref<CanvasGroup> m_Group;
    Ref<ScreenFader> m_Fader;
};

TEST_F(ScreenFaderTest, FadeThroughCoversOverAFifthOfASecondHoldsThenRevealsAndLetsRayCastsThrough)
{
    EXPECT_TRUE(m_Group->get_blocksRaycasts()) << "the initialisation blocks ray casts";
    EXPECT_FALSE(m_Fader->get_IsBusy());
    // The hold counts from the call, alongside the cover and not after it: with a 0.2 s cover, a
    // hold of 0.5 s leaves about 0.3 s fully covered.
    m_Fader->FadeThrough(0.5f);
    EXPECT_TRUE(m_Fader->get_IsBusy());
    EXPECT_EQ(m_Group->get_alpha(), 0.0f) << "the first step writes no alpha";
    const std::vector<Shown> frames = Frames(60);
    // The vector is 0-based, so index 5 is the sixth frame: 6/60 = 0.1 s, half of the 0.2 s cover.
    EXPECT_NEAR(frames[5].alpha, 0.5f, 1e-5f) << "0.1 s";
    EXPECT_EQ(frames[11].alpha, 1.0f) << "covered at 0.2 s";
    // The engine's wait for 0.5 s resumes in frame 31, where the reveal takes its first step.
    const int fall = FirstFall(frames, 0.0f);
    // The reveal's first step in frame 31 writes no alpha, just as the cover's did not, so the
    // first lower value shows one frame later.
    EXPECT_EQ(fall, 32);
    // Checks frames 12 to 31 by their 1-based number, from the first fully covered one to the last
    // before the fall.
    for (int frame = 12; frame < fall; ++frame)
    {
        SCOPED_TRACE(frame);
        EXPECT_EQ(frames[frame - 1].alpha, 1.0f);
        EXPECT_TRUE(frames[frame - 1].blocks);
        EXPECT_TRUE(frames[frame - 1].busy) << "held";
    }
    // Frame 32 is the reveal's first with time on it. Index 32 + 4 = 36 is frame 37, the sixth
    // such frame: 6/60 = 0.1 s of 0.2, so alpha is back at one half.
    EXPECT_NEAR(frames[fall + 4].alpha, 0.5f, 1e-5f) << "0.1 s into the reveal";
    // Index 41 is the reveal's eleventh timed frame, the last one still blocking; index 42 is the
    // twelfth, where 0.2 s are reached and alpha, ray casts and the busy state change together.
    EXPECT_TRUE(frames[fall + 9].blocks && frames[fall + 9].busy);
    EXPECT_EQ(frames[fall + 10].alpha, 0.0f);
    EXPECT_FALSE(frames[fall + 10].blocks) << "revealed: ray casts pass";
    EXPECT_FALSE(frames[fall + 10].busy);
    EXPECT_TRUE(m_Fader->coverRoutine.IsNull() && m_Fader->revealRoutine.IsNull());
}

TEST_F(ScreenFaderTest, AHoldWithARevealButNoCoverCoversAtOnceAndRevealsASecondLater)
{
    // This overload leaves out the cover time and covers at once, unlike the one with a hold
    // alone, which takes 0.2 s to cover.
    m_Fader->FadeThrough(1.0f, 0.5f);
    EXPECT_EQ(m_Group->get_alpha(), 1.0f) << "the cover is immediate";
    EXPECT_FALSE(m_Fader->covering);
    EXPECT_TRUE(m_Fader->coverRoutine.IsNull()) << "an immediate cover clears its own handle";
    EXPECT_TRUE(m_Fader->get_IsBusy()) << "the transition holds";
    const std::vector<Shown> frames = Frames(100);
    const int fall = FirstFall(frames, 1.0f);
    EXPECT_EQ(fall, 62) << "the wait for 1 s resumes in frame 61, where the reveal takes its first step";
    // Index 75 is the reveal's fifteenth timed frame: 15/60 = 0.25 s. The end at 0.5 s takes 30
    // such frames, which is index 90, so the fader is still busy at index 89.
    EXPECT_NEAR(frames[fall + 13].alpha, 0.5f, 1e-5f) << "0.25 s into a 0.5 s reveal";
    EXPECT_EQ(frames[fall + 28].alpha, 0.0f);
    EXPECT_FALSE(frames[fall + 28].busy);
    EXPECT_TRUE(frames[fall + 27].busy);
}

TEST_F(ScreenFaderTest, ARevealThatFinishesARunningCoverLeavesTheFaderIdleWhenItEnds)
{
    // Hold 0.1 s, cover 0.4 s: the reveal starts a quarter into the cover and finishes it.
    m_Fader->FadeThrough(0.1f, 0.2f, 0.4f);
    const std::vector<Shown> frames = Frames(40);
    const int fall = FirstFall(frames, 0.0f);
    // Alpha must have risen for at least six frames before it fell; otherwise the sample at index
    // 5 below would not belong to the cover.
    ASSERT_GT(fall, 6) << "the cover raised the alpha first";
    EXPECT_NEAR(frames[5].alpha, 0.25f, 1e-5f) << "0.1 s into the 0.4 s cover";
    EXPECT_FALSE(m_Fader->covering) << "the finished cover's flag went with it";
    EXPECT_TRUE(m_Fader->coverRoutine.IsNull());
    EXPECT_EQ(frames.back().alpha, 0.0f);
    EXPECT_FALSE(frames.back().blocks);
    EXPECT_FALSE(frames.back().busy) << "nothing runs any more";
    // Checked over the whole run, so that finishing the cover early cannot push alpha above 1 in
    // between.
    for (const Shown& shown : frames)
        EXPECT_LE(shown.alpha, 1.0f);
}

TEST_F(ScreenFaderTest, TheTimeScaleZeroHoldsFadesAndTheHold)
{
    QuarnEngine::Time::set_timeScale(0.0f);
    m_Fader->FadeThrough(0.5f);
    // A full second of frames at scale 0: the cover stays at its first step and the hold does not
    // run out, yet the transition counts as busy.
    for (const Shown& shown : Frames(60))
    {
        EXPECT_EQ(shown.alpha, 0.0f);
        EXPECT_TRUE(shown.busy);
    }
    QuarnEngine::Time::set_timeScale(1.0f);
    // Counting starts here: the cover is complete after 12 frames, and hold and reveal together
    // take about 0.7 s, which fits into the 60 frames.
    const std::vector<Shown> frames = Frames(60);
    EXPECT_EQ(frames[11].alpha, 1.0f);
    EXPECT_EQ(frames.back().alpha, 0.0f);
    EXPECT_FALSE(frames.back().busy);
}

TEST_F(ScreenFaderTest, CoverNowSetsTheAlphaAtOnceAndASingleRevealEndsIt)
{
    m_Fader->CoverNow();
    EXPECT_EQ(m_Group->get_alpha(), 1.0f);
    EXPECT_FALSE(m_Fader->get_IsBusy());
    // Reveal only returns the steps; StartRoutine runs the first of them within the call, which is
    // why alpha is 0 without a frame in between.
    m_Fader->StartRoutine(m_Fader->Reveal(0.0f));
    EXPECT_EQ(m_Group->get_alpha(), 0.0f) << "a duration of 0 ends at the first step";
    EXPECT_FALSE(m_Group->get_blocksRaycasts());
}

TEST_F(ScreenFaderTest, TheFaderBusyStateMirrorsIsBusyIntoItsKey)
{
    // The model with the key is made before the component that writes to it.
    Ref<Brenvik::UiStateModel> states = MakeUiStates({Brenvik::FaderBusyUiState::kKey});
    Make("fader state")->AddComponent<Brenvik::FaderBusyUiState>();
    RunFrames(2);
    auto value = [&] { return states->GetValue(Text(Brenvik::FaderBusyUiState::kKey))->ToUtf8(); };
    EXPECT_EQ(value(), "");
    m_Fader->FadeThrough(0.1f, 0.1f, 0.1f);
    RunFrames(1);
    EXPECT_EQ(value(), "active");
    // Hold and reveal take about 0.2 s together, so 20 frames, about 0.33 s, leave room for the
    // fade to end and the mirror to follow.
    RunFrames(20);
    EXPECT_FALSE(m_Fader->get_IsBusy());
    EXPECT_EQ(value(), "");
    EXPECT_EQ(CountOf(m_Log, LogType::Warning) + CountOf(m_Log, LogType::Error), 0);
}

// Has no fader of its own, so the only one in the test is the one made without a group.
class BareFaderTest : public MenuSceneFixture
{
};

TEST_F(BareFaderTest, AFaderWithoutACanvasGroupFailsItsInitialisationWithOneErrorNamingTheObject)
{
    // Empties the log so that the first entry read below comes from this fader.
    m_Log.Clear();
    Ref<GameObject> go = Make("bare fader");
    Ref<ScreenFader> bare = go->AddComponent<ScreenFader>();
    RunFrames(2);
    // Errors and exceptions are added up because the test asks for one report of either type.
    ASSERT_EQ(CountOf(m_Log, LogType::Error) + CountOf(m_Log, LogType::Exception), 1);
    EXPECT_NE(std::string(m_Log.GetEntries()[0].message.c_str()).find("\"bare fader\""), std::string::npos)
        << m_Log.GetEntries()[0].message.c_str();
    EXPECT_TRUE(bare->canvasGroup.IsNull());
}

// Puts the loader, the overlay and the UI state mirror on one object with the group, so a single
// request drives all of them.
class SceneLoadOverlayTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        m_States = MakeUiStates({Brenvik::SceneLoadUiState::kKey});
        Ref<GameObject> go = Make("scene loading");
        m_Loader = go->AddComponent<Brenvik::SceneLoader>();
        m_Group = go->AddComponent<CanvasGroup>();
        // An alpha of 0.3 is neither idle nor covered, so the 0 expected later can only come from
        // the overlay's own refresh.
        m_Group->set_alpha(0.3f);
        go->AddComponent<Brenvik::SceneLoadOverlay>();
        go->AddComponent<Brenvik::SceneLoadUiState>();
        RunFrames(2);
    }
    void TearDown() override
    {
        m_Loader = nullptr;
        m_Group = nullptr;
        m_States = nullptr;
        MenuSceneFixture::TearDown();
    }
    std::string Key() { return m_States->GetValue(Text(Brenvik::SceneLoadUiState::kKey))->ToUtf8(); }

    Ref<Brenvik::SceneLoader> m_Loader;
    Ref<CanvasGroup> m_Group;
    Ref<Brenvik::UiStateModel> m_States;
};

TEST_F(SceneLoadOverlayTest, TheOverlayFollowsTheCountdownAgainstTheDefaultDelayAndTheKeyOnlyWhileWaiting)
{
    EXPECT_EQ(m_Group->get_alpha(), 0.0f) << "idle at its first refresh";
    EXPECT_FALSE(m_Group->get_blocksRaycasts());
    // The delay is twice the default 0.2 s, which tells the two apart: measured against 0.4, alpha
    // would be 0.25 after six frames, not 0.5.
    m_Loader->LoadScene(Text("Level"), {.useDefaultDelay = false, .delay = 0.4f});
    struct Step
    {
        int frames;
        float alpha;
        bool blocks;
        const char* key;
    };
    const Step steps[] = {
        {6, 0.5f, true, "active"}, // 0.1 s of 0.4: against the default delay 0.2
        {6, 1.0f, true, "active"}, // 0.2 s
        {6, 1.0f, true, "active"}, // 0.3 s: 1.5 passed on, which the group keeps within [0, 1]
        {6, 1.0f, true, ""},       // 0.4 s: loading
    };
    // The frames add up from step to step: the loader has counted 6, 12, 18 and 24 frames when the
    // four rows are checked.
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.alpha);
        RunFrames(step.frames);
        EXPECT_NEAR(m_Group->get_alpha(), step.alpha, 1e-5f);
        EXPECT_EQ(m_Group->get_blocksRaycasts(), step.blocks);
        EXPECT_EQ(Key(), step.key);
    }
    ASSERT_EQ(m_Loader->get_State(), Brenvik::SceneLoaderState::Loading);
    RaiseSceneLoaded();
    // The overlay and the key follow at the next frame after the event, not within it.
    RunFrames(1);
    EXPECT_EQ(m_Group->get_alpha(), 0.0f);
    EXPECT_FALSE(m_Group->get_blocksRaycasts());
    EXPECT_EQ(Key(), "");
}
} // namespace ScreenFaderTests
} // namespace GameTests
