// The camera's cull entry: the request, the culling parameters from the camera's matrices and
// settings, the renderer cull lists in their fixed order, and the start-up of the culling statics
// (the renderer scene, the renderer update manager, their player-loop steps and markers).
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/BatchRendererGroup.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraScriptDelegates.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/LOD/LODGroupManager.h"
#include "Runtime/Camera/MeshIntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ScriptableRenderLoop/RenderLoopMarkers.h"
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"

#include <algorithm>
#include <cmath>

namespace CameraCullingCpp
{
// Filled by RegisterCullingStatics; CustomCull opens its profiler scope on it, so registration has
// to come before the first cull.
ProfilerMarker s_CullingMarker;

// The shadow culling context of this cull: shadows end at the nearer of the camera's far plane and the
// quality level's shadow distance; the stable-fit sphere is used with the stable-fit projection.
void SetupShadowCulling(const Camera& camera, CullResults& results)
{
    // Without quality settings a default-constructed level stands in, so the code below can read
    // the level with no further null checks. The fallback is declared before the reference because
    // the reference may bind to it for the rest of the function.
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting fallback;
    const QualitySetting& level = quality != nullptr ? quality->GetCurrent() : fallback;
    ShadowCameraInput input;
    input.cameraToWorld = camera.GetCameraToWorldMatrix();
    input.worldToCamera = camera.GetWorldToCameraMatrix();
    input.projection = camera.GetProjectionMatrix();
    input.implicitProjection = camera.GetProjectionMatrixMode() == kCameraProjectionImplicit;
    input.orthographic = camera.GetOrthographic();
    input.orthographicSize = camera.GetOrthographicSize();
    input.fieldOfView = camera.GetFieldOfView();
    input.aspect = camera.GetAspect();
    input.nearClip = camera.GetNear();
    input.farClip = camera.GetFar();
    const Rectf pixels = camera.GetPixelRect();
    input.pixelWidth = pixels.width;
    input.pixelHeight = pixels.height;
    input.layerCullDistances = camera.GetLayerCullDistances();
    input.layerCullSpherical = camera.GetLayerCullSpherical();
    // Reads results.parameters, so GetCullingParameters must have filled them first, as CustomCull
    // does. emplace() builds a fresh context in the results, so nothing of an earlier one carries
    // over. Example for the distance: a far plane of 1000 with a shadow distance of 150 gives 150,
    // and a far plane of 50 gives 50.
    ShadowCulling::SetupShadowCullData(input, results.parameters, level.shadowProjection == 1,
                                       results.shadowCullData.emplace(),
                                       std::min(camera.GetFar(), level.shadowDistance));
}
ProfilerMarker s_CameraRenderMarker;
bool s_MarkersCreated = false;

// Runs from the player loop through the slot set in RegisterCullingStatics. It does nothing unless
// both the scene and the manager exist.
void UpdateAllRenderersStep()
{
    RendererScene* scene = GetRendererScenePtr();
    RendererUpdateManager* manager = GetRendererUpdateManagerPtr();
    if (scene == nullptr || manager == nullptr)
        return;
    // The once-per-frame work belongs to this step alone. CustomCull calls just UpdateAll, which
    // can therefore run several times in a frame, once for each camera culled.
    manager->OncePerFrameUpdate(*scene);
    manager->UpdateAll(*scene);
}

// The lightmap settings shift renderer indices through the renderer base's data block.
uint16_t* RendererLightmapIndexSlot(Object& object, int32_t which)
{
    // An object that is not a renderer gives null, which the caller has to expect.
    BaseRenderer* renderer = GetBaseRendererOfObject(&object);
    if (renderer == nullptr)
        return nullptr;
    RendererDataBlock& data = renderer->GetDataBlock();
    // 0 picks the baked index and any other value the realtime one. The pointer leads into the
    // renderer's own data block, so a write through it changes the renderer directly, and it must
    // not be kept longer than that block.
    return which == 0 ? &data.lightmapIndex : &data.realtimeLightmapIndex;
}

// Placed in the early-update slot, apart from the late-update step above; with no renderer scene
// it does nothing.
void RendererNotifyInvisibleStep()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->NotifyInvisible();
}

