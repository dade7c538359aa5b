// The natives of the script class QuarnEngine.Camera: settings, matrices, viewport rectangles and
// point conversions of the engine camera, its target texture and on-demand render, and the main,
// current and all cameras. Main thread (the
// cameras and the render manager are).
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

#include <algorithm>

namespace CameraBindingsCpp
{
// Script calls are answered by resolving the script object to its native camera on each call and
// forwarding to one camera method, so no camera pointer is kept here between calls. A null or
// destroyed receiver raises NullReferenceException while it is being resolved, before any setting
// is touched. Numbers and flags travel by value; vectors, rectangles, matrices, colours and rays
// travel through pointers which the _Injected natives read or write without testing them, so the
// caller must supply valid storage. The static lookups take no receiver: they ask the engine for a
// camera and hand back its script wrapper.
Camera& Self(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Camera>(self);
}

// The script enumeration's non-stereo value is 2; this camera has one view, so every value other
// than the two eyes (negative ones included) asks for it.
CameraEye EyeOf(int32_t eye)
{
    // The cast is made only after the number has matched one of the two eyes, so a script value
    // such as -1 or 2 never becomes a CameraEye without a named constant behind it.
    return eye == kCameraEyeLeft || eye == kCameraEyeRight ? static_cast<CameraEye>(eye) : kCameraEyeMono;
}
} // namespace CameraBindingsCpp

namespace CameraBindings
{
using CameraBindingsCpp::EyeOf;
using CameraBindingsCpp::Self;

// --- settings ---
float get_nearClipPlane(ScriptingObjectPtr self)
{
    return Self(self).GetNear();
}
void set_nearClipPlane(ScriptingObjectPtr self, float value)
{
    // The value goes on as the script gave it. No setter in this group clamps or orders its
    // argument, so any limit, such as near staying below far, is a matter for the camera itself.
    Self(self).SetNear(value);
}
float get_farClipPlane(ScriptingObjectPtr self)
{
    return Self(self).GetFar();
}
void set_farClipPlane(ScriptingObjectPtr self, float value)
{
    Self(self).SetFar(value);
}
float get_fieldOfView(ScriptingObjectPtr self)
{
    return Self(self).GetFieldOfView();
}
void set_fieldOfView(ScriptingObjectPtr self, float value)
{
    Self(self).SetFieldOfView(value);
}
int32_t get_actualRenderingPath(ScriptingObjectPtr self)
{
    // The answer is calculated at the time of the call, so it can differ between two reads without
    // a script having set anything in between.
    return Self(self).CalculateRenderingPath();
}
bool get_allowHDR(ScriptingObjectPtr self)
{
    return Self(self).GetAllowHDR();
}
float get_orthographicSize(ScriptingObjectPtr self)
{
    return Self(self).GetOrthographicSize();
}
void set_orthographicSize(ScriptingObjectPtr self, float value)
{
    Self(self).SetOrthographicSize(value);
}
bool get_orthographic(ScriptingObjectPtr self)
{
    return Self(self).GetOrthographic();
}
void set_orthographic(ScriptingObjectPtr self, bool value)
{
    Self(self).SetOrthographic(value);
}
float get_depth(ScriptingObjectPtr self)
{
    return Self(self).GetDepth();
}
void set_depth(ScriptingObjectPtr self, float value)
{
    Self(self).SetDepth(value);
}
float get_aspect(ScriptingObjectPtr self)
{
    return Self(self).GetAspect();
}
void set_aspect(ScriptingObjectPtr self, float value)
{
    Self(self).SetAspect(value);
}
void get_velocity_Injected(ScriptingObjectPtr self, Vector3f* result)
{
    *result = Self(self).GetVelocity();
}
int32_t get_cullingMask(ScriptingObjectPtr self)
{
    // The engine keeps the mask unsigned while the script type is signed, and the cast keeps the
    // bit pattern. A mask with all 32 layers set reads as -1 in script, and one with only layer 31
    // set reads as -2147483648, so scripts must test bits and not compare sizes.
    return static_cast<int32_t>(Self(self).GetCullingMask());
}
void set_cullingMask(ScriptingObjectPtr self, int32_t value)
{
    // The reverse of the getter's cast: -1 from script becomes 0xFFFFFFFF, which is every layer.
    Self(self).SetCullingMask(static_cast<uint32_t>(value));
}
int32_t get_eventMask(ScriptingObjectPtr self)
{
    // Mouse rays use this mask ANDed with the culling mask, less layer 2. With a culling mask of
    // 0xFF and an event mask of 0x0F, the layers left are 0x0B.
    return static_cast<int32_t>(Self(self).GetEventMask());
}
void set_useOcclusionCulling(ScriptingObjectPtr self, bool value)
{
    Self(self).SetUseOcclusionCulling(value);
}
void set_backgroundColor_Injected(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    Self(self).SetBackgroundColor(*value);
}
int32_t get_clearFlags(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(Self(self).GetClearFlags());
}
void set_clearFlags(ScriptingObjectPtr self, int32_t value)
{
    // There is no range test before the cast, so a negative script value reaches the camera as a
    // large unsigned one: -1 arrives as 4294967295.
    Self(self).SetClearFlags(static_cast<uint32_t>(value));
}
int32_t get_depthTextureMode(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(Self(self).GetDepthTextureMode());
}
void set_depthTextureMode(ScriptingObjectPtr self, int32_t value)
{
    // A set of bits like the masks above, so the signed value is reinterpreted and not converted
    // by size.
    Self(self).SetDepthTextureMode(static_cast<uint32_t>(value));
}
void get_rect_Injected(ScriptingObjectPtr self, Rectf* result)
{
    *result = Self(self).GetNormalizedViewportRect();
}
void set_rect_Injected(ScriptingObjectPtr self, const Rectf* value)
{
    Self(self).SetNormalizedViewportRect(*value);
}
void get_pixelRect_Injected(ScriptingObjectPtr self, Rectf* result)
{
    *result = Self(self).GetPixelRect();
}
int32_t get_pixelWidth(ScriptingObjectPtr self)
{
    return Self(self).GetPixelWidth();
}
int32_t get_pixelHeight(ScriptingObjectPtr self)
{
    return Self(self).GetPixelHeight();
}
int32_t get_targetDisplay(ScriptingObjectPtr self)
{
    return Self(self).GetTargetDisplay();
}

// --- matrices ---
void get_cameraToWorldMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* result)
{
    *result = Self(self).GetCameraToWorldMatrix();
}
void get_worldToCameraMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* result)
{
    *result = Self(self).GetWorldToCameraMatrix();
}
void get_projectionMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* result)
{
    *result = Self(self).GetProjectionMatrix();
}
void set_projectionMatrix_Injected(ScriptingObjectPtr self, const Matrix4x4f* value)
{
    Self(self).SetProjectionMatrix(*value);
}
void ResetProjectionMatrix(ScriptingObjectPtr self)
{
    Self(self).ResetProjectionMatrix();
}

