// Animation playables and the evaluation of bound outputs: script playables passed through, the
// rebind flags, the driver's blend of several outputs by weight, and the stages of the batch steps.
#include "Modules/Animation/Director/AnimationOutputEvaluation.h"
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Director/Core/PlayableGraph.h"

#include <gtest/gtest.h>

#include <map>

namespace AnimationPlayableTests
{
using namespace kinetra;

// Writes fixed floats, each flagged as written, in both passes.
class WritingPlayable final : public AnimationPlayable
{
public:
    explicit WritingPlayable(PlayableGraph& graph) : AnimationPlayable(graph) {}
    // The graph takes the new playable through AddPlayable, so the tests hold plain references and
    // do not delete it themselves.
    static WritingPlayable& Create(PlayableGraph& graph)
    {
        WritingPlayable* playable = QUARN_NEW_ARGS(WritingPlayable, kMemDirector, graph);
        graph.AddPlayable(playable);
        return *playable;
    }
    void ProcessAnimation(const AnimationBindingContext&, const AnimationPassInput&, AnimationPassOutput& output) override
    {
        // Indices go into the arrays without a range check, so a key must be below the float count
        // of the result: 0 or 1 with the two-float constant of DriverTest.
        for (const auto& [index, value] : values)
        {
            output.result->m_Values->m_FloatValues[index] = value;
            // The flag is what makes the value count. A float left unflagged falls back to the
            // earlier blend or to its default, which the expectations of the blending test rely
            // on.
            output.result->m_Mask->m_FloatValues[index] = true;
        }
        ++evaluations;
    }
    void AllocateBindings(const AnimationBindingContext& context) override
    {
        // The base class does the actual allocation and the counter merely observes it, so the
        // call has to stay for the playable to have bindings.
        AnimationPlayable::AllocateBindings(context);
        ++allocations;
    }
    std::map<uint32_t, float> values;
    int evaluations = 0;
    int allocations = 0;
};

// Gives each test a graph of its own. TearDown reads the handle through m_Graph, so a test may
// destroy playables or further graphs, but m_Graph itself has to be alive when the test ends.
class GraphTest : public testing::Test
{
protected:
    void SetUp() override { m_Graph = ResolvePlayableGraph(CreatePlayableGraph("Test")); }
    void TearDown() override { DestroyPlayableGraph(m_Graph->GetHandle()); }
    PlayableGraph* m_Graph = nullptr;
};

TEST_F(GraphTest, AScriptPlayableBetweenAnimationPlayablesIsSkippedThroughItsInputAtTheEntryPort)
{
    AnimationPlayable& parent = *AnimationPlayable::Create(*m_Graph);
    Playable& script = *m_Graph->CreatePlayable(kPlayableKindAny);
    AnimationPlayable& first = *AnimationPlayable::Create(*m_Graph);
    AnimationPlayable& second = *AnimationPlayable::Create(*m_Graph);
    // The two connections below name ports 0 and 1 explicitly, so both ports have to exist first;
    // a connection to a port that does not exist is refused.
    script.SetInputCount(2);
    ASSERT_TRUE(m_Graph->Connect(&first, 0, &script, 0));
    ASSERT_TRUE(m_Graph->Connect(&second, 0, &script, 1));
    ASSERT_TRUE(m_Graph->Connect(&script, 0, &parent, -1));
    // The script playable feeds the parent from its port 0: the parent reads its input 0.
    EXPECT_EQ(parent.GetAnimationInput(0), &first);
    // The lookup passes through the script playable at one port and does not spread its inputs
    // over the parent: second sits at input 1 of the script, yet the parent has nothing at its own
    // input 1.
    EXPECT_EQ(parent.GetAnimationInput(1), nullptr);
    // Input 1 of the script still holds second after this, so the null below also shows that the
    // lookup does not move on to a neighbouring input.
    m_Graph->DestroyPlayable(first.GetHandle());
    EXPECT_EQ(parent.GetAnimationInput(0), nullptr) << "an empty input there yields no input";

    // An output whose source is a script playable starts at the input of its source port.
    AnimationPlayableOutput& output = *AnimationPlayableOutput::Create(*m_Graph);
    output.SetSourcePlayable(&script);
    // Port 1 leads to input 1 of the script, which is second. Port 0 would find nothing here,
    // because first was destroyed above.
    output.SetSourceOutputPort(1);
    EXPECT_EQ(output.GetAnimationRoot(), &second);
    output.SetSourcePlayable(&parent);
    // The source port is still 1, but parent is an animation playable itself, so it is the root as
    // it stands and no input is looked up.
    EXPECT_EQ(output.GetAnimationRoot(), &parent);
}

// Animators skip their per-frame walk while no playable anywhere is marked: every way a mark is set
// or cleared, a destruction included, keeps that answer true.
TEST_F(GraphTest, TheMarksOfAllGraphsAreKnownWithoutAWalk)
{
    // The answer is shared by all graphs of the process. A mark left over from elsewhere would let
    // the EXPECT_TRUE checks below pass for the wrong reason and make the EXPECT_FALSE checks
    // fail, so the test stops here.
    ASSERT_FALSE(AnimationPlayable::AnyInputsChanged()) << "no playable of an earlier test may stay marked";
    PlayableGraph& other = *ResolvePlayableGraph(CreatePlayableGraph("Other"));
    AnimationPlayable& root = *AnimationPlayable::Create(*m_Graph);
    AnimationPlayable& leaf = *AnimationPlayable::Create(*m_Graph);
    AnimationPlayable& otherRoot = *AnimationPlayable::Create(other);
    AnimationPlayable& otherLeaf = *AnimationPlayable::Create(other);

    // A connection marks the receiving end, so these two lines leave two marks: one on root and
    // one on otherRoot, in different graphs.
    ASSERT_TRUE(m_Graph->Connect(&leaf, 0, &root, -1));
    ASSERT_TRUE(other.Connect(&otherLeaf, 0, &otherRoot, -1));
    EXPECT_TRUE(AnimationPlayable::AnyInputsChanged());
    EXPECT_TRUE(root.SubtreeInputsChanged());
    AnimationBindingContext context;
    // The capture covers root and what is below it. One of the two marks goes, so root's own
    // answer turns false while the shared one has to stay true.
    root.CapturePoses(context, nullptr);
    EXPECT_TRUE(AnimationPlayable::AnyInputsChanged()) << "the other graph's mark stays";
    EXPECT_FALSE(root.SubtreeInputsChanged());
    EXPECT_TRUE(otherRoot.SubtreeInputsChanged());
    // A second connection of a marked playable counts once: one clear ends it.
    ASSERT_TRUE(other.Connect(AnimationPlayable::Create(other), 0, &otherRoot, -1));
    otherRoot.ClearInputsChanged();
    EXPECT_FALSE(AnimationPlayable::AnyInputsChanged());

    // A playable's own inner connection clears both ends' marks.
    AnimationPlayable& second = *AnimationPlayable::Create(*m_Graph);
    ASSERT_TRUE(m_Graph->Connect(&second, 0, &leaf, -1));
    ASSERT_TRUE(AnimationPlayable::AnyInputsChanged());
    // ConnectInternal takes both playables first and then both ports, unlike Connect. Here leaf is
    // the receiving end and still carries the mark from being joined to second, so clearing both
    // ends removes that older mark as well.
    AnimationPlayable::ConnectInternal(AnimationPlayable::Create(*m_Graph), &leaf, 0, -1);
    EXPECT_FALSE(AnimationPlayable::AnyInputsChanged());

    // A marked playable that is destroyed takes its mark with it, alone or with its graph.
    AnimationPlayable& otherMiddle = *AnimationPlayable::Create(other);
    ASSERT_TRUE(other.Connect(AnimationPlayable::Create(other), 0, &otherMiddle, -1));
    other.DestroyPlayable(otherMiddle.GetHandle());
    // The destroyed playable is checked after the flush, when its destruction has been completed,
    // so the expectation makes no claim about the state between the two calls.
    other.FlushDestroyedPlayables();
    EXPECT_FALSE(AnimationPlayable::AnyInputsChanged());
    // The mark of otherRoot was cleared earlier, so it has to be marked afresh for the graph's
    // destruction to have something to take away.
    ASSERT_TRUE(other.Connect(AnimationPlayable::Create(other), 0, &otherRoot, -1));
    ASSERT_TRUE(AnimationPlayable::AnyInputsChanged());
    // The fixture destroys m_Graph alone, so this call is both the step under test and the cleanup
    // of the second graph. The references to its playables must not be used afterwards.
    DestroyPlayableGraph(other.GetHandle());
    EXPECT_FALSE(AnimationPlayable::AnyInputsChanged());
}

TEST_F(GraphTest, AConnectionMarksItsPlayableUnlessAPlayableMadeItForItself)
{
    AnimationPlayable& root = *AnimationPlayable::Create(*m_Graph);
    AnimationPlayable& middle = *AnimationPlayable::Create(*m_Graph);
    AnimationPlayable& leaf = *AnimationPlayable::Create(*m_Graph);
    // The chain is leaf into middle into root. Making the upper link internally leaves root
    // unmarked, so the mark seen later can be put down to the connection of leaf.
    AnimationPlayable::ConnectInternal(&middle, &root, 0, -1);
    EXPECT_FALSE(root.SubtreeInputsChanged());
    ASSERT_TRUE(m_Graph->Connect(&leaf, 0, &middle, -1));
    EXPECT_TRUE(middle.GetInputsChanged());
    // The mark lies on middle, and root reports it because the question covers the whole subtree
    // below it.
    EXPECT_TRUE(root.SubtreeInputsChanged());
    AnimationBindingContext context;
    root.CapturePoses(context, nullptr);
    EXPECT_FALSE(root.SubtreeInputsChanged()) << "a capture clears the marks";
    // A refused connection marks as well.
    AnimationPlayable& refused = *AnimationPlayable::Create(*m_Graph);
    // The one input of middle comes from leaf, so port 5 is out of range. The capture above
    // cleared the earlier mark, so the one found next comes from this refused call.
    EXPECT_FALSE(m_Graph->Connect(&refused, 0, &middle, 5));
    EXPECT_TRUE(middle.GetInputsChanged());

    // A rebind request marks the playable and the top of its single-output chain.
    leaf.RequestRebind();
    EXPECT_TRUE(leaf.GetRebindRequested());
    EXPECT_EQ(AnimationPlayable::FindRebindRoot(&leaf), &root);
    EXPECT_TRUE(root.GetDescendantRebindRequested());
    // The descendant flag is set at the top of the chain and not on the playables passed on the
    // way, so a caller has to ask the root that FindRebindRoot returns.
    EXPECT_FALSE(middle.GetDescendantRebindRequested());
    // One call from the root serves the request: it clears the leaf's own flag and the root's
    // descendant flag, and leaves the bindings allocated.
    root.ReallocateSubtree(context);
    EXPECT_FALSE(leaf.GetRebindRequested());
    EXPECT_FALSE(root.GetDescendantRebindRequested());
    EXPECT_TRUE(root.GetBindingsAllocated());
    root.DeallocateSubtree();
    EXPECT_FALSE(leaf.GetBindingsAllocated());
}

// Two floats with defaults 1 and 2 and a pass input made for them.
class DriverTest : public GraphTest
{
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        // The constant describes the layout, and both the defaults and the result are built from
        // it, so it is created first and destroyed last of the three.
        m_Constant = CreateValueArrayConstant(2, ValueType::kFloat, m_Heap);
        m_Defaults = CreateValueArray(m_Constant, m_Heap);
        m_Defaults->m_FloatValues[0] = 1.0f;
        m_Defaults->m_FloatValues[1] = 2.0f;
        m_Context.valueConstant = m_Constant;
        m_Context.defaultValues = m_Defaults;
        m_Context.generation = 2;
        // The masks have to exist before InitializePassInput, which fills them in from the
        // context.
        CreatePassInputMasks(m_Input, *m_Constant, m_Heap);
        InitializePassInput(AnimationPass::kAnimation, m_Context, nullptr, false, m_Input);
        m_Output.result = CreateAnimationPassResult(m_Constant, false, false, m_Heap);
    }
    // Everything goes back to the heap it came from, dependents before the constant, and the graph
    // of the base fixture goes last.
    void TearDown() override
    {
        DestroyAnimationPassResult(m_Output.result, m_Heap);
        DestroyPassInputMasks(m_Input, m_Heap);
        DestroyValueArray(m_Defaults, m_Heap);
        DestroyValueArrayConstant(m_Constant, m_Heap);
        GraphTest::TearDown();
    }
    float Value(uint32_t index) const { return m_Output.result->m_Values->m_FloatValues[index]; }

