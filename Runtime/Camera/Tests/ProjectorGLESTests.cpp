// Projectors on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): an orthographic
// projector throws a shader that writes its texture coordinates ("quarn_Projector" x world point) onto
// the quads in its volume; each such pixel equals the coordinates this test works out from the
// projector's position, size and aspect, and a quad outside the volume keeps its own colour.
#include "Runtime/Camera/Projector.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <algorithm>
#include <string>

namespace ProjectorGLESTests
{
// The projector's texture coordinates as red and green.
std::string ProjectedCoordinatesText()
{
    return "#version 300 es\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
           "uniform highp mat4 quarn_Projector;\nin highp vec4 _glesVertex;\nout highp vec4 vProjected;\n"
           "void main() {\nvProjected = quarn_Projector * _glesVertex;\n"
           "gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex);\n}\n#endif\n"
           "#ifdef FRAGMENT\nin highp vec4 vProjected;\nout mediump vec4 fragColor;\n"
           "void main() { fragColor = vec4(vProjected.x / vProjected.w, vProjected.y / vProjected.w, 0.0, 1.0); }\n"
           "#endif\n";
}

uint32_t ToRGBA(float r, float g, float b)
{
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(r) << 24 | byte(g) << 16 | byte(b) << 8 | 0xFFu;
}

class ProjectorGLESTest : public ForwardLoopGLESTest
{
protected:
    Shader& LoadProjectorShader(int passCount)
    {
        BuiltinShaderSource source;
        source.resourceName = "Test-Projector.shader";
        source.identifier = 0;
        source.shaderName = "Test/Projector";
        for (int i = 0; i < passCount; ++i)
        {
            BuiltinShaderPass pass;
            pass.source = ProjectedCoordinatesText();
            source.passes.push_back(pass);
        }
        return LoadShader(source, nullptr);
    }
    // An orthographic projector looking along +z from `position`.
    Projector& MakeProjector(Material& material, const Vector3f& position, float size, float aspect)
    {
        static const char* const kComponents[] = {"Transform", "Projector", nullptr};
        GameObject& object = CreateActiveGameObjectWithComponents("Projector", kComponents);
        CameraTest::m_Made.push_back(&object);
        object.QueryTransform()->SetPosition(position);
        Projector& projector = *object.QueryComponent<Projector>();
        projector.SetOrthographic(true);
        projector.SetOrthographicSize(size);
        projector.SetAspectRatio(aspect);
        projector.SetNear(0.1f);
        projector.SetFar(20.0f);
        projector.SetMaterial(&material);
        // The queue key is taken on enable.
        projector.SetEnabled(false);
        projector.SetEnabled(true);
        return projector;
    }
};
} // namespace ProjectorGLESTests
using namespace ProjectorGLESTests;

TEST_F(ProjectorGLESTest, ProjectedCoordinatesLandOnTheQuadInsideTheVolumeOnly)
{
    Material& grey = MakeMaterial(LoadUnlit(false), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    // Opaque: the projector draws after the quads, over them.
    Material& thrown = MakeMaterial(LoadProjectorShader(1), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_EQ(thrown.GetActualRenderQueue(), 2000);
    AddQuad(grey, QuadShape{-0.9f, -0.4f, -0.1f, 0.4f, 5.0f});
    // The volume spans x -1.4 .. 0.4 and y -0.5 .. 0.7 (aspect x size 0.9 either side of -0.5).
    AddQuad(grey, QuadShape{0.5f, -0.4f, 0.9f, 0.4f, 5.0f});
    const Vector3f position(-0.5f, 0.1f, 0.0f);
    const float size = 0.6f, aspect = 1.5f;
    Projector& projector = MakeProjector(thrown, position, size, aspect);
    ASSERT_EQ(projector.GetDrawQueue(), kProjectorDefaultQueue);
    MakeOrthoCamera("Projected");
    RenderFrame();

    // Orthographic: u = 0.5 + 0.5 (x - px) / (a s), v = 0.5 + 0.5 (y - py) / s.
    const float points[][2] = {{-0.8f, -0.3f}, {-0.5f, 0.1f}, {-0.2f, 0.35f}, {-0.7f, 0.2f}};
    for (const auto& p : points)
    {
        const float u = 0.5f + 0.5f * (p[0] - position.x) / (aspect * size);
        const float v = 0.5f + 0.5f * (p[1] - position.y) / size;
        const uint32_t expected = ToRGBA(u, v, 0.0f);
        const uint32_t actual = WorldPixel(p[0], p[1]);
        EXPECT_TRUE(PixelsWithin(actual, expected)) << p[0] << "," << p[1] << std::hex << " pixel " << actual
                                                    << " expected " << expected;
    }
    // The second quad lies outside the projector's volume: only its own colour.
    EXPECT_TRUE(PixelsWithin(WorldPixel(0.7f, 0.0f), ToRGBA(0.5f, 0.5f, 0.5f))) << std::hex << WorldPixel(0.7f, 0.0f);
    // Beside the quads: the clear colour, the projector draws only onto renderers.
    EXPECT_TRUE(PixelsWithin(WorldPixel(-0.5f, -0.6f), ToRGBA(0.0f, 0.0f, 0.0f)));
}

TEST_F(ProjectorGLESTest, ASubMeshWhoseShaderIgnoresProjectorsIsNotDrawnAgain)
{
    Material& grey = MakeMaterial(LoadUnlit(false), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    auto ignoring = [](Shader& written) {
        written.GetParsedForm()->m_SubShaders[0].m_Tags.tags[shadertag::IgnoreProjector.id] = shadertag::True.id;
    };
    Material& untouched = MakeMaterial(LoadShader([] {
        BuiltinShaderSource source = BuiltinShaderReadBack::FindBuiltinSource("Unlit-VertexColor.shader");
        source.shaderName = "Test/IgnoresProjectors";
        return source;
    }(), +ignoring), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    Material& thrown = MakeMaterial(LoadProjectorShader(2), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    QuadRenderer& quad = AddQuad(grey, QuadShape{-0.6f, -0.4f, -0.2f, 0.4f, 5.0f});
    quad.m_Materials.push_back(untouched.GetInstanceID());
    quad.m_Materials.push_back(grey.GetInstanceID());
    MakeOrthoCamera("Ignoring");
    RenderFrame();
    const int32_t withoutProjector = GetQuadDrawCounts().singleDraws;
    EXPECT_EQ(withoutProjector, 3);

    Projector& projector = MakeProjector(thrown, Vector3f(-0.4f, 0.0f, 0.0f), 1.0f, 1.0f);
    GetQuadDrawCounts() = QuadDrawCounts();
    RenderFrame();
    // Two passes, each drawing the two slots whose shaders take projectors.
    EXPECT_EQ(GetQuadDrawCounts().singleDraws, withoutProjector + 4);

    // A layer the projector ignores: nothing more.
    projector.SetIgnoreLayers(1u << 0);
    GetQuadDrawCounts() = QuadDrawCounts();
    RenderFrame();
    EXPECT_EQ(GetQuadDrawCounts().singleDraws, withoutProjector);
}
