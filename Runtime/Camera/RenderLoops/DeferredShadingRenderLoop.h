#pragma once
// The deferred shading loop: a camera on the deferred shading path draws its opaque objects' surfaces
// into a G-buffer (up to five colour targets and the camera's depth/stencil, the stencil marking the
// covered pixels, their lighting kind and the light-excluded layers), then the deferred reflections and
// one draw per light accumulate the light into the light buffer (G-buffer target 3, or the camera target
// itself with HDR), and in LDR a final pass turns the light buffer into the camera's picture. Objects
// the G-buffer cannot hold go to the forward list the driver draws afterwards.
// Threads: the main thread; the sort, the preparation and the G-buffer jobs read only the loop object.
#include "Runtime/Camera/RenderLoops/LightingStateCaches.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct AABB;
class CullResults;
struct Vector3f;
class Material;
class RenderTexture;
struct DeviceStencilState;
struct RenderSurfaceBase;
struct RenderNode;

// The G-buffer's colour slots.
constexpr int32_t kGBufferSlotCount = 5;
constexpr int32_t kGBufferSlotsWithoutShadowmask = 4;
constexpr int32_t kGBufferLightBufferSlot = 3;
constexpr int32_t kGBufferShadowmaskSlot = 4;
// The packed 10:10:10:2 format of the normal and light-buffer slots.
constexpr int32_t kGBufferPackedFormat = 75;
// The passes the deferred shading and reflections materials need.
constexpr int32_t kDeferredShadingMinimumPasses = 2;
constexpr int32_t kDeferredReflectionsMinimumPasses = 1;
constexpr int32_t kDeferredLightPass = 0;
constexpr int32_t kDeferredFinalPass = 1;

// G-buffer stencil bits: bit 7 covered by the G-buffer, bit 6 not lightmapped (lit by baked lights),
// bit 4 the lights' and probes' volume mark, bits 0-3 the light-excluded layers.
namespace GBufferStencil
{
constexpr uint32_t kCovered = 128;
constexpr uint32_t kNotLightmapped = 64;
constexpr uint32_t kVolumeMark = 16;
constexpr uint8_t kWriteMask = 207; // all bits but 4 and 5
constexpr int32_t kLayerBits = 4;
} // namespace GBufferStencil

// Where shadowmask data goes.
enum class ShadowmaskMode : int32_t
{
    None = 0,
    FifthTarget = 1,
    NoFifthTarget = 2, // the device has fewer than five colour targets: shadowmasked objects go forward
};

// The stencil bit of each layer that some light excludes: the first four such layers from bit 0 up
// get bits 3, 2, 1, 0; further layers none, though they are counted.
struct LayerStencilBits
{
    uint32_t mask = 0;
    int8_t bits[32];
    int32_t count = 0;
    LayerStencilBits();
};
LayerStencilBits BuildLayerStencilBits(uint32_t layerMask);
// The layers some visible light excludes: the complement of the AND of the non-zero culling masks (0
// without lights).
uint32_t ComputeExcludedLayerMask(const uint32_t* cullingMasks, size_t count);
// The reference a G-buffer draw writes: 128, or 192 for an object without a baked lightmap whose
// light-probe mode is at most 1, with its layer's stencil bit.
uint32_t GetGBufferStencilReference(const RenderNode& node, const LayerStencilBits& layers);
// The draw order of the G-buffer: sorting key, queue, the top byte of the distance when distance
// sorting is on, static batches, then lightmaps, material, instancing key and distance.
struct DeferredObjectSorter
{
    const RenderObjectData* objects;
    const RenderNode* nodes;
    bool sortByDistance;
    bool operator()(uint32_t a, uint32_t b) const;
};
// Whether the object receives shadows within the shadow distance: its view depth, or its bounds'
// nearest reach along the camera's forward axis, inside it.
bool IsDeferredShadowReceiver(const RenderObjectData& object, const RenderNode& node, const Vector3f& forwardAxis,
                              float shadowDistance);
