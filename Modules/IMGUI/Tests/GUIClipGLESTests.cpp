// GUI clipping on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe), with the
// built-in texture-clip shader as the data builder writes it: a repaint's clip level sets up the device
// and the clip-texture matrix, and a quad half outside the level's visible rect is drawn only inside it.
#include "Modules/IMGUI/GUIClip.h"
#include "Modules/IMGUI/GUIDrawingResources.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderLoops/GUITexture.h"
#include "Runtime/Camera/RenderNodes/MaterialPassApplication.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace GUIClipGLESTests
{
class GUIClipGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        if (!ShaderTags::IsInitialized())
            ShaderTags::Initialize();
        m_GLES = m_PlayerDevice.StartAs<GfxDeviceGLES>();
        ASSERT_NE(m_GLES, nullptr);
        dynamic_array<uint8_t> back(kMemTempAlloc);
        ASSERT_TRUE(m_GLES->ReadBackBufferRGBA8(back, m_Width, m_Height));
        ResetScreenState();
        m_MadeScreen = GetScreenManagerPtr() == nullptr;
        if (m_MadeScreen)
            CreateScreenManager();
        SetCurrentResolution(m_Width, m_Height);
        m_MadeContext = GetShaderPassContext() == nullptr;
        CreateShaderPassContext();
        ClearGUIDrawingResources();
        RenderTexture::SetActive(nullptr);
        // Materials find their textures by instance ID through the pass application.
        InstallMaterialPassApplication(true);
        for (const char* resource : {"Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader"})
            BuiltinShaderReadBack::ReadBackBuiltinShader(BuiltinShaderReadBack::FindBuiltinSource(resource), nullptr,
                                                         m_Made);
    }
    void TearDown() override
    {
        if (m_GLES == nullptr)
        {
            m_PlayerDevice.Stop();
            EndGlslProgramTests();
            return;
        }
        ClearGUIDrawingResources();
        for (int32_t id : m_Made)
            if (Object* object = FindLiveObject(id))
                DestroySingleObject(object);
        InstallMaterialPassApplication(false);
        if (m_MadeContext)
            DestroyShaderPassContext();
        if (m_MadeScreen)
            DestroyScreenManager();
        ResetScreenState();
        SetGUIMatrices(Matrix4x4f::Identity, Matrix4x4f::Identity);
        SetGUIScreenSize(0.0f, 0.0f);
        m_PlayerDevice.Stop();
        m_GLES = nullptr;
        EndGlslProgramTests();
    }

    // A 4 x 4 texture of the format with every byte the value, but an opaque alpha in RGBA.
    Texture2D& MakeTexture(int32_t format = kTexFormatRGBA32, uint8_t value = 255)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        m_Made.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(4, 4, format, 0, 1, 1));
        uint8_t* pixels = texture->GetTextureDataForWrite()->GetData();
        const int32_t bytesPerPixel = GetTextureFormatBytesPerPixel(format);
        std::fill(pixels, pixels + 4 * 4 * bytesPerPixel, value);
        if (format == kTexFormatRGBA32)
            for (int32_t i = 3; i < 4 * 4 * bytesPerPixel; i += 4)
                pixels[i] = 255;
        texture->UploadTexture();
        return *texture;
    }
    void Keep(Object* object)
    {
        ASSERT_NE(object, nullptr);
        m_Made.push_back(object->GetInstanceID());
    }
    void ClearBackBuffer()
    {
        m_GLES->SetViewport(RectInt{0, 0, m_Width, m_Height});
        m_GLES->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    }
    // The back buffer's pixel (from the top left) as R, G, B, A.
    std::vector<uint8_t> PixelAt(int32_t column, int32_t row)
    {
        dynamic_array<uint8_t> back(kMemTempAlloc);
        int32_t width = 0, height = 0;
        EXPECT_TRUE(m_GLES->ReadBackBufferRGBA8(back, width, height));
        const uint8_t* p = back.data() + (static_cast<size_t>(row) * width + column) * 4;
        return std::vector<uint8_t>(p, p + 4);
    }

    PlayerGLESDevice m_PlayerDevice;
    GfxDeviceGLES* m_GLES = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_MadeScreen = false;
    bool m_MadeContext = false;
    std::vector<int32_t> m_Made;
};

