#pragma once
// Camera (class ID 20): the component through which the world is seen. It holds the view (its game
// object's transform), how it projects (perspective, orthographic, physical sensor and lens, or an
// explicit matrix), which part of the target it fills and in which order it renders among cameras.
// The camera computes its matrices, pixel rect and point conversions against its target texture or,
// without one, the screen size given by SetCameraScreenSizeSource; it culls the renderer scene into
// cull results (CameraCulling.cpp) and renders them (CameraRender.cpp): script messages, shader
// constants, the clear and the hand-off to the render loop.
// Threads: main thread.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/Serialize/Transfer/LayerMaskTransfer.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/CommandBuffers/RenderingEvents.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>

class Camera;
class CullResults;
class Material;
class RenderLoop;
class RenderingCommandBuffer;
class Shader;
class PersistentShadowMaps;
class SharedRendererScene;
struct ShaderPassContext;
struct SceneCullingParameters;
class RenderTexture;
class Texture;

// Rendering paths as stored and reported (-1 in a camera's stored choice: the graphics settings').
enum CameraRenderingPath : int32_t
{
    kRenderingPathVertexLit = 0,
    kRenderingPathForward = 1,
    kRenderingPathDeferredLighting = 2,
    kRenderingPathDeferredShading = 3,
};

enum CameraClearFlags : uint32_t
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepthOnly = 3,
    kCameraClearNothing = 4,
};

// How a camera's opaque objects are ordered: by distance (front to back) unless the device removes
// hidden surfaces itself, always by distance, or never (their lightmap and material grouping alone).
enum class OpaqueSortMode : int32_t
{
    Default = 0,
    FrontToBack = 1,
    NoDistanceSort = 2,
};

enum CameraProjectionMode : int32_t
{
    kCameraProjectionExplicit = 0,
    kCameraProjectionImplicit = 1,
    kCameraProjectionPhysical = 2,
};

enum CameraGateFit : int32_t
{
    kGateFitNone = 0,
    kGateFitVertical = 1,
    kGateFitHorizontal = 2,
    kGateFitFill = 3,
    kGateFitOverscan = 4,
};

// Depth texture mode bits.
constexpr uint32_t kCameraDepthTexture = 1;
constexpr uint32_t kCameraDepthNormalsTexture = 2;
constexpr uint32_t kCameraMotionVectors = 4;

// Eye arguments of the conversions: the script API passes kCameraEyeMono.
enum CameraEye : int32_t
{
    kCameraEyeLeft = 0,
    kCameraEyeRight = 1,
    kCameraEyeMono = 2,
};

// The culling mask of cameras, lights and projectors, stored as a "BitField".
using CameraLayerMask = LayerMaskField;

// The stored reference to the render texture drawn into instead of the screen.
struct CameraTargetTextureReference
{
    int32_t m_InstanceID = 0;
};

// What one cull of a camera asks for (CameraCullFlags bits in flags).
struct CameraCullRequest
{
    Camera* camera = nullptr;
    const Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    uint32_t flags = 0;
    uint64_t occlusionOption = 0;
    uint64_t occlusionJobOption = 0;
};

namespace CameraCullFlags
{
constexpr uint32_t kForce = 1u << 0; // cull even when the game object is inactive or the camera disabled
constexpr uint32_t kOcclusion = 1u << 1;
constexpr uint32_t kLights = 1u << 2;
constexpr uint32_t kReflectionProbes = 1u << 3;
constexpr uint32_t kStereo = 1u << 4;
} // namespace CameraCullFlags

// Bits of the flags passed through a camera render.
namespace CameraRenderFlags
{
constexpr uint32_t kPostStepsWhenDisabled = 0x1; // custom renders: flares, effects, GUI, event 20
constexpr uint32_t kSinglePassStereo = 0x2;
constexpr uint32_t kSetViewport = 0x4;
constexpr uint32_t kNoDeviceStateSave = 0x10;
constexpr uint32_t kNoScriptMessages = 0x40; // also no GUI layer (replacement-shader renders)
constexpr uint32_t kStereoInstancing = 0x100;
constexpr uint32_t kStereoMultiview = 0x200;
} // namespace CameraRenderFlags

// The points of a camera render at which its command buffers run.
enum CameraEvent : int32_t
{
    kCameraEventBeforeDepthTexture = 0,
    kCameraEventAfterDepthTexture,
    kCameraEventBeforeDepthNormalsTexture,
    kCameraEventAfterDepthNormalsTexture,
    kCameraEventBeforeGBuffer,
    kCameraEventAfterGBuffer,
    kCameraEventBeforeLighting,
    kCameraEventAfterLighting,
    kCameraEventBeforeFinalPass,
    kCameraEventAfterFinalPass,
    kCameraEventBeforeForwardOpaque,
    kCameraEventAfterForwardOpaque,
    kCameraEventBeforeImageEffectsOpaque,
    kCameraEventAfterImageEffectsOpaque,
    kCameraEventBeforeSkybox,
    kCameraEventAfterSkybox,
    kCameraEventBeforeForwardAlpha,
    kCameraEventAfterForwardAlpha,
    kCameraEventBeforeImageEffects,
    kCameraEventAfterImageEffects,
    kCameraEventAfterEverything,
    kCameraEventBeforeReflections,
    kCameraEventAfterReflections,
    kCameraEventBeforeHaloAndLensFlares,
    kCameraEventAfterHaloAndLensFlares,
    kCameraEventCount // 25
};
// "BeforeDepthTexture" ...; null out of range.
const char* GetCameraEventName(int32_t event);

