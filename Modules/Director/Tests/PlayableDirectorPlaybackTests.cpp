// The director's playback: a table of scenes (initial state, wrap mode, update mode) stepped frame by
// frame, disabling and enabling, the failures that leave no graph, and the deletion of a clip the graph
// plays. The asset is the test module's counting asset, whose playable is a script playable.
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Director/PlayableDirector.h"
#include "Modules/Director/Tests/DirectorTestSupport.h"
#include "Runtime/BaseClasses/BehaviourManagers.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "ScriptAPI/Director/PlayableDirector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace PlayableDirectorPlaybackTests
{
using DirectorTests::CountingAsset;
using DirectorTests::DirectorTest;
using ScriptRuntime::Ref;
namespace Script = QuarnEngine::Playables;

constexpr float kFrame = 0.25f; // exact in binary, so times compare exactly

struct EventCounts
{
    int played = 0;
    int stopped = 0;
};

class PlayableDirectorPlaybackTest : public DirectorTest
{
protected:
    // Counts the script director's played and stopped events, in counts that outlive the test's
    // clean-up (which stops the directors still alive).
    EventCounts& Listen(PlayableDirector& director)
    {
        // Growing a deque at its end leaves references to its elements valid, so the lambdas below
        // can hold this entry while later directors add their own.
        EventCounts& counts = m_Counts.emplace_back();
        Ref<Script::PlayableDirector> script = WrapperOf<Script::PlayableDirector>(&director);
        EXPECT_TRUE(script);
        // EXPECT_TRUE records a failure but does not leave the function, so a missing wrapper has
        // to return here before it is dereferenced.
        if (!script)
            return counts;
        script->add_played(Script::PlayableDirector::DirectorEvent::FromLambda(
            [&counts](Ref<Script::PlayableDirector>) { ++counts.played; }));
        script->add_stopped(Script::PlayableDirector::DirectorEvent::FromLambda(
            [&counts](Ref<Script::PlayableDirector>) { ++counts.stopped; }));
        return counts;
    }
    std::deque<EventCounts> m_Counts;
    // The handle is resolved again on each call, so a null result means the graph is gone at that
    // moment. Tests that hold a raw pointer across a frame would miss this.
    static PlayableGraph* GraphOf(const PlayableDirector& director) { return ResolvePlayableGraph(director.GetGraphHandle()); }
    static Playable* RootOf(const PlayableDirector& director) { return ResolvePlayable(director.GetRootPlayable()); }
};

TEST_F(PlayableDirectorPlaybackTest, PlaysEachSceneAsItsStateAndModesSay)
{
    struct Scene
    {
        const char* name;
        int32_t initialState;
        int32_t wrapMode;
        int32_t updateMode;
        double initialTime;
        int frames;
        bool graphAfter;
        // Compared only if a graph is left after the frames; in rows without one it has no effect.
        bool playingAfter;
        // How often the asset's behaviour was prepared, which stands for the number of
        // evaluations. A director that built nothing counts as 0.
        int prepared;
        double time; // GetTime after the frames
        EventCounts events;
    };
    // The asset lasts 1 s; each frame is 0.25 s, and a graph's first frame of play gives it no time.
    const Scene scenes[] = {
        {"initial state 0", 0, 2, 1, 0.0, 3, false, false, 0, 0.0, {0, 0}},
        {"plays on enable", 1, 0, 1, 0.0, 3, true, true, 3, 0.5, {1, 0}},
        {"stops at the end", 1, 2, 1, 0.5, 5, false, false, 3, 0.5, {1, 1}},
        {"holds at the end", 1, 0, 1, 0.0, 8, true, true, 8, 1.0, {1, 0}},
        {"loops", 1, 1, 1, 0.0, 7, true, true, 7, 0.5, {1, 0}},
        {"manual update", 1, 2, 3, 0.0, 3, true, true, 0, 0.0, {1, 0}},
    };
    // The first frame adds nothing, so n frames add (n - 1) * 0.25 s. "plays on enable" reaches
    // 0.5 in 3 frames. "stops at the end" passes 0.5, 0.75 and 1.0, stops in its third frame and
    // reads 0.5 again. "holds at the end" would be at 1.75 after 8 frames and stays at 1.0, still
    // evaluated each frame. "loops" covers 1.5 s in 7 frames and wraps to 0.5.
    for (const Scene& scene : scenes)
    {
        SCOPED_TRACE(scene.name);
        Ref<CountingAsset> asset = MakeCountingAsset(1.0);
        EventCounts* counts = nullptr;
        PlayableDirector& director = MakeDirector("Stage", asset.Get(), [&](PlayableDirector& d) {
            d.SetInitialState(scene.initialState);
            d.SetWrapMode(scene.wrapMode);
            d.SetUpdateMode(scene.updateMode);
            d.SetInitialTime(scene.initialTime);
            // The listener is attached inside the setup callback because the play on enable
            // happens within MakeDirector; attached afterwards, it would miss the first played
            // event.
            counts = &Listen(d);
        });
        // An initial state of 0 leaves the director without a graph, so the checks on graph and
        // root below are skipped for that row.
        const bool built = GraphOf(director) != nullptr;
        EXPECT_EQ(built, scene.initialState == 1);
        if (built)
        {
            EXPECT_EQ(GraphOf(director)->GetName(), "Stage.PlayableDirector");
            EXPECT_EQ(RootOf(director)->GetDuration(), 1.0) << "the asset's duration";
            EXPECT_EQ(GraphOf(director)->GetTimeUpdateMode(), scene.updateMode);
        }
        for (int frame = 0; frame < scene.frames; ++frame)
            Frame(kFrame);
        EXPECT_EQ(GraphOf(director) != nullptr, scene.graphAfter);
        if (PlayableGraph* graph = GraphOf(director))
            EXPECT_EQ(graph->IsPlaying(), scene.playingAfter);
        // The behaviour exists only once the asset has been instantiated, hence the null test for
        // the row that builds nothing.
        EXPECT_EQ(asset->m_Behaviour ? asset->m_Behaviour->m_Prepared : 0, scene.prepared);
        EXPECT_DOUBLE_EQ(director.GetTime(), scene.time);
        EXPECT_EQ(counts->played, scene.events.played);
        EXPECT_EQ(counts->stopped, scene.events.stopped);
        // The play state is not cleared by reaching the end: the row "stops at the end" has no
        // graph left and still reads 1.
        EXPECT_EQ(director.GetCurrentPlayState(), scene.initialState) << "what a stop or no play leaves";
        // Removes this scene's director so that the next scene's frames do not step it as well.
        // The event counts stay in the fixture's deque.
        DestroyObjectHighLevel(&director.GetGameObject());
    }
}

TEST_F(PlayableDirectorPlaybackTest, StopsOnceAfterTheEvaluationThatReachesTheDuration)
{
    Ref<CountingAsset> asset = MakeCountingAsset(1.0);
    EventCounts* listened = nullptr;
    PlayableDirector& director = MakeDirector("Once", asset.Get(), [&](PlayableDirector& d) {
        // The wrap mode is left at its default, the one that stops at the end. Starting at 0.25
        // rather than 0 makes a return to the initial time distinguishable from a return to zero.
        d.SetInitialTime(0.25);
        listened = &Listen(d);
    });
    const EventCounts& counts = *listened;
    DirectorManager& manager = GetDirectorManager();
    int reachedAt = -1;
    int stoppedAt = -1;
    // Eight frames run well past the end, so a second stop or a further evaluation would show up
    // in the counts.
    for (int frame = 1; frame <= 8; ++frame)
    {
        // The frame's update step, then its late behaviour update, where the end is checked.
        manager.SampleTime(DirectorFrameTimes{kFrame, kFrame, 0.02f});
        manager.RunPhase(DirectorPhase::kUpdate);
        // The graph is tested before the root is used, since the root no longer resolves once the
        // director has stopped. The first condition keeps the earliest frame only.
        if (reachedAt < 0 && GraphOf(director) != nullptr && RootOf(director)->GetTime() >= 1.0)
        {
            reachedAt = frame;
            EXPECT_TRUE(ResolvePlayableGraph(director.GetGraphHandle())->IsPlaying()) << "still playing until checked";
        }
        // The late update runs in the same frame as the evaluation, so reaching the duration and
        // stopping are expected to share a frame number, although the graph was still playing
        // between the two steps.
        GetLateBehaviourManager()->Update();
        manager.ProcessCommands();
        if (stoppedAt < 0 && GraphOf(director) == nullptr)
            stoppedAt = frame;
    }
    // Frame 1 leaves the time at 0.25, frame 2 gives 0.5, frame 3 gives 0.75 and frame 4 gives
    // 1.0.
    EXPECT_EQ(reachedAt, 4) << "no time on the first frame, then 0.25 s a frame from 0.25";
    EXPECT_EQ(stoppedAt, reachedAt);
    EXPECT_EQ(asset->m_Behaviour->m_Prepared, 4) << "never evaluated after it stopped";
    EXPECT_EQ(director.GetTime(), 0.25) << "back at the initial time";
    EXPECT_EQ(counts.stopped, 1);
    EXPECT_EQ(counts.played, 1);
}

TEST_F(PlayableDirectorPlaybackTest, KeepsAPlayingGraphAndItsTimeThroughADisableAndPlaysItAgain)
{
    Ref<CountingAsset> asset = MakeCountingAsset(10.0);
    EventCounts* listened = nullptr;
    PlayableDirector& director = MakeDirector("Toggle", asset.Get(), [&](PlayableDirector& d) { listened = &Listen(d); });
    const EventCounts& counts = *listened;
    for (int frame = 0; frame < 3; ++frame)
        Frame(kFrame);
    const double played = director.GetTime();
    EXPECT_EQ(played, 0.5);
    // The handle is kept by value so that it can be compared after the enable: a rebuilt graph
    // would have a different one.
    const PlayableGraphHandle graph = director.GetGraphHandle();
    director.SetEnabled(false);
    // An ASSERT, because the next line dereferences the result.
    ASSERT_NE(ResolvePlayableGraph(graph), nullptr) << "disabling keeps the graph";
    EXPECT_FALSE(ResolvePlayableGraph(graph)->IsPlaying());
    // A frame that passes while the director is disabled must not be caught up later, so the time
    // is compared with the value taken before.
    Frame(kFrame);
    EXPECT_EQ(director.GetTime(), played) << "a stopped graph's root keeps its time";
    EXPECT_EQ(counts.stopped, 0) << "a disable is no stop";
    director.SetEnabled(true);
    EXPECT_TRUE(director.GetGraphHandle() == graph) << "the same graph";
    EXPECT_TRUE(ResolvePlayableGraph(graph)->IsPlaying());
    // Resuming the kept graph raises played again, so the count covers the first play and this
    // one.
    EXPECT_EQ(counts.played, 2);
    // Two frames, so that at least one adds time even if the first frame after the resume adds
    // none.
    Frame(kFrame);
    Frame(kFrame);
    EXPECT_GT(director.GetTime(), played) << "it goes on from where it was";

    // A director whose graph was not playing when disabled stays stopped when enabled.
    ResolvePlayableGraph(graph)->Stop();
    // The graph was stopped directly and not through the director. The disable therefore finds it
    // not playing, and the enable has nothing to resume.
    director.SetEnabled(false);
    director.SetEnabled(true);
    EXPECT_FALSE(ResolvePlayableGraph(graph)->IsPlaying());
    EXPECT_EQ(director.GetCurrentPlayState(), PlayableDirector::kPlayStateStopped);
    // Neither event moves: stopping the graph itself is not reported as a stop of the director,
    // and the enable did not play.
    EXPECT_EQ(counts.played, 2);
    EXPECT_EQ(counts.stopped, 0);
}

TEST_F(PlayableDirectorPlaybackTest, ResetGivesTheDefaultsAndDropsAPlayingGraph)
{
    Ref<CountingAsset> asset = MakeCountingAsset(10.0);
    PlayableDirector& director = MakeDirector("Defaults", asset.Get());
    Frame(kFrame);
    ASSERT_NE(GraphOf(director), nullptr);
    // Each setting is moved off its default first, so a Reset that skipped one would fail below.
    director.SetInitialState(PlayableDirector::kPlayStateStopped);
    director.SetWrapMode(static_cast<int32_t>(DirectorWrapMode::kLoop));
    director.SetUpdateMode(0);
    director.SetInitialTime(3.0);
    director.Reset();
    // The defaults are spelled as numbers on purpose: changing the value behind a named constant
    // would then fail here too.
    EXPECT_EQ(director.GetInitialState(), 1);
    EXPECT_EQ(director.GetWrapMode(), 2);
    EXPECT_EQ(director.GetUpdateMode(), 1);
    EXPECT_EQ(director.GetInitialTime(), 0.0);
    EXPECT_EQ(director.GetTime(), 0.0);
    EXPECT_EQ(GraphOf(director), nullptr);
}

TEST_F(PlayableDirectorPlaybackTest, ReactivatingRebuildsTheGraphAtTheRememberedTime)
{
    Ref<CountingAsset> asset = MakeCountingAsset(10.0);
    PlayableDirector& director = MakeDirector("Again", asset.Get());
    for (int frame = 0; frame < 3; ++frame)
        Frame(kFrame);
    const double remembered = director.GetTime();
    EXPECT_EQ(remembered, 0.5);
    // Deactivating the game object goes further than SetEnabled(false), which keeps the graph.
    // Here the time has to survive in the director itself.
    director.GetGameObject().SetActive(false);
    EXPECT_EQ(GraphOf(director), nullptr) << "deactivating destroys the graph";
    EXPECT_EQ(director.GetTime(), remembered);
    director.GetGameObject().SetActive(true);
    ASSERT_NE(GraphOf(director), nullptr);
    // Reads the new root and not the director, which shows that the rebuilt graph was really set
    // to 0.5 and does not merely report a stored value.
    EXPECT_EQ(RootOf(director)->GetTime(), remembered);
    EXPECT_TRUE(GraphOf(director)->IsPlaying());
    // One instantiation for the first graph and one for the rebuilt one.
    EXPECT_EQ(asset->m_Created, 2);
}

TEST_F(PlayableDirectorPlaybackTest, ClearsAnAssetThatIsNoPlayableAssetAndLogsANullPlayable)
{
    Ref<DirectorTests::PlainAsset> plain = MakeAsset<DirectorTests::PlainAsset>();
    PlayableDirector& director = MakeDirector("Plain", plain.Get());
    EXPECT_EQ(GraphOf(director), nullptr) << "never instantiated";
    // The unsuitable asset is still referenced after the failed play; it takes CheckConsistency to
    // drop the reference.
    ASSERT_NE(director.GetAssetObject(), nullptr);
    director.CheckConsistency();
    EXPECT_EQ(director.GetAssetObject(), nullptr);

    Ref<CountingAsset> counting = MakeCountingAsset(1.0);
    PlayableDirector& kept = MakeDirector("Kept", counting.Get(), [](PlayableDirector& d) { d.SetInitialState(0); });
    kept.CheckConsistency();
    EXPECT_NE(kept.GetAssetObject(), nullptr) << "a playable asset stays";

    Ref<CountingAsset> empty = MakeCountingAsset(1.0);
    // Set before MakeDirector, since the director instantiates the asset while it is being made.
    empty->m_ReturnNull = true;
    // Pending commands are run before the graphs are counted, so graphs of the earlier directors
    // that are still to go do not distort the baseline.
    GetDirectorManager().ProcessCommands();
    const uint32_t graphs = GetPlayableGraphCount();
    m_Log.Clear();
    PlayableDirector& failed = MakeDirector("Empty", empty.Get());
    EXPECT_EQ(empty->m_Created, 1);
    EXPECT_EQ(GraphOf(failed), nullptr);
    EXPECT_TRUE(m_Log.HasEntryContaining("PlayableAsset returned a null Playable on Instantiate"));
    // The failed graph is released through the manager's commands, so the count is taken after
    // they have run.
    GetDirectorManager().ProcessCommands();
    EXPECT_EQ(GetPlayableGraphCount(), graphs) << "the new graph went again";
    m_Log.Clear();
}

TEST_F(PlayableDirectorPlaybackTest, DeletingAClipTheGraphPlaysDestroysTheGraphAndAnEnableRebuildsIt)
{
    AnimationClip* clip = Object::Produce<AnimationClip>();
    clip->Reset();
    clip->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    // A static local can be used in the hook without a capture.
    static AnimationClip* s_Clip = nullptr;
    s_Clip = clip;
    DirectorTests::Hooks::s_MakeOutputs = [](Script::PlayableGraph graph, Script::Playable) {
        PlayableGraphHandle handle{};
        // Copies the script struct's bytes into the native handle, which relies on the two having
        // the same layout.
        std::memcpy(&handle, &graph, sizeof handle);
        AnimationClipPlayable::Create(*ResolvePlayableGraph(handle), s_Clip);
    };
    Ref<CountingAsset> asset = MakeCountingAsset(10.0);
    PlayableDirector& director = MakeDirector("Clip", asset.Get());
    ASSERT_NE(GraphOf(director), nullptr);
    EXPECT_EQ(director.GetWatchedMotionCount(), 1u) << "the clip playable's clip is watched";
    // The hook is removed before the clip is deleted: the rebuild below would otherwise run it
    // again with a pointer to a destroyed clip.
    DirectorTests::Hooks::s_MakeOutputs = nullptr;
    DestroyObjectHighLevel(clip);
    EXPECT_EQ(GraphOf(director), nullptr);
    EXPECT_EQ(director.GetWatchedMotionCount(), 0u);
    // The graph is not rebuilt by the deletion itself. The enable finds none and instantiates the
    // asset a second time, now without a clip playable.
    director.SetEnabled(false);
    director.SetEnabled(true);
    EXPECT_NE(GraphOf(director), nullptr);
    EXPECT_EQ(asset->m_Created, 2);
}
} // namespace PlayableDirectorPlaybackTests
