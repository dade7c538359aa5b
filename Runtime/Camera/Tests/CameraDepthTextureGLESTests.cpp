// A camera's depth texture on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe):
// quads at known depths drawn with the depth-texture mode set; a final image effect samples
// "_CameraDepthTexture" into the back buffer, which then holds the depths the projection gives; a
// transparent quad and one whose shader has no shadow-caster pass stay out of the depth texture.
// The job split of the depth and replacement passes is checked without a device.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace CameraDepthTextureTestsCpp
{
// The depth texture's red channel over the blit's quad.
const char* const kShowDepthSource =
    "#version 300 es\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\n"
    "void main() { vUV = _glesMultiTexCoord0; gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n"
    "#endif\n#ifdef FRAGMENT\nuniform highp sampler2D _CameraDepthTexture;\nin highp vec2 vUV;\n"
    "out highp vec4 fragColor;\n"
    "void main() { highp float d = texture(_CameraDepthTexture, vUV).r; fragColor = vec4(d, d, d, 1.0); }\n#endif\n";

// The effect's runs in the test that counts them, which sets it to 0 first: other tests run the
// effect too, in any order.
int s_ShowDepthRuns = 0;
// Image filter callback that draws source to destination with the effect's material. The component
// must be that Material, since it is cast without a check. The material's shader reads a camera
// texture by its global name, so what lands in the destination is that texture and not the source
// image; both the depth and the depth-normals tests use it this way.
void ShowDepth(Object* component, RenderTexture* source, RenderTexture* destination)
{
    ++s_ShowDepthRuns;
    ImageFilters::Blit(*GetShaderPassContext(), source, destination, 0, *static_cast<Material*>(component), -1,
                       BlitFlags::kBindDestination, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

// The unlit shader's pass a second time as the shadow caster.
void AddCasterPass(Shader& written)
{
    SerializedSubShader& sub = written.GetParsedForm()->m_SubShaders[0];
    // A full copy, so the caster keeps the first pass's program and state and differs only in its
    // LightMode tag. Being a separate object, it also stays valid while push_back grows the pass
    // list.
    SerializedPass caster = sub.m_Passes[0];
    caster.m_State.m_Tags.tags[shadertag::LightMode.id] = shadertag::ShadowCaster.id;
    sub.m_Passes.push_back(caster);
}

// Shows the depth-normals texture's colour channels and forces alpha to 1, so the stored alpha
// never reaches the back buffer.
const char* const kShowDepthNormalsSource =
    "#version 300 es\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\n"
    "void main() { vUV = _glesMultiTexCoord0; gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n"
    "#endif\n#ifdef FRAGMENT\nuniform lowp sampler2D _CameraDepthNormalsTexture;\nin highp vec2 vUV;\n"
    "out mediump vec4 fragColor;\n"
    "void main() { fragColor = vec4(texture(_CameraDepthNormalsTexture, vUV).rgb, 1.0); }\n#endif\n";

// The value is a template argument so that each instantiation is a plain function that LoadShader
// can take as its edit step: 0 tags the first sub-shader "Opaque", and other values tag it
// "Other". The replacement pass picks objects by this tag.
template <int Value> void TagRenderType(Shader& written)
{
    SerializedSubShader& sub = written.GetParsedForm()->m_SubShaders[0];
    sub.m_Tags.tags[shadertag::RenderType.id] = ShaderTag(Value == 0 ? "Opaque" : "Other").id;
}

// LoadShader takes a single edit function, so this one joins the two edits for shaders that need a
// caster pass and the "Opaque" tag.
void OpaqueCaster(Shader& written)
{
    AddCasterPass(written);
    TagRenderType<0>(written);
}

} // namespace CameraDepthTextureTestsCpp

using namespace CameraDepthTextureTestsCpp;

TEST_F(ForwardLoopGLESTest, TheDepthTextureHoldsTheOpaqueCastersDepthsAndNothingElse)
{
    ScopedPassContext passContext;
    BuiltinShaderSource unlit = BuiltinShaderReadBack::FindBuiltinSource("Unlit-VertexColor.shader");
    // Depth test and depth write are set on the source, before AddCasterPass duplicates the pass,
    // so the caster pass has them too. Without depth writes the quads would leave the depth
    // texture at its cleared value.
    unlit.passes[0].depthTest = 4.0f;
    unlit.passes[0].depthWrite = true;
    unlit.passes[0].instancedSource.clear();
    Shader& caster = LoadShader(unlit, &AddCasterPass);
    // Checks that the added pass came through loading; the next check makes sure it is found by
    // its tag, as the depth pass needs it to be.
    ASSERT_EQ(caster.GetShaderLabShader()->GetSubShader(0).GetPassCount(), 2);
    int32_t casterPass = -1;
    ASSERT_NE(caster.GetShadowCasterPass(0, casterPass), nullptr);
    Shader& plain = LoadUnlit(false);

    BuiltinShaderSource show;
    show.resourceName = "Test-ShowDepth.shader";
    show.identifier = 0;
    show.shaderName = "Test/ShowDepth";
    BuiltinShaderPass pass;
    pass.source = kShowDepthSource;
    show.passes.push_back(pass);
    Material& showDepth = MakeMaterial(LoadShader(show, nullptr), ColorRGBAf(1, 1, 1, 1));

    Camera& camera = MakeOrthoCamera("Depth");
    // Near 1 and far 11 give a range of 10, so a quad at distance 3 stores 0.2 and one at 8 stores
    // 0.7. In the 8-bit back buffer these become 51 and 179.
    camera.SetNear(1.0f);
    camera.SetFar(11.0f);
    camera.SetDepthTextureMode(kCameraDepthTexture);
    ImageFilterEntry effect;
    effect.component = &showDepth;
    effect.renderFunc = &ShowDepth;
    camera.GetImageFilters().AddImageFilter(effect);
    AddQuad(MakeMaterial(caster, ColorRGBAf(1, 0, 0, 1)), QuadShape{-0.9f, -0.5f, -0.1f, 0.5f, 3.0f});
    AddQuad(MakeMaterial(caster, ColorRGBAf(0, 1, 0, 1)), QuadShape{0.1f, -0.5f, 0.9f, 0.5f, 8.0f});
    Material& transparent = MakeMaterial(caster, ColorRGBAf(0, 0, 1, 1));
    // The material uses the same caster shader as the opaque quads, so its render queue is the
    // only thing that keeps this quad out of the depth texture.
    transparent.SetCustomRenderQueue(3000);
    AddQuad(transparent, QuadShape{-0.9f, 0.6f, -0.1f, 0.9f, 2.0f});
    AddQuad(MakeMaterial(plain, ColorRGBAf(1, 1, 0, 1)), QuadShape{0.1f, 0.6f, 0.9f, 0.9f, 2.0f});
    // Taken before the frame, so that an equal count afterwards shows that every temporary texture
    // the render took was given back.
    const uint32_t liveBefore = GetTemporaryRenderTextureLiveCount();
    s_ShowDepthRuns = 0;
    bool hadDepth = false;
    // The depth texture is gone once the frame is over, so its presence is recorded from a message
    // sent while the camera still holds it.
    OnMessage("Depth", "OnPostRender", [&hadDepth](Camera& c) { hadDepth = c.GetDepthTexture() != nullptr; });

    RenderFrame();
    EXPECT_TRUE(GetGraphicsCaps().m_RenderTextures.hasNativeDepth);
    EXPECT_TRUE(hadDepth) << "the camera's depth texture lives through its render";

    EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), liveBefore) << "the depth texture went back at the render's end";
    EXPECT_EQ(camera.GetDepthTexture(), nullptr);
    EXPECT_EQ(s_ShowDepthRuns, 1);
    // An orthographic projection stores (distance - near) / (far - near).
    struct Probe
    {
        const char* what;
        float x, y;
        float depth;
    };
    const Probe probes[] = {
        {"near quad", -0.5f, 0.0f, (3.0f - 1.0f) / 10.0f},
        {"far quad", 0.5f, 0.0f, (8.0f - 1.0f) / 10.0f},
        {"transparent quad: cleared depth", -0.5f, 0.75f, 1.0f},
        {"no shadow caster: cleared depth", 0.5f, 0.75f, 1.0f},
    };
    for (const Probe& probe : probes)
    {
        const uint32_t pixel = WorldPixel(probe.x, probe.y);
        // Red is the top byte of the pixel; the effect writes the depth to red, green and blue
        // alike, so one channel is enough.
        const int red = static_cast<int>(pixel >> 24);
        // Two levels out of 255 are allowed for rounding in the depth format and in the back
        // buffer.
        EXPECT_LE(std::abs(red - static_cast<int>(std::lround(probe.depth * 255.0f))), 2)
            << probe.what << ": " << red;
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("depth texture", __FILE__, __LINE__));
}

