// The geometry-job queue on the recording device: waits, double ends, slot growth, the dynamic-buffer
// form's sub-ranges, temporary memory and its upload, refused mappings, the sync point's order and
// the flush fence; then 1,000 jobs on 1 and 7 job workers (GeometryJobThreads, run again under
// ThreadSanitizer).
#include "Runtime/GfxDevice/GeometryJob.h"

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace GeometryJobTestsLocal
{
// A producer's job data: the queue's head, then what the job writes.
struct FillJob
{
    // The queue hands Fill a pointer to this member and Fill casts it back to the whole FillJob,
    // so head must stay the first field.
    GeometryJobData head;
    uint8_t value = 0;
    // Atomic because the job may run on a worker thread; a count rather than a flag, so that a
    // second run would show.
    std::atomic<int> runs{0};
    bool sawVertices = false;
    bool sawIndices = false;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
};

// Notes what the queue handed over, then fills the vertex range with value and the index range
// with value + 1, so a test can tell from one byte which side was written.
void Fill(GeometryJobData* data)
{
    FillJob& job = *reinterpret_cast<FillJob*>(data);
    job.runs.fetch_add(1);
    job.sawVertices = data->vertexData != nullptr;
    job.sawIndices = data->indexData != nullptr;
    job.vertexBytes = data->vertexBytes;
    job.indexBytes = data->indexBytes;
    // A refused mapping arrives here as a null pointer with its byte count intact, so the pointer,
    // not the count, decides whether to write.
    if (data->vertexData != nullptr)
        memset(data->vertexData, job.value, data->vertexBytes);
    if (data->indexData != nullptr)
        memset(data->indexData, job.value + 1, data->indexBytes);
}

GfxBuffer* MakeBuffer(RecordingGfxDevice& device, uint32_t size, uint32_t target = kGfxBufferTargetVertex)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = target;
    return device.CreateBuffer(desc);
}

// The cast is valid because the buffers passed in were created by a RecordingGfxDevice.
const RecordingGfxDevice::Buffer& Recorded(const GfxBuffer* buffer)
{
    return *static_cast<const RecordingGfxDevice::Buffer*>(buffer);
}

// The device is the main device (the queue's reservation waits on it) and the queue starts empty.
class GeometryJobTest : public testing::Test
{
protected:
    // Slots left in the shared queue are dropped first, which is why the tests can expect the
    // first reservation to return index 0.
    void SetUp() override
    {
        ReleaseGeometryJobTasks();
        SetGfxDevice(&device);
    }
    // The global device pointer is cleared here because the device is a member of the fixture and
    // dies with it.
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        ReleaseGeometryJobTasks();
    }
    // One job into slot with a vertex range and, when indexBytes is given, an index range.
    GeometryJobInstruction Instruction(GeometryJobFence slot, FillJob& job, GfxBuffer* vertices, uint32_t vertexBytes,
                                       GfxBuffer* indices = nullptr, uint32_t indexBytes = 0)
    {
        // The instruction holds plain pointers to the job's head and to the buffers, so the job
        // has to outlive the slot it is scheduled into.
        GeometryJobInstruction instruction;
        instruction.fence = slot;
        instruction.data = &job.head;
        instruction.vertexBuffer = vertices;
        instruction.vertexBytes = vertexBytes;
        instruction.indexBuffer = indices;
        instruction.indexBytes = indexBytes;
        return instruction;
    }

    // googletest builds a new fixture for each test, so counters such as maps, unmaps and misuses
    // start over each time.
    RecordingGfxDevice device;
};
} // namespace GeometryJobTestsLocal

using namespace GeometryJobTestsLocal;

