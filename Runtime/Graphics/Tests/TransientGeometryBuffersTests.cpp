// Transient geometry: appended chunks within a frame, stride alignment, growth of a too-small
// buffer, two job workers filling disjoint ranges, the frame's end, geometry-job buffers and the
// release before the device goes.
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"

#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace TransientGeometryBuffersTestsCpp
{
// The null device counting the buffers it made and released.
class CountingDevice : public GfxDeviceNull
{
public:
    // Counts the call before forwarding it, so a creation is counted whatever the base device
    // returns.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override
    {
        ++created;
        return GfxDeviceNull::CreateBuffer(desc);
    }
    void ReleaseBuffer(GfxBuffer* buffer) override
    {
        ++released;
        GfxDeviceNull::ReleaseBuffer(buffer);
    }
    int created = 0;
    int released = 0;
};

class TransientGeometryTest : public testing::Test
{
protected:
    // Runs after the test body while m_Device still exists, because the fixture's members are
    // destroyed later. The release has to come before the comparison: buffers kept for reuse
    // across frames would otherwise count as created but not released.
    void TearDown() override
    {
        ReleaseAllDynamicBuffers(m_Device);
        EXPECT_EQ(m_Device.created, m_Device.released) << "every buffer goes before the device";
    }
    // The framework builds a new fixture for each test, so both counters start at zero and a test
    // can compare them with absolute numbers.
    CountingDevice m_Device;
};

// Input and result slot of one FillRange job. The job holds a plain pointer to it, so the Writer
// must outlive the job, and its fields may be read back only after the job's fence is synced.
struct Writer
{
    uint8_t* memory = nullptr;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint8_t value = 0;
    uint64_t workerOffset = ~0ull;
};

// Job body that writes only bytes [offset, offset + size) of the shared mapping, which is why two
// of these can run at once without a lock. It then asks for the transient offset from the worker
// thread, using a reference that names just the vertex target and no buffer.
void FillRange(void* userData)
{
    Writer& writer = *static_cast<Writer*>(userData);
    std::memset(writer.memory + writer.offset, writer.value, writer.size);
    TransientBufferRef current;
    current.target = kGfxBufferTargetVertex;
    writer.workerOffset = GetThreadTransientOffset(current);
}

TEST_F(TransientGeometryTest, ChunksOfAFrameAppendInOneBufferAlignedToTheirStride)
{
    struct Case
    {
        uint32_t count;
        uint32_t stride;
        // Expected start: the previous chunk's end rounded up to a multiple of this chunk's own
        // stride. The 4 x 25 chunk starts at 4800 (192 x 25) and ends at 4900, so stride 36 starts
        // at 137 x 36 = 4932.
        uint64_t offset;
    };
    // 100 * 24 ends at 2400; 4 * 25 ends at 2500; stride 36 then starts at 2520 (2500 rounded up).
    const Case cases[] = {{100, 24, 0}, {100, 24, 2400}, {4, 25, 4800}, {3, 36, 4932}};
    GfxBuffer* first = nullptr;
    for (const Case& c : cases)
    {
        // Preset to a value no chunk can start at, so a call that leaves the offset unwritten
        // fails the comparison.
        uint64_t offset = ~0ull;
        const TransientBufferRef ref = BeginDynamicGeometryChunk(m_Device, kGfxBufferTargetVertex, c.count, c.stride, &offset);
        ASSERT_NE(ref.buffer, nullptr);
        first = first != nullptr ? first : ref.buffer;
        EXPECT_EQ(ref.buffer, first) << "one buffer for the frame";
        EXPECT_EQ(offset, c.offset) << c.count << " x " << c.stride;
        // The calling thread's record reports the start of its latest chunk, not the end of the
        // used bytes.
        EXPECT_EQ(GetThreadTransientOffset(ref), c.offset);
    }
    EXPECT_EQ(first->GetSize(), 1024u * 1024u);
    EXPECT_EQ(m_Device.created, 1);
    // A stride-36 chunk after 100 bytes used starts at 108.
    EndDynamicGeometryFrame(m_Device);
    uint64_t offset = 0;
    BeginDynamicGeometryChunk(m_Device, kGfxBufferTargetVertex, 25, 4, &offset);
    BeginDynamicGeometryChunk(m_Device, kGfxBufferTargetVertex, 1, 36, &offset);
    EXPECT_EQ(offset, 108u);
}

TEST_F(TransientGeometryTest, BufferSizesFollowTheSizePolicy)
{
    // Each row gives one request in bytes and the size expected from both policies. A small
    // request gets the minimum: 1 MB or 64 KB for vertices, 128 KB or 2 KB for indices. One byte
    // past the transient minimum moves up a single step, 64 KB for vertices and 2 KB for indices,
    // so 128 KB + 1 becomes 130 KB.
    struct Case
    {
        uint32_t target;
        uint64_t request;
        uint64_t transient;
        uint64_t geometryJob;
    };
    const Case cases[] = {
        {kGfxBufferTargetVertex, 10, 1024 * 1024, 64 * 1024},
        {kGfxBufferTargetVertex, 1024 * 1024 + 1, 1024 * 1024 + 64 * 1024, 1024 * 1024 + 64 * 1024},
        {kGfxBufferTargetIndex, 10, 128 * 1024, 2 * 1024},
        {kGfxBufferTargetIndex, 128 * 1024 + 1, 130 * 1024, 130 * 1024},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetTransientBufferSize(c.target, c.request), c.transient) << c.request;
        EXPECT_EQ(GetGeometryJobBufferSize(c.target, c.request), c.geometryJob) << c.request;
    }
}

