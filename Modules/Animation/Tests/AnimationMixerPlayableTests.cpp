// The mixer over input playables of known values: forwarding one fully weighted input, completing
// partial weights with the defaults (not when additive), clearing everything at weight 0, skipping
// negative weights, keeping the root-motion pass's float flags, taking inputs connected after a blend
// into the next one; and the blend tree's leaves: binding
// clears surplus clips but never the pose input, and a mirrored state's leaves play half a cycle on
// with their mirror inverted; a leaf is a clip only where a clip playable feeds the input.
#include "Modules/Animation/Director/AnimationMixerPlayable.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Director/AnimationBlendTreePlayable.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Tests/PassValuesTest.h"
#include "Modules/Animation/kinetra/EvaluationRecords.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace AnimationMixerPlayableTests
{
using namespace kinetra;

// Writes its value into position 0 and float 1 in the animation pass, and flags float 0 (the
// root-motion float) in the root-motion pass only.
class ValuePlayable final : public AnimationPlayable
{
public:
    ValuePlayable(PlayableGraph& graph, float value) : AnimationPlayable(graph), m_Value(value) {}
    // Adds the new playable to the graph and returns a plain pointer. The tests never delete it
    // themselves.
    static ValuePlayable* Create(PlayableGraph& graph, float value)
    {
        ValuePlayable* playable = QUARN_NEW_ARGS(ValuePlayable, kMemDirector, graph, value);
        graph.AddPlayable(playable);
        return playable;
    }
    void ProcessRootMotion(const AnimationBindingContext&, const AnimationPassInput&,
                           AnimationPassOutput& output) override
    {
        // Both passes write into the result the caller supplies through output, so the playable
        // keeps no buffers of its own.
        AnimationPassResult& result = *output.result;
        // Clears the float flags first, so float 0 is the single float flagged in this pass and
        // float 1 is left to the animation pass.
        SetFloatValueArrayMask(*result.m_Mask, false);
        result.m_Values->m_FloatValues[0] = m_Value;
        result.m_Mask->m_FloatValues[0] = true;
        result.m_RootMotion = true;
    }
    void ProcessAnimation(const AnimationBindingContext&, const AnimationPassInput&,
                          AnimationPassOutput& output) override
    {
        AnimationPassResult& result = *output.result;
        // Clears every flag, float 0 included. The test on root-motion floats needs this: a flag
        // on float 0 after the animation pass cannot have come from an input.
        SetValueArrayMask(*result.m_Mask, false);
        result.m_Values->m_PositionValues[0] = float4{m_Value, 0, 0, 0};
        result.m_Mask->m_PositionValues[0] = true;
        result.m_Values->m_FloatValues[1] = m_Value;
        result.m_Mask->m_FloatValues[1] = true;
    }

private:
    float m_Value;
};

// Fixture that runs a mixer over ValuePlayable inputs. The graph, context, pass input, output,
// result and defaults are inherited and shared by every mixer a test creates.
class MixerTest : public PassValuesTest
{
protected:
    void SetUp() override
    {
        // One position and two floats. The last number of each entry is the index within the
        // arrays of its type, so ids 2 and 3 are float 0 and float 1, the slots ValuePlayable
        // writes.
        MakePassValues("Mixer", {{1, static_cast<uint32_t>(ValueType::kPosition), 0},
                                 {2, static_cast<uint32_t>(ValueType::kFloat), 0},
                                 {3, static_cast<uint32_t>(ValueType::kFloat), 1}});
        // The default of 10 differs from every input value used, so any share of it in a blend
        // shows in the result.
        m_Defaults->m_PositionValues[0] = float4{10, 0, 0, 0};
        m_Defaults->m_FloatValues[0] = 10;
        m_Defaults->m_FloatValues[1] = 10;
    }
    // A mixer of inputs with these values and weights, bound and evaluated through both passes.
    AnimationMixerPlayable& Mix(const std::vector<std::pair<float, float>>& inputs)
    {
        AnimationMixerPlayable& mixer = *AnimationMixerPlayable::Create(*m_Graph);
        for (const auto& [value, weight] : inputs)
        {
            // Port -1 appends an input, which is why the lines below find it at GetInputCount() -
            // 1.
            m_Graph->Connect(ValuePlayable::Create(*m_Graph, value), 0, &mixer, -1);
            // A connection weighs 1 and a negative weight is refused: start every input from 0.
            mixer.SetInputWeight(mixer.GetInputCount() - 1, 0.0f);
            mixer.SetInputWeight(mixer.GetInputCount() - 1, weight);
        }
        Evaluate(mixer);
        return mixer;
    }
    void Evaluate(AnimationMixerPlayable& mixer)
    {
        // Has to come after the inputs are connected and before either pass. It is repeated on
        // each evaluation because a test may have connected more inputs since the last one.
        mixer.ReallocateSubtree(m_Context);
        // Starts with every flag set, so a flag found false afterwards was cleared by the mixer
        // and not merely left untouched. The case with all weights 0 depends on this.
        SetValueArrayMask(*m_Result->m_Mask, true);
        // The root-motion pass runs first, into the same result, because the animation pass must
        // keep the float flags it leaves behind.
        mixer.ProcessRootMotion(m_Context, m_Input, m_Output);
        mixer.ProcessAnimation(m_Context, m_Input, m_Output);
    }
    bool PositionWritten() const { return m_Result->m_Mask->m_PositionValues[0]; }
};

TEST_F(MixerTest, WeightsDecideWhatContributesAndHowTheRestIsCompleted)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<float, float>> inputs; // value, weight
        bool additive;
        bool written;
        // Expected x of position 0. It is compared only when written is true, so the 0 in the
        // unwritten case is a filler.
        float position;
    };
    // With the default at 10, a lone input of 2 at 0.5 gives 0.5 * 2 + 0.5 * 10 = 6, or just 1
    // when additive. Weights of 0.25 and 0.75 already sum to 1, so 0.25 * 2 + 0.75 * 4 = 3.5 takes
    // nothing from the default.
    const Case cases[] = {
        {"one input at 1, the others at 0, is that input exactly", {{0.0f, 0.0f}, {2.5f, 1.0f}, {7.0f, 0.0f}}, false,
         true, 2.5f},
        {"one input at 0.5 alone is completed with 0.5 of the defaults", {{2.0f, 0.5f}}, false, true, 6.0f},
        {"an additive input at 0.5 is not completed", {{2.0f, 0.5f}}, true, true, 1.0f},
        {"two inputs accumulate by their weights", {{2.0f, 0.25f}, {4.0f, 0.75f}}, false, true, 3.5f},
        {"all weights 0 animate nothing", {{2.0f, 0.0f}, {4.0f, 0.0f}}, false, false, 0.0f},
        {"a negative weight does not contribute", {{100.0f, -0.5f}, {2.0f, 1.0f}}, false, true, 2.0f},
    };
    for (const Case& c : cases)
    {
        // The pass input is shared by all cases, so the flag is set each time and does not carry
        // over from the additive case.
        m_Input.additive = c.additive;
        AnimationMixerPlayable& mixer = Mix(c.inputs);
        EXPECT_EQ(PositionWritten(), c.written) << c.name;
        if (c.written)
        {
            EXPECT_NEAR(Position(), c.position, 1e-6f) << c.name;
        }
        // The list may be shorter than the input count but must hold no null entries, also when no
        // input contributes.
        for (AnimationPlayable* input : mixer.GetActiveInputs())
            EXPECT_NE(input, nullptr) << c.name;
    }
}

