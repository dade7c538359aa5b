// Lit quads on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe), drawn with the
// built-in "Diffuse" shader through light culling, the per-object light lists and the forward
// passes: each pixel equals albedo x (ambient + light colour x falloff x N.L) as this test works it out
// from the lights' records (a spot light's pass also reading the settings' global attenuation texture
// beside "_MainTex" and the cookie). Shadowed lights: a square caster between the light and a receiving
// plane leaves the plane's pixels whose ray towards the light meets the square at the ambient value.
// Soft shadows read whole quarters of the light along the edge; bad shadow input casts what it can;
// one and four render jobs, and one and seven job workers, make the same maps.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightCulling.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/LightData/LightUtil.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace LightsGLESTests
{
const ColorRGBAf kAlbedo(0.8f, 0.6f, 0.4f, 1.0f);
constexpr float kAmbient = 0.5f;
constexpr float kQuadDepth = 5.0f;

bool Near(uint32_t actual, const Vector3f& expected)
{
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const int want[3] = {byte(expected.x), byte(expected.y), byte(expected.z)};
    for (int c = 0; c < 3; ++c)
        if (std::abs(static_cast<int>((actual >> (24 - 8 * c)) & 0xFF) - want[c]) > 2)
            return false;
    return true;
}

// A rotation turning +Z (a light's forward axis) onto the unit direction.
Quaternionf FacingAlong(const Vector3f& direction)
{
    const Vector3f z(0.0f, 0.0f, 1.0f);
    const Vector3f axis = Cross(z, direction);
    const float w = 1.0f + Dot(z, direction);
    return Normalize(Quaternionf(axis.x, axis.y, axis.z, w));
}

class LightsGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        // The shared pass context the engine's graphics start-up makes: the render settings' global
        // textures (the attenuation texture among them) go into it, and the draws read them from it.
        UseShaderPassContext();
        m_Settings = Object::Produce<RenderSettings>();
        m_Settings->Reset();
        m_Made.push_back(m_Settings->GetInstanceID());
        SetManagerInContext(kRenderSettingsSlot, m_Settings);
        const ColorRGBAf ambient(kAmbient, kAmbient, kAmbient, 1.0f);
        m_Settings->SetAmbientMode(AmbientMode::kFlat);
        m_Settings->SetAmbientColors(ambient, ambient, ambient);
        m_Settings->UpdateAmbientProbe();
        // Four pixel lights, as the highest built-in quality level has.
        m_Quality = Object::Produce<QualitySettings>();
        m_Quality->Reset();
        m_Made.push_back(m_Quality->GetInstanceID());
        SetManagerInContext(kQualitySettingsSlot, m_Quality);
        ASSERT_GE(m_Quality->GetCurrent().pixelLightCount, 1);
        // The white default texture and the point lights' attenuation texture.
        CreateBuiltinTextures();
        m_Settings->ApplySettings();
        m_Diffuse = &MakeMaterial(LoadBuiltin("Normal-Diffuse.shader"), kAlbedo);
        m_Diffuse->SetTexture(FastPropertyName::ToID("_MainTex"), GetWhiteTexture()->GetInstanceID());
    }
    void TearDown() override
    {
        SetManagerInContext(kRenderSettingsSlot, nullptr);
        SetManagerInContext(kQualitySettingsSlot, nullptr);
        if (m_SwappedGraphics)
            SetManagerInContext(kGraphicsSettingsSlot, m_PreviousGraphics);
        ResetBuiltinTextures();
        ForwardLoopGLESTest::TearDown();
    }

    Light& MakeLight(LightType type, const Vector3f& position, const Vector3f& forward, const ColorRGBAf& color,
                     float intensity)
    {
        GameObject& object = CreateActiveGameObjectWithComponents("light", kLightObjectComponents);
        CameraTest::m_Made.push_back(&object);
        object.QueryTransform()->SetPositionAndRotation(position, FacingAlong(forward));
        Light& light = *object.QueryComponent<Light>();
        light.SetType(type);
        light.SetColor(color);
        light.SetIntensity(intensity);
        GetLightManagerPtr()->EnsureLightUpToDate(light);
        return light;
    }
    // The colour a quad pixel gets from the ambient and the light's share.
    static Vector3f Lit(const Vector3f& lightShare)
    {
        return Vector3f(kAlbedo.r * (kAmbient + lightShare.x), kAlbedo.g * (kAmbient + lightShare.y),
                        kAlbedo.b * (kAmbient + lightShare.z));
    }
    static Vector3f Share(const Light& light, float factor)
    {
        const ColorRGBAf c = light.GetLightData().GetDisplayColor();
        return Vector3f(c.r * factor, c.g * factor, c.b * factor);
    }
    // A quad filling the view of the orthographic camera at the origin.
    void AddScreenQuad(uint32_t layer = 0)
    {
        QuadRenderer& quad = AddQuad(*m_Diffuse, QuadShape{-2.0f, -1.0f, 2.0f, 1.0f, kQuadDepth});
        quad.SetLayer(layer);
    }
    // A square RGBA texture of white texels whose alpha the function gives from the texel centre's
    // offset from the middle (dx, dy in -0.5 .. 0.5), clamped at its edges.
    Texture2D& MakeTexture(float (*alpha)(float dx, float dy))
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        m_Made.push_back(texture->GetInstanceID());
        constexpr int32_t kSize = 16;
        EXPECT_TRUE(texture->InitTexture(kSize, kSize, kTexFormatRGBA32, 0, 1, 1));
        uint8_t* data = texture->GetTextureDataForWrite()->GetData();
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x)
            {
                uint8_t* p = data + (y * kSize + x) * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(
                    alpha((static_cast<float>(x) + 0.5f) / kSize - 0.5f, (static_cast<float>(y) + 0.5f) / kSize - 0.5f) *
                        255.0f +
                    0.5f);
            }
        texture->SetWrapMode(1); // clamp
        texture->UploadTexture();
        return *texture;
    }
    // Alpha 1 inside the inscribed circle and 0 outside, as spot lights read their cookie.
    Texture2D& DiscCookie()
    {
        return MakeTexture([](float dx, float dy) { return dx * dx + dy * dy < 0.2f ? 1.0f : 0.0f; });
    }

    // The receiving plane behind a square caster; every pixel of the plane the camera sees (not hidden by
    // the caster, away from the shadow's edge by two pixels) is ambient-only where the ray from its
    // point towards the light meets the caster, lit otherwise. Returns the pixels found shadowed.
    struct ShadowScene
    {
        float casterHalf = 0.25f;
        float casterDepth = 3.0f;
        float planeDepth = kQuadDepth;
    };
    void AddShadowScene(const ShadowScene& scene)
    {
        // Wide enough to fill the perspective camera's view too.
        AddQuad(*m_Diffuse, QuadShape{-6.0f, -3.5f, 6.0f, 3.5f, scene.planeDepth});
        AddQuad(*m_Diffuse, QuadShape{-scene.casterHalf, -scene.casterHalf, scene.casterHalf, scene.casterHalf,
                                      scene.casterDepth});
    }
    // Whether the plane point's ray towards the light (from the light position for local lights)
    // meets the caster, and the ray's distance in pixels from the caster's edge.
    static bool RayMeetsCaster(const ShadowScene& scene, const Vector3f& point, const Vector3f& lightPoint, bool directional,
                               const Vector3f& direction, float pixel, bool& nearEdge)
    {
        Vector3f hit;
        if (directional)
        {
            const float t = (point.z - scene.casterDepth) / direction.z;
            hit = point - direction * t;
        }
        else
        {
            const float t = (scene.casterDepth - lightPoint.z) / (point.z - lightPoint.z);
            hit = lightPoint + (point - lightPoint) * t;
        }
        const float edge = std::min(std::fabs(std::fabs(hit.x) - scene.casterHalf), std::fabs(std::fabs(hit.y) - scene.casterHalf));
        const bool inside = std::fabs(hit.x) < scene.casterHalf && std::fabs(hit.y) < scene.casterHalf;
        // The shadow on the plane is larger than the caster by the plane's distance over the caster's.
        nearEdge = (inside ? std::min(scene.casterHalf - std::fabs(hit.x), scene.casterHalf - std::fabs(hit.y)) : edge) <
                   2.5f * pixel;
        return inside;
    }
    // Classifies every plane pixel: those the geometry shadows must read `shadowed`, the others `lit`;
    // returns how many the geometry shadows, and the pixels that disagree in mismatches.
    int ClassifyPlane(const ShadowScene& scene, const Vector3f& lightPoint, bool directional, const Vector3f& direction,
                      const Vector3f& shadowed, const Vector3f& lit, int& mismatches)
    {
        const BackBufferImage back = ReadBack();
        const float aspect = m_BackBufferSize.x / m_BackBufferSize.y;
        const float pixel = 2.0f / static_cast<float>(back.height);
        int count = 0;
        mismatches = 0;
        for (int32_t y = 0; y < back.height; y += 2)
            for (int32_t x = 0; x < back.width; x += 2)
            {
                // Pixel centres (top row first) on the plane and the caster, for the orthographic camera of
                // size 1 or the perspective one (m_FieldOfView) at the origin.
                const float nx = ((static_cast<float>(x) + 0.5f) / back.width * 2.0f - 1.0f) * aspect;
                const float ny = 1.0f - (static_cast<float>(y) + 0.5f) / back.height * 2.0f;
                const float slope = m_FieldOfView > 0.0f ? std::tan(m_FieldOfView * 0.5f * 3.14159265f / 180.0f) : 0.0f;
                const float planeScale = m_FieldOfView > 0.0f ? slope * scene.planeDepth : 1.0f;
                const float casterScale = m_FieldOfView > 0.0f ? slope * scene.casterDepth : 1.0f;
                const float margin = 2.0f * pixel * casterScale;
                if (std::fabs(nx * casterScale) < scene.casterHalf + margin && std::fabs(ny * casterScale) < scene.casterHalf + margin)
                    continue;
                bool nearEdge = false;
                const bool inShadow = RayMeetsCaster(scene, Vector3f(nx * planeScale, ny * planeScale, scene.planeDepth),
                                                     lightPoint, directional, direction, pixel * planeScale, nearEdge);
                if (nearEdge)
                    continue;
                const uint8_t* p = back.pixels.data() + (static_cast<size_t>(y) * back.width + x) * 4;
                const uint32_t value = static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
                if (!Near(value, inShadow ? shadowed : lit))
                    ++mismatches;
                count += inShadow ? 1 : 0;
            }
        return count;
    }

    // Graphics settings whose tiers render forward and use cascaded shadow maps, collected on screen by
    // the built-in collect shader (mode 0: screen-space shadows off). Reset tiers take the vertex-lit
    // path, on which local lights cast no shadows.
    GraphicsSettings& UseCascadedShadowMaps(int32_t screenSpaceMode)
    {
        GraphicsSettings* settings = Object::Produce<GraphicsSettings>();
        settings->Reset();
        m_Made.push_back(settings->GetInstanceID());
        m_PreviousGraphics = GetGraphicsSettingsPtr();
        m_SwappedGraphics = true;
        SetManagerInContext(kGraphicsSettingsSlot, settings);
        for (int32_t tier = 0; tier < 3; ++tier)
        {
            settings->GetTierSettingsForEdit(tier).renderingPath = kRenderingPathForward;
            settings->GetTierSettingsForEdit(tier).useCascadedShadowMaps = true;
        }
        BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettingsForEdit(kBuiltinShaderScreenSpaceShadows);
        entry.m_Mode = screenSpaceMode;
        entry.m_Shader.instanceID = LoadBuiltin("Internal-ScreenSpaceShadows.shader").GetInstanceID();
        return *settings;
    }

    RenderSettings* m_Settings = nullptr;
    QualitySettings* m_Quality = nullptr;
    Material* m_Diffuse = nullptr;
    GraphicsSettings* m_PreviousGraphics = nullptr;
    bool m_SwappedGraphics = false;
    float m_FieldOfView = 0.0f; // of the camera ClassifyPlane reads through; 0: orthographic
};
} // namespace LightsGLESTests
using namespace LightsGLESTests;