// Keyword bits of the shader pass context the camera switches.
constexpr int32_t kCameraKeywordSoftParticles = 22;   // "SOFTPARTICLES_ON"
constexpr int32_t kCameraKeywordHDR = 23;             // "QUARN_HDR_ON"
constexpr int32_t kCameraKeywordSinglePassStereo = 27; // "QUARN_SINGLE_PASS_STEREO"
constexpr int32_t kCameraKeywordStereoInstancing = 29; // "STEREO_INSTANCING_ON"
constexpr int32_t kCameraKeywordStereoMultiview = 30;  // "STEREO_MULTIVIEW_ON"
constexpr int32_t kCameraKeywordStereoCubemap = 31;    // "STEREO_CUBEMAP_RENDER_ON"
// The pass-context keyword of a single-pass stereo mode (StereoRenderMode); -1 for none.
int32_t SinglePassStereoKeyword(int32_t mode);

// What the render set-up loads into the device: world-to-camera, projection, the camera position
// (translation of camera-to-world) and the stereo separation.
struct CameraRenderMatrices
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Vector3f position;
    float stereoSeparation = 0.0f;
};

// Run around a camera's image effects by the camera loops' callers; null runs nothing.
using CameraImageEffectsCallback = void (*)(Camera& camera);

// The render loop the perform-render function hands a camera's cull results to, and the loop's
// per-camera and per-render records. Until a render-loop driver installs its functions every
// member is null, and a camera render clears its target and draws nothing.
struct RenderLoopFunctions
{
    RenderLoop* (*createRenderLoop)(Camera& camera) = nullptr;
    void (*deleteRenderLoop)(RenderLoop* loop) = nullptr;
    void (*createRenderLoopContext)(Camera& camera, SharedRendererScene& sharedData, RenderLoop& loop) = nullptr;
    void (*releaseRenderLoopContext)(RenderLoop& loop) = nullptr;
    void (*doRenderLoop)(RenderLoop& loop, int32_t renderingPath, CullResults& cullResults,
                         PersistentShadowMaps* shadowCache) = nullptr;
    // Once per scene render, while the camera prepares the scene: the light-probe proxy volumes'
    // update.
    void (*updateProbeVolumes)() = nullptr;
    // When a cull's renderer-scene snapshot is made: the copy of that render's proxy-volume records.
    void (*copyProbeVolumes)(SharedRendererScene& sharedData) = nullptr;
};
// Returns the previous functions. Main thread, while no camera renders.
RenderLoopFunctions SetRenderLoopFunctions(const RenderLoopFunctions& functions);
const RenderLoopFunctions& GetRenderLoopFunctions();

// Called with every camera that starts a render (preRender) and every custom render from script
// (customRender), in registration order.
struct CameraRenderCallbacks
{
    CallbackArray<Camera&> preRender;
    CallbackArray<Camera&> customRender;
};
CameraRenderCallbacks& GetCameraRenderCallbacks();

// The player's two render hooks a custom render runs first (camera type 4 excepted); null runs
// nothing.
struct PlayerRenderHooks
{
    void (*beforeCustomRender)() = nullptr;
    void (*afterBeforeCustomRender)() = nullptr;
};
PlayerRenderHooks& GetPlayerRenderHooks();

// What a camera flagged for the GI debug view calls after it rendered; the GI rendering area, above
// the cameras, installs it. Null draws nothing.
using CameraGIDebugViewHook = void (*)(Camera& camera);
void SetCameraGIDebugViewHook(CameraGIDebugViewHook hook);

struct CameraRay
{
    Vector3f origin;
    Vector3f direction;
};

// The screen size (pixels) a camera without a target fills; 0 x 0 until a screen source is set.
using CameraScreenSizeSource = Vector2f (*)();
// No dynamic resolution exists and no XR module registers on this host, so those branches are
// absent and every eye argument uses the one non-stereo view.
//
// Returns the previous source; null restores the 0 x 0 screen.
CameraScreenSizeSource SetCameraScreenSizeSource(CameraScreenSizeSource source);
Vector2f GetCameraScreenSize();

class Camera final : public Behaviour
{
    QUARN_DECLARE_OBJECT(Camera, Behaviour)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    Camera(MemLabelId label, ObjectCreationMode mode);

    // Create and delete the list of all cameras and the render manager.
    static void InitializeClass();
    static void CleanupClass();

