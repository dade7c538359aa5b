// The forward loop on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): an
// orthographic camera draws an opaque quad, a quad hidden behind it and a blended quad in front,
// through the camera's render and the loop; the back buffer shows the depth test and the blending,
// and the picture does not depend on how many render jobs the device asks for; a grab pass copies
// what was drawn before it for the next pass to read.
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

#include <string>

namespace
{
class ForwardLoopSceneTest : public ForwardLoopGLESTest
{
protected:
    // Red in the middle, green behind it (same square, farther), half-transparent blue in front,
    // shifted right so that part of it lies over the clear colour.
    void MakeScene()
    {
        MakeOrthoCamera("Ortho");
        Shader& opaque = LoadUnlit(false);
        Shader& transparent = LoadUnlit(true);
        AddQuad(MakeMaterial(opaque, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)), QuadShape{-0.5f, -0.5f, 0.5f, 0.5f, 5.0f});
        AddQuad(MakeMaterial(opaque, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)), QuadShape{-0.5f, -0.5f, 0.5f, 0.5f, 8.0f});
        AddQuad(MakeMaterial(transparent, ColorRGBAf(0.0f, 0.0f, 1.0f, 0.5f)),
                QuadShape{0.0f, -0.25f, 0.8f, 0.25f, 3.0f});
    }
};
} // namespace

TEST_F(ForwardLoopSceneTest, OpaqueAndBlendedQuadsDrawWithTheDepthTestAndTheHiddenQuadIsAbsent)
{
    MakeScene();
    RenderFrame();

    const uint32_t red = WorldPixel(-0.25f, 0.0f);
    const uint32_t blendedOverRed = WorldPixel(0.25f, 0.0f);
    const uint32_t blendedOverClear = WorldPixel(0.65f, 0.0f);
    const uint32_t clear = WorldPixel(-0.9f * m_BackBufferSize.x / m_BackBufferSize.y, 0.9f);
    EXPECT_EQ(red, 0xFF0000FFu) << "the opaque quad, not the green one behind it";
    EXPECT_EQ(clear & 0xFFFFFF00u, 0x00000000u) << "the clear colour";
    // Blending half blue over red and over black.
    EXPECT_NEAR(static_cast<int>(blendedOverRed >> 24), 128, 2);
    EXPECT_EQ((blendedOverRed >> 16) & 0xFF, 0u) << "no green anywhere";
    EXPECT_NEAR(static_cast<int>((blendedOverRed >> 8) & 0xFF), 128, 2);
    EXPECT_EQ(blendedOverClear >> 16, 0u);
    EXPECT_NEAR(static_cast<int>((blendedOverClear >> 8) & 0xFF), 128, 2);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("forward loop frame", __FILE__, __LINE__));
}

TEST_F(ForwardLoopSceneTest, OneAndFourRenderJobsGiveTheSamePicture)
{
    MakeScene();
    m_GLES->minItemsPerJob = 1;
    m_GLES->jobCount = 1;
    RenderFrame();
    const int32_t jobsOfOne = m_GLES->jobsRun;
    const BackBufferImage one = ReadBack();

    m_GLES->jobCount = 4;
    m_GLES->jobsRun = 0;
    RenderFrame();
    const BackBufferImage four = ReadBack();

    // The opaque run's two passes and the transparent run's one: one job per run, then as many
    // jobs as the passes allow.
    EXPECT_EQ(jobsOfOne, 2);
    EXPECT_EQ(m_GLES->jobsRun, 3) << "the opaque run split into two jobs";
    EXPECT_EQ(WorldPixel(-0.25f, 0.0f), 0xFF0000FFu);
    EXPECT_TRUE(one == four) << "the frame drawn by four jobs differs from the frame drawn by one";
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("forward loop frames", __FILE__, __LINE__));
}

