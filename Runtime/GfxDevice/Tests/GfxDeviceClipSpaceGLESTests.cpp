// The device's view-projection, with the capabilities of the OpenGL ES device (its clip space kept,
// depth not reversed), drives a real OpenGL ES draw on Mesa: the pixels covered and the depth test's
// outcome are the ones the CPU projection predicts, and the inverted projection mirrors the image.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "StandIns/GLES/GLESContext.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace GfxDeviceClipSpaceGLESTests
{
constexpr int kSize = 64;
constexpr uint32_t kDrawn = 0xFF0000FFu; // opaque red, as RGBA bytes read into a little-endian word
constexpr uint32_t kCleared = 0xFF000000u;

const char* const kVertexSource = R"(#version 300 es
uniform mat4 u_ViewProjection;
in vec4 a_Position;
void main() { gl_Position = u_ViewProjection * a_Position; }
)";
const char* const kFragmentSource = R"(#version 300 es
precision mediump float;
out vec4 o_Color;
void main() { o_Color = vec4(1.0, 0.0, 0.0, 1.0); }
)";

// The quad, in world space: tilted so its right edge is nearer the camera than its left.
const float kQuad[4][4] = {
    {-1.5f, -1.0f, -1.0f, 1.0f}, {1.0f, -1.0f, 1.0f, 1.0f}, {1.0f, 1.5f, 1.0f, 1.0f}, {-1.5f, 1.5f, -1.0f, 1.0f}};

GLuint CompileShader(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    return compiled != 0 ? shader : 0;
}

// A 64 x 64 colour and depth framebuffer with the program that draws the quad; released with it.
class QuadTarget
{
public:
    QuadTarget()
    {
        glGenFramebuffers(1, &m_Framebuffer);
        glGenRenderbuffers(2, m_Renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
        const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexSource);
        const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentSource);
        m_Program = glCreateProgram();
        glAttachShader(m_Program, vertex);
        glAttachShader(m_Program, fragment);
        glBindAttribLocation(m_Program, 0, "a_Position");
        glLinkProgram(m_Program);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint linked = 0;
        glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        m_Ready = linked != 0 && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glGenBuffers(1, &m_Vertices);
        glBindBuffer(GL_ARRAY_BUFFER, m_Vertices);
        glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
    }
    ~QuadTarget()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteBuffers(1, &m_Vertices);
        glDeleteProgram(m_Program);
        glDeleteRenderbuffers(2, m_Renderbuffers);
        glDeleteFramebuffers(1, &m_Framebuffer);
    }
    bool IsReady() const { return m_Ready; }

    // Clears colour to black and depth to clearDepth, draws the quad through the matrix with a
    // less-than depth test and reads the colour back, row 0 at the bottom.
    std::vector<uint32_t> Draw(const Matrix4x4f& viewProjection, float clearDepth)
    {
        glViewport(0, 0, kSize, kSize);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepthf(clearDepth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE); // the mirrored quad winds the other way
        glUseProgram(m_Program);
        glUniformMatrix4fv(glGetUniformLocation(m_Program, "u_ViewProjection"), 1, GL_FALSE, viewProjection.m_Data);
        glBindBuffer(GL_ARRAY_BUFFER, m_Vertices);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        std::vector<uint32_t> pixels(kSize * kSize, 0xDEADBEEFu);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

private:
    GLuint m_Framebuffer = 0;
    GLuint m_Renderbuffers[2] = {0, 0};
    GLuint m_Program = 0;
    GLuint m_Vertices = 0;
    bool m_Ready = false;
};

// A corner in window coordinates (pixels, and depth 0 to 1 as GL's default depth range maps it).
struct WindowPoint
{
    float x, y, z;
};

WindowPoint ToWindow(const Matrix4x4f& m, const float (&p)[4])
{
    float clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = m.Get(row, 0) * p[0] + m.Get(row, 1) * p[1] + m.Get(row, 2) * p[2] + m.Get(row, 3) * p[3];
    return WindowPoint{(clip[0] / clip[3] + 1.0f) * 0.5f * kSize, (clip[1] / clip[3] + 1.0f) * 0.5f * kSize,
                       (clip[2] / clip[3] + 1.0f) * 0.5f};
}

enum class Prediction
{
    Unsure, // within a pixel of an edge or at the cleared depth
    Empty,
    Drawn,
    Hidden, // covered, but behind the cleared depth
};

