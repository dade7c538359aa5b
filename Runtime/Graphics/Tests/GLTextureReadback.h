#pragma once
// Reads a GL texture's level back by drawing it one texel per pixel (texelFetch, no filtering) into
// an RGBA8 target on the current context, so compressed textures read back too. For the texture
// tests; main thread, with the context current for the object's life. It leaves the GL state it
// changes changed: a device's state cache no longer matches GL after a read.
#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class GLTextureReadback
{
public:
    GLTextureReadback()
    {
        static const char* const kVertex = "#version 300 es\n"
                                           "void main() {\n"
                                           "    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
                                           "    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
                                           "}\n";
        static const char* const kFragment =
            "#version 300 es\n"
            "precision highp float;\n"
            "uniform highp sampler2D u_Texture;\n"
            "uniform int u_Level;\n"
            "out vec4 o_Color;\n"
            "void main() { o_Color = texelFetch(u_Texture, ivec2(gl_FragCoord.xy), u_Level); }\n";
        m_Program = glCreateProgram();
        for (auto [kind, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, kVertex},
                                    std::pair<GLenum, const char*>{GL_FRAGMENT_SHADER, kFragment}})
        {
            const GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(m_Program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(m_Program);
        GLint linked = 0;
        glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
    }
    ~GLTextureReadback() { glDeleteProgram(m_Program); }
    GLTextureReadback(const GLTextureReadback&) = delete;
    GLTextureReadback& operator=(const GLTextureReadback&) = delete;

    // RGBA8 bytes of the level, bottom row first (GL's order, which is also the upload's).
    std::vector<uint8_t> Read(GLuint texture, int32_t level, int32_t width, int32_t height)
    {
        GLuint target = 0, framebuffer = 0;
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, width, height);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_RASTERIZER_DISCARD);
        glBindVertexArray(0);
        glBindSampler(0, 0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUseProgram(m_Program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(glGetUniformLocation(m_Program, "u_Texture"), 0);
        glUniform1i(glGetUniformLocation(m_Program, "u_Level"), level);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &target);
        glUseProgram(0);
        return pixels;
    }

private:
    GLuint m_Program = 0;
};
