/*
 * Forwards the script camera's members to engine functions looked up by their managed signature.
 * Each native has one handle in CameraNatives; a member fetches the function with Get() and calls
 * it, with the camera as first argument unless the member is static. Numbers, flags and enums
 * travel by value, while vectors, colours, rectangles, matrices and rays travel by pointer to a
 * struct of the same layout. No camera state is kept on this side, so each read asks the engine
 * again. The three Fire methods run the other way, from the engine into script callbacks held in
 * static fields.
 */
#include "ScriptAPI/Core/Camera.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

// Gives a camera reference the same runtime class as the camera itself. The header has to declare
// this specialisation ahead of the Camera class, because the callback fields there already use
// Action with a camera reference as its parameter.
ScriptRuntime::Class* ScriptRuntime::ClassTraits<ScriptRuntime::Ref<QuarnEngine::Camera>>::Get()
{
    return QuarnEngine::Camera::StaticClass();
}

namespace QuarnEngine
{
namespace CameraNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// Takes the method name once and uses it twice: pasted into the name of the function type, and as
// text in the lookup string. s_GetNear gets the type QuarnEngine_Camera__get_nearClipPlane and the
// string "QuarnEngine.Camera::get_nearClipPlane()". A misspelt method name therefore fails to
// compile, but the signature text is not checked by the compiler.
#define QUARN_CAMERA_NATIVE(variable, method, signature)                                                              \
    InternalCall<QuarnEngine_Camera__##method> variable("QuarnEngine.Camera::" #method signature)

QUARN_CAMERA_NATIVE(s_GetNear, get_nearClipPlane, "()");
QUARN_CAMERA_NATIVE(s_SetNear, set_nearClipPlane, "(System.Single)");
QUARN_CAMERA_NATIVE(s_GetFar, get_farClipPlane, "()");
QUARN_CAMERA_NATIVE(s_SetFar, set_farClipPlane, "(System.Single)");
QUARN_CAMERA_NATIVE(s_GetFov, get_fieldOfView, "()");
QUARN_CAMERA_NATIVE(s_SetFov, set_fieldOfView, "(System.Single)");
QUARN_CAMERA_NATIVE(s_GetActualRenderingPath, get_actualRenderingPath, "()");
QUARN_CAMERA_NATIVE(s_GetAllowHDR, get_allowHDR, "()");
QUARN_CAMERA_NATIVE(s_GetOrthoSize, get_orthographicSize, "()");
QUARN_CAMERA_NATIVE(s_SetOrthoSize, set_orthographicSize, "(System.Single)");
QUARN_CAMERA_NATIVE(s_GetOrtho, get_orthographic, "()");
QUARN_CAMERA_NATIVE(s_SetOrtho, set_orthographic, "(System.Boolean)");
QUARN_CAMERA_NATIVE(s_GetDepth, get_depth, "()");
QUARN_CAMERA_NATIVE(s_SetDepth, set_depth, "(System.Single)");
QUARN_CAMERA_NATIVE(s_GetAspect, get_aspect, "()");
QUARN_CAMERA_NATIVE(s_SetAspect, set_aspect, "(System.Single)");
// Natives ending in _Injected take their structs by reference, hence the & in the signature, and a
// struct result becomes a last out parameter instead of a return value.
QUARN_CAMERA_NATIVE(s_GetVelocity, get_velocity_Injected, "(QuarnEngine.Vector3&)");
QUARN_CAMERA_NATIVE(s_GetCullingMask, get_cullingMask, "()");
QUARN_CAMERA_NATIVE(s_SetCullingMask, set_cullingMask, "(System.Int32)");
QUARN_CAMERA_NATIVE(s_GetEventMask, get_eventMask, "()");
QUARN_CAMERA_NATIVE(s_SetOcclusionCulling, set_useOcclusionCulling, "(System.Boolean)");
QUARN_CAMERA_NATIVE(s_SetBackground, set_backgroundColor_Injected, "(QuarnEngine.Color&)");
QUARN_CAMERA_NATIVE(s_GetClearFlags, get_clearFlags, "()");
// The signature names the managed enum, although the call itself passes an int32_t.
QUARN_CAMERA_NATIVE(s_SetClearFlags, set_clearFlags, "(QuarnEngine.CameraClearFlags)");
QUARN_CAMERA_NATIVE(s_GetDepthTextureMode, get_depthTextureMode, "()");
QUARN_CAMERA_NATIVE(s_SetDepthTextureMode, set_depthTextureMode, "(QuarnEngine.DepthTextureMode)");
QUARN_CAMERA_NATIVE(s_GetRect, get_rect_Injected, "(QuarnEngine.Rect&)");
QUARN_CAMERA_NATIVE(s_SetRect, set_rect_Injected, "(QuarnEngine.Rect&)");
QUARN_CAMERA_NATIVE(s_GetPixelRect, get_pixelRect_Injected, "(QuarnEngine.Rect&)");
QUARN_CAMERA_NATIVE(s_GetPixelWidth, get_pixelWidth, "()");
QUARN_CAMERA_NATIVE(s_GetPixelHeight, get_pixelHeight, "()");
QUARN_CAMERA_NATIVE(s_GetTargetDisplay, get_targetDisplay, "()");
QUARN_CAMERA_NATIVE(s_GetCameraToWorld, get_cameraToWorldMatrix_Injected, "(QuarnEngine.Matrix4x4&)");
QUARN_CAMERA_NATIVE(s_GetWorldToCamera, get_worldToCameraMatrix_Injected, "(QuarnEngine.Matrix4x4&)");
QUARN_CAMERA_NATIVE(s_GetProjection, get_projectionMatrix_Injected, "(QuarnEngine.Matrix4x4&)");
QUARN_CAMERA_NATIVE(s_SetProjection, set_projectionMatrix_Injected, "(QuarnEngine.Matrix4x4&)");
QUARN_CAMERA_NATIVE(s_ResetProjection, ResetProjectionMatrix, "()");
QUARN_CAMERA_NATIVE(s_SetNonJitteredProjection, set_nonJitteredProjectionMatrix_Injected, "(QuarnEngine.Matrix4x4&)");
QUARN_CAMERA_NATIVE(s_SetJitteredTransparent, set_useJitteredProjectionMatrixForTransparentRendering, "(System.Boolean)");
QUARN_CAMERA_NATIVE(s_GetTargetTexture, get_targetTexture, "()");
QUARN_CAMERA_NATIVE(s_SetTargetTexture, set_targetTexture, "(QuarnEngine.RenderTexture)");
QUARN_CAMERA_NATIVE(s_Render, Render, "()");
// The signature text does not show that a native is static: "()" stands here just as for
// get_nearClipPlane. The difference lies in the function type, which takes no camera, as with the
// three handles that follow.
QUARN_CAMERA_NATIVE(s_GetMain, get_main, "()");
QUARN_CAMERA_NATIVE(s_GetCurrent, get_current, "()");
QUARN_CAMERA_NATIVE(s_GetAllCamerasCount, GetAllCamerasCount, "()");
QUARN_CAMERA_NATIVE(s_GetAllCamerasImpl, GetAllCamerasImpl, "(QuarnEngine.Camera[])");
// The slash marks a nested type: MonoOrStereoscopicEye is declared inside Camera. The two Vector3
// references are the input position and the result, in that order.
QUARN_CAMERA_NATIVE(s_WorldToScreen, WorldToScreenPoint_Injected,
                    "(QuarnEngine.Vector3&,QuarnEngine.Camera/MonoOrStereoscopicEye,QuarnEngine.Vector3&)");
QUARN_CAMERA_NATIVE(s_WorldToViewport, WorldToViewportPoint_Injected,
                    "(QuarnEngine.Vector3&,QuarnEngine.Camera/MonoOrStereoscopicEye,QuarnEngine.Vector3&)");
QUARN_CAMERA_NATIVE(s_ViewportToWorld, ViewportToWorldPoint_Injected,
                    "(QuarnEngine.Vector3&,QuarnEngine.Camera/MonoOrStereoscopicEye,QuarnEngine.Vector3&)");
QUARN_CAMERA_NATIVE(s_ScreenToWorld, ScreenToWorldPoint_Injected,
                    "(QuarnEngine.Vector3&,QuarnEngine.Camera/MonoOrStereoscopicEye,QuarnEngine.Vector3&)");
// The one point conversion without an eye parameter, so its call has one argument fewer than its
// neighbours.
QUARN_CAMERA_NATIVE(s_ScreenToViewport, ScreenToViewportPoint_Injected, "(QuarnEngine.Vector3&,QuarnEngine.Vector3&)");
QUARN_CAMERA_NATIVE(s_ScreenPointToRay, ScreenPointToRay_Injected,
                    "(QuarnEngine.Vector2&,QuarnEngine.Camera/MonoOrStereoscopicEye,QuarnEngine.Ray&)");
QUARN_CAMERA_NATIVE(s_CopyFrom, CopyFrom, "(QuarnEngine.Camera)");
QUARN_CAMERA_NATIVE(s_AddCommandBuffer, AddCommandBufferImpl,
                    "(QuarnEngine.Rendering.CameraEvent,QuarnEngine.Rendering.CommandBuffer)");
QUARN_CAMERA_NATIVE(s_RemoveCommandBuffer, RemoveCommandBufferImpl,
                    "(QuarnEngine.Rendering.CameraEvent,QuarnEngine.Rendering.CommandBuffer)");

#undef QUARN_CAMERA_NATIVE

// Value types cross as the engine's records of the same layout (only declared here; the sizes below
// and the tests over the natives hold the layouts together).
template <class Native, class Script> Native* Raw(Script& value)
{
    // Reinterprets the address and converts nothing. Native comes first among the template
    // parameters so that callers name only that one and Script is deduced, as in
    // Raw<Rectf>(result). The pointer is valid only as long as the value, here a local or a
    // by-value parameter of the calling method.
    return reinterpret_cast<Native*>(&value);
}
template <class Native, class Script> const Native* Raw(const Script& value)
{
    return reinterpret_cast<const Native*>(&value);
}

// Counted in four-byte floats: 2, 3, 4, 4, 16 and 6. An added field or padding stops the build
// here. Swapping two fields keeps the size and still passes, so field order has to be kept by
// hand.
static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Rect) == 16 && sizeof(Color) == 16 &&
                  sizeof(Matrix4x4) == 64 && sizeof(Ray) == 24,
              "value types cross to the camera natives as plain floats");
} // namespace CameraNatives

