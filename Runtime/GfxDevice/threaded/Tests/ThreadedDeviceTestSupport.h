#pragma once
// What the threaded device's tests share: a fixture that restores the process-wide device state, a
// client made as the device factory makes one (with a queue size of the test's choice) in front of a
// call-log device, and a seeded random program of device operations that runs either as direct calls
// on a device or as commands recorded through a client's recording primitives.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceStates.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/Tests/CallLogGfxDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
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
    static void DestroyClient(GfxDeviceClient* client);

private:
    GfxThreadingMode m_Mode = GfxThreadingMode::Direct;
};

// Expects two call logs to be equal, naming the first line where they differ.
void ExpectSameLog(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

// A random program of operations from every family the worker replays. Ops own their data, which
// stays alive (and in place) for the program's life, so commands may pass it by address.
class ReplayProgram
{
public:
    ReplayProgram(uint32_t seed, size_t count, bool withLargeBlocks);
    ~ReplayProgram();

    // The objects one device run needs: its buffers and state objects.
    struct Target;
    std::unique_ptr<Target> MakeTarget(GfxDevice& device) const;

    void RunDirect(GfxDevice& device, Target& target) const;
    // Records every operation into the client's current context with its recording primitives.
    void RunRecorded(GfxDeviceClient& client, Target& target) const;

    size_t GetStreamedBlockCount() const { return m_StreamedBlocks; }

    struct Op;

private:
    std::vector<std::unique_ptr<Op>> m_Ops;
    size_t m_StreamedBlocks = 0;
};
