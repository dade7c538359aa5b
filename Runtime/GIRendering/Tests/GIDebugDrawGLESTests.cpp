// The GI debug overlay's drawing on the OpenGL ES device through Mesa's llvmpipe, into a 320 x 240
// target that stands as the screen: the texture quad inside its border at the fitted size, the UV
// layout of a renderer, the wire box with its margin, the device state put back, and a missing
// texture-view shader drawing the border alone until it is there.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/GIRendering/GIDebugDraw.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/ScriptMapper.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace GIDebugDrawGLESTests
{
constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 240;
Vector2f Screen()
{
    return Vector2f(float(kScreenWidth), float(kScreenHeight));
}

using Rgb = std::array<int, 3>;
// A colour blended over black by its alpha, once or more times, as the target holds it.
Rgb OverBlack(const ColorRGBAf& color, int layers = 1)
{
    auto channel = [&](float value)
    {
        float result = 0.0f;
        for (int i = 0; i < layers; ++i)
            result = value * color.a + result * (1.0f - color.a);
        return int(result * 255.0f + 0.5f);
    };
    return {channel(color.r), channel(color.g), channel(color.b)};
}
Rgb Bytes(const ColorRGBAf& color)
{
    return {int(color.r * 255.0f + 0.5f), int(color.g * 255.0f + 0.5f), int(color.b * 255.0f + 0.5f)};
}
bool Near(const Rgb& a, const Rgb& b, int tolerance = 1)
{
    for (size_t c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance)
            return false;
    return true;
}

class GIDebugDrawGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_Mapper = Object::Produce<ScriptMapper>();
        m_Made.push_back(m_Mapper->GetInstanceID());
        m_PreviousMapper = GetScriptMapper();
        SetManagerInContext(kScriptMapperSlot, m_Mapper);
        m_Mapper->AddShader(LoadBuiltin("Unlit-Color.shader"));
        m_Mapper->AddShader(LoadBuiltin("GIDebug-UV1sAsPositions.shader"));
        m_TextureView = &LoadBuiltin("GIDebug-TextureUV.shader");
        m_PreviousScreen = SetCameraScreenSizeSource(&Screen);
        m_Target = Object::Produce<RenderTexture>();
        m_Target->Reset();
        m_Target->SetWidth(kScreenWidth);
        m_Target->SetHeight(kScreenHeight);
        m_Made.push_back(m_Target->GetInstanceID());
        ASSERT_TRUE(m_Target->Create());
        RenderTexture::SetActive(m_Target);
        m_GLES->SetViewport(RectInt{0, 0, kScreenWidth, kScreenHeight});
        m_GLES->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    }
    void TearDown() override
    {
        ReleaseGIDebugMaterials();
        if (m_Mapper != nullptr)
        {
            SetCameraScreenSizeSource(m_PreviousScreen);
            SetManagerInContext(kScriptMapperSlot, m_PreviousMapper);
            RenderTexture::SetActive(nullptr);
        }
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        ForwardLoopGLESTest::TearDown();
    }

    void AddTextureView() { m_Mapper->AddShader(*m_TextureView); }

    // The target's pixel, counted from its lower left corner.
    Rgb At(int32_t x, int32_t y)
    {
        std::vector<uint8_t> pixel(4, 0xEE);
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = 1;
        image.height = 1;
        image.rowPitch = 4;
        image.data = pixel.data();
        EXPECT_TRUE(m_GLES->ReadPixels(image, x, y, 1, 1, 0, 0));
        return {pixel[0], pixel[1], pixel[2]};
    }

    // A 32 x 16 texture whose texel (x, y) holds red 8x, green 16y, blue 64, point-sampled.
    Texture2D& MakeGradient()
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        m_Made.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(32, 16, kTexFormatRGBA32, 0, 1, 1));
        uint8_t* data = texture->GetTextureDataForWrite()->GetData();
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 32; ++x)
            {
                uint8_t* texel = data + (y * 32 + x) * 4;
                texel[0] = uint8_t(8 * x);
                texel[1] = uint8_t(16 * y);
                texel[2] = 64;
                texel[3] = 255;
            }
        texture->SetFilterMode(0);
        texture->UploadTexture();
        return *texture;
    }

    // A unit quad with both lightmap channels over it, on a mesh renderer.
    MeshRenderer& MakeQuadRenderer()
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        m_Made.push_back(mesh->GetInstanceID());
        const Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        mesh->SetVertices(corners, 4);
        for (int32_t channel : {0, 1, 2})
            mesh->SetUv(channel, uvs, 2, 4);
        const uint32_t faces[6] = {0, 1, 3, 0, 3, 2};
        EXPECT_TRUE(mesh->SetIndices(faces, 6, 0, MeshTopology::Triangles));
        static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        GameObject& gameObject = CreateActiveGameObjectWithComponents("Lit", kComponents);
        m_Objects.push_back(&gameObject);
        gameObject.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        return *gameObject.QueryComponent<MeshRenderer>();
    }

    ScriptMapper* m_Mapper = nullptr;
    ScriptMapper* m_PreviousMapper = nullptr;
    Shader* m_TextureView = nullptr;
    RenderTexture* m_Target = nullptr;
    CameraScreenSizeSource m_PreviousScreen = nullptr;
    std::vector<GameObject*> m_Objects;
};
} // namespace GIDebugDrawGLESTests
using namespace GIDebugDrawGLESTests;

