// Where the main thread and the worker meet: the wait for the previous present at frame begin or
// end, the present's signal byte, CPU fences across the wrap, the nesting of thread ownership, the
// lost-device recovery, display-list recording, and a stress run of all of
// them together.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/GfxDeviceThreaded/GfxCommandItems.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <vector>

namespace GfxDeviceClientFramesTests
{
// What the main thread saw of the present waits: the time manager's events and the marker's begins.
std::vector<int32_t> s_FrameEvents;
int s_MarkerBegins = 0;

// A plain function because the hook is a function pointer, which is also why the results live in
// globals. The vector has no lock, so events must arrive on the thread that reads it.
void RecordFrameEvent(int32_t event)
{
    s_FrameEvents.push_back(event);
}

void CountMarkerEvent(const ProfilerMarker*, uint16_t eventType, uint16_t, const void*, void*)
{
    // Ends are ignored, so one wait counts as one.
    if (eventType == kProfilerMarkerBegin)
        ++s_MarkerBegins;
}

// Listens to the present waits in two independent ways, through the frame event hook and the
// profiler marker, so that the tests can check one against the other.
class GfxDeviceClientFrames : public ThreadedDeviceTest
{
protected:
    void SetUp() override
    {
        ThreadedDeviceTest::SetUp();
        // The globals outlive a test, so what an earlier one left behind is dropped here.
        s_FrameEvents.clear();
        s_MarkerBegins = 0;
        GfxDeviceClient::SetFrameEventHook(&RecordFrameEvent);
        m_Record.function = &CountMarkerEvent;
        // The marker is static and keeps only a pointer to m_Record, a member of this fixture;
        // TearDown has to detach it before the fixture is destroyed.
        GfxDeviceClient::GetPresentWaitMarker().m_Callbacks.store(&m_Record);
    }
    void TearDown() override
    {
        GfxDeviceClient::GetPresentWaitMarker().m_Callbacks.store(nullptr);
        GfxDeviceClient::SetFrameEventHook(nullptr);
        ThreadedDeviceTest::TearDown();
    }