// Passes three indices in turn to the wait and checks the running unmap count after each one, then
// flushes to show that a slot ended by a wait is not ended again.
TEST_F(GeometryJobTest, WaitDoesNothingForNoJobAndEndsAScheduledSlotOnceLeavingNoJob)
{
    GfxBuffer* vertices = MakeBuffer(device, 64);
    GfxBuffer* indices = MakeBuffer(device, 16, kGfxBufferTargetIndex);
    FillJob job;
    job.value = 7;
    GeometryJobFence slot = GetGeometryJobTasks().ReserveJobSlot();
    ASSERT_EQ(slot, 0u);
    const GeometryJobInstruction instruction = Instruction(slot, job, vertices, 64, indices, 16);
    device.ScheduleGeometryJobs(&Fill, &instruction, 1);
    // One mapping for the vertex range and one for the index range.
    EXPECT_EQ(device.maps, 2);
    EXPECT_TRUE(device.IsMapped(vertices)) << "mapped until the slot is ended";

    struct Case
    {
        const char* what;
        GeometryJobFence index;
        // A running total, not a count per case: 0 after the empty wait, 2 once both buffers are
        // ended, and still 2 when the same index is passed again.
        int unmapsAfter;
    };
    const Case cases[] = {
        {"no job", kNoGeometryJob, 0},
        {"the scheduled slot", slot, 2},
        {"the slot again", slot, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The wait takes the index by reference and resets it to kNoGeometryJob. The copy keeps
        // slot and the table intact, so the third case really passes an index that has already
        // been ended.
        GeometryJobFence index = c.index;
        device.WaitGeometryJob(index);
        EXPECT_EQ(index, kNoGeometryJob);
        EXPECT_EQ(device.unmaps, c.unmapsAfter);
    }
    // The flush ends the slot's buffers no more.
    device.ExecuteGeometryJobs(1);
    EXPECT_EQ(job.runs.load(), 1);
    EXPECT_EQ(Recorded(vertices).writesEnded, 1);
    EXPECT_EQ(Recorded(vertices).lastCommitted, 64u);
    EXPECT_EQ(Recorded(indices).writesEnded, 1);
    // Fill wrote value, 7, up to the last of the 64 vertex bytes and value + 1, 8, into the
    // indices.
    EXPECT_EQ(Recorded(vertices).bytes[63], 7);
    EXPECT_EQ(Recorded(indices).bytes[0], 8);
    EXPECT_EQ(device.misuses, 0);
}

// The capacity is the highest index plus one, rounded up to a multiple of 128: index 127 needs 128
// slots and gets 128, index 128 needs 129 and gets 256, index 256 needs 257 and gets 384.
TEST_F(GeometryJobTest, SlotsGrowInStepsOf128FromTheHighestIndexScheduled)
{
    struct Case
    {
        GeometryJobFence slot;
        uint32_t capacity;
    };
    const Case cases[] = {{0, 128}, {127, 128}, {128, 256}, {255, 256}, {256, 384}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot);
        // A queue of its own for each case, so growth is measured from zero and not from what an
        // earlier case left.
        GeometryJobTasks tasks;
        EXPECT_EQ(tasks.GetSlotCapacity(), 0u);
        FillJob job;
        // With no buffer and 0 bytes nothing is mapped, which leaves the slot bookkeeping and the
        // job's run to look at.
        GeometryJobInstruction instruction = Instruction(c.slot, job, nullptr, 0);
        tasks.ScheduleGeometryJobs(device, &Fill, &instruction, 1, true);
        EXPECT_EQ(tasks.GetSlotCapacity(), c.capacity);
        EXPECT_TRUE(tasks.GetSlot(c.slot).active);
        // The run count is read after this call, because ending the slot is the point by which its
        // job must have run.
        tasks.EndGeometryJob(device, c.slot);
        EXPECT_FALSE(tasks.GetSlot(c.slot).active);
        EXPECT_EQ(job.runs.load(), 1);
    }
    // An index nobody reserved has no slot: its job is not run.
    GeometryJobTasks unreserved;
    FillJob orphan;
    const GeometryJobInstruction none = Instruction(kNoGeometryJob, orphan, nullptr, 0);
    unreserved.ScheduleGeometryJobs(device, &Fill, &none, 1, true);
    EXPECT_EQ(orphan.runs.load(), 0);
    EXPECT_EQ(device.maps, 0);
    GeometryJobTasks tasks;
    // 300 slots round up to 3 * 128 = 384; the request for 10 that follows would fit in 128 but
    // must leave the 384 alone.
    tasks.EnsureCapacity(300);
    tasks.EnsureCapacity(10);
    EXPECT_EQ(tasks.GetSlotCapacity(), 384u) << "never shrinks";
}

