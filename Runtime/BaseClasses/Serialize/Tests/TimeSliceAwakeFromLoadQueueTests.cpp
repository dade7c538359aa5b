// The time-sliced awake queue: objects a loading thread left in the persistent manager's
// activation queue are integrated within a budget, never while the integration lock is held
// elsewhere, and never past an unfinished upload.
#include "Runtime/BaseClasses/Serialize/TimeSliceAwakeFromLoadQueue.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializedFileTestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <thread>

namespace TimeSliceAwakeFromLoadQueueTestsLocal
{
// Fixture that leaves four objects loaded but not yet integrated. Tests push their IDs into
// m_Queue and use LiveCount to see how many have become live objects.
class TimeSliceAwakeFromLoadQueueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The manager has to exist before the loader thread asks for it.
        InitPathNamePersistentManager();
        m_Path = m_Folder.Write("assets", WriteSerializedFile(AssetFile(20, false, {1, 2, 3, 4})));
        // Read on another thread, as the loading thread does; the objects wait in the activation queue.
        std::thread loader([this] {
            GetPersistentManager().LoadFileCompletelyThreaded(m_Path.c_str(), nullptr, nullptr, -1, 0);
        });
        // The join comes before the IDs are collected, so the load is complete and all four
        // objects are waiting by then.
        loader.join();
        GetPersistentManager().CollectActivationQueueInstanceIDs(m_Loaded);
    }
    void TearDown() override
    {
        m_Queue.Release();
        // Objects a test left waiting are integrated here so that the search below can find and
        // destroy them. This needs the manager, which is why its clean-up comes last.
        GetPersistentManager().IntegrateAllThreadedObjects();
        dynamic_array<Object*> objects(kMemTempAlloc);
        FindObjectsOfType(Object::GetTypeStatic(), objects);
        for (Object* object : objects)
        {
            // Destroys the objects with positive IDs, such as those loaded from the file, and
            // leaves the others alone.
            if (object->GetInstanceID() > 0)
                DestroySingleObject(object);
        }
        CleanupPersistentManager();
    }
    size_t LiveCount() const
    {
        size_t live = 0;
        // Counts by ID among the loaded objects, so unrelated live objects do not disturb the
        // result.
        for (int32_t id : m_Loaded)
            live += FindLiveObject(id) != nullptr ? 1 : 0;
        return live;
    }

    TemporaryFolder m_Folder;
    std::string m_Path;
    dynamic_array<int32_t> m_Loaded{kMemTempAlloc};
    TimeSliceAwakeFromLoadQueue m_Queue;
};
} // namespace TimeSliceAwakeFromLoadQueueTestsLocal

using namespace TimeSliceAwakeFromLoadQueueTestsLocal;

TEST_F(TimeSliceAwakeFromLoadQueueTest, IntegratesReadyObjectsOnlyWithinTheBudget)
{
    ASSERT_EQ(m_Loaded.size(), 4u);
    for (int32_t id : m_Loaded)
        m_Queue.PushReady(id);
    EXPECT_FALSE(m_Queue.IntegrateTimeSliced(0)) << "no time, nothing integrated";
    EXPECT_EQ(LiveCount(), 0u);
    // The IDs pushed before the call without budget are still queued: a false return means work is
    // left, not that it was dropped.
    EXPECT_TRUE(m_Queue.IntegrateTimeSliced(1000));
    EXPECT_EQ(LiveCount(), 4u);
    EXPECT_TRUE(m_Queue.IntegrateTimeSliced(1000)) << "empty queues report done";
}

TEST_F(TimeSliceAwakeFromLoadQueueTest, PostponesWhileTheIntegrationLockIsHeldElsewhere)
{
    m_Queue.PushReady(m_Loaded[0]);
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
    // The lock is taken and released on a second thread, because the test is about a lock that the
    // integrating thread does not hold itself.
    std::thread holder([&] {
        GetPersistentManager().Lock(kLockFlagIntegration);
        locked = true;
        while (!release)
            std::this_thread::yield();
        GetPersistentManager().Unlock(kLockFlagIntegration);
    });
    // Waits until the lock is really held; otherwise the integration below could run first and
    // succeed.
    while (!locked)
        std::this_thread::yield();
    // Has to return at once instead of waiting for the lock: release is set after this call, so a
    // blocking wait would hang both threads.
    EXPECT_FALSE(m_Queue.IntegrateTimeSliced(1000));
    EXPECT_EQ(LiveCount(), 0u);
    release = true;
    // After the join the lock is free for certain, so the second attempt cannot be postponed
    // again.
    holder.join();
    EXPECT_TRUE(m_Queue.IntegrateTimeSliced(1000));
    EXPECT_EQ(LiveCount(), 1u);
}

TEST_F(TimeSliceAwakeFromLoadQueueTest, UnfinishedUploadHoldsBackTheReadyQueue)
{
    AsyncUploadHandle upload;
    upload.version = 7;
    // The entry remembers version 7 and counts as unfinished while the handle still shows it. The
    // queue gets the address of a local, so upload must outlive the entry.
    m_Queue.PushWaitingForUpload(&upload, 7, m_Loaded[0]);
    // This object waits for no upload itself, yet it must stay behind the one that does; hence the
    // live count of 0 below.
    m_Queue.PushReady(m_Loaded[1]);
    EXPECT_FALSE(m_Queue.IntegrateTimeSliced(1000));
    EXPECT_EQ(LiveCount(), 0u);
    upload.version = 8; // the upload finished
    EXPECT_TRUE(m_Queue.IntegrateTimeSliced(1000));
    EXPECT_EQ(LiveCount(), 2u);
}

TEST_F(TimeSliceAwakeFromLoadQueueTest, ObjectsIntegratedTwiceOrGoneAreSkipped)
{
    m_Queue.PushReady(m_Loaded[0]);
    m_Queue.PushReady(m_Loaded[0]);
    m_Queue.PushReady(123456); // never loaded
    // Entries with nothing to integrate must be dropped. If the duplicate or the unknown ID stayed
    // queued, the call would report unfinished work instead of true.
    EXPECT_TRUE(m_Queue.IntegrateTimeSliced(1000));
    EXPECT_EQ(LiveCount(), 1u);
}
