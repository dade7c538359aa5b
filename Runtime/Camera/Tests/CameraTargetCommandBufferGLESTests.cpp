// A camera's command buffer after the image effects or after everything that writes the camera
// target (the built-in camera target type) on the OpenGL ES device over the GL stand-in's context
// (Mesa, llvmpipe): with the camera on a render texture, a blit to the camera target lands in that
// texture, read back through the device, in a frame and in a render on demand, with and without an
// HDR intermediate (which the image-effect step has copied out by then).
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <vector>

namespace CameraTargetCommandBufferGLESTests
{
class CameraTargetCommandBufferGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        if (GetRenderBufferManager() == nullptr)
        {
            InitializeRenderBufferManager();
            m_MadeManager = true;
        }
        LoadBuiltin("Internal-Blit.shader");
    }
    void TearDown() override
    {
        if (m_Target != nullptr)
            DestroySingleObject(m_Target);
        m_Target = nullptr;
        if (m_MadeManager)
            CleanupRenderBufferManager();
        ForwardLoopGLESTest::TearDown();
    }
    // The texture's colour at the fraction of its size, through the device, as 0xRRGGBBAA.
    uint32_t TexturePixel(RenderTexture& texture, float fx, float fy)
    {
        RenderTexture* previous = RenderTexture::GetActive();
        RenderTexture::SetActive(&texture);
        std::vector<uint8_t> pixel(4, 0xEE);
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = 1;
        image.height = 1;
        image.rowPitch = 4;
        image.data = pixel.data();
        EXPECT_TRUE(m_GLES->ReadPixels(image, static_cast<int32_t>(texture.GetWidth() * fx),
                                       static_cast<int32_t>(texture.GetHeight() * fy), 1, 1, 0, 0));
        RenderTexture::SetActive(previous);
        return static_cast<uint32_t>(pixel[0]) << 24 | pixel[1] << 16 | pixel[2] << 8 | pixel[3];
    }

    RenderTexture* m_Target = nullptr;
    bool m_MadeManager = false;
};
} // namespace CameraTargetCommandBufferGLESTests
using namespace CameraTargetCommandBufferGLESTests;

TEST_F(CameraTargetCommandBufferGLESTest, ABlitToTheCameraTargetAfterImageEffectsOrEverythingLandsInTheCamerasTexture)
{
    m_Target = Object::Produce<RenderTexture>();
    m_Target->Reset();
    m_Target->SetWidth(64);
    m_Target->SetHeight(32);
    ASSERT_TRUE(m_Target->Create());
    Camera& camera = MakeOrthoCamera("OffScreen");
    camera.SetTargetTexture(m_Target);
    const int32_t green = FastPropertyName::ToID("_CameraTargetGreen");
    RenderTargetIdentifier greenTarget, cameraTarget;
    greenTarget.nameID = green;
    cameraTarget.type = CommandTargetType::kCameraTarget;
    for (const int32_t event : {kCameraEventAfterImageEffects, kCameraEventAfterEverything})
        for (const bool hdr : {false, true})
            for (const bool custom : {false, true})
            {
                SCOPED_TRACE(testing::Message() << GetCameraEventName(event) << (hdr ? " hdr" : " ldr")
                                                << (custom ? " custom render" : " frame"));
                SetTierHDRSource(hdr ? TierHDRSource([] { return true; }) : TierHDRSource([] { return false; }));
                camera.SetAllowHDR(hdr);
                camera.SetBackgroundColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
                RenderingCommandBuffer buffer;
                const float greenColor[4] = {0.0f, 1.0f, 0.0f, 1.0f};
                buffer.AddGetTemporaryRT(green, 16, 16, 0, 0, kRTFormatRGBA8UNorm, 1, false, 0, false);
                buffer.AddSetRenderTarget(greenTarget, 0, 0, 0, 0);
                buffer.AddClearRenderTarget(false, true, greenColor, 1.0f);
                const float unit[2] = {1.0f, 1.0f};
                const float zero[2] = {0.0f, 0.0f};
                buffer.AddBlit(nullptr, &greenTarget, cameraTarget, nullptr, -1, unit, zero, 0, 0);
                camera.AddCommandBuffer(event, &buffer);
                m_Log.Clear();
                if (custom)
                    camera.CustomRender(CameraRenderFlags::kSetViewport, nullptr, 0,
                                        Camera::DefaultPerformRenderFunction::Instance());
                else
                    RenderFrame();
                camera.RemoveAllCommandBuffers();
                for (const CapturedLogEntry& entry : m_Log.GetEntries())
                    ADD_FAILURE() << entry.message;
                EXPECT_TRUE(PixelsWithin(TexturePixel(*m_Target, 0.5f, 0.5f), 0x00FF00FFu))
                    << std::hex << TexturePixel(*m_Target, 0.5f, 0.5f);
            }
    SetTierHDRSource([] { return false; });
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("camera target command buffer", __FILE__, __LINE__));
}
