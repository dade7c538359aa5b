// The connection-block pool: released blocks are reused by their size class, a playable's connections
// move up the classes as its inputs grow (and double in place past the largest), a class found empty
// asks for a refill that the director's time-sampling step carries out, the handle nodes of
// playables, graphs and outputs go back to pools of their own, and that step puts what came back in
// address order.
#include "Runtime/Director/Core/ConnectionBlock.h"

#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/HandleNode.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/ScriptPlayableOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace ConnectionBlockTests
{
// Every test starts from empty pools and leaves them empty.
class ConnectionBlockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DestroyAllPlayableGraphs();
        for (int32_t sizeClass = 0; sizeClass < kConnectionBlockSizeClasses; ++sizeClass)
            ASSERT_EQ(GetConnectionBlockPoolCounts(sizeClass).m_Allocated, 0u) << sizeClass;
        ASSERT_FALSE(IsConnectionBlockRefillRequested());
    }
    void TearDown() override { DestroyAllPlayableGraphs(); }

    static void ExpectCounts(int32_t sizeClass, uint32_t allocated, uint32_t inUse, uint32_t pooled)
    {
        const ConnectionBlockPoolCounts counts = GetConnectionBlockPoolCounts(sizeClass);
        EXPECT_EQ(counts.m_Allocated, allocated) << "class " << sizeClass;
        EXPECT_EQ(counts.m_InUse, inUse) << "class " << sizeClass;
        EXPECT_EQ(counts.m_Pooled, pooled) << "class " << sizeClass;
    }
};

TEST_F(ConnectionBlockTest, ReusesAReleasedBlockOnlyForItsOwnSizeClass)
{
    for (int32_t sizeClass = 0; sizeClass < kConnectionBlockSizeClasses; ++sizeClass)
    {
        SCOPED_TRACE(sizeClass);
        ConnectionBlock* first = AcquireConnectionBlock(sizeClass);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->m_SizeClass, sizeClass);
        EXPECT_EQ(first->m_Capacity, size_t{4} << sizeClass);
        EXPECT_GE(first->m_Inputs.capacity(), first->m_Capacity);
        EXPECT_TRUE(IsConnectionBlockRefillRequested()) << "the class list was empty";
        ExpectCounts(sizeClass, 1, 1, 0);
        first->m_Inputs.push_back(PlayableInput{nullptr, 0.5f, 2});
        first->m_Outputs.push_back(nullptr);
        ReleaseConnectionBlock(first);
        ExpectCounts(sizeClass, 1, 0, 1);

        ConnectionBlock* again = AcquireConnectionBlock(sizeClass);
        EXPECT_EQ(again, first) << "taken from the class list, not made";
        EXPECT_TRUE(again->m_Inputs.empty());
        EXPECT_TRUE(again->m_Outputs.empty());
        ExpectCounts(sizeClass, 1, 1, 0);
        ReleaseConnectionBlock(again);
    }
    // Every class has one pooled block now: a new block of one class never takes another's.
    ConnectionBlock* zero = AcquireConnectionBlock(0);
    ConnectionBlock* two = AcquireConnectionBlock(2);
    EXPECT_EQ(zero->m_SizeClass, 0);
    EXPECT_EQ(two->m_SizeClass, 2);
    ExpectCounts(1, 1, 0, 1);
    ReleaseConnectionBlock(zero);
    ReleaseConnectionBlock(two);
}

