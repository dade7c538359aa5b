// A frame of 8 cameras over an empty scene through the render manager on the OpenGL ES device (Mesa's
// llvmpipe), into one 256 x 16 render texture: each camera culled (its "OnPreCull"), its "OnPreRender" and "OnPostRender",
// its render set-up with the camera constants and its scissored clear to its own colour. The peer is a
// raw GLES program doing the same frame: the cameras' rects, matrices and colours taken once into plain
// arrays, then per camera the constants a program keeps for its shaders (view, projection, their
// product and inverses, the frustum planes, the projection, screen and depth vectors) computed in plain
// code and the viewport, scissor and clear issued as GL calls. Goal: at most 1.5 times the peer.
// Each side's frames are read back once (a pixel of every camera's strip) and checked against the
// cameras' colours. Interleaved repetitions, medians; `--check-goals` times the two in turn and exits 1
// when the goal is missed.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "bench/CheckResult.h"
#include "bench/GLESPlayerDevice.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace CameraRenderBench
{
constexpr int kCameras = 8;
constexpr int kFrames = 100;
// Small, so that the calls, not llvmpipe's filling of the pixels, are what is timed.
constexpr int kWidth = 256;
constexpr int kHeight = 16;

GfxDeviceGLES* s_Device = nullptr;
RenderTexture* s_Target = nullptr;
GLint s_Framebuffer = 0; // the target's, as the device binds it for the cameras
std::vector<GameObject*> s_Objects;
std::vector<Camera*> s_Cameras;

// Column-major 4 x 4 matrices, as GL takes them.
struct Matrix
{
    float m[16];
};

// What the raw program knows of a camera, taken once from the scene.
struct RawCamera
{
    GLint x, y;
    GLsizei width, height;
    Matrix view;
    Matrix projection;
    float nearPlane, farPlane, aspect;
    float color[4];
};

// The constants a raw program keeps per camera for its shaders.
struct RawConstants
{
    Matrix view, projection, worldToCamera, cameraToWorld, viewProjection, inverseProjection;
    float planes[6][4];
    float cameraPosition[4], projectionParams[4], screenParams[4], zBufferParams[4], orthoParams[4];
};

std::vector<RawCamera> s_Raw;
std::vector<RawConstants> s_Constants;

Vector2f Screen()
{
    return Vector2f(static_cast<float>(kWidth), static_cast<float>(kHeight));
}

ColorRGBAf ColorOf(int i)
{
    return ColorRGBAf(0.125f * i, 1.0f - 0.125f * i, 0.5f, 1.0f);
}

Matrix PlainMatrix(const Matrix4x4f& source)
{
    Matrix result;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            result.m[column * 4 + row] = source.Get(row, column);
    return result;
}

Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix result;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            result.m[column * 4 + row] = sum;
        }
    return result;
}

// The inverse of a rigid transform: the rotation transposed, the translation turned back.
Matrix InvertRigid(const Matrix& a)
{
    Matrix result = {};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            result.m[column * 4 + row] = a.m[row * 4 + column];
    for (int row = 0; row < 3; ++row)
        result.m[12 + row] = -(result.m[row] * a.m[12] + result.m[4 + row] * a.m[13] + result.m[8 + row] * a.m[14]);
    result.m[15] = 1.0f;
    return result;
}

// A general inverse by Gauss-Jordan elimination with partial pivoting.
Matrix InvertFull(const Matrix& a)
{
    float work[4][8];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            work[row][column] = a.m[column * 4 + row];
            work[row][column + 4] = row == column ? 1.0f : 0.0f;
        }
    for (int column = 0; column < 4; ++column)
    {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::fabs(work[row][column]) > std::fabs(work[pivot][column]))
                pivot = row;
        for (int k = 0; k < 8; ++k)
            std::swap(work[column][k], work[pivot][k]);
        const float scale = 1.0f / work[column][column];
        for (int k = 0; k < 8; ++k)
            work[column][k] *= scale;
        for (int row = 0; row < 4; ++row)
            if (row != column)
            {
                const float factor = work[row][column];
                for (int k = 0; k < 8; ++k)
                    work[row][k] -= factor * work[column][k];
            }
    }
    Matrix result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[column * 4 + row] = work[row][column + 4];
    return result;
}

