// Overlay canvases on the OpenGL ES device through Mesa, with the built-in "UI/Default" shader as the
// data builder writes it: the display pass draws each batch's sub-batches once inside the material's
// pass and leaves a display without overlays untouched; a canvas whose scene hides it from the default
// cameras draws nothing; nested canvases draw at their place; the clipping keyword is switched only for
// the draw; the frame's pixels are the quads' colours, a point-filtered texture's texels and a quad cut
// at its clip rectangle. Also the default UI materials and the vertex layout.
#include "Modules/UI/CanvasRender.h"
#include "Modules/UI/CanvasUpdate.h"
#include "Modules/UI/Tests/CanvasTestSupport.h"
#include "Modules/UI/UIDefaultMaterials.h"
#include "Modules/UI/UIShaderNames.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/Camera/RenderNodes/MaterialPassApplication.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The GLES device counting what the canvas drawing asks of it.
class CountingGLESDevice : public GfxDeviceGLES
{
public:
    CountingGLESDevice() : GfxDeviceGLES(kMemGfxDevice) {}
    void DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) override
    {
        drawnIndexBuffers.push_back(indexBuffer);
        for (int32_t i = 0; i < rangeCount; ++i)
            drawnIndexCounts.push_back(ranges[i].indexCount);
        GfxDeviceGLES::DrawBuffers(indexBuffer, topology, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                   declaration);
    }
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        stencilClears += clearFlags == kGfxClearStencil ? 1 : 0;
        GfxDeviceGLES::Clear(clearFlags, color, depth, stencil);
    }
    std::vector<GfxBuffer*> drawnIndexBuffers;
    std::vector<uint32_t> drawnIndexCounts;
    int32_t stencilClears = 0;
};

Vector2f s_BackBufferSize;
Vector2f BackBufferSize()
{
    return s_BackBufferSize;
}
} // namespace

