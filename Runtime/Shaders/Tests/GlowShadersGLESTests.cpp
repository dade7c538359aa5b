// The glow highlighting's shaders on Mesa's OpenGL ES context straight through GL, in the order the
// glow camera's command buffer runs them: a square drawn flat into the highlight buffer, copied, blurred
// twice and cut back, then composited over a plain image. Glow lies in a ring just outside the square
// and nowhere beyond the blur's reach or inside it; with nothing highlighted the image comes out as it
// went in.
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESRawDrawing.h"
#include "Tools/PlayerDataBuilder/PluginShaders.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace GlowShadersGLESTests
{
namespace
{
constexpr int32_t kSize = 32;
// The square covers texels 12 to 19 on both axes.
constexpr float kSquare = 0.25f;
constexpr uint8_t kImage[4] = {51, 102, 153, 255};

// Builds a program from the first pass of the named shader. A variant replaces the pass's own
// source only when its keyword list equals the requested one, order included; with no match the
// pass's own source is used. An unknown shader name gives 0, which Draw rejects.
GLuint Link(const char* shaderName, const std::vector<std::string>& keywords = {})
{
    for (const BuiltinShaderSource& source : PluginShaderSources())
    {
        if (source.shaderName != shaderName)
            continue;
        const BuiltinShaderPass& pass = source.passes[0];
        std::string text = pass.source;
        for (const BuiltinShaderPass::Variant& variant : pass.variants)
            if (variant.keywords == keywords)
                text = variant.source;
        // One text holds both stages and is split by stage name. Draw feeds positions to location
        // 0 and texture coordinates to location 1, the order in which the two attribute names are
        // passed here.
        return LinkRawProgramGLES(GlslStageText(text.c_str(), "VERTEX").c_str(),
                                  GlslStageText(text.c_str(), "FRAGMENT").c_str(), "_glesVertex", "_glesMultiTexCoord0");
    }
    return 0;
}

class GlowShadersGLES : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so it has
        // to be checked here before any GL call.
        if (device == nullptr || HasFatalFailure() || IsSkipped())
            return;
        glGenVertexArrays(1, &m_Layout);
        glGenBuffers(1, &m_Quad);
        glGenFramebuffers(1, &m_Framebuffer);
        for (GLuint* texture : {&m_Highlight, &m_Blur1, &m_Blur2, &m_Image, &m_Output})
            *texture = Texture();
        std::vector<uint8_t> image(kSize * kSize * 4);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = kImage[i % 4];
        glBindTexture(GL_TEXTURE_2D, m_Image);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    }
    void TearDown() override
    {
        // If SetUp stopped early the names are still 0, which the glDelete calls ignore. The
        // objects go before the base class tears down its part.
        if (device != nullptr)
        {
            for (GLuint texture : {m_Highlight, m_Blur1, m_Blur2, m_Image, m_Output})
                glDeleteTextures(1, &texture);
            glDeleteFramebuffers(1, &m_Framebuffer);
            glDeleteBuffers(1, &m_Quad);
            glDeleteVertexArrays(1, &m_Layout);
        }
        GLESDeviceTest::TearDown();
    }
    static GLuint Texture()
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSize, kSize);
        // Draws between these textures are the same size, so a full-screen quad samples at texel
        // centres and linear filtering returns the stored texel unchanged; only reads at an offset
        // blend neighbours. Clamping makes reads past the border repeat the edge texel, where GL's
        // default would wrap to the opposite side.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return texture;
    }
    void Target(GLuint texture, bool clear)
    {
        // One framebuffer object serves every step, with only its colour attachment swapped.
        // Whatever was attached last stays the target of the next draw or read.
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, kSize, kSize);
        // Without the clear the old contents stay, which the cut needs because it blends against
        // the alpha already there.
        if (!clear)
            return;
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // A quad of the half-size `extent` (1: full screen) through the program, the textures bound by name.
    void Draw(GLuint program, float extent, const std::vector<std::pair<const char*, GLuint>>& textures)
    {
        // Expects the target to be bound already and to be none of the textures passed in, since
        // GL leaves reading from the texture being drawn to undefined. Uniforms a caller set on
        // the program beforehand stay in force, as they belong to the program.
        ASSERT_NE(program, 0u);
        glUseProgram(program);
        // With both matrices the identity, the corners below are already clip-space positions. A
        // uniform the program lacks has location -1, which GL ignores, so the same calls serve
        // every shader here.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(program, "quarn_ObjectToWorld"), 1, GL_FALSE, identity);
        glUniformMatrix4fv(glGetUniformLocation(program, "quarn_MatrixVP"), 1, GL_FALSE, identity);
        for (size_t unit = 0; unit < textures.size(); ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, textures[unit].second);
            glUniform1i(glGetUniformLocation(program, textures[unit].first), static_cast<GLint>(unit));
        }
        const float e = extent;
        // Four vertices of six floats, a position x, y, z, w and then u, v, in strip order: lower
        // left, lower right, upper left, upper right. The texture coordinates run from 0 to 1 over
        // the quad whatever its extent.
        const float corners[] = {-e, -e, 0, 1, 0, 0, e, -e, 0, 1, 1, 0, -e, e, 0, 1, 0, 1, e, e, 0, 1, 1, 1};
        glBindVertexArray(m_Layout);
        glBindBuffer(GL_ARRAY_BUFFER, m_Quad);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const void*>(4 * sizeof(float)));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // GL keeps an error until it is asked for, so this also catches one raised by the setup
        // calls before the draw.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // The glow camera's steps: the square (when highlighted), the copy, two blur passes, the cut.
    void FillHighlight(bool highlighted)
    {
        // Context state outlives a draw, so everything that could drop or mix fragments is
        // switched off first.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        // The clear comes even when nothing is highlighted; otherwise a second run would start
        // from the glow left by the first.
        Target(m_Highlight, true);
        if (highlighted)
        {
            const GLuint flat = Link("Hidden/Glow/Opaque", {"GLOW_SEE_THROUGH"});
            glUseProgram(flat);
            // glUniform acts on the program in use, hence the glUseProgram before it although Draw
            // makes the same call again.
            glUniform4f(glGetUniformLocation(flat, "_Color"), 1.0f, 0.0f, 0.0f, 1.0f);
            Draw(flat, kSquare, {});
            glDeleteProgram(flat);
        }
        const GLuint copy = Link("Hidden/ScreenEffects/MipWrite");
        // The blur works on a copy because the cut still needs the sharp square in m_Highlight.
        Target(m_Blur1, true);
        Draw(copy, 1.0f, {{"_MainTex", m_Highlight}});
        const GLuint blur = Link("Hidden/Glow/Blur");
        glUseProgram(blur);
        glUniform1f(glGetUniformLocation(blur, "_Intensity"), 0.3f);
        // The passes swap source and target, since a texture cannot be read while it is drawn to.
        // After an even number of passes the result is back in m_Blur1, where the cut reads it.
        const GLuint passes[2][2] = {{m_Blur1, m_Blur2}, {m_Blur2, m_Blur1}};
        for (int32_t i = 0; i < 2; ++i)
        {
            Target(passes[i][1], true);
            glUseProgram(blur);
            // The offset widens from 0.65 in the first pass to 0.90 in the second.
            glUniform1f(glGetUniformLocation(blur, "_Offset"), 0.65f + 0.25f * static_cast<float>(i));
            Draw(blur, 1.0f, {{"_MainTex", passes[i][0]}});
        }
        const GLuint cut = Link("Hidden/Glow/Cut");
        Target(m_Highlight, false);
        glEnable(GL_BLEND);
        // The result is the blurred colour times (1 - alpha already in the target), and the old
        // colour is dropped. Where the square left alpha 1 this gives 0, and where the buffer was
        // clear the full blur stays, so only the ring survives.
        glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_ZERO);
        Draw(cut, 1.0f, {{"_MainTex", m_Blur1}});
        glDisable(GL_BLEND);
        for (GLuint program : {copy, blur, cut})
            glDeleteProgram(program);
    }
    // Needs FillHighlight to have run, as it reads the glow from m_Highlight. The frame is read
    // while m_Output is still attached, before the framebuffer is unbound.
    std::vector<uint8_t> Composite()
    {
        const GLuint composite = Link("Hidden/Glow/Composite");
        Target(m_Output, true);
        Draw(composite, 1.0f, {{"_MainTex", m_Image}, {"_HighlightTex", m_Highlight}});
        glDeleteProgram(composite);
        const std::vector<uint8_t> frame = RawMeshSceneGLES::ReadFrame(m_Framebuffer, kSize, kSize);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return frame;
    }
    static bool IsImage(const std::vector<uint8_t>& frame, int32_t x, int32_t y)
    {
        // Compares all four bytes exactly, with no tolerance. Rows follow one another, so texel
        // (10, 16) starts at byte (16 * 32 + 10) * 4 = 2088.
        return std::memcmp(&frame[static_cast<size_t>(y * kSize + x) * 4], kImage, 4) == 0;
    }

    GLuint m_Layout = 0, m_Quad = 0, m_Framebuffer = 0;
    GLuint m_Highlight = 0, m_Blur1 = 0, m_Blur2 = 0, m_Image = 0, m_Output = 0;
};