// ValuePlayable flags float 0 in the root-motion pass and clears it in the animation pass, so the
// flag survives only if the mixer itself carries it over.
TEST_F(MixerTest, AFloatFlaggedByTheRootMotionPassStaysFlaggedThroughTheAnimationPass)
{
    Mix({{2.0f, 0.5f}, {4.0f, 0.5f}});
    EXPECT_TRUE(m_Result->m_Mask->m_FloatValues[0]) << "no input of the animation pass flags it";
    // 0.5 * 2 + 0.5 * 4 = 3. The weights sum to 1, so the default of 10 has no share, and the
    // animation pass must leave this value alone.
    EXPECT_NEAR(m_Result->m_Values->m_FloatValues[0], 3.0f, 1e-6f);
    EXPECT_TRUE(m_Result->m_RootMotion);
    EXPECT_TRUE(m_Result->m_Mask->m_FloatValues[1]);
    EXPECT_NEAR(m_Result->m_Values->m_FloatValues[1], 3.0f, 1e-6f);
}

// Nothing is evaluated here, so the capacity has to come from connecting inputs or setting their
// count, not from a blend.
TEST_F(MixerTest, TheContributionListsAreReservedAsInputsAreConnected)
{
    AnimationMixerPlayable& mixer = *AnimationMixerPlayable::Create(*m_Graph);
    for (int32_t i = 0; i < 5; ++i)
        m_Graph->Connect(ValuePlayable::Create(*m_Graph, 1.0f), 0, &mixer, -1);
    EXPECT_GE(mixer.GetContributionCapacity(), 5u);
    // Raises the count without connecting playables. The capacity must follow the count of inputs,
    // empty ones included.
    mixer.SetInputCount(9);
    EXPECT_GE(mixer.GetContributionCapacity(), 9u);
}

