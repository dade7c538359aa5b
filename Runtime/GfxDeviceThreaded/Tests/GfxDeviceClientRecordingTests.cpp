// The client's recording of render state, programs, buffers and draws at its edges: state objects
// made once per description, the scissor unknown at first, the setters of the current value and the
// stencil reference bits that record nothing, empty sheets, whole-buffer and empty mappings, the
// second wait of a geometry job, a GPU program made while a display list records; and a buffer
// write past its buffer, which the worker refuses. Plugin events: data given with its size copied
// into the queue (padded to 4), data given without by address, the callback on the worker with the
// bytes as recorded; the frame-timing manager on both sides; the client's fences always passed.
// GPU fences: each recorded command holds a reference, dropped on the worker after the real device
// ran it; upload requests with the settings as they were at recording; the client's surface
// wrappers, which record nothing; the real device's default buffers shared where the capabilities
// fix them; the operations the client answers with the device defaults, never taking the device
// from the worker. Registered callbacks (none recorded when there are none), an empty texture name's
// room in the queue, and a display list recorded around a naming, which is not kept.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/AsyncUploadHooks.h"
#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceThreaded/ClientRenderSurface.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace GfxDeviceClientRecordingTests
{
// Ring size handed to each client these tests make, both through the fixture and by hand.
constexpr uint32_t kRing = 64 * 1024;

class GfxDeviceClientRecording : public ThreadedDeviceTest
{
public:
    // The client goes before the base fixture is torn down. Clearing the pointer lets this run
    // twice in a row and makes the next Client() call build a new client; the table-driven test
    // relies on both.
    void TearDown() override
    {
        if (m_Client != nullptr)
            DestroyClient(m_Client);
        m_Client = nullptr;
        ThreadedDeviceTest::TearDown();
    }
    // Makes the client on the first call and returns the same one afterwards, so the mode counts
    // only when no client exists yet. MakeClient also fills m_Device, which is why Device(),
    // Logged(), Buffer() and RecordedBytes() need a Client() call before them.
    GfxDeviceClient& Client(GfxThreadingMode mode)
    {
        if (m_Client == nullptr)
            m_Client = MakeClient(mode, kRing, m_Device);
        return *m_Client;
    }
    CallLogGfxDevice& Device() { return *m_Device; }
    // The bytes the operation records, seen in the display-list context (where nothing runs them).
    size_t RecordedBytes(const std::function<void()>& operation)
    {
        // Takes m_Client as it is, without creating it. The operation still changes the client's
        // own state, such as cached objects, current values and reference counts; only the
        // recorded commands are thrown away.
        GfxDeviceClient& client = *m_Client;
        client.SetCurrentRecordingContext(1);
        ThreadedStreamBuffer& list = *client.GetRecordingContext(1).queue;
        // The result is a difference, so bytes already in the list do not count towards the
        // operation.
        const size_t before = list.GetDataSize();
        operation();
        const size_t recorded = list.GetDataSize() - before;
        // Drops the commands unrun. A reference that one of them carries is therefore not given
        // back by a worker, and the test has to settle it itself. Context 0 must be current again
        // afterwards, or later calls would go on recording into the list.
        list.ResetWriter();
        client.SetCurrentRecordingContext(0);
        return recorded;
    }
    // Matches a whole log line, not a part of it. In threaded mode the worker adds the lines, so
    // call it after Finish or after another call that waits for the worker.
    bool Logged(const std::string& line) const
    {
        const std::vector<std::string>& log = m_Device->GetLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // Creates the buffer through the client under test, so its client record is filled the way the
    // write tests expect.
    GfxBuffer* Buffer(uint32_t size)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = kGfxBufferTargetVertex;
        return m_Client->CreateBuffer(desc);
    }

private:
    GfxDeviceClient* m_Client = nullptr;
    CallLogGfxDevice* m_Device = nullptr;
};

// Runs a table of independent edge cases, each with its own threading mode and a new client. An
// ASSERT inside a case leaves only that case's lambda, so the loop still cleans up and goes on to
// the next one.
TEST_F(GfxDeviceClientRecording, EdgesOfTheRecordedFamiliesHoldInEveryCase)
{
    TestWatchdog watchdog("edges of the recorded families");
    // The name becomes the trace shown with a failure. The check gets the fixture as an argument
    // because a captureless lambda has no other way to reach RecordedBytes, Logged, Buffer and
    // Device.
    struct Case
    {
        const char* name;
        GfxThreadingMode mode;
        std::function<void(GfxDeviceClientRecording&, GfxDeviceClient&)> check;
    };
    const Case cases[] = {
        {"two equal CreateBlendState calls give one object and record one command", GfxThreadingMode::SingleThreaded,
         [](GfxDeviceClientRecording& t, GfxDeviceClient& client)
         {
             BlendStateDesc desc;
             desc.renderTargets[0].srcBlend = 5;
             DeviceBlendState* first = nullptr;
             DeviceBlendState* second = nullptr;
             // One creation takes 16 bytes: the 4-byte id, 4 bytes of padding, then the 8-byte
             // address. Two recorded creations would take 32, so 16 shows that the second call
             // found the first object.
             EXPECT_EQ(t.RecordedBytes(
                           [&]
                           {
                               first = client.CreateBlendState(desc);
                               second = client.CreateBlendState(desc);
                           }),
                       16u)
                 << "one id and one address";
             EXPECT_EQ(first, second);
             // One changed field is enough to make a different description, so the lookup has to
             // compare the whole of it and not just the render targets.
             desc.alphaToMask = true;
             EXPECT_NE(client.CreateBlendState(desc), first) << "another description is another object";
         }},
        {"the scissor is not enabled after construction, while its state is unknown", GfxThreadingMode::SingleThreaded,
         [](GfxDeviceClientRecording&, GfxDeviceClient& client)
         {
             // A client that does not yet know the scissor state must answer false here. The later
             // steps then move it through both known states, and the rectangle is read back from
             // the client itself.
             EXPECT_FALSE(client.IsScissorEnabled());
             client.SetScissorRect(RectInt{1, 2, 3, 4});
             EXPECT_TRUE(client.IsScissorEnabled());
             EXPECT_EQ(client.GetScissorRect(), (RectInt{1, 2, 3, 4}));
             client.DisableScissor();
             EXPECT_FALSE(client.IsScissorEnabled());
         }},
        {"setting the current projection flip or single-pass stereo mode records nothing",
         GfxThreadingMode::SingleThreaded,
         [](GfxDeviceClientRecording& t, GfxDeviceClient& client)
         {
             // False is the value a new client starts with, so this call changes nothing. The
             // stereo line reaches the same situation by passing back the value it has just read.
             EXPECT_EQ(t.RecordedBytes([&] { client.SetInvertProjectionMatrix(false); }), 0u);
             EXPECT_EQ(t.RecordedBytes([&] { client.SetSinglePassStereo(client.GetSinglePassStereo()); }), 0u);
             // RecordedBytes discards the command, but the client has already stored the new
             // value, which is why the getter on the next line returns true.
             EXPECT_GT(t.RecordedBytes([&] { client.SetInvertProjectionMatrix(true); }), 0u) << "a change records";
             EXPECT_TRUE(client.GetInvertProjectionMatrix());
         }},
        {"the stencil reference bits never reach the real device, and a list's call sets them again",
         GfxThreadingMode::SingleThreaded,
         [](GfxDeviceClientRecording& t, GfxDeviceClient& client)
         {
             EXPECT_EQ(t.RecordedBytes([&] { client.SetStencilRefBits(5); }), 0u);
             EXPECT_EQ(client.GetStencilRefBits(), 5u);
             ASSERT_TRUE(client.BeginRecording());
             // Set while the list records, so 6 becomes part of what the list restores when it is
             // called.
             client.SetStencilRefBits(6);
             ThreadedDisplayList* list = nullptr;
             ASSERT_TRUE(client.EndRecording(&list, nullptr));
             // A value different from the list's makes the effect of Call visible: the client goes
             // from 6 to 1 and back to 6. Without this line the check would pass even if Call did
             // nothing.
             client.SetStencilRefBits(1);
             list->Call(nullptr);
             EXPECT_EQ(client.GetStencilRefBits(), 6u);
             EXPECT_EQ(t.Device().GetStencilRefBits(), 0u) << "the real device never had any";
             list->Release();
         }},
        {"an empty sheet is neither sent nor shared: it takes no reference", GfxThreadingMode::SingleThreaded,
         [](GfxDeviceClientRecording& t, GfxDeviceClient& client)
         {
             // A new sheet starts with one reference, held by this test. The count staying at 1
             // after both apply calls shows that neither kept hold of the empty sheet.
             ShaderPropertySheet* empty = QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader);
             EXPECT_EQ(t.RecordedBytes([&] { client.ApplyPropertySheetShared(*empty); }), 0u);
             EXPECT_EQ(t.RecordedBytes([&] { client.ApplyPropertySheet(*empty); }), 0u);
             EXPECT_EQ(empty->GetRefCount(), 1);
             // One property makes the sheet non-empty, so the same shared call now records a
             // command and takes a reference for it.
             empty->SetFloat(3, 0, 1.0f);
             EXPECT_GT(t.RecordedBytes([&] { client.ApplyPropertySheetShared(*empty); }), 0u);
             EXPECT_EQ(empty->GetRefCount(), 2) << "the worker's reference";
             // Two releases for two references: the one taken for the worker, whose command
             // RecordedBytes discarded and nobody will run, and the one from creation.
             empty->Release();
             empty->Release();
         }},
        {"BeginBufferWrite at offset 0 with size 0 maps the whole buffer", GfxThreadingMode::Threaded,
         [](GfxDeviceClientRecording& t, GfxDeviceClient& client)
         {
             GfxBuffer* buffer = t.Buffer(256);
             void* write = client.BeginBufferWrite(buffer, 0, 0);
             ASSERT_NE(write, nullptr);
             // The client resolves size 0 to the real length at once: offset 0 in a 256-byte
             // buffer gives a mapped size of 256, and the worker later sees that number instead of
             // 0.
             EXPECT_EQ(buffer->GetClientRecord().mappedSize, 256u);
             std::memset(write, 0x5A, 256);
             client.EndBufferWrite(buffer, 256);
             Finish(client);
             // The device's log names buffers by number, so the expected line is built from the
             // number it gave this one. Finish has to come first, since the write reaches the
             // device on the worker.
             const int number = t.Device().BufferNumber(buffer);
             EXPECT_TRUE(t.Logged("BeginBufferWrite " + std::to_string(number) + " 0 256"));
         }},
        {"EndBufferWrite of 0 bytes records nothing and frees the staging memory", GfxThreadingMode::SingleThreaded,
         [](GfxDeviceClientRecording& t, GfxDeviceClient& client)
         {
             GfxBuffer* buffer = t.Buffer(64);
             EXPECT_EQ(t.RecordedBytes(
                           [&]
                           {
                               // Maps bytes 16 to 47 of the 64. The zero total covers both calls,
                               // so beginning a write records nothing either; the command belongs
                               // to the end of the write.
                               EXPECT_NE(client.BeginBufferWrite(buffer, 16, 32), nullptr);
                               EXPECT_NE(buffer->GetClientRecord().mappedData, nullptr);
                               client.EndBufferWrite(buffer, 0);
                           }),
                       0u);
             EXPECT_EQ(buffer->GetClientRecord().mappedData, nullptr) << "staging freed, nothing mapped";
         }},
        {"a second WaitGeometryJob on the same slot records nothing", GfxThreadingMode::SingleThreaded,
         [](GfxDeviceClientRecording& t, GfxDeviceClient& client)
         {
             // The first wait takes 8 bytes, a 4-byte id and a 4-byte slot, and sets the caller's
             // fence to kNoGeometryJob. That reset is what makes the second wait a no-op, so the
             // fence has to be passed as a variable that the call can change.
             GeometryJobFence fence = 3;
             EXPECT_EQ(t.RecordedBytes([&] { client.WaitGeometryJob(fence); }), 8u) << "id and slot";
             EXPECT_EQ(fence, kNoGeometryJob);
             EXPECT_EQ(t.RecordedBytes([&] { client.WaitGeometryJob(fence); }), 0u);
         }},
        {"CreateGpuProgram while a display list records reaches the worker at once", GfxThreadingMode::Threaded,
         [](GfxDeviceClientRecording& t, GfxDeviceClient& client)
         {
             ASSERT_TRUE(client.BeginRecording());
             dynamic_array<uint8_t> code(kMemTempAlloc);
             // The size and the program type are what the device logs: type 4 with 24 bytes of
             // code gives "CreateGpuProgram 4 24" below.
             code.resize_initialized(24, 7);
             GpuProgramCreationRecord output;
             // The caller needs the program as a return value, so the creation cannot wait in a
             // list that may be replayed later or not at all. It is also why the log can be read
             // below without a Finish.
             GpuProgram* program = client.CreateGpuProgram(4, code, output);
             ASSERT_NE(program, nullptr);
             EXPECT_EQ(program->m_ProgramType, 4);
             EXPECT_EQ(client.GetRecordingContext(1).queue->GetDataSize(), 0u) << "nothing went into the list";
             const std::vector<std::string>& log = t.Device().GetLog();
             ASSERT_FALSE(log.empty());
             EXPECT_EQ(log.back(), "CreateGpuProgram 4 24");
             EXPECT_FALSE(t.Device().GetLinesOnMainThread().back()) << "made on the worker";
             ThreadedDisplayList* list = nullptr;
             // Either result is accepted, since the list holds no commands. The call is still
             // needed to end the recording, and a list that was kept must be released.
             if (client.EndRecording(&list, nullptr))
                 list->Release();
         }},
        {"a display list recorded while the main thread holds the device leaves the client forwarding",
         GfxThreadingMode::Threaded,
         [](GfxDeviceClientRecording& t, GfxDeviceClient& client)
         {
             // While this thread owns the device the client forwards calls directly. Recording a
             // list switches it to serializing for a time, and EndRecording has to bring back
             // forwarding, not the usual queue.
             client.AcquireThreadOwnership();
             ASSERT_TRUE(client.BeginRecording());
             client.SetViewport(RectInt{9, 8, 7, 6});
             ThreadedDisplayList* list = nullptr;
             ASSERT_TRUE(client.EndRecording(&list, nullptr));
             EXPECT_FALSE(client.IsSerializing()) << "the device is still this thread's";
             // A different rectangle from the recorded one. With the device held here it is
             // forwarded at once, so the last log line is this call and was made on the main
             // thread.
             client.SetViewport(RectInt{1, 1, 1, 1});
             EXPECT_TRUE(t.Device().GetLinesOnMainThread().back()) << "forwarded on this thread";
             client.ReleaseThreadOwnership();
             list->Release();
         }},
        {"a list called while another records makes that one run once and not be kept",
         GfxThreadingMode::SingleThreaded,
         [](GfxDeviceClientRecording&, GfxDeviceClient& client)
         {
             ASSERT_TRUE(client.BeginRecording());
             client.SetViewport(RectInt{9, 8, 7, 6});
             ThreadedDisplayList* inner = nullptr;
             ASSERT_TRUE(client.EndRecording(&inner, nullptr));
             ASSERT_TRUE(client.BeginRecording());
             // Recording the call takes a reference on the inner list, which the command gives
             // back when it runs. That makes the outer stream fit for exactly one run.
             inner->Call(nullptr);
             ThreadedDisplayList* outer = nullptr;
             EXPECT_FALSE(client.EndRecording(&outer, nullptr)) << "its replay would drop the call's reference again";
             // Starts at 1 from creation, goes to 2 when the call is recorded and back to 1 when
             // EndRecording runs the stream once. The client is single-threaded, so no Finish is
             // needed before reading it.
             EXPECT_EQ(inner->GetRefCount(), 1) << "the call's reference went with the one replay";
             inner->Release();
         }},
        {"a shared sheet applied while a list records makes it run once and not be kept",
         GfxThreadingMode::SingleThreaded,
         [](GfxDeviceClientRecording&, GfxDeviceClient& client)
         {
             ShaderPropertySheet* sheet = QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader);
             sheet->SetFloat(3, 0, 1.0f);
             // Follows the same rule as the nested list: the shared apply raises the sheet's count
             // from 1 to 2, the single run drops it to 1, and a kept list would drop it once more
             // at each replay.
             ASSERT_TRUE(client.BeginRecording());
             client.ApplyPropertySheetShared(*sheet);
             ThreadedDisplayList* list = nullptr;
             EXPECT_FALSE(client.EndRecording(&list, nullptr));
             EXPECT_EQ(sheet->GetRefCount(), 1) << "the reference taken once was dropped once";
             sheet->Release();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // SetUp after TearDown leaves the fixture ready for the next case, and after the last case
        // it pairs with the TearDown that the test framework calls itself.
        c.check(*this, Client(c.mode));
        // Each case on a client of its own.
        TearDown();
        SetUp();
    }
}

TEST_F(GfxDeviceClientRecording, ABufferWritePastItsBufferIsRefusedOnTheWorkerAndTheStreamGoesOn)
{
    TestWatchdog watchdog("buffer write past its buffer");
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
    GfxBuffer* buffer = Buffer(64);
    // Offset 60 plus 32 bytes ends at 92, past the 64-byte buffer. The staging memory is still 32
    // bytes long, so filling it below stays within what was handed out.
    void* write = client.BeginBufferWrite(buffer, 60, 32);
    ASSERT_NE(write, nullptr) << "the client stages it: only the worker knows the range is illegal";
    std::memset(write, 1, 32);
    // Capturing starts before EndBufferWrite, which records the write, and is read after Finish,
    // so the worker's message falls inside it.
    LogCapture capture;
    client.EndBufferWrite(buffer, 32);
    // A marker behind the refused write. The worker must step over the write's data even though it
    // does not use it; otherwise it would read this command from the wrong place in the stream.
    client.SetViewport(RectInt{1, 2, 3, 4});
    Finish(client);
    const auto entries = capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Illegal offset/size in BeginBufferWrite()");
    EXPECT_EQ(entries[0].file, "./Runtime/GfxDevice/threaded/GfxDeviceWorker");
    EXPECT_FALSE(Logged("BeginBufferWrite " + std::to_string(Device().BufferNumber(buffer)) + " 60 32"))
        << "the device never saw the write";
    EXPECT_TRUE(Logged("SetViewport 1 2 3 4")) << "the command after it is read in step";
    // Equal counts mean the worker has consumed and given back all that was published, including
    // the refused write's data. A block left unreleased would keep the read count behind.
    const ThreadedStreamBuffer& queue = *client.GetCurrentQueue();
    EXPECT_EQ(queue.GetPublishedReadCount(), queue.GetPublishedWriteCount()) << "its block was released";
    EXPECT_EQ(buffer->GetClientRecord().mappedData, nullptr);
}

// The command queue hands its draws over a block at a time (a worker woken or spinning for every few
// draws takes the recording's core), and the draws of a partial block still reach the device before
// a wait.
TEST_F(GfxDeviceClientRecording, DrawsArePublishedInBlocksAndAllRunWhenTheClientWaits)
{
    TestWatchdog watchdog("draws published in blocks");
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
    GfxBuffer* buffer = Buffer(24 * 32);
    const DrawBuffersRange range{GfxPrimitiveType::Triangles, 0, 36, 0, 0, 24, 1, 0};
    // Publishes and runs what creating the buffer recorded, so that the baseline below starts with
    // nothing pending and the loop measures draws alone.
    Finish(client);
    const ThreadedStreamBuffer& queue = *client.GetCurrentQueue();
    const uint32_t published = queue.GetPublishedWriteCount();
    const uint32_t block = client.GetSubmissionBlockBytes();
    uint32_t blockDraws = 0;
    // Draws until the published count moves. The assertion inside also bounds the loop: if a full
    // block were not published, the unsubmitted bytes would reach the block size and the test
    // would stop there.
    while (queue.GetPublishedWriteCount() == published)
    {
        ASSERT_LT(queue.GetUnsubmittedBytes(), block) << "draw " << blockDraws << " of a block not yet full";
        client.DrawBuffers(nullptr, GfxPrimitiveType::Triangles, &buffer, nullptr, 1, &range, 1, nullptr);
        ++blockDraws;
    }
    // The last draw may overshoot the block, so the step is at least one block and need not be
    // exactly one. Unsigned subtraction keeps the difference right even if the counter wraps.
    EXPECT_GE(queue.GetPublishedWriteCount() - published, block) << "the draw that filled the block published it";
    EXPECT_EQ(queue.GetUnsubmittedBytes(), 0u);
    // More than one draw per block shows that draws are gathered and not published one at a time.
    EXPECT_GT(blockDraws, 1u);
    const uint32_t afterBlock = queue.GetPublishedWriteCount();
    // Three draws are meant to stay below a full block: the published count must not move, and
    // their bytes must show up as unsubmitted.
    for (int i = 0; i < 3; ++i)
        client.DrawBuffers(nullptr, GfxPrimitiveType::Triangles, &buffer, nullptr, 1, &range, 1, nullptr);
    EXPECT_EQ(queue.GetPublishedWriteCount(), afterBlock) << "the draws after the block wait for the next publication";
    EXPECT_GT(queue.GetUnsubmittedBytes(), 0u);
    Finish(client);
    const std::vector<std::string>& log = Device().GetLog();
    const auto draws = std::count_if(log.begin(), log.end(),
                                     [](const std::string& line) { return line.rfind("DrawBuffers ", 0) == 0; });
    // The expected number is the draws of the full block plus the three after it. Those three were
    // unpublished until Finish, so a wait that did not publish first would leave the count three
    // short.
    EXPECT_EQ(draws, static_cast<std::ptrdiff_t>(blockDraws + 3)) << "every draw ran, the unpublished ones too";
}
// What OnEvent saw, one entry per call in both vectors. The worker fills them, so a test clears
// them before issuing an event and reads them after Finish.
std::vector<int32_t> s_EventIDs;
std::vector<std::vector<uint8_t>> s_Data;
size_t s_Expected = 0; // bytes the callback copies
// The callback receives a pointer without a length, so the test says through s_Expected how many
// bytes to keep. Null data gives an empty entry instead of a read through null.
void OnEvent(int32_t eventID, void* data)
{
    s_EventIDs.push_back(eventID);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    s_Data.emplace_back(bytes, bytes + (bytes != nullptr ? s_Expected : 0));
}


TEST_F(GfxDeviceClientRecording, DataWithASizeIsCopiedAndWithoutOneGoesByAddress)
{
    TestWatchdog watchdog("plugin events with data");
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
    uint8_t five[5] = {1, 2, 3, 4, 5};
    // id, callback (8-aligned), event id, size (8-aligned), then the copy or the address.
    const size_t header = RecordedBytes([&] { client.IssuePluginEventAndData(&OnEvent, 1, five, 0); });
    // The copy of 5 bytes is padded to 8, the same room as the 8-byte address recorded when the
    // size is 0. Nine bytes are padded to 12, hence the 4 extra bytes below.
    const size_t copied = RecordedBytes([&] { client.IssuePluginEventAndData(&OnEvent, 1, five, 5); });
    EXPECT_EQ(copied - header, 0u) << "five bytes padded to eight take an address's room";
    uint8_t nine[9] = {};
    EXPECT_EQ(RecordedBytes([&] { client.IssuePluginEventAndData(&OnEvent, 1, nine, 9); }), copied + 4);

    s_EventIDs.clear();
    s_Data.clear();
    // Must be set before the event is issued, because the worker may run the callback at any
    // moment after that. It stays 5 for the by-address event further down.
    s_Expected = 5;
    client.IssuePluginEventAndData(&OnEvent, 7, five, 5);
    // Overwrites the source before waiting. If the queue held the address, the callback could see
    // zeros; the expected 1 to 5 must come from the copy.
    std::memset(five, 0, sizeof(five)); // the queue has its own copy
    Finish(client);
    // A plain event goes to the logging device, which notes it without calling OnEvent. That is
    // why the ids below are just 7, while 8 is looked for in the log.
    client.IssuePluginEvent(&OnEvent, 8);
    Finish(client);
    ASSERT_EQ(s_EventIDs, (std::vector<int32_t>{7}));
    EXPECT_EQ(s_Data[0], (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    const std::vector<std::string>& log = Device().GetLog();
    // Compares only the start of the line and its final " 8"; whatever the device writes between
    // them is left open.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line)
                            { return line.rfind("IssuePluginEvent ", 0) == 0 && line.size() > 2 &&
                                     line.compare(line.size() - 2, 2, " 8") == 0; }))
        << "the plain event reached the real device on the worker";

    uint8_t kept[5] = {9, 9, 9, 9, 9};
    s_Data.clear();
    // Size 0 passes the address itself, so the array has to stay alive and unchanged until Finish
    // returns.
    client.IssuePluginEventAndData(&OnEvent, 3, kept, 0);
    Finish(client);
    ASSERT_EQ(s_Data.size(), 1u);
    EXPECT_EQ(s_Data[0], (std::vector<uint8_t>(5, 9))) << "by address: the caller's bytes";
}

TEST_F(GfxDeviceClientRecording, TheFrameTimingManagerIsTheClientsAndTheRealDevicesAndFencesHavePassed)
{
    TestWatchdog watchdog("frame timing and fences");
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
    // The manager lives on this test's stack, while the client and the device last until TearDown.
    // Setting it back to null and finishing makes the device let go of it before it is destroyed.
    FrameTimingManager manager;
    client.SetFrameTimingManager(&manager);
    Finish(client);
    EXPECT_EQ(client.GetFrameTimingManager(), &manager);
    EXPECT_EQ(Device().GetFrameTimingManager(), &manager);
    // No fence with this number was inserted in this test; the client answers true all the same.
    EXPECT_TRUE(client.HasGPUFencePassed(12345));
    client.SetFrameTimingManager(nullptr);
    Finish(client);
    EXPECT_EQ(Device().GetFrameTimingManager(), nullptr);
}

// The fence seam as the graphics library fills it, counted: the references held, and what the real
// device had last run when the worker dropped one.
std::atomic<int32_t> s_FenceReferences{0};
// These two vectors get one entry per released reference, in release order: the device's last
// logged call at that moment, and whether the release ran off the main thread.
std::vector<std::string> s_LastCallAtRelease;
std::vector<bool> s_ReleasedOffMainThread;
ThreadId s_MainThread;
// Counts references for all fences together and ignores which fence is meant, so the tests can
// check totals without a real fence object.
void AddFenceReference(GPUFence*)
{
    s_FenceReferences.fetch_add(1);
}
// The cast requires that the device passed in is the logging one. Reading its last line at the
// moment of release is what proves the order: the fence's own command must already be there.
void ReleaseFenceReference(GPUFence*, GfxDevice& device)
{
    const std::vector<std::string>& log = static_cast<CallLogGfxDevice&>(device).GetLog();
    s_LastCallAtRelease.push_back(log.empty() ? std::string() : log.back());
    s_ReleasedOffMainThread.push_back(!CurrentThread::Equals(s_MainThread));
    s_FenceReferences.fetch_sub(1);
}

// Builds the expected log line around a fence address known only at run time. It formats one
// number, so any other, such as the 3 in "InsertGPUFence %p 3 %u", is written into the format by
// the caller.
std::string Line(const char* format, const void* address, uint32_t value)
{
    char text[96];
    std::snprintf(text, sizeof(text), format, address, value);
    return text;
}

TEST_F(GfxDeviceClientRecording, AFenceCommandHoldsAReferenceUntilTheWorkerRanIt)
{
    TestWatchdog watchdog("GPU fences");
    GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
    // The hooks are shared state outside the client, so they are set before the client records
    // anything and put back to null at the end of the test.
    hooks.addGPUFenceReference = &AddFenceReference;
    hooks.releaseGPUFenceReference = &ReleaseFenceReference;
    // Taken on the test's own thread, before any release, because ReleaseFenceReference compares
    // against it.
    s_MainThread = CurrentThread::GetID();
    s_FenceReferences = 0;
    s_LastCallAtRelease.clear();
    s_ReleasedOffMainThread.clear();
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
    // Stands for a fence by its address alone: the hooks above do not look inside it, and the
    // expected log lines print just the pointer.
    alignas(16) uint8_t fenceMemory[64] = {};
    GPUFence* fence = reinterpret_cast<GPUFence*>(fenceMemory);

    // Recorded where nothing runs them: each command took its reference.
    RecordedBytes([&] { client.InsertGPUFence(fence, 3, 4); });
    RecordedBytes([&] { client.WaitOnGPUFence(fence, 2); });
    EXPECT_EQ(s_FenceReferences.load(), 2);
    // The two commands counted above were discarded unrun, so their references are not released.
    // Starting again from 0 makes the next balance cover just the commands that do run: two taken,
    // two dropped.
    s_FenceReferences = 0;

    client.InsertGPUFence(fence, 3, 4);
    client.WaitOnGPUFence(fence, 2);
    Finish(client);
    EXPECT_EQ(s_FenceReferences.load(), 0);
    EXPECT_EQ(s_LastCallAtRelease, (std::vector<std::string>{Line("InsertGPUFence %p 3 %u", fence, 4),
                                                               Line("WaitOnGPUFence %p %u", fence, 2)}))
        << "each reference is dropped after the real device ran its command";
    EXPECT_EQ(s_ReleasedOffMainThread, (std::vector<bool>{true, true}));

    // A list around a fence command runs once and is not kept: its one reference is dropped once.
    ASSERT_TRUE(client.BeginRecording());
    client.InsertGPUFence(fence, 5, 6);
    ThreadedDisplayList* list = nullptr;
    // The stream with the fence runs once instead of being kept, since each further replay would
    // drop a reference that was taken once. The log check below confirms that this single run
    // reached the device.
    EXPECT_FALSE(client.EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    Finish(client);
    EXPECT_EQ(s_FenceReferences.load(), 0);
    EXPECT_EQ(s_LastCallAtRelease.back(), Line("InsertGPUFence %p 5 %u", fence, 6));
    hooks.addGPUFenceReference = nullptr;
    hooks.releaseGPUFenceReference = nullptr;
}

TEST_F(GfxDeviceClientRecording, UploadRequestsCarryTheSettingsAsTheyWereWhenRecorded)
{
    TestWatchdog watchdog("asynchronous uploads");
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
    AsyncUploadSettings settings;
    settings.bufferSizeMegabytes = 32;
    settings.persistentBuffer = false;
    client.ProcessAsyncUploads(5, settings);
    // Changes the same object after the first request was recorded. The first line must still say
    // 32 and 0, the second 1 and 1; a request holding the object's address could show the new
    // values in both.
    settings.bufferSizeMegabytes = 1;
    settings.persistentBuffer = true;
    // No command (a finished request): the upload system has nothing to wait for. The wait returns
    // once the worker ran it, after the update recorded before it.
    client.WaitForAsyncUpload(0, 0x100000009ull, settings);
    EXPECT_TRUE(Logged("ProcessAsyncUploads 5 32 0")) << "the settings as they were when recorded";
    // The 64-bit argument must survive the queue whole: 0x100000009 is 4294967296 + 9 =
    // 4294967305, whereas a value cut to 32 bits would be logged as 9.
    EXPECT_TRUE(Logged("WaitForAsyncUpload 0 4294967305 1 1"));
    EXPECT_EQ(client.GetHandOverCount(GfxClientFamily::Other), 0u) << "recorded, not forwarded";
}

TEST_F(GfxDeviceClientRecording, SurfaceWrappersAreTheClientsOwnAndRecordNothing)
{
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
    void* wrapper = nullptr;
    EXPECT_EQ(RecordedBytes([&] { wrapper = client.AllocRenderSurfaceWrapper(); }), 0u);
    ASSERT_NE(wrapper, nullptr);
    ClientRenderSurface fresh;
    // The comparison below is bytewise and includes padding, so the whole object is zeroed before
    // its few non-zero fields are set.
    std::memset(static_cast<void*>(&fresh), 0, sizeof(fresh));
    fresh.samples = 1;
    fresh.mipCount = 1;
    fresh.dim = kTexDim2D;
    fresh.pending = 1;
    EXPECT_EQ(std::memcmp(wrapper, &fresh, sizeof(fresh)), 0) << "every other field zero";

    RenderSurfaceBase real;
    std::memset(static_cast<void*>(&real), 0, sizeof(real));
    real.textureID = TextureID(41);
    real.width = real.scaledWidth = 320;
    real.height = real.scaledHeight = 200;
    real.samples = 4;
    real.flags = kSurfaceDynamicallyScalable;
    real.colorSurface = 1;
    // A value other than Unknown, so that the check after the fill shows that
    // InitRenderSurfaceWrapper resets the state and does not leave it alone.
    static_cast<ClientRenderSurface*>(wrapper)->contentsState = SurfaceContentsState::Drawn;
    EXPECT_EQ(RecordedBytes([&] { client.InitRenderSurfaceWrapper(&wrapper, &real, 6); }), 0u);
    const ClientRenderSurface& filled = *static_cast<ClientRenderSurface*>(wrapper);
    // Compares just the leading base part, so the common description has to sit at the start of
    // the wrapper. The fields behind it are the client's own and are checked one by one.
    EXPECT_EQ(std::memcmp(&filled, &real, sizeof(RenderSurfaceBase)), 0) << "the common description copied";
    EXPECT_EQ(filled.realSurface, &real);
    EXPECT_EQ(filled.reserved, 6u);
    EXPECT_EQ(filled.contentsState, SurfaceContentsState::Unknown);
    EXPECT_EQ(RealSurfaceOf(&filled), &real);

    EXPECT_EQ(RecordedBytes([&] { client.FreeRenderSurfaceWrapper(wrapper); }), 0u);
    // The wrapper is passed by reference, and the call clears the caller's pointer as it frees the
    // memory.
    EXPECT_EQ(wrapper, nullptr);
}

// Builds its client by hand instead of through Client(), because the capability has to be set
// before StartWithRealDevice attaches the device. The fixture's m_Client and m_Device therefore
// stay null here, and the test destroys the client itself.
TEST_F(GfxDeviceClientRecording, FixedDefaultBuffersAreTheRealDevicesOwnFromAttachment)
{
    TestWatchdog watchdog("shared default buffers");
    SetGfxThreadingMode(GfxThreadingMode::Threaded);
    GfxDeviceClient* client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, kRing);
    GfxDevice* real = CreateCallLogGfxDevice(kGfxRendererNull);
    // Fetched straight from the real device before attachment, so the pointers compared later do
    // not come through the client.
    GfxBuffer* realBuffers[2] = {real->GetDefaultVertexBuffer(0, 0), real->GetDefaultVertexBuffer(1, 0)};
    ASSERT_NE(realBuffers[0], nullptr);
    ASSERT_NE(realBuffers[1], nullptr);
    GetGraphicsCaps().m_HasFixedDefaultVertexBuffers = true;
    client->StartWithRealDevice(real);
    // Whatever count is asked for, the real device's buffers as they are.
    EXPECT_EQ(client->GetDefaultVertexBuffer(0, 100000), realBuffers[0]);
    EXPECT_EQ(client->GetDefaultVertexBuffer(1, 3), realBuffers[1]);
    // Kinds 0 and 1 have a shared buffer; the next index gives null and not a buffer made on
    // demand.
    EXPECT_EQ(client->GetDefaultVertexBuffer(2, 3), nullptr);
    DestroyClient(client);
}

TEST_F(GfxDeviceClientRecording, TheDefaultsTheClientKeepsAnswerWithoutTakingTheDeviceFromTheWorker)
{
    TestWatchdog watchdog("client defaults");
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
    // The baseline count of logged calls. The check at the end compares against it after a Finish,
    // so a command that was merely recorded would have reached the log by then as well.
    const size_t logged = Device().GetLog().size();
    bool idInUse = true;
    bool supported = true;
    EXPECT_FALSE(client.SupportsThreadedTextureCreation(TextureID(3), kTexDim2D, 4, 4, 8, &idInUse, &supported));
    EXPECT_EQ(client.CreateTextureCreationDesc(TextureID(3), kTexDim2D, nullptr, 4, 4, 8), nullptr);
    // Any non-null pointer will do here: it is not dereferenced, and it makes visible that the
    // failing call writes null to its output.
    PreparedTexture* prepared = reinterpret_cast<PreparedTexture*>(&idInUse);
    EXPECT_FALSE(client.CreateTextureFromDesc(nullptr, &prepared));
    EXPECT_EQ(prepared, nullptr);
    EXPECT_EQ(client.ReservedOperation3(), 0);
    EXPECT_EQ(client.ReservedOperation7(), 0);
    EXPECT_EQ(client.ReservedQuery2(), 0);
    client.ReservedOperation1();
    client.ReservedOperation2();
    client.ReservedOperation4();
    client.ReservedOperation5();
    client.ReservedOperation6();
    client.DestroyTextureCreationDesc(nullptr);
    client.DestroyPreparedTexture(prepared);
    client.IntegratePreparedTexture(nullptr);
    client.ReleaseGPUFence(5);
    client.SetActiveTier(2);
    EXPECT_EQ(GetGraphicsCaps().m_ActiveTier, 2) << "stored in the capabilities";
    EXPECT_EQ(client.GetDeviceLevel(), Device().GetDeviceLevel());
    // The hand-over count catches calls that took the device over from the worker, while the log
    // size below catches calls that were queued for it.
    EXPECT_EQ(client.GetHandOverCount(GfxClientFamily::Other), 0u);
    Finish(client);
    EXPECT_EQ(Device().GetLog().size(), logged) << "nothing reached the real device";
}

// Both threads add to this: the calling thread during the flush, the worker when it reaches the
// recorded command. The test reads it after Finish.
std::vector<std::string> s_CallbackRuns;
void FirstCallback(GfxDevice&, bool onRenderThread)
{
    s_CallbackRuns.push_back(onRenderThread ? "first on the worker" : "first here");
}
void SecondCallback(GfxDevice&, bool onRenderThread)
{
    s_CallbackRuns.push_back(onRenderThread ? "second on the worker" : "second here");
}

TEST_F(GfxDeviceClientRecording, CallbacksNamesAndAListAroundANamingAtTheirEdges)
{
    TestWatchdog watchdog("callbacks and names");
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
    EXPECT_EQ(RecordedBytes([&] { client.FlushPendingCallbacks(); }), 0u) << "no callbacks: nothing recorded";

    s_CallbackRuns.clear();
    client.AddPendingCallback(&FirstCallback);
    client.AddPendingCallback(&SecondCallback);
    // Each callback runs twice: here during the flush, then on the worker. The expected order
    // shows that both have run here before the worker starts on the first, and that both sides
    // keep the order of registration.
    client.FlushPendingCallbacks();
    Finish(client);
    EXPECT_EQ(s_CallbackRuns, (std::vector<std::string>{"first here", "second here", "first on the worker",
                                                        "second on the worker"}));

    // The id, the 8-byte texture and length, then the name with its terminator padded to 4.
    const size_t empty = RecordedBytes([&] { client.SetTextureName(TextureID(5), ""); });
    EXPECT_EQ(empty, 4u + 8u + 4u) << "an empty name takes length 1 in 4 bytes";
    // "abc" with its terminator is exactly 4 bytes, the same room as the empty name: 16 in total.
    // "abcd" needs 5, padded to 8, which gives 20.
    EXPECT_EQ(RecordedBytes([&] { client.SetTextureName(TextureID(5), "abc"); }), empty);
    EXPECT_EQ(RecordedBytes([&] { client.SetTextureName(TextureID(5), "abcd"); }), empty + 4);

    ASSERT_TRUE(client.BeginRecording());
    client.SetTextureName(TextureID(6), "named once");
    ThreadedDisplayList* list = nullptr;
    EXPECT_FALSE(client.EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr) << "a list around a naming is not kept";
    Finish(client);
    // The list was refused, yet its command was not lost: EndRecording passed the stream on for
    // one run, and after Finish the device has logged the name.
    EXPECT_TRUE(Logged("SetTextureName 6 named once")) << "the naming ran once";
}
} // namespace GfxDeviceClientRecordingTests
