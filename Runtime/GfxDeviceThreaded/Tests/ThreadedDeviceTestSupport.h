#pragma once
// What the threaded device's tests share: a fixture that restores the process-wide device state, and
// a client made as the device factory makes one (with a queue size of the test's choice) in front of
// a call-log device.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceThreaded/ClientDeviceStates.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/Tests/CallLogGfxDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ThreadedDeviceTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A client in the given mode before a new call-log device, started as CreateClientGfxDevice
    // starts one (the worker thread runs in the threaded modes).
    GfxDeviceClient* MakeClient(GfxThreadingMode mode, uint32_t queueSize, CallLogGfxDevice*& device);
    // Records FinishRendering into the command queue and waits until the worker ran it.
    static void Finish(GfxDeviceClient& client);
    // How a test's calls on a client reach the device behind it.
    enum class ClientCalls
    {
        RecordedOnTheRing, // in a threaded mode, then finished
        Forwarded,         // in mode 1
        RecordedIntoADisplayList, // in mode 1, the list run once at its end and released
    };
    // Makes the calls the way says; EndRecording's result for a display list (false: the list runs
    // once and is not kept), else true.
    static bool MakeCalls(GfxDeviceClient& client, ClientCalls way, const std::function<void()>& calls);
    static void DestroyClient(GfxDeviceClient* client);

private:
    GfxThreadingMode m_Mode = GfxThreadingMode::Direct;
};

// Expects two call logs to be equal, naming the first line where they differ.
void ExpectSameLog(const std::vector<std::string>& expected, const std::vector<std::string>& actual);
