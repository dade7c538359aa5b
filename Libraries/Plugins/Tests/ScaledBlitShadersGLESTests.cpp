// The render scaler's four output shaders on Mesa's OpenGL ES 3.2 context, straight through GL: each
// links; the plain copy gives every texel back; every filter keeps a flat image flat; at sharpness 0 the
// sharpening filter is the copy and above it the edge's near sides move apart; the smoothing filter at
// sharpness 0 gives the mean of the four neighbours; the resampling filter at half an output pixel's
// sample distance halves a checker of two by two blocks into their means.
#include "Libraries/Plugins/Rendering/ScaledBlitShaders.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESQuadPassTest.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESRawDrawing.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PluginsTests::ScaledBlitShadersGLESTestsCpp
{
namespace
{
namespace Names = OstrevanPlugins::ScaledBlitShaders;

constexpr float kTolerance = 1.0f / 1024.0f;

class ScaledBlitShadersGLES : public GLESQuadPassTest
{
protected:
    void SetUp() override
    {
        GLESQuadPassTest::SetUp();
        if (device == nullptr || HasFatalFailure() || IsSkipped())
            return;
        for (int number = 1; number <= 4; ++number)
        {
            const std::string text = Names::ShaderText(number);
            m_Programs[number - 1] = LinkRawProgramGLES(GlslStageText(text.c_str(), "VERTEX").c_str(),
                                                        GlslStageText(text.c_str(), "FRAGMENT").c_str(), "_glesVertex",
                                                        "_glesMultiTexCoord0");
            ASSERT_NE(m_Programs[number - 1], 0u) << Names::kShaderNames[static_cast<size_t>(number - 1)];
        }
    }
    void TearDown() override
    {
        if (device != nullptr)
            for (GLuint program : m_Programs)
                glDeleteProgram(program);
        GLESQuadPassTest::TearDown();
    }
    // Shader `number` over a target of that size, its filter given the size, sharpness and distance.
    std::vector<float> Filter(int number, GLuint source, int32_t width, int32_t height, float sharpness, float distance)
    {
        const GLuint program = m_Programs[number - 1];
        glUseProgram(program);
        glUniform1f(glGetUniformLocation(program, Names::kWidthProperty), static_cast<float>(width));
        glUniform1f(glGetUniformLocation(program, Names::kHeightProperty), static_cast<float>(height));
        glUniform1f(glGetUniformLocation(program, Names::kSharpnessProperty), sharpness);
        glUniform1f(glGetUniformLocation(program, Names::kSampleDistanceProperty), distance);
        const GLuint target =
            FloatTexture(width, height, std::vector<float>(static_cast<size_t>(width) * height * 4, 0.0f));
        return Draw(program, {{"_MainTex", source}}, target, width, height);
    }
    // A row of texels of those greys, opaque.
    static std::vector<float> Row(const std::vector<float>& greys)
    {
        std::vector<float> texels;
        for (float grey : greys)
            texels.insert(texels.end(), {grey, grey, grey, 1.0f});
        return texels;
    }

    GLuint m_Programs[4] = {};
};
} // namespace

TEST_F(ScaledBlitShadersGLES, TheCopyGivesEveryTexelBackAndEveryFilterKeepsAFlatImageFlat)
{
    std::vector<float> texels;
    for (int i = 0; i < 16; ++i)
        texels.insert(texels.end(), {static_cast<float>(i) / 16.0f, 0.5f, 1.0f - static_cast<float>(i) / 16.0f, 1.0f});
    const GLuint pattern = FloatTexture(4, 4, texels, GL_LINEAR);
    const std::vector<float> copied = Filter(4, pattern, 4, 4, 0.0f, 0.0f);
    for (size_t i = 0; i < texels.size(); ++i)
        EXPECT_NEAR(copied[i], texels[i], kTolerance) << i;

    const GLuint flat = FloatTexture(8, 8, Row(std::vector<float>(64, 0.4f)), GL_LINEAR);
    for (int number = 1; number <= 3; ++number)
    {
        SCOPED_TRACE(number);
        const std::vector<float> filtered = Filter(number, flat, 8, 8, 0.8f, 1.0f);
        for (size_t i = 0; i < filtered.size(); i += 4)
            EXPECT_NEAR(filtered[i], 0.4f, kTolerance);
    }
}

TEST_F(ScaledBlitShadersGLES, SharpeningMovesTheEdgesSidesApartAndSmoothingMixesTheNeighbours)
{
    const std::vector<float> greys = {0.25f, 0.25f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f, 0.75f};
    const GLuint edge = FloatTexture(8, 1, Row(greys), GL_LINEAR);
    const std::vector<float> unsharpened = Filter(1, edge, 8, 1, 0.0f, 1.0f);
    EXPECT_NEAR(unsharpened[3 * 4], 0.25f, kTolerance) << "sharpness 0 is the copy";
    const std::vector<float> sharpened = Filter(1, edge, 8, 1, 1.0f, 1.0f);
    // Beside the edge the cross's mean is (0.25 + 0.75 + 2 x 0.25) / 4 on the dark side.
    EXPECT_NEAR(sharpened[3 * 4], 0.25f - (0.375f - 0.25f), kTolerance);
    EXPECT_NEAR(sharpened[4 * 4], 0.75f + (0.75f - 0.625f), kTolerance);
    EXPECT_NEAR(sharpened[0], 0.25f, kTolerance) << "far from the edge nothing moves";

    const std::vector<float> smoothed = Filter(3, edge, 8, 1, 0.0f, 1.0f);
    EXPECT_NEAR(smoothed[3 * 4], 0.375f, kTolerance);
    EXPECT_NEAR(smoothed[4 * 4], 0.625f, kTolerance);
    const std::vector<float> kept = Filter(3, edge, 8, 1, 1.0f, 1.0f);
    EXPECT_NEAR(kept[3 * 4], 0.25f, kTolerance) << "sharpness 1 keeps the centre";
}

TEST_F(ScaledBlitShadersGLES, ResamplingHalvesAnImageIntoTheMeansOfItsBlocks)
{
    // Four by four texels in blocks of two by two, each block a checker of 0 and 1.
    std::vector<float> greys;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            greys.push_back(static_cast<float>((x + y) % 2));
    const GLuint checker = FloatTexture(4, 4, Row(greys), GL_LINEAR);
    // At half an output pixel's distance the four taps are the centres of the block's texels.
    const std::vector<float> halved = Filter(2, checker, 2, 2, 0.0f, 0.5f);
    for (size_t i = 0; i < halved.size(); i += 4)
        EXPECT_NEAR(halved[i], 0.5f, kTolerance) << i / 4;
}
} // namespace PluginsTests::ScaledBlitShadersGLESTestsCpp