    memory::HeapAllocator m_Heap{kMemTest};
    ValueArrayConstant* m_Constant = nullptr;
    ValueArray* m_Defaults = nullptr;
    AnimationBindingContext m_Context;
    AnimationPassInput m_Input;
    AnimationPassOutput m_Output;
};

TEST_F(DriverTest, OutputsBlendByWeightAndLaterOutputsFallBackToTheEarlierBlend)
{
    WritingPlayable& first = WritingPlayable::Create(*m_Graph);
    WritingPlayable& second = WritingPlayable::Create(*m_Graph);
    first.values = {{0, 10.0f}};
    second.values = {{1, 20.0f}};
    struct Case
    {
        const char* name;
        std::vector<AnimationOutputEntry> entries;
        float expected0, expected1;
    };
    // In the first case value 0 becomes 0.5 * 10 + 0.5 * 1 = 5.5, and the second output, which
    // does not write it, keeps 5.5 instead of returning to the default 1. Value 1 stays at its
    // default 2 until the second output replaces it with 20. In the second case value 0 is 1 +
    // 0.99 * 9 = 9.91.
    const Case cases[] = {
        // The second output lacks value 0: it keeps the first's half blend with the default.
        {"0.5 then 1.0", {{0.5f, &first, 0}, {1.0f, &second, 0}}, 5.5f, 20.0f},
        // One output below weight 1 goes through the temporary results.
        {"0.99 alone", {{0.99f, &first, 0}}, 1.0f + 0.99f * 9.0f, 2.0f},
        // Exactly 1: straight into the result; unwritten values take the defaults.
        {"1.0 alone", {{1.0f, &second, 0}}, 1.0f, 20.0f},
        {"an output without a root is skipped", {{1.0f, nullptr, 0}, {1.0f, &first, 0}}, 10.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<AnimationOutputEntry> entries(kMemTest);
        for (const AnimationOutputEntry& entry : c.entries)
            entries.push_back(entry);
        // The same result serves every case, so old values must not leak through: the first case
        // leaves 20 in value 1, and the second expects the default 2 there.
        EvaluateAnimationOutputs(AnimationPass::kAnimation, m_Context, m_Input, m_Output, entries);
        EXPECT_NEAR(Value(0), c.expected0, 1e-5f);
        EXPECT_NEAR(Value(1), c.expected1, 1e-5f);
        // The same pass input goes into the next case, so it must not come back still pointing at
        // values that belonged to this evaluation.
        EXPECT_EQ(m_Input.defaultValues, nullptr);
    }
    // The count holds over all the cases together, since both playables and the context stay the
    // same throughout the loop.
    EXPECT_EQ(first.allocations, 1) << "bindings are made once and reused";
    EXPECT_EQ(second.allocations, 1);
}

TEST_F(DriverTest, ThePassInputsAskTheRootMotionPassOnlyForRootValuesAndGravity)
{
    // The index has to be set before the call, because the requested mask is derived from the
    // context. It makes float 1 the gravity weight and leaves float 0 an ordinary value.
    m_Context.gravityWeightIndex = 1;
    InitializePassInput(AnimationPass::kRootMotion, m_Context, nullptr, true, m_Input);
    EXPECT_FALSE(m_Input.requestedMask->m_FloatValues[0]);
    EXPECT_TRUE(m_Input.requestedMask->m_FloatValues[1]);
    EXPECT_TRUE(m_Input.genericValuesWanted);
    EXPECT_TRUE(m_Input.rootMotionWanted);
    EXPECT_TRUE(m_Input.bodyMask->Get(kMaskRootBit));
    // The masks are reused, so the second call has to switch bits off as well as on. The two
    // passes split the floats between them: float 0 now belongs to this pass and float 1 no longer
    // does.
    InitializePassInput(AnimationPass::kAnimation, m_Context, nullptr, false, m_Input);
    EXPECT_TRUE(m_Input.requestedMask->m_FloatValues[0]);
    EXPECT_FALSE(m_Input.requestedMask->m_FloatValues[1]);
    EXPECT_FALSE(m_Input.genericValuesWanted);
}

TEST_F(GraphTest, EveryAnimationOutputRegistersBothBatchStepsAtTheAnimationStages)
{
    AnimationPlayableOutput& output = *AnimationPlayableOutput::Create(*m_Graph);
    dynamic_array<PlayableStageCallbackRequest> requests(kMemTest);
    output.AddStageCallbacks(requests);
    ASSERT_EQ(requests.size(), 2u);
    // The order of the requests is part of the expectation: the first step is registered for the
    // begin stage and comes before the second, registered for the end stage.
    EXPECT_EQ(requests[0].m_Callback, AnimationPlayableOutput::GetFirstBatchStep());
    EXPECT_EQ(requests[0].m_Phase, DirectorPhase::kUpdateAnimationBegin);
    EXPECT_EQ(requests[1].m_Callback, AnimationPlayableOutput::GetSecondBatchStep());
    EXPECT_EQ(requests[1].m_Phase, DirectorPhase::kUpdateAnimationEnd);
}
} // namespace AnimationPlayableTests
