/*
 * Drives the pre-mapped buffer pools through a recording device and checks what requests, frame
 * events and shutdown leave behind. A request answers at once with a mapped buffer or with an
 * empty result; an empty result may raise the pool's desired size or count, which the maintenance
 * run by the end-of-frame event turns into real buffers. The tests therefore tend to request, send
 * frame events and request again. Pool 0 holds vertex buffers and pool 1 index buffers, and a
 * first vertex request creates both. The device counts live buffers, unmaps and misuses, which the
 * tests compare at the end.
 */
#include "Modules/ParticleSystem/PreMappedBufferPools.h"

#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace PreMappedBufferPoolsTestsDetail
{
constexpr int32_t kIndexKind = 2;

// One frame as the device sends it: the frame starts (producers switch parity), then the end of
// frame runs the maintenance.
void EndFrame(RecordingGfxDevice& device)
{
    // The end event goes first so that maintenance acts on the requests made just before this
    // call. The begin event then opens a new frame, in which the entries handed out earlier can be
    // requested again.
    device.SendFrameEvent(kGfxFrameEventEndFrame);
    device.SendFrameEvent(kGfxFrameEventBeginFrame);
}

// A device whose pools exist and are mapped: one request made them, one maintenance mapped them.
struct PoolsFixture
{
    // Declared before the pools so that it is destroyed after them, since the pools release their
    // buffers through it.
    RecordingGfxDevice device;
    PreMappedBufferPools pools;
    PoolsFixture()
    {
        // The answer is empty and is dropped; the call matters because it creates the pools that
        // the following maintenance maps.
        pools.GetPreMappedBuffer(device, kPreMappedVertexKind, 16);
        EndFrame(device);
    }
    ~PoolsFixture() { pools.ShutdownPools(device); }
};
} // namespace PreMappedBufferPoolsTestsDetail

using namespace PreMappedBufferPoolsTestsDetail;

TEST(PreMappedBufferPools, AnswersEmptyBeforeTheFirstMaintenanceAndMappedAfterIt)
{
    RecordingGfxDevice device;
    PreMappedBufferPools pools;
    // 1000 bytes would fit the default 32768, so the empty answer comes from the entry not being
    // mapped yet, not from its size.
    const PreMappedBuffer before = pools.GetPreMappedBuffer(device, kPreMappedVertexKind, 1000);
    EXPECT_EQ(before.valid, 0);
    EXPECT_EQ(before.buffer, nullptr);
    ASSERT_TRUE(pools.IsInitialised());
    EXPECT_EQ(pools.GetDesiredCount(0), 1u); // nothing grows for an unmapped free entry
    EXPECT_EQ(pools.GetDesiredSize(0), 32768u);

    EndFrame(device);
    // Asks for exactly the buffer's size: the limit is inclusive, so this succeeds without any
    // growth.
    const PreMappedBuffer vertex = pools.GetPreMappedBuffer(device, kPreMappedVertexKind, 32768);
    ASSERT_EQ(vertex.valid, 1);
    EXPECT_EQ(vertex.kind, kPreMappedVertexKind);
    EXPECT_EQ(vertex.offset, 0u);
    EXPECT_EQ(vertex.buffer, pools.GetBuffer(0, 0));
    EXPECT_EQ(vertex.buffer->GetDesc().target, uint32_t(kGfxBufferTargetVertex));
    EXPECT_EQ(vertex.buffer->GetDesc().mode, uint32_t(kGfxBufferModeDynamic));
    memset(vertex.mapped, 0x5A, 32768); // the whole buffer is writable

    // No frame passes between the two requests, so the index pool must have been created and
    // mapped along with the vertex pool.
    const PreMappedBuffer index = pools.GetPreMappedBuffer(device, kIndexKind, 8192);
    ASSERT_EQ(index.valid, 1);
    EXPECT_EQ(index.buffer->GetDesc().target, uint32_t(kGfxBufferTargetIndex));
    EXPECT_EQ(index.buffer->GetSize(), 8192u);
    // Shut down by hand while the device still exists, so that its live count can be read
    // afterwards.
    pools.ShutdownPools(device);
    EXPECT_EQ(device.LiveCount(), 0u);
    EXPECT_EQ(device.misuses, 0);
}