TEST_F(ForwardLoopGLESTest, TheReplacementPassDrawsTheMatchingObjectsOnly)
{
    ScopedPassContext passContext;
    // Makes a single-pass shader source from GLSL text, using the one name for both the resource
    // and the shader.
    auto source = [](const char* name, const char* text) {
        BuiltinShaderSource made;
        made.resourceName = name;
        made.identifier = 0;
        made.shaderName = name;
        BuiltinShaderPass pass;
        pass.source = text;
        made.passes.push_back(pass);
        return made;
    };
    // The replacement: one sub-shader for "Opaque", two passes adding up to magenta.
    BuiltinShaderSource replacementSource = BuiltinShaderReadBack::FindBuiltinSource("Unlit-VertexColor.shader");
    replacementSource.passes[0].instancedSource.clear();
    // Copied after the instanced source is cleared, so neither pass has one. The copy adds its
    // colour to what the first pass drew: 0x80 and 0x80 saturate to 0xFF, while a single pass
    // would leave 0x80. The expected magenta therefore proves that both passes ran.
    BuiltinShaderPass added = replacementSource.passes[0];
    added.srcBlend = 1.0f;
    added.destBlend = 1.0f;
    replacementSource.passes.push_back(added);
    Shader& replacement = LoadShader(replacementSource, &TagRenderType<0>);
    GraphicsSettings* settings = Object::Produce<GraphicsSettings>();
    settings->Reset();
    m_Made.push_back(settings->GetInstanceID());
    // The settings are reached through a global slot, so the previous ones are kept and put back
    // after the frame.
    GraphicsSettings* previous = GetGraphicsSettingsPtr();
    SetManagerInContext(kGraphicsSettingsSlot, settings);
    BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettingsForEdit(kBuiltinShaderDepthNormals);
    entry.m_Mode = 1;
    // Makes the replacement shader the one used for the depth-normals pass.
    entry.m_Shader.instanceID = replacement.GetInstanceID();

    BuiltinShaderSource unlit = BuiltinShaderReadBack::FindBuiltinSource("Unlit-VertexColor.shader");
    unlit.passes[0].instancedSource.clear();
    Shader& opaque = LoadShader(unlit, &TagRenderType<0>);
    // Built from the same source as the opaque shader, with only the RenderType tag changed, so a
    // difference on screen can come from the tag alone.
    Shader& other = LoadShader(unlit, &TagRenderType<1>);
    Material& show = MakeMaterial(LoadShader(source("Test-ShowDepthNormals.shader", kShowDepthNormalsSource), nullptr),
                                  ColorRGBAf(1, 1, 1, 1));
    Camera& camera = MakeOrthoCamera("Replaced");
    camera.SetDepthTextureMode(kCameraDepthNormalsTexture);
    ImageFilterEntry effect;
    effect.component = &show;
    effect.renderFunc = &ShowDepth;
    camera.GetImageFilters().AddImageFilter(effect);
    // The replacement's vertex colour is the quads' own: the magenta quads are drawn by it.
    AddQuad(MakeMaterial(opaque, ColorRGBAf(1, 1, 1, 1)), QuadShape{-0.9f, -0.5f, -0.1f, 0.5f, 5.0f, 0x800080FFu});
    AddQuad(MakeMaterial(other, ColorRGBAf(1, 1, 1, 1)), QuadShape{0.1f, -0.5f, 0.9f, 0.5f, 5.0f, 0x800080FFu});
    QuadRenderer& shadowsOnly =
        AddQuad(MakeMaterial(opaque, ColorRGBAf(1, 1, 1, 1)), QuadShape{-0.9f, 0.6f, -0.1f, 0.9f, 5.0f, 0x800080FFu});
    // This quad has the matching tag and would be drawn by the replacement if its casting mode did
    // not keep it out of the visible nodes.
    shadowsOnly.SetShadowCastingMode(ShadowCastingMode::ShadowsOnly);

    RenderFrame();
    SetManagerInContext(kGraphicsSettingsSlot, previous);

    // Compares red, green and blue within two levels. The shifts 8, 16 and 24 skip the lowest
    // byte, which is alpha.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 8; shift < 32; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
                return false;
        return true;
    };
    // Two additive passes of half magenta: (1, 0, 1); the cleared depth-normals are (0.5, 0.5, 1).
    const struct
    {
        const char* what;
        float x, y;
        uint32_t rgba;
    } probes[] = {
        {"matching tag", -0.5f, 0.0f, 0xFF00FFFFu},
        {"other tag: absent", 0.5f, 0.0f, 0x8080FFFFu},
        // Culling keeps shadows-only renderers out of the camera's visible nodes.
        {"shadows-only renderer: absent", -0.5f, 0.75f, 0x8080FFFFu},
        {"nothing", 0.5f, 0.75f, 0x8080FFFFu},
    };
    for (const auto& probe : probes)
        EXPECT_TRUE(near(WorldPixel(probe.x, probe.y), probe.rgba)) << probe.what << ": " << std::hex
                                                                     << WorldPixel(probe.x, probe.y);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("replacement pass", __FILE__, __LINE__));
}

