// The root-motion playables over a leaf that writes chosen root values and motion: the offset, the
// scale removal for human and generic avatars, the motion-X-to-delta modes and the shared clip.
#include "Modules/Animation/Director/AnimationRootPlayables.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/EvaluationRecords.h"
#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Director/Core/PlayableGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace AnimationRootPlayablesTestsDetail
{
using kinetra::float4;

// Builds a unit quaternion from the half angle, with 0 for x, 1 for y and any other number for z.
// A quarter turn about y gives about (0, 0.7071, 0, 0.7071).
float4 TurnAbout(int axis, float radians)
{
    float4 q{0, 0, 0, std::cos(0.5f * radians)};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(0.5f * radians);
    return q;
}

// Positions leave w out, while rotations pass withW. The comparison goes by component, so q and -q
// count as different although they are the same rotation; a caller that may get either has to
// align the signs first.
void ExpectNear(const float4& actual, const float4& expected, bool withW = false)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    if (withW)
    {
        EXPECT_NEAR(actual.w, expected.w, 1e-5f);
    }
}

// Writes the root values it is given (in motion-to-values mode) and a fixed motion delta.
class RootLeaf final : public AnimationPlayable
{
public:
    explicit RootLeaf(PlayableGraph& graph) : AnimationPlayable(graph) {}
    static RootLeaf& Create(PlayableGraph& graph)
    {
        RootLeaf* playable = QUARN_NEW_ARGS(RootLeaf, kMemDirector, graph);
        graph.AddPlayable(playable);
        return *playable;
    }
    // An empty optional leaves both the value and its mask alone, so the playable above sees a
    // subtree without that root value. The motion delta has no such switch and is written on each
    // pass.
    void ProcessRootMotion(const AnimationBindingContext&, const AnimationPassInput& input,
                           AnimationPassOutput& output) override
    {
        kinetra::AnimationPassResult& result = *output.result;
        if (position)
        {
            result.m_Values->m_PositionValues[0] = *position;
            result.m_Mask->m_PositionValues[0] = true;
        }
        if (rotation)
        {
            result.m_Values->m_QuaternionValues[0] = *rotation;
            result.m_Mask->m_QuaternionValues[0] = true;
        }
        result.m_Motion->m_DeltaX.t = delta;
        // Records what the playable above asked for, so a test can tell that it changed the input
        // on the way down.
        motionToValuesSeen = input.motionToValues;
    }
    // Empty means not written, which differs from a written zero: the mask stays false for the
    // former.
    std::optional<float4> position;
    std::optional<float4> rotation;
    float4 delta{};
    bool motionToValuesSeen = false;
};