    // The frame and present lines of the device's log.
    static std::vector<std::string> FrameLines(const CallLogGfxDevice& device)
    {
        std::vector<std::string> lines;
        for (const std::string& line : device.GetLog())
            if (line.rfind("BeginFrame", 0) == 0 || line.rfind("EndFrame", 0) == 0 || line.rfind("Present", 0) == 0)
                lines.push_back(line);
        return lines;
    }

private:
    ProfilerMarkerCallbackRecord m_Record;
};

// Plays short strings of operations and notes after each whether the main thread waited. A wait is
// due at the begin in wait mode 0 and at the end in mode 1, and only while a present is pending.
TEST_F(GfxDeviceClientFrames, TheFrameBoundaryWaitsOnceForAPendingPresentAndPresentsReachTheDevice)
{
    TestWatchdog watchdog("present waits");
    struct Case
    {
        const char* name;
        int32_t waitMode;
        const char* ops;   // B begin, E end, P present, 7 present with 7, m present with -1
        const char* waits; // per op: W where the main thread waited, . where it did not
        std::vector<std::string> frames;
    };
    // In "PBEB" the first begin waits for the present and so settles it; the second begin finds
    // nothing pending and goes straight on. In "PPB" two presents still cost a single wait.
    const Case cases[] = {
        {"two presents, then a begin", 0, "PPB", "..W", {"PresentFrame", "PresentFrame", "BeginFrame"}},
        {"a begin with nothing pending", 0, "BE", "..", {"BeginFrame", "EndFrame"}},
        {"mode 1 waits at the end", 1, "PBE", "..W", {"PresentFrame", "BeginFrame", "EndFrame"}},
        {"one wait per present", 0, "PBEB", ".W..", {"PresentFrame", "BeginFrame", "EndFrame", "BeginFrame"}},
        {"the argument reaches the device", 0, "7mB", "..W",
         {"PresentFrameWithParam 7", "PresentFrame", "BeginFrame"}},
        {"an end outside a frame does nothing", 0, "E", ".", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallLogGfxDevice* device = nullptr;
        GfxDeviceClient* client = MakeClient(GfxThreadingMode::Threaded, 64 * 1024, device);
        client->SetPresentWaitMode(c.waitMode);
        std::string waits;
        for (const char* op = c.ops; *op != '\0'; ++op)
        {
            // Both counts are taken before the operation, so the difference afterwards belongs to
            // this operation alone.
            const size_t eventsBefore = s_FrameEvents.size();
            const int beginsBefore = s_MarkerBegins;
            switch (*op)
            {
            case 'B': client->BeginFrame(); break;
            case 'E': client->EndFrame(); break;
            case 'P': client->PresentFrame(); break;
            case '7': client->PresentFrameWithParam(7); break;
            // An argument of -1 stands for no argument: the device logs a plain PresentFrame, as
            // the "7mB" case expects.
            default: client->PresentFrameWithParam(-1); break;
            }
            // The hook runs during the call itself, so the events of a wait are already in the
            // vector when the call returns.
            const bool waited = s_FrameEvents.size() != eventsBefore;
            waits += waited ? 'W' : '.';
            EXPECT_EQ(s_MarkerBegins - beginsBefore, waited ? 1 : 0) << "the marker opens exactly around a wait";
        }
        EXPECT_EQ(waits, c.waits);
        // Each wait adds a begin and then an end, so even positions must hold begins and odd ones
        // ends.
        for (size_t i = 0; i < s_FrameEvents.size(); ++i)
            EXPECT_EQ(s_FrameEvents[i], i % 2 == 0 ? GfxDeviceClient::kFrameEventPresentWaitBegin
                                                   : GfxDeviceClient::kFrameEventPresentWaitEnd);
        // The worker may still be running the last operations; the log can be compared only once
        // it has finished.
        Finish(*client);
        EXPECT_EQ(FrameLines(*device), c.frames);
        EXPECT_EQ(device->GetCallsOnMainThread(), 0u) << "in mode 2 the worker runs frames and presents";
        DestroyClient(client);
        // The marker count needs no reset here because it is only used as a difference.
        s_FrameEvents.clear();
    }
}

// Reads the recorded bytes of two presents: the first asks for a signal, the second does not
// because one is already pending.
TEST_F(GfxDeviceClientFrames, OnlyAPresentRecordedWhileNonePendsAsksTheWorkerToSignal)
{
    // A display list records in mode 1 too, so the bytes can be read before anything runs them.
    CallLogGfxDevice* device = nullptr;
    GfxDeviceClient* client = MakeClient(GfxThreadingMode::SingleThreaded, 64 * 1024, device);
    ASSERT_TRUE(client->BeginRecording());
    EXPECT_TRUE(client->IsRecordingDisplayList());
    client->PresentFrame();
    client->PresentFrameWithParam(3);
    const ThreadedStreamBuffer& list = *client->GetRecordingContext(1).queue;
    // A separate reader over the same memory leaves the list's own read position alone. It is
    // valid only until EndRecording, which empties the context.
    ThreadedStreamBuffer reader(list.GetReadBuffer(), list.GetDataSize());
    // Nothing is pending at the first present, so it carries signal 1; it is still pending at the
    // second, which carries 0. The arguments are -1 for the plain present and 3 for the other.
    const uint8_t expectedSignals[] = {1, 0};
    const int32_t expectedArguments[] = {-1, 3};
    for (uint32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        // The command id comes before its payload, so it has to be read first for the payload to
        // start at the right byte.
        EXPECT_EQ(GfxReadItem<uint32_t>(reader, 4), static_cast<uint32_t>(GfxCommand::PresentFrame));
        const GfxCmdPresentFrame::Rec present = GfxReadPayload<GfxCmdPresentFrame>(reader).record;
        EXPECT_EQ(present.signal, expectedSignals[i]);
        EXPECT_EQ(present.argument, expectedArguments[i]);
        // The client numbers its presents from 1, whether or not they ask for a signal.
        EXPECT_EQ(present.presentCount, i + 1);
    }
    EXPECT_TRUE(FrameLines(*device).empty()) << "nothing ran while recording";

    // The list is kept, and the recorded work has run once.
    ThreadedDisplayList* kept = nullptr;
    EXPECT_TRUE(client->EndRecording(&kept, nullptr));
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(client->IsRecordingDisplayList());
    EXPECT_FALSE(client->IsSerializing()) << "mode 1 forwards again";
    EXPECT_EQ(FrameLines(*device), (std::vector<std::string>{"PresentFrame", "PresentFrameWithParam 3"}));
    EXPECT_EQ(client->GetRecordingContext(1).queue->GetDataSize(), 0u) << "the context is empty for the next list";
    // The caller holds a reference to a kept list and gives it up here, before the client is
    // destroyed.
    kept->Release();
    DestroyClient(client);
}

// A present that rebuilds the real back buffer (a display rebuilt at its present) reaches the
// client's back-buffer records: on the worker, at the next point the client waits for it (and not
// before); forwarded, at once.
TEST_F(GfxDeviceClientFrames, TheClientsBackBufferFollowsARebuildAtThePresent)
{
    TestWatchdog watchdog("back buffer rebuilds");
    // How the main thread catches up with the worker after the present: not at all, through the
    // next frame's wait, or through a full finish.
    enum class Meet
    {
        None,
        NextFrame,
        Finish,
    };
    struct Case
    {
        const char* name;
        GfxThreadingMode mode;
        Meet meet;
    };
    const Case cases[] = {
        {"threaded, the next frame's present wait", GfxThreadingMode::Threaded, Meet::NextFrame},
        {"threaded, a finish", GfxThreadingMode::Threaded, Meet::Finish},
        {"forwarded", GfxThreadingMode::SingleThreaded, Meet::None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallLogGfxDevice* device = nullptr;
        GfxDeviceClient* client = MakeClient(c.mode, 64 * 1024, device);
        // Mode 0 puts the wait at BeginFrame. In mode 1 the EndFrame could wait instead, and the
        // next frame case would not test what its name says.
        client->SetPresentWaitMode(0);
        // References to the client's own surface objects, kept across the rebuild: the checks
        // below see the new size only if the client changes these objects in place.
        const RenderSurfaceBase& color = *client->GetBackBufferColorSurface().object;
        const RenderSurfaceBase& depth = *client->GetBackBufferDepthSurface().object;
        // A copy, because color itself changes when the rebuild arrives.
        const uint16_t startWidth = color.width;
        device->RebuildBackBufferAtNextPresent(640, 360);
        client->BeginFrame();
        client->EndFrame();
        client->PresentFrame();
        if (c.meet != Meet::None)
        {
            // This must hold even if the worker has already run the present: the new size may not
            // appear in the middle of main-thread work, only at a meeting point.
            EXPECT_EQ(color.width, startWidth) << "taken before the client met the worker";
        }
        // The forwarded case needs neither branch, since its present has already run on this
        // thread.
        if (c.meet == Meet::NextFrame)
            client->BeginFrame();
        else if (c.meet == Meet::Finish)
            client->FinishRendering();
        EXPECT_EQ(color.width, 640);
        EXPECT_EQ(color.height, 360);
        EXPECT_EQ(depth.width, 640);
        EXPECT_EQ(depth.height, 360);
        EXPECT_EQ(color.backBuffer, 1);
        // A later present that rebuilds nothing leaves the sizes.
        client->EndFrame();
        // In the next frame case the EndFrame above closes the frame begun there; in the others no
        // frame is open and it does nothing.
        client->PresentFrame();
        client->FinishRendering();
        EXPECT_EQ(color.width, 640);
        DestroyClient(client);
        s_FrameEvents.clear();
    }
}

// Covers fences without a worker, the number wrap, a fence never handed out, fences during list
// recording, and waits in random order.
TEST_F(GfxDeviceClientFrames, CPUFencesSkipZeroAcrossTheWrapAndNeverBlockOnAFenceNotHandedOut)
{
    TestWatchdog watchdog("CPU fences");
    {
        SCOPED_TRACE("not threaded");
        CallLogGfxDevice* device = nullptr;
        GfxDeviceClient* client = MakeClient(GfxThreadingMode::SingleThreaded, 64 * 1024, device);
        // Without a worker the work has already run when the call returns, so the client hands out
        // 0, the value that means no fence.
        EXPECT_EQ(client->InsertCPUFence(), 0u);
        EXPECT_TRUE(client->IsFenceDone(0));
        client->WaitOnCPUFence(0);
        client->WaitOnCPUFence(12345); // no worker: nothing to wait for
        DestroyClient(client);
    }
    CallLogGfxDevice* device = nullptr;
    GfxDeviceClient* client = MakeClient(GfxThreadingMode::Threaded, 64 * 1024, device);
    EXPECT_TRUE(client->IsFenceDone(0)) << "no fence counts as passed";
    client->WaitOnCPUFence(0);

    // Placed two steps before the wrap: the next fence is 0xFFFFFFFF, and the one after would be
    // 0, which is reserved, so it becomes 1.
    client->SetLastCPUFenceForTests(0xFFFFFFFEu);
    EXPECT_EQ(client->InsertCPUFence(), 0xFFFFFFFFu);
    const uint32_t afterWrap = client->InsertCPUFence();
    EXPECT_EQ(afterWrap, 1u) << "0 is skipped";
    client->WaitOnCPUFence(afterWrap);
    // A plain comparison would call 0xFFFFFFFF newer than 1 and so not yet passed; the test for a
    // passed fence has to allow for the wrap.
    EXPECT_TRUE(client->IsFenceDone(0xFFFFFFFFu)) << "a fence before the wrap stays passed";
    EXPECT_TRUE(client->IsFenceDone(afterWrap));
    // The worker counts fences on its own. If it did not skip 0 the same way, its count would fall
    // behind the client's numbers after a wrap.
    EXPECT_EQ(client->GetWorker().GetPassedFences(), 1u) << "the worker skipped 0 too";

    {
        LogCapture capture;
        // Fence 2 has not been handed out, so the worker would never reach it; the wait must log
        // one message and return instead of blocking.
        client->WaitOnCPUFence(afterWrap + 1);
        const auto entries = capture.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "CPU fence is invalid or very old!");
        EXPECT_EQ(entries[0].file, "Runtime/GfxDevice/threaded/GfxDeviceClient");
    }

    {
        // A fence goes to the command queue even while a display list records: in the list it would
        // pass only when the list runs, and the wait below would never return.
        ASSERT_TRUE(client->BeginRecording());
        const uint32_t inRecording = client->InsertCPUFence();
        client->WaitOnCPUFence(inRecording);
        EXPECT_TRUE(client->IsFenceDone(inRecording));
        ThreadedDisplayList* list = nullptr;
        // The fence went to the other queue and is not part of the list, so it does not stop the
        // list from being kept.
        EXPECT_TRUE(client->EndRecording(&list, nullptr));
        ASSERT_NE(list, nullptr);
        list->Release();
    }

    std::vector<uint32_t> fences;
    for (int i = 0; i < 1000; ++i)
        fences.push_back(client->InsertCPUFence());
    // The fixed seed gives the same order on each run, so a failure can be repeated.
    std::mt19937 random(113);
    std::shuffle(fences.begin(), fences.end(), random);
    for (uint32_t fence : fences)
    {
        // In shuffled order many waits are for fences older than one already waited for. If fence
        // 900 comes first, a later wait for fence 10 must return at once.
        client->WaitOnCPUFence(fence);
        ASSERT_TRUE(client->IsFenceDone(fence)) << fence;
    }
    DestroyClient(client);
}

// Counts the hand-overs each way and the thread of the calls between them.
class OwnershipCountingDevice : public CallLogGfxDevice
{
public:
    // Atomic because the hand-overs happen on both threads: each one is a release on the side
    // giving the device up and an acquire on the side taking it.
    std::atomic<int> acquires{0};
    std::atomic<int> releases{0};
    void AcquireThreadOwnership() override { ++acquires; }
    void ReleaseThreadOwnership() override { ++releases; }
};

GfxDevice* CreateOwnershipCountingDevice(int32_t)
{
    return QUARN_NEW(OwnershipCountingDevice, kMemGfxDevice);
}

// Draws only when told that it runs on the render thread. A call made elsewhere leaves no Clear
// behind, and the counts in the tests would show that.
void ClearOnRenderThread(GfxDevice& device, bool onRenderThread)
{
    if (onRenderThread)
        device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
}

TEST_F(GfxDeviceClientFrames, NestedOwnershipHandsTheDeviceOverOnlyAtTheOutermostPair)
{
    TestWatchdog watchdog("ownership nesting");
    SetGfxThreadingMode(GfxThreadingMode::Threaded);
    // Built by hand because the test needs its own device type behind the client; the client owns
    // that device after StartWithRealDevice.
    GfxDeviceClient* client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, 64u * 1024u);
    auto* device = static_cast<OwnershipCountingDevice*>(CreateOwnershipCountingDevice(0));
    device->Start();
    // Calls made while the device started on this thread must not count in the totals checked
    // below.
    device->ResetThreadCounts();
    client->StartWithRealDevice(device);
    // Start-up: the main thread took and gave back the device once.
    const int acquiresAtStart = device->acquires;
    const int releasesAtStart = device->releases;

    struct Step
    {
        bool acquire;
        int32_t count;
        int handOversToMain;
        int handOversToWorker;
    };
    // Only the first acquire and the last release move the device. The totals are therefore 1, 1,
    // 1 and then 2 hand-overs, while the nesting count goes 1, 2, 1, 0.
    const Step steps[] = {{true, 1, 1, 0}, {true, 2, 1, 0}, {false, 1, 1, 0}, {false, 0, 1, 1}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.count);
        if (step.acquire)
            client->AcquireThreadOwnership();
        else
            client->ReleaseThreadOwnership();
        EXPECT_EQ(client->GetThreadOwnershipCount(), step.count);
        // While the main thread owns the device, calls go directly to it; recording resumes only
        // when the count is back at 0.
        EXPECT_EQ(client->IsSerializing(), step.count == 0);
        // Each hand-over to the main thread is one release on the worker and one acquire here.
        EXPECT_EQ(device->acquires - acquiresAtStart, step.handOversToMain + step.handOversToWorker);
        EXPECT_EQ(device->releases - releasesAtStart, step.handOversToMain + step.handOversToWorker);
        if (step.count == 2)
        {
            // The device is the main thread's: a call goes straight to it here.
            client->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
            EXPECT_EQ(device->GetCallsOnMainThread(), 1u);
            EXPECT_TRUE(IsRealGfxDeviceThread());
        }
    }
    EXPECT_FALSE(IsRealGfxDeviceThread()) << "the worker owns it again";
    // With the device handed back, this is recorded and run by the worker, so it adds to the other
    // thread's count and not to the main thread's.
    client->RunOnRenderThread(&ClearOnRenderThread);
    Finish(*client);
    EXPECT_EQ(device->GetCallsOnMainThread(), 1u);
    EXPECT_EQ(device->GetCallsOnOtherThreads(), 1u) << "afterwards the worker's thread calls it";
    {
        LogCapture capture;
        // The count is already 0. It must stay there and not become -1, or the next acquire would
        // bring it only to 0 and break the pairing.
        client->ReleaseThreadOwnership();
        EXPECT_EQ(capture.GetEntries().size(), 1u) << "a release without its acquire is refused";
        EXPECT_EQ(client->GetThreadOwnershipCount(), 0);
    }
    DestroyClient(client);
}

