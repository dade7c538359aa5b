// The animator batch update: a clip played through a clip playable moves the animator's transforms
// frame by frame, root motion moves the game object (or a script takes it over), the batches skip
// what culling, enabling and the pending-update flag say, outputs fold into one record, one
// hierarchy is written in list order, jobs split as the minimum block length says, animators timed
// by physics step once per fixed step, the clip events reach the script functions by their
// parameters, and the legacy animation manager walks its lists.
#include "Modules/Animation/Animator/AnimatorUpdate.h"

#include "Modules/Animation/Animator/AnimationEvents.h"
#include "Modules/Animation/Legacy/AnimationManager.h"

#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Animator/AnimatorBindingRecords.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/ClipConstantBuild.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/AnimationStateMachineMixerPlayable.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/Tests/AnimationTestScripts.h"
#include "Modules/Animation/Tests/AnimatorBatchTestSupport.h"
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/Animation/kinetra/StateMachine.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace AnimatorBatchTests
{
using AnimationTests::Record;

// One step is a thirtieth of a second, so thirty steps cover the one-second loop of the lamp clip
// and the tests can state expected times as a frame count times this value.
constexpr float kFrame = 1.0f / 30.0f;

// Gives each test its own playable graph, made in SetUp and destroyed in TearDown. The helpers
// build small hierarchies on the base fixture. Tests step the graph with Evaluate, call Update on
// one animator, or hand a list of outputs straight to UpdateAnimators, then read the transforms
// back.
class AnimatorUpdateTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AnimatorUpdateTest() : ScriptAPIFixture({"QuarnEngine.AnimationModule.dll", "AnimationTests.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // The record and the handler are static and outlive a test, so they are cleared here;
        // otherwise events or a handler left by an earlier test would show up in this one.
        Record::s_Events.clear();
        Record::s_OnAnimatorMove = nullptr;
        m_Graph = ResolvePlayableGraph(CreatePlayableGraph("Batch"));
    }
    void TearDown() override
    {
        // The handler is dropped before the graph and the objects go, so nothing that runs during
        // teardown can enter it and reach an animator of the finished test.
        Record::s_OnAnimatorMove = nullptr;
        DestroyPlayableGraph(m_Graph->GetHandle());
        ScriptAPIFixture::TearDown();
        // The director may not exist. When it does, its queued commands are run after the graph is
        // destroyed, so none is left waiting for the next test.
        if (DirectorManager* director = GetDirectorManagerIfExists())
            director->ProcessCommands();
    }
    // Hands the object to the fixture's Keep and returns it as a reference, which lets a test
    // create, register and use an asset in one expression.
    template <class T> T& Kept(T* object)
    {
        Keep(object);
        return *object;
    }
    // "Hero" (the animator) with the child "Lamp".
    ::Animator& MakeHero(const char* name = "Hero", Transform* parent = nullptr)
    {
        GameObject& hero = MakeGameObject(name, parent);
        // The child is made before the animator component is added, so the hierarchy is complete
        // from the animator's start. It is also the first child, which Lamp() relies on.
        MakeGameObject("Lamp", hero.QueryTransform());
        return *static_cast<::Animator*>(AddComponent(hero, ::Animator::GetTypeStatic()));
    }
    // A hero whose controller's one state plays the looping lamp swing, updated once at 0.
    ::Animator& MakeSwingingHero(const char* name)
    {
        AnimatorController& controller = Kept(Object::Produce<AnimatorController>());
        AnimatorStateSettings swing;
        swing.clip = &Kept(MakeLampClip());
        controller.AddState(controller.AddLayer("Base"), "Swing", swing);
        ::Animator& hero = MakeHero(name);
        hero.SetRuntimeAnimatorController(&controller);
        // An update of zero length runs the animator once without advancing the state, so callers
        // start from an animator that has already been through an update at time 0.
        hero.Update(0.0f);
        return hero;
    }
    // Finds the lamp by position and not by name: it is right only while the lamp is the first
    // child. A test that adds a second lamp has to pick the child itself.
    static Transform& Lamp(::Animator& animator) { return animator.GetGameObject().QueryTransform()->GetChild(0); }
    static Transform& Root(::Animator& animator) { return *animator.GetGameObject().QueryTransform(); }

    PlayableGraph* m_Graph = nullptr;
};

// Checks the lamp against the curves sampled directly, independent of the animator's own
// evaluation. The text passed as the last argument is added to a failure to tell which step it
// belongs to.
void ExpectLampAt(::Animator& animator, double playableTime, const char* when)
{
    // The playable's time keeps growing while the clip loops over one second, so whole loops are
    // taken off first: 1.5 becomes 0.5. The remainder is taken in double, before narrowing to
    // float.
    const float t = static_cast<float>(std::fmod(playableTime, 1.0));
    const Vector3f position = LampPositionCurve().Evaluate(t);
    // Interpolating quaternion keys component by component does not keep unit length, so the
    // sample is normalized before it is compared with a transform's rotation.
    const Quaternionf rotation = Normalize(LampRotationCurve().Evaluate(t));
    Transform& lamp = animator.GetGameObject().QueryTransform()->GetChild(0);
    const Vector3f local = lamp.GetLocalPosition();
    Quaternionf turn = lamp.GetLocalRotation();
    // A quaternion and its negation are the same rotation. The sign is matched to the expected
    // value first, or the comparison by component could fail on an equal rotation.
    if (Dot(turn, rotation) < 0.0f)
        turn = turn * -1.0f;
    EXPECT_NEAR(local.y, position.y, 1e-5f) << when;
    EXPECT_NEAR(local.x, 0.0f, 1e-5f) << when;
    EXPECT_NEAR(turn.z, rotation.z, 1e-5f) << when;
    EXPECT_NEAR(turn.w, rotation.w, 1e-5f) << when;
}

// Root motion is on although the clip has no root curve, so a root written with a default pose
// would show at once. The 45 frames last 1.5 seconds, so frames 31 to 45 also cover the wrap into
// the second loop.
TEST_F(AnimatorUpdateTest, EachSteppedFrameMovesTheChildToTheClipsCurvesAndLeavesTheAnimatorsTransform)
{
    ::Animator& hero = MakeHero();
    hero.SetApplyRootMotion(true);
    // A position away from the origin on each axis makes a stray write of zero visible.
    Root(hero).SetPosition(Vector3f(4, 5, 6));
    AnimationClip& clip = Kept(MakeLampClip());
    const PlayedClip played = PlayOn(*m_Graph, hero, clip);
    for (int frame = 1; frame <= 45; ++frame) // past the loop's end
    {
        m_Graph->Evaluate(kFrame);
        ExpectLampAt(hero, played.playable->GetTime(), ("frame " + std::to_string(frame)).c_str());
        EXPECT_EQ(Root(hero).GetPosition(), Vector3f(4, 5, 6)) << "the clip does not animate the root";
    }
    EXPECT_TRUE(hero.IsInitialized());
}

// The bindings resolved for the write-back follow what they were resolved from: after each change the
// lamp the animator now binds is where the clip's curves put it at the state's time, and a lamp it no
// longer binds is left where it was.
TEST_F(AnimatorUpdateTest, TheWriteBackFollowsAControllerSwappedATargetReplacedOrRenamedAndRebound)
{
    enum class Change
    {
        kNone,
        kControllerSwapped,
        kLampRenamedAndReplaced,
        kLampDestroyedAndReplaced,
    };
    struct Case
    {
        const char* name;
        Change change;
    };
    const Case cases[] = {
        {"nothing changed", Change::kNone},
        {"the controller swapped for another of the same clip", Change::kControllerSwapped},
        {"the lamp renamed and a new lamp of its name rebound", Change::kLampRenamedAndReplaced},
        {"the lamp destroyed and a new lamp of its name rebound", Change::kLampDestroyedAndReplaced},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::Animator& hero = MakeSwingingHero("Hero");
        // Moves into the clip before the change, so the animator has already written through the
        // bindings that the change is about to make stale.
        hero.Update(0.25f);
        // In the case that destroys the lamp this reference dangles after the switch, so later
        // lines read it only in the case that renames it.
        Transform& old = Lamp(hero);
        switch (c.change)
        {
            case Change::kNone:
                break;
            case Change::kControllerSwapped:
            {
                AnimatorController& controller = Kept(Object::Produce<AnimatorController>());
                AnimatorStateSettings swing;
                swing.clip = &Kept(MakeLampClip());
                controller.AddState(controller.AddLayer("Base"), "Swing", swing);
                // This case calls no Rebind, unlike the two below: setting the controller alone
                // has to bring the bindings up to date.
                hero.SetRuntimeAnimatorController(&controller);
                break;
            }
            case Change::kLampRenamedAndReplaced:
                // Clips address the lamp by the path "Lamp", so renaming unbinds this object while
                // it stays in the hierarchy as the first child. The new lamp is appended behind
                // it.
                old.GetGameObject().SetName("Unlit");
                MakeGameObject("Lamp", &Root(hero));
                hero.Rebind(false);
                break;
            case Change::kLampDestroyedAndReplaced:
                // The old child leaves the hierarchy here, so the new lamp is again the only
                // child, and the last-child lookup below finds it in this case as well.
                DestroyObjectHighLevel(&old.GetGameObject());
                MakeGameObject("Lamp", &Root(hero));
                hero.Rebind(false);
                break;
        }
        // Taken after the change and before the next updates, so a later difference can only come
        // from a write to the unbound lamp. The other cases never use the value.
        const Vector3f oldPosition = c.change == Change::kLampRenamedAndReplaced ? old.GetLocalPosition() : Vector3f();
        // Two updates check the first write after the change as well as the use of the new
        // bindings in a following one.
        hero.Update(0.1f);
        hero.Update(0.3f);
        AnimatorStateInfo info{};
        // The expected pose is taken from the time the state reports. The check therefore holds
        // whether or not a swap or rebind restarted the state.
        ASSERT_TRUE(hero.GetAnimatorStateInfo(0, AnimatorStateInfoIndex::Current, info));
        // The lamp now bound is the last child (the first when nothing was added).
        Transform& lamp = Root(hero).GetChild(Root(hero).GetChildrenCount() - 1);
        ASSERT_EQ(std::string(lamp.GetGameObject().GetName()), "Lamp");
        // The normalized time counts loops, so its fraction is the place in the current one. The
        // clip is one second long, which makes that fraction the curve time in seconds too.
        const float t = std::fmod(info.normalizedTime, 1.0f);
        EXPECT_NEAR(lamp.GetLocalPosition().y, LampPositionCurve().Evaluate(t).y, 1e-5f);
        // Absolute values ignore the sign that two equal rotations may differ in.
        EXPECT_NEAR(std::fabs(lamp.GetLocalRotation().z), std::fabs(Normalize(LampRotationCurve().Evaluate(t)).z), 1e-5f);
        if (c.change == Change::kLampRenamedAndReplaced)
            EXPECT_EQ(old.GetLocalPosition(), oldPosition) << "a lamp no longer bound is not written";
        // Each case builds a hero of the same name, so this one is removed with its children
        // before the next begins.
        DestroyObjectHighLevel(&hero.GetGameObject());
    }
}

// Twenty frames of a walk at one unit per second cover about 0.667. With root motion the hero goes
// from 5 to about 5.667; without it the root takes the clip's value and ends near 0.667.
TEST_F(AnimatorUpdateTest, RootMotionMovesTheGameObjectByEachFramesDeltaOnlyWhenApplied)
{
    for (bool apply : {true, false})
    {
        SCOPED_TRACE(apply ? "applied" : "not applied");
        ::Animator& hero = MakeHero(apply ? "Walker" : "Stander");
        hero.SetApplyRootMotion(apply);
        // Starting at 5 separates the two outcomes: adding deltas keeps the offset, while writing
        // the clip's own value loses it.
        Root(hero).SetPosition(Vector3f(5, 0, 0));
        AnimationClip& clip = Kept(MakeWalkClip(1.0f, 10.0f));
        const PlayedClip played = PlayOn(*m_Graph, hero, clip);
        float expectedX = 5.0f;
        for (int frame = 1; frame <= 20; ++frame)
        {
            m_Graph->Evaluate(kFrame);
            // The delta is reported in both cases, applied or not: one unit per second over a
            // thirtieth of a second is about 0.0333.
            EXPECT_NEAR(hero.GetDeltaPosition().x, kFrame, 1e-5f) << "frame " << frame;
            // Sums the reported deltas and not the ideal ones, so the position is held to what the
            // animator itself said it moved.
            expectedX += hero.GetDeltaPosition().x;
            // Without root motion the root takes the clip's own value: it does not travel from 5.
            const float x = apply ? expectedX : static_cast<float>(played.playable->GetTime());
            EXPECT_NEAR(Root(hero).GetPosition().x, x, 1e-4f) << "frame " << frame;
        }
        // Both cases share the fixture's graph. Without the target cleared, the second case's
        // Evaluate calls would go on driving the first hero.
        played.output->SetTarget(nullptr);
    }
}

// A graph found to move no root skips the motion's evaluation; a walking clip joining it, alone or
// under a mixer of its own, must bring the motion back from the frame it joins.
TEST_F(AnimatorUpdateTest, AGraphThatMovedNoRootGivesTheMotionOfAWalkingClipFromTheFrameItJoins)
{
    // In the nested case the walking clip is already connected to a mixer when that mixer joins,
    // so the graph has to notice motion that arrives deeper than the input being connected.
    for (bool nested : {false, true})
    {
        SCOPED_TRACE(nested ? "under a mixer of its own" : "alone");
        ::Animator& hero = MakeHero(nested ? "Nested" : "Joiner");
        AnimationClip& lamp = Kept(MakeLampClip());
        AnimationClip& walk = Kept(MakeWalkClip(1.0f, 10.0f));
        AnimationMixerPlayable* mixer = AnimationMixerPlayable::Create(*m_Graph);
        // The second input stays empty for the first three frames, so the graph is evaluated with
        // no root motion anywhere in it before the walk arrives.
        mixer->SetInputCount(2);
        ASSERT_TRUE(m_Graph->Connect(AnimationClipPlayable::Create(*m_Graph, &lamp), 0, mixer, 0));
        mixer->SetInputWeight(0, 1.0f);
        AnimationPlayableOutput* output = AnimationPlayableOutput::Create(*m_Graph);
        output->SetSourcePlayable(mixer);
        output->SetTarget(&hero);
        for (int frame = 1; frame <= 3; ++frame)
        {
            m_Graph->Evaluate(kFrame);
            // Exact equality: a graph that moves no root must give a zero delta and not merely a
            // small one.
            EXPECT_EQ(hero.GetDeltaPosition(), Vector3f(0, 0, 0)) << "frame " << frame;
        }
        Playable* joining = AnimationClipPlayable::Create(*m_Graph, &walk);
        if (nested)
        {
            AnimationMixerPlayable* inner = AnimationMixerPlayable::Create(*m_Graph);
            inner->SetInputCount(1);
            ASSERT_TRUE(m_Graph->Connect(joining, 0, inner, 0));
            inner->SetInputWeight(0, 1.0f);
            joining = inner;
        }
        ASSERT_TRUE(m_Graph->Connect(joining, 0, mixer, 1));
        // The weights swap completely, so the expected delta is the full step of the walk, about
        // 0.0333, with no share of the lamp clip in it.
        mixer->SetInputWeight(0, 0.0f);
        mixer->SetInputWeight(1, 1.0f);
        for (int frame = 1; frame <= 3; ++frame)
        {
            m_Graph->Evaluate(kFrame);
            // The first of these frames matters most: a motion that came back one frame late would
            // give a delta of zero there.
            EXPECT_NEAR(hero.GetDeltaPosition().x, kFrame, 1e-5f) << "frame " << frame << " after the walk joined";
        }
        // Detaches this case's hero, because the graph and its output live on into the next case.
        output->SetTarget(nullptr);
    }
}

TEST_F(AnimatorUpdateTest, AnOnAnimatorMoveHandlerGetsTheDeltaAndReplacesTheWrite)
{
    ::Animator& hero = MakeHero();
    hero.SetApplyRootMotion(true);
    // The script component sits on the animator's own game object, and its presence is what hands
    // the root's movement to the handler.
    ASSERT_NE(AddComponent(hero.GetGameObject(), ::MonoBehaviour::GetTypeStatic(),
                           ScriptRuntime::ClassOf<AnimationTests::MoveTaker>()),
              nullptr);
    AnimationClip& clip = Kept(MakeWalkClip(1.0f, 10.0f));
    PlayOn(*m_Graph, hero, clip);
    // The handler captures nothing, so what it uses has to be static. Both are set again below
    // because they keep their values between runs of the test.
    static ::Animator* s_Hero = nullptr;
    static std::vector<float> s_Deltas;
    s_Hero = &hero;
    s_Deltas.clear();
    Record::s_OnAnimatorMove = []
    {
        s_Deltas.push_back(s_Hero->GetDeltaPosition().x);
        Transform& root = *s_Hero->GetGameObject().QueryTransform();
        // The clip moves along x, but the handler moves along y and twice as far. The two writers
        // thus cannot be mistaken for each other: three frames give y = 3 * 2 / 30 = 0.2, while x
        // has to stay 0.
        root.SetPosition(root.GetPosition() + Vector3f(0, 2.0f * s_Hero->GetDeltaPosition().x, 0));
    };
    for (int frame = 0; frame < 3; ++frame)
        m_Graph->Evaluate(kFrame);
    // One call for each evaluated frame. The delta is read inside the handler, so it must be ready
    // before the call is made.
    ASSERT_EQ(s_Deltas.size(), 3u);
    for (float delta : s_Deltas)
        EXPECT_NEAR(delta, kFrame, 1e-5f);
    EXPECT_NEAR(Root(hero).GetPosition().y, 6.0f * kFrame, 1e-4f) << "the handler's write stands";
    EXPECT_NEAR(Root(hero).GetPosition().x, 0.0f, 1e-6f) << "the animator writes no root of its own";
}

// The batch looks an animator up again only when some object went since it last found it live: a
// handler that destroys its own animator, or one later in the batch, must still be seen by every
// record (a stale record would write through a freed animator).
TEST_F(AnimatorUpdateTest, AHandlerThatDestroysAnAnimatorMakesTheRestOfTheBatchSkipIt)
{
    struct Case
    {
        const char* name;
        bool destroysItself; // else the animator after it in the batch
    };
    const Case cases[] = {
        {"the handler destroys its own animator", true},
        {"the handler destroys the next animator of the batch", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case has a graph of its own, so the outputs left over from a destroyed animator do
        // not reach the next case.
        PlayableGraph& graph = *ResolvePlayableGraph(CreatePlayableGraph("Doom"));
        ::Animator& handler = MakeHero("Handler");
        ::Animator& next = MakeHero("Next");
        // Only the first animator gets root motion and the script component, so the handler runs
        // while the batch still has the second animator ahead of it.
        handler.SetApplyRootMotion(true);
        ASSERT_NE(AddComponent(handler.GetGameObject(), ::MonoBehaviour::GetTypeStatic(),
                               ScriptRuntime::ClassOf<AnimationTests::MoveTaker>()),
                  nullptr);
        AnimationClip& lamp = Kept(MakeLampClip());
        const PlayedClip handlerPlayed = PlayOn(graph, handler, lamp);
        const PlayedClip nextPlayed = PlayOn(graph, next, lamp);
        ::Animator& doomed = c.destroysItself ? handler : next;
        ::Animator& survivor = c.destroysItself ? next : handler;
        const PlayedClip& survivorPlayed = c.destroysItself ? nextPlayed : handlerPlayed;
        static ::Animator* s_Doomed = nullptr;
        s_Doomed = &doomed;
        // The reference dangles once the handler has run, so the id is remembered and looked up in
        // place of the object.
        const int32_t doomedID = doomed.GetInstanceID();
        Record::s_OnAnimatorMove = []
        {
            // The pointer is cleared after the first call. In the second case the handler's
            // animator survives and calls again in the next frame, which would otherwise destroy
            // the same object twice.
            if (s_Doomed != nullptr)
                DestroyObjectHighLevel(s_Doomed);
            s_Doomed = nullptr;
        };
        // The animator is destroyed in the middle of this call, while the batch still holds
        // records made from both outputs.
        graph.Evaluate(kFrame);
        EXPECT_EQ(FindLiveObject(doomedID), nullptr);
        ExpectLampAt(survivor, survivorPlayed.playable->GetTime(), "the animator left in the batch");
        // The destroyed animator's output is still in the graph, so a batch built afresh must cope
        // with it as well as the batch that was running.
        graph.Evaluate(kFrame);
        ExpectLampAt(survivor, survivorPlayed.playable->GetTime(), "the next frame");
        Record::s_OnAnimatorMove = nullptr;
        DestroyPlayableGraph(graph.GetHandle());
        // Only the survivor's object is removed here. In the second case the survivor is the
        // handler, so its script component goes with it.
        DestroyObjectHighLevel(&survivor.GetGameObject());
    }
}

TEST_F(AnimatorUpdateTest, AnEmptyListDoesNothingAndADisabledAnimatorWaitsForAnExplicitUpdate)
{
    // A count of zero with a null list must return without reading the list.
    UpdateAnimators(nullptr, 0, true, true, false);
    ::Animator& hero = MakeHero();
    AnimationClip& clip = Kept(MakeLampClip());
    const PlayedClip played = PlayOn(*m_Graph, hero, clip);
    m_Graph->Evaluate(0.25f);
    ExpectLampAt(hero, 0.25, "enabled");
    hero.SetEnabled(false);
    // The graph's time runs on to 0.5 although the animator is disabled. The lamp stays at the
    // pose of 0.25, since only the write is skipped.
    m_Graph->Evaluate(0.25f);
    ExpectLampAt(hero, 0.25, "the batches skip a disabled animator");
    // A zero delta adds no time, so the lamp jumps straight from the pose at 0.25 to the one at
    // the playable's current time.
    hero.Update(0.0f);
    ExpectLampAt(hero, played.playable->GetTime(), "Animator.Update updates it");
    // Names the time outright: 0.5 shows that the clip kept playing while the animator was
    // disabled, which the check against the playable's own time would not.
    EXPECT_NEAR(Lamp(hero).GetLocalPosition().y, LampPositionCurve().Evaluate(0.5f).y, 1e-5f);
}

TEST_F(AnimatorUpdateTest, CullingTransformWritesWithNothingVisibleStillFiresEventsAndMovesTheRoot)
{
    ::Animator& hero = MakeHero();
    hero.SetApplyRootMotion(true);
    ASSERT_NE(AddComponent(hero.GetGameObject(), ::MonoBehaviour::GetTypeStatic(),
                           ScriptRuntime::ClassOf<AnimationTests::EventReceiver>()),
              nullptr);
    hero.SetCullingMode(AnimatorCulling::kCullTransformWrites);
    // The culling mode acts only on an animator that nothing sees, so a visible hero would make
    // the rest of the test meaningless.
    ASSERT_FALSE(hero.IsVisible()) << "no renderer to see";
    AnimationClip& walk = Kept(MakeWalkClip(1.0f, 1.0f));
    // Six frames last 0.2 seconds, so the event at 0.1 is passed exactly once.
    walk.AddEvent("OnCue", "step", 0.1f);
    AnimationClip& lamp = Kept(MakeLampClip());
    PlayOn(*m_Graph, hero, walk);
    // A second output on the same animator gives it a lamp pose that could be written. Without it,
    // an untouched lamp would prove nothing.
    PlayOn(*m_Graph, hero, lamp);
    for (int frame = 0; frame < 6; ++frame)
        m_Graph->Evaluate(kFrame);
    EXPECT_EQ(Record::s_Events, std::vector<std::string>{"cue:step"});
    EXPECT_NEAR(Root(hero).GetPosition().x, 6.0f * kFrame, 1e-4f) << "root motion applies";
    EXPECT_EQ(Lamp(hero).GetLocalPosition(), Vector3f(0, 0, 0)) << "no pose is written";
}

// The prepare pass shows by its OnAnimatorMove call.
TEST_F(AnimatorUpdateTest, CullingTheWholeUpdateSkipsTheAnimatorUnlessItsPendingUpdateFlagIsSet)
{
    ::Animator& hero = MakeHero();
    hero.SetCullingMode(AnimatorCulling::kCullWholeUpdate);
    ASSERT_FALSE(hero.IsVisible());
    ASSERT_NE(AddComponent(hero.GetGameObject(), ::MonoBehaviour::GetTypeStatic(),
                           ScriptRuntime::ClassOf<AnimationTests::MoveTaker>()),
              nullptr);
    AnimationClip& walk = Kept(MakeWalkClip(1.0f, 10.0f));
    PlayOn(*m_Graph, hero, walk);
    m_Graph->Evaluate(kFrame);
    EXPECT_EQ(Record::s_Events, std::vector<std::string>{"move"}) << "a new animator's update is pending";
    // Running the update uses the flag up. If it stayed set, the animator would never be culled
    // and the next frame would record a second call.
    EXPECT_FALSE(hero.GetAvatarData()->memory->m_Pending);
    m_Graph->Evaluate(kFrame);
    EXPECT_EQ(Record::s_Events.size(), 1u) << "skipped once the pending update ran";
    // Set by hand to stand for a change that needs one more update. The animator is still
    // invisible, so the flag alone must let the update through.
    hero.GetAvatarData()->memory->m_Pending = true;
    m_Graph->Evaluate(kFrame);
    EXPECT_EQ(Record::s_Events.size(), 2u) << "the pending update runs the prepare pass";
    EXPECT_FALSE(hero.GetAvatarData()->memory->m_Pending);
}

// The animator's own output plays "y = 1", another output "y = 3" at weight 0.5: with the own one
// first the blend gives 2 (the other way round it would give 1).
TEST_F(AnimatorUpdateTest, TwoOutputsOnOneAnimatorMakeOneRecordWithTheAnimatorsOwnOutputFirst)
{
    // Two keys of the same value at 0 and 1 hold the lamp at one height, so the blended result
    // does not depend on the time. The clip is built before it is handed out.
    auto constant = [&](float y) -> AnimationClip&
    {
        AnimationClip& clip = Kept(Object::Produce<AnimationClip>());
        AnimationCurveTpl<Vector3f> curve(kMemTest);
        curve.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, y, 0)));
        curve.m_Curve.push_back(KeyframeTpl<Vector3f>(1.0f, Vector3f(0, y, 0)));
        clip.AddPositionCurve(curve, "Lamp");
        EnsureClipBuilt(clip);
        return clip;
    };
    // The own output's source is the controller playable, whose one state plays "y = 1".
    AnimatorController& controller = Kept(Object::Produce<AnimatorController>());
    AnimatorStateSettings idle;
    idle.clip = &constant(1.0f);
    controller.AddState(controller.AddLayer("Base"), "Idle", idle);
    ::Animator& hero = MakeHero();
    hero.SetRuntimeAnimatorController(&controller);
    AnimationPlayableOutput& ownOutput =
        *static_cast<AnimationPlayableOutput*>(ResolvePlayableOutput(hero.GetOutputHandle()));
    ASSERT_NE(hero.GetControllerPlayable(), nullptr);
    const PlayedClip other = PlayOn(*m_Graph, hero, constant(3.0f), 0.5f);
    // The controller's output and the one from PlayOn must both be bound, or there would be
    // nothing to fold into one record.
    ASSERT_EQ(hero.GetBoundOutputs().size(), 2u);
    hero.Update(0.0f);
    // The animator's own output is deliberately listed second, so the expected result appears only
    // if the update itself moves it to the front.
    AnimationPlayableOutput* outputs[] = {other.output, &ownOutput};
    UpdateAnimators(outputs, 2, true, true, false);
    // The own output writes 1, then the other is blended over it at half weight: 1 * 0.5 + 3 * 0.5
    // = 2. In list order the own output would come last and cover the 3 completely.
    EXPECT_NEAR(Lamp(hero).GetLocalPosition().y, 2.0f, 1e-5f);
}

