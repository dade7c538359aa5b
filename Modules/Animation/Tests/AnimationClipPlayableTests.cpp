// The clip playable: clip positions (looping, reversing, holding the ends), the loop override taking
// effect at binding, sampled curves landing on the bound values, the paths without clip data, the
// events of a frame's span, rebinding when the clip changes or goes away, and the script natives.
#include "Modules/Animation/Director/AnimationClipPlayable.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Bindings/ClipConstantBuild.h"
#include "Modules/Animation/Director/AnimationOutputEvaluation.h"
#include "Modules/Animation/kinetra/EvaluationRecords.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Animation/AnimationClip.h"

#include <gtest/gtest.h>

namespace AnimationClipPlayableTests
{
using namespace kinetra;

// The keys are given no slopes, so the curve eases in and out instead of running straight: 0 at 0
// s, 1 at 0.5 s, 2 at 1 s, but 2 * 0.15625 = 0.3125 at 0.25 s. Expected values between the keys
// have to be worked out from 3t^2 - 2t^3.
AnimationCurveTpl<Vector3f> Rising()
{
    AnimationCurveTpl<Vector3f> curve(kMemTest);
    curve.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
    curve.m_Curve.push_back(KeyframeTpl<Vector3f>(1.0f, Vector3f(0, 2, 0)));
    return curve;
}

// Positions go in as fractions of the clip and come out as seconds. The clip runs from 1 s to 3 s,
// so the expected time is 1 + 2 * fraction. A start other than 0 makes a result that leaves out
// the start time fail.
TEST(ClipPosition, LoopingReversingAndHoldingTheEndsGiveTheClipTimesOfTheTable)
{
    struct Case
    {
        const char* name;
        bool loop;
        // Counted in clip lengths: 0 is the first frame, 1 the last. Values outside 0 to 1 are the
        // cases where looping and holding differ.
        float normalized;
        float speed;
        float expected; // seconds in a clip from 1 s to 3 s
    };
    // Looping keeps the fraction left after whole cycles: -0.25 becomes 0.75, so 1 + 2 * 0.75 =
    // 2.5, and 2.25 becomes 0.25, so 1.5. A negative speed mirrors the fraction after that step:
    // 1.25 wraps to 0.25, mirrors to 0.75 and gives 2.5.
    const Case cases[] = {
        {"past the end without looping holds the last frame", false, 1.5f, 1.0f, 3.0f},
        {"before the start without looping holds the first frame", false, -0.5f, 1.0f, 1.0f},
        {"a looping clip at -0.25 samples at 75%", true, -0.25f, 1.0f, 2.5f},
        {"a looping clip wraps whole cycles", true, 2.25f, 1.0f, 1.5f},
        {"a negative speed samples at 1 - p", false, 0.25f, -1.0f, 2.5f},
        {"a negative speed on a looping clip", true, 1.25f, -1.0f, 2.5f},
    };
    for (const Case& c : cases)
    {
        // The third argument says whether the position lies below zero. It is derived from the
        // position itself, so the two cannot disagree.
        const ClipTimeResult result =
            ComputeClipPosition(c.loop, c.normalized, c.normalized < 0.0f, 1.0f, 3.0f, 0.0f, c.speed, -1.0f);
        EXPECT_NEAR(result.time, c.expected, 1e-6f) << c.name;
    }
}

// Fixture with a graph, one clip and the buffers an animation pass works on. A test calls Bind
// first, then creates a playable in m_Graph and calls ReallocateSubtree, because the context
// handed to that call points at the set Bind made. The process calls write into m_Result, which
// LampY and LampWritten read.
class ClipPlayableTest : public testing::Test
{
protected:
    // AddEvent takes its time as a fraction of the clip's length. This clip is 1 s long, so the
    // fraction 0.5 also means 0.5 s.
    void SetUp() override
    {
        m_Graph = ResolvePlayableGraph(CreatePlayableGraph("Test"));
        m_Clip = Object::Produce<AnimationClip>();
        m_Clip->SetName("Lamp");
        m_Clip->AddPositionCurve(Rising(), "Lamp");
        m_Clip->AddEvent("OnStart", "", 0.0f);
        m_Clip->AddEvent("OnMiddle", "", 0.5f);
    }
    // Works after tests that unbound or destroyed things themselves: Unbind returns early when
    // nothing is bound, and a test that destroys m_Clip must set it to null, or it would be
    // destroyed a second time here.
    void TearDown() override
    {
        Unbind();
        DestroyPlayableGraph(m_Graph->GetHandle());
        if (m_Clip != nullptr)
            DestroySingleObject(m_Clip);
    }
    // Binds the clips the way an animator does: their animation set, its defaults and a pass result.
    void Bind(std::initializer_list<AnimationClip*> clips)
    {
        dynamic_array<AnimationClip*> list(kMemTest);
        for (AnimationClip* clip : clips)
        {
            // Adding curves does not give a clip its runtime data, so that is built before the set
            // takes the clip.
            EnsureClipBuilt(*clip);
            list.push_back(clip);
        }
        m_Set = CreateAnimationSetBindings(list, m_Allocator);
        // The defaults, the current values, the result and the input masks are all laid out by
        // this one constant, so an index names the same value in each of them.
        const ValueArrayConstant* constant = m_Set->m_AnimationSet->m_Constant;
        // Defaults and current values are separate arrays of one layout, so a test can change a
        // current value and tell which of the two a pass took.
        m_Defaults = CreateValueArray(constant, m_Allocator);
        m_Current = CreateValueArray(constant, m_Allocator);
        m_Result = CreateAnimationPassResult(constant, false, false, m_Allocator);
        m_Context.generation = kEmptyBindingGeneration + 1;
        m_Context.valueConstant = constant;
        m_Context.defaultValues = m_Defaults;
        m_Context.setBindings = m_Set;
        CreatePassInputMasks(m_Input, *constant, m_Allocator);
        InitializePassInput(AnimationPass::kAnimation, m_Context, nullptr, false, m_Input);
        // InitializePassInput is not given m_Current, neither directly nor through the context, so
        // it is attached afterwards. The path with write defaults off copies from it.
        m_Input.currentValues = m_Current;
        m_Output.result = m_Result;
    }
    // Frees in the exact reverse of Bind's order. The set goes last because the constant that
    // describes the other buffers hangs off it. m_Set doubles as the "bound" flag: clearing it
    // lets a test unbind early and TearDown call this again.
    void Unbind()
    {
        if (m_Set == nullptr)
            return;
        DestroyPassInputMasks(m_Input, m_Allocator);
        DestroyAnimationPassResult(m_Result, m_Allocator);
        DestroyValueArray(m_Current, m_Allocator);
        DestroyValueArray(m_Defaults, m_Allocator);
        DestroyAnimationSetBindings(m_Set, m_Allocator);
        m_Set = nullptr;
    }
    // Reads the set's first position, which is the lamp when the set animates one position. The
    // number may be left over from an earlier pass, so it says nothing about whether the last one
    // wrote.
    float LampY() const { return m_Result->m_Values->m_PositionValues.Get()[0].y; }
    // The mask tells whether the value was claimed, which a value of 0 cannot show. Tests that
    // expect nothing to be written look here.
    bool LampWritten() const { return m_Result->m_Mask->m_PositionValues.Get()[0]; }