// Reports itself invalid once; its recovery notes the thread it ran on.
class InvalidOnceDevice : public CallLogGfxDevice
{
public:
    // Atomic because the validity can be asked and changed on different threads.
    std::atomic<bool> invalid{true};
    std::atomic<bool> handledOnMainThread{false};
    ThreadId mainThread = CurrentThread::GetID(); // made on the main thread
    bool IsValid() const override { return !invalid.load(); }
    bool HandleInvalidState() override
    {
        // Both halves matter: it must be the main thread, and that thread must hold the device at
        // this moment, which means the worker has given it up.
        handledOnMainThread = IsRealGfxDeviceThread() && CurrentThread::GetID() == mainThread;
        invalid = false;
        BeginStats(); // a logged line between the frame's end and its new begin
        return true;
    }
};

TEST_F(GfxDeviceClientFrames, AnInvalidDeviceEndsTheOpenFrameIsHandledOnTheMainThreadAndTheFrameBeginsAgain)
{
    TestWatchdog watchdog("invalid device");
    SetGfxThreadingMode(GfxThreadingMode::Threaded);
    GfxDeviceClient* client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, 64u * 1024u);
    auto* device = QUARN_NEW(InvalidOnceDevice, kMemGfxDevice);
    device->Start();
    client->StartWithRealDevice(device);
    // The frame is left open on purpose, so that the recovery has one to end and to begin again.
    client->BeginFrame();
    EXPECT_FALSE(client->IsValid());
    EXPECT_TRUE(client->HandleInvalidState());
    EXPECT_TRUE(device->handledOnMainThread);
    EXPECT_TRUE(client->IsInsideFrame());
    EXPECT_TRUE(client->IsValid());
    // The device is valid now, so its own handler must not run again; a second BeginStats in the
    // lines below would reveal it.
    EXPECT_TRUE(client->HandleInvalidState()) << "a valid device needs nothing";
    Finish(*client);
    std::vector<std::string> lines;
    for (const std::string& line : device->GetLog())
        if (line.rfind("BeginFrame", 0) == 0 || line.rfind("EndFrame", 0) == 0 || line.rfind("BeginStats", 0) == 0)
            lines.push_back(line);
    // The order is the point: the open frame ends before the recovery, and the new one begins
    // after it, each once.
    EXPECT_EQ(lines, (std::vector<std::string>{"BeginFrame", "EndFrame", "BeginStats", "BeginFrame"}));
    DestroyClient(client);
}

