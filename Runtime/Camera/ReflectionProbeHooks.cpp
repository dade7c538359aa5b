/*
 * Joins cameras to reflection probes through two hook tables that Install fills and Uninstall
 * clears. A camera's cull enters at CullCameraProbes, which picks the candidates itself and leaves
 * the plane tests and the visible list to jobs behind two fences in the cull results.
 * CopyReflectionProbes waits for both fences before it reads that list into the renderer scene.
 * The render hooks draw probe faces with one hidden camera shared by the probes and pass
 * convolution and copying on to the cubemap functions.
 */
#include "Runtime/Camera/ReflectionProbeHooks.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/ReflectionProbes/CubemapProcessing.h"
#include "Runtime/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/ReflectionProbes/ReflectionProbeCulling.h"
#include "Runtime/ReflectionProbes/ReflectionProbeRenderHooks.h"

namespace ReflectionProbeHooksCpp
{
// CullCameraProbes hands on the camera's planes and their count without clamping, so the build
// stops here if a camera could have more planes than the probe test takes.
static_assert(kMaxCullingPlanes <= ReflectionProbeCulling::kMaxPlanes, "a probe cull tests every culling plane");

// Owned by ListJob once scheduled. Both pointers are borrowed, so the probe manager and the cull
// results must stay in place until the follow-up fence completes.
struct ListJobData
{
    ReflectionProbes* probes = nullptr;
    ReflectionProbeCullResults* out = nullptr;
};

void ListJob(void* userData)
{
    ListJobData* data = static_cast<ListJobData*>(userData);
    ReflectionProbeCulling::BuildVisibleProbeList(*data->probes, *data->out);
    // The label has to match the one CullCameraProbes allocates the block with.
    QUARN_DELETE(data, kMemTempJobAlloc);
}

constexpr int32_t kReflectionCameraType = 16;
constexpr const char* kProbeCameraName = "Reflection Probes Camera";
// Both components are needed: GetProbeCamera uses the Camera and RenderFaces the Transform without
// a null check.
const char* const kCameraComponents[] = {"Transform", "Camera", nullptr};

// The camera keeps the values of the last probe it drew, so the settings that depend on the probe
// are written again on each call.
void RenderFaces(const ReflectionProbe& probe, RenderTexture& target, uint32_t faceMask)
{
    Camera* probeCamera = ReflectionProbeHooks::GetProbeCamera();
    if (probeCamera == nullptr)
        return;
    Camera& camera = *probeCamera;
    // A probe without a game object is drawn from the world origin. The rotation is identity
    // either way, so the faces follow the world axes however the probe is turned.
    Transform* transform = probe.GetGameObjectPtr() != nullptr ? probe.GetGameObject().QueryTransform() : nullptr;
    Transform* cameraTransform = camera.GetGameObject().QueryTransform();
    cameraTransform->SetPositionAndRotation(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0),
                                            Quaternionf(0, 0, 0, 1));
    camera.SetOrthographic(false);
    camera.SetUseOcclusionCulling(probe.GetUseOcclusionCulling());
    camera.SetAllowHDR(IsHDRFormat(target.GetGraphicsFormat()));
    camera.SetAllowMSAA(false);
    QualitySettings* quality = GetQualitySettingsPtr();
    // The shadow distance belongs to the quality settings, not to the camera, so it is saved here
    // and put back after the render; otherwise later cameras would keep the probe's distance.
    const float shadowDistance = quality != nullptr ? quality->GetCurrent().shadowDistance : 0.0f;
    if (quality != nullptr)
        quality->SetShadowDistance(probe.GetShadowDistance());
    camera.SetNear(probe.GetNearClip());
    camera.SetFar(probe.GetFarClip());
    camera.SetClearFlags(probe.GetClearFlags());
    // Going through 8-bit channels rounds the colour to steps of 1/255, and alpha becomes 255 /
    // 255 = 1 whatever the probe holds.
    ColorRGBA32 background = ToColorRGBA32(probe.GetBackgroundColor());
    background.a = 255;
    camera.SetBackgroundColor(
        ColorRGBAf(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, background.a / 255.0f));
    camera.SetCullingMask(probe.GetCullingMask());
    camera.SetAspect(1.0f);
    camera.RenderToCubemap(&target, static_cast<int32_t>(faceMask));
    if (quality != nullptr)
        quality->SetShadowDistance(shadowDistance);
}

void Convolve(RenderTexture& target, RenderTexture& partner, bool rest)
{
    if (rest)
        ConvolveCubemap(&target, &partner, true, kAllCubeFaces, 2, kConvolveAllLevels, true);
    else
        ConvolveCubemap(&target, &partner, true, kAllCubeFaces, 1, 1, false);
}

void Copy(RenderTexture& source, RenderTexture& destination)
{
    // A blend of a cubemap with itself gives that cubemap at any weight, so this is a plain copy.
    BlendCubemap(&source, &source, &destination, 1.0f);
}

int32_t ReflectionBounces()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetReflectionBounces() : 1;
}
} // namespace ReflectionProbeHooksCpp

