// Replay equals direct: a seeded random program of device operations leaves the same call log on a
// device whether the operations are called on it directly (mode 0), recorded through a client and
// replayed by the worker thread (mode 2, on a ring small enough that the writer blocks and large
// blocks stream), recorded into a display list and replayed on the calling thread (mode 1), called
// on a client that forwards them (mode 1), or called on a client in mode 2, which records the
// families it owns and hands only the others over to the main thread. The programs draw
// immediate-mode geometry without a pass, which each device reports at every end: the replay must
// report it as often as the direct run, and the reports stay in the tests' captures.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/GfxDeviceThreaded/Tests/ReplayProgram.h"
#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace GfxDeviceReplayTests
{
constexpr uint32_t kSmallRing = 64 * 1024;
constexpr uint32_t kSeeds[] = {1, 20260101};
constexpr char kNoPass[] = "GL.End requires material.SetPass before!";

// The stereo matrices of kinds the device lacks, which the program sets and gets now and then: the
// client's own copy of the matrices reports them too, so only the missing passes are counted.
constexpr const char* kUnsupportedStereo[] = {"Trying to set an unsupported stereo matrix.",
                                              "Trying to get an unsupported stereo matrix.",
                                              "Invalid param to SetStereoMatrix()"};

// The captured entries: how many report the missing pass; any entry but those and the unsupported
// stereo matrices fails the test.
size_t CountNoPassReports(const LogCapture& capture)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : capture.GetEntries())
    {
        const std::string message = entry.message.c_str();
        const bool noPass = message == kNoPass;
        const bool stereo = std::find(std::begin(kUnsupportedStereo), std::end(kUnsupportedStereo), message) !=
                            std::end(kUnsupportedStereo);
        EXPECT_TRUE(noPass || stereo) << message;
        count += noPass ? 1 : 0;
    }
    return count;
}

class GfxDeviceReplay : public ThreadedDeviceTest
{
protected:
    // The program called directly on a device of its own: the expected log, and in m_DirectNoPass
    // how often the device reported the missing pass.
    std::vector<std::string> DirectLog(const ReplayProgram& program)
    {
        LogCapture capture;
        CallLogGfxDevice* device = static_cast<CallLogGfxDevice*>(CreateCallLogGfxDevice(kGfxRendererNull));
        auto target = program.MakeTarget(*device);
        program.RunDirect(*device, *target);
        std::vector<std::string> log = device->GetLog();
        QUARN_DELETE(device, kMemGfxDevice);
        m_DirectNoPass = CountNoPassReports(capture);
        EXPECT_GT(m_DirectNoPass, 0u) << "the program draws immediate-mode geometry";
        return log;
    }
    // The replay reported the missing pass as often as the direct run.
    void ExpectSameReports(const LogCapture& replay) { EXPECT_EQ(CountNoPassReports(replay), m_DirectNoPass); }

    size_t m_DirectNoPass = 0;
};

// A frame of draws as a render loop makes them: a world matrix, three state objects and a draw of
// one stream and one range each, with matrices, states and ranges that change from draw to draw.
// Called through the client's own type, the calls take its inlined paths, not the device interface.
struct FrameObjects
{
    GfxBuffer* buffers[2] = {};
    DeviceBlendState* blend[2] = {};
    DeviceDepthState* depth[2] = {};
    DeviceRasterState* raster[2] = {};
};

template <class Device> FrameObjects MakeFrameObjects(Device& device)
{
    FrameObjects objects;
    for (int i = 0; i < 2; ++i)
    {
        GfxBufferDesc buffer;
        buffer.size = 64u * static_cast<uint32_t>(1 + i);
        buffer.target = kGfxBufferTargetVertex;
        objects.buffers[i] = device.CreateBuffer(buffer);
        BlendStateDesc blend;
        blend.alphaToMask = i != 0;
        objects.blend[i] = device.CreateBlendState(blend);
        DepthStateDesc depth;
        depth.depthWrite = i == 0;
        objects.depth[i] = device.CreateDepthState(depth);
        RasterStateDesc raster;
        raster.cullMode = i == 0 ? CullMode::Back : CullMode::Off;
        objects.raster[i] = device.CreateRasterState(raster);
    }
    return objects;
}

