// The draw batcher: runs of compatible draws become one submission, and what breaks a run (a draw
// state difference, a lighting value change, other callbacks, a draw that must go alone) submits
// what is pending with its reason; forced single draws and a failed pass.
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/LightingStateCaches.h"
#include "Runtime/Camera/RenderLoops/Tests/DrawBatcherTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The tests index nodes 40, 50, 70 and 99 and expect run sizes that add up to this count, so a
// change here means working those numbers out again.
constexpr uint32_t kQuads = 100;
// The two addresses serve as two different materialData pointers; the ints themselves are not read
// here.
int s_Material[2];

struct LoopOptions
{
    bool dynamicBatching = true;
    bool forceSingle = false;
    bool passCapable = true;
};

// Draws every node as a loop does: compare the state, set the per-object values, queue the draw.
class BatchLoopTest : public DrawBatcherTest
{
protected:
    // Node i is paired with states[i], so states needs at least as many entries as the queue has
    // nodes.
    void Run(const LoopOptions& options, const std::vector<BatchDrawState>& states)
    {
        DrawBatcher batcher(m_Device, m_Nodes, options.dynamicBatching, false, options.forceSingle);
        LightmapSTStateCache lightmaps(batcher);
        BatchPassFacts facts = BatchingPass();
        facts.dynamicBatchingCapable = options.passCapable;
        BatchDrawState previous;
        for (uint32_t i = 0; i < m_Nodes.GetNodeCount(); ++i)
        {
            const BatchDrawState& state = states[i];
            // The first node has no previous state to compare with, so a non-zero reason is given
            // to make sure SetPass runs before the first draw is queued.
            const uint8_t reason = i == 0 ? 4 : CompareDrawState(state, previous);
            if (reason != 0)
            {
                // The flush comes before SetPass, so the pending draws go out under the pass they
                // were queued for.
                batcher.Flush(static_cast<BatchFlushReason>(reason));
                batcher.SetPass(m_PassContext, facts, false, nullptr, nullptr);
            }
            previous = state;
            // The lightmap value is set before the node is queued: a change then submits the nodes
            // before this one, and the node itself starts the next run.
            lightmaps.Set(m_Nodes.GetNode(i));
            batcher.AddDraw(i, 0);
        }
        // No later node breaks the last run, so it is submitted here.
        batcher.Flush(BatchFlushReason::LoopEnd);
    }
    // The list is sized from the current node count, so call this after AddQuads.
    std::vector<BatchDrawState> SameStates() const
    {
        BatchDrawState state;
        state.materialData = &s_Material[0];
        // Both 16-bit halves are 0xFFFF; the lightmap case below puts 2 in the low half, the same
        // index it gives the node.
        state.lightmapIndices = 0xFFFFFFFFu;
        return std::vector<BatchDrawState>(m_Nodes.GetNodeCount(), state);
    }
    std::vector<size_t> RunSizes() const
    {
        std::vector<size_t> sizes;
        for (const BatcherSubmission& s : BatcherSubmissions())
            sizes.push_back(s.nodes.size());
        return sizes;
    }
};

TEST_F(BatchLoopTest, HundredAlikeQuadsAreOneSubmissionWithoutStateWrites)
{
    AddQuads(kQuads);
    Run(LoopOptions(), SameStates());
    ASSERT_EQ(BatcherSubmissions().size(), 1u);
    EXPECT_TRUE(BatcherSubmissions()[0].batched);
    EXPECT_EQ(BatcherSubmissions()[0].nodes.size(), kQuads);
    EXPECT_EQ(BatcherSubmissions()[0].nodes[99], 99u);
    EXPECT_EQ(Flushes(BatchFlushReason::LoopEnd), 1u);
    // The cache is set for each of the 100 nodes, but with an unchanged value, which must not
    // break the run.
    EXPECT_EQ(Flushes(BatchFlushReason::Lightmap), 0u);
}

