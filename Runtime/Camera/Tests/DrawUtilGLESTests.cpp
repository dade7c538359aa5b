// A procedural draw on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): the
// device has no quad topology, so quads go through its quad index buffer as triangles, and a vertex
// shader without vertex input places each quad's corners from the vertex index.
#include "Runtime/Camera/RenderNodes/DrawUtil.h"

#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Quad q = vertex / 4 spans clip x from -0.75 + q to -0.25 + q and y from -0.5 to 0.5; its corners
// 0..3 go round as the quad index buffer's triangles (0, 1, 2) and (0, 2, 3) expect.
const char* const kProceduralQuadSource =
    "#version 300 es\n#ifdef VERTEX\n"
    "void main() {\n"
    "  int corner = gl_VertexID % 4; float quad = float(gl_VertexID / 4);\n"
    "  float x = (corner == 2 || corner == 3) ? -0.25 : -0.75;\n"
    "  float y = (corner == 1 || corner == 2) ? 0.5 : -0.5;\n"
    "  gl_Position = vec4(x + quad, y, 0.0, 1.0);\n"
    "}\n#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nout lowp vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n#endif\n";

bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

class DrawUtilGLESTest : public ForwardLoopGLESTest
{
};
} // namespace

TEST_F(DrawUtilGLESTest, TwoProceduralQuadsPlacedByTheVertexIndexCoverTheirPixelsOnly)
{
    ASSERT_FALSE(GetGraphicsCaps().m_HasQuadTopology) << "OpenGL ES draws quads as triangles";
    BuiltinShaderSource source;
    source.resourceName = "Test-ProceduralQuads.shader";
    source.identifier = 0;
    source.shaderName = "Test/ProceduralQuads";
    BuiltinShaderPass pass;
    pass.source = kProceduralQuadSource;
    source.passes.push_back(pass);
    source.colorProperties = {"_Color"};
    Material& material = MakeMaterial(LoadShader(source, nullptr), ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    RenderTexture::SetActive(nullptr);
    m_GLES->SetViewport(RectInt{0, 0, static_cast<int32_t>(m_BackBufferSize.x), static_cast<int32_t>(m_BackBufferSize.y)});
    m_GLES->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    ShaderPassContext context;
    ASSERT_TRUE(material.ApplyPass(*m_GLES, 0, 0, context));
    const uint32_t drawsBefore = m_GLES->GetStats().drawCalls;

    DrawUtil::DrawProcedural(GfxPrimitiveType::Quads, 8, 1);

    EXPECT_EQ(m_GLES->GetStats().drawCalls, drawsBefore + 1);
    struct Probe
    {
        float fx, fy;
        uint32_t expected;
    };
    const uint32_t orange = 0xFF8000FFu, black = 0x000000FFu;
    const Probe probes[] = {
        {0.25f, 0.5f, orange}, {0.14f, 0.28f, orange}, {0.36f, 0.72f, orange}, // quad 0: x 0.125..0.375
        {0.75f, 0.5f, orange}, {0.64f, 0.72f, orange}, {0.86f, 0.28f, orange}, // quad 1: x 0.625..0.875
        {0.5f, 0.5f, black},   {0.05f, 0.5f, black},   {0.95f, 0.5f, black},   // between and beside them
        {0.25f, 0.9f, black},  {0.75f, 0.1f, black},                           // above and below
    };
    for (const Probe& probe : probes)
    {
        const uint32_t pixel = Pixel(probe.fx, probe.fy);
        EXPECT_TRUE(Near(pixel, probe.expected)) << probe.fx << ", " << probe.fy << ": " << std::hex << pixel;
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("procedural quads", __FILE__, __LINE__));
}
