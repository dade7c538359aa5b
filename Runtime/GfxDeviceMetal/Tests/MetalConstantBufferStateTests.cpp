#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"

#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int32_t kVertex = 1;

uint64_t Key(uint32_t name, uint32_t size)
{
    return (static_cast<uint64_t>(size) << 32) | name;
}
} // namespace

using MetalConstantBufferTest = MetalFrameTest;

TEST_F(MetalConstantBufferTest, VersionsFollowWritesToBoundBuffersAndCommits)
{
    MetalConstantBufferState state(device->GetScratchBuffer(0));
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
    EXPECT_EQ(state.GetSlot(0).versionSize, 192u);
    EXPECT_EQ(state.GetSlot(0).block.size % MetalConstantBufferState::kBlockGranule, 0u);
    const std::vector<MetalConstantBufferState::StageBinding> bound = state.CommitSlots();
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[1].index, 1);
    EXPECT_EQ(bound[1].offset, state.GetSlot(0).block.offset + 64);

    struct Case
    {
        const char* name;
        int32_t binding;
        std::vector<uint8_t> bytes;
        bool written;
        uint32_t cursorStep; // the version's start moves by this much
    };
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
    EXPECT_TRUE(state.GetSlot(0).block.buffer != before || state.GetSlot(0).block.offset != beforeOffset);
    EXPECT_EQ(std::memcmp(state.GetBindingData(small), other, sizeof(other)), 0);
    EXPECT_EQ(std::memcmp(state.GetBindingData(large), sixtyFive.data(), sixtyFive.size()), 0);
}

TEST_F(MetalConstantBufferTest, WritesOutsideABindingOrIntoAnUnusedSlotWriteNothing)
{
    MetalConstantBufferState state(device->GetScratchBuffer(0));
    state.RegisterBinding(Key(1, 32), 32, true, kVertex, 2);
    const uint8_t bytes[40] = {};
    EXPECT_FALSE(state.WriteConstants(0, 16, bytes, 17)); // past the binding's 32 bytes
    EXPECT_FALSE(state.WriteConstants(5, 0, bytes, 4));
    EXPECT_EQ(state.GetBinding(0).slot, 1); // kind 1 lives in slot 1
    state.ResetBindings();
    EXPECT_EQ(state.GetSlot(1).state, MetalConstantBufferState::SlotState::Unused);
}
