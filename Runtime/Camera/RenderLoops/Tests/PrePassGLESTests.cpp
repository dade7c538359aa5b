// The light pre-pass loop on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): a
// perspective camera draws "Diffuse" quads lit by the ambient, a directional and two point lights once
// forward and once on the light pre-pass path, and the two read-backs agree per pixel; the light
// buffer the loop made is read while the camera renders (its size, name, format and contents); without
// lights or without the lighting shader the picture is the ambient's.
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LightVolumeMeshes.h"
#include "Runtime/Camera/RenderLoops/Tests/DeferredGLESTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <string>
#include <vector>

namespace PrePassGLESTestsCpp
{
using namespace DeferredGLESTestSupport;

// The light buffer as the loop left it, read while the camera renders.
struct LightBufferCapture
{
    bool made = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    std::string name;
    float centre[4] = {};
};
LightBufferCapture s_CapturedLightBuffer;

void CaptureLightBuffer()
{
    s_CapturedLightBuffer = LightBufferCapture();
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    RenderTexture* texture = stack != nullptr ? stack->GetBuiltinRenderTexture(kBuiltinTextureLightBuffer) : nullptr;
    if (texture == nullptr)
        return;
    s_CapturedLightBuffer.made = true;
    s_CapturedLightBuffer.width = texture->GetWidth();
    s_CapturedLightBuffer.height = texture->GetHeight();
    s_CapturedLightBuffer.format = texture->GetColorFormat();
    s_CapturedLightBuffer.name = texture->GetName();
    const int32_t x = s_CapturedLightBuffer.width / 2, y = s_CapturedLightBuffer.height / 2;
    // Float read-backs of an 8-bit target are not allowed: bytes there.
    if (s_CapturedLightBuffer.format == kPrePassLDRFormat)
    {
        uint8_t rgba[4] = {};
        ReadRenderTexture(*texture, x, y, 1, 1, rgba);
        for (int32_t c = 0; c < 4; ++c)
            s_CapturedLightBuffer.centre[c] = static_cast<float>(rgba[c]) / 255.0f;
    }
    else
        ReadRenderTexture(*texture, x, y, 1, 1, s_CapturedLightBuffer.centre);
}

void RenderAndCapture(RenderLoopContext& context, const RenderObjectList& opaque, RenderObjectList& leftovers,
                      CullResults& cullResults, DeferredOutputs& outputs)
{
    DoPrePassRenderLoop(context, opaque, leftovers, cullResults, outputs);
    CaptureLightBuffer();
}

class PrePassGLESTest : public DeferredGLESTest
{
protected:
    void SetUp() override
    {
        DeferredGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        GetRenderLoopPhases().lightPrePass = &RenderAndCapture;
        s_CapturedLightBuffer = LightBufferCapture();
    }

    Camera& MakePrePassCamera(bool hdr)
    {
        Camera& camera = MakeCamera("prepass");
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera.SetAllowMSAA(false);
        SetHDR(camera, hdr);
        return camera;
    }
    void SetHDR(Camera& camera, bool hdr)
    {
        camera.SetAllowHDR(hdr);
        if (hdr)
            SetTierHDRSource([] { return true; });
        else
            SetTierHDRSource([] { return false; });
    }

    // Quads at three depths, a directional light and two point lights near the back plane. The light stays
// moderate: the low-dynamic-range buffer holds 2^-light in 8 bits, whose steps grow with the light.
    void MakeLitScene()
    {
        AddQuad(*m_Diffuse, QuadShape{-8.0f, -5.0f, 8.0f, 5.0f, 6.0f});
        AddQuad(*m_Diffuse, QuadShape{-1.5f, -1.0f, -0.2f, 0.6f, 4.0f});
        AddQuad(*m_Diffuse, QuadShape{0.4f, -0.8f, 1.6f, 0.9f, 5.0f});
        MakeLight(LightType::kDirectional, Vector3f(0, 0, 0), Normalize(Vector3f(0.3f, -0.4f, 1.0f)),
                  ColorRGBAf(1.0f, 0.9f, 0.8f, 1.0f), 0.3f, 10.0f);
        MakeLight(LightType::kPoint, Vector3f(-1.2f, 0.5f, 3.0f), Vector3f(0, 0, 1), ColorRGBAf(1.0f, 0.5f, 0.2f, 1.0f),
                  0.2f, 4.0f);
        MakeLight(LightType::kPoint, Vector3f(1.5f, -0.6f, 4.0f), Vector3f(0, 0, 1), ColorRGBAf(0.2f, 0.6f, 1.0f, 1.0f),
                  0.2f, 3.0f);
    }

