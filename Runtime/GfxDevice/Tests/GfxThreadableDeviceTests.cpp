// What a real device inherits from the threadable base: the refused main-thread program binding,
// the four additions' defaults, and the default operations the API devices keep (plugin events
// without render hooks, surface proxies, CPU fences).
#include "Runtime/GfxDevice/GfxThreadableDevice.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace GfxThreadableDeviceTestsLocal
{
constexpr const char* kSetShadersMainThreadError =
    "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead";

// A real device that counts the plugin render hooks around what it is asked to do.
class HookCountingDevice : public GfxDeviceNull
{
public:
    // Both hooks add to the same counter and then run the null device's own version, so a call
    // wrapped in the pair would leave 2 and an unwrapped one 0.
    void BeforePluginRender() override
    {
        ++hooks;
        GfxDeviceNull::BeforePluginRender();
    }
    void AfterPluginRender() override
    {
        ++hooks;
        GfxDeviceNull::AfterPluginRender();
    }
    int hooks = 0;
};

// The plugin callback is a plain function that cannot reach the fixture, so it leaves what it
// received in these variables.
int s_LastEvent = -1;
void* s_LastData = nullptr;
int s_Calls = 0;
void RecordPluginEvent(int32_t eventID, void* data)
{
    s_LastEvent = eventID;
    s_LastData = data;
    ++s_Calls;
}

class ThreadableDeviceTest : public testing::Test
{
protected:
    // The recorded values outlive a test, so they are reset each time. Otherwise a test could see
    // the event of the one before it.
    void SetUp() override
    {
        device.Start();
        s_LastEvent = -1;
        s_LastData = nullptr;
        s_Calls = 0;
    }
    // The graphics caps are shared by the whole process and must not carry over into the next
    // test.
    void TearDown() override { GetGraphicsCaps().Reset(); }
    HookCountingDevice device;
};

// Counts the entries that contain the text, not its occurrences, and accepts messages with more
// text around it.
size_t CountEntries(const LogCapture& capture, const char* text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : capture.GetEntries())
        count += std::string(entry.message.c_str()).find(text) != std::string::npos ? 1 : 0;
    return count;
}
} // namespace GfxThreadableDeviceTestsLocal

using namespace GfxThreadableDeviceTestsLocal;

TEST_F(ThreadableDeviceTest, ReportsOncePerCallAndBindsNothingWhenSetShadersMainThreadIsCalled)
{
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    LogCapture capture;
    device.SetShadersMainThread(programs, parameters, nullptr, nullptr);
    EXPECT_EQ(CountEntries(capture, kSetShadersMainThreadError), 1u);
    // The second call must report again, so the error is not limited to once per device or
    // process.
    device.SetShadersMainThread(programs, parameters, nullptr, nullptr);
    EXPECT_EQ(CountEntries(capture, kSetShadersMainThreadError), 2u);
    // The refused call must leave every shader stage without an active program.
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        EXPECT_FALSE(device.HasActiveProgramStage(static_cast<ShaderStage>(stage))) << "stage " << stage;
}

TEST_F(ThreadableDeviceTest, AnswersNullAndDoesNothingWhenTheAdditionsKeepTheirDefaults)
{
    // The calls below go through the base type, the way code that knows only the threadable
    // interface makes them.
    GfxThreadableDevice& threadable = device;
    LogCapture capture;
    GfxBufferDesc desc;
    desc.size = 64;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    // Null selects the client's staging path: the write goes through the command stream.
    EXPECT_EQ(threadable.MapBufferRangeDirect(buffer, 0, 0), nullptr);
    EXPECT_EQ(threadable.MapBufferRangeDirect(buffer, 16, 32), nullptr);
    threadable.UnmapBufferDirect(buffer, 0);
    // Both values are passed, so neither direction of the change may log anything by default.
    threadable.OnRenderThreadChanged(false);
    threadable.OnRenderThreadChanged(true);
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    const uint8_t* values[kShaderStageCount] = {};
    threadable.SetShadersWorker(programs, parameters, values);
    // Doing nothing includes staying silent: unlike the refused program binding, these defaults
    // are legal to call.
    EXPECT_TRUE(capture.GetEntries().empty());
    device.ReleaseBuffer(buffer);
}

TEST_F(ThreadableDeviceTest, CallsThePluginWithoutRenderHooksWhenIssuingEventsWithData)
{
    int blit[8] = {};
    device.IssuePluginCustomBlit(&RecordPluginEvent, blit);
    // The custom blit takes no event ID from its caller; the plugin receives 6 and the data
    // pointer unchanged.
    EXPECT_EQ(s_LastEvent, 6);
    EXPECT_EQ(s_LastData, blit);
    int data = 0;
    // Here the caller's own ID and pointer must arrive as given. The counter then shows one plugin
    // call for each of the two requests.
    device.IssuePluginEventAndData(&RecordPluginEvent, 42, &data, sizeof(data));
    EXPECT_EQ(s_LastEvent, 42);
    EXPECT_EQ(s_LastData, &data);
    EXPECT_EQ(s_Calls, 2);
    EXPECT_EQ(device.hooks, 0) << "events with data run without the plugin render hooks";
}

TEST_F(ThreadableDeviceTest, ReportsAndReturnsWhenAnUnsupportedDefaultIsCalled)
{
    LogCapture capture;
    device.IssuePluginCustomTextureUpdate(&RecordPluginEvent, nullptr);
    EXPECT_EQ(CountEntries(capture, "IssuePluginCustomTextureUpdate is not supported by this GfxDevice"), 1u);
    // The unsupported operation reports its name and returns without calling the plugin function
    // it was given.
    EXPECT_EQ(s_Calls, 0);
}

TEST_F(ThreadableDeviceTest, KeepsTheSurfaceAndNullsTheSlotWhenAProxyIsMadeAndFreed)
{
    RenderSurfaceHandle surface = device.CreateColorRenderSurface(TextureID(3), 4, 4, 1, 1, -1, kTexDim2D, 0);
    ASSERT_TRUE(surface.IsValid());
    // No wrapper object is allocated by default; the slot below receives the surface itself.
    EXPECT_EQ(device.AllocRenderSurfaceWrapper(), nullptr);
    void* slot = nullptr;
    device.InitRenderSurfaceWrapper(&slot, surface.object, 0);
    EXPECT_EQ(slot, surface.object);
    // Freeing clears the caller's slot but must not destroy the surface, since slot and handle
    // refer to the same object. Reading its width afterwards checks that, and the surface is
    // released separately.
    device.FreeRenderSurfaceWrapper(slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(surface.object->width, 4);
    device.ReleaseRenderSurfaceData(surface);
}

TEST_F(ThreadableDeviceTest, IsDoneWithEveryFenceWhenTheDeviceKeepsTheFenceDefaults)
{
    const uint32_t fence = device.InsertCPUFence();
    EXPECT_TRUE(device.IsFenceDone(fence));
    // This must return at once, because no other thread is there to complete the fence.
    device.WaitOnCPUFence(fence);
    // Even a number that was never handed out counts as done, so code that waits for a fence
    // cannot hang on such a device.
    EXPECT_TRUE(device.IsFenceDone(fence + 1));
}
