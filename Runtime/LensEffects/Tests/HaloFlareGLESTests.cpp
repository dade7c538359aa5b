// Halos and lens flares drawn by a camera's render on the OpenGL ES device over the GL stand-in's
// context (Mesa, llvmpipe): the halo and flare shaders of these tests write the vertex colour, so a
// halo's centre pixel reads back as the colour its light hands the halo manager; halos reach the
// device batched (blocks of 64 halos, 21 vertices each), and flares set their pass up once per run
// of flares sharing a texture.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/LensEffects/Flare.h"
#include "Runtime/LensEffects/FlareLayer.h"
#include "Runtime/LensEffects/FlareManager.h"
#include "Runtime/LensEffects/HaloManager.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

#include <algorithm>
#include <string>

namespace HaloFlareGLESTests
{
// Positions in camera space under the device's matrices; the fragment is the vertex colour.
std::string VertexColorText()
{
    // One text holds both stages, and the VERTEX or FRAGMENT define picks the part that is
    // compiled. No texture is sampled, so texture coordinates and texture contents play no part in
    // the pixels.
    return "#version 300 es\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
           "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\nout mediump vec4 vColor;\n"
           "void main() {\nvColor = _glesColor;\ngl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex);\n}\n"
           "#endif\n#ifdef FRAGMENT\nin mediump vec4 vColor;\nout mediump vec4 fragColor;\n"
           "void main() { fragColor = vColor; }\n#endif\n";
}

// Packs red into the top byte and forces alpha to 0xFF, so (255, 128, 0) becomes 0xFF8000FF
// whatever its alpha. The clear colour 0x000000FF in the tests is opaque black in the same layout.
uint32_t ToRGBA(const ColorRGBA32& c)
{
    return uint32_t{c.r} << 24 | uint32_t{c.g} << 16 | uint32_t{c.b} << 8 | 0xFFu;
}

// Puts graphics and render settings of its own into the manager context for each test, with both
// lens effect shaders replaced by the vertex colour one, and puts the previous settings back
// afterwards.
class HaloFlareGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be checked
        // here before going on.
        if (HasFatalFailure())
            return;
        UseShaderPassContext();
        m_Graphics = Object::Produce<GraphicsSettings>();
        m_Graphics->Reset();
        m_Made.push_back(m_Graphics->GetInstanceID());
        // Read before the slot is overwritten, since TearDown needs it to restore the context.
        m_PreviousGraphics = GetGraphicsSettingsPtr();
        SetManagerInContext(kGraphicsSettingsSlot, m_Graphics);
        m_Settings = Object::Produce<RenderSettings>();
        m_Settings->Reset();
        m_Made.push_back(m_Settings->GetInstanceID());
        m_PreviousSettings = GetRenderSettingsPtr();
        SetManagerInContext(kRenderSettingsSlot, m_Settings);
        // Both effects get the same shader text under different names, so each has a shader of its
        // own to resolve.
        for (BuiltinShaderType type : {kBuiltinShaderLightHalo, kBuiltinShaderLensFlare})
        {
            BuiltinShaderSource source;
            source.resourceName = type == kBuiltinShaderLightHalo ? "Test-Halo.shader" : "Test-Flare.shader";
            source.shaderName = type == kBuiltinShaderLightHalo ? "Test/Halo" : "Test/Flare";
            BuiltinShaderPass pass;
            pass.source = VertexColorText();
            source.passes.push_back(pass);
            BuiltinShaderSettings& entry = m_Graphics->GetBuiltinShaderSettingsForEdit(type);
            entry.m_Mode = 1;
            entry.m_Shader.instanceID = LoadShader(source, nullptr).GetInstanceID();
        }
    }
    void TearDown() override
    {
        // SetUp may have returned early. A null member then means that the slot was not replaced
        // and must be left as it is.
        if (m_Graphics != nullptr)
            SetManagerInContext(kGraphicsSettingsSlot, m_PreviousGraphics);
        if (m_Settings != nullptr)
            SetManagerInContext(kRenderSettingsSlot, m_PreviousSettings);
        ForwardLoopGLESTest::TearDown();
    }

    GameObject& MakeObject(const char* name, const char* const* components, const Vector3f& position)
    {
        GameObject& object = CreateActiveGameObjectWithComponents(name, components);
        // The qualified name picks the list of game objects in CameraTest. The plain m_Made used
        // elsewhere in this class is a different list, which takes instance IDs.
        CameraTest::m_Made.push_back(&object);
        object.QueryTransform()->SetPosition(position);
        return object;
    }
    Light& MakeHaloLight(const Vector3f& position, float range, const ColorRGBAf& color)
    {
        static const char* const kComponents[] = {"Transform", "Light", nullptr};
        Light& light = *MakeObject("Halo light", kComponents, position).QueryComponent<Light>();
        light.SetRange(range);
        light.SetColor(color);
        // Switched on last, so the entry this creates already takes the range and colour set
        // above.
        light.SetDrawHalo(true);
        return light;
    }

    GraphicsSettings* m_Graphics = nullptr;
    // What the context held before SetUp; put back by TearDown.
    GraphicsSettings* m_PreviousGraphics = nullptr;
    RenderSettings* m_Settings = nullptr;
    RenderSettings* m_PreviousSettings = nullptr;
};
} // namespace HaloFlareGLESTests
using namespace HaloFlareGLESTests;