// "Rig" and its child "Arm" both animate the arm's "Lamp" (paths "Arm/Lamp" and "Lamp"): the
// animator later in the list writes last, however many workers run the group.
TEST_F(AnimatorUpdateTest, AnimatorsOfOneHierarchyAreWrittenByOneJobInListOrder)
{
    ::Animator& rig = MakeHero("Rig");
    GameObject& arm = MakeGameObject("Arm", &Root(rig));
    // MakeHero already gave the rig a "Lamp" of its own. This is a different one below the arm,
    // which the rig's clip reaches as "Arm/Lamp" and the arm's as "Lamp".
    Transform& lamp = *MakeGameObject("Lamp", arm.QueryTransform()).QueryTransform();
    ::Animator& armAnimator = *static_cast<::Animator*>(AddComponent(arm, ::Animator::GetTypeStatic()));
    auto lampAt = [&](float y, const char* path) -> AnimationClip&
    {
        AnimationClip& clip = Kept(Object::Produce<AnimationClip>());
        AnimationCurveTpl<Vector3f> curve(kMemTest);
        curve.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, y, 0)));
        curve.m_Curve.push_back(KeyframeTpl<Vector3f>(1.0f, Vector3f(0, y, 0)));
        clip.AddPositionCurve(curve, path);
        EnsureClipBuilt(clip);
        return clip;
    };
    const PlayedClip fromRig = PlayOn(*m_Graph, rig, lampAt(1.0f, "Arm/Lamp"));
    const PlayedClip fromArm = PlayOn(*m_Graph, armAnimator, lampAt(3.0f, "Lamp"));
    // The order of writes matters only while both animators write the same transform hierarchy, so
    // this is checked before the rounds start.
    ASSERT_EQ(Root(rig).GetTransformAccess().hierarchy, lamp.GetTransformAccess().hierarchy);
    // Several workers are needed for the point of the test: with none to share the work, list
    // order would follow by itself.
    CreateJobQueue("AnimatorUpdate", "Worker", 7);
    // Two jobs writing the same transform could still land in the right order by chance, so both
    // orders are repeated many times.
    for (int round = 0; round < 20; ++round)
    {
        AnimationPlayableOutput* rigFirst[] = {fromRig.output, fromArm.output};
        UpdateAnimators(rigFirst, 2, true, true, false);
        // The last animator in the list wins outright: the arm's 3 here and the rig's 1 below.
        // Exact equality rules out a mixture of the two.
        EXPECT_EQ(lamp.GetLocalPosition().y, 3.0f) << "round " << round;
        AnimationPlayableOutput* armFirst[] = {fromArm.output, fromRig.output};
        UpdateAnimators(armFirst, 2, true, true, false);
        EXPECT_EQ(lamp.GetLocalPosition().y, 1.0f) << "round " << round;
    }
    DestroyJobQueue();
}

