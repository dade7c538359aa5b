// The pooled GL buffers on a real context: the size windows of reuse, the wait for a drawn
// buffer's frame fence (fence results given by the test), the deletion of idle buffers, and
// mapping round trips; then buffers and constant buffers over the pool.
#include "Runtime/GfxDeviceGLES/DataBufferGLES.h"

#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/ConstantBufferGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace DataBufferGLESTestsLocal
{
// Fences the test signals: a fence made in frame F has passed once s_SignalledUpTo >= F.
uint32_t s_SignalledUpTo = 0;
uint32_t s_NextFenceFrame = 0;
// Values of the deleted fences in order of deletion, for tests to compare with the frames they
// belong to.
std::vector<uint32_t> s_DeletedFences;

// Runs the pool on a real context with the three sync functions replaced, so buffers and mappings
// are GL's own while a fence passes when the test says so.
class PoolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        ASSERT_TRUE(context.IsValid());
        probed = std::make_unique<ProbedGLES>(kGfxLevelES3);
        ApiGLES& api = probed->api;
        probed->api.ResetState({0, GetCurrentContextHandle()}, {0, GetCurrentContextHandle()});
        s_SignalledUpTo = 0;
        s_DeletedFences.clear();
        // The replacements capture nothing and reach the test through the variables above. A fence
        // handle is just its frame number cast to a pointer.
        api.glFenceSync = [](uint32_t, uint32_t) -> void* {
            return reinterpret_cast<void*>(static_cast<uintptr_t>(++s_NextFenceFrame));
        };
        // Answers at once instead of waiting. With s_SignalledUpTo at 5, fence 5 has passed and
        // fence 6 times out.
        api.glClientWaitSync = [](void* sync, uint32_t, uint64_t) -> uint32_t {
            return reinterpret_cast<uintptr_t>(sync) <= s_SignalledUpTo ? GL_ALREADY_SIGNALED : GL_TIMEOUT_EXPIRED;
        };
        api.glDeleteSync = [](void* sync) { s_DeletedFences.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sync))); };
        pool = std::make_unique<DataBufferPoolGLES>(api);
        // If the pool starts in frame F, the counter is set to F - 1 and the first fence made gets
        // the value F. Without this, the tests could not signal a frame by its number.
        s_NextFenceFrame = pool->GetCurrentFrame() - 1; // fence values equal their frames
    }
    void TearDown() override
    {
        // The pool was built on the probed api, so it goes first.
        pool.reset();
        probed.reset();
    }

    // Declared first and therefore destroyed last: the api and the pool below it need the context
    // while they are torn down.
    ScopedGLESContext context;
    std::unique_ptr<ProbedGLES> probed;
    std::unique_ptr<DataBufferPoolGLES> pool;
};
} // namespace DataBufferGLESTestsLocal

using namespace DataBufferGLESTestsLocal;

