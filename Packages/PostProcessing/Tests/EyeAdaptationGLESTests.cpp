// Eye adaptation's histogram kernel and exposure passes run on Mesa's OpenGL ES 3.2 context straight
// through GL: a flat copy of known brightness is counted into the bins, the fixed pass writes the
// exposure for that brightness into a 1 x 1 float target at once, and the progressive pass moves a
// previous exposure towards a new brightness's by the speed rule instead of jumping.
#include "Packages/PostProcessing/EyeAdaptationComponent.h"
#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "Packages/PostProcessing/Shaders/PostProcessingShaders.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace PostProcessingTests
{
namespace
{
namespace Names = PostProcessing::ShaderNames;
using PostProcessing::EyeAdaptationComponent;

constexpr int32_t kCopySize = 20; // two thread groups a side, the second partly outside the copy
constexpr int32_t kLogMin = -8;
constexpr int32_t kLogMax = 4;
constexpr float kMinLuminance = -5.0f;
constexpr float kMaxLuminance = 1.0f;
constexpr float kKeyValue = 0.25f;
constexpr float kLowPercent = 45.0f;
constexpr float kHighPercent = 95.0f;
constexpr float kSpeedDown = 1.0f;
constexpr float kSpeedUp = 2.0f;
constexpr float kDeltaTime = 0.25f;
constexpr int32_t kProgressivePass = 0;
constexpr int32_t kFixedPass = 1;

// The exposure the passes give for a flat frame of that grey: every texel in one bin, the bin standing
// for its centre's luminance, clamped, the key over it.
float ExposureFor(float grey)
{
    const float scale = 1.0f / static_cast<float>(kLogMax - kLogMin);
    const float offset = -static_cast<float>(kLogMin) * scale;
    const float luminance = grey * (Names::kLumaR + Names::kLumaG + Names::kLumaB);
    const float x = std::clamp(std::log2(luminance) * scale + offset, 0.0f, 1.0f);
    const int bin = static_cast<int>(x * 63.0f);
    const float binLuminance = std::exp2(((static_cast<float>(bin) + 0.5f) / 63.0f - offset) / scale);
    return kKeyValue / std::clamp(binLuminance, std::exp2(kMinLuminance), std::exp2(kMaxLuminance));
}

// The kernel linked straight through GL; 0 with a failure when it does not compile or link.
GLuint LinkedKernel(const std::string& source)
{
    const GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    glDeleteShader(shader);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != 0)
        return program;
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    ADD_FAILURE() << log;
    glDeleteProgram(program);
    return 0;
}

GLuint FloatTexture(int32_t size, float value)
{
    const std::vector<float> texels(static_cast<size_t>(size) * size * 4, value);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA32F, size, size);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RGBA, GL_FLOAT, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

class EyeAdaptationGLES : public GLESComputeDeviceTest
{
protected:
    void SetUp() override
    {
        GLESComputeDeviceTest::SetUp();
        if (device == nullptr || HasFatalFailure() || IsSkipped())
            return;
        const std::string kernel = PostProcessing::Shaders::EyeHistogramKernelText();
        m_Kernel = LinkedKernel(kernel);
        ASSERT_NE(m_Kernel, 0u);
        for (const PostProcessing::Shaders::ShaderText& text : PostProcessing::Shaders::GetShaderTexts())
        {
            if (std::strcmp(text.shaderName, Names::kEyeAdaptationShader) != 0)
                continue;
            for (int32_t pass : {kProgressivePass, kFixedPass})
            {
                const char* source = text.passes[static_cast<size_t>(pass)][0].source.c_str();
                m_Passes[pass] =
                    LinkRawProgramGLES(GlslStageText(source, "VERTEX").c_str(),
                                       GlslStageText(source, "FRAGMENT").c_str(), "_glesVertex", "_glesMultiTexCoord0");
            }
        }
        ASSERT_NE(m_Passes[kProgressivePass], 0u);
        ASSERT_NE(m_Passes[kFixedPass], 0u);
        glGenBuffers(1, &m_Bins);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, m_Bins);
        glBufferData(GL_SHADER_STORAGE_BUFFER, 64 * 4, nullptr, GL_DYNAMIC_COPY);
        glGenBuffers(1, &m_Quad);
        const float corners[] = {-1, -1, 0, 1, 0, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1};
        glBindBuffer(GL_ARRAY_BUFFER, m_Quad);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glGenVertexArrays(1, &m_Layout);
        glGenFramebuffers(1, &m_Framebuffer);
        for (GLuint& exposure : m_Exposures)
            exposure = FloatTexture(1, 0.0f);
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            glDeleteProgram(m_Kernel);
            for (GLuint pass : m_Passes)
                glDeleteProgram(pass);
            glDeleteBuffers(1, &m_Bins);
            glDeleteBuffers(1, &m_Quad);
            glDeleteVertexArrays(1, &m_Layout);
            glDeleteFramebuffers(1, &m_Framebuffer);
            glDeleteTextures(2, m_Exposures);
        }
        GLESComputeDeviceTest::TearDown();
    }

    // The kernel over a flat copy of that grey, as the component dispatches it.
    void Count(float grey)
    {
        const GLuint copy = FloatTexture(kCopySize, grey);
        const std::vector<uint32_t> zeros(64, 0);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, m_Bins);
        glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, 64 * 4, zeros.data());
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, m_Bins);
        glUseProgram(m_Kernel);
        const QuarnEngine::Vector4 sor = ScaleOffsetRes();
        glUniform4f(glGetUniformLocation(m_Kernel, Names::kScaleOffsetRes), sor.x, sor.y, sor.z, sor.w);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, copy);
        glUniform1i(glGetUniformLocation(m_Kernel, Names::kHistogramSource), 0);
        const std::pair<int32_t, int32_t> groups = EyeAdaptationComponent::ThreadGroups(kCopySize, kCopySize);
        glDispatchCompute(static_cast<GLuint>(groups.first), static_cast<GLuint>(groups.second), 1);
        glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);
        glDeleteTextures(1, &copy);
    }
    std::vector<uint32_t> Bins()
    {
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, m_Bins);
        const void* mapped = glMapBufferRange(GL_SHADER_STORAGE_BUFFER, 0, 64 * 4, GL_MAP_READ_BIT);
        std::vector<uint32_t> bins(64, 0);
        if (mapped != nullptr)
            std::memcpy(bins.data(), mapped, 64 * 4);
        glUnmapBuffer(GL_SHADER_STORAGE_BUFFER);
        return bins;
    }
    static QuarnEngine::Vector4 ScaleOffsetRes()
    {
        return EyeAdaptationComponent::ScaleOffsetRes(kLogMin, kLogMax, kCopySize * 2, kCopySize * 2);
    }
    // The pass into exposure target `into`, the other target as the previous exposure; its texel read back.
    float Expose(int32_t pass, int into)
    {
        const GLuint program = m_Passes[pass];
        glUseProgram(program);
        const std::pair<float, float> percents = EyeAdaptationComponent::ClampedPercents(kLowPercent, kHighPercent);
        glUniform4f(glGetUniformLocation(program, Names::kEyeParams), percents.first * 0.01f, percents.second * 0.01f,
                    std::exp2(kMinLuminance), std::exp2(kMaxLuminance));
        glUniform4f(glGetUniformLocation(program, Names::kEyeSpeed), kSpeedDown, kSpeedUp, 0.0f, 0.0f);
        const QuarnEngine::Vector4 sor = ScaleOffsetRes();
        glUniform4f(glGetUniformLocation(program, Names::kScaleOffsetRes), sor.x, sor.y, sor.z, sor.w);
        glUniform1f(glGetUniformLocation(program, Names::kExposureCompensation), kKeyValue);
        glUniform1f(glGetUniformLocation(program, Names::kEyeDeltaTime), kDeltaTime);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(program, "quarn_ObjectToWorld"), 1, GL_FALSE, identity);
        glUniformMatrix4fv(glGetUniformLocation(program, "quarn_MatrixVP"), 1, GL_FALSE, identity);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_Exposures[1 - into]);
        glUniform1i(glGetUniformLocation(program, Names::kMainTex), 0);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, m_Bins);

        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Exposures[into], 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, 1, 1);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindVertexArray(m_Layout);
        glBindBuffer(GL_ARRAY_BUFFER, m_Quad);
        // The corners at attribute 0, their texture coordinates at 1, as the program was linked.
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<const void*>(4 * sizeof(float)));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        float texel[4] = {-1, -1, -1, -1};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, texel);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return texel[0];
    }

    GLuint m_Kernel = 0;
    GLuint m_Passes[2] = {};
    GLuint m_Bins = 0;
    GLuint m_Quad = 0;
    GLuint m_Layout = 0;
    GLuint m_Framebuffer = 0;
    GLuint m_Exposures[2] = {};
};

