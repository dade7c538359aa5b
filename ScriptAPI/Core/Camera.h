#pragma once
// QuarnEngine.Camera: the script face of the engine camera component. Its projection and viewport,
// point conversions between world, screen and viewport space, rays from the screen, and the main, the
// current and all cameras; the target texture, the render on demand and the three static camera
// events the engine raises around rendering. Command buffers do not exist, so neither do their members.
// Main thread (the engine's cameras are).
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Rendering/CommandBuffer.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace QuarnEngine
{
class Camera;
}

// A camera callback's parameter is a camera reference (the runtime has no named delegate types: the
// callback is an Action of one camera).
template <> struct ScriptRuntime::ClassTraits<ScriptRuntime::Ref<QuarnEngine::Camera>>
{
    static ScriptRuntime::Class* Get();
};

namespace QuarnEngine
{
// What a camera clears before it renders.
enum class CameraClearFlags : int32_t
{
    Skybox = 1,
    Color = 2,
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
};

// How a camera renders; UsePlayerSettings is a camera's stored choice to follow the graphics settings.
enum class RenderingPath : int32_t
{
    UsePlayerSettings = -1,
    VertexLit = 0,
    Forward = 1,
    DeferredLighting = 2,
    DeferredShading = 3,
};

// Which depth textures a camera makes (bits).
enum class DepthTextureMode : int32_t
{
    None = 0,
    Depth = 1,
    DepthNormals = 2,
    MotionVectors = 4,
};

class Camera : public Behaviour
{
    SCRIPT_CLASS(Camera, Behaviour)

public:
    enum class MonoOrStereoscopicEye : int32_t
    {
        Left = 0,
        Right = 1,
        Mono = 2,
    };

    float get_nearClipPlane();
    void set_nearClipPlane(float value);
    float get_farClipPlane();
    void set_farClipPlane(float value);
    // Degrees, vertical; the engine clamps to [0.00001, 179].
    float get_fieldOfView();
    void set_fieldOfView(float value);
    // The path the camera really renders with (forward: the only path the engine has).
    RenderingPath get_actualRenderingPath();
    bool get_allowHDR();
    float get_orthographicSize();
    void set_orthographicSize(float value);
    bool get_orthographic();
    void set_orthographic(bool value);
    float get_depth();
    void set_depth(float value);
    float get_aspect();
    void set_aspect(float value);
    Vector3 get_velocity();
    int32_t get_cullingMask();
    void set_cullingMask(int32_t value);
    int32_t get_eventMask();
    void set_useOcclusionCulling(bool value);
    void set_backgroundColor(Color value);
    CameraClearFlags get_clearFlags();
    void set_clearFlags(CameraClearFlags value);
    DepthTextureMode get_depthTextureMode();
    void set_depthTextureMode(DepthTextureMode value);
    // The normalized viewport.
    Rect get_rect();
    void set_rect(Rect value);
    Rect get_pixelRect();
    int32_t get_pixelWidth();
    int32_t get_pixelHeight();
    // Always 0: one display.
    int32_t get_targetDisplay();
    Matrix4x4 get_cameraToWorldMatrix();
    Matrix4x4 get_worldToCameraMatrix();
    Matrix4x4 get_projectionMatrix();
    void set_projectionMatrix(Matrix4x4 value);
    void ResetProjectionMatrix();
    void set_nonJitteredProjectionMatrix(Matrix4x4 value);
    // Off: transparent geometry draws with the non-jittered projection.
    void set_useJitteredProjectionMatrixForTransparentRendering(bool value);
    // Null: the screen. A camera with a target renders before every camera on the screen.
    ScriptRuntime::Ref<RenderTexture> get_targetTexture();
    void set_targetTexture(ScriptRuntime::Ref<RenderTexture> value);
    // Renders the camera now (also a disabled one); refused with a warning while it renders.
    void Render();

    // Searched anew on every call: the first enabled camera on a game object tagged "MainCamera".
    static ScriptRuntime::Ref<Camera> get_main();
    static ScriptRuntime::Ref<Camera> get_current();
    static int32_t get_allCamerasCount();
    static ScriptRuntime::Ref<System::Array<Camera>> get_allCameras();
    // Writes the cameras from index 0 and returns their number; later elements keep their contents.
    // A null array raises NullReferenceException, one shorter than the camera count ArgumentException.
    static int32_t GetAllCameras(ScriptRuntime::Ref<System::Array<Camera>> cameras);

    Vector3 WorldToScreenPoint(Vector3 position, MonoOrStereoscopicEye eye);
    Vector3 WorldToViewportPoint(Vector3 position, MonoOrStereoscopicEye eye);
    Vector3 ViewportToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye);
    Vector3 ScreenToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye);
    Vector3 WorldToScreenPoint(Vector3 position);
    Vector3 WorldToViewportPoint(Vector3 position);
    Vector3 ViewportToWorldPoint(Vector3 position);
    Vector3 ScreenToWorldPoint(Vector3 position);
    Vector3 ScreenToViewportPoint(Vector3 position);
    Ray ScreenPointToRay(Vector2 position, MonoOrStereoscopicEye eye);
    // z is dropped.
    Ray ScreenPointToRay(Vector3 position, MonoOrStereoscopicEye eye);
    Ray ScreenPointToRay(Vector3 position);

    // A null or destroyed source is logged by the engine; nothing is raised.
    void CopyFrom(ScriptRuntime::Ref<Camera> other);
    // The buffer runs at the event of every render of the camera; a null buffer raises
    // ArgumentNullException. Remove takes out every entry of the buffer at the event.
    void AddCommandBuffer(Rendering::CameraEvent evt, ScriptRuntime::Ref<Rendering::CommandBuffer> buffer);
    void RemoveCommandBuffer(Rendering::CameraEvent evt, ScriptRuntime::Ref<Rendering::CommandBuffer> buffer);

    // Called by the engine at those moments of each camera's rendering; each reads its field once.
    static void FireOnPreCull(ScriptRuntime::Ref<Camera> cam);
    static void FireOnPreRender(ScriptRuntime::Ref<Camera> cam);
    static void FireOnPostRender(ScriptRuntime::Ref<Camera> cam);

    static inline ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<Camera>>> onPreCull;
    static inline ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<Camera>>> onPreRender;
    static inline ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<Camera>>> onPostRender;
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::RenderingPath)
SCRIPT_ENUM(QuarnEngine::CameraClearFlags)
SCRIPT_ENUM(QuarnEngine::DepthTextureMode)
SCRIPT_ENUM(QuarnEngine::Camera::MonoOrStereoscopicEye)
