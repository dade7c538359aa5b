// Animation tracks compiled into a timeline's graph, read back through the playable handles: the layer
// mixer of a track and its sub-tracks, the clip chains and offsets each root offset mode builds, the
// delta playable on top; then the weights the propagator gives the clip mixers, the layers and the
// track's animation output frame by frame.
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Packages/Timeline/AnimationWeightPropagator.h"
#include "Packages/Timeline/Tests/AnimationTrackFixture.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Export/Tests/PlayableHandleCasts.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Animation/RuntimeAnimatorController.h"
#include "StandIns/ScriptRuntime/LabelAllocator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TimelineTests
{
namespace Animations = QuarnEngine::Animations;

// Gives the animation tests two helpers over the track fixture: the engine-side graph behind the
// script handle, and a way to place a clip at a start time with a chosen shape.
class AnimationCompilationTest : public AnimationTrackTest
{
protected:
    ::PlayableGraph& NativeGraph() const
    {
        return *ResolvePlayableGraph(PlayableHandleCasts::AsEngine<PlayableGraphHandle>(m_Graph));
    }
    Ref<TrackClip> AddAnimationClip(const Ref<AnimationTrack>& track, double start, double length,
                                    ClipShape shape = ClipShape::Moving)
    {
        Ref<TrackClip> clip = track->CreateClipFor(MakeClip(static_cast<float>(length), 30.0f, shape));
        // EXPECT is used because the fatal ASSERT macros return without a value, which a helper
        // returning a reference cannot do.
        EXPECT_TRUE(clip);
        Keep(clip->get_asset());
        clip->set_startTime(start);
        return clip;
    }
};

// The tracks carry 1, 2 and 3 clips, so the input count of a layer tells which track it came from:
// layer i must have i + 1 inputs. A wrong layer order would show up as a wrong count.
TEST_F(AnimationCompilationTest, ATrackAndItsClipModeSubTracksBecomeOneLayerMixerWithTheTracksOwnLayerFirst)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<AnimationTrack> parent = AddTrack<AnimationTrack>(timeline);
    Ref<AnimationTrack> first = AddTrack<AnimationTrack>(timeline, parent);
    Ref<AnimationTrack> second = AddTrack<AnimationTrack>(timeline, parent);
    AddAnimationClip(parent, 0.0, 1.0);
    for (double start : {0.0, 2.0})
        AddAnimationClip(first, start, 1.0);
    for (double start : {0.0, 2.0, 4.0})
        AddAnimationClip(second, start, 1.0);
    // Only the parent is handed over. Its sub-tracks have to arrive as layers of its mixer, not as
    // playables of their own.
    Compile({parent});

    const Playables::PlayableHandle layers = Root()->PlayableOf(parent).GetHandle();
    ASSERT_EQ(TypeName(layers), "AnimationLayerMixerPlayable") << "no root motion: no delta playable on top";
    ASSERT_EQ(layers.GetInputCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        const Playables::PlayableHandle mixer = layers.GetInput(i);
        EXPECT_EQ(TypeName(mixer), "AnimationMixerPlayable") << "mode Off: no track offset";
        EXPECT_EQ(mixer.GetInputCount(), i + 1) << "layer " << i << ": one input per clip of its track";
        EXPECT_EQ(layers.GetInputWeight(i), 0.0f) << "clip layers start silent";
        EXPECT_EQ(TypeName(mixer.GetInput(0)), "AnimationClipPlayable");
    }
    // A sub-track's clips are a layer of its parent, so compiling one directly must raise.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { first->CompileAnimationTrack(m_Graph, m_Owner, Root()->GetIntervalIndex()); })
                  .className,
              "InvalidOperationException");
    Ref<QuarnEngine::Animator> animator = BindAnimator(parent);
    EXPECT_EQ(first->FindBoundAnimator(NotificationBuilder::DirectorOf(m_Owner)).Get(), animator.Get())
        << "a sub-track plays on its parent's binding";

    parent->set_isMuted(true);
    // The muted track has one clip and its sub-track two. The single layer having 2 inputs
    // therefore proves that it is the sub-track's and not the muted track's.
    Ref<AnimationTrack> muted = AddTrack<AnimationTrack>(timeline);
    Ref<AnimationTrack> playing = AddTrack<AnimationTrack>(timeline, muted);
    AddAnimationClip(muted, 0.0, 1.0);
    AddAnimationClip(playing, 0.0, 1.0);
    AddAnimationClip(playing, 2.0, 1.0);
    muted->set_isMuted(true);
    Compile({muted});
    const Playables::PlayableHandle onlySub = Root()->PlayableOf(muted).GetHandle();
    ASSERT_EQ(onlySub.GetInputCount(), 1) << "a muted parent gives its unmuted sub-track's layer alone";
    EXPECT_EQ(onlySub.GetInput(0).GetInputCount(), 2);
}