// Both sides are refused, yet the job runs once and the slot can be waited for as usual; the wait
// must then not unmap what was never mapped.
TEST_F(GeometryJobTest, ARefusedMappingGivesNullPointersRunsTheJobAndEndsNothingForThatSide)
{
    GfxBuffer* vertices = MakeBuffer(device, 32);
    GfxBuffer* indices = MakeBuffer(device, 8, kGfxBufferTargetIndex);
    // Set before scheduling, since that is when the ranges are mapped; the buffers themselves
    // already exist.
    device.refuseWrites = true;
    FillJob job;
    GeometryJobFence slot = GetGeometryJobTasks().ReserveJobSlot();
    const GeometryJobInstruction instruction = Instruction(slot, job, vertices, 32, indices, 8);
    device.ScheduleGeometryJobs(&Fill, &instruction, 1);
    device.WaitGeometryJob(slot);
    EXPECT_EQ(job.runs.load(), 1);
    EXPECT_FALSE(job.sawVertices);
    EXPECT_FALSE(job.sawIndices);
    // The counts are still 32 and 8, so a job has to test its pointers before it trusts the sizes.
    EXPECT_EQ(job.vertexBytes, 32u) << "the byte counts as asked";
    EXPECT_EQ(job.indexBytes, 8u);
    EXPECT_EQ(device.refusedWrites, 2);
    EXPECT_EQ(device.unmaps, 0);
    EXPECT_EQ(device.misuses, 0);
}

namespace GeometryJobTestsLocal
{
// Fills the descriptor's vertices with index + 1, so that even descriptor 0 leaves a mark, 1,
// which differs from the zeros of an untouched buffer. Descriptors without a pointer are skipped.
void StoreIndex(DynamicVBOGeometryJobDescriptor* descriptors, uint32_t index)
{
    DynamicVBOGeometryJobDescriptor& d = descriptors[index];
    if (d.vertexData != nullptr)
        memset(d.vertexData, static_cast<int>(index + 1), static_cast<size_t>(d.vertexCount) * d.vertexStride);
}
// The callbacks are plain functions with nowhere to keep a count, so the counts are globals; a
// test resets those it reads before it schedules.
int s_Completions = 0;
void CountCompletion(DynamicVBOGeometryJobDescriptor*)
{
    ++s_Completions;
}
int s_FenceCallbacks = 0;
void CountFence(const JobFence&)
{
    ++s_FenceCallbacks;
}
} // namespace GeometryJobTestsLocal

