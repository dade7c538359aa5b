#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"

void ThreadedDeviceTest::SetUp()
{
    m_Mode = GetGfxThreadingMode();
}

void ThreadedDeviceTest::TearDown()
{
    SetGfxThreadingMode(m_Mode);
    SetRealGfxDevice(nullptr);
    SetRealGfxDeviceThread(CurrentThread::GetID());
    GetGraphicsCaps().Reset();
}

GfxDeviceClient* ThreadedDeviceTest::MakeClient(GfxThreadingMode mode, uint32_t queueSize, CallLogGfxDevice*& device)
{
    SetGfxThreadingMode(mode);
    GfxDeviceClient* client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, queueSize);
    device = static_cast<CallLogGfxDevice*>(CreateCallLogGfxDevice(kGfxRendererNull));
    // The device's start logged its default buffers on this thread.
    device->ResetThreadCounts();
    client->StartWithRealDevice(device);
    return client;
}

void ThreadedDeviceTest::Finish(GfxDeviceClient& client)
{
    client.WriteCommand(GfxCommand::FinishRendering);
    client.SubmitCommands();
    client.GetWorker().WaitForSignal();
}

bool ThreadedDeviceTest::MakeCalls(GfxDeviceClient& client, ClientCalls way, const std::function<void()>& calls)
{
    if (way != ClientCalls::RecordedIntoADisplayList)
    {
        calls();
        if (way == ClientCalls::RecordedOnTheRing)
            Finish(client);
        return true;
    }
    EXPECT_TRUE(client.BeginRecording());
    calls();
    ThreadedDisplayList* list = nullptr;
    const bool kept = client.EndRecording(&list, nullptr);
    if (list != nullptr)
        list->Release();
    return kept;
}

void ThreadedDeviceTest::DestroyClient(GfxDeviceClient* client)
{
    QUARN_DELETE(client, kMemGfxDevice);
}

void ExpectSameLog(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    const size_t common = std::min(expected.size(), actual.size());
    for (size_t i = 0; i < common; ++i)
    {
        if (expected[i] != actual[i])
        {
            ADD_FAILURE() << "the call logs differ at line " << i << ":\n  expected: " << expected[i]
                          << "\n  actual:   " << actual[i];
            return;
        }
    }
    EXPECT_EQ(expected.size(), actual.size()) << "one call log is a prefix of the other";
}