// Expected chain from the top: delta, layer mixer, clip mixer, offset, clip. The scene offset mode
// leaves out the track offset between the two mixers, while the infinite clip keeps its own.
TEST_F(AnimationCompilationTest, AnInfiniteClipWithSceneOffsetsWhilePlayingTakesItsOwnOffsetUnderARelativeDelta)
{
    SetIsPlaying(true);
    Ref<AnimationTrack> track = AddTrack<AnimationTrack>(MakeTimeline());
    track->set_infiniteClip(MakeClip(2.0f, 30.0f, ClipShape::RootMotion));
    track->set_trackOffset(TrackOffsetMode::SceneOffsets);
    track->set_infiniteClipOffsetPosition({0.0f, 1.0f, 0.0f});
    Compile({track});

    const Playables::PlayableHandle delta = Root()->PlayableOf(track).GetHandle();
    ASSERT_EQ(TypeName(delta), "AnimationMotionXToDeltaPlayable");
    EXPECT_FALSE(Animations::AnimationMotionXToDeltaPlayable::op_Explicit(Root()->PlayableOf(track)).IsAbsoluteMotion());
    const Playables::PlayableHandle layers = delta.GetInput(0);
    ASSERT_EQ(TypeName(layers), "AnimationLayerMixerPlayable");
    // Clip layers start at 0, as the first test checks. The layer of an infinite clip must be at 1
    // straight after compiling, before a frame has run.
    EXPECT_EQ(layers.GetInputWeight(0), 1.0f) << "the infinite clip's layer plays at full weight";
    const Playables::PlayableHandle mixer = layers.GetInput(0);
    EXPECT_EQ(TypeName(mixer), "AnimationMixerPlayable") << "mode Scene: no track offset";
    EXPECT_EQ(TypeName(mixer.GetInput(0)), "AnimationOffsetPlayable") << "the infinite clip's own offset";
    EXPECT_EQ(TypeName(mixer.GetInput(0).GetInput(0)), "AnimationClipPlayable");
    EXPECT_EQ(mixer.GetInputWeight(0), 1.0f);
}