// Wires a complete pass by hand with a single position and a single quaternion. The arrays, the
// result and the hierarchy point at members of the fixture, so nothing is allocated for them, and
// index 0 is the one valid slot for root values.
class RootPlayablesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Graph = ResolvePlayableGraph(CreatePlayableGraph("Test"));
        m_Values.m_PositionCount = m_Values.m_QuaternionCount = 1;
        m_Values.m_PositionValues.Set(&m_Position);
        m_Values.m_QuaternionValues.Set(&m_Rotation);
        m_Mask.m_PositionCount = m_Mask.m_QuaternionCount = 1;
        m_Mask.m_PositionValues.Set(&m_PositionWritten);
        m_Mask.m_QuaternionValues.Set(&m_RotationWritten);
        m_Result.m_Values = &m_Values;
        m_Result.m_Mask = &m_Mask;
        m_Result.m_Motion = &m_Motion;
        m_Output.result = &m_Result;
        m_Context.rootPositionIndex = 0;
        m_Context.rootRotationIndex = 0;
        for (int32_t i = 0; i < 3; ++i)
        {
            m_Scene[i].position = Vector4f(0, 0, 0, 0);
            m_Scene[i].rotation = Quaternionf(0, 0, 0, 1);
            m_Scene[i].scale = Vector4f(1, 1, 1, 0);
            // The parents come out as -1, 0 and 1: a chain with slot 0 at the top and slot 2 at
            // the bottom, all at identity until a test changes them.
            m_Parents[i] = i - 1;
        }
        m_Hierarchy.localTRS = m_Scene;
        m_Hierarchy.parentSlot = m_Parents;
        m_Input.sceneTransforms = &m_Hierarchy;
        m_Input.rootTransformIndex = 0;
        m_Input.avatarInput = &m_AvatarInput;
        // This just links the description to the avatar. The context does not refer to the avatar
        // until UseHuman is called, so tests start out generic.
        m_Human.m_Human.Set(&m_HumanDescription);
    }
    void TearDown() override { DestroyPlayableGraph(m_Graph->GetHandle()); }

    // A fresh pass over the playable: nothing written.
    void Run(AnimationPlayable& playable)
    {
        // Resets the outputs but not the playable, whose memory of earlier passes is what the
        // two-pass tests depend on. Settings in m_Input and m_Context also carry over from one run
        // to the next.
        m_PositionWritten = m_RotationWritten = false;
        m_Position = float4{};
        m_Rotation = kinetra::QuaternionIdentity();
        m_Motion = kinetra::MotionRecord();
        m_Result.m_RootMotion = false;
        playable.ProcessRootMotion(m_Context, m_Input, m_Output);
    }
    template <class T> T& Over(RootLeaf& leaf)
    {
        T& playable = *T::Create(*m_Graph);
        // ASSERT_TRUE returns from the function without a value, so it cannot be used in one that
        // returns a reference.
        EXPECT_TRUE(m_Graph->Connect(&leaf, 0, &playable, -1));
        return playable;
    }
    void UseHuman(float scale)
    {
        m_HumanDescription.m_Scale = scale;
        m_Context.avatar = &m_Human;
        m_Context.human = true;
    }

    PlayableGraph* m_Graph = nullptr;
    float4 m_Position;
    float4 m_Rotation;
    bool m_PositionWritten = false;
    bool m_RotationWritten = false;
    kinetra::ValueArray m_Values;
    kinetra::ValueArrayMask m_Mask;
    kinetra::MotionRecord m_Motion;
    kinetra::AnimationPassResult m_Result;
    kinetra::AvatarInput m_AvatarInput;
    kinetra::Human m_HumanDescription;
    kinetra::AvatarConstant m_Human;
    AnimationBindingContext m_Context;
    AnimationPassInput m_Input;
    AnimationPassOutput m_Output;
    TransformTRS m_Scene[3];
    int32_t m_Parents[3] = {};
    TransformHierarchy m_Hierarchy;
};

TEST_F(RootPlayablesTest, Offset_OverASubtreeWithoutRootValuesGivesTheOffsetItself)
{
    RootLeaf& leaf = RootLeaf::Create(*m_Graph);
    AnimationOffsetPlayable& offset = Over<AnimationOffsetPlayable>(leaf);
    const float4 turn = TurnAbout(1, 0.5f * kinetra::kHumanPi);
    offset.SetPosition({1, 0, 0, 0});
    offset.SetRotation(turn);
    Run(offset);
    // The leaf wrote nothing, so the offset is applied to the origin and the identity rotation,
    // and both values are then flagged as written.
    ExpectNear(m_Position, {1, 0, 0, 0});
    ExpectNear(m_Rotation, turn, true);
    EXPECT_TRUE(m_PositionWritten && m_RotationWritten);

    SCOPED_TRACE("written values are turned, then moved");
    leaf.position = float4{0, 0, 1, 0};
    Run(offset);
    // The quarter turn about y takes (0, 0, 1) to (1, 0, 0), and adding the offset (1, 0, 0) gives
    // (2, 0, 0). Moving first and turning afterwards would give a different point.
    ExpectNear(m_Position, {2, 0, 0, 0});
}