// Expects AllocateLists to have run, since it writes into results.cullLists and loops up to
// output.listCount. The lists hold raw pointers and counts taken from the scene, the camera's
// intermediate renderers and the batch groups, so none of these may change between this call and
// the end of the cull.
void PrepareRendererCullLists(CullResults& results, int32_t cameraID)
{
    RendererCullList* lists = results.cullLists;
    // With no scene these three entries stay as AllocateLists left them, and the loops below still
    // run over them.
    if (RendererScene* scene = GetRendererScenePtr())
    {
        lists[kCullListStaticRenderers] = RendererCullList{scene->GetStaticBounds(), scene->GetStaticNodes(),
                                                           scene->GetStaticRendererCount()};
        lists[kCullListDynamicRenderers] = RendererCullList{scene->GetDynamicBounds(), scene->GetDynamicNodes(),
                                                            scene->GetDynamicRendererCount()};
        lists[kCullListSceneIntermediateRenderers] = scene->GetIntermediateCullList();
    }
    // Intermediate renderers queued for one camera are found by its instance ID, so other cameras
    // do not see them. A camera with none leaves the entry untouched.
    if (const IntermediateRenderers* own = GetIntermediateRendererManager().FindList(cameraID))
        lists[kCullListCameraIntermediateRenderers] = own->GetCullList();
    // Lists past the built-in ones map to batch groups by offset: with six built-in lists, list 8
    // reads group 2. An index without a group keeps its entry, so the later indices do not shift.
    for (int32_t list = kCullListBuiltinCount; list < results.output.listCount; ++list)
        if (const BatchRendererGroup* group = GetBatchRendererGroup(list - kCullListBuiltinCount))
            lists[list] = group->GetCullList();
    // Each visible list gets room for every renderer of its source list, enough even if nothing is
    // culled. This has to follow the code above, because the counts are known only once the lists
    // are filled.
    for (int32_t list = 0; list < results.output.listCount; ++list)
        results.AllocateVisibleList(list, lists[list].count);
    // LOD data source 0 is the LOD group manager; the camera fills it with its selection.
    results.lodData.push_back(LODDataRecord());
    // Taken after the push, as growing the array can move its storage. CustomCull later overwrites
    // record 0 in place, which keeps this pointer valid; adding records after this point would
    // require setting it again.
    results.parameters.lodData = results.lodData.data();
    results.parameters.lodDataCount = results.lodData.size();
}
} // namespace CameraCullingCpp

// Creates the objects first and publishes the player-loop callbacks last, so a step finds its
// scene and manager ready. UnregisterCullingStatics goes the other way round.
void RegisterCullingStatics()
{
    using namespace CameraCullingCpp;
    // The flag is not cleared by UnregisterCullingStatics, so a later registration reuses the
    // markers that are already linked.
    if (!s_MarkersCreated)
    {
        // A marker linked twice would tie the global marker list into a cycle.
        s_MarkersCreated = true;
        ProfilerMarker::Create(s_CullingMarker, kProfilerCategoryRender, "Culling", 0);
        ProfilerMarker::Create(s_CameraRenderMarker, kProfilerCategoryRender, "Camera.Render", 0);
    }
    GetRenderLoopMarkers();
    CreateRendererScene();
    CreateRendererUpdateManager();
    CreateIntermediateRendererPools();
    RegisterIntermediateRendererSteps();
    RegisterBatchRendererGroupCallbacks();
    SetRendererLightmapIndexFunction(&RendererLightmapIndexSlot);
    PlayerLoopCallback* slots = GetPlayerLoopStepTable().callbacks;
    slots[kPostLateUpdateUpdateAllRenderers] = &UpdateAllRenderersStep;
    slots[kEarlyUpdateRendererNotifyInvisible] = &RendererNotifyInvisibleStep;
}

