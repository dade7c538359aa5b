// A frame of camera stacks over 32 cameras (eight groups of four sharing a viewport): the render
// manager's stacks of its camera list (kept between frames, as its camera loop takes them) and, per
// stack, its state set up, each camera made
// current and asking for the stack's depth-normals temporary (made once per stack), and the
// temporaries given back. The peer walks the same list as the render manager hands it out
// (GetAllCameras, each camera checked for being enabled) and makes the same eight temporary render
// textures directly. Null device. Goal: at most 1.5 times the peer. Interleaved repetitions,
// medians; `--check-goals` times the two in turn and exits 1 when the goal is missed.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/RenderBufferManager.h"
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
constexpr int kCameras = 32;
constexpr int kGroup = 4;
constexpr int kFrames = 100;

std::vector<GameObject*> s_Objects;
uint32_t s_Made = 0; // temporaries made in the last frame

Vector2f Screen()
{
    return Vector2f(1280.0f, 720.0f);
}

RenderTextureDescriptor DepthNormalsDesc(const Camera& camera)
{
    RenderTextureDescriptor desc;
    desc.width = camera.GetPixelWidth();
    desc.height = camera.GetPixelHeight();
    desc.depthFormat = 2;
    return desc;
}

void StackFrames()
{
    RenderManager& manager = *GetRenderManagerPtr();
    for (int frame = 0; frame < kFrames; ++frame)
    {
        const dynamic_array<CameraStack>& stacks = manager.GetOnScreenCameraStacks();
        s_Made = 0;
        CameraStackRenderingState state;
        for (size_t s = 0; s < stacks.size(); ++s)
        {
            state.InitForStack(stacks[s], s == 0);
            for (int32_t id : stacks[s].cameras)
            {
                state.SetCurrentCamera(static_cast<Camera*>(FindLiveObject(id)));
                if (state.GetOrCreateBuiltinRenderTexture(kBuiltinTextureDepthNormals, -1, -1, 2, 8, 0, 1) != nullptr &&
                    id == stacks[s].cameras.front())
                    ++s_Made;
            }
            state.ReleaseTextures();
        }
    }
}

void DirectFrames()
{
    RenderManager& manager = *GetRenderManagerPtr();
    dynamic_array<Camera*> cameras(kMemTempAlloc);
    for (int frame = 0; frame < kFrames; ++frame)
    {
        manager.GetAllCameras(cameras);
        s_Made = 0;
        for (size_t i = 0; i < cameras.size(); i += kGroup)
        {
            Camera* camera = cameras[i];
            if (camera == nullptr || !camera->GetEnabled())
                continue;
            RenderTexture* texture = GetTemporaryRenderTexture(DepthNormalsDesc(*camera));
            s_Made += texture != nullptr ? 1u : 0u;
            ReleaseTemporaryRenderTexture(texture);
        }
    }
}

bool FrameResultHolds()
{
    return s_Made == kCameras / kGroup && GetTemporaryRenderTextureLiveCount() == 0;
}

void BM_CameraStackFrames(benchmark::State& state)
{
    for (auto _ : state)
        StackFrames();
    state.SetItemsProcessed(state.iterations() * kFrames);
    CheckResult(FrameResultHolds(), "the stacks did not make and give back one temporary each");
}
BENCHMARK(BM_CameraStackFrames)->Unit(benchmark::kMillisecond);

void BM_CameraListWalkFrames(benchmark::State& state)
{
    for (auto _ : state)
        DirectFrames();
    state.SetItemsProcessed(state.iterations() * kFrames);
    CheckResult(FrameResultHolds(), "the walk did not make and give back one temporary per group");
}
BENCHMARK(BM_CameraListWalkFrames)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    const bool met =
        MeetsRatioGoals({{"CameraStackBench: " + std::to_string(kFrames) + " frames of 32 cameras / the list walk", 1.5,
                          &StackFrames, &DirectFrames}},
                        1, kMinimumPairs);
    CheckResult(FrameResultHolds(), "camera list walk");
    StackFrames();
    CheckResult(FrameResultHolds(), "camera stacks");
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    GfxDeviceNull device;
    SetGfxDevice(&device);
    // The null device answers no format; these are the ones a real device renders into.
    GetGraphicsCaps().m_RenderTextures.maxSize = 4096;
    for (uint32_t& usages : GetGraphicsCaps().m_FormatUsages)
        usages = ~0u;
    SetCameraScreenSizeSource(&Screen);
    static const char* const kComponents[] = {"Transform", "Camera", nullptr};
    for (int i = 0; i < kCameras; ++i)
    {
        GameObject& object = CreateActiveGameObjectWithComponents("camera", kComponents);
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetDepth(static_cast<float>(i));
        camera.SetAllowHDR(false);
        // Each group of four shares a viewport; neighbouring groups differ.
        const float width = (i / kGroup) % 2 == 0 ? 1.0f : 0.5f;
        camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, width, 1.0f));
        s_Objects.push_back(&object);
    }
    int result = 0;
    if (argc == 2 && strcmp(argv[1], "--check-goals") == 0)
        result = CheckGoals();
    else
        result = RunInterleavedRepetitions(argc, argv, 5);
    for (GameObject* object : s_Objects)
        DestroyObjectHighLevel(object);
    SetCameraScreenSizeSource(nullptr);
    SetGfxDevice(nullptr);
    return result;
}
