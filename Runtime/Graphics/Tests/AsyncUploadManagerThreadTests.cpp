// The upload manager under its threads: four producers queueing commands while a reader thread
// completes the reads and a device thread runs the time-sliced updates (ThreadSanitizer's
// thread-test list runs it).
#include "Runtime/Graphics/AsyncUploadManager.h"

#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace AsyncUploadManagerThreadTestsCpp
{
// Serves every request on its own thread, filling the buffer with the offset's low byte.
class ThreadReader final : public AsyncUploadReader
{
public:
    void Request(AsyncReadRequest& request) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Pending.push_back(&request);
    }
    void CloseCachedFile(const core::string&) override {}

    void Serve(const std::atomic<bool>& stop)
    {
        while (!stop.load(std::memory_order_acquire))
        {
            AsyncReadRequest* request = nullptr;
            {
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
            memset(request->m_Buffer, static_cast<int>(request->m_Offset & 0xFF), request->m_Size);
            request->m_Callback(*request, AsyncReadStatus::Done);
        }
    }

private:
    std::mutex m_Mutex;
    std::deque<AsyncReadRequest*> m_Pending;
};

std::atomic<int> g_Uploaded{0};
std::atomic<int> g_BadBytes{0};

int32_t CheckAndFinish(GfxDevice&, const AsyncUploadCallbackData& data)
{
    const uint8_t expected = static_cast<uint8_t>(reinterpret_cast<uintptr_t>(data.userData) & 0xFF);
    for (uint32_t i = 0; i < data.readSize; ++i)
        if (data.buffer[i] != expected)
        {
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
    manager.AsyncUploadTimeSlicedUpdate(device, 1, settings);

    std::atomic<bool> stop{false};
    std::thread readerThread([&] { reader.Serve(stop); });
    std::thread deviceThread(
        [&]
        {
            while (!stop.load(std::memory_order_acquire))
                manager.AsyncUploadTimeSlicedUpdate(device, 2, settings);
        });
    std::vector<std::vector<AsyncUploadRequestHandle>> handles(kProducers);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kCommandsEach; ++i)
                {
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
    stop.store(true, std::memory_order_release);
    readerThread.join();
    deviceThread.join();
    EXPECT_EQ(g_Uploaded.load(), kProducers * kCommandsEach);
    EXPECT_EQ(g_BadBytes.load(), 0);
    EXPECT_EQ(manager.GetPendingCount(), 0);
}
