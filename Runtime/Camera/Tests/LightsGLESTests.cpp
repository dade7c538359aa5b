// Lit quads on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe), drawn with the
// built-in "Diffuse" shader through light culling, the per-object light lists and the forward
// passes: each pixel equals albedo x (ambient + light colour x falloff x N.L) as this test works it out
// from the lights' records. Shadowed lights: a square caster between the light and a receiving
// plane leaves the plane's pixels whose ray towards the light meets the square at the ambient value.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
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

    // Graphics settings whose tiers use cascaded shadow maps, collected on screen by the built-in collect
    // shader (mode 0: screen-space shadows off).
    GraphicsSettings& UseCascadedShadowMaps(int32_t screenSpaceMode)
    {
        GraphicsSettings* settings = Object::Produce<GraphicsSettings>();
        settings->Reset();
        m_Made.push_back(settings->GetInstanceID());
        m_PreviousGraphics = GetGraphicsSettingsPtr();
        m_SwappedGraphics = true;
        SetManagerInContext(kGraphicsSettingsSlot, settings);
        for (int32_t tier = 0; tier < 3; ++tier)
            settings->GetTierSettingsForEdit(tier).useCascadedShadowMaps = true;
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
} // namespace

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
    RenderFrame();
    const float falloff = LightUtil::FalloffCurve(4.0f / 36.0f);
    EXPECT_TRUE(Near(WorldPixel(0.0f, 0.0f), Lit(Share(spot, falloff)))) << std::hex << WorldPixel(0.0f, 0.0f);
    // 0.9 to the side at distance 2 is outside a 30-degree cone (tan 15 degrees x 2 = 0.54).
    EXPECT_TRUE(Near(WorldPixel(0.9f, 0.0f), Lit(Vector3f(0, 0, 0)))) << std::hex << WorldPixel(0.9f, 0.0f);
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
