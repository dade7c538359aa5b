// The Metal device's buffers on the stand-in: blocks of a buffer's own ring, dynamic writes that
// never touch a block the GPU may still read, in-place writes once its frame completed, compute
// buffers' counter word, zero-size buffers and writes outside a buffer.
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace BufferMetalTests
{
using MetalBufferTest = MetalFrameTest;

// Creates the buffer and sets its data in one go, so callers can look at its block straight away.
// SetBufferData runs for null data too, and whether data was given affects the storage an
// immutable buffer gets. Tests with several compute buffers pass their own ids, because those are
// looked up by id.
BufferMetal* Make(GfxDevice& device, uint32_t size, uint32_t mode, uint32_t target = kGfxBufferTargetVertex,
                  const void* data = nullptr, uint32_t id = 7)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.mode = mode;
    desc.target = target;
    desc.bufferID = id;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    device.SetBufferData(buffer, data, size);
    return static_cast<BufferMetal*>(buffer);
}

// The block's bytes as its Metal buffer holds them (the stand-in keeps private storage's too).
std::vector<uint8_t> Bytes(const MetalScratchAllocation& block, uint32_t length)
{
    // Reading starts at the block and not at the buffer's data, so for a compute buffer the first
    // four bytes are the counter word. The length isn't checked against the block.
    const auto* start = static_cast<const uint8_t*>(block.buffer->contents()) + block.offset;
    return std::vector<uint8_t>(start, start + length);
}

// The steps build on each other: each one writes to the block the previous one left behind, so
// their order matters.
TEST_F(MetalBufferTest, WritesGoToFreshBlocksWhileTheGPUMayReadAndInPlaceOnceItsFrameCompleted)
{
    struct Step
    {
        const char* label;
        // With frame index 10, the lags 1, 0 and -1 store 9, 10 and 11 as the completed index. A
        // block written in frame 10 is therefore still taken as in use at 10 and is written in
        // place only at 11.
        int32_t completedLag; // completed frame index = frame index - lag
        bool newBlock;
    };
    const uint8_t first[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    BufferMetal* buffer = Make(*device, 8, kGfxBufferModeDynamic, kGfxBufferTargetVertex, first);
    const int32_t frame = GetMetalFrameIndex().load();
    // The completed index is shared by the whole device, so the test's made-up values are replaced
    // by this one at the end.
    const int32_t completed = GetMetalGlobals().completedFrameIndex.load();
    const Step steps[] = {
        {"a second write in the frame: a new block seeded from the first", 1, true},
        {"the frame not completed: another new block", 0, true},
        {"the block's frame completed: written in place", -1, false},
    };
    uint8_t value = 20;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.label);
        GetMetalGlobals().completedFrameIndex.store(frame - s.completedLag);
        // This is a copy on purpose: the buffer's own allocation changes when the write moves to a
        // new block, and the old block is needed for the comparisons after it.
        const MetalScratchAllocation before = buffer->GetAllocation();
        const std::vector<uint8_t> old = Bytes(before, 8);
        // Maps the single byte at offset 2, so the other seven have to come from the old contents
        // and can't be supplied by the write.
        auto* bytes = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 2, 1));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(buffer->GetAllocation().buffer != before.buffer || buffer->GetAllocation().offset != before.offset,
                  s.newBlock);
        EXPECT_EQ(buffer->WasCarriedOver(), s.newBlock);
        EXPECT_EQ(Bytes(buffer->GetAllocation(), 8), old); // the new block starts from the old contents
        *bytes = value;
        device->EndBufferWrite(buffer, 1);
        if (s.newBlock)
        {
            EXPECT_EQ(Bytes(before, 8), old); // what the GPU may read is untouched
        }
        EXPECT_EQ(Bytes(buffer->GetAllocation(), 8)[2], value);
        // The steps write 20, 21 and 22, so a value left over from an earlier step can't pass for
        // the new one.
        ++value;
    }
    GetMetalGlobals().completedFrameIndex.store(completed);
    device->ReleaseBuffer(buffer);
}