// The longest chain: delta, layer mixer, track offset, clip mixer, clip offset, scale removal,
// clip. It takes a clip with root motion and a bound animator that has no controller; unlike its
// neighbours, this test does not switch to play mode.
TEST_F(AnimationCompilationTest, AutomaticOffsetsWithAnAnimatorWithoutControllerGiveTheTransformChainUnderAnAbsoluteDelta)
{
    Ref<AnimationTrack> track = AddTrack<AnimationTrack>(MakeTimeline());
    track->set_trackOffset(TrackOffsetMode::Automatic);
    Ref<TrackClip> clip = AddAnimationClip(track, 0.0, 1.0, ClipShape::RootMotion);
    // Bound before compiling, because the automatic mode depends on the animator found for the
    // track.
    Ref<QuarnEngine::Animator> animator = BindAnimator(track);
    ASSERT_TRUE(animator);
    EXPECT_EQ(track->FindBoundAnimator(NotificationBuilder::DirectorOf(m_Owner)).Get(), animator.Get())
        << "bound through its game object";
    Compile({track});

    EXPECT_EQ(ScriptRuntime::Cast<AnimationClipAsset>(clip->get_asset().Get())->get_rootOffsetMode(),
              RootOffsetMode::AutoTransform);
    const Playables::PlayableHandle delta = Root()->PlayableOf(track).GetHandle();
    ASSERT_EQ(TypeName(delta), "AnimationMotionXToDeltaPlayable");
    EXPECT_TRUE(Animations::AnimationMotionXToDeltaPlayable::op_Explicit(Root()->PlayableOf(track)).IsAbsoluteMotion());
    const Playables::PlayableHandle trackOffset = delta.GetInput(0).GetInput(0);
    ASSERT_EQ(TypeName(trackOffset), "AnimationOffsetPlayable") << "the track offset";
    const Playables::PlayableHandle mixer = trackOffset.GetInput(0);
    ASSERT_EQ(TypeName(mixer), "AnimationMixerPlayable");
    const Playables::PlayableHandle clipOffset = mixer.GetInput(0);
    EXPECT_EQ(TypeName(clipOffset), "AnimationOffsetPlayable");
    EXPECT_EQ(TypeName(clipOffset.GetInput(0)), "AnimationRemoveScalePlayable");
    EXPECT_EQ(TypeName(clipOffset.GetInput(0).GetInput(0)), "AnimationClipPlayable");
}

// The counterpart of the test above: play mode and a controller without root motion turn the same
// kind of clip into the short chain of layer mixer, clip mixer, scale removal and clip.
TEST_F(AnimationCompilationTest, AutomaticOffsetsWhilePlayingWithAControllerWithoutRootMotionGiveAutoSceneAndNoDelta)
{
    SetIsPlaying(true);
    Ref<AnimationTrack> track = AddTrack<AnimationTrack>(MakeTimeline());
    track->set_trackOffset(TrackOffsetMode::Automatic);
    Ref<TrackClip> clip = AddAnimationClip(track, 0.0, 1.0, ClipShape::RootMotion);
    ::AnimatorController* controller = ::Object::Produce<::AnimatorController>();
    // The native controller is produced by hand, so its load step is run by hand too before a
    // script wrapper is taken from it.
    controller->AwakeFromLoad(AwakeFromLoadMode::Default);
    Ref<QuarnEngine::RuntimeAnimatorController> wrapper = WrapperOf<QuarnEngine::RuntimeAnimatorController>(controller);
    Keep(wrapper);
    Ref<QuarnEngine::Animator> animator = BindAnimator(track);
    animator->set_runtimeAnimatorController(wrapper);
    // Guards the setup: with root motion reported, the checks below would be testing another case.
    ASSERT_FALSE(animator->get_hasRootMotion());
    Compile({track});

    EXPECT_EQ(ScriptRuntime::Cast<AnimationClipAsset>(clip->get_asset().Get())->get_rootOffsetMode(),
              RootOffsetMode::AutoScene);
    const Playables::PlayableHandle layers = Root()->PlayableOf(track).GetHandle();
    ASSERT_EQ(TypeName(layers), "AnimationLayerMixerPlayable") << "no delta playable";
    const Playables::PlayableHandle mixer = layers.GetInput(0);
    ASSERT_EQ(TypeName(mixer), "AnimationMixerPlayable") << "no track offset";
    EXPECT_EQ(TypeName(mixer.GetInput(0)), "AnimationRemoveScalePlayable") << "and no clip offset";
    EXPECT_EQ(TypeName(mixer.GetInput(0).GetInput(0)), "AnimationClipPlayable");
    // The controller's own graph goes now, while the director's handles still live.
    animator->set_runtimeAnimatorController(nullptr);
}

