#pragma once
// Drawing straight through GL, beside the device, for comparison with what the device draws: a program
// linked by GL alone, an RGBA8 target with a depth-stencil buffer, and a scene of vertex-coloured meshes
// drawn as the built-in unlit vertex-colour shader draws them (the vertex colour times a tint, one draw
// per object with its clip-from-object matrix, nearest first, after a clear of colour, depth and
// stencil); frames and buffers read back. The device tests, the frame benchmark's peer and the player's
// pixel test draw with it. Needs a current OpenGL ES 3 context.
#include <GLES3/gl32.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// A GL program linked straight through GL; 0 when either text fails.
inline uint32_t LinkRawProgramGLES(const char* vertex, const char* fragment, const char* attribute0 = "position",
                                   const char* attribute1 = "color")
{
    auto compile = [](GLenum stage, const char* text) {
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        return ok != 0 ? shader : 0u;
    };
    const GLuint v = compile(GL_VERTEX_SHADER, vertex);
    const GLuint f = compile(GL_FRAGMENT_SHADER, fragment);
    if (v == 0 || f == 0)
        return 0;
    const GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glBindAttribLocation(program, 0, attribute0);
    glBindAttribLocation(program, 1, attribute1);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0)
    {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// An RGBA8 texture with a depth-stencil buffer behind a framebuffer, made straight through GL and bound
// while it lives; Clear sets the fixed state the device tests draw with (no scissor, culling or
// blending, depth test less-or-equal) and clears to (0.2, 0.4, 0.6, 1) and depth 1.
class RawTargetGLES
{
public:
    explicit RawTargetGLES(int32_t size) : RawTargetGLES(size, size) {}
    RawTargetGLES(int32_t width, int32_t height) : m_Width(width), m_Height(height)
    {
        glGenTextures(1, &m_Color);
        glBindTexture(GL_TEXTURE_2D, m_Color);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &m_Depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glGenFramebuffers(1, &m_Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
    }
    ~RawTargetGLES()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteRenderbuffers(1, &m_Depth);
        glDeleteTextures(1, &m_Color);
    }
    RawTargetGLES(const RawTargetGLES&) = delete;
    RawTargetGLES& operator=(const RawTargetGLES&) = delete;

    GLuint Framebuffer() const { return m_Framebuffer; }
    bool IsComplete() const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    void Clear()
    {
        glViewport(0, 0, m_Width, m_Height);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    // Bottom row first.
    std::vector<uint8_t> Read() const
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(m_Width) * m_Height * 4);
        glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

private:
    int32_t m_Width;
    int32_t m_Height;
    GLuint m_Color = 0;
    GLuint m_Depth = 0;
    GLuint m_Framebuffer = 0;
};

// The GL buffer's first size bytes, mapped for reading at the copy-read target (left bound to 0);
// empty when GL refuses the mapping.
inline std::vector<uint8_t> ReadRawBuffer(GLuint name, size_t size)
{
    std::vector<uint8_t> bytes(size);
    glBindBuffer(GL_COPY_READ_BUFFER, name);
    const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(size), GL_MAP_READ_BIT);
    if (mapped != nullptr)
        std::memcpy(bytes.data(), mapped, size);
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return mapped != nullptr ? bytes : std::vector<uint8_t>{};
}

namespace RawMeshSceneGLES
{
// Two frames agree where every channel is within this, but for at most this share of their pixels
// (edges whose coverage a sub-pixel difference flips).
constexpr int kChannelTolerance = 2;
constexpr double kEdgeShare = 0.002;

struct Vertex
{
    float x, y, z;
    uint8_t r, g, b, a;
};
static_assert(sizeof(Vertex) == 16, "one 16-byte stream");

constexpr const char* kVertexText = "#version 300 es\n"
                                    "uniform highp mat4 clipFromObject;\n"
                                    "in highp vec4 position;\n"
                                    "in mediump vec4 color;\n"
                                    "out mediump vec4 vColor;\n"
                                    "void main() { vColor = color; gl_Position = clipFromObject * position; }\n";
constexpr const char* kFragmentText = "#version 300 es\n"
                                      "uniform mediump vec4 tint;\n"
                                      "in mediump vec4 vColor;\n"
                                      "out mediump vec4 fragColor;\n"
                                      "void main() { fragColor = vColor * tint; }\n";

// The meshes in GL buffers with their matrices and tints, drawn into a framebuffer of the caller's.
class Scene
{
public:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene()
    {
        for (const Object& object : m_Objects)
        {
            glDeleteBuffers(1, &object.vertices);
            glDeleteBuffers(1, &object.indices);
            glDeleteVertexArrays(1, &object.array);
        }
        if (m_Program != 0)
            glDeleteProgram(m_Program);
    }