// Keeps the block and the bytes of each of the eight writes and compares them only after the last
// write. A block reused too early would then show the bytes of a later frame.
TEST_F(MetalBufferTest, EightFramesOfWritesWithCompletionHeldLeaveEveryBlockInFlightUnchanged)
{
    MTLSetCompletionHeld(true);
    BufferMetal* buffer = Make(*device, 16, kGfxBufferModeDynamic);
    std::vector<std::pair<MetalScratchAllocation, std::vector<uint8_t>>> inFlight;
    for (uint8_t frame = 0; frame < 8; ++frame)
    {
        device->BeginFrame();
        auto* bytes = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 0, 16));
        ASSERT_NE(bytes, nullptr);
        // Each frame fills its block with its own value, 1 to 8, so an overwritten block is easy
        // to tell apart.
        memset(bytes, frame + 1, 16);
        device->EndBufferWrite(buffer, 16);
        MetalScratchAllocation block = buffer->GetAllocation();
        // The extra reference keeps the Metal buffer alive even if the device lets go of it in a
        // later frame. The loop after the writes gives it back with MTLRelease.
        block.buffer->retain();
        inFlight.emplace_back(block, Bytes(block, 16));
        device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        if (frame < 3) // four frames in flight at most: the fifth would wait for the GPU
            device->PresentFrame();
        device->EndFrame();
    }
    for (auto& [block, bytes] : inFlight)
    {
        EXPECT_EQ(Bytes(block, 16), bytes);
        MTLRelease(block.buffer);
    }
    // The hold has to be lifted before the two frames and the wait for idle below, because the
    // completed frame can't move on while completions are held back.
    MTLSetCompletionHeld(false);
    // Once a frame after the last write's completed, the next write is in place.
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        device->BeginFrame();
        device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        device->PresentFrame();
        device->EndFrame();
    }
    MTLWaitForCompletionIdle();
    const MetalScratchAllocation before = buffer->GetAllocation();
    device->BeginFrame();
    // The returned address isn't needed: beginning the write is what decides between the old block
    // and a new one.
    device->BeginBufferWrite(buffer, 0, 16);
    device->EndBufferWrite(buffer, 16);
    EXPECT_EQ(buffer->GetAllocation().buffer, before.buffer);
    device->ReleaseBuffer(buffer);
}