TEST_F(HaloFlareGLESTest, AHalosCentrePixelIsTheLightsColourTimesTheHaloStrength)
{
    // Set before the light is made, because the strength goes into both the size and the colour of
    // its entry.
    m_Settings->SetHaloStrength(0.5f);
    // Range 2 at strength 0.5: a quad of half width 1, far enough in front (z -5) not to fade.
    Light& light = MakeHaloLight(Vector3f(0.0f, 0.0f, 5.0f), 2.0f, ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    ASSERT_NE(light.GetHaloHandle(), 0);
    MakeOrthoCamera("Halo");
    RenderFrame();

    const ColorRGBAf display = light.GetLightData().GetDisplayColor();
    const float strength = LinearToGammaSpace(0.5f);
    // Repeats the scaling in UpdateHalo. The alpha given here has no effect, as ToRGBA writes
    // 0xFF.
    const ColorRGBA32 expected =
        ToColorRGBA32(ColorRGBAf(display.r * strength, display.g * strength, display.b * strength, 1.0f));
    EXPECT_EQ(GetHaloManager().GetLastDraw().haloCount, 1u);
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.0f, 0.0f), ToRGBA(expected), 2, false))
        << std::hex << WorldPixel(0.0f, 0.0f) << " expected " << ToRGBA(expected);
    // Beyond the quad's corners: the clear colour.
    EXPECT_TRUE(PixelsWithin(Pixel(0.02f, 0.98f), 0x000000FFu, 2, false)) << std::hex << Pixel(0.02f, 0.98f);

    // The light switched off takes its halo away.
    light.SetEnabled(false);
    // The handle is cleared by the switch itself, before another frame is rendered.
    EXPECT_EQ(light.GetHaloHandle(), 0);
    RenderFrame();
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.0f, 0.0f), 0x000000FFu, 2, false));
}

// Of 67 halos two are left out. The other 65 fill one block of 64 and start a second, and 65 x 21
// vertices make 1365.
TEST_F(HaloFlareGLESTest, VisibleHalosAreBatchedInBlocksOf64AndTheRestLeftOut)
{
    HaloManager& halos = GetHaloManager();
    static const char* const kComponents[] = {"Transform", nullptr};
    std::vector<int32_t> handles;
    // Adds a halo that belongs to no light. The handles are collected because this is the shared
    // manager, whose entries would otherwise outlast the test.
    auto add = [&](const Vector3f& position, uint32_t layerBit, float size) {
        Transform* transform = MakeObject("Halo", kComponents, position).QueryTransform();
        handles.push_back(halos.AddHalo(kLightHaloSystem));
        halos.UpdateHalo(handles.back(), transform, ColorRGBA32(255, 255, 255, 255), layerBit, nullptr, size);
    };
    // The row runs from x -0.9 to 0.7 in steps of 0.025, and number 36 lands on x 0, where the
    // white pixel is read.
    for (int i = 0; i < 65; ++i)
        add(Vector3f(-0.9f + 0.025f * static_cast<float>(i), 0.0f, 5.0f), 1u, 0.1f);
    add(Vector3f(0.0f, 0.5f, 5.0f), 1u, 6.0f);    // closer than its size: z -5 > -6
    add(Vector3f(0.0f, -0.5f, 5.0f), 1u << 9, 0.1f); // on a layer the camera does not see
    Camera& camera = MakeOrthoCamera("Halos");
    // Clears just bit 9, so layer bit 1 of the other halos stays visible.
    camera.SetCullingMask(~(1u << 9));
    RenderFrame();
    const HaloDrawRecord& draw = halos.GetLastDraw();
    EXPECT_EQ(draw.haloCount, 65u);
    EXPECT_EQ(draw.blockCount, 2u);
    EXPECT_EQ(draw.vertexCount, 1365u);
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.0f, 0.0f), 0xFFFFFFFFu, 2, false));
    // The row reaches only 0.1 below y 0, so this pixel could be lit only by the halo on the
    // hidden layer.
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.0f, -0.5f), 0x000000FFu, 2, false));

    // A cull with a replacement shader shows no halos.
    CullResults replaced;
    // Any shader that resolves will do as the replacement; the halo one is at hand. It must not be
    // null, or the checks below would describe an ordinary cull.
    replaced.replacementShader =
        PPtr<Shader>(m_Graphics->GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader.instanceID).Resolve();
    ASSERT_NE(replaced.replacementShader, nullptr);
    EXPECT_FALSE(halos.HasHalos(&replaced));
    EXPECT_TRUE(halos.HasHalos(nullptr));
    // Called directly, without the HasHalos check that the render hook makes first. The record
    // must drop from 65 to 0 rather than keep the previous draw.
    halos.RenderHalos(&replaced, GetShaderPassContextOrFallback(), camera.GetWorldToCameraMatrix());
    EXPECT_EQ(halos.GetLastDraw().haloCount, 0u);
    for (int32_t handle : handles)
        halos.RemoveHalo(handle, nullptr);
}