void ReflectionProbeHooks::CullCameraProbes(CullResults& results)
{
    using namespace ReflectionProbeHooksCpp;
    ReflectionProbeCullResults& out = results.reflectionProbes;
    // Jobs of an earlier cull into the same results may still be writing these lists, so both
    // fences are waited for before Clear.
    SyncFence(results.reflectionProbeCullingFence);
    SyncFence(results.reflectionProbeFollowUpFence);
    out.Clear();
    ReflectionProbes* probes = GetReflectionProbes();
    if (probes == nullptr)
        return;
    // The realtime-probe update that rebuilds the arrays every frame runs here, before any camera
    // reads them.
    probes->UpdateProbeData();
    if (ReflectionProbeAnchorManager* anchors = GetReflectionProbeAnchorManager())
        anchors->Update();
    {
        // The lock covers the selection only and is gone before the jobs are scheduled, as they
        // read the arrays under the same mutex.
        Mutex::AutoLock lock(probes->GetMutex());
        if (probes->GetData().empty())
            return;
        ReflectionProbeCulling::SelectCandidates(*probes, results.parameters.sceneCullingMask, out.candidates);
    }
    // No job is scheduled here, so the visible list stays empty and both fences have nothing to
    // wait for.
    if (out.candidates.empty())
        return;
    ReflectionProbeCulling::CullReflectionProbes(results.reflectionProbeCullingFence, results.parameters.cullingPlanes,
                                                 results.parameters.cullingPlaneCount, *probes, out);
    ListJobData* list = QUARN_NEW(ListJobData, kMemTempJobAlloc);
    list->probes = probes;
    list->out = &out;
    // The list job needs the finished culled indices, hence the dependency on the culling fence.
    ScheduleJobDepends(results.reflectionProbeFollowUpFence, &ListJob, list, results.reflectionProbeCullingFence);
}

void ReflectionProbeHooks::CopyReflectionProbes(CullResults& results, SharedRendererScene& scene)
{
    SyncFence(results.reflectionProbeCullingFence);
    SyncFence(results.reflectionProbeFollowUpFence);
    SharedReflectionProbesCopy& copy = scene.visibleReflectionProbes;
    ReflectionProbes* probes = GetReflectionProbes();
    if (probes == nullptr)
        return;
    {
        // The mutex guards the manager's arrays. The visible list below belongs to this cull alone
        // and is final after the two waits, so it is copied without the lock.
        Mutex::AutoLock lock(probes->GetMutex());
        copy.bounds.assign(probes->GetBounds().begin(), probes->GetBounds().end());
        copy.data.assign(probes->GetData().begin(), probes->GetData().end());
        copy.defaultData = probes->GetDefaultData();
    }
    const dynamic_array<VisibleReflectionProbe>& visible = results.reflectionProbes.visible;
    copy.visible.assign(visible.begin(), visible.end());
    // The jobs get the scene's own copy of the visible list, not the one in the cull results,
    // which the next cull clears.
    if (results.parameters.perObjectLightCulling)
        PerObjectReflectionProbes::CullPerObjectReflectionProbes(scene.perObjectReflectionProbesFence, scene.queue,
                                                                 copy.visible, copy.lists);
}

Camera* ReflectionProbeHooks::GetProbeCamera()
{
    using namespace ReflectionProbeHooksCpp;
    ReflectionProbes* probes = GetReflectionProbes();
    if (probes == nullptr)
        return nullptr;
    // The manager holds an instance ID rather than a pointer, so a destroyed camera resolves to
    // null and a new one is made below.
    if (Camera* camera = PPtr<Camera>(probes->GetProbeCameraID()).Resolve())
        return camera;
    GameObject& gameObject =
        CreateGameObjectWithComponents(kProbeCameraName, true, ReflectionProbes::kHiddenObjectFlags, kCameraComponents);
    Camera* camera = gameObject.QueryComponent<Camera>();
    // Disabled, the camera draws nothing by itself; RenderFaces asks it for each render.
    camera->SetEnabled(false);
    camera->SetCameraType(kReflectionCameraType);
    probes->SetProbeCameraID(camera->GetInstanceID());
    return camera;
}

void ReflectionProbeHooks::Install()
{
    using namespace ReflectionProbeHooksCpp;
    GetCullingHooks().cullReflectionProbes = &ReflectionProbeHooks::CullCameraProbes;
    ReflectionProbeRenderHooks& render = GetReflectionProbeRenderHooks();
    render.renderFaces = &RenderFaces;
    render.convolve = &Convolve;
    render.copy = &Copy;
    render.reflectionBounces = &ReflectionBounces;
    render.cleanup = &CleanupCubemapProcessing;
}

void ReflectionProbeHooks::Uninstall()
{
    // Only this file's own callback is removed; one that someone else has set in the meantime
    // stays.
    if (GetCullingHooks().cullReflectionProbes == &ReflectionProbeHooks::CullCameraProbes)
        GetCullingHooks().cullReflectionProbes = nullptr;
    // The cube processing's materials go with the hooks that made them, whichever class is cleaned
    // up first.
    CleanupCubemapProcessing();
    GetReflectionProbeRenderHooks() = ReflectionProbeRenderHooks{};
}