    // Pixels whose channels differ by more than 2 of 255 between the two pictures.
    static int32_t CountDifferences(const BackBufferImage& a, const BackBufferImage& b)
    {
        int32_t differences = 0;
        for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(static_cast<int>(a.pixels[i + c]) - static_cast<int>(b.pixels[i + c])) > 2)
                {
                    ++differences;
                    break;
                }
        return differences;
    }

    bool RanPrePass() const
    {
        return std::find(m_GLES->gpuSections.begin(), m_GLES->gpuSections.end(), "begin:RenderPrePass.FinalPass") !=
               m_GLES->gpuSections.end();
    }

};

TEST_F(PrePassGLESTest, DiffuseQuadsUnderThreeLightsMatchTheForwardPicture)
{
    ScopedActiveColorSpace space(0);
    Camera& camera = MakePrePassCamera(false);
    MakeLitScene();
    for (bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "high dynamic range" : "low dynamic range");
        SetHDR(camera, hdr);
        camera.SetRenderingPath(kRenderingPathForward);
        s_CapturedLightBuffer = LightBufferCapture();
        RenderFrame();
        const BackBufferImage forward = ReadBack();
        EXPECT_FALSE(s_CapturedLightBuffer.made);

        // Nothing of the forward frame may stand in for the pre-pass one.
        RenderTexture::SetActive(nullptr);
        m_GLES->Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        m_GLES->gpuSections.clear();
        camera.SetRenderingPath(kRenderingPathDeferredLighting);
        ASSERT_EQ(camera.CalculateRenderingPath(), kRenderingPathDeferredLighting);
        RenderFrame();
        const BackBufferImage prePass = ReadBack();
        EXPECT_TRUE(RanPrePass());
        ASSERT_TRUE(s_CapturedLightBuffer.made);
        EXPECT_EQ(s_CapturedLightBuffer.name, "Light Buffer");
        EXPECT_EQ(s_CapturedLightBuffer.width, forward.width);
        EXPECT_EQ(s_CapturedLightBuffer.format,
                  hdr ? GetGraphicsCaps().m_DefaultFormats[kDefaultFormatHDR] : kPrePassLDRFormat);
        // The lights reach the middle of the back plane: some light, in the buffer's own encoding.
        if (hdr)
            EXPECT_GT(s_CapturedLightBuffer.centre[0], 0.01f);
        else
            EXPECT_LT(s_CapturedLightBuffer.centre[0], 0.99f);

        EXPECT_EQ(CountDifferences(forward, prePass), 0);
        // The lights add to the ambient: the middle is brighter than the albedo times the ambient.
        EXPECT_GT(static_cast<int>(Pixel(0.5f, 0.5f) >> 24), static_cast<int>(kAlbedo.r * kAmbient * 255.0f + 8.0f))
            << std::hex << Pixel(0.5f, 0.5f) << " " << Pixel(0.3f, 0.5f) << " " << Pixel(0.7f, 0.5f) << " "
            << Pixel(0.5f, 0.9f);
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("pre-pass frames", __FILE__, __LINE__));
}