TEST(GIDebugDraw, TypeNumbersChooseTheLightmapKindAndTheDecodeSettings)
{
    struct Case
    {
        int32_t type;
        GIDebugLightmapKind kind;
        bool staticUV1;
        bool convertsInGamma;
    };
    const Case cases[] = {
        {0, GIDebugLightmapKind::Realtime, false, false}, {2, GIDebugLightmapKind::Realtime, false, true},
        {3, GIDebugLightmapKind::Realtime, false, true},  {4, GIDebugLightmapKind::Realtime, false, false},
        {6, GIDebugLightmapKind::Static, true, false},    {7, GIDebugLightmapKind::Realtime, false, false},
        {8, GIDebugLightmapKind::Static, true, false},    {14, GIDebugLightmapKind::Static, true, false},
        {15, GIDebugLightmapKind::Realtime, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(GetGIDebugLightmapKind(c.type), c.kind);
        Vector4f decode(7.0f, 7.0f, 7.0f, 7.0f);
        bool convert = true;
        bool staticUV1 = false;
        GetGIDebugDecodeSettings(c.type, decode, convert, staticUV1);
        EXPECT_EQ(staticUV1, c.staticUV1);
        EXPECT_EQ(convert, c.convertsInGamma && GetActiveColorSpace() == 0);
        EXPECT_EQ(decode.y, 1.0f);
        if (c.type != 3)
            EXPECT_EQ(decode, Vector4f(-1.0f, 1.0f, 0.0f, 0.0f));
    }
    // Type 5 keeps the lightmaps' own decode vector.
    EXPECT_EQ(GetGIDebugLightmapKind(5), GIDebugLightmapKind::Static);
    Vector4f decode(2.0f, 1.0f, 0.0f, 0.0f);
    bool convert = true;
    bool staticUV1 = false;
    GetGIDebugDecodeSettings(5, decode, convert, staticUV1);
    EXPECT_EQ(decode, Vector4f(2.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(convert);
    EXPECT_TRUE(staticUV1);
}

TEST_F(GIDebugDrawGLESTest, TheShaderLessFormatOfIrradianceGetsScaleFive)
{
    Vector4f decode;
    bool convert = false;
    bool staticUV1 = false;
    GetGIDebugDecodeSettings(3, decode, convert, staticUV1);
    const bool sampled = GetGraphicsCaps().IsFormatSupported(73, 0, kFormatNoFallback);
    EXPECT_EQ(decode.x, sampled ? -1.0f : 5.0f);
}

TEST_F(GIDebugDrawGLESTest, AtScaleZeroTheTextureIsDrawnAtItsOwnSizeInsideAnOrangeBorder)
{
    AddTextureView();
    Texture2D& texture = MakeGradient();
    DrawGIDebugTexture(&texture, 0, nullptr, 0.0f);
    const Rgb orange = Bytes(kGIDebugBorderColor);
    // The border (4, 4) to (37, 21), the texture (5, 5) to (36, 20).
    for (const auto& [x, y] : {std::pair{4, 4}, {37, 21}, {4, 12}, {37, 12}, {20, 21}})
        EXPECT_TRUE(Near(At(x, y), orange)) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{3, 3}, {38, 12}, {20, 22}})
        EXPECT_EQ(At(x, y), (Rgb{0, 0, 0})) << x << ", " << y;
    // The projection puts the texture's first row at the top of its rectangle.
    for (const auto& [tx, ty] : {std::pair{0, 0}, {31, 15}, {10, 7}, {25, 3}})
        EXPECT_TRUE(Near(At(5 + tx, 20 - ty), (Rgb{8 * tx, 16 * ty, 64}))) << "texel " << tx << ", " << ty;
}

TEST_F(GIDebugDrawGLESTest, AScaledTextureIsFittedIntoTheScreenInsideAWhiteBorderWithItsRenderersLayout)
{
    AddTextureView();
    Texture2D& texture = MakeSolidTexture(0x204080FFu);
    // 4 x 4 at scale 0.5 on 320 x 240: height limit 115, width limit 155, so 115 x 115 (the texture is square).
    MeshRenderer& renderer = MakeQuadRenderer();
    renderer.SetLightmapST(Vector4f(0.5f, 0.5f, 0.25f, 0.25f), LightmapType::Dynamic);
    DrawGIDebugTexture(&texture, 2, &renderer, 0.5f);
    const Rgb white{255, 255, 255};
    EXPECT_TRUE(Near(At(4, 4), white));
    EXPECT_TRUE(Near(At(4 + 116, 4 + 116), white)) << "the border's far corner";
    EXPECT_EQ(At(4 + 117, 60), (Rgb{0, 0, 0})) << "past the border";
    EXPECT_EQ(At(60, 4 + 117), (Rgb{0, 0, 0}));
    // Type 2 in gamma space is taken to linear (0x20, 0x40, 0x80 raised to 2.2); in linear space it is
    // shown as it is.
    const Rgb inside = GetActiveColorSpace() == 0 ? Rgb{3, 12, 56} : Rgb{32, 64, 128};
    EXPECT_TRUE(Near(At(10, 10), inside, 2)) << "inside, away from the layout";
    // The realtime layout covers the middle half of the texture (x from 5 + 0.25 * 115 = 33.75), in
    // yellow over it.
    EXPECT_TRUE(Near(At(33, 60), inside, 2)) << "left of the layout";
    const Rgb edge = At(35, 60);
    EXPECT_GT(edge[0], 60) << "the layout's left edge";
    EXPECT_GT(edge[1], 60);
}

TEST_F(GIDebugDrawGLESTest, TheUVLayoutIsYellowWhenHighlightedAndBlueOtherwise)
{
    MeshRenderer& renderer = MakeQuadRenderer();
    renderer.SetLightmapST(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), LightmapType::Static);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f);
    m_GLES->SetProjectionMatrix(projection);
    m_GLES->SetViewMatrix(Matrix4x4f::Identity);
    for (bool highlighted : {true, false})
    {
        SCOPED_TRACE(highlighted ? "highlighted" : "plain");
        m_GLES->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        m_GLES->SetViewport(RectInt{10, 10, 100, 100});
        DrawRendererUVLayout(5, renderer, highlighted);
        const Rgb expected = OverBlack(highlighted ? kGIDebugHighlightColor : kGIDebugBoxColor);
        // OpenGL ES draws no wireframe: the layout's triangles are filled, over the viewport's square.
        EXPECT_TRUE(Near(At(10, 60), expected, 2)) << "left edge";
        EXPECT_TRUE(Near(At(85, 35), expected, 2)) << "inside";
        EXPECT_EQ(At(9, 60), (Rgb{0, 0, 0})) << "left of the viewport";
        EXPECT_EQ(At(110, 60), (Rgb{0, 0, 0})) << "right of the viewport";
    }
}