// The expected sizes follow from rounding records / 256 up and capping that at the device's job
// count, with at least one job when there are records. 300 records give two jobs and 1000 give
// four, or two if the device has only two; a job count of 0 still gives one job. With 301 records
// each job gets 301 / 2 = 150 and the last takes the odd one, making 151.
TEST(DepthPassJobs, SplitIntoAtMostOneJobPer256RecordsTheLastTakingTheRest)
{
    struct Case
    {
        int32_t records;
        int32_t deviceJobs;
        std::vector<int32_t> sizes;
    };
    const Case cases[] = {
        {0, 4, {}},
        {100, 4, {100}},
        {300, 4, {150, 150}},
        {301, 4, {150, 151}},
        {1000, 2, {500, 500}},
        {1000, 8, {250, 250, 250, 250}},
        {10, 0, {10}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<RenderJobRange> ranges(kMemTempAlloc);
        SplitDepthPassJobs(c.records, c.deviceJobs, ranges);
        std::vector<int32_t> sizes;
        int32_t next = 0;
        for (const RenderJobRange& range : ranges)
        {
            // Each range must start where the one before it ended, with the end exclusive.
            // Together with the sizes this proves that no record is skipped or drawn twice.
            EXPECT_EQ(range.first, next) << c.records;
            sizes.push_back(range.end - range.first);
            next = range.end;
        }
        EXPECT_EQ(sizes, c.sizes) << c.records << " records, " << c.deviceJobs << " jobs";
    }
}

// The fields from the top bit down are sub-shader (8 bits), static batch (14), depth (10),
// material (8), sub-mesh (8) and mesh (16). Keys are compared as whole integers, so a higher field
// outweighs everything below it.
TEST(DepthPassSortKey, FieldsSitWhereTheKeyOrdersThem)
{
    const float depth = 3.0f;
    uint32_t depthBits = 0;
    // Copying the bytes is the defined way to read a float's bit pattern; 3.0f gives 0x40400000,
    // whose top ten bits are 0x101.
    std::memcpy(&depthBits, &depth, sizeof(depthBits));
    const uint64_t key = MakeDepthSortKey(5, false, 0x12345u, depth, 0x202, 0x0304);
    EXPECT_EQ(key >> 56, 5u) << "the sub-shader";
    // Objects outside a static batch get all ones here, so within a sub-shader they sort after
    // batched ones, except a batch whose own low 14 bits are all ones.
    EXPECT_EQ((key >> 42) & 0x3FFFu, 0x3FFFu) << "not statically batched";
    EXPECT_EQ((key >> 32) & 0x3FFu, depthBits >> 22) << "the depth's top ten bits";
    // The material 0x202 is halved to 0x101 and cut to 0x01. The sub-mesh 0x0304 does not fit its
    // 8-bit field, so its high byte 0x03 spills into this one, giving 0x01 | 0x03 = 0x03.
    EXPECT_EQ((key >> 24) & 0xFFu, (0x101u & 0xFFu) | 0x03u) << "material, ORed with the sub-mesh's high byte";
    EXPECT_EQ((key >> 16) & 0xFFu, 0x04u) << "the sub-mesh's low byte";
    // Only the low 16 bits of the mesh are kept, so 0x12345 becomes 0x2345. Meshes that differ
    // only above that share the same field value.
    EXPECT_EQ(key & 0xFFFFu, 0x2345u) << "the mesh";
    const uint64_t batched = MakeDepthSortKey(5, true, 0x12345u, depth, 0x202, 0x0304);
    EXPECT_EQ((batched >> 42) & 0x3FFFu, 0x2345u) << "the static batch's mesh";
    // The bits of positive floats rise with their value, so their top bits sort by distance: 1.0f
    // gives 0xFE and 4.0f gives 0x102.
    EXPECT_LT(MakeDepthSortKey(0, false, 1, 1.0f, 0, 0), MakeDepthSortKey(0, false, 1, 4.0f, 0, 0)) << "near first";
}

TEST_F(ForwardLoopGLESTest, TheReplacementPassDrawsShadowsOnlyNodesTheDepthPassLeavesOut)
{
    ScopedPassContext passContext;
    BuiltinShaderSource unlit = BuiltinShaderReadBack::FindBuiltinSource("Unlit-VertexColor.shader");
    unlit.passes[0].instancedSource.clear();
    // One shader serves both passes: its caster pass is drawn by the depth pass, and its "Opaque"
    // tag lets it match itself as the replacement.
    Shader& caster = LoadShader(unlit, &OpaqueCaster);
    Camera& camera = MakeOrthoCamera("Passes");
    AddQuad(MakeMaterial(caster, ColorRGBAf(1, 1, 1, 1)), QuadShape{-0.9f, -0.5f, -0.1f, 0.5f, 5.0f, 0xFF00FFFFu});
    AddQuad(MakeMaterial(caster, ColorRGBAf(1, 1, 1, 1)), QuadShape{0.1f, -0.5f, 0.9f, 0.5f, 5.0f, 0x00FFFFFFu});
    CullResults results;
    camera.Cull(results);
    SharedRendererScene* shared = results.GetOrCreateSharedRendererScene();
    ASSERT_NE(shared, nullptr);
    RenderNodeQueue& queue = shared->queue;
    // The loop below indexes two nodes, so the test must stop here if culling prepared any other
    // number.
    ASSERT_EQ(queue.GetPreparedNodeCount(), 2u);
    // Culling keeps shadows-only renderers out of a camera's nodes; a node list may still hold one
    // (a render-object list, a node queue of another cull): the left quad's node becomes one.
    for (uint32_t i = 0; i < 2; ++i)
        if (queue.GetNode(i).worldAABB.m_Center.x < 0.0f)
            queue.GetNode(i).rendererFlags |= kShadowsOnlyFlagBits;

    GfxDevice& device = GetGfxDevice();
    // A frame is opened only if none is running, and only a frame opened here is closed at the
    // end, so begin and end stay paired.
    const bool opened = !device.IsInsideFrame();
    if (opened)
        device.BeginFrame();
    uint32_t depthPass[2] = {};
    uint32_t replacementPass[2] = {};
    {
        // Makes this camera the rendering one for both passes; the scope is left before the frame
        // is ended.
        CameraRenderingScope scope(camera);
        ShaderPassContext& context = *GetShaderPassContext();
        RenderTexture::SetActive(nullptr);
        camera.SetupRender(&context, camera.GetRenderMatrices(), CameraRenderFlags::kSetViewport);
        device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        RenderCameraDepthPass(*shared, ShaderReplacement(), 0, context);
        // Read before the second clear, which wipes what the depth pass drew.
        depthPass[0] = WorldPixel(-0.5f, 0.0f);
        depthPass[1] = WorldPixel(0.5f, 0.0f);
        // Clears colour and depth again, so the replacement pass is neither hidden by the first
        // pass's depths nor credited with its pixels.
        device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        RenderCameraReplacementPass(*shared, caster, "RenderType", context);
        replacementPass[0] = WorldPixel(-0.5f, 0.0f);
        replacementPass[1] = WorldPixel(0.5f, 0.0f);
    }
    if (opened)
        device.EndFrame();
    // The caster pass draws the vertex colour as the unlit pass does.
    EXPECT_EQ(depthPass[0] >> 8, 0x000000u) << "shadows only: not in depth " << std::hex << depthPass[0];
    // The shift drops alpha. The right quad's vertex colour 0x00FFFFFF is left as 0x00FFFF, while
    // a quad that was not drawn shows the black of the clear.
    EXPECT_EQ(depthPass[1] >> 8, 0x00FFFFu) << std::hex << depthPass[1];
    EXPECT_EQ(replacementPass[0] >> 8, 0xFF00FFu) << "shadows only: replaced " << std::hex << replacementPass[0];
    EXPECT_EQ(replacementPass[1] >> 8, 0x00FFFFu) << std::hex << replacementPass[1];
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("depth and replacement passes", __FILE__, __LINE__));
}

