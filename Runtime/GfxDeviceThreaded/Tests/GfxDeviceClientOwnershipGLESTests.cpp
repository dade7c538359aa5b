// The hand-over of a GL device between the worker and the main thread: a clear on the worker, then
// on the main thread while it holds ownership, then on the worker again, each reading back the
// colour it cleared to with no EGL error. EGL lets a context be current on one thread only, so a
// hand-over that missed its release would show here as an EGL error, not as a wrong pixel. Once on a
// small device over a stand-in context, once on the OpenGL ES device.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"
#include "StandIns/GLES/GLESContext.h"
#include "StandIns/GLES/Tests/GLESTestSupport.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <atomic>

namespace GfxDeviceClientOwnershipGLESTests
{
// A device whose API binding is one stand-in context: acquire makes it current on the calling
// thread, release leaves the thread without one; a clear clears a small framebuffer of it and reads a
// pixel back.
class ContextClearDevice : public GfxDeviceNull
{
public:
    ContextClearDevice() : m_Context(GLESContext::Create(3)) {}
    ~ContextClearDevice() override { GLESContext::Release(m_Context); }
    bool HasContext() const { return m_Context != nullptr; }
    void AcquireThreadOwnership() override { GLESContext::SetCurrentContext(m_Context); }
    void ReleaseThreadOwnership() override { GLESContext::SetCurrentContext(nullptr); }
    void Clear(uint32_t, const ColorRGBAf& color, float, uint32_t) override
    {
        pixel = ClearAndReadPixel(color.r, color.g, color.b, color.a);
    }

    uint32_t pixel = 0;

private:
    GLESContext* m_Context;
};

// What the last clear saw, written on the thread that cleared (the client's waits order it).
struct ClearResult
{
    uint32_t pixel = 0;
    EGLint eglError = EGL_SUCCESS;
    bool onWorker = false;
};
ClearResult s_Result;
ColorRGBAf s_Colour;
bool s_ReadThroughDevice = false;
GfxDevice* s_Real = nullptr;
ThreadId s_MainThread = CurrentThread::GetID(); // the tests' thread

// The device clears into a small framebuffer of the current context (the surfaceless display has
// no default one to read back).
uint32_t DeviceClearPixel(GfxDevice& device)
{
    return ReadPixelAfterClear([&] { device.Clear(kGfxClearColor, s_Colour, 1.0f, 0); });
}

void ClearAndRead(GfxDevice& device, bool onRenderThread)
{
    // RunOnRenderThread calls first on the recording thread, with the client: nothing to do there.
    if (&device != s_Real)
        return;
    if (s_ReadThroughDevice)
    {
        device.Clear(kGfxClearColor, s_Colour, 1.0f, 0);
        s_Result.pixel = static_cast<ContextClearDevice&>(device).pixel;
    }
    else
    {
        s_Result.pixel = DeviceClearPixel(device);
    }
    s_Result.eglError = eglGetError();
    s_Result.onWorker = onRenderThread && !CurrentThread::Equals(s_MainThread);
}

// RGBA bytes as glReadPixels writes them into a little-endian word.
constexpr uint32_t Packed(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16 | uint32_t{a} << 24;
}

// The three clears through a started mode-2 client in front of the device.
void ClearOnWorkerMainWorker(GfxDeviceClient& client, GfxDevice& real)
{
    struct Step
    {
        const char* where;
        bool onWorker;
        ColorRGBAf colour;
        uint32_t pixel;
    };
    const Step steps[] = {
        {"worker", true, ColorRGBAf(1, 0, 0, 1), Packed(255, 0, 0, 255)},
        {"main thread holding ownership", false, ColorRGBAf(0, 1, 0, 1), Packed(0, 255, 0, 255)},
        {"worker again", true, ColorRGBAf(0, 0, 1, 1), Packed(0, 0, 255, 255)},
    };
    s_Real = &real;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.where);
        s_Colour = step.colour;
        s_Result = ClearResult();
        if (step.onWorker)
        {
            client.RunOnRenderThread(&ClearAndRead);
            client.FinishRendering();
        }
        else
        {
            client.AcquireThreadOwnership();
            EXPECT_TRUE(IsRealGfxDeviceThread());
            ClearAndRead(real, false);
            client.ReleaseThreadOwnership();
        }
        EXPECT_EQ(s_Result.pixel, step.pixel);
        EXPECT_EQ(s_Result.eglError, EGL_SUCCESS);
        EXPECT_EQ(s_Result.onWorker, step.onWorker);
        EXPECT_EQ(eglGetError(), EGL_SUCCESS) << "the main thread's hand-over";
    }
}

class GfxDeviceClientOwnershipGLES : public ThreadedDeviceTest
{
protected:
    GfxDeviceClient* MakeThreadedClient(GfxDevice* real)
    {
        SetGfxThreadingMode(GfxThreadingMode::Threaded);
        GfxDeviceClient* client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, 64u * 1024u);
        client->StartWithRealDevice(real);
        return client;
    }
};

TEST_F(GfxDeviceClientOwnershipGLES, ATestDeviceOverAStandInContextClearsOnWhicheverThreadOwnsIt)
{
    QUARN_REQUIRE_GLES_CONTEXT();
    s_MainThread = CurrentThread::GetID();
    TestWatchdog watchdog("ownership of a GL context device");
    auto* device = QUARN_NEW(ContextClearDevice, kMemGfxDevice);
    ASSERT_TRUE(device->HasContext());
    device->Start();
    device->AcquireThreadOwnership(); // made on this thread, as a real device is
    s_ReadThroughDevice = true;
    GfxDeviceClient* client = MakeThreadedClient(device);
    EXPECT_EQ(GLESContext::GetCurrentContext(), nullptr) << "the worker took the context";
    ClearOnWorkerMainWorker(*client, *device);
    DestroyClient(client);
}

TEST_F(GfxDeviceClientOwnershipGLES, TheOpenGLESDeviceClearsOnWhicheverThreadOwnsIt)
{
    QUARN_REQUIRE_GLES_CONTEXT();
    s_MainThread = CurrentThread::GetID();
    TestWatchdog watchdog("ownership of the OpenGL ES device");
    PlayerGLESDevice player;
    ASSERT_TRUE(player.Start());
    GfxDevice* device = player.HandOver();
    s_ReadThroughDevice = false;
    GfxDeviceClient* client = MakeThreadedClient(device);
    EXPECT_EQ(GLESContext::GetCurrentContext(), nullptr) << "the worker took the context";
    ClearOnWorkerMainWorker(*client, *device);
    DestroyClient(client);
    player.Stop();
}
} // namespace GfxDeviceClientOwnershipGLESTests
