// The upload manager under its threads: four producers queueing commands while a reader thread
// completes the reads and a device thread runs the time-sliced updates; and the same through the
// process-wide manager, the engine's reader and the threaded device client in threading mode 2,
// under the threaded device's watchdog (ThreadSanitizer's thread-test list runs both).
#include "Runtime/Graphics/AsyncUploadManager.h"

#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace AsyncUploadManagerThreadTestsCpp
{
// Serves every request on its own thread, as a file whose every byte is its offset's low byte.
class ThreadReader final : public AsyncUploadReader
{
public:
    void Request(AsyncReadRequest& request) override
    {
        // Requests can come from several threads while Serve takes them off the queue, so the lock
        // covers each use of m_Pending.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Pending.push_back(&request);
    }
    void CloseCachedFile(const core::string&) override {}

    // Runs until stop is set and then leaves without serving what is still queued. A caller must
    // therefore set stop only when no read is outstanding.
    void Serve(const std::atomic<bool>& stop)
    {
        while (!stop.load(std::memory_order_acquire))
        {
            AsyncReadRequest* request = nullptr;
            {
                // Held only while the request is taken. The callback below runs without it,
                // because a Request made from inside the callback would lock the same mutex again
                // on this thread and never return.
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (!m_Pending.empty())
                {
                    request = m_Pending.front();
                    m_Pending.pop_front();
                }
            }
            if (request == nullptr)
            {
                std::this_thread::yield();
                continue;
            }
            auto* bytes = static_cast<uint8_t*>(request->m_Buffer);
            for (uint32_t i = 0; i < request->m_Size; ++i)
                bytes[i] = static_cast<uint8_t>((request->m_Offset + i) & 0xFF);
            request->m_Callback(*request, AsyncReadStatus::Done);
        }
    }

private:
    std::mutex m_Mutex;
    std::deque<AsyncReadRequest*> m_Pending;
};

// Globals because userData is already used for the offset, and atomic because the callback and the
// test run on different threads. Each test resets them before it queues anything.
std::atomic<int> g_Uploaded{0};
std::atomic<int> g_BadBytes{0};

// The bytes of a file whose every byte is its offset's low byte, the command's offset in userData.
int32_t CheckAndFinish(GfxDevice&, const AsyncUploadCallbackData& data)
{
    // userData carries the number itself and is never used as a pointer.
    const uint32_t offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data.userData));
    for (uint32_t i = 0; i < data.readSize; ++i)
        if (data.buffer[i] != static_cast<uint8_t>((offset + i) & 0xFF))
        {
            // Counts commands with wrong data, not wrong bytes, since the check stops at the first
            // mismatch. The command still counts as uploaded, so the two totals fail separately.
            g_BadBytes.fetch_add(1);
            break;
        }
    g_Uploaded.fetch_add(1);
    return kAsyncUploadFinished;
}
} // namespace AsyncUploadManagerThreadTestsCpp

using namespace AsyncUploadManagerThreadTestsCpp;

TEST(AsyncUploadManagerThreads, FinishesEveryCommandWhenFourThreadsQueueWhileReaderAndDeviceThreadsRun)
{
    constexpr int kProducers = 4;
    constexpr int kCommandsEach = 40;
    ThreadReader reader;
    RecordingGfxDevice device;
    AsyncUploadManager manager(&reader);
    g_Uploaded = 0;
    g_BadBytes = 0;
    AsyncUploadSettings settings;
    settings.bufferSizeMegabytes = 1;
    settings.persistentBuffer = false;
    // Supplies the settings before the other threads start, so the producers' commands can be
    // issued from the beginning.
    manager.AsyncUploadTimeSlicedUpdate(device, 1, settings);

    std::atomic<bool> stop{false};
    std::thread readerThread([&] { reader.Serve(stop); });
    std::thread deviceThread(
        [&]
        {
            while (!stop.load(std::memory_order_acquire))
                manager.AsyncUploadTimeSlicedUpdate(device, 2, settings);
        });
    // Sized before the threads start and not resized afterwards. Each producer appends only to its
    // own inner list, so no lock is needed.
    std::vector<std::vector<AsyncUploadRequestHandle>> handles(kProducers);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kCommandsEach; ++i)
                {
                    // Different for each command, because i stays below 1000. Producer 2, command
                    // 5 reads from offset 2005, so its first byte must be 213, the low byte of
                    // 2005.
                    const uint32_t offset = static_cast<uint32_t>(p * 1000 + i);
                    AsyncUploadCallbacks callbacks;
                    callbacks.upload = &CheckAndFinish;
                    callbacks.userData = reinterpret_cast<void*>(static_cast<uintptr_t>(offset));
                    handles[p].push_back(manager.QueueUploadCommand("threads.bundle", offset, 4096 + 64 * i, 0, callbacks));
                }
            });
    for (std::thread& producer : producers)
        producer.join();
    // Every handle finishes; the device thread's updates keep issuing the commands that waited.
    for (const auto& list : handles)
        for (const AsyncUploadRequestHandle& handle : list)
            while (!AsyncUploadManager::IsDone(handle))
                std::this_thread::yield();
    // Set only after every handle is done. Stopping earlier could leave reads unserved or uploads
    // not run, and the loop above would then wait for ever.
    stop.store(true, std::memory_order_release);
    readerThread.join();
    deviceThread.join();
    EXPECT_EQ(g_Uploaded.load(), kProducers * kCommandsEach);
    EXPECT_EQ(g_BadBytes.load(), 0);
    EXPECT_EQ(manager.GetPendingCount(), 0);
}