// Descriptors share one mapped range, each starting at the next multiple of its own stride. In the
// first case 3 vertices of 12 bytes end at 36, the 16-byte stride moves the next start to 48, and
// 2 * 16 more bytes give a total of 80. A descriptor with no vertices gets no pointer and adds
// nothing to the total.
TEST_F(GeometryJobTest, TheDynamicBufferFormMapsOneRangeAndAlignsEachDescriptorToItsStride)
{
    struct Case
    {
        const char* what;
        bool premapped;
        uint32_t counts[3];
        uint32_t strides[3];
        // Counted from the chunk's start, which lies 32 bytes into the buffer, and not from the
        // start of the buffer.
        ptrdiff_t offsets[3]; // -1: no pointer
        uint32_t total;
    };
    const Case cases[] = {
        {"strides 12 and 16", false, {3, 2, 0}, {12, 16, 4}, {0, 48, -1}, 80},
        {"already mapped", true, {3, 2, 0}, {12, 16, 4}, {0, 48, -1}, 80},
        {"an empty descriptor between", false, {1, 0, 1}, {4, 8, 8}, {0, -1, 8}, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingGfxDevice local;
        GeometryJobTasks tasks;
        GfxBuffer* vertices = MakeBuffer(local, 256);
        DynamicVBOChunk chunk;
        chunk.buffer = vertices;
        // An offset other than zero, so that pointers taken from the start of the buffer instead
        // of the chunk would fail the comparison.
        chunk.offset = 32;
        uint8_t* premapped = nullptr;
        // Here the test maps the 80 bytes itself. That is the single map counted below, so
        // scheduling must use the chunk's pointer and not map again.
        if (c.premapped)
            chunk.mapped = premapped = static_cast<uint8_t*>(local.BeginBufferWrite(vertices, 32, 80));
        DynamicVBOGeometryJobDescriptor descriptors[3];
        for (int i = 0; i < 3; ++i)
        {
            descriptors[i].vertexCount = c.counts[i];
            descriptors[i].vertexStride = c.strides[i];
            descriptors[i].indexStride = 2;
        }
        s_Completions = 0;
        s_FenceCallbacks = 0;
        tasks.ScheduleDynamicVBOGeometryJobs(local, 5, &StoreIndex, &CountCompletion, &CountFence, descriptors, 3,
                                             &chunk, nullptr, true);
        EXPECT_EQ(local.maps, 1) << "one range for all";
        // The recorded bytes are the memory that was mapped, so the descriptors' pointers can be
        // compared with this address.
        const uint8_t* base = Recorded(vertices).bytes.data() + 32;
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            if (c.offsets[i] < 0)
                EXPECT_EQ(descriptors[i].vertexData, nullptr);
            else
                EXPECT_EQ(static_cast<const uint8_t*>(descriptors[i].vertexData) - base, c.offsets[i]);
            EXPECT_EQ(descriptors[i].indexData, nullptr) << "no index chunk";
        }
        // A copy, so the values checked are those from before the slot is ended.
        const GeometryJobSlot slot = tasks.GetSlot(5);
        EXPECT_TRUE(slot.active) << "until a wait or the flush";
        EXPECT_EQ(slot.firstSize, c.total);
        // One completion for the three descriptors together, not one for each.
        EXPECT_EQ(s_Completions, 1);
        EXPECT_EQ(s_FenceCallbacks, 1);
        tasks.EndGeometryJob(local, 5);
        EXPECT_EQ(local.unmaps, 1) << "ending unmaps even an already-mapped chunk";
        // The committed size includes the padding, such as bytes 36 to 47 in the first case.
        EXPECT_EQ(Recorded(vertices).lastCommitted, c.total);
        // Descriptor 0 has vertices in each case and starts at offset 0, so the first byte holds
        // its mark, 0 + 1.
        EXPECT_EQ(base[0], 1);
        EXPECT_EQ(local.misuses, 0);
    }
}

// Both chunks are refused, so the descriptors keep null pointers on both sides, while the jobs and
// the completion still run; StoreIndex copes through its null check.
TEST_F(GeometryJobTest, TheDynamicBufferFormWithARefusedMappingHandsOutNoPointersAndUnmapsNothing)
{
    GeometryJobTasks tasks;
    GfxBuffer* vertices = MakeBuffer(device, 256);
    GfxBuffer* indices = MakeBuffer(device, 64, kGfxBufferTargetIndex);
    device.refuseWrites = true;
    DynamicVBOChunk vertexChunk;
    vertexChunk.buffer = vertices;
    DynamicVBOChunk indexChunk;
    indexChunk.buffer = indices;
    DynamicVBOGeometryJobDescriptor descriptors[2];
    for (DynamicVBOGeometryJobDescriptor& d : descriptors)
    {
        d.vertexCount = 4;
        d.vertexStride = 16;
        d.indexCount = 6;
        d.indexStride = 2;
    }
    s_Completions = 0;
    // No fence callback is passed here, which the queue has to accept.
    tasks.ScheduleDynamicVBOGeometryJobs(device, 0, &StoreIndex, &CountCompletion, nullptr, descriptors, 2,
                                         &vertexChunk, &indexChunk, true);
    // One refusal for the vertex chunk and one for the index chunk; with a mapping for each
    // descriptor there would be four.
    EXPECT_EQ(device.refusedWrites, 2);
    for (const DynamicVBOGeometryJobDescriptor& d : descriptors)
    {
        EXPECT_EQ(d.vertexData, nullptr);
        EXPECT_EQ(d.indexData, nullptr);
    }
    EXPECT_EQ(s_Completions, 1) << "the jobs still run";
    tasks.EndGeometryJob(device, 0);
    EXPECT_EQ(device.unmaps, 0);
    EXPECT_EQ(device.misuses, 0);
}