// --- point conversions ---
void WorldToScreenPoint_Injected(ScriptingObjectPtr self, const Vector3f* position, int32_t eye, Vector3f* result)
{
    *result = Self(self).WorldToScreenPoint(*position, EyeOf(eye));
}
void WorldToViewportPoint_Injected(ScriptingObjectPtr self, const Vector3f* position, int32_t eye, Vector3f* result)
{
    *result = Self(self).WorldToViewportPoint(*position, EyeOf(eye));
}
void ViewportToWorldPoint_Injected(ScriptingObjectPtr self, const Vector3f* position, int32_t eye, Vector3f* result)
{
    *result = Self(self).ViewportToWorldPoint(*position, EyeOf(eye));
}
void ScreenToWorldPoint_Injected(ScriptingObjectPtr self, const Vector3f* position, int32_t eye, Vector3f* result)
{
    *result = Self(self).ScreenToWorldPoint(*position, EyeOf(eye));
}
// The one conversion here without an eye: both spaces lie on the camera's own image, so no eye's
// view of the world comes into it.
void ScreenToViewportPoint_Injected(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result)
{
    *result = Self(self).ScreenToViewportPoint(*position);
}
// Takes a two-component position, unlike the point conversions: a ray covers all depths, so there
// is no z to give. The result has the same type that the mouse-event raycasts take as input.
void ScreenPointToRay_Injected(ScriptingObjectPtr self, const Vector2f* position, int32_t eye, CameraRay* result)
{
    *result = Self(self).ScreenPointToRay(*position, EyeOf(eye));
}