// Static vertex buffers may be up to half as large again as the request, dynamic ones must match
// exactly. Each case puts one buffer in the pool, asks for another and sees whether the same
// record comes back.
TEST_F(PoolTest, ReusesAFreeBufferOnlyWithinTheKindsSizeWindow)
{
    struct Case
    {
        const char* name;
        DataBufferUsageGLES usage;
        size_t freeSize;
        size_t request;
        bool reused;
        // The size a newly made buffer should have; it is read just for the cases without reuse,
        // so the others hold 0. A request for 10 becomes 64, the smallest size, and its window
        // ends at 96, which rules out the free 200.
        size_t newSize;
    };
    const Case cases[] = {
        {"window: 140 for 100", DataBufferUsageGLES::StaticVertex, 140, 100, true, 0},
        {"window: 150 for 100", DataBufferUsageGLES::StaticVertex, 150, 100, true, 0},
        {"window: 160 is past 150", DataBufferUsageGLES::StaticVertex, 160, 100, false, 100},
        {"window: below the minimum", DataBufferUsageGLES::StaticVertex, 200, 10, false, 64},
        {"exact: 100 for 100", DataBufferUsageGLES::DynamicVertex, 100, 100, true, 0},
        {"exact: 101 for 100", DataBufferUsageGLES::DynamicVertex, 101, 100, false, 100},
        {"another kind", DataBufferUsageGLES::StaticIndex, 100, 100, false, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // For the static index case the free buffer is a static vertex one of the same size, so
        // that the kind alone prevents the reuse.
        const DataBufferUsageGLES freeUsage =
            c.usage == DataBufferUsageGLES::StaticIndex ? DataBufferUsageGLES::StaticVertex : c.usage;
        DataBufferGLES* free = pool->Acquire(c.freeSize, freeUsage, false);
        ASSERT_EQ(free->GetSize(), c.freeSize < 64 ? 64 : c.freeSize);
        // The buffer was never drawn, so it needs no fence and is free for the very next Acquire.
        pool->Release(free);
        DataBufferGLES* got = pool->Acquire(c.request, c.usage, false);
        // Comparing the pointers is enough: a buffer that was passed over stays in the pool until
        // DeleteAll.
        EXPECT_EQ(got == free, c.reused);
        if (!c.reused)
            EXPECT_EQ(got->GetSize(), c.newSize);
        pool->Release(got);
        // Empties the pool, so the next case cannot pick up a buffer left by this one.
        pool->DeleteAll();
    }
}

TEST_F(PoolTest, HandsOutTheSmallestFittingSizeFirstAndWithinASizeTheOldestFree)
{
    const DataBufferUsageGLES kind = DataBufferUsageGLES::StaticVertex;
    DataBufferGLES* large = pool->Acquire(140, kind, false);
    DataBufferGLES* first = pool->Acquire(120, kind, false);
    DataBufferGLES* second = pool->Acquire(120, kind, false);
    DataBufferGLES* middle = pool->Acquire(130, kind, false);
    // The release order differs from the size order on purpose: the 140 goes in first and must
    // still come out last, while the two 120s must keep the order in which they went in.
    for (DataBufferGLES* buffer : {large, first, middle, second})
        pool->Release(buffer);
    ASSERT_EQ(pool->GetFreeCount(kind), 4u);
    // 100 takes 100 to 150: by size, then in the order they came back.
    EXPECT_EQ(pool->Acquire(100, kind, false), first);
    EXPECT_EQ(pool->Acquire(100, kind, false), second);
    EXPECT_EQ(pool->Acquire(125, kind, false), middle) << "120 is below the request";
    // Both 120s are out at this point, so the pool has no free buffer of that size. Giving one
    // back must make the size findable again, ahead of the 140.
    pool->Release(second);
    EXPECT_EQ(pool->Acquire(100, kind, false), second) << "a size given back after it ran out";
    EXPECT_EQ(pool->Acquire(100, kind, false), large);
    EXPECT_EQ(pool->GetFreeCount(kind), 0u);

    // Two drawn long ago (frame 4), two at frame 55: the collection at frame 70 deletes the first two
    // and keeps the others in order.
    for (DataBufferGLES* buffer : {first, second, middle, large})
        pool->Release(buffer);
    // Lets the fences of the frames up to 70 pass, so that age alone decides what is deleted.
    s_SignalledUpTo = 1000;
    // These buffers are already free. Recording a render now just changes their last drawn frame,
    // so their ages can be set without a pass through the pending list.
    first->RecordRender();
    middle->RecordRender();
    while (pool->GetCurrentFrame() < 55)
        pool->AdvanceFrame();
    // At frame 70 these have been idle for 15 frames, the earlier two for 66. At frame 60 the
    // earlier two are at 56, still short of the limit of 59 worked out in the idle test below.
    second->RecordRender();
    large->RecordRender();
    while (pool->GetCurrentFrame() < 70)
        pool->AdvanceFrame();
    // first and middle now point to deleted records and must not be used again; only second and
    // large may still be acquired.
    ASSERT_EQ(pool->GetFreeCount(kind), 2u);
    EXPECT_EQ(pool->Acquire(100, kind, false), second);
    EXPECT_EQ(pool->Acquire(100, kind, false), large);
    pool->Release(second);
    pool->Release(large);
}

// Follows one drawn buffer from release through the pending list to reuse. Drawing is what makes
// the difference: an undrawn buffer would be free at once.
TEST_F(PoolTest, KeepsADrawnBufferAsideUntilItsFramesFenceHasPassed)
{
    DataBufferGLES* buffer = pool->Acquire(256, DataBufferUsageGLES::StreamVertex, false);
    const uint32_t drawnFrame = pool->GetCurrentFrame();
    buffer->RecordRender();
    pool->Release(buffer);
    EXPECT_EQ(pool->GetPendingCount(), 1u);
    // Same size and kind as the pending buffer, so the frame that may still read it is the one
    // reason not to hand it out.
    DataBufferGLES* another = pool->Acquire(256, DataBufferUsageGLES::StreamVertex, false);
    EXPECT_NE(another, buffer) << "in flight";

    pool->AdvanceFrame(); // fences frame F; nothing signalled
    pool->AdvanceFrame();
    EXPECT_EQ(pool->GetPendingCount(), 1u);
    EXPECT_EQ(pool->GetFreeCount(DataBufferUsageGLES::StreamVertex), 0u);

    // Passes the fence of the drawn frame F but not those of F + 1 and F + 2, so the completed
    // frame must stop at F and exactly one fence may be deleted.
    s_SignalledUpTo = drawnFrame;
    pool->AdvanceFrame();
    EXPECT_EQ(pool->GetCompletedFrame(), drawnFrame);
    EXPECT_EQ(pool->GetPendingCount(), 0u);
    EXPECT_EQ(s_DeletedFences, std::vector<uint32_t>{drawnFrame});
    EXPECT_EQ(pool->Acquire(256, DataBufferUsageGLES::StreamVertex, false), buffer) << "reused after the fence";
    pool->Release(buffer);
    pool->Release(another);
}

TEST_F(PoolTest, DeletesIdleBuffersByTheirIdleFramesAndSizeEveryTenthFrame)
{
    // Drawn at frames 10 and 12; collected at frame 70: 60 + 0.17 >= 59, 58 + 0.17 < 59.
    DataBufferGLES* older = pool->Acquire(1000, DataBufferUsageGLES::StaticVertex, false);
    // A different kind from the older buffer, so that the two free counts can tell which of them
    // was deleted.
    DataBufferGLES* newer = pool->Acquire(1000, DataBufferUsageGLES::StaticConstant, false);
    s_SignalledUpTo = 1000;
    while (pool->GetCurrentFrame() < 10)
        pool->AdvanceFrame();
    older->RecordRender();
    pool->AdvanceFrame();
    pool->AdvanceFrame();
    newer->RecordRender();
    pool->AdvanceFrame();
    // Both are released in frame 13, yet their idle time counts from the frames in which they were
    // drawn, 10 and 12.
    pool->Release(older);
    pool->Release(newer);
    // At frame 69 the older buffer is already idle for 59 frames and over the limit. It is still
    // there because collections run at multiples of ten.
    while (pool->GetCurrentFrame() < 69)
        pool->AdvanceFrame();
    EXPECT_EQ(pool->GetFreeCount(DataBufferUsageGLES::StaticVertex), 1u);
    pool->AdvanceFrame();
    ASSERT_EQ(pool->GetCurrentFrame(), 70u);
    EXPECT_EQ(pool->GetFreeCount(DataBufferUsageGLES::StaticVertex), 0u);
    EXPECT_EQ(pool->GetFreeCount(DataBufferUsageGLES::StaticConstant), 1u);
}

TEST_F(PoolTest, KeepsEveryRecordApartAcrossRecordBlocksAndMakesDeletedOnesAfresh)
{
    // 150 records fill two blocks and start a third; each keeps its own name, size and bytes.
    constexpr int kCount = 150;
    const DataBufferUsageGLES kind = DataBufferUsageGLES::DynamicVertex;
    std::vector<DataBufferGLES*> buffers;
    std::vector<uint32_t> names;
    for (int i = 0; i < kCount; ++i)
    {
        // Sizes go round 64, 68 and 72. The buffers stay in use together, so none can be served by
        // reusing another and 150 separate records must exist.
        DataBufferGLES* buffer = pool->Acquire(64 + 4 * (i % 3), kind, false);
        uint8_t bytes[64];
        // The fill value is the record's own number, at most 149, so it fits in a byte and a
        // mix-up between two buffers shows.
        std::memset(bytes, i, sizeof(bytes));
        buffer->Upload(0, sizeof(bytes), bytes);
        buffer->RecordRender();
        buffers.push_back(buffer);
        names.push_back(buffer->GetName());
    }
    for (int i = 0; i < kCount; ++i)
    {
        SCOPED_TRACE(i);
        DataBufferGLES* buffer = buffers[static_cast<size_t>(i)];
        EXPECT_EQ(buffer->GetName(), names[static_cast<size_t>(i)]);
        EXPECT_EQ(buffer->GetSize(), static_cast<size_t>(64 + 4 * (i % 3)));
        EXPECT_EQ(buffer->GetUsage(), kind);
        // No frame has been advanced since the first loop, so the 150 renders share one frame.
        EXPECT_EQ(buffer->GetLastRenderFrame(), pool->GetCurrentFrame());
        const uint8_t* read = static_cast<const uint8_t*>(buffer->Map(0, 64, GL_MAP_READ_BIT));
        ASSERT_NE(read, nullptr);
        // The first and last byte stand for the 64 that were uploaded; the larger buffers have a
        // tail that was never written and is not read.
        EXPECT_EQ(read[0], static_cast<uint8_t>(i));
        EXPECT_EQ(read[63], static_cast<uint8_t>(i));
        buffer->Unmap();
    }
    std::vector<uint32_t> sortedNames = names;
    std::sort(sortedNames.begin(), sortedNames.end());
    // In a sorted list duplicates are neighbours, so finding no equal pair means no GL name was
    // given twice.
    EXPECT_EQ(std::adjacent_find(sortedNames.begin(), sortedNames.end()), sortedNames.end());

    // Idle until the collection deletes them all; the records made next are new ones in the same
    // places, with nothing of the deleted ones left.
    s_SignalledUpTo = 1000;
    for (DataBufferGLES* buffer : buffers)
        pool->Release(buffer);
    // The buffers were last drawn in the pool's starting frame, so by frame 70 they are past the
    // idle limit and the collection takes them.
    while (pool->GetCurrentFrame() < 70)
        pool->AdvanceFrame();
    ASSERT_EQ(pool->GetFreeCount(kind), 0u);
    std::vector<DataBufferGLES*> again;
    for (int i = 0; i < kCount; ++i)
    {
        DataBufferGLES* buffer = pool->Acquire(128, DataBufferUsageGLES::StaticIndex, false);
        // With false as the last argument, Acquire hands out a record without GL storage. The name
        // stays 0 until something such as Upload needs the buffer, so a nonzero value here would
        // be left over from a deleted record.
        EXPECT_FALSE(buffer->IsAllocated());
        EXPECT_EQ(buffer->GetName(), 0u);
        EXPECT_EQ(buffer->GetSize(), 128u);
        EXPECT_EQ(buffer->GetLastRenderFrame(), 0u);
        again.push_back(buffer);
    }
    // These pointers lead to deleted records and are compared as addresses only. Both lists are
    // sorted because the order in which places are taken again does not matter.
    std::vector<DataBufferGLES*> before = buffers;
    std::sort(before.begin(), before.end());
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, before) << "the deleted records' places are taken again";
    EXPECT_TRUE(probed->api.CheckErrors("records", __FILE__, __LINE__));
    for (DataBufferGLES* buffer : again)
        pool->Release(buffer);
}