TEST_F(MixerTest, InputsConnectedAfterABlendJoinTheNextOneWithTheEarlierInputs)
{
    AnimationMixerPlayable& mixer = Mix({{2.0f, 0.25f}, {4.0f, 0.25f}});
    // Confirms that the lists hold two contributions before they have to grow. The rest of the
    // test means nothing otherwise.
    ASSERT_EQ(mixer.GetActiveInputs().size(), 2u);
    // The lists outgrow their storage while they hold the last blend's contributions.
    for (int32_t i = 0; i < 3; ++i)
    {
        m_Graph->Connect(ValuePlayable::Create(*m_Graph, 8.0f), 0, &mixer, -1);
        mixer.SetInputWeight(mixer.GetInputCount() - 1, 0.0f);
        mixer.SetInputWeight(mixer.GetInputCount() - 1, 1.0f / 6.0f);
    }
    Evaluate(mixer);
    // Five and not seven: the two entries of the earlier blend are replaced, not added to.
    EXPECT_EQ(mixer.GetActiveInputs().size(), 5u);
    // 0.5 + 1 + 4 = 5.5. The three new weights of 1/6 bring the total from 0.5 to 1, so no default
    // is mixed in. Losing the two earlier inputs would give 4 + 0.5 * 10 = 9 instead.
    EXPECT_NEAR(Position(), 0.25f * 2.0f + 0.25f * 4.0f + 0.5f * 8.0f, 1e-5f);
}

// Fixture with a blend tree of four inputs and a list of four clips. Inputs 0 to 2 can take
// leaves, and input 3, the last, is the pose input.
class BlendTreeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Graph = ResolvePlayableGraph(CreatePlayableGraph("BlendTree"));
        for (int32_t i = 0; i < 4; ++i)
            m_Clips.push_back(Object::Produce<AnimationClip>());
        m_ClipList.m_Count = static_cast<uint32_t>(m_Clips.size());
        // The list points into the vector's storage, so m_Clips must not grow after this line.
        m_ClipList.m_Clips = m_Clips.data();
        m_Tree = AnimationBlendTreePlayable::Create(*m_Graph);
        m_Tree->CreateBlendTreeInputs(4);
    }
    void TearDown() override
    {
        // The graph goes first, since its clip playables may still refer to the clips destroyed
        // below.
        DestroyPlayableGraph(m_Graph->GetHandle());
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
    }

    PlayableGraph* m_Graph = nullptr;
    std::vector<AnimationClip*> m_Clips;
    StateMachineClipList m_ClipList;
    AnimationBlendTreePlayable* m_Tree = nullptr;
    // Backs the trees, parameter values, outputs and workspaces the tests build. The tests do not
    // free them one by one.
    memory::ChainedAllocator m_Arena{kMemTest};
};

TEST_F(BlendTreeTest, FindsAClipOnlyWhereAClipPlayableFeedsTheInput)
{
    // Port 1 already holds a clip playable, so it is disconnected before another playable takes
    // that port.
    m_Tree->DisconnectInput(1);
    m_Graph->Connect(ValuePlayable::Create(*m_Graph, 1.0f), 0, m_Tree, 1);
    m_Tree->DisconnectInput(2);
    EXPECT_NE(m_Tree->GetClipInput(0), nullptr);
    EXPECT_EQ(m_Tree->GetClipInput(1), nullptr) << "another animation playable";
    EXPECT_EQ(m_Tree->GetClipInput(2), nullptr) << "nothing connected";
    // An index beyond the four inputs yields null, just as an empty input does.
    EXPECT_EQ(m_Tree->GetClipInput(7), nullptr) << "past the inputs";
    // Each As function returns the object itself for its own kind and null for the others, which
    // lets GetClipInput tell a clip playable from another playable.
    EXPECT_EQ(m_Tree->AsClipPlayable(), nullptr);
    EXPECT_EQ(m_Tree->AsPosePlayable(), nullptr);
    EXPECT_EQ(m_Tree->AsBlendTreePlayable(), m_Tree);
    AnimationClipPlayable* clip = m_Tree->GetClipInput(0);
    EXPECT_EQ(clip->AsClipPlayable(), clip);
    EXPECT_EQ(clip->AsBlendTreePlayable(), nullptr);
}

