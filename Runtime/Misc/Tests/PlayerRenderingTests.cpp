// The player's rendering step: a lost device skips every frame with the warning and draws nothing,
// the null device ("-nographics") draws nothing and says so once, and a working device renders the
// cameras (the camera's clear).
#include "Runtime/Misc/PlayerRendering.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Deriving from the null device lets these tests run without a graphics context. Only Clear is
// overridden, and the renderer given to the constructor decides whether the player treats the
// device as the null one or as a working one.
class CountingDevice : public GfxDeviceNull
{
public:
    explicit CountingDevice(int32_t renderer) : GfxDeviceNull(renderer) {}
    void Clear(uint32_t, const ColorRGBAf&, float, uint32_t) override { ++clears; }
    int clears = 0;
};

// Counts matching entries, not occurrences: an entry that holds the text twice still adds one.
size_t Count(const LogCapture& log, const char* text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        count += std::strstr(entry.message.c_str(), text) != nullptr ? 1 : 0;
    return count;
}

// The trailing nullptr ends the list, so new component names go before it.
const char* const kComponents[] = {"Transform", "Camera", nullptr};

class PlayerRenderingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Use() replaces both global device pointers, so both are kept here for TearDown to put
        // back.
        m_PreviousDevice = GetUncheckedGfxDevice();
        m_PreviousReal = GetUncheckedRealGfxDevice();
        // The "-nographics" notice is given once until it is reset, so without this an earlier
        // test could use it up.
        ResetPlayerRenderingNotice();
        // HDR and anti-aliasing get fixed answers, so the camera's path does not depend on quality
        // settings left by other tests.
        SetTierHDRSource([] { return false; });
        SetQualityAntiAliasingSource([] { return 1; });
        m_Camera = &CreateActiveGameObjectWithComponents("Camera", kComponents);
        m_Camera->QueryComponent<Camera>()->SetAllowHDR(false);
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Camera);
        SetTierHDRSource(nullptr);
        SetQualityAntiAliasingSource(nullptr);
        SetGfxDevice(m_PreviousDevice);
        SetRealGfxDevice(m_PreviousReal);
        ResetPlayerRenderingNotice();
    }
    void Use(GfxDevice& device)
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }

    GameObject* m_Camera = nullptr;
    GfxDevice* m_PreviousDevice = nullptr;
    GfxDevice* m_PreviousReal = nullptr;
};
} // namespace

TEST_F(PlayerRenderingTest, LostDeviceSkipsEveryFrameWithTheWarningAndDrawsNothing)
{
    CountingDevice device(kGfxRendererOpenGLES3);
    Use(device);
    device.SetLost(true);
    LogCapture log;
    for (int frame = 1; frame <= 3; ++frame)
    {
        PlayerFinishFrameRendering();
        // The warning is repeated per frame: one entry after frame 1, two after frame 2, three
        // after frame 3.
        EXPECT_EQ(Count(log, "Skipped rendering frame because GfxDevice is in invalid state (device lost)"),
                  static_cast<size_t>(frame));
    }
    EXPECT_EQ(device.clears, 0);
    // A skipped frame must not open a frame on the device, while the working one further down
    // leaves it inside a frame.
    EXPECT_FALSE(device.IsInsideFrame());

    device.SetLost(false);
    PlayerFinishFrameRendering();
    EXPECT_EQ(device.clears, 1);
    EXPECT_TRUE(device.IsInsideFrame());
    // The capture is still running, so a total of three entries also shows that the frame after
    // recovery logged nothing.
    EXPECT_EQ(log.GetEntries().size(), 3u);
}

TEST_F(PlayerRenderingTest, CameraWantingMotionVectorsHasItsPreviousMatrixMovedOnEachFrame)
{
    CountingDevice device(kGfxRendererOpenGLES3);
    Use(device);
    Camera& camera = *m_Camera->QueryComponent<Camera>();
    Matrix4x4f current;
    current.SetTranslate(Vector3f(4, 5, 6));
    camera.SetCurrentViewProjectionMatrix(current);
    // The current matrix already holds x = 4, yet without the motion vector flag the previous one
    // stays at x = 0.
    PlayerFinishFrameRendering();
    EXPECT_EQ(camera.GetPreviousViewProjectionMatrix().GetPosition().x, 0.0f) << "no motion vectors wanted";
    camera.SetDepthTextureMode(kCameraDepthTexture | kCameraMotionVectors);
    PlayerFinishFrameRendering();
    EXPECT_EQ(camera.GetPreviousViewProjectionMatrix().GetPosition().x, 4.0f);
}

TEST_F(PlayerRenderingTest, NullDeviceDrawsNothingAndSaysSoOnce)
{
    CountingDevice device(kGfxRendererNull);
    Use(device);
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame)
        PlayerFinishFrameRendering();
    // Three frames run under one capture, so a notice per frame would give 3 here.
    EXPECT_EQ(Count(log, "-nographics"), 1u);
    EXPECT_EQ(device.clears, 0);
}