TEST_F(BatchLoopTest, ARunBreaksWithTheReasonOfWhatChanged)
{
    struct Case
    {
        const char* what;
        // The change gets both the compared state and the node, because a lightmap index is held
        // in both and the two have to agree.
        void (*change)(BatchDrawState& state, RenderNode& node);
        BatchFlushReason reason;
    };
    const std::vector<Case> cases = {
        {"lightmap index",
         [](BatchDrawState& state, RenderNode& node) {
             state.lightmapIndices = 0xFFFF0002u;
             node.lightmapIndex = 2;
             // The scale changes together with the index, yet one Lightmap flush is expected: the
             // state comparison has already submitted nodes 0-49 when the cache sees the new
             // value.
             node.lightmapST = Vector4f(0.5f, 0.5f, 0.0f, 0.0f);
         },
         BatchFlushReason::Lightmap},
        {"material", [](BatchDrawState& state, RenderNode&) { state.materialData = &s_Material[1]; },
         BatchFlushReason::MaterialData},
        {"sorting layer", [](BatchDrawState& state, RenderNode&) { state.sortFlags = 7u << 20; },
         BatchFlushReason::StateChange},
        {"negative scale", [](BatchDrawState& state, RenderNode&) { state.sortFlags = 1u << 15; },
         BatchFlushReason::NegativeScale},
        {"stencil reference", [](BatchDrawState& state, RenderNode&) { state.stencilReference = 3; },
         BatchFlushReason::StencilReference},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The fixture is shared by the cases of this loop, so nodes, submissions and device
        // counters are emptied first; otherwise the previous case would be counted again.
        m_Nodes.GetNodeArray().clear();
        BatcherSubmissions().clear();
        m_Device.GetStats() = GfxDeviceStats();
        AddQuads(kQuads);
        std::vector<BatchDrawState> states = SameStates();
        // Nodes 50-99 get the same change, so a state differs from the one before it just once, at
        // node 50, which gives two runs of 50.
        for (uint32_t i = 50; i < kQuads; ++i)
            c.change(states[i], m_Nodes.GetNode(i));
        Run(LoopOptions(), states);
        EXPECT_EQ(RunSizes(), (std::vector<size_t>{50, 50}));
        EXPECT_EQ(Flushes(c.reason), 1u);
        EXPECT_EQ(Flushes(BatchFlushReason::LoopEnd), 1u);
    }
}

TEST_F(BatchLoopTest, DrawsThatCannotBatchAreSubmittedOneByOne)
{
    struct Case
    {
        const char* what;
        LoopOptions options;
        size_t submissions;
    };
    // The options are dynamicBatching, forceSingle and passCapable in that order; each row sets
    // one of them against batching and leaves the other two in its favour.
    const std::vector<Case> cases = {
        {"forced single draws", {true, true, true}, kQuads},
        {"dynamic batching off in the build settings", {false, false, true}, kQuads},
        {"a pass that is not dynamic-batching capable", {true, false, false}, kQuads},
    };
    AddQuads(kQuads);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BatcherSubmissions().clear();
        Run(c.options, SameStates());
        ASSERT_EQ(BatcherSubmissions().size(), c.submissions);
        for (const BatcherSubmission& s : BatcherSubmissions())
            EXPECT_FALSE(s.batched);
    }
    // The matrix left on the device is that of the last draw, node 99.
    EXPECT_EQ(m_Device.GetWorldMatrix().m_Data[12], 99.0f) << "a single draw sets its node's matrix";
}

TEST_F(BatchLoopTest, ANodeThatMustDrawAloneOrUsesOtherCallbacksSplitsTheRun)
{
    AddQuads(kQuads);
    m_Nodes.GetNode(40).drawFlags = 0; // a kind that never batches
    m_Nodes.GetNode(70).drawCallback = &OtherSingleDraw;
    m_Nodes.GetNode(70).batchedDrawCallback = nullptr;
    Run(LoopOptions(), SameStates());
    // 0-39 batched, 40 alone, 41-69 batched, 70 through its own callback, 71-99 batched.
    EXPECT_EQ(RunSizes(), (std::vector<size_t>{40, 1, 29, 1, 29}));
    EXPECT_EQ(Flushes(BatchFlushReason::DrawAlone), 1u);
    // The callbacks differ from node 69 to 70 and again from 70 to 71, hence two flushes.
    EXPECT_EQ(Flushes(BatchFlushReason::CallbacksChanged), 2u);
}

TEST_F(BatchLoopTest, AFailedPassDrawsNothing)
{
    AddQuads(3);
    DrawBatcher batcher(m_Device, m_Nodes, true, false, false);
    // The callback returns false, which reports that the pass could not be applied.
    batcher.SetPass(m_PassContext, BatchingPass(), false, [](GfxDevice&, ShaderPassContext&, void*, BatchPassPrograms*) { return false; },
                    nullptr);
    for (uint32_t i = 0; i < 3; ++i)
        batcher.AddDraw(i, 0);
    // Checked before the flush, to show that the draws were never queued rather than dropped by
    // the flush.
    EXPECT_FALSE(batcher.HasPendingDraws());
    batcher.Flush(BatchFlushReason::LoopEnd);
    EXPECT_TRUE(BatcherSubmissions().empty());
}

TEST_F(BatchLoopTest, ThePendingListStartsWithRoomFor128AndGrows)
{
    AddQuads(200);
    DrawBatcher batcher(m_Device, m_Nodes, true, false, false);
    EXPECT_GE(batcher.GetPendingCapacity(), 128u);
    batcher.SetPass(m_PassContext, BatchingPass(), false, nullptr, nullptr);
    for (uint32_t i = 0; i < 200; ++i)
        batcher.AddDraw(i, 0);
    // The 200 draws are still pending, so going past 128 neither submits early nor loses a draw.
    EXPECT_EQ(batcher.GetPendingCount(), 200u);
    batcher.Flush(BatchFlushReason::LoopEnd);
    EXPECT_EQ(RunSizes(), (std::vector<size_t>{200}));
}
} // namespace
