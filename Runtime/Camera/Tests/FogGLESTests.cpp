// Fog on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): quads at known
// distances from a perspective camera, drawn with a test shader per fog mode that blends towards
// "quarn_FogColor" by the factor of "quarn_FogParams" at the view depth; each pixel equals the blend
// this test works out from the parameters the active scene's render settings wrote.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
// The view depth is the fog coordinate: clip w of a perspective camera.
std::string FogShaderText(const char* factor)
{
    return std::string("#version 300 es\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\n"
                       "uniform highp mat4 quarn_MatrixVP;\nin highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\n"
                       "out mediump vec4 vColor;\nout highp float vFog;\nvoid main() {\nvColor = _glesColor;\n"
                       "gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex);\nvFog = gl_Position.w;\n}\n"
                       "#endif\n#ifdef FRAGMENT\nuniform highp vec4 quarn_FogParams;\nuniform mediump vec4 quarn_FogColor;\n"
                       "uniform mediump vec4 _Color;\nin mediump vec4 vColor;\nin highp float vFog;\n"
                       "out mediump vec4 fragColor;\nvoid main() {\nhighp float c = vFog;\nhighp float f = clamp(") +
           factor +
           ", 0.0, 1.0);\nmediump vec4 color = vColor * _Color;\n"
           "fragColor = vec4(mix(quarn_FogColor.rgb, color.rgb, f), color.a);\n}\n#endif\n";
}

struct ModeCase
{
    FogMode mode;
    const char* factor; // the shader's
    float start, end, density;
};

// The factor of the mode at fog coordinate c from the written parameters.
float FogFactor(FogMode mode, const Vector4f& params, float c)
{
    float f = 0.0f;
    if (mode == FogMode::kLinear)
        f = c * params.z + params.w;
    else if (mode == FogMode::kExponential)
        f = std::exp2(-c * params.y);
    else
        f = std::exp2(-(c * params.x) * (c * params.x));
    return std::clamp(f, 0.0f, 1.0f);
}

uint32_t ToRGBA(float r, float g, float b)
{
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(r) << 24 | byte(g) << 16 | byte(b) << 8 | 0xFFu;
}
} // namespace

TEST_F(ForwardLoopGLESTest, AQuadUnderFogIsTheBlendOfItsDistanceForEachMode)
{
    ScopedActiveColorSpace space(0);
    RenderSettings* settings = Object::Produce<RenderSettings>();
    settings->Reset();
    m_Made.push_back(settings->GetInstanceID());
    SetManagerInContext(kRenderSettingsSlot, settings);
    const ColorRGBAf fogColor(0.2f, 0.4f, 0.9f, 1.0f);
    settings->SetFogColor(fogColor);

    const ModeCase modes[] = {
        {FogMode::kLinear, "c * quarn_FogParams.z + quarn_FogParams.w", 2.0f, 30.0f, 0.0f},
        {FogMode::kExponential, "exp2(-c * quarn_FogParams.y)", 0.0f, 300.0f, 0.08f},
        {FogMode::kExponentialSquared, "exp2(-(c * quarn_FogParams.x) * (c * quarn_FogParams.x))", 0.0f, 300.0f,
         0.06f},
    };
    // Three quads per mode, one row each, at three distances in three columns.
    const float distances[3] = {4.0f, 10.0f, 22.0f};
    const float columns[3] = {0.2f, 0.5f, 0.8f};
    const float rows[3] = {0.2f, 0.5f, 0.8f};
    const float tanHalfFov = std::tan(30.0f * 3.14159265f / 180.0f);
    const float aspect = m_BackBufferSize.x / m_BackBufferSize.y;
    const ColorRGBAf quadColor(0.9f, 0.6f, 0.1f, 1.0f);
    for (int m = 0; m < 3; ++m)
    {
        BuiltinShaderSource source;
        source.resourceName = "Test-Fog.shader";
        source.identifier = 0;
        source.shaderName = "Test/Fog";
        BuiltinShaderPass pass;
        pass.source = FogShaderText(modes[m].factor);
        source.passes.push_back(pass);
        source.colorProperties.push_back("_Color");
        Material& material = MakeMaterial(LoadShader(source, nullptr), quadColor);
        for (int i = 0; i < 3; ++i)
        {
            // A square a tenth of the view across, centred at its column and row.
            const float z = distances[i];
            const float halfView = z * tanHalfFov;
            const float x = (2.0f * columns[i] - 1.0f) * halfView * aspect, y = (2.0f * rows[m] - 1.0f) * halfView;
            const float half = 0.1f * halfView;
            AddQuad(material, QuadShape{x - half, y - half, x + half, y + half, z});
        }
    }
    Camera& camera = MakeCamera("Fog");
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    camera.SetAllowHDR(false);
    camera.SetAllowMSAA(false);
    camera.SetFieldOfView(60.0f);
    camera.SetNear(0.5f);
    camera.SetFar(100.0f);

    for (int m = 0; m < 3; ++m)
    {
        const ModeCase& c = modes[m];
        SCOPED_TRACE(static_cast<int>(c.mode));
        settings->SetFogMode(c.mode);
        settings->SetLinearFogDistances(c.start, c.end);
        settings->SetFogDensity(c.density);
        settings->SetFogEnabled(true);
        const Vector4f params = GetGfxDevice().GetBuiltinParamVector(kShaderVecFogParams);
        RenderFrame();
        for (int i = 0; i < 3; ++i)
        {
            const float f = FogFactor(c.mode, params, distances[i]);
            const uint32_t expected = ToRGBA(fogColor.r + (quadColor.r - fogColor.r) * f,
                                             fogColor.g + (quadColor.g - fogColor.g) * f,
                                             fogColor.b + (quadColor.b - fogColor.b) * f);
            const uint32_t actual = Pixel(columns[i], rows[m]);
            EXPECT_TRUE(PixelsWithin(actual, expected))
                << "distance " << distances[i] << " factor " << f << std::hex << " pixel " << actual << " expected "
                << expected;
            // Far enough apart that every distance shows its own blend.
            EXPECT_GT(f, 0.05f);
            EXPECT_LT(f, 0.95f);
        }
    }
    SetManagerInContext(kRenderSettingsSlot, nullptr);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("fog frames", __FILE__, __LINE__));
}