TEST_F(LightsGLESTest, ADirectionalLightAddsItsColourTimesTheCosineToTheAmbient)
{
    ScopedActiveColorSpace space(0);
    AddScreenQuad();
    MakeOrthoCamera("lit");
    RenderFrame();
    EXPECT_TRUE(Near(WorldPixel(0.0f, 0.0f), Lit(Vector3f(0, 0, 0)))) << std::hex << WorldPixel(0.0f, 0.0f);

    const Vector3f forward = Normalize(Vector3f(0.3f, -0.4f, 0.866f));
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 5, 0), forward, ColorRGBAf(1.0f, 0.8f, 0.6f, 1.0f), 0.7f);
    RenderFrame();
    const float cosine = Dot(Vector3f(0, 0, -1), -forward);
    const Vector3f expected = Lit(Share(sun, cosine));
    for (float x : {-0.5f, 0.0f, 0.6f})
        EXPECT_TRUE(Near(WorldPixel(x, 0.2f), expected)) << std::hex << WorldPixel(x, 0.2f);

    // A light whose culling mask leaves out the quad's layer leaves it ambient.
    sun.SetCullingMask(~(1u << 9));
    GetLightManagerPtr()->EnsureLightUpToDate(sun);
    m_Quads.clear();
    AddScreenQuad(9);
    RenderFrame();
    EXPECT_TRUE(Near(WorldPixel(0.0f, 0.0f), Lit(Vector3f(0, 0, 0)))) << std::hex << WorldPixel(0.0f, 0.0f);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("directional light frames", __FILE__, __LINE__));
}