TEST_F(TransientGeometryTest, AChunkLargerThanTheBufferGrowsItOnce)
{
    uint64_t offset = 0;
    const TransientBufferRef small = BeginDynamicGeometryChunk(m_Device, kGfxBufferTargetVertex, 10, 16, &offset);
    ASSERT_NE(small.buffer, nullptr);
    // With stride 1 this is also the byte count, and it exceeds the 1 MB that the first, 160-byte
    // chunk made the buffer.
    const uint32_t large = 2 * 1024 * 1024 + 100;
    const TransientBufferRef grown = BeginDynamicGeometryChunk(m_Device, kGfxBufferTargetVertex, large, 1, &offset);
    ASSERT_NE(grown.buffer, nullptr);
    // The new buffer is written from its start; the 160 bytes used in the old one don't carry
    // over. The old buffer is already released at this point, so small.buffer must not be used any
    // more.
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(grown.buffer->GetSize(), GetTransientBufferSize(kGfxBufferTargetVertex, large));
    EXPECT_EQ(m_Device.created, 2);
    EXPECT_EQ(m_Device.released, 1) << "the small buffer is replaced";
    EndDynamicGeometryFrame(m_Device);
    BeginDynamicGeometryChunk(m_Device, kGfxBufferTargetVertex, large, 1, &offset);
    // Both chunks have to fit in the grown buffer: the large one ends at 2097252, the next starts
    // at 2097264 (rounded up to 16) and ends at 2097424.
    BeginDynamicGeometryChunk(m_Device, kGfxBufferTargetVertex, 10, 16, &offset);
    EXPECT_EQ(m_Device.created, 2) << "the grown buffer serves the next frames";
}

TEST_F(TransientGeometryTest, TwoJobWorkersFillDisjointRanges)
{
    // A queue of the test's own goes with it: workers left running at exit read the boot settings
    // while their statics are destroyed.
    const bool ownQueue = GetJobQueue() == nullptr;
    if (ownQueue)
        CreateJobQueue("Job", "Worker", 2);
    // Ends the queue on every way out of the test, including the return taken by a failed ASSERT.
    // It is declared before the writers and fences, so it is destroyed after them, and it leaves a
    // queue that existed beforehand alone.
    struct QueueEnd
    {
        bool own;
        ~QueueEnd()
        {
            if (own)
                DestroyJobQueue();
        }
    } queueEnd{ownQueue};
    Writer writers[2];
    GfxBuffer* buffer = nullptr;
    for (int i = 0; i < 2; ++i)
    {
        // Both ranges are reserved here on the main thread before any job starts; the jobs only
        // fill memory they were given.
        const TransientBufferRef ref = BeginDynamicGeometryChunk(m_Device, kGfxBufferTargetVertex, 100, 24, &writers[i].offset);
        buffer = ref.buffer;
        writers[i].size = 2400;
        // The two fill values differ (0xA0 and 0xA1), so a writer reaching into the other's range
        // shows up in the byte check.
        writers[i].value = static_cast<uint8_t>(0xA0 + i);
    }
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(writers[1].offset, writers[0].offset + writers[0].size);
    // One mapping covers both ranges, 2 x 2400 = 4800 bytes, and stays open until the jobs are
    // done and the bytes are checked.
    auto* memory = static_cast<uint8_t*>(m_Device.BeginBufferWrite(buffer, 0, 4800));
    ASSERT_NE(memory, nullptr);
    JobFence fences[2];
    for (int i = 0; i < 2; ++i)
    {
        writers[i].memory = memory;
        ScheduleJob(fences[i], &FillRange, &writers[i]);
    }
    // No ASSERT stands between scheduling and this wait, so an early return can't destroy the
    // writers while a job still uses them.
    for (JobFence& fence : fences)
        SyncFence(fence);
    for (int i = 0; i < 2; ++i)
    {
        for (uint64_t b = 0; b < writers[i].size; ++b)
            ASSERT_EQ(memory[writers[i].offset + b], writers[i].value) << "writer " << i << " byte " << b;
    }
    m_Device.EndBufferWrite(buffer, 4800);
    // The reference names no buffer, so the answer comes from this thread's record for the vertex
    // target: the second chunk's start, 2400. The queries made on the workers must not have moved
    // it.
    EXPECT_EQ(GetThreadTransientOffset(TransientBufferRef{nullptr, 0, kGfxBufferTargetVertex}), 2400u)
        << "the main thread's record keeps its own offset";
}

