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
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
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
        ASSERT_TRUE(ChooseGLES3AsThePlayerDoes());
        m_GLES = QUARN_NEW(GfxDeviceGLES, kMemGfxDevice);
        if (!m_GLES->Init(GetGLContextLevelForRenderer(kGfxRendererOpenGLES3, GetSelectedGraphicsAPI())))
        {
            QUARN_DELETE(m_GLES, kMemGfxDevice);
            m_GLES = nullptr;
        }
        ASSERT_NE(m_GLES, nullptr);
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(m_GLES);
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
        BuiltinShaderReadBack::ReadBackBuiltinShader(
            BuiltinShaderReadBack::FindBuiltinSource("Internal-GUITextureClip.shader"), nullptr, m_Made);
    }
    void TearDown() override
    {
        if (m_GLES == nullptr)
        {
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
        SetGfxDevice(m_PreviousDevice);
        QUARN_DELETE(m_GLES, kMemGfxDevice);
        m_GLES = nullptr;
        ForgetGLES3Choice();
        EndGlslProgramTests();
    }

    Texture2D& MakeWhiteTexture()
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        m_Made.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
        uint8_t* pixels = texture->GetTextureDataForWrite()->GetData();
        std::fill(pixels, pixels + 4 * 4 * 4, uint8_t{255});
        texture->UploadTexture();
        return *texture;
    }

    GfxDeviceGLES* m_GLES = nullptr;
    GfxDevice* m_PreviousDevice = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_MadeScreen = false;
    bool m_MadeContext = false;
    std::vector<int32_t> m_Made;
};

TEST_F(GUIClipGLESTest, AQuadHalfOutsideTheVisibleRectIsDrawnOnlyInsideIt)
{
    Material* material = GUITextureClipMaterial();
    ASSERT_NE(material, nullptr);
    m_Made.push_back(material->GetInstanceID());
    m_Made.push_back(GUIClipTexture()->GetInstanceID());
    ASSERT_NE(material->GetShader(), nullptr);
    ASSERT_EQ(std::string(material->GetShader()->GetName()), kGUITextureClipShaderName);
    Texture2D& texture = MakeWhiteTexture();
    m_GLES->SetViewport(RectInt{0, 0, m_Width, m_Height});
    m_GLES->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);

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
} // namespace GUIClipGLESTests