TEST_F(LightsGLESTest, APointLightAddsItsColourTimesTheFalloffAtEachDistance)
{
    ScopedActiveColorSpace space(0);
    AddScreenQuad();
    MakeOrthoCamera("lit");
    constexpr float kRange = 5.0f;
    Light& lamp = MakeLight(LightType::kPoint, Vector3f(0, 0, kQuadDepth - 1.0f), Vector3f(0, 0, 1),
                            ColorRGBAf(0.9f, 0.9f, 0.7f, 1.0f), 0.8f);
    lamp.SetRange(kRange);
    for (float distance : {1.0f, 2.0f, 3.0f})
    {
        lamp.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, kQuadDepth - distance));
        GetLightManagerPtr()->EnsureLightUpToDate(lamp);
        RenderFrame();
        // Straight in front of the light the cosine is 1.
        const float falloff = LightUtil::FalloffCurve(distance * distance / (kRange * kRange));
        const Vector3f expected = Lit(Share(lamp, falloff));
        EXPECT_TRUE(Near(WorldPixel(0.0f, 0.0f), expected))
            << "distance " << distance << std::hex << " pixel " << WorldPixel(0.0f, 0.0f);
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("point light frames", __FILE__, __LINE__));
}

namespace LightsGLESTests
{
// "Diffuse" whose spot-light passes take the falloff from the render settings' global attenuation
// texture "_LightTextureB0" instead of working it out: a third sampler beside "_MainTex" and the
// cookie. The texture holds the same curve, so the picture is the built-in shader's.
BuiltinShaderSource AttenuationTextureDiffuse()
{
    BuiltinShaderSource source = BuiltinShaderReadBack::FindBuiltinSource("Normal-Diffuse.shader");
    const std::string computed = "atten *= cookie * step(x, 0.999) / (1.0 + 25.0 * x) * clamp((1.0 - x) / 0.36, 0.0, 1.0);";
    const std::string cookie = "uniform highp sampler2D _LightTexture0;\n";
    int changed = 0;
    for (BuiltinShaderPass& pass : source.passes)
        for (BuiltinShaderPass::Variant& variant : pass.variants)
        {
            std::string& text = variant.source;
            const size_t falloff = text.find(computed);
            const size_t declaration = text.find(cookie);
            if (pass.lightMode != "ForwardAdd" || falloff == std::string::npos || declaration == std::string::npos ||
                std::find(variant.keywords.begin(), variant.keywords.end(), "SPOT") == variant.keywords.end())
                continue;
            text.replace(falloff, computed.size(), "atten *= cookie * texture(_LightTextureB0, vec2(x, 0.5)).r;");
            text.insert(declaration + cookie.size(), "uniform highp sampler2D _LightTextureB0;\n");
            ++changed;
        }
    EXPECT_GT(changed, 0) << "no spot-light pass of Diffuse works its falloff out as this test expects";
    return source;
}
} // namespace LightsGLESTests