void SetVector(float* target, float x, float y, float z, float w)
{
    target[0] = x;
    target[1] = y;
    target[2] = z;
    target[3] = w;
}

void ComputeConstants(const RawCamera& camera, RawConstants& out)
{
    out.view = camera.view;
    out.projection = camera.projection;
    Matrix flip = {};
    flip.m[0] = 1.0f;
    flip.m[5] = 1.0f;
    flip.m[10] = -1.0f;
    flip.m[15] = 1.0f;
    out.worldToCamera = Multiply(flip, camera.view);
    out.cameraToWorld = InvertRigid(out.worldToCamera);
    SetVector(out.cameraPosition, out.cameraToWorld.m[12], out.cameraToWorld.m[13], out.cameraToWorld.m[14], 0.0f);
    out.viewProjection = Multiply(camera.projection, camera.view);
    // The frustum's planes from the view-projection's rows (left, right, bottom, top, near, far), normalised.
    const float* vp = out.viewProjection.m;
    for (int plane = 0; plane < 6; ++plane)
    {
        const int axis = plane / 2;
        const float sign = plane % 2 == 0 ? 1.0f : -1.0f;
        float length = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            out.planes[plane][k] = vp[k * 4 + 3] + sign * vp[k * 4 + axis];
            if (k < 3)
                length += out.planes[plane][k] * out.planes[plane][k];
        }
        const float inverseLength = 1.0f / std::sqrt(length);
        for (int k = 0; k < 4; ++k)
            out.planes[plane][k] *= inverseLength;
    }
    const float n = camera.nearPlane, f = camera.farPlane;
    SetVector(out.projectionParams, 1.0f, n, f, 1.0f / f);
    const float width = static_cast<float>(camera.width), height = static_cast<float>(camera.height);
    SetVector(out.screenParams, width, height, 1.0f + 1.0f / width, 1.0f + 1.0f / height);
    const float r = f / n;
    SetVector(out.zBufferParams, 1.0f - r, r, (1.0f - r) / f, r / f);
    SetVector(out.orthoParams, 5.0f * camera.aspect, 5.0f, 0.0f, 0.0f);
    out.inverseProjection = InvertFull(camera.projection);
}

void RenderManagerFrames()
{
    RenderManager& manager = *GetRenderManagerPtr();
    for (int frame = 0; frame < kFrames; ++frame)
        manager.RenderOffscreenCameras();
}

void RawFrames()
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s_Framebuffer));
    for (int frame = 0; frame < kFrames; ++frame)
        for (int i = 0; i < kCameras; ++i)
        {
            const RawCamera& camera = s_Raw[i];
            ComputeConstants(camera, s_Constants[i]);
            glViewport(camera.x, camera.y, camera.width, camera.height);
            glEnable(GL_SCISSOR_TEST);
            glScissor(camera.x, camera.y, camera.width, camera.height);
            glClearColor(camera.color[0], camera.color[1], camera.color[2], camera.color[3]);
            glClearDepthf(1.0f);
            glClearStencil(0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
}

// Whether a pixel in the middle of every camera's strip holds its colour (the target cleared to black
// first, so a camera that did not clear shows). Outside the timing.
bool FramesHold(void (*frames)())
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s_Framebuffer));
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    frames();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s_Framebuffer));
    for (int i = 0; i < kCameras; ++i)
    {
        const RawCamera& camera = s_Raw[i];
        uint8_t pixel[4] = {};
        glReadPixels(camera.x + camera.width / 2, camera.y + camera.height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        for (int k = 0; k < 3; ++k)
            if (std::abs(static_cast<int>(pixel[k]) - static_cast<int>(std::lround(camera.color[k] * 255.0f))) > 1)
                return false;
    }
    return glGetError() == GL_NO_ERROR;
}

