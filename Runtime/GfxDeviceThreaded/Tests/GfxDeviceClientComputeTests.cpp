// The client's compute, procedural draws, compute skinning and asynchronous readback: the edges of
// their recording in mode 2 (readback updates before and after the worker published, requests
// overtaken by newer ones, empty constant-buffer calls, an unnamed program, display lists around
// one-shot work), and one sequence of every operation of these families giving, on the recording
// device, the same calls, buffer bytes and readback bytes in modes 0, 1 and 2, in mode 2 without
// taking the device from the worker.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/ComputeProgramResources.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/RecordingComputeShader.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/GfxDeviceThreaded/ClientComputeObjects.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace GfxDeviceClientComputeTests
{
constexpr uint32_t kRing = 64 * 1024;

// One fixture serves many devices in one test: the tests call TearDown and SetUp themselves
// between cases, so both must work repeatedly. In modes 1 and 2 the client owns the real device,
// and m_Real is then only a borrowed view of it.
class GfxDeviceClientCompute : public ThreadedDeviceTest
{
public:
    void SetUp() override
    {
        ThreadedDeviceTest::SetUp();
        // Taken before Make replaces the current device, so that TearDown can put the same one
        // back.
        m_Previous = GetUncheckedGfxDevice();
    }
    void TearDown() override
    {
        // The current device is switched back first, so that it does not point at a destroyed
        // object while the client goes away.
        SetGfxDevice(m_Previous);
        // Exactly one branch deletes the real device. With a client, deleting m_Real as well would
        // free it twice; without one (mode 0), nothing else would free it.
        if (m_Client != nullptr)
            DestroyClient(m_Client); // and the real device with its worker
        else if (m_Real != nullptr)
            QUARN_DELETE(m_Real, kMemGfxDevice);
        // A second TearDown with no Make in between then finds nothing to delete.
        m_Client = nullptr;
        m_Real = nullptr;
        ThreadedDeviceTest::TearDown();
    }

    // Mode 0: the recording device alone; modes 1 and 2: a client in front of it.
    GfxDevice& Make(GfxThreadingMode mode)
    {
        // The client takes no mode as an argument, so this call is the only place where Make
        // passes it on.
        SetGfxThreadingMode(mode);
        m_Real = QUARN_NEW(RecordingGfxDevice, kMemGfxDevice);
        if (mode == GfxThreadingMode::Direct)
        {
            SetGfxDevice(m_Real);
            return *m_Real;
        }
        m_Client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, kRing);
        // The real device belongs to the client from here on; m_Real stays set so that Real() can
        // read its logs.
        m_Client->StartWithRealDevice(m_Real);
        SetGfxDevice(m_Client);
        return *m_Client;
    }
    // Valid only after Make in mode 1 or 2; in mode 0 m_Client stays null.
    GfxDeviceClient& Client() { return *m_Client; }
    RecordingGfxDevice& Real() { return *m_Real; }
    // Everything recorded has run on the real device.
    void Finish()
    {
        // In mode 0 there is no client and in mode 1 no worker, so there is nothing to wait for.
        // The base class function is named in full because this one hides it.
        if (m_Client != nullptr && m_Client->IsThreaded())
            ThreadedDeviceTest::Finish(*m_Client);
    }
    // The bytes the operation records, seen in the display-list context (where nothing runs them).
    size_t RecordedBytes(const std::function<void()>& operation)
    {
        GfxDeviceClient& client = *m_Client;
        // Context 1 is the display-list context. Commands recorded there wait in its own queue, so
        // the worker cannot consume them while they are being measured.
        client.SetCurrentRecordingContext(1);
        ThreadedStreamBuffer& list = *client.GetRecordingContext(1).queue;
        const size_t before = list.GetDataSize();
        operation();
        const size_t recorded = list.GetDataSize() - before;
        // The measured commands are thrown away, never run. An object created inside the operation
        // therefore has no counterpart on the real device, and the caller must free its client
        // half directly.
        list.ResetWriter();
        client.SetCurrentRecordingContext(0);
        return recorded;
    }
    // A readback wrapper and its request made in the display-list context: never run.
    ThreadedAsyncReadbackData* UnrunRequests(int count)
    {
        AsyncReadbackData* data = nullptr;
        RecordedBytes(
            [&]
            {
                data = m_Client->CreateAsyncReadbackData();
                // The requests are numbered by the client: after count calls the newest is number
                // count, while the completed number has not moved, because nothing ran them.
                for (int i = 0; i < count; ++i)
                    m_Client->RequestAsyncReadback(data, AsyncReadbackRequest());
            });
        // The client hands out its own wrapper type behind the base pointer, which is what makes
        // this cast valid.
        return static_cast<ThreadedAsyncReadbackData*>(data);
    }
    // For wrappers whose creation was dropped by RecordedBytes. Those whose creation did run go
    // through DeleteAsyncReadbackData instead.
    static void Free(ThreadedAsyncReadbackData* wrapper) { QUARN_DELETE(wrapper, kMemGfxThread); }

private:
    GfxDevice* m_Previous = nullptr;
    RecordingGfxDevice* m_Real = nullptr;
    GfxDeviceClient* m_Client = nullptr;
};

