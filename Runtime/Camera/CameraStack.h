#pragma once
// Camera stacks: runs of consecutive cameras (in the render manager's order) that share one target,
// and the working state of the stack being rendered: where its cameras draw (the back buffer, the
// camera's target texture, or an intermediate the last camera copies out), and the built-in
// temporary render textures the render loops ask for during the stack, all given back when it ends.
// A stack of stereo cameras renders into the XR device module's eye textures (target types 3 to 5);
// this host registers no XR module, so there no camera renders in stereo and those types never occur.
//
// Threads: main thread.
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/StereoRenderTexture.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class GfxDevice;
class GraphicsSettings;
class ICameraXRModule;
class RenderTexture;
struct ShaderPassContext;

// Where a stack renders.
enum CameraStackTargetType : int32_t
{
    kCameraStackTargetIntermediate = 0,
    kCameraStackTargetCamera = 1,
    kCameraStackTargetBackBuffer = 2,
    kCameraStackTargetEyeThroughIntermediate = 3,
    kCameraStackTargetEyeDirect = 4,
    kCameraStackTargetEyeThroughMSAAIntermediate = 5,
};

// Built-in temporaries of a stack, numbered as command buffers name them.
enum CameraBuiltinTexture : int32_t
{
    kBuiltinTextureCurrentActive = 1,
    kBuiltinTextureDepthNormals = 4,
    kBuiltinTextureDeferredDepth = 5,
    kBuiltinTextureBasePassDepth = 6,
    kBuiltinTextureNormalsSpec = 7,
    kBuiltinTextureLightBuffer = 8,
    kBuiltinTextureGBuffer0 = 10,
    kBuiltinTextureGBuffer1 = 11,
    kBuiltinTextureGBuffer2 = 12,
    kBuiltinTextureGBuffer3 = 13,
    kBuiltinTextureReflections = 14,
    kBuiltinTextureMotionVectors = 15,
    kBuiltinTextureGBuffer4 = 16,
};
constexpr int32_t kCameraBuiltinTextureSlots = 20;
static_assert(kCameraBuiltinTextureSlots <= 32, "a state marks its held slots in 32 bits");

// What must be equal for two cameras to share a stack.
struct CameraStackKey
{
    Rectf viewport;
    RenderTexture* targetTexture = nullptr;
    RenderSurfaceBase* colorBuffers[8] = {};
    RenderSurfaceBase* depthBuffer = nullptr;
    int32_t explicitColorBufferCount = 0; // not compared
    bool stereoEnabled = false;

    // Exact float comparison of the viewport.
    friend bool operator==(const CameraStackKey& a, const CameraStackKey& b);
};
void CalculateCameraStackKey(const Camera& camera, CameraStackKey& key);

struct CameraStack
{
    dynamic_array<int32_t> cameras; // instance IDs in render order
    CameraStackKey key;
    bool hasImageEffects = false;
    bool hasCommandBufferImageEffects = false;
    bool hdr = false;
    bool deferred = false;
    bool msaa = false;
    bool dynamicResolution = false;
    bool hasCommandBuffers = false;
};

// What the stacks of unchanged cameras still depend on: the device's back-buffer surfaces (a
// camera's buffers equal to them count as none), the capabilities and the active tier's path and
// HDR the flags are worked out with, the quality's sample count and the XR module's stereo.
struct CameraStackSettings
{
    GfxDevice* device = nullptr;
    RenderSurfaceBase* backColor = nullptr;
    RenderSurfaceBase* backDepth = nullptr;
    const GraphicsSettings* settings = nullptr;
    const ICameraXRModule* xrModule = nullptr;
    int32_t tierRenderingPath = 0;
    int32_t msaaSamples = 1;
    bool tierHDR = false;
    bool stereoActive = false;
    bool dynamicResolution = false;
    bool deferredLighting = false;
    bool deferredShading = false;

    static CameraStackSettings Current();
    friend bool operator==(const CameraStackSettings& a, const CameraStackSettings& b) = default;
};

// Groups the cameras (instance IDs in render order; missing, inactive or disabled ones dropped) into
// stacks: a new stack wherever a camera's key differs from the previous camera's.
void FindCameraStacks(const dynamic_array<int32_t>& cameras, dynamic_array<CameraStack>& stacks);

// The quality level's anti-aliasing sample count, clamped to 1..8; 1 when the device has no
// multisampled render textures. The quality settings install its source.
using QualityAntiAliasingSource = int32_t (*)();
void SetQualityAntiAliasingSource(QualityAntiAliasingSource source);
int32_t GetQualityMSAASampleCount();
// Whether the active tier allows HDR: the source when one is installed (tests), else the loaded
// graphics settings' active tier, else true.
using TierHDRSource = bool (*)();
void SetTierHDRSource(TierHDRSource source);

// The colour format of an intermediate: with HDR allowed and the active tier's HDR on (not on an
// OpenGL ES 2 device in stereo), the tier's HDR mode's format (1: R16G16B16A16_SFloat, 2: the packed
// B10G11R11 float) where it renders with blending, else R16G16B16A16_SFloat where it renders; then,
// unless forced to LDR, the 10-bit formats 75 and 78 where they render; then the XR eye texture's
// format; then the device's default colour format.
int32_t GetIntermediateColorFormat(bool hdrAllowed, bool stereo, bool forceLDR);