TEST(PreMappedBufferPools, GrowsTheBufferSizeToAPowerOfOnePointFiveWhenARequestIsTooLarge)
{
    PoolsFixture f;
    // 40000 exceeds 32768, so the request fails but raises the desired size. 1.5^26 is about 37877
    // and too small, hence the exponent 27. The desired count stays at 1, because another buffer
    // of the old size would not help.
    EXPECT_EQ(f.pools.GetPreMappedBuffer(f.device, kPreMappedVertexKind, 40000).valid, 0);
    EXPECT_EQ(f.pools.GetDesiredSize(0), 56815u); // 1.5^27, truncated
    EXPECT_EQ(f.pools.GetDesiredCount(0), 1u);
    // Kept so the test can follow the replaced buffer after the pool has stopped listing it.
    GfxBuffer* old = f.pools.GetBuffer(0, 0);
    EndFrame(f.device);
    ASSERT_EQ(f.pools.GetEntryCount(0), 1u);
    EXPECT_EQ(f.pools.GetBuffer(0, 0)->GetSize(), 56815u);
    EXPECT_TRUE(f.device.IsLive(old)); // released one maintenance late
    EXPECT_EQ(f.pools.GetPendingReleaseCount(), 1u);
    const PreMappedBuffer grown = f.pools.GetPreMappedBuffer(f.device, kPreMappedVertexKind, 40000);
    ASSERT_EQ(grown.valid, 1);
    memset(grown.mapped, 1, 40000);
    EndFrame(f.device);
    EXPECT_FALSE(f.device.IsLive(old));
    EXPECT_EQ(f.device.misuses, 0);
}

TEST(PreMappedBufferPools, GrownSizeHoldsTheRequestWhenItLiesJustPastAPowerOfOnePointFive)
{
    // 1.5^27 is about 56815.1 and 1.5^28 about 85222.7, which truncate to 56815 and 85222. So
    // 56815 just fits its power, while 56816 and 85223 each need the next one up. 3 and 2 lie far
    // below the default size and must be served without growing.
    for (uint32_t size : {56815u, 56816u, 85223u, 85224u, 3u, 2u})
    {
        SCOPED_TRACE(size);
        RecordingGfxDevice device;
        PreMappedBufferPools pools;
        pools.GetPreMappedBuffer(device, kIndexKind, 1);
        EndFrame(device);
        // 8192 is the index pool's default size. Larger requests fail once and need a maintenance
        // before the bigger buffer exists.
        if (size > 8192)
        {
            EXPECT_EQ(pools.GetPreMappedBuffer(device, kIndexKind, size).valid, 0);
            EXPECT_GE(pools.GetDesiredSize(1), size);
            EndFrame(device);
        }
        EXPECT_EQ(pools.GetPreMappedBuffer(device, kIndexKind, size).valid, 1);
        pools.ShutdownPools(device);
    }
}

TEST(PreMappedBufferPools, AddsAnEntryWhenEveryEntryWasInUseThisFrame)
{
    PoolsFixture f;
    const PreMappedBuffer first = f.pools.GetPreMappedBuffer(f.device, kPreMappedVertexKind, 100);
    ASSERT_EQ(first.valid, 1);
    // The pool's one entry was taken by the line above, so this request finds none free and raises
    // the desired count of its own pool; the index pool keeps 1.
    EXPECT_EQ(f.pools.GetPreMappedBuffer(f.device, kPreMappedVertexKind, 100).valid, 0);
    EXPECT_EQ(f.pools.GetDesiredCount(0), 2u);
    EXPECT_EQ(f.pools.GetDesiredCount(1), 1u);
    EndFrame(f.device);
    ASSERT_EQ(f.pools.GetEntryCount(0), 2u);
    const PreMappedBuffer a = f.pools.GetPreMappedBuffer(f.device, kPreMappedVertexKind, 100);
    const PreMappedBuffer b = f.pools.GetPreMappedBuffer(f.device, kPreMappedVertexKind, 100);
    ASSERT_EQ(a.valid, 1);
    ASSERT_EQ(b.valid, 1);
    EXPECT_NE(a.buffer, b.buffer);
    EXPECT_EQ(f.device.misuses, 0);
}