    // --- overrides ---
    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- properties ---
    float GetNear() const { return m_State.nearClip; }
    void SetNear(float value);
    float GetFar() const { return m_State.farClip; }
    void SetFar(float value);
    float GetFieldOfView() const { return m_State.fieldOfView; }
    // Clamped to [1e-5, 179]; in physical mode the focal length follows.
    void SetFieldOfView(float degrees);
    float GetFocalLength() const { return m_State.focalLength; }
    // In physical mode the field of view follows.
    void SetFocalLength(float millimetres);
    Vector2f GetSensorSize() const { return m_State.sensorSize; }
    void SetSensorSize(const Vector2f& size);
    Vector2f GetLensShift() const { return m_State.lensShift; }
    void SetLensShift(const Vector2f& shift);
    int32_t GetGateFit() const { return m_State.gateFitMode; }
    void SetGateFit(int32_t mode);
    bool GetUsePhysicalProperties() const { return m_State.projectionMatrixMode == kCameraProjectionPhysical; }
    void SetUsePhysicalProperties(bool use);
    float GetOrthographicSize() const { return m_State.orthographicSize; }
    void SetOrthographicSize(float size);
    bool GetOrthographic() const { return m_State.orthographic; }
    void SetOrthographic(bool orthographic);
    float GetDepth() const { return m_State.depth; }
    // Re-sorts the camera among the render manager's cameras when it is registered.
    void SetDepth(float depth);
    float GetAspect() const { return m_State.aspect; }
    void SetAspect(float aspect);
    // Aspect = pixel width / height of the pixel rect (1 for a zero height); the aspect is implicit again.
    void ResetAspect();
    bool IsAspectImplicit() const { return m_State.implicitAspect; }
    uint32_t GetCullingMask() const { return m_State.cullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_State.cullingMask.m_Bits = mask; }
    // The scenes the camera sees: its override, else the default scenes' mask.
    uint64_t GetSceneCullingMask() const;
    uint32_t GetEventMask() const { return m_State.eventMask; }
    void SetEventMask(uint32_t mask) { m_State.eventMask = mask; }
    uint32_t GetClearFlags() const { return m_State.clearFlags; }
    void SetClearFlags(uint32_t flags) { m_State.clearFlags = flags; }
    ColorRGBAf GetBackgroundColor() const { return m_State.backgroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_State.backgroundColor = color; }
    uint32_t GetDepthTextureMode() const { return m_State.depthTextureMode; }
    // Motion vectors without depth add the depth bit, with a warning.
    void SetDepthTextureMode(uint32_t mode);
    bool GetUseOcclusionCulling() const { return m_State.occlusionCulling; }
    void SetUseOcclusionCulling(bool use) { m_State.occlusionCulling = use; }
    bool GetAllowHDR() const { return m_State.hdr; }
    void SetAllowHDR(bool allow)
    {
        m_State.hdr = allow;
        NoteStackInputsChanged();
    }
    bool GetAllowMSAA() const { return m_State.allowMSAA; }
    // A development aid: a flagged camera draws the GI debug view after it rendered. Not stored.
    bool GetDrawsGIDebugView() const { return m_DrawsGIDebugView; }
    void SetDrawsGIDebugView(bool draws) { m_DrawsGIDebugView = draws; }
    void SetAllowMSAA(bool allow)
    {
        m_State.allowMSAA = allow;
        NoteStackInputsChanged();
    }
    bool GetForceIntoRenderTexture() const { return m_State.forceIntoRT; }
    void SetForceIntoRenderTexture(bool force)
    {
        m_State.forceIntoRT = force;
        NoteStackInputsChanged();
    }
    bool GetAllowDynamicResolution() const { return m_State.allowDynamicResolution; }
    int32_t GetRenderingPath() const { return m_State.renderingPath; }
    void SetRenderingPath(int32_t path)
    {
        m_State.renderingPath = path;
        NoteStackInputsChanged();
    }
    OpaqueSortMode GetOpaqueSortMode() const { return m_State.opaqueSortMode; }
    void SetOpaqueSortMode(OpaqueSortMode mode) { m_State.opaqueSortMode = mode; }
    // The deferred paths clear the stencil their G-buffer marks once the lights are drawn.
    bool GetClearStencilAfterLightingPass() const { return m_State.clearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool clear) { m_State.clearStencilAfterLightingPass = clear; }
    // The path the camera really renders with: the stored choice, or the graphics settings' tier path
    // for -1; deferred paths need their capability, a perspective projection and no oblique near
    // plane, else forward.
    int32_t CalculateRenderingPath() const;
    int32_t GetTargetDisplay() const { return 0; } // one display on this platform
    int32_t GetTargetEye() const { return m_State.targetEye; }
    // 0 none, 1 left, 2 right, 3 both.
    void SetTargetEye(int32_t eye)
    {
        m_State.targetEye = eye;
        NoteStackInputsChanged();
    }
    // Renders in stereo: a registered XR module shows stereo, the camera targets an eye and it has
    // no target texture.
    bool GetStereoEnabled() const;
    int32_t GetCameraType() const { return m_State.cameraType; }
    void SetCameraType(int32_t type) { m_State.cameraType = type; }
    int32_t GetTargetTextureInstanceID() const { return m_State.targetTexture.m_InstanceID; }
    // The render texture the stored reference names; null when it names none or another kind of object.
    RenderTexture* GetTargetTexture() const;
    // The texture's colour and depth surfaces (made first) as the target buffers, or the device's
    // back-buffer surfaces for null (SetTargetBuffers).
    void SetTargetTexture(RenderTexture* texture);
    static constexpr int32_t kMaxTargetColorBuffers = 8;
    // The target texture (may be null) and explicit target buffers: colour surfaces with the render
    // texture each belongs to, and a depth surface. Nothing when nothing changes or the texture is
    // the target texture already. A camera rendering now into a target replaces only its stack's
    // target; otherwise the camera moves between the render manager's on- and off-screen lists.
    void SetTargetBuffers(RenderTexture* texture, int32_t colorCount, const RenderSurfaceHandle* colors,
                          RenderSurfaceHandle depth, RenderTexture* const* owners);
    int32_t GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceHandle GetTargetColorBuffer(int32_t index) const;
    RenderSurfaceHandle GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    RenderTexture* GetTargetBufferOwner(int32_t index) const;
    // Draws off screen: a target texture, or target buffers that belong to a render texture.
    bool HasOffScreenTarget() const;
    // Binds the current target texture's surfaces, else the target buffers (the back buffer's for
    // empty ones; the first owner becomes the current target texture), then the viewport: the
    // pixel rect on a back buffer, else GetRenderTargetRect, rounded.
    void SetRenderTargetAndViewport();
    // A target texture the camera's own scripts set as it began rendering (OnPreRender): the stack the
    // camera renders alone ends in it, as if it had been set before the frame grouped the cameras.
    void FollowTargetSetBeforeRender();
    // A camera drawing into an intermediate of its stack that should keep the image below it: the
    // camera's rect of the real target copied into the intermediate (through a single-sampled
    // temporary of the real target's format and a blit when the two differ in anti-aliasing or
    // format); with clear flags "nothing" the intermediate's depth and stencil are cleared.
    void CopyPreviousImageIntoIntermediate();
    // A render texture's surface is released: cameras drawing into it drop their target buffers
    // (warning for an enabled camera without a target texture that used it through explicit buffers).
    static void RenderTextureReleased(RenderSurfaceHandle surface, RenderTexture* texture);
    // Cameras whose target texture it is lose it (an error for an enabled camera).
    static void TargetTextureReleased(RenderTexture* texture);
    // The render textures' release hook: both notifications for the texture and its surfaces.
    static void NotifyRenderTextureReleased(RenderTexture* texture);
    float GetStereoSeparation() const { return m_State.stereoSeparation; }
    float GetStereoConvergence() const { return m_State.stereoConvergence; }
    Vector3f GetVelocity() const { return m_Velocity; }