    // Released through its handle in TearDown, not by delete. Tests do not delete the playables
    // they create in it.
    PlayableGraph* m_Graph = nullptr;
    AnimationClip* m_Clip = nullptr;
    // Everything Bind allocates comes from here and is handed back to it in Unbind.
    memory::HeapAllocator m_Allocator{kMemTest};
    // Null while nothing is bound. The buffer pointers below are valid just as long as this one is
    // set.
    AnimationSetBindings* m_Set = nullptr;
    ValueArray* m_Defaults = nullptr;
    ValueArray* m_Current = nullptr;
    AnimationPassResult* m_Result = nullptr;
    AnimationBindingContext m_Context;
    AnimationPassInput m_Input;
    AnimationPassOutput m_Output;
};

// Holding an end frame still counts as writing: the mask is checked at each time, including those
// before and after the clip.
TEST_F(ClipPlayableTest, SampledCurvesLandOnTheBoundValuesAndANonLoopingClipHoldsItsLastFrame)
{
    Bind({m_Clip});
    AnimationClipPlayable& playable = *AnimationClipPlayable::Create(*m_Graph, m_Clip);
    playable.ReallocateSubtree(m_Context);
    // Asserted because without clip data the loop below would run the other path of
    // ProcessAnimation, the one that does not sample.
    ASSERT_TRUE(playable.HasClipData());
    // At 0.5 s the eased curve gives 2 * (3 * 0.25 - 2 * 0.125) = 1, the same as a straight line
    // would. 1.75 s and -0.5 s lie outside the clip and give the values of the last and the first
    // key.
    const std::pair<double, float> frames[] = {{0.0, 0.0f}, {0.5, 1.0f}, {1.0, 2.0f}, {1.75, 2.0f}, {-0.5, 0.0f}};
    for (const auto& [time, y] : frames)
    {
        playable.SetTime(time);
        playable.ProcessAnimation(m_Context, m_Input, m_Output);
        EXPECT_NEAR(LampY(), y, 1e-5f) << "at " << time;
        EXPECT_TRUE(LampWritten());
    }
}

// Sets up a span by hand, since no graph evaluation runs here: the time is set to 0.25 s, then
// advanced to 0.5 s as a second frame, which makes 0.25 s the previous time.
TEST_F(ClipPlayableTest, TheRootMotionPassGivesTheRootsMovementBetweenThePreviousAndTheCurrentTime)
{
    AnimationClip* walk = Object::Produce<AnimationClip>();
    AnimationCurveTpl<Vector3f> forward(kMemTest);
    forward.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
    forward.m_Curve.push_back(KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 0, 0)));
    // The empty path means the animated root itself and not a child of it, so this curve can feed
    // root motion.
    walk->AddPositionCurve(forward, "");
    Bind({walk});
    // Bind leaves the context's root fields alone. The walk curve is the set's one position, hence
    // index 0.
    m_Context.rootPositionIndex = 0;
    m_Context.hasRootBindings = true;
    // Fills the input again for the other pass, reusing the masks Bind allocated. The call gets no
    // allocator, so the single release in Unbind still matches.
    InitializePassInput(AnimationPass::kRootMotion, m_Context, nullptr, true, m_Input);
    AnimationClipPlayable& playable = *AnimationClipPlayable::Create(*m_Graph, walk);
    playable.ReallocateSubtree(m_Context);
    ASSERT_TRUE(playable.HasClipData());

    playable.SetTime(0.25);
    playable.AdvanceTime(0.25);
    EXPECT_DOUBLE_EQ(playable.GetTime(), 0.25) << "a time set this frame is not advanced";
    // SetTime raised this flag, and while it is up AdvanceTime leaves the time where it is.
    // Without clearing it the time would stay at 0.25 s and the span would be empty.
    playable.SetFlag(kPlayableTimeWasSet, false); // the next frame
    playable.AdvanceTime(0.25);
    // Cleared so that the check below sees what this pass set and not an earlier value.
    m_Result->m_RootMotion = false;
    playable.ProcessRootMotion(m_Context, m_Input, m_Output);
    EXPECT_TRUE(m_Result->m_RootMotion) << "the clip animates the root position the animator asks motion of";
    // The eased curve x(t) = 3t^2 - 2t^3 moves 0.5 - 0.15625 between 0.25 s and 0.5 s.
    EXPECT_NEAR(m_Result->m_Motion->m_DeltaX.t.x, 0.34375f, 1e-4f);
    // The motion holds the movement over the span, while the value array holds the position
    // itself: 3 * 0.25 - 2 * 0.125 = 0.5.
    EXPECT_NEAR(m_Result->m_Values->m_PositionValues.Get()[0].x, 0.5f, 1e-5f) << "the root value at the current time";
    // The fixture does not know this clip, so the test destroys it, after releasing the set that
    // was built from it.
    Unbind();
    DestroySingleObject(walk);
}