using CameraNatives::Raw;

float Camera::get_nearClipPlane()
{
    return CameraNatives::s_GetNear.Get()(this);
}
void Camera::set_nearClipPlane(float value)
{
    CameraNatives::s_SetNear.Get()(this, value);
}
float Camera::get_farClipPlane()
{
    return CameraNatives::s_GetFar.Get()(this);
}
void Camera::set_farClipPlane(float value)
{
    CameraNatives::s_SetFar.Get()(this, value);
}
float Camera::get_fieldOfView()
{
    return CameraNatives::s_GetFov.Get()(this);
}
void Camera::set_fieldOfView(float value)
{
    CameraNatives::s_SetFov.Get()(this, value);
}
RenderingPath Camera::get_actualRenderingPath()
{
    // A plain cast without a range check: a number that has no enumerator comes through unchanged.
    return static_cast<RenderingPath>(CameraNatives::s_GetActualRenderingPath.Get()(this));
}
bool Camera::get_allowHDR()
{
    return CameraNatives::s_GetAllowHDR.Get()(this);
}
float Camera::get_orthographicSize()
{
    return CameraNatives::s_GetOrthoSize.Get()(this);
}
void Camera::set_orthographicSize(float value)
{
    CameraNatives::s_SetOrthoSize.Get()(this, value);
}
bool Camera::get_orthographic()
{
    return CameraNatives::s_GetOrtho.Get()(this);
}
void Camera::set_orthographic(bool value)
{
    CameraNatives::s_SetOrtho.Get()(this, value);
}
float Camera::get_depth()
{
    return CameraNatives::s_GetDepth.Get()(this);
}
void Camera::set_depth(float value)
{
    CameraNatives::s_SetDepth.Get()(this, value);
}
float Camera::get_aspect()
{
    return CameraNatives::s_GetAspect.Get()(this);
}
void Camera::set_aspect(float value)
{
    CameraNatives::s_SetAspect.Get()(this, value);
}
Vector3 Camera::get_velocity()
{
    // Value-initialised first, then filled in by the native through the pointer. The other struct
    // getters and the point conversions follow the same pattern.
    Vector3 result{};
    CameraNatives::s_GetVelocity.Get()(this, Raw<Vector3f>(result));
    return result;
}
int32_t Camera::get_cullingMask()
{
    return CameraNatives::s_GetCullingMask.Get()(this);
}
void Camera::set_cullingMask(int32_t value)
{
    CameraNatives::s_SetCullingMask.Get()(this, value);
}
int32_t Camera::get_eventMask()
{
    return CameraNatives::s_GetEventMask.Get()(this);
}
void Camera::set_useOcclusionCulling(bool value)
{
    CameraNatives::s_SetOcclusionCulling.Get()(this, value);
}
void Camera::set_backgroundColor(Color value)
{
    // The pointer leads to this method's own copy of the colour, so the caller's variable is out
    // of the native's reach.
    CameraNatives::s_SetBackground.Get()(this, Raw<ColorRGBAf>(value));
}
CameraClearFlags Camera::get_clearFlags()
{
    // Color and SolidColor are both 2, so a value read back cannot tell which of the two names was
    // used to set it.
    return static_cast<CameraClearFlags>(CameraNatives::s_GetClearFlags.Get()(this));
}
void Camera::set_clearFlags(CameraClearFlags value)
{
    CameraNatives::s_SetClearFlags.Get()(this, static_cast<int32_t>(value));
}
DepthTextureMode Camera::get_depthTextureMode()
{
    // The modes are bits, so the result may be a combination without a name of its own: Depth with
    // DepthNormals arrives as 3. The enum's fixed int32_t base makes that a valid value.
    return static_cast<DepthTextureMode>(CameraNatives::s_GetDepthTextureMode.Get()(this));
}
void Camera::set_depthTextureMode(DepthTextureMode value)
{
    CameraNatives::s_SetDepthTextureMode.Get()(this, static_cast<int32_t>(value));
}
Rect Camera::get_rect()
{
    Rect result{};
    CameraNatives::s_GetRect.Get()(this, Raw<Rectf>(result));
    return result;
}
void Camera::set_rect(Rect value)
{
    CameraNatives::s_SetRect.Get()(this, Raw<Rectf>(value));
}
Rect Camera::get_pixelRect()
{
    Rect result{};
    CameraNatives::s_GetPixelRect.Get()(this, Raw<Rectf>(result));
    return result;
}
int32_t Camera::get_pixelWidth()
{
    return CameraNatives::s_GetPixelWidth.Get()(this);
}
int32_t Camera::get_pixelHeight()
{
    return CameraNatives::s_GetPixelHeight.Get()(this);
}
int32_t Camera::get_targetDisplay()
{
    return CameraNatives::s_GetTargetDisplay.Get()(this);
}
Matrix4x4 Camera::get_cameraToWorldMatrix()
{
    Matrix4x4 result{};
    CameraNatives::s_GetCameraToWorld.Get()(this, Raw<Matrix4x4f>(result));
    return result;
}
Matrix4x4 Camera::get_worldToCameraMatrix()
{
    Matrix4x4 result{};
    CameraNatives::s_GetWorldToCamera.Get()(this, Raw<Matrix4x4f>(result));
    return result;
}
Matrix4x4 Camera::get_projectionMatrix()
{
    // The caller gets a copy. Changing it leaves the camera alone until it is handed back through
    // set_projectionMatrix.
    Matrix4x4 result{};
    CameraNatives::s_GetProjection.Get()(this, Raw<Matrix4x4f>(result));
    return result;
}
void Camera::set_projectionMatrix(Matrix4x4 value)
{
    CameraNatives::s_SetProjection.Get()(this, Raw<Matrix4x4f>(value));
}
void Camera::set_nonJitteredProjectionMatrix(Matrix4x4 value)
{
    CameraNatives::s_SetNonJitteredProjection.Get()(this, Raw<Matrix4x4f>(value));
}
void Camera::set_useJitteredProjectionMatrixForTransparentRendering(bool value)
{
    CameraNatives::s_SetJitteredTransparent.Get()(this, value);
}
ScriptRuntime::Ref<RenderTexture> Camera::get_targetTexture()
{
    // The native returns a general object pointer; FromObject turns it into a typed reference.
    return ScriptRuntime::Ref<RenderTexture>::FromObject(CameraNatives::s_GetTargetTexture.Get()(this));
}
void Camera::set_targetTexture(ScriptRuntime::Ref<RenderTexture> value)
{
    // No null test, because null is a legal value here and selects the screen.
    CameraNatives::s_SetTargetTexture.Get()(this, value.Get());
}
void Camera::Render()
{
    CameraNatives::s_Render.Get()(this);
}
void Camera::ResetProjectionMatrix()
{
    CameraNatives::s_ResetProjection.Get()(this);
}