    // The stored normalized viewport rect (no target texture exists to ask for an XR eye viewport).
    Rectf GetNormalizedViewportRect() const { return m_State.normalizedViewPortRect; }
    // Stores a changed rect; then the implicit aspect and, in physical mode, the field of view follow.
    void SetNormalizedViewportRect(const Rectf& rect);
    // The viewport in pixels within the screen (there is no dynamic scaling: scaled == unscaled).
    Rectf GetPixelRect() const;
    // The pixel rect rounded to whole pixels: x and y half up, width and height from the rounded edges.
    Rectf GetRoundedPixelRect() const;
    int32_t GetPixelWidth() const { return static_cast<int32_t>(GetRoundedPixelRect().width); }
    int32_t GetPixelHeight() const { return static_cast<int32_t>(GetRoundedPixelRect().height); }

    // --- matrices ---
    // While implicit: recomputed from the transform's world position and rotation (no scale), looking down -Z.
    Matrix4x4f GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    bool IsWorldToCameraImplicit() const { return m_State.implicitWorldToCamera; }
    // Rebuilt from the fields when dirty (implicit and physical modes); the explicit matrix otherwise.
    const Matrix4x4f& GetProjectionMatrix() const;
    // Explicit projection; the skybox uses it too unless it has an oblique near plane (m20 or m21).
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    int32_t GetProjectionMatrixMode() const { return m_State.projectionMatrixMode; }
    Matrix4x4f GetWorldToClipMatrix() const;
    // The skybox projection with its depth range from `nearDistance` to the camera's far plane.
    Matrix4x4f GetSkyboxProjectionMatrix(float nearDistance) const;
    // The near and far planes of the projection in use.
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    // Width and height of the view volume at distance d from the camera.
    Vector2f GetFrustumSizeAtDistance(float distance) const;
    // The lens-shift offset in view units at distance 1 ((0, 0) outside physical mode).
    Vector2f GetLensShiftOffset() const;
    // Whether the camera can render at all: a non-empty rect overlapping [0, 1], far > near, a
    // positive orthographic size or field of view and near plane.
    bool IsValidToRender() const;