TEST_F(LightsGLESTest, ASpotLightWithTheDefaultCookieLightsInsideItsConeOnly)
{
    ScopedActiveColorSpace space(0);
    m_Settings->SetSpotCookie(&DiscCookie());
    AddScreenQuad();
    MakeOrthoCamera("lit");
    Light& spot = MakeLight(LightType::kSpot, Vector3f(0, 0, kQuadDepth - 2.0f), Vector3f(0, 0, 1),
                            ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.6f);
    spot.SetRange(6.0f);
    spot.SetSpotAngle(30.0f);
    GetLightManagerPtr()->EnsureLightUpToDate(spot);
    // The built-in shader works the falloff out; the variant reads it from the attenuation texture, a
    // third sampler beside "_MainTex" and the cookie, each on a unit of its own.
    const struct
    {
        const char* name;
        Shader* shader;
    } cases[] = {{"built-in Diffuse", m_Diffuse->GetShader()},
                 {"falloff from the attenuation texture", &LoadShader(AttenuationTextureDiffuse(), nullptr)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Diffuse->SetShader(c.shader);
        RenderFrame();
        const float falloff = LightUtil::FalloffCurve(4.0f / 36.0f);
        EXPECT_TRUE(Near(WorldPixel(0.0f, 0.0f), Lit(Share(spot, falloff)))) << std::hex << WorldPixel(0.0f, 0.0f);
        // 0.9 to the side at distance 2 is outside a 30-degree cone (tan 15 degrees x 2 = 0.54).
        EXPECT_TRUE(Near(WorldPixel(0.9f, 0.0f), Lit(Vector3f(0, 0, 0)))) << std::hex << WorldPixel(0.9f, 0.0f);
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("spot light frames", __FILE__, __LINE__));
}

TEST_F(LightsGLESTest, ADirectionalLightsCasterLeavesItsShadowOnThePlaneAtTheAmbientValue)
{
    ScopedActiveColorSpace space(0);
    const ShadowScene scene;
    AddShadowScene(scene);
    Camera& camera = MakeOrthoCamera("shadowed");
    const Vector3f forward = Normalize(Vector3f(0.35f, -0.25f, 1.0f));
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 5, 0), forward, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.8f);
    const Vector3f lit = Lit(Share(sun, Dot(Vector3f(0, 0, -1), -forward)));
    const Vector3f ambient = Lit(Vector3f(0, 0, 0));

    // Shadows off on the light: the whole plane is lit.
    RenderFrame();
    int mismatches = 0;
    ClassifyPlane(scene, Vector3f(), true, forward, lit, lit, mismatches);
    EXPECT_EQ(mismatches, 0);

    // A short shadow distance: the map's texels are much smaller than a screen pixel.
    m_Quality->SetShadowDistance(8.0f);
    sun.SetShadowType(kLightShadowsHard);
    sun.SetShadowBias(0.05f);
    sun.SetShadowNormalBias(0.0f);
    GetLightManagerPtr()->EnsureLightUpToDate(sun);
    RenderFrame();
    const int shadowed = ClassifyPlane(scene, Vector3f(), true, forward, ambient, lit, mismatches);
    EXPECT_GT(shadowed, 100);
    EXPECT_EQ(mismatches, 0) << "of " << shadowed << " shadowed pixels";

    // Cascaded maps collected on screen (from the camera's depth texture, which needs the shared pass
    // context): the same classification with two and four cascades.
    ScopedPassContext passContext;
    UseCascadedShadowMaps(1);
    RenderFrame();
    ClassifyPlane(scene, Vector3f(), true, forward, ambient, lit, mismatches);
    EXPECT_EQ(mismatches, 0) << "collected on screen";
    // An orthographic camera fits one cascade: the perspective camera fits every one.
    camera.SetOrthographic(false);
    camera.SetFieldOfView(60.0f);
    m_FieldOfView = 60.0f;
    for (int32_t cascades : {1, 2, 4})
    {
        SCOPED_TRACE(cascades);
        m_Quality->SetShadowCascades(cascades);
        RenderFrame();
        ClassifyPlane(scene, Vector3f(), true, forward, ambient, lit, mismatches);
        EXPECT_EQ(mismatches, 0);
    }
    // A caster (and plane) beyond the shadow distance: nothing is shadowed.
    m_Quality->SetShadowDistance(2.0f);
    RenderFrame();
    ClassifyPlane(scene, Vector3f(), true, forward, lit, lit, mismatches);
    EXPECT_EQ(mismatches, 0) << "beyond the shadow distance";
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("shadowed directional frames", __FILE__, __LINE__));
}

TEST_F(LightsGLESTest, WithScreenSpaceShadowsOffACascadedLightCastsNothingAndWarnsOnce)
{
    ScopedActiveColorSpace space(0);
    const ShadowScene scene;
    AddShadowScene(scene);
    MakeOrthoCamera("unshadowed");
    const Vector3f forward = Normalize(Vector3f(0.35f, -0.25f, 1.0f));
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 5, 0), forward, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.8f);
    sun.SetShadowType(kLightShadowsHard);
    GetLightManagerPtr()->EnsureLightUpToDate(sun);
    m_Quality->SetShadowDistance(8.0f);
    m_Quality->SetShadowCascades(2);
    ScopedPassContext passContext;
    UseCascadedShadowMaps(0);
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame)
        RenderFrame();
    EXPECT_EQ(CountLogEntries(log, "Screenspace cascaded shadow map support is disabled in graphics settings"), 1u);
    const Vector3f lit = Lit(Share(sun, Dot(Vector3f(0, 0, -1), -forward)));
    int mismatches = 0;
    ClassifyPlane(scene, Vector3f(), true, forward, lit, lit, mismatches);
    EXPECT_EQ(mismatches, 0);
}

// The screen-space collect material lives past the frames that use it; the camera class's clean-up
// destroys it, so a later start-up never finds a stale one.
TEST_F(LightsGLESTest, TheCameraClassCleanupDestroysTheScreenSpaceShadowCollector)
{
    ScopedActiveColorSpace space(0);
    const ShadowScene scene;
    AddShadowScene(scene);
    MakeOrthoCamera("collected");
    const Vector3f forward = Normalize(Vector3f(0.35f, -0.25f, 1.0f));
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 5, 0), forward, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.8f);
    sun.SetShadowType(kLightShadowsHard);
    GetLightManagerPtr()->EnsureLightUpToDate(sun);
    m_Quality->SetShadowDistance(8.0f);
    m_Quality->SetShadowCascades(2);
    ScopedPassContext passContext;
    UseCascadedShadowMaps(1);
    RenderFrame();
    auto collectors = []()
    {
        dynamic_array<Object*> materials(kMemTempAlloc);
        FindObjectsOfType(Material::GetTypeStatic(), materials);
        return std::count_if(materials.begin(), materials.end(), [](const Object* material)
                             { return std::string(material->GetName()) == "Screenspace shadow collector"; });
    };
    ASSERT_EQ(collectors(), 1);
    Camera::CleanupClass();
    const auto left = collectors();
    Camera::InitializeClass();
    EXPECT_EQ(left, 0);
}