void BM_CameraRenderFrames(benchmark::State& state)
{
    for (auto _ : state)
        RenderManagerFrames();
    state.SetItemsProcessed(state.iterations() * kFrames);
    CheckResult(FramesHold(&RenderManagerFrames), "the render manager did not clear every camera to its colour");
}
BENCHMARK(BM_CameraRenderFrames)->Unit(benchmark::kMillisecond);

void BM_RawGLESFrames(benchmark::State& state)
{
    for (auto _ : state)
        RawFrames();
    state.SetItemsProcessed(state.iterations() * kFrames);
    CheckResult(FramesHold(&RawFrames), "the raw GLES calls did not clear every camera to its colour");
}
BENCHMARK(BM_RawGLESFrames)->Unit(benchmark::kMillisecond);

bool SetUp()
{
    SetCameraScreenSizeSource(&Screen);
    SetTierHDRSource([] { return false; });
    SetQualityAntiAliasingSource([] { return 1; });
    s_Target = Object::Produce<RenderTexture>();
    s_Target->Reset();
    s_Target->SetWidth(kWidth);
    s_Target->SetHeight(kHeight);
    if (!s_Target->Create())
        return false;
    static const char* const kComponents[] = {"Transform", "Camera", nullptr};
    for (int i = 0; i < kCameras; ++i)
    {
        GameObject& object = CreateActiveGameObjectWithComponents("camera", kComponents);
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetDepth(static_cast<float>(i));
        camera.SetAllowHDR(false);
        camera.SetAllowMSAA(false);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorOf(i));
        camera.SetTargetTexture(s_Target);
        camera.SetNormalizedViewportRect(Rectf(0.125f * i, 0.0f, 0.125f, 1.0f));
        s_Objects.push_back(&object);
        s_Cameras.push_back(&camera);
        const RectInt pixels = RectToPixelRect(camera.GetRoundedPixelRect());
        const ColorRGBAf color = camera.GetBackgroundColor();
        s_Raw.push_back({pixels.x, pixels.y, pixels.width, pixels.height, PlainMatrix(camera.GetWorldToCameraMatrix()),
                         PlainMatrix(camera.GetProjectionMatrix()), camera.GetNear(), camera.GetFar(),
                         camera.GetAspect(), {color.r, color.g, color.b, color.a}});
    }
    s_Constants.resize(kCameras);
    // The raw program draws into the framebuffer the device binds for the cameras' target.
    RenderManagerFrames();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s_Framebuffer);
    return FramesHold(&RenderManagerFrames) && FramesHold(&RawFrames);
}

int CheckGoals()
{
    const bool met = MeetsRatioGoals(
        {{"CameraRenderBench: " + std::to_string(kFrames) + " frames of 8 cameras / the raw GLES calls", 1.5,
          &RenderManagerFrames, &RawFrames}},
        1, kMinimumPairs);
    CheckResult(FramesHold(&RawFrames), "raw GLES calls");
    CheckResult(FramesHold(&RenderManagerFrames), "camera render");
    return met ? 0 : kGoalMissedStatus;
}

void TearDown()
{
    for (GameObject* object : s_Objects)
        DestroyObjectHighLevel(object);
    s_Objects.clear();
    s_Cameras.clear();
    RenderTexture::SetActive(nullptr);
    if (s_Target != nullptr)
        DestroySingleObject(s_Target);
    s_Target = nullptr;
    SetTierHDRSource(nullptr);
    SetQualityAntiAliasingSource(nullptr);
    SetCameraScreenSizeSource(nullptr);
}
} // namespace CameraRenderBench

int main(int argc, char** argv)
{
    using namespace CameraRenderBench;
    return RunOnPlayerDeviceGLES(argc, argv, "CameraRenderBench", s_Device, SetUp, CheckGoals, TearDown);
}