namespace
{
class ForwardLoopGrabTest : public ForwardLoopGLESTest
{
protected:
    // A transparent shader whose first pass grabs the picture and whose second draws its inverse,
    // read at the fragment's own pixel.
    Shader& LoadInvertingGrabShader()
    {
        BuiltinShaderSource source;
        for (const BuiltinShaderSource& s : GetBuiltinShaderSources())
            if (std::string(s.resourceName) == "Unlit-VertexColor.shader")
                source = s;
        std::string& text = source.passes.at(0).source;
        const std::string plain = "void main() { fragColor = vColor * _Color; }";
        text.replace(text.find(plain), plain.size(),
                     "uniform lowp sampler2D _GrabTexture;\n"
                     "void main() { fragColor = vec4(1.0 - texelFetch(_GrabTexture, ivec2(gl_FragCoord.xy), 0).rgb, "
                     "1.0) * vColor * _Color; }");
        auto addGrab = [](Shader& written) {
            SerializedSubShader& sub = written.GetParsedForm()->m_SubShaders[0];
            sub.m_Tags.tags[shadertag::Queue.id] = ShaderTag("Transparent").id;
            SerializedPass grab;
            grab.m_Type = static_cast<int32_t>(SerializedPassType::Grab);
            sub.m_Passes.insert(sub.m_Passes.begin(), grab);
        };
        return LoadShader(source, +addGrab);
    }
};
} // namespace

TEST_F(ForwardLoopGrabTest, AGrabPassCopiesThePictureDrawnBeforeItForTheNextPass)
{
    MakeOrthoCamera("Ortho");
    Shader& opaque = LoadUnlit(false);
    AddQuad(MakeMaterial(opaque, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)), QuadShape{-2.0f, -1.0f, 0.0f, 1.0f, 5.0f});
    Shader& inverting = LoadInvertingGrabShader();
    ASSERT_EQ(inverting.GetShaderLabShader()->GetSubShader(0).GetPassCount(), 2);
    AddQuad(MakeMaterial(inverting, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)), QuadShape{-2.0f, -1.0f, 2.0f, 1.0f, 3.0f});
    const uint32_t texturesBefore = GetTemporaryRenderTextureLiveCount();
    RenderFrame();

    EXPECT_EQ(WorldPixel(-0.5f, 0.0f), 0x00FFFFFFu) << "red under the grab reads back inverted";
    EXPECT_EQ(WorldPixel(0.5f, 0.0f), 0xFFFFFFFFu) << "the black clear colour inverted";
    EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), texturesBefore) << "the grab texture is given back";
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("grab pass frame", __FILE__, __LINE__));
}

// Outside the forward loop (a material's pass applied by hand while a camera is current) the grab
// copies the target when it is applied, so what is drawn after it does not reach the copy.
TEST_F(ForwardLoopGrabTest, AGrabPassAppliedThroughTheMaterialCopiesTheTargetAtOnce)
{
    Camera& camera = MakeOrthoCamera("Ortho");
    Shader& opaque = LoadUnlit(false);
    AddQuad(MakeMaterial(opaque, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)), QuadShape{-2.0f, -1.0f, 0.0f, 1.0f, 5.0f});
    RenderFrame();
    ASSERT_EQ(WorldPixel(-0.5f, 0.0f), 0xFF0000FFu);

    Material& inverting = MakeMaterial(LoadInvertingGrabShader(), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    const uint32_t texturesBefore = GetTemporaryRenderTextureLiveCount();
    ShaderPassContext context;
    const int32_t grabName = GrabPasses::GetDefaultTextureName();
    ASSERT_FALSE(inverting.ApplyPass(*m_GLES, 0, 0, context)) << "no camera is current: nothing to grab";
    EXPECT_FALSE(context.properties.HasProperty(grabName));

    GetRenderManagerPtr()->SetCurrentCamera(&camera);
    const uint32_t passesBefore = m_GLES->GetStats().setPassCalls;
    EXPECT_FALSE(inverting.ApplyPass(*m_GLES, 0, 0, context)) << "a grab pass draws nothing";
    EXPECT_EQ(m_GLES->GetStats().setPassCalls, passesBefore + 1);
    EXPECT_TRUE(context.properties.HasProperty(grabName));
    EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), texturesBefore + 1);
    // Blue over everything after the grab: the inverting pass still reads the red and black.
    m_GLES->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    ASSERT_TRUE(inverting.ApplyPass(*m_GLES, 0, 1, context));
    DrawQuadNow(QuadShape{-2.0f, -1.0f, 2.0f, 1.0f, 3.0f});
    GetRenderManagerPtr()->SetCurrentCamera(nullptr);

    EXPECT_EQ(WorldPixel(-0.5f, 0.0f), 0x00FFFFFFu) << "red under the grab reads back inverted";
    EXPECT_EQ(WorldPixel(0.5f, 0.0f), 0xFFFFFFFFu) << "the black clear colour inverted";
    GrabPasses::ReleaseAll();
    EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), texturesBefore) << "the grab texture is given back";
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("immediate grab", __FILE__, __LINE__));
}
