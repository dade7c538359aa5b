#pragma once
// The render-loop driver of one camera. The camera's render creates a RenderLoopContext for the
// render (CreateRenderLoopContext), calls DoRenderLoop and releases the context at its end. The
// loops themselves are entries of one function table (GetRenderLoopPhases); an empty entry draws nothing.
// Threads: the driver runs on the main thread; jobs only read the context.
#include "Runtime/Camera/RenderLoops/RenderObjectData.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class CullResults;
class GfxDevice;
class RenderNodeQueue;
class RenderTexture;
class Shader;
class SharedMaterialData;
class SharedRendererScene;
struct RenderNode;
struct ShaderPassContext;
class PersistentShadowMaps;
class RenderLoop;

// The camera's "m_RenderingPath".
enum class RenderingPath : int32_t
{
    FromGraphicsSettings = -1,
    VertexLit = 0, // drawn exactly like Forward
    Forward = 1,
    LightPrePass = 2,
    DeferredShading = 3,
};

// "m_TransparencySortMode": a context holds only Perspective, Orthographic or CustomAxis.
enum class TransparencySortMode : int32_t
{
    Default = 0,
    Perspective = 1,
    Orthographic = 2,
    CustomAxis = 3,
};

// Bits of the camera's depth-texture mode.
namespace DepthTextureModeBits
{
constexpr uint32_t kDepth = 1u << 0;
constexpr uint32_t kDepthNormals = 1u << 1;
constexpr uint32_t kMotionVectors = 1u << 2;
} // namespace DepthTextureModeBits

using RenderObjectList = dynamic_array<RenderObjectData>;

// The camera state the loops read, copied once per render so jobs never touch the camera.
struct RenderLoopCameraState
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Matrix4x4f nonJitteredProjection;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Rectf renderRect;
    int32_t cameraType = 1;
    bool orthographic = false;
    // The camera's own sort settings, and whether it follows the graphics settings' instead.
    bool useGlobalSortSettings = true;
    TransparencySortMode sortMode = TransparencySortMode::Default;
    Vector3f sortAxis{0.0f, 0.0f, 1.0f};
    uint32_t depthTextureMode = 0;
    uint32_t clearFlags = 0;
    bool useJitteredProjectionForTransparent = false;
};
// The state of a live camera.
RenderLoopCameraState ReadRenderLoopCameraState(const Camera& camera);

// What a deferred path hands the later phases.
struct DeferredOutputs
{
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    bool depthWasCopied = false;
};

// Reference counted: the camera's loop holds one reference and every job scratch of the forward,
// motion-vector and deferred loops one more (RenderLoopJobs.h); it dies with the last, dropping its
// reference on the shared renderer scene and freeing its lists.
struct RenderLoopContext : public ThreadSharedObject<RenderLoopContext>
{
    explicit RenderLoopContext(MemLabelId label);
    ~RenderLoopContext();

    Camera* m_Camera = nullptr;
    // The cull's parameters taken whole: the camera matrices, planes and position that light and
    // shadow set-up read.
    SceneCullingParameters m_CullingParameters;
    PersistentShadowMaps* m_ShadowCache = nullptr;
    // The cull of the render DoRenderLoop draws (its shadow records), for the length of that call.
    CullResults* m_CullResults = nullptr;
    RenderLoopCameraState m_CameraState;
    Matrix4x4f m_WorldToCamera;
    Rectf m_RenderRect;
    Vector3f m_CameraPosition{0.0f, 0.0f, 0.0f};
    Vector3f m_SortAxis{0.0f, 0.0f, 1.0f};
    int32_t m_CameraType = 0;
    TransparencySortMode m_SortMode = TransparencySortMode::Perspective;
    bool m_HasReplacementShader = false;
    int32_t m_RendererUpdateFrame = 0;
    int32_t m_StackTargetMode = 0;
    // The path DoRenderLoop draws (RenderingPath values).
    int32_t m_RenderingPath = static_cast<int32_t>(RenderingPath::Forward);
    SharedRendererScene* m_SharedData = nullptr; // one reference held
    RenderNodeQueue* m_Nodes = nullptr;
    RenderNodeQueue* m_CommandBufferNodes = nullptr;
    RenderObjectList m_OpaqueObjects;
    RenderObjectList m_TransparentObjects;
    // Always empty: the replacement the depth pass gets for forward objects.
    const Shader* m_NoReplacementShader = nullptr;
    int32_t m_NoReplacementTag = 0;
    RenderLoop* m_Owner = nullptr;
};

class RenderLoop
{
public:
    RenderLoopContext* m_Context = nullptr;
};

// How the forward loop draws a list.
enum class ForwardPassKind : int32_t
{
    OpaqueWithClear = 0,     // first clears the camera's target
    OpaqueAfterDeferred = 1, // leftovers of a deferred path, no clear
    Transparent = 2,
};