// Checks both ways of writing, a mapping and Upload, by mapping the buffer again for reading.
TEST_F(PoolTest, ReadsBackWhatAMappedWriteStored)
{
    DataBufferGLES* buffer = pool->Acquire(64, DataBufferUsageGLES::DynamicVertex, false);
    // The invalidate flag lets GL throw away the old contents, so the loop has to write the full
    // 64 bytes that were mapped.
    uint8_t* write = static_cast<uint8_t*>(buffer->Map(0, 64, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT));
    ASSERT_NE(write, nullptr);
    for (int i = 0; i < 64; ++i)
        write[i] = static_cast<uint8_t>(i * 3);
    buffer->Unmap();
    // A mapping for writing counts as an upload and sets the upload frame just as Upload would.
    EXPECT_EQ(buffer->GetLastUploadFrame(), pool->GetCurrentFrame());
    const uint8_t* read = static_cast<const uint8_t*>(buffer->Map(0, 64, GL_MAP_READ_BIT));
    ASSERT_NE(read, nullptr);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(read[i], static_cast<uint8_t>(i * 3)) << i;
    buffer->Unmap();
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    buffer->Upload(16, sizeof(bytes), bytes);
    // The mapping starts at byte 16, so read[0] is the first byte of the upload and not of the
    // buffer. The pointer from the earlier mapping ended with its Unmap.
    read = static_cast<const uint8_t*>(buffer->Map(16, 16, GL_MAP_READ_BIT));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::memcmp(read, bytes, sizeof(bytes)), 0);
    buffer->Unmap();
    EXPECT_TRUE(probed->api.CheckErrors("map", __FILE__, __LINE__));
    pool->Release(buffer);
}