// Follows a slot backed by temporary memory instead of a mapped buffer. The job's bytes reach the
// device when the slot is ended, and then only if there is a destination, it has a device buffer
// and the size is not 0.
TEST_F(GeometryJobTest, TemporaryMemoryIsUploadedOnlyIntoADestinationWithADeviceBufferAndAlwaysFreed)
{
    struct CPUJob
    {
        // The queue is given just a void* to this struct and still fills the pointer in, so memory
        // has to remain the first field.
        void* memory = nullptr;
        uint8_t value = 0;
        uint32_t bytes = 0;
    };
    // Only the pointer's value matters: the test compares it with the recorded upload and does not
    // dereference it.
    static ComputeBufferID* const kDeviceBuffer = reinterpret_cast<ComputeBufferID*>(uintptr_t{0x40});
    struct Case
    {
        const char* what;
        bool destination;
        ComputeBufferID* deviceBuffer;
        uint32_t bytes;
        size_t uploads;
    };
    const Case cases[] = {
        {"a device buffer", true, kDeviceBuffer, 24, 1},
        {"no device buffer", true, nullptr, 24, 0},
        {"no destination", false, nullptr, 24, 0},
        {"0 bytes", true, kDeviceBuffer, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingGfxDevice local;
        GeometryJobTasks tasks;
        GeometryJobComputeBuffer destination;
        destination.deviceBuffer = c.deviceBuffer;
        CPUJob job;
        job.value = 9;
        job.bytes = c.bytes;
        CPUGeometryJobInstruction instruction;
        instruction.slot = 0;
        instruction.data = &job;
        // Without a destination the job gets no memory at all; with a destination that lacks a
        // device buffer it gets memory, but nothing is uploaded.
        instruction.destination = c.destination ? &destination : nullptr;
        instruction.byteCount = c.bytes;
        // Captures nothing, so the unary plus below can turn it into the plain function pointer
        // that the queue takes.
        auto write = [](void* data) {
            CPUJob& cpu = *static_cast<CPUJob*>(data);
            if (cpu.memory != nullptr)
                memset(cpu.memory, cpu.value, cpu.bytes);
        };
        s_FenceCallbacks = 0;
        tasks.ScheduleCPUGeometryJobs(local, +write, &CountFence, &instruction, 1, true);
        // For 0 bytes the test leaves open whether the job sees a pointer.
        if (c.bytes != 0)
        {
            EXPECT_EQ(job.memory != nullptr, c.destination);
        }
        EXPECT_EQ(tasks.GetSlot(0).kind, GeometryJobSlotKind::TemporaryMemory);
        EXPECT_EQ(s_FenceCallbacks, 1);
        // Ended twice on purpose: the second call must neither upload nor free again.
        tasks.EndGeometryJob(local, 0);
        tasks.EndGeometryJob(local, 0);
        ASSERT_EQ(local.computeUploads.size(), c.uploads);
        if (c.uploads == 1)
        {
            EXPECT_EQ(local.computeUploads[0].buffer, kDeviceBuffer);
            EXPECT_EQ(local.computeUploads[0].offset, 0u);
            // 24 bytes that each hold 9, the job's value.
            EXPECT_EQ(local.computeUploads[0].bytes, std::vector<unsigned char>(24, 9));
        }
        EXPECT_EQ(tasks.GetSlot(0).secondBuffer, nullptr) << "the memory is freed";
    }
}

namespace GeometryJobTestsLocal
{
// The callback receives no user data, so the device to look at is passed through this global.
RecordingGfxDevice* s_Observed = nullptr;
// Starts at -1, so a callback that never ran cannot be mistaken for one that saw 0 unmaps.
int s_UnmapsAtFlush = -1;
size_t s_FencesAtFlush = 0;
// Takes a snapshot of the unmap and fence counts in the middle of the flush. A call made with
// onRenderThread false is ignored, so it cannot overwrite the values with those of another moment.
void ObserveFlush(GfxDevice&, bool onRenderThread)
{
    if (!onRenderThread)
        return;
    s_UnmapsAtFlush = s_Observed->unmaps;
    s_FencesAtFlush = s_Observed->insertedFences.size();
}
} // namespace GeometryJobTestsLocal

// Checks the order of one sync point through what the callback saw: three unmaps already done, no
// fence yet. The fence then has to be the one that the next frame's first reservation waits for.
TEST_F(GeometryJobTest, TheSyncPointEndsTheFramesSlotsThenFlushesThenPutsTheFenceTheNextReservationWaitsFor)
{
    GfxBuffer* vertices[3] = {MakeBuffer(device, 16), MakeBuffer(device, 16), MakeBuffer(device, 16)};
    FillJob jobs[3];
    GeometryJobTasks& tasks = GetGeometryJobTasks();
    for (int i = 0; i < 3; ++i)
    {
        const GeometryJobInstruction instruction = Instruction(tasks.ReserveJobSlot(), jobs[i], vertices[i], 16);
        device.ScheduleGeometryJobs(&Fill, &instruction, 1);
    }
    s_Observed = &device;
    // Registered before the sync point, whose flush is what runs it.
    device.AddPendingCallback(&ObserveFlush);
    ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::Always);
    EXPECT_EQ(s_UnmapsAtFlush, 3) << "the slots are ended before the callbacks";
    EXPECT_EQ(s_FencesAtFlush, 0u) << "the fence comes after them";
    ASSERT_EQ(device.insertedFences, std::vector<uint32_t>{1});
    EXPECT_EQ(tasks.GetReservedCount(), 0u);
    EXPECT_EQ(tasks.GetFlushFence(), 1u);

    // Has to be checked before the next line, because it is the reservation that does the waiting.
    EXPECT_TRUE(device.waitedFences.empty());
    EXPECT_EQ(tasks.ReserveJobSlot(), 0u) << "numbering starts again";
    EXPECT_EQ(device.waitedFences, std::vector<uint32_t>{1}) << "after waiting for the flush";
    EXPECT_EQ(tasks.ReserveJobSlot(), 1u);
    EXPECT_EQ(device.waitedFences.size(), 1u) << "once";
    EXPECT_EQ(device.misuses, 0);
    // The device goes away with the fixture, so the global must not keep its address.
    s_Observed = nullptr;
}

