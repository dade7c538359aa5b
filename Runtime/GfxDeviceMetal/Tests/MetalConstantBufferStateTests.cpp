/*
 * Follows shader constants from a write on the CPU to the buffer calls an encoder receives. The
 * first tests build a state of their own over the device's scratch buffer and watch slots
 * directly: registering bindings lays out a slot, a write fills its current version, and a commit
 * puts that version into the stage tables. The later tests use the state owned by the command
 * context and compare the recorded calls, which show when changes are merged, reduced to offsets
 * or left out. Order matters throughout, since a write after a commit must not touch the version
 * already bound.
 */
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"

#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kVertex = 1;

// The size fills the high half and the name the low half, so Key(1, 20) is (20 << 32) | 1. One
// name used with two sizes gives two different bindings.
uint64_t Key(uint32_t name, uint32_t size)
{
    return (static_cast<uint64_t>(size) << 32) | name;
}
} // namespace

using MetalConstantBufferTest = MetalFrameTest;

TEST_F(MetalConstantBufferTest, VersionsFollowWritesToBoundBuffersAndCommits)
{
    MetalConstantBufferState state(device->GetScratchBuffer(0));
    // The last two arguments are the stage column and the buffer index in that stage. Bindings are
    // numbered in the order they are registered, hence the 0 and 1 expected below.
    state.RegisterBinding(Key(1, 20), 20, false, kVertex, 0);
    state.RegisterBinding(Key(2, 100), 100, false, kVertex, 1);
    const int32_t small = state.FindBinding(Key(1, 20));
    const int32_t large = state.FindBinding(Key(2, 100));
    ASSERT_EQ(small, 0);
    ASSERT_EQ(large, 1);
    EXPECT_EQ(state.FindBinding(Key(3, 16)), -1);
    const uint8_t sixteen[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_TRUE(state.WriteConstants(small, 0, sixteen, sizeof(sixteen)));
    // Bindings of 20 and 100 bytes: offsets 0 and 64, a version of 192 bytes.
    EXPECT_EQ(state.GetBinding(small).offset, 0u);
    EXPECT_EQ(state.GetBinding(large).offset, 64u);
    // The second binding starts at 64 and ends at 64 + 100 = 164 bytes, which rounds up to 192.
    // Versions follow one another at that distance.
    EXPECT_EQ(state.GetSlot(0).versionSize, 192u);
    EXPECT_EQ(state.GetSlot(0).block.size % MetalConstantBufferState::kBlockGranule, 0u);
    state.CommitSlots();
    const MetalConstantBufferState::StageBuffers& bound = state.GetStageBuffers(MetalStage::Vertex);
    // The commit marks indices 0 to 1 as changed, and both point into one block, 64 bytes apart.
    EXPECT_EQ(bound.bufferChanges.first, 0);
    EXPECT_EQ(bound.bufferChanges.last, 1);
    EXPECT_EQ(bound.buffers[1], state.GetSlot(0).block.buffer);
    EXPECT_EQ(bound.offsets[1], state.GetSlot(0).block.offset + 64);

    struct Case
    {
        const char* name;
        int32_t binding;
        std::vector<uint8_t> bytes;
        bool written;
        uint32_t cursorStep; // the version's start moves by this much
    };
    // Rewriting bytes that the bound version already holds is dropped: the write returns false and
    // the cursor stays. The 65-byte write is not dropped, so it moves the cursor by one version of
    // 192 bytes and leaves the bound version as it was.
    const std::vector<uint8_t> same(sixteen, sixteen + 16);
    const std::vector<uint8_t> sixtyFive(65, 0);
    const Case cases[] = {
        {"the same 16 bytes to a bound version", small, same, false, 0},
        {"65 identical bytes make a new version", large, sixtyFive, true, 192},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t cursor = state.GetSlot(0).cursor;
        EXPECT_EQ(state.WriteConstants(c.binding, 0, c.bytes.data(), c.bytes.size()), c.written);
        EXPECT_EQ(state.GetSlot(0).cursor, cursor + c.cursorStep);
        // Commits again so that the next case also writes to a bound version. Before a commit, a
        // write would not need a new one.
        state.CommitSlots();
    }
    // The copy kept the first binding's bytes.
    EXPECT_EQ(std::memcmp(state.GetBindingData(small), sixteen, sizeof(sixteen)), 0);

    // After a commit of the command buffer, the next write starts in a fresh block.
    const MTLBuffer* before = state.GetSlot(0).block.buffer;
    const uint32_t beforeOffset = state.GetSlot(0).block.offset;
    state.DropSlotBlocks();
    const uint8_t other[16] = {9};
    EXPECT_TRUE(state.WriteConstants(small, 0, other, sizeof(other)));
    EXPECT_EQ(state.GetSlot(0).cursor, 0u);
    // A fresh block may lie in the same MTLBuffer at another offset, so a difference in either one
    // is enough.
    EXPECT_TRUE(state.GetSlot(0).block.buffer != before || state.GetSlot(0).block.offset != beforeOffset);
    EXPECT_EQ(std::memcmp(state.GetBindingData(small), other, sizeof(other)), 0);
    // The contents outlive their block: the large binding was not written after the drop and still
    // reads as its 65 bytes.
    EXPECT_EQ(std::memcmp(state.GetBindingData(large), sixtyFive.data(), sixtyFive.size()), 0);
}

TEST_F(MetalConstantBufferTest, WritesOutsideABindingOrIntoAnUnusedSlotWriteNothing)
{
    MetalConstantBufferState state(device->GetScratchBuffer(0));
    state.RegisterBinding(Key(1, 32), 32, true, kVertex, 2);
    const uint8_t bytes[40] = {};
    // 16 + 17 = 33 is one byte past the end. The write is refused whole, not cut to fit.
    EXPECT_FALSE(state.WriteConstants(0, 16, bytes, 17)); // past the binding's 32 bytes
    // Only binding 0 exists, so index 5 is turned down without any slot being touched.
    EXPECT_FALSE(state.WriteConstants(5, 0, bytes, 4));
    EXPECT_EQ(state.GetBinding(0).slot, 1); // kind 1 lives in slot 1
    state.ResetBindings();
    EXPECT_EQ(state.GetSlot(1).state, MetalConstantBufferState::SlotState::Unused);
}

// A draw before the first write binds the slot with a version of its own, so that the write that
// follows lands there (and is bound again).
TEST_F(MetalConstantBufferTest, ASlotCommittedBeforeItsFirstWriteStillTakesTheWrite)
{
    MetalConstantBufferState state(device->GetScratchBuffer(0));
    state.RegisterBinding(Key(1, 64), 64, false, kVertex, 0);
    state.CommitSlots();
    EXPECT_EQ(state.GetSlot(0).state, MetalConstantBufferState::SlotState::Bound);
    // The commit alone gave the slot memory, though nothing had been written yet.
    ASSERT_NE(state.GetBindingData(0), nullptr);
    const uint8_t bytes[16] = {1, 2, 3, 4};
    EXPECT_TRUE(state.WriteConstants(0, 16, bytes, sizeof(bytes)));
    EXPECT_EQ(std::memcmp(state.GetBindingData(0) + 16, bytes, sizeof(bytes)), 0);
    EXPECT_EQ(state.GetSlot(0).state, MetalConstantBufferState::SlotState::Written);
}

namespace MetalStageBufferTests
{
// The buffer calls the open render encoder (or the compute encoder) received since the last look.
class StageCalls
{
public:
    // Keeps only a pointer, so the context must outlive this watcher.
    void Watch(MetalCommandContext& context) { m_Context = &context; }
    std::vector<std::string> Take()
    {
        std::vector<std::string> calls;
        MTLCommandBuffer* buffer = m_Context != nullptr ? m_Context->GetCommandBuffer(false) : nullptr;
        if (buffer == nullptr)
            return calls;
        const std::vector<MTLRecordedCall>& record = buffer->record();
        // Goes on from where the last look stopped. The position moves past skipped calls too, so
        // no call is reported twice. It counts within one command buffer's record, so the looks of
        // a test must fall on the same buffer.
        for (; m_Seen < record.size(); ++m_Seen)
        {
            const MTLRecordedCall& call = record[m_Seen];
            // Matches by name, which keeps setVertexBuffers, setVertexBufferOffset and setBuffer
            // and drops draws and state calls.
            if (call.name.find("Buffer") == std::string::npos)
                continue;
            std::string text = call.name;
            for (double number : call.numbers)
                text += " " + std::to_string(static_cast<long long>(number));
            calls.push_back(text);
        }
        return calls;
    }

private:
    MetalCommandContext* m_Context = nullptr;
    size_t m_Seen = 0;
};

// Opens a render encoder before each test, so that a change can be seen either to go out at once
// or to wait.
class MetalStageBufferTest : public MetalFrameTest
{
protected:
    void SetUp() override
    {
        MetalFrameTest::SetUp();
        device->SetRenderTargets(Set(MakeSurface("A", true), nullptr));
        device->BeforeDrawCall(); // opens the render encoder
        constants = Context().GetConstantBuffers();
        ASSERT_NE(constants, nullptr);
        calls.Watch(Context());
        // Throws away the buffer calls recorded during setup, so each test starts with an empty
        // list.
        calls.Take();
    }
    // The fixture owns the buffer and releases it in TearDown. The pointer is returned by value,
    // so later growth of the vector does not affect it.
    MTLBuffer* NewBuffer() { return m_Buffers.emplace_back(GetMetalGlobals().device->newBufferWithLength(256, 0)); }
    void TearDown() override
    {
        for (MTLBuffer*& buffer : m_Buffers)
            MTLRelease(buffer);
        MetalFrameTest::TearDown();
    }

    MetalConstantBufferState* constants = nullptr;
    StageCalls calls;

private:
    std::vector<MTLBuffer*> m_Buffers;
};

TEST_F(MetalStageBufferTest, ChangesReachTheEncoderAsRangedBufferOrOffsetOnlyCalls)
{
    MTLBuffer* a = NewBuffer();
    MTLBuffer* b = NewBuffer();
    constants->SetStageBuffer(MetalStage::Vertex, 3, a, 0, false);
    constants->SetStageBuffer(MetalStage::Vertex, 5, b, 64, false);
    EXPECT_TRUE(calls.Take().empty()); // buffer changes wait for the flush
    constants->FlushStageBuffers(false, MetalStage::Vertex, MetalStage::Fragment);
    // First index 3, count 3, then the offsets of indices 3, 4 and 5. Index 4 was never set and
    // goes along with offset 0, because one call over the gap replaces two.
    EXPECT_EQ(calls.Take(), std::vector<std::string>{"setVertexBuffers 3 3 0 0 64"}); // 3 to 5, one call

    // The cases build on each other: each one starts from the table the previous one left, so
    // their order is part of the test.
    struct Case
    {
        const char* name;
        MetalStage stage;
        int32_t index;
        MTLBuffer* buffer;
        uint32_t offset;
        bool applyNow;
        std::vector<std::string> expected;
    };
    // clang-format off
    const Case cases[] = {
        {"an offset-only change of vertex index 3", MetalStage::Vertex, 3, a, 128, false,
         {"setVertexBufferOffset 128 3"}},
        {"nothing changed", MetalStage::Vertex, 3, a, 128, false, {}},
        {"nothing changed, applied now", MetalStage::Vertex, 3, a, 128, true, {}},
        {"a new buffer, applied now", MetalStage::Fragment, 2, b, 16, true, {"setFragmentBuffer 16 2"}},
        {"a fragment offset", MetalStage::Fragment, 2, b, 32, false, {"setFragmentBufferOffset 32 2"}},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A change of offset alone goes to the encoder at once, even with applyNow false, as long
        // as no buffer change of that stage is waiting.
        constants->SetStageBuffer(c.stage, c.index, c.buffer, c.offset, c.applyNow);
        EXPECT_EQ(calls.Take(), c.expected);
    }

    // An offset change while a buffer change of the stage waits goes with it at the flush.
    constants->SetStageBuffer(MetalStage::Vertex, 7, b, 0, false);
    // Index 7 is already waiting with a new buffer, so this offset is held back. The flush then
    // covers indices 3 to 7: count 5 and the offsets 256, 0, 64, 0, 0.
    constants->SetStageBuffer(MetalStage::Vertex, 3, a, 256, false);
    EXPECT_TRUE(calls.Take().empty());
    constants->FlushStageBuffers(false, MetalStage::Vertex, MetalStage::Vertex);
    EXPECT_EQ(calls.Take(), std::vector<std::string>{"setVertexBuffers 3 5 256 0 64 0 0"});
}

TEST_F(MetalStageBufferTest, ANewRenderEncoderGetsEveryBufferSetSinceTheLastEnd)
{
    MTLBuffer* a = NewBuffer();
    device->SetRenderTargets(Set(MakeSurface("B", true), nullptr)); // ends the pass: tables reset
    constants->SetStageBuffer(MetalStage::Vertex, 4, a, 32, false);
    // Asking to apply now has no effect without an open encoder. The entry stays in the table
    // until the next encoder opens.
    constants->SetStageBuffer(MetalStage::Fragment, 0, a, 0, true); // no encoder: kept
    EXPECT_TRUE(calls.Take().empty());
    device->BeforeDrawCall();
    // A range of one index uses the single-buffer call, with the offset before the index.
    EXPECT_EQ(calls.Take(), (std::vector<std::string>{"setVertexBuffer 32 4", "setFragmentBuffer 0 0"}));
}

TEST_F(MetalStageBufferTest, ADrawBindsEachConstantBufferAtItsStagesIndices)
{
    const int32_t kVertexColumn = 1, kFragmentColumn = 2;
    const uint64_t globals = Key(FastPropertyName::ToID("QuarnTestGlobals"), 64);
    const uint64_t drawInfo = Key(FastPropertyName::ToID("QuarnDrawCallInfo"), 16);
    constants->RegisterBinding(globals, 64, false, kVertexColumn, 1);
    // The same key registered for a second stage adds an index to the existing binding, so one
    // write serves both stages.
    constants->RegisterBinding(globals, 64, false, kFragmentColumn, 2);
    constants->RegisterBinding(drawInfo, 16, false, kVertexColumn, 6);
    const int32_t globalsBinding = constants->FindBinding(globals);
    ASSERT_EQ(constants->GetDrawCallInfoBinding(), constants->FindBinding(drawInfo));
    // The draw-call binding is recognised by its name and gets a slot apart from the other
    // constants, so a change for one draw does not make a new version of the globals.
    EXPECT_EQ(constants->GetBinding(constants->GetDrawCallInfoBinding()).slot, MetalConstantBufferState::kDrawSlot);
    const float values[4] = {1, 2, 3, 4};
    EXPECT_TRUE(constants->WriteConstants(globalsBinding, 0, values, sizeof(values)));
    EXPECT_TRUE(constants->WriteConstants(constants->GetDrawCallInfoBinding(), 0, values, 16));
    device->BeforeDrawCall();
    // The binding is the first in its slot, at offset 0, so its address is the block's offset plus
    // the current version's start.
    const uint32_t base = constants->GetSlot(0).block.offset + constants->GetSlot(0).cursor;
    const uint32_t drawBase = constants->GetSlot(4).block.offset + constants->GetSlot(4).cursor;
    // The vertex range runs from index 1 to 6, so count 6, with four unset indices between the
    // globals and the draw info. The fragment stage has only index 2.
    EXPECT_EQ(calls.Take(), (std::vector<std::string>{"setVertexBuffers 1 6 " + std::to_string(base) + " 0 0 0 0 " +
                                                          std::to_string(drawBase),
                                                      "setFragmentBuffer " + std::to_string(base) + " 2"}));
    device->BeforeDrawCall(); // nothing changed: nothing issued
    EXPECT_TRUE(calls.Take().empty());
    const float changed[4] = {5, 6, 7, 8};
    EXPECT_TRUE(constants->WriteConstants(globalsBinding, 0, changed, sizeof(changed)));
    device->BeforeDrawCall(); // a new version of slot 0: offsets only
    // The new version lies in the same block, one version further on. The buffer is therefore
    // unchanged, and the draw info, which was not written, is not sent again.
    const std::string moved = std::to_string(base + constants->GetSlot(0).versionSize);
    EXPECT_EQ(calls.Take(), (std::vector<std::string>{"setVertexBufferOffset " + moved + " 1",
                                                      "setFragmentBufferOffset " + moved + " 2"}));
    const float* written = reinterpret_cast<const float*>(constants->GetBindingData(globalsBinding));
    EXPECT_EQ(written[0], 5.0f);
}

TEST_F(MetalStageBufferTest, SavedSlotBytesComeBackAndAFrameStartsEmpty)
{
    const uint64_t globals = Key(FastPropertyName::ToID("QuarnTestGlobals"), 32);
    constants->RegisterBinding(globals, 32, false, 1, 0);
    const uint8_t first[32] = {1, 2, 3};
    ASSERT_TRUE(constants->WriteConstants(0, 0, first, sizeof(first)));
    constants->CommitSlots();
    // The save has to come before the overwrite, since the restore brings back the bytes held at
    // this moment.
    constants->SaveSlotData();
    const uint8_t clearing[32] = {9, 9, 9};
    ASSERT_TRUE(constants->WriteConstants(0, 0, clearing, sizeof(clearing)));
    constants->RestoreSlotData();
    EXPECT_EQ(std::memcmp(constants->GetBindingData(0), first, sizeof(first)), 0);

    // A new frame also forgets the bindings, so each one must be registered again before it is
    // written.
    constants->ResetForFrame();
    EXPECT_EQ(constants->GetBindingCount(), 0u);
    EXPECT_EQ(constants->GetSlot(0).block.buffer, nullptr); // a fresh block at its next layout
    EXPECT_EQ(constants->GetSlot(0).state, MetalConstantBufferState::SlotState::Unused);
    EXPECT_EQ(constants->GetDrawCallInfoBinding(), -1);
}

TEST_F(MetalStageBufferTest, TheComputeStageTakesTheVertexStagesConstantsThroughItsOwnEncoder)
{
    const uint64_t globals = Key(FastPropertyName::ToID("QuarnTestGlobals"), 32);
    constants->RegisterBinding(globals, 32, false, 1, 5); // vertex index 5
    const uint8_t bytes[32] = {7};
    ASSERT_TRUE(constants->WriteConstants(0, 0, bytes, sizeof(bytes)));
    // The render encoder has to end before a compute encoder can open in the same command buffer.
    // The calls up to here are then discarded.
    device->EndCurrentRenderPass(true);
    calls.Take();
    // The argument is the stage column to read, here 1 for vertex, so the constants keep vertex
    // index 5 in the compute stage.
    constants->BindSlotsForCompute(1);
    constants->FlushStageBuffers(false, MetalStage::Compute, MetalStage::Compute);
    const std::string offset = std::to_string(constants->GetSlot(0).block.offset + constants->GetSlot(0).cursor);
    EXPECT_EQ(calls.Take(), std::vector<std::string>{"setBuffer " + offset + " 5"});
    EXPECT_EQ(constants->GetStageBuffers(MetalStage::Compute).buffers[5], constants->GetSlot(0).block.buffer);
    EXPECT_EQ(constants->GetStageBuffers(MetalStage::Vertex).buffers[5], nullptr); // the vertex stage untouched
}
} // namespace MetalStageBufferTests
