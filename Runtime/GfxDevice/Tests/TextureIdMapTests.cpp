/*
 * Checks how texture IDs are handed out, queued after a free and handed out again, and how a
 * device ties an ID to a native texture. Most tests make their own pool, so the ID values they
 * expect count up from 11. The two device tests go through the process-wide pool and resource map
 * instead, and so undo their registrations at the end.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"

#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace TextureIdMapTests
{
TEST(TextureIdPool, FirstIDsAre11And12AndAFreedIDIsNotReusedAtOnce)
{
    TextureIdPool pool;
    EXPECT_EQ(pool.Allocate(), TextureID(11));
    EXPECT_EQ(pool.Allocate(), TextureID(12));
    pool.Free(TextureID(11));
    EXPECT_EQ(pool.Allocate(), TextureID(13));
    EXPECT_EQ(pool.GetLiveCount(), 2u);
}

// The 1025 IDs are 11 to 1035. With ids[0] to ids[1023] freed, 1024 wait, which is not more than
// the delay of 1024, so the next allocation is the new ID 1036. Freeing ids[1024] makes 1025 wait
// and releases ID 11.
TEST(TextureIdPool, FreedIDReturnsOnlyAfter1024OthersWereFreedAfterIt)
{
    TextureIdPool pool;
    std::vector<TextureID> ids;
    for (int i = 0; i < 1025; ++i)
        ids.push_back(pool.Allocate());
    pool.Free(ids[0]);
    for (int i = 1; i < 1024; ++i)
        pool.Free(ids[i]);
    // 1023 freed after it: still a new ID.
    const TextureID fresh = pool.Allocate();
    EXPECT_EQ(fresh, TextureID(11 + 1025));
    pool.Free(ids[1024]);
    // The 1024th: the oldest freed ID comes back, then the next oldest.
    EXPECT_EQ(pool.Allocate(), ids[0]);
    EXPECT_EQ(pool.Allocate(), TextureID(11 + 1026)); // 1023 wait again
    EXPECT_EQ(pool.GetLiveCount(), 3u);
}

TEST(TextureIdPool, FreeingIDZeroDoesNothingAndAnIDNeverHandedOutIsRefused)
{
    TextureIdPool pool;
    const TextureID id = pool.Allocate();
    LogCapture log;
    pool.Free(TextureID());
    EXPECT_TRUE(log.GetEntries().empty());
    EXPECT_EQ(pool.GetLiveCount(), 1u);
    // 5 - 11 wraps around to a huge unsigned handle and 40 - 11 gives handle 29. Only handle 0 was
    // issued, so each of the two frees logs one entry.
    pool.Free(TextureID(5)); // below the first ID
    pool.Free(TextureID(40));
    EXPECT_EQ(log.GetEntries().size(), 2u);
    EXPECT_TRUE(log.HasEntryContaining("never issued"));
    EXPECT_EQ(pool.GetLiveCount(), 1u);
    // A refused free must not enter the queue or move the counter: the next ID still follows the
    // first.
    EXPECT_EQ(pool.Allocate(), TextureID(id.m_ID + 1));
}

TEST(TextureIdPool, ConcurrentAllocateAndFreeNeverHandOutAnIDTwice)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    constexpr int kHeld = 16;
    // Held IDs stay below 11 + 8 * 16 + 1025 (the waiting queue never grows past 1025).
    constexpr uint32_t kIDLimit = 4096;
    TextureIdPool pool;
    // One flag per ID, true while a thread holds that ID; an exchange that returns true means the
    // ID was handed out twice.
    std::unique_ptr<std::atomic<bool>[]> held(new std::atomic<bool>[kIDLimit]);
    for (uint32_t i = 0; i < kIDLimit; ++i)
        held[i].store(false);
    std::atomic<int> twice{0};
    std::atomic<int> outOfRange{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&] {
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            TextureID mine[kHeld];
            for (int round = 0; round < kRounds; ++round)
            {
                for (TextureID& id : mine)
                {
                    id = pool.Allocate();
                    // The range check comes first because the ID indexes held.
                    if (id.m_ID < TextureIdPool::kFirstTextureID || id.m_ID >= kIDLimit)
                        outOfRange.fetch_add(1);
                    else if (held[id.m_ID].exchange(true))
                        twice.fetch_add(1);
                }
                for (TextureID id : mine)
                {
                    // The flag is cleared before the free: once the ID is back in the pool another
                    // thread may get it, and would find the flag still set.
                    if (id.m_ID < kIDLimit)
                        held[id.m_ID].store(false);
                    pool.Free(id);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(twice.load(), 0);
    EXPECT_EQ(outOfRange.load(), 0);
    EXPECT_EQ(pool.GetLiveCount(), 0u);
}

TEST(TextureIdPool, DeviceRegistersNativeTexturesInTheResourceMap)
{
    RecordingGfxDevice device;
    GfxResourceIDMap& map = GetGfxResourceIDMap();
    int native = 0;
    const TextureID id = device.AllocTextureID();
    device.RegisterNativeTexture(id, &native);
    EXPECT_EQ(map.GetResource(id.m_ID), &native);
    device.UnregisterNativeTexture(id);
    EXPECT_EQ(map.GetResource(id.m_ID), nullptr);
    device.FreeTextureID(id);
}

TEST(TextureIdPool, ReplaceTextureSwapsEntriesDeletesThroughTheNewIDAndFreesIt)
{
    RecordingGfxDevice device;
    GfxResourceIDMap& map = GetGfxResourceIDMap();
    int oldTexture = 0;
    int newTexture = 0;
    const TextureID oldID = device.AllocTextureID();
    const TextureID newID = device.AllocTextureID();
    device.RegisterNativeTexture(oldID, &oldTexture);
    device.RegisterNativeTexture(newID, &newTexture);
    // The pool is shared by the process, so only the change in the count is compared.
    const uint32_t live = TextureIdMap::GetLiveCount();
    device.ReplaceTexture(oldID, newID);
    EXPECT_EQ(map.GetResource(oldID.m_ID), &newTexture);
    EXPECT_EQ(map.GetResource(newID.m_ID), &oldTexture); // what the deletion through newID finds
    const std::vector<RecordingGfxDevice::Call> deleted = device.CallsOf(RecordingGfxDevice::Call::Kind::DeleteTexture);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].texture, newID);
    EXPECT_EQ(TextureIdMap::GetLiveCount(), live - 1);
    // The recorded deletion leaves the map entry in place, so the test removes both entries. Only
    // oldID is freed here, since ReplaceTexture has already freed newID.
    device.UnregisterNativeTexture(newID);
    device.UnregisterNativeTexture(oldID);
    device.FreeTextureID(oldID);
}
} // namespace TextureIdMapTests