// A frame that reserves no slot (nothing drew what a job filled, or the device presents nothing) still
// waits at its sync point for the last one's flush, so the device's thread, and the jobs it starts,
// never fall more than a frame behind.
TEST_F(GeometryJobTest, EachSyncPointWaitsForTheLastOnesFlushOnceWhetherOrNotASlotWasReserved)
{
    GfxBuffer* vertices = MakeBuffer(device, 16);
    FillJob job;
    GeometryJobTasks& tasks = GetGeometryJobTasks();
    const GeometryJobInstruction instruction = Instruction(tasks.ReserveJobSlot(), job, vertices, 16);
    device.ScheduleGeometryJobs(&Fill, &instruction, 1);
    ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::Always);
    // This first sync point waited for nothing and inserted fence 1.
    EXPECT_TRUE(device.waitedFences.empty()) << "no flush before the first";
    // With no slot reserved in between, this sync point itself waits for fence 1, then inserts
    // fence 2.
    ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::Always);
    EXPECT_EQ(device.waitedFences, std::vector<uint32_t>{1}) << "no reservation waited for the first flush";
    EXPECT_EQ(device.insertedFences, (std::vector<uint32_t>{1, 2}));
    // The reservation waits for fence 2, so the sync point after it has nothing left to wait for
    // and just inserts fence 3. The last one, again without a reservation, waits for fence 3.
    EXPECT_EQ(tasks.ReserveJobSlot(), 0u);
    ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::Always);
    EXPECT_EQ(device.waitedFences, (std::vector<uint32_t>{1, 2})) << "the reservation's wait, not the sync point's";
    ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::Always);
    EXPECT_EQ(device.waitedFences, (std::vector<uint32_t>{1, 2, 3}));
    // The job belonged to the first frame; the three later sync points must not run it again.
    EXPECT_EQ(job.runs.load(), 1);
    EXPECT_EQ(device.misuses, 0);
}