// Draw i of the frame. The draws of a pass share its states, which it sets before its first draw
// (now and then keeping the depth or raster state of the pass before), as a render loop sets a
// pass's states before its run of draws.
constexpr int kPassDraws = 7;

struct FrameDraw
{
    Matrix4x4f world;
    DeviceBlendState* blend = nullptr;
    DeviceDepthState* depth = nullptr;
    DeviceRasterState* raster = nullptr;
    GfxBuffer* stream = nullptr;
    DrawBuffersRange range;
};

FrameDraw MakeFrameDraw(const FrameObjects& objects, int i)
{
    FrameDraw draw;
    draw.world.m_Data[12] = static_cast<float>(i);
    draw.world.m_Data[13] = static_cast<float>(i % 7);
    const int pass = i / kPassDraws;
    if (i % kPassDraws == 0)
    {
        draw.blend = objects.blend[pass % 2];
        draw.depth = pass % 9 == 8 ? nullptr : objects.depth[(pass / 2) % 2];
        draw.raster = pass % 13 == 12 ? nullptr : objects.raster[(pass / 3) % 2];
    }
    draw.range.firstVertex = static_cast<uint32_t>(i % 5);
    draw.range.vertexCount = static_cast<uint32_t>(3 + i % 11);
    draw.stream = objects.buffers[(i / 5) % 2];
    return draw;
}

template <class Device> void SetPassStates(Device& device, const FrameDraw& draw)
{
    if (draw.blend != nullptr)
        device.SetBlendState(draw.blend);
    if (draw.depth != nullptr)
        device.SetDepthState(draw.depth);
    if (draw.raster != nullptr)
        device.SetRasterState(draw.raster);
}

template <class Device> void DrawFrame(Device& device, const FrameObjects& objects, int draws)
{
    for (int i = 0; i < draws; ++i)
    {
        const FrameDraw draw = MakeFrameDraw(objects, i);
        SetPassStates(device, draw);
        device.SetWorldMatrix(draw.world);
        device.DrawBuffers(nullptr, GfxPrimitiveType::Triangles, &draw.stream, nullptr, 1, &draw.range, 1, nullptr);
    }
}

// The same frame through the client's run of draws, asked for once as a render loop asks for it:
// each pass's states, then its draws in one run.
void DrawFrameInABatch(GfxDeviceClient& client, const FrameObjects& objects, int draws)
{
    std::vector<FrameDraw> frame;
    for (int i = 0; i < draws; ++i)
        frame.push_back(MakeFrameDraw(objects, i));
    std::vector<GfxDrawRun::Draw> run(frame.size());
    for (size_t i = 0; i < frame.size(); ++i)
    {
        run[i].worldMatrix = &frame[i].world;
        run[i].vertexBuffers = &frame[i].stream;
        run[i].streamCount = 1;
        run[i].range = &frame[i].range;
    }
    GfxDrawRun& drawRun = *client.GetDrawRun();
    for (size_t first = 0; first < frame.size(); first += kPassDraws)
    {
        SetPassStates(client, frame[first]);
        drawRun.RecordDraws(run.data() + first, static_cast<uint32_t>(std::min<size_t>(kPassDraws, frame.size() - first)));
    }
}