TEST_F(LightsGLESTest, LocalLightsCastTheCastersShadow)
{
    ScopedActiveColorSpace space(0);
    m_Settings->SetSpotCookie(&MakeTexture([](float, float) { return 1.0f; }));
    const ShadowScene scene;
    AddShadowScene(scene);
    MakeOrthoCamera("shadowed");
    m_Quality->SetShadowDistance(8.0f);
    struct Case
    {
        const char* name;
        LightType type;
    };
    for (const Case& c : {Case{"spot", LightType::kSpot}, Case{"point", LightType::kPoint}})
    {
        SCOPED_TRACE(c.name);
        // Off to the side so the shadow falls beside the caster; the cone reaches the shadow's region.
        const Vector3f position(-0.5f, 0.35f, 1.0f);
        const Vector3f towards = Normalize(Vector3f(0.6f, -0.45f, kQuadDepth) - position);
        Light& lamp = MakeLight(c.type, position, towards, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.7f);
        lamp.SetRange(12.0f);
        lamp.SetSpotAngle(90.0f);
        lamp.SetShadowType(kLightShadowsHard);
        lamp.SetShadowBias(0.02f);
        lamp.SetShadowNormalBias(0.0f);
        GetLightManagerPtr()->EnsureLightUpToDate(lamp);
        RenderFrame();
        // A pixel inside the shadow (the ray from the light through the caster's middle onto the plane)
        // reads the ambient value; one beside it gets light.
        const float t = (kQuadDepth - position.z) / (scene.casterDepth - position.z);
        const Vector3f shadowed = position + (Vector3f(0.1f, -0.1f, scene.casterDepth) - position) * t;
        EXPECT_TRUE(Near(WorldPixel(shadowed.x, shadowed.y), Lit(Vector3f(0, 0, 0))))
            << std::hex << WorldPixel(shadowed.x, shadowed.y);
        EXPECT_FALSE(Near(WorldPixel(shadowed.x, shadowed.y + 0.8f), Lit(Vector3f(0, 0, 0))))
            << std::hex << WorldPixel(shadowed.x, shadowed.y + 0.8f);
        // With shadows off on the light the same pixel is lit.
        lamp.SetShadowType(kLightShadowsNone);
        GetLightManagerPtr()->EnsureLightUpToDate(lamp);
        RenderFrame();
        EXPECT_FALSE(Near(WorldPixel(shadowed.x, shadowed.y), Lit(Vector3f(0, 0, 0))));
        lamp.SetIntensity(0.0f);
        GetLightManagerPtr()->EnsureLightUpToDate(lamp);
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("local light shadow frames", __FILE__, __LINE__));
}

namespace LightsGLESTests
{
// The light events the frame ran, in order ("CommandBuffer." left out).
std::vector<std::string> LightEventsRun(const std::vector<std::string>& sections)
{
    std::vector<std::string> out;
    const std::string prefix = "begin:CommandBuffer.";
    for (const std::string& section : sections)
        if (section.rfind(prefix, 0) == 0)
            out.push_back(section.substr(prefix.size()));
    return out;
}
} // namespace LightsGLESTests