// The shadow receivers' bounds (minimum x, y, z, then maximum; empty while a minimum exceeds its
// maximum): grown by a box, and padded by 0.01 on every side once complete.
void GrowDeferredReceiverBounds(float bounds[6], const AABB& box);
void PadDeferredReceiverBounds(float bounds[6]);
enum class OpaqueSortMode : int32_t;
// Distance sorting for a camera's opaque sort mode.
bool DeferredSortsByDistance(OpaqueSortMode mode, bool hiddenSurfaceRemoval);
// No device here removes hidden surfaces itself.
inline constexpr bool kHiddenSurfaceRemoval = false;
// The camera's ambient sky colour as the G-buffer and lights take it: linear in linear colour space.
Vector4f AmbientForColorSpace(const Vector4f& color, bool linear);

class DeferredRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    explicit DeferredRenderLoop(RenderLoopContext& context);
    ~DeferredRenderLoop() override;

    RenderLoopContext* m_Context;
    RenderObjectList m_Objects;
    dynamic_array<uint8_t> m_ForwardFlags;
    float m_ReceiverBounds[6];
    bool m_ForwardReceivesShadows = false;
    RenderObjectList* m_ForwardObjects = nullptr;
    dynamic_array<uint32_t> m_SortedIndices;
    LayerStencilBits m_LayerStencilBits;
    Vector4f m_LightmapDecode;
    Vector4f m_RealtimeLightmapDecode;
    LightingEnvironment m_LightingEnvironment;
    bool m_ReflectionsEnabled = false;
    bool m_DynamicBatching = false;
    bool m_HDR = false;
    // Set by the preparation job.
    uint32_t m_ExcludedLayers = 0;
    ShadowmaskMode m_ShadowmaskMode = ShadowmaskMode::None;
    bool m_MainLightBaked = false;
};

// One G-buffer job: a range of sorted positions, with its own pass context and the loop's stencil state.
class DeferredRenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    DeferredRenderLoopScratch(RenderLoopContext* context, int32_t first, int32_t end);
    ~DeferredRenderLoopScratch() override;
    void ReleaseJobResources() override;

    ShaderPassContext m_PassContext;
    RenderLoopContext* m_Context = nullptr; // one reference held
    const DeviceStencilState* m_StencilState = nullptr;
    ShadowmaskMode m_ShadowmaskMode = ShadowmaskMode::None;
    bool m_MainLightBaked = false;
    int32_t m_First = 0;
    int32_t m_End = 0;
};

// Sorts the objects and decides the forward ones (the preparation), synchronously: the G-buffer jobs
// and the tests read the result.
void SortAndPrepareDeferredObjects(DeferredRenderLoop& loop, bool sortByDistance);
// The G-buffer pass: fills gbuffer by slot and returns the slots in use; 0 when a target could not be
// made (nothing bound, cleared or drawn).
int32_t RenderGBuffer(DeferredRenderLoop& loop, RenderTexture* cameraTarget, RenderTexture* gbuffer[kGBufferSlotCount],
                      ShadowmaskMode shadowmaskMode, bool mainLightBaked, RenderSurfaceBase* depthOverride);
void RenderGBufferJob(GfxDeviceAsyncCommand::ArgScratch& scratch, GfxDeviceAsyncCommand::Arg& loop);

// The driver's entry for the deferred shading path.
void DoDeferredRenderLoop(RenderLoopContext& context, const RenderObjectList& opaque, RenderObjectList& forward,
                          CullResults& cullResults, DeferredOutputs& outputs);
// Fills the deferred entry of the driver's phase table.
void InstallDeferredShadingRenderLoop();
// The G-buffer batches dynamically as the build setting "enableDynamicBatching" says (on until the
// build settings load).
void SetDeferredDynamicBatching(bool enabled);
// The cached materials of the deferred shading and reflections shaders go.
void ReleaseDeferredShadingMaterials();
// The engine's clean-up: the materials are forgotten (the object registry destroys them with the rest).
void ForgetDeferredShadingMaterials();
// The two materials as the loop resolved them last (null before or without their shaders).
Material* GetDeferredShadingMaterial();
Material* GetDeferredReflectionsMaterial();