TEST_F(ConnectionBlockTest, MovesAPlayableUpTheSizeClassesAsItsInputsGrow)
{
    const PlayableGraphHandle handle = CreatePlayableGraph("blocks");
    PlayableGraph& graph = *ResolvePlayableGraph(handle);
    Playable* destination = graph.CreatePlayable(kPlayableKindAny);
    Playable* downstream = graph.CreatePlayable(kPlayableKindAny);
    ASSERT_TRUE(Playable::Connect(destination, 0, downstream, -1));
    EXPECT_EQ(destination->GetConnections().m_SizeClass, 0);

    // The class (and capacity) after each count of inputs: an input that would fill the array moves
    // the playable on first; past the largest class the block doubles in place.
    struct Case
    {
        int32_t m_Inputs;
        int32_t m_SizeClass;
        size_t m_Capacity;
    };
    const Case cases[] = {{1, 0, 4},   {3, 0, 4},   {4, 1, 8},   {7, 1, 8},    {8, 2, 16},   {15, 2, 16},
                          {16, 3, 32}, {31, 3, 32}, {32, 4, 64}, {63, 4, 64},  {64, 4, 128}, {127, 4, 128},
                          {128, 4, 256}};
    std::vector<Playable*> sources;
    const ConnectionBlock* largest = nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "inputs=" << c.m_Inputs);
        while (static_cast<int32_t>(sources.size()) < c.m_Inputs)
        {
            Playable* source = graph.CreatePlayable(kPlayableKindAny);
            ASSERT_TRUE(Playable::Connect(source, -1, destination, -1));
            sources.push_back(source);
        }
        const ConnectionBlock& block = destination->GetConnections();
        EXPECT_EQ(block.m_SizeClass, c.m_SizeClass);
        EXPECT_EQ(block.m_Capacity, c.m_Capacity);
        if (c.m_SizeClass == kConnectionBlockSizeClasses - 1)
        {
            if (largest == nullptr)
                largest = &block;
            EXPECT_EQ(&block, largest) << "the largest class grows in place";
        }
        // Every move copied both arrays whole.
        ASSERT_EQ(destination->GetInputCount(), c.m_Inputs);
        for (int32_t i = 0; i < c.m_Inputs; ++i)
        {
            EXPECT_EQ(destination->GetInput(i).m_Source, sources[static_cast<size_t>(i)]);
            EXPECT_EQ(destination->GetInputWeightFromIndex(i), 1.0f);
            EXPECT_EQ(sources[static_cast<size_t>(i)]->GetOutput(0), destination);
        }
        EXPECT_EQ(destination->GetOutputCount(), 1);
        EXPECT_EQ(destination->GetOutput(0), downstream);
    }
    // Each playable holds one block; the ones the destination left behind went back to their lists.
    const uint32_t playables = graph.GetPlayableCount();
    uint32_t inUse = 0;
    for (int32_t sizeClass = 0; sizeClass < kConnectionBlockSizeClasses; ++sizeClass)
        inUse += GetConnectionBlockPoolCounts(sizeClass).m_InUse;
    EXPECT_EQ(inUse, playables);
    for (int32_t sizeClass = 1; sizeClass < kConnectionBlockSizeClasses - 1; ++sizeClass)
        ExpectCounts(sizeClass, 1, 0, 1);

    // An input count set at once picks the class that holds it; shrinking keeps the block.
    Playable* wide = graph.CreatePlayable(kPlayableKindAny);
    wide->SetInputCount(20);
    EXPECT_EQ(wide->GetConnections().m_SizeClass, 3);
    EXPECT_EQ(wide->GetInputCount(), 20);
    EXPECT_EQ(wide->GetInputWeightFromIndex(19), 0.0f);
    wide->SetInputCount(2);
    EXPECT_EQ(wide->GetConnections().m_SizeClass, 3);
    EXPECT_EQ(wide->GetInputCount(), 2);

    DestroyPlayableGraph(handle);
    for (int32_t sizeClass = 0; sizeClass < kConnectionBlockSizeClasses; ++sizeClass)
        EXPECT_EQ(GetConnectionBlockPoolCounts(sizeClass).m_InUse, 0u) << "every playable gave its block back";
}

TEST_F(ConnectionBlockTest, RefillsEachEmptiedClassAtTheTimeSamplingStepWhenAsked)
{
    GetDirectorManager();
    const PlayerLoopCallback sampleTime = GetPlayerLoopStepTable().callbacks[kEarlyUpdateDirectorSampleTime];
    ASSERT_NE(sampleTime, nullptr);

    ConnectionBlock* zero[3] = {AcquireConnectionBlock(0), AcquireConnectionBlock(0), AcquireConnectionBlock(0)};
    ConnectionBlock* two = AcquireConnectionBlock(2);
    ReleaseConnectionBlock(zero[2]); // class 0 has a block in its list, so it is not refilled
    ASSERT_TRUE(IsConnectionBlockRefillRequested());
    ExpectCounts(0, 3, 2, 1);
    ExpectCounts(2, 1, 1, 0);

    sampleTime();
    EXPECT_FALSE(IsConnectionBlockRefillRequested());
    ExpectCounts(0, 3, 2, 1);
    ExpectCounts(1, 0, 0, 0); // a class that made no block gets none
    ExpectCounts(2, 2, 1, 1); // as many new blocks as the class had made

    // Without a request the step leaves even an emptied list alone.
    ConnectionBlock* fromList = AcquireConnectionBlock(2);
    EXPECT_FALSE(IsConnectionBlockRefillRequested()) << "taken from the list";
    sampleTime();
    ExpectCounts(2, 2, 2, 0);

    // The next class found empty asks again; the refill doubles what it had made.
    ConnectionBlock* made = AcquireConnectionBlock(2);
    ExpectCounts(2, 3, 3, 0);
    sampleTime();
    ExpectCounts(2, 6, 3, 3);

    for (ConnectionBlock* block : {zero[0], zero[1], two, fromList, made})
        ReleaseConnectionBlock(block);
}