ScriptRuntime::Ref<Camera> Camera::get_main()
{
    // The first pair of parentheses fetches the function, the second calls it, with no camera to
    // pass.
    return ScriptRuntime::Ref<Camera>::FromObject(CameraNatives::s_GetMain.Get()());
}
ScriptRuntime::Ref<Camera> Camera::get_current()
{
    return ScriptRuntime::Ref<Camera>::FromObject(CameraNatives::s_GetCurrent.Get()());
}
int32_t Camera::get_allCamerasCount()
{
    return CameraNatives::s_GetAllCamerasCount.Get()();
}
ScriptRuntime::Ref<System::Array<Camera>> Camera::get_allCameras()
{
    // The array is sized from this count and filled straight after, so nothing that creates,
    // enables or removes cameras may come between the two calls. Every call allocates a new array;
    // GetAllCameras fills one that the caller can reuse.
    const int32_t count = CameraNatives::s_GetAllCamerasCount.Get()();
    ScriptRuntime::Ref<System::Array<Camera>> cameras = System::Array<Camera>::New(count);
    CameraNatives::s_GetAllCamerasImpl.Get()(cameras->Object());
    return cameras;
}
int32_t Camera::GetAllCameras(ScriptRuntime::Ref<System::Array<Camera>> cameras)
{
    // Has to come before the length test, which reads through the reference.
    if (cameras.IsNull())
        ScriptRuntime::ThrowNullReference();
    // An array of exactly the right length is accepted: with 3 cameras, lengths 3 and 5 pass and
    // length 2 raises. The test runs before the fill, so a refused array is left untouched.
    if (CameraNatives::s_GetAllCamerasCount.Get()() > cameras->Length())
        ScriptRuntime::ThrowArgument("Passed in array to fill with cameras is too small to hold the number of "
                                     "cameras. Use Camera.allCamerasCount to get the needed size.",
                                     "cameras");
    // Callers should loop up to this number and not to the array's length, which may be larger.
    return CameraNatives::s_GetAllCamerasImpl.Get()(cameras->Object());
}

