// A frame on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): a solid-colour
// camera on a render texture renders first and its texture holds its colour before the on-screen
// camera starts; the on-screen camera's colour is in the back buffer; no camera is current after.
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraRenderTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// BackBufferSize is installed as a free function without arguments, so the size it returns has to
// live outside the fixture. SetUp fills it before installing the function.
Vector2f s_BackBufferSize;
Vector2f BackBufferSize()
{
    return s_BackBufferSize;
}

class CameraRenderGLESTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        // The base set-up makes the recording device current first and the GLES device then takes
        // its place, so TearDown has to undo the two in the opposite order.
        CameraRenderTest::SetUp();
        ASSERT_TRUE(m_PlayerDevice.Start());
        m_GLES = m_PlayerDevice.Get();
        dynamic_array<uint8_t> back(kMemTempAlloc);
        int32_t width = 0, height = 0;
        // Read for its dimensions; the pixels are dropped.
        ASSERT_TRUE(m_GLES->ReadBackBufferRGBA8(back, width, height));
        s_BackBufferSize = Vector2f(static_cast<float>(width), static_cast<float>(height));
        m_ScreenSource = SetCameraScreenSizeSource(&BackBufferSize);
    }
    void TearDown() override
    {
        // The texture was created on the GLES device, so it goes while that device is still in
        // place.
        if (m_Texture != nullptr)
            DestroySingleObject(m_Texture);
        m_Texture = nullptr;
        // googletest calls TearDown even when SetUp stopped early. m_GLES is still null then, and
        // neither the screen size source nor the device has been replaced.
        if (m_GLES != nullptr)
        {
            SetCameraScreenSizeSource(m_ScreenSource);
            // The camera fixture puts its own device back, and then the one before it.
            m_PlayerDevice.PutPreviousBack();
        }
        CameraRenderTest::TearDown();
        m_PlayerDevice.Stop();
        m_GLES = nullptr;
    }
    // The texture's colour at its centre, through the device, as 0xRRGGBBAA.
    uint32_t TextureCentre(RenderTexture& texture)
    {
        // The read happens in the middle of a frame, from the on-screen camera's message, so the
        // active texture is put back afterwards and that camera's render keeps the target it had.
        RenderTexture* previous = RenderTexture::GetActive();
        RenderTexture::SetActive(&texture);
        // The filler shows up as 0xEEEEEEEE if the read writes nothing, which matches none of the
        // expected colours.
        std::vector<uint8_t> pixel(4, 0xEE);
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = 1;
        image.height = 1;
        image.rowPitch = 4;
        image.data = pixel.data();
        EXPECT_TRUE(m_GLES->ReadPixels(image, texture.GetWidth() / 2, texture.GetHeight() / 2, 1, 1, 0, 0));
        RenderTexture::SetActive(previous);
        // Red arrives as the bytes FF 00 00 FF and becomes 0xFF0000FF. The first byte is widened
        // to unsigned before the shift, because 0xFF << 24 does not fit a signed int.
        return static_cast<uint32_t>(pixel[0]) << 24 | pixel[1] << 16 | pixel[2] << 8 | pixel[3];
    }
    uint32_t BackBufferCentre()
    {
        dynamic_array<uint8_t> back(kMemTempAlloc);
        int32_t width = 0, height = 0;
        EXPECT_TRUE(m_GLES->ReadBackBufferRGBA8(back, width, height));
        // Rows are tightly packed at four bytes a pixel: in a 64 by 32 buffer the centre is at (16
        // * 64 + 32) * 4 = 4224.
        const uint8_t* p = back.data() + (static_cast<size_t>(height / 2) * width + width / 2) * 4;
        return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    }
    // Without HDR and MSAA the camera needs no intermediate texture. Colour channels of 0 and 1
    // land exactly on 00 and FF, so the tests can compare whole pixels for equality.
    Camera& SolidCamera(const char* name, const ColorRGBAf& color)
    {
        Camera& camera = MakeCamera(name);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(color);
        camera.SetAllowHDR(false);
        camera.SetAllowMSAA(false);
        return camera;
    }

    PlayerGLESDevice m_PlayerDevice;
    GfxDeviceGLES* m_GLES = nullptr;
    RenderTexture* m_Texture = nullptr;
    CameraScreenSizeSource m_ScreenSource = nullptr;
};
} // namespace

TEST_F(CameraRenderGLESTest, OffScreenCameraFillsItsTextureBeforeTheOnScreenCameraFillsTheBackBuffer)
{
    m_Texture = Object::Produce<RenderTexture>();
    m_Texture->Reset();
    m_Texture->SetWidth(64);
    m_Texture->SetHeight(32);
    ASSERT_TRUE(m_Texture->Create());
    // The on-screen camera has the lower depth: the off-screen one still renders first.
    SolidCamera("On", ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f)).SetDepth(-1);
    Camera& offScreen = SolidCamera("Off", ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    offScreen.SetTargetTexture(m_Texture);

    uint32_t textureWhenOnScreenStarted = 0;
    // OnPreCull is the on-screen camera's first message, sent before it clears anything, so red
    // found here can come from the off-screen camera alone.
    OnMessage("On", "OnPreCull", [&](Camera&) {
        Recorded().push_back("texture read");
        textureWhenOnScreenStarted = TextureCentre(*m_Texture);
    });
    EXPECT_EQ(GetRenderManagerPtr()->GetCurrentCamera(), nullptr);
    RenderFrame();

    EXPECT_EQ(Recorded(), (std::vector<std::string>{"Off:OnPreCull", "Off:OnPreRender", "Off:OnPostRender",
                                                    "On:OnPreCull", "texture read", "On:OnPreRender",
                                                    "On:OnPostRender"}));
    EXPECT_EQ(textureWhenOnScreenStarted, 0xFF0000FFu);
    // Read again after the frame: blue here would mean that the on-screen camera had drawn into
    // the texture as well.
    EXPECT_EQ(TextureCentre(*m_Texture), 0xFF0000FFu);
    EXPECT_EQ(BackBufferCentre(), 0x0000FFFFu);
    EXPECT_EQ(GetRenderManagerPtr()->GetCurrentCamera(), nullptr);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("camera frame", __FILE__, __LINE__));
}