TEST_F(ForwardLoopGLESTest, TheODSWorldTextureDrawsWithTheDiffuseFallbackOrIsNotMade)
{
    ScopedPassContext passContext;
    Camera& camera = MakeOrthoCamera("ODS");
    CullResults results;
    camera.Cull(results);
    m_Log.Clear();
    camera.UpdateODSWorldTexture(results);
    EXPECT_EQ(camera.GetODSWorldTexture(), nullptr) << "neither shader: no texture";
    EXPECT_TRUE(m_Log.HasEntryContaining("Unable to find ODSWorldTexture shader"));
    // Emptied so that the next check sees only what the second update logs.
    m_Log.Clear();
    camera.UpdateODSWorldTexture(results);
    EXPECT_FALSE(m_Log.HasEntryContaining("Unable to find ODSWorldTexture shader")) << "looked up once";

    BuiltinShaderSource diffuse = BuiltinShaderReadBack::FindBuiltinSource("Unlit-VertexColor.shader");
    diffuse.passes[0].instancedSource.clear();
    // The fallback is looked up by shader name, so the unlit source is loaded under the name
    // "Diffuse".
    diffuse.shaderName = "Diffuse";
    Shader& fallback = LoadShader(diffuse, &TagRenderType<0>);
    ASSERT_EQ(Shader::FindShaderByName("Diffuse"), &fallback);
    // A second camera is needed because the first has already done its lookup and does not repeat
    // it.
    Camera& other = MakeOrthoCamera("ODS fallback");
    CullResults otherResults;
    other.Cull(otherResults);
    m_Log.Clear();
    {
        // The temporaries take the rendering camera's size.
        CameraRenderingScope scope(other);
        other.UpdateODSWorldTexture(otherResults);
    }
    // The missing shader is reported even though the fallback then draws the texture. It also
    // shows that the lookup is remembered for each camera, as the first one had gone quiet.
    EXPECT_TRUE(m_Log.HasEntryContaining("Unable to find ODSWorldTexture shader"));
    RenderTexture* texture = other.GetODSWorldTexture();
    ASSERT_NE(texture, nullptr) << m_Log.GetConsoleText().c_str();
    EXPECT_STREQ(texture->GetName(), "Camera ODSWorldTexture");
    // Counted while the texture is still held, so the release may lower the number but must not
    // raise it.
    const uint32_t liveBefore = GetTemporaryRenderTextureLiveCount();
    other.ReleaseDepthTextures();
    EXPECT_EQ(other.GetODSWorldTexture(), nullptr);
    EXPECT_LE(GetTemporaryRenderTextureLiveCount(), liveBefore);
    RenderTexture::SetActive(nullptr);
}