Vector3 Camera::WorldToScreenPoint(Vector3 position, MonoOrStereoscopicEye eye)
{
    Vector3 result{};
    // Input and result pointers have the same type, so swapping them would still compile. The
    // order is position, eye, result, and the three conversions below share it.
    CameraNatives::s_WorldToScreen.Get()(this, Raw<Vector3f>(position), static_cast<int32_t>(eye),
                                         Raw<Vector3f>(result));
    return result;
}
Vector3 Camera::WorldToViewportPoint(Vector3 position, MonoOrStereoscopicEye eye)
{
    Vector3 result{};
    CameraNatives::s_WorldToViewport.Get()(this, Raw<Vector3f>(position), static_cast<int32_t>(eye),
                                           Raw<Vector3f>(result));
    return result;
}
Vector3 Camera::ViewportToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye)
{
    Vector3 result{};
    CameraNatives::s_ViewportToWorld.Get()(this, Raw<Vector3f>(position), static_cast<int32_t>(eye),
                                           Raw<Vector3f>(result));
    return result;
}
Vector3 Camera::ScreenToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye)
{
    Vector3 result{};
    CameraNatives::s_ScreenToWorld.Get()(this, Raw<Vector3f>(position), static_cast<int32_t>(eye),
                                         Raw<Vector3f>(result));
    return result;
}
Vector3 Camera::WorldToScreenPoint(Vector3 position)
{
    // The eye has to be named: Mono is 2, while a zero value would mean the left eye.
    return WorldToScreenPoint(position, MonoOrStereoscopicEye::Mono);
}
Vector3 Camera::WorldToViewportPoint(Vector3 position)
{
    return WorldToViewportPoint(position, MonoOrStereoscopicEye::Mono);
}
Vector3 Camera::ViewportToWorldPoint(Vector3 position)
{
    return ViewportToWorldPoint(position, MonoOrStereoscopicEye::Mono);
}
Vector3 Camera::ScreenToWorldPoint(Vector3 position)
{
    return ScreenToWorldPoint(position, MonoOrStereoscopicEye::Mono);
}
Vector3 Camera::ScreenToViewportPoint(Vector3 position)
{
    Vector3 result{};
    CameraNatives::s_ScreenToViewport.Get()(this, Raw<Vector3f>(position), Raw<Vector3f>(result));
    return result;
}
Ray Camera::ScreenPointToRay(Vector2 position, MonoOrStereoscopicEye eye)
{
    Ray result{};
    // The engine writes all six floats straight into the ray. No Ray constructor runs on them, so
    // origin and direction stay exactly as written.
    CameraNatives::s_ScreenPointToRay.Get()(this, Raw<Vector2f>(position), static_cast<int32_t>(eye),
                                            Raw<CameraRay>(result));
    return result;
}
Ray Camera::ScreenPointToRay(Vector3 position, MonoOrStereoscopicEye eye)
{
    // Building a Vector2 selects the overload above; passing position itself would call this
    // method again without end. A position of (640, 360, 10) goes on as (640, 360).
    return ScreenPointToRay(Vector2{position.x, position.y}, eye);
}
Ray Camera::ScreenPointToRay(Vector3 position)
{
    // Position is still a Vector3 here, so the call passes through the overload that drops z
    // before it reaches the native.
    return ScreenPointToRay(position, MonoOrStereoscopicEye::Mono);
}

