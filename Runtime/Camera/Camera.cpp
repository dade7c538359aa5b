/*
 * Keeps a camera's settings, repairs them after loading, and registers the camera with the systems
 * that render it. Most setters write into one copiable state struct and mark the projections dirty
 * instead of computing them; with a physical lens, the derived field of view and shift are updated
 * at once. A camera belongs to two separate collections: a class-wide list, joined on construction
 * or awakening, and the render manager, joined while the behaviour is added. InitializeClass must
 * run before cameras can be listed, and CleanupClass takes down the same list, manager and hooks.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/Shadows/PersistentShadowMaps.h"

#include "Runtime/Camera/CameraStack.h"

#include "Runtime/BaseClasses/ActiveGameObjectLists.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/CameraAnimationBinding.h"
#include "Runtime/Camera/CameraGrabPassHost.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LOD/LODGroupManager.h"
#include "Runtime/Camera/LightHooks.h"
#include "Runtime/Camera/ReflectionProbeHooks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettingsHooks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Shadows/ScreenSpaceShadows.h"

#include <algorithm>
#include <cmath>

QUARN_IMPLEMENT_OBJECT(Camera, 20, "", TypeFlags::None)

// The stored form of the target texture reference: a "PPtr<RenderTexture>" field.
template <> struct TransferValueTraits<CameraTargetTextureReference> : DefaultTransferTraits<CameraTargetTextureReference>
{
    static constexpr size_t kMinimumStoredSize = 12;
    static const char* GetTypeString() { return "PPtr<RenderTexture>"; }
    template <class TransferFunction> static void Transfer(CameraTargetTextureReference& value, TransferFunction& transfer)
    {
        // The ID goes through a local copy and is stored back only by transfers that read or
        // remap. A writing transfer therefore leaves the reference untouched.
        int32_t instanceID = value.m_InstanceID;
        transfer.TransferReference(instanceID, false);
        if constexpr (TransferFunction::IsReadingAny() || TransferFunction::IsRemapping())
            value.m_InstanceID = instanceID;
    }
};

namespace CameraCpp
{
// Owned by the class: created in InitializeClass, deleted in CleanupClass and null outside that
// span, which is why joining and leaving test it first. Its order carries no meaning, because
// removal moves the last entry.
dynamic_array<Camera*>* s_AllCameras = nullptr;

// The source used when none is installed. It keeps the source pointer from being null, so
// GetCameraScreenSize can call it without a test.
Vector2f NoScreen()
{
    return Vector2f(0.0f, 0.0f);
}
CameraScreenSizeSource s_ScreenSizeSource = &NoScreen;

// Meta flags the stored form gives the lens vectors and five of the scalar fields.
constexpr FieldMetaFlags kLensFieldFlags = 0x200000;
constexpr FieldMetaFlags kDetailFieldFlags = 0x800000;

// The temporary-texture pool's size for non-positive requests: the current camera's pixel size.
bool CurrentCameraPixelSize(int32_t& width, int32_t& height)
{
    // Without a manager or a current camera the function returns false and leaves both outputs as
    // they were, so the caller must look at the result before using them.
    RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    const Rectf rect = camera->GetRoundedPixelRect();
    width = static_cast<int32_t>(rect.width);
    height = static_cast<int32_t>(rect.height);
    return true;
}
} // namespace CameraCpp

// Null going in selects NoScreen, and NoScreen comes back out as null. The returned value can thus
// be passed in again later to restore the earlier source, without callers ever seeing the built-in
// one.
CameraScreenSizeSource SetCameraScreenSizeSource(CameraScreenSizeSource source)
{
    CameraScreenSizeSource previous = CameraCpp::s_ScreenSizeSource;
    CameraCpp::s_ScreenSizeSource = source != nullptr ? source : &CameraCpp::NoScreen;
    return previous == &CameraCpp::NoScreen ? nullptr : previous;
}

Vector2f GetCameraScreenSize()
{
    return CameraCpp::s_ScreenSizeSource();
}

Camera::Camera(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // The camera owns this object until its destructor. The maps cached in it are released
    // earlier, in PreDestroyCleanup.
    m_PersistentShadowMaps = CreatePersistentShadowMaps();
    // A camera built by a loading thread joins the main thread's list when it is awoken.
    if (mode != ObjectCreationMode::FromNonMainThread)
        JoinAllCameras();
}

Camera::~Camera()
{
    // A camera that skipped its clean-up (never fully made) must not stay listed.
    LeaveAllCameras();
    // The render loop is freed through a stored function pointer, so both the loop and its deleter
    // must be set for the call to happen.
    if (m_RenderLoop != nullptr && m_DeleteRenderLoop != nullptr)
        m_DeleteRenderLoop(m_RenderLoop);
    m_RenderLoop = nullptr;
    DestroyPersistentShadowMaps(m_PersistentShadowMaps);
    m_PersistentShadowMaps = nullptr;
}

// Does nothing for a camera already listed. That matters because a camera built on the main thread
// comes here twice, from its constructor and again from AwakeFromLoad, and would otherwise appear
// twice.
void Camera::JoinAllCameras()
{
    if (CameraCpp::s_AllCameras == nullptr || m_InAllCameras)
        return;
    CameraCpp::s_AllCameras->push_back(this);
    m_InAllCameras = true;
}

// Overwrites the camera's entry with the last one and shortens the list, so nothing is shifted but
// the order changes: removing B from A, B, C, D leaves A, D, C. A second call, such as the
// destructor's after PreDestroyCleanup, returns at the flag.
void Camera::LeaveAllCameras()
{
    if (CameraCpp::s_AllCameras == nullptr || !m_InAllCameras)
        return;
    dynamic_array<Camera*>& all = *CameraCpp::s_AllCameras;
    auto at = std::find(all.begin(), all.end(), this);
    if (at != all.end())
    {
        *at = all.back();
        all.pop_back();
    }
    m_InAllCameras = false;
}

// The list and the render manager come first because the rest builds on them; the pixel-size hook,
// for one, asks the manager for its current camera. A hook added here needs its removal in
// CleanupClass.
void Camera::InitializeClass()
{
    CameraCpp::s_AllCameras = QUARN_NEW_ARGS(dynamic_array<Camera*>, kMemManager, kMemManager);
    CreateRenderManager();
    RegisterCullingStatics();
    GetGlobalCallbacks().screenSizeChanged.Register(&ResetAspectOfOnScreenCameras);
    RenderTexture::SetDestroyHook(&DropDestroyedStackTarget);
    RenderTexture::SetReleaseHook(&Camera::NotifyRenderTextureReleased);
    RenderBufferManager::SetCurrentCameraSizeHook(&CameraCpp::CurrentCameraPixelSize);
    InstallCameraGrabPassHost();
    CameraAnimationBinding::Create();
    LightHooks::Install();
    RenderSettingsHooks::Install();
    ReflectionProbeHooks::Install();
}

// Takes things down in nearly the reverse order of InitializeClass: the hooks and the screen-size
// callback go before the render manager, so none of them can be called when the manager is gone.
void Camera::CleanupClass()
{
    ScreenSpaceShadows::CleanupScreenSpaceShadows();
    RenderSettingsHooks::Uninstall();
    ReflectionProbeHooks::Uninstall();
    LightHooks::Uninstall();
    CameraAnimationBinding::Destroy();
    UninstallCameraGrabPassHost();
    RenderBufferManager::SetCurrentCameraSizeHook(nullptr);
    RenderTexture::SetReleaseHook(nullptr);
    RenderTexture::SetDestroyHook(nullptr);
    GetGlobalCallbacks().screenSizeChanged.Unregister(&ResetAspectOfOnScreenCameras);
    UnregisterCullingStatics();
    DestroyRenderManager();
    QUARN_DELETE(CameraCpp::s_AllCameras, kMemManager);
    // A camera destroyed after this point finds a null list in LeaveAllCameras and returns,
    // instead of searching freed memory.
    CameraCpp::s_AllCameras = nullptr;
}

const dynamic_array<Camera*>* Camera::GetAllCamerasList()
{
    return CameraCpp::s_AllCameras;
}

// Does the part of the clean-up that needs other managers or this camera's instance ID, before the
// destructor runs. The destructor leaves the list again only for cameras that never came through
// here.
void Camera::PreDestroyCleanup()
{
    LeaveAllCameras();
    NoteStackInputsChanged();
    // The cached maps are temporary textures of the render-buffer manager.
    ReleasePersistentShadowMaps(m_PersistentShadowMaps);
    GetLODGroupManager().RemoveCamera(GetInstanceID());
    // The last reference of a buffer frees it: on the main thread, not in the batch delete.
    m_RenderingEvents.RemoveAllCommandBuffers();
    Super::PreDestroyCleanup();
}

void Camera::Reset()
{
    Super::Reset();
    // Occlusion culling, the stereo fields and the layer cull distances keep their values.
    const CopiableState defaults;
    // Fields are set one at a time so that those not named keep their values; besides the ones
    // above, that holds for the aspect and the depth texture mode. A field newly added to the
    // state is not reset unless it gets a line here.
    CopiableState& s = m_State;
    s.clearFlags = defaults.clearFlags;
    s.backgroundColor = defaults.backgroundColor;
    s.projectionMatrixMode = defaults.projectionMatrixMode;
    s.gateFitMode = defaults.gateFitMode;
    s.sensorSize = defaults.sensorSize;
    s.lensShift = defaults.lensShift;
    s.focalLength = defaults.focalLength;
    s.normalizedViewPortRect = defaults.normalizedViewPortRect;
    s.nearClip = defaults.nearClip;
    s.farClip = defaults.farClip;
    s.fieldOfView = defaults.fieldOfView;
    s.orthographic = false;
    s.orthographicSize = defaults.orthographicSize;
    s.depth = defaults.depth;
    s.cullingMask = defaults.cullingMask;
    s.renderingPath = defaults.renderingPath;
    s.targetTexture = defaults.targetTexture;
    s.targetDisplay = defaults.targetDisplay;
    s.targetEye = defaults.targetEye;
    s.hdr = defaults.hdr;
    s.allowMSAA = defaults.allowMSAA;
    s.allowDynamicResolution = defaults.allowDynamicResolution;
    s.forceIntoRT = defaults.forceIntoRT;
    s.sceneCullingMaskOverride = 0;
    SetDirty();
}

namespace CameraCpp
{
// Stored data may carry NaN or infinities, which would poison every matrix and pixel rect: such a
// value goes back to its default.
void RepairNonFinite(float& value, float fallback)
{
    if (!std::isfinite(value))
        value = fallback;
}
} // namespace CameraCpp

// Brings loaded values into range. The steps build on one another: non-finite values go first,
// then the near plane, then the far plane that depends on it, then the projection mode that
// decides whether the lens is evaluated.
void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    CopiableState& s = m_State;
    {
        using CameraCpp::RepairNonFinite;
        // This has to precede the range checks. Comparisons with NaN are false, so std::clamp and
        // the less-than tests below would let it through unchanged.
        const CopiableState d;
        RepairNonFinite(s.nearClip, d.nearClip);
        RepairNonFinite(s.farClip, d.farClip);
        RepairNonFinite(s.fieldOfView, d.fieldOfView);
        RepairNonFinite(s.orthographicSize, d.orthographicSize);
        RepairNonFinite(s.depth, d.depth);
        RepairNonFinite(s.focalLength, d.focalLength);
        RepairNonFinite(s.sensorSize.x, d.sensorSize.x);
        RepairNonFinite(s.sensorSize.y, d.sensorSize.y);
        RepairNonFinite(s.lensShift.x, d.lensShift.x);
        RepairNonFinite(s.lensShift.y, d.lensShift.y);
        RepairNonFinite(s.normalizedViewPortRect.x, d.normalizedViewPortRect.x);
        RepairNonFinite(s.normalizedViewPortRect.y, d.normalizedViewPortRect.y);
        RepairNonFinite(s.normalizedViewPortRect.width, d.normalizedViewPortRect.width);
        RepairNonFinite(s.normalizedViewPortRect.height, d.normalizedViewPortRect.height);
        RepairNonFinite(s.stereoConvergence, d.stereoConvergence);
        RepairNonFinite(s.stereoSeparation, d.stereoSeparation);
    }
    s.renderingPath = std::clamp(s.renderingPath, -1, 3);
    // A perspective projection divides by depth and needs a near plane in front of the eye. An
    // orthographic one does not, so it may keep a near plane of zero or less.
    if (!s.orthographic && s.nearClip < 0.01f)
        s.nearClip = 0.01f;
    // Keeps the depth range from being empty or reversed. A perspective camera stored with near 0
    // and far 0 ends up with 0.01 and 0.02.
    if (s.farClip < s.nearClip + 0.01f)
        s.farClip = s.nearClip + 0.01f;
    // An orthographic camera has no lens, so the mode returns to implicit here, before the
    // physical branch can act on it.
    if (s.orthographic)
        s.projectionMatrixMode = kCameraProjectionImplicit;
    if (s.projectionMatrixMode == kCameraProjectionPhysical)
    {
        // The lens formulas divide by the sensor width and take their focal length limits from the
        // height. A height of zero would make both limits zero and lead to 0 / 0 in the field of
        // view.
        s.sensorSize.x = std::max(s.sensorSize.x, 0.1f);
        s.sensorSize.y = std::max(s.sensorSize.y, 0.1f);
        // The derived lens values use the aspect, so an aspect that follows the pixel rect is
        // refreshed before they are computed.
        if (s.implicitAspect)
            ResetAspect();
        SetFieldOfViewFromFocalLength();
    }
    if (s.projectionMatrixMode != kCameraProjectionExplicit)
        s.implicitSkyboxProjection = true;
    s.fieldOfView = std::clamp(s.fieldOfView, 1e-5f, 179.0f);
    SetDirty();
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // This is where a camera built on a loading thread enters the list. For cameras already in it
    // the call has no effect.
    JoinAllCameras();
    Super::AwakeFromLoad(mode);
    // A loaded camera already registered is sorted again by its loaded depth.
    if ((static_cast<uint32_t>(mode) & 1u) == 0 && IsAddedToManager())
    {
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            // The manager places a camera by depth when it is added, so removing and adding it
            // again is what moves it to its new place.
            manager->RemoveCamera(*this);
            manager->AddCamera(*this);
        }
    }
    SetDirty();
    // Loading may have changed the viewport rect or target that the aspect follows, so an implicit
    // aspect is computed again. One set by hand is left alone.
    if (m_State.implicitAspect)
        ResetAspect();
}

void Camera::AddToManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(*this);
    if (m_State.implicitAspect)
        ResetAspect();
    // Starting from the present position with zero velocity keeps a move made while the camera was
    // not registered from counting as motion.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
}

void Camera::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(*this);
}

// Only sets flags and reports the change; no matrix is computed here, so several setters in a row
// cost little.
void Camera::SetDirty()
{
    m_State.projectionDirty = true;
    m_State.skyboxProjectionDirty = true;
    // The projection decides whether a deferred path stays deferred.
    NoteStackInputsChanged();
}

void Camera::SetNear(float value)
{
    m_State.nearClip = value;
    SetDirty();
}

void Camera::SetFar(float value)
{
    m_State.farClip = value;
    SetDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_State.orthographicSize = size;
    SetDirty();
}

// A real switch in either direction also drops an explicit matrix or physical lens and goes back
// to the implicit projection. Setting the value it already has returns early and keeps the current
// mode.
void Camera::SetOrthographic(bool orthographic)
{
    if (orthographic == m_State.orthographic)
        return;
    m_State.projectionMatrixMode = kCameraProjectionImplicit;
    m_State.orthographic = orthographic;
    SetDirty();
}

void Camera::SetFieldOfView(float degrees)
{
    m_State.fieldOfView = std::clamp(degrees, 1e-5f, 179.0f);
    SetDirty();
    if (m_State.projectionMatrixMode == kCameraProjectionPhysical)
    {
        // The inverse of SetFieldOfViewFromFocalLength: half the sensor height over the tangent of
        // half the angle. A sensor 24 high at 90 degrees gives 12 / tan(45) = 12.
        const float halfAngle = m_State.fieldOfView * (kPI / 180.0f) * 0.5f;
        m_State.focalLength = m_State.sensorSize.y * 0.5f / std::tan(halfAngle);
        UpdatePhysicalDerivedValues();
    }
}

// Outside the physical mode the value is just stored, since the projection does not use it. It
// takes effect when SetUsePhysicalProperties turns the lens on.
void Camera::SetFocalLength(float millimetres)
{
    m_State.focalLength = millimetres;
    if (m_State.projectionMatrixMode == kCameraProjectionPhysical)
        SetFieldOfViewFromFocalLength();
}

void Camera::SetFieldOfViewFromFocalLength()
{
    // The clamp keeps the field of view within [0.00001, 179] degrees.
    const float half = m_State.sensorSize.y * 0.5f;
    // The two divisors are the tangents of half the largest and half the smallest angle, so the
    // shortest focal length gives the widest view. The factor 114.59156 is 360 / pi: it turns
    // radians into degrees and doubles the half angle. With a sensor 24 high and a focal length of
    // 50, atan(0.24) gives about 27 degrees.
    m_State.focalLength = std::clamp(m_State.focalLength, half / 114.58831f, half / 8.7266457e-8f);
    m_State.fieldOfView = std::atan(half / m_State.focalLength) * 114.59156f;
    SetDirty();
    UpdatePhysicalDerivedValues();
}

void Camera::SetSensorSize(const Vector2f& size)
{
    m_State.sensorSize = size;
    SetDirty();
    // A new sensor keeps the focal length, unless its limits move past it, and changes the field
    // of view instead.
    if (m_State.projectionMatrixMode == kCameraProjectionPhysical)
        SetFieldOfViewFromFocalLength();
}

void Camera::SetLensShift(const Vector2f& shift)
{
    m_State.lensShift = shift;
    SetDirty();
    if (m_State.projectionMatrixMode == kCameraProjectionPhysical)
        UpdatePhysicalDerivedValues();
}

void Camera::SetGateFit(int32_t mode)
{
    m_State.gateFitMode = mode;
    SetDirty();
    if (m_State.projectionMatrixMode == kCameraProjectionPhysical)
        UpdatePhysicalDerivedValues();
}

// Turning the lens on overwrites the field of view with the one its focal length gives. Turning it
// off keeps that angle, and changes the mode only if it was physical, so an explicit matrix
// survives a call with false.
void Camera::SetUsePhysicalProperties(bool use)
{
    if (use)
    {
        m_State.projectionMatrixMode = kCameraProjectionPhysical;
        SetFieldOfViewFromFocalLength();
    }
    else if (m_State.projectionMatrixMode == kCameraProjectionPhysical)
        m_State.projectionMatrixMode = kCameraProjectionImplicit;
    SetDirty();
}

void Camera::UpdatePhysicalDerivedValues()
{
    const CopiableState& s = m_State;
    // The ratio of the view's aspect to the sensor's. A 36 by 24 sensor with a 16:9 view gives
    // 1.778 * 24 / 36 = 1.185, so the view is wider than the sensor: fill then fits the width,
    // while overscan fits the height. Aspect, sensor width and focal length must not be zero, as
    // they are divided by.
    const float q = s.aspect * s.sensorSize.y / s.sensorSize.x;
    const bool horizontal = (s.gateFitMode == kGateFitFill && q > 1.0f) || s.gateFitMode == kGateFitHorizontal ||
                            (s.gateFitMode == kGateFitOverscan && q < 1.0f);
    if (horizontal)
    {
        // With the width fitted, the visible sensor height is the width over the aspect: 36 /
        // 1.778 = 20.25, which at a focal length of 50 gives about 22.9 degrees. The vertical
        // shift is a fraction of the full sensor height, so it is scaled by q to become a fraction
        // of the visible one.
        m_PhysicalFieldOfView = 2.0f * std::atan(s.sensorSize.x / s.aspect * 0.5f / s.focalLength) * (180.0f / kPI);
        m_PhysicalLensShift = Vector2f(s.lensShift.x, q * s.lensShift.y);
    }
    else
    {
        // With the height fitted, the visible width is the sensor height times the aspect, so here
        // the horizontal shift is the one rescaled, by 1 / q.
        m_PhysicalLensShift = Vector2f(s.lensShift.x / q, s.lensShift.y);
        m_PhysicalFieldOfView = 2.0f * std::atan(s.sensorSize.y * 0.5f / s.focalLength) * (180.0f / kPI);
    }
    // Just the skybox flag is set here, because the methods of this class that call this have
    // already marked both projections through SetDirty.
    m_State.skyboxProjectionDirty = true;
}

// From here on the aspect is fixed: changes to the viewport no longer touch it until ResetAspect
// makes it implicit again.
void Camera::SetAspect(float aspect)
{
    m_State.aspect = aspect;
    m_State.implicitAspect = false;
    SetDirty();
    if (m_State.projectionMatrixMode == kCameraProjectionPhysical)
        UpdatePhysicalDerivedValues();
}

void Camera::ResetAspect()
{
    const Rectf rect = GetPixelRect();
    // A pixel rect without height, as can happen when there is no screen, gives 1 rather than a
    // division by zero. 1920 by 1080 gives about 1.778.
    m_State.aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    m_State.implicitAspect = true;
    SetDirty();
    if (m_State.projectionMatrixMode == kCameraProjectionPhysical)
        UpdatePhysicalDerivedValues();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    // Setting an equal rect does not report a change to the camera stack, though the aspect below
    // is still refreshed.
    if (!(rect == m_State.normalizedViewPortRect))
    {
        m_State.normalizedViewPortRect = rect;
        NoteStackInputsChanged();
    }
    if (m_State.implicitAspect)
        ResetAspect();
    // Comes after the aspect, which the derived lens values are computed from.
    if (m_State.projectionMatrixMode == kCameraProjectionPhysical)
        SetFieldOfViewFromFocalLength();
}

// The new depth is stored before the camera is taken out and added again, because adding reads it
// to find the camera's place. An unchanged depth returns early and leaves the order among cameras
// alone.
void Camera::SetDepth(float depth)
{
    if (depth == m_State.depth)
        return;
    m_State.depth = depth;
    if (IsAddedToManager())
    {
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            manager->RemoveCamera(*this);
            manager->AddCamera(*this);
        }
    }
}

void Camera::SetDepthTextureMode(uint32_t mode)
{
    // Asking for motion vectors alone stores both flags and logs a warning. The other bits of the
    // mode pass through as given.
    if ((mode & kCameraMotionVectors) != 0 && (mode & kCameraDepthTexture) == 0)
    {
        WarningStringObject(Format("Motion vectors require depth texture for camera with name '%s'. Adding this flag "
                                   "to depthTextureMode.",
                                   GetName())
                                .c_str(),
                            GetInstanceID());
        mode |= kCameraDepthTexture;
    }
    m_State.depthTextureMode = mode;
}

void Camera::CopyFrom(const Camera* other)
{
    QUARN_FAIL_RETURN_VOID_IF(other == nullptr, "Camera to copy from must not be null", GetInstanceID());
    if (other == this)
        return;
    Transform* target = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    Transform* source = other->GetGameObjectPtr() != nullptr ? other->GetGameObject().QueryTransform() : nullptr;
    if (target != nullptr && source != nullptr)
    {
        // Scale is copied as the local value but position and rotation as world values, so the
        // camera lands at the same place even when the two objects have different parents.
        target->SetLocalScale(source->GetLocalScale());
        target->SetPositionAndRotation(source->GetPosition(), Normalize(source->GetRotation()));
    }
    if (GetGameObjectPtr() != nullptr && other->GetGameObjectPtr() != nullptr)
        GetGameObject().SetLayer(other->GetGameObject().GetLayer());
    // Copies every setting at once, dirty flags included. What lies outside the struct, such as
    // the render loop, the shadow maps and the list membership, stays with each camera, so no
    // owned pointer ends up with two owners.
    m_State = other->m_State;
    NoteStackInputsChanged();
}

template <class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
{
    using namespace CameraCpp;
    // The order, names and Align calls below make up the stored layout, so names with spaces must
    // stay as they are and a new field needs care with its place. The aspect and the derived lens
    // values are not stored; CheckConsistency and AwakeFromLoad work them out again.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    CopiableState& s = m_State;
    transfer.Transfer(s.clearFlags, "m_ClearFlags");
    transfer.Transfer(s.backgroundColor, "m_BackGroundColor");
    transfer.Transfer(s.projectionMatrixMode, "m_projectionMatrixMode");
    transfer.Transfer(s.gateFitMode, "m_GateFitMode");
    transfer.Align();
    transfer.Transfer(s.sensorSize, "m_SensorSize", kLensFieldFlags);
    transfer.Transfer(s.lensShift, "m_LensShift", kLensFieldFlags);
    transfer.Transfer(s.focalLength, "m_FocalLength", kDetailFieldFlags);
    transfer.Transfer(s.normalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(s.nearClip, "near clip plane");
    transfer.Transfer(s.farClip, "far clip plane");
    transfer.Transfer(s.fieldOfView, "field of view", kDetailFieldFlags);
    transfer.Transfer(s.orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(s.orthographicSize, "orthographic size");
    transfer.Transfer(s.depth, "m_Depth");
    transfer.Transfer(s.cullingMask, "m_CullingMask");
    transfer.Transfer(s.renderingPath, "m_RenderingPath", kDetailFieldFlags);
    transfer.Transfer(s.targetTexture, "m_TargetTexture");
    transfer.Transfer(s.targetDisplay, "m_TargetDisplay", kDetailFieldFlags);
    transfer.Transfer(s.targetEye, "m_TargetEye");
    transfer.Transfer(s.hdr, "m_HDR");
    transfer.Transfer(s.allowMSAA, "m_AllowMSAA");
    transfer.Transfer(s.allowDynamicResolution, "m_AllowDynamicResolution", kDetailFieldFlags);
    transfer.Transfer(s.forceIntoRT, "m_ForceIntoRT");
    transfer.Transfer(s.occlusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(s.stereoConvergence, "m_StereoConvergence");
    transfer.Transfer(s.stereoSeparation, "m_StereoSeparation");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Camera)

Camera* FindMainCamera()
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    constexpr uint32_t kMainCameraTag = 5;
    // Returns the first match in list order. A tagged object whose camera is missing or disabled
    // is passed over, so a later one can still be found; without any the result is null.
    for (ListNode<GameObject>* node = lists->tagged.Front(); node != nullptr; node = lists->tagged.Next(*node))
    {
        GameObject* gameObject = node->GetData();
        if (gameObject->GetTag() != kMainCameraTag)
            continue;
        Camera* camera = gameObject->QueryComponent<Camera>();
        if (camera != nullptr && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

// The target is held as an instance ID and looked up on each call, so no pointer is kept that
// could go stale. An ID that finds nothing, or an object of another type, gives null.
RenderTexture* Camera::GetTargetTexture() const
{
    Object* target = InstanceIDToObject(m_State.targetTexture.m_InstanceID);
    return target != nullptr && target->Is<RenderTexture>() ? static_cast<RenderTexture*>(target) : nullptr;
}