TEST_F(GIDebugDrawGLESTest, TheBoxsTwelveEdgesAreLinesWithAOnePercentMargin)
{
    // Seen along z, the lower and upper faces fall on one square; its sides at x = -50.5 and 50.5.
    Matrix4x4f projection;
    projection.SetOrtho(-60.0f, 60.0f, -60.0f, 60.0f, -100.0f, 100.0f);
    m_GLES->SetProjectionMatrix(projection);
    m_GLES->SetViewMatrix(Matrix4x4f::Identity);
    const Matrix4x4f world = Matrix4x4f::Identity;
    m_GLES->SetWorldMatrix(world);
    DrawGIDebugBox(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(50.0f, 50.0f, 50.0f)));
    // Each side is two edges on top of each other (the near and far ones), blended twice.
    const Rgb blue = OverBlack(kGIDebugBoxColor, 2);
    // x = 50.5 is at (50.5 + 60) / 120 * 320 = 294.7; without the margin it would be 293.3.
    EXPECT_TRUE(Near(At(294, 120), blue, 2)) << "the right side, enlarged";
    EXPECT_EQ(At(293, 120), (Rgb{0, 0, 0}));
    EXPECT_TRUE(Near(At(25, 120), blue, 2)) << "the left side at 25.3";
    // The top at (50.5 + 60) / 120 * 240 = 221.0, on a row boundary: the row below it lights.
    EXPECT_TRUE(Near(At(160, 220), blue, 2)) << "the top";
    EXPECT_EQ(At(160, 219), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(160, 120), (Rgb{0, 0, 0})) << "nothing inside";
}