    // --- conversions (screen points in pixels of the rounded pixel rect; z is the distance in
    // front of the camera plane) ---
    Vector3f WorldToScreenPoint(const Vector3f& point, CameraEye eye = kCameraEyeMono) const;
    Vector3f WorldToViewportPoint(const Vector3f& point, CameraEye eye = kCameraEyeMono) const;
    // (0, 0, 0) with a logged error when the point cannot be unprojected.
    Vector3f ScreenToWorldPoint(const Vector3f& point, CameraEye eye = kCameraEyeMono) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point, CameraEye eye = kCameraEyeMono) const;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToScreenPoint(const Vector3f& point) const;
    // From the near plane through the screen point; on failure the camera position looking along +Z.
    CameraRay ScreenPointToRay(const Vector2f& point, CameraEye eye = kCameraEyeMono) const;
    CameraRay ViewportPointToRay(const Vector2f& point, CameraEye eye = kCameraEyeMono) const;

    // Render-loop conversions. A viewport point (x, y in [0, 1], z the distance) to camera space
    // through the inverse projection ((0, 0) in x and y when it cannot be inverted); z stays.
    Vector3f ViewportToCameraPoint(const Vector3f& point, CameraEye eye = kCameraEyeMono) const;
    // The corners of a normalized rect at `distance` in camera space, in the order bottom-left,
    // top-left, top-right, bottom-right ((0, 0, 0) for a corner that cannot be unprojected).
    void GetFrustumCorners(const Rectf& viewport, float distance, CameraEye eye, Vector3f (&corners)[4]) const;

    // The matrices and their modes, saved around a render that replaces them.
    struct MatrixState
    {
        Matrix4x4f worldToCamera;
        Matrix4x4f projection;
        Matrix4x4f skyboxProjection;
        bool implicitWorldToCamera;
        int32_t projectionMatrixMode;
        bool implicitSkyboxProjection;
    };
    MatrixState SaveMatrixState() const;
    // Writes the saved matrices back and marks both projections dirty.
    void RestoreMatrixState(const MatrixState& state);

    // --- culling ---
    // CustomCull with the caller's flags plus lights and reflection probes (and occlusion when the
    // camera asks for it), sending "OnPreCull".
    void Cull(CullResults& results, uint32_t flags = 0);
    // The cull of a custom render: forced (a disabled camera culls too), lights and probes, and the
    // replacement shader and tag when one is given.
    void CullWithReplacement(const Shader* replacementShader, int32_t replacementTagID, CullResults& results);
    // Fills the results for one request. A cull of a camera already culling (from a callback of its
    // own cull) is refused with an error and leaves the results empty.
    void CustomCull(const CameraCullRequest& request, CullResults& results, bool sendPreCull = true);
    // Planes of the culling matrix, masks, layer distances, position and LOD inputs.
    void GetCullingParameters(SceneCullingParameters& out) const;
    bool IsCulling() const { return m_IsCulling; }
    const float* GetLayerCullDistances() const { return m_State.layerCullDistances; }
    void SetLayerCullDistances(const float (&distances)[32]);
    bool GetLayerCullSpherical() const { return m_State.layerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_State.layerCullSpherical = spherical; }

    // --- rendering (CameraRender.cpp) ---
    // Hands the cull results to the camera's render loop; one object per kind, made on first use.
    class PerformRenderFunction
    {
    public:
        virtual ~PerformRenderFunction() = default;
        virtual void operator()(Camera* camera, int32_t renderingPath, CullResults* results) const = 0;
    };
    class DefaultPerformRenderFunction final : public PerformRenderFunction
    {
    public:
        static const DefaultPerformRenderFunction& Instance();
        // Through the installed render loop; without one the camera's target is cleared only.
        void operator()(Camera* camera, int32_t renderingPath, CullResults* results) const override;
    };

    // One full render from results already culled (the render manager's loops call it).
    void Render(CullResults& results, ShaderPassContext* passContext, const CameraRenderMatrices* savedMatrices,
                uint32_t flags, const PerformRenderFunction& performRender,
                CameraImageEffectsCallback beforeImageEffects = nullptr,
                CameraImageEffectsCallback afterImageEffects = nullptr);
    // The drawing part of Render.
    void DoRender(CullResults& results, uint32_t flags, const PerformRenderFunction& performRender);
    // Renders the faces of faceMask (bit i: face i) into a readable cubemap or a cube render texture,
    // each with a square 90-degree view along the face's axis from the camera's position, through a
    // temporary texture of the face size times resolutionScale; eye 0 or 1 renders one eye's cube
    // ("STEREO_CUBEMAP_RENDER_ON"), 2 none. False (logged) for any other target; the camera's
    // projection, view and target are as before afterwards.
    bool RenderToCubemap(Texture* target, int32_t faceMask, float resolutionScale = 1.0f, int32_t eye = 2);
    // Both eyes of the registered XR module in one render into its eye texture (one texture for both
    // eyes), in the module's single-pass mode: one cull with the camera's own view, the eyes'
    // matrices and pixel viewports on the device, one Render whose every draw the device makes for
    // each eye. False, rendering nothing, without a module showing stereo in a single-pass mode with
    // both eyes' matrices and a texture.
    bool RenderStereoSinglePass();
    // The eyes a single-pass render draws: the mode, each eye's world-to-eye view, projection and
    // pixel viewport.
    struct StereoEyes
    {
        int32_t mode = 0;
        Matrix4x4f views[2];
        Matrix4x4f projections[2];
        RectInt viewports[2];
    };
    // The device's single-pass mode with its keyword, and each eye's matrices and viewport; the end
    // leaves the mode and clears the keyword.
    void StereoBegin(ShaderPassContext* passContext, const StereoEyes& eyes);
    void StereoEnd(ShaderPassContext* passContext, int32_t mode);
    // A render on demand (the script's "Render()": flags 4, no replacement shader, tag 0).
    void CustomRender(uint32_t flags, const Shader* replacementShader, int32_t replacementTagID,
                      const PerformRenderFunction& performRender);
    // Loads the matrices into the device and sets the camera's shader constants and keywords.
    void SetupRender(ShaderPassContext* passContext, const CameraRenderMatrices& matrices, uint32_t flags);
    // The camera's current matrices as SetupRender takes them.
    CameraRenderMatrices GetRenderMatrices() const;
    // The built-in camera constants of the device (after the matrices are loaded).
    void SetCameraShaderProps(ShaderPassContext* passContext, const CameraRenderMatrices& matrices);
    // The clear the clear flags ask for, limited to the render target rect; colorOnly keeps only the
    // colour bit of the mask.
    void Clear(bool colorOnly = false);
    // With skybox clear flags and a skybox material: event 14, the sky (Skybox.h), event 15.
    void RenderSkybox();
    // The active scene's skybox material (no camera carries a skybox of its own here); null when
    // there is none.
    Material* GetSkyboxMaterial() const;
    // The velocity measured since the last render (by the time manager's delta time).
    void UpdateVelocity();

    // The buffer runs at the event with all mask bits, on the graphics queue; RemoveCommandBuffer
    // removes every entry of it. Each entry holds one reference of the buffer.
    void AddCommandBuffer(int32_t event, RenderingCommandBuffer* buffer);
    void RemoveCommandBuffer(int32_t event, RenderingCommandBuffer* buffer);
    void RemoveAllCommandBuffers();
    bool HasAnyCommandBuffers() const;
    // Some attached buffer reads the camera's target as a texture.
    bool UsesCommandBufferCameraTarget() const;
    bool HasCommandBufferNamingBuiltinTarget() const { return UsesCommandBufferCameraTarget(); }
    const RenderingEvents& GetRenderingEvents() const { return m_RenderingEvents; }
    size_t GetCommandBufferCount(int32_t event) const;
    // Runs the event's buffers against the shared pass context and the render loop's command-buffer
    // queue (a queue of the call's own outside a loop); nothing for an empty list.
    void ExecuteCommandBuffers(int32_t event);

    bool IsRendering() const { return m_IsRendering; }
    bool IsCustomRendering() const { return m_IsCustomRendering; }
    // The texture the camera draws into now (null: the back buffer).
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    // Kind 2: the current target; 3 and 4: the depth and depth-normals textures of this render (a
    // deferred path's depth-normals from the current camera stack); other kinds from the stack.
    RenderTexture* GetRenderTexture(int32_t kind) const;
    // The pixel size the camera's rects are measured against: the current target texture, else the
    // target texture, else the first target buffer's owner, else the screen.
    Vector2f GetRenderTargetSize() const;
    // The rect drawn within the current target: the whole texture of an intermediate (a current
    // target that is neither the target texture nor the first target buffer's owner), else the
    // pixel rect.
    Rectf GetRenderTargetRect() const;
    // The projection without jitter: the one set with SetNonJitteredProjectionMatrix, else the
    // projection.
    Matrix4x4f GetNonJitteredProjectionMatrix() const;
    void SetNonJitteredProjectionMatrix(const Matrix4x4f& matrix);
    bool HasNonJitteredProjectionMatrix() const { return m_HasNonJitteredProjection; }
    void ResetNonJitteredProjectionMatrix() { m_HasNonJitteredProjection = false; }
    // Transparent geometry draws with the jittered projection unless an effect that jitters it
    // (temporal anti-aliasing) turns this off, so blended surfaces do not shimmer.
    bool GetUseJitteredProjectionForTransparent() const { return m_UseJitteredProjectionForTransparent; }
    void SetUseJitteredProjectionForTransparent(bool use) { m_UseJitteredProjectionForTransparent = use; }
    RenderLoop* GetRenderLoop() const { return m_RenderLoop; }
    // The camera's image effects (ImageFilters.h).
    ImageFilters& GetImageFilters() { return m_ImageFilters; }
    const ImageFilters& GetImageFilters() const { return m_ImageFilters; }
    bool HasImageFilters() const { return m_ImageFilters.HasImageFilters(); }
    bool HasCommandBufferImageFilters() const { return m_ImageFilters.GetUsesCommandBufferCount() > 0; }
    // The depth and depth-normals textures the depth-texture mode asks for, rendered before the main
    // pass (CameraDepthTextures.cpp) and published as "_CameraDepthTexture" and
    // "_CameraDepthNormalsTexture" (with their "_LastCamera..." copies); given back at the render's end.
    void UpdateDepthTextures(CullResults& results, uint32_t flags);
    // The omni-directional stereo world-position texture ("_CameraODSWorldTexture") drawn with the
    // shader "Hidden/Internal-ODSWorldTexture" (error "Unable to find ODSWorldTexture shader" and the
    // shader "Diffuse" without it); nothing when neither exists.
    void UpdateODSWorldTexture(CullResults& results);
    void ReleaseDepthTextures();
    // What one depth-type texture is made as (CameraDepthTextures.cpp).
    struct DepthTypeKind;
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    RenderTexture* GetODSWorldTexture() const { return m_ODSWorldTexture; }

    // Motion vectors: the current view-projection becomes the previous one.
    void UpdatePreviousViewProjectionMatrix();
    const Matrix4x4f& GetPreviousViewProjectionMatrix() const { return m_PreviousViewProjection; }
    const Matrix4x4f& GetCurrentViewProjectionMatrix() const { return m_CurrentViewProjection; }
    void SetCurrentViewProjectionMatrix(const Matrix4x4f& matrix) { m_CurrentViewProjection = matrix; }

    // The other camera's transform, layer and whole copiable state; null logs an error.
    void CopyFrom(const Camera* other);

    // Every camera that exists, in creation order until one is destroyed (its slot takes the last).
    static const dynamic_array<Camera*>* GetAllCamerasList();

    // Counts the changes of what groups cameras into stacks (CameraStack.h): any camera's target,
    // viewport, eye, rendering flags and path, projection, image effects and command buffers, and
    // the render manager's lists. Stacks kept between frames are rebuilt when it moved.
    static uint32_t GetStackInputsRevision() { return s_StackInputsRevision; }
    static void NoteStackInputsChanged() { ++s_StackInputsRevision; }