TEST_F(PoolTest, ZeroFillsComputeStorageWhenAcquired)
{
    // The true asks for GL storage straight away, unlike in the other pool tests, so there is
    // something to map without an upload first.
    DataBufferGLES* buffer = pool->Acquire(32, DataBufferUsageGLES::Compute, true);
    ASSERT_TRUE(buffer->IsAllocated());
    const uint8_t* read = static_cast<const uint8_t*>(buffer->Map(0, 32, GL_MAP_READ_BIT));
    ASSERT_NE(read, nullptr);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(read[i], 0);
    buffer->Unmap();
    pool->Release(buffer);
}

// --- buffers and constant buffers over the process's pool ---

class ProcessPoolTest : public PoolTest
{
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        // A skip inside the base SetUp returns from that function alone. Without this check the
        // code below would go on with a null probed.
        if (IsSkipped())
            return;
        // These tests use the pool behind DataBufferPoolGLES::Get, so the fixture's own pool is
        // given up.
        pool.reset();
        gApiGLES = &probed->api;
    }
    void TearDown() override
    {
        // The process's pool is destroyed while gApiGLES and the probed api still exist; the base
        // TearDown then frees the api.
        DataBufferPoolGLES::Destroy();
        gApiGLES = nullptr;
        PoolTest::TearDown();
    }
};