TEST_F(LightsGLESTest, TheShadowLoopRunsTheLightsBuffersAtItsEventsForThePassesOfTheirMasks)
{
    using namespace LightsGLESTests;
    ScopedActiveColorSpace space(0);
    m_Settings->SetSpotCookie(&MakeTexture([](float, float) { return 1.0f; }));
    const ShadowScene scene;
    AddShadowScene(scene);
    Camera& camera = MakeOrthoCamera("events");
    camera.SetOrthographic(false);
    camera.SetFieldOfView(60.0f);
    m_FieldOfView = 60.0f;
    m_Quality->SetShadowDistance(8.0f);
    ScopedPassContext passContext;

    const std::vector<std::string> pass = {"BeforeShadowMapPass", "AfterShadowMapPass"};
    struct Case
    {
        const char* name;
        LightType type;
        int32_t passes;
        uint32_t secondPass; // the mask of the buffer that runs at the second pass only
        bool screenMask;
    };
    // The directional case comes first: it swaps in the cascaded quality and graphics settings, under
    // which the local lights after it still cast.
    const Case cases[] = {
        {"directional", LightType::kDirectional, 2, ShadowMapPass::kDirectionalCascade0 << 1, true},
        {"spot", LightType::kSpot, 1, ShadowMapPass::kSpot, false},
        {"point", LightType::kPoint, 6, ShadowMapPass::kPointFace0 << 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cascades need the perspective camera and the cascaded settings; the local lights are set up
        // as the local shadow test has them.
        camera.SetOrthographic(c.type != LightType::kDirectional);
        if (c.type == LightType::kDirectional)
        {
            m_Quality->SetShadowCascades(2);
            UseCascadedShadowMaps(1);
        }
        const Vector3f position = c.type == LightType::kDirectional ? Vector3f(0, 5, 0) : Vector3f(-0.5f, 0.35f, 1.0f);
        const Vector3f forward = c.type == LightType::kDirectional
                                     ? Normalize(Vector3f(0.35f, -0.25f, 1.0f))
                                     : Normalize(Vector3f(0.6f, -0.45f, kQuadDepth) - position);
        Light& light = MakeLight(c.type, position, forward, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.7f);
        light.SetRange(12.0f);
        light.SetSpotAngle(90.0f);
        light.SetShadowType(kLightShadowsHard);
        light.SetShadowNormalBias(0.0f);
        GetLightManagerPtr()->EnsureLightUpToDate(light);
        RenderFrame();
        const BackBufferImage withoutBuffers = ReadBack();

        RenderingCommandBuffer everywhere;
        RenderingCommandBuffer second;
        for (int32_t event = 0; event < kLightEventCount; ++event)
            light.AddCommandBuffer(event, &everywhere);
        light.AddCommandBuffer(kLightEventBeforeShadowMapPass, &second, c.secondPass);
        m_GLES->gpuSections.clear();
        RenderFrame();
        std::vector<std::string> expected = {"BeforeShadowMap"};
        for (int32_t p = 0; p < c.passes; ++p)
            expected.insert(expected.end(), pass.begin(), pass.end());
        expected.push_back("AfterShadowMap");
        if (c.screenMask)
            expected.insert(expected.end(), {"BeforeScreenspaceMask", "AfterScreenspaceMask"});
        EXPECT_EQ(LightEventsRun(m_GLES->gpuSections), expected);
        EXPECT_EQ(everywhere.GetExecutionCount(), expected.size());
        EXPECT_EQ(second.GetExecutionCount(), 1u);
        // Empty buffers leave the frame as it was; the shadow map's own state came back after each.
        EXPECT_TRUE(ReadBack() == withoutBuffers);
        light.RemoveAllCommandBuffers();
        EXPECT_EQ(everywhere.GetRefCount(), 1);
        light.SetIntensity(0.0f);
        light.SetShadowType(kLightShadowsNone);
        GetLightManagerPtr()->EnsureLightUpToDate(light);
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("light event frames", __FILE__, __LINE__));
}

namespace LightsGLESTests
{
// How far each pixel of `shaded` lies from `ambient` towards `lit` (the same pixel unshadowed), in
// quarters; pixels whose light adds too little to tell are left out (-1).
std::vector<float> QuartersLit(const BackBufferImage& shaded, const BackBufferImage& lit, const BackBufferImage& ambient)
{
    std::vector<float> out(static_cast<size_t>(shaded.width) * shaded.height, -1.0f);
    for (size_t i = 0; i < out.size(); ++i)
    {
        int best = 0, channel = 0;
        for (int c = 0; c < 3; ++c)
        {
            const int difference = static_cast<int>(lit.pixels[i * 4 + c]) - ambient.pixels[i * 4 + c];
            if (std::abs(difference) > std::abs(best))
            {
                best = difference;
                channel = c;
            }
        }
        if (std::abs(best) < 48)
            continue;
        out[i] = 4.0f * static_cast<float>(static_cast<int>(shaded.pixels[i * 4 + channel]) - ambient.pixels[i * 4 + channel]) /
                 static_cast<float>(best);
    }
    return out;
}
} // namespace LightsGLESTests

TEST_F(LightsGLESTest, SoftShadowsAverageFourMapTapsHalfATexelApart)
{
    ScopedActiveColorSpace space(0);
    m_Settings->SetSpotCookie(&MakeTexture([](float, float) { return 1.0f; }));
    const ShadowScene scene;
    AddShadowScene(scene);
    MakeOrthoCamera("soft");
    m_Quality->SetShadowDistance(8.0f);
    ASSERT_GT(m_Quality->GetCurrent().shadows, 1) << "the quality level allows soft shadows";
    struct Case
    {
        const char* name;
        LightType type;
        Vector3f position;
    };
    const Case cases[] = {{"directional", LightType::kDirectional, Vector3f(0, 5, 0)},
                          {"spot", LightType::kSpot, Vector3f(-0.5f, 0.35f, 1.0f)},
                          {"point", LightType::kPoint, Vector3f(-0.5f, 0.35f, 1.0f)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vector3f towards = c.type == LightType::kDirectional ? Normalize(Vector3f(0.35f, -0.25f, 1.0f))
                                                                   : Normalize(Vector3f(0.6f, -0.45f, kQuadDepth) - c.position);
        // Local lights reach the plane weakened by their falloff: brighter, they add enough to tell quarters.
        const float intensity = c.type == LightType::kDirectional ? 0.8f : 3.0f;
        Light& light = MakeLight(c.type, c.position, towards, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), intensity);
        light.SetRange(12.0f);
        light.SetSpotAngle(90.0f);
        // A coarse map, its texels covering many pixels so that the filtered edge spans many of them; the
        // directional bias keeps the plane's texels (deep along the light across one texel) from
        // shadowing it (local lights' biases are in their own depth units, smaller).
        light.SetShadowBias(c.type == LightType::kDirectional ? 0.3f : 0.02f);
        light.SetShadowNormalBias(0.0f);
        light.GetWritableLightData().m_Shadows.m_CustomResolution = 64;
        auto frame = [&](int32_t shadowType, float intensity) {
            light.SetShadowType(shadowType);
            light.SetIntensity(intensity);
            GetLightManagerPtr()->EnsureLightUpToDate(light);
            RenderFrame();
            return ReadBack();
        };
        const BackBufferImage ambient = frame(kLightShadowsNone, 0.0f);
        const BackBufferImage lit = frame(kLightShadowsNone, intensity);
        const BackBufferImage hard = frame(kLightShadowsHard, intensity);
        const BackBufferImage soft = frame(kLightShadowsSoft, intensity);
        const std::vector<float> hardQuarters = QuartersLit(hard, lit, ambient);
        const std::vector<float> softQuarters = QuartersLit(soft, lit, ambient);
        // Every pixel reads a whole number of quarters: hard ones none or four, soft ones any.
        int between = 0, offGrid = 0;
        float hardShadow = 0.0f, softShadow = 0.0f;
        for (size_t i = 0; i < hardQuarters.size(); ++i)
        {
            if (hardQuarters[i] < 0.0f)
                continue;
            const float h = hardQuarters[i], s = softQuarters[i];
            offGrid += std::fabs(h - std::round(h)) > 0.3f || std::fabs(s - std::round(s)) > 0.3f ? 1 : 0;
            EXPECT_TRUE(std::round(h) == 0.0f || std::round(h) == 4.0f) << "hard pixel " << i << " reads " << h;
            between += std::round(s) >= 1.0f && std::round(s) <= 3.0f ? 1 : 0;
            hardShadow += 4.0f - std::round(h);
            softShadow += 4.0f - std::round(s);
        }
        EXPECT_EQ(offGrid, 0);
        EXPECT_GT(between, 200) << "the soft edge spreads over the texels along it";
        // Filtering moves no shadow: the soft one darkens about as much as the hard one.
        EXPECT_GT(hardShadow, 400.0f);
        EXPECT_NEAR(softShadow, hardShadow, 0.15f * hardShadow);
        light.SetIntensity(0.0f);
        light.SetShadowType(kLightShadowsNone);
        GetLightManagerPtr()->EnsureLightUpToDate(light);
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("soft shadow frames", __FILE__, __LINE__));
}

TEST_F(LightsGLESTest, BadShadowInputCastsWhatItCanAndNeverThrows)
{
    ScopedActiveColorSpace space(0);
    const ShadowScene scene;
    AddShadowScene(scene);
    Camera& camera = MakeOrthoCamera("shadowed");
    const Vector3f forward = Normalize(Vector3f(0.35f, -0.25f, 1.0f));
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 5, 0), forward, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.8f);
    const Vector3f lit = Lit(Share(sun, Dot(Vector3f(0, 0, -1), -forward)));
    const Vector3f ambient = Lit(Vector3f(0, 0, 0));
    m_Quality->SetShadowDistance(8.0f);
    sun.SetShadowType(kLightShadowsHard);
    sun.SetShadowBias(0.05f);
    sun.SetShadowNormalBias(0.0f);
    int32_t& custom = sun.GetWritableLightData().m_Shadows.m_CustomResolution;
    auto frame = [&] {
        GetLightManagerPtr()->EnsureLightUpToDate(sun);
        RenderFrame();
    };
    auto expectShadow = [&](const char* what) {
        int mismatches = 0;
        const int shadowed = ClassifyPlane(scene, Vector3f(), true, forward, ambient, lit, mismatches);
        EXPECT_GT(shadowed, 100) << what;
        EXPECT_EQ(mismatches, 0) << what;
    };
    auto errors = [](const LogCapture& log) {
        size_t count = 0;
        for (const CapturedLogEntry& entry : log.GetEntries())
            count += entry.type == LogType::Error || entry.type == LogType::Exception || entry.type == LogType::Assert ? 1 : 0;
        return count;
    };

    // A custom resolution of 0 or below is no custom resolution: the quality level's size serves.
    for (int32_t resolution : {0, -1, -64})
    {
        SCOPED_TRACE(resolution);
        LogCapture log;
        custom = resolution;
        frame();
        expectShadow("custom resolution");
        EXPECT_EQ(errors(log), 0u);
    }

    // The device cannot make the map: the light casts nothing this frame, with one log; the next frame
    // it can, and the shadow is back.
    custom = 1024;
    {
        LogCapture log;
        m_GLES->refuseSurfacesOfWidth = 1024;
        frame();
        m_GLES->refuseSurfacesOfWidth = -1;
        int mismatches = 0;
        ClassifyPlane(scene, Vector3f(), true, forward, lit, lit, mismatches);
        EXPECT_EQ(mismatches, 0) << "no map, no shadow";
        EXPECT_EQ(errors(log), 1u);
        EXPECT_EQ(CountLogEntries(log, "RenderTexture.Create failed"), 1u);
    }
    frame();
    expectShadow("the map made again");
    custom = -1;

    // A caster whose bounds are not numbers is no caster; the others cast as before.
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        LogCapture log;
        AddQuad(*m_Diffuse, QuadShape{nan, -0.1f, 0.1f, 0.1f, 4.0f});
        frame();
        expectShadow("beside a caster of no numbers");
        EXPECT_EQ(CountLogEntries(log, "bounds are not finite"), 1u);
        m_Quads.pop_back();
        GetRendererScene().ApplyPendingAddRemove();
    }

    // Cascaded maps from quality levels of 3 and 7 cascades: one cascade on a 1 x 1 layout.
    ScopedPassContext passContext;
    UseCascadedShadowMaps(1);
    camera.SetOrthographic(false);
    camera.SetFieldOfView(60.0f);
    m_FieldOfView = 60.0f;
    for (int32_t cascades : {3, 7})
    {
        SCOPED_TRACE(cascades);
        LogCapture log;
        m_Quality->SetShadowCascades(cascades);
        frame();
        expectShadow("cascade count");
        EXPECT_EQ(errors(log), 0u);
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("bad shadow input frames", __FILE__, __LINE__));
}