    // False when the program does not link.
    bool Link()
    {
        m_Program = LinkRawProgramGLES(kVertexText, kFragmentText);
        m_ClipFromObject = glGetUniformLocation(m_Program, "clipFromObject");
        m_Tint = glGetUniformLocation(m_Program, "tint");
        return m_Program != 0;
    }

    void SetSky(float r, float g, float b, float a)
    {
        m_Sky[0] = r;
        m_Sky[1] = g;
        m_Sky[2] = b;
        m_Sky[3] = a;
    }

    // One mesh of triangles; depth is its distance along the camera's view, for the order.
    void Add(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices, const float clipFromObject[16],
             const float tint[4], float depth)
    {
        Object object;
        std::memcpy(object.clipFromObject, clipFromObject, sizeof(object.clipFromObject));
        std::memcpy(object.tint, tint, sizeof(object.tint));
        object.depth = depth;
        object.indexCount = static_cast<GLsizei>(indices.size());
        glGenVertexArrays(1, &object.array);
        glBindVertexArray(object.array);
        glGenBuffers(1, &object.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, object.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &object.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, object.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glBindVertexArray(0);
        // Nearest first, as the opaque sort orders by distance; equal distances keep the order added.
        const auto at = std::upper_bound(m_Objects.begin(), m_Objects.end(), depth,
                                         [](float d, const Object& other) { return d < other.depth; });
        m_Objects.insert(at, object);
    }

    size_t ObjectCount() const { return m_Objects.size(); }

    // The whole frame into the framebuffer: the camera's clear, then one draw per object.
    void Draw(GLuint framebuffer, int32_t width, int32_t height) const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(m_Sky[0], m_Sky[1], m_Sky[2], m_Sky[3]);
        glClearDepthf(1.0f);
        glClearStencil(0);
        glStencilMask(0xFF);
        glDisable(GL_STENCIL_TEST);
        // Stencil with depth, as the camera's clear does: llvmpipe clears a packed depth-stencil buffer
        // whole only then.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUseProgram(m_Program);
        for (const Object& object : m_Objects)
        {
            glUniformMatrix4fv(m_ClipFromObject, 1, GL_FALSE, object.clipFromObject);
            glUniform4fv(m_Tint, 1, object.tint);
            glBindVertexArray(object.array);
            glDrawElements(GL_TRIANGLES, object.indexCount, GL_UNSIGNED_INT, nullptr);
        }
        glBindVertexArray(0);
    }

private:
    struct Object
    {
        GLuint array = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        GLsizei indexCount = 0;
        float clipFromObject[16];
        float tint[4];
        float depth = 0.0f;
    };

    GLuint m_Program = 0;
    GLint m_ClipFromObject = -1;
    GLint m_Tint = -1;
    float m_Sky[4] = {0, 0, 0, 1};
    std::vector<Object> m_Objects;
};

// The framebuffer's whole colour, RGBA8, bottom row first.
inline std::vector<uint8_t> ReadFrame(GLuint framebuffer, int32_t width, int32_t height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The pixels of two frames of the same layout (channels per pixel given, the first three compared)
// where some colour channel differs by more than the tolerance.
inline size_t CountFarPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t channels)
{
    size_t far = 0;
    for (size_t i = 0; i + channels <= a.size() && i + channels <= b.size(); i += channels)
    {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c)
            differs = differs || std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])) > kChannelTolerance;
        far += differs ? 1 : 0;
    }
    return far;
}

// Whether the far pixels are few enough for two frames to agree.
inline bool FramesAgree(size_t farPixels, size_t pixels)
{
    return static_cast<double>(farPixels) <= kEdgeShare * static_cast<double>(pixels);
}
} // namespace RawMeshSceneGLES