// The callbacks leave the step table before anything they use is destroyed. After that the manager
// goes before the scene it updates, the reverse of their creation.
void UnregisterCullingStatics()
{
    using namespace CameraCullingCpp;
    PlayerLoopCallback* slots = GetPlayerLoopStepTable().callbacks;
    // Cleared only while the slot still holds this file's function, so a callback that someone
    // else has put there since is kept.
    if (slots[kPostLateUpdateUpdateAllRenderers] == &UpdateAllRenderersStep)
        slots[kPostLateUpdateUpdateAllRenderers] = nullptr;
    if (slots[kEarlyUpdateRendererNotifyInvisible] == &RendererNotifyInvisibleStep)
        slots[kEarlyUpdateRendererNotifyInvisible] = nullptr;
    UnregisterIntermediateRendererSteps();
    SetRendererLightmapIndexFunction(nullptr);
    // The lists' renderers return their blocks to the pools.
    GetIntermediateRendererManager().ClearAll();
    DestroyRendererUpdateManager();
    DestroyRendererScene();
    // Has to come after ClearAll above, which still gives blocks back to these pools.
    DestroyIntermediateRendererPools();
    ReleaseRendererTypeCallbacks();
}

// The reference stays valid for the whole run, but the marker has its name and category only after
// RegisterCullingStatics.
const ProfilerMarker& GetCameraRenderMarker()
{
    return CameraCullingCpp::s_CameraRenderMarker;
}

// Distances are stored as given. A zero is not a distance of nothing: GetCullingParameters
// replaces it with the far clip distance in planar mode and passes it on unchanged in spherical
// mode.
void Camera::SetLayerCullDistances(const float (&distances)[32])
{
    for (int layer = 0; layer < 32; ++layer)
        m_State.layerCullDistances[layer] = distances[layer];
}

// Zero means that no override is set, so an override can't be used to give a camera an empty mask.
uint64_t Camera::GetSceneCullingMask() const
{
    return m_State.sceneCullingMaskOverride != 0 ? m_State.sceneCullingMaskOverride
                                                 : QuarnScene::kDefaultSceneCullingMask;
}

// Turns the camera's state into plain values for the cull. The side planes come from the
// world-to-clip matrix, while near and far may be rebuilt from the clip distances. A point p is
// inside a plane when dot(normal, p) + w is not negative.
void Camera::GetCullingParameters(SceneCullingParameters& out) const
{
    out.worldToClipMatrix = GetWorldToClipMatrix();
    Vector4f planes[6];
    ExtractProjectionPlanes(out.worldToClipMatrix, planes);
    const Vector3f position = GetPosition();
    // A camera looks down its negative Z axis, so axis 2 of the camera-to-world matrix points
    // backwards.
    Vector3f back = GetCameraToWorldMatrix().GetAxis(2);
    const float length = std::sqrt(Dot(back, back));
    // Scale in the matrix would stretch the distances below, hence the normalising. An axis too
    // short to normalise becomes zero instead of being divided by nearly nothing.
    back = length > 1e-5f ? back * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
    // The far plane's offset with the far distance taken out, that is, the offset of a parallel
    // plane at distance zero. The per-layer planes below are built by adding a distance to it.
    float farBase = planes[kCameraFarPlane].w - m_State.farClip;
    if (m_State.implicitWorldToCamera)
    {
        // Example: position z = 10, back = (0, 0, 1), near 0.3 and far 100 give w = 10 - 0.3 = 9.7
        // here and -10 + 100 = 90 for the far plane. They pass through z = 9.7 and z = -90, and
        // points between them are positive for both. farBase becomes -10.
        planes[4] = Vector4f(-back.x, -back.y, -back.z, Dot(position, back) - m_State.nearClip);
        planes[5] = Vector4f(back.x, back.y, back.z, -Dot(position, back) + m_State.farClip);
        farBase = -Dot(position, back);
    }
    for (int i = 0; i < 6; ++i)
        out.cullingPlanes[i] = planes[i];
    out.cullingPlaneCount = 6;
    out.position = position;

    out.lodParameters.isOrthographic = m_State.orthographic ? 1 : 0;
    out.lodParameters.cameraPosition = position;
    out.lodParameters.fieldOfView = GetFieldOfView();
    out.lodParameters.orthoSize = m_State.orthographicSize;
    // The cast drops the fraction, so a height of 1079.6 counts as 1079.
    out.lodParameters.cameraPixelHeight = static_cast<int32_t>(GetPixelRect().height);

    out.cullingMask = m_State.cullingMask.m_Bits;
    out.sceneCullingMask = GetSceneCullingMask();
    // The two modes store different quantities in the same array: plain distances for spherical,
    // plane offsets for planar. A reader must check layerCullMode before using them.
    if (m_State.layerCullSpherical)
    {
        for (int layer = 0; layer < 32; ++layer)
            out.layerCullDistances[layer] = m_State.layerCullDistances[layer];
        out.layerCullMode = LayerCullMode::Spherical;
    }
    else
    {
        for (int layer = 0; layer < 32; ++layer)
        {
            const float distance = m_State.layerCullDistances[layer];
            // An offset to be used with the far plane's normal. With farBase = -10 a distance of
            // 20 gives 10, a plane through z = -10, which is 20 in front of a camera at z = 10. A
            // distance of 0 uses the far clip of 100 and gives 90, the far plane itself.
            out.layerCullDistances[layer] = farBase + (distance == 0.0f ? m_State.farClip : distance);
        }
        out.layerCullMode = LayerCullMode::Planar;
    }
}

