#pragma once
// Fixture of the tests that run a full-screen pass straight through GL on the device's context: a quad
// over the whole target (positions and texture coordinates), a framebuffer, float textures of given
// texels, and one draw of a program over a target with its textures bound by sampler name, the target's
// texels read back as floats. The built-in matrices are the identity, so the quad covers the target.
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

class GLESQuadPassTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        if (device == nullptr || HasFatalFailure() || IsSkipped())
            return;
        const float corners[] = {-1, -1, 0, 1, 0, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1};
        glGenBuffers(1, &m_Quad);
        glBindBuffer(GL_ARRAY_BUFFER, m_Quad);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glGenVertexArrays(1, &m_Layout);
        glGenFramebuffers(1, &m_Framebuffer);
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            glDeleteBuffers(1, &m_Quad);
            glDeleteVertexArrays(1, &m_Layout);
            glDeleteFramebuffers(1, &m_Framebuffer);
            for (GLuint texture : m_Textures)
                glDeleteTextures(1, &texture);
        }
        GLESDeviceTest::TearDown();
    }

    // An RGBA float texture of the texels (rows from the bottom), sampled as the filter says and clamped
    // at its edges; deleted with the fixture.
    GLuint FloatTexture(int32_t width, int32_t height, const std::vector<float>& texels, GLint filter = GL_NEAREST)
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA32F, width, height);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_Textures.push_back(texture);
        return texture;
    }
    GLuint FloatTexel(const float (&value)[4]) { return FloatTexture(1, 1, std::vector<float>(value, value + 4)); }

    // The program over the target of that size with the textures bound by their sampler names; its
    // texels read back, row by row from the bottom.
    std::vector<float> Draw(GLuint program, const std::vector<std::pair<const char*, GLuint>>& textures, GLuint target,
                            int32_t width, int32_t height)
    {
        glUseProgram(program);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(program, "quarn_ObjectToWorld"), 1, GL_FALSE, identity);
        glUniformMatrix4fv(glGetUniformLocation(program, "quarn_MatrixVP"), 1, GL_FALSE, identity);
        for (size_t unit = 0; unit < textures.size(); ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, textures[unit].second);
            glUniform1i(glGetUniformLocation(program, textures[unit].first), static_cast<GLint>(unit));
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, width, height);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindVertexArray(m_Layout);
        glBindBuffer(GL_ARRAY_BUFFER, m_Quad);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<const void*>(4 * sizeof(float)));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        std::vector<float> texels(static_cast<size_t>(width) * height * 4, -1.0f);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, texels.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return texels;
    }

private:
    GLuint m_Quad = 0;
    GLuint m_Layout = 0;
    GLuint m_Framebuffer = 0;
    std::vector<GLuint> m_Textures;
};
