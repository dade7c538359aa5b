// Lightmapped quads on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): a scene
// loaded additively after another scene's lightmaps appends its own to the current lightmap
// settings, and its quad, whose index the load moved past the first scene's, draws with its own
// lightmap (each lightmap one colour, read by a test shader's "LIGHTMAP_ON" variant).
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/LightmapSettingsManager.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

namespace LightmapSettingsGLESTestsLocal
{
// Both stages; with "LIGHTMAP_ON" the colour is the lightmap's texel at the scale-offset's offset.
std::string LightmappedText(bool lightmapped)
{
    std::string text = "#version 300 es\n";
    // GLSL requires the version directive to come before everything else, so the define goes after
    // it and still ahead of the conditionals that test it.
    if (lightmapped)
        text += "#define LIGHTMAP_ON\n";
    // One text serves both stages, split by the VERTEX and FRAGMENT guards. The lightmapped branch
    // samples at the offset alone, with no per-vertex coordinate, so a whole quad reads a single
    // texel.
    text += "#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
            "in highp vec4 _glesVertex;\n"
            "void main() { gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n#endif\n"
            "#ifdef FRAGMENT\nuniform mediump vec4 _Color;\nuniform highp vec4 quarn_LightmapST;\n"
            "uniform lowp sampler2D quarn_Lightmap;\nout mediump vec4 fragColor;\n"
            "void main() {\n"
            "#ifdef LIGHTMAP_ON\n"
            "fragColor = vec4(texture(quarn_Lightmap, quarn_LightmapST.zw).rgb, 1.0);\n"
            "#else\nfragColor = _Color;\n#endif\n}\n#endif\n";
    return text;
}

// Sets up the settings manager and one test shader on top of the forward loop fixture. Tests build
// settings objects and quads through the helpers, then render and read pixels back.
class LightmapSettingsGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        CreateLightmapSettingsManager();
        m_Manager = GetLightmapSettingsManagerPtr();
        ASSERT_NE(m_Manager, nullptr);
        BuiltinShaderSource source;
        source.resourceName = "Test-Lightmapped.shader";
        source.identifier = 0;
        source.shaderName = "Test/Lightmapped";
        BuiltinShaderPass pass;
        pass.source = LightmappedText(false);
        pass.variants.push_back({{"LIGHTMAP_ON"}, LightmappedText(true)});
        pass.lightMode = "ForwardBase";
        pass.depthTest = 4.0f;
        pass.depthWrite = true;
        source.passes.push_back(pass);
        source.colorProperties = {"_Color"};
        // White is what the plain variant outputs, which keeps it distinct from the colours of the
        // lightmaps.
        m_Material = &MakeMaterial(LoadShader(source, nullptr), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    }
    void TearDown() override
    {
        // A test leaves its own settings object in this slot, so the slot is emptied before the
        // base fixture tears down.
        SetManagerInContext(kLightmapSettingsSlot, nullptr);
        ForwardLoopGLESTest::TearDown();
    }
    // The order of the colours sets the lightmap indices: {kRed, kGreen} gives red index 0 and
    // green index 1.
    LightmapSettings& MakeSettings(const std::vector<uint32_t>& colours)
    {
        LightmapSettings* settings = Object::Produce<LightmapSettings>();
        settings->Reset();
        m_Made.push_back(settings->GetInstanceID());
        std::vector<LightmapData> lightmaps(colours.size());
        for (size_t i = 0; i < colours.size(); ++i)
            lightmaps[i].m_Lightmap = PPtr<Texture2D>(&MakeSolidTexture(colours[i]));
        settings->SetLightmaps(lightmaps.data(), lightmaps.size());
        settings->SetLightmapsMode(0);
        return *settings;
    }
    // The quad is centred on x and 0.4 wide, so x = -1 spans -1.2 to -0.8 and quads one unit apart
    // don't overlap.
    QuadRenderer& AddLightmappedQuad(float x, int32_t lightmapIndex)
    {
        QuadRenderer& quad = AddQuad(*m_Material, QuadShape{x - 0.2f, -0.2f, x + 0.2f, 0.2f, 5.0f});
        // The index is stored in 16 bits, so a negative argument would wrap: -1 becomes 65535.
        quad.GetDataBlock().lightmapIndex = static_cast<uint16_t>(lightmapIndex);
        return quad;
    }

    LightmapSettingsManager* m_Manager = nullptr;
    // Lightmapped and plain quads share this material, so a quad's lightmap index is what sets
    // them apart.
    Material* m_Material = nullptr;
};
} // namespace LightmapSettingsGLESTestsLocal
using namespace LightmapSettingsGLESTestsLocal;

TEST_F(LightmapSettingsGLESTest, AQuadOfASceneLoadedAfterAnotherScenesLightmapsDrawsWithItsOwnLightmap)
{
    ScopedActiveColorSpace space(0);
    constexpr uint32_t kRed = 0xE01010FFu, kGreen = 0x10C020FFu, kBlue = 0x2030D0FFu;
    LightmapSettings& first = MakeSettings({kRed, kGreen});
    // The first settings must be current before the loads, because the additive load appends to
    // the current object. That is why the checks below read first and not second.
    SetManagerInContext(kLightmapSettingsSlot, &first);
    Object* firstObjects[] = {&first};
    m_Manager->SceneLoaded(1, firstObjects, 1, LightmapSceneLoadMode::Single);
    LightmapSettings& second = MakeSettings({kBlue});
    Object* secondObjects[] = {&second};
    m_Manager->SceneLoaded(2, secondObjects, 1, LightmapSceneLoadMode::Additive);
    ASSERT_EQ(first.GetLightmaps().size(), 3u);
    // This has to be fatal, as the next line indexes element 1.
    ASSERT_EQ(first.GetLightmapSceneRanges().size(), 2u);
    // Scene 2 adds one lightmap, placed after the two already there, so its range starts at 2.
    EXPECT_EQ(first.GetLightmapSceneRanges()[1], (SceneDataRange{2, 2, 1, 0, 0}));

    // The second scene's quad stored index 0; the load moved it past the first scene's two.
    AddLightmappedQuad(-1.0f, 0);
    AddLightmappedQuad(0.0f, 1);
    // The quad is created after the load, so the shifted index is written directly: stored index 0
    // plus the first scene's two lightmaps gives 2, the blue one.
    AddLightmappedQuad(1.0f, 0 + 2);
    // This quad gets no lightmap index. It spans y 0.5 to 0.9, clear of the middle quad's top edge
    // at 0.2, and is read at its centre, 0.7.
    AddQuad(*m_Material, QuadShape{-0.2f, 0.5f, 0.2f, 0.9f, 5.0f});
    MakeOrthoCamera("lightmapped");
    RenderFrame();
    // Each colour has a different dominant channel, so a quad drawn with another's lightmap misses
    // by far more than the tolerance of 2.
    EXPECT_TRUE(PixelsWithin(WorldPixel(-1.0f, 0.0f), kRed, 2, false)) << std::hex << WorldPixel(-1.0f, 0.0f);
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.0f, 0.0f), kGreen, 2, false)) << std::hex << WorldPixel(0.0f, 0.0f);
    EXPECT_TRUE(PixelsWithin(WorldPixel(1.0f, 0.0f), kBlue, 2, false)) << std::hex << WorldPixel(1.0f, 0.0f);
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.0f, 0.7f), 0xFFFFFFFFu, 2, false)) << "not lightmapped: the plain variant";
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("lightmapped frames", __FILE__, __LINE__));
}