// The override and the loop value are two settings that take effect together when the playable is
// bound. GetLoopEnabled reports the outcome of the last binding, so it can differ from what the
// setters were given.
TEST_F(ClipPlayableTest, TheLoopTimeSetterActsOnlyWithTheOverrideAndAtTheNextBinding)
{
    Bind({m_Clip});
    AnimationClipPlayable& playable = *AnimationClipPlayable::Create(*m_Graph, m_Clip);
    playable.SetLoopTime(true);
    playable.ReallocateSubtree(m_Context);
    EXPECT_FALSE(playable.GetLoopEnabled()) << "without the override the clip's own flag holds";
    playable.SetOverrideLoopTime(true);
    EXPECT_FALSE(playable.GetLoopEnabled()) << "not before the next binding";
    // A changed setting needs just a rebind; the clip and the context stay as they were, so
    // nothing has to be reallocated.
    playable.RebindSubtree(m_Context);
    EXPECT_TRUE(playable.GetLoopEnabled());
    // 1.25 s in a clip of 1 s wraps to 0.25 s, where the curve gives 0.3125. Without looping the
    // last frame's 2 would be held, so the two outcomes are far apart.
    playable.SetTime(1.25);
    playable.ProcessAnimation(m_Context, m_Input, m_Output);
    EXPECT_NEAR(LampY(), 2.0f * 0.15625f, 1e-5f) << "looped to 0.25 s of the eased curve";
}