TEST_F(GUIClipGLESTest, AQuadHalfOutsideTheVisibleRectIsDrawnOnlyInsideIt)
{
    Material* material = GUITextureClipMaterial();
    Keep(material);
    Keep(GUIClipTexture());
    ASSERT_NE(material->GetShader(), nullptr);
    ASSERT_EQ(std::string(material->GetShader()->GetName()), kGUITextureClipShaderName);
    Texture2D& texture = MakeTexture();
    ClearBackBuffer();

    GUIClipState clip;
    InputEvent event;
    event.type = InputEventType::Repaint;
    clip.BeginClipPass(event);
    // A level at (40, 30), 100 x 60: the quad from local x -50 to 50 is cut at the level's left edge.
    clip.Push(event, Rectf(40.0f, 30.0f, 100.0f, 60.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    ASSERT_EQ(clip.GetVisibleRect(), Rectf(0.0f, 0.0f, 100.0f, 60.0f));
    DrawGUITexture(Rectf(-50.0f, 10.0f, 100.0f, 20.0f), &texture, ColorRGBA32(255, 255, 255, 255), material, -1);
    clip.Pop(event);
    clip.EndClipPass(event);

    dynamic_array<uint8_t> back(kMemTempAlloc);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(m_GLES->ReadBackBufferRGBA8(back, width, height));
    int32_t wrong = 0, lit = 0;
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
        {
            // Rows from the top, as GUI y counts: the quad covers absolute x -10 to 90, y 40 to 60.
            const bool inside = column >= 40 && column < 90 && row >= 40 && row < 60;
            const uint8_t* p = back.data() + (static_cast<size_t>(row) * width + column) * 4;
            const uint8_t expected = inside ? 255 : 0;
            if (p[0] != expected || p[1] != expected || p[2] != expected)
                ++wrong;
            lit += p[0] == 255 ? 1 : 0;
        }
    EXPECT_EQ(lit, 50 * 20);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("GUI clip", __FILE__, __LINE__));
}
// Inside the visible rect: the texture-clip material's texel encoded to sRGB only with "_ManualTex2SRGB"
// 1, and the text-clip material's vertex colour covered by the font atlas's alpha.
TEST_F(GUIClipGLESTest, TheClipShadersTintTheirTexelsAndEncodeToSRGBOnlyWhenAsked)
{
    struct Case
    {
        const char* what;
        bool text;
        float manual;
        int32_t format;
        uint8_t texel;
        ColorRGBA32 color;
        uint8_t expected[3];
    };
    const Case cases[] = {
        {"a grey texel as stored", false, 0.0f, kTexFormatRGBA32, 128, ColorRGBA32(255, 255, 255, 255), {128, 128, 128}},
        // 128 / 255 encoded: 1.055 * 0.502^(1 / 2.4) - 0.055 = 0.737.
        {"a grey texel encoded to sRGB", false, 1.0f, kTexFormatRGBA32, 128, ColorRGBA32(255, 255, 255, 255),
         {188, 188, 188}},
        {"tinted by the vertex colour", false, 0.0f, kTexFormatRGBA32, 255, ColorRGBA32(255, 0, 128, 255), {255, 0, 128}},
        {"text in the vertex colour", true, 0.0f, kTexFormatAlpha8, 255, ColorRGBA32(255, 0, 0, 255), {255, 0, 0}},
        {"text half covered", true, 0.0f, kTexFormatAlpha8, 128, ColorRGBA32(255, 255, 255, 255), {128, 128, 128}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Material* material = c.text ? GUITextClipMaterial() : GUITextureClipMaterial();
        Keep(material);
        Keep(GUIClipTexture());
        // The texture draw sets "_ManualTex2SRGB" itself: 1 in a linear colour space where the GUI asks.
        ScopedActiveColorSpace space(c.manual == 1.0f ? 1 : 0);
        SetGUIManualTex2SRGB(c.manual == 1.0f);
        Texture2D& texture = MakeTexture(c.format, c.texel);
        ClearBackBuffer();
        GUIClipState clip;
        InputEvent event;
        event.type = InputEventType::Repaint;
        clip.BeginClipPass(event);
        clip.Push(event, Rectf(40.0f, 30.0f, 100.0f, 60.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
        DrawGUITexture(Rectf(10.0f, 10.0f, 20.0f, 20.0f), &texture, c.color, material, -1);
        clip.Pop(event);
        clip.EndClipPass(event);
        SetGUIManualTex2SRGB(false);
        const std::vector<uint8_t> pixel = PixelAt(60, 50);
        for (int32_t channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel[channel], c.expected[channel], 2) << "channel " << channel;
    }
}
} // namespace GUIClipGLESTests
