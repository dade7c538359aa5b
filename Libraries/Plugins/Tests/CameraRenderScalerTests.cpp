// The camera render scaler over the null device: the presets and setters with SetFilter's clamps, the
// hidden output camera it makes, the scaled texture of truncated size kept from frame to frame, the
// material each mode draws through (scale 1 never filters), the viewport saved and restored around the
// source camera's render, and the fall-back to native resolution when the texture cannot be resized.
#include "Libraries/Plugins/Rendering/CameraRenderScaler.h"
#include "Libraries/Plugins/Rendering/ScaledCameraBlit.h"
#include "Libraries/Plugins/Tests/RenderScalingFixture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <string>

namespace PluginsTests
{
using OstrevanPlugins::CameraRenderScaler;
using OstrevanPlugins::ScaledCameraBlit;
using QuarnEngine::Rect;
using ScriptRuntime::Ref;

// Gives each test a game camera with a scaler on it that has already been through one full frame,
// so the target texture, output camera and blit materials exist before the test changes a setting.
class CameraRenderScalerTest : public RenderScalingFixture
{
protected:
    void SetUp() override
    {
        RenderScalingFixture::SetUp();
        m_Owner = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("game camera"));
        m_Camera = m_Owner->AddComponent<QuarnEngine::Camera>();
        m_Scaler = m_Owner->AddComponent<CameraRenderScaler>();
        // The output copy starts before its first image step.
        RenderFrame();
        // Material 4 is the plain copy that the tests at scale 1 compare against; if it were
        // missing, those comparisons would mean little.
        EXPECT_TRUE(m_Scaler->Blit()->MaterialNumber(4));
    }
    void TearDown() override
    {
        // The owner goes first, with its camera and scaler, while what the base fixture set up is
        // still there.
        QuarnEngine::Object::DestroyImmediate(m_Owner);
        RenderScalingFixture::TearDown();
    }
    // One frame as the player runs it: the late update, then the cameras, off-screen ones first.
    void RenderFrame()
    {
        m_Scaler->LateUpdate();
        GetRenderManagerPtr()->RenderOffscreenCameras();
        GetRenderManagerPtr()->RenderCameras(0);
    }
    // Read from the camera at each call, since the scaler may replace the texture, and clears it
    // when disabled.
    Ref<QuarnEngine::RenderTexture> Target() { return m_Camera->get_targetTexture(); }

    Ref<QuarnEngine::GameObject> m_Owner;
    Ref<QuarnEngine::Camera> m_Camera;
    Ref<CameraRenderScaler> m_Scaler;
};