// Runs each table entry against a new threaded client, then checks that no operation family made
// the worker give up the device.
TEST_F(GfxDeviceClientCompute, TheEdgesOfComputeAndReadbackRecordingHoldInModeTwo)
{
    TestWatchdog watchdog("edges of the compute recording");
    using Fixture = GfxDeviceClientCompute;
    struct Case
    {
        const char* name;
        std::function<void(Fixture&, GfxDeviceClient&)> check;
    };
    const Case cases[] = {
        {"an update of a recorded, unexecuted request without waiting stays at 1 and records another update",
         [](Fixture& t, GfxDeviceClient& client)
         {
             ThreadedAsyncReadbackData* wrapper = t.UnrunRequests(1);
             EXPECT_EQ(wrapper->m_Status, GfxAsyncReadbackData::kStatusPending);
             // The list is dropped after each measurement, so no update ever runs. Each call must
             // therefore find the request still open, record a new command and return without
             // blocking, since the wait argument is false.
             EXPECT_GT(t.RecordedBytes([&] { client.UpdateAsyncReadback(wrapper, false); }), 0u);
             EXPECT_EQ(wrapper->m_Status, GfxAsyncReadbackData::kStatusPending);
             EXPECT_GT(t.RecordedBytes([&] { client.UpdateAsyncReadback(wrapper, false); }), 0u) << "and again";
             Free(wrapper);
         }},
        {"an update after the worker completed the newest request takes its status and records nothing",
         [](Fixture& t, GfxDeviceClient& client)
         {
             // The request is carried out later, on the worker, so this memory has to stay alive
             // until Finish has returned.
             std::vector<uint8_t> destination(8);
             AsyncReadbackData* data = client.CreateAsyncReadbackData();
             data->m_Destination = destination.data();
             data->m_DestinationSize = 8;
             AsyncReadbackRequest request;
             request.size = 8;
             client.RequestAsyncReadback(data, request);
             EXPECT_EQ(data->m_Status, GfxAsyncReadbackData::kStatusPending);
             // After this the worker has run the request itself, but no update of it yet.
             t.Finish();
             // The worker published the request still pending; this update completes it.
             client.UpdateAsyncReadback(data, false);
             EXPECT_EQ(data->m_Status, GfxAsyncReadbackData::kStatusPending) << "not run yet as far as it knows";
             t.Finish();
             // The update recorded above has now run and the worker has published its result. This
             // call copies that result into m_Status, which is why it needs no command; the count
             // of 0 bytes proves it.
             EXPECT_EQ(t.RecordedBytes([&] { client.UpdateAsyncReadback(data, false); }), 0u);
             EXPECT_EQ(data->m_Status, GfxAsyncReadbackData::kStatusDone);
             EXPECT_EQ(t.RecordedBytes([&] { client.UpdateAsyncReadback(data, true); }), 0u) << "no wait either";
             // The wrapper is passed by reference and the caller's pointer is cleared, so it
             // cannot be used again by mistake.
             client.DeleteAsyncReadbackData(data);
             EXPECT_EQ(data, nullptr);
         }},
        {"two requests with only the first completed keep status 1",
         [](Fixture& t, GfxDeviceClient& client)
         {
             // The newest request is number 2. Since neither will run, the test can play the
             // worker and publish completions by hand.
             ThreadedAsyncReadbackData* wrapper = t.UnrunRequests(2);
             wrapper->m_CompletedStatus.store(GfxAsyncReadbackData::kStatusDone);
             // Request 1 is done but 2 is the newest, so the published status belongs to an
             // overtaken request: the update must keep the status pending and record another
             // command.
             wrapper->m_CompletedRequest.store(1);
             EXPECT_GT(t.RecordedBytes([&] { client.UpdateAsyncReadback(wrapper, false); }), 0u);
             EXPECT_EQ(wrapper->m_Status, GfxAsyncReadbackData::kStatusPending);
             // Now the completed number equals the newest, 2 == 2, and the status stored above may
             // be taken without recording.
             wrapper->m_CompletedRequest.store(2);
             EXPECT_EQ(t.RecordedBytes([&] { client.UpdateAsyncReadback(wrapper, false); }), 0u);
             EXPECT_EQ(wrapper->m_Status, GfxAsyncReadbackData::kStatusDone) << "the newest one counts";
             Free(wrapper);
         }},
        {"destroying 0 constant buffers records the command with count 0 and clears nothing",
         [](Fixture& t, GfxDeviceClient& client)
         {
             // The ids are not zero, so clearing them by mistake would show, although the count
             // passed is 0.
             uint64_t ids[2] = {5, 6};
             EXPECT_EQ(t.RecordedBytes([&] { client.DestroyComputeConstantBuffers(0, ids); }), 8u)
                 << "the id and the count";
             EXPECT_EQ(ids[0], 5u);
             EXPECT_EQ(ids[1], 6u);
         }},
        {"uploading 0 constant buffers records nothing",
         [](Fixture& t, GfxDeviceClient& client)
         {
             const uint32_t data = 1;
             // Unlike the destruction of 0 buffers, this leaves no command at all. The handle,
             // size, offset and bind point arrays are null here, so the client must return before
             // reading them, even though 4 bytes of data are supplied.
             EXPECT_EQ(t.RecordedBytes([&] { client.UploadComputeConstants(0, nullptr, 1, 4, &data, nullptr, nullptr,
                                                                            nullptr); }),
                       0u);
         }},
        {"a program without a name records a name length of 0 and no name bytes",
         [](Fixture& t, GfxDeviceClient& client)
         {
             // The array holds five characters with its terminator; the length 4 passed below
             // leaves the terminator out.
             const char code[] = "main";
             ComputeProgram* unnamed = nullptr;
             ComputeProgram* named = nullptr;
             // Both creations use the same code, so the name is the only thing that can make their
             // recorded sizes differ.
             const size_t withoutName =
                 t.RecordedBytes([&] { unnamed = client.CreateComputeProgram(code, 4, nullptr); });
             const size_t withName = t.RecordedBytes([&] { named = client.CreateComputeProgram(code, 4, "abc"); });
             EXPECT_EQ(withName, withoutName + 4) << "\"abc\" and its terminator";
             // Both creations were dropped with their lists, so only the client objects behind the
             // handles exist, and they are deleted directly.
             for (ComputeProgram* program : {unnamed, named})
                 QUARN_DELETE(FromComputeProgramHandle(program), kMemGfxThread);
             // Run by the worker: the real device is asked without a name.
             ComputeProgram* program = client.CreateComputeProgram(code, 4, nullptr);
             t.Finish();
             // The two dropped creations never reached the device, so the last logged line comes
             // from the creation just above.
             EXPECT_EQ(t.Real().computeLog.back(), "CreateComputeProgram 1 (no name) main");
             client.DestroyComputeProgram(program);
             EXPECT_EQ(program, nullptr);
         }},
        {"a null program is set, dispatched, resolved and destroyed as nothing, and nothing is recorded",
         [](Fixture& t, GfxDeviceClient& client)
         {
             // A variable is needed because DestroyComputeProgram takes the pointer by reference
             // in order to clear it.
             ComputeProgram* none = nullptr;
             // The five calls are measured together: a total of 0 bytes means that none of them
             // recorded anything.
             EXPECT_EQ(t.RecordedBytes(
                           [&]
                           {
                               client.SetComputeProgram(nullptr);
                               client.DispatchCompute(nullptr, 1, 1, 1);
                               client.DispatchComputeIndirect(nullptr, MakeComputeBufferID(2), 0);
                               client.ResolveComputeProgramResources(nullptr, nullptr, nullptr, nullptr, false);
                               client.DestroyComputeProgram(none);
                           }),
                       0u);
         }},
        {"a display list around a compute-buffer write or a program's creation is not kept",
         [](Fixture& t, GfxDeviceClient& client)
         {
             const uint32_t value = 9;
             ComputeProgram* program = nullptr;
             // These change a buffer or create an object, so replaying them would not be harmless
             // repetition; a list holding either must run once and not be handed out.
             const std::function<void()> oneShot[] = {
                 [&] { client.SetComputeBufferData(MakeComputeBufferID(3), &value, 4, 0); },
                 [&] { program = client.CreateComputeProgram("main", 4, "p"); }};
             for (const std::function<void()>& operation : oneShot)
             {
                 ASSERT_TRUE(client.BeginRecording());
                 operation();
                 // A made-up value that is not null shows that EndRecording clears the output
                 // itself when it keeps no list.
                 ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
                 EXPECT_FALSE(client.EndRecording(&list, nullptr));
                 EXPECT_EQ(list, nullptr);
             }
             // The counterpart: a list holding only work that can be repeated is returned to the
             // caller, who must release it.
             ASSERT_TRUE(client.BeginRecording());
             client.ClearRandomWriteTargets();
             ThreadedDisplayList* kept = nullptr;
             EXPECT_TRUE(client.EndRecording(&kept, nullptr)) << "work that may repeat is kept";
             if (kept != nullptr)
                 kept->Release();
             t.Finish();
             // Refusing to keep the list must not lose its work: one upload means the write ran,
             // and ran just once.
             ASSERT_EQ(t.Real().computeUploads.size(), 1u) << "the list ran once";
             // The creation inside the refused list ran too, so this program exists on the real
             // device and is destroyed the normal way.
             client.DestroyComputeProgram(program);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Make(GfxThreadingMode::Threaded);
        c.check(*this, Client());
        Finish();
        // Read before TearDown, which destroys the client that holds these counters.
        for (int32_t family = 0; family < kGfxClientFamilyCount; ++family)
            EXPECT_EQ(Client().GetHandOverCount(static_cast<GfxClientFamily>(family)), 0u) << family;
        // The next case needs a new client. The SetUp that follows also keeps the pairs balanced
        // for the TearDown that the test framework calls at the end.
        TearDown();
        SetUp();
    }
}

// Everything one run gives back: the real device's compute calls and uploads, and what was read.
struct ComputeRun
{
    std::vector<std::string> calls;
    std::vector<std::vector<unsigned char>> uploads;
    // Filled by the blocking GetComputeBufferData; readBack below is filled by the asynchronous
    // request.
    std::vector<unsigned char> read;
    std::vector<unsigned char> readBack;
    int32_t readbackStatus = 0;
    bool hadRandomWriteTargets = false;
};

// One of every operation of the families, through the device given.
void RunEveryComputeOperation(GfxDevice& d, ComputeRun& run)
{
    // Sixteen different values, so a wrong offset or length shows up in what is read back later.
    const std::vector<unsigned char> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Written at offset 8, the values 1 to 16 occupy bytes 8 to 23 of buffer 3. Both reads near
    // the end of this function depend on that.
    d.SetComputeBufferData(MakeComputeBufferID(3), bytes.data(), bytes.size(), 8);
    d.SetComputeBufferCounterValue(MakeComputeBufferID(3), 7);
    d.CopyComputeBufferCount(MakeComputeBufferID(3), MakeComputeBufferID(4), 12);
    // The addresses are invented labels. That works only with a device that records pointers and
    // does not follow them; the same goes for the other casts from numbers below.
    d.CopyBuffer(reinterpret_cast<GfxBuffer*>(0x40), reinterpret_cast<GfxBuffer*>(0x80));
    d.SetRandomWriteTargetTexture(1, TextureID(9));
    d.SetRandomWriteTargetBuffer(2, MakeComputeBufferID(5));
    // Asked between setting and clearing, the one moment when targets are bound. The answer must
    // be right in mode 2 even if the worker has not run the two calls yet.
    run.hadRandomWriteTargets = d.HasRandomWriteTargets();
    d.ClearRandomWriteTargets();

    ComputeProgram* program = d.CreateComputeProgram("named code", 10, "Named");
    ComputeProgram* unnamed = d.CreateComputeProgram("plain", 5, nullptr);
    d.ResolveComputeProgramResources(program, reinterpret_cast<ComputeShaderKernel*>(0x100),
                                     reinterpret_cast<ComputeShaderCBList*>(0x200),
                                     reinterpret_cast<ComputeShaderParamList*>(0x300), true);
    // The handles are read again a few lines below with no wait in between, so the client has to
    // fill them in before the call returns.
    uint64_t buffers[2] = {};
    const uint32_t bufferSizes[2] = {16, 32};
    d.CreateComputeConstantBuffers(2, bufferSizes, buffers);
    // The third handle was not created here. Its range, bytes 8 to 11, lies inside the second
    // one's, bytes 4 to 11, so the ranges may overlap; all end within the 12 bytes passed.
    const uint64_t handles[3] = {buffers[0], buffers[1], 0x77};
    const uint32_t sizes[3] = {4, 8, 4};
    const uint32_t offsets[3] = {0, 4, 8};
    const int32_t bindPoints[3] = {0, 1, -1};
    d.UploadComputeConstants(3, handles, 5, 12, bytes.data(), sizes, offsets, bindPoints);

    // The numbers differ from array to array, so two mixed-up arrays would change the log.
    const uint32_t textures[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const uint32_t samplers[2] = {9, 10};
    const uint32_t bufferWords[2][2] = {{11, 12}, {13, 14}};
    const uint32_t bufferCounters[4] = {15, 16, 17, 18};
    const uint32_t targetWords[4][3] = {{21, 22, 23}, {24, 25, 26}, {27, 28, 29}, {0x80000001u, 2, 3}};
    const uint8_t mips[3] = {1, 2, 3};
    const uint32_t targetCounters[6] = {31, 32, 33, 34, 35, 36};
    // The structure holds pointers into the arrays above, not copies, so those arrays must outlive
    // the call that takes it.
    ComputeProgramResources r;
    r.textureCount = 2;
    r.textureIDs = textures[0];
    // Each row carries two arrays of two: the IDs are 1 and 2, the dimensions 3 and 4, and in the
    // next row the units are 5 and 6 and the samplers 7 and 8.
    r.textureDimensions = textures[0] + 2;
    r.textureUnits = textures[1];
    r.textureSamplers = textures[1] + 2;
    r.samplerCount = 1;
    r.samplers = samplers;
    r.samplerBindPoints = samplers + 1;
    r.bufferCount = 2;
    r.bufferIDs = bufferWords[0];
    r.bufferBindings = bufferWords[1];
    // Four values for two buffers, two for each; the targets below likewise have six values for
    // three.
    r.bufferCounters = bufferCounters;
    r.targetCount = 3;
    r.targetBufferIDs = targetWords[0];
    r.targetTextureIDs = targetWords[1];
    r.targetDimensions = targetWords[2];
    r.targetMipLevels = mips;
    r.targetBindCodes = targetWords[3];
    r.targetCounters = targetCounters;
    d.SetComputeResources(r);
    d.SetComputeProgram(program);
    d.DispatchCompute(program, 3, 2, 1);
    d.DispatchComputeIndirect(program, MakeComputeBufferID(6), 16);
    d.ExecuteAsyncComputeCommandBuffer(42);

    d.DrawProceduralNullGeometry(GfxPrimitiveType::Triangles, 36, 2);
    d.DrawProceduralIndirect(GfxPrimitiveType::Lines, MakeComputeBufferID(7), 20);
    d.DrawProceduralIndexed(reinterpret_cast<GfxBuffer*>(0xC0), GfxPrimitiveType::Triangles, 12, 3);
    d.DrawProceduralIndexedIndirect(reinterpret_cast<GfxBuffer*>(0xC0), GfxPrimitiveType::Points,
                                    MakeComputeBufferID(8), 4);

    SkinMeshInfo skin;
    skin.sourceVertices = MakeComputeBufferID(11);
    skin.skin = MakeComputeBufferID(12);
    skin.poses = MakeComputeBufferID(13);
    // Buffer 14 is written by the skinning and is the mesh input of the blend shape below, so the
    // two jobs have to stay in this order.
    skin.output = MakeComputeBufferID(14);
    skin.vertexCount = 100;
    skin.bonesPerVertex = 2;
    skin.channelFlags = kGPUSkinPositions | kGPUSkinNormals;
    d.SkinOnGPU(skin);
    BlendShapeJob shape;
    shape.meshVertices = MakeComputeBufferID(14);
    shape.blendShapeVertices = MakeComputeBufferID(15);
    shape.firstVertex = 4;
    shape.vertexCount = 70;
    shape.channelFlags = kGPUSkinPositions;
    // 0.75 is exact in binary, so no rounding can make the runs differ.
    shape.weight = 0.75f;
    d.ApplyBlendShapesOnGPU(shape);
    // Nothing here deletes the pose data: it is handed over with the update call and must not be
    // touched afterwards.
    GPUSkinPoseData* pose = QUARN_NEW_ARGS(GPUSkinPoseData, kMemGfxDevice, kMemGfxDevice);
    pose->boneCount = 2;
    pose->boneMatrices.resize(2, Matrix4x4f::Identity);
    d.UpdateComputeSkinPoseBuffer(MakeComputeBufferID(13), pose);

    // Filled with zeros, a value not expected in the result, so bytes that were never written
    // would stand out.
    run.read.assign(12, 0);
    // Reads bytes 4 to 15. The first four lie before the write at offset 8, the other eight are
    // the values 1 to 8. The call must return with the bytes in place, in mode 2 as well.
    d.GetComputeBufferData(MakeComputeBufferID(3), run.read.data(), run.read.size(), 4);
    run.readBack.assign(8, 0);
    AsyncReadbackData* readback = d.CreateAsyncReadbackData();
    readback->m_Destination = run.readBack.data();
    readback->m_DestinationSize = static_cast<uint32_t>(run.readBack.size());
    AsyncReadbackRequest request;
    request.buffer = MakeComputeBufferID(3);
    // Offset 10 is two bytes into the data written at 8, so the eight bytes read are the values 3
    // to 10.
    request.offset = 10;
    request.size = 8;
    d.RequestAsyncReadback(readback, request);
    // Waiting makes the status final on return in all modes; without it mode 2 could still report
    // the request as pending.
    d.UpdateAsyncReadback(readback, true);
    // Copied before the deletion below, which clears the pointer.
    run.readbackStatus = readback->m_Status;
    d.DeleteAsyncReadbackData(readback);

    d.DestroyComputeConstantBuffers(2, buffers);
    d.DestroyComputeProgram(program);
    d.DestroyComputeProgram(unnamed);
}

// Runs the same sequence once per mode and compares modes 1 and 2 with mode 0, whose own results
// are also checked against fixed values.
TEST_F(GfxDeviceClientCompute, EveryComputeOperationGivesTheSameCallsAndBytesInModesZeroOneAndTwo)
{
    TestWatchdog watchdog("compute operations in modes 0, 1 and 2");
    std::vector<ComputeRun> runs;
    for (GfxThreadingMode mode : {GfxThreadingMode::Direct, GfxThreadingMode::SingleThreaded, GfxThreadingMode::Threaded})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        ComputeRun run;
        {
            // The inner block ends the shader scope while the device is still alive; TearDown
            // comes only after it.
            RecordingComputeShaderScope shaders;
            GfxDevice& d = Make(mode);
            GetGraphicsCaps().m_MaxRandomWriteTargets = 8;
            RunEveryComputeOperation(d, run);
            // Released before Finish, so that in mode 2 the worker has run these calls too before
            // the log is copied.
            shaders.skinning.ReleaseOn(d);
            shaders.blendShape.ReleaseOn(d);
            Finish();
        }
        // Read only after Finish, when the worker no longer adds to the log, and before TearDown
        // destroys the device.
        run.calls = Real().computeLog;
        for (const RecordingGfxDevice::ComputeUpload& upload : Real().computeUploads)
            run.uploads.push_back(upload.bytes);
        // The check is limited to mode 2: in mode 0 there is no client to ask.
        if (mode == GfxThreadingMode::Threaded)
        {
            for (int32_t family = 0; family < kGfxClientFamilyCount; ++family)
                EXPECT_EQ(Client().GetHandOverCount(static_cast<GfxClientFamily>(family)), 0u) << family;
        }
        runs.push_back(run);
        TearDown();
        SetUp();
    }
    const ComputeRun& direct = runs[0];
    EXPECT_EQ(direct.readbackStatus, GfxAsyncReadbackData::kStatusDone);
    // Comparing the modes with each other would not notice a mistake common to all three, so the
    // first run is held to literal bytes. 0xEE is what the recording device returns for bytes
    // nobody wrote.
    EXPECT_EQ(direct.read, (std::vector<unsigned char>{0xEE, 0xEE, 0xEE, 0xEE, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(direct.readBack, (std::vector<unsigned char>{3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(direct.hadRandomWriteTargets);
    // Keeps the comparison below meaningful, since two empty logs would also be equal.
    ASSERT_GT(direct.calls.size(), 30u);
    for (size_t i = 1; i < runs.size(); ++i)
    {
        SCOPED_TRACE(i);
        ExpectSameLog(direct.calls, runs[i].calls);
        EXPECT_EQ(runs[i].uploads, direct.uploads);
        EXPECT_EQ(runs[i].read, direct.read);
        EXPECT_EQ(runs[i].readBack, direct.readBack);
        EXPECT_EQ(runs[i].readbackStatus, direct.readbackStatus);
        EXPECT_TRUE(runs[i].hadRandomWriteTargets);
    }
}
} // namespace GfxDeviceClientComputeTests