TEST_F(RootPlayablesTest, RemoveScale_HumanDeltaAndSceneScaledRootValues)
{
    RootLeaf& leaf = RootLeaf::Create(*m_Graph);
    AnimationRemoveScalePlayable& remove = Over<AnimationRemoveScalePlayable>(leaf);
    m_Input.rootMotionWanted = true;
    leaf.delta = {2, 4, 6, 0};
    UseHuman(2);
    Run(remove);
    // The delta is divided by the human scale: (2, 4, 6) / 2 = (1, 2, 3).
    ExpectNear(m_Motion.m_DeltaX.t, {1, 2, 3, 0});
    EXPECT_EQ(m_Motion.m_PivotBlend, 0.0f);

    SCOPED_TRACE("motion to values, generic, scene scale (2, 0, 1)");
    // A fresh context drops the avatar and the human flag, but the root indices go with them and
    // have to be set again.
    m_Context = AnimationBindingContext();
    m_Context.rootPositionIndex = m_Context.rootRotationIndex = 0;
    m_Input.motionToValues = true;
    m_Scene[0].scale = Vector4f(2, 0, 1, 0);
    leaf.position = float4{4, 5, 6, 0};
    Run(remove);
    // Each component is divided by the scene scale: 4 / 2 = 2 and 6 / 1 = 6. The y scale is zero,
    // so 5 is kept undivided.
    ExpectNear(m_Position, {2, 5, 6, 0});
    // Without a human there is no scale to take out of the delta, so the leaf's value comes
    // through as it was.
    ExpectNear(m_Motion.m_DeltaX.t, {2, 4, 6, 0});
}

TEST_F(RootPlayablesTest, MotionXToDelta_RelativeModeStartsWithoutADelta)
{
    RootLeaf& leaf = RootLeaf::Create(*m_Graph);
    AnimationMotionXToDeltaPlayable& delta = Over<AnimationMotionXToDeltaPlayable>(leaf);
    EXPECT_TRUE(delta.IsAbsoluteMotion());
    EXPECT_EQ(delta.GetInputCount(), 1);
    delta.SetAbsoluteMotion(false);
    m_Input.rootMotionWanted = true;
    m_AvatarInput.m_DeltaTime = 0.25f;
    leaf.position = float4{1, 0, 0, 0};
    leaf.rotation = TurnAbout(1, 0.5f * kinetra::kHumanPi);
    leaf.delta = {7, 7, 7, 0};
    Run(delta);
    // The test does not set motionToValues itself; the playable turns it on for its input, because
    // it needs the root as values to compare.
    EXPECT_TRUE(leaf.motionToValuesSeen);
    // The first relative pass has no earlier root to compare with, so it reports no root motion
    // and leaves the leaf's own delta of (7, 7, 7) in place.
    EXPECT_FALSE(m_Result.m_RootMotion);
    ExpectNear(m_Motion.m_DeltaX.t, {7, 7, 7, 0});

    // The rotation stays the same between the passes, so the step is a pure move of (0, 0, 2) and
    // the rotation delta below has to be the identity.
    leaf.position = float4{1, 0, 2, 0};
    Run(delta);
    EXPECT_TRUE(m_Result.m_RootMotion);
    // (0, 0, 2) seen from a root turned a quarter about y.
    ExpectNear(m_Motion.m_DeltaX.t, {-2, 0, 0, 0});
    ExpectNear(m_Motion.m_DeltaX.q, kinetra::QuaternionIdentity(), true);
    // The value expected here is the delta time of 0.25 set on the avatar input.
    EXPECT_EQ(m_Motion.m_RecomputePivot, 0.25f);
}

TEST_F(RootPlayablesTest, MotionXToDelta_AbsoluteModeUnderAMirroredGrandparent)
{
    RootLeaf& leaf = RootLeaf::Create(*m_Graph);
    AnimationMotionXToDeltaPlayable& delta = Over<AnimationMotionXToDeltaPlayable>(leaf);
    m_Input.rootMotionWanted = true;
    // Slot 2 is the root, slot 1 its rotated parent and slot 0 the mirrored grandparent, so the
    // parent's world scale has to be worked out through two levels.
    m_Input.rootTransformIndex = 2;
    // The squares add up to 0.99, so the components need normalizing before they can serve as a
    // rotation.
    const float4 parentTurn = Normalize(float4{0.3f, 0.4f, 0.5f, 0.7f});
    const float4 rootTurn = TurnAbout(2, 0.5f);
    m_Scene[0].scale = Vector4f(-1, 1, 1, 0);
    m_Scene[1].rotation = Quaternionf(parentTurn.x, parentTurn.y, parentTurn.z, parentTurn.w);
    m_Scene[2].rotation = Quaternionf(rootTurn.x, rootTurn.y, rootTurn.z, rootTurn.w);
    // With the parent's rotation taken with y and z negated, its world scale is exactly (-1, 1, 1);
    // any other rotation leaves a different diagonal, and the delta shows it.
    const float4 r = TurnAbout(0, 0.3f);
    leaf.rotation = r;
    leaf.position = float4{1, 2, 0, 0};
    Run(delta);
    ASSERT_TRUE(m_Result.m_RootMotion);
    // The scene root is at the local origin, so the leaf's whole position is the move. Its x is
    // mirrored, (1, 2, 0) to (-1, 2, 0), then the result is seen from the root's rotation, and the
    // next line mirrors x back.
    const float4 v = kinetra::QuaternionRotate(kinetra::Conjugate(rootTurn), {-1, 2, 0, 0});
    ExpectNear(m_Motion.m_DeltaX.t, {-v.x, v.y, v.z, 0});
    ExpectNear(m_Motion.m_DeltaX.q, kinetra::QuaternionMultiply(kinetra::Conjugate(rootTurn), r), true);
}