struct CameraStackRenderingState
{
    RenderTexture* builtinTextures[kCameraBuiltinTextureSlots] = {};
    uint32_t heldBuiltinTextures = 0; // bit i: slot i holds a temporary
    StereoRenderTexture intermediate;
    int32_t targetType = kCameraStackTargetIntermediate;
    Camera* currentCamera = nullptr;
    Camera* firstCamera = nullptr;
    Camera* lastCamera = nullptr;
    Camera* leftEyeCamera = nullptr;
    Camera* rightEyeCamera = nullptr;
    CameraStackKey key;
    uint32_t eyeIndex = 0;
    bool hasImageEffects = false;
    bool hasCommandBufferImageEffects = false;
    bool hdr = false;
    bool deferred = false;
    bool msaa = false;
    bool dynamicResolution = false;
    bool isFirstStack = false;
    bool hasCommandBuffers = false;

    // A state reused for the next stack gives back what it still holds first (a camera loop sets
    // up one state for all its stacks: the state is hundreds of bytes to clear).
    void InitForStack(const CameraStack& stack, bool firstStack);
    // Also makes the stack target the camera's current render target.
    void InitForSingleCamera(Camera& camera);
    void SetCurrentCamera(Camera* camera) { currentCamera = camera; }
    bool IsLastCameraOfStack() const { return currentCamera != nullptr && currentCamera == lastCamera; }
    // The first camera of an intermediate stack that does not clear colour starts from the target's image.
    bool NeedsCopyOfPreviousImage() const;

    // Null is the back buffer.
    RenderTexture* GetCurrentSourceTarget() const { return GetTarget(true); }
    RenderTexture* GetCurrentFinalTarget() const { return GetTarget(false); }
    RenderTexture* GetTarget(bool forSource) const;
    // The eye-texture types' targets; another type is an error and the back buffer.
    RenderTexture* GetStereoTarget(bool forSource) const;
    RenderTexture* GetEffectsFinalTarget() const;
    // The intermediate is made on first use at the current camera's pixel size (eye-texture types:
    // the stack viewport's share of the eye texture).
    RenderTexture* GetOrCreateStackTarget();
    // The intermediate's descriptor for the current target type.
    RenderTextureDescriptor MakeIntermediateDesc() const;
    // Dynamic scaling applies: the target texture's, else the explicit buffers', else the stack's.
    bool UsesDynamicScaling() const;

    // The stack's temporary of that kind, made on first request (-1 sizes: the current camera's);
    // kind 1 is the active colour target, never kept. Null, with a warning, when it cannot be made.
    RenderTexture* GetOrCreateBuiltinRenderTexture(int32_t type, int32_t width, int32_t height, int32_t depthFormat,
                                                   int32_t colorFormat, uint32_t flags, int32_t antiAliasing);
    RenderTexture* GetBuiltinRenderTexture(int32_t type) const;
    // The last camera's copy of the intermediate into the stack's real target (its target texture
    // or the back buffer), which is then the active target: the device's texture copy when both
    // are textures of one size and format, else the copy blit (ImageFilters::Blit with the copy
    // material) over the camera's viewport of the target (with the pass context's keywords; null:
    // none). Without the copy shader nothing is copied (one warning). Nothing for another camera or
    // another target type.
    void CopyIntermediateToFinalTarget(ShaderPassContext* passContext);
    // An eye-texture stack's end: the XR module takes the intermediate and the current camera and
    // is told the stack's eye rendering is complete. Nothing without a module or for another type.
    void FinishStereoStack();
    // Every temporary and the intermediate back to the pool.
    void ReleaseTextures();
    // A texture destroyed while it is the stack's target leaves the state.
    void SetTargetTexture(RenderTexture* texture) { key.targetTexture = texture; }
};

// The render texture destroy hook the camera class installs: a texture that is the current stack's
// target leaves the state, which then renders into the back buffer; kept stacks are grouped again.
void DropDestroyedStackTarget(RenderTexture* texture);

// Chooses where the stack's cameras render; `cameras` (instance IDs) are searched, in stereo, for a
// command buffer that names a camera built-in target.
int32_t CalculateTargetType(const CameraStackRenderingState& state, const dynamic_array<int32_t>& cameras);
int32_t CalculateTargetType(const CameraStackRenderingState& state);

// One camera rendered outside the render manager's loop: the camera and a one-camera state current
// in the render manager while the scope lives; its temporaries go back when it ends, and a camera
// whose current target is the intermediate gets its own target texture back.
class CameraRenderingScope
{
public:
    explicit CameraRenderingScope(Camera& camera);
    ~CameraRenderingScope();
    CameraRenderingScope(const CameraRenderingScope&) = delete;
    CameraRenderingScope& operator=(const CameraRenderingScope&) = delete;
    CameraStackRenderingState& GetState() { return m_State; }

private:
    CameraStackRenderingState m_State;
    Camera* m_PreviousCamera = nullptr;
    CameraStackRenderingState* m_PreviousState = nullptr;
};