// Two clips, two reasons for a short chain: the first does not move the root, so neither offsets,
// scale removal nor delta are added, and the second is legacy, so nothing is connected for it.
TEST_F(AnimationCompilationTest, ATrackThatDoesNotAnimateTheRootGetsNoOffsetsOrDeltaAndALegacyClipNoInput)
{
    Ref<AnimationTrack> track = AddTrack<AnimationTrack>(MakeTimeline());
    track->set_trackOffset(TrackOffsetMode::Automatic);
    Ref<TrackClip> clip = AddAnimationClip(track, 0.0, 1.0);
    Ref<TrackClip> legacy = AddAnimationClip(track, 2.0, 1.0);
    // The legacy clip replaces the one in the asset after the track clip exists, so the track
    // still has two clips to compile.
    ScriptRuntime::Cast<AnimationClipAsset>(legacy->get_asset().Get())
        ->set_clip(MakeClip(1.0f, 30.0f, ClipShape::Legacy));
    Compile({track});
    EXPECT_EQ(ScriptRuntime::Cast<AnimationClipAsset>(clip->get_asset().Get())->get_rootOffsetMode(), RootOffsetMode::Off);
    const Playables::PlayableHandle layers = Root()->PlayableOf(track).GetHandle();
    ASSERT_EQ(TypeName(layers), "AnimationLayerMixerPlayable");
    const Playables::PlayableHandle mixer = layers.GetInput(0);
    // The count stays at 2 although one clip yields no playable, so the empty slot can be checked
    // at the legacy clip's own index.
    ASSERT_EQ(mixer.GetInputCount(), 2);
    EXPECT_EQ(TypeName(mixer.GetInput(0)), "AnimationClipPlayable");
    EXPECT_FALSE(mixer.GetInput(1).IsValid()) << "a legacy clip's slot stays empty";
}

// Three weights are told apart. With r the sum of the clip fades, the clip mixer's inputs add up
// to max(r, 1), the lone layer has weight 1 and the output gets min(r, 1). For r = 0.5 that is 1,
// 1 and 0.5; for r = 1.2 it is 1.2, 1 and 1; with no active clip all three are 0.
TEST_F(AnimationCompilationTest, OverlappingClipsGiveNormalisedMixerWeightsAndTheOutputTheirClampedSum)
{
    Ref<AnimationTrack> track = AddTrack<AnimationTrack>(MakeTimeline());
    // The first clip covers 0 to 2 and the second 1 to 3, with a blend of one second over their
    // overlap; the eased one stands alone from 4 to 5.
    Ref<TrackClip> first = AddAnimationClip(track, 0.0, 2.0);
    Ref<TrackClip> second = AddAnimationClip(track, 1.0, 2.0);
    Ref<TrackClip> eased = AddAnimationClip(track, 4.0, 1.0);
    first->set_blendOutLength(1.0);
    second->set_blendInLength(1.0);
    eased->set_easeInLength(0.5);
    for (const Ref<TrackClip>& clip : {first, second, eased})
    {
        // Without extrapolation a clip counts only inside its own range, which the range check in
        // the loop below assumes.
        clip->set_beforeMode(ExtrapolationMode::Off);
        clip->set_afterMode(ExtrapolationMode::Off);
    }
    Ref<QuarnEngine::Animator> animator = BindAnimator(track);
    Compile({track});
    ASSERT_EQ(Root()->get_evaluateCallbacks()->Count(), 1) << "one propagator for the track's animation output";
    ASSERT_EQ(NativeGraph().GetOutputCount(), 1u);
    auto* output = static_cast<::AnimationPlayableOutput*>(NativeGraph().GetOutput(0));
    EXPECT_EQ(output->GetWeight(), 0.0f) << "silent until the first frame";
    // The output needs a target here: the propagator leaves an output without one at full weight.
    output->SetTarget(&GetNativeOfScriptObject<::Animator>(animator.Get()));

    const Playables::PlayableHandle layers = Root()->PlayableOf(track).GetHandle();
    const Playables::PlayableHandle mixer = layers.GetInput(0);
    // Times 3.5 and 6.0 lie in no clip, 1.25 to 1.75 in the overlap, 4.1 and 4.25 in the ease-in.
    for (double time : {0.5, 1.25, 1.5, 1.75, 2.5, 3.5, 4.1, 4.25, 4.75, 6.0})
    {
        SCOPED_TRACE(time);
        float raw = 0.0f;
        // The expected fade is worked out from the clips themselves, apart from the weights in the
        // graph. The end is exclusive, so a clip contributes nothing at exactly its end time.
        for (const Ref<TrackClip>& clip : {first, second, eased})
            if (time >= clip->get_startTime() && time < clip->get_endTime())
                raw += clip->FadeInWeight(time) * clip->FadeOutWeight(time);
        Frame(time);
        const float expected = std::min(raw, 1.0f);
        float sum = 0.0f;
        for (int32_t i = 0; i < mixer.GetInputCount(); ++i)
            sum += mixer.GetInputWeight(i);
        EXPECT_NEAR(sum, raw > 0.0f ? std::max(raw, 1.0f) : 0.0f, 1e-5f) << "scaled up to 1 when below";
        // The lone layer is normalised as well: the fade against the animator's own pose is the output's.
        EXPECT_EQ(layers.GetInputWeight(0), raw > 0.0f ? 1.0f : 0.0f);
        EXPECT_NEAR(output->GetWeight(), expected, 1e-5f);
    }
}