class CanvasRenderTest : public CanvasTests::CanvasTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        CanvasTest::SetUp();
        if (!ShaderTags::IsInitialized())
            ShaderTags::Initialize();
        ASSERT_TRUE(ChooseGLES3AsThePlayerDoes());
        m_GLES = QUARN_NEW(CountingGLESDevice, kMemGfxDevice);
        if (!m_GLES->Init(GetGLContextLevelForRenderer(kGfxRendererOpenGLES3, GetSelectedGraphicsAPI())))
        {
            QUARN_DELETE(m_GLES, kMemGfxDevice);
            m_GLES = nullptr;
        }
        ASSERT_NE(m_GLES, nullptr);
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(m_GLES);
        dynamic_array<uint8_t> back(kMemTempAlloc);
        int32_t width = 0, height = 0;
        ASSERT_TRUE(m_GLES->ReadBackBufferRGBA8(back, width, height));
        m_Width = width;
        m_Height = height;
        s_BackBufferSize = Vector2f(float(width), float(height));
        m_PreviousScreen = SetCameraScreenSizeSource(&BackBufferSize);
        InstallMaterialPassApplication(true);
        m_Shader = &BuiltinShaderReadBack::ReadBackBuiltinShader(
            BuiltinShaderReadBack::FindBuiltinSource("UI-Default.shader"), nullptr, m_Shaders);
    }
    void TearDown() override
    {
        if (m_GLES == nullptr)
        {
            CanvasTest::TearDown();
            EndGlslProgramTests();
            return;
        }
        CanvasTest::TearDown(); // canvases hand their buffers back to the device
        for (int32_t id : m_Shaders)
            if (Object* object = InstanceIDToObject(id))
                DestroySingleObject(object);
        InstallMaterialPassApplication(false);
        SetCameraScreenSizeSource(m_PreviousScreen);
        SetGfxDevice(m_PreviousDevice);
        QUARN_DELETE(m_GLES, kMemGfxDevice);
        m_GLES = nullptr;
        ForgetGLES3Choice();
        EndGlslProgramTests();
    }

    Material& UIMaterial()
    {
        Material* material = Material::CreateMaterial("UI", m_Shader);
        Keep(material);
        return *material;
    }
    // A renderer of a square mesh of the side at its local origin, with coordinates 0 to 1 over it.
    CanvasRenderer& Drawn(const char* name, Transform* parent, Material& material, float side = 10.0f)
    {
        CanvasRenderer& renderer = MakeRenderer(name, parent);
        Mesh& mesh = MakeMesh(1, side);
        const float uvs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
        mesh.SetUv(0, uvs, 2, 4);
        renderer.SetMesh(&mesh);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(&material, 0);
        return renderer;
    }
    Texture2D& MakeTexture(int32_t width, int32_t height, const uint8_t* rgba)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        m_Shaders.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1));
        texture->SetFilterMode(kTexFilterNearest);
        std::memcpy(texture->GetTextureDataForWrite()->GetImageData(0, 0), rgba, size_t(width) * height * 4);
        texture->UploadTexture();
        return *texture;
    }
    void ClearBackBuffer()
    {
        m_GLES->SetViewport(RectInt{0, 0, m_Width, m_Height});
        m_GLES->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        m_GLES->stencilClears = 0;
    }
    // The back buffer's pixel at (x, y) from the bottom left, as 0xRRGGBBAA.
    uint32_t Pixel(int32_t x, int32_t y)
    {
        dynamic_array<uint8_t> back(kMemTempAlloc);
        int32_t width = 0, height = 0;
        EXPECT_TRUE(m_GLES->ReadBackBufferRGBA8(back, width, height));
        const uint8_t* p = back.data() + (size_t(height - 1 - y) * width + x) * 4;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    static bool Within(uint32_t a, uint32_t b, int tolerance = 2)
    {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    }

    CountingGLESDevice* m_GLES = nullptr;
    GfxDevice* m_PreviousDevice = nullptr;
    CameraScreenSizeSource m_PreviousScreen = nullptr;
    Shader* m_Shader = nullptr;
    std::vector<int32_t> m_Shaders;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

TEST_F(CanvasRenderTest, AnOverlayCanvasDrawsItsSubBatchesOnItsDisplayAndOtherDisplaysStayUntouched)
{
    Canvas& canvas = MakeCanvas("Overlay", CanvasRenderMode::ScreenSpaceOverlay);
    Material& material = UIMaterial();
    Drawn("A", &TransformOf(canvas), material);
    Drawn("B", &TransformOf(canvas), material);
    RunCanvasFrame();
    WaitForCanvasJobs(canvas);
    ASSERT_EQ(canvas.GetBatchData().batches.size(), 1u) << "one material, one batch";

    const RectInt before{3, 4, 5, 6};
    m_GLES->SetViewport(before);
    GetCanvasManager()->RenderOverlays(1);
    EXPECT_TRUE(m_GLES->drawnIndexBuffers.empty()) << "no overlay canvas targets display 1";
    EXPECT_EQ(m_GLES->stencilClears, 0);
    EXPECT_EQ(m_GLES->GetViewport(), before);

    GetCanvasManager()->RenderOverlays(0);
    ASSERT_EQ(m_GLES->drawnIndexBuffers.size(), 1u) << "one sub-batch: both quads in one range";
    EXPECT_EQ(m_GLES->drawnIndexBuffers[0], canvas.GetBatchData().geometry->indexBuffer);
    EXPECT_EQ(m_GLES->drawnIndexCounts[0], 12u);
    EXPECT_EQ(m_GLES->stencilClears, 1);
    EXPECT_EQ(m_GLES->GetViewport(), (RectInt{0, 0, m_Width, m_Height}));
    const Vector4f params = m_GLES->GetBuiltinParamVector(kShaderVecScreenParams);
    EXPECT_FLOAT_EQ(params.x, float(m_Width));
    EXPECT_FLOAT_EQ(params.w, 1.0f + 1.0f / float(m_Height));
}

TEST_F(CanvasRenderTest, CanvasesThatAreNotOverlaysOrAreHiddenFromTheDefaultCamerasDrawNothing)
{
    Material& material = UIMaterial();
    Canvas& world = MakeCanvas("World", CanvasRenderMode::WorldSpace);
    Drawn("W", &TransformOf(world), material);
    RunCanvasFrame();
    GetCanvasManager()->RenderOverlays(0);
    EXPECT_TRUE(m_GLES->drawnIndexBuffers.empty());
    EXPECT_EQ(m_GLES->stencilClears, 0) << "a display with only a world canvas is left untouched";

    RuntimeSceneManager& scenes = *GetSceneManager();
    QuarnScene* scene = scenes.CreateScene("Assets/Hidden.quarn", 0);
    scenes.AddLoadingScene(*scene);
    scenes.PushIntegratingScene(*scene);
    scenes.FinishSceneLoad(*scene, 1);
    scene->SetSceneCullingMask(0x1);
    Canvas& overlay = MakeCanvas("Overlay", CanvasRenderMode::ScreenSpaceOverlay);
    Drawn("O", &TransformOf(overlay), material);
    Canvas& nested = MakeCanvas("Nested", CanvasRenderMode::ScreenSpaceOverlay, &TransformOf(overlay));
    Drawn("N", &TransformOf(nested), material);
    SetGameObjectScene(overlay.GetGameObject(), scene, nullptr);
    RunCanvasFrame();
    RunCanvasFrame();
    GetCanvasManager()->RenderOverlays(0);
    EXPECT_TRUE(m_GLES->drawnIndexBuffers.empty()) << "the scene's mask lacks bit 63: neither canvas draws";
    EXPECT_EQ(m_GLES->stencilClears, 1) << "the display still had an overlay canvas to prepare for";

    scene->SetSceneCullingMask(QuarnScene::kDefaultSceneCullingMask);
    GetCanvasManager()->RenderOverlays(0);
    EXPECT_EQ(m_GLES->drawnIndexBuffers.size(), 2u) << "the canvas and, at its placeholder, the nested one";
    DestroyObjectHighLevel(&overlay.GetGameObject());
    scenes.RemoveScene(scene);
}

TEST_F(CanvasRenderTest, NestedCanvasesDrawAtTheirPlaceholderAndACanvasWithoutBatchesDrawsThemInOrder)
{
    Material& material = UIMaterial();
    Canvas& root = MakeCanvas("Root", CanvasRenderMode::ScreenSpaceOverlay);
    Drawn("Before", &TransformOf(root), material);
    Canvas& first = MakeCanvas("First", CanvasRenderMode::ScreenSpaceOverlay, &TransformOf(root));
    Drawn("InFirst", &TransformOf(first), material);
    Drawn("After", &TransformOf(root), material);
    RunCanvasFrame();
    RunCanvasFrame();
    WaitForCanvasJobs(root);
    const CanvasBatchData& data = root.GetBatchData();
    ASSERT_EQ(data.batches.size(), 3u) << "before, the nested canvas's placeholder, after";
    ASSERT_EQ(data.batches[1].nestedCanvas, 1);
    GetCanvasManager()->RenderOverlays(0);
    ASSERT_EQ(m_GLES->drawnIndexBuffers.size(), 3u);
    EXPECT_EQ(m_GLES->drawnIndexBuffers[1], first.GetBatchData().geometry->indexBuffer)
        << "the nested canvas draws between the root's two batches";

    // A root with nothing of its own: its nested canvases in their list order.
    Canvas& empty = MakeCanvas("Empty", CanvasRenderMode::ScreenSpaceOverlay);
    Canvas& a = MakeCanvas("A", CanvasRenderMode::ScreenSpaceOverlay, &TransformOf(empty));
    Canvas& b = MakeCanvas("B", CanvasRenderMode::ScreenSpaceOverlay, &TransformOf(empty));
    Drawn("InA", &TransformOf(a), material);
    Drawn("InB", &TransformOf(b), material);
    RunCanvasFrame();
    RunCanvasFrame();
    m_GLES->drawnIndexBuffers.clear();
    RenderOverlay(empty);
    const dynamic_array<Canvas*>& nested = empty.GetNestedCanvases();
    ASSERT_EQ(nested.size(), 2u);
    ASSERT_EQ(m_GLES->drawnIndexBuffers.size(), 2u);
    EXPECT_EQ(m_GLES->drawnIndexBuffers[0], nested[0]->GetBatchData().geometry->indexBuffer);
    EXPECT_EQ(m_GLES->drawnIndexBuffers[1], nested[1]->GetBatchData().geometry->indexBuffer);
}

TEST_F(CanvasRenderTest, TheClippingKeywordIsSwitchedOnlyForTheDraw)
{
    Canvas& canvas = MakeCanvas("Overlay", CanvasRenderMode::ScreenSpaceOverlay);
    Material& keeps = UIMaterial();
    keeps.EnableKeyword(UIShaderNames::kClipRectKeyword);
    Drawn("Unclipped", &TransformOf(canvas), keeps);
    Material& plain = UIMaterial();
    Drawn("Clipped", &TransformOf(canvas), plain).EnableRectClipping(Rectf(0, 0, 5, 5));
    RunCanvasFrame();
    WaitForCanvasJobs(canvas);
    const CanvasBatchData& data = canvas.GetBatchData();
    ASSERT_EQ(data.batches.size(), 2u);
    EXPECT_FALSE(UsesClipRect(data, data.batches[0]));
    EXPECT_TRUE(UsesClipRect(data, data.batches[1]));

    GetCanvasManager()->RenderOverlays(0);
    EXPECT_EQ(m_GLES->drawnIndexBuffers.size(), 2u);
    EXPECT_TRUE(keeps.IsKeywordEnabled(UIShaderNames::kClipRectKeyword)) << "kept after an unclipped batch";
    EXPECT_FALSE(plain.IsKeywordEnabled(UIShaderNames::kClipRectKeyword)) << "restored after the clipped one";
}

TEST_F(CanvasRenderTest, AMissingOrDestroyedMaterialDrawsNothing)
{
    Canvas& canvas = MakeCanvas("Overlay", CanvasRenderMode::ScreenSpaceOverlay);
    Material& material = UIMaterial();
    Drawn("A", &TransformOf(canvas), material);
    RunCanvasFrame();
    WaitForCanvasJobs(canvas);
    const CanvasBatch batch = canvas.GetBatchData().batches[0];
    DestroySingleObject(&material);
    DrawOverlayBatch(canvas, batch, canvas.GetBatchData().geometry->vertexBuffer,
                     canvas.GetBatchData().geometry->indexBuffer);
    EXPECT_TRUE(m_GLES->drawnIndexBuffers.empty());
}

// Three quads of 100 pixels: white texture under a vertex colour, a 2 x 2 point-filtered texture, and a
// quad whose clip rectangle keeps only its left half; every channel within 2 away from the edges.
TEST_F(CanvasRenderTest, TheOverlayFrameHoldsTheQuadsColoursTexelsAndClippedHalf)
{
    CreateBuiltinTextures();
    Canvas& canvas = MakeCanvas("Overlay", CanvasRenderMode::ScreenSpaceOverlay);
    Material& material = UIMaterial();
    CanvasRenderer& tinted = Drawn("Tinted", &TransformOf(canvas), material, 100.0f);
    const float tint[4] = {0.8f, 0.2f, 0.4f, 1.0f};
    tinted.SetColor(tint);
    tinted.SetTexture(GetWhiteTexture());
    TransformOf(tinted).SetLocalPosition(Vector3f(-300.0f, -50.0f, 0.0f));

    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    CanvasRenderer& textured = Drawn("Textured", &TransformOf(canvas), material, 100.0f);
    textured.SetTexture(&MakeTexture(2, 2, texels));
    TransformOf(textured).SetLocalPosition(Vector3f(-50.0f, -50.0f, 0.0f));

    CanvasRenderer& clipped = Drawn("Clipped", &TransformOf(canvas), material, 100.0f);
    clipped.SetTexture(GetWhiteTexture());
    TransformOf(clipped).SetLocalPosition(Vector3f(200.0f, -50.0f, 0.0f));
    clipped.EnableRectClipping(Rectf(200.0f, -50.0f, 50.0f, 100.0f));

    RunCanvasFrame();
    ClearBackBuffer();
    GetCanvasManager()->RenderOverlays(0);
    const int32_t cx = m_Width / 2, cy = m_Height / 2;
    EXPECT_PRED3(Within, Pixel(cx - 250, cy), 0xCC3366FFu, 2) << "white texel times the tint";
    EXPECT_PRED3(Within, Pixel(cx - 25, cy - 25), 0xFF0000FFu, 2) << "texel (0, 0)";
    EXPECT_PRED3(Within, Pixel(cx + 25, cy - 25), 0x00FF00FFu, 2) << "texel (1, 0)";
    EXPECT_PRED3(Within, Pixel(cx - 25, cy + 25), 0x0000FFFFu, 2) << "texel (0, 1)";
    EXPECT_PRED3(Within, Pixel(cx + 25, cy + 25), 0xFFFFFFFFu, 2) << "texel (1, 1)";
    EXPECT_PRED3(Within, Pixel(cx + 225, cy), 0xFFFFFFFFu, 2) << "inside the clip rectangle";
    EXPECT_PRED3(Within, Pixel(cx + 275, cy), 0x000000FFu, 2) << "clipped away";
    EXPECT_PRED3(Within, Pixel(cx, cy + 150), 0x000000FFu, 2) << "outside every quad";
    ResetBuiltinTextures();
}

TEST_F(CanvasRenderTest, TheDefaultMaterialsAreMadeOnceHiddenAndNamed)
{
    Material* made = GetDefaultCanvasMaterial();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetDefaultCanvasMaterial(), made);
    EXPECT_STREQ(made->GetName(), "Default UI Material");
    EXPECT_EQ(made->GetHideFlags(), 61u);
    EXPECT_EQ(made->GetShader(), m_Shader) << "the loaded \"UI/Default\"";
    Material* etc1 = GetETC1SupportedCanvasMaterial();
    ASSERT_NE(etc1, nullptr);
    EXPECT_NE(etc1, made);
    EXPECT_STREQ(etc1->GetName(), "ETC1 Supported UI Material");
    EXPECT_EQ(GetETC1SupportedCanvasMaterial(), etc1);
    EXPECT_EQ(etc1->GetShader(), Shader::GetDefaultShader()) << "no \"UI/DefaultETC1\" is loaded: the error shader";
    DestroySingleObject(made);
    Material* again = GetDefaultCanvasMaterial();
    ASSERT_NE(again, nullptr) << "a destroyed default is made again";
    DestroySingleObject(again);
    DestroySingleObject(etc1);
}