TEST_F(ForwardLoopGLESTest, TheDepthTypeTexturesFollowThePathTheModeAndScreenSpaceShadows)
{
    ScopedPassContext passContext;
    BuiltinShaderSource unlit = BuiltinShaderReadBack::FindBuiltinSource("Unlit-VertexColor.shader");
    unlit.passes[0].instancedSource.clear();
    Shader& shader = LoadShader(unlit, &OpaqueCaster);
    GraphicsSettings* settings = Object::Produce<GraphicsSettings>();
    settings->Reset();
    m_Made.push_back(settings->GetInstanceID());
    GraphicsSettings* previousSettings = GetGraphicsSettingsPtr();
    SetManagerInContext(kGraphicsSettingsSlot, settings);
    // Depth-normals and screen-space shadows share one shader here, because the test asks only
    // whether the textures exist and not what they hold.
    for (BuiltinShaderType kind : {kBuiltinShaderDepthNormals, kBuiltinShaderScreenSpaceShadows})
    {
        BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettingsForEdit(kind);
        entry.m_Mode = 1;
        entry.m_Shader.instanceID = shader.GetInstanceID();
    }
    // Cascaded shadow maps are switched on for the tier in use, and the quality level below turns
    // on shadows with a distance, so that in the table the shadow-casting light decides whether
    // screen-space shadows ask for depth.
    settings->GetTierSettingsForEdit(GetGraphicsCaps().m_ActiveTier).useCascadedShadowMaps = true;
    QualitySettings* quality = Object::Produce<QualitySettings>();
    quality->Reset();
    m_Made.push_back(quality->GetInstanceID());
    dynamic_array<QualitySetting> levels(kMemTempAlloc);
    levels.push_back(MakeBuiltinQualityLevel(0));
    levels[0].shadows = 2;
    levels[0].shadowDistance = 40.0f;
    quality->SetLevels(levels);
    QualitySettings* previousQuality = GetQualitySettingsPtr();
    SetManagerInContext(kQualitySettingsSlot, quality);
    AddQuad(MakeMaterial(shader, ColorRGBAf(1, 1, 1, 1)), QuadShape{-0.5f, -0.5f, 0.5f, 0.5f, 5.0f});

    // A deferred path publishes its G-buffer's depth when it can be sampled.
    const bool deferredDepth = !GetGraphicsCaps().m_RenderTextures.hasDepthOfColorTexture;
    // The path, the mode, the shadow light and the replacement are inputs; depth and depthNormals
    // say which textures must exist afterwards. A mode of 0 requests nothing, so in those cases a
    // depth texture can only come from screen-space shadows.
    struct Case
    {
        const char* what;
        int32_t path;
        uint32_t mode;
        bool shadowLight;
        bool replacement;
        bool depth;
        bool depthNormals;
    };
    const Case cases[] = {
        {"forward, depth-normals", kRenderingPathForward, kCameraDepthNormalsTexture, false, false, false, true},
        {"forward, both", kRenderingPathForward, kCameraDepthTexture | kCameraDepthNormalsTexture, false, false, true, true},
        {"deferred: no depth-normals", kRenderingPathDeferredShading, kCameraDepthNormalsTexture, false, false,
         deferredDepth, false},
        {"deferred, depth", kRenderingPathDeferredLighting, kCameraDepthTexture, false, false, deferredDepth, false},
        {"forward, screen-space shadows", kRenderingPathForward, 0, true, false, true, false},
        {"forward, no shadow-casting directional light", kRenderingPathForward, 0, false, false, false, false},
        {"forward, screen-space shadows under a replacement shader", kRenderingPathForward, 0, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Camera& camera = MakeOrthoCamera(c.what);
        camera.SetDepthTextureMode(c.mode);
        CullResults results;
        camera.Cull(results);
        // The results of a real cull are edited to fit the case, which saves building a light and
        // a camera path for each one. This has to come after Cull, which fills in the results.
        results.parameters.renderingPath = c.path;
        // The active lights may still be being written by a job, so the fence is waited on before
        // the flag is changed.
        SyncFence(results.activeLightsFence);
        results.activeLights.directionalCastsShadows = c.shadowLight;
        if (c.replacement)
            results.replacementShader = &shader;
        {
            CameraRenderingScope scope(camera);
            camera.UpdateDepthTextures(results, 0);
        }
        EXPECT_EQ(camera.GetDepthTexture() != nullptr, c.depth);
        EXPECT_EQ(camera.GetDepthNormalsTexture() != nullptr, c.depthNormals);
        // Gives back this case's textures before the next camera makes its own.
        camera.ReleaseDepthTextures();
    }
    // Both slots get their earlier managers back, so later tests do not run with the settings made
    // here.
    SetManagerInContext(kQualitySettingsSlot, previousQuality);
    SetManagerInContext(kGraphicsSettingsSlot, previousSettings);
    RenderTexture::SetActive(nullptr);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("depth-type textures", __FILE__, __LINE__));
}
