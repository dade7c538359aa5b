// A native plugin's device-event callback, registered through the plugins' graphics interface,
// hears the OpenGL ES device start (event 0) and go (event 1) with renderer 11 in the same order in
// modes 0, 1 and 2: a client in front of the device, replaying on the calling thread or on its
// worker, changes nothing the plugin sees.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"

#include <gtest/gtest.h>

#include <vector>

namespace PluginDeviceEventsClientGLESTestsLocal
{
std::vector<int32_t> s_Events;
std::vector<int32_t> s_Kinds;
PluginGraphicsInterface* s_Graphics = nullptr;
void Record(int32_t eventType)
{
    s_Events.push_back(eventType);
    s_Kinds.push_back(s_Graphics->GetRendererKind());
}

TEST(PluginDeviceEventsClientGLES, APluginHearsTheDeviceStartAndGoInTheSameOrderInEveryMode)
{
    QUARN_REQUIRE_GLES_CONTEXT();
    TestWatchdog watchdog("plugin device events");
    s_Graphics =
        static_cast<PluginGraphicsInterface*>(GetPluginInterfaceRegistry()->FindInterface(kPluginGraphicsInterfaceGUID));
    ASSERT_NE(s_Graphics, nullptr);
    const GfxThreadingMode saved = GetGfxThreadingMode();
    s_Graphics->AddDeviceEventCallback(&Record);
    for (GfxThreadingMode mode :
         {GfxThreadingMode::Direct, GfxThreadingMode::SingleThreaded, GfxThreadingMode::Threaded})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        s_Events.clear();
        s_Kinds.clear();
        SetGfxThreadingMode(mode);
        PlayerGLESDevice player;
        ASSERT_TRUE(player.Start());
        EXPECT_EQ(s_Events, (std::vector<int32_t>{0}));
        if (mode != GfxThreadingMode::Direct)
        {
            GfxDeviceClient* client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, 256u * 1024u);
            client->StartWithRealDevice(player.HandOver());
            EXPECT_EQ(client->IsThreaded(), mode == GfxThreadingMode::Threaded);
            EXPECT_EQ(s_Events, (std::vector<int32_t>{0})) << "the client's start sends nothing";
            // The client goes, and the real device with it.
            client->StopWorkerThread();
            QUARN_DELETE(client, kMemGfxDevice);
            SetRealGfxDevice(nullptr);
            SetRealGfxDeviceThread(CurrentThread::GetID());
        }
        player.Stop();
        EXPECT_EQ(s_Events, (std::vector<int32_t>{0, 1}));
        EXPECT_EQ(s_Kinds, (std::vector<int32_t>{kGfxRendererOpenGLES3, kGfxRendererOpenGLES3}));
    }
    s_Graphics->RemoveDeviceEventCallback(&Record);
    SetGfxThreadingMode(saved);
    EXPECT_EQ(kGfxRendererOpenGLES3, 11);
}
} // namespace PluginDeviceEventsClientGLESTestsLocal