// With the async argument false the scheduling call does everything: no wait, end or flush
// follows, and still the job has run, the slot is inactive and the buffer is unmapped.
TEST_F(GeometryJobTest, WithoutAsyncAJobRunsAndIsEndedAtOnce)
{
    GfxBuffer* vertices = MakeBuffer(device, 8);
    GeometryJobTasks tasks;
    FillJob job;
    job.value = 3;
    const GeometryJobInstruction instruction = Instruction(0, job, vertices, 8);
    tasks.ScheduleGeometryJobs(device, &Fill, &instruction, 1, false);
    EXPECT_EQ(job.runs.load(), 1);
    EXPECT_FALSE(tasks.GetSlot(0).active);
    EXPECT_EQ(device.unmaps, 1);
    EXPECT_EQ(Recorded(vertices).bytes[7], 3);
}

// --- threads ---

namespace GeometryJobTestsLocal
{
// More than one growth step: the highest index, 999, needs 1,000 slots, which round up to 8 * 128
// = 1,024.
constexpr uint32_t kThreadJobs = 1000;
constexpr uint32_t kRangeBytes = 64;

struct Reservations
{
    GeometryJobTasks* tasks = nullptr;
    // Sized before the jobs start. Each job writes the element of its own index, so the vector
    // needs no lock.
    std::vector<GeometryJobFence> slots;
};

// Runs on several workers at once, so which index receives which slot number is not fixed; what
// has to hold is that no number is given out twice.
void ReserveOne(void* userData, unsigned index)
{
    Reservations& r = *static_cast<Reservations*>(userData);
    r.slots[index] = r.tasks->ReserveJobSlot();
}

// Each job writes its slot's pattern into its own range.
struct PatternJob
{
    // First field, because WritePattern casts the head's address back to PatternJob.
    GeometryJobData head;
    GeometryJobFence slot = kNoGeometryJob;
    std::atomic<int> runs{0};
};

// Byte i becomes slot * 31 + i, cut to 8 bits, so neighbouring slots differ and a write into the
// wrong range shows. For slot 1 the bytes start at 31. A null pointer ends the loop before its
// first write.
void WritePattern(GeometryJobData* data)
{
    PatternJob& job = *reinterpret_cast<PatternJob*>(data);
    job.runs.fetch_add(1);
    uint8_t* bytes = static_cast<uint8_t*>(data->vertexData);
    for (uint32_t i = 0; bytes != nullptr && i < data->vertexBytes; ++i)
        bytes[i] = static_cast<uint8_t>(job.slot * 31 + i);
}

// Reserves on workers, schedules in batches of 100 on this thread, waits for the even slots as
// draws do and leaves the rest to the sync point; returns every buffer's bytes by slot.
std::vector<uint8_t> RunFrame(int workers)
{
    // The workers exist before the first job is scheduled, and are destroyed at the end, after the
    // slots have been released.
    CreateJobQueue("GeometryJobs", "GeometryJobWorker", workers);
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    ReleaseGeometryJobTasks();
    GeometryJobTasks& tasks = GetGeometryJobTasks();
    Reservations reservations;
    reservations.tasks = &tasks;
    reservations.slots.assign(kThreadJobs, kNoGeometryJob);
    JobFence reserved;
    ScheduleJobForEach(reserved, &ReserveOne, &reservations, kThreadJobs);
    // The slot numbers may be read only after this wait, which lets all the reservations finish.
    SyncFence(reserved);

    std::vector<GfxBuffer*> buffers(kThreadJobs);
    // Created at full size and never grown: the atomic makes PatternJob impossible to copy or
    // move, and the instructions keep pointers to the heads.
    std::vector<PatternJob> jobs(kThreadJobs);
    std::vector<GeometryJobInstruction> instructions;
    for (uint32_t i = 0; i < kThreadJobs; ++i)
    {
        // Jobs and buffers are stored by slot and not by i, so the result does not depend on which
        // worker reserved which number.
        const GeometryJobFence slot = reservations.slots[i];
        jobs[slot].slot = slot;
        // Twice the job's range, so half of each buffer must stay untouched.
        buffers[slot] = MakeBuffer(device, kRangeBytes * 2);
        GeometryJobInstruction instruction;
        instruction.fence = slot;
        instruction.data = &jobs[slot].head;
        instruction.vertexBuffer = buffers[slot];
        // Even slots write bytes 0 to 63 and odd slots bytes 64 to 127, which covers ranges with
        // and without an offset.
        instruction.vertexOffset = slot % 2 == 0 ? 0 : kRangeBytes;
        instruction.vertexBytes = kRangeBytes;
        instructions.push_back(instruction);
        // 1,000 is a multiple of 100, so the last batch goes out inside the loop and no remainder
        // is left; another job count would need to keep that.
        if (instructions.size() == 100)
        {
            device.ScheduleGeometryJobs(&WritePattern, instructions.data(), 100);
            instructions.clear();
        }
    }
    for (GeometryJobFence slot = 0; slot < kThreadJobs; slot += 2)
    {
        // The wait resets its argument to kNoGeometryJob, so passing the loop counter itself would
        // break the loop.
        GeometryJobFence waited = slot;
        device.WaitGeometryJob(waited);
        const std::vector<unsigned char>& bytes = Recorded(buffers[slot]).bytes;
        // The last byte of the range, so the whole range should have been written by now: for slot
        // 2 it is 62 + 63 = 125.
        EXPECT_EQ(bytes[kRangeBytes - 1], static_cast<uint8_t>(slot * 31 + kRangeBytes - 1)) << "drawn after its wait";
    }
    // Ends the odd slots, which nothing has waited for; the even ones must not be ended a second
    // time.
    ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::Always);

