// The deferred fog and motion-vector view passes run on Mesa's OpenGL ES 3.2 context straight through
// GL over one texel: fog by each mode matches the colour computed here from the fog settings within
// 2/255, the sky stays clear unless the skybox is fogged, and the motion view colours motion to the
// right red while a still texel keeps its source colour.
#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "Packages/PostProcessing/Shaders/PostProcessingShaders.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESQuadPassTest.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESRawDrawing.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace PostProcessingTests
{
namespace
{
namespace Names = PostProcessing::ShaderNames;

constexpr float kTolerance = 2.0f / 255.0f;
constexpr int32_t kFogSkipsSkyPass = 0;
constexpr int32_t kFogAllPass = 1;
constexpr int32_t kMotionColorsPass = 3;

// The pass's variant of exactly those keywords, linked straight through GL (0 when absent).
GLuint LinkVariant(const char* shaderName, int32_t pass, const std::vector<std::string>& keywords)
{
    for (const PostProcessing::Shaders::ShaderText& text : PostProcessing::Shaders::GetShaderTexts())
    {
        if (std::strcmp(text.shaderName, shaderName) != 0)
            continue;
        for (const PostProcessing::Shaders::ShaderVariant& variant : text.passes[static_cast<size_t>(pass)])
            if (variant.keywords == keywords)
                return LinkRawProgramGLES(GlslStageText(variant.source.c_str(), "VERTEX").c_str(),
                                          GlslStageText(variant.source.c_str(), "FRAGMENT").c_str(), "_glesVertex",
                                          "_glesMultiTexCoord0");
    }
    return 0;
}

class CommandBufferEffectsGLES : public GLESQuadPassTest
{
protected:
    void SetUp() override
    {
        GLESQuadPassTest::SetUp();
        if (device == nullptr || HasFatalFailure() || IsSkipped())
            return;
        const float zero[4] = {0, 0, 0, 0};
        m_Output = FloatTexel(zero);
    }

    using GLESQuadPassTest::Draw;
    // The program over one texel with the textures bound by their sampler names; the texel read back.
    std::vector<float> Draw(GLuint program, const std::vector<std::pair<const char*, GLuint>>& textures)
    {
        return Draw(program, textures, m_Output, 1, 1);
    }

    GLuint m_Output = 0;
};
} // namespace

// With z-buffer parameters (0, 0, 1, 0) a raw depth d lies at eye depth 1 / d: depth 0.1 is 10 units
// away. Each mode's factor from the fog settings mixes the fog colour into the source.
TEST_F(CommandBufferEffectsGLES, FogByEachModeMatchesTheSettingsAndTheSkyIsFoggedOnlyWithTheSkybox)
{
    const float source[4] = {0.2f, 0.6f, 0.9f, 1.0f};
    const float fogColor[4] = {0.5f, 0.4f, 0.3f, 1.0f};
    const float density = 0.05f, start = 2.0f, end = 40.0f, distance = 10.0f;
    const GLuint colour = FloatTexel(source);
    const float nearDepth[4] = {1.0f / distance, 0, 0, 0};
    const float skyDepth[4] = {1.0f, 0, 0, 0};
    const GLuint depth = FloatTexel(nearDepth);
    const GLuint sky = FloatTexel(skyDepth);
    // The sky's raw depth 1 lies at eye depth 1 here: the exponential modes fog it a little.
    const float skyDistance = 1.0f;
    struct Case
    {
        const char* keyword;
        float factor;
        float skyFactor;
    };
    const Case cases[] = {
        {Names::kFogLinear, (end - distance) / (end - start), 1.0f},
        {Names::kFogExp, std::exp(-density * distance), std::exp(-density * skyDistance)},
        {Names::kFogExp2, std::exp(-(density * distance) * (density * distance)),
         std::exp(-(density * skyDistance) * (density * skyDistance))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keyword);
        for (int32_t pass : {kFogSkipsSkyPass, kFogAllPass})
        {
            SCOPED_TRACE(pass);
            const GLuint program = LinkVariant(Names::kFogShader, pass, {c.keyword});
            ASSERT_NE(program, 0u);
            glUseProgram(program);
            glUniform4f(glGetUniformLocation(program, Names::kZBufferParams), 0.0f, 0.0f, 1.0f, 0.0f);
            glUniform4fv(glGetUniformLocation(program, Names::kFogColor), 1, fogColor);
            glUniform1f(glGetUniformLocation(program, Names::kFogDensity), density);
            glUniform1f(glGetUniformLocation(program, Names::kFogStart), start);
            glUniform1f(glGetUniformLocation(program, Names::kFogEnd), end);
            const std::vector<float> fogged =
                Draw(program, {{Names::kMainTex, colour}, {Names::kCameraDepthTexture, depth}});
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(fogged[i], fogColor[i] + (source[i] - fogColor[i]) * c.factor, kTolerance) << i;
            const std::vector<float> skyTexel =
                Draw(program, {{Names::kMainTex, colour}, {Names::kCameraDepthTexture, sky}});
            const float skyFactor = pass == kFogAllPass ? c.skyFactor : 1.0f;
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(skyTexel[i], fogColor[i] + (source[i] - fogColor[i]) * skyFactor, 1e-3f)
                    << "the sky at the far plane, channel " << i;
            glDeleteProgram(program);
        }
    }
    glDeleteTextures(1, &colour);
    glDeleteTextures(1, &depth);
    glDeleteTextures(1, &sky);
}

// Two planes meeting at a right angle, seen into the corner: the depth rises towards the vertical
// crease in the middle. The estimate occludes more near the crease than far from it, and a flat
// plane facing the camera not at all.
TEST_F(CommandBufferEffectsGLES, OcclusionIsStrongerNearACreaseThanFarFromItAndNoneOnAFlatPlane)
{
    constexpr int32_t kSize = 64;
    std::vector<float> crease(static_cast<size_t>(kSize) * kSize * 4, 0.0f);
    std::vector<float> flat(crease.size(), 0.0f);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
        {
            const float u = (x + 0.5f) / kSize;
            const float eyeDepth = 8.0f + 4.0f * (0.5f - std::abs(u - 0.5f)); // 10 at the crease, 8 at the sides
            crease[(static_cast<size_t>(y) * kSize + x) * 4] = 1.0f / eyeDepth;
            flat[(static_cast<size_t>(y) * kSize + x) * 4] = 1.0f / 10.0f;
        }
    const GLuint creaseDepth = FloatTexture(kSize, kSize, crease);
    const GLuint flatDepth = FloatTexture(kSize, kSize, flat);
    const GLuint target = FloatTexture(kSize, kSize, std::vector<float>(crease.size(), 0.0f));
    const GLuint program = LinkVariant(Names::kAmbientOcclusionShader, 0, {Names::kFogOff});
    ASSERT_NE(program, 0u);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, Names::kZBufferParams), 0.0f, 0.0f, 1.0f, 0.0f);
    glUniform1f(glGetUniformLocation(program, Names::kIntensity), 1.0f);
    glUniform1f(glGetUniformLocation(program, Names::kRadius), 1.0f);
    glUniform1f(glGetUniformLocation(program, Names::kSampleCount), 16.0f);
    const auto at = [&](const std::vector<float>& texels, int32_t x) {
        return texels[(static_cast<size_t>(kSize / 2) * kSize + x) * 4];
    };
    const std::vector<float> creased = Draw(program, {{Names::kCameraDepthTexture, creaseDepth}}, target, kSize, kSize);
    const float nearCrease = at(creased, kSize / 2);
    const float farFromCrease = at(creased, kSize / 8);
    EXPECT_GT(nearCrease, farFromCrease + 0.1f) << "near " << nearCrease << ", far " << farFromCrease;
    const std::vector<float> plane = Draw(program, {{Names::kCameraDepthTexture, flatDepth}}, target, kSize, kSize);
    EXPECT_EQ(at(plane, kSize / 2), 0.0f);
    EXPECT_EQ(at(plane, kSize / 8), 0.0f);
    glDeleteProgram(program);
    glDeleteTextures(1, &creaseDepth);
    glDeleteTextures(1, &flatDepth);
    glDeleteTextures(1, &target);
}

