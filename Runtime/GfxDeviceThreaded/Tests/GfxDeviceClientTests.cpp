// Creating the device for each threading mode through the client factory, a real device that cannot
// be made, the start-up's path through the device layer's client creator, a payload larger than
// half of the 8 MiB command queue, and programs set on the main thread reaching a threadable device.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace GfxDeviceClientTests
{
class GfxDeviceClientCreation : public ThreadedDeviceTest
{
protected:
    void SetUp() override
    {
        ThreadedDeviceTest::SetUp();
        ClearRealGfxDeviceCreators();
    }
    void TearDown() override
    {
        ClearRealGfxDeviceCreators();
        SetGfxDeviceClientCreator(nullptr);
        ThreadedDeviceTest::TearDown();
    }
};

TEST_F(GfxDeviceClientCreation, EachModeMakesTheDeviceItNeedsAndSaysSo)
{
    TestWatchdog watchdog("client creation");
    struct Case
    {
        GfxThreadingMode mode;
        bool client;
        bool thread;
        const char* message; // printed, or null for none
    };
    const Case cases[] = {
        {GfxThreadingMode::Direct, false, false, nullptr},
        {GfxThreadingMode::SingleThreaded, true, false, "GfxDevice: creating device client; threaded=0\n"},
        {GfxThreadingMode::Threaded, true, true, "GfxDevice: creating device client; threaded=1\n"},
        {GfxThreadingMode::LegacyGraphicsJobs, true, true, "GfxDevice: creating device client; threaded=1\n"},
        {GfxThreadingMode::NativeGraphicsJobs, true, true, "GfxDevice: creating device client; threaded=1\n"},
        {GfxThreadingMode::DirectNativeJobs, false, false, nullptr},
    };
    RegisterRealGfxDeviceCreator(kGfxRendererOpenGLES3, &CreateCallLogGfxDevice);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SetGfxThreadingMode(c.mode);
        LogCapture capture;
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES3, 0);
        ASSERT_NE(device, nullptr);
        const std::string printed = capture.GetConsoleText().c_str();
        GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(device);
        EXPECT_EQ(client != nullptr, c.client);
        if (c.message != nullptr)
            EXPECT_EQ(printed, c.message);
        else
            EXPECT_EQ(printed.find("creating device client"), std::string::npos);
        if (client == nullptr)
        {
            EXPECT_EQ(GetUncheckedRealGfxDevice(), device) << "the real device alone";
            EXPECT_TRUE(IsRealGfxDeviceThread());
            DestroyRealGfxDevice();
            continue;
        }
        EXPECT_EQ(client->IsThreaded(), c.thread);
        EXPECT_EQ(client->GetWorker().HasThread(), c.thread);
        EXPECT_EQ(client->GetCurrentQueue() != nullptr, c.thread) << "a command queue only when threaded";
        EXPECT_EQ(GetUncheckedRealGfxDevice(), client->GetRealDevice());
        EXPECT_EQ(client->GetRenderer(), kGfxRendererNull) << "the renderer the real device reports";
        EXPECT_EQ(IsRealGfxDeviceThread(), !c.thread) << "in the threaded modes the worker owns the device";
        if (c.thread)
        {
            EXPECT_EQ(client->GetCurrentQueue()->GetBufferSize(), GfxDeviceClient::kCommandQueueSize);
        }
        QUARN_DELETE(client, kMemGfxDevice);
        EXPECT_EQ(GetUncheckedRealGfxDevice(), nullptr);
    }
}

TEST_F(GfxDeviceClientCreation, ARealDeviceThatCannotBeMadeGivesNullAndNoClient)
{
    // No creator for the renderer.
    for (GfxThreadingMode mode :
         {GfxThreadingMode::Direct, GfxThreadingMode::SingleThreaded, GfxThreadingMode::Threaded})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        SetGfxThreadingMode(mode);
        EXPECT_EQ(CreateClientGfxDevice(kGfxRendererOpenGLES3, 0), nullptr);
        EXPECT_EQ(GetUncheckedRealGfxDevice(), nullptr);
    }
}