// Checks the stored fields only; nothing is rendered here.
TEST_F(CameraRenderScalerTest, ModesAndSettersStoreTheirValuesAndSetFilterClamps)
{
    struct Case
    {
        const char* call;
        void (*apply)(CameraRenderScaler&);
        int32_t scaleSource;
        float renderScale;
        bool useShader;
        int32_t filterType;
        float sharpness;
        float sampleDistance;
    };
    // The last six columns are the fields expected after the call. Mode 0 after mode 3 returns to
    // scale 1 with the shader off but keeps mode 3's filter values. The clamp rows fix the ranges:
    // sharpness 2.0 becomes 1.0 and -1.0 becomes 0.0, while sample distance 0.1 becomes 0.5 and
    // 3.0 becomes 1.5. Percentages are divided by 100, so 137 gives 1.37.
    const Case cases[] = {
        {"mode 1", [](CameraRenderScaler& s) { s.SetQualityMode(1); }, 0, 0.5f, true, 0, 0.0f, 0.0f},
        {"mode 2", [](CameraRenderScaler& s) { s.SetQualityMode(2); }, 0, 1.5f, true, 1, 0.8f, 0.5f},
        {"mode 3", [](CameraRenderScaler& s) { s.SetQualityMode(3); }, 0, 2.0f, true, 2, 0.725f, 0.95f},
        {"mode 0 after 3",
         [](CameraRenderScaler& s)
         {
             s.SetQualityMode(3);
             s.SetQualityMode(0);
         },
         0, 1.0f, false, 2, 0.725f, 0.95f},
        {"mode 9 keeps the rest", [](CameraRenderScaler& s) { s.SetQualityMode(9); }, 0, 1.0f, false, 1, 0.8f, 1.0f},
        {"percent", [](CameraRenderScaler& s) { s.SetScalePercent(75); }, 1, 0.75f, false, 0, 0.0f, 0.0f},
        {"value", [](CameraRenderScaler& s) { s.SetScale(1.25f); }, 2, 1.25f, false, 0, 0.0f, 0.0f},
        {"filter clamped high", [](CameraRenderScaler& s) { s.SetFilter(2, 2.0f, 0.1f); }, 0, 1.0f, true, 2, 1.0f,
         0.5f},
        {"filter clamped low", [](CameraRenderScaler& s) { s.SetFilter(1, -1.0f, 3.0f); }, 0, 1.0f, true, 1, 0.0f,
         1.5f},
        {"percent filtered", [](CameraRenderScaler& s) { s.SetScalePercentFiltered(137, 2, 0.8f, 0.7f); }, 1, 1.37f,
         true, 2, 0.8f, 0.7f},
        {"value filtered", [](CameraRenderScaler& s) { s.SetScaleFiltered(0.5f, 0, 0.3f, 1.0f); }, 2, 0.5f, true, 0,
         0.3f, 1.0f},
        {"filter type 2", [](CameraRenderScaler& s) { s.SetFilterType(2); }, 0, 1.0f, true, 2, 0.85f, 0.9f},
        {"filter type 0", [](CameraRenderScaler& s) { s.SetFilterType(0); }, 0, 1.0f, false, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // A new scaler for each row, so that the expected values start from the defaults and not
        // from the previous row. It is destroyed at the end of the row, leaving only the fixture's
        // scaler on the owner.
        const Ref<CameraRenderScaler> scaler = m_Owner->AddComponent<CameraRenderScaler>();
        scaler->set_enabled(false);
        c.apply(*scaler);
        EXPECT_EQ(scaler->scaleSource, c.scaleSource);
        EXPECT_FLOAT_EQ(scaler->renderScale, c.renderScale);
        EXPECT_EQ(scaler->useShader, c.useShader);
        EXPECT_EQ(scaler->filterType, c.filterType);
        EXPECT_FLOAT_EQ(scaler->sharpness, c.sharpness);
        EXPECT_FLOAT_EQ(scaler->sampleDistance, c.sampleDistance);
        QuarnEngine::Object::DestroyImmediate(scaler);
    }
}

TEST_F(CameraRenderScalerTest, CaptureRequestsStoreTheirSizeAndClampTheQuality)
{
    m_Scaler->RequestFilteredCapture(System::String::FromUtf8("out/"), 3, 640, 480, 1.5f);
    EXPECT_TRUE(m_Scaler->capture->requested);
    EXPECT_TRUE(m_Scaler->capture->useShader);
    // The requested 1.5 is above the range and is held at 1.
    EXPECT_FLOAT_EQ(m_Scaler->capture->quality, 1.0f);
    EXPECT_EQ(m_Scaler->capture->factor, 3);
    EXPECT_FLOAT_EQ(m_Scaler->capture->size.x, 640.0f);
    EXPECT_FLOAT_EQ(m_Scaler->capture->size.y, 480.0f);
    m_Scaler->RequestCapture(System::String::FromUtf8("out/"), 1, 320, 200);
    // A plain capture must clear the flag left by the filtered one before it.
    EXPECT_FALSE(m_Scaler->capture->useShader);
    EXPECT_EQ(m_Scaler->ResolutionText()->ToUtf8(), "1001 x 500");
    m_Scaler->SetScale(0.5f);
    // The text shows the unrounded product, 1001 * 0.5 = 500.5, although the texture itself is 500
    // wide.
    EXPECT_EQ(m_Scaler->ResolutionText()->ToUtf8(), "500.5 x 250");
}

TEST_F(CameraRenderScalerTest, EnablingMakesAHiddenOutputCameraBesideAScreenSizedTexture)
{
    const Ref<QuarnEngine::Camera> output = m_Scaler->OutputCamera();
    ASSERT_TRUE(output);
    const Ref<QuarnEngine::GameObject> holder = output->get_gameObject();
    EXPECT_EQ(holder->get_name()->ToUtf8(), CameraRenderScaler::kOutputObjectName);
    EXPECT_EQ(static_cast<int32_t>(holder->get_hideFlags()), 3);
    EXPECT_TRUE(holder->get_transform()->get_parent() == m_Owner->get_transform());
    // An empty mask: the output camera draws none of the scene's layers itself.
    EXPECT_EQ(output->get_cullingMask(), 0);
    ASSERT_TRUE(Target());
    EXPECT_EQ(Target()->get_width(), kScreenWidth);
    EXPECT_EQ(Target()->get_height(), kScreenHeight);
    EXPECT_FALSE(output->get_targetTexture());

    m_Scaler->outputCullsAll = true;
    // The flag is only a field; LateUpdate is what carries it over to the output camera.
    m_Scaler->LateUpdate();
    // All bits set, so every layer is included.
    EXPECT_EQ(output->get_cullingMask(), -1);
    EXPECT_EQ(output->get_clearFlags(), QuarnEngine::CameraClearFlags::SolidColor);
    EXPECT_FALSE(output->get_targetTexture()) << "the copy of the source camera draws to the screen";

    m_Scaler->set_enabled(false);
    // With no target texture the source camera draws straight to the screen again, so a disabled
    // scaler leaves the game visible.
    EXPECT_FALSE(Target());
    EXPECT_FALSE(m_Scaler->Blit()->get_enabled());
    m_Scaler->set_enabled(true);
    EXPECT_TRUE(m_Scaler->OutputCamera() == output) << "enabled again, the same output camera";
    EXPECT_TRUE(m_Scaler->Blit()->get_enabled());
}

// Half of 1001 is 500.5, which a texture can only hold as 500. Comparing the texture's width with
// the untruncated 500.5 would find a difference on every frame and make a new texture each time,
// so the test asks for the same object after two more frames.
TEST_F(CameraRenderScalerTest, AHalfScaleOnAnOddScreenKeepsTheTruncatedTextureFromFrameToFrame)
{
    m_Scaler->SetScale(0.5f);
    RenderFrame();
    const Ref<QuarnEngine::RenderTexture> first = Target();
    EXPECT_EQ(first->get_width(), kScreenWidth / 2);
    EXPECT_EQ(first->get_height(), kScreenHeight / 2);
    RenderFrame();
    RenderFrame();
    EXPECT_TRUE(Target() == first);
    EXPECT_EQ(Target()->get_width(), kScreenWidth / 2);
}

TEST_F(CameraRenderScalerTest, ModeOneDrawsThroughFilterThreeAndModeZeroThroughTheCopy)
{
    const Ref<ScaledCameraBlit> blit = m_Scaler->Blit();
    m_Scaler->SetQualityMode(1);
    // The size and the material are checked after a whole frame, since the setter alone need not
    // have applied them.
    RenderFrame();
    EXPECT_EQ(Target()->get_width(), kScreenWidth / 2);
    EXPECT_TRUE(blit->DrawMaterial() == blit->MaterialNumber(3));
    m_Scaler->SetQualityMode(0);
    RenderFrame();
    EXPECT_EQ(Target()->get_width(), kScreenWidth);
    EXPECT_TRUE(blit->DrawMaterial() == blit->MaterialNumber(4));
    // A filter at scale exactly 1 is not used either.
    m_Scaler->SetScaleFiltered(1.0f, 1, 0.5f, 1.0f);
    RenderFrame();
    // The selected material and the drawn one are separate: filter 1 stays selected, while drawing
    // goes through the copy because there is nothing to rescale.
    EXPECT_TRUE(blit->SelectedMaterial() == blit->MaterialNumber(1));
    EXPECT_TRUE(blit->DrawMaterial() == blit->MaterialNumber(4));
    m_Scaler->SetScaleFiltered(2.0f, 2, 0.5f, 1.0f);
    RenderFrame();
    EXPECT_TRUE(blit->DrawMaterial() == blit->MaterialNumber(2));
    EXPECT_EQ(Target()->get_width(), kScreenWidth * 2);
}

// The source camera has to fill its texture, so its viewport is widened for the render and must
// come back afterwards, or the game's own layout would be lost.
TEST_F(CameraRenderScalerTest, TheSourceViewportIsWholeWhileItRendersAndRestoredAfter)
{
    const Rect corner{0.25f, 0.0f, 0.5f, 1.0f};
    m_Camera->set_rect(corner);
    // The two render callbacks are called by hand so that the state between them can be read; a
    // real frame follows below.
    m_Scaler->OnPreRender();
    const Rect during = m_Camera->get_rect();
    EXPECT_FLOAT_EQ(during.m_XMin, 0.0f);
    EXPECT_FLOAT_EQ(during.m_Width, 1.0f);
    // The aspect still belongs to the half-width viewport: 0.5 * 1001 / 500 = 1.001, not the 2.002
    // of the whole screen. Without this the picture would be stretched.
    EXPECT_FLOAT_EQ(m_Camera->get_aspect(), 0.5f * kScreenWidth / kScreenHeight);
    m_Scaler->OnPostRender();
    EXPECT_FLOAT_EQ(m_Camera->get_rect().m_XMin, 0.25f);
    EXPECT_FLOAT_EQ(m_Camera->get_rect().m_Width, 0.5f);
    RenderFrame();
    EXPECT_FLOAT_EQ(m_Camera->get_rect().m_XMin, 0.25f) << "restored after a real render";
    EXPECT_FLOAT_EQ(m_Camera->get_rect().m_Width, 0.5f);
}

TEST_F(CameraRenderScalerTest, ATextureThatCannotBeResizedFallsBackToNativeWithTwoErrors)
{
    // Mode 2 wants scale 1.5, so the screen-sized texture from SetUp needs a resize at the next
    // render.
    m_Scaler->SetQualityMode(2);
    // Destroying the texture behind the scaler's back is what makes that resize fail.
    QuarnEngine::Object::DestroyImmediate(Target());
    // Opened only now, so that the count covers nothing but OnPreRender.
    LogCapture log;
    m_Scaler->OnPreRender();
    int32_t errors = 0;
    // Exceptions count as errors too, whichever way the failure is logged.
    for (const CapturedLogEntry& entry : log.GetEntries())
        errors += entry.type == LogType::Error || entry.type == LogType::Exception ? 1 : 0;
    EXPECT_EQ(errors, 2);
    EXPECT_TRUE(log.HasEntryContaining(CameraRenderScaler::kResizeError));
    // The settings themselves are put back to native, not just this frame's result.
    EXPECT_EQ(m_Scaler->scaleSource, 0);
    EXPECT_EQ(m_Scaler->qualityMode, 0);
    EXPECT_FLOAT_EQ(m_Scaler->renderScale, 1.0f);
    EXPECT_FALSE(m_Scaler->useShader);
}
} // namespace PluginsTests