TEST_F(GIDebugDrawGLESTest, TheViewportAndMatricesAreTheSameAfterTheOverlay)
{
    AddTextureView();
    Texture2D& texture = MakeGradient();
    const RectInt viewport{7, 9, 200, 100};
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    Matrix4x4f projection;
    projection.SetOrtho(-3.0f, 3.0f, -2.0f, 2.0f, 0.5f, 50.0f);
    Matrix4x4f world;
    world.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    m_GLES->SetViewport(viewport);
    m_GLES->SetViewMatrix(view);
    m_GLES->SetProjectionMatrix(projection);
    m_GLES->SetWorldMatrix(world);
    MeshRenderer& renderer = MakeQuadRenderer();

    DrawGIDebugTexture(&texture, 1, &renderer, 1.0f);
    DrawGIDebugBox(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)));
    EXPECT_EQ(m_GLES->GetViewport(), viewport);
    auto same = [](const Matrix4x4f& a, const Matrix4x4f& b) { return std::memcmp(&a, &b, sizeof(Matrix4x4f)) == 0; };
    EXPECT_TRUE(same(m_GLES->GetViewMatrix(), view));
    EXPECT_TRUE(same(m_GLES->GetProjectionMatrix(), projection));
    EXPECT_TRUE(same(m_GLES->GetWorldMatrix(), world));
}

TEST_F(GIDebugDrawGLESTest, WithoutTheTextureViewShaderOnlyTheBorderIsDrawnAndTheShaderIsLookedUpAgain)
{
    Texture2D& texture = MakeGradient();
    DrawGIDebugTexture(&texture, 0, nullptr, 0.0f);
    const Rgb orange = Bytes(kGIDebugBorderColor);
    EXPECT_TRUE(Near(At(20, 12), orange)) << "the border's quad, with no texture over it";
    EXPECT_EQ(SetupGIDebugTextureMaterial(&texture, Vector4f(1, 1, 0, 0), 0, 0.0f), -1);

    AddTextureView();
    DrawGIDebugTexture(&texture, 0, nullptr, 0.0f);
    EXPECT_TRUE(Near(At(5 + 15, 20 - 7), (Rgb{8 * 15, 16 * 7, 64}))) << "the texture, once the shader is there";
}
