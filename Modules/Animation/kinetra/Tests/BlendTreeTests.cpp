/*
 * Checks how a blend tree turns parameter values into a weight for each clip, and into the rates
 * and the blended duration that go with them. A test writes a tree with a writer, sets parameters
 * by identifier, evaluates the tree and compares the weights gathered by clip index. Children are
 * named by their position in the order of adding, so the root is added first and the rest must
 * follow in the order the child lists expect. One evaluation object keeps its output and workspace
 * between runs, and some tests use this to show that nothing of an earlier tree remains.
 */
#include "Modules/Animation/kinetra/BlendTree.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Serialize/Blobification/BlobWriter.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace BlendTreeTestsDetail
{
using namespace kinetra;

// One heap serves all builders. It is created on first use and outlives each builder local to a
// test, so it still exists when a builder's destructor frees its tree there.
memory::HeapAllocator& TestHeap()
{
    static memory::HeapAllocator heap(kMemAnimation);
    return heap;
}

// A tree written at run time, freed with DestroyBlendTreeConstant.
class TreeBuilder : public AnimationDataWriter::BlendTreeWriter
{
public:
    TreeBuilder() : BlendTreeWriter(TestHeap()) {}
    // The tree goes with the builder, so a reference from Build() holds only while the builder
    // lives.
    ~TreeBuilder() { DestroyBlendTreeConstant(m_Tree, TestHeap()); }
    // The default parameter identifiers 1 and 2 match the first two of Evaluation, so a test can
    // set x with Set(1, ...) and y with Set(2, ...).
    BlendTreeNodeConstant& AddNode(BlendTreeType type, const std::vector<uint32_t>& children, uint32_t eventX = 1,
                                   uint32_t eventY = 2)
    {
        return BlendTreeWriter::AddNode(type, children, eventX, eventY);
    }
    // Call this once for each builder: the destructor frees the one tree whose pointer is kept
    // here.
    BlendTreeConstant& Build()
    {
        m_Tree = BlendTreeWriter::Build();
        return *m_Tree;
    }

private:
    BlendTreeConstant* m_Tree = nullptr;
};

// Float parameters with identifiers 1, 2, 3, 4 and an evaluation's per-instance records.
class Evaluation
{
public:
    Evaluation() : m_Heap(kMemAnimation)
    {
        // The slot of a parameter is its identifier minus 1, which Set() relies on. The
        // identifiers are written before the value array is created from this description.
        m_Parameters = CreateValueArrayConstant(4, ValueType::kFloat, m_Heap);
        for (uint32_t i = 0; i < 4; ++i)
            m_Parameters->m_ValueArray[i].m_ID = i + 1;
        m_Values = CreateValueArray(m_Parameters, m_Heap);
        m_Input = CreateBlendTreeInput(m_Heap);
        // The input points at the same description and values that this object owns, so a later
        // Set() is seen by the next evaluation without rebuilding the input.
        m_Input->m_Parameters = m_Parameters;
        m_Input->m_Values = m_Values;
        m_Output = CreateBlendTreeOutput(8, m_Heap);
        m_Workspace = CreateBlendTreeWorkspace(16, m_Heap);
    }
    // Releases in the reverse order of creation: the input goes before the values it points at,
    // and the values before their description. The heap is a member and goes last.
    ~Evaluation()
    {
        DestroyBlendTreeWorkspace(m_Workspace, m_Heap);
        DestroyBlendTreeOutput(m_Output, m_Heap);
        DestroyBlendTreeInput(m_Input, m_Heap);
        DestroyValueArray(m_Values, m_Heap);
        DestroyValueArrayConstant(m_Parameters, m_Heap);
    }
    // Takes identifiers 1 to 4. There is no check, and 0 would wrap round to a huge index.
    void Set(uint32_t id, float value) { m_Values->m_FloatValues[id - 1] = value; }
    // The weight of each clip 0..count-1 (0 when it has no entry).
    std::vector<float> Weights(const BlendTreeConstant& tree, uint32_t count, const BlendTreeClipLengths& clips = {})
    {
        // The output is overwritten in place, so output() afterwards describes the last tree
        // evaluated.
        EvaluateBlendTree(tree, *m_Input, *m_Output, *m_Workspace, clips);
        std::vector<float> weights(count, 0.0f);
        for (uint32_t i = 0; i < m_Output->m_LeafCount; ++i)
        {
            // The leaf count covers unused entries too; those have a negative clip index and are
            // passed over. The weight is assigned, not added, so a tree should use each clip once
            // for its weights to be read this way.
            const BlendTreeLeaf& leaf = m_Output->m_Leaves[i];
            if (leaf.m_ClipIndex >= 0 && uint32_t(leaf.m_ClipIndex) < count)
                weights[leaf.m_ClipIndex] = leaf.m_Weight;
        }
        return weights;
    }
    BlendTreeOutput& output() { return *m_Output; }

private:
    memory::HeapAllocator m_Heap;
    ValueArrayConstant* m_Parameters;
    ValueArray* m_Values;
    BlendTreeInput* m_Input;
    BlendTreeOutput* m_Output;
    BlendTreeWorkspace* m_Workspace;
};

void ExpectWeights(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // A fatal check, so that differing sizes end this helper before the loop could read past the
    // shorter vector. The calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    // The tolerance of 1e-3 leaves room for expected values rounded to four digits, such as
    // 0.5714.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-3f) << "child " << i;
}
} // namespace BlendTreeTestsDetail