TEST_F(AnimatorUpdateTest, JobPhasesSplitByTheSquareRootOfTheRecordCount)
{
    struct Case
    {
        size_t records;
        uint32_t minimum;
        size_t mostRanges;
    };
    // The minimum is the whole part of the square root plus one, and the last column is the record
    // count divided by it, rounded up. For 8 records that is 2 + 1 = 3 and 8 / 3, so 3 ranges; for
    // 100 it is 11 and 10 ranges. The pairs 3 and 4, and 8 and 9, sit on either side of a square.
    const Case cases[] = {{1, 2, 1}, {3, 2, 2}, {4, 3, 2}, {8, 3, 3}, {9, 4, 3}, {100, 11, 10}};
    CreateJobQueue("AnimatorUpdate", "Worker", 7);
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetAnimatorJobMinimumBlockLength(c.records), c.minimum) << c.records << " records";
        BlockRange ranges[kMaxBlockRanges];
        // Only an upper limit is checked, because the number of workers may lead to fewer and
        // longer ranges.
        EXPECT_LE(SplitIntoBlockRangesForWorkers(ranges, c.records, c.minimum), c.mostRanges) << c.records;
    }
    DestroyJobQueue();
}

TEST_F(AnimatorUpdateTest, AnAnimatorTimedByPhysicsUpdatesOncePerFixedStep)
{
    ::Animator& hero = MakeHero();
    hero.SetUpdateMode(AnimatorUpdateTiming::kAnimatePhysics);
    AnimationClip& clip = Kept(MakeLampClip());
    const PlayedClip played = PlayOn(*m_Graph, hero, clip);
    dynamic_array<PlayableStageCallbackRequest> requests(kMemTest);
    // Asks the output directly which phases it wants. The update mode was set before the clip was
    // played, and it must give the two fixed-step phases and no others.
    played.output->AddStageCallbacks(requests);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].m_Phase, DirectorPhase::kFixedUpdate);
    EXPECT_EQ(requests[1].m_Phase, DirectorPhase::kFixedUpdatePostPhysics);

    DirectorManager& director = GetDirectorManager();
    m_Graph->SetTimeUpdateMode(kDirectorUpdateGameTime);
    m_Graph->SetUpdatePhase(static_cast<int32_t>(DirectorPhase::kFixedUpdate));
    m_Graph->Play();
    // Play takes hold through the director's command queue, so the queue is run before the first
    // phase.
    director.ProcessCommands();
    DirectorFrameTimes times;
    // The frame's delta differs from the fixed one on purpose: a graph that took the wrong one
    // would stand at 0.05 after the first step and not at 0.02.
    times.m_ScaledDelta = 0.05f;
    times.m_UnscaledDelta = 0.05f;
    times.m_FixedDelta = 0.02f;
    director.SampleTime(times);
    for (int step = 1; step <= 3; ++step)
    {
        // The fixed clock is sampled before each step, while the frame's clock was sampled once
        // above. Three steps bring the playable to 0.06.
        director.FixedSampleTime(times);
        director.RunPhase(DirectorPhase::kFixedUpdate);
        director.RunPhase(DirectorPhase::kFixedUpdatePostPhysics);
        EXPECT_NEAR(played.playable->GetTime(), 0.02 * step, 1e-6) << "step " << step;
        ExpectLampAt(hero, played.playable->GetTime(), "after a fixed step");
    }
    const Vector3f before = Lamp(hero).GetLocalPosition();
    // Runs the phases of an ordinary frame as well. An animator timed by physics must not be
    // written a second time by them.
    director.RunPhase(DirectorPhase::kUpdateAnimationBegin);
    director.RunPhase(DirectorPhase::kUpdateAnimationEnd);
    EXPECT_EQ(Lamp(hero).GetLocalPosition(), before) << "the frame's animation stages leave it";
    // Stopping goes through the same queue, so it is run once more to let the director drop the
    // graph before the fixture destroys it.
    m_Graph->Stop();
    director.ProcessCommands();
}
} // namespace AnimatorBatchTests