TEST_F(EyeAdaptationGLES, TheFirstFrameHoldsTheAdaptedExposureAndTheNextMovesTowardsTheNewOneBySpeed)
{
    const float firstGrey = 0.18f;
    Count(firstGrey);
    const std::vector<uint32_t> bins = Bins();
    uint32_t total = 0;
    for (uint32_t count : bins)
        total += count;
    EXPECT_EQ(total, static_cast<uint32_t>(kCopySize * kCopySize)) << "every texel of the copy, none outside it";
    EXPECT_EQ(*std::max_element(bins.begin(), bins.end()), total) << "a flat frame fills one bin";

    const float first = Expose(kFixedPass, 0);
    EXPECT_NEAR(first, ExposureFor(firstGrey), ExposureFor(firstGrey) * 1e-4f);

    // Brighter: the target exposure falls, so the eye adapts at the down speed.
    const float secondGrey = 0.9f;
    Count(secondGrey);
    const float target = ExposureFor(secondGrey);
    ASSERT_LT(target, first * 0.5f) << "the test's brightnesses must give clearly different exposures";
    const float second = Expose(kProgressivePass, 1);
    const float expected = first + (target - first) * (1.0f - std::exp2(-kDeltaTime * kSpeedDown));
    EXPECT_NEAR(second, expected, std::abs(expected) * 1e-4f);
    EXPECT_GT(second, target) << "moved towards the new exposure, not jumped to it";
    EXPECT_LT(second, first);

    // Darker again, from that exposure: up at the up speed.
    Count(firstGrey);
    const float third = Expose(kProgressivePass, 0);
    const float up = second + (ExposureFor(firstGrey) - second) * (1.0f - std::exp2(-kDeltaTime * kSpeedUp));
    EXPECT_NEAR(third, up, up * 1e-4f);
}
} // namespace
} // namespace PostProcessingTests