// Raw frame blending: history weighing 0 (never recorded) leaves the source; a history of weight 1
// averages with it.
TEST_F(CommandBufferEffectsGLES, FrameBlendingIgnoresHistoryOfWeightZeroAndAveragesWeightedHistory)
{
    constexpr int32_t kRawBlendPass = 8;
    const GLuint program = LinkVariant(Names::kMotionBlurShader, kRawBlendPass, {});
    ASSERT_NE(program, 0u);
    const float dark[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const float bright[4] = {0.8f, 0.6f, 0.4f, 1.0f};
    const GLuint source = FloatTexel(dark);
    const GLuint history = FloatTexel(bright);
    const std::string luma1 = std::string(Names::kHistoryLumaPrefix) + "1" + Names::kHistoryLumaSuffix;
    const std::string weight1 = std::string(Names::kHistoryLumaPrefix) + "1" + Names::kHistoryWeightSuffix;
    for (float weight : {0.0f, 1.0f})
    {
        SCOPED_TRACE(weight);
        glUseProgram(program);
        for (int32_t i = 1; i <= 4; ++i)
            glUniform1f(glGetUniformLocation(program, (std::string(Names::kHistoryLumaPrefix) + std::to_string(i) +
                                                       Names::kHistoryWeightSuffix).c_str()),
                        0.0f);
        glUniform1f(glGetUniformLocation(program, weight1.c_str()), weight);
        const std::vector<float> blended = Draw(program, {{Names::kMainTex, source}, {luma1.c_str(), history}});
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(blended[i], (dark[i] + bright[i] * weight) / (1.0f + weight), kTolerance) << i;
    }
    glDeleteProgram(program);
    glDeleteTextures(1, &source);
    glDeleteTextures(1, &history);
}

// Motion to the right, amplified to a length of 0.16, blends 16 % red into the grey source; a still
// texel keeps the source.
TEST_F(CommandBufferEffectsGLES, TheMotionViewColoursMotionToTheRightRedAndLeavesStillTexelsAlone)
{
    const GLuint program = LinkVariant(Names::kDebugViewsShader, kMotionColorsPass, {});
    ASSERT_NE(program, 0u);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const float right[4] = {0.01f, 0.0f, 0.0f, 0.0f};
    const float still[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const GLuint source = FloatTexel(grey);
    const GLuint moving = FloatTexel(right);
    const GLuint resting = FloatTexel(still);
    glUseProgram(program);
    glUniform1f(glGetUniformLocation(program, Names::kOpacity), 1.0f);
    glUniform1f(glGetUniformLocation(program, Names::kAmplitude), 16.0f);
    const std::vector<float> coloured =
        Draw(program, {{Names::kMainTex, source}, {Names::kCameraMotionVectorsTexture, moving}});
    EXPECT_NEAR(coloured[0], 0.5f + (1.0f - 0.5f) * 0.16f, kTolerance);
    EXPECT_NEAR(coloured[1], 0.5f * (1.0f - 0.16f), kTolerance);
    EXPECT_NEAR(coloured[2], 0.5f * (1.0f - 0.16f), kTolerance);
    const std::vector<float> kept =
        Draw(program, {{Names::kMainTex, source}, {Names::kCameraMotionVectorsTexture, resting}});
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(kept[i], 0.5f, kTolerance) << i;
    glDeleteProgram(program);
    glDeleteTextures(1, &source);
    glDeleteTextures(1, &moving);
    glDeleteTextures(1, &resting);
}
} // namespace PostProcessingTests