TEST_F(MetalBufferTest, ComputeZeroSizeAndOutOfRangeBuffersAsATable)
{
    LogCapture capture;
    // Target 0x10 makes this a compute buffer. Its 16 data bytes follow a counter word of 4, which
    // gives a block of 20 bytes with the data at offset 4.
    BufferMetal* compute = Make(*device, 16, kGfxBufferModeImmutable, 0x10);
    EXPECT_EQ(compute->GetBlockLength(), 20u);
    EXPECT_EQ(compute->GetDataOffset(), 4u);
    // It was made immutable, yet it counts as dynamic: for a compute buffer the target outweighs
    // the mode.
    EXPECT_TRUE(compute->IsDynamic());
    // The 7 is the default id of Make; the same name is put on the Metal buffer as its label.
    EXPECT_EQ(compute->GetName(), "Compute_7");
    EXPECT_EQ(compute->GetAllocation().buffer->label, "Compute_7");
    EXPECT_EQ(Bytes(compute->GetAllocation(), 4), (std::vector<uint8_t>{0, 0, 0, 0})); // the counter starts at 0

    BufferMetal* empty = Make(*device, 0, kGfxBufferModeImmutable);
    // A zero-size buffer still gets a block of one byte, so it has an allocation like any other,
    // and the request is reported to the console.
    EXPECT_EQ(empty->GetBlockLength(), 1u);
    EXPECT_FALSE(empty->IsDynamic());
    EXPECT_NE(capture.GetConsoleText().find("Metal: buffer with 0 size was requested\n"), core::string::npos);

    const uint8_t data[4] = {9, 8, 7, 6};
    BufferMetal* fixed = Make(*device, 4, kGfxBufferModeImmutable, kGfxBufferTargetIndex, data);
    EXPECT_EQ(Bytes(fixed->GetAllocation(), 4), (std::vector<uint8_t>{9, 8, 7, 6}));
    // Of the three buffers only this one has the index target, so the count is 1.
    EXPECT_EQ(device->GetStats().indexUploads, 1u);
    // Offset 3 plus 2 bytes ends at 5, one past the 4 byte buffer. The next call shows that an
    // offset beyond the end is refused even when no bytes are asked for.
    EXPECT_EQ(device->BeginBufferWrite(fixed, 3, 2), nullptr); // past the end: nothing to write into
    EXPECT_EQ(device->BeginBufferWrite(fixed, 5, 0), nullptr);
    const uint8_t more[4] = {1, 1, 2, 2};
    // Immutable describes how the buffer is stored and doesn't forbid a later update of its whole
    // contents.
    device->UpdateBuffer(fixed, more);
    EXPECT_EQ(Bytes(fixed->GetAllocation(), 4), (std::vector<uint8_t>{1, 1, 2, 2}));
    for (BufferMetal* buffer : {compute, empty, fixed})
        device->ReleaseBuffer(buffer);
    // The zero-size buffer is registered and released like the others, so nothing is left in the
    // count.
    EXPECT_EQ(device->GetRegisteredBufferCount(), 0u);
}

TEST_F(MetalBufferTest, ComputeReadsCountersAndCopiesAsATable)
{
    // The bits of the target decide whether a counter can be set: 0x40 is bit 6 and has one, 0x10
    // has neither bit 6 nor bit 7. Both kinds still reserve the counter word at the start of the
    // block.
    constexpr uint32_t kCounted = 0x40, kPlain = 0x10;
    const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    BufferMetal* counted = Make(*device, 16, kGfxBufferModeImmutable, kCounted, data, 21);
    BufferMetal* plain = Make(*device, 16, kGfxBufferModeImmutable, kPlain, data, 22);
    EXPECT_EQ(device->FindComputeBuffer(21), counted);

    uint8_t read[32];
    // The filler shows where the read stops. Of the 32 bytes asked for from offset 4, only 12
    // exist, so byte 12 must still be 0xEE.
    memset(read, 0xEE, sizeof(read));
    device->GetComputeBufferData(MakeComputeBufferID(21), read, sizeof(read), 4); // too long: clipped
    EXPECT_EQ(std::vector<uint8_t>(read, read + 12), std::vector<uint8_t>(data + 4, data + 16));
    EXPECT_EQ(read[12], 0xEE); // nothing past the 16 data bytes
    // The initial data went in after the counter word and left it at 0.
    EXPECT_EQ(Bytes(counted->GetAllocation(), 4), (std::vector<uint8_t>{0, 0, 0, 0}));

    device->SetComputeBufferCounterValue(MakeComputeBufferID(21), 0x01020304);
    // The counter is stored low byte first, so 0x01020304 reads back as 4, 3, 2, 1.
    EXPECT_EQ(Bytes(counted->GetAllocation(), 4), (std::vector<uint8_t>{4, 3, 2, 1}));
    device->SetComputeBufferCounterValue(MakeComputeBufferID(22), 99); // no bit 6 or 7: nothing
    EXPECT_EQ(Bytes(plain->GetAllocation(), 4), (std::vector<uint8_t>{0, 0, 0, 0}));

    const uint8_t update[4] = {0xA0, 0xA1, 0xA2, 0xA3};
    // Writes 4 bytes at data offset 8. Byte 7 keeps its initial 8, which shows that the write
    // didn't start early.
    device->SetComputeBufferData(MakeComputeBufferID(22), update, 4, 8);
    device->GetComputeBufferData(MakeComputeBufferID(22), read, 16, 0);
    EXPECT_EQ(read[8], 0xA0);
    EXPECT_EQ(read[11], 0xA3);
    EXPECT_EQ(read[7], 8);

    // The counter copied by a blit: the read that follows commits and waits for it.
    device->CopyComputeBufferCount(MakeComputeBufferID(21), MakeComputeBufferID(22), 0);
    // Counted after the copy was recorded, so the one extra commit is caused by the read that
    // follows and not by the copy.
    const size_t committed = CommittedCount();
    device->GetComputeBufferData(MakeComputeBufferID(22), read, 4, 0);
    EXPECT_EQ(CommittedCount(), committed + 1);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
    device->ReleaseBuffer(counted);
    device->ReleaseBuffer(plain);
    EXPECT_EQ(device->FindComputeBuffer(21), nullptr);
}