// Mixes frames, worker callbacks, fences, ownership changes and presents at different intervals so
// that they meet in many combinations, then checks that nothing was lost or run twice.
TEST_F(GfxDeviceClientFrames, TenThousandFramesOfRecordsPresentsFencesAndHandOversAllComplete)
{
    TestWatchdog watchdog("threaded frames stress", std::chrono::seconds(60));
    // The event vector would otherwise grow with each wait over ten thousand frames, and this test
    // does not look at it.
    GfxDeviceClient::SetFrameEventHook(nullptr);
    CallLogGfxDevice* device = nullptr;
    GfxDeviceClient* client = MakeClient(GfxThreadingMode::Threaded, 64 * 1024, device);
    const int kFrames = 10000;
    uint32_t fence = 0;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        client->BeginFrame();
        client->RunOnRenderThread(&ClearOnRenderThread);
        // Frame 0 already takes a fence, so the waits below have a real one from the start. Frame
        // 5 waits for the fence of frame 3, frame 10 for that of frame 9.
        if (frame % 3 == 0)
            fence = client->InsertCPUFence();
        if (frame % 7 == 0)
        {
            // Taken in the middle of a frame, with the Clear just recorded possibly still waiting
            // in the queue; the acquire has to bring the worker to a stop before the direct call.
            client->AcquireThreadOwnership();
            client->SetViewport(RectInt{0, 0, frame % 64, 8});
            client->ReleaseThreadOwnership();
        }
        if (frame % 5 == 0)
            client->WaitOnCPUFence(fence);
        client->EndFrame();
        client->PresentFrame();
    }
    // The last frame, 9999, is divisible by 3 but not by 5, so its fence has not been waited for
    // until now.
    client->WaitOnCPUFence(fence);
    Finish(*client);
    size_t presents = 0;
    size_t clears = 0;
    for (const std::string& line : device->GetLog())
    {
        // The comparison adds 1 for a match and 0 otherwise. Presents are compared whole because
        // they carry no argument here; clears are matched by prefix because their arguments
        // follow.
        presents += line == "PresentFrame";
        clears += line.rfind("Clear", 0) == 0;
    }
    EXPECT_EQ(presents, static_cast<size_t>(kFrames));
    EXPECT_EQ(clears, static_cast<size_t>(kFrames));
    EXPECT_TRUE(client->IsFenceDone(fence));
    DestroyClient(client);
}
} // namespace GfxDeviceClientFramesTests
