// Read-back on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): a render texture
// cleared to one colour in its bottom half and another in its top half, read by Texture2D.ReadPixels,
// holds the bottom colour in its first rows, and its PNG shows the top colour first.
#include "Game/Tests/ThumbnailSceneFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESProbeSupport.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/ImageConversion.h"
#include "ScriptAPI/RenderTexture.h"
#include "ScriptAPI/Texture2D.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace LevelThumbnailGLESTests
{
class ReadPixelsGLESTest : public SimulationSceneFixture
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        SimulationSceneFixture::SetUp();
        ASSERT_TRUE(ChooseGLES3AsThePlayerDoes());
        m_Previous = GetUncheckedGfxDevice();
        m_GLES = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        ASSERT_NE(m_GLES, nullptr);
        SetGfxDevice(m_GLES);
    }
    void TearDown() override
    {
        SimulationSceneFixture::TearDown();
        if (m_GLES != nullptr)
        {
            SetGfxDevice(m_Previous);
            QUARN_DELETE(m_GLES, kMemGfxDevice);
            ForgetGLES3Choice();
        }
        m_GLES = nullptr;
    }

    GfxDeviceGLES* m_GLES = nullptr;
    GfxDevice* m_Previous = nullptr;
};

TEST_F(ReadPixelsGLESTest, TheBottomHalfIsReadIntoTheFirstRowsAndThePNGShowsTheTopFirst)
{
    constexpr int32_t kSide = 8;
    Ref<QuarnEngine::RenderTexture> target = ScriptRuntime::New<QuarnEngine::RenderTexture>(kSide, kSide, 24);
    Keep(&GetNativeOfScriptObject<::RenderTexture>(target.Get()));
    QuarnEngine::RenderTexture::set_active(target);
    m_GLES->SetScissorRect(RectInt{0, 0, kSide, kSide / 2});
    m_GLES->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    m_GLES->SetScissorRect(RectInt{0, kSide / 2, kSide, kSide / 2});
    m_GLES->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    m_GLES->DisableScissor();

    Ref<QuarnEngine::Texture2D> pixels =
        ScriptRuntime::New<QuarnEngine::Texture2D>(kSide, kSide, QuarnEngine::TextureFormat::RGB24, false);
    ::Texture2D& native = GetNativeOfScriptObject<::Texture2D>(pixels.Get());
    Keep(&native);
    pixels->ReadPixels(QuarnEngine::Rect{0.0f, 0.0f, float(kSide), float(kSide)}, 0, 0);
    QuarnEngine::RenderTexture::set_active(Ref<QuarnEngine::RenderTexture>());

    ImageReference image;
    ASSERT_TRUE(native.GetImageReference(0, 0, image));
    auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = image.data + y * image.rowPitch + x * 3;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(0, 0), (std::vector<int>{255, 0, 0})) << "row 0 is the bottom";
    EXPECT_EQ(at(kSide - 1, kSide / 2 - 1), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(0, kSide / 2), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(at(kSide - 1, kSide - 1), (std::vector<int>{0, 0, 255}));

    Ref<System::Array<uint8_t>> bytes = QuarnEngine::ImageConversion::EncodeToPNG(pixels);
    ASSERT_FALSE(bytes.IsNull());
    const DecodedPNG png = DecodePNG(std::vector<uint8_t>(bytes->begin(), bytes->end()));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(std::vector<int>(png.pixels.begin(), png.pixels.begin() + 3), (std::vector<int>{0, 0, 255}))
        << "the file's first row is the top";
    EXPECT_EQ(std::vector<int>(png.pixels.end() - 3, png.pixels.end()), (std::vector<int>{255, 0, 0}));
}
} // namespace LevelThumbnailGLESTests
} // namespace GameTests