TEST_F(ClipPlayableTest, WithoutClipDataWriteDefaultsOffKeepsTheCurrentValuesAndOnWritesNothing)
{
    // Despite its name, this is the clip the set is built from. The playable plays m_Clip, which
    // the set does not hold, and finds no data even though both clips animate "Lamp".
    AnimationClip* unbound = Object::Produce<AnimationClip>();
    unbound->AddPositionCurve(Rising(), "Lamp");
    Bind({unbound});
    AnimationClipPlayable& playable = *AnimationClipPlayable::Create(*m_Graph, m_Clip);
    playable.ReallocateSubtree(m_Context);
    ASSERT_FALSE(playable.HasClipData()) << "its clip is not in the animator's set";
    // 7 lies outside the curves' range of 0 to 2, so finding it in the result proves it was copied
    // from the current values. The result is zeroed so that the copy shows.
    m_Current->m_PositionValues.Get()[0] = float4{0, 7, 0, 0};
    m_Result->m_Values->m_PositionValues.Get()[0] = float4{};

    playable.ProcessAnimation(m_Context, m_Input, m_Output);
    EXPECT_FALSE(LampWritten()) << "write defaults on: nothing is claimed";

    // The first pass ran with the playable's initial setting, which is on. Only this switch
    // differs between the two passes.
    playable.m_WriteDefaultValues = false;
    playable.ProcessAnimation(m_Context, m_Input, m_Output);
    EXPECT_TRUE(LampWritten());
    EXPECT_FLOAT_EQ(LampY(), 7.0f);
    Unbind();
    DestroySingleObject(unbound);
}

// Follows one playable through four weights: 0, 1, 1 and 0, then 0 again. What is reported depends
// on the weight of the call before as well as the present one, so the order of the calls is part
// of the test.
TEST_F(ClipPlayableTest, EventSpansStartBelowAStartEventWhenTheWeightRisesAndUnwrapAcrossLoops)
{
    // Set before binding, because that is when the playable takes over the loop flag.
    m_Clip->SetLooping(true);
    Bind({m_Clip});
    AnimationClipPlayable& playable = *AnimationClipPlayable::Create(*m_Graph, m_Clip);
    playable.ReallocateSubtree(m_Context);
    ASSERT_TRUE(playable.GetLoopEnabled());
    dynamic_array<AnimationClipEventInfo> events(kMemTest);

    playable.CollectAnimationEvents(events, 0.0f);
    EXPECT_TRUE(events.empty()) << "weight 0 from the start reports nothing";

    // The time moves from 0 to 0.25 s. A span leaves out its start, so one beginning at exactly 0
    // would miss "OnStart"; the playable therefore reports a start below 0 in the frame the weight
    // rises.
    playable.AdvanceTime(0.25);
    playable.CollectAnimationEvents(events, 1.0f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_LT(events[0].previousTime, 0.0f) << "an event exactly at the start fires in the frame the weight rises";
    EXPECT_FLOAT_EQ(events[0].time, 0.25f);
    EXPECT_EQ(events[0].instanceID, m_Clip->GetInstanceID());

    // Emptied before each call so that the size counts the reports of one call alone.
    events.clear();
    // 0.25 + 1.0 passes the end of the 1 s clip. Wrapped, the span would run from 0.25 to 0.25 and
    // cross nothing; unwrapped it ends at 1.25 and covers a whole loop.
    playable.AdvanceTime(1.0);
    playable.CollectAnimationEvents(events, 1.0f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].previousTime, 0.25f);
    EXPECT_FLOAT_EQ(events[0].time, 1.25f) << "the end crossing a loop is unwrapped by one length";

    events.clear();
    playable.AdvanceTime(0.25);
    playable.CollectAnimationEvents(events, 0.0f);
    EXPECT_EQ(events.size(), 1u) << "the frame the weight falls to 0 still reports";
    events.clear();
    playable.CollectAnimationEvents(events, 0.0f);
    EXPECT_TRUE(events.empty());
}