// A direct buffer is written through its mapped address in place, whereas a dynamic one may move
// to another block. Other modes get null from the direct map.
TEST_F(MetalBufferTest, DirectMapsServeDirectWriteBuffersOnly)
{
    const uint8_t data[8] = {};
    BufferMetal* fixed = Make(*device, 8, kGfxBufferModeImmutable, kGfxBufferTargetVertex, data);
    EXPECT_EQ(device->MapBufferRangeDirect(fixed, 0, 8), nullptr);
    BufferMetal* direct = Make(*device, 8, kGfxBufferModeDirect, kGfxBufferTargetVertex, data);
    EXPECT_FALSE(direct->IsDynamic());
    auto* bytes = static_cast<uint8_t*>(device->MapBufferRangeDirect(direct, 2, 4));
    ASSERT_NE(bytes, nullptr);
    memset(bytes, 0x77, 4);
    device->UnmapBufferDirect(direct, 4);
    // Mapping 4 bytes at offset 2 changes bytes 2 to 5 and leaves two zeros on either side.
    EXPECT_EQ(Bytes(direct->GetAllocation(), 8), (std::vector<uint8_t>{0, 0, 0x77, 0x77, 0x77, 0x77, 0, 0}));
    const MetalScratchAllocation before = direct->GetAllocation();
    EXPECT_NE(device->MapBufferRangeDirect(direct, 0, 8), nullptr); // written in place, never moved
    EXPECT_EQ(direct->GetAllocation().buffer, before.buffer);
    EXPECT_EQ(direct->GetAllocation().offset, before.offset);
    // The second map writes nothing but is still closed, so that every successful map has its
    // unmap before the release.
    device->UnmapBufferDirect(direct, 8);
    device->ReleaseBuffer(fixed);
    device->ReleaseBuffer(direct);
}
// Immutable vertex and index buffers made without data are private: each write goes through a
// staging block of the upload ring and one blit copy of the bytes written, after the open pass.
TEST_F(MetalBufferTest, WritesIntoPrivateStorageArriveThroughOneStagingCopyEach)
{
    // The cases vary one condition at a time: private storage needs the immutable mode, a vertex
    // or index target and no initial data. The last three rows each break one of these and end up
    // shared.
    struct Case
    {
        const char* what;
        uint32_t mode, target;
        bool withData;
        uint32_t offset, mapped, written; // mapped 0: UpdateBuffer of the whole buffer
        bool isPrivate;
    };
    const Case cases[] = {
        {"a whole vertex buffer", kGfxBufferModeImmutable, kGfxBufferTargetVertex, false, 0, 0, 8, true},
        {"a whole index buffer", kGfxBufferModeImmutable, kGfxBufferTargetIndex, false, 0, 0, 8, true},
        {"a range", kGfxBufferModeImmutable, kGfxBufferTargetVertex, false, 2, 3, 3, true},
        {"fewer bytes written than mapped", kGfxBufferModeImmutable, kGfxBufferTargetIndex, false, 4, 4, 1, true},
        {"made with data: shared", kGfxBufferModeImmutable, kGfxBufferTargetVertex, true, 2, 3, 3, false},
        {"dynamic: shared", kGfxBufferModeDynamic, kGfxBufferTargetVertex, false, 2, 3, 3, false},
        {"a compute kind: shared", kGfxBufferModeImmutable, 0x10, false, 2, 3, 3, false},
    };
    const uint8_t initial[8] = {};
    const uint8_t pattern[8] = {11, 12, 13, 14, 15, 16, 17, 18};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The initial data, where given, is all zeros, so one expectation for the unwritten bytes
        // fits all cases.
        BufferMetal* buffer = Make(*device, 8, c.mode, c.target, c.withData ? initial : nullptr);
        ASSERT_NE(buffer->GetAllocation().buffer, nullptr);
        EXPECT_EQ(buffer->IsPrivate(), c.isPrivate);
        EXPECT_EQ(buffer->GetAllocation().contents == nullptr, c.isPrivate) << "no CPU address";
        device->BeginFrame();
        device->BeforeDrawCall(); // a pass is open
        // The committed command buffers pile up over the cases, so the scan for copies further
        // down starts from this count and sees this case's buffers only.
        const size_t committed = CommittedCount();
        if (c.mapped == 0)
        {
            device->UpdateBuffer(buffer, pattern);
        }
        else
        {
            auto* bytes = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, c.offset, c.mapped));
            ASSERT_NE(bytes, nullptr);
            // Fills the whole mapped range even when fewer bytes are then reported as written,
            // which tells a staged write from a direct one.
            memcpy(bytes, pattern, c.mapped);
            device->EndBufferWrite(buffer, c.written);
        }
        EXPECT_EQ(Context().GetRenderEncoder() == nullptr, c.isPrivate) << "the pass ends for the copy";
        const MetalScratchAllocation& block = buffer->GetAllocation();
        const uint32_t data = buffer->GetDataOffset();
        std::vector<uint8_t> expected(8, 0);
        const uint32_t start = c.mapped == 0 ? 0 : c.offset;
        // A private buffer receives only the bytes reported as written, because just those are
        // copied from staging. In the case that maps 4 and writes 1, only byte 4 becomes 11. A
        // shared buffer is written through its own memory, so the full mapped range would arrive.
        const uint32_t count = c.mapped == 0 ? 8 : (c.isPrivate ? c.written : c.mapped);
        memcpy(expected.data() + start, pattern, count);
        // Builds a view of the block moved on by the data offset, because Bytes counts from the
        // block's start. For the compute buffer this skips the 4 byte counter word.
        EXPECT_EQ(Bytes({block.buffer, 0, nullptr, block.offset + data, 8, 0}, 8), expected);
        // The frame is submitted first so that its copies are found among the committed command
        // buffers.
        device->FinishFrameWithoutPresent();
        device->EndFrame();
        size_t copies = 0;
        const std::vector<MTLCommandBuffer*> buffers = Committed();
        for (size_t b = committed; b < buffers.size(); ++b)
            for (const MTLRecordedCall& call : buffers[b]->record())
                if (call.name == "copyFromBuffer")
                {
                    ++copies;
                    EXPECT_EQ(call.objects.at(1), block.buffer);
                    EXPECT_NE(call.objects.at(0), block.buffer) << "from the staging block";
                    // The recorded call holds the source and target buffers in objects 0 and 1,
                    // and the target offset and size in numbers 1 and 2. The data offset isn't
                    // added here; only private vertex and index buffers get this far, and they
                    // have no counter word.
                    EXPECT_EQ(call.numbers.at(1), double(block.offset + start));
                    EXPECT_EQ(call.numbers.at(2), double(count));
                }
        // Also rules out needless copies: a shared buffer must not go through staging at all.
        EXPECT_EQ(copies, c.isPrivate ? 1u : 0u);
        device->ReleaseBuffer(buffer);
    }
}
} // namespace BufferMetalTests