// A run is a stretch of neighbouring flares with one texture. The test counts pass setups for
// three flares with and without a different texture in the middle.
TEST_F(HaloFlareGLESTest, FlaresSharingATextureSetThePassUpOncePerRun)
{
    static const char* const kCameraParts[] = {"Transform", "Camera", "FlareLayer", nullptr};
    GameObject& cameraObject = MakeObject("Flare camera", kCameraParts, Vector3f(0.0f, 0.0f, 0.0f));
    Camera& camera = *cameraObject.QueryComponent<Camera>();
    camera.Reset();
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    camera.SetAllowHDR(false);
    camera.SetAllowMSAA(false);
    camera.SetEnabled(false);
    camera.SetEnabled(true);
    cameraObject.QueryComponent<FlareLayer>()->SetEnabled(false);
    cameraObject.QueryComponent<FlareLayer>()->SetEnabled(true);
    FlareManager& flares = GetFlareManager();
    // The enabled flare layer is what gives the camera its fades, and without them the cases below
    // would have nothing to draw.
    ASSERT_NE(flares.GetFades(camera), nullptr);

    // The shader does not sample these textures; what matters is whether two flares point at the
    // same one.
    auto makeTexture = [&]() -> RenderTexture& {
        RenderTexture* texture = Object::Produce<RenderTexture>();
        texture->Reset();
        texture->SetWidth(8);
        texture->SetHeight(8);
        m_Made.push_back(texture->GetInstanceID());
        return *texture;
    };
    RenderTexture& first = makeTexture();
    RenderTexture& second = makeTexture();
    // Each call makes a new flare with two elements, so flares share a pass setup through their
    // texture and not through being the same asset.
    auto makeFlare = [&](Texture& texture) -> Flare& {
        Flare* flare = Object::Produce<Flare>();
        m_Made.push_back(flare->GetInstanceID());
        flare->SetTexture(&texture);
        flare->GetElementsForEdit().push_back(FlareElement());
        flare->GetElementsForEdit().push_back(FlareElement());
        return *flare;
    };
    static const char* const kPoint[] = {"Transform", nullptr};
    Transform* point = MakeObject("Flare point", kPoint, Vector3f(0.1f, 0.1f, 5.0f)).QueryTransform();
    struct Case
    {
        const char* name;
        bool middleUsesSecond;
        uint32_t passSetups;
    };
    // With one texture the order is first, first, first: a single run. With the other between it
    // is first, second, first: three runs, because flares are not regrouped by texture.
    const Case cases[] = {{"one texture", false, 1}, {"another texture between", true, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> handles;
        for (int i = 0; i < 3; ++i)
        {
            Flare& flare = makeFlare(i == 1 && c.middleUsesSecond ? static_cast<Texture&>(second) : first);
            handles.push_back(flares.AddFlare(1));
            flares.UpdateFlare(handles.back(), &flare, point, false, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1u, 6u, 1.0f,
                               3.0f);
        }
        RenderFrame();
        EXPECT_EQ(flares.GetLastDraw().flareCount, 3u);
        EXPECT_EQ(flares.GetLastDraw().elementCount, 6u);
        EXPECT_EQ(flares.GetLastDraw().passSetups, c.passSetups);
        // Sharing a setup does not merge the draws: each flare still has its own, with 2 elements
        // apiece making the 6 above.
        EXPECT_EQ(flares.GetLastDraw().draws, 3u);
        // Empties the table again, so the next case also counts just its own three flares.
        for (int32_t handle : handles)
            flares.RemoveFlare(handle);
    }

    // Without the flare layer the camera draws no flares.
    cameraObject.QueryComponent<FlareLayer>()->SetEnabled(false);
    // Disabling the layer is enough to drop the fades, though the camera itself stays enabled.
    EXPECT_EQ(flares.GetFades(camera), nullptr);
}