// Recorded in mode 2 on the small ring (the frame passes its end many times, so commands take the
// paths that wrap), forwarded in mode 1, and recorded into a display list in mode 1 and replayed:
// each the direct call log, made one call at a time and through the client's run of draws (which
// hands the draws that may wrap or end a submission block to the calls one at a time).
TEST_F(GfxDeviceReplay, TheFramesCallsThroughTheClientsOwnTypeGiveTheDirectCallLog)
{
    constexpr int kDraws = 3000;
    std::vector<std::string> expected;
    {
        CallLogGfxDevice* device = static_cast<CallLogGfxDevice*>(CreateCallLogGfxDevice(kGfxRendererNull));
        DrawFrame(*device, MakeFrameObjects(*device), kDraws);
        expected = device->GetLog();
        QUARN_DELETE(device, kMemGfxDevice);
    }
    using Way = ClientCalls;
    const struct
    {
        const char* name;
        Way way;
        GfxThreadingMode mode;
        bool batched;
    } cases[] = {
        {"recorded in mode 2 on the small ring", Way::RecordedOnTheRing, GfxThreadingMode::Threaded, false},
        {"forwarded in mode 1", Way::Forwarded, GfxThreadingMode::SingleThreaded, false},
        {"recorded into a display list in mode 1", Way::RecordedIntoADisplayList, GfxThreadingMode::SingleThreaded,
         false},
        {"batched, recorded in mode 2 on the small ring", Way::RecordedOnTheRing, GfxThreadingMode::Threaded, true},
        {"batched, forwarded in mode 1", Way::Forwarded, GfxThreadingMode::SingleThreaded, true},
        {"batched, recorded into a display list in mode 1", Way::RecordedIntoADisplayList,
         GfxThreadingMode::SingleThreaded, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestWatchdog watchdog(c.name);
        CallLogGfxDevice* device = nullptr;
        GfxDeviceClient* client = MakeClient(c.mode, kSmallRing, device);
        GfxDeviceClient& own = *client;
        const FrameObjects objects = MakeFrameObjects(own);
        // The frame's list is kept: it holds nothing that runs once.
        EXPECT_TRUE(MakeCalls(own, c.way,
                              [&]
                              {
                                  if (c.batched)
                                      DrawFrameInABatch(own, objects, kDraws);
                                  else
                                      DrawFrame(own, objects, kDraws);
                              }));
        ExpectSameLog(expected, device->GetLog());
        // The client's own copy, which its getters read: the frame's last matrix.
        const Matrix4x4f last = MakeFrameDraw(objects, kDraws - 1).world;
        EXPECT_EQ(std::memcmp(&own.GetWorldMatrix(), &last, sizeof(last)), 0);
        DestroyClient(client);
    }
}

TEST_F(GfxDeviceReplay, RecordedInModeTwoOnASmallRingGivesTheDirectCallLog)
{
    for (uint32_t seed : kSeeds)
    {
        SCOPED_TRACE(seed);
        TestWatchdog watchdog("replay in mode 2");
        const ReplayProgram program(seed, 10000, true);
        ASSERT_GT(program.GetStreamedBlockCount(), 0u);
        const std::vector<std::string> expected = DirectLog(program);

        LogCapture capture;
        CallLogGfxDevice* device = nullptr;
        GfxDeviceClient* client = MakeClient(GfxThreadingMode::Threaded, kSmallRing, device);
        ASSERT_TRUE(client->IsThreaded());
        EXPECT_EQ(client->GetCurrentQueue()->GetMaxInPlaceSize(), static_cast<int>(kSmallRing / 2));
        auto target = program.MakeTarget(*client);
        // The worker waits at its first call until the writer has filled the ring and blocked.
        device->waitForWriterBlocksAbove = static_cast<int64_t>(GfxDeviceClient::GetWriterBlockCount());
        const uint64_t blocksBefore = GfxDeviceClient::GetWriterBlockCount();
        program.RunRecorded(*client, *target);
        Finish(*client);
        EXPECT_GT(GfxDeviceClient::GetWriterBlockCount(), blocksBefore);
        ExpectSameLog(expected, device->GetLog());
        ExpectSameReports(capture);
        EXPECT_EQ(device->GetCallsOnMainThread(), 0u) << "every replayed call runs on the worker";
        DestroyClient(client);
    }
}

TEST_F(GfxDeviceReplay, ForwardedInModeOneGivesTheDirectCallLog)
{
    const ReplayProgram program(kSeeds[0], 10000, true);
    const std::vector<std::string> expected = DirectLog(program);
    LogCapture capture;
    CallLogGfxDevice* device = nullptr;
    GfxDeviceClient* client = MakeClient(GfxThreadingMode::SingleThreaded, kSmallRing, device);
    ASSERT_FALSE(client->IsThreaded());
    EXPECT_EQ(client->GetCurrentQueue(), nullptr) << "mode 1 has no command queue";
    auto target = program.MakeTarget(*client);
    program.RunDirect(*client, *target);
    ExpectSameLog(expected, device->GetLog());
    ExpectSameReports(capture);
    EXPECT_EQ(device->GetCallsOnOtherThreads(), 0u);
    DestroyClient(client);
}

TEST_F(GfxDeviceReplay, AStencilReferenceAloneReachesTheRealDevice)
{
    CallLogGfxDevice* device = nullptr;
    GfxDeviceClient* client = MakeClient(GfxThreadingMode::SingleThreaded, kSmallRing, device);
    client->SetStencilReference(5);
    ASSERT_FALSE(device->GetLog().empty());
    EXPECT_EQ(device->GetLog().back(), "SetStencilReference 5");
    DestroyClient(client);
}

TEST_F(GfxDeviceReplay, RecordedIntoADisplayListContextAndReplayedGivesTheDirectCallLog)
{
    const ReplayProgram program(kSeeds[1], 10000, true);
    const std::vector<std::string> expected = DirectLog(program);
    LogCapture capture;
    CallLogGfxDevice* device = nullptr;
    GfxDeviceClient* client = MakeClient(GfxThreadingMode::SingleThreaded, kSmallRing, device);
    auto target = program.MakeTarget(*client);
    ASSERT_TRUE(client->BeginRecording());
    EXPECT_TRUE(client->IsSerializing()) << "a display-list context records in mode 1 too";
    program.RunRecorded(*client, *target);
    EXPECT_TRUE(device->GetLog().size() < expected.size()) << "nothing ran while recording";
    // The list's one call at the end of the recording replays it on this thread (kept or not: a
    // reference handed over or memory the worker frees makes it one-shot).
    ThreadedDisplayList* list = nullptr;
    if (client->EndRecording(&list, ReplayProgram::GetGlobalSheet(*target)))
        list->Release();
    EXPECT_FALSE(client->IsSerializing());
    ExpectSameLog(expected, device->GetLog());
    ExpectSameReports(capture);
    DestroyClient(client);
}

TEST_F(GfxDeviceReplay, CalledThroughTheClientInModeTwoGivesTheDirectCallLogAllOfItOnTheWorker)
{
    TestWatchdog watchdog("client operations in mode 2");
    for (uint32_t seed : kSeeds)
    {
        SCOPED_TRACE(seed);
        const ReplayProgram program(seed, 3000, true);
        const std::vector<std::string> expected = DirectLog(program);
        LogCapture capture;
        CallLogGfxDevice* device = nullptr;
        GfxDeviceClient* client = MakeClient(GfxThreadingMode::Threaded, kSmallRing, device);
        EXPECT_FALSE(IsRealGfxDeviceThread()) << "the worker owns the device";
        auto target = program.MakeTarget(*client);
        const size_t before = device->GetLog().size();
        program.RunDirect(*client, *target);
        Finish(*client);
        ExpectSameLog(expected, device->GetLog());
        ExpectSameReports(capture);
        // Every family is recorded (compute and procedural draws too): no call took the device from
        // the worker, and every line ran on the worker's thread.
        for (int32_t family = 0; family < kGfxClientFamilyCount; ++family)
            EXPECT_EQ(client->GetHandOverCount(static_cast<GfxClientFamily>(family)), 0u) << family;
        const std::vector<std::string>& log = device->GetLog();
        for (size_t i = before; i < log.size(); ++i)
        {
            if (device->GetLinesOnMainThread()[i])
            {
                ADD_FAILURE() << "line " << i << " ran on the main thread: " << log[i];
                break;
            }
        }
        EXPECT_EQ(client->GetThreadOwnershipCount(), 0);
        EXPECT_TRUE(client->IsSerializing());
        // The device is the worker's again: its thread is no longer the main thread.
        EXPECT_FALSE(IsRealGfxDeviceThread());
        DestroyClient(client);
        EXPECT_TRUE(IsRealGfxDeviceThread()) << "after the worker ends the main thread owns the device";
    }
}
} // namespace GfxDeviceReplayTests