TEST_F(PrePassGLESTest, WithoutLightsOrTheLightingShaderTheFinalPassShowsTheAmbient)
{
    ScopedActiveColorSpace space(0);
    struct Case
    {
        const char* what;
        bool hdr;
        bool lightingShader;
        bool fakeBuffer; // the loop made the 16 x 16 buffer
    };
    const Case cases[] = {
        {"no lights, low dynamic range", false, true, true},
        {"no lights, high dynamic range", true, true, true},
        {"no lighting shader", false, false, false},
        {"no lighting shader, high dynamic range", true, false, false},
    };
    Camera& camera = MakePrePassCamera(false);
    AddQuad(*m_Diffuse, QuadShape{-8.0f, -5.0f, 8.0f, 5.0f, 6.0f});
    const uint32_t ambient = (static_cast<uint32_t>(kAlbedo.r * kAmbient * 255.0f + 0.5f) << 24) |
                             (static_cast<uint32_t>(kAlbedo.g * kAmbient * 255.0f + 0.5f) << 16) |
                             (static_cast<uint32_t>(kAlbedo.b * kAmbient * 255.0f + 0.5f) << 8) | 0xFFu;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetHDR(camera, c.hdr);
        camera.SetRenderingPath(kRenderingPathDeferredLighting);
        m_Graphics->GetBuiltinShaderSettingsForEdit(kBuiltinShaderLegacyDeferredLighting).m_Mode = c.lightingShader ? 1 : 0;
        m_GLES->gpuSections.clear();
        RenderFrame();
        EXPECT_TRUE(RanPrePass());
        EXPECT_EQ(s_CapturedLightBuffer.made, c.fakeBuffer);
        if (c.fakeBuffer)
        {
            EXPECT_EQ(s_CapturedLightBuffer.name, "Fake Light Buffer");
            EXPECT_EQ(s_CapturedLightBuffer.width, kFakeLightBufferSize);
            EXPECT_EQ(s_CapturedLightBuffer.height, kFakeLightBufferSize);
            EXPECT_EQ(s_CapturedLightBuffer.format, kPrePassLDRFormat);
            EXPECT_FLOAT_EQ(s_CapturedLightBuffer.centre[0], c.hdr ? 0.0f : 1.0f) << "no light in either encoding";
        }
        EXPECT_TRUE(PixelsWithin(Pixel(0.5f, 0.5f), ambient, 2, false))
            << std::hex << Pixel(0.5f, 0.5f) << " against " << ambient;
    }
}

// An object without pre-pass passes goes to the forward leftovers, which draw it with its own program
// over the pre-pass picture: its colour, not the ambient-lit "Diffuse" colour of the objects around it.
TEST_F(PrePassGLESTest, AnUnlitObjectAmongDiffuseOnesKeepsItsOwnColour)
{
    ScopedActiveColorSpace space(0);
    const ColorRGBAf unlitColor(0.1f, 0.9f, 0.3f, 1.0f);
    const uint32_t expected = (static_cast<uint32_t>(unlitColor.r * 255.0f + 0.5f) << 24) |
                              (static_cast<uint32_t>(unlitColor.g * 255.0f + 0.5f) << 16) |
                              (static_cast<uint32_t>(unlitColor.b * 255.0f + 0.5f) << 8) | 0xFFu;
    Camera& camera = MakePrePassCamera(false);
    AddQuad(*m_Diffuse, QuadShape{-8.0f, -5.0f, 8.0f, 5.0f, 6.0f});
    AddQuad(*m_Diffuse, QuadShape{1.0f, -0.6f, 1.8f, 0.6f, 4.0f});
    Material& unlit = MakeMaterial(LoadBuiltin("Unlit-VertexColor.shader"), unlitColor);
    AddQuad(unlit, QuadShape{-0.6f, -0.6f, 0.6f, 0.6f, 4.0f});
    // Without lights the final pass reads the fake buffer; with them the light pass ran just before.
    for (bool lit : {false, true})
    {
        SCOPED_TRACE(lit ? "lit" : "no lights");
        if (lit)
        {
            MakeLight(LightType::kDirectional, Vector3f(0, 0, 0), Normalize(Vector3f(0.3f, -0.4f, 1.0f)),
                      ColorRGBAf(1.0f, 0.9f, 0.8f, 1.0f), 0.3f, 10.0f);
            MakeLight(LightType::kPoint, Vector3f(0.5f, 0.5f, 3.0f), Vector3f(0, 0, 1), ColorRGBAf(1.0f, 0.5f, 0.2f, 1.0f),
                      0.2f, 4.0f);
        }
        for (bool hdr : {false, true})
            for (int32_t path : {kRenderingPathForward, kRenderingPathDeferredLighting})
            {
                SCOPED_TRACE(path == kRenderingPathForward ? "forward" : "light pre-pass");
                SCOPED_TRACE(hdr ? "high dynamic range" : "low dynamic range");
                SetHDR(camera, hdr);
                camera.SetRenderingPath(path);
                m_GLES->gpuSections.clear();
                RenderFrame();
                EXPECT_EQ(RanPrePass(), path == kRenderingPathDeferredLighting);
                EXPECT_TRUE(PixelsWithin(Pixel(0.5f, 0.5f), expected, 2, false))
                    << std::hex << Pixel(0.5f, 0.5f) << " against " << expected;
            }
    }
}

} // namespace PrePassGLESTestsCpp
