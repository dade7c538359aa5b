#pragma once
// The first frame's data and its drawing straight through GL: a 64 x 64 RGBA8 target with depth
// cleared to (0.2, 0.4, 0.6, 1.0); a quad of two triangles in the uniform's colour; a triangle of
// vertex colours, flat-shaded (the last vertex's colour); a triangle behind the quad that the depth
// test rejects. The device tests compare the device's frame with this one byte for byte, and the
// draw benchmark times the same GL calls as its peer.
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"

#include <GLES3/gl32.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace GLESFirstFrame
{
constexpr int32_t kSize = 64;

struct Vertex
{
    float x, y, z;
    uint8_t r, g, b, a; // alpha 0: the uniform's colour
};
static_assert(sizeof(Vertex) == 16, "one 16-byte stream");

inline const std::vector<Vertex>& Vertices()
{
    static const std::vector<Vertex> vertices = {
        // the quad, in front
        {-0.5f, -0.5f, 0.0f, 0, 0, 0, 0},
        {0.5f, -0.5f, 0.0f, 0, 0, 0, 0},
        {0.5f, 0.5f, 0.0f, 0, 0, 0, 0},
        {-0.5f, 0.5f, 0.0f, 0, 0, 0, 0},
        // vertex colours, flat: the last vertex's blue
        {0.6f, -0.9f, 0.0f, 255, 0, 0, 255},
        {0.95f, -0.9f, 0.0f, 0, 255, 0, 255},
        {0.95f, -0.4f, 0.0f, 0, 0, 255, 255},
        // behind the quad: rejected
        {-0.3f, -0.3f, 0.5f, 255, 255, 255, 255},
        {0.3f, -0.3f, 0.5f, 255, 255, 255, 255},
        {0.0f, 0.3f, 0.5f, 255, 255, 255, 255},
    };
    return vertices;
}

inline const std::vector<uint16_t>& Indices()
{
    static const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 7, 8, 9};
    return indices;
}

constexpr float kTint[4] = {1.0f, 0.5f, 0.0f, 1.0f};

// One text, both stages, as the device's GLSL programs take it.
constexpr const char* kProgram =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "in highp vec4 _glesColor;\n"
    "flat out highp vec4 vColor;\n"
    "void main() { vColor = _glesColor; gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform highp vec4 _Tint;\n"
    "flat in highp vec4 vColor;\n"
    "out highp vec4 fragColor;\n"
    "void main() { fragColor = vColor.a > 0.5 ? vColor : _Tint; }\n"
    "#endif\n";

// The stage's text for GL: the shared text with the stage's name defined after the version line.
inline std::string StageText(const char* stage)
{
    return GlslStageText(kProgram, stage);
}

// The frame drawn straight through GL, read back bottom row first.
inline std::vector<uint8_t> DrawRaw()
{
    RawTargetGLES target(kSize);
    GLuint array = 0, vertices = 0, indices = 0;
    const std::string vertexText = StageText("VERTEX");
    const std::string fragmentText = StageText("FRAGMENT");
    const GLuint program = LinkRawProgramGLES(vertexText.c_str(), fragmentText.c_str(), "_glesVertex", "_glesColor");
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &vertices);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Vertices().size() * sizeof(Vertex)), Vertices().data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(Indices().size() * 2), Indices().data(),
                 GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<const void*>(12));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);

    target.Clear();
    glUseProgram(program);
    glUniform4fv(glGetUniformLocation(program, "_Tint"), 1, kTint);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(Indices().size()), GL_UNSIGNED_SHORT, nullptr);

    std::vector<uint8_t> pixels = target.Read();
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteBuffers(1, &vertices);
    glDeleteBuffers(1, &indices);
    glDeleteVertexArrays(1, &array);
    glDeleteProgram(program);
    return pixels;
}
} // namespace GLESFirstFrame