TEST_F(RootPlayablesTest, MotionXToDelta_AnchoringStartsAtTheSceneRoot)
{
    RootLeaf& leaf = RootLeaf::Create(*m_Graph);
    AnimationMotionXToDeltaPlayable& delta = Over<AnimationMotionXToDeltaPlayable>(leaf);
    delta.SetAbsoluteMotion(false);
    const float4 sceneTurn = TurnAbout(1, 0.7f);
    m_Scene[0].position = Vector4f(3, 1, -2, 0);
    m_Scene[0].rotation = Quaternionf(sceneTurn.x, sceneTurn.y, sceneTurn.z, sceneTurn.w);
    leaf.position = float4{5, 0, 5, 0};
    leaf.rotation = TurnAbout(1, 0.2f);
    // Root motion is not asked for here, so the result is read from the root values. The first
    // pass takes the scene root as its anchor: (3, 1, -2) comes out although the leaf wrote (5, 0,
    // 5).
    Run(delta);
    ExpectNear(m_Position, {3, 1, -2, 0});
    // The computed rotation may come out as either q or -q, so its sign is aligned with the
    // expected one before the comparison by component.
    ExpectNear(kinetra::AlignSign(m_Rotation, sceneTurn), sceneTurn, true);

    SCOPED_TRACE("later passes move relative to the anchor");
    leaf.position = float4{5, 0, 6, 0};
    Run(delta);
    // The leaf moved by (0, 0, 1), and the step is turned from the leaf's first rotation into the
    // scene's: 0.7 - 0.2 = 0.5 radians about y. That adds about (0.479, 0, 0.878) to the anchor
    // and gives about (3.479, 1, -1.122).
    const float4 moved = float4{3, 1, -2, 0} + kinetra::QuaternionRotate(kinetra::QuaternionMultiply(sceneTurn, kinetra::Conjugate(TurnAbout(1, 0.2f))), {0, 0, 1, 0});
    ExpectNear(m_Position, moved);
}

TEST_F(RootPlayablesTest, MotionXToDelta_EveryOneListsTheSharedClip)
{
    RootLeaf& leaf = RootLeaf::Create(*m_Graph);
    AnimationMotionXToDeltaPlayable& first = Over<AnimationMotionXToDeltaPlayable>(leaf);
    AnimationMotionXToDeltaPlayable& second = *AnimationMotionXToDeltaPlayable::Create(*m_Graph);
    ASSERT_TRUE(m_Graph->Connect(&first, 0, &second, -1));
    dynamic_array<AnimationClip*> clips(kMemTest);
    second.CollectAnimationClips(clips);
    // Each of the two delta playables in the chain adds an entry and the leaf adds none. The list
    // keeps duplicates, so its size counts playables, while the equal pointers show that there is
    // one clip.
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0], clips[1]);
    EXPECT_EQ(clips[0]->GetHideFlags(), 61u);
    EXPECT_EQ(clips[0]->GetPositionCurves().size(), 1u);
    EXPECT_EQ(clips[0]->GetRotationCurves().size(), 1u);
}
} // namespace AnimationRootPlayablesTestsDetail