TEST_F(BlendTreeTest, BindingClearsTheSurplusClipsButNotThePoseInput)
{
    // Gives every input a clip that the leaf does not use, so a replaced, a cleared and an
    // untouched input can be told apart.
    for (int32_t i = 0; i < 4; ++i)
        m_Tree->GetClipInput(i)->SetClip(m_Clips[3]);
    AnimationDataWriter::BlendTreeWriter writer(m_Arena);
    writer.AddLeaf(2);
    StateConstant state;
    state.m_NameID = 11;
    state.m_Loop = true;
    state.m_Speed = 1.5f;
    // One leaf against four inputs: input 0 takes clip 2, inputs 1 and 2 are surplus and lose
    // their clip, and input 3 keeps clip 3.
    m_Tree->BindBlendTreeLeaves(writer.Build(), &state, &m_ClipList);
    EXPECT_EQ(m_Tree->GetLeafCount(), 1u);
    EXPECT_EQ(m_Tree->GetClipInput(0)->GetClip(), m_Clips[2]);
    EXPECT_EQ(m_Tree->GetClipInput(0)->m_StateInfo.nameHash, 11);
    EXPECT_EQ(m_Tree->GetClipInput(0)->m_StateInfo.loop, 1);
    EXPECT_EQ(m_Tree->GetClipInput(1)->GetClip(), nullptr);
    EXPECT_EQ(m_Tree->GetClipInput(2)->GetClip(), nullptr);
    EXPECT_EQ(m_Tree->GetClipInput(3)->GetClip(), m_Clips[3]) << "the last input is the pose input";

    // Missing data leaves the inputs as they were.
    m_Tree->BindBlendTreeLeaves(nullptr, &state, &m_ClipList);
    EXPECT_EQ(m_Tree->GetClipInput(0)->GetClip(), m_Clips[2]);
}

TEST_F(BlendTreeTest, AMirroredStateGivesItsLeavesHalfACycleMoreAndInvertsTheirMirror)
{
    AnimationDataWriter::BlendTreeWriter writer(m_Arena);
    // The root blends nodes 1 and 2, the two leaves added next, by the parameter with id 5, at
    // thresholds 0 and 1.
    writer.Set1D(writer.AddNode(BlendTreeType::kSimple1D, {1, 2}, 5), {0.0f, 1.0f});
    BlendTreeNodeConstant& plain = writer.AddLeaf(0, 2.0f);
    plain.m_CycleOffset = 0.1f;
    BlendTreeNodeConstant& mirrored = writer.AddLeaf(1);
    mirrored.m_Mirror = true;
    BlendTreeConstant* tree = writer.Build();
    StateConstant state;
    state.m_Speed = 2.0f;
    m_Tree->BindBlendTreeLeaves(tree, &state, &m_ClipList);

    ValueArrayConstant* parameters = CreateValueArrayConstant(1, ValueType::kFloat, m_Arena);
    // The id must match the one given to the blend node, or the tree would not find its parameter.
    parameters->m_ValueArray[0].m_ID = 5;
    ValueArray* values = CreateValueArray(parameters, m_Arena);
    // Halfway between thresholds 0 and 1, so each leaf weighs 0.5.
    values->m_FloatValues[0] = 0.5f;
    BlendTreeInput input{parameters, values};
    // Sized for the two leaves, while the workspace is sized for all three nodes.
    BlendTreeOutput* output = CreateBlendTreeOutput(2, m_Arena);
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(tree->m_NodeCount, m_Arena);
    // The same bound tree is applied twice, so offsets and mirror flags must be set afresh and not
    // accumulate from the plain run to the mirrored one.
    for (const bool mirror : {false, true})
    {
        m_Tree->ApplyBlendTreeWeights(*tree, input, *output, *workspace, BlendTreeClipLengths{}, mirror, 0.2f);
        SCOPED_TRACE(mirror ? "mirrored state" : "plain state");
        const float extra = mirror ? 0.5f : 0.0f;
        AnimationClipPlayable& first = *m_Tree->GetClipInput(0);
        AnimationClipPlayable& second = *m_Tree->GetClipInput(1);
        EXPECT_NEAR(m_Tree->GetInputWeight(0), 0.5f, 1e-6f);
        EXPECT_NEAR(m_Tree->GetInputWeight(1), 0.5f, 1e-6f);
        // The leaf's own offset, the 0.2 passed in and the half cycle add up: 0.3 plain and 0.8
        // mirrored. The second leaf has no offset of its own, so it gets 0.2 and 0.7.
        EXPECT_NEAR(first.m_ExtraCycleOffset, 0.1f + 0.2f + extra, 1e-6f);
        EXPECT_NEAR(second.m_ExtraCycleOffset, 0.2f + extra, 1e-6f);
        EXPECT_EQ(first.m_PlaybackMirror, mirror);
        // The two mirrors combine as an exclusive or: a mirrored leaf in a mirrored state plays
        // unmirrored.
        EXPECT_EQ(second.m_PlaybackMirror, !mirror);
        EXPECT_NEAR(first.m_ClipSpeed, 2.0f * 0.5f, 1e-6f) << "the state speed times the leaf's rate";
    }
}