TEST_F(ProcessPoolTest, ChoosesThePoolKindByTargetAndMode)
{
    struct Case
    {
        uint32_t target;
        uint32_t mode;
        DataBufferUsageGLES usage;
    };
    // The uneven entries matter: mode 3 has a copy kind for vertices but falls back to dynamic for
    // indices, vertex mode 4 and constant mode 7 also count as dynamic, and a target of 0 is taken
    // as a static vertex buffer.
    const Case cases[] = {
        {kGfxBufferTargetVertex, 0, DataBufferUsageGLES::StaticVertex},
        {kGfxBufferTargetVertex, 1, DataBufferUsageGLES::DynamicVertex},
        {kGfxBufferTargetVertex, 3, DataBufferUsageGLES::CopyVertex},
        {kGfxBufferTargetVertex, 4, DataBufferUsageGLES::DynamicVertex},
        {kGfxBufferTargetIndex, 2, DataBufferUsageGLES::StreamIndex},
        {kGfxBufferTargetIndex, 3, DataBufferUsageGLES::DynamicIndex},
        {kBufferTargetConstantGLES, 0, DataBufferUsageGLES::StaticConstant},
        {kBufferTargetConstantGLES, 7, DataBufferUsageGLES::DynamicConstant},
        {0x40, 0, DataBufferUsageGLES::Compute},
        {0, 0, DataBufferUsageGLES::StaticVertex},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " mode " << c.mode);
        EXPECT_EQ(ChooseBufferUsageGLES(c.target, c.mode), c.usage);
    }
}

