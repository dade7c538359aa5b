// A native plugin's device-event callback, registered through the plugins' graphics interface,
// hears the OpenGL ES device start (event 0, renderer 11) and go (event 1), in that order.
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace PluginDeviceEventsGLESTestsLocal
{
// Filled by Record, which receives nothing but the event type and so needs file-scope state. Both
// lists gain one entry per call, so equal positions describe the same event.
std::vector<int32_t> s_Events;
std::vector<int32_t> s_Kinds;
PluginGraphicsInterface* s_Graphics = nullptr;
void Record(int32_t eventType)
{
    s_Events.push_back(eventType);
    // Asked during the callback itself, so the second entry shows that the renderer kind can still
    // be read while the device goes.
    s_Kinds.push_back(s_Graphics->GetRendererKind());
}

TEST(PluginDeviceEventsGLES, APluginHearsTheDeviceStartWithItsRendererKindAndThenGo)
{
    QUARN_REQUIRE_GLES_CONTEXT();
    s_Graphics =
        static_cast<PluginGraphicsInterface*>(GetPluginInterfaceRegistry()->FindInterface(kPluginGraphicsInterfaceGUID));
    ASSERT_NE(s_Graphics, nullptr);
    s_Events.clear();
    s_Kinds.clear();
    s_Graphics->AddDeviceEventCallback(&Record);
    ASSERT_TRUE(ChooseGLES3AsThePlayerDoes());
    GfxDevice* device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3);
    ASSERT_NE(device, nullptr);
    // Compared before the delete, so the start event has to arrive during creation.
    EXPECT_EQ(s_Events, (std::vector<int32_t>{0}));
    QUARN_DELETE(device, kMemGfxDevice);
    ForgetGLES3Choice();
    // Removed after the delete; any earlier and event 1 would go unrecorded.
    s_Graphics->RemoveDeviceEventCallback(&Record);
    EXPECT_EQ(s_Events, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(s_Kinds, (std::vector<int32_t>{kGfxRendererOpenGLES3, kGfxRendererOpenGLES3}));
    EXPECT_EQ(kGfxRendererOpenGLES3, 11);
}
} // namespace PluginDeviceEventsGLESTestsLocal