// A state machine unbinds the clip of the tree a transition leaves and binds it again at the next
// one; the buffers the unbinding kept must serve only a clip of their sizes, started again.
TEST_F(ClipPlayableTest, AClipBoundAgainAfterAnUnbindingSamplesAsAFreshPlayableOfItDoes)
{
    // Has two positions and a scale where m_Clip has one position, so the two clips need buffers
    // of different sizes.
    AnimationClip* larger = Object::Produce<AnimationClip>();
    larger->SetName("LampAndShade");
    AnimationCurveTpl<Vector3f> falling(kMemTest);
    falling.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 3, 0)));
    falling.m_Curve.push_back(KeyframeTpl<Vector3f>(0.5f, Vector3f(0, 1, 0)));
    falling.m_Curve.push_back(KeyframeTpl<Vector3f>(2.0f, Vector3f(0, 0, 0)));
    larger->AddPositionCurve(falling, "Lamp");
    larger->AddPositionCurve(Rising(), "Shade");
    larger->AddScaleCurve(Rising(), "Shade");
    Bind({m_Clip, larger});
    AnimationClipPlayable& reused = *AnimationClipPlayable::Create(*m_Graph, m_Clip);
    reused.ReallocateSubtree(m_Context);
    // Jumps back and forth, and 1.5 s is past the end of m_Clip. A result that depended on the
    // time sampled before would differ between the playables.
    const double times[] = {1.5, 0.25, 0.75, 0.5};
    // Starting from m_Clip, the rounds cover the same clip again, a larger one, the larger one
    // again, and the way back to the smaller one.
    for (AnimationClip* next : {m_Clip, larger, larger, m_Clip})
    {
        // Samples once before unbinding, so that the kept buffers hold the state of a used clip
        // and not a clean start.
        reused.SetTime(1.0);
        reused.ProcessAnimation(m_Context, m_Input, m_Output);
        // Binding with no clip is the unbinding. Both ReallocateSubtree calls are needed: without
        // this first one the clip would merely be swapped for the next.
        reused.SetClip(nullptr);
        reused.ReallocateSubtree(m_Context);
        reused.SetClip(next);
        reused.ReallocateSubtree(m_Context);
        AnimationClipPlayable& fresh = *AnimationClipPlayable::Create(*m_Graph, next);
        fresh.ReallocateSubtree(m_Context);
        for (const double time : times)
        {
            fresh.SetTime(time);
            fresh.ProcessAnimation(m_Context, m_Input, m_Output);
            // Both playables write into the same m_Result, so the fresh one's value is copied
            // before the reused one overwrites it.
            const float want = LampY();
            reused.SetTime(time);
            reused.ProcessAnimation(m_Context, m_Input, m_Output);
            // Compared exactly and not within a tolerance, since both playables sample the same
            // clip at the same time.
            EXPECT_EQ(LampY(), want) << next->GetName() << " at " << time;
        }
    }
    DestroySingleObject(larger);
}