TEST_F(AnimationCompilationTest, FramesOfAnAnimationTrackWithItsPropagatorAllocateNothing)
{
    Ref<AnimationTrack> track = AddTrack<AnimationTrack>(MakeTimeline());
    AddAnimationClip(track, 0.0, 2.0)->set_blendOutLength(0.5);
    AddAnimationClip(track, 1.5, 2.0)->set_blendInLength(0.5);
    Ref<QuarnEngine::Animator> animator = BindAnimator(track);
    Compile({track});
    static_cast<::AnimationPlayableOutput*>(NativeGraph().GetOutput(0))
        ->SetTarget(&GetNativeOfScriptObject<::Animator>(animator.Get()));
    // One frame runs before the baseline is taken, so anything set up by the first evaluation is
    // not counted.
    Frame(0.0);
    BaseAllocator& scripts = *GetMemoryManager().GetAllocator(ScriptRuntime::kManagedHeapLabel);
    // Both blocks and bytes are compared, since a buffer replaced by a larger one leaves the block
    // count as it was.
    const int blocks = scripts.GetNumberOfAllocations();
    const size_t bytes = scripts.GetAllocatedMemorySize();
    // Steps of 0.07 over a cycle of 5 reach 4.97 at frame 71 and wrap to 0.04 at frame 72. The run
    // so passes through each clip alone, the overlap from 1.5 to 2.0, the time after both, and a
    // jump back.
    for (int32_t frame = 1; frame <= 100; ++frame)
        Frame(std::fmod(frame * 0.07, 5.0));
    EXPECT_EQ(scripts.GetNumberOfAllocations(), blocks);
    EXPECT_EQ(scripts.GetAllocatedMemorySize(), bytes);
}

// The mixer has no inputs, so the propagator finds no clip weights at all. What the output then
// gets depends on the target alone: 1 without, 0 with one.
TEST_F(AnimationCompilationTest, APropagatorWithoutATargetKeepsFullWeightAndOneWithoutLinksSilencesItsTarget)
{
    Ref<QuarnEngine::GameObject> animated = ScriptRuntime::New<QuarnEngine::GameObject>(SCRIPT_STR("Animated"));
    Keep(animated);
    Ref<QuarnEngine::Animator> animator = animated->AddComponent<QuarnEngine::Animator>();
    const Playables::PlayableHandle source = Animations::AnimationMixerPlayable::Create(m_Graph, 0, false).GetHandle();
    for (const Ref<QuarnEngine::Animator>& target : {Ref<QuarnEngine::Animator>(), animator})
    {
        SCOPED_TRACE(target ? "with a target" : "without");
        Animations::AnimationPlayableOutput output =
            Animations::AnimationPlayableOutput::Create(m_Graph, SCRIPT_STR("Output"), target);
        output.GetHandle().SetSourcePlayable(source);
        output.GetHandle().SetSourceOutputPort(0);
        Ref<AnimationWeightPropagator> propagator = ScriptRuntime::New<AnimationWeightPropagator>(output);
        EXPECT_EQ(propagator->LinkCount(), 0) << "the source has no input at the port";
        propagator->Evaluate();
        ::PlayableOutput* native = NativeGraph().GetOutput(NativeGraph().GetOutputCount() - 1);
        EXPECT_EQ(native->GetWeight(), target ? 0.0f : 1.0f);
    }
}