namespace AnimatorBatchTests
{
// Adds what firing events into scripts needs: a delayed-call manager for functions that are
// coroutines, a receiver component whose entries carry a label, and a count of matching log
// messages.
class AnimationEventTest : public AnimatorUpdateTest
{
protected:
    // Coroutines wait in the delayed-call manager.
    void SetUp() override
    {
        AnimatorUpdateTest::SetUp();
        m_Delayed = Object::Produce<DelayedCallManager>();
        m_Delayed->Reset();
        SetManagerInContext(kDelayedCallManagerSlot, m_Delayed);
        m_Delayed->AwakeFromLoad(AwakeFromLoadMode::Default);
    }
    void TearDown() override
    {
        // The base goes first, so that objects and scripts are torn down while the delayed-call
        // manager still exists. The slot is then emptied before the manager is destroyed, and
        // never points at a freed object.
        AnimatorUpdateTest::TearDown();
        SetManagerInContext(kDelayedCallManagerSlot, nullptr);
        DestroySingleObject(m_Delayed);
    }
    // A receiver labelled for the record, on the animator's game object.
    MonoBehaviour& AddReceiver(::Animator& animator, const char* label)
    {
        auto* behaviour =
            static_cast<::MonoBehaviour*>(AddComponent(animator.GetGameObject(), ::MonoBehaviour::GetTypeStatic(),
                                                       ScriptRuntime::ClassOf<AnimationTests::TypedReceiver>()));
        EXPECT_NE(behaviour, nullptr);
        // The label is written into the script instance and leads each recorded entry, as in
        // "R:plain", so a test with several receivers can tell who was called.
        static_cast<AnimationTests::TypedReceiver*>(behaviour->GetInstance())->m_Label =
            System::String::FromUtf8(label);
        return *behaviour;
    }
    // Counts log entries that contain the text. An entry counts once, however often the text
    // occurs in it.
    int Logged(const char* text) const
    {
        int count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            count += entry.message.find(text) != core::string::npos;
        return count;
    }
    DelayedCallManager* m_Delayed = nullptr;
};

TEST_F(AnimationEventTest, ALoopingClipFiresEachEventOncePerLoopAndAnEventAtTheStartWhenTheWeightRises)
{
    ::Animator& hero = MakeHero();
    AddReceiver(hero, "R");
    AnimationClip& clip = Kept(MakeLampClip());
    clip.AddEvent("OnText", "start", 0.0f);
    clip.AddEvent("OnText", "half", 0.5f);
    PlayOn(*m_Graph, hero, clip);
    std::vector<size_t> firedAfter;
    // The start is passed at 0, 1 and 2 seconds and the half at 0.5 and 1.5, which makes the five
    // events expected below.
    for (int frame = 1; frame <= 70; ++frame) // 2.33 s
    {
        m_Graph->Evaluate(kFrame);
        // Keeps the running total after each frame, so index n belongs to frame n + 1.
        firedAfter.push_back(Record::s_Events.size());
    }
    EXPECT_EQ(firedAfter[0], 1u) << "the start's event fires in the frame the weight rises from 0";
    // Index 13 is frame 14, at 0.467 seconds, and index 15 is frame 16, at 0.533. Frame 15 falls
    // exactly on the event at 0.5, where rounding decides, so it is left unchecked.
    EXPECT_EQ(firedAfter[13], 1u);
    EXPECT_EQ(firedAfter[15], 2u) << "half way through the first loop";
    EXPECT_EQ(Record::s_Events,
              (std::vector<std::string>{"R:text start", "R:text half", "R:text start", "R:text half", "R:text start"}));
}

TEST_F(AnimationEventTest, AFunctionGetsTheEventFieldItsParameterAsksForOrTheSignatureIsReported)
{
    ::Animator& hero = MakeHero();
    AddReceiver(hero, "R");
    AnimationClip& other = Kept(MakeLampClip());
    struct Case
    {
        const char* function;
        bool objectReference;
        const char* recorded; // null: the error, nothing called
    };
    // Each event carries a text, a 7 and a 0.25, and the function's parameter decides which of
    // them arrives. "OnTarget" appears twice: without an object it is called with null, while the
    // clip given as the object is reported and not passed on.
    const Case cases[] = {
        {"OnPlain", true, "R:plain"},         {"OnCount", false, "R:count 7"},   {"OnGait", false, "R:gait 7"},
        {"OnGain", false, "R:gain 0.250000"}, {"OnText", false, "R:text words"}, {"OnTarget", false, "R:target null"},
        {"OnTarget", true, nullptr},          {"OnPair", false, nullptr},        {"OnRoutine", false, "R:routine 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.function);
        // The record and the log are emptied for each case, since the checks below count entries
        // exactly.
        Record::s_Events.clear();
        m_Log.Clear();
        AnimationEvent event;
        event.functionName = c.function;
        event.data = "words";
        event.intParameter = 7;
        event.floatParameter = 0.25f;
        if (c.objectReference)
            event.objectReferenceParameter = &other;
        // True is expected for the reported cases too, so the result does not say that the
        // function ran. Only the record and the log tell those outcomes apart.
        EXPECT_TRUE(FireAnimationEvent(hero, event));
        if (c.recorded != nullptr)
        {
            EXPECT_EQ(Record::s_Events, std::vector<std::string>{c.recorded});
            EXPECT_EQ(Logged("Failed to call AnimationEvent"), 0);
        }
        else
        {
            EXPECT_TRUE(Record::s_Events.empty());
            EXPECT_EQ(
                Logged(
                    ("Failed to call AnimationEvent " + std::string(c.function) + " of class TypedReceiver.").c_str()),
                1);
        }
    }
}

TEST_F(AnimationEventTest, AFunctionTakingAnAnimationEventGetsItsFieldsAndWhereItCameFrom)
{
    ::Animator& hero = MakeHero();
    AddReceiver(hero, "R");
    AnimationClip& clip = Kept(MakeLampClip());
    AnimationEvent event;
    event.functionName = "OnEvent";
    event.data = "words";
    event.intParameter = 7;
    event.floatParameter = 0.25f;
    event.objectReferenceParameter = &clip;
    AnimatorStateInfo state{};
    state.nameHash = 42;
    const AnimatorClipInfo played{clip.GetInstanceID(), 0.5f};
    // Fired with a state and a clip info, the event arrives with source 2, the state's hash 42 and
    // the clip's id. The legacy call below gives source 1 and zero for both.
    EXPECT_TRUE(FireAnimationEvent(hero, event, &state, &played));
    const std::string fields = "R:event OnEvent words 7 0.250000 source ";
    const std::string clipID = std::to_string(clip.GetInstanceID());
    EXPECT_EQ(Record::s_Events, std::vector<std::string>{fields + "2 state 42 clip " + clipID + " object"});
    Record::s_Events.clear();
    // Stands in as the legacy state. Its address is what marks the event as coming from the legacy
    // side; the script sees 0 for the state and the clip.
    const int legacyState = 0;
    event.objectReferenceParameter = nullptr;
    EXPECT_TRUE(FireEvent(event, hero, &legacyState, nullptr, nullptr));
    EXPECT_EQ(Record::s_Events, std::vector<std::string>{fields + "1 state 0 clip 0 no object"});
    // The sender pointed at a local variable of the caller. The event outlives the call, so a
    // pointer kept in it would soon dangle.
    EXPECT_EQ(event.stateSender, nullptr) << "the senders hold only during the call";
}

TEST_F(AnimationEventTest, EveryScriptComponentWithTheFunctionIsCalledInOrderAndAnInactiveObjectCallsNone)
{
    ::Animator& hero = MakeHero();
    AddReceiver(hero, "A");
    // The second receiver is disabled but still has to be called, after the first, in the order in
    // which the components were added.
    AddReceiver(hero, "B").SetEnabled(false);
    AnimationEvent event;
    event.functionName = "OnPlain";
    EXPECT_TRUE(FireAnimationEvent(hero, event));
    EXPECT_EQ(Record::s_Events, (std::vector<std::string>{"A:plain", "B:plain"})) << "a disabled component too";
    Record::s_Events.clear();
    hero.GetGameObject().SetActive(false);
    // The result is false because no function was reached, unlike the case of a wrong signature,
    // where it is true.
    EXPECT_FALSE(FireAnimationEvent(hero, event));
    EXPECT_TRUE(Record::s_Events.empty());
}
} // namespace AnimatorBatchTests

namespace AnimatorBatchTests
{
// A legacy client that records its updates and may leave the list while it runs.
class Client final : public LegacyAnimationClient
{
public:
    // Keeps a reference to the caller's list and not a copy, so the list must outlive the client.
    explicit Client(std::vector<double>& times) : m_Times(times) {}
    void UpdateAnimation(double time) override
    {
        m_Times.push_back(time);
        // Removes the client while the manager is in the middle of walking its list. The time is
        // recorded first, so the update in which it leaves still counts.
        if (m_LeaveWhileUpdating)
            AnimationManager::Get()->Remove(*this);
    }
    bool m_LeaveWhileUpdating = false;

private:
    std::vector<double>& m_Times;
};

TEST(AnimationManagerTest, UpdatesTheNormalListWithTheGameTimeAndLetsAClientLeaveWhileItRuns)
{
    AnimationManager* manager = AnimationManager::Get();
    ASSERT_NE(manager, nullptr) << "made when the module starts";
    // This test uses no fixture, so it has to supply the time manager that the animation manager
    // reads the current time from.
    TimeManager* time = Object::Produce<TimeManager>(0, kMemBaseObject, ObjectCreationMode::Default);
    time->Reset();
    time->AwakeFromLoad(AwakeFromLoadMode::Default);
    SetManagerInContext(kTimeManagerSlot, time);
    std::vector<double> first, second, fixed;
    Client a(first), b(second), c(fixed);
    manager->Add(a, false);
    // Adding the same client again must change nothing. Listed twice, it would make the count 3.
    manager->Add(a, false);
    manager->Add(b, false);
    manager->Add(c, true);
    EXPECT_EQ(manager->GetCount(false), 2u) << "listed once";
    a.m_LeaveWhileUpdating = true;
    // The first client leaves during this pass. The one behind it must be neither skipped nor
    // called twice, which its count of two after both passes confirms.
    manager->Update();
    manager->Update();
    EXPECT_EQ(first.size(), 1u) << "it left during its first update";
    EXPECT_EQ(second.size(), 2u);
    EXPECT_TRUE(fixed.empty()) << "outside the fixed steps only the normal list runs";
    EXPECT_EQ(second[0], time->GetCurTime());
    // The clients are local and the manager outlives the test, so the remaining two are taken off
    // the lists before they go out of scope.
    manager->Remove(b);
    manager->Remove(c);
    EXPECT_EQ(manager->GetCount(false) + manager->GetCount(true), 0u);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroySingleObject(time);
}
} // namespace AnimatorBatchTests

namespace AnimatorBatchTests
{
TEST_F(AnimatorUpdateTest, ARecordedAnimatorIsFoundAgainFrameByFrameBySeeking)
{
    ::Animator& hero = MakeHero("Recorded");
    hero.SetApplyRootMotion(true);
    AnimationClip& clip = Kept(MakeWalkClip(1.0f, 10.0f));
    PlayOn(*m_Graph, hero, clip);
    // One step before recording starts, so the recording begins on an animator that is already
    // running and not on its first update.
    m_Graph->Evaluate(kFrame);
    hero.StartRecording(50);
    std::vector<Vector3f> positions;
    for (int frame = 0; frame < 50; ++frame)
    {
        m_Graph->Evaluate(kFrame);
        positions.push_back(Root(hero).GetPosition());
    }
    AvatarPlayback& playback = hero.GetAvatarPlayback();
    EXPECT_EQ(playback.GetStartIndex(), 0);
    EXPECT_EQ(playback.GetLastIndex(), 49);
    // The recording's clock starts at 0 with its first frame, so the fiftieth frame lies 49 steps
    // later, at about 1.633 seconds.
    EXPECT_NEAR(playback.GetLastFrameTime(), 49 * kFrame, 1e-4f);
    // If the animator had stood still, a seek that found the wrong frame would still match below.
    EXPECT_NE(positions.front().x, positions.back().x) << "the animator walked";
    // Backwards, then forwards from the middle: each frame's own time, and a time just after it, find
    // the frame with the transform recorded then.
    for (int i = 49; i >= 0; --i)
        for (float late : {0.0f, 0.5f * kFrame})
        {
            kinetra::AvatarMemory* avatar = nullptr;
            kinetra::ControllerMemory* controller = nullptr;
            const float time = playback.GetFrames()[static_cast<size_t>(i)].time;
            // The returned time is that of the frame found, not the one asked for. Half a step
            // late must still give the frame before and not round up to the next.
            EXPECT_EQ(playback.SeekToTime(time + late, avatar, controller), time) << "frame " << i;
            ASSERT_NE(avatar, nullptr);
            EXPECT_EQ(Vector3f(avatar->m_AvatarX.t.x, avatar->m_AvatarX.t.y, avatar->m_AvatarX.t.z),
                      positions[static_cast<size_t>(i)])
                << "frame " << i;
            EXPECT_EQ(controller, nullptr) << "a clip without a controller";
        }
    // The frames stay readable after recording stops. The further step must leave the last index
    // at 49.
    hero.StopRecording();
    m_Graph->Evaluate(kFrame);
    EXPECT_EQ(playback.GetLastIndex(), 49) << "stopped: nothing more is recorded";
}

// A controller playing the looping lamp swing, recorded for 50 updates: in playback each update shows
// the frame at the playback time (every frame backwards, then repeated, clamped at both ends) with
// exactly the lamp pose recorded then, however long the update; leaving playback continues from the
// frame shown as the recording did.
TEST_F(AnimatorUpdateTest, PlaybackShowsTheRecordedPoseOfTheFrameAtThePlaybackTime)
{
    ::Animator& hero = MakeSwingingHero("Played");
    ASSERT_NE(hero.GetControllerPlayable(), nullptr);
    // A limit of 0 does not mean an empty recording: the 50 updates below are kept in full.
    hero.StartRecording(0);
    struct Pose
    {
        Vector3f position;
        Quaternionf rotation;
    };
    const auto pose = [&] { return Pose{Lamp(hero).GetLocalPosition(), Lamp(hero).GetLocalRotation()}; };
    std::vector<Pose> recorded;
    for (int frame = 0; frame < 50; ++frame)
    {
        hero.Update(kFrame);
        recorded.push_back(pose());
    }
    // Makes sure the poses differ, or playback could show a wrong frame unnoticed.
    ASSERT_NE(recorded.front().position, recorded.back().position) << "the lamp swung";
    const dynamic_array<AvatarPlayback::Frame>& frames = hero.GetAvatarPlayback().GetFrames();
    ASSERT_EQ(frames.size(), 50u);
    ASSERT_NE(frames[0].controller, nullptr);

    hero.StartPlayback();
    EXPECT_TRUE(hero.IsInPlayback());
    EXPECT_FALSE(hero.IsRecording());
    // The index is unsigned, so it is tested and then lowered: the body sees 49 down to 0 and the
    // loop ends without wrapping around.
    for (size_t i = frames.size(); i-- > 0;)
    {
        hero.SetPlaybackTime(frames[i].time);
        // The update has a real delta, yet the pose must be exactly the recorded one: in playback
        // the playback time chooses the frame and the delta adds nothing.
        hero.Update(kFrame);
        EXPECT_EQ(pose().position, recorded[i].position) << "frame " << i;
        EXPECT_EQ(pose().rotation, recorded[i].rotation) << "frame " << i;
    }
    struct Case
    {
        float time;
        size_t frame;
        float delta;
    };
    // Frame 7 is shown twice with different deltas, then a frame with none. The times -1 and 99
    // lie outside the recording and clamp to frames 0 and 49. Frame 12 comes last because the
    // steps after the loop go on from it.
    const Case cases[] = {{frames[7].time, 7, kFrame}, {frames[7].time, 7, 0.5f},  {frames[3].time, 3, 0.0f},
                          {-1.0f, 0, kFrame},          {99.0f, 49, 0.0f},         {frames[12].time, 12, kFrame}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "time " << c.time << " delta " << c.delta);
        hero.SetPlaybackTime(c.time);
        hero.Update(c.delta);
        EXPECT_EQ(pose().position, recorded[c.frame].position);
        EXPECT_EQ(pose().rotation, recorded[c.frame].rotation);
    }
    EXPECT_EQ(hero.GetAvatarPlayback().GetCursorIndex(), 12);