TEST_F(ClipPlayableTest, AChangedClipAsksForARebindAndADestroyedOneLeavesThePlayableWithoutClip)
{
    Bind({m_Clip});
    AnimationClipPlayable& playable = *AnimationClipPlayable::Create(*m_Graph, m_Clip);
    playable.ReallocateSubtree(m_Context);
    EXPECT_FALSE(playable.GetRebindRequested());
    EXPECT_EQ(playable.GetReferencedMotion(), m_Clip);

    // Changing the clip drops its runtime data, and the playable learns of it without being
    // called.
    m_Clip->ClipWasModified(true);
    EXPECT_TRUE(playable.GetRebindRequested()) << "its runtime data was cleared";
    // The set from Bind is kept: building the clip again and reallocating is enough for the
    // playable to have data.
    EnsureClipBuilt(*m_Clip);
    playable.ReallocateSubtree(m_Context);
    EXPECT_TRUE(playable.HasClipData());

    // The playable's reference goes null by itself, with no SetClip. m_Clip is cleared so that
    // TearDown does not destroy the clip again.
    DestroySingleObject(m_Clip);
    m_Clip = nullptr;
    EXPECT_EQ(playable.GetClip(), nullptr);
    EXPECT_TRUE(playable.GetRebindRequested());
    playable.ReallocateSubtree(m_Context);
    EXPECT_FALSE(playable.HasClipData());
    // Processing without a clip must still work. Write defaults are on here, so the pass claims
    // nothing.
    playable.ProcessAnimation(m_Context, m_Input, m_Output);
    EXPECT_FALSE(LampWritten());
}
// Separate from the fixture above because these tests need the script runtime; they make and
// destroy their own graph.
class ClipPlayableNativesTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    ClipPlayableNativesTest() : ScriptAPIFixture({"QuarnEngine.AnimationModule.dll"}) {}
};

TEST_F(ClipPlayableNativesTest, ScriptsMakeClipPlayablesSetTheirFlagsAndCannotPlayLegacyClips)
{
    using namespace AnimationClipPlayableBindings;
    const PlayableGraphHandle graphHandle = CreatePlayableGraph("Natives");
    AnimationClip* clip = Object::Produce<AnimationClip>();
    // The clip is handed to the fixture and not destroyed by the test.
    Keep(clip);
    System::Object* wrapper = WrapperOf<QuarnEngine::AnimationClip>(clip).GetObject();

    PlayableHandle handle;
    EXPECT_TRUE(CreateHandleInternal_Injected(&graphHandle, wrapper, &handle));
    // The script side sees just a handle, so it is resolved and cast to look at the native object
    // behind it.
    auto* playable = dynamic_cast<AnimationClipPlayable*>(ResolvePlayable(handle));
    ASSERT_NE(playable, nullptr);
    EXPECT_EQ(playable->GetClip(), clip);
    // Loop time and its override are read back separately. GetLoopTimeValue gives the stored
    // setting, not the state in effect, so no binding is needed first.
    SetApplyFootIKInternal(&handle, false);
    SetRemoveStartOffsetInternal(&handle, true);
    SetOverrideLoopTimeInternal(&handle, true);
    SetLoopTimeInternal(&handle, true);
    EXPECT_FALSE(playable->GetApplyFootIK());
    EXPECT_TRUE(playable->GetRemoveStartOffset());
    EXPECT_TRUE(playable->GetOverrideLoopTime());
    EXPECT_TRUE(playable->GetLoopTimeValue());

    // The clip turns legacy while a playable of it already exists; what is refused is making
    // another.
    clip->SetLegacy(true);
    PlayableHandle refused;
    // Counted before the call so that a playable created and then abandoned by the refusal would
    // be noticed. The handle must stay null too.
    const uint32_t before = ResolvePlayableGraph(graphHandle)->GetPlayableCount();
    const ScriptAPIFixtures::Raised raised =
        ScriptAPIFixtures::RaisedBy([&] { CreateHandleInternal_Injected(&graphHandle, wrapper, &refused); });
    EXPECT_EQ(raised.className, "InvalidOperationException");
    EXPECT_EQ(raised.message, "Legacy clips cannot be used in Playables.");
    EXPECT_EQ(ResolvePlayableGraph(graphHandle)->GetPlayableCount(), before) << "no playable is made";
    EXPECT_TRUE(refused.IsNull());

    const PlayableHandle none;
    // For a null handle the text arrives as the exception's parameter name and not as its message,
    // so that is the field compared.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { SetLoopTimeInternal(&none, true); }).paramName,
              "The Playable is null.");
    DestroyPlayableGraph(graphHandle);
}
} // namespace AnimationClipPlayableTests
