// The back end with other threads: events queued from eight threads at once while the main thread
// drains, and the polling thread on a clock the test steps. A writer whose event finds the ring full
// tries again once the main thread has drained, so the outcome does not depend on scheduling.
#include "Modules/NewInput/NewInputBackend.h"
#include "Modules/NewInput/Tests/NewInputTestSupport.h"

#include "Runtime/ThreadPrimitives/Semaphore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace NewInputTest;

namespace NewInputBackendThreadTests
{
constexpr int kThreads = 8;
constexpr uint32_t kEventsPerThread = 400;
constexpr uint16_t kEventSize = 60;

uint8_t PayloadByte(uint32_t thread, uint32_t sequence, size_t index)
{
    return uint8_t(thread * 31 + sequence * 7 + index);
}

TEST(NewInputBackendThreads, EventsFromEightThreadsArriveOnceAndWhole)
{
    NewInputBackend backend;
    std::atomic<uint32_t> drains{0};
    std::vector<std::thread> writers;
    for (uint32_t t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (uint32_t s = 0; s < kEventsPerThread; ++s)
            {
                std::vector<uint8_t> event = MakeEvent(InputFourCC('T', 'H', 'R', 'D'), kEventSize);
                Write(event, 20, t);
                Write(event, 24, s);
                for (size_t i = 28; i < kEventSize; ++i)
                    event[i] = PayloadByte(t, s, i);
                // A full ring takes the event after the next drain.
                while (!backend.QueueInputEvent(event.data()))
                {
                    const uint32_t seen = drains.load(std::memory_order_acquire);
                    while (drains.load(std::memory_order_acquire) == seen)
                        std::this_thread::yield();
                }
            }
        });

    std::vector<std::vector<uint8_t>> received[kThreads];
    size_t total = 0;
    std::vector<uint32_t> eventIds;
    while (total < size_t(kThreads) * kEventsPerThread)
    {
        for (auto& event : Drain(backend))
        {
            const uint32_t thread = Read<uint32_t>(event.data(), 20);
            ASSERT_LT(thread, uint32_t(kThreads));
            eventIds.push_back(Read<uint32_t>(event.data(), InputEventLayout::kEventIdOffset));
            received[thread].push_back(std::move(event));
            ++total;
        }
        drains.fetch_add(1, std::memory_order_acq_rel);
        std::this_thread::yield();
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_TRUE(Drain(backend).empty());
    EXPECT_EQ(backend.GetOtherThreadEventCount(), 0u);

    for (uint32_t t = 0; t < kThreads; ++t)
    {
        ASSERT_EQ(received[t].size(), kEventsPerThread);
        for (uint32_t s = 0; s < kEventsPerThread; ++s)
        {
            const std::vector<uint8_t>& event = received[t][s];
            ASSERT_EQ(event.size(), kEventSize);
            // One writer's events keep their order.
            ASSERT_EQ(Read<uint32_t>(event.data(), 24), s);
            for (size_t i = 28; i < kEventSize; ++i)
                ASSERT_EQ(event[i], PayloadByte(t, s, i)) << t << " " << s;
        }
    }
    std::sort(eventIds.begin(), eventIds.end());
    EXPECT_TRUE(std::adjacent_find(eventIds.begin(), eventIds.end()) == eventIds.end());
}

TEST(NewInputBackendThreads, AnotherThreadsEventsBeyondTheRingAreRefused)
{
    NewInputBackend backend;
    int accepted = 0;
    std::thread writer([&] {
        std::vector<uint8_t> event = MakeEvent(InputFourCC('F', 'U', 'L', 'L'), 1024);
        while (backend.QueueInputEvent(event.data()))
            ++accepted;
    });
    writer.join();
    // Records of 1028 bytes in 8192: the eighth would fill the ring completely.
    EXPECT_EQ(accepted, 7);
    EXPECT_EQ(backend.GetOtherThreadEventCount(), 7u);
    EXPECT_EQ(backend.GetMainThreadEventCount(), 0u);
    EXPECT_EQ(Drain(backend).size(), 7u);
}

// The polling thread's clock: stepped by each poll, never by the wall clock.
std::atomic<double> s_Now{0.0};
std::mutex s_SleepsMutex;
std::vector<double> s_Sleeps;

double SteppedNow()
{
    return s_Now.load();
}

void RecordSleep(double seconds)
{
    std::lock_guard<std::mutex> lock(s_SleepsMutex);
    s_Sleeps.push_back(seconds);
}

class PolledDevice final : public InputDeviceCallbacks
{
public:
    PolledDevice(bool wantsPolling, double pollCost) : m_WantsPolling(wantsPolling), m_PollCost(pollCost) {}
    int64_t ExecuteCommand(uint32_t, void*, int32_t) override { return 0; }
    void Poll() override
    {
        s_Now.store(s_Now.load() + m_PollCost);
        polls.fetch_add(1);
        polled.Signal();
    }
    bool WantsPolling() override { return m_WantsPolling; }

    std::atomic<int> polls{0};
    Semaphore polled;

private:
    bool m_WantsPolling;
    double m_PollCost;
};

TEST(NewInputBackendThreads, PollingThreadPollsAt60HzOnASteppedClock)
{
    s_Now.store(10.0);
    s_Sleeps.clear();
    NewInputBackend backend;
    backend.SetPollingClock({&SteppedNow, &RecordSleep});
    PolledDevice quiet(false, 0.0);
    PolledDevice polledDevice(true, 0.004);
    ASSERT_EQ(backend.RegisterInputDevice("{}", &quiet), 1);
    EXPECT_FALSE(backend.IsPollingThreadRunning());
    ASSERT_EQ(backend.RegisterInputDevice("{}", &polledDevice), 2);
    EXPECT_TRUE(backend.IsPollingThreadRunning());
    for (int i = 0; i < 3; ++i)
        polledDevice.polled.WaitForSignal();
    backend.Shutdown();
    EXPECT_FALSE(backend.IsPollingThreadRunning());

    EXPECT_EQ(quiet.polls.load(), 0);
    const int polls = polledDevice.polls.load();
    EXPECT_GE(polls, 3);
    // A sleep follows each pass but perhaps the last, which may have seen the stop request.
    ASSERT_GE(s_Sleeps.size(), size_t(polls - 1));
    ASSERT_LE(s_Sleeps.size(), size_t(polls));
    for (double sleep : s_Sleeps)
        EXPECT_NEAR(sleep, 1.0 / 60.0 - 0.004, 1e-9);
}
} // namespace NewInputBackendThreadTests