TEST_F(GfxDeviceClientCreation, TheDeviceLayerMakesTheClientThroughItsCreator)
{
    TestWatchdog watchdog("device layer");
    RegisterRealGfxDeviceCreator(kGfxRendererOpenGLES3, &CreateCallLogGfxDevice);
    SetGfxDeviceClientCreator(&CreateClientGfxDevice);
    SetGfxThreadingMode(GfxThreadingMode::NativeGraphicsJobs);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3, 0);
    ASSERT_NE(device, nullptr);
    // OpenGL ES has no graphics jobs: the renderer's adjustment gives mode 2, threaded.
    EXPECT_EQ(GetGfxThreadingMode(), GfxThreadingMode::Threaded);
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(device);
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->GetWorker().HasThread());
    SetGfxDevice(device);
    DestroyGfxDevice();
    EXPECT_EQ(GetUncheckedRealGfxDevice(), nullptr);

    // A failure keeps the mode the caller had.
    SetGfxThreadingMode(GfxThreadingMode::SingleThreaded);
    ClearRealGfxDeviceCreators();
    EXPECT_EQ(CreateGfxDeviceWithMode(kGfxRendererOpenGLES3, 0), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), GfxThreadingMode::SingleThreaded);
}

TEST_F(GfxDeviceClientCreation, ABlockLargerThanHalfTheCommandQueueArrivesWholeThroughStreaming)
{
    TestWatchdog watchdog("5 MiB block");
    RegisterRealGfxDeviceCreator(kGfxRendererNull, &CreateCallLogGfxDevice);
    SetGfxThreadingMode(GfxThreadingMode::Threaded);
    GfxDeviceClient* client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererNull, 0));
    ASSERT_NE(client, nullptr);
    std::vector<uint8_t> data(5 * 1024 * 1024);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
    ASSERT_GT(data.size(), static_cast<size_t>(client->GetCurrentQueue()->GetMaxInPlaceSize()));
    client->WriteCommand(GfxCommand::SetComputeBufferData);
    client->WritePayload(GfxCmdComputeBufferData{nullptr, data.size(), 0});
    client->WriteBufferData(data.data(), data.size(), false);
    client->WriteCommand(GfxCommand::FinishRendering);
    client->SubmitCommands();
    client->GetWorker().WaitForSignal();
    const CallLogGfxDevice& device = *static_cast<CallLogGfxDevice*>(client->GetRealDevice());
    char expected[128];
    snprintf(expected, sizeof(expected), "SetComputeBufferData (nil) %zu %llx 0", data.size(),
             static_cast<unsigned long long>(HashBytes(data.data(), data.size())));
    ASSERT_FALSE(device.GetLog().empty());
    EXPECT_EQ(device.GetLog().back(), expected);
    QUARN_DELETE(client, kMemGfxDevice);
}

class GfxDeviceClientShaders : public ThreadedDeviceTest
{
};

