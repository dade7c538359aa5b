/*
 * Plays a native graph through the kit's mixer and checks the captured samples exactly. A sine
 * node feeds a gain node, which feeds the root, and the attached output brings the result into the
 * master group, 256 frames a block. Commands submitted between two mixBlocks calls take effect in
 * the second block. The output is detached before the nodes and the graph are destroyed.
 */
#include "Modules/DSPGraph/Public/DSPGraphOutput.h"
#include "Modules/DSPGraph/Tests/DSPGraphTestSupport.h"
#include "StandIns/AudioKit/Tests/AudioKitTestSupport.h"

namespace
{
// The graph fixture's helpers inside a kit fixture's test.
struct GraphBuilder : DSPGraphFixture
{
    // The empty body makes the fixture a concrete type, so a test can hold one as a local and call
    // SetUp and TearDown itself.
    void TestBody() override {}
};
} // namespace

class DSPGraphHeard : public AudioKitTests::KitFixture
{
};

TEST_F(DSPGraphHeard, ASineThroughAGainPlaysAtTheGainAndAnAttenuationKeyHalvesItFromItsSample)
{
    Start(256);
    GraphBuilder graph;
    graph.SetUp();
    DSPGraph& g = *graph.m_Graph;
    auto sineRecord = MakeAudioJobRecord(RunSine, sizeof(SineJob));
    auto gainRecord = MakeAudioJobRecord(RunGain, sizeof(GainJob));
    const std::vector<DSPParameterDescription> gainParameters{{{0, 0}, 0.5f}};
    const DSPHandle sine = graph.CreateNode({}, {2}, sineRecord.get(), NewAudioJobData(SineJob{}));
    const DSPHandle gain = graph.CreateNode({2}, {2}, gainRecord.get(), NewAudioJobData(GainJob{}), &gainParameters);
    graph.Connect(sine, 0, gain, 0);
    const DSPHandle toRoot = graph.Connect(gain, 0, graph.m_Root, 0);

    AudioKit::ChannelGroup* master = nullptr;
    ASSERT_EQ(AudioKit::kResultOk, m_System->getMasterChannelGroup(&master));
    DSPGraphOutput output(&g, nullptr);
    ASSERT_TRUE(output.Attach(m_System, master));
    ASSERT_EQ(AudioKit::kResultOk, m_System->mixBlocks(1));
    ASSERT_EQ(m_Capture.samples.size(), 2u * 256u);
    const std::vector<float> first = Left();
    EXPECT_EQ(first[1], 0.5f);
    EXPECT_EQ(first[3], -0.5f);

    // Queued from the main thread: the mixer applies them before its next block.
    const uint64_t at = 256 + 101; // frame 101 of the second block
    const DSPHandle block = g.BeginCommandBlock();
    // The first key holds 1 at frame 356, so the whole drop to 0.5 falls on frame 357.
    g.AddCommand(block, DSPCommandKind::kAddAttenuationKey,
                 AddAttenuationKeyCommand{toRoot, at - 1, DSPValue::Scalar(1.0f), 1});
    g.AddCommand(block, DSPCommandKind::kAddAttenuationKey,
                 AddAttenuationKeyCommand{toRoot, at, DSPValue::Scalar(0.5f), 0});
    g.SubmitCommandBlock(block);
    ASSERT_EQ(AudioKit::kResultOk, m_System->mixBlocks(1));
    const std::vector<float> both = Left();
    ASSERT_EQ(both.size(), 512u);
    // Frame 353 is a peak (353 % 4 = 1): 1 * 0.5 = 0.5. Frame 357 is the next one checked, now
    // halved to 0.25, and frame 359 is a trough, so -0.25.
    EXPECT_EQ(both[256 + 97], 0.5f);
    EXPECT_EQ(both[256 + 101], 0.25f);
    EXPECT_EQ(both[256 + 103], -0.25f);
    output.Detach();

    const DSPHandle destroy = g.BeginCommandBlock();
    for (const DSPHandle& node : {sine, gain})
        g.AddCommand(destroy, DSPCommandKind::kDestroyNode, DestroyNodeCommand{node});
    g.SubmitCommandBlock(destroy);
    // With the output detached the test applies the commands itself, while the job records the
    // nodes were given are still in scope.
    g.ApplyCommands();
    g.ProcessEvents(false);
    graph.TearDown();
}