TEST_F(GlowShadersGLES, TheGlowRingsTheSquareWithinTheBlursReachAndNothingHighlightedLeavesTheImage)
{
    FillHighlight(true);
    const std::vector<uint8_t> frame = Composite();
    // Texels 12..19 are the square; one and two texels outside it lie within the blur's reach.
    for (int32_t x : {10, 11, 20, 21})
    {
        SCOPED_TRACE(x);
        EXPECT_FALSE(IsImage(frame, x, 16)) << "glow beside the square";
        EXPECT_GT(frame[static_cast<size_t>(16 * kSize + x) * 4], kImage[0]) << "reddened";
    }
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
        {
            // Texels 4 and 27 are each 8 away from the square's nearest texel, 12 or 19. The
            // inside test leaves out the square's own border texels, and the band between the two
            // regions is checked only at the four points above.
            const bool far = x < 5 || x > 26 || y < 5 || y > 26;
            const bool inside = x >= 13 && x <= 18 && y >= 13 && y <= 18;
            if (far || inside)
                EXPECT_TRUE(IsImage(frame, x, y)) << x << ", " << y << (far ? " beyond the blur" : " inside the cut");
        }

    // The second run uses the same textures, so it also shows that no glow is carried over from
    // the first.
    FillHighlight(false);
    const std::vector<uint8_t> plain = Composite();
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            ASSERT_TRUE(IsImage(plain, x, y)) << x << ", " << y;
}
} // namespace
} // namespace GlowShadersGLESTests
