// A frame of 8 cameras over an empty scene through the render manager: each camera culled (its
// "OnPreCull"), its "OnPreRender" and "OnPostRender", its render set-up with the camera constants
// and its clear. The peer makes the same device calls directly: per camera the viewport, the
// projection and view, the same built-in vectors and matrices and the scissored clear. Counting
// device (the null device, OpenGL ES 3's renderer kind). Goal: at most 1.5 times the peer.
// Interleaved repetitions, medians; `--check-goals` times the two in turn and exits 1 when the goal
// is missed.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int kCameras = 8;
constexpr int kFrames = 100;

class CountingDevice : public GfxDeviceNull
{
public:
    CountingDevice() : GfxDeviceNull(kGfxRendererOpenGLES3) {}
    void Clear(uint32_t, const ColorRGBAf&, float, uint32_t) override { ++clears; }
    uint32_t clears = 0;
};

CountingDevice* s_Device = nullptr;
std::vector<Camera*> s_Cameras;

Vector2f Screen()
{
    return Vector2f(1280.0f, 720.0f);
}

void RenderManagerFrames()
{
    RenderManager& manager = *GetRenderManagerPtr();
    s_Device->clears = 0;
    for (int frame = 0; frame < kFrames; ++frame)
        manager.RenderCameras(0);
}

// The constants the camera sets, computed and uploaded the plain way.
void DirectFrames()
{
    GfxDevice& device = *s_Device;
    s_Device->clears = 0;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        for (Camera* camera : s_Cameras)
        {
            const Rectf rect = camera->GetRoundedPixelRect();
            const RectInt pixels = RectToPixelRect(rect);
            device.SetViewport(pixels);
            const Matrix4x4f view = camera->GetWorldToCameraMatrix();
            const Matrix4x4f& projection = camera->GetProjectionMatrix();
            device.SetProjectionMatrix(projection);
            device.SetViewMatrix(view);
            const Vector3f position = camera->GetCameraToWorldMatrix().GetPosition();
            device.SetBuiltinParamVector(kShaderVecWorldSpaceCameraPos, Vector4f(position.x, position.y, position.z, 0));
            Matrix4x4f flip;
            flip.SetScale(Vector3f(1, 1, -1));
            Matrix4x4f worldToCamera, cameraToWorld, inverseProjection;
            MultiplyMatrices4x4(flip, view, &worldToCamera);
            InvertAffineMatrix(worldToCamera, &cameraToWorld);
            device.SetBuiltinParamMatrix(kShaderMatWorldToCamera, worldToCamera);
            device.SetBuiltinParamMatrix(kShaderMatCameraToWorld, cameraToWorld);
            UpdateViewProjectionAndFrustumPlanes(device);
            const float n = camera->GetNear(), f = camera->GetFar();
            device.SetBuiltinParamVector(kShaderVecProjectionParams, Vector4f(1, n, f, 1 / f));
            device.SetBuiltinParamVector(kShaderVecScreenParams, Vector4f(rect.width, rect.height, 1 + 1 / rect.width,
                                                                          1 + 1 / rect.height));
            const float r = f / n;
            device.SetBuiltinParamVector(kShaderVecZBufferParams, Vector4f(1 - r, r, (1 - r) / f, r / f));
            device.SetBuiltinParamVector(kShaderVecOrthoParams, Vector4f(5 * camera->GetAspect(), 5, 0, 0));
            InvertMatrix4x4Full(projection, &inverseProjection);
            device.SetBuiltinParamMatrix(kShaderMatCameraProjection, projection);
            device.SetBuiltinParamMatrix(kShaderMatCameraInvProjection, inverseProjection);
            device.SetScissorRect(pixels);
            device.Clear(kGfxClearAll, camera->GetBackgroundColor(), 1.0f, 0);
            device.DisableScissor();
        }
    }
}

bool FrameResultHolds()
{
    return s_Device->clears == static_cast<uint32_t>(kCameras * kFrames);
}

void BM_CameraRenderFrames(benchmark::State& state)
{
    for (auto _ : state)
        RenderManagerFrames();
    state.SetItemsProcessed(state.iterations() * kFrames);
    CheckResult(FrameResultHolds(), "the render manager did not clear every camera once a frame");
}
BENCHMARK(BM_CameraRenderFrames)->Unit(benchmark::kMillisecond);

void BM_DirectDeviceFrames(benchmark::State& state)
{
    for (auto _ : state)
        DirectFrames();
    state.SetItemsProcessed(state.iterations() * kFrames);
    CheckResult(FrameResultHolds(), "the direct calls did not clear every camera once a frame");
}
BENCHMARK(BM_DirectDeviceFrames)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    const bool met = MeetsRatioGoals(
        {{"CameraRenderBench: " + std::to_string(kFrames) + " frames of 8 cameras / the direct device calls", 1.5,
          &RenderManagerFrames, &DirectFrames}},
        1, kMinimumPairs);
    CheckResult(FrameResultHolds(), "direct device calls");
    RenderManagerFrames();
    CheckResult(FrameResultHolds(), "camera render");
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    CountingDevice device;
    s_Device = &device;
    SetGfxDevice(&device);
    SetCameraScreenSizeSource(&Screen);
    SetTierHDRSource([] { return false; });
    SetQualityAntiAliasingSource([] { return 1; });
    static const char* const kComponents[] = {"Transform", "Camera", nullptr};
    std::vector<GameObject*> objects;
    for (int i = 0; i < kCameras; ++i)
    {
        GameObject& object = CreateActiveGameObjectWithComponents("camera", kComponents);
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetDepth(static_cast<float>(i));
        camera.SetAllowHDR(false);
        camera.SetAllowMSAA(false);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetNormalizedViewportRect(Rectf(0.125f * i, 0.0f, 0.125f, 1.0f));
        objects.push_back(&object);
        s_Cameras.push_back(&camera);
    }
    int result = 0;
    if (argc == 2 && strcmp(argv[1], "--check-goals") == 0)
        result = CheckGoals();
    else
        result = RunInterleavedRepetitions(argc, argv, 5);
    for (GameObject* object : objects)
        DestroyObjectHighLevel(object);
    SetTierHDRSource(nullptr);
    SetQualityAntiAliasingSource(nullptr);
    SetCameraScreenSizeSource(nullptr);
    SetGfxDevice(nullptr);
    return result;
}
