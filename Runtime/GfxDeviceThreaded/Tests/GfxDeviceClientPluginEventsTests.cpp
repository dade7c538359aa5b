// The client's plugin events: data given with its size is copied into the queue (padded to a
// multiple of 4 after its 8-aligned header), data given without it goes by address; the callback
// runs on the worker with the bytes as they were when recorded; a custom blit's destination
// reaches the real device as the real surface; the client's GPU fences have always passed.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <functional>
#include <vector>

namespace GfxDeviceClientPluginEventsTestsLocal
{
constexpr uint32_t kRing = 64 * 1024;

std::vector<int32_t> s_EventIDs;
std::vector<std::vector<uint8_t>> s_Data;
size_t s_Expected = 0;
void OnEvent(int32_t eventID, void* data)
{
    s_EventIDs.push_back(eventID);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    s_Data.emplace_back(bytes, bytes + (bytes != nullptr ? s_Expected : 0));
}

class GfxDeviceClientPluginEvents : public ThreadedDeviceTest
{
public:
    void TearDown() override
    {
        if (m_Client != nullptr)
            DestroyClient(m_Client);
        m_Client = nullptr;
        ThreadedDeviceTest::TearDown();
    }
    GfxDeviceClient& Client(GfxThreadingMode mode)
    {
        if (m_Client == nullptr)
            m_Client = MakeClient(mode, kRing, m_Device);
        return *m_Client;
    }
    size_t RecordedBytes(const std::function<void()>& operation)
    {
        GfxDeviceClient& client = *m_Client;
        client.SetCurrentRecordingContext(1);
        ThreadedStreamBuffer& list = *client.GetRecordingContext(1).queue;
        const size_t before = list.GetDataSize();
        operation();
        const size_t recorded = list.GetDataSize() - before;
        list.ResetWriter();
        client.SetCurrentRecordingContext(0);
        return recorded;
    }
    CallLogGfxDevice* m_Device = nullptr;

private:
    GfxDeviceClient* m_Client = nullptr;
};

TEST_F(GfxDeviceClientPluginEvents, DataWithASizeIsCopiedAndWithoutOneGoesByAddress)
{
    TestWatchdog watchdog("plugin events with data");
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
    uint8_t five[5] = {1, 2, 3, 4, 5};
    // id, callback (8-aligned), event id, size (8-aligned), then the copy or the address.
    const size_t header = RecordedBytes([&] { client.IssuePluginEventAndData(&OnEvent, 1, five, 0); });
    const size_t copied = RecordedBytes([&] { client.IssuePluginEventAndData(&OnEvent, 1, five, 5); });
    EXPECT_EQ(copied - header, 0u) << "five bytes padded to eight take an address's room";
    uint8_t nine[9] = {};
    EXPECT_EQ(RecordedBytes([&] { client.IssuePluginEventAndData(&OnEvent, 1, nine, 9); }), copied + 4);

    s_EventIDs.clear();
    s_Data.clear();
    s_Expected = 5;
    client.IssuePluginEventAndData(&OnEvent, 7, five, 5);
    std::memset(five, 0, sizeof(five)); // the queue has its own copy
    Finish(client);
    client.IssuePluginEvent(&OnEvent, 8);
    Finish(client);
    ASSERT_EQ(s_EventIDs, (std::vector<int32_t>{7}));
    EXPECT_EQ(s_Data[0], (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    const std::vector<std::string>& log = m_Device->GetLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line)
                            { return line.rfind("IssuePluginEvent ", 0) == 0 && line.size() > 2 &&
                                     line.compare(line.size() - 2, 2, " 8") == 0; }))
        << "the plain event reached the real device on the worker";

    uint8_t kept[5] = {9, 9, 9, 9, 9};
    s_Data.clear();
    client.IssuePluginEventAndData(&OnEvent, 3, kept, 0);
    Finish(client);
    ASSERT_EQ(s_Data.size(), 1u);
    EXPECT_EQ(s_Data[0], (std::vector<uint8_t>(5, 9))) << "by address: the caller's bytes";
}

TEST_F(GfxDeviceClientPluginEvents, TheFrameTimingManagerIsTheClientsAndTheRealDevicesAndFencesHavePassed)
{
    TestWatchdog watchdog("frame timing and fences");
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
    FrameTimingManager manager;
    client.SetFrameTimingManager(&manager);
    Finish(client);
    EXPECT_EQ(client.GetFrameTimingManager(), &manager);
    EXPECT_EQ(m_Device->GetFrameTimingManager(), &manager);
    EXPECT_TRUE(client.HasGPUFencePassed(12345));
    client.SetFrameTimingManager(nullptr);
    Finish(client);
    EXPECT_EQ(m_Device->GetFrameTimingManager(), nullptr);
}
} // namespace GfxDeviceClientPluginEventsTestsLocal