// What the CPU projection says of each pixel centre: inside the projected quad (a convex polygon),
// and there its depth (affine in window space over a plane) against the cleared depth.
std::vector<Prediction> Predict(const Matrix4x4f& viewProjection, float clearDepth)
{
    WindowPoint corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = ToWindow(viewProjection, kQuad[i]);
    // Orientation of the polygon, so "inside" is the positive side of every edge.
    const float area = (corners[1].x - corners[0].x) * (corners[2].y - corners[0].y) -
                       (corners[2].x - corners[0].x) * (corners[1].y - corners[0].y);
    const float orientation = area > 0.0f ? 1.0f : -1.0f;
    // Depth plane z = a x + b y + c through three corners.
    const WindowPoint& p0 = corners[0];
    const WindowPoint& p1 = corners[1];
    const WindowPoint& p2 = corners[2];
    const float det = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    const float a = ((p1.z - p0.z) * (p2.y - p0.y) - (p2.z - p0.z) * (p1.y - p0.y)) / det;
    const float b = ((p2.z - p0.z) * (p1.x - p0.x) - (p1.z - p0.z) * (p2.x - p0.x)) / det;
    const float c = p0.z - a * p0.x - b * p0.y;

    std::vector<Prediction> predictions(kSize * kSize, Prediction::Unsure);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const float px = x + 0.5f, py = y + 0.5f;
            float nearest = 1e9f;
            for (int i = 0; i < 4; ++i)
            {
                const WindowPoint& from = corners[i];
                const WindowPoint& to = corners[(i + 1) % 4];
                const float ex = to.x - from.x, ey = to.y - from.y;
                const float length = std::sqrt(ex * ex + ey * ey);
                const float distance = orientation * (ex * (py - from.y) - ey * (px - from.x)) / length;
                nearest = std::min(nearest, distance);
            }
            Prediction& prediction = predictions[y * kSize + x];
            if (nearest <= -1.0f)
                prediction = Prediction::Empty;
            else if (nearest >= 1.0f)
            {
                const float depth = a * px + b * py + c;
                if (std::abs(depth - clearDepth) > 2e-3f)
                    prediction = depth < clearDepth ? Prediction::Drawn : Prediction::Hidden;
            }
        }
    return predictions;
}

struct PredictionCounts
{
    int empty = 0;
    int drawn = 0;
    int hidden = 0;
};

// Every pixel the prediction is sure of holds what it predicts.
PredictionCounts ExpectAsPredicted(const std::vector<uint32_t>& image, const std::vector<Prediction>& predictions)
{
    PredictionCounts counts;
    for (int i = 0; i < kSize * kSize; ++i)
    {
        if (predictions[i] == Prediction::Unsure)
            continue;
        counts.empty += predictions[i] == Prediction::Empty ? 1 : 0;
        counts.drawn += predictions[i] == Prediction::Drawn ? 1 : 0;
        counts.hidden += predictions[i] == Prediction::Hidden ? 1 : 0;
        const uint32_t expected = predictions[i] == Prediction::Drawn ? kDrawn : kCleared;
        EXPECT_EQ(image[i], expected) << "pixel " << i % kSize << ", " << i / kSize;
    }
    return counts;
}

class ClipSpaceGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!GLESContext::IsPlatformAvailable())
            GTEST_SKIP() << "no EGL surfaceless platform: Mesa's EGL is not installed";
        m_Context = GLESContext::Create(3);
        ASSERT_NE(m_Context, nullptr);
        ASSERT_TRUE(GLESContext::SetCurrentContext(m_Context));
        device.Start();
        // What the OpenGL ES device's capabilities say.
        GetGraphicsCaps().m_KeepsDeviceClipSpace = true;
        GetGraphicsCaps().m_UsesReverseZ = false;
    }
    void TearDown() override
    {
        GetGraphicsCaps().Reset();
        if (m_Context != nullptr)
        {
            GLESContext::SetCurrentContext(nullptr);
            GLESContext::Release(m_Context);
        }
    }
    GfxDeviceNull device;
    GLESContext* m_Context = nullptr;
};

TEST_F(ClipSpaceGLESTest, DrawsTheQuadWhereTheDevicesViewProjectionPutsItAndMirrorsItWhenInverted)
{
    QuadTarget target;
    ASSERT_TRUE(target.IsReady());
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 1.0f, 20.0f);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.UpdateViewProjectionMatrix();
    // The CPU projection: the caller's matrices in OpenGL's own clip space.
    Matrix4x4f expected = projection;
    expected *= view;

    // The cleared depth is the quad's own at its centre: its nearer half passes, the other fails.
    const float centre[4] = {-0.25f, 0.25f, 0.0f, 1.0f};
    const float clearDepth = ToWindow(expected, centre).z;
    const std::vector<uint32_t> image = target.Draw(device.GetBuiltinParamMatrix(kShaderMatViewProj), clearDepth);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<Prediction> predictions = Predict(expected, clearDepth);
    const PredictionCounts counts = ExpectAsPredicted(image, predictions);
    // Every outcome is seen often enough to count.
    EXPECT_GT(counts.empty, 300);
    EXPECT_GT(counts.drawn, 300);
    EXPECT_GT(counts.hidden, 200);

    device.SetInvertProjectionMatrix(true);
    const std::vector<uint32_t> mirrored = target.Draw(device.GetBuiltinParamMatrix(kShaderMatViewProj), clearDepth);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (int column = 0; column < 4; ++column)
        expected.Get(1, column) = -expected.Get(1, column);
    const std::vector<Prediction> mirroredPredictions = Predict(expected, clearDepth);
    const PredictionCounts mirroredCounts = ExpectAsPredicted(mirrored, mirroredPredictions);
    EXPECT_GT(mirroredCounts.drawn, 300);
    EXPECT_GT(mirroredCounts.hidden, 200);
    int compared = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const int here = y * kSize + x;
            const int flipped = (kSize - 1 - y) * kSize + x;
            if (mirroredPredictions[here] == Prediction::Unsure || predictions[flipped] == Prediction::Unsure)
                continue;
            ++compared;
            EXPECT_EQ(mirroredPredictions[here], predictions[flipped]) << x << ", " << y;
            EXPECT_EQ(mirrored[here], image[flipped]) << "pixel " << x << ", " << y;
        }
    EXPECT_GT(compared, kSize * kSize * 3 / 4);
}
} // namespace GfxDeviceClipSpaceGLESTests