// Asks for the same size and usage twice, before and after a draw, so the draw is the one thing
// that can cause the swap. This way new data never has to wait for the GPU to finish with the old.
TEST_F(ProcessPoolTest, TakesAnotherGLBufferWhenTheDrawnOneIsStillInFlight)
{
    GfxBufferDesc desc;
    desc.size = 4096;
    desc.target = kGfxBufferTargetVertex;
    desc.mode = kGfxBufferModeDynamic;
    // A local of the test body, so it is gone before TearDown destroys the pool that its GL buffer
    // came from.
    BufferGLES buffer(desc);
    std::vector<uint8_t> bytes(4096, 7);
    buffer.Initialize(bytes.data());
    DataBufferGLES* first = buffer.GetDataBuffer();
    buffer.EnsureDataBuffer(buffer.DataBufferSlot(), 4096, buffer.GetUsage());
    EXPECT_EQ(buffer.GetDataBuffer(), first) << "not drawn: kept";
    first->RecordRender();
    buffer.EnsureDataBuffer(buffer.DataBufferSlot(), 4096, buffer.GetUsage());
    EXPECT_NE(buffer.GetDataBuffer(), first) << "drawn this frame: swapped";
    // The first buffer was given back to the pool, not deleted, and waits there for its frame's
    // fence.
    EXPECT_EQ(DataBufferPoolGLES::Get().GetPendingCount(), 1u);
}

TEST_F(ProcessPoolTest, UploadsAConstantBufferOnlyWhenItsBytesChanged)
{
    ConstantBufferSetGLES set;
    const float values[4] = {1, 2, 3, 4};
    // The key joins a size in bytes, here 16 for four floats, with an id. A lookup needs both to
    // match, as the last two checks show.
    const uint32_t index = set.FindOrCreate(ConstantBufferSetGLES::MakeKey(16, 5), values, sizeof(values));
    set.SetBinding(static_cast<int32_t>(index), 1);
    set.UploadAndBind(probed->api, ConstantBufferSetGLES::kEyeNone, false);
    EXPECT_EQ(set.Get(index).dirty, 0);
    const uint32_t uploaded = set.Get(index).dataBuffer->GetLastUploadFrame();
    // Writes the second float, bytes 4 to 7, with the value 2 that it already holds. The
    // comparison must find no change and leave the record clean.
    set.Update(static_cast<int32_t>(index), 4, &values[1], 4);
    EXPECT_EQ(set.Get(index).dirty, 0) << "identical bytes";
    // Index -1 names no record, so this call has nothing to update.
    set.Update(-1, 0, values, 4);
    const float changed = 9.0f;
    set.Update(static_cast<int32_t>(index), 4, &changed, 4);
    EXPECT_EQ(set.Get(index).dirty, 1);
    EXPECT_EQ(set.FindOrCreate(ConstantBufferSetGLES::MakeKey(16, 5), nullptr, 0), index);
    EXPECT_EQ(set.Find(ConstantBufferSetGLES::MakeKey(32, 5)), ConstantBufferSetGLES::kNotFound);
    (void)uploaded;
}

// Uploads for the left eye with the stereo-only flag set and uses the dirty marks to see which of
// four records were handled.
TEST_F(ProcessPoolTest, SkipsRecordsWithoutStereoLinksWhenOnlyStereoIsUploaded)
{
    // Records are numbered as they are made, so ids 1 to 4 get indices 0 to 3. They begin dirty
    // even without data, which is why a mark of 1 after the upload means the record was passed
    // over.
    ConstantBufferSetGLES set;
    const uint32_t plain = set.FindOrCreate(ConstantBufferSetGLES::MakeKey(16, 1), nullptr, 0);
    set.FindOrCreate(ConstantBufferSetGLES::MakeKey(16, 2), nullptr, 0);
    set.FindOrCreate(ConstantBufferSetGLES::MakeKey(16, 3), nullptr, 0);
    const uint32_t combined = set.FindOrCreate(ConstantBufferSetGLES::MakeKey(16, 4), nullptr, 0);
    // Links by id, not by index: 2 is the left eye, 3 the right and 4 the combined record, each of
    // 16 bytes. The left eye's record is therefore the one at index 1.
    set.LinkStereo(2, 3, 4, 16);
    set.UploadAndBind(probed->api, ConstantBufferSetGLES::kEyeLeft, true);
    EXPECT_EQ(set.Get(plain).dirty, 1) << "no links: skipped";
    EXPECT_EQ(set.Get(1).dirty, 0) << "the left eye's record replaced the combined one";
    EXPECT_EQ(set.Get(2).dirty, 1);
    EXPECT_EQ(set.Get(combined).dirty, 1);
}