TEST_F(TransientGeometryTest, NothingWrittenSurvivesTheFramesEnd)
{
    uint64_t offset = 0;
    BeginDynamicGeometryChunk(m_Device, kGfxBufferTargetIndex, 300, 2, &offset);
    BeginDynamicGeometryChunk(m_Device, kGfxBufferTargetIndex, 300, 2, &offset);
    EXPECT_EQ(offset, 600u);
    // Unlike a chunk, this is a whole buffer handed out already mapped. The reference carries the
    // buffer itself, so the thread queries below return that buffer and offset 0 instead of the
    // thread's record.
    const TransientBufferRef job = GetGeometryJobBuffer(m_Device, kGfxBufferTargetVertex, 1000);
    ASSERT_NE(job.buffer, nullptr);
    EXPECT_NE(job.mapped, nullptr);
    EXPECT_EQ(job.explicitBuffer, 1);
    EXPECT_EQ(GetThreadTransientBuffer(job).buffer, job.buffer) << "an explicit record names its own buffer";
    EXPECT_EQ(GetThreadTransientOffset(job), 0u);
    EXPECT_EQ(GetHandedOutGeometryJobBufferCount(), 1u);

    EndDynamicGeometryFrame(m_Device);
    EXPECT_EQ(GetHandedOutGeometryJobBufferCount(), 0u);
    BeginDynamicGeometryChunk(m_Device, kGfxBufferTargetIndex, 300, 2, &offset);
    EXPECT_EQ(offset, 0u) << "the next frame writes from the start";
    // 500 bytes can reuse the buffer made for 1000, since both requests fall under the 64 KB
    // minimum for vertices.
    const TransientBufferRef again = GetGeometryJobBuffer(m_Device, kGfxBufferTargetVertex, 500);
    EXPECT_EQ(again.buffer, job.buffer) << "the pooled buffer is reused";
}

TEST_F(TransientGeometryTest, ADeviceMadeAtTheAddressOfOneGoneWithoutTheReleaseGetsBuffersOfItsOwn)
{
    // Placement new into one block of storage guarantees that both devices have the same address,
    // which the heap would not.
    alignas(CountingDevice) unsigned char storage[sizeof(CountingDevice)];
    CountingDevice* first = new (storage) CountingDevice();
    uint64_t offset = 0;
    const TransientBufferRef stale = BeginDynamicGeometryChunk(*first, kGfxBufferTargetVertex, 100, 16, &offset);
    ASSERT_NE(stale.buffer, nullptr);
    // The device frees its buffer and goes; the thread's record still names both.
    first->ReleaseBuffer(stale.buffer);
    first->~CountingDevice();

    CountingDevice* second = new (storage) CountingDevice();
    // The address can't tell the two devices apart, so a record matched by address alone would
    // hand out the freed buffer. The second device's counter starts at zero, so a count of 1
    // proves that it made a buffer itself.
    BeginDynamicGeometryChunk(*second, kGfxBufferTargetVertex, 100, 16, &offset);
    EXPECT_EQ(second->created, 1) << "a buffer of its own, not the gone device's";
    EXPECT_EQ(offset, 0u);
    // TearDown releases only for m_Device, so this device's buffers have to go here, before its
    // explicit destructor call.
    ReleaseAllDynamicBuffers(*second);
    EXPECT_EQ(second->released, 1);
    second->~CountingDevice();
}

} // namespace TransientGeometryBuffersTestsCpp