TEST(CanvasVertexLayout, FollowsTheGeometryStride)
{
    struct Case
    {
        uint32_t mask;
        uint32_t colorOffset;
        uint32_t uv0Offset;
    };
    const Case cases[] = {
        {CanvasVertexChannel::kAlwaysPresent, 12, 16},
        {CanvasVertexChannel::kAlwaysPresent | CanvasVertexChannel::kNormal, 24, 28},
        {CanvasVertexChannel::kAlwaysPresent | CanvasVertexChannel::kNormal | CanvasVertexChannel::kTangent, 40, 44},
    };
    for (const Case& c : cases)
    {
        const VertexChannelsInfo info = GetCanvasVertexChannels(c.mask | CanvasVertexChannel::kUV2);
        const ChannelInfo& color = info.channels[static_cast<int32_t>(ShaderChannel::Color)];
        EXPECT_EQ(color.offset, c.colorOffset) << c.mask;
        EXPECT_EQ(color.format, static_cast<uint8_t>(VertexFormat::UNorm8));
        EXPECT_EQ(info.channels[static_cast<int32_t>(ShaderChannel::TexCoord0)].offset, c.uv0Offset) << c.mask;
        const ChannelInfo& uv2 = info.channels[static_cast<int32_t>(ShaderChannel::TexCoord2)];
        EXPECT_EQ(uv2.offset + 8u, GetCanvasVertexStride(c.mask | CanvasVertexChannel::kUV2)) << "last in the vertex";
        EXPECT_FALSE(info.channels[static_cast<int32_t>(ShaderChannel::TexCoord1)].IsPresent());
    }
}