TEST(PreMappedBufferPools, RecreatesBothPoolsAtTheDefaultSizesWhenTheMemoryIsReset)
{
    PoolsFixture f;
    f.pools.GetPreMappedBuffer(f.device, kPreMappedVertexKind, 40000);
    EndFrame(f.device);
    ASSERT_EQ(f.pools.GetBuffer(0, 0)->GetSize(), 56815u);
    GfxBuffer* oldIndex = f.pools.GetBuffer(1, 0);
    // The desired sizes drop back at once, but the buffers themselves are replaced by the next
    // maintenance. The index buffer is replaced too, although its size was already the default.
    f.pools.ResetPreMappedBufferMemory();
    EXPECT_EQ(f.pools.GetDesiredSize(0), 32768u);
    EndFrame(f.device);
    EXPECT_EQ(f.pools.GetBuffer(0, 0)->GetSize(), 32768u);
    EXPECT_EQ(f.pools.GetBuffer(1, 0)->GetSize(), 8192u);
    EXPECT_NE(f.pools.GetBuffer(1, 0), oldIndex);
    EXPECT_EQ(f.pools.GetEntryCount(0), 1u);
    EXPECT_EQ(f.device.misuses, 0);
}

TEST(PreMappedBufferPools, UnmapsAUsedBufferBeforeMappingItAgainWhenMaintenanceRemaps)
{
    PoolsFixture f;
    // The fixture's own maintenance may have counted unmaps, so the test measures the difference
    // from here.
    const int unmapsBefore = f.device.unmaps;
    const PreMappedBuffer used = f.pools.GetPreMappedBuffer(f.device, kPreMappedVertexKind, 100);
    ASSERT_EQ(used.valid, 1);
    f.device.SendFrameEvent(kGfxFrameEventEndFrame); // same parity: this frame's entry is remapped
    // Exactly one unmap: the vertex buffer that was handed out. The index buffer, which nobody
    // requested, is not unmapped.
    EXPECT_EQ(f.device.unmaps, unmapsBefore + 1);
    EXPECT_TRUE(f.device.IsMapped(used.buffer));
    EXPECT_EQ(f.device.misuses, 0);
}

TEST(PreMappedBufferPools, ReleasesEveryBufferUnmappedWhenTheDeviceShutsDown)
{
    // Held outside the inner scope so that the device outlives the pools, whose destructor runs
    // after the device has already announced its shutdown.
    auto device = std::make_unique<RecordingGfxDevice>();
    int misuses = 0;
    {
        PreMappedBufferPools pools;
        pools.GetPreMappedBuffer(*device, kPreMappedVertexKind, 40000); // a resize is pending too
        EndFrame(*device);
        ASSERT_EQ(pools.GetPreMappedBuffer(*device, kPreMappedVertexKind, 40000).valid, 1); // held mapped
        // 60000 is more than the 56815 bytes held, so the next maintenance has to replace a buffer
        // that is still handed out and mapped. Shutdown then finds both a retired buffer and a
        // current one to release.
        pools.GetPreMappedBuffer(*device, kPreMappedVertexKind, 60000);
        device->SendFrameEvent(kGfxFrameEventEndFrame); // retires the held buffer while it is mapped
        device->NotifyShutdownForTest();
        EXPECT_FALSE(pools.IsInitialised());
        EXPECT_EQ(device->LiveCount(), 0u);
        misuses = device->misuses;
        device->SendFrameEvent(kGfxFrameEventEndFrame); // no longer registered: nothing happens
        EXPECT_EQ(device->created, device->released);
    }
    EXPECT_EQ(misuses, 0);
}

TEST(PreMappedBufferPools, AnswersEmptyWhenTheDeviceDoesNotAllowPreMappedBuffers)
{
    RecordingGfxDevice device;
    // Set before the first request, because that request is what would create the pools.
    device.SetPreMappedBuffersBlocked(true);
    PreMappedBufferPools pools;
    EXPECT_EQ(pools.GetPreMappedBuffer(device, kPreMappedVertexKind, 10).valid, 0);
    EXPECT_FALSE(pools.IsInitialised());
    EndFrame(device); // maintenance before the pools exist makes nothing
    EXPECT_EQ(device.created, 0);
}