// Each application leaves every input at the weight the tree gives it now, whatever the inputs held
// before: a parameter moved, another state's tree, a pose input left weighted.
TEST_F(BlendTreeTest, EachApplicationLeavesEveryInputAtTheTreesWeightWhateverItHeldBefore)
{
    AnimationDataWriter::BlendTreeWriter blend(m_Arena);
    blend.Set1D(blend.AddNode(BlendTreeType::kSimple1D, {1, 2}, 5), {0.0f, 1.0f});
    blend.AddLeaf(0);
    blend.AddLeaf(1);
    BlendTreeConstant* blended = blend.Build();
    AnimationDataWriter::BlendTreeWriter single(m_Arena);
    single.AddLeaf(2, 2.0f);
    BlendTreeConstant* oneClip = single.Build();

    ValueArrayConstant* parameters = CreateValueArrayConstant(1, ValueType::kFloat, m_Arena);
    parameters->m_ValueArray[0].m_ID = 5;
    ValueArray* values = CreateValueArray(parameters, m_Arena);
    BlendTreeInput input{parameters, values};
    // Sized for the larger tree, with two leaves, and reused for the tree of one clip.
    BlendTreeOutput* output = CreateBlendTreeOutput(2, m_Arena);
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(blended->m_NodeCount, m_Arena);
    StateConstant state;
    struct Step
    {
        const char* name;
        BlendTreeConstant* tree;
        float parameter;
        bool poseWeighted; // the pose input left at 1 before the application
        // One weight per input, the pose input last.
        std::vector<float> want;
    };
    // The order matters: every step after the first starts from the weights the one before left.
    // With thresholds 0 and 1, a parameter of 0.25 gives 0.75 and 0.25. The tree of one clip gives
    // its leaf the full weight whatever the parameter.
    const Step steps[] = {
        {"halfway", blended, 0.5f, false, {0.5f, 0.5f, 0.0f, 0.0f}},
        {"the parameter moved", blended, 1.0f, false, {0.0f, 1.0f, 0.0f, 0.0f}},
        {"the same again, the pose input weighted", blended, 1.0f, true, {0.0f, 1.0f, 0.0f, 0.0f}},
        {"a tree of one clip", oneClip, 1.0f, true, {1.0f, 0.0f, 0.0f, 0.0f}},
        {"the blend again", blended, 0.25f, false, {0.75f, 0.25f, 0.0f, 0.0f}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        m_Tree->BindBlendTreeLeaves(step.tree, &state, &m_ClipList);
        // input holds this same array, so writing the value here is enough to move the parameter.
        values->m_FloatValues[0] = step.parameter;
        // Has to precede the application, which must bring the pose input back to 0 even when it
        // was left at 1.
        m_Tree->SetPoseInputActive(step.poseWeighted);
        m_Tree->ApplyBlendTreeWeights(*step.tree, input, *output, *workspace, BlendTreeClipLengths{}, false, 0.0f);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_NEAR(m_Tree->GetInputWeight(i), step.want[static_cast<size_t>(i)], 1e-6f) << "input " << i;
    }
}

TEST_F(BlendTreeTest, ThePoseInputIsWeightedAndAskedToCaptureWhenActive)
{
    m_Tree->SetPoseInputActive(true);
    EXPECT_EQ(m_Tree->GetInputWeight(3), 1.0f);
    // Activating also requests a capture from the clip playable at the pose input, not just a
    // weight of 1.
    EXPECT_TRUE(m_Tree->GetClipInput(3)->GetCaptureRequested());
    m_Tree->SetPoseInputActive(false);
    EXPECT_EQ(m_Tree->GetInputWeight(3), 0.0f);
}
} // namespace AnimationMixerPlayableTests
