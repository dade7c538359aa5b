// The custom render texture manager on the OpenGL ES device over Mesa: one pass a frame unless forced,
// requested updates counted per request while every-frame textures ignore requests, a cube's face
// mask, update periods against the frame time, the double buffer swapped before an update with the
// texture bound as its own previous contents, and a colour-initialised texture that a material
// brightens by a quarter.
#include "Runtime/Camera/CustomRenderTextureManager.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

#include <cmath>

namespace
{
// Six vertices a zone: two triangles over the whole target; each pixel reads the texture's previous
// contents through "_SelfTexture2D" and adds "_Color".
const char* const kBrightenSource =
    "#version 300 es\n#ifdef VERTEX\n"
    "void main() {\n"
    "  int v = gl_VertexID % 6;\n"
    "  vec2 p = (v == 0 || v == 3) ? vec2(-1.0, -1.0) : (v == 1) ? vec2(1.0, -1.0)\n"
    "         : (v == 2 || v == 4) ? vec2(1.0, 1.0) : vec2(-1.0, 1.0);\n"
    "  gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nuniform highp vec4 _CustomRenderTextureInfo;\n"
    "uniform lowp sampler2D _SelfTexture2D;\nout lowp vec4 fragColor;\n"
    "void main() { fragColor = texture(_SelfTexture2D, gl_FragCoord.xy / _CustomRenderTextureInfo.xy) + _Color; }\n"
    "#endif\n";

// Runs a manager over textures that the fixture makes, and judges each pass by the textures'
// update counts, the device's cumulative draw and copy counters, and pixels read back. A test
// builds a material, attaches it to a texture, queues work on the manager and then calls Update
// with a frame number and a frame time. Since the device counters keep running, a test takes a
// reading just before Update and compares the difference. The fixture keeps a list of the textures
// it produced and destroys them itself, ahead of the base fixture's teardown.
class CustomRenderTextureManagerTest : public ForwardLoopGLESTest
{
protected:
    void TearDown() override
    {
        for (CustomRenderTexture* texture : m_Textures)
            DestroySingleObject(texture);
        m_Textures.clear();
        ForwardLoopGLESTest::TearDown();
    }
    // The amount to add becomes the shader's "_Color". With all four components zero the pass
    // writes back what it read, which suits the tests that count updates and draws and don't look
    // at pixels.
    Material& BrightenMaterial(const ColorRGBAf& add)
    {
        BuiltinShaderSource source;
        source.resourceName = "Test-CustomTextureBrighten.shader";
        source.identifier = 0;
        source.shaderName = "Test/CustomTextureBrighten";
        BuiltinShaderPass pass;
        pass.source = kBrightenSource;
        source.passes.push_back(pass);
        source.colorProperties = {"_Color", "_CustomRenderTextureInfo"};
        source.textureProperties = {"_SelfTexture2D"};
        return MakeMaterial(LoadShader(source, nullptr), add);
    }
    // Reset comes before the setters, so the size, dimension and material given here are what
    // remains. The side of 32 pixels goes with CentrePixel, which reads at (16, 16); changing one
    // means changing the other.
    CustomRenderTexture& MakeTexture(int32_t dimension, Material* material)
    {
        CustomRenderTexture* texture = Object::Produce<CustomRenderTexture>();
        texture->Reset();
        texture->SetWidth(32);
        texture->SetHeight(32);
        texture->SetDimension(dimension);
        texture->SetUpdateMaterial(material);
        m_Textures.push_back(texture);
        return *texture;
    }
    // Reads a single RGBA pixel, hence the row size of 4 bytes. The texture has to be the active
    // target for the read, and the active target is put back to null before returning.
    std::vector<int> CentrePixel(RenderTexture& texture)
    {
        RenderTexture::SetActive(&texture);
        uint8_t pixel[4] = {};
        ImageReference image{kTexFormatRGBA32, 1, 1, 4, pixel};
        EXPECT_TRUE(m_GLES->ReadPixels(image, 16, 16, 1, 1, 0, 0));
        RenderTexture::SetActive(nullptr);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
    uint32_t Draws() const { return m_GLES->GetStats().drawCalls; }

    CustomRenderTextureManager m_Manager;
    std::vector<CustomRenderTexture*> m_Textures;
};
} // namespace

TEST_F(CustomRenderTextureManagerTest, OnePassAFrameAndEachRequestedUpdateRunsWhileEveryFrameTexturesIgnoreRequests)
{
    Material& material = BrightenMaterial(ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    CustomRenderTexture& onDemand = MakeTexture(kTexDim2D, &material);
    onDemand.SetUpdateMode(CustomRenderTextureUpdateMode::OnDemand);
    CustomRenderTexture& everyFrame = MakeTexture(kTexDim2D, &material);
    everyFrame.SetUpdateMode(CustomRenderTextureUpdateMode::Realtime);

    // Both textures get the same request of 3, so the difference in their counts comes from the
    // update mode alone: 3 updates on demand plus 1 for the every-frame texture make the 4 draws
    // expected below.
    m_Manager.QueueUpdate(onDemand, 3);
    m_Manager.QueueUpdate(everyFrame, 3);
    const uint32_t drawsBefore = Draws();
    m_Manager.Update(1, 0.02f, false);
    EXPECT_EQ(onDemand.GetUpdateCount(), 3);
    EXPECT_EQ(everyFrame.GetUpdateCount(), 1) << "a request for an every-frame texture is ignored";
    EXPECT_EQ(Draws() - drawsBefore, 4u) << "one procedural draw per update of a single zone";

    // This request arrives after frame 1 has had its pass. The unforced Update with the same frame
    // number leaves it waiting, and the forced one then runs it, taking the count from 3 to 4.
    m_Manager.QueueUpdate(onDemand, 1);
    m_Manager.Update(1, 0.02f, false);
    EXPECT_EQ(onDemand.GetUpdateCount(), 3) << "the second pass of a frame does nothing";
    EXPECT_EQ(everyFrame.GetUpdateCount(), 1);
    m_Manager.Update(1, 0.02f, true);
    EXPECT_EQ(onDemand.GetUpdateCount(), 4) << "unless forced";
    EXPECT_EQ(everyFrame.GetUpdateCount(), 2);
    EXPECT_EQ(m_Manager.GetLastUpdatedFrame(), 1);

    // A texture's own request (a material change, a script's Update) is queued at the next tick.
    onDemand.RequestUpdate(2);
    // Frame 2 is new to the manager, so no forcing is needed; the two requested updates take the
    // count from 4 to 6.
    m_Manager.Update(2, 0.02f, false);
    EXPECT_EQ(onDemand.GetUpdateCount(), 6);
}

TEST_F(CustomRenderTextureManagerTest, ACubeUpdatesOnlyTheFacesOfItsMask)
{
    Material& material = BrightenMaterial(ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    CustomRenderTexture& cube = MakeTexture(kTexDimCube, &material);
    cube.SetUpdateMode(CustomRenderTextureUpdateMode::OnDemand);
    // 0x3 has bits 0 and 1 set. Two faces cost two draws, yet the cube's update count rises by
    // one, because it counts updates and not faces.
    cube.SetCubemapFaceMask(0x3);
    m_Manager.QueueUpdate(cube, 1);
    const uint32_t drawsBefore = Draws();
    m_Manager.Update(1, 0.02f, false);
    EXPECT_EQ(Draws() - drawsBefore, 2u) << "faces 0 and 1";
    EXPECT_EQ(cube.GetUpdateCount(), 1);
}

TEST_F(CustomRenderTextureManagerTest, AnUpdatePeriodOfAQuarterSecondAtEighthSecondFramesUpdatesEverySecondFrame)
{
    Material& material = BrightenMaterial(ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    CustomRenderTexture& texture = MakeTexture(kTexDim2D, &material);
    texture.SetUpdateMode(CustomRenderTextureUpdateMode::Realtime);
    // Both 0.25 and 0.125 are exact in binary, so two frames add up to the period with no rounding
    // error. A frame time such as 0.1 could make the expected counts depend on rounding.
    texture.SetUpdatePeriod(0.25f);
    std::vector<int32_t> counts;
    for (int32_t frame = 1; frame <= 6; ++frame)
    {
        m_Manager.Update(frame, 0.125f, false);
        counts.push_back(texture.GetUpdateCount());
    }
    // After frame 1 only 0.125 s have passed, so nothing runs; frame 2 reaches 0.25 s and gives
    // the first update, frames 4 and 6 the next two.
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 1, 1, 2, 2, 3}));
}

TEST_F(CustomRenderTextureManagerTest, AColourInitialisedDoubleBufferedTextureIsBrightenedByItsMaterial)
{
    // Alpha gets no addition, since the initial colour already has it at 1.
    Material& material = BrightenMaterial(ColorRGBAf(0.25f, 0.25f, 0.25f, 0.0f));
    CustomRenderTexture& texture = MakeTexture(kTexDim2D, &material);
    texture.SetDoubleBuffered(true);
    texture.SetInitializationColor(ColorRGBAf(0.5f, 0.25f, 0.0f, 1.0f));
    texture.SetUpdateMode(CustomRenderTextureUpdateMode::OnDemand);
    texture.SetInitializationMode(CustomRenderTextureUpdateMode::OnDemand);
    m_Manager.QueueInitialize(texture);
    m_Manager.QueueInitialize(texture); // one initialisation, however often asked
    m_Manager.QueueUpdate(texture, 1);
    const int32_t copiesBefore = m_GLES->textureCopies;
    m_Manager.Update(1, 0.02f, false);

    EXPECT_EQ(m_GLES->textureCopies - copiesBefore, 1) << "swapped once, before the draw";
    // The material still holds the binding from the pass: it read the texture itself while drawing
    // into the second buffer.
    EXPECT_EQ(material.GetTexture(FastPropertyName::ToID("_SelfTexture2D")), texture.GetInstanceID());
    ASSERT_NE(texture.GetSecondBuffer(), nullptr);
    const std::vector<int> written = CentrePixel(*texture.GetSecondBuffer());
    // The initial colour plus a quarter: 0.5, 0.25 and 0 become 0.75, 0.5 and 0.25, or about 191,
    // 128 and 64 in bytes. The tolerance of 2 leaves room for low-precision shader arithmetic and
    // 8-bit storage.
    const float expected[3] = {0.75f, 0.5f, 0.25f};
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(written[c] - static_cast<int>(std::lround(expected[c] * 255.0f))), 2)
            << "channel " << c << ": " << written[c];
    // 128 is the initial red of 0.5 in bytes. A value near 191 here would mean that the pass had
    // written over its own source.
    const std::vector<int> previous = CentrePixel(texture);
    EXPECT_LE(std::abs(previous[0] - 128), 2) << "the texture keeps the contents the pass read";
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("custom render texture", __FILE__, __LINE__));
}