    std::vector<uint8_t> all;
    // Joined in slot order, so that runs with different numbers of workers can be compared byte
    // for byte.
    for (uint32_t slot = 0; slot < kThreadJobs; ++slot)
    {
        const RecordingGfxDevice::Buffer& buffer = Recorded(buffers[slot]);
        EXPECT_EQ(jobs[slot].runs.load(), 1) << "slot " << slot;
        EXPECT_EQ(buffer.writesBegun, 1) << "slot " << slot;
        EXPECT_EQ(buffer.writesEnded, 1) << "slot " << slot;
        all.insert(all.end(), buffer.bytes.begin(), buffer.bytes.end());
    }
    EXPECT_EQ(device.misuses, 0);
    // The device is local to this function, so the global pointer is cleared before it goes out of
    // scope.
    SetGfxDevice(nullptr);
    ReleaseGeometryJobTasks();
    DestroyJobQueue();
    return all;
}
} // namespace GeometryJobTestsLocal

TEST(GeometryJobThreads, AThousandJobsOnOneAndSevenWorkersWriteEachRangeOnceAndEndEachBufferOnce)
{
    const std::vector<uint8_t> one = RunFrame(1);
    const std::vector<uint8_t> seven = RunFrame(7);
    // 1,000 buffers of 128 bytes, so slot s starts at byte s * 128.
    ASSERT_EQ(one.size(), size_t{kThreadJobs} * kRangeBytes * 2);
    EXPECT_EQ(one, seven);
    // Every byte outside a job's range stays as the buffer was made.
    EXPECT_EQ(one[kRangeBytes], 0) << "slot 0 writes its first range only";
    EXPECT_EQ(one[kRangeBytes * 2], 0) << "slot 1 writes its second range only";
    // Byte 192 is 128 + 64, the first byte of slot 1's range, where the pattern gives 1 * 31 + 0.
    EXPECT_EQ(one[kRangeBytes * 3], static_cast<uint8_t>(31));
}