using namespace BlendTreeTestsDetail;

TEST(BlendTree, WeighsChildrenByThresholdWhenOneDimensional)
{
    struct Case
    {
        const char* name;
        std::vector<float> thresholds;
        float x;
        std::vector<float> expected;
    };
    // Between two thresholds the weight is shared by distance: for 0, 1, 3 and x = 2 it is (2 - 1)
    // / (3 - 1) = 0.5 for the last child and the rest for the middle one. Outside the range the
    // end child takes all. Equal thresholds leave no span to divide by, and both children get 1,
    // so the weights can add up to 2.
    const Case cases[] = {
        {"between", {0, 1}, 0.25f, {0.75f, 0.25f}},
        {"below clamps", {0, 1}, -3, {1, 0}},
        {"above clamps", {0, 1}, 7, {0, 1}},
        {"three children, middle span", {0, 1, 3}, 2, {0, 0.5f, 0.5f}},
        {"equal thresholds both full", {0.5f, 0.5f}, 0.5f, {1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TreeBuilder builder;
        // The root takes index 0, so the child for threshold i is node i + 1. Its leaf plays clip
        // i, which keeps the expected weights in the order of the thresholds.
        std::vector<uint32_t> children;
        for (uint32_t i = 0; i < c.thresholds.size(); ++i)
            children.push_back(i + 1);
        builder.Set1D(builder.AddNode(BlendTreeType::kSimple1D, children), c.thresholds);
        for (uint32_t i = 0; i < c.thresholds.size(); ++i)
            builder.AddLeaf(i);
        const BlendTreeConstant& tree = builder.Build();
        Evaluation evaluation;
        evaluation.Set(1, c.x);
        ExpectWeights(evaluation.Weights(tree, uint32_t(c.thresholds.size())), c.expected);
    }
}

TEST(BlendTree, WeighsChildrenByDirectionWhenTwoDimensional)
{
    struct Case
    {
        const char* name;
        BlendTreeType type;
        std::vector<kinetra::float2> positions;
        kinetra::float2 input;
        std::vector<float> expected;
    };
    // Clip 0 is the centre, then come right, up, left and down, so the expected weights below read
    // in that order.
    const std::vector<kinetra::float2> cross = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // In the simple type the input is split along the two neighbouring directions and the centre
    // takes what is left: (0.5, 0.5) is half right and half up, leaving 0, while (0.5, 0) leaves
    // 0.5. Beyond a child the weight stays at 1. Where no such split exists, as with zero input
    // and no centre child or an input square to two opposite sides, the children share evenly. Two
    // children at the centre give no weights at all.
    const Case cases[] = {
        {"simple: on a child beyond its position", BlendTreeType::kSimpleDirectional2D, cross, {2, 0}, {0, 1, 0, 0, 0}},
        {"simple: halfway to a child", BlendTreeType::kSimpleDirectional2D, cross, {0.5f, 0}, {0.5f, 0.5f, 0, 0, 0}},
        {"simple: between two sides", BlendTreeType::kSimpleDirectional2D, cross, {0.5f, 0.5f}, {0, 0.5f, 0.5f, 0, 0}},
        {"simple: two children at the centre",
         BlendTreeType::kSimpleDirectional2D,
         {{0, 0}, {0, 0}, {1, 0}},
         {1, 0},
         {0, 0, 0}},
        {"simple: zero input without a centre child",
         BlendTreeType::kSimpleDirectional2D,
         {{1, 0}, {-1, 0}},
         {0, 0},
         {0.5f, 0.5f}},
        {"simple: opposite sides only", BlendTreeType::kSimpleDirectional2D, {{1, 0}, {-1, 0}}, {0, 1}, {0.5f, 0.5f}},
        {"freeform directional at the origin",
         BlendTreeType::kFreeformDirectional2D,
         {{0, 0}, {1, 0}, {0, 1}},
         {0, 0},
         {1, 0, 0}},
        {"freeform directional on a child",
         BlendTreeType::kFreeformDirectional2D,
         {{0, 0}, {1, 0}, {0, 1}},
         {1, 0},
         {0, 1, 0}},
        {"freeform cartesian on a child",
         BlendTreeType::kFreeformCartesian2D,
         {{0, 0}, {1, 0}, {0, 1}},
         {0, 1},
         {0, 0, 1}},
        {"freeform cartesian midway", BlendTreeType::kFreeformCartesian2D, {{0, 0}, {1, 0}}, {0.5f, 0}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TreeBuilder builder;
        std::vector<uint32_t> children;
        for (uint32_t i = 0; i < c.positions.size(); ++i)
            children.push_back(i + 1);
        // The flag has to agree with the node type, since directional and cartesian freeform nodes
        // need different data for their child pairs.
        builder.Set2D(builder.AddNode(c.type, children), c.positions, c.type == BlendTreeType::kFreeformDirectional2D);
        for (uint32_t i = 0; i < c.positions.size(); ++i)
            builder.AddLeaf(i);
        const BlendTreeConstant& tree = builder.Build();
        Evaluation evaluation;
        evaluation.Set(1, c.input.x);
        evaluation.Set(2, c.input.y);
        ExpectWeights(evaluation.Weights(tree, uint32_t(c.positions.size())), c.expected);
    }
}

TEST(BlendTree, TakesParametersAsWeightsWhenDirect)
{
    struct Case
    {
        const char* name;
        std::vector<float> parameters; // ids 1, 2, 3
        bool normalised;
        std::vector<float> expected;
    };
    // Normalising divides only when the total is above 1: 0.8 / 1.4 = 0.5714 and 0.6 / 1.4 =
    // 0.4286. The total counts negative parameters, so 0.8 + 0.6 - 0.5 = 0.9 stays below 1 and the
    // weights are left alone, although those that remain add up to 1.4.
    const Case cases[] = {
        {"normalised above a total of 1", {0.8f, 0.6f, 0}, true, {0.5714f, 0.4286f, 0}},
        {"not normalised", {0.8f, 0.6f, 0}, false, {0.8f, 0.6f, 0}},
        {"a negative parameter weighs 0 but lowers the total", {0.8f, 0.6f, -0.5f}, true, {0.8f, 0.6f, 0}},
        {"normalised total below 1 stays", {0.3f, 0.2f, 0}, true, {0.3f, 0.2f, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TreeBuilder builder;
        BlendTreeNodeConstant& root = builder.AddNode(BlendTreeType::kDirect, {1, 2, 3, 4});
        // The fourth child has no parameter index and must weigh 0 without disturbing the other
        // three.
        builder.SetDirect(root, {1, 2, 3, kBlendTreeNoIndex}, c.normalised);
        for (uint32_t i = 0; i < 4; ++i)
            builder.AddLeaf(i);
        const BlendTreeConstant& tree = builder.Build();
        Evaluation evaluation;
        for (uint32_t i = 0; i < c.parameters.size(); ++i)
            evaluation.Set(i + 1, c.parameters[i]);
        std::vector<float> expected = c.expected;
        expected.push_back(0); // the child without a parameter
        ExpectWeights(evaluation.Weights(tree, 4), expected);
    }
}

TEST(BlendTree, ScalesTheDurationByTheWeightedLeavesWhenEvaluated)
{
    const float lengths[] = {2.0f, 4.0f};
    const BlendTreeClipLengths clips{2, lengths};
    struct Case
    {
        const char* name;
        float first, second; // direct parameters
        float expectedDuration;
        uint32_t expectedEntries;
    };
    // A leaf's length is its clip length times its duration: 2 * 1 = 2 and 4 * 2 = 8. The weighted
    // sum is divided by the total weight, so 0.25 each gives 2.5 / 0.5 = 5. With no weight at all
    // the duration is 1, which avoids 0 / 0, and a leaf of weight 0 gets no entry.
    const Case cases[] = {
        {"weights summing to 0.5 double the duration", 0.25f, 0.25f, (0.25f * 2 + 0.25f * 8) / 0.5f, 2},
        {"no leaf weighted gives 1", 0, 0, 1, 0},
        {"full weight on one", 1, 0, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TreeBuilder builder;
        builder.SetDirect(builder.AddNode(BlendTreeType::kDirect, {1, 2}), {1, 2}, false);
        builder.AddLeaf(0, 1.0f);
        builder.AddLeaf(1, 2.0f).m_Mirror = true;
        const BlendTreeConstant& tree = builder.Build();
        EXPECT_EQ(GetBlendTreeLeafCount(tree), 2u);
        Evaluation evaluation;
        evaluation.Set(1, c.first);
        evaluation.Set(2, c.second);
        // The weights returned are not needed here; the call fills the output that is read below.
        evaluation.Weights(tree, 2, clips);
        BlendTreeOutput& output = evaluation.output();
        EXPECT_FLOAT_EQ(output.m_BlendDuration, c.expectedDuration);
        uint32_t used = 0;
        for (uint32_t i = 0; i < output.m_LeafCount; ++i)
        {
            const BlendTreeLeaf& leaf = output.m_Leaves[i];
            if (leaf.m_ClipIndex < 0)
                continue;
            ++used;
            // The leaves were added in clip order, so the two indices agree in this tree. In
            // general they are separate numbers.
            EXPECT_EQ(leaf.m_LeafIndex, leaf.m_ClipIndex);
            // The rate is one over the leaf's duration, so the second clip, at duration 2, plays
            // at 0.5.
            EXPECT_FLOAT_EQ(leaf.m_RateFactor, leaf.m_ClipIndex == 1 ? 0.5f : 1.0f);
            EXPECT_EQ(leaf.m_Mirror, leaf.m_ClipIndex == 1);
        }
        EXPECT_EQ(used, c.expectedEntries);
    }
}

// A tree of one clip gives it the whole weight, the rate of its duration and the clip's length times
// that duration, and leaves no entry of a tree evaluated before it in the same output.
TEST(BlendTree, ATreeOfOneClipGivesItTheWholeWeightAndItsScaledLength)
{
    const float lengths[] = {2.0f, 4.0f};
    struct Case
    {
        const char* name;
        uint32_t clip;
        float duration;
        BlendTreeClipLengths clips;
        float expectedRate;
        float expectedDuration;
    };
    // The duration of the blend is clip length times leaf duration, 4 * 2 = 8. A duration of 0
    // would make the rate 1 / 0, so the rate is 1 instead. A clip index at or past the count of
    // lengths has length 0: here the count is 1 and the clip is 1.
    const Case cases[] = {
        {"a clip of 4 s at half speed", 1, 2.0f, {2, lengths}, 0.5f, 8.0f},
        {"a duration of 0 plays at rate 1", 0, 0.0f, {2, lengths}, 1.0f, 0.0f},
        {"a clip past the lengths", 1, 1.0f, {1, lengths}, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A tree of two weighted leaves runs first so that the shared output holds two entries
        // before the single clip is evaluated.
        TreeBuilder two;
        two.SetDirect(two.AddNode(BlendTreeType::kDirect, {1, 2}), {1, 2}, false);
        two.AddLeaf(0);
        two.AddLeaf(1);
        TreeBuilder one;
        // The leaf is the first node added, so it is the root itself and no parent gives it a
        // weight.
        BlendTreeNodeConstant& leaf = one.AddLeaf(c.clip, c.duration);
        leaf.m_Mirror = true;
        leaf.m_CycleOffset = 0.25f;
        Evaluation evaluation;
        evaluation.Set(1, 0.5f);
        evaluation.Set(2, 0.5f);
        evaluation.Weights(two.Build(), 2, c.clips);
        evaluation.Weights(one.Build(), 2, c.clips);
        const BlendTreeOutput& output = evaluation.output();
        EXPECT_FLOAT_EQ(output.m_BlendDuration, c.expectedDuration);
        const BlendTreeLeaf& only = output.m_Leaves[0];
        EXPECT_EQ(only.m_ClipIndex, static_cast<int32_t>(c.clip));
        // The leaf index counts leaves within the tree, so it is 0 even where the clip index is 1.
        EXPECT_EQ(only.m_LeafIndex, 0);
        EXPECT_FLOAT_EQ(only.m_Weight, 1.0f);
        EXPECT_FLOAT_EQ(only.m_RateFactor, c.expectedRate);
        EXPECT_TRUE(only.m_Mirror);
        EXPECT_FLOAT_EQ(only.m_CycleOffset, 0.25f);
        for (uint32_t i = 1; i < output.m_LeafCount; ++i)
            EXPECT_EQ(output.m_Leaves[i].m_ClipIndex, -1) << "entry " << i << " of the tree before";
    }
}

TEST(BlendTree, AMissingNodeAndFreeformDataShortOfItsChildrenAreSkipped)
{
    // The trees of this test live in the arena and go with it, so the plain writer is used instead
    // of TreeBuilder, whose destructor would free the tree in another heap.
    memory::ChainedAllocator arena(kMemTest);
    AnimationDataWriter::BlendTreeWriter writer(arena);
    writer.Set1D(writer.AddNode(BlendTreeType::kSimple1D, {1, 2, 3}, 1), {0, 0.5f, 1});
    writer.AddLeaf(0);
    writer.AddLeaf(1);
    writer.AddLeaf(2);
    BlendTreeConstant& tree = *writer.Build();
    // Node 2 is the middle child, with clip 1 and threshold 0.5.
    tree.m_NodeArray[2].Set(nullptr);
    EXPECT_EQ(GetBlendTreeLeafCount(tree), 2u);
    Evaluation evaluation;
    evaluation.Set(1, 0.25f);
    // At 0.25 the first two children have half each. The half of the missing node is lost, not
    // handed to its neighbour, so the weights add up to 0.5.
    ExpectWeights(evaluation.Weights(tree, 3), {0.5f, 0.0f, 0.0f});
    evaluation.Set(1, 0.5f);
    // At 0.5 the whole weight falls on the missing node. Nothing is weighted, so the duration is
    // 1, as for a tree with no weighted leaf.
    ExpectWeights(evaluation.Weights(tree, 3), {0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(evaluation.output().m_BlendDuration, 1);

    for (const BlendTreeType type : {BlendTreeType::kFreeformCartesian2D, BlendTreeType::kFreeformDirectional2D})
    {
        AnimationDataWriter::BlendTreeWriter freeform(arena);
        BlendTreeNodeConstant& node = freeform.AddNode(type, {1, 2}, 1, 2);
        freeform.Set2D(node, {{0, 1}, {1, 0}}, type == BlendTreeType::kFreeformDirectional2D);
        freeform.AddLeaf(0);
        freeform.AddLeaf(1);
        BlendTreeConstant& short2D = *freeform.Build();
        // One entry is fewer than two children need. The node must then give no weights rather
        // than read past its data.
        short2D.m_NodeArray[0]->m_Blend2dData->m_ChildPairAvgMagInvCount = 1;
        ExpectWeights(evaluation.Weights(short2D, 2), {0.0f, 0.0f});
    }
}

TEST(BlendTree, CountsLeavesThroughNestedNodesWhenTheTreeIsStoredAndCopied)
{
    TreeBuilder builder;
    // Nodes are numbered as added: 0 is the root, 1 the nested node on parameter 2, then the
    // leaves 2, 3 and 4 with clips 2, 0 and 1. Clip order differs from leaf order, so mixing up
    // the two would show.
    builder.Set1D(builder.AddNode(BlendTreeType::kSimple1D, {1, 2}), {0, 1});
    builder.Set1D(builder.AddNode(BlendTreeType::kSimple1D, {3, 4}, 2), {0, 1});
    builder.AddLeaf(2);
    builder.AddLeaf(0);
    builder.AddLeaf(1);
    BlendTreeConstant& tree = builder.Build();
    EXPECT_EQ(GetBlendTreeLeafCount(tree), 3u);

    Evaluation evaluation;
    evaluation.Set(1, 0.5f);
    evaluation.Set(2, 0.25f);
    // The root gives 0.5 to each side. The nested node splits its half at 0.25 into 0.75 * 0.5 =
    // 0.375 for clip 0 and 0.25 * 0.5 = 0.125 for clip 1; clip 2 keeps 0.5.
    const std::vector<float> expected = {0.375f, 0.125f, 0.5f};
    ExpectWeights(evaluation.Weights(tree, 3), expected);

    // The tree as one block, moved: offsets still lead to the nodes and their data.
    size_t size = 0;
    void* stored = BuildBlob(tree, kMemTest, size);
    void* moved = QUARN_MALLOC_ALIGNED(kMemTest, size, 16);
    memcpy(moved, stored, size);
    // The first block is overwritten but not yet freed, so a link that still led into it would
    // read the fill bytes and spoil the count or the weights.
    memset(stored, 0xCD, size);
    const BlendTreeConstant& copy = *static_cast<BlendTreeConstant*>(moved);
    EXPECT_EQ(GetBlendTreeLeafCount(copy), 3u);
    ExpectWeights(evaluation.Weights(copy, 3), expected);
    // The copy is a single block with its nodes inside, so one free releases it;
    // DestroyBlendTreeConstant is for trees built piece by piece.
    QUARN_FREE(kMemTest, moved);
    QUARN_FREE(kMemTest, stored);

    // A tree without nodes has no root to start from. It counts no leaves and gives the duration
    // 1, even though the same output was filled by the trees before.
    BlendTreeConstant empty;
    EXPECT_EQ(GetBlendTreeLeafCount(empty), 0u);
    evaluation.Weights(empty, 3);
    EXPECT_FLOAT_EQ(evaluation.output().m_BlendDuration, 1);
}