// A pass applied on the main thread (a material's, the camera stack's blit) sets its programs through
// the client, whose real device takes programs only through its worker entry, with values prepared
// for it; the device's refusal of the main-thread entry would leave the draw without a program.
TEST_F(GfxDeviceClientShaders, ProgramsSetThroughTheClientReachAThreadableDeviceWithPreparedValuesInEitherMode)
{
    TestWatchdog watchdog("shaders through the client");
    for (GfxThreadingMode mode : {GfxThreadingMode::SingleThreaded, GfxThreadingMode::Threaded})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        LogCapture capture;
        CallLogGfxDevice* device = nullptr;
        GfxDeviceClient* client = MakeClient(mode, GfxDeviceClient::kCommandQueueSize, device);
        GpuProgram program;
        GpuProgramParams params;
        params.AddValueParam("_Scale", 0, 0, 0, 1, -1, -1, nullptr);
        params.Finalize();
        constexpr int32_t vertex = static_cast<int32_t>(ShaderStage::Vertex);
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        programs[vertex] = &program;
        parameters[vertex] = &params;
        client->SetShadersMainThread(programs, parameters, nullptr, nullptr);
        if (client->IsThreaded())
            Finish(*client);
        EXPECT_FALSE(capture.HasEntryContaining("Don't call SetShadersMainThread")) << capture.GetConsoleText().c_str();
        ASSERT_FALSE(device->GetLog().empty());
        // The vertex stage's program with its prepared values (their length is the fourth number).
        const std::string& line = device->GetLog().back();
        EXPECT_EQ(line.rfind("SetShadersWorker [0 ", 0), 0u) << line;
        EXPECT_EQ(line.find(" 0 0]"), std::string::npos) << "no values were prepared: " << line;
        DestroyClient(client);
    }
}
// Whoever keeps objects made through the client (pooled render textures) hears that it goes while its
// real device still runs them, and never holds the gone client after.
TEST_F(ThreadedDeviceTest, ClientRunsItsShutdownCallbacksOnceWhenDestroyed)
{
    TestWatchdog watchdog("client shutdown callbacks");
    for (GfxThreadingMode mode : {GfxThreadingMode::SingleThreaded, GfxThreadingMode::Threaded})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        CallLogGfxDevice* device = nullptr;
        GfxDeviceClient* client = MakeClient(mode, 64 * 1024, device);
        struct Heard
        {
            int calls = 0;
            GfxDevice* device = nullptr;
        } heard;
        client->GetShutdownCallbacks().Register(
            [](void* user, GfxDevice& gone)
            {
                auto& h = *static_cast<Heard*>(user);
                ++h.calls;
                h.device = &gone;
            },
            &heard);
        GfxDevice* const expected = client;
        DestroyClient(client);
        EXPECT_EQ(heard.calls, 1);
        EXPECT_EQ(heard.device, expected);
    }
}

// The client's default vertex buffers and quad index buffers are made on the real device, which at its
// end frees only what it made for itself: the client releases its own before the real device goes, and
// leaves the real device's where its capabilities fix them and the client hands those out.
TEST_F(ThreadedDeviceTest, ClientReleasesTheBuffersItMadeOnTheRealDeviceAndNotTheOnesItAdopted)
{
    TestWatchdog watchdog("client buffers at its end");
    for (GfxThreadingMode mode : {GfxThreadingMode::SingleThreaded, GfxThreadingMode::Threaded})
        for (bool fixed : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << (fixed ? ", fixed" : ", own"));
            LogCapture capture;
            SetGfxThreadingMode(mode);
            GfxDeviceClient* client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, 64 * 1024);
            auto* device = static_cast<CallLogGfxDevice*>(CreateCallLogGfxDevice(kGfxRendererNull));
            std::atomic<size_t> left{0};
            device->buffersLeftAtDestruction = &left;
            GetGraphicsCaps().m_HasFixedDefaultVertexBuffers = fixed;
            client->StartWithRealDevice(device);
            const size_t own = device->GetLiveBufferCount();
            // Larger than any buffer made at the start, so an own one is made now.
            ASSERT_NE(client->GetDefaultVertexBuffer(0, 1000), nullptr);
            ASSERT_NE(client->GetDefaultVertexBuffer(1, 1000), nullptr);
            ASSERT_NE(client->GetQuadIndexBuffer(1000), nullptr);
            EXPECT_GT(device->GetLiveBufferCount(), own);
            DestroyClient(client);
            EXPECT_EQ(left.load(), own);
            EXPECT_FALSE(capture.HasEntryContaining("not one of this device's")) << capture.GetConsoleText().c_str();
        }
}

} // namespace GfxDeviceClientTests