TEST(PreMappedBufferPools, HandsEachEntryToOneRequestWhenRequestsRace)
{
    PoolsFixture f;
    f.pools.GetPreMappedBuffer(f.device, kPreMappedVertexKind, 1);
    f.pools.GetPreMappedBuffer(f.device, kPreMappedVertexKind, 1); // grows the pool to 2 entries...
    EndFrame(f.device);
    // Two of these six take the existing entries and the other four find none free, which raises
    // the desired count further. The test asks for at least 3 entries rather than relying on an
    // exact growth step.
    for (int i = 0; i < 6; ++i)
        f.pools.GetPreMappedBuffer(f.device, kPreMappedVertexKind, 1); // ...then more
    EndFrame(f.device);
    const size_t entries = f.pools.GetEntryCount(0);
    ASSERT_GE(entries, 3u);

    std::atomic<int> granted{0};
    // Sized up front, so each thread writes its own element without a lock and the vector does not
    // reallocate under them.
    std::vector<GfxBuffer*> taken(16, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
    {
        // The index is captured by value because the loop changes it while threads start; the rest
        // is captured by reference and stays alive until the joins below.
        threads.emplace_back(
            [&, t]
            {
                const PreMappedBuffer result = f.pools.GetPreMappedBuffer(f.device, kPreMappedVertexKind, 1);
                if (result.valid)
                {
                    taken[t] = result.buffer;
                    granted.fetch_add(1);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // With 16 requests and fewer entries, the surplus must come back empty. More grants would mean
    // a shared entry, fewer a lost one. The equality needs the pool to hold at most 16 entries.
    EXPECT_EQ(size_t(granted.load()), entries);
    std::vector<GfxBuffer*> distinct;
    for (GfxBuffer* buffer : taken)
    {
        if (buffer == nullptr)
            continue;
        for (GfxBuffer* seen : distinct)
            EXPECT_NE(seen, buffer);
        distinct.push_back(buffer);
    }
}

TEST(PreMappedBufferPools, GlobalPoolsServeAndResetThroughTheFreeFunctionsUntilTheirDeviceGoesAway)
{
    {
        RecordingGfxDevice device;
        // These free functions work on process-wide pools, so what one device leaves behind is
        // seen by the next. The inner scope ends the first device's life to test that hand-over.
        GetPreMappedBuffer(device, kPreMappedVertexKind, 16);
        EndFrame(device);
        ASSERT_EQ(GetPreMappedBuffer(device, kPreMappedVertexKind, 40000).valid, 0);
        EXPECT_EQ(GetPreMappedBufferPools().GetDesiredSize(0), 56815u);
        ResetPreMappedBufferMemory();
        EXPECT_EQ(GetPreMappedBufferPools().GetDesiredSize(0), 32768u);
        EndFrame(device);
        EXPECT_EQ(GetPreMappedBufferPools().GetBuffer(0, 0)->GetSize(), 32768u);
        EXPECT_EQ(GetPreMappedBuffer(device, kIndexKind, 100).valid, 1);
    } // the device's shutdown releases the pools' buffers
    EXPECT_FALSE(GetPreMappedBufferPools().IsInitialised());

    RecordingGfxDevice next; // a later device makes the pools anew
    GetPreMappedBuffer(next, kPreMappedVertexKind, 16);
    EndFrame(next);
    EXPECT_EQ(GetPreMappedBuffer(next, kPreMappedVertexKind, 16).valid, 1);
    // Empties the shared pools before this device goes away and lets the live count be checked
    // while it still exists.
    GetPreMappedBufferPools().ShutdownPools(next);
    EXPECT_EQ(next.LiveCount(), 0u);
    EXPECT_EQ(next.misuses, 0);
}

TEST(PreMappedBufferPools, ReleasesItsBuffersWhenDestroyedBeforeItsDevice)
{
    RecordingGfxDevice device;
    {
        PreMappedBufferPools pools;
        pools.GetPreMappedBuffer(device, kPreMappedVertexKind, 16);
        EndFrame(device);
        // Leaves a buffer handed out, so the destructor has to cope with one in use and without a
        // prior ShutdownPools call.
        ASSERT_EQ(pools.GetPreMappedBuffer(device, kPreMappedVertexKind, 16).valid, 1);
    }
    EXPECT_EQ(device.LiveCount(), 0u);
    // The destructor must also take its callbacks off the device; one left behind would call into
    // a destroyed object at the next event.
    EXPECT_EQ(device.GetFrameCallbacks().GetCount(), 0u);
    EXPECT_EQ(device.GetShutdownCallbacks().GetCount(), 0u);
    EXPECT_EQ(device.misuses, 0);
}