// --- target and on-demand rendering ---
ScriptingObjectPtr get_targetTexture(ScriptingObjectPtr self)
{
    RenderTexture* texture = Self(self).GetTargetTexture();
    // A camera without a target texture answers null directly, and no wrapper is asked for.
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}
void set_targetTexture(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    // Only a script null clears the target. A texture object whose native side is gone is resolved
    // like a receiver and raises, so a destroyed texture does not silently switch the camera back
    // to having no target.
    Self(self).SetTargetTexture(value != nullptr ? &GetNativeOfScriptObject<RenderTexture>(value) : nullptr);
}
// "Render()": flags 4, no replacement shader, the default render-loop hand-off.
void Render(ScriptingObjectPtr self)
{
    Self(self).CustomRender(CameraRenderFlags::kSetViewport, nullptr, 0, Camera::DefaultPerformRenderFunction::Instance());
}

// --- command buffers ---
RenderingCommandBuffer& CommandBufferOf(ScriptingObjectPtr buffer)
{
    RenderingCommandBuffer* native =
        buffer != nullptr ? ScriptingObjectWithIntPtrField<RenderingCommandBuffer>(buffer).GetPtr() : nullptr;
    // A null argument and a buffer already released from script end here alike, because releasing
    // sets the same pointer field to null. Past this test the pointer can be returned as a
    // reference.
    if (native == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("buffer"));
    return *native;
}
void AddCommandBufferImpl(ScriptingObjectPtr self, int32_t evt, ScriptingObjectPtr buffer)
{
    // Resolved in a statement of its own, ahead of the buffer, so that when both are bad it is the
    // camera's exception that the script sees.
    Camera& camera = Self(self);
    camera.AddCommandBuffer(evt, &CommandBufferOf(buffer));
}
void RemoveCommandBufferImpl(ScriptingObjectPtr self, int32_t evt, ScriptingObjectPtr buffer)
{
    // Same order as in AddCommandBufferImpl: the camera is checked first, then the buffer.
    Camera& camera = Self(self);
    camera.RemoveCommandBuffer(evt, &CommandBufferOf(buffer));
}

void set_nonJitteredProjectionMatrix_Injected(ScriptingObjectPtr self, const Matrix4x4f* value)
{
    Self(self).SetNonJitteredProjectionMatrix(*value);
}
void set_useJitteredProjectionMatrixForTransparentRendering(ScriptingObjectPtr self, bool value)
{
    Self(self).SetUseJitteredProjectionForTransparent(value);
}

// --- finding cameras ---
ScriptingObjectPtr get_main()
{
    return GetOrCreateScriptingWrapper(FindMainCamera());
}
ScriptingObjectPtr get_current()
{
    RenderManager* manager = GetRenderManagerPtr();
    // Without a render manager there is no current camera, and the script gets null instead of an
    // exception.
    return manager != nullptr ? GetOrCreateScriptingWrapper(manager->GetCurrentCamera()) : nullptr;
}
int32_t GetAllCamerasCount()
{
    RenderManager* manager = GetRenderManagerPtr();
    // Comes from the same manager that fills the array in GetAllCamerasImpl, so a script can size
    // its array by this number. Without a manager both give 0.
    return manager != nullptr ? static_cast<int32_t>(manager->GetAllCamerasCount()) : 0;
}

// Overwrites the array from index 0 with the render manager's cameras; elements after them keep what
// they held. The script side sizes the array; a direct call with a shorter one writes what fits.
int32_t GetAllCamerasImpl(ScriptingArrayPtr cam)
{
    // Tested before the manager, so a null array raises even when there are no cameras to write.
    if (cam == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("cam"));
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return 0;
    dynamic_array<Camera*> cameras(kMemTempAlloc);
    // The cameras are first gathered into a local list, and the loop below then runs over that
    // list, not over the manager's own storage.
    manager->GetAllCameras(cameras);
    // The smaller of the two lengths bounds the loop. With 5 cameras and an array of 3, the first
    // 3 are written; with 2 cameras and an array of 4, elements 0 and 1 are written and 2 and 3
    // are left alone.
    const int32_t written = std::min(static_cast<int32_t>(cameras.size()), ScriptingArrayLength(cam));
    for (int32_t i = 0; i < written; ++i)
        ScriptingArraySetObject(cam, i, GetOrCreateScriptingWrapper(cameras[i]));
    // The number of elements written, which is less than the number of cameras when the array was
    // too short.
    return written;
}

// A null or destroyed source reaches the camera as null, which logs and copies nothing.
void CopyFrom(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    Camera& camera = Self(self);
    // The pointer field is read directly because resolving the source as Self does would raise for
    // a destroyed camera, while here it has to arrive at the camera as null.
    Camera* source = other != nullptr ? ScriptingObjectWithIntPtrField<Camera>(other).GetPtr() : nullptr;
    camera.CopyFrom(source);
}
} // namespace CameraBindings