// A set with nothing bound and nothing dirty skips its walks; each way a record gets work wakes it, so
// the next upload does that work, and what leaves nothing to do leaves it idle.
TEST_F(ProcessPoolTest, AnIdleConstantBufferSetWakesForEachRecordThatGetsWork)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture. The values they
        // use are static for that reason.
        void (*change)(ConstantBufferSetGLES& set, uint32_t index);
        bool wakes;
    };
    static const float s_First[4] = {1, 2, 3, 4};
    static const float s_Other[4] = {9, 8, 7, 6};
    // The first four changes must wake the set; the last three leave it idle because they write
    // equal bytes, drop bindings that do not exist or name index 7 in a set of one record.
    const Case cases[] = {
        {"bound", [](ConstantBufferSetGLES& set, uint32_t index) { set.SetBinding(static_cast<int32_t>(index), 2); }, true},
        {"bytes changed", [](ConstantBufferSetGLES& set, uint32_t index)
         { set.Update(static_cast<int32_t>(index), 0, s_Other, sizeof(s_Other)); }, true},
        {"found and given data", [](ConstantBufferSetGLES& set, uint32_t)
         { set.FindOrCreate(ConstantBufferSetGLES::MakeKey(16, 5), s_Other, sizeof(s_Other)); }, true},
        {"another record made", [](ConstantBufferSetGLES& set, uint32_t)
         { set.FindOrCreate(ConstantBufferSetGLES::MakeKey(32, 6), nullptr, 0); }, true},
        {"the same bytes", [](ConstantBufferSetGLES& set, uint32_t index)
         { set.Update(static_cast<int32_t>(index), 0, s_First, sizeof(s_First)); }, false},
        {"unbound", [](ConstantBufferSetGLES& set, uint32_t) { set.UnbindAll(); }, false},
        {"a binding to no record", [](ConstantBufferSetGLES& set, uint32_t) { set.SetBinding(7, 2); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ConstantBufferSetGLES set;
        // Made without a binding, so the upload that follows cleans the record and leaves the set
        // with nothing to do.
        const uint32_t index = set.FindOrCreate(ConstantBufferSetGLES::MakeKey(16, 5), s_First, sizeof(s_First));
        EXPECT_FALSE(set.IsIdle()) << "a new record is dirty";
        set.UploadAndBind(probed->api, ConstantBufferSetGLES::kEyeNone, false);
        ASSERT_TRUE(set.IsIdle());
        c.change(set, index);
        EXPECT_EQ(set.IsIdle(), !c.wakes);
        set.UploadAndBind(probed->api, ConstantBufferSetGLES::kEyeNone, false);
        // Looks at the whole set and not just the first record, since one case adds a second
        // record that has to be uploaded too.
        for (size_t i = 0; i < set.GetCount(); ++i)
            EXPECT_EQ(set.Get(i).dirty, 0) << "record " << i;
        const ConstantBufferGLES& record = set.Get(index);
        // True just for the case that calls SetBinding with this record; a negative binding means
        // unbound.
        if (record.binding >= 0)
        {
            int32_t bound = 0;
            // Asks GL itself, so the check covers the binding that really took effect and not what
            // the set believes.
            glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, static_cast<uint32_t>(record.binding), &bound);
            EXPECT_EQ(static_cast<uint32_t>(bound), record.dataBuffer->GetName());
            EXPECT_FALSE(set.IsIdle()) << "a bound record keeps the set busy";
        }
        else
        {
            EXPECT_TRUE(set.IsIdle());
        }
        set.Clear();
        // Resets the tracked state, so that a binding from this case does not carry over into the
        // next one.
        probed->api.ResetState({0, GetCurrentContextHandle()}, {0, GetCurrentContextHandle()});
    }
}