// Adds lights and reflection probes to whatever the caller asks for. kForce is not added, so an
// inactive or disabled camera stops after its pre-cull callbacks unless the caller passes that
// flag.
void Camera::Cull(CullResults& results, uint32_t flags)
{
    CameraCullRequest request;
    request.camera = this;
    request.flags = flags | CameraCullFlags::kLights | CameraCullFlags::kReflectionProbes;
    if (m_State.occlusionCulling)
        request.flags |= CameraCullFlags::kOcclusion;
    CustomCull(request, results, true);
}

// Sets kForce, so the camera is culled even when it is inactive or disabled.
void Camera::CullWithReplacement(const Shader* replacementShader, int32_t replacementTagID, CullResults& results)
{
    CameraCullRequest request;
    request.camera = this;
    request.flags = CameraCullFlags::kForce | CameraCullFlags::kLights | CameraCullFlags::kReflectionProbes;
    if (m_State.occlusionCulling)
        request.flags |= CameraCullFlags::kOcclusion;
    // Without a shader the tag is ignored too, and the request keeps its defaults for both.
    if (replacementShader != nullptr)
    {
        request.replacementShader = replacementShader;
        request.replacementTagID = replacementTagID;
    }
    CustomCull(request, results, true);
}

// Cull and CullWithReplacement both end here. An early return leaves results.culled as it was; it
// is set only when the whole cull has run, so callers can use it to tell the cases apart.
void Camera::CustomCull(const CameraCullRequest& request, CullResults& results, bool sendPreCull)
{
    QUARN_FAIL_RETURN_VOID_IF(
        m_IsCulling,
        Format("Recursive culling with the same camera is not possible for camera with name '%s'.", GetName()).c_str(),
        GetInstanceID());
    if (!IsValidToRender())
        return;
    if (sendPreCull)
    {
        // The current camera is noted before any script runs, because a pre-cull callback can
        // change it, for instance by rendering another camera. It is put back below.
        RenderManager* renderManager = GetRenderManagerPtr();
        Camera* current = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
        if (GameObject* gameObject = GetGameObjectPtr())
        {
            MessageData data;
            gameObject->SendMessageAny(kOnPreCull, data);
        }
        FireScriptCameraDelegate(*this, CameraScriptDelegate::PreCull);
        if (renderManager != nullptr && renderManager->GetCurrentCamera() != current)
            renderManager->SetCurrentCamera(current);
        // Tested after the callbacks, since a script may have just disabled the camera or
        // destroyed its game object. With sendPreCull false this test is skipped altogether.
        const bool activeAndEnabled = GetGameObjectPtr() != nullptr && IsActive() && GetEnabled();
        if (!activeAndEnabled && (request.flags & CameraCullFlags::kForce) == 0)
            return;
    }
    ProfilerMarkerScope marker(CameraCullingCpp::s_CullingMarker);
    // No return lies between here and the line that lowers the flag. An early exit added in
    // between must lower it as well, or this camera would refuse every later cull.
    m_IsCulling = true;

    // No occlusion-culling module exists: no occlusion query. The six built-in lists, and one more
    // for each batch renderer group while any exists.
    results.AllocateLists(kCullListBuiltinCount + GetBatchRendererGroupListSize());
    SceneCullingParameters& parameters = results.parameters;
    GetCullingParameters(parameters);
    // The parameters point into the results that contain them, so the results object must stay at
    // its address while they are in use.
    parameters.cullingOutput = &results.output;
    parameters.occlusionOption = request.occlusionOption;
    parameters.occlusionJobOption = request.occlusionJobOption;
    parameters.occlusionData = nullptr;
    parameters.occlusionGate = nullptr;
    parameters.cullLights = (request.flags & CameraCullFlags::kLights) != 0;
    parameters.cullReflectionProbes = (request.flags & CameraCullFlags::kReflectionProbes) != 0;
    parameters.stereo = (request.flags & CameraCullFlags::kStereo) != 0;
    parameters.useShadowmask = false;
    parameters.renderingPath = CalculateRenderingPath();
    parameters.computeShadowCasterBounds = false;
    parameters.perObjectLightCulling = true;
    results.output.occlusionQueryActive = 0;
    if (CullingGroupManager* groups = GetCullingGroupManagerIfExists())
        groups->CullForCamera(parameters, GetInstanceID(), results.output.occlusionQueryActive,
                              results.occlusionQueryFence);

    RendererScene* scene = GetRendererScenePtr();
    // Pending renderer changes are applied before the lists are prepared, because the lists
    // capture the scene's pointers and counts as they are at that moment.
    if (RendererUpdateManager* manager = GetRendererUpdateManagerPtr(); manager != nullptr && scene != nullptr)
        manager->UpdateAll(*scene);
    CameraCullingCpp::PrepareRendererCullLists(results, GetInstanceID());
    // Each camera's pass selects the LOD groups' levels for its own view first.
    {
        LODGroupManager& lod = GetLODGroupManager();
        const LODParameters& stored = parameters.lodParameters;
        LODViewParameters view;
        view.isOrthographic = stored.isOrthographic != 0;
        view.cameraPosition = stored.cameraPosition;
        view.fieldOfView = stored.fieldOfView;
        view.orthoSize = stored.orthoSize;
        const TimeManager* time = GetTimeManagerIfExists();
        // Without a time manager both the time and the frame delta are 0, and a level is still
        // selected.
        const double now = time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
        // Quality values and moved transforms go in first, so that the selection works on current
        // data. Stale cameras are dropped afterwards, using the same time value.
        lod.TakeQualityValues(GetPushedQualityValues());
        lod.ProcessTransformChanges();
        results.lodData[0] = lod.CalculateLODs(GetInstanceID(), view, time != nullptr ? time->GetDeltaTime() : 0.0f, now);
        lod.RemoveStaleCameras(now);
    }
    // Kept in the results for the passes that follow; UpdateDepthTextures, for one, does not ask
    // for screen-space shadow depth when a replacement shader is set.
    results.replacementShader = request.replacementShader;
    results.replacementTagID = request.replacementTagID;

    if (parameters.cullLights && ShadowCulling::AnyLightCastsShadows())
        CameraCullingCpp::SetupShadowCulling(*this, results);
    // Comes last because it works from everything set up above: planes, cull lists, LOD selection
    // and the optional shadow context.
    CullScene(results);
    results.culled = true;
    m_IsCulling = false;
}