protected:
    ~Camera() override;
    void PreDestroyCleanup() override;

private:
    // Everything CopyFrom copies: the serialized fields, the matrices with their flags and the rest.
    struct CopiableState
    {
        uint32_t clearFlags = kCameraClearSkybox;
        ColorRGBAf backgroundColor{49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f};
        int32_t projectionMatrixMode = kCameraProjectionImplicit;
        int32_t gateFitMode = kGateFitHorizontal;
        Vector2f sensorSize{36.0f, 24.0f};
        Vector2f lensShift{0.0f, 0.0f};
        float focalLength = 50.0f;
        Rectf normalizedViewPortRect{0.0f, 0.0f, 1.0f, 1.0f};
        float nearClip = 0.3f;
        float farClip = 1000.0f;
        float fieldOfView = 60.0f;
        bool orthographic = false;
        float orthographicSize = 5.0f;
        float depth = 0.0f;
        CameraLayerMask cullingMask;
        int32_t renderingPath = -1;
        CameraTargetTextureReference targetTexture;
        int32_t targetDisplay = 0;
        int32_t targetEye = 3;
        bool hdr = true;
        bool allowMSAA = true;
        bool allowDynamicResolution = false;
        bool forceIntoRT = false;
        bool occlusionCulling = true;
        float stereoConvergence = 10.0f;
        float stereoSeparation = 0.022f;

        Matrix4x4f worldToCamera;
        bool implicitWorldToCamera = true;
        Matrix4x4f projection;
        bool projectionDirty = true;
        Matrix4x4f skyboxProjection;
        bool implicitSkyboxProjection = true;
        bool skyboxProjectionDirty = true;
        uint32_t eventMask = 0xFFFFFFFFu;
        float layerCullDistances[32] = {};
        bool layerCullSpherical = false;
        float aspect = 1.0f;
        bool implicitAspect = true;
        uint32_t depthTextureMode = 0;
        int32_t cameraType = 1;
        uint64_t sceneCullingMaskOverride = 0;
        OpaqueSortMode opaqueSortMode = OpaqueSortMode::Default;
        bool clearStencilAfterLightingPass = false;
    };

    void SetDirty();
    void JoinAllCameras();
    void LeaveAllCameras();
    void UpdatePhysicalDerivedValues();
    void SetFieldOfViewFromFocalLength();
    void BuildImplicitProjection(Matrix4x4f& out) const;
    // Unprojects a screen point to the world point at distance z in front of the camera plane.
    bool UnprojectScreenPoint(const Vector3f& point, const Rectf& pixelRect, Vector3f& out) const;
    Vector3f GetForward() const;
    Vector3f GetPosition() const;

    static inline uint32_t s_StackInputsRevision = 0;
    mutable CopiableState m_State;
    // Physical-camera values derived from sensor, lens and aspect.
    float m_PhysicalFieldOfView = 60.0f;
    Vector2f m_PhysicalLensShift{0.0f, 0.0f};
    // Position at the last render (or registration), for the velocity.
    Vector3f m_LastPosition{0.0f, 0.0f, 0.0f};
    Vector3f m_Velocity{0.0f, 0.0f, 0.0f};
    bool m_InAllCameras = false;
    bool m_IsCulling = false;
    bool m_IsRendering = false;
    bool m_IsCustomRendering = false;
    bool m_DrawsGIDebugView = false;
    bool m_IsStereoRendering = false;
    bool m_HasNonJitteredProjection = false;
    Matrix4x4f m_NonJitteredProjection;
    bool m_UseJitteredProjectionForTransparent = true;
    // A result kept with the input it was computed from, answered again while a new input is the same
    // bit for bit (then exactly what a new computation would give).
    template <class Source, class Result> struct KeptResult
    {
        template <class Compute> const Result& Get(const Source& from, Compute compute)
        {
            if (!kept || std::memcmp(&from, &source, sizeof(Source)) != 0)
            {
                result = compute(from);
                source = from;
                kept = true;
            }
            return result;
        }
        Source source;
        Result result;
        bool kept = false;
    };
    // The target size and normalized rect of the pixel rect, asked for several times per camera render.
    struct PixelRectSource
    {
        Vector2f screen;
        Rectf normalized;
    };
    static Rectf ComputePixelRect(const PixelRectSource& source);
    static Matrix4x4f FullInverse(const Matrix4x4f& matrix);
    mutable KeptResult<PixelRectSource, Rectf> m_PixelRect;
    // The camera-to-world of the world-to-camera it inverts: a frame asks for the inverse of an
    // unchanged view several times per camera, and the full inverse is the dearest matrix step.
    mutable KeptResult<Matrix4x4f, Matrix4x4f> m_CameraToWorld;
    // The inverse of the projection the shader constants were last given, for the same reason.
    mutable KeptResult<Matrix4x4f, Matrix4x4f> m_InverseProjection;
    // The implicit world-to-camera and the transform pose it was built from, for the same reason.
    mutable Matrix4x4f m_ImplicitWorldToCamera;
    mutable Vector3f m_ImplicitWorldToCameraPosition{0.0f, 0.0f, 0.0f};
    mutable Quaternionf m_ImplicitWorldToCameraRotation;
    mutable bool m_HasImplicitWorldToCamera = false;
    Matrix4x4f m_PreviousViewProjection = Matrix4x4f::Identity;
    Matrix4x4f m_CurrentViewProjection = Matrix4x4f::Identity;
    RenderTexture* m_CurrentTargetTexture = nullptr;
    RenderLoop* m_RenderLoop = nullptr;
    // The delete function of the functions that made m_RenderLoop: the loop goes with its maker's
    // delete, whatever functions are installed when the camera goes.
    void (*m_DeleteRenderLoop)(RenderLoop* loop) = nullptr;
    PersistentShadowMaps* m_PersistentShadowMaps = nullptr;
    RenderingEvents m_RenderingEvents{kMemRenderer, kCameraEventCount};
    ImageFilters m_ImageFilters;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    RenderTexture* m_ODSWorldTexture = nullptr;
    int32_t m_ODSWorldShader = 0; // instance ID, looked up once
    bool m_ODSWorldShaderLookedUp = false;
    RenderSurfaceHandle m_TargetColorBuffer[kMaxTargetColorBuffers];
    RenderTexture* m_TargetBuffersOriginatedFrom[kMaxTargetColorBuffers] = {};
    int32_t m_TargetColorBufferCount = 1;
    RenderSurfaceHandle m_TargetDepthBuffer;
    // Whether the colour surface bound last is a back buffer's (the viewport is the pixel rect then).
    bool BoundColorIsBackBuffer() const;
    // A depth-type temporary of the camera's size, named, point filtered and made active.
    RenderTexture* MakeDepthTypeTexture(const char* name, int32_t colorFormat);
    // Renders the depth texture (the depth pass, no shader) or, with a replacement shader, the
    // depth-normals or ODS world texture (the replacement pass), and publishes it.
    void RenderDepthTypeTexture(SharedRendererScene& shared, ShaderPassContext& passContext, const DepthTypeKind& kind,
                                Shader* replacement, RenderTexture*& slot);
};

// Among the game objects tagged "MainCamera" (list order), the first whose first Camera is
// enabled; null when none.
Camera* FindMainCamera();