// The graph from the top: a script playable, outer, then inner and high as its inputs 0 and 1,
// with low under inner. The weights of low sum to 0.5 and those of high to 1.5, one on each side
// of the limit of 1 where rescaling stops.
TEST_F(AnimationCompilationTest, NestedLayerMixersScaleTheirParentsInputAndMixersAboveOneAreLeftAlone)
{
    const Playables::Playable outer = Animations::AnimationLayerMixerPlayable::op_Implicit(
        Animations::AnimationLayerMixerPlayable::Create(m_Graph, 2));
    const Playables::Playable inner = Animations::AnimationLayerMixerPlayable::op_Implicit(
        Animations::AnimationLayerMixerPlayable::Create(m_Graph, 1));
    const Playables::Playable low = Animations::AnimationMixerPlayable::op_Implicit(
        Animations::AnimationMixerPlayable::Create(m_Graph, 2, false));
    const Playables::Playable high = Animations::AnimationMixerPlayable::op_Implicit(
        Animations::AnimationMixerPlayable::Create(m_Graph, 2, false));
    for (const Playables::Playable& mixer : {low, high})
        for (int32_t i = 0; i < 2; ++i)
            m_Graph.Connect(Animations::AnimationClipPlayable::Create(m_Graph, MakeClip(1.0f, 30.0f)).GetHandle(), 0,
                            mixer.GetHandle(), i);
    low.GetHandle().SetInputWeight(0, 0.3f);
    low.GetHandle().SetInputWeight(1, 0.2f);
    high.GetHandle().SetInputWeight(0, 1.0f);
    high.GetHandle().SetInputWeight(1, 0.5f);
    m_Graph.Connect(low.GetHandle(), 0, inner.GetHandle(), 0);
    m_Graph.Connect(inner.GetHandle(), 0, outer.GetHandle(), 0);
    m_Graph.Connect(high.GetHandle(), 0, outer.GetHandle(), 1);
    outer.GetHandle().SetInputWeight(0, 0.8f);
    // A script playable stands between the output and the outer mixer, in the place the timeline's
    // root has in a compiled graph.
    const Playables::Playable top = Playables::ScriptPlayable<Playables::PlayableBehaviour>::Create(m_Graph, 1);
    m_Graph.Connect(outer.GetHandle(), 0, top.GetHandle(), 0);

    Animations::AnimationPlayableOutput output =
        Animations::AnimationPlayableOutput::Create(m_Graph, SCRIPT_STR("Output"), nullptr);
    output.GetHandle().SetSourcePlayable(top.GetHandle());
    output.GetHandle().SetSourceOutputPort(0);
    Ref<AnimationWeightPropagator> propagator = ScriptRuntime::New<AnimationWeightPropagator>(output);
    EXPECT_EQ(propagator->LinkCount(), 3) << "the two clip mixers and the inner layer mixer";
    propagator->Evaluate();
    // Both inputs are divided by their sum: 0.3 / 0.5 gives 0.6 and 0.2 / 0.5 gives 0.4.
    EXPECT_NEAR(low.GetHandle().GetInputWeight(0), 0.6f, 1e-6f);
    EXPECT_NEAR(low.GetHandle().GetInputWeight(1), 0.4f, 1e-6f);
    EXPECT_EQ(inner.GetHandle().GetInputWeight(0), 1.0f) << "0.5 from the clip mixer, then rescaled itself";
    // The inner layer mixer's sum (0.5 before its own rescaling) scales the outer input's 0.8.
    EXPECT_NEAR(outer.GetHandle().GetInputWeight(0), 0.4f, 1e-6f);
    EXPECT_EQ(high.GetHandle().GetInputWeight(1), 0.5f) << "a sum above 1 is not rescaled";
    // The test set no weight on this input; the 1 is high's sum of 1.5, clamped.
    EXPECT_EQ(outer.GetHandle().GetInputWeight(1), 1.0f);
}
} // namespace TimelineTests