// Adds nothing to its base and only gives the test below a suite name of its own.
class AsyncUploadThreadedDeviceTest : public ThreadedDeviceTest
{
};

TEST_F(AsyncUploadThreadedDeviceTest, FinishesEveryCommandWhenFourThreadsQueueWhileTheWorkerRunsInThreadingMode2)
{
    constexpr int kProducers = 4;
    constexpr int kCommandsEach = 40;
    TestWatchdog watchdog("asynchronous uploads through the threaded device");
    AsyncUploadManager* manager = GetAsyncUploadManager();
    ASSERT_NE(manager, nullptr) << "started with the runtime statics";
    const ScopedTestFolder folder("async-upload-threads");
    const std::string path = folder / "threads.resS";
    {
        std::vector<uint8_t> bytes(64 * 1024);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i & 0xFF);
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // Closing writes out the buffered bytes, so the file is complete before the first read is
        // queued.
        std::fclose(file);
    }
    // The process-wide manager reads through this service, so it must be running before a producer
    // queues a command.
    InitializeAsyncReadManager();
    CallLogGfxDevice* real = nullptr;
    GfxDeviceClient* client = MakeClient(GfxThreadingMode::Threaded, 64 * 1024, real);
    ASSERT_TRUE(client->IsThreaded());
    g_Uploaded = 0;
    g_BadBytes = 0;
    AsyncUploadSettings settings;
    settings.bufferSizeMegabytes = 1;
    settings.persistentBuffer = false;

    std::atomic<int> producing{kProducers};
    std::vector<std::vector<AsyncUploadRequestHandle>> handles(kProducers);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kCommandsEach; ++i)
                {
                    // Stays inside the 64 KiB file: the last command of producer 3 starts at 12288
                    // + 3783 = 16071 and reads 1136 bytes, ending at 17207.
                    const uint32_t offset = static_cast<uint32_t>(p * 4096 + i * 97);
                    AsyncUploadCallbacks callbacks;
                    callbacks.upload = &CheckAndFinish;
                    callbacks.userData = reinterpret_cast<void*>(static_cast<uintptr_t>(offset));
                    handles[p].push_back(
                        manager->QueueUploadCommand(path.c_str(), offset, 512 + 16 * i, 0, callbacks));
                }
                // Comes after the producer's last command, so the frame loop does not end while
                // commands are still being queued.
                producing.fetch_sub(1, std::memory_order_acq_rel);
            });
    // The frames: the update through the client while the worker replays each frame's commands.
    while (producing.load(std::memory_order_acquire) > 0)
    {
        client->ProcessAsyncUploads(2, settings);
        Finish(*client);
    }
    for (std::thread& producer : producers)
        producer.join();
    // The frame loop stops when the queueing stops, which may leave commands unfinished, and these
    // waits see them through. The joins above make the handle lists safe to read here. Each handle
    // crosses as a plain number and its version.
    for (const auto& list : handles)
        for (const AsyncUploadRequestHandle& handle : list)
            client->WaitForAsyncUpload(reinterpret_cast<uintptr_t>(handle.command), handle.version, settings);
    Finish(*client);
    for (const auto& list : handles)
        for (const AsyncUploadRequestHandle& handle : list)
            EXPECT_TRUE(AsyncUploadManager::IsDone(handle));
    EXPECT_EQ(g_Uploaded.load(), kProducers * kCommandsEach);
    EXPECT_EQ(g_BadBytes.load(), 0);
    EXPECT_EQ(manager->GetUnfinishedCount(), 0);
    // The client goes first and the read service last, the reverse of the order in which they were
    // started.
    DestroyClient(client);
    CleanupAsyncReadManager();
}