namespace LightsGLESTests
{
// A grid of small caster squares between the light and the plane, enough for several render jobs.
constexpr int kGridSide = 22;
} // namespace LightsGLESTests

TEST_F(LightsGLESTest, OneAndFourRenderJobsDrawTheSameCastersPerSplit)
{
    ScopedActiveColorSpace space(0);
    AddQuad(*m_Diffuse, QuadShape{-6.0f, -3.5f, 6.0f, 3.5f, kQuadDepth});
    for (int y = 0; y < kGridSide; ++y)
        for (int x = 0; x < kGridSide; ++x)
        {
            const float left = -1.1f + 0.1f * static_cast<float>(x), bottom = -1.1f + 0.1f * static_cast<float>(y);
            AddQuad(*m_Diffuse, QuadShape{left, bottom, left + 0.05f, bottom + 0.05f, 3.0f + 0.01f * static_cast<float>(x)});
        }
    Camera& camera = MakeOrthoCamera("jobs");
    camera.SetOrthographic(false);
    camera.SetFieldOfView(60.0f);
    const Vector3f forward = Normalize(Vector3f(0.35f, -0.25f, 1.0f));
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 5, 0), forward, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.8f);
    sun.SetShadowType(kLightShadowsHard);
    sun.SetShadowBias(0.05f);
    sun.SetShadowNormalBias(0.0f);
    GetLightManagerPtr()->EnsureLightUpToDate(sun);
    m_Quality->SetShadowDistance(8.0f);
    m_Quality->SetShadowCascades(2);
    ScopedPassContext passContext;
    UseCascadedShadowMaps(1);

    struct Run
    {
        BackBufferImage image;
        std::vector<std::vector<const QuadShape*>> quadsPerCall;
        int32_t shadowJobs = 0;
    };
    Run runs[2];
    const int32_t jobCounts[2] = {1, 4};
    for (int r = 0; r < 2; ++r)
    {
        m_GLES->jobCount = jobCounts[r];
        m_GLES->quadsPerJobRun.clear();
        m_GLES->gpuSections.clear();
        RenderFrame();
        runs[r].image = ReadBack();
        for (std::vector<const QuadShape*> quads : m_GLES->quadsPerJobRun)
        {
            std::sort(quads.begin(), quads.end());
            runs[r].quadsPerCall.push_back(quads);
        }
        runs[r].shadowJobs = static_cast<int32_t>(
            std::count(m_GLES->gpuSections.begin(), m_GLES->gpuSections.end(), std::string("begin:Shadows.RenderJob")));
    }
    // Both cascades hold casters; each split's casters go to four jobs in the second run.
    EXPECT_EQ(runs[0].shadowJobs, 2);
    EXPECT_EQ(runs[1].shadowJobs, 8);
    ASSERT_EQ(runs[0].quadsPerCall.size(), runs[1].quadsPerCall.size());
    for (size_t call = 0; call < runs[0].quadsPerCall.size(); ++call)
        EXPECT_EQ(runs[0].quadsPerCall[call], runs[1].quadsPerCall[call]) << "render-job call " << call;
    EXPECT_GT(runs[0].quadsPerCall[0].size(), 300u) << "the first cascade's casters";
    EXPECT_TRUE(runs[0].image == runs[1].image);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("render job frames", __FILE__, __LINE__));
}