TEST_F(ConnectionBlockTest, ReturnsHandleNodesToThePoolOfTheirKind)
{
    GetDirectorManager();
    EXPECT_EQ(GetPooledHandleNodeCount(HandleNodePool::kPlayables), 128u) << "made in advance for playables";
    EXPECT_EQ(GetPooledHandleNodeCount(HandleNodePool::kGraphs), 0u);
    EXPECT_EQ(GetPooledHandleNodeCount(HandleNodePool::kOutputs), 0u);

    const PlayableGraphHandle handle = CreatePlayableGraph("nodes");
    PlayableGraph& graph = *ResolvePlayableGraph(handle);
    Playable* playable = graph.CreatePlayable(kPlayableKindAny);
    const PlayableHandle playableHandle = playable->GetHandle();
    const PlayableOutputHandle outputHandle = graph.CreateScriptOutput("out")->GetHandle();
    EXPECT_EQ(playableHandle.m_Node->m_Pool, HandleNodePool::kPlayables);
    EXPECT_EQ(handle.m_Node->m_Pool, HandleNodePool::kGraphs);
    EXPECT_EQ(outputHandle.m_Node->m_Pool, HandleNodePool::kOutputs);
    EXPECT_EQ(GetPooledHandleNodeCount(HandleNodePool::kPlayables), 127u);

    DestroyPlayableGraph(handle);
    EXPECT_FALSE(playableHandle.IsValid());
    EXPECT_FALSE(outputHandle.IsValid());
    EXPECT_EQ(GetPooledHandleNodeCount(HandleNodePool::kPlayables), 128u);
    EXPECT_EQ(GetPooledHandleNodeCount(HandleNodePool::kGraphs), 1u);
    EXPECT_EQ(GetPooledHandleNodeCount(HandleNodePool::kOutputs), 1u);

    // A new graph takes the graph pool's node back, never a playable's.
    const PlayableGraphHandle next = CreatePlayableGraph("again");
    EXPECT_EQ(next.m_Node, handle.m_Node);
    EXPECT_EQ(GetPooledHandleNodeCount(HandleNodePool::kGraphs), 0u);
    EXPECT_EQ(GetPooledHandleNodeCount(HandleNodePool::kPlayables), 128u);
}
TEST_F(ConnectionBlockTest, TheTimeSamplingStepHandsOutWhatCameBackLowestAddressFirst)
{
    GetDirectorManager();
    const PlayerLoopCallback sampleTime = GetPlayerLoopStepTable().callbacks[kEarlyUpdateDirectorSampleTime];
    ASSERT_NE(sampleTime, nullptr);
    constexpr size_t kCount = 6;
    const size_t releaseOrder[kCount] = {3, 0, 5, 1, 4, 2};
    auto ascending = [](const auto& records) { return std::is_sorted(records.begin(), records.end(), std::less<>()); };

    std::vector<ConnectionBlock*> blocks;
    for (size_t i = 0; i < kCount; ++i)
        blocks.push_back(AcquireConnectionBlock(1));
    sampleTime(); // the refill the first block asked for
    std::vector<ConnectionBlock*> released;
    for (size_t i : releaseOrder)
        released.push_back(blocks[i]);
    for (ConnectionBlock* block : released)
        ReleaseConnectionBlock(block);
    sampleTime();
    blocks.clear();
    for (size_t i = 0; i < kCount; ++i)
        blocks.push_back(AcquireConnectionBlock(1));
    EXPECT_TRUE(ascending(blocks)) << "connection blocks";
    for (ConnectionBlock* block : blocks)
        ReleaseConnectionBlock(block);

    int target = 0;
    std::vector<HandleNode*> nodes;
    for (size_t i = 0; i < kCount; ++i)
        nodes.push_back(AcquireHandleNode(HandleNodePool::kGraphs, &target));
    std::vector<HandleNode*> releasedNodes;
    for (size_t i : releaseOrder)
        releasedNodes.push_back(nodes[i]);
    for (HandleNode* node : releasedNodes)
        ReleaseHandleNode(node);
    sampleTime();
    nodes.clear();
    for (size_t i = 0; i < kCount; ++i)
        nodes.push_back(AcquireHandleNode(HandleNodePool::kGraphs, &target));
    EXPECT_TRUE(ascending(nodes)) << "handle nodes";
    for (HandleNode* node : nodes)
        ReleaseHandleNode(node);
}
} // namespace ConnectionBlockTests