// The loops and phase hooks of the driver; null entries do nothing.
struct RenderLoopPhases
{
    void (*forward)(RenderLoopContext& context, const RenderObjectList& objects, ForwardPassKind kind) = nullptr;
    // The deferred and light pre-pass loops draw the opaque list and leave what they cannot draw in
    // leftovers.
    void (*deferred)(RenderLoopContext& context, const RenderObjectList& opaque, RenderObjectList& leftovers,
                     CullResults& cullResults, DeferredOutputs& outputs) = nullptr;
    void (*lightPrePass)(RenderLoopContext& context, const RenderObjectList& opaque, RenderObjectList& leftovers,
                         CullResults& cullResults, DeferredOutputs& outputs) = nullptr;
    void (*skybox)(RenderLoopContext& context) = nullptr;
    void (*motionVectors)(RenderLoopContext& context, CullResults& cullResults) = nullptr;
    void (*halos)(RenderLoopContext& context, CullResults& cullResults) = nullptr;
    void (*imageEffects)(RenderLoop& loop, bool opaqueOnly) = nullptr;
    // Forward objects into the depth and depth-normals textures a deferred path produced.
    void (*forwardObjectsIntoDepth)(RenderLoopContext& context, const DeferredOutputs& outputs,
                                    const RenderObjectList& objects, bool skipDepth, bool afterDeferred) = nullptr;
};
// The process-wide table. Main thread.
RenderLoopPhases& GetRenderLoopPhases();

RenderLoop* CreateRenderLoop();
void DeleteRenderLoop(RenderLoop* loop);
// Makes the cameras hand their cull results to this driver (their render-loop functions), with the
// light-probe proxy volumes' per-render update and their copy into each cull's snapshot. Graphics
// start-up, main thread.
void InstallRenderLoopFunctions();
// Registers the engine clean-up that forgets the built-in materials the loops made (the motion-vector,
// legacy lighting, deferred shading and reflections ones). Runtime start-up, main thread.
void RegisterRenderLoopStatics();

// A fresh context in loop.m_Context (one reference, the loop's) on the shared data (one more
// reference on it), with the camera's state when a camera is given.
RenderLoopContext* CreateRenderLoopContext(Camera* camera, SharedRendererScene& sharedData, RenderLoop& loop);
// Drops the loop's reference and clears m_Context.
void ReleaseRenderLoopContext(RenderLoop& loop);
// Takes and drops one reference of a context (a job's). Any thread.
void RetainRenderLoopContext(RenderLoopContext& context);
void ReleaseRenderLoopContextReference(RenderLoopContext* context);

// The camera's image-effect step between its command-buffer events (12 and 13 after opaque
// geometry, else 18 and 19), with "STEREO_CUBEMAP_RENDER_ON" off meanwhile: the camera's opaque (or
// final) image filters run through the chain (ImageFilters.h), whose answer becomes the camera's
// current target, and its render set-up is re-applied. Nothing without a context camera.
void RenderImageEffects(RenderLoop& loop, bool opaqueOnly);
// The camera's skybox step (its events 14 and 15 when it clears to a skybox that exists).
void RenderSkyboxPhase(RenderLoopContext& context);
// The halos the camera sees, drawn after the opaque geometry and the skybox through the lens effects'
// hook (LensEffectHooks.h).
void RenderHalosPhase(RenderLoopContext& context, CullResults& cullResults);

// Draws the camera of loop.m_Context from its cull results. renderingPath is the camera's computed
// path (RenderingPath values). Copies the camera state the loops and their jobs read into the context,
// turns every visible render node into render objects (one per node and material slot, split into an
// opaque and a transparent list) and runs the phases of the frame in a fixed order: opaque geometry
// through the loop of the rendering path, the skybox, motion vectors, halos, the opaque image effects, the
// transparent geometry through the forward loop, and the forward objects into the depth textures. A path
// whose entry is empty is drawn forward.
void DoRenderLoop(RenderLoop& loop, int32_t renderingPath, CullResults& cullResults, PersistentShadowMaps* shadowCache);

// The camera state into the context: matrices, position, rectangle, type and the resolved sort
// mode and axis.
void PrepareSortParameters(RenderLoop& loop, bool hasReplacementShader);
// The mode and axis the context sorts with: the graphics settings' when the camera follows them,
// else its own; Default (or an unknown mode) becomes Orthographic for an orthographic camera and
// Perspective otherwise.
void ResolveTransparencySort(const RenderLoopCameraState& camera, TransparencySortMode globalMode,
                             const Vector3f& globalAxis, TransparencySortMode& outMode, Vector3f& outAxis);
void CalculateSortDistance(const RenderLoopContext& context, const Vector3f& boundsCenter, float sortingFudge,
                           float& outSortDistance, float& outViewDepth);
// The render objects of the visible nodes of the context's queue into its two lists.
void BuildRenderObjects(RenderLoopContext& context, const Shader* replacementShader, int32_t replacementTag);

// The world-transform sign for the node's odd negative scale, in "quarn_WorldTransformParams".w.
void SetOddNegativeScale(GfxDevice& device, bool odd);
// The sub-shader of the replacement shader that draws the material (LightKeywords.h); -1 for none.
int32_t FindReplacementSubShader(const Shader& replacement, int32_t tag, const SharedMaterialData& material);
// The render queue of the shader's form; 2000 without one.
int32_t GetShaderRenderQueue(const Shader* shader);
// "quarn_LODFade" straight to the device and the "LOD_FADE_CROSSFADE" keyword of the pass context.
void SetLODFadeDirect(GfxDevice& device, ShaderPassContext& passContext, uint16_t fade, uint8_t mode);
// The view and projection for transparent geometry: the jittered projection or the non-jittered.
void SetupTransparentMatrices(GfxDevice& device, const RenderLoopCameraState& camera, bool useJitteredProjection);