TEST_F(LightsGLESTest, FittingOnOneAndSevenWorkersGivesEqualCastersAndMatrices)
{
    AddQuad(*m_Diffuse, QuadShape{-6.0f, -3.5f, 6.0f, 3.5f, kQuadDepth});
    for (int y = 0; y < kGridSide; ++y)
        for (int x = 0; x < kGridSide; ++x)
        {
            const float left = -1.1f + 0.1f * static_cast<float>(x), bottom = -1.1f + 0.1f * static_cast<float>(y);
            AddQuad(*m_Diffuse, QuadShape{left, bottom, left + 0.05f, bottom + 0.05f, 2.0f + 0.05f * static_cast<float>(y)});
        }
    Camera& camera = MakeOrthoCamera("fit");
    camera.SetOrthographic(false);
    camera.SetFieldOfView(60.0f);
    m_Quality->SetShadowDistance(8.0f);
    m_Quality->SetShadowCascades(4);
    UseCascadedShadowMaps(1);
    Light& sun = MakeLight(LightType::kDirectional, Vector3f(0, 5, 0), Normalize(Vector3f(0.35f, -0.25f, 1.0f)),
                           ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.8f);
    Light& spot = MakeLight(LightType::kSpot, Vector3f(-0.5f, 0.35f, 0.5f), Vector3f(0, 0, 1),
                            ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.8f);
    Light& point = MakeLight(LightType::kPoint, Vector3f(0.2f, -0.3f, 1.0f), Vector3f(0, 0, 1),
                             ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.8f);
    for (Light* light : {&sun, &spot, &point})
    {
        light->SetRange(12.0f);
        light->SetSpotAngle(90.0f);
        light->SetShadowType(kLightShadowsHard);
        GetLightManagerPtr()->EnsureLightUpToDate(*light);
    }
    MinMaxAABB receivers;
    receivers.m_Min = Vector3f(-6.0f, -3.5f, kQuadDepth - 0.1f);
    receivers.m_Max = Vector3f(6.0f, 3.5f, kQuadDepth + 0.1f);

    // Per light: the caster node indices, their masks and every matrix the fitting job wrote.
    struct Fitted
    {
        std::vector<int32_t> nodes;
        std::vector<uint8_t> masks;
        std::vector<float> matrices;
    };
    std::vector<Fitted> byWorkers[2];
    const int workerCounts[2] = {1, 7};
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(GetJobQueue(), nullptr);
        CreateJobQueue("Job", "Worker", workerCounts[run]);
        {
            CullResults results;
            camera.Cull(results);
            SyncFence(results.activeLightsFence);
            for (const ActiveLight& active : results.activeLights.lights)
            {
                if (active.shadowIndex < 0)
                    continue;
                ShadowMapJobHeader* header = ShadowMaps::PrepareShadowMap(results, active, receivers);
                ASSERT_NE(header, nullptr);
                SyncFence(header->m_FitFence);
                Fitted fitted;
                for (const ShadowCasterRecord& record : header->m_Records)
                    fitted.nodes.push_back(record.nodeIndex);
                fitted.masks.assign(header->m_Masks.begin(), header->m_Masks.end());
                auto add = [&fitted](const Matrix4x4f& m) {
                    fitted.matrices.insert(fitted.matrices.end(), m.m_Data, m.m_Data + 16);
                };
                for (const Matrix4x4f& m : header->m_ReceiverMatrices)
                    add(m);
                for (const ShadowCascadeRecord& cascade : header->m_Fit.cascades)
                {
                    add(cascade.view);
                    add(cascade.projection);
                }
                for (int face = 0; face < 6; ++face)
                {
                    add(header->m_FaceViews[face]);
                    add(header->m_FaceProjections[face]);
                }
                add(header->m_SpotView);
                add(header->m_SpotProjection);
                ShadowMaps::ReleaseShadowMapHeader(header);
                byWorkers[run].push_back(fitted);
            }
            results.SyncAllJobs();
        }
        DestroyJobQueue();
    }
    ASSERT_EQ(byWorkers[0].size(), 3u);
    ASSERT_EQ(byWorkers[1].size(), 3u);
    for (size_t light = 0; light < 3; ++light)
    {
        SCOPED_TRACE(light);
        EXPECT_GT(byWorkers[0][light].nodes.size(), 100u);
        EXPECT_EQ(byWorkers[0][light].nodes, byWorkers[1][light].nodes);
        EXPECT_EQ(byWorkers[0][light].masks, byWorkers[1][light].masks);
        EXPECT_EQ(byWorkers[0][light].matrices, byWorkers[1][light].matrices);
    }
}