void Camera::CopyFrom(ScriptRuntime::Ref<Camera> other)
{
    // This camera is the destination and goes first; other is the source.
    CameraNatives::s_CopyFrom.Get()(this, other.GetObject());
}

void Camera::AddCommandBuffer(Rendering::CameraEvent evt, ScriptRuntime::Ref<Rendering::CommandBuffer> buffer)
{
    // The buffer is passed on unchecked, so the exception for a null one comes from the native
    // side.
    CameraNatives::s_AddCommandBuffer.Get()(this, static_cast<int32_t>(evt), buffer.GetObject());
}

void Camera::RemoveCommandBuffer(Rendering::CameraEvent evt, ScriptRuntime::Ref<Rendering::CommandBuffer> buffer)
{
    // The event must match the one used when adding: a buffer added at two events takes two calls
    // to remove.
    CameraNatives::s_RemoveCommandBuffer.Get()(this, static_cast<int32_t>(evt), buffer.GetObject());
}

void Camera::FireOnPreCull(ScriptRuntime::Ref<Camera> cam)
{
    // Copying the field into a local means that the callback tested is the one invoked, even if it
    // clears or replaces onPreCull while it runs. With no callback set, nothing happens. An
    // exception from the callback is not caught here and reaches the caller.
    if (ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<Camera>>> callback = onPreCull)
        callback->Invoke(cam);
}
void Camera::FireOnPreRender(ScriptRuntime::Ref<Camera> cam)
{
    // Each event has a single field, so a plain assignment to onPreRender replaces the callback
    // that was there.
    if (ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<Camera>>> callback = onPreRender)
        callback->Invoke(cam);
}
void Camera::FireOnPostRender(ScriptRuntime::Ref<Camera> cam)
{
    // Same single read as in the other two, but of a separate field: setting onPostRender leaves
    // the earlier events as they are.
    if (ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<Camera>>> callback = onPostRender)
        callback->Invoke(cam);
}
} // namespace QuarnEngine