    hero.StopPlayback();
    EXPECT_FALSE(hero.IsInPlayback());
    hero.Update(kFrame);
    // Leaving playback at frame 12 and updating by one recorded step must give frame 13 exactly,
    // so the restored memory is complete enough to carry on from.
    EXPECT_EQ(pose().position, recorded[13].position) << "the state machine went on from the frame shown";
    EXPECT_EQ(pose().rotation, recorded[13].rotation);
}

// A recording at a negative speed plays back: each update moves the playback time back by the speed
// times the delta, shows the frame found there and lets the state machine make up the rest.
TEST_F(AnimatorUpdateTest, ANegativeSpeedWhileRecordingWalksTheRecordingBackwards)
{
    ::Animator& hero = MakeSwingingHero("Rewound");
    hero.StartRecording(0);
    std::vector<Vector3f> recorded;
    for (int frame = 0; frame < 6; ++frame)
    {
        hero.Update(kFrame);
        recorded.push_back(Lamp(hero).GetLocalPosition());
    }
    // Turning the speed negative during recording switches to playback without a call to
    // StartPlayback.
    hero.SetSpeed(-1.0f);
    ASSERT_TRUE(hero.IsInPlayback());
    // Two steps back from the last frame land within rounding of frame 3: that frame, or frame 2 and
    // a step made up.
    hero.Update(2.0f * kFrame);
    const Vector3f shown = Lamp(hero).GetLocalPosition();
    // Compared with a tolerance because the pose may come from frame 2 plus a computed step, which
    // need not match frame 3 to the last bit.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(shown[axis], recorded[3][axis], 1e-4f) << "axis " << axis;
    EXPECT_EQ(hero.GetAvatarPlayback().GetLastIndex(), 5) << "nothing recorded while going back";
    hero.Update(10.0f);
    // Ten seconds back lies far before the start. The time stops at the first frame and the
    // remainder is not played on from there, so the pose matches exactly.
    EXPECT_EQ(Lamp(hero).GetLocalPosition(), recorded[0]) << "clamped at the first frame";
}

// Restoring a recorded frame also restores how the layer's mixer holds its inputs: a frame recorded
// while a transition had cut into another shows the frozen pose in the current slot, any other frame
// the current state's tree, whatever the mixer held before.
TEST_F(AnimatorUpdateTest, ARestoredFrameSetsTheLayerMixerToTheInterruptionItWasRecordedIn)
{
    using Mixer = AnimationStateMachineMixerPlayable;
    ::Animator& hero = MakeSwingingHero("Interrupted");
    AnimatorControllerPlayable* playable = hero.GetControllerPlayable();
    ASSERT_NE(playable, nullptr);
    Mixer* mixer = playable->GetStateMachineMixer(0, 0);
    ASSERT_NE(mixer, nullptr);
    hero.StartRecording(0);
    // Two updates give one frame to leave as it was recorded and one to mark as interrupted.
    hero.Update(kFrame);
    hero.Update(kFrame);
    const dynamic_array<AvatarPlayback::Frame>& frames = hero.GetAvatarPlayback().GetFrames();
    ASSERT_EQ(frames.size(), 2u);
    // As if a transition had been interrupted when the second frame was recorded.
    frames[1].controller->m_StateMachineMemory[0]->m_Interrupted = true;
    hero.StartPlayback();
    struct Case
    {
        size_t frame;
        bool mixerInterrupted;
        int32_t poseSlot;
    };
    // Pairs both frames with both states of the mixer. In the first and third case the mixer has
    // to change to suit the frame; in the second and fourth it already does and must be left
    // alone.
    const Case cases[] = {{1, false, Mixer::kCurrentInput},
                          {1, true, Mixer::kCurrentInput},
                          {0, true, Mixer::kPoseInput},
                          {0, false, Mixer::kPoseInput}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << (c.mixerInterrupted ? " over an interrupted mixer" : ""));
        // A frozen pose in the current slot means the mixer is interrupted. It is switched only
        // when that differs from what the case wants, since the previous case leaves it in either
        // state.
        if (c.mixerInterrupted != (mixer->GetPoseSlot() == Mixer::kCurrentInput))
        {
            if (c.mixerInterrupted)
                mixer->Interrupt(false, false);
            else
                mixer->Finish();
        }
        // The sources of the three inputs are noted before restoring, so that a needless
        // reconnection shows even when the pose slot ends up right.
        Playable* const before[] = {mixer->GetInput(0).m_Source, mixer->GetInput(1).m_Source,
                                    mixer->GetInput(2).m_Source};
        hero.SetPlaybackTime(frames[c.frame].time);
        // Restores the frame directly, without a whole update, so the inputs compared below have
        // been changed by the restore alone.
        hero.RestorePlaybackFrame(0.0f);
        EXPECT_EQ(playable->GetControllerMemory()->m_StateMachineMemory[0]->m_Interrupted, c.frame == 1);
        EXPECT_TRUE(playable->GetControllerMemory()->m_SkipUpdate) << "the recording drives the state machine";
        EXPECT_EQ(mixer->GetPoseSlot(), c.poseSlot);
        // True when the mixer already held its inputs as the frame asks: interrupted with the pose
        // in the current slot, or neither. For frame 1 over an interrupted mixer both sides are
        // true, so the inputs must be untouched.
        if (c.mixerInterrupted == (c.poseSlot == Mixer::kCurrentInput))
        {
            for (int32_t input = 0; input < 3; ++input)
                EXPECT_EQ(mixer->GetInput(input).m_Source, before[input]) << "already as recorded: input " << input;
        }
        else
        {
            EXPECT_NE(mixer->GetInput(0).m_Source, before[0]) << "the current slot changed hands";
        }
    }
}
} // namespace AnimatorBatchTests
